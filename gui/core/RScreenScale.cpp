/*
 * Converts design lengths with atomic DPI values and hands out the two screen rectangles as copies
 * made under g_rectMutex. The DPI and the rectangles are stored separately, so no call here reads
 * both as one state. Heights and widths are worked out on a copy, after the lock is released.
 */
#include "gui/core/RScreenScale.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "render/RFrameDamage.h"

namespace {

constexpr double kDesignDpi = 150.0;

std::atomic<float> g_dpiX{1.0f};
std::atomic<float> g_dpiY{1.0f};

// Both rectangles change as wholes; the lock is held only to copy them and
// is never nested with another.
std::mutex g_rectMutex;
RRectF g_current;
RRectF g_saved;

bool IsUsableDpi(float dpi) { return std::isfinite(dpi) && dpi > 0.0f; }

float Height(const RRectF& rect) { return rect.bottom - rect.top; }
float Width(const RRectF& rect) { return rect.right - rect.left; }

}  // namespace

float DpiScaleX(float v) {
  // At 300 DPI the factor is 2, so 40 units give 80 pixels.
  const double factor = static_cast<double>(g_dpiX.load()) / kDesignDpi;
  return static_cast<float>(factor * v);
}

float DpiScaleY(float v) {
  const double factor = static_cast<double>(g_dpiY.load()) / kDesignDpi;
  return static_cast<float>(factor * v);
}

float DpiUnscaleY(float v) {
  const double factor = static_cast<double>(g_dpiY.load()) / kDesignDpi;
  return static_cast<float>(v / factor);
}

void SetDpi(float dpiX, float dpiY) {
  // Each axis is checked by itself: SetDpi(0, 300) keeps the old X and takes the new Y. The frame
  // is marked even when both are refused.
  if (IsUsableDpi(dpiX)) g_dpiX.store(dpiX);
  if (IsUsableDpi(dpiY)) g_dpiY.store(dpiY);
  RFrameDamage::Mark();
}

float GetDpiX() { return g_dpiX.load(); }
float GetDpiY() { return g_dpiY.load(); }

RRectF GetScreenRect() {
  std::lock_guard<std::mutex> lock(g_rectMutex);
  return g_current;
}

void SetScreenRect(const RRectF& rect) {
  std::lock_guard<std::mutex> lock(g_rectMutex);
  g_current = rect;
}

float GetScreenHeight() { return Height(GetScreenRect()); }
float GetScreenWidth() { return Width(GetScreenRect()); }

RRectF GetSavedScreenRect(bool refresh) {
  std::lock_guard<std::mutex> lock(g_rectMutex);
  // Copy and read share one lock, so the answer is exactly what was just saved.
  if (refresh) g_saved = g_current;
  return g_saved;
}

void SetSavedScreenRect(const RRectF& rect) {
  std::lock_guard<std::mutex> lock(g_rectMutex);
  g_saved = rect;
}

float GetSavedScreenHeight() { return Height(GetSavedScreenRect(false)); }
float GetSavedScreenWidth() { return Width(GetSavedScreenRect(false)); }

RScreenRects GetScreenRects() {
  std::lock_guard<std::mutex> lock(g_rectMutex);
  return {g_current, g_saved};
}
