#pragma once
// RFramePhases: where the main thread's frame goes, phase by phase, for the
// benchmarks that look for a long frame. Off unless a benchmark turns it on;
// then each Scope adds its wall and thread processor time to its phase's
// slot, and the benchmark reads the slots after a frame and clears them
// before the next. Scopes nest: an inner phase's time is also in the outer
// one's. Main thread only (scopes elsewhere are not counted); off, a scope
// costs one relaxed load. Nothing here fails.
#include <atomic>
#include <cstdint>

class RFramePhases {
 public:
  RFramePhases() = delete;

  enum Phase {
    kDeleteControls,  // the deletion step of queued controls
    kTopLayerQueue,   // top-layer controls queued from other threads
    kUploads,         // the GPU queues' step
    kDispatch,        // posted input and commands
    kUpdate,          // the application's update (the ticks)
    kDraw,            // the application's drawing
    kSwap,            // the buffer swap
    kPollEvents,      // the window system's events
    kListTick,        // the local list's tick, as a whole
    kListChildren,    // ... its children's ticks
    kListApply,       // ... applying details results
    kListResort,      // ... the sort after applied results
    kListPromote,     // ... promoting rows near the view
    kListReload,      // ... a requested rebuild
    kPhaseCount
  };

  struct Slot {
    double wallMs = 0;
    double cpuMs = 0;
    int count = 0;
  };

  static void Enable(bool on);
  static bool IsEnabled() { return enabled.load(std::memory_order_relaxed); }
  static void Clear();
  static const Slot& Get(Phase phase);
  static const char* Name(Phase phase);

  class Scope {
   public:
    explicit Scope(Phase phase);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Phase phase;
    bool counted = false;
    double wallStart = 0;
    double cpuStart = 0;
  };

 private:
  static std::atomic<bool> enabled;
};
