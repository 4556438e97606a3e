/*
 * Opens the GLFW window with its OpenGL context, works out the feature level, and keeps the screen
 * rectangles, the DPI and the cursor table current. CreateMainWindow has to come before
 * InitScreen, so that the DPI is measured on the monitor the window lies on. Each InitScreen
 * stores the rectangles, runs UpdateDpi, which hands the figures of MeasureDisplay to
 * UpdateDpiFrom, and then rebuilds the cursors. The window pointer and the cursor array are plain
 * globals, while the context version and the initialised flag are atomics.
 */
#include "app/RScreen.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include <unistd.h>

#include "render/RGLHeaders.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "foundation/RDevice.h"
#include "foundation/RSettings.h"
#include "gui/core/RScreenScale.h"
#include "render/RGLCaps.h"
#include "render/RSpriteDrawing.h"

namespace {

constexpr int kCursorCount = 8;
// Floor for each axis of the computed default; a DPI the user chose is not raised to it.
constexpr float kMinDpi = 140.0f;

GLFWwindow* g_mainWindow = nullptr;
// Holds the version that was asked for, which can be lower than the one the driver gave.
std::atomic<float> g_contextVersion{2.0f};
std::atomic<bool> g_screenInitialized{false};
// A slot is null before CreateCursors, after DestroyCursors, or when GLFW could not make that
// cursor.
std::array<GLFWcursor*, kCursorCount> g_cursors{};

const std::u16string kSection = u"Graphics";
const std::u16string kGroup = u"UI";

struct ContextVersion {
  int major;
  int minor;
};

// Highest first: the first that works is the feature level.
constexpr ContextVersion kProbeOrder[] = {{4, 6}, {4, 5}, {4, 4}, {4, 3}, {4, 2}, {4, 1}, {4, 0},
                                          {3, 3}, {3, 2}, {3, 1}, {3, 0}, {2, 1}, {2, 0}, {1, 5},
                                          {1, 4}, {1, 3}, {1, 2}, {1, 1}, {1, 0}};
// The drawing code is written for 2.0; newer versions are only fallbacks.
constexpr ContextVersion kWindowOrder[] = {{2, 0}, {2, 1}, {3, 0}, {3, 1}, {1, 5}, {1, 4}, {1, 3},
                                           {1, 2}, {1, 1}, {1, 0}, {3, 2}, {3, 3}, {4, 0}, {4, 1},
                                           {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}};

GLFWwindow* TryWindow(const ContextVersion& version, int width, int height, const char* title,
                      bool visible) {
  // GLFW keeps hints between calls. Without this reset, the profile hint of a 3.2 attempt would
  // still be set for a later 1.5 one, and GLFW refuses a profile below 3.2.
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, version.major);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, version.minor);
  // Profiles exist from 3.2 on; the legacy drawing code needs compatibility.
  if (version.major * 10 + version.minor >= 32) {
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_COMPAT_PROFILE);
  }
  glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
  // Nothing tests depth or stencil: without those buffers the window holds
  // less memory, a frame's clear touches only colour, and a software driver
  // can drop draws hidden under opaque ones.
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  return glfwCreateWindow(width, height, title, nullptr, nullptr);
}

// {3, 2} gives 3.2. The values sort correctly only while minor stays below 10, as it does in both
// tables.
float VersionValue(const ContextVersion& version) {
  return static_cast<float>(version.major) + static_cast<float>(version.minor) / 10.0f;
}

