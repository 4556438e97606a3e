// RGUIExportMenu: the SVG file, the start of picture exports (through the
// save dialog or into the sharing folder), the editor's state around a
// picture, the page margins, the canvas after a vector PDF export and the
// result message.
#include <algorithm>
#include <set>

#include "export/RExportFile.h"
#include "export/RExportFormats.h"
#include "export/RGUIExportMenu.h"
#include "export/RPanelExport.h"
#include "foundation/RAppClock.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RSpriteTextFormat.h"
#include "render/RSvgDocument.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/editor/RVevoMapDrawing.h"

namespace {

using F = RExportFormats;

constexpr int32_t kOpenFolderId = 2002;
constexpr int32_t kPickedImagePathId = 2003;
constexpr int32_t kSharedId = 2011;
constexpr int32_t kShareFailedId = 2012;
// Serves twice in ExportForSharing(): as the window in which an edit counts as recent and as the
// delay then given to the render job.
constexpr int64_t kRecentWorkMs = 500;
constexpr uint64_t kResultMs = 10000;
constexpr uint64_t kFailureMs = 5000;
constexpr int kFloatingBar = 1;

std::u16string Tr(const std::u16string& text) { return RLang::GetInstance().Translate(text, u""); }

// A range test: it holds only while the picture formats keep consecutive values from kJpg to kPdf,
// so a format placed between them is accepted too.
bool IsPictureFormat(int format) { return format >= F::kJpg && format <= F::kPdf; }

bool ClearBackground() {
  return RSettings::GetBool(F::kSection, F::kGroup, F::kClearBackgroundOption,
                            F::kClearBackgroundDefault);
}

}  // namespace

bool RGUIExportMenu::ExportSvgFile() {
  if (!RExportFile::Prepare(sTargetPath, u"svg")) return false;
  if (pCanvas == nullptr || !IsControlAlive(pCanvas)) return false;
  const bool showBackground = pCanvas->GetShowBackground();
  const RColorRGBA background =
      ClearBackground() ? RSpriteTextFormat::kNoColor : pCanvas->GetBackgroundColor();
  // The canvas's own background stays off while it is rendered; the colour goes to the writer
  // separately, as `background`, and is kNoColor when a clear background is chosen.
  pCanvas->SetShowBackground(false);
  std::set<std::u16string> fonts;
  std::unique_ptr<RSvgDocument> svg = RHtmlWriter::RenderPicture(pCanvas, background, fonts);
  // Put back before the result is looked at, so a null document also leaves the canvas as it was.
  pCanvas->SetShowBackground(showBackground);
  pCanvas->InvalidateAll(false);
  return svg != nullptr && svg->SaveToFile(sTargetPath);
}

// True means that the save dialog was asked for, not that a picture exists: the dialog gets
// kPickedImagePathId and this menu to answer to.
bool RGUIExportMenu::ExportImage(int format) {
  if (!IsPictureFormat(format)) return false;
  const std::u16string extension =
      RSettings::GetString(F::kSection, F::kGroup, F::kExtensionKey, u"jpg");
  const std::u16string name = RFile::GetFileName(sFileName) + u"." + extension;
  RFile::PickSaveAsFile(kPickedImagePathId, 0, this, u"ExportImage",
                        RFile::GetSpecialFolder(RFile::kFolderPictures), name, u"",
                        std::u16string(u"Image Files") + u"|*.jpg;*.jpeg;*.jfif;*.jpe;*.png;*.tga;*.bmp;*.pdf");
  return true;
}

// Stores the size in pixels that belongs to a scale: the children's bounds at zoom 1, with margins
// of 100, times the scale. Bounds of 800 by 600 at scale 2 give 1600 by 1200. Without a live
// canvas the stored width and height keep their earlier values, and only quality and scale are
// written.
void RGUIExportMenu::StoreImageExportOptions(float scale) {
  RSettings::SetInt(F::kSection, F::kGroup, F::kQualityKey, 0);
  if (pCanvas != nullptr && IsControlAlive(pCanvas)) {
    const RRectF bounds = pCanvas->GetChildrenBounds(1.0f, 100.0f, 100.0f);
    RSettings::SetFloat(F::kSection, F::kGroup, F::kTargetWidthKey,
                        (bounds.right - bounds.left) * scale);
    RSettings::SetFloat(F::kSection, F::kGroup, F::kTargetHeightKey,
                        (bounds.bottom - bounds.top) * scale);
  }
  RSettings::SetFloat(F::kSection, F::kGroup, F::kScaleKey, scale);
}

