#pragma once
// The DPI scale helpers and the screen rectangles. Lengths in the interface
// are design units at 150 dpi: DpiScaleX(40) is 40 units in pixels at the
// current horizontal DPI. The shell stores the DPI and the current screen
// rectangle (0, 0, client height, client width) at every resize; both DPI
// values are 1.0 until then. The rectangles are read and written as whole
// values under a lock of their own, so a reader never sees half a change;
// any thread may call everything here.
#include "render/RSprite.h"

// (DPI X / 150) x v, (DPI Y / 150) x v and v / (DPI Y / 150).
float DpiScaleX(float v);
float DpiScaleY(float v);
float DpiUnscaleY(float v);
// A value that is not a positive finite number is ignored (the old one
// stays), so the scale functions never divide by zero.
void SetDpi(float dpiX, float dpiY);
float GetDpiX();
float GetDpiY();

// The current screen rectangle (top, left, bottom, right).
RRectF GetScreenRect();
void SetScreenRect(const RRectF& rect);
float GetScreenHeight();
float GetScreenWidth();
// The saved copy; with refresh the current rectangle is copied first.
RRectF GetSavedScreenRect(bool refresh);
void SetSavedScreenRect(const RRectF& rect);
float GetSavedScreenHeight();
float GetSavedScreenWidth();

// Both rectangles taken together, as one snapshot.
struct RScreenRects {
  RRectF current;
  RRectF saved;
};
RScreenRects GetScreenRects();
