// Caret stops, word moves, vertical moves with their column, selection
// extension, toggles, the pending typing format and selection reports.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/core/GuiTestSupport.h"
#include "render/RFont.h"
#include "render/RRunMap.h"
#include "render/RTextLayoutKinds.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"
#include "text/RTextSetup.h"

namespace {

using Content = RGUITextMultilineContent;

// The fixture for tests that work at two levels. Some run RTextCaretNav on a bare layout through
// LayOut and Target; the others drive an activated editor's content through Edit and read the
// outcome from the RTextEditState singleton. Because that state is one shared object, a test sets
// its own caret or selection first, and TearDown deactivates the editors it left active.
class CaretMovementTest : public GuiTest {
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
  }
  void TearDown() override {
    // Editors go before GuiTest::TearDown, and an active one is deactivated before its delete, so
    // neither step runs on a control that is already gone.
    for (RGUIEditTextMultiline* e : editors_) {
      if (e->bActivated) e->SetActivated(false, nullptr, false, false);
      delete e;
    }
    GuiTest::TearDown();
  }
  // An active editor holding the text, laid out left-aligned without wrap.
  Content& Edit(const std::u16string& text) {
    // The fixture owns the editor from here. It is recorded before any other call, so TearDown
    // frees it even when a later assertion ends the test early. The returned content belongs to
    // the editor and must not be used after the test body.
    auto* editor = new RGUIEditTextMultiline(true);
    editors_.push_back(editor);
    editor->SetSize(600, 300);
    editor->SetText(text.c_str());
    editor->SetAlignment(0);
    editor->SetActivated(true, nullptr, true, false);
    Content& content = *editor->GetContent();
    // Lays the text out now, so that moves and tests reading mpLines find lines for the current
    // text.
    content.LayoutIfDirty();
    return content;
  }
  static RTextEditState& State() { return RTextEditState::GetInstance(); }
  static int Caret() { return State().GetCaretPosition(); }

  // The position a movement kind reaches from a position on a laid-out text.
  static uint32_t Target(RTextLayoutMLineMFormat& layout, uint32_t from, int kind) {
    const RTextPlace place = RTextCaretNav::PlaceOf(layout, from);
    const RTextPlace to = RTextCaretNav::FindTarget(layout, place, kind, RTextPlace{}, 0.0f);
    return RTextCaretNav::PositionOf(layout, to);
  }
  static void LayOut(RTextLayoutMLineMFormat& layout, const std::u16string& text,
                     float wrap = RTextLayoutBase::kNoWrap) {
    // Width, text and alignment are all set before the single Update, which builds the lines the
    // navigation walks.
    layout.fWrapWidth = wrap;
    layout.SetText(text);
    layout.SetAlignment(0);
    layout.Update(true);
  }

  std::vector<RGUIEditTextMultiline*> editors_;
};

TEST_F(CaretMovementTest, TargetsOfTheMovementKinds) {
  struct Case {
    std::u16string text;
    uint32_t from;
    int kind;
    uint32_t expected;
  };
  // Positions count characters from 0, with the text length as the last stop. In "don't stop" the
  // s is at 6; a word ending at the apostrophe would have given 4. In "ab\ncd" the break is at 2
  // and c at 3, so moving down from 1 keeps column 1 and lands on 3 + 1 = 4.
  const Case cases[] = {
      // An apostrophe between letters stays in the word; one before a space
      // does not.
      {u"don't stop", 0, Content::kMoveNextWord, 6},
      {u"dogs' tail", 0, Content::kMoveNextWord, 6},
      {u"don't stop", 10, Content::kMovePrevWord, 6},
      {u"don't stop", 6, Content::kMovePrevWord, 0},
      {u"dogs' tail", 6, Content::kMovePrevWord, 0},
      {u"dogs' tail", 10, Content::kMoveNextWord, 10},
      // U+4E00 counts as a separator.
      {u"a\u4E00b", 0, Content::kMoveNextWord, 2},
      // A word ends at its paragraph's end.
      {u"ab\ncd", 0, Content::kMoveNextWord, 3},
      {u"ab\ncd", 3, Content::kMovePrevWord, 0},
      // Stops across a hard break; nothing beyond either end.
      {u"ab\ncd", 2, Content::kMoveNextStop, 3},
      {u"ab\ncd", 3, Content::kMovePrevStop, 2},
      {u"ab\ncd", 5, Content::kMoveNextStop, 5},
      {u"ab\ncd", 0, Content::kMovePrevStop, 0},
      // Line ends stop before the break glyph.
      {u"ab\ncd", 1, Content::kMoveLineEnd, 2},
      {u"ab\ncd", 1, Content::kMoveLineStart, 0},
      {u"ab\ncd", 4, Content::kMoveLineEnd, 5},
      // Vertical moves at the first and last line stay.
      {u"ab\ncd", 1, Content::kMoveLineUp, 1},
      {u"ab\ncd", 4, Content::kMoveLineDown, 4},
      {u"ab\ncd", 1, Content::kMoveLineDown, 4},
  };
  for (const Case& c : cases) {
    RTextLayoutMLineMFormat layout;
    LayOut(layout, c.text);
    EXPECT_EQ(Target(layout, c.from, c.kind), c.expected)
        << "text " << std::string(c.text.begin(), c.text.end()) << " from " << c.from
        << " kind " << c.kind;
  }
}

