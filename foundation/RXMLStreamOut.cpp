#include "foundation/RXMLStreamOut.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "foundation/RXMLDocument.h"
#include "foundation/RXMLElementWriter.h"
#include "foundation/RXMLTag.h"
#include "foundation/RXMLUnits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The tree of attribute lists and the element names are dropped (between
// two elements) once they grow past these; a writer of a few element kinds
// needs a few hundred states.
constexpr size_t kMaxStates = 1 << 14;
constexpr size_t kMaxElements = 1 << 10;

// Whether the `count` units at a and b are equal. Most names are 8 to 24
// units: they are compared in two or three overlapping blocks of eight
// whose differences are gathered before one test, so that the branches
// follow the length only.
inline bool SameName(const char16_t* a, const char16_t* b, size_t count) {
#if defined(__SSE2__)
  if (count >= 8) {
    const auto block = [](const char16_t* p) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    __m128i differ = _mm_or_si128(_mm_xor_si128(block(a), block(b)),
                                  _mm_xor_si128(block(a + count - 8), block(b + count - 8)));
    for (size_t i = 8; i + 8 < count; i += 8)
      differ = _mm_or_si128(differ, _mm_xor_si128(block(a + i), block(b + i)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xFFFF;
  }
#endif
  return RXMLUnits::SameUnits(a, b, count);
}

#if defined(__SSE2__)
// Whether all eight units are plain in the full escape set: printable
// ASCII but for the units written as references (" % & ' ( ) + - < >) and
// the two that may end a marker (! ]). PlainTestAgrees checks this against
// a set before it is used for it.
inline bool AllPlain(__m128i units) {
  const auto in = [&](char16_t low, char16_t high) {
    return _mm_and_si128(_mm_cmpgt_epi16(units, _mm_set1_epi16(static_cast<short>(low - 1))),
                         _mm_cmplt_epi16(units, _mm_set1_epi16(static_cast<short>(high + 1))));
  };
  const auto is = [&](char16_t c) {
    return _mm_cmpeq_epi16(units, _mm_set1_epi16(static_cast<short>(c)));
  };
  // Units from 0x8000 compare as negative: outside the printable range.
  __m128i refused = _mm_or_si128(in(u'!', u'"'), in(u'%', u')'));
  refused = _mm_or_si128(refused, _mm_or_si128(is(u'+'), is(u'-')));
  refused = _mm_or_si128(refused, _mm_or_si128(is(u'<'), is(u'>')));
  refused = _mm_or_si128(refused, is(u']'));
  const __m128i plain = _mm_andnot_si128(refused, in(0x20, 0x7E));
  return _mm_movemask_epi8(plain) == 0xFFFF;
}
#endif

// Whether every unit that AllPlain takes for plain is plain in `set`.
bool PlainTestAgrees(const RStringUtils::XMLEscapeSet& set) {
#if defined(__SSE2__)
  for (char16_t c = 0; c < 128; ++c) {
    if (AllPlain(_mm_set1_epi16(static_cast<short>(c))) && !set.plain[c]) return false;
  }
  return true;
#else
  (void)set;
  return false;
#endif
}

uint64_t HashOf(std::u16string_view name, uint64_t seed) {
  uint64_t hash = seed ^ 0xCBF29CE484222325ull;
  for (const char16_t c : name) hash = (hash ^ c) * 0x100000001B3ull;
  return hash;
}

// A name's first four units packed so that integers order as the names
// do: most comparisons of a sort end there.
uint64_t PackedPrefix(std::u16string_view name) {
  uint64_t packed = 0;
  for (size_t i = 0; i < 4; ++i) packed = (packed << 16) | (i < name.size() ? name[i] : 0);
  return packed;
}

// The ASCII units no name may hold (IsXMLNameRefused's).
struct RefusedNameUnits {
  bool refused[128] = {};
  RefusedNameUnits() {
    for (char c : std::string_view("\"'=<>/ \t\r\n")) refused[static_cast<unsigned char>(c)] = true;
  }
};

// Appends a name as UTF-8; false when the reader could not read it back.
// ASCII is narrowed and checked in one pass.
bool AppendName(std::u16string_view name, std::string& out) {
  static const RefusedNameUnits kUnits;
  const size_t at = out.size();
  out.resize(at + name.size());
  char* to = out.data() + at;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    if (c >= 0x80) {
      out.resize(at);
      RStringUtils::AppendUTF8(name, out);
      return !IsXMLNameRefused(name);
    }
    if (kUnits.refused[c]) return false;
    to[i] = static_cast<char>(c);
  }
  return true;
}

// The typed setters' texts (RXMLTag's formatters, written narrow), put at
// `to`; each gives the end of what it put. They are ASCII that needs no
// escaping but for the minus sign, which the escaping writes as a
// reference; a text past `kIntegerRoom` or `kFloatRoom` never comes.
constexpr size_t kIntegerRoom = 32;
constexpr size_t kFloatRoom = RStringUtils::kDoubleTextMax + 8;
constexpr std::string_view kMinus = "&#045;";

char* PutMinus(char* to) {
  std::memcpy(to, kMinus.data(), kMinus.size());
  return to + kMinus.size();
}

// "0" to "255", each with its length in the last byte: most numbers
// written are small, and a copy of four bytes costs less than a division
// per digit.
struct ByteTexts {
  char texts[256][4];
};
constexpr ByteTexts MakeByteTexts() {
  ByteTexts made{};
  for (int v = 0; v < 256; ++v) {
    char* text = made.texts[v];
    int length = 0;
    if (v >= 100) text[length++] = static_cast<char>('0' + v / 100);
    if (v >= 10) text[length++] = static_cast<char>('0' + v / 10 % 10);
    text[length++] = static_cast<char>('0' + v % 10);
    text[3] = static_cast<char>(length);
  }
  return made;
}
constexpr ByteTexts kByteTexts = MakeByteTexts();

// A byte's text at `to`, which has room for four bytes.
inline char* PutByte(char* to, unsigned value) {
  const char* text = kByteTexts.texts[value];
  std::memcpy(to, text, 4);
  return to + text[3];
}

template <typename Integer>
char* PutInteger(char* to, Integer value) {
  if (value >= 0 && value < 256) return PutByte(to, static_cast<unsigned>(value));
  if constexpr (std::is_signed_v<Integer>) {
    if (value < 0) {
      using Unsigned = std::make_unsigned_t<Integer>;
      const auto magnitude = static_cast<Unsigned>(Unsigned(0) - static_cast<Unsigned>(value));
      to = PutMinus(to);
      return std::to_chars(to, to + kIntegerRoom, magnitude).ptr;
    }
  }
  return std::to_chars(to, to + kIntegerRoom, value).ptr;
}

[[gnu::noinline]] char* PutFloatText(char* to, float value) {
  // Whole values, most of what is stored, as DoubleToChars writes them
  // (-0 keeps its sign there: it takes the general way).
  if (value > -16777216.0f && value < 16777216.0f) {
    const auto whole = static_cast<int32_t>(value);
    if (static_cast<float>(whole) == value && (whole != 0 || !std::signbit(value)))
      return PutInteger(to, whole);
  }
  char text[RStringUtils::kDoubleTextMax];
  const size_t size = RStringUtils::DoubleToChars(value, text);
  size_t from = 0;
  if (size > 0 && text[0] == '-') {
    to = PutMinus(to);
    from = 1;
  }
  std::memcpy(to, text + from, size - from);
  return to + size - from;
}

// Whole values from 0 to 255 (the bits of a float without its sign order
// as the values do: -0, NaN and anything larger fail the test) are taken
// from the table here, the rest by PutFloatText.
inline char* PutFloat(char* to, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  constexpr uint32_t k256Bits = 0x43800000;  // 256.0f
  if (bits < k256Bits) {
    const auto whole = static_cast<uint32_t>(value);
    if (static_cast<float>(whole) == value) return PutByte(to, whole);
  }
  return PutFloatText(to, value);
}

constexpr size_t kColorRoom = 16;

char* PutColor(char* to, const RColorRGBA& color) {
  to = PutByte(to, color.r);
  *to++ = ',';
  to = PutByte(to, color.g);
  *to++ = ',';
  to = PutByte(to, color.b);
  *to++ = ',';
  return PutByte(to, color.a);
}

// Copies `count` bytes a block at a time, the first block without a test
// (most values fit in 16 bytes, most attribute openings in 32): both sides
// have room for a block past `count`.
template <size_t kBlock>
inline void CopyShort(char* to, const char* from, size_t count) {
  std::memcpy(to, from, kBlock);
  for (size_t k = kBlock; k < count; k += kBlock) std::memcpy(to + k, from + k, kBlock);
}
constexpr size_t kValueBlock = 16;
constexpr size_t kOpeningBlock = 32;
// How far past what it writes a start tag's copies may reach.
constexpr size_t kCopySlack = kOpeningBlock;

}  // namespace

