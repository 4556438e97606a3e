#include "vevomap/document/RColorSchema.h"

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"

namespace {
constexpr RColorRGBA kMissingColor{0, 0, 0, 255};
}

RColorSchema& RColorSchema::Assign(const RColorSchema& other) {
  if (this == &other) return *this;
  paletteName = other.paletteName;
  groups = other.groups;
  type = other.type;
  con = other.con;
  level = other.level;
  startsAtRoot = other.startsAtRoot;
  cThemeBackColors = other.cThemeBackColors;
  bPaletteChosen = other.bPaletteChosen;
  return *this;
}

void RColorSchema::SaveXml(RXMLTag* tag) const {
  if (!tag) return;
  tag->SetAttribute(u"paletteName", paletteName);
  tag->SetAttributeInt(u"type", type);
  tag->SetAttributeInt(u"con", con);
  tag->SetAttributeInt(u"level", level);
  tag->SetAttribute(u"startsAtRoot", startsAtRoot ? u"1" : u"0");
  if (level != 0) return;
  for (const ColorGroup& group : groups) {
    RXMLTag* child = tag->AddNewChild(u"ColorGroup");
    child->SetAttributeColor(u"cColorBackground", group.cColorBackground);
    child->SetAttributeColor(u"cColorFrame", group.cColorFrame);
    child->SetAttributeColor(u"cColorTitle", group.cColorTitle);
    child->SetAttributeColor(u"cColorText", group.cColorText);
  }
  if (cThemeBackColors.empty()) return;
  std::u16string text;
  for (const auto& [name, colour] : cThemeBackColors) {
    if (!text.empty()) text += u';';
    text += name + u":" + colour.ToHexString(u"#", true);
  }
  tag->SetAttribute(u"cThemeBackColors", text);
}

void RColorSchema::LoadXml(const RXMLTag* tag) {
  if (!tag) return;
  const std::u16string* name = tag->GetAttribute(u"paletteName");
  paletteName = name ? *name : std::u16string();
  type = tag->GetAttributeInt(u"type", 0);
  con = tag->GetAttributeInt(u"con", 0);
  level = tag->GetAttributeInt(u"level", 0);
  const std::u16string* starts = tag->GetAttribute(u"startsAtRoot");
  startsAtRoot = starts ? RStringUtils::ToBool(*starts) : false;
  if (level != 0) return;
  groups.clear();
  for (uint32_t i = 0; i < tag->GetChildCount(); ++i) {
    const RXMLTag* child = tag->GetChildAt(i);
    ColorGroup group;
    group.cColorBackground = child->GetAttributeColor(u"cColorBackground", kMissingColor);
    group.cColorFrame = child->GetAttributeColor(u"cColorFrame", kMissingColor);
    group.cColorTitle = child->GetAttributeColor(u"cColorTitle", kMissingColor);
    group.cColorText = child->GetAttributeColor(u"cColorText", kMissingColor);
    groups.push_back(group);
  }
  cThemeBackColors.clear();
  const std::u16string* colours = tag->GetAttribute(u"cThemeBackColors");
  if (!colours) return;
  size_t start = 0;
  while (start <= colours->size()) {
    size_t end = colours->find(u';', start);
    if (end == std::u16string::npos) end = colours->size();
    const std::u16string item = colours->substr(start, end - start);
    const size_t colon = item.find(u':');
    if (colon != std::u16string::npos) {
      RColorRGBA colour{0, 0, 0, 255};
      const std::u16string hex = item.substr(colon + 1);
      colour.FromHexString(hex.c_str());
      cThemeBackColors[item.substr(0, colon)] = colour;
    }
    start = end + 1;
  }
}
