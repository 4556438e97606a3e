#include "foundation/RXMLStreamOut.h"

#include <algorithm>
#include <string_view>

#include "foundation/RXMLDocument.h"
#include "foundation/RXMLElementWriter.h"
#include "foundation/RXMLTag.h"

namespace {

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
  frame.text.assign(name);
  frame.nameLength = static_cast<uint32_t>(name.size());
  frame.attributes.clear();
  frame.value.clear();
  frame.children.clear();
  // "<!" and "<?" would be read as a comment or an instruction; the rest
  // of the name is looked at as it is written.
  if (!name.empty() && (name[0] == u'!' || name[0] == u'?')) m_failed = true;
}

void RXMLStreamOut::SetValue(std::u16string_view text) {
  if (m_depth > 0) m_frames[m_depth - 1].value.assign(text);
}

void RXMLStreamOut::SetAttribute(std::u16string_view name, std::u16string_view text) {
  if (m_depth == 0) return;
  Frame& frame = m_frames[m_depth - 1];
  Attribute attribute;
  attribute.name = static_cast<uint32_t>(frame.text.size());
  attribute.nameLength = static_cast<uint32_t>(name.size());
  frame.text.append(name);
  attribute.value = static_cast<uint32_t>(frame.text.size());
  attribute.valueLength = static_cast<uint32_t>(text.size());
  frame.text.append(text);
  frame.attributes.push_back(attribute);
}

void RXMLStreamOut::WriteStartTag(const Frame& frame, std::string& out) {
  const std::u16string_view text = frame.text;
  const auto nameOf = [&](const Attribute& a) { return text.substr(a.name, a.nameLength); };
  out += '<';
  if (!AppendName(text.substr(0, frame.nameLength), out)) m_failed = true;
  // In name order, of equal names the one set last, as a tag keeps them.
  const size_t count = frame.attributes.size();
  m_order.resize(count);
  bool sorted = true;
  for (size_t i = 0; i < count; ++i) {
    m_order[i] = {PackedPrefix(nameOf(frame.attributes[i])), static_cast<uint32_t>(i)};
    if (i > 0 && sorted) {
      const Position& before = m_order[i - 1];
      sorted = before.prefix < m_order[i].prefix ||
               (before.prefix == m_order[i].prefix &&
                nameOf(frame.attributes[i - 1]) < nameOf(frame.attributes[i]));
    }
  }
  if (!sorted) {
    std::sort(m_order.begin(), m_order.end(), [&](const Position& a, const Position& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      const int order = nameOf(frame.attributes[a.index]).compare(nameOf(frame.attributes[b.index]));
      return order != 0 ? order < 0 : a.index < b.index;
    });
  }
  for (size_t i = 0; i < count; ++i) {
    const Attribute& attribute = frame.attributes[m_order[i].index];
    if (i + 1 < count && m_order[i + 1].prefix == m_order[i].prefix &&
        nameOf(frame.attributes[m_order[i + 1].index]) == nameOf(attribute))
      continue;
    out += ' ';
    if (!AppendName(nameOf(attribute), out)) m_failed = true;
    out += "=\"";
    AppendEscaped(text.substr(attribute.value, attribute.valueLength), m_attributeSet, out);
    out += '"';
  }
  out += '>';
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
  AppendName(std::u16string_view(frame.text).substr(0, frame.nameLength), out);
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
