// Style snapshots of nodes and lines: in-memory RXMLTag trees that undo
// steps, the style slide-ins and theme changes put back later.
#include "foundation/RXMLTag.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapNode.h"

RXMLTag* RGUIVevoMapNode::StoreColorSnapshot(RGUIVevoMapNode*, bool, bool) { return nullptr; }
RXMLTag* RGUIVevoMapNode::StoreLayoutSnapshot(RGUIVevoMapNode*, bool, bool) { return nullptr; }
RXMLTag* RGUIVevoMapNode::StoreFrameSnapshot(RGUIVevoMapNode*, bool, bool) { return nullptr; }
RXMLTag* RGUIVevoMapNode::StoreShapeSnapshot(RGUIVevoMapNode*, bool, bool) { return nullptr; }
RXMLTag* RGUIVevoMapNode::StoreSpacingSnapshot(RGUIVevoMapNode*, bool) { return nullptr; }
RXMLTag* RGUIVevoMapNode::StoreFontSnapshot(RGUIVevoMapNode*, bool, bool, bool, bool, bool,
                                            bool) {
  return nullptr;
}
void RGUIVevoMapNode::RestoreColorSnapshot(RGUIVevoMapNode*, const RXMLTag*, bool) {}
void RGUIVevoMapNode::RestoreLayoutSnapshot(RGUIVevoMapNode*, const RXMLTag*, bool) {}
void RGUIVevoMapNode::RestoreFrameSnapshot(RGUIVevoMapNode*, const RXMLTag*, bool) {}
void RGUIVevoMapNode::RestoreShapeSnapshot(RGUIVevoMapNode*, const RXMLTag*, bool) {}
void RGUIVevoMapNode::RestoreSpacingSnapshot(RGUIVevoMapNode*, const RXMLTag*) {}
void RGUIVevoMapNode::RestoreFontSnapshot(RGUIVevoMapNode*, const RXMLTag*) {}

RXMLTag* RGUIVevoMapConnection::StoreStyleSnapshot() { return nullptr; }
bool RGUIVevoMapConnection::RestoreStyleSnapshot(const RXMLTag*) { return true; }
