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
