// The application's per-tick step over the panel render jobs and
// snapshots: at most three steps per tick, only on the main thread.
#include "app/RApp.h"
#include "export/RPanelExport.h"
#include "foundation/RAppClock.h"
#include "foundation/RDevice.h"
#include "foundation/RFramePhases.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RPanelSnapshots.h"
#include "render/RFrameDamage.h"

namespace {

constexpr int kStepsPerFrame = 3;
// A refused snapshot render lets one more entry through.
constexpr int kMostStepsPerFrame = 4;
constexpr int64_t kQuietMs = 200;
constexpr int64_t kGiveUpMs = 7000;

bool IsServable(RGUIPanel* panel) { return IsControlAlive(panel) && panel->IsScrollContainer(); }

// The layout a snapshot request asks for comes with the panel's tick. A
// panel laid out by its owner's pass instead (a node's title box, whose
// wrapper never ticks it) would keep its picture waiting until the give-up,
// then draw live for good: the step lays it out as its tick would. What it
// shows is what the owner's pass drew, so it asks for no frame.
void LayOutForPicture(RGUIPanel* panel) {
  panel->bNeedsLayout = false;
  panel->Update();
  panel->bNeedsRebuild = false;
}

}  // namespace

bool RApp::ProcessPanelSnapshots() {
  if (!RDevice::IsMainThread()) return false;
  RFramePhases::Scope phase(RFramePhases::kSnapshot);
  const int64_t now = RAppClock::GetFrameTime();
  int limit = kStepsPerFrame;
  int steps = 0;
  bool any = false;

  while (steps < limit) {
    RGUIPanel* panel = GetFirstRenderJobPanel();
    if (!panel) break;
    if (!IsServable(panel) || !panel->GetRenderJob()) {
      RemoveRenderJobEntry(panel);
      continue;
    }
    const RRenderJob& job = *panel->GetRenderJob();
    // A hidden panel is released before its wait: it does not lay out, so
    // its pending layout would hold the queue (and ask for frames) for ever.
    if (!panel->IsShown()) {
      panel->ReleaseSnapshotJob();
      ++steps;
      any = true;
      continue;
    }
    if (!job.bRunning && now - job.tStart <= job.tDelay) break;
    // As for a picture: a panel its owner no longer ticks (the canvas of an
    // editor left after "Save") would hold its job, and the queue, for ever.
    if (!job.bRunning && panel->bNeedsLayout) {
      if (!panel->bActivated) LayOutForPicture(panel);
      if (panel->bNeedsLayout) break;
    }
    if (ExportPanelImage(panel)) {
      RemoveRenderJobEntry(panel);
    } else {
      // Not finished: the same job goes on at the next frame.
      break;
    }
    ++steps;
    any = true;
  }

  while (steps < limit) {
    RGUIPanel* panel = GetFirstPendingSnapshotPanel();
    if (!panel) break;
    if (!IsServable(panel) || !panel->IsSnapshotPending()) {
      RemovePendingSnapshotEntry(panel);
      continue;
    }
    if (!panel->WasDrawnSinceSnapshotRequest() && panel->GetSnapshotRequestTime() < now) {
      // Not drawn on screen in a frame since it asked (the title of a node
      // far off in a big map): a picture of it would cost a texture and a
      // step for nothing. It asks again when it is drawn; not a step.
      panel->DeferSnapshotToNextDraw();
      continue;
    }
    const bool early = now - RInput::GetLastActivity() <= kQuietMs ||
                       now - panel->GetSnapshotRequestTime() < panel->GetSnapshotDelay();
    if (!early && panel->bNeedsLayout && panel->IsShown() && !panel->bActivated) {
      LayOutForPicture(panel);
      // Its layout asked for a new picture: it is drawn first.
      if (!panel->IsSnapshotPending()) continue;
    }
    if (early || panel->bNeedsLayout) {
      if (now - panel->GetSnapshotRequestTime() < kGiveUpMs) break;
      // Given up for now: the panel draws live and asks again when it is
      // next drawn (a map opening on a loaded machine moves for longer
      // than the wait; dropped for good, its titles would never be shown
      // as pictures).
      panel->DeferSnapshotToNextDraw();
      continue;
    }
    if (panel->IsShown()) {
      const bool rendered = panel->RenderSnapshot();
      RemovePendingSnapshotEntry(panel);
      if (!rendered && limit < kMostStepsPerFrame) ++limit;
    } else {
      panel->DropSnapshot();
    }
    ++steps;
    any = true;
  }
  // A running export goes on at the next frame and asks for it (jobs end).
  // A picture of a panel shows what the panel shows already: the snapshots
  // still queued ask for no frame; the ticks of an idle loop serve them.
  if (GetFirstRenderJobPanel()) RFrameDamage::Mark();
  return any;
}
