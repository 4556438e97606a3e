/*
 * Checks the audio output layer: outputs open voices, and the assertions read back their cursor,
 * status, position and length. Most tests use the null output with TestClock, so sound time passes
 * only when a test raises g_now. The others run on SDL's dummy driver, chosen through
 * SDL_AUDIODRIVER before the output or its first voice is made. The chosen backend, the
 * environment variable and g_now outlive a single test, so tests put the first two back and work
 * with clock differences or set the clock themselves.
 */
#include "platform/PlatformAudio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/AudioFixtures.h"
#include "support/TestEnv.h"

namespace {

// Milliseconds: raising it by 250 moves a voice of 16000 bytes a second on by 4000 bytes.
int64_t g_now = 0;
int64_t TestClock() { return g_now; }

// 8000 Hz mono 16-bit: 16000 bytes a second, 2 a frame.
PlatformAudioFormat Mono16() {
  PlatformAudioFormat format;
  format.channels = 1;
  format.samplesPerSec = 8000;
  format.avgBytesPerSec = 16000;
  format.blockAlign = 2;
  format.bitsPerSample = 16;
  return format;
}

// Copies by length, not up to a terminator, so zero bytes inside sample data survive.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

class PlatformAudioNullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With a start other than zero, a voice that counted from clock value 0 instead of from its
    // own start would show a wrong cursor.
    g_now = 1'000'000;
    m_output = PlatformAudio::OpenNullOutput(&TestClock);
  }
  std::unique_ptr<PlatformAudioOutput> m_output;
};

TEST(PlatformAudio, ChoosingTheNullBackendOpensItWithoutADevice) {
  PlatformAudio::ChooseBackend(PlatformAudio::Backend::kNull);
  auto output = PlatformAudio::OpenAudioOutput(&TestClock);
  // Put back before the assertions: a failed ASSERT_NE leaves the test at once and would keep the
  // null backend for later tests.
  PlatformAudio::ChooseBackend(PlatformAudio::Backend::kSystem);
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(output->IsNull());
}

// Start-up makes the output; the device (and the sound server's libraries)
// comes with the first voice: the driver chosen then is the one it opens,
// and where none opens the voice plays on the null back end, as a start
// without a device would have.
TEST(PlatformAudio, TheSystemBackendOpensItsDeviceWithTheFirstVoice) {
  struct Case {
    const char* atStart;
    const char* atFirstVoice;
    bool silent;
  };
  // In the first row start-up meets a driver that does not exist and the output still sounds
  // later, so nothing was opened at that point. The second row swaps the two names and ends on the
  // null back end.
  for (const Case& row : {Case{"no-such-driver", "dummy", false},
                          Case{"dummy", "no-such-driver", true}}) {
    PlatformAudio::ChooseBackend(PlatformAudio::Backend::kSystem);
    setenv("SDL_AUDIODRIVER", row.atStart, 1);
    auto output = PlatformAudio::OpenAudioOutput(&TestClock);
    setenv("SDL_AUDIODRIVER", row.atFirstVoice, 1);
    auto voice = output ? output->CreatePcmVoice(Mono16(), std::vector<uint8_t>(1600, 0)) : nullptr;
    // Removed ahead of the assertions, since a failed one returns and would leave the driver name
    // set for other tests.
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_NE(output, nullptr) << row.atFirstVoice;
    ASSERT_NE(voice, nullptr) << row.atFirstVoice;
    EXPECT_EQ(output->IsNull(), row.silent) << row.atFirstVoice;
    EXPECT_TRUE(voice->Play(false)) << row.atFirstVoice;
    voice.reset();
  }
}

TEST(PlatformAudio, GainFollowsHundredthsOfADecibel) {
  // The gain is 10^(volume / 2000): -2000 gives 0.1 and -602 gives 10^-0.301, about 0.50003. The
  // last two rows pass the limits: 500 is held at the gain of 0, and -20000 at that of -10000.
  struct Row {
    int32_t volume;
    float gain;
  } rows[] = {{0, 1.0f},       {-2000, 0.1f}, {-602, 0.5000345f},
              {-10000, 1e-5f}, {500, 1.0f},   {-20000, 1e-5f}};
  for (const Row& row : rows) {
    // The tolerance scales with the expected gain. A fixed 1e-4 would accept silence where 1e-5 is
    // expected.
    EXPECT_NEAR(PlatformAudio::GainOf(row.volume), row.gain, row.gain * 1e-4) << row.volume;
  }
}

