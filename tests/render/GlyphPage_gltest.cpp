// Glyph pages of several scripts rasterised, uploaded as alpha textures and
// read back; a worker's page goes through the upload queue and the frame
// tick. The pages are left as one picture in the test artefacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "render/RFont.h"
#include "render/RTexture.h"
#include "support/GLHarness.h"

namespace {

// Each test takes a face by family and style, loads its info, finds a glyph and follows that glyph
// to its page. A page is then seen in up to three states: measured only, drawn into `pixels`, or
// uploaded, with a texture and no pixels. The tests hold on to one page pointer and watch its
// fields change as the face draws, uploads and releases. What was uploaded is checked by reading
// the texture back and taking its alpha channel. The fixture sets up the fonts for each test and
// removes them again.
struct Sample {
  const char16_t* family;
  bool bold;
  bool italic;
  char16_t code;
};

// One glyph of each script, and the synthetic styles.
const Sample kSamples[] = {
    {u"LiberationSans", false, false, u'A'},      {u"LiberationSerif", false, true, u'g'},
    {u"AlexBrush", true, true, u'R'},             {u"NotoNaskhArabic", false, false, u'\u0628'},
    {u"NotoSansThai", false, false, u'\u0E01'},   {u"NotoSansSouthAsian", false, false, u'\u0915'},
    {u"NotoSansGeorgian", false, false, u'\u10D0'}, {u"NotoSansCJKsc", false, false, u'\u4E2D'},
    {u"NotoSansCJKsc", true, false, u'\uD55C'},
};

class GlyphPageGLTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    // The font is placed before the families are enumerated. The result is kept so that a machine
    // without it skips the CJK samples instead of failing.
    m_haveCjk = PlaceSystemCjkFont();
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  void TearDown() override {
    RFont::DeleteAllFamilies();
    GLHarness::TearDown();
  }

  // Counts pixels more than half opaque, looking only at the alpha byte of each RGBA group: alphas
  // 200, 127 and 128 count as 2.
  static int Ink(const std::vector<uint8_t>& rgba) {
    int count = 0;
    for (size_t i = 3; i < rgba.size(); i += 4) count += rgba[i] > 127;
    return count;
  }

  bool m_haveCjk = false;
};

TEST_F(GlyphPageGLTest, PagesOfMixedScriptsAreUploadedAndReadBackAsBuilt) {
  struct Page {
    int width, height;
    std::vector<uint8_t> alpha;
  };
  std::vector<Page> pages;
  for (const Sample& sample : kSamples) {
    SCOPED_TRACE(static_cast<int>(sample.code));
    // Compared as strings, since comparing the two `char16_t` pointers would compare addresses,
    // not text.
    if (!m_haveCjk && std::u16string(sample.family) == u"NotoSansCJKsc") continue;
    RFont::RFontTTF* face = RFont::GetFontFace(sample.family, sample.bold, sample.italic);
    ASSERT_NE(face, nullptr);
    ASSERT_TRUE(face->_LoadInfo());
    const RFontGlyph* glyph = face->GetGlyphForChar(sample.code);
    ASSERT_NE(glyph, nullptr);
    const RFontGlyphPage* page = face->GetGlyphPage(glyph->page);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(face->DrawGlyphPage(glyph->page));
    ASSERT_TRUE(page->pixels);
    // Copied now because the upload below drops `pixels`, leaving nothing to compare the texture
    // with.
    std::vector<uint8_t> built(page->pixels.get(),
                               page->pixels.get() + size_t(page->width) * page->height);

    ASSERT_TRUE(face->EnsureGlyphPageTexture(glyph->index));  // main thread: at once
    EXPECT_NE(page->texture, kNoTexture);
    EXPECT_FALSE(page->pixels);
    // A second request must also succeed, though the page no longer has pixels to upload.
    EXPECT_TRUE(face->EnsureGlyphPageTexture(glyph->index));
    std::vector<uint8_t> rgba = ReadTexture(page->texture, page->width, page->height);
    std::vector<uint8_t> alpha(rgba.size() / 4);
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = rgba[4 * i + 3];
    EXPECT_EQ(alpha, built);
    // Equality alone would also pass for two blank pages, so some ink is required.
    EXPECT_GT(Ink(rgba), 100);
    pages.push_back({page->width, page->height, std::move(alpha)});
  }

  // One picture: the pages one below the other, white ink on black.
  int width = 0, height = 0;
  // The sheet is as wide as the widest page and as high as all together: pages of 256 x 64 and 128
  // x 32 would give 256 x 96.
  for (const Page& page : pages) {
    width = std::max(width, page.width);
    height += page.height;
  }
  std::vector<uint8_t> sheet(size_t(width) * height, 0);
  int top = 0;
  for (const Page& page : pages) {
    for (int y = 0; y < page.height; ++y) {
      // Source rows step by the page's width, target rows by the sheet's; right of a narrower page
      // the sheet stays 0, black.
      std::copy_n(&page.alpha[size_t(y) * page.width], page.width, &sheet[size_t(top + y) * width]);
    }
    top += page.height;
  }
  EXPECT_FALSE(SavePng("pages", sheet.data(), width, height, 1).empty());
}

