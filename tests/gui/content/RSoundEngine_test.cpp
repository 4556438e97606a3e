/*
 * Drives the sound engine's functions on a silent back end and a frame clock that the tests move,
 * so that positions and lengths come out as known milliseconds. The fixture starts the engine over
 * a fresh temporary folder; tests write generated WAV or MP3 files there, load them by name and
 * then play, stop, measure and release them by that name. Loads count references, and the last
 * release destroys the sound. One test plays through SDL's dummy driver in real time instead. The
 * last group saves or collects loaded files and compares what is on disk.
 */
#include "gui/content/RSoundEngine.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "foundation/RAppClock.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RAudioFile.h"
#include "gui/content/RSoundBuffer.h"
#include "gui/content/WaveFixtures.h"
#include "platform/PlatformAudio.h"
#include "support/AudioFixtures.h"
#include "support/TestEnv.h"

namespace {

std::u16string U16(const std::string& text) { return RStringUtils::ToUTF16(text); }
// Paths are compared as UTF-8 so that a mismatch prints as readable text.
std::string U8(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

// The two kinds are played by different parts of the engine, which differ in how they stop, loop
// and map volume; many tests therefore run a row for each.
enum class Kind { kWav, kMp3 };

// Every test runs on the silent back end with the clock in the test's hand.
class SoundEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The choice must come before InitSoundEngine, which starts on the back end chosen by then.
    PlatformAudio::ChooseBackend(PlatformAudio::Backend::kNull);
    RAppClock::SetFrameTime(5'000'000);
    m_dir = TestEnv::MakeTempDir("sound");
    m_soundFolder = m_dir + "/SoundAssets";
    ASSERT_TRUE(InitSoundEngine(nullptr, U16(m_soundFolder)));
  }
  void TearDown() override {
    // The answer is not checked: a test that stopped early may have left the engine shut down, and
    // a second shutdown answers false.
    ShutdownSoundEngine();
    PlatformAudio::ChooseBackend(PlatformAudio::Backend::kSystem);
  }

  // Milliseconds, the unit of the positions too: 700 after a start from 0, a playing sound is at
  // 700.
  static void Advance(int64_t ms) { RAppClock::SetFrameTime(RAppClock::GetFrameTime() + ms); }

  // A two-second sound file (8000 Hz mono 16-bit WAV, or an MP3).
  std::u16string Write(const std::string& path, Kind kind) {
    RFile::CreateParentFolder(U16(path));
    if (kind == Kind::kWav) {
      // 16000 frames at 8000 a second make 2000 ms; the MP3 below gets there with 88200 frames at
      // 44100.
      EXPECT_TRUE(TestEnv::WriteBytes(path, AudioFixtures::MakeWav(1, 8000, 16, 16000)));
    } else {
      EXPECT_TRUE(AudioFixtures::WriteMp3(path, 44100, 88200)) << "libsndfile writes no MP3";
    }
    return U16(path);
  }
  // A WAV file of `bytes` sample bytes, named at path.
  std::u16string WriteWavOfSize(const std::string& path, uint32_t frames) {
    RFile::CreateParentFolder(U16(path));
    // The count is in frames, of two bytes each in 16-bit mono: 4000 frames are 8000 sample bytes.
    EXPECT_TRUE(TestEnv::WriteBytes(path, AudioFixtures::MakeWav(1, 8000, 16, frames)));
    return U16(path);
  }

  std::string m_dir;
  std::string m_soundFolder;
};

