// The relayout step of a layout after an edit. The straightforward way
// re-itemises, re-shapes and re-breaks everything from the run holding the
// first dirty character to the end of the text; here that work stops where
// the new runs and lines meet the old ones again, and the old ones after
// that point are moved (keys, positions and tops) instead of rebuilt. The
// result is what the straightforward way gives, which needs some care:
//  - an old run is taken over only where the new itemisation starts a run
//    equal to it, or continues a run of the same family and direction into
//    it (an unshaped run then takes the old glyph entries from there on),
//    and only after the first strong character that follows the change
//    (neutral characters before it take their direction from the change)
//    and after every range recorded as a hazard;
//  - hazards are ranges whose stored runs may differ from those of an
//    itemisation of the whole text: neutral characters whose look-back was
//    cut by an itemisation start, neutral characters whose next strong
//    character changed while they were not itemised again, runs merged
//    from parts built apart, a CR LF split by an itemisation start, and a
//    right-to-left letter after characters no font draws;
//  - an old line is taken over only where breaking reaches its start with
//    the same direction, inside the runs taken over, and when every later
//    old line continues the direction chain as breaking would.
// A relayout whose first dirty character has no run (text appended) or is
// 0 rebuilds everything from 0; when the change lies further on, the
// paragraphs before it are kept if they are what a fresh layout gives.
#include <algorithm>

#include "foundation/RAppLock.h"
#include "render/RBidiNeighbours.h"
#include "render/RTextLayoutBase.h"

namespace {

constexpr uint32_t kNone = RTextChangeRecord::kNone;
// How far the context checks look back for a strong character; beyond it
// the answer counts as unknown.
constexpr uint32_t kContextLookBack = 1024;

bool IsLineBreakChar(char16_t c) { return c == u'\r' || c == u'\n'; }

int32_t ClassAt(const std::u16string& text, uint32_t p) { return GetBidiClass(text[p]); }

// The family's regular face, loaded; null when it does not load.
RFont::RFontTTF* LoadedRegular(RFont* family) {
  if (family == nullptr) return nullptr;
  RFont::RFontTTF* face = family->GetFace(false, false);
  return face != nullptr && face->_LoadInfo() ? face : nullptr;
}

// The family named by the font runs, walked forward (the itemisation's
// reading of the font runs).
class FontRunCursor {
 public:
  explicit FontRunCursor(const RSpriteTextFormat& format) : m_format(format) {}
  RFont* At(uint32_t pos) {
    if (!m_valid || pos < m_from || (m_next >= 0 && pos >= m_next)) {
      static const std::u16string kNoName;
      const std::u16string& name = GetRunValueAndNext(m_format.mpTextFont, pos, kNoName, m_next);
      auto it = m_format.mpTextFont.upper_bound(pos);
      m_from = it == m_format.mpTextFont.begin() ? 0 : std::prev(it)->first;
      m_family = name.empty() ? nullptr : RFont::Find(name);
      if (m_family == nullptr) m_family = RFont::GetDefaultFamily();
      LoadedRegular(m_family);
      m_valid = true;
    }
    return m_family;
  }

 private:
  const RSpriteTextFormat& m_format;
  RFont* m_family = nullptr;
  uint32_t m_from = 0;
  int64_t m_next = -1;
  bool m_valid = false;
};

// The context rule's answer for a neutral character from its neighbours
// (class 0: none, which counts as left to right and not a digit).
bool NeutralIsRtl(int32_t prevClass, bool prevDigit, int32_t nextClass) {
  if (prevClass == 0) return false;
  return prevClass == 2 || (prevClass == 1 && prevDigit && nextClass == 2);
}

using Hazards = std::vector<std::pair<uint32_t, uint32_t>>;

void AddHazard(Hazards& hazards, uint32_t from, uint32_t to) {
  if (from < to) hazards.emplace_back(from, to);
}

// Sorted, overlapping and touching ranges joined.
void Normalise(Hazards& hazards) {
  std::sort(hazards.begin(), hazards.end());
  Hazards out;
  for (const auto& h : hazards) {
    if (!out.empty() && h.first <= out.back().second) {
      out.back().second = std::max(out.back().second, h.second);
    } else {
      out.push_back(h);
    }
  }
  hazards.swap(out);
}

}  // namespace

