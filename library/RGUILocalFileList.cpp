#include "library/RGUILocalFileList.h"

#include "foundation/RLang.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RUserMessages.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {
constexpr int kBottomEdge = 0;
}  // namespace

RGUILocalFileList::RGUILocalFileList(const std::u16string& folderName, bool bUseDPI)
    : RGUIBaseFileList(kType, bUseDPI), sFolderName(folderName) {}

bool RGUILocalFileList::OpenMap(const std::u16string& path) {
  RGUIVevoMapEditor* editor = pEditor;
  if (editor == nullptr || !IsControlAlive(editor, RGUIVevoMapEditor::kType)) return false;
  if (editor->IsLoading() || editor->IsSaving() || editor->IsImporting()) {
    RLang& lang = RLang::GetInstance();
    ShowActionBarMessage(lang.Translate(u"Busy") + u"! " + lang.Translate(u"Try again later."),
                         kBottomEdge);
    return false;
  }
  // Opening over unsaved changes would lose them.
  if (editor->IsShown() && editor->IsModified()) {
    editor->PromptSaveChanges(false, 0, 0, nullptr);
    return false;
  }
  editor->OpenAndShow(path, true, kEditorReturnIds[0], kEditorReturnIds[1], kEditorReturnIds[2],
                      this);
  return true;
}
