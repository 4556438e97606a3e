#include "export/RHtmlWriter.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "export/RExportFile.h"
#include "export/RExportFormats.h"
#include "export/RExportNodeWalk.h"
#include "foundation/RFile.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLFileSink.h"
#include "foundation/RXMLStreamOut.h"
#include "foundation/RXMLTag.h"
#include "foundation/RXMLTagOut.h"
#include "gui/content/RDetailItem.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIDetailListWithBar.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/widgets/RGUIAppBar.h"
#include "render/RSvgDocument.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {

constexpr int kCheckBoxType = 4;
constexpr int kRadioButtonType = 6;
constexpr int kSimpleLayouts = 5;

constexpr const char16_t* kBaseCss =
    u"body { width:100%; text-align:center; margin:0; padding:0; font-family:Arial, Helvetica, "
    u"sans-serif; }\r\n"
    u"div { text-align:left; margin-top:5px; margin-bottom:5px; margin-left:12px; "
    u"margin-right:12px; }\r\n"
    u"h1 { margin-top: 0; }\r\n";
constexpr const char16_t* kNarrowContainer =
    u"#centerContainer { max-width:900px; height:100%; text-align:left; margin:0px auto; "
    u"background-color:";
constexpr const char16_t* kWideContainer =
    u"#centerContainer { max-width:100%; height:100%; text-align:left; margin:0px auto; "
    u"background-color:";
constexpr const char16_t* kPictureInNode =
    u"width:98%; height:50%; text-align:left; margin-top:5px; margin-bottom:5px; margin-left:1%; "
    u"margin-right:1%;";
constexpr const char16_t* kPictureAlone =
    u"width:100%; height:100%; text-align:left; margin-top:0px; margin-bottom:0px; "
    u"margin-left:0px; margin-right:0px;";
// No outside script: the resize handler is the browser's own.
constexpr const char16_t* kOnload =
    u"window.onload = function() { var panZoom = window.panZoom = svgPanZoom('#svg-element', { "
    u"zoomEnabled:true, controlIconsEnabled:true, fit:1, center:1, }); "
    u"window.addEventListener('resize', function() { panZoom.resize(); panZoom.fit(); "
    u"panZoom.center(); }); };";
// Two no-break spaces on each side of a list's title.
constexpr const char16_t* kListTitlePad = u"\u00A0\u00A0";

void Spacer(RXMLOut& out) {
  out.Begin(u"div");
  out.SetAttribute(u"style", u"height:5px");
  out.End();
}

// The node's box colour: a node inside a simple or continuous layout takes
// its group's fill; otherwise its own fill when it has a shape.
RColorRGBA BoxColour(const RGUIVevoMapNode* node) {
  const RGUIVevoMapNode* parent = node->GetParentNode();
  const RColorRGBA group = node->HasGroupFrame() ? node->cGroupFill : RColorRGBA();
  if (node->eSubNodeLayout >= kSimpleLayouts && parent != nullptr &&
      parent->eSubNodeLayout >= kSimpleLayouts && !node->bForceShape)
    return group;
  return node->nsNodeShape > 0 ? node->cBackgroundColor : group;
}

bool IsNamed(const std::u16string& font, const char16_t* upper) {
  std::u16string name = font;
  for (char16_t& c : name)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return name == upper;
}

