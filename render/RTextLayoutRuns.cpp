// Building the run map: font fallback written into the format's font runs,
// itemisation by family, direction and hard breaks, shaping into glyph
// entries, and merging a re-itemised run with the run before it.
#include <algorithm>
#include <atomic>
#include <optional>

#include "foundation/RAppLock.h"
#include "render/RBidiNeighbours.h"
#include "render/RTextLayoutBase.h"

namespace {

bool IsLineBreakChar(char16_t c) { return c == u'\r' || c == u'\n'; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The family's regular face, loaded; null when it does not load.
RFont::RFontTTF* LoadedRegular(RFont* family) {
  if (family == nullptr) return nullptr;
  RFont::RFontTTF* face = family->GetFace(false, false);
  return face != nullptr && face->_LoadInfo() ? face : nullptr;
}

// The caller holds the application lock.
bool HasGlyph(RFont::RFontTTF* face, char16_t c) {
  return face != nullptr && face->GlyphForCharHeld(c) != nullptr;
}

bool HasGlyph(RFont* family, char16_t c) { return HasGlyph(LoadedRegular(family), c); }

// Whether one face draws the characters of [base, end) of a text, each
// asked of the face at most once: the fallback scan asks again for the
// characters after every fallback stretch. Faces, once loaded, stay loaded,
// so an answer stays true for the scan.
class GlyphPresence {
 public:
  GlyphPresence(const std::u16string& text, uint32_t base, uint32_t end,
                std::vector<int8_t>& known)
      : m_text(text), m_base(base), m_known(known) {
    m_known.assign(end - base, -1);
  }
  void SetFace(RFont::RFontTTF* face) {
    if (face == m_face) return;
    m_face = face;
    std::fill(m_known.begin(), m_known.end(), int8_t{-1});
  }
  bool Has(uint32_t p) {
    int8_t& known = m_known[p - m_base];
    if (known < 0) known = HasGlyph(m_face, m_text[p]) ? 1 : 0;
    return known != 0;
  }

 private:
  const std::u16string& m_text;
  uint32_t m_base;
  std::vector<int8_t>& m_known;
  RFont::RFontTTF* m_face = nullptr;
};

// The end of a fallback stretch from p: on while the fallback draws the
// next character (breaks go along), then back while the current font
// draws the last one.
template <typename FallbackHas, typename CurrentHas>
uint32_t StretchEnd(const std::u16string& text, uint32_t p, uint32_t last,
                    FallbackHas&& fallbackHas, CurrentHas&& currentHas) {
  uint32_t i = p;
  while (i + 1 < last) {
    if (!IsLineBreakChar(text[i + 1]) && !fallbackHas(i + 1)) break;
    ++i;
  }
  while (i > p) {
    if (!IsLineBreakChar(text[i]) && !currentHas(i)) break;
    --i;
  }
  return i;
}

// Walks the font runs forward, looking each name up once per run.
class FamilyCursor {
 public:
  explicit FamilyCursor(const RTextLayoutBase& layout) : m_layout(layout) {}
  RFont* At(uint32_t pos) {
    if (!m_valid || pos < m_from || (m_next >= 0 && pos >= m_next)) {
      static const std::u16string kNone;
      const std::u16string& name =
          GetRunValueAndNext(m_layout.format.mpTextFont, pos, kNone, m_next);
      auto it = m_layout.format.mpTextFont.upper_bound(pos);
      m_from = it == m_layout.format.mpTextFont.begin() ? 0 : std::prev(it)->first;
      m_family = name.empty() ? nullptr : RFont::Find(name);
      if (m_family == nullptr) m_family = RFont::GetDefaultFamily();
      LoadedRegular(m_family);
      m_valid = true;
    }
    return m_family;
  }
  // Whether the family last answered holds up to `end` (exclusive).
  bool HoldsTo(uint32_t end) const { return m_valid && (m_next < 0 || m_next >= end); }

 private:
  const RTextLayoutBase& m_layout;
  RFont* m_family = nullptr;
  uint32_t m_from = 0;
  int64_t m_next = -1;
  bool m_valid = false;
};

}  // namespace

RFont* RTextLayoutBase::FamilyAt(uint32_t pos) const {
  FamilyCursor cursor(*this);
  return cursor.At(pos);
}

RFont* RTextLayoutBase::FamilyForChar(uint32_t p, RFont* ownFamily) const {
  const char16_t c = sText[p];
  if (HasGlyph(ownFamily, c)) return ownFamily;
  RFont* defaultFamily = RFont::GetDefaultFamily();
  if (defaultFamily != ownFamily && HasGlyph(defaultFamily, c)) return defaultFamily;
  const std::u16string& name = FindFallbackFontName(c);
  if (name.empty()) return nullptr;
  RFont* fallback = RFont::Find(name);
  return HasGlyph(fallback, c) ? fallback : nullptr;
}

const std::u16string& RTextLayoutBase::FindFallbackFontName(uint32_t c) {
  return RFont::GetFallbackFamilyName(c);
}

bool RTextLayoutBase::IsDigitChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= 0x0660 && c <= 0x0669) ||
         (c >= 0x06F0 && c <= 0x06F9);
}