TEST_F(SoundEngineTest, StartsWithAFolderOnlyAndAnswersNothingOnceShutDown) {
  const std::u16string clip = Write(m_dir + "/clip.wav", Kind::kWav);
  ASSERT_TRUE(ShutdownSoundEngine());
  EXPECT_FALSE(IsSoundEngineStarted());
  EXPECT_FALSE(ShutdownSoundEngine());
  // The file exists and is a good WAV, so the refusal comes from the engine being shut down. The
  // same clip loads further down after a restart.
  EXPECT_FALSE(RSound::Load(clip));
  EXPECT_FALSE(StopAllSounds());
  EXPECT_FALSE(InitSoundEngine(nullptr, u"")) << "an empty folder starts nothing";
  EXPECT_FALSE(IsSoundEngineStarted());

  // Neither "a" nor "b" exists yet, so starting the engine has to make the whole chain of folders.
  const std::string nested = m_dir + "/a/b/SoundAssets";
  ASSERT_TRUE(InitSoundEngine(nullptr, U16(nested)));
  EXPECT_TRUE(RFile::IsFolder(U16(nested)));
  EXPECT_TRUE(IsSoundEngineStarted());
  EXPECT_TRUE(RSound::Load(clip));
  EXPECT_TRUE(StopAllSounds());
}

// A name that is no existing file keeps only its last part, cut at either kind of separator, and
// gets ".wav" if it has no extension. "other\dir\clip" thus becomes "clip.wav" in the sound
// folder, while an existing path comes back unchanged. The resolved file itself need not exist.
TEST_F(SoundEngineTest, NamesResolveIntoTheSoundFolderWhenNoSuchFileExists) {
  const std::u16string folder = U16(m_soundFolder);
  const std::u16string existing = Write(m_dir + "/here/tune.mp3", Kind::kMp3);
  struct Row {
    std::u16string name;
    std::u16string normalized;
  } rows[] = {
      {u"clip", folder + u"/clip.wav"},
      {u"other\\dir\\clip", folder + u"/clip.wav"},
      {u"C:\\Users\\x\\song.mp3", folder + u"/song.mp3"},
      {folder + u"/clip", folder + u"/clip.wav"},
      {existing, existing},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(U8(NormalizeSoundName(row.name)), U8(row.normalized)) << U8(row.name);
  }
}

TEST_F(SoundEngineTest, OnlyMp3AndWavPlayWhateverTheirCase) {
  struct Row {
    const char* file;
    // The content is chosen apart from the extension: "song.ogg" holds good MP3 data and
    // "clip.aif" a good WAV, so it is the extension that keeps them from playing.
    Kind content;
    bool plays;
  } rows[] = {
      {"song.mp3", Kind::kMp3, true},  {"Song.MP3", Kind::kMp3, true},
      {"clip.wav", Kind::kWav, true},  {"Clip.WaV", Kind::kWav, true},
      {"song.ogg", Kind::kMp3, false}, {"clip.aif", Kind::kWav, false},
  };
  for (const Row& row : rows) {
    const std::u16string name = Write(m_dir + "/" + row.file, row.content);
    // A file that exists counts as loaded even when it cannot be played.
    ASSERT_TRUE(RSound::Load(name)) << row.file;
    EXPECT_TRUE(IsSoundLoaded(name)) << row.file;
    // A length of 0 is how a loaded but unplayable file shows.
    EXPECT_EQ(GetSoundLength(name) > 0, row.plays) << row.file;
    EXPECT_EQ(PlayLoadedSound(name, false, true), row.plays) << row.file;
    EXPECT_EQ(IsSoundPlaying(name), row.plays) << row.file;
  }
  EXPECT_FALSE(RSound::Load(U16(m_dir + "/missing.wav")));
}

