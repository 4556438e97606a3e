/*
 * Keeps a text's formatting as ten parallel run maps, in which an entry holds from its position
 * until the next entry, and sends each operation to the run map helpers one map at a time. Reads
 * fall back to a default where a map has no entry; for colour and height that default is a field
 * of the object, so it is part of the format as much as the maps are. Edits to the text must be
 * mirrored through InsertRange and DeleteRange, or the keys stop matching the characters. A new
 * property needs a line in nearly every method here.
 */
#include "render/RSpriteTextFormat.h"

#include <utility>

#include "render/RDpiHooks.h"

namespace {

// Fallbacks with static lifetime, because ExtractRange binds references to the result of a lookup
// that was given one of them.
const std::u16string kNoText;
const RParagraphFormat kDefaultParagraph{};

// Copies the entries with start < k < end to k - start.
template <typename T>
void CopyInnerRuns(const RRunMap<T>& src, RRunMap<T>& dst, uint32_t start, uint32_t end) {
  // Both bounds are exclusive. With start 10 and end 20, entries at 10 and 20 are skipped and one
  // at 14 lands at 4. The value in force at start is written to key 0 by ExtractRange itself,
  // since its run may have begun earlier.
  for (auto it = src.upper_bound(start); it != src.end() && it->first < end; ++it)
    dst[it->first - start] = it->second;
}

// Adds the keys strictly between start and end; the set folds positions shared by several maps
// into one.
template <typename T>
void CollectKeys(const RRunMap<T>& map, uint32_t start, uint32_t end, std::set<uint32_t>& out) {
  for (auto it = map.upper_bound(start); it != map.end() && it->first < end; ++it)
    out.insert(it->first);
}

// Removes the entries above pos and keeps one at pos itself: keys 0, 5 and 9 cut at 5 leave 0 and
// 5.
template <typename T>
void TruncateMap(RRunMap<T>& map, uint32_t pos) {
  // Asked first without changing anything: a shared map stays shared.
  if (std::as_const(map).upper_bound(pos) == std::as_const(map).end()) return;
  map.erase(map.upper_bound(pos), map.end());
}

// Paragraph-wide rule on one field of every paragraph record.
template <typename Field>
bool SetParagraphField(RRunMap<RParagraphFormat>& map, Field field, int32_t value,
                       const RParagraphFormat& first) {
  if (map.empty() || map.begin()->first > 0) {
    map[0] = first;
    return true;
  }
  bool changed = false;
  // Other fields of each record are left alone, and only a real difference counts as a change.
  for (auto& entry : map) {
    if (entry.second.*field != value) {
      entry.second.*field = value;
      changed = true;
    }
  }
  // Records that differed only in this field are now equal: alignments 0 and 2, both set to 1,
  // leave two identical neighbours for the merge.
  if (changed) MergeEqualRuns(map);
  return changed;
}

}  // namespace

// A local static is built on first use, so initialisers in other source files can call this
// without depending on their order.
const std::u16string& RSpriteTextFormat::DefaultFontName() {
  static const std::u16string name = u"LiberationSans";
  return name;
}

// The maps start out empty and the scalars at their declared defaults; MoveFrom then replaces them
// all.
RSpriteTextFormat::RSpriteTextFormat(RSpriteTextFormat&& other) noexcept { MoveFrom(other); }

RSpriteTextFormat& RSpriteTextFormat::MoveFrom(RSpriteTextFormat& other) {
  // Without this test a self-move would reach the clear below and lose every run.
  if (&other == this) return *this;
  // The standard leaves a moved-from container in an unspecified state, so the explicit clear is
  // what guarantees the source ends up empty.
  auto take = [](auto& mine, auto& theirs) {
    mine = std::move(theirs);
    theirs.clear();
  };
  take(mpBold, other.mpBold);
  take(mpItalic, other.mpItalic);
  take(mpUnderline, other.mpUnderline);
  take(mpStrikeOut, other.mpStrikeOut);
  take(mpTextHeight, other.mpTextHeight);
  take(mpTextColor, other.mpTextColor);
  take(mpSelectionColor, other.mpSelectionColor);
  take(mpTextFont, other.mpTextFont);
  take(mpHyperlink, other.mpHyperlink);
  take(mpParagraph, other.mpParagraph);
  // The source keeps its own scalars too, so its defaults and its DPI flag still agree with each
  // other afterwards.
  uUserChanges = other.uUserChanges;
  bDpiScaled = other.bDpiScaled;
  cDefaultTextColor = other.cDefaultTextColor;
  fDefaultTextHeight = other.fDefaultTextHeight;
  return *this;
}

