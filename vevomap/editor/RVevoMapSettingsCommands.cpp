/*
 * Carries out the settings, print and slide-in commands of the editor, which arrive as numeric ids
 * and are answered with whether the id was taken. Switches write their value to the stored
 * settings, and tool bars already on screen are rebuilt when the label setting changes. Printing
 * is a chain of commands: 3032 starts a render job on the canvas, the job's success id comes back
 * through the same dispatcher and has the picture written, and the writer's success id hands the
 * file to the platform. The path, scale and former mode are kept on the editor between these
 * steps, so the later ones rely on what the first one set.
 */
#include "vevomap/editor/RVevoMapSettingsCommands.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RWeb.h"
#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RPanelSnapshots.h"
#include "gui/widgets/RGUILangSelectionDlg.h"
#include "gui/widgets/RUserMessages.h"
#include "platform/PlatformPrint.h"
#include "render/RBitmap.h"
#include "render/RFontDownloadManager.h"
#include "styles/RGUIColorPicker.h"
#include "vevomap/document/RColorRGBAHistory.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapColorPickers.h"
#include "vevomap/editor/RVevoMapContentToolBar.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapMainMenus.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeToolBar.h"
#include "vevomap/editor/RVevoMapSelection.h"
#include "vevomap/editor/RVevoMapThemes.h"

