#include "export/RPanelExport.h"

#include <hpdf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "export/RExportFormats.h"
#include "export/RPageSize.h"
#include "export/RPdfPngImage.h"
#include "export/RPdfDocument.h"
#include "foundation/RAppClock.h"
#include "foundation/RAppLock.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RPanelSnapshots.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RBitmap.h"
#include "render/RGLCaps.h"
#include "render/ROffscreenRender.h"
#include "render/RPngWriter.h"
#include "render/RTexture.h"
#include "render/RSpritePathAdvance.h"
#include "vevomap/document/RGUIDocumentEditor.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapNode.h"

namespace {

constexpr int64_t kStepSpacingMs = 200;
constexpr int64_t kImageWaitMs = 5000;
constexpr int64_t kTaskPauseMs = 50;
constexpr double kMemoryShare = 0.667;
constexpr float kShrink = 0.8f;
// Pixel pages: page points to units (4/3 in single precision).
constexpr float kPixelPageUnits = 1.3333334f;
constexpr float kMostPageScale = 2.0f;
constexpr float kPageMeasureScale = 0.5f;
constexpr float kPageMeasureMargin = 200.0f;
constexpr float kPageContentMargin = 100.0f;
constexpr int32_t kModalDialog = 1;
constexpr char16_t kMemoryIcon[] = u"Icons/Colored/Svg?Diffuse=0xFFFFFFFF";

std::u16string Tr(const std::u16string& text) { return RLang::GetInstance().Translate(text); }

// The export's own state of a job, behind RRenderJob::pJobData.
struct PanelJobState {
  // The panel as it was before the first step.
  bool saved = false;
  float x = 0, y = 0, width = 0, height = 0;
  float zoom = 1;
  RPointF scroll;
  float marginX = 0, marginY = 0;
  bool allowVertical = true, allowHorizontal = true;
  bool fade = false;
  bool snapshotWithdrawn = false;
  bool snapshotDrawingBefore = true;
  // The whole picture (image jobs), W x H x 4 bytes.
  uint8_t* pixels = nullptr;
  int64_t imageWidth = 0, imageHeight = 0;
  // Pages: the page in PDF units, the page on screen, the extent.
  float pageWidth = 0, pageHeight = 0;
  float contentWidth = 0, contentHeight = 0;
  // The next tile or page and when the last step ran.
  int64_t offsetX = 0, offsetY = 0;
  int64_t lastStep = 0;
  float progress = 0;
  // Since when the job has waited for moving children; 0 while none move.
  int64_t movingSince = 0;
  // Pages of one colour throughout (beyond the map's branches) share the
  // picture of the first such page: its colour and size.
  HPDF_Image blankImage = nullptr;
  uint32_t blankColour = 0;
  int32_t blankWidth = 0, blankHeight = 0;

