// The "RSpriteTextFormat" element: one child per run map, one attribute per
// run, named by the run's start position.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "render/RSpriteTextFormat.h"

namespace {

const char16_t* const kBoolMapNames[4] = {u"mpBold", u"mpItalic", u"mpUnderline",
                                          u"mpStrikeOut"};

std::u16string PositionName(uint32_t pos) { return RStringUtils::UInt64ToString(pos); }

uint32_t PositionOf(const RXMLAttribute& attribute) {
  return RStringUtils::ToUInt(attribute.name);
}

const char16_t* BoolText(bool value) { return value ? u"1" : u"0"; }

// The runs in the order of their names ("0" < "10" < "2"), the order a tag
// keeps its attributes in: set in that order, each attribute goes at the
// end, where in position order most would go in the middle and a format of
// many runs would take time quadratic in its runs to save.
// Names compare as their digits padded to ten on the right, a shorter name
// first on a tie, so the order is found on numbers; only the sorted runs
// get their names.
template <typename T>
std::vector<std::pair<std::u16string, const T*>> RunsInNameOrder(const RRunMap<T>& map) {
  struct Key {
    uint64_t padded;
    uint8_t digits;
    uint32_t position;
    const T* value;
  };
  std::vector<Key> keys;
  keys.reserve(map.size());
  for (const auto& run : map) {
    uint8_t digits = 1;
    uint64_t padded = run.first;
    for (uint32_t rest = run.first / 10; rest != 0; rest /= 10) ++digits;
    for (uint8_t d = digits; d < 10; ++d) padded *= 10;
    keys.push_back({padded, digits, run.first, &run.second});
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return a.padded != b.padded ? a.padded < b.padded : a.digits < b.digits;
  });
  std::vector<std::pair<std::u16string, const T*>> runs;
  runs.reserve(keys.size());
  for (const Key& key : keys) runs.emplace_back(PositionName(key.position), key.value);
  return runs;
}

// A single "off" run is the default and not worth an element.
void SaveBoolRuns(RXMLTag& tag, const char16_t* name, const RRunMap<bool>& map) {
  if (map.empty() || (map.size() == 1 && !map.begin()->second)) return;
  RXMLTag* child = tag.AddNewChild(name);
  for (const auto& [position, value] : RunsInNameOrder(map)) {
    child->SetAttribute(position, BoolText(*value));
  }
}

void SaveColorRuns(RXMLTag& tag, const char16_t* name, const RRunMap<RColorRGBA>& map) {
  if (map.empty()) return;
  RXMLTag* child = tag.AddNewChild(name);
  for (const auto& [position, value] : RunsInNameOrder(map)) {
    child->SetAttributeColor(position, *value);
  }
}

void SaveStringRuns(RXMLTag& tag, const char16_t* name, const RRunMap<std::u16string>& map) {
  if (map.empty()) return;
  RXMLTag* child = tag.AddNewChild(name);
  for (const auto& [position, value] : RunsInNameOrder(map)) child->SetAttribute(position, *value);
}

// The legacy form: base64 bytes, one per character, bits 1 bold, 2 italic,
// 4 underline, 8 strike-out. Only the changes become runs.
void LoadLegacyBits(const std::u16string& encoded, RRunMap<bool>* maps[4]) {
  std::string text = RStringUtils::ToUTF8(encoded);
  std::string bytes;
  RStringUtils::Base64Decode(text, bytes);
  for (int bit = 0; bit < 4; ++bit) {
    bool previous = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
      const bool on = (static_cast<unsigned char>(bytes[i]) & (1u << bit)) != 0;
      if (on != previous) (*maps[bit])[static_cast<uint32_t>(i)] = on;
      previous = on;
    }
  }
}

template <typename Read>
void LoadRuns(const RXMLTag& tag, const char16_t* name, Read read) {
  const RXMLTag* child = tag.FindChild(name);
  if (!child) return;
  for (const auto& entry : child->GetAttributes()) read(PositionOf(entry.second), entry.second.value);
}

// "r,g,b,a"; missing parts read as 0.
RColorRGBA ParseColor(const std::u16string& text) {
  std::u16string parts[4];
  RStringUtils::SplitFixed(text, u",", parts, 4);
  auto byte = [](const std::u16string& part) {
    return static_cast<uint8_t>(RStringUtils::ToUInt(part));
  };
  return RColorRGBA(byte(parts[0]), byte(parts[1]), byte(parts[2]), byte(parts[3]));
}

}  // namespace

