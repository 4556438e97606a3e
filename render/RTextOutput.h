#pragma once
// What every text output shares, whether one line of a text sprite or the
// lines of the rich-text editor: the HTML span and its style, the b, i, u,
// s nesting of a run, the SVG "text" element, the choice and encoding of a
// PDF font, and a rendered picture of the text placed into a PDF page
// through a temporary PNG file.
//
// Main thread for the PDF picture (it reads a bitmap's registry and its
// texture); the rest may run on any thread that owns the layout. Failures
// are return values: a run without a PDF font, text a base-14 font cannot
// encode, a picture that cannot be saved or loaded.
#include <cstdint>
#include <set>
#include <string>

#include "render/RSprite.h"
#include "render/RSpriteTextFormat.h"

struct RPdfImageCache;
class RTextLayoutBase;
class RXMLTag;
struct RPdfTextFont;
namespace RImg {
class RBitmap;
}

namespace RTextOutput {

// A run made only of tabs, line feeds, carriage returns and spaces.
bool IsBlankText(const std::u16string& text);

// The nested "b", "i", "u", "s" elements of the format's flags at 0 below
// parent, each only when on; answers the innermost (parent when none).
RXMLTag* AddFormatMarkup(RXMLTag* parent, const RSpriteTextFormat& format);

// The CSS of an HTML span for the format at 0: colour, background (the
// selection colour, transparent without one), font size and font family,
// with the line height when asked. The family is the run's font (empty:
// "LiberationSans") escaped for CSS followed by ", Arial" when useFonts and
// the font is no CJK font, else "Arial"; the font it names first goes into
// fonts.
std::u16string HtmlSpanStyle(const RSpriteTextFormat& format, bool useFonts,
                             std::set<std::u16string>& fonts, bool withLineHeight);

// The look of one SVG text run.
struct SvgRunStyle {
  std::u16string font;
  bool bold = false;
  bool italic = false;
  float height = 0;
  RColorRGBA colour;
};

// Appends an SVG "text" element for a run at (x, y) in layout coordinates
// (y at the baseline), `width` wide, placed by origin and scale: its text
// escaped for XML with every space written as "&#160;".
void AppendSvgText(RXMLTag* parent, std::u16string text, float x, float y, float width,
                   const SvgRunStyle& style, const RRectF& origin, float scale);

// Whether the text needs the off-screen picture in a PDF before any font is
// asked: right-to-left paragraphs, shaped scripts, and CJK text without the
// CJK TrueType font.
bool NeedsPdfImage(const RTextLayoutBase& layout);

enum PdfFontResult {
  kPdfFontReady = 0,   // font and bytes set
  kPdfNoFont = 1,      // not even "Helvetica": the run is left out
  kPdfUnencodable = 2  // the font's encoding lacks a character of the text
};
// The PDF font of a run: the document's font for the name and style, else
// libharu's "Helvetica"; `bytes` is the text in the font's encoding (UTF-8
// for TrueType fonts, the single-byte encoding of a base-14 font).
PdfFontResult ChoosePdfFont(RPdfImageCache* cache, RPdfDoc doc, const std::u16string& name,
                            bool bold, bool italic, const std::u16string& text,
                            RPdfTextFont& font, std::string& bytes);

// Saves the bitmap as a PNG under the data folder's
// ".TEMP/PDFExport/InternalImages" (named by owner), draws it into the page
// with its bottom-left corner at (left, page height - bottom) and the size,
// and deletes the file again; pixels read back here are freed, and the
// bitmap is unloaded and deleted in every case. False when nothing was
// drawn (the bitmap is no longer registered, has no pixels, or the file
// cannot be written or loaded).
bool DrawBitmapIntoPdf(RImg::RBitmap* bitmap, const void* owner, RPdfDoc* doc, RPdfPage* page,
                       float left, float bottom, float width, float height);

}  // namespace RTextOutput
