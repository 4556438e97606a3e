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
        const char16_t* titleText = title ? title->GetText() : nullptr;
        if (titleText != nullptr && *titleText != 0) {
          std::unique_ptr<RXMLTag> html(
              static_cast<const RGUIEditTextMultiline*>(title)->ToHtml(true, page.fonts));
          out.AddTag(*html);
          if (!page.keywords.empty()) page.keywords += u", ";
          page.keywords += titleText;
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
      },
      [&](RGUIVevoMapNode*, int depth) {
        Spacer(out);
        if (depth == 0) topChildDone();
        out.End();
        if (depth == 1) topChildDone();
      });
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
  page.pictureAt = page.output->size();
  page.pictureOpen = std::move(open);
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

  std::string body;
  Page page;
  page.includeNotes = RExportFile::IncludeNotes();
  page.output = &body;
  page.wantPicture = withPicture && canvas != nullptr && IsControlAlive(canvas);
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

  RXMLStreamOut out(body, kEscapeList);
  out.Begin(u"body");
  out.Begin(u"div");
  out.SetAttribute(u"id", u"centerContainer");
  if (withOutline) {
    if (RGUIVevoMapEditor* editor = RExportFile::LiveEditor(source)) {
      bool first = true;
      for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder()) {
        WriteOutline(out, top, page, first);
        first = false;
      }
    }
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
  if (out.Failed()) return false;
  body += "</html>\r\n";

  const auto headText = [&](const std::set<std::u16string>& pictureFonts, std::string& text) {
    std::set<std::u16string> fonts = page.fonts;
    if (embedFonts) fonts.insert(pictureFonts.begin(), pictureFonts.end());
    RXMLTag head(u"head");
    MakeHead(head, background, withPicture, withOutline, embedFonts, fonts, page.keywords);
    text = "<html>\r\n";
    RXMLStreamOut headOut(text, kEscapeList);
    headOut.AddTag(head);
    return !headOut.Failed();
  };
  RXMLFileSink sink;
  if (!page.placed) {
    std::string head;
    if (!headText({}, head) || !RExportFile::Open(sink, path)) return false;
    sink.Buffer().swap(head);
    return AppendBlocks(sink, body) && sink.Commit();
  }
  // An element's start tag rewritten after its children would have moved
  // the place; the picture's start tag is found again then.
  size_t at = page.pictureAt;
  const std::string& open = page.pictureOpen;
  if (at < open.size() || at > body.size() ||
      body.compare(at - open.size(), open.size(), open) != 0) {
    at = body.find(open);
    if (at == std::string::npos) return false;
    at += open.size();
  }
  if (!svg) svg = view->Begin(background);

  // The head and the svg element's start go before the picture, and both
  // name the fonts the picture's texts ask for, known only once it is
  // drawn. The picture is drawn straight into the page's file after them
  // as the fonts are guessed (those of the canvas's last picture, else the
  // outline's); a wrong guess costs a second file, into which the drawn
  // picture is copied by the kernel.
  static const RGUIPanel* lastCanvas = nullptr;
  static std::vector<std::u16string> lastPictureFonts;
  std::vector<std::u16string> guess = lastPictureFonts;
  if (lastCanvas != canvas) guess.assign(page.fonts.begin(), page.fonts.end());
  // The svg head holds the embedded fonts' data (a megabyte a font): it is
  // written as soon as it is made and not kept; the drawn picture's head is
  // the same text when it names the same fonts in the same order (both
  // documents are made from the same page and background, and only the
  // fonts asked for change a head), which its size and hash check again.
  std::set<std::u16string> guessed;
  std::vector<std::u16string> guessedOrder;
  size_t guessedHeadSize = 0;
  size_t guessedHeadHash = 0;
  std::string head;
  {
    std::string guessedSvgHead;
    {
      RSvgDocument fonts(view->PageRect(), background);
      for (const std::u16string& font : guess) fonts.AddFontFaces(font);
      guessed = fonts.GetEmbeddedFonts();
      guessedOrder = fonts.FontsInOrder();
      std::string tail;
      if (!fonts.WritePieces(guessedSvgHead, tail)) return false;
    }
    guessedHeadSize = guessedSvgHead.size();
    guessedHeadHash = std::hash<std::string_view>()(guessedSvgHead);
    if (!headText(guessed, head) || !RExportFile::Open(sink, path)) return false;
    sink.Buffer().swap(head);
    if (!AppendBlocks(sink, std::string_view(body).substr(0, at)) ||
        !AppendBlocks(sink, guessedSvgHead)) {
      return false;
    }
  }
  const uint64_t drawnFrom = sink.Size();
  svg->StreamFinishedElementsTo(sink, u"");
  view->Draw(*svg);
  view.reset();
  std::string svgHead;
  std::string svgTail;
  // Most often the guessed head again: made at its size, not doubled to it.
  svgHead.reserve(guessedHeadSize);
  if (!svg->WritePieces(svgHead, svgTail)) return false;
  lastPictureFonts = svg->FontsInOrder();
  lastCanvas = canvas;
  if (svg->FontsInOrder() == guessedOrder && svgHead.size() == guessedHeadSize &&
      std::hash<std::string_view>()(svgHead) == guessedHeadHash) {
    std::string().swap(svgHead);
    sink.Buffer() += svgTail;
    svg.reset();
    return AppendBlocks(sink, std::string_view(body).substr(at)) && sink.Commit();
  }
  const uint64_t drawn = sink.Size() - drawnFrom;
  if (!sink.Flush()) return false;
  RXMLFileSink page2;
  if (!headText(svg->GetEmbeddedFonts(), head) || !RExportFile::Open(page2, path)) return false;
  page2.Buffer().swap(head);
  if (!AppendBlocks(page2, std::string_view(body).substr(0, at)) ||
      !AppendBlocks(page2, svgHead)) {
    return false;
  }
  if (!page2.AppendFile(sink.Descriptor(), drawnFrom, drawn)) return false;
  page2.Buffer() += svgTail;
  svg.reset();
  sink.Discard();
  return AppendBlocks(page2, std::string_view(body).substr(at)) && page2.Commit();
}
