// The search bar driven as a user drives it: typing into its field through
// the input ring, its buttons, Enter and Escape, frames ticked on the
// injected clock; a scope of stand-in text controls that count how often
// they are searched; the ten placements; revealing through stand-ins of the
// tree view and map owners; kept controls that die under the bar.
#include "gui/widgets/RGUISearchBar.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/widgets/RSearchRevealHooks.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RTextSetup.h"
#include "WidgetTestSupport.h"

namespace {

// A text control that searches like the toolkit's text controls and
// records the searches and highlights it gets.
class Leaf : public TestControl {
 public:
  // The type is what the control reports to the toolkit. The outline test passes 36 to make a leaf
  // an item of the tree.
  explicit Leaf(std::u16string t, int type = 1) : TestControl(type), text(std::move(t)) {}
  // Returns the start of a match or -1. In "one two one", searching "one" forward from 1 gives 8
  // and backward from 7 gives 0.
  int FindText(const std::u16string& what, int from, bool caseSensitive, bool forward) override {
    // Counted before the early return, so searches with an empty text or needle are included as
    // well.
    ++finds;
    if (text.empty() || what.empty()) return -1;
    std::u16string hay = caseSensitive ? text : RStringUtils::ToLower(text);
    std::u16string needle = caseSensitive ? what : RStringUtils::ToLower(what);
    const int size = static_cast<int>(hay.size());
    size_t found;
    if (forward) {
      // A forward search from the end or beyond finds nothing, while a negative start is treated
      // as 0.
      if (from >= size) return -1;
      found = hay.find(needle, std::max(from, 0));
    } else {
      // Going backward, a start outside the text means the whole text from its end. Otherwise a
      // match may begin at the start position itself or before it.
      found = (from < 0 || from >= size) ? hay.rfind(needle) : hay.rfind(needle, from);
    }
    return found == std::u16string::npos ? -1 : static_cast<int>(found);
  }
  void ClearTextHighlights() override { highlights.clear(); }
  void AddTextHighlight(int start, int length, bool, const RColorRGBA* colour) override {
    highlights.push_back({start, length});
    // Without a colour the last one stays, so lastColour may belong to an earlier highlight.
    if (colour) lastColour = *colour;
  }
  std::u16string text;
  int finds = 0;
  std::vector<std::pair<int, int>> highlights;
  RColorRGBA lastColour;
};

RInputEvent Key(uint32_t message, uint32_t code) {
  RInputEvent e;
  e.uMessage = message;
  e.uParam = code;
  // Only message 258 carries its character as text. Other keys, such as Enter sent as 256 with
  // code 13, carry the code alone.
  if (message == 258) e.sText = std::u16string(1, char16_t(code));
  return e;
}

// Events reach the shared bar first and the scene below root only if the bar declines them. Time
// moves only through Frame, which advances the clock and ticks the bar once, so each delay in
// these tests is exact. Open must come before Command, which uses the shared bar without a null
// check.
class SearchBarTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
    // The hooks are global, so they are reset before and after each test to keep one test's table
    // out of the next.
    RSearchRevealHooks::Reset();
    scope = new TestControl(7);
    scope->SetSize(600, 400);
    root->AddChild(scope);
    app.onEvent = [this](const RInputEvent& event) {
      // The bar is fetched anew for each event, because closing it makes GetSharedSearchBar return
      // null.
      RGUISearchBar* bar = GetSharedSearchBar();
      if (bar && bar->HandleInput(::GetScreenRect(), 1.0f, &event, true)) {
        handled.push_back(true);
        return;
      }
      handled.push_back(root->HandleInput(::GetScreenRect(), 1.0f, &event, true));
    };
  }
  void TearDown() override {
    // The bar is shared beyond the fixture, so it is closed while the controls it searches still
    // exist.
    CloseSearchBar();
    RSearchRevealHooks::Reset();
    WidgetTest::TearDown();
  }

  Leaf* AddLeaf(RGUIControl* parent, const std::u16string& text, int type = 1) {
    auto* leaf = new Leaf(text, type);
    leaf->SetSize(100, 20);
    parent->AddChild(leaf);
    return leaf;
  }
  RGUISearchBar* Open(int mode = 2) {
    EXPECT_TRUE(ShowSearchBar(scope, mode));
    // The top-layer queue is processed before the first frame, so the bar has taken its place
    // there when it is ticked and receives input.
    ProcessTopLayerQueue();
    RGUISearchBar* bar = GetSharedSearchBar();
    Frame();
    return bar;
  }
  void Event(const RInputEvent& e) {
    // A failed ASSERT leaves only this method, and the calling test goes on.
    ASSERT_TRUE(RInput::PushInputEvent(e));
    RInput::DispatchPending(&app);
    // Posts made while handling (the field's text change) arrive now.
    RInput::DeliverQueuedMessages();
  }
  void Type(const std::u16string& text) {
    // Each character is an event of its own, so the bar searches after every one: typing "one"
    // searches for "o", "on" and "one".
    for (char16_t c : text) Event(Key(258, c));
  }
  void Frame(int64_t ms = 16) {
    // A long step is a single tick after one jump of the clock, not a run of short frames.
    AdvanceClock(ms);
    if (RGUISearchBar* bar = GetSharedSearchBar()) bar->Tick();
  }
  // Calls the bar directly, bypassing its buttons and the message queue.
  void Command(int id) { GetSharedSearchBar()->OnCommand(id, nullptr, nullptr, nullptr); }
  // The control and place of the current highlight.
  static std::pair<Leaf*, int> Highlight(std::initializer_list<Leaf*> leaves) {
    // The first leaf in the given order that has a highlight wins, so a stale highlight in an
    // earlier leaf would hide a newer one in a later leaf.
    for (Leaf* leaf : leaves) {
      if (!leaf->highlights.empty()) return {leaf, leaf->highlights.back().first};
    }
    return {nullptr, -1};
  }

  TestControl* scope = nullptr;
  // One entry for each dispatched event, true when either the bar or the root took it.
  std::vector<bool> handled;
};

