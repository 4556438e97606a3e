#pragma once
// RFramePhases: where the main thread's frame goes, phase by phase, for the
// benchmarks that look for a long frame. Off unless a benchmark turns it on;
// then each Scope adds its wall and thread processor time to its phase's
// slot, and the benchmark reads the slots after a frame and clears them
// before the next. Scopes nest: an inner phase's time is also in the outer
// one's. Work done too often for a clock read each time (a node's geometry,
// a text's layout) is only counted (Count). Main thread only (scopes and
// counts elsewhere are not kept); off, a scope or a count costs one relaxed
// load. Nothing here fails.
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
    kMapLayout,       // the map editor's layout passes (relayouts from the top)
    kMapCanvasTick,   // the map canvas's tick: its nodes' and lines' steps
    kNodeGeometry,    // counted: a map node's geometry built
    kLinePath,        // counted: a map line's path built
    kTextLayout,      // counted: a text laid out (shaped and broken) again
    kGlyphPage,       // counted: a glyph page made
    kTextureUpload,   // counted: a texture given its pixels
    kSnapshot,        // snapshot and preview renders
    kAutoSave,        // the map's timed copies and saves started on this thread
    kMapDraw,         // counted: a map editor's map drawn
    kNodeItem,        // counted: a map node's content item (a title box) updated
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
  // One more of the phase's events, without its time.
  static void Count(Phase phase) {
    if (IsEnabled()) CountOnMainThread(phase);
  }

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
  static void CountOnMainThread(Phase phase);
  static std::atomic<bool> enabled;
};
