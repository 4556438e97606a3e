// Pointer gestures driven the way the user makes them: records go through
// the input ring and the per-frame pass to a root control, the application
// clock advances between them and the root is ticked once per frame. Each
// case checks the journal of hooks the controls received.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RPointerState.h"

namespace {

// One shared journal: "A:press", "A:click", "t" for a frame, ...
using Journal = std::vector<std::string>;

// Puts one space between entries and none at the ends. An empty journal gives an empty string,
// which is what the cases that expect no hook at all compare against.
std::string Join(const Journal& journal) {
  std::string text;
  for (const std::string& entry : journal) text += (text.empty() ? "" : " ") + entry;
  return text;
}

// A control that records its hooks into the journal under its name.
class GestureControl : public TestControl {
 public:
  // The journal pointer is borrowed: the fixture owns the journal, and it must outlive every
  // control that writes to it.
  GestureControl(std::string name, Journal* journal) : name(std::move(name)), journal(journal) {}

  // The only hook here whose answer a test can change. With onPress false the press is noted but
  // not taken, so dispatch goes on to the controls beneath.
  bool OnPress(const RRectF&, float, float, float) override { return Note("press", onPress); }
  bool OnClick(const RRectF&, float, float, float) override { return Note("click", true); }
  bool OnRightPress(const RRectF&, float, float, float) override { return Note("rpress", true); }
  bool OnRightClick(const RRectF&, float, float, float) override { return Note("rclick", true); }
  bool OnDrag(const RRectF&, float, float, float) override { return Note("drag", true); }
  bool OnLongPress(const RRectF&, float, float, float) override { return Note("long", true); }
  bool OnDoubleClick(const RRectF&, float, float, float) override { return Note("double", true); }
  bool OnActivated(bool) override { return Note("activated", true); }
  bool WantsDoubleTapOnRelease() const override { return doubleTapOnRelease; }
  bool IsScrollable() const override { return scrollable; }
  // Coordinates are cut to whole numbers to keep the entry short. They are the point where the
  // press began, not where the pointer has moved to: a press at (100, 100) dragged to (121, 100)
  // is noted as "scroll@100,100".
  void BeginScrollDrag(float x, float y) override {
    Note("scroll@" + std::to_string(static_cast<int>(x)) + "," +
             std::to_string(static_cast<int>(y)),
         true);
  }
  bool IsTickIdle() const override { return false; }
  // A container ticks its children, as the panels do.
  bool Tick() override {
    // The control's own tick comes first, so its long press is noted before anything its children
    // note in the same frame. The children do not affect the returned value.
    const bool result = RGUIControl::Tick();
    TickChildren();
    return result;
  }

  // The entry is written before afterPress runs, so the journal keeps its order even when the
  // callback changes the tree. The result was passed by value, so a callback that changes onPress
  // affects only later presses. Nothing of the control is read after the callback.
  bool Note(const std::string& what, bool result) {
    journal->push_back(name + ":" + what);
    if (what == "press" && afterPress) afterPress();
    return result;
  }