// Map files are untrusted: a header that lies plays what the file holds
// or nothing, never reading past it or dividing by zero.
TEST_F(SoundEngineTest, HostileWaveHeadersPlayWhatIsThereOrNothing) {
  using WaveFixtures::Fmt;
  // In order: format, channels, frames per second, bytes per second, bytes per block and bits per
  // sample. 8000 frames of 2 bytes give the 16000 bytes per second.
  const Fmt mono{1, 1, 8000, 16000, 2, 16};
  struct Row {
    const char* what;
    Fmt fmt;
    std::optional<uint32_t> declared;
    // Expected length in milliseconds; 0 stands for a file that does not play. The first row holds
    // 32000 sample bytes, and 32000 / 16000 is 2 seconds, whatever size its header declares.
    uint64_t length;
  } rows[] = {
      {"data declared far past the end", mono, 0xFFFFFFF0u, 2000},
      {"no channels", {1, 0, 8000, 16000, 2, 16}, std::nullopt, 0},
      {"no byte rate", {1, 1, 8000, 0, 2, 16}, std::nullopt, 0},
      {"no block align", {1, 1, 8000, 16000, 0, 16}, std::nullopt, 0},
      {"block too small for its channels", {1, 2, 8000, 16000, 2, 16}, std::nullopt, 0},
      {"compressed samples", {2, 1, 8000, 16000, 2, 16}, std::nullopt, 0},
  };
  int n = 0;
  for (const Row& row : rows) {
    const std::string bytes =
        WaveFixtures::Riff({WaveFixtures::PcmFmt(row.fmt),
                            {"data", AudioFixtures::MakeTone(1, 8000, 16, 16000), row.declared}});
    // A file of its own for each row, so that no row shares the sound of an earlier one.
    const std::string path = m_dir + "/hostile" + std::to_string(++n) + ".wav";
    ASSERT_TRUE(TestEnv::WriteBytes(path, bytes));
    // Loading succeeds for the broken headers as well; they show in the length and in the refused
    // play.
    ASSERT_TRUE(RSound::Load(U16(path))) << row.what;
    EXPECT_EQ(GetSoundLength(U16(path)), row.length) << row.what;
    EXPECT_EQ(PlayLoadedSound(U16(path), false, true), row.length > 0) << row.what;
    // A sound that cannot play ignores the new position and goes on reporting 0.
    SetSoundPosition(U16(path), 1000);
    EXPECT_EQ(GetSoundPosition(U16(path)), row.length > 0 ? 1000u : 0u) << row.what;
  }
}

TEST_F(SoundEngineTest, PlayersOfOneFileShareOneSound) {
  for (Kind kind : {Kind::kWav, Kind::kMp3}) {
    const std::u16string name =
        Write(m_dir + (kind == Kind::kWav ? "/shared.wav" : "/shared.mp3"), kind);
    ASSERT_TRUE(RSound::Load(name));
    // The second load makes no second sound but adds a reference, which is why two releases are
    // needed below.
    ASSERT_TRUE(RSound::Load(name));
    ASSERT_TRUE(PlayLoadedSound(name, false, true));

    EXPECT_TRUE(ReleaseSoundReference(name));
    EXPECT_TRUE(IsSoundLoaded(name)) << "the first release leaves it";
    EXPECT_TRUE(IsSoundPlaying(name));
    EXPECT_GT(GetSoundLength(name), 0u);

    EXPECT_TRUE(ReleaseSoundReference(name));
    EXPECT_FALSE(IsSoundLoaded(name)) << "the second destroys it";
    EXPECT_FALSE(IsSoundPlaying(name));
    EXPECT_EQ(GetSoundLength(name), 0u);
  }
}

