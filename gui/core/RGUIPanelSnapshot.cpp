// The panel's snapshots (its content drawn once into a bitmap and shown as
// one sprite until it changes) and render jobs, with the two process-wide
// registries under "RInput::mtx" and the progress watcher task. The
// registries hold panels that are alive: a panel leaves both in its
// destructor (DropSnapshot, ReleaseSnapshotJob).
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/RAppClock.h"
#include "foundation/RAppLock.h"
#include "foundation/RDevice.h"
#include "foundation/RProcessInterface.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RPanelSnapshots.h"
#include "foundation/RBackgroundTask.h"
#include "render/RBitmap.h"
#include "render/RGLCaps.h"

namespace {

constexpr float kSnapshotFeatureLevel = 2.9f;
constexpr int32_t kEditMultilineType = 42;
constexpr int32_t kEditSinglelineType = 13;
constexpr int64_t kRenewDelayMs = 3000;
constexpr int64_t kWatcherPauseMs = 50;
// More than this many outstanding entries start the watcher.
constexpr size_t kWatcherThreshold = 4;
// The progress display of a background task: the slide-in.
constexpr int32_t kSlideInDisplay = 2;

int64_t Now() { return RAppClock::GetFrameTime(); }

// Both guarded by the application lock.
std::map<RGUIPanel*, float>& PendingSnapshots() {
  static std::map<RGUIPanel*, float> pending;
  return pending;
}

std::map<RGUIPanel*, int32_t>& RunningJobs() {
  static std::map<RGUIPanel*, int32_t> running;
  return running;
}

// Finished render results, until taken or released with their job.
std::map<const RGUIPanel*, std::unique_ptr<RImg::RBitmap>>& RenderResults() {
  static std::map<const RGUIPanel*, std::unique_ptr<RImg::RBitmap>> results;
  return results;
}

std::atomic<bool> g_outstanding{false};
std::atomic<bool> g_watcherRunning{false};

size_t OutstandingCount() {
  RMutexLock lock(GetAppLock());
  return PendingSnapshots().size() + RunningJobs().size();
}

bool IsEditControl(const RGUIControl& control) {
  return control.ctControlType == kEditMultilineType ||
         control.ctControlType == kEditSinglelineType;
}

void RunWatcher(RProcessInterface::Key job) {
  size_t initial = OutstandingCount();
  size_t outstanding = initial;
  while (outstanding > 0) {
    // Shut-down never waits for this loop.
    if (RGLCaps::IsQuitting()) break;
    if (RProcessInterface::IsCanceled(job)) break;
    if (outstanding > initial) initial = outstanding;
    const auto progress = static_cast<int32_t>(100 - outstanding * 100 / initial);
    RProcessInterface::SetProgress(job, progress);
    RDevice::Sleep(kWatcherPauseMs);
    outstanding = OutstandingCount();
  }
  // Entries left behind (a cancel, quitting) raise the request again so a
  // later frame restarts the watcher; the running flag clears on every
  // exit, or the watcher would never start again.
  if (OutstandingCount() > 0) g_outstanding.store(true);
  g_watcherRunning.store(false);
  RProcessInterface::SetState(job, RProcessInterface::kFinished);
}

}  // namespace

// ---------------------------------------------------------------------------
// Snapshots.

void RGUIPanel::SetUseSnapshot(bool use, bool recurse) {
  bUseSnapshot = use;
  if (!recurse) return;
  for (RGUIControl* child : childList.Snapshot()) {
    if (child != nullptr && child->IsScrollContainer()) {
      static_cast<RGUIPanel*>(child)->SetUseSnapshot(use, true);
    }
  }
}

void RGUIPanel::RequestSnapshot(float scale, int64_t delayMs) {
  RMutexLock lock(GetAppLock());
  if (RGLCaps::GetFeatureLevel() < kSnapshotFeatureLevel) return;
  if (!bNeedsRebuild) InvalidateAll(false);
  const bool queued = IsSnapshotPending();
  DropSnapshot();
  if (!bDrawnInView && !queued && delayMs == 0 && scale > 0) {
    // Queued at the first draw, in that frame; a delay counts from the
    // request, so a delayed one is queued now, and a request replacing a
    // queued one stays queued (a page waits for its boxes' pictures).
    fSnapshotScaleOnReturn = scale;
    bSnapshotNoted = true;
    return;
  }
  QueueSnapshot(scale, delayMs);
}