// ---- Font fallback ----

uint32_t RTextLayoutBase::FallbackRangeEnd(uint32_t p, uint32_t last, RFont* fallback,
                                           RFont* current) const {
  RMutexLock lock(GetAppLock());
  return StretchEnd(
      sText, p, last, [&](uint32_t i) { return HasGlyph(fallback, sText[i]); },
      [&](uint32_t i) { return HasGlyph(current, sText[i]); });
}

void RTextLayoutBase::RebuildRuns(uint32_t first, uint32_t last) {
  const uint32_t length = static_cast<uint32_t>(sText.size());
  last = std::min(last, length);
  if (length == 0 || first >= last) return;
  RMutexLock lock(GetAppLock());
  RFont* defaultFamily = RFont::Find(RSpriteTextFormat::DefaultFontName());
  if (LoadedRegular(defaultFamily) == nullptr) return;

  // Font name over [from, to], as a range run unless it reaches the end.
  // A text of many scripts writes many ranges: each merges only around
  // itself once the map is known to be merged.
  // Made at the first write: a text its fonts draw writes none.
  std::optional<RRunRangeWriter<std::u16string>> fonts;
  auto writeFont = [&](const std::u16string& name, uint32_t from, uint32_t to) {
    if (!fonts) fonts.emplace(format.mpTextFont, RSpriteTextFormat::DefaultFontName());
    if (to + 1 < length) {
      fonts->Set(name, from, to - from + 1);
    } else {
      fonts->SetFrom(name, from);
    }
  };

  RFont* current = RFont::Find(GetFontNameAt(first));
  if (current == nullptr) {
    writeFont(RSpriteTextFormat::DefaultFontName(), first, last - 1);
    current = defaultFamily;
  }
  // Faces, once loaded, stay loaded: each is looked up once, not per
  // character.
  RFont::RFontTTF* currentFace = LoadedRegular(current);
  if (currentFace == nullptr) return;
  RFont::RFontTTF* defaultFace = LoadedRegular(defaultFamily);
  // Mostly the current font draws the whole text: one plain pass finds
  // that, and the scan below starts at the first character it lacks.
  uint32_t lacking = first;
  while (lacking < last &&
         (IsLineBreakChar(sText[lacking]) || HasGlyph(currentFace, sText[lacking]))) {
    ++lacking;
  }
  if (lacking == last) return;
  static thread_local std::vector<int8_t> currentKnown;
  static thread_local std::vector<int8_t> fallbackKnown;
  GlyphPresence currentHas(sText, first, last, currentKnown);
  currentHas.SetFace(currentFace);
  GlyphPresence fallbackHas(sText, first, last, fallbackKnown);
  auto stretchEnd = [&](uint32_t p, RFont::RFontTTF* fallbackFace) {
    fallbackHas.SetFace(fallbackFace);
    return StretchEnd(
        sText, p, last, [&](uint32_t i) { return fallbackHas.Has(i); },
        [&](uint32_t i) { return currentHas.Has(i); });
  };

  for (uint32_t p = lacking; p < last; ++p) {
    const char16_t c = sText[p];
    if (IsLineBreakChar(c) || currentHas.Has(p)) continue;
    if (HasGlyph(defaultFace, c)) {
      const uint32_t e = stretchEnd(p, defaultFace);
      writeFont(RSpriteTextFormat::DefaultFontName(), p, e);
      p = e;
      continue;
    }
    const std::u16string& name = FindFallbackFontName(c);
    RFont* fallback = name.empty() ? nullptr : RFont::Find(name);
    RFont::RFontTTF* fallbackFace = LoadedRegular(fallback);
    if (fallbackFace == nullptr) continue;
    const uint32_t e = stretchEnd(p, fallbackFace);
    writeFont(name, p, e);
    p = e;
  }
}