// A diagonal double arrow, black with a white rim: north-west to south-east,
// or mirrored.
GLFWcursor* CreateDiagonalCursor(bool mirrored) {
  constexpr int kSize = 16;
  // Tells whether a pixel belongs to the black shape. Mirroring flips x alone: mirrored (12, 3) is
  // tested as (3, 3), which lies on the shaft. Points outside the image count as empty, so the rim
  // search may ask for x = -1 or 16.
  auto inside = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return false;
    if (mirrored) x = kSize - 1 - x;
    const bool shaft = std::abs(x - y) <= 1 && x >= 3 && x <= 12;
    // The heads are triangles with their corners at (1, 1) and (14, 14). The first ends on the
    // line from (1, 6) to (6, 1); the second is the same triangle turned by 180 degrees, as 30 -
    // 23 = 7.
    const bool headNw = x >= 1 && y >= 1 && x + y <= 7;
    const bool headSe = x <= 14 && y <= 14 && x + y >= 23;
    return shaft || headNw || headSe;
  };
  // Zero-filled, so a pixel that is neither shape nor rim stays fully transparent.
  std::vector<unsigned char> pixels(kSize * kSize * 4, 0);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      unsigned char* p = &pixels[static_cast<size_t>(y * kSize + x) * 4];
      if (inside(x, y)) {
        p[0] = p[1] = p[2] = 0;
        p[3] = 255;
        continue;
      }
      // A pixel outside the shape turns white when one of its eight neighbours is black, which
      // draws an outline one pixel wide.
      bool rim = false;
      for (int dy = -1; dy <= 1 && !rim; ++dy) {
        for (int dx = -1; dx <= 1 && !rim; ++dx) rim = inside(x + dx, y + dy);
      }
      if (rim) p[0] = p[1] = p[2] = p[3] = 255;
    }
  }
  // GLFW copies the image before glfwCreateCursor returns, so the local vector may be freed. The
  // hot spot (8, 8) is the middle of the arrow.
  GLFWimage image{kSize, kSize, pixels.data()};
  return glfwCreateCursor(&image, kSize / 2, kSize / 2);
}

void DestroyCursors() {
  // Taken by reference so that the slot itself is nulled: a second call then does nothing, and
  // GetStandardCursor stops handing out the old pointer.
  for (GLFWcursor*& cursor : g_cursors) {
    if (cursor != nullptr) glfwDestroyCursor(cursor);
    cursor = nullptr;
  }
}

// Overwrites the slots without freeing them, so DestroyCursors must have run before, as in
// InitScreen.
void CreateCursors() {
  g_cursors[0] = glfwCreateStandardCursor(GLFW_ARROW_CURSOR);
  g_cursors[1] = glfwCreateStandardCursor(GLFW_IBEAM_CURSOR);
  g_cursors[2] = glfwCreateStandardCursor(GLFW_CROSSHAIR_CURSOR);
  g_cursors[3] = glfwCreateStandardCursor(GLFW_HAND_CURSOR);
  g_cursors[4] = glfwCreateStandardCursor(GLFW_HRESIZE_CURSOR);
  g_cursors[5] = glfwCreateStandardCursor(GLFW_VRESIZE_CURSOR);
  g_cursors[6] = CreateDiagonalCursor(true);
  g_cursors[7] = CreateDiagonalCursor(false);
}

// The monitor the main window's centre lies on, else the primary one.
GLFWmonitor* WindowMonitor() {
  GLFWmonitor* primary = glfwGetPrimaryMonitor();
  if (g_mainWindow == nullptr) return primary;
  int wx = 0;
  int wy = 0;
  int ww = 0;
  int wh = 0;
  glfwGetWindowPos(g_mainWindow, &wx, &wy);
  glfwGetWindowSize(g_mainWindow, &ww, &wh);
  const int cx = wx + ww / 2;
  const int cy = wy + wh / 2;
  int count = 0;
  GLFWmonitor** monitors = glfwGetMonitors(&count);
  for (int i = 0; i < count; ++i) {
    const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
    if (mode == nullptr) continue;
    int mx = 0;
    int my = 0;
    glfwGetMonitorPos(monitors[i], &mx, &my);
    // The far edges are excluded: with 1920-wide monitors at x 0 and 1920, a centre at 1920
    // belongs to the second one only.
    if (cx >= mx && cx < mx + mode->width && cy >= my && cy < my + mode->height) {
      return monitors[i];
    }
  }
  // Reached when the centre lies on no monitor, as with a window dragged mostly off the screen.
  // Null when no monitor is connected.
  return primary;
}

RDisplayDpi MeasureDisplay() {
  GLFWmonitor* monitor = WindowMonitor();
  // The default figures, raw 0 and logical 96, make UpdateDpiFrom settle on kMinDpi when it has to
  // compute a default.
  if (monitor == nullptr) return {};
  const GLFWvidmode* mode = glfwGetVideoMode(monitor);
  int widthMm = 0;
  int heightMm = 0;
  glfwGetMonitorPhysicalSize(monitor, &widthMm, &heightMm);
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  glfwGetMonitorContentScale(monitor, &scaleX, &scaleY);
  return ComputeDisplayDpi(mode != nullptr ? mode->width : 0, mode != nullptr ? mode->height : 0,
                           widthMm, heightMm, scaleX, scaleY);
}

// Also turns down NaN and infinity, so neither a setting nor a content scale can carry them into
// the DPI.
bool Positive(float value) { return std::isfinite(value) && value > 0; }


}  // namespace

