// The text outputs' shared pieces: HTML spans, SVG text elements, PDF fonts
// and encodings, and rendered text pictures in PDF pages.
#include "render/RTextOutput.h"

#include <hpdf.h>

#include <charconv>
#include <map>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "render/RBitmap.h"
#include "render/RFontDownloadManager.h"
#include "render/RSpriteTextSingleline.h"
#include "render/RSvgDocument.h"
#include "render/RTextLayoutBase.h"

namespace {

// Helvetica has the metrics of LiberationSans (Arial): a text height spans
// ascent + descent = 2288 of its 2048 units per em.
constexpr float kHelveticaSizeFactor = 2048.0f / 2288.0f;

std::u16string Number(double value) { return RStringUtils::DoubleToWString(value); }

// The element is written without the writer's escaping (its text carries
// "&#160;" references), so its attribute values are escaped here: the
// markup characters and quotes ('&' always).
void SetEscapedAttribute(RXMLTag* tag, const std::u16string& name, std::u16string value) {
  RStringUtils::XMLEscape(value, u"<>\"'", true);
  tag->SetAttribute(name, value);
}

// The text in a single-byte font encoding; false when a character is not in
// it (base-14 fonts cover little beyond Latin).
bool EncodeSingleByte(HPDF_Doc doc, HPDF_Font font, const std::u16string& text,
                      std::string& out) {
  // The encoder comes from the font's own encoding name. A font without a name, or with a
  // multi-byte encoder, ends here with out untouched, since the table below has one byte per
  // character.
  const char* name = HPDF_Font_GetEncodingName(font);
  HPDF_Encoder encoder = name ? HPDF_GetEncoder(doc, name) : nullptr;
  if (!encoder || HPDF_Encoder_GetType(encoder) != HPDF_ENCODER_TYPE_SINGLE_BYTE) return false;
  // The encoder only maps codes to characters, so the table is turned round once per call. Codes
  // run downwards so that the lowest wins: were 32 and 160 both to give the same character, 160
  // would be stored first and then overwritten by 32. Code 0 and codes without a character
  // (unicode 0) are left out.
  std::map<char16_t, char> codes;
  for (int code = 255; code >= 1; --code) {
    const HPDF_UNICODE unicode = HPDF_Encoder_GetUnicode(encoder, static_cast<HPDF_UINT16>(code));
    if (unicode != 0) codes[static_cast<char16_t>(unicode)] = static_cast<char>(code);
  }
  out.clear();
  for (char16_t c : text) {
    auto found = codes.find(c);
    // One missing character fails the whole text, and out then holds the part encoded so far, so
    // it may be used only after true.
    if (found == codes.end()) return false;
    out += found->second;
  }
  return true;
}

}  // namespace

