#pragma once
// The process-wide flags of the panel snapshots besides the registries of
// RGUIPanel.h: "snapshots outstanding" (raised by every request and by a
// watcher that stopped with entries left; the application's per-frame step
// consumes it) and "watcher running" (the progress watcher task is up).
// Atomic; any thread.

// The process-wide switch, on at start, that lets a panel draw from its
// cached snapshot; exports and the wizard's colour step clear it while
// they draw, so that every panel draws live. Answers the previous value.
bool SnapshotDrawingEnabled();
bool SetSnapshotDrawingEnabled(bool enabled);

class RGUIPanel;
// One process-wide panel (null: none) whose draw culls its children to its
// own view even where it does not scroll: a render job's picture, made
// tile by tile, would otherwise draw for every tile all content from the
// tile on. Main thread.
void SetViewCulledPanel(const RGUIPanel* panel);

// Answers the outstanding flag and clears it.
bool ConsumeSnapshotsOutstanding();
bool IsSnapshotWatcherRunning();

// The application's per-frame step over the two registries (main thread,
// each call under "RInput::mtx"): the first panel of the running-job map
// and of the pending-snapshot map (null when empty), and the removal of a
// panel's entry without touching the panel.
RGUIPanel* GetFirstRenderJobPanel();
RGUIPanel* GetFirstPendingSnapshotPanel();
void RemoveRenderJobEntry(const RGUIPanel* panel);
void RemovePendingSnapshotEntry(const RGUIPanel* panel);

// The bitmap of a panel's finished render job (RGBA pixels): the export
// step leaves it with the panel, and whoever waited for the render takes
// it (the map's save job makes its preview from it). Held until taken or
// until the panel's job is released (a new job, ReleaseSnapshotJob, the
// panel's end). Any thread; each call under "RInput::mtx".
namespace RImg {
class RBitmap;
}
// Takes ownership; a result held before is freed.
void SetRenderJobResult(const RGUIPanel* panel, RImg::RBitmap* bitmap);
// The caller owns the bitmap; null when the panel holds none.
RImg::RBitmap* TakeRenderJobResult(const RGUIPanel* panel);
