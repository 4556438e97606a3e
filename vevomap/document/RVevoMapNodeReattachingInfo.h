#pragma once
// RVevoMapNodeReattachingInfo: an undo record of where a node hangs (the
// state before or after attaching it to another parent or making it a
// root): the parent (null for a root), the index under it, the style
// snapshots that the move changes (each null when not taken) and the
// integer handed on to the reattach operation. The record owns the five
// snapshots and deletes them; it never owns the parent. Owned by the
// history entry that holds it.
#include <memory>

#include "foundation/RUndoRedoData.h"
#include "foundation/RXMLTag.h"

class RGUIVevoMapNode;

class RVevoMapNodeReattachingInfo : public RUndoRedoData {
 public:
  RGUIVevoMapNode* pParent = nullptr;
  int iIndex = 0;
  std::unique_ptr<RXMLTag> layout;
  std::unique_ptr<RXMLTag> color;
  std::unique_ptr<RXMLTag> font;
  std::unique_ptr<RXMLTag> frame;
  std::unique_ptr<RXMLTag> shape;
  int iReattach = -1;
};