// Switches the editor to its export look first, then starts a render job on the canvas. True means
// the job was started; its outcome comes to this menu as kSharedId or kShareFailedId.
bool RGUIExportMenu::ExportForSharing(int format) {
  if (!IsPictureFormat(format)) return false;
  RGUIVevoMapEditor* editor = RExportFile::LiveEditor(pSourceEditor);
  if (editor != nullptr) PrepareEditorForExport();
  const std::u16string folder = RFile::GetAppDataFolder() + u"/.TEMP/Sharing";
  if (!RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
  sTargetPath = folder + u"/" + RFile::GetFileName(sFileName) + u"." +
                RSettings::GetString(F::kSection, F::kGroup, F::kExtensionKey, u"");
  const int64_t now = RAppClock::GetFrameTime();
  // An edit 200 ms ago delays the job by 500 ms, one 501 ms ago not at all. Without a live editor
  // there is no delay.
  const int64_t delay =
      editor != nullptr && now - editor->GetActivityTime() <= kRecentWorkMs ? kRecentWorkMs : 0;
  // The clear background option is ignored for JPEG, which has no transparency, and for BMP: both
  // keep the canvas's background whatever is stored.
  const bool background = !(ClearBackground() && format != F::kJpg && format != F::kBmp);
  if (!RSettings::GetBool(F::kSection, F::kGroup, F::kDropShadowOption, F::kDropShadowDefault)) {
    RVevoMapDrawing::SetShadowsEnabled(false);
  }
  if (pCanvas == nullptr || !IsControlAlive(pCanvas)) return false;
  StartPanelRenderJob(pCanvas, RSettings::GetFloat(F::kSection, F::kGroup, F::kScaleKey,
                                                   F::kScaleDefault),
                      kSharedId, kShareFailedId, this, delay, background, false, nullptr, true);
  return true;
}

// Pairs with RestoreEditorAfterExport(). The mode must be read before EnterViewMode() changes it;
// a second call before the restore would record view mode and lose the edit mode to return to.
void RGUIExportMenu::PrepareEditorForExport() {
  RGUIVevoMapEditor* editor = RExportFile::LiveEditor(pSourceEditor);
  if (editor == nullptr) return;
  bEditorWasInEditMode = editor->IsEditMode();
  editor->EnterViewMode();
  editor->SetWatermarkShown(true);
  editor->SetExportMark(true);
}

// The editor may have been closed during the export, so it is looked up again. Edit mode comes
// back only if PrepareEditorForExport() found it on.
void RGUIExportMenu::RestoreEditorAfterExport() {
  RGUIVevoMapEditor* editor = RExportFile::LiveEditor(pSourceEditor);
  if (editor == nullptr) return;
  if (bEditorWasInEditMode) editor->EnterEditMode();
  editor->SetWatermarkShown(false);
  editor->SetExportMark(false);
}

// The stored margin is a fraction of the page, and the result is ordered top, left, bottom, right.
// With 0.05 on a page of 800 by 1000, top and bottom are 50, left and right 40. Fractions below
// 0.01 count as none.
RRectF RGUIExportMenu::GetExportPageMargins(int format, float w, float h) {
  float m = RSettings::GetFloat(F::kSection, F::kGroup, F::Key(format, F::kPageMarginsOption), 0);
  if (m < 0.01f) m = 0;
  return RRectF{m * h, m * w, m * h, m * w};
}

// Returns false when no export is under way. With a dead canvas there is nothing to put back, but
// the state is still reset, which also ends the progress task's loop.
bool RGUIExportMenu::RestoreCanvasAfterPdfExport() {
  RPdfExportState& s = pdfState;
  if (s.state == RPdfExportState::kIdle) return false;
  if (pCanvas != nullptr && IsControlAlive(pCanvas)) {
    RGUIPanel* canvas = pCanvas;
    canvas->SetAllowHorizontalScroll(s.savedAllowHorizontal);
    canvas->SetAllowVerticalScroll(s.savedAllowVertical);
    canvas->SetFade(s.savedFade);
    canvas->SetPosition(s.savedRect.left, s.savedRect.top);
    canvas->SetSize(s.savedRect.right - s.savedRect.left, s.savedRect.bottom - s.savedRect.top);
    canvas->SetContentMargins(s.savedMarginX, s.savedMarginY);
    canvas->SetZoom(s.savedZoom);
    canvas->SetZoomAnimated(s.savedZoom, true, true);
    canvas->InvalidateAll(false);
    // The nodes kept their places and were not touched by the export: only
    // the canvas's own layout follows its size and zoom back.
    canvas->UpdateOwnLayout();
    // The scroll position goes last, after the size, zoom and layout it refers to. Offsets and
    // scroll positions have opposite signs: a saved offset of -120 is restored as position 120.
    canvas->SetScrollPositionImmediate(-s.savedOffsetX, -s.savedOffsetY);
  }
  s.Reset();
  return true;
}

// The success message stays twice as long as the failure, 10 against 5 seconds, since it carries a
// button whose press reports kOpenFolderId.
void RGUIExportMenu::ShowExportResult(bool success) {
  if (success) {
    ShowActionBarWithButton(Tr(u"File saved successfully. Open folder?"), Tr(u"Open"),
                            kOpenFolderId, this, kResultMs, true, 0, false, 0);
  } else {
    ShowActionBarMessage(Tr(u"Export failed"), kFloatingBar, kFailureMs);
  }
}
