/*
 * Builds mutated inputs from seed inputs, with its choices drawn from the generator the caller
 * passes in. Make copies a seed, lets MutateOnce change the copy in place a number of times, then
 * cuts it to the size limit. Equal seeds, tokens and generator state give equal output, so the
 * order and number of draws are part of the result: adding, removing or reordering one changes
 * what a given state produces from there on.
 */
#include "fuzz/FuzzMutator.h"

#include <algorithm>

namespace {

// Values at the edges of the integer types and the sizes readers check.
const uint64_t kInterestingWords[] = {0,          1,          2,          7,          8,
                                      0x7f,       0x80,       0xff,       0x100,      0x3fff,
                                      0x4000,     0x7fff,     0x8000,     0x8001,     0xffff,
                                      0x10000,    26000,      32768,      32769,      65535,
                                      0x7fffffff, 0x80000000, 0xffffffff, 0xfffffffe, 16222222,
                                      16711682};

// Kept as text because several fit no integer type: 18446744073709551616 is 2^64, one more than a
// uint64_t holds, and 3.5e38 lies above the largest finite float.
const char* const kInterestingNumbers[] = {
    "0",          "-1",         "1",          "4294967295",           "4294967296",
    "2147483647", "2147483648", "-2147483649", "18446744073709551616", "1e38",
    "3.5e38",     "-3.5e38",    "1e-45",      "nan",                  "inf",
    "-inf",       "0x",         "0xffffffff", "99999999999999999999999999", "-0"};

// Accepts negative char values too, for which std::isdigit would be undefined; mutated bytes can
// have them.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// A SplitMix64 step: the state only advances by an odd constant, and a copy of it is scrambled for
// the result. The unsigned overflow wraps on purpose.
uint64_t RFuzzRandom::Next() {
  uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// A zero bound gives 0 without a division by zero and without advancing the state. That 0 is no
// valid index into an empty container, so callers check for emptiness first.
uint64_t RFuzzRandom::Below(uint64_t bound) { return bound == 0 ? 0 : Next() % bound; }

uint64_t FuzzMix(uint64_t value) {
  RFuzzRandom random(value);
  return random.Next();
}

// 64-bit FNV-1a. The unsigned char keeps bytes from 0x80 up from being sign-extended into the high
// bits of the hash.
uint64_t FuzzHash(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ULL;
  return hash;
}

RFuzzMutator::RFuzzMutator(const std::vector<FuzzBytes>& seeds,
                           const std::vector<std::string>& tokens, bool textual)
    : m_seeds(seeds), m_tokens(tokens), m_textual(textual) {}

FuzzBytes RFuzzMutator::Make(RFuzzRandom& random) const {
  FuzzBytes data = m_seeds.empty() ? FuzzBytes() : m_seeds[random.Below(m_seeds.size())];
  // Often one mutation (a structured text survives it more often than not),
  // else a few, now and then many.
  size_t count = random.OneIn(2) ? 1 : 1 + random.Below(4);
  // Adds 0 to 15, so the count runs from 1 to 4 + 15 = 19.
  if (random.OneIn(8)) count += random.Below(16);
  for (size_t i = 0; i < count; ++i) MutateOnce(data, random);
  // The inserting mutations can pass the limit, since even a single copy may not fit; the cut here
  // enforces it.
  if (data.size() > kMaxSize) data.resize(kMaxSize);
  return data;
}

void RFuzzMutator::MutateOnce(FuzzBytes& data, RFuzzRandom& random) const {
  // Bit flips and token insertion hold two cases each and so come up twice as often. Without
  // m_textual the draw stops at 9, which keeps ReplaceNumber out of binary formats; a new case
  // needs both bounds raised.
  switch (random.Below(m_textual ? 11 : 10)) {
    case 0:
    case 1: FlipBits(data, random); break;
    case 2: SetInteresting(data, random); break;
    case 3: Truncate(data, random); break;
    case 4: EraseRange(data, random); break;
    case 5: InsertRandom(data, random); break;
    case 6:
    case 7: InsertToken(data, random); break;
    case 8: RepeatChunk(data, random); break;
    case 9: Splice(data, random); break;
    default: ReplaceNumber(data, random); break;
  }
}

void RFuzzMutator::FlipBits(FuzzBytes& data, RFuzzRandom& random) const {
  if (data.empty()) return;
  const size_t flips = 1 + random.Below(random.OneIn(4) ? 32 : 3);
  for (size_t i = 0; i < flips; ++i) {
    // The same bit can be drawn twice and flip back, so the data may end up unchanged.
    data[random.Below(data.size())] ^= static_cast<char>(1u << random.Below(8));
  }
}

void RFuzzMutator::SetInteresting(FuzzBytes& data, RFuzzRandom& random) const {
  if (data.empty()) return;
  const uint64_t value = kInterestingWords[random.Below(std::size(kInterestingWords))];
  const size_t width = size_t{1} << random.Below(3);  // 1, 2 or 4 bytes
  // Without this check the unsigned subtraction below would wrap and the write would run past the
  // end.
  if (data.size() < width) return;
  const size_t at = random.Below(data.size() - width + 1);
  const bool bigEndian = random.OneIn(2);
  for (size_t i = 0; i < width; ++i) {
    // With 0x8001 and width 2, big-endian order writes 80 01 and little-endian 01 80. Higher bytes
    // are dropped: 0x10000 in two bytes writes zeros.
    const size_t shift = 8 * (bigEndian ? width - 1 - i : i);
    data[at + i] = static_cast<char>((value >> shift) & 0xff);
  }
}

void RFuzzMutator::Truncate(FuzzBytes& data, RFuzzRandom& random) const {
  // The new length is below the old one, so at least one byte goes and the data may become empty
  // for the next mutation.
  if (!data.empty()) data.resize(random.Below(data.size()));
}

void RFuzzMutator::EraseRange(FuzzBytes& data, RFuzzRandom& random) const {
  if (data.empty()) return;
  const size_t at = random.Below(data.size());
  // Stays inside the data: with 10 bytes and at = 7, the length is 1 to 3.
  const size_t length = 1 + random.Below(std::min<size_t>(data.size() - at, 64));
  data.erase(at, length);
}

void RFuzzMutator::InsertRandom(FuzzBytes& data, RFuzzRandom& random) const {
  const size_t at = random.Below(data.size() + 1);
  const size_t length = 1 + random.Below(16);
  FuzzBytes bytes;
  for (size_t i = 0; i < length; ++i) bytes += static_cast<char>(random.Below(256));
  data.insert(at, bytes);
}

// A token of the target's grammar, now and then repeated thousands of
// times: costs that grow faster than the input show up as hangs.
void RFuzzMutator::InsertToken(FuzzBytes& data, RFuzzRandom& random) const {
  if (m_tokens.empty()) return InsertRandom(data, random);
  const std::string& token = m_tokens[random.Below(m_tokens.size())];
  size_t repeat = 1;
  // Gives 1000 to 30999 copies, or up to 120999 in a quarter of these cases.
  if (random.OneIn(16)) repeat = 1000 + random.Below(random.OneIn(4) ? 120000 : 30000);
  else if (random.OneIn(4)) repeat = 2 + random.Below(8);
  if (token.empty() || data.size() + token.size() * repeat > kMaxSize) repeat = 1;
  FuzzBytes bytes;
  bytes.reserve(token.size() * repeat);
  for (size_t i = 0; i < repeat; ++i) bytes += token;
  // The end often: an unclosed construct there runs to the end of input.
  const size_t at = random.OneIn(4) ? data.size() : random.Below(data.size() + 1);
  data.insert(at, bytes);
}

void RFuzzMutator::RepeatChunk(FuzzBytes& data, RFuzzRandom& random) const {
  if (data.empty()) return;
  const size_t from = random.Below(data.size());
  const size_t length = 1 + random.Below(std::min<size_t>(data.size() - from, 256));
  // A copy, so the chunk stays intact when the insertion lands inside its own source range.
  const FuzzBytes chunk = data.substr(from, length);
  size_t repeat = random.OneIn(8) ? 2 + random.Below(2000) : 1;
  if (data.size() + chunk.size() * repeat > kMaxSize) repeat = 1;
  FuzzBytes bytes;
  for (size_t i = 0; i < repeat; ++i) bytes += chunk;
  data.insert(random.Below(data.size() + 1), bytes);
}

// Part of another seed: its head before our tail, or a piece inserted.
void RFuzzMutator::Splice(FuzzBytes& data, RFuzzRandom& random) const {
  if (m_seeds.empty()) return;
  const FuzzBytes& other = m_seeds[random.Below(m_seeds.size())];
  if (other.empty()) return;
  if (random.OneIn(2)) {
    const size_t head = random.Below(other.size() + 1);
    const size_t tail = random.Below(data.size() + 1);
    // Either part may be empty. With other "abcdef", head 2, data "12345" and tail 3, the result
    // is "ab45".
    data = other.substr(0, head) + data.substr(tail);
  } else {
    const size_t from = random.Below(other.size());
    const size_t length = 1 + random.Below(std::min<size_t>(other.size() - from, 512));
    data.insert(random.Below(data.size() + 1), other.substr(from, length));
  }
}

// Text formats: a run of digits becomes a number at some edge.
void RFuzzMutator::ReplaceNumber(FuzzBytes& data, RFuzzRandom& random) const {
  const std::string number = kInterestingNumbers[random.Below(std::size(kInterestingNumbers))];
  if (data.empty()) {
    data = number;
    return;
  }
  size_t at = random.Below(data.size());
  size_t tries = 0;
  while (!IsDigit(data[at]) && tries++ < data.size()) at = (at + 1) % data.size();
  if (!IsDigit(data[at])) {
    // Without a digit the search has wrapped once around, back to its random start, and the number
    // goes in there.
    data.insert(at, number);
    return;
  }
  // Widens to the whole run including dots, so "x=1.25;" can become "x=nan;". A leading sign stays
  // in place: "-12" with "-1" gives "--1".
  size_t start = at, end = at;
  while (start > 0 && (IsDigit(data[start - 1]) || data[start - 1] == '.')) --start;
  while (end < data.size() && (IsDigit(data[end]) || data[end] == '.')) ++end;
  data.replace(start, end - start, number);
}