// Everything one relayout after an edit needs to know; positions are in
// the new text unless named old.
struct RTextLayoutBase::RelayoutPlan {
  uint32_t change = 0;     // first changed position
  uint32_t changeEnd = 0;  // end of the changed stretch
  int64_t delta = 0;       // new length - old length
  // Old positions from oldSuffix on lie at old + delta now.
  uint32_t oldSuffix = 0;
  // A new run may meet an old one only from here on.
  uint32_t minMeet = 0;
  // The old runs from the itemisation start on, set aside.
  std::vector<RunMap::value_type> oldRuns;
  // The first old run taken over (oldRuns.size(): none).
  size_t keptRun = 0;
  // Runs and glyph entries from here on are the old ones moved (kNone:
  // none are).
  uint32_t sameFrom = kNone;
  // A new run continued into an old one: the old run (its index) whose
  // entries from `spliceCut` characters on finish the new run, which
  // starts at spliceStart (kNone: no such run).
  size_t spliceRun = 0;
  uint32_t spliceCut = 0;
  uint32_t spliceStart = kNone;
  // While the position in the old text is at or below this, no old run
  // can finish the new one.
  int64_t spliceBlockedTo = -1;
  // The old lines from the first rebuilt one on, set aside (in storage kept
  // per thread: a long note has many), and the first index from which
  // every old line continues the chain of the one before.
  LineMap::Storage& oldLines;
  size_t chainFrom = 0;
  // The first old line taken over (oldLines.size(): none).
  size_t keptLine = 0;

  explicit RelayoutPlan(LineMap::Storage& aside) : oldLines(aside) {}
  ~RelayoutPlan() { oldLines.clear(); }
  RelayoutPlan(const RelayoutPlan&) = delete;
  RelayoutPlan& operator=(const RelayoutPlan&) = delete;

  // An old position after the change as a new one; positions inside the
  // changed stretch map to its end.
  uint32_t Map(uint32_t old) const {
    if (old < change) return old;
    if (old >= oldSuffix) return static_cast<uint32_t>(old + delta);
    return changeEnd;
  }
};

// ---- Per-thread state ----

namespace {

struct Active {
  const RTextLayoutBase* owner = nullptr;
  void* plan = nullptr;  // the owner's RelayoutPlan
  uint32_t passEnd = kNone;
};
thread_local Active t_active;

struct Kept {
  uint32_t runs = 0;
  uint32_t lines = 0;
};
thread_local Kept t_kept;

}  // namespace

RTextLayoutBase::RelayoutPlan* RTextLayoutBase::ActivePlan() const {
  return t_active.owner == this ? static_cast<RelayoutPlan*>(t_active.plan) : nullptr;
}

uint32_t RTextLayoutBase::ActivePassEnd() const {
  return t_active.owner == this ? t_active.passEnd : kNone;
}

void RTextLayoutBase::SetActive(RelayoutPlan* plan, uint32_t passEnd) const {
  t_active = Active{this, plan, passEnd};
}

void RTextLayoutBase::GetLastRelayoutKept(uint32_t& runs, uint32_t& lines) {
  runs = t_kept.runs;
  lines = t_kept.lines;
}

// ---- What changed ----

void RTextLayoutBase::NoteChange(uint32_t pos, uint32_t keptAtEnd) {
  if (!m_built) return;
  RTextChangeRecord* record = m_change.get();
  if (record == nullptr) {
    auto fresh = std::make_unique<RTextChangeRecord>();
    fresh->oldLength = static_cast<uint32_t>(sText.size());
    fresh->suffix = fresh->oldLength;
    record = fresh.get();
    m_change.reset(std::move(fresh));
  }
  record->start = std::min(record->start, pos);
  record->suffix = std::min(record->suffix, keptAtEnd);
}

