#include "vevomap/editor/RVevoMapMultiSelect.h"

#include "gui/core/RInput.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"

void RVevoMapMultiSelect::EnterMultiSelectEditing(RGUIVevoMapEditor*) {}

bool RVevoMapMultiSelect::OnMultiSelectInput(RGUIVevoMapEditor*, const RRectF&, float,
                                             const RInputEvent*, bool) {
  return false;
}

bool RVevoMapMultiSelect::OnBulkEditCommand(RGUIVevoMapEditor*, int) { return false; }

bool RVevoMapMultiSelect::BulkEditText(RGUIVevoMapEditor*) { return false; }

bool RVevoMapMultiSelect::BulkEditNodes(RGUIVevoMapEditor*) { return false; }

bool RVevoMapMultiSelect::BulkEditLines(RGUIVevoMapEditor*) { return false; }

int32_t RVevoMapMultiSelect::DeleteMultiSelected(RGUIVevoMapEditor*) { return 0; }

void RVevoMapMultiSelect::RemoveFromMultiSelection(RGUIVevoMapEditor* editor,
                                                   RGUIControl* control) {
  editor->multiSelection.erase(control);
}

void RVevoMapMultiSelect::CentreMultiSelectToolBar(RGUIVevoMapEditor*) {}