  std::string name;
  Journal* journal;
  // What OnPress answers: true takes the press, false lets it through.
  bool onPress = true;
  bool doubleTapOnRelease = false;
  bool scrollable = false;
  // Runs inside OnPress, while the parent is still walking its child list. Tests use it to change
  // that list in the middle of a dispatch.
  std::function<void()> afterPress;
};

// A container that records nothing and ticks its children.
class Root : public TestControl {
 public:
  bool IsTickIdle() const override { return false; }
  bool Tick() override {
    const bool result = RGUIControl::Tick();
    TickChildren();
    return result;
  }
};

// One step of a script: a pointer record or a frame.
struct Step {
  // Frame steps read only ms and pointer steps only x and y. A pointer step does not move the
  // clock, so records without a frame between them carry the same time.
  enum Kind { kDown, kUp, kMove, kRightDown, kRightUp, kTwoFingerDown, kFrame } kind;
  float x = 0;
  float y = 0;
  int64_t ms = 0;
};
Step Down(float x, float y) { return {Step::kDown, x, y}; }
Step Up(float x, float y) { return {Step::kUp, x, y}; }
Step Move(float x, float y) { return {Step::kMove, x, y}; }
Step RightDown(float x, float y) { return {Step::kRightDown, x, y}; }
Step RightUp(float x, float y) { return {Step::kRightUp, x, y}; }
// Differs from Down only in the param value that Run sends with the press; the position and
// message are the same.
Step TwoFingerDown(float x, float y) { return {Step::kTwoFingerDown, x, y}; }
// Advances the clock by ms and ticks one frame; the journal notes "t".
Step Frame(int64_t ms) { return {Step::kFrame, 0, 0, ms}; }

// Each pointer step goes through Push into the input ring, from there to app.onEvent, and through
// Route to the root, which dispatches it to its children. Frame steps bypass the ring and tick the
// root directly. Hooks called on either path land in the one journal, so its order is the order in
// which things happened.
class ControlInputTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // The touch count and the pointer position are global, so values left by an earlier test would
    // otherwise leak into this one; the long-press test, for one, ends with a count of 2.
    SetActiveTouchCount(1);
    SetLastPointerPosition(0, 0);
    root = new Root();
    root->SetSize(800, 600);
    app.onEvent = [this](const RInputEvent& event) { Route(event); };
  }
  void TearDown() override {
    // The callback captures the fixture and uses root, so it goes before root is queued for
    // deletion.
    app.onEvent = nullptr;
    root->DeleteLater();
    GuiTest::TearDown();
  }

  // The application's routing to the one view; the app view asks
  // RouteDoubleClick first when viewRoutesDoubleClick is set.
  void Route(const RInputEvent& event) {
    const RRectF screen = GetScreenRect();
    // When the double click is taken here, the press must not reach HandleInput as well, or the
    // control on top would also get it.
    if (viewRoutesDoubleClick && root->RouteDoubleClick(screen, 1.0f, &event)) return;
    root->HandleInput(screen, 1.0f, &event, true);
  }

  // Every control is as large as the root, so siblings cover each other completely and the one
  // added last is offered a press first. Without a parent argument the control goes directly under
  // the root.
  GestureControl* Add(const std::string& name, RGUIControl* parent = nullptr) {
    auto* control = new GestureControl(name, &journal);
    control->SetSize(800, 600);
    (parent ? parent : root)->AddChild(control);
    return control;
  }

  void Push(uint32_t message, float x, float y, uint32_t param = 0) {
    // Set before dispatch because the long-press check on a later tick looks at this stored
    // position, not at the record.
    SetLastPointerPosition(x, y);
    RInputEvent event;
    event.uMessage = message;
    event.uParam = param;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = true;
    event.iPointerCount = 1;
    // Takes the clock's frame time, so the gap between two presses is exactly the sum of the Frame
    // steps between them.
    event.tTime = RAppClock::GetFrameTime();
    // A failed ASSERT leaves only this function; Run would still carry on with the rest of the
    // script.
    ASSERT_TRUE(RInput::PushInputEvent(event));
    // Dispatched at once, so each record is fully handled before the next step of the script.
    RInput::DispatchPending(&app);
  }

  void Run(const std::vector<Step>& script) {
    for (const Step& step : script) {
      switch (step.kind) {
        case Step::kDown: Push(513, step.x, step.y); break;
        case Step::kUp: Push(514, step.x, step.y); break;
        case Step::kMove: Push(512, step.x, step.y); break;
        case Step::kRightDown: Push(516, step.x, step.y); break;
        case Step::kRightUp: Push(517, step.x, step.y); break;
        case Step::kTwoFingerDown: Push(513, step.x, step.y, 1280); break;
        case Step::kFrame:
          // The clock moves before the tick, so the tick already sees the new time. The "t" is
          // written first, so whatever the tick triggers follows it, as in "A:press t A:long".
          AdvanceClock(step.ms);
          journal.push_back("t");
          root->Tick();
          break;
      }
    }
  }

  Root* root = nullptr;
  Journal journal;
  bool viewRoutesDoubleClick = false;
};

// ---------------------------------------------------------------------------
// One control filling the view (the base dispatch hands every child the
// view's rectangle).

struct GestureCase {
  const char* name;
  // Runs after the control is added and before the script. Anything it causes is part of the
  // expected journal, such as the leading "A:activated".
  std::function<void(GestureControl&)> setup;
  std::vector<Step> script;
  const char* journal;
};

