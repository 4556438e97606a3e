/*
 * Shows an export's page layout as a preview image overlaid with one numbered button per page.
 * BuildPageGrid measures the map content, works out the page count, loads the image and adds or
 * deletes buttons to match; Update later places them, using the page size and content rectangle
 * that BuildPageGrid stored. Both steps rely on child order: the image view is the first own child
 * and page n is own child n.
 */
#include "export/RGUIPageGridPreview.h"

#include <algorithm>
#include <cmath>

#include "export/RExportFormats.h"
#include "foundation/RFile.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"

namespace {

constexpr float kPreviewUnits = 1.33f;

// Rounds up so that a partly filled page still counts: 2.0 gives 2, 2.53 gives 3. Callers must
// rule out a zero page size and empty content first.
uint32_t CeilCount(float quotient) {
  return static_cast<uint32_t>(std::ceil(static_cast<double>(quotient)));
}

// The preview's own children (its scroll bars, children too, left out):
// the image view, then the page buttons.
int OwnCount(const RGUIControl& control) {
  int count = 0;
  for (int i = 0; i < control.GetChildCount(); ++i) {
    const RGUIControl* child = control.GetChild(i);
    if (child && child->parentRelationship == 0) ++count;
  }
  return count;
}

// The index drops only when a child passes the first two tests, so scroll bars do not use up
// positions. An index past the end gives nullptr.
RGUIControl* Own(const RGUIControl& control, int index) {
  for (int i = 0; i < control.GetChildCount(); ++i) {
    RGUIControl* child = control.GetChild(i);
    if (child && child->parentRelationship == 0 && index-- == 0) return child;
  }
  return nullptr;
}

}  // namespace

RGUIPageGridPreview::RGUIPageGridPreview(bool bUseDPIValue) : RGUIPanel(bUseDPIValue) {
  ctControlType = kType;
  SetZoomEnabled(true);
  // Must be added before any page button, because GetImageView looks for it at own index 0.
  auto* image = new RGUIImageView(false);
  AddChild(image, GetChildCount());
}

RGUIControl* RGUIPageGridPreview::Create(bool bUseDPI) { return new RGUIPageGridPreview(bUseDPI); }

RGUIImageView* RGUIPageGridPreview::GetImageView() const {
  RGUIControl* child = Own(*this, 0);
  return child && child->ctControlType == RGUIImageView::kType ? static_cast<RGUIImageView*>(child)
                                                               : nullptr;
}

// Pages count from 1; smaller values are refused because index 0 would return the image view.
RGUIControl* RGUIPageGridPreview::GetPageButton(int n) const {
  return n >= 1 ? Own(*this, n) : nullptr;
}

void RGUIPageGridPreview::BuildPageGrid(RGUIControl* mapControl, const std::u16string& imagePath,
                                        const RPageSize& size, float scale, float margins,
                                        int formatId, bool keepOrientation) {
  pageSize = size;
  fScale = scale;
  fMargins = margins;
  iFormatId = formatId;
  if (mapControl != nullptr) {
    const RColorRGBA c = mapControl->GetBackgroundColor();
    // Shifts the map's background slightly so the panel stands out from it: a channel sum up to
    // 384 is lightened, a higher one darkened.
    SetBackgroundColor(c.r + c.g + c.b <= 384 ? c.Lighten(0.1f) : c.Darken(0.1f));
  }
  fPageWidth = size.widthPT * kPreviewUnits;
  fPageHeight = size.heightPT * kPreviewUnits;
  if (!keepOrientation) std::swap(fPageWidth, fPageHeight);

  // Cleared first, so a null or childless map or a zero scale leaves it empty; the page count is
  // then 0 and Update skips the layout.
  rContent = RRectF{};
  if (mapControl != nullptr && mapControl->GetChildCount() > 0 && fScale != 0) {
    rContent = mapControl->GetChildrenBounds(fScale, 100.0f, 100.0f);
  }
  const float cw = rContent.right - rContent.left;
  const float ch = rContent.bottom - rContent.top;
  uPageCount = 0;
  if (fPageWidth >= 1 && fPageHeight >= 1 && cw > 0 && ch > 0) {
    // Content of 2000 x 1000 on pages of 791.35 x 1119.86 needs 3 columns and 1 row, so 3 pages.
    uPageCount = CeilCount(cw / fPageWidth) * CeilCount(ch / fPageHeight);
  }

  const auto imageSize = static_cast<uint32_t>(RFile::GetFileSize(imagePath));
  const int64_t imageTime = RFile::GetModifiedTime(imagePath);
  // The image is reloaded only when its file size or modified time differs from the last build.
  if (imageSize != uImageSize || imageTime != tImageTime) {
    if (RGUIImageView* image = GetImageView()) {
      image->ClearImage();
      image->LoadImage(imagePath, u"", kImageLoadedId, kImageFailedId, this, false, false, 0, 0);
    }
  }
  uImageSize = imageSize;
  tImageTime = imageTime;

  while (OwnCount(*this) - 1 < static_cast<int>(uPageCount)) {
    auto* button = new RGUIButton(kPageButtonId, this, nullptr, true);
    button->Init(this);
    button->SetTextColor(RColorRGBA{255, 255, 255, 255});
    button->SetIconPosition(4);
    AddChild(button, GetChildCount());
  }
  // Runs from the highest index down, so a deletion does not shift the children still to be
  // checked. With 3 pages and 5 buttons, indexes 5 and 4 go.
  for (int i = OwnCount(*this) - 1; i >= static_cast<int>(uPageCount) + 1; --i) {
    RGUIControl* child = Own(*this, i);
    if (child && IsControlAlive(child)) DeleteChild(child);
  }
  Invalidate();
}

