#pragma once
// The layout that the hyperlink, alarm and calendar-event contents share:
// an icon as high as the first text line, as wide as its picture's
// proportions give (0 x 0 without a picture), then the text lines a
// quarter of the line height to its right. CPU work; main thread.
#include <vector>

class RGUIControl;
class RSprite;

// The icon's width for a line height h (0 without a picture).
float IconWidthFor(const RSprite& icon, float h);

// Places the icon at the margins' top-left and the lines one below the
// other to its right; the first line takes lineWidth (< 0: its own text
// width), the others their own text widths. Each line is updated.
void LayoutIconAndLines(RGUIControl& control, RSprite& icon,
                        const std::vector<RGUIControl*>& lines, float firstLineWidth);

// Fit to content: the control drops its pending size and position
// animations and takes (width, height); a node content child around it
// does the same, so the node lays out around the new size; the parent is
// invalidated.
void FitControlAndWrapper(RGUIControl& control, float width, float height);
