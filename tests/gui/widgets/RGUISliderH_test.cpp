// The sliders driven as a user does: presses and drags through the input
// ring set the value from the pointer (rounded to the step from 0, halves
// up, clamped), report it truncated to the receiver, keep the pressed knob
// for 100 ms after a tap, and take the disabled alpha; the XML form, its
// defaults, the factory and cloning.
#include <cmath>
#include <limits>
#include <memory>

#include "foundation/RXMLTag.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/WidgetTestSupport.h"

namespace {

// Three different ids let a test tell from the receiver's record which event sent a message, since
// all three carry the same kind of value.
constexpr int kValueId = 7;
constexpr int kPressId = 204;
constexpr int kReleaseId = 205;
// The knob image is square, so a 450 x 50 slider at (100, 100) has its
// track from x 125 to 525: 400 units.
constexpr float kLeft = 100;
constexpr float kTop = 100;
constexpr float kTrackStart = 125;
constexpr float kTrackLength = 400;
// Half way down the slider on the screen: 100 + 50 / 2. It equals kTrackStart by coincidence of
// the layout, but it is a y.
constexpr float kMiddleY = 125;

class SliderTest : public WidgetTest {
 protected:
  // The slider goes under root, which the input ring needs to reach it, and the Tick lays out its
  // pieces so that they have positions before the first press. Tests that leave its value alone
  // rely on the constructor's 50 in the range 0 to 100.
  RGUISliderH* AddSlider() {
    auto* s = new RGUISliderH(kValueId, kPressId, kReleaseId, receiver, true);
    s->SetSize(450, 50);
    s->SetPosition(kLeft, kTop);
    root->AddChild(s);
    s->Tick();
    return s;
  }
  // The screen x at a fraction of the track.
  static float AtFraction(float f) { return kTrackStart + f * kTrackLength; }
  // The clock does not move between the press and the release. The Tick afterwards puts the knob
  // at the new value, which a later press on the knob depends on.
  void Tap(RGUISliderH* s, float x, float y) {
    Press(x, y);
    Release(x, y);
    s->Tick();
  }
};

// Guards the constants above: the other tests turn fractions into screen positions with them, so a
// change of the knob image or the track layout shows here first.
TEST_F(SliderTest, TheTrackIsWhereTheTestsPressIt) {
  RGUISliderH* s = AddSlider();
  EXPECT_FLOAT_EQ(kLeft + s->sprTrackStart.GetX(), kTrackStart);
  EXPECT_FLOAT_EQ(kLeft + s->sprTrackEnd.GetX() + s->sprTrackEnd.GetWidth(),
                  kTrackStart + kTrackLength);
}

// Rounding counts steps from 0 and not from fMin. In the last case the pointer gives -10 + 0.125 *
// 20 = -7.5, which is -1.5 steps of 5; the half goes up to -1 step, so the value is -5.
TEST_F(SliderTest, APressSetsTheValueRoundedToTheStepAndClamped) {
  struct Case {
    float min, max, step;
    bool reversed;
    float fraction;
    float expected;
  } cases[] = {
      {0, 100, 1, false, 0.405f, 41},     // halves round up
      {0, 100, 1, false, 0.404f, 40},
      {0, 1, 0.25f, false, 0.6f, 0.5f},
      {0, 1, 0.25f, false, 0.63f, 0.75f},
      {10, 20, 1, false, 0, 10},          // the track's start
      {10, 20, 1, false, 1, 20},          // and its end
      {0, 100, 1, true, 0, 100},          // reversed: the start gives fMax
      {0, 100, 1, true, 1, 0},
      {0, 100, 0, false, 0.404f, 40.4f},  // no step: no rounding
      {-10, 10, 5, false, 0.125f, -5},    // -7.5 moves toward 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " step " << c.step << " at "
                                    << c.fraction << (c.reversed ? " reversed" : ""));
    RGUISliderH* s = AddSlider();
    s->fMin = c.min;
    s->fMax = c.max;
    s->fStep = c.step;
    s->bDirectionReversed = c.reversed;
    // The range was written straight into the fields, so the new layout has to be asked for by
    // hand before the press.
    s->Invalidate();
    s->Tick();
    Tap(s, AtFraction(c.fraction), kMiddleY);
    EXPECT_NEAR(s->fVal, c.expected, 1e-4);
    // Each case puts its slider on the same spot. The old one has to be gone before the next
    // press, or two sliders would lie under one pointer.
    root->DeleteChild(s);
    DeleteQueuedControls();
  }
}

