// The audio player with the sound engine on its null back end: sounds
// play silently, their position following the application clock. Where a
// playback starts, when a player that loads only while playing gives its
// sound back, whose references a player gives back, and players pointed
// at a saved copy.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RAppClock.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGUIVolumeControl.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/content/RSoundEngine.h"
#include "gui/core/RGUIButton.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextSingleline.h"
#include "tests/gui/content/AudioTestSupport.h"

namespace {

using AudioTestSupport::WavOf;

std::u16string U(const std::string& s) { return RStringUtils::ToUTF16(s); }
std::string N(const std::u16string& s) { return RStringUtils::ToUTF8(s); }

class AudioPlayTest : public WidgetTest {
 public:
  using WidgetTest::root;
  void SetUp() override {
    WidgetTest::SetUp();
    InstallGuiContent();
    folder = TestEnv::MakeTempDir("sounds");
    RAppClock::SetFrameTime(100000);
    ASSERT_TRUE(AudioTestSupport::StartSilentEngine());
  }
  void TearDown() override {
    // The players first: they give their sounds back to a running engine.
    for (RGUIControl* c : root->childList.Snapshot()) c->DeleteLater();
    for (int i = 0; i < 8 && GetPendingDeletionCount() > 0; ++i) DeleteQueuedControls();
    AudioTestSupport::DropVolumeControls();
    AudioTestSupport::StopEngine();
    WidgetTest::TearDown();
  }
  std::u16string Wav(const std::string& name, uint32_t ms) {
    const std::u16string path = AudioTestSupport::WriteWav(folder, name, ms);
    EXPECT_FALSE(path.empty());
    return path;
  }
  RGUIAudioPlayer* NewPlayer(bool loadOnlyWhenPlaying = false) {
    auto* player = new RGUIAudioPlayer(false);
    root->AddChild(player);
    player->SetSize(300, 100);
    player->SetLoadOnlyWhenPlaying(loadOnlyWhenPlaying);
    return player;
  }
  // One frame of frame time passing.
  static void Frame(RGUIAudioPlayer* player, int64_t ms = 16) {
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + ms);
    player->Tick();
  }

  static bool Shows(const RGUIAudioPlayer* player, const std::u16string& icon) {
    const std::u16string path = player->GetPlayButton()->GetIconPath();
    return path.find(u"/" + icon) != std::u16string::npos;
  }

  std::string folder;
};

}  // namespace

// Play from the position a pause remembered, except within the last second
// of a sound longer than a second, and from 0 when asked to restart.
TEST_F(AudioPlayTest, PlayStartsWhereTheRuleSays) {
  struct Case {
    const char* name;
    uint32_t length;
    uint64_t pausedAt;
    bool restart;
    uint64_t startsAt;
  };
  const Case cases[] = {
      {"near the end of a long sound", 10000, 9500, false, 0},
      {"just before the last second", 10000, 8999, false, 8999},
      {"at the last second's start", 10000, 9000, false, 0},
      {"restart", 10000, 4000, true, 0},
      {"a sound of one second resumes", 1000, 900, false, 900},
      {"a short sound resumes near its end", 800, 799, false, 799},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIAudioPlayer* player = NewPlayer();
    ASSERT_TRUE(player->LoadAudioFile(Wav(std::string(c.name) + ".wav", c.length)));
    ASSERT_TRUE(player->Play(false, false));
    // The user drags the knob there and pauses.
    player->GetPositionSlider()->fVal = static_cast<float>(c.pausedAt);
    ASSERT_TRUE(player->OnCommand(RGUIAudioPlayer::kSeekCommand, player->GetPositionSlider(),
                                  nullptr, nullptr));
    ASSERT_TRUE(player->OnCommand(RGUIAudioPlayer::kPlayCommand, player->GetPlayButton(),
                                  nullptr, nullptr));
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->GetRememberedPosition(), c.pausedAt);
    ASSERT_TRUE(player->Play(false, c.restart));
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(GetSoundPosition(player->GetAudioFile()), c.startsAt);
    EXPECT_FLOAT_EQ(player->GetPositionSlider()->fVal, static_cast<float>(c.startsAt));
    EXPECT_TRUE(Shows(player, u"Pause"));
    player->Pause(true);
    player->DeleteLater();
    DeleteQueuedControls();
  }
}