uint32_t RTextLayoutBase::FormatPassEnd(uint32_t fromChar) {
  t_kept = Kept{};  // nothing was laid out again
  RTextChangeRecord* record = m_change.get();
  if (record == nullptr || record->start == kNone) return kNone;
  const uint32_t length = static_cast<uint32_t>(sText.size());
  uint32_t end = kNone;
  // Only the format changed: the lines up to the one holding the changed
  // stretch's last character see it.
  if (record->oldLength == length && record->suffix <= length && record->start >= fromChar) {
    const uint32_t last = std::max(record->start, length - record->suffix);
    auto line = mpLines.upper_bound(last);
    if (line != mpLines.end()) end = line->first;
  }
  record->start = kNone;
  record->oldLength = length;
  record->suffix = length;
  if (record->hazards.empty()) m_change.reset();
  return end;
}

// ---- Context checks ----

namespace {

// The nearest strong character before p (at most kContextLookBack back):
// its class (0 when there is none) and whether it is a digit; false when
// the look-back ran out.
bool StrongBefore(const std::u16string& text, uint32_t p, int32_t& cls, bool& digit) {
  cls = 0;
  digit = false;
  for (uint32_t steps = 0; p > 0; --p, ++steps) {
    if (steps == kContextLookBack) return false;
    const int32_t c = ClassAt(text, p - 1);
    if (c != 0) {
      cls = c;
      digit = RTextLayoutBase::IsDigitChar(text[p - 1]);
      return true;
    }
  }
  return true;
}

uint32_t FirstStrongFrom(const std::u16string& text, uint32_t p) {
  const uint32_t length = static_cast<uint32_t>(text.size());
  while (p < length && ClassAt(text, p) == 0) ++p;
  return p;
}

// An itemisation starting at s sees no strong character before any neutral
// character in [s, T) (T the first strong one after s): they come out left
// to right, where an itemisation of the whole text may give them another
// direction. The range when it may, else an empty one.
std::pair<uint32_t, uint32_t> ZoneHazard(const std::u16string& text, uint32_t s) {
  const uint32_t length = static_cast<uint32_t>(text.size());
  // An itemisation of the whole text starts at 0 itself.
  if (s == 0 || s >= length) return {s, s};
  const uint32_t t = FirstStrongFrom(text, s + 1);
  bool anyNeutral = false;
  for (uint32_t p = s; p < t && !anyNeutral; ++p) {
    anyNeutral = ClassAt(text, p) == 0 && !IsLineBreakChar(text[p]);
  }
  if (!anyNeutral) return {s, s};
  const int32_t nextClass = t < length ? ClassAt(text, t) : 1;
  const int32_t own = ClassAt(text, s);
  if (own != 0) {
    // The neutral characters after s see s itself in a whole itemisation.
    const bool rtl = NeutralIsRtl(own, RTextLayoutBase::IsDigitChar(text[s]), nextClass);
    return rtl ? std::pair{s, t} : std::pair{s, s};
  }
  int32_t prevClass = 0;
  bool prevDigit = false;
  if (!StrongBefore(text, s, prevClass, prevDigit)) return {s, t};
  return NeutralIsRtl(prevClass, prevDigit, nextClass) ? std::pair{s, t} : std::pair{s, s};
}

// Neutral characters before s that were not itemised again although the
// strong character after them may have changed at `change`: the range when
// their direction depends on it.
std::pair<uint32_t, uint32_t> StaleHazard(const std::u16string& text, uint32_t s,
                                          uint32_t change) {
  const uint32_t length = static_cast<uint32_t>(text.size());
  for (uint32_t p = s; p < change && p < length; ++p) {
    if (ClassAt(text, p) != 0) return {s, s};
  }
  uint32_t st = s;
  for (uint32_t steps = 0; st > 0 && ClassAt(text, st - 1) == 0; --st, ++steps) {
    if (steps == kContextLookBack) return {0, s};
  }
  if (st == s || st == 0) return {s, s};
  // Only a digit before them lets the next strong character decide.
  const bool digit = ClassAt(text, st - 1) == 1 && RTextLayoutBase::IsDigitChar(text[st - 1]);
  return digit ? std::pair{st, s} : std::pair{s, s};
}

}  // namespace

