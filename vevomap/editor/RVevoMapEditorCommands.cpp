/*
 * Turns a command id sent to the map editor into the work it stands for. Commands enter through
 * one function, which drops them while a document job runs or the editor is not interactive, then
 * offers them to one group of handlers after another until one returns true. The editor's own ids
 * are settled in a switch that mostly hands on to helpers working on the editor's canvas, selected
 * line, dialog and side panels. The ends of the open, save and import jobs come back through the
 * same switch, as does the skin change, which redraws all views.
 */
#include "vevomap/editor/RVevoMapEditorCommands.h"

#include <string>

#include "foundation/RAppClock.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RWeb.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/RGUISearchBar.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RFrameDamage.h"
#include "text/RGUIRichTextEditor.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/editor/RSupportMail.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapContentCommands.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"
#include "vevomap/editor/RVevoMapEditorMenus.h"
#include "vevomap/editor/RVevoMapInsertCommands.h"
#include "vevomap/editor/RVevoMapLaunchers.h"
#include "vevomap/editor/RVevoMapMainMenus.h"
#include "vevomap/editor/RVevoMapMultiSelect.h"
#include "vevomap/editor/RVevoMapNodeCommands.h"
#include "vevomap/editor/RVevoMapSelection.h"
#include "vevomap/editor/RVevoMapSettingsCommands.h"
#include "vevomap/editor/RVevoMapThemes.h"
#include "vevomap/editor/RVevoMapToolBarPlacement.h"

namespace {

// The control type a sender's parent must have before the skin command writes a label into it.
constexpr int kSwitchWithTextType = 81;
constexpr int kSearchMode = 2;

// Holds the one registered handler in a function-local static. It starts as null, so the
// dispatcher skips this step until a handler is set, and setting null switches it off again.
RVevoMapEditorCommands::UiScaleHandler& UiScale() {
  static RVevoMapEditorCommands::UiScaleHandler handler = nullptr;
  return handler;
}

std::u16string Tr(const std::u16string& text) { return RLang::GetInstance().Translate(text); }

// The open job ended (done, failed or cancelled): the map it held still
// while it went on after the read goes on, drawn again by the next frame.
void LetReadMapGoOn(RGUIVevoMapEditor* editor) {
  // The exchange reads and clears the flag in one step, so when several end messages arrive only
  // the first that finds it set marks a redraw; the others return here.
  if (editor->bHoldingReadMap.exchange(0) == 0) return;
  RFrameDamage::MarkLayerChange();
  RFrameDamage::Mark();
}

}  // namespace

// Only the table's command entry is written; the other entries stay as they were.
void RVevoMapEditorCommands::Install(RVevoMapEditorUi::Table& t) { t.onCommand = &OnCommand; }

void RVevoMapEditorCommands::SetUiScaleHandler(UiScaleHandler handler) { UiScale() = handler; }

RVevoMapEditorCommands::UiScaleHandler RVevoMapEditorCommands::GetUiScaleHandler() {
  return UiScale();
}

RGUIInputDialog* RVevoMapEditorCommands::GetInputDialog(RGUIVevoMapEditor* editor) {
  // The stored pointer may outlive the dialog it points to, so it is tested against the live
  // controls and the dialog type before use. A new dialog is stored in the editor, so later
  // callers get the same one while it lives.
  if (!editor->pInputDialog ||
      !IsControlAlive(editor->pInputDialog, RGUIInputDialog::kControlType)) {
    editor->pInputDialog = new RGUIInputDialog(editor->bUseDPI);
  }
  return editor->pInputDialog;
}

bool RVevoMapEditorCommands::OnCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                                       void* data1, void* data2) {
  if (!editor) return false;
  // A document job works on the map: whatever arrives meanwhile is dropped.
  // The timed auto-save is no such job (it only reads, node by node).
  if (editor->IsSaving() || editor->IsLoading() || editor->IsImporting()) return false;
  if (!editor->bInteractive) return false;
  // From here the order decides who wins: the first handler that returns true ends the dispatch,
  // so an id claimed here or by the next two groups never reaches the switch below.
  if (UiScale() && UiScale()(id, sender)) return true;
  if (OnThemeCommand(editor, id, sender, data1, data2)) return true;
  if (OnBulkEditCommand(editor, id, sender, data1, data2)) return true;
  // These two ranges are returned directly, whatever the answer. An id such as 2003, for which the
  // switch returns false, is therefore not offered to the settings, content, insertion or node
  // groups.
  if ((id >= 1001 && id <= 1019) || (id >= 2001 && id <= 2064))
    return OnEditorCommand(editor, id, sender, data1, data2);
  if (OnSettingsCommand(editor, id, sender, data1, data2)) return true;
  if (RVevoMapContentCommands::OnCommand(editor, id, sender, data1, data2)) return true;
  if (RVevoMapInsertCommands::OnCommand(editor, id, sender, data1, data2)) return true;
  return RVevoMapNodeCommands::OnCommand(editor, id, sender, data1, data2);
}