namespace RTextOutput {

// Empty text counts as blank too, while a no-break space does not.
bool IsBlankText(const std::u16string& text) {
  for (char16_t c : text) {
    if (c != u'\t' && c != u'\n' && c != u'\r' && c != u' ') return false;
  }
  return true;
}

RXMLTag* AddFormatMarkup(RXMLTag* parent, const RSpriteTextFormat& f) {
  RXMLTag* inner = parent;
  // Each flag that is on moves inner one level down, so the order is fixed: bold with underline
  // gives "u" inside "b", and the "u" is returned for the caller to fill.
  if (GetRunValueAt(f.mpBold, 0u, false)) inner = inner->AddNewChild(u"b");
  if (GetRunValueAt(f.mpItalic, 0u, false)) inner = inner->AddNewChild(u"i");
  if (GetRunValueAt(f.mpUnderline, 0u, false)) inner = inner->AddNewChild(u"u");
  if (GetRunValueAt(f.mpStrikeOut, 0u, false)) inner = inner->AddNewChild(u"s");
  return inner;
}

std::u16string HtmlSpanStyle(const RSpriteTextFormat& f, bool useFonts,
                             std::set<std::u16string>& fonts, bool withLineHeight) {
  const RColorRGBA colour = GetRunValueAt(f.mpTextColor, 0u, f.cDefaultTextColor);
  const RColorRGBA background = GetRunValueAt(f.mpSelectionColor, 0u, RColorRGBA(0, 0, 0, 0));
  std::u16string font = GetRunValueAt(f.mpTextFont, 0u, std::u16string());
  if (font.empty()) font = RFont::kDefaultFamily;
  const float height = f.GetTextHeightAt(0);
  char digits[24];
  // The height is cut to whole pixels, 13.9 giving "13"; a negative height or NaN fails the
  // comparison and gives "0". The largest 64-bit number has 20 digits, so the 24 characters always
  // suffice. No terminating zero is written, hence the end pointer.
  const char* const digitsEnd =
      std::to_chars(digits, digits + sizeof digits,
                    static_cast<uint64_t>(height > 0 ? height : 0)).ptr;
  // Appended to one text: an outline styles a span for every title.
  std::u16string style;
  style.reserve(128 + font.size());
  const auto size = [&] {
    for (const char* d = digits; d < digitsEnd; ++d) style += static_cast<char16_t>(*d);
    style += u"px";
  };
  style += u"color:";
  style += colour.ToCSSString(true);
  style += u"; background-color:";
  style += background.ToCSSString(true);
  style += u"; font-size:";
  size();
  style += u"; font-family:";
  if (useFonts && font.find(u"CJK") == std::u16string::npos) {
    // A font name is document data: it must not end the declaration.
    style += RSvgDocument::EscapeCss(font);
    style += u", Arial";
    // The set receives the plain name, not the one escaped for CSS, and holds it once however many
    // spans use it.
    fonts.insert(font);
  } else {
    style += u"Arial";
    fonts.insert(u"Arial");
  }
  if (withLineHeight) {
    style += u"; line-height:";
    size();
  }
  return style;
}

void AppendSvgText(RXMLTag* parent, std::u16string text, float x, float y, float width,
                   const SvgRunStyle& style, const RRectF& origin, float scale) {
  // Escaping comes before the spaces are replaced, so it never meets the ampersands of the
  // references added below.
  RStringUtils::XMLEscape(text, u"", false);
  std::u16string value;
  // SVG by default collapses runs of spaces and drops those at the ends; no-break spaces keep each
  // one, and with it the run's width.
  for (char16_t c : text) {
    if (c == u' ') {
      value += u"&#160;";
    } else {
      value += c;
    }
  }
  auto* element = new RXMLTag(u"text", value);
  element->SetEscape(false);
  // Layout units are divided by scale before the origin is added: x = 30 at scale 2 with
  // origin.left = 100 gives 115. The scale must not be zero.
  SetEscapedAttribute(element, u"x", Number(x / scale + origin.left));
  SetEscapedAttribute(element, u"y", Number(y / scale + origin.top));
  SetEscapedAttribute(element, u"font-family", RSvgDocument::AddFontFacesFor(parent, style.font));
  SetEscapedAttribute(element, u"font-size", Number(style.height * 0.85 / scale));
  SetEscapedAttribute(element, u"fill", style.colour.ToCSSString(true));
  // The viewer fits the run to the width the layout measured, stretching glyphs as well as gaps,
  // even when it substitutes another font.
  SetEscapedAttribute(element, u"textLength", Number(width / scale));
  SetEscapedAttribute(element, u"lengthAdjust", u"spacingAndGlyphs");
  if (style.bold) SetEscapedAttribute(element, u"font-weight", u"bold");
  if (style.italic) SetEscapedAttribute(element, u"font-style", u"italic");
  // The parent owns the element once it accepts it; a refused one is still ours to delete.
  if (!parent->AddChild(element)) delete element;
}

bool NeedsPdfImage(const RTextLayoutBase& layout) {
  // A single right-to-left paragraph decides for the whole layout.
  for (const auto& entry : layout.format.mpParagraph) {
    if (entry.second.rtl) return true;
  }
  if (layout.UsesShapedFont()) return true;
  return layout.UsesCjkFont() &&
         !RFontDownloadManager::IsFontFileAvailable(RFontDownloadManager::kCjkFontTrueType);
}

PdfFontResult ChoosePdfFont(RPdfImageCache* cache, RPdfDoc doc, const std::u16string& name,
                            bool bold, bool italic, const std::u16string& text,
                            RPdfTextFont& font, std::string& bytes) {
  RPdfFontSource* source = RPdfFontSource::Find(cache);
  font = RPdfTextFont();
  if (!source || !source->GetTextFont(name, bold, italic, font) || !font.font) {
    // libharu keeps an error in the document, and later calls would fail on it, so it is cleared
    // before the fallback. Helvetica then stands in without regard to bold or italic.
    HPDF_ResetError(doc);
    font = RPdfTextFont();
    font.font = HPDF_GetFont(doc, "Helvetica", nullptr);
    font.sizeFactor = kHelveticaSizeFactor;
    if (!font.font) {
      HPDF_ResetError(doc);
      return kPdfNoFont;
    }
  }
  if (font.utf8) {
    bytes = RStringUtils::ToUTF8(text);
    return kPdfFontReady;
  }
  return EncodeSingleByte(doc, font.font, text, bytes) ? kPdfFontReady : kPdfUnencodable;
}

bool DrawBitmapIntoPdf(RImg::RBitmap* bitmap, const void* owner, RPdfDoc* doc, RPdfPage* page,
                       float left, float bottom, float width, float height) {
  if (!bitmap) return false;
  bool drawn = false;
  if (RImg::RBitmap::IsRegistered(bitmap)) {
    // True only when the pixels were fetched here, so pixels the bitmap already held are not freed
    // below.
    const bool readBack = !bitmap->GetPixels() && bitmap->ReadPixelsFromTexture();
    if (bitmap->GetPixels()) {
      // The owner's address keeps the names of different owners apart; the same owner can reuse
      // its name because the file is gone before this returns.
      const std::u16string path =
          RFile::GetAppDataFolder() + u"/.TEMP/PDFExport/InternalImages/" +
          RStringUtils::UInt64ToString(reinterpret_cast<uintptr_t>(owner)) + u".png";
      if (RFile::CreateParentFolder(path)) {
        HPDF_Image image = nullptr;
        if (bitmap->SavePNG(path, 0, 0, nullptr)) {
          image = HPDF_LoadPngImageFromFile(*doc, RStringUtils::ToUTF8(path).c_str());
        }
        // libharu has read the whole file: the temporary file (or what a
        // failed save left of it) is not needed for saving the document.
        RFile::DeleteFile(path);
        if (image) {
          // PDF measures y upwards from the page's lower edge, while bottom is measured down from
          // the top: on a page 842 high, bottom = 100 puts the picture's lower edge at 742.
          const float pageHeight = HPDF_Page_GetHeight(*page);
          drawn = HPDF_Page_DrawImage(*page, image, left, pageHeight - bottom, width, height) ==
                  HPDF_OK;
        } else {
          HPDF_ResetError(*doc);
        }
      }
    }
    if (readBack) bitmap->FreePixels();
    bitmap->Unload(false);
  }
  // The pointer is dead for the caller from here on, whatever the result.
  delete bitmap;
  return drawn;
}

}  // namespace RTextOutput
