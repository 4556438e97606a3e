/*
 * Copies a colour schema, writes it as XML and reads it back. SaveXml opens a writer on the
 * caller's tag and leaves the content to WriteXml. LoadXml reads the plain values first, because
 * the level it finds decides whether groups and theme backgrounds are read; writing applies the
 * same level 0 rule. The text parsing for one group and for the packed background list sits in
 * static helpers that keep no state.
 */
#include "vevomap/document/RColorSchema.h"

#include "foundation/RStringUtils.h"
#include "foundation/RXMLAttributePick.h"
#include "foundation/RXMLTag.h"
#include "foundation/RXMLTagOut.h"
#include "vevomap/document/RMapStylesUi.h"

// Names with their lengths known when compiled, not counted at each write.
using namespace std::string_view_literals;

namespace {

constexpr RColorRGBA kMissingColor{0, 0, 0, 255};

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// "#" and six or eight hex digits; six give alpha 254.
bool ReadHexColor(std::u16string_view text, RColorRGBA& colour) {
  if (text.empty() || text[0] != u'#') return false;
  const std::u16string_view digits = text.substr(1);
  if (digits.size() != 6 && digits.size() != 8) return false;
  // Each digit is checked here, so the parser below never sees a malformed colour.
  for (char16_t c : digits)
    if (!IsHexDigit(c)) return false;
  // The view may be a slice of a longer list without a terminator of its own; the copy stops the
  // parser from running on into the next item.
  const std::u16string terminated(text);
  return colour.FromHexString(terminated.c_str()) != 0;
}

}  // namespace

// The fields are listed by hand: a new member must be added here too, or assignment drops it,
// while the defaulted copy constructor and comparison pick it up by themselves.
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
  RXMLTagOut out(tag);
  out.Begin(tag->GetName());
  WriteXml(out);
}

void RColorSchema::WriteXml(RXMLOut& out) const {
  // Attributes in name order and children into blocks of their size: a
  // branch's snapshot writes one schema per node.
  const bool withGroups = level == 0;
  // Five attributes are written for every schema; the theme backgrounds are the sixth.
  out.ReserveAttributes(withGroups && !cThemeBackColors.empty() ? 6 : 5);
  if (withGroups && !cThemeBackColors.empty()) {
    std::u16string text;
    // The separator goes before each item but the first, when the text is still empty. The map
    // iterates in name order, so equal colours give equal text.
    for (const auto& [name, colour] : cThemeBackColors) {
      if (!text.empty()) text += u';';
      text += name + u":" + colour.ToHexString(u"#", true);
    }
    // Comes before "con" because the capital T sorts below the small o.
    out.SetAttribute(u"cThemeBackColors"sv, text);
  }
  out.SetAttributeInt(u"con"sv, con);
  out.SetAttributeInt(u"level"sv, level);
  out.SetAttribute(u"paletteName"sv, paletteName);
  out.SetAttribute(u"startsAtRoot"sv, startsAtRoot ? u"1" : u"0");
  out.SetAttributeInt(u"type"sv, type);
  // Below the root the schema ends here, even if it holds groups in memory.
  if (!withGroups) return;
  out.ReserveChildren(static_cast<uint32_t>(groups.size()));
  for (const ColorGroup& group : groups) {
    out.Begin(u"ColorGroup"sv);
    out.ReserveAttributes(4);
    out.SetAttributeColor(u"cColorBackground"sv, group.cColorBackground);
    out.SetAttributeColor(u"cColorFrame"sv, group.cColorFrame);
    out.SetAttributeColor(u"cColorText"sv, group.cColorText);
    out.SetAttributeColor(u"cColorTitle"sv, group.cColorTitle);
    out.End();
  }
}

void RColorSchema::LoadXml(const RXMLTag* tag) {
  if (!tag) return;
  // Every node holds a schema: its names are found in one pass.
  enum Key : size_t { kPalette, kType, kCon, kLevel, kStartsAtRoot, kThemeBackColors, kKeys };
  // Built once and shared by all loads. The names must stay in the order of Key, whose values
  // index the texts found.
  static const RXMLAttributePick<kKeys> pick({u"paletteName"sv, u"type"sv, u"con"sv, u"level"sv,
                                              u"startsAtRoot"sv, u"cThemeBackColors"sv});
  RXMLAttributePick<kKeys>::Texts texts;
  pick.Find(*tag, texts);
  const std::u16string* name = texts[kPalette];
  paletteName = name ? *name : std::u16string();
  // A missing type or con becomes 0, although a new schema starts with 1; a missing startsAtRoot
  // likewise becomes false instead of true.
  type = RXMLTag::ReadIntText(texts[kType], 0);
  con = RXMLTag::ReadIntText(texts[kCon], 0);
  level = RXMLTag::ReadIntText(texts[kLevel], 0);
  const std::u16string* starts = texts[kStartsAtRoot];
  startsAtRoot = starts ? RStringUtils::ToBool(*starts) : false;
  const std::u16string* themeBackColors = texts[kThemeBackColors];
  // At any other level groups and cThemeBackColors are left as they were, not cleared.
  if (level != 0) return;
  groups.clear();
  for (uint32_t i = 0; i < tag->GetChildCount(); ++i) {
    // Each child counts as a group whatever its tag name, and the order of the tags is the order
    // of the groups.
    if (const RXMLTag* child = tag->GetChildAt(i)) groups.push_back(ReadGroup(*child));
  }
  cThemeBackColors.clear();
  if (themeBackColors) ReadThemeBackColors(*themeBackColors, cThemeBackColors);
}

RColorSchema RColorSchema::ConstructRainbow() {
  RColorSchema schema;
  schema.paletteName = u"rainbow";
  schema.type = 3;
  schema.con = 1;
  schema.level = 0;
  schema.startsAtRoot = true;
  FindPaletteGroups(schema.paletteName, schema.groups);
  return schema;
}

ColorGroup RColorSchema::ReadGroup(const RXMLTag& tag) {
  ColorGroup group;
  group.cColorBackground = tag.GetAttributeColor(u"cColorBackground", kMissingColor);
  group.cColorFrame = tag.GetAttributeColor(u"cColorFrame", kMissingColor);
  group.cColorTitle = tag.GetAttributeColor(u"cColorTitle", kMissingColor);
  group.cColorText = tag.GetAttributeColor(u"cColorText", kMissingColor);
  return group;
}

void RColorSchema::ReadThemeBackColors(const std::u16string& text,
                                       std::map<std::u16string, RColorRGBA>& colours) {
  size_t start = 0;
  // For "a:#102030;b:#405060FF" (21 characters) the first item ends at 9 and the second starts at
  // 10. No further separator is found, so end becomes 21 and start 22, which ends the loop. An
  // empty text gives one empty item, which has no colon and is skipped.
  while (start <= text.size()) {
    size_t end = text.find(u';', start);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string_view item(text.data() + start, end - start);
    // Splits at the first colon: in "a:b:#102030" the rest starts with "b" and not "#", so the
    // item is skipped.
    const size_t colon = item.find(u':');
    RColorRGBA colour;
    if (colon != std::u16string_view::npos && ReadHexColor(item.substr(colon + 1), colour))
      colours[std::u16string(item.substr(0, colon))] = colour;
    start = end + 1;
  }
}
