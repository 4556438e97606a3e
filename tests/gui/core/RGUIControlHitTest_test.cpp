#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RScrollPositionBar.h"

namespace {

// A child placed directly at (x, y) with the size w x h (no animation).
TestControl* AddAt(RGUIControl* parent, float x, float y, float w, float h, int type = 0) {
  auto* c = new TestControl(type);
  c->iRelativeX = x;
  c->iRelativeY = y;
  c->iWidth = w;
  c->iHeight = h;
  parent->AddChild(c);
  return c;
}

class HitTestBase : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    savedHooks = RGuiHooks::Get();
    root.reset(new TestControl());
    root->iWidth = 400;
    root->iHeight = 400;
  }
  void TearDown() override {
    root.reset();
    RGuiHooks::Reset();
    RGuiHooks::Install(savedHooks);
    GuiTest::TearDown();
  }
  RGuiHooks::Table savedHooks;
  std::unique_ptr<TestControl> root;
};

// root 400 x 400 at (0, 0):
//   [0] A  (10, 10)  100 x 100, type 28
//   [1] B  (50, 50)  100 x 100, type 5
//         [0] G (0, 0) 20 x 20, type 28
//   [2] T  (300, 300) 50 x 50, type 28, attached (relationship 1)
//   [3] H  (300, 0)  50 x 50, hidden, with a visible child covering it
class SearchTree : public HitTestBase {
 protected:
  void SetUp() override {
    HitTestBase::SetUp();
    named["A"] = AddAt(root.get(), 10, 10, 100, 100, 28);
    named["B"] = AddAt(root.get(), 50, 50, 100, 100, 5);
    named["G"] = AddAt(named["B"], 0, 0, 20, 20, 28);
    named["T"] = AddAt(root.get(), 300, 300, 50, 50, 28);
    named["T"]->ApplyParentRelationship(1);
    named["H"] = AddAt(root.get(), 300, 0, 50, 50);
    named["H"]->bVisible = false;
    named["H2"] = AddAt(named["H"], 0, 0, 50, 50);
  }
  std::string NameOf(const RGUIControl* c) {
    for (const auto& [name, control] : named) {
      if (control == c) return name;
    }
    return c ? "?" : "null";
  }
  std::string NamesOf(const std::set<RGUIControl*>& set) {
    std::set<std::string> names;
    for (RGUIControl* c : set) names.insert(NameOf(c));
    std::string joined;
    for (const std::string& n : names) joined += (joined.empty() ? "" : ",") + n;
    return joined;
  }
  RGUIControl* Named(const char* name) { return name ? named[name] : nullptr; }
  std::map<std::string, RGUIControl*> named;
};

struct PointCase {
  RPointF point;
  float scale;
  int type;
  int remaining;
  std::vector<int> filter;  // empty = no filter
  const char* exclude;
  const char* expected;
};

TEST_F(SearchTree, FindControlAtAnswersTheDeepestMatchInTheTopMostChild) {
  const PointCase cases[] = {
      {{20, 20}, 1, -2, 0, {}, nullptr, "A"},
      {{60, 60}, 1, -2, 0, {}, nullptr, "B"},  // overlap: the higher index is on top
      {{60, 60}, 1, -2, 1, {}, nullptr, "G"},  // the deepest inside it
      {{120, 120}, 1, -2, 1, {}, nullptr, "B"},
      {{60, 60}, 1, 28, 0, {}, nullptr, "A"},  // type 28, direct children only
      {{60, 60}, 1, 28, 1, {}, nullptr, "G"},
      {{60, 60}, 1, -2, 0, {}, "B", "A"},
      {{10, 10}, 1, -2, 0, {}, nullptr, "A"},    // corner: edges included
      {{150, 150}, 1, -2, 0, {}, nullptr, "B"},  // far corner
      {{151, 150}, 1, -2, 0, {}, nullptr, "null"},
      {{320, 320}, 1, -2, 0, {}, nullptr, "T"},
      {{320, 320}, 1, -2, 0, {0}, nullptr, "null"},  // attached children are filtered out
      {{320, 320}, 1, -2, 0, {1}, nullptr, "T"},
      {{320, 320}, 1, -2, 0, {-1}, nullptr, "T"},
      {{60, 60}, 1, -2, 1, {0, 1}, nullptr, "B"},  // G (relationship 0) fails at depth 1
      {{320, 20}, 1, -2, 1, {}, nullptr, "null"},  // hidden child and its children
      {{30, 30}, 2, -2, 0, {}, nullptr, "B"},      // scale 2: B spans 25..75
      {{10, 10}, 2, -2, 0, {}, nullptr, "A"},      // A spans 5..55
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "point " << c.point.x << "," << c.point.y << " scale " << c.scale << " type "
                 << c.type << " remaining " << c.remaining << " filter size " << c.filter.size());
    const std::vector<int>* filter = c.filter.empty() ? nullptr : &c.filter;
    EXPECT_EQ(NameOf(root->FindControlAt({}, c.scale, c.point, Named(c.exclude), c.type, 0,
                                         c.remaining, filter)),
              c.expected);
  }
}

