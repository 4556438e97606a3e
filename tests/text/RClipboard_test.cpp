// The program clipboard: the kept text and format beside the system text,
// and the asynchronous read that posts at most one message.
#include "text/RClipboard.h"

#include <gtest/gtest.h>

#include "foundation/RClipboardText.h"
#include "gui/core/GuiTestSupport.h"
#include "render/RSpriteTextFormat.h"

namespace {

// Puts an in-memory clipboard behind RClipboardText for each test, so the real system clipboard is
// not involved. Target and Deliver share the texts vector: Deliver empties it and runs the queue,
// and Target appends what arrives.
class RClipboardTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    RClipboardText::Install(&clipboard);
  }
  void TearDown() override {
    // Uninstalled while the member still exists, since Install was given its address. The kept
    // text and format are static to RClipboard and outlive the fixture, so an empty format is
    // stored to keep them from reaching the next test.
    RClipboardText::Install(nullptr);
    RSpriteTextFormat none;
    RClipboard::SetTextWithFormat(u"", none);
    GuiTest::TearDown();
  }
  // Delivers the posted messages; the ids and texts that reached the target.
  std::vector<std::u16string> Deliver() {
    texts.clear();
    RInput::DeliverQueuedMessages();
    return texts;
  }

  class Target : public RInput {
   public:
    explicit Target(std::vector<std::u16string>* out) : m_out(out) {}
    bool OnCommand(int id, RGUIControl*, void* data1, void*) override {
      EXPECT_EQ(id, 77);
      // The text is copied during the callback. A null pointer is recorded as an empty string, so
      // a message without text still counts as one.
      m_out->push_back(data1 != nullptr ? static_cast<const char16_t*>(data1) : u"");
      return true;
    }

   private:
    std::vector<std::u16string>* m_out;
  };

  RMemoryClipboard clipboard;
  std::vector<std::u16string> texts;
};

TEST_F(RClipboardTest, StoredFormatIsKeptBesideTheText) {
  std::u16string text;
  RSpriteTextFormat format;
  EXPECT_FALSE(RClipboard::HasStoredFormat());

  RSpriteTextFormat empty;
  // An empty format is accepted but not counted as stored, so plain text reports none.
  EXPECT_TRUE(RClipboard::SetTextWithFormat(u"plain", empty));
  EXPECT_FALSE(RClipboard::HasStoredFormat());

  RSpriteTextFormat bold;
  bold.SetBold(true, 0, 4);
  EXPECT_TRUE(RClipboard::SetTextWithFormat(u"bold text", bold));
  EXPECT_TRUE(RClipboard::HasStoredFormat());
  RClipboard::GetStoredFormat(text, format);
  EXPECT_EQ(text, u"bold text");
  EXPECT_TRUE(format.Equals(bold));

  // Kept even when the system clipboard refuses.
  clipboard.SetUnavailable(true);
  RSpriteTextFormat italic;
  italic.SetItalic(true, 1, 2);
  // The false result speaks for the system clipboard alone; the kept text and format have already
  // replaced "bold text".
  EXPECT_FALSE(RClipboard::SetTextWithFormat(u"italic", italic));
  RClipboard::GetStoredFormat(text, format);
  EXPECT_EQ(text, u"italic");
  EXPECT_TRUE(format.Equals(italic));
}

TEST_F(RClipboardTest, GetTextAsyncPostsAtMostOneMessage) {
  Target target(&texts);
  clipboard.Empty();
  // True means the clipboard could be read, not that a message will follow: an empty one posts
  // nothing.
  EXPECT_TRUE(RClipboard::GetTextAsync(77, &target));
  EXPECT_TRUE(Deliver().empty());

  ASSERT_TRUE(RClipboard::SetText(u"Grüße"));
  EXPECT_TRUE(RClipboard::GetTextAsync(77, &target));
  EXPECT_EQ(Deliver(), std::vector<std::u16string>{u"Grüße"});

  // The foreign text is the letter A followed by the UTF-8 bytes of a combining ring, and it is
  // delivered as the single composed character U+00C5.
  clipboard.SetForeignText("A\xCC\x8A");
  EXPECT_TRUE(RClipboard::GetTextAsync(77, &target));
  EXPECT_EQ(Deliver(), std::vector<std::u16string>{u"\u00C5"});

  clipboard.SetUnavailable(true);
  // A clipboard that cannot be opened gives false and posts nothing, even though text was placed
  // there before.
  EXPECT_FALSE(RClipboard::GetTextAsync(77, &target));
  EXPECT_FALSE(RClipboard::HasText());
  EXPECT_TRUE(Deliver().empty());
}

}  // namespace