// Most of these scripts sit on either side of a limit. A second press is a double click at 499 ms
// or 14 units but not at 500 ms or 15 units. A long press needs more than 500 ms and survives a
// move of 8 units but not 9. An activated control drags at 16 units but not at 15. Changing a
// comparison between strict and inclusive breaks one of them.
TEST_F(ControlInputTest, GesturesOfOneControl) {
  const auto none = [](GestureControl&) {};
  const auto activated = [](GestureControl& c) { ActivateControl(&c); };
  const std::vector<GestureCase> cases = {
      {"click", none, {Frame(16), Down(100, 100), Up(100, 100)}, "t A:press A:click"},
      {"double click 499 ms and 14 units apart", none,
       {Down(100, 100), Up(100, 100), Frame(499), Down(114, 100)},
       "A:press A:click t A:double"},
      {"the distance counts, not each axis: 11 and 11 is 15.6 units", none,
       {Down(100, 100), Up(100, 100), Frame(100), Down(111, 111)}, "A:press A:click t A:press"},
      {"500 ms apart: two presses", none,
       {Down(100, 100), Up(100, 100), Frame(500), Down(114, 100)}, "A:press A:click t A:press"},
      {"15 units apart: two presses", none,
       {Down(100, 100), Up(100, 100), Frame(499), Down(115, 100)}, "A:press A:click t A:press"},
      {"a double click starts no press, so its release does not click", none,
       {Down(100, 100), Up(100, 100), Frame(100), Down(100, 100), Up(100, 100), Frame(600)},
       "A:press A:click t A:double t"},
      {"double tap decided at the release",
       [](GestureControl& c) { c.doubleTapOnRelease = true; },
       {Down(100, 100), Up(100, 100), Frame(100), Down(100, 100), Up(100, 100)},
       "A:press A:click t A:double"},
      {"held 500 ms: no long press yet; at 501 ms on that frame", none,
       {Down(100, 100), Frame(500), Frame(1)}, "A:press t t A:long"},
      {"a 9-unit move cancels the long press", none,
       {Down(100, 100), Move(109, 100), Frame(600)}, "A:press t"},
      {"an 8-unit move keeps it", none, {Down(100, 100), Move(108, 100), Frame(600)},
       "A:press t A:long"},
      {"the long press fires once; the kept press still clicks",
       [](GestureControl& c) { c.bKeepMouseDownAfterLongPress = true; },
       {Down(100, 100), Frame(600), Frame(600), Up(100, 100)}, "A:press t A:long t A:click"},
      {"a two-finger press never long-presses", none, {TwoFingerDown(100, 100), Frame(600)},
       "A:press t"},
      {"toggle styles do not long-press", [](GestureControl& c) { c.toggleStyle = 1; },
       {Down(100, 100), Frame(600)}, "A:press t"},
      {"long press switched off", [](GestureControl& c) { c.bLongPressEnabled = false; },
       {Down(100, 100), Frame(600)}, "A:press t"},
      {"an activated control drags beyond 15 units", activated,
       {Down(100, 100), Move(116, 100), Up(116, 100)}, "A:activated A:press A:drag A:click"},
      {"not at 15 units", activated, {Down(100, 100), Move(115, 100), Up(115, 100)},
       "A:activated A:press A:click"},
      {"a scrollable control's drag ends without a click",
       [](GestureControl& c) { c.scrollable = true; },
       {Down(100, 100), Move(130, 100), Move(140, 100), Up(140, 100)},
       "A:press A:drag A:drag"},
      {"a release outside the view still clicks", none, {Down(100, 100), Up(-50, 100)},
       "A:press A:click"},
      {"a press outside the view is not taken", none, {Down(-5, 100), Up(-5, 100)}, ""},
      {"register-click margins take a press just outside",
       [](GestureControl& c) { c.SetRegisterClickMargins({10, 10, 10, 10}); },
       {Down(-5, 100), Up(-5, 100)}, "A:press A:click"},
      {"a release activates a control that allows it",
       [](GestureControl& c) { c.bActivationEnabled = true; }, {Down(100, 100), Up(100, 100)},
       "A:press A:activated A:click"},
      {"a right press activates before OnRightPress",
       [](GestureControl& c) { c.bActivationEnabled = true; },
       {RightDown(100, 100), RightUp(100, 100)}, "A:activated A:rpress A:rclick"},
      {"a right release outside still right-clicks", none,
       {RightDown(100, 100), RightUp(-50, 100)}, "A:rpress A:rclick"},
      {"a move without a press does nothing", none, {Move(100, 100), Move(300, 300)}, ""},
  };
  for (const GestureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared before setup, not after it, since activation in setup has to stay in the journal.
    journal.clear();
    GestureControl* a = Add("A");
    c.setup(*a);
    Run(c.script);
    EXPECT_EQ(Join(journal), c.journal);
    // The next case starts from idle: its destructor clears the captures.
    root->DeleteChild(a);
    // DeleteChild only queues the control, so the queue is emptied here to run the destructor
    // before the next case starts.
    DeleteQueuedControls();
    // The next case presses near the same point; a remembered click must not turn that press into
    // a double click.
    SetLastClickedControl(nullptr);
    // Many scripts start with a press and no frame, so the clock is moved far past the 500 ms
    // double-click limit between cases.
    AdvanceClock(10000);
  }
}