// A player that loads only while playing holds no sound at rest, takes it
// for playing and gives it back once 5000 ms passed after the last play.
TEST_F(AudioPlayTest, ALoadOnlyWhenPlayingPlayerGivesItsSoundBackAfterFiveSeconds) {
  RGUIAudioPlayer* player = NewPlayer(true);
  const std::u16string file = Wav("talk.wav", 20000);
  ASSERT_TRUE(player->LoadAudioFile(file));
  EXPECT_FALSE(player->IsLoaded());
  EXPECT_EQ(player->GetAudioFile(), file);
  ASSERT_TRUE(player->Play(false, false));
  EXPECT_TRUE(player->IsLoaded());
  Frame(player, 16);
  Frame(player, 2000);
  // The user pauses; the last play was this frame.
  ASSERT_TRUE(player->OnCommand(RGUIAudioPlayer::kPlayCommand, player->GetPlayButton(), nullptr,
                                nullptr));
  EXPECT_FALSE(player->IsPlaying());
  Frame(player, 5000);
  EXPECT_TRUE(player->IsLoaded()) << "5000 ms is not yet more than 5000 ms";
  Frame(player, 1);
  EXPECT_FALSE(player->IsLoaded());
  EXPECT_TRUE(Shows(player, u"Play"));
  // Played again from where it paused.
  const uint64_t paused = player->GetRememberedPosition();
  EXPECT_GE(paused, 2000u);
  ASSERT_TRUE(player->Play(false, false));
  EXPECT_EQ(GetSoundPosition(file), paused);
}