void WriteList(RXMLOut& out, RGUIDetailListWithBar* list) {
  out.Begin(u"div");
  out.Begin(u"div");
  out.SetAttribute(u"style", u"padding:0;");
  RGUIAppBar* bar = list->GetAppBar();
  if (const RGUIStaticText* title = bar != nullptr ? bar->GetTitle() : nullptr) {
    out.Begin(u"span");
    out.SetValue(kListTitlePad + std::u16string(title->GetText() ? title->GetText() : u"") +
                 kListTitlePad);
    out.SetAttribute(u"style", RHtmlWriter::TextStyleText(
                                   title->GetTextColor(), title->GetTextHeight(),
                                   title->GetBold(), title->GetItalic(), title->GetUnderline(),
                                   title->GetStrikeOut()) +
                                   u"background-color:" + list->GetPanelColor().ToCSSString(true));
    out.End();
  }
  const RGUIDetailList* items = list->GetList();
  out.Begin(u"ul");
  out.SetAttribute(u"style", u"background-color:" +
                                 (items ? items->GetItemBackgroundColor() : RColorRGBA())
                                     .ToCSSString(true));
  float height = 0;
  const int count = items ? items->GetItemCount() : 0;
  for (int i = 0; i < count; ++i) {
    const RGUIDetailListItem* item = items->GetItem(i);
    if (item == nullptr) continue;
    const RGUIEditTextMultiline* title = item->GetTitleControl();
    std::u16string text = item->GetTitle();
    const std::vector<RDetailItem>& info = item->GetInfoTexts();
    if (!info.empty() && !info[0].sText.empty()) text += u" - " + info[0].sText;
    if (height == 0 && title != nullptr) height = title->GetTextHeight();
    const std::u16string href = RHtmlWriter::SafeHref(item->GetLink());
    out.Begin(u"li");
    out.SetAttribute(u"style", RHtmlWriter::TextStyleText(
                                   item->GetTitleColor(), height, title && title->GetBold(),
                                   title && title->GetItalic(), !item->GetLink().empty(),
                                   item->IsChecked()));
    if (!item->GetLink().empty()) {
      out.Begin(u"a");
      out.SetValue(text);
      if (!href.empty()) out.SetAttribute(u"href", href);
      out.SetAttribute(u"target", u"_blank");
      out.End();
    } else {
      out.SetValue(text);
    }
    out.End();
  }
  out.End();
  out.End();
  out.End();
}

// A node's title into the keywords meta's list.
void AppendKeyword(std::u16string& keywords, const char16_t* title) {
  if (!keywords.empty()) keywords += u", ";
  keywords += title;
}

// The node's title text when it has one, else null.
const char16_t* TitleText(const RGUIControl* title) {
  const char16_t* text = title ? title->GetText() : nullptr;
  return text != nullptr && *text != 0 ? text : nullptr;
}

// The keywords of the nodes (the outline's, in its order), as writing it
// gathers them: the head, which lists them, goes to the file before the
// outline. A run of nodes is asked for ahead of the one read.
void AddKeywords(const std::vector<RGUIVevoMapNode*>& nodes, std::u16string& keywords) {
  constexpr size_t kRun = RExportNodeWalk::kPrefetchRun;
  RExportNodeWalk::Prefetch(nodes, 0, kRun);
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (i % kRun == 0) RExportNodeWalk::Prefetch(nodes, i + kRun, i + 2 * kRun);
    if (const char16_t* text = TitleText(RVevoMapNodeGeometry::GetNodeTitleControl(nodes[i])))
      AppendKeyword(keywords, text);
  }
}

// The page goes to its file in blocks of this size as it is made: the
// block stays in the cache, where a whole page of a large map would not.
constexpr size_t kPageBlock = 64 * 1024;

// The text into the sink a block at a time, so that a large text is not
// copied whole into its buffer.
bool AppendBlocks(RXMLFileSink& sink, std::string_view text) {
  constexpr size_t kBlock = 256 * 1024;
  for (size_t from = 0; from < text.size(); from += kBlock) {
    sink.Buffer().append(text.substr(from, kBlock));
    if (!sink.Flush()) return false;
  }
  return true;
}

// The canvas at zoom 1 and at its top left while its picture is drawn;
// its zoom and scroll are given back after drawing, or when the picture
// is dropped before.
class PictureCanvas {
 public:
  explicit PictureCanvas(RGUIPanel* canvas)
      : m_canvas(canvas),
        m_scroll(canvas->GetScrollPosition()),
        m_zoom(canvas->GetZoomValue()),
        // At zoom 1 and at the top left already, the round trip would lay
        // out the whole map twice to where it is: only what waits for its
        // layout is laid out.
        m_inPlace(m_zoom == 1.0f && canvas->IsScrolledToTopLeft()) {}
  ~PictureCanvas() { Restore(); }
  PictureCanvas(const PictureCanvas&) = delete;
  PictureCanvas& operator=(const PictureCanvas&) = delete;

