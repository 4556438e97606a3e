// Screens of the audio overlays per skin, drawn as the shell draws its top
// layer: the volume control docked at the right edge for a player, and the
// recorder with both meters at half. Open them and look.
#include <gtest/gtest.h>

#include <string>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGUIAudioRecorder.h"
#include "gui/content/RGUIVolumeControl.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/content/RSoundEngine.h"
#include "gui/core/RGUIButton.h"
#include "platform/PlatformAudio.h"
#include "support/AudioFixtures.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"

namespace {

using ImageProbe::Picture;

class AudioOverlaysTest : public SheetHarness {
 protected:
  AudioOverlaysTest() { sheetHasTopLayer = true; }

  void SetUp() override {
    SheetHarness::SetUp();
    InstallGuiContent();
    PlatformAudio::ChooseBackend(PlatformAudio::Backend::kNull);
    dir = TestEnv::MakeTempDir("overlays");
    ASSERT_TRUE(InitSoundEngine(nullptr, RStringUtils::ToUTF16(dir + "/SoundAssets")));
  }
  void TearDown() override {
    SheetHarness::TearDown();
    ShutdownSoundEngine();
    PlatformAudio::ChooseBackend(PlatformAudio::Backend::kSystem);
  }

  // A player of a one-second WAV at the volume.
  RGUIAudioPlayer* NewPlayer(float volume) {
    const std::string path = dir + "/clip.wav";
    EXPECT_TRUE(TestEnv::WriteBytes(path, AudioFixtures::MakeWav(1, 8000, 16, 8000)));
    const std::u16string clip = RStringUtils::ToUTF16(path);
    auto* player = new RGUIAudioPlayer(true);
    EXPECT_TRUE(player->LoadAudioFile(clip));
    EXPECT_TRUE(SetSoundVolume(clip, volume));
    return player;
  }

  std::string dir;

  static RRectF Offset(const RRectF& r, float x, float y) {
    return {r.top + y, r.left + x, r.bottom + y, r.right + x};
  }
};

TEST_F(AudioOverlaysTest, VolumeControlDockedRight) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    RGUIAudioPlayer* player = NewPlayer(0.5f);
    player->SetPosition(100, 100);
    player->SetSize(400, 150);
    root->AddChild(player);
    auto* control = new RGUIVolumeControl(true);
    control->Attach(player, 3);
    Settle(20);
    const Picture sheet = DrawSheet({}, 12);
    Save(sheet, "volume_control_right_" + name);

    // 60 x 500 at the right edge, centred on the height.
    EXPECT_FLOAT_EQ(control->iRelativeX, 940);
    EXPECT_FLOAT_EQ(control->iRelativeY, 100);
    const RRectF in{100, 940, 600, 1000};
    const int area = 60 * 500;
    const RColorRGBA background = SkinBackground();
    // The slider's track and its end icon in the text colour stand on it;
    // at half the meter fills the lower half of the track.
    EXPECT_LT(CountNear(sheet, in, background, 6), area - 1500);
    EXPECT_GT(CountNear(sheet, in, SkinText(), 40), 40);
    const RColorRGBA meter = RGUIColorManager::GetInstance().GetColor(RSkinColors::kAccentLight);
    EXPECT_GT(CountNear(sheet, {380, 940, 580, 1000}, meter, 30), 200);
    EXPECT_EQ(CountNear(sheet, {130, 940, 320, 1000}, meter, 30), 0);
    // Nothing of it left of the edge strip but its shadow.
    EXPECT_EQ(CountNear(sheet, {100, 600, 600, 920}, background, 6), 320 * 500);

    control->Detach();
    Settle(10);
    DrawSheet();
    DeleteQueuedControls();
    EXPECT_FALSE(IsControlAlive(control));
  }
}

TEST_F(AudioOverlaysTest, RecorderWithBothMetersAtHalf) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    auto* recorder = new RGUIAudioRecorder(true);
    recorder->Open(nullptr, 0, 0, 0);
    RInput::PostMessageId(recorder, RGUIAudioRecorder::kResetId);
    RInput::PostMessageStr(recorder, RGUIAudioRecorder::kFileNameId, u"/r/Interview.wav");
    // Half: (v + 160) / 180 = 0.5.
    RInput::PostMessageFromIntInt(recorder, RGUIAudioRecorder::kLeftLevelsId, nullptr, -70, -70);
    RInput::PostMessageFromIntInt(recorder, RGUIAudioRecorder::kRightLevelsId, nullptr, -70, -70);
    Settle(20);
    // Draws enough for the fades of the shown parts.
    const Picture sheet = DrawSheet({}, 12);
    Save(sheet, "audio_recorder_half_" + name);

    EXPECT_FLOAT_EQ(recorder->iWidth, 1000);
    EXPECT_FLOAT_EQ(recorder->iHeight, 700);
    const RColorRGBA track(0x2D, 0x2D, 0x2D, 255);
    for (int meter = 0; meter < 2; ++meter) {
      SCOPED_TRACE(meter);
      const RRectF t = Offset(recorder->GetMeterTrack(meter).GetRect(), recorder->iRelativeX,
                              recorder->iRelativeY);
      const float mid = (t.top + t.bottom) / 2;
      const RRectF upper{t.top + 2, t.left + 2, mid - 2, t.right - 2};
      const RRectF lower{mid + 2, t.left + 2, t.bottom - 2, t.right - 2};
      const int half = int((upper.bottom - upper.top) * (upper.right - upper.left));
      // The dark track above, the lit meter below.
      EXPECT_GT(CountNear(sheet, upper, track, 6), half * 9 / 10);
      EXPECT_EQ(CountNear(sheet, lower, track, 6), 0);
    }
    // The record button's red icon on the microphone.
    const RGUIButton* record = recorder->GetRecordButton();
    const RRectF button{recorder->iRelativeY + record->iRelativeY,
                        recorder->iRelativeX + record->iRelativeX,
                        recorder->iRelativeY + record->iRelativeY + record->iHeight,
                        recorder->iRelativeX + record->iRelativeX + record->iWidth};
    EXPECT_GT(CountNear(sheet, button, RColorRGBA(230, 40, 40, 255), 40), 100);

    recorder->Close();
    DrawSheet();
    DeleteQueuedControls();
    EXPECT_FALSE(IsControlAlive(recorder));
  }
}

}  // namespace