// Compares what is stored, not what is in effect: an empty bold map differs from one holding false
// at 0, although both read as not bold.
bool RSpriteTextFormat::Equals(const RSpriteTextFormat& other) const {
  return mpBold == other.mpBold && mpItalic == other.mpItalic &&
         mpUnderline == other.mpUnderline && mpStrikeOut == other.mpStrikeOut &&
         mpTextHeight == other.mpTextHeight && mpTextColor == other.mpTextColor &&
         mpSelectionColor == other.mpSelectionColor && mpTextFont == other.mpTextFont &&
         mpHyperlink == other.mpHyperlink && mpParagraph == other.mpParagraph;
}

// The DPI flag and the default height both survive, so a cleared format stays in the unit it was
// in.
void RSpriteTextFormat::Clear() {
  mpBold.clear();
  mpItalic.clear();
  mpUnderline.clear();
  mpStrikeOut.clear();
  mpTextHeight.clear();
  mpTextColor.clear();
  mpSelectionColor.clear();
  mpTextFont.clear();
  mpHyperlink.clear();
  mpParagraph.clear();
}

// The last argument is the value that stands where the map has no entry. It has to match the
// fallback the readers use, here false, for writing and reading to agree.
bool RSpriteTextFormat::SetBold(bool value, uint32_t start, uint32_t length) {
  return SetRunBool(mpBold, value, start, length, false);
}

bool RSpriteTextFormat::SetItalic(bool value, uint32_t start, uint32_t length) {
  return SetRunBool(mpItalic, value, start, length, false);
}

bool RSpriteTextFormat::SetUnderline(bool value, uint32_t start, uint32_t length) {
  return SetRunBool(mpUnderline, value, start, length, false);
}

bool RSpriteTextFormat::SetStrikeOut(bool value, uint32_t start, uint32_t length) {
  return SetRunBool(mpStrikeOut, value, start, length, false);
}

bool RSpriteTextFormat::SetTextColor(const RColorRGBA& color, uint32_t start, uint32_t length) {
  return SetRunInt(mpTextColor, color, start, length, cDefaultTextColor);
}

// The height is stored as given, so the caller must pass it in the unit bDpiScaled currently says.
bool RSpriteTextFormat::SetTextHeight(float height, uint32_t start, uint32_t length) {
  return SetRunFloat(mpTextHeight, height, start, length, fDefaultTextHeight);
}

bool RSpriteTextFormat::SetTextHeightFrom(float height, uint32_t start) {
  return SetRunFrom(mpTextHeight, height, start);
}

bool RSpriteTextFormat::SetFont(const std::u16string& name, uint32_t start, uint32_t length) {
  return SetRunString(mpTextFont, name, start, length, DefaultFontName());
}

// The last argument is the whole record to store at 0 when there is none yet; its other fields
// carry the defaults of RParagraphFormat.
bool RSpriteTextFormat::SetAlignment(int32_t alignment) {
  return SetParagraphField(mpParagraph, &RParagraphFormat::alignment, alignment,
                           RParagraphFormat{alignment, 0, false});
}

bool RSpriteTextFormat::SetSignificance(int32_t significance) {
  return SetParagraphField(mpParagraph, &RParagraphFormat::significance, significance,
                           RParagraphFormat{1, significance, false});
}

// The range limits only the character properties; the alignment goes to the paragraphs as a whole.
// Hyperlinks are not touched.
void RSpriteTextFormat::SetStyle(uint32_t start, uint32_t length, bool bold, bool italic,
                                 bool underline, bool strikeOut, const RColorRGBA& textColor,
                                 const RColorRGBA& selectionColor, float height,
                                 const std::u16string& font, int32_t alignment) {
  SetBold(bold, start, length);
  SetItalic(italic, start, length);
  SetUnderline(underline, start, length);
  SetStrikeOut(strikeOut, start, length);
  SetTextHeight(height, start, length);
  SetTextColor(textColor, start, length);
  SetRunInt(mpSelectionColor, selectionColor, start, length, kNoColor);
  SetFont(font, start, length);
  SetAlignment(alignment);
}

