// Font families and faces from the asset pack, glyph pages and their
// packing and synthetic styling, shaping, the fallback table and the
// direction classes. Everything here runs without a display.
#include "render/RFont.h"

#include <gtest/gtest.h>

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps its own books (the compiler ships no
// header for this call).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "foundation/RAssetRegistry.h"
#include "foundation/RAppLock.h"
#include "foundation/RFile.h"
#include "render/RFontDownloadManager.h"
#include "render/RKerning.h"

namespace {

class RFontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  static void TearDownTestSuite() { RFont::DeleteAllFamilies(); }

  static RFont::RFontTTF* Face(const char16_t* family, bool bold = false, bool italic = false) {
    RFont* font = RFont::Find(family);
    return font ? font->GetFace(bold, italic) : nullptr;
  }
  static RFont::RFontTTF* Loaded(const char16_t* family, bool bold = false, bool italic = false) {
    RFont::RFontTTF* face = Face(family, bold, italic);
    return face && face->_LoadInfo() ? face : nullptr;
  }
  // Whether any pixel of the glyph's cell has ink.
  static bool HasInk(RFont::RFontTTF* face, const RFontGlyph& glyph) {
    face->DrawGlyphPage(glyph.page);
    const RFontGlyphPage* page = face->GetGlyphPage(glyph.page);
    if (page == nullptr || !page->pixels) return false;
    for (int y = 0; y < static_cast<int>(glyph.height); ++y) {
      for (int x = 0; x < static_cast<int>(glyph.width); ++x) {
        const int row = static_cast<int>(glyph.y) + y;
        if (page->pixels[row * page->width + static_cast<int>(glyph.x) + x] != 0) return true;
      }
    }
    return false;
  }
};

TEST_F(RFontTest, EnumerationRegistersTheEmbeddedAndDownloadableFamilies) {
  for (const char16_t* name : {u"LiberationSans", u"LiberationSerif", u"AlexBrush",
                               u"NotoNaskhArabic", u"NotoSansThai", u"NotoSansCJKsc", u"Gota"}) {
    EXPECT_NE(RFont::Find(name), nullptr) << RFont::GetFamilies().size();
  }
  EXPECT_EQ(RFont::Find(u"Liberation"), nullptr);
  // ".otf" sorts before ".ttf", so the first file fixes the extension.
  EXPECT_EQ(Face(u"NotoSansCJKsc")->GetPath(), u"Fonts/FNT/NotoSansCJKscRegular.otf");
  EXPECT_EQ(Face(u"LiberationSans", true, true)->GetPath(),
            u"Fonts/FNT/LiberationSansBoldItalic.ttf");

  // A family with all four files has no synthetic face; one with only its
  // regular file (or only a downloadable one) gets three.
  for (bool bold : {false, true}) {
    for (bool italic : {false, true}) {
      EXPECT_FALSE(Face(u"LiberationSans", bold, italic)->IsSynthetic());
      const bool styled = bold || italic;
      EXPECT_EQ(Face(u"AlexBrush", bold, italic)->IsSynthetic(), styled);
      EXPECT_EQ(Face(u"NotoSansCJKsc", bold, italic)->IsSynthetic(), styled);
    }
  }
}

TEST_F(RFontTest, FaceLookupFallsBackToLiberationSans) {
  EXPECT_EQ(RFont::GetFontFace(u"NoSuchFamily", true, false), Face(u"LiberationSans", true));
  EXPECT_EQ(RFont::GetFontFace(u"AlexBrush", false, true), Face(u"AlexBrush", false, true));
  EXPECT_EQ(RFont::GetDefaultFontFace(), Face(u"LiberationSans"));
  EXPECT_TRUE(RFont::EnsureFamilyLoaded(u"FNT/LiberationSerifBold"));
  EXPECT_TRUE(Face(u"LiberationSerif", true, true)->IsLoaded());
  EXPECT_FALSE(RFont::EnsureFamilyLoaded(u"NoSuchFamily"));

  struct Case {
    std::u16string name, stripped;
  };
  for (const Case& c : {Case{u"LiberationSansRegular", u"LiberationSans"},
                        Case{u"LiberationSansBoldItalic", u"LiberationSans"},
                        Case{u"LiberationSansBold", u"LiberationSans"},
                        Case{u"FooItalic", u"Foo"}, Case{u"Plain", u"Plain"}}) {
    std::u16string name = c.name;
    StripFontStyleSuffix(name);
    EXPECT_EQ(name, c.stripped);
  }
}

TEST_F(RFontTest, LiberationSansLoadsWithMetricsAndCachedIndices) {
  RFont::RFontTTF* face = Loaded(u"LiberationSans");
  ASSERT_NE(face, nullptr);
  EXPECT_FLOAT_EQ(face->GetResolution(), 128.0f);
  EXPECT_GT(face->GetScale(), 0.0f);
  EXPECT_GT(face->GetAscent(), 90.0f);
  EXPECT_LT(face->GetAscent(), 128.0f);
  EXPECT_FALSE(face->HasShapingFont());

  const int32_t a = face->GetGlyphIndex('A');
  EXPECT_GT(a, 0);
  EXPECT_EQ(face->GetGlyphIndex('A'), a);
  EXPECT_EQ(face->GetGlyphIndex(0), 0);
  EXPECT_EQ(face->GetGlyphIndex(0x0E01), 0);  // Thai: not in this font
  EXPECT_EQ(face->GetGlyphForChar(0x0E01), nullptr);
  // A synthetic face answers with its regular face's indices.
  RFont::RFontTTF* synthetic = Loaded(u"AlexBrush", true);
  ASSERT_NE(synthetic, nullptr);
  EXPECT_EQ(synthetic->GetGlyphIndex('A'), Loaded(u"AlexBrush")->GetGlyphIndex('A'));
  EXPECT_FLOAT_EQ(synthetic->GetAscent(), Face(u"AlexBrush")->GetAscent());
}

TEST_F(RFontTest, LineBreaksWithoutGlyphGetTheSharedEmptyRecord) {
  RFont::RFontTTF* face = Loaded(u"LiberationSans");
  ASSERT_NE(face, nullptr);
  for (uint32_t code : {10u, 13u}) {
    if (face->GetGlyphIndex(code) != 0) continue;
    const RFontGlyph* glyph = face->GetGlyphForChar(code);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->index, 0);
    EXPECT_EQ(glyph->advance, 0.0f);
    EXPECT_EQ(glyph->width, 0.0f);
  }
}

