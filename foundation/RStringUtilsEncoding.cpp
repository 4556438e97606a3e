/*
 * Converts between raw bytes and the text forms base64, percent-escapes and MD5 hex. The
 * byte-level work is done once on narrow data: wide URL and MD5 calls first turn UTF-16 into
 * UTF-8, and the URL ones widen the result again. Base64 output instead goes through one template
 * that fills either string type. Nothing here reports malformed input as an error; decoders skip
 * it or pass it through.
 */
#include "foundation/RMD5.h"
#include "foundation/RStringUtils.h"

namespace {

constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

// Appends the base64 characters of `data` to `out` (narrow or wide).
template <typename Str>
void EncodeBase64(const unsigned char* data, size_t length, Str& out) {
  const std::string& alphabet = RStringUtils::Base64Alphabet();
  // Emptied before data is read, so data must not point into out.
  out.clear();
  // Rounds up to whole groups of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((length + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < length because length - 2 would wrap around for lengths 0 and 1.
  for (; i + 2 < length; i += 3) {
    const unsigned b0 = data[i], b1 = data[i + 1], b2 = data[i + 2];
    out.push_back(alphabet[b0 >> 2]);
    out.push_back(alphabet[((b0 & 3) << 4) | (b1 >> 4)]);
    out.push_back(alphabet[((b1 & 15) << 2) | (b2 >> 6)]);
    out.push_back(alphabet[b2 & 63]);
  }
  const size_t rest = length - i;
  if (rest == 0) return;
  // One or two bytes remain, and missing bits count as zero. A lone 0x4D gives indexes 19 and 16,
  // then two '='.
  const unsigned b0 = data[i], b1 = rest == 2 ? data[i + 1] : 0;
  out.push_back(alphabet[b0 >> 2]);
  out.push_back(alphabet[((b0 & 3) << 4) | (b1 >> 4)]);
  out.push_back(rest == 2 ? alphabet[(b1 & 15) << 2] : '=');
  out.push_back('=');
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool KeptByURLEncode(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         c == '~' || c == '!' || c == '*' || c == '(' || c == ')' || c == '\'';
}

}  // namespace

void RStringUtils::Base64Encode(const void* data, size_t length, std::string& out) {
  EncodeBase64(static_cast<const unsigned char*>(data), length, out);
}

void RStringUtils::Base64EncodeW(const void* data, size_t length, std::u16string& out) {
  EncodeBase64(static_cast<const unsigned char*>(data), length, out);
}

void RStringUtils::Base64EncodeString(const std::string& bytes, std::string& out) {
  Base64Encode(bytes.data(), bytes.size(), out);
}

// Works on the caller's own string, so text may come back changed. Returns the number of bytes
// written, which is 0 for empty input.
int64_t RStringUtils::Base64Decode(std::string& text, std::string& out) {
  out.clear();
  // The two iterators come from separate calls, so Base64Alphabet must return the same string each
  // time.
  static const std::set<unsigned char> kAlphabet(Base64Alphabet().begin(),
                                                 Base64Alphabet().end());
  KeepOnlyCharsA(text, kAlphabet);
  unsigned char index[256] = {};
  const std::string& alphabet = Base64Alphabet();
  for (size_t i = 0; i < alphabet.size(); ++i)
    index[static_cast<unsigned char>(alphabet[i])] = static_cast<unsigned char>(i);
  out.reserve(text.size() / 4 * 3 + 2);
  unsigned c[4];
  size_t k = 0;
  for (char ch : text) {
    c[k++] = index[static_cast<unsigned char>(ch)];
    if (k < 4) continue;
    out.push_back(static_cast<char>((c[0] << 2) | (c[1] >> 4)));
    out.push_back(static_cast<char>(((c[1] & 15) << 4) | (c[2] >> 2)));
    out.push_back(static_cast<char>(((c[2] & 3) << 6) | c[3]));
    k = 0;
  }
  // Two leftover characters carry one byte and three carry two; a single one holds only 6 bits and
  // is dropped.
  if (k >= 2) out.push_back(static_cast<char>((c[0] << 2) | (c[1] >> 4)));
  if (k == 3) out.push_back(static_cast<char>(((c[1] & 15) << 4) | (c[2] >> 2)));
  return static_cast<int64_t>(out.size());
}

std::string RStringUtils::ByteToHex(unsigned char byte) {
  // Braces make a string of these two characters; parentheses would pick the count-and-fill
  // constructor.
  return std::string{kLowerHex[byte >> 4], kLowerHex[byte & 15]};
}

std::string RStringUtils::URLEncode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Unsigned, so bytes from 0x80 up index the hex table correctly in ByteToHex.
    const auto c = static_cast<unsigned char>(ch);
    if (KeptByURLEncode(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out += ByteToHex(c);
    }
  }
  return out;
}

std::u16string RStringUtils::URLEncodeW(const std::u16string& text) {
  // Each UTF-8 byte gets its own escape: U+00E9 becomes "%c3%a9".
  return ToUTF16(URLEncode(ToUTF8(text)));
}

std::string RStringUtils::URLDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const int first = (text[i] == '%' && i + 1 < text.size()) ? HexValue(text[i + 1]) : -1;
    if (first < 0) {
      // Not an escape ('%' without a hex digit stays as it is).
      out.push_back(text[i]);
      continue;
    }
    int value = first;
    const int second = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
    // "%41" gives 4 * 16 + 1 = 65, 'A'; without a second hex digit the first alone is the value.
    if (second >= 0) value = value * 16 + second;
    out.push_back(static_cast<char>(value));
    // The two characters after '%' are consumed even when the second is not hex.
    i += (i + 2 < text.size()) ? 2 : 1;
  }
  return out;
}

std::u16string RStringUtils::URLDecodeW(const std::u16string& text) {
  return ToUTF16(URLDecode(ToUTF8(text)));
}

void RStringUtils::MD5(const std::string& text, unsigned char digest[16]) {
  MD5Context context;
  context.Init();
  context.Update(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  context.Final(digest);
}

std::u16string RStringUtils::MD5Hex(const std::u16string& text) {
  unsigned char digest[16];
  // Hashes the UTF-8 bytes, not the UTF-16 units, so the result equals that of MD5 on the same
  // text in UTF-8.
  MD5(ToUTF8(text), digest);
  std::u16string out;
  out.reserve(32);
  for (unsigned char b : digest) {
    out.push_back(static_cast<char16_t>(kUpperHex[b >> 4]));
    out.push_back(static_cast<char16_t>(kUpperHex[b & 15]));
  }
  return out;
}
