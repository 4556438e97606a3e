#pragma once
// The audio output: one process-wide device that voices are mixed into.
// Two kinds of voice, one per playable sound:
// - a PCM voice plays sample bytes held in memory (a WAV file's data). Its
//   cursor is a byte offset into those bytes; it plays once or loops; Stop
//   leaves the cursor where it is. A voice that plays once stops at the end
//   with its cursor there. Status bits: kPlaying, kLooping.
// - a file voice reads an audio file through the decoder as it plays (never
//   decoded whole). Position and length in milliseconds; no looping; Stop
//   keeps the position; at the end the voice reports IsComplete until it is
//   moved or restarted.
// Volumes are hundredths of a decibel (-10000 silent .. 0 full); the gain
// applied is 10^(v / 2000).
//
// Back ends: SDL2 (the system's device) and a null back end used where no
// device opens and by tests: it plays silently, every voice's position
// following the clock it is given (milliseconds), ends and loops included.
// PlatformAudio::ChooseBackend picks which one OpenAudioOutput tries first.
//
// Threads: create, use and destroy voices and the output from one thread
// (the main thread); the SDL back end mixes on its own audio thread under
// the device lock. Voices must be destroyed before their output. Failures are
// null or false answers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The sample layout of PCM bytes (from a wave format record).
struct PlatformAudioFormat {
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  // IEEE float samples (32 bits); integer PCM otherwise (8 bits unsigned,
  // 16, 24 and 32 bits signed).
  bool isFloat = false;
};

class PlatformAudioPcmVoice {
 public:
  static constexpr uint32_t kPlaying = 1;
  static constexpr uint32_t kLooping = 4;

  virtual ~PlatformAudioPcmVoice() = default;
  virtual bool Play(bool loop) = 0;
  virtual bool Stop() = 0;
  // Byte offsets; a cursor is moved to the start of its sample frame and
  // clamped to the data size.
  virtual uint32_t GetCursor() = 0;
  virtual bool SetCursor(uint32_t bytes) = 0;
  virtual uint32_t GetStatus() = 0;
  virtual bool SetVolume(int32_t hundredthsDb) = 0;
  virtual int32_t GetVolume() = 0;
};

class PlatformAudioFileVoice {
 public:
  virtual ~PlatformAudioFileVoice() = default;
  virtual bool Run() = 0;
  virtual bool Stop() = 0;
  virtual bool IsRunning() = 0;
  // The end was reached while running.
  virtual bool IsComplete() = 0;
  virtual uint64_t GetPositionMs() = 0;
  virtual bool SetPositionMs(uint64_t ms) = 0;
  virtual uint64_t GetLengthMs() = 0;
  virtual bool SetVolume(int32_t hundredthsDb) = 0;
  virtual int32_t GetVolume() = 0;
};

class PlatformAudioOutput {
 public:
  virtual ~PlatformAudioOutput() = default;
  // Null for a format the mixer cannot read (compressed samples, a zero
  // field, a block that does not hold its channels).
  virtual std::unique_ptr<PlatformAudioPcmVoice> CreatePcmVoice(const PlatformAudioFormat& format,
                                                                std::vector<uint8_t> data) = 0;
  // Null when the file does not open or the decoder cannot read it. UTF-8.
  virtual std::unique_ptr<PlatformAudioFileVoice> OpenFileVoice(const std::string& path) = 0;
  // True for the silent back end.
  virtual bool IsNull() const = 0;
};

namespace PlatformAudio {
enum class Backend { kSystem, kNull };
// Milliseconds of a monotonic clock.
using Clock = int64_t (*)();

// kSystem (the default) tries SDL2 first; kNull opens the null back end only.
void ChooseBackend(Backend backend);
// The chosen back end, falling back to the null one when no device opens;
// the null back end's positions follow `clock`. Never null. The system's
// device opens when the first voice is made (SDL_AUDIODRIVER is read then).
std::unique_ptr<PlatformAudioOutput> OpenAudioOutput(Clock clock);
// SDL2 alone (its audio subsystem only; SDL_AUDIODRIVER chooses the driver);
// null when no device opens.
std::unique_ptr<PlatformAudioOutput> OpenSdlOutput();
std::unique_ptr<PlatformAudioOutput> OpenNullOutput(Clock clock);

// 10^(v / 2000), v in hundredths of a decibel clamped to -10000..0.
float GainOf(int32_t hundredthsDb);
// Whether the mixer reads this layout.
bool IsPlayableFormat(const PlatformAudioFormat& format);
}  // namespace PlatformAudio