TEST_F(RFontTest, StyleStrengthsFollowTheResolution) {
  EXPECT_EQ(Face(u"LiberationSans", true)->GetBoldStrength(), 8.0f);
  EXPECT_EQ(Face(u"LiberationSans", true)->GetItalicShear(), 0.0f);
  EXPECT_EQ(Face(u"LiberationSans", false, true)->GetItalicShear(), 23.0f);
  EXPECT_EQ(Face(u"LiberationSans", true, true)->GetBoldStrength(), 8.0f);
  EXPECT_EQ(Face(u"LiberationSans", true, true)->GetItalicShear(), 23.0f);
  EXPECT_EQ(Face(u"LiberationSans")->GetBoldStrength(), 0.0f);
}

TEST_F(RFontTest, SixteenGlyphsSixtyPixelsWidePackIntoAPage560Wide) {
  std::vector<RGlyphSlot> slots(16);
  for (size_t i = 0; i < slots.size(); ++i) {
    slots[i].glyph = static_cast<int32_t>(i);
    slots[i].width = 60;
    slots[i].height = 128;
  }
  int32_t width = 0, height = 0;
  ASSERT_TRUE(PackGlyphSlots(slots, 128.0f, width, height));
  EXPECT_EQ(slots[0].x, 8);
  EXPECT_EQ(slots[0].y, 8);
  EXPECT_EQ(slots[6].x, 416);  // 416 + 60 + 8 = 484 <= 512
  EXPECT_EQ(slots[6].y, 8);
  EXPECT_EQ(slots[7].x, 8);    // 484 + 68 = 552 > 512: a new row
  EXPECT_EQ(slots[7].y, 144);
  EXPECT_EQ(slots[14].y, 280);
  EXPECT_EQ(width, 560);       // 416 + 2 x 60 + 2 x 8 = 552, raised
  EXPECT_EQ(height, 416);

  std::vector<RGlyphSlot> empty(3);
  EXPECT_FALSE(PackGlyphSlots(empty, 128.0f, width, height));
  for (auto [in, out] : {std::pair{500, 512}, {512, 512}, {40, 48}, {48, 48}, {1, 16}}) {
    EXPECT_EQ(RoundUpTo16(in), out);
  }
}

