// The layout frame: copying, the format setters with their dirty bits, the
// text edits, the relayout step and the small queries.
#include "render/RTextLayoutBase.h"

#include <algorithm>
#include <set>

#include "foundation/RAppLock.h"
#include "foundation/RFramePhases.h"
#include "foundation/RStringUtils.h"
#include "render/RMissingGlyphTexts.h"

namespace {

const std::u16string kCjkFamily = u"NotoSansCJKsc";

// Both values are widened to 64 bits before the addition, so a huge count meaning "to the end"
// cannot wrap. With start 5 and count 4294967295 the sum is 4294967300 and the test holds; in 32
// bits it would have wrapped to 4.
bool ReachesEnd(uint32_t start, uint32_t count, size_t length) {
  return static_cast<uint64_t>(start) + count >= length;
}

}  // namespace

// m_missingGlyph stays out of the initialiser list because SetMissingGlyph returns early when the
// flag already matches; copying it first would leave the new layout unlisted.
RTextLayoutBase::RTextLayoutBase(const RTextLayoutBase& other)
    : sText(other.sText),
      format(other.format),
      mpLines(other.mpLines),
      mpRuns(other.mpRuns),
      m_change(other.m_change),
      iDirty(other.iDirty),
      bBreakAnywhere(other.bBreakAnywhere),
      m_stopEarly(other.m_stopEarly),
      m_built(other.m_built) {
  // The copy shows the same marks: it is listed on its own, with no owner.
  SetMissingGlyph(other.m_missingGlyph);
}

// RMissingGlyphTexts was given the bare `this`, so a listed layout must be taken off before its
// memory goes.
RTextLayoutBase::~RTextLayoutBase() { SetMissingGlyph(false); }

// The missing-glyph flag goes through SetMissingGlyph instead of a plain assignment, so this
// layout is added to or removed from the list under its own address.
RTextLayoutBase& RTextLayoutBase::operator=(const RTextLayoutBase& other) {
  if (this == &other) return *this;
  sText = other.sText;
  format = other.format;
  bBreakAnywhere = other.bBreakAnywhere;
  mpLines = other.mpLines;
  mpRuns = other.mpRuns;
  iDirty = other.iDirty;
  m_built = other.m_built;
  m_change = other.m_change;
  SetMissingGlyph(other.m_missingGlyph);
  return *this;
}

// Only a real change gets past the first test, so Add and Remove strictly alternate for one layout
// and neither is called twice in a row.
void RTextLayoutBase::SetMissingGlyph(bool missing) {
  if (missing == m_missingGlyph) return;
  m_missingGlyph = missing;
  if (missing) {
    RMissingGlyphTexts::Add(this);
  } else {
    RMissingGlyphTexts::Remove(this);
  }
}

// Text and format settings stay as they are; the runs are built again over the full length so that
// they pick up the faces now available. One lock spans both steps that read the faces.
void RTextLayoutBase::LookUpFontsAgain() {
  RMutexLock lock(GetAppLock());
  NoteWholeChange();
  const uint32_t length = static_cast<uint32_t>(sText.size());
  RebuildRuns(0, length);
  format.DetectRtl(0, length, sText);
  MarkDirty(kDirtyAll);
}

// ---- Format setters ----

template <typename T>
void RTextLayoutBase::SetRangeOrFrom(RRunMap<T>& map, const T& value, uint32_t start,
                                     uint32_t count, const T& def, int32_t bits) {
  // A range that reaches the end is written as "from start onwards" and needs no value to follow
  // it; a shorter range also passes `def`, the map's default value.
  const bool toEnd = ReachesEnd(start, count, sText.size());
  const bool changed =
      toEnd ? SetRunFrom(map, value, start) : SetRunRange(map, value, start, count, def);
  if (!changed) return;
  // The second argument is the number of characters after the range that are untouched: 10
  // characters with start 2 and count 3 leave 5. A range to the end passes 0, since start 8 with
  // count 5 would make the unsigned subtraction wrap.
  NoteChange(start, toEnd ? 0 : static_cast<uint32_t>(sText.size() - start - count));
  MarkDirty(bits);
}

