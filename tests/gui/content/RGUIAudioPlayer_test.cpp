// The audio player without a display: its time texts, both layouts, its
// XML form inside a map (where the file comes from when the map's copy is
// missing) and the list of live players.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGuiHooks.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextSingleline.h"

namespace {

std::u16string U(const std::string& s) { return RStringUtils::ToUTF16(s); }
std::string N(const std::u16string& s) { return RStringUtils::ToUTF8(s); }

// A player given a file name without the engine (time texts are written
// only for a player with a file).
class NamedPlayer : public RGUIAudioPlayer {
 public:
  using RGUIAudioPlayer::RGUIAudioPlayer;
  void Name(const std::u16string& file) { sAudioFile = file; }
};

// A document editor stand-in: its cache folder is the test's.
class CacheOwner : public TestControl {
 public:
  bool IsDocumentEditor() const override { return true; }
  static std::u16string& Folder() {
    static std::u16string folder;
    return folder;
  }
};

class AudioPlayerTest : public WidgetTest {
 public:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallGuiContent();
    RGuiHooks::Table hooks = RGuiHooks::Get();
    hooks.getDocumentCacheFolder = [](RGUIControl*) { return CacheOwner::Folder(); };
    RGuiHooks::Install(hooks);
    data = N(RFile::GetAppDataFolder());
    RFile::CreateFolderTree(U(data));
    // Cache folders live in the data folder's ".TEMP".
    CacheOwner::Folder() = U(data + "/.TEMP/" + std::to_string(++cacheCount) + "_nodl");
    RFile::CreateFolderTree(CacheOwner::Folder());
  }

  // A player inside a map editor stand-in, read from the element.
  RGUIAudioPlayer* ReadInMap(RXMLTag& tag) {
    auto* owner = new CacheOwner();
    root->AddChild(owner);
    auto* player = new RGUIAudioPlayer(false);
    owner->AddChild(player);
    EXPECT_TRUE(player->LoadXml(&tag));
    return player;
  }

  std::string data;
  static inline int cacheCount = 0;
};

struct Box {
  float x, y, w, h;
};

void ExpectBox(const RGUIControl& c, const Box& b) {
  EXPECT_NEAR(c.iRelativeX, b.x, 0.01f);
  EXPECT_NEAR(c.iRelativeY, b.y, 0.01f);
  EXPECT_NEAR(c.iWidth, b.w, 0.01f);
  EXPECT_NEAR(c.iHeight, b.h, 0.01f);
}

}  // namespace

TEST_F(AudioPlayerTest, TimesReadAsHoursMinutesSecondsAndFourDigitMilliseconds) {
  struct Case {
    uint64_t ms;
    bool milliseconds;
    const char* text;
  };
  const Case cases[] = {
      {3723250, true, "01:02:03.0250"}, {62000, false, "01:02"},
      {250, true, "00:00.0250"},        {59999, true, "00:59.0999"},
      {3600000, false, "01:00:00"},     {0, false, "00:00"},
      // Past 99 hours the hours take what digits they need.
      {360000000, true, "100:00:00.0000"},
  };
  auto* player = new NamedPlayer(false);
  root->AddChild(player);
  player->Name(u"/music/clip.wav");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    player->SetShowMilliseconds(c.milliseconds);
    std::u16string text;
    player->FormatTime(text, c.ms);
    EXPECT_EQ(N(text), c.text);
  }
  // Without a file nothing is written.
  auto* empty = new NamedPlayer(false);
  root->AddChild(empty);
  std::u16string kept = u"kept";
  empty->FormatTime(kept, 62000);
  EXPECT_EQ(N(kept), "kept");
}

