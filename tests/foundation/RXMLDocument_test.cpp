/*
 * Checks the XML code from three sides: the escaping helpers alone, the reader and writer on
 * strings, and saving to and loading from files. Expected results come from fixed tables, from a
 * slow but simple reference reader, and from random trees that are written, parsed and compared.
 * Most reader and writer tests follow one path: build or parse an RXMLDocument, turn it into text
 * through Written, and parse that text again. Tests of progress and cancelling share a fixture
 * whose process record supplies the key passed to Write, Parse and SaveFile. The random tests use
 * fixed seeds, so a failing round can be run again.
 */
#include "foundation/RXMLDocument.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RProcessInterface.h"
#include "foundation/RStringUtils.h"
#include "support/TestEnv.h"

namespace {

// Takes the text by value because XMLEscape edits its argument in place, so a table entry passed
// in stays usable for the next check. An empty list selects the default set, as the DefaultSet
// cases rely on.
std::u16string Escaped(std::u16string text, const std::u16string& list = u"",
                       bool lineBreaks = false) {
  RStringUtils::XMLEscape(text, list, lineBreaks);
  return text;
}

// Works on a copy for the same reason as Escaped. The returned flag is dropped here; the random
// comparison further down checks it.
std::u16string Unescaped(std::u16string text) {
  RStringUtils::XMLUnescape(text);
  return text;
}

// Writes the whole tree, root tags included, with no job key, so a pending cancel cannot stop it.
// It uses EXPECT_TRUE because gtest's ASSERT macros need a function returning void; after a failed
// write the test goes on with whatever text there is.
std::u16string Written(RXMLDocument& document, bool declaration = false) {
  std::u16string text;
  EXPECT_TRUE(document.Write(text, nullptr, declaration, true, u"", true));
  return text;
}

// A document of `depth` nested elements.
std::u16string Nested(int depth) {
  // Each level costs 7 characters, 3 for the start tag and 4 for the end tag, so a depth of 100000
  // gives a text of 700000.
  std::u16string text;
  for (int i = 0; i < depth; ++i) text += u"<e>";
  for (int i = 0; i < depth; ++i) text += u"</e>";
  return text;
}

TEST(RXMLEscapeTest, DefaultSet) {
  struct Case {
    std::u16string in;
    bool lineBreaks;
    std::u16string out;
  };
  // The expected forms differ in width: a tab becomes &#09; with two digits, listed punctuation
  // such as '(' becomes &#040; with three, and forced references such as &#1; have no padding.
  // Readers of the output accept all of them, but a changed width fails here.
  const Case cases[] = {
      {u"a<b>c", false, u"a&lt;b&gt;c"},
      {u"\"'", false, u"&quot;&apos;"},
      {u"(-)%+", false, u"&#040;&#045;&#041;&#037;&#043;"},
      {u"\t", false, u"&#09;"},
      {u"x\r\ny", false, u"x\r\ny"},
      {u"x\r\ny", true, u"x&#13;&#10;y"},
      // '&' is always escaped, so text that looks escaped reads back as typed.
      {u"&amp;", false, u"&amp;amp;"},
      {u"&#65;", false, u"&amp;#65;"},
      {u"a & b", false, u"a &amp; b"},
      {u"\u00e9\U0001F600", false, u"\u00e9\U0001F600"},
      // What XML cannot hold raw goes out as a reference, whatever the list.
      {std::u16string(u"a\0b", 3), false, u"a&#0;b"},
      {u"\x01\x1F\uFFFE\uFFFF", false, u"&#1;&#31;&#65534;&#65535;"},
      {std::u16string{char16_t(0xD800), u'x', char16_t(0xDC00)}, false, u"&#55296;x&#56320;"},
      // Never the markers that make the reader drop character-data marks.
      {u"<![CDATA[x]]>", false, u"&lt;&#33;[CDATA[x]&#93;&gt;"},
      {u"<!-- ]] >", false, u"&lt;!&#045;&#045; ]] &gt;"},
  };
  // Each case runs through both entry points: the in-place XMLEscape and the prepared set with
  // XMLEscapeAppend. They must agree, or text written by one route would differ from the other.
  for (const Case& c : cases) {
    EXPECT_EQ(Escaped(c.in, u"", c.lineBreaks), c.out);
    // The output starts with a character that would itself be escaped. It must come through raw,
    // which shows that appending touches only the new text.
    std::u16string appended = u"<";
    RStringUtils::XMLEscapeSet set;
    RStringUtils::MakeXMLEscapeSet(u"", c.lineBreaks, set);
    RStringUtils::XMLEscapeAppend(c.in, set, appended);
    EXPECT_EQ(appended, u"<" + c.out);
  }
}

// Escaping straight into UTF-8 gives the UTF-8 of the wide escaping, and
// the same answer, for every set: texts made of pieces the escaping treats
// apart (forms, markers, controls, pairs and lone surrogates, U+FFFE,
// characters of two and three bytes), some long enough to grow the output
// several times over.
TEST(RXMLEscapeTest, UTF8EscapingIsTheUTF8OfTheWideOne) {
  // Joining pieces at random also builds markers across piece borders, such as "]" followed by
  // "]]>", and puts a lone surrogate next to ordinary characters. A piece added here is covered by
  // both escapers without further changes.
  const std::u16string pieces[] = {
      u"a",      u"Zq",       u"<",         u">",       u"&",        u"\"",     u"'",
      u"(",      u"-",        u"\r\n",      u"\t",      u"!",        u"]",       u"<![CDATA[",
      u"]]>",    u"\u00e9",   u"\u07ff",    u"\u0800",  u"\uffee",   u"\uFFFE",  u"\uFFFF",
      u"\U0001F600", u"#;",   std::u16string(1, char16_t(0xD800)),
      std::u16string(1, char16_t(0xDFFF)), std::u16string(u"\0\x01\x7f", 3)};
  // The three sets are the default, the default with line breaks, and an explicit list that leaves
  // out '&'. The last one proves that the two outputs agree even where '&' stays raw.
  const struct {
    std::u16string list;
    bool lineBreaks;
  } sets[] = {{u"", false}, {u"", true}, {u"<#;\n", false}};
  std::mt19937 random(11);
  for (int round = 0; round < 400; ++round) {
    std::u16string text;
    // Rounds 0, 50, 100 and so on up to 350 use 3000 pieces to force the output to grow; the
    // others use 0 to 23, so empty text is covered too.
    const int count = round % 50 == 0 ? 3000 : static_cast<int>(random() % 24);
    for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    for (const auto& setCase : sets) {
      SCOPED_TRACE("round " + std::to_string(round));
      RStringUtils::XMLEscapeSet set;
      RStringUtils::MakeXMLEscapeSet(setCase.list, setCase.lineBreaks, set);
      std::u16string wide;
      const bool wideChanged = RStringUtils::XMLEscapeAppend(text, set, wide);
      // The narrow output starts with text of its own, so a version that overwrites its output or
      // miscounts the starting length fails the comparison.
      std::string narrow = "kept";
      const bool narrowChanged = RStringUtils::XMLEscapeAppend(text, set, narrow);
      ASSERT_EQ(narrow, "kept" + RStringUtils::ToUTF8(wide));
      EXPECT_EQ(narrowChanged, wideChanged);
    }
  }
}

TEST(RXMLEscapeTest, ExplicitListEscapesOnlyListedCharacters) {
  EXPECT_EQ(Escaped(u"a&b<c>(", u"<>"), u"a&b&lt;c&gt;(");
  // An explicit list replaces the default set instead of adding to it: above, '&' and '(' stay raw
  // because they are not listed. Here '&', '#', ';' and the line feed are listed, so the ';' of
  // the input becomes &#059;, and the line feed is escaped although lineBreaks is false.
  EXPECT_EQ(Escaped(u"&amp;#;\n", u"&#;\n"), u"&amp;amp&#059;&#035;&#059;&#10;");
  // The zero character becomes &#0; though the list names only '<', while the tab and U+007F stay
  // as they are. The length 4 is given because the literal would otherwise end at the zero.
  EXPECT_EQ(Escaped(std::u16string(u"<\0\t\x7F", 4), u"<"), u"&lt;&#0;\t\x7F");
  std::u16string unchanged = u"plain";
  // The result says whether the text changed. Asking for line breaks does not count as a change
  // when the text has none.
  EXPECT_FALSE(RStringUtils::XMLEscape(unchanged, u"<", true));
}

TEST(RXMLEscapeTest, Unescape) {
  struct Case {
    std::u16string in;
    std::u16string out;
  };
  // Text that is no known reference must come back unchanged: unknown names, names in the wrong
  // case, empty or unreadable numbers, and an '&' without a ';'. In "&amp;lt;" just one layer is
  // removed, giving "&lt;" and not "<".
  const Case cases[] = {
      {u"&#x41;&#X41;&#65;", u"AAA"},
      {u"&lt;&gt;&amp;&quot;&apos;", u"<>&\"'"},
      {u"&nbsp;&#;&x;&LT;", u"&nbsp;&#;&x;&LT;"},
      {u"&amp;lt;", u"&lt;"},
      {u"a & b; c", u"a & b; c"},
      {u"&#xZZ;&#abc;", u"&#xZZ;&#abc;"},
      {u"&#9;&#13;&#10;", u"\t\r\n"},
      // References above U+FFFF become surrogate pairs; no code point, no change.
      {u"&#x1F600;&#128512;", u"\U0001F600\U0001F600"},
      {u"&#x110000;&#-5;", u"&#x110000;&#-5;"},
      {u"trailing &amp", u"trailing &amp"},
      {u"&&amp;;", u"&&;"},
  };
  for (const Case& c : cases) EXPECT_EQ(Unescaped(c.in), c.out);
}

// The reading of references as written down: every '&' takes the text up
// to the next ';', reads it, and the scan goes on after what replaced it.
std::u16string StraightforwardUnescape(std::u16string text) {
  size_t pos = 0;
  while (true) {
    const size_t amp = text.find(u'&', pos);
    if (amp == std::u16string::npos) break;
    // The position moves one past this '&' before anything is checked, so a failed reference gives
    // up just its '&'. In "&&amp;;" the first body is "&amp" and matches nothing; the second is
    // "amp", and the result is "&&;".
    pos = amp + 1;
    const size_t semicolon = text.find(u';', amp);
    // A body needs two units, because body[0] and body[1] are read below and the shortest names,
    // "lt" and "gt", have two. This leaves "&;" and "&x;" as they are.
    if (semicolon == std::u16string::npos || semicolon - amp - 1 < 2) continue;
    const std::u16string body = text.substr(amp + 1, semicolon - amp - 1);
    std::u16string replacement;
    if (body[0] == u'#') {
      // -1 stands for "not read". Zero cannot serve, since &#0; is a valid reference that yields a
      // zero character.
      int64_t value = -1;
      if (body[1] == u'x' || body[1] == u'X') {
        uint32_t hex = 0;
        // Which digit strings count as numbers is left to TryParseHexA and TryParseInt, so this
        // reference reader checks how references are found and replaced, not the number parsing
        // itself.
        if (RStringUtils::TryParseHexA(RStringUtils::ToUTF8(body.substr(2)), hex)) value = hex;
      } else {
        int decimal = 0;
        if (RStringUtils::TryParseInt(body.substr(1), decimal)) value = decimal;
      }
      // A negative number, such as the one in "&#-5;", fails both tests and leaves the text alone,
      // as does a number above 0x10FFFF.
      if (value >= 0 && value <= 0xFFFF) {
        replacement = std::u16string(1, static_cast<char16_t>(value));
      } else if (value > 0xFFFF && value <= 0x10FFFF) {
        // Splits the code point into a surrogate pair. For 0x1F600 the offset is 0xF600; its upper
        // bits give 0x3D and its lower ten bits 0x200, so the pair is 0xD83D, 0xDE00.
        replacement = {static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)),
                       static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF))};
      }
    } else {
      const std::pair<std::u16string, char16_t> named[] = {
          {u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"quot", u'"'}, {u"apos", u'\''}};
      for (const auto& [name, c] : named) {
        if (body == name) replacement = std::u16string(1, c);
      }
    }
    // An empty replacement means that nothing was recognised. This cannot be confused with &#0;,
    // whose replacement is one unit long.
    if (replacement.empty()) continue;
    text.replace(amp, semicolon - amp + 1, replacement);
    // Continues behind the replacement, so an '&' that was just produced is not read again.
    // Without this "&amp;lt;" would end as "<".
    pos = amp + replacement.size();
  }
  return text;
}

