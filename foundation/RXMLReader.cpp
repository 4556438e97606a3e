// The tolerant reader of the program's XML files.
//
// It reads what the writer produces and a practical subset of foreign XML.
// Outside it: document type declarations and character-data sections (a
// "<!" token always runs to the next "-->"), and mixed content, of which
// only the text before the first child is kept. Processing instructions are
// skipped; comments are skipped wherever an element or an end tag may
// stand.
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"

class RXMLReader {
 public:
  RXMLReader(const std::u16string& text, RXMLDocument::JobKey job, bool unescape)
      : m_text(text), m_job(job), m_unescape(unescape) {}

  bool ReadDeclaration(std::u16string& declaration);
  bool ReadElement(RXMLTag& tag, uint32_t depth);

 private:
  struct Token {
    size_t start = 0;
    size_t end = 0;  // index of the closing '>'
    size_t Length() const { return end - start + 1; }
  };

  bool ReadToken(Token& token, bool skipInstructions);
  bool IsComment(const Token& token) const;
  bool ReadNonComment(Token& token);
  bool ReadStartTag(const Token& token, RXMLTag& tag);
  bool ReadAttributes(size_t from, size_t to, RXMLTag& tag);
  bool ReadAttributeList(size_t from, size_t to,
                         std::vector<RXMLAttribute>& entries) const;
  bool Closes(const Token& open, const Token& close) const;
  bool ReportProgress() const;
  char16_t At(size_t i) const { return m_text[i]; }

  void AdoptPending(RXMLTag& tag, size_t first);

  const std::u16string& m_text;
  RXMLDocument::JobKey m_job;
  bool m_unescape;
  size_t m_pos = 0;
  // Children read but not yet handed to their parent.
  std::vector<RXMLTag*> m_pending;
  // The attributes of the start tag being read.
  std::vector<RXMLAttribute> m_attributes;
};

bool RXMLReader::ReadToken(Token& token, bool skipInstructions) {
  const size_t n = m_text.size();
  size_t i = m_pos;
  while (true) {
    while (i < n && At(i) != u'<') ++i;
    if (i + 1 >= n) return false;
    if (skipInstructions && At(i + 1) == u'?') {
      ++i;
      continue;
    }
    break;
  }
  token.start = i;
  if (At(i + 1) == u'!') {
    // Comments (and anything else that starts "<!") run to "-->".
    for (size_t j = i + 2; j < n; ++j) {
      if (At(j) == u'>' && At(j - 1) == u'-' && At(j - 2) == u'-') {
        token.end = j;
        m_pos = j + 1;
        return true;
      }
    }
    return false;
  }
  bool quoted = false;
  for (size_t j = i + 1; j < n; ++j) {
    const char16_t c = At(j);
    if (c == u'"') {
      quoted = !quoted;
    } else if (c == u'>' && !quoted) {
      token.end = j;
      m_pos = j + 1;
      return true;
    }
  }
  return false;
}

bool RXMLReader::IsComment(const Token& token) const {
  return token.Length() >= 4 && m_text.compare(token.start, 4, u"<!--") == 0;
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
        m_text.compare(token.start + 2, 3, u"xml") == 0) {
      declaration = m_text.substr(token.start, length);
      return true;
    }
  }
  return false;
}

bool RXMLReader::ReadStartTag(const Token& token, RXMLTag& tag) {
  if (At(token.start) != u'<' || At(token.end) != u'>') return false;
  size_t end = token.end;  // one past the last character of name and attributes
  if (end > token.start + 1 && At(end - 1) == u'/') --end;
  size_t nameEnd = token.start + 1;
  while (nameEnd < end && At(nameEnd) != u' ' && At(nameEnd) != u'\t') ++nameEnd;
  tag.m_name.assign(m_text, token.start + 1, nameEnd - token.start - 1);
  // A name that could not be written back as read is refused.
  if (IsXMLNameRefused(tag.m_name)) return false;
  return ReadAttributes(nameEnd, end, tag);
}

