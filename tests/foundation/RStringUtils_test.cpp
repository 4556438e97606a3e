/*
 * Checks the text side of RStringUtils: conversion between UTF-8 and UTF-16, ASCII case, trimming,
 * splitting, replacing, searching and cutting around markers, and a few small algorithms. Many
 * helpers edit the caller's string and return whether they changed it, so the tests check flag and
 * text together and often pass one string through several calls whose order matters. Outputs are
 * often filled with "old" or "keep" first, which shows whether a call replaces, clears or leaves
 * them. Empty delimiters and search texts get cases of their own, because they could match at
 * every position.
 */
#include "foundation/RStringUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using S = RStringUtils;
using V = std::vector<std::u16string>;

TEST(RStringUtilsUtf, ToUTF16Table) {
  struct Case {
    // Strings that carry their length, not pointers, so that the case with a zero inside keeps all
    // five of its units.
    std::string in;
    std::u16string out;
  };
  // One U+FFFD stands for the longest run that could still have begun a valid character. E2 82 is
  // such a beginning and gives one; ED cannot be followed by A0, so each byte of ED A0 80 gives
  // its own.
  const Case cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"e\xCC\x81", u"\u00E9"},                 // decomposed e + U+0301 -> NFC
      {"\xC3\xA9", u"\u00E9"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},       // surrogate pair
      {"\xFF", u"\uFFFD"},                       // lone invalid byte
      {"a\xFF" "e\xCC\x81", u"a\uFFFD" u"e\u0301"},  // invalid: no normalisation
      {"\xE2\x82", u"\uFFFD"},                   // truncated sequence: one U+FFFD
      {"\xE2\x82x", u"\uFFFDx"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},             // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},   // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {std::string("ab\0cd", 5), std::u16string(u"ab\0cd", 5)},  // zeros are text too
  };
  for (const Case& c : cases) EXPECT_EQ(S::ToUTF16(c.in), c.out) << c.in;
}

TEST(RStringUtilsUtf, NullAndIntoForms) {
  std::u16string out = u"keep";
  // A null source leaves the target as it was, whereas CharsToUTF16, which has no target to keep,
  // returns empty text.
  S::UTF8ToUTF16(nullptr, out);
  EXPECT_EQ(out, u"keep");
  S::UTF8ToUTF16("x", out);
  EXPECT_EQ(out, u"x");
  EXPECT_EQ(S::CharsToUTF16(nullptr), u"");
  S::ToUTF16Into("\xC3\xA9", out);
  EXPECT_EQ(out, u"\u00E9");
}

TEST(RStringUtilsUtf, ToUTF8Table) {
  struct Case {
    std::u16string in;
    std::string out;
  };
  // A surrogate without its partner has no UTF-8 form and becomes EF BF BD, the bytes of U+FFFD.
  // The unit after it is still read on its own, as the 'a' behind the lone DC00 shows.
  const Case cases[] = {
      {u"", ""},
      {u"abc", "abc"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},          // lone high
      {std::u16string{char16_t(0xDC00), u'a'}, "\xEF\xBF\xBD" "a"},   // lone low
      {std::u16string(u"ab\0cd", 5), std::string("ab\0cd", 5)},
  };
  // Where the expected text holds no zero, find gives npos and substr keeps it whole, so one
  // expression serves the pointer form in every case.
  for (const Case& c : cases) {
    EXPECT_EQ(S::ToUTF8(c.in), c.out);
    // A pointer is read up to its first zero.
    EXPECT_EQ(S::WCharsToUTF8(c.in.c_str()), c.out.substr(0, c.out.find('\0')));
    // Text left in the target must be replaced, not added to.
    std::string into = "old";
    S::ToUTF8Into(c.in, into);
    EXPECT_EQ(into, c.out);
  }
  EXPECT_EQ(S::WCharsToUTF8(nullptr), "");
}

