// The "RSpriteTextFormat" element: one child per run map, one attribute per
// run, named by the run's start position.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "foundation/RXMLTagOut.h"
#include "render/RSpriteTextFormat.h"

// Names with their lengths known when compiled, not counted at each write.
using namespace std::string_view_literals;

namespace {

constexpr std::u16string_view kFormatName = u"RSpriteTextFormat";
constexpr std::u16string_view kBoolMapNames[4] = {u"mpBold", u"mpItalic", u"mpUnderline",
                                                  u"mpStrikeOut"};

uint32_t PositionOf(std::u16string_view name) { return RStringUtils::ToUInt(name); }

const char16_t* BoolText(bool value) { return value ? u"1" : u"0"; }

// A run map as one element whose attributes are the runs, "position" =
// text, in the order of their names ("0" < "10" < "2"), the order a tag
// keeps them in, so they are handed over in that order, unsorted. Among
// positions of one length, position order is name order: the runs are
// merged from the (at most ten) groups of equal length, comparing names as
// their digits padded to ten on the right, a shorter name first on a tie.
// That takes time linear in the runs where sorting their names would not.
// `setRun` sets a run's attribute (through SetOrderedAttribute or one of
// its typed forms, which format numbers without a wide text).
template <typename T, typename SetRun>
void SaveRuns(RXMLOut& out, std::u16string_view name, const RRunMap<T>& map, SetRun setRun) {
  // The map keeps its runs in one sorted array, so the merge reads it in
  // a few forward streams.
  const size_t runCount = map.size();
  const auto runAt = [first = map.begin()](size_t i) -> const auto& {
    return first[static_cast<std::ptrdiff_t>(i)];
  };
  constexpr int kMaxDigits = 10;
  struct Group {
    size_t at;
    size_t end;
    uint64_t scale;  // 10 to the power of the digits missing to ten
  };
  Group groups[kMaxDigits];
  int groupCount = 0;
  uint64_t scale = 1000000000;
  uint64_t high = 10;
  for (size_t at = 0; at < runCount; scale /= 10, high *= 10) {
    size_t end = at;
    while (end < runCount && runAt(end).first < high) ++end;
    groups[groupCount++] = {at, end, scale};
    at = end;
  }
  // No room reserved: a tag keeps runs given in name order packed, not as
  // records.
  out.Begin(name);
  for (size_t n = runCount; n > 0; --n) {
    Group* next = nullptr;
    uint64_t nextPadded = 0;
    for (int g = 0; g < groupCount; ++g) {
      Group& group = groups[g];
      if (group.at == group.end) continue;
      const uint64_t padded = runAt(group.at).first * group.scale;
      if (next == nullptr || padded < nextPadded) {
        next = &group;
        nextPadded = padded;
      }
    }
    const auto& run = runAt(next->at++);
    char16_t digits[kMaxDigits];
    size_t first = kMaxDigits;
    for (uint32_t v = run.first; first == kMaxDigits || v != 0; v /= 10)
      digits[--first] = static_cast<char16_t>(u'0' + v % 10);
    setRun(std::u16string_view(digits + first, kMaxDigits - first), run.second);
  }
  out.End();
}

// A single "off" run is the default and not worth an element.
void SaveBoolRuns(RXMLOut& out, std::u16string_view name, const RRunMap<bool>& map) {
  if (map.empty() || (map.size() == 1 && !map.begin()->second)) return;
  SaveRuns(out, name, map, [&out](std::u16string_view position, bool value) {
    out.SetOrderedAttribute(position, BoolText(value));
  });
}

void SaveColorRuns(RXMLOut& out, std::u16string_view name, const RRunMap<RColorRGBA>& map) {
  if (map.empty()) return;
  SaveRuns(out, name, map, [&out](std::u16string_view position, const RColorRGBA& colour) {
    out.SetOrderedAttributeColor(position, colour);
  });
}

void SaveStringRuns(RXMLOut& out, std::u16string_view name,
                    const RRunMap<std::u16string>& map) {
  if (map.empty()) return;
  SaveRuns(out, name, map, [&out](std::u16string_view position, const std::u16string& value) {
    out.SetOrderedAttribute(position, value);
  });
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
      // Positions only grow: each run goes at the end.
      if (on != previous) maps[bit]->insert(maps[bit]->end(), std::pair<const uint32_t, bool>(static_cast<uint32_t>(i), on));
      previous = on;
    }
  }
}

uint32_t DigitCount(uint32_t position) {
  uint32_t digits = 1;
  for (; position >= 10; position /= 10) ++digits;
  return digits;
}

