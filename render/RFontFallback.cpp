// The families that draw the scripts and symbol blocks most fonts lack, and
// the direction classes of paragraph direction detection.
#include <map>

#include "render/RFont.h"

namespace {

struct FallbackRange {
  uint32_t last = 0;
  std::u16string family;
};

// First code point -> range. Filled once at start-up, read without a lock.
std::map<uint32_t, FallbackRange>& FallbackRanges() {
  static std::map<uint32_t, FallbackRange> ranges;
  return ranges;
}

struct FallbackEntry {
  uint32_t first;
  uint32_t last;
  const char16_t* family;
};

constexpr char16_t kArabic[] = u"NotoNaskhArabic";
constexpr char16_t kSouthAsian[] = u"NotoSansSouthAsian";
constexpr char16_t kThai[] = u"NotoSansThai";
constexpr char16_t kGeorgian[] = u"NotoSansGeorgian";
constexpr char16_t kCjk[] = u"NotoSansCJKsc";
constexpr char16_t kKhmer[] = u"NotoSansKhmer";
constexpr char16_t kSymbols[] = u"NotoSansSymbols";

constexpr FallbackEntry kFallbackTable[] = {
    {0x0600, 0x06FF, kArabic},      {0x0750, 0x077F, kArabic},      {0x08A0, 0x08AC, kArabic},
    {0x08E4, 0x08FE, kArabic},      {0x0900, 0x09FF, kSouthAsian},  {0x0A80, 0x0AFF, kSouthAsian},
    {0x0B80, 0x0DFF, kSouthAsian},  {0x0E00, 0x0E7F, kThai},        {0x10A0, 0x10FF, kGeorgian},
    {0x1100, 0x11FF, kCjk},         {0x1780, 0x17FF, kKhmer},       {0x19E0, 0x19FF, kKhmer},
    {0x1CD0, 0x1CFF, kSouthAsian},  {0x20A0, 0x214F, kSymbols},     {0x2190, 0x2B59, kSymbols},
    {0x2D00, 0x2D2F, kGeorgian},    {0x2E00, 0x2E7F, kSymbols},     {0x2E80, 0x4DBF, kCjk},
    {0x4DC0, 0x4DFF, kSymbols},     {0x4E00, 0x9FFF, kCjk},         {0xA700, 0xA71F, kSymbols},
    {0xA830, 0xA83F, kSouthAsian},  {0xA8E0, 0xA8FF, kSouthAsian},  {0xA960, 0xA97F, kCjk},
    {0xAC00, 0xD7FF, kCjk},         {0xF900, 0xFAFF, kCjk},         {0xFB00, 0xFB04, kCjk},
    {0xFB50, 0xFDFF, kArabic},      {0xFE10, 0xFE6F, kCjk},         {0xFE70, 0xFEFF, kArabic},
    {0xFF00, 0xFFEF, kCjk},         {0x10100, 0x101FF, kSymbols},   {0x1D000, 0x1D24F, kSymbols},
    {0x1D300, 0x1D37F, kSymbols},   {0x1D400, 0x1D7FF, kSymbols},   {0x1F000, 0x1F2FF, kSymbols},
    {0x1F700, 0x1F77F, kSymbols},
};
static_assert(sizeof(kFallbackTable) / sizeof(kFallbackTable[0]) == 37);

// The family's regular face when it loads and has a glyph for the code.
RFont* FamilyWithGlyph(RFont* family, uint32_t codePoint) {
  if (family == nullptr) return nullptr;
  RFont::RFontTTF* face = family->GetFace(false, false);
  if (!face->_LoadInfo()) return nullptr;  // at once when loaded
  return face->GetGlyphForChar(codePoint) != nullptr ? family : nullptr;
}

// The family name of the code point's range, or null; no copy, since
// laying out CJK text asks for every character.
const std::u16string* FallbackFamilyOf(uint32_t codePoint) {
  const std::map<uint32_t, FallbackRange>& ranges = FallbackRanges();
  auto it = ranges.upper_bound(codePoint);
  if (it == ranges.begin()) return nullptr;
  --it;
  return codePoint <= it->second.last ? &it->second.family : nullptr;
}

}  // namespace

void RFont::InitFallbackRanges() {
  std::map<uint32_t, FallbackRange>& ranges = FallbackRanges();
  for (const FallbackEntry& entry : kFallbackTable) {
    ranges[entry.first] = FallbackRange{entry.last, entry.family};
  }
}

const std::u16string& RFont::GetFallbackFamilyName(uint32_t codePoint) {
  static const std::u16string kNone;
  const std::u16string* family = FallbackFamilyOf(codePoint);
  return family ? *family : kNone;
}

RFont* RFont::FindFamilyForChar(uint32_t codePoint, const std::u16string& runFamily) {
  RFont* const defaultFamily = GetDefaultFamily();
  RFont* own = runFamily.empty() || runFamily == kDefaultFamily ? defaultFamily : Find(runFamily);
  if (own == nullptr) own = defaultFamily;
  if (RFont* family = FamilyWithGlyph(own, codePoint)) return family;
  if (own != defaultFamily) {
    if (RFont* family = FamilyWithGlyph(defaultFamily, codePoint)) return family;
  }
  const std::u16string* fallback = FallbackFamilyOf(codePoint);
  return fallback ? FamilyWithGlyph(Find(*fallback), codePoint) : nullptr;
}
