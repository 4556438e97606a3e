// A sheet of single-line text sprites (styles, colours, decorations, right-
// to-left, complex and CJK scripts, an ellipsised title) drawn, probed and
// saved as a screenshot; the same sprites written as SVG (rendered with
// rsvg-convert) and as PDF (read with pdftotext, rendered with pdftoppm);
// and the off-screen rendering into a bitmap.
#include <gtest/gtest.h>
#include <hpdf.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "render/RBitmap.h"
#include "render/RFont.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/ROffscreenTarget.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpriteSvgPdf.h"
#include "render/RSpriteTextSingleline.h"
#include "render/RSvgDocument.h"
#include "render/RTextLayoutMeasure.h"
#include "render/RTexture.h"
#include "render/RVertexArena.h"
#include "support/GLHarness.h"
#include "support/ImageProbe.h"
#include "support/TestEnv.h"

namespace {

using namespace ImageProbe;

constexpr int kWidth = 720;
constexpr int kHeight = 640;
const RRectF kSheet{0, 0, kHeight, kWidth};
const RColorRGBA kBlue(20, 70, 220, 255);

bool IsInk(const uint8_t* p) { return std::min({p[0], p[1], p[2]}) < 150; }

int InkIn(const Picture& p, const RRectF& r) {
  int ink = 0;
  for (int y = std::max(0, int(r.top)); y < std::min(p.height, int(r.bottom)); ++y) {
    for (int x = std::max(0, int(r.left)); x < std::min(p.width, int(r.right)); ++x) {
      ink += IsInk(p.At(x, y));
    }
  }
  return ink;
}

// The longest run of ink along a row between two columns.
int LongestInkRun(const Picture& p, int y, int x0, int x1) {
  int best = 0, run = 0;
  for (int x = x0; x < x1; ++x) {
    run = IsInk(p.At(x, y)) ? run + 1 : 0;
    best = std::max(best, run);
  }
  return best;
}

struct Entry {
  const char* name;
  std::u16string text;
  bool latin;  // written as PDF text with the base-14 font
  RSpriteTextSingleline* sprite = nullptr;
};

class TextSpriteGLTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    m_haveCjk = PlaceSystemCjkFont();
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();

