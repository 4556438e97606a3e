// The rich-text editor's frame: notifications, sizes and limits, activation,
// auto-scroll, destruction; and the multi-line layout's bookkeeping that the
// editor relies on.
#include "text/RGUIEditTextMultiline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RPointerState.h"
#include "render/RFont.h"
#include "render/RRunMap.h"
#include "render/RTextLayoutKinds.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RGUIEditTextCursor.h"
#include "text/RTextEditState.h"
#include "text/RTextSetup.h"

namespace {

// Keeps the sender beside the id, because some notifications carry the editor and others a null
// sender, and owners can tell the difference.
class Receiver : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl* sender, void*, void*) override {
    posts.push_back({id, sender});
    return true;
  }
  std::vector<std::pair<int, RGUIControl*>> posts;
};

class EditorTest : public GuiTest {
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
  // The controls go while the GUI set up by the base class still exists, so this loop has to run
  // before the base TearDown.
  void TearDown() override {
    for (RGUIControl* c : owned_) delete c;
    GuiTest::TearDown();
  }
  // The editor has no parent and is neither laid out nor active when it is returned, so tests call
  // Update or LayoutIfDirty before they read sizes. The fixture keeps ownership, and a test that
  // deletes the editor itself must take it out of owned_ first.
  RGUIEditTextMultiline* Make(const std::u16string& text, float w = 600, float h = 300) {
    auto* editor = new RGUIEditTextMultiline(true);
    owned_.push_back(editor);
    editor->SetSize(w, h);
    editor->SetText(text.c_str());
    return editor;
  }
  static RTextEditState& State() { return RTextEditState::GetInstance(); }
  std::vector<RGUIControl*> owned_;
};

// ---- The layout's bookkeeping ----

TEST_F(EditorTest, TheEditorsLayoutStartsWithItsLimits) {
  RGUIEditTextMultiline* editor = Make(u"");
  const RTextLayoutMLineMFormat& layout = editor->GetLayout();
  EXPECT_EQ(layout.fLineSpacing, 2.0f);
  EXPECT_EQ(layout.fMinContentWidth, 50.0f);
  EXPECT_EQ(layout.fMinHeight, 20.0f);
  EXPECT_EQ(layout.fMaxHeight, 800.0f);
  EXPECT_EQ(layout.fMaxVisibleLines, 10.0f);
  EXPECT_FALSE(layout.bGrowControlWithText);
  // A layout made on its own, without an editor around it, wraps at 300 until someone sets another
  // width.
  RTextRenderMLineMFormat empty;
  EXPECT_EQ(empty.fWrapWidth, 300.0f);
  empty.Update(true);
  EXPECT_EQ(empty.GetWidth(), 50.0f);  // at least the minimum, even empty
}

TEST_F(EditorTest, SettersLowerTheFirstDirtyCharacterAndSetOnlyChangedBits) {
  using L = RTextRenderMLineMFormat;
  // Two things are tracked apart: the first character to lay out again, and bits for the kind of
  // work. A setter given an unchanged value may still lower the mark to 0 but sets no bit, and
  // without a bit nothing is laid out.
  struct Case {
    const char* what;
    std::u16string text;
    void (*edit)(L&);
    uint32_t firstDirty;
    int32_t dirty;
  };
  const Case cases[] = {
      {"bold past the end", u"abcde", [](L& l) { l.SetBoldRange(true, 3, 7); }, 3,
       RTextLayoutBase::kDirtyAll},
      {"same colour, whole text", u"abcde",
       [](L& l) {
         l.SetTextColor(RColorRGBA{200, 0, 0, 255});
         l.Update(false);
         l.SetTextColor(RColorRGBA{200, 0, 0, 255});
       },
       0, 0},
      {"append nothing", u"abcdefg", [](L& l) { l.AppendText(u""); }, L::kNoDirtyChar, 0},
      {"append", u"abcdefg", [](L& l) { l.AppendText(u"h"); }, 7, RTextLayoutBase::kDirtyAll},
      {"delete at the end", u"abc", [](L& l) { l.DeleteText(3, 2); }, L::kNoDirtyChar, 0},
      {"delete nothing", u"abc", [](L& l) { l.DeleteText(1, 0); }, L::kNoDirtyChar, 0},
      {"same text", u"abc", [](L& l) { l.SetText(u"abc"); }, 0, 0},
      {"underline range", u"abcdef", [](L& l) { l.SetUnderlineRange(true, 2, 2); }, 2,
       RTextLayoutBase::kDirtyUnderlines},
      {"selection colour", u"abcdef",
       [](L& l) { l.SetSelectionColorRange(RColorRGBA{1, 2, 3, 4}, 4, 1); }, 4,
       RTextLayoutBase::kDirtySelection},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    L layout;
    layout.SetText(c.text);
    // The pass leaves the layout clean, with no dirty character, so whatever stands there
    // afterwards was put there by the edit. Appending to the 7 letters of "abcdefg", for example,
    // marks 7.
    layout.Update(false);
    ASSERT_EQ(layout.uFirstDirtyChar, L::kNoDirtyChar);
    c.edit(layout);
    EXPECT_EQ(layout.uFirstDirtyChar, c.firstDirty);
    EXPECT_EQ(layout.iDirty, c.dirty);
    if (c.dirty == 0) {
      EXPECT_FALSE(layout.Update(false));  // clean: nothing, the mark stays
      EXPECT_EQ(layout.uFirstDirtyChar, c.firstDirty);
    }
  }
  L bold;
  bold.SetText(u"abcde");
  // The arguments are a start and a count. 3 with 7 runs past the 5 characters, which is allowed:
  // 4 turns bold and 2 does not.
  bold.SetBoldRange(true, 3, 7);
  EXPECT_TRUE(GetRunValueAt(bold.format.mpBold, 4u, false));
  EXPECT_FALSE(GetRunValueAt(bold.format.mpBold, 2u, false));
}

