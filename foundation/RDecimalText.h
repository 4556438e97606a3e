#pragma once
// Decimal readers in the manner of the C library's strto* family, for the
// stored texts that were always read that way (byte, 64-bit and unsigned
// attributes and settings): leading white space is skipped, one sign is
// taken, digits run to the first other character, nothing readable gives 0.
#include <cstdint>
#include <string>

class RDecimalText {
 public:
  // Clamped to [minimum, maximum].
  static int64_t ReadSigned(const std::u16string& text, int64_t minimum, int64_t maximum);
  // `maximum` is 2^bits - 1. Too large a magnitude gives `maximum`; a '-'
  // negates modulo 2^bits, so "-1" gives `maximum`.
  static uint64_t ReadUnsigned(const std::u16string& text, uint64_t maximum);
};