bool CreateMainWindow(int width, int height, const std::string& titleUtf8) {
  // Stays 0 when no window can be made, because the early return skips the later store.
  RGLCaps::SetFeatureLevel(0);
  // The window first: a driver gives a context asked for by an old version
  // its highest compatible version, which is what the probe below would
  // find, without a hidden window of its own (some 25 ms at every start
  // under the software renderer). Any version that gives a probe window
  // gives this window too, so "no window" means no version works.
  GLFWwindow* window = nullptr;
  float contextVersion = 0;
  for (const ContextVersion& version : kWindowOrder) {
    window = TryWindow(version, width, height, titleUtf8.c_str(), true);
    if (window == nullptr) continue;
    contextVersion = VersionValue(version);
    break;
  }
  glfwDefaultWindowHints();
  if (window == nullptr) return false;
  // The driver's real version, not the requested one: a window asked for as 2.0 may report 4.6,
  // which gives feature level 4.6 while GetContextVersion still says 2.0.
  const ContextVersion given{glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MAJOR),
                             glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MINOR)};
  float featureLevel = 0;
  for (const ContextVersion& version : kProbeOrder) {
    if (version.major == given.major && version.minor == given.minor) {
      featureLevel = VersionValue(version);
    }
  }
  // Below the level the drawing code asks about (2.9), or a version the
  // probe does not know: asking each version is the only way to be sure.
  if (featureLevel < 2.9f) {
    // Discards the level matched above so that the probe alone decides; it remains 0 if no hidden
    // window can be made.
    featureLevel = 0;
    for (const ContextVersion& version : kProbeOrder) {
      GLFWwindow* probe = TryWindow(version, width, height, titleUtf8.c_str(), false);
      if (probe == nullptr) continue;
      featureLevel = VersionValue(version);
      glfwDestroyWindow(probe);
      break;
    }
    glfwDefaultWindowHints();
  }
  RGLCaps::SetFeatureLevel(featureLevel);
  g_mainWindow = window;
  g_contextVersion.store(contextVersion);
  return contextVersion != 0;
}

GLFWwindow* GetMainWindow() { return g_mainWindow; }

void DestroyMainWindow() {
  if (g_mainWindow != nullptr) glfwDestroyWindow(g_mainWindow);
  // Nulling the pointer turns a repeated call and RequestWindowClose into no-ops and sends
  // WindowMonitor back to the primary monitor.
  g_mainWindow = nullptr;
}

float GetContextVersion() { return g_contextVersion.load(); }

bool InitScreen(float width, float height) {
  // Both flags go down before anything is replaced and come up again as the last steps, so the
  // screen does not count as ready in between.
  g_screenInitialized.store(false);
  RGLCaps::SetGraphicsInitialized(false);
  DestroyCursors();
  // Height goes in before width: a 1280 by 720 window gives {0, 0, 720, 1280}. Exchanging the two
  // would make IsLandscape answer wrongly.
  const RRectF screen{0, 0, height, width};
  SetScreenRect(screen);
  SetClipRect(screen);
  UpdateDpi();
  CreateCursors();
  RGLCaps::SetGraphicsInitialized(true);
  g_screenInitialized.store(true);
  return true;
}

bool IsScreenInitialized() { return g_screenInitialized.load(); }

void ClearScreenInitialized() { g_screenInitialized.store(false); }

RDisplayDpi ComputeDisplayDpi(int widthPixels, int heightPixels, int widthMm, int heightMm,
                              float scaleX, float scaleY) {
  RDisplayDpi dpi;
  // One unknown size leaves both raw values at 0. With 25.4 mm to the inch, 1920 pixels over 508
  // mm give 1920 * 25.4 / 508 = 96; a content scale of 1.5 gives a logical 144.
  if (widthPixels > 0 && heightPixels > 0 && widthMm > 0 && heightMm > 0) {
    dpi.rawX = static_cast<float>(widthPixels) * 25.4f / static_cast<float>(widthMm);
    dpi.rawY = static_cast<float>(heightPixels) * 25.4f / static_cast<float>(heightMm);
  }
  dpi.logicalX = 96.0f * (Positive(scaleX) ? scaleX : 1.0f);
  dpi.logicalY = 96.0f * (Positive(scaleY) ? scaleY : 1.0f);
  return dpi;
}

