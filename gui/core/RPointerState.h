#pragma once
// The pointer state the window callbacks keep for the gesture code: the
// number of pointers down (1 while the mouse is used, the number of touch
// points during touch input, 0 when a touch ends) and the last pointer
// position in window pixels. The callbacks write them on the main thread;
// any thread may read them. Both are atomic values, and the position is
// stored as one 64-bit word, so a reader never sees an x of one event with
// the y of another. Tests set them directly.
//
// Beside them, whether the left button (or a touch) is down: the per-frame
// pass sets it from the press and release records it takes from the input
// ring, so a control that missed the release (it happened elsewhere) can
// still tell at its next frame.
#include "render/RSprite.h"

// Starts at 1 (the mouse).
int GetActiveTouchCount();
void SetActiveTouchCount(int count);

// Starts at (0, 0).
RPointF GetLastPointerPosition();
void SetLastPointerPosition(float x, float y);

// Starts false.
bool IsLeftButtonDown();
void SetLeftButtonDown(bool down);
