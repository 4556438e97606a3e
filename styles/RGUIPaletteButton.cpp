/*
 * Draws a row of colour fields on a button, each a small vector path that is also the only place
 * its colour is kept. Changing the colours or the margin just edits that state and zeroes the
 * remembered layout size; the next Update of a visible button then rebuilds the outlines. Screen,
 * SVG and PDF output run through one template, so the three share the same drawing order. Saving
 * and loading walk the same list, whose order is the order of the fields from left to right.
 */
#include "styles/RGUIPaletteButton.h"

#include <algorithm>
#include <utility>

#include "foundation/RXMLTag.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIControlTypes.h"
#include "render/RSpritePath.h"
#include "render/RSpriteTextSingleline.h"

namespace {

constexpr RColorRGBA kNoColour{0, 0, 0, 0};

// Only the exact value (0, 0, 0, 0) turns the fill off. A colour such as (255, 255, 255, 0) keeps
// its fill on and is see-through by its alpha alone.
void SetSwatchColour(RSpritePath& swatch, const RColorRGBA& colour) {
  swatch.cFillColor = colour;
  swatch.bFill = colour != kNoColour;
  swatch.SetAlpha(colour.a);
}

}  // namespace

RGUIPaletteButton::RGUIPaletteButton(bool bUseDPI) : RGUIButton(bUseDPI) {
  ctControlType = kType;
  Background().SetAnimationGroup(u"GUI/Misc");
  Background().SetAnimation(u"WhitePixel");
}

RGUIPaletteButton::~RGUIPaletteButton() = default;

RGUIControl* RGUIPaletteButton::Create(bool bUseDPI) { return new RGUIPaletteButton(bUseDPI); }

// The casts are unchecked: both controls must be palette buttons, which is why this is registered
// under kType alone.
void RGUIPaletteButton::CopyPaletteButton(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIPaletteButton&>(target).CopyProperties(
      static_cast<const RGUIPaletteButton&>(source));
}

void RGUIPaletteButton::Install() { RegisterControlType(kType, &Create, &CopyPaletteButton); }

void RGUIPaletteButton::CopyProperties(const RGUIPaletteButton& other) {
  if (&other == this) return;
  RGUIButton::operator=(other);
  ctControlType = kType;
  // This button keeps its own swatches, and the zeroed size makes Update fit them to the size the
  // button has after the copy.
  fLaidOutW = fLaidOutH = 0;
}

// ---------------------------------------------------------------------------
// Swatches.

void RGUIPaletteButton::AddColor(const RColorRGBA& colour) {
  auto swatch = std::make_unique<RSpritePath>();
  SetSwatchColour(*swatch, colour);
  // A new swatch takes on the button's visibility, because IsShown asks the first swatch and would
  // otherwise report a hidden button as shown.
  swatch->SetVisible(bVisible);
  vSwatches.push_back(std::move(swatch));
  fLaidOutW = fLaidOutH = 0;
  Invalidate();
}

void RGUIPaletteButton::ClearColors() {
  vSwatches.clear();
  fLaidOutW = fLaidOutH = 0;
  Invalidate();
}

void RGUIPaletteButton::RemoveColor(int index) {
  if (index < 0 || index >= GetColorCount()) return;
  // Later swatches move down by one, so indexes held by a caller are stale after this.
  vSwatches.erase(vSwatches.begin() + index);
  fLaidOutW = fLaidOutH = 0;
  Invalidate();
}

void RGUIPaletteButton::SwapColors(int a, int b) {
  if (a < 0 || b < 0 || a >= GetColorCount() || b >= GetColorCount() || a == b) return;
  // The paths themselves change places, so a pointer from GetSwatch stays valid but belongs to the
  // other index. Their outlines still lie at the old places until the next layout.
  std::swap(vSwatches[static_cast<size_t>(a)], vSwatches[static_cast<size_t>(b)]);
  fLaidOutW = fLaidOutH = 0;
  Invalidate();
}

RColorRGBA RGUIPaletteButton::GetColorAt(int index) const {
  const RSpritePath* swatch = GetSwatch(index);
  return swatch != nullptr ? swatch->cFillColor : kNoColour;
}

// The button keeps ownership. The pointer ends when that swatch is removed, the palette is cleared
// or XML is loaded.
const RSpritePath* RGUIPaletteButton::GetSwatch(int index) const {
  if (index < 0 || index >= GetColorCount()) return nullptr;
  return vSwatches[static_cast<size_t>(index)].get();
}

void RGUIPaletteButton::SetMargin(float margin) {
  if (margin == fMargin) return;
  fMargin = margin;
  fLaidOutW = fLaidOutH = 0;
  Invalidate();
}

// ---------------------------------------------------------------------------
// Layout and output.