TEST_F(SearchBarTest, TypingHighlightsAtOnceAndTheCounterFollows300MsAfterTheLastKey) {
  Leaf* a = AddLeaf(scope, u"one two one");                 // 2
  auto* group = new TestControl();
  scope->AddChild(group);
  Leaf* b = AddLeaf(group, u"One and oNe and one");         // 3
  // The "one" inside "none" counts too, which makes seven here and 2 + 3 + 7 = 12 in all.
  Leaf* c = AddLeaf(scope, u"none, one, one, one, one, one, one");  // 7
  RGUISearchBar* bar = Open();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->GetFindField()->bActivated);

  Type(u"on");
  Frame(100);
  Type(u"e");
  // The first match is highlighted at once; nothing is counted yet (the
  // counter shows a single space).
  EXPECT_EQ(Highlight({a, b, c}), std::make_pair(a, 0));
  EXPECT_EQ(bar->GetCounterText(), u" ");
  // This is 300 ms after "on" but only 200 ms after "e". A counter still blank shows that the last
  // key restarted the wait.
  Frame(200);
  EXPECT_EQ(bar->GetCounterText(), u" ");
  Frame(101);
  EXPECT_EQ(bar->GetCounterText(), u"1 / 12");
  EXPECT_EQ(bar->GetMatchCount(), 12);

  // Next twice (Enter, then the next button), back once.
  Event(Key(256, 13));
  EXPECT_EQ(Highlight({a, b, c}), std::make_pair(a, 8));
  Command(RGUISearchBar::kNextId);
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(Highlight({a, b, c}), std::make_pair(b, 0));
  // The first match in b follows the two in a, hence 3. The group between scope and b does not
  // affect the order.
  EXPECT_EQ(bar->GetCounterText(), u"3 / 12");
  EXPECT_TRUE(a->highlights.empty());
  EXPECT_EQ(b->lastColour, RColorRGBA(150, 255, 255, 200));
  Command(RGUISearchBar::kPreviousId);
  EXPECT_EQ(Highlight({a, b, c}), std::make_pair(a, 8));
  EXPECT_EQ(bar->GetCounterText(), u"2 / 12");
}

