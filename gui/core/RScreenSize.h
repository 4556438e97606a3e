#pragma once
// Whether the screen counts as large or small: a diagonal of at least 1000
// design units at the current horizontal DPI (1000 x DPI X / 150 pixels)
// is large. Reads the DPI and the screen rectangle of RScreenScale, so any
// thread may ask.

// sqrt(width^2 + height^2) >= 1000 x DPI X / 150.
bool IsLargeScreen(float width, float height);
// Not IsLargeScreen for the current screen rectangle's width and height.
bool IsSmallScreen();
