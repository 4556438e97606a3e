// Names many controls hold alike are kept once: equal names share one copy,
// the empty name holds none, and every answer reads as the string it holds.
#include "gui/core/RInternedName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Assigns a from a string and b from a raw pointer, so equal names must meet in one copy whichever
// way they arrive.
TEST(RInternedName, EqualNamesShareOneCopyAndAnswerAsTheirString) {
  struct Row {
    const char16_t* a;
    const char16_t* b;
    bool same;
  };
  const Row rows[] = {
      {u"GUI/Buttons/Round", u"GUI/Buttons/Round", true},
      {u"Icons/Simple/64x64/Notes", u"Icons/Simple/64x64/Notes", true},
      {u"GUI/Buttons/Round", u"GUI/Buttons/Flat", false},
      {u"", u"", true},
  };
  for (const Row& row : rows) {
    // The trace shows only the length of a's name: 17 for the first and third rows, 24 for the
    // second, 0 for the last.
    SCOPED_TRACE(std::u16string(row.a).size());
    RInternedName a;
    RInternedName b;
    a = std::u16string(row.a);
    b = row.b;
    EXPECT_EQ(a == b, row.same);
    // Comparing addresses rather than text proves the sharing; two empty names must also return
    // the same object.
    EXPECT_EQ(&a.Get() == &b.Get(), row.same);
    EXPECT_EQ(a.Get(), std::u16string(row.a));
    EXPECT_TRUE(a == row.a);
    EXPECT_TRUE(std::u16string(row.a) == a);
    EXPECT_FALSE(a != std::u16string(row.a));
    EXPECT_EQ(a.empty(), row.a[0] == 0);
    EXPECT_EQ(a.size(), std::u16string(row.a).size());
    EXPECT_EQ(std::u16string(a.c_str()), std::u16string(row.a));
    const std::u16string& asString = a;
    EXPECT_EQ(asString, std::u16string(row.a));
  }
}

TEST(RInternedName, ClearingAndCopyingKeepTheNamesOthersHold) {
  RInternedName a;
  a = u"GUI/Panels/Default/Panel1";
  RInternedName copy = a;
  // The copy still holds this name, so emptying a must leave the shared text intact.
  a.clear();
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.Get(), u"");
  EXPECT_EQ(copy.Get(), u"GUI/Panels/Default/Panel1");
  a = std::u16string();
  EXPECT_TRUE(a.empty());
  // The cast selects the pointer form; null must read as the empty name.
  a = static_cast<const char16_t*>(nullptr);
  EXPECT_TRUE(a.empty());
  // By now only copy holds this name, so a matching address shows the entry outlived a's clearing
  // and is found again.
  RInternedName again(std::u16string(u"GUI/Panels/Default/Panel1"));
  EXPECT_EQ(&again.Get(), &copy.Get());
}

}  // namespace