TEST_F(SearchBarTest, NextAndPreviousWalkTheScopeInOrder) {
  Leaf* a = AddLeaf(scope, u"x..x");
  auto* group = new TestControl();
  scope->AddChild(group);
  Leaf* b = AddLeaf(group, u"x");
  Leaf* c = AddLeaf(group, u"..x");
  Leaf* d = AddLeaf(scope, u"x");
  RGUISearchBar* bar = Open();
  Type(u"x");  // a at 0
  struct Step {
    int command;
    Leaf* leaf;
    int position;
  };
  const Step steps[] = {
      {RGUISearchBar::kNextId, a, 3},     {RGUISearchBar::kNextId, b, 0},
      {RGUISearchBar::kNextId, c, 2},     {RGUISearchBar::kPreviousId, b, 0},
      {RGUISearchBar::kPreviousId, a, 3}, {RGUISearchBar::kPreviousId, a, 0},
      {RGUISearchBar::kNextId, a, 3},     {RGUISearchBar::kNextId, b, 0},
  };
  // Stepping back from b must land on the last match in a, at 3, and only the next step back
  // reaches 0.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.position);
    // Highlights are cleared before each command, so whatever is found afterwards was set by that
    // step.
    for (Leaf* leaf : {a, b, c, d}) leaf->highlights.clear();
    Command(step.command);
    EXPECT_EQ(Highlight({a, b, c, d}), std::make_pair(step.leaf, step.position));
    EXPECT_EQ(bar->GetLastMatch(), step.leaf);
  }
}

TEST_F(SearchBarTest, ADirectScopeChildWrapsAndNothingBelowTheLastChildDoes) {
  // Direct children: the last match in the last child wraps to the first.
  Leaf* a = AddLeaf(scope, u"x");
  Leaf* b = AddLeaf(scope, u"x");
  RGUISearchBar* bar = Open();
  Type(u"x");
  Command(RGUISearchBar::kNextId);
  ASSERT_EQ(bar->GetLastMatch(), b);
  // Both matches are in direct children of the scope, so going on from the last one succeeds and
  // returns to a.
  EXPECT_TRUE(bar->FindNext());
  EXPECT_EQ(bar->GetLastMatch(), a);

  // Below the last child: no wrap, the highlight cleared, the counter kept.
  CloseSearchBar();
  scope->RemoveAllChildren();
  Leaf* first = AddLeaf(scope, u"x");
  auto* group = new TestControl();
  scope->AddChild(group);
  Leaf* inner = AddLeaf(group, u"x");
  // The pointer is fetched again because the bar was closed in between.
  bar = Open();
  Type(u"x");
  Frame(301);
  ASSERT_EQ(bar->GetCounterText(), u"1 / 2");
  ASSERT_TRUE(bar->FindNext());
  ASSERT_EQ(bar->GetLastMatch(), inner);
  // The last match lies inside a group that is the scope's last child, so the search ends there
  // instead of returning to first.
  EXPECT_FALSE(bar->FindNext());
  EXPECT_TRUE(inner->highlights.empty());
  EXPECT_TRUE(first->highlights.empty());
  EXPECT_EQ(bar->GetCounterText(), u"2 / 2");
  // Still below the scope: the field is not red.
  EXPECT_EQ(bar->GetFindField()->GetBackgroundColor(),
            RGUIColorManager::GetInstance().GetColor(2));
}

TEST_F(SearchBarTest, TheCaseButtonRestrictsMatchesToTheSameCapitals) {
  AddLeaf(scope, u"Abc abc ABC");
  RGUISearchBar* bar = Open();
  Type(u"Abc");
  Frame(301);
  // Without regard to case all three words match. With it only the first does, so the count drops
  // to 1.
  EXPECT_EQ(bar->GetMatchCount(), 3);
  Command(RGUISearchBar::kCaseId);
  EXPECT_TRUE(bar->IsCaseSensitive());
  EXPECT_EQ(bar->GetButton(2)->GetIconColor(), RColorRGBA(150, 255, 150, 255));
  // Switching the case rule blanks the counter again, and the new count follows only after the
  // same 300 ms wait.
  EXPECT_EQ(bar->GetCounterText(), u" ");
  Frame(301);
  EXPECT_EQ(bar->GetMatchCount(), 1);
  Command(RGUISearchBar::kCaseId);
  EXPECT_FALSE(bar->IsCaseSensitive());
  EXPECT_EQ(bar->GetButton(2)->GetIconColor(), SkinText());
  Frame(301);
  EXPECT_EQ(bar->GetMatchCount(), 3);
}

