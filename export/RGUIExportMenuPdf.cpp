// RGUIExportMenu: the paged PDF exports. Vector and outline pages are
// written by the menu's per-frame step, slice by slice, while a progress
// task shows the modal dialog and hands a cancel over; pixel pages are the
// canvas's render job (RPanelExport). The target is written only once the
// whole document is: a cancelled or failed export leaves the earlier file
// as it was.
#include <hpdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "export/RExportFile.h"
#include "export/RExportFormats.h"
#include "export/RGUIExportMenu.h"
#include "export/RGUIPagePreview.h"
#include "export/RPanelExport.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "gui/content/RGUIView.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RPanelSnapshots.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RFontDownloadManager.h"
#include "render/RFrameDamage.h"
#include "render/RGLCaps.h"
#include "render/RShaderPrograms.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"

namespace {

using F = RExportFormats;

// An A4 page of 595 by 842 points becomes about 791 by 1120 units.
constexpr float kPageUnits = 1.33f;
constexpr int64_t kSliceBudgetMs = 500;
// Checked between steps only. A single step may run up to kSliceBudgetMs, so a frame can take far
// longer than 8 ms.
constexpr int64_t kFrameBudgetMs = 8;
constexpr int64_t kTaskPauseMs = 10;
constexpr float kContentMargin = 100.0f;
constexpr int32_t kSavedId = 603;
constexpr int32_t kSaveFailedId = 604;
constexpr int32_t kPixelDoneId = 605;
constexpr int32_t kPixelFailedId = 606;
// The CJK font's download, asked for by the vector and the outline export.
constexpr int32_t kCjkFontForPagesId = 4001;
constexpr int32_t kCjkFontForPagesFailedId = 4002;
constexpr int32_t kCjkFontForPagesCancelledId = 4003;
constexpr int32_t kCjkFontForOutlineId = 4100;
constexpr int32_t kCjkFontForOutlineFailedId = 4102;
constexpr int32_t kCjkFontForOutlineCancelledId = 4103;
constexpr int32_t kModalDialog = 1;
constexpr int kEditTextType = 42;
constexpr int kContentChildType = 29;
// Compared with the sum of three channels, 0 to 765: grey 128 gives 384 and is dark, grey 129
// gives 387 and is light.
constexpr int kDarkBelow = 385;
const RColorRGBA kBlack{0, 0, 0, 255};
const RColorRGBA kWhite{255, 255, 255, 255};
const RColorRGBA kDateGrey{20, 20, 20, 255};

std::u16string Tr(const std::u16string& text) { return RLang::GetInstance().Translate(text, u""); }

int64_t Clock() { return MonotonicMilliseconds(); }

float PdfFloat(const char16_t* option, float fallback) {
  return RSettings::GetFloat(F::kSection, F::kGroup, F::Key(F::kPdf, option), fallback);
}
bool PdfBool(const char16_t* option, bool fallback) {
  return RSettings::GetBool(F::kSection, F::kGroup, F::Key(F::kPdf, option), fallback);
}

// The page in PDF units (1.33 a point), turned when asked.
void PageSize(float& w, float& h) {
  const RPageSize page = RPageSize::ReadOption(F::kPdf);
  w = page.widthPT * kPageUnits;
  h = page.heightPT * kPageUnits;
  // The option means "keep the paper's own orientation" and counts as set when nothing is stored,
  // so width and height are swapped only when it was switched off.
  if (!PdfBool(F::kOriginalOrientationOption, true)) std::swap(w, h);
}

// A fraction of the page, not a length: callers multiply it by the width or the height. Values
// under 0.01 become zero, which also skips the margin strips.
float Margins() {
  const float m = PdfFloat(F::kPageMarginsOption, 0);
  return m < 0.01f ? 0.0f : m;
}

void SetZoomNow(RGUIPanel* panel, float zoom) {
  panel->SetZoom(zoom);
  panel->SetZoomAnimated(zoom, true, false);
}

bool IsDark(const RColorRGBA& c) { return int(c.r) + c.g + c.b < kDarkBelow; }

// Coordinates are PDF's own, with y growing upwards from the bottom edge. Saving and restoring the
// graphics state keeps the fill colour from reaching what is written next. Alpha is not used.
void FillRect(_HPDF_Dict_Rec* page, const RColorRGBA& colour, float x, float y, float w, float h) {
  HPDF_Page_GSave(page);
  HPDF_Page_SetRGBFill(page, colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f);
  HPDF_Page_Rectangle(page, x, y, w, h);
  HPDF_Page_Fill(page);
  HPDF_Page_GRestore(page);
}

// The screen while a slice is written: its top and left kept, the area's
// size; snapshots withdrawn, panels drawn as off screen, and the canvas's
// fade off (none given: no fade to switch).
class SliceScope {
 public:
  // Changes global drawing state, so an instance must live only around one slice. The destructor
  // undoes it on every way out of the block.
  SliceScope(RGUIPanel* canvas, float width, float height) : m_canvas(canvas) {
    m_screen = ::GetScreenRect();
    SetScreenRect({m_screen.top, m_screen.left, m_screen.top + height, m_screen.left + width});
    UpdateShaderViewUnits();
    // Setting the fade walks every child: only a canvas that fades pays.
    m_fade = canvas != nullptr && canvas->GetFade();
    if (m_fade) canvas->SetFade(false);
    m_snapshots = SetSnapshotDrawingEnabled(false);
    RGUIPanel::SetDrawingOnScreen(false);
  }
  ~SliceScope() {
    // Set to true, not to a remembered value: one scope inside another would turn on-screen
    // drawing back on too early.
    RGUIPanel::SetDrawingOnScreen(true);
    SetSnapshotDrawingEnabled(m_snapshots);
    if (m_fade) m_canvas->SetFade(true);
    SetScreenRect(m_screen);
    UpdateShaderViewUnits();
  }

