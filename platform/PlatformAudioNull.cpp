// The silent back end: nothing is mixed; a playing voice's position is
// worked out from the clock whenever it is asked for, so nothing runs while
// nothing asks.
#include <algorithm>

#include "platform/PlatformAudio.h"
#include "platform/PlatformAudioDecoder.h"

namespace {

// Where a voice that moves with the clock stands: the position when it was
// last placed, plus the time since, in the voice's own unit.
class ClockAnchor {
 public:
  explicit ClockAnchor(PlatformAudio::Clock clock) : m_clock(clock) {}
  int64_t Now() const { return m_clock != nullptr ? m_clock() : 0; }
  void Place(uint64_t position) {
    m_position = position;
    m_time = Now();
  }
  uint64_t Position() const { return m_position; }
  uint64_t Elapsed() const {
    const int64_t elapsed = Now() - m_time;
    return elapsed > 0 ? static_cast<uint64_t>(elapsed) : 0;
  }

 private:
  PlatformAudio::Clock m_clock;
  uint64_t m_position = 0;
  int64_t m_time = 0;
};

class NullPcmVoice : public PlatformAudioPcmVoice {
 public:
  NullPcmVoice(const PlatformAudioFormat& format, uint32_t size, PlatformAudio::Clock clock)
      : m_format(format), m_size(size - size % format.blockAlign), m_anchor(clock) {}

  bool Play(bool loop) override {
    Settle();
    m_anchor.Place(m_cursor);
    m_playing = true;
    m_looping = loop;
    Settle();
    return true;
  }
  bool Stop() override {
    Settle();
    m_playing = false;
    return true;
  }
  uint32_t GetCursor() override {
    Settle();
    return m_cursor;
  }
  bool SetCursor(uint32_t bytes) override {
    Settle();
    m_cursor = std::min(bytes - bytes % m_format.blockAlign, m_size);
    m_anchor.Place(m_cursor);
    return true;
  }
  uint32_t GetStatus() override {
    Settle();
    if (!m_playing) return 0;
    return kPlaying | (m_looping ? kLooping : 0);
  }
  bool SetVolume(int32_t hundredthsDb) override {
    m_volume = std::clamp(hundredthsDb, -10000, 0);
    return true;
  }
  int32_t GetVolume() override { return m_volume; }

 private:
  // Brings the cursor up to the clock; a voice that plays once stops at
  // the end, a looping one wraps.
  void Settle() {
    if (!m_playing) return;
    const uint64_t advanced = m_anchor.Elapsed() * m_format.avgBytesPerSec / 1000;
    uint64_t cursor = m_anchor.Position() + advanced - advanced % m_format.blockAlign;
    if (cursor >= m_size) {
      if (m_looping && m_size > 0) {
        cursor %= m_size;
      } else {
        m_playing = false;
        cursor = m_size;
      }
    }
    m_cursor = static_cast<uint32_t>(cursor);
  }

  PlatformAudioFormat m_format;
  uint32_t m_size;
  ClockAnchor m_anchor;
  uint32_t m_cursor = 0;
  bool m_playing = false;
  bool m_looping = false;
  int32_t m_volume = 0;
};

class NullFileVoice : public PlatformAudioFileVoice {
 public:
  NullFileVoice(uint64_t lengthMs, PlatformAudio::Clock clock)
      : m_length(lengthMs), m_anchor(clock) {}

  bool Run() override {
    Settle();
    m_anchor.Place(m_position);
    m_running = true;
    Settle();
    return true;
  }
  bool Stop() override {
    Settle();
    m_running = false;
    return true;
  }
  bool IsRunning() override { return m_running; }
  bool IsComplete() override {
    Settle();
    return m_complete;
  }
  uint64_t GetPositionMs() override {
    Settle();
    return m_position;
  }
  bool SetPositionMs(uint64_t ms) override {
    Settle();
    m_position = std::min(ms, m_length);
    m_complete = false;
    m_anchor.Place(m_position);
    Settle();
    return true;
  }
  uint64_t GetLengthMs() override { return m_length; }
  bool SetVolume(int32_t hundredthsDb) override {
    m_volume = std::clamp(hundredthsDb, -10000, 0);
    return true;
  }
  int32_t GetVolume() override { return m_volume; }

 private:
  void Settle() {
    if (!m_running || m_complete) return;
    m_position = std::min(m_anchor.Position() + m_anchor.Elapsed(), m_length);
    if (m_position >= m_length) m_complete = true;
  }

  uint64_t m_length;
  ClockAnchor m_anchor;
  uint64_t m_position = 0;
  bool m_running = false;
  bool m_complete = false;
  int32_t m_volume = 0;
};

class NullOutput : public PlatformAudioOutput {
 public:
  explicit NullOutput(PlatformAudio::Clock clock) : m_clock(clock) {}

  std::unique_ptr<PlatformAudioPcmVoice> CreatePcmVoice(const PlatformAudioFormat& format,
                                                        std::vector<uint8_t> data) override {
    if (!PlatformAudio::IsPlayableFormat(format)) return nullptr;
    // Silence needs only the size; the bytes are dropped.
    return std::make_unique<NullPcmVoice>(format, static_cast<uint32_t>(data.size()), m_clock);
  }
  std::unique_ptr<PlatformAudioFileVoice> OpenFileVoice(const std::string& path) override {
    // The file is read once for its length, so a file the decoder cannot
    // read fails here as it would on a device.
    PlatformAudioDecoder decoder;
    if (!decoder.Open(path)) return nullptr;
    return std::make_unique<NullFileVoice>(decoder.GetLengthMs(), m_clock);
  }
  bool IsNull() const override { return true; }

 private:
  PlatformAudio::Clock m_clock;
};

}  // namespace

namespace PlatformAudio {
std::unique_ptr<PlatformAudioOutput> OpenNullOutput(Clock clock) {
  return std::make_unique<NullOutput>(clock);
}
}  // namespace PlatformAudio
