// The theme list with its live preview, the palette panel that follows a
// preview, and the theme commands.
#include <memory>

#include "foundation/RLang.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/content/RGUITreeView.h"
#include "gui/widgets/RUserMessages.h"
#include "styles/RGUILayoutDirectionDlg.h"
#include "styles/RGUIPaletteSelectionDlg.h"
#include "styles/RThemeTables.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapThemeChange.h"
#include "vevomap/editor/RExportMenuHook.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "vevomap/editor/RVevoMapMultiSelect.h"
#include "vevomap/editor/RVevoMapSelection.h"
#include "vevomap/editor/RVevoMapThemeGrid.h"
#include "vevomap/editor/RVevoMapThemes.h"

namespace {

// A command carries its theme as an offset from one of these bases: 110003 applies theme 3 and
// 120003 goes back from it. ThemeOffset tests one range at a time, so kThemeCount must not exceed
// the distance of 10000 between the bases, or an id would match two ranges.
constexpr int kPreviewBase = 100000;
constexpr int kApplyBase = 110000;
constexpr int kBackBase = 120000;
constexpr int kPanelCloseBase = 130000;
constexpr int kListClosed = 3039;
constexpr int kListSecondary = 3040;
constexpr int kRefreshColors = 3046;

// The theme offset of a command of one of the four ranges, or -1: an
// offset past the last theme names no theme.
int ThemeOffset(int id, int base) {
  const int offset = id - base;
  return offset >= 0 && offset < kThemeCount ? offset : -1;
}

RGUIVevoMapEditor* Ready(RGUIVevoMapEditor* editor) {
  return editor && IsControlAlive(editor, RGUIVevoMapEditor::kType) ? editor : nullptr;
}

// The check covers the base menu type; the cast relies on pThemeList holding the grid that
// ShowThemeList puts there.
RVevoMapThemeGrid* LiveList(RGUIVevoMapEditor* editor) {
  RGUIContextMenu* list = editor->pThemeList;
  return list && IsControlAlive(list, RGUIContextMenu::kType)
             ? static_cast<RVevoMapThemeGrid*>(list)
             : nullptr;
}

RGUIPaletteSelectionDlg* LivePanel(RGUIVevoMapEditor* editor) {
  RGUIPaletteSelectionDlg* panel = editor->pThemePalettePanel;
  return panel && IsControlAlive(panel, RGUIPaletteSelectionDlg::kType) ? panel : nullptr;
}

RGUILayoutDirectionDlg* LiveDirectionPanel(RGUIVevoMapEditor* editor) {
  RGUILayoutDirectionDlg* panel = editor->pThemeDirectionPanel;
  return panel && IsControlAlive(panel, RGUILayoutDirectionDlg::kType) ? panel : nullptr;
}

void CloseBothPanels(RGUIVevoMapEditor* editor) {
  if (RGUIPaletteSelectionDlg* panel = LivePanel(editor)) panel->Close();
  if (RGUILayoutDirectionDlg* panel = LiveDirectionPanel(editor)) panel->Close();
}

void CloseList(RGUIVevoMapEditor* editor) {
  if (RVevoMapThemeGrid* list = LiveList(editor)) list->Close(false);
}

// Does nothing without a snapshot. The snapshot itself is kept, so one preview after another can
// start from the same state.
void RestorePending(RGUIVevoMapEditor* editor, bool restoreNodes) {
  if (editor->pendingThemeSnapshot)
    RVevoMapThemes::ReapplyStyles(editor, editor->pendingThemeSnapshot.get(), restoreNodes);
}

RGUIControl* LiveControl(void* data) {
  auto* control = static_cast<RGUIControl*>(data);
  return control && IsControlAlive(control) ? control : nullptr;
}

// Here id is the theme's offset, not a command. The panel gets one command from each range for it,
// so its answers name the theme again: theme 3 yields 110003, 120003 and 130003.
void OpenPalettePanel(RGUIVevoMapEditor* editor, int id, RGUIControl* tapped) {
  RGUIPaletteSelectionDlg* panel = LivePanel(editor);
  if (!panel) return;
  DeactivateOtherControls(nullptr, false, false);
  // Uses the answer ShowThemeList stored when the list opened, taken before a preview could change
  // the nodes' colours.
  const bool refresh = editor->bThemeForcedColors;
  // Without a colour of the user's to refresh, the title offers nothing and
  // is not shown.
  panel->Open(tapped, editor, 0, kApplyBase + id, kBackBase + id, kPanelCloseBase + id, editor,
              refresh ? kRefreshColors : 0,
              refresh ? RLang::GetInstance().Translate(u"Refresh Colors", u"") : u"");
  if (RGUIButton* title = panel->GetTitleButton(); title && !refresh) title->SetVisible(false);
}

// Layout themes offer the direction first; applying it goes on to the
// palette panel when the theme allows palettes.
void OpenDirectionPanel(RGUIVevoMapEditor* editor, int id, RGUIControl* tapped) {
  RGUILayoutDirectionDlg* panel = LiveDirectionPanel(editor);
  if (!panel) return;
  DeactivateOtherControls(nullptr, false, false);
  panel->Open(tapped, editor, 0, kApplyBase + id, kBackBase + id, kPanelCloseBase + id, editor,
              true);
}

bool AnyForcedColor(RGUIVevoMapEditor* editor) {
  for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder())
    if (RVevoMapSelection::HasForcedColor(top, true)) return true;
  return false;
}

}  // namespace

