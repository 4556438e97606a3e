// SVG and PDF output of a map: a small map written through its canvas
// against a golden SVG text, the notes tool tips, the line styles' dash
// patterns in SVG and in the PDF content stream, and a PDF that qpdf
// accepts.
#include <gtest/gtest.h>
#include <hpdf.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../document/MapTestSupport.h"
#include "MapDrawingSupport.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "render/RSpritePathAdvance.h"
#include "support/TestEnv.h"
#include "vevomap/editor/RVevoMapDrawing.h"
#include "vevomap/editor/RVevoMapExport.h"

namespace {

using D = RVevoMapDrawing;

std::string Utf8(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

// By the written name: a line's element keys its attributes by their
// place.
std::string Attr(const RXMLTag* tag, const char16_t* name) {
  for (const auto& entry : tag->GetAttributes()) {
    if (entry.second.name == name) return Utf8(entry.second.value);
  }
  return "<none>";
}

class MapExportTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    RVevoMapEditorUi::Table t;
    RVevoMapDrawing::Install(t);
    RVevoMapExport::Install(t);
    RVevoMapEditorUi::Install(t);
    SetOptions(true, true);
    canvas->SetShowBackground(false);
  }
  void TearDown() override {
    SetOptions(true, true);
    MapTest::TearDown();
  }
  static void SetOptions(bool shadows, bool notes) {
    RSettings::SetBool(u"App", u"ExportOptions", u"bDropShadowOption", shadows);
    RSettings::SetBool(u"App", u"ExportOptions", u"bIncludeNotesOption", notes);
  }

  std::string WriteCanvasSvg(float scale) {
    RXMLDocument doc;
    doc.GetRoot().SetName(u"svg");
    RRectF rect{0, 0, 600, 800};
    canvas->ExportSvg(rect, scale, &doc.GetRoot());
    std::u16string text;
    EXPECT_TRUE(doc.Write(text, nullptr, false, true, u"", true));
    return Utf8(text);
  }
};

// A root with two sub-nodes: a curved dashed line and a cornered double
// line whose width lies below the clamp.
TEST_F(MapExportTest, SmallMapMatchesTheGoldenSvg) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* a = AddSub(top);
  RGUIVevoMapNode* b = AddSub(top);
  GiveShape(top, 20, 30, 120, 60, RColorRGBA(200, 220, 240, 254), RColorRGBA(40, 60, 80, 254));
  GiveShape(a, 220, 130, 100, 50, RColorRGBA(250, 230, 200, 255), RColorRGBA(0, 0, 0, 255));
  GiveShape(b, 220, 230, 100, 50, RColorRGBA(255, 255, 255, 255), RColorRGBA(10, 20, 30, 128));
  b->bShowShadow = false;
  canvas->cBackgroundColor = RColorRGBA(255, 255, 255, 255);
  RGUIVevoMapConnection* toA = top->GetConnectionByIndex(0);
  RGUIVevoMapConnection* toB = top->GetConnectionByIndex(1);
  ASSERT_NE(toA, nullptr);
  ASSERT_NE(toB, nullptr);
  toA->cColor = RColorRGBA(255, 0, 0, 255);
  GivePath(toA, 0, 2, 5.5f, {{140, 60}, {180, 60}, {180, 155}, {220, 155}},
           {{141.5f, 60}, {180, 100}, {218.25f, 155}});
  toB->cColor = RColorRGBA(0, 128, 0, 204);
  GivePath(toB, 3, 1, 1, {{80, 90}, {80, 160}, {150, 160}, {220, 255}},
           {{80, 91}, {80, 255}, {219, 255}});
  const std::string svg = WriteCanvasSvg(2);
  const std::string golden =
      TestEnv::ReadBytes(std::string(TARLEN_SOURCE_DIR) + "/tests/fixtures/map_export.svg");
  EXPECT_EQ(svg, golden);
  // The clamped width is kept.
  EXPECT_EQ(toB->fLineWidth, 2.0f);
}

struct LineCase {
  int style;
  float width;
  float scale;
  const char* strokeWidth;
  const char* dash;
  int elements;
};

