#pragma once
// What the renderer needs to know about the window's OpenGL state. The
// application shell owns the window and the context and writes these values
// (when it creates the context, at every resize and frame tick, and when it
// shuts down); the renderer only reads them. They live here, below the
// shell, because the renderer may not include the shell. Any thread may
// read and write them. The flags and the feature level are single atomics;
// the screen rectangle, the view height and the shader units form one value
// under a small lock of their own, so a reader never sees half of a change.
#include <cstdint>

class RGLCaps {
 public:
  RGLCaps() = delete;

  // The context's version as major + minor / 10 (3.0, 2.1, 4.6); 0 before a
  // context exists. Below 2.9 mipmaps come from GL_GENERATE_MIPMAP and
  // framebuffer objects are not used.
  static float GetFeatureLevel();
  static void SetFeatureLevel(float level);
  static bool HasModernMipmaps() { return GetFeatureLevel() >= 2.9f; }

  // Set at the end of the screen set-up of every resize, cleared at its
  // start and at shut-down. Workers that need a texture wait for it.
  static bool IsGraphicsInitialized();
  static void SetGraphicsInitialized(bool initialized);

  // Set once the program has begun to quit: nobody will run a frame tick
  // again, so a worker must not wait for one.
  static bool IsQuitting();
  static void SetQuitting(bool quitting);

  // The screen rectangle the frame tick takes from GL_VIEWPORT, as four
  // floats (top = y, left = x, bottom = height, right = width). Code that
  // renders off screen restores the viewport from it.
  struct Rect {
    float top = 0;
    float left = 0;
    float bottom = 0;
    float right = 0;
    bool operator==(const Rect&) const = default;
  };
  static Rect GetScreenRect();
  static void SetScreenRect(const Rect& rect);

  // The current view height in pixels: the window's client height, or the
  // off-screen height while something renders off screen. Framebuffer
  // read-back counts rows from the top with it.
  static float GetViewHeight();
  static void SetViewHeight(float height);

  // The shader unit values fUnitX and fUnitY (half the view size) that the
  // shell hands to every shader program; 1.0 until the first screen set-up.
  static float GetShaderUnitX();
  static float GetShaderUnitY();
  static void SetShaderUnits(float unitX, float unitY);

  // The screen rectangle, view height and shader units taken or stored as
  // one value: code that changes the view (a resize, an off-screen pass)
  // writes them together so that no reader mixes an old part with a new.
  struct ScreenView {
    Rect screen;
    float viewHeight = 0;
    float unitX = 1.0f;
    float unitY = 1.0f;
    bool operator==(const ScreenView&) const = default;
  };
  static ScreenView GetScreenView();
  static void SetScreenView(const ScreenView& view);
  // The view height and the shader units together; the rectangle stays.
  static void SetViewSize(float height, float unitX, float unitY);
};
