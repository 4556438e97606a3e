/*
 * Keeps three independent atomics in relaxed order: each is complete in itself and publishes no
 * other data, so a reader needs an untorn value but no order between them.
 */
#include "gui/core/RPointerState.h"

#include <atomic>
#include <bit>
#include <cstdint>

namespace {

std::atomic<int> g_activeTouchCount{1};
// x in the low half, y in the high half, as their bit patterns.
std::atomic<uint64_t> g_lastPointer{0};
std::atomic<bool> g_leftButtonDown{false};

}  // namespace

int GetActiveTouchCount() { return g_activeTouchCount.load(std::memory_order_relaxed); }

void SetActiveTouchCount(int count) { g_activeTouchCount.store(count, std::memory_order_relaxed); }

RPointF GetLastPointerPosition() {
  const uint64_t packed = g_lastPointer.load(std::memory_order_relaxed);
  return {std::bit_cast<float>(static_cast<uint32_t>(packed)),
          std::bit_cast<float>(static_cast<uint32_t>(packed >> 32))};
}

void SetLastPointerPosition(float x, float y) {
  // (1.0, 2.0) packs as 0x400000003F800000. Going through uint32_t keeps a negative x from
  // spreading its sign bit into the half that holds y.
  const uint64_t packed = static_cast<uint64_t>(std::bit_cast<uint32_t>(x)) |
                          (static_cast<uint64_t>(std::bit_cast<uint32_t>(y)) << 32);
  g_lastPointer.store(packed, std::memory_order_relaxed);
}

bool IsLeftButtonDown() { return g_leftButtonDown.load(std::memory_order_relaxed); }

void SetLeftButtonDown(bool down) { g_leftButtonDown.store(down, std::memory_order_relaxed); }