  bool InPlace() const { return m_inPlace; }
  const RRectF& PageRect() const { return m_pageRect; }

  // The canvas made ready and the picture's empty document.
  std::unique_ptr<RSvgDocument> Begin(const RColorRGBA& background) {
    if (m_inPlace) {
      m_canvas->Update();
    } else {
      m_moved = true;
      m_canvas->SetZoom(1.0f);
      m_canvas->InvalidateAll(true);
      m_canvas->Update();
      m_canvas->ScrollToTopLeft();
      m_canvas->Update();
    }
    const RPointF min = m_canvas->GetContentMin();
    const RPointF max = m_canvas->GetContentMax();
    m_pageRect = RRectF{min.y, min.x, max.y, max.x};
    return std::make_unique<RSvgDocument>(m_pageRect, background);
  }

  // The canvas drawn into the document, then given back.
  void Draw(RSvgDocument& svg) {
    // Placed so that the content's own coordinates are the page's.
    RRectF rect;
    rect.top = -(m_canvas->iRelativeY + m_canvas->GetContentOffsetY());
    rect.left = -(m_canvas->iRelativeX + m_canvas->GetContentOffsetX());
    rect.bottom = rect.top + m_canvas->iHeight;
    rect.right = rect.left + m_canvas->iWidth;
    m_canvas->ExportSvg(rect, 1.0f, &svg.GetRoot());
    Restore();
  }

 private:
  void Restore() {
    if (!m_moved) return;
    m_moved = false;
    m_canvas->SetZoom(m_zoom);
    m_canvas->Update();
    m_canvas->SetScrollPositionImmediate(m_scroll.x, m_scroll.y);
    m_canvas->Update();
  }

  RGUIPanel* m_canvas;
  RPointF m_scroll;
  float m_zoom;
  bool m_inPlace;
  bool m_moved = false;
  RRectF m_pageRect;
};

}  // namespace

std::u16string RHtmlWriter::TextStyleText(const RColorRGBA& colour, float height, bool bold,
                                          bool italic, bool underline, bool strikeOut) {
  const char16_t* decoration = underline && strikeOut ? u"underline line-through"
                               : underline            ? u"underline"
                               : strikeOut            ? u"line-through"
                                                      : u"none";
  const char16_t* weight = bold && italic ? u" bold italic;"
                           : bold         ? u" bold;"
                           : italic       ? u" italic;"
                                          : u";";
  return u"; color:" + colour.ToCSSString(true) + u"; font-size:" +
         RStringUtils::ToUTF16(std::to_string(static_cast<long long>(height))) +
         u"px; text-decoration:" + decoration + u"; font:Arial" + weight;
}

void RHtmlWriter::TextStyle(RXMLTag* element, const RColorRGBA& colour, float height, bool bold,
                            bool italic, bool underline, bool strikeOut) {
  if (element == nullptr) return;
  element->SetAttribute(u"style",
                        TextStyleText(colour, height, bold, italic, underline, strikeOut));
}

std::u16string RHtmlWriter::SafeHref(const std::u16string& link) {
  // As a browser reads it: tabs and line breaks dropped, leading controls
  // and spaces skipped, the scheme case-insensitive.
  std::u16string clean;
  for (char16_t c : link) {
    if (c == u'\t' || c == u'\n' || c == u'\r') continue;
    if (clean.empty() && c <= u' ') continue;
    clean += c;
  }
  const size_t end = clean.find_first_of(u":/?#");
  if (end == std::u16string::npos || clean[end] != u':') return clean;
  std::u16string scheme = clean.substr(0, end);
  RStringUtils::MakeLower(scheme);
  if (scheme == u"http" || scheme == u"https" || scheme == u"mailto") return clean;
  return {};
}

