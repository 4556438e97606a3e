// The format table and making a format current: the keys it writes, by
// name and value, on a fresh store and over stored per-format options.
#include <gtest/gtest.h>

#include "ExportTestSupport.h"

namespace {

using F = RExportFormats;

std::string Plain(const char16_t* key) {
  return N(RSettings::GetString(F::kSection, F::kGroup, key, u"<none>"));
}

TEST(ExportFormatTable, NamesAndExtensions) {
  const struct {
    int id;
    const char* name;
    const char* extension;
  } table[] = {{0, "VEVOMAP", "nodl"}, {1, "JPG", "jpg"},    {2, "PNG", "png"},
               {3, "BMP", "bmp"},      {4, "TGA", "tga"},    {5, "PDF", "pdf"},
               {6, "SVG", "svg"},      {7, "XML", "xml"},    {8, "TXT", "txt"},
               {9, "OPML", "opml"},    {10, "HTML", "html"}, {11, "WORD", "docx"},
               {12, "EXCEL", "xlsx"},  {13, "", ""},         {-1, "", ""}};
  // Valid ids run from 0 to 12; 13 and -1, one step past either end, must give an empty name and
  // extension.
  for (const auto& row : table) {
    EXPECT_EQ(N(GetExportFormatName(row.id)), row.name) << row.id;
    EXPECT_EQ(N(F::GetExtension(row.id)), row.extension) << row.id;
  }
  // A per-format key is the format's name followed directly by the option's key, so "PNG" and
  // "bClearBackgroundOption" join without a separator.
  EXPECT_EQ(N(F::Key(F::kPng, F::kClearBackgroundOption)), "PNGbClearBackgroundOption");
  EXPECT_EQ(N(F::Key(F::kHtml, F::kEmbedFontsOption)), "HTMLbEmbedFontsdOption");
}

class SelectFormatTest : public ExportTest {};

TEST_F(SelectFormatTest, FreshStoreMakingPngCurrentWritesTheDefaults) {
  menu->SelectExportFormat(F::kPng, 1);
  // Booleans read back as "1" or "0". The two arguments land in iFormat (2) and iQuality (1).
  const std::pair<const char16_t*, const char*> expected[] = {
      {u"bDropShadowOption", "1"},      {u"bIncludeNotesOption", "1"},
      {u"bOnlySelectedOption", "1"},    {u"bClearBackgroundOption", "0"},
      {u"iOutputType", "4"},            {u"bEmbedFontsdOption", "1"},
      {u"iFormat", "2"},                {u"sExtension", "png"},
      {u"iQuality", "1"}};
  for (const auto& [key, value] : expected) EXPECT_EQ(Plain(key), value) << N(key);
}

TEST_F(SelectFormatTest, EachFormatKeepsItsOwnClearBackground) {
  SetOption(F::kPng, F::kClearBackgroundOption, true);
  // PNG's stored true must not leak into JPG, which has no stored value and falls back to "0";
  // going back to PNG then has to overwrite that "0" with "1".
  menu->SelectExportFormat(F::kJpg, 1);
  EXPECT_EQ(Plain(u"bClearBackgroundOption"), "0");
  EXPECT_EQ(Plain(u"sExtension"), "jpg");
  menu->SelectExportFormat(F::kPng, 2);
  EXPECT_EQ(Plain(u"bClearBackgroundOption"), "1");
  EXPECT_EQ(Plain(u"iQuality"), "2");
}

TEST_F(SelectFormatTest, AnUnknownIdKeepsThePlainValues) {
  // False differs from the "1" a fresh PNG selection writes, so a reset to defaults would show
  // here.
  RSettings::SetBool(F::kSection, F::kGroup, F::kIncludeNotesOption, false);
  menu->SelectExportFormat(13, 4);
  EXPECT_EQ(Plain(u"bIncludeNotesOption"), "0");
  EXPECT_EQ(Plain(u"sExtension"), "");
  EXPECT_EQ(Plain(u"iFormat"), "13");
}

}  // namespace
