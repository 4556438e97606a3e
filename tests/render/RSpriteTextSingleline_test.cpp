// The single-line text sprite without a display: construction, geometry,
// copies, the GPU record's release, and its SVG and PDF text.
#include <gtest/gtest.h>
#include <hpdf.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "render/RFont.h"
#include "render/RSpriteSvgPdf.h"
#include "render/RSpriteTextSingleline.h"
#include "render/RSvgDocument.h"
#include "render/RTextLayoutMeasure.h"
#include "render/RTexture.h"
#include "support/TestEnv.h"

namespace {

// RRectF takes top, left, bottom, right, so this page is 400 high and 600 wide; PdfText reads its
// width from right and its height from bottom.
const RRectF kPage{0, 0, 400, 600};

class TextSpriteTest : public ::testing::Test {
 protected:
  // The font registry is static, so the whole suite fills it once. Every width the tests measure
  // comes from these fonts, and without them the layouts would have nothing to measure with.
  static void SetUpTestSuite() {
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  static void TearDownTestSuite() { RFont::DeleteAllFamilies(); }

  // Gives the tests one known state: 30 high, an opaque reddish colour, the position passed in.
  // Fading is switched off so that no result hangs on the frame clock.
  static std::unique_ptr<RSpriteTextSingleline> MakeSprite(const std::u16string& text,
                                                           float x = 10, float y = 20) {
    auto sprite = std::make_unique<RSpriteTextSingleline>();
    sprite->SetFade(false);
    sprite->SetText(text);
    sprite->SetTextHeight(30);
    sprite->SetTextColor(RColorRGBA(200, 30, 40, 255));
    sprite->SetPosition(x, y);
    return sprite;
  }

  static std::string Attribute(const RXMLTag* tag, const char16_t* name) {
    const std::u16string* value = tag->GetAttribute(name);
    return value ? RStringUtils::ToUTF8(*value) : std::string("<none>");
  }

  // The "text" elements an export appended to the root.
  static std::vector<const RXMLTag*> TextElements(RXMLTag& root) {
    // The pointers are borrowed from the root's children, so the list may be used only while the
    // document that owns the root is alive.
    std::vector<const RXMLTag*> out;
    for (uint32_t i = 0; i < root.GetChildCount(); ++i) {
      const RXMLTag* child = root.GetChildAt(i);
      if (child->GetName() == u"text") out.push_back(child);
    }
    return out;
  }

  // Writes the sprites into a one-page PDF with only an image cache (no
  // document fonts) and returns pdftotext's output.
  static std::string PdfText(std::vector<RSpriteTextSingleline*> sprites, const std::string& name,
                             std::string* rawContent = nullptr) {
    // The name tells the PDF files of different tests apart, and the text file's name is derived
    // from it.
    const std::string path = TestEnv::MakeTempDir() + "/" + name + ".pdf";
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    // Without compression the content stream stays readable in the file, which lets callers search
    // rawContent for operators such as Tj.
    HPDF_SetCompressionMode(doc, HPDF_COMP_NONE);
    HPDF_Page page = HPDF_AddPage(doc);
    HPDF_Page_SetWidth(page, kPage.right);
    HPDF_Page_SetHeight(page, kPage.bottom);
    RPdfImageCache cache;
    for (RSpriteTextSingleline* sprite : sprites) sprite->ExportPdf(kPage, 1.0f, &cache, &doc, &page);
    // The sprites write into the open document, so it is saved after the last export and freed
    // only once the file is on disk.
    EXPECT_EQ(HPDF_SaveToFile(doc, path.c_str()), HPDF_OK);
    HPDF_Free(doc);
    if (rawContent) *rawContent = TestEnv::ReadBytes(path);
    const std::string txt = path + ".txt";
    // Runs the external pdftotext tool; a missing tool gives a non-zero status and fails the test
    // here. The quotes keep the paths whole in the shell.
    EXPECT_EQ(std::system(("pdftotext '" + path + "' '" + txt + "'").c_str()), 0);
    return TestEnv::ReadBytes(txt);
  }
};

TEST_F(TextSpriteTest, NewSpriteIsEmptyLeftAlignedWithFormatDefaults) {
  RSpriteTextSingleline sprite;
  EXPECT_TRUE(sprite.IsTextSingleline());
  EXPECT_FALSE(sprite.HasTexture());
  EXPECT_EQ(sprite.GetText(), u"");
  ASSERT_EQ(sprite.layout.format.mpParagraph.size(), 1u);
  EXPECT_EQ(sprite.layout.format.mpParagraph.at(0), (RParagraphFormat{0, 0, false}));
  // Alignment is already marked as pending before any text is set, so a new sprite does not count
  // as laid out.
  EXPECT_NE(sprite.layout.iDirty & RTextLayoutBase::kDirtyAlignment, 0);
  // The default alpha is 254, not 255, so this colour does not compare equal to opaque black.
  EXPECT_EQ(sprite.GetTextColor(), RColorRGBA(0, 0, 0, 254));
  EXPECT_FLOAT_EQ(sprite.layout.format.fDefaultTextHeight, 23.0f);
  // Text is what makes HasTexture true for this sprite; no image or animation is set. With no
  // height set by the caller, the text takes the format's default of 23.
  sprite.SetText(u"x");
  EXPECT_TRUE(sprite.HasTexture());
  EXPECT_FLOAT_EQ(sprite.GetTextHeight(), 23.0f);
  EXPECT_GT(sprite.GetTextWidth(), 0.0f);
}

TEST_F(TextSpriteTest, PositionAlwaysMovesTheLineButMarksDirtyOnlyOnChange) {
  auto sprite = MakeSprite(u"Label", 10, 20);
  // Measuring the width runs the layout. Before that there may be no line, and begin() below must
  // not be dereferenced on an empty map.
  sprite->GetTextWidth();  // laid out, line at the origin
  RTextLayoutLine& line = sprite->layout.mpLines.begin()->second;
  // Wrong coordinates are planted in the line so that the test sees them being overwritten.
  // Setting the same position again must correct the line and still leave bDirty false.
  line.x = 99;
  line.y = 98;
  sprite->bDirty = false;
  sprite->SetPosition(10, 20);
  EXPECT_FALSE(sprite->bDirty);
  EXPECT_EQ(line.x, 10);
  EXPECT_EQ(line.y, 20);

  // The same check for MoveBy: a move by nothing keeps the sprite clean but puts the line's x back
  // from 99 to 10.
  line.x = 99;
  sprite->MoveBy(0, 0);
  EXPECT_FALSE(sprite->bDirty);
  EXPECT_EQ(sprite->GetPosition(), (RPointF{10, 20}));
  EXPECT_EQ(line.x, 10);

  // A real move: 10 + 5 and 20 - 5 both give 15, and the line follows at once, without a new
  // layout being asked for.
  sprite->MoveBy(5, -5);
  EXPECT_TRUE(sprite->bDirty);
  EXPECT_EQ(line.x, 15);
  EXPECT_EQ(line.y, 15);
  // The layout keeps its own origin next to the line's coordinates, and both have to follow the
  // sprite.
  sprite->SetPositionPoint({1, 2});
  EXPECT_EQ(sprite->layout.fOriginX, 1);
  EXPECT_EQ(line.y, 2);
}

TEST_F(TextSpriteTest, SetTextNKeepsAtMost511CharactersAndStopsAtZero) {
  RSpriteTextSingleline sprite;
  // 600 characters are more than SetTextN accepts, so the text is cut to 511 whatever count the
  // caller passes.
  const std::u16string long600(600, u'a');
  sprite.SetTextN(long600.c_str(), 600);
  EXPECT_EQ(sprite.GetText().size(), 511u);
  const char16_t shortText[] = u"abc";
  // The array holds four characters including its zero, while the count claims 600. The terminator
  // has to win over the count, or the read would run off the array.
  sprite.SetTextN(shortText, 600);  // never reads past the zero
  EXPECT_EQ(sprite.GetText(), u"abc");
  // Here the count is the smaller limit, so the third character is dropped.
  sprite.SetTextN(shortText, 2);
  EXPECT_EQ(sprite.GetText(), u"ab");
  // The string is built with an explicit length of four, so it really contains the zero and the
  // "f" behind it. SetText cuts at the zero as SetTextN does.
  sprite.SetText(std::u16string(u"de\0f", 4));
  EXPECT_EQ(sprite.GetText(), u"de");
}

TEST_F(TextSpriteTest, CopiesTakeTextAndFormatButNeverGpuData) {
  auto source = MakeSprite(u"Copy me");
  source->layout.SetBold(true);
  source->GetTextWidth();
  // A made-up buffer name stands for a drawn sprite, as the test has no OpenGL context. Get()
  // hands out the record to write to, while Find(), used below, gives null when there is none.
  source->layout.gpuCache.Get().uPositionBuffer = 4001;  // as if drawn

  RSpriteTextSingleline target;
  target.layout.gpuCache.Get().uPositionBuffer = 4002;  // its own, from an earlier text
  // A highlight range and a highlight sprite are planted in the target to show that assignment
  // drops them instead of keeping them beside the new text.
  target.layout.mpHighlightRanges[0] = 3;
  target.layout.lstHighlightSprites.emplace_back();
  // The deletion queue is shared by all sprites and tests, so the test compares against its size
  // before the assignment and not against a fixed number.
  const size_t queued = GetGLQueueSizes().vertexBuffers;
  target = *source;
  EXPECT_EQ(target.GetText(), u"Copy me");
  EXPECT_TRUE(target.layout.format.Equals(source->layout.format));
  EXPECT_EQ(target.GetPosition(), source->GetPosition());
  EXPECT_EQ(target.layout.fOriginX, 10);
  EXPECT_EQ(target.layout.mpLines.size(), source->layout.mpLines.size());
  // No record: the copy's first draw makes and builds its own.
  EXPECT_EQ(target.layout.gpuCache.Find(), nullptr);
  // The target's old buffer is released, not forgotten.
  EXPECT_EQ(GetGLQueueSizes().vertexBuffers, queued + 1);
  // Its highlights belonged to its old text.
  EXPECT_TRUE(target.layout.mpHighlightRanges.empty());
  // The sprites made for the old ranges have to go together with the ranges, or they would mark
  // places in a text that is no longer there.
  EXPECT_TRUE(target.layout.lstHighlightSprites.empty());

  // CreateCopy returns a new sprite that the caller owns. It is reached through the base type, so
  // the copy must keep its kind, its text and an empty GPU record.
  std::unique_ptr<RSprite> clone(source->CreateCopy());
  ASSERT_TRUE(clone->IsTextSingleline());
  EXPECT_EQ(clone->GetText(), u"Copy me");
  EXPECT_EQ(static_cast<RSpriteTextSingleline&>(*clone).layout.gpuCache.Find(), nullptr);

  // Self-assignment through a reference. An assignment that released the target's record first
  // would lose the sprite's own buffer 4001; text and record must both survive.
  RSpriteTextSingleline& self = *source;
  self = *source;
  EXPECT_EQ(source->GetText(), u"Copy me");
  EXPECT_EQ(source->layout.gpuCache.Get().uPositionBuffer, 4001u);
  // Takes the made-up name out of the record again, so that it is not left to be queued for
  // deletion when the source is destroyed.
  source->layout.gpuCache.Get().uPositionBuffer = kNoBuffer;
  clone.reset();
}

TEST_F(TextSpriteTest, EmptiedTextAndResetReleaseTheBuffers) {
  auto sprite = MakeSprite(u"Going");
  sprite->GetTextWidth();
  // This reference is good only until the record is dropped. After the Draw call below, Find()
  // gives null and drawn must not be touched.
  RTextGpuCache& drawn = sprite->layout.gpuCache.Get();
  drawn.uPositionBuffer = 4101;
  drawn.uTexCoordBuffer = 4102;
  drawn.uColorBuffer = 4103;
  size_t queued = GetGLQueueSizes().vertexBuffers;
  // The empty text and the draw that follows it together release the record; the checks come after
  // both, so they do not fix which of the two does it.
  sprite->SetText(u"");
  sprite->Draw(kPage, 1.0f);  // nothing to draw: no OpenGL call is made
  // The record went with its three buffers.
  EXPECT_EQ(sprite->layout.gpuCache.Find(), nullptr);
  EXPECT_EQ(GetGLQueueSizes().vertexBuffers, queued + 3);

  // Reset is tried on a free-standing record with just one buffer name set. Names left at
  // kNoBuffer are not queued, so the queue grows by one here and not by three.
  RTextGpuCache cache;
  cache.uTexCoordBuffer = 4104;
  cache.bRebuild = true;
  cache.bUniformColor = true;
  cache.mpUnderlineSprites[0].emplace_back();
  // Read again, because the first half of the test has already added three names to the queue.
  queued = GetGLQueueSizes().vertexBuffers;
  cache.Reset();
  EXPECT_EQ(cache.uTexCoordBuffer, kNoBuffer);
  EXPECT_FALSE(cache.bRebuild);
  EXPECT_FALSE(cache.bUniformColor);
  EXPECT_TRUE(cache.mpUnderlineSprites.empty());
  EXPECT_EQ(GetGLQueueSizes().vertexBuffers, queued + 1);
}

TEST_F(TextSpriteTest, RenderToBitmapOffTheMainThreadGivesNull) {
  auto sprite = MakeSprite(u"Off");
  // A real size rules out an empty picture as the reason for the null result.
  sprite->SetSize(40, 30);
  EXPECT_EQ(sprite->RenderToBitmap(1.0f, RColorRGBA(255, 255, 255, 255)), nullptr);
  // The refused call must also leave the sprite where it was, at 10, 20.
  EXPECT_EQ(sprite->GetPosition(), (RPointF{10, 20}));
}

TEST_F(TextSpriteTest, AppendHtmlStylesEverySegment) {
  // An empty text still yields a span, with no children, so callers get a tag to append and own.
  // The font set is left empty as well, which the last check of this test relies on.
  RSpriteTextSingleline empty;
  std::set<std::u16string> fonts;
  std::unique_ptr<RXMLTag> none(empty.AppendHtml(true, fonts));
  EXPECT_EQ(none->GetName(), u"span");
  EXPECT_EQ(none->GetChildCount(), 0u);

  auto sprite = MakeSprite(u"abc");
  sprite->layout.SetBold(true);
  sprite->layout.SetFont(u"LiberationSerif");
  // Gives a font of its own to the character at index 1 alone. That splits "abc" into three
  // segments: "a", "b" and "c".
  sprite->layout.SetFontRange(u"NotoSansCJKsc", 1, 1);
  std::unique_ptr<RXMLTag> html(sprite->AppendHtml(true, fonts));
  ASSERT_EQ(html->GetChildCount(), 3u);
  const RXMLTag* first = html->GetChildAt(0);
  ASSERT_EQ(first->GetChildCount(), 1u);
  // Bold is expressed as a nested b element that carries the text, while colour, size and font go
  // into the style of the segment's outer tag.
  EXPECT_EQ(first->GetChildAt(0)->GetName(), u"b");
  EXPECT_EQ(first->GetChildAt(0)->GetValue(), u"a");
  EXPECT_EQ(Attribute(first, u"style"),
            "color:rgba(200,30,40,1.0); background-color:rgba(0,0,0,0.0); font-size:30px; "
            "font-family:LiberationSerif, Arial");
  // The middle segment's font is not named in the output; Arial takes its place.
  EXPECT_NE(Attribute(html->GetChildAt(1), u"style").find("font-family:Arial"), std::string::npos);
  // The set collects the names that were written, each once: the serif font from two segments, and
  // Arial, but not the CJK font.
  EXPECT_EQ(fonts, (std::set<std::u16string>{u"LiberationSerif", u"Arial"}));
}

TEST_F(TextSpriteTest, SvgTextElementCarriesPositionFontAndLength) {
  auto sprite = MakeSprite(u"Hello <w&d>", 10, 20);
  sprite->layout.SetBold(true);
  // Measured before the export as the reference for textLength, which must be this width divided
  // by the scale.
  const float width = sprite->GetTextWidth();
  RSvgDocument svg(kPage, RColorRGBA(255, 255, 255, 255));
  // The rectangle gives top 4 and left 6, and coordinates are divided by the scale of 2 before
  // these offsets are added. For x that is 10 / 2 + 6 = 11.
  sprite->ExportSvg(RRectF{4, 6, 0, 0}, 2.0f, &svg.GetRoot());
  std::vector<const RXMLTag*> texts = TextElements(svg.GetRoot());
  ASSERT_EQ(texts.size(), 1u);
  const RXMLTag* text = texts[0];
  // The tag holds the text already escaped. The space is a no-break space reference, which keeps
  // XML viewers from collapsing it.
  EXPECT_EQ(text->GetValue(), u"Hello&#160;&lt;w&amp;d&gt;");
  // x: the caret of character 0 (the line's left edge at the origin).
  EXPECT_NEAR(std::stod(Attribute(text, u"x")), 10 / 2.0 + 6, 1e-3);
  const RTextLayoutLine& line = sprite->layout.mpLines.begin()->second;
  EXPECT_NEAR(std::stod(Attribute(text, u"y")),
              (20 + RTextLayoutBase::GetBaseline(line)) / 2.0 + 4, 1e-3);
  // The font size is 0.85 of the text height, then scaled: 30 * 0.85 / 2 = 12.75.
  EXPECT_NEAR(std::stod(Attribute(text, u"font-size")), 30 * 0.85 / 2, 1e-3);
  EXPECT_NEAR(std::stod(Attribute(text, u"textLength")), width / 2, 0.01);
  EXPECT_EQ(Attribute(text, u"fill"), "rgba(200,30,40,1.0)");
  // Together with textLength this makes a viewer stretch or squeeze the glyphs to the measured
  // width, even when it substitutes another font.
  EXPECT_EQ(Attribute(text, u"lengthAdjust"), "spacingAndGlyphs");
  EXPECT_EQ(Attribute(text, u"font-weight"), "bold");
  // Only bold was set, so the style attribute has to be absent, not written with some neutral
  // value.
  EXPECT_EQ(Attribute(text, u"font-style"), "<none>");
  EXPECT_NE(Attribute(text, u"font-family").find("LiberationSans"), std::string::npos);

  // The file is well-formed and keeps the reference.
  const std::string path = TestEnv::MakeTempDir() + "/text.svg";
  ASSERT_TRUE(svg.SaveToFile(RStringUtils::ToUTF16(path)));
  const std::string written = TestEnv::ReadBytes(path);
  // Saving must not escape a second time: an "&amp;#160;" here would show up as literal characters
  // in a viewer.
  EXPECT_NE(written.find(">Hello&#160;&lt;w&amp;d&gt;</text>"), std::string::npos);
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
}

TEST_F(TextSpriteTest, SvgSkipsLineBreakEndingsAndBlankTexts) {
  // Two texts end in a line break or carriage return and two hold nothing but blanks. None of them
  // may leave an element behind.
  for (const char16_t* text : {u"ends with a break\n", u"carriage\r", u"   ", u" \t "}) {
    auto sprite = MakeSprite(text);
    sprite->GetTextWidth();
    RSvgDocument svg(kPage, RColorRGBA(255, 255, 255, 255));
    // The count of all children is compared, not just of text elements, so a stray decoration or
    // empty group would fail the test too.
    const uint32_t before = svg.GetRoot().GetChildCount();
    sprite->ExportSvg(kPage, 1.0f, &svg.GetRoot());
    EXPECT_EQ(svg.GetRoot().GetChildCount(), before) << RStringUtils::ToUTF8(text);
  }
}

TEST_F(TextSpriteTest, SvgUnderlineAndStrikeOutAreExportedBeforeTheText) {
  auto sprite = MakeSprite(u"Decorated");
  sprite->layout.SetUnderline(true);
  sprite->layout.SetStrikeOut(true);
  sprite->GetTextWidth();
  RSvgDocument svg(kPage, RColorRGBA(255, 255, 255, 255));
  // The root may already have children of its own, so the exported elements are addressed relative
  // to this count.
  const uint32_t before = svg.GetRoot().GetChildCount();
  sprite->ExportSvg(kPage, 1.0f, &svg.GetRoot());
  // SVG paints in document order. With the two decorations first and the text last, the glyphs lie
  // on top of their lines.
  ASSERT_EQ(svg.GetRoot().GetChildCount(), before + 3);
  EXPECT_NE(svg.GetRoot().GetChildAt(before)->GetName(), u"text");
  EXPECT_NE(svg.GetRoot().GetChildAt(before + 1)->GetName(), u"text");
  EXPECT_EQ(svg.GetRoot().GetChildAt(before + 2)->GetName(), u"text");
}

// A right-to-left paragraph's text ends at its caret position: its element
// starts one text width to the left of the line's right end.
TEST_F(TextSpriteTest, SvgRightToLeftTextEndsAtItsCaret) {
  // Four Hebrew letters with no direction set by the test; the direction has to come from the
  // characters themselves.
  auto sprite = MakeSprite(u"\u05E9\u05DC\u05D5\u05DD", 50, 20);
  const float width = sprite->GetTextWidth();
  // The premise of the test: were the paragraph taken as left-to-right, x would be 50 anyway and
  // the checks below would prove nothing.
  ASSERT_TRUE(sprite->layout.IsRtlParagraphAt(0));
  RSvgDocument svg(kPage, RColorRGBA(255, 255, 255, 255));
  sprite->ExportSvg(kPage, 1.0f, &svg.GetRoot());
  std::vector<const RXMLTag*> texts = TextElements(svg.GetRoot());
  ASSERT_EQ(texts.size(), 1u);
  // The caret of character 0 is at the right end, 50 + width. One text width to its left is 50,
  // the position of the sprite.
  EXPECT_NEAR(std::stod(Attribute(texts[0], u"x")), 50, 0.5);
  EXPECT_NEAR(std::stod(Attribute(texts[0], u"textLength")), width, 0.5);
}

TEST_F(TextSpriteTest, PdfTextOfLatinWordsIsFoundByPdftotext) {
  auto first = MakeSprite(u"Quarterly report", 20, 40);
  auto second = MakeSprite(u"Budget 2024", 20, 120);
  // The second sprite is italic, so the search below also covers a styled font.
  second->layout.SetItalic(true);
  const std::string text = PdfText({first.get(), second.get()}, "latin");
  EXPECT_NE(text.find("Quarterly report"), std::string::npos) << text;
  EXPECT_NE(text.find("Budget 2024"), std::string::npos) << text;
}

// The base-14 fallback cannot encode "é" or Greek: the text must not be
// written as raw UTF-8 bytes (it goes the image way, which needs the
// display; here nothing is written).
TEST_F(TextSpriteTest, PdfTextOutsideTheFallbackEncodingIsNotWrittenRaw) {
  // "menu" could be encoded on its own. Its absence below shows that the whole text is held back,
  // not just the accented letter.
  auto accented = MakeSprite(u"Caf\u00E9 menu", 20, 40);
  auto greek = MakeSprite(u"\u0391\u03B8\u03AE\u03BD\u03B1", 20, 120);
  std::string raw;
  const std::string text = PdfText({accented.get(), greek.get()}, "unencodable", &raw);
  EXPECT_EQ(text.find("menu"), std::string::npos) << text;
  // These are the UTF-8 bytes of the accented word; the next check looks for those of the first
  // Greek letter.
  EXPECT_EQ(raw.find("Caf\xC3\xA9"), std::string::npos);
  EXPECT_EQ(raw.find("\xCE\x91"), std::string::npos);
  // Tj is the PDF operator that shows a string. The uncompressed file can be searched for it
  // directly, and not one may occur.
  EXPECT_EQ(raw.find("Tj"), std::string::npos);
}

// Right-to-left and shaped scripts never go out as PDF text.
TEST_F(TextSpriteTest, PdfRightToLeftAndShapedTextsTakeTheImagePath) {
  // Three different reasons to avoid PDF text: Hebrew runs right to left, Arabic also joins its
  // letters, and Devanagari combines and reorders its signs.
  auto hebrew = MakeSprite(u"\u05E9\u05DC\u05D5\u05DD", 20, 40);
  auto arabic = MakeSprite(u"\u0645\u0631\u062D\u0628\u0627", 20, 120);
  auto hindi = MakeSprite(u"\u0928\u092E\u0938\u094D\u0924\u0947", 20, 200);
  std::string raw;
  PdfText({hebrew.get(), arabic.get(), hindi.get()}, "images", &raw);
  EXPECT_EQ(raw.find("Tj"), std::string::npos);
}

}  // namespace