    m_target = std::make_unique<ROffscreenTarget>(kWidth, kHeight);
    ASSERT_TRUE(m_target->IsComplete());
    // The screen the shell would report for a window of the sheet's size.
    RGLCaps::SetScreenRect({0, 0, float(kHeight), float(kWidth)});
    RGLCaps::SetViewHeight(kHeight);
    RGLCaps::SetShaderUnits(kWidth * 0.5f, kHeight * 0.5f);
    UpdateShaderViewUnits();
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }

  void TearDown() override {
    m_sprites.clear();
    DeleteQueuedVertexBuffers();
    glDisable(GL_BLEND);
    m_target.reset();
    RFont::DeleteAllFamilies();
    GLHarness::TearDown();
  }

  RSpriteTextSingleline* Add(const std::u16string& text, float x, float y, float height) {
    auto sprite = std::make_unique<RSpriteTextSingleline>();
    sprite->SetFade(false);
    sprite->SetText(text);
    sprite->SetTextHeight(height);
    sprite->SetPosition(x, y);
    m_sprites.push_back(std::move(sprite));
    return m_sprites.back().get();
  }

  // The sprite's box follows its text, as a label's does.
  static void FitBox(RSpriteTextSingleline* sprite) {
    sprite->SetSize(sprite->GetTextWidth(), sprite->GetTextHeight());
  }

  static size_t Quads(const RSpriteTextSingleline* sprite) {
    const RTextLayoutLine* line = sprite->layout.GetFirstLine();
    return line ? line->placements.size() : 0;
  }

  static RRectF Box(const RSpriteTextSingleline* sprite) {
    return {sprite->GetY(), sprite->GetX(), sprite->GetY() + sprite->GetHeight(),
            sprite->GetX() + sprite->GetWidth()};
  }

  std::vector<Entry> BuildSheet() {
    std::vector<Entry> sheet = {
        {"plain", u"Plain label text", true},
        {"bold", u"Bold heading", true},
        {"italic", u"Italic remark", true},
        {"underlined", u"Underlined link", true},
        {"struck", u"Struck out item", true},
        {"coloured", u"Coloured caption", true},
        {"arabic", u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645",
         false},
        {"hebrew", u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", false},
        {"thai", u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E0A\u0E32\u0E27\u0E42\u0E25\u0E01",
         false},
        {"cjk", u"\u4F60\u597D\u4E16\u754C \u4E2D\u6587\u6807\u9898", false},
        {"title", u"", true},
    };
    float y = 16;
    for (Entry& entry : sheet) {
      const std::string name = entry.name;
      if (name == "cjk" && !m_haveCjk) continue;
      if (name == "title") {
        RSpriteTextFormat format;
        format.SetTextHeightFrom(32, 0);
        RSpriteTextFormat shortened;
        entry.text = EllipsizeText(
            u"An exceedingly long node title that never fits its narrow frame", format, 420,
            shortened);
      }
      RSpriteTextSingleline* sprite = Add(entry.text, 24, y, 32);
      if (name == "bold") sprite->layout.SetBold(true);
      if (name == "italic") sprite->layout.SetItalic(true);
      if (name == "underlined") sprite->layout.SetUnderline(true);
      if (name == "struck") sprite->layout.SetStrikeOut(true);
      if (name == "coloured") sprite->SetTextColor(kBlue);
      FitBox(sprite);
      entry.sprite = sprite;
      y += 52;
    }
    return sheet;
  }

  Picture DrawSheet() {
    glBindFramebuffer(GL_FRAMEBUFFER, m_target->GetFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (auto& sprite : m_sprites) sprite->Draw(kSheet, 1.0f);
    glFinish();
    return ImageProbe::ReadFramebuffer(kWidth, kHeight);
  }

  // Every sprite shows ink inside its box and none to its right. SVG
  // renderers that ignore "textLength" (rsvg) draw other scripts in their
  // own system fonts at 0.85 of the text height: only Latin texts keep to
  // their boxes there.
  static void ExpectInkPerEntry(const Picture& p, const std::vector<Entry>& sheet,
                                const char* what, bool onlyLatinFit = false) {
    SCOPED_TRACE(what);
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);
    for (const Entry& entry : sheet) {
      if (!entry.sprite) continue;
      const RRectF box = Box(entry.sprite);
      const int ink = InkIn(p, box);
      const float area = (box.right - box.left) * (box.bottom - box.top);
      EXPECT_GT(ink, area * 0.04f) << entry.name;
      EXPECT_LT(ink, area * 0.6f) << entry.name;
      if (onlyLatinFit && !entry.latin) continue;
      EXPECT_EQ(InkIn(p, {box.top, box.right + 12, box.bottom, float(kWidth)}), 0) << entry.name;
    }
  }

  std::vector<std::unique_ptr<RSpriteTextSingleline>> m_sprites;
  std::unique_ptr<ROffscreenTarget> m_target;
  bool m_haveCjk = false;
};

