// The UTF-8 conversion normalises only around the characters that NFC may
// change; its result must equal the NFC of the whole text.
#include <gtest/gtest.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"

namespace {

void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16(char32_t cp, std::u16string& out) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
}

// The straightforward way: utf8proc's NFC over the whole (valid) text.
std::u16string WholeTextNfc(const std::string& utf8) {
  utf8proc_uint8_t* mapped = nullptr;
  const utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                   static_cast<utf8proc_ssize_t>(utf8.size()), &mapped,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  EXPECT_GE(length, 0);
  std::u16string out;
  for (utf8proc_ssize_t i = 0; i < length;) {
    utf8proc_int32_t cp = 0;
    i += utf8proc_iterate(mapped + i, length - i, &cp);
    AppendUtf16(static_cast<char32_t>(cp), out);
  }
  std::free(mapped);
  return out;
}

// Characters around which NFC does its work: starters that compose, marks
// of several combining classes (reordered), composed and excluded forms,
// singletons, Hangul jamo and syllables, the starters that compose with the
// character before them, and plain text between them.
const std::vector<char32_t>& Alphabet() {
  static const std::vector<char32_t>
      alphabet =
          {U'a',    U'e',    U'o',     U'A',    U' ',    U'<',    U'0',
           0,                                                              // ASCII, NUL included
           0x00E9,  0x00C5,  0x00E2,   0x1EA5,  0x01D5,  0x1E69,  0x0385,  // composed forms
           0x0300,  0x0301,  0x0302,   0x0308,  0x0323,  0x0327,  0x031B,
           0x0345,  0x0307,                                       // marks
           0x0340,  0x0344,  0x212B,   0x2126,  0x1F71,  0x037E,  // singletons, non-starter forms
           0x0958,  0xFB2C,  0x0F73,   0x2ADC,                    // excluded compositions
           0x1100,  0x1112,  0x1161,   0x1175,  0x11A8,  0x11C2,  0xAC00,
           0xAC01,  0xD7A3,  // Hangul
           0x0CC6,  0x0CC2,  0x0CD5,   0x0CCA,  0x0DD9,  0x0DCF,  0x0DCA,
           0x0BC6,  0x0BBE,  0x0BD7,   0x1025,  0x102E,  0x0B47,  0x0B3E,
           0x0B57,  0x09C7,  0x09BE,   0x0D46,  0x0D3E,           // ccc-0 seconds
           0x304B,  0x3099,  0x309A,   0x306F,  0x30AB,           // kana voicing marks
           0x0627,  0x0653,  0x0654,   0x0655,  0x064B,  0x0650,  // Arabic
           0x05D0,  0x05B4,  0x05BC,   0x05C1,  0x05E9,           // Hebrew points
           0x03B1,  0x0313,  0x0342,   0x1F00,                    // Greek
           0xF900,  0xFA10,  0x4E2D,   0x6587,  // CJK and compatibility ideographs
           0xFFFD,  0xFFFE,  0xFFFF,   0x00A0,  0x2029,  0x1D15E, 0x1D160,
           0x1D165, 0x1D157,  // musical symbols (excluded, expanding)
           0x11099, 0x110BA, 0x1109A,  0x11131, 0x11127, 0x1112E, 0x11347,
           0x1133E, 0x11357, 0x114B9,  0x114BA, 0x114B0, 0x115B8, 0x115AF,
           0x11935, 0x11930,  // supplementary pairs
           0x2F800, 0x1F600, 0x10FFFF, 0xE0100, 0x10000};
  return alphabet;
}

TEST(RStringUtilsNfc, MatchesWholeTextNormalisation) {
  std::mt19937 random(20240611);
  const std::vector<char32_t>& alphabet = Alphabet();
  for (int round = 0; round < 4000; ++round) {
    const size_t length = random() % 24;
    std::string utf8;
    for (size_t i = 0; i < length; ++i) {
      char32_t cp;
      const unsigned pick = random() % 10;
      if (pick < 7) {
        cp = alphabet[random() % alphabet.size()];
      } else if (pick < 9) {
        do {
          cp = random() % 0x10000;
        } while (cp >= 0xD800 && cp <= 0xDFFF);
      } else {
        cp = 0x10000 + random() % 0x100000;
      }
      AppendUtf8(cp, utf8);
    }
    ASSERT_EQ(RStringUtils::ToUTF16(utf8), WholeTextNfc(utf8)) << "round " << round;
  }
}

