/*
 * Lays out three tool bars and a title over one background sprite, side by side when the control
 * is wider than high and stacked otherwise. Update measures the bars, caps each at an equal share
 * of the room and then places them. Draw and both exports go through OutputParts, so screen, SVG
 * and PDF get the same parts in the same order. The colour setters record their values in colors,
 * from which CopyProperties replays them on the target.
 */
#include "gui/widgets/RGUINavigationToolBar.h"

#include <algorithm>

#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIToolBar.h"

RGUINavigationToolBar::RGUINavigationToolBar(bool bUseDPI) : RGUIControl(kType, bUseDPI) {
  // Set before Init, which ends in ApplySkin and stores the skin's defaults in the same record;
  // afterwards, black would overwrite them.
  colors.colour = colors.backgroundColour = colors.iconColour = RColorRGBA(0, 0, 0, 255);
  Init();
}

RGUINavigationToolBar::~RGUINavigationToolBar() = default;

RGUIControl* RGUINavigationToolBar::Create(bool bUseDPI) {
  return new RGUINavigationToolBar(bUseDPI);
}

void RGUINavigationToolBar::CopyNavigationToolBar(RGUIControl& target,
                                                  const RGUIControl& source) {
  static_cast<RGUINavigationToolBar&>(target).CopyProperties(
      static_cast<const RGUINavigationToolBar&>(source));
}

// Bars are copied pairwise by index into the existing ones. The setters run last, so that the
// recorded colours also reach the sprite and the base class that were just copied.
void RGUINavigationToolBar::CopyProperties(const RGUINavigationToolBar& other) {
  if (&other == this) return;
  RGUIControl::CopyFrom(&other);
  sprBackground.Assign(other.sprBackground);
  for (int i = 0; i < 3; ++i) pToolBars[i]->CopyToolBarProperties(*other.pToolBars[i]);
  *pTitle = *other.pTitle;
  SetAlpha(other.colors.alpha);
  SetColor(other.colors.colour);
  SetBackgroundAlpha(other.colors.backgroundAlpha);
  StoreBackgroundColor(other.colors.backgroundColour);
  SetIconAlpha(other.colors.iconAlpha);
  SetIconColor(other.colors.iconColour);
}

void RGUINavigationToolBar::Init() {
  pTitle = new RGUIStaticText(bUseDPI);
  AddChild(pTitle);
  // The loop variable is a reference to the pointer, so the assignment fills the member array
  // itself. The bars' own backgrounds are off because sprBackground lies behind all of them.
  for (RGUIToolBar*& bar : pToolBars) {
    bar = new RGUIToolBar(bUseDPI);
    bar->SetShowBackground(false);
    AddChild(bar);
  }
  for (RGUIToolBar* bar : pToolBars) bar->SetButtonsResource(u"");
  sprBackground.SetAnimationGroup(u"GUI/Misc");
  sprBackground.SetAnimation(u"WhitePixel");
  const float m = DpiScaleY(8);
  SetMargins(m, m, m, m);
  ApplySkin();
}

RGUIToolBar* RGUINavigationToolBar::GetToolBar(int index) const {
  // Index 0 is the leading bar, 1 the centre and 2 the trailing one; -1 or 3 gives null, so
  // callers must check.
  return index >= 0 && index < 3 ? pToolBars[index] : nullptr;
}

bool RGUINavigationToolBar::HandleInput(const RRectF& rect, float scale,
                                        const RInputEvent* event, bool /*fromParent*/) {
  if (event == nullptr) return false;
  const RRectF own = ControlRectIn(*this, rect, scale);
  // A miss ends here, so a child reaching beyond this control's rectangle gets no input there.
  if (!InputHitsRect(own, event)) return false;
  return RGUIControl::HandleInput(own, scale, event, true);
}

