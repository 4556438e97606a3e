/*
 * Interns margins in an append-only table: Slot searches without the lock first and takes it only
 * when the value seems new.
 */
#include "gui/core/RSharedMargins.h"

#include <atomic>
#include <cstring>
#include <mutex>

RRectF RSharedMargins::s_values[RSharedMargins::kRecord];

namespace {

// Slots in use; values below it are written and never change.
std::atomic<int> g_count{1};
std::mutex g_adding;

int Find(const RRectF& margins, int count) {
  for (int i = 0; i < count; ++i)
    if (std::memcmp(&RSharedMargins::At(static_cast<uint8_t>(i)), &margins, sizeof margins) == 0)
      return i;
  return -1;
}

}  // namespace

uint8_t RSharedMargins::Slot(const RRectF& margins) {
  if (const int found = Find(margins, g_count.load(std::memory_order_acquire)); found >= 0)
    return static_cast<uint8_t>(found);
  std::lock_guard<std::mutex> hold(g_adding);
  const int count = g_count.load(std::memory_order_relaxed);
  // Another thread may have added the same margins between the first search and the lock; without
  // this second search they would fill two slots.
  if (const int found = Find(margins, count); found >= 0) return static_cast<uint8_t>(found);
  if (count >= kRecord) return kRecord;
  s_values[count] = margins;
  // Stored last: the release pairs with the acquire loads, so a reader that sees the new count
  // also sees the value.
  g_count.store(count + 1, std::memory_order_release);
  return static_cast<uint8_t>(count);
}

int RSharedMargins::Count() { return g_count.load(std::memory_order_acquire); }