TEST_F(EditorTest, CopyFromTakesTheLimitsAndRelaysFromTheTop) {
  RTextRenderMLineMFormat source;
  source.SetText(u"copied");
  source.fMinHeight = 33;
  source.fMaxVisibleLines = 4;
  source.bGrowControlWithText = true;
  // The source is fully laid out here, yet the copy must start with its mark at 0, so that it lays
  // out its own lines instead of counting as finished.
  source.Update(true);
  RTextRenderMLineMFormat target;
  target.CopyFrom(source);
  EXPECT_EQ(target.sText, u"copied");
  EXPECT_EQ(target.fMinHeight, 33.0f);
  EXPECT_EQ(target.fMaxVisibleLines, 4.0f);
  EXPECT_TRUE(target.bGrowControlWithText);
  EXPECT_EQ(target.uFirstDirtyChar, 0u);
}

TEST_F(EditorTest, FormatAtAPositionHoldsEveryCharacterProperty) {
  RSpriteTextFormat format;
  // Each map holds runs by their first position, and a run lasts until the next key. Bold covers 0
  // to 3, the height of 40 starts at 2 and the link at 3, so position 3 has all of them while
  // position 0 still has the default height.
  format.mpBold[0] = true;
  format.mpBold[4] = false;
  format.mpTextHeight[2] = 40.0f;
  format.mpHyperlink[3] = u"https://example.org";
  struct Case {
    uint32_t pos;
    bool bold;
    float height;
    bool link;
  };
  const Case cases[] = {{0, true, RSpriteTextFormat::kDefaultTextHeight, false},
                        {3, true, 40.0f, true},
                        {99, false, 40.0f, true}};  // past the last run: its values
  for (const Case& c : cases) {
    RSpriteTextFormat at;
    // A leftover run at 5 must disappear: the result has one run at 0 per property, whatever the
    // target held before. The link alone may be missing, and its map is then empty.
    at.mpItalic[5] = true;  // cleared first
    format.GetFormatAt(at, c.pos);
    EXPECT_EQ(at.mpBold.at(0), c.bold) << c.pos;
    EXPECT_EQ(at.mpTextHeight.at(0), c.height) << c.pos;
    EXPECT_EQ(at.mpTextFont.at(0), u"LiberationSans") << c.pos;
    EXPECT_EQ(at.mpItalic.size(), 1u);
    EXPECT_FALSE(at.mpItalic.at(0));
    EXPECT_EQ(at.mpSelectionColor.at(0), RSpriteTextFormat::kNoColor);
    EXPECT_EQ(at.mpHyperlink.empty(), !c.link) << c.pos;
  }
  EXPECT_TRUE(format.SetFontRange(u"NotoSans", 1, 2));
  // The same call a second time returns false, since nothing changes. The range 1 with count 2
  // ends before 3, which keeps its old font.
  EXPECT_FALSE(format.SetFontRange(u"NotoSans", 1, 2));
  EXPECT_EQ(GetRunValueAt(format.mpTextFont, 3u, std::u16string()), u"LiberationSans");
}

// ---- Sizes ----