// A step of 0.25 lets 41.75 stand as the value, so the 41 in the messages proves truncation;
// rounding would give 42. A changed value is reported before the press that caused it, and the
// release adds no second value message.
TEST_F(SliderTest, ThePressDragAndReleaseReportTheTruncatedValueInOrder) {
  RGUISliderH* s = AddSlider();
  s->fStep = 0.25f;
  Press(AtFraction(0.4175f), kMiddleY);  // 41.75
  Move(AtFraction(0.5f), kMiddleY);
  Move(AtFraction(0.5f), kMiddleY);      // no change, no message
  Release(AtFraction(0.5f), kMiddleY);
  const std::vector<RecordedCommand> expected = {
      {kValueId, 41}, {kPressId, 41}, {kValueId, 50}, {kReleaseId, 50}};
  EXPECT_EQ(receiver->received, expected);
}

// Converting a double outside the int range is undefined in C++, so the bounds must be tested
// before the cast. NaN compares false with both bounds and needs its own result, 0.
TEST_F(SliderTest, TheValueMessageClampsToTheIntRange) {
  const struct {
    double value;
    int32_t expected;
  } cases[] = {{41.75, 41},
               {-41.75, -41},
               {1e20, std::numeric_limits<int32_t>::max()},
               {-1e20, std::numeric_limits<int32_t>::min()},
               {std::nan(""), 0}};
  for (const auto& c : cases) EXPECT_EQ(RGUISliderH::ValueToInt(c.value), c.expected) << c.value;
}

TEST_F(SliderTest, ACallersOutOfRangeValueStandsPastTheTrackUntilTheNextDrag) {
  RGUISliderH* s = AddSlider();
  s->fVal = 150;
  s->Invalidate();
  s->Tick();
  // Sprite positions count from the slider's own left edge, so the track starts at 25 here and not
  // at kTrackStart. The value 150 puts the centre at 25 + 600 = 625, beyond the slider's width of
  // 450.
  const float knobCentre = s->sprKnob.GetX() + s->sprKnob.GetWidth() / 2;
  EXPECT_FLOAT_EQ(knobCentre, 25 + 1.5f * kTrackLength);
  Press(AtFraction(0.9f), kMiddleY);
  // The pointer is now at x 685, outside the slider, which ends at 550. The pressed slider still
  // follows it, and the drag clamps to fMax.
  Move(AtFraction(1.4f), kMiddleY);
  EXPECT_FLOAT_EQ(s->fVal, 100);
  Release(AtFraction(1.4f), kMiddleY);
}

// With both track ends at 25 the pointer's fraction would be a division by zero. The value must
// come out as fMin, even though the slider held 50, outside the new range.
TEST_F(SliderTest, ATrackWithoutLengthGivesTheMinimum) {
  RGUISliderH* s = AddSlider();
  s->fMin = 10;
  s->fMax = 20;
  s->SetSize(50, 50);  // the knob's width: the track has no length
  s->Tick();
  Tap(s, kLeft + 25, kMiddleY);  // on the knob
  EXPECT_FLOAT_EQ(s->fVal, 10);
}

