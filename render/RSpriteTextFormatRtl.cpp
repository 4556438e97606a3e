// Paragraph direction from the first character of each paragraph and the
// font it is drawn with.
#include <algorithm>

#include "foundation/RAppLock.h"
#include "render/RFont.h"
#include "render/RSpriteTextFormat.h"

namespace {

bool StartsParagraph(const std::u16string& text, size_t pos) {
  if (pos == 0) return true;
  const char16_t before = text[pos - 1];
  return before == u'\n' || (before == u'\r' && text[pos] != u'\n');
}

// Whether the family's regular face is written right to left. The mark is
// read under the application lock like every face property.
bool IsRightToLeftFamily(const std::u16string& name) {
  RMutexLock lock(GetAppLock());
  const RFont* family = RFont::Find(name);
  const RFont::RFontTTF* regular = family ? family->GetFace(false, false) : nullptr;
  return regular && regular->IsRightToLeft();
}

}  // namespace

void RSpriteTextFormat::DetectRtl(uint32_t start, uint32_t end, const std::u16string& text) {
  if (start != end) DetectRtlParagraphs(start, end, text);
}

void RSpriteTextFormat::DetectRtlParagraphs(uint32_t start, uint32_t end,
                                            const std::u16string& text) {
  if (start == end) return;
  RParagraphFormat current = GetParagraphAt(start);
  // The text is read here, so positions past its end are not visited.
  const size_t last = std::min<size_t>(end, text.size());
  for (size_t pos = start; pos < last; ++pos) {
    if (!StartsParagraph(text, pos)) continue;
    const uint32_t p = static_cast<uint32_t>(pos);
    if (p > 0) {
      const RRunMap<RParagraphFormat>& paragraphs = mpParagraph;
      auto at = paragraphs.find(p);
      if (at != paragraphs.end()) current = at->second;
    }
    const std::u16string& run = GetRunValueAt(mpTextFont, p, DefaultFontName());
    const std::u16string& font = run.empty() ? DefaultFontName() : run;
    const int32_t bidi = GetBidiClass(text[pos]);
    const bool rtl = IsRightToLeftFamily(font) ? bidi != 1 : bidi == 2;
    // Every paragraph takes the first paragraph's alignment and significance.
    const RParagraphFormat first = GetParagraphAt(0);
    const RParagraphFormat candidate{first.alignment, first.significance, rtl};
    if (candidate.NotEqual(current)) {
      mpParagraph[p] = candidate;
      current = candidate;
    }
  }
  MergeEqualRuns(mpParagraph);
}
