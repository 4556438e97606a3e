#pragma once
// RXMLElementWriter: the program's XML text form, element by element, into
// a wide text (RXMLDocument::Write) or as UTF-8 into an RXMLFileSink
// (RXMLDocument::SaveFile, RXMLStreamWriter) or a narrow text
// (RXMLStreamOut), so that every writer gives the same bytes for the same
// tree. The form: no indentation, attributes in
// the order of their names, CR LF after every end tag and after a start tag
// that is followed by children, "<name/>" for an empty element that asks for
// it. Every text appended is separated from the next by ASCII markup, so
// converting each on its own gives the bytes of the whole text. Only for the
// XML writers' sources: the header is not meant for wide inclusion.
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/RProcessInterface.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLFileSink.h"
#include "foundation/RXMLTag.h"

namespace RXMLText {

inline bool EndsWithLineBreak(const std::u16string& text) {
  return !text.empty() && (text.back() == u'\r' || text.back() == u'\n');
}

inline void Put(std::u16string& out, std::u16string_view text) { out.append(text); }
inline void Put(std::string& out, std::u16string_view text) {
  RStringUtils::AppendUTF8(text, out);
}
inline void PutAscii(std::u16string& out, std::string_view ascii) {
  for (char c : ascii) out.push_back(static_cast<char16_t>(c));
}
inline void PutAscii(std::string& out, std::string_view ascii) { out.append(ascii); }

inline std::u16string& Target(std::u16string& out) { return out; }
inline std::string& Target(std::string& out) { return out; }
inline std::string& Target(RXMLFileSink& out) { return out.Buffer(); }
inline void FlushIfFull(std::u16string&) {}
inline void FlushIfFull(std::string&) {}
inline void FlushIfFull(RXMLFileSink& out) { out.FlushIfFull(); }

}  // namespace RXMLText

template <typename Out>
class RXMLElementWriter {
 public:
  // With a job, its cancel request is looked at once per ten finished child
  // lists, and `total` tags (0: none known) scale the progress it is given.
  RXMLElementWriter(Out& out, RXMLDocument::JobKey job, bool escape,
                    const std::u16string& escapeList, uint32_t total)
      : m_sink(out), m_out(RXMLText::Target(out)), m_job(job), m_escape(escape), m_total(total) {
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
    RXMLText::PutAscii(m_out, "<");
    RXMLText::Put(m_out, tag.GetName());
    // In key order without sorting or unpacking the tag, which is written once.
    const bool named = tag.GetAttributes().ForEachText(
        m_order, [&](std::u16string_view key, std::u16string_view text) {
          if (IsXMLNameRefused(key)) return false;
          RXMLText::PutAscii(m_out, " ");
          RXMLText::Put(m_out, key);
          RXMLText::PutAscii(m_out, "=\"");
          Value(tag, text, m_attributeSet);
          RXMLText::PutAscii(m_out, "\"");
          return true;
        });
    if (!named) return false;
    RXMLText::PutAscii(m_out, close);
    return true;
  }

  // Whitespace-only text is never written: it is taken for indentation.
  void Text(const RXMLTag& tag) {
    const std::u16string& text = tag.GetValue();
    if (!IsXMLWhitespace(text.data(), text.size())) Value(tag, text, m_textSet);
  }

  // What stands between a parent's start tag and text and its first child.
  void BeforeChildren(const RXMLTag& parent) {
    if (!RXMLText::EndsWithLineBreak(parent.GetValue())) RXMLText::PutAscii(m_out, "\r\n");
  }

  void EndTag(const RXMLTag& tag) {
    RXMLText::PutAscii(m_out, "</");
    RXMLText::Put(m_out, tag.GetName());
    RXMLText::PutAscii(m_out, ">\r\n");
  }

  // Writes one child element with everything below it; false when the job
  // was cancelled or a name cannot be written.
  bool Element(const RXMLTag& child) {
    if (child.GetChildCount() == 0 && child.GetValue().empty() && child.GetEmptyElement()) {
      return StartTag(child, "/>");
    }
    if (!StartTag(child)) return false;
    Text(child);
    if (child.GetChildCount() == 0) {
      EndTag(child);
      RXMLText::FlushIfFull(m_sink);
      return true;
    }
    BeforeChildren(child);
    if (!Children(child)) return false;
    EndTag(child);
    RXMLText::FlushIfFull(m_sink);
    return true;
  }

  // Writes the children of a tag that has some.
  bool Children(const RXMLTag& parent) {
    for (uint32_t i = 0; i < parent.GetChildCount(); ++i) {
      if (!Element(*parent.GetChildAt(i))) return false;
    }
    return ChildListDone();
  }

 private:
  using Text_t = std::remove_reference_t<decltype(RXMLText::Target(std::declval<Out&>()))>;

  void Value(const RXMLTag& tag, std::u16string_view text,
             const RStringUtils::XMLEscapeSet& set) {
    if (!m_escape || !tag.GetEscape()) {
      RXMLText::Put(m_out, text);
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
    if (m_total != 0) {
      const float percent = static_cast<float>(m_written) * 100.0f / static_cast<float>(m_total);
      RProcessInterface::SetProgress(m_job, static_cast<int32_t>(percent));
    }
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
  // The attribute order of the tag being started.
  std::vector<uint32_t> m_order;
};
