#pragma once
// MD5 (RFC 1321) for text digests. File digests use the crypto library.
#include <cstddef>
#include <cstdint>

struct MD5Context {
  uint32_t state[4];
  uint32_t count[2];  // bits processed, low word first
  unsigned char buffer[64];

  void Init();
  void Update(const unsigned char* data, size_t length);
  void Transform(const unsigned char block[64]);
  // Writes the digest, then zeroes the whole context.
  void Final(unsigned char digest[16]);
};