RXMLStreamOut::RXMLStreamOut(std::string& out, const std::u16string& escapeList)
    : m_out(out), m_escapeList(escapeList) {
  // As RXMLDocument::SaveFile escapes with that list: line breaks escaped
  // in attribute values only.
  RStringUtils::MakeXMLEscapeSet(escapeList, true, m_attributeSet);
  RStringUtils::MakeXMLEscapeSet(escapeList, false, m_textSet);
  m_fastAttributes = PlainTestAgrees(m_attributeSet);
  m_fastText = PlainTestAgrees(m_textSet);
}

RXMLStreamOut::~RXMLStreamOut() = default;

void RXMLStreamOut::Bytes::Grow(size_t count) {
  const size_t capacity = std::max(m_capacity * 2, m_size + count + kSlack + 256);
  // Zeroed once, so that a copy's overrun never reads what was not written.
  auto data = std::make_unique<char[]>(capacity);
  if (m_size > 0) std::memcpy(data.get(), m_data.get(), m_size);
  m_data = std::move(data);
  m_capacity = capacity;
}

void RXMLStreamOut::Starts::Grow() {
  const uint32_t capacity = std::max<uint32_t>(2 * m_capacity, 32);
  auto data = std::make_unique<uint32_t[]>(capacity);
  if (m_size > 0) std::memcpy(data.get(), m_data.get(), m_size * sizeof(uint32_t));
  m_data = std::move(data);
  m_capacity = capacity;
}