// By default a long press ends the press and zeroes both of its times. With
// bKeepMouseDownAfterLongPress the control stays pressed, so the later release can still click.
TEST_F(ControlInputTest, LongPressStateAfterwards) {
  GestureControl* plain = Add("A");
  Run({Frame(16), Down(100, 100), Frame(600)});
  EXPECT_FALSE(plain->bPressed);
  EXPECT_EQ(plain->GetPressState().tLongPressStart, 0);
  EXPECT_EQ(plain->GetPressState().tLastPress, 0);

  // B covers A, which stays in the tree, so the second press goes to B alone. The journal is not
  // cleared, and the final comparison spans both halves.
  GestureControl* kept = Add("B");
  kept->bKeepMouseDownAfterLongPress = true;
  Run({Down(100, 100), Frame(600)});
  EXPECT_TRUE(kept->bPressed);
  EXPECT_EQ(Join(journal), "t A:press t A:long B:press t B:long");
}

TEST_F(ControlInputTest, LongPressNeedsTheStillPointerInsideAndOneTouch) {
  GestureControl* a = Add("A");
  // The control covers x 100 to 300 and y 100 to 200: the press at (150, 150) is inside, the later
  // position (50, 50) outside.
  a->SetSize(200, 100);
  a->SetPosition(100, 100);
  Run({Frame(16), Down(150, 150)});
  // The pointer left the control (without a move record reaching it).
  SetLastPointerPosition(50, 50);
  Run({Frame(600)});
  EXPECT_EQ(Join(journal), "t A:press t");
  EXPECT_FALSE(a->bPointerInside);

  journal.clear();
  // The release finishes the first press, which is still held because no long press fired. The
  // 1000 ms wait makes the next one a new press instead of a double click.
  Run({Up(150, 150), Frame(1000), Down(150, 150)});
  // Raised after the press was sent with one pointer, so the long press has to check the count at
  // the time of the tick.
  SetActiveTouchCount(2);
  Run({Frame(600)});
  EXPECT_EQ(Join(journal), "A:click t A:press t");
}

TEST_F(ControlInputTest, ThreeRadioStyleSiblings) {
  GestureControl* r0 = Add("R0");
  GestureControl* r1 = Add("R1");
  GestureControl* r2 = Add("R2");
  for (GestureControl* r : {r0, r1, r2}) r->toggleStyle = 2;
  // Two siblings start toggled, so the release has to clear every radio-style sibling and not stop
  // at the first one it finds.
  r0->bToggled = true;
  r1->bToggled = true;
  Run({Down(100, 100), Up(100, 100)});
  EXPECT_EQ(Join(journal), "R2:press R2:click");
  EXPECT_FALSE(r0->bToggled);
  EXPECT_FALSE(r1->bToggled);
  // The radio class sets its own state.
  EXPECT_FALSE(r2->bToggled);
}

TEST_F(ControlInputTest, ToggleStyleOneFlipsAtEachRelease) {
  GestureControl* a = Add("A");
  a->toggleStyle = 1;
  Run({Down(100, 100), Up(100, 100)});
  EXPECT_TRUE(a->bToggled);
  // Without the wait the second press would be a double click, which starts no press, and the
  // release would have nothing to flip.
  Run({Frame(1000), Down(100, 100), Up(100, 100)});
  EXPECT_FALSE(a->bToggled);
}

