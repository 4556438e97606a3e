/*
 * Keeps one slot of sums per phase in a file-local array, which Scope and CountOnMainThread add to
 * and Get reads back. A Scope reads two clocks when it opens and adds the differences when it
 * closes, so a phase that runs several times between clears holds its total. The slots have no
 * lock; both of these writers leave early on other threads.
 */
#include "foundation/RFramePhases.h"

#include <time.h>

#include "foundation/RDevice.h"

namespace {

RFramePhases::Slot g_slots[RFramePhases::kPhaseCount];

double ClockMs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  // Seconds and nanoseconds both become milliseconds: 2 s and 500000 ns give 2000.5.
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

std::atomic<bool> RFramePhases::enabled{false};

void RFramePhases::Enable(bool on) {
  Clear();
  enabled.store(on, std::memory_order_relaxed);
}

void RFramePhases::Clear() {
  for (Slot& slot : g_slots) slot = Slot{};
}

const RFramePhases::Slot& RFramePhases::Get(Phase phase) { return g_slots[phase]; }

const char* RFramePhases::Name(Phase phase) {
  static const char* const kNames[kPhaseCount] = {
      "delete_controls", "top_layer_queue", "uploads",       "dispatch",     "update",
      "draw",            "swap",            "poll_events",   "list_tick",    "list_children",
      "list_apply",      "list_resort",     "list_promote",  "list_reload",  "map_layout",
      "map_canvas_tick", "node_geometry",   "line_path",     "text_layout",  "glyph_page",
      "texture_upload",  "snapshot",        "auto_save",     "map_draw",
      "node_item"};
  // The names follow the enum's order, so a phase added there needs its name at the same place
  // here.
  return phase >= 0 && phase < kPhaseCount ? kNames[phase] : "?";
}

void RFramePhases::CountOnMainThread(Phase phase) {
  if (RDevice::GetCurrentThreadId() != RDevice::GetMainThreadId()) return;
  ++g_slots[phase].count;
}

RFramePhases::Scope::Scope(Phase which) : phase(which) {
  if (!IsEnabled() || RDevice::GetCurrentThreadId() != RDevice::GetMainThreadId()) return;
  counted = true;
  wallStart = ClockMs(CLOCK_MONOTONIC);
  cpuStart = ClockMs(CLOCK_THREAD_CPUTIME_ID);
}

RFramePhases::Scope::~Scope() {
  // Tests the scope's own flag, not the switch: a scope opened while measuring was on still adds
  // its times after Enable(false).
  if (!counted) return;
  Slot& slot = g_slots[phase];
  slot.wallMs += ClockMs(CLOCK_MONOTONIC) - wallStart;
  slot.cpuMs += ClockMs(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
  ++slot.count;
}
