// The document itself and the writer of the program's XML text form.
#include <type_traits>
#include <utility>

#include "foundation/RDevice.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "platform/PlatformFiles.h"

namespace {

bool EndsWithLineBreak(const std::u16string& text) {
  return !text.empty() && (text.back() == u'\r' || text.back() == u'\n');
}

// The writer fills a wide text (Write) or streams UTF-8 into a file
// (SaveFile). Every piece it appends is separated from the next by ASCII
// markup, so converting piece by piece gives the bytes of the whole text.
void Put(std::u16string& out, std::u16string_view text) { out.append(text); }
void Put(std::string& out, std::u16string_view text) { RStringUtils::AppendUTF8(text, out); }
void PutAscii(std::u16string& out, std::string_view ascii) {
  for (char c : ascii) out.push_back(static_cast<char16_t>(c));
}
void PutAscii(std::string& out, std::string_view ascii) { out.append(ascii); }

// UTF-8 written through a replacement file a block at a time, so that a
// large document is never held a second time in memory.
class FileSink {
 public:
  explicit FileSink(Platform::ReplacementFile& file) : m_file(file) { m_buffer.reserve(kBlock); }
  std::string& Buffer() { return m_buffer; }
  void FlushIfFull() {
    if (m_buffer.size() >= kBlock) Flush();
  }
  // False when a write failed, now or before.
  bool Flush() {
    if (m_ok && !m_buffer.empty()) m_ok = m_file.Write(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    return m_ok;
  }

 private:
  static constexpr size_t kBlock = 256 * 1024;
  Platform::ReplacementFile& m_file;
  std::string m_buffer;
  bool m_ok = true;
};

std::u16string& Target(std::u16string& out) { return out; }
std::string& Target(FileSink& out) { return out.Buffer(); }
void FlushIfFull(std::u16string&) {}
void FlushIfFull(FileSink& out) { out.FlushIfFull(); }

template <typename Out>
class XMLWriter {
 public:
  XMLWriter(Out& out, RXMLDocument::JobKey job, bool escape, const std::u16string& escapeList,
            uint32_t total)
      : m_sink(out), m_out(Target(out)), m_job(job), m_escape(escape), m_total(total) {
    if (escape) {
      RStringUtils::MakeXMLEscapeSet(escapeList, true, m_attributeSet);
      RStringUtils::MakeXMLEscapeSet(escapeList, false, m_textSet);
    }
  }

  // False for a name that the reader would refuse. `close` ends the tag:
  // ">" or, for the empty-element form, "/>".
  bool StartTag(const RXMLTag& tag, std::string_view close = ">") {
    const std::u16string& name = tag.GetName();
    // "<!" and "<?" would be read as a comment or an instruction.
    if (IsXMLNameRefused(name) || (!name.empty() && (name[0] == u'!' || name[0] == u'?'))) {
      return false;
    }
    PutAscii(m_out, "<");
    Put(m_out, tag.GetName());
    for (const auto& entry : tag.GetAttributes()) {
      if (IsXMLNameRefused(entry.second.name)) return false;
      PutAscii(m_out, " ");
      Put(m_out, entry.second.name);
      PutAscii(m_out, "=\"");
      Value(tag, entry.second.value, m_attributeSet);
      PutAscii(m_out, "\"");
    }
    PutAscii(m_out, close);
    return true;
  }

  // Whitespace-only text is never written: it is taken for indentation.
  void Text(const RXMLTag& tag) {
    const std::u16string& text = tag.GetValue();
    if (!IsXMLWhitespace(text.data(), text.size())) Value(tag, text, m_textSet);
  }

  void EndTag(const RXMLTag& tag) {
    PutAscii(m_out, "</");
    Put(m_out, tag.GetName());
    PutAscii(m_out, ">\r\n");
  }

  // Writes the children of a tag that has some; false when the job was
  // cancelled or a name cannot be written.
  bool Children(const RXMLTag& parent) {
    for (uint32_t i = 0; i < parent.GetChildCount(); ++i) {
      const RXMLTag& child = *parent.GetChildAt(i);
      if (child.GetChildCount() == 0 && child.GetValue().empty() && child.GetEmptyElement()) {
        if (!StartTag(child, "/>")) return false;
        continue;
      }
      if (!StartTag(child)) return false;
      Text(child);
      if (child.GetChildCount() == 0) {
        EndTag(child);
        FlushIfFull(m_sink);
        continue;
      }
      if (!EndsWithLineBreak(child.GetValue())) PutAscii(m_out, "\r\n");
      if (!Children(child)) return false;
      EndTag(child);
      FlushIfFull(m_sink);
    }
    return ChildListDone();
  }

 private:
  using Text_t = std::remove_reference_t<decltype(Target(std::declval<Out&>()))>;

  void Value(const RXMLTag& tag, const std::u16string& text,
             const RStringUtils::XMLEscapeSet& set) {
    if (!m_escape || !tag.GetEscape()) {
      Put(m_out, text);
    } else {
      RStringUtils::XMLEscapeAppend(text, set, m_out);
    }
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

  Out& m_sink;
  Text_t& m_out;
  RXMLDocument::JobKey m_job;
  bool m_escape;
  RStringUtils::XMLEscapeSet m_attributeSet;
  RStringUtils::XMLEscapeSet m_textSet;
  uint32_t m_total;
  uint32_t m_written = 0;
};

}  // namespace

bool IsXMLNameRefused(std::u16string_view name) {
  for (char16_t c : name) {
    switch (c) {
      case u'"':
      case u'\'':
      case u'=':
      case u'<':
      case u'>':
      case u'/':
      case u' ':
      case u'\t':
      case u'\r':
      case u'\n':
        return true;
      default:
        break;
    }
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
  auto& output = Target(sink);
  output.clear();
  XMLWriter<Out> writer(sink, job, escape, escapeList, CountTags());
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
    if (!EndsWithLineBreak(m_root.GetValue())) PutAscii(output, "\r\n");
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
  // The system path as RFile forms it: UTF-8, '\\' read as a separator.
  std::string target = RStringUtils::ToUTF8(path);
  for (char& c : target) {
    if (c == '\\') c = '/';
  }
  for (int i = 0; i < kFileTries; ++i) {
    // The rules of a replacing write: never over a folder or a read-only
    // file; the old file stays until the new one is complete.
    Platform::FileInfo info;
    const bool refused = Platform::GetFileInfo(target, info) && (info.isFolder || info.readOnly);
    Platform::ReplacementFile file;
    if (!refused && file.Open(target)) {
      FileSink sink(file);
      // A cancel or a name that cannot be written ends the save at once:
      // the temporary file goes and the old file stays.
      if (!WriteTo(sink, job, writeDeclaration, escape, escapeList, true)) return false;
      if (sink.Flush() && file.Commit(true)) return true;
      file.Discard();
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