// No side of a page is a power of two, so every page samples in one class
// of the driver's code: a side that rounds to one steps on by 16 (twice
// for 16, as 32 is one too).
TEST_F(RFontTest, PageSidesStepPastPowersOfTwo) {
  struct Case {
    int32_t cellWidth;   // one cell at resolution 64 (pad 4):
    int32_t cellHeight;  // 3 x 4 + 2 x width wide, 8 + height high
    int32_t width;
    int32_t height;
  };
  for (const Case c : {Case{2, 4, 48, 48}, {10, 24, 48, 48}, {26, 40, 80, 48},
                       {120, 112, 272, 144}, {122, 120, 272, 144}, {150, 200, 320, 208},
                       {100, 56, 224, 80}}) {
    std::vector<RGlyphSlot> slots(1);
    slots[0].width = c.cellWidth;
    slots[0].height = c.cellHeight;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(PackGlyphSlots(slots, 64.0f, width, height)) << c.cellWidth;
    EXPECT_EQ(slots[0].x, 4);
    EXPECT_EQ(width, c.width) << c.cellWidth;
    EXPECT_EQ(height, c.height) << c.cellHeight;
  }
}

TEST_F(RFontTest, APageHoldsItsGlyphsAndIsBuiltOnce) {
  RFont::RFontTTF* face = Loaded(u"LiberationSans");
  ASSERT_NE(face, nullptr);
  const RFontGlyph* a = face->GetGlyphForChar('A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->index, face->GetGlyphIndex('A'));
  EXPECT_EQ(a->page, a->index >> 4);
  EXPECT_EQ(a->height, 128.0f);
  EXPECT_GT(a->width, 40.0f);
  EXPECT_GT(a->advance, 60.0f);
  const RFontGlyphPage* page = face->GetGlyphPage(a->page);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->width % 16, 0);
  EXPECT_EQ(page->height % 16, 0);
  EXPECT_LE(a->x + a->width, static_cast<float>(page->width));
  EXPECT_LE(a->y + a->height, static_cast<float>(page->height));
  EXPECT_EQ(page->texture, 0xffffu);
  // Measured for layout, the page is drawn only when asked for its pixels,
  // in its size and with its records as measured.
  EXPECT_FALSE(page->pixels);
  const RFontGlyphPage measured{{}, page->texture, page->width, page->height, nullptr, 0};
  const RFontGlyph record = *a;
  EXPECT_TRUE(HasInk(face, *a));
  EXPECT_EQ(face->GetGlyphPage(a->page), page);
  EXPECT_EQ(page->width, measured.width);
  EXPECT_EQ(page->height, measured.height);
  EXPECT_EQ(face->GetGlyphForChar('A'), a);
  EXPECT_EQ(a->x, record.x);
  EXPECT_EQ(a->y, record.y);
  EXPECT_EQ(a->advance, record.advance);

  const uint8_t* pixels = page->pixels.get();
  EXPECT_TRUE(face->BuildGlyphPage(a->page));
  EXPECT_TRUE(face->DrawGlyphPage(a->page));
  EXPECT_EQ(face->GetGlyphForChar('A'), a);
  EXPECT_EQ(face->GetGlyphPage(a->page)->pixels.get(), pixels);

  // The space: a placed cell as wide as its advance, without ink.
  const RFontGlyph* space = face->GetGlyphForChar(' ');
  ASSERT_NE(space, nullptr);
  EXPECT_GT(space->advance, 0.0f);
  EXPECT_EQ(space->width, space->advance);
  EXPECT_FALSE(HasInk(face, *space));
}

