// The panel's culling index and content bounds, kept child by child: after
// every step of a random run of adds, removals, moves, resizes, animated
// moves, hides, shows, attached controls moving, deletions, reorders and
// runs of moves told as a relayout tells them (some then changed again),
// the bounds equal a measure of every child and each query finds exactly
// the children a test of every child finds, in index order, each once.
// Another run mixes children much larger than the grid's cells, children
// past it and queries of the whole plane, a point and a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIPanelCullIndex.h"

namespace {

constexpr float kFar = 1e9f;

// A panel whose index the test reads.
class IndexedPanel : public RGUIPanel {
 public:
  IndexedPanel() : RGUIPanel(true) {}
  RGUIPanelCullIndex& Index() {
    if (!pCullIndex) pCullIndex = std::make_unique<RGUIPanelCullIndex>();
    return *pCullIndex;
  }
  bool HoldsIndex() const { return pCullIndex != nullptr; }
};

bool Meets(const RRectF& a, const RRectF& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The panel's own measure of every child: shown, alive, not attached.
bool MeasureEveryChild(const RGUIControl& panel, bool withAttached, RRectF& out) {
  RRectF r{kFar, kFar, -kFar, -kFar};
  bool any = false;
  for (RGUIControl* child : panel.childList) {
    if (child->parentRelationship != 0 || !child->bVisible || !IsControlAlive(child)) continue;
    const RRectF b = withAttached ? child->GetBoundsWithAttached() : child->GetTargetRect();
    r = {std::min(r.top, b.top), std::min(r.left, b.left), std::max(r.bottom, b.bottom),
         std::max(r.right, b.right)};
    any = true;
  }
  out = r;
  return any;
}

// Every `every`-th child resized.
void ResizeEvery(const std::vector<RGUIControl*>& children, std::mt19937& rng, size_t every) {
  std::uniform_real_distribution<float> size(1, 300);
  for (size_t i = 0; i < children.size(); i += every) children[i]->SetSize(size(rng), size(rng));
}

// Children placed directly and told as only moved, as a relayout tells them.
void TellMoves(const std::vector<RGUIControl*>& children, std::mt19937& rng, int moves) {
  std::uniform_real_distribution<float> delta(-400, 400);
  for (int i = 0; i < moves; ++i) {
    RGUIControl* child = children[rng() % children.size()];
    child->iRelativeX += delta(rng);
    child->iRelativeY += delta(rng);
    child->UpdateRect();
    child->TellParentMoved();
  }
}

class CullIndexTest : public GuiTest {
 public:
  void TearDown() override {
    if (IsControlAlive(panel)) panel->DeleteLater();
    GuiTest::TearDown();
  }

  TestControl* NewChild(std::mt19937& rng) {
    std::uniform_real_distribution<float> at(-500, 5000);
    std::uniform_real_distribution<float> size(1, 120);
    auto* child = new TestControl();
    child->SetPosition(at(rng), at(rng));
    child->SetSize(size(rng), size(rng));
    if (rng() % 6 == 0) {
      // An attached label beside its owner.
      auto* label = new TestControl();
      label->SetPosition(size(rng) * 3, -size(rng));
      label->SetSize(40, 20);
      child->AddChild(label);
      label->ApplyParentRelationship(1);
    }
    return child;
  }

  // A fresh panel of `count` children, in their order.
  std::vector<RGUIControl*> NewPanelOf(std::mt19937& rng, int count) {
    panel = new IndexedPanel();
    panel->SetSize(800, 600);
    std::vector<RGUIControl*> children;
    for (int i = 0; i < count; ++i) {
      children.push_back(NewChild(rng));
      panel->AddChild(children.back());
    }
    return children;
  }

  // The children a test of each finds.
  std::vector<int> EveryChildMeeting(const RRectF& rect) {
    std::vector<int> found;
    for (int i = 0; i < panel->GetChildCount(); ++i) {
      const RGUIControl* child = panel->GetChild(i);
      if (child->parentRelationship == 0 && Meets(RGUIPanelCullIndex::ChildBounds(*child), rect))
        found.push_back(i);
    }
    return found;
  }

  void Check(std::mt19937& rng, int step, bool withAttached) {
    RRectF expected;
    const bool anyExpected = MeasureEveryChild(*panel, withAttached, expected);
    RRectF got;
    const bool anyGot = panel->Index().GetContentBounds(*panel, withAttached, got);
    ASSERT_EQ(anyGot, anyExpected) << "step " << step;
    if (anyExpected) {
      EXPECT_EQ(got.left, expected.left) << "step " << step;
      EXPECT_EQ(got.top, expected.top) << "step " << step;
      EXPECT_EQ(got.right, expected.right) << "step " << step;
      EXPECT_EQ(got.bottom, expected.bottom) << "step " << step;
    }
    std::uniform_real_distribution<float> at(-900, 5600);
    std::uniform_real_distribution<float> span(0, 900);
    std::vector<int> candidates;
    for (int q = 0; q < 6; ++q) {
      const float x = at(rng), y = at(rng);
      const RRectF rect{y, x, y + span(rng), x + span(rng)};
      CheckQuery(rect, step, q);
    }
  }

  void CheckQuery(const RRectF& rect, int step, int q) {
    std::vector<int> candidates;
    ASSERT_TRUE(panel->Index().Query(*panel, rect, candidates)) << "step " << step;
    // Ascending, each child once (it may lie in several of the cells).
    ASSERT_TRUE(std::adjacent_find(candidates.begin(), candidates.end(),
                                   [](int a, int b) { return a >= b; }) == candidates.end())
        << "step " << step << ", query " << q;
    std::vector<int> filtered;
    for (int i : candidates) {
      if (Meets(RGUIPanelCullIndex::ChildBounds(*panel->GetChild(i)), rect)) filtered.push_back(i);
    }
    ASSERT_EQ(filtered, EveryChildMeeting(rect)) << "step " << step << ", query " << q;
  }

  IndexedPanel* panel = nullptr;
};

TEST_F(CullIndexTest, KeptChildByChildItEqualsAMeasureAndATestOfEveryChild) {
  for (const bool withAttached : {true, false}) {
    std::mt19937 rng(withAttached ? 91 : 17);
    panel = new IndexedPanel();
    panel->SetSize(800, 600);
    for (int i = 0; i < 60; ++i) panel->AddChild(NewChild(rng));
    Check(rng, -1, withAttached);
    std::uniform_real_distribution<float> at(-800, 6000);
    std::uniform_real_distribution<float> size(1, 150);
    constexpr int kKinds = 12;
    int kinds[kKinds] = {};
    for (int step = 0; step < 400; ++step) {
      const int count = panel->GetChildCount();
      RGUIControl* child = count > 0 ? panel->GetChild(static_cast<int>(rng() % count)) : nullptr;
      const int kind = child ? static_cast<int>(rng() % kKinds) : 0;
      ++kinds[kind];
      switch (kind) {
        case 0:
          panel->AddChild(NewChild(rng), static_cast<int>(rng() % (count + 1)));
          break;
        case 1:
          // Out for good (its deletion step comes later) or left aside.
          if (rng() % 2) {
            panel->RemoveChild(child);
            child->DeleteLater();
          } else {
            panel->DeleteChild(child);
          }
          break;
        case 2:
          child->SetPosition(at(rng), at(rng));
          break;
        case 3:
          child->SetSize(size(rng), size(rng));
          break;
        case 4:
          // The measure takes the move's end, the cull the place now.
          child->AnimateToPosition(at(rng), at(rng));
          if (rng() % 2) child->UpdateAnimation();
          break;
        case 5:
          child->SetVisible(!child->bVisible);
          break;
        case 6: {
          const auto& attached = child->GetAttachedControls();
          if (!attached.empty()) (*attached.begin())->SetPosition(size(rng) * 4, -size(rng) * 2);
          break;
        }
        case 7:
          panel->MoveChild(child, static_cast<int>(rng() % count));
          break;
        case 8: {
          // A branch in and out in one pass each.
          std::vector<RGUIControl*> branch;
          for (int i = 0; i < 5; ++i) branch.push_back(NewChild(rng));
          panel->InsertChildren(static_cast<int>(rng() % (count + 1)), branch);
          if (rng() % 2) {
            branch.resize(3);
            panel->RemoveChildren(branch);
            for (RGUIControl* gone : branch) gone->DeleteLater();
          }
          break;
        }
        case 9:
          // A moved child that stops where it stands.
          child->AnimateToPosition(at(rng), at(rng));
          child->SetPosition(child->iRelativeX, child->iRelativeY);
          break;
        case 10:
          // Queued deletions go, each leaving the list.
          DeleteQueuedControls();
          break;
        default: {
          // A relayout's run: each child placed directly and told as only
          // moved, some twice; then one of them may change again in
          // another way before the next use.
          const int moves = 1 + static_cast<int>(rng() % 30);
          std::uniform_real_distribution<float> delta(-300, 300);
          RGUIControl* last = nullptr;
          for (int i = 0; i < moves; ++i) {
            last = panel->GetChild(static_cast<int>(rng() % count));
            last->iRelativeX += delta(rng);
            last->iRelativeY += delta(rng);
            last->UpdateRect();
            last->TellParentMoved();
          }
          switch (rng() % 5) {
            case 0:
              panel->RemoveChild(last);
              last->DeleteLater();
              break;
            case 1:
              last->SetVisible(!last->bVisible);
              break;
            case 2:
              last->SetSize(size(rng), size(rng));
              break;
            case 3:
              panel->DeleteChild(last);
              DeleteQueuedControls();
              break;
            default:
              break;
          }
          break;
        }
      }
      Check(rng, step, withAttached);
      if (HasFailure()) return;
    }
    for (int kind = 0; kind < kKinds; ++kind) EXPECT_GT(kinds[kind], 0) << "kind " << kind;
    panel->DeleteLater();
    DeleteQueuedControls();
  }
}

// Children from a point to many times the grid's cells, near the content and
// far past it, moved, resized and animated between those; queries of any
// size, the whole plane, a point and a line. Once every child rests at its
// target, no measure is kept apart from the culling rectangle.
TEST_F(CullIndexTest, LargeAndFarChildrenAndQueriesOfAnySizeAnswerAsATestOfEveryChild) {
  std::mt19937 rng(23);
  panel = new IndexedPanel();
  panel->SetSize(800, 600);
  std::uniform_real_distribution<float> near(-200, 3000);
  std::uniform_real_distribution<float> far(-40000, 40000);
  std::uniform_real_distribution<float> unit(0, 1);
  // Mostly small, some spanning hundreds of cells, a few points.
  auto size = [&] {
    const float pick = unit(rng);
    if (pick < 0.05f) return 0.0f;
    if (pick < 0.9f) return 1 + unit(rng) * 80;
    if (pick < 0.97f) return 500 + unit(rng) * 3000;
    return 8000 + unit(rng) * 30000;
  };
  auto place = [&](RGUIControl* child) {
    if (unit(rng) < 0.1f) {
      child->SetPosition(far(rng), far(rng));
    } else {
      child->SetPosition(near(rng), near(rng));
    }
  };
  for (int i = 0; i < 300; ++i) {
    TestControl* child = NewChild(rng);
    place(child);
    child->SetSize(size(), size());
    panel->AddChild(child);
  }
  Check(rng, -1, true);
  std::uniform_real_distribution<float> span(0, 5000);
  for (int step = 0; step < 300; ++step) {
    const int count = panel->GetChildCount();
    RGUIControl* child = panel->GetChild(static_cast<int>(rng() % count));
    switch (rng() % 6) {
      case 0:
        place(child);
        break;
      case 1:
        child->SetSize(size(), size());
        break;
      case 2:
        child->AnimateToPosition(near(rng), near(rng));
        if (rng() % 2) child->UpdateAnimation();
        break;
      case 3: {
        TestControl* added = NewChild(rng);
        place(added);
        added->SetSize(size(), size());
        panel->AddChild(added, static_cast<int>(rng() % (count + 1)));
        break;
      }
      case 4:
        panel->DeleteChild(child);
        DeleteQueuedControls();
        break;
      default:
        child->iRelativeX = near(rng);
        child->UpdateRect();
        child->TellParentMoved();
        break;
    }
    Check(rng, step, true);
    const float x = near(rng), y = near(rng);
    const RRectF queries[] = {
        {-1e30f, -1e30f, 1e30f, 1e30f},          // the whole plane
        {y, x, y, x},                            // a point
        {-1e30f, x, 1e30f, x},                   // a vertical line
        {y, x, y + span(rng), x + span(rng)},    // a wide rectangle
        {y + 80000, x + 80000, y + 80001, x + 80001},  // past the grid
    };
    for (int q = 0; q < 5; ++q) CheckQuery(queries[q], step, q);
    if (HasFailure()) return;
  }
  // Every animation ended where it aimed: measure and rectangle agree.
  for (int i = 0; i < panel->GetChildCount(); ++i) {
    RGUIControl* child = panel->GetChild(i);
    child->SetPosition(child->GetTargetX(), child->GetTargetY());
  }
  Check(rng, 300, true);
  EXPECT_EQ(panel->Index().GetSeparateMeasureCount(), 0u);
  panel->DeleteLater();
  DeleteQueuedControls();
}

// A panel of a few children (a title box has one) holds no index: its
// measure and its queries walk the children and answer as an index built
// beside them does, through a run of changes; past the few it keeps one.
TEST_F(CullIndexTest, AFewChildrenAreWalkedAndAnswerAsAnIndexDoes) {
  for (const int few : {1, 3, RGUIPanelCullIndex::kFewChildren}) {
    std::mt19937 rng(static_cast<unsigned>(few));
    panel = new IndexedPanel();
    panel->SetSize(800, 600);
    for (int i = 0; i < few; ++i) panel->AddChild(NewChild(rng));
    std::uniform_real_distribution<float> at(-800, 6000);
    std::uniform_real_distribution<float> size(1, 150);
    std::uniform_real_distribution<float> span(0, 2000);
    for (int step = 0; step < 80; ++step) {
      RGUIControl* child = panel->GetChild(static_cast<int>(rng() % few));
      switch (rng() % 5) {
        case 0: child->SetPosition(at(rng), at(rng)); break;
        case 1: child->SetSize(size(rng), size(rng)); break;
        case 2: child->SetVisible(!child->bVisible); break;
        case 3: child->AnimateToPosition(at(rng), at(rng)); break;
        default: {
          const auto& attached = child->GetAttachedControls();
          if (!attached.empty()) (*attached.begin())->SetPosition(size(rng) * 4, -size(rng));
          break;
        }
      }
      RGUIPanelCullIndex beside;
      for (const bool withAttached : {true, false}) {
        RRectF walked, indexed;
        const bool any = RGUIPanelCullIndex::MeasureEveryChild(*panel, withAttached, walked);
        beside.MarkStale();
        ASSERT_EQ(any, beside.GetContentBounds(*panel, withAttached, indexed)) << step;
        if (any) EXPECT_EQ(std::memcmp(&walked, &indexed, sizeof walked), 0) << step;
      }
      for (int q = 0; q < 4; ++q) {
        const float x = at(rng), y = at(rng);
        const RRectF rect{y, x, y + span(rng), x + span(rng)};
        std::vector<int> walked, indexed;
        panel->FindChildrenMeeting(rect, walked);
        ASSERT_TRUE(beside.Query(*panel, rect, indexed));
        EXPECT_EQ(walked, indexed) << step;
      }
      panel->Update();
      EXPECT_FALSE(panel->HoldsIndex()) << step;
      if (HasFailure()) return;
    }
    while (panel->GetChildCount() <= RGUIPanelCullIndex::kFewChildren)
      panel->AddChild(NewChild(rng));
    panel->Update();
    EXPECT_TRUE(panel->HoldsIndex());
    panel->DeleteLater();
    DeleteQueuedControls();
  }
}

// Most children changed at once (a map's first layout): the index stops
// keeping notes and enters every child again at its next use, answering
// as before.
TEST_F(CullIndexTest, MostChildrenChangedAreEnteredAgainWithoutANoteEach) {
  std::mt19937 rng(11);
  const std::vector<RGUIControl*> children = NewPanelOf(rng, 600);
  for (const bool withAttached : {true, false}) {
    SCOPED_TRACE(withAttached);
    RRectF bounds;
    ASSERT_TRUE(panel->Index().GetContentBounds(*panel, withAttached, bounds));
    std::uniform_real_distribution<float> size(1, 300);
    for (RGUIControl* child : children) child->SetSize(size(rng), size(rng));
    EXPECT_LE(panel->Index().GetNotedCount(), 600u / 2 + 64 + 1);
    Check(rng, 0, withAttached);
    EXPECT_EQ(panel->Index().GetEntryCount(), 600u);
    // A few changes after are noted one by one again.
    children[3]->SetSize(7, 7);
    EXPECT_EQ(panel->Index().GetNotedCount(), 1u);
    Check(rng, 1, withAttached);
  }
}

// A build made for a bounds read lays out its grid only at its first query
// or first change entered: whatever comes between (a few or most children
// resized, moves told as moves, children added and gone, the bounds read
// again), the next use answers as a measure and a test of every child, a
// query first or the bounds first.
TEST_F(CullIndexTest, ABuildForTheBoundsAloneAnswersAsEveryChildWhateverComesBefore) {
  struct Case {
    const char* name;
    void (*change)(CullIndexTest&, std::mt19937&, const std::vector<RGUIControl*>&);
  };
  const Case cases[] = {
      {"nothing", [](CullIndexTest&, std::mt19937&, const std::vector<RGUIControl*>&) {}},
      {"one child resized",
       [](CullIndexTest&, std::mt19937&, const std::vector<RGUIControl*>& c) {
         c[17]->SetSize(222, 3);
       }},
      {"a sixteenth resized",
       [](CullIndexTest&, std::mt19937& rng, const std::vector<RGUIControl*>& c) {
         ResizeEvery(c, rng, 16);
       }},
      {"a quarter resized",
       [](CullIndexTest&, std::mt19937& rng, const std::vector<RGUIControl*>& c) {
         ResizeEvery(c, rng, 4);
       }},
      {"every child resized",
       [](CullIndexTest&, std::mt19937& rng, const std::vector<RGUIControl*>& c) {
         ResizeEvery(c, rng, 1);
       }},
      {"a few moves told as moves",
       [](CullIndexTest&, std::mt19937& rng, const std::vector<RGUIControl*>& c) {
         TellMoves(c, rng, 9);
       }},
      {"more moves than children",
       [](CullIndexTest&, std::mt19937& rng, const std::vector<RGUIControl*>& c) {
         TellMoves(c, rng, 700);
       }},
      {"children added and gone",
       [](CullIndexTest& t, std::mt19937& rng, const std::vector<RGUIControl*>& c) {
         t.panel->AddChild(t.NewChild(rng), 5);
         t.panel->DeleteChild(c[40]);
         DeleteQueuedControls();
         t.panel->AddChild(t.NewChild(rng));
       }},
      {"the bounds read again between changes",
       [](CullIndexTest& t, std::mt19937& rng, const std::vector<RGUIControl*>& c) {
         ResizeEvery(c, rng, 3);
         RRectF bounds;
         t.panel->Index().GetContentBounds(*t.panel, true, bounds);
         TellMoves(c, rng, 20);
         c[2]->SetVisible(false);
         t.panel->Index().GetContentBounds(*t.panel, true, bounds);
         c[8]->SetPosition(-2500, 9000);
       }},
  };
  for (const Case& test : cases) {
    for (const bool queryFirst : {true, false}) {
      SCOPED_TRACE(std::string(test.name) + (queryFirst ? ", query first" : ", bounds first"));
      std::mt19937 rng(3);
      const std::vector<RGUIControl*> children = NewPanelOf(rng, 400);
      RRectF bounds;
      ASSERT_TRUE(panel->Index().GetContentBounds(*panel, true, bounds));
      test.change(*this, rng, children);
      if (queryFirst) CheckQuery({-1e6f, -1e6f, 1e6f, 1e6f}, 0, -1);
      Check(rng, 0, true);
      // The index answers changes after as before.
      children[100]->SetSize(5, 600);
      children[101]->SetPosition(7000, -800);
      Check(rng, 1, true);
      panel->DeleteLater();
      DeleteQueuedControls();
      panel = nullptr;
      if (HasFailure()) return;
    }
  }
}

// A random run where the index is often built again for a bounds read
// alone, and changes of every kind come while its grid waits.
TEST_F(CullIndexTest, ChangesWhileTheGridWaitsAnswerAsEveryChild) {
  std::mt19937 rng(29);
  const std::vector<RGUIControl*> first = NewPanelOf(rng, 300);
  std::uniform_real_distribution<float> at(-800, 6000);
  std::uniform_real_distribution<float> size(1, 150);
  Check(rng, -1, true);
  for (int step = 0; step < 300; ++step) {
    if (rng() % 3 == 0) panel->Index().MarkStale();
    if (rng() % 2) {
      RRectF bounds;
      panel->Index().GetContentBounds(*panel, true, bounds);
    }
    const int count = panel->GetChildCount();
    RGUIControl* child = panel->GetChild(static_cast<int>(rng() % count));
    switch (rng() % 7) {
      case 0:
        child->SetPosition(at(rng), at(rng));
        break;
      case 1:
        child->SetSize(size(rng), size(rng));
        break;
      case 2:
        child->iRelativeY = at(rng);
        child->UpdateRect();
        child->TellParentMoved();
        break;
      case 3:
        panel->AddChild(NewChild(rng), static_cast<int>(rng() % (count + 1)));
        break;
      case 4:
        panel->DeleteChild(child);
        DeleteQueuedControls();
        break;
      case 5:
        child->SetVisible(!child->bVisible);
        break;
      default:
        // Many at once: past the notes kept while the grid waits.
        for (int i = 0; i < count / 6; ++i)
          panel->GetChild(static_cast<int>(rng() % count))->SetSize(size(rng), size(rng));
        break;
    }
    if (rng() % 2) {
      Check(rng, step, true);
    } else {
      RRectF expected, got;
      const bool any = MeasureEveryChild(*panel, true, expected);
      ASSERT_EQ(panel->Index().GetContentBounds(*panel, true, got), any) << step;
      if (any) {
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << step;
      }
    }
    if (HasFailure()) return;
  }
}

// A child that moves is the only one the index revisits, and a reordered
// list answers its new indexes.
TEST_F(CullIndexTest, AMoveIsNotedAloneAndAReorderAnswersTheNewOrder) {
  std::mt19937 rng(5);
  const std::vector<RGUIControl*> children = NewPanelOf(rng, 200);
  RRectF bounds;
  ASSERT_TRUE(panel->Index().GetContentBounds(*panel, true, bounds));
  EXPECT_EQ(panel->Index().GetNotedCount(), 0u);
  children[7]->SetPosition(-3000, 12000);
  EXPECT_EQ(panel->Index().GetNotedCount(), 1u);
  ASSERT_TRUE(panel->Index().GetContentBounds(*panel, true, bounds));
  EXPECT_EQ(bounds.left, -3000);
  EXPECT_EQ(bounds.bottom, 12000 + children[7]->iHeight);
  // Moved back in, the far edges shrink back.
  children[7]->SetPosition(100, 100);
  RRectF expected;
  ASSERT_TRUE(MeasureEveryChild(*panel, true, expected));
  ASSERT_TRUE(panel->Index().GetContentBounds(*panel, true, bounds));
  EXPECT_EQ(bounds.left, expected.left);
  EXPECT_EQ(bounds.bottom, expected.bottom);

  // A move told as only a move takes no note; the bounds and queries
  // follow it all the same.
  children[9]->iRelativeX = -4000;
  children[9]->UpdateRect();
  children[9]->TellParentMoved();
  EXPECT_EQ(panel->Index().GetNotedCount(), 0u);
  ASSERT_TRUE(panel->Index().GetContentBounds(*panel, true, bounds));
  EXPECT_EQ(bounds.left, -4000);
  std::vector<int> got;
  ASSERT_TRUE(panel->Index().Query(*panel, {-1e6f, -4000, 1e6f, -3999}, got));
  EXPECT_NE(std::find(got.begin(), got.end(), 9), got.end());

  const RRectF all{-1e6f, -1e6f, 1e6f, 1e6f};
  panel->SwapChildren(0, 1);
  ASSERT_TRUE(panel->Index().Query(*panel, all, got));
  ASSERT_EQ(got.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(got[static_cast<size_t>(i)], i);
  EXPECT_EQ(panel->GetChild(0), children[1]);
}

}  // namespace
