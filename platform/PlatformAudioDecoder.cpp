/*
 * Wraps one libsndfile handle: Open refuses files without channels, rate or frames and copies
 * those three numbers, from which the length and the Seek limit are then answered, while reads and
 * seeks share the handle's one file position.
 */
#include "platform/PlatformAudioDecoder.h"

#include <sndfile.h>

PlatformAudioDecoder::~PlatformAudioDecoder() { Close(); }

bool PlatformAudioDecoder::Open(const std::string& path) {
  Close();
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return false;
  if (info.channels <= 0 || info.samplerate <= 0 || info.frames <= 0) {
    sf_close(file);
    return false;
  }
  m_file = file;
  m_channels = static_cast<uint32_t>(info.channels);
  m_rate = static_cast<uint32_t>(info.samplerate);
  m_frames = static_cast<uint64_t>(info.frames);
  return true;
}

void PlatformAudioDecoder::Close() {
  if (m_file != nullptr) sf_close(m_file);
  m_file = nullptr;
  m_channels = 0;
  m_rate = 0;
  m_frames = 0;
}

uint64_t PlatformAudioDecoder::GetLengthMs() const {
  // A closed decoder has rate 0 and answers 0 instead of dividing by it. 441000 frames at 44100
  // give 10000 ms.
  return m_rate == 0 ? 0 : m_frames * 1000 / m_rate;
}

uint64_t PlatformAudioDecoder::ReadFrames(float* out, uint64_t frames) {
  if (m_file == nullptr || frames == 0) return 0;
  const sf_count_t n = sf_readf_float(m_file, out, static_cast<sf_count_t>(frames));
  return n > 0 ? static_cast<uint64_t>(n) : 0;
}

bool PlatformAudioDecoder::Seek(uint64_t frame) {
  if (m_file == nullptr) return false;
  // The end itself is a valid target; the next read there answers 0.
  if (frame > m_frames) frame = m_frames;
  return sf_seek(m_file, static_cast<sf_count_t>(frame), SEEK_SET) >= 0;
}