void RHtmlWriter::WriteContent(RXMLOut& out, RGUIControl* content, Page& page, bool& added) {
  added = false;
  if (!IsControlAlive(content)) return;
  const int type = content->ctControlType;
  if (RExportNodeWalk::IsBodyText(content)) {
    std::unique_ptr<RXMLTag> html(
        static_cast<RGUIEditTextMultiline*>(content)->ToHtml(true, page.fonts));
    out.AddTag(*html);
    added = true;
  } else if (type == RGUIHyperLink::kType) {
    const char16_t* text = content->GetText();
    if (text == nullptr || *text == 0) return;
    auto* link = static_cast<RGUIHyperLink*>(content);
    const std::u16string href = SafeHref(link->GetLink());
    out.Begin(u"div");
    out.Begin(u"div");
    out.Begin(u"a");
    out.SetValue(text);
    out.SetAttribute(u"style", TextStyleText(link->GetTextColor(), link->GetTextHeight(),
                                             link->GetBold(), link->GetItalic(),
                                             link->GetUnderline(), link->GetStrikeOut()));
    if (!href.empty()) out.SetAttribute(u"href", href);
    out.SetAttribute(u"target", u"_blank");
    out.End();
    out.End();
    out.End();
    added = true;
  } else if (type == RGUIDetailListWithBar::kType) {
    WriteList(out, static_cast<RGUIDetailListWithBar*>(content));
    added = true;
  } else if (type == RGUIImageView::kType) {
    std::unique_ptr<RXMLTag> image(
        static_cast<RGUIImageView*>(content)->MakeExportElement(u"image", u"src"));
    out.Begin(u"div");
    out.Begin(u"div");
    if (image) out.AddTag(*image);
    out.End();
    out.End();
    added = true;
  } else if (type == kCheckBoxType || type == kRadioButtonType) {
    auto* box = static_cast<RGUICheckBox*>(content);
    out.Begin(u"div");
    out.Begin(u"div");
    out.Begin(u"input");
    out.SetAttribute(u"type", type == kCheckBoxType ? u"checkbox" : u"radio");
    out.SetAttribute(u"onclick", u"return false;");
    if (box->IsChecked()) out.SetAttribute(u"checked", u"checked");
    out.End();
    RXMLTag label(u"label");
    box->AppendTextHtml(&label, true, page.fonts);
    out.AddTag(label);
    out.End();
    out.End();
    added = true;
  }
}

void RHtmlWriter::WriteOutline(RXMLOut& out, RGUIVevoMapNode* node, Page& page, bool first) {
  // The picture follows the first node's second child (normally its title).
  int topChildren = 0;
  auto topChildDone = [&] {
    if (!first || ++topChildren != 2 || !page.wantPicture || page.placed) return;
    PlacePicture(out, page, kPictureInNode);
  };
  RExportNodeWalk::Branch(
      node, 0,
      [&](RGUIVevoMapNode* n, int depth) {
        const bool top = depth == 0;
        auto childDone = [&] {
          if (top) topChildDone();
        };
        out.Begin(u"div");
        if (n->GetSubNodeCount() > 0)
          out.SetAttribute(u"style",
                           u"background-color:" + BoxColour(n).ToCSSString(true) + u"; margin:10px;");
        Spacer(out);
        childDone();
        const RGUIControl* title = RVevoMapNodeGeometry::GetNodeTitleControl(n);
        if (const char16_t* titleText = TitleText(title)) {
          std::unique_ptr<RXMLTag> html(
              static_cast<const RGUIEditTextMultiline*>(title)->ToHtml(true, page.fonts));
          out.AddTag(*html);
          if (page.collectKeywords) AppendKeyword(page.keywords, titleText);
          childDone();
        }
        RExportNodeWalk::Contents(n, [&](RGUIControl* content) {
          bool added = false;
          WriteContent(out, content, page, added);
          if (added) childDone();
        });
        if (page.includeNotes && !n->sNotes.empty()) {
          RGUIEditTextMultiline notes(true);
          notes.SetText(n->sNotes.c_str());
          notes.SetTextFormat(*n->textFormat);
          std::unique_ptr<RXMLTag> html(notes.ToHtml(true, page.fonts));
          html->SetAttribute(u"style", u"padding:10px; background-color:" +
                                           n->cNotesBackgroundColor.ToCSSString(true));
          out.AddTag(*html);
          childDone();
        }
        FlushPage(out, page, false);
      },
      [&](RGUIVevoMapNode*, int depth) {
        Spacer(out);
        if (depth == 0) topChildDone();
        out.End();
        if (depth == 1) topChildDone();
        FlushPage(out, page, false);
      });
}