TEST(RXMLEscapeTest, UnescapeReadsReferencesAsWrittenDown) {
  // '&' and ';' are listed twice to make references more likely in short texts. Pieces such as
  // "&#x0x4" and "0X" aim at a hex prefix inside the digits, and "&#0;" at the zero character.
  const std::u16string pieces[] = {
      u"&",    u"&",      u"#",     u"x",     u"X",    u";",         u";",      u"0", u"1",
      u"4",    u"9",      u"a",     u"F",     u"l",    u"t",         u"g",      u"m", u"p",
      u"q",    u"u",      u"o",     u"s",     u"-",    u"+",         u"(",      u" ", u"\u00e9",
      u"&lt;", u"&#x41;", u"&#65;", u"&amp;", u"&#0;", u"&#x1F600;", u"&#x0x4", u"0X"};
  std::mt19937 random(99);
  for (int round = 0; round < 20000; ++round) {
    std::u16string text;
    for (size_t n = random() % 16; n > 0; --n) text += pieces[random() % std::size(pieces)];
    const std::u16string expected = StraightforwardUnescape(text);
    std::u16string got = text;
    // Comparing the flag with "the text differs" is exact, because a reference takes at least four
    // units and is replaced by one or two, so each replacement shortens the text. The input is
    // printed as UTF-8 when a round fails.
    EXPECT_EQ(RStringUtils::XMLUnescape(got), expected != text) << RStringUtils::ToUTF8(text);
    ASSERT_EQ(got, expected) << RStringUtils::ToUTF8(text);
  }
}

