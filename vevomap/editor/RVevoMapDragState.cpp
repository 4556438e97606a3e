/*
 * Creates the shared drag record on the first Get and sets it back to its starting values in
 * place, so references callers already hold stay valid.
 */
#include "vevomap/editor/RVevoMapDragState.h"

RVevoMapDragState& RVevoMapDragState::Get() {
  static RVevoMapDragState state;
  return state;
}

void RVevoMapDragState::Reset() {
  // Cleared field by field because the atomic members make the struct non-assignable; a field
  // added to it needs its own line here.
  RVevoMapDragState& s = Get();
  s.nodePressTime = 0;
  s.contentPressTime = 0;
  s.nodePressPoint = {};
  s.nodeStartPos = {};
  s.moveActive = 0;
  s.nodeReordered = 0;
  s.contentPressPoint = {};
  s.contentStartPos = {};
  s.contentOffset = {};
  s.contentOrigin = nullptr;
  s.longPressPoint = {};
  s.pressedConnection = nullptr;
  s.connectionPressPoint = {};
  for (auto& h : s.handleDrag) h = 0;
  s.handlePressPoint = {};
  s.handleStartValue = {};
  s.savedOrigin = {};
  s.savedTarget = {};
  s.savedMidPoints.clear();
  // Drops only the entries; the nodes used as keys are not deleted.
  s.nodeAnchors.clear();
  s.siblingContentRects.clear();
}