// ---- Itemisation ----

bool RTextLayoutBase::IsRtlInContext(uint32_t p, uint32_t start, const RFont* family) const {
  if (family == nullptr || p >= sText.size()) return false;
  const int32_t own = GetBidiClass(sText[p]);
  if (own != 0) return own == 2;
  int32_t prevClass = 1;
  bool prevDigit = false;
  for (int64_t q = static_cast<int64_t>(p) - 1; q > static_cast<int64_t>(start); --q) {
    const int32_t cls = GetBidiClass(sText[static_cast<size_t>(q)]);
    if (cls != 0) {
      prevClass = cls;
      prevDigit = IsDigitChar(sText[static_cast<size_t>(q)]);
      break;
    }
  }
  int32_t nextClass = 1;
  for (size_t q = static_cast<size_t>(p) + 1; q < sText.size(); ++q) {
    const int32_t cls = GetBidiClass(sText[q]);
    if (cls != 0) {
      nextClass = cls;
      break;
    }
  }
  return prevClass == 2 || (prevClass == 1 && prevDigit && nextClass == 2);
}

RBidiNeighbours::RBidiNeighbours(const std::u16string& text, uint32_t start)
    : m_text(text), m_folded(static_cast<size_t>(start) + 1) {}

bool RBidiNeighbours::IsNeutralRtlAt(uint32_t p) {
  for (; m_folded < p; ++m_folded) {
    const int32_t cls = GetBidiClass(m_text[m_folded]);
    if (cls != 0) {
      m_prevClass = cls;
      m_prevDigit = RTextLayoutBase::IsDigitChar(m_text[m_folded]);
      m_digitPending = kNone;
    }
  }
  if (m_digitPending != kNone) {
    m_prevDigit = RTextLayoutBase::IsDigitChar(m_text[m_digitPending]);
    m_digitPending = kNone;
  }
  // The strong character found for an earlier position still is the
  // nearest one while it lies after p; otherwise search on from p.
  if (!m_nextKnown || m_next <= p) {
    m_nextKnown = true;
    m_nextClass = 1;
    for (m_next = static_cast<size_t>(p) + 1; m_next < m_text.size(); ++m_next) {
      const int32_t cls = GetBidiClass(m_text[m_next]);
      if (cls != 0) {
        m_nextClass = cls;
        break;
      }
    }
  }
  return m_prevClass == 2 || (m_prevClass == 1 && m_prevDigit && m_nextClass == 2);
}

namespace {
std::atomic<bool> g_plainItemizing{true};
}  // namespace

void RTextLayoutBase::SetPlainItemizingEnabled(bool enabled) { g_plainItemizing = enabled; }

void RTextLayoutBase::ItemizeRuns(uint32_t start) {
  const uint32_t length = static_cast<uint32_t>(sText.size());
  RMutexLock lock(GetAppLock());
  FamilyCursor families(*this);
  if (start < length && g_plainItemizing.load(std::memory_order_relaxed)) {
    // Mostly (a title) one font run whose face draws every character, with
    // no line break and no right-to-left character: the loop below makes
    // one left-to-right run of that, as one plain pass finds. Without a
    // right-to-left character neither a strong character nor the context
    // rule gives any direction but left to right.
    RFont* family = families.At(start);
    RFont::RFontTTF* face = LoadedRegular(family);
    if (face != nullptr && families.HoldsTo(length)) {
      const char16_t* text = sText.data();
      uint32_t p = start;
      while (p < length && !IsLineBreakChar(text[p]) && GetBidiClass(text[p]) != 2 &&
             face->GlyphForCharHeld(text[p]) != nullptr) {
        ++p;
      }
      if (p == length) {
        mpRuns.emplace(RunKey{start, length - 1},
                       RTextLayoutRun{start, length - 1, family, false, {}});
        return;
      }
    }
  }
  RBidiNeighbours neighbours(sText, start);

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
  auto addBreak = [&](uint32_t first, uint32_t last) {
    RFont* family = families.At(first);
    RFont::RFontTTF* face = LoadedRegular(family);
    const bool rtl = face != nullptr && face->IsRightToLeft();
    mpRuns.emplace(RunKey{first, last}, RTextLayoutRun{first, last, family, rtl, {}});
  };

  RFont* ownFamily = nullptr;
  RFont::RFontTTF* ownFace = nullptr;
  for (uint32_t p = start; p < length; ++p) {
    const char16_t c = sText[p];
    if (IsLineBreakChar(c)) {
      if (p > runStart) close(p - 1);
      pending = false;
      const uint32_t last = (c == u'\r' && p + 1 < length && sText[p + 1] == u'\n') ? p + 1 : p;
      addBreak(p, last);
      p = last;
      runStart = p + 1;
      continue;
    }
    // Mostly the font run's own family draws the character: its face is
    // looked up once per family, not per character.
    RFont* own = families.At(p);
    if (own != ownFamily) {
      ownFamily = own;
      ownFace = LoadedRegular(own);
    }
    RFont* family = HasGlyph(ownFace, c) ? own : FamilyForChar(p, own);
    // A fresh run has no family yet: the character's own stands in.
    const bool rtl = neighbours.IsRtlAt(p, pending ? runFamily : family);
    if (pending && family == runFamily && rtl == runRtl) continue;
    if (pending) close(p - 1);
    pending = true;
    runStart = p;
    runFamily = family;
    runRtl = rtl;
  }
  if (length > 0) close(length - 1);
}