TEST_F(CaretMovementTest, StopsStepOneCharacterAtATimeAcrossWrappedLines) {
  const std::u16string text = u"hello world again and more";
  RTextLayoutMLineMFormat layout;
  LayOut(layout, text, 60.0f);
  // At least three lines, so the walk crosses two or more soft wraps in each direction.
  ASSERT_GT(layout.mpLines.size(), 2u);
  std::vector<uint32_t> forward;
  RTextPlace place = RTextCaretNav::PlaceOf(layout, 0);
  // The text has 26 characters and the loop makes 28 steps, so the last two press against the end.
  // The place is carried from step to step, which would reveal a wrap that counts as a stop of its
  // own.
  for (size_t i = 0; i < text.size() + 2; ++i) {
    place = RTextCaretNav::FindTarget(layout, place, Content::kMoveNextStop, {}, 0.0f);
    forward.push_back(RTextCaretNav::PositionOf(layout, place));
  }
  for (size_t i = 0; i < forward.size(); ++i) {
    // Step i reaches i + 1 until the end caps it: 1 after the first step, 26 after the 26th and
    // still 26 after the 28th.
    EXPECT_EQ(forward[i], std::min<uint32_t>(uint32_t(i + 1), uint32_t(text.size()))) << i;
  }
  // Walks back from 26 to 0, one position per step. The decrement inside the condition lets the
  // unsigned index reach 0 and stop without wrapping round.
  for (size_t i = text.size(); i-- > 0;) {
    place = RTextCaretNav::FindTarget(layout, place, Content::kMovePrevStop, {}, 0.0f);
    EXPECT_EQ(RTextCaretNav::PositionOf(layout, place), i);
  }
}

TEST_F(CaretMovementTest, VerticalMovesKeepTheirColumnUntilAHorizontalMove) {
  Content& content = Edit(u"abcdefgh\nab\nabcdefgh\nabcdefgh");
  content.SetCaretPosition(6);
  // The lines start at 0, 9, 12 and 21. Column 6 does not exist on "ab", so the caret stops at its
  // end, 9 + 2 = 11, yet the next lines give 12 + 6 = 18 and 21 + 6 = 27 because the column is
  // remembered, not taken from the short line.
  const std::vector<int> down = {11, 18, 27};
  for (int expected : down) {
    content.MoveCaret(Content::kMoveLineDown);
    EXPECT_EQ(Caret(), expected);
  }
  for (int expected : {18, 11, 6}) {
    content.MoveCaret(Content::kMoveLineUp);
    EXPECT_EQ(Caret(), expected);
  }
  EXPECT_TRUE(State().GetStickyPlace().IsSet());
  // A horizontal move drops the remembered column. The next vertical move starts a new one from 5,
  // which is why the long line is entered at 12 + 5 = 17.
  content.MoveCaret(Content::kMovePrevStop);
  EXPECT_FALSE(State().GetStickyPlace().IsSet());
  EXPECT_EQ(Caret(), 5);
  content.MoveCaret(Content::kMoveLineDown);
  EXPECT_EQ(Caret(), 11);
  content.MoveCaret(Content::kMoveLineDown);
  EXPECT_EQ(Caret(), 17);  // the new column, not the old one
}

