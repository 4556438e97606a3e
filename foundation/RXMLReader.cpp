// The tolerant reader of the program's XML files (see RXMLReader.h), and
// RXMLDocument's parsing and loading.
#include "foundation/RXMLReader.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLUnits.h"

namespace {

// The first '>' in [p, end), or end; `even` tells whether an even number
// of '"' stands before it. One pass in place of a search and a count.
const char16_t* FindClose(const char16_t* p, const char16_t* end, bool& even) {
  bool odd = false;
#if defined(__SSE2__)
  const __m128i close = _mm_set1_epi16(static_cast<short>(u'>'));
  const __m128i quote = _mm_set1_epi16(static_cast<short>(u'"'));
  // Each lane flips at every quote; the parity is folded only at the end.
  __m128i flips = _mm_setzero_si128();
  auto fold = [](unsigned bits) {
    // Two mask bits a lane: the parity of one bit of each, folded by shifts
    // (a population count is a library call on this target).
    bits &= 0x5555u;
    bits ^= bits >> 8;
    bits ^= bits >> 4;
    bits ^= bits >> 2;
    return (bits & 1u) != 0;
  };
  for (; end - p >= 8; p += 8) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i quotes = _mm_cmpeq_epi16(chunk, quote);
    const auto hit = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, close)));
    if (hit != 0) {
      const unsigned at = static_cast<unsigned>(__builtin_ctz(hit));
      const auto before = static_cast<unsigned>(_mm_movemask_epi8(quotes)) & ((1u << at) - 1);
      even = !fold(static_cast<unsigned>(_mm_movemask_epi8(flips)) ^ before);
      return p + at / 2;
    }
    flips = _mm_xor_si128(flips, quotes);
  }
  odd = fold(static_cast<unsigned>(_mm_movemask_epi8(flips)));
#endif
  for (; p < end; ++p) {
    if (*p == u'>') break;
    odd ^= *p == u'"';
  }
  even = !odd;
  return p;
}

// The first `a` or `b` in [p, end), or end; `low` tells whether a unit
// below 64 (where every unit a name refuses lies) stands before it. Names
// are short: mostly one block of eight holds the whole name. Inlined, so
// that a search for one unit (a == b) makes one comparison a block.
[[gnu::always_inline]] inline const char16_t* FindNameEnd(const char16_t* p, const char16_t* end,
                                                         char16_t a, char16_t b, bool& low) {
  low = false;
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi16(static_cast<short>(a));
  const __m128i vb = _mm_set1_epi16(static_cast<short>(b));
  const __m128i highest = _mm_set1_epi16(63);
  const __m128i zero = _mm_setzero_si128();
  for (; end - p >= 8; p += 8) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto hit = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi16(chunk, va), _mm_cmpeq_epi16(chunk, vb))));
    // Unsigned: a unit at most 63 saturates to zero.
    const auto below = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(chunk, highest), zero)));
    if (hit != 0) {
      const unsigned at = static_cast<unsigned>(__builtin_ctz(hit));
      low = low || (below & ((1u << at) - 1)) != 0;
      return p + at / 2;
    }
    low = low || below != 0;
  }
#endif
  for (; p < end && *p != a && *p != b; ++p) low = low || *p < 64;
  return p;
}

}  // namespace

bool RXMLReader::More() {
  if (m_source == nullptr) return false;
  const size_t end = End();
  return m_source->More(m_text, m_base, m_keep) && End() > end;
}

bool RXMLReader::Ensure(size_t i) {
  while (i >= End()) {
    if (!More()) return false;
  }
  return true;
}

size_t RXMLReader::FindInWindow(char16_t c, size_t from) const {
  if (from >= End()) return std::u16string::npos;
  const char16_t* const begin = m_text.data();
  const char16_t* const end = begin + m_text.size();
  // Mostly the next few units hold it: the text between two tags.
  const char16_t* at = RXMLUnits::FindEitherShort(begin + (from - m_base), end, c, c);
  return at != end ? m_base + static_cast<size_t>(at - begin) : std::u16string::npos;
}

size_t RXMLReader::Find(char16_t c, size_t from, bool dropPassed) {
  while (true) {
    const size_t at = FindInWindow(c, from);
    if (at != std::u16string::npos) return at;
    from = std::max(from, End());
    if (dropPassed) m_keep = std::max(m_keep, from);
    if (!More()) return std::u16string::npos;
  }
}