// Dense references: each '&' looks only as far as the next '&' (growth in
// bench_xml).
TEST(RXMLEscapeTest, DenseReferences) {
  struct Case {
    std::u16string unit;
    std::u16string tail;
    std::u16string expectedUnit;
  };
  // With a single ';' at the very end, a reader that searched for it again from each '&' would do
  // work that grows with the square of the 100000 units. The table gives the result per unit; two
  // of the units need their expected text built separately below.
  const Case cases[] = {
      {u"&#x", u";", u"&#x"},   {u"&#", u";", u"&#"},
      {u"&#1", u";", u""},       // the first reference runs to the only ';'
      {u"&amp", u";", u"&amp"},  // the last one, closed by the ';', is read
      {u"&lt;", u"", u"<"},     {u"&#x41;", u"", u"A"},
  };
  for (const Case& c : cases) {
    std::u16string text;
    for (int i = 0; i < 100000; ++i) text += c.unit;
    text += c.tail;
    std::u16string expected;
    // All 300001 units collapse into one character: the body of the first reference is
    // "#1&#1&#1...", and the decimal value read from it is the leading 1.
    if (c.unit == u"&#1") {
      expected = u"\x01";
    } else if (c.unit == u"&amp") {
      // The loop starts at 1 because the last "&amp" joins the ';' and becomes '&', which leaves
      // 99999 copies unread before it.
      for (int i = 1; i < 100000; ++i) expected += c.expectedUnit;
      expected += u"&";
    } else {
      for (int i = 0; i < 100000; ++i) expected += c.expectedUnit;
      expected += c.tail;
    }
    RStringUtils::XMLUnescape(text);
    EXPECT_EQ(text, expected) << RStringUtils::ToUTF8(c.unit);
  }
}

// Puts the same text in an element value and in an attribute, since both are escaped on writing
// and read back on parsing. The two results are checked separately, so a failure shows which side
// lost something.
TEST(RXMLEscapeTest, EveryTextSurvivesWriteAndRead) {
  // The length 18 for the first text with a zero takes in the literal's own closing zero, so that
  // text has a zero character both in the middle and at the end.
  const std::u16string texts[] = {
      u"&amp;",         u"&#65;",          u"&#x41; &lt;",  u"<>\"'",
      u"a\r\nb",        u"tab\there",      u"(x-y)+10%",    u"\U0001F600 \u4e2d\u6587",
      u"&&;;#",         u"]]> and -->",    u"line\n",       u"\r\nlead",
      // What XML cannot hold raw, and the character-data markers.
      std::u16string(u"nul\0in the middle", 18), u"\x01\x1F\uFFFE\uFFFF",
      std::u16string{u'a', char16_t(0xDBFF), u'b', char16_t(0xDC01)},
      u"<![CDATA[x]]>", u"]]]>]]>",
  };
  for (const std::u16string& text : texts) {
    RXMLDocument document;
    document.GetRoot().SetName(u"r");
    RXMLTag* child = document.GetRoot().AddNewChildWithValue(u"c", text);
    child->SetAttribute(u"a", text);
    const std::u16string written = Written(document);

    RXMLDocument read;
    ASSERT_TRUE(read.Parse(written)) << RStringUtils::ToUTF8(written);
    const RXMLTag* back = read.GetRoot().FindChild(u"c");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetValue(), text) << RStringUtils::ToUTF8(text);
    ASSERT_NE(back->GetAttribute(u"a"), nullptr);
    EXPECT_EQ(*back->GetAttribute(u"a"), text) << RStringUtils::ToUTF8(text);
  }
}

// Pins the exact layout. A tag with children puts a line break after its start tag, and a tag
// without them closes on the same line. A tag marked as an empty element gets no line break after
// it, so <script> follows <br/> directly.
TEST(RXMLWriterTest, TextForm) {
  RXMLDocument document;
  RXMLTag& root = document.GetRoot();
  root.SetName(u"Settings");
  RXMLTag* ui = root.AddNewChild(u"UI");
  ui->SetAttribute(u"iSize", u"3");
  ui->SetAttribute(u"Skin", u"Night");  // upper case sorts first
  root.AddNewChild(u"Colors")->AddNewChildWithValue(u"C", u"red");
  root.AddNewChild(u"br")->SetEmptyElement(true);
  RXMLTag* raw = root.AddNewChildWithValue(u"script", u"a<b");
  // Switches escaping off for this tag alone, so its '<' reaches the output raw. Such text is not
  // meant to be parsed again in this test.
  raw->SetEscape(false);

  EXPECT_EQ(Written(document),
            u"<Settings>\r\n"
            u"<UI Skin=\"Night\" iSize=\"3\"></UI>\r\n"
            u"<Colors>\r\n"
            u"<C>red</C>\r\n"
            u"</Colors>\r\n"
            u"<br/><script>a<b</script>\r\n"
            u"</Settings>\r\n");

  // Comment markers inside a comment line would end the comment early, so each is replaced by one
  // space. Together with the spaces around them this gives three spaces after "by" and two after
  // "test"; the leading spaces of the line are dropped.
  document.AddCommentLine(u"  made by <!-- a test -->");
  document.AddCommentLine(u"second");
  std::u16string text;
  ASSERT_TRUE(document.Write(text, nullptr, true, true, u"", false));
  const std::u16string start =
      u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
      u"\r\n<!--\r\nmade by   a test  \r\nsecond\r\n-->\r\n\r\n"
      u"\r\n<UI ";  // no root tags
  EXPECT_EQ(text.substr(0, start.size()), start);
  // The last 11 characters are the 9 of </script> and its line break, which shows that the root's
  // end tag is left out as well as its start tag.
  EXPECT_EQ(text.substr(text.size() - 11), u"</script>\r\n");
}