void RXMLStreamOut::AppendEscaped(Bytes& out, std::u16string_view text,
                                  const RStringUtils::XMLEscapeSet& set, bool fast) {
  const size_t count = text.size();
  const char16_t* from = text.data();
  // A plain unit is one byte: the plain start takes at most `count`.
  char* to = out.Room(count);
  size_t i = 0;
#if defined(__SSE2__)
  if (fast) {
    for (; i + 8 <= count; i += 8) {
      const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
      if (!AllPlain(units)) break;
      _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(units, units));
    }
  }
#else
  (void)fast;
#endif
  for (; i < count && from[i] < 0x80 && set.plain[from[i]]; ++i) to[i] = static_cast<char>(from[i]);
  out.SetEnd(to + i);
  if (i == count) return;
  // What follows a plain unit escapes as it would in the whole text: only
  // '!' and ']' look at the unit before them, and only for '<' and ']'.
  m_escaped.clear();
  RStringUtils::XMLEscapeAppend(text.substr(i), set, m_escaped);
  out.Append(m_escaped.data(), m_escaped.size());
}

void RXMLStreamOut::Reset() {
  m_names.clear();
  m_elements.clear();
  m_elementIndex.clear();
  m_lastTop = kNone;
  m_firstTop = Guess();
  m_states.clear();
  m_transitions.clear();
  m_layouts.clear();
}

