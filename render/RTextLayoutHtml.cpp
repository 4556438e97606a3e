// The formatted text as HTML-like markup: nested b, i, u and s elements
// per format segment.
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

void RTextLayoutBase::GetMarkupRuns(std::vector<RTextFormatSegment>& out) const {
  out.clear();
  std::vector<RTextFormatSegment> segments;
  GetFormatSegments(segments);
  const uint32_t length = static_cast<uint32_t>(sText.size());
  for (RTextFormatSegment& segment : segments) {
    uint32_t start = segment.start;
    for (uint32_t i = segment.start; i < segment.end; ++i) {
      if (sText[i] != u'\n') continue;
      // A line feed stands alone: cut before it and, unless it ends the
      // text, after it.
      if (i > start) {
        out.push_back(RTextFormatSegment{start, i, segment.format});
        start = i;
      }
      if (i + 1 < length) {
        out.push_back(RTextFormatSegment{start, i + 1, segment.format});
        start = i + 1;
      }
    }
    if (start < segment.end) {
      segment.start = start;
      out.push_back(std::move(segment));
    }
  }
}

void RTextLayoutBase::AppendHtmlRuns(RXMLTag* div, bool useFonts,
                                     std::set<std::u16string>& fonts) const {
  if (!div) return;
  std::vector<RTextFormatSegment> runs;
  GetMarkupRuns(runs);
  for (const RTextFormatSegment& run : runs) {
    const std::u16string text = sText.substr(run.start, run.end - run.start);
    if (text == u"\n") {
      div->AddNewChild(u"br");
      continue;
    }
    RXMLTag* span = div->AddNewChild(u"span");
    RTextOutput::AddFormatMarkup(span, run.format)->SetValue(text);
    span->SetAttribute(u"style", RTextOutput::HtmlSpanStyle(run.format, useFonts, fonts, true));
  }
}

std::u16string RTextLayoutBase::GetInlineMarkupText() const {
  std::u16string markup;
  std::vector<RTextFormatSegment> runs;
  GetMarkupRuns(runs);
  for (const RTextFormatSegment& run : runs) {
    const std::u16string text = sText.substr(run.start, run.end - run.start);
    if (text == u"\n") {
      markup += u' ';
      continue;
    }
    RXMLTag root;
    RTextOutput::AddFormatMarkup(&root, run.format)->SetValue(text);
    std::u16string part = root.ToString(false, false);
    RStringUtils::RemoveChars(part, u"\r\n");
    markup += part;
  }
  return markup;
}
