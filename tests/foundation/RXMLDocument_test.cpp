#include "foundation/RXMLDocument.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/RProcessInterface.h"
#include "foundation/RStringUtils.h"
#include "support/TestEnv.h"

namespace {

std::u16string Escaped(std::u16string text, const std::u16string& list = u"",
                       bool lineBreaks = false) {
  RStringUtils::XMLEscape(text, list, lineBreaks);
  return text;
}

std::u16string Unescaped(std::u16string text) {
  RStringUtils::XMLUnescape(text);
  return text;
}

std::u16string Written(RXMLDocument& document, bool declaration = false) {
  std::u16string text;
  EXPECT_TRUE(document.Write(text, nullptr, declaration, true, u"", true));
  return text;
}

// A document of `depth` nested elements.
std::u16string Nested(int depth) {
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
  };
  for (const Case& c : cases) EXPECT_EQ(Escaped(c.in, u"", c.lineBreaks), c.out);
}

TEST(RXMLEscapeTest, ExplicitListEscapesOnlyListedCharacters) {
  EXPECT_EQ(Escaped(u"a&b<c>(", u"<>"), u"a&b&lt;c&gt;(");
  EXPECT_EQ(Escaped(u"&amp;#;\n", u"&#;\n"), u"&amp;amp&#059;&#035;&#059;&#10;");
  std::u16string unchanged = u"plain";
  EXPECT_FALSE(RStringUtils::XMLEscape(unchanged, u"<", true));
}

