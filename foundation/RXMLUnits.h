#pragma once
// RXMLUnits: the few comparisons and searches over UTF-16 text that the XML
// reader, the attribute map and the stream writer make for every attribute
// of a file, inline: names and values there are mostly shorter than a
// library call costs to set up. Pure functions, any thread. Only for the
// XML sources: not meant for wide inclusion.
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class RXMLUnits {
 public:
  // Whether the `count` units at a and b are equal: eight bytes a step,
  // the last step overlapping the one before.
  [[gnu::always_inline]] static inline bool SameUnits(const char16_t* a, const char16_t* b,
                                                      size_t count) {
    if (count < 4) {
      for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return false;
      }
      return true;
    }
    for (size_t i = 0; i + 4 < count; i += 4) {
      if (Word(a + i) != Word(b + i)) return false;
    }
    return Word(a + count - 4) == Word(b + count - 4);
  }

  // SameUnits for names, which are mostly eight units or longer: sixteen
  // bytes a step from eight units on, the last step overlapping.
  [[gnu::always_inline]] static inline bool SameName(const char16_t* a, const char16_t* b,
                                                     size_t count) {
#if defined(__SSE2__)
    if (count >= 8) {
      // Up to sixteen units, the first and the last eight in one test.
      for (size_t i = 0; i + 16 < count; i += 8) {
        if (!SameBlocks(a + i, b + i, a + i, b + i)) return false;
      }
      return SameBlocks(a + (count > 16 ? count - 16 : 0), b + (count > 16 ? count - 16 : 0),
                        a + count - 8, b + count - 8);
    }
#endif
    if (count >= 4) {
      return ((Word(a) ^ Word(b)) | (Word(a + count - 4) ^ Word(b + count - 4))) == 0;
    }
    return SameUnits(a, b, count);
  }

  // Whether the units at p are '=' and '"', the opening of a value in the
  // writer's form, in one comparison.
  [[gnu::always_inline]] static inline bool OpensValue(const char16_t* p) {
    uint32_t pair;
    std::memcpy(&pair, p, sizeof pair);
    const char16_t opening[2] = {u'=', u'"'};
    uint32_t expected;
    std::memcpy(&expected, opening, sizeof expected);
    return pair == expected;
  }

  // The first `a` or `b` in [p, end), or end. Mostly the first block of
  // eight units holds it (a short attribute value and its closing quote).
  [[gnu::always_inline]] static inline const char16_t* FindEitherShort(const char16_t* p,
                                                                       const char16_t* end,
                                                                       char16_t a, char16_t b) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(static_cast<short>(a));
    const __m128i vb = _mm_set1_epi16(static_cast<short>(b));
    for (; end - p >= 8; p += 8) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const int mask =
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chunk, va), _mm_cmpeq_epi16(chunk, vb)));
      if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    }
#endif
    for (; p < end; ++p) {
      if (*p == a || *p == b) return p;
    }
    return end;
  }

 private:
#if defined(__SSE2__)
  // Whether the eight units at a and b and those at c and d are equal.
  static bool SameBlocks(const char16_t* a, const char16_t* b, const char16_t* c,
                         const char16_t* d) {
    auto block = [](const char16_t* p) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    const __m128i same =
        _mm_and_si128(_mm_cmpeq_epi16(block(a), block(b)), _mm_cmpeq_epi16(block(c), block(d)));
    return _mm_movemask_epi8(same) == 0xFFFF;
  }
#endif
  static uint64_t Word(const char16_t* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
  }
};
