#include "render/RDeflate.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "foundation/RLang.h"

namespace {

// ---------------------------------------------------------------- deflate

constexpr int kHashChains = 16384;
constexpr size_t kWindow = 32768;
constexpr size_t kMaxMatch = 258;
// After filtering, image data is mostly small differences that the block's
// own codes store in a few bits each; three-byte matches there cost more
// than the literals they replace, so matches start at four bytes.
constexpr size_t kMinMatch = 4;

constexpr int kLiteralLengthSymbols = 286;  // bytes, end of block, 29 length codes
constexpr int kFixedLiteralSymbols = 288;   // the fixed code also assigns 286 and 287
constexpr int kDistanceSymbols = 30;
constexpr int kCodeLengthSymbols = 19;
constexpr int kEndOfBlock = 256;
constexpr int kMaxCodeBits = 15;
constexpr int kMaxCodeLengthBits = 7;
// Symbols per block: enough to pay for the code tables, few enough that the
// codes follow changes in the data; a block of literals only fits one stored
// block.
constexpr size_t kBlockSymbols = 65535;
constexpr uint64_t kMaxStoredChunk = 65535;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                        33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block header lists the code-length code.
constexpr uint8_t kCodeLengthOrder[kCodeLengthSymbols] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

uint32_t ReverseBits(uint32_t code, int length) {
  uint32_t reversed = 0;
  for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
  return reversed;
}

// Index into kLengthBase of a match length.
int LengthSymbol(size_t length) {
  static const auto table = [] {
    struct Table {
      uint8_t of[kMaxMatch + 1];
    } t{};
    int symbol = 0;
    for (size_t len = 3; len <= kMaxMatch; ++len) {
      while (symbol < 28 && kLengthBase[symbol + 1] <= len) ++symbol;
      t.of[len] = static_cast<uint8_t>(symbol);
    }
    return t;
  }();
  return table.of[length];
}

int DistanceSymbol(uint32_t distance) {
  if (distance <= 4) return static_cast<int>(distance) - 1;
  const uint32_t d = distance - 1;
  const int top = 31 - __builtin_clz(d);  // index of the highest set bit
  return 2 * top + static_cast<int>((d >> (top - 1)) & 1u);
}

// Canonical prefix codes for the given code lengths, bit-reversed for
// least-significant-first packing.
void AssignCodes(const uint8_t* lengths, int n, uint16_t* codes) {
  uint32_t count[kMaxCodeBits + 1] = {};
  for (int s = 0; s < n; ++s) ++count[lengths[s]];
  count[0] = 0;
  uint32_t next[kMaxCodeBits + 1] = {};
  uint32_t code = 0;
  for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  for (int s = 0; s < n; ++s) {
    if (lengths[s]) codes[s] = static_cast<uint16_t>(ReverseBits(next[lengths[s]]++, lengths[s]));
  }
}

// The fixed Huffman codes of the deflate format.
struct FixedCodes {
  uint8_t literalLength[kFixedLiteralSymbols];
  uint16_t literal[kFixedLiteralSymbols];
  uint8_t distanceLength[kDistanceSymbols];
  uint16_t distance[kDistanceSymbols];

