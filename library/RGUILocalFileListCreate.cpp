// New maps and folders from the name prompt, and duplicates of a map.
// A refused name keeps the prompt open with its field active again; a
// failed copy or folder creation is named and leaves disk and index as
// they were.
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUILocalFileList.h"
#include "library/RLibraryPaths.h"
#include "newmap/RGUIVevoMapWizard.h"
#include "text/RGUIEditTextSingleline.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

using namespace RLibraryPaths;

namespace {
// Runs the name prompts for a new map or folder and copies an existing map under a free name.
// CreateNewMap and CreateNewFolder only open the input dialog and return; the typed text comes
// back to OnCreateCommand, told apart by the button id. From there a map name goes on to the
// wizard, while a folder is made at once. OnCreateCommand returns false just where the prompt is
// to stay open. Unsaved changes in the editor are settled before a new map is named, and the
// answer to that prompt also arrives in OnCreateCommand.
constexpr int kInputDialogType = 38;
constexpr int kCreateMap = 83;
constexpr int kCreateMapCancel = 84;
constexpr int kCreateFolder = 178;
constexpr int kCreateFolderCancel = 179;
constexpr int kSaveDone = 93;
constexpr int kSaveCancelled = 94;
constexpr int kMaxFreeName = 99999;
// The typed name is later joined straight into a path, so both slashes are in the set.
constexpr char16_t kForbidden[] = u"<>:\"/\\|?*\b\r\n\t";

// A kept pointer can outlive its editor, so callers go through here and test one value for null.
RGUIVevoMapEditor* LiveEditor(RGUIVevoMapEditor* editor) {
  return editor != nullptr && IsControlAlive(editor, RGUIVevoMapEditor::kType) ? editor : nullptr;
}
}  // namespace

void RGUILocalFileList::CreateNewMap() {
  if (RGUIVevoMapEditor* editor = LiveEditor(pEditor);
      editor != nullptr && editor->IsShown() && editor->IsModified()) {
    // Cleared so that kSaveDone comes back to CreateNewMap; a living row left here from an earlier
    // prompt would be opened for editing instead.
    pRowAfterSavePrompt = nullptr;
    editor->PromptSaveChanges(false, kSaveDone, kSaveCancelled, this);
    return;
  }
  RLang& lang = RLang::GetInstance();
  // The dialog may have been destroyed since the last prompt while the pointer kept its value, so
  // only a living one is used again.
  if (pInputDialog == nullptr || !IsControlAlive(pInputDialog, kInputDialogType))
    pInputDialog = new RGUIInputDialog(true);
  pInputDialog->SetupField(0, u"", u"", u"", kForbidden, false,
                           RGUIColorManager::GetInstance().GetTextColor());
  pInputDialog->Show(0, lang.Translate(u"New Map"), kCreateMap, kCreateMapCancel, this,
                     lang.Translate(u"Create"), lang.Translate(u"Cancel"), 0, u"Next");
}

void RGUILocalFileList::CreateNewFolder() {
  RLang& lang = RLang::GetInstance();
  if (pInputDialog == nullptr || !IsControlAlive(pInputDialog, kInputDialogType))
    pInputDialog = new RGUIInputDialog(true);
  pInputDialog->SetupField(0, u"", u"", u"", kForbidden, false,
                           RGUIColorManager::GetInstance().GetTextColor());
  pInputDialog->Show(0, lang.Translate(u"New Folder"), kCreateFolder, kCreateFolderCancel, this,
                     lang.Translate(u"Create"), lang.Translate(u"Cancel"), 0, u"Next");
}

