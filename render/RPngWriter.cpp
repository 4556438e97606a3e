#include "render/RPngWriter.h"

#include <cstring>
#include <memory>
#include <new>

#include "foundation/RLang.h"
#include "render/RImageOutput.h"

namespace {

// ---------------------------------------------------------------- deflate

constexpr int kHashChains = 16384;
constexpr size_t kWindow = 32768;
constexpr size_t kMaxMatch = 258;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                        33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

uint32_t ReverseBits(uint32_t code, int length) {
  uint32_t reversed = 0;
  for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
  return reversed;
}

// The fixed Huffman codes, bit-reversed for least-significant-first packing,
// and the length symbol of every match length.
struct FixedCodes {
  uint16_t literal[288];
  uint8_t literalLength[288];
  uint16_t distance[30];
  uint8_t lengthSymbol[kMaxMatch + 1];  // index into kLengthBase

  FixedCodes() {
    for (int v = 0; v < 288; ++v) {
      uint32_t code;
      int length;
      if (v < 144) code = 0x30 + v, length = 8;
      else if (v < 256) code = 0x190 + (v - 144), length = 9;
      else if (v < 280) code = v - 256, length = 7;
      else code = 0xC0 + (v - 280), length = 8;
      literal[v] = static_cast<uint16_t>(ReverseBits(code, length));
      literalLength[v] = static_cast<uint8_t>(length);
    }
    for (int d = 0; d < 30; ++d) distance[d] = static_cast<uint16_t>(ReverseBits(d, 5));
    int symbol = 0;
    for (size_t len = 3; len <= kMaxMatch; ++len) {
      while (symbol < 28 && kLengthBase[symbol + 1] <= len) ++symbol;
      lengthSymbol[len] = static_cast<uint8_t>(symbol);
    }
  }
};

const FixedCodes& Codes() {
  static const FixedCodes codes;
  return codes;
}

int DistanceSymbol(uint32_t distance) {
  if (distance <= 4) return static_cast<int>(distance) - 1;
  const uint32_t d = distance - 1;
  const int top = 31 - __builtin_clz(d);  // index of the highest set bit
  return 2 * top + static_cast<int>((d >> (top - 1)) & 1u);
}

// Least-significant-first bit packing into a buffer sized for the worst case.
class BitSink {
 public:
  explicit BitSink(uint8_t* out) : m_out(out) {}
  void Put(uint32_t bits, int count) {
    m_acc |= static_cast<uint64_t>(bits) << m_count;
    m_count += count;
    if (m_count >= 32) {
      for (int i = 0; i < 4; ++i) m_out[m_used++] = static_cast<uint8_t>(m_acc >> (8 * i));
      m_acc >>= 32;
      m_count -= 32;
    }
  }
  void FlushToByte() {
    while (m_count > 0) {
      m_out[m_used++] = static_cast<uint8_t>(m_acc);
      m_acc >>= 8;
      m_count = m_count > 8 ? m_count - 8 : 0;
    }
  }
  size_t Used() const { return m_used; }