// Writes one value from position 0 onwards. When the map already says so, nothing is marked and
// false is returned, which spares the caller a relayout.
template <typename T>
bool RTextLayoutBase::SetWhole(RRunMap<T>& map, const T& value, int32_t bits) {
  const bool changed = SetRunFrom(map, value, 0);
  if (changed) {
    NoteWholeChange();
    MarkDirty(bits);
  }
  return changed;
}

namespace {
// A text colour change redoes the underlines and strike-outs as well as the glyph colours. By
// themselves these bits do not ask ProcessDirty for a relayout.
constexpr int32_t kColourBits = RTextLayoutBase::kDirtyUnderlines |
                                RTextLayoutBase::kDirtyStrikeOuts |
                                RTextLayoutBase::kDirtyTextColors;
}  // namespace

// Marks everything dirty, which is what makes ProcessDirty run Relayout and not just the
// decoration and colour passes.
void RTextLayoutBase::SetBoldRange(bool value, uint32_t start, uint32_t count) {
  SetRangeOrFrom(format.mpBold, value, start, count, false, kDirtyAll);
}
bool RTextLayoutBase::SetBold(bool value) { return SetWhole(format.mpBold, value, kDirtyAll); }

void RTextLayoutBase::SetItalicRange(bool value, uint32_t start, uint32_t count) {
  SetRangeOrFrom(format.mpItalic, value, start, count, false, kDirtyAll);
}
bool RTextLayoutBase::SetItalic(bool value) {
  return SetWhole(format.mpItalic, value, kDirtyAll);
}

// Marks its own bit alone, so ProcessDirty can rebuild the underlines on the lines as they stand,
// without breaking the text again.
void RTextLayoutBase::SetUnderlineRange(bool value, uint32_t start, uint32_t count) {
  SetRangeOrFrom(format.mpUnderline, value, start, count, false, kDirtyUnderlines);
}
bool RTextLayoutBase::SetUnderline(bool value) {
  return SetWhole(format.mpUnderline, value, kDirtyUnderlines);
}

void RTextLayoutBase::SetStrikeOutRange(bool value, uint32_t start, uint32_t count) {
  SetRangeOrFrom(format.mpStrikeOut, value, start, count, false, kDirtyStrikeOuts);
}
bool RTextLayoutBase::SetStrikeOut(bool value) {
  return SetWhole(format.mpStrikeOut, value, kDirtyStrikeOuts);
}

void RTextLayoutBase::SetTextHeightRange(float height, uint32_t start, uint32_t count) {
  SetRangeOrFrom(format.mpTextHeight, height, start, count, format.fDefaultTextHeight,
                 kDirtyAll);
}
// The format does the write itself here, so the change record and dirty bits that SetWhole would
// have added are set by hand.
bool RTextLayoutBase::SetTextHeight(float height) {
  const bool changed = format.SetTextHeightFrom(height, 0);
  if (changed) {
    NoteWholeChange();
    MarkDirty(kDirtyAll);
  }
  return changed;
}

void RTextLayoutBase::SetTextColorRange(const RColorRGBA& colour, uint32_t start,
                                        uint32_t count) {
  SetRangeOrFrom(format.mpTextColor, colour, start, count, format.cDefaultTextColor,
                 kColourBits);
}
bool RTextLayoutBase::SetTextColor(const RColorRGBA& colour) {
  return SetWhole(format.mpTextColor, colour, kColourBits);
}

void RTextLayoutBase::SetSelectionColorRange(const RColorRGBA& colour, uint32_t start,
                                             uint32_t count) {
  SetRangeOrFrom(format.mpSelectionColor, colour, start, count, RSpriteTextFormat::kNoColor,
                 kDirtySelection);
}
bool RTextLayoutBase::SetSelectionColor(const RColorRGBA& colour) {
  return SetWhole(format.mpSelectionColor, colour, kDirtySelection);
}

