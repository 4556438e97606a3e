#include "vevomap/editor/RVevoMapEditorInput.h"

#include "gui/core/RInput.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapMultiSelect.h"

void RVevoMapEditorInput::Install(RVevoMapEditorUi::Table& t) { t.editorInput = &OnInput; }

// Least form: the multi-select mode first, then the editor's children.
bool RVevoMapEditorInput::OnInput(RGUIVevoMapEditor* editor, const RRectF& rect, float scale,
                                  const RInputEvent* event, bool fromParent) {
  if (editor->bBulkEditMode &&
      RVevoMapMultiSelect::OnMultiSelectInput(editor, rect, scale, event, fromParent))
    return true;
  return editor->RGUIControl::HandleInput(rect, scale, event, fromParent);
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