TEST_F(MapExportTest, LineStylesWriteTheirStrokeAndDash) {
  const LineCase cases[] = {
      {0, 4, 1, "4", "<none>", 1},     {1, 6, 1, "6", "<none>", 2},
      {2, 4, 1, "4", "10 10", 1},      {2, 4, 20, "0", "10 10", 1},
      {3, 4, 1, "4", "20 20", 1},      {4, 4, 1, "4", "4 4", 1},
      {5, 4, 1, "4", "20 10", 1},      {6, 4, 1, "4", "<none>", 1},
      {0, 1, 1, "2", "<none>", 1},     {0, 30, 1, "16", "<none>", 1},
      {0, 5.9f, 2, "2", "<none>", 1},
  };
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* sub = AddSub(top);
  RGUIVevoMapConnection* line = top->GetConnectionByIndex(0);
  ASSERT_NE(sub, nullptr);
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " width " << c.width << " scale "
                                    << c.scale);
    GivePath(line, 1, c.style, c.width, {{0, 0}, {100, 50}}, {{0, 0}, {50, 25}, {100, 50}});
    RXMLTag parent(u"g");
    RRectF rect{0, 0, 600, 800};
    line->ExportSvg(rect, c.scale, &parent);
    ASSERT_EQ(parent.GetChildCount(), uint32_t(c.elements));
    const RXMLTag* element = parent.GetChildAt(0);
    EXPECT_EQ(Attr(element, u"stroke-width"), c.strokeWidth);
    EXPECT_EQ(Attr(element, u"stroke-dasharray"), c.dash);
    EXPECT_EQ(Attr(element, u"fill"), "none");
    if (c.elements == 2) {
      const RXMLTag* inner = parent.GetChildAt(1);
      EXPECT_EQ(Attr(inner, u"d"), Attr(element, u"d"));
      EXPECT_EQ(Attr(inner, u"stroke"), Utf8(canvas->cBackgroundColor.ToCSSString(true)));
    }
  }
}

TEST_F(MapExportTest, AHiddenLineIsWrittenLikeAShownOne) {
  RGUIVevoMapNode* top = AddTop();
  AddSub(top);
  RGUIVevoMapConnection* line = top->GetConnectionByIndex(0);
  GivePath(line, 1, 0, 4, {{0, 0}, {100, 50}}, {{0, 0}, {100, 50}});
  for (const bool shown : {true, false}) {
    line->bConnectionVisible = shown;
    RXMLTag parent(u"g");
    RRectF rect{0, 0, 600, 800};
    line->ExportSvg(rect, 1, &parent);
    EXPECT_EQ(parent.GetChildCount(), 1u) << shown;
  }
}

// Content that writes one "text" element, or nothing.
class TextStandIn : public TestControl {
 public:
  explicit TextStandIn(bool writes) : bWrites(writes) {}
  void ExportSvg(RRectF& /*rect*/, float /*scale*/, RXMLTag* tag) override {
    if (bWrites) tag->AddNewChild(u"text");
  }
  bool bWrites;
};

// Notes become a tool tip on each element an inside item wrote and on the
// notes button; an item that wrote nothing leaves the elements before it
// alone.
struct NotesCase {
  const char* name;
  std::vector<bool> itemsWrite;
  bool option;
  int titledItems;
};

TEST_F(MapExportTest, NotesBecomeTitlesOnlyOnWhatTheItemsWrote) {
  const NotesCase cases[] = {
      {"three items", {true, true, true}, true, 3},
      {"option off", {true, true, true}, false, 0},
      {"an item writes nothing", {false}, true, 0},
      {"the middle one writes nothing", {true, false, true}, true, 2},
  };
  for (const NotesCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetOptions(true, c.option);
    RGUIVevoMapNode* node = AddTop();
    GiveShape(node, 10, 10, 200, 120, RColorRGBA(200, 200, 200, 255), RColorRGBA(0, 0, 0, 255));
    node->sNotes = u"Call <Ann> & Bo";
    for (const bool writes : c.itemsWrite) {
      auto* box = new RGUIVevoMapNodeChild(new TextStandIn(writes), editor, true);
      box->dropShadow.reset();
      node->AddChild(box);
    }
    RXMLTag parent(u"g");
    RRectF rect{0, 0, 600, 800};
    node->ExportSvg(rect, 1, &parent);
    int titled = 0;
    int titledOther = 0;
    const uint32_t count = parent.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
      const RXMLTag* element = parent.GetChildAt(i);
      const RXMLTag* title = element->FindChild(u"title");
      if (!title) continue;
      EXPECT_EQ(Utf8(title->GetValue()), "Call &lt;Ann&gt; &amp; Bo");
      const bool fromItem = element->GetName() == u"text";
      (fromItem ? titled : titledOther) += 1;
    }
    EXPECT_EQ(titled, c.titledItems);
    // The notes button carries them too while the option is on.
    EXPECT_EQ(titledOther, c.option ? 1 : 0);
    // The fill and the frame never carry the notes.
    EXPECT_EQ(parent.GetChildAt(0)->FindChild(u"title"), nullptr);
    EXPECT_EQ(parent.FindChild(u"polygon", 2)->FindChild(u"title"), nullptr);
    node->DeleteLater();
  }
}

