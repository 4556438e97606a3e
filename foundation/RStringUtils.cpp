#include "foundation/RStringUtils.h"

#include <utf8proc.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

size_t Length16(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Decodes the UTF-8 sequence at s[i] (i < n, s[i] >= 0x80) into `cp`.
// Returns its length, or 0 for an ill-formed sequence; then `bad` is the
// length of the maximal ill-formed subsequence, which becomes one U+FFFD.
size_t DecodeSequence(const unsigned char* s, size_t i, size_t n, uint32_t& cp, size_t& bad) {
  const unsigned char c = s[i];
  int need = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the first trail byte
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    cp = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    cp = c & 0x07;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    bad = 1;
    return 0;
  }
  size_t j = i + 1;
  for (int k = 0; k < need; ++k, ++j) {
    if (j >= n) {
      bad = j - i;
      return 0;
    }
    const unsigned char t = s[j];
    const unsigned char l = (k == 0) ? lo : 0x80;
    const unsigned char h = (k == 0) ? hi : 0xBF;
    if (t < l || t > h) {
      bad = j - i;
      return 0;
    }
    cp = (cp << 6) | (t & 0x3F);
  }
  return j - i;
}

size_t PutCodePoint(uint32_t cp, char16_t* dst) {
  if (cp < 0x10000) {
    dst[0] = static_cast<char16_t>(cp);
    return 1;
  }
  cp -= 0x10000;
  dst[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
  dst[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  return 2;
}

// Decodes n bytes of UTF-8 into `dst` (room for n units). Each maximal
// ill-formed subsequence becomes one U+FFFD, as the system decoder does when
// not told to fail on invalid input. Returns units written.
size_t DecodeUTF8(const unsigned char* s, size_t n, char16_t* dst) {
  size_t i = 0, w = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      dst[w++] = s[i++];
      continue;
    }
    uint32_t cp = 0;
    size_t bad = 0;
    const size_t length = DecodeSequence(s, i, n, cp, bad);
    if (length == 0) {
      dst[w++] = kReplacement;
      i += bad;
    } else {
      w += PutCodePoint(cp, dst + w);
      i += length;
    }
  }
  return w;
}

// Which characters NFC leaves alone wherever they stand: combining class 0,
// never the second of a composition pair, and either no canonical
// decomposition or one that composes back to the character and begins with
// such a character. Text can be normalised piecewise between them, so only
// the spans around the other characters need the normaliser.
class NfcQuickCheck {
 public:
  static const NfcQuickCheck& Get() {
    static const NfcQuickCheck table;
    return table;
  }

  bool IsQuick(uint32_t cp) const {
    if (cp < 0x10000) return (m_bmp[cp >> 6] >> (cp & 63)) & 1;
    const utf8proc_property_t* p = utf8proc_get_property(static_cast<utf8proc_int32_t>(cp));
    return p->combining_class == 0 && !HasCanonicalDecomposition(p) &&
           !std::binary_search(m_supplementarySeconds.begin(), m_supplementarySeconds.end(), cp);
  }

 private:
  // Decompositions (and so composition pairs) end below this.
  static constexpr uint32_t kDecompositionsEnd = 0x30000;

  static bool HasCanonicalDecomposition(const utf8proc_property_t* p) {
    return p->decomp_seqindex != UINT16_MAX && p->decomp_type == 0;
  }