// Two players of one file share its sound: each gives back only what it
// took, so a player that holds nothing (loading only while playing, or a
// copy) never takes the other's sound away.
TEST_F(AudioPlayTest, APlayerGivesBackOnlyTheReferencesItTook) {
  struct Case {
    const char* name;
    std::function<RGUIAudioPlayer*(AudioPlayTest&, const std::u16string&, RGUIAudioPlayer*)>
        second;
  };
  const std::vector<Case> cases = {
      {"loads only while playing",
       [](AudioPlayTest& t, const std::u16string& file, RGUIAudioPlayer*) {
         RGUIAudioPlayer* p = t.NewPlayer(true);
         EXPECT_TRUE(p->LoadAudioFile(file));
         return p;
       }},
      {"a copy",
       [](AudioPlayTest& t, const std::u16string&, RGUIAudioPlayer* first) {
         RGUIControl* copy = RGUIControl::Clone(first);
         t.root->AddChild(copy);
         return static_cast<RGUIAudioPlayer*>(copy);
       }},
      {"paused, then released twice",
       [](AudioPlayTest& t, const std::u16string& file, RGUIAudioPlayer*) {
         RGUIAudioPlayer* p = t.NewPlayer();
         EXPECT_TRUE(p->LoadAudioFile(file));
         p->ReleaseSound(true);
         p->ReleaseSound(true);
         return p;
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string file = Wav("shared" + std::to_string(++n) + ".wav", 4000);
    RGUIAudioPlayer* first = NewPlayer();
    ASSERT_TRUE(first->LoadAudioFile(file));
    RGUIAudioPlayer* second = c.second(*this, file, first);
    EXPECT_EQ(second->GetAudioFile(), file);
    second->DeleteLater();
    DeleteQueuedControls();
    EXPECT_TRUE(first->IsLoaded());
    EXPECT_TRUE(first->Play(false, true));
    EXPECT_EQ(GetSoundLength(file), 4000u);
    first->Pause(true);
    first->DeleteLater();
    DeleteQueuedControls();
    EXPECT_FALSE(IsSoundLoaded(file));
  }
}

// The end of the sound returns the player to its paused state with the
// Play icon; a save's reload while it plays leaves it playing where it is.
TEST_F(AudioPlayTest, TheTickFollowsThePlaybackToItsEnd) {
  RGUIAudioPlayer* player = NewPlayer();
  const std::u16string file = Wav("end.wav", 3000);
  ASSERT_TRUE(player->LoadAudioFile(file));
  ASSERT_TRUE(player->Play(false, false));
  EXPECT_TRUE(player->bActivated);
  Frame(player, 1000);
  EXPECT_EQ(N(player->GetPositionText().GetText()), "00:01.0000");
  EXPECT_FLOAT_EQ(player->GetPositionSlider()->fVal, 1000);
  ReloadAllAudioPlayers();
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_TRUE(Shows(player, u"Pause"));
  Frame(player, 16);
  EXPECT_EQ(GetSoundPosition(file), 1016u);
  Frame(player, 5000);
  EXPECT_FALSE(player->IsPlaying());
  Frame(player, 16);
  EXPECT_TRUE(Shows(player, u"Play"));
  // Played again after its end: from the start.
  ASSERT_TRUE(player->Play(false, false));
  EXPECT_EQ(GetSoundPosition(file), 0u);
}

// After a save wrote a numbered copy, the players of the source name the
// copy: their reference moves over, position and playing kept; the saved
// element names the copy.
TEST_F(AudioPlayTest, PlayersArePointedAtASavedCopy) {
  const std::u16string source = Wav("x.wav", 8000);
  const std::string other = TestEnv::MakeTempDir("other");
  const std::u16string copy = U(other + "/x (2).wav");
  ASSERT_TRUE(TestEnv::WriteBytes(N(copy), WavOf(8000)));
  const std::u16string unrelated = Wav("y.wav", 8000);
  RGUIAudioPlayer* playing = NewPlayer();
  RGUIAudioPlayer* resting = NewPlayer();
  RGUIAudioPlayer* loadOnly = NewPlayer(true);
  RGUIAudioPlayer* third = NewPlayer();
  ASSERT_TRUE(playing->LoadAudioFile(source));
  ASSERT_TRUE(resting->LoadAudioFile(source));
  ASSERT_TRUE(loadOnly->LoadAudioFile(source));
  ASSERT_TRUE(third->LoadAudioFile(unrelated));
  ASSERT_TRUE(playing->Play(false, false));
  Frame(playing, 3000);

  RepointAudioPlayers({{source, copy}});
  for (RGUIAudioPlayer* p : {playing, resting, loadOnly}) {
    EXPECT_EQ(p->GetAudioFile(), copy);
    EXPECT_EQ(N(p->GetFileLine()->GetText()), "x (2).wav");
  }
  EXPECT_EQ(third->GetAudioFile(), unrelated);
  EXPECT_FALSE(IsSoundLoaded(source));
  EXPECT_TRUE(IsSoundLoaded(copy));
  EXPECT_TRUE(playing->IsPlaying());
  EXPECT_EQ(GetSoundPosition(copy), 3000u);
  const std::unique_ptr<RXMLTag> saved(resting->SaveXml());
  EXPECT_EQ(N(*saved->GetAttribute(u"sAudioFile")), "x (2).wav");
  // The two players that held references give both back.
  playing->DeleteLater();
  resting->DeleteLater();
  DeleteQueuedControls();
  EXPECT_FALSE(IsSoundLoaded(copy));
}

// The user's way: a click on the round button plays, a second pauses; a
// press on the middle of the slider seeks to about half the sound.
TEST_F(AudioPlayTest, TheButtonAndTheSliderAnswerTheUsersInput) {
  RGUIAudioPlayer* player = NewPlayer();
  const std::u16string file = Wav("clicked.wav", 10000);
  ASSERT_TRUE(player->LoadAudioFile(file));
  // The editor's play step activates the player (then its parts take
  // input); a resting player is disabled.
  EXPECT_FALSE(player->GetPlayButton()->bEnabled);
  player->SetActivated(true, nullptr, true, false);
  EXPECT_TRUE(player->GetPlayButton()->bEnabled);
  player->Tick();
  const RGUIControl* button = player->GetPlayButton();
  const float bx = button->iRelativeX + button->iWidth / 2;
  const float by = button->iRelativeY + button->iHeight / 2;
  Press(bx, by);
  Release(bx, by);
  RInput::DeliverQueuedMessages();
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_TRUE(Shows(player, u"Pause"));
  Frame(player, 1500);
  Press(bx, by);
  Release(bx, by);
  RInput::DeliverQueuedMessages();
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(player->GetRememberedPosition(), 1500u);

  const RGUIControl* slider = player->GetPositionSlider();
  const float sx = slider->iRelativeX + slider->iWidth / 2;
  const float sy = slider->iRelativeY + slider->iHeight / 2;
  Press(sx, sy);
  Release(sx, sy);
  RInput::DeliverQueuedMessages();
  EXPECT_NEAR(static_cast<double>(player->GetRememberedPosition()), 5000.0, 1000.0);
  std::u16string shown;
  player->FormatTime(shown, player->GetRememberedPosition());
  EXPECT_EQ(N(player->GetPositionText().GetText()), N(shown));
}