struct ShadowCase {
  const char* name;
  bool option;
  bool nodeShadow;
  bool filter;
};

TEST_F(MapExportTest, AShadowBecomesTheFilterOnTheFill) {
  const ShadowCase cases[] = {
      {"on", true, true, true},
      {"option off", false, true, false},
      {"node without shadow", true, false, false},
  };
  for (const ShadowCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetOptions(c.option, true);
    RGUIVevoMapNode* node = AddTop();
    GiveShape(node, 10, 10, 100, 50, RColorRGBA(200, 200, 200, 255), RColorRGBA(0, 0, 0, 255));
    node->bShowShadow = c.nodeShadow;
    RXMLTag parent(u"g");
    RRectF rect{0, 0, 600, 800};
    node->ExportSvg(rect, 1, &parent);
    ASSERT_EQ(parent.GetChildCount(), 2u);
    EXPECT_EQ(Attr(parent.GetChildAt(0), u"filter"), c.filter ? "url(#dropshadow)" : "<none>");
    EXPECT_EQ(Attr(parent.GetChildAt(1), u"filter"), "<none>");
    node->DeleteLater();
  }
}

// Which of fill and frame a node writes, and in which order, by the
// theme's boxed and frame-on-top flags, the node's forcing flags, its
// shape and its layout under its parent's.
struct PartsCase {
  const char* name;
  bool boxed;
  bool frameOnTop;
  bool forceColor;
  bool forceShape;
  int shape;
  int layout;
  int parentLayout;
  const char* parts;  // f frame, F fill, in written order
};

TEST_F(MapExportTest, FillAndFrameFollowTheThemeAndTheShapeRule) {
  const PartsCase cases[] = {
      {"boxed, frame on top", true, true, false, false, 5, 0, 0, "Ff"},
      {"boxed, frame under", true, false, false, false, 5, 0, 0, "fF"},
      {"forced colour under a boxed theme: both frames", true, false, true, false, 5, 0, 0, "fFf"},
      {"forced shape under a boxed theme: both frames", true, false, false, true, 5, 0, 0, "fFf"},
      {"unboxed free-form: fill only", false, false, false, false, 5, 0, 0, "F"},
      {"unboxed tree: nothing", false, false, false, false, 5, 1, 1, ""},
      {"unboxed, frame on top", false, true, false, false, 5, 1, 1, "f"},
      {"shape 0", true, true, false, false, 0, 0, 0, ""},
      {"simple under continuous", true, true, false, false, 5, 6, 10, ""},
      {"simple under continuous, forced shape", true, true, false, true, 5, 6, 10, "Ff"},
      {"simple under a tree", true, true, false, false, 5, 6, 1, "Ff"},
  };
  for (const PartsCase& c : cases) {
    SCOPED_TRACE(c.name);
    editor->themeStyle.bFilledNodes = c.boxed;
    editor->themeStyle.bFrameOverFill = c.frameOnTop;
    RGUIVevoMapNode* parent = AddTop();
    parent->eSubNodeLayout = c.parentLayout;
    RGUIVevoMapNode* node = AddSub(parent);
    GiveShape(node, 10, 10, 100, 50, RColorRGBA(200, 200, 200, 255), RColorRGBA(0, 0, 0, 255));
    node->bForceColor = c.forceColor;
    node->bForceShape = c.forceShape;
    node->nsNodeShape = c.shape;
    node->eSubNodeLayout = c.layout;
    RXMLTag parts(u"g");
    RRectF rect{0, 0, 600, 800};
    node->ExportSvg(rect, 1, &parts);
    std::string written;
    for (uint32_t i = 0; i < parts.GetChildCount(); ++i)
      written += Attr(parts.GetChildAt(i), u"fill") == "none" ? "f" : "F";
    EXPECT_EQ(written, c.parts);
    editor->DeleteNode(parent);
  }
}

// The canvas's render hook writes the watermark (its flag and the
// "bGenWaterMark" setting both on) and the group frames of expanded nodes,
// under every line and node.
struct HookCase {
  const char* name;
  bool watermark;
  bool setting;
  bool expanded;
  const char* elements;  // w watermark, g group frame, n a node's parts
};