TEST(RXMLWriterTest, WhitespaceTextIsNotWrittenAndParentTextGainsALineBreak) {
  RXMLDocument document;
  document.GetRoot().SetName(u"r");
  document.GetRoot().AddNewChildWithValue(u"blank", u" \r\n\t");
  RXMLTag* mixed = document.GetRoot().AddNewChildWithValue(u"p", u"text");
  mixed->AddNewChild(u"q");
  const std::u16string first = Written(document);
  // The writer adds the line break after "text" because a child follows. On reading, that break
  // becomes part of the value; the next write finds it there and adds no second one, so the text
  // stops changing.
  EXPECT_EQ(first, u"<r>\r\n<blank></blank>\r\n<p>text\r\n<q></q>\r\n</p>\r\n</r>\r\n");

  RXMLDocument read;
  ASSERT_TRUE(read.Parse(first));
  EXPECT_EQ(read.GetRoot().FindChild(u"blank")->GetValue(), u"");
  EXPECT_EQ(read.GetRoot().FindChild(u"p")->GetValue(), u"text\r\n");
  // Stable from the second write on.
  EXPECT_EQ(Written(read), first);
}

TEST(RXMLReaderTest, ReadsElementsAttributesAndText) {
  RXMLDocument document;
  ASSERT_TRUE(document.Parse(u"<a><b/><c x=\"1\"  y='2'>t</c></a>"));
  EXPECT_TRUE(document.IsLoaded());
  const RXMLTag& root = document.GetRoot();
  EXPECT_EQ(root.GetName(), u"a");
  ASSERT_EQ(root.GetChildCount(), 2u);
  EXPECT_EQ(root.GetChildAt(0)->GetName(), u"b");
  EXPECT_EQ(root.GetChildAt(0)->GetValue(), u"");
  const RXMLTag* c = root.GetChildAt(1);
  EXPECT_EQ(*c->GetAttribute(u"x"), u"1");
  EXPECT_EQ(*c->GetAttribute(u"y"), u"2");
  EXPECT_EQ(c->GetValue(), u"t");

  // Parsing again replaces the earlier tree. A '>' inside double quotes does not end the tag, and
  // what follows the root's end tag is ignored.
  ASSERT_TRUE(document.Parse(u"<a v=\"x>y\" w=\"&lt;&#10;\">1 &amp; 2</a>trailing junk"));
  EXPECT_EQ(*document.GetRoot().GetAttribute(u"v"), u"x>y");
  EXPECT_EQ(*document.GetRoot().GetAttribute(u"w"), u"<\n");
  EXPECT_EQ(document.GetRoot().GetValue(), u"1 & 2");

  // The last argument switches off the reading of references, so attributes and values keep their
  // written form.
  ASSERT_TRUE(document.Parse(u"<a w=\"&lt;\">&amp;</a>", nullptr, false, false));
  EXPECT_EQ(*document.GetRoot().GetAttribute(u"w"), u"&lt;");
  EXPECT_EQ(document.GetRoot().GetValue(), u"&amp;");
}

TEST(RXMLReaderTest, CommentsInstructionsAndCharacterData) {
  RXMLDocument document;
  // Comments and instructions are skipped between elements, before the root and before an end tag,
  // and none of them counts as a child.
  ASSERT_TRUE(document.Parse(
      u"<?xml version=\"1.0\"?><!-- head --><r><a/><!-- between --><?pi x?><b/>"
      u"<!-- before the end tag --></r>"));
  EXPECT_EQ(document.GetRoot().GetChildCount(), 2u);
  EXPECT_EQ(document.GetRoot().GetChildAt(1)->GetName(), u"b");

  // The marks are removed here in their escaped form, with &lt; and &gt;. This is why the writer
  // escapes the '!' or the second ']' of such a marker in ordinary text: otherwise the reader
  // would drop it. GetSource returns the text after the removal.
  ASSERT_TRUE(document.Parse(u"<r>&lt;![CDATA[x &amp; y]]&gt;</r>"));
  EXPECT_EQ(document.GetRoot().GetValue(), u"x & y");
  EXPECT_EQ(document.GetSource(), u"<r>x &amp; y</r>");
}