TEST(RStringUtilsUtf, RoundTripAllPlanes) {
  std::u16string text;
  // The values take one to four UTF-8 bytes and include both ends of the surrogate pair range.
  // U+FFFD is there as a real character, which must not be taken for an error.
  for (char32_t cp : {U'A', U'\u00FF', U'\u0800', U'\uFFFD', U'\U00010000', U'\U0010FFFF'}) {
    if (cp >= 0x10000) {
      // The 20 bits left after taking off 0x10000 are split ten and ten: U+10FFFF leaves 0xFFFFF
      // and gives DBFF DFFF, while U+10000 gives D800 DC00.
      text += char16_t(0xD800 + ((cp - 0x10000) >> 10));
      text += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      text += char16_t(cp);
    }
  }
  EXPECT_EQ(S::ToUTF16(S::ToUTF8(text)), text);
}

TEST(RStringUtilsCase, AsciiLettersOnly) {
  EXPECT_EQ(S::ToUpper(u"stra\u00DFe \u00E9z"), u"STRA\u00DFE \u00E9Z");
  EXPECT_EQ(S::ToLower(u"\u00C4B"), u"\u00C4b");
  // The bytes of a UTF-8 character beyond ASCII must pass unchanged; altering C3 or A9 alone would
  // break the character.
  std::string narrow = "abc\xC3\xA9Z";
  S::ToUpperA(narrow);
  EXPECT_EQ(narrow, "ABC\xC3\xA9Z");
  std::u16string name = u"REPORT.PDF";
  S::MakeLower(name);
  EXPECT_EQ(name, u"report.pdf");
  std::u16string empty;
  S::MakeLower(empty);
  EXPECT_TRUE(empty.empty());
}

// Trimmed takes off line ends as well, while TrimLeft and TrimRight stop at them. Those two edit
// in place and return true only when something was cut.
TEST(RStringUtilsTrim, WhiteSpaceClasses) {
  EXPECT_EQ(S::Trimmed(u"\r\n\t a b \t\r\n"), u"a b");
  EXPECT_EQ(S::Trimmed(u" \r\n "), u"");
  std::u16string t = u"\t x \n";
  EXPECT_TRUE(S::TrimLeft(t));
  EXPECT_EQ(t, u"x \n");
  EXPECT_FALSE(S::TrimRight(t));  // LF is not blank white space
  EXPECT_FALSE(S::TrimLeft(t));
  std::u16string e;
  EXPECT_FALSE(S::TrimLeft(e));
  EXPECT_FALSE(S::TrimRight(e));
  std::u16string r = u"x \t";
  EXPECT_TRUE(S::TrimRight(r));
  EXPECT_EQ(r, u"x");
}

TEST(RStringUtilsSplit, Split) {
  struct Case {
    std::u16string text;
    const char16_t* delim;
    bool skip;
    V out;
  };
  // Without skipping, each delimiter adds a part, so "a,b," has three and empty text has one empty
  // part. With skipping, empty text gives no parts at all, yet the call still succeeds.
  const Case cases[] = {
      {u"a,,b", u",", false, {u"a", u"", u"b"}},
      {u"a,,b", u",", true, {u"a", u"b"}},
      {u"a,b,", u",", false, {u"a", u"b", u""}},
      {u"", u",", false, {u""}},
      {u"", u",", true, {}},
      {u"a::b::", u"::", true, {u"a", u"b"}},
  };
  for (const Case& c : cases) {
    V out{u"old"};
    EXPECT_TRUE(S::Split(c.text, c.delim, out, c.skip));
    EXPECT_EQ(out, c.out);
  }
  V out{u"old"};
  // A refused delimiter leaves the earlier content in place, so callers must look at the result
  // before using the output.
  EXPECT_FALSE(S::Split(u"a,b", u"", out, false));
  EXPECT_EQ(out, V{u"old"});
  EXPECT_FALSE(S::SplitToVector(u"a,b", u"", out));
  EXPECT_EQ(out, V{u"old"});
  // This form has no skip flag and keeps empty parts, including those at the end.
  EXPECT_TRUE(S::SplitToVector(u"a,,", u",", out));
  EXPECT_EQ(out, (V{u"a", u"", u""}));
}

