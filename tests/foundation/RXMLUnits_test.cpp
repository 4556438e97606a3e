#include "foundation/RXMLUnits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every length up to a few blocks, a difference at every place.
TEST(RXMLUnitsTest, SameUnitsSeesADifferenceAnywhere) {
  for (size_t length = 0; length <= 20; ++length) {
    const std::u16string a(length, u'n');
    EXPECT_TRUE(RXMLUnits::SameUnits(a.data(), a.data(), length));
    EXPECT_TRUE(RXMLUnits::SameUnits(a.data(), std::u16string(a).data(), length));
    for (size_t at = 0; at < length; ++at) {
      std::u16string b = a;
      b[at] = u'\u6e6e';  // the same low byte
      EXPECT_FALSE(RXMLUnits::SameUnits(a.data(), b.data(), length)) << length << " " << at;
    }
  }
}

// The names' comparison, sixteen bytes a step from eight units on: every
// length across the steps' edges (4, 8, 16, 24), a difference at every
// place, in either text, and the same units at another address.
TEST(RXMLUnitsTest, SameNameSeesADifferenceAnywhere) {
  for (size_t length = 0; length <= 40; ++length) {
    std::u16string a;
    for (size_t i = 0; i < length; ++i) a += static_cast<char16_t>(u'a' + i % 26);
    const std::u16string copy = a;
    EXPECT_TRUE(RXMLUnits::SameName(a.data(), copy.data(), length)) << length;
    for (size_t at = 0; at < length; ++at) {
      for (char16_t other : {u'A', static_cast<char16_t>(a[at] | 0x100)}) {
        std::u16string b = a;
        b[at] = other;
        EXPECT_FALSE(RXMLUnits::SameName(a.data(), b.data(), length)) << length << " " << at;
        EXPECT_FALSE(RXMLUnits::SameName(b.data(), a.data(), length)) << length << " " << at;
        // Only the first `at` units compared: the same.
        EXPECT_TRUE(RXMLUnits::SameName(a.data(), b.data(), at)) << length << " " << at;
      }
    }
  }
}

// A value's opening in the writer's form is '=' and '"' and nothing else.
TEST(RXMLUnitsTest, OpensValueIsEqualsAndQuote) {
  struct Case {
    std::u16string text;
    bool opens;
  };
  const Case cases[] = {
      {u"=\"", true},    {u"=\"x", true},  {u"='", false},     {u"= \"", false},
      {u"\"=", false},   {u"==", false},    {u"\"\"", false},   {u"=\u0122", false},
      {u"\u013d\"", false}, {u"\u003d\u0022", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RXMLUnits::OpensValue(c.text.data()), c.opens)
        << static_cast<int>(c.text[0]) << " " << static_cast<int>(c.text[1]);
  }
}

// The first of either unit, wherever it stands in a block or after the
// last whole one; the end when neither stands in the range.
TEST(RXMLUnitsTest, FindEitherShortFindsTheFirstOfEither) {
  for (size_t length = 0; length <= 20; ++length) {
    const std::u16string none(length, u'v');
    EXPECT_EQ(RXMLUnits::FindEitherShort(none.data(), none.data() + length, u'"', u'&'),
              none.data() + length);
    for (size_t at = 0; at < length; ++at) {
      for (char16_t c : {u'"', u'&'}) {
        std::u16string text = none;
        text[at] = c;
        if (at + 1 < length) text[at + 1] = c == u'"' ? u'&' : u'"';
        EXPECT_EQ(RXMLUnits::FindEitherShort(text.data(), text.data() + length, u'"', u'&'),
                  text.data() + at)
            << length << " " << at;
        // A range that ends before it does not see it.
        EXPECT_EQ(RXMLUnits::FindEitherShort(text.data(), text.data() + at, u'"', u'&'),
                  text.data() + at);
      }
    }
  }
}

}  // namespace