TEST_F(RFontTest, SyntheticBoldAndItalicWidenCellsAndAdvances) {
  RFont::RFontTTF* regular = Loaded(u"AlexBrush");
  RFont::RFontTTF* bold = Loaded(u"AlexBrush", true);
  RFont::RFontTTF* boldItalic = Loaded(u"AlexBrush", true, true);
  ASSERT_TRUE(regular && bold && boldItalic);
  const RFontGlyph* r = regular->GetGlyphForChar('H');
  const RFontGlyph* b = bold->GetGlyphForChar('H');
  const RFontGlyph* bi = boldItalic->GetGlyphForChar('H');
  ASSERT_TRUE(r && b && bi);
  EXPECT_EQ(b->advance, r->advance + 8.0f);
  EXPECT_EQ(b->width, r->width + 8.0f);
  EXPECT_EQ(bi->width, r->width + 31.0f);  // 23 + 8
  EXPECT_EQ(bi->advance, r->advance + 8.0f);
  // Emboldened strokes cover more pixels than the regular ones.
  auto ink = [](RFont::RFontTTF* face, const RFontGlyph* glyph) {
    face->DrawGlyphPage(glyph->page);
    const RFontGlyphPage* page = face->GetGlyphPage(glyph->page);
    int count = 0;
    for (int y = 0; y < static_cast<int>(glyph->height); ++y) {
      for (int x = 0; x < static_cast<int>(glyph->width); ++x) {
        const int row = static_cast<int>(glyph->y) + y;
        count += page->pixels[row * page->width + static_cast<int>(glyph->x) + x] > 127;
      }
    }
    return count;
  };
  EXPECT_GT(ink(bold, b), ink(regular, r) * 5 / 4);
  // Non-synthetic faces keep their own advances.
  RFont::RFontTTF* liberationBold = Loaded(u"LiberationSans", true);
  ASSERT_NE(liberationBold, nullptr);
  EXPECT_FALSE(liberationBold->IsSynthetic());
}

TEST(RGlyphStyling, EmboldeningSpreadsInkSixPixelsToTheRight) {
  std::vector<uint8_t> row(20, 0);
  row[2] = 200;
  row[3] = 100;
  std::vector<uint8_t> area = row;
  EmboldenGlyphArea(area.data(), 20, 1, 20, 8);  // window 7, not 8
  for (int j = 0; j < 20; ++j) {
    const uint8_t expected = (j >= 2 && j <= 8) ? 200 : (j == 9 ? 100 : 0);
    EXPECT_EQ(area[j], expected) << j;
  }
  std::vector<uint8_t> untouched = row;
  EmboldenGlyphArea(untouched.data(), 20, 1, 20, 1);  // a window below 2
  EXPECT_EQ(untouched, row);
  EmboldenGlyphArea(untouched.data(), 5, 1, 20, 7);   // narrower than the window
  EXPECT_EQ(untouched, row);
}

TEST(RGlyphStyling, ShearingMovesUpperRowsRightAndKeepsTheBottomRow) {
  constexpr int kWidth = 40, kHeight = 12;
  std::vector<uint8_t> area(kWidth * kHeight, 0);
  for (int y = 0; y < kHeight; ++y) area[y * kWidth + 10] = 255;  // a vertical stroke
  ShearGlyphArea(area.data(), kWidth, kHeight, kWidth);
  EXPECT_EQ(area[(kHeight - 1) * kWidth + 10], 255);
  // The top row moves by 11 / 5.671281 = 1.94 pixels: ink at 11 and 12.
  const uint8_t* top = &area[0];
  EXPECT_EQ(top[10], 0);
  EXPECT_GT(top[12], top[11]);
  EXPECT_NEAR(top[11] + top[12], 255, 1);
  // Every row keeps its ink, moved by at most two pixels.
  for (int y = 0; y < kHeight; ++y) {
    int sum = 0;
    for (int x = 10; x <= 13; ++x) sum += area[y * kWidth + x];
    EXPECT_NEAR(sum, 255, 2) << y;
  }
}