// Opens the list in a fixed order: controls are made or reused, open panels closed, the snapshot
// taken, and only then is the list filled and shown. The snapshot must precede the first preview,
// since cancelling returns to it. Without spareButton, which the list is anchored to, nothing
// opens.
void RVevoMapThemes::ShowThemeList(RGUIVevoMapEditor* editor) {
  // 1.
  editor = Ready(editor);
  if (!editor || !editor->spareButton) return;
  // The export menu would cover the theme list.
  RExportMenuHook::Close(editor);
  // 2.
  editor->bThemeForcedColors = AnyForcedColor(editor);
  // 3.
  if (!LiveList(editor)) {
    // The menu deletes itself after closing, so a new one is often needed here; a list that is
    // still alive is reused.
    editor->pThemeList = new RVevoMapThemeGrid(editor->bUseDPI);
    AddToTopLayer(editor->pThemeList);
  }
  if (!LivePanel(editor)) {
    auto* panel = new RGUIPaletteSelectionDlg(true);
    panel->BuildParts();
    AddToTopLayer(panel);
    editor->pThemePalettePanel = panel;
    // The owner deletes the panel only while it is live and not already queued for deletion, which
    // prevents a second delete. The live check comes first because the pointer may be stale by
    // then.
    editor->themePalettePanelOwner = std::shared_ptr<RGUIControl>(panel, [](RGUIControl* c) {
      if (IsControlLive(c) && !IsControlPendingDeletion(c)) delete c;
    });
  }
  if (!LiveDirectionPanel(editor)) {
    auto* panel = new RGUILayoutDirectionDlg(true);
    AddToTopLayer(panel);
    editor->pThemeDirectionPanel = panel;
    editor->themeDirectionPanelOwner = std::shared_ptr<RGUIControl>(panel, [](RGUIControl* c) {
      if (IsControlLive(c) && !IsControlPendingDeletion(c)) delete c;
    });
  }
  CloseBothPanels(editor);
  // 4.
  RVevoMapSelection::CloseSidePanels(editor, false, false);
  editor->CancelPress();
  if (RGUIPanel* canvas = editor->GetCanvas()) canvas->CancelPress();
  StopScrollDragsExcept(nullptr);
  RGUITreeView* outline = editor->GetOutline();
  const bool outlineShown = outline && outline->IsOpen();
  // An open outline is left in place when it is the only slide-in shown; in other cases the
  // slide-ins are hidden.
  if (CountShownSlideIns(true) > 1 || !outlineShown) HideSlideIns(true, nullptr);
  // 5.
  editor->pendingThemeSnapshot.reset(TakeSnapshot(editor));
  // 6.
  RVevoMapThemeGrid* list = LiveList(editor);
  // A reused list still holds its former items, and filling it again would show the themes twice.
  list->Clear();
  float w = 0;
  float h = 0;
  ThumbnailSize(GetScreenWidth(), GetScreenHeight(), DpiScaleX(185), DpiScaleX(150), w, h);
  list->SetCellSize(w, h, 0.9f * w);
  // 7.
  // The names lie on the thumbnails' dark bottom strip.
  list->SetCaptionColor({240, 240, 240, 255});
  // The command is built from the theme's id, not its place in the list, so reordering
  // vecThemeOrder changes no command. A theme without a name or thumbnail still gets its item,
  // with an empty text in that place.
  for (int id : vecThemeOrder) {
    const auto name = mapThemeNames.find(id);
    const auto thumb = mapThemeThumbnails.find(id);
    list->AddItem(thumb != mapThemeThumbnails.end() ? thumb->second : u"",
                  name != mapThemeNames.end() ? name->second : u"", kPreviewBase + id, editor,
                  true, u"");
  }
  // 8.
  list->SetTextHeight(editor->bUseDPI ? DpiScaleY(20) : 20.0f);
  // 9. The list stays open while themes are previewed.
  list->ShowEx(editor->spareButton.get(), false, kListClosed, kListSecondary, editor, nullptr, h,
               false, SkinMenu(), false, true, true, false, false, false);
}