  // The full canonical decomposition of `cp`; its length, 0 when it has none.
  static size_t Decompose(uint32_t cp, utf8proc_int32_t (&out)[8]) {
    int boundclass = 0;
    const utf8proc_ssize_t n = utf8proc_decompose_char(
        static_cast<utf8proc_int32_t>(cp), out, 8,
        static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE), &boundclass);
    return n > 1 || (n == 1 && out[0] != static_cast<utf8proc_int32_t>(cp)) ? static_cast<size_t>(n)
                                                                            : 0;
  }

  static bool ComposesBackTo(uint32_t cp, utf8proc_int32_t (&sequence)[8], size_t n) {
    utf8proc_int32_t copy[8];
    std::copy(sequence, sequence + n, copy);
    const utf8proc_ssize_t length = utf8proc_normalize_utf32(
        copy, static_cast<utf8proc_ssize_t>(n),
        static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    return length == 1 && copy[0] == static_cast<utf8proc_int32_t>(cp);
  }

  NfcQuickCheck() {
    // Every character that composes back from its decomposition makes the
    // last character of that decomposition the second of a pair; so do the
    // Hangul vowel and trailing consonant jamo.
    std::vector<bool> second(kDecompositionsEnd, false);
    for (uint32_t v = 0x1161; v <= 0x1175; ++v) second[v] = true;
    for (uint32_t t = 0x11A8; t <= 0x11C2; ++t) second[t] = true;
    std::vector<uint32_t> composites;
    utf8proc_int32_t sequence[8];
    for (uint32_t cp = 0; cp < kDecompositionsEnd; ++cp) {
      if (!HasCanonicalDecomposition(utf8proc_get_property(static_cast<utf8proc_int32_t>(cp)))) {
        continue;
      }
      const size_t n = Decompose(cp, sequence);
      if (n >= 2 && ComposesBackTo(cp, sequence, n)) {
        second[static_cast<uint32_t>(sequence[n - 1])] = true;
        composites.push_back(cp);
      }
    }
    auto plainQuick = [&](uint32_t cp) {
      const utf8proc_property_t* p = utf8proc_get_property(static_cast<utf8proc_int32_t>(cp));
      return p->combining_class == 0 && !second[cp];
    };
    m_bmp.assign(0x10000 / 64, 0);
    for (uint32_t cp = 0; cp < 0x10000; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      const utf8proc_property_t* p = utf8proc_get_property(static_cast<utf8proc_int32_t>(cp));
      bool quick = plainQuick(cp);
      // Hangul syllables have no entry here: they decompose by rule into a
      // leading consonant, which is no second, and compose back.
      if (quick && HasCanonicalDecomposition(p)) {
        quick = std::binary_search(composites.begin(), composites.end(), cp) &&
                Decompose(cp, sequence) > 0 && plainQuick(static_cast<uint32_t>(sequence[0]));
      }
      if (quick) m_bmp[cp >> 6] |= uint64_t{1} << (cp & 63);
    }
    for (uint32_t cp = 0x10000; cp < kDecompositionsEnd; ++cp) {
      if (second[cp]) m_supplementarySeconds.push_back(cp);
    }
  }

  std::vector<uint64_t> m_bmp;
  std::vector<uint32_t> m_supplementarySeconds;
};

// The end of the ASCII run that starts at i: the first index at or after i
// whose byte has the high bit, else n. Sixteen bytes a step: map files are
// mostly ASCII.
size_t AsciiRunEnd(const unsigned char* s, size_t i, size_t n) {
#if defined(__SSE2__)
  // Four blocks a step while they hold ASCII only: a file's runs are
  // mostly whole chunks long.
  for (; n - i >= 64; i += 64) {
    const auto* at = reinterpret_cast<const __m128i*>(s + i);
    const __m128i any = _mm_or_si128(
        _mm_or_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
        _mm_or_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
  for (; n - i >= 16; i += 16) {
    const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  while (i < n && s[i] < 0x80) ++i;
  return i;
}

// The ASCII run at the start of [s, s + n) widened to UTF-16 units at
// `out`, found in the same pass: the run's length (the index of the first
// byte with the high bit, else n).
size_t WidenAsciiRun(const unsigned char* s, size_t n, char16_t* out) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; n - i >= 32; i += 32) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16));
    if (_mm_movemask_epi8(_mm_or_si128(first, second)) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(first, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(first, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16), _mm_unpacklo_epi8(second, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 24), _mm_unpackhi_epi8(second, zero));
  }
#endif
  for (; i < n && s[i] < 0x80; ++i) out[i] = s[i];
  return i;
}

// The ASCII run at the start of [s, s + n) widened onto the end of `out`,
// through a small buffer: out grows by what is written, without first
// being filled with zeros that the widening overwrites (a pass over every
// decoded unit of a file). Found and widened in one pass; its length.
size_t AppendAsciiRun(const unsigned char* s, size_t n, std::u16string& out) {
  constexpr size_t kStep = 512;
  char16_t buffer[kStep];
  size_t i = 0;
  while (i < n) {
    const size_t count = std::min(kStep, n - i);
    const size_t run = WidenAsciiRun(s + i, count, buffer);
    out.append(buffer, run);
    i += run;
    if (run < count) break;
  }
  return i;
}

