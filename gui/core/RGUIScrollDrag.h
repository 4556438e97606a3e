#pragma once
// The scroll drags as the gesture code sees them: a press that becomes a
// double click, a click or a long press stops every scroll drag, and the
// buttons ask whether one is in progress before they highlight. The scroll
// handlers own the drags and fill this point at start-up with one call;
// until then there is no drag to stop and none in progress. Main thread;
// the handlers' functions take their own lock.
class RGUIControl;

struct RScrollDragFunctions {
  // Ends the drag of every scroll handler whose owner is not `owner` (null:
  // every handler).
  void (*stopExcept)(RGUIControl* owner) = nullptr;
  // Some handler drags and has taken the press over.
  bool (*inProgress)() = nullptr;
};

// Replaces the functions (an empty record removes them).
void SetScrollDragFunctions(const RScrollDragFunctions& functions);

void StopScrollDragsExcept(RGUIControl* owner);
bool IsScrollDragInProgress();
