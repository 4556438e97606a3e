// The PDF document wrapper: its fonts (embedded TrueType faces, the base-14
// fallback), the text sprites' PDF text through them, and saving.
#include <gtest/gtest.h>
#include <hpdf.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "export/RJpegAsPdf.h"
#include "export/RPdfDocument.h"
#include "export/RPdfPngImage.h"
#include "render/RBitmap.h"
#include "support/ScopedAssetTable.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "render/RFont.h"
#include "render/RPngWriter.h"
#include "render/RSpriteTextSingleline.h"
#include "support/TestEnv.h"

namespace {

const RRectF kPage{0, 0, 300, 500};

class PdfDocumentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  static void TearDownTestSuite() { RFont::DeleteAllFamilies(); }

  static std::u16string FontFolder() {
    return RFile::GetAppDataFolder() + u"/.TEMP/Exporting";
  }
  static size_t FilesIn(const std::u16string& folder) {
    std::vector<std::u16string> files;
    RFile::ListFolder(folder, files, false, false, true);
    return files.size();
  }
  static std::string Run(const std::string& command) {
    const std::string out = TestEnv::MakeTempDir() + "/out.txt";
    EXPECT_EQ(std::system((command + " 2>/dev/null > '" + out + "'").c_str()), 0) << command;
    return TestEnv::ReadBytes(out);
  }
};

TEST_F(PdfDocumentTest, TrueTypeFacesAreLoadedOnceWithTheirSizeFactor) {
  RPdfDocument pdf;
  ASSERT_TRUE(pdf.IsValid());
  float factor = 0;
  _HPDF_Dict_Rec* regular = pdf.GetFont(u"LiberationSans", false, false, factor);
  ASSERT_NE(regular, nullptr);
  // LiberationSans spans 905 + 212 thousandths of an em per text height.
  EXPECT_NEAR(factor, 0.895f, 0.01f);
  EXPECT_STREQ(HPDF_Font_GetEncodingName(regular), "UTF-8");
  float again = 0;
  EXPECT_EQ(pdf.GetFont(u"FNT/LiberationSansRegular", false, false, again), regular);
  _HPDF_Dict_Rec* bold = pdf.GetFont(u"LiberationSans", true, false, factor);
  ASSERT_NE(bold, nullptr);
  EXPECT_NE(bold, regular);
  EXPECT_NE(std::string(HPDF_Font_GetFontName(bold)).find("Bold"), std::string::npos);
  // An empty name is the default family.
  EXPECT_EQ(pdf.GetFont(u"", false, false, again), regular);

  // A family without a TrueType face of its own gets the base-14 font.
  _HPDF_Dict_Rec* unknown = pdf.GetFont(u"Arial", false, true, factor);
  ASSERT_NE(unknown, nullptr);
  EXPECT_STREQ(HPDF_Font_GetFontName(unknown), "Helvetica-Oblique");
  RPdfTextFont text;
  ASSERT_TRUE(pdf.GetTextFont(u"Arial", false, false, text));
  EXPECT_FALSE(text.utf8);
}

