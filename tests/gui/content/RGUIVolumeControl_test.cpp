// The volume control without a display, through whole frames as the shell
// runs them: its size and place at each edge, the slide in and out by
// ticks, its own deletion once out, and attaching only to a live player;
// with the sound engine on its silent back end, the volume it shows and
// sets and the icon of the volume's row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGUIVolumeControl.h"
#include "gui/content/RSoundEngine.h"
#include "gui/widgets/RGUISliderH.h"
#include "platform/PlatformAudio.h"
#include "support/AudioFixtures.h"
#include "support/TestEnv.h"
#include "tests/gui/content/ContentOverlayTestSupport.h"

namespace {

// Puts a player below the root for each test; the controls are made by the tests themselves. Time
// passes only through ShellFrame and ShellFrames, so positions after a given number of frames are
// exact.
class VolumeControlTest : public ContentOverlayTest {
 protected:
  void SetUp() override {
    ContentOverlayTest::SetUp();
    player = new RGUIAudioPlayer(true);
    root->AddChild(player);
  }
  void TearDown() override {
    // A test may end with its control still shared. It is queued here, before the base teardown,
    // so that it does not stay the shared one for the next test. Controls that were detached are
    // no longer shared and are not reached by this.
    if (RGUIVolumeControl* shared = RGUIVolumeControl::GetShared()) shared->DeleteLater();
    ContentOverlayTest::TearDown();
  }

  // Nobody deletes the returned control: once slid out, or drawn without having been shown, it
  // goes by itself. A caller must therefore check IsControlAlive before using the pointer after
  // frames have run.
  static RGUIVolumeControl* NewControl() { return new RGUIVolumeControl(true); }