size_t RXMLReader::FindPastBlankRun() {
  bool asked = false;
  bool dropping = false;
  for (size_t from = m_pos;;) {
    const size_t at = FindInWindow(u'<', from);
    if (at != std::u16string::npos) return at;
    from = End();
    // Blank text before the first child is no value, but text after a
    // blank run keeps the run: only a run blank to the '<' may go unheld.
    if (!asked) {
      asked = true;
      const std::u16string_view held = View(m_pos, End() - m_pos);
      dropping = m_source != nullptr && IsXMLWhitespace(held.data(), held.size()) &&
                 m_source->BlankToBracket();
    }
    if (dropping) m_keep = m_pos = End();
    if (!More()) return std::u16string::npos;
  }
}

bool RXMLReader::ReadToken(Token& token, bool skipInstructions) {
  size_t i = m_pos;
  while (true) {
    i = Find(u'<', i, m_betweenTop);
    if (i == std::u16string::npos || !Ensure(i + 1)) return false;
    if (skipInstructions && At(i + 1) == u'?') {
      ++i;
      continue;
    }
    break;
  }
  token.start = i;
  if (At(i + 1) == u'!') {
    // Comments (and anything else that starts "<!") run to "-->".
    for (size_t j = Find(u'>', i + 2); j != std::u16string::npos; j = Find(u'>', j + 1)) {
      if (At(j - 1) == u'-' && At(j - 2) == u'-') {
        token.end = j;
        m_pos = j + 1;
        return true;
      }
    }
    return false;
  }
  // Scanned a window at a time; a refill may move the window.
  bool quoted = false;
  for (size_t j = i + 1; Ensure(j); j = End()) {
    const char16_t* const begin = m_text.data();
    const char16_t* const end = begin + m_text.size();
    if (!quoted) {
      // The token ends at the first '>' with an even number of quotes
      // before it. Mostly that is the first '>' at all: one search and one
      // count, instead of a search from quote to quote.
      bool even = false;
      const char16_t* const close = FindClose(begin + (j - m_base), end, even);
      if (close != end && even) {
        token.end = m_base + static_cast<size_t>(close - begin);
        m_pos = token.end + 1;
        return true;
      }
    }
    for (const char16_t* p = begin + (j - m_base);; ++p) {
      p = quoted ? RStringUtils::FindEither(p, end, u'"', u'"') : RStringUtils::FindEither(p, end, u'"', u'>');
      if (p == end) break;
      if (*p == u'"') {
        quoted = !quoted;
      } else {
        token.end = m_base + static_cast<size_t>(p - begin);
        m_pos = token.end + 1;
        return true;
      }
    }
  }
  return false;
}

bool RXMLReader::IsComment(const Token& token) const {
  return token.Length() >= 4 && View(token.start, 4) == u"<!--";
}

bool RXMLReader::ReadNonComment(Token& token) {
  do {
    if (!ReadToken(token, true)) return false;
  } while (IsComment(token));
  return true;
}

bool RXMLReader::ReadDeclaration(std::u16string& declaration) {
  Token token;
  while (ReadToken(token, false)) {
    const size_t length = token.Length();
    if (length > 6 && At(token.start + 1) == u'?' && At(token.end - 1) == u'?' &&
        View(token.start + 2, 3) == u"xml") {
      declaration = View(token.start, length);
      return true;
    }
  }
  return false;
}

bool RXMLReader::ReadStartTag(const Token& token, RXMLTag& tag) {
  if (At(token.start) != u'<' || At(token.end) != u'>') return false;
  size_t end = token.end;  // one past the last character of name and attributes
  if (end > token.start + 1 && At(end - 1) == u'/') --end;
  // The name runs to the first blank; one pass finds it and whether the
  // name needs a second look.
  const char16_t* const first = m_text.data() + (token.start + 1 - m_base);
  bool low = false;
  const size_t nameEnd =
      token.start + 1 +
      static_cast<size_t>(FindNameEnd(first, m_text.data() + (end - m_base), u' ', u'\t', low) -
                          first);
  // Clear and append: a recycled tag's name has room, and the copy needs
  // none of the overlap checks of an assignment.
  tag.m_name.clear();
  tag.m_name.append(View(token.start + 1, nameEnd - token.start - 1));
  // A name that could not be written back as read is refused.
  if (low && IsXMLNameRefused(tag.m_name)) return false;
  return ReadAttributes(nameEnd, end, tag);
}