void RTextLayoutBase::SetFontRange(const std::u16string& name, uint32_t start, uint32_t count) {
  const size_t length = sText.size();
  // Clamped to the text, because RebuildRuns below takes an end position: 10 characters with start
  // 7 and count 100 give 10, not 107.
  const uint32_t end = static_cast<uint32_t>(
      std::min<uint64_t>(static_cast<uint64_t>(start) + count, length));
  const std::u16string& def = RSpriteTextFormat::DefaultFontName();
  const bool toEnd = ReachesEnd(start, count, length);
  const bool changed = toEnd ? SetRunStringFrom(format.mpTextFont, name, start)
                             : SetRunString(format.mpTextFont, name, start, count, def);
  if (!changed) return;
  NoteChange(start, toEnd ? 0 : static_cast<uint32_t>(length - end));
  // Each run holds its font family, so the runs in the range are rebuilt once the font map has its
  // new value. Direction is then detected over the whole text, not just the range.
  RebuildRuns(start, end);
  format.DetectRtl(0, static_cast<uint32_t>(length), sText);
  MarkDirty(kDirtyAll);
}

void RTextLayoutBase::SetFont(const std::u16string& name) {
  if (!SetRunStringFrom(format.mpTextFont, name, 0)) return;
  NoteWholeChange();
  const uint32_t length = static_cast<uint32_t>(sText.size());
  RebuildRuns(0, length);
  format.DetectRtl(0, length, sText);
  MarkDirty(kDirtyAll);
}

// Alignment moves finished lines without changing their content, so no text change is noted and
// only the alignment bit is set.
void RTextLayoutBase::SetAlignment(int32_t alignment) {
  if (format.SetAlignment(alignment)) MarkDirty(kDirtyAlignment);
}

void RTextLayoutBase::SetSignificance(int32_t significance) {
  format.SetSignificance(significance);
}

void RTextLayoutBase::SetFormat(const RSpriteTextFormat& newFormat) {
  if (format.Equals(newFormat)) return;
  NoteWholeChange();
  format = newFormat;
  MarkDirty(kDirtyAll);
}

bool RTextLayoutBase::ApplyFormatRange(const RSpriteTextFormat& source, uint32_t start,
                                       uint32_t count) {
  const bool toEnd = ReachesEnd(start, count, sText.size());
  const bool changed = toEnd ? format.ApplyFrom(&source, start, false)
                             : format.ApplyRange(&source, start, count, false);
  if (changed) {
    NoteChange(start, toEnd ? 0 : static_cast<uint32_t>(sText.size() - start - count));
    MarkDirty(kDirtyAll);
  }
  return changed;
}

// Line breaks may move anywhere in the text, so all of it counts as changed, even when the flag
// already had this value.
void RTextLayoutBase::SetBreakAnywhere(bool value) {
  bBreakAnywhere = value;
  NoteWholeChange();
  MarkDirty(kDirtyAll);
}

// ---- Text edits ----

bool RTextLayoutBase::SetText(std::u16string_view text) {
  if (text == sText) return false;
  // Fallback and direction each read the faces: one take of the lock.
  RMutexLock lock(GetAppLock());
  // As in the other edits, the change is noted while sText still holds the old text.
  NoteWholeChange();
  sText = text;
  ResetRuns();
  const uint32_t length = static_cast<uint32_t>(sText.size());
  RebuildRuns(0, length);
  format.DetectRtl(0, length, sText);
  MarkDirty(kDirtyAll);
  return true;
}

// Only the added characters are itemised and checked for direction: appending 3 to a text of 5
// handles positions 5 to 8, the end excluded.
void RTextLayoutBase::AppendText(const std::u16string& text) {
  if (text.empty()) return;
  const uint32_t old = static_cast<uint32_t>(sText.size());
  NoteChange(old, 0);
  sText += text;
  const uint32_t length = static_cast<uint32_t>(sText.size());
  RebuildRuns(old, length);
  format.DetectRtl(old, length, sText);
  MarkDirty(kDirtyAll);
}

void RTextLayoutBase::InsertText(const std::u16string& text, uint32_t pos) {
  if (text.empty()) return;
  if (pos >= sText.size()) {
    AppendText(text);
    return;
  }
  const uint32_t count = static_cast<uint32_t>(text.size());
  // The count of untouched characters after the insertion is taken from the old length: inserting
  // at 2 in a text of 6 leaves 4, however long the new piece is.
  NoteChange(pos, static_cast<uint32_t>(sText.size() - pos));
  InsertRuns(pos, count);
  sText.insert(pos, text);
  // Runs and direction are worked out from the characters themselves, so this has to follow the
  // insertion into sText.
  RebuildRuns(pos, pos + count);
  format.DetectRtl(pos, pos + count, sText);
  MarkDirty(kDirtyAll);
}

