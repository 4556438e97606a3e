// The single-line edit box: one line whatever its text holds, Enter and Tab
// reported to the receiver at once, paste that keeps line breaks unless the
// box forbids them, alignment by text direction, no wrapping and horizontal
// scrolling.
#include "text/RGUIEditTextSingleline.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RClipboardText.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RPointerState.h"
#include "render/RFont.h"
#include "render/RTextLayoutKinds.h"
#include "text/RClipboard.h"
#include "text/RGUIEditTextCursor.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"
#include "text/RTextSetup.h"

namespace {

// Holds the text of each action bar message the hook from SetUp receives. It sits at namespace
// scope so that the lambda can reach it without a capture, and so outlives a test; SetUp empties
// it for that reason.
std::vector<std::u16string> g_messages;

// Records every command; answers with `answer`.
class Receiver : public TestControl {
 public:
  // The call is recorded before the answer is given, so a refused command shows up in `calls` as
  // well.
  bool OnCommand(int id, RGUIControl* sender, void*, void*) override {
    calls.push_back({id, sender});
    return answer;
  }
  bool answer = true;
  std::vector<std::pair<int, RGUIControl*>> calls;
};

// Kept apart from Char because the box is tested with the same code in both forms: 13 and 9 arrive
// once as a key and once as a character.
RInputEvent KeyDown(uint32_t code) {
  RInputEvent e;
  e.uMessage = 256;
  e.uParam = code;
  return e;
}

RInputEvent Char(uint32_t code) {
  RInputEvent e;
  e.uMessage = 258;
  e.uParam = code;
  return e;
}

class SinglelineTest : public GuiTest {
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
    hooks.showActionBarMessage = [](const std::u16string& text, int) {
      g_messages.push_back(text);
    };
    RGuiHooks::Install(hooks);
    g_messages.clear();
    RClipboardText::Install(&clipboard);
    RClipboard::SetTextWithFormat(u"", RSpriteTextFormat());
    clipboard.SetForeignText("something");
  }
  // The boxes go first, while the clipboard and hooks they may use are still installed. The
  // clipboard is a member of the fixture, so the installed pointer must be withdrawn before the
  // fixture dies.
  void TearDown() override {
    for (RGUIControl* c : owned_) delete c;
    RClipboardText::Install(nullptr);
    RGuiHooks::Reset();
    InstallGuiCoreHooks();
    GuiTest::TearDown();
  }
  // The box belongs to `owned_` and lives until TearDown, so a test must not delete it. One Update
  // has already run on return, which is why tests can read the alignment and margins straight
  // away.
  RGUIEditTextSingleline* Make(const std::u16string& text, float w = 300, float h = 40) {
    auto* box = new RGUIEditTextSingleline(&receiver, true);
    owned_.push_back(box);
    box->SetSize(w, h);
    box->SetText(text.c_str());
    box->Update();
    return box;
  }
  // Offers an event the way a parent does.
  static bool Offer(RGUIEditTextSingleline* box, const RInputEvent& event) {
    // The rectangle is given as top, left, bottom, right: an area 800 wide and 600 high. The
    // result tells whether the box took the event.
    return box->HandleInput(RRectF{0, 0, 600, 800}, 1.0f, &event, true);
  }
  static std::u16string Text(const RGUIEditTextSingleline* box) {
    // Reads the string the layout stores, so a test sees what the box kept and not what it was
    // given.
    return box->GetLayout().sText;
  }

  Receiver receiver;
  RMemoryClipboard clipboard;
  std::vector<RGUIControl*> owned_;
};

TEST_F(SinglelineTest, TheFactoryMakesAndClonesTheBox) {
  std::unique_ptr<RGUIControl> made(CreateControlByType(13, true));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ctControlType, 13);
  EXPECT_TRUE(made->IsEditText());
  auto* box = static_cast<RGUIEditTextSingleline*>(made.get());
  EXPECT_TRUE(box->IsSingleLineEdit());
  EXPECT_TRUE(box->bActivateOnLongPress);
  EXPECT_FALSE(box->bFormatButtonEnabled);
  EXPECT_FALSE(box->bTypingClosesFormatToolBars);
  EXPECT_FALSE(box->bSnapshotUse);
  EXPECT_FALSE(box->GetAllowVerticalScroll());
  EXPECT_TRUE(box->GetAllowHorizontalScroll());
  EXPECT_TRUE(box->GetShowHScrollOnlyWhileScrolling());
  EXPECT_TRUE(box->GetShowScrollBarsOnlyIfActivated());
  // The content knows its editor.
  EXPECT_EQ(box->GetContent()->GetEditor(), box);

  box->iEnterId = 7;
  box->iTabId = 8;
  box->SetText(u"cloned");
  // The set is given as CR, LF and read back below as LF, CR: the getter returns it in code order,
  // 10 before 13, so the comparisons must not expect the order given.
  box->SetForbiddenChars(u"\r\n");
  std::unique_ptr<RGUIControl> clone(RGUIControl::Clone(box));
  ASSERT_NE(clone, nullptr);
  auto* copy = static_cast<RGUIEditTextSingleline*>(clone.get());
  EXPECT_EQ(copy->ctControlType, 13);
  EXPECT_EQ(copy->iEnterId, 7);
  EXPECT_EQ(copy->iTabId, 8);
  EXPECT_EQ(Text(copy), u"cloned");
  EXPECT_EQ(copy->GetForbiddenChars(), u"\n\r");

  // The editor's own copy takes a box as an editor too.
  RGUIEditTextSingleline* other = Make(u"");
  other->CopyFrom(box);
  EXPECT_EQ(Text(other), u"cloned");
  EXPECT_EQ(other->GetForbiddenChars(), u"\n\r");
}