TEST_F(RFontTest, ArabicShapingGivesRecordsInAscendingOrder) {
  RFont::RFontTTF* face = Loaded(u"NotoNaskhArabic");
  ASSERT_NE(face, nullptr);
  ASSERT_TRUE(face->HasShapingFont());
  EXPECT_TRUE(face->IsRightToLeft());
  // "Salam Allah": the name of God is one ligature glyph of its last three
  // letters.
  const std::u16string text = u"\u0633\u0644\u0627\u0645 \u0627\u0644\u0644\u0647";
  std::vector<RTextRunGlyph> records;
  face->ShapeText(text, records, 10, 18, false);
  ASSERT_GE(records.size(), 6u);
  EXPECT_EQ(records.front().first, 10);
  EXPECT_EQ(records.back().last, 18);
  for (size_t i = 1; i < records.size(); ++i) {
    EXPECT_LE(records[i - 1].first, records[i].first);
    if (records[i].first != records[i - 1].first) {
      EXPECT_EQ(records[i].first, records[i - 1].last + 1);
    }
  }
  const bool ligature = std::any_of(records.begin(), records.end(), [](const RTextRunGlyph& r) {
    return r.first == 16 && r.last == 18;
  });
  EXPECT_TRUE(ligature);
  for (const RTextRunGlyph& record : records) EXPECT_GT(record.glyph, 0u);

  std::vector<RTextRunGlyph> descending;
  face->ShapeText(text, descending, 10, 18, true);
  std::reverse(descending.begin(), descending.end());
  EXPECT_EQ(descending, records);

  // A synthetic face forwards; faces without a shaping font add nothing.
  std::vector<RTextRunGlyph> forwarded;
  Loaded(u"NotoNaskhArabic", true)->ShapeText(text, forwarded, 10, 18, false);
  EXPECT_EQ(forwarded, records);
  std::vector<RTextRunGlyph> latin;
  Loaded(u"LiberationSans")->ShapeText(u"abc", latin, 0, 2, false);
  face->ShapeText(u"", latin, 0, 0, false);
  EXPECT_TRUE(latin.empty());
}

TEST_F(RFontTest, DevanagariClustersSpanTheirCharacters) {
  RFont::RFontTTF* face = Loaded(u"NotoSansSouthAsian");
  ASSERT_NE(face, nullptr);
  ASSERT_TRUE(face->HasShapingFont());
  // Devanagari "ki": the vowel sign is drawn first but belongs to one
  // cluster of two characters.
  std::vector<RTextRunGlyph> records;
  face->ShapeText(u"\u0915\u093F\u0928", records, 0, 2, false);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front().first, 0);
  EXPECT_EQ(records.front().last, 1);
  EXPECT_EQ(records.back().first, 2);
  EXPECT_EQ(records.back().last, 2);
}

