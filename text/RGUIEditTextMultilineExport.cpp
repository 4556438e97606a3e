// The rich-text editor in the map's exports: HTML spans, the inline markup
// of outlines, SVG text, and PDF text or, where PDF fonts cannot write the
// text, a picture of the editor.
#include <algorithm>

#include "foundation/RXMLTag.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RTextOutput.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"


// Writes one text layout out in four forms. HTML and inline markup are read straight from the
// layout, while SVG and PDF pass through the panel to the content, which works out its own frame
// and gives the layout the part of it inside the editor. PDF has a second way: text that cannot be
// written as text becomes a bitmap of the whole editor. ToHtml returns a newly allocated tag.
RXMLTag* RGUIEditTextMultiline::ToHtml(bool useFonts, std::set<std::u16string>& fonts) const {
  auto* div = new RXMLTag(u"div");
  ReadLayout().AppendHtmlRuns(div, useFonts, fonts);
  return div;
}

std::u16string RGUIEditTextMultiline::GetInlineMarkupText() const {
  return ReadLayout().GetInlineMarkupText();
}

void RGUIEditTextMultiline::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  // As on screen: an active editor belongs to the top layer's pass.
  if (bActivated && !IsDrawingTopLayer()) return;
  if (!bVisible) return;
  GetContent();
  RGUIPanel::ExportSvg(rect, scale, tag);
}

void RGUIEditTextMultiline::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                      RPdfDoc* doc, RPdfPage* page) {
  if (bActivated && !IsDrawingTopLayer()) return;
  if (!bVisible || !doc || !*doc || !page || !*page) return;
  RGUITextMultilineContent* content = GetContent();
  RTextRenderMLineMFormat& layout = content->layout;
  // The choice below is made on the layout, so it must be current before it is asked.
  content->LayoutIfDirty();
  content->UpdateVisibleLines();
  if (RTextOutput::NeedsPdfImage(layout) || !layout.CanWritePdfText(pdfDocument, *doc)) {
    ExportPdfImage(rect, scale, doc, page);
    // Returning here keeps the text from being written a second time over its picture.
    return;
  }
  RGUIPanel::ExportPdf(rect, scale, pdfDocument, doc, page);
}

bool RGUIEditTextMultiline::ExportPdfImage(const RRectF& rect, float scale, RPdfDoc* doc,
                                           RPdfPage* page) {
  if (scale <= 0) return false;
  RImg::RBitmap* bitmap = RenderToBitmap(4.0f, RColorRGBA(0, 0, 0, 0), u"", false);
  const RRectF r = GetRectScaled(rect, scale);
  return RTextOutput::DrawBitmapIntoPdf(bitmap, this, doc, page, r.left, r.bottom,
                                        iWidth / scale, iHeight / scale);
}

void RGUITextMultilineContent::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  // The scale is a divisor below, so zero must leave here.
  if (!IsShown() || !tag || scale <= 0) return;
  LayoutIfDirty();
  UpdateVisibleLines();
  RRectF own;
  own.top = rect.top + iRelativeY / scale;
  // Example: rect.top 100, iRelativeY -40 and scale 2 give a top of 80; the intersection below
  // cuts it back to 100.
  own.left = rect.left + iRelativeX / scale;
  own.bottom = own.top + iHeight / scale;
  own.right = own.left + iWidth / scale;
  layout.ExportSvg(IntersectRects(own, rect), scale, tag);
}

void RGUITextMultilineContent::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                         RPdfDoc* doc, RPdfPage* page) {
  if (!IsShown() || scale <= 0) return;
  LayoutIfDirty();
  UpdateVisibleLines();
  RRectF own;
  own.top = rect.top + iRelativeY / scale;
  own.left = rect.left + iRelativeX / scale;
  own.bottom = own.top + iHeight / scale;
  own.right = own.left + iWidth / scale;
  layout.ExportPdf(IntersectRects(own, rect), scale, pdfDocument, doc, page);
}