TEST_F(EditorTest, GrowModeClampsSizeWithMarginsAndWidthWithout) {
  RGUIEditTextMultiline* editor = Make(u"", 200, 100);
  editor->SetContentMargins(5, 4);
  editor->SetGrowWithText(true, 0);
  // SetSize applies the limits to the content and adds the margins on both sides: 50 + 2 * 5 = 60
  // wide and 20 + 2 * 4 = 28 high.
  editor->SetSize(10, 10);
  EXPECT_EQ(editor->iWidth, 50 + 2 * 5);
  EXPECT_EQ(editor->iHeight, 20 + 2 * 4);
  // SetWidth and SetHeight hold the editor itself to the limits and add no margins, so the same
  // request of 10 ends at 50 here and not at 60.
  editor->SetWidth(10);
  EXPECT_EQ(editor->iWidth, 50);
  editor->SetHeight(9999);
  EXPECT_EQ(editor->iHeight, 800);
}

// A text taller than the maximum leaves the growing editor at its maximum
// and lets it scroll; the content's pass never sizes it past its limits.
TEST_F(EditorTest, TextPastTheMaximumKeepsAGrowingEditorWithinItsLimits) {
  RGUIEditTextMultiline* editor = Make(u"", 200, 100);
  // After the grow flag and the id come the smallest and largest width, the smallest and largest
  // height and the visible lines: 100 to 300, 40 to 150, and 10.
  editor->SetSizeLimits(true, 0, 100, 300, 40, 150, 10, true);
  std::u16string text;
  for (int i = 0; i < 40; ++i) text += u"a longer line of text that wraps\n";
  editor->SetText(text.c_str());
  for (int i = 0; i < 3; ++i) editor->Update();
  const float mh = editor->fContentMarginX;
  const float mv = editor->fContentMarginY;
  EXPECT_LE(editor->iWidth, 300 + 2 * mh + 0.01f);
  EXPECT_LE(editor->iHeight, 150 + 2 * mv + 0.01f);
  // The content keeps its full height while the editor stops at its limit. The difference is what
  // the user can scroll through.
  EXPECT_GT(editor->GetContent()->iHeight, editor->iHeight);
}

// A new box's lines get their height in its first pass; centred or
// bottom-aligned lines must stand by that height after the one pass, since a
// box at rest may get no other.
TEST_F(EditorTest, AlignedLinesStandByTheirMeasuredHeightAfterTheFirstPass) {
  const struct {
    int alignV;
    float share;  // of the free height above the lines
  } cases[] = {{0, 0.0f}, {1, 0.5f}, {2, 1.0f}};
  for (const auto& c : cases) {
    RGUIEditTextMultiline* editor = Make(u"Projects", 200, 120);
    editor->contentAlignV = c.alignV;
    // Exactly one pass, on purpose: a second would hide lines that were placed by a height not yet
    // measured.
    editor->Update();
    const RGUITextMultilineContent* content = editor->GetContent();
    ASSERT_GT(content->iHeight, 0.0f);
    ASSERT_LT(content->iHeight, editor->iHeight);
    // In an editor 120 high with content of 30 the free height is 90, so the lines start at 0, 45
    // or 90.
    EXPECT_FLOAT_EQ(content->iRelativeY, (editor->iHeight - content->iHeight) * c.share)
        << "alignment " << c.alignV;
  }
}

TEST_F(EditorTest, SizeLimitsLowerAMinimumAboveTheMaximum) {
  RGUIEditTextMultiline* editor = Make(u"");
  // Both minimums are above their maximums, 200 against 100 and 50 against 40. The maximum wins,
  // so width and height each end with a single allowed value.
  editor->SetSizeLimits(true, 9, 200, 100, 50, 40, 5, false);
  const RTextLayoutMLineMFormat& layout = editor->GetLayout();
  EXPECT_EQ(layout.fWrapWidth, 100.0f);
  EXPECT_EQ(layout.fMinContentWidth, 100.0f);
  EXPECT_EQ(layout.fMaxHeight, 40.0f);
  EXPECT_EQ(layout.fMinHeight, 40.0f);
  EXPECT_EQ(layout.fMaxVisibleLines, 5.0f);
  EXPECT_EQ(editor->iSizeChangedId, 9);

  editor->SetSizeLimits(false, 9, 400, 0, 100, 0, 0, true);
  EXPECT_EQ(editor->iSizeChangedId, 0);
  // Without growing, the width of 400 is fixed and the vertical bar takes its share of it. The id
  // is dropped as well, since a fixed editor has no size change to report.
  EXPECT_EQ(layout.fWrapWidth, 400.0f - editor->GetVerticalBarThickness());
}