void AppendCodePoint(uint32_t cp, std::u16string& out) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
    return;
  }
  char16_t units[2];
  out.append(units, PutCodePoint(cp, units));
}

// UTF-8 to UTF-16 in NFC, normalising only the spans that NFC may change.
// False when the input is not valid UTF-8 (`out` is then undefined).
// Appends to `out` from `start` (its size); on false `out` holds more than
// `start` characters, which the caller drops.
bool DecodeNormalised(const unsigned char* s, size_t n, std::u16string& out, size_t start = 0) {
  const NfcQuickCheck& quick = NfcQuickCheck::Get();
  const auto options = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE);
  out.resize(start);
  out.reserve(start + n);
  size_t i = 0;
  // Where the last quick character starts, in the input and in the output:
  // a span to normalise begins there, since what follows may compose with it.
  size_t quickIn = 0, quickOut = start;
  std::vector<utf8proc_int32_t> scratch;  // sized at the first span
  while (i < n) {
    if (s[i] < 0x80) {
      i += AppendAsciiRun(s + i, n - i, out);
      quickIn = i - 1;
      quickOut = out.size() - 1;
      continue;
    }
    uint32_t cp = 0;
    size_t bad = 0;
    size_t length = DecodeSequence(s, i, n, cp, bad);
    if (length == 0) return false;
    if (quick.IsQuick(cp)) {
      quickIn = i;
      quickOut = out.size();
      AppendCodePoint(cp, out);
      i += length;
      continue;
    }
    size_t end = i + length;
    while (end < n && s[end] >= 0x80) {
      length = DecodeSequence(s, end, n, cp, bad);
      if (length == 0) return false;
      if (quick.IsQuick(cp)) break;
      end += length;
    }
    const auto* span = reinterpret_cast<const utf8proc_uint8_t*>(s + quickIn);
    const auto spanLength = static_cast<utf8proc_ssize_t>(end - quickIn);
    if (scratch.empty()) scratch.resize(64);
    utf8proc_ssize_t count = utf8proc_decompose(
        span, spanLength, scratch.data(), static_cast<utf8proc_ssize_t>(scratch.size()), options);
    if (count > static_cast<utf8proc_ssize_t>(scratch.size())) {
      scratch.resize(static_cast<size_t>(count));
      count = utf8proc_decompose(span, spanLength, scratch.data(), count, options);
    }
    if (count < 0) return false;
    count = utf8proc_normalize_utf32(scratch.data(), count, options);
    if (count < 0) return false;
    // The span is written again from its quick start, in its normal form
    // (which may be longer: some excluded compositions expand).
    out.resize(quickOut);
    for (utf8proc_ssize_t k = 0; k < count; ++k) {
      AppendCodePoint(static_cast<uint32_t>(scratch[static_cast<size_t>(k)]), out);
    }
    i = end;
  }
  return true;
}

void ConvertUTF8(const char* utf8, size_t n, std::u16string& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  std::u16string result;
  if (!DecodeNormalised(s, n, result)) {
    // Invalid UTF-8 is converted as it is, without normalisation.
    result.resize(n);
    result.resize(DecodeUTF8(s, n, result.data()));
  }
  out.swap(result);
}

// The UTF-8 length of n UTF-16 units; unpaired surrogates take the three
// bytes of U+FFFD.
size_t EncodedLength(const char16_t* s, size_t n) {
  size_t bytes = 0;
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = s[i];
    if (c < 0x80) {
      bytes += 1;
    } else if (c < 0x800) {
      bytes += 2;
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 &&
               s[i + 1] <= 0xDFFF) {
      bytes += 4;
      ++i;
    } else {
      bytes += 3;
    }
  }
  return bytes;
}