TEST_F(PdfDocumentTest, TextSpritesAreWrittenWithTheDocumentFonts) {
  std::vector<std::unique_ptr<RSpriteTextSingleline>> sprites;
  auto add = [&](const std::u16string& text, float y) {
    auto sprite = std::make_unique<RSpriteTextSingleline>();
    sprite->SetFade(false);
    sprite->SetText(text);
    sprite->SetTextHeight(24);
    sprite->SetPosition(20, y);
    sprites.push_back(std::move(sprite));
    return sprites.back().get();
  };
  add(u"Caf\u00E9 cr\u00E8me", 20);
  add(u"Bold words", 60)->layout.SetBold(true);
  add(u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35", 100);  // a fallback family's own face
  add(u"Serif line", 140)->layout.SetFont(u"LiberationSerif");

  // Left with the test artefacts for a person to look at.
  const std::string path = TestEnv::ArtifactDir() + "/RPdfDocumentText.pdf";
  {
    RPdfDocument pdf;
    ASSERT_TRUE(pdf.AddPage(kPage.right, kPage.bottom));
    EXPECT_EQ(RPdfFontSource::Find(pdf.GetImageCache()), &pdf);
    for (auto& sprite : sprites) {
      sprite->ExportPdf(kPage, 1.0f, pdf.GetImageCache(), pdf.GetDocHandle(),
                        pdf.GetPageHandle());
    }
    EXPECT_GT(FilesIn(FontFolder()), 0u);
    ASSERT_TRUE(pdf.SaveToFile(RStringUtils::ToUTF16(path)));
    // The faces stay in the work folder until shut-down removes it.
    EXPECT_TRUE(RFile::FileExists(FontFolder() + u"/LiberationSansBold.ttf"));
  }
  const std::string text = Run("pdftotext '" + path + "' -");
  EXPECT_NE(text.find("Caf\xC3\xA9 cr\xC3\xA8me"), std::string::npos) << text;
  EXPECT_NE(text.find("Bold words"), std::string::npos) << text;
  EXPECT_NE(text.find("Serif line"), std::string::npos) << text;
  EXPECT_NE(text.find("\xE0\xB8\xAA\xE0\xB8\xA7"), std::string::npos) << text;  // Thai
  const std::string fonts = Run("pdffonts '" + path + "'");
  EXPECT_NE(fonts.find("LiberationSans-Bold"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("LiberationSerif"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("NotoSansThai"), std::string::npos) << fonts;
}

TEST_F(PdfDocumentTest, SavingReplacesOnlyWhenComplete) {
  const std::string dir = TestEnv::MakeTempDir();
  const std::u16string path = RStringUtils::ToUTF16(dir + "/doc.pdf");
  TestEnv::WriteBytes(dir + "/doc.pdf", "old content");
  RPdfDocument pdf;
  ASSERT_TRUE(pdf.AddPage(200, 100));
  ASSERT_TRUE(pdf.SaveToFile(path));
  EXPECT_EQ(TestEnv::ReadBytes(dir + "/doc.pdf").compare(0, 5, "%PDF-"), 0);
  EXPECT_FALSE(RFile::FileExists(path + u".part"));

  const std::u16string missing = RStringUtils::ToUTF16(dir + "/no/such/folder/doc.pdf");
  EXPECT_FALSE(pdf.SaveToFile(missing));
  EXPECT_FALSE(RFile::FileExists(missing));
  EXPECT_FALSE(pdf.SaveToFile(u""));
}

// A document of thousands of pages grows the library's object table and
// page list by what they hold, not by a fixed step that copies the whole
// table over and over; the pages come out as added.
TEST_F(PdfDocumentTest, ManyPagesGrowTheObjectTableInProportion) {
  RPdfDocument pdf;
  for (int page = 0; page < 3000; ++page) ASSERT_TRUE(pdf.AddPage(200, 100 + page % 7));
  const HPDF_List entries = pdf.pdfDoc->xref->entries;
  EXPECT_GT(entries->count, 5000u);
  EXPECT_GE(entries->items_per_block * 2, entries->count);
  EXPECT_GE(pdf.pdfDoc->page_list->items_per_block * 2, pdf.pdfDoc->page_list->count);
  EXPECT_EQ(pdf.GetPageCount(), 3000);
  EXPECT_EQ(HPDF_GetPageByIndex(pdf.pdfDoc, 2999), pdf.GetPage(2999));
}

// Pictures placed from PNG files by their compressed rows (both the quick
// and the small encoding) come out of the saved document with exactly the
// pixels written; the document holds none of them before it is saved;
// other PNG forms and other files are refused; a file gone by the save
// fails it and leaves no document.
TEST_F(PdfDocumentTest, PngPicturesPassedThroughKeepTheirPixels) {
  const std::string dir = TestEnv::MakeTempDir();
  const int w = 61, h = 47;
  std::vector<uint8_t> rgb(size_t{w} * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
      const bool noisy = y > h / 2;
      p[0] = noisy ? uint8_t((x * 73 + y * 151) ^ (x * y)) : uint8_t(x < w / 3 ? 250 : 20);
      p[1] = noisy ? uint8_t(x * 7 + y * 13) : 240;
      p[2] = noisy ? uint8_t((x ^ y) * 29) : uint8_t(y * 5);
    }
  }
  const std::string quick = dir + "/quick.png", small = dir + "/small.png";
  ASSERT_EQ(WritePngFileQuickly(RStringUtils::ToUTF16(quick), w, h, 3, rgb.data(), 0), 1);
  ASSERT_EQ(WritePngFile(RStringUtils::ToUTF16(small), w, h, 3, rgb.data(), 0), 1);
  RPdfDocument pdf;
  for (const std::string& file : {quick, small}) {
    _HPDF_Dict_Rec* page = pdf.AddPage(w, h);
    ASSERT_TRUE(page);
    HPDF_Image image = LoadPngImagePassThrough(pdf.pdfDoc, file);
    ASSERT_TRUE(image) << file;
    EXPECT_EQ(HPDF_Stream_Size(image->stream), 0u);
    EXPECT_EQ(HPDF_Page_DrawImage(page, image, 0, 0, w, h), HPDF_OK);
  }
  const std::string path = dir + "/pictures.pdf";
  ASSERT_TRUE(pdf.SaveToFile(RStringUtils::ToUTF16(path)));
  EXPECT_EQ(std::system(("qpdf --check '" + path + "' >/dev/null 2>&1").c_str()), 0);
  Run("pdfimages -png '" + path + "' '" + dir + "/out'");
  for (const char* name : {"/out-000.png", "/out-001.png"}) {
    SCOPED_TRACE(name);
    int pw = 0, ph = 0, channels = 0;
    unsigned char* pixels = stbi_load((dir + name).c_str(), &pw, &ph, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(pw, w);
    ASSERT_EQ(ph, h);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + rgb.size()), rgb);
    stbi_image_free(pixels);
  }

  // Refused: alpha, grey, not a PNG, no file.
  ASSERT_EQ(WritePngFile(RStringUtils::ToUTF16(dir + "/rgba.png"), 2, 2, 4, rgb.data(), 0), 1);
  ASSERT_EQ(WritePngFile(RStringUtils::ToUTF16(dir + "/grey.png"), 2, 2, 1, rgb.data(), 0), 1);
  TestEnv::WriteBytes(dir + "/text.png", "not a picture");
  for (const char* name : {"/rgba.png", "/grey.png", "/text.png", "/missing.png"}) {
    EXPECT_EQ(LoadPngImagePassThrough(pdf.pdfDoc, dir + name), nullptr) << name;
  }

  RPdfDocument gone;
  _HPDF_Dict_Rec* page = gone.AddPage(w, h);
  const std::string later = dir + "/later.png";
  ASSERT_EQ(WritePngFileQuickly(RStringUtils::ToUTF16(later), w, h, 3, rgb.data(), 0), 1);
  HPDF_Image image = LoadPngImagePassThrough(gone.pdfDoc, later);
  ASSERT_TRUE(image);
  HPDF_Page_DrawImage(page, image, 0, 0, w, h);
  std::remove(later.c_str());
  EXPECT_FALSE(gone.SaveToFile(RStringUtils::ToUTF16(dir + "/gone.pdf")));
  EXPECT_FALSE(RFile::FileExists(RStringUtils::ToUTF16(dir + "/gone.pdf")));
}

TEST_F(PdfDocumentTest, TheFontSourceLeavesWithTheDocument) {
  RPdfImageCache* cache = nullptr;
  {
    RPdfDocument pdf;
    cache = pdf.GetImageCache();
    EXPECT_EQ(RPdfFontSource::Find(cache), &pdf);
  }
  EXPECT_EQ(RPdfFontSource::Find(cache), nullptr);
}

// The font choice as one table: the CJK face when downloaded, "Eraser" as
// Helvetica, the program's faces by styled name (the regular face where
// the style has none), the base-14 Helvetica for everything else, each
// with its size factor; a second request answers the same.
TEST_F(PdfDocumentTest, FontsAndFactorsFollowTheFamilyTable) {
  struct Case {
    const char* name;
    std::u16string family;
    bool bold, italic;
    const char* fontName;  // the library's name of the face; null: an embedded one
    float factor;
  };
  const Case cases[] = {
      {"CJK not downloaded", u"NotoSansCJKsc", true, false, "Helvetica-Bold", 0.9f},
      {"Eraser", u"Eraser", false, false, "Helvetica", 1.13f},
      {"bold italic face", u"LiberationSans", true, true, "LiberationSans-BoldItalic", 0.89f},
      // The pack's Sofia face is another script face under its own name.
      {"no bold face", u"Sofia", true, false, nullptr, 0.64f},
      {"Thai", u"NotoSansThai", false, false, "NotoSansThai", 0.72f},
      {"unknown family", u"Arial", false, true, "Helvetica-Oblique", 0.9f},
  };
  RPdfDocument pdf;
  ASSERT_TRUE(pdf.IsValid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < 2; ++round) {
      float factor = 0;
      _HPDF_Dict_Rec* font = pdf.GetFont(c.family, c.bold, c.italic, &factor);
      ASSERT_NE(font, nullptr);
      if (c.fontName) {
        EXPECT_NE(std::string(HPDF_Font_GetFontName(font)).find(c.fontName), std::string::npos)
            << HPDF_Font_GetFontName(font);
      } else {
        EXPECT_STREQ(HPDF_Font_GetEncodingName(font), "UTF-8");
      }
      EXPECT_FLOAT_EQ(factor, c.factor);
      float again = 0;
      EXPECT_EQ(pdf.GetFont(c.family, c.bold, c.italic, &again), font);
      EXPECT_FLOAT_EQ(again, factor);
    }
    // Every failure was cleared: the document goes on working.
    EXPECT_EQ(HPDF_GetError(pdf.pdfDoc), static_cast<HPDF_STATUS>(HPDF_OK));
  }
  // "Eraser" never writes its face out.
  EXPECT_FALSE(RFile::FileExists(FontFolder() + u"/EraserRegular.ttf"));
  EXPECT_TRUE(RFile::FileExists(FontFolder() + u"/SofiaRegular.ttf"));
  ASSERT_TRUE(pdf.AddPage(100, 100));
  EXPECT_TRUE(pdf.SaveToFile(RStringUtils::ToUTF16(TestEnv::MakeTempDir() + "/fonts.pdf")));

  EXPECT_EQ(RPdfDocument::GetBase14FontName("Arial", true, true), "Arial");
  EXPECT_EQ(RPdfDocument::GetBase14FontName("Courier", true, true), "Courier-BoldOblique");
  EXPECT_EQ(RPdfDocument::GetBase14FontName("Times-Roman", false, true), "Times-Italic");
  EXPECT_EQ(RPdfDocument::StyledFontName("Gota", false, false), "GotaRegular");
  EXPECT_EQ(RPdfDocument::StyledFontName("Gota", true, true), "GotaBoldItalic");
}

