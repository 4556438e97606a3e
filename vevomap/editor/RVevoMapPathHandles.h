#pragma once
// RVevoMapPathHandles: the four handles a line shows while its path is
// edited (first bend control, second bend control, origin end, target end)
// and the two guide lines from a curve's ends to its bend controls. There
// is one set for the whole process, made when a line turns path editing on
// and released when that line turns it off, so a map whose lines are never
// edited holds none. Also the handle-drag state the pointer input keeps
// while a handle is dragged. Main thread.
#include <cstdint>

#include "render/RSprite.h"

class RGUIVevoMapConnection;
class RSpritePathAdvance;

class RVevoMapPathHandles {
 public:
  RVevoMapPathHandles() = delete;

  enum Handle { kFirstBend = 0, kSecondBend = 1, kOrigin = 2, kTarget = 3, kHandleCount = 4 };

  // Makes the set when there is none and gives it its look ("GUI/Buttons/
  // Round", "Up"; the bend controls opaque, the ends a little see-through);
  // the line becomes the set's owner.
  static void Prepare(RGUIVevoMapConnection* owner);
  // Releases the set when this line owns it.
  static void Release(RGUIVevoMapConnection* owner);
  static bool Exist();
  static RGUIVevoMapConnection* GetOwner();
  // Null while there is no set.
  static RSprite* GetHandle(int index);
  static RSpritePathAdvance* GetGuide(int index);

  // ---- Drag state ----
  static bool IsDragging(int index);
  static bool IsAnyDragging();
  static void SetDragging(int index, bool on);
  static RPointF GetPressPoint();
  static RPointF GetStartValue();
  static void SetPressValues(const RPointF& pressPoint, const RPointF& startValue);
  // Every drag flag off and the press values zero.
  static void ClearDrag();
};