  ~PanelJobState() {
    std::free(pixels);
    if (snapshotWithdrawn) SetSnapshotDrawingEnabled(snapshotDrawingBefore);
  }
};

void FreeState(void* data) { delete static_cast<PanelJobState*>(data); }

PanelJobState& StateOf(RRenderJob& job) {
  if (job.pJobData == nullptr) {
    job.pJobData = new PanelJobState();
    job.pFreeJobData = &FreeState;
  }
  return *static_cast<PanelJobState*>(job.pJobData);
}

bool IsOpaque(const RRenderJob& job) { return job.uFlags[0] == 0; }
bool UploadsTexture(const RRenderJob& job) { return job.uFlags[1] != 0; }
bool ShowsProgress(const RRenderJob& job) { return job.uFlags[2] != 0; }
RPdfDocument* DocumentOf(const RRenderJob& job) {
  return dynamic_cast<RPdfDocument*>(job.pSettings);
}

int64_t Now() { return RAppClock::GetFrameTime(); }

void SavePanel(RGUIPanel* panel, PanelJobState& s) {
  s.x = panel->iRelativeX;
  s.y = panel->iRelativeY;
  s.width = panel->iWidth;
  s.height = panel->iHeight;
  s.zoom = panel->GetZoomValue();
  s.scroll = panel->GetScrollPosition();
  s.marginX = panel->fContentMarginX;
  s.marginY = panel->fContentMarginY;
  s.allowVertical = panel->GetAllowVerticalScroll();
  s.allowHorizontal = panel->GetAllowHorizontalScroll();
  s.fade = panel->GetFade();
  s.saved = true;
}

// Everything the export changed goes back; the layout follows at the
// panel's next update.
void RestorePanel(RGUIPanel* panel, PanelJobState& s) {
  if (!s.saved) return;
  panel->SetFade(s.fade);
  panel->SetPosition(s.x, s.y);
  panel->SetSize(s.width, s.height);
  panel->SetContentMargins(s.marginX, s.marginY);
  if (panel->IsZoomEnabled()) {
    const float zoom = std::clamp(s.zoom, 0.0001f, 1000.0f);
    panel->SetZoom(zoom);
    panel->SetZoomAnimated(zoom, true, false);
  }
  panel->SetAllowVerticalScroll(s.allowVertical);
  panel->SetAllowHorizontalScroll(s.allowHorizontal);
  panel->SetScrollPositionImmediate(s.scroll.x, s.scroll.y);
  panel->InvalidateAll(false);
  s.saved = false;
}

void SetZoomNow(RGUIPanel* panel, float zoom) {
  panel->SetZoom(zoom);
  panel->SetZoomAnimated(zoom, true, false);
}

// The panel's settings for drawing its content whole: the content margin,
// no scroll bars, no edge fade, no snapshots.
void PrepareForDrawing(RGUIPanel* panel, PanelJobState& s, float margin) {
  panel->SetContentMargins(margin, margin);
  panel->SetAllowVerticalScroll(false);
  panel->SetAllowHorizontalScroll(false);
  panel->SetFade(false);
  if (!s.snapshotWithdrawn) {
    s.snapshotDrawingBefore = SetSnapshotDrawingEnabled(false);
    s.snapshotWithdrawn = true;
  }
}

// The children a tile drew give up what drawing made (buffers, strips of
// the node shapes and lines, text batches): the next tiles draw others,
// and a map drawn whole would otherwise hold every node's drawing at once.
// A child the next tile meets again builds it anew, alike. No frame runs
// between steps to delete the buffers: the step does.
void ReleaseTileDrawing(RGUIPanel* panel) {
  RRectF visible = panel->GetVisibleRect();
  const float z = panel->IsZoomEnabled() ? panel->GetZoomValue() : 1.0f;
  visible.right = visible.left + panel->iWidth * z;
  visible.bottom = visible.top + panel->iHeight * z;
  std::vector<int> drawn;
  panel->FindChildrenMeeting(visible, drawn);
  for (int index : drawn) {
    RGUIControl* child = panel->GetChild(index);
    if (child == nullptr) continue;
    child->OnLeftView();
    const std::unique_ptr<RSpritePathAdvance>* sprites = nullptr;
    if (child->ctControlType == RGUIVevoMapNode::kType) {
      sprites = static_cast<RGUIVevoMapNode*>(child)->frameSprites->data();
    } else if (child->ctControlType == RGUIVevoMapConnection::kType) {
      sprites = static_cast<RGUIVevoMapConnection*>(child)->sprites->data();
    }
    for (int i = 0; sprites != nullptr && i < 4; ++i) {
      if (sprites[i]) sprites[i]->ReleaseDrawing();
    }
  }
  DeleteQueuedVertexBuffers();
}

// The panel (at 0, 0) drawn into a tw0 x th0 off-screen buffer; the pixels
// (top row first, free with free()) or null.
uint8_t* RenderTile(RGUIPanel* panel, int32_t tw0, int32_t th0, bool opaque) {
  ROffscreenSize size;
  size.bufferWidth = size.width = tw0;
  size.bufferHeight = size.height = th0;
  if (tw0 < 1 || th0 < 1 || tw0 > GetMaxRenderbufferSide() || th0 > GetMaxRenderbufferSide()) {
    return nullptr;
  }
  const RRectF savedScreen = GetSavedScreenRect(false);
  SetSavedScreenRect({savedScreen.top, savedScreen.left, static_cast<float>(th0),
                      static_cast<float>(tw0)});
  RGUIControl* zoomButton = panel->GetZoomButton();
  const bool zoomButtonShown = zoomButton != nullptr && zoomButton->bVisible;
  uint8_t* pixels = RenderOffscreenPixels(
      static_cast<float>(tw0), static_cast<float>(th0), size, panel->GetBackgroundColor(),
      [&](const RRectF& whole) {
        const bool background = panel->bShowBackground;
        if (!opaque) panel->bShowBackground = false;
        // The zoom button belongs to the screen, not to the picture.
        if (zoomButtonShown) zoomButton->bVisible = false;
        RRectF rect = whole;
        // Only the tile's children: the panel does not scroll while the
        // job draws it, and would draw the content from the tile on.
        SetViewCulledPanel(panel);
        panel->Draw(rect, 1.0f);
        SetViewCulledPanel(nullptr);
        if (zoomButtonShown) zoomButton->bVisible = true;
        panel->bShowBackground = background;
      });
  SetSavedScreenRect(savedScreen);
  ReleaseTileDrawing(panel);
  return pixels;
}

// Ends the job: the panel restored, the job released (and its state), the
// result left with the panel and the id posted with it.
void EndJob(RGUIPanel* panel, bool success, RImg::RBitmap* result) {
  RRenderJob* job = panel->GetRenderJob();
  RInput* receiver = job->pReceiver;
  const int32_t id = success ? job->iDoneId : job->iFailedId;
  RestorePanel(panel, StateOf(*job));
  panel->ReleaseSnapshotJob();
  if (result != nullptr) SetRenderJobResult(panel, result);
  // Posting drops id 0 and a receiver that has gone.
  if (receiver != nullptr && RInput::IsRegistered(receiver)) {
    RInput::PostMessageData(receiver, id, panel, result);
  }
}

std::u16string MemoryMessage(int64_t width, int64_t height) {
  return Tr(u"Not enough memory to make a raster image") + u" (" +
         RStringUtils::Int64ToString(width) + u" x " + RStringUtils::Int64ToString(height) +
         u")." + u" " + Tr(u"Making a smaller image") + u"." + u"\n\n" +
         Tr(u"Try exporting to SVG because it is better for larger images.") + u"\n";
}

enum class ImageSetUp { kReady, kNoMemory, kNothingToDraw };

// The image's first step: the panel set up, the size fitted to the limits
// and the buffer allocated.
ImageSetUp SetUpImage(RGUIPanel* panel, RRenderJob& job, PanelJobState& s) {
  if (job.fProgress > 0) job.fScale = panel->GetFitScale(job.fProgress, 100.0f, 100.0f);
  if (!(job.fScale > 0)) job.fScale = 1;
  SavePanel(panel, s);
  panel->SetPosition(0, 0);
  panel->SetSize(GetScreenWidth(), GetScreenHeight());
  SetZoomNow(panel, std::min(panel->GetZoomOutLimit(), 1.0f / job.fScale));
  PrepareForDrawing(panel, s, job.fValue);

  const float margin = job.fValue;
  const RRectF bounds = panel->GetChildrenBounds(panel->GetZoomValue(), margin, margin);
  double W = std::round(bounds.right - bounds.left);
  double H = std::round(bounds.bottom - bounds.top);
  // A panel emptied before its job began (a map cleared while its save's
  // preview waited) has no picture; that is no shortage of memory.
  if (!(W >= 1) || !(H >= 1)) return ImageSetUp::kNothingToDraw;
  const double ratio = W / H;
  if (panel->iWidth > W) panel->SetWidth(static_cast<float>(W));
  if (panel->iHeight > H) panel->SetHeight(static_cast<float>(H));

  // The panel is updated once its zoom is final: a picture made smaller
  // zooms again, and each update relays out every child (tens of
  // milliseconds at 10,000 nodes, in the job's first step).
  bool updated = false;
  bool changed = false;
  const double R = GetMaxRenderbufferSide();
  if (W > R || H > R) {
    if (W > H) {
      W = R;
      H = std::round(R / ratio);
    } else {
      H = R;
      W = std::round(R * ratio);
    }
    changed = true;
  }
  const double allowed = static_cast<double>(RDevice::GetFreeMemory()) * kMemoryShare;
  for (;;) {
    if (W * H * 4 > allowed) {
      ShowAlertMessageWithIcon(MemoryMessage(static_cast<int64_t>(W), static_cast<int64_t>(H)),
                               kMemoryIcon, RColorRGBA{255, 255, 255, 255});
      H = std::floor(std::sqrt(allowed / (4 * ratio)));
      W = std::round(ratio * H);
      changed = true;
    }
    if (changed) {
      const float fit = panel->GetFitScale(static_cast<float>(std::max(W, H)), margin, margin);
      if (fit > 0) SetZoomNow(panel, 1.0f / fit);
      // Narrowed for the first measure: the view may not outgrow the image.
      if (panel->iWidth > W) panel->SetWidth(static_cast<float>(W));
      if (panel->iHeight > H) panel->SetHeight(static_cast<float>(H));
      panel->Update();
      updated = true;
    } else if (!updated) {
      panel->Update();
      updated = true;
    }
    const RPointF min = panel->GetContentMin();
    const RPointF max = panel->GetContentMax();
    const double w = std::floor(max.x - min.x);
    const double h = std::floor(max.y - min.y);
    if (w < 1 || h < 1 || W < 1 || H < 1) return ImageSetUp::kNoMemory;
    s.pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(w) *
                                                 static_cast<size_t>(h) * 4));
    if (s.pixels != nullptr) {
      s.imageWidth = static_cast<int64_t>(w);
      s.imageHeight = static_cast<int64_t>(h);
      return ImageSetUp::kReady;
    }
    W = std::round(w * kShrink);
    H = std::round(h * kShrink);
    changed = true;
  }
}

