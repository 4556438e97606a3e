#pragma once
// RVevoMapNodeReattachingInfo: an undo record of where a node hangs (the
// state before or after attaching it to another parent or making it a
// root): the parent (null for a root), the line from the parent to the node
// (null for a root), the index under the parent (-1 for a root), the five
// style snapshots of the node's branch that a move changes (each null when
// not taken) and the integer handed on to the reattach operation. The
// record owns the five snapshots and deletes them; it never owns the
// parent.
//
// A line taken off the canvas when its node became a root is kept by the
// record that names it, so that an undo puts the same line back: when the
// record goes, it frees such a line unless the line joins nodes again or
// a deleted node holds it for its own undo. Owned by the history entry that
// holds it.
#include <memory>

#include "foundation/RUndoRedoData.h"
#include "foundation/RXMLTag.h"

class RGUIVevoMapConnection;
class RGUIVevoMapNode;

class RVevoMapNodeReattachingInfo : public RUndoRedoData {
 public:
  RVevoMapNodeReattachingInfo() = default;
  ~RVevoMapNodeReattachingInfo() override;
  RVevoMapNodeReattachingInfo(const RVevoMapNodeReattachingInfo&) = delete;
  RVevoMapNodeReattachingInfo& operator=(const RVevoMapNodeReattachingInfo&) = delete;

  RGUIVevoMapNode* pParent = nullptr;
  RGUIVevoMapConnection* pConnection = nullptr;
  int iIndex = 0;
  std::unique_ptr<RXMLTag> layout;
  std::unique_ptr<RXMLTag> color;
  std::unique_ptr<RXMLTag> font;
  std::unique_ptr<RXMLTag> frame;
  std::unique_ptr<RXMLTag> shape;
  int iReattach = -1;
};