TEST_F(ControlInputTest, PlainChildOfAScrollerStartsTheScrollerDrag) {
  GestureControl* scroller = Add("S");
  scroller->scrollable = true;
  GestureControl* child = Add("C", scroller);
  // The first move is 15 units from the press and starts nothing; the second is 21 units away and
  // hands the drag to the scroller. Neither control enters its own drag, so bDragging stays false
  // on both.
  Run({Down(100, 100), Move(115, 100), Move(121, 100)});
  EXPECT_EQ(Join(journal), "C:press S:scroll@100,100");
  EXPECT_FALSE(child->bDragging);
  EXPECT_FALSE(scroller->bDragging);
}

TEST_F(ControlInputTest, ScrollerThatDoesNotHoldThePressPointIsSkipped) {
  GestureControl* outer = Add("O");
  outer->scrollable = true;
  GestureControl* inner = Add("I", outer);
  inner->scrollable = true;
  // It spans 0 to 50 on both axes. Its child still gets the press at (100, 100), because dispatch
  // passes the view's rectangle down and not the control's own.
  inner->SetSize(50, 50);  // does not contain the press point
  GestureControl* child = Add("C", inner);
  (void)child;
  Run({Down(100, 100), Move(130, 100)});
  EXPECT_EQ(Join(journal), "C:press O:scroll@100,100");
}

TEST_F(ControlInputTest, RouteDoubleClickReachesTheFirstClicksControlUnderANewerOne) {
  viewRoutesDoubleClick = true;
  Add("A");
  Run({Down(100, 100), Up(100, 100), Frame(100)});
  Add("B");  // on top now
  // 5 units and 100 ms from the first click. Plain dispatch would give this press to B, which is
  // on top.
  Run({Down(105, 100)});
  EXPECT_EQ(Join(journal), "A:press A:click t A:double");

  // Too late: the newer control takes the press.
  journal.clear();
  // The first release adds no entry, since the double click started no press. The last press comes
  // 501 ms after B's click, just past the limit, so it is dispatched normally.
  Run({Up(105, 100), Frame(1000), Down(100, 100), Up(100, 100), Frame(501), Down(100, 100)});
  EXPECT_EQ(Join(journal), "t B:press B:click t B:press");
}

TEST_F(ControlInputTest, RouteDoubleClickGivesUpWhenTheParentIsGone) {
  GestureControl* holder = Add("H");
  GestureControl* a = Add("A", holder);
  Run({Down(100, 100), Up(100, 100)});
  ASSERT_EQ(GetLastClickedControl(), a);
  root->DeleteChild(holder);
  // Handed directly to RouteDoubleClick, without the ring, so that its return value can be
  // checked.
  RInputEvent press;
  press.uMessage = 513;
  press.bHasPosition = true;
  press.fX = press.fY = 100;
  // The holder is queued, so the clicked control's parent is no longer alive.
  EXPECT_FALSE(root->RouteDoubleClick(GetScreenRect(), 1.0f, &press));
  // The remembered control is dropped too, so no later press is routed to it.
  EXPECT_EQ(GetLastClickedControl(), nullptr);
}

TEST_F(ControlInputTest, ChildListChangedByAHandlerEndsTheLoop) {
  GestureControl* c0 = Add("C0");
  GestureControl* c1 = Add("C1");
  GestureControl* c2 = Add("C2");
  // C2 lets the press through after taking its sibling out: the indexes
  // shift, and going on would offer the press to C2 again.
  c2->onPress = false;
  // Taking out C1 moves C2 from index 2 to index 1, the very index the loop would visit next.
  c2->afterPress = [&] { root->RemoveChild(c1); };
  Run({Down(100, 100)});
  EXPECT_EQ(Join(journal), "C2:press");
  // C0 and C2 remain. C0 was not offered the press either: a changed list ends the whole loop, not
  // just one step.
  EXPECT_EQ(root->GetChildCount(), 2);
  // A removed control no longer belongs to the root's tree, so the test has to dispose of it
  // itself.
  c1->DeleteLater();

  // A control that takes itself out: nothing below it is read stale either.
  journal.clear();
  c0->onPress = false;
  c2->afterPress = [&] { root->RemoveChild(c2); };
  Run({Frame(1000), Down(100, 100)});
  EXPECT_EQ(Join(journal), "t C2:press");
  EXPECT_EQ(root->GetChildCount(), 1);
  c2->DeleteLater();
  (void)c0;
}

