#include "gui/widgets/RGUINavigationToolBar.h"

#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIToolBar.h"

RGUINavigationToolBar::RGUINavigationToolBar(bool bUseDPI) : RGUIControl(kType, bUseDPI) {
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
  return index >= 0 && index < 3 ? pToolBars[index] : nullptr;
}

bool RGUINavigationToolBar::HandleInput(const RRectF& rect, float scale,
                                        const RInputEvent* event, bool /*fromParent*/) {
  if (event == nullptr) return false;
  const RRectF own = ControlRectIn(*this, rect, scale);
  if (!InputHitsRect(own, event)) return false;
  return RGUIControl::HandleInput(own, scale, event, true);
}

template <typename Out>
void RGUINavigationToolBar::OutputParts(RRectF& rect, const Out& out) {
  const RRectF incoming = rect;
  rect = ControlRectIn(*this, incoming, out.scale);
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
  if (!bVisible) return;
  OutputParts(rect, RSvgOutput{scale, tag});
}

void RGUINavigationToolBar::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                      RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible) return;
  OutputParts(rect, RPdfOutput{scale, pdfDocument, doc, page});
}

void RGUINavigationToolBar::Update() {
  if (!bVisible) return;
  sprBackground.SetPosition(0, 0);
  sprBackground.SetSize(iWidth, iHeight);
  RGUIControl::Update();
}

void RGUINavigationToolBar::SetFade(bool fade) {
  sprBackground.SetFade(fade);
  RGUIControl::SetFade(fade);
}

bool RGUINavigationToolBar::IsShown() const { return bVisible || sprBackground.IsDrawn(); }

void RGUINavigationToolBar::ApplySkin() {
  if (bLoadedFromXml) return;
  // Stored only; the title and the tool bars keep their colours.
  colors.alpha = 255;
  colors.colour = SkinBackground();
  colors.backgroundAlpha = 255;
  colors.backgroundColour = SkinBackground();
  colors.iconAlpha = 255;
  colors.iconColour = SkinText();
}

void RGUINavigationToolBar::SetAlpha(int alpha) {
  colors.alpha = static_cast<uint8_t>(alpha);
  sprBackground.SetAlpha(colors.alpha);
  RGUIControl::SetAlpha(alpha);
}

void RGUINavigationToolBar::SetColor(const RColorRGBA& colour) {
  colors.colour = colour;
  sprBackground.cDiffuse = colour;
  sprBackground.SetAlpha(colour.a);
  RGUIControl::SetColor(colour);
}

void RGUINavigationToolBar::SetBackgroundAlpha(int alpha) {
  colors.backgroundAlpha = static_cast<uint8_t>(alpha);
  sprBackground.SetAlpha(colors.backgroundAlpha);
}

void RGUINavigationToolBar::SetBackgroundColor(const RColorRGBA& colour) {
  colors.backgroundColour = colour;
  sprBackground.SetAnimationGroup(u"GUI/Misc", true);
  sprBackground.SetAnimation(u"WhitePixel", true);
  sprBackground.cDiffuse = colour;
  sprBackground.SetAlpha(colour.a);
}

void RGUINavigationToolBar::StoreBackgroundColor(const RColorRGBA& colour) {
  colors.backgroundColour = colour;
  sprBackground.cDiffuse = colour;
  sprBackground.SetAlpha(colour.a);
}

void RGUINavigationToolBar::SetIconAlpha(int alpha) {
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
  contentAlignV = align;
  InvalidateAll(false);
}
