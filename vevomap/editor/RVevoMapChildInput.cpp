#include "vevomap/editor/RVevoMapChildInput.h"

#include "gui/core/RInput.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"

void RVevoMapChildInput::Install(RVevoMapEditorUi::Table&) {}

bool RVevoMapChildInput::OnInput(RGUIVevoMapNodeChild* child, const RRectF& rect, float scale,
                                 const RInputEvent* event, bool fromParent) {
  return child->RGUIControl::HandleInput(rect, scale, event, fromParent);
}

bool RVevoMapChildInput::OnDoubleClick(RGUIVevoMapNodeChild*, const RRectF&, float, float,
                                       float) {
  return false;
}

bool RVevoMapChildInput::OnLongPress(RGUIVevoMapNodeChild*, const RRectF&, float, float, float) {
  return false;
}

void RVevoMapChildInput::CancelDrag(RGUIVevoMapNodeChild*) {}
