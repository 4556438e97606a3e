#pragma once
// Reads an audio file's samples through libsndfile as they are needed
// (MP3 through its MPEG decoder), as 32-bit float frames. Used by the audio
// back ends only; the library's header stays in the source. One thread at a
// time; failures are false or 0 answers.
#include <cstdint>
#include <string>

struct sf_private_tag;

class PlatformAudioDecoder {
 public:
  PlatformAudioDecoder() = default;
  ~PlatformAudioDecoder();
  PlatformAudioDecoder(const PlatformAudioDecoder&) = delete;
  PlatformAudioDecoder& operator=(const PlatformAudioDecoder&) = delete;

  // UTF-8 path. False when the file does not open or holds no readable
  // samples (no channels, no rate, no frames).
  bool Open(const std::string& path);
  void Close();
  uint32_t GetChannels() const { return m_channels; }
  uint32_t GetSampleRate() const { return m_rate; }
  uint64_t GetFrames() const { return m_frames; }
  uint64_t GetLengthMs() const;
  // Up to `frames` interleaved frames into `out` (frames × channels floats);
  // the number read, 0 at the end or on a failure.
  uint64_t ReadFrames(float* out, uint64_t frames);
  bool Seek(uint64_t frame);

 private:
  sf_private_tag* m_file = nullptr;
  uint32_t m_channels = 0;
  uint32_t m_rate = 0;
  uint64_t m_frames = 0;
};