TEST_F(SliderTest, PressesOffTheKnobAndTrackOrWithoutKnobAreNotTaken) {
  RGUISliderH* s = AddSlider();
  // The rectangle is given as top, left, bottom, right. The point lies inside it, but only 2 units
  // below the top edge, above the track, and at x 205 it is well left of the knob around 325.
  EXPECT_FALSE(s->OnPress({kTop, kLeft, kTop + 50, kLeft + 450}, 1, AtFraction(0.2f), kTop + 2));
  s->bShowKnob = false;
  Tap(s, AtFraction(0.2f), kMiddleY);
  EXPECT_FLOAT_EQ(s->fVal, 50);
  EXPECT_TRUE(receiver->received.empty());
}

TEST_F(SliderTest, AQuickTapKeepsThePressedKnobFor100Milliseconds) {
  RGUISliderH* s = AddSlider();
  // The frames below set the clock to absolute times, so the moment of the press is kept as their
  // zero.
  const int64_t pressed = RAppClock::GetFrameTime();
  Press(AtFraction(0.5f), kMiddleY);
  AdvanceClock(16);
  s->Tick();
  EXPECT_EQ(s->sprKnob.GetAnimationName(), u"KnobDown");
  Release(AtFraction(0.5f), kMiddleY);
  // The first pressed frame and the release both fall at 16 ms. The frame at 116 is exactly 100 ms
  // later and still shows the pressed knob; the one at 132 is the first past the hold.
  const struct {
    int64_t msAfterPress;
    const char16_t* image;
  } frames[] = {{32, u"KnobDown"}, {100, u"KnobDown"}, {116, u"KnobDown"}, {132, u"KnobUp"}};
  for (const auto& f : frames) {
    RAppClock::SetFrameTime(pressed + f.msAfterPress);
    s->Tick();
    EXPECT_EQ(s->sprKnob.GetAnimationName(), f.image) << f.msAfterPress << " ms";
  }
}

TEST_F(SliderTest, ADisabledSliderDrawsEveryPartAtAlpha128AndTakesNoPress) {
  RGUISliderH* s = AddSlider();
  s->SetStartIcon(u"Icons/Simple/64x64/Star", RColorRGBA(255, 255, 255, 255));
  s->SetDisabled(true, false);
  s->Tick();
  // The list includes the end icon and the knob icon, which were given no image: the alpha goes to
  // every part whether or not it shows anything.
  for (const RSprite* part : {&s->sprTrackStart, &s->sprTrackEnd, &s->sprTrackMiddle,
                              &s->sprFillerStart, &s->sprFillerEnd, &s->sprFillerMiddle,
                              &s->sprKnob, &s->sprStartIcon, &s->sprEndIcon, &s->sprKnobIcon}) {
    EXPECT_EQ(part->GetAlpha(), 128);
  }
  // A press taken here would have set the value to 10.
  Tap(s, AtFraction(0.1f), kMiddleY);
  EXPECT_FLOAT_EQ(s->fVal, 50);
  s->SetEnabled(true, false);
  s->Tick();
  EXPECT_EQ(s->sprKnob.GetAlpha(), 255);
}

TEST_F(SliderTest, AMultiTouchMoveCancelsThePressWithoutTakingIt) {
  RGUISliderH* s = AddSlider();
  Press(AtFraction(0.5f), kMiddleY);
  EXPECT_TRUE(s->bPressed);
  // The event goes straight to HandleInput because its return value matters: the slider drops its
  // press but answers false, leaving the gesture to others.
  RInputEvent two;
  two.uMessage = 512;
  two.fX = two.fRawX = AtFraction(0.6f);
  two.fY = two.fRawY = kMiddleY;
  two.bHasPosition = true;
  two.iPointerCount = 2;
  EXPECT_FALSE(s->HandleInput(::GetScreenRect(), 1, &two, true));
  EXPECT_FALSE(s->bPressed);
}