int RXMLReader::ReadStartTagInPlace(Token& open, RXMLTag& tag) {
  // Mostly the read stands on the '<' of a child's start tag (the parent
  // looked at the unit after it); anything else goes the usual way.
  if (m_pos < m_base || !Ensure(m_pos + 1) || At(m_pos) != u'<') return kNotInPlace;
  const char16_t next = At(m_pos + 1);
  if (next == u'/' || next == u'!' || next == u'?') return kNotInPlace;
  // The name runs to a blank or the '>'; one the writer would refuse (it
  // could hold a '/', a tab or a quote) leaves the tag to the usual way.
  const char16_t* const begin = m_text.data();
  const char16_t* const first = begin + (m_pos + 1 - m_base);
  const char16_t* const windowEnd = begin + m_text.size();
  bool low = false;
  const char16_t* const nameEnd = FindNameEnd(first, windowEnd, u' ', u'>', low);
  if (nameEnd >= windowEnd) return kNotInPlace;
  const std::u16string_view name(first, static_cast<size_t>(nameEnd - first));
  if (low && IsXMLNameRefused(name)) return kNotInPlace;
  open.start = m_pos;
  // A recycled tag mostly reads an element of the name it had.
  if (tag.m_name.size() != name.size() ||
      !RXMLUnits::SameName(tag.m_name.data(), name.data(), name.size())) {
    tag.m_name.clear();
    tag.m_name.append(name);
  }
  const size_t from = m_base + static_cast<size_t>(nameEnd - begin);
  bool read = false;
  if (*nameEnd == u'>') {
    // No attributes: the block goes through the usual steps all the same.
    read = ReadAttributes(from, from, tag);
    open.end = from;
    m_pos = from + 1;
  } else {
    read = ReadAttributes(from, 0, tag, &open);
  }
  tag.m_contentStart = m_keepPositions ? static_cast<uint32_t>(open.end + 1) : 0;
  tag.m_contentLength = 0;
  if (!read) return -1;
  return At(open.end - 1) == u'/' ? 0 : 1;
}

bool RXMLReader::ReadAttributes(size_t from, size_t to, RXMLTag& tag, Token* open) {
  // A later namesake replaces the value; the map sorts them once.
  std::vector<RXMLAttribute> kept = std::move(m_kept);
  RXMLAttributeMap::NameIndex keptNames = m_keptNames;
  m_kept.clear();
  if (kept.empty() && !m_topEntries.empty()) {
    kept.swap(m_topEntries);
    keptNames = m_topNames;
  } else if (kept.empty()) {
    NamedBlocks* named = BlocksNamed(tag.m_name);
    if (named != nullptr && !named->blocks.empty()) {
      SpareBlock& block = named->blocks.back();
      kept.swap(block.entries);
      keptNames = block.names;
      named->blocks.pop_back();
    }
  }
  // A tag of a new tree: its block is made to measure. A recycled tag
  // mostly stands where it stood in the element before, so its block is
  // refilled in place: the same names, strings with room.
  const bool fresh = kept.empty();
  std::vector<RXMLAttribute>& entries = fresh ? m_attributes : kept;
  if (fresh) m_attributes.clear();
  const size_t accepted = !fresh && keptNames.read ? kept.size() : 0;
  size_t count = 0;
  bool namesKept = true;
  int read = 0;
  if (open != nullptr) {
    size_t close = 0;
    read = ReadAttributeList(from, End(), entries, count, namesKept, accepted, &close);
    if (read != kNotInPlace) {
      open->end = close;
      m_pos = close + 1;
    } else {
      // Read again once the token's end is known, into the same block: the
      // names it took so far were accepted, and namesKept stays cleared if
      // the first pass cleared it.
      count = 0;
      read = 0;
      if (ReadNonComment(*open)) {
        size_t end = open->end;
        if (end > open->start + 1 && At(end - 1) == u'/') --end;
        read = ReadAttributeList(from, end, entries, count, namesKept, accepted);
      } else {
        // No start tag at all: the tag keeps nothing.
        count = 0;
      }
    }
  } else {
    read = ReadAttributeList(from, to, entries, count, namesKept, accepted);
  }
  if (fresh) {
    for (size_t i = count; i < m_attributes.size(); ++i)
      m_spareAttributes.push_back(std::move(m_attributes[i]));
    m_attributes.resize(count);
    if (count > 0) {
      std::vector<RXMLAttribute> made;
      made.reserve(count);
      for (RXMLAttribute& attribute : m_attributes) made.push_back(std::move(attribute));
      m_attributes.clear();
      tag.m_attributes.Adopt(std::move(made), false, nullptr, true);
    }
    return read == 1;
  }
  // The block came sorted out of a map: with every name where it stood,
  // it still is, and the index of its names still holds.
  const bool sorted = namesKept && count == kept.size();
  for (size_t i = count; i < kept.size(); ++i) m_spareAttributes.push_back(std::move(kept[i]));
  kept.resize(count);
  tag.m_attributes.Adopt(std::move(kept), sorted, sorted ? &keptNames : nullptr, true);
  return read == 1;
}