TEST_F(EditorTest, AFixedEditorNarrowerThanFiftyStillLaysOutFifty) {
  RGUIEditTextMultiline* editor = Make(u"some words that wrap", 40, 100);
  editor->Update();
  editor->GetContent()->LayoutIfDirty();
  // The minimum content width of 50 wins over the editor's 40, so the lines end up wider than the
  // box that shows them.
  EXPECT_EQ(editor->GetLayout().fWrapWidth, 50.0f);
  EXPECT_GE(editor->GetLayout().GetWidth(), 50.0f);
}

TEST_F(EditorTest, MinimumHeightAndBackgroundSettersDoNothingWhenUnchanged) {
  RGUIEditTextMultiline* editor = Make(u"", 300, 200);
  editor->SetMinHeight(300);
  EXPECT_EQ(editor->iHeight, 300);
  // The flag is lowered by hand, so that it would show at once if the repeated call asked for a
  // new layout.
  editor->bNeedsLayout = false;
  editor->SetMinHeight(300);
  EXPECT_FALSE(editor->bNeedsLayout);

  editor->SetShowBackground(false);
  EXPECT_FALSE(editor->GetShowBackground());
  editor->bNeedsLayout = false;
  editor->SetShowBackground(false);
  EXPECT_FALSE(editor->bNeedsLayout);
}

// ---- Notifications and activation ----

TEST_F(EditorTest, IdsGoToTheReceiverWithOrWithoutSender) {
  Receiver receiver;
  // The four ids are text change, selection change, activation and deactivation, in this order.
  // Four different numbers make a mix-up visible in the recorded posts.
  auto* editor = new RGUIEditTextMultiline(5, 6, 7, 8, &receiver, true);
  owned_.push_back(editor);
  editor->SetSize(600, 300);
  editor->SetText(u"hello world");
  editor->GetContent()->LayoutIfDirty();
  editor->SetActivated(true, nullptr, true, false);
  RInput::DeliverQueuedMessages();
  receiver.posts.clear();
  // A caret move as the key handling makes it: move, then report.
  editor->GetContent()->MoveCaret(RGUITextMultilineContent::kMoveNextStop);
  editor->GetContent()->NotifySelectionChange(false);
  editor->SetActivated(false, nullptr, true, false);
  RInput::DeliverQueuedMessages();
  using Post = std::pair<int, RGUIControl*>;
  // The selection report comes without a sender and the deactivation report with the editor.
  // Nothing is posted under 5, as the text did not change.
  EXPECT_EQ(receiver.posts, (std::vector<Post>{{6, nullptr}, {8, editor}}));

  receiver.posts.clear();
  editor->SetActivated(true, nullptr, true, false);
  RInput::DeliverQueuedMessages();
  // On activation the owner hears of the activation first and of the caret second, so it can get
  // ready before it follows the caret.
  EXPECT_EQ(receiver.posts, (std::vector<Post>{{7, editor}, {6, nullptr}}));
}

TEST_F(EditorTest, ReadOnlyRefusesActivationAndEndsIt) {
  RGUIEditTextMultiline* editor = Make(u"text");
  editor->SetActivated(true, nullptr, true, false);
  ASSERT_TRUE(editor->bActivated);
  editor->SetReadOnly(true);
  EXPECT_FALSE(editor->bActivated);
  // Even an activation by user input is refused, and the caller learns of it from the return
  // value.
  EXPECT_FALSE(editor->SetActivated(true, nullptr, true, true));
  EXPECT_FALSE(editor->bActivated);
  editor->SetReadOnly(false);
  editor->SetActivated(true, nullptr, true, false);
  EXPECT_TRUE(editor->bActivated);
}

TEST_F(EditorTest, APressOutsideTheContentPutsTheCaretAtTheEnd) {
  RGUIEditTextMultiline* editor = Make(u"hello", 600, 300);
  editor->Update();
  // Activation by user input places the caret from the stored pointer position. This one lies
  // outside, so the caret goes to the end of "hello", 5, and not to the character nearest the
  // point.
  SetLastPointerPosition(-50, -50);
  editor->SetActivated(true, nullptr, true, true);  // by user input
  EXPECT_EQ(State().GetCaretPosition(), 5);
  EXPECT_FALSE(HasTextSelection());
}

