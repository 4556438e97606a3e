// The editor's input as a user gives it: pointer and key records pushed
// through the input ring and dispatched the way the frame tick does, with
// the injected clock, the memory clipboard and the soft-keyboard flag.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RClipboardText.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RFontPickerMenu.h"
#include "gui/core/RPointerState.h"
#include "render/RFont.h"
#include "render/RSpriteTextFormat.h"
#include "text/RClipboard.h"
#include "text/RGUIEditSelector.h"
#include "text/RGUIEditTextCursor.h"
#include "gui/core/RGUIScrollBar.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RSoftKeyboardHandler.h"
#include "text/RTextEditState.h"
#include "text/RTextFormatUi.h"
#include "text/RTextSetup.h"

namespace {

// These ids are the contract between the editor and its owner. The first two go into the editor's
// constructor in SetUp, followed by 3 for activation and 4. The format id is no constructor
// argument and is set on its field afterwards.
constexpr int kTextChanged = 1;
constexpr int kSelectionChanged = 2;
constexpr int kFormatChanged = 5;

// Keeps the ids in the order they arrive, so a test can count what one step posted. The counts
// mean something only if posts was cleared just before that step.
class Receiver : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl*, void*, void*) override {
    posts.push_back(id);
    return true;
  }
  int Count(int id) const { return static_cast<int>(std::count(posts.begin(), posts.end(), id)); }
  std::vector<int> posts;
};

