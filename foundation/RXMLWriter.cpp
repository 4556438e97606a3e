// The document itself and the writer of the program's XML text form.
#include <cstdint>

#include "foundation/RDevice.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLElementWriter.h"
#include "foundation/RXMLFileSink.h"

using RXMLText::Put;
using RXMLText::PutAscii;

bool IsXMLNameRefused(std::u16string_view name) {
  // Every refused character is below 64: one bit test a unit, where the
  // reader checks every attribute name of a file.
  constexpr uint64_t kRefused = (uint64_t{1} << u'"') | (uint64_t{1} << u'\'') |
                                (uint64_t{1} << u'=') | (uint64_t{1} << u'<') |
                                (uint64_t{1} << u'>') | (uint64_t{1} << u'/') |
                                (uint64_t{1} << u' ') | (uint64_t{1} << u'\t') |
                                (uint64_t{1} << u'\r') | (uint64_t{1} << u'\n');
  for (char16_t c : name) {
    if (c < 64 && ((kRefused >> c) & 1) != 0) return true;
  }
  return false;
}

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

template <typename Out>
bool RXMLDocument::WriteTo(Out& sink, JobKey job, bool writeDeclaration, bool escape,
                           const std::u16string& escapeList, bool writeRootTags) {
  auto& output = RXMLText::Target(sink);
  output.clear();
  RXMLElementWriter<Out> writer(sink, job, escape, escapeList, CountTags());
  if (writeDeclaration) {
    Put(output, m_declaration);
    PutAscii(output, "\r\n");
  }
  if (!m_comment.empty()) {
    RStringUtils::Trim(m_comment);
    RStringUtils::ReplaceAll(m_comment, u"<!--", u" ");
    RStringUtils::ReplaceAll(m_comment, u"-->", u" ");
    PutAscii(output, "\r\n<!--\r\n");
    Put(output, m_comment);
    PutAscii(output, "\r\n-->\r\n\r\n");
  }
  if (writeRootTags && !writer.StartTag(m_root)) return false;
  writer.Text(m_root);
  if (m_root.GetChildCount() > 0) {
    writer.BeforeChildren(m_root);
    if (!writer.Children(m_root)) return false;
  }
  if (writeRootTags) writer.EndTag(m_root);
  return true;
}

bool RXMLDocument::Write(std::u16string& output, JobKey job, bool writeDeclaration, bool escape,
                         const std::u16string& escapeList, bool writeRootTags) {
  return WriteTo(output, job, writeDeclaration, escape, escapeList, writeRootTags);
}

bool RXMLDocument::SaveFile(const std::u16string& path, JobKey job, bool writeDeclaration,
                            bool escape, const std::u16string& escapeList) {
  for (int i = 0; i < kFileTries; ++i) {
    RXMLFileSink sink;
    if (sink.Open(path)) {
      // A cancel or a name that cannot be written ends the save at once:
      // the temporary file goes and the old file stays.
      if (!WriteTo(sink, job, writeDeclaration, escape, escapeList, true)) return false;
      if (sink.Commit()) return true;
    }
    RDevice::Sleep(kFileRetryPauseMs);  // tests replace the pause through RDevice
  }
  return false;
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