TEST_F(SearchBarTest, AMultiLineBoxIsSearchedOnceAsAWhole) {
  auto* editor = new RGUIEditTextMultiline(true);
  editor->SetSize(200, 100);
  editor->SetText(u"foo bar foo");
  scope->AddChild(editor);
  auto* label = new RGUIStaticText(true);
  label->SetText(u"foo");
  scope->AddChild(label);
  RGUISearchBar* bar = Open();
  Type(u"foo");
  EXPECT_EQ(bar->GetLastMatch(), editor);
  Frame(301);
  // Two matches in the editor and one in the label make 3. Searching the editor's inner parts as
  // well would raise the total.
  EXPECT_EQ(bar->GetCounterText(), u"1 / 3");
  EXPECT_TRUE(bar->FindNext());
  EXPECT_EQ(bar->GetLastMatch(), editor);
  // The position is the end of the match, not its start: the second "foo" begins at 8 and is 3
  // long, which gives 11.
  EXPECT_EQ(bar->GetMatchPosition(), 11);
  EXPECT_TRUE(bar->FindNext());
  EXPECT_EQ(bar->GetLastMatch(), label);
}

TEST_F(SearchBarTest, WithoutAMatchTheTickRecountsAtMostEvery300Ms) {
  Leaf* a = AddLeaf(scope, u"alpha");
  Leaf* b = AddLeaf(scope, u"beta");
  RGUISearchBar* bar = Open();
  Type(u"zz");
  Frame(301);
  ASSERT_EQ(bar->GetCounterText(), u" ");
  // Taken after the first count has run, so that only the recounts made by later ticks are
  // measured.
  const int before = a->finds + b->finds;
  // A second of frames at 16 ms: three or four recounts, not sixty.
  for (int i = 0; i < 62; ++i) Frame(16);
  // A recount without matches asks each of the two leaves once, so the calls are halved. 62 frames
  // of 16 ms are 992 ms, which holds three full waits of 300 ms.
  const int recounts = (a->finds + b->finds - before) / 2;
  EXPECT_GE(recounts, 3);
  EXPECT_LE(recounts, 4);
  // The owners' recount still counts at once.
  a->text = u"zz zz";
  bar->RunSearch();
  EXPECT_EQ(bar->GetCounterText(), u"1 / 2");
  // With matches the tick counts no more.
  const int settled = a->finds + b->finds;
  for (int i = 0; i < 62; ++i) Frame(16);
  EXPECT_EQ(a->finds + b->finds, settled);
}

