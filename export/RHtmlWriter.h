#pragma once
// RHtmlWriter: the map as one self-contained web page ("html"): an outline
// of nested boxes coloured like the nodes, the map picture as inline SVG
// with the embedded pan-and-zoom script, or both (output type 2 picture,
// 3 outline, 4 both), and optionally the used fonts as @font-face rules.
// Every text and attribute value taken from the map is escaped (& < > "
// '), a link keeps its target only for http, https, mailto or a relative
// path, and font names are CSS-escaped; the page loads nothing from
// outside. Written in the program's XML form without declaration, to the
// file a block at a time as it is made: the head first (the titles for its
// keywords gathered before, its fonts guessed and checked after), then the
// body with the picture drawn in its place. Owned by the export menu; main thread; the
// canvas's zoom and scroll are changed for the picture and restored. Fails
// (false) for a refused target or a failed write, leaving the old file as
// it was; a dead editor only drops the outline.
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "foundation/RColorRGBA.h"

class RGUIControl;
class RGUIPanel;
class RGUIVevoMapNode;
class RSvgDocument;
class RXMLFileSink;
class RXMLOut;
class RXMLStreamOut;
class RXMLTag;

class RHtmlWriter {
 public:
  // The characters the page's writer escapes (slash and equals have no
  // replacement): every text from the map stays text.
  static constexpr const char16_t* kEscapeList = u"&<>/\"'=";

  bool Write(const std::u16string& path, RGUIControl* editor, RGUIPanel* canvas);
  // The node's "div" with its branch: a new tag owned by the caller, null
  // for a null node. Titles join the keywords, used fonts the set; the
  // style element is only handed on.
  RXMLTag* MakeOutline(RGUIVevoMapNode* node, std::u16string& keywords, RXMLTag* style,
                       std::set<std::u16string>& fonts);
  // Sets the element's "style" to the inline CSS of a text.
  static void TextStyle(RXMLTag* element, const RColorRGBA& colour, float height, bool bold,
                        bool italic, bool underline, bool strikeOut);
  static std::u16string TextStyleText(const RColorRGBA& colour, float height, bool bold,
                                      bool italic, bool underline, bool strikeOut);
  // The link target when the page may keep it, else empty.
  static std::u16string SafeHref(const std::u16string& link);

  // The canvas drawn into an SVG document at zoom 1 (zoom and scroll
  // given back; a canvas at zoom 1 and at its top left is not moved, only
  // what waits for its layout is laid out); the picture's fonts join
  // `fonts`.
  static std::unique_ptr<RSvgDocument> RenderPicture(RGUIPanel* canvas,
                                                     const RColorRGBA& background,
                                                     std::set<std::u16string>& fonts);

 private:
  // What one page collects while its outline is written.
  struct Page {
    // The titles, gathered while writing unless the page had them first.
    std::u16string keywords;
    bool collectKeywords = true;
    std::set<std::u16string> fonts;
    // The notes option, read once a page rather than once a node.
    bool includeNotes = false;
    // Whether the page shows the map picture, and once its place is
    // written (into the first node's element after its second child, or
    // after the outline); `drawPicture` draws it there, into the page's
    // file (false when that failed).
    bool wantPicture = false;
    bool placed = false;
    std::function<bool(RXMLStreamOut&)> drawPicture;
    // The page's file, which the text goes to a block at a time as it is
    // made (null: the output is kept whole), and whether a write failed.
    RXMLFileSink* sink = nullptr;
    bool failed = false;
  };
  static void WriteOutline(RXMLOut& out, RGUIVevoMapNode* node, Page& page, bool first);
  static void WriteContent(RXMLOut& out, RGUIControl* content, Page& page, bool& added);
  // The text made so far to the page's file once a block is full (always
  // with `now`).
  static void FlushPage(RXMLOut& out, Page& page, bool now);
  // The picture's "div" (id "container") with the style, and the picture
  // drawn into it.
  static void PlacePicture(RXMLOut& out, Page& page, const char16_t* style);
  // The head element: the fixed CSS, the pan-and-zoom script with a
  // picture, the metas, the @font-face rules of `fonts` when fonts are
  // embedded and the keywords.
  static void MakeHead(RXMLTag& head, const RColorRGBA& background, bool withPicture,
                       bool withOutline, bool embedFonts, const std::set<std::u16string>& fonts,
                       const std::u16string& keywords);
};