TEST(RXMLEscapeTest, Unescape) {
  struct Case {
    std::u16string in;
    std::u16string out;
  };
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

TEST(RXMLEscapeTest, EveryTextSurvivesWriteAndRead) {
  const std::u16string texts[] = {
      u"&amp;",         u"&#65;",          u"&#x41; &lt;",  u"<>\"'",
      u"a\r\nb",        u"tab\there",      u"(x-y)+10%",    u"\U0001F600 \u4e2d\u6587",
      u"&&;;#",         u"]]> and -->",    u"line\n",       u"\r\nlead",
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
  raw->SetEscape(false);

  EXPECT_EQ(Written(document),
            u"<Settings>\r\n"
            u"<UI Skin=\"Night\" iSize=\"3\"></UI>\r\n"
            u"<Colors>\r\n"
            u"<C>red</C>\r\n"
            u"</Colors>\r\n"
            u"<br/><script>a<b</script>\r\n"
            u"</Settings>\r\n");

  document.AddCommentLine(u"  made by <!-- a test -->");
  document.AddCommentLine(u"second");
  std::u16string text;
  ASSERT_TRUE(document.Write(text, nullptr, true, true, u"", false));
  const std::u16string start =
      u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
      u"\r\n<!--\r\nmade by   a test  \r\nsecond\r\n-->\r\n\r\n"
      u"\r\n<UI ";  // no root tags
  EXPECT_EQ(text.substr(0, start.size()), start);
  EXPECT_EQ(text.substr(text.size() - 11), u"</script>\r\n");
}

TEST(RXMLWriterTest, WhitespaceTextIsNotWrittenAndParentTextGainsALineBreak) {
  RXMLDocument document;
  document.GetRoot().SetName(u"r");
  document.GetRoot().AddNewChildWithValue(u"blank", u" \r\n\t");
  RXMLTag* mixed = document.GetRoot().AddNewChildWithValue(u"p", u"text");
  mixed->AddNewChild(u"q");
  const std::u16string first = Written(document);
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

  ASSERT_TRUE(document.Parse(u"<a v=\"x>y\" w=\"&lt;&#10;\">1 &amp; 2</a>trailing junk"));
  EXPECT_EQ(*document.GetRoot().GetAttribute(u"v"), u"x>y");
  EXPECT_EQ(*document.GetRoot().GetAttribute(u"w"), u"<\n");
  EXPECT_EQ(document.GetRoot().GetValue(), u"1 & 2");

  ASSERT_TRUE(document.Parse(u"<a w=\"&lt;\">&amp;</a>", nullptr, false, false));
  EXPECT_EQ(*document.GetRoot().GetAttribute(u"w"), u"&lt;");
  EXPECT_EQ(document.GetRoot().GetValue(), u"&amp;");
}

TEST(RXMLReaderTest, CommentsInstructionsAndCharacterData) {
  RXMLDocument document;
  ASSERT_TRUE(document.Parse(
      u"<?xml version=\"1.0\"?><!-- head --><r><a/><!-- between --><?pi x?><b/>"
      u"<!-- before the end tag --></r>"));
  EXPECT_EQ(document.GetRoot().GetChildCount(), 2u);
  EXPECT_EQ(document.GetRoot().GetChildAt(1)->GetName(), u"b");

  ASSERT_TRUE(document.Parse(u"<r>&lt;![CDATA[x &amp; y]]&gt;</r>"));
  EXPECT_EQ(document.GetRoot().GetValue(), u"x & y");
  EXPECT_EQ(document.GetSource(), u"<r>x &amp; y</r>");
}

TEST(RXMLReaderTest, DeclarationIsFoundOnlyWhenAsked) {
  const std::u16string withDeclaration = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<r/>";
  RXMLDocument document;
  ASSERT_TRUE(document.Parse(withDeclaration, nullptr, true));
  EXPECT_EQ(document.GetDeclaration(), u"<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  ASSERT_TRUE(document.Parse(withDeclaration));
  EXPECT_EQ(document.GetDeclaration(), u"");
  EXPECT_TRUE(document.Parse(u"<r/>"));
  EXPECT_FALSE(document.Parse(u"<r/>", nullptr, true));
  EXPECT_FALSE(document.IsLoaded());
}

TEST(RXMLReaderTest, MalformedTextFailsAndKeepsWhatWasRead) {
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
  EXPECT_FALSE(document.Parse(u"<a><b x=\"1\"></b><c>"));
  ASSERT_EQ(document.GetRoot().GetChildCount(), 2u);
  EXPECT_EQ(*document.GetRoot().GetChildAt(0)->GetAttribute(u"x"), u"1");

  // An empty text changes nothing.
  ASSERT_TRUE(document.Parse(u"<kept/>"));
  EXPECT_FALSE(document.Parse(u""));
  EXPECT_TRUE(document.IsLoaded());
  EXPECT_EQ(document.GetRoot().GetName(), u"kept");
}

TEST(RXMLReaderTest, NestingDepthIsLimited) {
  RXMLDocument document;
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
  EXPECT_EQ(p->ToString(false, true), u"Hello <b>bold</b> &amp; more");

  // An empty element has no kept content, so it is written.
  EXPECT_EQ(document.GetRoot().FindChild(u"q")->ToString(true, true), u"<q></q>\r\n");
  RXMLTag loose(u"x", u"a<b");
  EXPECT_EQ(loose.ToString(true, true), u"<x>a&lt;b</x>\r\n");
  EXPECT_EQ(loose.ToString(false, false), u"a<b");

  // A copied document keeps its own source.
  RXMLDocument copy(document);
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
  ASSERT_EQ(read.CountTags(), document.CountTags());
  for (uint32_t i = 0; i < 5; ++i) {
    const RXMLTag* node = read.GetRoot().GetChildAt(i);
    EXPECT_EQ(node->GetAttributeInt(u"id", -1), static_cast<int>(i));
    EXPECT_EQ(*node->GetAttribute(u"title"), *root.GetChildAt(i)->GetAttribute(u"title"));
    EXPECT_EQ(node->GetChildAt(0)->GetValue(), root.GetChildAt(i)->GetChildAt(0)->GetValue());
  }
}

class RXMLJobTest : public testing::Test {
 protected:
  // `count` children that each have a child: `count` + 1 child lists. Each
  // item is written in 37 characters, so the end tag of item 80 ends at
  // position 3000, where the reader looks at the job.
  static void Fill(RXMLDocument& document, int count) {
    document.GetRoot().SetName(u"r");
    for (int i = 0; i < count; ++i) {
      document.GetRoot().AddNewChild(u"item")->AddNewChildWithValue(u"v", u"0123456789A");
    }
  }
  RProcessInterface record;
};

TEST_F(RXMLJobTest, ProgressIsReportedBelowOneHundred) {
  RXMLDocument document;
  Fill(document, 200);
  std::u16string text;
  ASSERT_TRUE(document.Write(text, record.GetKey(), false, true, u"", true));
  const int32_t written = RProcessInterface::GetProgress(record.GetKey());
  EXPECT_GT(written, 0);
  EXPECT_LT(written, 100);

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

  RProcessInterface::RequestCancel(record.GetKey());
  EXPECT_FALSE(document.Write(text, record.GetKey(), false, true, u"", true));
  RXMLDocument read;
  // Cancel is noticed at an end tag that ends on a multiple of 500.
  EXPECT_FALSE(read.Parse(Written(document), record.GetKey()));
  EXPECT_FALSE(read.IsLoaded());

  const std::string folder = TestEnv::MakeTempDir("xmlcancel");
  ASSERT_TRUE(TestEnv::WriteBytes(folder + "/out.xml", "<old/>"));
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
  EXPECT_EQ(TestEnv::ReadBytes(folder + "/doc.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<r>\r\n"
            "<t>\xc3\xa9\xf0\x9f\x98\x80 &amp; more</t>\r\n</r>\r\n");

  RXMLDocument read;
  ASSERT_TRUE(read.LoadFile(path, nullptr, true));
  EXPECT_TRUE(read.IsLoaded());
  EXPECT_EQ(read.GetRoot().FindChild(u"t")->GetValue(), u"\u00e9\U0001F600 & more");

  // A missing file fails after its retries and leaves the tree alone.
  EXPECT_FALSE(read.LoadFile(path + u".missing"));
  EXPECT_FALSE(read.IsLoaded());
  EXPECT_NE(read.GetRoot().FindChild(u"t"), nullptr);
}

}  // namespace