// Encodes `n` UTF-16 units into `dst` (room for EncodedLength bytes);
// unpaired surrogates become U+FFFD. Returns bytes written.
size_t EncodeUTF8(const char16_t* s, size_t n, char* dst) {
  size_t w = 0;
  for (size_t i = 0; i < n; ++i) {
    uint32_t cp = s[i];
    if (cp < 0x80) {
      dst[w++] = static_cast<char>(cp);
      continue;
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
        ++i;
      } else {
        cp = kReplacement;
      }
    }
    if (cp < 0x800) {
      dst[w++] = static_cast<char>(0xC0 | (cp >> 6));
      dst[w++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      dst[w++] = static_cast<char>(0xE0 | (cp >> 12));
      dst[w++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      dst[w++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      dst[w++] = static_cast<char>(0xF0 | (cp >> 18));
      dst[w++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      dst[w++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      dst[w++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return w;
}

bool IsFullWhite(char16_t c) { return c == 13 || c == 10 || c == 9 || c == 32; }
bool IsBlankWhite(char16_t c) { return c == 9 || c == 32; }

char16_t UpperC(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
char16_t LowerC(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool SplitImpl(const std::u16string& text, std::u16string_view delimiter,
               std::vector<std::u16string>& out, bool skipEmpty) {
  const size_t d = delimiter.size();
  if (d == 0) return false;
  out.clear();
  const std::u16string_view view(text);
  size_t pos = 0;
  for (size_t p = view.find(delimiter); p != std::u16string_view::npos;
       p = view.find(delimiter, pos)) {
    if (!skipEmpty || p > pos) out.emplace_back(view.substr(pos, p - pos));
    pos = p + d;
  }
  if (!skipEmpty || pos < view.size()) out.emplace_back(view.substr(pos));
  return true;
}

template <typename Str, typename Ch>
bool ReplaceAllImpl(Str& text, const Ch* search, const Ch* replacement) {
  // An empty search text would match everywhere without progress.
  if (text.empty() || search == nullptr || search[0] == 0) return false;
  const std::basic_string_view<Ch> s(search);
  const std::basic_string_view<Ch> r =
      replacement ? std::basic_string_view<Ch>(replacement) : std::basic_string_view<Ch>();
  size_t p = text.find(s.data(), 0, s.size());
  if (p == Str::npos) return false;
  Str result;
  result.reserve(text.size());
  size_t pos = 0;
  // Building a new text is equivalent to erase-and-insert with the search
  // resuming after each insertion, but linear in the text length.
  while (p != Str::npos) {
    result.append(text, pos, p - pos);
    result.append(r.data(), r.size());
    pos = p + s.size();
    p = pos < text.size() ? text.find(s.data(), pos, s.size()) : Str::npos;
  }
  result.append(text, pos, Str::npos);
  text.swap(result);
  return true;
}

}  // namespace

const std::string& RStringUtils::Base64Alphabet() {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  return alphabet;
}

const std::u16string& RStringUtils::Base64AlphabetW() {
  static const std::u16string alphabet =
      u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  return alphabet;
}

// ---- UTF-8 and UTF-16 ----

void RStringUtils::UTF8ToUTF16(const char* utf8, std::u16string& out) {
  if (utf8 == nullptr) return;
  ConvertUTF8(utf8, std::strlen(utf8), out);
}

std::u16string RStringUtils::ToUTF16(const std::string& utf8) {
  std::u16string out;
  ConvertUTF8(utf8.data(), utf8.size(), out);
  return out;
}

std::u16string RStringUtils::CharsToUTF16(const char* utf8) {
  std::u16string out;
  UTF8ToUTF16(utf8, out);
  return out;
}

void RStringUtils::ToUTF16Into(const std::string& utf8, std::u16string& out) {
  ConvertUTF8(utf8.data(), utf8.size(), out);
}

RStringUtils::UTF8Span RStringUtils::ScanUTF8Span(const char* utf8, size_t n, bool last,
                                                  bool normalised) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  const NfcQuickCheck& quick = NfcQuickCheck::Get();
  UTF8Span span;
  span.invalid = n;
  // Normalisation works on spans that begin at a character it leaves alone
  // wherever it stands (ASCII among them): text before the last such
  // character converts the same whatever follows it.
  size_t lastQuick = 0;
  size_t firstNormalisable = n;
  size_t complete = n;  // before a sequence cut by the end of the bytes
  size_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      i = AsciiRunEnd(s, i, n);
      lastQuick = i - 1;
      continue;
    }
    uint32_t cp = 0;
    size_t bad = 0;
    const size_t length = DecodeSequence(s, i, n, cp, bad);
    if (length == 0) {
      if (!last && i + bad == n && s[i] >= 0xC2 && s[i] <= 0xF4) {
        complete = i;
        break;
      }
      if (span.invalid == n) span.invalid = i;
      if (normalised) break;
      i += bad;
      continue;
    }
    if (normalised) {
      if (quick.IsQuick(cp)) {
        lastQuick = i;
      } else if (firstNormalisable == n) {
        firstNormalisable = i;
      }
    }
    i += length;
  }
  if (!normalised) {
    span.stable = complete;
  } else if (last && span.invalid == n) {
    span.stable = n;
  } else {
    span.stable = std::min(lastQuick, span.invalid);
  }
  span.normalisable = firstNormalisable < span.stable;
  return span;
}

const char16_t* RStringUtils::FindEither(const char16_t* p, const char16_t* end, char16_t a,
                                         char16_t b) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi16(static_cast<short>(a));
  const __m128i vb = _mm_set1_epi16(static_cast<short>(b));
  for (; end - p >= 8; p += 8) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(chunk, va), _mm_cmpeq_epi16(chunk, vb));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
  }
#endif
  for (; p < end; ++p) {
    if (*p == a || *p == b) return p;
  }
  return end;
}

void RStringUtils::AppendUTF16Span(const char* utf8, size_t n, bool normalised,
                                    std::u16string& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  const size_t start = out.size();
  // Decoded in place at the end, without a second copy of the span.
  if (normalised) {
    if (DecodeNormalised(s, n, out, start)) return;
  }
  out.resize(start + n);
  out.resize(start + DecodeUTF8(s, n, out.data() + start));
}

void RStringUtils::UTF16ToUTF8(const char16_t* text, std::string& out) {
  if (text == nullptr) {
    out.clear();
    return;
  }
  std::string buffer;
  AppendUTF8(std::u16string_view(text, Length16(text)), buffer);
  out.swap(buffer);
}

namespace {
constexpr size_t kShortText = 32;
}  // namespace

void RStringUtils::AppendUTF8(std::u16string_view text, std::string& out) {
  // Most of what the program writes is ASCII: its leading run is narrowed
  // eight units a step, the rest encoded in full.
  const char16_t* p = text.data();
  const size_t n = text.size();
  // Short ASCII texts (names, numbers) are narrowed on the stack and
  // appended at once.
  if (n <= kShortText) {
    char narrow[kShortText];
    size_t i = 0;
    for (; i < n && p[i] < 0x80; ++i) narrow[i] = static_cast<char>(p[i]);
    if (i == n) {
      out.append(narrow, n);
      return;
    }
  }
  size_t ascii = 0;
#if defined(__SSE2__)
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  for (; n - ascii >= 8; ascii += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + ascii));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, high), zero)) != 0xFFFF) break;
  }
