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
    } else if (!job.bRunning && (panel->bNeedsLayout || now - job.tStart <= job.tDelay)) {
      break;
    } else if (ExportPanelImage(panel)) {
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
    const bool waiting = panel->bNeedsLayout || now - RInput::GetLastActivity() <= kQuietMs ||
                         now - panel->GetSnapshotRequestTime() < panel->GetSnapshotDelay();
    if (waiting) {
      if (now - panel->GetSnapshotRequestTime() < kGiveUpMs) break;
      // Given up: the panel draws live again and can be asked anew.
      panel->DropSnapshot();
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
