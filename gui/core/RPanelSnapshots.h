#pragma once
// The process-wide flags of the panel snapshots besides the registries of
// RGUIPanel.h: "snapshots outstanding" (raised by every request and by a
// watcher that stopped with entries left; the application's per-frame step
// consumes it) and "watcher running" (the progress watcher task is up).
// Atomic; any thread.

// Answers the outstanding flag and clears it.
bool ConsumeSnapshotsOutstanding();
bool IsSnapshotWatcherRunning();