int RXMLReader::ReadAttributeList(size_t from, size_t to, std::vector<RXMLAttribute>& entries,
                                  size_t& count, bool& namesKept, size_t accepted,
                                  size_t* close) {
  // The list lies inside the window: it is scanned through pointers, and
  // the searches for '=' and the closing quote go a block of units a step.
  const char16_t* const begin = m_text.data();
  const char16_t* p = begin + (from - m_base);
  const char16_t* const end = begin + (to - m_base);
  // Without a known end, whatever the writer's form does not hold is left
  // to the reading that finds the end first. Up to the '>' read here each
  // '"' opens or closes a value, and values hold no '"': that '>' is the
  // first with an even number of quotes before it, the token's end.
  const bool open = close != nullptr;
  // Mostly the list is the writer's, of the names the refilled block holds
  // in its order: ' name="value"' each, checked where it stands. The first
  // attribute in any other form (another blank, name or quote, a value
  // holding '&', the window's end) and all after it take the general way
  // below, from where this one stopped.
  // The block does not grow here: its entries are reached through one
  // pointer, and the count is kept in a register until the loop ends.
  RXMLAttribute* const slots = entries.data();
  size_t filled = count;
  while (filled < accepted) {
    RXMLAttribute& entry = slots[filled];
    const size_t size = entry.name.size();
    // ' ', the name, '="' and at least one unit more (a value's end).
    if (static_cast<size_t>(end - p) < size + 4 || *p != u' ') break;
    const char16_t* const name = p + 1;
    if (!RXMLUnits::OpensValue(name + size) || !RXMLUnits::SameName(name, entry.name.data(), size))
      break;
    const char16_t* const value = name + size + 2;
    const char16_t* const valueEnd = RXMLUnits::FindEitherShort(value, end, u'"', u'&');
    if (valueEnd >= end || *valueEnd != u'"') break;
    const size_t valueSize = static_cast<size_t>(valueEnd - value);
    if (entry.value.size() != valueSize ||
        !RXMLUnits::SameUnits(entry.value.data(), value, valueSize)) {
      entry.value.clear();
      entry.value.append(value, valueSize);
    }
    ++filled;
    p = valueEnd + 1;
  }
  count = filled;
  while (true) {
    while (p < end && (*p == u' ' || *p == u'\t')) ++p;
    if (open) {
      if (p >= end) return kNotInPlace;
      if (*p == u'>' || (*p == u'/' && p + 1 < end && p[1] == u'>')) {
        *close = m_base + static_cast<size_t>(p - begin) + (*p == u'/' ? 1 : 0);
        return 1;
      }
    } else if (p >= end) {
      return 1;
    }
    // Mostly the entry to fill has the name that stands here: followed by
    // '=', that is the name a search would find, and it was accepted (so
    // holds no '>' or '"').
    const char16_t* equals = nullptr;
    if (count < accepted) {
      const std::u16string& expected = entries[count].name;
      const size_t size = expected.size();
      if (size < static_cast<size_t>(end - p) && p[size] == u'=' &&
          RXMLUnits::SameUnits(p, expected.data(), size))
        equals = p + size;
    }
    const bool named = equals != nullptr;
    if (!named) {
      // One pass finds the '=' and whether the name needs a second look:
      // most names are letters only.
      bool low = false;
      equals = FindNameEnd(p, end, u'=', u'=', low);
      if (equals >= end) return open ? kNotInPlace : 1;
      if (low && IsXMLNameRefused(std::u16string_view(p, static_cast<size_t>(equals - p))))
        return open ? kNotInPlace : 0;
      if (open && equals == p) return kNotInPlace;
    }
    const std::u16string_view name(p, static_cast<size_t>(equals - p));
    const char16_t* const quoteAt = equals + 1;
    if (quoteAt >= end || (*quoteAt != u'"' && *quoteAt != u'\'')) return open ? kNotInPlace : 0;
    const char16_t quote = *quoteAt;
    if (open && quote != u'"') return kNotInPlace;
    // Only a value holding '&' can hold a reference to decode.
    bool ampersand = false;
    const char16_t* valueEnd = quoteAt + 1;
    while (true) {
      valueEnd = RXMLUnits::FindEitherShort(valueEnd, end, quote, u'&');
      if (valueEnd >= end) return open ? kNotInPlace : 0;
      if (*valueEnd == quote) break;
      ampersand = true;
      ++valueEnd;
    }
    if (count == entries.size()) {
      namesKept = false;
      if (m_spareAttributes.empty()) {
        entries.push_back(RXMLAttribute{});
      } else {
        entries.push_back(std::move(m_spareAttributes.back()));
        m_spareAttributes.pop_back();
      }
    }
    RXMLAttribute& entry = entries[count++];
    // Recycled entries have room: clear and append copy without the
    // overlap checks of assign. An entry refilled in place mostly has its
    // name already.
    if (!named && (entry.name.size() != name.size() ||
                   !RXMLUnits::SameUnits(entry.name.data(), name.data(), name.size()))) {
      namesKept = false;
      entry.name.clear();
      entry.name.append(name);
    }
    // A refilled entry mostly holds its value already (flags, sizes, the
    // default colours): a short comparison spares the copy. A text with a
    // reference differs from its decoded form and is always copied.
    const char16_t* const value = quoteAt + 1;
    const size_t valueSize = static_cast<size_t>(valueEnd - value);
    if (ampersand || entry.value.size() != valueSize ||
        !RXMLUnits::SameUnits(entry.value.data(), value, valueSize)) {
      entry.value.clear();
      entry.value.append(value, valueSize);
      if (m_unescape && ampersand) RStringUtils::XMLUnescape(entry.value);
    }
    p = valueEnd + 1;
  }
}