// Reads a run map's element on top of `map`, as if each attribute in turn
// set its run (of equal positions the last read wins). The attributes come
// in the order of their names, in which positions of one length ascend but
// lengths interleave ("0" < "10" < "2"): set one by one, most runs would go
// into the middle of the map's array, in time quadratic in the runs. So the
// runs are gathered by the length of their position, which puts the
// written form in position order in one pass, and overlaid at once. Names
// written another way ("01") may leave a group out of order; that group
// alone is sorted, keeping the order of equal positions.
template <typename T, typename Parse>
void LoadRuns(const RXMLTag* child, RRunMap<T>& map, Parse parse) {
  if (!child) return;
  const RXMLTag::AttributeMap& attributes = child->GetAttributes();
  thread_local std::vector<uint32_t> order;
  // Mostly a text has one run a map: it is set in place, with no lists.
  const size_t count = attributes.TextCount();
  if (count == 1) {
    attributes.ForEachText(order, [&](std::u16string_view name, std::u16string_view value) {
      map.insert_or_assign(PositionOf(name), parse(value));
      return true;
    });
    return;
  }
  constexpr uint32_t kMaxDigits = 10;
  using Run = std::pair<uint32_t, T>;
  std::vector<Run> read;
  read.reserve(count);
  uint32_t groupStart[kMaxDigits + 1] = {};
  attributes.ForEachText(order, [&](std::u16string_view name, std::u16string_view value) {
    const uint32_t position = PositionOf(name);
    ++groupStart[DigitCount(position)];
    read.emplace_back(position, parse(value));
    return true;
  });
  if (read.empty()) return;
  // Counts to starts: group d (d digits) begins after the shorter ones.
  uint32_t at = 0;
  for (uint32_t d = 1; d <= kMaxDigits; ++d) {
    const uint32_t count = groupStart[d];
    groupStart[d] = at;
    at += count;
  }
  uint32_t groupEnd[kMaxDigits + 1];
  std::copy(std::begin(groupStart), std::end(groupStart), std::begin(groupEnd));
  std::vector<Run> ordered(read.size());
  for (Run& run : read) ordered[groupEnd[DigitCount(run.first)]++] = std::move(run);
  const auto byPosition = [](const Run& a, const Run& b) { return a.first < b.first; };
  for (uint32_t d = 1; d <= kMaxDigits; ++d) {
    const auto first = ordered.begin() + groupStart[d];
    const auto last = ordered.begin() + groupEnd[d];
    if (!std::is_sorted(first, last, byPosition)) std::stable_sort(first, last, byPosition);
  }
  map.Overlay(std::move(ordered));
}

// The run maps' elements, in the order the reader takes them.
enum RunElement { kBold, kItalic, kUnderline, kStrikeOut, kTextHeight, kTextColor,
                  kSelectionColor, kTextFont, kHyperlink, kRtl, kRunElements };
constexpr std::u16string_view kRunElementNames[kRunElements] = {
    kBoolMapNames[0], kBoolMapNames[1], kBoolMapNames[2], kBoolMapNames[3],
    u"mpTextHeight",  u"mpTextColor",   u"mpSelectionColor", u"mpTextFont",
    u"mpHyperlink",   u"mpRTL"};

// The first child of each run map's name, found in one pass over the
// children instead of a search per map: a map reads a format per text.
void FindRunElements(const RXMLTag& tag, const RXMLTag* found[kRunElements]) {
  for (int i = 0; i < kRunElements; ++i) found[i] = nullptr;
  for (uint32_t c = 0; c < tag.GetChildCount(); ++c) {
    const RXMLTag* child = tag.GetChildAt(c);
    const std::u16string& name = child->GetName();
    for (int i = 0; i < kRunElements; ++i) {
      if (name == kRunElementNames[i]) {
        if (!found[i]) found[i] = child;
        break;
      }
    }
  }
}

// "r,g,b,a"; missing parts read as 0.
RColorRGBA ParseColor(std::u16string_view text) {
  // Mostly the writer's form, read without splitting: the same channels.
  if (RColorRGBA plain; RXMLTag::ReadPlainColor(text, plain)) return plain;
  std::u16string parts[4];
  RStringUtils::SplitFixed(std::u16string(text), u",", parts, 4);
  auto byte = [](const std::u16string& part) {
    return static_cast<uint8_t>(RStringUtils::ToUInt(part));
  };
  return RColorRGBA(byte(parts[0]), byte(parts[1]), byte(parts[2]), byte(parts[3]));
}

}  // namespace

RXMLTag* RSpriteTextFormat::SaveXml() const {
  RXMLTagOut out;
  WriteXml(out);
  return out.Release();
}