// ---- Runs ----

bool RTextLayoutBase::StartSplitsBreak(uint32_t s) const {
  // Itemising from the LF of a CR LF leaves the CR a break of its own; the
  // whole text's itemisation makes one break of the two.
  return s > 0 && s < sText.size() && sText[s - 1] == u'\r' && sText[s] == u'\n';
}

bool RTextLayoutBase::StartCutsNoFontRun(uint32_t s) const {
  // The whole text's itemisation judges the character at s with the run
  // before it, which has no family when no font draws its characters: a
  // right-to-left letter then comes out left to right.
  if (s == 0 || s >= sText.size() || IsLineBreakChar(sText[s - 1])) return false;
  if (ClassAt(sText, s) != 2) return false;
  RMutexLock lock(GetAppLock());
  FontRunCursor families(format);
  return FamilyForChar(s - 1, families.At(s - 1)) == nullptr;
}

uint32_t RTextLayoutBase::ItemizeUntilMet(uint32_t start, RelayoutPlan& plan) {
  const uint32_t length = static_cast<uint32_t>(sText.size());
  RMutexLock lock(GetAppLock());
  FontRunCursor families(format);
  RBidiNeighbours neighbours(sText, start);
  RFont* defaultFamily = RFont::GetDefaultFamily();

  bool pending = false;
  uint32_t runStart = start;
  RFont* runFamily = nullptr;
  bool runRtl = false;
  auto close = [&](uint32_t last) {
    if (pending && last >= runStart) {
      mpRuns.emplace(RunKey{runStart, last}, RTextLayoutRun{runStart, last, runFamily, runRtl, {}});
    }
    pending = false;
  };
  // A new run [p, last] meets an old one when the old run at the same
  // place of the unchanged text has the same family and direction (a run
  // without a family was given the default one when shaped).
  auto meets = [&](uint32_t p, uint32_t last, RFont* family, bool rtl, bool lineBreak) {
    if (p < plan.minMeet) return false;
    const int64_t old = static_cast<int64_t>(p) - plan.delta;
    auto it = std::lower_bound(
        plan.oldRuns.begin() + static_cast<std::ptrdiff_t>(plan.keptRun), plan.oldRuns.end(), old,
        [](const RunMap::value_type& n, int64_t v) { return int64_t(n.first.first) < v; });
    plan.keptRun = static_cast<size_t>(it - plan.oldRuns.begin());
    if (it == plan.oldRuns.end() || int64_t(it->first.first) != old) return false;
    const RTextLayoutRun& run = it->second;
    if (run.IsLineBreak() != lineBreak || run.rightToLeft != rtl) return false;
    if (lineBreak && int64_t(run.last) != int64_t(last) - plan.delta) return false;
    return run.family == (family != nullptr ? family : defaultFamily);
  };

  RFont* ownFamily = nullptr;
  RFont::RFontTTF* ownFace = nullptr;
  for (uint32_t p = start; p < length; ++p) {
    const char16_t c = sText[p];
    if (IsLineBreakChar(c)) {
      if (p > runStart) close(p - 1);
      pending = false;
      const uint32_t last = (c == u'\r' && p + 1 < length && sText[p + 1] == u'\n') ? p + 1 : p;
      RFont* family = families.At(p);
      RFont::RFontTTF* face = LoadedRegular(family);
      const bool rtl = face != nullptr && face->IsRightToLeft();
      if (meets(p, last, family, rtl, true)) return p;
      mpRuns.emplace(RunKey{p, last}, RTextLayoutRun{p, last, family, rtl, {}});
      p = last;
      runStart = p + 1;
      continue;
    }
    // Mostly the font run's own family draws the character: its face is
    // looked up once per family, as itemising does.
    RFont* own = families.At(p);
    if (own != ownFamily) {
      ownFamily = own;
      ownFace = LoadedRegular(own);
    }
    RFont* family =
        ownFace != nullptr && ownFace->GlyphForCharHeld(c) != nullptr ? own : FamilyForChar(p, own);
    // A fresh run has no family yet: the character's own stands in.
    const bool rtl = neighbours.IsRtlAt(p, pending ? runFamily : family);
    if (pending && family == runFamily && rtl == runRtl) {
      if (p < plan.minMeet || int64_t(p) - plan.delta <= plan.spliceBlockedTo) continue;
      // The run goes on as the old one holding this character did: it ends
      // where that one ended, with that one's glyph entries from here on.
      const int64_t old = int64_t(p) - plan.delta;
      const auto first = plan.oldRuns.begin() + static_cast<std::ptrdiff_t>(plan.keptRun);
      auto it = std::upper_bound(first, plan.oldRuns.end(), old,
                                 [](int64_t v, const RunMap::value_type& n) {
                                   return v < int64_t(n.first.first);
                                 });
      if (it == first) continue;
      --it;
      const RTextLayoutRun& run = it->second;
      plan.spliceBlockedTo = run.last;
      if (old > int64_t(run.last) || run.IsLineBreak() || run.rightToLeft != runRtl ||
          run.family != (runFamily != nullptr ? runFamily : defaultFamily) ||
          run.glyphs.size() != size_t(run.last - run.first) + 1) {
        continue;
      }
      RFont::RFontTTF* face = LoadedRegular(run.family);
      if (face == nullptr || face->NeedsShaping()) continue;
      close(p - 1);
      plan.spliceRun = static_cast<size_t>(it - plan.oldRuns.begin());
      plan.spliceCut = static_cast<uint32_t>(old - int64_t(run.first));
      plan.spliceStart = runStart;
      plan.keptRun = plan.spliceRun + 1;
      return static_cast<uint32_t>(int64_t(run.last) + 1 + plan.delta);
    }
    if (pending) close(p - 1);
    if (meets(p, p, family, rtl, false)) return p;
    pending = true;
    runStart = p;
    runFamily = family;
    runRtl = rtl;
  }
  if (length > 0) close(length - 1);
  plan.keptRun = plan.oldRuns.size();
  return length;
}