// Each break or tab turns into one space and none are merged, so the length of the text is kept:
// CR LF gives two spaces.
TEST_F(SinglelineTest, LineBreaksAndTabsInASetTextBecomeSpaces) {
  struct Case {
    std::u16string given, stored;
  };
  const Case cases[] = {
      {u"a\r\nb\tc", u"a  b c"},
      {u"plain", u"plain"},
      {u"\n\n", u"  "},
      {u"", u""},
  };
  for (const Case& c : cases) {
    RGUIEditTextSingleline* box = Make(c.given);
    EXPECT_EQ(Text(box), c.stored);
    box->GetContent()->LayoutIfDirty();
    // The bound is "at most one" because the empty case need not produce a line at all.
    EXPECT_LE(box->GetLayout().mpLines.size(), 1u);
  }
  RGUIEditTextSingleline* six = Make(u"a\r\nb\tc");
  // Six characters: a, two spaces for CR LF, b, one space for the tab, c.
  EXPECT_EQ(six->GetTextLength(), 6);
}

// With an id set, the receiver's answer becomes the result of HandleInput and the box stays active
// either way. With no id the event is still taken, but Enter deactivates the box while Tab leaves
// it active.
TEST_F(SinglelineTest, EnterAndTabGoToTheReceiverAtOnceOrActOnTheBox) {
  struct Case {
    const char* what;
    RInputEvent event;
    int32_t enterId, tabId;
    bool answer;
    bool handled;
    int sent;  // the id the receiver got at once (0: none)
    bool stillActive;
  };
  const Case cases[] = {
      {"Enter key, id, yes", KeyDown(13), 5, 0, true, true, 5, true},
      {"Enter key, id, no", KeyDown(13), 5, 0, false, false, 5, true},
      {"character CR, id", Char(13), 5, 0, true, true, 5, true},
      {"character LF, id", Char(10), 5, 0, true, true, 5, true},
      {"Enter key, no id", KeyDown(13), 0, 0, true, true, 0, false},
      {"character LF, no id", Char(10), 0, 0, true, true, 0, false},
      {"Tab key, id, yes", KeyDown(9), 0, 6, true, true, 6, true},
      {"Tab character, id, no", Char(9), 0, 6, false, false, 6, true},
      {"Tab key, no id", KeyDown(9), 0, 0, true, true, 0, true},
      {"Tab character, no id", Char(9), 0, 0, true, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RGUIEditTextSingleline* box = Make(u"word");
    box->iEnterId = c.enterId;
    box->iTabId = c.tabId;
    box->SetActivated(true, nullptr, true, false);
    // Cleared after the activation, so that only commands caused by the offered event are counted.
    receiver.calls.clear();
    receiver.answer = c.answer;
    EXPECT_EQ(Offer(box, c.event), c.handled);
    // Sent, not posted: the receiver has it before any delivery.
    if (c.sent != 0) {
      // Must be an ASSERT: the lines below index the first call, which would be out of bounds if
      // nothing had been sent.
      ASSERT_EQ(receiver.calls.size(), 1u);
      EXPECT_EQ(receiver.calls[0].first, c.sent);
      EXPECT_EQ(receiver.calls[0].second, box);
    } else {
      EXPECT_TRUE(receiver.calls.empty());
    }
    EXPECT_EQ(box->bActivated, c.stillActive);
    EXPECT_EQ(Text(box), u"word");  // nothing typed
    // The box stays alive in `owned_` until TearDown, so it is deactivated here before the next
    // case activates its own.
    box->SetActivated(false, nullptr, true, false);
  }
}

// The event counts as handled although its text is dropped whole: "x\ny" does not even leave its x
// behind.
TEST_F(SinglelineTest, ATextReplacementWithALineBreakIsDroppedAndReported) {
  RGUIEditTextSingleline* box = Make(u"word");
  box->iSelectionChangedId = 11;
  box->SetActivated(true, nullptr, true, false);
  // Reports queued by the activation are delivered and then cleared, otherwise they would add to
  // the three counted at the end.
  RInput::DeliverQueuedMessages();
  receiver.calls.clear();
  for (const char16_t* text : {u"x\ny", u"x\ry", u"\t"}) {
    RInputEvent replace;
    replace.uMessage = 99;
    replace.sText = text;
    EXPECT_TRUE(Offer(box, replace));
    EXPECT_EQ(Text(box), u"word");
  }
  RInput::DeliverQueuedMessages();
  // The reports are posted, so they arrive only with the delivery above. Neither text nor
  // selection has to change for one to be sent: three dropped replacements give three.
  ASSERT_EQ(receiver.calls.size(), 3u);  // a forced report each
  EXPECT_EQ(receiver.calls[0].first, 11);
}

// Unlike SetText, PasteText does not turn a break into a space. It keeps the break, or removes it
// when forbidden: "one\ntwo" shrinks from seven characters to the six of "onetwo", and one message
// tells the user.
TEST_F(SinglelineTest, PasteKeepsLineBreaksUnlessTheBoxForbidsThem) {
  struct Case {
    const char* what;
    std::u16string forbidden;
    std::u16string text;
    bool message;
  };
  const Case cases[] = {
      {"kept", u"", u"one\ntwo", false},
      {"forbidden, as dialogs set", u"\r\n\t", u"onetwo", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_messages.clear();
    RGUIEditTextSingleline* box = Make(u"");
    box->SetForbiddenChars(c.forbidden);
    box->SetActivated(true, nullptr, true, false);
    box->GetContent()->PasteText(u"one\ntwo");
    EXPECT_EQ(Text(box), c.text);
    EXPECT_EQ(g_messages.size(), c.message ? 1u : 0u);
    box->SetActivated(false, nullptr, true, false);
  }
}

TEST_F(SinglelineTest, TheDirectionOfTheTextChoosesTheAlignment) {
  RGUIEditTextSingleline* box = Make(u"\u0645\u0631\u062d\u0628\u0627 \u0628\u0643\u0645");
  EXPECT_EQ(box->GetAlignment(), 2);
  box->SetText(u"hello");
  // The alignment follows the new text only in Update, so reading it right after SetText would be
  // too early.
  box->Update();
  EXPECT_EQ(box->GetAlignment(), 0);
  // A centred left-to-right text is left-aligned too.
  box->SetAlignment(1);
  box->Update();
  EXPECT_EQ(box->GetAlignment(), 0);

  // Once aligned, a pass changes nothing: no box invalidates itself at
  // every frame.
  for (const char16_t* text : {u"", u"hello", u"\u0645\u0631\u062d\u0628\u0627"}) {
    box->SetText(text);
    box->Update();
    box->Update();
    // The flags are lowered by hand once two passes have settled the box. If the third pass raised
    // either again, the box would rebuild or lay out at every frame.
    box->bNeedsRebuild = false;
    box->bNeedsLayout = false;
    box->Update();
    EXPECT_FALSE(box->bNeedsRebuild) << std::u16string(text).size();
    EXPECT_FALSE(box->bNeedsLayout) << std::u16string(text).size();
  }
}

TEST_F(SinglelineTest, ALongLineNeverWrapsAndTheLineIsCentred) {
  std::u16string words;
  for (int i = 0; i < 60; ++i) words += u"word ";
  RGUIEditTextSingleline* box = Make(words, 300, 60);
  box->GetContent()->LayoutIfDirty();
  // A reference, so the width checked after the later SetText is that of the new text.
  const RTextLayoutMLineMFormat& layout = box->GetLayout();
  EXPECT_EQ(layout.mpLines.size(), 1u);
  EXPECT_GT(layout.GetWidth(), 300.0f);
  // With exactly one line laid out, the height of the layout is the height of the line.
  const float line = layout.GetHeight();
  ASSERT_GT(line, 0.0f);
  EXPECT_FLOAT_EQ(box->fContentMarginY, (60.0f - line) / 2.0f);
  EXPECT_FLOAT_EQ(box->fContentMarginX, box->fContentMarginY);
  // A short text still lays out the box's width less the margins.
  box->SetText(u"w");
  box->Update();
  box->GetContent()->LayoutIfDirty();
  EXPECT_FLOAT_EQ(layout.GetWidth(), 300.0f - 2.0f * box->fContentMarginX);
  // A box lower than its line keeps a margin of 2.
  RGUIEditTextSingleline* low = Make(u"word", 300, 10);
  EXPECT_FLOAT_EQ(low->fContentMarginY, 2.0f);
}

// Neither SetSize nor Update is called, so the no-wrap setting must already hold after
// construction and SetText. The box is built by hand because Make would run a pass.
TEST_F(SinglelineTest, ABoxNeverWrapsEvenBeforeItsFirstPass) {
  auto* box = new RGUIEditTextSingleline(true);
  owned_.push_back(box);
  std::u16string words;
  for (int i = 0; i < 80; ++i) words += u"word ";
  box->SetText(words.c_str());
  box->GetContent()->LayoutIfDirty();
  EXPECT_EQ(box->GetLayout().mpLines.size(), 1u);
}

TEST_F(SinglelineTest, TheHintIsTwoThirdsHighAndCentredAtTheLeftMargin) {
  RGUIEditTextSingleline* box = Make(u"", 300, 60);
  box->SetHint(u"Search");
  box->Update();
  const float textHeight = box->GetTextHeight();
  // With a text height of 30 the hint would be 20 high, and its top in the box of 60 would lie at
  // (60 - 20) / 2 = 20.
  EXPECT_FLOAT_EQ(box->Hint().GetTextHeight(), textHeight * 2.0f / 3.0f);
  EXPECT_TRUE(box->Hint().IsVisible());
  EXPECT_FLOAT_EQ(box->Hint().GetX(), box->fContentMarginX);
  EXPECT_FLOAT_EQ(box->Hint().GetPosition().y, (60.0f - textHeight * 2.0f / 3.0f) / 2.0f);
  box->SetText(u"typed");
  box->Update();
  EXPECT_FALSE(box->Hint().IsVisible());
}

TEST_F(SinglelineTest, TheCaretScrollsIntoViewAlongTheLine) {
  std::u16string words;
  for (int i = 0; i < 60; ++i) words += u"word ";
  RGUIEditTextSingleline* box = Make(words, 300, 40);
  box->SetActivated(true, nullptr, true, false);
  box->Update();
  RGUITextMultilineContent* content = box->GetContent();
  content->SetCaretPosition(content->GetTextLength());
  box->Update();
  box->ScrollCaretIntoView();
  RGUIEditTextCursor* caret = RTextEditState::GetInstance().GetCaretControl();
  const float p = box->GetHorizontalScrollPosition();
  const float page = box->GetHBar()->GetPageSize();
  // Without a page size above zero the check on the caret's right edge would say nothing about a
  // visible area.
  ASSERT_GT(page, 0.0f);
  EXPECT_GT(p, 0.0f);
  // The whole caret has to fit: its right edge, not just its left one, must lie within the page.
  EXPECT_LE(caret->GetTargetX() + caret->iWidth, p + page);

  content->SetCaretPosition(0);
  box->ScrollCaretIntoView();
  // Back at the start, the scroll position must not exceed the caret's, or the caret would be
  // hidden to the left.
  EXPECT_LE(box->GetHorizontalScrollPosition(), caret->GetTargetX());
}

TEST_F(SinglelineTest, APressDragAtAnEdgeScrollsOneToSevenUnitsAFrame) {
  std::u16string words;
  for (int i = 0; i < 60; ++i) words += u"word ";
  RGUIEditTextSingleline* box = Make(words, 300, 40);
  box->SetActivated(true, nullptr, true, false);
  box->Update();
  RTextEditState& state = RTextEditState::GetInstance();
  // Stands in for a real press and drag. The state is a singleton, so the gesture is cleared at
  // the end to keep it out of later tests.
  state.SetPressDragSelecting(true);
  const RRectF r = box->GetScreenRect(true, false);
  struct Case {
    float x;
    float minStep, maxStep;
  };
  // Right zone: from r.right - 60 on; the step is the depth / 10 within 1..7.
  const Case cases[] = {{r.right - 59.0f, 1.0f, 1.0f}, {r.right - 30.0f, 3.0f, 3.0f},
                        {r.right + 200.0f, 7.0f, 7.0f}};
  for (const Case& c : cases) {
    SetLastPointerPosition(c.x, (r.top + r.bottom) / 2);
    // Measured anew for each case, because the steps add up on the same box.
    const float before = box->GetHorizontalScrollPosition();
    box->AutoScrollWhileDragging();
    const float step = box->GetHorizontalScrollPosition() - before;
    EXPECT_GE(step, c.minStep) << c.x;
    EXPECT_LE(step, c.maxStep) << c.x;
  }
  // The left zone scrolls back.
  SetLastPointerPosition(r.left + 1.0f, (r.top + r.bottom) / 2);
  // The three cases have moved the line by 1 + 3 + 7 = 11 units, so there is room to scroll back.
  const float before = box->GetHorizontalScrollPosition();
  box->AutoScrollWhileDragging();
  EXPECT_LT(box->GetHorizontalScrollPosition(), before);
  state.ClearPointerGesture();
}

}  // namespace