bool RVevoMapEditorCommands::OnThemeCommand(RGUIVevoMapEditor* editor, int id,
                                            RGUIControl* sender, void* data1, void* data2) {
  return RVevoMapThemes::OnThemeCommand(editor, id, sender, data1, data2);
}

bool RVevoMapEditorCommands::OnBulkEditCommand(RGUIVevoMapEditor* editor, int id, RGUIControl*,
                                               void*, void*) {
  return RVevoMapMultiSelect::OnBulkEditCommand(editor, id);
}

bool RVevoMapEditorCommands::OnSettingsCommand(RGUIVevoMapEditor* editor, int id,
                                               RGUIControl* sender, void* data1, void* data2) {
  return RVevoMapSettingsCommands::OnCommand(editor, id, sender, data1, data2);
}

bool RVevoMapEditorCommands::OnEditorCommand(RGUIVevoMapEditor* editor, int id,
                                             RGUIControl* sender, void* data1, void* data2) {
  // The text may be null; it is passed on as it is, and the functions taking it have to cope with
  // that.
  const auto* text = static_cast<const char16_t*>(data1);
  switch (id) {
    // ---- The save question, undo and redo ----
    case 1001: SaveAndLeave(editor); return true;
    case 1002: Discard(editor); return true;
    case 1003: CancelQuestion(editor); return true;
    case 1004:
      RSettings::SetBool(u"App", u"UI", u"bAlwaysSaveOnBackButton", GetAlertCheckBoxState());
      return true;
    case 1005: LeaveAfterSave(editor); return true;
    case 1006:
    case 1007:
      // Undo and redo share this step: the selection is dropped first, then the id picks the
      // direction.
      editor->DeselectAll(true, true, true, false);
      if (id == 1006)
        editor->Undo();
      else
        editor->Redo();
      return true;

    // ---- The screen and the canvas ----
    case 1008: RVevoMapMainMenus::ShowViewModeMenu(editor, sender); return true;
    case 1013:
      if (editor->pNotesEditor && IsControlAlive(editor->pNotesEditor))
        editor->pNotesEditor->HideSlideIn();
      RVevoMapMainMenus::ShowMainMenu(editor, sender);
      return true;
    case 1009:
    case 1010: {
      RGUIPanel* canvas = editor->GetCanvas();
      // Without a canvas there is nothing to search, yet the command still counts as taken.
      if (!canvas) return true;
      RGUIControl* bar = editor->pNavigationBar;
      // 1009 hangs the search bar on the navigation bar. 1010, or 1009 when that bar is gone,
      // opens it without an anchor.
      if (id == 1009 && bar && IsControlAlive(bar))
        ShowSearchBarWithAnchor(canvas, bar, kSearchMode);
      else
        ShowSearchBar(canvas, kSearchMode);
      return true;
    }
    case 1011:
    case 1012: FollowCanvasMove(editor); return true;
    case 1014:
    case 1017: return true;
    case 1015: editor->CloseSidePanels(false, false); return true;
    case 1016: {
      RGUIVevoMapConnection* line = editor->pSelectedConnection;
      if (line && IsControlAlive(line, RGUIVevoMapConnection::kType))
        RVevoMapSelection::DeselectConnection(line);
      // Cleared even when the line was already gone, so that no later command meets a stale
      // pointer.
      editor->pSelectedConnection = nullptr;
      return true;
    }
    case 1018:
    case 1019:
      // 1018 drops the selection before the map's menu opens; 1019 opens the same menu and leaves
      // the selection alone.
      if (id == 1018) editor->DeselectAll(true, true, true, false);
      RVevoMapEditorMenus::ShowMapContextMenu(editor, nullptr);
      return true;

    // ---- New top-level node ----
    case 2001: ShowNewNodeDialog(editor); return true;
    case 2002: CreateNodeFromDialog(editor, text, data2); return true;
    case 2003: return false;
    // The cancel id of the new node dialog. The node is created only by 2002, so there is nothing
    // to take back.
    case 2004: return true;

    // ---- Saving, export, outline, modes ----
    case 2005: SaveWithPreview(editor, editor->GetDocumentPath()); return true;
    case 2006: ShowSaveAsDialog(editor); return true;
    case 2007: SaveToPicked(editor, text); return true;
    // A cancelled Save As picker answers the save question it stood for:
    // left unanswered, the close-pending flag would make a later save leave
    // the editor and the question's caller would never hear back.
    case 2059: CancelQuestion(editor); return true;
    case 2008:
    case 2053:
    case 2054: return false;
    // These ids are taken without any action, so their sender gets true and no other group sees
    // them.
    case 2009:
    case 2011:
    case 2012:
    case 2014:
    case 2015:
    case 2016:
    case 2017:
    case 2018:
    case 2019:
    case 2022:
    case 2026:
    case 2040:
    case 2050: return true;
    case 2010: ShowExportMenu(editor); return true;
    case 2013: editor->ShowOutline(); return true;
    case 2020: editor->EnterViewMode(); return true;
    case 2021: editor->EnterEditMode(); return true;
    case 2023: RVevoMapMainMenus::ShowHelpMenu(editor, sender); return true;
    case 2024:
    case 2027:
    case 2028:
    case 2029:
    case 2030:
    case 2031: OpenHelpPage(id); return true;
    case 2025: ComposeSupportMail(); return true;
    case 2057:
    case 2058: RVevoMapLaunchers::ShowExportMenuForOpenedMap(editor); return true;

    // ---- The document jobs' ends ----
    case 2032:
      // The held map is released before the open job's result is handled; the two ids below do the
      // same and then only redraw.
      LetReadMapGoOn(editor);
      OpenFinished(editor);
      return true;
    case 2033:
    case 2034:
      LetReadMapGoOn(editor);
      editor->Invalidate();
      return true;
    case 2035: SaveFinished(editor); return true;
    case 2036:
    case 2037: SaveEnded(editor); return true;
    case 2060:
      editor->tLoadedTime = RAppClock::GetFrameTime();
      editor->Invalidate();
      // The export menu is asked for by a posted message, so 2058 comes as a command of its own
      // and passes the dispatcher's checks, after the load time has been set.
      RInput::PostMessageId(editor, 2058);
      return true;
    case 2061:
    // Both ids end the same job; 2061 is passed on as the failed case, 2062 as the other.
    case 2062: OpenVariantEnded(editor, id == 2061); return true;

    // ---- The add-content dialogs' answers ----
    case 2038:
    case 2039:
      // 2038 records the change in the history and 2039 does not. The answer is passed on, so an
      // address that is refused gives false to the sender.
      return ApplyHyperlink(editor, text, static_cast<const char16_t*>(data2), id == 2038);
    case 2041:
    case 2046:
    case 2051:
    case 2056: CancelNewContent(editor); return true;
    case 2042:
    case 2047:
    case 2052: AddAnotherContent(editor, id); return true;
    // The number after the text is the control type the selected content must have, 4 for a check
    // box and 6 for a radio button. The last is the history code; 0 applies the text without
    // recording a step.
    case 2043: ApplyCheckText(editor, text, 4, 7020); return true;
    case 2044: ApplyCheckText(editor, text, 4, 0); return true;
    case 2048: ApplyCheckText(editor, text, 6, 7021); return true;
    case 2049: ApplyCheckText(editor, text, 6, 0); return true;
    // Only marks the map as changed; the content itself is not touched here.
    case 2045: editor->SetModified(true); return true;
    case 2055: SetTableHeader(editor, text); return true;

    // ---- Skin ----
    case 2063:
    case 2064: SetSkin(id, sender); return true;
    default: return false;
  }
}

