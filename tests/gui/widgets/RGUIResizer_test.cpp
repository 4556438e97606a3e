// The resizer driven through the input ring: knob drags as tables of
// (options, knob, movement) -> target rectangle, the commands of a drag,
// the size label and the knobs' places.
#include "gui/widgets/RGUIResizer.h"

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "gui/core/RGUIControlTypes.h"

namespace {

constexpr int kMove = 71;
constexpr int kStart = 72;
constexpr int kEnd = 73;

class RGUIResizerTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    SetDpi(150, 150);
    target = new TestControl();
    root->AddChild(target);
    resizer = new RGUIResizer(kMove, kStart, kEnd, receiver, true);
    root->AddChild(resizer);
  }
  // Places the target, attaches and lays out.
  void AttachTo(const RRectF& rect, bool aboutCentre, bool cornersOnly, bool keepRatio,
                float minW = 0, float maxW = 10000, float minH = 0, float maxH = 10000) {
    target->SetPosition(rect.left, rect.top);
    target->SetSize(rect.right - rect.left, rect.bottom - rect.top);
    resizer->Attach(target, aboutCentre, cornersOnly, keepRatio, minW, maxW, minH, maxH);
    resizer->Update();
  }
  // The centre of a knob in screen terms.
  RPointF KnobCentre(int knob) const {
    const RSprite& s = resizer->sprKnobs[knob];
    return {resizer->iRelativeX + s.GetX() + s.GetWidth() / 2,
            resizer->iRelativeY + s.GetY() + s.GetHeight() / 2};
  }
  RRectF TargetRect() const {
    return {target->iRelativeY, target->iRelativeX, target->iRelativeY + target->iHeight,
            target->iRelativeX + target->iWidth};
  }
  TestControl* target = nullptr;
  RGUIResizer* resizer = nullptr;
};

TEST_F(RGUIResizerTest, KnobDragsResizeTheTargetAsTheirOptionsSay) {
  struct Case {
    const char* name;
    bool aboutCentre, cornersOnly, keepRatio;
    int knob;
    float dx, dy;
    float minSize;
    RRectF expected;  // top, left, bottom, right
  };
  const RRectF start{200, 200, 300, 300};  // 100 x 100 at (200, 200)
  const Case cases[] = {
      {"top-left out", false, false, false, 0, -10, -10, 0, {190, 190, 300, 300}},
      {"top-left past the minimum", false, false, false, 0, 80, 80, 40, {260, 260, 300, 300}},
      {"bottom-right about the centre", true, false, true, 7, 10, 10, 0, {190, 190, 310, 310}},
      {"right edge only", false, false, true, 4, 25, 40, 0, {200, 200, 300, 325}},
      {"top edge only", false, false, true, 1, 30, -20, 0, {180, 200, 300, 300}},
      {"left edge", false, false, false, 3, 20, 0, 0, {200, 220, 300, 300}},
      {"bottom-left", false, false, false, 5, -10, 30, 0, {200, 190, 330, 300}},
      // Corners only: a press on a hidden edge knob still grabs it, and the
      // ratio holds.
      {"hidden edge knob, ratio kept", false, true, false, 6, 0, 50, 0, {200, 200, 350, 350}},
  };
  for (const Case& c : cases) {
    AttachTo(start, c.aboutCentre, c.cornersOnly, c.keepRatio, c.minSize, 10000, c.minSize,
             10000);
    const RPointF p = KnobCentre(c.knob);
    Press(p.x, p.y);
    Move(p.x + c.dx, p.y + c.dy);
    Release(p.x + c.dx, p.y + c.dy);
    EXPECT_EQ(TargetRect(), c.expected) << c.name;
  }
}

TEST_F(RGUIResizerTest, ADragSendsOneStartAMoveEachStepAndOneEnd) {
  AttachTo({100, 100, 200, 220}, false, false, false);
  const RPointF p = KnobCentre(RGUIResizer::kBottomRight);
  Press(p.x, p.y);
  Move(p.x + 5, p.y);
  Move(p.x + 10, p.y + 3);
  Move(p.x + 12, p.y + 4);
  Release(p.x + 12, p.y + 4);
  std::vector<int> ids;
  for (const RecordedCommand& c : receiver->received) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<int>{kStart, kMove, kMove, kMove, kEnd}));
  EXPECT_FALSE(resizer->bDragging);
  // A move without a press changes nothing.
  Move(p.x + 40, p.y + 40);
  EXPECT_EQ(receiver->received.size(), 5u);
}

TEST_F(RGUIResizerTest, TheLabelShowsWholeNumbersAndTheKnobsFrameTheTarget) {
  AttachTo({50, 60, 130.2f, 180.7f}, true, true, true);
  EXPECT_EQ(resizer->txtSize.GetText(), u"120 x 80");
  const float k = 30, p = 20;  // knob size and gap at 150 dpi
  EXPECT_FLOAT_EQ(resizer->iRelativeX, 60 - p - k / 2);
  EXPECT_FLOAT_EQ(resizer->iRelativeY, 50 - p - k / 2);
  EXPECT_FLOAT_EQ(resizer->iWidth, 120.7f + 2 * p + k);
  EXPECT_FLOAT_EQ(resizer->sprKnobs[RGUIResizer::kBottomRight].GetX(), resizer->iWidth - k);
  // Corners only: the edge knobs are hidden.
  EXPECT_TRUE(resizer->sprKnobs[0].IsVisible());
  EXPECT_FALSE(resizer->sprKnobs[1].IsVisible());
  // A target animating to a new place has its knobs where it will end.
  target->AnimateToPosition(300, 260);
  resizer->Update();
  EXPECT_FLOAT_EQ(resizer->iRelativeX, 300 - p - k / 2);
  EXPECT_FLOAT_EQ(resizer->iRelativeY, 260 - p - k / 2);
}

TEST_F(RGUIResizerTest, ATargetThatIsGoneDetachesTheResizer) {
  AttachTo({100, 100, 200, 200}, false, false, false);
  target->DeleteLater();
  resizer->Update();
  EXPECT_FALSE(resizer->bAttached);
  EXPECT_EQ(resizer->pTarget, nullptr);
  EXPECT_FALSE(resizer->bVisible);
  // Input no longer reaches a target either.
  Press(100, 100);
  EXPECT_TRUE(receiver->received.empty());
}

TEST_F(RGUIResizerTest, APressInTheMarginsOutsideDetaches) {
  AttachTo({100, 100, 200, 200}, false, false, false);
  resizer->SetRegisterClickMargins({20, 20, 20, 20});
  Press(resizer->iRelativeX - 10, resizer->iRelativeY + 60);
  EXPECT_FALSE(resizer->bAttached);
  EXPECT_TRUE(receiver->received.empty());
}

TEST_F(RGUIResizerTest, TheFactoryMakesAResizerWithoutCommands) {
  RGUIControl* made = CreateControlByType(30, true);
  ASSERT_NE(made, nullptr);
  auto* r = static_cast<RGUIResizer*>(made);
  EXPECT_TRUE(r->IsResizer());
  EXPECT_EQ(r->iStartCommand, 0);
  EXPECT_FALSE(r->bAttached);
  EXPECT_TRUE(r->bCornersOnly);
  made->DeleteLater();
}

}  // namespace