TEST(RXMLReaderTest, DeclarationIsFoundOnlyWhenAsked) {
  const std::u16string withDeclaration = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<r/>";
  RXMLDocument document;
  ASSERT_TRUE(document.Parse(withDeclaration, nullptr, true));
  EXPECT_EQ(document.GetDeclaration(), u"<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  // A declaration that was not asked for is skipped, and the one kept from the previous parse is
  // cleared.
  ASSERT_TRUE(document.Parse(withDeclaration));
  EXPECT_EQ(document.GetDeclaration(), u"");
  EXPECT_TRUE(document.Parse(u"<r/>"));
  // Asking for a declaration makes it required: text that parses well without the flag fails with
  // it.
  EXPECT_FALSE(document.Parse(u"<r/>", nullptr, true));
  EXPECT_FALSE(document.IsLoaded());
}

TEST(RXMLReaderTest, MalformedTextFailsAndKeepsWhatWasRead) {
  // The attribute cases show how strict the reader is: no spaces around '=', and values must be
  // quoted and closed. The others cover missing, crossed or unclosed tags and a comment without an
  // end.
  const std::u16string malformed[] = {
      u"no element at all",    u"<a",           u"</a>",        u"<a x = \"1\"></a>",
      u"<a x=1></a>",          u"<a x=\"1></a>", u"<a><b></b>",  u"<a><b></c></a>",
      u"<a b'c=\"1\"></a>",     u"<!-- never closed <a></a>",
  };
  for (const std::u16string& text : malformed) {
    RXMLDocument document;
    EXPECT_FALSE(document.Parse(text)) << RStringUtils::ToUTF8(text);
    EXPECT_FALSE(document.IsLoaded());
  }
  RXMLDocument document;
  // Here <c> is never closed, so parsing fails, but both children stay in the tree. Callers must
  // look at the result or IsLoaded, not at whether the tree has content.
  EXPECT_FALSE(document.Parse(u"<a><b x=\"1\"></b><c>"));
  ASSERT_EQ(document.GetRoot().GetChildCount(), 2u);
  EXPECT_EQ(*document.GetRoot().GetChildAt(0)->GetAttribute(u"x"), u"1");

  // An empty text changes nothing.
  ASSERT_TRUE(document.Parse(u"<kept/>"));
  // Returns false yet leaves the loaded state and the tree from the parse before, unlike malformed
  // text, which clears the loaded state.
  EXPECT_FALSE(document.Parse(u""));
  EXPECT_TRUE(document.IsLoaded());
  EXPECT_EQ(document.GetRoot().GetName(), u"kept");
}

// A name that could not be written back as it was read is refused.
TEST(RXMLReaderTest, NamesThatNoXMLNameHasAreRefused) {
  // Each name holds a quote, '=', '<', '/' or a line break. Since a line break counts as part of a
  // name here, only spaces can stand between the attributes of a start tag.
  const std::u16string refused[] = {
      u"<a\" b\"></a>",      u"<a=b></a=b>",          u"<a<b></a<b>",       u"<a/ ></a/>",
      u"<a\r\nb=\"1\"></a>", u"<r><a\nb></a\nb></r>", u"<a b<c=\"1\"></a>", u"<a b/c=\"1\"></a>",
  };
  for (const std::u16string& text : refused) {
    RXMLDocument document;
    EXPECT_FALSE(document.Parse(text)) << RStringUtils::ToUTF8(text);
  }
  // The reader is looser than XML itself: an empty name and an '&' in a name are accepted, because
  // they come back the same after a write.
  const std::u16string accepted[] = {u"<></>", u"<a-b.c_d:e x-y:z=\"1\"/>",
                                     u"<\u00e9 \u4e2d=\"1\"/>", u"<a&b></a&b>"};
  for (const std::u16string& text : accepted) {
    RXMLDocument document;
    ASSERT_TRUE(document.Parse(text)) << RStringUtils::ToUTF8(text);
    // Written and read back the same.
    RXMLDocument again;
    ASSERT_TRUE(again.Parse(Written(document))) << RStringUtils::ToUTF8(text);
    EXPECT_EQ(again.GetRoot().GetName(), document.GetRoot().GetName());
    EXPECT_EQ(again.GetRoot().GetAttributes().size(), document.GetRoot().GetAttributes().size());
  }
}

// Start tags end at the first '>' outside quotes, and names are checked
// whole, however long, wherever the refused unit stands.
TEST(RXMLReaderTest, LongStartTagsAndNamesReadWhole) {
  RXMLDocument document;
  ASSERT_TRUE(document.Parse(
      u"<a p=\"1\" q=\"2\" v=\"x>y\" longAttributeNameHere=\"3\" \u00e9\u00e9\u00e9\u00e9"
      u"\u00e9\u00e9\u00e9\u00e9\u00e9=\"4\" \uff21\uff22\uff23\uff24\uff25\uff26\uff27\uff28\uff29=\"5\">t</a>"));
  const RXMLTag& root = document.GetRoot();
  EXPECT_EQ(*root.GetAttribute(u"v"), u"x>y");
  EXPECT_EQ(*root.GetAttribute(u"longAttributeNameHere"), u"3");
  EXPECT_EQ(*root.GetAttribute(u"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"), u"4");
  EXPECT_EQ(*root.GetAttribute(u"\uff21\uff22\uff23\uff24\uff25\uff26\uff27\uff28\uff29"), u"5");
  EXPECT_EQ(root.GetValue(), u"t");
  // The refused unit stands at offset 14, 17, 8 and 8 of its attribute name, so a check that
  // looked at the first few units alone would let these through.
  const std::u16string refused[] = {
      u"<a abcdefghijklmn/o=\"1\"></a>",   u"<a abcdefghijklmnopq<r=\"1\"></a>",
      u"<a x=\"1\" abcdefgh\"ij=\"1\"></a>", u"<a abcdefgh\tijklmnopqrstuvw=\"1\"></a>",
  };
  for (const std::u16string& text : refused) {
    RXMLDocument refusedDocument;
    EXPECT_FALSE(refusedDocument.Parse(text)) << RStringUtils::ToUTF8(text);
  }
}

// The end of a start tag and the parity of the quotes before it are found
// a block of units at a time: a '>' inside a value, a quote before it and
// the tag's end stand in every place of a block and past the last whole
// one. A '"' inside a value quoted with '\'' still counts, as it always
// has.
TEST(RXMLReaderTest, StartTagsEndAtTheFirstCloseOutsideQuotesInEveryPlace) {
  for (size_t pad = 0; pad < 20; ++pad) {
    const std::u16string spaces(pad, u' ');
    // The spaces shift both the value and the tag's end, while the run of x, 0 to 8 long, moves
    // the '>' apart from its opening quote. With pad 11 there are 11 extra spaces before v and its
    // value is "xx>y".
    const std::u16string inside = u"<a" + spaces + u" v=\"" + std::u16string(pad % 9, u'x') +
                                  u">y\" w=\"2\"" + spaces + u">t</a>";
    RXMLDocument document;
    ASSERT_TRUE(document.Parse(inside)) << pad;
    EXPECT_EQ(*document.GetRoot().GetAttribute(u"v"), std::u16string(pad % 9, u'x') + u">y");
    EXPECT_EQ(*document.GetRoot().GetAttribute(u"w"), u"2");
    EXPECT_EQ(document.GetRoot().GetValue(), u"t");

    // One '"' in a single-quoted value: with the opening quote of v the
    // count before the '>' in v is even, so the tag ends there, inside v.
    // With two, the count there is odd and the tag runs on to its own end.
    const std::u16string odd = u"<a" + spaces + u" s='p\"q' v=\"x>\">t</a>";
    RXMLDocument oddDocument;
    EXPECT_FALSE(oddDocument.Parse(odd)) << pad;
    const std::u16string balanced = u"<a" + spaces + u" s='p\"q\"' v=\"x>y\">t</a>";
    RXMLDocument balancedDocument;
    ASSERT_TRUE(balancedDocument.Parse(balanced)) << pad;
    EXPECT_EQ(*balancedDocument.GetRoot().GetAttribute(u"s"), u"p\"q\"");
    EXPECT_EQ(*balancedDocument.GetRoot().GetAttribute(u"v"), u"x>y");
  }
}

// And a tree made in code with such a name is not written.
TEST(RXMLWriterTest, NamesTheReaderRefusesAreNotWritten) {
  const std::string folder = TestEnv::MakeTempDir("xmlnames");
  const std::string path = folder + "/doc.xml";
  ASSERT_TRUE(TestEnv::WriteBytes(path, "<old/>"));
  struct Case {
    std::u16string element;
    std::u16string attribute;
  };
  // A name starting with '!' or '?' would be read back as a comment or instruction, not as an
  // element. The other names hold a unit that the reader refuses.
  const Case cases[] = {{u"a b", u"x"}, {u"a\"b", u"x"}, {u"a/", u"x"},   {u"!a", u"x"},
                        {u"?a", u"x"},  {u"a", u"x=y"},  {u"a", u"x\ny"}, {u"a", u"<x"}};
  for (const Case& c : cases) {
    RXMLDocument document;
    document.GetRoot().SetName(u"r");
    document.GetRoot().AddNewChild(c.element)->SetAttribute(c.attribute, u"1");
    std::u16string text;
    EXPECT_FALSE(document.Write(text, nullptr, false, true, u"", true));
    EXPECT_FALSE(document.SaveFile(RStringUtils::ToUTF16(path)));
    // The failed save must leave the existing file as it was, so a bad name cannot cost the user
    // the last good version.
    EXPECT_EQ(TestEnv::ReadBytes(path), "<old/>");
  }
}

// Attributes come out sorted by name whatever their order in the file; of
// namesakes the last one counts.
TEST(RXMLReaderTest, AttributesAreSortedAndTheLastNamesakeWins) {
  RXMLDocument document;
  ASSERT_TRUE(document.Parse(u"<a z=\"1\" b=\"2\" z=\"3\" A=\"4\" b='5' m=\"6\"/>"));
  std::u16string seen;
  for (const auto& [key, attribute] : document.GetRoot().GetAttributes()) {
    seen += key + u"=" + attribute.value + u";";
    EXPECT_EQ(key, attribute.name);
  }
  // Order goes by code unit, which puts 'A' before the lower-case names. Both z and b appear
  // twice, and their later values, 3 and 5, are kept.
  EXPECT_EQ(seen, u"A=4;b=5;m=6;z=3;");

  // Many attributes in falling order, each twice.
  std::u16string text = u"<a";
  for (int pass = 0; pass < 2; ++pass) {
    // Numbers 101 to 140 all have three digits, so sorting them as text gives the same order as
    // sorting by value. The second pass adds 1000 to the values, so k101 must end as 1001 and k140
    // as 1040.
    for (int i = 40; i > 0; --i) {
      text += u" k" + RStringUtils::Int64ToString(100 + i) + u"=\"" +
              RStringUtils::Int64ToString(pass * 1000 + i) + u"\"";
    }
  }
  ASSERT_TRUE(document.Parse(text + u"/>"));
  const RXMLTag& root = document.GetRoot();
  ASSERT_EQ(root.GetAttributes().size(), 40u);
  std::u16string previous;
  for (const auto& entry : root.GetAttributes()) {
    // A strict comparison also rules out a namesake left in the list. It holds for the first entry
    // because the empty string is less than any other.
    EXPECT_LT(previous, entry.first);
    previous = entry.first;
  }
  EXPECT_EQ(root.GetAttributeInt(u"k101", 0), 1001);
  EXPECT_EQ(root.GetAttributeInt(u"k140", 0), 1040);
}

TEST(RXMLReaderTest, NestingDepthIsLimited) {
  RXMLDocument document;
  // The limit itself is still allowed and one level more is refused. The last text is far past the
  // limit and must fail in the ordinary way, without using up the stack.
  EXPECT_TRUE(document.Parse(Nested(RXMLDocument::kMaxDepth)));
  EXPECT_FALSE(document.Parse(Nested(RXMLDocument::kMaxDepth + 1)));
  EXPECT_FALSE(document.Parse(Nested(100000)));
}

TEST(RXMLReaderTest, ToStringReturnsTheKeptSource) {
  const std::u16string text = u"<doc><p a=\"1\">Hello <b>bold</b> &amp; more</p><q/></doc>";
  RXMLDocument document;
  ASSERT_TRUE(document.Parse(text));
  RXMLTag* p = document.GetRoot().FindChild(u"p");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->ToString(false, true), u"Hello <b>bold</b> &amp; more");
  p->SetValue(u"changed");
  // ToString takes the content from the source kept by Parse, so a value changed afterwards does
  // not show in it. To get the current tree as text, use Write.
  EXPECT_EQ(p->ToString(false, true), u"Hello <b>bold</b> &amp; more");

  // An empty element has no kept content, so it is written.
  EXPECT_EQ(document.GetRoot().FindChild(u"q")->ToString(true, true), u"<q></q>\r\n");
  RXMLTag loose(u"x", u"a<b");
  // A tag that was never parsed has no source, so it is written from its value. The first argument
  // puts its own tags around the content and the second escapes it.
  EXPECT_EQ(loose.ToString(true, true), u"<x>a&lt;b</x>\r\n");
  EXPECT_EQ(loose.ToString(false, false), u"a<b");

  // A copied document keeps its own source.
  RXMLDocument copy(document);
  // The tags of the copy must point to the copy; if they kept the original's address, they would
  // look up their source in the wrong document and outlive it.
  EXPECT_EQ(copy.GetRoot().GetDocument(), &copy);
  EXPECT_EQ(copy.GetSource(), text);
}

