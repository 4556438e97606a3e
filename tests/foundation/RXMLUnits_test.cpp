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