uint32_t RXMLStreamOut::NewState(std::u16string_view name, uint32_t from) {
  const auto index = static_cast<uint32_t>(m_states.size());
  const uint32_t start = KeepName(name);
  State& state = m_states.emplace_back();
  state.nameStart = start;
  state.nameLength = static_cast<uint32_t>(name.size());
  state.from = from;
  return index;
}

uint32_t RXMLStreamOut::KeepName(std::u16string_view name) {
  const auto start = static_cast<uint32_t>(m_names.size());
  m_names.append(name);
  return start;
}

inline bool RXMLStreamOut::IsName(uint32_t start, uint32_t length,
                                  std::u16string_view name) const {
  return length == name.size() && SameName(m_names.data() + start, name.data(), length);
}

uint32_t RXMLStreamOut::ElementOf(std::u16string_view name) {
  // The previous sibling, or (the first child) the parent, holds the guess.
  uint32_t previous = m_lastTop;
  uint32_t parent = kNone;
  if (m_top) {
    previous = m_top->lastChild;
    parent = m_top->element;
  }
  const auto holder = [&]() -> Guess& {
    if (previous != kNone) return m_elements[previous].nextSibling;
    return parent != kNone ? m_elements[parent].firstChild : m_firstTop;
  };
  const auto is = [&](uint32_t element) {
    return element != kNone &&
           IsName(m_elements[element].nameStart, m_elements[element].nameLength, name);
  };
  const Guess guess = holder();
  uint32_t found = guess.first;
  if (!is(found)) {
    // The two most recent, for a place where two kinds take turns.
    found = is(guess.second) ? guess.second : FindOrAddElement(name);
    holder() = {found, guess.first};
  }
  (m_top ? m_top->lastChild : m_lastTop) = found;
  return found;
}

uint32_t RXMLStreamOut::FindOrAddElement(std::u16string_view name) {
  const uint64_t hash = HashOf(name, 0);
  const auto [first, last] = m_elementIndex.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    const Element& element = m_elements[it->second];
    if (IsName(element.nameStart, element.nameLength, name)) return it->second;
  }
  const auto index = static_cast<uint32_t>(m_elements.size());
  const uint32_t start = KeepName(name);
  Element& element = m_elements.emplace_back();
  element.nameStart = start;
  element.nameLength = static_cast<uint32_t>(name.size());
  // "<!" and "<?" would be read as a comment or an instruction.
  std::string written;
  element.refused = !AppendName(name, written) ||
                    (!name.empty() && (name[0] == u'!' || name[0] == u'?'));
  element.opening = "<" + written;
  element.closing = "</" + written + ">\r\n";
  element.openingLength = static_cast<uint32_t>(element.opening.size());
  element.closingLength = static_cast<uint32_t>(element.closing.size());
  element.opening.append(kOpeningBlock, '\0');
  element.closing.append(kOpeningBlock, '\0');
  element.root = NewState(u"", kNone);
  m_elementIndex.emplace(hash, index);
  return index;
}

uint32_t RXMLStreamOut::Step(uint32_t from, std::u16string_view name) {
  const uint64_t hash = HashOf(name, from);
  const auto [first, last] = m_transitions.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    const State& state = m_states[it->second];
    if (state.from == from && IsName(state.nameStart, state.nameLength, name))
      return m_states[from].next = it->second;
  }
  const uint32_t made = NewState(name, from);
  m_transitions.emplace(hash, made);
  return m_states[from].next = made;
}

void RXMLStreamOut::Begin(std::u16string_view name) {
  if (m_depth == 0 && (m_states.size() > kMaxStates || m_elements.size() > kMaxElements)) Reset();
  if (m_top) Seal(*m_top);
  const uint32_t element = ElementOf(name);
  if (m_elements[element].refused) m_failed = true;
  if (m_depth == m_frames.size()) m_frames.emplace_back();
  Frame& frame = m_frames[m_depth++];
  m_top = &frame;
  frame.element = element;
  frame.lastChild = kNone;
  frame.state = m_elements[element].root;
  frame.ordered = false;
  frame.valueStarts.Reset();
  frame.values.Clear();
  frame.text.Clear();
  frame.textWritten = false;
  frame.textEndsLine = false;
  frame.tagStart = m_released + m_out.size();
  frame.headEnd = 0;
  frame.sealed = false;
  frame.stale = false;
}