TEST(RStringUtilsSplit, SplitLinesChangesCallerText) {
  std::u16string text = u"a\r\nb";
  V out;
  EXPECT_TRUE(S::SplitLines(text, out, false));
  // The caller's own string loses its CR, so positions taken in it before the call no longer fit.
  EXPECT_EQ(text, u"a\nb");
  EXPECT_EQ(out, (V{u"a", u"b"}));
  std::u16string empty;
  out = {u"old"};
  // Empty text is refused here and the output kept, unlike Split, which gives one empty part for
  // it.
  EXPECT_FALSE(S::SplitLines(empty, out, false));
  EXPECT_EQ(out, V{u"old"});
}

TEST(RStringUtilsSplit, SplitFixed) {
  std::u16string slots[4] = {u"x", u"x", u"x", u"x"};
  // Slots beyond the parts found are emptied, so nothing from an earlier use remains in them.
  EXPECT_TRUE(S::SplitFixed(u"1,2", u",", slots, 4));
  EXPECT_EQ(slots[0], u"1");
  EXPECT_EQ(slots[1], u"2");
  EXPECT_EQ(slots[2], u"");
  EXPECT_EQ(slots[3], u"");
  std::u16string two[2];
  // Parts beyond the last slot are dropped; "c" is not joined to the last one.
  EXPECT_TRUE(S::SplitFixed(u"a,b,c", u",", two, 2));
  EXPECT_EQ(two[0], u"a");
  EXPECT_EQ(two[1], u"b");
  EXPECT_FALSE(S::SplitFixed(u"a,b", u"", two, 2));
  // With a count of zero there is no slot to write, and the array must stay untouched.
  EXPECT_FALSE(S::SplitFixed(u"a,b", u",", two, 0));
  EXPECT_EQ(two[0], u"a");
}

TEST(RStringUtilsSplit, KeyValues) {
  S::PairList list{{u"old", u"old"}};
  // With the last flag false, a part without '=' is left out, so "b" is missing from the list.
  S::SplitKeyValueList(u"a=1&b&c=3", list, u"=", u"&", false);
  EXPECT_EQ(list, (S::PairList{{u"a", u"1"}, {u"c", u"3"}}));
  // With it true, "b" stays with an empty value, while the empty part between the two '&' is still
  // dropped. Only the first '=' divides a pair, so d gets "x=y".
  S::SplitKeyValueList(u"a=1&b&c=3&&d=x=y", list, u"=", u"&", true);
  EXPECT_EQ(list, (S::PairList{{u"a", u"1"}, {u"b", u""}, {u"c", u"3"}, {u"d", u"x=y"}}));
  S::KeyMap map;
  // A key that comes twice keeps its last value: k ends as 3, not 1.
  S::SplitKeyValueMap(u"k=1;j=2;k=3", map, u"=", u";", false);
  EXPECT_EQ(map, (S::KeyMap{{u"j", u"2"}, {u"k", u"3"}}));
}

TEST(RStringUtilsSplit, ToSet) {
  std::set<std::u16string> set{u"old"};
  // With both flags set, letters become upper case and the empty part goes, so the two "png" fall
  // together into one entry.
  EXPECT_TRUE(S::SplitToSet(u"png,Jpg,,png", u",", set, true, true));
  EXPECT_EQ(set, (std::set<std::u16string>{u"JPG", u"PNG"}));
  EXPECT_FALSE(S::SplitToSet(u"a", u"", set, true, false));
  // A refused delimiter clears the set here, whereas Split and SplitToVector keep what was there.
  EXPECT_TRUE(set.empty());
}