void RHtmlWriter::FlushPage(RXMLOut& out, Page& page, bool now) {
  if (page.sink == nullptr) return;
  std::string& text = page.sink->Buffer();
  if (!now && text.size() < kPageBlock) return;
  // Only the page's own stream writes into its file.
  static_cast<RXMLStreamOut&>(out).Release(text.size());
  if (!page.sink->Flush()) page.failed = true;
}

RXMLTag* RHtmlWriter::MakeOutline(RGUIVevoMapNode* node, std::u16string& keywords, RXMLTag*,
                                  std::set<std::u16string>& fonts) {
  if (node == nullptr) return nullptr;
  Page page;
  page.includeNotes = RExportFile::IncludeNotes();
  page.keywords = std::move(keywords);
  page.fonts = std::move(fonts);
  RXMLTagOut out;
  WriteOutline(out, node, page, false);
  keywords = std::move(page.keywords);
  fonts = std::move(page.fonts);
  return out.Release();
}

std::unique_ptr<RSvgDocument> RHtmlWriter::RenderPicture(RGUIPanel* canvas,
                                                         const RColorRGBA& background,
                                                         std::set<std::u16string>& fonts) {
  PictureCanvas view(canvas);
  std::unique_ptr<RSvgDocument> svg = view.Begin(background);
  // Each node's elements become text as soon as they are made.
  svg->StreamFinishedElements(u"");
  view.Draw(*svg);
  fonts = svg->GetEmbeddedFonts();
  return svg;
}

void RHtmlWriter::PlacePicture(RXMLOut& out, Page& page, const char16_t* style) {
  // Only the page's own stream carries a picture (MakeOutline never does).
  auto& stream = static_cast<RXMLStreamOut&>(out);
  std::string open = "<div id=\"container\" style=\"";
  RStringUtils::AppendUTF8(style, open);
  open += "\">";
  stream.AddMarkup(open);
  if (page.drawPicture && !page.drawPicture(stream)) page.failed = true;
  stream.AddMarkup("</div>\r\n");
  page.placed = true;
}

void RHtmlWriter::MakeHead(RXMLTag& head, const RColorRGBA& background, bool withPicture,
                           bool withOutline, bool embedFonts,
                           const std::set<std::u16string>& fonts,
                           const std::u16string& keywords) {
  RXMLTag* style = head.AddNewChild(u"style");
  style->SetEscape(false);
  style->SetAttribute(u"type", u"text/css");
  std::u16string css = kBaseCss;
  css += (withOutline || !withPicture) ? kNarrowContainer : kWideContainer;
  css += background.ToCSSString(true) + u" }\r\n";
  if (withPicture) {
    std::u16string script;
    if (RFile::ReadAssetText(u"Web/svg_pan_zoom.js", script)) {
      RXMLTag* tag = head.AddNewChildWithValue(u"script", script);
      tag->SetEscape(false);
    }
  }
  RXMLTag* viewport = head.AddNewChild(u"meta");
  viewport->SetAttribute(u"name", u"viewport");
  viewport->SetAttribute(u"content", u"width=device-width, initial-scale=1.0");
  head.AddNewChild(u"meta")->SetAttribute(u"charset", u"UTF-8");
  if (embedFonts) {
    for (const std::u16string& font : fonts) {
      if (IsNamed(font, u"CJK") || IsNamed(font, u"ARIAL")) continue;
      css += RSvgDocument::FontFaceRuleFromAsset(font);
    }
  }
  style->SetValue(css);
  RXMLTag* meta = head.AddNewChild(u"meta");
  meta->SetAttribute(u"name", u"keywords");
  meta->SetAttribute(u"content", keywords);
}

