#pragma once
// RScrollPositionBar: the part of a scroll bar that code outside the bar
// needs to move it: read and set its position (in the owner's view units).
// The scroll bars implement it beside RGUIControl and answer it from
// RGUIControl::GetScrollPositionBar; the bar's width, height and visibility
// are those of the control. Main thread only, like the bars themselves.
// Setting a position the bar's range refuses is clamped by the bar.
class RScrollPositionBar {
 public:
  virtual ~RScrollPositionBar() = default;
  virtual float GetScrollPosition() const = 0;
  // Moves the bar at once (no animation) and stops a fling.
  virtual void SetScrollPosition(float position) = 0;
};