TEST(RStringUtilsReplace, ReplaceAll) {
  std::u16string t = u"aaa";
  // The replacement contains the search text, so the search must go on behind what was inserted.
  // Three letters become six; looking at the new text again would never end.
  EXPECT_TRUE(S::ReplaceAll(t, u"a", u"aa"));
  EXPECT_EQ(t, u"aaaaaa");
  t = u"a-b-c";
  EXPECT_TRUE(S::ReplaceAll(t, u"-", u""));
  EXPECT_EQ(t, u"abc");
  EXPECT_FALSE(S::ReplaceAll(t, u"x", u"y"));
  std::u16string empty;
  EXPECT_FALSE(S::ReplaceAll(empty, u"a", u"b"));
  std::string n = "a.b.c";
  EXPECT_TRUE(S::ReplaceAllA(n, ".", "::"));
  EXPECT_EQ(n, "a::b::c");
  EXPECT_EQ(S::Replace(u"1 2 3", u" ", u", "), u"1, 2, 3");
}

TEST(RStringUtilsReplace, EmptySearchChangesNothing) {
  std::u16string t = u"abc";
  // An empty search text would be found at every position, so it is treated as not found; a null
  // pointer counts the same.
  EXPECT_FALSE(S::ReplaceAll(t, u"", u"x"));
  EXPECT_FALSE(S::ReplaceAll(t, nullptr, u"x"));
  EXPECT_EQ(t, u"abc");
  std::string n = "abc";
  EXPECT_FALSE(S::ReplaceAllA(n, "", "x"));
  EXPECT_EQ(n, "abc");
  EXPECT_EQ(S::Replace(u"abc", u"", u"x"), u"abc");
  EXPECT_FALSE(S::ReplaceFirst(t, u"", u"x"));
  EXPECT_EQ(t, u"abc");
}

TEST(RStringUtilsReplace, FirstCharAndSeparators) {
  std::u16string t = u"a/b/c";
  EXPECT_TRUE(S::ReplaceFirst(t, u"/", u"\\"));
  EXPECT_EQ(t, u"a\\b/c");
  EXPECT_FALSE(S::ReplaceFirst(t, u"x", u"y"));
  EXPECT_FALSE(S::ReplaceFirst(t, nullptr, u"y"));
  // The text does hold an "a" at this point, so it is the null replacement that makes the call
  // fail.
  EXPECT_FALSE(S::ReplaceFirst(t, u"a", nullptr));
  EXPECT_TRUE(S::ReplaceChar(t, u'\\', u'/'));
  EXPECT_EQ(t, u"a/b/c");
  EXPECT_FALSE(S::ReplaceChar(t, u'\\', u'/'));
  // Each pair becomes one in a single pass and the result is not looked at again, so three
  // separators leave two. A caller that needs exactly one must not rely on one call.
  EXPECT_EQ(S::CollapseDoubleSeparators(u"a///b"), u"a//b");
  EXPECT_EQ(S::CollapseDoubleSeparators(u"c:\\\\x\\\\\\y"), u"c:\\x\\\\y");
}

TEST(RStringUtilsFind, PrefixesAndContains) {
  // An empty prefix, suffix or search text never matches here, not even in empty text, which
  // differs from the rule of the standard library.
  EXPECT_FALSE(S::StartsWith(u"", u""));
  EXPECT_FALSE(S::EndsWith(u"abc", u""));
  EXPECT_FALSE(S::StartsWith(u"ab", u"abc"));
  EXPECT_TRUE(S::StartsWith(u"abc", u"ab"));
  EXPECT_TRUE(S::EndsWith(u"abc", u"bc"));
  EXPECT_FALSE(S::EndsWith(u"abc", u"ab"));
  EXPECT_TRUE(S::Contains(u"abc", u"b"));
  EXPECT_FALSE(S::Contains(u"abc", u""));
  EXPECT_FALSE(S::ContainsA("", "a"));
  EXPECT_TRUE(S::ContainsA("abc", "bc"));
  EXPECT_TRUE(S::ContainsChar(u"abc", u'c'));
  EXPECT_FALSE(S::ContainsChar(u"", u'c'));
  EXPECT_TRUE(S::ContainsAnyOf(u"a<b", u"<>"));
  EXPECT_FALSE(S::ContainsAnyOf(u"ab", u"<>"));
  EXPECT_FALSE(S::ContainsAnyOf(std::u16string(u"ab"), std::u16string()));
}