bool ImageStep(RGUIPanel* panel, RRenderJob& job, PanelJobState& s) {
  if (!job.bRunning) {
    const ImageSetUp setUp = SetUpImage(panel, job, s);
    if (setUp == ImageSetUp::kNothingToDraw) {
      EndJob(panel, false, nullptr);
      return true;
    }
    if (setUp == ImageSetUp::kNoMemory) {
      ShowAlertMessageWithIcon(Tr(u"Not enough memory for image") + u"." + u" " +
                                   Tr(u"Try exporting to SVG because it is better for larger images."),
                               kMemoryIcon, RColorRGBA{255, 255, 255, 255});
      EndJob(panel, false, nullptr);
      return true;
    }
    if (ShowsProgress(job)) StartRasterExport(panel);
    job.bRunning = true;
  }
  const int64_t W = s.imageWidth;
  const int64_t H = s.imageHeight;
  const auto tw0 = static_cast<int32_t>(std::floor(panel->iWidth));
  const auto th0 = static_cast<int32_t>(std::floor(panel->iHeight));
  const int64_t x = s.offsetX;
  const int64_t y = s.offsetY;
  const int64_t tw = std::min<int64_t>(tw0, W - x);
  const int64_t th = std::min<int64_t>(th0, H - y);
  const RPointF origin = panel->GetContentMin();
  panel->SetScrollPositionImmediate(origin.x + static_cast<float>(x),
                                    origin.y + static_cast<float>(y));
  const bool opaque = IsOpaque(job);
  uint8_t* tile = RenderTile(panel, tw0, th0, opaque);
  if (tile == nullptr) {
    EndJob(panel, false, nullptr);
    return true;
  }
  const bool forceAlpha = opaque && panel->bShowBackground;
  for (int64_t row = 0; row < th; ++row) {
    uint8_t* target = s.pixels + ((y + row) * W + x) * 4;
    std::memcpy(target, tile + row * tw0 * 4, static_cast<size_t>(tw) * 4);
    if (forceAlpha) {
      for (int64_t i = 0; i < tw; ++i) target[i * 4 + 3] = 255;
    }
  }
  std::free(tile);
  s.progress = static_cast<float>(static_cast<double>((y + th - 1) * W + x + tw) /
                                  static_cast<double>(W * H));
  const bool complete = y + th0 >= H && x + tw0 >= W;
  if (complete) s.progress = 1.0f;
  if (x + tw0 < W) {
    s.offsetX = x + tw0;
  } else {
    s.offsetX = 0;
    s.offsetY = y + th0;
  }
  if (!complete) return false;

  job.bRunning = false;
  auto* bitmap = new RImg::RBitmap();
  if (bitmap->SetData(s.pixels, static_cast<int32_t>(W), static_cast<int32_t>(H),
                      kPixelTypeRGBA, u"ScaledImage", UploadsTexture(job))) {
    s.pixels = nullptr;  // the bitmap's now
    EndJob(panel, true, bitmap);
  } else {
    delete bitmap;
    ShowAlertMessageWithIcon(Tr(u"Not enough memory for image") + u"." + u" " +
                                 Tr(u"Try exporting to SVG because it is better for larger images."),
                             kMemoryIcon, RColorRGBA{255, 255, 255, 255});
    EndJob(panel, false, nullptr);
  }
  return true;
}

