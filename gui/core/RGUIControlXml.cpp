#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "foundation/RXMLTagOut.h"
#include "foundation/RXMLUnits.h"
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

float ReadNumber(const std::u16string* text, float fallback) {
  float value = fallback;
  // Mostly a whole number as the writer gives it: read without the general reader.
  if (text && RXMLTag::ReadPlainWholeNumber(*text, value)) return value;
  if (text && ParseFiniteFloat(*text, value)) return value;
  return fallback;
}

// Four whole numbers in the writer's form joined by single commas, each as
// RXMLTag::ReadPlainWholeNumber takes it, into `values`; false for any
// other text (left to the general reading).
bool ReadPlainWholeRect(std::u16string_view text, float (&values)[4]) {
  size_t from = 0;
  for (size_t i = 0; i < 4; ++i) {
    const size_t comma = i < 3 ? text.find(u',', from) : text.size();
    if (comma == std::u16string_view::npos ||
        !RXMLTag::ReadPlainWholeNumber(text.substr(from, comma - from), values[i]))
      return false;
    from = comma + 1;
  }
  return true;
}

// Exactly four finite numbers joined by ","; anything else (a two-value
// rectangle, a bad number) gives the default all-zero rectangle.
RRectF ReadRect(const std::u16string* text) {
  if (!text) return {};
  // Mostly four whole numbers as the writer gives them ("8,8,8,8" on every
  // text box): read in place, where the split below allocates its list
  // three times over and reads each part through the general reader,
  // which gives the same values for these.
  if (float plain[4]; ReadPlainWholeRect(*text, plain))
    return {plain[0], plain[1], plain[2], plain[3]};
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

// The texts of the attributes every control reads (null: absent), found
// in one pass over the element's attributes: a map's read makes four or
// more controls a node, and asking for each name costs a look-up apiece.
struct ControlTexts {
  const std::u16string* useDpi = nullptr;
  const std::u16string* controlMargins = nullptr;
  const std::u16string* clickMargins = nullptr;
  const std::u16string* parentRelationship = nullptr;
  const std::u16string* activationEnabled = nullptr;
  const std::u16string* keepMouseDown = nullptr;
  const std::u16string* width = nullptr;
  const std::u16string* height = nullptr;
  const std::u16string* relativeX = nullptr;
  const std::u16string* relativeY = nullptr;
  const std::u16string* hiddenInfo = nullptr;
  const std::u16string* alignH = nullptr;
  const std::u16string* alignV = nullptr;
  const std::u16string* toggleStyle = nullptr;
  const std::u16string* resource = nullptr;
};

// Whether `key` is `name`: eight bytes a step, where the string's own
// comparison goes a unit at a time, and every attribute of every control
// read is compared here with a name of its length.
[[gnu::always_inline]] inline bool Is(const std::u16string& key, std::u16string_view name) {
  return key.size() == name.size() && RXMLUnits::SameUnits(key.data(), name.data(), name.size());
}

ControlTexts FindControlTexts(const RXMLTag& tag) {
  ControlTexts texts;
  for (const auto& entry : tag.GetAttributes()) {
    const std::u16string& key = entry.first;
    const std::u16string* value = &entry.second.value;
    // Most names are none of these: their length alone tells.
    switch (key.size()) {
      case 6:
        if (Is(key, u"iWidth"sv)) texts.width = value;
        break;
      case 7:
        if (Is(key, u"bUseDPI"sv)) {
          texts.useDpi = value;
        } else if (Is(key, u"iHeight"sv)) {
          texts.height = value;
        }
        break;
      case 10:
        if (Is(key, u"iRelativeX"sv)) {
          texts.relativeX = value;
        } else if (Is(key, u"iRelativeY"sv)) {
          texts.relativeY = value;
        }
        break;
      case 11:
        if (Is(key, u"sHiddenInfo"sv)) {
          texts.hiddenInfo = value;
        } else if (Is(key, u"toggleStyle"sv)) {
          texts.toggleStyle = value;
        }
        break;
      case 13:
        if (Is(key, u"contentAlignH"sv)) {
          texts.alignH = value;
        } else if (Is(key, u"contentAlignV"sv)) {
          texts.alignV = value;
        }
        break;
      case 15:
        if (Is(key, u"rControlMargins"sv)) texts.controlMargins = value;
        break;
      case 16:
        if (Is(key, u"sCurrentResource"sv)) texts.resource = value;
        break;
      case 18:
        if (Is(key, u"parentRelationship"sv)) {
          texts.parentRelationship = value;
        } else if (Is(key, u"bActivationEnabled"sv)) {
          texts.activationEnabled = value;
        }
        break;
      case 21:
        if (Is(key, u"rRegisterClickMargins"sv)) texts.clickMargins = value;
        break;
      case 28:
        if (Is(key, u"bKeepMouseDownAfterLongPress"sv)) texts.keepMouseDown = value;
        break;
      default:
        break;
    }
  }
  return texts;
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
  const std::u16string_view name = ControlTypeNames::FindView(ctControlType);
  out.Begin(name.empty() ? std::u16string_view(kUnnamedControlElement) : name);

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
  const ControlTexts texts = FindControlTexts(*tag);
  bUseDPI = RXMLTag::ReadBoolText(texts.useDpi, false);
  SetControlMargins(ReadRect(texts.controlMargins));
  SetRegisterClickMargins(ReadRect(texts.clickMargins));
  // The parent's attached set follows when the caller adds the control.
  parentRelationship = RXMLTag::ReadIntText(texts.parentRelationship, 0);
  bActivationEnabled = RXMLTag::ReadBoolText(texts.activationEnabled, false);
  bKeepMouseDownAfterLongPress = RXMLTag::ReadBoolText(texts.keepMouseDown, false);
  // The animation targets stay as they are.
  iWidth = ReadNumber(texts.width, 0);
  iHeight = ReadNumber(texts.height, 0);
  iRelativeX = ReadNumber(texts.relativeX, 0);
  iRelativeY = ReadNumber(texts.relativeY, 0);
  SetHiddenInfo(texts.hiddenInfo ? *texts.hiddenInfo : std::u16string());
  // A damaged value beyond a byte reads as the missing attribute.
  contentAlignH = SmallValueOr(RXMLTag::ReadIntText(texts.alignH, 0), 0);
  contentAlignV = SmallValueOr(RXMLTag::ReadIntText(texts.alignV, 0), 0);
  toggleStyle = SmallValueOr(RXMLTag::ReadIntText(texts.toggleStyle, 0), 0);
  static const std::u16string kNoResource;
  const std::u16string* resource = texts.resource;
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