  FixedCodes() {
    for (int v = 0; v < kFixedLiteralSymbols; ++v)
      literalLength[v] = v < 144 ? 8 : (v < 256 ? 9 : (v < 280 ? 7 : 8));
    AssignCodes(literalLength, kFixedLiteralSymbols, literal);
    std::fill(distanceLength, distanceLength + kDistanceSymbols, 5);
    AssignCodes(distanceLength, kDistanceSymbols, distance);
  }
};

const FixedCodes& Fixed() {
  static const FixedCodes codes;
  return codes;
}

// Least-significant-first bit packing into a byte vector that grows on
// request (Reserve), so that the writers need no bounds checks.
class BitSink {
 public:
  BitSink(std::vector<uint8_t>& out, size_t start)
      : m_out(out), m_data(out.data()), m_used(start) {}
  // Makes room for `bits` more bits; false when memory runs out.
  bool Reserve(uint64_t bits) {
    const uint64_t need = m_used + (m_count + bits + 7) / 8 + 8;  // Put stores whole words
    if (need <= m_out.size()) return true;
    try {
      m_out.resize(std::max<uint64_t>(need, m_out.size() + m_out.size() / 2));
    } catch (const std::exception&) {
      return false;
    }
    m_data = m_out.data();
    return true;
  }
  void Put(uint32_t bits, int count) {
    m_acc |= static_cast<uint64_t>(bits) << m_count;
    m_count += count;
    if (m_count >= 32) {
      const uint32_t word = static_cast<uint32_t>(m_acc);
      for (int i = 0; i < 4; ++i) m_data[m_used++] = static_cast<uint8_t>(word >> (8 * i));
      m_acc >>= 32;
      m_count -= 32;
    }
  }
  void FlushToByte() {
    while (m_count > 0) {
      m_data[m_used++] = static_cast<uint8_t>(m_acc);
      m_acc >>= 8;
      m_count = m_count > 8 ? m_count - 8 : 0;
    }
  }
  // Appends whole bytes; the sink must be at a byte boundary.
  void PutBytes(const uint8_t* bytes, size_t n) {
    FlushToByte();
    if (n) std::memcpy(m_data + m_used, bytes, n);
    m_used += n;
  }
  uint64_t BitPosition() const { return 8 * static_cast<uint64_t>(m_used) + m_count; }
  size_t Used() const { return m_used; }

 private:
  std::vector<uint8_t>& m_out;
  uint8_t* m_data;
  size_t m_used;
  uint64_t m_acc = 0;
  int m_count = 0;
};

// Code lengths of at most `limit` bits with the smallest coded size for the
// given frequencies (package-merge). Unused symbols get no code; at least two
// symbols always get one, so that every code is complete, as decoders want.
class CodeLengthBuilder {
 public:
  void Build(const uint32_t* freq, int n, int limit, uint8_t* lengths) {
    std::fill(lengths, lengths + n, 0);
    int used = 0;
    for (int s = 0; s < n; ++s)
      if (freq[s]) m_order[used++] = s;
    if (used < 2) {
      const int first = used ? m_order[0] : 0;
      lengths[first] = 1;
      lengths[first ? 0 : 1] = 1;
      return;
    }
    std::sort(m_order, m_order + used,
              [freq](int a, int b) { return freq[a] != freq[b] ? freq[a] < freq[b] : a < b; });
    for (int t = 0; t < used; ++t) m_levels[0][t] = {freq[m_order[t]], true};
    m_sizes[0] = used;
    for (int k = 1; k < limit; ++k) MergeLevel(freq, used, k);
    // The cheapest 2 x used - 2 items of the last level; every leaf among the
    // chosen items, directly or inside a chosen package, adds a bit to its code.
    int take = 2 * used - 2;
    for (int k = limit - 1; k >= 0 && take > 0; --k) {
      int leaves = 0;
      for (int t = 0; t < take; ++t) leaves += m_levels[k][t].leaf;
      for (int t = 0; t < leaves; ++t) ++lengths[m_order[t]];
      take = 2 * (take - leaves);
    }
  }

 private:
  struct Item {
    uint64_t weight;
    bool leaf;
  };
  static constexpr int kMaxSymbols = kFixedLiteralSymbols;

  // Level k: the leaves merged with the pairs of level k - 1, by weight.
  void MergeLevel(const uint32_t* freq, int used, int k) {
    const Item* prior = m_levels[k - 1];
    const int packages = m_sizes[k - 1] / 2;
    Item* level = m_levels[k];
    int size = 0, leaf = 0, package = 0;
    while (leaf < used || package < packages) {
      const uint64_t packageWeight =
          package < packages ? prior[2 * package].weight + prior[2 * package + 1].weight
                             : UINT64_MAX;
      if (leaf < used && freq[m_order[leaf]] <= packageWeight) {
        level[size++] = {freq[m_order[leaf++]], true};
      } else {
        level[size++] = {packageWeight, false};
        ++package;
      }
    }
    m_sizes[k] = size;
  }

