#include "gui/content/RGUIAlarm.h"

#include <string>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RIconLabelLayout.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RScreenScale.h"

namespace {
constexpr uint32_t kLeftUp = 514;
}

RGUIAlarm::RGUIAlarm(bool bUseDPI) : RGUIControl(kType, bUseDPI) {
  pLabel = new RGUITextWithIcon(bUseDPI);
  pLabel->SetTextColor({221, 51, 51, 255});
  pLabel->SetTextHeight(bUseDPI ? DpiScaleY(25) : 25);
  AddChild(pLabel);
  sprIcon.SetAnimationGroup(u"Icons/Simple/64x64");
  sprIcon.SetAnimation(u"Alarm");
  TintIcon({221, 51, 51, 255});
}

RGUIAlarm::~RGUIAlarm() = default;

RGUIControl* RGUIAlarm::Create(bool bUseDPI) { return new RGUIAlarm(bUseDPI); }

void RGUIAlarm::CopyAlarm(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIAlarm&>(target).CopyProperties(static_cast<const RGUIAlarm&>(source));
}

void RGUIAlarm::CopyProperties(const RGUIAlarm& other) {
  if (&other == this) return;
  static_cast<RGUIStaticText&>(*pLabel) = static_cast<const RGUIStaticText&>(*other.pLabel);
  sprIcon.Assign(other.sprIcon);
  lTime = other.lTime;
  cColor = other.cColor;
}

void RGUIAlarm::TintIcon(const RColorRGBA& colour) {
  sprIcon.cDiffuse = colour;
  sprIcon.SetAlpha(colour.a);
}

bool RGUIAlarm::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                            bool /*fromParent*/) {
  if (event == nullptr || !bVisible) return false;
  const RRectF own = ControlRectIn(*this, rect, scale);
  // A press outside must clear the flag, or the release after it would
  // count as one over the control.
  if (event->bHasPosition && event->uMessage != kLeftUp) {
    bPointerInside = RectContainsPoint(own, {event->fX, event->fY});
  }
  if (!InputHitsRect(own, event)) return false;
  // A release over the alarm is its own; the owner acts on the click.
  if (event->uMessage == kLeftUp && bPointerInside) return true;
  return RGUIControl::HandleInput(own, scale, event, false);
}

bool RGUIAlarm::OnClick(const RRectF& /*rect*/, float /*scale*/, float /*x*/, float /*y*/) {
  return lTime != 0;
}

void RGUIAlarm::Update() {
  if (!bVisible) return;
  const float h = pLabel->GetTextHeight();
  const float w = IconWidthFor(sprIcon, h);
  const float x = rControlMargins.left + (w > 0 ? w + 0.25f * h : 0);
  LayoutIconAndLines(*this, sprIcon, {pLabel}, iWidth - rControlMargins.left - x);
  UpdateAnimation();
}

float RGUIAlarm::GetContentWidth() const {
  const float h = pLabel->GetTextHeight();
  return rControlMargins.left + IconWidthFor(sprIcon, h) + 0.25f * h +
         pLabel->GetTextWidth(-1) + rControlMargins.right;
}

void RGUIAlarm::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  const RRectF incoming = rect;
  rect = ControlRectIn(*this, incoming, scale);
  sprIcon.Draw(rect, scale);
  pLabel->Draw(rect, scale);
  rect = incoming;
}

void RGUIAlarm::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  const RRectF incoming = rect;
  rect = ControlRectIn(*this, incoming, scale);
  sprIcon.ExportSvg(rect, scale, tag);
  pLabel->ExportSvg(rect, scale, tag);
  rect = incoming;
}

void RGUIAlarm::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                          RPdfPage* page) {
  if (!bVisible) return;
  const RRectF incoming = rect;
  rect = ControlRectIn(*this, incoming, scale);
  sprIcon.ExportPdf(rect, scale, pdfDocument, doc, page);
  pLabel->ExportPdf(rect, scale, pdfDocument, doc, page);
  rect = incoming;
}

RXMLTag* RGUIAlarm::SaveXml() {
  RXMLTag* tag = RGUIControl::SaveXml();
  if (tag == nullptr) return tag;
  if (RXMLTag* label = pLabel->SaveXml()) tag->AddChild(label);
  tag->SetAttributeUTF8(u"lTime", std::to_string(static_cast<uint64_t>(lTime)));
  return tag;
}

bool RGUIAlarm::LoadXml(RXMLTag* tag) {
  RGUIControl::LoadXml(tag);
  if (tag != nullptr) {
    if (tag->GetChildCount() > 0) {
      pLabel->LoadXml(tag->GetChildAt(0));
      TintIcon(pLabel->GetTextColor());
    }
    lTime = 0;
    if (const std::u16string* text = tag->GetAttribute(u"lTime")) {
      const std::string digits = RStringUtils::ToUTF8(*text);
      char* end = nullptr;
      const unsigned long long value = std::strtoull(digits.c_str(), &end, 10);
      if (end != digits.c_str()) lTime = static_cast<int64_t>(value);
    }
  }
  Invalidate();
  return true;
}

bool RGUIAlarm::IsShown() const { return bVisible || pLabel->IsShown(); }

bool RGUIAlarm::SetText(const char16_t* text) {
  if (text == nullptr) return false;
  const char16_t* current = pLabel->GetText();
  if (current != nullptr && std::u16string_view(current) == std::u16string_view(text)) {
    return false;
  }
  pLabel->SetText(text);
  InvalidateAll(false);
  return true;
}

const char16_t* RGUIAlarm::GetText() const { return pLabel->GetText(); }
bool RGUIAlarm::HasText() const { return pLabel->HasText(); }
float RGUIAlarm::GetItemTopAt(float x, float y) { return pLabel->GetItemTopAt(x, y); }

void RGUIAlarm::SetTextHeight(float height) {
  pLabel->SetTextHeight(height);
  Invalidate();
}

float RGUIAlarm::GetTextHeight() const { return pLabel->GetTextHeight(); }
float RGUIAlarm::GetTextWidth(int index) { return pLabel->GetTextWidth(index); }

void RGUIAlarm::SetTextColor(const RColorRGBA& colour) {
  pLabel->SetTextColor(colour);
  cColor = colour;
  TintIcon(colour);
  Invalidate();
}

RColorRGBA RGUIAlarm::GetTextColor() const { return pLabel->GetTextColor(); }

void RGUIAlarm::SetFont(const char16_t* name) {
  pLabel->SetFont(name);
  InvalidateAll(false);
}
const char16_t* RGUIAlarm::GetFontName() const { return pLabel->GetFontName(); }
void RGUIAlarm::SetBold(bool value) {
  pLabel->SetBold(value);
  InvalidateAll(false);
}
bool RGUIAlarm::GetBold() const { return pLabel->GetBold(); }
void RGUIAlarm::SetItalic(bool value) {
  pLabel->SetItalic(value);
  InvalidateAll(false);
}
bool RGUIAlarm::GetItalic() const { return pLabel->GetItalic(); }
void RGUIAlarm::SetUnderline(bool value) {
  pLabel->SetUnderline(value);
  InvalidateAll(false);
}
bool RGUIAlarm::GetUnderline() const { return pLabel->GetUnderline(); }
void RGUIAlarm::SetStrikeOut(bool value) {
  pLabel->SetStrikeOut(value);
  InvalidateAll(false);
}
bool RGUIAlarm::GetStrikeOut() const { return pLabel->GetStrikeOut(); }
