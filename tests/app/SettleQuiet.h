// Frames of a started program until the moves and fades a step began have
// ended: ticks until a second of the test's clock passes with no frame
// asked for. The test owns the clock and the tick (a frame interval on at
// each); false when settling takes more than a minute of that clock.
#pragma once

#include <cstdint>

#include "app/RMain.h"

template <typename TickFn>
bool SettleQuiet(const int64_t& now, TickFn tick) {
  const int64_t limit = now + 60000;
  int64_t quietSince = now;
  while (now < limit) {
    if (tick() && Main_GetLastMarkedDrawTime() == now) quietSince = now;
    if (now - quietSince >= 1000) return true;
  }
  return false;
}
