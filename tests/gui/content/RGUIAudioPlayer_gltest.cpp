// Screenshots of audio players per skin (Day and Night): the wide layout
// (at least twice as wide as high) and the compact one, as a map stores
// them and paused and playing on the silent sound engine. Probed by the
// background's menu colour, the round play button's colour, the time and
// name texts' ink and the slider's meter.
#include <gtest/gtest.h>

#include <string>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/widgets/RGUISliderH.h"
#include "support/SheetHarness.h"
#include "tests/gui/content/AudioTestSupport.h"
#include "text/RGUIEditTextSingleline.h"

namespace {

class AudioPlayerSheetTest : public SheetHarness {
 protected:
  // The test runs the players' frames itself: the sounds' positions
  // follow the frame time, which drawing leaves alone.
  AudioPlayerSheetTest() { drawAdvancesFrames = false; }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallGuiContent();
    ASSERT_TRUE(AudioTestSupport::StartSilentEngine());
    folder = TestEnv::MakeTempDir("sheetaudio");
  }
  void TearDown() override {
    DropRoot();
    AudioTestSupport::DropVolumeControls();
    AudioTestSupport::StopEngine();
    SheetHarness::TearDown();
  }
  // A player of a 90-second recording, played and paused at pausedAt.
  RGUIAudioPlayer* Loaded(float x, float y, float w, float h, uint64_t pausedAt) {
    auto* player = new RGUIAudioPlayer(false);
    root->AddChild(player);
    player->SetPosition(x, y);
    player->SetSize(w, h);
    player->SetFade(false);
    const std::u16string file =
        AudioTestSupport::WriteWav(folder, "Birdsong " + std::to_string(++count) + ".wav", 90000);
    EXPECT_TRUE(player->LoadAudioFile(file));
    // The user plays, drags the knob and pauses.
    EXPECT_TRUE(player->Play(false, false));
    player->GetPositionSlider()->fVal = static_cast<float>(pausedAt);
    player->OnCommand(RGUIAudioPlayer::kSeekCommand, player->GetPositionSlider(), nullptr,
                      nullptr);
    player->OnCommand(RGUIAudioPlayer::kPlayCommand, player->GetPlayButton(), nullptr, nullptr);
    return player;
  }
  std::string folder;
  int count = 0;
  // A player as a map stores it, read outside a map: its name and stored
  // length shown, nothing loaded.
  RGUIAudioPlayer* Player(float x, float y, float w, float h, bool milliseconds) {
    auto* player = new RGUIAudioPlayer(false);
    root->AddChild(player);
    RXMLTag tag(u"AudioPlayer");
    tag.SetAttribute(u"sAudioFile", u"Interview with the gardener.wav");
    tag.SetAttribute(u"uDuration", u"3723250");
    tag.SetAttribute(u"uPosition", u"62000");
    if (milliseconds) tag.SetAttribute(u"bShowMilliseconds", u"1");
    // The skin's colours, as a new player has them.
    const std::unique_ptr<RXMLTag> fresh(player->SaveXml());
    for (const char16_t* key : {u"cBackgroundColor", u"cFileTextColor", u"cTimeTextColor"}) {
      tag.SetAttribute(key, *fresh->GetAttribute(key));
    }
    player->LoadXml(&tag);
    // The element carries no geometry.
    player->SetPosition(x, y);
    player->SetSize(w, h);
    player->SetFade(false);
    return player;
  }
};

}  // namespace

