#pragma once
// RVevoMapChildInput: pointer input on a node's content item: selecting it
// (4008) and letting it go (4010), moving it inside or outside its node and,
// after a long press, to another node (one 7014 step from press to
// release), its double click, and putting a running drag back. Main thread,
// under the application lock.
//
// Only one content drag runs at a time, so what a press remembers (the
// item's relationship and its node's content rectangle, the item armed by
// a long press) is kept here once for the process, beside the drag record
// RVevoMapDragState; every pointer kept is used only after IsControlAlive
// confirms it. Nothing fails: a record that does not concern the item is
// answered as not handled, and a drag whose item or node went away is
// dropped.
#include <cstdint>

#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;
class RGUIVevoMapConnection;
class RVevoMapThemeChange;
struct RInputEvent;

class RVevoMapChildInput {
 public:
  RVevoMapChildInput() = delete;

  // Sets childInput, childDoubleClick and childLongPress.
  static void Install(RVevoMapEditorUi::Table& t);

  static bool OnInput(RGUIVevoMapNodeChild* child, const RRectF& rect, float scale,
                      const RInputEvent* event, bool fromParent);
  static bool OnDoubleClick(RGUIVevoMapNodeChild* child, const RRectF& rect, float scale,
                            float x, float y);
  static bool OnLongPress(RGUIVevoMapNodeChild* child, const RRectF& rect, float scale, float x,
                          float y);
  // Ends a running drag of the item and puts it back where it started: its
  // node, its place and whether it lay inside or outside the node.
  static void CancelDrag(RGUIVevoMapNodeChild* child);

  // The item's content is being edited where it stands (a text being
  // typed in, a table made interactive).
  static bool IsEditingInPlace(const RGUIVevoMapNodeChild* child);
  // The item's long press armed it to be carried to another node and the
  // drag has not ended yet.
  static bool IsArmedForMove(const RGUIVevoMapNodeChild* child);
  // Clears both marks a deselected item loses: editing where it stands (a
  // text is deactivated, a table made passive) and being armed for a move.
  static void ClearContentMarks(RGUIVevoMapNodeChild* child);
  // Collects the nine anchor points of every node on the item's canvas
  // into the drag record (a move between nodes looks for the nearest).
  static void CollectAnchors(const RGUIVevoMapNodeChild* child);
};