  int m_order[kMaxSymbols];
  Item m_levels[kMaxCodeBits][2 * kMaxSymbols];
  int m_sizes[kMaxCodeBits];
};

// The header of a dynamic block: the two codes and the run-length coded
// list of their code lengths under the code-length code.
struct DynamicCodes {
  uint8_t literalLength[kLiteralLengthSymbols];
  uint16_t literal[kLiteralLengthSymbols];
  uint8_t distanceLength[kDistanceSymbols];
  uint16_t distance[kDistanceSymbols];
  int literalCount = 0;   // HLIT + 257
  int distanceCount = 0;  // HDIST + 1
  int orderCount = 0;     // HCLEN + 4
  uint8_t runs[kLiteralLengthSymbols + kDistanceSymbols];  // code-length symbols
  uint8_t runExtra[kLiteralLengthSymbols + kDistanceSymbols];
  int runCount = 0;
  uint8_t codeLengthLength[kCodeLengthSymbols];
  uint16_t codeLength[kCodeLengthSymbols];
};

constexpr int RunExtraBits(int symbol) { return symbol == 16 ? 2 : (symbol == 17 ? 3 : 7); }

// One LZ77 symbol: a literal byte (distance 0) or a match.
struct LzSymbol {
  uint16_t value;  // the byte, or the match length
  uint16_t distance;
};

// Gathers the LZ77 symbols of a block with their frequencies and writes the
// block in whichever form is smallest. Codes fitted to each block (dynamic
// Huffman) make image data far smaller than the fixed codes; fixed codes
// still win on tiny blocks, which need no code tables, and stored blocks on
// incompressible data.
class BlockEncoder {
 public:
  BlockEncoder(const uint8_t* data, BitSink& bits) : m_data(data), m_bits(bits) {}
  bool Init() {
    m_symbols.reset(new (std::nothrow) LzSymbol[kBlockSymbols]);
    return m_symbols != nullptr;
  }
  // The Add calls return false when memory for the output runs out.
  bool AddLiteral(uint8_t byte) {
    if (m_count == kBlockSymbols && !Flush(false)) return false;
    m_symbols[m_count++] = {byte, 0};
    ++m_literalFreq[byte];
    ++m_bytes;
    return true;
  }
  bool AddMatch(size_t length, size_t distance) {
    if (m_count == kBlockSymbols && !Flush(false)) return false;
    m_symbols[m_count++] = {static_cast<uint16_t>(length), static_cast<uint16_t>(distance)};
    ++m_literalFreq[257 + LengthSymbol(length)];
    ++m_distanceFreq[DistanceSymbol(static_cast<uint32_t>(distance))];
    m_bytes += length;
    return true;
  }
  // Writes the gathered symbols as one block and starts the next.
  bool Flush(bool final) {
    ++m_literalFreq[kEndOfBlock];
    BuildDynamic();
    const uint64_t extra = ExtraBits();
    const uint64_t dynamicBits = 3 + HeaderBits() +
                                 CodedBits(m_dynamic.literalLength, m_dynamic.distanceLength) +
                                 extra;
    const FixedCodes& fixed = Fixed();
    const uint64_t fixedBits = 3 + CodedBits(fixed.literalLength, fixed.distanceLength) + extra;
    const uint64_t storedBits = StoredBits();
    const uint64_t bits = std::min({dynamicBits, fixedBits, storedBits});
    if (!m_bits.Reserve(bits)) return false;
    if (bits == storedBits) {
      WriteStored(final);
    } else if (bits == fixedBits) {
      m_bits.Put(final ? 3 : 2, 3);  // BTYPE 01
      WriteSymbols(fixed.literal, fixed.literalLength, fixed.distance, fixed.distanceLength);
    } else {
      m_bits.Put(final ? 5 : 4, 3);  // BTYPE 10
      WriteHeader();
      WriteSymbols(m_dynamic.literal, m_dynamic.literalLength, m_dynamic.distance,
                   m_dynamic.distanceLength);
    }
    m_blockStart += m_bytes;
    m_bytes = 0;
    m_count = 0;
    std::fill(std::begin(m_literalFreq), std::end(m_literalFreq), 0);
    std::fill(std::begin(m_distanceFreq), std::end(m_distanceFreq), 0);
    return true;
  }

