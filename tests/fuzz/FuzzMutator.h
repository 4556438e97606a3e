#pragma once
// The input side of the fuzz driver: a seeded random source and the
// mutations that turn a seed into a case (bit flips, interesting values,
// truncations, insertions of tokens and of long repeats, chunk copies and
// splices with another seed). A case depends only on the run's seed, the
// target's name and the case number, so any case can be made again.
// Single-threaded; never fails.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using FuzzBytes = std::string;

// splitmix64: small, fast and good enough to drive mutations.
class RFuzzRandom {
 public:
  explicit RFuzzRandom(uint64_t seed) : m_state(seed) {}
  uint64_t Next();
  // Uniform in [0, bound); 0 for a bound of 0.
  uint64_t Below(uint64_t bound);
  bool OneIn(uint64_t n) { return Below(n) == 0; }

 private:
  uint64_t m_state;
};

// A 64-bit mix of a value, to derive independent streams from one seed.
uint64_t FuzzMix(uint64_t value);
uint64_t FuzzHash(const std::string& text);

class RFuzzMutator {
 public:
  // Inputs never grow beyond this many bytes: in the sanitized debug build
  // a linear pass over a megabyte already nears the time limit, which is
  // there to catch costs that grow faster than the input.
  static constexpr size_t kMaxSize = 1 << 17;

  RFuzzMutator(const std::vector<FuzzBytes>& seeds, const std::vector<std::string>& tokens,
               bool textual);
  virtual ~RFuzzMutator() = default;

  // A case made from a randomly chosen seed by one to a few mutations.
  virtual FuzzBytes Make(RFuzzRandom& random) const;
  // One mutation in place.
  virtual void MutateOnce(FuzzBytes& data, RFuzzRandom& random) const;

 protected:
  void FlipBits(FuzzBytes& data, RFuzzRandom& random) const;
  void SetInteresting(FuzzBytes& data, RFuzzRandom& random) const;
  void Truncate(FuzzBytes& data, RFuzzRandom& random) const;
  void EraseRange(FuzzBytes& data, RFuzzRandom& random) const;
  void InsertRandom(FuzzBytes& data, RFuzzRandom& random) const;
  void InsertToken(FuzzBytes& data, RFuzzRandom& random) const;
  void RepeatChunk(FuzzBytes& data, RFuzzRandom& random) const;
  void Splice(FuzzBytes& data, RFuzzRandom& random) const;
  void ReplaceNumber(FuzzBytes& data, RFuzzRandom& random) const;

  const std::vector<FuzzBytes>& m_seeds;
  const std::vector<std::string>& m_tokens;
  bool m_textual;
};