namespace {

// Checked before a static_cast to RGUIRadioButton, so it must stay that class's type number.
constexpr int kRadioButtonType = 6;
constexpr int kBottomEdge = 0;
constexpr uint64_t kMessageMs = 5000;
constexpr float kPrintScale = 2.0f;
constexpr int kJpegQuality = 100;
constexpr int kBackgroundCode = 7048;

// Given to the render job and the image writer as their success and failure answers. They come
// back as cases of OnCommand's switch, so none may equal another id handled there.
constexpr int kPrintRendered = 3033;
constexpr int kPrintRenderFailed = 3034;
constexpr int kPrintWritten = 3035;
constexpr int kPrintNotWritten = 3036;

constexpr char16_t kApp[] = u"App";
constexpr char16_t kUi[] = u"UI";
constexpr char16_t kToolbarTextKey[] = u"bShowToolbarText";
constexpr char16_t kAlwaysSaveKey[] = u"bAlwaysSaveOnBackButton";
// Forms a three-way choice with the next key: both false, only this one true, or only the other
// true. SetContentPlacement clears one key whenever it sets the other.
constexpr char16_t kInsideKey[] = u"bAlwaysAddContentInsideNode";
constexpr char16_t kOutsideKey[] = u"bAlwaysAddContentOutsideNode";

// A static inside the function exists from the first call on, so the application can register its
// pop-up at any point of start-up. Returning a reference lets the setter write the same pointer
// OnCommand reads.
RVevoMapSettingsCommands::UiScalePopup& Popup() {
  static RVevoMapSettingsCommands::UiScalePopup popup = nullptr;
  return popup;
}

std::u16string Tr(const std::u16string& key) { return RLang::GetInstance().Translate(key, u""); }

// Turns a null, stale or wrongly typed pointer into null, so callers need a single test before
// they use the control.
RGUIControl* Live(RGUIControl* control, int type = -2) {
  return control != nullptr && IsControlAlive(control, type) ? control : nullptr;
}

// Stored at once, as the skin is: an end that is not the ordered one (a
// crash, a power cut) must not take a switched setting back.
void Store(const char16_t* group, const char16_t* key, bool value) {
  RSettings::SetBool(kApp, group, key, value);
  RSettings::Save();
}

// A tool bar on screen shows the labels the key now asks for at once, as
// the tool bars' own "Show toolbar text" switches have it; a hidden one
// reads the key when it is next built.
void RebuildShownToolBars(RGUIVevoMapEditor* editor) {
  // The content tool bar takes precedence: while it is flagged as shown the node bars are left
  // alone, even if the selected item turns out not to be alive.
  if (editor->bContentToolBarShown) {
    if (Live(editor->pSelectedChild, RGUIVevoMapNodeChild::kType))
      RVevoMapContentToolBar::BuildContentToolBar(editor, editor->pSelectedChild, true);
    return;
  }
  RGUIVevoMapNode* node = editor->pSelectedNode;
  if (!Live(node, RGUIVevoMapNode::kType)) return;
  // One bar that is gone, hidden or collapsed is enough to leave both as they are, so changing the
  // label setting does not open a collapsed pair.
  for (RGUICornerToolBar* bar : {editor->pCornerBar1, editor->pCornerBar2}) {
    if (!Live(bar, RGUICornerToolBar::kType) || !bar->IsShown() || !bar->IsExpanded()) return;
  }
  RVevoMapNodeToolBar::BuildNodeToolBar(editor, node);
}

void SetToolbarText(RGUIVevoMapEditor* editor, bool on) {
  Store(kUi, kToolbarTextKey, on);
  RebuildShownToolBars(editor);
}

void ApplyBackgroundColor(RGUIVevoMapEditor* editor) {
  RGUIColorPicker* picker = editor->pColorPicker;
  RGUIPanel* canvas = editor->GetCanvas();
  if (!Live(picker, RGUIColorPicker::kType) || !canvas) return;
  // Copied before the canvas changes, because the undo entry needs the old colour beside the new
  // one.
  const RColorRGBA before = canvas->GetBackgroundColor();
  const RColorRGBA picked = picker->FindValue(0);
  // Picking the colour already in use adds no undo step and does not mark the map as changed.
  if (picked == before) return;
  editor->AddChanged(editor, kBackgroundCode, new RColorRGBAHistory(before),
                     new RColorRGBAHistory(picked), false);
  canvas->SetBackgroundColor(picked);
  editor->SetModified(true);
}

void ResetDefaults(RGUIVevoMapEditor* editor) {
  // Runs before the keys are written, so the four values below stand whatever this call stores.
  editor->ResetDefaults();
  // Tool bar labels are on by default wherever the key is read: reset
  // means shown, not hidden.
  RSettings::SetBool(kApp, kUi, kToolbarTextKey, true);
  // These keys are set without Store, which would save after each one; a single Save follows the
  // last.
  RSettings::SetBool(kApp, kUi, kAlwaysSaveKey, false);
  RSettings::SetBool(kApp, kUi, kInsideKey, false);
  RSettings::SetBool(kApp, kUi, kOutsideKey, false);
  RSettings::Save();
  RebuildShownToolBars(editor);
  ShowActionBarMessage(Tr(u"Defaults reset"), kBottomEdge, kMessageMs);
}

// 3019-3021: the sender's checked state decides; anything but a live
// radio button changes nothing.
void SetContentPlacement(int id, RGUIControl* sender) {
  if (!Live(sender, kRadioButtonType)) return;
  const bool checked = static_cast<RGUIRadioButton*>(sender)->IsChecked();
  switch (id) {
    case 3019:
      // Losing its check does not tell which other option was taken, so the keys stay as they are.
      if (!checked) return;
      RSettings::SetBool(kApp, kUi, kInsideKey, false);
      RSettings::SetBool(kApp, kUi, kOutsideKey, false);
      break;
    case 3020:
      // Unchecking clears only the option's own key. Going from inside to outside therefore ends
      // with inside false and outside true, whether the unchecked 3020 or the checked 3021 arrives
      // first.
      RSettings::SetBool(kApp, kUi, kInsideKey, checked);
      if (checked) RSettings::SetBool(kApp, kUi, kOutsideKey, false);
      break;
    // OnCommand passes only 3019 to 3021, so this is 3021, the mirror image of 3020.
    default:
      RSettings::SetBool(kApp, kUi, kOutsideKey, checked);
      if (checked) RSettings::SetBool(kApp, kUi, kInsideKey, false);
      break;
  }
  RSettings::Save();
}

void CloseOutline(RGUIVevoMapEditor* editor) {
  RGUITreeView* outline = editor->GetOutline();
  if (outline && outline->IsOpen()) outline->Close();
}

void StartPrint(RGUIVevoMapEditor* editor) {
  RGUIPanel* canvas = editor->GetCanvas();
  if (!canvas) return;
  editor->fPrintScale = kPrintScale;
  editor->sPrintPath = RVevoMapSettingsCommands::PrintImagePath();
  // Must be read before EnterViewMode, after which the former mode could no longer be told.
  editor->bPrintFromEditMode = editor->IsEditMode();
  editor->EnterViewMode();
  editor->SetWatermarkShown(true);
  canvas->StartRenderJob(editor->fPrintScale, kPrintRendered, kPrintRenderFailed, editor, 0, 0, 0,
                         nullptr, 0);
}

void PrintFailed() { ShowActionBarMessage(Tr(u"Failed to save image"), kBottomEdge, kMessageMs); }

void WritePrintImage(RGUIVevoMapEditor* editor) {
  if (editor->IsModified()) editor->AutoSave(false);
  // Mode and watermark are put back before the picture is checked, so a missing picture still
  // leaves the editor as it was before printing.
  if (editor->bPrintFromEditMode) editor->EnterEditMode();
  editor->bPrintFromEditMode = false;
  editor->SetWatermarkShown(false);
  RGUIPanel* canvas = editor->GetCanvas();
  // Owned here from the moment it is taken, so the early return releases it too. Without a canvas
  // it is simply null.
  std::unique_ptr<RImg::RBitmap> bitmap(canvas ? TakeRenderJobResult(canvas) : nullptr);
  // Without a picture nothing would report back: say so here.
  if (!bitmap || !bitmap->GetPixels() || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0 ||
      editor->sPrintPath.empty()) {
    PrintFailed();
    return;
  }
  // The folder may not exist yet (a fresh data folder): the writer would
  // fail on it.
  std::error_code error;
  const std::filesystem::path file(RStringUtils::ToUTF8(editor->sPrintPath));
  // The overload with an error code does not throw, and an existing folder is no error. The code
  // is not looked at: if the folder cannot be made, the writer reports the failure through its own
  // id.
  std::filesystem::create_directories(file.parent_path(), error);
  bitmap->SaveImageFile(editor->sPrintPath, kJpegQuality, kPrintWritten, kPrintNotWritten, editor,
                        false);
}

void HandPrintImageOver(const RGUIVevoMapEditor* editor) {
  // Uses the path kept on the editor, which is the one the writer was given, and passes the bare
  // file name ahead of the full path.
  const std::filesystem::path file(RStringUtils::ToUTF8(editor->sPrintPath));
  Platform::PrintImageFile(file.filename().string(), file.string());
}

bool OnSlideInResult(RGUIVevoMapEditor* editor, int id) {
  switch (id) {
    case 11001: editor->SetModified(true); return true;
    case 11002: RVevoMapNodeAppearance::ResetNavigationBarPosition(editor); return true;
    case 11003: RVevoMapSelection::HideNavigationBar(editor); return true;
    case 11004: editor->HideNodeToolBar(); return true;
    case 11005: editor->InvalidateAll(true); return true;
    case 11006:
      // Applies the theme the map already has once more; no new theme is chosen here.
      RVevoMapThemes::SetTheme(editor, editor->mapTheme, false, false, false, nullptr);
      return true;
    default: return false;
  }
}

}  // namespace

