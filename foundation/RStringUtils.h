#pragma once
// The program's text helpers: UTF-8 <-> UTF-16, case, trimming, splitting,
// replacing, finding, numbers and booleans as text, base64, URL coding and
// text digests. Wide text is UTF-16; narrow text is UTF-8 (or plain bytes).
// Numbers are always written and read in the "C" locale. Every operation is
// re-entrant (any thread) and fails by its result, never by throwing.
#include <locale.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class RStringUtils {
 public:
  using PairList = std::vector<std::pair<std::u16string, std::u16string>>;
  using KeyMap = std::map<std::u16string, std::u16string>;

  // The standard base64 alphabet, narrow and wide.
  static const std::string& Base64Alphabet();
  static const std::u16string& Base64AlphabetW();

  // ---- UTF-8 and UTF-16 (RStringUtils.cpp) ----
  // A string object is converted whole, zero characters included; a pointer
  // is taken up to its first zero character. UTF-8 input is normalised to
  // NFC; invalid UTF-8 is converted unnormalised, each bad sequence becoming
  // U+FFFD. A null utf8 pointer leaves `out` untouched.
  static void UTF8ToUTF16(const char* utf8, std::u16string& out);
  static std::u16string ToUTF16(const std::string& utf8);
  // A null pointer gives an empty text.
  static std::u16string CharsToUTF16(const char* utf8);
  static void ToUTF16Into(const std::string& utf8, std::u16string& out);
  // UTF-8 that arrives a chunk at a time converts to what ToUTF16Into gives
  // for the whole: scan the bytes not yet converted, convert the stable
  // prefix, keep the rest for the next chunk. `normalised`: as a valid text
  // converts; otherwise as an invalid one (unnormalised). A whole text is
  // valid or not, so the reader of chunks decides which before converting
  // any character that normalisation may change.
  struct UTF8Span {
    // The first bytes that convert the same whatever follows (all of them
    // when nothing follows; when normalised, never past `invalid`).
    size_t stable = 0;
    // Where the first ill-formed sequence starts; the byte count when none.
    size_t invalid = 0;
    // Whether a character that normalisation may change stands in the
    // first `stable` bytes.
    bool normalisable = false;
  };
  static UTF8Span ScanUTF8Span(const char* utf8, size_t n, bool last, bool normalised);
  // Appends the conversion of a stable prefix.
  static void AppendUTF16Span(const char* utf8, size_t n, bool normalised, std::u16string& out);
  // The first of [p, end) that is a or b, else end; eight units a step.
  static const char16_t* FindEither(const char16_t* p, const char16_t* end, char16_t a,
                                    char16_t b);
  // Unpaired surrogates become U+FFFD. A null pointer gives an empty text.
  static void UTF16ToUTF8(const char16_t* text, std::string& out);
  static std::string ToUTF8(const std::u16string& text);
  static std::string WCharsToUTF8(const char16_t* text);
  static void ToUTF8Into(const std::u16string& text, std::string& out);
  // Appends the UTF-8 of the units to `out`.
  static void AppendUTF8(std::u16string_view text, std::string& out);
  // The UTF-16 units of one code point (two for one beyond the Basic
  // Multilingual Plane); empty for a surrogate or a value past U+10FFFF.
  static std::u16string CodePointToUTF16(uint32_t codePoint);

  // ---- Case and trimming ("C" locale: only ASCII letters change) ----
  static std::u16string ToUpper(const std::u16string& text);
  static void ToUpperA(std::string& text);
  static std::u16string ToLower(const std::u16string& text);
  static void MakeLower(std::u16string& text);
  // Removes CR, LF, tab and space at the end, then at the start.
  static void Trim(std::u16string& text);
  static std::u16string Trimmed(std::u16string text);
  // Remove tab and space only; true when something was removed.
  static bool TrimLeft(std::u16string& text);
  static bool TrimRight(std::u16string& text);

  // ---- Splitting (the output is cleared first unless the call fails) ----
  // False (output untouched) for an empty delimiter. 'a,b,' gives 'a', 'b', ''.
  static bool Split(const std::u16string& text, const char16_t* delimiter,
                    std::vector<std::u16string>& out, bool skipEmpty);
  // Replaces CR LF by LF in `text` itself, then splits at LF; false for an
  // empty text.
  static bool SplitLines(std::u16string& text, std::vector<std::u16string>& out,
                         bool skipEmpty);
  // Fills slots 0..count-1; unused slots become empty, extra pieces are dropped.
  static bool SplitFixed(const std::u16string& text, const std::u16string& delimiter,
                         std::u16string* out, int count);
  // Items split at `delimiter` (empty items skipped), each at the first
  // `separator`; an item without separator is a key with an empty value
  // when allowMissing, else skipped.
  static void SplitKeyValueList(const std::u16string& text, PairList& out,
                                const std::u16string& separator,
                                const std::u16string& delimiter, bool allowMissing);
  static void SplitKeyValueMap(const std::u16string& text, KeyMap& out,
                               const std::u16string& separator,
                               const std::u16string& delimiter, bool allowMissing);
  static bool SplitToSet(const std::u16string& text, const char16_t* delimiter,
                         std::set<std::u16string>& out, bool skipEmpty, bool upperCase);
  static bool SplitToVector(const std::u16string& text, const std::u16string& delimiter,
                            std::vector<std::u16string>& out);

  // ---- Replacing ----
  // Inserted text is never searched again. An empty or null search text
  // changes nothing and returns false.
  static bool ReplaceAll(std::u16string& text, const char16_t* search,
                         const char16_t* replacement);
  static bool ReplaceAllA(std::string& text, const char* search, const char* replacement);
  static std::u16string Replace(std::u16string text, const std::u16string& search,
                                const std::u16string& replacement);
  static bool ReplaceFirst(std::u16string& text, const char16_t* search,
                           const char16_t* replacement);
  static bool ReplaceChar(std::u16string& text, char16_t from, char16_t to);
  // "//" -> "/", then each pair of backslashes -> one backslash (one pass each).
  static std::u16string CollapseDoubleSeparators(std::u16string path);

  // ---- Finding and testing (case-sensitive, by code unit) ----
  // False for an empty text or an empty prefix/suffix.
  static bool StartsWith(const std::u16string& text, const std::u16string& prefix);
  static bool EndsWith(const std::u16string& text, const std::u16string& suffix);
  static bool Contains(const std::u16string& text, const std::u16string& sub);
  static bool ContainsA(const std::string& text, const std::string& sub);
  static bool ContainsChar(const std::u16string& text, char16_t c);
  static bool ContainsAnyOf(const char16_t* text, const char16_t* chars);
  static bool ContainsAnyOf(const std::u16string& text, const std::u16string& chars);

  // ---- Character sets ----
  static void ToCharSet(const std::u16string& text, std::set<char16_t>& out);
  static void ToCharSetA(const std::string& text, std::set<unsigned char>& out);
  // The set's characters in ascending code order.
  static std::u16string CharSetToString(const std::set<char16_t>& chars);
  // True when the length changed.
  static bool KeepOnlyChars(std::u16string& text, const std::set<char16_t>& keep);
  static bool KeepOnlyCharsA(std::string& text, const std::set<unsigned char>& keep);
  static bool RemoveChars(std::u16string& text, const std::u16string& chars);

  // ---- Enclosed text and cutting ----
  static bool GetBetween(const std::u16string& text, char16_t open, char16_t close,
                         std::u16string& out);
  static bool RemoveEnclosed(std::u16string& text, char16_t open, char16_t close,
                             bool keepDelimiters, bool firstOnly);
  static bool CutAtSubstring(std::u16string& text, const std::u16string& marker,
                             bool keepFront, bool dropMarker);
  static bool SplitAtMarker(std::u16string& text, const char16_t* marker, bool keepFront,
                            bool firstOccurrence, bool markerToOutput, std::u16string& out);

  // ---- Small algorithms ----
  // Break position (tab, LF, CR, space, and '-' when alsoHyphen) nearest to
  // the middle, never 0; -1 when there is none.
  static int64_t FindMiddleBreak(const char16_t* chars, int64_t count, bool alsoHyphen);
  // 1, 0 or -1 comparing dotted versions part by part.
  static int CompareVersions(const std::u16string& a, const std::u16string& b);
  static std::u16string ToRoman(unsigned int value);

  // ---- Numbers and booleans (RStringUtilsNumbers.cpp) ----
  // Digits "0123456789ABCDEF"; radix 2 to 16.
  static std::string UInt64ToStringA(uint64_t value, uint64_t radix = 10);
  static std::u16string UInt64ToString(uint64_t value, uint64_t radix = 10);
  static std::string Int64ToStringA(int64_t value);
  static std::u16string Int64ToString(int64_t value);
  // "%f" with trailing zeros and a bare mark removed: 2.0 -> "2", 1.5 -> "1.5".
  static std::string DoubleToStringA(double value);
  static std::string DoubleToString(double value);
  static std::u16string DoubleToWString(double value);
  // DoubleToString's text written into `out`, which holds kDoubleTextMax
  // characters; gives its length. For writers that append many numbers.
  static constexpr size_t kDoubleTextMax = 400;
  static size_t DoubleToChars(double value, char* out);
  static void TrimTrailingZerosA(std::string& text, bool forceDot);
  // Cuts a number text to two decimals without rounding; pad fills to two.
  static void TruncateTwoDecimals(std::u16string& text, bool pad);
  // Characters the formatter would write, or -1 on a format error.
  static int FormattedLengthA(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // Styles: 0 true/false, 1 TRUE/FALSE, 2 True/False, 3 1/0, 4 Yes/No,
  // 5 YES/NO, 6 yes/no; any other style is 0.
  static std::u16string BoolToString(bool value, int style = 0);

  // Readers skip no white space, take a leading '-' or '(' as minus, stop at
  // the first non-digit and never fail (no number reads as 0).
  static int64_t ToInt64A(std::string_view text);
  static int ToIntA(std::string_view text);
  static uint64_t ToUInt64A(std::string_view text);
  static uint32_t ToUIntA(std::string_view text);
  static int ToInt(const std::u16string& text);
  static uint32_t ToUInt(std::u16string_view text);
  static uint64_t ToUInt64(const std::u16string& text);
  // ',' reads as '.'; leading non-number characters are skipped.
  static double ToDouble(std::string_view text);
  static double ToDoubleW(std::u16string_view text);
  static float ToFloat(std::u16string_view text);
  // A double as a float; 0 for values beyond the float range.
  static float NarrowToFloat(double value);
  static bool TryParseIntA(std::string_view text, int& out);
  static bool TryParseInt(const std::u16string& text, int& out);
  static bool TryParseHexA(std::string text, uint32_t& out);
  // True for "TRUE", "1", "T", "Y", "YES" in any case, tab/space trimmed.
  static bool ToBool(std::u16string text);
  // The "C" locale object, created on first use; may be null.
  static locale_t GetCLocale();

  // Prefixes "0" until the text has at least `length` characters.
  static void PadLeftZeros(std::u16string& text, size_t length);

  // ---- Encodings and digests (RStringUtilsEncoding.cpp) ----
  // Standard alphabet, '=' padding, no line breaks; the output is replaced.
  static void Base64Encode(const void* data, size_t length, std::string& out);
  static void Base64EncodeW(const void* data, size_t length, std::u16string& out);
  static void Base64EncodeString(const std::string& bytes, std::string& out);
  // Removes every non-alphabet character from `text` itself, then decodes
  // into `out`; returns the number of bytes written.
  static int64_t Base64Decode(std::string& text, std::string& out);
  // Keeps 0-9 A-Z a-z ~ ! * ( ) '; every other byte becomes %xx (lower case).
  static std::string URLEncode(const std::string& text);
  static std::u16string URLEncodeW(const std::u16string& text);
  static std::string URLDecode(const std::string& text);
  static std::u16string URLDecodeW(const std::u16string& text);
  static std::string ByteToHex(unsigned char byte);
  static void MD5(const std::string& text, unsigned char digest[16]);
  // 32 upper-case hex digits of the MD5 of the text's UTF-8.
  static std::u16string MD5Hex(const std::u16string& text);

  // XML text form (RStringUtilsXml.cpp)
  // Escapes in place. An empty list escapes the default set (markup
  // characters, quotes, '(' ')' '%' '+' '-', tab, and CR/LF when
  // escapeLineBreaks); otherwise exactly the listed characters. '&' is always
  // escaped, and characters that XML cannot hold raw (controls other than
  // tab, LF and CR, unpaired surrogates, U+FFFE and U+FFFF) always become
  // numeric references, so every text reads back unchanged. True when
  // anything changed.
  static bool XMLEscape(std::u16string& text, const std::u16string& escapeList,
                        bool escapeLineBreaks);
  // The written form of each ASCII character for one escape list (null:
  // written as it is), made once for escaping many texts.
  struct XMLEscapeSet {
    const char16_t* forms[128];
    // Written as it is, with no look at its neighbours (no form, and not a
    // unit that may end a marker).
    bool plain[128];
  };
  static void MakeXMLEscapeSet(const std::u16string& escapeList, bool escapeLineBreaks,
                               XMLEscapeSet& set);
  // XMLEscape appending to `out` (as UTF-8 to a narrow text).
  static bool XMLEscapeAppend(std::u16string_view text, const XMLEscapeSet& set,
                              std::u16string& out);
  static bool XMLEscapeAppend(std::u16string_view text, const XMLEscapeSet& set, std::string& utf8);
  // Decodes "&lt;" "&gt;" "&amp;" "&quot;" "&apos;" and numeric references in
  // place; anything else stays as it is. Linear in the text. True when
  // anything changed.
  static bool XMLUnescape(std::u16string& text);
};

// The same text as RStringUtils::Int64ToString.
std::u16string Int64ToWString(int64_t value);
// The float widened to double and written as RStringUtils::DoubleToWString.
std::u16string FloatToWString(float value);
