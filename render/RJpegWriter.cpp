/*
 * Encodes 8-bit pixels as a baseline JPEG with three components at full resolution, grey input
 * included. One call builds the quantisation and Huffman tables for its quality, writes them in
 * the headers, then walks the image in 8 x 8 steps, left to right and top to bottom. Each step
 * gathers a Y, a Cb and a Cr block, transforms and quantises them, and appends their Huffman codes
 * to a bit buffer that empties into the output byte by byte. The bit buffer and the previous DC
 * value of each component carry over from block to block, so blocks must be encoded in file order.
 * Closing pads the last byte, writes the end marker and finishes the output.
 */
#include "render/RJpegWriter.h"

#include <cmath>
#include <utility>

#include "render/RImageOutput.h"

namespace {

// Natural (row-major) index -> position in zigzag order.
constexpr uint8_t kZigzag[64] = {
    0,  1,  5,  6,  14, 15, 27, 28, 2,  4,  7,  13, 16, 26, 29, 42, 3,  8,  12, 17, 25, 30,
    41, 43, 9,  11, 18, 24, 31, 40, 44, 53, 10, 19, 23, 32, 39, 45, 52, 54, 20, 22, 33, 38,
    46, 51, 55, 60, 21, 34, 37, 47, 50, 56, 59, 61, 35, 36, 48, 49, 57, 58, 62, 63};

// Annex K.1 and K.2 quantisation tables, natural order.
constexpr uint8_t kBaseLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr uint8_t kBaseChrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Annex K.3 to K.6: code counts per length 1..16 and the symbols in code order.
constexpr uint8_t kDcLumBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t kDcChromBits[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
// Serves both DC count tables, since each of them adds up to 12 codes.
constexpr uint8_t kDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint8_t kAcLumBits[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
// In an AC symbol the high four bits count the zeros before a value and the low four give the
// value's bit category: 0x21 is two zeros, then a one-bit value. 0x00 ends a block and 0xF0 stands
// for sixteen zeros.
constexpr uint8_t kAcLumValues[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
    0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
    0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
    0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
    0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
    0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
    0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
    0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
constexpr uint8_t kAcChromBits[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
constexpr uint8_t kAcChromValues[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
    0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
    0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
    0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
    0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
    0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
    0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
    0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
    0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// Entry k above 0 is sqrt(2) * cos(k * pi / 16). ForwardDct8 leaves its outputs multiplied by
// these factors, and BuildQuant folds their removal into the divisors.
constexpr float kAanScale[8] = {1.0f,       1.387039845f, 1.306562965f, 1.175875602f,
                                1.0f,       0.785694958f, 0.541196100f, 0.275899379f};

// The tables of one encoding, built once per file.
struct JpegTables {
  uint8_t quantLum[64];    // zigzag order, as stored in the file
  uint8_t quantChrom[64];
  float divisorsLum[64];   // natural order
  float divisorsChrom[64];
  JpegCode dcLum[256], acLum[256], dcChrom[256], acChrom[256];
};

// Turns a quality into a percentage applied to the base tables. 0 selects 90; other values are
// clamped to 1 to 100. Quality 25 gives 200, 50 gives 100, 90 gives 20 and 100 gives 0, which
// BuildQuant then lifts to steps of 1.
int QualityScale(int quality) {
  if (quality == 0) quality = 90;
  if (quality < 1) quality = 1;
  if (quality > 100) quality = 100;
  return quality < 50 ? 5000 / quality : 200 - 2 * quality;
}

// Fills the table stored in the file and the matching multipliers for the encoder. At scale 20 the
// base entry 16 becomes (320 + 50) / 100 = 3.
void BuildQuant(const uint8_t base[64], int scale, uint8_t quant[64], float divisors[64]) {
  for (int i = 0; i < 64; ++i) {
    int entry = (scale * base[i] + 50) / 100;
    // A step of 0 would make the division below meaningless, and the file stores each step in one
    // byte.
    entry = entry < 1 ? 1 : (entry > 255 ? 255 : entry);
    quant[kZigzag[i]] = static_cast<uint8_t>(entry);
  }
  for (int k = 0; k < 64; ++k) {
    // Built from the clamped, rounded step, so the encoder divides by exactly what a decoder
    // multiplies by. The 8 and the two scale factors undo the gain of the row and column passes;
    // for DC with step 3 the divisor is 1 / 24.
    const float factor = quant[kZigzag[k]] * kAanScale[k / 8] * kAanScale[k % 8] * 8.0f;
    divisors[k] = 1.0f / factor;
  }
}

// Canonical code assignment from the counts per length.
void BuildCodes(const uint8_t bits[16], const uint8_t* values, JpegCode table[256]) {
  // Codes of one length count upwards, and moving to the next length appends a 0 bit, so no code
  // is the prefix of another. With kDcLumBits, symbol 0 gets 00, symbols 1 to 5 get 010 to 110,
  // and symbol 6 gets 1110.
  uint16_t code = 0;
  int k = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int i = 0; i < bits[length - 1]; ++i) {
      // Indexed by symbol, not by code order. Symbols missing from `values` are left unwritten, so
      // the encoder must only look up listed ones.
      table[values[k++]] = JpegCode{code, static_cast<uint16_t>(length)};
      ++code;
    }
    code = static_cast<uint16_t>(code << 1);
  }
}

void BuildTables(int quality, JpegTables& t) {
  const int scale = QualityScale(quality);
  BuildQuant(kBaseLuminance, scale, t.quantLum, t.divisorsLum);
  BuildQuant(kBaseChrominance, scale, t.quantChrom, t.divisorsChrom);
  BuildCodes(kDcLumBits, kDcValues, t.dcLum);
  BuildCodes(kAcLumBits, kAcLumValues, t.acLum);
  BuildCodes(kDcChromBits, kDcValues, t.dcChrom);
  BuildCodes(kAcChromBits, kAcChromValues, t.acChrom);
}

// `classAndId` holds the class in its high four bits (0 for DC, 1 for AC) and the table number in
// the low four. `count` must equal the sum of `bits`, or a reader loses its place in the segment.
void WriteHuffmanTable(RImageOutput& out, int classAndId, const uint8_t bits[16],
                       const uint8_t* values, int count) {
  out.PutByte(static_cast<uint8_t>(classAndId));
  out.Write(bits, 16);
  out.Write(values, count);
}

void WriteHeaders(RImageOutput& out, const JpegTables& t, int width, int height) {
  // Begins with the start-of-image marker, so this must be the first thing written.
  static constexpr uint8_t kApp0[20] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F',
                                        0,    1,    1,    0,    0, 1, 0,   1,   0,   0};
  out.Write(kApp0, sizeof kApp0);
  out.PutU16BE(0xFFDB);
  // Segment length, counting its own two bytes: 2 + 2 * (1 + 64).
  out.PutU16BE(132);
  out.PutByte(0);
  out.Write(t.quantLum, 64);
  out.PutByte(1);
  out.Write(t.quantChrom, 64);
  // Each component is given as id, sampling and quantisation table. Sampling 0x11 for all three
  // means no subsampling, which is why WriteJpegFile emits one block of each per step. Cb and Cr
  // share table 1.
  const uint8_t sof[19] = {0xFF,
                           0xC0,
                           0,
                           17,
                           8,
                           static_cast<uint8_t>(height >> 8),
                           static_cast<uint8_t>(height),
                           static_cast<uint8_t>(width >> 8),
                           static_cast<uint8_t>(width),
                           3,
                           1, 0x11, 0,
                           2, 0x11, 1,
                           3, 0x11, 1};
  out.Write(sof, sizeof sof);
  out.PutU16BE(0xFFC4);
  // 2 for the length itself, 4 * (1 + 16) for the ids and counts, and 12 + 162 + 12 + 162 symbols:
  // 418.
  out.PutU16BE(418);
  WriteHuffmanTable(out, 0x00, kDcLumBits, kDcValues, 12);
  WriteHuffmanTable(out, 0x10, kAcLumBits, kAcLumValues, 162);
  WriteHuffmanTable(out, 0x01, kDcChromBits, kDcValues, 12);
  WriteHuffmanTable(out, 0x11, kAcChromBits, kAcChromValues, 162);
  // Y decodes with DC and AC table 0, Cb and Cr with table 1 (0x11). This must agree with the ids
  // written above and the tables passed to JpegEncodeBlock.
  static constexpr uint8_t kSos[14] = {0xFF, 0xDA, 0, 12, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
  out.Write(kSos, sizeof kSos);
}

// The scaled (AAN) forward DCT of eight values `stride` apart, done for the
// eight neighbouring lines at once (`step` apart) so that the compiler can
// use vector instructions.
inline void ForwardDct8(float* d, int stride, int step) {
  for (int line = 0; line < 8; ++line) {
    float* p = d + line * step;
    const float tmp0 = p[0] + p[7 * stride], tmp7 = p[0] - p[7 * stride];
    const float tmp1 = p[stride] + p[6 * stride], tmp6 = p[stride] - p[6 * stride];
    const float tmp2 = p[2 * stride] + p[5 * stride], tmp5 = p[2 * stride] - p[5 * stride];
    const float tmp3 = p[3 * stride] + p[4 * stride], tmp4 = p[3 * stride] - p[4 * stride];

    // Even outputs come from the sums of mirrored inputs, the odd ones further down from their
    // differences.
    const float tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
    const float tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
    const float z1 = (tmp12 + tmp13) * 0.707106781f;

    const float odd10 = tmp4 + tmp5, odd11 = tmp5 + tmp6, odd12 = tmp6 + tmp7;
    const float z5 = (odd10 - odd12) * 0.382683433f;
    const float z2 = odd10 * 0.541196100f + z5;
    const float z4 = odd12 * 1.306562965f + z5;
    const float z3 = odd11 * 0.707106781f;
    const float z11 = tmp7 + z3, z13 = tmp7 - z3;

    // Results land at their natural frequency positions, so no reordering is needed before the
    // next pass.
    p[0] = tmp10 + tmp11;
    p[4 * stride] = tmp10 - tmp11;
    p[2 * stride] = tmp13 + z1;
    p[6 * stride] = tmp13 - z1;
    p[5 * stride] = z13 + z2;
    p[3 * stride] = z13 - z2;
    p[stride] = z11 + z4;
    p[7 * stride] = z11 - z4;
  }
}

void Transpose8x8(float* d) {
  for (int r = 0; r < 8; ++r)
    for (int c = r + 1; c < 8; ++c) std::swap(d[r * 8 + c], d[c * 8 + r]);
}

// Bit category (number of significant bits) of |value|, and the value's bits
// in the one's-complement form used for negative values.
inline JpegCode ValueBits(int value) {
  // 0 is handled apart because __builtin_clz is undefined for it; its category is 0, with no bits
  // to write.
  const unsigned magnitude = static_cast<unsigned>(value < 0 ? -value : value);
  const uint16_t category = static_cast<uint16_t>(magnitude ? 32 - __builtin_clz(magnitude) : 0);
  // Subtracting 1 and masking gives the inverted bits of the magnitude: 5 becomes 101 and -5
  // becomes 010, both of category 3. The leading bit thus tells a decoder the sign.
  const int bits = value < 0 ? value - 1 : value;
  return JpegCode{static_cast<uint16_t>(bits & ((1 << category) - 1)), category};
}

// Rounds half away from zero: truncating v + 0.5 (v - 0.5 when negative)
// equals floor(v + 0.5) (ceil(v - 0.5)), and vectorises.
inline int RoundHalfAway(float v) { return static_cast<int>(v + std::copysign(0.5f, v)); }

// Colour-converts the 8 x 8 block at (x, y) into Y, Cb and Cr, repeating the
// last row and column past the image's edge.
template <int kComponents>
void GatherBlockOf(const uint8_t* pixels, int width, int height, int x, int y, float* yBlock,
                   float* cbBlock, float* crBlock) {
  constexpr int kColour = kComponents == 1 ? 0 : 1;  // grey: R = G = B = byte 0
  int columns[8];
  // Byte offsets with the edge clamp applied once per block. In an image 10 wide, the block at x =
  // 8 reads columns 8, 9, 9, 9 and so on.
  for (int col = 0; col < 8; ++col) columns[col] = (x + col < width ? x + col : width - 1) * kComponents;
  for (int row = 0; row < 8; ++row) {
    const int py = y + row < height ? y + row : height - 1;
    // Widened before multiplying, since the offset in a large image exceeds an int.
    const uint8_t* line = pixels + static_cast<size_t>(py) * width * kComponents;
    for (int col = 0; col < 8; ++col) {
      const uint8_t* p = line + columns[col];
      const float r = p[0], g = p[kColour], b = p[2 * kColour];
      const int k = row * 8 + col;
      // Only Y needs the shift by 128 to centre on 0. Cb and Cr are already centred, because their
      // weights add up to 0. A fourth component is ignored.
      yBlock[k] = 0.299f * r + 0.587f * g + 0.114f * b - 128.0f;
      cbBlock[k] = -0.16874f * r - 0.33126f * g + 0.5f * b;
      crBlock[k] = 0.5f * r - 0.41869f * g - 0.08131f * b;
    }
  }
}

void GatherBlock(const uint8_t* pixels, int width, int height, int components, int x, int y,
                 float* yBlock, float* cbBlock, float* crBlock) {
  // Choosing the template here keeps the component count constant inside the pixel loops. The
  // default is 4 because ValidInput admits no other remaining count.
  switch (components) {
    case 1: GatherBlockOf<1>(pixels, width, height, x, y, yBlock, cbBlock, crBlock); break;
    case 3: GatherBlockOf<3>(pixels, width, height, x, y, yBlock, cbBlock, crBlock); break;
    default: GatherBlockOf<4>(pixels, width, height, x, y, yBlock, cbBlock, crBlock); break;
  }
}

bool ValidInput(const uint8_t* pixels, int width, int height, int components) {
  // Sizes beyond 16 bits cannot be stored in the frame header.
  return pixels && width > 0 && height > 0 && width <= 65535 && height <= 65535 &&
         (components == 1 || components == 3 || components == 4);
}

}  // namespace

// Pending bits sit left-aligned in the low 24 bits of `bitBuffer`. At most 7 remain between calls,
// so a 16-bit code still fits (23 bits). `code.bits` must have nothing set above its length, or it
// would overwrite pending bits.
void JpegWriteBits(RImageOutput& out, uint32_t& bitBuffer, int& bitCount, JpegCode code) {
  bitCount += code.length;
  bitBuffer |= static_cast<uint32_t>(code.bits) << (24 - bitCount);
  while (bitCount >= 8) {
    const uint8_t byte = static_cast<uint8_t>((bitBuffer >> 16) & 255);
    out.PutByte(byte);
    // A 0 after each 0xFF keeps coded data from being read as a marker.
    if (byte == 255) out.PutByte(0);
    bitBuffer <<= 8;
    bitCount -= 8;
  }
}

// Transforms `block` in place, destroying its contents, and returns the quantised DC value, which
// the caller passes as `previousDc` for the next block of the same component.
int JpegEncodeBlock(RImageOutput& out, uint32_t& bitBuffer, int& bitCount, float block[64],
                    const float divisors[64], int previousDc, const JpegCode dcTable[256],
                    const JpegCode acTable[256]) {
  // Rows first (as columns of the transposed block), then columns.
  Transpose8x8(block);
  ForwardDct8(block, 8, 1);
  Transpose8x8(block);
  ForwardDct8(block, 8, 1);

  int natural[64], quantised[64];
  for (int k = 0; k < 64; ++k) natural[k] = RoundHalfAway(block[k] * divisors[k]);
  for (int k = 0; k < 64; ++k) quantised[kZigzag[k]] = natural[k];

  const int dc = quantised[0];
  // Steps are at least 1, so DC stays within about -1024 to 1020 and a difference needs at most 11
  // bits, the largest category the DC tables hold.
  const int diff = dc - previousDc;
  if (diff == 0) {
    JpegWriteBits(out, bitBuffer, bitCount, dcTable[0]);
  } else {
    const JpegCode bits = ValueBits(diff);
    JpegWriteBits(out, bitBuffer, bitCount, dcTable[bits.length]);
    JpegWriteBits(out, bitBuffer, bitCount, bits);
  }

  // Finds the last nonzero AC value; 0 means there is none and the end-of-block code alone
  // suffices.
  int last = 63;
  while (last > 0 && quantised[last] == 0) --last;
  if (last == 0) {
    JpegWriteBits(out, bitBuffer, bitCount, acTable[0x00]);
    return dc;
  }
  for (int k = 1; k <= last; ++k) {
    const int start = k;
    while (quantised[k] == 0) ++k;  // stops at `last` at the latest
    int zeros = k - start;
    // A symbol can hold a run of at most 15. Twenty zeros before the value 3 give one 0xF0, then
    // symbol 0x42 and the bits 11.
    for (; zeros >= 16; zeros -= 16) JpegWriteBits(out, bitBuffer, bitCount, acTable[0xF0]);
    const JpegCode bits = ValueBits(quantised[k]);
    JpegWriteBits(out, bitBuffer, bitCount, acTable[(zeros << 4) | bits.length]);
    JpegWriteBits(out, bitBuffer, bitCount, bits);
  }
  // A value at position 63 fills the block, so a decoder expects no end code there.
  if (last != 63) JpegWriteBits(out, bitBuffer, bitCount, acTable[0x00]);
  return dc;
}

bool WriteJpegFile(RImageOutput& out, const uint8_t* pixels, int width, int height,
                   int components, int quality, RProcessInterface::Key job) {
  if (!ValidInput(pixels, width, height, components)) {
    // The output is finished on every return path, including refused input and cancellation.
    out.Finish();
    return false;
  }
  JpegTables tables;
  BuildTables(quality, tables);
  WriteHeaders(out, tables, width, height);

  uint32_t bitBuffer = 0;
  int bitCount = 0;
  // One DC predictor per component, starting at 0 and never reset, as the file declares no restart
  // intervals.
  int dcY = 0, dcCb = 0, dcCr = 0;
  float blockY[64], blockCb[64], blockCr[64];
  for (int y = 0; y < height; y += 8) {
    if (job) {
      // Percentage of rows done: at y = 400 of 800 this is 800 * 50 / 800 = 50.
      RProcessInterface::SetProgress(job, static_cast<int32_t>(800LL * (y / 8) / height));
      if (RProcessInterface::IsCanceled(job)) {
        out.Finish();
        return false;
      }
    }
    for (int x = 0; x < width; x += 8) {
      GatherBlock(pixels, width, height, components, x, y, blockY, blockCb, blockCr);
      dcY = JpegEncodeBlock(out, bitBuffer, bitCount, blockY, tables.divisorsLum, dcY,
                            tables.dcLum, tables.acLum);
      dcCb = JpegEncodeBlock(out, bitBuffer, bitCount, blockCb, tables.divisorsChrom, dcCb,
                             tables.dcChrom, tables.acChrom);
      dcCr = JpegEncodeBlock(out, bitBuffer, bitCount, blockCr, tables.divisorsChrom, dcCr,
                             tables.dcChrom, tables.acChrom);
    }
    // A failed write cannot be repaired; stop early instead of encoding on.
    if (out.Failed()) break;
  }
  // Fills the last partial byte with ones. With 3 bits pending, 5 ones complete the byte and the
  // other 2 are dropped; with none pending, nothing is written.
  JpegWriteBits(out, bitBuffer, bitCount, JpegCode{0x7F, 7});
  out.PutU16BE(0xFFD9);
  return out.Finish();
}

bool WriteJpegFile(const std::u16string& path, const uint8_t* pixels, int width, int height,
                   int components, int quality, RProcessInterface::Key job) {
  // Checked before opening, so bad arguments never touch the file at `path`.
  if (path.empty() || !ValidInput(pixels, width, height, components)) return false;
  RImageFileOutput out;
  if (!out.Open(path)) return false;
  return WriteJpegFile(out, pixels, width, height, components, quality, job);
}