void RXMLStreamOut::SetValue(std::u16string_view text) {
  if (!m_top) return;
  Frame& frame = *m_top;
  frame.text.Clear();
  // Whitespace-only text is never written: it is taken for indentation.
  frame.textWritten = !IsXMLWhitespace(text.data(), text.size());
  frame.textEndsLine = !text.empty() && (text.back() == u'\r' || text.back() == u'\n');
  if (frame.textWritten) AppendEscaped(frame.text, text, m_textSet, m_fastText);
  if (frame.sealed) frame.stale = true;
}

void RXMLStreamOut::Unorder(Frame& frame) {
  uint32_t start = 0;
  for (const uint32_t end : frame.orderedEnds) {
    frame.state =
        Step(frame.state, std::u16string_view(frame.orderedNames).substr(start, end - start));
    start = end;
  }
  frame.ordered = false;
}

inline RXMLStreamOut::Frame* RXMLStreamOut::StartAttribute(std::u16string_view name) {
  if (!m_top) return nullptr;
  Frame& frame = *m_top;
  if (frame.ordered) [[unlikely]] Unorder(frame);
  // The name that came next last time, most often the same.
  const uint32_t next = m_states[frame.state].next;
  if (next != kNone && IsName(m_states[next].nameStart, m_states[next].nameLength, name))
      [[likely]] {
    frame.state = next;
  } else {
    frame.state = Step(frame.state, name);
  }
  return &frame;
}

void RXMLStreamOut::EndAttribute(Frame& frame) {
  frame.valueStarts.Add(static_cast<uint32_t>(frame.values.Size()));
  if (frame.sealed) frame.stale = true;
}

void RXMLStreamOut::SetAttribute(std::u16string_view name, std::u16string_view text) {
  if (Frame* frame = StartAttribute(name)) {
    AppendEscaped(frame->values, text, m_attributeSet, m_fastAttributes);
    EndAttribute(*frame);
  }
}

RXMLStreamOut::Frame* RXMLStreamOut::StartOrderedAttribute(std::u16string_view name) {
  Frame& frame = *m_top;
  if (frame.valueStarts.size() == 1) {
    // The first attribute: what an element before left is cleared here.
    frame.orderedNames.clear();
    frame.orderedEnds.clear();
    frame.orderedOpenings.Clear();
    frame.orderedOpeningStarts.Reset();
    frame.orderedRefused = false;
  } else {
    if (!frame.ordered) return nullptr;
    // The name given last.
    const size_t count = frame.orderedEnds.size();
    const uint32_t start = count >= 2 ? frame.orderedEnds[count - 2] : 0;
    if (!(std::u16string_view(frame.orderedNames).substr(start) < name)) return nullptr;
  }
  frame.ordered = true;
  frame.orderedNames.append(name);
  frame.orderedEnds.push_back(static_cast<uint32_t>(frame.orderedNames.size()));
  // Its opening as a layout's: after the first, the quote that ends the
  // value before. A plain ASCII name is narrowed here, another by AppendName.
  const bool after = frame.orderedOpeningStarts.size() > 1;
  char* to = frame.orderedOpenings.Room(name.size() + 4);
  if (after) *to++ = '"';
  *to++ = ' ';
  static const RefusedNameUnits kUnits;
  size_t i = 0;
  for (; i < name.size() && name[i] < 0x80 && !kUnits.refused[name[i]]; ++i)
    to[i] = static_cast<char>(name[i]);
  if (i == name.size()) {
    to += i;
    to[0] = '=';
    to[1] = '"';
    frame.orderedOpenings.SetEnd(to + 2);
  } else {
    frame.orderedOpenings.SetEnd(to);
    m_escaped.clear();
    if (!AppendName(name, m_escaped)) frame.orderedRefused = true;
    m_escaped += "=\"";
    frame.orderedOpenings.Append(m_escaped.data(), m_escaped.size());
  }
  frame.orderedOpeningStarts.Add(static_cast<uint32_t>(frame.orderedOpenings.Size()));
  return &frame;
}

