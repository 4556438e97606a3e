/*
 * Hashes files and memory through OpenSSL digests and seals short byte strings with AES-256-CBC.
 * File digests pull chunks from ChunkReader into a digest context, finish it and turn the result
 * into hex; an empty string stands for failure as well as for empty input. Encrypt draws a key and
 * IV, runs the cipher and appends both to the ciphertext, and Decrypt finds them again by counting
 * back from the end. The two share RunCipher, where 0 means failure. No state outlives a call, and
 * the contexts and the file descriptor are released by their owners on every return path.
 */
#include "foundation/RCrypt.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>

#include "foundation/RStringUtils.h"

namespace {
constexpr size_t kChunk = 65536;
// The block size is part of the hash definition: another value gives different hashes for files
// longer than the smaller of the two sizes.
constexpr uint64_t kDropboxBlock = 4 * 1024 * 1024;

// One open file read in chunks. Emptiness is decided by the first read, not
// by a reported size, so no size truncation can make a file look empty.
class ChunkReader {
 public:
  // Neither step throws when it fails: open leaves -1 and the nothrow allocation leaves null.
  // IsOpen tests both, so it must be asked before the first Read.
  explicit ChunkReader(const std::u16string& path)
      : m_fd(open(RStringUtils::ToUTF8(path).c_str(), O_RDONLY | O_CLOEXEC)),
        m_buffer(new (std::nothrow) unsigned char[kChunk]) {}
  ~ChunkReader() {
    if (m_fd >= 0) close(m_fd);
  }
  // A copy would close the same descriptor a second time.
  ChunkReader(const ChunkReader&) = delete;
  ChunkReader& operator=(const ChunkReader&) = delete;

  bool IsOpen() const { return m_fd >= 0 && m_buffer; }
  const unsigned char* Data() const { return m_buffer.get(); }
  // Read returns 0 both at the end and on an error, so a caller must ask this after its loop
  // before it trusts the digest.
  bool Failed() const { return m_failed; }

  // Reads up to `limit` (at most one chunk) bytes; 0 at the end or on error.
  size_t Read(size_t limit = kChunk) {
    if (limit > kChunk) limit = kChunk;
    // A read interrupted by a signal is repeated; other errors set the flag and end the loop. The
    // result may be shorter than the limit without the file being at its end.
    for (;;) {
      ssize_t n = read(m_fd, m_buffer.get(), limit);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) {
        m_failed = true;
        return 0;
      }
    }
  }

 private:
  int m_fd;
  std::unique_ptr<unsigned char[]> m_buffer;
  bool m_failed = false;
};

struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// Null when either the allocation or the initialisation fails, so callers have one pointer to
// test.
MdCtx NewDigest(const EVP_MD* md) {
  MdCtx ctx(EVP_MD_CTX_new());
  if (ctx && EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) ctx.reset();
  return ctx;
}

// Ends the context: it takes no more data afterwards. The digest buffer must hold EVP_MAX_MD_SIZE
// bytes, and length receives the number really used.
bool FinishDigest(EVP_MD_CTX* ctx, unsigned char* digest, unsigned int* length) {
  return EVP_DigestFinal_ex(ctx, digest, length) == 1;
}

// Shared by both directions; update handles the whole input and final adds the padding or checks
// and strips it. Encrypting 10 bytes writes nothing in update and one 16-byte block in final, so
// the result is 16.
int RunCipher(bool encrypt, const unsigned char* input, size_t length, const unsigned char* key,
              const unsigned char* iv, unsigned char* out) {
  // OpenSSL counts in int. The margin of 32 keeps the length plus a padding block, and so the
  // returned sum, within int.
  if (!input || !key || !iv || !out || length > static_cast<size_t>(INT_MAX - 32)) return 0;
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return 0;
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1)
    return 0;
  int written = 0;
  if (EVP_CipherUpdate(ctx.get(), out, &written, input, static_cast<int>(length)) != 1) return 0;
  int tail = 0;
  // The tail goes directly behind what update wrote. When decrypting, a wrong padding shows up
  // only here, after out has already received bytes.
  if (EVP_CipherFinal_ex(ctx.get(), out + written, &tail) != 1) return 0;
  return written + tail;
}
}  // namespace

std::string RCrypt::BytesToHex(const unsigned char* bytes, size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    // High half first: 0xAF gives index 10, 'a', then index 15, 'f'.
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15];
  }
  return hex;
}

std::string RCrypt::FileMD5Hex(const std::u16string& path) {
  ChunkReader reader(path);
  if (!reader.IsOpen()) return {};
  MdCtx ctx = NewDigest(EVP_md5());
  if (!ctx) return {};
  uint64_t total = 0;
  for (size_t n; (n = reader.Read()) > 0; total += n) {
    if (EVP_DigestUpdate(ctx.get(), reader.Data(), n) != 1) return {};
  }
  // MD5 of no bytes is a valid digest, so the empty file is ruled out by the count. A read error
  // after some chunks also lands here, which keeps the digest of a partial file from being
  // returned.
  if (total == 0 || reader.Failed()) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!FinishDigest(ctx.get(), digest, &length)) return {};
  return BytesToHex(digest, length);
}