// Height and colour come from this object's current defaults, not from the class constants, so a
// scaled format gets a scaled height.
bool RSpriteTextFormat::ApplyDefaultsAtStart() {
  SetRunBool(mpBold, false, 0, 1, false);
  SetRunBool(mpItalic, false, 0, 1, false);
  SetRunBool(mpUnderline, false, 0, 1, false);
  SetRunBool(mpStrikeOut, false, 0, 1, false);
  SetRunFloat(mpTextHeight, fDefaultTextHeight, 0, 1, fDefaultTextHeight);
  SetRunInt(mpTextColor, cDefaultTextColor, 0, 1, cDefaultTextColor);
  SetRunInt(mpSelectionColor, kNoColor, 0, 1, kNoColor);
  SetRunString(mpTextFont, DefaultFontName(), 0, 1, DefaultFontName());
  SetRunString(mpHyperlink, kNoText, 0, 1, kNoText);
  return SetRunParagraph(mpParagraph, kDefaultParagraph, 0, 1, kDefaultParagraph);
}

bool RSpriteTextFormat::ApplyRange(const RSpriteTextFormat* source, uint32_t start,
                                   uint32_t length, bool copyFirstParagraph) {
  if (!source) return false;
  // Zero means "to the end" here, so a caller with an empty range must not call this expecting
  // nothing to happen.
  if (length == 0) return ApplyFrom(source, start, copyFirstParagraph);
  const uint32_t end = RunPosAdd(start, length);
  bool changed = false;
  // The compound assignment evaluates its right side each time; a short-circuiting "or" would skip
  // the remaining maps after the first change.
  changed |= ApplyRuns(source->mpBold, mpBold, start, end, false, false);
  changed |= ApplyRuns(source->mpItalic, mpItalic, start, end, false, false);
  changed |= ApplyRuns(source->mpUnderline, mpUnderline, start, end, false, false);
  changed |= ApplyRuns(source->mpStrikeOut, mpStrikeOut, start, end, false, false);
  // The fallback is this format's own default, not the source's. Heights are likewise passed on
  // without looking at either bDpiScaled, so both formats must be in the same unit.
  changed |= ApplyRuns(source->mpTextColor, mpTextColor, start, end, cDefaultTextColor, false);
  changed |= ApplyRuns(source->mpSelectionColor, mpSelectionColor, start, end, kNoColor, false);
  changed |= ApplyRuns(source->mpTextHeight, mpTextHeight, start, end, fDefaultTextHeight, false);
  changed |= ApplyRuns(source->mpTextFont, mpTextFont, start, end, DefaultFontName(), false);
  changed |= ApplyRuns(source->mpHyperlink, mpHyperlink, start, end, kNoText, false);
  // The flag is inverted because the helper's last argument asks to keep the first run, which
  // applies to paragraphs only.
  changed |= ApplyRuns(source->mpParagraph, mpParagraph, start, end, kDefaultParagraph,
                       !copyFirstParagraph);
  return changed;
}

bool RSpriteTextFormat::ApplyFrom(const RSpriteTextFormat* source, uint32_t start,
                                  bool copyFirstParagraph) {
  if (!source) return false;
  bool changed = false;
  changed |= ApplyRunsFrom(source->mpBold, mpBold, start, false);
  changed |= ApplyRunsFrom(source->mpItalic, mpItalic, start, false);
  changed |= ApplyRunsFrom(source->mpUnderline, mpUnderline, start, false);
  changed |= ApplyRunsFrom(source->mpStrikeOut, mpStrikeOut, start, false);
  changed |= ApplyRunsFrom(source->mpTextColor, mpTextColor, start, false);
  changed |= ApplyRunsFrom(source->mpSelectionColor, mpSelectionColor, start, false);
  changed |= ApplyRunsFrom(source->mpTextHeight, mpTextHeight, start, false);
  changed |= ApplyRunsFrom(source->mpTextFont, mpTextFont, start, false);
  changed |= ApplyRunsFrom(source->mpHyperlink, mpHyperlink, start, false);
  changed |= ApplyRunsFrom(source->mpParagraph, mpParagraph, start, !copyFirstParagraph);
  return changed;
}

