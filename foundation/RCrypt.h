#pragma once
// File digests and data protection. Digests read files in 64 KiB chunks and
// keep constant memory; protected data is AES-256-CBC ciphertext followed by
// the 32-byte key and the 16-byte IV that made it (the form saved sessions are
// stored in, so it must not change).
#include <cstddef>
#include <string>

class RCrypt {
 public:
  static constexpr size_t kKeyLength = 32;
  static constexpr size_t kIVLength = 16;

  // Two lower-case hex digits per byte.
  static std::string BytesToHex(const unsigned char* bytes, size_t count);

  // 32 lower-case hex digits of the file's MD5; empty for an empty, missing
  // or unreadable file.
  static std::string FileMD5Hex(const std::u16string& path);
  // The same for bytes in memory (empty for none): a file read whole is
  // checked in the very bytes that will be used.
  static std::string MD5Hex(const unsigned char* data, size_t size);
  // Dropbox's content_hash: SHA-256 over the SHA-256 digests of the file's
  // 4 MiB blocks, 64 lower-case hex digits; empty as FileMD5Hex.
  static std::string DropboxContentHash(const std::u16string& path);

  // Random bytes none of which is zero; false when the generator fails.
  static bool RandomBytesNonZero(unsigned char* buffer, size_t length);
  // AES-256-CBC with PKCS#7 padding. `out` must hold length + 16 bytes.
  // The number of bytes written, 0 on any failure.
  static int AESEncrypt(const unsigned char* input, size_t length, const unsigned char* key,
                        const unsigned char* iv, unsigned char* out);
  static int AESDecrypt(const unsigned char* input, size_t length, const unsigned char* key,
                        const unsigned char* iv, unsigned char* out);

  // Protects non-empty bytes with a fresh key and IV; `out` is replaced only
  // on success.
  static bool Encrypt(const std::string& plaintext, std::string& out);
  // Opens protected data; false (output untouched) for damaged or short input.
  static bool Decrypt(const std::string& data, std::string& out);
};
