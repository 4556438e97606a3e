/*
 * Lays out, draws and feeds input to two tool bars that meet at one corner of the screen.
 * SetCorner and SetCornerSize only record a value and invalidate; Tick notices a pending layout or
 * a flip of bExpanded and calls Update, which measures both arms, decides which one covers the
 * corner square and places them for iCorner. Draw, ExportSvg and ExportPdf share OutputParts, so
 * the drawing order is the same in each. The colour and alpha setters keep a copy in colors, which
 * the getters read, and hand the value on to RGUIControl.
 */
#include "gui/widgets/RGUICornerToolBar.h"

#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIToolBar.h"

RGUICornerToolBar::RGUICornerToolBar(bool bUseDPI) : RGUIControl(kType, bUseDPI) {
  colors.colour = colors.backgroundColour = colors.iconColour = RColorRGBA(0, 0, 0, 255);
  pBarH = new RGUIToolBar(0, bUseDPI);
  pBarV = new RGUIToolBar(1, bUseDPI);
  for (RGUIToolBar* bar : {pBarH, pBarV}) {
    bar->SetShowBackground(true);
    // Both arms start at zero size, which OutputParts skips, so nothing is drawn until a layout
    // has let them grow.
    bar->SetSize(0, 0);
    AddChild(bar);
  }
  // Comes after the loop because it writes to both bars through their pointers.
  ApplySkin();
}

RGUICornerToolBar::~RGUICornerToolBar() = default;

RGUIControl* RGUICornerToolBar::Create(bool bUseDPI) { return new RGUICornerToolBar(bUseDPI); }

// The casts are unchecked: both controls must really be corner tool bars, or the behaviour is
// undefined.
void RGUICornerToolBar::CopyCornerToolBar(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUICornerToolBar&>(target).CopyProperties(
      static_cast<const RGUICornerToolBar&>(source));
}

void RGUICornerToolBar::CopyProperties(const RGUICornerToolBar& other) {
  // Copying onto itself would flip its own alpha below, and SetAlpha would then see an equal value
  // and leave it flipped.
  if (&other == this) return;
  pBarH->CopyToolBarProperties(*other.pBarH);
  pBarV->CopyToolBarProperties(*other.pBarV);
  // SetAlpha returns early on an equal value. Storing the complement first guarantees a
  // difference, so the alpha also reaches RGUIControl: for 255 the field becomes 0, and
  // SetAlpha(255) goes through.
  colors.alpha = static_cast<uint8_t>(~other.colors.alpha);
  SetAlpha(other.colors.alpha);
  SetColor(other.colors.colour);
  SetIconAlpha(other.colors.iconAlpha);
  SetIconColor(other.colors.iconColour);
  iLayoutValue = other.iLayoutValue;
  // bLastExpanded is left alone, so the next Tick runs a layout if the copied state differs from
  // the one last laid out.
  bExpanded = other.bExpanded;
  bVerticalFirst = other.bVerticalFirst;
  iCorner = other.iCorner;
  fCornerSize = other.fCornerSize;
}

void RGUICornerToolBar::SetCornerSize(float size) {
  if (fCornerSize == size) return;
  fCornerSize = size;
  InvalidateAll(false);
}

void RGUICornerToolBar::SetItemText(int index, const std::u16string& text) {
  // The item index is also used as a child index below, so this relies on the bar's items being
  // its children in the same order.
  if (!pBarH || index < 0 || index >= pBarH->GetItemCount()) return;
  RGUIControl* item = pBarH->GetChild(index);
  if (!item) return;
  const char16_t* current = item->GetText();
  // A null text counts as empty, since a string must not be built from a null pointer.
  if ((current ? std::u16string(current) : std::u16string()) == text) return;
  item->SetText(text.c_str());
  pBarH->Invalidate();
}

RGUIButton* RGUICornerToolBar::AddHorizontalItem(const std::u16string& icon,
                                                 const std::u16string& label, int command,
                                                 RInput* receiver, bool enabled, bool visible) {
  return pBarH->InsertItem(icon, label, command, receiver, enabled, visible, u"", u"", -1);
}

RGUIButton* RGUICornerToolBar::AddVerticalItem(const std::u16string& icon,
                                               const std::u16string& label, int command,
                                               RInput* receiver, bool enabled, bool visible) {
  return pBarV->InsertItem(icon, label, command, receiver, enabled, visible, u"", u"", -1);
}

void RGUICornerToolBar::Open() {
  bExpanded = true;
  // Seen as a change by the next tick, which lays the bar out.
  bLastExpanded = false;
  pBarH->SetSize(0, pBarH->iHeight);
  pBarV->SetSize(pBarV->iWidth, 0);
  Invalidate();
}

