// The peanut pop-up: where its halves and close button stand for each of
// the eight anchor positions, how they come back on screen at the edges,
// the commands it sends (with the sender only while it is alive), closing
// on an outside release (not after a wheel), and the blink interval.
#include <gtest/gtest.h>

#include <vector>

#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIPeanutButton.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RScreenScale.h"
#include "render/RAnimation.h"

namespace {

// Runs the pop-up inside an 800 by 600 control tree and reads back the positions, commands,
// colours and icon names that result. A test shows the pop-up on an anchor, lets it run through
// Update, Tick or a pushed pointer event, then checks its parts or what the receiver recorded.
// Pointer events take the full route from the input queue through the app's event hook to the
// root, so the pop-up sees them as a child control would. Blink checks depend on moving the clock
// before Tick.
class SenderRecorder : public TestControl {
 public:
  // Both lists grow together, so the same index in each describes one command.
  bool OnCommand(int id, RGUIControl* sender, void*, void*) override {
    commands.push_back(id);
    senders.push_back(sender);
    return true;
  }
  // The tests compare these pointers and never dereference them, so an entry may outlive its
  // control.
  std::vector<RGUIControl*> senders;
};

// Builds a fresh tree for each test. The pop-up and the anchors hang under root, while the
// receiver stands outside the tree.
class PeanutTest : public GuiTest {
 protected:
  static void SetUpTestSuite() {
    RAnimation::Shutdown();
    RAnimation::EnumerateAnimations(u"");
  }
  static void TearDownTestSuite() { RAnimation::Shutdown(); }