// Layout only measures a page; its first upload draws it, the same picture
// as a page drawn before (here: after the texture was let go).
TEST_F(GlyphPageGLTest, APageMeasuredForLayoutIsDrawnAtItsUpload) {
  struct Case {
    const char16_t* family;
    bool bold, italic;
    char16_t code;
  };
  const Case cases[] = {
      {u"LiberationSans", false, false, 0x03A9},  // Greek capital omega
      {u"AlexBrush", true, true, 0x00C5},         // synthetic bold italic
      {u"NotoSansThai", false, false, 0x0E15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    RFont::RFontTTF* face = RFont::GetFontFace(c.family, c.bold, c.italic);
    ASSERT_NE(face, nullptr);
    ASSERT_TRUE(face->_LoadInfo());
    const RFontGlyph* glyph = face->GetGlyphForChar(c.code);
    ASSERT_NE(glyph, nullptr);
    const RFontGlyphPage* page = face->GetGlyphPage(glyph->page);
    ASSERT_NE(page, nullptr);
    EXPECT_GT(page->width, 0);
    EXPECT_FALSE(page->pixels);  // measured, not drawn
    EXPECT_EQ(page->texture, kNoTexture);
    ASSERT_TRUE(face->EnsureGlyphPageTexture(glyph->index));
    EXPECT_NE(page->texture, kNoTexture);
    EXPECT_FALSE(page->pixels);
    std::vector<uint8_t> rgba = ReadTexture(page->texture, page->width, page->height);
    std::vector<uint8_t> uploaded(rgba.size() / 4);
    for (size_t i = 0; i < uploaded.size(); ++i) uploaded[i] = rgba[4 * i + 3];
    EXPECT_GT(Ink(rgba), 100);

    // With the texture gone, drawing alone fills `pixels` again, so the fresh bitmap can be
    // compared with what was read back.
    face->ReleaseTextures();
    ASSERT_TRUE(face->DrawGlyphPage(glyph->page));
    ASSERT_TRUE(page->pixels);
    EXPECT_EQ(std::vector<uint8_t>(page->pixels.get(),
                                   page->pixels.get() + size_t(page->width) * page->height),
              uploaded);
    EXPECT_EQ(face->GetGlyphForChar(c.code), glyph);
  }
}

TEST_F(GlyphPageGLTest, AWorkersPageGoesThroughTheUploadQueue) {
  RFont::RFontTTF* face = RFont::GetFontFace(u"NotoSansThai", false, false);
  ASSERT_TRUE(face->_LoadInfo());
  const int32_t index = face->GetGlyphIndex(0x0E02);
  // Atomic because the worker writes them while this thread polls; `result` is stored before
  // `done`, so it is final once `done` is seen.
  std::atomic<bool> done{false};
  std::atomic<bool> result{false};
  std::thread worker([&] {
    result = face->EnsureGlyphPageTexture(index);
    done = true;
  });
  // Ticking comes before the join: a join first would block this thread, and with it the ticks
  // that the queued upload needs.
  EXPECT_TRUE(TickUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_TRUE(result.load());
  // The page number is the glyph index without its low four bits, 16 glyphs to a page: index 37
  // lies on page 2.
  const RFontGlyphPage* page = face->GetGlyphPage(index >> 4);
  ASSERT_NE(page, nullptr);
  EXPECT_NE(page->texture, kNoTexture);
  EXPECT_FALSE(page->pixels);
  EXPECT_GT(Ink(ReadTexture(page->texture, page->width, page->height)), 100);

  // Released with the context, the page comes back at its next use with
  // the same glyph records.
  const RFontGlyph* glyph = face->GetGlyphByIndex(index);
  // A copy, since `glyph` points at the live record and comparing that with itself would prove
  // nothing.
  const RFontGlyph before = *glyph;
  face->ReleaseTextures();
  EXPECT_EQ(page->texture, kNoTexture);
  // Release also clears the size, so the width and height for the last read-back are taken only
  // after the page is ensured again.
  EXPECT_EQ(page->width, 0);
  EXPECT_TRUE(face->EnsureGlyphPageTexture(index));
  EXPECT_NE(page->texture, kNoTexture);
  EXPECT_EQ(face->GetGlyphByIndex(index), glyph);
  EXPECT_EQ(glyph->x, before.x);
  EXPECT_EQ(glyph->advance, before.advance);
  EXPECT_GT(Ink(ReadTexture(page->texture, page->width, page->height)), 100);
}

}  // namespace