float PageMargins() {
  const float m = RSettings::GetFloat(
      RExportFormats::kSection, RExportFormats::kGroup,
      RExportFormats::Key(RExportFormats::kPdf, RExportFormats::kPageMarginsOption), 0.0f);
  return m < 0.01f ? 0.0f : m;
}

bool PdfOption(const char16_t* option, bool fallback) {
  return RSettings::GetBool(RExportFormats::kSection, RExportFormats::kGroup,
                            RExportFormats::Key(RExportFormats::kPdf, option), fallback);
}

// The first page's set-up: the page size, the scale of the page on screen,
// the panel and the extent to cover.
void SetUpPages(RGUIPanel* panel, RRenderJob& job, PanelJobState& s) {
  const RPageSize page = RPageSize::ReadOption(RExportFormats::kPdf);
  float pw = page.widthPT * kPixelPageUnits;
  float ph = page.heightPT * kPixelPageUnits;
  if (!PdfOption(RExportFormats::kOriginalOrientationOption, true)) std::swap(pw, ph);
  s.pageWidth = pw;
  s.pageHeight = ph;

  const RRectF measured =
      panel->GetChildrenBounds(kPageMeasureScale, kPageMeasureMargin, kPageMeasureMargin);
  float t = std::max(measured.right - measured.left, measured.bottom - measured.top);
  t = std::min(t, static_cast<float>(GetMaxRenderbufferSide()));
  float iw = pw >= ph ? t : t * pw / ph;
  float ih = pw >= ph ? t * ph / pw : t;
  FitOffscreenImageSize(iw, ih);
  t = std::max(iw, ih);
  float e = std::min(t / pw, t / ph);
  if (!(e > 0)) e = 1;
  e = std::min(e, kMostPageScale);

  SavePanel(panel, s);
  panel->SetPosition(0, 0);
  panel->SetSize(std::floor(e * pw), std::floor(e * ph));
  panel->Update();
  const float zoom = std::min(panel->GetZoomOutLimit() / e, 1.0f / (job.fScale * e));
  SetZoomNow(panel, zoom);
  PrepareForDrawing(panel, s, kPageContentMargin / e);
  panel->Update();
  // The whole drawn extent, margins included, so that no content is cut
  // off at the right or bottom edge.
  const RPointF min = panel->GetContentMin();
  const RPointF max = panel->GetContentMax();
  s.contentWidth = max.x - min.x;
  s.contentHeight = max.y - min.y;
  s.progress = 0;
}