std::string RCrypt::MD5Hex(const unsigned char* data, size_t size) {
  if (data == nullptr || size == 0) return {};
  MdCtx ctx = NewDigest(EVP_md5());
  if (!ctx || EVP_DigestUpdate(ctx.get(), data, size) != 1) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!FinishDigest(ctx.get(), digest, &length)) return {};
  return BytesToHex(digest, length);
}

// Each pass of the outer loop hashes one block and feeds its raw digest, not its hex text, to the
// outer hash. A 5 MiB file makes one pass of 4 MiB, one of 1 MiB and a last one that reads nothing
// and ends the loop.
std::string RCrypt::DropboxContentHash(const std::u16string& path) {
  ChunkReader reader(path);
  if (!reader.IsOpen()) return {};
  MdCtx outer = NewDigest(EVP_sha256());
  if (!outer) return {};
  uint64_t total = 0;
  for (;;) {
    MdCtx block = NewDigest(EVP_sha256());
    if (!block) return {};
    // Reads stop exactly at the block boundary, so short reads cannot shift
    // the 4 MiB blocks the published algorithm expects.
    uint64_t taken = 0;
    for (size_t n; taken < kDropboxBlock &&
                   (n = reader.Read(static_cast<size_t>(kDropboxBlock - taken))) > 0;
         taken += n) {
      if (EVP_DigestUpdate(block.get(), reader.Data(), n) != 1) return {};
    }
    if (reader.Failed()) return {};
    // A file whose size is a multiple of the block size ends here too; feeding the digest of an
    // empty block to the outer hash would change the result.
    if (taken == 0) break;
    total += taken;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!FinishDigest(block.get(), digest, &length) ||
        EVP_DigestUpdate(outer.get(), digest, length) != 1)
      return {};
  }
  if (total == 0) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!FinishDigest(outer.get(), digest, &length)) return {};
  return BytesToHex(digest, length);
}

bool RCrypt::RandomBytesNonZero(unsigned char* buffer, size_t length) {
  // RAND_bytes takes its count as an int.
  if (length > static_cast<size_t>(INT_MAX)) return false;
  if (length == 0) return true;
  if (RAND_bytes(buffer, static_cast<int>(length)) != 1) return false;
  for (size_t i = 0; i < length; ++i) {
    if (buffer[i] != 0) continue;
    unsigned char again = 0;
    // A zero byte is drawn again once; if that draw fails or is zero too, 'a' takes its place, so
    // the loop ends after one pass with no zero left.
    buffer[i] = (RAND_bytes(&again, 1) == 1 && again != 0) ? again : 'a';
  }
  return true;
}

int RCrypt::AESEncrypt(const unsigned char* input, size_t length, const unsigned char* key,
                       const unsigned char* iv, unsigned char* out) {
  return RunCipher(true, input, length, key, iv, out);
}

int RCrypt::AESDecrypt(const unsigned char* input, size_t length, const unsigned char* key,
                       const unsigned char* iv, unsigned char* out) {
  return RunCipher(false, input, length, key, iv, out);
}

bool RCrypt::Encrypt(const std::string& plaintext, std::string& out) {
  if (plaintext.empty()) return false;
  unsigned char key[kKeyLength];
  unsigned char iv[kIVLength];
  if (!RandomBytesNonZero(key, sizeof key) || !RandomBytesNonZero(iv, sizeof iv)) return false;
  // Padding adds 1 to 16 bytes, so the room of 32 extra bytes covers the 16 that AESEncrypt asks
  // for.
  std::string cipher(plaintext.size() + kKeyLength, '\0');
  int n = AESEncrypt(reinterpret_cast<const unsigned char*>(plaintext.data()), plaintext.size(),
                     key, iv, reinterpret_cast<unsigned char*>(cipher.data()));
  if (n <= 0) return false;
  cipher.resize(static_cast<size_t>(n));
  // Key first, then IV: Decrypt relies on this order and on both fixed lengths. 10 bytes of
  // plaintext become 16 + 32 + 16 = 64 bytes.
  cipher.append(reinterpret_cast<const char*>(key), sizeof key);
  cipher.append(reinterpret_cast<const char*>(iv), sizeof iv);
  out.swap(cipher);
  OPENSSL_cleanse(key, sizeof key);
  return true;
}

bool RCrypt::Decrypt(const std::string& data, std::string& out) {
  const size_t n = data.size();
  // At exactly 48 bytes there would be a key and an IV but no ciphertext.
  if (n <= kKeyLength + kIVLength) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  const size_t cipherLength = n - kKeyLength - kIVLength;
  // The buffer is as long as the whole input, 48 bytes more than the ciphertext, which satisfies
  // the 16 spare bytes AESDecrypt needs.
  std::string plain(n, '\0');
  int written = AESDecrypt(bytes, cipherLength, bytes + cipherLength,
                           bytes + cipherLength + kKeyLength,
                           reinterpret_cast<unsigned char*>(plain.data()));
  // Zero can be treated as failure because Encrypt refuses empty plaintext. Part of the plaintext
  // may already be in the buffer, so it is wiped before it is freed.
  if (written <= 0) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return false;
  }
  plain.resize(static_cast<size_t>(written));
  out.swap(plain);
  return true;
}
