// The PDF document wrapper: its fonts (embedded TrueType faces, the base-14
// fallback), the text sprites' PDF text through them, and saving.
#include <gtest/gtest.h>
#include <hpdf.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "export/RPdfDocument.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "render/RFont.h"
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
    return RFile::GetAppDataFolder() + u"/.TEMP/PDFExport/Fonts";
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
    // The faces' temporary files are gone once the document is written.
    EXPECT_EQ(FilesIn(FontFolder()), 0u);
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

TEST_F(PdfDocumentTest, TheFontSourceLeavesWithTheDocument) {
  RPdfImageCache* cache = nullptr;
  {
    RPdfDocument pdf;
    cache = pdf.GetImageCache();
    EXPECT_EQ(RPdfFontSource::Find(cache), &pdf);
  }
  EXPECT_EQ(RPdfFontSource::Find(cache), nullptr);
}

}  // namespace