TEST_F(SoundEngineTest, ALoadOverAnUnreferencedSoundReplacesIt) {
  const std::u16string name = Write(m_dir + "/clip.wav", Kind::kWav);
  ASSERT_TRUE(RSound::Load(name));
  // Looping, so that the sound cannot simply run out before the checks.
  ASSERT_TRUE(PlayLoadedSound(name, true, true));
  Advance(300);

  // With false, the references are dropped but the sounds are kept. The name then counts as not
  // loaded while its sound still plays.
  ClearMapAudioState(false);
  EXPECT_FALSE(IsSoundLoaded(name));
  EXPECT_TRUE(IsSoundPlaying(name)) << "the sound itself stays without references";

  // Finding a sound without references, the load puts a fresh one in its place: stopped and at 0,
  // not at the 300 the older one had reached.
  ASSERT_TRUE(RSound::Load(name));
  EXPECT_FALSE(IsSoundPlaying(name)) << "the older sound is gone, not left playing";
  EXPECT_EQ(GetSoundPosition(name), 0u);

  // A second spelling of a referenced sound's name shares it.
  ASSERT_TRUE(PlayLoadedSound(name, true, true));
  ASSERT_TRUE(ShutdownSoundEngine());
  // With m_dir as the sound folder, the bare "clip" resolves to the very file that the full name
  // points to.
  ASSERT_TRUE(InitSoundEngine(nullptr, U16(m_dir)));
  ASSERT_TRUE(RSound::Load(name));
  ASSERT_TRUE(PlayLoadedSound(name, true, true));
  ASSERT_TRUE(RSound::Load(u"clip"));
  // Had the second spelling replaced the sound, it would have stopped here.
  EXPECT_TRUE(IsSoundPlaying(name));
  EXPECT_TRUE(ReleaseSoundReference(u"clip"));
  EXPECT_TRUE(IsSoundPlaying(name)) << "the full name still holds it";
  // References are now held under both spellings again, so the full name can be released first
  // this time. Either order must leave the sound playing until the last one goes.
  ASSERT_TRUE(RSound::Load(u"clip"));
  EXPECT_TRUE(ReleaseSoundReference(name));
  EXPECT_TRUE(IsSoundPlaying(name)) << "the other spelling still holds it";
  EXPECT_TRUE(ReleaseSoundReference(u"clip"));
  EXPECT_FALSE(IsSoundPlaying(name)) << "the last reference destroys it";
  EXPECT_FALSE(IsSoundLoaded(name));
}

TEST_F(SoundEngineTest, StopRewindsWavAndKeepsMp3Position) {
  struct Row {
    const char* file;
    Kind kind;
    // Expected position in milliseconds once the sound has been stopped at 700.
    uint64_t afterStop;
  } rows[] = {{"/stop.wav", Kind::kWav, 0}, {"/stop.mp3", Kind::kMp3, 700}};
  for (const Row& row : rows) {
    const std::u16string name = Write(m_dir + row.file, row.kind);
    ASSERT_TRUE(RSound::Load(name));
    ASSERT_TRUE(PlayLoadedSound(name, false, true));
    Advance(700);
    EXPECT_EQ(GetSoundPosition(name), 700u) << row.file;
    EXPECT_TRUE(StopSound(name));
    EXPECT_FALSE(IsSoundPlaying(name)) << row.file;
    // Time passing after the stop must not count: the MP3 stays at 700 and does not move to 1200.
    Advance(500);
    EXPECT_EQ(GetSoundPosition(name), row.afterStop) << row.file;
  }
}

TEST_F(SoundEngineTest, PositionsFollowTheClockToTheEndAndRoundLoops) {
  struct Row {
    const char* file;
    Kind kind;
    bool loop;
    int64_t elapsed;
    bool playing;
    bool looping;
    // 0 stands for the sound's own length, which the check looks up. That spares the MP3 row from
    // naming an exact length.
    uint64_t position;
  } rows[] = {
      {"/once.wav", Kind::kWav, false, 2500, false, false, 2000},
      {"/loop.wav", Kind::kWav, true, 2250, true, true, 250},
      {"/once.mp3", Kind::kMp3, false, 1500, true, false, 1500},
      // The media part ignores looping and stops counting at its end.
      {"/loop.mp3", Kind::kMp3, true, 60000, false, false, 0},
  };
  for (const Row& row : rows) {
    const std::u16string name = Write(m_dir + row.file, row.kind);
    ASSERT_TRUE(RSound::Load(name));
    ASSERT_TRUE(PlayLoadedSound(name, row.loop, true));
    // The WAV that plays once stops at its length of 2000 although 2500 have passed. The looping
    // one wraps: 2250 - 2000 = 250.
    Advance(row.elapsed);
    EXPECT_EQ(IsSoundPlaying(name), row.playing) << row.file;
    EXPECT_EQ(IsSoundLooping(name), row.looping) << row.file;
    const uint64_t expected = row.position != 0 ? row.position : GetSoundLength(name);
    EXPECT_EQ(GetSoundPosition(name), expected) << row.file;
  }
  // A restart from the end plays again from 0.
  const std::u16string ended = U16(m_dir + "/loop.mp3");
  // The looped MP3 ran out above and rests at its end, so playing it again has to rewind it first.
  ASSERT_TRUE(PlayLoadedSound(ended, false, true));
  EXPECT_TRUE(IsSoundPlaying(ended));
  EXPECT_EQ(GetSoundPosition(ended), 0u);
}

