/*
 * Makes test audio from one sine tone of 440 Hz at half of full scale: MakeTone turns it into
 * interleaved PCM bytes, MakeWav wraps those in RIFF chunks, and WriteMp3 passes the same tone as
 * floats to libsndfile.
 */
#include "support/AudioFixtures.h"

#include <sndfile.h>

#include <cmath>
#include <vector>

#include "gui/content/WaveFixtures.h"

namespace AudioFixtures {
namespace {
void Put(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

double ToneAt(uint32_t frame, uint32_t rate) {
  return 0.5 * std::sin(2.0 * M_PI * 440.0 * frame / rate);
}
}  // namespace

std::string MakeTone(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames) {
  std::string data;
  const int bytes = bits / 8;
  for (uint32_t f = 0; f < frames; ++f) {
    const double value = ToneAt(f, rate);
    for (uint16_t c = 0; c < channels; ++c) {
      if (bits == 8) {
        // Unsigned samples centre on 128; the tone stays between 64 and 192.
        Put(data, static_cast<uint64_t>(128 + std::lround(value * 127)), 1);
      } else {
        // For 16 bits the factor is 32767, so a value of 0.5 becomes 16384. A negative number
        // keeps its two's complement bits in the cast, and Put writes the low bytes: -1 gives FF
        // FF.
        const int64_t scaled = std::llround(value * ((int64_t{1} << (bits - 1)) - 1));
        Put(data, static_cast<uint64_t>(scaled), bytes);
      }
    }
  }
  return data;
}

std::string MakeWav(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames) {
  WaveFixtures::Fmt fmt;
  fmt.channels = channels;
  fmt.rate = rate;
  // Bytes of one frame, 4 for 16-bit stereo; it has to match what MakeTone writes, which also
  // rounds bits / 8 down.
  fmt.blockAlign = static_cast<uint16_t>(channels * (bits / 8));
  fmt.byteRate = rate * fmt.blockAlign;
  fmt.bits = bits;
  return WaveFixtures::Riff(
      {WaveFixtures::PcmFmt(fmt), {"data", MakeTone(channels, rate, bits, frames)}});
}

bool WriteMp3(const std::string& path, uint32_t rate, uint32_t frames) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(rate);
  info.channels = 1;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  std::vector<float> samples(frames);
  for (uint32_t f = 0; f < frames; ++f) samples[f] = static_cast<float>(ToneAt(f, rate));
  const bool written = sf_writef_float(file, samples.data(), frames) == frames;
  // The close comes first in the expression, so the file is closed even after a short write.
  return sf_close(file) == 0 && written;
}
}  // namespace AudioFixtures