// The page's picture without its alpha, which is 255 throughout, encoded
// for speed: the document copies the file's compressed rows when it is
// saved (RPdfPngImage.h), so nothing of the pixels is held until then and
// they are never compressed twice.
bool SaveOpaquePng(const std::u16string& path, const uint8_t* rgba, int32_t width,
                   int32_t height) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint8_t> rgb(count * 3);
  for (size_t i = 0; i < count; ++i) std::memcpy(&rgb[i * 3], rgba + i * 4, 3);
  return WritePngFileQuickly(path, width, height, 3, rgb.data(), 0) == 1;
}

// The one colour of every pixel (RGBA bytes as a word), if there is one.
std::optional<uint32_t> UniformColour(const uint8_t* rgba, int64_t count) {
  uint32_t first = 0;
  std::memcpy(&first, rgba, 4);
  for (int64_t i = 1; i < count; ++i) {
    uint32_t pixel = 0;
    std::memcpy(&pixel, rgba + i * 4, 4);
    if (pixel != first) return std::nullopt;
  }
  return first;
}

bool FailPages(RGUIPanel* panel) {
  EndJob(panel, false, nullptr);
  return true;
}

bool PageStep(RGUIPanel* panel, RRenderJob& job, PanelJobState& s, RPdfDocument& doc) {
  if (!job.bRunning) {
    SetUpPages(panel, job, s);
    if (ShowsProgress(job)) StartRasterExport(panel);
    job.bRunning = true;
  }
  const auto tw = static_cast<int32_t>(std::floor(panel->iWidth));
  const auto th = static_cast<int32_t>(std::floor(panel->iHeight));
  const int64_t x = s.offsetX;
  const int64_t y = s.offsetY;
  const RPointF origin = panel->GetContentMin();
  panel->SetScrollPositionImmediate(origin.x + static_cast<float>(x),
                                    origin.y + static_cast<float>(y));
  uint8_t* pixels = RenderTile(panel, tw, th, true);
  if (pixels == nullptr) return FailPages(panel);
  for (int64_t i = 0; i < int64_t{tw} * th; ++i) pixels[i * 4 + 3] = 255;
  std::unique_ptr<RImg::RBitmap> bitmap(new RImg::RBitmap());
  if (!bitmap->SetData(pixels, tw, th, kPixelTypeRGBA, u"ScaledImage", false)) {
    std::free(pixels);
    return FailPages(panel);
  }

  // A page whose picture cannot be written or placed fails the export:
  // a document with a page missing would report success.
  const std::u16string folder = RFile::GetAppDataFolder() + u"/.TEMP/PDFExport";
  if (!RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
  const std::u16string base =
      folder + u"/page" + RStringUtils::UInt64ToString(static_cast<uint64_t>(doc.GetPageCount()));
  HPDF_Image image = nullptr;
  _HPDF_Dict_Rec* page = nullptr;
  const std::optional<uint32_t> uniform = UniformColour(bitmap->GetPixels(), int64_t{tw} * th);
  if (uniform && s.blankImage != nullptr && *uniform == s.blankColour && tw == s.blankWidth &&
      th == s.blankHeight) {
    // The same pixels as a picture the document has: placed again, not
    // written and compressed once more.
    page = doc.AddPage(s.pageWidth, s.pageHeight);
    image = s.blankImage;
  } else if (SaveOpaquePng(base + u".png", bitmap->GetPixels(), tw, th)) {
    page = doc.AddPage(s.pageWidth, s.pageHeight);
    if (page) image = LoadPngImagePassThrough(doc.pdfDoc, RStringUtils::ToUTF8(base + u".png"));
  } else if (bitmap->SaveJPG(base + u".jpg", 100, 0, 0, nullptr)) {
    page = doc.AddPage(s.pageWidth, s.pageHeight);
    if (page) image = HPDF_LoadJpegImageFromFile(doc.pdfDoc, RStringUtils::ToUTF8(base + u".jpg").c_str());
  }
  bitmap.reset();
  if (page == nullptr || image == nullptr) {
    if (doc.pdfDoc) HPDF_ResetError(doc.pdfDoc);
    return FailPages(panel);
  }
  if (uniform && s.blankImage == nullptr) {
    s.blankImage = image;
    s.blankColour = *uniform;
    s.blankWidth = tw;
    s.blankHeight = th;
  }
  const float m = PageMargins();
  const float pw = s.pageWidth;
  const float ph = s.pageHeight;
  HPDF_Page_DrawImage(page, image, m * pw, m * ph, pw - 2 * m * pw, ph - 2 * m * ph);

  const float cw = s.contentWidth;
  const float ch = s.contentHeight;
  const bool last = ch <= static_cast<float>(y + th) && cw <= static_cast<float>(x + tw);
  const bool columnMajor = PdfOption(RExportFormats::kColumnMajorOption, true);
  if (columnMajor) {
    if (ch > static_cast<float>(y + th)) {
      s.offsetY = y + th;
    } else {
      s.offsetY = 0;
      s.offsetX = x + tw;
    }
  } else {
    if (cw > static_cast<float>(x + tw)) {
      s.offsetX = x + tw;
    } else {
      s.offsetX = 0;
      s.offsetY = y + th;
    }
  }
  const float columns = std::max(1.0f, std::ceil(cw / static_cast<float>(tw)));
  const float rows = std::max(1.0f, std::ceil(ch / static_cast<float>(th)));
  const float column = static_cast<float>(s.offsetX) / static_cast<float>(tw);
  const float row = static_cast<float>(s.offsetY) / static_cast<float>(th);
  s.progress = last ? 1.0f
                    : (columnMajor ? column * rows + row : row * columns + column) /
                          (rows * columns);
  if (last) {
    job.bRunning = false;
    EndJob(panel, true, nullptr);
    return true;
  }
  job.tStart = Now();
  return false;
}

}  // namespace