struct RectCase {
  RRectF target;
  int type;
  int remaining;
  std::vector<int> filter;
  const char* exclude;
  const char* expected;
  float area;
  const char* collected;
};

TEST_F(SearchTree, OverlapSearchesFindTheLargestOverlapAndCollectEveryOne) {
  const RectCase cases[] = {
      {{20, 20, 40, 40}, -2, 0, {}, nullptr, "A", 400, "A"},
      {{40, 40, 60, 60}, -2, 0, {}, nullptr, "A", 400, "A,B"},
      {{40, 40, 60, 60}, -2, 1, {}, nullptr, "A", 400, "A,B,G"},
      // Equal areas: the first found (the higher index) stays.
      {{50, 50, 110, 110}, -2, 1, {}, nullptr, "B", 3600, "A,B,G"},
      {{50, 50, 110, 110}, 28, 1, {}, nullptr, "A", 3600, "A,G"},
      {{40, 40, 60, 60}, -2, 1, {}, "A", "B", 100, "B,G"},
      // Touching edges meet with area 0: no match.
      {{0, 0, 10, 10}, -2, 1, {}, nullptr, "null", 0, ""},
      {{0, 20, 10, 60}, -2, 1, {}, nullptr, "null", 0, ""},
      {{110, 150, 200, 200}, -2, 1, {}, nullptr, "null", 0, ""},
      {{300, 300, 320, 320}, -2, 0, {}, nullptr, "T", 400, "T"},
      {{300, 300, 320, 320}, -2, 0, {0}, nullptr, "null", 0, ""},
      // The hidden child and its visible child are not visited.
      {{0, 300, 50, 350}, -2, 1, {}, nullptr, "null", 0, ""},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "target " << c.target.top << "," << c.target.left << "," << c.target.bottom
                 << "," << c.target.right << " type " << c.type << " remaining " << c.remaining);
    const std::vector<int>* filter = c.filter.empty() ? nullptr : &c.filter;
    float area = -1;
    EXPECT_EQ(NameOf(root->FindControlAtAbsolute(c.target, Named(c.exclude), c.type, 0, c.remaining,
                                                 &area, filter)),
              c.expected);
    EXPECT_FLOAT_EQ(area, c.area);
    EXPECT_EQ(NamesOf(root->CollectControlsAt(c.target, Named(c.exclude), c.type, 0, c.remaining,
                                              filter)),
              c.collected);
  }
  // The out parameter is optional.
  EXPECT_EQ(root->FindControlAtAbsolute({20, 20, 40, 40}, nullptr, -2, 0, 0, nullptr, nullptr),
            named["A"]);
}