TEST_F(SearchBarTest, TheTenPlacementsAndTheScreenClamp) {
  // Screen 800 x 600 (DPI 150): the bar is 300..400 wide and 51 high.
  struct Case {
    int mode;
    RRectF anchor;  // top, left, bottom, right
    float x, y, w, h;
  };
  // The width is the anchor's, held between 300 and 400, and the gap to an edge is 2. Mode 2 gives
  // x = 450 - 350 - 2 = 98, mode 3 gives y = 400 - 51 - 2 = 347, and mode 6 centres vertically at
  // 100 + (300 - 51) / 2 = 224.5. Mode 7 takes the anchor's place and height. Mode 8 sits above
  // it, at 100 - 51 - 2 = 47, and mode 9 below it, at 400 + 2 = 402.
  const Case cases[] = {
      {0, {100, 100, 400, 450}, 102, 102, 350, 51},
      {1, {100, 100, 400, 450}, 100, 102, 350, 51},
      {2, {100, 100, 400, 450}, 98, 102, 350, 51},
      {3, {100, 100, 400, 450}, 102, 347, 350, 51},
      {4, {100, 100, 400, 450}, 100, 347, 350, 51},
      {5, {100, 100, 400, 450}, 98, 347, 350, 51},
      {6, {100, 100, 400, 450}, 100, 224.5f, 350, 51},
      {7, {100, 100, 160, 450}, 100, 100, 350, 60},
      {8, {100, 100, 400, 450}, 98, 47, 350, 51},
      {9, {100, 100, 400, 450}, 98, 402, 350, 51},
      // A narrow anchor gives 300, a wide one 400.
      {0, {100, 100, 400, 150}, 102, 102, 300, 51},
      {0, {100, 10, 400, 790}, 12, 102, 400, 51},
      // Mode 2 at the right screen edge: 2 inside the anchor's edge.
      {2, {0, 400, 300, 800}, 398, 2, 400, 51},
      // Held on screen: above the top, below the bottom, left of the left.
      {8, {10, 100, 400, 450}, 98, 0, 350, 51},
      {9, {100, 100, 580, 450}, 98, 549, 350, 51},
      {0, {100, -200, 400, 150}, 0, 102, 350, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " anchor left " << c.anchor.left);
    auto* anchorControl = new TestControl();
    anchorControl->SetPosition(c.anchor.left, c.anchor.top);
    anchorControl->SetSize(c.anchor.right - c.anchor.left, c.anchor.bottom - c.anchor.top);
    root->AddChild(anchorControl);
    ASSERT_TRUE(ShowSearchBarWithAnchor(scope, anchorControl, c.mode));
    RGUISearchBar* bar = GetSharedSearchBar();
    // The layout is run directly, so the place can be checked without a frame or a clock step.
    bar->Update();
    EXPECT_FLOAT_EQ(bar->iWidth, c.w);
    EXPECT_FLOAT_EQ(bar->iHeight, c.h);
    EXPECT_FLOAT_EQ(bar->iRelativeX, c.x);
    EXPECT_FLOAT_EQ(bar->iRelativeY, c.y);
    // The bar is closed before its anchor is deleted, and the queued deletion is run at once, so
    // no case leaves anything to the next.
    CloseSearchBar();
    anchorControl->DeleteLater();
    DeleteQueuedControls();
  }
}

TEST_F(SearchBarTest, EscapeClosesABackgroundClickIsSwallowedAndAClickOutsidePasses) {
  AddLeaf(scope, u"text");
  auto* outside = new PressRecorder();
  // This box lies below the 400-high scope and away from the bar, so the press at (50, 520) can
  // only be meant for it.
  outside->SetPosition(0, 500);
  outside->SetSize(100, 50);
  root->AddChild(outside);
  RGUISearchBar* bar = Open();
  ASSERT_TRUE(bar->IsOpen());
  const RRectF r{bar->iRelativeY, bar->iRelativeX, bar->iRelativeY + bar->iHeight,
                 bar->iRelativeX + bar->iWidth};

  // The gap between the field and the buttons' row lies inside the bar.
  handled.clear();
  Press(r.left + 2, r.top + 2);
  Release(r.left + 2, r.top + 2);
  EXPECT_EQ(handled, (std::vector<bool>{true, true}));
  EXPECT_TRUE(bar->IsOpen());

  handled.clear();
  Press(50, 520);
  EXPECT_EQ(outside->presses, 1);

  RInputEvent escape;
  escape.uMessage = 9999;
  Event(escape);
  // Closing takes effect at once for callers, although the object itself lives on until it has
  // been drawn while hidden.
  EXPECT_FALSE(bar->IsOpen());
  EXPECT_EQ(GetSharedSearchBar(), nullptr);
  // Once hidden and faded, its next draw deletes it.
  bar->SetFade(false);
  bar->SetVisible(false);
  RRectF screen = ::GetScreenRect();
  bar->Draw(screen, 1.0f);
  // The draw only queues the deletion. After this call the pointer serves merely as a key for
  // IsControlAlive.
  DeleteQueuedControls();
  EXPECT_FALSE(IsControlAlive(bar));
}

