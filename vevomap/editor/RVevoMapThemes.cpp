#include "vevomap/editor/RVevoMapThemes.h"

#include "gui/core/RInput.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapMultiSelect.h"

void RVevoMapThemes::Install(RVevoMapEditorUi::Table&) {}

bool RVevoMapThemes::SetTheme(RGUIVevoMapEditor*, int, bool, bool, bool, RGUIVevoMapNode*) {
  return false;
}

void RVevoMapThemes::ReapplyStyles(RGUIVevoMapEditor*, const RVevoMapThemeChange*, bool) {}

void RVevoMapThemes::ShowThemeList(RGUIVevoMapEditor*) {}

bool RVevoMapThemes::OnThemeCommand(RGUIVevoMapEditor* editor, int id, RGUIControl*, void*,
                                    void*) {
  if (id != 3053 && id != 3054) return false;
  RVevoMapMultiSelect::EnterMultiSelectEditing(editor);
  return true;
}