TEST(RStringUtilsCharSet, SetsKeepAndRemove) {
  std::set<char16_t> set;
  S::ToCharSet(u"\\:/", set);
  // The text follows the order of the set, by code unit, not the order of insertion: '/' is 2F,
  // ':' is 3A and '\\' is 5C.
  EXPECT_EQ(S::CharSetToString(set), u"/:\\");
  EXPECT_EQ(S::CharSetToString({}), u"");
  std::u16string t = u"a/b:c";
  EXPECT_TRUE(S::KeepOnlyChars(t, set));
  EXPECT_EQ(t, u"/:");
  // The flag tells whether anything was removed, so a second run over the same text gives false.
  EXPECT_FALSE(S::KeepOnlyChars(t, set));
  // Unsigned bytes keep C3 at 195 whether or not plain char is signed.
  std::set<unsigned char> bytes;
  S::ToCharSetA("ab\xC3", bytes);
  std::string n = "xa\xC3y";
  EXPECT_TRUE(S::KeepOnlyCharsA(n, bytes));
  EXPECT_EQ(n, "a\xC3");
  t = u"a-b_c";
  EXPECT_TRUE(S::RemoveChars(t, u"-_"));
  EXPECT_EQ(t, u"abc");
  EXPECT_FALSE(S::RemoveChars(t, u""));
  EXPECT_FALSE(S::RemoveChars(t, u"x"));
}

TEST(RStringUtilsEnclosed, GetBetweenAndRemoveEnclosed) {
  std::u16string out = u"old";
  // Both marks are present, but the closing one must come after the opening one; the order here
  // gives no match.
  EXPECT_FALSE(S::GetBetween(u")a(", u'(', u')', out));
  EXPECT_TRUE(S::GetBetween(u"f(x)", u'(', u')', out));
  EXPECT_EQ(out, u"x");
  struct Case {
    bool keep, first;
    std::u16string out;
  };
  // From "x(a)(b)y": keep leaves the empty marks standing, and first stops after one pair, so
  // "(b)" remains.
  for (const Case& c : {Case{false, false, u"xy"}, Case{true, false, u"x()()y"},
                        Case{false, true, u"x(b)y"}}) {
    std::u16string t = u"x(a)(b)y";
    EXPECT_TRUE(S::RemoveEnclosed(t, u'(', u')', c.keep, c.first));
    EXPECT_EQ(t, c.out);
  }
  std::u16string t = u"(a";
  EXPECT_FALSE(S::RemoveEnclosed(t, u'(', u')', false, false));
  t = u"\"a\" \"b\"";
  // With equal marks that are kept, the search must go on behind the pair just emptied, or it
  // would find the same pair again forever.
  EXPECT_TRUE(S::RemoveEnclosed(t, u'"', u'"', true, false));  // terminates
}

