// Opening maps in the editor, the open dialog, and bringing a chosen map
// file into the shown folder (the import and its Overwrite / Rename bar).
//
// An import copies: the chosen file may live on a stick or in a synced
// folder that must keep it. Overwrite backs the replaced map up in
// ".Archive" first, as a delete does, and replaces nothing when that fails.
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/core/RAppInterface.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUILocalFileList.h"
#include "library/RLibraryPaths.h"
#include "newmap/RFreeVevoImport.h"
#include "newmap/ROpmlImport.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

using namespace RLibraryPaths;

namespace {
constexpr int kBottomEdge = 0;
constexpr int kMessageMs = 5000;
constexpr int kMaxFreeName = 99999;
constexpr int kPickFailed = 62;
constexpr int kPickCancelled = 66;
constexpr int kImportBarDismissed = 69;
// Starts with the bar because a label goes in front: "Map Files" becomes "Map
// Files|*.mm;*.opml;*.nodl".
constexpr char16_t kMapPatterns[] = u"|*.mm;*.opml;*.nodl";
// The import's kinds in its own order; the picker takes patterns, not bare
// extensions.
constexpr char16_t kImportPatterns[] = u"|*.nodl;*.mm;*.opml";
constexpr char16_t kCopyFailed[] = u"Failed to copy file. Make sure you have permissions.";

// Null unless the stored pointer still names a live control of the editor's type; callers test the
// result before use.
RGUIVevoMapEditor* LiveEditor(RGUIVevoMapEditor* editor) {
  return editor != nullptr && IsControlAlive(editor, RGUIVevoMapEditor::kType) ? editor : nullptr;
}
}  // namespace

// The row's hidden info is the map's full path. For an unreadable file the picker opens at that
// map's folder, and the choice comes back later as kOpenDialogChoice, which goes through OpenMap.
bool RGUILocalFileList::EditItem(RGUIControl* row) {
  if (row == nullptr || !IsControlAlive(row, RGUIDetailListItem::kType)) return false;
  EndSelectionModes();
  const std::u16string path = row->GetHiddenInfo();
  if (!RFile::IsReadable(path)) {
    // The map went missing or is locked: let the user find it.
    return RFile::PickFile(kOpenDialogChoice, this,
                           RLang::GetInstance().Translate(u"Map Files") + kMapPatterns,
                           FolderOf(path), kPickFailed, kPickCancelled);
  }
  RGUIVevoMapEditor* editor = LiveEditor(pEditor);
  // Never two documents opening at once.
  if (editor == nullptr || editor->IsBusy()) return false;
  editor->OpenAndShow(path, true, kEditorReturnIds[0], kEditorReturnIds[1], kEditorReturnIds[2],
                      this);
  return true;
}

// The editor's state is checked before the path, so a refusal there leaves no copy behind. Then
// the extension decides: mm and opml go to a converter, a listed map opens where it is, and the
// rest passes through ImportFile and opens from the path it returns.
bool RGUILocalFileList::OpenMap(const std::u16string& path) {
  RGUIVevoMapEditor* editor = LiveEditor(pEditor);
  if (editor == nullptr) return false;
  // Busy covers the loading, saving, import and auto-save jobs. A map handed
  // over from outside would otherwise vanish without a word.
  if (editor->IsBusy()) {
    RLang& lang = RLang::GetInstance();
    ShowActionBarMessage(lang.Translate(u"Busy") + u"! " + lang.Translate(u"Try again later."),
                         kBottomEdge, kMessageMs);
    return false;
  }
  // Refused without a message: a bar may hold an unanswered question, such as Rename or Overwrite
  // for an import.
  if (IsAnyActionBarShown() || !RAppInterface::IsStarted()) return false;
  if (editor->IsShown() && editor->IsModified()) {
    // The user settles the changes first.
    editor->PromptSaveChanges(false, 0, 0, nullptr);
    return false;
  }
  const std::u16string extension = Lower(ExtensionOf(path));
  if (extension == u"mm" || extension == u"opml") {
    bool answer = false;
    // The id matches the extension, so the start case goes straight to its importer. It calls
    // OpenMap back only for nodl, which never gets here, so the two cannot loop.
    OnOpenCommand(extension == u"mm" ? kStartFreeVevoImport : kStartOpmlImport, nullptr, path,
                  answer);
    return answer;
  }
  // A map the list shows already is opened as it is (bringing it in again
  // would be refused as a duplicate).
  if (knownPaths.count(path) != 0 && RFile::FileExists(path)) {
    editor->OpenAndShow(path, true, kEditorReturnIds[0], kEditorReturnIds[1],
                        kEditorReturnIds[2], this);
    return true;
  }
  // The copy, when one is made, lands in the shown folder under the file's
  // own name.
  std::u16string message;
  const std::u16string opened =
      ImportFile(path, JoinRelative(sCurrentFolder, LastComponent(path)), false, message);
  if (opened.empty()) {
    if (!message.empty()) ShowAlertMessage(message);
    return false;
  }
  editor->OpenAndShow(opened, true, kEditorReturnIds[0], kEditorReturnIds[1], kEditorReturnIds[2],
                      this);
  return true;
}