// Picks the user's DPI or a default computed from the display. The user's pair is taken without
// computing when bUseDefault is off and the stored user and default values are all positive.
// Otherwise the default is computed again and stored, where the DPI popup reads it.
void UpdateDpiFrom(const RDisplayDpi& display) {
  const bool useDefault = RSettings::GetBool(kSection, kGroup, u"bUseDefault", true);
  const float userX = RSettings::GetFloat(kSection, kGroup, u"fUserDpiX", 0);
  const float userY = RSettings::GetFloat(kSection, kGroup, u"fUserDpiY", 0);
  const float defaultX = RSettings::GetFloat(kSection, kGroup, u"fDefaultDpiX", 0);
  const float defaultY = RSettings::GetFloat(kSection, kGroup, u"fDefaultDpiY", 0);
  const bool userValid = Positive(userX) && Positive(userY);
  if (!useDefault && userValid && Positive(defaultX) && Positive(defaultY)) {
    SetDpi(userX, userY);
    return;
  }
  // Only a raw DPI with both values counts.
  const bool raw = Positive(display.rawX) && Positive(display.rawY);
  // The largest source wins on each axis: raw 96 with logical 144 gives 144, while raw 96 with
  // logical 96 gives the floor of 140.
  const float dpiX = std::max({raw ? display.rawX : 0.0f, display.logicalX, kMinDpi});
  const float dpiY = std::max({raw ? display.rawY : 0.0f, display.logicalY, kMinDpi});
  RSettings::SetFloat(kSection, kGroup, u"fDefaultDpiX", dpiX);
  RSettings::SetFloat(kSection, kGroup, u"fDefaultDpiY", dpiY);
  // Unusable user values switch the setting back to the default. With usable ones, only the stored
  // default had to be filled in, and the user's DPI still applies.
  if (useDefault || !userValid) {
    RSettings::SetBool(kSection, kGroup, u"bUseDefault", true);
    SetDpi(dpiX, dpiY);
  } else {
    SetDpi(userX, userY);
  }
}

void UpdateDpi() { UpdateDpiFrom(MeasureDisplay()); }

bool IsLandscape() {
  const RRectF r = GetScreenRect();
  // A square screen is not landscape; IsSavedPortrait is just as strict for the saved rectangle.
  return r.right - r.left > r.bottom - r.top;
}

bool IsSavedPortrait() {
  const RRectF r = GetSavedScreenRect(false);
  return r.bottom - r.top > r.right - r.left;
}

// Scales a point from screen units to framebuffer pixels and reads it back. A refused point
// returns all zeros, which a caller cannot tell from a transparent black pixel.
RScreenPixel ReadScreenPixel(float x, float y) {
  RScreenPixel pixel;
  const RGLCaps::Rect view = RGLCaps::GetScreenRect();
  const RRectF screen = GetScreenRect();
  const float viewWidth = view.right - view.left;
  const float viewHeight = view.bottom - view.top;
  const float screenWidth = screen.right - screen.left;
  const float screenHeight = screen.bottom - screen.top;
  // Written as a negated test so that NaN sizes are refused too.
  if (!(viewWidth >= 1 && viewHeight >= 1 && screenWidth > 0 && screenHeight > 0)) return pixel;
  // Rows count from the bottom: the top row is viewHeight - 1, not
  // viewHeight (which lies outside the framebuffer).
  const float vx = std::floor(viewWidth / screenWidth * x);
  const float vy = viewHeight - 1.0f - std::floor(viewHeight / screenHeight * y);
  // With a view and screen height of 720, y = 0 reads row 719 and y = 719 reads row 0; y = 720
  // gives -1 and is refused here.
  if (!(vx >= 0 && vx < viewWidth && vy >= 0 && vy < viewHeight)) return pixel;
  unsigned char rgba[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(static_cast<GLint>(vx), static_cast<GLint>(vy), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
               rgba);
  pixel = {rgba[0], rgba[1], rgba[2], rgba[3]};
  return pixel;
}

GLFWcursor* GetStandardCursor(int index) {
  if (index < 0 || index >= kCursorCount) return nullptr;
  return g_cursors[static_cast<size_t>(index)];
}

void RequestWindowClose() {
  if (g_mainWindow != nullptr) glfwSetWindowShouldClose(g_mainWindow, GLFW_TRUE);
}

// Leaves the window open: DestroyMainWindow ends that separately, and another InitScreen would
// make the cursors again.
bool ShutdownScreen() {
  g_screenInitialized.store(false);
  RGLCaps::SetGraphicsInitialized(false);
  DestroyCursors();
  return true;
}
