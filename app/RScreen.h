#pragma once
// The screen module: the one window with its OpenGL context and feature
// level, the screen rectangle (the client area in pixels), the DPI every
// length is scaled from, the eight standard cursors, pixel read-back and
// the off-screen image size check. The window, the cursors and every GL call
// belong to the main thread; the DPI (gui/core/RScreenScale.h), the feature
// level (render/RGLCaps.h) and the context version are atomics any thread
// reads. Failures are return values: no window, false; a missing DPI source
// falls back to the 140 floor.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gui/core/RScreenSize.h"
#include "render/ROffscreenRender.h"

struct GLFWwindow;
struct GLFWcursor;

// Creates the main window with the lowest version that works (2.0 first);
// the feature level is the highest version a context can have: the version
// the driver gave that window, or, when that is below 2.9, the first
// version of the probe order (4.6 down) that gives a hidden window. False
// when no version gives a window. GLFW must be initialised.
bool CreateMainWindow(int width, int height, const std::string& titleUtf8);
// Null before CreateMainWindow and after DestroyMainWindow.
GLFWwindow* GetMainWindow();
// Destroys the main window (end of the program).
void DestroyMainWindow();
// The kept window's context version, major + minor / 10; 2.0 before any.
float GetContextVersion();

// Every resize step: the screen rectangle (0, 0, height, width), the clip
// rectangle, the DPI and the cursors. width and height are the window size
// the resize step stored. Always true.
bool InitScreen(float width, float height);
// Set at the end of InitScreen; cleared by ShutdownScreen and by
// ClearScreenInitialized (start of the program, so the first resize takes
// its first-call branch).
bool IsScreenInitialized();
void ClearScreenInitialized();

// Recomputes the DPI from the settings or the display of the main window
// and stores it for the scale helpers (SetDpi).
void UpdateDpi();

// What a display says of its DPI: the raw DPI (0 when unknown) and the
// logical pixels per inch (96 x content scale).
struct RDisplayDpi {
  float rawX = 0;
  float rawY = 0;
  float logicalX = 96;
  float logicalY = 96;
};
// From a video mode in pixels, the physical size in millimetres (0 mm:
// raw DPI unknown) and the content scale.
RDisplayDpi ComputeDisplayDpi(int widthPixels, int heightPixels, int widthMm, int heightMm,
                              float scaleX, float scaleY);
// UpdateDpi with the display's values given.
void UpdateDpiFrom(const RDisplayDpi& display);

// The screen rectangle is wider than high.
bool IsLandscape();
// The saved screen rectangle is higher than wide.
bool IsSavedPortrait();

// One screen point of the current framebuffer as R, G, B, A (main thread,
// current context).
struct RScreenPixel {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;
};
RScreenPixel ReadScreenPixel(float x, float y);

// FitOffscreenImageSize and FitOffscreenImageSizeWith: render/ROffscreenRender.h.

// Standard cursors: 0 arrow, 1 text beam, 2 crosshair, 3 hand, 4 horizontal
// resize, 5 vertical resize, 6 north-east/south-west, 7 north-west/
// south-east. Null before InitScreen or for another index.
GLFWcursor* GetStandardCursor(int index);

// Sets the main window's close flag; the main loop then asks the
// application whether it may close.
void RequestWindowClose();

// Clears the screen-initialised flag and destroys the cursors. True.
bool ShutdownScreen();
