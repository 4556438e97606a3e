// Clipboard text through the service, on the memory double: what the
// program put comes back unchanged, other text as NFC, failures as false.
#include "foundation/RClipboardText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RClipboardTextTest : public ::testing::Test {
 protected:
  void SetUp() override { RClipboardText::Install(&clipboard); }
  void TearDown() override { RClipboardText::Install(nullptr); }
  // The clipboard's text, or "<none>" / "<failed>".
  static std::u16string Read() {
    std::u16string text;
    bool present = false;
    if (!RClipboardText::GetText(text, present)) return u"<failed>";
    return present ? text : u"<none>";
  }
  RMemoryClipboard clipboard;
};

TEST_F(RClipboardTextTest, OwnTextRoundTripsUnchangedForeignTextIsNfc) {
  const struct {
    const char* name;
    std::u16string put;        // by the program (empty name: none)
    const char* foreign;       // by another program after it, or null
    std::u16string expected;
  } cases[] = {
      {"non-ASCII", u"Grüße 日本 \U0001F600", nullptr, u"Grüße 日本 \U0001F600"},
      // The program's own decomposed text is not normalised behind its back.
      {"own decomposed", u"e\u0301", nullptr, u"e\u0301"},
      {"empty", u"", nullptr, u""},
      {"ends at its first zero", std::u16string(u"ab\0cd", 5), nullptr, u"ab"},
      {"foreign decomposed", u"x", "e\xCC\x81 A\xCC\x8A", u"\u00E9 \u00C5"},
      {"foreign, same bytes as the program's", u"\u00E9", "\xC3\xA9", u"\u00E9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(RClipboardText::SetText(c.put));
    EXPECT_TRUE(RClipboardText::HasText());
    if (c.foreign != nullptr) clipboard.SetForeignText(c.foreign);
    EXPECT_EQ(Read(), c.expected);
  }
}

TEST_F(RClipboardTextTest, EmptyOrUnavailableClipboard) {
  clipboard.Empty();
  EXPECT_FALSE(RClipboardText::HasText());
  EXPECT_EQ(Read(), u"<none>");

  ASSERT_TRUE(RClipboardText::SetText(u"kept"));
  clipboard.SetUnavailable(true);
  EXPECT_FALSE(RClipboardText::SetText(u"other"));
  EXPECT_FALSE(RClipboardText::HasText());
  EXPECT_EQ(Read(), u"<failed>");
  clipboard.SetUnavailable(false);
  EXPECT_EQ(Read(), u"kept");

  RClipboardText::Install(nullptr);
  EXPECT_FALSE(RClipboardText::SetText(u"x"));
  EXPECT_FALSE(RClipboardText::HasText());
  EXPECT_EQ(Read(), u"<failed>");
}

}  // namespace