void RGUICornerToolBar::ClearItems() {
  pBarH->ClearItems();
  pBarV->ClearItems();
}

void RGUICornerToolBar::SetHorizontalItemEnabled(int index, bool enabled) {
  pBarH->SetItemEnabled(index, enabled);
}

void RGUICornerToolBar::SetCorner(int corner) {
  if (iCorner == corner) return;
  // A value outside 0 to 3 is kept as it is; Update then puts both bars at the origin.
  iCorner = corner;
  InvalidateAll(false);
}

// The result is the size Update gives the expanded control, less its margin. With arms of 200 and
// 120 and c = 50 the horizontal arm covers the corner, so the height grows and the result is 200
// by 170.
RPointF RGUICornerToolBar::GetExtentWithCorner() {
  const float c = fCornerSize;
  float w = pBarH->MeasureItemsWidth(pBarH->iWidth, c);
  float h = pBarV->MeasureChildrenHeight(c, pBarV->iHeight);
  if (w <= h) {
    w += c;
  } else {
    h += c;
  }
  return {w, h};
}

// Takes the corner square off the arm that covers it: arms of 200 and 120 with c = 50 give 150 by
// 120.
RPointF RGUICornerToolBar::GetExtentWithoutCorner() {
  const float c = fCornerSize;
  float w = pBarH->MeasureItemsWidth(pBarH->iWidth, c);
  float h = pBarV->MeasureChildrenHeight(c, pBarV->iHeight);
  if (w > h) {
    w -= c;
  } else {
    h -= c;
  }
  return {w, h};
}

// Sets target lengths for the arms, then places them by their current size, which may still be on
// its way to the target. When collapsed it leaves the control's own size and bVerticalFirst as
// they were, so the arms shrink in the arrangement they had.
void RGUICornerToolBar::Update() {
  const float m = bUseDPI ? DpiScaleY(15) : 15;
  const float c = fCornerSize;
  if (bExpanded) {
    const float w = pBarH->MeasureItemsWidth(pBarH->iWidth, c);
    const float h = pBarV->MeasureChildrenHeight(c, pBarV->iHeight);
    // The bar with the longer items covers the corner and is drawn last.
    bVerticalFirst = w > h;
    // The shorter arm starts beyond the corner square, so c is added on its axis only. With w =
    // 200, h = 120, c = 50 and m = 15 the control becomes 215 by 185.
    if (bVerticalFirst) {
      SetSize(w + m, c + h + m);
    } else {
      SetSize(c + w + m, h + m);
    }
    pBarH->SetHeight(c);
    // The target is set only when it changes, so a repeated layout does not invalidate the bar
    // again.
    if (pBarH->GetPreferredWidth() != w) {
      pBarH->SetRawTargetWidth(w);
      pBarH->InvalidateAll(false);
    }
    pBarV->SetWidth(c);
    if (pBarV->GetPreferredHeight() != h) {
      pBarV->SetRawTargetHeight(h);
      pBarV->InvalidateAll(false);
    }
  } else {
    pBarH->SetRawTargetWidth(0);
    pBarV->SetRawTargetHeight(0);
  }
  bLastExpanded = bExpanded;
  const bool hWins = bVerticalFirst;
  // The margin lies on the right and bottom, so corners 1 to 3 measure from these reduced edges.
  // For corner 3 with the sizes above, W = 200 and H = 170 put the fully grown horizontal arm at
  // 0, 120 and the upright one at 150, 0.
  const float W = iWidth - m;
  const float H = iHeight - m;
  const float hw = pBarH->iWidth;
  const float vw = pBarV->iWidth;
  const float vh = pBarV->iHeight;
  RPointF hp{0, 0};
  RPointF vp{0, 0};
  switch (iCorner) {
    case 0:
      hp = hWins ? RPointF{0, 0} : RPointF{c, 0};
      vp = hWins ? RPointF{0, c} : RPointF{0, 0};
      break;
    case 1:
      hp = hWins ? RPointF{W - hw, 0} : RPointF{W - (c + hw), 0};
      vp = hWins ? RPointF{W - vw, c} : RPointF{W - vw, 0};
      break;
    case 2:
      hp = hWins ? RPointF{0, H - c} : RPointF{c, H - c};
      vp = hWins ? RPointF{0, H - (vh + c)} : RPointF{0, H - vh};
      break;
    case 3:
      hp = hWins ? RPointF{W - hw, H - c} : RPointF{W - (c + hw), H - c};
      vp = hWins ? RPointF{W - c, H - vh - c} : RPointF{W - c, H - vh};
      break;
    default:
      break;
  }
  pBarH->SetPosition(hp);
  pBarV->SetPosition(vp);
  RGUIControl::Update();
}