TEST_F(SearchTree, AValidVisibleRangeLimitsTheSearches) {
  struct Range {
    int first, last;
    const char* atA;  // the point search at (20, 20)
  } ranges[] = {
      {1, 1, "null"},  // only B
      {0, 1, "A"},
      {2, 1, "A"},   // invalid: every child
      {0, 10, "A"},  // beyond the count: every child
  };
  for (const Range& r : ranges) {
    SCOPED_TRACE(testing::Message() << "range " << r.first << ".." << r.last);
    root->SetVisibleRange(r.first, r.last);
    EXPECT_EQ(NameOf(root->FindControlAt({}, 1, {20, 20}, nullptr, -2, 0, 0, nullptr)), r.atA);
    EXPECT_EQ(
        NameOf(root->FindControlAtAbsolute({20, 20, 40, 40}, nullptr, -2, 0, 0, nullptr, nullptr)),
        r.atA);
  }
}

TEST_F(HitTestBase, SearchesOverAControlWithoutChildrenFindNothing) {
  float area = -1;
  EXPECT_EQ(root->FindControlAt({}, 1, {1, 1}, nullptr, -2, 0, 5, nullptr), nullptr);
  EXPECT_EQ(root->FindControlAtAbsolute({0, 0, 400, 400}, nullptr, -2, 0, 5, &area, nullptr),
            nullptr);
  EXPECT_EQ(area, 0);
  EXPECT_TRUE(root->CollectControlsAt({0, 0, 400, 400}, nullptr, -2, 0, 5, nullptr).empty());
}

TEST_F(HitTestBase, AnAnimatingChildIsFoundWhereItStandsInsideTheTargetFrame) {
  TestControl* moving = AddAt(root.get(), 0, 0, 50, 50);
  moving->SetRawTargetX(300);  // on its way, not there yet
  EXPECT_EQ(root->FindControlAtAbsolute({0, 0, 50, 50}, nullptr, -2, 0, 0, nullptr, nullptr),
            moving);
  EXPECT_EQ(root->FindControlAtAbsolute({0, 300, 50, 350}, nullptr, -2, 0, 0, nullptr, nullptr),
            nullptr);
  // The frame comes from the searching control's targets.
  root->SetRawTargetX(100);
  EXPECT_EQ(root->FindControlAtAbsolute({0, 100, 50, 150}, nullptr, -2, 0, 0, nullptr, nullptr),
            moving);
  EXPECT_EQ(root->CollectControlsAt({0, 100, 50, 150}, nullptr, -2, 0, 0, nullptr),
            std::set<RGUIControl*>{moving});
  EXPECT_EQ(root->FindControlAtAbsolute({0, 0, 50, 50}, nullptr, -2, 0, 0, nullptr, nullptr),
            nullptr);
}

// The connection hit test the map editor registers, scripted: a connection
// is hit at the distance given here.
std::map<const RGUIControl*, float> gConnectionDistance;
std::vector<RRectF> gConnectionRects;
bool ScriptedConnectionHit(RGUIControl* connection, const RRectF& rect, float, const RPointF&,
                           float* distance) {
  gConnectionRects.push_back(rect);
  const auto it = gConnectionDistance.find(connection);
  if (it == gConnectionDistance.end()) return false;
  *distance = it->second;
  return true;
}

