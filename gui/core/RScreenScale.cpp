// Stub: filled by its own change.
#include "gui/core/RScreenScale.h"

float DpiScaleX(float v) { return v; }
float DpiScaleY(float v) { return v; }
float DpiUnscaleY(float v) { return v; }
void SetDpi(float, float) {}
float GetDpiX() { return 1; }
float GetDpiY() { return 1; }
RRectF GetScreenRect() { return {}; }
void SetScreenRect(const RRectF&) {}
float GetScreenHeight() { return 0; }
float GetScreenWidth() { return 0; }
RRectF GetSavedScreenRect(bool) { return {}; }
void SetSavedScreenRect(const RRectF&) {}
float GetSavedScreenHeight() { return 0; }
float GetSavedScreenWidth() { return 0; }
