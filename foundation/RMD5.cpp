/*
 * Turns a byte stream into a 16-byte MD5 digest. Init must come first; Update then takes the data
 * in pieces of arbitrary size, running Transform on each full 64-byte block and keeping the
 * remainder in buffer. Final sends its padding and the message length through Update as well, so
 * the last block takes the same path. Because Final zeroes the context, another digest needs Init
 * again.
 */
#include "foundation/RMD5.h"

#include <cstring>

namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391};

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must stay within 1 to 31, as a shift by 32 is undefined; kShift holds 4 to 23.
uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void EncodeLE(unsigned char* out, const uint32_t* in, size_t words) {
  for (size_t i = 0; i < words; ++i)
    for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<unsigned char>(in[i] >> (8 * b));
}

}  // namespace

void MD5Context::Init() {
  state[0] = 0x67452301;
  state[1] = 0xefcdab89;
  state[2] = 0x98badcfe;
  state[3] = 0x10325476;
  count[0] = count[1] = 0;
}

void MD5Context::Transform(const unsigned char block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i)
    x[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 |
           uint32_t(block[4 * i + 2]) << 16 | uint32_t(block[4 * i + 3]) << 24;
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    uint32_t f;
    int g;
    // g picks the message word: step 17 falls in round 1 and gives (5 * 17 + 1) % 16 = 6. Each
    // round uses all 16 words once.
    switch (round) {
      case 0: f = (b & c) | (~b & d); g = i; break;
      case 1: f = (b & d) | (c & ~d); g = (5 * i + 1) % 16; break;
      case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
      default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
    }
    const uint32_t next = b + Rotl(a + f + kSine[i] + x[g], kShift[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

void MD5Context::Update(const unsigned char* data, size_t length) {
  // Bytes already waiting in buffer: after 100 bytes count is 800 bits, and 100 & 63 leaves 36.
  size_t index = (count[0] >> 3) & 0x3F;
  const uint64_t bits = (uint64_t(count[1]) << 32 | count[0]) + uint64_t(length) * 8;
  count[0] = static_cast<uint32_t>(bits);
  count[1] = static_cast<uint32_t>(bits >> 32);
  const size_t room = 64 - index;
  size_t i = 0;
  if (length >= room) {
    std::memcpy(buffer + index, data, room);
    Transform(buffer);
    for (i = room; i + 63 < length; i += 64) Transform(data + i);
    index = 0;
  }
  if (length > i) std::memcpy(buffer + index, data + i, length - i);
}

void MD5Context::Final(unsigned char digest[16]) {
  unsigned char bits[8];
  // Saved before padding, since Update counts the padding too.
  EncodeLE(bits, count, 2);
  static const unsigned char kPadding[64] = {0x80};
  const size_t index = (count[0] >> 3) & 0x3F;
  // Fills up to 56 bytes modulo 64, so that the 8 length bytes complete a block: index 3 gives 53,
  // index 60 gives 60. The result is 1 to 64, within kPadding.
  const size_t padLength = index < 56 ? 56 - index : 120 - index;
  Update(kPadding, padLength);
  Update(bits, 8);
  EncodeLE(digest, state, 4);
  std::memset(static_cast<void*>(this), 0, sizeof *this);
}
