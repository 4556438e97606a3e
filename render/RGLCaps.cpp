/*
 * Keeps the renderer's shared view of the window in process-wide variables: three independent
 * atomics, and one struct guarded by a mutex. Setters of part of the view change their fields in
 * place under the lock, while getters of a part copy the whole struct through GetScreenView and
 * pick from the copy.
 */
#include "render/RGLCaps.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<float> g_featureLevel{0.0f};
// The default sequentially consistent store and load mean that a thread reading true here also
// sees what the setting thread wrote before it.
std::atomic<bool> g_graphicsInitialized{false};
std::atomic<bool> g_quitting{false};

// The view is several floats that change together; a lock (held only to
// copy) keeps every read whole. Never nested with any other lock.
std::mutex g_viewMutex;
RGLCaps::ScreenView g_view;
}  // namespace

float RGLCaps::GetFeatureLevel() { return g_featureLevel.load(); }
void RGLCaps::SetFeatureLevel(float level) { g_featureLevel.store(level); }

bool RGLCaps::IsGraphicsInitialized() { return g_graphicsInitialized.load(); }
void RGLCaps::SetGraphicsInitialized(bool initialized) { g_graphicsInitialized.store(initialized); }

bool RGLCaps::IsQuitting() { return g_quitting.load(); }
void RGLCaps::SetQuitting(bool quitting) { g_quitting.store(quitting); }

RGLCaps::ScreenView RGLCaps::GetScreenView() {
  // The return value is copied before the lock is released. The mutex is not recursive, so code
  // already holding it must not call this.
  std::lock_guard<std::mutex> lock(g_viewMutex);
  return g_view;
}

// Replaces all fields, so saving a view and restoring it later discards changes other threads made
// in between.
void RGLCaps::SetScreenView(const ScreenView& view) {
  std::lock_guard<std::mutex> lock(g_viewMutex);
  g_view = view;
}

// For a view of 256 by 128 the header's half-size rule gives height 128, unitX 128 and unitY 64.
void RGLCaps::SetViewSize(float height, float unitX, float unitY) {
  std::lock_guard<std::mutex> lock(g_viewMutex);
  g_view.viewHeight = height;
  g_view.unitX = unitX;
  g_view.unitY = unitY;
}

RGLCaps::Rect RGLCaps::GetScreenRect() { return GetScreenView().screen; }

void RGLCaps::SetScreenRect(const Rect& rect) {
  std::lock_guard<std::mutex> lock(g_viewMutex);
  g_view.screen = rect;
}

float RGLCaps::GetViewHeight() { return GetScreenView().viewHeight; }

void RGLCaps::SetViewHeight(float height) {
  std::lock_guard<std::mutex> lock(g_viewMutex);
  g_view.viewHeight = height;
}

// Each call locks separately, so a write may fall between reading X and Y; take both from one
// GetScreenView when they must match.
float RGLCaps::GetShaderUnitX() { return GetScreenView().unitX; }
float RGLCaps::GetShaderUnitY() { return GetScreenView().unitY; }

void RGLCaps::SetShaderUnits(float unitX, float unitY) {
  std::lock_guard<std::mutex> lock(g_viewMutex);
  g_view.unitX = unitX;
  g_view.unitY = unitY;
}