// A face outside the factor table takes the factor its own metrics give,
// not whatever the caller's variable held.
TEST_F(PdfDocumentTest, AFamilyOutsideTheTableTakesItsMeasuredFactor) {
  ScopedAssetTable saved;
  std::vector<RAssetRegistry::Entry> entries = saved.Entries();
  RAssetRegistry::Entry extra{};
  for (const RAssetRegistry::Entry& e : entries) {
    if (std::u16string(e.name) == u"Fonts/FNT/LiberationSansRegular") extra = e;
  }
  ASSERT_NE(extra.data, nullptr);
  extra.id = 99999;
  extra.name = u"Fonts/FNT/ExtraFaceRegular";
  extra.fileName = u"ExtraFaceRegular.ttf";
  entries.push_back(extra);
  ASSERT_TRUE(ScopedAssetTable::Install(entries));
  RPdfDocument pdf;
  float factor = -7;
  _HPDF_Dict_Rec* font = pdf.GetFont(u"ExtraFace", false, false, &factor);
  ASSERT_NE(font, nullptr);
  // LiberationSans spans 905 + 212 thousandths of an em.
  EXPECT_NEAR(factor, 1000.0f / 1117.0f, 0.01f);
  EXPECT_EQ(pdf.mpFontSizeFactors.size(), 1u);
}