TEST_F(SearchBarTest, TheCloseButtonClosesAndTheFieldsButtonsServeClicks) {
  AddLeaf(scope, u"abc abc");
  RGUISearchBar* bar = Open();
  Type(u"abc");
  // The buttons need a layout before their screen rectangles can be read for the clicks.
  bar->Update();
  RGUIButton* next = bar->GetButton(1);
  const RRectF nr = next->GetScreenRect(true, false);
  Press((nr.left + nr.right) / 2, (nr.top + nr.bottom) / 2);
  Release((nr.left + nr.right) / 2, (nr.top + nr.bottom) / 2);
  RInput::DeliverQueuedMessages();
  // The second "abc" starts at 4 and ends at 7, so the click on the next button moved the search
  // by one match.
  EXPECT_EQ(bar->GetMatchPosition(), 7);
  RGUIButton* close = bar->GetButton(3);
  const RRectF cr = close->GetScreenRect(true, false);
  Press((cr.left + cr.right) / 2, (cr.top + cr.bottom) / 2);
  Release((cr.left + cr.right) / 2, (cr.top + cr.bottom) / 2);
  RInput::DeliverQueuedMessages();
  EXPECT_FALSE(bar->IsOpen());
}

TEST_F(SearchBarTest, KeptControlsThatDieCountAsNone) {
  Leaf* a = AddLeaf(scope, u"x");
  Leaf* b = AddLeaf(scope, u"x");
  RGUISearchBar* bar = Open();
  Type(u"x");
  ASSERT_EQ(bar->GetLastMatch(), a);

  // The last match dies: the next find starts again at the first child.
  a->DeleteLater();
  DeleteQueuedControls();
  // The bar must report a dead control as null and not hand out the old pointer.
  EXPECT_EQ(bar->GetLastMatch(), nullptr);
  EXPECT_TRUE(bar->FindNext());
  // With a gone, b is the scope's first child, so starting over finds it.
  EXPECT_EQ(bar->GetLastMatch(), b);

  // The anchor and scope die without the bar being closed.
  scope->DeleteLater();
  DeleteQueuedControls();
  // The fixture's own pointer would dangle after the deletion, so it is dropped too.
  scope = nullptr;
  EXPECT_EQ(bar->GetScope(), nullptr);
  EXPECT_EQ(bar->GetAnchor(), nullptr);
  EXPECT_EQ(bar->GetLastMatch(), nullptr);
  EXPECT_FALSE(bar->FindNext());
  EXPECT_FALSE(bar->FindPrevious());
  bar->RunSearch();
  EXPECT_EQ(bar->GetCounterText(), u" ");
  // These calls have no result to compare: they must simply run through with neither scope nor
  // anchor.
  bar->InvalidateAll(false);
  bar->Update();
  Frame(301);
  Command(RGUISearchBar::kCaseId);
  // A new control, perhaps at the dead scope's address, is not taken for it.
  auto* other = new TestControl(7);
  root->AddChild(other);
  EXPECT_EQ(bar->GetScope(), nullptr);
  CloseSearchBar();
  EXPECT_FALSE(bar->IsOpen());
}

TEST_F(SearchBarTest, AMatchUnderACollapsedMapNodeExpandsTheNodesAndRelaysTheMap) {
  // The hooks are lambdas without captures, so they can only record into static variables. Those
  // outlive the test and are cleared at its start.
  static std::vector<RGUIControl*> expanded, relaid, marked;
  expanded.clear();
  relaid.clear();
  marked.clear();
  RSearchRevealHooks::Table hooks;
  hooks.expandMapNode = [](RGUIControl* node) { expanded.push_back(node); };
  hooks.relayoutFromTop = [](RGUIControl* node) { relaid.push_back(node); };
  hooks.markGroupsDirty = [](RGUIControl* node) { marked.push_back(node); };
  RSearchRevealHooks::Install(hooks);

  // editor (27) > canvas (the scope) > node (28) > node (28) > content (29)
  // > hidden text.
  auto* editor = new TestControl(27);
  root->AddChild(editor);
  // The scope is detached from root first, so that it has a single parent when it moves under the
  // editor.
  root->RemoveChild(scope);
  editor->AddChild(scope);
  auto* outer = new TestControl(28);
  scope->AddChild(outer);
  auto* inner = new TestControl(28);
  outer->AddChild(inner);
  auto* content = new TestControl(29);
  inner->AddChild(content);
  Leaf* text = AddLeaf(content, u"hidden word");
  // The hidden leaf must still be searched, since revealing it is the purpose of the hooks.
  text->SetVisible(false);
  RGUISearchBar* bar = Open();
  Type(u"wor");
  // Each typed character finds the text and reveals it again. The lists are emptied here so that
  // they hold only the calls caused by the last key.
  expanded.clear();
  relaid.clear();
  marked.clear();
  Type(u"d");
  EXPECT_EQ(bar->GetLastMatch(), text);
  // Nodes are expanded from the match outward, the nearest first, while the relayout and the
  // marking happen once, for the outermost node.
  EXPECT_EQ(expanded, (std::vector<RGUIControl*>{inner, outer}));
  EXPECT_EQ(relaid, (std::vector<RGUIControl*>{outer}));
  EXPECT_EQ(marked, (std::vector<RGUIControl*>{outer}));
}

