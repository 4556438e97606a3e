#pragma once
// RVevoMapReattach: a node moved under another parent or made a root, with
// the line that joined it reused, its styles adapted and one undo step
// (7045) holding where it was; refused for a drop onto its own branch. The
// long press that lifts a node for such a move. Main thread; a refusal is a
// false result and a message.
#include "gui/core/RGUIControl.h"
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIVevoMapConnection;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RVevoMapNodeReattachingInfo;

class RVevoMapReattach {
 public:
  RVevoMapReattach() = delete;

  // Sets reattachNode and nodeLongPress.
  static void Install(RVevoMapEditorUi::Table& t);

  // parent null: the node becomes a root. index -1 appends. False when
  // refused.
  static bool ReattachNode(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node,
                           RGUIVevoMapNode* parent, RGUIVevoMapConnection* connection,
                           bool select, int index, bool record, bool noMakeRootOffer,
                           bool grouped);
  // Where the node hangs now, with the five style snapshots of its branch
  // (an undo record of 7045; the caller owns it).
  static RVevoMapNodeReattachingInfo* TakePlace(RGUIVevoMapNode* node);
  // The node's long press: lifts it; true.
  static bool OnLongPress(RGUIVevoMapNode* node, const RRectF& rect, float scale, float x,
                          float y);
};