void RXMLStreamOut::SetOrderedAttribute(std::u16string_view name, std::u16string_view text) {
  if (!m_top) return;
  if (Frame* frame = StartOrderedAttribute(name)) {
    AppendEscaped(frame->values, text, m_attributeSet, m_fastAttributes);
    EndAttribute(*frame);
  } else {
    // Out of order, or after attributes of the usual kind: sorted with them.
    SetAttribute(name, text);
  }
}

void RXMLStreamOut::SetOrderedAttributeFloat(std::u16string_view name, float value) {
  if (!m_top) return;
  if (Frame* frame = StartOrderedAttribute(name)) {
    frame->values.SetEnd(PutFloat(frame->values.Room(kFloatRoom), value));
    EndAttribute(*frame);
  } else {
    SetAttributeFloat(name, value);
  }
}

void RXMLStreamOut::SetOrderedAttributeColor(std::u16string_view name, const RColorRGBA& color) {
  if (!m_top) return;
  if (Frame* frame = StartOrderedAttribute(name)) {
    frame->values.SetEnd(PutColor(frame->values.Room(kColorRoom), color));
    EndAttribute(*frame);
  } else {
    SetAttributeColor(name, color);
  }
}

void RXMLStreamOut::SetAttributeBool(std::u16string_view name, bool value) {
  if (Frame* frame = StartAttribute(name)) {
    char* to = frame->values.Room(1);
    *to++ = value ? '1' : '0';
    frame->values.SetEnd(to);
    EndAttribute(*frame);
  }
}

void RXMLStreamOut::SetAttributeInt(std::u16string_view name, int value) {
  if (Frame* frame = StartAttribute(name)) {
    frame->values.SetEnd(PutInteger(frame->values.Room(kIntegerRoom), value));
    EndAttribute(*frame);
  }
}

void RXMLStreamOut::SetAttributeUInt64(std::u16string_view name, uint64_t value) {
  if (Frame* frame = StartAttribute(name)) {
    frame->values.SetEnd(PutInteger(frame->values.Room(kIntegerRoom), value));
    EndAttribute(*frame);
  }
}

void RXMLStreamOut::SetAttributeFloat(std::u16string_view name, float value) {
  if (Frame* frame = StartAttribute(name)) {
    frame->values.SetEnd(PutFloat(frame->values.Room(kFloatRoom), value));
    EndAttribute(*frame);
  }
}

void RXMLStreamOut::SetAttributeColor(std::u16string_view name, const RColorRGBA& color) {
  if (Frame* frame = StartAttribute(name)) {
    frame->values.SetEnd(PutColor(frame->values.Room(kColorRoom), color));
    EndAttribute(*frame);
  }
}

void RXMLStreamOut::SetAttributePoint(std::u16string_view name, float x, float y) {
  if (Frame* frame = StartAttribute(name)) {
    char* to = PutFloat(frame->values.Room(2 * kFloatRoom + 1), x);
    *to++ = ',';
    frame->values.SetEnd(PutFloat(to, y));
    EndAttribute(*frame);
  }
}

void RXMLStreamOut::SetAttributeRect(std::u16string_view name, float a, float b, float c,
                                     float d) {
  if (Frame* frame = StartAttribute(name)) {
    const float values[4] = {a, b, c, d};
    char* to = frame->values.Room(4 * kFloatRoom + 3);
    for (int i = 0; i < 4; ++i) {
      if (i > 0) *to++ = ',';
      to = PutFloat(to, values[i]);
    }
    frame->values.SetEnd(to);
    EndAttribute(*frame);
  }
}