TEST_F(SliderTest, AnUprightSliderTakesPressesOnItsKnobAndTheStartPiecesBandOnly) {
  auto* v = new RGUISliderV(kValueId, receiver, true);
  v->SetPosition(kLeft, kTop);
  root->AddChild(v);
  v->Tick();
  ASSERT_EQ(v->iWidth, 50);
  ASSERT_EQ(v->iHeight, 200);
  ASSERT_TRUE(v->bDirectionReversed);
  // The knob covers about 175 to 225 on the screen at the value 50. A press taken at 160 would
  // give about 77, so an unchanged 50 shows that the bare track ignored it.
  const float x = kLeft + 25;
  // The middle of the track, away from the knob at the value 50's centre.
  Tap(v, x, kTop + 60);
  EXPECT_FLOAT_EQ(v->fVal, 50);
  // The start piece's band at the top: the top end gives fMax.
  Tap(v, x, kTop + v->sprTrackStart.GetY() + 1);
  EXPECT_NEAR(v->fVal, 100, 1);
  // The knob, now at the top, follows a drag down the track.
  const float knobY = kTop + v->sprKnob.GetY() + v->sprKnob.GetHeight() / 2;
  // The knob's place is read after the Tick in Tap, so the press lands on it. The drag ends at 200
  // - 25 = 175, the lower end of the track, which is fMin because the direction is reversed.
  Press(x, knobY);
  Move(x, kTop + 175);
  Release(x, kTop + 175);
  EXPECT_FLOAT_EQ(v->fVal, 0);
}

// 41.3 is 165.2 steps of 0.25, so the text shows 165 steps, 41.25. Whole values show no decimals,
// and a step of 0 leaves only the cut to two decimals.
TEST_F(SliderTest, TheValueTextShowsTheRoundedValueWithAtMostTwoDecimals) {
  const struct {
    float value, step;
    const char16_t* text;
  } cases[] = {{41.3f, 0.25f, u"41.25"}, {41, 1, u"41"}, {1.0f / 3, 0, u"0.33"}};
  for (const auto& c : cases) {
    RGUISliderH* s = AddSlider();
    s->bShowValue = true;
    s->fStep = c.step;
    s->fVal = c.value;
    s->Invalidate();
    s->Tick();
    EXPECT_EQ(s->txtValue.GetText(), c.text);
    // Half as wide as the knob, centred on it.
    EXPECT_NEAR(s->txtValue.GetTextWidth(), s->sprKnob.GetWidth() / 2, 2.0);
    root->DeleteChild(s);
    DeleteQueuedControls();
  }
}

// Loading writes a value for absent keys too. The knob, on in a newly constructed slider, is
// therefore off afterwards, and the range collapses to 0.
TEST_F(SliderTest, AnElementWithoutKeysLoadsTheReadDefaults) {
  RXMLTag tag(u"SliderH");
  tag.SetAttributeInt(u"ctControlType", 11);
  RGUISliderH s(true);
  ASSERT_TRUE(s.LoadXml(&tag));
  EXPECT_FALSE(s.bShowKnob);
  EXPECT_FALSE(s.bDirectionReversed);
  EXPECT_EQ(s.uSliderAlpha, 0);
  EXPECT_EQ(s.cMeterDiffuse, RColorRGBA(0, 0, 0, 255));
  EXPECT_EQ(s.cKnobDiffuse, RColorRGBA(0, 0, 0, 255));
  EXPECT_EQ(s.cKnobDiffusePressed, RColorRGBA(0, 0, 0, 255));
  EXPECT_EQ(s.fMin, 0);
  EXPECT_EQ(s.fMax, 0);
  EXPECT_EQ(s.fVal, 0);
  EXPECT_EQ(s.fStep, 0);
  EXPECT_EQ(s.GetStartIcon(), u"");
}

TEST_F(SliderTest, AStepOfZeroFromAnElementRoundsNothing) {
  RXMLTag tag(u"SliderH");
  // These keys undo the read defaults that would stop the press: no knob, an empty range and an
  // alpha of 0. fStep stays absent and loads as 0, which must not be used as a divisor.
  tag.SetAttribute(u"bShowKnob", u"1");
  tag.SetAttribute(u"fMax", u"100");
  tag.SetAttribute(u"uSliderAlpha", u"255");
  auto* s = new RGUISliderH(kValueId, receiver, true);
  ASSERT_TRUE(s->LoadXml(&tag));
  s->SetSize(450, 50);
  s->SetPosition(kLeft, kTop);
  root->AddChild(s);
  s->Tick();
  Tap(s, AtFraction(0.404f), kMiddleY);
  EXPECT_TRUE(std::isfinite(s->fVal));
  EXPECT_NEAR(s->fVal, 40.4f, 1e-3);
}