void RGUIPanel::QueueSnapshot(float scale, int64_t delayMs) {
  RMutexLock lock(GetAppLock());
  // A map being read queues each title it makes, mostly at rising
  // addresses: one past the last goes in at the end, without a search.
  std::map<RGUIPanel*, float>& pending = PendingSnapshots();
  if (!pending.empty() && pending.rbegin()->first < this) {
    pending.emplace_hint(pending.end(), this, scale);
  } else {
    pending[this] = scale;
  }
  RGUIPanelSnapshot& snapshot = MutableSnapshot();
  snapshot.bSnapshotPending = true;
  snapshot.tSnapshotRequest = Now();
  snapshot.tSnapshotDelay = delayMs;
  snapshot.fSnapshotScale = scale;
  g_outstanding.store(true);
}

void RGUIPanel::DeferSnapshotToNextDraw() {
  if (!IsSnapshotShown() && !IsSnapshotPending()) return;
  const float scale = Snapshot()->fSnapshotScale;
  DropSnapshot();
  fSnapshotScaleOnReturn = scale > 0 ? scale : 1;
}

void RGUIPanel::DropSnapshot() {
  // The texture and the whole record go; a later request makes them anew.
  fSnapshotScaleOnReturn = 0;
  bSnapshotNoted = false;
  RGUIPanelSnapshot* snapshot = Snapshot();
  // Only a panel holding a record stands in the queue (QueueSnapshot makes
  // both, this drops both): one without needs no look-up among the queued,
  // which a map being read makes for every title it loads.
  if (!snapshot) return;
  snapshot->sprSnapshot.SetImage(nullptr);
  delete snapshot->pSnapshotBitmap;
  pSnapshot.reset();
  RMutexLock lock(GetAppLock());
  PendingSnapshots().erase(this);
}

void RGUIPanel::RenewSnapshotTimer() {
  if (IsSnapshotPending()) {
    Snapshot()->tSnapshotRequest = Now();
  } else if (IsSnapshotShown()) {
    DropSnapshot();
    RequestSnapshot(1, kRenewDelayMs);
  }
}

bool RGUIPanel::RenderSnapshot() {
  if (bActivated || (IsEditControl(*this) && !HasText())) {
    // Refused like a failed render: a panel left "pending" would never be
    // requested again once the caller has taken it off the queue.
    if (RGUIPanelSnapshot* snapshot = Snapshot()) snapshot->bSnapshotPending = false;
    return false;
  }
  RGUIPanelSnapshot& snapshot = MutableSnapshot();
  snapshot.sprSnapshot.SetImage(nullptr);
  delete snapshot.pSnapshotBitmap;
  snapshot.pSnapshotBitmap = nullptr;
  // The panel must draw its children, not the old sprite, into the bitmap.
  snapshot.bSnapshotShown = false;

  const RColorRGBA background = IsEditControl(*this) ? GetTextColor() : GetBackgroundColor();
  const std::u16string name = [this] {
    const std::string digits = std::to_string(reinterpret_cast<uintptr_t>(this));
    return std::u16string(digits.begin(), digits.end());
  }();
  RImg::RBitmap* bitmap = RenderToBitmap(snapshot.fSnapshotScale, background, name, true);
  // Drawing into the bitmap may have dropped the record (a child asked for
  // a new snapshot): the bitmap then goes into a new one.
  RGUIPanelSnapshot& after = MutableSnapshot();
  if (bitmap != nullptr) {
    bitmap->FreePixels();  // the texture stays
    after.pSnapshotBitmap = bitmap;
    after.sprSnapshot.SetImage(bitmap);
    after.sprSnapshot.SetPosition(0, 0);
    after.sprSnapshot.SetSize(iWidth, iHeight);
    after.sprSnapshot.SetAlphaNow(0, 255);
    after.bSnapshotShown = true;
  }
  after.bSnapshotPending = false;
  return true;
}

// ---------------------------------------------------------------------------
// Render jobs.

void RGUIPanel::ReleaseSnapshotJob() {
  RMutexLock lock(GetAppLock());
  if (pPanelExtras) pPanelExtras->pRenderJob.reset();
  RunningJobs().erase(this);
  RenderResults().erase(this);
}

