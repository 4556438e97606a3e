// Importing a map file into the shown mirror folder: a native map is
// copied in (the user's file stays where it was) and its upload queued;
// FreeVevo and OPML files go through their importers into the editor.
#include "cloud/RCloudDriveBaseAPI.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUICloudFileList.h"
#include "library/RLibraryPaths.h"
#include "newmap/RFreeVevoImport.h"
#include "newmap/ROpmlImport.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

using namespace RLibraryPaths;

namespace {
// The type number pEditor must answer to before an importer is given it.
constexpr int kEditorType = 27;
constexpr int kMaxTries = 100000;
// Kept untranslated, because the language can change while the program runs; each use translates
// it.
constexpr char16_t kImportFailed[] =
    u"Failed to import. Download the file to your device then try to open it.";

std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text); }

void Floating(const std::u16string& text) { ShowActionBarMessage(text, 0, 5000); }
}  // namespace

void RGUICloudFileList::ShowImportDialog() {
  EndSelectionModes();
  // The chosen path comes back as kImportChoice, a failed dialog as kImportDialogFailed;
  // OnImportCommand handles both.
  RFile::PickFile(kImportChoice, this, u"nodl|mm|opml", u"", kImportDialogFailed, 66);
}

// Runs the import commands. The return value says whether the id belongs to them; the result of
// the command itself goes into answer, which stays true unless OnCommand or OpenMap supplies
// another.
bool RGUICloudFileList::OnImportCommand(int id, void* data1, bool& answer) {
  answer = true;
  // A null data1 becomes an empty text, which kImportChoice reports as a failed import.
  const std::u16string text = data1 != nullptr ? static_cast<const char16_t*>(data1) : u"";
  // The chosen file is copied, never moved: it stays in its folder.
  const auto bringIn = [&](const std::u16string& target, bool replace) {
    if (!RFile::CopyFile(sImportSource, target, replace)) {
      Floating(Tr(kImportFailed));
      return false;
    }
    // The upload is queued after the copy has succeeded, so it has a file in the mirror to work
    // on.
    QueueUpload(ToCloudPath(target));
    return true;
  };
  switch (id) {
    case kImportCommand:
      ShowImportDialog();
      return true;
    case kImportDialogFailed:
      Floating(Tr(kImportFailed));
      return true;
    case kImportChoice: {
      // Stored before the checks, because the Rename and Overwrite buttons send their commands
      // later, without the path.
      sImportSource = text;
      if (text.empty()) {
        Floating(Tr(kImportFailed));
        return true;
      }
      // The comparison is made in lower case, so "Plan.MM" is accepted as well. These files are
      // passed on with the same data1 and not copied into the folder.
      const std::u16string extension = Lower(ExtensionOf(text));
      if (extension == u"mm" || extension == u"opml") {
        answer = OnCommand(extension == u"mm" ? kStartFreeVevoImport : kStartOpmlImport, nullptr,
                           data1, nullptr);
        return true;
      }
      if (extension != u"nodl") {
        Floating(Tr(u"Invalid map file. Must have a .nodl, .opml, or .mm extension."));
        return true;
      }
      const std::u16string target = GetCurrentFullPath() + u"/" + LastComponent(text);
      // A name already in use stops the import until the user picks a button; nothing has been
      // copied so far.
      if (RFile::FileExists(target)) {
        ShowActionBarWithTwoButtons(Tr(u"Map already exists"), Tr(u"Rename"), kImportRename,
                                    Tr(u"Overwrite"), kImportOverwrite, this, 0, true, 69, true,
                                    0);
        return true;
      }
      if (bringIn(target, true)) {
        AddOrRefreshItem(target);
        CloseAllActionBars();
      }
      return true;
    }
    case kImportOverwrite: {
      if (sImportSource.empty()) return true;
      // The target is worked out again from the folder shown when the button is pressed.
      const std::u16string target = GetCurrentFullPath() + u"/" + LastComponent(sImportSource);
      if (bringIn(target, true)) {
        AddOrRefreshItem(target);
        CloseAllActionBars();
      }
      return true;
    }
    case kImportRename: {
      if (sImportSource.empty()) return true;
      const std::u16string name = BaseNameOf(sImportSource);
      const std::u16string extension = ExtensionOf(sImportSource);
      std::u16string candidate;
      // For "Plan.nodl" the first candidate is "Plan (2).nodl", then "Plan (3).nodl". The
      // extension keeps its spelling, and the loop stops at the first name not in use.
      for (int j = 2; j < kMaxTries; ++j) {
        candidate = GetCurrentFullPath() + u"/" + name + u" (" + RStringUtils::Int64ToString(j) +
                    u")." + extension;
        if (!RFile::FileExists(candidate)) break;
      }
      // The map is imported under the free name first and the prompt then offers to rename it.
      // RenameItem accepts the null that AddOrRefreshItem may return and shows no prompt then.
      if (bringIn(candidate, true)) {
        RenameItem(AddOrRefreshItem(candidate), Tr(u"Rename Map"),
                   Tr(u"Rename"));
        CloseAllActionBars();
      }
      return true;
    }
    case kStartFreeVevoImport:
    case kStartOpmlImport: {
      // Both importers write into the editor, so without a live one the command ends here, still
      // counted as handled.
      if (pEditor == nullptr ||
          !IsControlAlive(reinterpret_cast<RGUIControl*>(pEditor), kEditorType))
        return true;
      // Remembered for the imported commands below, which arrive after the importer has finished.
      sImportSource = text;
      const std::u16string extension = Lower(ExtensionOf(text));
      if (extension == u"nodl") {
        answer = OpenMap(text);
      } else if (id == kStartFreeVevoImport && extension == u"mm") {
        ImportFreeVevoFile(text, pEditor, kFreeVevoImported, 73, 74, this);
      } else if (id == kStartOpmlImport && extension == u"opml") {
        ImportOpmlFile(text, pEditor, kOpmlImported, 77, 78, this);
      } else {
        // The command and the extension must agree: an .opml file sent with kStartFreeVevoImport
        // ends here too.
        ShowActionBarMessageWithOptions(
            u"\"" + ExtensionOf(text) + u"\" " + Tr(u"file types are not supported."), 5000,
            nullptr, true, 0, true, 0);
      }
      return true;
    }
    case kFreeVevoImported:
    case kOpmlImported:
      if (pClient != nullptr) pClient->SetFileState(ToCloudPath(sImportSource), 8);
      // The editor may have been closed while the import ran, so it is checked again before it is
      // shown.
      if (EditorAlive()) pEditor->ShowEditor(kEditorLeft, kEditorSaving, kEditorSaved, this);
      return true;
    default:
      return false;
  }
}