TEST_F(MapExportTest, TheRenderHookWritesWatermarkAndGroupFramesFirst) {
  const HookCase cases[] = {
      {"both", true, true, true, "wgnn"},
      {"watermark off", false, true, true, "gnn"},
      {"setting off", true, false, true, "gnn"},
      {"collapsed", true, true, false, "wnn"},
  };
  auto* watermark = new TextStandIn(true);
  editor->pWatermarkImage = watermark;
  for (const HookCase& c : cases) {
    SCOPED_TRACE(c.name);
    RSettings::SetBool(u"App", u"Export", u"bGenWaterMark", c.setting);
    editor->SetWatermarkShown(c.watermark);
    RGUIVevoMapNode* node = AddTop();
    GiveShape(node, 10, 10, 100, 50, RColorRGBA(200, 200, 200, 255), RColorRGBA(0, 0, 0, 255));
    node->CreateGroupFrame();
    node->groupFrame->AddRectFromPoints({-10, -10}, {110, 60});
    node->groupFrame->SetLineColor(RColorRGBA(0, 90, 0, 255));
    node->bSubNodesExpanded = c.expanded;
    editor->RebuildGroupedNodeIndex();
    const std::string svg = WriteCanvasSvg(1);
    std::string written;
    RXMLDocument doc;
    ASSERT_TRUE(doc.Parse(RStringUtils::ToUTF16(svg)));
    for (uint32_t i = 0; i < doc.GetRoot().GetChildCount(); ++i) {
      const RXMLTag* e = doc.GetRoot().GetChildAt(i);
      const std::string stroke = Attr(e, u"stroke");
      written += e->GetName() == u"text" ? "w" : stroke.find("0,90,0") != std::string::npos ? "g" : "n";
    }
    EXPECT_EQ(written, c.elements);
    editor->DeleteNode(node);
    editor->RebuildGroupedNodeIndex();
  }
  RSettings::SetBool(u"App", u"Export", u"bGenWaterMark", true);
  editor->pWatermarkImage = nullptr;
  watermark->DeleteLater();
}

// ---------------------------------------------------------------------------
// PDF.

struct PdfFile {
  HPDF_Doc doc = HPDF_New(nullptr, nullptr);
  HPDF_Page page = nullptr;
  PdfFile() {
    HPDF_SetCompressionMode(doc, HPDF_COMP_NONE);
    page = HPDF_AddPage(doc);
    HPDF_Page_SetWidth(page, 800);
    HPDF_Page_SetHeight(page, 600);
  }
  ~PdfFile() { HPDF_Free(doc); }
  std::string Save() {
    const std::string path = TestEnv::MakeTempDir("pdf") + "/map.pdf";
    EXPECT_EQ(HPDF_SaveToFile(doc, path.c_str()), HPDF_OK);
    return path;
  }
};

// libharu writes a dash array with a space before its closing bracket.
struct DashCase {
  int style;
  float scale;
  const char* dash;
};

TEST_F(MapExportTest, PdfDashesFollowTheScaleAndQpdfAcceptsTheFile) {
  const DashCase cases[] = {
      {2, 1, "[10 ] 1 d"}, {2, 3, "[3 ] 1 d"},      {2, 20, "[1 ] 1 d"},
      {3, 1, "[20 ] 1 d"}, {3, 3, "[6 ] 1 d"},      {3, 20, "[1 ] 1 d"},
      {4, 1, "[4 ] 1 d"},  {4, 3, "[1 ] 1 d"},      {4, 20, "[1 ] 1 d"},
      {5, 1, "[20 10 ] 1 d"}, {5, 3, "[6 3 ] 1 d"}, {5, 20, "[1 1 ] 1 d"},
  };
  RGUIVevoMapNode* top = AddTop();
  AddSub(top);
  RGUIVevoMapConnection* line = top->GetConnectionByIndex(0);
  for (const DashCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " scale " << c.scale);
    GivePath(line, 0, c.style, 4, {{0, 0}, {40, 0}, {60, 50}, {100, 50}},
             {{0, 0}, {50, 25}, {100, 50}});
    PdfFile pdf;
    RRectF rect{0, 0, 600, 800};
    RPdfDoc doc = pdf.doc;
    RPdfPage page = pdf.page;
    line->ExportPdf(rect, c.scale, nullptr, &doc, &page);
    const std::string path = pdf.Save();
    const std::string bytes = TestEnv::ReadBytes(path);
    EXPECT_NE(bytes.find(c.dash), std::string::npos);
    // The pattern is reset after the stroke.
    EXPECT_NE(bytes.find("[] 0 d"), std::string::npos);
    EXPECT_NE(bytes.find(" c\n"), std::string::npos) << "a curve";
    const std::string check = "timeout 60 qpdf --check '" + path + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0);
  }
}