void RGUIPanel::StartRenderJob(float scale, int32_t doneId, int32_t failedId, RInput* receiver,
                               int64_t delayMs, int32_t key, uint8_t flag1,
                               RExportSettings* settings, uint8_t flag3) {
  RMutexLock lock(GetAppLock());
  ReleaseSnapshotJob();
  RunningJobs()[this] = key;
  auto job = std::make_unique<RRenderJob>();
  job->fProgress = 0;
  job->fScale = scale;
  job->fValue = 100;
  job->uFlags[0] = static_cast<uint8_t>(key & 0xff);
  job->uFlags[1] = flag1;
  job->uFlags[2] = flag3;
  job->tStart = Now();
  job->tDelay = delayMs;
  job->iDoneId = doneId;
  job->iFailedId = failedId;
  job->pReceiver = receiver;
  job->pSettings = settings;
  MutablePanelExtras().pRenderJob = std::move(job);
}

void RGUIPanel::StartRenderJobWithText(float progress, float value, int32_t id,
                                       const std::u16string& text, RInput* receiver,
                                       int64_t delayMs, int32_t key, uint8_t flag1,
                                       RExportSettings* settings, uint8_t flag3) {
  RMutexLock lock(GetAppLock());
  StartRenderJob(1, id, 0, receiver, delayMs, key, flag1, settings, flag3);
  RRenderJob& job = *pPanelExtras->pRenderJob;
  job.fProgress = progress;
  job.fValue = value;
  job.sText = text;
}

bool RGUIPanel::IsRenderJobRunning() const {
  RMutexLock lock(GetAppLock());
  const RRenderJob* job = GetRenderJob();
  return job != nullptr && job->bRunning;
}

bool RGUIPanel::HasRenderJob() const {
  RMutexLock lock(GetAppLock());
  return GetRenderJob() != nullptr;
}

// ---------------------------------------------------------------------------
// Registries and the watcher.

int GetPendingSnapshotCount() { return static_cast<int>(OutstandingCount()); }

bool HasRunningSnapshots() {
  RMutexLock lock(GetAppLock());
  return !PendingSnapshots().empty() || !RunningJobs().empty();
}

bool StartSnapshotWatcher() {
  if (g_watcherRunning.load() || OutstandingCount() <= kWatcherThreshold) return true;
  if (g_watcherRunning.exchange(true)) return true;
  RProcessRequest task;
  task.procedure = [](RProcessInterface::Key job, void*) { RunWatcher(job); };
  task.displayKind = kSlideInDisplay;
  // A refused start leaves nothing running.
  if (!StartBackgroundTask(task)) g_watcherRunning.store(false);
  return true;
}

namespace {
std::atomic<bool> g_snapshotDrawing{true};
}  // namespace

bool SnapshotDrawingEnabled() { return g_snapshotDrawing.load(); }
bool SetSnapshotDrawingEnabled(bool enabled) { return g_snapshotDrawing.exchange(enabled); }

bool ConsumeSnapshotsOutstanding() { return g_outstanding.exchange(false); }

bool IsSnapshotWatcherRunning() { return g_watcherRunning.load(); }

RGUIPanel* GetFirstRenderJobPanel() {
  RMutexLock lock(GetAppLock());
  return RunningJobs().empty() ? nullptr : RunningJobs().begin()->first;
}

RGUIPanel* GetFirstPendingSnapshotPanel() {
  RMutexLock lock(GetAppLock());
  return PendingSnapshots().empty() ? nullptr : PendingSnapshots().begin()->first;
}

void RemoveRenderJobEntry(const RGUIPanel* panel) {
  RMutexLock lock(GetAppLock());
  RunningJobs().erase(const_cast<RGUIPanel*>(panel));
}

void RemovePendingSnapshotEntry(const RGUIPanel* panel) {
  RMutexLock lock(GetAppLock());
  PendingSnapshots().erase(const_cast<RGUIPanel*>(panel));
}

void SetRenderJobResult(const RGUIPanel* panel, RImg::RBitmap* bitmap) {
  RMutexLock lock(GetAppLock());
  if (bitmap) {
    RenderResults()[panel].reset(bitmap);
  } else {
    RenderResults().erase(panel);
  }
}

RImg::RBitmap* TakeRenderJobResult(const RGUIPanel* panel) {
  RMutexLock lock(GetAppLock());
  const auto found = RenderResults().find(panel);
  if (found == RenderResults().end()) return nullptr;
  RImg::RBitmap* bitmap = found->second.release();
  RenderResults().erase(found);
  return bitmap;
}
