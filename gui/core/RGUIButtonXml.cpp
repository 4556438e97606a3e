// RGUIButton's XML form: the control attributes, then the button's own
// keys, then the check box's element and the two shapes ("pIconShape",
// "pBackShape") as child elements. Absent keys take the stored-form
// defaults, which differ from construction (no automatic margin, alpha 0).
#include <cmath>
#include <limits>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIShape.h"
#include "render/RAssetQuery.h"

namespace {

constexpr RColorRGBA kOpaqueBlack{0, 0, 0, 255};
constexpr RColorRGBA kOpaqueWhite{255, 255, 255, 255};
constexpr char16_t kCheckBoxElement[] = u"CheckBox";
constexpr char16_t kIconShapeKey[] = u"pIconShape";
constexpr char16_t kBackShapeKey[] = u"pBackShape";

// A damaged number ("nan", "inf", "1e39") reads as the default rather than
// poisoning the layout.
float ReadNumber(const RXMLTag& tag, const std::u16string& key, float fallback) {
  const std::u16string* text = tag.GetAttribute(key);
  if (!text) return fallback;
  const double value = RStringUtils::ToDoubleW(*text);
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
    return fallback;
  }
  return static_cast<float>(value);
}

std::u16string ReadText(const RXMLTag& tag, const std::u16string& key) {
  const std::u16string* text = tag.GetAttribute(key);
  return text ? *text : std::u16string();
}

void WriteShape(RXMLTag& tag, const RGUIShape* shape, const char16_t* key) {
  if (!shape) return;
  RXMLTag* child = shape->SaveXml();
  if (!child) return;
  child->SetName(key);
  tag.AddChild(child);
}

// The shape follows the element: loaded (made when absent) or removed.
void ReadShape(const RXMLTag& tag, std::unique_ptr<RGUIShape>& shape, const char16_t* key) {
  const RXMLTag* child = tag.FindChild(key);
  if (!child) {
    shape.reset();
    return;
  }
  if (!shape) shape = std::make_unique<RGUIShape>();
  shape->LoadXml(child);
}

}  // namespace

RXMLTag* RGUIButton::SaveXml() {
  RXMLTag* tag = RGUIControl::SaveXml();
  if (bShiftWhenPressed) tag->SetAttributeBool(u"bShiftWhenPressed", true);
  if (bHighlightOnMouseOverOrPress) tag->SetAttributeBool(u"bHighlightOnMouseOverOrPress", true);
  tag->SetAttributeColor(u"cIconDiffuse", cIconDiffuse);
  tag->SetAttributeColor(u"cButtonDiffuse", cButtonDiffuse);
  tag->SetAttributeInt(u"uButtonAlpha", uButtonAlpha);
  if (iIconLimitW != 0) tag->SetAttributeFloat(u"iIconLimitW", iIconLimitW);
  if (iIconLimitH != 0) tag->SetAttributeFloat(u"iIconLimitH", iIconLimitH);
  if (iTextLimitH != 0) tag->SetAttributeFloat(u"iTextLimitH", iTextLimitH);
  if (iTextMinH != 0) tag->SetAttributeFloat(u"iTextMinH", iTextMinH);
  tag->SetAttributeFloat(u"iTextHeight", iTextHeight);
  tag->SetAttributeFloat(u"iMargins", iMargins);
  tag->SetAttribute(u"IconImage", GetIconPath());
  tag->SetAttribute(u"StateImage", GetStateIconPath());
  if (iconPosition != 0) tag->SetAttributeInt(u"iconPosition", iconPosition);
  const RRare& rare = Rare();
  if (rare.statePosition != 0) tag->SetAttributeInt(u"statePosition", rare.statePosition);
  if (rare.stateIconOffset.x != 0 || rare.stateIconOffset.y != 0) {
    tag->SetAttributePoint(u"stateIconOffset", rare.stateIconOffset.x, rare.stateIconOffset.y);
  }
  tag->SetAttribute(u"sText", GetText());
  // Without this key a loaded check box would always sit top-left.
  if (pCheckBox && rare.iCheckBoxPosition != 0) {
    tag->SetAttributeInt(u"checkBoxPosition", rare.iCheckBoxPosition);
  }

  if (pCheckBox) {
    if (RXMLTag* child = SaveControlXml(pCheckBox)) {
      child->SetName(kCheckBoxElement);
      tag->AddChild(child);
    }
  }
  WriteShape(*tag, pIconShape.get(), kIconShapeKey);
  WriteShape(*tag, pBackShape.get(), kBackShapeKey);
  return tag;
}

