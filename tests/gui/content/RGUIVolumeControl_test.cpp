// The volume control without a display, through whole frames as the shell
// runs them: its size and place at each edge, the slide in and out by
// ticks, its own deletion once out, and attaching only to a live player.
#include <gtest/gtest.h>

#include <vector>

#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGUIVolumeControl.h"
#include "gui/widgets/RGUISliderH.h"
#include "tests/gui/content/ContentOverlayTestSupport.h"

namespace {

class VolumeControlTest : public ContentOverlayTest {
 protected:
  void SetUp() override {
    ContentOverlayTest::SetUp();
    player = new RGUIAudioPlayer(true);
    root->AddChild(player);
  }
  void TearDown() override {
    if (RGUIVolumeControl* shared = RGUIVolumeControl::GetShared()) shared->DeleteLater();
    ContentOverlayTest::TearDown();
  }

  static RGUIVolumeControl* NewControl() { return new RGUIVolumeControl(true); }

  RGUIAudioPlayer* player = nullptr;
};

struct DockCase {
  const char* name;
  int side;
  float screenW;
  float screenH;
  // The control in, and the slider of its side.
  RRectF place;  // top, left, bottom, right
  bool vertical;
};

const std::vector<DockCase> kDocks = {
    {"bottom of a narrow screen", 2, 300, 400, {340, 10, 400, 290}, false},
    {"top of a wide screen", 0, 2000, 400, {0, 750, 60, 1250}, false},
    {"right of a low screen", 3, 800, 300, {10, 740, 290, 800}, true},
    {"left of a tall screen", 1, 800, 2000, {750, 0, 1250, 60}, true},
};

TEST_F(VolumeControlTest, DocksAtItsSideWithTheSliderOfThatSide) {
  for (const DockCase& c : kDocks) {
    SCOPED_TRACE(c.name);
    SetScreenRect({0, 0, c.screenH, c.screenW});
    RGUIVolumeControl* control = NewControl();
    control->Attach(player, c.side);
    ShellFrames(10);
    ASSERT_TRUE(IsControlAlive(control));
    EXPECT_FLOAT_EQ(control->GetSlideOffset(), 60);
    const RRectF at{control->iRelativeY, control->iRelativeX, control->iRelativeY + control->iHeight,
                    control->iRelativeX + control->iWidth};
    EXPECT_EQ(at, c.place) << at.top << " " << at.left << " " << at.bottom << " " << at.right;
    const RGUISliderH* used = c.vertical ? static_cast<RGUISliderH*>(control->GetVerticalSlider())
                                         : control->GetHorizontalSlider();
    const RGUISliderH* unused = c.vertical ? control->GetHorizontalSlider()
                                           : static_cast<RGUISliderH*>(control->GetVerticalSlider());
    EXPECT_FLOAT_EQ(unused->iWidth * unused->iHeight, 0);
    // The slider takes the length less 10 at either end.
    const float length = c.vertical ? control->iHeight : control->iWidth;
    EXPECT_FLOAT_EQ(c.vertical ? used->iHeight : used->iWidth, length - 20);
    EXPECT_FLOAT_EQ(c.vertical ? used->iWidth : used->iHeight, 60);
    control->Detach();
    ShellFrames(10);
    EXPECT_FALSE(IsControlAlive(control));
  }
}

TEST_F(VolumeControlTest, SlidesInAndOutByTicksAndGoesOnceOut) {
  RGUIVolumeControl* control = NewControl();
  EXPECT_EQ(RGUIVolumeControl::GetShared(), control);
  control->Attach(player, 3);
  EXPECT_EQ(control->GetAttachedPlayer(), player);
  ShellFrame();
  std::vector<float> offsets{control->GetSlideOffset()};
  std::vector<float> lefts{control->iRelativeX};
  for (int i = 0; i < 7; ++i) {
    ShellFrame();
    offsets.push_back(control->GetSlideOffset());
    lefts.push_back(control->iRelativeX);
  }
  // Each step's invalidation lays the control out within its tick.
  EXPECT_EQ(offsets, (std::vector<float>{10, 20, 30, 40, 50, 60, 60, 60}));
  EXPECT_EQ(lefts, (std::vector<float>{790, 780, 770, 760, 750, 740, 740, 740}));

  control->Detach();
  EXPECT_EQ(RGUIVolumeControl::GetShared(), nullptr);
  EXPECT_EQ(control->GetAttachedPlayer(), nullptr);
  offsets.clear();
  for (int i = 0; i < 5; ++i) {
    ShellFrame();
    offsets.push_back(control->GetSlideOffset());
    ASSERT_TRUE(IsControlAlive(control));
    EXPECT_TRUE(control->IsShown());
  }
  EXPECT_EQ(offsets, (std::vector<float>{50, 40, 30, 20, 10}));
  // Out: hidden by the tick, queued by the draw, gone by the deletion step.
  ShellFrame();
  EXPECT_FALSE(IsControlAlive(control));
}

std::u16string IconOf(const RGUISliderH* slider) {
  const std::u16string icon = slider->GetEndIcon();
  return icon.substr(0, icon.find(u'?'));
}

TEST_F(VolumeControlTest, APressOnTheSliderSetsTheValueAndTheIconOfItsRow) {
  RGUIVolumeControl* control = NewControl();
  control->Attach(player, 3);
  ShellFrames(8);
  const RGUISliderH* slider = control->GetVerticalSlider();
  // A player without a sound reads 0.
  EXPECT_EQ(IconOf(slider), u"Icons/Simple/64x64/VolumeMute");
  EXPECT_FLOAT_EQ(slider->fVal, 0);
  // The knob, at the bottom, dragged to the middle.
  const RRectF knob = slider->sprKnob.GetRect();
  const float x = control->iRelativeX + slider->iRelativeX + (knob.left + knob.right) / 2;
  const float y = control->iRelativeY + slider->iRelativeY + (knob.top + knob.bottom) / 2;
  const float middle = control->iRelativeY + slider->iRelativeY + slider->iHeight / 2;
  below.clear();
  Press(x, y);
  Move(x, middle);
  Release(x, middle);
  EXPECT_TRUE(below.empty());
  EXPECT_NEAR(slider->fVal, 50, 10);
  EXPECT_EQ(IconOf(slider), u"Icons/Simple/64x64/VolumeHalf");
}

TEST_F(VolumeControlTest, AttachesOnlyToALivePlayer) {
  RGUIVolumeControl* control = NewControl();
  RGUIAudioPlayer* gone = new RGUIAudioPlayer(true);
  gone->DeleteLater();
  DeleteQueuedControls();
  control->Attach(gone, 3);
  EXPECT_EQ(control->GetAttachedPlayer(), nullptr);
  EXPECT_FALSE(control->IsShown());
  // Never shown, the control goes at its first draw.
  ShellFrame();
  EXPECT_FALSE(IsControlAlive(control));
}

TEST_F(VolumeControlTest, WithoutALivePlayerCommandsAndInputDoNothing) {
  RGUIVolumeControl* control = NewControl();
  control->Attach(player, 2);
  ShellFrames(8);
  const RGUISliderH* slider = control->GetHorizontalSlider();
  const float before = slider->fVal;
  player->DeleteLater();
  DeleteQueuedControls();
  EXPECT_FALSE(control->OnCommand(RGUIVolumeControl::kHorizontalMovedId, nullptr, nullptr,
                                  nullptr));
  control->StepVolume(true);
  EXPECT_FLOAT_EQ(slider->fVal, before);
  // A press on the slider is not taken: it reaches what lies below.
  below.clear();
  Press(control->iRelativeX + control->iWidth / 2, control->iRelativeY + 30);
  EXPECT_EQ(below, (std::vector<uint32_t>{513}));
}

TEST_F(VolumeControlTest, ANewControlBecomesTheSharedOne) {
  RGUIVolumeControl* first = NewControl();
  RGUIVolumeControl* second = NewControl();
  EXPECT_EQ(RGUIVolumeControl::GetShared(), second);
  second->DeleteLater();
  DeleteQueuedControls();
  EXPECT_EQ(RGUIVolumeControl::GetShared(), nullptr);
  first->DeleteLater();
}

}  // namespace