// ---- Glyph entries ----

void RTextRunGlyphs::Assign(const RTextRunGlyph* first, const RTextRunGlyph* last) {
  const size_t n = static_cast<size_t>(last - first);
  if (n == 0) {
    Free();
    return;
  }
  bool ascending = true;
  bool descending = true;
  bool narrow = true;
  const int64_t base = first->first;
  for (size_t i = 0; i < n && (ascending || descending); ++i) {
    const RTextRunGlyph& e = first[i];
    if (e.glyph > 0xffffu || e.first != e.last) {
      ascending = descending = false;
      break;
    }
    ascending = ascending && e.first == base + static_cast<int64_t>(i);
    descending = descending && e.first == base - static_cast<int64_t>(i);
    narrow = narrow && e.glyph <= 0xffu;
  }
  const uint8_t mode = ascending ? kAscending : (descending ? kDescending : kWhole);
  narrow = narrow && mode != kWhole;
  const size_t entrySize =
      mode == kWhole ? sizeof(RTextRunGlyph) : (narrow ? 1 : sizeof(uint16_t));
  // Filled before the old block goes.
  auto* block = static_cast<Header*>(RSmallBlockPool::Allocate(kOffset + n * entrySize));
  block->size = static_cast<uint32_t>(n);
  block->base = static_cast<int32_t>(base);
  block->mode = mode;
  block->narrow = narrow;
  char* data = reinterpret_cast<char*>(block) + kOffset;
  if (mode == kWhole) {
    std::memcpy(data, first, n * sizeof(RTextRunGlyph));
  } else if (narrow) {
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<char>(first[i].glyph);
  } else {
    auto* indices = reinterpret_cast<uint16_t*>(data);
    for (size_t i = 0; i < n; ++i) indices[i] = static_cast<uint16_t>(first[i].glyph);
  }
  Free();
  m_block = block;
}

RTextRunGlyphs::Header* RTextRunGlyphs::MakeIndexBlock(int32_t base, bool descending, size_t n,
                                                       bool narrow) {
  auto* block = static_cast<Header*>(
      RSmallBlockPool::Allocate(kOffset + n * (narrow ? 1 : sizeof(uint16_t))));
  block->size = static_cast<uint32_t>(n);
  block->base = base;
  // One entry reads as ascending (Assign's first choice).
  block->mode = descending && n > 1 ? kDescending : kAscending;
  block->narrow = narrow;
  return block;
}

void RTextRunGlyphs::AssignIndices(int32_t base, bool descending, const uint32_t* indices,
                                   size_t n) {
  AssignIndicesOf(base, descending, n, [indices](size_t i) { return indices[i]; });
}

void RTextRunGlyphs::CopyFrom(const RTextRunGlyphs& other) {
  if (other.m_block == nullptr) {
    Free();
    return;
  }
  const size_t bytes = other.Bytes();
  auto* block = static_cast<Header*>(RSmallBlockPool::Allocate(bytes));
  std::memcpy(block, other.m_block, bytes);
  Free();
  m_block = block;
}

void RTextRunGlyphs::AppendTo(std::vector<RTextRunGlyph>& out) const {
  out.reserve(out.size() + size());
  for (size_t i = 0; i < size(); ++i) out.push_back((*this)[i]);
}