// ASCII runs are found and widened a block of 32 bytes at a time, through a
// buffer of 512 units: runs of every length across those edges, ended by a
// character of each kind (a mark that composes with the run's last letter,
// a composed form, an ideograph, a supplementary one) and followed by more
// text, convert as the whole text's NFC does.
TEST(RStringUtilsNfc, LongAsciiRunsEndedAnywhere) {
  const size_t lengths[] = {0, 1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, 95, 96, 97, 511, 512,
                            513, 543, 544, 545, 1023, 1024, 1025, 1100};
  const char32_t enders[] = {0x0301, 0x00E9, 0x4E2D, 0x1F600};
  for (size_t length : lengths) {
    std::string run;
    for (size_t i = 0; i < length; ++i) run += "ae<> =\"0&;\r\n"[i % 12];
    for (char32_t ender : enders) {
      std::string utf8 = run;
      AppendUtf8(ender, utf8);
      utf8 += run.substr(0, std::min<size_t>(length, 40));
      const std::u16string decoded = RStringUtils::ToUTF16(utf8);
      ASSERT_EQ(decoded, WholeTextNfc(utf8))
          << "run " << length << " U+" << std::hex << static_cast<uint32_t>(ender);
      // The run itself, unit for unit, whichever way it went.
      if (ender != 0x0301) {
        ASSERT_GE(decoded.size(), length);
        for (size_t i = 0; i < length; ++i) {
          ASSERT_EQ(decoded[i], static_cast<char16_t>(run[i])) << length << " " << i;
        }
      }
    }
  }
}

// Every character alone, and after a starter and before a mark: the
// quick-check table over the whole range.
TEST(RStringUtilsNfc, EveryCharacterInContext) {
  for (char32_t cp = 1; cp < 0x30000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string utf8 = "a";
    AppendUtf8(cp, utf8);
    AppendUtf8(0x0301, utf8);
    AppendUtf8(cp, utf8);
    ASSERT_EQ(RStringUtils::ToUTF16(utf8), WholeTextNfc(utf8))
        << "U+" << std::hex << static_cast<uint32_t>(cp);
  }
}

// Invalid UTF-8 anywhere turns normalisation off for the whole text, as
// when the normaliser refuses it.
TEST(RStringUtilsNfc, InvalidTextIsConvertedUnnormalised) {
  std::mt19937 random(7);
  const std::vector<char32_t>& alphabet = Alphabet();
  for (int round = 0; round < 500; ++round) {
    std::string utf8;
    std::u16string expected;
    const size_t bad = random() % 8;
    for (size_t i = 0; i < 8; ++i) {
      if (i == bad) {
        utf8 += '\xFF';
        expected += u'\uFFFD';
      }
      const char32_t cp = alphabet[random() % alphabet.size()];
      AppendUtf8(cp, utf8);
      AppendUtf16(cp, expected);
    }
    ASSERT_EQ(RStringUtils::ToUTF16(utf8), expected) << "round " << round;
  }
}

// Bytes converted a chunk at a time, as a reader of a file does: the
// stable prefix of what is held each time, the rest kept for later.
// `normalisable` tells whether a converted prefix held a character that
// normalisation may change.
std::u16string ConvertInChunks(const std::string& utf8, size_t chunk, bool normalised,
                               bool& normalisable) {
  std::string held;
  std::u16string out;
  normalisable = false;
  for (size_t at = 0; at < utf8.size() || held.size() > 0;) {
    const size_t take = std::min(chunk, utf8.size() - at);
    held.append(utf8, at, take);
    at += take;
    const bool last = at == utf8.size();
    const RStringUtils::UTF8Span span =
        RStringUtils::ScanUTF8Span(held.data(), held.size(), last, normalised);
    normalisable = normalisable || span.normalisable;
    RStringUtils::AppendUTF16Span(held.data(), span.stable, normalised, out);
    held.erase(0, span.stable);
    if (last && !held.empty()) {
      ADD_FAILURE() << "bytes left at the end";
      break;
    }
  }
  return out;
}

TEST(RStringUtilsNfc, ChunksConvertAsTheWholeText) {
  std::mt19937 random(11);
  const std::vector<char32_t>& alphabet = Alphabet();
  for (int round = 0; round < 400; ++round) {
    std::string utf8;
    for (int i = 0; i < 12; ++i) AppendUtf8(alphabet[random() % alphabet.size()], utf8);
    // Every other text carries an ill-formed sequence somewhere: a stray
    // byte, a sequence cut short, an encoded surrogate.
    const bool valid = round % 2 == 0;
    if (!valid) {
      static const char* const kBad[] = {"\xFF", "\xE2\x82", "\xED\xA0\x80", "\xC3"};
      utf8.insert(random() % (utf8.size() + 1), kBad[random() % 4]);
    }
    const std::u16string whole = RStringUtils::ToUTF16(utf8);
    for (size_t chunk : {1, 2, 3, 5, 64}) {
      bool normalisable = false;
      ASSERT_EQ(ConvertInChunks(utf8, chunk, valid, normalisable), whole)
          << "round " << round << ", chunk " << chunk;
      // Without a character that normalisation may change, either form
      // gives the same text.
      if (valid && !normalisable) {
        ASSERT_EQ(ConvertInChunks(utf8, chunk, false, normalisable), whole) << "round " << round;
      }
    }
    const RStringUtils::UTF8Span span =
        RStringUtils::ScanUTF8Span(utf8.data(), utf8.size(), true, true);
    EXPECT_EQ(span.invalid < utf8.size(), !valid) << "round " << round;
  }
}

}  // namespace