// A face answers a text it shaped before from what the shaper said then:
// random texts of Arabic, Hebrew, Devanagari, Latin and neutral pieces, at
// random places in a run and in either order, give the records the shaper
// gives when nothing is kept, on the first asking and on later ones.
TEST_F(RFontTest, ShapingATextAgainGivesWhatTheShaperGives) {
  const std::vector<std::u16string> pieces = {
      u"\u0633\u0644\u0627\u0645", u"\u0627\u0644\u0644\u0647", u"\u0641\u064A", u" ",
      u"\u05E9\u05DC\u05D5\u05DD", u"\u0915\u093F\u0928", u"\u0928\u092E\u0938\u094D\u0924\u0947",
      u"ab", u"12", u"\u0661\u0662", u"(", u")", u"!", u"\u0645\u0634\u0631\u0648\u0639"};
  RFont::RFontTTF* faces[] = {Loaded(u"NotoNaskhArabic"), Loaded(u"NotoNaskhArabic", true),
                              Loaded(u"NotoSansSouthAsian")};
  for (RFont::RFontTTF* face : faces) ASSERT_NE(face, nullptr);
  std::mt19937 rng(36);
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  std::vector<std::u16string> texts;
  for (int i = 0; i < 60; ++i) {
    std::u16string text;
    // Some longer than a face keeps.
    for (size_t n = 1 + pick(i % 10 == 0 ? 30 : 6); n > 0; --n) text += pieces[pick(pieces.size())];
    texts.push_back(text);
  }
  for (int pass = 0; pass < 3; ++pass) {
    for (const std::u16string& text : texts) {
      RFont::RFontTTF* face = faces[pick(std::size(faces))];
      const auto start = static_cast<int32_t>(pick(500));
      const auto end = start + static_cast<int32_t>(text.size()) - 1;
      const bool descending = pick(2) == 1;
      std::vector<RTextRunGlyph> fresh{{7, 1, 2}};
      RFont::RFontTTF::SetShapeCacheEnabled(false);
      face->ShapeText(text, fresh, start, end, descending);
      RFont::RFontTTF::SetShapeCacheEnabled(true);
      std::vector<RTextRunGlyph> kept{{7, 1, 2}};
      face->ShapeText(text, kept, start, end, descending);
      ASSERT_EQ(kept, fresh) << "pass " << pass << ", " << text.size() << " characters";
      ASSERT_GT(fresh.size(), 1u);
    }
  }
}

// The program holds the embedded font files for its whole run: a face
// reads its file where it is, so loading one takes far less heap than the
// file's size (its indices, kerning and metrics only).
TEST_F(RFontTest, AnEmbeddedFaceReadsItsFileInPlace) {
  RFont::RFontTTF* face = Face(u"LiberationMono", true);
  ASSERT_NE(face, nullptr);
  ASSERT_FALSE(face->IsLoaded());
  const uint8_t* bytes = nullptr;
  uint64_t size = 0;
  const std::u16string base = RFile::RemoveExtension(face->GetPath());
  ASSERT_TRUE(RAssetRegistry::FindResource(RAssetRegistry::GetResourceId(base), bytes, size));
  ASSERT_GT(size, 200000u);
  auto heap = []() -> size_t {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
  };
  const size_t before = heap();
  ASSERT_TRUE(face->_LoadInfo());
  const size_t grown = heap() - before;
  EXPECT_LT(grown, size / 2) << "grown " << grown << " of a " << size << "-byte file";
  // It still measures and draws as before.
  EXPECT_GT(face->GetGlyphIndex('W'), 0);
  EXPECT_GT(face->GetAscent(), 0.0f);
}

TEST_F(RFontTest, KerningComesFromTheKernTableAndForwardsFromSyntheticFaces) {
  RFont::RFontTTF* face = Loaded(u"LiberationSans");
  ASSERT_NE(face, nullptr);
  const int32_t a = face->GetGlyphIndex('A');
  const int32_t v = face->GetGlyphIndex('V');
  EXPECT_EQ(face->GetKerning(0, v), 0.0f);
  EXPECT_EQ(face->GetKerning(a, 0), 0.0f);
  const float av = face->GetKerning(a, v);
  EXPECT_EQ(av, std::round(av));
  RFont::RFontTTF* script = Loaded(u"AlexBrush");
  RFont::RFontTTF* scriptBold = Loaded(u"AlexBrush", true);
  const int32_t l = script->GetGlyphIndex('T'), r = script->GetGlyphIndex('o');
  EXPECT_EQ(scriptBold->GetKerning(l, r), script->GetKerning(l, r));
}