const RXMLStreamOut::Layout& RXMLStreamOut::LayoutOf(uint32_t state) {
  if (m_states[state].layout != kNone) return m_layouts[m_states[state].layout];
  // The names in the order they were set: the path from the root.
  std::vector<std::u16string_view> names;
  for (uint32_t at = state; m_states[at].from != kNone; at = m_states[at].from)
    names.push_back(NameAt(m_states[at].nameStart, m_states[at].nameLength));
  std::reverse(names.begin(), names.end());

  // In name order, of equal names the one set last, as a tag keeps them.
  struct Position {
    uint64_t prefix;
    uint32_t index;
  };
  const auto count = static_cast<uint32_t>(names.size());
  std::vector<Position> positions(count);
  for (uint32_t i = 0; i < count; ++i) positions[i] = {PackedPrefix(names[i]), i};
  std::sort(positions.begin(), positions.end(), [&](const Position& a, const Position& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int order = names[a.index].compare(names[b.index]);
    return order != 0 ? order < 0 : a.index < b.index;
  });
  Layout layout;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t index = positions[i].index;
    if (i + 1 < count && names[positions[i + 1].index] == names[index]) continue;
    const auto start = static_cast<uint32_t>(layout.openings.size());
    // Each opening closes the value before it.
    layout.openings += layout.items.empty() ? " " : "\" ";
    if (!AppendName(names[index], layout.openings)) layout.refused = true;
    layout.openings += "=\"";
    layout.items.push_back({index, start, static_cast<uint32_t>(layout.openings.size()) - start});
  }
  // A block past the end, for the copies to overrun.
  layout.openings.append(kOpeningBlock, '\0');
  m_states[state].layout = static_cast<uint32_t>(m_layouts.size());
  return m_layouts.emplace_back(std::move(layout));
}

void RXMLStreamOut::WriteHead(const Frame& frame, bool beforeChildren, bool closing,
                              std::string& out) {
  const Element& element = m_elements[frame.element];
  // The attributes' openings as a layout's, in the order they are written,
  // each one's value the one set at `index`.
  const char* openings = nullptr;
  const uint32_t* openingStarts = nullptr;
  const Layout* layout = nullptr;
  size_t openingsSize = 0;
  if (frame.ordered) {
    if (frame.orderedRefused) m_failed = true;
    openings = frame.orderedOpenings.Data();
    openingStarts = frame.orderedOpeningStarts.data();
    openingsSize = frame.orderedOpenings.Size();
  } else if (frame.valueStarts.size() > 1) {
    // Made once per list of names: most elements find theirs here.
    const uint32_t made = m_states[frame.state].layout;
    layout = made != kNone ? &m_layouts[made] : &LayoutOf(frame.state);
    if (layout->refused) m_failed = true;
    openings = layout->openings.data();
    openingsSize = layout->openings.size();
  }
  // Sized once (the tags, every value, the text and a block for the
  // copies to overrun), filled by copies, cut to what was written.
  const size_t at = out.size();
  out.resize(at + element.openingLength + openingsSize + frame.values.Size() + 2 +
             frame.text.Size() + 2 + (closing ? element.closingLength : 0) + kCopySlack);
  char* to = out.data() + at;
  CopyShort<kOpeningBlock>(to, element.opening.data(), element.openingLength);
  to += element.openingLength;
  const char* values = frame.values.Data();
  const uint32_t* starts = frame.valueStarts.data();
  if (openingStarts) {
    const size_t count = frame.valueStarts.size() - 1;
    for (size_t i = 0; i < count; ++i) {
      const uint32_t openingLength = openingStarts[i + 1] - openingStarts[i];
      CopyShort<kValueBlock>(to, openings + openingStarts[i], openingLength);
      to += openingLength;
      const uint32_t valueLength = starts[i + 1] - starts[i];
      CopyShort<kValueBlock>(to, values + starts[i], valueLength);
      to += valueLength;
    }
    *to++ = '"';
  } else if (layout) {
    for (const Layout::Item& item : layout->items) {
      CopyShort<kOpeningBlock>(to, openings + item.openingStart, item.openingLength);
      to += item.openingLength;
      const uint32_t valueLength = starts[item.index + 1] - starts[item.index];
      CopyShort<kValueBlock>(to, values + starts[item.index], valueLength);
      to += valueLength;
    }
    *to++ = '"';
  }
  *to++ = '>';
  if (frame.textWritten) {
    CopyShort<kValueBlock>(to, frame.text.Data(), frame.text.Size());
    to += frame.text.Size();
  }
  if (beforeChildren && !frame.textEndsLine) {
    *to++ = '\r';
    *to++ = '\n';
  }
  if (closing) {
    CopyShort<kOpeningBlock>(to, element.closing.data(), element.closingLength);
    to += element.closingLength;
  }
  out.resize(static_cast<size_t>(to - out.data()));
}