TEST(RXMLReaderTest, WriteThenReadGivesTheSameTree) {
  RXMLDocument document;
  RXMLTag& root = document.GetRoot();
  root.SetName(u"map");
  for (int i = 0; i < 5; ++i) {
    RXMLTag* node = root.AddNewChild(u"node");
    node->SetAttributeInt(u"id", i);
    node->SetAttribute(u"title", u"T\"" + RStringUtils::Int64ToString(i) + u"\"");
    node->AddNewChildWithValue(u"text", u"body " + RStringUtils::Int64ToString(i));
  }
  RXMLDocument read;
  ASSERT_TRUE(read.Parse(Written(document)));
  // Comparing the tag counts first makes the GetChildAt calls below valid for all five nodes.
  ASSERT_EQ(read.CountTags(), document.CountTags());
  for (uint32_t i = 0; i < 5; ++i) {
    const RXMLTag* node = read.GetRoot().GetChildAt(i);
    EXPECT_EQ(node->GetAttributeInt(u"id", -1), static_cast<int>(i));
    EXPECT_EQ(*node->GetAttribute(u"title"), *root.GetChildAt(i)->GetAttribute(u"title"));
    EXPECT_EQ(node->GetChildAt(0)->GetValue(), root.GetChildAt(i)->GetChildAt(0)->GetValue());
  }
}

// Random trees: names made of name characters, texts of any code units
// (markup, references, controls, lone surrogates, character-data markers).
class RandomTree {
 public:
  explicit RandomTree(uint32_t seed) : m_random(seed) {}

  // Children are added down to depth 3 with at most three per tag, so a tree has no more than 1 +
  // 3 + 9 + 27 = 40 tags. C++ leaves open whether Name() or Text() runs first in the SetAttribute
  // call, so a seed names the same tree only under the same compiler.
  void Fill(RXMLTag& tag, int depth) {
    tag.SetName(Name());
    for (int n = static_cast<int>(m_random() % 4); n > 0; --n) tag.SetAttribute(Name(), Text());
    if (m_random() % 3 != 0) tag.SetValue(Text());
    if (depth < 3) {
      for (int n = static_cast<int>(m_random() % 4); n > 0; --n) {
        // The child is added with an empty name, which the recursive call replaces first thing.
        Fill(*tag.AddNewChild(u""), depth + 1);
      }
    }
  }

 private:
  std::u16string Name() {
    static const std::u16string chars = u"abXY01-._:\u00e9\u4e2d";
    // The first unit comes from the first four letters, "abXY", so a name never starts with a
    // digit, '-' or '.'. Up to four more units follow from the whole set.
    std::u16string name(1, chars[m_random() % 4]);
    for (int n = static_cast<int>(m_random() % 5); n > 0; --n) {
      name += chars[m_random() % chars.size()];
    }
    return name;
  }
  std::u16string Text() {
    // The two lone surrogates are separate pieces. Drawn one after the other, high before low,
    // they form a valid pair, so both situations occur.
    static const std::u16string pieces[] = {
        u"a",       u" ",     u"\r\n",  u"\t",      u"<",     u">",      u"&",
        u"\"",      u"'",     u";",     u"#",       u"&amp;", u"&lt;",   u"&#65;",
        u"<![CDATA[", u"]]>", u"]",     u"!",       u"(-)",   u"\u00e9", u"\U0001F600",
        u"\x01",    u"\uFFFF", std::u16string(1, u'\0'), std::u16string(1, char16_t(0xD800)),
        std::u16string(1, char16_t(0xDC00))};
    std::u16string text;
    for (int n = static_cast<int>(m_random() % 8); n > 0; --n)
      text += pieces[m_random() % std::size(pieces)];
    return text;
  }

