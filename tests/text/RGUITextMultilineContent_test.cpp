// The editor's content: the text limit, the character rule, cluster
// deletion, copy, cut and paste with the program clipboard.
#include "text/RGUITextMultilineContent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RClipboardText.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGuiHooks.h"
#include "render/RFont.h"
#include "render/RRunMap.h"
#include "text/RClipboard.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextEditState.h"
#include "text/RTextSetup.h"

namespace {

// Global because the hook installed in SetUp is a lambda that captures nothing. SetUp empties it
// for each test; a table test that expects different messages per case has to clear it again
// itself.
std::vector<std::u16string> g_messages;

// Records what is posted to it, with the sender.
class Receiver : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl* sender, void*, void*) override {
    posts.push_back({id, sender});
    return true;
  }
  std::vector<std::pair<int, RGUIControl*>> posts;
};

class ContentTest : public GuiTest {
 protected:
  static void SetUpTestSuite() {
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  static void TearDownTestSuite() { RFont::DeleteAllFamilies(); }
  void SetUp() override {
    GuiTest::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
    RGuiHooks::Table hooks;
    // A message shown at an edge other than 1 gets a suffix, so a test that compares only the text
    // still fails when the edge is wrong.
    hooks.showActionBarMessage = [](const std::u16string& text, int edge) {
      g_messages.push_back(text + (edge == 1 ? u"" : u" (wrong edge)"));
    };
    RGuiHooks::Install(hooks);
    g_messages.clear();
    RClipboardText::Install(&clipboard);
    // The static clipboard calls outlive a test, so the text and format kept by an earlier one are
    // replaced first. The foreign text then leaves something on the clipboard, because PasteText
    // does nothing while it is empty. Both need this fixture's clipboard installed already.
    RClipboard::SetTextWithFormat(u"", RSpriteTextFormat());
    clipboard.SetForeignText("something");
  }
  // The controls go first, while the clipboard and hooks they were used with are still in place.
  // The clipboard is a member of the fixture, so it must be uninstalled before the fixture dies.
  // Reset drops the test's hook table, and the core hooks are then installed again.
  void TearDown() override {
    for (RGUIControl* c : owned_) delete c;
    RClipboardText::Install(nullptr);
    RGuiHooks::Reset();
    InstallGuiCoreHooks();
    GuiTest::TearDown();
  }
  // An editor with the text, activated by the program, caret at `caret`.
  RGUIEditTextMultiline* ActiveEditor(const std::u16string& text, int caret = 0) {
    // The text is laid out before the activation and the caret placement. The fixture owns the
    // editor, and a test that makes several in a loop deactivates each one before the next,
    // because they share one editing state.
    auto* editor = new RGUIEditTextMultiline(true);
    owned_.push_back(editor);
    editor->SetSize(600, 300);
    editor->SetText(text.c_str());
    editor->GetContent()->LayoutIfDirty();
    editor->SetActivated(true, nullptr, true, false);
    editor->GetContent()->SetCaretPosition(caret);
    return editor;
  }
  // A content with no editor that the editing state does not follow.
  RGUITextMultilineContent* Standalone(const std::u16string& text) {
    auto* content = new RGUITextMultilineContent(true);
    owned_.push_back(content);
    // The text goes straight into the layout instead of through InsertText, so a test can start
    // close to the text limit without any message.
    content->layout.SetText(text);
    RTextEditState& state = RTextEditState::GetInstance();
    state.ResetIfOtherContent(content);
    state.CommitPendingContent(content);
    return content;
  }
  // The caret is held by the one shared editing state, not by an editor, so this tells about the
  // editor under test only while that editor is active.
  static int Caret() { return RTextEditState::GetInstance().GetCaretPosition(); }

  RMemoryClipboard clipboard;
  std::vector<RGUIControl*> owned_;
};

TEST_F(ContentTest, TheLimitIsTestedBeforeTheInsertion) {
  // The length before the insertion decides. At 4999998 units a run of 20 goes in whole and gives
  // 5000018; after that even a single unit is refused, with the text unchanged and one message.
  RGUITextMultilineContent* content = Standalone(std::u16string(4999998, u'a'));
  EXPECT_TRUE(content->InsertText(std::u16string(20, u'b')));
  EXPECT_EQ(content->GetTextLength(), 5000018);
  EXPECT_TRUE(g_messages.empty());

  EXPECT_FALSE(content->InsertText(u"c"));
  EXPECT_EQ(content->GetTextLength(), 5000018);
  EXPECT_EQ(g_messages, std::vector<std::u16string>{u"The text limit has been reached."});
}

TEST_F(ContentTest, TheCharacterRuleRefusesTypingAndFiltersPastes) {
  struct Case {
    const char* what;
    // An empty allowed set restricts nothing, as the forbidden-only cases show, and an empty
    // message means that none may appear.
    std::u16string allowed, forbidden;
    bool paste;
    std::u16string input, text, message;
  };
  // Typing is all or nothing: "a/b" with '/' forbidden inserts nothing, and the message names the
  // offending character. A paste is filtered instead: "a1b2" among digits leaves "12" with one
  // general message, however many characters were dropped, and the same message comes when nothing
  // is left.
  const Case cases[] = {
      {"typed letter among digits", u"0123456789", u"", false, u"a", u"",
       u"Invalid character 'a'."},
      {"typed digit among digits", u"0123456789", u"", false, u"7", u"7", u""},
      {"typed forbidden", u"", u"/", false, u"a/b", u"", u"Invalid character '/'."},
      {"pasted mix among digits", u"0123456789", u"", true, u"a1b2", u"12",
       u"Some characters were removed"},
      {"pasted forbidden", u"", u"xy", true, u"axbyc", u"abc", u"Some characters were removed"},
      {"pasted nothing left", u"0123456789", u"", true, u"ab", u"",
       u"Some characters were removed"},
      {"pasted clean", u"", u"", true, u"abc", u"abc", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_messages.clear();
    RGUITextMultilineContent* content = Standalone(u"");
    content->SetAllowedChars(c.allowed);
    content->SetForbiddenChars(c.forbidden);
    if (c.paste) {
      content->PasteText(c.input);
    } else {
      content->InsertText(c.input);
    }
    EXPECT_EQ(content->layout.sText, c.text);
    const std::vector<std::u16string> expected =
        c.message.empty() ? std::vector<std::u16string>{}
                          : std::vector<std::u16string>{c.message};
    EXPECT_EQ(g_messages, expected);
  }
}

TEST_F(ContentTest, BackspaceAndDeleteRemoveWholeClusters) {
  struct Case {
    std::u16string text;
    int caret;
    bool backward;
    std::u16string result;
    int caretAfter;
  };
  // Positions count UTF-16 units. In the first row the accent is unit 2, so a caret at 3 stands
  // after the whole cluster; Backspace removes units 1 and 2 and the caret lands on 1. Delete from
  // 1 removes the same two units and the caret stays. The surrogate pair and CR LF also take two
  // units each.
  const Case cases[] = {
      {u"ae\u0301b", 3, true, u"ab", 1},         // combining accent
      {u"ae\u0301b", 1, false, u"ab", 1},
      {u"a\U0001F600b", 3, true, u"ab", 1},      // surrogate pair
      {u"a\U0001F600b", 1, false, u"ab", 1},
      {u"ab", 0, true, u"ab", 0},                // nothing before the start
      {u"ab", 2, false, u"ab", 2},               // nothing after the end
      {u"a\r\nb", 3, true, u"ab", 1},            // CR LF is one break
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text.begin(), c.text.end())));
    RGUIEditTextMultiline* editor = ActiveEditor(c.text, c.caret);
    RGUITextMultilineContent* content = editor->GetContent();
    if (c.backward) {
      content->DeleteBackward();
    } else {
      content->DeleteForward();
    }
    EXPECT_EQ(content->layout.sText, c.result);
    EXPECT_EQ(Caret(), c.caretAfter);
    editor->SetActivated(false, nullptr, true, false);
  }
}