// Out supplies the scale and the Sprite and Control operations for one kind of output. The
// caller's rectangle is replaced by this control's own while the parts go out, then restored.
template <typename Out>
void RGUINavigationToolBar::OutputParts(RRectF& rect, const Out& out) {
  const RRectF incoming = rect;
  rect = ControlRectIn(*this, incoming, out.scale);
  // The shadow goes first, to lie beneath the background, and only while its owner is shown.
  if (dropShadow && dropShadow->sprite && dropShadow->bOn && dropShadow->owner &&
      dropShadow->owner->IsShown()) {
    out.Sprite(*dropShadow->sprite, rect);
  }
  out.Sprite(sprBackground, rect);
  if (pTitle->HasText()) out.Control(*pTitle, rect);
  for (RGUIToolBar* bar : pToolBars) out.Control(*bar, rect);
  rect = incoming;
}

void RGUINavigationToolBar::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  OutputParts(rect, RScreenOutput{scale});
}

void RGUINavigationToolBar::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  // Exports test bVisible alone, while Draw uses IsShown: a background that is still being drawn
  // after hiding appears on screen but not in an export.
  if (!bVisible) return;
  OutputParts(rect, RSvgOutput{scale, tag});
}

void RGUINavigationToolBar::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                      RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible) return;
  OutputParts(rect, RPdfOutput{scale, pdfDocument, doc, page});
}

void RGUINavigationToolBar::SetBarOrientation(RGUIToolBar* bar, int orientation) {
  // Update calls this on every layout; without the early return each one would invalidate the bars
  // again.
  if (bar->orientation == orientation) return;
  bar->orientation = orientation;
  bar->SetAllowHorizontalScroll(orientation == 0);
  bar->SetAllowVerticalScroll(orientation != 0);
  bar->InvalidateAll(false);
}

void RGUINavigationToolBar::Update() {
  if (!bVisible) return;
  const float W = iWidth;
  const float H = iHeight;
  const RRectF m = *GetMargins();
  sprBackground.SetPosition(0, 0);
  sprBackground.SetSize(W, H);
  RGUIToolBar* lead = pToolBars[0];
  RGUIToolBar* centre = pToolBars[1];
  RGUIToolBar* trail = pToolBars[2];
  // A square control takes the stacked branch.
  if (W > H) {
    for (RGUIToolBar* bar : pToolBars) SetBarOrientation(bar, 0);
    const float o = bUseDPI ? DpiScaleY(2) : 2;
    // Title height: with H 60, margins of 8 and o 2, u is 42.
    const float u = H - (m.top + m.bottom + o);
    // Measured at the height it is shown at.
    if (pTitle->HasText() && pTitle->GetTextHeight() != u) {
      pTitle->SetTextHeight(u);
      pTitle->Update();
    }
    const float w = pTitle->HasText() ? pTitle->GetTextWidth(0) : 0;
    const float A = W - (m.left + m.right);
    const float b = H - (m.top + m.bottom);
    float w1 = lead->MeasureItemsWidth(A, b);
    const float w2 = centre->MeasureItemsWidth(A, b);
    float w3 = trail->MeasureItemsWidth(A, b);
    // The centre bar takes precedence over the title for the middle slot.
    float F = w2 > 0 ? w2 : w;
    // Counts the slots in use; with none, the division below is skipped. For A 400 and widths 300,
    // 100 and 50, P is about 133.3: only the first is cut, and the room the others leave is not
    // handed to it.
    const int k = (w1 > 0) + (F > 0) + (w3 > 0);
    if (k > 0) {
      const float P = A / k;
      w1 = std::min(w1, P);
      F = std::min(F, P);
      w3 = std::min(w3, P);
    }
    if (w2 > 0) {
      centre->SetSize(F, b);
      // Centred on the whole width, not on the gap between the outer bars: W 416 and F 100 give x
      // 158.
      centre->SetPosition((W - F) / 2, m.top);
      pTitle->SetHidden(true);
    } else if (pTitle->HasText()) {
      pTitle->SetSize(F, u);
      pTitle->SetPosition((W - F) / 2, m.top);
      pTitle->SetVisible(true);
    }
    if (w1 > 0) {
      lead->SetSize(w1, b);
      lead->SetPosition(m.left, m.top);
    }
    if (w3 > 0) {
      trail->SetSize(w3, b);
      // Puts the bar's right edge at the right margin: W 416, margin 8 and w3 50 give x 358.
      trail->SetPosition(W - (m.right + w3), m.top);
    }
  } else {
    for (RGUIToolBar* bar : pToolBars) SetBarOrientation(bar, 1);
    // Assigned directly because SetContentAlignV would also realign the bars and invalidate
    // everything in the middle of the layout.
    contentAlignV = 0;
    const float a = W - (m.left + m.right);
    const float b = H - (m.top + m.bottom);
    float h1 = lead->MeasureChildrenHeight(a, b);
    float h2 = centre->MeasureChildrenHeight(a, b);
    float h3 = trail->MeasureChildrenHeight(a, b);
    // Only the bars count here; the title takes no share. For b 300 and heights 200, 80 and 0, P
    // is 150, giving 150, 80 and 0.
    const int k = (h1 > 0) + (h2 > 0) + (h3 > 0);
    if (k > 0) {
      const float P = b / k;
      h1 = std::min(h1, P);
      h2 = std::min(h2, P);
      h3 = std::min(h3, P);
    }
    if (h1 > 0) {
      lead->SetSize(a, h1);
      lead->SetPosition(m.left, m.top);
    }
    if (h2 > 0) {
      centre->SetSize(a, h2);
      // With m.top 8 and h1 150 the centre bar starts at 182, which is 24 below the end of the
      // leading bar.
      centre->SetPosition(m.left, 4 * m.top + h1);
      pTitle->SetHidden(true);
    }
    if (h3 > 0) {
      trail->SetSize(a, h3);
      trail->SetPosition(m.left, 8 * m.top + h1 + h2);
    }
  }
  // Runs after the bars have been given their new sizes and positions.
  RGUIControl::Update();
}