TEST_F(SearchBarTest, AMatchUnderACollapsedOutlineItemExpandsEveryItemAbove) {
  static std::vector<std::pair<RGUIControl*, RGUIControl*>> holders;
  static std::vector<RGUIControl*> opened;
  holders.clear();
  opened.clear();
  RSearchRevealHooks::Table hooks;
  hooks.findTreeItem = [](RGUIControl*, RGUIControl* control) -> RGUIControl* {
    // This table stands in for the tree's own structure. Null for an item without a holder ends
    // the walk upward.
    for (auto& [item, holder] : holders) {
      if (item == control) return holder;
    }
    return nullptr;
  };
  hooks.expandTreeItem = [](RGUIControl*, RGUIControl* item) { opened.push_back(item); };
  RSearchRevealHooks::Install(hooks);

  auto* tree = new TestControl(53);
  root->AddChild(tree);
  auto* top = new TestControl(36);
  tree->AddChild(top);
  auto* middle = new TestControl(36);
  tree->AddChild(middle);
  Leaf* item = AddLeaf(tree, u"deep entry", 36);
  item->SetVisible(false);
  // All three items are direct children of the tree, so their nesting exists only here: item is
  // held by middle, and middle by top.
  holders = {{item, middle}, {middle, top}};
  ASSERT_TRUE(ShowSearchBar(tree, 8));
  RGUISearchBar* bar = GetSharedSearchBar();
  bar->Tick();
  Type(u"entr");
  // Earlier characters have already opened the items, so only the calls for the final "y" are
  // kept.
  opened.clear();
  Type(u"y");
  EXPECT_EQ(bar->GetLastMatch(), item);
  EXPECT_EQ(opened, (std::vector<RGUIControl*>{middle, top}));
}

TEST_F(SearchBarTest, OneSharedBarThatTheFactoryNeverMakes) {
  AddLeaf(scope, u"x");
  ASSERT_TRUE(ShowSearchBar(scope, 2));
  RGUISearchBar* first = GetSharedSearchBar();
  EXPECT_EQ(first->ctControlType, 62);
  EXPECT_TRUE(first->IsSearchBar());
  // Showing the bar while it is open moves the same object to the new mode and does not create
  // another.
  ASSERT_TRUE(ShowSearchBar(scope, 8));
  EXPECT_EQ(GetSharedSearchBar(), first);
  EXPECT_EQ(first->GetPlacementMode(), 8);
  EXPECT_TRUE(first->IsOpen());
  // Neither a stored element nor a clone makes a second bar.
  EXPECT_EQ(CreateControlByType(62, true), nullptr);
  EXPECT_EQ(CloneControl(first, true), nullptr);
  // The owner still reaches the reopened bar.
  CloseSearchBar();
  EXPECT_FALSE(first->IsOpen());
  EXPECT_EQ(GetSharedSearchBar(), nullptr);
  // Without a scope there is nothing to search, so the call reports failure.
  EXPECT_FALSE(ShowSearchBar(nullptr, 2));
}

}  // namespace