bool RGUIPageGridPreview::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  if (RGUIPanel::OnCommand(id, sender, data1, data2)) return true;
  // These notifications are reported as handled, with no further action here.
  return id == kPageButtonId || id == kImageLoadedId || id == kImageFailedId;
}

void RGUIPageGridPreview::Update() {
  RGUIImageView* image = GetImageView();
  const bool ready = fPageWidth >= 1 && fPageHeight >= 1 && !(rContent == RRectF{}) &&
                     image != nullptr;
  // Layout is redone only on request or after a size change since the last pass.
  if (ready && (bNeedsLayout || iWidth != fLastWidth || iHeight != fLastHeight)) {
    const float cw0 = rContent.right - rContent.left;
    const float ch0 = rContent.bottom - rContent.top;
    image->SetPosition(0, 0);
    // The longer content side fills the panel and the other keeps the proportion: 2000 x 1000 in a
    // panel 800 wide gives an 800 x 400 image.
    if (cw0 > ch0) {
      image->SetSize(iWidth, ch0 / cw0 * iWidth);
    } else {
      image->SetSize(cw0 / ch0 * iHeight, iHeight);
    }
    // Same rounding as in BuildPageGrid, so n below runs over exactly the buttons created there.
    const uint32_t columns = CeilCount(cw0 / fPageWidth);
    const uint32_t rows = CeilCount(ch0 / fPageHeight);
    const float cellW = fPageWidth / cw0 * image->iWidth;
    const float cellH = fPageHeight / ch0 * image->iHeight;
    // A page larger than the content is centred over it. For height 1119.86 over 1000, drawn at
    // 400, the offset is about 24, so the cell starts at -24.
    const float ox =
        fPageWidth > cw0 ? (fPageWidth - cw0) * 0.5f * (image->iWidth / cw0) : 0.0f;
    const float oy =
        fPageHeight > ch0 ? (fPageHeight - ch0) * 0.5f * (image->iHeight / ch0) : 0.0f;
    const std::u16string prefix =
        iFormatId > 12 ? std::u16string() : GetExportFormatName(iFormatId);
    const bool columnMajor =
        RSettings::GetBool(RExportFormats::kSection, RExportFormats::kGroup,
                           prefix + RExportFormats::kColumnMajorOption, true);
    fFrameThickness = std::max(3.0f, fMargins * std::min(cellW, cellH) * 0.7f);
    uint32_t n = 1;
    // With 3 columns and 2 rows, page 2 lies below page 1 in column-major order, but to its right
    // otherwise.
    const uint32_t outer = columnMajor ? columns : rows;
    const uint32_t inner = columnMajor ? rows : columns;
    for (uint32_t a = 0; a < outer; ++a) {
      for (uint32_t b = 0; b < inner; ++b, ++n) {
        const uint32_t c = columnMajor ? a : b;
        const uint32_t r = columnMajor ? b : a;
        RGUIControl* child = Own(*this, static_cast<int>(n));
        if (child == nullptr || child->ctControlType != 3) continue;
        auto* button = static_cast<RGUIButton*>(child);
        button->SetSize(cellW, cellH);
        const float x = static_cast<float>(c) * cellW - ox;
        const float y = static_cast<float>(r) * cellH - oy;
        // Called before SetPosition, while the button still has its old place.
        if (button->iRelativeX != x || button->iRelativeY != y) button->InvalidateAll(false);
        button->SetPosition(x, y);
        button->SetText(RStringUtils::UInt64ToString(n).c_str());
        button->SetShape(4, RColorRGBA{100, 100, 100, 100}, RColorRGBA{255, 255, 255, 255},
                         RColorRGBA{100, 100, 100, 255}, RColorRGBA{100, 100, 100, 255}, false,
                         fFrameThickness, 10, 0, 0, 0);
      }
    }
    RequestZoomToFit(false);
    fLastWidth = iWidth;
    fLastHeight = iHeight;
  }
  RGUIPanel::Update();
}

// These three call RGUIControl directly, bypassing any RGUIPanel override.
void RGUIPageGridPreview::SetVisible(bool bShow) { RGUIControl::SetVisible(bShow); }
bool RGUIPageGridPreview::IsShown() const { return RGUIControl::IsShown(); }
void RGUIPageGridPreview::SetFade(bool fade) { RGUIControl::SetFade(fade); }