 private:
  void BuildDynamic() {
    DynamicCodes& d = m_dynamic;
    m_lengths.Build(m_literalFreq, kLiteralLengthSymbols, kMaxCodeBits, d.literalLength);
    m_lengths.Build(m_distanceFreq, kDistanceSymbols, kMaxCodeBits, d.distanceLength);
    AssignCodes(d.literalLength, kLiteralLengthSymbols, d.literal);
    AssignCodes(d.distanceLength, kDistanceSymbols, d.distance);
    d.literalCount = kLiteralLengthSymbols;
    while (d.literalCount > 257 && !d.literalLength[d.literalCount - 1]) --d.literalCount;
    d.distanceCount = kDistanceSymbols;
    while (d.distanceCount > 1 && !d.distanceLength[d.distanceCount - 1]) --d.distanceCount;
    uint8_t all[kLiteralLengthSymbols + kDistanceSymbols];
    std::copy(d.literalLength, d.literalLength + d.literalCount, all);
    std::copy(d.distanceLength, d.distanceLength + d.distanceCount, all + d.literalCount);
    RunLengthCode(all, d.literalCount + d.distanceCount);
    uint32_t freq[kCodeLengthSymbols] = {};
    for (int r = 0; r < d.runCount; ++r) ++freq[d.runs[r]];
    m_lengths.Build(freq, kCodeLengthSymbols, kMaxCodeLengthBits, d.codeLengthLength);
    AssignCodes(d.codeLengthLength, kCodeLengthSymbols, d.codeLength);
    d.orderCount = kCodeLengthSymbols;
    while (d.orderCount > 4 && !d.codeLengthLength[kCodeLengthOrder[d.orderCount - 1]])
      --d.orderCount;
  }

  // Code lengths as symbols 0-15, 16 (repeat the previous 3-6 times),
  // 17 (3-10 zeros) and 18 (11-138 zeros).
  void RunLengthCode(const uint8_t* lengths, int n) {
    DynamicCodes& d = m_dynamic;
    d.runCount = 0;
    auto put = [&d](int symbol, int extra) {
      d.runs[d.runCount] = static_cast<uint8_t>(symbol);
      d.runExtra[d.runCount++] = static_cast<uint8_t>(extra);
    };
    for (int i = 0; i < n;) {
      const uint8_t v = lengths[i];
      int run = 1;
      while (i + run < n && lengths[i + run] == v) ++run;
      i += run;
      if (v == 0) {
        for (; run >= 11; run -= std::min(run, 138)) put(18, std::min(run, 138) - 11);
        if (run >= 3) put(17, run - 3), run = 0;
      } else {
        put(v, 0);
        for (--run; run >= 3; run -= std::min(run, 6)) put(16, std::min(run, 6) - 3);
      }
      for (; run > 0; --run) put(v, 0);
    }
  }

  uint64_t HeaderBits() const {
    const DynamicCodes& d = m_dynamic;
    uint64_t bits = 5 + 5 + 4 + 3 * static_cast<uint64_t>(d.orderCount);
    for (int r = 0; r < d.runCount; ++r) {
      bits += d.codeLengthLength[d.runs[r]];
      if (d.runs[r] >= 16) bits += RunExtraBits(d.runs[r]);
    }
    return bits;
  }

  uint64_t CodedBits(const uint8_t* literalLength, const uint8_t* distanceLength) const {
    uint64_t bits = 0;
    for (int s = 0; s < kLiteralLengthSymbols; ++s)
      bits += static_cast<uint64_t>(m_literalFreq[s]) * literalLength[s];
    for (int s = 0; s < kDistanceSymbols; ++s)
      bits += static_cast<uint64_t>(m_distanceFreq[s]) * distanceLength[s];
    return bits;
  }

