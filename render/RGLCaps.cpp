#include "render/RGLCaps.h"

#include <atomic>

namespace {
std::atomic<float> g_featureLevel{0.0f};
std::atomic<bool> g_graphicsInitialized{false};
std::atomic<bool> g_quitting{false};
std::atomic<float> g_screenTop{0.0f};
std::atomic<float> g_screenLeft{0.0f};
std::atomic<float> g_screenBottom{0.0f};
std::atomic<float> g_screenRight{0.0f};
std::atomic<float> g_viewHeight{0.0f};
std::atomic<float> g_unitX{1.0f};
std::atomic<float> g_unitY{1.0f};
}  // namespace

float RGLCaps::GetFeatureLevel() { return g_featureLevel.load(); }
void RGLCaps::SetFeatureLevel(float level) { g_featureLevel.store(level); }

bool RGLCaps::IsGraphicsInitialized() { return g_graphicsInitialized.load(); }
void RGLCaps::SetGraphicsInitialized(bool initialized) { g_graphicsInitialized.store(initialized); }

bool RGLCaps::IsQuitting() { return g_quitting.load(); }
void RGLCaps::SetQuitting(bool quitting) { g_quitting.store(quitting); }

RGLCaps::Rect RGLCaps::GetScreenRect() {
  Rect rect;
  rect.top = g_screenTop.load();
  rect.left = g_screenLeft.load();
  rect.bottom = g_screenBottom.load();
  rect.right = g_screenRight.load();
  return rect;
}

void RGLCaps::SetScreenRect(const Rect& rect) {
  g_screenTop.store(rect.top);
  g_screenLeft.store(rect.left);
  g_screenBottom.store(rect.bottom);
  g_screenRight.store(rect.right);
}

float RGLCaps::GetViewHeight() { return g_viewHeight.load(); }
void RGLCaps::SetViewHeight(float height) { g_viewHeight.store(height); }

float RGLCaps::GetShaderUnitX() { return g_unitX.load(); }
float RGLCaps::GetShaderUnitY() { return g_unitY.load(); }
void RGLCaps::SetShaderUnits(float unitX, float unitY) {
  g_unitX.store(unitX);
  g_unitY.store(unitY);
}