// The closing name must match the start of the opening token; the reader
// has always been this lenient about what follows it.
bool RXMLReader::Closes(std::u16string_view open, const Token& close) const {
  if (open.size() + 1 < close.Length()) return false;
  if (close.Length() < 3 || At(close.start + 1) != u'/') return false;
  const size_t nameLength = close.Length() - 3;
  // A word at a time: an element's end is checked for every element read.
  return RXMLUnits::SameUnits(View(close.start + 2, nameLength).data(), open.data() + 1,
                              nameLength);
}

// False when the job asked to cancel.
bool RXMLReader::ReportProgress() const {
  if (!m_job || m_pos % 500 != 0) return true;
  if (RProcessInterface::IsCanceled(m_job)) return false;
  const float percent = static_cast<float>(m_pos) * 100.0f / static_cast<float>(End());
  RProcessInterface::SetProgress(m_job, static_cast<int32_t>(percent));
  return true;
}

int RXMLReader::ReadOpening(Token& open, RXMLTag& tag) {
  // A recycled tag's block leaves it at once: ReadAttributes refills it,
  // and a tag that fails before that holds nothing of an older element.
  // A spare tag has none (Recycle took its block); m_kept is empty here.
  if (!tag.m_attributes.empty()) m_kept = tag.m_attributes.TakeEntries(&m_keptNames);
  const int opened = ReadOpeningTag(open, tag);
  for (RXMLAttribute& entry : m_kept) m_spareAttributes.push_back(std::move(entry));
  m_kept.clear();
  return opened;
}