TEST(SoundVolume, HundredthsOfADecibelAsEachPartMapsThem) {
  struct ToDb {
    const char* part;
    int32_t (*map)(float);
    float volume;
    int32_t hundredths;
  } toDb[] = {
      {"media", &RAudioFile::MediaVolumeToHundredthsDb, 0.5f, -5000},
      {"media", &RAudioFile::MediaVolumeToHundredthsDb, 0.0f, -10000},
      {"media", &RAudioFile::MediaVolumeToHundredthsDb, 1.5f, 0},
      {"media", &RAudioFile::MediaVolumeToHundredthsDb, -0.5f, -10000},
      {"wave", &RSoundBuffer::VolumeToHundredthsDb, 0.5f, -602},
      {"wave", &RSoundBuffer::VolumeToHundredthsDb, 0.25f, -1204},
      {"wave", &RSoundBuffer::VolumeToHundredthsDb, 0.0f, -10000},
      {"wave", &RSoundBuffer::VolumeToHundredthsDb, 1.0f, 0},
  };
  for (const ToDb& row : toDb) {
    EXPECT_EQ(row.map(row.volume), row.hundredths) << row.part << " " << row.volume;
  }
  // The way back. For the wave part, 10 to the power of -602 / 2000 is 0.5000345. From -9600 down
  // the answer is plain 0, while -9599 still gives a tiny volume.
  struct FromDb {
    const char* part;
    float (*map)(int32_t);
    int32_t hundredths;
    float volume;
  } fromDb[] = {
      {"media", &RAudioFile::MediaHundredthsDbToVolume, -5000, 0.5f},
      {"media", &RAudioFile::MediaHundredthsDbToVolume, -10000, 0.0f},
      {"wave", &RSoundBuffer::HundredthsDbToVolume, -9600, 0.0f},
      {"wave", &RSoundBuffer::HundredthsDbToVolume, -9700, 0.0f},
      {"wave", &RSoundBuffer::HundredthsDbToVolume, -9599, 1.5867e-5f},
      {"wave", &RSoundBuffer::HundredthsDbToVolume, -602, 0.5000345f},
      {"wave", &RSoundBuffer::HundredthsDbToVolume, 0, 1.0f},
  };
  for (const FromDb& row : fromDb) {
    // The margin grows with the volume; the small constant keeps it above 0 for the rows that
    // expect silence.
    EXPECT_NEAR(row.map(row.hundredths), row.volume, row.volume * 1e-4 + 1e-9)
        << row.part << " " << row.hundredths;
  }
}

TEST_F(SoundEngineTest, VolumesReadBackThroughEachPart) {
  struct Row {
    const char* file;
    Kind kind;
    float set;
    // A WAV volume is rounded to whole hundredths of a decibel, so 0.5 goes in as -602 and reads
    // back slightly higher. For the MP3, 0.5 is exactly -5000 and comes back as it was.
    float read;
  } rows[] = {
      {"/v.mp3", Kind::kMp3, 0.5f, 0.5f},
      {"/v.wav", Kind::kWav, 0.5f, 0.5000345f},
      {"/w.wav", Kind::kWav, 0.0f, 0.0f},
      {"/w.mp3", Kind::kMp3, 1.0f, 1.0f},
  };
  for (const Row& row : rows) {
    const std::u16string name = Write(m_dir + row.file, row.kind);
    ASSERT_TRUE(RSound::Load(name));
    EXPECT_TRUE(SetSoundVolume(name, row.set)) << row.file;
    EXPECT_NEAR(GetSoundVolume(name), row.read, 1e-5) << row.file;
  }
}

