#pragma once
// Audio files made by the tests: RIFF WAVE bytes of a tone (built with
// gui/content/WaveFixtures.h), and MP3 files written through libsndfile's
// encoder.
#include <cstdint>
#include <string>

namespace AudioFixtures {
// A PCM WAV file ("fmt " of 16 bytes, then "data") holding `frames` frames
// of a tone; 8-bit samples are unsigned, the others signed.
std::string MakeWav(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames);
// The sample bytes of MakeWav's "data" chunk.
std::string MakeTone(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames);
// An MP3 file (MPEG layer III) of a mono tone; false when the encoder is
// missing.
bool WriteMp3(const std::string& path, uint32_t rate, uint32_t frames);
}  // namespace AudioFixtures
