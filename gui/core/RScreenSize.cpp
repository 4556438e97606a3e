/*
 * Compares pixel lengths: at 300 DPI the limit is 2000, so 1200 x 1600 is large.
 */
#include "gui/core/RScreenSize.h"

#include <cmath>

#include "gui/core/RScreenScale.h"

bool IsLargeScreen(float width, float height) {
  return std::sqrt(width * width + height * height) >= 1000.0f * GetDpiX() / 150.0f;
}

bool IsSmallScreen() { return !IsLargeScreen(GetScreenWidth(), GetScreenHeight()); }
