/*
 * Checks digests, AES and the stored form of encrypted data against values computed by OpenSSL or
 * known beforehand. Bytes from a fixed generator are written to temporary files, and the digest of
 * the same bytes in memory is the answer expected from the file readers. Encrypt's result is first
 * taken apart with AESDecrypt and only then given to Decrypt, so the layout is tested apart from
 * the pair. Failing digests give empty text; failing Encrypt and Decrypt calls give false and
 * leave the output as it was.
 */
#include "foundation/RCrypt.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "support/TestEnv.h"

namespace {
// The block length of the Dropbox content hash.
constexpr size_t kMiB4 = 4 * 1024 * 1024;

// Independent digests: OpenSSL's EVP over the whole content at once.
std::string Digest(const EVP_MD* md, const std::string& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EXPECT_EQ(EVP_Digest(data.data(), data.size(), out, &length, md, nullptr), 1);
  return std::string(reinterpret_cast<char*>(out), length);
}

// Uses RCrypt's own hex writer, so an error there would show on both sides of a comparison; the
// first test checks that writer against literals.
std::string Hex(const std::string& bytes) {
  return RCrypt::BytesToHex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string ExpectedDropboxHash(const std::string& data) {
  // The raw 32-byte digests are joined, not their hex text. For 2 * kMiB4 + 7 bytes there are
  // three blocks, so the last digest runs over 96 bytes.
  std::string blockDigests;
  for (size_t at = 0; at < data.size(); at += kMiB4)
    blockDigests += Digest(EVP_sha256(), data.substr(at, kMiB4));
  return Hex(Digest(EVP_sha256(), blockDigests));
}

std::string PseudoRandomBytes(size_t n) {
  std::string s(n, '\0');
  // Each call starts from the same value, so equal sizes give equal bytes. It must not be 0,
  // because shifts and xors would then yield zeros for ever.
  uint32_t x = 2463534242u;
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

std::u16string WritePath(const std::string& bytes) {
  // Keeps the file names apart across calls, whatever folder MakeTempDir gives.
  static int counter = 0;
  const std::string path = TestEnv::MakeTempDir("crypt") + "/f" + std::to_string(counter++);
  EXPECT_TRUE(TestEnv::WriteBytes(path, bytes));
  return RStringUtils::ToUTF16(path);
}
}  // namespace

TEST(RCrypt, BytesToHexIsLowerCaseInOrder) {
  const unsigned char bytes[] = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(RCrypt::BytesToHex(bytes, 4), "000fa0ff");
  EXPECT_EQ(RCrypt::BytesToHex(bytes, 0), "");
}

TEST(RCrypt, FileDigestsAgreeWithIndependentComputation) {
  // The sizes sit just below, on and just above a block boundary, where a chunked reader is
  // likeliest to go wrong.
  for (size_t size : {size_t{1}, size_t{3}, kMiB4 - 1, kMiB4, kMiB4 + 1, 2 * kMiB4 + 7}) {
    SCOPED_TRACE(size);
    const std::string data = PseudoRandomBytes(size);
    const std::u16string path = WritePath(data);
    EXPECT_EQ(RCrypt::FileMD5Hex(path), Hex(Digest(EVP_md5(), data)));
    EXPECT_EQ(RCrypt::DropboxContentHash(path), ExpectedDropboxHash(data));
  }
  EXPECT_EQ(RCrypt::FileMD5Hex(WritePath("abc")), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(RCrypt, MemoryDigestIsTheFileDigestOfTheSameBytes) {
  for (size_t size : {size_t{1}, size_t{3}, kMiB4 + 1}) {
    SCOPED_TRACE(size);
    const std::string data = PseudoRandomBytes(size);
    EXPECT_EQ(RCrypt::MD5Hex(reinterpret_cast<const unsigned char*>(data.data()), data.size()),
              RCrypt::FileMD5Hex(WritePath(data)));
  }
  EXPECT_EQ(RCrypt::MD5Hex(reinterpret_cast<const unsigned char*>("abc"), 3),
            "900150983cd24fb0d6963f7d28e17f72");
  // As an empty file: no digest.
  EXPECT_EQ(RCrypt::MD5Hex(reinterpret_cast<const unsigned char*>("abc"), 0), "");
  // Null is accepted with length 0.
  EXPECT_EQ(RCrypt::MD5Hex(nullptr, 0), "");
}

TEST(RCrypt, EmptyMissingAndFolderPathsGiveEmptyText) {
  const std::u16string empty = WritePath("");
  const std::u16string missing = RStringUtils::ToUTF16(TestEnv::Home() + "/no-such-file");
  const std::u16string folder = RStringUtils::ToUTF16(TestEnv::MakeTempDir("dir"));
  // All three cases give the same empty text, so a caller cannot tell from it which one it met.
  for (const std::u16string& path : {empty, missing, folder}) {
    EXPECT_EQ(RCrypt::FileMD5Hex(path), "");
    EXPECT_EQ(RCrypt::DropboxContentHash(path), "");
  }
}

// Emptiness must come from the content, not from a reported size: a file
// whose size is a multiple of 4 GiB has low 32 bits of 0. Files under /proc
// report size 0 yet have content, which shows the same without writing 4 GiB.
TEST(RCrypt, FileWhoseReportedSizeIsZeroButHasContentIsDigested) {
  struct stat st {};
  if (stat("/proc/version", &st) != 0 || st.st_size != 0) GTEST_SKIP() << "no /proc/version";
  // The content is read here and again by RCrypt; the two agree because it stays the same while
  // the system runs.
  std::ifstream in("/proc/version", std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(RCrypt::FileMD5Hex(u"/proc/version"), Hex(Digest(EVP_md5(), data)));
  EXPECT_EQ(RCrypt::DropboxContentHash(u"/proc/version"), ExpectedDropboxHash(data));
}

TEST(RCrypt, AESEncryptMatchesKnownVector) {
  // NIST SP 800-38A F.2.5, first block; PKCS#7 adds a second block.
  const std::string key = "\x60\x3d\xeb\x10\x15\xca\x71\xbe\x2b\x73\xae\xf0\x85\x7d\x77\x81"
                          "\x1f\x35\x2c\x07\x3b\x61\x08\xd7\x2d\x98\x10\xa3\x09\x14\xdf\xf4";
  unsigned char iv[16];
  for (int i = 0; i < 16; ++i) iv[i] = static_cast<unsigned char>(i);
  const std::string plain = "\x6b\xc1\xbe\xe2\x2e\x40\x9f\x96\xe9\x3d\x7e\x11\x73\x93\x17\x2a";
  // 16 bytes already fill a block, so padding adds a whole one: 32 bytes come out.
  unsigned char out[32 + 16];
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  ASSERT_EQ(RCrypt::AESEncrypt(reinterpret_cast<const unsigned char*>(plain.data()), 16, k, iv, out),
            32);
  // Only the first block is compared. In CBC it depends on the key, the IV and the first plain
  // block alone, so the padding does not affect it.
  EXPECT_EQ(RCrypt::BytesToHex(out, 16), "f58c4c04d6e5f1ba779eabfb5f7bfbd6");
  unsigned char back[32 + 16];
  ASSERT_EQ(RCrypt::AESDecrypt(out, 32, k, iv, back), 16);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 16), plain);
}

TEST(RCrypt, RandomBytesNonZeroHasNoZeroByte) {
  // In 4096 evenly random bytes about 16 zeros would be expected, so a generator that did not
  // exclude them would almost surely fail.
  unsigned char buffer[4096];
  ASSERT_TRUE(RCrypt::RandomBytesNonZero(buffer, sizeof buffer));
  for (unsigned char b : buffer) ASSERT_NE(b, 0);
}

TEST(RCrypt, ProtectedDataRoundTripsAndKeepsItsStoredForm) {
  // One byte, exactly one block, text with a zero inside and a longer run. The length 15 is needed
  // so that the string does not end at the zero.
  const std::vector<std::string> plains = {std::string("s"), std::string(16, 'k'),
                                           std::string("token\0with zero", 15),
                                           PseudoRandomBytes(1000)};
  for (const std::string& plain : plains) {
    std::string stored;
    ASSERT_TRUE(RCrypt::Encrypt(plain, stored));
    // Ciphertext (padded to whole blocks), then the key, then the IV.
    ASSERT_EQ(stored.size(), (plain.size() / 16 + 1) * 16 + 48);
    // The last 48 bytes are 32 of key and 16 of IV. One plain byte gives 16 + 48 = 64, and sixteen
    // give 32 + 48 = 80.
    const size_t cipherLength = stored.size() - 48;
    const auto* bytes = reinterpret_cast<const unsigned char*>(stored.data());
    for (size_t i = cipherLength; i < stored.size(); ++i) ASSERT_NE(bytes[i], 0);
    // Has room for the padding as well; n then tells how much of it is plain text.
    std::string opened(cipherLength, '\0');
    int n = RCrypt::AESDecrypt(bytes, cipherLength, bytes + cipherLength, bytes + cipherLength + 32,
                               reinterpret_cast<unsigned char*>(opened.data()));
    ASSERT_EQ(n, static_cast<int>(plain.size()));
    EXPECT_EQ(opened.substr(0, plain.size()), plain);

    std::string back = "old";
    ASSERT_TRUE(RCrypt::Decrypt(stored, back));
    EXPECT_EQ(back, plain);
  }
  std::string a, b;
  ASSERT_TRUE(RCrypt::Encrypt("same", a));
  ASSERT_TRUE(RCrypt::Encrypt("same", b));
  EXPECT_NE(a, b);  // fresh key and IV every time
}

TEST(RCrypt, EmptyShortAndDamagedDataFailCleanly) {
  std::string out = "untouched";
  EXPECT_FALSE(RCrypt::Encrypt("", out));
  EXPECT_EQ(out, "untouched");
  // 48 bytes are all key and IV, with no ciphertext left.
  EXPECT_FALSE(RCrypt::Decrypt(std::string(48, 'x'), out));
  EXPECT_FALSE(RCrypt::Decrypt("", out));
  EXPECT_EQ(out, "untouched");

  const std::string plain = "session secret that is long enough";
  std::string stored;
  ASSERT_TRUE(RCrypt::Encrypt(plain, stored));
  // A ciphertext that is not whole blocks cannot be opened.
  EXPECT_FALSE(RCrypt::Decrypt(stored.substr(1), out));
  // The 34 plain bytes make 48 of ciphertext, so this builds 49 + 48 bytes and leaves a 49-byte
  // ciphertext.
  EXPECT_FALSE(RCrypt::Decrypt(stored.substr(0, 49) + stored.substr(stored.size() - 48), out));
  EXPECT_EQ(out, "untouched");
  // A damaged key, IV or last block fails or gives other bytes, never a crash.
  for (size_t at : {stored.size() - 1, stored.size() - 20, stored.size() - 60, size_t{0}}) {
    std::string damaged = stored;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x5a);
    std::string result = "untouched";
    // Both outcomes are allowed. A changed IV, for one, alters only the first plain block, so the
    // padding still fits and Decrypt succeeds with other text.
    if (RCrypt::Decrypt(damaged, result))
      EXPECT_NE(result, plain) << at;
    else
      EXPECT_EQ(result, "untouched") << at;
  }
  // Less the 48 trailing bytes these leave 1, 16, 52 and 4096 of ciphertext, so both broken and
  // whole blocks are tried.
  for (size_t size : {size_t{49}, size_t{64}, size_t{100}, size_t{4096 + 48}}) {
    std::string garbage = PseudoRandomBytes(size);
    std::string result;
    RCrypt::Decrypt(garbage, result);  // must not crash; any answer is fine
  }
}
