// The page-size record in its XML form, the default page and the numbers
// of the size table's cells.
#include <gtest/gtest.h>

#include <string>

#include "export/RGUIPageSelectDialog.h"
#include "export/RPageSize.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"

namespace {

// Keeps a missing attribute apart from an empty one: Letter's description must be present and
// empty, not "<absent>".
std::string Attr(const RXMLTag& tag, const char16_t* name) {
  const std::u16string* text = tag.GetAttribute(name);
  return text ? RStringUtils::ToUTF8(*text) : "<absent>";
}

TEST(PageSize, TheSizeElementHasItsEightAttributesByName) {
  // Starts under another name to show that ToXml renames the tag it is given.
  RXMLTag tag(u"Anything");
  RPageSize::Letter().ToXml(&tag);
  EXPECT_EQ(RStringUtils::ToUTF8(tag.GetName()), "Size");
  EXPECT_EQ(Attr(tag, u"name"), "Letter");
  EXPECT_EQ(Attr(tag, u"description"), "");
  // 215.9 has no exact float; the nearest, written with six decimals, gives this text, while 8.5
  // and 11 are exact and carry no trailing zeros.
  EXPECT_EQ(Attr(tag, u"widthMM"), "215.899994");
  EXPECT_EQ(Attr(tag, u"heightMM"), "279.399994");
  EXPECT_EQ(Attr(tag, u"widthIN"), "8.5");
  EXPECT_EQ(Attr(tag, u"heightIN"), "11");
  EXPECT_EQ(Attr(tag, u"widthPT"), "612");
  EXPECT_EQ(Attr(tag, u"heightPT"), "792");

  EXPECT_EQ(RPageSize(tag), RPageSize::Letter());
  RPageSize a4 = RPageSize::A4();
  a4.description = u"own";
  RXMLTag again;
  EXPECT_EQ(RPageSize(*a4.ToXml(&again)), a4);
}

TEST(PageSize, ReadingNeverFails) {
  struct Case {
    const char* name;
    std::u16string widthMM;  // empty: absent
    float expected;
  };
  // Text before the first digit and after the number is skipped, a comma counts as the decimal
  // point, and a value without digits gives 0, as does an absent one.
  const Case cases[] = {
      {"letters only", u"abc", 0},
      {"comma as decimal mark", u"12,5", 12.5f},
      {"leading text", u"w=210mm", 210},
      {"absent", u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RXMLTag tag(u"Size");
    if (!c.widthMM.empty()) tag.SetAttribute(u"widthMM", c.widthMM);
    RPageSize size(tag);
    EXPECT_FLOAT_EQ(size.widthMM, c.expected);
    EXPECT_TRUE(size.name.empty());
    EXPECT_EQ(size.heightPT, 0);
  }
}

TEST(PageSize, TheDefaultFollowsTheLanguage) {
  EXPECT_EQ(RPageSize::GetDefault().name, u"Letter");
  EXPECT_EQ(RPageSize::DefaultForLanguage(u"en"), RPageSize::Letter());
  EXPECT_EQ(RPageSize::DefaultForLanguage(u"de").name, u"A4");
  // The height is the whole number of points, not the 841.89 that 297 mm comes to.
  EXPECT_FLOAT_EQ(RPageSize::A4().heightPT, 842);
}

TEST(PageSize, CellNumbersAreCutNotRounded) {
  struct Case {
    float value;
    const char* text;
  };
  // 7.4375 would round to 7.44 but must be cut to 7.43, and 215.9 loses its fraction altogether.
  // The float nearest 2.05 lies just below it, so a bare cut at two decimals would print 2.04; the
  // cell must still read 2.05. Whole numbers get no decimal point.
  const Case cases[] = {{215.9f, "215"}, {279.4f, "279"}, {8.5f, "8.5"},   {11, "11"},
                        {841, "841"},    {8.27f, "8.27"}, {7.4375f, "7.43"}, {9.6875f, "9.68"},
                        {2.05f, "2.05"}, {0, "0"},        {1189, "1189"},   {33.11f, "33.11"}};
  for (const Case& c : cases) {
    EXPECT_EQ(RStringUtils::ToUTF8(RGUIPageSelectDialog::FormatCellNumber(c.value)), c.text)
        << c.value;
  }
}

}  // namespace