TEST(PlatformAudio, FormatsTheMixerCannotReadAreRefused) {
  struct Row {
    const char* what;
    void (*change)(PlatformAudioFormat&);
    bool playable;
  } rows[] = {
      {"mono 16-bit", [](PlatformAudioFormat&) {}, true},
      {"no channels", [](PlatformAudioFormat& f) { f.channels = 0; }, false},
      {"no sample rate", [](PlatformAudioFormat& f) { f.samplesPerSec = 0; }, false},
      {"no byte rate", [](PlatformAudioFormat& f) { f.avgBytesPerSec = 0; }, false},
      {"no block align", [](PlatformAudioFormat& f) { f.blockAlign = 0; }, false},
      {"12-bit samples", [](PlatformAudioFormat& f) { f.bitsPerSample = 12; }, false},
      {"16-bit float", [](PlatformAudioFormat& f) { f.isFloat = true; }, false},
      {"block smaller than its channels", [](PlatformAudioFormat& f) { f.channels = 2; }, false},
      {"32-bit float",
       [](PlatformAudioFormat& f) {
         // A mono float frame takes 4 bytes, so blockAlign has to change with the sample size. The
         // byte rate stays at 16000, although 8000 frames of 4 bytes make 32000, and the format
         // still counts as playable.
         f.isFloat = true;
         f.bitsPerSample = 32;
         f.blockAlign = 4;
       },
       true},
  };
  g_now = 0;
  auto output = PlatformAudio::OpenNullOutput(&TestClock);
  for (const Row& row : rows) {
    // Each row starts again from the playable format, so a refusal comes from that row's change
    // alone.
    PlatformAudioFormat format = Mono16();
    row.change(format);
    // The check and the voice's creation must agree: a refused format gives a null voice.
    EXPECT_EQ(PlatformAudio::IsPlayableFormat(format), row.playable) << row.what;
    EXPECT_EQ(output->CreatePcmVoice(format, std::vector<uint8_t>(64)) != nullptr, row.playable)
        << row.what;
  }
}

// One second of sound (16000 bytes) played from a cursor for a while.
TEST_F(PlatformAudioNullTest, PcmCursorFollowsTheClock) {
  constexpr uint32_t kPlaying = PlatformAudioPcmVoice::kPlaying;
  constexpr uint32_t kLooping = PlatformAudioPcmVoice::kLooping;
  // from and cursor are byte offsets, elapsed is milliseconds at 16 bytes each. In the last
  // looping row 8000 + 2750 * 16 = 52000, and 52000 modulo 16000 leaves 4000. Without looping the
  // cursor stops at 16000 and the status drops to 0, even when the end is met exactly.
  struct Row {
    const char* what;
    uint32_t from;
    bool loop;
    int64_t elapsed;
    uint32_t cursor;
    uint32_t status;
  } rows[] = {
      {"quarter second", 0, false, 250, 4000, kPlaying},
      {"from a cursor", 8000, false, 250, 12000, kPlaying},
      {"past the end stops there", 0, false, 1500, 16000, 0},
      {"exactly at the end stops", 8000, false, 500, 16000, 0},
      {"looping wraps", 0, true, 1250, 4000, kPlaying | kLooping},
      {"looping wraps twice", 8000, true, 2750, 4000, kPlaying | kLooping},
      {"odd byte offsets keep whole frames", 0, false, 1, 16, kPlaying},
  };
  for (const Row& row : rows) {
    auto voice = m_output->CreatePcmVoice(Mono16(), std::vector<uint8_t>(16000));
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(voice->SetCursor(row.from));
    ASSERT_TRUE(voice->Play(row.loop));
    // The clock is not reset between rows, so each voice has to count from its own Play.
    g_now += row.elapsed;
    EXPECT_EQ(voice->GetCursor(), row.cursor) << row.what;
    EXPECT_EQ(voice->GetStatus(), row.status) << row.what;
  }
}

TEST_F(PlatformAudioNullTest, PcmStopHoldsTheCursorAndCursorsStayInside) {
  auto voice = m_output->CreatePcmVoice(Mono16(), std::vector<uint8_t>(16000));
  ASSERT_NE(voice, nullptr);
  voice->Play(false);
  g_now += 500;
  EXPECT_TRUE(voice->Stop());
  // Time after Stop must not count: the cursor stays at 500 ms * 16 = 8000.
  g_now += 300;
  EXPECT_EQ(voice->GetCursor(), 8000u);
  EXPECT_EQ(voice->GetStatus(), 0u);
  // 4001 lies inside a 2-byte frame and is rounded down to the frame's start; 90000 below is held
  // to the buffer's 16000 bytes.
  voice->SetCursor(4001);
  EXPECT_EQ(voice->GetCursor(), 4000u);
  voice->SetCursor(90000);
  EXPECT_EQ(voice->GetCursor(), 16000u);
  EXPECT_TRUE(voice->SetVolume(-602));
  EXPECT_EQ(voice->GetVolume(), -602);
}

