// The document itself and the writer of the program's XML text form.
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"

namespace {

bool EndsWithLineBreak(const std::u16string& text) {
  return !text.empty() && (text.back() == u'\r' || text.back() == u'\n');
}

class XMLWriter {
 public:
  XMLWriter(std::u16string& out, RXMLDocument::JobKey job, bool escape,
            const std::u16string& escapeList, uint32_t total)
      : m_out(out), m_job(job), m_escape(escape), m_escapeList(escapeList), m_total(total) {}

  void StartTag(const RXMLTag& tag) {
    m_out += u'<';
    m_out += tag.GetName();
    for (const auto& entry : tag.GetAttributes()) {
      m_out += u' ';
      m_out += entry.second.name;
      m_out += u"=\"";
      Value(tag, entry.second.value, true);
      m_out += u'"';
    }
    m_out += u'>';
  }

  // Whitespace-only text is never written: it is taken for indentation.
  void Text(const RXMLTag& tag) {
    const std::u16string& text = tag.GetValue();
    if (!IsXMLWhitespace(text.data(), text.size())) Value(tag, text, false);
  }

  void EndTag(const RXMLTag& tag) {
    m_out += u"</";
    m_out += tag.GetName();
    m_out += u">\r\n";
  }

  // Writes the children of a tag that has some; false when the job was
  // cancelled.
  bool Children(const RXMLTag& parent) {
    for (uint32_t i = 0; i < parent.GetChildCount(); ++i) {
      const RXMLTag& child = *parent.GetChildAt(i);
      StartTag(child);
      Text(child);
      if (child.GetChildCount() == 0) {
        if (child.GetValue().empty() && child.GetEmptyElement()) {
          m_out.back() = u'/';
          m_out += u'>';
        } else {
          EndTag(child);
        }
        continue;
      }
      if (!EndsWithLineBreak(child.GetValue())) m_out += u"\r\n";
      if (!Children(child)) return false;
      EndTag(child);
    }
    return ChildListDone();
  }

 private:
  void Value(const RXMLTag& tag, const std::u16string& text, bool isAttribute) {
    if (!m_escape || !tag.GetEscape()) {
      m_out += text;
      return;
    }
    std::u16string escaped = text;
    RStringUtils::XMLEscape(escaped, m_escapeList, isAttribute);
    m_out += escaped;
  }

  // Progress and cancel are looked at once per ten finished child lists, to
  // keep the registry's lock out of the inner loop.
  bool ChildListDone() {
    ++m_written;
    if (!m_job || m_written % 10 != 0) return true;
    if (RProcessInterface::IsCanceled(m_job)) return false;
    const float percent = static_cast<float>(m_written) * 100.0f / static_cast<float>(m_total);
    RProcessInterface::SetProgress(m_job, static_cast<int32_t>(percent));
    return true;
  }

  std::u16string& m_out;
  RXMLDocument::JobKey m_job;
  bool m_escape;
  const std::u16string& m_escapeList;
  uint32_t m_total;
  uint32_t m_written = 0;
};

}  // namespace

bool IsXMLWhitespace(const char16_t* chars, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const char16_t c = chars[i];
    if (c != u'\t' && c != u'\n' && c != u'\r' && c != u' ') return false;
  }
  return true;
}

RXMLDocument::RXMLDocument() : m_declaration(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>") {
  Adopt();
}

RXMLDocument::RXMLDocument(const RXMLDocument& other) : RXMLDocument() { *this = other; }

RXMLDocument& RXMLDocument::operator=(const RXMLDocument& other) {
  if (this == &other) return *this;
  m_declaration = other.m_declaration;
  m_root = other.m_root;
  m_loaded = other.m_loaded;
  m_source = other.m_source;
  m_comment = other.m_comment;
  // The copied tree's content positions were not copied with it (they
  // index into the other document's source), so ToString writes it out.
  return *this;
}

void RXMLDocument::Adopt() { m_root.m_document = this; }

void RXMLDocument::AddCommentLine(const std::u16string& text) {
  m_comment += text;
  m_comment += u"\r\n";
}

uint32_t RXMLDocument::CountTags() const { return m_root.CountTagsRecursive(); }

bool RXMLDocument::EscapeText(std::u16string& text, const std::u16string& escapeList,
                              bool escapeLineBreaks) {
  return RStringUtils::XMLEscape(text, escapeList, escapeLineBreaks);
}

bool RXMLDocument::Write(std::u16string& output, JobKey job, bool writeDeclaration, bool escape,
                         const std::u16string& escapeList, bool writeRootTags) {
  output.clear();
  XMLWriter writer(output, job, escape, escapeList, CountTags());
  if (writeDeclaration) {
    output += m_declaration;
    output += u"\r\n";
  }
  if (!m_comment.empty()) {
    RStringUtils::Trim(m_comment);
    RStringUtils::ReplaceAll(m_comment, u"<!--", u" ");
    RStringUtils::ReplaceAll(m_comment, u"-->", u" ");
    output += u"\r\n<!--\r\n";
    output += m_comment;
    output += u"\r\n-->\r\n\r\n";
  }
  if (writeRootTags) writer.StartTag(m_root);
  writer.Text(m_root);
  if (m_root.GetChildCount() > 0) {
    if (!EndsWithLineBreak(m_root.GetValue())) output += u"\r\n";
    if (!writer.Children(m_root)) return false;
  }
  if (writeRootTags) writer.EndTag(m_root);
  return true;
}

bool RXMLDocument::SaveFile(const std::u16string& path, JobKey job, bool writeDeclaration,
                            bool escape, const std::u16string& escapeList) {
  std::u16string text;
  if (!Write(text, job, writeDeclaration, escape, escapeList, true)) return false;
  return RFile::WriteTextFileRetry(path, text, kFileTries, kFileRetryPauseMs);
}

std::u16string RXMLTag::ToString(bool includeOwnTags, bool escape) const {
  const RXMLTag* top = this;
  while (top->m_parent != nullptr) top = top->m_parent;
  if (top->m_document != nullptr && m_contentLength != 0) {
    const std::u16string& source = top->m_document->GetSource();
    // A tag moved here from another document indexes into that one's
    // source; such positions may lie outside this one.
    if (!source.empty() && uint64_t{m_contentStart} + m_contentLength <= source.size()) {
      return source.substr(m_contentStart, m_contentLength);
    }
  }
  RXMLDocument document;
  document.GetRoot() = *this;
  std::u16string text;
  document.Write(text, nullptr, false, escape, u"", includeOwnTags);
  return text;
}
