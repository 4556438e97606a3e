// The step machine and the map creation: from the preview, blank, or from
// a template file.
#include <ctime>

#include "cloud/RActiveDownloads.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RPanelSnapshots.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RUserMessages.h"
#include "newmap/RGUIVevoMapWizard.h"
#include "styles/RGUIColorPicker.h"
#include "styles/RThemeTables.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapThemes.h"

namespace {

std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text, u""); }

int64_t NowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

// The last stage for a map that is already complete in memory. The undo history is switched on
// only after the content is in place, so the user cannot undo the wizard's own work. Both times
// are equal, which marks the map as new and unchanged.
void RGUIVevoMapWizard::ShowAndSave(RGUIVevoMapEditor* target) {
  target->ShowEditor(iEditorIds[0], iEditorIds[1], iEditorIds[2], pReceiver);
  target->RUndoRedoHistory::Enable();
  target->EnterEditMode();
  target->tCreationTime = NowSeconds();
  target->tModificationTime = target->tCreationTime;
  target->SaveAs(target->GetDocumentPath(), true, true, false, target->tCreationTime,
                 target->tModificationTime);
}

// At step 0 it only moves on to the palettes; at step 1 it builds the map from the preview and
// closes the wizard. The target editor is needed only for the second part, so a missing one does
// not stop the first.
void RGUIVevoMapWizard::Next() {
  RGUIVevoMapEditor* target = LiveTarget();
  if (iStep == 0) {
    // An index alone is not enough, as LoadStep resets it to 0 before anything is loaded: the
    // preview must hold a map as well.
    if (selectedLayout.load() >= 0 && pPreview->GetFirstTopLevelNode()) {
      iStep = 1;
      LoadStep();
      InvalidateWizard();
      // Off for as long as step 1 lasts. Each way of creating a map that can follow has to switch
      // it on again, as the code below and CreateFromTemplate do.
      SetSnapshotDrawingEnabled(false);
    } else {
      ShowActionBarMessage(Tr(u"Select a layout"), 0, 5000);
    }
    return;
  }
  if (!target) return;
  SetSnapshotDrawingEnabled(true);
  // The history is off while the preview is copied, and ShowAndSave turns it on again. The
  // preview's theme is then applied to the target anew, after the load and not before, since the
  // load replaces the content.
  target->ClearDocument(true);
  target->RUndoRedoHistory::Disable();
  target->LoadFromEditor(pPreview);
  RVevoMapThemes::SetTheme(target, pPreview->mapTheme, false, true, true, nullptr);
  if (RGUIVevoMapNode* root = target->GetFirstTopLevelNode()) {
    // A blank map keeps only its root, with the choices made on it.
    if (IsBlankMap()) root->DetachSubtreeFromCanvas();
    root->ApplyThemeLineWidth(0);
  }
  const std::u16string path = target->MakeUniqueFileName(sFolder, sMapName);
  ShowAndSave(target);
  // The receiver gets the path along with the message, and the message is posted before the wizard
  // closes. An id of 0 means that nobody wants it.
  if (pReceiver && iCreatedId != 0) RInput::PostMessageFromStr(pReceiver, iCreatedId, this, path);
  Close();
}

// Creates a map that has only a root and takes nothing from the preview: no layout, palette or
// theme. The receiver is told with an id of its own, and without a path.
void RGUIVevoMapWizard::Finish() {
  RGUIVevoMapEditor* target = LiveTarget();
  if (!target) return;
  target->NewMapWithRoot(sFolder, sMapName);
  ShowAndSave(target);
  if (pReceiver && iBlankCreatedId != 0)
    RInput::PostMessageFrom(pReceiver, iBlankCreatedId, this);
  Close();
}

void RGUIVevoMapWizard::CreateTemplateRequested() {
  if (sTemplatePath.empty()) {
    RInput::QueueAlert(Tr(u"Select a template first."));
    return;
  }
  if (!RFile::FileExists(sTemplatePath)) {
    RInput::QueueAlert(Tr(u"Template not ready."));
    return;
  }
  CreateFromTemplate(sTemplatePath);
}

// Copies the template to a free name in the chosen folder and opens the copy, so the template
// itself is never edited. A busy target is refused as well, since it could not be emptied and
// refilled now.
void RGUIVevoMapWizard::CreateFromTemplate(const std::u16string& path) {
  RGUIVevoMapEditor* target = LiveTarget();
  // A template still being downloaded is not whole yet.
  if (!target || target->IsBusy() || IsActiveDownload(path)) {
    RInput::QueueAlert(Tr(u"Template not ready."));
    return;
  }
  // The copy is made and measured before the target is touched, so on failure the wizard still has
  // an unchanged editor. An empty copy counts as failed too.
  const std::u16string newPath = target->MakeUniqueFileName(sFolder, sMapName);
  // A copy that failed would be opened and saved as an empty map under the
  // new name: the wizard stays for another try.
  if (newPath.empty() || !RFile::CopyFile(path, newPath, false) ||
      RFile::GetFileSize(newPath) <= 0) {
    RFile::DeleteFile(newPath);
    RInput::QueueAlert(Tr(u"Template not ready."));
    return;
  }
  SetSnapshotDrawingEnabled(true);
  target->ClearDocument(true);
  target->RUndoRedoHistory::Disable();
  target->OpenAndShow(newPath, true, iEditorIds[0], iEditorIds[1], iEditorIds[2], pReceiver);
  target->RUndoRedoHistory::Enable();
  target->EnterEditMode();
  // The save waits for the open's end: saved now it would write the map
  // the open has not read yet.
  pendingSave.active = true;
  pendingSave.editor = target;
  pendingSave.path = newPath;
  pendingSave.time = NowSeconds();
  if (pReceiver && iCreatedId != 0)
    RInput::PostMessageFromStr(pReceiver, iCreatedId, this, newPath);
  Close();
  // Called at once in case the open has already ended; otherwise the request stays in pendingSave
  // for a later call.
  TickPendingTemplateSave();
}