// The file voice reads a real file (a WAV written by the test) for its
// length; positions then follow the clock.
TEST_F(PlatformAudioNullTest, FilePositionFollowsTheClockAndStopsCountingAtTheEnd) {
  const std::string path = TestEnv::MakeTempDir("audio") + "/tone.wav";
  // 16000 frames at 8000 Hz make the 2000 ms expected below.
  ASSERT_TRUE(TestEnv::WriteBytes(path, AudioFixtures::MakeWav(1, 8000, 16, 16000)));
  auto voice = m_output->OpenFileVoice(path);
  ASSERT_NE(voice, nullptr);
  EXPECT_EQ(voice->GetLengthMs(), 2000u);

  ASSERT_TRUE(voice->Run());
  g_now += 700;
  EXPECT_EQ(voice->GetPositionMs(), 700u);
  EXPECT_TRUE(voice->Stop());
  g_now += 400;
  EXPECT_EQ(voice->GetPositionMs(), 700u) << "a stopped file voice keeps its place";
  EXPECT_FALSE(voice->IsRunning());

  // Runs on from 700 ms; 5000 ms more would pass the end, so the position is held at the length.
  voice->Run();
  g_now += 5000;
  EXPECT_TRUE(voice->IsComplete());
  EXPECT_EQ(voice->GetPositionMs(), 2000u);

  // Moving back from the end clears completion, and the position counts on without another Run:
  // 500 + 100 = 600.
  EXPECT_TRUE(voice->SetPositionMs(500));
  EXPECT_FALSE(voice->IsComplete());
  g_now += 100;
  EXPECT_EQ(voice->GetPositionMs(), 600u);
}

TEST_F(PlatformAudioNullTest, FilesTheDecoderCannotReadDoNotOpen) {
  const std::string folder = TestEnv::MakeTempDir("audio");
  // The name says MP3 but the bytes hold no MPEG frame, so the content decides whether a file
  // opens.
  ASSERT_TRUE(TestEnv::WriteBytes(folder + "/noise.mp3", std::string(4000, 'x')));
  EXPECT_EQ(m_output->OpenFileVoice(folder + "/noise.mp3"), nullptr);
  EXPECT_EQ(m_output->OpenFileVoice(folder + "/missing.mp3"), nullptr);
}

TEST(PlatformAudioMp3, AnMp3FileOpensWithItsLength) {
  const std::string path = TestEnv::MakeTempDir("audio") + "/tone.mp3";
  ASSERT_TRUE(AudioFixtures::WriteMp3(path, 44100, 44100 * 2)) << "libsndfile writes no MP3";
  g_now = 0;
  auto output = PlatformAudio::OpenNullOutput(&TestClock);
  auto voice = output->OpenFileVoice(path);
  ASSERT_NE(voice, nullptr);
  // MP3 stores whole frames of 1152 samples, about 26 ms at 44100 Hz, and encoders add padding, so
  // the length is not exactly two seconds.
  EXPECT_NEAR(static_cast<double>(voice->GetLengthMs()), 2000.0, 100.0);
}

// The real mixer over SDL's "dummy" driver, which consumes samples at the
// device's pace without a sound card.
TEST(PlatformAudioSdl, PlaysAGeneratedWavAndAFileToTheirEndsThroughTheDummyDriver) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto output = PlatformAudio::OpenSdlOutput();
  unsetenv("SDL_AUDIODRIVER");
  ASSERT_NE(output, nullptr);
  EXPECT_FALSE(output->IsNull());

  // A fifth of a second of 22050 Hz stereo.
  PlatformAudioFormat format;
  format.channels = 2;
  format.samplesPerSec = 22050;
  format.blockAlign = 4;
  format.avgBytesPerSec = 22050 * 4;
  format.bitsPerSample = 16;
  const std::string tone = AudioFixtures::MakeTone(2, 22050, 16, 22050 / 5);
  auto voice = output->CreatePcmVoice(format, Bytes(tone));
  ASSERT_NE(voice, nullptr);
  EXPECT_TRUE(voice->SetVolume(-602));
  ASSERT_TRUE(voice->Play(false));
  // No test clock here: the device sets the pace, so the test has to wait for the end.
  EXPECT_TRUE(TestEnv::WaitUntil([&] { return voice->GetStatus() == 0; }));
  EXPECT_EQ(voice->GetCursor(), tone.size());

  const std::string path = TestEnv::MakeTempDir("audio") + "/tone.wav";
  ASSERT_TRUE(TestEnv::WriteBytes(path, AudioFixtures::MakeWav(1, 8000, 16, 1600)));
  auto file = output->OpenFileVoice(path);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetLengthMs(), 200u);
  ASSERT_TRUE(file->Run());
  EXPECT_TRUE(TestEnv::WaitUntil([&] { return file->IsComplete(); }));
  EXPECT_EQ(file->GetPositionMs(), 200u);
  // Reaching the end does not stop a file voice: it is complete and still running, whereas a PCM
  // voice loses its playing status.
  EXPECT_TRUE(file->IsRunning());

  // Voices end before the output that made them.
  voice.reset();
  file.reset();
}

}  // namespace
