#pragma once
// RSharedMargins: the margins controls hold, kept once per process and
// named by a byte. A map's title boxes by the ten thousand carry the same
// few margins; a byte a control names them where a record of its own would
// take a heap block a control.
//
// Slot 0 is no margins (all zero). A value is matched bit for bit, so a
// control reads back exactly what it stored. The table holds kRecord - 1
// values and never gives one back; once it is full, Slot answers kRecord
// and the caller keeps the value itself.
//
// Any thread: a value is added under a lock and written before its slot is
// published; a slot once answered names the same value for the life of the
// process, so At needs no lock. Nothing fails.
#include <cstdint>

#include "render/RSprite.h"

class RSharedMargins {
 public:
  RSharedMargins() = delete;

  // The answer of Slot for a value the table has no room for.
  static constexpr uint8_t kRecord = 255;

  // The slot naming margins (0 for all zero), added when new; kRecord when
  // the table is full.
  static uint8_t Slot(const RRectF& margins);
  // The margins of a slot Slot answered (not kRecord).
  static const RRectF& At(uint8_t slot) { return s_values[slot]; }
  // How many slots are taken, the zero one included (for tests and counts).
  static int Count();

 private:
  static RRectF s_values[kRecord];
};