  std::mt19937 m_random;
};

// What the reader gives back for a written tag: the writer leaves out
// whitespace-only text and ends the text of a tag with children with a
// line break.
void ExpectReadBack(const RXMLTag& written, const RXMLTag& read) {
  // An ASSERT in this helper leaves only the current call and not the test, so the caller has to
  // look for failures itself. The checks on names and counts come first, because the later steps
  // index into both trees.
  ASSERT_EQ(read.GetName(), written.GetName());
  std::u16string value = written.GetValue();
  if (IsXMLWhitespace(value.data(), value.size())) value.clear();
  // Mirrors the writer's rule: "text" with a child reads back as "text\r\n", while a value already
  // ending in a line break gets no more. The test for empty text must come first, since back()
  // needs at least one unit.
  if (!value.empty() && written.GetChildCount() > 0 && value.back() != u'\r' &&
      value.back() != u'\n') {
    value += u"\r\n";
  }
  EXPECT_EQ(read.GetValue(), value);
  ASSERT_EQ(read.GetAttributes().size(), written.GetAttributes().size());
  for (const auto& [key, attribute] : written.GetAttributes()) {
    // With equal counts checked above, finding each written name is enough to show that the two
    // sets of attributes match.
    ASSERT_NE(read.GetAttribute(key), nullptr);
    EXPECT_EQ(*read.GetAttribute(key), attribute.value);
  }
  ASSERT_EQ(read.GetChildCount(), written.GetChildCount());
  for (uint32_t i = 0; i < written.GetChildCount(); ++i) {
    ExpectReadBack(*written.GetChildAt(i), *read.GetChildAt(i));
  }
}

TEST(RXMLReaderTest, WhatTheWriterWritesReadsBack) {
  for (uint32_t seed = 0; seed < 300; ++seed) {
    RXMLDocument document;
    RandomTree(seed).Fill(document.GetRoot(), 0);
    const std::u16string text = Written(document);
    RXMLDocument read;
    ASSERT_TRUE(read.Parse(text)) << "seed " << seed;
    ExpectReadBack(document.GetRoot(), read.GetRoot());
    // Stops after the first bad tree, since ExpectReadBack cannot end this test itself, and
    // reports the seed so that the tree can be built again.
    if (testing::Test::HasFailure()) {
      ADD_FAILURE() << "seed " << seed;
      return;
    }
  }
}

class RXMLJobTest : public testing::Test {
 protected:
  // `count` children that each have a child: `count` + 1 child lists. Each
  // item is written in 37 characters, so the end tag of item 80 ends at
  // position 3000, where the reader looks at the job.
  static void Fill(RXMLDocument& document, int count) {
    // The sum behind position 3000: the root's start tag and line break take 5 characters, items 0
    // to 80 take 81 * 37 = 2997, and the last line break takes off 2. Up to 200 items, no other
    // end tag stops on a multiple of 500, so changing a name or the value here can make the cancel
    // and progress tests miss the check.
    document.GetRoot().SetName(u"r");
    for (int i = 0; i < count; ++i) {
      document.GetRoot().AddNewChild(u"item")->AddNewChildWithValue(u"v", u"0123456789A");
    }
  }
  // gtest builds a new fixture for each test, so each one works with its own record.
  RProcessInterface record;
};

TEST_F(RXMLJobTest, ProgressIsReportedBelowOneHundred) {
  RXMLDocument document;
  Fill(document, 200);
  std::u16string text;
  ASSERT_TRUE(document.Write(text, record.GetKey(), false, true, u"", true));
  const int32_t written = RProcessInterface::GetProgress(record.GetKey());
  EXPECT_GT(written, 0);
  // Even a finished write stays below 100, so callers must not wait for 100 as the sign that it is
  // done; the return value says that.
  EXPECT_LT(written, 100);

  // Resets the value left by the write, so that the check after Parse sees progress from reading
  // alone.
  RProcessInterface::SetProgress(record.GetKey(), 0);
  RXMLDocument read;
  ASSERT_TRUE(read.Parse(text, record.GetKey()));
  EXPECT_GT(RProcessInterface::GetProgress(record.GetKey()), 0);
}

TEST_F(RXMLJobTest, CancelStopsReadingWritingAndSaving) {
  RXMLDocument document;
  Fill(document, 200);
  std::u16string text;
  ASSERT_TRUE(document.Write(text, nullptr, false, true, u"", true));

  // The request is made before the calls start, so each of them finds it at its first look at the
  // job.
  RProcessInterface::RequestCancel(record.GetKey());
  EXPECT_FALSE(document.Write(text, record.GetKey(), false, true, u"", true));
  RXMLDocument read;
  // Cancel is noticed at an end tag that ends on a multiple of 500.
  EXPECT_FALSE(read.Parse(Written(document), record.GetKey()));
  EXPECT_FALSE(read.IsLoaded());

  const std::string folder = TestEnv::MakeTempDir("xmlcancel");
  ASSERT_TRUE(TestEnv::WriteBytes(folder + "/out.xml", "<old/>"));
  // The old file must be intact after the cancelled save, just as after one refused because of a
  // name.
  EXPECT_FALSE(document.SaveFile(RStringUtils::ToUTF16(folder + "/out.xml"), record.GetKey()));
  EXPECT_EQ(TestEnv::ReadBytes(folder + "/out.xml"), "<old/>");
}