void RTextRunGlyphs::Shift(int32_t delta) {
  if (m_block == nullptr) return;
  if (m_block->mode != kWhole) {
    m_block->base += delta;
    return;
  }
  auto* entries =
      reinterpret_cast<RTextRunGlyph*>(reinterpret_cast<char*>(m_block) + kOffset);
  for (size_t i = 0; i < size(); ++i) {
    entries[i].first += delta;
    entries[i].last += delta;
  }
}

// ---- Shaping ----

bool RTextLayoutBase::ShapeRuns(uint32_t from) {
  RMutexLock lock(GetAppLock());
  RFont* defaultFamily = RFont::GetDefaultFamily();
  RFont::RFontTTF* defaultFace = LoadedRegular(defaultFamily);
  // Each run's entries are made here and stored once, exactly.
  static thread_local std::vector<RTextRunGlyph> entries;
  static thread_local std::u16string runText;
  bool assigned = false;
  bool missing = false;
  auto shape = [&](RTextLayoutRun& run) {
    if (run.family == nullptr) {
      missing = true;
      run.family = defaultFamily;
      const uint32_t question = defaultFace ? defaultFace->GlyphIndexHeld(u'?') : 0;
      for (uint32_t ch = run.first; ch <= run.last; ++ch) {
        // A character beyond the BMP is one mark, not one per half.
        const bool pair = ch < run.last && IsHighSurrogate(sText[ch]) &&
                          IsLowSurrogate(sText[ch + 1]);
        entries.push_back(RTextRunGlyph{question, int32_t(ch), int32_t(pair ? ch + 1 : ch)});
        if (pair) ++ch;
      }
      return;
    }
    if (run.last - run.first <= 1 && IsLineBreakChar(sText[run.first])) {
      entries.push_back(RTextRunGlyph{0, int32_t(run.first), int32_t(run.last)});
      return;
    }
    RFont::RFontTTF* face = run.family->GetFace(false, false);
    if (face->NeedsShaping()) {
      runText.assign(sText, run.first, run.last - run.first + 1);
      face->ShapeText(runText, entries, int32_t(run.first), int32_t(run.last), run.rightToLeft);
      // A face whose shaper could not be made falls through to one glyph
      // per character rather than leaving the run without entries.
      if (!entries.empty()) return;
    }
    // One glyph per character: only the indices are kept, looked up
    // straight from the text (a face answers from its table).
    const size_t n = size_t{run.last} - run.first + 1;
    const char16_t* text = sText.data();
    if (run.rightToLeft) {
      const size_t last = run.last;
      run.glyphs.AssignIndicesOf(int32_t(run.last), true, n, [face, text, last](size_t i) {
        return static_cast<uint32_t>(face->GlyphIndexHeld(text[last - i]));
      });
    } else {
      const char16_t* first = text + run.first;
      run.glyphs.AssignIndicesOf(int32_t(run.first), false, n, [face, first](size_t i) {
        return static_cast<uint32_t>(face->GlyphIndexHeld(first[i]));
      });
    }
    assigned = true;
  };
  for (auto it = FindRunAt(from); it != mpRuns.end(); ++it) {
    entries.clear();
    assigned = false;
    shape(it->second);
    if (!assigned) it->second.glyphs.Assign(entries);
  }
  return missing;
}

void RTextLayoutBase::MergeRunWithPrevious(uint32_t pos) {
  if (mpRuns.empty()) return;
  auto r = FindRunAt(pos);
  if (r == mpRuns.end() || r == mpRuns.begin()) return;
  auto p = std::prev(r);
  RTextLayoutRun& before = p->second;
  RTextLayoutRun& after = r->second;
  if (before.rightToLeft != after.rightToLeft || before.family != after.family) return;
  if (before.IsLineBreak() || after.IsLineBreak()) return;
  RTextLayoutRun merged{before.first, after.last, before.family, before.rightToLeft, {}};
  const bool reversed = merged.rightToLeft && merged.family != nullptr;
  const RTextLayoutRun& head = reversed ? after : before;
  const RTextLayoutRun& tail = reversed ? before : after;
  std::vector<RTextRunGlyph> entries;
  head.glyphs.AppendTo(entries);
  tail.glyphs.AppendTo(entries);
  merged.glyphs.Assign(entries);
  mpRuns.erase(p, std::next(r));
  mpRuns.emplace(RunKey{merged.first, merged.last}, std::move(merged));
}
