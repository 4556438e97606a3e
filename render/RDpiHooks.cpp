/*
 * Keeps three function pointers that Install fills and the scale calls read; a call returns its
 * argument unchanged while its pointer is null.
 */
#include "render/RDpiHooks.h"

#include <atomic>

namespace {
std::atomic<float (*)(float)> g_scaleX{nullptr};
std::atomic<float (*)(float)> g_scaleY{nullptr};
std::atomic<float (*)(float)> g_unscaleY{nullptr};
}  // namespace

void RDpiHooks::Install(const Table& table) {
  g_scaleX.store(table.scaleX);
  g_scaleY.store(table.scaleY);
  g_unscaleY.store(table.unscaleY);
}

float RDpiHooks::ScaleX(float value) {
  // Loaded once, so the pointer tested is the pointer called.
  auto scale = g_scaleX.load();
  return scale ? scale(value) : value;
}

float RDpiHooks::ScaleY(float value) {
  auto scale = g_scaleY.load();
  return scale ? scale(value) : value;
}

float RDpiHooks::UnscaleY(float value) {
  auto unscale = g_unscaleY.load();
  return unscale ? unscale(value) : value;
}