#endif
  while (ascii < n && p[ascii] < 0x80) ++ascii;
  const size_t start = out.size();
  out.resize(start + ascii + EncodedLength(p + ascii, n - ascii));
  char* dst = out.data() + start;
  for (size_t i = 0; i < ascii; ++i) dst[i] = static_cast<char>(p[i]);
  EncodeUTF8(p + ascii, n - ascii, dst + ascii);
}

std::u16string RStringUtils::CodePointToUTF16(uint32_t codePoint) {
  if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return {};
  char16_t units[2];
  return std::u16string(units, PutCodePoint(codePoint, units));
}

std::string RStringUtils::ToUTF8(const std::u16string& text) {
  std::string out;
  AppendUTF8(text, out);
  return out;
}

std::string RStringUtils::WCharsToUTF8(const char16_t* text) {
  std::string out;
  UTF16ToUTF8(text, out);
  return out;
}

void RStringUtils::ToUTF8Into(const std::u16string& text, std::string& out) {
  std::string buffer;
  AppendUTF8(text, buffer);
  out.swap(buffer);
}

// ---- Case and trimming ----

std::u16string RStringUtils::ToUpper(const std::u16string& text) {
  std::u16string out(text);
  for (char16_t& c : out) c = UpperC(c);
  return out;
}

void RStringUtils::ToUpperA(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
}

std::u16string RStringUtils::ToLower(const std::u16string& text) {
  std::u16string out(text);
  MakeLower(out);
  return out;
}

void RStringUtils::MakeLower(std::u16string& text) {
  for (char16_t& c : text) c = LowerC(c);
}

