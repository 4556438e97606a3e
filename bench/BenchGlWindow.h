#pragma once
// BenchGlWindow: a hidden window with an OpenGL context set up as the
// program's start-up leaves it (shaders, screen units, DPI 150, the toolkit
// and text-editing hooks, fonts enumerated), for benches that draw controls.
// Main thread only; Open answers false without a display or a context, and
// the bench then skips its drawn figures.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/RAppClock.h"
#include "foundation/RDevice.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "text/RTextSetup.h"

namespace BenchGlWindow {

// The window, or null when it could not be made.
inline GLFWwindow* Open(int width, int height, const char* title,
                        const std::vector<std::u16string>& groups) {
  if (!std::getenv("DISPLAY") || !glfwInit()) return nullptr;
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  // As the program's own window: no depth or stencil buffer.
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  GLFWwindow* window = glfwCreateWindow(width, height, title, nullptr, nullptr);
  if (!window) return nullptr;
  glfwMakeContextCurrent(window);
  RDevice::SetMainThreadId(RDevice::GetCurrentThreadId());
  const int major = glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MAJOR);
  const int minor = glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MINOR);
  RGLCaps::SetFeatureLevel(float(major) + float(minor) / 10.0f);
  InstallGuiCoreHooks();
  InstallTextEditing();
  ClearGuiRegistriesAtStart();
  SetDpi(150, 150);
  const RRectF screen{0, 0, float(height), float(width)};
  SetScreenRect(screen);
  GetSavedScreenRect(true);
  RAppClock::SetFrameTime(100000);
  if (!Main_CreateShaderPrograms() || !RShaderPrograms::CreateDefaultTexCoordBuffer()) {
    return nullptr;
  }
  RGLCaps::SetViewHeight(height);
  RGLCaps::SetShaderUnits(width * 0.5f, height * 0.5f);
  UpdateShaderViewUnits();
  glViewport(0, 0, width, height);
  RAnimation::EnumerateAnimations(u"");
  RAnimation::LoadAnimations(groups);
  RFont::EnumerateFonts(u"");
  RFont::InitFallbackRanges();
  return window;
}

}  // namespace BenchGlWindow