TEST_F(AudioPlayerSheetTest, WideAndCompactPlayersPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    RGUIAudioPlayer* wide = Player(40, 40, 420, 140, true);
    RGUIAudioPlayer* compact = Player(540, 40, 220, 200, false);
    Settle(3);
    const ImageProbe::Picture p = DrawSheet();
    Save(p, "AudioPlayers_" + name);

    const RColorRGBA menu = SkinMenu();
    const RColorRGBA button = SkinAccentLight();
    const RColorRGBA text = SkinText();
    for (RGUIAudioPlayer* player : {wide, compact}) {
      const float x = player->iRelativeX;
      const float y = player->iRelativeY;
      // The background: the menu colour inside the right edge, beside the
      // button and above the length text.
      const float midY = y + player->iHeight / 2;
      const float right = x + player->iWidth;
      EXPECT_GT(CountNear(p, {midY - 4, right - 12, midY + 4, right - 9}, menu, 12), 20);
      // The play button: a round face in the sixth colour.
      const RGUIControl* b = player->GetPlayButton();
      const RRectF face{y + b->iRelativeY, x + b->iRelativeX, y + b->iRelativeY + b->iHeight,
                        x + b->iRelativeX + b->iWidth};
      EXPECT_GT(CountNear(p, face, button, 40), int(b->iWidth * b->iHeight / 4));
      // Ink of the name line and of the time texts.
      const RGUIControl* line = player->GetFileLine();
      const RRectF nameBox{y + line->iRelativeY, x + line->iRelativeX,
                           y + line->iRelativeY + line->iHeight,
                           x + line->iRelativeX + line->iWidth};
      EXPECT_GT(CountNear(p, nameBox, text, 60), 10);
      const RGUIControl* s = player->GetPositionSlider();
      const RRectF times{y + s->iRelativeY - 40, x, y + s->iRelativeY, x + player->iWidth};
      EXPECT_GT(CountNear(p, times, text, 60), 10);
    }
    EXPECT_EQ(RStringUtils::ToUTF8(wide->GetLengthText().GetText()), "01:02:03.0250");
    EXPECT_EQ(RStringUtils::ToUTF8(compact->GetLengthText().GetText()), "01:02:03");
  }
}

// Only the activated player plays: starting one deactivates, and so
// pauses, the other. Each layout is shown playing beside both paused.
TEST_F(AudioPlayerSheetTest, PausedAndPlayingPlayersPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    RAppClock::SetFrameTime(1'000'000);
    RGUIAudioPlayer* widePaused = Loaded(40, 40, 420, 140, 30000);
    RGUIAudioPlayer* wide = Loaded(40, 240, 420, 140, 30000);
    RGUIAudioPlayer* compactPaused = Loaded(520, 40, 200, 180, 30000);
    RGUIAudioPlayer* compact = Loaded(760, 40, 200, 180, 30000);
    for (RGUIAudioPlayer* player : {compactPaused, compact}) player->SetShowMilliseconds(false);
    for (RGUIAudioPlayer* playing : {wide, compact}) {
      const bool isWide = playing == wide;
      SCOPED_TRACE(isWide ? "wide" : "compact");
      ASSERT_TRUE(playing->Play(false, false));
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 15000);
      Settle(2);
      ASSERT_TRUE(playing->IsPlaying());
      const ImageProbe::Picture p = DrawSheet();
      Save(p, std::string("AudioPlayers") + (isWide ? "WidePlaying_" : "CompactPlaying_") + name);

      const RColorRGBA meter = playing->GetPositionSlider()->GetMeterColor();
      for (RGUIAudioPlayer* player : {widePaused, wide, compactPaused, compact}) {
        const bool plays = player == playing;
        SCOPED_TRACE(plays ? "playing" : "paused");
        EXPECT_EQ(player->IsPlaying(), plays);
        EXPECT_NE(player->GetPlayButton()->GetIconPath().find(plays ? u"/Pause" : u"/Play"),
                  std::u16string::npos);
        // Paused at 30 s, or played on for 15 s and two frames.
        const RGUISliderH* s = player->GetPositionSlider();
        EXPECT_NEAR(s->fVal, plays ? 45032 : 30000, 1);
        // The meter fills the track up to the knob: a third of it paused,
        // a half playing; none past three quarters.
        const float x = player->iRelativeX + s->iRelativeX;
        const float y = player->iRelativeY + s->iRelativeY;
        const RRectF early{y, x + s->iWidth * 0.2f, y + s->iHeight, x + s->iWidth * 0.25f};
        const RRectF late{y, x + s->iWidth * 0.8f, y + s->iHeight, x + s->iWidth * 0.85f};
        EXPECT_GT(CountNear(p, early, meter, 40), 4);
        EXPECT_EQ(CountNear(p, late, meter, 40), 0);
      }
      EXPECT_EQ(RStringUtils::ToUTF8(playing->GetPositionText().GetText()),
                isWide ? "00:45.0032" : "00:45");
      // A paused player shows where it paused, also after its texts were
      // rewritten without milliseconds.
      EXPECT_EQ(RStringUtils::ToUTF8(compactPaused->GetPositionText().GetText()), "00:30");
      playing->Pause(true);
      // Where it paused it stays for the next picture.
      playing->GetPositionSlider()->fVal = 30000;
      playing->OnCommand(RGUIAudioPlayer::kSeekCommand, playing->GetPositionSlider(), nullptr,
                         nullptr);
    }
  }
}