TEST_F(TextSpriteGLTest, SheetIsDrawnAndWrittenAsSvgAndPdf) {
  std::vector<Entry> sheet = BuildSheet();
  auto find = [&](const std::string& name) -> RSpriteTextSingleline* {
    for (Entry& e : sheet) {
      if (name == e.name) return e.sprite;
    }
    return nullptr;
  };

  // ---- Screen ----
  const Picture screen = DrawSheet();
  EXPECT_FALSE(SavePng("sheet", screen.rgba.data(), screen.width, screen.height, 4).empty());
  ExpectInkPerEntry(screen, sheet, "screen");
  // Underline near the bottom, strike-out through the middle: rows of ink
  // across most of the text.
  for (const auto& [name, share] : {std::pair{"underlined", 0.95f}, std::pair{"struck", 0.55f}}) {
    const RRectF box = Box(find(name));
    const int y = int(box.top + share * (box.bottom - box.top));
    int best = 0;
    for (int dy = -2; dy <= 2; ++dy) {
      best = std::max(best, LongestInkRun(screen, y + dy, int(box.left), int(box.right)));
    }
    EXPECT_GT(best, (box.right - box.left) * 0.8f) << name;
  }
  // The coloured caption's ink is blue.
  {
    const RRectF box = Box(find("coloured"));
    int blue = 0, other = 0;
    for (int y = int(box.top); y < int(box.bottom); ++y) {
      for (int x = int(box.left); x < int(box.right); ++x) {
        const uint8_t* c = screen.At(x, y);
        if (!IsInk(c)) continue;
        (c[2] > c[0] + 60 ? blue : other)++;
      }
    }
    EXPECT_GT(blue, other * 4);
  }
  // Bold lays more ink per width than the plain text.
  {
    const RRectF plain = Box(find("plain"));
    const RRectF bold = Box(find("bold"));
    EXPECT_GT(InkIn(screen, bold) / (bold.right - bold.left),
              1.15f * InkIn(screen, plain) / (plain.right - plain.left));
  }
  // The title was shortened with dots and fits.
  EXPECT_NE(find("title")->GetText().find(u"..."), std::u16string::npos);
  EXPECT_LE(find("title")->GetTextWidth(), 420.0f);

  // ---- SVG ----
  const std::string dir = TestEnv::ArtifactDir() + "/";
  const std::string svgPath = dir + "TextSprites.svg";
  RSvgDocument svg(kSheet, RColorRGBA(255, 255, 255, 255));
  for (auto& sprite : m_sprites) sprite->ExportSvg(kSheet, 1.0f, &svg.GetRoot());
  ASSERT_TRUE(svg.SaveToFile(RStringUtils::ToUTF16(svgPath)));
  EXPECT_TRUE(RunTool("xmllint --noout " + Quoted(svgPath)));
  const std::string svgPng = dir + "TextSprites.svg.png";
  ASSERT_TRUE(RunTool("rsvg-convert -w " + std::to_string(kWidth) + " -h " +
                      std::to_string(kHeight) + " -b white -o " + Quoted(svgPng) + " " +
                      Quoted(svgPath)));
  ExpectInkPerEntry(LoadPng(svgPng), sheet, "svg", true);

  // ---- PDF (no document fonts: Latin goes as base-14 text, the rest as
  // images rendered off screen) ----
  const std::string pdfPath = dir + "TextSprites.pdf";
  HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
  ASSERT_NE(pdf, nullptr);
  HPDF_Page page = HPDF_AddPage(pdf);
  HPDF_Page_SetWidth(page, kWidth);
  HPDF_Page_SetHeight(page, kHeight);
  RPdfImageCache cache;
  const std::u16string images = RFile::GetAppDataFolder() + u"/.TEMP/PDFExport/InternalImages";
  for (auto& sprite : m_sprites) sprite->ExportPdf(kSheet, 1.0f, &cache, &pdf, &page);
  // The off-screen renderings left the screen state as they found it.
  EXPECT_EQ(RGLCaps::GetViewHeight(), float(kHeight));
  ASSERT_EQ(HPDF_SaveToFile(pdf, pdfPath.c_str()), HPDF_OK);
  HPDF_Free(pdf);
  // No temporary picture is left behind.
  std::vector<std::u16string> left;
  ASSERT_TRUE(RFile::ListFolder(images, left, false, false, true));  // the images were made
  EXPECT_TRUE(left.empty());

  ASSERT_TRUE(RunTool("pdftotext " + Quoted(pdfPath) + " " + Quoted(pdfPath + ".txt")));
  const std::string text = TestEnv::ReadBytes(pdfPath + ".txt");
  for (const Entry& entry : sheet) {
    if (!entry.latin || !entry.sprite) continue;
    EXPECT_NE(text.find(RStringUtils::ToUTF8(entry.sprite->GetText())), std::string::npos)
        << entry.name << " in: " << text;
  }
  const std::string pdfPngBase = dir + "TextSprites.pdf";
  ASSERT_TRUE(RunTool("pdftoppm -r 72 -png -singlefile " + Quoted(pdfPath) + " " +
                      Quoted(pdfPngBase)));
  ExpectInkPerEntry(LoadPng(pdfPngBase + ".png"), sheet, "pdf");

  // The sheet on screen is unchanged by the exports.
  const Picture again = DrawSheet();
  EXPECT_EQ(again.rgba, screen.rgba);
}