bool RGUIButton::LoadXml(RXMLTag* tag) {
  if (!tag) return false;
  // The base stores the resource name before it asks for it to be applied,
  // which SetCurrentResource would take for no change: apply it here.
  const std::u16string resourceBefore = sCurrentResource;
  RGUIControl::LoadXml(tag);
  const std::u16string resource = sCurrentResource;
  if (resource != resourceBefore) {
    sCurrentResource = resourceBefore;
    SetCurrentResource(resource);
  }

  bShiftWhenPressed = tag->GetAttributeBool(u"bShiftWhenPressed", false);
  bHighlightOnMouseOverOrPress = tag->GetAttributeBool(u"bHighlightOnMouseOverOrPress", false);
  cIconDiffuse = tag->GetAttributeColor(u"cIconDiffuse", kOpaqueBlack);
  cButtonDiffuse = tag->GetAttributeColor(u"cButtonDiffuse", kOpaqueBlack);
  uButtonAlpha = static_cast<uint8_t>(tag->GetAttributeInt(u"uButtonAlpha", 0) & 0xFF);
  iIconLimitW = ReadNumber(*tag, u"iIconLimitW", 0);
  iIconLimitH = ReadNumber(*tag, u"iIconLimitH", 0);
  iTextLimitH = ReadNumber(*tag, u"iTextLimitH", 0);
  iTextMinH = ReadNumber(*tag, u"iTextMinH", 0);
  iTextHeight = ReadNumber(*tag, u"iTextHeight", 0);
  iMargins = ReadNumber(*tag, u"iMargins", 0);
  const int loadedIconPosition = tag->GetAttributeInt(u"iconPosition", 0);
  const int loadedStatePosition = tag->GetAttributeInt(u"statePosition", 0);
  SetIconWithPosition(ReadText(*tag, u"IconImage"), loadedIconPosition);
  // The saved path carries the state icon's tint ("?Diffuse=0x..."): it
  // is the colour to give, or the load would turn every state icon white.
  const std::u16string stateImage = ReadText(*tag, u"StateImage");
  RAssetQueryState stateTint;
  stateTint.diffuse = kOpaqueWhite;
  RAssetQuery::Parse(RFile::GetFileNameWithExtension(stateImage, true)).Apply(stateTint, false);
  SetStateIconWithPosition(stateImage, loadedStatePosition, stateTint.diffuse);
  const RXMLTag::Point offset = tag->GetAttributePoint(u"stateIconOffset", {0, 0});
  const RPointF stateOffset{std::isfinite(offset[0]) ? offset[0] : 0.0f,
                            std::isfinite(offset[1]) ? offset[1] : 0.0f};
  SetRare(&RRare::stateIconOffset, stateOffset);
  SetText(ReadText(*tag, u"sText").c_str());
  const int checkBoxPosition = tag->GetAttributeInt(u"checkBoxPosition", 0);
  SetRare(&RRare::iCheckBoxPosition, checkBoxPosition);

  if (tag->GetChildCount() > 0 && tag->GetChildAt(0)->GetName() == kCheckBoxElement) {
    if (pCheckBox) DeleteChild(pCheckBox);
    pCheckBox = nullptr;
    InvalidateAll(false);
    RGUIControl* created = CreateFromXml(tag->GetChildAt(0), this, bUseDPI);
    // A damaged element may name another control type: only a check box
    // (or the radio button built on it) can serve.
    if (created && (created->IsCheckBox() || created->IsRadioButton())) {
      // Like the one SetCheckBox makes, it takes no input of its own.
      created->SetDisabled(true, true);
      AddChild(created);
      pCheckBox = static_cast<RGUICheckBox*>(created);
    } else if (created) {
      created->parent = nullptr;
      created->DeleteLater();
    }
  }
  ReadShape(*tag, pIconShape, kIconShapeKey);
  ReadShape(*tag, pBackShape, kBackShapeKey);
  InvalidateAll(false);
  return true;
}