// What text layout reads with the lock held is what the locked calls
// answer, before the face's tables hold an answer and after: glyph
// indices, records by character and by index (synthetic faces included),
// and every pair of the kern table, with 0 for pairs it lacks.
TEST_F(RFontTest, HeldLookupsAnswerAsTheLockedOnes) {
  RMutexLock lock(GetAppLock());
  for (RFont::RFontTTF* face :
       {Loaded(u"LiberationSans"), Loaded(u"LiberationSerif", true), Loaded(u"AlexBrush", true)}) {
    ASSERT_NE(face, nullptr);
    const uint32_t codes[] = {0, 'A', 'V', 'a', ' ', '\n', '\r', 0x0E01, 0x20AC, 0xFFFF, 0x1F600};
    for (int pass = 0; pass < 2; ++pass) {
      for (const uint32_t code : codes) {
        EXPECT_EQ(face->GlyphIndexHeld(code), face->GetGlyphIndex(code)) << code;
        EXPECT_EQ(face->GlyphForCharHeld(code), face->GetGlyphForChar(code)) << code;
      }
      for (const int32_t index : {0, 1, 36, 57, 300}) {
        EXPECT_EQ(face->GlyphByIndexHeld(index), face->GetGlyphByIndex(index)) << index;
      }
    }
  }
  RFont::RFontTTF* face = Loaded(u"LiberationSans");
  std::unique_ptr<uint8_t[]> data;
  uint64_t size = 0;
  ASSERT_TRUE(RFile::ReadAssetData(face->GetPath(), data, size));
  std::map<uint32_t, float> pairs;
  ReadKerningTable({data.get(), size, 0}, pairs, face->GetScale());
  ASSERT_GT(pairs.size(), 100u);
  for (const auto& [key, value] : pairs) {
    const auto left = static_cast<int32_t>(key >> 16);
    const auto right = static_cast<int32_t>(key & 0xffff);
    if (left == 0 || right == 0) continue;
    EXPECT_EQ(face->KerningHeld(left, right), value) << left << " " << right;
    EXPECT_EQ(face->GetKerning(left, right), value) << left << " " << right;
  }
  for (int32_t left = 1; left < 120; ++left) {
    for (int32_t right = 1; right < 120; ++right) {
      const auto it = pairs.find(KerningKey(uint32_t(left), uint32_t(right)));
      ASSERT_EQ(face->KerningHeld(left, right), it == pairs.end() ? 0.0f : it->second);
    }
  }
  // Indices about and beyond the greatest of the table, and indices whose
  // key keeps only their low 16 bits, answer as the table does for the key.
  uint32_t greatest = 0;
  for (const auto& [key, value] : pairs) greatest = std::max({greatest, key >> 16, key & 0xffff});
  std::vector<int32_t> indices = {1, 36, 63, 64, 65, 0xffff, 0x10000 + 36, 0x12345};
  for (int32_t d = -2; d <= 70; ++d) indices.push_back(static_cast<int32_t>(greatest) + d);
  for (const auto& [key, value] : pairs) {
    indices.push_back(static_cast<int32_t>(key >> 16) + 0x10000);
    if (indices.size() > 120) break;
  }
  for (const int32_t left : indices) {
    for (const int32_t right : indices) {
      const auto it = pairs.find(KerningKey(uint32_t(left), uint32_t(right)));
      ASSERT_EQ(face->KerningHeld(left, right), it == pairs.end() ? 0.0f : it->second)
          << left << " " << right;
    }
  }
}

TEST_F(RFontTest, FaceOperationsFromSeveralThreadsAgree) {
  RFont::RFontTTF* face = Loaded(u"LiberationSerif");
  ASSERT_NE(face, nullptr);
  std::vector<std::thread> threads;
  std::vector<const RFontGlyph*> found(4 * 60);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int c = 0; c < 60; ++c) found[t * 60 + c] = face->GetGlyphForChar(0x41 + c);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int c = 0; c < 60; ++c) {
    for (int t = 1; t < 4; ++t) EXPECT_EQ(found[t * 60 + c], found[c]);
  }
}

