#pragma once
// RIFF WAVE files that the reader's tests and its fuzz seeds make for
// themselves, chunk by chunk, with sizes that may lie.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace WaveFixtures {

inline std::string U16(uint16_t v) {
  return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
}
inline std::string U32(uint32_t v) {
  return U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16));
}

struct Chunk {
  std::string id;
  std::string body;
  // The size written in the header when it is not the body's (then no pad
  // byte follows).
  std::optional<uint32_t> declared = std::nullopt;
};

// A RIFF file of the chunks, each odd-sized body followed by its pad byte.
inline std::string Riff(const std::vector<Chunk>& chunks, const std::string& form = "WAVE",
                        std::optional<uint32_t> riffSize = std::nullopt) {
  std::string body = form;
  for (const Chunk& chunk : chunks) {
    body += chunk.id + U32(chunk.declared.value_or(static_cast<uint32_t>(chunk.body.size())));
    body += chunk.body;
    if (!chunk.declared && chunk.body.size() % 2 == 1) body += '\0';
  }
  return "RIFF" + U32(riffSize.value_or(static_cast<uint32_t>(body.size()))) + body;
}

struct Fmt {
  uint16_t tag = 1, channels = 2;
  uint32_t rate = 44100, byteRate = 176400;
  uint16_t blockAlign = 4, bits = 16;
};

// The 16 bytes every "fmt " starts with.
inline std::string FmtBody(const Fmt& f) {
  return U16(f.tag) + U16(f.channels) + U32(f.rate) + U32(f.byteRate) + U16(f.blockAlign) +
         U16(f.bits);
}

inline Chunk PcmFmt(const Fmt& f = {}) { return {"fmt ", FmtBody(f)}; }

// Bytes that differ from their neighbours, so a shifted read shows.
inline std::string Samples(size_t n, int seed) {
  std::string out(n, '\0');
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(i * 31 + seed);
  return out;
}

}  // namespace WaveFixtures
