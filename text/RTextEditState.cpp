/*
 * Holds the caret, selection, pending typing format and gesture state that text boxes share
 * through one instance, and works out where the caret moves in a laid-out text. Movement
 * translates between a text position and a place, which is a line key with a glyph index on that
 * line. Editing starts with ResetIfOtherContent and ends with CommitPendingContent, which
 * remembers the content so that its caret and selection can be taken up again; ForgetContent drops
 * a content that is going away. Selections are kept as whole ranges, but their rectangles are
 * built just for a window around the visible page and rebuilt as the view scrolls. State is read
 * and written under the application lock.
 */
#include "text/RTextEditState.h"

#include <algorithm>

#include "foundation/RAppClock.h"
#include "foundation/RLang.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RScreenScale.h"
#include "text/RGUIEditSelector.h"
#include "text/RGUIEditTextCursor.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"

namespace {

// PositionEditControls swaps the left and right skins when the selection lies in right-to-left
// paragraphs; the centre one belongs to the lone caret handle.
constexpr char16_t kHandleLeft[] = u"GUI/Edits/Default/HandleLeft";
constexpr char16_t kHandleRight[] = u"GUI/Edits/Default/HandleRight";
constexpr char16_t kHandleCenter[] = u"GUI/Edits/Default/HandleCenter";
// An editor whose parent control has this type gets no delayed context menu, see
// ScheduleContextMenu.
constexpr int32_t kMapNodeContentType = 29;
constexpr int32_t kBusyIndicatorType = 73;

bool IsHardBreak(char16_t c) { return c == u'\n' || c == u'\r'; }

// Lines are keyed by the text position of their first character, and the key must match exactly. A
// negative key gives null instead of wrapping round to a huge unsigned one. The pointer leads into
// the layout's own map, so it must not be kept across a new layout.
const RTextLayoutLine* LineOf(const RTextLayoutBase& layout, int64_t key) {
  if (key < 0) return nullptr;
  auto it = layout.mpLines.find(static_cast<uint32_t>(key));
  return it == layout.mpLines.end() ? nullptr : &it->second;
}

// The next and previous stops within a line: glyph boundaries that do not
// split one character's glyphs.
int64_t NextStopIn(const RTextLayoutLine& line, int64_t i) {
  const auto& P = line.placements;
  const int64_t n = static_cast<int64_t>(P.size());
  // Glyphs of one character share the same first value. With firsts 4, 5, 5, 6 a step from index 1
  // passes index 2 and stops at 3, so the caret never lands inside character 5.
  int64_t j = i + 1;
  while (j < n && P[static_cast<size_t>(j)].first == P[static_cast<size_t>(j - 1)].first) ++j;
  return std::min(j, n);
}

int64_t PrevStopIn(const RTextLayoutLine& line, int64_t i) {
  const auto& P = line.placements;
  // The mirror of NextStopIn: with firsts 4, 5, 5, 6 a step back from 3 passes 2 and stops at 1.
  // From index 0 the loop does not run and the result is raised from -1 to 0.
  int64_t j = i - 1;
  while (j > 0 && P[static_cast<size_t>(j)].first == P[static_cast<size_t>(j - 1)].first) --j;
  return std::max<int64_t>(j, 0);
}

// The first and last stops the caret takes on a line when moving across
// lines: never after a line's break glyph, and on a wrapped line not after
// its last glyph (that is the next line's first position).
int64_t StartStop(const RTextLayoutBase& layout, uint32_t key, const RTextLayoutLine& line) {
  const auto& P = line.placements;
  // In a right-to-left paragraph the break glyph can stand first in the line, so the first stop is
  // the one after it.
  if (!P.empty() && P[0].IsLineBreak() && layout.IsRtlParagraphAt(key)) return 1;
  return 0;
}

int64_t EndStop(const RTextLayoutBase& layout, uint32_t key, const RTextLayoutLine& line) {
  const auto& P = line.placements;
  const int64_t n = static_cast<int64_t>(P.size());
  if (n == 0) return 0;
  if (P[static_cast<size_t>(n - 1)].IsLineBreak()) {
    // A left-to-right line "ab" plus its break has three glyphs and ends at stop 2, before the
    // break. A right-to-left line holding just a break gives 1 here, the same as StartStop, so the
    // caret has exactly one stop on it.
    return layout.IsRtlParagraphAt(key) ? n : PrevStopIn(line, n);
  }
  // No greater key means this is the last line; there the place after the final glyph has no
  // following line to stand for it, so it stays a stop.
  const bool last = layout.mpLines.upper_bound(key) == layout.mpLines.end();
  return last ? n : PrevStopIn(line, n);
}

// The word rule at a position, scanning forward or backward: separators,
// hard line breaks (a word never runs on into the next paragraph) and the
// apostrophe that does not join two word characters.
bool IsWordCharAt(const RTextLayoutBase& layout, uint32_t pos, bool forward) {
  // The position must be less than the text length; the callers' loops see to that. Hard breaks
  // are tested apart because IsSeparator does not cover them.
  const std::u16string& text = layout.sText;
  const char16_t c = text[pos];
  if (IsHardBreak(c) || RTextCaretNav::IsSeparator(c)) {
    if (c != u'\'') return false;
    // An apostrophe before a break, a wrap or the end of the text closes a word whichever way the
    // scan goes. Returning here also guarantees that pos + 1 is a valid index for the forward test
    // below.
    const bool lastOfLine = pos + 1 >= text.size() || IsHardBreak(text[pos + 1]) ||
                            layout.mpLines.find(pos + 1) != layout.mpLines.end();
    if (lastOfLine) return false;
    // Each direction looks at the neighbour it has not scanned yet. In "don't" the forward scan at
    // index 3 sees the t and goes on, and the backward scan sees the n and goes on.
    if (forward) {
      const char16_t next = text[pos + 1];
      return !IsHardBreak(next) && !RTextCaretNav::IsSeparator(next);
    }
    if (pos == 0) return false;
    const char16_t prev = text[pos - 1];
    return !IsHardBreak(prev) && !RTextCaretNav::IsSeparator(prev);
  }
  return true;
}

uint32_t PrevWordStart(const RTextLayoutBase& layout, const RTextPlace& from, float width) {
  // One stop back comes first, so that a caret already at the start of a word leaves it. In "ab
  // cd" from position 4 the step gives 3, the first loop skips the blanks to 1, and the second
  // runs on to 0.
  const RTextPlace step = RTextCaretNav::FindTarget(
      layout, from, RGUITextMultilineContent::kMovePrevStop, RTextPlace{}, width);
  uint32_t q = RTextCaretNav::PositionOf(layout, step);
  const uint32_t p = RTextCaretNav::PositionOf(layout, from);
  // No progress means the caret is at the start of the text. Past this check q is below the text
  // length, so the loops may read the character at q.
  if (q >= p) return p;
  while (q > 0 && !IsWordCharAt(layout, q, false)) --q;
  while (q > 0 && IsWordCharAt(layout, q - 1, false)) --q;
  return q;
}

uint32_t NextWordStart(const RTextLayoutBase& layout, const RTextPlace& from) {
  const uint32_t n = static_cast<uint32_t>(layout.sText.size());
  // The rest of the current word is skipped, then whatever separates it from the next. In "ab  cd"
  // position 0 goes to 2 and then to 4; with no further word the result is the text length.
  uint32_t p = RTextCaretNav::PositionOf(layout, from);
  while (p < n && IsWordCharAt(layout, p, true)) ++p;
  while (p < n && !IsWordCharAt(layout, p, true)) ++p;
  return p;
}

// The x values may come in either order, the y values must be given top first. The colour's own
// alpha is not used: a selection colour with alpha 200 is filled at 180 like the others.
RSpritePath MakeRect(float x0, float y0, float x1, float y1, const RColorRGBA& colour) {
  RSpritePath box;
  box.AddRectFromPoints({std::min(x0, x1), y0}, {std::max(x0, x1), y1});
  box.cFillColor = {colour.r, colour.g, colour.b, 180};
  box.bFill = true;
  box.SetFade(false);
  box.SetAlpha(180);
  box.UpdateAlpha();
  return box;
}

// A rectangle inside another, edges included.
bool RectInside(const RRectF& inner, const RRectF& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

bool IsUsable(const RGUITextMultilineContent* content) {
  return content != nullptr && IsControlLive(content);
}

}  // namespace

// ---------------------------------------------------------------------------
// Caret places and movement targets.

namespace RTextCaretNav {

bool IsSeparator(char16_t c) {
  // The ranges cover the blank and the ASCII punctuation, so digits and letters belong to words
  // while an underscore splits them. The apostrophe counts as a separator here too; IsWordCharAt
  // makes the exception for it.
  return c == 9 || (c >= 32 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
         (c >= 123 && c <= 126) || c == 12290 || c == 19968 || c == 65292 || c == 65311;
}

RTextPlace PlaceOf(const RTextLayoutBase& layout, uint32_t position) {
  const uint32_t n = static_cast<uint32_t>(layout.sText.size());
  // A layout without lines has no slot to ask for, so the caret gets the first place. Otherwise
  // positions past the end are clamped, and the text length itself is valid: it is the place after
  // the last character.
  if (layout.mpLines.empty()) return {0, 0};
  return RTextPlace::FromSlot(layout.GetCaretSlot(std::min(position, n)));
}

uint32_t PositionOf(const RTextLayoutBase& layout, const RTextPlace& place) {
  // An unset place reads as the start of the text. The result can equal the text length, so a
  // caller must compare before it reads a character there.
  if (!place.IsSet()) return 0;
  const uint32_t pos = layout.GetCharIndexAt(place.ToSlot());
  return std::min(pos, static_cast<uint32_t>(layout.sText.size()));
}

RTextPlace PlaceAt(const RTextLayoutBase& layout, float x, float y) {
  if (layout.mpLines.empty()) return {0, 0};
  return RTextPlace::FromSlot(layout.HitTest(x, y));
}

float XOf(const RTextLayoutBase& layout, const RTextPlace& place, float width) {
  if (!place.IsSet()) return 0.0f;
  return layout.GetCaretX(static_cast<uint32_t>(place.line), static_cast<uint32_t>(place.index),
                          width);
}

// Returns the starting place unchanged when its line is not in the layout, when the move would
// leave the text or when the kind is not known, so a caller sees a blocked move as an equal place.
RTextPlace FindTarget(const RTextLayoutBase& layout, const RTextPlace& from, int32_t kind,
                      const RTextPlace& sticky, float width) {
  const RTextLayoutLine* line = LineOf(layout, from.line);
  if (line == nullptr) return from;
  const uint32_t key = static_cast<uint32_t>(from.line);
  const int64_t n = static_cast<int64_t>(line->placements.size());
  // The index may date from an earlier layout of the line, so it is brought into 0 to n before the
  // glyphs are read with it.
  const int64_t i = std::clamp<int64_t>(from.index, 0, n);
  auto it = layout.mpLines.find(key);
  switch (kind) {
    case RGUITextMultilineContent::kMovePrevStop: {
      // When "abcd" wraps into "ab" and "cd", the step back from the start of the second line goes
      // to index 1 of the first, before the b. The place after the b is the same text position as
      // the one being left, and stopping there would look like a key press without effect.
      if (i > StartStop(layout, key, *line)) return {from.line, PrevStopIn(*line, i)};
      if (it == layout.mpLines.begin()) return from;
      auto prev = std::prev(it);
      return {prev->first, EndStop(layout, prev->first, prev->second)};
    }
    case RGUITextMultilineContent::kMoveNextStop: {
      // The counterpart of the step back: on the wrapped "ab" the last stop is index 1, and the
      // next step goes to index 0 of the line below.
      if (i < EndStop(layout, key, *line)) return {from.line, NextStopIn(*line, i)};
      auto next = std::next(it);
      if (next == layout.mpLines.end()) return from;
      return {next->first, StartStop(layout, next->first, next->second)};
    }
    case RGUITextMultilineContent::kMovePrevWord:
      // Word moves run over text positions and may cross lines; PlaceOf turns the position found
      // into a line and an index again.
      return PlaceOf(layout, PrevWordStart(layout, {from.line, i}, width));
    case RGUITextMultilineContent::kMoveNextWord:
      return PlaceOf(layout, NextWordStart(layout, {from.line, i}));
    case RGUITextMultilineContent::kMoveLineUp:
    case RGUITextMultilineContent::kMoveLineDown: {
      const bool up = kind == RGUITextMultilineContent::kMoveLineUp;
      if (up && it == layout.mpLines.begin()) return from;
      auto target = up ? std::prev(it) : std::next(it);
      if (target == layout.mpLines.end()) return from;
      // The remembered column wins over the current one, so that passing a short line does not
      // pull the caret to the left for the rest of the way. If its line key is no longer in the
      // layout, the caret's own column is used.
      const bool useSticky = sticky.IsSet() && LineOf(layout, sticky.line) != nullptr;
      const RTextPlace column = useSticky ? sticky : RTextPlace{from.line, i};
      const float x = XOf(layout, column, width);
      int64_t slot = layout.HitTestLine(x, target->second);
      // A hit at the far end of a line could fall behind its break glyph or on a wrap, which is
      // the next line's first position; the cap keeps the caret on the line it was sent to.
      slot = std::min(slot, EndStop(layout, target->first, target->second));
      return {target->first, slot};
    }
    case RGUITextMultilineContent::kMoveLineStart: {
      const auto& P = line->placements;
      if (n > 0 && !P[0].IsLineBreak()) return {from.line, 0};
      return {from.line, n > 0 && layout.IsRtlParagraphAt(key) ? 1 : 0};
    }
    // Unlike EndStop, this goes behind the last glyph of a wrapped line: on "ab" it gives index 2
    // where stepping stops at 1. A trailing break glyph is still left behind the caret's place.
    case RGUITextMultilineContent::kMoveLineEnd: {
      const auto& P = line->placements;
      if (n > 0 && P[static_cast<size_t>(n - 1)].IsLineBreak() && !layout.IsRtlParagraphAt(key)) {
        return {from.line, n - 1};
      }
      return {from.line, n};
    }
    default:
      return from;
  }
}

uint32_t WordEndFrom(const RTextLayoutBase& layout, const RTextPlace& from) {
  const uint32_t n = static_cast<uint32_t>(layout.sText.size());
  // Stops at the end of the word and does not skip the separators after it, as NextWordStart
  // would. From a separator the position comes back unchanged.
  uint32_t p = PositionOf(layout, from);
  while (p < n && IsWordCharAt(layout, p, true)) ++p;
  return p;
}

uint32_t WordStartFrom(const RTextLayoutBase& layout, const RTextPlace& from) {
  // Looks at the character before the position, so the end of the text is a valid start and a
  // caret just behind a word finds that word's start. There is no first step back as in
  // PrevWordStart: at the start of a word it stays.
  uint32_t p = PositionOf(layout, from);
  while (p > 0 && IsWordCharAt(layout, p - 1, false)) --p;
  return p;
}

}  // namespace RTextCaretNav

// ---------------------------------------------------------------------------
// The instance.

RTextEditState& RTextEditState::GetInstance() {
  // Created on first use; C++ makes this initialisation happen once even when several threads
  // arrive together.
  static RTextEditState instance;
  return instance;
}

RTextEditState::RTextEditState()
    : caretControl(std::make_unique<RGUIEditTextCursor>()),
      startHandle(std::make_unique<RGUIEditSelector>(100, 101, 102)),
      endHandle(std::make_unique<RGUIEditSelector>(103, 104, 105)),
      caretHandle(std::make_unique<RGUIEditSelector>(106, 107, 108)) {
  // The indicator is a plain pointer that this class owns, and it may be null, which is why its
  // users test it first. It stays hidden until something shows it.
  busyIndicator = CreateControlByType(kBusyIndicatorType, true);
  if (busyIndicator != nullptr) busyIndicator->SetVisible(false);
}

RTextEditState::~RTextEditState() {
  // The shared controls are nobody's children: they are deleted here.
  delete busyIndicator;
  busyIndicator = nullptr;
}

void RTextEditState::InstallHooks() {
  RGuiHooks::Table table;
  // The constructor has already made the controls, so this hook just applies their skins. The
  // lambdas capture nothing and fetch the instance when they run.
  table.buildSharedTextControls = [] { GetInstance().ApplySkin(); };
  table.getSharedTextControls = [] { return GetInstance().GetSharedControls(); };
  table.setTextEditAnchor = [](const RRectF& rect, float scale) {
    GetInstance().SetAnchor(rect, scale);
  };
  RGuiHooks::Install(table);
}

// The four controls stay owned by the instance; callers borrow the pointers and must not delete
// them.
RGUIEditTextCursor* RTextEditState::GetCaretControl() const { return caretControl.get(); }
RGUIEditSelector* RTextEditState::GetStartHandle() const { return startHandle.get(); }
RGUIEditSelector* RTextEditState::GetEndHandle() const { return endHandle.get(); }
RGUIEditSelector* RTextEditState::GetCaretHandle() const { return caretHandle.get(); }

RGUIControl* RTextEditState::GetBusyIndicator() const {
  RMutexLock lock(GetAppLock());
  return busyIndicator;
}

std::vector<RGUIControl*> RTextEditState::GetSharedControls() const {
  // The order is fixed: caret, start handle, end handle, caret handle. The busy indicator comes
  // last and is left out when there is none, so the list has four or five entries.
  std::vector<RGUIControl*> out{caretControl.get(), startHandle.get(), endHandle.get(),
                                caretHandle.get()};
  if (RGUIControl* busy = GetBusyIndicator()) out.push_back(busy);
  return out;
}

// ---- Caret ----

RTextCaretBlock RTextEditState::GetCaret() const {
  // Position and place come out under one lock and match each other. Two calls to GetCaretPosition
  // and GetCaretPlace could have a SetCaret fall between them.
  RMutexLock lock(GetAppLock());
  return caret;
}

int32_t RTextEditState::GetCaretPosition() const {
  RMutexLock lock(GetAppLock());
  return caret.position;
}

RTextPlace RTextEditState::GetCaretPlace() const {
  RMutexLock lock(GetAppLock());
  return caret.place;
}

void RTextEditState::SetCaret(int32_t position, const RTextPlace& place) {
  RMutexLock lock(GetAppLock());
  // Both are stored as given, without clamping or comparing them, so the caller must pass a place
  // that belongs to the position.
  caret.position = position;
  caret.place = place;
}

RTextPlace RTextEditState::GetStickyPlace() const {
  RMutexLock lock(GetAppLock());
  return stickyPlace;
}

void RTextEditState::SetStickyPlace(const RTextPlace& place) {
  RMutexLock lock(GetAppLock());
  stickyPlace = place;
}

// A default place stands for no remembered column.
void RTextEditState::ClearStickyPlace() { SetStickyPlace(RTextPlace{}); }

// ---- Selection ----

bool RTextEditState::HasSelection() const {
  RMutexLock lock(GetAppLock());
  return !selectionRanges.empty();
}

int32_t RTextEditState::GetSelectionStart() const {
  RMutexLock lock(GetAppLock());
  // Without a selection the caret position stands in, together with a length of 0. With several
  // ranges the lowest one is reported, since the set is ordered by start.
  return selectionRanges.empty() ? caret.position : selectionRanges.begin()->first;
}

int32_t RTextEditState::GetSelectionLength() const {
  RMutexLock lock(GetAppLock());
  if (selectionRanges.empty()) return 0;
  const RTextSelRange& r = *selectionRanges.begin();
  // The stored end is the last selected position, not the one after it: the range 3 to 6 has
  // length 4.
  return r.second - r.first + 1;
}

std::set<RTextSelRange> RTextEditState::GetSelectionRanges() const {
  RMutexLock lock(GetAppLock());
  return selectionRanges;
}

void RTextEditState::ClearSelection() {
  RMutexLock lock(GetAppLock());
  selectionRanges.clear();
  selectionRects.clear();
  // A window whose bottom lies above its top contains no view, so nothing can pass for already
  // built.
  fRectsTop = 0;
  fRectsBottom = -1;
}

size_t RTextEditState::GetSelectionRectCount() const {
  RMutexLock lock(GetAppLock());
  return selectionRects.size();
}

// Gives each box as the smallest rectangle around its points. Boxes without points are skipped, so
// the result can be shorter than GetSelectionRectCount says.
std::vector<RRectF> RTextEditState::GetSelectionRectBounds() const {
  RMutexLock lock(GetAppLock());
  std::vector<RRectF> out;
  out.reserve(selectionRects.size());
  for (const RSpritePath& box : selectionRects) {
    const std::vector<RPointF>& points = box.GetPoints();
    if (points.empty()) continue;
    // The fields run top, left, bottom, right, so y comes before x.
    RRectF r{points[0].y, points[0].x, points[0].y, points[0].x};
    for (const RPointF& p : points) {
      r.top = std::min(r.top, p.y);
      r.left = std::min(r.left, p.x);
      r.bottom = std::max(r.bottom, p.y);
      r.right = std::max(r.right, p.x);
    }
    out.push_back(r);
  }
  return out;
}

// The window is three pages tall in the content's own coordinates: the visible page with one above
// and one below. Scrolled to 1000 with height 400 and the content at 0, it runs from 600 to 1800.
// Without an editor or a height it stays practically unlimited, so that every line counts as in
// view.
void RTextEditState::ViewWindowOf(RGUITextMultilineContent* content, float& top, float& bottom) {
  top = -1e30f;
  bottom = 1e30f;
  RGUIEditTextMultiline* editor = IsUsable(content) ? content->GetEditor() : nullptr;
  if (editor == nullptr || editor->iHeight <= 0) return;
  const float page = editor->iHeight;
  const float viewTop = editor->GetVerticalScrollPosition() - content->iRelativeY;
  top = viewTop - page;
  bottom = viewTop + 2 * page;
}

// Appends rectangles for the half-open range from start to end; it does not clear the old ones.
// The caller holds the lock and passes a start that is not negative, because it is cast to
// unsigned.
void RTextEditState::BuildRects(const RTextLayoutBase& layout, int32_t start, int32_t end,
                                const RColorRGBA& colour, float viewTop, float viewBottom) {
  if (layout.mpLines.empty() || start >= end) return;
  auto first = layout.FindLineAt(static_cast<uint32_t>(start));
  // Asks for the line of the last selected character. Using end itself would pull in the following
  // line when the selection stops exactly where that line begins.
  auto last = layout.FindLineAt(static_cast<uint32_t>(end - 1));
  if (first == layout.mpLines.end() || last == layout.mpLines.end()) return;
  auto inView = [&](const RTextLayoutLine& line) {
    return line.y + line.height >= viewTop && line.y <= viewBottom;
  };
  // The pieces of glyph runs within [start, end) on an end line.
  auto addPartial = [&](const RTextLayoutLine& line) {
    if (!inView(line)) return;
    const auto& P = line.placements;
    const size_t n = P.size();
    size_t k = 0;
    while (k < n) {
      // Glyphs stand in visual order, so with mixed writing directions the selected characters of
      // one line can form several separate runs. Each run gets its own rectangle.
      if (P[k].first < start || P[k].first >= end) {
        ++k;
        continue;
      }
      const size_t from = k;
      while (k < n && P[k].first >= start && P[k].first < end) ++k;
      const float x0 = line.x + P[from].penX;
      // The right edge is the pen of the first glyph after the run, or the line width if the run
      // reaches the end. With firsts 0 to 3 and a selection from 1 to 3, the box spans the pens of
      // glyphs 1 and 3.
      const float x1 = line.x + (k < n ? P[k].penX : line.width);
      selectionRects.push_back(MakeRect(x0, line.y, x1, line.y + line.height, colour));
    }
  };
  addPartial(first->second);
  // On a single line the first call has covered everything; going on would draw the same pieces
  // twice.
  if (first == last) return;
  // The middle lines in view: from the last line at or above the window's
  // top (found by the line index), not before the first line's successor.
  auto from = std::next(first);
  auto atTop = layout.mpLines.FindLastAtOrAbove(viewTop);
  if (atTop != layout.mpLines.end() && atTop > from) from = atTop;
  for (auto it = from; it != last && it->second.y <= viewBottom; ++it) {
    const RTextLayoutLine& line = it->second;
    if (!inView(line)) continue;
    selectionRects.push_back(
        MakeRect(line.x, line.y, line.x + line.width, line.y + line.height, colour));
  }
  addPartial(last->second);
}

// Adds a range to those already present, so a caller that wants to replace the selection calls
// ClearSelection first. A range that is empty after clamping leaves no trace.
void RTextEditState::AddSelectionRects(RGUITextMultilineContent* content, int32_t start,
                                       int32_t end, const RColorRGBA& colour) {
  if (!IsUsable(content)) return;
  const RTextLayoutBase& layout = content->layout;
  const int32_t length = static_cast<int32_t>(layout.sText.size());
  start = std::clamp(start, 0, length);
  end = std::clamp(end, 0, length);
  if (start >= end) return;
  float top = 0;
  float bottom = 0;
  ViewWindowOf(content, top, bottom);
  RMutexLock lock(GetAppLock());
  BuildRects(layout, start, end, colour, top, bottom);
  // The window is noted so that UpdateSelectionRectsForView can tell when scrolling has left it.
  // One colour serves the whole selection: a later rebuild uses the last one given.
  fRectsTop = top;
  fRectsBottom = bottom;
  cRectsColour = colour;
  // The range is stored whole even if little of it is in view, with its last position included: 3
  // to 7 is kept as 3 and 6.
  selectionRanges.insert({start, end - 1});
}

void RTextEditState::UpdateSelectionRectsForView(RGUITextMultilineContent* content) {
  if (!IsUsable(content)) return;
  float top = 0;
  float bottom = 0;
  ViewWindowOf(content, top, bottom);
  // With an unlimited window there is no page to single out, so these keep its huge bounds, and
  // rectangles built for a limited window are then rebuilt.
  float pageTop = top;
  float pageBottom = bottom;
  // The view proper is the middle third of the window.
  if (top > -1e29f) {
    const float page = (bottom - top) / 3;
    pageTop = top + page;
    pageBottom = bottom - page;
  }
  RMutexLock lock(GetAppLock());
  if (selectionRanges.empty()) return;
  // Small scrolls cost nothing, because a page of rectangles is ready on either side. Built for
  // 600 to 1800 with height 400, a view of 1300 to 1700 is kept, while 1500 to 1900 leaves the
  // window and rebuilds it for 1100 to 2300.
  if (pageTop >= fRectsTop && pageBottom <= fRectsBottom) return;
  selectionRects.clear();
  for (const RTextSelRange& range : selectionRanges) {
    // Adding 1 turns the stored last position back into the exclusive end that BuildRects takes.
    BuildRects(content->layout, range.first, range.second + 1, cRectsColour, top, bottom);
  }
  fRectsTop = top;
  fRectsBottom = bottom;
}

// ---- Pending typing format ----

bool RTextEditState::IsPending() const {
  RMutexLock lock(GetAppLock());
  return bPending;
}

RSpriteTextFormat RTextEditState::GetPendingFormat() const {
  RMutexLock lock(GetAppLock());
  return pendingFormat;
}

void RTextEditState::SetPendingFormat(const RSpriteTextFormat& format) {
  RMutexLock lock(GetAppLock());
  pendingFormat = format;
  // The flag decides whether a format is waiting; the stored format alone does not tell, as it can
  // be read at any time.
  bPending = true;
}

void RTextEditState::ClearPending() {
  RMutexLock lock(GetAppLock());
  pendingFormat.Clear();
  bPending = false;
}

// ---- Edited and last content ----

RGUITextMultilineContent* RTextEditState::GetEditedContent() const {
  RMutexLock lock(GetAppLock());
  return editedContent;
}

RGUITextMultilineContent* RTextEditState::GetLastContent() const {
  RMutexLock lock(GetAppLock());
  return lastContent;
}

int32_t RTextEditState::GetLastLength() const {
  RMutexLock lock(GetAppLock());
  return iLastLength;
}

void RTextEditState::NoteWordSelection(const RGUITextMultilineContent* content, int64_t time) {
  RMutexLock lock(GetAppLock());
  wordSelectionContent = content;
  tWordSelection = time;
}

int64_t RTextEditState::GetWordSelectionTime(const RGUITextMultilineContent* content) const {
  RMutexLock lock(GetAppLock());
  // The time counts just for the content it was noted for. Any other content, or null, gets 0,
  // which is also what ForgetContent leaves behind.
  return content != nullptr && content == wordSelectionContent ? tWordSelection : 0;
}

// Makes the content the edited one and keeps caret and selection if it is the one committed last
// with its length unchanged. Committed at length 12 and returning with 12 it resumes; with 13, or
// as another content, everything starts afresh. A reset also drops the last content, so calling
// this again during the same edit would reset once more.
void RTextEditState::ResetIfOtherContent(RGUITextMultilineContent* content) {
  // An unusable content gets -1, which no committed text length equals, so old state is not
  // carried over to it.
  const int32_t length = IsUsable(content) ? content->GetTextLength() : -1;
  bool reset = false;
  {
    RMutexLock lock(GetAppLock());
    reset = content != lastContent || length != iLastLength;
    if (reset) {
      caret = RTextCaretBlock{};
      pendingFormat.Clear();
      bPending = false;
      selectionRanges.clear();
      selectionRects.clear();
      stickyPlace = RTextPlace{};
      lastContent = nullptr;
      iLastLength = 0;
    }
    editedContent = content;
  }
  // The control is called after the block has released its lock.
  if (reset) caretControl->SetVisible(false);
}

// The argument is ignored; what gets committed is the content being edited. Caret and selection
// stay untouched, because ResetIfOtherContent may resume them and DescribeBox still reports them.
// With nothing being edited the last content stays as it was.
void RTextEditState::CommitPendingContent(RGUITextMultilineContent*) {
  RGUITextMultilineContent* edited = GetEditedContent();
  if (edited == nullptr) return;
  // A control that is no longer alive is not asked for its length; it is committed with 0.
  const int32_t length = IsControlAlive(edited) ? edited->GetTextLength() : 0;
  RMutexLock lock(GetAppLock());
  lastContent = edited;
  iLastLength = length;
  editedContent = nullptr;
}

RTextEditState::EditStart RTextEditState::GetEditStart() const {
  RMutexLock lock(GetAppLock());
  return editStart;
}

void RTextEditState::SaveEditStart(const RGUIEditTextMultiline* box) {
  // DescribeBox takes this lock again through the getters it calls, so the lock has to be
  // re-entrant. Holding it here keeps the caret and selection in the snapshot consistent.
  RMutexLock lock(GetAppLock());
  DescribeBox(box, editStart);
}

void RTextEditState::DescribeBox(const RGUIEditTextMultiline* box, EditStart& out) const {
  if (box == nullptr) {
    out = EditStart{};
    return;
  }
  out.pBox = box;
  out.sText = box->GetLayout().sText;
  if (box->IsSingleLineEdit()) {
    // For a single-line box the snapshot carries a default format instead of the layout's.
    out.format = RSpriteTextFormat();
  } else {
    out.format = box->GetLayout().format;
  }
  out.bShowingBackground = box->bShowEditBackground;
  out.cBackgroundColor = box->cBackgroundColor;
  out.iAlignment = box->GetAlignment();
  // The shared caret and selection may belong to another box, so the zeros stand unless the test
  // below ties them to this one.
  out.iCaret = 0;
  out.iSelectionStart = 0;
  out.iSelectionLength = 0;
  // Also just after the editing ended, before another box was edited.
  const RGUITextMultilineContent* content = box->GetContent();
  if ((box->bActivated && GetEditedContent() == content) || GetLastContent() == content) {
    out.iCaret = GetCaretPosition();
    out.iSelectionStart = GetSelectionStart();
    out.iSelectionLength = GetSelectionLength();
  }
}

void RTextEditState::ForgetEditStart(const RGUIControl* box) {
  RMutexLock lock(GetAppLock());
  // A new box at the same address must not pass for this one.
  if (editStart.pBox == box) editStart = EditStart{};
}

// Removes the references kept here to a content that is going away: the edited and last content,
// the word selection, the delayed menu and the parent links of the shared controls. Otherwise a
// later call could follow a dead pointer, or take a new content at the same address for this one.
void RTextEditState::ForgetContent(const RGUITextMultilineContent* content) {
  if (content == nullptr) return;
  bool wasEdited = false;
  bool attached = false;
  {
    RMutexLock lock(GetAppLock());
    wasEdited = editedContent == content;
    // AttachEditControls and DetachEditControls treat the four controls alike, so the caret's
    // parent speaks for the handles too. Forgetting some other content thus leaves the controls
    // with the one in use.
    attached = caretControl->parent == content;
    if (wasEdited) editedContent = nullptr;
    if (lastContent == content) {
      lastContent = nullptr;
      iLastLength = 0;
    }
    if (wordSelectionContent == content) {
      wordSelectionContent = nullptr;
      tWordSelection = 0;
    }
    // The menu remembers the editor, not the content, so the link is found through the content's
    // parent.
    if (delayedMenuEditor != nullptr &&
        content->parent == static_cast<RGUIControl*>(delayedMenuEditor)) {
      delayedMenuEditor = nullptr;
      tDelayedMenuDue = 0;
    }
    if (wasEdited) {
      // Caret and selection named places in a text that is going away.
      caret = RTextCaretBlock{};
      selectionRanges.clear();
      selectionRects.clear();
      stickyPlace = RTextPlace{};
      pendingFormat.Clear();
      bPending = false;
    }
  }
  if (attached) DetachEditControls();
  // The busy indicator is not among the controls that DetachEditControls handles, so its parent is
  // checked separately.
  if (busyIndicator != nullptr && busyIndicator->parent == content) {
    busyIndicator->parent = nullptr;
    busyIndicator->SetVisible(false);
  }
}

// ---- Attaching the shared controls ----

void RTextEditState::AttachEditControls(RGUITextMultilineContent* content) {
  RGUIControl* controls[] = {caretControl.get(), startHandle.get(), endHandle.get(),
                             caretHandle.get()};
  for (RGUIControl* control : controls) {
    // Not a child: the content must never delete the shared controls.
    control->parent = content;
    control->SetCommandReceiver(content, false);
  }
  RMutexLock lock(GetAppLock());
  // A handle drag begun on the former content must not go on in the new one.
  bDraggingStart = bDraggingEnd = bDraggingCaret = false;
}

// Undoes AttachEditControls: afterwards neither the caret nor a handle names a content as parent
// or command receiver. It does not hide them.
void RTextEditState::DetachEditControls() {
  RGUIControl* controls[] = {caretControl.get(), startHandle.get(), endHandle.get(),
                             caretHandle.get()};
  for (RGUIControl* control : controls) {
    control->parent = nullptr;
    control->SetCommandReceiver(nullptr, false);
  }
  RMutexLock lock(GetAppLock());
  bDraggingStart = bDraggingEnd = bDraggingCaret = false;
}

// Lays out the handles in one of two ways: a lone caret gets the centre handle below it, and a
// selection gets one handle at each end. It also refreshes the selection rectangles, so it has to
// run after scrolling. Nothing happens unless the content's editor is active.
void RTextEditState::PositionEditControls(RGUITextMultilineContent* content) {
  if (!IsUsable(content) || !content->IsEditorActive()) return;
  RGUIEditTextMultiline* editor = content->GetEditor();
  const float scale = GetInputScale();
  const float w = DpiScaleX(kHandleSize) * scale;
  const float h = DpiScaleY(kHandleSize) * scale;
  const float mx = DpiScaleX(kHandleMargin);
  const float my = DpiScaleY(kHandleMargin);
  // The editor's visible area in the content's frame.
  RRectF visible{-1e30f, -1e30f, 1e30f, 1e30f};
  if (editor != nullptr) {
    // Subtracting the content's own offset turns the scroll position into the content's
    // coordinates, in which the handles are placed too.
    visible.top = editor->GetVerticalScrollPosition() - content->iRelativeY;
    visible.left = editor->GetHorizontalScrollPosition() - content->iRelativeX;
    visible.bottom = visible.top + editor->iHeight;
    visible.right = visible.left + editor->iWidth;
  }
  auto showIfInside = [&](RGUIEditSelector* handle) {
    // The handle has to fit into the visible area together with its margin, so it disappears
    // shortly before it touches the edge.
    const RRectF grown{handle->iRelativeY - my, handle->iRelativeX - mx,
                       handle->iRelativeY + handle->iHeight + my,
                       handle->iRelativeX + handle->iWidth + mx};
    handle->SetVisible(RectInside(grown, visible));
  };
  UpdateSelectionRectsForView(content);
  const bool selection = HasSelection();
  // During a drag the selection can shrink to nothing. The two-handle layout is kept then, with
  // both ends at the caret, so the handle being dragged is not hidden in mid-movement.
  if (!selection && !IsDraggingAnyHandle()) {
    caretHandle->SetSize(w, h);
    startHandle->SetVisible(false);
    endHandle->SetVisible(false);
    const RGUIEditTextCursor* cursor = caretControl.get();
    // The cursor's target position is used, not its current one. The handle is centred on it: with
    // the middle at 100 and a width of 40, its left edge is at 80.
    const float cx = cursor->GetTargetX() + cursor->iWidth / 2;
    const float cy = cursor->GetTargetY() + cursor->iHeight;
    caretHandle->SetPosition(cx - w / 2, cy);
    caretHandle->Update();
    showIfInside(caretHandle.get());
    content->UpdateFormatToolbarState();
    return;
  }
  startHandle->SetSize(w, h);
  endHandle->SetSize(w, h);
  caretHandle->SetSize(w, h);
  caretHandle->SetVisible(false);
  const RTextLayoutBase& layout = content->layout;
  const uint32_t length = static_cast<uint32_t>(layout.sText.size());
  int32_t s = 0;
  int32_t e = 0;
  {
    RMutexLock lock(GetAppLock());
    s = selectionRanges.empty() ? caret.position : selectionRanges.begin()->first;
    // With several ranges the handles span from the start of the first to the end of the last;
    // adding 1 gives the place behind the last selected character.
    e = selectionRanges.empty() ? caret.position : selectionRanges.rbegin()->second + 1;
  }
  // Caret and ranges may be older than the text, so both ends are brought into 0 to the text
  // length before the layout is asked about them.
  const uint32_t su = std::min(static_cast<uint32_t>(std::max(s, 0)), length);
  const uint32_t eu = std::min(static_cast<uint32_t>(std::max(e, 0)), length);
  const float width = layout.GetWidth();
  const RTextPlace sp = RTextCaretNav::PlaceOf(layout, su);
  const RTextPlace ep = RTextCaretNav::PlaceOf(layout, eu);
  const float sx = RTextCaretNav::XOf(layout, sp, width);
  const float ex = RTextCaretNav::XOf(layout, ep, width);
  const RTextLayoutLine* sl = LineOf(layout, sp.line);
  const RTextLayoutLine* el = LineOf(layout, ep.line);
  const float sBottom = sl ? sl->y + sl->height : 0.0f;
  const float eBottom = el ? el->y + el->height : 0.0f;
  // Both ends must lie in right-to-left paragraphs for the swap; a mixed selection keeps the
  // left-to-right arrangement.
  const bool rtl = layout.IsRtlParagraphAt(su) && layout.IsRtlParagraphAt(eu);
  const std::u16string startSkin = rtl ? kHandleRight : kHandleLeft;
  const std::u16string endSkin = rtl ? kHandleLeft : kHandleRight;
  // Sets the skin just when it changes, since this runs on every repositioning.
  if (startHandle->sCurrentResource != startSkin) startHandle->SetCurrentResource(startSkin);
  if (endHandle->sCurrentResource != endSkin) endHandle->SetCurrentResource(endSkin);
  // The handles hang outside the selection. With a width of 40 and a start at x 100, the start
  // handle's left edge is at 60, or at 100 in right-to-left text; an end at 300 gives 300, or 260.
  startHandle->SetPosition(rtl ? sx : sx - w, sBottom);
  endHandle->SetPosition(rtl ? ex - w : ex, eBottom);
  startHandle->Update();
  endHandle->Update();
  showIfInside(startHandle.get());
  showIfInside(endHandle.get());
}

void RTextEditState::SetAnchor(const RRectF& rect, float scale) {
  RGUITextMultilineContent* content = nullptr;
  {
    RMutexLock lock(GetAppLock());
    rAnchor = rect;
    fAnchorScale = scale;
    // The content is copied under the lock, and the repositioning, which calls into several
    // controls, follows after its release.
    content = editedContent;
  }
  if (IsControlAlive(content)) PositionEditControls(content);
}

RRectF RTextEditState::GetAnchorRect() const {
  RMutexLock lock(GetAppLock());
  return rAnchor;
}

float RTextEditState::GetAnchorScale() const {
  RMutexLock lock(GetAppLock());
  return fAnchorScale;
}

// ---- Gesture and drag state ----

#define RTES_FLAG(Getter, Setter, field)    \
  bool RTextEditState::Getter() const {     \
    RMutexLock lock(GetAppLock());          \
    return field;                           \
  }                                         \
  void RTextEditState::Setter(bool value) { \
    RMutexLock lock(GetAppLock());          \
    field = value;                          \
  }

// Each of these lines defines a getter and a setter that take the lock. The flags are independent:
// setting one drag flag does not lower the others.
RTES_FLAG(IsContextMenuOpen, SetContextMenuOpen, bContextMenuOpen)
RTES_FLAG(IsPressDragSelecting, SetPressDragSelecting, bPressDragSelecting)
RTES_FLAG(IsToolBarShown, SetToolBarShown, bToolBarShown)
RTES_FLAG(IsDraggingStartHandle, SetDraggingStartHandle, bDraggingStart)
RTES_FLAG(IsDraggingEndHandle, SetDraggingEndHandle, bDraggingEnd)
RTES_FLAG(IsDraggingCaretHandle, SetDraggingCaretHandle, bDraggingCaret)
RTES_FLAG(IsGestureConsumed, SetGestureConsumed, bGestureConsumed)
RTES_FLAG(IsPastePossible, SetPastePossible, bPastePossible)
#undef RTES_FLAG

#define RTES_POINT(Getter, Setter, field)                  \
  RPointF RTextEditState::Getter() const {                 \
    RMutexLock lock(GetAppLock());                         \
    return field;                                          \
  }                                                        \
  void RTextEditState::Setter(const RPointF& point) {      \
    RMutexLock lock(GetAppLock());                         \
    field = point;                                         \
  }

RTES_POINT(GetPressPoint, SetPressPoint, ptPress)
RTES_POINT(GetMovePoint, SetMovePoint, ptMove)
RTES_POINT(GetReleasePoint, SetReleasePoint, ptRelease)
RTES_POINT(GetDragPoint, SetDragPoint, ptDrag)
#undef RTES_POINT

bool RTextEditState::IsDraggingAnyHandle() const {
  // Reads the three flags under one lock, so a change from one handle to another cannot be seen
  // halfway.
  RMutexLock lock(GetAppLock());
  return bDraggingStart || bDraggingEnd || bDraggingCaret;
}

// The sizes in the brackets are not enforced, as array parameters are plain pointers: the caller
// must provide room for 8 floats and 2 integers. Both sets are copied under one lock and belong
// together.
void RTextEditState::GetDragGeometry(float values[8], int32_t ints[2]) const {
  RMutexLock lock(GetAppLock());
  std::copy(fDragGeometry, fDragGeometry + 8, values);
  std::copy(iDragGeometry, iDragGeometry + 2, ints);
}

void RTextEditState::SetDragGeometry(const float values[8], const int32_t ints[2]) {
  RMutexLock lock(GetAppLock());
  std::copy(values, values + 8, fDragGeometry);
  std::copy(ints, ints + 2, iDragGeometry);
}

float RTextEditState::GetInputScale() const {
  RMutexLock lock(GetAppLock());
  return fInputScale;
}

void RTextEditState::SetInputScale(float scale) {
  RMutexLock lock(GetAppLock());
  // Storing the scale moves nothing; the handles take their new size at the next
  // PositionEditControls.
  fInputScale = scale;
}

// Resets just the press point and the press-drag flag. The other points and the handle drag flags
// keep their values.
void RTextEditState::ClearPointerGesture() {
  RMutexLock lock(GetAppLock());
  bPressDragSelecting = false;
  ptPress = {0, 0};
}

// ---- Last selection report ----

bool RTextEditState::GetLastReportHadSelection() const {
  RMutexLock lock(GetAppLock());
  return bLastReportHadSelection;
}

void RTextEditState::GetLastReport(int32_t& start, int32_t& length, int32_t& caretPos) const {
  // The three values come from the same SetLastReport. Whether there was a selection is read by a
  // separate call, so a new report may fall between the two.
  RMutexLock lock(GetAppLock());
  start = iLastReportStart;
  length = iLastReportLength;
  caretPos = iLastReportCaret;
}

void RTextEditState::SetLastReport(bool hadSelection, int32_t start, int32_t length,
                                   int32_t caretPos) {
  RMutexLock lock(GetAppLock());
  bLastReportHadSelection = hadSelection;
  iLastReportStart = start;
  iLastReportLength = length;
  iLastReportCaret = caretPos;
}

// ---- Delayed context menu ----

int64_t RTextEditState::GetDelayedMenuDue() const {
  RMutexLock lock(GetAppLock());
  return tDelayedMenuDue;
}

RGUIEditTextMultiline* RTextEditState::GetDelayedMenuEditor() const {
  RMutexLock lock(GetAppLock());
  return delayedMenuEditor;
}

void RTextEditState::SetDelayedMenu(int64_t due, RGUIEditTextMultiline* editor) {
  RMutexLock lock(GetAppLock());
  // Due time and editor are replaced together, so one menu at most is waiting.
  tDelayedMenuDue = due;
  delayedMenuEditor = editor;
}

// Only notes when the menu is due, in frame time: at 5000 with a delay of 300 it is 5300. A later
// request replaces an earlier one, but a request turned down here leaves the earlier one waiting.
void RTextEditState::ScheduleContextMenu(RGUIEditTextMultiline* editor, int64_t delay) {
  if (editor == nullptr) return;
  if (editor->parent != nullptr && editor->parent->ctControlType == kMapNodeContentType) return;
  SetDelayedMenu(RAppClock::GetFrameTime() + delay, editor);
}

// ---- Font menu ----

std::map<int32_t, std::u16string> RTextEditState::GetFontMenu() const {
  RMutexLock lock(GetAppLock());
  // A copy, so the caller can go through the menu without holding the lock.
  return fontMenu;
}

void RTextEditState::SetFontMenu(const std::map<int32_t, std::u16string>& menu) {
  RMutexLock lock(GetAppLock());
  fontMenu = menu;
}

void RTextEditState::ApplySkin() {
  // The handles go back to the left-to-right skins; PositionEditControls compares and swaps them
  // again when a right-to-left selection is shown.
  startHandle->SetCurrentResource(kHandleLeft);
  endHandle->SetCurrentResource(kHandleRight);
  caretHandle->SetCurrentResource(kHandleCenter);
  RGUIControl* busy = GetBusyIndicator();
  if (busy == nullptr) return;
  busy->ApplySkin();
  const RLang& lang = RLang::GetInstance();
  // The two words are translated one by one and joined in this order. The text is built anew on
  // every call, so it follows the language in force at that time.
  const std::u16string text =
      lang.Translate(u"Downloading") + u" " + lang.Translate(u"Font") + u"...";
  busy->SetText(text.c_str());
}

// ---------------------------------------------------------------------------
// Module functions.

bool HasTextSelection() { return RTextEditState::GetInstance().HasSelection(); }
// Without a selection this is the caret position. Start and length are read under separate locks,
// so a change between the two calls can make them disagree.
int32_t GetTextSelectionStart() { return RTextEditState::GetInstance().GetSelectionStart(); }
int32_t GetTextSelectionLength() { return RTextEditState::GetInstance().GetSelectionLength(); }