void StartPanelRenderJob(RGUIPanel* panel, float scale, int32_t doneId, int32_t failedId,
                         RInput* receiver, int64_t delayMs, bool opaque, bool uploadTexture,
                         RPdfDocument* document, bool showProgress) {
  if (panel == nullptr) return;
  panel->StartRenderJob(scale, doneId, failedId, receiver, delayMs, opaque ? 0 : 1,
                        uploadTexture ? 1 : 0, document, showProgress ? 1 : 0);
}

bool ExportPanelImage(RGUIPanel* panel) {
  if (panel == nullptr) return false;
  RMutexLock lock(GetAppLock());
  RRenderJob* job = panel->GetRenderJob();
  if (job == nullptr) return false;
  PanelJobState& s = StateOf(*job);
  const int64_t now = Now();
  if (now - s.lastStep < kStepSpacingMs) {
    job->tStart = now;
    return false;
  }
  // A child whose move is never stepped (outside the range its panel
  // updates) would hold the job, and a save waiting for its preview, for
  // ever: the wait for moves is as long as the one for pictures.
  if (panel->HasAnimatingChildren(true)) {
    if (s.movingSince == 0) s.movingSince = now;
    if (now - s.movingSince < kImageWaitMs) return false;
  } else {
    s.movingSince = 0;
  }
  if (IsAnyImageLoading(panel) && now - job->tStart < kImageWaitMs) return false;
  RGUIControl* owner = panel->FindDocumentEditor();
  auto* editor = owner != nullptr && IsControlAlive(owner) ? dynamic_cast<RGUIDocumentEditor*>(owner)
                                                           : nullptr;
  if (editor != nullptr && (editor->IsLoading() || editor->IsImporting())) return false;
  if (DocumentOf(*job) != nullptr) return ExportPanelPages(panel);
  const bool ended = ImageStep(panel, *job, s);
  if (!ended) s.lastStep = now;
  return ended;
}