 private:
  uint8_t* m_out;
  size_t m_used = 0;
  uint64_t m_acc = 0;
  int m_count = 0;
};

uint32_t HashAt(const uint8_t* p) {
  uint32_t v = p[0] + (static_cast<uint32_t>(p[1]) << 8) + (static_cast<uint32_t>(p[2]) << 16);
  v ^= v << 3;
  v += v >> 5;
  v ^= v << 4;
  v += v >> 17;
  v ^= v << 25;
  v += v >> 6;
  return v & (kHashChains - 1);
}

// Number of equal bytes at a and b, at most limit.
size_t MatchLength(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t n = 0;
  while (n + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + (__builtin_ctzll(x ^ y) >> 3);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// Per hash value, the most recent positions with that hash, oldest first.
// A full chain (2 x quality) drops its oldest `quality` entries.
class HashChains {
 public:
  bool Init(int quality) {
    m_quality = quality;
    m_capacity = 2 * static_cast<size_t>(quality);
    m_positions.reset(new (std::nothrow) size_t[kHashChains * m_capacity]);
    m_counts.reset(new (std::nothrow) uint32_t[kHashChains]());
    return m_positions && m_counts;
  }
  const size_t* Begin(uint32_t chain) const { return &m_positions[chain * m_capacity]; }
  const size_t* End(uint32_t chain) const { return Begin(chain) + m_counts[chain]; }
  void Append(uint32_t chain, size_t position) {
    size_t* list = &m_positions[chain * m_capacity];
    uint32_t& count = m_counts[chain];
    if (count == m_capacity) {
      std::memmove(list, list + m_quality, (m_capacity - m_quality) * sizeof(size_t));
      count -= m_quality;
    }
    list[count++] = position;
  }

 private:
  std::unique_ptr<size_t[]> m_positions;
  std::unique_ptr<uint32_t[]> m_counts;
  size_t m_capacity = 0;
  uint32_t m_quality = 0;
};

// The longest match for position i among its chain (later entries win ties);
// 0 when none reaches three bytes.
size_t FindMatch(const uint8_t* data, size_t n, size_t i, const HashChains& chains,
                 uint32_t chain, size_t& bestPosition) {
  const size_t limit = n - i < kMaxMatch ? n - i : kMaxMatch;
  size_t best = 3;
  bool found = false;
  for (const size_t* p = chains.Begin(chain); p != chains.End(chain); ++p) {
    if (i - *p >= kWindow) continue;
    // A candidate reaching `best` must agree at its last byte; test that first.
    if (data[*p + best - 1] != data[i + best - 1]) continue;
    const size_t length = MatchLength(data + *p, data + i, limit);
    if (length >= best) {
      best = length;
      bestPosition = *p;
      found = true;
    }
  }
  return found ? best : 0;
}

// True when position i + 1 has a match longer than `best`.
bool LongerMatchNext(const uint8_t* data, size_t n, size_t i, const HashChains& chains,
                     size_t best) {
  const size_t next = i + 1;
  const size_t limit = n - next < kMaxMatch ? n - next : kMaxMatch;
  if (best >= limit) return false;
  const uint32_t chain = HashAt(data + next);
  for (const size_t* p = chains.Begin(chain); p != chains.End(chain); ++p) {
    if (next - *p >= kWindow) continue;
    if (data[*p + best] != data[next + best]) continue;
    if (MatchLength(data + *p, data + next, limit) > best) return true;
  }
  return false;
}

void PutLiteral(BitSink& bits, const FixedCodes& codes, uint8_t byte) {
  bits.Put(codes.literal[byte], codes.literalLength[byte]);
}

void PutMatch(BitSink& bits, const FixedCodes& codes, size_t length, size_t distance) {
  const int ls = codes.lengthSymbol[length];
  bits.Put(codes.literal[257 + ls], codes.literalLength[257 + ls]);
  if (kLengthExtra[ls]) bits.Put(static_cast<uint32_t>(length - kLengthBase[ls]), kLengthExtra[ls]);
  const int ds = DistanceSymbol(static_cast<uint32_t>(distance));
  bits.Put(codes.distance[ds], 5);
  if (kDistanceExtra[ds])
    bits.Put(static_cast<uint32_t>(distance - kDistanceBase[ds]), kDistanceExtra[ds]);
}

uint32_t Adler32(const uint8_t* data, uint64_t n) {
  uint32_t a = 1, b = 0;
  while (n > 0) {
    const uint64_t run = n < 5552 ? n : 5552;
    for (uint64_t k = 0; k < run; ++k) {
      a += data[k];
      b += a;
    }
    a %= 65521;
    b %= 65521;
    data += run;
    n -= run;
  }
  return (b << 16) | a;
}

// Reports compression progress when the whole percentage changes and looks
// for a cancel request then or every 64 Ki positions, whichever comes first:
// asking the registry at every byte would cost more than the compression.
class DeflateProgress {
 public:
  DeflateProgress(RProcessInterface::Key job, uint64_t n) : m_job(job), m_n(n) {}
  bool Canceled(size_t i) {
    if (!m_job) return false;
    const int32_t percent = static_cast<int32_t>(static_cast<uint64_t>(i) * 100 / m_n);
    if (percent != m_percent) {
      m_percent = percent;
      RProcessInterface::SetProgress(m_job, percent);
    } else if ((i - m_lastCheck) < 65536) {
      return false;
    }
    m_lastCheck = i;
    return RProcessInterface::IsCanceled(m_job);
  }

 private:
  RProcessInterface::Key m_job;
  uint64_t m_n;
  int32_t m_percent = -1;
  size_t m_lastCheck = 0;
};

// ---------------------------------------------------------------- PNG

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t n) {
  static const auto table = [] {
    struct Table {
      uint32_t entry[256];
    } t;
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t.entry[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table.entry[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutU32BE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Writes a chunk at p: length, type, data, CRC of type and data; returns the
// position after it.
uint8_t* PutChunk(uint8_t* p, const char type[4], const uint8_t* data, uint32_t length) {
  PutU32BE(p, length);
  std::memcpy(p + 4, type, 4);
  if (length) std::memcpy(p + 8, data, length);
  PutU32BE(p + 8 + length, Crc32(0, p + 4, length + 4));
  return p + 12 + length;
}

inline uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p;
  const int pb = p > b ? p - b : b - p;
  const int pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Filters one row with the given type; prior is all zero on the first row.
void FilterRow(int type, const uint8_t* row, const uint8_t* prior, size_t bytes, int bpp,
               uint8_t* out) {
  for (size_t x = 0; x < bytes; ++x) {
    const int left = x >= static_cast<size_t>(bpp) ? row[x - bpp] : 0;
    const int up = prior[x];
    const int upLeft = x >= static_cast<size_t>(bpp) ? prior[x - bpp] : 0;
    int predicted = 0;
    switch (type) {
      case 1: predicted = left; break;
      case 2: predicted = up; break;
      case 3: predicted = (left + up) / 2; break;
      case 4: predicted = Paeth(left, up, upLeft); break;
      default: break;
    }
    out[x] = static_cast<uint8_t>(row[x] - predicted);
  }
}

uint64_t SignedSum(const uint8_t* bytes, size_t n) {
  uint64_t sum = 0;
  for (size_t x = 0; x < n; ++x) {
    const int v = static_cast<int8_t>(bytes[x]);
    sum += static_cast<uint64_t>(v < 0 ? -v : v);
  }
  return sum;
}

// Stores the row filtered with the type whose bytes have the smallest sum of
// absolute signed values (the lower type wins ties), preceded by that type.
void FilterBestRow(const uint8_t* row, const uint8_t* prior, size_t bytes, int bpp,
                   uint8_t* trial, uint8_t* out) {
  uint64_t bestSum = UINT64_MAX;
  for (int type = 0; type < 5; ++type) {
    FilterRow(type, row, prior, bytes, bpp, trial);
    const uint64_t sum = SignedSum(trial, bytes);
    if (sum < bestSum) {
      bestSum = sum;
      out[0] = static_cast<uint8_t>(type);
      std::memcpy(out + 1, trial, bytes);
    }
  }
}

}  // namespace

bool DeflateCompress(const uint8_t* data, uint64_t length, std::vector<uint8_t>& zlib,
                     int quality, RProcessInterface::Key job) {
  zlib.clear();
  if (!data && length) return false;
  if (job) {
    RProcessInterface::SetMessage(job, RLang::GetInstance().Translate(u"Compressing image..."));
  }
  if (quality < 5) quality = 5;
  // A larger depth buys nothing measurable and would only cost memory.
  if (quality > 1024) quality = 1024;
  HashChains chains;
  if (!chains.Init(quality)) return false;
  // Worst case: every byte a 9-bit literal, plus header, end code and checksum.
  const uint64_t worst = length + length / 8 + 16;
  try {
    zlib.resize(worst);
  } catch (const std::bad_alloc&) {
    return false;
  }
  zlib[0] = 0x78;
  zlib[1] = 0x5E;
  BitSink bits(zlib.data() + 2);
  bits.Put(1, 1);  // BFINAL
  bits.Put(1, 2);  // BTYPE 01: fixed Huffman codes
  const FixedCodes& codes = Codes();
  DeflateProgress progress(job, length);
  const size_t n = length;
  size_t i = 0;
  // i + 3 < n, not i < n - 3: the latter wraps for inputs under 3 bytes.
  while (i + 3 < n) {
    if (progress.Canceled(i)) {
      zlib.clear();
      return false;
    }
    const uint32_t chain = HashAt(data + i);
    size_t matchPosition = 0;
    size_t best = FindMatch(data, n, i, chains, chain, matchPosition);
    chains.Append(chain, i);
    if (best && LongerMatchNext(data, n, i, chains, best)) best = 0;
    if (best) {
      PutMatch(bits, codes, best, i - matchPosition);
      i += best;
    } else {
      PutLiteral(bits, codes, data[i]);
      ++i;
    }
  }
  for (; i < n; ++i) PutLiteral(bits, codes, data[i]);
  bits.Put(0, 7);  // end of block (code 256)
  bits.FlushToByte();
  size_t used = 2 + bits.Used();
  PutU32BE(zlib.data() + used, Adler32(data, length));
  zlib.resize(used + 4);
  return true;
}

bool EncodePngToMemory(const uint8_t* pixels, int stride, int width, int height, int components,
                       std::vector<uint8_t>& png, RProcessInterface::Key job) {
  png.clear();
  if (!pixels || width <= 0 || height <= 0 || components < 1 || components > 4) return false;
  const size_t rowBytes = static_cast<size_t>(width) * components;
  if (stride == 0) stride = static_cast<int>(rowBytes);
  if (stride < 0 || static_cast<size_t>(stride) < rowBytes) return false;

  const size_t filteredSize = static_cast<size_t>(height) * (rowBytes + 1);
  std::unique_ptr<uint8_t[]> filtered(new (std::nothrow) uint8_t[filteredSize]);
  std::unique_ptr<uint8_t[]> trial(new (std::nothrow) uint8_t[rowBytes]);
  std::unique_ptr<uint8_t[]> zeroRow(new (std::nothrow) uint8_t[rowBytes]());
  if (!filtered || !trial || !zeroRow) return false;
  for (int j = 0; j < height; ++j) {
    if (job) {
      RProcessInterface::SetProgress(job, static_cast<int32_t>(100LL * j / height));
      if (RProcessInterface::IsCanceled(job)) return false;
    }
    const uint8_t* row = pixels + static_cast<size_t>(j) * stride;
    const uint8_t* prior = j ? row - stride : zeroRow.get();
    FilterBestRow(row, prior, rowBytes, components, trial.get(),
                  filtered.get() + static_cast<size_t>(j) * (rowBytes + 1));
  }
  trial.reset();
  zeroRow.reset();

  std::vector<uint8_t> zlib;
  if (!DeflateCompress(filtered.get(), filteredSize, zlib, 8, job)) return false;
  filtered.reset();
  if (zlib.size() > UINT32_MAX) return false;  // one chunk cannot hold it

  static constexpr uint8_t kColourType[5] = {0, 0, 4, 2, 6};
  uint8_t header[13];
  PutU32BE(header, static_cast<uint32_t>(width));
  PutU32BE(header + 4, static_cast<uint32_t>(height));
  header[8] = 8;
  header[9] = kColourType[components];
  header[10] = header[11] = header[12] = 0;
  try {
    png.resize(zlib.size() + 57);
  } catch (const std::bad_alloc&) {
    return false;
  }
  uint8_t* p = png.data();
  std::memcpy(p, kSignature, 8);
  p = PutChunk(p + 8, "IHDR", header, 13);
  p = PutChunk(p, "IDAT", zlib.data(), static_cast<uint32_t>(zlib.size()));
  PutChunk(p, "IEND", nullptr, 0);
  return true;
}

namespace {

// Hands the finished file to the output in one write, showing the job as
// indeterminate meanwhile.
int WriteEncodedPng(RImageOutput& out, const std::vector<uint8_t>& png,
                    RProcessInterface::Key job) {
  const bool wasIndeterminate = job && RProcessInterface::IsIndeterminate(job);
  if (job) {
    RProcessInterface::SetIndeterminate(job, true);
    RProcessInterface::SetMessage(job, RLang::GetInstance().Translate(u"Writing image..."));
  }
  out.Write(png.data(), png.size());
  const bool ok = out.Finish();
  if (job) RProcessInterface::SetIndeterminate(job, wasIndeterminate);
  return ok ? 1 : 0;
}

}  // namespace

int WritePngFile(RImageOutput& out, int width, int height, int components,
                 const uint8_t* pixels, int stride, RProcessInterface::Key job) {
  std::vector<uint8_t> png;
  if (!EncodePngToMemory(pixels, stride, width, height, components, png, job)) {
    out.Finish();
    return 0;
  }
  return WriteEncodedPng(out, png, job);
}

int WritePngFile(const std::u16string& path, int width, int height, int components,
                 const uint8_t* pixels, int stride, RProcessInterface::Key job) {
  std::vector<uint8_t> png;
  // Encoded first, so that a failed or cancelled encoding creates no file.
  if (path.empty() || !EncodePngToMemory(pixels, stride, width, height, components, png, job))
    return 0;
  RImageFileOutput out;
  if (!out.Open(path)) return 0;
  return WriteEncodedPng(out, png, job);
}
