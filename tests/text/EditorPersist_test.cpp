// The rich-text editor's XML element in both directions, its HTML and
// inline markup, and its SVG text.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RFont.h"
#include "render/RRunMap.h"
#include "render/RSvgDocument.h"
#include "render/RTextLayoutKinds.h"
#include "render/RTextLayoutMeasure.h"
#include "render/RTextOutput.h"
#include "render/RSpriteTextSingleline.h"
#include "gui/core/RGUIStaticText.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextSetup.h"

namespace {

std::string Utf8(const std::u16string& s) { return RStringUtils::ToUTF8(s); }

std::string Attr(const RXMLTag* tag, const std::u16string& name) {
  const std::u16string* v = tag ? tag->GetAttribute(name) : nullptr;
  return v ? Utf8(*v) : std::string("<none>");
}

// Needs a tag that exists. A missing attribute gives -1e9, far from any position or size the tests
// expect, while a value that does not start with a number makes std::stod throw.
double Num(const RXMLTag* tag, const std::u16string& name) {
  const std::u16string* v = tag->GetAttribute(name);
  return v ? std::stod(Utf8(*v)) : -1e9;
}

// Fonts are enumerated once for the whole suite and released at its end, while every test gets its
// own editors. Make() only sets size and text. A test that reads lines or exports SVG calls
// Settle() first, and one that only saves, loads or asks for markup does without it.
class EditorPersistTest : public GuiTest {
 protected:
  static void SetUpTestSuite() {
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  static void TearDownTestSuite() { RFont::DeleteAllFamilies(); }
  void SetUp() override {
    GuiTest::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
  }
  void TearDown() override {
    // The editors are destroyed before the base tear-down removes the state they were made in.
    editors_.clear();
    GuiTest::TearDown();
  }
  RGUIEditTextMultiline* Make(const std::u16string& text, float w = 400, float h = 200) {
    editors_.push_back(std::make_unique<RGUIEditTextMultiline>(true));
    RGUIEditTextMultiline* editor = editors_.back().get();
    editor->SetSize(w, h);
    editor->SetText(text.c_str());
    return editor;
  }
  static RTextRenderMLineMFormat* Layout(RGUIEditTextMultiline* e) { return &e->GetContent()->layout; }
  // Takes over the tag it is given and deletes it, so the result of SaveXml() can be passed
  // straight in.
  static std::string Xml(RXMLTag* tag) {
    std::unique_ptr<RXMLTag> owned(tag);
    return Utf8(owned->ToString(true, true));
  }
  // Laid out and sized, its visible lines known (as after a frame).
  static void Settle(RGUIEditTextMultiline* e) {
    for (int i = 0; i < 3; ++i) {
      e->Update();
      e->GetContent()->Update();
    }
    // Asked for explicitly after the rounds, so the lines are current even if the last round
    // marked the layout dirty again.
    e->GetContent()->LayoutIfDirty();
    e->GetContent()->UpdateVisibleLines();
  }
  std::vector<std::unique_ptr<RGUIEditTextMultiline>> editors_;
};

// ---- XML ----

TEST_F(EditorPersistTest, AFullEditorSavesLoadsAndSavesAgainIdentically) {
  RGUIEditTextMultiline* a = Make(u"Bold start, red middle\nand a second line");
  a->SetSizeLimits(true, 7, 120, 360, 40, 400, 6, false);
  a->SetBoldRange(true, 0, 4);
  a->SetTextColorRange(RColorRGBA(200, 10, 10, 255), 12, 3);
  // Offsets 23 to 25 are "and", the first word after the line feed at 22.
  a->SetFontRange(u"LiberationSerif", 23, 3);
  a->SetTextHeight(30);
  a->SetBackgroundColor(RColorRGBA(240, 230, 10, 255));
  a->bShowBackgroundOnlyWhenActivated = true;
  a->SetControlTextDiffuse(3);
  a->SetReadOnly(true);
  // Every load sets the margins (8 by default): the first editor has them
  // too, as any loaded one does.
  a->SetMarginsAll(8);
  // Kept as a string, so the second editor's output can be compared with it character by
  // character.
  const std::string first = Xml(a->SaveXml());

  std::unique_ptr<RXMLTag> element(a->SaveXml());
  EXPECT_EQ(Attr(element.get(), u"bGrowControlWithText"), "1");
  EXPECT_EQ(Attr(element.get(), u"cBackgroundColor"), "240,230,10,255");
  // The height set above does not appear under this name, and margins equal to the default of 8
  // are not written either. The comparison of the two saves below shows that nothing is lost by
  // it.
  EXPECT_EQ(Attr(element.get(), u"fsControlTextHeight"), "<none>");
  EXPECT_EQ(Attr(element.get(), u"fsControlTextDiffuse"), "3");
  EXPECT_EQ(Attr(element.get(), u"rMargins"), "<none>");
  ASSERT_NE(element->FindChild(u"Text"), nullptr);
  EXPECT_EQ(element->FindChild(u"Text")->GetValue(), u"Bold start, red middle\nand a second line");
  ASSERT_NE(element->FindChild(u"RSpriteTextFormat"), nullptr);

  RGUIEditTextMultiline* b = Make(u"");
  EXPECT_TRUE(b->LoadXml(element.get()));
  EXPECT_EQ(Xml(b->SaveXml()), first);
  EXPECT_TRUE(b->GetBoldAt(2));
  // Bold covers the offsets 0 to 3, so 5, the "s" of "start", lies outside.
  EXPECT_FALSE(b->GetBoldAt(5));
  EXPECT_EQ(b->GetTextColorAt(13), RColorRGBA(200, 10, 10, 255));
  EXPECT_EQ(std::u16string(b->GetFontNameAt(24)), u"LiberationSerif");
  EXPECT_TRUE(b->bReadOnly);
  EXPECT_EQ(b->bShowEditBackground, a->bShowEditBackground);
  // The wrap width is one of the limits that a growing editor saves and loads, so it has to
  // survive the round trip.
  EXPECT_EQ(b->GetLayout().fWrapWidth, a->GetLayout().fWrapWidth);
}

TEST_F(EditorPersistTest, AnEmptyTextWritesNoTextAndKeepsTheLoadingEditorsText) {
  RGUIEditTextMultiline* empty = Make(u"");
  std::unique_ptr<RXMLTag> element(empty->SaveXml());
  EXPECT_EQ(element->FindChild(u"Text"), nullptr);
  EXPECT_EQ(element->FindChild(u"RSpriteTextFormat"), nullptr);
  EXPECT_EQ(Attr(element.get(), u"bGrowControlWithText"), "<none>");
  // Unlike the growth flag, the spacing is written for an editor nobody has changed.
  EXPECT_EQ(Attr(element.get(), u"fSpacing"), "2");

  RGUIEditTextMultiline* other = Make(u"kept");
  other->SetBold(true);
  // The element has neither a Text nor a format child, and what is absent leaves the editor as it
  // was: its text and its bold both stay.
  other->LoadXml(element.get());
  EXPECT_EQ(std::u16string(other->GetText()), u"kept");
  EXPECT_TRUE(other->GetBoldAt(1));
}

TEST_F(EditorPersistTest, GrowLimitsClampAndTakeTheirDefaults) {
  // The numbers are the limits expected after loading, in the order minimum width, maximum width,
  // minimum height, maximum height and visible lines. An attribute missing from the string takes
  // its default.
  struct Case {
    const char16_t* attrs;  // name=value pairs
    float minW, maxW, minH, maxH, lines;
  } cases[] = {
      // Without fMaxWidth a growing editor reads 500 (a new one has 300).
      {u"", 50, 500, 20, 800, 10},
      // A maximum below the minimum lowers the minimum.
      {u"fMinWidth=200 fMaxWidth=100", 100, 100, 20, 800, 10},
      // A minimum height above the maximum raises the maximum first, then
      // the maximum read lowers the minimum again.
      {u"fMinHeight=900", 50, 500, 800, 800, 10},
      {u"fMinHeight=50 fMaxHeight=30 fMaxVisibleLines=4", 50, 500, 30, 30, 4},
      // The ends of the range are kept: 0 and the width of a text that
      // never wraps.
      {u"fMinWidth=0 fMaxHeight=100000000", 0, 500, 20, 1e8f, 10},
      // What is no size (negative, enormous, no number) reads as its
      // default, and the clamps between the limits follow from those.
      {u"fMinWidth=-1e30 fMaxWidth=-5", 50, 500, 20, 800, 10},
      {u"fMinWidth=1e30 fMaxWidth=200000000 fMaxVisibleLines=1e40", 50, 500, 20, 800, 10},
      {u"fMinWidth=nan fMaxWidth=inf fMinHeight=-inf fMaxHeight=1e999", 50, 500, 20, 800, 10},
      {u"fMinHeight=-0.5 fMaxVisibleLines=-3", 50, 500, 20, 800, 10},
  };
  for (const Case& c : cases) {
    RXMLTag tag(u"EditTextMultiline");
    // Without this flag the limits are not read at all, as the end of this test shows.
    tag.SetAttributeBool(u"bGrowControlWithText", true);
    std::vector<std::u16string> pairs;
    RStringUtils::Split(c.attrs, u" ", pairs, false);
    for (const std::u16string& p : pairs) {
      // An empty piece has no "=". The search would give npos, and the two substr calls would then
      // build an attribute out of nothing.
      if (p.empty()) continue;
      const size_t eq = p.find(u'=');
      tag.SetAttribute(p.substr(0, eq), p.substr(eq + 1));
    }
    RGUIEditTextMultiline* e = Make(u"x");
    e->LoadXml(&tag);
    const RTextRenderMLineMFormat& l = *Layout(e);
    SCOPED_TRACE(Utf8(c.attrs));
    EXPECT_TRUE(l.bGrowControlWithText);
    // The names differ between file and layout: fMinWidth is kept as fMinContentWidth and
    // fMaxWidth as fWrapWidth.
    EXPECT_EQ(l.fMinContentWidth, c.minW);
    EXPECT_EQ(l.fWrapWidth, c.maxW);
    EXPECT_EQ(l.fMinHeight, c.minH);
    EXPECT_EQ(l.fMaxHeight, c.maxH);
    EXPECT_EQ(l.fMaxVisibleLines, c.lines);
  }
  // Without grow the limits stay what the editor had.
  RGUIEditTextMultiline* fixed = Make(u"x");
  RXMLTag tag(u"EditTextMultiline");
  tag.SetAttributeFloat(u"fMaxWidth", 90);
  fixed->LoadXml(&tag);
  // The element asks for 90, but a new editor's 300 remains.
  EXPECT_EQ(Layout(fixed)->fWrapWidth, 300.0f);
}

TEST_F(EditorPersistTest, ALegacyElementLoadsItsOneStyle) {
  RXMLTag tag(u"EditTextMultiline");
  tag.SetAttribute(u"cTextColor", u"255,255,255,255");
  tag.SetAttribute(u"sFont", u"FNT/LiberationMonoBold");
  tag.SetAttributeBool(u"bBold", true);
  tag.SetAttribute(u"iTextHeight", u"31");
  tag.SetAttribute(u"alignment", u"2");
  tag.SetAttribute(u"rControlMargins", u"1,1,1,1");
  tag.AddNewChildWithValue(u"Text", u"Old note");
  RGUIEditTextMultiline* e = Make(u"");
  EXPECT_TRUE(e->LoadXml(&tag));
  EXPECT_EQ(std::u16string(e->GetText()), u"Old note");
  // The file says alpha 255, and the loaded colour has 254.
  EXPECT_EQ(e->GetTextColorAt(3), RColorRGBA(255, 255, 255, 254));
  // Both the folder in front and the style at the end are taken off the name. That the text is
  // bold is checked separately below.
  EXPECT_EQ(std::u16string(e->GetFontNameAt(3)), u"LiberationMono");
  EXPECT_TRUE(e->GetBoldAt(5));
  EXPECT_FALSE(e->GetItalicAt(5));
  EXPECT_EQ(e->GetTextHeightAt(2), 31.0f);
  EXPECT_EQ(e->GetAlignment(), 2);
  // The margins written by the control base are replaced on every load.
  EXPECT_EQ(e->GetMargins()->top, 8.0f);
  EXPECT_EQ(e->GetMargins()->right, 8.0f);

  // The element's own text, the default colour (20, 20, 20, 254) and
  // rMargins over fMargins.
  RXMLTag own(u"EditTextMultiline", u"Inline text");
  // The four numbers start with the top and end with the right margin, as the checks below show: 1
  // is the top and 4 the right one. The flat fMargins of 9 loses against them.
  own.SetAttribute(u"rMargins", u"1,2,3,4");
  own.SetAttribute(u"fMargins", u"9");
  RGUIEditTextMultiline* f = Make(u"");
  f->LoadXml(&own);
  EXPECT_EQ(std::u16string(f->GetText()), u"Inline text");
  EXPECT_EQ(f->GetTextColorAt(0), RColorRGBA(20, 20, 20, 254));
  // The element names neither font nor height, so these are the defaults of an old element:
  // LiberationSans at 23.
  EXPECT_EQ(std::u16string(f->GetFontNameAt(0)), u"LiberationSans");
  EXPECT_EQ(f->GetTextHeightAt(0), 23.0f);
  EXPECT_EQ(f->GetMargins()->top, 1.0f);
  EXPECT_EQ(f->GetMargins()->right, 4.0f);
  RXMLTag flat(u"EditTextMultiline", u"t");
  flat.SetAttribute(u"fMargins", u"9");
  // The same editor loads again. With fMargins alone, 9 replaces the four margins of the load
  // before.
  f->LoadXml(&flat);
  EXPECT_EQ(f->GetMargins()->left, 9.0f);
}

TEST_F(EditorPersistTest, StripFontStyleSuffixRemovesOnlyTheFirstMatch) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {{u"LiberationSerifBoldItalic", u"LiberationSerif"},
               {u"LiberationSans", u"LiberationSans"},
               {u"LiberationSansRegular", u"LiberationSans"},
               {u"XBoldBold", u"XBold"},
               {u"NotoItalic", u"Noto"}};
  for (const Case& c : cases) {
    std::u16string name = c.in;
    StripFontStyleSuffix(name);
    EXPECT_EQ(name, c.out) << Utf8(c.in);
  }
}

TEST_F(EditorPersistTest, TheLayoutReadsItsTextSourcesInOrder) {
  RTextRenderMLineMFormat layout;
  layout.SetText(u"before");
  // A missing element is reported as false, while an element without any text still counts as
  // loaded in the last case below.
  EXPECT_FALSE(layout.LoadXml(nullptr));
  struct Case {
    bool child, attribute, own;
    const char16_t* expected;
  } cases[] = {{true, true, true, u"child"},
               {false, true, true, u"attribute"},
               {false, false, true, u"own"},
               {false, false, false, u"before"}};
  // Each case leaves out the strongest source of the case before: the Text child wins over sText,
  // and sText over the element's own text.
  for (const Case& c : cases) {
    RXMLTag tag(u"E", c.own ? u"own" : u"");
    if (c.attribute) tag.SetAttribute(u"sText", u"attribute");
    if (c.child) tag.AddNewChildWithValue(u"Text", u"child");
    // The layout is shared by the cases, so the text is put back each time. Otherwise the last
    // case would see what the third one loaded.
    layout.SetText(u"before");
    EXPECT_TRUE(layout.LoadXml(&tag));
    EXPECT_EQ(layout.sText, c.expected);
  }
  // The format child is read, and right-to-left paragraphs are found.
  RSpriteTextFormat bold;
  // A run map holds a value from its offset onwards, so one entry at 0 makes the whole text bold.
  bold.mpBold[0] = true;
  RXMLTag tag(u"E");
  tag.AddNewChildWithValue(u"Text", u"\u05e9\u05dc\u05d5\u05dd");
  tag.AddChild(bold.SaveXml());
  layout.LoadXml(&tag);
  // There is no entry at 2: the lookup finds the run that began at 0.
  EXPECT_TRUE(GetRunValueAt(layout.format.mpBold, 2u, false));
  EXPECT_TRUE(layout.IsRtlParagraphAt(0));
  // Loading marks everything as dirty, so the next layout pass cannot reuse results of the old
  // text.
  EXPECT_EQ(layout.iDirty, RTextLayoutBase::kDirtyAll);
}

TEST_F(EditorPersistTest, ATextWithZeroCharactersKeepsItsWholeTextThroughAFile) {
  using namespace std::string_literals;
  // The s suffix keeps the length of the literal. Built from a plain pointer, the string would end
  // at its first zero character.
  const std::u16string text = u"ab\0cd\nsecond \0line"s;
  // As a file holds it: written by the program (a reference), or a raw
  // zero character in the element's text.
  const std::u16string files[] = {
      u"<EditTextMultiline ctControlType=\"42\"><Text>ab&#0;cd&#10;second &#0;line</Text>"
      u"</EditTextMultiline>",
      u"<EditTextMultiline ctControlType=\"42\"><Text>ab\0cd\nsecond \0line</Text>"
      u"</EditTextMultiline>"s,
  };
  RGUIEditTextMultiline* source = Make(u"");
  // Set on the layout as a whole string. Make() goes through a pointer without a length, which
  // would cut the text at the first zero.
  Layout(source)->SetText(text);
  source->SetBoldRange(true, 3, 6);
  std::unique_ptr<RXMLTag> saved(source->SaveXml());
  RXMLDocument written;
  written.GetRoot() = *saved;
  std::u16string fromProgram;
  // The third source is the program's own output, so writing and parsing are tested against each
  // other as well as against the two fixed files.
  ASSERT_TRUE(written.Write(fromProgram, nullptr, false, true, u"", true));

  for (const std::u16string& file : {files[0], files[1], fromProgram}) {
    SCOPED_TRACE(Utf8(file.substr(0, 80)));
    RXMLDocument document;
    ASSERT_TRUE(document.Parse(file));
    // Starts with another text, so a load that did nothing would be noticed.
    RGUIEditTextMultiline* loaded = Make(u"other");
    loaded->LoadXml(&document.GetRoot());
    EXPECT_EQ(Layout(loaded)->sText, text);
    // Saved again, it reads back whole once more.
    std::unique_ptr<RXMLTag> again(loaded->SaveXml());
    ASSERT_NE(again->FindChild(u"Text"), nullptr);
    EXPECT_EQ(again->FindChild(u"Text")->GetValue(), text);
  }
  RGUIEditTextMultiline* loaded = Make(u"");
  // Loaded straight from the saved tag. The bold range covers the offsets 3 to 8 and counts the
  // zero characters, so 7 is inside it and 10 is not.
  loaded->LoadXml(saved.get());
  EXPECT_TRUE(loaded->GetBoldAt(7));
  EXPECT_FALSE(loaded->GetBoldAt(10));
}

// ---- HTML and inline markup ----

TEST_F(EditorPersistTest, HtmlGivesSpansAndBreaksWithTheExactStyle) {
  RGUIEditTextMultiline* e = Make(u"ab\ncd");
  e->SetTextColor(RColorRGBA(10, 20, 30, 255));
  // The fraction is cut off and not rounded: 23.7 becomes 23px for both the font size and the line
  // height.
  e->SetTextHeight(23.7f);
  std::set<std::u16string> fonts;
  std::unique_ptr<RXMLTag> div(e->ToHtml(true, fonts));
  EXPECT_EQ(div->GetName(), u"div");
  // The line feed becomes a br element between two spans and is not part of either text.
  ASSERT_EQ(div->GetChildCount(), 3u);
  EXPECT_EQ(div->GetChildAt(0)->GetName(), u"span");
  EXPECT_EQ(div->GetChildAt(0)->GetValue(), u"ab");
  EXPECT_EQ(div->GetChildAt(1)->GetName(), u"br");
  EXPECT_EQ(div->GetChildAt(1)->GetChildCount(), 0u);
  EXPECT_EQ(div->GetChildAt(2)->GetValue(), u"cd");
  // Alpha is written from 0 to 1, so 255 gives 1.0, and the background of unmarked text is fully
  // transparent.
  EXPECT_EQ(Attr(div->GetChildAt(0), u"style"),
            "color:rgba(10,20,30,1.0); background-color:rgba(0,0,0,0.0); font-size:23px; "
            "font-family:LiberationSans, Arial; line-height:23px");
  EXPECT_EQ(fonts, (std::set<std::u16string>{u"LiberationSans"}));

  // Without fonts, and for a CJK run always, the family is Arial.
  std::set<std::u16string> none;
  std::unique_ptr<RXMLTag> plain(e->ToHtml(false, none));
  EXPECT_NE(Attr(plain->GetChildAt(0), u"style").find("font-family:Arial;"), std::string::npos);
  RGUIEditTextMultiline* cjk = Make(u"\u4e2d\u6587");
  cjk->SetFont(u"NotoSansCJKsc");
  std::set<std::u16string> cjkFonts;
  std::unique_ptr<RXMLTag> c(cjk->ToHtml(true, cjkFonts));
  EXPECT_NE(Attr(c->GetChildAt(0), u"style").find("font-family:Arial;"), std::string::npos);
  // The set holds the families the HTML really names, so the replaced CJK font is entered as
  // Arial.
  EXPECT_EQ(cjkFonts.count(u"Arial"), 1u);
}

TEST_F(EditorPersistTest, AFormatOverSeveralLinesGivesASpanPerLineAndShownFontsOnly) {
  // "ab\ncd\n\nef": serif over "b\ncd\n", mono over the lone line feed
  // after it, which shows no text and so names no font.
  RGUIEditTextMultiline* e = Make(u"ab\ncd\n\nef");
  // Offsets 1 to 5 reach from "b" over two line feeds. The run has to be cut at each of them,
  // which gives one span per line with the same font.
  e->SetFontRange(u"LiberationSerif", 1, 5);
  e->SetFontRange(u"LiberationMono", 6, 1);
  std::set<std::u16string> fonts;
  std::unique_ptr<RXMLTag> div(e->ToHtml(true, fonts));
  const struct {
    const char16_t* name;
    const char16_t* text;
    const char* family;
  } expected[] = {{u"span", u"a", "LiberationSans"}, {u"span", u"b", "LiberationSerif"},
                  {u"br", u"", nullptr},             {u"span", u"cd", "LiberationSerif"},
                  {u"br", u"", nullptr},             {u"br", u"", nullptr},
                  {u"span", u"ef", "LiberationSans"}};
  // The loop below reads children by index, so a wrong count has to end the test here.
  ASSERT_EQ(div->GetChildCount(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const RXMLTag* child = div->GetChildAt(static_cast<uint32_t>(i));
    EXPECT_EQ(child->GetName(), expected[i].name) << i;
    EXPECT_EQ(child->GetValue(), expected[i].text) << i;
    if (expected[i].family) {
      // The comma after the family makes sure that the whole name matches and that a fallback
      // follows it.
      EXPECT_NE(Attr(child, u"style").find(std::string("font-family:") + expected[i].family + ","),
                std::string::npos)
          << i;
    }
  }
  EXPECT_EQ(fonts, (std::set<std::u16string>{u"LiberationSans", u"LiberationSerif"}));
  // Each of the three line feeds becomes one space, hence two spaces where the empty line was.
  EXPECT_EQ(Utf8(e->GetInlineMarkupText()), "ab cd  ef");
}

TEST_F(EditorPersistTest, FontNamesAreEscapedInTheCss) {
  // A font name from a document must not close the declaration.
  RSpriteTextFormat f;
  // Written into the run map directly, so the name reaches the CSS just as it stands here.
  f.mpTextFont[0] = u"Evil;color:red";
  std::set<std::u16string> fonts;
  const std::u16string style = RTextOutput::HtmlSpanStyle(f, true, fonts, true);
  EXPECT_EQ(style.find(u"Evil;"), std::u16string::npos);
  // A CSS escape is a backslash, the character's hexadecimal code and a space that ends it: the
  // semicolon becomes \3b and the colon \3a.
  EXPECT_NE(style.find(u"Evil\\3b color\\3a red, Arial"), std::u16string::npos);
}

TEST_F(EditorPersistTest, FormatFlagsNestInOrderInHtmlAndInlineMarkup) {
  RGUIEditTextMultiline* e = Make(u"all b\nplain");
  // Bold reaches over "all b" and the other three flags only over "all", which gives one run with
  // four flags, one with bold alone and one with none.
  e->SetBoldRange(true, 0, 5);
  e->SetItalicRange(true, 0, 3);
  e->SetUnderlineRange(true, 0, 3);
  e->SetStrikeOutRange(true, 0, 3);
  std::set<std::u16string> fonts;
  std::unique_ptr<RXMLTag> div(e->ToHtml(true, fonts));
  ASSERT_GE(div->GetChildCount(), 2u);
  const RXMLTag* span = div->GetChildAt(0);
  const RXMLTag* b = span->GetChildAt(0);
  // The nested checks follow this pointer, so the test must stop if the span has no child.
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetName(), u"b");
  EXPECT_EQ(b->GetChildAt(0)->GetName(), u"i");
  EXPECT_EQ(b->GetChildAt(0)->GetChildAt(0)->GetName(), u"u");
  EXPECT_EQ(b->GetChildAt(0)->GetChildAt(0)->GetChildAt(0)->GetName(), u"s");
  EXPECT_EQ(b->GetChildAt(0)->GetChildAt(0)->GetChildAt(0)->GetValue(), u"all");
  EXPECT_EQ(Utf8(e->GetInlineMarkupText()),
            "<b><i><u><s>all</s></u></i></b><b> b</b> plain");
}

// ---- SVG ----

class SvgCase : public EditorPersistTest {
 protected:
  // Collects the text elements at any depth, each before its own descendants. The pointers belong
  // to the tree and are valid only while the document lives.
  std::vector<const RXMLTag*> Texts(const RXMLTag& root) {
    std::vector<const RXMLTag*> out;
    for (uint32_t i = 0; i < root.GetChildCount(); ++i) {
      const RXMLTag* child = root.GetChildAt(i);
      if (child->GetName() == u"text") out.push_back(child);
      for (const RXMLTag* t : Texts(*child)) out.push_back(t);
    }
    return out;
  }
};

TEST_F(SvgCase, SpacesBecomeNonBreakingAfterEscaping) {
  RGUIEditTextMultiline* e = Make(u"a b <&>");
  Settle(e);
  RSvgDocument svg(RRectF{0, 0, 400, 600}, RColorRGBA(255, 255, 255, 255));
  RRectF r{0, 0, 400, 600};
  e->ExportSvg(r, 1.0f, &svg.GetRoot());
  std::vector<const RXMLTag*> texts = Texts(svg.GetRoot());
  ASSERT_EQ(texts.size(), 1u);
  // The order matters: were the spaces replaced first, escaping would turn the ampersand of &#160;
  // into &amp; and the reader would see the code itself.
  EXPECT_EQ(Utf8(texts[0]->GetValue()), "a&#160;b&#160;&lt;&amp;&gt;");
  EXPECT_EQ(Attr(texts[0], u"lengthAdjust"), "spacingAndGlyphs");
  EXPECT_EQ(Attr(texts[0], u"font-weight"), "<none>");
}

TEST_F(SvgCase, ScaleTwoHalvesPositionsAndSizes) {
  RGUIEditTextMultiline* e = Make(u"Scaled words");
  e->SetBold(true);
  Settle(e);
  // Exports at the given scale and returns x, y, font size and text length. Without a text element
  // the list stays empty, which the size checks below catch before anything is compared.
  auto at = [&](float scale) {
    auto svg = std::make_unique<RSvgDocument>(RRectF{0, 0, 400, 600}, RColorRGBA(255, 255, 255, 255));
    RRectF r{0, 0, 400, 600};
    e->ExportSvg(r, scale, &svg->GetRoot());
    std::vector<const RXMLTag*> texts = Texts(svg->GetRoot());
    EXPECT_EQ(texts.size(), 1u);
    std::vector<double> v;
    if (texts.empty()) return v;
    EXPECT_EQ(Attr(texts[0], u"font-weight"), "bold");
    for (const char16_t* k : {u"x", u"y", u"font-size", u"textLength"}) v.push_back(Num(texts[0], k));
    return v;
  };
  const std::vector<double> one = at(1.0f);
  const std::vector<double> two = at(2.0f);
  ASSERT_EQ(one.size(), 4u);
  ASSERT_EQ(two.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(two[i], one[i] / 2, 1e-3) << i;
  // Zeros would pass the halving test too, so one value must be of a real size.
  EXPECT_GT(one[3], 50.0);
}

TEST_F(SvgCase, RunsOutsideTheClipAreLeftOut) {
  // Three runs on one wide line: the clip (the incoming rectangle) cuts
  // off the right part.
  RGUIEditTextMultiline* e = Make(u"left middle right", 600, 100);
  // Offsets 5 to 11 are "middle " with its space, so colour alone splits the line into three runs.
  e->SetTextColorRange(RColorRGBA(200, 0, 0, 255), 5, 7);
  Settle(e);
  RSvgDocument svg(RRectF{0, 0, 400, 600}, RColorRGBA(255, 255, 255, 255));
  RRectF all{0, 0, 100, 600};
  e->ExportSvg(all, 1.0f, &svg.GetRoot());
  // Through the editor all three runs are written even though this rectangle is only 100 wide. The
  // same width cuts when the content gets it directly, below.
  EXPECT_EQ(Texts(svg.GetRoot()).size(), 3u);
  RSvgDocument cut(RRectF{0, 0, 400, 600}, RColorRGBA(255, 255, 255, 255));
  RGUITextMultilineContent* content = e->GetContent();
  RRectF narrow{0, 0, 100, 60};
  content->ExportSvg(narrow, 1.0f, &cut.GetRoot());
  std::vector<const RXMLTag*> texts = Texts(cut.GetRoot());
  ASSERT_EQ(texts.size(), 1u);
  // The space after "left" belongs to the first run and is written with it.
  EXPECT_EQ(texts[0]->GetValue(), u"left&#160;");
}

}  // namespace

namespace {

// Counts elements of this name at any depth below root, but not root itself. The comparison adds 1
// for a match and 0 otherwise.
size_t CountNamed(const RXMLTag& root, const std::u16string& name) {
  size_t n = 0;
  for (uint32_t i = 0; i < root.GetChildCount(); ++i) {
    const RXMLTag* child = root.GetChildAt(i);
    n += child->GetName() == name;
    n += CountNamed(*child, name);
  }
  return n;
}

TEST_F(EditorPersistTest, HighlightsUnderlinesAndStrikeOutsComeAsLineSprites) {
  RGUIEditTextMultiline* e = Make(u"marked under struck");
  e->SetSelectionColorRange(RColorRGBA(250, 230, 60, 255), 0, 6);
  e->SetUnderlineRange(true, 7, 5);
  e->SetStrikeOutRange(true, 13, 6);
  Settle(e);
  // Settle() has laid the text out, so the first entry is its only line, and the highlight is
  // already stored there before any export.
  const RTextLayoutLine& line = e->GetContent()->layout.mpLines.Entries()[0].second;
  EXPECT_EQ(line.Selections().size(), 1u);
  RSvgDocument svg(RRectF{0, 0, 400, 600}, RColorRGBA(255, 255, 255, 255));
  RRectF r{0, 0, 400, 600};
  e->ExportSvg(r, 1.0f, &svg.GetRoot());
  RXMLTag* root = &svg.GetRoot();
  // One shape each for the highlight, the underline and the strike-out. Both element names are
  // counted, so it does not matter which of them a shape is written as.
  EXPECT_EQ(CountNamed(*root, u"path") + CountNamed(*root, u"polygon"), 3u);
  // No text attribute says underline or strike-out: only the lines do.
  std::u16string all = root->ToString(true, true);
  EXPECT_EQ(all.find(u"text-decoration"), std::u16string::npos);
}

}  // namespace

namespace {

TEST_F(EditorPersistTest, AStaticTextGivesItsSpritesMarkup) {
  RGUIStaticText label(true);
  label.SetText(u"a<b");
  label.SetBold(true);
  EXPECT_EQ(Utf8(label.GetTextHtml()), "<b>a&lt;b</b>");
}

TEST_F(EditorPersistTest, TheSingleLineHtmlEscapesFontNamesToo) {
  RSpriteTextSingleline sprite;
  sprite.SetText(u"x");
  // Set as a document would hold it: the layout keeps only fonts it knows.
  sprite.layout.format.mpTextFont[0] = u"Bad\"Font;";
  std::set<std::u16string> fonts;
  std::unique_ptr<RXMLTag> html(sprite.AppendHtml(true, fonts));
  ASSERT_EQ(html->GetChildCount(), 1u);
  const std::string style = Attr(html->GetChildAt(0), u"style");
  // The quotation mark becomes \22 and the semicolon \3b. The space before the comma ends the
  // second escape and is not part of the name.
  EXPECT_NE(style.find("font-family:Bad\\22 Font\\3b , Arial"), std::string::npos) << style;
  // Only the multi-line editor's spans carry a line height.
  EXPECT_EQ(style.find("line-height"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(SvgCase, HiddenAndActiveEditorsFollowTheDrawingRule) {
  RGUIEditTextMultiline* e = Make(u"shown");
  Settle(e);
  // Exports into a new document on every call, so each count shows only the editor's state at that
  // moment.
  auto texts = [&] {
    RSvgDocument svg(RRectF{0, 0, 400, 600}, RColorRGBA(255, 255, 255, 255));
    RRectF r{0, 0, 400, 600};
    e->ExportSvg(r, 1.0f, &svg.GetRoot());
    return Texts(svg.GetRoot()).size();
  };
  EXPECT_EQ(texts(), 1u);
  e->SetVisible(false);
  EXPECT_EQ(texts(), 0u);
  e->SetVisible(true);
  // The two counts after this mean nothing unless the editor really became active, so a refusal
  // ends the test.
  ASSERT_TRUE(e->SetActivated(true, nullptr, false, false));
  // An active editor belongs to the top layer's pass.
  EXPECT_EQ(texts(), 0u);
  SetDrawingTopLayer(true);
  EXPECT_EQ(texts(), 1u);
  // The drawing pass is a setting outside the editor, so it is put back, and the editor
  // deactivated, before the fixture destroys it.
  SetDrawingTopLayer(false);
  e->SetActivated(false, nullptr, false, false);
}

}  // namespace