  uint64_t ExtraBits() const {
    uint64_t bits = 0;
    for (int s = 0; s < 29; ++s) bits += static_cast<uint64_t>(m_literalFreq[257 + s]) * kLengthExtra[s];
    for (int s = 0; s < kDistanceSymbols; ++s)
      bits += static_cast<uint64_t>(m_distanceFreq[s]) * kDistanceExtra[s];
    return bits;
  }

  // Stored blocks hold at most 65535 bytes each; each starts with its 3
  // header bits, padding to a byte boundary and LEN, NLEN.
  uint64_t StoredBits() const {
    const uint64_t chunks = m_bytes ? (m_bytes + kMaxStoredChunk - 1) / kMaxStoredChunk : 1;
    const uint64_t start = m_bits.BitPosition();
    const uint64_t firstHeader = ((start + 3 + 7) & ~uint64_t{7}) - start + 32;
    return firstHeader + (chunks - 1) * (8 + 32) + 8 * m_bytes;
  }

  void WriteStored(bool final) {
    const uint8_t* p = m_data + m_blockStart;
    uint64_t left = m_bytes;
    do {
      const uint64_t chunk = std::min(left, kMaxStoredChunk);
      left -= chunk;
      m_bits.Put(final && !left ? 1 : 0, 3);  // BTYPE 00
      const uint8_t lengths[4] = {static_cast<uint8_t>(chunk), static_cast<uint8_t>(chunk >> 8),
                                  static_cast<uint8_t>(~chunk), static_cast<uint8_t>(~chunk >> 8)};
      m_bits.PutBytes(lengths, 4);
      m_bits.PutBytes(p, chunk);
      p += chunk;
    } while (left);
  }

  void WriteHeader() {
    const DynamicCodes& d = m_dynamic;
    m_bits.Put(d.literalCount - 257, 5);
    m_bits.Put(d.distanceCount - 1, 5);
    m_bits.Put(d.orderCount - 4, 4);
    for (int k = 0; k < d.orderCount; ++k) m_bits.Put(d.codeLengthLength[kCodeLengthOrder[k]], 3);
    for (int r = 0; r < d.runCount; ++r) {
      const int symbol = d.runs[r];
      m_bits.Put(d.codeLength[symbol], d.codeLengthLength[symbol]);
      if (symbol >= 16) m_bits.Put(d.runExtra[r], RunExtraBits(symbol));
    }
  }

  void WriteSymbols(const uint16_t* literal, const uint8_t* literalLength,
                    const uint16_t* distance, const uint8_t* distanceLength) {
    for (size_t k = 0; k < m_count; ++k) {
      const LzSymbol s = m_symbols[k];
      if (!s.distance) {
        m_bits.Put(literal[s.value], literalLength[s.value]);
        continue;
      }
      const int ls = LengthSymbol(s.value);
      m_bits.Put(literal[257 + ls], literalLength[257 + ls]);
      if (kLengthExtra[ls]) m_bits.Put(s.value - kLengthBase[ls], kLengthExtra[ls]);
      const int ds = DistanceSymbol(s.distance);
      m_bits.Put(distance[ds], distanceLength[ds]);
      if (kDistanceExtra[ds]) m_bits.Put(s.distance - kDistanceBase[ds], kDistanceExtra[ds]);
    }
    m_bits.Put(literal[kEndOfBlock], literalLength[kEndOfBlock]);
  }