RSpriteTextFormat RSpriteTextFormat::ExtractRange(uint32_t start, uint32_t length) const {
  RSpriteTextFormat out;
  // Key 0 gets the value in force at start, even if its run began earlier. With bold {0: false, 5:
  // true, 12: false}, extracting 6 characters from 8 gives {0: true, 4: false}.
  out.mpBold[0] = GetRunValueAt(mpBold, start, false);
  out.mpItalic[0] = GetRunValueAt(mpItalic, start, false);
  out.mpUnderline[0] = GetRunValueAt(mpUnderline, start, false);
  out.mpStrikeOut[0] = GetRunValueAt(mpStrikeOut, start, false);
  out.mpTextHeight[0] = GetRunValueAt(mpTextHeight, start, fDefaultTextHeight);
  out.mpTextColor[0] = GetRunValueAt(mpTextColor, start, cDefaultTextColor);
  out.mpSelectionColor[0] = GetRunValueAt(mpSelectionColor, start, kNoColor);
  const std::u16string& font = GetRunValueAt(mpTextFont, start, kNoText);
  // An empty name is resolved here, so the first font run of the result always names a family.
  out.mpTextFont[0] = font.empty() ? DefaultFontName() : font;
  const std::u16string& link = GetRunValueAt(mpHyperlink, start, kNoText);
  if (!link.empty()) out.mpHyperlink[0] = link;
  out.mpParagraph[0] = GetParagraphAt(start);
  // With length 0 the result is just the format at start, one entry at 0 per map.
  if (length > 0) {
    const uint32_t end = RunPosAdd(start, length);
    CopyInnerRuns(mpBold, out.mpBold, start, end);
    CopyInnerRuns(mpItalic, out.mpItalic, start, end);
    CopyInnerRuns(mpUnderline, out.mpUnderline, start, end);
    CopyInnerRuns(mpStrikeOut, out.mpStrikeOut, start, end);
    CopyInnerRuns(mpTextHeight, out.mpTextHeight, start, end);
    CopyInnerRuns(mpTextColor, out.mpTextColor, start, end);
    CopyInnerRuns(mpSelectionColor, out.mpSelectionColor, start, end);
    CopyInnerRuns(mpTextFont, out.mpTextFont, start, end);
    CopyInnerRuns(mpHyperlink, out.mpHyperlink, start, end);
    CopyInnerRuns(mpParagraph, out.mpParagraph, start, end);
  }
  return out;
}

// All maps must shift together, since their keys are positions in the same text.
void RSpriteTextFormat::InsertRange(uint32_t pos, uint32_t count) {
  ShiftRunsForInsert(mpBold, pos, count);
  ShiftRunsForInsert(mpItalic, pos, count);
  ShiftRunsForInsert(mpUnderline, pos, count);
  ShiftRunsForInsert(mpStrikeOut, pos, count);
  ShiftRunsForInsert(mpTextHeight, pos, count);
  ShiftRunsForInsert(mpTextColor, pos, count);
  ShiftRunsForInsert(mpSelectionColor, pos, count);
  ShiftRunsForInsert(mpTextFont, pos, count);
  ShiftRunsForInsert(mpHyperlink, pos, count);
  ShiftRunsForInsert(mpParagraph, pos, count);
}

void RSpriteTextFormat::DeleteRange(uint32_t start, uint32_t count) {
  ShiftRunsForDelete(mpBold, start, count);
  ShiftRunsForDelete(mpItalic, start, count);
  ShiftRunsForDelete(mpUnderline, start, count);
  ShiftRunsForDelete(mpStrikeOut, start, count);
  ShiftRunsForDelete(mpTextHeight, start, count);
  ShiftRunsForDelete(mpTextColor, start, count);
  ShiftRunsForDelete(mpSelectionColor, start, count);
  ShiftRunsForDelete(mpTextFont, start, count);
  ShiftRunsForDelete(mpHyperlink, start, count);
  ShiftRunsForDelete(mpParagraph, start, count);
}

void RSpriteTextFormat::TruncateRuns(uint32_t pos) {
  TruncateMap(mpBold, pos);
  TruncateMap(mpItalic, pos);
  TruncateMap(mpUnderline, pos);
  TruncateMap(mpStrikeOut, pos);
  TruncateMap(mpTextHeight, pos);
  TruncateMap(mpTextColor, pos);
  TruncateMap(mpSelectionColor, pos);
  TruncateMap(mpTextFont, pos);
  TruncateMap(mpHyperlink, pos);
  TruncateMap(mpParagraph, pos);
}