void RTextLayoutBase::TruncateText(uint32_t pos) {
  // Besides saving work, this guard keeps resize from lengthening the text with null characters.
  if (pos >= sText.size()) return;
  NoteChange(pos, 0);
  TruncateRuns(pos);
  sText.resize(pos);
  MarkDirty(kDirtyAll);
}

void RTextLayoutBase::DeleteText(uint32_t start, uint32_t count) {
  if (start >= sText.size() || count == 0) return;
  // Deleting through to the end is a truncation, which notes its own change. Past this point start
  // + count is below the length, so the subtraction that follows cannot wrap.
  if (ReachesEnd(start, count, sText.size())) {
    TruncateText(start);
    return;
  }
  NoteChange(start, static_cast<uint32_t>(sText.size() - start - count));
  DeleteRuns(start, count);
  sText.erase(start, count);
  MarkDirty(kDirtyAll);
}

void RTextLayoutBase::SetTextAndFormat(const std::u16string& text,
                                       const RSpriteTextFormat& newFormat) {
  if (text == sText && format.Equals(newFormat)) return;
  NoteWholeChange();
  sText = text;
  format = newFormat;
  const uint32_t length = static_cast<uint32_t>(sText.size());
  RebuildRuns(0, length);
  // Detection works on the format member, so it must come after the assignment, which would
  // otherwise overwrite its result.
  format.DetectRtl(0, length, sText);
  MarkDirty(kDirtyAll);
}

// ---- Relayout ----

bool RTextLayoutBase::ProcessDirty(uint32_t fromChar) {
  // Brings the lines up to date with the edits and setters since the last call, and returns false
  // when there was nothing to do. The setters only collect bits, so several changes in a row cost
  // one pass here.
  if (iDirty == 0) return false;
  RFramePhases::Count(RFramePhases::kTextLayout);
  // Itemising, shaping and breaking each read the faces: one take of the
  // lock instead of one per step.
  RMutexLock lock(GetAppLock());
  uint32_t lineStart = fromChar;
  // Lines from passEnd on are as the passes left them.
  uint32_t passEnd = RTextChangeRecord::kNone;
  // An exact comparison: only the full set of bits leads to Relayout, which also says from which
  // character the passes below must start. iDirty is not cleared yet, so those passes still run
  // after a relayout.
  if (iDirty == kDirtyAll) {
    lineStart = Relayout(fromChar, passEnd);
  } else {
    passEnd = FormatPassEnd(fromChar);
  }
  auto line = FindLineAt(lineStart);
  // With no line at that position the passes are skipped, but the dirty bits are still cleared.
  if (line != mpLines.end()) {
    const uint32_t key = line->first;
    {
      // The scope limits the four passes to the lines before passEnd. It closes ahead of the
      // alignment step, which starts from the first line wherever the passes began.
      const ActiveScope scope(*this, nullptr, passEnd);
      if (iDirty & kDirtyUnderlines) RebuildUnderlines(key);
      if (iDirty & kDirtyStrikeOuts) RebuildStrikeOuts(key);
      if (iDirty & kDirtyTextColors) RebuildTextColors(key);
      if (iDirty & kDirtySelection) RebuildSelection(key);
    }
    // The content width may have changed: every line is aligned again.
    if (iDirty & kDirtyAlignment) RealignLines(mpLines.begin()->first);
  }
  iDirty = 0;
  return true;
}

// ---- Queries ----

RTextLayoutBase::RunMap::iterator RTextLayoutBase::FindRunAt(uint32_t pos) {
  // The key's second part is the largest 32-bit value, so the search lands behind the runs that
  // start at pos, and one step back gives the last run starting at or before it. `last` is
  // inclusive: with runs 0 to 4 and 8 to 9, position 4 finds the first, while 6 falls in the gap
  // and gives end().
  auto it = mpRuns.upper_bound(RunKey{pos, 0xffffffffu});
  if (it == mpRuns.begin()) return mpRuns.end();
  --it;
  return pos <= it->second.last ? it : mpRuns.end();
}