TEST_F(EditorTest, AutoScrollStepsStayBetweenOneAndSeven) {
  std::u16string text;
  for (int i = 0; i < 200; ++i) text += u"line\n";
  RGUIEditTextMultiline* editor = Make(text, 600, 300);
  editor->SetActivated(true, nullptr, true, false);
  for (int i = 0; i < 3; ++i) editor->Update();
  RGUIScrollBarV* bar = editor->GetVBar();
  ASSERT_NE(bar, nullptr);
  // At least 100 units of room keep the end of the scroll range from cutting a step short, which
  // would look like a wrong speed.
  ASSERT_GT(bar->GetTotal(), bar->GetPageSize() + 100);
  // Zone height 60 at both edges of the 300-unit editor.
  struct Case {
    float pointerY, pressY, start, delta;
  };
  // The lower zone starts at 300 - 60 = 240: 241 is just inside and moves 1, 260 moves 4, and
  // points far beyond stop at 7. The upper zone mirrors this with negative steps, and those rows
  // start at 50 to leave room to scroll up.
  const Case cases[] = {
      {241, 100, 0, 1},    {260, 100, 0, 4},   {400, 100, 0, 7},  {2000, 100, 0, 7},
      {59, 150, 50, -1},   {-500, 150, 50, -7}, {150, 100, 50, 0},
      {270, 280, 0, 0},  // the press itself lay in the zone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointerY);
    editor->SetScrollPositionImmediate(0, c.start);
    State().SetPressDragSelecting(true);
    // The press point is kept in scrolled coordinates, so the scroll start is added: a press at
    // 150 with the view at 50 is stored as 200.
    State().SetPressPoint({10, c.pressY + c.start});
    SetLastPointerPosition(10, c.pointerY);
    editor->AutoScrollWhileDragging();
    EXPECT_NEAR(editor->GetVerticalScrollPosition() - c.start, c.delta, 1e-3);
  }
  // The edit state is shared by all editors, so a drag flag left on would carry over into later
  // tests.
  State().SetPressDragSelecting(false);
}

TEST_F(EditorTest, ADestroyedEditorLeavesNoCaretForTheNext) {
  RGUIEditTextMultiline* a = Make(u"hello world");
  a->GetContent()->LayoutIfDirty();
  a->SetActivated(true, nullptr, true, false);
  a->GetContent()->SetCaretPosition(4);
  a->GetContent()->SelectRange(1, 4, RColorRGBA{255, 255, 150, 200});
  a->SetActivated(false, nullptr, true, false);
  ASSERT_EQ(State().GetLastContent(), a->GetContent());
  // The test deletes this editor itself. Left in owned_, it would be deleted a second time in
  // TearDown.
  std::erase(owned_, a);
  delete a;
  EXPECT_EQ(State().GetLastContent(), nullptr);

  // An active one goes too: the shared controls are detached first.
  RGUIEditTextMultiline* b = Make(u"hello world");
  b->SetActivated(true, nullptr, true, false);
  b->GetContent()->SelectRange(0, 3, RColorRGBA{255, 255, 150, 200});
  std::erase(owned_, b);
  delete b;
  EXPECT_EQ(State().GetEditedContent(), nullptr);
  // The caret control is shared and outlives any editor. It must have no parent by now, or it
  // would still point into the destroyed one.
  EXPECT_EQ(State().GetCaretControl()->GetParent(), nullptr);

  RGUIEditTextMultiline* c = Make(u"hello world");
  c->SetActivated(true, nullptr, true, false);
  // The new editor starts at 0 with no selection, and neither the caret at 4 nor the ranges of the
  // two destroyed editors come through the shared state.
  EXPECT_EQ(State().GetCaretPosition(), 0);
  EXPECT_FALSE(HasTextSelection());
}

TEST_F(EditorTest, TheFactoryMakesAndClonesEditorsAndContents) {
  RGUIControl* made = CreateControlByType(42, true);
  ASSERT_NE(made, nullptr);
  owned_.push_back(made);
  ASSERT_TRUE(made->IsEditTextMultiline());
  auto* editor = static_cast<RGUIEditTextMultiline*>(made);
  Receiver receiver;
  editor->pReceiver = &receiver;
  editor->iTextChangedId = 3;
  editor->SetText(u"cloned");
  editor->SetAllowedChars(u"cdelno");
  RGUIControl* clone = RGUIControl::Clone(editor);
  ASSERT_NE(clone, nullptr);
  owned_.push_back(clone);
  auto* copy = static_cast<RGUIEditTextMultiline*>(clone);
  EXPECT_EQ(std::u16string(copy->GetText()), u"cloned");
  EXPECT_EQ(copy->iTextChangedId, 3);
  // The clone takes the text, the ids and the allowed characters but not the receiver, so its
  // maker has to connect it before any notification can arrive.
  EXPECT_EQ(copy->pReceiver, nullptr);
  EXPECT_EQ(copy->GetAllowedChars(), u"cdelno");
  // One child, as cloning must not add a copied content beside the one the new editor already has.
  EXPECT_EQ(copy->GetChildCount(), 1);
}

}  // namespace