  const uint8_t* m_data;
  BitSink& m_bits;
  std::unique_ptr<LzSymbol[]> m_symbols;
  size_t m_count = 0;
  uint64_t m_blockStart = 0;  // input offset of the block's first byte
  uint64_t m_bytes = 0;       // input bytes the block covers
  uint32_t m_literalFreq[kLiteralLengthSymbols] = {};
  uint32_t m_distanceFreq[kDistanceSymbols] = {};
  DynamicCodes m_dynamic;
  CodeLengthBuilder m_lengths;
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
  // Starts loading a chain that is about to be searched: chains are spread
  // over far more memory than the caches hold.
  void Prefetch(uint32_t chain) const {
    __builtin_prefetch(&m_counts[chain]);
    __builtin_prefetch(Begin(chain));
    __builtin_prefetch(Begin(chain) + 8);
  }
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

// The longest match for position i among its chain, the most recent position
// winning ties; 0 when none reaches `minimum` bytes. Chains hold positions in
// ascending order, so the scan runs newest first and stops at the first one
// outside the window.
size_t FindMatch(const uint8_t* data, size_t n, size_t i, const HashChains& chains,
                 uint32_t chain, size_t minimum, size_t& bestPosition) {
  const size_t limit = n - i < kMaxMatch ? n - i : kMaxMatch;
  if (limit < minimum) return 0;
  size_t best = minimum - 1;
  for (const size_t* p = chains.End(chain); p != chains.Begin(chain);) {
    const size_t candidate = *--p;
    if (i - candidate >= kWindow) break;
    // A candidate longer than `best` must agree at byte `best`; test that first.
    if (data[candidate + best] != data[i + best]) continue;
    const size_t length = MatchLength(data + candidate, data + i, limit);
    if (length > best) {
      best = length;
      bestPosition = candidate;
      if (best == limit) break;
    }
  }
  return best >= minimum ? best : 0;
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

// Cuts the data into literals and matches for the block encoder; false when
// cancelled or out of memory.
bool ParseMatches(const uint8_t* data, size_t n, HashChains& chains, BlockEncoder& blocks,
                  DeflateProgress& progress) {
  size_t i = 0;
  // The lazy check's search at i + 1, reused when the match at i is dropped.
  size_t nextLength = 0, nextPosition = 0;
  // i + 3 < n, not i < n - 3: the latter wraps for inputs under 3 bytes.
  uint32_t chain = n > 3 ? HashAt(data) : 0;
  while (i + 3 < n) {
    if (progress.Canceled(i)) return false;
    const uint32_t nextChain = HashAt(data + i + 1);
    chains.Prefetch(nextChain);
    size_t position = nextPosition;
    size_t best = nextLength ? nextLength : FindMatch(data, n, i, chains, chain, kMinMatch, position);
    chains.Append(chain, i);
    // Lazy matching: a longer match at i + 1 is worth a literal here.
    nextLength = 0;
    if (best) {
      nextLength = FindMatch(data, n, i + 1, chains, nextChain, best + 1, nextPosition);
      if (nextLength) best = 0;
    }
    if (!best) {
      if (!blocks.AddLiteral(data[i])) return false;
      ++i;
      chain = nextChain;
      continue;
    }
    if (!blocks.AddMatch(best, i - position)) return false;
    // The positions inside the match join the chains too: repeats of them
    // are common in flat and smooth images.
    const size_t end = i + best;
    for (++i; i < end && i + 3 < n; ++i) chains.Append(HashAt(data + i), i);
    i = end;
    if (i + 3 < n) chain = HashAt(data + i);
  }
  for (; i < n; ++i) {
    if (!blocks.AddLiteral(data[i])) return false;
  }
  return true;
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
  try {
    zlib.resize(2 + length / 2 + 64);  // grown further by the bit sink as needed
  } catch (const std::exception&) {
    return false;
  }
  zlib[0] = 0x78;
  zlib[1] = 0x5E;
  BitSink bits(zlib, 2);
  std::unique_ptr<BlockEncoder> blocks(new (std::nothrow) BlockEncoder(data, bits));
  DeflateProgress progress(job, length);
  if (!blocks || !blocks->Init() || !ParseMatches(data, length, chains, *blocks, progress) ||
      !blocks->Flush(true) || !bits.Reserve(32)) {
    zlib.clear();
    return false;
  }
  const uint32_t adler = Adler32(data, length);
  const uint8_t checksum[4] = {static_cast<uint8_t>(adler >> 24), static_cast<uint8_t>(adler >> 16),
                               static_cast<uint8_t>(adler >> 8), static_cast<uint8_t>(adler)};
  bits.PutBytes(checksum, 4);
  zlib.resize(bits.Used());
  return true;
}