TEST(RStringUtilsEnclosed, CutAndSplitAtMarker) {
  struct Cut {
    bool keepFront, drop;
    std::u16string out;
  };
  // The cut is made at the first "::", so the back part still holds the second one. The drop flag
  // decides only whether the marker goes with the part cut off.
  for (const Cut& c : {Cut{true, true, u"a"}, Cut{true, false, u"a::"},
                       Cut{false, true, u"b::c"}, Cut{false, false, u"::b::c"}}) {
    std::u16string t = u"a::b::c";
    EXPECT_TRUE(S::CutAtSubstring(t, u"::", c.keepFront, c.drop));
    EXPECT_EQ(t, c.out);
  }
  std::u16string t = u"abc";
  EXPECT_FALSE(S::CutAtSubstring(t, u"x", true, true));
  EXPECT_FALSE(S::CutAtSubstring(t, u"", true, true));

  struct Mark {
    // keepFront picks the side that stays in the text, first picks the first or last marker, and
    // toOut sends the marker itself to the output instead of the text.
    bool keepFront, first, toOut;
    std::u16string text, out;
  };
  // Text and output together always hold all of "a/b/c": the first case leaves "a/" and "b/c", the
  // last "c" and "a/b/".
  const Mark marks[] = {
      {true, true, false, u"a/", u"b/c"},  {true, true, true, u"a", u"/b/c"},
      {true, false, false, u"a/b/", u"c"}, {false, false, false, u"/c", u"a/b"},
      {false, false, true, u"c", u"a/b/"},
  };
  for (const Mark& m : marks) {
    std::u16string text = u"a/b/c", out = u"old";
    EXPECT_TRUE(S::SplitAtMarker(text, u"/", m.keepFront, m.first, m.toOut, out));
    EXPECT_EQ(text, m.text);
    EXPECT_EQ(out, m.out);
  }
  std::u16string text = u"abc", out = u"old";
  // Without a marker neither string changes, so the output may still hold older content.
  EXPECT_FALSE(S::SplitAtMarker(text, u"/", true, true, false, out));
  EXPECT_EQ(text, u"abc");
  EXPECT_EQ(out, u"old");
}

TEST(RStringUtilsAlgorithms, MiddleBreak) {
  // The middle of eight is 4. The blanks are at 2 and 5, and 5 is nearer. In "a b c" the middle is
  // 2 with blanks at 1 and 3, and the earlier of the two equals wins.
  EXPECT_EQ(S::FindMiddleBreak(u"ab cd ef", 8, false), 5);
  EXPECT_EQ(S::FindMiddleBreak(u"a b c", 5, false), 1);
  EXPECT_EQ(S::FindMiddleBreak(u"abcdef", 6, false), -1);
  // A blank at index 0 does not count, since a break there would leave the first line empty.
  EXPECT_EQ(S::FindMiddleBreak(u" abcdef", 7, false), -1);
  EXPECT_EQ(S::FindMiddleBreak(u"ab-cd", 5, false), -1);
  // The last argument lets a hyphen serve as a break too.
  EXPECT_EQ(S::FindMiddleBreak(u"ab-cd", 5, true), 2);
}

TEST(RStringUtilsAlgorithms, CompareVersions) {
  // Parts are compared as numbers, so 10 is above 9, although "2.10" sorts before "2.9" as text. A
  // missing part counts as zero, which makes "1.0" equal to "1".
  EXPECT_EQ(S::CompareVersions(u"2.10", u"2.9"), 1);
  EXPECT_EQ(S::CompareVersions(u"1.0", u"1"), 0);
  EXPECT_EQ(S::CompareVersions(u"1.2", u"1.2.1"), -1);
  EXPECT_EQ(S::CompareVersions(u"2.90", u"2.90"), 0);
}

TEST(RStringUtilsAlgorithms, Roman) {
  // 1994 is M, CM, XC and IV: 1000 + 900 + 90 + 4.
  EXPECT_EQ(S::ToRoman(1994), u"MCMXCIV");
  EXPECT_EQ(S::ToRoman(0), u"");
  EXPECT_EQ(S::ToRoman(4), u"IV");
  EXPECT_EQ(S::ToRoman(3999), u"MMMCMXCIX");
  // M is the largest sign, so bigger numbers just repeat it.
  EXPECT_EQ(S::ToRoman(5000), u"MMMMM");
}

TEST(RStringUtilsAlgorithms, Base64Alphabets) {
  EXPECT_EQ(S::Base64Alphabet().size(), 64u);
  // The two forms must list the same characters in the same order, or text encoded with one could
  // not be decoded with the other.
  EXPECT_EQ(S::ToUTF8(S::Base64AlphabetW()), S::Base64Alphabet());
}