RXMLTag* RSpriteTextFormat::SaveXml() const {
  auto* tag = new RXMLTag(u"RSpriteTextFormat");
  tag->SetAttribute(u"uUserChanges", RStringUtils::UInt64ToString(uUserChanges));
  const RRunMap<bool>* boolMaps[4] = {&mpBold, &mpItalic, &mpUnderline, &mpStrikeOut};
  for (int i = 0; i < 4; ++i) SaveBoolRuns(*tag, kBoolMapNames[i], *boolMaps[i]);
  if (!mpTextHeight.empty()) {
    RXMLTag* child = tag->AddNewChild(u"mpTextHeight");
    for (const auto& [position, value] : RunsInNameOrder(mpTextHeight)) {
      child->SetAttribute(position, FloatToWString(*value));
    }
  }
  SaveColorRuns(*tag, u"mpTextColor", mpTextColor);
  SaveColorRuns(*tag, u"mpSelectionColor", mpSelectionColor);
  SaveStringRuns(*tag, u"mpTextFont", mpTextFont);
  SaveStringRuns(*tag, u"mpHyperlink", mpHyperlink);
  if (!mpParagraph.empty()) {
    // Only the first paragraph's alignment and significance are kept.
    const RParagraphFormat& first = mpParagraph.begin()->second;
    tag->SetAttribute(u"alignment", RStringUtils::Int64ToString(first.alignment));
    if (first.significance != 0)
      tag->SetAttribute(u"significance", RStringUtils::Int64ToString(first.significance));
    RXMLTag* child = tag->AddNewChild(u"mpRTL");
    for (const auto& [position, value] : RunsInNameOrder(mpParagraph)) {
      child->SetAttribute(position, BoolText(value->rtl));
    }
  }
  return tag;
}

bool RSpriteTextFormat::LoadXml(const RXMLTag* tag) {
  if (!tag) return false;
  const std::u16string* userChanges = tag->GetAttribute(u"uUserChanges");
  uUserChanges = userChanges ? RStringUtils::ToUInt64(*userChanges) : 0;

  RRunMap<bool>* boolMaps[4] = {&mpBold, &mpItalic, &mpUnderline, &mpStrikeOut};
  if (const std::u16string* legacy = tag->GetAttribute(u"sFormat")) {
    LoadLegacyBits(*legacy, boolMaps);
  } else {
    for (int i = 0; i < 4; ++i) {
      RRunMap<bool>& map = *boolMaps[i];
      LoadRuns(*tag, kBoolMapNames[i], [&](uint32_t pos, const std::u16string& value) {
        map[pos] = RStringUtils::ToBool(value);
      });
    }
  }
  LoadRuns(*tag, u"mpTextHeight", [&](uint32_t pos, const std::u16string& value) {
    mpTextHeight[pos] = RStringUtils::ToFloat(value);
  });
  LoadRuns(*tag, u"mpTextColor", [&](uint32_t pos, const std::u16string& value) {
    mpTextColor[pos] = ParseColor(value);
  });
  LoadRuns(*tag, u"mpSelectionColor", [&](uint32_t pos, const std::u16string& value) {
    mpSelectionColor[pos] = ParseColor(value);
  });
  // Older documents stored the font as an asset path; the family is its
  // last component.
  LoadRuns(*tag, u"mpTextFont", [&](uint32_t pos, const std::u16string& value) {
    mpTextFont[pos] = RFile::GetFileNameWithExtension(value);
  });
  LoadRuns(*tag, u"mpHyperlink", [&](uint32_t pos, const std::u16string& value) {
    mpHyperlink[pos] = value;
  });

  RParagraphFormat paragraph = GetParagraphAt(0);
  if (const std::u16string* alignment = tag->GetAttribute(u"alignment"))
    paragraph.alignment = RStringUtils::ToInt(*alignment);
  if (const std::u16string* significance = tag->GetAttribute(u"significance"))
    paragraph.significance = RStringUtils::ToInt(*significance);
  if (tag->FindChild(u"mpRTL")) {
    LoadRuns(*tag, u"mpRTL", [&](uint32_t pos, const std::u16string& value) {
      mpParagraph[pos] = {paragraph.alignment, paragraph.significance, RStringUtils::ToBool(value)};
    });
  } else if (paragraph.NotEqual(RParagraphFormat{})) {
    mpParagraph[0] = paragraph;
  }
  return true;
}