// Through SDL2's "dummy" driver the real mixer plays the file: with the
// clock held still here, only the device's own pace can end it.
TEST_F(SoundEngineTest, AGeneratedWavPlaysToItsEndThroughSdl) {
  // The fixture has already started the engine on the silent back end; it has to be shut down
  // before another can be used.
  ASSERT_TRUE(ShutdownSoundEngine());
  PlatformAudio::ChooseBackend(PlatformAudio::Backend::kSystem);
  // The device opens with the first sound, so the driver stays chosen
  // until then.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const bool started = InitSoundEngine(nullptr, U16(m_soundFolder));
  // A failed ASSERT leaves the test at once, so the variable is removed before it. Otherwise the
  // dummy driver would stay chosen for the rest of the process.
  if (!started) unsetenv("SDL_AUDIODRIVER");
  ASSERT_TRUE(started);

  const std::string path = m_soundFolder + "/short.wav";
  // A fifth of a second: 4410 frames at 22050 a second are 200 ms.
  ASSERT_TRUE(TestEnv::WriteBytes(path, AudioFixtures::MakeWav(2, 22050, 16, 22050 / 5)));
  // The answer is kept and checked after the variable is gone, for the same reason as above.
  const bool loaded = RSound::Load(U16(path));
  unsetenv("SDL_AUDIODRIVER");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(GetSoundLength(U16(path)), 200u);
  ASSERT_TRUE(PlayLoadedSound(U16(path), false, true));
  // The frame clock is not advanced here; the wait lasts until the device has taken the last
  // samples.
  EXPECT_TRUE(TestEnv::WaitUntil([&] { return !IsSoundPlaying(U16(path)); }));
  // Once ended, the sound rests at its full length.
  EXPECT_EQ(GetSoundPosition(U16(path)), 200u);
}

// ---- Saving a map's audio files ----

class SaveMapAudioTest : public SoundEngineTest {
 protected:
  // The folder is not made here. Tests that need something in it beforehand create it themselves.
  std::string Target() const { return m_dir + "/target"; }
  // Gives the name back so that writing, loading and keeping the path fit on one line. The check
  // is an EXPECT because an ASSERT cannot be used in a function that returns a value.
  std::u16string Load(const std::u16string& name) {
    EXPECT_TRUE(RSound::Load(name));
    return name;
  }
};

TEST_F(SaveMapAudioTest, IntoTheFolderHoldingTheFilesNothingIsCopied) {
  const std::u16string a = Load(Write(Target() + "/a.wav", Kind::kWav));
  Load(Write(Target() + "/b.mp3", Kind::kMp3));
  const std::string before = TestEnv::ReadBytes(U8(a));
  std::map<std::u16string, std::u16string> renamed;
  EXPECT_TRUE(SaveMapAudioFiles(U16(Target()), nullptr, nullptr, &renamed));
  EXPECT_TRUE(renamed.empty());
  // Still two files: neither was written a second time under a numbered name.
  EXPECT_EQ(RFile::CountFiles(U16(Target())), 2u);
  EXPECT_EQ(TestEnv::ReadBytes(U8(a)), before);
}

// Only the sizes decide. The first target has the source's 16000 frames, so it stays although its
// bytes differ; the second, with 9000, is overwritten.
TEST_F(SaveMapAudioTest, AnEqualSizeTargetIsLeftAloneAnotherIsReplaced) {
  struct Row {
    const char* what;
    uint32_t targetFrames;
    bool replaced;
  } rows[] = {{"equal size", 16000, false}, {"other size", 9000, true}};
  int n = 0;
  for (const Row& row : rows) {
    const std::string file = "/x" + std::to_string(++n) + ".wav";
    const std::u16string source = Load(Write(m_dir + "/src" + file, Kind::kWav));
    // Same size, other bytes: a tone of another rate, same frame count.
    std::string old = AudioFixtures::MakeWav(1, 11025, 16, row.targetFrames);
    RFile::CreateFolderTree(U16(Target()));
    ASSERT_TRUE(TestEnv::WriteBytes(Target() + file, old));
    ASSERT_TRUE(SaveMapAudioFiles(U16(Target()), nullptr, nullptr));
    const std::string now = TestEnv::ReadBytes(Target() + file);
    // Equal to the old bytes exactly when the row expects no replacement.
    EXPECT_EQ(now == old, !row.replaced) << row.what;
    if (row.replaced) {
      EXPECT_EQ(now, TestEnv::ReadBytes(U8(source))) << row.what;
    }
  }
}