// Wide when at least twice as wide as high, compact otherwise; every part
// where the layout puts it, and the play icon of a fixed size.
TEST_F(AudioPlayerTest, WideAndCompactLayoutsPlaceTheParts) {
  struct Case {
    const char* name;
    float w, h;
    Box file, button, slider;
    float icon;
  };
  // Wide 300 x 100: m 100, pad 100/15, s 66, t 13.2. Compact 150 x 120:
  // m 120, pad 8, inner 134 x 104, s 78, t 19.5.
  const float pad = 100.0f / 15;
  const Case cases[] = {
      {"wide", 300, 100, {pad, pad, 300 - 2 * pad, 13.2f}, {0, pad + 13.2f, 66, 66},
       {59.4f, 66.5f, 300 - 2 * pad - 44, 16.5f}, 16.5f},
      {"compact", 150, 120, {8, 5, 134, 19.5f}, {36, 19.5f, 78, 78}, {8, 97.5f, 134, 20.8f},
       19.5f},
      // Exactly twice as wide is still wide.
      {"wide at 2:1", 200, 100, {pad, pad, 200 - 2 * pad, 13.2f}, {0, pad + 13.2f, 66, 66},
       {59.4f, 66.5f, 200 - 2 * pad - 44, 16.5f}, 16.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* player = new RGUIAudioPlayer(false);
    root->AddChild(player);
    player->SetSize(c.w, c.h);
    player->Tick();
    ExpectBox(*player->GetFileLine(), c.file);
    ExpectBox(*player->GetPlayButton(), c.button);
    ExpectBox(*player->GetPositionSlider(), c.slider);
    EXPECT_FLOAT_EQ(player->GetPlayButton()->iIconLimitW, c.icon);
    EXPECT_FLOAT_EQ(player->GetPlayButton()->fMinIconHeight, c.icon);
    // The background fills the control.
    EXPECT_FLOAT_EQ(player->GetBackgroundShape().ptSize.x, c.w);
    EXPECT_FLOAT_EQ(player->GetBackgroundShape().ptSize.y, c.h);
  }
}

// A resized player lays out again; the same size keeps the layout.
TEST_F(AudioPlayerTest, AResizeSwitchesBetweenTheLayouts) {
  auto* player = new RGUIAudioPlayer(false);
  root->AddChild(player);
  player->SetSize(300, 100);
  player->Tick();
  EXPECT_FLOAT_EQ(player->GetPlayButton()->iRelativeX, 0);
  player->SetSize(150, 120);
  player->Invalidate();
  player->Tick();
  EXPECT_FLOAT_EQ(player->GetPlayButton()->iRelativeX, 36);
}

// Inside a map the file is the cache's "Audio" copy of sAudioFile's name;
// when that is missing, the first existing of the source path, the open
// job's and the save job's copies is copied there - sources only from
// inside the data folder.
TEST_F(AudioPlayerTest, AMissingFileIsCopiedInOrderAndOnlyFromInsideTheDataFolder) {
  const std::string cache = N(CacheOwner::Folder());
  const std::string outside = TestEnv::MakeTempDir("private");
  const std::string inside = data + "/Recordings";
  RFile::CreateFolderTree(U(inside));
  const std::string loading = data + "/.TEMP/Loading/Audio";
  const std::string saving = data + "/.TEMP/Saving/Audio";
  RFile::CreateFolderTree(U(loading));
  RFile::CreateFolderTree(U(saving));
  const std::string secret = outside + "/secret.wav";
  ASSERT_TRUE(TestEnv::WriteBytes(secret, "secret"));
  struct Case {
    const char* name;
    std::string file;    // sAudioFile
    std::string source;  // sSourcePath, empty for none
    std::function<void()> prepare;
    const char* content;  // of the cache copy afterwards, null for none
  };
  auto write = [](const std::string& path, const char* bytes) {
    ASSERT_TRUE(TestEnv::WriteBytes(path, bytes));
  };
  const std::vector<Case> cases = {
      {"present in the map: nothing copied", "a1.wav", "___APPFOLDER_PLACEHOLDER___/Recordings/a1.wav",
       [&] {
         RFile::CreateFolderTree(U(cache + "/Audio"));
         write(cache + "/Audio/a1.wav", "map");
         write(inside + "/a1.wav", "source");
       },
       "map"},
      {"the source first", "a2.wav", "___APPFOLDER_PLACEHOLDER___/Recordings/a2.wav",
       [&] {
         write(inside + "/a2.wav", "source");
         write(loading + "/a2.wav", "loading");
       },
       "source"},
      {"backslashes in the source", "a3.wav", "___APPFOLDER_PLACEHOLDER___\\Recordings\\a3.wav",
       [&] { write(inside + "/a3.wav", "slashed"); }, "slashed"},
      {"then the open job's copy", "a4.wav", "___APPFOLDER_PLACEHOLDER___/Recordings/gone.wav",
       [&] {
         write(loading + "/a4.wav", "loading");
         write(saving + "/a4.wav", "saving");
       },
       "loading"},
      {"then the save job's copy", "a5.wav", "___APPFOLDER_PLACEHOLDER___/Recordings/gone.wav",
       [&] { write(saving + "/a5.wav", "saving"); }, "saving"},
      {"no source path: no copy", "a6.wav", "", [&] { write(loading + "/a6.wav", "loading"); },
       nullptr},
      {"a folder in sAudioFile is dropped", "Elsewhere/a7.wav",
       "___APPFOLDER_PLACEHOLDER___/Recordings/a7.wav", [&] { write(inside + "/a7.wav", "7"); },
       "7"},
      {"source outside the data folder", "secret.wav", secret, nullptr, nullptr},
      {"source climbing out", "secret.wav",
       "___APPFOLDER_PLACEHOLDER___/Recordings/../../../../../../../../.." + secret, nullptr,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.prepare) c.prepare();
    RXMLTag tag(u"AudioPlayer");
    tag.SetAttribute(u"sAudioFile", U(c.file));
    if (!c.source.empty()) tag.SetAttribute(u"sSourcePath", U(c.source));
    RGUIAudioPlayer* player = ReadInMap(tag);
    const std::string name = N(RFile::GetFileNameWithExtension(U(c.file)));
    const std::string copy = cache + "/Audio/" + name;
    EXPECT_EQ(N(player->GetAudioFile()), copy);
    if (c.content) {
      EXPECT_EQ(TestEnv::ReadBytes(copy), c.content);
    } else {
      EXPECT_FALSE(RFile::FileExists(U(copy)));
    }
    // The file-name line shows the name.
    EXPECT_EQ(N(player->GetFileLine()->GetText()), name);
  }
}

// Read in a map and written again: the name alone and the map's copy with
// the data folder as the placeholder; flags only when set; the times shown
// as stored.
TEST_F(AudioPlayerTest, AStoredPlayerIsWrittenBackWithItsMapCopy) {
  RXMLTag tag(u"AudioPlayer");
  tag.SetAttribute(u"sAudioFile", u"talk.mp3");
  tag.SetAttribute(u"bShowMilliseconds", u"1");
  tag.SetAttribute(u"fAudioVolume", u"0.3");
  tag.SetAttribute(u"uDuration", u"3723250");
  tag.SetAttribute(u"cBackgroundColor", u"1,2,3,4");
  RGUIAudioPlayer* player = ReadInMap(tag);
  EXPECT_TRUE(player->GetShowMilliseconds());
  EXPECT_FALSE(player->GetLoadOnlyWhenPlaying());
  EXPECT_FLOAT_EQ(player->GetVolume(), 0.3f);
  EXPECT_EQ(N(player->GetLengthText().GetText()), "01:02:03.0250");
  EXPECT_EQ(N(player->GetPositionText().GetText()), "00:00.0000");
  const std::unique_ptr<RXMLTag> saved(player->SaveXml());
  ASSERT_NE(saved, nullptr);
  const std::string stored = N(CacheOwner::Folder()).substr(data.size());
  EXPECT_EQ(N(*saved->GetAttribute(u"sAudioFile")), "talk.mp3");
  EXPECT_EQ(N(*saved->GetAttribute(u"sSourcePath")),
            "___APPFOLDER_PLACEHOLDER___" + stored + "/Audio/talk.mp3");
  EXPECT_EQ(N(*saved->GetAttribute(u"bShowMilliseconds")), "1");
  EXPECT_EQ(saved->GetAttribute(u"bLoadOnlyWhenPlaying"), nullptr);
  EXPECT_EQ(N(*saved->GetAttribute(u"fAudioVolume")), "0.3");
  EXPECT_EQ(N(*saved->GetAttribute(u"cBackgroundColor")), "1,2,3,4");

  // Saved without milliseconds: no key, and read back off.
  player->SetShowMilliseconds(false);
  const std::unique_ptr<RXMLTag> plain(player->SaveXml());
  EXPECT_EQ(plain->GetAttribute(u"bShowMilliseconds"), nullptr);
  RGUIAudioPlayer* again = ReadInMap(*plain);
  EXPECT_FALSE(again->GetShowMilliseconds());
}

// The toolkit's registry clear empties the list through the hook; players
// that outlive it still leave safely.
TEST_F(AudioPlayerTest, TheRegistryClearEmptiesTheListOfPlayers) {
  const size_t before = CountAudioPlayers();
  auto* a = new RGUIAudioPlayer(false);
  auto* b = new RGUIAudioPlayer(false);
  root->AddChild(a);
  root->AddChild(b);
  EXPECT_EQ(CountAudioPlayers(), before + 2);
  b->DeleteLater();
  DeleteQueuedControls();
  EXPECT_EQ(CountAudioPlayers(), before + 1);
  const RGuiHooks::Table hooks = RGuiHooks::Get();
  ASSERT_NE(hooks.clearAudioPlayers, nullptr);
  hooks.clearAudioPlayers();
  EXPECT_EQ(CountAudioPlayers(), 0u);
  // Unlisted now: its destruction touches no list.
  a->DeleteLater();
  DeleteQueuedControls();
  auto* c = new RGUIAudioPlayer(false);
  root->AddChild(c);
  EXPECT_EQ(CountAudioPlayers(), 1u);
}
