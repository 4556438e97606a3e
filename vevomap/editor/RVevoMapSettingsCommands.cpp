#include "vevomap/editor/RVevoMapSettingsCommands.h"

#include "gui/core/RInput.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"

bool RVevoMapSettingsCommands::OnCommand(RGUIVevoMapEditor* editor, int id, RGUIControl*, void*,
                                         void*) {
  if (id != 3060) return false;
  editor->bLeaveAfterSave = 0;
  editor->PromptSaveChanges(false, 0, 0, nullptr);
  return true;
}