TEST_F(SaveMapAudioTest, SameNamedFilesFromTwoFoldersAreKeptApart) {
  // The three lengths differ, so no file can pass for another by its size, and the bytes show
  // which one landed where.
  const std::u16string first = Load(WriteWavOfSize(m_dir + "/a/x.wav", 4000));
  const std::u16string second = Load(WriteWavOfSize(m_dir + "/b/x.wav", 6000));
  const std::u16string third = Load(WriteWavOfSize(m_dir + "/c/x.wav", 7000));
  RProcessInterface job;
  std::map<std::u16string, std::u16string> renamed;
  // Files are taken in the order of their full names: "a/x.wav" keeps the plain name, "b" gets (2)
  // and "c" gets (3).
  ASSERT_TRUE(SaveMapAudioFiles(U16(Target()), job.GetKey(), nullptr, &renamed));

  const std::map<std::u16string, std::u16string> expected = {{second, U16(Target() + "/x (2).wav")},
                                                             {third, U16(Target() + "/x (3).wav")}};
  // The map leads from source to new path and lists only files whose name changed, so the first is
  // missing from it.
  EXPECT_EQ(renamed, expected);
  EXPECT_EQ(TestEnv::ReadBytes(Target() + "/x.wav"), TestEnv::ReadBytes(U8(first)));
  EXPECT_EQ(TestEnv::ReadBytes(Target() + "/x (2).wav"), TestEnv::ReadBytes(U8(second)));
  EXPECT_EQ(TestEnv::ReadBytes(Target() + "/x (3).wav"), TestEnv::ReadBytes(U8(third)));
  // The message left at the end belongs to the last file and shows the name it was given, not that
  // of its source.
  EXPECT_EQ(U8(RProcessInterface::GetMessage(job.GetKey())), "Saving x (3).wav");
  EXPECT_EQ(RProcessInterface::GetProgress(job.GetKey()), 100);
  EXPECT_FALSE(RProcessInterface::IsIndeterminate(job.GetKey()));

  // Saved again, every file keeps the name it was given.
  renamed.clear();
  ASSERT_TRUE(SaveMapAudioFiles(U16(Target()), nullptr, nullptr, &renamed));
  EXPECT_EQ(renamed, expected);
  // The second save found its own earlier copies and reused them instead of numbering on to (4).
  EXPECT_EQ(RFile::CountFiles(U16(Target())), 3u);
}

TEST_F(SaveMapAudioTest, AFileAlreadyInTheTargetKeepsItsName) {
  // "a/x.wav" comes first in name order, before the target's own "x.wav";
  // the target is named with and without a closing separator.
  const std::u16string outside = WriteWavOfSize(m_dir + "/a/x.wav", 4000);
  for (const char* spelling : {"", "/"}) {
    // Drops what the last round loaded; its inside file would otherwise be saved into this round's
    // target as well.
    ClearMapAudioState(true);
    Load(outside);
    // The two spellings get separate folders, t1 and t2, so the second round does not meet the
    // first one's copies.
    const std::string target = m_dir + "/t" + (*spelling ? "2" : "1");
    const std::u16string inside = Load(WriteWavOfSize(target + "/x.wav", 6000));
    const std::string kept = TestEnv::ReadBytes(U8(inside));
    std::map<std::u16string, std::u16string> renamed;
    ASSERT_TRUE(SaveMapAudioFiles(U16(target + spelling), nullptr, nullptr, &renamed));
    // The file outside comes first in order, yet it must not take the name "x.wav" and overwrite
    // the target's own file.
    EXPECT_EQ(TestEnv::ReadBytes(U8(inside)), kept) << spelling;
    EXPECT_EQ(TestEnv::ReadBytes(target + "/x (2).wav"), TestEnv::ReadBytes(U8(outside)))
        << spelling;
    EXPECT_EQ(renamed.size(), 1u) << spelling;
    // The path has a single separator even when the target was given with one at its end.
    EXPECT_EQ(U8(renamed[outside]), target + "/x (2).wav") << spelling;
  }
}

