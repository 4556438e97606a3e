// A control that ticks on request: only the children with something to do
// are ticked, in the order a full pass takes, and they leave once idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "GuiTestSupport.h"
#include "gui/core/RGUIPanel.h"

namespace {

// A child that counts its ticks and answers as the base tick does; a tick
// may invalidate another child (work handed on within one frame).
class Counted : public TestControl {
 public:
  explicit Counted(std::vector<int>* log, int id) : log(log), id(id) {}
  bool Tick() override {
    log->push_back(id);
    const bool result = RGUIControl::Tick();
    if (handOn) {
      handOn->Invalidate();
      handOn = nullptr;
    }
    if (destroy) {
      delete destroy;
      destroy = nullptr;
    }
    return result;
  }
  bool IsTickIdle() const override { return IsBaseTickIdle(); }
  void Update() override {
    ++updates;
    RGUIControl::Update();
  }
  std::vector<int>* log;
  int id;
  int updates = 0;
  RGUIControl* handOn = nullptr;
  RGUIControl* destroy = nullptr;
};

// A tick of its own that cannot tell when it would do nothing.
class OwnTick : public TestControl {
 public:
  bool IsTickIdle() const override { return false; }
  bool Tick() override { return RGUIControl::Tick(); }
};

class TickRequestsTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    panel = new RGUIPanel(true);
    panel->SetSize(400, 300);
    for (int i = 0; i < 50; ++i) {
      auto* c = new Counted(&log, i);
      c->SetPosition(0, i * 10.0f);
      c->SetSize(50, 8);
      panel->AddChild(c);
      children.push_back(c);
    }
    panel->SetTicksOnRequest(true);
    Settle();
  }
  void TearDown() override {
    panel->DeleteLater();
    GuiTest::TearDown();
  }
  void Settle() {
    for (int i = 0; i < 200 && !panel->GetTickRequests().empty(); ++i) Frame();
    log.clear();
  }
  std::vector<int> Frame() {
    log.clear();
    AdvanceClock(16);
    panel->TickChildren();
    return log;
  }

  RGUIPanel* panel = nullptr;
  std::vector<Counted*> children;
  std::vector<int> log;
};

