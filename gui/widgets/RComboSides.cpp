/*
 * Measures the free room around a combo, then picks a side by trying each in a preference order
 * and falling back on the roomiest.
 */
#include "gui/widgets/RComboSides.h"

#include <algorithm>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"

float RComboRoom::Of(int side) const {
  switch (side) {
    case 1:
      return left;
    case 2:
      return below;
    case 3:
      return right;
    default:
      return above;
  }
}

RComboRoom MeasureComboRoom(RGUIControl& combo) {
  RGUIControl* parent = combo.GetParent();
  // The parent is asked for its rectangle only after the registry confirms it is alive.
  const RRectF r = parent != nullptr && IsControlAlive(parent, kAnyControlType)
                       ? parent->GetTargetScreenRect(true, false)
                       : GetSavedScreenRect(false);
  const RRectF a = combo.GetTargetScreenRect(true, false);
  // A side comes out negative where the combo sticks out past that edge.
  return {a.left - r.left, r.right - a.right, a.top - r.top, r.bottom - a.bottom};
}

int ChooseComboSide(const RComboRoom& room, int preferred, float needAcross, float needUpDown,
                    float& used) {
  static const int kOrders[4][4] = {
      {0, 2, 1, 3},  // above first
      {1, 3, 0, 2},  // left first
      {3, 1, 2, 0},  // right first
      {2, 0, 3, 1},  // below first (any other value)
  };
  const int* order = preferred == 0   ? kOrders[0]
                     : preferred == 1 ? kOrders[1]
                     : preferred == 3 ? kOrders[2]
                                      : kOrders[3];
  // With above preferred, needs of 200 across and 150 up or down, and room of 100 above, 120 below
  // and 250 left, the answer is left with used = 200.
  for (int i = 0; i < 4; ++i) {
    const int side = order[i];
    const float need = side == 1 || side == 3 ? needAcross : needUpDown;
    if (room.Of(side) >= need) {
      used = need;
      return side;
    }
  }
  int best = 1;
  // The search starts from left and replaces it only for strictly more room, so changing this
  // order changes which of two equal sides wins.
  for (int side : {3, 0, 2}) {
    if (room.Of(side) > room.Of(best)) best = side;
  }
  used = std::max(0.0f, room.Of(best));
  return best;
}