TEST_F(MapExportTest, TaperedStylesWriteOnlyTheirPathInPdf) {
  RGUIVevoMapNode* top = AddTop();
  AddSub(top);
  RGUIVevoMapConnection* line = top->GetConnectionByIndex(0);
  for (const int style : {7, 8, 9}) {
    SCOPED_TRACE(style);
    GivePath(line, 0, style, 8, {{0, 0}, {40, 0}, {60, 50}, {100, 50}},
             {{0, 0}, {50, 25}, {100, 50}});
    line->sprites[D::kLineSprite]->fLineWidthS = 8;
    line->sprites[D::kLineSprite]->fLineWidthE = 2;
    line->sprites[D::kLineSprite]->RebuildGeometry();
    PdfFile pdf;
    RRectF rect{0, 0, 600, 800};
    RPdfDoc doc = pdf.doc;
    RPdfPage page = pdf.page;
    line->ExportPdf(rect, 1, nullptr, &doc, &page);
    const std::string bytes = TestEnv::ReadBytes(pdf.Save());
    // No curve of the key points: the path's own outline only.
    EXPECT_EQ(bytes.find(" c\n"), std::string::npos);
    EXPECT_NE(bytes.find(" l\n"), std::string::npos);
  }
}

// A line is written on a page only where its stroke leaves ink: a long
// curve or diagonal whose box covers the page but whose path passes
// beside it is left out, one whose stroke's edge reaches in is written.
// One reaching far past the library's coordinate range (+-32767, where it
// clamps) is written as its part across the page, on its true course.
TEST_F(MapExportTest, APdfPageHoldsTheLinesItsAreaShows) {
  struct Case {
    const char* name;
    int type;
    std::vector<RPointF> keys;
    float dx, dy;  // the line's place on the 800 x 600 page
    bool written;
  };
  const std::vector<RPointF> bend = {{0, 0}, {0, 2000}, {2000, 2000}, {2000, 2000}};
  const std::vector<RPointF> down = {{0, 0}, {0, 2000}};
  const std::vector<RPointF> diagonal = {{0, 0}, {2000, 2000}};
  // Through the page's centre (400, 300), four units down for one across.
  const std::vector<RPointF> far = {{400 - 25000, 300 - 100000}, {400 + 25000, 300 + 100000}};
  const Case cases[] = {
      {"a curve through the page", 0, bend, 0, 0, true},
      {"a curve whose box alone meets the page", 0, bend, -1200, 0, false},
      {"a diagonal past the page's corner", 1, diagonal, -1200, 0, false},
      {"a stroke's edge one unit inside", 1, down, 801, 0, true},
      {"a stroke's edge two units outside", 1, down, 804, 0, false},
      {"a line far beyond the coordinate range", 1, far, 0, 0, true},
  };
  RGUIVevoMapNode* top = AddTop();
  AddSub(top);
  RGUIVevoMapConnection* line = top->GetConnectionByIndex(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RPointF mid{(c.keys.front().x + c.keys.back().x) / 2,
                      (c.keys.front().y + c.keys.back().y) / 2};
    GivePath(line, c.type, 0, 4, c.keys, {c.keys.front(), mid, c.keys.back()});
    PdfFile pdf;
    RRectF rect{c.dy - line->iRelativeY, c.dx - line->iRelativeX, 600, 800};
    RPdfDoc doc = pdf.doc;
    RPdfPage page = pdf.page;
    line->ExportPdf(rect, 1, nullptr, &doc, &page);
    const std::string bytes = TestEnv::ReadBytes(pdf.Save());
    EXPECT_EQ(bytes.find("\nS\n") != std::string::npos, c.written);
    if (c.keys != far) continue;
    // Both written ends near the page and on the line's true course (page
    // units run up: x - 400 = (300 - y) / 4).
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const size_t m = bytes.rfind('\n', bytes.find(" m\n"));
    ASSERT_NE(m, std::string::npos);
    ASSERT_EQ(std::sscanf(bytes.c_str() + m, " %f %f m %f %f l", &x0, &y0, &x1, &y1), 4);
    for (const RPointF& p : {RPointF{x0, y0}, RPointF{x1, y1}}) {
      EXPECT_NEAR(p.x - 400, (300 - p.y) / 4, 0.5f) << p.x << ", " << p.y;
      EXPECT_LT(std::fabs(p.y - 300), 400) << p.y;
    }
  }
}

}  // namespace