void RXMLStreamOut::Seal(Frame& frame) {
  if (frame.sealed) return;
  // Nothing was written since the element began.
  WriteHead(frame, true, false, m_out);
  frame.headEnd = m_released + m_out.size();
  frame.sealed = true;
}

void RXMLStreamOut::End() {
  if (!m_top) return;
  Frame& frame = *m_top;
  if (!frame.sealed) {
    // No child: the start tag, the text and the end tag in one write.
    WriteHead(frame, false, true, m_out);
    --m_depth;
    m_top = m_depth > 0 ? &m_frames[m_depth - 1] : nullptr;
    return;
  }
  if (m_released + m_out.size() == frame.headEnd) {
    // Its children were all dropped: no line break before them.
    if (frame.tagStart < m_released) {
      m_failed = true;
    } else {
      m_out.resize(frame.tagStart - m_released);
      WriteHead(frame, false, false, m_out);
    }
  } else if (frame.stale) {
    if (frame.tagStart < m_released) {
      m_failed = true;
    } else {
      std::string head;
      WriteHead(frame, true, false, head);
      m_out.replace(frame.tagStart - m_released, frame.headEnd - frame.tagStart, head);
    }
  }
  const Element& element = m_elements[frame.element];
  m_out.append(element.closing.data(), element.closingLength);
  --m_depth;
  m_top = m_depth > 0 ? &m_frames[m_depth - 1] : nullptr;
}

void RXMLStreamOut::AddTag(const RXMLTag& tag) {
  if (m_top) Seal(*m_top);
  if (!m_tagWriter)
    m_tagWriter = std::make_unique<RXMLElementWriter<std::string>>(m_out, nullptr, true,
                                                                   m_escapeList, 0);
  if (!m_tagWriter->Element(tag)) m_failed = true;
}

void RXMLStreamOut::AddTagEscaped(const RXMLTag& tag, const std::u16string& escapeList) {
  if (m_top) Seal(*m_top);
  RXMLElementWriter<std::string> writer(m_out, nullptr, true, escapeList, 0);
  if (!writer.Element(tag)) m_failed = true;
}

void RXMLStreamOut::AddMarkup(std::string_view utf8) {
  if (m_top) Seal(*m_top);
  m_out.append(utf8);
}

size_t RXMLStreamOut::Mark() const {
  const size_t end = m_released + m_out.size();
  if (m_depth == 0) return end;
  const Frame& frame = m_frames[m_depth - 1];
  return frame.sealed ? end - frame.headEnd : 0;
}

void RXMLStreamOut::DropSince(size_t mark) {
  const size_t end = m_released + m_out.size();
  size_t to = mark;
  if (m_depth > 0) {
    const Frame& frame = m_frames[m_depth - 1];
    if (!frame.sealed) return;
    to = frame.headEnd + mark;
  }
  if (to >= end) return;
  if (to < m_released) {
    m_failed = true;
    return;
  }
  m_out.resize(to - m_released);
}
