// The web page: the worked example byte for byte around the editor's own
// HTML, the output types, the picture's place, fonts, escaping of what the
// map holds, the kinds of content, a dead editor, and the page opened in a
// headless browser (where one is installed): its screenshot shows the
// boxes in the nodes' colours and the map picture, its DOM shows that the
// pan-and-zoom script ran, offline.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <utility>

#include "ExportTestSupport.h"
#include "export/RHtmlWriter.h"
#include "foundation/RXMLStreamOut.h"
#include "foundation/RXMLTag.h"
#include "render/RSvgDocument.h"
#include "gui/content/RDetailItem.h"
#include "gui/content/RDetailListItemInfo.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIDetailListWithBar.h"
#include "gui/core/RGUICheckBox.h"
#include "support/ImageProbe.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/editor/RVevoMapLayout.h"

namespace {

using F = RExportFormats;
using CI = RVevoMapContentInsertion;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class HtmlExportTest : public ExportTest {
 protected:
  // The page of the current map with the output type, notes and fonts.
  std::string Page(int outputType, bool notes = true, bool fonts = false,
                   const std::string& name = "page.html") {
    SetOption(F::kHtml, F::kOutputTypeOption, outputType);
    SetOption(F::kHtml, F::kIncludeNotesOption, notes);
    SetOption(F::kHtml, F::kEmbedFontsOption, fonts);
    EXPECT_TRUE(ExportAs(F::kHtml, Target(name)));
    return TestEnv::ReadBytes(Target(name));
  }
  // The page with the picture (output type 4) written first with the
  // fonts guessed wrong (the canvas's last picture unknown, the page last
  // written from another canvas), then again with them guessed right.
  std::pair<std::string, std::string> GuessedAndKnownPages(bool embed) {
    RGUIPanel* const canvas = menu->pCanvas;
    RGUIPanel other(true);
    menu->pCanvas = &other;
    Page(2, true, embed);
    menu->pCanvas = canvas;
    std::string guessed = Page(4, true, embed);
    return {std::move(guessed), Page(4, true, embed)};
  }
  // The editor's HTML of a title as the page writes it.
  std::string TitleHtml(RGUIVevoMapNode* node) {
    std::set<std::u16string> fonts;
    std::unique_ptr<RXMLTag> html(TitleOf(node)->ToHtml(true, fonts));
    std::string out;
    RXMLStreamOut writer(out, RHtmlWriter::kEscapeList);
    writer.AddTag(*html);
    return out;
  }
};

TEST_F(HtmlExportTest, OutlineOnlyWorkedExample) {
  RGUIVevoMapNode* plan = Titled(u"Plan");
  plan->nsNodeShape = 2;
  plan->cBackgroundColor = RColorRGBA(255, 255, 255, 255);
  RGUIVevoMapNode* hire = Titled(u"Hire", plan);
  plan->sNotes = u"not written";
  std::string expected = Fixture("plan.html");
  ReplaceAll(expected, "{BG}", N(canvas->GetBackgroundColor().ToCSSString(true)));
  ReplaceAll(expected, "{PLAN}", TitleHtml(plan));
  ReplaceAll(expected, "{HIRE}", TitleHtml(hire));
  EXPECT_EQ(Page(3, false, false), expected);
}

TEST_F(HtmlExportTest, OutputTypes) {
  RGUIVevoMapNode* first = Titled(u"First");
  Titled(u"Under", first);
  Titled(u"Second");
  const struct {
    int type;
    bool picture;
    bool outline;
  } rows[] = {{2, true, false}, {3, false, true}, {4, true, true}, {7, false, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    const std::string page = Page(row.type);
    EXPECT_EQ(page.rfind("<html>\r\n<head>\r\n<style type=\"text/css\">", 0), 0u);
    EXPECT_EQ(Count(page, "<svg "), row.picture ? 1u : 0u);
    EXPECT_EQ(Count(page, "id=\"svg-element\""), row.picture ? 1u : 0u);
    EXPECT_EQ(Count(page, "window.addEventListener('resize'"), row.picture ? 1u : 0u);
    EXPECT_EQ(page.find("$(window)"), std::string::npos);
    EXPECT_EQ(page.find("jquery"), std::string::npos);
    EXPECT_NE(page.find(row.picture && !row.outline ? "#centerContainer { max-width:100%;"
                                                    : "#centerContainer { max-width:900px;"),
              std::string::npos);
    EXPECT_NE(page.find(row.outline ? "<meta content=\"First, Under, Second\" name=\"keywords\">"
                                    : "<meta content=\"\" name=\"keywords\">"),
              std::string::npos);
    if (row.picture && !row.outline) {
      // The wrapper of a picture alone.
      EXPECT_NE(page.find("; margin:10px;\">\r\n<div style=\"height:5px\"></div>\r\n<div "
                          "id=\"container\" style=\"width:100%; height:100%;"),
                std::string::npos);
    }
    if (row.picture && row.outline) {
      // Inside the first node's element, after its spacer and title.
      const size_t container = page.find("<div id=\"container\" style=\"width:98%;");
      ASSERT_NE(container, std::string::npos);
      const size_t firstTitle = page.find(TitleHtml(first));
      EXPECT_LT(firstTitle, container);
      EXPECT_EQ(page.substr(firstTitle + TitleHtml(first).size(), 19), "<div id=\"container\"");
      EXPECT_LT(container, page.find(TitleHtml(first->GetSubNode(0))));
    }
  }
}

// The picture is the canvas's drawing written as it is made (each node's
// elements leave the tree at once, its shapes and lines as text without a
// tag): the page holds exactly the bytes of the whole drawn document, and
// the streamed document keeps no node. Lines of every kind written so
// (plain, double, dashed, tapered) and a frame drawn over its node's
// content are among them.
TEST_F(HtmlExportTest, ThePictureHoldsTheBytesOfTheWholeDrawnDocument) {
  RGUIVevoMapNode* plan = BuildPlan();
  AddAllKinds(Titled(u"All kinds"));
  RGUIVevoMapNode* hostile = Titled(u"<b>&amp;\"quoted\" 'x' \u00e9\u4e2d</svg>");
  Titled(u"under", hostile);
  for (const int style : {1, 2, 7}) {
    RGUIVevoMapNode* end = Titled(u"line " + RStringUtils::ToUTF16(std::to_string(style)), plan);
    RGUIVevoMapConnection* line = end->GetParentConnection();
    ASSERT_NE(line, nullptr);
    line->style = style;
    line->fLineWidth = 6;
    line->InvalidateAll(false);
  }
  plan->bForceShape = true;
  // The page first: the export options are then the page's.
  const std::string withOutline = Page(4, true, true);
  // Any placement serves: both documents are drawn with the same one.
  const RRectF page{0, 0, 800, 1200};
  const RColorRGBA background = canvas->GetBackgroundColor();
  const RRectF rect = page;
  RSvgDocument whole(page, background);
  RRectF r = rect;
  canvas->ExportSvg(r, 1.0f, &whole.GetRoot());
  ASSERT_GT(whole.GetRoot().GetChildCount(), 10u);
  std::string expected;
  RXMLStreamOut(expected, RHtmlWriter::kEscapeList).AddTagEscaped(whole.GetRoot(), u"");

  RSvgDocument streamed(page, background);
  streamed.StreamFinishedElements(u"");
  r = rect;
  canvas->ExportSvg(r, 1.0f, &streamed.GetRoot());
  EXPECT_EQ(streamed.GetRoot().GetChildCount(), 2u);
  std::string head;
  std::string tail;
  ASSERT_TRUE(streamed.WritePieces(head, tail));
  std::string written = head;
  streamed.ForEachStreamed([&](std::string_view block) {
    written.append(block);
    return true;
  });
  written += tail;
  EXPECT_TRUE(written == expected);
  EXPECT_GT(Count(expected, "<polygon "), 2u);
  EXPECT_GT(Count(expected, "stroke-dasharray"), 0u);

  // The page's picture: in one piece, the start tag and style before the
  // streamed elements, the notes' titles in them. (Its own placement and
  // the layout at the time give it other coordinates.)
  for (const std::string& page : {withOutline, Page(2, true, true)}) {
    EXPECT_EQ(Count(page, "<svg "), 1u);
    const size_t start = page.find("<svg ");
    ASSERT_NE(start, std::string::npos);
    const size_t end = page.find("</svg>\r\n</div>", start);
    ASSERT_NE(end, std::string::npos);
    const std::string picture = page.substr(start, end + 8 - start);
    tinyxml2::XMLDocument parsed;
    EXPECT_EQ(parsed.Parse(picture.c_str(), picture.size()), tinyxml2::XML_SUCCESS);
    EXPECT_GT(Count(picture, "<title>check budget</title>"), 0u);
  }
}

TEST_F(HtmlExportTest, BoxColours) {
  RGUIVevoMapNode* top = Titled(u"Top");
  top->nsNodeShape = 2;
  top->cBackgroundColor = RColorRGBA(10, 20, 30, 255);
  RGUIVevoMapNode* mid = Titled(u"Mid", top);
  Titled(u"Leaf", mid);
  top->eSubNodeLayout = 9;
  mid->eSubNodeLayout = 9;
  mid->nsNodeShape = 2;
  mid->cBackgroundColor = RColorRGBA(200, 0, 0, 255);
  const std::string page = Page(3);
  EXPECT_NE(page.find("<div style=\"background-color:rgba(10,20,30,1.0); margin:10px;\">"),
            std::string::npos);
  // Inside a continuous layout, without forced shape or grouping: no colour.
  EXPECT_NE(page.find("<div style=\"background-color:rgba(0,0,0,0.0); margin:10px;\">"),
            std::string::npos);
  EXPECT_EQ(page.find("rgba(200,0,0,1.0)"), std::string::npos);
  // The leaf has no sub-nodes: no style.
  EXPECT_NE(page.find("<div>\r\n<div style=\"height:5px\"></div>\r\n"), std::string::npos);
}

TEST_F(HtmlExportTest, MapTextCannotInjectMarkup) {
  RGUIVevoMapNode* node = Titled(u"<script>alert('t')</script> & \"q\"");
  RVevoMapContentInsertion::AddBodyText(node, u"<img src=x onerror=alert(1)>", true, false);
  node->sNotes = u"</div><script>alert('n')</script>";
  const struct {
    const char16_t* link;
    const char* href;  // null: no href
  } links[] = {{u"javascript:alert(1)", nullptr},
               {u" JaVa\tScript:alert(2)", nullptr},
               {u"data:text/html,<script>", nullptr},
               {u"https://example.org/?a=1&b=\"2\"", "https://example.org/?a=1&amp;b=&quot;2&quot;"},
               {u"mailto:someone@example.org", "mailto:someone@example.org"},
               {u"docs/page.html#top", "docs/page.html#top"}};
  for (const auto& link : links)
    CI::AddHyperlinkDialog(node, u"<b>link</b>", link.link, true, false, false);
  auto* list = static_cast<RGUIDetailListWithBar*>(
      CI::AddList(node, u"<script>alert('l')</script>", true, false, false));
  RDetailListItemInfo item;
  item.sTitle = u"<script>alert('i')</script>";
  item.sLink = u"javascript:alert(3)";
  list->AddItem(item);
  // Also through the map picture, which holds the same texts.
  EXPECT_EQ(Count(Page(4), "<script"), 2u);
  const std::string page = Page(3);
  EXPECT_EQ(page.find("<script"), std::string::npos) << page;
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("<b>link"), std::string::npos);
  EXPECT_EQ(page.find("href=\"javascript"), std::string::npos);
  EXPECT_EQ(Count(page, "href="), 3u);
  for (const auto& link : links) {
    if (link.href) {
      EXPECT_NE(page.find(std::string("href=\"") + link.href + "\""), std::string::npos) << page;
    }
  }
  EXPECT_NE(page.find("&lt;script&gt;alert(&apos;t&apos;)&lt;/script&gt; &amp; &quot;q&quot;"),
            std::string::npos);
  EXPECT_EQ(N(RHtmlWriter::SafeHref(u"JAVASCRIPT:x")), "");
  EXPECT_EQ(N(RHtmlWriter::SafeHref(u"HTTPS://a.b/")), "HTTPS://a.b/");
}

TEST_F(HtmlExportTest, ContentKinds) {
  RGUIVevoMapNode* node = Titled(u"Kinds");
  AddAllKinds(node);
  Titled(u"", node);

  const std::string page = Page(3, true);
  EXPECT_NE(page.find("<a href=\"https://example.org/\" style=\"; color:"), std::string::npos);
  EXPECT_NE(page.find("target=\"_blank\">linked</a>"), std::string::npos);
  EXPECT_EQ(page.find("example.org/empty"), std::string::npos);
  EXPECT_NE(page.find("<span style=\"; color:"), std::string::npos);
  EXPECT_NE(page.find("\xC2\xA0\xC2\xA0Shop\xC2\xA0\xC2\xA0</span>"), std::string::npos);
  EXPECT_NE(page.find("text-decoration:underline; font:Arial;\">\r\n<a href=\"https://example.org/apples\" "
                      "target=\"_blank\">Apples - two kilos</a>\r\n</li>"),
            std::string::npos);
  EXPECT_NE(page.find("text-decoration:line-through; font:Arial;\">Pears</li>"), std::string::npos);
  EXPECT_NE(page.find("<input checked=\"checked\" onclick=\"return false;\" type=\"checkbox\">"
                      "</input>"),
            std::string::npos);
  EXPECT_NE(page.find("<input onclick=\"return false;\" type=\"radio\"></input>"), std::string::npos);
  EXPECT_NE(page.find("<label>"), std::string::npos);
  EXPECT_NE(page.find("<image "), std::string::npos);
  EXPECT_NE(page.find("padding:10px; background-color:"), std::string::npos);
  EXPECT_EQ(page.find("Grid"), std::string::npos);
  EXPECT_EQ(Count(page, "<ul "), 2u);
  EXPECT_EQ(page.find("padding:10px;"), page.rfind("padding:10px;"));
  EXPECT_EQ(Page(3, false).find("padding:10px;"), std::string::npos);
}

TEST_F(HtmlExportTest, TextStyle) {
  RXMLTag span(u"span");
  span.SetAttribute(u"style", u"old");
  RGUIExportMenu::ExportHtmlTextStyle(&span, RColorRGBA(1, 2, 3, 255), 17.9f, true, true, true,
                                      true);
  EXPECT_EQ(N(span.GetAttribute(u"style")),
            "; color:rgba(1,2,3,1.0); font-size:17px; text-decoration:underline line-through; "
            "font:Arial bold italic;");
  EXPECT_EQ(N(RHtmlWriter::TextStyleText(RColorRGBA(), 0, false, true, false, false)),
            "; color:rgba(0,0,0,0.0); font-size:0px; text-decoration:none; font:Arial italic;");
}

TEST_F(HtmlExportTest, FontsEmbeddedOnceExceptArialAndCjk) {
  RGUIVevoMapNode* node = Titled(u"Fonts");
  Titled(u"again", node);
  std::u16string keywords;
  std::set<std::u16string> fonts;
  std::unique_ptr<RXMLTag> outline(menu->ExportHtmlOutline(node, keywords, nullptr, fonts));
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(N(keywords), "Fonts, again");
  size_t rules = 0;
  for (const auto& font : fonts) {
    std::string upper = N(font);
    for (char& c : upper) c = static_cast<char>(toupper(c));
    if (upper != "ARIAL" && upper != "CJK") ++rules;
  }
  EXPECT_EQ(Count(Page(3, true, true), "@font-face"), rules);
  EXPECT_EQ(Count(Page(3, true, false), "@font-face"), 0u);
}

// The head and the picture's start name the fonts the picture's texts use,
// known only once it is drawn; the picture is drawn into the file after
// them as the fonts are guessed (first from the outline's texts, whose
// font the picture here leaves out: the one title is under a collapsed
// node, which the picture does not draw). Either way the page is the same.
TEST_F(HtmlExportTest, ThePageIsTheSameWhetherThePicturesFontsWereGuessedOrNot) {
  RGUIVevoMapNode* top = Titled(u"");
  RGUIVevoMapNode* node = Titled(u"Fonts", top);
  RVevoMapLayout::Collapse(top);
  for (const bool embed : {true, false}) {
    SCOPED_TRACE(embed);
    // A canvas whose picture was not drawn before: guessed from the outline.
    const auto [guessed, known] = GuessedAndKnownPages(embed);
    const size_t svg = guessed.find("<svg ");
    ASSERT_NE(svg, std::string::npos);
    // The outline's texts name an embedded font, the picture none.
    EXPECT_NE(guessed.find("font-family:" + N(TitleOf(node)->GetFontName())), std::string::npos);
    EXPECT_EQ(guessed.find("@font-face", svg), std::string::npos);
    EXPECT_EQ(Count(guessed, "@font-face"), embed ? 1u : 0u);
    EXPECT_TRUE(guessed == known);
  }
}

// A page many times the block it goes to its file in holds the outline as
// one tree of tags writes it and every title in its keywords; its heads
// guessed wrong (a second file, the body copied in) or right give the same
// page.
TEST_F(HtmlExportTest, APageOfManyBlocksIsTheOutlineTheTagTreeWrites) {
  RGUIVevoMapNode* top = Titled(u"Top & <first>");
  RGUIVevoMapNode* parent = top;
  // Some blocks' worth (64 KB each).
  const std::u16string words = u" with a title of some length <b> & more" + std::u16string(300, u'x');
  for (int i = 0; i < 200; ++i) {
    const std::u16string title = u"Node \"" + RStringUtils::ToUTF16(std::to_string(i)) + u"\"" + words;
    RGUIVevoMapNode* node = Titled(title, i % 7 == 0 ? top : parent);
    if (i % 5 == 0) parent = node;
  }
  const std::string page = Page(3);
  EXPECT_GT(page.size(), 128u * 1024);
  std::u16string keywords;
  std::set<std::u16string> fonts;
  std::unique_ptr<RXMLTag> outline(menu->ExportHtmlOutline(top, keywords, nullptr, fonts));
  ASSERT_NE(outline, nullptr);
  std::string expected;
  RXMLStreamOut writer(expected, RHtmlWriter::kEscapeList);
  writer.AddTag(*outline);
  RXMLTag meta(u"meta");
  meta.SetAttribute(u"name", u"keywords");
  meta.SetAttribute(u"content", keywords);
  writer.AddTag(meta);
  const size_t metaAt = expected.find("<meta");
  ASSERT_NE(metaAt, std::string::npos);
  EXPECT_NE(page.find(expected.substr(0, metaAt)), std::string::npos);
  EXPECT_NE(page.find(expected.substr(metaAt)), std::string::npos);
  // The fonts embedded: both heads depend on the guess.
  const auto [guessed, known] = GuessedAndKnownPages(true);
  EXPECT_GT(guessed.size(), 128u * 1024);
  EXPECT_TRUE(guessed == known);
}

// A zoomed, scrolled canvas is drawn at zoom 1 from its top left in the
// middle of the outline (the picture follows the first node's title) and
// given back: the outline around the picture is the one a canvas at rest
// gives, and the canvas keeps its zoom and scroll.
TEST_F(HtmlExportTest, TheOutlineAroundAZoomedCanvasPictureIsTheOneAtRest) {
  RGUIVevoMapNode* top = Titled(u"Top");
  for (int i = 0; i < 6; ++i) Titled(u"Sub " + RStringUtils::ToUTF16(std::to_string(i)), top);
  // The page without its picture.
  const auto outline = [](std::string page) {
    const size_t from = page.find("<div id=\"container\"");
    const size_t svgEnd = page.find("</svg>", from);
    const size_t to = page.find("</div>", svgEnd);
    if (from == std::string::npos || svgEnd == std::string::npos || to == std::string::npos)
      return std::string();
    return page.erase(from, to - from);
  };
  const std::string atRest = outline(Page(4));
  ASSERT_FALSE(atRest.empty());
  RGUIPanel* const canvas = menu->pCanvas;
  canvas->SetZoomEnabled(true);
  canvas->SetZoom(1.5f);
  canvas->Update();
  canvas->SetScrollPositionImmediate(30, 20);
  canvas->Update();
  const float zoom = canvas->GetZoomValue();
  const RPointF scroll = canvas->GetScrollPosition();
  ASSERT_FALSE(zoom == 1.0f && canvas->IsScrolledToTopLeft());
  EXPECT_EQ(outline(Page(4)), atRest);
  EXPECT_EQ(canvas->GetZoomValue(), zoom);
  EXPECT_EQ(canvas->GetScrollPosition().x, scroll.x);
  EXPECT_EQ(canvas->GetScrollPosition().y, scroll.y);
}

TEST_F(HtmlExportTest, DeadEditorStillWritesThePage) {
  Titled(u"Gone");
  auto* dead = new RGUIVevoMapEditor(nullptr, false, true);
  delete dead;
  menu->pSourceEditor = dead;
  const std::string page = Page(3);
  EXPECT_EQ(page.find("Gone"), std::string::npos);
  EXPECT_NE(page.find("<div id=\"centerContainer\"></div>"), std::string::npos);
  menu->pSourceEditor = editor;
}

TEST_F(HtmlExportTest, FailuresLeaveTheEarlierFile) {
  Titled(u"Plan");
  const std::string dir = TestEnv::MakeTempDir("htmlfail");
  const std::string path = dir + "/page.html";
  TestEnv::WriteBytes(path, "earlier");
  chmod(path.c_str(), 0444);
  EXPECT_FALSE(ExportAs(F::kHtml, path));
  EXPECT_FALSE(ExportAs(F::kHtml, dir + "/page.htm"));
  EXPECT_FALSE(ExportAs(F::kHtml, ""));
  EXPECT_EQ(TestEnv::ReadBytes(path), "earlier");
  EXPECT_EQ(Entries(dir).size(), 1u);
}

// ---- In a browser ----

bool HaveBrowser() { return Run("command -v chromium-headless-shell") == 0; }

std::string Browser(const std::string& options, const std::string& page) {
  std::string out;
  Run("timeout 120 chromium-headless-shell --no-sandbox --disable-gpu "
      "--host-resolver-rules=\"MAP * ~NOTFOUND\" " + options + " 'file://" + page + "'",
      &out);
  return out;
}

TEST_F(HtmlExportTest, OpensInAHeadlessBrowser) {
  if (!HaveBrowser()) GTEST_SKIP() << "chromium-headless-shell is not installed";
  RGUIVevoMapNode* top = Node(100, 100, 240, 90);
  top->SetTitleText(u"Browser", nullptr);
  top->nsNodeShape = 2;
  top->cBackgroundColor = RColorRGBA(230, 40, 40, 255);
  RGUIVevoMapNode* sub = Node(100, 300, 240, 90, top);
  sub->SetTitleText(u"Child", nullptr);
  sub->nsNodeShape = 2;
  sub->cBackgroundColor = RColorRGBA(40, 40, 230, 255);
  Titled(u"Leaf", sub);
  const std::string page = Page(4, true, false, "browser.html");
  // Nothing is fetched from outside.
  EXPECT_EQ(page.find("<script src"), std::string::npos);
  EXPECT_EQ(page.find("<link"), std::string::npos);

  const std::string dom = Browser("--dump-dom", Target("browser.html"));
  EXPECT_NE(dom.find("svg-pan-zoom-control"), std::string::npos) << dom.substr(0, 2000);

  const std::string shot = std::string(TARLEN_ARTIFACT_DIR) + "/export-html-page.png";
  ::Run("mkdir -p '" + std::string(TARLEN_ARTIFACT_DIR) + "'");
  Browser("--window-size=1000,1400 --screenshot='" + shot + "'", Target("browser.html"));
  const ImageProbe::Picture picture = ImageProbe::LoadPng(shot);
  ASSERT_GT(picture.width, 0) << "no screenshot";
  auto found = [&](int r, int g, int b) {
    for (int y = 0; y < picture.height; y += 2)
      for (int x = 0; x < picture.width; x += 2) {
        const uint8_t* p = picture.At(x, y);
        if (std::abs(p[0] - r) < 8 && std::abs(p[1] - g) < 8 && std::abs(p[2] - b) < 8) return true;
      }
    return false;
  };
  EXPECT_TRUE(found(230, 40, 40)) << "the top node's box";
  EXPECT_TRUE(found(40, 40, 230)) << "the sub-node's box";
}

}  // namespace
