// The page flipper: the slides between pages one after another 200 ms
// apart, disabling the sliding pages, the listener told once; the ignored
// and the repeated index; resizing; hidden pages; click margins through the
// input ring; ticking and drawing only the pages that take part.
#include <vector>

#include "gui/widgets/RGUIPageFlipper.h"
#include "gui/widgets/WidgetTestSupport.h"

namespace {

// A page that takes every event it is offered and records its kind.
class EventPage : public TestControl {
 public:
  bool HandleInput(const RRectF&, float, const RInputEvent* event, bool) override {
    if (event) messages.push_back(event->uMessage);
    return true;
  }
  bool IsTickIdle() const override { return false; }
  bool Tick() override {
    ++ticks;
    return TestControl::Tick();
  }
  std::vector<uint32_t> messages;
  int ticks = 0;
};

constexpr int kChangeId = -93;
constexpr float kW = 400;
constexpr float kH = 300;
constexpr float kLeft = -(10 + kW);

class PageFlipperTest : public WidgetTest {
 protected:
  void Build(int pages, int current) {
    flipper = new RGUIPageFlipper(false);
    flipper->SetPosition(100, 100);
    flipper->SetSize(kW, kH);
    flipper->iChangeId = kChangeId;
    flipper->pListener = receiver;
    root->AddChild(flipper);
    for (int i = 0; i < pages; ++i) {
      auto* page = new EventPage();
      flipper->AddPage(page);
      page_.push_back(page);
    }
    flipper->SetCurrentPage(current);
    flipper->Tick();
    Settle();
    RInput::DeliverQueuedMessages();
    receiver->received.clear();
  }
  // Frames until no page moves any more.
  void Settle() {
    for (int frame = 0; frame < 400; ++frame) {
      AdvanceClock(16);
      flipper->Tick();
    }
  }
  int Changes() {
    RInput::DeliverQueuedMessages();
    int n = 0;
    for (const auto& c : receiver->received) n += c.id == kChangeId;
    receiver->received.clear();
    return n;
  }
  RGUIPageFlipper* flipper = nullptr;
  std::vector<EventPage*> page_;
};

TEST_F(PageFlipperTest, PagesSlideOneAfterAnotherAndTheListenerHearsOnce) {
  const struct {
    int from, to;
    // Pages that slide, in the order they start, and where they go.
    std::vector<int> order;
    float targetX;
  } cases[] = {
      {0, 2, {0, 1}, kLeft},
      {2, 0, {1, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    Build(3, c.from);
    EXPECT_EQ(flipper->GetCurrentPageIndex(), c.from);
    flipper->SetCurrentPage(c.to);
    EXPECT_EQ(Changes(), 1);
    const int64_t now = RAppClock::GetFrameTime();
    flipper->Tick();
    for (int i : c.order) {
      EXPECT_EQ(page_[i]->RawTargetX(), c.targetX) << i;
      // The current page is enabled again once the slides are set.
      if (i != c.to) {
        EXPECT_FALSE(page_[i]->bEnabled) << i;
      }
    }
    EXPECT_TRUE(page_[c.to]->bEnabled);
    EXPECT_EQ(flipper->GetCurrentPage(), page_[c.to]);
    // The first page starts at once, the second 200 ms later.
    const float before = c.targetX == 0 ? kLeft : 0;
    EXPECT_NE(page_[c.order[0]]->iRelativeX, before);
    EXPECT_EQ(page_[c.order[1]]->GetAnimationStart(), now + 200);
    AdvanceClock(199);
    flipper->Tick();
    EXPECT_EQ(page_[c.order[1]]->iRelativeX, before);
    AdvanceClock(1);
    flipper->Tick();
    EXPECT_NE(page_[c.order[1]]->iRelativeX, before);
    Settle();
    for (int i : c.order) EXPECT_EQ(page_[i]->iRelativeX, c.targetX) << i;
    EXPECT_EQ(Changes(), 0);
    flipper->DeleteLater();
    page_.clear();
  }
}

TEST_F(PageFlipperTest, RepeatedOrMissingIndexChangesNothing) {
  Build(3, 1);
  const struct {
    int index;
    int expected;
  } cases[] = {{1, 1}, {3, 1}, {-1, 1}, {7, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    flipper->SetCurrentPage(c.index);
    flipper->Tick();
    EXPECT_EQ(flipper->GetCurrentPageIndex(), c.expected);
    EXPECT_EQ(Changes(), 0);
    EXPECT_FALSE(IsTargetSet(page_[0]->RawTargetX()));
    EXPECT_EQ(page_[0]->iRelativeX, kLeft);
    EXPECT_EQ(page_[2]->iRelativeX, 0);
  }
}

TEST_F(PageFlipperTest, ResizingSnapsThePagesAndSlidesAStrayCurrentPageHome) {
  Build(3, 1);
  page_[1]->SetPosition(50, 0);
  flipper->SetSize(500, 200);
  flipper->Tick();
  EXPECT_EQ(page_[0]->iRelativeX, -(10 + 500.0f));
  EXPECT_FALSE(IsTargetSet(page_[0]->RawTargetX()));
  EXPECT_EQ(page_[2]->iRelativeX, 0);
  EXPECT_FALSE(IsTargetSet(page_[2]->RawTargetX()));
  EXPECT_EQ(page_[1]->RawTargetX(), 0);
  for (EventPage* p : page_) {
    EXPECT_EQ(p->iWidth, 500);
    EXPECT_EQ(p->iHeight, 200);
  }
  Settle();
  EXPECT_EQ(page_[1]->iRelativeX, 0);
}

TEST_F(PageFlipperTest, HiddenPagesKeepTheirPlaces) {
  Build(3, 0);
  page_[1]->SetVisible(false);
  flipper->SetCurrentPage(2);
  flipper->Tick();
  EXPECT_EQ(page_[0]->RawTargetX(), kLeft);
  EXPECT_FALSE(IsTargetSet(page_[1]->RawTargetX()));
  EXPECT_EQ(page_[1]->iRelativeX, 0);
  Settle();
  EXPECT_EQ(page_[1]->iRelativeX, 0);
}

TEST_F(PageFlipperTest, InputGoesToTheCurrentPageWithinTheClickMargins) {
  Build(2, 1);
  flipper->SetRegisterClickMargins({10, 10, 10, 10});
  // (x, y, event, reaches the page)
  const struct {
    float x, y;
    uint32_t message;
    bool reaches;
  } cases[] = {
      {150, 150, 513, true},  {95, 150, 513, true},   {85, 150, 513, false},
      {95, 150, 516, false},  {150, 150, 516, true},  {505, 405, 513, true},
      {95, 150, 514, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.message);
    page_[0]->messages.clear();
    page_[1]->messages.clear();
    Push(c.message, c.x, c.y);
    EXPECT_EQ(page_[1]->messages.size(), c.reaches ? 1u : 0u);
    EXPECT_TRUE(page_[0]->messages.empty());
  }
  // A two-finger move outside the plain rectangle is not taken.
  page_[1]->messages.clear();
  Push(512, 95, 150, 2);
  EXPECT_TRUE(page_[1]->messages.empty());
  flipper->SetRegisterClickMargins({0, 0, 0, 0});
  Push(513, 95, 150);
  EXPECT_TRUE(page_[1]->messages.empty());
}

TEST_F(PageFlipperTest, OnlyTheCurrentPageTicksAtRest) {
  Build(3, 1);
  for (EventPage* p : page_) p->ticks = 0;
  flipper->Tick();
  EXPECT_EQ(page_[0]->ticks, 0);
  EXPECT_EQ(page_[1]->ticks, 1);
  EXPECT_EQ(page_[2]->ticks, 0);
  // While the current page slides every page ticks.
  flipper->SetCurrentPage(0);
  flipper->Tick();
  for (EventPage* p : page_) p->ticks = 0;
  flipper->Tick();
  for (EventPage* p : page_) EXPECT_EQ(p->ticks, 1);
}

TEST_F(PageFlipperTest, WithoutPagesThereIsNoCurrentPage) {
  flipper = new RGUIPageFlipper(true);
  root->AddChild(flipper);
  flipper->SetCurrentPage(0);
  flipper->Tick();
  EXPECT_EQ(flipper->GetCurrentPageIndex(), -1);
  EXPECT_EQ(flipper->GetCurrentPage(), nullptr);
  Push(513, 10, 10);
  EXPECT_EQ(flipper->ctControlType, 89);
}

}  // namespace