TEST_F(ContentTest, PastesAreCutAtTheLimitWithoutSplittingAPair) {
  const std::u16string pair = u"\U0001F600";
  struct Case {
    const char* what;
    std::u16string text;
    size_t kept;
  };
  // A single paste keeps at most 100000 units and drops the rest without a message. With 99999 x
  // the pair would occupy units 99999 and 100000, so the cut falls inside it and the whole pair
  // goes. With 99998 x it ends exactly at the cut and stays.
  const Case cases[] = {
      {"150000 units", std::u16string(150000, u'x'), 100000},
      {"pair across the cut", std::u16string(99999, u'x') + pair + u"yz", 99999},
      {"pair before the cut", std::u16string(99998, u'x') + pair + u"yz", 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RGUITextMultilineContent* content = Standalone(u"");
    content->PasteText(c.text);
    EXPECT_EQ(content->layout.sText, c.text.substr(0, c.kept));
    EXPECT_TRUE(g_messages.empty());
  }
}

TEST_F(ContentTest, KeptFormatsApplyOnlyToTheTextTheyWereCopiedWith) {
  RSpriteTextFormat bold;
  bold.mpBold[0] = true;
  RClipboard::SetTextWithFormat(u"bold", bold);
  struct Case {
    std::u16string pasted;
    bool bold;
  };
  // Both texts have the same length and differ only in case, so the kept format has to be matched
  // by the text itself.
  const Case cases[] = {{u"bold", true}, {u"BOLD", false}};
  for (const Case& c : cases) {
    RGUITextMultilineContent* content = Standalone(u"");
    content->PasteText(c.pasted);
    ASSERT_EQ(content->layout.sText, c.pasted);
    EXPECT_EQ(GetRunValueAt(content->layout.format.mpBold, 2u, false), c.bold);
  }
}

TEST_F(ContentTest, WithoutClipboardTextAPasteDoesNothing) {
  clipboard.Empty();
  RGUITextMultilineContent* content = Standalone(u"abc");
  // The argument is ignored here: what the clipboard holds decides whether a paste happens, not
  // the text passed in.
  content->PasteText(u"zzz");
  EXPECT_EQ(content->layout.sText, u"abc");
}

TEST_F(ContentTest, CutPostsOnlyWhenSomethingWasSelected) {
  Receiver receiver;
  RGUIEditTextMultiline* editor = ActiveEditor(u"hello world", 2);
  editor->iTextChangedId = 5;
  editor->pReceiver = &receiver;
  // Messages queued while the editor was set up are delivered and thrown away, so that the posts
  // seen below come from the cut alone.
  RInput::DeliverQueuedMessages();
  receiver.posts.clear();

  editor->GetContent()->CutSelection();
  RInput::DeliverQueuedMessages();
  EXPECT_TRUE(receiver.posts.empty());
  EXPECT_EQ(editor->GetContent()->layout.sText, u"hello world");

  // The end is exclusive: units 0 to 5 are "hello " with its space, which is what the clipboard
  // must hold after the cut.
  editor->GetContent()->SelectRange(0, 6, RColorRGBA{255, 255, 150, 200});
  editor->GetContent()->CutSelection();
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(editor->GetContent()->layout.sText, u"world");
  ASSERT_FALSE(receiver.posts.empty());
  // The sender has to be the editor, although the cut is called on its content.
  EXPECT_EQ(receiver.posts.back(), std::make_pair(5, static_cast<RGUIControl*>(editor)));
  std::u16string text;
  bool present = false;
  ASSERT_TRUE(RClipboardText::GetText(text, present));
  EXPECT_EQ(text, u"hello ");
}

TEST_F(ContentTest, CopyTakesOnlyWhatLiesInsideTheText) {
  // The text shrinks under a selection made on the longer one.
  struct Case {
    const char* what;
    int start, end;
    std::u16string clipboardAfter;
  };
  // The selection is made on 11 units and the text then shrinks to the 5 of "hello". 2 to 11 is
  // cut to 2 to 5, giving "llo"; 6 to 11 has nothing left, so the clipboard is not written and
  // still holds "keep".
  const Case cases[] = {
      {"reaching past the end", 2, 11, u"llo"},
      {"wholly past the end", 6, 11, u"keep"},
      {"inside", 1, 3, u"el"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RClipboardText::SetText(u"keep");
    RGUIEditTextMultiline* editor = ActiveEditor(u"hello world");
    editor->GetContent()->SelectRange(c.start, c.end, RColorRGBA{255, 255, 150, 200});
    // Setting the layout's text directly leaves the selection as it was, which is how it comes to
    // reach past the end.
    editor->GetContent()->layout.SetText(u"hello");
    editor->GetContent()->CopySelection();
    std::u16string text;
    bool present = false;
    ASSERT_TRUE(RClipboardText::GetText(text, present));
    EXPECT_EQ(text, c.clipboardAfter);
    editor->SetActivated(false, nullptr, true, false);
  }
}

TEST_F(ContentTest, HighlightsFromOutsideAreClampedToTheText) {
  struct Case {
    int start, length;
    bool selected;
    int selStart, selLength;
  };
  // On the 5 units of "hello", start 3 with length 100 is cut to length 2. Start -2 with length 4
  // covers -2 to 2, so the part before the text is lost and 0 to 2 remains, not 0 to 4. A range
  // outside the text or of no length selects nothing.
  const Case cases[] = {
      {3, 100, true, 3, 2}, {10, 5, false, 0, 0}, {-2, 4, true, 0, 2}, {1, 0, false, 0, 0}};
  for (const Case& c : cases) {
    RGUIEditTextMultiline* editor = ActiveEditor(u"hello");
    editor->GetContent()->HighlightRange(c.start, c.length, RColorRGBA{255, 255, 150, 200});
    EXPECT_EQ(HasTextSelection(), c.selected) << c.start << "," << c.length;
    if (c.selected) {
      EXPECT_EQ(GetTextSelectionStart(), c.selStart);
      EXPECT_EQ(GetTextSelectionLength(), c.selLength);
    }
    editor->SetActivated(false, nullptr, true, false);
  }
}

TEST_F(ContentTest, APendingFormatReachesTheNextTypedTextOnly) {
  RGUIEditTextMultiline* editor = ActiveEditor(u"ab", 1);
  RGUITextMultilineContent* content = editor->GetContent();
  content->SetPendingFormat(-321, nullptr, u"");  // bold
  ASSERT_TRUE(content->InsertText(u"x"));
  EXPECT_EQ(content->layout.sText, u"axb");
  EXPECT_TRUE(GetRunValueAt(content->layout.format.mpBold, 1u, false));
  EXPECT_FALSE(GetRunValueAt(content->layout.format.mpBold, 2u, false));

  content->SetPendingFormat(-321, nullptr, u"");
  // Moving the caret drops the pending format. The caret goes from 2 to 3, behind the plain b, so
  // y would be bold only if the format had survived the move.
  content->MoveCaret(RGUITextMultilineContent::kMoveNextStop);
  ASSERT_TRUE(content->InsertText(u"y"));
  EXPECT_EQ(content->layout.sText, u"axby");
  EXPECT_FALSE(GetRunValueAt(content->layout.format.mpBold, 3u, false));
}

}  // namespace