int RXMLReader::ReadOpeningTag(Token& open, RXMLTag& tag) {
  const int inPlace = ReadStartTagInPlace(open, tag);
  if (inPlace != kNotInPlace) return inPlace;
  // A spare tag keeps its last name for the reading in place; read
  // otherwise, a tag has a name only once its start tag gave it one.
  tag.m_name.clear();
  if (!ReadNonComment(open)) return -1;
  tag.m_contentStart = m_keepPositions ? static_cast<uint32_t>(open.end + 1) : 0;
  tag.m_contentLength = 0;
  if (At(open.start + 1) == u'/') return -1;
  if (At(open.end - 1) == u'/') return ReadStartTag(open, tag) ? 0 : -1;
  if (!ReadStartTag(open, tag)) return -1;
  return 1;
}

bool RXMLReader::SkipNoText() {
  if (m_pos < m_base || m_pos + 2 >= End()) return false;
  const char16_t* const at = m_text.data() + (m_pos - m_base);
  if (at[0] == u'<') return true;
  if (at[0] != u'\r' || at[1] != u'\n' || at[2] != u'<') return false;
  m_pos += 2;
  return true;
}

void RXMLReader::ReadText(RXMLTag& tag, bool rootOfStream) {
  if (SkipNoText()) return;
  const size_t textEnd = rootOfStream ? FindPastBlankRun() : Find(u'<', m_pos);
  if (textEnd == std::u16string::npos || textEnd <= m_pos) return;
  // Indentation holds no reference, so it is recognised before any copy.
  const std::u16string_view raw = View(m_pos, textEnd - m_pos);
  if (!IsXMLWhitespace(raw.data(), raw.size())) {
    // Into the tag's own string: a recycled tag keeps its room.
    std::u16string& text = tag.m_value;
    text.clear();
    text.append(raw);
    if (m_unescape) RStringUtils::XMLUnescape(text);
    if (IsXMLWhitespace(text.data(), text.size())) text.clear();
  }
  m_pos = textEnd;
}

int RXMLReader::ReadInside(const Token* open, const std::u16string* openText,
                           const std::u16string* name, size_t& closeStart) {
  // What follows is mostly a child's start tag, which the child reads
  // whole: its first unit tells it, so that each start tag is scanned once.
  // The bracket mostly stands where the read does (the text before it was
  // read) or after the writer's line break.
  size_t bracket = std::u16string::npos;
  if (m_pos < End() && At(m_pos) == u'<') {
    bracket = m_pos;
  } else if (m_pos + 2 < End() && At(m_pos) == u'\r' && At(m_pos + 1) == u'\n' &&
             At(m_pos + 2) == u'<') {
    bracket = m_pos + 2;
  } else {
    bracket = Find(u'<', m_pos, m_betweenTop);
  }
  if (bracket == std::u16string::npos) return -1;
  // The text before it is skipped (and may have left the window).
  m_pos = bracket;
  if (Ensure(bracket + 1)) {
    const char16_t first = At(bracket + 1);
    if (first != u'/' && first != u'!' && first != u'?') return 1;
    // Or the element's own end tag as the writer makes it, "</name>": the
    // name holds no '>' or '"' (it was accepted), so that '>' ends the
    // token, and the name is the start of the opening token.
    if (first == u'/' && name != nullptr) {
      const size_t size = name->size();
      if (Ensure(bracket + 2 + size) && At(bracket + 2 + size) == u'>' &&
          RXMLUnits::SameUnits(View(bracket + 2, size).data(), name->data(), size)) {
        closeStart = bracket;
        m_pos = bracket + 3 + size;
        return 0;
      }
    }
  }
  Token next;
  if (!ReadNonComment(next)) return -1;
  // The window holds the opening token still: the kept text begins before
  // the element being read.
  const std::u16string_view opening = open ? View(open->start, open->Length())
                                           : std::u16string_view(*openText);
  if (Closes(opening, next)) {
    closeStart = next.start;
    return 0;
  }
  // Anything else starts a child; it is read again as the child's start tag.
  m_pos = next.start;
  return 1;
}