  RGUIAudioPlayer* player = nullptr;
};

struct DockCase {
  const char* name;
  // 0 is the top, 1 the left, 2 the bottom and 3 the right edge.
  int side;
  float screenW;
  float screenH;
  // The control in, and the slider of its side.
  RRectF place;  // top, left, bottom, right
  bool vertical;
};

// Along its edge the control keeps 10 from either end, so a width of 300 gives 10 to 290. On the
// long screens it stops at 500 and is centred: (2000 - 500) / 2 = 750, up to 1250. Across the edge
// it measures 60.
const std::vector<DockCase> kDocks = {
    {"bottom of a narrow screen", 2, 300, 400, {340, 10, 400, 290}, false},
    {"top of a wide screen", 0, 2000, 400, {0, 750, 60, 1250}, false},
    {"right of a low screen", 3, 800, 300, {10, 740, 290, 800}, true},
    {"left of a tall screen", 1, 800, 2000, {750, 0, 1250, 60}, true},
};

TEST_F(VolumeControlTest, DocksAtItsSideWithTheSliderOfThatSide) {
  for (const DockCase& c : kDocks) {
    SCOPED_TRACE(c.name);
    // The rectangle runs top, left, bottom, right, so the height comes before the width.
    SetScreenRect({0, 0, c.screenH, c.screenW});
    RGUIVolumeControl* control = NewControl();
    control->Attach(player, c.side);
    // Six frames bring the control in, 10 a frame; the other four show that it then stays at 60.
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
    // The slider of the other direction still exists but has no area. The product is 0 whichever
    // of its two dimensions was emptied.
    EXPECT_FLOAT_EQ(unused->iWidth * unused->iHeight, 0);
    // The slider takes the length less 10 at either end.
    const float length = c.vertical ? control->iHeight : control->iWidth;
    // On the 300 wide screen the control is 280 long, which leaves the slider 260.
    EXPECT_FLOAT_EQ(c.vertical ? used->iHeight : used->iWidth, length - 20);
    EXPECT_FLOAT_EQ(c.vertical ? used->iWidth : used->iHeight, 60);
    control->Detach();
    ShellFrames(10);
    EXPECT_FALSE(IsControlAlive(control));
  }
}

TEST_F(VolumeControlTest, SlidesInAndOutByTicksAndGoesOnceOut) {
  RGUIVolumeControl* control = NewControl();
  // Construction alone makes the control the shared one; no player is needed for that.
  EXPECT_EQ(RGUIVolumeControl::GetShared(), control);
  control->Attach(player, 3);
  EXPECT_EQ(control->GetAttachedPlayer(), player);
  ShellFrame();
  // The first frame already moves the control, so the record starts at 10 and not at 0.
  std::vector<float> offsets{control->GetSlideOffset()};
  std::vector<float> lefts{control->iRelativeX};
  for (int i = 0; i < 7; ++i) {
    ShellFrame();
    offsets.push_back(control->GetSlideOffset());
    lefts.push_back(control->iRelativeX);
  }
  // Each step's invalidation lays the control out within its tick.
  EXPECT_EQ(offsets, (std::vector<float>{10, 20, 30, 40, 50, 60, 60, 60}));
  // Each left edge is 800 less the offset of the same frame: 800 - 10 = 790, down to 800 - 60 =
  // 740.
  EXPECT_EQ(lefts, (std::vector<float>{790, 780, 770, 760, 750, 740, 740, 740}));

  control->Detach();
  // Detaching gives up the shared place and the player at once, while the control itself lives on
  // until it has slid out.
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
  // Whatever follows a question mark in the icon name is cut. Without one, find gives npos and
  // substr returns the whole name.
  return icon.substr(0, icon.find(u'?'));
}

TEST_F(VolumeControlTest, APressOnTheSliderSetsTheValueAndTheIconOfItsRow) {
  RGUIVolumeControl* control = NewControl();
  control->Attach(player, 3);
  // The slide must be over before the press, because the points below are computed once from the
  // control's resting place.
  ShellFrames(8);
  const RGUISliderH* slider = control->GetVerticalSlider();
  // A player without a sound reads 0.
  EXPECT_EQ(IconOf(slider), u"Icons/Simple/64x64/VolumeMute");
  EXPECT_FLOAT_EQ(slider->fVal, 0);
  // The knob, at the bottom, dragged to the middle.
  const RRectF knob = slider->sprKnob.GetRect();
  // The knob's rectangle is relative to the slider and the slider to the control, so both origins
  // are added to get a point on the screen.
  const float x = control->iRelativeX + slider->iRelativeX + (knob.left + knob.right) / 2;
  const float y = control->iRelativeY + slider->iRelativeY + (knob.top + knob.bottom) / 2;
  const float middle = control->iRelativeY + slider->iRelativeY + slider->iHeight / 2;
  below.clear();
  Press(x, y);
  Move(x, middle);
  Release(x, middle);
  // Neither the press, the move nor the release got past the control to what lies below.
  EXPECT_TRUE(below.empty());
  // The margin is wide because the drag aims at the middle of the slider's box, which need not be
  // the exact middle of the knob's travel.
  EXPECT_NEAR(slider->fVal, 50, 10);
  EXPECT_EQ(IconOf(slider), u"Icons/Simple/64x64/VolumeHalf");
}

TEST_F(VolumeControlTest, AttachesOnlyToALivePlayer) {
  RGUIVolumeControl* control = NewControl();
  RGUIAudioPlayer* gone = new RGUIAudioPlayer(true);
  gone->DeleteLater();
  DeleteQueuedControls();
  // The pointer is stale by now: the player was destroyed by the step before. Attach has to turn
  // it away without reading through it.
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
  // False means the command was not handled. The id is that of the horizontal slider, the one in
  // use at the bottom edge.
  EXPECT_FALSE(control->OnCommand(RGUIVolumeControl::kHorizontalMovedId, nullptr, nullptr,
                                  nullptr));
  control->StepVolume(true);
  EXPECT_FLOAT_EQ(slider->fVal, before);
  // A press on the slider is not taken: it reaches what lies below.
  below.clear();
  // Halfway along the bar and 30 down, half of its thickness of 60, so the point lies on the
  // slider.
  Press(control->iRelativeX + control->iWidth / 2, control->iRelativeY + 30);
  EXPECT_EQ(below, (std::vector<uint32_t>{513}));
}

TEST_F(VolumeControlTest, ANewControlBecomesTheSharedOne) {
  RGUIVolumeControl* first = NewControl();
  RGUIVolumeControl* second = NewControl();
  EXPECT_EQ(RGUIVolumeControl::GetShared(), second);
  second->DeleteLater();
  DeleteQueuedControls();
  // The place does not fall back to the first control, although that one is still alive.
  EXPECT_EQ(RGUIVolumeControl::GetShared(), nullptr);
  // The first control is not the shared one, so TearDown would not find it.
  first->DeleteLater();
}

// A player of a one-second WAV on the silent back end.
class VolumeControlSoundTest : public VolumeControlTest {
 protected:
  void SetUp() override {
    VolumeControlTest::SetUp();
    // The back end has to be chosen before the engine starts on it.
    PlatformAudio::ChooseBackend(PlatformAudio::Backend::kNull);
    const std::string dir = TestEnv::MakeTempDir("volume");
    ASSERT_TRUE(InitSoundEngine(nullptr, RStringUtils::ToUTF16(dir + "/SoundAssets")));
    ASSERT_TRUE(TestEnv::WriteBytes(dir + "/clip.wav", AudioFixtures::MakeWav(1, 8000, 16, 8000)));
    clip = RStringUtils::ToUTF16(dir + "/clip.wav");
    // Loading needs a started engine, so this comes after InitSoundEngine.
    ASSERT_TRUE(player->LoadAudioFile(clip));
  }
  void TearDown() override {
    // The controls are torn down while the engine still runs; the engine follows, and the back end
    // is switched last.
    VolumeControlTest::TearDown();
    ShutdownSoundEngine();
    PlatformAudio::ChooseBackend(PlatformAudio::Backend::kSystem);
  }

