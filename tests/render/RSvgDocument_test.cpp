// The SVG document of exports: root, style, filter, embedded fonts, file.
#include "render/RSvgDocument.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "foundation/RStringUtils.h"
#include "support/TestEnv.h"

namespace {

const RRectF kPage{10, -5, 110, 195};  // top, left, bottom, right

// Saves into a fresh temporary directory and reads the file back, so callers check the bytes on
// disk and not an in-memory rendering. A failed save is recorded with EXPECT because the ASSERT
// macros need a function returning void.
std::string Serialised(RSvgDocument& document) {
  const std::string path = TestEnv::MakeTempDir("svg") + "/out.svg";
  EXPECT_TRUE(document.SaveToFile(RStringUtils::ToUTF16(path)));
  return TestEnv::ReadBytes(path);
}

// The search restarts one character after each hit, so overlapping matches count separately: "aa"
// occurs twice in "aaa".
size_t Count(const std::u16string& text, const std::u16string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(RSvgDocumentTest, RootFilterAndStyle) {
  RSvgDocument document(kPage, RColorRGBA(0, 0, 0, 0));
  const RXMLTag& root = document.GetRoot();
  EXPECT_EQ(root.GetName(), u"svg");
  // viewBox is left, top, width, height, while kPage starts with top. Width is 195 - (-5) = 200
  // and height 110 - 10 = 100. All four numbers differ, so a swapped pair would show.
  EXPECT_EQ(*root.GetAttribute(u"viewBox"), u"-5 10 200 100");
  EXPECT_EQ(*root.GetAttribute(u"id"), u"svg-element");
  EXPECT_EQ(*root.GetAttribute(u"xmlns"), u"http://www.w3.org/2000/svg");
  EXPECT_EQ(*root.GetAttribute(u"xmlns:xlink"), u"http://www.w3.org/1999/xlink");
  EXPECT_FALSE(root.HasAttribute(u"style"));
  EXPECT_FALSE(root.HasAttribute(u"width"));
  ASSERT_EQ(root.GetChildCount(), 2u);
  EXPECT_EQ(root.GetChildAt(0)->GetName(), u"defs");
  EXPECT_EQ(root.GetChildAt(1)->GetName(), u"filter");

  // White with alpha 0 still gets a background style, while the all-zero colour above gets none:
  // alpha alone does not decide whether the attribute is written.
  RSvgDocument white(kPage, RColorRGBA(255, 255, 255, 0));
  const std::u16string* style = white.GetRoot().GetAttribute(u"style");
  ASSERT_NE(style, nullptr);
  // rfind with position 0 can only match at the start, which makes this a prefix test. The prefix
  // stops inside the alpha value, so its exact formatting is left open.
  EXPECT_EQ(style->rfind(u"background-color:rgba(255,255,255,0", 0), 0u) << RStringUtils::ToUTF8(*style);

  const std::string text = Serialised(document);
  EXPECT_EQ(text.rfind("<svg ", 0), 0u);  // no declaration
  tinyxml2::XMLDocument parsed;
  ASSERT_EQ(parsed.Parse(text.c_str(), text.size()), tinyxml2::XML_SUCCESS) << text;
  const tinyxml2::XMLElement* svg = parsed.RootElement();
  const tinyxml2::XMLElement* css = svg->FirstChildElement("defs")->FirstChildElement("style");
  EXPECT_STREQ(css->GetText(), " .round { stroke-linejoin: round; } ");  // real CDATA
  const tinyxml2::XMLElement* filter = svg->FirstChildElement("filter");
  EXPECT_STREQ(filter->Attribute("id"), "dropshadow");
  EXPECT_STREQ(filter->FirstChildElement("feGaussianBlur")->Attribute("stdDeviation"), "3");
  EXPECT_STREQ(filter->FirstChildElement("feOffset")->Attribute("result"), "offsetblur");
  // Merge nodes paint in order, so the source graphic has to be the second one to lie on top of
  // the shadow.
  const tinyxml2::XMLElement* node = filter->FirstChildElement("feMerge")->FirstChildElement();
  EXPECT_EQ(node->FirstAttribute(), nullptr);
  EXPECT_STREQ(node->NextSiblingElement()->Attribute("in"), "SourceGraphic");
  EXPECT_NE(text.find("<!-- <Sig app=\"Tarlen\""), std::string::npos);
}

TEST(RSvgDocumentTest, FontFacesAreEmbeddedOnceAndOnlyForFontAssets) {
  RSvgDocument document(kPage, RColorRGBA(0, 0, 0, 0));
  // This pointer is kept across the AddFontFaces calls, so the checks need new rules to land in
  // this same style element.
  RXMLTag* style = document.GetRoot().FindChild(u"defs")->FindChild(u"style");
  EXPECT_EQ(document.AddFontFaces(u"LiberationSans"), u"LiberationSans, Arial");
  // A repeated request returns the same family list but must not embed the font again; the count
  // below stays at 1.
  EXPECT_EQ(document.AddFontFaces(u"LiberationSans"), u"LiberationSans, Arial");
  EXPECT_EQ(Count(style->GetValue(), u"@font-face"), 1u);
  EXPECT_NE(style->GetValue().find(u"\n@font-face {\nfont-family: \"LiberationSans\";\n src:\n "
                                   u"local(LiberationSans),\n url(\"data:application/"
                                   u"x-font-truetype;base64,AAEAAA"),
            std::u16string::npos);
  EXPECT_NE(style->GetValue().find(u"\") format(\"truetype\");\n}\n"), std::u16string::npos);

  // The MIME type and the format keyword both depend on the font: truetype for the one above,
  // opentype for this one.
  EXPECT_EQ(document.AddFontFaces(u"Gota"), u"Gota, Arial");
  EXPECT_NE(style->GetValue().find(u"x-font-opentype;base64,"), std::u16string::npos);
  EXPECT_NE(style->GetValue().find(u"format(\"opentype\")"), std::u16string::npos);

  // Taken after the two embedded fonts, so the size check further down covers each refused name,
  // from NotoSansCJKsc to the empty string.
  const size_t before = style->GetValue().size();
  EXPECT_EQ(document.AddFontFaces(u"NotoSansCJKsc"), u"Arial");
  // Names that are no embedded font never reach the CSS or an attribute.
  for (const char16_t* hostile : {u"NoSuchFont", u"Evil\"; } </style><script>x</script>",
                                  u"../FNT/LiberationSans", u""}) {
    EXPECT_EQ(document.AddFontFaces(hostile), u"Arial");
  }
  EXPECT_EQ(style->GetValue().size(), before);

  // Writers that only hold an element reach the document through it.
  RXMLTag* group = document.GetRoot().AddNewChild(u"g");
  EXPECT_EQ(RSvgDocument::AddFontFacesFor(group->AddNewChild(u"text"), u"LiberationSerif"),
            u"LiberationSerif, Arial");
  // An element outside any document has no style to extend, so the caller gets only the fallback
  // family.
  RXMLTag loose(u"text");
  EXPECT_EQ(RSvgDocument::AddFontFacesFor(&loose, u"LiberationSerif"), u"Arial");

  const std::string text = Serialised(document);
  tinyxml2::XMLDocument parsed;
  ASSERT_EQ(parsed.Parse(text.c_str(), text.size()), tinyxml2::XML_SUCCESS);
  // Reading the CSS through the parser shows that appending font rules kept the style well formed
  // and left the initial .round rule in place.
  const char* css = parsed.RootElement()->FirstChildElement("defs")->FirstChildElement("style")->GetText();
  ASSERT_NE(css, nullptr);
  EXPECT_NE(std::string(css).find(".round"), std::string::npos);
}

TEST(RSvgDocumentTest, TextFromDocumentsIsEscapedInTheFile) {
  RSvgDocument document(kPage, RColorRGBA(0, 0, 0, 0));
  const std::u16string hostile = u"a\"b<c>&d</svg><script>x</script>";
  // The same string goes in as element text and as an attribute value, since quotes matter in one
  // and angle brackets in both. The raw file may not contain the tag, yet parsing must give back
  // the exact original.
  RXMLTag* text = document.GetRoot().AddNewChildWithValue(u"text", hostile);
  text->SetAttribute(u"font-family", hostile);
  const std::string written = Serialised(document);
  EXPECT_EQ(written.find("<script>"), std::string::npos);
  tinyxml2::XMLDocument parsed;
  ASSERT_EQ(parsed.Parse(written.c_str(), written.size()), tinyxml2::XML_SUCCESS);
  const tinyxml2::XMLElement* element = parsed.RootElement()->FirstChildElement("text");
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(std::string(element->GetText()), RStringUtils::ToUTF8(hostile));
  EXPECT_EQ(std::string(element->Attribute("font-family")), RStringUtils::ToUTF8(hostile));
}

TEST(RSvgDocumentTest, CssEscapeAndWriteFailure) {
  EXPECT_EQ(RSvgDocument::EscapeCss(u"Liberation Sans-1_x"), u"Liberation Sans-1_x");
  // Each escaped character becomes a backslash, its hex code and a space. The space ends the code:
  // the quote gives \22 followed by a space, and without it the next letter b, itself a hex digit,
  // would be read as part of the number.
  EXPECT_EQ(RSvgDocument::EscapeCss(u"a\"b\\c<]"), u"a\\22 b\\5c c\\3c \\5d ");
  RSvgDocument document(kPage, RColorRGBA(1, 2, 3, 255));
  const std::string dir = TestEnv::MakeTempDir("svgfail");
  // Saving does not create missing parent directories; it reports failure through the return
  // value.
  EXPECT_FALSE(document.SaveToFile(RStringUtils::ToUTF16(dir + "/missing/sub/out.svg")));
}

// A streaming document writes the bytes of the whole tree: the elements a
// panel finished leave the tree as text (also across blocks of that text),
// fonts asked for later still reach the style, elements added after the
// last flush follow the streamed ones, and only a streaming document's own
// root is flushed.
TEST(RSvgDocumentTest, AStreamingDocumentWritesTheBytesOfTheWholeTree) {
  RSvgDocument whole(kPage, RColorRGBA(1, 2, 3, 255));
  RSvgDocument streamed(kPage, RColorRGBA(1, 2, 3, 255));
  // Streaming is switched on before any content is added. Both documents then receive identical
  // calls, so a difference in the output can only come from streaming.
  streamed.StreamFinishedElements();
  const std::u16string hostile = u"a\"b<c>&d'</svg>";
  // A few hundred kilobytes: the streamed text spans several blocks.
  const auto addNode = [&](RSvgDocument& document, int n) {
    RXMLTag& root = document.GetRoot();
    RXMLTag* group = root.AddNewChild(u"g");
    group->SetAttribute(u"id", u"n" + RStringUtils::ToUTF16(std::to_string(n)));
    // 2000 characters in each of 150 rounds make 300,000 bytes of points alone.
    std::u16string points(2000, u'7');
    group->AddNewChild(u"polygon")->SetAttribute(u"points", points);
    RXMLTag* text = root.AddNewChildWithValue(u"text", hostile + u" \u00e9\u4e2d");
    text->SetAttribute(u"font-family", hostile);
    RXMLTag* empty = root.AddNewChild(u"rect");
    // Each call adds three root children: a nested group, text needing escapes and non-ASCII
    // encoding, and an empty element. The child counts below rely on that number.
    empty->SetEmptyElement(true);
  };
  for (int n = 0; n < 150; ++n) {
    addNode(whole, n);
    addNode(streamed, n);
    // This document never asked for streaming, so flushing its root must leave the tree untouched.
    RSvgDocument::FlushFinished(&whole.GetRoot());
    RSvgDocument::FlushFinished(streamed.GetRoot().GetLastChild());  // no root: nothing
    RSvgDocument::FlushFinished(&streamed.GetRoot());
    // What stays is defs and filter. They must survive each flush because a later font request
    // still has to change the style inside defs.
    ASSERT_EQ(streamed.GetRoot().GetChildCount(), 2u);
  }
  // 2 initial children plus 150 rounds of 3 gives 452.
  EXPECT_EQ(whole.GetRoot().GetChildCount(), 2u + 150u * 3u);
  // A font asked for at the end, and elements after the last flush.
  for (RSvgDocument* document : {&whole, &streamed}) {
    // The style precedes the streamed elements in the output, so the font can only appear there if
    // the head is produced after this call. The desc element is never flushed and has to come out
    // behind the streamed text.
    EXPECT_EQ(document->AddFontFaces(u"LiberationSans"), u"LiberationSans, Arial");
    document->GetRoot().AddNewChildWithValue(u"desc", u"after");
  }

  std::string head;
  std::string tail;
  ASSERT_TRUE(streamed.WritePieces(head, tail));
  std::string pieces = head;
  size_t blocks = 0;
  EXPECT_TRUE(streamed.ForEachStreamed([&](std::string_view block) {
    // The pieces are joined in file order: head, streamed blocks, tail. Each block is copied
    // during the callback, so nothing depends on how long the view stays valid.
    pieces.append(block);
    ++blocks;
    return true;
  }));
  pieces += tail;
  // With a single block the joins between blocks would go untested.
  EXPECT_GT(blocks, 1u);
  const std::string expected = Serialised(whole);
  EXPECT_NE(expected.find("font-family: \"LiberationSans\""), std::string::npos);
  EXPECT_EQ(pieces.size(), expected.size());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both strings of several hundred
  // kilobytes; the size check before it gives a readable first hint.
  EXPECT_TRUE(pieces == expected);
  // Saving after the pieces were read must still give the full file, so reading them may not use
  // up the streamed text.
  EXPECT_TRUE(Serialised(streamed) == expected);

  // Without streaming the pieces are the whole element.
  ASSERT_TRUE(whole.WritePieces(head, tail));
  // Both strings still held the streamed document's pieces before the second WritePieces call, so
  // equality also requires that call to replace their contents and not append.
  EXPECT_TRUE(head + tail == expected);
}

}  // namespace
