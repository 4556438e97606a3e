/*
 * Combines a background sprite with three child controls, a picture, a title and a tool bar, into
 * one bar. Update divides the space among them, along the bar or down it as the tool bar's
 * orientation says. Screen, SVG and PDF output share OutputParts, so the three show the same parts
 * in the same order. Colours and alphas are kept in one shared record, from which the setters tint
 * the background before handing the value to the base class.
 */
#include "gui/widgets/RGUITitleToolBar.h"

#include <algorithm>

#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RImageShowQuery.h"
#include "gui/widgets/RGUIToolBar.h"

namespace {
constexpr int kImageViewType = 15;
}

RGUITitleToolBar::RGUITitleToolBar(bool bUseDPI) : RGUIControl(kType, bUseDPI) {
  colors.colour = colors.backgroundColour = colors.iconColour = RColorRGBA(0, 0, 0, 255);
  pImage = CreateControlByType(kImageViewType, bUseDPI);
  if (pImage != nullptr) AddChild(pImage);
  pTitle = new RGUIStaticText(bUseDPI);
  AddChild(pTitle);
  pToolBar = new RGUIToolBar(bUseDPI);
  AddChild(pToolBar);
}

RGUITitleToolBar::~RGUITitleToolBar() = default;

RGUIControl* RGUITitleToolBar::Create(bool bUseDPI) { return new RGUITitleToolBar(bUseDPI); }

void RGUITitleToolBar::CopyTitleToolBar(RGUIControl& target, const RGUIControl& source) {
  // Both controls must really be title tool bars, as these casts check nothing.
  static_cast<RGUITitleToolBar&>(target).CopyProperties(
      static_cast<const RGUITitleToolBar&>(source));
}

void RGUITitleToolBar::CopyProperties(const RGUITitleToolBar& other) {
  // Copying onto itself has to stop here: the inverted alpha below would be read back as the
  // source's, turning 255 into 0.
  if (&other == this) return;
  sprBackground.Assign(other.sprBackground);
  // The picture's class lives above this folder: its own copy routine.
  if (pImage != nullptr && other.pImage != nullptr &&
      pImage->ctControlType == other.pImage->ctControlType) {
    if (ControlCopyRoutine copy = RGUIControlTypesDetail::FindCopyRoutine(kImageViewType)) {
      copy(*pImage, *other.pImage);
    }
  }
  *pTitle = *other.pTitle;
  pToolBar->CopyToolBarProperties(*other.pToolBar);
  // Each setting through its setter, so the parts take it too; the alpha
  // must differ from the stored one to be applied.
  colors.alpha = static_cast<uint8_t>(~other.colors.alpha);
  SetAlpha(other.colors.alpha);
  SetColor(other.colors.colour);
  SetBackgroundAlpha(other.colors.backgroundAlpha);
  StoreBackgroundColor(other.colors.backgroundColour);
  SetIconAlpha(other.colors.iconAlpha);
  SetIconColor(other.colors.iconColour);
}

bool RGUITitleToolBar::ImageShown() const {
  // Liveness is tested before the cast, because the cast reads the object. A picture without the
  // query interface counts as showing nothing.
  if (pImage == nullptr || !IsControlAlive(pImage, kAnyControlType)) return false;
  const auto* query = dynamic_cast<const RImageShowQuery*>(pImage);
  return query != nullptr && query->ShowsImage();
}

bool RGUITitleToolBar::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                   bool /*fromParent*/) {
  if (event == nullptr) return false;
  const RRectF own = ControlRectIn(*this, rect, scale);
  // Input outside the bar is refused before the base class handles it.
  if (!InputHitsRect(own, event)) return false;
  return RGUIControl::HandleInput(own, scale, event, true);
}

template <typename Out>
void RGUITitleToolBar::OutputParts(RRectF& rect, const Out& out) {
  // The parts are placed relative to the bar's own rectangle, so the caller's is replaced
  // meanwhile and restored at the end. The background comes first, so it lies under the rest.
  const RRectF incoming = rect;
  rect = ControlRectIn(*this, incoming, out.scale);
  out.Sprite(sprBackground, rect);
  if (ImageShown()) out.Control(*pImage, rect);
  if (pTitle->HasText()) out.Control(*pTitle, rect);
  out.Control(*pToolBar, rect);
  rect = incoming;
}

void RGUITitleToolBar::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  OutputParts(rect, RScreenOutput{scale});
}

void RGUITitleToolBar::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  OutputParts(rect, RSvgOutput{scale, tag});
}

void RGUITitleToolBar::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                 RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible) return;
  OutputParts(rect, RPdfOutput{scale, pdfDocument, doc, page});
}