TEST_F(PdfDocumentTest, ResetStartsAnEmptyDocument) {
  RPdfDocument pdf;
  _HPDF_Dict_Rec* first = pdf.AddPage(200, 100);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(pdf.AddPage(300, 100), nullptr);
  float factor = 0;
  pdf.GetFont(u"LiberationSerif", false, false, &factor);
  EXPECT_EQ(pdf.GetPageCount(), 2);
  EXPECT_EQ(pdf.GetPage(0), first);
  EXPECT_EQ(pdf.GetPage(2), nullptr);
  EXPECT_FALSE(pdf.mpFontSizeFactors.empty());
  pdf.Reset();
  EXPECT_EQ(pdf.GetPageCount(), 0);
  EXPECT_TRUE(pdf.mpFontSizeFactors.empty());
  _HPDF_Dict_Rec* added = pdf.AddPage(400, 500);
  EXPECT_EQ(pdf.GetPage(pdf.GetPageCount() - 1), added);
  EXPECT_FLOAT_EQ(HPDF_Page_GetWidth(added), 400);
  // The fonts of the old document are loaded again into the new one.
  EXPECT_NE(pdf.GetFont(u"LiberationSerif", false, false, &factor), nullptr);
  EXPECT_EQ(RPdfFontSource::Find(pdf.GetImageCache()), &pdf);
}