TEST_F(CaretMovementTest, ExtendingSelectsFromTheAnchorAndClearsBackOnIt) {
  Content& content = Edit(u"abcdef");
  const RColorRGBA colour{255, 255, 150, 200};
  content.SetCaretPosition(2);
  // The first extension anchors at the caret, 2. Two steps put the caret at 4, and the range reads
  // {2, 3} because both of its ends are inclusive. One step back leaves {2, 2}, and a second meets
  // the anchor, where nothing is left to select.
  content.ExtendSelection(Content::kMoveNextStop, colour);
  content.ExtendSelection(Content::kMoveNextStop, colour);
  EXPECT_EQ(State().GetSelectionRanges(), (std::set<RTextSelRange>{{2, 3}}));
  content.ExtendSelection(Content::kMovePrevStop, colour);
  EXPECT_EQ(State().GetSelectionRanges(), (std::set<RTextSelRange>{{2, 2}}));
  content.ExtendSelection(Content::kMovePrevStop, colour);
  EXPECT_FALSE(State().HasSelection());
  EXPECT_EQ(Caret(), 2);
  // Past the anchor the selection flips to its other side.
  content.ExtendSelection(Content::kMovePrevStop, colour);
  EXPECT_EQ(State().GetSelectionRanges(), (std::set<RTextSelRange>{{1, 1}}));
  // A move that goes nowhere changes nothing.
  content.SetCaretPosition(0);
  content.ExtendSelection(Content::kMovePrevStop, colour);
  EXPECT_EQ(State().GetSelectionRanges(), (std::set<RTextSelRange>{{1, 1}}));
  EXPECT_EQ(Caret(), 0);
}

TEST_F(CaretMovementTest, TogglesFlipByTheFirstSelectedCharacter) {
  Content& content = Edit(u"abcd");
  // Bold covers the start of the text but not all of it. The first character decides for the whole
  // selection: it is bold, so the first toggle clears all four, and then it is plain, so the
  // second sets all four.
  content.layout.SetBoldRange(true, 0, 1);
  content.SelectRange(0, 4, content.GetDefaultSelectionColor());
  content.ToggleBold();
  auto bold = [&](uint32_t i) { return GetRunValueAt(content.layout.format.mpBold, i, false); };
  for (uint32_t i = 0; i < 4; ++i) EXPECT_FALSE(bold(i)) << i;
  content.ToggleBold();
  for (uint32_t i = 0; i < 4; ++i) EXPECT_TRUE(bold(i)) << i;
  // Without a selection nothing changes.
  State().ClearSelection();
  content.ToggleItalic();
  // An absent run and a false run both mean not italic, so either is accepted.
  EXPECT_TRUE(content.layout.format.mpItalic.empty() ||
              !GetRunValueAt(content.layout.format.mpItalic, 0u, false));
}

TEST_F(CaretMovementTest, PendingBoldReachesTheNextTypedTextUnlessTheCaretMoves) {
  Content& content = Edit(u"ab");
  content.SetCaretPosition(2);
  content.SetPendingFormat(-321, nullptr, u"");
  EXPECT_TRUE(State().IsPending());
  EXPECT_TRUE(content.GetEditor()->bPendingFormatShown);
  // The typed x lands at index 2 and takes the pending bold, while b at index 1 stays plain. The
  // insertion also uses the pending format up.
  ASSERT_TRUE(content.InsertText(u"x"));
  EXPECT_TRUE(GetRunValueAt(content.layout.format.mpBold, 2u, false));
  EXPECT_FALSE(GetRunValueAt(content.layout.format.mpBold, 1u, false));
  EXPECT_FALSE(State().IsPending());

  content.SetPendingFormat(-322, nullptr, u"");
  // Moving the caret discards the pending format before y is typed at index 2.
  content.MoveCaret(Content::kMovePrevStop);
  EXPECT_FALSE(State().IsPending());
  ASSERT_TRUE(content.InsertText(u"y"));
  EXPECT_FALSE(GetRunValueAt(content.layout.format.mpItalic, 2u, false));
}