void RVevoMapSettingsCommands::SetUiScalePopup(UiScalePopup popup) { Popup() = popup; }

std::u16string RVevoMapSettingsCommands::PrintImagePath() {
  // With a data folder of /data/app this gives /data/app/.TEMP/Printing_Vevo_Map.jpg. The name is
  // fixed, so every print uses the same file, and nothing is created on disk here.
  const std::filesystem::path path = std::filesystem::path(RStringUtils::ToUTF8(
                                         RFile::GetAppDataFolder())) /
                                     ".TEMP" / "Printing_Vevo_Map.jpg";
  return RStringUtils::ToUTF16(path.string());
}

bool RVevoMapSettingsCommands::OnCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                                         void*, void*) {
  if (!editor) return false;
  if (id >= 11001 && id <= 11006) return OnSlideInResult(editor, id);
  switch (id) {
    case 3001: RVevoMapColorPickers::ShowBackgroundColorPicker(editor); return true;
    case 3002: ApplyBackgroundColor(editor); return true;
    case 3004: ResetDefaults(editor); return true;
    case 3005: RWeb::OpenSitePage(RWeb::kPlatformsPage); return true;
    case 3008: RVevoMapMainMenus::ShowSettingsMenu(editor, Live(sender)); return true;
    case 3009: ShowLanguageSelection(); return true;
    case 3010:
      if (Popup()) Popup()(Live(sender), editor);
      return true;
    case 3013:
    // Paired ids share a line and the comparison yields the value: 3013 stores true and 3014
    // false. In the pair 3017 and 3018 it is the higher id that switches on.
    case 3014: Store(u"Export", u"bGenWaterMark", id == 3013); return true;
    case 3015:
    case 3016: SetToolbarText(editor, id == 3015); return true;
    case 3017:
    case 3018: Store(kUi, kAlwaysSaveKey, id == 3018); return true;
    case 3019:
    case 3020:
    case 3021: SetContentPlacement(id, sender); return true;
    case 3022:
      RVevoMapLayout::ExpandAll(editor);
      CloseAllActionBars();
      return true;
    case 3023:
    case 3024: CloseAllActionBars(); return true;
    case 3029: StartMissingFontsDownload(); return true;
    case 3030: CloseOutline(editor); return true;
    case 3031:
    case 3057: return true;
    case 3032: StartPrint(editor); return true;
    case kPrintRendered: WritePrintImage(editor); return true;
    case kPrintRenderFailed: editor->SetWatermarkShown(false); return true;
    case kPrintWritten: HandPrintImageOver(editor); return true;
    case kPrintNotWritten: PrintFailed(); return true;
    case 3060:
      // Cleared before the prompt opens, so a value left by an earlier save does not carry over
      // into this one.
      editor->bLeaveAfterSave = 0;
      editor->PromptSaveChanges(false, 0, 0, nullptr);
      return true;
    default: return false;
  }
}
