#include "foundation/RXMLStreamOut.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "foundation/RXMLDocument.h"
#include "foundation/RXMLElementWriter.h"
#include "foundation/RXMLTag.h"

namespace {

// Layouts kept at most; a writer of a few element kinds needs a few dozen.
constexpr size_t kMaxLayouts = 512;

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

// Appends a text escaped as RXMLElementWriter escapes it: ASCII with
// nothing to escape is narrowed in one pass ('!' and ']' may start a
// marker the escaping breaks up), anything else takes the general way.
void AppendEscaped(std::u16string_view text, const RStringUtils::XMLEscapeSet& set,
                   std::string& out) {
  const size_t at = out.size();
  out.resize(at + text.size());
  char* to = out.data() + at;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0x80 || set.forms[c] != nullptr || c == u'!' || c == u']') {
      out.resize(at);
      RStringUtils::XMLEscapeAppend(text, set, out);
      return;
    }
    to[i] = static_cast<char>(c);
  }
}

// The typed setters' texts (RXMLTag's formatters, written narrow): ASCII
// that needs no escaping.
template <typename Integer>
void AppendInteger(std::string& out, Integer value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendFloat(std::string& out, float value) {
  char buffer[RStringUtils::kDoubleTextMax];
  out.append(buffer, RStringUtils::DoubleToChars(value, buffer));
}

}  // namespace

RXMLStreamOut::RXMLStreamOut(std::string& out) : m_out(out) {
  // RXMLStreamWriter's escaping: the full set, line breaks escaped in
  // attribute values only.
  RStringUtils::MakeXMLEscapeSet(u"", true, m_attributeSet);
  RStringUtils::MakeXMLEscapeSet(u"", false, m_textSet);
}

RXMLStreamOut::~RXMLStreamOut() = default;

void RXMLStreamOut::Begin(std::u16string_view name) {
  if (m_depth == m_frames.size()) m_frames.emplace_back();
  Frame& frame = m_frames[m_depth++];
  frame.name.assign(name);
  frame.names.clear();
  frame.namesHash = 0;
  frame.nameStarts.clear();
  frame.valueStarts.assign(1, 0);
  frame.values.clear();
  frame.value.clear();
  frame.children.clear();
  // "<!" and "<?" would be read as a comment or an instruction; the rest
  // of the name is looked at as it is written.
  if (!name.empty() && (name[0] == u'!' || name[0] == u'?')) m_failed = true;
}

void RXMLStreamOut::SetValue(std::u16string_view text) {
  if (m_depth > 0) m_frames[m_depth - 1].value.assign(text);
}

RXMLStreamOut::Frame* RXMLStreamOut::StartAttribute(std::u16string_view name) {
  if (m_depth == 0) return nullptr;
  Frame& frame = m_frames[m_depth - 1];
  const auto length = static_cast<uint32_t>(name.size());
  const size_t at = frame.names.size();
  frame.names.resize(at + 2 + length);
  char16_t* to = frame.names.data() + at;
  to[0] = static_cast<char16_t>(length >> 16);
  to[1] = static_cast<char16_t>(length & 0xFFFF);
  if (length > 0) std::memcpy(to + 2, name.data(), length * sizeof(char16_t));
  frame.nameStarts.push_back(static_cast<uint32_t>(at + 2));
  uint64_t mix = length;
  if (length > 0) mix ^= (static_cast<uint64_t>(name[0]) << 24) ^ (static_cast<uint64_t>(name.back()) << 44);
  frame.namesHash = (frame.namesHash ^ mix) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
  return &frame;
}

void RXMLStreamOut::EndAttribute(Frame& frame) {
  frame.valueStarts.push_back(static_cast<uint32_t>(frame.values.size()));
}

void RXMLStreamOut::SetAttribute(std::u16string_view name, std::u16string_view text) {
  if (Frame* frame = StartAttribute(name)) {
    AppendEscaped(text, m_attributeSet, frame->values);
    EndAttribute(*frame);
  }
}

void RXMLStreamOut::SetAttributeBool(std::u16string_view name, bool value) {
  if (Frame* frame = StartAttribute(name)) {
    frame->values += value ? '1' : '0';
    EndAttribute(*frame);
  }
}

void RXMLStreamOut::SetAttributeInt(std::u16string_view name, int value) {
  if (Frame* frame = StartAttribute(name)) {
    AppendInteger(frame->values, value);
    EndAttribute(*frame);
  }
}

void RXMLStreamOut::SetAttributeUInt64(std::u16string_view name, uint64_t value) {
  if (Frame* frame = StartAttribute(name)) {
    AppendInteger(frame->values, value);
    EndAttribute(*frame);
  }
}

void RXMLStreamOut::SetAttributeFloat(std::u16string_view name, float value) {
  if (Frame* frame = StartAttribute(name)) {
    AppendFloat(frame->values, value);
    EndAttribute(*frame);
  }
}

void RXMLStreamOut::SetAttributeColor(std::u16string_view name, const RColorRGBA& color) {
  if (Frame* frame = StartAttribute(name)) {
    std::string& values = frame->values;
    AppendInteger(values, static_cast<unsigned>(color.r));
    for (const uint8_t channel : {color.g, color.b, color.a}) {
      values += ',';
      AppendInteger(values, static_cast<unsigned>(channel));
    }
    EndAttribute(*frame);
  }
}