// A copy builds its own GPU data at its first draw, also when it stands
// where its source stood and nothing about it changes after the copy (a
// cloned button's caption).
TEST_F(TextSpriteGLTest, ACopyOfADrawnSpriteDrawsItsText) {
  RSpriteTextSingleline* source = Add(u"Copied caption", 24, 40, 32);
  FitBox(source);
  DrawSheet();
  m_sprites.push_back(std::make_unique<RSpriteTextSingleline>(*source));
  RSpriteTextSingleline* copy = m_sprites.back().get();
  RSpriteTextSingleline assigned;
  assigned = *source;
  for (RSpriteTextSingleline* drawn : {copy, &assigned}) {
    SCOPED_TRACE(drawn == copy ? "copy" : "assigned");
    glBindFramebuffer(GL_FRAMEBUFFER, m_target->GetFramebuffer());
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    drawn->Draw(kSheet, 1.0f);
    glFinish();
    const Picture picture = ImageProbe::ReadFramebuffer(kWidth, kHeight);
    const RRectF box = Box(source);
    EXPECT_GT(InkIn(picture, box), (box.right - box.left) * (box.bottom - box.top) * 0.04f);
    // A drawn line without decorations holds no GPU record and no vertex
    // buffer of its own: its quads, positions and texture corners
    // interleaved, sit in its range of the vertex arena.
    EXPECT_EQ(drawn->layout.gpuCache.Find(), nullptr);
    ASSERT_NE(drawn->uVertexRange, RVertexArena::kNoRange);
    EXPECT_GE(RVertexArena::BytesOf(drawn->uVertexRange),
              drawn->layout.GetFirstLine()->placements.size() * 64u);
  }
}

// Lines keep their quads in the shared vertex arena: a range each, shared
// blocks, a range that follows the text's length and goes when the text
// empties or the sprite goes; a text too long for a shared block gets one of
// its own and still draws.
TEST_F(TextSpriteGLTest, LinesKeepTheirQuadsInTheVertexArena) {
  const RVertexArena::Usage before = RVertexArena::GetUsage();
  for (int i = 0; i < 300; ++i) {
    Add(u"Caption " + RStringUtils::ToUTF16(std::to_string(i)), float(4 + (i % 6) * 110),
        float(4 + (i / 6) * 12), 10);
  }
  RSpriteTextSingleline* mixed = m_sprites[7].get();
  // Mixed colours: the line is drawn in its first one, and the rebuild's
  // colour buffer is not kept.
  mixed->layout.SetTextColor(kBlue);
  mixed->layout.format.SetTextColor(RColorRGBA(200, 30, 30, 255), 3, 4);
  mixed->SetText(u"Mixed colours");
  // An underlined line keeps the layout's record for its decoration.
  RSpriteTextSingleline* underlined = m_sprites[9].get();
  underlined->layout.SetUnderline(true);
  DrawSheet();
  for (const auto& sprite : m_sprites) {
    ASSERT_NE(sprite->uVertexRange, RVertexArena::kNoRange);
    EXPECT_GE(RVertexArena::BytesOf(sprite->uVertexRange), Quads(sprite.get()) * 64u);
    const RTextGpuCache* cache = sprite->layout.gpuCache.Find();
    if (sprite.get() != underlined) {
      EXPECT_EQ(cache, nullptr);
      continue;
    }
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->uPositionBuffer, kNoBuffer);
    EXPECT_EQ(cache->uColorBuffer, kNoBuffer);
  }
  // Drawn again unchanged, lines build nothing anew; moved, a line does.
  const RVertexArena::Range kept = m_sprites[2]->uVertexRange;
  const uint64_t print = m_sprites[2]->uQuadPrint;
  DrawSheet();
  EXPECT_EQ(m_sprites[2]->uQuadPrint, print);
  m_sprites[2]->MoveBy(0, 1);
  DrawSheet();
  EXPECT_NE(m_sprites[2]->uQuadPrint, print);
  EXPECT_EQ(m_sprites[2]->uVertexRange, kept);
  // About 3,000 quads of 64 bytes: a few shared blocks, not 300 buffers.
  EXPECT_LE(RVertexArena::GetUsage().blocks, before.blocks + 4);

  // A longer text outgrows its range; an emptied one gives it back.
  RSpriteTextSingleline* longer = m_sprites[0].get();
  longer->SetText(u"A caption that has grown a good deal longer than it was");
  RSpriteTextSingleline* emptied = m_sprites[1].get();
  emptied->SetText(u"");
  const Picture picture = DrawSheet();
  EXPECT_GE(RVertexArena::BytesOf(longer->uVertexRange), Quads(longer) * 64u);
  EXPECT_EQ(emptied->uVertexRange, RVertexArena::kNoRange);
  FitBox(longer);
  EXPECT_GT(InkIn(picture, Box(longer)), 40);

  // 1,200 characters: more quads than a shared block grants at once.
  m_sprites.clear();
  std::u16string text;
  for (int i = 0; i < 120; ++i) text += u"Long text ";
  RSpriteTextSingleline* huge = Add(text, 4, 300, 12);
  const Picture wide = DrawSheet();
  ASSERT_NE(huge->uVertexRange, RVertexArena::kNoRange);
  EXPECT_EQ(RVertexArena::OffsetOf(huge->uVertexRange), 0u);
  EXPECT_GT(InkIn(wide, {300, 4, 316, float(kWidth)}), 400);

  const size_t withHuge = RVertexArena::GetUsage().blocks;
  m_sprites.clear();
  EXPECT_EQ(RVertexArena::GetUsage().grantedGranules, before.grantedGranules);
  // The long text's own block went with it.
  EXPECT_EQ(RVertexArena::GetUsage().blocks, withHuge - 1);
}