void RGUIPaletteButton::Update() {
  // A hidden button skips its layout; the remembered size stays out of date, so the first Update
  // after showing it catches up.
  if (!bVisible) return;
  const float W = iWidth;
  const float H = iHeight;
  Background().SetPosition(0, 0);
  Background().SetSize(W, H);
  if (bNeedsLayout || W != fLaidOutW || H != fLaidOutH) {
    fLaidOutW = W;
    fLaidOutH = H;
    const float m = fMargin;
    const size_t n = vSwatches.size();
    // One margin is taken off before the division, since each swatch gives up m at its left. For W
    // = 100, m = 4 and n = 3, d is 32 and the swatches run from 4 to 32, 36 to 64 and 68 to 96.
    const float d = n > 0 ? (W - m) / static_cast<float>(n) : 0.0f;
    for (size_t i = 0; i < n; ++i) {
      // Each swatch starts m after the previous one's end: the backdrop
      // shows between them as well as around them.
      const float left = m + static_cast<float>(i) * d;
      // The minimum keeps rounding from pushing the last swatch into the right margin.
      const float right = std::min(static_cast<float>(i + 1) * d, W - m);
      RSpritePath& swatch = *vSwatches[i];
      // The path is reused from layout to layout, so its old corners must go before the new ones
      // are added.
      swatch.Clear(false);
      // Closed: the first point again, so the exports write a polygon.
      swatch.AddCorners({left, m}, {left, H - m}, {right, H - m}, {right, m});
      swatch.AddPoint({left, m});
      swatch.RebuildGeometry();
    }
  }
  RGUIButton::Update();
}

// Draws from back to front: shadow, backdrop, swatches, caption. The caller's rect is changed for
// the drawing and put back at the end, so the caller goes on with the rect it passed in.
template <typename Out>
void RGUIPaletteButton::Output(RRectF& rect, const Out& out) {
  const RRectF incoming = rect;
  rect = ComputeButtonRect(incoming, out.scale);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) out.Sprite(*dropShadow->sprite, rect);
  if (fMargin > 0) out.Sprite(Background(), rect);
  for (const auto& swatch : vSwatches) out.Sprite(*swatch, rect);
  if (HasText()) out.Sprite(Caption(), rect);
  rect = incoming;
}

void RGUIPaletteButton::Draw(RRectF& rect, float scale) {
  // The screen uses IsShown, so a hidden button is still drawn while its first swatch is. The
  // exports test bVisible and leave it out.
  if (bNotDrawn || !IsShown()) return;
  Output(rect, RScreenOutput{scale});
}

void RGUIPaletteButton::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (bNotDrawn || !bVisible) return;
  Output(rect, RSvgOutput{scale, tag});
}

void RGUIPaletteButton::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                  RPdfDoc* doc, RPdfPage* page) {
  if (bNotDrawn || !bVisible) return;
  Output(rect, RPdfOutput{scale, pdfDocument, doc, page});
}

// ---------------------------------------------------------------------------
// XML.

RXMLTag* RGUIPaletteButton::SaveXml() {
  RXMLTag* tag = RGUIButton::SaveXml();
  if (tag == nullptr) return nullptr;
  RXMLTag* palette = tag->AddNewChild(u"ColorPalette");
  for (const auto& swatch : vSwatches) {
    palette->AddNewChild(u"Color")->SetAttributeColor(u"Color", swatch->cFillColor);
  }
  return tag;
}

// Replaces the swatches even when the base load fails or the tag is null. The result is the base's
// alone: a missing palette element just leaves the button without colours.
bool RGUIPaletteButton::LoadXml(RXMLTag* tag) {
  const bool loaded = RGUIButton::LoadXml(tag);
  vSwatches.clear();
  if (const RXMLTag* palette = tag != nullptr ? tag->FindChild(u"ColorPalette") : nullptr) {
    for (uint32_t i = 0; i < palette->GetChildCount(); ++i) {
      const RXMLTag* child = palette->GetChildAt(i);
      if (child == nullptr || child->GetName() != u"Color") continue;
      // A missing colour attribute reads as opaque black, so the entry still counts and later ones
      // keep their index.
      AddColor(child->GetAttributeColor(u"Color", {0, 0, 0, 255}));
    }
  }
  fLaidOutW = fLaidOutH = 0;
  Invalidate();
  return loaded;
}

// ---------------------------------------------------------------------------
// Properties.

void RGUIPaletteButton::SetVisible(bool bShow) {
  for (const auto& swatch : vSwatches) swatch->SetVisible(bShow);
  RGUIButton::SetVisible(bShow);
}

bool RGUIPaletteButton::IsShown() const {
  return bVisible || (!vSwatches.empty() && vSwatches.front()->IsDrawn());
}

void RGUIPaletteButton::SetFade(bool fade) {
  for (const auto& swatch : vSwatches) swatch->SetFade(fade);
  RGUIButton::SetFade(fade);
}
