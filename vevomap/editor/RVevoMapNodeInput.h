#pragma once
// RVevoMapNodeInput: pointer input on a map node: the press that selects it,
// the free-form drag (7037) and the drag under a laid-out parent with its
// sibling swap (7045, both halves of a swap undone as one step), the drop of
// a lifted node onto another node, the pinch guard, the double click that
// opens the content under the pointer, and putting a drag back. The drag
// itself lives in RVevoMapDragState (one at a time). Main thread; every
// stored pointer is checked with IsControlAlive before use; nothing fails:
// a record that does not concern the node is answered not handled.
//
// Sources: RVevoMapNodeInput.cpp (the record's way through the node, the
// double click, cancel), RVevoMapNodeInputDrag.cpp (press, move, reorder,
// release and drop of a selected node).
#include <cstdint>

#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;
class RGUIVevoMapConnection;
class RVevoMapThemeChange;
struct RInputEvent;

class RVevoMapNodeInput {
 public:
  RVevoMapNodeInput() = delete;

  // Sets nodeInput and nodeDoubleClick.
  static void Install(RVevoMapEditorUi::Table& t);

  static bool OnInput(RGUIVevoMapNode* node, const RRectF& rect, float scale,
                      const RInputEvent* event, bool fromParent);
  static bool OnDoubleClick(RGUIVevoMapNode* node, const RRectF& rect, float scale, float x,
                            float y);
  // Ends a running drag of the node and puts it back where it started.
  static void CancelDrag(RGUIVevoMapNode* node);
  // Visible with any of its x, y, width or height animation targets set.
  static bool IsAnimating(const RGUIVevoMapNode* node);

  // ---- The drag of a selected node (RVevoMapNodeInputDrag.cpp) ----
  // The record for a selected, not activated node in edit mode; own is the
  // node's screen rectangle, wasPressed whether the node was pressed before
  // the record reached it.
  static bool OnDragInput(RGUIVevoMapNode* node, const RRectF& rect, const RRectF& own,
                          float scale, const RInputEvent* event, bool wasPressed);
  // The node that the dragged node's rectangle overlaps most (shown, not the
  // node itself); with siblingsOnly only the nodes of the same parent are
  // looked at, which is what a reorder can use and costs the siblings, not
  // the map. Null when none overlaps.
  static RGUIVevoMapNode* FindNodeUnder(RGUIVevoMapNode* node, bool siblingsOnly);
  // The reorder check of a drag move; true when the order changed.
  static bool SwapWithSibling(RGUIVevoMapNode* node, RGUIVevoMapNode* other);
};