void RStringUtils::Trim(std::u16string& text) {
  size_t end = text.size();
  while (end > 0 && IsFullWhite(text[end - 1])) --end;
  text.resize(end);
  size_t start = 0;
  while (start < text.size() && IsFullWhite(text[start])) ++start;
  text.erase(0, start);
}

std::u16string RStringUtils::Trimmed(std::u16string text) {
  Trim(text);
  return text;
}

bool RStringUtils::TrimLeft(std::u16string& text) {
  size_t start = 0;
  while (start < text.size() && IsBlankWhite(text[start])) ++start;
  if (start == 0) return false;
  text.erase(0, start);
  return true;
}

bool RStringUtils::TrimRight(std::u16string& text) {
  size_t end = text.size();
  while (end > 0 && IsBlankWhite(text[end - 1])) --end;
  if (end == text.size()) return false;
  text.resize(end);
  return true;
}

// ---- Splitting ----

bool RStringUtils::Split(const std::u16string& text, const char16_t* delimiter,
                         std::vector<std::u16string>& out, bool skipEmpty) {
  if (delimiter == nullptr) return false;
  return SplitImpl(text, std::u16string_view(delimiter), out, skipEmpty);
}

bool RStringUtils::SplitLines(std::u16string& text, std::vector<std::u16string>& out,
                              bool skipEmpty) {
  if (text.empty()) return false;
  ReplaceAll(text, u"\r\n", u"\n");
  return SplitImpl(text, u"\n", out, skipEmpty);
}

bool RStringUtils::SplitFixed(const std::u16string& text, const std::u16string& delimiter,
                              std::u16string* out, int count) {
  if (delimiter.empty() || count < 1 || out == nullptr) return false;
  int slot = 0;
  size_t pos = 0;
  while (slot < count) {
    const size_t p = text.find(delimiter, pos);
    if (p == std::u16string::npos) {
      out[slot++] = text.substr(pos);
      break;
    }
    out[slot++] = text.substr(pos, p - pos);
    pos = p + delimiter.size();
  }
  for (; slot < count; ++slot) out[slot].clear();
  return true;
}

namespace {
template <typename Add>
void ForEachKeyValue(const std::u16string& text, const std::u16string& separator,
                     const std::u16string& delimiter, bool allowMissing, Add add) {
  std::vector<std::u16string> items;
  SplitImpl(text, delimiter, items, true);
  for (const std::u16string& item : items) {
    const size_t p = item.find(separator);
    if (p != std::u16string::npos)
      add(item.substr(0, p), item.substr(p + separator.size()));
    else if (allowMissing)
      add(item, std::u16string());
  }
}
}  // namespace

void RStringUtils::SplitKeyValueList(const std::u16string& text, PairList& out,
                                     const std::u16string& separator,
                                     const std::u16string& delimiter, bool allowMissing) {
  out.clear();
  ForEachKeyValue(text, separator, delimiter, allowMissing,
                  [&](std::u16string k, std::u16string v) {
                    out.emplace_back(std::move(k), std::move(v));
                  });
}

void RStringUtils::SplitKeyValueMap(const std::u16string& text, KeyMap& out,
                                    const std::u16string& separator,
                                    const std::u16string& delimiter, bool allowMissing) {
  out.clear();
  ForEachKeyValue(text, separator, delimiter, allowMissing,
                  [&](std::u16string k, std::u16string v) { out[std::move(k)] = std::move(v); });
}

bool RStringUtils::SplitToSet(const std::u16string& text, const char16_t* delimiter,
                              std::set<std::u16string>& out, bool skipEmpty, bool upperCase) {
  out.clear();
  std::vector<std::u16string> pieces;
  if (!Split(text, delimiter, pieces, skipEmpty)) return false;
  for (std::u16string& piece : pieces) out.insert(upperCase ? ToUpper(piece) : std::move(piece));
  return true;
}

bool RStringUtils::SplitToVector(const std::u16string& text, const std::u16string& delimiter,
                                 std::vector<std::u16string>& out) {
  return SplitImpl(text, delimiter, out, false);
}

// ---- Replacing ----

bool RStringUtils::ReplaceAll(std::u16string& text, const char16_t* search,
                              const char16_t* replacement) {
  return ReplaceAllImpl(text, search, replacement);
}