// Same picker as kShowOpenDialog, but a direct caller gets PickFile's result, which the command
// drops. The chosen path arrives later as kOpenDialogChoice.
bool RGUILocalFileList::ShowOpenFileDialog() {
  EndSelectionModes();
  RGUIContextMenu::CloseAllContextMenus();
  return RFile::PickFile(kOpenDialogChoice, this, std::u16string(u"Map Files") + kMapPatterns,
                         u"", kPickFailed, kPickCancelled);
}

// The return value says whether the id belongs here; answer is a separate result, true unless an
// open or a converter start says otherwise. An import runs over several commands: the pick,
// kImportChoice and, when the name is taken, one of the bar's two, which read the file from
// sImportSource.
bool RGUILocalFileList::OnOpenCommand(int id, RGUIControl* /*sender*/, const std::u16string& text,
                                      bool& answer) {
  RLang& lang = RLang::GetInstance();
  answer = true;
  switch (id) {
    case kShowOpenDialog:
      EndSelectionModes();
      RGUIContextMenu::CloseAllContextMenus();
      RFile::PickFile(kOpenDialogChoice, this, lang.Translate(u"Map Files") + kMapPatterns, u"",
                      kPickFailed, kPickCancelled);
      return true;
    case kOpenDialogChoice:
      answer = OpenMap(text);
      return true;
    case kImportCommand:
      EndSelectionModes();
      RFile::PickFile(kImportChoice, this, lang.Translate(u"Map Files") + kImportPatterns, u"",
                      kImportDialogFailed, kPickCancelled);
      return true;
    case kImportChoice: {
      // Stored before any check because Rename and Overwrite arrive as later commands. An empty
      // choice clears it, and both then stop at once.
      sImportSource = text;
      if (text.empty()) {
        ShowMessage(u"Failed to import. Download the file to your device then try to open it.");
        return true;
      }
      const std::u16string extension = Lower(ExtensionOf(text));
      if (extension == u"mm") return OnOpenCommand(kStartFreeVevoImport, nullptr, text, answer);
      if (extension == u"opml") return OnOpenCommand(kStartOpmlImport, nullptr, text, answer);
      if (extension != u"nodl") {
        ShowMessage(u"Invalid map file. Must have a .nodl, .opml, or .mm extension.");
        return true;
      }
      const std::u16string target = GetCurrentFullPath() + u"/" + LastComponent(text);
      // A folder takes the name as much as a file does. With "/maps" shown, "/stick/Plan.nodl"
      // asks for "/maps/Plan.nodl".
      if (RFile::FileExists(target) || RFile::IsFolder(target)) {
        ShowActionBarWithTwoButtons(lang.Translate(u"Map already exists"),
                                    lang.Translate(u"Rename"), kImportRename,
                                    lang.Translate(u"Overwrite"), kImportOverwrite, this, 0, true,
                                    kImportBarDismissed, true, kBottomEdge);
        return true;
      }
      // The last argument is true only for Overwrite; here and in Rename the name was just found
      // free.
      if (!RFile::CopyFile(text, target, false)) {
        ShowMessage(kCopyFailed);
        return true;
      }
      AddOrRefreshItem(target);
      CloseAllActionBars();
      return true;
    }
    case kImportDialogFailed:
      ShowMessage(u"Failed to import. Download the file to your device then try to open it.");
      return true;
    case kImportOverwrite: {
      CloseAllActionBars();
      if (sImportSource.empty()) return true;
      const std::u16string target = GetCurrentFullPath() + u"/" + LastComponent(sImportSource);
      // A folder of that name is not a map to replace.
      if (RFile::IsFolder(target)) {
        ShowMessage(kCopyFailed);
        return true;
      }
      // The target may have gone since the bar appeared; then there is nothing to back up and the
      // copy goes ahead. Otherwise the backup must come before the copy, which replaces the old
      // bytes.
      if (RFile::FileExists(target) && !EnsureArchiveEntry(target)) {
        ShowMessage(u"Failed to import");
        return true;
      }
      if (!RFile::CopyFile(sImportSource, target, true)) {
        ShowMessage(kCopyFailed);
        return true;
      }
      AddOrRefreshItem(target);
      return true;
    }
    case kImportRename: {
      CloseAllActionBars();
      if (sImportSource.empty()) return true;
      const std::u16string name = LastComponent(sImportSource);
      const std::u16string base = BaseNameOf(name);
      const std::u16string ext = ExtensionOf(name);
      const std::u16string folder = GetCurrentFullPath();
      std::u16string candidate;
      // Counting starts at 2, the taken name being the first. With "Plan.nodl" and "Plan (2).nodl"
      // present, n = 2 is skipped and n = 3 gives "Plan (3).nodl". If every number up to 99999 is
      // taken, candidate stays empty.
      for (int n = 2; n <= kMaxFreeName; ++n) {
        const std::u16string next =
            folder + u"/" + base + u" (" + RStringUtils::Int64ToString(n) + u")." + ext;
        if (!RFile::FileExists(next) && !RFile::IsFolder(next)) {
          candidate = next;
          break;
        }
      }
      if (candidate.empty()) {
        ShowMessage(u"Failed to import");
        return true;
      }
      if (!RFile::CopyFile(sImportSource, candidate, false)) {
        ShowMessage(kCopyFailed);
        return true;
      }
      // The copy already stands under its numbered name; the prompt only offers a better one, and
      // RenameItem returns at once when handed no row.
      RenameItem(AddOrRefreshItem(candidate), lang.Translate(u"Rename Map"),
                 lang.Translate(u"Rename"));
      return true;
    }
    // The extension must fit the id: an opml file under kStartFreeVevoImport ends at the message.
    // The importers get three consecutive ids to answer with, and the first leads to ShowEditor
    // below.
    case kStartFreeVevoImport:
    case kStartOpmlImport: {
      if (LiveEditor(pEditor) == nullptr) return true;
      sImportSource = text;
      const std::u16string extension = Lower(ExtensionOf(text));
      if (extension == u"nodl") {
        answer = OpenMap(text);
      } else if (id == kStartFreeVevoImport && extension == u"mm") {
        answer = ImportFreeVevoFile(text, pEditor, kFreeVevoImported, kFreeVevoImported + 1,
                                    kFreeVevoImported + 2, this);
      } else if (id == kStartOpmlImport && extension == u"opml") {
        answer = ImportOpmlFile(text, pEditor, kOpmlImported, kOpmlImported + 1,
                                kOpmlImported + 2, this);
      } else {
        ShowActionBarMessage(u"\"" + ExtensionOf(text) + u"\" " +
                                 lang.Translate(u"file types are not supported."),
                             kBottomEdge, kMessageMs);
        answer = false;
      }
      return true;
    }
    // The import worked on the editor it was given, so that only needs showing. The pointer is
    // checked again because the editor may have closed in the meantime.
    case kFreeVevoImported:
    case kOpmlImported:
      if (RGUIVevoMapEditor* editor = LiveEditor(pEditor))
        editor->ShowEditor(kEditorReturnIds[0], kEditorReturnIds[1], kEditorReturnIds[2], this);
      return true;
    // Claimed as handled; none of them leaves anything to do here.
    case kPickFailed:
    case kPickCancelled:
    case kImportBarDismissed:
    case 73:
    case 74:
    case 77:
    case 78:
      return true;
    default:
      return false;
  }
}