bool ExportPanelPages(RGUIPanel* panel) {
  if (panel == nullptr) return false;
  RMutexLock lock(GetAppLock());
  RRenderJob* job = panel->GetRenderJob();
  if (job == nullptr) return false;
  RPdfDocument* doc = DocumentOf(*job);
  if (doc == nullptr) return true;
  PanelJobState& s = StateOf(*job);
  const int64_t now = Now();
  const bool ended = PageStep(panel, *job, s, *doc);
  if (!ended) s.lastStep = now;
  return ended;
}

bool StartRasterExport(RGUIPanel* panel) {
  RMutexLock lock(GetAppLock());
  RRenderJob* job = panel ? panel->GetRenderJob() : nullptr;
  if (job == nullptr) return false;
  if (!ShowsProgress(*job) || job->bRunning) return true;
  RProcessRequest task;
  task.procedure = [panel](RProcessInterface::Key key, void*) { RasterExportTask(key, panel); };
  task.cancellable = false;
  task.displayKind = kModalDialog;
  StartBackgroundTask(task);
  return true;
}

float GetPanelExportProgress(const RGUIPanel* panel) {
  RMutexLock lock(GetAppLock());
  if (panel == nullptr || !IsControlAlive(panel)) return -1;
  RRenderJob* job = panel->GetRenderJob();
  if (job == nullptr) return -1;
  return job->pJobData ? static_cast<const PanelJobState*>(job->pJobData)->progress : 0.0f;
}

void RasterExportTask(RProcessInterface::Key key, RGUIPanel* panel) {
  for (;;) {
    // Shut-down waits for the workers before any frame steps the job
    // again: the task must not wait for it.
    if (RGLCaps::IsQuitting()) break;
    bool exists = false;
    bool hasDocument = false;
    float progress = 0;
    {
      RMutexLock lock(GetAppLock());
      RRenderJob* job = IsControlAlive(panel) ? panel->GetRenderJob() : nullptr;
      exists = job != nullptr;
      if (job) {
        hasDocument = DocumentOf(*job) != nullptr;
        if (job->pJobData) progress = static_cast<const PanelJobState*>(job->pJobData)->progress;
      }
    }
    if (!exists) {
      RProcessInterface::SetProgress(key, 100);
      break;
    }
    RProcessInterface::SetMessage(
        key, hasDocument ? Tr(u"Generating PDF") : Tr(u"Generating Image") + u"...");
    RProcessInterface::SetProgress(key, static_cast<int32_t>(progress * 100));
    RDevice::Sleep(kTaskPauseMs);
  }
  RProcessInterface::SetState(key, RProcessInterface::kFinished);
}