TEST_F(ControlInputTest, DispatchSkipsAttachedHiddenDisabledAndOutOfRangeChildren) {
  GestureControl* a0 = Add("A0");
  GestureControl* a1 = Add("A1");
  GestureControl* attached = Add("T");
  // T is the last child and would be on top, but a child with relationship 1 is passed over by
  // this dispatch.
  attached->ApplyParentRelationship(1);
  Run({Down(100, 100), Up(100, 100)});
  EXPECT_EQ(Join(journal), "A1:press A1:click");

  journal.clear();
  a1->bVisible = false;
  Run({Frame(1000), Down(100, 100), Up(100, 100)});
  EXPECT_EQ(Join(journal), "t A0:press A0:click");

  journal.clear();
  a1->bVisible = true;
  a1->bEnabled = false;
  Run({Frame(1000), Down(100, 100), Up(100, 100)});
  EXPECT_EQ(Join(journal), "t A0:press A0:click");

  journal.clear();
  a1->bEnabled = true;
  // Limits dispatch to index 0, so A1 is skipped although it is visible and enabled again.
  root->SetVisibleRange(0, 0);
  Run({Frame(1000), Down(100, 100), Up(100, 100)});
  EXPECT_EQ(Join(journal), "t A0:press A0:click");
  (void)a0;
}

TEST_F(ControlInputTest, OnlyTheInnermostHandlerKeepsThePress) {
  GestureControl* outer = Add("O");
  GestureControl* inner = Add("I", outer);
  // Leftover press state is planted on the outer control by hand. When the inner one takes a left
  // press, the left state, the right state and the press time of the outer one must all be
  // cleared.
  outer->bPressed = true;
  outer->MutablePressState().tLastPress = 1;
  outer->bRightPressed = true;
  Run({Down(100, 100)});
  EXPECT_EQ(Join(journal), "I:press");
  EXPECT_TRUE(inner->bPressed);
  EXPECT_FALSE(outer->bPressed);
  EXPECT_FALSE(outer->bRightPressed);
  EXPECT_EQ(outer->GetPressState().tLastPress, 0);
  EXPECT_EQ(GetPressCapture(), inner);
  EXPECT_EQ(GetLastPressedControl(), inner);
}

// A press nothing takes passes every control under the point: each holds
// the press in turn and gives it up to the next, so only the view keeps
// it, with both captures; the others keep their press times, and a second
// press soon after is a double click of the first control it reaches.
TEST_F(ControlInputTest, APressNothingTakesEndsAtTheView) {
  GestureControl* outer = Add("O");
  GestureControl* a = Add("A", outer);
  GestureControl* b = Add("B", outer);
  for (GestureControl* control : {outer, a, b}) control->onPress = false;
  Run({Frame(1000), Down(100, 100)});
  EXPECT_EQ(Join(journal), "t B:press A:press O:press");
  EXPECT_TRUE(root->bPressed);
  EXPECT_FALSE(outer->bPressed || a->bPressed || b->bPressed);
  EXPECT_EQ(GetPressCapture(), root);
  EXPECT_EQ(GetLastPressedControl(), root);
  // Unlike in the test above, where a taken press resets the ancestor's time to 0, these times
  // survive. They are what makes the next press, 100 ms later and about 1.4 units away, a double
  // click.
  for (GestureControl* control : {outer, a, b}) EXPECT_NE(control->GetPressState().tLastPress, 0);
  journal.clear();
  Run({Up(100, 100), Frame(100), Down(101, 101)});
  EXPECT_EQ(Join(journal), "t B:double");
}

TEST_F(ControlInputTest, ClicksAndDoubleClicksStopScrollDrags) {
  // Static so that the lambda below can count without capturing anything. It is reset on the next
  // line because it would keep its value if the test ran again in the same process.
  static int stops = 0;
  stops = 0;
  // A stop with a null owner adds 1 and any other adds 100, so a total of 2 proves two stops, one
  // for the click and one for the double click, both sparing no owner.
  SetScrollDragFunctions({[](RGUIControl* owner) { stops += owner == nullptr ? 1 : 100; },
                          [] { return true; }});
  EXPECT_TRUE(IsScrollDragInProgress());
  Add("A");
  Run({Down(100, 100), Up(100, 100), Frame(100), Down(100, 100)});
  EXPECT_EQ(stops, 2);
  // With no functions installed the query answers false and a stop request does nothing, so the
  // count stays at 2.
  SetScrollDragFunctions({});
  EXPECT_FALSE(IsScrollDragInProgress());
  StopScrollDragsExcept(nullptr);
  EXPECT_EQ(stops, 2);
}