TEST_F(SliderTest, TheElementKeepsValuesColoursAndIcons) {
  // These fractions are exact in binary, so the values can be compared for equality after their
  // trip through text.
  RGUISliderH a(true);
  a.fMin = -5;
  a.fMax = 12.5f;
  a.fVal = 3.25f;
  a.fStep = 0.25f;
  a.bDirectionReversed = true;
  a.uSliderAlpha = 200;
  a.SetMeterColor(RColorRGBA(10, 20, 30, 255));
  a.SetStartIcon(u"Icons/Simple/64x64/Star", RColorRGBA(200, 10, 20, 255));
  std::unique_ptr<RXMLTag> tag(a.SaveXml());
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->GetName(), u"SliderH");
  EXPECT_EQ(*tag->GetAttribute(u"fMax"), u"12.5");
  EXPECT_EQ(*tag->GetAttribute(u"bShowKnob"), u"1");
  // The icon's colour travels inside its path as red, green, blue and alpha in hex: 200, 10, 20,
  // 255 become C8, 0A, 14, FF.
  EXPECT_EQ(*tag->GetAttribute(u"StartIcon"), u"Icons/Simple/64x64/Star?Diffuse=0xC80A14FF");
  EXPECT_EQ(*tag->GetAttribute(u"EndIcon"), u"");

  RGUISliderH b(true);
  ASSERT_TRUE(b.LoadXml(tag.get()));
  EXPECT_EQ(b.fMin, -5);
  EXPECT_EQ(b.fMax, 12.5f);
  EXPECT_EQ(b.fVal, 3.25f);
  EXPECT_EQ(b.fStep, 0.25f);
  EXPECT_TRUE(b.bDirectionReversed);
  EXPECT_TRUE(b.bShowKnob);
  EXPECT_EQ(b.uSliderAlpha, 200);
  EXPECT_EQ(b.cMeterDiffuse, RColorRGBA(10, 20, 30, 255));
  EXPECT_EQ(b.GetStartIcon(), a.GetStartIcon());
}

TEST_F(SliderTest, TheFactoryBuildsBothSlidersAndClonesKeepTheirValues) {
  // These controls never join root, so the test owns them, and the clone below as well.
  std::unique_ptr<RGUIControl> h(CreateControlByType(11, true));
  std::unique_ptr<RGUIControl> v(CreateControlByType(12, true));
  ASSERT_NE(h, nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(h->IsSliderH());
  EXPECT_TRUE(v->IsSliderV());
  EXPECT_EQ(h->iWidth, 200);
  EXPECT_EQ(h->iHeight, 50);
  EXPECT_EQ(v->iWidth, 50);
  EXPECT_EQ(v->iHeight, 200);
  auto* source = static_cast<RGUISliderV*>(v.get());
  // None of these values is what a new slider holds, so a clone that was merely constructed afresh
  // would fail.
  source->fVal = 12;
  source->fStep = 3;
  source->iPressCommand = kPressId;
  std::unique_ptr<RGUIControl> copy(RGUIControl::Clone(source));
  ASSERT_NE(copy, nullptr);
  auto* clone = static_cast<RGUISliderV*>(copy.get());
  EXPECT_EQ(clone->ctControlType, 12);
  EXPECT_EQ(clone->fVal, 12);
  EXPECT_EQ(clone->fStep, 3);
  EXPECT_EQ(clone->iPressCommand, kPressId);
  EXPECT_TRUE(clone->bDirectionReversed);
}

}  // namespace
