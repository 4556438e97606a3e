// The formatted text as HTML-like markup: nested b, i, u and s elements
// per format segment.
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "render/RTextLayoutBase.h"

std::u16string RTextLayoutBase::GetHtml() const {
  std::u16string html;
  std::vector<RTextFormatSegment> segments;
  GetFormatSegments(segments);
  for (const RTextFormatSegment& segment : segments) {
    const RSpriteTextFormat& f = segment.format;
    RXMLTag root;
    RXMLTag* current = &root;
    if (GetRunValueAt(f.mpBold, 0, false)) current = current->AddNewChild(u"b");
    if (GetRunValueAt(f.mpItalic, 0, false)) current = current->AddNewChild(u"i");
    if (GetRunValueAt(f.mpUnderline, 0, false)) current = current->AddNewChild(u"u");
    if (GetRunValueAt(f.mpStrikeOut, 0, false)) current = current->AddNewChild(u"s");
    current->SetValue(sText.substr(segment.start, segment.end - segment.start));
    std::u16string part = root.ToString(false, true);
    RStringUtils::RemoveChars(part, u"\r\n");
    html += part;
  }
  return html;
}