// ---- Lines ----

void RTextLayoutBase::SetAsideLines(LineMap::iterator from) {
  RelayoutPlan& plan = *ActivePlan();
  LineMap::Storage& lines = mpLines.Entries();
  plan.oldLines.assign(std::make_move_iterator(from), std::make_move_iterator(lines.end()));
  lines.erase(from, lines.end());
  // Breaking carries a line's direction over a soft break and starts from
  // the first run's after a hard one; a line laid out from a later start
  // may not have followed that chain.
  plan.chainFrom = 0;
  for (size_t i = plan.oldLines.size(); i-- > 1;) {
    const RTextLayoutLine& prev = plan.oldLines[i - 1].second;
    const RTextLayoutLine& line = plan.oldLines[i].second;
    if (line.direction == 0 || prev.direction == 0) continue;
    const uint8_t expected = prev.bEndsWithBreak ? (line.bStartsInRtlRun ? 2 : 1) : prev.direction;
    if (line.direction != expected) {
      plan.chainFrom = i;
      break;
    }
  }
  plan.keptLine = plan.oldLines.size();
}

bool RTextLayoutBase::CanKeepOldLinesFrom(const RunMap::iterator& run, int64_t glyph,
                                          int32_t direction) {
  RelayoutPlan& plan = *ActivePlan();
  if (plan.sameFrom == kNone) return false;
  const RTextLayoutRun& r = run->second;
  uint32_t pos = r.first;
  if (glyph >= 0 && static_cast<size_t>(glyph) < r.glyphs.size()) {
    pos = static_cast<uint32_t>(r.glyphs[static_cast<size_t>(glyph)].first);
  }
  if (pos < plan.sameFrom) return false;
  const int64_t old = static_cast<int64_t>(pos) - plan.delta;
  auto it = std::lower_bound(plan.oldLines.begin(), plan.oldLines.end(), old,
                             [](const LineMap::value_type& e, int64_t v) {
                               return int64_t(e.first) < v;
                             });
  if (it == plan.oldLines.end() || int64_t(it->first) != old) return false;
  const size_t index = static_cast<size_t>(it - plan.oldLines.begin());
  if (index < plan.chainFrom) return false;
  const int32_t resolved = direction != 0 ? direction : (r.rightToLeft ? 2 : 1);
  if (it->second.direction != resolved) return false;
  plan.keptLine = index;
  return true;
}

