#include "render/RFrameDamage.h"

#include <atomic>

namespace {

std::atomic<bool> g_marked{false};
// 0 means no request; a request for clock 0 is stored as 1 (due at once
// either way for any clock the program runs on).
std::atomic<int64_t> g_request{0};
std::atomic<bool> g_drawing{false};
constexpr int64_t kStaleRequestMs = 10000;
// The same for the layer a frame may copy from the last.
std::atomic<bool> g_layerMarked{true};
std::atomic<int64_t> g_layerRequest{0};
// Set on the main thread while it draws the overlay.
thread_local bool t_overlay = false;
// Set on a thread whose changes no frame shows (UnseenScope).
thread_local bool t_unseen = false;

// The earliest request wins.
void Request(std::atomic<int64_t>& slot, int64_t clock) {
  int64_t current = slot.load(std::memory_order_relaxed);
  while ((current == 0 || clock < current) &&
         !slot.compare_exchange_weak(current, clock, std::memory_order_relaxed)) {
  }
}

// Whether the request in the slot is due at now (or stale), clearing it.
bool TakeDue(std::atomic<int64_t>& slot, int64_t now) {
  int64_t request = slot.load();
  // A request far ahead of the clock was made before the clock went back.
  while (request != 0 && (request <= now || request - now > kStaleRequestMs)) {
    if (slot.compare_exchange_weak(request, 0)) return true;
  }
  return false;
}

}  // namespace

void RFrameDamage::Mark() {
  if (t_unseen) return;
  g_marked.store(true, std::memory_order_relaxed);
  if (!t_overlay) g_layerMarked.store(true, std::memory_order_relaxed);
}

void RFrameDamage::MarkOverLayer() {
  if (!t_unseen) g_marked.store(true, std::memory_order_relaxed);
}

void RFrameDamage::MarkAt(int64_t clock) {
  if (t_unseen) return;
  if (clock <= 0) clock = 1;
  Request(g_request, clock);
  if (!t_overlay) Request(g_layerRequest, clock);
}

void RFrameDamage::MarkChange() {
  if (!g_drawing.load(std::memory_order_relaxed)) Mark();
}

bool RFrameDamage::Take(int64_t now) {
  const bool marked = g_marked.exchange(false);
  const bool requested = TakeDue(g_request, now);
  if (TakeDue(g_layerRequest, now)) g_layerMarked.store(true);
  return marked || requested;
}

bool RFrameDamage::TakeLayerChange() { return g_layerMarked.exchange(false); }

void RFrameDamage::MarkLayerChange() { g_layerMarked.store(true); }

bool RFrameDamage::IsLayerMarked() { return g_layerMarked.load(); }

void RFrameDamage::BeginOverlay() { t_overlay = true; }

void RFrameDamage::EndOverlay() { t_overlay = false; }

RFrameDamage::OverlayScope::OverlayScope() : m_was(t_overlay) { t_overlay = true; }

RFrameDamage::OverlayScope::~OverlayScope() { t_overlay = m_was; }

RFrameDamage::UnseenScope::UnseenScope() : m_was(t_unseen) { t_unseen = true; }

RFrameDamage::UnseenScope::~UnseenScope() { t_unseen = m_was; }

bool RFrameDamage::IsMarked() { return g_marked.load(); }

int64_t RFrameDamage::GetRequestTime() { return g_request.load(); }

void RFrameDamage::Reset() {
  g_marked.store(false);
  g_request.store(0);
  g_drawing.store(false);
  g_layerMarked.store(true);
  g_layerRequest.store(0);
}

void RFrameDamage::BeginDraw() { g_drawing.store(true); }

void RFrameDamage::EndDraw() {
  g_drawing.store(false);
  t_overlay = false;
}

bool RFrameDamage::IsDrawing() { return g_drawing.load(); }
