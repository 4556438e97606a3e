// The shared editing state: what survives a re-activation, selection
// rectangles, the caret's colour, the handles, and editors that go away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/core/GuiTestSupport.h"
#include "render/RFont.h"
#include "text/RGUIEditSelector.h"
#include "text/RGUIEditTextCursor.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"
#include "text/RTextSetup.h"

namespace {

using Content = RGUITextMultilineContent;

// Holds the editors a test makes and deletes them afterwards. The editing state, its caret and its
// handles are reached through one shared instance that outlives a test, so an editor or receiver
// that dies must not stay linked to them.
class TextEditStateTest : public GuiTest {
 protected:
  // Runs once for the whole suite, so the tests share one set of fonts; the matching teardown
  // deletes the families after the last test.
  static void SetUpTestSuite() {
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  static void TearDownTestSuite() { RFont::DeleteAllFamilies(); }
  void SetUp() override {
    GuiTest::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
  }
  void TearDown() override {
    // Destroy erases from the list: never walk it while doing so.
    while (!editors_.empty()) Destroy(editors_.back());
    // Comes last: the editors are deleted while the GUI set up by the base fixture still stands.
    GuiTest::TearDown();
  }
  // The editor belongs to editors_, so a test that deletes one early must go through Destroy. The
  // layout is forced here, which lets a test read lines and placements without running a frame.
  RGUIEditTextMultiline* Make(const std::u16string& text, float height = 300) {
    auto* editor = new RGUIEditTextMultiline(true);
    editors_.push_back(editor);
    editor->SetSize(600, height);
    editor->SetText(text.c_str());
    editor->SetAlignment(0);
    editor->GetContent()->LayoutIfDirty();
    return editor;
  }
  static void Activate(RGUIEditTextMultiline* e) { e->SetActivated(true, nullptr, true, false); }
  static void Deactivate(RGUIEditTextMultiline* e) { e->SetActivated(false, nullptr, true, false); }
  // Takes the pointer out of the list before deleting, otherwise TearDown would delete the same
  // editor a second time.
  void Destroy(RGUIEditTextMultiline* e) {
    std::erase(editors_, e);
    delete e;
  }
  static RTextEditState& State() { return RTextEditState::GetInstance(); }

  std::vector<RGUIEditTextMultiline*> editors_;
};

TEST_F(TextEditStateTest, OnlyTheEditorJustLeftFindsItsCaretAndSelectionAgain) {
  RGUIEditTextMultiline* a = Make(u"hello world");
  RGUIEditTextMultiline* b = Make(u"other text");
  const RColorRGBA colour{255, 255, 150, 200};
  // Leaves the caret at 3 and characters 1 and 2 selected, then ends the editing, so that a later
  // activation has something to find again.
  auto select = [&](RGUIEditTextMultiline* e) {
    Activate(e);
    e->GetContent()->SetCaretPosition(3);
    e->GetContent()->SelectRange(1, 3, colour);
    Deactivate(e);
  };
  struct Case {
    const char* what;
    // Runs inside the loop, just before the checked activation, because each case depends on which
    // editor was left last and not on what earlier cases did.
    std::function<RGUIEditTextMultiline*()> prepare;  // the editor to activate
    int caret;
    bool selection;
  };
  const Case cases[] = {
      {"same editor, same length", [&] { select(a); return a; }, 3, true},
      {"another editor", [&] { select(a); return b; }, 0, false},
      {"same editor after another", [&] {
         // The visit to b makes it the editor left last, which is enough to lose a's caret and
         // selection although a itself did not change.
         select(a);
         Activate(b);
         Deactivate(b);
         return a;
       }, 0, false},
      {"same editor, text length changed", [&] {
         // Same editor, but its text grows from 11 to 12 characters between leaving and returning,
         // so the old positions are dropped and the caret starts at 0.
         select(a);
         a->SetText(u"hello world!");
         return a;
       }, 0, false},
  };
  for (const Case& c : cases) {
    RGUIEditTextMultiline* e = c.prepare();
    Activate(e);
    EXPECT_EQ(State().GetCaretPosition(), c.caret) << c.what;
    EXPECT_EQ(State().HasSelection(), c.selection) << c.what;
    Deactivate(e);
    // Puts the 11 characters back after the case that lengthened the text, so the order of the
    // cases does not matter.
    a->SetText(u"hello world");
  }
}

// The saved start of an editing is written over the previous one's
// buffers: nothing of the box edited before may show through.
TEST_F(TextEditStateTest, TheSavedEditStartHoldsOnlyTheBoxActivatedLast) {
  // This box differs from the two others in text, bold run, background and alignment, so a
  // leftover from its editing would show in one of the compared fields.
  RGUIEditTextMultiline* formatted = Make(u"a long first text, partly bold");
  formatted->SetBoldRange(true, 2, 10);
  formatted->SetShowBackground(false);
  formatted->SetAlignment(2);
  auto* single = new RGUIEditTextSingleline(true);
  // Built without Make because it is another class; adding it to the list by hand gives it the
  // same clean-up.
  editors_.push_back(single);
  single->SetSize(300, 40);
  single->SetText(u"one line");
  RGUIEditTextMultiline* plain = Make(u"short");
  struct Case {
    const char* what;
    RGUIEditTextMultiline* box;
    std::u16string text;
    bool noRuns;  // a single-line box keeps none
  };
  const Case cases[] = {
      {"single-line box", single, u"one line", true},
      {"plain multi-line box", plain, u"short", false},
  };
  // The formatted box is edited again before each case, so its caret, selection and bold run are
  // what was saved just before the box under test is activated.
  for (const Case& c : cases) {
    Activate(formatted);
    formatted->GetContent()->SetCaretPosition(7);
    formatted->GetContent()->SelectRange(3, 4, {255, 255, 150, 200});
    Deactivate(formatted);
    Activate(c.box);
    // A copy, so the values compared below are those saved at activation.
    const RTextEditState::EditStart start = State().GetEditStart();
    EXPECT_EQ(start.pBox, c.box) << c.what;
    EXPECT_EQ(start.sText, c.text) << c.what;
    EXPECT_TRUE(start.format.mpBold.empty()) << c.what;
    // For a single-line box the saved format must equal a default one, while a multi-line box must
    // have saved exactly the runs of its own layout.
    if (c.noRuns) {
      EXPECT_TRUE(start.format.Equals(RSpriteTextFormat())) << c.what;
    } else {
      EXPECT_TRUE(start.format.Equals(c.box->GetLayout().format)) << c.what;
    }
    EXPECT_EQ(start.bShowingBackground, c.box->bShowEditBackground) << c.what;
    EXPECT_EQ(start.iAlignment, c.box->GetAlignment()) << c.what;
    EXPECT_EQ(start.iCaret, State().GetCaretPosition()) << c.what;
    EXPECT_EQ(start.iSelectionLength, 0) << c.what;
    Deactivate(c.box);
  }
}

TEST_F(TextEditStateTest, ThreeSelectedLinesGiveTwoPartialRectanglesAndOneFullLine) {
  RGUIEditTextMultiline* e = Make(u"abc\ndef\nghi");
  Activate(e);
  Content& content = *e->GetContent();
  // The end is exclusive: 1 to 9 runs from 'b' through 'g' and takes in both line breaks, eight
  // characters in all.
  content.SelectRange(1, 9, content.GetDefaultSelectionColor());
  const std::vector<RRectF> rects = State().GetSelectionRectBounds();
  ASSERT_EQ(rects.size(), 3u);
  // Lines are keyed by the index of their first character. "abc" and its break take 0 to 3, so the
  // next lines start at 4 and 8.
  const RTextLayoutLine& first = content.layout.mpLines.at(0);
  const RTextLayoutLine& middle = content.layout.mpLines.at(4);
  const RTextLayoutLine& last = content.layout.mpLines.at(8);
  // Placements count from the start of the line: the selection begins at the pen position of 'b',
  // the second character of the first line.
  EXPECT_NEAR(rects[0].left, first.x + first.placements[1].penX, 0.5f);
  EXPECT_NEAR(rects[1].left, middle.x, 0.5f);
  EXPECT_NEAR(rects[1].right, middle.x + middle.width, 0.5f);
  EXPECT_NEAR(rects[1].top, middle.y, 0.5f);
  EXPECT_NEAR(rects[2].left, last.x, 0.5f);
  // The selection ends before index 9, which is placement 1 of the line starting at 8, so the
  // rectangle stops where 'h' begins.
  EXPECT_NEAR(rects[2].right, last.x + last.placements[1].penX, 0.5f);
  // One continuous range, stored as start 1 and length 8, even though it is drawn as three
  // rectangles.
  EXPECT_EQ(State().GetSelectionRanges(), (std::set<RTextSelRange>{{1, 8}}));
}

TEST_F(TextEditStateTest, RectanglesAreBuiltOnlyAroundTheView) {
  std::u16string text;
  for (int i = 0; i < 10000; ++i) text += u"line of text\n";
  // 10000 lines of 13 characters in a box 300 high: the selection covers 130000 characters, but
  // only a small part of the lines can be in view.
  RGUIEditTextMultiline* e = Make(text, 300);
  Activate(e);
  e->GetContent()->SelectAll();
  const size_t count = State().GetSelectionRectCount();
  // The bounds are loose on purpose of the rule, not of the layout: more than a few rectangles,
  // yet far fewer than one for each selected line.
  EXPECT_GT(count, 5u);
  EXPECT_LT(count, 200u);
  EXPECT_EQ(State().GetSelectionLength(), static_cast<int>(text.size()));
}

TEST_F(TextEditStateTest, TheCaretStandsOutFromItsBackground) {
  struct Case {
    RColorRGBA text;
    RColorRGBA background;
    RColorRGBA expected;
  };
  // Dark text on an equally dark background gives a light yellow caret, and light on light gives a
  // dark one. With enough contrast the caret keeps the text colour. In the last row the background
  // has the same dark colour but an alpha of 10, too faint to count, so the text colour stays.
  const Case cases[] = {
      {{20, 20, 20, 255}, {20, 20, 20, 255}, {255, 255, 150, 255}},
      {{250, 250, 250, 255}, {240, 240, 240, 255}, {150, 150, 50, 255}},
      {{20, 20, 20, 255}, {255, 255, 255, 255}, {20, 20, 20, 255}},
      {{20, 20, 20, 255}, {20, 20, 20, 10}, {20, 20, 20, 255}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RGUIEditTextCursor::ContrastingCaretColor(c.text, c.background), c.expected);
  }
  // Through the caret control of an active editor.
  RGUIEditTextMultiline* e = Make(u"dark");
  e->SetTextColor({20, 20, 20, 255});
  e->cBackgroundColor = {20, 20, 20, 255};
  Activate(e);
  e->GetContent()->SetCaretPosition(2);
  RGUIEditTextCursor* caret = State().GetCaretControl();
  // Update works out the colour from the active editor's text and background, and hands it on to
  // the path that draws the caret.
  caret->Update();
  EXPECT_EQ(caret->cCaretColor, (RColorRGBA{255, 255, 150, 255}));
  EXPECT_EQ(caret->caretPath.cLineColor.r, 255);
}

TEST_F(TextEditStateTest, ADestroyedEditorLeavesNothingBehindInTheState) {
  // Active when destroyed.
  RGUIEditTextMultiline* a = Make(u"first text");
  Activate(a);
  a->GetContent()->SetCaretPosition(4);
  a->GetContent()->SelectRange(0, 4, {255, 255, 150, 200});
  // Kept only to compare addresses after the content is gone; it must not be dereferenced.
  const RGUITextMultilineContent* gone = a->GetContent();
  // A pending menu also holds a pointer to the editor, so destroying the editor has to cancel it
  // before it falls due.
  State().ScheduleContextMenu(a, 400);
  Destroy(a);
  EXPECT_EQ(State().GetDelayedMenuEditor(), nullptr);
  EXPECT_EQ(State().GetEditedContent(), nullptr);
  EXPECT_NE(State().GetLastContent(), gone);
  EXPECT_EQ(State().GetCaretControl()->parent, nullptr);
  EXPECT_EQ(State().GetCaretHandle()->parent, nullptr);
  EXPECT_EQ(State().GetStartHandle()->commandReceiver, nullptr);

  // Deactivated, then destroyed: a new editor never inherits its caret.
  RGUIEditTextMultiline* b = Make(u"second text");
  Activate(b);
  b->GetContent()->SetCaretPosition(5);
  Deactivate(b);
  Destroy(b);
  EXPECT_EQ(State().GetLastContent(), nullptr);
  // The same text as b, so equal length alone could make the old caret at 5 look valid; the new
  // editor may even be given b's old address.
  RGUIEditTextMultiline* c = Make(u"second text");
  Activate(c);
  EXPECT_EQ(State().GetCaretPosition(), 0);
  EXPECT_FALSE(State().HasSelection());
}

// The time of the last word selection belongs to its content: another
// content reads none, and a content that goes takes it along (a new one at
// the same address must not find it).
TEST_F(TextEditStateTest, TheLastWordSelectionIsItsContentsOnly) {
  RGUIEditTextMultiline* a = Make(u"first text");
  RGUIEditTextMultiline* b = Make(u"second text");
  State().NoteWordSelection(a->GetContent(), 5000);
  EXPECT_EQ(State().GetWordSelectionTime(a->GetContent()), 5000);
  EXPECT_EQ(State().GetWordSelectionTime(b->GetContent()), 0);
  EXPECT_EQ(State().GetWordSelectionTime(nullptr), 0);
  // There is room for one note only: recording b's time replaces a's, which reads 0 from here on.
  State().NoteWordSelection(b->GetContent(), 6000);
  EXPECT_EQ(State().GetWordSelectionTime(a->GetContent()), 0);
  EXPECT_EQ(State().GetWordSelectionTime(b->GetContent()), 6000);
  const RGUITextMultilineContent* gone = b->GetContent();
  Destroy(b);
  EXPECT_EQ(State().GetWordSelectionTime(gone), 0);
}

TEST_F(TextEditStateTest, AHandlePostsItsIdsAndNeverStartsALongPress) {
  RGUIEditSelector* handle = State().GetStartHandle();
  TestControl receiver;
  // The receiver is a local while the handle is shared, so the link is taken off again at the end
  // of the test.
  handle->SetCommandReceiver(&receiver, false);
  handle->SetPosition(100, 100);
  handle->SetSize(32, 32);
  handle->SetVisible(true);
  const RRectF frame{0, 0, 600, 800};
  struct Step {
    uint32_t message;
    float x, y;
    bool handled;
    int posted;  // 0: none
  };
  // The handle covers 100 to 132 in both directions, so 110 hits it and 10 misses. Once pressed,
  // it keeps the drag at 300, 200, far outside that square, until the release; the steps share
  // this state, so their order matters.
  const Step steps[] = {
      {513, 10, 10, false, 0},     // outside
      {512, 120, 120, false, 0},   // a move before any press
      {513, 110, 110, true, 100},  // press
      {512, 300, 200, true, 101},  // drag, anywhere
      {514, 300, 200, true, 102},  // release
      {514, 300, 200, false, 0},   // nothing is dragged any more
  };
  for (const Step& s : steps) {
    RInputEvent event;
    event.uMessage = s.message;
    event.fX = s.x;
    event.fY = s.y;
    event.bHasPosition = true;
    EXPECT_EQ(handle->HandleInput(frame, 1.0f, &event, false), s.handled) << s.message;
    EXPECT_EQ(handle->GetPressState().tLongPressStart, 0);
    // Commands are queued, not sent at once, so the queue is emptied before the receiver is read.
    RInput::DeliverQueuedMessages();
    EXPECT_EQ(receiver.commands, s.posted ? std::vector<int>{s.posted} : std::vector<int>{})
        << s.message;
    receiver.commands.clear();
  }
  EXPECT_FALSE(handle->IsPressed());
  handle->SetCommandReceiver(nullptr, false);
  handle->SetVisible(false);
}

TEST_F(TextEditStateTest, HandlesFollowTheCaretOrTheSelection) {
  RGUIEditTextMultiline* e = Make(u"some words here and more");
  Activate(e);
  Content& content = *e->GetContent();
  content.SetCaretPosition(5);
  // The handles are placed by this call from the current caret and selection, so it is repeated
  // after the selection changes below.
  State().PositionEditControls(&content);
  RGUIEditSelector* caretHandle = State().GetCaretHandle();
  RGUIEditTextCursor* caret = State().GetCaretControl();
  EXPECT_TRUE(caretHandle->bVisible);
  EXPECT_FALSE(State().GetStartHandle()->bVisible);
  // The caret handle hangs centred under the caret: the middles agree, and its top is at the
  // caret's bottom edge.
  EXPECT_NEAR(caretHandle->iRelativeX + caretHandle->iWidth / 2,
              caret->GetTargetX() + caret->iWidth / 2, 0.5f);
  EXPECT_NEAR(caretHandle->iRelativeY, caret->GetTargetY() + caret->iHeight, 0.5f);

  content.SelectRange(10, 14, content.GetDefaultSelectionColor());
  State().PositionEditControls(&content);
  EXPECT_FALSE(caretHandle->bVisible);
  EXPECT_TRUE(State().GetStartHandle()->bVisible);
  EXPECT_TRUE(State().GetEndHandle()->bVisible);
  EXPECT_EQ(State().GetStartHandle()->sCurrentResource, u"GUI/Edits/Default/HandleLeft");
  // The start handle's right edge at the selection start, the end handle's
  // left edge at its end.
  const RTextLayoutLine& line = content.layout.mpLines.begin()->second;
  EXPECT_NEAR(State().GetStartHandle()->iRelativeX + State().GetStartHandle()->iWidth,
              line.x + line.placements[10].penX, 0.5f);
  EXPECT_NEAR(State().GetEndHandle()->iRelativeX, line.x + line.placements[14].penX, 0.5f);
}

// The blink step of the caret's drawing.
class BlinkingCursor : public RGUIEditTextCursor {
 public:
  using RGUIEditTextCursor::StepBlink;
};

TEST_F(TextEditStateTest, TheCaretBlinksEvery300Milliseconds) {
  BlinkingCursor cursor;
  cursor.SetVisible(true);
  // Starts the blink interval at the current frame, so the steps below count from a known moment.
  cursor.tLastBlink = RAppClock::GetFrameTime();
  struct Step {
    int64_t advance;
    bool visible;
  };
  // The advances add up between turns: 299 changes nothing, one more makes 300 and hides the
  // caret, and the next 300 milliseconds bring it back in the same way.
  for (const Step& s : {Step{299, true}, Step{1, false}, Step{299, false}, Step{1, true}}) {
    AdvanceClock(s.advance);
    cursor.StepBlink();
    EXPECT_EQ(cursor.caretPath.IsVisible(), s.visible) << s.advance;
  }
  // The pulse mode turns at both ends.
  cursor.iBlinkMode = 1;
  // From 8 the step lands on 5 and turns to fading in; from 250 it stays at 250 and turns to
  // fading out.
  cursor.caretPath.SetAlphaNow(8, 8);
  cursor.StepBlink();
  EXPECT_EQ(cursor.caretPath.GetAlpha(), 5);
  EXPECT_TRUE(cursor.bFadingIn);
  cursor.caretPath.SetAlphaNow(250, 250);
  cursor.StepBlink();
  EXPECT_EQ(cursor.caretPath.GetAlpha(), 250);
  EXPECT_FALSE(cursor.bFadingIn);
}

TEST_F(TextEditStateTest, TheTextEditAnchorIsStoredWhileTheEditorIsActive) {
  RGUIEditTextMultiline* e = Make(u"anchor");
  Content& content = *e->GetContent();
  content.fScreenScale = 2.0f;
  // Before activation the call reports false; once the editor is active it reports true and the
  // state takes over the content's scale of 2.
  EXPECT_FALSE(content.UpdateTextEditAnchor());
  Activate(e);
  EXPECT_TRUE(content.UpdateTextEditAnchor());
  EXPECT_FLOAT_EQ(State().GetAnchorScale(), 2.0f);
}

TEST_F(TextEditStateTest, TheDelayedMenuIsNotScheduledInsideMapNodes) {
  RGUIEditTextMultiline* e = Make(u"x");
  State().ScheduleContextMenu(e, 400);
  EXPECT_EQ(State().GetDelayedMenuDue(), RAppClock::GetFrameTime() + 400);
  EXPECT_EQ(State().GetDelayedMenuEditor(), e);
  // Clears the first schedule, so the null editor checked below shows that the second call stored
  // nothing.
  State().SetDelayedMenu(0, nullptr);
  TestControl node(29);
  e->parent = &node;
  State().ScheduleContextMenu(e, 400);
  EXPECT_EQ(State().GetDelayedMenuEditor(), nullptr);
  // The node is a local that dies before TearDown deletes the editor, so the editor must not still
  // point to it as its parent.
  e->parent = nullptr;
}

}  // namespace
