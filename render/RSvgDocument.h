#pragma once
// The SVG document of an export: the svg root with its view box and
// namespaces, a style block, a drop-shadow filter and the embedded font
// faces that text asks for. Controls and sprites append their elements to
// the root (GetRoot()); SaveToFile writes the file. A document asked to
// stream (StreamFinishedElements) keeps the elements a panel has finished
// under the root as their UTF-8 text instead of as tags, in a temporary
// file beyond its current block, so that a canvas of many thousand nodes
// holds no tree and no picture-sized text; the bytes written are the same
// either way. One thread at a time.
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/RColorRGBA.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "render/RSprite.h"

template <typename Out>
class RXMLElementWriter;
class RXMLFileSink;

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

  // From now on the root's children after the style and filter blocks are
  // written out, escaped with `escapeList` ("" the full set), whenever a
  // panel drawing into the root has finished one of its children
  // (FlushFinished), and leave the tree. The style block stays a tag:
  // fonts are added to it to the end.
  void StreamFinishedElements(const std::u16string& escapeList = u"");
  // The same, the text going straight to the end of `sink` (which must
  // outlive the streaming) instead of being kept aside: whoever writes the
  // sink has written what comes before the streamed elements (WritePieces'
  // head, made in advance) and writes the tail after them.
  void StreamFinishedElementsTo(RXMLFileSink& sink, const std::u16string& escapeList = u"");
  // Called by the outermost panel drawing into `tag` after each of its
  // children: when `tag` is the root of a streaming document, the root's
  // children are written out. Anything else is left alone. Whoever draws
  // into a streaming root does not change an element once the panel's
  // child that made it is done.
  static void FlushFinished(RXMLTag* tag);
  // Elements written as text straight into the stream, without a tag each
  // (a map's node shapes and lines: hundreds of numbers an element): the
  // document whose root is `tag` when the root streams and nothing waits
  // under it, so that an element written now stands in its place; else
  // null. The writer appends one whole element in the writer's form to
  // DirectText(), its values through AppendEscaped, then calls
  // DirectElementDone().
  static RSvgDocument* DirectTarget(RXMLTag* tag);
  std::string& DirectText();
  // An attribute value escaped as the stream's writer escapes values; the
  // ASCII form is for numbers and colours (no character-data markers).
  void AppendEscaped(std::u16string_view value);
  void AppendEscapedAscii(std::string_view ascii);
  void DirectElementDone() { FlushBlock(); }
  // The svg element in three pieces, so that the streamed text is never
  // copied: `head` (the root's start tag, its comment and the blocks
  // before the streamed elements), then the streamed blocks in order
  // (ForEachStreamed), then `tail` (the children still held, the end tag).
  // False when a name cannot be written. Without streaming there are no
  // streamed blocks and the pieces hold the whole element.
  bool WritePieces(std::string& head, std::string& tail);
  // Each block of streamed text in order until `write` gives false (then
  // false); false too when the text kept aside cannot be read back.
  bool ForEachStreamed(const std::function<bool(std::string_view)>& write);
  // The streamed blocks in order into the sink: the text kept aside is
  // copied file to file, not read back; false when that fails.
  bool WriteStreamedTo(RXMLFileSink& sink);
  // Lets the streamed text go once it is written.
  void ReleaseStreamed();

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
  // The same in the order they were first asked for (their rules' order).
  const std::vector<std::u16string>& FontsInOrder() const { return m_fontsInOrder; }

 private:
  void FlushChildren();
  // The stream's text to its file (or kept aside) once a block is full.
  void FlushBlock();

  std::set<std::u16string> m_embeddedFonts;
  std::vector<std::u16string> m_fontsInOrder;
  bool m_embedFonts = false;
  bool m_streaming = false;
  bool m_streamFailed = false;
  std::u16string m_escapeList;
  RStringUtils::XMLEscapeSet m_attributeEscapes;
  std::unique_ptr<RXMLElementWriter<std::string>> m_writer;
  // Where the streamed text goes when it is not kept aside.
  RXMLFileSink* m_sink = nullptr;
  // The root's children that InitRoot made (style and filter): they are
  // written before the streamed ones and never streamed.
  uint32_t m_heldChildren = 0;
  // The streamed text: full blocks, and the one being written. Full
  // blocks go to an unnamed temporary file, which the system removes
  // however the export ends, so that a picture of any size holds one block
  // of memory; only when no such file can be made are they kept here.
  // Blocks of a fixed size, not one text that doubles, so that the copy a
  // growing text makes never holds the whole picture twice.
  std::FILE* m_spill = nullptr;
  bool m_spillTried = false;
  std::vector<std::string> m_blocks;
  std::string m_streamed;
};