TEST_F(RFontTest, TheFallbackTableNamesTheFamilyOfEachRange) {
  struct Case {
    uint32_t code;
    const char16_t* family;
  };
  for (const Case& c : {Case{0x0600, u"NotoNaskhArabic"}, Case{0x06FF, u"NotoNaskhArabic"},
                        Case{0x0700, u""}, Case{0x0750, u"NotoNaskhArabic"},
                        Case{0x08AD, u""}, Case{0x0E01, u"NotoSansThai"},
                        Case{0x10D0, u"NotoSansGeorgian"}, Case{0x1100, u"NotoSansCJKsc"},
                        Case{0x17E0, u"NotoSansKhmer"}, Case{0x20AC, u"NotoSansSymbols"},
                        Case{0x2B5A, u""}, Case{0x4E2D, u"NotoSansCJKsc"},
                        Case{0xAC00, u"NotoSansCJKsc"}, Case{0xFB01, u"NotoSansCJKsc"},
                        Case{0xFB05, u""}, Case{0xFEFF, u"NotoNaskhArabic"},
                        Case{0x1F77F, u"NotoSansSymbols"}, Case{0x1F780, u""},
                        Case{0x41, u""}, Case{0x05FF, u""}}) {
    EXPECT_EQ(RFont::GetFallbackFamilyName(c.code), c.family) << std::hex << c.code;
  }
}

TEST_F(RFontTest, ThaiAndArabicTextFindTheirFallbackFamilies) {
  struct Case {
    std::u16string text;
    const char16_t* family;
  };
  for (const Case& c : {Case{u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35", u"NotoSansThai"},
                        Case{u"\u0645\u0631\u062D\u0628\u0627", u"NotoNaskhArabic"},
                        Case{u"\u10D2\u10D0\u10DB", u"NotoSansGeorgian"}}) {
    for (char16_t code : c.text) {
      RFont* family = RFont::FindFamilyForChar(code, u"AlexBrush");
      ASSERT_NE(family, nullptr) << std::hex << static_cast<int>(code);
      EXPECT_EQ(family->GetName(), c.family);
    }
  }
  // Latin stays with the run's family; an unknown run family means
  // LiberationSans; a character nobody has gets none.
  EXPECT_EQ(RFont::FindFamilyForChar('a', u"AlexBrush")->GetName(), u"AlexBrush");
  EXPECT_EQ(RFont::FindFamilyForChar('a', u"")->GetName(), u"LiberationSans");
  EXPECT_EQ(RFont::FindFamilyForChar(0x0700, u"AlexBrush"), nullptr);
  // A character the run's family and a fallback family both have keeps the
  // run's family.
  EXPECT_EQ(RFont::FindFamilyForChar(0x20AC, u"LiberationSans")->GetName(), u"LiberationSans");
}

TEST(RFontBidi, DirectionClassesFollowTheTable) {
  struct Case {
    uint32_t code;
    int32_t bidi;
  };
  for (const Case& c : {Case{'a', 1}, Case{'Z', 1}, Case{'5', 1}, Case{' ', 0}, Case{'!', 0},
                        Case{0x7F, 0}, Case{0x05D0, 2}, Case{0x0590, 2}, Case{0x0627, 2},
                        Case{0x0661, 1}, Case{0x06F5, 1}, Case{0x066B, 0}, Case{0x066A, 0},
                        Case{0x08FF, 2}, Case{0x0900, 1}, Case{0xFB1D, 2}, Case{0xFDFF, 2},
                        Case{0xFE00, 1}, Case{0xFE70, 2}, Case{0xFEFF, 2}, Case{0x00E9, 1},
                        Case{0x2014, 1}, Case{0x00A0, 1}}) {
    EXPECT_EQ(GetBidiClass(c.code), c.bidi) << std::hex << c.code;
  }
}

TEST(RFontStyleInfo, DefaultsAndMove) {
  RFont::RFontStyleInfo style;
  EXPECT_EQ(style.fontName, u"LiberationSans");
  EXPECT_FALSE(style.bold || style.italic || style.underline || style.strikeOut);
  EXPECT_EQ(style.color, (RColorRGBA{255, 255, 255, 254}));
  EXPECT_EQ(style.alignment, 0);
  EXPECT_EQ(style.height, 20.0f);
  style.fontName = u"Gota";
  style.bold = true;
  style.height = 31.0f;
  RFont::RFontStyleInfo moved(std::move(style));
  EXPECT_EQ(moved.fontName, u"Gota");
  EXPECT_TRUE(moved.bold);
  EXPECT_EQ(moved.height, 31.0f);
}

}  // namespace
