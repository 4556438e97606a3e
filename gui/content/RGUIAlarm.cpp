/*
 * Keeps an icon, a label and a stored time together as one control. The label's colour leads:
 * SetTextColor and LoadXml pass it on to the icon through TintIcon. Saving writes the label as a
 * child element and the time as an attribute, and loading reads them back the same way.
 */
#include "gui/content/RGUIAlarm.h"

#include <string>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RIconLabelLayout.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RScreenScale.h"

RGUIAlarm::RGUIAlarm(bool bUseDPI) : RGUIIconLabel(kType, bUseDPI) {
  pLabel->SetTextColor({221, 51, 51, 255});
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
  // The casts select the assignment of the static-text base, so what the label adds on top of it
  // is not copied.
  static_cast<RGUIStaticText&>(*pLabel) = static_cast<const RGUIStaticText&>(*other.pLabel);
  sprIcon.Assign(other.sprIcon);
  lTime = other.lTime;
  cColor = other.cColor;
}

void RGUIAlarm::TintIcon(const RColorRGBA& colour) {
  sprIcon.cDiffuse = colour;
  sprIcon.SetAlpha(colour.a);
}

bool RGUIAlarm::OnClick(const RRectF& /*rect*/, float /*scale*/, float /*x*/, float /*y*/) {
  // The answer depends on a stored time alone; where the click fell plays no part.
  return lTime != 0;
}

RXMLTag* RGUIAlarm::SaveXml() {
  RXMLTag* tag = RGUIControl::SaveXml();
  if (tag == nullptr) return tag;
  if (RXMLTag* label = pLabel->SaveXml()) tag->AddChild(label);
  // A negative time is written as its unsigned 64-bit pattern, so -1 becomes 18446744073709551615;
  // the cast in LoadXml turns it back into -1.
  tag->SetAttributeUTF8(u"lTime", std::to_string(static_cast<uint64_t>(lTime)));
  return tag;
}

bool RGUIAlarm::LoadXml(RXMLTag* tag) {
  RGUIControl::LoadXml(tag);
  if (tag != nullptr) {
    if (tag->GetChildCount() > 0) {
      pLabel->LoadXml(tag->GetChildAt(0));
      // The icon's tint is not saved by SaveXml here, so it is taken again from the label just
      // loaded.
      TintIcon(pLabel->GetTextColor());
    }
    lTime = 0;
    if (const std::u16string* text = tag->GetAttribute(u"lTime")) {
      const std::string digits = RStringUtils::ToUTF8(*text);
      char* end = nullptr;
      const unsigned long long value = std::strtoull(digits.c_str(), &end, 10);
      // An end pointer still at the start means no digits were read, and the time stays 0.
      if (end != digits.c_str()) lTime = static_cast<int64_t>(value);
    }
  }
  Invalidate();
  return true;
}

void RGUIAlarm::SetTextColor(const RColorRGBA& colour) {
  pLabel->SetTextColor(colour);
  cColor = colour;
  TintIcon(colour);
  Invalidate();
}

RColorRGBA RGUIAlarm::GetTextColor() const { return pLabel->GetTextColor(); }