bool RXMLReader::ReadAttributes(size_t from, size_t to, RXMLTag& tag) {
  // A later namesake replaces the value; the map sorts them once.
  m_attributes.clear();
  const bool read = ReadAttributeList(from, to, m_attributes);
  if (!m_attributes.empty()) tag.m_attributes.AssignFrom(m_attributes);
  return read;
}

bool RXMLReader::ReadAttributeList(size_t from, size_t to,
                                   std::vector<RXMLAttribute>& entries) const {
  size_t i = from;
  while (true) {
    while (i < to && (At(i) == u' ' || At(i) == u'\t')) ++i;
    if (i >= to) return true;
    size_t equals = i;
    while (equals < to && At(equals) != u'=') ++equals;
    if (equals >= to) return true;
    const std::u16string_view name(m_text.data() + i, equals - i);
    if (IsXMLNameRefused(name)) return false;
    const size_t open = equals + 1;
    if (open >= to || (At(open) != u'"' && At(open) != u'\'')) return false;
    size_t close = open + 1;
    while (close < to && At(close) != At(open)) ++close;
    if (close >= to) return false;
    std::u16string value = m_text.substr(open + 1, close - open - 1);
    if (m_unescape) RStringUtils::XMLUnescape(value);
    entries.push_back(RXMLAttribute{std::u16string(name), std::move(value)});
    i = close + 1;
  }
}

// The closing name must match the start of the opening token; the reader
// has always been this lenient about what follows it.
bool RXMLReader::Closes(const Token& open, const Token& close) const {
  if (open.Length() + 1 < close.Length()) return false;
  if (close.Length() < 3 || At(close.start + 1) != u'/') return false;
  const size_t nameLength = close.Length() - 3;
  return m_text.compare(close.start + 2, nameLength, m_text, open.start + 1, nameLength) == 0;
}

// False when the job asked to cancel.
bool RXMLReader::ReportProgress() const {
  if (!m_job || m_pos % 500 != 0) return true;
  if (RProcessInterface::IsCanceled(m_job)) return false;
  const float percent = static_cast<float>(m_pos) * 100.0f / static_cast<float>(m_text.size());
  RProcessInterface::SetProgress(m_job, static_cast<int32_t>(percent));
  return true;
}

bool RXMLReader::ReadElement(RXMLTag& tag, uint32_t depth) {
  if (depth >= RXMLDocument::kMaxDepth) return false;
  Token open;
  if (!ReadNonComment(open)) return false;
  tag.m_contentStart = static_cast<uint32_t>(open.end + 1);
  if (At(open.start + 1) == u'/') return false;
  if (At(open.end - 1) == u'/') return ReadStartTag(open, tag);
  if (!ReadStartTag(open, tag)) return false;

  const size_t textEnd = m_text.find(u'<', m_pos);
  if (textEnd != std::u16string::npos && textEnd > m_pos) {
    // Indentation holds no reference, so it is recognised before any copy.
    if (!IsXMLWhitespace(m_text.data() + m_pos, textEnd - m_pos)) {
      std::u16string text = m_text.substr(m_pos, textEnd - m_pos);
      if (m_unescape) RStringUtils::XMLUnescape(text);
      if (IsXMLWhitespace(text.data(), text.size())) text.clear();
      tag.m_value = std::move(text);
    }
    m_pos = textEnd;
  }

  // The children are gathered on a stack shared by all levels and handed
  // to the tag at the end in one block, also when the parse fails there.
  const size_t firstChild = m_pending.size();
  Token next;
  bool read = false;
  while (true) {
    if (!ReadNonComment(next)) break;
    if (Closes(open, next)) {
      tag.m_contentLength = static_cast<uint32_t>(next.start - tag.m_contentStart);
      read = true;
      break;
    }
    // Anything else starts a child; read it again as the child's start tag.
    m_pos = next.start;
    RXMLTag* child = new RXMLTag();
    m_pending.push_back(child);
    if (!ReadElement(*child, depth + 1)) break;
  }
  AdoptPending(tag, firstChild);
  return read && ReportProgress();
}

void RXMLReader::AdoptPending(RXMLTag& tag, size_t first) {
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