void RGUINavigationToolBar::SetFade(bool fade) {
  sprBackground.SetFade(fade);
  RGUIControl::SetFade(fade);
}

// Stays true after bVisible is cleared for as long as the background sprite is still drawn.
bool RGUINavigationToolBar::IsShown() const { return bVisible || sprBackground.IsDrawn(); }

void RGUINavigationToolBar::ApplySkin() {
  if (bLoadedFromXml) return;
  // Stored only; the title and the tool bars keep their colours.
  colors.StoreSkinDefaults();
}

void RGUINavigationToolBar::SetAlpha(int alpha) {
  colors.ApplyAlpha(sprBackground, alpha);
  RGUIControl::SetAlpha(alpha);
}

void RGUINavigationToolBar::SetColor(const RColorRGBA& colour) {
  colors.ApplyColor(sprBackground, colour);
  RGUIControl::SetColor(colour);
}

void RGUINavigationToolBar::SetBackgroundAlpha(int alpha) {
  colors.ApplyBackgroundAlpha(sprBackground, alpha);
}

void RGUINavigationToolBar::SetBackgroundColor(const RColorRGBA& colour) {
  colors.ApplyBackgroundColor(sprBackground, colour);
}

void RGUINavigationToolBar::StoreBackgroundColor(const RColorRGBA& colour) {
  colors.StoreBackgroundColor(sprBackground, colour);
}

void RGUINavigationToolBar::SetIconAlpha(int alpha) {
  // The record keeps only the low eight bits, so 256 would be stored as 0, while the base class
  // gets the full int; pass 0 to 255.
  colors.iconAlpha = static_cast<uint8_t>(alpha);
  RGUIControl::SetIconAlpha(alpha);
}

void RGUINavigationToolBar::SetIconColor(const RColorRGBA& colour) {
  colors.iconColour = colour;
  RGUIControl::SetIconColor(colour);
}

void RGUINavigationToolBar::SetContentAlignH(int align) {
  for (RGUIToolBar* bar : pToolBars) bar->SetContentAlignH(align);
  contentAlignH = align;
  InvalidateAll(false);
}

void RGUINavigationToolBar::SetContentAlignV(int align) {
  for (RGUIToolBar* bar : pToolBars) bar->SetContentAlignV(align);
  // In the stacked layout Update sets this control's own value back to 0; the bars keep the given
  // alignment.
  contentAlignV = align;
  InvalidateAll(false);
}
