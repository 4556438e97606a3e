#pragma once
// The layout and input that the hyperlink, alarm and calendar-event
// contents share: an icon as high as the first text line, as wide as its
// picture's proportions give (0 x 0 without a picture), then the text lines
// a quarter of the line height to its right; a release over the control
// after a press inside it is the control's own. CPU work; main thread.
#include <vector>

#include "render/RSprite.h"

class RGUIControl;
struct RInputEvent;

// The icon's width for a line height h (0 without a picture).
float IconWidthFor(const RSprite& icon, float h);

// Places the icon at the margins' top-left and the lines one below the
// other to its right; the first line takes lineWidth (< 0: its own text
// width), the others their own text widths. Each line is updated.
void LayoutIconAndLines(RGUIControl& control, RSprite& icon,
                        const std::vector<RGUIControl*>& lines, float firstLineWidth);

// Input of a control that takes input (the caller checked visibility and
// state): false outside the control's rectangle; a left release after a
// press that was not outside sets releaseOver and is taken with nothing
// else run; any other event goes to the base handling, never to the text
// lines (they take no input).
bool HandleIconContentInput(RGUIControl& control, const RRectF& rect, float scale,
                            const RInputEvent* event, bool& releaseOver);

// Fit to content: the control drops its pending size and position
// animations and takes (width, height); a node content child around it
// does the same, so the node lays out around the new size; the parent is
// invalidated.
void FitControlAndWrapper(RGUIControl& control, float width, float height);