  // A move of the slider to the value, reported as the slider reports it.
  static void MoveTo(RGUIVolumeControl* control, RGUISliderH* slider, float volume) {
    // The slider counts to 100 and the volume to 1, so 0.7 is stored as 70. Going round the mouse
    // lets a test set an exact value.
    slider->fVal = volume * 100;
    RInput::SendMessageInt(control, RGUIVolumeControl::kVerticalMovedId, slider,
                           RGUISliderH::ValueToInt(slider->fVal));
  }

  std::u16string clip;
};

TEST_F(VolumeControlSoundTest, AttachedAtHalfShowsHalfOnBothSliders) {
  ASSERT_TRUE(SetSoundVolume(clip, 0.5f));
  RGUIVolumeControl* control = NewControl();
  control->Attach(player, 3);
  // No frame has run since Attach, so both sliders, even the one this side does not use, were
  // filled by Attach itself.
  for (const RGUISliderH* slider :
       {static_cast<const RGUISliderH*>(control->GetVerticalSlider()),
        static_cast<const RGUISliderH*>(control->GetHorizontalSlider())}) {
    // Half is kept in whole hundredths of a decibel and reads back as about 0.50003, or 50.003 on
    // the slider, which is within the margin.
    EXPECT_NEAR(slider->fVal, 50, 0.01);
    EXPECT_EQ(IconOf(slider), u"Icons/Simple/64x64/VolumeHalf");
  }
  EXPECT_NEAR(GetSoundVolume(clip), 0.5f, 0.001f);
}

TEST_F(VolumeControlSoundTest, APlayThatStartsAttachesTheSharedControlAtHalf) {
  // Play has to make the control itself, so none may exist beforehand.
  ASSERT_EQ(RGUIVolumeControl::GetShared(), nullptr);
  ASSERT_TRUE(player->Play(false, true));
  RGUIVolumeControl* control = RGUIVolumeControl::GetShared();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetAttachedPlayer(), player);
  EXPECT_EQ(control->GetSide(), 3);
  EXPECT_EQ(IconOf(control->GetVerticalSlider()), u"Icons/Simple/64x64/VolumeHalf");
  EXPECT_NEAR(control->GetVerticalSlider()->fVal, 50, 0.01);
  ShellFrames(8);
  EXPECT_FLOAT_EQ(control->GetSlideOffset(), 60);
  // The pause sends it out.
  ASSERT_TRUE(player->Pause(true));
  // The pause detaches at once; the eight frames after it cover the six steps out.
  EXPECT_EQ(RGUIVolumeControl::GetShared(), nullptr);
  ShellFrames(8);
  EXPECT_FALSE(IsControlAlive(control));
}