void RSpriteTextFormat::WriteXml(RXMLOut& out) const {
  out.Begin(kFormatName);
  // Sized once: a branch's font snapshot writes one format per text.
  const RRunMap<bool>* boolMaps[4] = {&mpBold, &mpItalic, &mpUnderline, &mpStrikeOut};
  uint32_t children = 0;
  for (const RRunMap<bool>* map : boolMaps)
    children += !(map->empty() || (map->size() == 1 && !map->begin()->second));
  for (const bool present : {!mpTextHeight.empty(), !mpTextColor.empty(),
                             !mpSelectionColor.empty(), !mpTextFont.empty(),
                             !mpHyperlink.empty(), !mpParagraph.empty()})
    children += present;
  if (children > 0) out.ReserveChildren(children);
  out.ReserveAttributes(mpParagraph.empty() ? 1 : 3);
  out.SetAttributeUInt64(u"uUserChanges"sv, uUserChanges);
  // Every attribute before the first child: a writer of text then never
  // goes back to the start tag.
  if (!mpParagraph.empty()) {
    // Only the first paragraph's alignment and significance are kept.
    const RParagraphFormat& first = mpParagraph.begin()->second;
    out.SetAttributeInt(u"alignment"sv, first.alignment);
    if (first.significance != 0) out.SetAttributeInt(u"significance"sv, first.significance);
  }
  for (int i = 0; i < 4; ++i) SaveBoolRuns(out, kBoolMapNames[i], *boolMaps[i]);
  if (!mpTextHeight.empty()) {
    SaveRuns(out, u"mpTextHeight"sv, mpTextHeight, [&out](std::u16string_view position, float value) {
      out.SetOrderedAttributeFloat(position, value);
    });
  }
  SaveColorRuns(out, u"mpTextColor"sv, mpTextColor);
  SaveColorRuns(out, u"mpSelectionColor"sv, mpSelectionColor);
  SaveStringRuns(out, u"mpTextFont"sv, mpTextFont);
  SaveStringRuns(out, u"mpHyperlink"sv, mpHyperlink);
  if (!mpParagraph.empty()) {
    SaveRuns(out, u"mpRTL"sv, mpParagraph,
             [&out](std::u16string_view position, const RParagraphFormat& value) {
               out.SetOrderedAttribute(position, BoolText(value.rtl));
             });
  }
  out.End();
}

bool RSpriteTextFormat::LoadXml(const RXMLTag* tag) {
  if (!tag) return false;
  const std::u16string* userChanges = tag->GetAttribute(u"uUserChanges"sv);
  uUserChanges = userChanges ? RStringUtils::ToUInt64(*userChanges) : 0;

  const RXMLTag* runs[kRunElements];
  FindRunElements(*tag, runs);
  RRunMap<bool>* boolMaps[4] = {&mpBold, &mpItalic, &mpUnderline, &mpStrikeOut};
  if (const std::u16string* legacy = tag->GetAttribute(u"sFormat"sv)) {
    LoadLegacyBits(*legacy, boolMaps);
  } else {
    for (int i = 0; i < 4; ++i) {
      LoadRuns(runs[kBold + i], *boolMaps[i], [](std::u16string_view value) {
        return RStringUtils::ToBool(std::u16string(value));
      });
    }
  }
  LoadRuns(runs[kTextHeight], mpTextHeight,
           [](std::u16string_view value) { return RStringUtils::ToFloat(value); });
  LoadRuns(runs[kTextColor], mpTextColor, ParseColor);
  LoadRuns(runs[kSelectionColor], mpSelectionColor, ParseColor);
  // Older documents stored the font as an asset path; the family is its
  // last component.
  LoadRuns(runs[kTextFont], mpTextFont, [](std::u16string_view value) {
    return RFile::GetFileNameWithExtension(std::u16string(value));
  });
  LoadRuns(runs[kHyperlink], mpHyperlink,
           [](std::u16string_view value) { return std::u16string(value); });

  RParagraphFormat paragraph = GetParagraphAt(0);
  if (const std::u16string* alignment = tag->GetAttribute(u"alignment"sv))
    paragraph.alignment = RStringUtils::ToInt(*alignment);
  if (const std::u16string* significance = tag->GetAttribute(u"significance"sv))
    paragraph.significance = RStringUtils::ToInt(*significance);
  if (runs[kRtl]) {
    LoadRuns(runs[kRtl], mpParagraph, [&](std::u16string_view value) {
      return RParagraphFormat{paragraph.alignment, paragraph.significance,
                              RStringUtils::ToBool(std::u16string(value))};
    });
  } else if (paragraph.NotEqual(RParagraphFormat{})) {
    mpParagraph[0] = paragraph;
  }
  return true;
}