// Must stay in step with the non-const search above.
RTextLayoutBase::RunMap::const_iterator RTextLayoutBase::FindRunAt(uint32_t pos) const {
  auto it = mpRuns.upper_bound(RunKey{pos, 0xffffffffu});
  if (it == mpRuns.begin()) return mpRuns.end();
  --it;
  return pos <= it->second.last ? it : mpRuns.end();
}

// Lines are keyed by their first character and no end is checked, so a position past the text
// gives the last line. With keys 0, 12 and 30, position 29 finds 12 and 500 finds 30. end() comes
// back only when no line starts at or before pos.
RTextLayoutBase::LineMap::iterator RTextLayoutBase::FindLineAt(uint32_t pos) {
  auto it = mpLines.upper_bound(pos);
  return it == mpLines.begin() ? mpLines.end() : std::prev(it);
}

RTextLayoutBase::LineMap::const_iterator RTextLayoutBase::FindLineAt(uint32_t pos) const {
  auto it = mpLines.upper_bound(pos);
  return it == mpLines.begin() ? mpLines.end() : std::prev(it);
}

const std::u16string& RTextLayoutBase::GetFontNameAt(uint32_t pos) const {
  // Static because the lookup may return a reference to it, which must outlive the statement. An
  // empty name, stored or missing, stands for the default font.
  static const std::u16string kNone;
  const std::u16string& name = GetRunValueAt(format.mpTextFont, pos, kNone);
  return name.empty() ? RSpriteTextFormat::DefaultFontName() : name;
}

int32_t RTextLayoutBase::Find(const std::u16string& what, uint32_t from, bool caseSensitive,
                              bool forward) const {
  if (sText.empty() || what.empty()) return -1;
  // A start past the end fails a forward search, but a backward search then begins at the end of
  // the text.
  const bool hasStart = from < sText.size();
  if (forward && !hasStart) return -1;
  std::u16string text = sText;
  std::u16string needle = what;
  if (!caseSensitive) {
    RStringUtils::MakeLower(text);
    RStringUtils::MakeLower(needle);
  }
  // Backward, `from` is the last position where a match may start. For "abc" in "abcabc" with from
  // 2, forward gives 3 and backward gives 0.
  const size_t found = forward ? text.find(needle, from)
                               : text.rfind(needle, hasStart ? from : std::u16string::npos);
  return found == std::u16string::npos ? -1 : static_cast<int32_t>(found);
}

bool RTextLayoutBase::UsesCjkFont() const {
  for (const auto& [key, run] : mpRuns) {
    if (run.family != nullptr && run.family->GetName() == kCjkFamily) return true;
  }
  return false;
}

// One right-to-left run settles the answer without asking a face. For the rest, a single face
// speaks for the whole family; the lock is held because faces are read.
bool RTextLayoutBase::UsesShapedFont() const {
  RMutexLock lock(GetAppLock());
  for (const auto& [key, run] : mpRuns) {
    if (run.rightToLeft) return true;
    if (run.family != nullptr && run.family->GetFace(false, false)->NeedsShaping()) return true;
  }
  return false;
}

// Null when there are no lines. The pointer leads into mpLines, so it must not be kept across a
// relayout.
const RTextLayoutLine* RTextLayoutBase::GetFirstLine() const {
  return mpLines.empty() ? nullptr : &mpLines.begin()->second;
}

// Distance from the line's top to its baseline, scaled from the tallest face: height 20, ascent
// 1600 and resolution 2000 give 16. Without a usable face the bottom of the line is returned,
// which also avoids dividing by zero.
float RTextLayoutBase::GetBaseline(const RTextLayoutLine& line) {
  const RFont::RFontTTF* face = line.tallestFace;
  if (face == nullptr || face->GetResolution() <= 0.0f) return line.height;
  return line.height * face->GetAscent() / face->GetResolution();
}

void RTextLayoutBase::GetFormatSegments(std::vector<RTextFormatSegment>& out) const {
  out.clear();
  ForEachFormatSegment([&out](const RTextFormatSegment& segment) { out.push_back(segment); });
}

bool RTextLayoutBase::IsRtlParagraphAt(uint32_t pos) const {
  // Reads the direction held in the format's paragraph data; the text itself is not examined here.
  return format.GetParagraphAt(pos).rtl;
}