// The one-JPEG PDF, byte for byte in its fixed layout; readers accept it
// and show the picture.
TEST_F(PdfDocumentTest, AJpegBecomesAOnePagePdf) {
  const std::string dir = TestEnv::MakeTempDir();
  const int w = 800, h = 600;
  auto* pixels = static_cast<uint8_t*>(std::malloc(size_t{w} * h * 4));
  for (int i = 0; i < w * h; ++i) {
    const bool left = (i % w) < w / 2;
    pixels[4 * i] = left ? 220 : 20;
    pixels[4 * i + 1] = 30;
    pixels[4 * i + 2] = left ? 30 : 200;
    pixels[4 * i + 3] = 255;
  }
  RImg::RBitmap bitmap;
  ASSERT_TRUE(bitmap.SetData(pixels, w, h, 3, u"jpeg", false));
  const std::string jpeg = dir + "/picture.jpg";
  ASSERT_TRUE(bitmap.SaveJPG(RStringUtils::ToUTF16(jpeg), 95, 0, 0, nullptr));
  const std::string bytes = TestEnv::ReadBytes(jpeg);
  const std::string pdfPath = dir + "/picture.pdf";
  ASSERT_TRUE(WriteJpegAsPdf(RStringUtils::ToUTF16(pdfPath), RStringUtils::ToUTF16(jpeg), w, h));

  std::string expected = "%PDF-1.1\n\n";
  std::vector<size_t> offsets;
  auto object = [&](int n, const std::vector<std::string>& lines, const std::string& stream) {
    offsets.push_back(expected.size());
    expected += std::to_string(n) + " 0 obj\n<<\n";
    for (const std::string& line : lines) expected += line + "\n";
    expected += ">>\n";
    if (!stream.empty()) expected += "stream\n" + stream + "\nendstream\n";
    expected += "endobj\n\n";
  };
  object(1, {"   /Type              /XObject", "   /Subtype           /Image",
             "   /Width             800", "   /Height            600",
             "   /BitsPerComponent  8", "   /ColorSpace        /DeviceRGB",
             "   /Filter            /DCTDecode",
             "   /Length            " + std::to_string(bytes.size())},
         bytes);
  object(2, {"   /XObject <<", "      /Img1 1 0 R", "   >>"}, "");
  object(3, {"   /Type /Catalog", "   /Pages 4 0 R"}, "");
  object(4, {"   /Type /Pages", "   /MediaBox [ 0 0 800 600 ]", "   /Count 1",
             "   /Kids [ 5 0 R ]"},
         "");
  object(5, {"   /Type /Page", "   /Parent 4 0 R", "   /Contents 6 0 R", "   /Resources 2 0 R"},
         "");
  const std::string content = "q 800 0 0 600 0 0 cm /Img1 Do Q";
  ASSERT_EQ(content.size(), 31u);
  object(6, {"   /Length 31"}, content);
  const size_t xref = expected.size();
  expected += "xref\n0 7\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    expected += entry;
  }
  expected += "trailer\n<<\n   /Size 7\n   /Root 3 0 R\n>>\nstartxref\n" + std::to_string(xref) +
              "\n%%EOF\n";
  EXPECT_EQ(TestEnv::ReadBytes(pdfPath), expected);

  EXPECT_EQ(std::system(("qpdf --check '" + pdfPath + "' >/dev/null 2>&1").c_str()), 0);
  const std::string info = Run("pdfinfo '" + pdfPath + "'");
  EXPECT_NE(info.find("800 x 600 pts"), std::string::npos) << info;
  ASSERT_EQ(std::system(("pdftoppm -r 72 -png -singlefile '" + pdfPath + "' '" + dir +
                         "/page' 2>/dev/null")
                            .c_str()),
            0);
  int pw = 0, ph = 0, channels = 0;
  unsigned char* page = stbi_load((dir + "/page.png").c_str(), &pw, &ph, &channels, 3);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(pw, 800);
  EXPECT_EQ(ph, 600);
  const unsigned char* red = page + (300 * pw + 200) * 3;
  const unsigned char* blue = page + (300 * pw + 600) * 3;
  EXPECT_GT(red[0], 180);
  EXPECT_LT(red[2], 80);
  EXPECT_GT(blue[2], 160);
  EXPECT_LT(blue[0], 60);
  stbi_image_free(page);

  // Nothing to wrap: no file.
  const std::string empty = dir + "/empty.jpg";
  TestEnv::WriteBytes(empty, "");
  for (const std::string& source : {dir + "/missing.jpg", empty}) {
    const std::string out = dir + "/none.pdf";
    EXPECT_FALSE(WriteJpegAsPdf(RStringUtils::ToUTF16(out), RStringUtils::ToUTF16(source), w, h));
    EXPECT_FALSE(RFile::FileExists(RStringUtils::ToUTF16(out)));
  }
}

}  // namespace
