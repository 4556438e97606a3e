#include "vevomap/editor/RVevoMapNodeInput.h"

#include "gui/core/RInput.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"

void RVevoMapNodeInput::Install(RVevoMapEditorUi::Table&) {}

bool RVevoMapNodeInput::OnInput(RGUIVevoMapNode* node, const RRectF& rect, float scale,
                                const RInputEvent* event, bool fromParent) {
  return node->RGUIControl::HandleInput(rect, scale, event, fromParent);
}

bool RVevoMapNodeInput::OnDoubleClick(RGUIVevoMapNode*, const RRectF&, float, float, float) {
  return false;
}

void RVevoMapNodeInput::CancelDrag(RGUIVevoMapNode*) {}

bool RVevoMapNodeInput::IsAnimating(const RGUIVevoMapNode*) { return false; }