TEST_F(HitTestBase, ConnectionsAnswerByPathDistanceOnlyWhenNoOrdinaryControlMatches) {
  TestControl* node = AddAt(root.get(), 0, 0, 100, 100, 28);
  TestControl* nearLink = AddAt(root.get(), 0, 0, 400, 400, 39);
  TestControl* farLink = AddAt(root.get(), 0, 0, 400, 400, 39);
  gConnectionDistance = {{nearLink, 3}, {farLink, 5}};
  // Without the hook connections never match.
  EXPECT_EQ(root->FindControlAt({}, 1, {200, 200}, nullptr, -2, 0, 0, nullptr), nullptr);
  RGuiHooks::Table hooks;
  hooks.hitTestConnection = &ScriptedConnectionHit;
  RGuiHooks::Install(hooks);
  EXPECT_EQ(root->FindControlAt({}, 1, {200, 200}, nullptr, -2, 0, 0, nullptr), nearLink);
  EXPECT_EQ(root->FindControlAt({}, 1, {50, 50}, nullptr, -2, 0, 0, nullptr), node);
  EXPECT_EQ(root->FindControlAt({}, 1, {200, 200}, nearLink, -2, 0, 0, nullptr), farLink);
  // The type and relationship filters hold for connections as well.
  EXPECT_EQ(root->FindControlAt({}, 1, {200, 200}, nullptr, 28, 0, 0, nullptr), nullptr);
  const std::vector<int> attachedOnly{1};
  EXPECT_EQ(root->FindControlAt({}, 1, {200, 200}, nullptr, -2, 0, 0, &attachedOnly), nullptr);
  gConnectionDistance = {{nearLink, 5}, {farLink, 5}};
  EXPECT_EQ(root->FindControlAt({}, 1, {200, 200}, nullptr, -2, 0, 0, nullptr), farLink);
  // The hook gets the connection's own rectangle as the search places it.
  farLink->iRelativeX = 20;
  farLink->iRelativeY = 40;
  gConnectionRects.clear();
  root->iRelativeX = 6;
  root->FindControlAt({100, 0, 0, 0}, 2, {200, 200}, nullptr, -2, 0, 0, nullptr);
  ASSERT_FALSE(gConnectionRects.empty());
  const RRectF rootRect{100, 3, 100 + 200, 3 + 200};
  EXPECT_EQ(gConnectionRects[0], (RRectF{rootRect.top + 20, rootRect.left + 10,
                                         rootRect.top + 20 + 200, rootRect.left + 10 + 200}));
  gConnectionDistance.clear();
}

// A control whose searches empty its parent's child list, as a handler
// might.
class ClearingControl : public TestControl {
 public:
  RGUIControl* FindControlAt(const RRectF& frame, float scale, const RPointF& point,
                             const RGUIControl* exclude, int type, int depth, int remaining,
                             const std::vector<int>* filter) override {
    if (parent) parent->RemoveAllChildren();
    return TestControl::FindControlAt(frame, scale, point, exclude, type, depth, remaining, filter);
  }
  RGUIControl* FindControlAtAbsolute(const RRectF& target, const RGUIControl* exclude, int type,
                                     int depth, int remaining, float* area,
                                     const std::vector<int>* filter) override {
    if (parent) parent->RemoveAllChildren();
    return TestControl::FindControlAtAbsolute(target, exclude, type, depth, remaining, area,
                                              filter);
  }
  std::set<RGUIControl*> CollectControlsAt(const RRectF& target, const RGUIControl* exclude,
                                           int type, int depth, int remaining,
                                           const std::vector<int>* filter) override {
    if (parent) parent->RemoveAllChildren();
    return TestControl::CollectControlsAt(target, exclude, type, depth, remaining, filter);
  }
};

TEST_F(HitTestBase, SearchesStopWhenAHandlerChangesTheChildList) {
  // Index 0 lies under the point; the clearing control (index 1, away from
  // it) is visited first and empties the list.
  const auto build = [this]() {
    AddAt(root.get(), 0, 0, 100, 100);
    for (int i = 0; i < 3; ++i) AddAt(root.get(), 200, 200 + i, 10, 10);
    auto* clearing = new ClearingControl();
    clearing->iRelativeX = 300;
    clearing->iRelativeY = 300;
    clearing->iWidth = clearing->iHeight = 10;
    root->AddChild(clearing);
  };
  build();
  EXPECT_EQ(root->FindControlAt({}, 1, {50, 50}, nullptr, -2, 0, 1, nullptr), nullptr);
  EXPECT_EQ(root->GetChildCount(), 0);
  build();
  EXPECT_EQ(root->FindControlAtAbsolute({0, 0, 100, 100}, nullptr, -2, 0, 1, nullptr, nullptr),
            nullptr);
  build();
  EXPECT_TRUE(root->CollectControlsAt({0, 0, 100, 100}, nullptr, -2, 0, 1, nullptr).empty());
}