void RTextLayoutBase::KeepOldLines(float y, float lineSpacing) {
  RelayoutPlan& plan = *ActivePlan();
  LineMap::Storage& lines = mpLines.Entries();
  const auto delta = static_cast<int32_t>(plan.delta);
  lines.reserve(lines.size() + plan.oldLines.size() - plan.keptLine);
  const uint32_t length = static_cast<uint32_t>(sText.size());
  for (size_t i = plan.keptLine; i < plan.oldLines.size(); ++i) {
    LineMap::value_type& entry = lines.emplace_back(std::move(plan.oldLines[i]));
    entry.first = static_cast<uint32_t>(entry.first + delta);
    if (entry.first == length && entry.second.placements.empty() && !mpRuns.empty()) {
      // The empty line after a final break, as breaking makes it: from the
      // break's format (a relayout that started at the end made it from
      // its own position).
      StoreEmptyLine(entry.first, mpRuns.rbegin()->second.first, 0.0f);
    }
    // Placed as breaking places its lines, to the same bits.
    entry.second.x = 0.0f;
    entry.second.y = y;
    y += entry.second.height + lineSpacing;
    if (delta != 0) entry.second.ShiftCharacters(delta);
  }
}

// ---- The relayout ----

uint32_t RTextLayoutBase::Relayout(uint32_t fromChar, uint32_t& passEnd) {
  const uint32_t length = static_cast<uint32_t>(sText.size());
  RTextChangeRecord* record = m_change.get();
  // The change, when it is known: [change, changeEnd) of the new text
  // replaced [change, oldSuffix) of the old one.
  bool known = m_built && m_stopEarly && record != nullptr && record->start != kNone &&
               record->suffix <= length && record->suffix <= record->oldLength &&
               record->start <= length - record->suffix &&
               record->start <= record->oldLength - record->suffix && fromChar <= record->start;
  static thread_local LineMap::Storage aside;
  RelayoutPlan plan(aside);
  if (known) {
    plan.change = record->start;
    plan.changeEnd = length - record->suffix;
    plan.oldSuffix = record->oldLength - record->suffix;
    plan.delta = int64_t(length) - int64_t(record->oldLength);
  }
  Hazards hazards;
  if (m_built && record != nullptr) hazards = record->hazards;

  // Where itemisation starts: the run holding the first dirty character;
  // none, or the first character, rebuilds everything.
  uint32_t s = 0;
  auto run = fromChar == 0 ? mpRuns.end() : FindRunAt(fromChar);
  bool whole = run == mpRuns.end();
  if (!whole) s = run->second.first;
  uint32_t lineFrom = std::min(s, length);
  if (whole && known && plan.change > 0) {
    // The paragraphs before the change are kept when a fresh layout would
    // give them as they are: no hazard before, nothing stale, and the new
    // start itself cuts no context that matters.
    // x: the start of the paragraph the change is in, one that breaking
    // reaches (the empty line after a final break is made another way).
    uint32_t probe = std::min(plan.change, record->oldLength);
    uint32_t x = 0;
    for (auto r = probe == 0 ? mpRuns.end() : FindRunAt(probe - 1); r != mpRuns.end();) {
      if (r->second.IsLineBreak() && r->second.last < probe) {
        x = r->second.last + 1;
        if (x < length) break;
        probe = r->second.first;
        x = 0;
      }
      if (r == mpRuns.begin()) break;
      --r;
    }
    if (x > 0 && !hazards.empty() && hazards.front().first < x) x = 0;
    if (x > 0) {
      const auto stale = StaleHazard(sText, x, plan.change);
      const auto zone = ZoneHazard(sText, x);
      if (stale.first < stale.second || zone.first < zone.second || StartSplitsBreak(x)) x = 0;
    }
    if (x > 0) {
      s = x;
      // Lines before x are kept when each follows the direction chain.
      bool chain = true;
      const RTextLayoutLine* prev = nullptr;
      for (auto it = mpLines.begin(); it != mpLines.end() && it->first < x; ++it) {
        const RTextLayoutLine& line = it->second;
        const bool hard = prev == nullptr || prev->bEndsWithBreak;
        const uint8_t expected = hard ? (line.bStartsInRtlRun ? 2 : 1) : prev->direction;
        if (line.direction != 0 && line.direction != expected) {
          chain = false;
          break;
        }
        prev = &line;
      }
      lineFrom = chain ? x : 0;
      run = FindRunAt(x);
      whole = false;
    }
  }

  // ---- Runs ----
  uint32_t metAt = length;
  if (known) {
    // Set aside to be met again; s is 0 when everything is rebuilt.
    const auto from = mpRuns.lower_bound(RunKey{s, 0});
    plan.oldRuns.assign(std::make_move_iterator(from), std::make_move_iterator(mpRuns.end()));
    mpRuns.erase(from, mpRuns.end());
  } else if (whole) {
    mpRuns.clear();
  } else {
    mpRuns.erase(mpRuns.lower_bound(RunKey{s, 0}), mpRuns.end());
  }
  if (known) {
    // The neutral characters up to the first strong one after the change
    // take their direction from it, those up to the first strong one after
    // s are cut from their context by s, and hazards must be itemised
    // again.
    plan.minMeet = std::max(plan.changeEnd, FirstStrongFrom(sText, plan.changeEnd));
    if (s < length) plan.minMeet = std::max(plan.minMeet, FirstStrongFrom(sText, s + 1));
    // An itemisation of the whole text never looks at its first character:
    // when the change moved that character on, the neutral characters
    // after it now see it.
    if (plan.change == 0 && plan.changeEnd < length) {
      plan.minMeet = std::max(plan.minMeet, FirstStrongFrom(sText, plan.changeEnd + 1));
    }
    for (const auto& h : hazards) {
      const uint32_t end = plan.Map(h.second);
      if (end > s) plan.minMeet = std::max(plan.minMeet, end);
    }
  }
  bool marked = false;
  if (s < length) {
    if (known) {
      metAt = ItemizeUntilMet(s, plan);
    } else {
      ItemizeRuns(s);
    }
    marked = ShapeRuns(s);
  }
  uint32_t keptRuns = 0;
  if (plan.spliceStart != kNone) {
    // The new part of the run was shaped; the old entries finish it.
    // Its first character stays, so it keeps its place among the runs.
    const auto spliced = FindRunAt(plan.spliceStart);
    RTextLayoutRun& r = spliced->second;
    const RTextLayoutRun& old = plan.oldRuns[plan.spliceRun].second;
    const auto delta = static_cast<int32_t>(plan.delta);
    const size_t cut = plan.spliceCut;
    const size_t keep = old.glyphs.size() - cut;
    // Right-to-left entries run from the last character to the first: the
    // old run's later characters come first.
    const size_t from = old.rightToLeft ? 0 : cut;
    std::vector<RTextRunGlyph> entries;
    entries.reserve(r.glyphs.size() + keep);
    if (!old.rightToLeft) r.glyphs.AppendTo(entries);
    for (size_t i = from; i < from + keep; ++i) {
      RTextRunGlyph g = old.glyphs[i];
      g.first += delta;
      g.last += delta;
      entries.push_back(g);
    }
    if (old.rightToLeft) r.glyphs.AppendTo(entries);
    r.glyphs.Assign(entries);
    r.last = static_cast<uint32_t>(int64_t(old.last) + plan.delta);
    spliced->first = RunKey{r.first, r.last};
    plan.sameFrom = static_cast<uint32_t>(int64_t(old.first) + cut + plan.delta);
    keptRuns = 1;
  }
  if (metAt < length) {
    if (plan.sameFrom == kNone) plan.sameFrom = metAt;
    keptRuns += static_cast<uint32_t>(plan.oldRuns.size() - plan.keptRun);
    const auto delta = static_cast<int32_t>(plan.delta);
    for (size_t i = plan.keptRun; i < plan.oldRuns.size(); ++i) {
      RunMap::value_type& node = plan.oldRuns[i];
      RTextLayoutRun& r = node.second;
      if (delta != 0) {
        r.first += static_cast<uint32_t>(delta);
        r.last += static_cast<uint32_t>(delta);
        r.glyphs.Shift(delta);
      }
      node.first = RunKey{r.first, r.last};
      mpRuns.insert(mpRuns.end(), std::move(node));
    }
  }
  plan.oldRuns.clear();
  // Runs kept from before may hold marks: only a rebuild of every run
  // tells that none is left.
  SetMissingGlyph(marked || (m_missingGlyph && (s > 0 || keptRuns > 0)));
  Hazards mergedHazard;  // in the new text's positions
  if (s < length) {
    const size_t before = mpRuns.size();
    MergeRunWithPrevious(s);
    if (mpRuns.size() < before) {
      // A merged run need not be what itemising the whole text gives: a
      // shaped run was shaped in two parts, and a run that no font drew
      // (given the default family when shaped) may have met one of the
      // default family.
      auto merged = FindRunAt(s);
      if (merged != mpRuns.end()) {
        AddHazard(mergedHazard, merged->second.first, merged->second.last + 1);
      }
    }
  }
  mpRuns.ShrinkToFit();

  // ---- Lines ----
  uint32_t lineStart = 0;
  {
    const ActiveScope scope(*this, known && plan.sameFrom != kNone ? &plan : nullptr, kNone);
    lineStart = LayoutLines(lineFrom);
  }
  t_kept = Kept{keptRuns, 0};
  if (plan.keptLine < plan.oldLines.size()) {
    passEnd = static_cast<uint32_t>(int64_t(plan.oldLines[plan.keptLine].first) + plan.delta);
    t_kept.lines = static_cast<uint32_t>(plan.oldLines.size() - plan.keptLine);
  }

  // ---- What the next relayout must know ----
  Hazards next;
  if (known || s == 0) {
    const uint32_t keptFrom = metAt;
    for (const auto& h : hazards) {
      const uint32_t from = known ? plan.Map(h.first) : h.first;
      const uint32_t to = known ? plan.Map(h.second) : h.second;
      if (to <= s) {
        AddHazard(next, from, to);
      } else if (from < s) {
        AddHazard(next, from, s);
      } else if (from >= keptFrom) {
        AddHazard(next, from, to);  // not reached: the itemisation went past it
      }
    }
    if (s > 0 || known) {
      const auto zone = ZoneHazard(sText, s);
      AddHazard(next, zone.first, zone.second);
      if (StartCutsNoFontRun(s)) AddHazard(next, s, s + 1);
      if (StartSplitsBreak(s)) AddHazard(next, s - 1, s + 1);
    }
    if (known) {
      const auto stale = StaleHazard(sText, s, plan.change);
      AddHazard(next, stale.first, stale.second);
    }
  } else {
    // Not known what changed before s: it counts as a hazard.
    AddHazard(next, 0, s);
    const auto zone = ZoneHazard(sText, s);
    AddHazard(next, zone.first, zone.second);
    if (StartCutsNoFontRun(s)) AddHazard(next, s, s + 1);
    if (StartSplitsBreak(s)) AddHazard(next, s - 1, s + 1);
  }
  next.insert(next.end(), mergedHazard.begin(), mergedHazard.end());
  Normalise(next);
  m_built = true;
  if (next.empty()) {
    m_change.reset();
  } else {
    auto fresh = std::make_unique<RTextChangeRecord>();
    fresh->oldLength = length;
    fresh->suffix = length;
    fresh->hazards = std::move(next);
    m_change.reset(std::move(fresh));
  }
  return lineStart;
}