// The start is reported even if nothing changes there, so the pieces cover the whole range. Bold
// at 3 and fonts at 3 and 7, asked over [2, 8), give 2, 3 and 7. Paragraph records do not add
// positions.
void RSpriteTextFormat::CollectRunStarts(uint32_t start, uint32_t length,
                                         std::set<uint32_t>& out) const {
  out.clear();
  if (length == 0) return;
  const uint32_t end = RunPosAdd(start, length);
  out.insert(start);
  CollectKeys(mpBold, start, end, out);
  CollectKeys(mpItalic, start, end, out);
  CollectKeys(mpUnderline, start, end, out);
  CollectKeys(mpStrikeOut, start, end, out);
  CollectKeys(mpTextHeight, start, end, out);
  CollectKeys(mpTextColor, start, end, out);
  CollectKeys(mpSelectionColor, start, end, out);
  CollectKeys(mpTextFont, start, end, out);
  CollectKeys(mpHyperlink, start, end, out);
}

void RSpriteTextFormat::SplitAtRunStarts(const std::set<uint32_t>& starts,
                                         std::map<uint32_t, RSpriteTextFormat>& out) const {
  out.clear();
  for (uint32_t pos : starts) {
    // A length of 1 leaves no position strictly inside the range, so each piece holds entries at 0
    // only.
    RSpriteTextFormat piece = ExtractRange(pos, 1);
    out[pos].MoveFrom(piece);
  }
}

RParagraphFormat RSpriteTextFormat::GetParagraphAt(uint32_t pos) const {
  return GetRunValueAt(mpParagraph, pos, kDefaultParagraph);
}

float RSpriteTextFormat::GetTextHeightAt(uint32_t pos) const {
  return GetRunValueAt(mpTextHeight, pos, fDefaultTextHeight);
}

float RSpriteTextFormat::GetTextHeightAt(uint32_t pos, int64_t& next) const {
  return GetRunValueAndNext(mpTextHeight, pos, fDefaultTextHeight, next);
}

// Counts entries without comparing values, so two equal neighbours that were not merged also count
// as several.
bool RSpriteTextFormat::HasSeveralRuns() const {
  return mpBold.size() >= 2 || mpItalic.size() >= 2 || mpUnderline.size() >= 2 ||
         mpStrikeOut.size() >= 2 || mpTextHeight.size() >= 2 || mpTextColor.size() >= 2 ||
         mpSelectionColor.size() >= 2 || mpTextFont.size() >= 2 || mpHyperlink.size() >= 2 ||
         mpParagraph.size() >= 2;
}

// The set is not cleared, so names from several formats can be gathered in one. Style names are
// appended without a separator, as in "LiberationSansBold".
void RSpriteTextFormat::CollectFontNames(std::set<std::u16string>& out, bool withStyles) const {
  for (const auto& run : mpTextFont) {
    if (!withStyles) {
      out.insert(run.second);
      continue;
    }
    for (const char16_t* style : {u"Regular", u"Bold", u"Italic", u"BoldItalic"})
      out.insert(run.second + style);
  }
}

void RSpriteTextFormat::ScaleTextHeightsForDpi() {
  if (bDpiScaled) return;
  // The default is scaled along with the runs, so text without a height entry stays in the same
  // unit as the rest.
  fDefaultTextHeight = RDpiHooks::ScaleY(fDefaultTextHeight);
  for (auto& run : mpTextHeight) run.second = RDpiHooks::ScaleY(run.second);
  bDpiScaled = true;
}

void RSpriteTextFormat::UnscaleTextHeightsForDpi() {
  if (!bDpiScaled) return;
  fDefaultTextHeight = RDpiHooks::UnscaleY(fDefaultTextHeight);
  for (auto& run : mpTextHeight) run.second = RDpiHooks::UnscaleY(run.second);
  bDpiScaled = false;
}

// Neither the default colour nor the number of entries changes: runs that become equal stay
// separate.
void RSpriteTextFormat::SetTextColorAlpha(const RColorRGBA& color, uint8_t alpha) {
  for (auto& run : mpTextColor)
    if (run.second == color) run.second.a = alpha;
}

// Because 0 switches the filter off, it cannot pick out fully transparent runs alone. A filter of
// 254 picks the runs with the alpha of kDefaultTextColor.
void RSpriteTextFormat::ReplaceTextColors(const RColorRGBA& color, uint8_t alphaFilter,
                                          bool alsoDefault) {
  for (auto& run : mpTextColor)
    if (alphaFilter == 0 || run.second.a == alphaFilter) run.second = color;
  // Reaches the text that has no colour entry, which the loop cannot.
  if (alsoDefault) cDefaultTextColor = color;
}