TEST(RectHelpers, ContainAndNonZero) {
  const RRectF r{10, 20, 30, 40};
  const struct {
    RPointF p;
    bool in;
  } points[] = {{{20, 10}, true},     {{40, 30}, true},     {{30, 20}, true},
                {{19.9f, 20}, false}, {{40.1f, 20}, false}, {{30, 9.9f}, false},
                {{30, 30.1f}, false}};
  for (const auto& c : points) {
    EXPECT_EQ(RectContainsPoint(r, c.p), c.in) << c.p.x << "," << c.p.y;
  }
  EXPECT_FALSE(RectIsNonZero({0, 0, 0, 0}));
  EXPECT_TRUE(RectIsNonZero({0, 0, 0, -1}));
  EXPECT_TRUE(RectIsNonZero({1, 0, 0, 0}));
  EXPECT_TRUE(RectIsNonZero({0, 0.5f, 0, 0}));
}

// A scroll bar reduced to its position, recording every move.
class StubBar : public TestControl, public RScrollPositionBar {
 public:
  StubBar(float w, float h, float pos) : position(pos) {
    iWidth = w;
    iHeight = h;
  }
  RScrollPositionBar* GetScrollPositionBar() override { return this; }
  float GetScrollPosition() const override { return position; }
  void SetScrollPosition(float p) override {
    position = p;
    ++moves;
    if (onMove) onMove();
  }
  float position;
  int moves = 0;
  std::function<void()> onMove;
};

class ScrollingPanel : public TestControl {
 public:
  bool IsScrollable() const override { return true; }
  RGUIControl* GetHorizontalScrollBar() const override { return h.get(); }
  RGUIControl* GetVerticalScrollBar() const override { return v.get(); }
  void Update() override {
    ++updates;
    TestControl::Update();
  }
  // A vertical bar 10 wide and a horizontal bar 20 high, both at 100.
  void AddBars(bool hVisible, bool vVisible) {
    h = std::make_unique<StubBar>(200, 20, 100);
    v = std::make_unique<StubBar>(10, 200, 100);
    h->bVisible = hVisible;
    v->bVisible = vVisible;
  }
  std::unique_ptr<StubBar> h;
  std::unique_ptr<StubBar> v;
  int updates = 0;
};

class ScrollIntoViewTest : public HitTestBase {
 protected:
  // A panel of 200 x 200 at (100, 100) in the root.
  ScrollingPanel* AddPanel(RGUIControl* parent) {
    auto* p = new ScrollingPanel();
    p->iRelativeX = p->iRelativeY = 100;
    p->iWidth = p->iHeight = 200;
    parent->AddChild(p);
    return p;
  }
};

TEST_F(ScrollIntoViewTest, ScrollablePanelsMoveTheirBarsToShowTheControl) {
  const struct {
    RRectF child;  // y, x, height, width inside the panel
    bool hVisible, vVisible;
    float h, v;  // bar positions afterwards (both start at 100)
    int updates;
  } cases[] = {
      {{10, 10, 50, 50}, false, false, 100, 100, 0},    // already in view
      {{200, 10, 30, 50}, false, false, 100, 130, 1},   // 30 below the bottom
      {{200, 10, 30, 50}, true, false, 100, 150, 1},    // the horizontal bar covers 20 more
      {{190, -20, 30, 50}, false, false, 80, 120, 1},   // left and below: both axes at once
      {{10, 180, 30, 30}, false, true, 120, 100, 1},    // under the vertical bar
      {{10, 180, 30, 30}, false, false, 110, 100, 1},   // hidden bar covers nothing
      {{-40, 10, 30, 50}, false, false, 100, 60, 1},    // above the top
      {{-40, -40, 400, 400}, false, false, 60, 60, 1},  // larger: the top-left edge wins
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "child y " << c.child.top << " x " << c.child.left);
    ScrollingPanel* panel = AddPanel(root.get());
    panel->AddBars(c.hVisible, c.vVisible);
    TestControl* child = AddAt(panel, c.child.left, c.child.top, c.child.right, c.child.bottom);
    child->ScrollIntoView();
    EXPECT_FLOAT_EQ(panel->h->position, c.h);
    EXPECT_FLOAT_EQ(panel->v->position, c.v);
    EXPECT_EQ(panel->updates, c.updates);
    root->RemoveChild(panel);
    delete panel;
  }
}