// Fixed commands are handled first, then the four theme ranges; false means that the id belongs to
// neither. Previews change the map itself, and the snapshot is what both cancelling and the next
// preview go back to.
bool RVevoMapThemes::OnThemeCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                                    void* data1, void*) {
  editor = Ready(editor);
  if (!editor) return false;
  switch (id) {
    case 3038:
      editor->SetModified(true);
      ShowThemeList(editor);
      return true;
    case kListClosed: {
      // Tells a choice from a cancel: a live menu with a clicked item is a choice. ForgetChoice
      // sets the item to -1, which leads to the cancel branch.
      const bool fromList = sender && IsControlAlive(sender, RGUIContextMenu::kType) &&
                            static_cast<RGUIContextMenu*>(sender)->GetClickedItem() >= 0;
      if (fromList) {
        // Read before the restore, which may put the earlier theme back.
        const int previewed = editor->mapTheme;
        RestorePending(editor, false);
        SetTheme(editor, previewed, true, false, true, nullptr);
        RVevoMapColorSchemas::RefreshColorPresets(editor);
      } else {
        RestorePending(editor, true);
        // With the snapshot gone, a later RestorePending changes nothing until the list is opened
        // again.
        editor->pendingThemeSnapshot.reset();
      }
      CloseBothPanels(editor);
      CloseList(editor);
      return true;
    }
    case kListSecondary:
      CloseBothPanels(editor);
      return true;
    case kRefreshColors:
      if (RGUIPaletteSelectionDlg* panel = LivePanel(editor)) panel->ScrollToTop();
      // Applies the current theme again without going back to the snapshot, so the preview and its
      // open panel stay.
      SetTheme(editor, editor->mapTheme, false, true, true, nullptr);
      return true;
    case 3052:
      ShowActionBarMessageWithOptions(u"Tarlen (2.90)", 5000, nullptr, true, 0, false, 0);
      return true;
    case 3053:
    case 3054:
      RVevoMapMultiSelect::EnterMultiSelectEditing(editor);
      return true;
    default:
      break;
  }

  if (const int theme = ThemeOffset(id, kPreviewBase); theme >= 0) {
    CloseBothPanels(editor);
    // Each preview starts from the snapshot, so the styles of themes tried before do not pile up.
    RestorePending(editor, true);
    SetTheme(editor, theme, false, true, true, nullptr);
    // A theme that allows both choices gets the direction panel here and reaches the palette
    // through its apply command. The lookup with at needs an entry in mapThemes for each offset
    // below kThemeCount.
    if (LiveDirectionPanel(editor) && mapThemes.at(theme).bAllowDirectionChoice)
      OpenDirectionPanel(editor, theme, LiveControl(data1));
    else if (mapThemes.at(theme).bAllowPaletteChoice)
      OpenPalettePanel(editor, theme, LiveControl(data1));
    return true;
  }
  if (const int theme = ThemeOffset(id, kApplyBase); theme >= 0) {
    // The chain: the direction panel's apply leads on to the palette panel
    // when the theme allows palettes; the palette panel's own apply (the
    // direction panel closed) applies, so the chain cannot go round.
    if (RGUILayoutDirectionDlg* direction = LiveDirectionPanel(editor);
        direction && direction->IsOpen()) {
      // The anchor is taken before the panel closes, so the palette panel can open at the same
      // control. For theme 4, the first 110004 finds the direction panel open and moves on to the
      // palette; the second finds it closed and applies the theme.
      RGUIControl* anchor = direction->GetAnchor();
      direction->Close();
      if (LivePanel(editor) && mapThemes.at(editor->mapTheme).bAllowPaletteChoice) {
        OpenPalettePanel(editor, theme, anchor && IsControlAlive(anchor) ? anchor : nullptr);
        return true;
      }
    }
    // The final apply also starts from the snapshot, this time without restoring the nodes, and
    // passes true as SetTheme's third argument where previews pass false.
    RestorePending(editor, false);
    SetTheme(editor, theme, true, true, true, nullptr);
    RVevoMapColorSchemas::RefreshColorPresets(editor);
    CloseBothPanels(editor);
    CloseList(editor);
    return true;
  }
  if (const int theme = ThemeOffset(id, kBackBase); theme >= 0) {
    CloseBothPanels(editor);
    // The list stays open and the snapshot is kept, so another theme can be previewed straight
    // away.
    RestorePending(editor, true);
    // Going back undoes the pick: closing the list now is no choice.
    if (RVevoMapThemeGrid* list = LiveList(editor)) list->ForgetChoice();
    return true;
  }
  // Closes the panels alone: the preview stays on the map and the clicked item still counts, so a
  // press outside the list afterwards settles that theme.
  if (ThemeOffset(id, kPanelCloseBase) >= 0) {
    CloseBothPanels(editor);
    return true;
  }
  return false;
}
