// The SDL2 back end: one output device (stereo float) whose callback mixes
// every playing voice. Voice state is shared with the callback and touched
// only under the device lock; the callback takes no other lock, so callers
// may hold their own locks while they call in.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/PlatformAudio.h"
#include "platform/PlatformAudioDecoder.h"

namespace {

constexpr int kOutChannels = 2;
// Frames decoded at a time for a file voice.
constexpr uint64_t kDecodeFrames = 1024;

class SdlOutput;

// A voice as the mixer sees it. Called with the device locked.
class SdlMixable {
 public:
  virtual ~SdlMixable() = default;
  // Adds the voice's samples to `out` (stereo frames at `rate`).
  virtual void Mix(float* out, int frames, int rate) = 0;
};

// Holds the device lock for a scope.
class DeviceLock {
 public:
  explicit DeviceLock(SDL_AudioDeviceID device) : m_device(device) { SDL_LockAudioDevice(device); }
  ~DeviceLock() { SDL_UnlockAudioDevice(m_device); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SDL_AudioDeviceID m_device;
};

// Owns the device and a list of bare voice pointers. Voices keep a reference back to this object
// and put themselves on and off the list, so the output has to outlive them.
class SdlOutput : public PlatformAudioOutput {
 public:
  ~SdlOutput() override {
    // Closing waits for the audio thread to end, so no callback can run on this object once its
    // members start to go.
    if (m_device != 0) SDL_CloseAudioDevice(m_device);
    if (m_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // SDL keeps process-wide state (its D-Bus connection) until SDL_Quit;
    // nothing else here uses SDL, so the last subsystem out ends it.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }

  bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    m_subsystem = true;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = kOutChannels;
    want.samples = 1024;
    want.callback = &SdlOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only the rate may differ from what was asked; SDL converts the sample format and channel
    // count itself. That is why Callback can treat the stream as stereo float and needs just
    // m_rate to adapt to the device.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    // The subsystem started above is given back by the destructor, through m_subsystem.
    if (m_device == 0) return false;
    m_rate = have.freq > 0 ? have.freq : want.freq;
    // A device opens paused. The callback starts from here on, after m_rate has its final value.
    SDL_PauseAudioDevice(m_device, 0);
    return true;
  }

  std::unique_ptr<PlatformAudioPcmVoice> CreatePcmVoice(const PlatformAudioFormat& format,
                                                        std::vector<uint8_t> data) override;
  std::unique_ptr<PlatformAudioFileVoice> OpenFileVoice(const std::string& path) override;
  bool IsNull() const override { return false; }

  SDL_AudioDeviceID Device() const { return m_device; }
  void Attach(SdlMixable* voice) {
    // The lock keeps the callback from walking the list while push_back may move its storage.
    DeviceLock lock(m_device);
    m_voices.push_back(voice);
  }
  void Detach(SdlMixable* voice) {
    // Waits for a mix in progress. Once this returns the callback can no longer reach the voice,
    // so its memory may be freed.
    DeviceLock lock(m_device);
    m_voices.erase(std::remove(m_voices.begin(), m_voices.end(), voice), m_voices.end());
  }

 private:
  // SDL calls this on its audio thread with the device lock already held, so the Mix methods take
  // no lock themselves. `len` is in bytes: 8192 bytes are 1024 frames of two 4-byte floats.
  static void SDLCALL Callback(void* userdata, Uint8* stream, int len) {
    auto* self = static_cast<SdlOutput*>(userdata);
    // Voices add to what is in the buffer, so it has to start as silence; with nothing playing,
    // that silence is the output.
    std::memset(stream, 0, static_cast<size_t>(len));
    const int frames = len / static_cast<int>(sizeof(float) * kOutChannels);
    float* out = reinterpret_cast<float*>(stream);
    for (SdlMixable* voice : self->m_voices) voice->Mix(out, frames, self->m_rate);
    // Clipped once, after the sum: two voices at 0.7 add up to 1.4 and leave as 1.0. Clipping each
    // voice alone would not bound the total.
    for (int i = 0; i < frames * kOutChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  }

  bool m_subsystem = false;
  SDL_AudioDeviceID m_device = 0;
  int m_rate = 48000;
  std::vector<SdlMixable*> m_voices;  // under the device lock
};

// One sample of the frame at `p` as a float in -1..1.
float ReadSample(const uint8_t* p, const PlatformAudioFormat& format) {
  if (format.isFloat) {
    float value;
    // Copied rather than read through a cast pointer, as sample bytes need not be aligned for a
    // float.
    std::memcpy(&value, p, sizeof value);
    return value;
  }
  switch (format.bitsPerSample) {
    case 8:
      // Unsigned samples have their silence at 128: 0 becomes -1.0 and 255 about 0.992.
      return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
      return static_cast<int16_t>(p[0] | (p[1] << 8)) / 32768.0f;
    case 24: {
      // The three bytes go into the top of the word so that their sign bit lands on bit 31. Bytes
      // 00 00 80 give -2147483648, thus -1.0, with the same divisor as 32-bit samples.
      const int32_t value = static_cast<int32_t>((uint32_t{p[0]} << 8) | (uint32_t{p[1]} << 16) |
                                                 (uint32_t{p[2]} << 24));
      return static_cast<float>(value / 2147483648.0);
    }
    default: {
      const int32_t value = static_cast<int32_t>(uint32_t{p[0]} | (uint32_t{p[1]} << 8) |
                                                 (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24));
      return static_cast<float>(value / 2147483648.0);
    }
  }
}

// Plays bytes it owns by stepping m_frame, a fractional position in source frames, and taking the
// frame at its whole part without interpolation. The mixer advances it and SetCursor moves it.
class SdlPcmVoice : public PlatformAudioPcmVoice, public SdlMixable {
 public:
  // m_frames is counted from m_data, not from the moved `data`, so m_data has to stay declared
  // before it. A partial last frame is left out: 10 bytes in blocks of 4 make 2 frames.
  SdlPcmVoice(SdlOutput& output, const PlatformAudioFormat& format, std::vector<uint8_t> data)
      : m_output(output),
        m_format(format),
        m_data(std::move(data)),
        m_frames(m_data.size() / format.blockAlign) {
    // Comes last because the callback may call Mix as soon as the voice is listed.
    m_output.Attach(this);
  }
  ~SdlPcmVoice() override { m_output.Detach(this); }

  // Goes on from the present cursor without rewinding. A voice standing at its end and played
  // without looping is stopped again by the next Mix.
  bool Play(bool loop) override {
    DeviceLock lock(m_output.Device());
    m_playing = true;
    m_looping = loop;
    return true;
  }
  bool Stop() override {
    DeviceLock lock(m_output.Device());
    m_playing = false;
    return true;
  }
  uint32_t GetCursor() override {
    DeviceLock lock(m_output.Device());
    // The mixer steps first and tests for the end later, so between two callbacks m_frame may lie
    // beyond the data.
    const uint64_t frame = std::min(static_cast<uint64_t>(m_frame), m_frames);
    return static_cast<uint32_t>(frame * m_format.blockAlign);
  }
  bool SetCursor(uint32_t bytes) override {
    DeviceLock lock(m_output.Device());
    // The division rounds down to a frame start: with blocks of 4, byte 10 becomes frame 2, which
    // GetCursor reports as 8.
    m_frame = static_cast<double>(std::min(uint64_t{bytes} / m_format.blockAlign, m_frames));
    return true;
  }
  uint32_t GetStatus() override {
    DeviceLock lock(m_output.Device());
    if (!m_playing) return 0;
    return kPlaying | (m_looping ? kLooping : 0);
  }
  bool SetVolume(int32_t hundredthsDb) override {
    DeviceLock lock(m_output.Device());
    m_volume = std::clamp(hundredthsDb, -10000, 0);
    // Worked out here so that the mixer only multiplies per sample; -2000 gives a gain of 0.1.
    m_gain = PlatformAudio::GainOf(m_volume);
    return true;
  }
  int32_t GetVolume() override {
    DeviceLock lock(m_output.Device());
    return m_volume;
  }

  void Mix(float* out, int frames, int rate) override {
    if (!m_playing) return;
    // Without frames there is nothing to read and the wrap below would divide by zero. A looping
    // voice keeps its playing status even so.
    if (m_frames == 0) {
      if (!m_looping) m_playing = false;
      return;
    }
    // Source frames per output frame. 24000 on a 48000 device gives 0.5, so each frame is heard
    // twice; 96000 gives 2, so every second one is skipped.
    const double step = static_cast<double>(m_format.samplesPerSec) / rate;
    const uint32_t sampleBytes = m_format.bitsPerSample / 8u;
    for (int i = 0; i < frames; ++i) {
      // Tested before each read, so the sample pointer stays inside m_data.
      if (m_frame >= static_cast<double>(m_frames)) {
        if (!m_looping) {
          m_playing = false;
          m_frame = static_cast<double>(m_frames);
          return;
        }
        // Takes off whole lengths and keeps the fraction, so a loop does not drift: 250.5 in 100
        // frames becomes 50.5. Subtracting one length would not do when a step is longer than the
        // data.
        m_frame -= static_cast<double>(m_frames) * static_cast<uint64_t>(m_frame / m_frames);
      }
      const uint8_t* p = m_data.data() + static_cast<uint64_t>(m_frame) * m_format.blockAlign;
      const float left = ReadSample(p, m_format);
      // A mono sample goes to both sides; channels after the second are not mixed.
      const float right = m_format.channels > 1 ? ReadSample(p + sampleBytes, m_format) : left;
      out[i * kOutChannels] += left * m_gain;
      out[i * kOutChannels + 1] += right * m_gain;
      m_frame += step;
    }
  }

 private:
  SdlOutput& m_output;
  PlatformAudioFormat m_format;
  std::vector<uint8_t> m_data;
  uint64_t m_frames;
  // Everything below is shared with the mixer (device lock).
  double m_frame = 0;
  bool m_playing = false;
  bool m_looping = false;
  int32_t m_volume = 0;
  float m_gain = 1.0f;
};

// Streams a file through one decoded chunk, refilled inside the audio callback. The chunk covers
// m_chunkStart up to m_chunkStart + m_chunkFrames, and the decoder stands just behind it; Mix and
// SetPositionMs have to keep these in step.
class SdlFileVoice : public PlatformAudioFileVoice, public SdlMixable {
 public:
  explicit SdlFileVoice(SdlOutput& output) : m_output(output) {}
  ~SdlFileVoice() override {
    // A voice whose Open failed was never listed.
    if (m_attached) m_output.Detach(this);
  }

  bool Open(const std::string& path) {
    if (!m_decoder.Open(path)) return false;
    // Sized before Attach, since Mix decodes into it without checking its size.
    m_chunk.resize(kDecodeFrames * m_decoder.GetChannels());
    m_output.Attach(this);
    m_attached = true;
    return true;
  }

  // Leaves m_complete alone: after the end, only SetPositionMs makes the voice sound again.
  // Reaching the end does not clear m_running either, so IsRunning stays true until Stop.
  bool Run() override {
    DeviceLock lock(m_output.Device());
    m_running = true;
    return true;
  }
  bool Stop() override {
    DeviceLock lock(m_output.Device());
    m_running = false;
    return true;
  }
  bool IsRunning() override {
    DeviceLock lock(m_output.Device());
    return m_running;
  }
  bool IsComplete() override {
    DeviceLock lock(m_output.Device());
    return m_complete;
  }
  uint64_t GetPositionMs() override {
    DeviceLock lock(m_output.Device());
    // Open refused a zero rate, so the division holds. Multiplying first keeps the milliseconds:
    // 66150 frames at 44100 are 1500.
    return static_cast<uint64_t>(m_frame) * 1000 / m_decoder.GetSampleRate();
  }
  bool SetPositionMs(uint64_t ms) override {
    DeviceLock lock(m_output.Device());
    const uint64_t frame = std::min(ms * m_decoder.GetSampleRate() / 1000, m_decoder.GetFrames());
    if (!m_decoder.Seek(frame)) return false;
    m_frame = static_cast<double>(frame);
    m_chunkStart = frame;
    // The buffered frames belong to the old place. An empty chunk starting at the new frame makes
    // the next Mix decode from there.
    m_chunkFrames = 0;
    m_complete = false;
    return true;
  }
  // Needs no lock, as the length comes from numbers that stay fixed after Open.
  uint64_t GetLengthMs() override { return m_decoder.GetLengthMs(); }
  bool SetVolume(int32_t hundredthsDb) override {
    DeviceLock lock(m_output.Device());
    m_volume = std::clamp(hundredthsDb, -10000, 0);
    m_gain = PlatformAudio::GainOf(m_volume);
    return true;
  }
  int32_t GetVolume() override {
    DeviceLock lock(m_output.Device());
    return m_volume;
  }

  void Mix(float* out, int frames, int rate) override {
    if (!m_running || m_complete) return;
    const uint32_t channels = m_decoder.GetChannels();
    const double step = static_cast<double>(m_decoder.GetSampleRate()) / rate;
    for (int i = 0; i < frames; ++i) {
      uint64_t index = static_cast<uint64_t>(m_frame);
      // Decoding moves forward only: frames skipped by the step are read
      // and dropped.
      while (index >= m_chunkStart + m_chunkFrames) {
        // With a chunk of 0 to 1023 and index 1024, the start moves to 1024 and the next frames
        // are read. After a seek the chunk is empty, so the start stays put.
        m_chunkStart += m_chunkFrames;
        m_chunkFrames = m_decoder.ReadFrames(m_chunk.data(), kDecodeFrames);
        // A failed read also answers 0 and so ends the voice like the end of the file. The
        // position becomes the count of frames really decoded.
        if (m_chunkFrames == 0) {
          m_complete = true;
          m_frame = static_cast<double>(m_chunkStart);
          return;
        }
      }
      // The loop above leaves index inside the chunk, and it cannot lie before its start because
      // m_frame only grows between seeks.
      const float* p = m_chunk.data() + (index - m_chunkStart) * channels;
      const float left = p[0];
      const float right = channels > 1 ? p[1] : left;
      out[i * kOutChannels] += left * m_gain;
      out[i * kOutChannels + 1] += right * m_gain;
      m_frame += step;
    }
  }

 private:
  SdlOutput& m_output;
  bool m_attached = false;
  // Everything below is shared with the mixer (device lock).
  PlatformAudioDecoder m_decoder;
  std::vector<float> m_chunk;
  uint64_t m_chunkStart = 0;
  uint64_t m_chunkFrames = 0;
  double m_frame = 0;
  bool m_running = false;
  bool m_complete = false;
  int32_t m_volume = 0;
  float m_gain = 1.0f;
};

std::unique_ptr<PlatformAudioPcmVoice> SdlOutput::CreatePcmVoice(const PlatformAudioFormat& format,
                                                                 std::vector<uint8_t> data) {
  if (!PlatformAudio::IsPlayableFormat(format)) return nullptr;
  return std::make_unique<SdlPcmVoice>(*this, format, std::move(data));
}

std::unique_ptr<PlatformAudioFileVoice> SdlOutput::OpenFileVoice(const std::string& path) {
  auto voice = std::make_unique<SdlFileVoice>(*this);
  if (!voice->Open(path)) return nullptr;
  return voice;
}

}  // namespace

namespace PlatformAudio {
std::unique_ptr<PlatformAudioOutput> OpenSdlOutput() {
  auto output = std::make_unique<SdlOutput>();
  if (!output->Open()) return nullptr;
  return output;
}
}  // namespace PlatformAudio