bool RStringUtils::ReplaceAllA(std::string& text, const char* search, const char* replacement) {
  return ReplaceAllImpl(text, search, replacement);
}

std::u16string RStringUtils::Replace(std::u16string text, const std::u16string& search,
                                     const std::u16string& replacement) {
  ReplaceAll(text, search.c_str(), replacement.c_str());
  return text;
}

bool RStringUtils::ReplaceFirst(std::u16string& text, const char16_t* search,
                                const char16_t* replacement) {
  if (search == nullptr || replacement == nullptr || search[0] == 0) return false;
  const size_t s = Length16(search);
  const size_t p = text.find(search, 0, s);
  if (p == std::u16string::npos) return false;
  text.replace(p, s, replacement);
  return true;
}

bool RStringUtils::ReplaceChar(std::u16string& text, char16_t from, char16_t to) {
  bool changed = false;
  for (char16_t& c : text) {
    if (c == from) {
      c = to;
      changed = true;
    }
  }
  return changed;
}

std::u16string RStringUtils::CollapseDoubleSeparators(std::u16string path) {
  ReplaceAll(path, u"//", u"/");
  ReplaceAll(path, u"\\\\", u"\\");
  return path;
}

// ---- Finding and testing ----

bool RStringUtils::StartsWith(const std::u16string& text, const std::u16string& prefix) {
  if (text.empty() || prefix.empty() || prefix.size() > text.size()) return false;
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool RStringUtils::EndsWith(const std::u16string& text, const std::u16string& suffix) {
  if (text.empty() || suffix.empty() || suffix.size() > text.size()) return false;
  return text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool RStringUtils::Contains(const std::u16string& text, const std::u16string& sub) {
  if (text.empty() || sub.empty()) return false;
  return text.find(sub) != std::u16string::npos;
}

bool RStringUtils::ContainsA(const std::string& text, const std::string& sub) {
  if (text.empty() || sub.empty()) return false;
  return text.find(sub) != std::string::npos;
}

bool RStringUtils::ContainsChar(const std::u16string& text, char16_t c) {
  return !text.empty() && text.find(c) != std::u16string::npos;
}

bool RStringUtils::ContainsAnyOf(const char16_t* text, const char16_t* chars) {
  if (text == nullptr || chars == nullptr) return false;
  return ContainsAnyOf(std::u16string(text), std::u16string(chars));
}

bool RStringUtils::ContainsAnyOf(const std::u16string& text, const std::u16string& chars) {
  if (text.empty() || chars.empty()) return false;
  return text.find_first_of(chars) != std::u16string::npos;
}

// ---- Character sets ----

void RStringUtils::ToCharSet(const std::u16string& text, std::set<char16_t>& out) {
  out.clear();
  out.insert(text.begin(), text.end());
}

void RStringUtils::ToCharSetA(const std::string& text, std::set<unsigned char>& out) {
  out.clear();
  for (char c : text) out.insert(static_cast<unsigned char>(c));
}

std::u16string RStringUtils::CharSetToString(const std::set<char16_t>& chars) {
  return std::u16string(chars.begin(), chars.end());
}

bool RStringUtils::KeepOnlyChars(std::u16string& text, const std::set<char16_t>& keep) {
  const size_t before = text.size();
  std::erase_if(text, [&](char16_t c) { return keep.count(c) == 0; });
  return text.size() != before;
}

bool RStringUtils::KeepOnlyCharsA(std::string& text, const std::set<unsigned char>& keep) {
  const size_t before = text.size();
  std::erase_if(text, [&](char c) { return keep.count(static_cast<unsigned char>(c)) == 0; });
  return text.size() != before;
}

bool RStringUtils::RemoveChars(std::u16string& text, const std::u16string& chars) {
  if (text.empty() || chars.empty()) return false;
  const size_t before = text.size();
  std::erase_if(text, [&](char16_t c) { return chars.find(c) != std::u16string::npos; });
  return text.size() != before;
}

// ---- Enclosed text and cutting ----

bool RStringUtils::GetBetween(const std::u16string& text, char16_t open, char16_t close,
                              std::u16string& out) {
  if (text.empty()) return false;
  const size_t a = text.find(open);
  if (a == std::u16string::npos) return false;
  const size_t c = text.find(close, a + 1);
  if (c == std::u16string::npos) return false;
  out = text.substr(a + 1, c - a - 1);
  return true;
}

bool RStringUtils::RemoveEnclosed(std::u16string& text, char16_t open, char16_t close,
                                  bool keepDelimiters, bool firstOnly) {
  if (text.empty()) return false;
  size_t a = text.find(open);
  if (a == std::u16string::npos) return false;
  size_t c = text.find(close, a + 1);
  if (c == std::u16string::npos) return false;
  for (;;) {
    size_t next;
    if (keepDelimiters) {
      text.erase(a + 1, c - a - 1);
      next = a + 1;
    } else {
      text.erase(a, c - a + 1);
      next = a;
    }
    if (firstOnly) return true;
    a = text.find(open, next);
    if (a == std::u16string::npos) return true;
    c = text.find(close, a + 1);
    if (c == std::u16string::npos) return true;
  }
}

bool RStringUtils::CutAtSubstring(std::u16string& text, const std::u16string& marker,
                                  bool keepFront, bool dropMarker) {
  if (text.empty() || marker.empty()) return false;
  const size_t p = text.find(marker);
  if (p == std::u16string::npos) return false;
  if (keepFront)
    text.resize(dropMarker ? p : p + marker.size());
  else
    text.erase(0, dropMarker ? p + marker.size() : p);
  return true;
}

bool RStringUtils::SplitAtMarker(std::u16string& text, const char16_t* marker, bool keepFront,
                                 bool firstOccurrence, bool markerToOutput,
                                 std::u16string& out) {
  if (marker == nullptr || marker[0] == 0) return false;
  const std::u16string m(marker);
  const size_t p = firstOccurrence ? text.find(m) : text.rfind(m);
  if (p == std::u16string::npos) return false;
  std::u16string front = text.substr(0, p);
  std::u16string back = text.substr(p + m.size());
  if (keepFront) {
    if (markerToOutput) back.insert(0, m);
    else front += m;
    text.swap(front);
    out.swap(back);
  } else {
    if (markerToOutput) front += m;
    else back.insert(0, m);
    text.swap(back);
    out.swap(front);
  }
  return true;
}

// ---- Small algorithms ----

int64_t RStringUtils::FindMiddleBreak(const char16_t* chars, int64_t count, bool alsoHyphen) {
  if (chars == nullptr || count < 2) return -1;
  const int64_t middle = count / 2;
  int64_t best = -1;
  for (int64_t i = 1; i < count; ++i) {
    const char16_t c = chars[i];
    const bool isBreak = c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' ||
                         (alsoHyphen && c == u'-');
    if (!isBreak) continue;
    if (best < 0 || std::llabs(i - middle) < std::llabs(best - middle)) best = i;
  }
  return best;
}

namespace {
// A version part's value; characters are not checked to be digits.
int64_t VersionPart(const std::u16string& part) {
  uint64_t value = 0;
  for (char16_t c : part) value = value * 10 + static_cast<uint64_t>(int64_t(c) - int64_t(u'0'));
  return static_cast<int64_t>(value);
}
}  // namespace

int RStringUtils::CompareVersions(const std::u16string& a, const std::u16string& b) {
  std::vector<std::u16string> pa, pb;
  SplitImpl(a, u".", pa, false);
  SplitImpl(b, u".", pb, false);
  const size_t n = std::max(pa.size(), pb.size());
  for (size_t i = 0; i < n; ++i) {
    const int64_t va = i < pa.size() ? VersionPart(pa[i]) : 0;
    const int64_t vb = i < pb.size() ? VersionPart(pb[i]) : 0;
    if (va > vb) return 1;
    if (va < vb) return -1;
  }
  return 0;
}

std::u16string RStringUtils::ToRoman(unsigned int value) {
  static const struct {
    unsigned int value;
    const char16_t* symbol;
  } kTable[] = {{1000, u"M"}, {900, u"CM"}, {500, u"D"}, {400, u"CD"}, {100, u"C"},
                {90, u"XC"},  {50, u"L"},   {40, u"XL"}, {10, u"X"},   {9, u"IX"},
                {5, u"V"},    {4, u"IV"},   {1, u"I"}};
  std::u16string out;
  for (const auto& row : kTable) {
    while (value >= row.value) {
      out += row.symbol;
      value -= row.value;
    }
  }
  return out;
}
