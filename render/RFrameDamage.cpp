#include "render/RFrameDamage.h"

#include <atomic>

namespace {

std::atomic<bool> g_marked{false};
// 0 means no request; a request for clock 0 is stored as 1 (due at once
// either way for any clock the program runs on).
std::atomic<int64_t> g_request{0};
std::atomic<bool> g_drawing{false};
constexpr int64_t kStaleRequestMs = 10000;

}  // namespace

void RFrameDamage::Mark() { g_marked.store(true, std::memory_order_relaxed); }

void RFrameDamage::MarkAt(int64_t clock) {
  if (clock <= 0) clock = 1;
  int64_t current = g_request.load(std::memory_order_relaxed);
  while ((current == 0 || clock < current) &&
         !g_request.compare_exchange_weak(current, clock, std::memory_order_relaxed)) {
  }
}

void RFrameDamage::MarkChange() {
  if (!g_drawing.load(std::memory_order_relaxed)) Mark();
}

bool RFrameDamage::Take(int64_t now) {
  bool due = g_marked.exchange(false);
  int64_t request = g_request.load();
  // A request far ahead of the clock was made before the clock went back.
  while (request != 0 && (request <= now || request - now > kStaleRequestMs)) {
    if (g_request.compare_exchange_weak(request, 0)) {
      due = true;
      break;
    }
  }
  return due;
}

bool RFrameDamage::IsMarked() { return g_marked.load(); }

int64_t RFrameDamage::GetRequestTime() { return g_request.load(); }

void RFrameDamage::Reset() {
  g_marked.store(false);
  g_request.store(0);
  g_drawing.store(false);
}

void RFrameDamage::BeginDraw() { g_drawing.store(true); }

void RFrameDamage::EndDraw() { g_drawing.store(false); }

bool RFrameDamage::IsDrawing() { return g_drawing.load(); }
