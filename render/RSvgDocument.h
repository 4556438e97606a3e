#pragma once
// The SVG document of an export: the svg root with its view box and
// namespaces, a style block, a drop-shadow filter and the embedded font
// faces that text asks for. Controls and sprites append their elements to
// the root (GetRoot()); SaveToFile writes the file.
#include <set>
#include <string>

#include "foundation/RColorRGBA.h"
#include "foundation/RXMLDocument.h"
#include "render/RSprite.h"

class RSvgDocument : public RXMLDocument {
 public:
  // pageRect is (top, left, bottom, right); it becomes the view box.
  RSvgDocument(const RRectF& pageRect, const RColorRGBA& background);
  ~RSvgDocument();
  RSvgDocument(const RSvgDocument&) = delete;
  RSvgDocument& operator=(const RSvgDocument&) = delete;

  // Everything of the root but the view box.
  void InitRoot(const RColorRGBA& background);

  // The font-family text for a font, embedding the font's regular face as
  // an @font-face rule the first time it is asked for. Only fonts that are
  // embedded assets are named; any other name (and every CJK face, which is
  // too large to embed) gives "Arial".
  std::u16string AddFontFaces(const std::u16string& fontName);
  // The same for the document that owns `tag`'s tree (the text writers only
  // hold the element they append to); "Arial" when that is no SVG document.
  static std::u16string AddFontFacesFor(const RXMLTag* tag, const std::u16string& fontName);

  // Writes the tree without declaration or comment block as UTF-8; false
  // when serialising (a cancelled task) or writing fails.
  bool SaveToFile(const std::u16string& path, JobKey task = nullptr);

  // The font text as it may stand in a CSS string or local() name: every
  // character but letters, digits, '_', '-' and space is escaped.
  static std::u16string EscapeCss(const std::u16string& text);
  static bool IsOpenTypeFont(const std::u16string& fontName);
  // The @font-face rule of a font with its regular face's data (base64),
  // the name CSS-escaped.
  static std::u16string FontFaceRule(const std::u16string& fontName, const std::u16string& base64);
  // The same with the data of the font's asset; empty data when there is
  // none.
  static std::u16string FontFaceRuleFromAsset(const std::u16string& fontName);
  // The fonts that text written into the document asked for and that
  // could be embedded.
  const std::set<std::u16string>& GetEmbeddedFonts() const { return m_embeddedFonts; }

 private:
  std::set<std::u16string> m_embeddedFonts;
  bool m_embedFonts = false;
};