TEST_F(CaretMovementTest, SelectionReportsPostWhenDue) {
  Content& content = Edit(u"hello world");
  TestControl receiver;
  RGUIEditTextMultiline* editor = content.GetEditor();
  editor->pReceiver = &receiver;
  editor->iSelectionChangedId = 6;
  // Delivers what is queued, then counts and clears the receiver's commands, so each call reports
  // just the messages since the previous one.
  auto posts = [&] {
    RInput::DeliverQueuedMessages();
    const size_t n = receiver.commands.size();
    receiver.commands.clear();
    return n;
  };
  // Throws away whatever the set-up queued, so the first step counts from zero.
  posts();
  struct Step {
    const char* what;
    std::function<void()> action;
    size_t expected;
  };
  const RColorRGBA colour{255, 255, 150, 200};
  // The steps run in order and build on each other: the fourth expects 0 because the third already
  // reported the same range. Without a selection every notification posts; with an unchanged one
  // it takes the forced call.
  const Step steps[] = {
      {"caret move, no selection", [&] { content.NotifySelectionChange(false); }, 1},
      {"again, no selection", [&] { content.NotifySelectionChange(false); }, 1},
      {"new selection", [&] {
         content.SelectRange(1, 4, colour);
         content.NotifySelectionChange(false);
       }, 1},
      {"same selection", [&] {
         content.SelectRange(1, 4, colour);
         content.NotifySelectionChange(false);
       }, 0},
      {"same selection, forced", [&] { content.NotifySelectionChange(true); }, 1},
  };
  for (const Step& step : steps) {
    step.action();
    EXPECT_EQ(posts(), step.expected) << step.what;
  }
  EXPECT_TRUE(editor->bSelectionChanged);
  // The receiver is a local that dies with this body, while the editor lives until TearDown and is
  // deactivated there, so the pointer must be cleared first.
  editor->pReceiver = nullptr;
}

TEST_F(CaretMovementTest, WordSelectionTakesTheWordUnderThePoint) {
  Content& content = Edit(u"one two three");
  const RTextLayoutLine& line = content.layout.mpLines.begin()->second;
  struct Case {
    uint32_t glyph;  // a point inside this glyph (its left edge + 1)
    int start;
    int length;
  };
  // The words start at 0, 4 and 8. Glyph 5 is inside "two", so the selection starts at 4 with
  // length 3 and the caret ends behind it at 7. Glyphs 4 and 0 check that a word's first letter
  // belongs to it.
  for (const Case& c : {Case{5, 4, 3}, Case{4, 4, 3}, Case{0, 0, 3}, Case{9, 8, 5}}) {
    // Half a unit past the pen position, at mid-height of the line, puts the point inside the
    // glyph and not on the edge it shares with its neighbour.
    const float x = line.x + line.placements[c.glyph].penX + 0.5f;
    content.SelectWordAt({x, line.y + line.height / 2}, content.GetDefaultSelectionColor());
    EXPECT_EQ(State().GetSelectionStart(), c.start) << c.glyph;
    EXPECT_EQ(State().GetSelectionLength(), c.length) << c.glyph;
    EXPECT_EQ(Caret(), c.start + c.length);
  }
  // Below the last line nothing is selected.
  State().ClearSelection();
  content.SelectWordAt({10, line.y + 1000}, content.GetDefaultSelectionColor());
  EXPECT_FALSE(State().HasSelection());
}

TEST_F(CaretMovementTest, SelectAllAndOutsideRangesAreClamped) {
  Content& content = Edit(u"abcdef");
  content.SelectAll();
  // The range ends at the last character, 5, while the caret goes to the position behind it, 6.
  EXPECT_EQ(State().GetSelectionRanges(), (std::set<RTextSelRange>{{0, 5}}));
  EXPECT_EQ(Caret(), 6);
  content.SelectRange(-5, 1000, content.GetDefaultSelectionColor());
  EXPECT_EQ(State().GetSelectionRanges(), (std::set<RTextSelRange>{{0, 5}}));
  content.SetCaretPosition(999);
  EXPECT_EQ(Caret(), 6);
}

}  // namespace