TEST_F(VolumeControlSoundTest, ThePlayersDestructionDetachesIt) {
  RGUIVolumeControl* control = NewControl();
  control->Attach(player, 3);
  ShellFrames(8);
  root->DeleteChild(player);
  ShellFrame();
  ASSERT_FALSE(IsControlAlive(player));
  // One frame has taken the control from 60 to 50 at most, so it is still sliding out when the
  // checks below use it.
  ASSERT_TRUE(IsControlAlive(control));
  EXPECT_EQ(control->GetAttachedPlayer(), nullptr);
  EXPECT_EQ(RGUIVolumeControl::GetShared(), nullptr);
  EXPECT_FALSE(control->OnCommand(RGUIVolumeControl::kStepId, nullptr, nullptr, nullptr));
  ShellFrames(8);
  EXPECT_FALSE(IsControlAlive(control));
}

struct RowCase {
  const char* name;
  float attachedAt;
  // Steps of 0.05 (negative: down) before the move; a step leaves the icon.
  int steps;
  float movedTo;
  const char16_t* icon;
};

const std::vector<RowCase> kRows = {
    {"0.8 to 0.7 crosses into the half row", 0.8f, 0, 0.7f, u"Icons/Simple/64x64/VolumeHalf"},
    // The steps bring the sound to 0.7 with the icon still at max.
    {"0.7 to 0.6 stays in its row: the icon is left alone", 0.8f, -2, 0.6f,
     u"Icons/Simple/64x64/VolumeMax"},
    {"0.3 to 0.2 crosses into the min row", 0.3f, 0, 0.2f, u"Icons/Simple/64x64/VolumeMin"},
    {"0.1 to 0 mutes", 0.1f, 0, 0.0f, u"Icons/Simple/64x64/VolumeMute"},
    {"0 to 0.5", 0.0f, 0, 0.5f, u"Icons/Simple/64x64/VolumeHalf"},
    {"0.8 to 0.9 stays at max: the half icon of the attach is left", 0.5f, 6, 0.9f,
     u"Icons/Simple/64x64/VolumeHalf"},
    {"up to 0.75 crosses into the max row", 0.7f, 0, 0.75f, u"Icons/Simple/64x64/VolumeMax"},
};

// What counts is the volume just before the move against the volume moved to, not the icon on
// show. Attached at 0.5 and stepped six times, the sound is at 0.8; a move to 0.9 stays in that
// row, so the half icon remains.
TEST_F(VolumeControlSoundTest, TheIconChangesOnlyWhenAMoveCrossesARow) {
  for (const RowCase& c : kRows) {
    SCOPED_TRACE(c.name);
    // The player and its clip are kept from row to row, so the volume is set anew before each
    // attach. For 0 the answer is not checked.
    ASSERT_TRUE(SetSoundVolume(clip, c.attachedAt) || c.attachedAt == 0);
    RGUIVolumeControl* control = NewControl();
    control->Attach(player, 3);
    ShellFrames(8);
    RGUISliderH* slider = control->GetVerticalSlider();
    for (int i = 0; i < std::abs(c.steps); ++i) control->StepVolume(c.steps > 0);
    const float stepped = c.attachedAt + 0.05f * float(c.steps);
    EXPECT_NEAR(GetSoundVolume(clip), stepped, 0.002f);
    // The slider follows the steps even though the icon does not. 0.2 of 100 is the same margin as
    // 0.002 of 1.
    EXPECT_NEAR(slider->fVal, stepped * 100, 0.2f);
    MoveTo(control, slider, c.movedTo);
    EXPECT_NEAR(GetSoundVolume(clip), c.movedTo, 0.002f);
    EXPECT_EQ(IconOf(slider), c.icon);
    control->Detach();
    ShellFrames(8);
    ASSERT_FALSE(IsControlAlive(control));
  }
}

}  // namespace