TEST(RXMLFileTest, SaveAndLoadRoundTrip) {
  const std::string folder = TestEnv::MakeTempDir("xmlfile");
  const std::u16string path = RStringUtils::ToUTF16(folder + "/doc.xml");
  RXMLDocument document;
  document.GetRoot().SetName(u"r");
  document.GetRoot().AddNewChildWithValue(u"t", u"\u00e9\U0001F600 & more");
  ASSERT_TRUE(document.SaveFile(path, nullptr, true));
  // Compares raw bytes to pin the encoding: U+00E9 takes two bytes and U+1F600 four, without a
  // byte order mark in front. The '&' is escaped, while the other characters go out as they are.
  EXPECT_EQ(TestEnv::ReadBytes(folder + "/doc.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<r>\r\n"
            "<t>\xc3\xa9\xf0\x9f\x98\x80 &amp; more</t>\r\n</r>\r\n");

  RXMLDocument read;
  ASSERT_TRUE(read.LoadFile(path, nullptr, true));
  EXPECT_TRUE(read.IsLoaded());
  EXPECT_EQ(read.GetRoot().FindChild(u"t")->GetValue(), u"\u00e9\U0001F600 & more");

  // A missing file fails after its retries and leaves the tree alone.
  EXPECT_FALSE(read.LoadFile(path + u".missing"));
  // The failed load clears the loaded state although the earlier tree is still there, so a tree
  // alone does not prove that the last load worked.
  EXPECT_FALSE(read.IsLoaded());
  EXPECT_NE(read.GetRoot().FindChild(u"t"), nullptr);
}

// A zero character neither cuts the file nor the text: the saved file
// holds the whole document, and a zero byte in a file is read as text.
TEST(RXMLFileTest, ZeroCharactersNeitherCutSavesNorLoads) {
  const std::string folder = TestEnv::MakeTempDir("xmlzero");
  const std::u16string path = RStringUtils::ToUTF16(folder + "/doc.xml");
  // The length 12 counts the zero in the middle; without it the string would end after "before".
  const std::u16string value(u"before\0after", 12);
  RXMLDocument document;
  document.GetRoot().SetName(u"r");
  document.GetRoot().AddNewChildWithValue(u"t", value)->SetAttribute(u"a", value);
  document.GetRoot().AddNewChildWithValue(u"u", u"last");
  ASSERT_TRUE(document.SaveFile(path));
  EXPECT_EQ(TestEnv::ReadBytes(folder + "/doc.xml"),
            "<r>\r\n<t a=\"before&#0;after\">before&#0;after</t>\r\n<u>last</u>\r\n</r>\r\n");
  RXMLDocument read;
  ASSERT_TRUE(read.LoadFile(path));
  EXPECT_EQ(read.GetRoot().FindChild(u"t")->GetValue(), value);
  EXPECT_EQ(*read.GetRoot().FindChild(u"t")->GetAttribute(u"a"), value);
  EXPECT_EQ(read.GetRoot().FindChild(u"u")->GetValue(), u"last");

  // The 11 bytes are the 10 of the element and the literal's closing zero. That last byte follows
  // the end tag, where text is ignored, so the value is still three characters long.
  ASSERT_TRUE(TestEnv::WriteBytes(folder + "/raw.xml", std::string("<r>a\0b</r>", 11)));
  ASSERT_TRUE(read.LoadFile(RStringUtils::ToUTF16(folder + "/raw.xml")));
  EXPECT_EQ(read.GetRoot().GetValue(), std::u16string(u"a\0b", 3));
}

// A large document is streamed into the file; a save that stops half-way
// (cancelled after several blocks were written) leaves the old file and no
// other file behind.
TEST_F(RXMLJobTest, LargeSavesStreamAndAStoppedSaveLeavesTheOldFile) {
  const std::string folder = TestEnv::MakeTempDir("xmllarge");
  const std::u16string path = RStringUtils::ToUTF16(folder + "/big.xml");
  RXMLDocument document;
  document.GetRoot().SetName(u"r");
  for (int i = 0; i < 40; ++i) {
    RXMLTag* item = document.GetRoot().AddNewChild(u"item");
    // Each value ends with a character of two UTF-8 bytes and one that must be escaped, so both
    // occur between long plain runs. Item 39 uses the letter at 39 % 26 = 13, which is 'n', as
    // checked below.
    item->AddNewChildWithValue(u"v", std::u16string(50000, u'a' + i % 26) + u"\u00e9<");
  }
  ASSERT_TRUE(document.SaveFile(path));
  RXMLDocument read;
  ASSERT_TRUE(read.LoadFile(path));
  ASSERT_EQ(read.GetRoot().GetChildCount(), 40u);
  EXPECT_EQ(read.GetRoot().GetChildAt(39)->GetChildAt(0)->GetValue(),
            std::u16string(50000, u'n') + u"\u00e9<");
  const std::string saved = TestEnv::ReadBytes(folder + "/big.xml");
  // 40 values of 50000 letters make 2000000 bytes before any markup, so the file must be larger
  // than that.
  EXPECT_GT(saved.size(), 2000000u);

  // Changes the tree before the cancelled save. Without a difference, the comparison below would
  // pass even if the file had been replaced.
  document.GetRoot().GetChildAt(0)->SetName(u"changed");
  RProcessInterface::RequestCancel(record.GetKey());
  EXPECT_FALSE(document.SaveFile(path, record.GetKey()));
  EXPECT_EQ(TestEnv::ReadBytes(folder + "/big.xml"), saved);
  std::vector<std::u16string> names;
  RFile::ListFolder(RStringUtils::ToUTF16(folder), names, false, false, true, nullptr, nullptr,
                    true);
  // Only big.xml may be in the folder; a leftover temporary file would raise the count to 2.
  EXPECT_EQ(names.size(), 1u);
}

// The rules of a replacing write: never over a folder or a read-only file.
TEST(RXMLFileTest, SaveRefusesFoldersAndReadOnlyFiles) {
  int tries = 0;
  // The counter is reached through a static pointer because the function given to SetSleepFunction
  // captures nothing. Counting in place of sleeping also keeps the retries from taking real time.
  static int* counter = nullptr;
  counter = &tries;
  RDevice::SetSleepFunction([](int64_t) { ++*counter; });
  const std::string folder = TestEnv::MakeTempDir("xmlrules");
  RXMLDocument document;
  document.GetRoot().SetName(u"r");
  EXPECT_FALSE(document.SaveFile(RStringUtils::ToUTF16(folder)));
  const std::u16string path = RStringUtils::ToUTF16(folder + "/ro.xml");
  ASSERT_TRUE(TestEnv::WriteBytes(folder + "/ro.xml", "<old/>"));
  ASSERT_TRUE(RFile::SetReadOnly(path, true, false));
  EXPECT_FALSE(document.SaveFile(path));
  EXPECT_EQ(TestEnv::ReadBytes(folder + "/ro.xml"), "<old/>");
  // Two refused saves, the folder and the read-only file, each sleep once per try, which gives
  // twice kFileTries. A new failing save placed above this line changes the sum.
  EXPECT_EQ(tries, 2 * RXMLDocument::kFileTries);  // each failure after its retries
  // Must happen before the test returns: the counter points to a local variable, and a later sleep
  // would write to it after its life has ended.
  RDevice::SetSleepFunction(nullptr);
  // With the flag cleared, the same save to the same path succeeds, so the flag was what stopped
  // it before.
  RFile::SetReadOnly(path, false, false);
  EXPECT_TRUE(document.SaveFile(path));
  EXPECT_EQ(TestEnv::ReadBytes(folder + "/ro.xml"), "<r></r>\r\n");
}

}  // namespace