void RGUITitleToolBar::Update() {
  if (!bVisible) return;
  const float W = iWidth;
  const float H = iHeight;
  const float d = std::min(W, H) / 10;
  sprBackground.SetPosition(0, 0);
  sprBackground.SetSize(W, H);
  const bool hasImage = ImageShown();
  if (pToolBar->orientation == 0) {
    // With W 600 and H 50, d is 5 and the picture 40, which leaves 545 of 590 and starts the title
    // at 50. If there are items, the title gets half, 272.5, and after another gap 267.5 remain.
    // Items measuring 400 are cut to that and start at 327.5, so they end d before the right edge.
    const float u = hasImage ? H - 2 * d : 0;
    const float th = H - (4 * d + 2);
    const float B = pTitle->HasText() ? pTitle->GetTextWidth(0) : 0;
    float avail = W - 2 * d;
    const float I = pToolBar->MeasureItemsWidth(W - 2 * d, H - 2 * d);
    float x = d;
    if (u > 0) {
      pImage->SetSize(u, u);
      pImage->SetPosition(d, d);
      avail -= u + d;
      x = u + 2 * d;
    }
    if (B > 0) {
      const float M = I > 0 ? avail / 2 : avail;
      pTitle->SetTextHeight(th);
      pTitle->SetSize(M, th);
      pTitle->SetPosition(x, (H - th) / 2);
      avail -= M + d;
    }
    if (I > 0) {
      const float K = std::min(I, avail);
      pToolBar->SetSize(K, H - 2 * d);
      pToolBar->SetPosition(W - (K + d), d);
    }
  } else {
    // With W 60 and H 400, d is 6 and the picture 48 square. The tool bar starts at 60 and gets at
    // most 388 - 54 = 334, ending d above the bottom.
    const float inner = W - 2 * d;
    const float u = hasImage ? inner : 0;
    const float v = pToolBar->MeasureChildrenHeight(inner, H - 2 * d);
    float y = d;
    float avail = H - 2 * d;
    if (u > 0) {
      pImage->SetSize(u, u);
      pImage->SetPosition(d, d);
      avail -= u + d;
      y = u + 2 * d;
    }
    if (v > 0) {
      pToolBar->SetSize(inner, std::min(v, avail));
      pToolBar->SetPosition(d, y);
    }
  }
  // The base update runs last, once the parts have their new sizes and places.
  RGUIControl::Update();
}

void RGUITitleToolBar::SetFade(bool fade) {
  sprBackground.SetFade(fade);
  RGUIControl::SetFade(fade);
}

// A hidden bar goes on being drawn while its background sprite still is, as in a fade; the exports
// go by bVisible alone.
bool RGUITitleToolBar::IsShown() const { return bVisible || sprBackground.IsDrawn(); }

bool RGUITitleToolBar::HasText() const { return pTitle->HasText(); }

void RGUITitleToolBar::ApplySkin() {
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  // Stored only: the sprite keeps its tint until a colour is set.
  colors.StoreSkinDefaults();
}

void RGUITitleToolBar::SetAlpha(int alpha) {
  // An equal alpha is not passed on to the sprite or the base, which is why CopyProperties inverts
  // the stored one first.
  if (GetAlpha() == alpha) return;
  colors.ApplyAlpha(sprBackground, alpha);
  RGUIControl::SetAlpha(alpha);
}

void RGUITitleToolBar::SetColor(const RColorRGBA& colour) {
  colors.ApplyColor(sprBackground, colour);
  RGUIControl::SetColor(colour);
}

void RGUITitleToolBar::SetBackgroundAlpha(int alpha) {
  colors.ApplyBackgroundAlpha(sprBackground, alpha);
}

void RGUITitleToolBar::SetBackgroundColor(const RColorRGBA& colour) {
  colors.ApplyBackgroundColor(sprBackground, colour);
}

void RGUITitleToolBar::StoreBackgroundColor(const RColorRGBA& colour) {
  colors.StoreBackgroundColor(sprBackground, colour);
}

void RGUITitleToolBar::SetIconAlpha(int alpha) {
  // Stored in 8 bits, so the range is 0 to 255; 256 would be stored as 0. The picture takes the
  // icon alpha as its own.
  colors.iconAlpha = static_cast<uint8_t>(alpha);
  if (pImage != nullptr) pImage->SetAlpha(alpha);
  RGUIControl::SetIconAlpha(alpha);
}

void RGUITitleToolBar::SetIconColor(const RColorRGBA& colour) {
  colors.iconColour = colour;
  if (pImage != nullptr) pImage->SetColor(colour);
  RGUIControl::SetIconColor(colour);
}