TEST_F(TextSpriteGLTest, RenderToBitmapSizesAndRestoresState) {
  RSpriteTextSingleline* small = Add(u"Hi", 30, 40, 20);
  small->SetSize(10.6f, 7.2f);
  const RRectF clip{5, 6, 100, 200};
  SetClipRect(clip);
  std::unique_ptr<RBitmap> bitmap(small->RenderToBitmap(1.0f, RColorRGBA(255, 255, 255, 255)));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetWidth(), 10);
  EXPECT_EQ(bitmap->GetHeight(), 6);
  EXPECT_EQ(bitmap->GetPixelType(), kPixelTypeRGBA);
  EXPECT_EQ(bitmap->GetTextureId(), kNoTexture);
  EXPECT_EQ(small->GetPosition(), (RPointF{30, 40}));
  EXPECT_FLOAT_EQ(small->GetWidth(), 10.6f);
  EXPECT_FLOAT_EQ(small->GetHeight(), 7.2f);
  const RGLCaps::Rect screen = RGLCaps::GetScreenRect();
  EXPECT_EQ(screen.bottom, float(kHeight));
  EXPECT_EQ(screen.right, float(kWidth));
  EXPECT_EQ(RGLCaps::GetViewHeight(), float(kHeight));
  EXPECT_EQ(RGLCaps::GetShaderUnitX(), kWidth * 0.5f);
  EXPECT_EQ(GetCurrentClipRect(), clip);
  GLint scissor[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, scissor);  // against the restored screen
  EXPECT_EQ(scissor[0], 6);
  EXPECT_EQ(scissor[1], kHeight - 100);
  EXPECT_EQ(scissor[2], 194);
  EXPECT_EQ(scissor[3], 95);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kWidth);
  EXPECT_EQ(viewport[3], kHeight);
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(GLuint(bound), m_target->GetFramebuffer());

  EXPECT_EQ(small->RenderToBitmap(0.1f, RColorRGBA()), nullptr);
  RSpriteTextSingleline* flat = Add(u"Flat", 0, 0, 20);
  flat->SetSize(0, 20);
  EXPECT_EQ(flat->RenderToBitmap(1.0f, RColorRGBA()), nullptr);

  // Four times enlarged: the text fills the bitmap, the background stays
  // transparent.
  RSpriteTextSingleline* word = Add(u"Word", 100, 100, 20);
  FitBox(word);
  std::unique_ptr<RBitmap> big(word->RenderToBitmap(4.0f, RColorRGBA(255, 255, 255, 255)));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->GetWidth(), int(word->GetWidth() * 4) & ~1);
  EXPECT_EQ(big->GetHeight(), int(word->GetHeight() * 4) & ~1);
  const uint8_t* pixels = big->GetPixels();
  ASSERT_NE(pixels, nullptr);
  int opaque = 0;
  for (int i = 0; i < big->GetWidth() * big->GetHeight(); ++i) opaque += pixels[i * 4 + 3] > 200;
  EXPECT_GT(opaque, big->GetWidth() * big->GetHeight() / 20);
  EXPECT_EQ(pixels[3], 0);  // top-left corner
  SavePng("word_x4", pixels, big->GetWidth(), big->GetHeight(), 4);
  EXPECT_EQ(word->GetPosition(), (RPointF{100, 100}));
}

}  // namespace
