#include "vevomap/editor/RVevoMapEditorInput.h"

#include "gui/core/RInput.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"

void RVevoMapEditorInput::Install(RVevoMapEditorUi::Table&) {}

bool RVevoMapEditorInput::OnInput(RGUIVevoMapEditor*, const RRectF&, float, const RInputEvent*,
                                  bool) {
  return false;
}

bool RVevoMapEditorInput::OnLongPress(RGUIVevoMapEditor*, const RRectF&, float, float, float) {
  return false;
}

RGUIVevoMapNode* RVevoMapEditorInput::FindSibling(const RGUIVevoMapNode*, bool, bool) {
  return nullptr;
}

bool RVevoMapEditorInput::HasPreviousSibling(RGUIVevoMapEditor*, const RGUIVevoMapNode*) {
  return false;
}

bool RVevoMapEditorInput::HasNextSibling(RGUIVevoMapEditor*, const RGUIVevoMapNode*) {
  return false;
}