// Brings what is placed relative to the canvas back in line after the canvas moved: the resizer,
// both tool bars, the line's buttons and the selected line.
void RVevoMapEditorCommands::FollowCanvasMove(RGUIVevoMapEditor* editor) {
  // The resizer pointer is used only after the attached check has passed.
  if (RVevoMapEditorFrame::IsResizerAttached(editor)) editor->pResizer->Invalidate();
  RVevoMapToolBarPlacement::PlaceContentToolBar(editor, false, false);
  RVevoMapToolBarPlacement::PlaceNodeToolBar(editor, false);
  RVevoMapConnectionPaths::PlaceConnectionButtons(editor);
  RVevoMapEditorFrame::InvalidatePeanutButton(editor);
  RGUIVevoMapConnection* line = editor->pSelectedConnection;
  if (line && IsControlAlive(line, RGUIVevoMapConnection::kType)) line->Invalidate();
}

void RVevoMapEditorCommands::OpenHelpPage(int id) {
  switch (id) {
    case 2024: RWeb::OpenSitePage(RWeb::kHelpDocsPage); break;
    case 2027: RWeb::OpenSitePage(RWeb::kHotkeysPage); break;
    case 2028: RWeb::OpenSitePage(RWeb::kAboutPage); break;
    case 2029: RWeb::OpenSitePage(RWeb::kAcknowledgementsPage); break;
    case 2030: RWeb::OpenSitePage(RWeb::kTermsPage); break;
    case 2031: RWeb::OpenSitePage(RWeb::kPrivacyPage); break;
    // The switch in OnEditorCommand passes only the six ids above, so this branch is a guard for
    // other callers.
    default: break;
  }
}

void RVevoMapEditorCommands::SetSkin(int id, RGUIControl* sender) {
  // Any id other than 2063 means night; the dispatcher sends only 2063 and 2064 here.
  const bool day = id == 2063;
  RGUIColorManager::GetInstance().SetSkin(day ? u"Day" : u"Night");
  // Only the settings menu's labelled switch carries the label; any other
  // sender (a menu item, a control that died) keeps its own.
  RGUIControl* labelled = sender && IsControlAlive(sender) ? sender->GetParent() : nullptr;
  if (labelled && IsControlAlive(labelled, kSwitchWithTextType)) {
    // The label is two separately translated words joined by a space: 2063 gives "Day Mode" where
    // the translation leaves the words unchanged.
    const std::u16string label = Tr(day ? u"Day" : u"Night") + u" " + Tr(u"Mode");
    labelled->SetText(label.c_str());
  }
  // Runs last, after the colour manager has switched, so that the views pick up the new skin's
  // colours.
  ApplySkinToAllViews();
}