bool RGUICornerToolBar::Tick() {
  const bool result = RGUIControl::Tick();
  // Update copies bExpanded to bLastExpanded, so a flip causes one layout here and not one per
  // tick.
  if (pBarH->bNeedsLayout || pBarV->bNeedsLayout || bExpanded != bLastExpanded) Update();
  pBarH->Tick();
  pBarV->Tick();
  return result;
}

bool RGUICornerToolBar::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                    bool /*fromParent*/) {
  // A collapsed bar takes no input, even while its arms are still shrinking on screen.
  if (event == nullptr || !bExpanded) return false;
  const RRectF own = ControlRectIn(*this, rect, scale);
  if (!InputHitsRect(own, event)) return false;
  return RGUIControl::HandleInput(own, scale, event, true);
}

template <typename Out>
void RGUICornerToolBar::OutputParts(RRectF& rect, const Out& out) {
  const RRectF incoming = rect;
  // The arms are positioned relative to this control, so they are drawn into its own rectangle;
  // the caller's is put back at the end.
  rect = ControlRectIn(*this, incoming, out.scale);
  RGUIToolBar* first = bVerticalFirst ? pBarV : pBarH;
  RGUIToolBar* second = bVerticalFirst ? pBarH : pBarV;
  // A collapsed arm has shrunk to a line: its frame and shadow alone would
  // stay behind where the bar stood.
  for (RGUIToolBar* arm : {first, second})
    if (arm->iWidth >= 1 && arm->iHeight >= 1) out.Control(*arm, rect);
  rect = incoming;
}

void RGUICornerToolBar::Draw(RRectF& rect, float scale) {
  // Unlike the exports, which test bVisible alone, the screen drawing goes on while either arm
  // still counts as shown.
  if (!IsShown()) return;
  OutputParts(rect, RScreenOutput{scale});
}

void RGUICornerToolBar::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  OutputParts(rect, RSvgOutput{scale, tag});
}

void RGUICornerToolBar::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                  RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible) return;
  OutputParts(rect, RPdfOutput{scale, pdfDocument, doc, page});
}

bool RGUICornerToolBar::IsShown() const {
  return bVisible || pBarH->IsShown() || pBarV->IsShown();
}

// Settings loaded from XML win over the skin. Otherwise each call also resets the corner size to
// 50, scaled for DPI, so a size set earlier is lost.
void RGUICornerToolBar::ApplySkin() {
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  colors.alpha = 255;
  colors.colour = SkinBackground();
  colors.iconAlpha = 255;
  colors.iconColour = SkinText();
  fCornerSize = bUseDPI ? DpiScaleY(50) : 50;
  for (RGUIToolBar* bar : {pBarH, pBarV}) {
    bar->SetColor(SkinBackground());
    bar->StoreBackgroundColor(SkinBackground());
  }
}

void RGUICornerToolBar::SetTextColor(const RColorRGBA& colour) {
  pBarH->SetTextColor(colour);
  pBarV->SetTextColor(colour);
}

void RGUICornerToolBar::SetTextHeight(float height) {
  pBarH->SetTextHeight(height);
  pBarV->SetTextHeight(height);
}

void RGUICornerToolBar::SetAlpha(int alpha) {
  if (GetAlpha() == alpha) return;
  // The stored copy keeps only the low eight bits, so alpha is expected to lie in 0 to 255.
  colors.alpha = static_cast<uint8_t>(alpha);
  RGUIControl::SetAlpha(alpha);
}

void RGUICornerToolBar::SetColor(const RColorRGBA& colour) {
  colors.colour = colour;
  RGUIControl::SetColor(colour);
}

void RGUICornerToolBar::SetBackgroundAlpha(int alpha) {
  colors.backgroundAlpha = static_cast<uint8_t>(alpha);
  RGUIControl::SetBackgroundAlpha(alpha);
}

void RGUICornerToolBar::SetBackgroundColor(const RColorRGBA& colour) {
  colors.backgroundColour = colour;
  RGUIControl::SetBackgroundColor(colour);
}

void RGUICornerToolBar::StoreBackgroundColor(const RColorRGBA& colour) {
  // Shares its field with SetBackgroundColor, so both background colour getters return whichever
  // was set last.
  colors.backgroundColour = colour;
  RGUIControl::StoreBackgroundColor(colour);
}

void RGUICornerToolBar::SetIconAlpha(int alpha) {
  colors.iconAlpha = static_cast<uint8_t>(alpha);
  RGUIControl::SetIconAlpha(alpha);
}

void RGUICornerToolBar::SetIconColor(const RColorRGBA& colour) {
  colors.iconColour = colour;
  RGUIControl::SetIconColor(colour);
}