TEST_F(TickRequestsTest, AnIdleControlTicksNoChildAndEachChangeOnlyItsChild) {
  EXPECT_TRUE(panel->GetTickRequests().empty());
  EXPECT_TRUE(Frame().empty());
  struct Row {
    const char* name;
    void (*change)(Counted*);
    std::vector<int> frames;  // ticks of child 7 in frames 1, 2, 3
  };
  const Row rows[] = {
      {"invalidated", [](Counted* c) { c->Invalidate(); }, {1, 0, 0}},
      {"shown again", [](Counted* c) {
         c->SetVisible(false);
         c->bNeedsLayout = true;
         c->SetVisible(true);
       }, {1, 0, 0}},
      {"toggled", [](Counted* c) { c->SetToggled(!c->bToggled); }, {1, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.change(children[7]);
    for (int expected : row.frames) {
      const std::vector<int> ticked = Frame();
      EXPECT_EQ(static_cast<int>(ticked.size()), expected);
      for (int id : ticked) EXPECT_EQ(id, 7);
    }
  }
}

TEST_F(TickRequestsTest, AMovingChildIsTickedUntilItArrivesAndAHiddenOneWaits) {
  children[3]->AnimateToPosition(200, 30, 10.0f);
  int frames = 0;
  while (!Frame().empty() && frames < 100) ++frames;
  EXPECT_FLOAT_EQ(children[3]->iRelativeX, 200);
  EXPECT_GE(frames, 20);
  EXPECT_TRUE(panel->GetTickRequests().empty());

  // Hidden, its layout waits without ticks; shown, it is laid out.
  children[4]->SetVisible(false);
  Settle();
  children[4]->Invalidate();
  EXPECT_TRUE(Frame().empty());
  EXPECT_TRUE(children[4]->bNeedsLayout);
  children[4]->SetVisible(true);
  EXPECT_EQ(Frame(), std::vector<int>{4});
  EXPECT_FALSE(children[4]->bNeedsLayout);
}

TEST_F(TickRequestsTest, WorkHandedOnToALaterChildIsDoneInTheSameFrameAsAFullPassDoes) {
  // A full pass goes from the last child down: 30 hands on to 10 (later in
  // the pass, same frame) and 20 to 40 (already passed: next frame).
  children[30]->handOn = children[10];
  children[20]->handOn = children[40];
  children[30]->Invalidate();
  children[20]->Invalidate();
  EXPECT_EQ(Frame(), (std::vector<int>{30, 20, 10}));
  EXPECT_EQ(Frame(), std::vector<int>{40});
  EXPECT_TRUE(Frame().empty());
}

TEST_F(TickRequestsTest, RemovedAndDeletedChildrenAreNotTickedAndCannotTellMeansEveryFrame) {
  children[5]->Invalidate();
  panel->RemoveChild(children[5]);
  children[6]->Invalidate();
  panel->DeleteChild(children[6]);
  DeleteQueuedControls();
  EXPECT_TRUE(Frame().empty());
  children[5]->DeleteLater();

  // A child that cannot tell whether its tick would do something stays;
  // one with the base tick only leaves after its first.
  auto* unproven = new OwnTick();
  panel->AddChild(unproven);
  auto* plain = new TestControl();
  panel->AddChild(plain);
  for (int i = 0; i < 5; ++i) {
    Frame();
    EXPECT_EQ(panel->GetTickRequests().count(unproven), 1u);
    EXPECT_EQ(panel->GetTickRequests().count(plain), 0u);
  }
  // Ticking every child again: the requests are forgotten.
  panel->SetTicksOnRequest(false);
  EXPECT_TRUE(panel->GetTickRequests().empty());
  EXPECT_EQ(Frame().size(), 48u);
}

TEST_F(TickRequestsTest, AChildDestroyedByAnEarlierTickOfThePassIsNotTicked) {
  // Down from the last child: 30 destroys 12 outright (no deletion step),
  // which had asked for its tick in this frame; 11 is still ticked.
  children[30]->destroy = children[12];
  for (int id : {30, 12, 11}) children[static_cast<size_t>(id)]->Invalidate();
  EXPECT_EQ(Frame(), (std::vector<int>{30, 11}));
  EXPECT_TRUE(Frame().empty());
  EXPECT_TRUE(panel->GetTickRequests().empty());
}

TEST_F(TickRequestsTest, AnAddedChildIsLaidOutByItsOwnTickAndTheOthersKeepTheirLayout) {
  // The panel's own frame: the requested children, then its layout.
  auto frame = [this] {
    AdvanceClock(16);
    panel->Tick();
  };
  frame();
  // One laid out before and put back, one new: each is laid out once, by
  // its tick; a removal lays out nobody.
  panel->RemoveChild(children[9]);
  Settle();
  frame();
  children[9]->bNeedsLayout = false;
  auto* added = new Counted(&log, 50);
  added->SetSize(50, 8);
  struct Row {
    const char* name;
    void (*change)(RGUIPanel*, Counted*, Counted*);
    std::vector<Counted*> laidOut;
  };
  const Row rows[] = {
      {"put back", [](RGUIPanel* p, Counted* back, Counted*) { p->AddChild(back); }, {children[9]}},
      {"new", [](RGUIPanel* p, Counted*, Counted* fresh) { p->AddChild(fresh); }, {added}},
      {"removed", [](RGUIPanel* p, Counted* back, Counted*) { p->RemoveChild(back); }, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (Counted* c : children) c->updates = 0;
    added->updates = 0;
    row.change(panel, children[9], added);
    frame();
    std::vector<Counted*> updated;
    for (Counted* c : children) {
      if (c->updates > 0) updated.push_back(c);
    }
    if (added->updates > 0) updated.push_back(added);
    EXPECT_EQ(updated, row.laidOut);
    for (Counted* c : updated) EXPECT_EQ(c->updates, 1);
    Settle();
  }
  children[9]->DeleteLater();
}

// Requests of every density among hundreds of children, over every child
// and over a visible range: the requested children are ticked once each,
// in the full pass's order (down from the last child, or up through the
// range), however many asked.
TEST_F(TickRequestsTest, RequestsOfAnyDensityAreTickedInThePassOrder) {
  for (int i = 50; i < 400; ++i) {
    auto* c = new Counted(&log, i);
    c->SetSize(5, 5);
    panel->AddChild(c);
    children.push_back(c);
  }
  Settle();
  struct Row {
    const char* name;
    int first, last;  // the visible range, -1 for every child
  };
  const Row rows[] = {{"every child", -1, -1}, {"a range", 37, 318}, {"one child", 200, 200}};
  std::mt19937 random(20261217);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    panel->SetVisibleRange(row.first, row.last);
    for (const double density : {0.02, 0.15, 0.24, 0.26, 0.5, 0.9, 1.0}) {
      SCOPED_TRACE(density);
      std::vector<int> expected;
      std::vector<int> outside;
      for (int i = 0; i < 400; ++i) {
        if (std::uniform_real_distribution<double>(0, 1)(random) >= density) continue;
        children[static_cast<size_t>(i)]->Invalidate();
        const bool in = row.first < 0 || (i >= row.first && i <= row.last);
        (in ? expected : outside).push_back(i);
      }
      if (row.first < 0) std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(Frame(), expected);
      // Those outside the range wait for it.
      EXPECT_EQ(panel->GetTickRequests().size(), outside.size());
      panel->SetVisibleRange(-1, -1);
      Settle();
      panel->SetVisibleRange(row.first, row.last);
    }
    panel->SetVisibleRange(-1, -1);
  }
}

// The tables passes over thousands of requests grew to (a map's first
// frames) go once the requests are few again; the few are ticked as before.
TEST_F(TickRequestsTest, TablesGrownByManyRequestsGoOnceTheyAreFew) {
  std::vector<Counted*> many;
  for (int i = 0; i < 3000; ++i) {
    many.push_back(new Counted(&log, 100 + i));
    many.back()->SetSize(5, 5);
    panel->AddChild(many.back());
  }
  Settle();
  // Each moving child asks again after each of its ticks until it arrives.
  for (Counted* c : many) c->AnimateToPosition(300, 200);
  Frame();
  EXPECT_GT(panel->GetTickRequests().capacity(), 4096u);
  Settle();
  EXPECT_LE(panel->GetTickRequests().capacity(), 4096u);
  children[7]->Invalidate();
  EXPECT_EQ(Frame(), std::vector<int>{7});
  EXPECT_TRUE(Frame().empty());
}

}  // namespace