  void SetUp() override {
    GuiTest::SetUp();
    SetActiveTouchCount(1);
    root = new TestControl();
    root->SetSize(800, 600);
    // Not added to root, which is why TearDown deletes it with a call of its own.
    receiver = new SenderRecorder();
    peanut = new RGUIPeanutButton(true);
    // Same size as root and left at its default position, so the parts' coordinates can be
    // compared directly with the anchor's.
    peanut->SetSize(800, 600);
    root->AddChild(peanut);
    app.onEvent = [this](const RInputEvent& event) {
      root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
  }
  void TearDown() override {
    // Goes first because the hook captures this fixture and uses root, which is deleted next.
    app.onEvent = nullptr;
    root->DeleteLater();
    receiver->DeleteLater();
    GuiTest::TearDown();
  }

  TestControl* Anchor(float x, float y, float w, float h) {
    auto* anchor = new TestControl();
    anchor->SetPosition(x, y);
    anchor->SetSize(w, h);
    root->AddChild(anchor);
    return anchor;
  }
  // Queues one event and dispatches it at once, so its effects are there on return. The stored
  // pointer position is set beforehand so that it agrees with the event's own.
  void Push(uint32_t message, float x, float y) {
    SetLastPointerPosition(x, y);
    RInputEvent event;
    event.uMessage = message;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = true;
    // A failed assert leaves only this helper; the calling test carries on.
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }
  static RPointF At(const RGUIControl* c) { return {c->iRelativeX, c->iRelativeY}; }

  TestControl* root = nullptr;
  SenderRecorder* receiver = nullptr;
  RGUIPeanutButton* peanut = nullptr;
};

TEST_F(PeanutTest, EightPositions) {
  const float L = 300, T = 200, R = 400, B = 280;
  TestControl* anchor = Anchor(L, T, R - L, B - T);
  // Side of a half, and below it the side of the close button, both scaled with the DPI.
  const float s = DpiScaleX(60);
  const float c = DpiScaleX(48);
  // Centres a half on the anchor: with s = 60, mx is 350 - 30 = 320 and my is 240 - 30 = 210.
  const float mx = (L + R) / 2 - s / 2;
  const float my = (T + B) / 2 - s / 2;
  struct Case {
    int position;
    RPointF inside, outside, close;
  };
  // Positions 0 to 3 are the top, left, bottom and right edges: the halves meet at the edge and
  // the close button is centred on that seam's left or top end. Positions 4 to 7 are the corners:
  // the outside half moves out diagonally by three quarters of its side, and the close button
  // takes the top corner of the pair's bounding box away from the upper half. With s = 60 and c =
  // 48, position 5 gives inside (340, 200), outside (385, 155) and close (340, 155).
  const Case cases[] = {
      {0, {mx, T}, {mx, T - s}, {mx - c, T - c / 2}},
      {1, {L, my}, {L - s, my}, {L - c / 2, my - c}},
      {2, {mx, B - s}, {mx, B}, {mx - c, B - c / 2}},
      {3, {R - s, my}, {R, my}, {R - c / 2, my - c}},
      {4, {L, T}, {L - 0.75f * s, T - 0.75f * s}, {L + s - c, T - 0.75f * s}},
      {5, {R - s, T}, {R - 0.25f * s, T - 0.75f * s}, {R - s, T - 0.75f * s}},
      {6, {L, B - s}, {L - 0.75f * s, B - 0.25f * s}, {L - 0.75f * s, B - s}},
      {7, {R - s, B - s}, {R - 0.25f * s, B - 0.25f * s}, {R - 0.25f * s + s - c, B - s}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.position);
    peanut->ShowWith(anchor, k.position, 1, 2, 3, receiver, nullptr, true);
    peanut->Update();
    EXPECT_NEAR(At(peanut->GetInsideHalf()).x, k.inside.x, 0.01f);
    EXPECT_NEAR(At(peanut->GetInsideHalf()).y, k.inside.y, 0.01f);
    EXPECT_NEAR(At(peanut->GetOutsideHalf()).x, k.outside.x, 0.01f);
    EXPECT_NEAR(At(peanut->GetOutsideHalf()).y, k.outside.y, 0.01f);
    EXPECT_NEAR(At(peanut->GetCloseButton()).x, k.close.x, 0.01f);
    EXPECT_NEAR(At(peanut->GetCloseButton()).y, k.close.y, 0.01f);
    EXPECT_TRUE(peanut->GetCloseButton()->bVisible);
    peanut->Close();
  }
}

TEST_F(PeanutTest, PartsComeBackOnScreen) {
  const float s = DpiScaleX(60);
  struct Case {
    const char* name;
    float x, y;
    int position;
  };
  // Each anchor touches the edge its outside half would cross. With s = 60, the left-edge case
  // would put that half at x = -60, and the bottom-edge case would end it at y = 660.
  const Case cases[] = {
      {"left edge", 0, 250, 1},
      {"right edge", 700, 250, 3},
      {"bottom edge", 350, 500, 2},
      {"top-left corner", 0, 0, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestControl* anchor = Anchor(k.x, k.y, 100, 100);
    peanut->ShowWith(anchor, k.position, 1, 2, 3, receiver, nullptr, true);
    peanut->Update();
    // Starts inverted, so the first part sets all four sides of the union.
    RRectF u{1e9f, 1e9f, -1e9f, -1e9f};
    for (RGUIControl* part :
         {static_cast<RGUIControl*>(peanut->GetInsideHalf()),
          static_cast<RGUIControl*>(peanut->GetOutsideHalf()),
          static_cast<RGUIControl*>(peanut->GetCloseButton())}) {
      u.left = std::min(u.left, part->iRelativeX);
      u.top = std::min(u.top, part->iRelativeY);
      u.right = std::max(u.right, part->iRelativeX + part->iWidth);
      u.bottom = std::max(u.bottom, part->iRelativeY + part->iHeight);
    }
    EXPECT_GE(u.left, -0.01f);
    EXPECT_GE(u.top, -0.01f);
    EXPECT_LE(u.right, 800.01f);
    EXPECT_LE(u.bottom, 600.01f);
    // Moved exactly back onto the edge it crossed.
    EXPECT_TRUE(std::abs(u.left) < 0.01f || std::abs(u.right - 800) < 0.01f ||
                std::abs(u.bottom - 600) < 0.01f || std::abs(u.top) < 0.01f);
    EXPECT_GT(s, 0);
    peanut->Close();
    anchor->DeleteLater();
  }
}

TEST_F(PeanutTest, CommandsAndSender) {
  TestControl* anchor = Anchor(300, 200, 100, 80);
  auto* sender = new TestControl();
  root->AddChild(sender);
  struct Case {
    int part;
    RGUIControl* storedSender;
    int sent;
  };
  // Part ids 100, 102 and 103 send the first, second and third id given to ShowWith.
  for (const Case& k : {Case{100, nullptr, 11}, Case{102, sender, 12}, Case{103, nullptr, 13}}) {
    receiver->commands.clear();
    receiver->senders.clear();
    peanut->ShowWith(anchor, 5, 11, 12, 13, receiver, k.storedSender, true);
    EXPECT_TRUE(peanut->OnCommand(k.part, nullptr, nullptr, nullptr));
    ASSERT_EQ(receiver->commands, std::vector<int>{k.sent});
    // Without a stored sender, the anchor is reported instead.
    EXPECT_EQ(receiver->senders[0], k.storedSender ? k.storedSender : anchor);
    EXPECT_FALSE(peanut->IsActive());
    EXPECT_FALSE(peanut->bVisible);
  }
  // Closed: refused, nothing sent.
  receiver->commands.clear();
  EXPECT_FALSE(peanut->OnCommand(100, nullptr, nullptr, nullptr));
  EXPECT_TRUE(receiver->commands.empty());
  // A dead anchor is reported as null, never as the freed control.
  receiver->senders.clear();
  peanut->ShowWith(anchor, 5, 11, 12, 13, receiver, nullptr, true);
  anchor->DeleteLater();
  // No deletion queue is run here, so DeleteLater alone must be enough to drop the anchor.
  EXPECT_EQ(peanut->GetReportedSender(), nullptr);
  EXPECT_TRUE(peanut->OnCommand(100, nullptr, nullptr, nullptr));
  ASSERT_EQ(receiver->senders.size(), 1u);
  EXPECT_EQ(receiver->senders[0], nullptr);
}

TEST_F(PeanutTest, OutsideReleaseClosesUnlessWheeled) {
  TestControl* anchor = Anchor(300, 200, 100, 80);
  // Close id 0: the close button stays hidden, the release sends nothing.
  peanut->ShowWith(anchor, 5, 11, 12, 0, receiver, nullptr, true);
  peanut->Update();
  EXPECT_FALSE(peanut->GetCloseButton()->bVisible);
  // 513 is the press and 514 the release. The point (50, 50) is clear of both the anchor and the
  // halves around its top-right corner.
  Push(513, 50, 50);
  Push(514, 50, 50);
  EXPECT_FALSE(peanut->IsActive());
  EXPECT_TRUE(receiver->commands.empty());

  // A wheel since the press keeps it open; the close id goes out later.
  peanut->ShowWith(anchor, 5, 11, 12, 13, receiver, nullptr, true);
  peanut->Update();
  Push(513, 50, 50);
  Push(522, 50, 50);
  Push(514, 50, 50);
  EXPECT_TRUE(peanut->IsActive());
  // A new press forgets the earlier wheel, so this release closes.
  Push(513, 50, 50);
  Push(514, 50, 50);
  EXPECT_FALSE(peanut->IsActive());
  // The list was not cleared in between, so a single 13 also shows that the wheeled release sent
  // nothing.
  EXPECT_EQ(receiver->commands, std::vector<int>{13});
}

TEST_F(PeanutTest, BlinksEveryInterval) {
  TestControl* anchor = Anchor(300, 200, 100, 80);
  peanut->ShowWith(anchor, 5, 11, 12, 13, receiver, nullptr, true);
  const RColorRGBA blink = SkinAccentLight();
  peanut->SetColorAnimated(blink, 700, 0);
  RGUIButton* outside = peanut->GetOutsideHalf();
  RGUIButton* inside = peanut->GetInsideHalf();
  EXPECT_EQ(outside->GetColor(), blink);
  // The comparison is strict: 700 ms elapsed changes nothing, 701 swaps the colours.
  AdvanceClock(700);
  peanut->Tick();
  EXPECT_EQ(outside->GetColor(), blink);  // not more than 700 ms yet
  AdvanceClock(1);
  peanut->Tick();
  EXPECT_EQ(inside->GetColor(), blink);
  EXPECT_EQ(outside->GetColor(), SkinBackground());
  // Counted from the last swap, 701 ms is again just past the interval, and the colours swap back.
  AdvanceClock(701);
  peanut->Tick();
  EXPECT_EQ(outside->GetColor(), blink);
  EXPECT_EQ(inside->GetColor(), SkinBackground());
  // An interval of 0 leaves the colours.
  peanut->SetColorAnimated(blink, 0, 0);
  const RColorRGBA before = outside->GetColor();
  // Far longer than the earlier interval, so a leftover 700 would show up as a swap.
  AdvanceClock(5000);
  peanut->Tick();
  EXPECT_EQ(outside->GetColor(), before);
}

// Shown again at another position with its size unchanged, the halves take
// that position's icons (the map editor keeps one unsized instance).
TEST_F(PeanutTest, IconsFollowEachShowing) {
  // Overrides the size from SetUp; with no size change between showings, the icons must follow the
  // position alone.
  peanut->SetSize(0, 0);
  TestControl* anchor = Anchor(300, 200, 100, 80);
  struct Showing {
    int position;
    const char16_t* inside;
    const char16_t* outside;
  };
  // Goes from edge to corner and back to an edge, so both directions of the icon change are
  // covered.
  const Showing showings[] = {
      {0, u"Icons/Simple/64x64/InsideSide", u"Icons/Simple/64x64/OutsideSide"},
      {5, u"Icons/Simple/64x64/InsideCorner", u"Icons/Simple/64x64/OutsideCorner"},
      {1, u"Icons/Simple/64x64/InsideSide", u"Icons/Simple/64x64/OutsideSide"},
  };
  for (const Showing& s : showings) {
    SCOPED_TRACE(s.position);
    peanut->ShowWith(anchor, s.position, 11, 12, 13, receiver, nullptr, true);
    AdvanceClock(16);
    peanut->Tick();
    EXPECT_EQ(peanut->GetInsideHalf()->GetIconName(), s.inside);
    EXPECT_EQ(peanut->GetOutsideHalf()->GetIconName(), s.outside);
    EXPECT_TRUE(peanut->GetInsideHalf()->bVisible);
    peanut->Close();
  }
}

}  // namespace
