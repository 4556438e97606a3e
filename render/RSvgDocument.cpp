/*
 * Builds the SVG text of an export, either as a tag tree serialised at the end or, once streaming
 * is on, as escaped UTF-8 text that replaces finished elements. The constructor registers the
 * document and InitRoot makes the blocks that stay in the tree; then FlushFinished, or direct text
 * ended by DirectElementDone, fills a block that FlushBlock empties into a sink, a temporary file
 * or memory. SaveToFile joins head, streamed text and tail in that order. Entry points given just
 * a tag check its document against a mutex-guarded registry before casting it.
 */
#include "render/RSvgDocument.h"

#include <algorithm>
#include <mutex>

#include "foundation/RFile.h"
#include "foundation/RSignature.h"
#include "foundation/RXMLElementWriter.h"
#include "foundation/RStringUtils.h"

namespace {

// Every live SVG document, so that a text writer holding only an element
// can find the document it belongs to.
std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

// Read and changed only with RegistryMutex held. Membership is what makes the static_cast from
// RXMLDocument to RSvgDocument valid. The lock covers the look-up alone, so the caller must keep
// the document alive while it is used afterwards.
std::set<const RXMLDocument*>& Registry() {
  static std::set<const RXMLDocument*> live;
  return live;
}

// The streamed text is kept in blocks of about this size.
constexpr size_t kStreamBlock = 256 * 1024;

// Font rules are appended after the closing "]]>", so they stand outside the CDATA section and
// must be valid XML text themselves.
const char16_t kStyleText[] = u"<![CDATA[ .round { stroke-linejoin: round; } ]]>";

// "Gota" with "otf" gives "Fonts/FNT/GotaRegular.otf". Both callers refuse an empty name or one
// holding '/' before they build the path.
std::u16string FontAssetName(const std::u16string& fontName, const std::u16string& extension) {
  return u"Fonts/FNT/" + fontName + u"Regular." + extension;
}

// The @font-face rule of a font appended to `out`, the data's base64 (wide
// or narrow) copied in once: a font's data is the largest text an export
// holds, and the rule is built around it in place.
template <typename Base64>
void AppendFontFaceRule(std::u16string& out, const std::u16string& fontName,
                        const Base64& base64) {
  const bool openType = RSvgDocument::IsOpenTypeFont(fontName);
  const std::u16string name = RSvgDocument::EscapeCss(fontName);
  // The fixed text comes to 118 units, so 128 covers it. The name is counted twice because it goes
  // into both font-family and local().
  out.reserve(out.size() + base64.size() + 2 * name.size() + 128);
  out += u"\n@font-face {\nfont-family: \"";
  out += name;
  out += u"\";\n src:\n local(";
  out += name;
  out += u"),\n url(\"data:application/";
  out += openType ? u"x-font-opentype" : u"x-font-truetype";
  out += u";base64,";
  // Widened in place: an append from another kind of text would make a
  // temporary copy of it first.
  const size_t at = out.size();
  out.resize(at + base64.size());
  std::copy(base64.begin(), base64.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
  out += u"\") format(\"";
  out += openType ? u"opentype" : u"truetype";
  out += u"\");\n}\n";
}

}  // namespace

// The view box wants x, y, width and height, while the rectangle holds edges: left 20, top 10,
// right 220, bottom 110 become 20, 10, 200, 100. It is set after InitRoot, which clears the root's
// attributes.
RSvgDocument::RSvgDocument(const RRectF& pageRect, const RColorRGBA& background) {
  {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().insert(this);
  }
  InitRoot(background);
  const std::u16string viewBox = FloatToWString(pageRect.left) + u" " +
                                 FloatToWString(pageRect.top) + u" " +
                                 FloatToWString(pageRect.right - pageRect.left) + u" " +
                                 FloatToWString(pageRect.bottom - pageRect.top);
  GetRoot().SetAttribute(u"viewBox", viewBox);
}

RSvgDocument::~RSvgDocument() {
  ReleaseStreamed();
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry().erase(this);
}

// Starts the document afresh: children, attributes, recorded fonts and streamed text all go. A
// second call therefore also drops the view box, which the caller has to set again.
void RSvgDocument::InitRoot(const RColorRGBA& background) {
  RXMLTag& root = GetRoot();
  root.ClearChildren();
  root.ClearAttributes();
  root.SetName(u"svg");
  // The root's text holds a real comment, so it is written as it stands;
  // its attributes are all made here.
  root.SetEscape(false);
  root.SetAttribute(u"id", u"svg-element");
  // Fully transparent black stands for no background, and the root then gets no style attribute at
  // all.
  if (!(background == RColorRGBA(0, 0, 0, 0))) {
    root.SetAttribute(u"style",
                      u"background-color:" + background.ToCSSString(true) +
                          u"; display:inline; width:100%; min-width:100%; max-width:100%; "
                          u"height:100%; min-height:100%; max-height:100%;");
  }
  root.SetAttribute(u"version", u"1.1");
  root.SetAttribute(u"xmlns", u"http://www.w3.org/2000/svg");
  root.SetAttribute(u"xmlns:xlink", u"http://www.w3.org/1999/xlink");
  root.SetValue(RSignature::Comment());

  RXMLTag* style = root.AddNewChild(u"defs")->AddNewChildWithValue(u"style", kStyleText);
  style->SetAttribute(u"type", u"text/css");
  // CDATA must reach the file unescaped; what is added to it later is
  // escaped by AddFontFaces.
  style->SetEscape(false);

  RXMLTag* filter = root.AddNewChild(u"filter");
  filter->SetAttribute(u"id", u"dropshadow");
  filter->SetAttribute(u"height", u"130%");
  RXMLTag* blur = filter->AddNewChild(u"feGaussianBlur");
  blur->SetAttribute(u"in", u"SourceAlpha");
  blur->SetAttribute(u"stdDeviation", u"3");
  RXMLTag* offset = filter->AddNewChild(u"feOffset");
  offset->SetAttribute(u"dx", u"2");
  offset->SetAttribute(u"dy", u"2");
  offset->SetAttribute(u"result", u"offsetblur");
  RXMLTag* merge = filter->AddNewChild(u"feMerge");
  // The first node names no input, so by the SVG rules it takes the previous result, the offset
  // blur. The source graphic is merged second and so is painted over its shadow.
  merge->AddNewChild(u"feMergeNode");
  merge->AddNewChild(u"feMergeNode")->SetAttribute(u"in", u"SourceGraphic");

  m_embeddedFonts.clear();
  m_fontsInOrder.clear();
  m_embedFonts = true;
  // Counted once defs and filter are in place, which gives 2. Children from this index on are the
  // ones that may be streamed, so a further fixed block has to be added above this line.
  m_heldChildren = root.GetChildCount();
  ReleaseStreamed();
  m_streamFailed = false;
}

// Matches the exact, case-sensitive name. The answer picks the asset's extension as well as the
// media type and format in the rule, so a font listed here needs an .otf asset.
bool RSvgDocument::IsOpenTypeFont(const std::u16string& fontName) {
  static const std::set<std::u16string> kOpenType = {
      u"GotaLight", u"Gota", u"KaushanScript", u"Pecita", u"Sofia", u"SpinCycle3D", u"SpinCycle"};
  return kOpenType.count(fontName) != 0;
}

// A"B becomes A\22 B. Without the space the B would be read as a third hex digit. Two digits are
// enough because units from 0x80 up are passed through. '<' and '&' are escaped too, which keeps a
// name from breaking the unescaped style block.
std::u16string RSvgDocument::EscapeCss(const std::u16string& text) {
  static const char16_t kHex[] = u"0123456789abcdef";
  std::u16string out;
  for (char16_t c : text) {
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                       (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u' ' || c >= 0x80;
    if (plain) {
      out += c;
      continue;
    }
    // "\hh " is a CSS escape of the code point; the space ends it.
    out += u'\\';
    out += kHex[(c >> 4) & 0xf];
    out += kHex[c & 0xf];
    out += u' ';
  }
  return out;
}

std::u16string RSvgDocument::FontFaceRule(const std::u16string& fontName,
                                          const std::u16string& base64) {
  std::u16string rule;
  AppendFontFaceRule(rule, fontName, base64);
  return rule;
}

std::u16string RSvgDocument::FontFaceRuleFromAsset(const std::u16string& fontName) {
  std::u16string data;
  if (!fontName.empty() && fontName.find(u'/') == std::u16string::npos)
    RFile::ReadAssetBase64(FontAssetName(fontName, IsOpenTypeFont(fontName) ? u"otf" : u"ttf"),
                           data);
  return FontFaceRule(fontName, data);
}

// The first request for a font reads its asset and extends the style block; later ones find the
// name in m_embeddedFonts and go straight to the return. A name that fails is not recorded, so its
// asset is looked for again each time.
std::u16string RSvgDocument::AddFontFaces(const std::u16string& fontName) {
  if (fontName.find(u"CJK") != std::u16string::npos) return u"Arial";
  RXMLTag* defs = GetRoot().FindChild(u"defs");
  RXMLTag* style = defs ? defs->FindChild(u"style") : nullptr;
  if (!style) return u"Arial";
  const bool openType = IsOpenTypeFont(fontName);
  const std::u16string extension = openType ? u"otf" : u"ttf";

  if (m_embeddedFonts.count(fontName) == 0) {
    std::unique_ptr<uint8_t[]> data;
    uint64_t size = 0;
    // A name that is no font of ours is never written into the document.
    if (fontName.empty() || fontName.find(u'/') != std::u16string::npos ||
        !RFile::ReadAssetData(FontAssetName(fontName, extension), data, size)) {
      return u"Arial";
    }
    if (m_embedFonts) {
      // The data held once at a time (bytes, narrow base64, the new text),
      // not in a chain of temporary wide copies.
      std::string base64;
      RStringUtils::Base64Encode(data.get(), size, base64);
      data.reset();
      std::u16string value;
      value.reserve(style->GetValue().size() + base64.size() + 256);
      value += style->GetValue();
      AppendFontFaceRule(value, fontName, base64);
      // The swap gives the memory back, where clear() would keep the capacity while SetValue runs.
      std::string().swap(base64);
      style->SetValue(value);
    }
    // Recorded only after the asset was read, so the set and the ordered list hold the same names,
    // each once.
    m_embeddedFonts.insert(fontName);
    m_fontsInOrder.push_back(fontName);
  }
  return fontName + u", Arial";
}

// Climbs to the topmost tag, since that is the one that can name a document. A detached tree has
// none and gives "Arial".
std::u16string RSvgDocument::AddFontFacesFor(const RXMLTag* tag, const std::u16string& fontName) {
  while (tag && tag->GetParent()) tag = tag->GetParent();
  RXMLDocument* document = tag ? tag->GetDocument() : nullptr;
  {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    if (!document || Registry().count(document) == 0) return u"Arial";
  }
  return static_cast<RSvgDocument*>(document)->AddFontFaces(fontName);
}

bool RSvgDocument::SaveToFile(const std::u16string& path, JobKey task) {
  if (m_streaming) {
    std::string head;
    std::string tail;
    // The pieces are made before the sink opens the path, so a stream that has already failed
    // returns without touching the file.
    if (!WritePieces(head, tail)) return false;
    RXMLFileSink sink;
    if (!sink.Open(path)) return false;
    const auto write = [&sink](std::string_view text) {
      sink.Buffer().append(text);
      return sink.Flush();
    };
    // The order is the file's order, and the chain stops at the first failure, so Commit is
    // reached only when every piece was written.
    return write(head) && WriteStreamedTo(sink) && write(tail) && sink.Commit();
  }
  std::u16string text;
  if (!Write(text, task, false, true, u"", true)) return false;
  return RFile::WriteTextFile(path, text);
}

void RSvgDocument::StreamFinishedElements(const std::u16string& escapeList) {
  m_streaming = true;
  RStringUtils::MakeXMLEscapeSet(escapeList, true, m_attributeEscapes);
  m_streamed.reserve(kStreamBlock + kStreamBlock / 4);
  m_escapeList = escapeList;
  // The writer is bound to the m_streamed object itself. Code that empties the block must clear it
  // or swap its contents and leave the object in place.
  m_writer = std::make_unique<RXMLElementWriter<std::string>>(m_streamed, nullptr, true,
                                                              m_escapeList, 0);
}

void RSvgDocument::StreamFinishedElementsTo(RXMLFileSink& sink, const std::u16string& escapeList) {
  m_streaming = true;
  m_sink = &sink;
  RStringUtils::MakeXMLEscapeSet(escapeList, true, m_attributeEscapes);
  // Room past a block for the element that fills it, so that the buffer is
  // not doubled the first time one does.
  sink.Buffer().reserve(kStreamBlock + kStreamBlock / 4);
  m_escapeList = escapeList;
  m_writer = std::make_unique<RXMLElementWriter<std::string>>(sink.Buffer(), nullptr, true,
                                                              m_escapeList, 0);
}

void RSvgDocument::FlushFinished(RXMLTag* tag) {
  // Only a document's own root has a document; the look-up is for roots.
  if (!tag || tag->GetParent() || !tag->GetDocument()) return;
  RXMLDocument* document = tag->GetDocument();
  {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    if (Registry().count(document) == 0) return;
  }
  auto* svg = static_cast<RSvgDocument*>(document);
  if (svg->m_streaming) svg->FlushChildren();
}

// An element still waiting as a tag would be written after text appended now, and the two would
// change places. With two held children, a root that has three gives null until FlushChildren has
// run.
RSvgDocument* RSvgDocument::DirectTarget(RXMLTag* tag) {
  if (!tag || tag->GetParent() || !tag->GetDocument()) return nullptr;
  RXMLDocument* document = tag->GetDocument();
  {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    if (Registry().count(document) == 0) return nullptr;
  }
  auto* svg = static_cast<RSvgDocument*>(document);
  if (!svg->m_streaming || tag->GetChildCount() != svg->m_heldChildren) return nullptr;
  return svg;
}

std::string& RSvgDocument::DirectText() { return m_sink ? m_sink->Buffer() : m_streamed; }

void RSvgDocument::AppendEscaped(std::u16string_view value) {
  RStringUtils::XMLEscapeAppend(value, m_attributeEscapes, DirectText());
}

// Copies the run before each escaped character, then its form. If '<' has the form "&lt;", "a<b"
// appends "a", then "&lt;", then the tail "b". Forms are narrowed unit by unit, so they must be
// ASCII; bytes from 128 up are copied unchanged.
void RSvgDocument::AppendEscapedAscii(std::string_view ascii) {
  // Runs without a form are copied whole: a number has at most its sign
  // to escape.
  std::string& out = DirectText();
  size_t from = 0;
  for (size_t i = 0; i < ascii.size(); ++i) {
    const auto unit = static_cast<unsigned char>(ascii[i]);
    const char16_t* form = unit < 128 ? m_attributeEscapes.forms[unit] : nullptr;
    if (form == nullptr) continue;
    out.append(ascii.data() + from, i - from);
    for (; *form != 0; ++form) out += static_cast<char>(*form);
    from = i + 1;
  }
  out.append(ascii.data() + from, ascii.size() - from);
}

// Needs m_writer, so it runs only on a streaming document. With 2 held and 5 children it writes 2,
// 3, 4 and deletes 4, 3, 2; going backwards keeps the remaining indices valid.
void RSvgDocument::FlushChildren() {
  RXMLTag& root = GetRoot();
  const uint32_t count = root.GetChildCount();
  if (count <= m_heldChildren) return;
  for (uint32_t i = m_heldChildren; i < count; ++i) {
    // A failed element is deleted like the others. The flag stays set until InitRoot, and
    // WritePieces refuses to produce anything while it is.
    if (!m_writer->Element(*root.GetChildAt(i))) m_streamFailed = true;
  }
  for (uint32_t i = count; i > m_heldChildren; --i) root.DeleteChildAt(i - 1);
  FlushBlock();
}

// Runs between whole elements, so a block can exceed 256 KiB by the size of its last element. A
// sink's remainder below that size stays in its buffer.
void RSvgDocument::FlushBlock() {
  if (m_sink) {
    if (m_sink->Buffer().size() >= kStreamBlock && !m_sink->Flush()) m_streamFailed = true;
    return;
  }
  if (m_streamed.size() < kStreamBlock) return;
  // Tried once: either all full blocks go to the file or all go to m_blocks. The readers rely on
  // this when they take the file first, then m_blocks, then m_streamed.
  if (!m_spillTried) {
    m_spillTried = true;
    m_spill = std::tmpfile();
  }
  if (m_spill) {
    // The writer keeps writing into m_streamed, which keeps its capacity.
    if (std::fwrite(m_streamed.data(), 1, m_streamed.size(), m_spill) != m_streamed.size())
      m_streamFailed = true;
    m_streamed.clear();
    return;
  }
  // Swapping moves the full text into the new entry without a copy and leaves m_streamed empty,
  // with its capacity gone, hence the reserve.
  m_blocks.emplace_back().swap(m_streamed);
  m_streamed.reserve(kStreamBlock + kStreamBlock / 4);
}

// Pieces from the file are cut at 256 KiB whatever they contain, so one may end inside an element
// or a UTF-8 character. Each view is valid only during its call, as the buffer is reused.
bool RSvgDocument::ForEachStreamed(const std::function<bool(std::string_view)>& write) {
  if (m_spill) {
    if (std::fflush(m_spill) != 0 || std::fseek(m_spill, 0, SEEK_SET) != 0) return false;
    std::string block(kStreamBlock, '\0');
    bool ok = true;
    for (;;) {
      const size_t read = std::fread(block.data(), 1, block.size(), m_spill);
      if (read > 0 && !write(std::string_view(block.data(), read))) {
        ok = false;
        break;
      }
      // A short read means the end or an error, and ferror tells which. 600 KiB arrives as 256,
      // 256 and 88; an exact multiple ends with a read of zero bytes.
      if (read < block.size()) {
        ok = std::ferror(m_spill) == 0;
        break;
      }
    }
    // Anything streamed later is appended after what was read.
    std::fseek(m_spill, 0, SEEK_END);
    if (!ok) return false;
  }
  for (const std::string& block : m_blocks) {
    if (!write(block)) return false;
  }
  return m_streamed.empty() || write(m_streamed);
}

bool RSvgDocument::WriteStreamedTo(RXMLFileSink& sink) {
  if (m_spill) {
    // The copy goes through the file descriptor, which does not see what stdio still buffers, so
    // the flush must come first. Seeking to the end gives the length and leaves the position right
    // for later appends.
    if (std::fflush(m_spill) != 0 || std::fseek(m_spill, 0, SEEK_END) != 0) return false;
    const long size = std::ftell(m_spill);
    if (size < 0 || !sink.AppendFile(fileno(m_spill), 0, static_cast<uint64_t>(size)))
      return false;
  }
  for (const std::string& block : m_blocks) {
    sink.Buffer().append(block);
    if (!sink.Flush()) return false;
  }
  sink.Buffer().append(m_streamed);
  return sink.Flush();
}

// Closing the temporary file also deletes it. The swaps free the memory while m_streamed remains
// the object the writer is bound to. Streamed elements are in no other place, so call this only
// when they have been written or are to be dropped.
void RSvgDocument::ReleaseStreamed() {
  if (m_spill) std::fclose(m_spill);
  m_spill = nullptr;
  m_spillTried = false;
  std::vector<std::string>().swap(m_blocks);
  std::string().swap(m_streamed);
}

// The style block is among the held children and so goes into `head`: a font added after this call
// is missing from it. Children not yet flushed go into `tail`, after the streamed text, which
// keeps document order.
bool RSvgDocument::WritePieces(std::string& head, std::string& tail) {
  head.clear();
  tail.clear();
  if (m_streamFailed) return false;
  const RXMLTag& root = GetRoot();
  RXMLElementWriter<std::string> headWriter(head, nullptr, true, m_escapeList, 0);
  if (root.GetChildCount() == 0 && m_blocks.empty() && m_streamed.empty())
    return headWriter.Element(root);
  // The form of RXMLElementWriter::Element with the streamed children
  // between the held blocks and the children added since.
  if (!headWriter.StartTag(root)) return false;
  headWriter.Text(root);
  headWriter.BeforeChildren(root);
  // The minimum guards against a root that now has fewer children than InitRoot made.
  const uint32_t held = std::min(m_heldChildren, root.GetChildCount());
  for (uint32_t i = 0; i < held; ++i) {
    if (!headWriter.Element(*root.GetChildAt(i))) return false;
  }
  RXMLElementWriter<std::string> tailWriter(tail, nullptr, true, m_escapeList, 0);
  for (uint32_t i = held; i < root.GetChildCount(); ++i) {
    if (!tailWriter.Element(*root.GetChildAt(i))) return false;
  }
  tailWriter.EndTag(root);
  return true;
}
