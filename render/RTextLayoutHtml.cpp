// The formatted text as HTML-like markup: nested b, i, u and s elements
// per format segment.
#include <utility>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "render/RTextLayoutBase.h"
#include "render/RTextOutput.h"

std::u16string RTextLayoutBase::GetHtml() const {
  std::u16string html;
  std::vector<RTextFormatSegment> segments;
  GetFormatSegments(segments);
  for (const RTextFormatSegment& segment : segments) {
    RXMLTag root;
    RTextOutput::AddFormatMarkup(&root, segment.format)
        ->SetValue(sText.substr(segment.start, segment.end - segment.start));
    std::u16string part = root.ToString(false, true);
    RStringUtils::RemoveChars(part, u"\r\n");
    html += part;
  }
  return html;
}

namespace {

// Calls visit(start, end, format, first) for every markup run in text
// order: the format segments cut before every line feed and, unless it
// ends the text, after it, so that each line feed is a run of its own;
// `first` marks a segment's first run. One segment's format is held at a
// time: a note of many short lines has nearly as many runs as characters.
template <typename Visit>
void ForEachMarkupRun(const RTextLayoutBase& layout, Visit&& visit) {
  const std::u16string& text = layout.sText;
  const uint32_t length = static_cast<uint32_t>(text.size());
  layout.ForEachFormatSegment([&](const RTextFormatSegment& segment) {
    const RSpriteTextFormat& format = segment.format;
    uint32_t start = segment.start;
    bool first = true;
    for (uint32_t i = segment.start; i < segment.end; ++i) {
      if (text[i] != u'\n') continue;
      if (i > start) {
        visit(start, i, format, std::exchange(first, false));
        start = i;
      }
      if (i + 1 < length) {
        visit(start, i + 1, format, std::exchange(first, false));
        start = i + 1;
      }
    }
    if (start < segment.end) visit(start, segment.end, format, first);
  });
}

bool IsLineFeedRun(const std::u16string& text, uint32_t start, uint32_t end) {
  return end == start + 1 && text[start] == u'\n';
}

}  // namespace

void RTextLayoutBase::AppendHtmlRuns(RXMLTag* div, bool useFonts,
                                     std::set<std::u16string>& fonts) const {
  if (!div) return;
  // A segment's style is made at its first span (the fonts set learns of a
  // font only when a span shows it) and shared by the segment's lines.
  bool styled = false;
  std::u16string style;
  ForEachMarkupRun(*this, [&](uint32_t start, uint32_t end, const RSpriteTextFormat& format,
                              bool first) {
    if (first) styled = false;
    if (IsLineFeedRun(sText, start, end)) {
      div->AddNewChild(u"br");
      return;
    }
    if (!styled) {
      style = RTextOutput::HtmlSpanStyle(format, useFonts, fonts, true);
      styled = true;
    }
    RXMLTag* span = div->AddNewChild(u"span");
    RTextOutput::AddFormatMarkup(span, format)->SetValue(sText.substr(start, end - start));
    span->SetAttribute(u"style", style);
  });
}

std::u16string RTextLayoutBase::GetInlineMarkupText() const {
  std::u16string markup;
  ForEachMarkupRun(*this, [&](uint32_t start, uint32_t end, const RSpriteTextFormat& format, bool) {
    if (IsLineFeedRun(sText, start, end)) {
      markup += u' ';
      return;
    }
    RXMLTag root;
    RTextOutput::AddFormatMarkup(&root, format)->SetValue(sText.substr(start, end - start));
    std::u16string part = root.ToString(false, false);
    RStringUtils::RemoveChars(part, u"\r\n");
    markup += part;
  });
  return markup;
}