class EditorInputTest : public GuiTest {
 protected:
  // The font families are loaded once and shared by the whole suite, then dropped after its last
  // test. No single test may delete them.
  static void SetUpTestSuite() {
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  static void TearDownTestSuite() { RFont::DeleteAllFamilies(); }

  void SetUp() override {
    GuiTest::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
    RClipboardText::Install(&clipboard);
    RSpriteTextFormat none;
    // RClipboard is reached through static calls, so what one test copies would still be stored
    // for the next. Each test starts by overwriting it.
    RClipboard::SetTextWithFormat(u"", none);
    GetSoftKeyboardHandler().Clear();
    SetActiveTouchCount(1);
    root = new TestControl();
    root->SetSize(800, 600);
    receiver = new Receiver();
    editor = new RGUIEditTextMultiline(kTextChanged, kSelectionChanged, 3, 4, receiver, true);
    editor->iFormatChangedId = kFormatChanged;
    // The editor covers x 100 to 500 and y 100 to 300 of the 800 by 600 root. Tests that press
    // outside it, at (700, 500) or (650, 480), rely on these numbers.
    editor->SetPosition(100, 100);
    editor->SetSize(400, 200);
    root->AddChild(editor);
    // DispatchPending hands each record to this callback, which sends it through the whole control
    // tree. The lambda captures the fixture, so it must be gone before root is deleted.
    app.onEvent = [this](const RInputEvent& event) {
      root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
  }
  // The order matters. The callback goes first because it uses root, and the clipboard is
  // uninstalled because it is a member that dies with the fixture. The tree goes before the
  // receiver, to which the editor holds a plain pointer.
  void TearDown() override {
    app.onEvent = nullptr;
    RTextFormatUi::Reset();
    RClipboardText::Install(nullptr);
    delete root;
    delete receiver;
    GuiTest::TearDown();
  }

  RGUITextMultilineContent* Content() { return editor->GetContent(); }
  static RTextEditState& State() { return RTextEditState::GetInstance(); }

  // Gives every test the same start: text laid out, editor active, nothing selected, caret at 0
  // and no posts recorded. Messages still waiting in the queue are not delivered here, so a test
  // that counts queued notifications has to deliver them and clear posts again itself.
  void Activate(const std::u16string& text) {
    editor->SetText(text.c_str());
    editor->Update();
    editor->SetActivated(true, nullptr, true, false);
    editor->Update();
    State().ClearSelection();
    Content()->SetCaretPosition(0);
    receiver->posts.clear();
  }

  void Dispatch(RInputEvent event) {
    // The stamp comes from the injected clock, so the AdvanceClock calls between two records are
    // exactly the interval the editor sees. The record is taken by value, which lets a caller send
    // the same one again.
    event.tTime = RAppClock::GetFrameTime();
    // A failed push leaves only this helper, not the calling test, which then runs on with the
    // event undelivered. Look here first when later expectations fail as well.
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }
  // The tests use 513 as the press, 512 as the move and 514 as the release. The stored pointer
  // position is set as well as the record's own, since activation and auto-scroll read the stored
  // one.
  void Pointer(uint32_t message, float x, float y) {
    SetLastPointerPosition(x, y);
    RInputEvent e;
    e.uMessage = message;
    e.fX = e.fRawX = x;
    e.fY = e.fRawY = y;
    e.bHasPosition = true;
    Dispatch(e);
  }
  // Sends the key-down record alone, without the character record that typing would bring. Key(66,
  // true) therefore tests the shortcut and can never insert a letter.
  void Key(uint32_t code, bool ctrl = false, bool shift = false) {
    RInputEvent e;
    e.uMessage = 256;
    e.uParam = code;
    e.bControl = ctrl;
    e.bShift = shift;
    Dispatch(e);
  }
  // Sends one record per UTF-16 unit, so a character beyond U+FFFF would arrive as two halves.
  // Tests of such characters build their record themselves.
  void Type(const std::u16string& text) {
    for (char16_t c : text) {
      RInputEvent e;
      e.uMessage = 258;
      e.uParam = c;
      e.sText = std::u16string(1, c);
      Dispatch(e);
    }
  }
  // The screen point of a character position's caret, a little inside the
  // line.
  RPointF ScreenPointOf(int position) {
    const RTextLayoutBase& layout = Content()->layout;
    const RTextPlace place = RTextCaretNav::PlaceOf(layout, static_cast<uint32_t>(position));
    const float x = RTextCaretNav::XOf(layout, place, layout.GetWidth());
    // The line has to be in the layout already, because the lookup result is used directly. Call
    // this only after Activate, with a position inside the text.
    const auto& line = layout.mpLines.find(static_cast<uint32_t>(place.line))->second;
    const RRectF r = Content()->GetScreenRect(true, false);
    // Layout coordinates are relative to the content, so its screen corner is added. A line at y
    // 20 that is 30 high gives top + 35, its middle, and the extra unit in x keeps the point on
    // the right side of the caret position.
    return {r.left + x + 1, r.top + line.y + line.height / 2};
  }
  std::u16string Text() { return editor->GetText(); }

  RMemoryClipboard clipboard;
  TestControl* root = nullptr;
  Receiver* receiver = nullptr;
  RGUIEditTextMultiline* editor = nullptr;
};

TEST_F(EditorInputTest, ATapPlacesTheCaretAndRaisesTheKeyboardRequest) {
  // Past any raise an earlier test made on its own clock.
  AdvanceClock(100000);
  Activate(u"hello world");
  // Activation may have raised the keyboard itself. Clearing the flag here makes the tap the only
  // thing that can set it before the check.
  GetSoftKeyboardHandler().Clear();
  AdvanceClock(300);  // the request is raised at most every 250 ms
  const RPointF p = ScreenPointOf(6);
  Pointer(513, p.x, p.y);
  AdvanceClock(100);
  // The release lies 3 units from the press, well below the 15 that would make it a drag, so a
  // slightly unsteady finger still counts as a tap.
  Pointer(514, p.x + 3, p.y);
  EXPECT_EQ(State().GetCaretPosition(), 6);
  EXPECT_FALSE(HasTextSelection());
  EXPECT_TRUE(GetSoftKeyboardHandler().IsRaised());
  EXPECT_EQ(receiver->Count(kTextChanged), 0);
}

// The cases sit on both sides of the threshold, 14 and 16 units, and check that the distance
// counts in either direction. Position 12 lies far enough inside the text to drag left as well as
// right.
TEST_F(EditorInputTest, ASideDragOfMoreThanFifteenUnitsSelects) {
  struct Case {
    float dx;
    bool selects;
  } cases[] = {{14, false}, {16, true}, {-16, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    Activate(u"a sentence long enough to drag over");
    const RPointF p = ScreenPointOf(12);
    Pointer(513, p.x, p.y);
    AdvanceClock(50);
    Pointer(512, p.x + c.dx, p.y);
    EXPECT_EQ(HasTextSelection(), c.selects);
    Pointer(514, p.x + c.dx, p.y);
    // Checked again after the release, since letting go must neither drop the selection nor make
    // one out of a movement that was too short.
    EXPECT_EQ(HasTextSelection(), c.selects);
    // The next case presses at the same point. Without this long pause its press could be taken as
    // the second half of a double click.
    AdvanceClock(1000);
  }
}

// Position 5 is the "w" of "two", which covers 4 to 6, so the word selection starts at 4 and is 3
// long. The second press comes 60 + 100 = 160 ms after the first.
TEST_F(EditorInputTest, ADoubleClickSelectsAWordAndAQuickReleaseKeepsIt) {
  Activate(u"one two three");
  const RPointF p = ScreenPointOf(5);
  Pointer(513, p.x, p.y);
  AdvanceClock(60);
  Pointer(514, p.x, p.y);
  AdvanceClock(100);
  Pointer(513, p.x, p.y);  // the second press is the double click
  EXPECT_EQ(GetTextSelectionStart(), 4);
  EXPECT_EQ(GetTextSelectionLength(), 3);
  AdvanceClock(100);
  // A press and a quick release normally put the caret down and clear the selection. After a
  // double click the release must not do that, or the word would be lost as soon as the button
  // came up.
  Pointer(514, p.x, p.y);
  EXPECT_EQ(GetTextSelectionStart(), 4);
  EXPECT_EQ(GetTextSelectionLength(), 3);
}

// The shortcut and the command differ when nothing is selected: Ctrl+B does nothing at all, while
// command -321 keeps a bold that the next typed character takes.
TEST_F(EditorInputTest, ControlBActsOnASelectionAndTheBoldCommandSetsAPendingBold) {
  Activate(u"plain words");
  Key(66, true);
  EXPECT_FALSE(editor->GetBoldAt(0));
  EXPECT_FALSE(State().IsPending());
  EXPECT_EQ(receiver->Count(kFormatChanged), 0);

  // The second argument is the end, not included: 0 to 5 covers "plain", so position 4 turns bold
  // and 6 stays as it was.
  Content()->SelectRange(0, 5, Content()->GetDefaultSelectionColor());
  Key(66, true);
  EXPECT_TRUE(editor->GetBoldAt(0));
  EXPECT_TRUE(editor->GetBoldAt(4));
  EXPECT_FALSE(editor->GetBoldAt(6));
  // The change is reported, so that the owner keeps it.
  EXPECT_EQ(receiver->Count(kFormatChanged), 1);
  // A format change has its own id and must not be reported as a text change, because the
  // characters are the same.
  EXPECT_EQ(receiver->Count(kTextChanged), 0);

  State().ClearSelection();
  // Position 11 is the end of "plain words". The "!" therefore lands at 11, where the pending bold
  // has to show.
  Content()->SetCaretPosition(11);
  editor->OnCommand(-321, nullptr, nullptr, nullptr);
  EXPECT_TRUE(State().IsPending());
  Type(u"!");
  EXPECT_TRUE(editor->GetBoldAt(11));
}

TEST_F(EditorInputTest, CopyAndPasteKeepFormatsOnlyForTheProgramsOwnText) {
  Activate(u"bold rest");
  editor->SetBoldRange(true, 0, 4);
  Content()->SelectRange(0, 4, Content()->GetDefaultSelectionColor());
  Key(67, true);  // Ctrl+C
  std::u16string taken;
  RSpriteTextFormat runs;
  // Reads back the program's own record of the copy, the text together with its format runs. The
  // paste below takes its bold from this record.
  RClipboard::GetStoredFormat(taken, runs);
  EXPECT_EQ(taken, u"bold");

  State().ClearSelection();
  Content()->SetCaretPosition(9);
  Key(86, true);  // Ctrl+V: the text arrives as a posted message
  // The pasted text is not there until the queue is delivered. Then "bold" stands at 9 to 12, so
  // the bold at 10 belongs to the pasted copy and not to the original at 0.
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(Text(), u"bold restbold");
  EXPECT_TRUE(editor->GetBoldAt(10));
  EXPECT_GE(receiver->Count(kTextChanged), 1);

  // Text another program put there after ours: our kept formats do not
  // belong to it.
  RSpriteTextFormat other;
  other.SetItalic(true, 0, 2);
  // The kept text "xy" now differs from the "plain" on the clipboard. Its italic serves as a
  // marker: if the kept formats were used without comparing the texts, position 5 would come out
  // italic.
  RClipboard::SetTextWithFormat(u"xy", other);
  clipboard.PutText("plain");
  Content()->SetCaretPosition(5);
  Key(86, true);
  EXPECT_EQ(Text(), u"bold plainrestbold");
  EXPECT_FALSE(editor->GetItalicAt(5));
  EXPECT_FALSE(editor->GetBoldAt(5));
}

TEST_F(EditorInputTest, ControlXCutsAndOnlyRealEditsReportATextChange) {
  Activate(u"cut me");
  // Moves, unlisted keys and Ctrl+Z change nothing and report nothing.
  Key(39);
  Key(40);
  Key(90, true);  // Ctrl+Z is not the editor's
  Key(45);        // Insert
  EXPECT_EQ(receiver->Count(kTextChanged), 0);
  // The arrow keys do report a caret move, which shows that the silence on the text id is a real
  // distinction and not a dead receiver.
  EXPECT_GE(receiver->Count(kSelectionChanged), 1);

  // The range 0 to 4 takes in the space after "cut", so "me" is left and the clipboard receives
  // "cut " with its trailing space.
  Content()->SelectRange(0, 4, Content()->GetDefaultSelectionColor());
  Key(88, true);
  EXPECT_EQ(Text(), u"me");
  EXPECT_EQ(receiver->Count(kTextChanged), 1);
  std::string system;
  bool present = false;
  clipboard.TakeText(system, present);
  EXPECT_EQ(system, "cut ");
}

// Each row starts from a fresh activation with its own caret. Tab in "ab" at 1 inserts three
// spaces, so the caret goes to 1 + 3 = 4. Delete before "e" and its combining accent removes both
// units with one key, since they form one visible character.
TEST_F(EditorInputTest, KeyTable) {
  struct Case {
    const char* what;
    std::u16string text;
    int caret;
    std::vector<std::pair<uint32_t, bool>> keys;  // code, Ctrl
    std::u16string expected;
    int expectedCaret;
  } cases[] = {
      {"tab", u"ab", 1, {{9, false}}, u"a   b", 4},
      {"enter", u"ab", 1, {{13, false}}, u"a\nb", 2},
      {"ctrl+enter passes", u"ab", 1, {{13, true}}, u"ab", 1},
      {"backspace at start", u"ab", 0, {{8, false}}, u"ab", 0},
      {"delete at end", u"ab", 2, {{46, false}}, u"ab", 2},
      {"delete a cluster", u"e\u0301x", 0, {{46, false}}, u"x", 0},
      {"home end", u"abc", 1, {{35, false}}, u"abc", 3},
      {"up on empty", u"", 0, {{38, false}}, u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Activate(c.text);
    Content()->SetCaretPosition(c.caret);
    for (const auto& [code, ctrl] : c.keys) Key(code, ctrl);
    EXPECT_EQ(Text(), c.expected);
    EXPECT_EQ(State().GetCaretPosition(), c.expectedCaret);
    // Exactly one report per key that changed the text and none otherwise. Backspace at the start
    // and Delete at the end are handled keys, yet they must stay silent.
    EXPECT_EQ(receiver->Count(kTextChanged), c.text == c.expected ? 0 : 1);
  }
}

TEST_F(EditorInputTest, TextReplacementOutsideTheTextIsIgnored) {
  Activate(u"hello");
  RInputEvent e;
  e.uMessage = 99;
  // The two ids are the first and last character to replace, both included: 1 to 3 is "ell", and
  // "ipp" in its place gives "hippo". The caret goes behind the new text, 1 + 3 = 4.
  e.iId1 = 1;
  e.iId2 = 3;
  e.sText = u"ipp";
  Dispatch(e);
  EXPECT_EQ(Text(), u"hippo");
  EXPECT_EQ(State().GetCaretPosition(), 4);
  e.iId1 = 4;
  // The last character of "hippo" has index 4, so 5 is the first index that is refused. A bad
  // range is dropped whole, not cut down to the part that fits.
  e.iId2 = 5;  // past the end
  Dispatch(e);
  e.iId1 = -1;
  e.iId2 = 0;
  Dispatch(e);
  EXPECT_EQ(Text(), u"hippo");
  EXPECT_EQ(receiver->Count(kTextChanged), 1);
}

// In "alpha beta gamma delta" the selection starts as "beta", 6 to 10. Moving its end to 16 gives
// "beta gamma", 10 long, and moving its start to 0 afterwards gives 0 to 16.
TEST_F(EditorInputTest, DraggingTheEndHandleMovesTheSelectionEnd) {
  Activate(u"alpha beta gamma delta");
  Content()->SelectRange(6, 10, Content()->GetDefaultSelectionColor());
  State().PositionEditControls(Content());
  RGUIEditSelector* end = State().GetEndHandle();
  const RPointF from = ScreenPointOf(10);
  const RPointF to = ScreenPointOf(16);
  float press[2] = {from.x, from.y};
  // The handles talk to the content through commands with a screen point as two floats: 103 press,
  // 104 drag and 105 release for the end handle, 100 to 102 in the same order for the start
  // handle.
  Content()->OnCommand(103, end, press, nullptr);
  float drag[2] = {to.x, to.y};
  EXPECT_TRUE(Content()->OnCommand(104, end, drag, nullptr));
  Content()->OnCommand(105, end, drag, nullptr);
  EXPECT_EQ(GetTextSelectionStart(), 6);
  EXPECT_EQ(GetTextSelectionLength(), 10);
  // The release has to end the drag state. The start handle's drag below begins from there, with
  // no handle held.
  EXPECT_FALSE(State().IsDraggingAnyHandle());

  // The start handle drags the other end; the end stays.
  const RPointF start = ScreenPointOf(6);
  float press2[2] = {start.x, start.y};
  Content()->OnCommand(100, State().GetStartHandle(), press2, nullptr);
  const RPointF left = ScreenPointOf(0);
  float drag2[2] = {left.x, left.y};
  Content()->OnCommand(101, State().GetStartHandle(), drag2, nullptr);
  Content()->OnCommand(102, State().GetStartHandle(), drag2, nullptr);
  EXPECT_EQ(GetTextSelectionStart(), 0);
  EXPECT_EQ(GetTextSelectionLength(), 16);
}

TEST_F(EditorInputTest, AFontIdOutsideTheMenuOnlyClearsTheToolBarFlag) {
  Activate(u"fonts");
  // With a single entry in the menu, 9000 is the only valid font id and 9001 is the nearest one
  // outside it.
  State().SetFontMenu({{9000, u"LiberationSerif"}});
  Content()->SelectRange(0, 5, Content()->GetDefaultSelectionColor());
  // A command clears the flag first; the font step must not set anything.
  State().SetToolBarShown(true);
  editor->OnCommand(9001, nullptr, nullptr, nullptr);
  EXPECT_FALSE(State().IsToolBarShown());
  EXPECT_EQ(std::u16string(editor->GetFontNameAt(0)), u"LiberationSans");
  EXPECT_EQ(receiver->Count(kFormatChanged), 0);

  editor->OnCommand(9000, nullptr, nullptr, nullptr);
  // Delivering the queue lets the format report reach the receiver before it is counted.
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(std::u16string(editor->GetFontNameAt(0)), u"LiberationSerif");
  EXPECT_EQ(receiver->Count(kFormatChanged), 1);
}

TEST_F(EditorInputTest, PopUpCommandsReachTheFormatUiAndAPressOutsideDeactivates) {
  // The lambda captures nothing, so the list it fills has to be static. A static list outlives the
  // test body, which is why it is cleared first.
  static std::vector<int> opened;
  opened.clear();
  RTextFormatUi::Table ui;
  ui.openPopup = [](RGUIEditTextMultiline*, int32_t command, RGUIControl*) {
    opened.push_back(command);
    return true;
  };
  RTextFormatUi::Install(ui);
  Activate(u"menus");
  // Each of these commands must arrive at the format table once, in order and with its id
  // unchanged. The editor only passes them on, and the table decides what opens.
  for (int id : {-297, -300, -303, -304, -311, -312, -315, -318}) {
    editor->OnCommand(id, nullptr, nullptr, nullptr);
  }
  EXPECT_EQ(opened, (std::vector<int>{-297, -300, -303, -304, -311, -312, -315, -318}));
  // While a colour bar is open, presses are the bar's.
  EXPECT_TRUE(State().IsToolBarShown());
  // The point is outside the editor, so this press would normally end the editing. The tool-bar
  // flag holds it back until -299 clears it, and the same press below then does deactivate.
  Pointer(513, 700, 500);
  EXPECT_TRUE(editor->bActivated);
  editor->OnCommand(-299, nullptr, nullptr, nullptr);  // the bar closed

  Pointer(513, 700, 500);
  EXPECT_FALSE(editor->bActivated);
}

// A tool bar registered as a companion takes presses without ending the
// editing; the set holds it once; deactivation forgets it.
TEST_F(EditorInputTest, APressOnACompanionKeepsTheEditing) {
  // The bar covers x 600 to 750 and y 450 to 510, clear of the editor, so (650, 480) hits the bar
  // alone. It is a child of root, not of the editor, which only records it as a companion.
  auto* bar = new TestControl();
  bar->SetPosition(600, 450);
  bar->SetSize(150, 60);
  root->AddChild(bar);
  Activate(u"companions");
  editor->AddCompanionControl(bar);
  editor->AddCompanionControl(bar);
  editor->AddCompanionControl(nullptr);
  EXPECT_EQ(editor->EditAttachedControls(), (std::set<RGUIControl*>{bar}));

  Pointer(513, 650, 480);
  Pointer(514, 650, 480);
  EXPECT_TRUE(editor->bActivated);

  // Hidden, it is no longer a place to press.
  bar->SetVisible(false);
  Pointer(513, 650, 480);
  EXPECT_FALSE(editor->bActivated);
  EXPECT_FALSE(editor->HasEditAttachedControls());
}

}  // namespace

namespace {

TEST_F(EditorInputTest, TheCaretIsScrolledIntoViewWithAMargin) {
  std::u16string text;
  for (int i = 0; i < 60; ++i) text += u"line\n";
  Activate(text);
  for (int i = 0; i < 3; ++i) editor->Update();
  ASSERT_EQ(editor->GetVerticalScrollPosition(), 0);
  // Down to a middle line moves the view along.
  for (int i = 0; i < 30; ++i) Key(40);
  editor->Update();
  const RGUIEditTextCursor* caret = State().GetCaretControl();
  // Both edges are measured in the scrolled space. With a scroll of 500 and a page of 200 the view
  // ends at 700, so the caret must end at 680 or above, give or take the half unit allowed for
  // rounding.
  const float caretBottom = Content()->iRelativeY + caret->GetTargetY() + caret->iHeight;
  const float viewBottom = editor->GetVerticalScrollPosition() + editor->GetVBar()->GetPageSize();
  EXPECT_GT(editor->GetVerticalScrollPosition(), 0);
  EXPECT_LE(caretBottom, viewBottom + 0.5f);
  EXPECT_GE(viewBottom - caretBottom, 19.5f);  // the margin below the caret
}

}  // namespace

namespace {

// The font button opens the picker with the shared font menu, ids from
// 9000, the editor as receiver and -99 as its close id.
TEST_F(EditorInputTest, TheFontCommandOpensThePickerWithTheSharedMenu) {
  static std::vector<std::pair<int32_t, int32_t>> calls;
  calls.clear();
  // The hook takes the place of the real menu. It records the first id and the close id and fills
  // the map it is given by reference, which must then show up as the shared font menu.
  SetFontPickerMenuHook([](RGUIControl*, std::map<int32_t, std::u16string>& items, int32_t first,
                           RInput*, int32_t closeId, int32_t) {
    calls.push_back({first, closeId});
    items = {{first, u"LiberationSerif"}};
  });
  Activate(u"fonts");
  editor->OnCommand(-301, nullptr, nullptr, nullptr);
  // The hook is global and has to be removed, or later tests would get this stub instead of the
  // picker.
  SetFontPickerMenuHook(nullptr);
  EXPECT_EQ(calls, (std::vector<std::pair<int32_t, int32_t>>{{9000, -99}}));
  EXPECT_EQ(State().GetFontMenu().at(9000), u"LiberationSerif");
}

}  // namespace

namespace {

// A press taken by a control above the editor (the format button) leaves
// its release to the editor: the selection to be formatted stays.
TEST_F(EditorInputTest, AReleaseWithoutItsPressKeepsTheSelection) {
  Activate(u"format these words");
  Content()->SelectRange(7, 12, Content()->GetDefaultSelectionColor());
  const RPointF p = ScreenPointOf(2);
  AdvanceClock(1000);
  // Position 2 lies outside the selected "these", 7 to 12. A full tap there would clear the
  // selection, as the second half shows, so a release alone must not be treated as the end of a
  // tap.
  Pointer(514, p.x, p.y);
  EXPECT_TRUE(HasTextSelection());
  EXPECT_EQ(GetTextSelectionStart(), 7);
  // A press and release of the editor's own still clear it.
  Pointer(513, p.x, p.y);
  AdvanceClock(100);
  Pointer(514, p.x, p.y);
  EXPECT_FALSE(HasTextSelection());
}

}  // namespace

namespace {

// A character record that carries only its code point (no text) is
// inserted whole; a value that is no character inserts nothing.
TEST_F(EditorInputTest, ACodePointOnlyCharacterIsInsertedWhole) {
  // The values check that nothing is cut to 16 bits: 0x10008 would shrink to 8 and 0x1007F to
  // 0x7F, both control codes. 0xD800 is half of a surrogate pair and 0x110000 is one past the last
  // code point, so neither is a character.
  const struct {
    uint32_t codePoint;
    std::u16string expected;
  } cases[] = {
      {u'x', u"abx"},
      {0x1F600, u"ab\U0001F600"},
      {0x10008, u"ab\U00010008"},  // not a Backspace
      {0x1007F, u"ab\U0001007F"},  // not a Delete
      {0xD800, u"ab"},
      {0x110000, u"ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePoint);
    Activate(u"ab");
    Content()->SetCaretPosition(2);
    RInputEvent e;
    e.uMessage = 258;
    e.uParam = c.codePoint;
    Dispatch(e);
    EXPECT_EQ(Text(), c.expected);
    // Positions count UTF-16 units. An emoji takes two, so the caret moves from 2 to 4, while "x"
    // moves it to 3.
    EXPECT_EQ(State().GetCaretPosition(), static_cast<int>(c.expected.size()));
  }
}

// Every key that moves the caret or the selection reports it, so that an
// owner following the caret (the map editor) sees each move; keys that
// move nothing report nothing.
TEST_F(EditorInputTest, EveryCaretOrSelectionKeyReportsTheMove) {
  // Three lines whose first letters match, so that vertical moves keep the
  // column whatever the font: 0-6 "abc def", 8-16 "abc defgh", 18-21 "abcd".
  const std::u16string text = u"abc def\nabc defgh\nabcd";
  // Every row starts at 10, column 2 of the middle line, which begins at 8. Up therefore gives 0 +
  // 2 = 2 and Down 18 + 2 = 20, Shift+Up selects 2 to 10, and Ctrl+Right goes to the next word at
  // 12. The rows that report nothing must leave the caret at 10.
  struct Case {
    const char* what;
    uint32_t key;
    bool ctrl, shift, alt;
    int caret;
    int selStart, selLength;  // selLength 0: no selection
    bool reports;
  } cases[] = {
      {"Home", 36, false, false, false, 8, 0, 0, true},
      {"End", 35, false, false, false, 17, 0, 0, true},
      {"Shift+Home", 36, false, true, false, 8, 8, 2, true},
      {"Shift+End", 35, false, true, false, 17, 10, 7, true},
      {"Left", 37, false, false, false, 9, 0, 0, true},
      {"Right", 39, false, false, false, 11, 0, 0, true},
      {"Shift+Left", 37, false, true, false, 9, 9, 1, true},
      {"Shift+Right", 39, false, true, false, 11, 10, 1, true},
      {"Ctrl+Left", 37, true, false, false, 8, 0, 0, true},
      {"Ctrl+Right", 39, true, false, false, 12, 0, 0, true},
      {"Ctrl+Shift+Left", 37, true, true, false, 8, 8, 2, true},
      {"Ctrl+Shift+Right", 39, true, true, false, 12, 10, 2, true},
      {"Up", 38, false, false, false, 2, 0, 0, true},
      {"Down", 40, false, false, false, 20, 0, 0, true},
      {"Shift+Up", 38, false, true, false, 2, 2, 8, true},
      {"Shift+Down", 40, false, true, false, 20, 10, 10, true},
      {"Ctrl+A", 65, true, false, false, 22, 0, 22, true},
      {"Ctrl+Up", 38, true, false, false, 10, 0, 0, false},
      {"Alt+Left", 37, false, false, true, 10, 0, 0, false},
      {"Alt+Right", 39, false, false, true, 10, 0, 0, false},
      {"Alt+Up", 38, false, false, true, 10, 0, 0, false},
      {"Alt+Down", 40, false, false, true, 10, 0, 0, false},
      {"Ctrl+Insert", 45, true, false, false, 10, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Activate(text);
    Content()->SetCaretPosition(10);
    RInput::DeliverQueuedMessages();
    // Activating and placing the caret can post notifications of their own. They are delivered and
    // thrown away so that only the key under test is counted.
    receiver->posts.clear();
    RInputEvent e;
    e.uMessage = 256;
    e.uParam = c.key;
    e.bControl = c.ctrl;
    e.bShift = c.shift;
    e.bAlt = c.alt;
    Dispatch(e);
    RInput::DeliverQueuedMessages();
    EXPECT_EQ(State().GetCaretPosition(), c.caret);
    EXPECT_EQ(HasTextSelection(), c.selLength > 0);
    if (c.selLength > 0) {
      EXPECT_EQ(GetTextSelectionStart(), c.selStart);
      EXPECT_EQ(GetTextSelectionLength(), c.selLength);
    }
    // Asks only whether a report came, not how many, so a key that reports twice for one move
    // would still pass.
    EXPECT_EQ(receiver->Count(kSelectionChanged) > 0, c.reports);
    EXPECT_EQ(receiver->Count(kTextChanged), 0);
    EXPECT_EQ(Text(), text);
  }
}

}  // namespace

namespace {

// The x of a character's caret in the laid-out text.
float XOfPosition(const RTextLayoutBase& layout, int position) {
  const RTextPlace place = RTextCaretNav::PlaceOf(layout, static_cast<uint32_t>(position));
  return RTextCaretNav::XOf(layout, place, layout.GetWidth());
}

TEST_F(EditorInputTest, AlignmentCommandsPlaceTheTextMarkTheChangeAndReport) {
  const struct {
    int id;
    uint64_t bit;
    int horizontal;  // -1: not this command's
    int vertical;
  } cases[] = {
      {-305, 0x20, 0, -1}, {-306, 0x20, 1, -1}, {-307, 0x20, 2, -1},
      {-308, 0x40, -1, 0}, {-309, 0x40, -1, 1}, {-310, 0x40, -1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Activate(u"short");
    // Start from another alignment than the one asked for.
    editor->SetAlignment(c.horizontal == 0 ? 2 : 0);
    editor->contentAlignV = c.vertical == 0 ? 2 : 0;
    // Clears the marks the set-up may have left, so the exact comparison below shows the command's
    // bit and no other.
    editor->SetUserChanges(0);
    editor->Update();
    RInput::DeliverQueuedMessages();
    receiver->posts.clear();

    EXPECT_TRUE(editor->OnCommand(c.id, nullptr, nullptr, nullptr));
    RInput::DeliverQueuedMessages();
    editor->Update();
    Content()->LayoutIfDirty();
    EXPECT_EQ(editor->GetUserChanges(), c.bit);
    EXPECT_EQ(receiver->Count(kFormatChanged), 1);
    const RTextLayoutBase& layout = Content()->layout;
    if (c.horizontal >= 0) {
      EXPECT_EQ(editor->GetAlignment(), c.horizontal);
      const float left = XOfPosition(layout, 0);
      // The free width is the layout's width less that of "short". With 400 and 100 it is 300, so
      // the text starts at 0, 150 or 300 for alignment 0, 1 or 2.
      const float free = layout.GetWidth() - (XOfPosition(layout, 5) - left);
      EXPECT_NEAR(left, free * c.horizontal / 2, 2.0f);
    } else {
      EXPECT_EQ(editor->contentAlignV, c.vertical);
      const float free = editor->iHeight - Content()->iHeight;
      // With hardly any free height the three vertical alignments would nearly coincide, and the
      // check below could not tell them apart.
      ASSERT_GT(free, 20);
      EXPECT_NEAR(Content()->iRelativeY, free * c.vertical / 2, 0.5f);
    }
  }
}

// The text-height slider: its value, scaled for the screen when the editor
// uses DPI, over the selection; without a selection it waits for typing;
// a sender that is no slider changes nothing.
const RGUIControl* g_slider = nullptr;
// Reports false for a sender it does not know and leaves the value untouched, so a caller may use
// the value only after true.
bool ReadTestSlider(const RGUIControl* slider, float* value) {
  if (slider != g_slider) return false;
  *value = 30;
  return true;
}

TEST_F(EditorInputTest, TheTextHeightCommandTakesTheSlidersValue) {
  TestControl slider;
  TestControl notSlider;
  g_slider = &slider;
  RTextEditState::SetSliderValueReader(&ReadTestSlider);
  RGUIEditTextMultiline* dpiEditor = editor;
  auto* plainEditor =
      new RGUIEditTextMultiline(kTextChanged, kSelectionChanged, 3, 4, receiver, false);
  plainEditor->iFormatChangedId = kFormatChanged;
  plainEditor->SetPosition(100, 100);
  plainEditor->SetSize(400, 200);
  root->AddChild(plainEditor);
  const struct {
    const char* what;
    RGUIEditTextMultiline* target;
    bool selection;
    const RGUIControl* sender;
    float selected;  // the height of position 1 afterwards
    float typed;     // of a letter typed at 0 afterwards, 0: not typed
    bool changes;
  } cases[] = {
      {"dpi editor", dpiEditor, true, &slider, 60, 0, true},
      {"plain editor", plainEditor, true, &slider, 30, 0, true},
      {"no selection", dpiEditor, false, &slider, 23, 60, false},
      {"not a slider", dpiEditor, true, &notSlider, 23, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Activate and Content work on the fixture's editor member, so it is pointed at the row's
    // target. It is set back after the loop.
    editor = c.target;
    Activate(u"height");
    editor->SetTextHeight(23);
    if (c.selection) Content()->SelectRange(0, 3, Content()->GetDefaultSelectionColor());
    editor->SetUserChanges(0);
    RInput::DeliverQueuedMessages();
    receiver->posts.clear();
    // The resolution is raised only around the command. The slider's 30 becomes 30 * 300 / 150 =
    // 60 in the editor that uses DPI and stays 30 in the plain one.
    SetDpi(300, 300);
    editor->OnCommand(-302, const_cast<RGUIControl*>(c.sender), nullptr, nullptr);
    SetDpi(150, 150);
    RInput::DeliverQueuedMessages();
    EXPECT_FLOAT_EQ(editor->GetTextHeightAt(1), c.selected);
    EXPECT_FLOAT_EQ(editor->GetTextHeightAt(4), 23);
    EXPECT_EQ(editor->GetUserChanges(), c.changes ? 0x80u : 0u);
    EXPECT_EQ(receiver->Count(kFormatChanged), c.changes ? 1 : 0);
    if (c.typed > 0) {
      // The letter is typed after the resolution is back at 150 and still comes out 60 high, so
      // the pending height was scaled when the command ran and not when the letter arrived.
      Type(u"z");
      EXPECT_FLOAT_EQ(editor->GetTextHeightAt(0), c.typed);
    }
    // Both editors share one edit state. Ending the editing here keeps a row from starting while
    // the other editor still holds the caret.
    editor->SetActivated(false, nullptr, true, false);
  }
  editor = dpiEditor;
  RTextEditState::SetSliderValueReader(nullptr);
  // The slider is a local of this test, so its address must not stay behind in the global.
  g_slider = nullptr;
}

// The colour picker the editor keeps (control type 31).
class Picker : public TestControl {
 public:
  explicit Picker(const RColorRGBA& colour) : TestControl(31), colour(colour) {}
  RColorRGBA GetColor() const override { return colour; }
  RColorRGBA colour;
};

TEST_F(EditorInputTest, ColourCommandsTakeThePickersColour) {
  const RColorRGBA chosen(10, 120, 30, 255);
  const RColorRGBA none = RSpriteTextFormat::kNoColor;
  const RColorRGBA white(255, 255, 255, 255);
  const struct {
    const char* what;
    int id;
    bool picker, active, selection;
    uint64_t bit;
    RColorRGBA background;  // shown afterwards
    RColorRGBA highlight;   // at position 1 afterwards
    RColorRGBA typed;       // highlight of a letter typed afterwards
  } cases[] = {
      {"background", -319, true, false, false, 0x8000, chosen, none, none},
      {"background, no picker", -319, false, false, false, 0, white, none, none},
      {"highlight", -316, true, true, true, 0x200, white, chosen, none},
      {"highlight, no selection", -316, true, true, false, 0, white, none, chosen},
      {"highlight, no picker", -316, false, true, true, 0, white, none, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Activate(u"colours");
    editor->SetBackgroundColor(white);
    editor->SetShowBackground(false);
    editor->SetSelectionColorRange(none, 0, 7);
    if (c.selection) Content()->SelectRange(0, 3, Content()->GetDefaultSelectionColor());
    if (!c.active) editor->SetActivated(false, nullptr, true, false);
    // The last row's picker is handed over for later deletion before the pointer to it is
    // replaced, since after that the editor no longer knows it.
    if (editor->GetColorPicker()) editor->GetColorPicker()->DeleteLater();
    editor->SetColorPicker(c.picker ? new Picker(chosen) : nullptr);
    editor->SetUserChanges(0);
    RInput::DeliverQueuedMessages();
    receiver->posts.clear();

    EXPECT_TRUE(editor->OnCommand(c.id, nullptr, nullptr, nullptr));
    RInput::DeliverQueuedMessages();
    // Both commands activate an inactive editor.
    EXPECT_TRUE(editor->bActivated);
    EXPECT_EQ(editor->GetUserChanges(), c.bit);
    EXPECT_EQ(receiver->Count(kFormatChanged), c.bit != 0 ? 1 : 0);
    if (c.id == -319) {
      // The command shows the background even without a picker. Only the colour then stays white,
      // with no mark set and no report sent.
      EXPECT_TRUE(editor->bShowEditBackground);
      EXPECT_EQ(editor->GetBackgroundColor(), c.background);
    }
    EXPECT_EQ(editor->GetSelectionColorAt(1), c.highlight);
    EXPECT_EQ(editor->GetSelectionColorAt(5), none);
    if (!(c.typed == none)) {
      Type(u"z");  // at the caret, 0
      // With nothing selected the colour waits for typing. The new "z" at 0 takes it, while the
      // old first letter, now at 1, stays without a highlight.
      EXPECT_EQ(editor->GetSelectionColorAt(0), c.typed);
      EXPECT_EQ(editor->GetSelectionColorAt(1), none);
    }
  }
}

}  // namespace

namespace {

int g_contextMenuCloses = 0;

// The context menu closed (-325, -326): every context menu is closed, the
// tool-bar flag of an active editor drops and the format button is due to
// follow the selection again. Activation from a command (-206) is refused
// while read-only.
TEST_F(EditorInputTest, MenuClosedAndActivateCommands) {
  // The hook captures nothing, so it counts in a global, which is set to 0 again for every row.
  SetCloseAllContextMenusHook([] { ++g_contextMenuCloses; });
  const struct {
    int id;
    bool active, readOnly;
    bool activeAfter;
    int closes;
    bool toolBarShown;  // afterwards
    bool followsSelection;
    int activatedPosts;
  } cases[] = {
      {-325, true, false, true, 1, false, true, 0},
      {-326, true, false, true, 1, false, true, 0},
      {-326, false, false, false, 1, true, true, 0},
      {-206, false, false, true, 0, false, true, 1},
      {-206, false, true, false, 0, true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << (c.active ? " active" : "")
                                    << (c.readOnly ? " read-only" : ""));
    // Read-only is lifted first because a read-only editor refuses activation, and Activate needs
    // it. The row's own value is set only after the start state is reached.
    editor->SetReadOnly(false);
    Activate(u"menus");
    if (!c.active) editor->SetActivated(false, nullptr, true, false);
    editor->SetReadOnly(c.readOnly);
    editor->bSelectionChanged = false;
    RInput::DeliverQueuedMessages();
    receiver->posts.clear();
    g_contextMenuCloses = 0;
    // The flag is raised and bSelectionChanged lowered by hand, so a change in either one
    // afterwards comes from the command. A refused -206 must leave both exactly like this.
    State().SetToolBarShown(true);

    EXPECT_TRUE(editor->OnCommand(c.id, nullptr, nullptr, nullptr));
    RInput::DeliverQueuedMessages();
    EXPECT_EQ(editor->bActivated, c.activeAfter);
    EXPECT_EQ(g_contextMenuCloses, c.closes);
    EXPECT_EQ(State().IsToolBarShown(), c.toolBarShown);
    EXPECT_EQ(editor->bSelectionChanged, c.followsSelection);
    EXPECT_EQ(receiver->Count(3), c.activatedPosts);
  }
  editor->SetReadOnly(false);
  SetCloseAllContextMenusHook(nullptr);
}

}  // namespace
