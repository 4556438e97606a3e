#pragma once
// The side choice that the button combos share when they open a bar or a
// slider beside themselves: the room on each side between the combo's
// target screen rectangle and its parent's (or the saved screen rectangle
// without a parent), and the first side in the preferred order where the
// length fits, else the roomiest side. Sides: 0 above, 1 left, 2 below,
// 3 right; -1 and 4 count as above. Pure computation, any thread.
class RGUIControl;

struct RComboRoom {
  float left = 0;
  float right = 0;
  float above = 0;
  float below = 0;
  float Of(int side) const;
};

// Measured on the animation targets, so a combo that is still moving
// counts where it is going.
RComboRoom MeasureComboRoom(RGUIControl& combo);

// The side for a length that needs needAcross room to the left or right
// and needUpDown above or below: the first side, in the order of the
// preferred one, that has at least that room, with used = its need;
// otherwise the side with the most room (ties to the earlier of left,
// right, above, below), with used = that room (never below 0).
int ChooseComboSide(const RComboRoom& room, int preferred, float needAcross, float needUpDown,
                    float& used);

// -1 and 4 are read as above.
inline int NormalisedComboSide(int side) { return side == -1 || side == 4 ? 0 : side; }