int RXMLReader::ReadInsideInPlace(const std::u16string& name, size_t& closeStart) {
  if (m_pos < m_base) return kNotInPlace;
  const char16_t* const text = m_text.data();
  const size_t size = m_text.size();
  size_t at = m_pos - m_base;
  if (at + 2 < size && text[at] == u'\r' && text[at + 1] == u'\n') at += 2;
  if (at + 1 >= size || text[at] != u'<') return kNotInPlace;
  const char16_t first = text[at + 1];
  if (first != u'/' && first != u'!' && first != u'?') {
    m_pos = m_base + at;
    return 1;
  }
  const size_t length = name.size();
  if (first != u'/' || at + 2 + length >= size || text[at + 2 + length] != u'>' ||
      !RXMLUnits::SameName(text + at + 2, name.data(), length))
    return kNotInPlace;
  closeStart = m_base + at;
  m_pos = closeStart + 3 + length;
  return 0;
}

bool RXMLReader::ReadElement(RXMLTag& tag, uint32_t depth) {
  if (depth >= RXMLDocument::kMaxDepth) {
    // A spare tag goes to its parent without the name it had.
    tag.m_name.clear();
    return false;
  }
  Token open;
  const int opened = ReadOpening(open, tag);
  if (opened <= 0) return opened == 0;
  if (!SkipNoText()) ReadText(tag);

  // The children are gathered on a stack shared by all levels and handed
  // to the tag at the end in one block, also when the parse fails there.
  const size_t firstChild = m_pending.size();
  bool read = false;
  while (true) {
    size_t closeStart = 0;
    int inside = ReadInsideInPlace(tag.m_name, closeStart);
    if (inside == kNotInPlace) inside = ReadInside(&open, nullptr, &tag.m_name, closeStart);
    if (inside < 0) break;
    if (inside == 0) {
      if (m_keepPositions) {
        tag.m_contentLength = static_cast<uint32_t>(closeStart - tag.m_contentStart);
      }
      read = true;
      break;
    }
    RXMLTag* child = NewTag();
    m_pending.push_back(child);
    if (!ReadElement(*child, depth + 1)) break;
  }
  if (firstChild != m_pending.size()) AdoptPending(tag, firstChild);
  return read && ReportProgress();
}

int RXMLReader::ReadElementStart(RXMLTag& tag, std::u16string& startTag) {
  Token open;
  // What comes before the root is skipped as it is read.
  m_betweenTop = m_source != nullptr;
  const int opened = ReadOpening(open, tag);
  m_betweenTop = false;
  if (opened != 1) return opened;
  // The start tag is held as a copy: the root's text need not keep it.
  startTag = View(open.start, open.Length());
  if (m_source != nullptr) m_keep = m_pos;
  ReadText(tag, m_source != nullptr);
  return 1;
}

int RXMLReader::ReadElementChild(const std::u16string& startTag, RXMLTag& child,
                                 uint32_t depth) {
  size_t closeStart = 0;
  m_betweenTop = m_source != nullptr;
  const int inside = ReadInside(nullptr, &startTag, nullptr, closeStart);
  m_betweenTop = false;
  if (inside <= 0) return inside;
  return ReadElement(child, depth) ? 1 : -1;
}

RXMLReader::~RXMLReader() {
  for (RXMLTag* tag : m_spareTags) delete tag;
}

RXMLTag* RXMLReader::NewTag() {
  if (m_spareTags.empty()) return new RXMLTag();
  RXMLTag* tag = m_spareTags.back();
  m_spareTags.pop_back();
  return tag;
}