 private:
  RGUIPanel* m_canvas;
  RRectF m_screen;
  bool m_fade = false;
  bool m_snapshots = true;
};

RGUIEditTextMultiline* AsText(RGUIControl* control) {
  return control && control->ctControlType == kEditTextType
             ? static_cast<RGUIEditTextMultiline*>(control)
             : nullptr;
}

// The outline's texts: transparent, read-only, drawn from a snapshot.
void PrepareText(RGUIEditTextMultiline* text) {
  text->SetBackgroundColor(RColorRGBA{0, 0, 0, 0});
  text->SetReadOnly(true);
  text->SetUseSnapshot(true);
}

// Null for a node without a parent, whose successor has to come from vecOutlineTopLevel instead.
// For the last sub-node it relies on GetSubNode() answering null one past the end.
RGUIVevoMapNode* NextSibling(RGUIVevoMapNode* node) {
  RGUIVevoMapNode* parent = node->GetParentNode();
  if (parent == nullptr) return nullptr;
  return parent->GetSubNode(parent->GetSubNodeIndex(node) + 1);
}

// The framed-heading query of a node.
bool IsFramedHeading(const RGUIVevoMapNode* node) {
  // A node and parent that both have a shape value above 4 need bShowFrame as well; in other cases
  // a frame thickness of at least 1 decides alone.
  const RGUIVevoMapNode* parent = node->GetParentNode();
  if (node->nsNodeShape > 4 && parent && parent->nsNodeShape > 4 && !node->bShowFrame) {
    return false;
  }
  return node->fFrameThickness >= 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared pieces.

namespace {

// The common checks of a paged export. The target is not deleted: the
// document replaces it only once written completely.
bool CheckPdfTarget(const std::u16string& path) {
  // Each failed check tells the user itself, so callers just return. The extension is compared in
  // lower case, so "Plan.PDF" passes. The parent folder is created as part of the check.
  if (path.empty()) {
    ShowAlertMessage(Tr(u"No file path."));
    return false;
  }
  std::u16string extension = RFile::GetExtension(path);
  RStringUtils::MakeLower(extension);
  if (extension != u"pdf") {
    ShowAlertMessage(Tr(u"Must be a pdf."));
    return false;
  }
  if (!RFile::CreateParentFolder(path)) {
    ShowAlertMessage(Tr(u"Failed to create the file path."));
    return false;
  }
  return true;
}

// pPdfPagePreview can outlive its control, so the type and life of the control are checked before
// the cast. Callers must expect null.
RGUIPagePreview* LivePreview(RGUIControl* preview) {
  return preview && IsControlAlive(preview, RGUIPagePreview::kType)
             ? static_cast<RGUIPagePreview*>(preview)
             : nullptr;
}

}  // namespace

// The task only reports progress and passes on a cancel; pages are written by StepPdfExport().
// Page and item counts must be set before this call, since the task's thread reads them.
bool RGUIExportMenu::StartPdfExportTask() {
  // Set before the start, because the task clears it at its end and could do so before the
  // starting call returns.
  pdfState.taskRunning = true;
  RProcessRequest task;
  // The task holds this menu by pointer, so the menu has to outlive it.
  task.procedure = [this](RProcessInterface::Key key, void*) { PdfExportTask(key, this); };
  task.argument = this;
  task.cancellable = true;
  task.displayKind = kModalDialog;
  // Titled when shown: the job's thread may start a while after.
  task.title = Tr(u"Creating") + u" " + u"PDF";
  // A task that could not start does not stop the export: the frames write the pages all the same,
  // without the dialog.
  if (!StartBackgroundTask(task)) pdfState.taskRunning = false;
  return true;
}

// Loops until the state is idle, so every way an export ends must reset pdfState, or the dialog
// stays open.
void RGUIExportMenu::PdfExportTask(RProcessInterface::Key job, RGUIExportMenu* menu) {
  RPdfExportState& s = menu->pdfState;
  while (s.state != RPdfExportState::kIdle) {
    // Shut-down waits for the workers before a frame could step the
    // export again: the export is dropped, and no file is written.
    if (RGLCaps::IsQuitting()) break;
    const long long pages = s.pageCount;
    // After the last page currentPage is one past the count; the limit keeps the message from
    // showing "5 / 4".
    const long long current = std::min<long long>(s.currentPage, pages);
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%lld / %lld", current, pages);
    RProcessInterface::SetMessage(job,
                                  Tr(u"Writing page") + u" " + RStringUtils::ToUTF16(numbers));
    // Read once into a local, because the outline export changes itemCount from page to page and
    // the division below must use the number that was tested.
    const long long items = s.itemCount;
    if (items > 0 && pages > 0) {
      // Page 2 of 4 with 25 of 50 items written gives (1 * 50 + 25) * 100 = 7500; divided by 200
      // that is 37 percent.
      const unsigned long long done =
          static_cast<unsigned long long>((s.currentPage - 1) * items + s.currentItem) * 100;
      RProcessInterface::SetProgress(
          job, static_cast<int32_t>(done / static_cast<unsigned long long>(pages * items)));
    } else if (pages > 0) {
      RProcessInterface::SetProgress(job, static_cast<int32_t>(s.currentPage * 100 / pages));
    } else {
      RProcessInterface::SetIndeterminate(job, true);
    }
    // Only noted here. The next page step sees it and resets the export on the drawing side, where
    // the document is in use.
    if (RProcessInterface::IsCanceled(job)) s.cancelRequested = true;
    RDevice::Sleep(kTaskPauseMs);
  }
  RProcessInterface::SetState(job, RProcessInterface::kFinished);
  s.taskRunning = false;
}

// Called from Draw(). It moves two separate jobs on, the export and the layout of the outline
// preview, each for about 8 ms a frame but by at least one step, since the clock is read after the
// step.
void RGUIExportMenu::StepPdfExport() {
  RPdfExportState& s = pdfState;
  if (s.state != RPdfExportState::kIdle) {
    ++s.stepCounter;
    const int64_t start = Clock();
    bool more = true;
    while (more && s.state != RPdfExportState::kIdle) {
      more = s.state == RPdfExportState::kVector ? WritePdfVectorPageStep()
                                                 : WritePdfOutlinePageStep();
      if (Clock() - start >= kFrameBudgetMs) break;
    }
    // A step returns false both when it is done and when it gave up. Giving up has already made
    // the state idle, so reaching this point means that all pages are there to be saved.
    if (!more && s.state != RPdfExportState::kIdle) {
      const bool outline = s.state == RPdfExportState::kOutline;
      // Saving comes before the reset, which drops the document. The kind of export is read
      // earlier for the same reason.
      SavePdfDocument(s);
      if (outline) {
        s.Reset();
      } else {
        RestoreCanvasAfterPdfExport();
      }
    }
    // The next step needs another Draw(), so the frame is marked even when nothing on the screen
    // has moved.
    RFrameDamage::Mark();
  }
  if (pOutlineNode != nullptr) {
    const int64_t start = Clock();
    do {
      // Moves pOutlineNode on to the next node itself, or sets it to null at the end or on
      // failure, which ends the loop.
      LayoutPdfOutlineNode(pOutlineNode);
    } while (pOutlineNode != nullptr && Clock() - start < kFrameBudgetMs);
    RFrameDamage::Mark();
  }
}

// Reports through kSavedId or kSaveFailedId on each path, whether the file is written in the
// background or at once. Callers reset the document as soon as this returns, while a background
// save may still be running.
void RGUIExportMenu::SavePdfDocument(RPdfDocument& document) {
  // A document without pages is refused by readers: a failure. The
  // sharing folder may not exist yet.
  if (document.GetPageCount() == 0 || sTargetPath.empty() ||
      !RFile::CreateParentFolder(sTargetPath)) {
    OnCommand(kSaveFailedId, this, nullptr, nullptr);
    return;
  }
  // Writing a large document takes seconds: frames go on meanwhile.
  if (document.StartBackgroundSave(sTargetPath, Tr(u"Generating PDF"), this, kSavedId,
                                   kSaveFailedId)) {
    return;
  }
  // Reached when no background save could be started: the file is then written here, and the frame
  // waits for it.
  OnCommand(document.SaveToFile(sTargetPath) ? kSavedId : kSaveFailedId, this, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Vector pages.

bool RGUIExportMenu::ExportPdfPages() {
  const std::u16string folder = RFile::GetAppDataFolder() + u"/.TEMP/PDFExport";
  RFile::DeleteFolder(folder);
  RFile::CreateFolderTree(folder);
  if (pCanvas != nullptr && IsControlAlive(pCanvas) && pCanvas->UsesCjkFont() &&
      !RFontDownloadManager::IsFontFileAvailable(RFontDownloadManager::kCjkFontTrueType)) {
    RFontDownloadManager::GetInstance().RequestDownload(
        RFontDownloadManager::kCjkFontTrueType, kCjkFontForPagesId, kCjkFontForPagesFailedId,
        kCjkFontForPagesCancelledId, this);
    return true;
  }
  ExportPdfPaged();
  return true;
}

// Remembers the canvas's layout, fits the canvas to the printable part of a page and works out the
// page grid. The canvas itself is borrowed until RestoreCanvasAfterPdfExport(), so its values must
// be saved before the first change.
bool RGUIExportMenu::ExportPdfPaged() {
  if (!CheckPdfTarget(sTargetPath)) return false;
  if (pCanvas == nullptr || !IsControlAlive(pCanvas)) return false;
  RGUIPanel* canvas = pCanvas;
  RPdfExportState& s = pdfState;
  s.Reset();
  s.state = RPdfExportState::kVector;
  s.savedRect = {canvas->iRelativeY, canvas->iRelativeX, canvas->iRelativeY + canvas->iHeight,
                 canvas->iRelativeX + canvas->iWidth};
  s.savedZoom = canvas->GetZoomValue();
  s.savedOffsetX = canvas->GetContentOffsetX();
  s.savedOffsetY = canvas->GetContentOffsetY();
  s.savedMarginX = canvas->fContentMarginX;
  s.savedMarginY = canvas->fContentMarginY;
  s.savedAllowVertical = canvas->GetAllowVerticalScroll();
  s.savedAllowHorizontal = canvas->GetAllowHorizontalScroll();
  s.savedFade = canvas->GetFade();

  float W = 0, H = 0;
  PageSize(W, H);
  s.pageSize = RPageSize::ReadOption(F::kPdf);
  s.pageWidth = W;
  s.pageHeight = H;
  s.currentItem = 0;
  s.itemCount = canvas->GetChildCount();
  const float m = Margins();
  // The margin is taken off on both sides: a width of 800 with 0.05 leaves 720.
  s.printableWidth = W - 2 * m * W;
  s.printableHeight = H - 2 * m * H;

  // The nodes keep their places at any canvas size: only the canvas's own
  // layout follows the page (a whole pass would update every node).
  canvas->SetPosition(0, 0);
  canvas->SetSize(W, H);
  canvas->UpdateOwnLayout();
  // Measured twice, for the whole page and then for the printable part; the ratio of the two
  // limits corrects the user's scale for the space lost to margins. Both need UpdateOwnLayout()
  // after the new size.
  const float z1 = canvas->GetZoomOutLimit();
  canvas->SetSize(s.printableWidth, s.printableHeight);
  canvas->UpdateOwnLayout();
  const float z2 = canvas->GetZoomOutLimit();
  s.contentMargin = kContentMargin;
  // With limits of 0.5 and 0.4 and a scale option of 1, pageScale is 1.25. 1 / 1.25 = 0.8 exceeds
  // 0.4, so the zoom is 0.4. With an option of 4 pageScale is 5 and the zoom becomes 0.2.
  s.pageScale = z1 / z2 * PdfFloat(F::kZoomScaleOption, 1.0f);
  s.zoom = std::min(1.0f / s.pageScale, z2);
  SetZoomNow(canvas, s.zoom);
  // Read back because the steps, the bounds and the page count must use the zoom the canvas really
  // took.
  s.zoom = canvas->GetZoomValue();
  canvas->SetContentMargins(kContentMargin, kContentMargin);
  canvas->SetAllowVerticalScroll(false);
  canvas->SetAllowHorizontalScroll(false);
  canvas->SetFade(false);
  canvas->UpdateOwnLayout();

  s.contentRect = canvas->GetChildrenBounds(s.zoom, kContentMargin, kContentMargin);
  const RPointF origin = canvas->GetContentMin();
  s.contentOriginX = origin.x;
  s.contentOriginY = origin.y;
  s.pageOffsetX = s.pageOffsetY = 0;
  const float cw = s.contentRect.right - s.contentRect.left;
  const float ch = s.contentRect.bottom - s.contentRect.top;
  // Columns times rows, each at least 1, so empty content still makes one page. Content of 1500 by
  // 900 on a printable area of 720 by 1000 needs 3 columns and 1 row.
  s.pageCount = static_cast<int>(std::max(1.0, std::ceil(double(cw) / s.printableWidth)) *
                                 std::max(1.0, std::ceil(double(ch) / s.printableHeight)));
  s.currentPage = 1;
  StartPdfExportTask();
  return true;
}

// Writes one slice of the current page. True asks for another step; false with the state unchanged
// means finished, and false after the restore means cancelled or failed, with nothing to save.
bool RGUIExportMenu::WritePdfVectorPageStep() {
  RPdfExportState& s = pdfState;
  if (s.currentPage > s.pageCount) return false;
  if (s.cancelRequested || pCanvas == nullptr || !IsControlAlive(pCanvas)) {
    RestoreCanvasAfterPdfExport();
    return false;
  }
  RGUIPanel* canvas = pCanvas;
  const float W = s.pageWidth;
  const float H = s.pageHeight;
  const float m = Margins();
  _HPDF_Dict_Rec* page = nullptr;
  // Item 0 marks the start of a page, which needs a new PDF page and its background. Later slices
  // go on with the last page of the document.
  if (s.currentItem == 0) {
    page = s.AddPage(W, H);
    if (page == nullptr) {
      RestoreCanvasAfterPdfExport();
      return false;
    }
    FillRect(page, canvas->GetBackgroundColor(), 0, 0, W, H);
  } else {
    page = s.GetPage(s.GetPageCount() - 1);
  }

  // Size, zoom and scrolling are set again for each slice, because whole frames pass between the
  // steps and may have changed them.
  canvas->SetSize(s.printableWidth, s.printableHeight);
  SetZoomNow(canvas, s.zoom);
  // Setting them asks for a rebuild, and the frame's pass would then update
  // every node again: only when something else changed them.
  if (canvas->fContentMarginX != s.contentMargin || canvas->fContentMarginY != s.contentMargin)
    canvas->SetContentMargins(s.contentMargin, s.contentMargin);
  canvas->SetAllowVerticalScroll(false);
  canvas->SetAllowHorizontalScroll(false);
  // Moves the page's part of the content into view: the content's own origin plus the offset of
  // this page in the grid.
  canvas->SetScrollPositionImmediate(s.contentOriginX + s.pageOffsetX,
                                     s.contentOriginY + s.pageOffsetY);
  // The printable area of the page; content reaches its edges.
  RRectF area{m * H, m * W, m * H + s.printableHeight, m * W + s.printableWidth};
  {
    SliceScope scope(canvas, area.right - area.left, area.bottom - area.top);
    // Returns the item to go on with, so a page that takes more than the slice's time is continued
    // by the next step.
    s.currentItem = canvas->ExportPdfSlice(area, 1.0f, s.currentItem, kSliceBudgetMs,
                                           s.GetImageCache(), s.GetDocHandle(), s.GetPageHandle());
  }
  if (s.currentItem >= canvas->GetChildCount()) {
    // Content may reach beyond the printable area, so the margins are painted over it in white
    // once the page is complete. With H at 1000 and a margin of 0.05 the top strip runs from 950
    // to 1001.
    if (m > 0) {
      // One unit past the page's edges: content written beyond them must
      // not show where a reader rounds the page up to whole pixels.
      FillRect(page, kWhite, -1, H - m * H, W + 2, m * H + 1);
      FillRect(page, kWhite, -1, -1, W + 2, m * H + 1);
      FillRect(page, kWhite, -1, m * H, m * W + 1, H - 2 * m * H);
      FillRect(page, kWhite, W - m * W, m * H, m * W + 1, H - 2 * m * H);
    }
    const float cw = s.contentRect.right - s.contentRect.left;
    const float ch = s.contentRect.bottom - s.contentRect.top;
    const bool last =
        s.pageOffsetX + s.printableWidth >= cw && s.pageOffsetY + s.printableHeight >= ch;
    if (!last) {
      // Column by column or row by row. Content of 1400 by 1900 on 720 by 1000 is visited at
      // (0,0), (0,1000), (720,0), (720,1000) in column order; in row order the middle two change
      // places.
      if (PdfBool(F::kColumnMajorOption, true)) {
        if (s.pageOffsetY + s.printableHeight < ch) {
          s.pageOffsetY += s.printableHeight;
        } else {
          s.pageOffsetY = 0;
          s.pageOffsetX += s.printableWidth;
        }
      } else if (s.pageOffsetX + s.printableWidth < cw) {
        s.pageOffsetX += s.printableWidth;
      } else {
        s.pageOffsetX = 0;
        s.pageOffsetY += s.printableHeight;
      }
    }
    // After the last page this exceeds pageCount, which is what makes the next step return false.
    ++s.currentPage;
    s.currentItem = 0;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Pixel pages.

bool RGUIExportMenu::ExportPdfAdvanced() {
  const std::u16string folder = RFile::GetAppDataFolder() + u"/.TEMP/PDFExport";
  RFile::DeleteFolder(folder);
  RFile::CreateFolderTree(folder);
  pixelPdf.Reset();
  if (pCanvas == nullptr || !IsControlAlive(pCanvas)) return true;
  StartPanelRenderJob(pCanvas, PdfFloat(F::kZoomScaleOption, 1.0f), kPixelDoneId, kPixelFailedId,
                      this, 500, true, false, &pixelPdf, true);
  return true;
}

// ---------------------------------------------------------------------------
// The outline.

bool RGUIExportMenu::ExportPdfOutline(bool checkCjkFont) {
  if (RExportFile::LiveEditor(pSourceEditor) != nullptr && pOutlineNode != nullptr) {
    ShowAlertMessage(Tr(u"Please wait for the preview to finish."));
    return false;
  }
  if (checkCjkFont && pCanvas != nullptr && IsControlAlive(pCanvas) && pCanvas->UsesCjkFont() &&
      !RFontDownloadManager::IsFontFileAvailable(RFontDownloadManager::kCjkFontTrueType)) {
    RFontDownloadManager::GetInstance().RequestDownload(
        RFontDownloadManager::kCjkFontTrueType, kCjkFontForOutlineId, kCjkFontForOutlineFailedId,
        kCjkFontForOutlineCancelledId, this);
    return true;
  }
  RPdfExportState& s = pdfState;
  s.Reset();
  RGUIPagePreview* preview = LivePreview(pPdfPagePreview);
  if (preview == nullptr) return false;
  if (!CheckPdfTarget(sTargetPath)) return false;
  s.state = RPdfExportState::kOutline;
  s.currentItem = 0;
  // A provisional count for the progress display: each page replaces it with the number of its own
  // controls.
  s.itemCount = pCanvas && IsControlAlive(pCanvas) ? pCanvas->GetChildCount() : 0;
  s.pageSize = RPageSize::ReadOption(F::kPdf);
  PageSize(s.pageWidth, s.pageHeight);
  s.pageScale = 1;
  s.zoom = 1;
  if (pCanvas && IsControlAlive(pCanvas)) s.contentRect = pCanvas->GetChildrenBounds(1, 0, 0);
  s.pageCount = preview->GetPageCount();
  s.currentPage = 1;
  StartPdfExportTask();
  return false;
}

// Each preview page becomes one PDF page, written in slices like the vector pages, but the canvas
// is not moved or resized.
bool RGUIExportMenu::WritePdfOutlinePageStep() {
  RPdfExportState& s = pdfState;
  // No preview pages: handed to the save, which fails without pages.
  if (s.pageCount <= 0) return false;
  if (s.currentPage >= s.pageCount && s.currentItem >= s.itemCount) return false;
  RGUIPagePreview* preview = LivePreview(pPdfPagePreview);
  RGUIPanel* content = preview ? preview->GetPageContent(s.currentPage - 1) : nullptr;
  // The reset makes the state idle, so StepPdfExport() saves nothing. A preview that has been
  // deleted in the meantime ends the export the same way.
  if (s.cancelRequested || content == nullptr) {
    s.Reset();
    return false;
  }
  if (s.currentItem == 0) {
    if (s.AddPage(s.pageWidth, s.pageHeight) == nullptr) {
      s.Reset();
      return false;
    }
    s.itemCount = content->GetChildCount();
  }
  RRectF area{0, 0, content->iHeight, content->iWidth};
  {
    // The page's controls are written, not the map's: the map's fade,
    // which would cost a walk over every node a slice, stays as it is.
    RGUIPanel* faded = pCanvas && IsControlAlive(pCanvas) ? nullptr : content;
    SliceScope scope(faded, content->iWidth, content->iHeight);
    // The page's own place: the content panel is written at the page's
    // origin, its margins around it.
    const RRectF margins = GetExportPageMargins(F::kPdf, s.pageWidth, s.pageHeight);
    // Taking off the panel's own position cancels its place within the preview, so the page's
    // content begins exactly at the margins.
    area = {margins.top - content->iRelativeY, margins.left - content->iRelativeX,
            margins.top - content->iRelativeY + content->iHeight,
            margins.left - content->iRelativeX + content->iWidth};
    s.currentItem = content->ExportPdfSlice(area, 1.0f, s.currentItem, kSliceBudgetMs,
                                            s.GetImageCache(), s.GetDocHandle(),
                                            s.GetPageHandle());
  }
  if (s.currentItem < s.itemCount) return true;
  ++s.currentPage;
  s.currentItem = 0;
  // False after the last page leaves the state at kOutline, which StepPdfExport() takes as the
  // sign to save.
  return s.currentPage <= s.pageCount;
}

// Starts the outline preview over with the current settings. At a zoom of 1 the first line begins
// at y 7 and the indent is 28. False means that there is no live preview to fill.
bool RGUIExportMenu::LoadPdfPageOptions() {
  const float zoom = PdfFloat(F::kZoomScaleOption, 1.0f);
  const float u = 7 * zoom;
  fOutlineNextY = u;
  fOutlineIndentX = 4 * u;
  RGUIPagePreview* preview = LivePreview(pPdfPagePreview);
  if (preview == nullptr) return false;
  preview->ClearPages();
  // An unfinished layout is dropped here; its node must not go on filling the cleared pages.
  pOutlineNode = nullptr;
  iOutlineLaidOut = 0;
  vecOutlineTopLevel.clear();
  if (RGUIVevoMapEditor* editor = RExportFile::LiveEditor(pSourceEditor)) {
    vecOutlineTopLevel = editor->GetTopLevelNodesInOrder();
    if (!vecOutlineTopLevel.empty()) {
      pOutlineNode = vecOutlineTopLevel.front();
      // The first node is laid out at once and the others by StepPdfExport(), a few per frame.
      LayoutPdfOutlineNode(pOutlineNode);
    }
  }
  return true;
}

// Lays out one node and then chooses the next, depth first. Position and indent live in the menu's
// fields, so the work can stop after any node and go on in a later frame. The node's controls are
// cloned, and the map's own ones are left unchanged.
void RGUIExportMenu::LayoutPdfOutlineNode(RGUIVevoMapNode* node) {
  RGUIPagePreview* preview = LivePreview(pPdfPagePreview);
  if (preview == nullptr || node == nullptr) {
    pOutlineNode = nullptr;
    return;
  }
  float W = 0, H = 0;
  PageSize(W, H);
  const float z = PdfFloat(F::kZoomScaleOption, 1.0f);
  const float t = 30 * z;
  const float u = 7 * z;
  const RRectF margins = GetExportPageMargins(F::kPdf, W, H);
  const RColorRGBA background =
      pCanvas && IsControlAlive(pCanvas) ? pCanvas->GetBackgroundColor() : kWhite;
  const bool dark = IsDark(background);
  const RColorRGBA textColour = dark ? kWhite : kBlack;
  // Starting a page also puts the writing position back to the top; callers must take the returned
  // page, because their old pointer still names the previous one.
  auto newPage = [&]() {
    RGUIPanel* page = preview->AddPage(W, H, margins);
    page->SetBackgroundColor(background);
    fOutlineNextY = u;
    return page;
  };
  auto outOfMemory = [&]() {
    pOutlineNode = nullptr;
    preview->ClearPages();
    ShowAlertMessage(Tr(u"Out of Memory"));
  };
  auto makeText = [&](const std::u16string& text, float height, const RColorRGBA& colour) {
    auto* control = new RGUIEditTextMultiline(true);
    control->SetText(text.c_str());
    control->SetTextHeight(height);
    control->SetTextColor(colour);
    PrepareText(control);
    return control;
  };

  const int depth = node->GetDepth();
  // A root with at least two sub-nodes gets a title page with the date. A root with one or none is
  // treated as ordinary content below.
  if (depth == 0 && node->GetSubNodeCount() > 1) {
    RGUIPanel* page = newPage();
    const float pw = page->iWidth;
    const float ph = page->iHeight;
    RGUIEditTextMultiline* title = nullptr;
    if (RGUIControl* source = RVevoMapNodeGeometry::GetNodeTitleControl(node)) {
      RGUIControl* clone = RGUIControl::Clone(source);
      if (clone == nullptr) {
        outOfMemory();
        return;
      }
      title = AsText(clone);
      if (title == nullptr) {
        // A title that is not a text is not placed on the page, so nobody else would delete its
        // clone.
        delete clone;
      } else {
        PrepareText(title);
        title->SetTextHeight(50 * z);
        title->SetSizeLimits(true, 0, 100, pw - 2 * u, title->GetTextHeight(), ph - 2 * u, 10000,
                             false);
        title->SetAlignment(1);
        title->SetTextColor(dark ? kWhite : kBlack);
        page->AddChild(title, page->GetChildCount());
        title->Update();
        // Raised by one text height above the middle to leave room for the date underneath.
        title->SetPosition((pw - title->iWidth) / 2,
                           (ph - title->iHeight) / 2 - title->GetTextHeight());
      }
    }
    RGUIEditTextMultiline* date =
        makeText(RTime::FormatNow("%b %d, %Y"), t, dark ? kWhite : kDateGrey);
    date->SetSizeLimits(true, 0, 100, pw - 2 * u, t, ph - 2 * u, 10000, false);
    date->SetAlignment(1);
    page->AddChild(date, page->GetChildCount());
    date->Update();
    // Below the title if there is one, otherwise just under the middle of the page.
    const float dateY = title ? title->iRelativeY + title->iHeight + 2 * u : ph / 2 + 2 * u;
    date->SetPosition((pw - date->iWidth) / 2, dateY);
    if (preview->GetPageCount() == 1) preview->RequestZoomToFit(false);
  } else {
    RGUIPanel* page = preview->GetLastPageContent();
    if (page == nullptr) page = newPage();
    const bool heading = depth == 1;
    bool firstContent = true;
    for (int i = 0; i < node->GetChildCount(); ++i) {
      RGUIControl* child = node->GetChild(i);
      if (child == nullptr || child->ctControlType != kContentChildType) continue;
      RGUIControl* content = child->GetChild(0);
      if (content == nullptr) continue;
      RGUIControl* clone = RGUIControl::Clone(content);
      if (clone == nullptr) {
        outOfMemory();
        return;
      }
      // Scaled before the limits and the height are worked out, since both depend on the text
      // height.
      clone->SetTextHeight(clone->GetTextHeight() * z);
      const float pw = page->iWidth;
      const float ph = page->iHeight;
      RGUIEditTextMultiline* text = AsText(clone);
      if (text != nullptr) {
        PrepareText(text);
        const float width = heading ? pw : pw - (fOutlineIndentX + u);
        // The heading's text grows by half further down, and this minimum already allows for it.
        const float minHeight =
            heading ? text->GetTextHeight() * 1.5f + u : text->GetTextHeight();
        text->SetSizeLimits(true, 0, width, width, minHeight, ph, 10000, false);
        text->SetAlignment(0);
        if (heading) {
          text->SetAlignment(1);
          text->SetTextHeight(text->GetTextHeight() * 1.5f);
          text->SetBoldRange(true, 0, text->GetTextLength());
        }
        text->Update();
      } else {
        clone->SetTextColor(textColour);
      }
      const bool pageEmpty = page->GetChildCount() == 0;
      bool breakPage = false;
      if (heading && firstContent) {
        RGUIVevoMapNode* parent = node->GetParentNode();
        const bool firstSub = parent == nullptr || parent->GetSubNodeIndex(node) == 0;
        // A heading opens a new page unless three things hold together: it is not the first
        // sub-node, the current page is empty, and it has no sub-nodes of its own.
        breakPage = !(!firstSub && pageEmpty && node->GetSubNodeCount() == 0);
      } else {
        // Content starting at 900 with a height of 150 does not fit a page of 1000 and goes to the
        // next one.
        breakPage = fOutlineNextY + clone->iHeight > ph;
      }
      if (breakPage) page = newPage();
      const float x = heading ? 0 : fOutlineIndentX;
      const float y = heading && firstContent ? 0 : fOutlineNextY;
      page->AddChild(clone, page->GetChildCount());
      clone->SetPosition(x, y);
      if (heading && firstContent && text != nullptr) {
        // An unframed heading gets a thin line under it, a framed one a box around its text. Both
        // are followed by an extra gap: at a zoom of 1 on a new page, a heading 45 high has its
        // line at y 52 and the next content at 66.
        if (!IsFramedHeading(node)) {
          auto* rule = new RGUIView(true);
          rule->backShape.SetTypeAndCorners(RGUIShape::kRect, 0, 0, 0, 0);
          rule->backShape.cBackColor = textColour;
          rule->backShape.cFrameColor = textColour;
          rule->SetSize(page->iWidth - 4 * u, 2);
          rule->SetPosition(2 * u, clone->iHeight + u);
          page->AddChild(rule, page->GetChildCount());
        } else {
          text->SetBackShape(RGUIShape::kRect, background, textColour, background, background,
                             false, 2, 10, 0, 0, 0);
        }
        fOutlineNextY += u;
      }
      // Only the node's first content is labelled, so several contents of one node share a single
      // number or bullet.
      if (firstContent && depth >= 2 && text != nullptr && text->GetSignificance() == 1) {
        RGUIVevoMapNode* parent = node->GetParentNode();
        const int k = parent ? parent->GetSubNodeIndex(node) + 1 : 1;
        // The second sub-node is "II." at depth 2 and "2." at depth 3. Deeper levels get a bullet:
        // a filled ellipse at depth 4, a hollow one at 5 and a filled rectangle beyond.
        if (depth == 2 || depth == 3) {
          const std::u16string label =
              (depth == 2 ? RStringUtils::ToRoman(static_cast<unsigned>(k))
                          : RStringUtils::UInt64ToString(static_cast<uint64_t>(k))) +
              u".";
          RGUIEditTextMultiline* number = makeText(label, text->GetTextHeight(), textColour);
          number->SetSizeLimits(true, 0, 10, 2 * t, text->GetTextHeight(), ph, 1, false);
          number->SetAlignment(1);
          number->SetBoldRange(true, 0, number->GetTextLength());
          page->AddChild(number, page->GetChildCount());
          number->Update();
          // Placed by its measured width, so labels of different lengths all end the same distance
          // before the text.
          number->SetPosition(x - u - number->iWidth, y);
        } else {
          auto* bullet = new RGUIView(true);
          const bool hollow = depth == 5;
          const RColorRGBA ink = dark ? kWhite : kBlack;
          const RColorRGBA paper = dark ? kBlack : kWhite;
          bullet->backShape.SetTypeAndCorners(depth <= 5 ? RGUIShape::kEllipse : RGUIShape::kRect,
                                              0, 0, 0, 0);
          bullet->backShape.cBackColor = hollow ? paper : ink;
          bullet->backShape.cFrameColor = ink;
          bullet->SetSize(u, u);
          const float lineHeight = text->GetTextHeight();
          // Centred on the first line of text, not on the whole block: a line height of 20 and a
          // bullet of 7 give an offset of 6.5.
          bullet->SetPosition(x - 2 * u - u, y + (lineHeight - u) / 2);
          page->AddChild(bullet, page->GetChildCount());
        }
      }
      fOutlineNextY += clone->iHeight + u;
      firstContent = false;
    }
  }

  // The next node: down into the sub-nodes, on to a sibling, or up.
  ++iOutlineLaidOut;
  RGUIVevoMapNode* next = nullptr;
  if (node->GetSubNodeCount() > 0) {
    next = node->GetSubNode(0);
    // Headings are placed without the indent, so it grows from depth 1 on: at a zoom of 1 it is 58
    // for depth 2 and 88 for depth 3.
    if (depth >= 1) fOutlineIndentX += t;
  } else if ((next = NextSibling(node)) == nullptr) {
    RGUIVevoMapNode* current = node;
    // Climbs until an ancestor has a following sibling, giving back one indent step per level:
    // from the last node at depth 3 to the next at depth 2 it goes from 88 to 58.
    while (current != nullptr) {
      if (current->GetParentNode() == nullptr) {
        auto at = std::find(vecOutlineTopLevel.begin(), vecOutlineTopLevel.end(), current);
        next = at != vecOutlineTopLevel.end() && at + 1 != vecOutlineTopLevel.end() ? *(at + 1)
                                                                                   : nullptr;
        // A new top-level tree begins with the starting indent, which also undoes the step taken
        // off on the way from a heading to its root.
        fOutlineNextY = u;
        fOutlineIndentX = 4 * u;
        break;
      }
      fOutlineIndentX -= t;
      current = current->GetParentNode();
      if (current->GetParentNode() != nullptr && (next = NextSibling(current)) != nullptr) break;
    }
  }
  pOutlineNode = next;
  RGUIVevoMapEditor* editor = RExportFile::LiveEditor(pSourceEditor);
  // At least 1, because the progress below divides by it and an editor may report no nodes.
  const uint32_t total = editor ? std::max<uint32_t>(1, editor->uNodeCount) : 1;
  // The end is reported as 100 outright, so the display finishes even if the count of nodes laid
  // out does not match the editor's total.
  preview->SetProgress(next == nullptr ? 100
                                       : static_cast<int>(iOutlineLaidOut * 100 / total));
}