// Saves the map made from a template once its open has ended. It can be called at any time:
// without a request it returns at once, and while the editor loads or saves it leaves the request
// for the next call.
void RGUIVevoMapWizard::TickPendingTemplateSave() {
  if (!pendingSave.active) return;
  RGUIVevoMapEditor* editor = pendingSave.editor;
  // The target can be destroyed during the wait. The request is then dropped, since its pointer
  // must not be used again.
  if (!editor || !IsControlAlive(editor, RGUIVevoMapEditor::kType)) {
    pendingSave = PendingSave{};
    return;
  }
  if (editor->IsLoading() || editor->IsSaving()) return;
  // The request is copied and cleared before the save, so it is served only once, whatever happens
  // below.
  const PendingSave done = pendingSave;
  pendingSave = PendingSave{};
  // An open that failed left no map of that path: nothing is saved.
  if (editor->GetDocumentPath() != done.path || !editor->GetFirstTopLevelNode()) return;
  editor->tCreationTime = done.time;
  editor->tModificationTime = done.time;
  editor->SaveAs(done.path, true, true, false, done.time, done.time);
}

// ---------------------------------------------------------------------------
// Themes.

void RGUIVevoMapWizard::ChooseTheme(int theme) {
  // Stored under the key that BuildPaletteItems reads, so the next wizard starts with this theme.
  RSettings::SetInt(u"App", u"Wizard", u"iLastSelectedTheme", theme);
  iSelectedTheme = theme;
  // A theme without an entry in the name table leaves only the three spaces on the button.
  const auto name = mapThemeNames.find(theme);
  pThemeButton->SetText(
      ((name != mapThemeNames.end() ? Tr(name->second.c_str()) : std::u16string()) + u"   ")
          .c_str());
  // Starting again from the unthemed base copy keeps the colours of the former theme from showing
  // through the new one. Palettes survive this, because SelectPalette applies them to both
  // editors.
  pPreview->LoadFromEditor(pBaseCopy);
  RVevoMapThemes::SetTheme(pPreview, theme, false, true, true, nullptr);
  pPreview->Invalidate();
  InvalidateWizard();
}

// Goes back to theme 0 by the same way through the base copy, but leaves the stored setting alone:
// the last theme picked in the menu is still remembered.
void RGUIVevoMapWizard::ResetTheme() {
  iSelectedTheme = 0;
  pPreview->LoadFromEditor(pBaseCopy);
  RVevoMapThemes::SetTheme(pPreview, 0, false, true, true, nullptr);
  const auto name = mapThemeNames.find(0);
  pThemeButton->SetText(
      ((name != mapThemeNames.end() ? Tr(name->second.c_str()) : std::u16string()) + u"   ")
          .c_str());
}

void RGUIVevoMapWizard::ShowThemeMenu() {
  auto* menu = new RGUIContextMenu(bUseDPI);
  // vecThemeOrder gives the order in the menu, and the command carries the theme's own number, not
  // its place: theme 4 sends kThemeBase + 4 wherever it stands.
  for (int theme : vecThemeOrder) {
    const auto name = mapThemeNames.find(theme);
    const auto icon = mapThemeThumbnails.find(theme);
    menu->AddItem(icon != mapThemeThumbnails.end() ? icon->second : u"",
                  name != mapThemeNames.end() ? Tr(name->second.c_str()) : u"",
                  kThemeBase + theme, this, true);
  }
  menu->SetTextHeight(bUseDPI ? DpiScaleY(20) : 20.0f);
  menu->Show(pThemeButton, true);
}

// Without a sender the name stays empty, which is the call for a new palette. With one, the search
// climbs from the control to the card around it and takes the palette's name from the header;
// without a card nothing opens.
void RGUIVevoMapWizard::OpenPaletteEditorFor(RGUIControl* sender) {
  std::u16string name;
  if (sender) {
    RGUIControl* card = IsControlAlive(sender) ? sender : nullptr;
    // Each parent is tested for being alive before its type is read, as the card may be on its way
    // out when the message arrives.
    while (card && IsControlAlive(card) && card->ctControlType != RGUIContentButton::kType)
      card = card->parent;
    if (!card || !IsControlAlive(card, RGUIContentButton::kType)) return;
    name = static_cast<RGUIContentButton*>(card)->txtHeader->GetText();
  }
  auto* picker = new RGUIColorPicker(true);
  picker->OpenPaletteEditor(kPaletteSaved, kPaletteCancelled, this, name);
}

// Only folds or unfolds the preview. The branches remain in it, so the choice can be taken back;
// Next drops them from the target if the map is still blank when it is created.
void RGUIVevoMapWizard::BlankMapToggled() {
  RGUIVevoMapNode* root = pPreview->GetFirstTopLevelNode();
  if (!root) return;
  if (IsBlankMap()) {
    if (root->bSubNodesExpanded) root->Collapse();
  } else {
    root->Expand(true);
  }
  InvalidateWizard();
}