void RXMLReader::Recycle(RXMLTag& tag) {
  // The descendants in document order, walked without recursion (a
  // recycled subtree may be as deep as the reader allows), are stacked in
  // reverse: the next element takes them back in that order. Their
  // attribute blocks go to the blocks of their elements' names, for
  // ReadAttributes to refill (a tag's place shifts when an element has
  // more or fewer children than the one before, an element's name mostly
  // keeps its attributes); the given tag is emptied for its caller and
  // leaves its block to the next top tag.
  m_recycleWalk.clear();
  m_recycleOrder.clear();
  m_recycleWalk.assign(tag.m_children.rbegin(), tag.m_children.rend());
  while (!m_recycleWalk.empty()) {
    RXMLTag* t = m_recycleWalk.back();
    m_recycleWalk.pop_back();
    m_recycleOrder.push_back(t);
    m_recycleWalk.insert(m_recycleWalk.end(), t->m_children.rbegin(), t->m_children.rend());
  }
  // Each descendant's block goes to the blocks of its name, in reverse
  // document order; the tag itself is left without one.
  for (size_t i = m_recycleOrder.size(); i-- > 0;) {
    RXMLTag& t = *m_recycleOrder[i];
    if (t.m_attributes.empty()) continue;
    NamedBlocks* named = BlocksNamed(t.m_name);
    if (named == nullptr && m_blocksByName.size() >= kNamedBlockNames) {
      // A file of ever new names: their entries serve any element.
      std::vector<RXMLAttribute> entries = t.m_attributes.TakeEntries();
      for (RXMLAttribute& entry : entries) m_spareAttributes.push_back(std::move(entry));
      continue;
    }
    if (named == nullptr) {
      named = &m_blocksByName.emplace_back();
      named->name = t.m_name;
    }
    SpareBlock& block = named->blocks.emplace_back();
    block.entries = t.m_attributes.TakeEntries(&block.names);
  }
  // The spare tags keep their names: the element read into a spare tag
  // mostly has the name it had (ReadOpeningTag clears it otherwise).
  auto empty = [](RXMLTag& t) {
    t.m_value.clear();
    t.m_children.clear();
    t.m_parent = nullptr;
    t.m_index = 0;
    t.m_escape = true;
    t.m_emptyElement = false;
    t.m_contentStart = 0;
    t.m_contentLength = 0;
  };
  for (RXMLAttribute& entry : m_topEntries) m_spareAttributes.push_back(std::move(entry));
  m_topEntries = tag.m_attributes.TakeEntries(&m_topNames);
  tag.m_name.clear();
  empty(tag);
  for (RXMLTag* t : m_recycleOrder) empty(*t);
  m_spareTags.insert(m_spareTags.end(), m_recycleOrder.rbegin(), m_recycleOrder.rend());
}

RXMLReader::NamedBlocks* RXMLReader::BlocksNamed(std::u16string_view name) {
  for (NamedBlocks& named : m_blocksByName) {
    if (named.name.size() == name.size() &&
        RXMLUnits::SameUnits(named.name.data(), name.data(), name.size()))
      return &named;
  }
  return nullptr;
}

void RXMLReader::AdoptPending(RXMLTag& tag, size_t first) {
  // Most elements of a map file have no children.
  if (first == m_pending.size()) return;
  tag.m_children.reserve(tag.m_children.size() + (m_pending.size() - first));
  for (size_t i = first; i < m_pending.size(); ++i) {
    RXMLTag* child = m_pending[i];
    child->m_parent = &tag;
    child->m_index = static_cast<uint32_t>(tag.m_children.size());
    tag.m_children.push_back(child);
  }
  m_pending.resize(first);
}

bool RXMLDocument::Parse(const std::u16string& text, JobKey job, bool findDeclaration,
                         bool unescape) {
  if (text.empty()) return false;
  return Parse(std::u16string(text), job, findDeclaration, unescape);
}

bool RXMLDocument::Parse(std::u16string&& text, JobKey job, bool findDeclaration, bool unescape) {
  if (text.empty()) return false;
  m_loaded = false;
  m_source = std::move(text);
  m_declaration.clear();
  m_root.m_name.clear();
  m_root.m_value.clear();
  m_root.ClearAttributes();
  m_root.ClearChildren();
  m_root.m_contentStart = 0;
  m_root.m_contentLength = 0;

  if (RStringUtils::Contains(m_source, u"&lt;![CDATA[")) {
    RStringUtils::ReplaceAll(m_source, u"&lt;![CDATA[", u"");
    RStringUtils::ReplaceAll(m_source, u"]]&gt;", u"");
    RStringUtils::ReplaceAll(m_source, u"<[CDATA[", u"");
    RStringUtils::ReplaceAll(m_source, u"]]>", u"");
  }
  RXMLReader reader(m_source, job, unescape);
  if (findDeclaration && !reader.ReadDeclaration(m_declaration)) return false;
  if (!reader.ReadElement(m_root, 0)) return false;
  m_loaded = true;
  return true;
}

bool RXMLDocument::LoadFile(const std::u16string& path, JobKey job, bool findDeclaration,
                            bool unescape) {
  m_loaded = false;
  std::u16string text;
  if (!RFile::ReadTextFileRetry(path, text, kFileTries, kFileRetryPauseMs)) return false;
  return Parse(std::move(text), job, findDeclaration, unescape);
}