TEST_F(ScrollIntoViewTest, EveryScrollableAncestorScrollsForTheSameRectangle) {
  // outer (scrollable, 250 x 250 at the origin) > plain > panel > child
  auto* outer = new ScrollingPanel();
  outer->iWidth = outer->iHeight = 250;
  outer->AddBars(false, false);
  root->AddChild(outer);
  TestControl* plain = AddAt(outer, 0, 0, 400, 400);
  ScrollingPanel* panel = AddPanel(plain);
  panel->AddBars(false, false);
  TestControl* child = AddAt(panel, 10, 200, 50, 30);  // bottom at 330 on screen
  child->ScrollIntoView();
  EXPECT_FLOAT_EQ(panel->v->position, 130);  // 300 - 330
  EXPECT_FLOAT_EQ(outer->v->position, 180);  // 250 - 330
  EXPECT_GE(panel->updates, 1);              // the outer's update reaches it too
  EXPECT_EQ(outer->updates, 1);
  // A scrollable ancestor without bars is only updated.
  outer->v.reset();
  outer->h.reset();
  child->ScrollIntoView();
  EXPECT_EQ(outer->updates, 2);
}

TEST_F(ScrollIntoViewTest, ReentryReturnsAtOnce) {
  ScrollingPanel* panel = AddPanel(root.get());
  panel->AddBars(false, false);
  TestControl* child = AddAt(panel, 10, 200, 50, 30);
  // A bar handler that asks for the same control again.
  panel->v->onMove = [child]() { child->ScrollIntoView(); };
  child->ScrollIntoView();
  EXPECT_EQ(panel->v->moves, 1);
  EXPECT_FALSE(child->bReentryGuard);
  // While the guard is up nothing moves.
  child->bReentryGuard = true;
  child->ScrollIntoView();
  EXPECT_EQ(panel->v->moves, 1);
  EXPECT_TRUE(child->bReentryGuard);  // not the call's to clear
  child->bReentryGuard = false;
  panel->v->onMove = nullptr;
}

// A scroll container that zooms when asked.
class ZoomPanel : public TestControl {
 public:
  bool IsScrollContainer() const override { return true; }
  bool IsZoomEnabled() const override { return zoom; }
  bool zoom = true;
};

TEST_F(HitTestBase, IsOutsideZoomPanelComparesWithTheNearestZoomingPanel) {
  auto* outer = new ZoomPanel();
  outer->iRelativeX = outer->iRelativeY = 100;
  outer->iWidth = outer->iHeight = 200;
  root->AddChild(outer);
  auto* inner = new ZoomPanel();
  inner->zoom = false;  // not zooming: passed over
  inner->iWidth = inner->iHeight = 400;
  outer->AddChild(inner);
  const struct {
    RRectF child;  // y, x, height, width inside the inner panel
    bool outside;
  } cases[] = {
      {{0, 0, 200, 200}, false},  // edges touching are inside
      {{10, 10, 50, 50}, false}, {{-1, 10, 50, 50}, true},  {{10, -1, 50, 50}, true},
      {{160, 10, 50, 50}, true}, {{10, 160, 50, 50}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "child y " << c.child.top << " x " << c.child.left);
    TestControl* child = AddAt(inner, c.child.left, c.child.top, c.child.right, c.child.bottom);
    EXPECT_EQ(child->IsOutsideZoomPanel(), c.outside);
    outer->bEnabled = false;  // a disabled panel does not count
    EXPECT_FALSE(child->IsOutsideZoomPanel());
    outer->bEnabled = true;
    inner->RemoveChild(child);
    delete child;
  }
  TestControl* loose = AddAt(root.get(), -50, -50, 10, 10);
  EXPECT_FALSE(loose->IsOutsideZoomPanel());  // no zooming panel above
}

}  // namespace
