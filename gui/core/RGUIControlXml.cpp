#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "foundation/RXMLTagOut.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"

// Keys as views of known length: a read asks for every key of every
// element, a write names each.
using namespace std::string_view_literals;

namespace {

// The node content child, whose children save its geometry as their own.
constexpr int kNodeContentChildType = 29;

// A number from a text, or nothing when the text holds no finite value
// that fits a float ("-nan", "-inf", "1e39"). Read as a double first so
// that no out-of-range value is ever narrowed.
bool ParseFiniteFloat(const std::u16string& text, float& out) {
  const double value = RStringUtils::ToDoubleW(text);
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(value);
  return true;
}

float ReadNumber(const RXMLTag& tag, std::u16string_view key, float fallback) {
  const std::u16string* text = tag.GetAttribute(key);
  float value = fallback;
  // Mostly a whole number as the writer gives it: read without the general reader.
  if (text && RXMLTag::ReadPlainWholeNumber(*text, value)) return value;
  if (text && ParseFiniteFloat(*text, value)) return value;
  return fallback;
}

// Exactly four finite numbers joined by ","; anything else (a two-value
// rectangle, a bad number) gives the default all-zero rectangle.
RRectF ReadRect(const RXMLTag& tag, std::u16string_view key) {
  const std::u16string* text = tag.GetAttribute(key);
  if (!text) return {};
  std::vector<std::u16string> parts;
  if (!RStringUtils::Split(*text, u",", parts, false) || parts.size() != 4) return {};
  float values[4];
  for (size_t i = 0; i < 4; ++i)
    if (!ParseFiniteFloat(parts[i], values[i])) return {};
  return {values[0], values[1], values[2], values[3]};
}

void WriteRect(RXMLOut& out, std::u16string_view key, const RRectF& rect) {
  out.SetAttributeRect(key, rect.top, rect.left, rect.bottom, rect.right);
}

}  // namespace

RXMLTag* RGUIControl::SaveXml() {
  RXMLTagOut out;
  BeginControlXml(out);
  return out.Release();
}

void RGUIControl::WriteXml(RXMLOut& out) {
  std::unique_ptr<RXMLTag> tag(SaveXml());
  if (tag) out.AddTag(*tag);
}

void RGUIControl::BeginControlXml(RXMLOut& out) {
  const char16_t* name = ControlTypeNames::Find(ctControlType);
  out.Begin(name ? name : kUnnamedControlElement);

  out.SetAttributeBool(u"bUseDPI"sv, bUseDPI);
  out.SetAttributeInt(u"ctControlType"sv, ctControlType);
  if (RectIsNonZero(GetControlMargins())) WriteRect(out, u"rControlMargins"sv, GetControlMargins());
  if (RectIsNonZero(GetRegisterClickMargins()))
    WriteRect(out, u"rRegisterClickMargins"sv, GetRegisterClickMargins());
  out.SetAttributeInt(u"parentRelationship"sv, parentRelationship);
  if (bActivationEnabled) out.SetAttributeBool(u"bActivationEnabled"sv, true);
  if (bKeepMouseDownAfterLongPress) out.SetAttributeBool(u"bKeepMouseDownAfterLongPress"sv, true);
  if (!sCurrentResource.empty()) out.SetAttribute(u"sCurrentResource"sv, sCurrentResource.Get());

  // A control inside a node's content child stands for that child: it
  // stores the child's size and position.
  const RGUIControl* geometry = this;
  if (parent && IsControlAlive(parent) && parent->ctControlType == kNodeContentChildType)
    geometry = parent;
  out.SetAttributeFloat(u"iWidth"sv, geometry->GetPreferredWidth());
  out.SetAttributeFloat(u"iHeight"sv, geometry->GetPreferredHeight());
  out.SetAttributeFloat(u"iRelativeX"sv, geometry->GetTargetX());
  out.SetAttributeFloat(u"iRelativeY"sv, geometry->GetTargetY());

  if (!GetHiddenInfo().empty()) out.SetAttribute(u"sHiddenInfo"sv, GetHiddenInfo());
  if (contentAlignH != 0) out.SetAttributeInt(u"contentAlignH"sv, contentAlignH);
  if (contentAlignV != 0) out.SetAttributeInt(u"contentAlignV"sv, contentAlignV);
  if (toggleStyle != 0) out.SetAttributeInt(u"toggleStyle"sv, toggleStyle);
}

bool RGUIControl::LoadXml(RXMLTag* tag) {
  if (!tag) return false;
  bUseDPI = tag->GetAttributeBool(u"bUseDPI"sv, false);
  SetControlMargins(ReadRect(*tag, u"rControlMargins"sv));
  SetRegisterClickMargins(ReadRect(*tag, u"rRegisterClickMargins"sv));
  // The parent's attached set follows when the caller adds the control.
  parentRelationship = tag->GetAttributeInt(u"parentRelationship"sv, 0);
  bActivationEnabled = tag->GetAttributeBool(u"bActivationEnabled"sv, false);
  bKeepMouseDownAfterLongPress = tag->GetAttributeBool(u"bKeepMouseDownAfterLongPress"sv, false);
  // The animation targets stay as they are.
  iWidth = ReadNumber(*tag, u"iWidth"sv, 0);
  iHeight = ReadNumber(*tag, u"iHeight"sv, 0);
  iRelativeX = ReadNumber(*tag, u"iRelativeX"sv, 0);
  iRelativeY = ReadNumber(*tag, u"iRelativeY"sv, 0);
  const std::u16string* hiddenInfo = tag->GetAttribute(u"sHiddenInfo"sv);
  SetHiddenInfo(hiddenInfo ? *hiddenInfo : std::u16string());
  // A damaged value beyond a byte reads as the missing attribute.
  contentAlignH = SmallValueOr(tag->GetAttributeInt(u"contentAlignH"sv, 0), 0);
  contentAlignV = SmallValueOr(tag->GetAttributeInt(u"contentAlignV"sv, 0), 0);
  toggleStyle = SmallValueOr(tag->GetAttributeInt(u"toggleStyle"sv, 0), 0);
  static const std::u16string kNoResource;
  const std::u16string* resource = tag->GetAttribute(u"sCurrentResource"sv);
  const std::u16string& resourceName = resource ? *resource : kNoResource;
  if (sCurrentResource != resourceName) sCurrentResource = resourceName;
  // The class applies its resource before the load is over.
  SetCurrentResource(resourceName);
  bLoadedFromXml = true;
  Invalidate();
  return true;
}

RGUIControl* RGUIControl::CreateFromXml(RXMLTag* tag, RGUIControl* parent, bool bUseDPI) {
  return CreateControlFromXml(tag, parent, bUseDPI);
}
