/*
 * Checks the text encodings of RStringUtils: Base64, URL escapes and MD5, through both the
 * byte-string and the UTF-16 calls. Fixed pairs pin the exact output, including how malformed
 * input is read, while round trips and OpenSSL's digest cover arbitrary bytes.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

#include "foundation/RMD5.h"
#include "foundation/RStringUtils.h"

using S = RStringUtils;

TEST(RStringUtilsEncoding, Base64Encode) {
  struct Case {
    std::string in, out;
  };
  // The last case gives its length because the leading NUL would otherwise end the literal; its
  // bits 000000 001111 111111 111110 also reach the digits '/' and '+'.
  const Case cases[] = {{"Man", "TWFu"}, {"Ma", "TWE="}, {"M", "TQ=="}, {"", ""},
                        {std::string("\0\xFF\xFE", 3), "AP/+"}};
  for (const Case& c : cases) {
    // Starts with old text to show that the result replaces what out held.
    std::string out = "old";
    S::Base64EncodeString(c.in, out);
    EXPECT_EQ(out, c.out);
    std::u16string wide;
    S::Base64EncodeW(c.in.data(), c.in.size(), wide);
    EXPECT_EQ(wide, S::ToUTF16(c.out));
  }
}

TEST(RStringUtilsEncoding, Base64Decode) {
  std::string text = "TWE=", out;
  EXPECT_EQ(S::Base64Decode(text, out), 2);
  EXPECT_EQ(out, "Ma");
  EXPECT_EQ(text, "TWE");  // the caller's text lost its padding
  text = "T W\nE=";
  EXPECT_EQ(S::Base64Decode(text, out), 2);
  EXPECT_EQ(out, "Ma");
  EXPECT_EQ(text, "TWE");
  // One digit carries six bits, too few for a byte, so the count is 0 and out is cleared.
  text = "T";
  EXPECT_EQ(S::Base64Decode(text, out), 0);
  EXPECT_EQ(out, "");
  // The padding is skipped and the bits run on: six digits give 36 bits, hence four bytes with
  // four bits dropped.
  text = "TQ==TWFu";  // data after '=' is decoded as well
  EXPECT_EQ(S::Base64Decode(text, out), 4);
  EXPECT_EQ(out, std::string("M\x04\xD6\x16"));
}

TEST(RStringUtilsEncoding, Base64RoundTripAllBytes) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  // The lengths leave remainders 0, 1 and 2 modulo 3, so each form of padding occurs.
  for (size_t n : {0u, 1u, 2u, 3u, 100u, 256u}) {
    std::string encoded, decoded;
    S::Base64Encode(bytes.data(), n, encoded);
    EXPECT_EQ(S::Base64Decode(encoded, decoded), static_cast<int64_t>(n));
    EXPECT_EQ(decoded, bytes.substr(0, n));
  }
}

TEST(RStringUtilsEncoding, URLEncode) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {{"a b", "a%20b"},        {"x-y", "x%2dy"},     {"a.b", "a%2eb"},
                        {"~(x)!", "~(x)!"},      {"\xC3\xA9", "%c3%a9"}, {"a_b*'", "a%5fb*'"},
                        {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(S::URLEncode(c.in), c.out) << c.in;
  EXPECT_EQ(S::URLEncodeW(u"\u00E9 x"), u"%c3%a9%20x");
  EXPECT_EQ(S::ByteToHex(0xAB), "ab");
  EXPECT_EQ(S::ByteToHex(0x05), "05");
}

TEST(RStringUtilsEncoding, URLDecode) {
  struct Case {
    std::string in, out;
  };
  // A '%' followed by one hex digit yields that digit's value and swallows the character after it,
  // so "%4G" becomes byte 4. With no hex digit next the '%' stays as it is, and '+' is not turned
  // into a space.
  const Case cases[] = {
      {"a%2Fb", "a/b"}, {"a+b", "a+b"},    {"%4G", "\x04"},  {"x%4", "x\x04"},
      {"%%41", "%A"},   {"100%", "100%"},  {"%zz", "%zz"},   {"%c3%a9", "\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(S::URLDecode(c.in), c.out) << c.in;
  EXPECT_EQ(S::URLDecodeW(u"%c3%a9"), u"\u00E9");
  EXPECT_EQ(S::URLDecodeW(u"e%cc%81"), u"\u00E9");  // NFC on the way back
  EXPECT_EQ(S::URLDecode(S::URLEncode("a b/\xC3\xA9~")), "a b/\xC3\xA9~");
}

TEST(RStringUtilsEncoding, MD5Hex) {
  EXPECT_EQ(S::MD5Hex(u""), u"D41D8CD98F00B204E9800998ECF8427E");
  // The digest is that of the three bytes "abc", not of the UTF-16 units.
  EXPECT_EQ(S::MD5Hex(u"abc"), u"900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(S::MD5Hex(u"The quick brown fox jumps over the lazy dog"),
            u"9E107D9D372BB6826BD81D3542A419D6");
}

TEST(RStringUtilsEncoding, MD5MatchesCryptoLibraryAcrossBlockBoundaries) {
  std::string data;
  for (int i = 0; i < 300; ++i) data.push_back(static_cast<char>(i * 7));
  // Padding needs one byte plus an eight-byte length: 55 bytes still fit one 64-byte block (55 + 9
  // = 64), 56 need a second. 119 and 120 repeat this a block later.
  for (size_t n : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 300u}) {
    unsigned char ours[16], theirs[16];
    S::MD5(data.substr(0, n), ours);
    EVP_Digest(data.data(), n, theirs, nullptr, EVP_md5(), nullptr);
    EXPECT_EQ(std::string(ours, ours + 16), std::string(theirs, theirs + 16)) << n;
  }
  // Fed in pieces, the digest is the same.
  MD5Context context;
  context.Init();
  // Pieces of 13 do not divide 64, so the fifth one (bytes 52 to 64) straddles a block edge; the
  // last piece is the single byte left after 23 * 13 = 299.
  for (size_t i = 0; i < data.size(); i += 13)
    context.Update(reinterpret_cast<const unsigned char*>(data.data()) + i,
                   std::min<size_t>(13, data.size() - i));
  unsigned char pieces[16], whole[16];
  context.Final(pieces);
  S::MD5(data, whole);
  EXPECT_EQ(std::string(pieces, pieces + 16), std::string(whole, whole + 16));
  EXPECT_EQ(context.state[0], 0u);  // the context is wiped
}
