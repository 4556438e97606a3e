// What the editor's drawing decides without a display: the text's fade
// steps, the format button's icon by its background, the skin lock, and
// the background colour the editor reports and shows.
#include <gtest/gtest.h>

#include <vector>

#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "render/RFont.h"
#include "render/RTextLayoutKinds.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"
#include "text/RTextSetup.h"

namespace {

// Every editor a test makes goes into one list that the fixture owns, so a test may build several
// in a loop without cleaning up. The base set-up comes first, then text editing is installed, then
// the shared controls are registered again.
class EditorDrawHeadlessTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
  }
  void TearDown() override {
    // The editors go before the base tear-down, so their destructors still run with the state
    // GuiTest has set up.
    for (RGUIControl* c : owned) delete c;
    GuiTest::TearDown();
  }
  RGUIEditTextMultiline* Make() {
    auto* e = new RGUIEditTextMultiline(true);
    owned.push_back(e);
    return e;
  }
  std::vector<RGUIControl*> owned;
};

TEST_F(EditorDrawHeadlessTest, FadingInTakesElevenStepsEachAtLeast30MillisecondsApart) {
  RTextRenderMLineMFormat layout;
  ASSERT_EQ(layout.uAlpha, 0);
  ASSERT_EQ(layout.uTargetAlpha, 255);
  // One entry per step taken. A frame advances the clock by 29 + 1 = 30 ms, and the alpha is
  // recorded only after the second call.
  std::vector<int> alphas;
  // 29 ms after a step is too early; 30 is enough.
  for (int frame = 0; frame < 40 && layout.uAlpha != 255; ++frame) {
    AdvanceClock(29);
    layout.StepFade();
    const uint8_t early = layout.uAlpha;
    // Before the first step the alpha must still be the initial 0, afterwards the value of the
    // last step.
    EXPECT_EQ(early, alphas.empty() ? 0 : alphas.back()) << "frame " << frame;
    AdvanceClock(1);
    layout.StepFade();
    alphas.push_back(layout.uAlpha);
  }
  // Each step adds 25. The tenth gives 250, and the eleventh stops at the target 255 instead of
  // reaching 275.
  const std::vector<int> expected = {25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 255};
  EXPECT_EQ(alphas, expected);
  // Fading out again, and without fading the alpha is 255 at once.
  layout.uTargetAlpha = 0;
  AdvanceClock(30);
  layout.StepFade();
  // The same step downwards: 255 - 25 = 230.
  EXPECT_EQ(layout.uAlpha, 230);
  // The target is still 0 and the clock has not moved, yet without fading one call gives full
  // alpha.
  layout.bFadeOn = false;
  layout.StepFade();
  EXPECT_EQ(layout.uAlpha, 255);
}

TEST_F(EditorDrawHeadlessTest, TheContentsFadeStartsWithTheLayoutsClock) {
  // A content made now steps 30 ms of application time later, whatever the
  // machine's uptime.
  RGUIEditTextMultiline* e = Make();
  RTextRenderMLineMFormat& layout = e->GetContent()->layout;
  EXPECT_EQ(layout.tLastFadeStep, RAppClock::GetFrameTime());
  AdvanceClock(30);
  layout.StepFade();
  EXPECT_EQ(layout.uAlpha, 25);
}

TEST_F(EditorDrawHeadlessTest, TheFormatButtonIconFollowsItsBackground) {
  struct Case {
    RColorRGBA background;
    const char16_t* icon;
  };
  // The rule sums red, green and blue. 128 * 3 = 384 still counts as dark and takes RichText2,
  // while one more in blue, 385, takes RichText.
  const Case cases[] = {
      {{128, 128, 128, 255}, u"Icons/Colored/RichText2?Diffuse=0xFFFFFFFF"},  // 384 is not above
      {{128, 128, 129, 255}, u"Icons/Colored/RichText?Diffuse=0xFFFFFFFF"},
      {{255, 255, 255, 255}, u"Icons/Colored/RichText?Diffuse=0xFFFFFFFF"},
      {{0, 0, 0, 255}, u"Icons/Colored/RichText2?Diffuse=0xFFFFFFFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RGUIEditTextMultiline::FormatButtonIconFor(c.background), c.icon);
    RGUIEditTextMultiline* e = Make();
    auto* button = new RGUIButton(true);
    button->SetColor(c.background);
    button->bLoadedFromXml = true;  // its colour survives its own skin step
    // The button is put in place directly, so ApplySkin is tested on a background this test chose.
    e->pFormatButton = button;
    e->ApplySkin();
    EXPECT_EQ(button->GetIconName(), c.icon);
  }
}

TEST_F(EditorDrawHeadlessTest, ALookLoadedFromXmlKeepsItsFormatButtonIcon) {
  RGUIEditTextMultiline* e = Make();
  auto* button = new RGUIButton(true);
  button->SetColor({0, 0, 0, 255});
  button->SetIcon(u"Icons/Colored/RichText?Diffuse=0xFFFFFFFF");
  e->pFormatButton = button;
  // Here the editor carries the flag, not the button. Black would call for RichText2 by the rule
  // above, so the RichText icon surviving shows that ApplySkin left it alone.
  e->bLoadedFromXml = true;
  e->ApplySkin();
  EXPECT_EQ(button->GetIconName(), u"Icons/Colored/RichText?Diffuse=0xFFFFFFFF");
}

TEST_F(EditorDrawHeadlessTest, TheBackgroundColourSwitchesTheBackgroundByTransparency) {
  RGUIEditTextMultiline* e = Make();
  const RColorRGBA blue(20, 40, 200, 255);
  e->SetBackgroundColor(blue);
  EXPECT_TRUE(e->bShowEditBackground);
  EXPECT_TRUE(e->GetShowBackground());
  EXPECT_EQ(e->GetBackgroundColor(), blue);

  e->SetBackgroundColor({0, 0, 0, 0});
  EXPECT_FALSE(e->bShowEditBackground);
  EXPECT_FALSE(e->GetShowBackground());
  EXPECT_EQ(e->GetBackgroundColor(), RColorRGBA(0, 0, 0, 0));

  // A hidden background reads as transparent though its colour is kept.
  e->SetBackgroundColor(blue);
  // This has to follow SetBackgroundColor, which switches the background on or off itself.
  e->SetShowBackground(false);
  EXPECT_EQ(e->GetBackgroundColor(), RColorRGBA(0, 0, 0, 0));
  EXPECT_EQ(e->cBackgroundColor, blue);
}

TEST_F(EditorDrawHeadlessTest, ACopyShowsItsBackgroundExactlyWhenTheOtherDoes) {
  struct Case {
    RColorRGBA colour;
    bool shown;
  };
  const Case cases[] = {{{255, 255, 255, 255}, false},
                        {{255, 255, 255, 255}, true},
                        {{0, 0, 0, 0}, false},
                        {{30, 60, 90, 255}, true}};
  for (const Case& c : cases) {
    RGUIEditTextMultiline* other = Make();
    other->SetBackgroundColor(c.colour);
    // Set after the colour for the same reason: the opaque white of the first case would otherwise
    // switch the background on again.
    other->SetShowBackground(c.shown);
    RGUIEditTextMultiline* copy = Make();
    copy->CopyFrom(other);
    EXPECT_EQ(copy->bShowEditBackground, other->bShowEditBackground);
    EXPECT_EQ(copy->GetShowBackground(), other->GetShowBackground());
    // A hidden background reads as transparent on both sides, so for the hidden cases this
    // compares the visibility and not the stored colour.
    EXPECT_EQ(copy->GetBackgroundColor(), other->GetBackgroundColor());
  }
}

}  // namespace