bool RHtmlWriter::Write(const std::u16string& path, RGUIControl* source, RGUIPanel* canvas) {
  using F = RExportFormats;
  if (!RExportFile::Prepare(path, u"html")) return false;
  const RColorRGBA background = canvas != nullptr ? canvas->GetBackgroundColor() : RColorRGBA();
  const int type = RSettings::GetInt(F::kSection, F::kGroup, F::kOutputTypeOption,
                                     F::kOutputTypeDefault);
  const bool withPicture = type == 2 || type == 4;
  const bool withOutline = type == 3 || type == 4;
  const bool embedFonts =
      RSettings::GetBool(F::kSection, F::kGroup, F::kEmbedFontsOption, F::kEmbedFontsDefault);

  Page page;
  page.includeNotes = RExportFile::IncludeNotes();
  page.collectKeywords = false;
  page.wantPicture = withPicture && canvas != nullptr && IsControlAlive(canvas);
  std::vector<RGUIVevoMapNode*> tops;
  if (withOutline) {
    if (RGUIVevoMapEditor* editor = RExportFile::LiveEditor(source))
      tops = editor->GetTopLevelNodesInOrder();
  }
  // The head, before the body, lists every title.
  {
    std::vector<RGUIVevoMapNode*> nodes;
    for (RGUIVevoMapNode* top : tops) RExportNodeWalk::Gather(top, nodes);
    AddKeywords(nodes, page.keywords);
  }
  // The outline reads the map laid out, as it is after the picture.
  std::unique_ptr<PictureCanvas> view;
  std::unique_ptr<RSvgDocument> svg;
  if (page.wantPicture) {
    view = std::make_unique<PictureCanvas>(canvas);
    if (view->InPlace()) {
      svg = view->Begin(background);
    } else {
      canvas->Update();
    }
  }

  const auto headText = [&](const std::set<std::u16string>& fonts, std::string& text) {
    RXMLTag head(u"head");
    MakeHead(head, background, withPicture, withOutline, embedFonts, fonts, page.keywords);
    text = "<html>\r\n";
    RXMLStreamOut headOut(text, kEscapeList);
    headOut.AddTag(head);
    return !headOut.Failed();
  };
  const auto hashOf = [](const std::string& text) { return std::hash<std::string_view>()(text); };

  // The page is written to its file as it is made, the head first; the
  // head and the svg element's start name the fonts the page's texts and
  // the picture's ask for, known only once both are written. They are
  // guessed (those of the page last written from the same editor and
  // canvas, the picture's from the canvas's last picture, else the fonts
  // of the outline written before it) and checked after; a wrong guess
  // costs a second file with the right heads, the rest copied into it by
  // the kernel. The heads hold the embedded fonts' data (a megabyte a
  // font): each is written as made and only its size and hash kept.
  static const RGUIControl* lastSource = nullptr;
  static const RGUIPanel* lastPageCanvas = nullptr;
  static std::set<std::u16string> lastPageFonts;
  static const RGUIPanel* lastCanvas = nullptr;
  static std::vector<std::u16string> lastPictureFonts;
  std::set<std::u16string> guessedFonts;
  if (lastSource == source && lastPageCanvas == canvas) guessedFonts = lastPageFonts;
  RXMLFileSink sink;
  size_t guessedHeadSize = 0;
  size_t guessedHeadHash = 0;
  {
    std::string head;
    if (!headText(guessedFonts, head) || !RExportFile::Open(sink, path)) return false;
    guessedHeadSize = head.size();
    guessedHeadHash = hashOf(head);
    if (!AppendBlocks(sink, head)) return false;
  }
  const uint64_t bodyFrom = sink.Size();
  page.sink = &sink;

  // Where the picture's svg head stands in the file, whether it was the
  // right one (else the right one), and the fonts its texts asked for.
  struct Picture {
    uint64_t headFrom = 0;
    uint64_t headTo = 0;
    bool headRight = true;
    std::string head;
    std::set<std::u16string> fonts;
  } picture;
  page.drawPicture = [&](RXMLStreamOut& stream) {
    // What is made so far goes first: the picture is drawn behind it.
    FlushPage(stream, page, true);
    if (page.failed) return false;
    const uint64_t flushedBefore = sink.Size();
    if (!svg) svg = view->Begin(background);
    std::vector<std::u16string> guess = lastPictureFonts;
    if (lastCanvas != canvas) guess.assign(page.fonts.begin(), page.fonts.end());
    std::vector<std::u16string> guessedOrder;
    size_t svgHeadSize = 0;
    size_t svgHeadHash = 0;
    {
      std::string guessedSvgHead;
      RSvgDocument fonts(view->PageRect(), background);
      for (const std::u16string& font : guess) fonts.AddFontFaces(font);
      guessedOrder = fonts.FontsInOrder();
      std::string tail;
      if (!fonts.WritePieces(guessedSvgHead, tail)) return false;
      svgHeadSize = guessedSvgHead.size();
      svgHeadHash = hashOf(guessedSvgHead);
      picture.headFrom = sink.Size();
      if (!AppendBlocks(sink, guessedSvgHead)) return false;
      picture.headTo = sink.Size();
    }
    svg->StreamFinishedElementsTo(sink, u"");
    view->Draw(*svg);
    view.reset();
    std::string svgTail;
    // Most often the guessed head again: made at its size, not doubled to it.
    picture.head.reserve(svgHeadSize);
    if (!svg->WritePieces(picture.head, svgTail)) return false;
    lastPictureFonts = svg->FontsInOrder();
    lastCanvas = canvas;
    picture.fonts = svg->GetEmbeddedFonts();
    picture.headRight = svg->FontsInOrder() == guessedOrder &&
                        picture.head.size() == svgHeadSize && hashOf(picture.head) == svgHeadHash;
    if (picture.headRight) std::string().swap(picture.head);
    svg.reset();
    // The picture's text went to the file behind the stream's back.
    stream.Release(sink.Size() - sink.Buffer().size() - flushedBefore);
    sink.Buffer() += svgTail;
    return true;
  };

  RXMLStreamOut out(sink.Buffer(), kEscapeList);
  out.Begin(u"body");
  out.Begin(u"div");
  out.SetAttribute(u"id", u"centerContainer");
  bool first = true;
  for (RGUIVevoMapNode* top : tops) {
    WriteOutline(out, top, page, first);
    first = false;
  }
  if (page.wantPicture && !page.placed) {
    const std::u16string wrapper =
        u"background-color:" + background.ToCSSString(true) + u"; margin:10px;";
    out.Begin(u"div");
    out.SetAttribute(u"style", wrapper);
    Spacer(out);
    PlacePicture(out, page, kPictureAlone);
    Spacer(out);
    out.End();
  }
  out.End();
  if (withPicture) {
    RXMLTag script(u"script", kOnload);
    script.SetEscape(false);
    out.AddTag(script);
  }
  out.End();
  if (out.Failed() || page.failed) return false;
  sink.Buffer() += "</html>\r\n";

  std::set<std::u16string> fonts = std::move(page.fonts);
  if (embedFonts) fonts.insert(picture.fonts.begin(), picture.fonts.end());
  std::string head;
  // Most often the guessed head again.
  head.reserve(guessedHeadSize);
  if (!headText(fonts, head)) return false;
  lastSource = source;
  lastPageCanvas = canvas;
  lastPageFonts = std::move(fonts);
  if (head.size() == guessedHeadSize && hashOf(head) == guessedHeadHash && picture.headRight)
    return sink.Commit();

  if (!sink.Flush()) return false;
  const uint64_t end = sink.Size();
  RXMLFileSink page2;
  if (!RExportFile::Open(page2, path) || !AppendBlocks(page2, head)) return false;
  std::string().swap(head);
  const int from = sink.Descriptor();
  if (page.placed && !picture.headRight) {
    if (!page2.AppendFile(from, bodyFrom, picture.headFrom - bodyFrom) ||
        !AppendBlocks(page2, picture.head) ||
        !page2.AppendFile(from, picture.headTo, end - picture.headTo)) {
      return false;
    }
  } else if (!page2.AppendFile(from, bodyFrom, end - bodyFrom)) {
    return false;
  }
  sink.Discard();
  return page2.Commit();
}