void RXMLStreamOut::SetAttributePoint(std::u16string_view name, float x, float y) {
  if (Frame* frame = StartAttribute(name)) {
    AppendFloat(frame->values, x);
    frame->values += ',';
    AppendFloat(frame->values, y);
    EndAttribute(*frame);
  }
}

void RXMLStreamOut::SetAttributeRect(std::u16string_view name, float a, float b, float c,
                                     float d) {
  if (Frame* frame = StartAttribute(name)) {
    const float values[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
      if (i > 0) frame->values += ',';
      AppendFloat(frame->values, values[i]);
    }
    EndAttribute(*frame);
  }
}

const RXMLStreamOut::Layout& RXMLStreamOut::LayoutOf(const Frame& frame) {
  const auto [first, last] = m_layouts.equal_range(frame.namesHash);
  for (auto it = first; it != last; ++it) {
    const std::u16string& names = it->second.names;
    if (names.size() == frame.names.size() &&
        std::memcmp(names.data(), frame.names.data(), names.size() * sizeof(char16_t)) == 0)
      return it->second;
  }
  if (m_layouts.size() >= kMaxLayouts) m_layouts.clear();

  const std::u16string_view names = frame.names;
  const auto nameOf = [&](uint32_t i) {
    const uint32_t start = frame.nameStarts[i];
    const uint32_t length = (static_cast<uint32_t>(names[start - 2]) << 16) | names[start - 1];
    return names.substr(start, length);
  };
  // In name order, of equal names the one set last, as a tag keeps them.
  struct Position {
    uint64_t prefix;
    uint32_t index;
  };
  const auto count = static_cast<uint32_t>(frame.nameStarts.size());
  std::vector<Position> positions(count);
  for (uint32_t i = 0; i < count; ++i) positions[i] = {PackedPrefix(nameOf(i)), i};
  std::sort(positions.begin(), positions.end(), [&](const Position& a, const Position& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int order = nameOf(a.index).compare(nameOf(b.index));
    return order != 0 ? order < 0 : a.index < b.index;
  });
  Layout layout;
  layout.names = frame.names;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t index = positions[i].index;
    if (i + 1 < count && positions[i + 1].prefix == positions[i].prefix &&
        nameOf(positions[i + 1].index) == nameOf(index))
      continue;
    layout.order.push_back(index);
    layout.openings += ' ';
    if (!AppendName(nameOf(index), layout.openings)) layout.refused = true;
    layout.openings += "=\"";
    layout.openingEnds.push_back(static_cast<uint32_t>(layout.openings.size()));
  }
  return m_layouts.emplace(frame.namesHash, std::move(layout))->second;
}

void RXMLStreamOut::WriteStartTag(const Frame& frame, std::string& out) {
  out += '<';
  if (!AppendName(frame.name, out)) m_failed = true;
  const Layout& layout = LayoutOf(frame);
  if (layout.refused) m_failed = true;
  // Sized once (at most every value, each with its closing quote), filled
  // by copies, cut to what was written.
  const size_t at = out.size();
  out.resize(at + layout.openings.size() + frame.values.size() + layout.order.size() + 1);
  char* to = out.data() + at;
  uint32_t opening = 0;
  for (size_t i = 0; i < layout.order.size(); ++i) {
    const uint32_t index = layout.order[i];
    const uint32_t openingLength = layout.openingEnds[i] - opening;
    std::memcpy(to, layout.openings.data() + opening, openingLength);
    to += openingLength;
    opening = layout.openingEnds[i];
    const uint32_t valueLength = frame.valueStarts[index + 1] - frame.valueStarts[index];
    std::memcpy(to, frame.values.data() + frame.valueStarts[index], valueLength);
    to += valueLength;
    *to++ = '"';
  }
  *to++ = '>';
  out.resize(static_cast<size_t>(to - out.data()));
}

void RXMLStreamOut::End() {
  if (m_depth == 0) return;
  const Frame& frame = m_frames[m_depth - 1];
  std::string& out = Outer();
  WriteStartTag(frame, out);
  // Whitespace-only text is never written: it is taken for indentation.
  if (!IsXMLWhitespace(frame.value.data(), frame.value.size()))
    AppendEscaped(frame.value, m_textSet, out);
  if (!frame.children.empty()) {
    if (!RXMLText::EndsWithLineBreak(frame.value)) out += "\r\n";
    out += frame.children;
  }
  out += "</";
  AppendName(frame.name, out);
  out += ">\r\n";
  --m_depth;
}

void RXMLStreamOut::AddTag(const RXMLTag& tag) {
  std::string& out = Inner();
  RXMLElementWriter<std::string> writer(out, nullptr, true, u"", 0);
  if (!writer.Element(tag)) m_failed = true;
}

size_t RXMLStreamOut::Mark() const {
  return m_depth > 0 ? m_frames[m_depth - 1].children.size() : m_out.size();
}

void RXMLStreamOut::DropSince(size_t mark) {
  std::string& out = Inner();
  if (mark < out.size()) out.resize(mark);
}
