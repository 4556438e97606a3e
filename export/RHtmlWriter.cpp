#include "export/RHtmlWriter.h"

#include <memory>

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
    if (!first || ++topChildren != 2 || !page.picture) return;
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
        if (RExportFile::IncludeNotes() && !n->sNotes.empty()) {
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
  const RPointF scroll = canvas->GetScrollPosition();
  const float zoom = canvas->GetZoomValue();
  // At zoom 1 and at the top left already, the round trip would lay out
  // the whole map twice to where it is: only what waits for its layout is
  // laid out.
  const bool inPlace = zoom == 1.0f && canvas->IsScrolledToTopLeft();
  if (inPlace) {
    canvas->Update();
  } else {
    canvas->SetZoom(1.0f);
    canvas->InvalidateAll(true);
    canvas->Update();
    canvas->ScrollToTopLeft();
    canvas->Update();
  }
  const RPointF min = canvas->GetContentMin();
  const RPointF max = canvas->GetContentMax();
  auto svg = std::make_unique<RSvgDocument>(RRectF{min.y, min.x, max.y, max.x}, background);
  // Each node's elements become text as soon as they are made.
  svg->StreamFinishedElements(u"");
  // Placed so that the content's own coordinates are the page's.
  RRectF rect;
  rect.top = -(canvas->iRelativeY + canvas->GetContentOffsetY());
  rect.left = -(canvas->iRelativeX + canvas->GetContentOffsetX());
  rect.bottom = rect.top + canvas->iHeight;
  rect.right = rect.left + canvas->iWidth;
  canvas->ExportSvg(rect, 1.0f, &svg->GetRoot());
  if (!inPlace) {
    canvas->SetZoom(zoom);
    canvas->Update();
    canvas->SetScrollPositionImmediate(scroll.x, scroll.y);
    canvas->Update();
  }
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
  // The texts of the map are escaped as in an SVG file, with the full set:
  // raw, a title could write markup into the page.
  std::string tail;
  if (!page.picture->WritePieces(page.pictureHead, tail)) page.pictureFailed = true;
  stream.AddMarkup(page.pictureHead);
  page.pictureAt = page.output->size();
  stream.AddMarkup(tail);
  stream.AddMarkup("</div>\r\n");
  page.picture->GetRoot().ClearChildren();
  page.placed = std::move(page.picture);
}

bool RHtmlWriter::WritePage(RXMLFileSink& sink, std::string& body, Page& page) {
  std::string& file = sink.Buffer();
  if (!page.placed) {
    file.swap(body);
    std::string().swap(body);
    file += "</html>\r\n";
    return true;
  }
  // An element's start tag rewritten after its children would have moved
  // the place; the picture's start tag and blocks are found again then.
  const std::string& head = page.pictureHead;
  size_t at = page.pictureAt;
  if (at < head.size() || at > body.size() ||
      body.compare(at - head.size(), head.size(), head) != 0) {
    at = body.find(head);
    if (at == std::string::npos) return false;
    at += head.size();
  }
  const auto write = [&sink, &file](std::string_view text) {
    // A block at a time: the page's text is not copied whole.
    constexpr size_t kBlock = 256 * 1024;
    for (size_t from = 0; from < text.size(); from += kBlock) {
      file.append(text.substr(from, kBlock));
      if (!sink.Flush()) return false;
    }
    return true;
  };
  if (!write(std::string_view(body).substr(0, at))) return false;
  if (!page.placed->WriteStreamedTo(sink)) return false;
  page.placed.reset();
  if (!write(std::string_view(body).substr(at))) return false;
  std::string().swap(body);
  file += "</html>\r\n";
  return true;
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
  page.output = &body;
  std::set<std::u16string> pictureFonts;
  if (withPicture && canvas != nullptr && IsControlAlive(canvas))
    page.picture = RenderPicture(canvas, background, pictureFonts);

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
  if (page.picture) {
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
  if (out.Failed() || page.pictureFailed) return false;

  RXMLTag head(u"head");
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
    page.fonts.insert(pictureFonts.begin(), pictureFonts.end());
    for (const std::u16string& font : page.fonts) {
      if (IsNamed(font, u"CJK") || IsNamed(font, u"ARIAL")) continue;
      css += RSvgDocument::FontFaceRuleFromAsset(font);
    }
  }
  style->SetValue(css);
  RXMLTag* keywords = head.AddNewChild(u"meta");
  keywords->SetAttribute(u"name", u"keywords");
  keywords->SetAttribute(u"content", page.keywords);

  // The head goes first, then the body without a copy of it.
  RXMLFileSink sink;
  if (!RExportFile::Open(sink, path)) return false;
  std::string& file = sink.Buffer();
  file += "<html>\r\n";
  RXMLStreamOut headOut(file, kEscapeList);
  headOut.AddTag(head);
  if (headOut.Failed() || !sink.Flush()) return false;
  if (!WritePage(sink, body, page)) return false;
  return sink.Commit();
}