TEST_F(SaveMapAudioTest, OnlyUsedNamesAreSaved) {
  const std::u16string used = Load(Write(m_dir + "/a/used.wav", Kind::kWav));
  Load(Write(m_dir + "/a/unused.mp3", Kind::kMp3));
  const std::set<std::u16string> names = {used};
  // A set limits the save to the names in it, spelled as they were loaded. The other tests pass
  // null, which saves whatever is loaded.
  ASSERT_TRUE(SaveMapAudioFiles(U16(Target()), nullptr, &names));
  EXPECT_TRUE(RFile::FileExists(U16(Target() + "/used.wav")));
  EXPECT_FALSE(RFile::FileExists(U16(Target() + "/unused.mp3")));
}

// A copy cut short (here by the file size limit) must leave the target as
// it was: no truncated file in its place.
TEST_F(SaveMapAudioTest, AFailedCopyLeavesNoPartialFile) {
  const std::u16string source = Load(WriteWavOfSize(m_dir + "/a/big.wav", 40000));
  // 100 frames against 40000: the sizes differ, so the target is not skipped and a copy is really
  // tried.
  const std::string old = AudioFixtures::MakeWav(1, 8000, 16, 100);
  RFile::CreateFolderTree(U16(Target()));
  ASSERT_TRUE(TestEnv::WriteBytes(Target() + "/big.wav", old));

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process. Ignored, it lets the write past the limit fail with
  // an error that the copy can report.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // The source has 80000 sample bytes, so the copy breaks off part way. Only the soft limit is
  // lowered, since an unprivileged process could not raise the hard one again.
  limited.rlim_cur = 16384;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool saved_ok = SaveMapAudioFiles(U16(Target()), nullptr, nullptr);
  // Limit and signal handling are restored before any check, as they apply to the whole process.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(saved_ok) << "a failed copy is reported";
  EXPECT_EQ(TestEnv::ReadBytes(Target() + "/big.wav"), old);
  EXPECT_EQ(RFile::CountFiles(U16(Target())), 1u) << "no temporary file is left";
  (void)source;
}

TEST_F(SoundEngineTest, CollectingMovesTheFolderAndReportsEachFile) {
  // The first round moves into a place that does not exist yet, the second over a folder that
  // already holds another file.
  for (bool targetExists : {false, true}) {
    const std::string round = targetExists ? "/again" : "/first";
    const std::string source = m_dir + round + "/extracted/Audio";
    Write(source + "/clip.wav", Kind::kWav);
    const std::string target = m_dir + round + "/cache/Audio";
    if (targetExists) Write(target + "/stale.mp3", Kind::kMp3);
    RProcessInterface job;
    ASSERT_TRUE(CollectMapAudioFiles(U16(source), U16(target), job.GetKey()));
    // The source folder is gone afterwards: the files were moved, not copied.
    EXPECT_FALSE(RFile::IsFolder(U16(source)));
    EXPECT_TRUE(RFile::FileExists(U16(target + "/clip.wav")));
    EXPECT_EQ(RFile::CountFiles(U16(target)), 1u) << "the older folder is replaced";
    EXPECT_EQ(U8(RProcessInterface::GetMessage(job.GetKey())), "Reading clip.wav");
    // Bare names now resolve where the files went.
    EXPECT_EQ(U8(NormalizeSoundName(u"clip")), target + "/clip.wav");
    EXPECT_TRUE(RSound::Load(u"clip"));
    // Clears this round's "clip" before the next round loads the same bare name from another
    // folder.
    ClearMapAudioState(true);
  }
  EXPECT_FALSE(CollectMapAudioFiles(U16(m_dir + "/none"), U16(m_dir + "/x"), nullptr));
}

}  // namespace