bool RGUILocalFileList::DuplicateMap(RGUIControl* row) {
  if (row == nullptr || !IsControlAlive(row, RGUIDetailListItem::kType)) return false;
  EndSelectionModes();
  const std::u16string path = row->GetHiddenInfo();
  const std::u16string base = BaseNameOf(path);
  const std::u16string folder = FolderOf(path);
  std::u16string target = folder + u"/" + base + u".nodl";
  // For Plan.nodl the first target is the map itself, so n = 2 gives "Plan (2).nodl", and if that
  // is taken too, "Plan (3).nodl" follows. A folder of the same name also counts as taken.
  for (int n = 2; (RFile::FileExists(target) || RFile::IsFolder(target)) && n <= kMaxFreeName;
       ++n)
    target = folder + u"/" + base + u" (" + RStringUtils::Int64ToString(n) + u").nodl";
  // The loop also ends when n passes 99999 with the last name still taken, so the target is tested
  // once more before copying.
  if (RFile::FileExists(target) || RFile::IsFolder(target) ||
      !RFile::CopyFile(path, target, false)) {
    ShowMessage(u"Failed to copy file. Make sure you have permissions.");
    return false;
  }
  RLang& lang = RLang::GetInstance();
  PromptNameRecoveredMap(AddOrRefreshItem(target), lang.Translate(u"New Map Name"),
                         lang.Translate(u"Create"));
  return true;
}

bool RGUILocalFileList::OnCreateCommand(int id, RGUIControl* /*sender*/,
                                        const std::u16string& text) {
  switch (id) {
    case kCreateMap: {
      EndSelectionModes();
      const std::u16string name = RStringUtils::Trimmed(text);
      const char16_t* refusal = nullptr;
      if (name.empty())
        refusal = u"You must enter a name.";
      else if (RFile::FileExists(GetCurrentFullPath() + u"/" + name + u".nodl"))
        refusal = u"Already exists. Use another name.";
      if (refusal != nullptr) {
        ShowMessage(refusal);
        // The prompt stays for another name.
        if (pInputDialog != nullptr && IsControlAlive(pInputDialog, kInputDialogType)) {
          if (RGUIEditTextSingleline* box = pInputDialog->GetEditBox(0))
            box->SetActivated(true, nullptr, true, true);
          return false;
        }
        return true;
      }
      if (pWizard == nullptr || !IsControlAlive(pWizard, RGUIVevoMapWizard::kType)) {
        ShowNotAvailable();
        return true;
      }
      RGUIVevoMapEditor* editor = LiveEditor(pEditor);
      if (editor == nullptr || editor->IsBusy()) {
        // A running open or save keeps the editor: the name waits.
        RLang& lang = RLang::GetInstance();
        ShowActionBarMessage(lang.Translate(u"Busy") + u"! " + lang.Translate(u"Try again later."),
                             0, 5000);
        return false;
      }
      // For a new map this method writes no file itself: it hands on the checked name, and the
      // wizard answers this list through the ids passed.
      pWizard->Show(editor, GetCurrentFullPath(), name, kWizardCancelled, kWizardCreated,
                    kWizardBlankCreated, kEditorReturnIds[0], kEditorReturnIds[1], kEditorReturnIds[2],
                    this);
      return true;
    }
    case kCreateFolder: {
      EndSelectionModes();
      const std::u16string name = RStringUtils::Trimmed(text);
      const std::u16string root = GetRootPathImpl();
      // sCurrentFolder is relative to the root and empty at the top: "Work" and the name "A" give
      // root/Work/A, an empty one gives root/A without a doubled slash.
      const std::u16string path =
          root + (sCurrentFolder.empty() ? u"" : u"/" + sCurrentFolder) + u"/" + name;
      if (RFile::IsFolder(path) || (name.empty() && RFile::IsFolder(FolderOf(path)))) {
        ShowMessage(u"That folder already exists.");
        return true;
      }
      // Success is checked on the disk as well as by the return value, so no row is added for a
      // folder that is not there.
      if (!RFile::CreateFolderTree(path) || !RFile::IsFolder(path)) {
        ShowMessage(u"Failed to create folder");
        return true;
      }
      AddOrRefreshItem(path);
      SaveListSettings();
      sPendingRevealPath = path;
      ResortAndReveal();
      return true;
    }
    case kSaveDone:
      if (RGUIControl* row = pRowAfterSavePrompt;
          row != nullptr && IsControlAlive(row, RGUIDetailListItem::kType))
        EditItem(row);
      else
        CreateNewMap();
      return true;
    case kSaveCancelled:
    case kCreateMapCancel:
    case kCreateFolderCancel:
      return true;
    default:
      return true;
  }
}