TEST_F(ControlInputTest, TickChildrenStopsWhenTheListChanges) {
  struct Ticker : public TestControl {
    std::function<void()> onTick;
    int ticks = 0;
    bool IsTickIdle() const override { return false; }
    bool Tick() override {
      ++ticks;
      if (onTick) onTick();
      return RGUIControl::Tick();
    }
  };
  auto* k0 = new Ticker();
  auto* k1 = new Ticker();
  auto* k2 = new Ticker();
  for (Ticker* k : {k0, k1, k2}) root->AddChild(k);
  root->Tick();
  EXPECT_EQ(k0->ticks + k1->ticks + k2->ticks, 3);
  EXPECT_FALSE(k0->bNeedsLayout);  // the first tick lays it out

  // Highest index first; a list change ends the loop.
  k2->onTick = [&] { root->RemoveChild(k1); };
  root->Tick();
  EXPECT_EQ(k2->ticks, 2);
  EXPECT_EQ(k1->ticks, 1);
  EXPECT_EQ(k0->ticks, 1);
  k1->DeleteLater();

  // A valid visible range ticks only its children.
  k2->onTick = nullptr;
  // With k1 gone, k2 has moved to index 1, so this range covers k2 alone.
  root->SetVisibleRange(1, 1);
  root->Tick();
  EXPECT_EQ(k0->ticks, 1);
  EXPECT_EQ(k2->ticks, 3);
}

TEST_F(ControlInputTest, SimulateClickPressesAndReleasesAtThePoint) {
  GestureControl* holder = Add("H");
  GestureControl* a = Add("A", holder);
  GestureControl* b = Add("B", holder);
  (void)b;
  // B lies on top of A at the same point but gets nothing: the click goes straight to the control
  // it is called on, without the parent's dispatch.
  EXPECT_TRUE(a->SimulateClick({100, 100}));
  EXPECT_EQ(Join(journal), "A:press A:click");
  EXPECT_FALSE(a->bPressed);
}

TEST_F(ControlInputTest, InputHitsRect) {
  GestureControl* a = Add("A");
  // Ordered top, left, bottom, right. The test goes by this argument and not by the control's own
  // 800 x 600 area, which would contain (95, 150).
  const RRectF rect{100, 100, 200, 200};
  struct Case {
    uint32_t message;
    float x, y;
    // Zero in both stands for no raw position, so the plain one decides; otherwise the first case
    // would miss, as (0, 0) is outside the rectangle.
    float rawX, rawY;
    int pointers;
    bool margins;
    bool hits;
  };
  const Case cases[] = {
      {513, 150, 150, 0, 0, 1, false, true},
      {513, 95, 150, 0, 0, 1, false, false},
      {513, 95, 150, 0, 0, 1, true, true},     // grown by the margins
      {516, 95, 150, 0, 0, 1, true, false},    // right presses ignore them
      {513, 150, 150, 50, 50, 1, false, false},  // the raw position counts
      {512, 50, 50, 0, 0, 1, false, true},     // one-pointer moves always hit
      {512, 50, 50, 0, 0, 2, false, false},
      {514, 50, 50, 0, 0, 1, false, true},
  };
  for (const Case& c : cases) {
    // Set for every case, including back to zero, because all cases share one control. Margins of
    // 10 stretch the rectangle to 90..210, which lets x = 95 in.
    a->SetRegisterClickMargins(c.margins ? RRectF{10, 10, 10, 10} : RRectF{});
    RInputEvent event;
    event.uMessage = c.message;
    event.fX = c.x;
    event.fY = c.y;
    event.fRawX = c.rawX;
    event.fRawY = c.rawY;
    event.iPointerCount = c.pointers;
    EXPECT_EQ(a->InputHitsRect(rect, &event), c.hits)
        << c.message << " at " << c.x << "," << c.y;
  }
}

TEST(PointerState, PositionIsStoredWhole) {
  // A negative and a fractional value, both exact in binary, so they can be compared for equality.
  SetLastPointerPosition(-12.5f, 7.25f);
  EXPECT_EQ(GetLastPointerPosition(), (RPointF{-12.5f, 7.25f}));
  SetActiveTouchCount(3);
  EXPECT_EQ(GetActiveTouchCount(), 3);
  // This test has no fixture to reset the shared count, and a count other than 1 would suppress
  // long presses in tests that run later.
  SetActiveTouchCount(1);
}

}  // namespace
