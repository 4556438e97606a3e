// The text change record: its XML form, and an editor filling a record
// and applying one back by change bits.
#include "gui/core/RTextChangeInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/core/GuiTestSupport.h"
#include "render/RFont.h"
#include "render/RRunMap.h"
#include "render/RTextLayoutKinds.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"
#include "text/RTextSetup.h"

namespace {

// A record whose fields all differ from what a bare tag reads as, so one lost on the way through
// XML shows up. The text holds quotes, angle brackets and an ampersand, which need escaping. The
// selection covers the 9 units of the quoted word from 6, and the caret stands at its end, 15.
RTextChangeInfo FullRecord() {
  RSpriteTextFormat format;
  format.SetBold(true, 0, 3);
  format.SetTextColor(RColorRGBA{10, 20, 30, 255}, 2, 4);
  format.SetFont(u"LiberationSerif", 0, 1);
  RTextChangeInfo info(u"Hello \"<world>\" & more", format);
  info.uSelectionStart = 6;
  info.uSelectionLength = 9;
  info.uCursorPos = 15;
  info.verticalAlignment = 2;
  info.bShowingBackground = true;
  info.cBackgroundColor = RColorRGBA{200, 100, 50, 128};
  return info;
}

// Uses EXPECT throughout, so one run reports each field that differs and not just the first.
void ExpectSameRecord(const RTextChangeInfo& a, const RTextChangeInfo& b) {
  EXPECT_EQ(a.sText, b.sText);
  EXPECT_EQ(a.uSelectionStart, b.uSelectionStart);
  EXPECT_EQ(a.uSelectionLength, b.uSelectionLength);
  EXPECT_EQ(a.uCursorPos, b.uCursorPos);
  EXPECT_EQ(a.verticalAlignment, b.verticalAlignment);
  EXPECT_EQ(a.bShowingBackground, b.bShowingBackground);
  EXPECT_EQ(a.cBackgroundColor, b.cBackgroundColor);
  EXPECT_TRUE(a.format.Equals(b.format));
}

TEST(TextChangeInfoXml, TheFormatElementCarriesTheSevenAttributes) {
  const RTextChangeInfo info = FullRecord();
  // The caller owns the tag that SaveXml returns.
  std::unique_ptr<RXMLTag> tag(info.SaveXml());
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->GetName(), u"RSpriteTextFormat");
  // The tag keeps its attributes in its own (name) order.
  const std::pair<const char16_t*, const char16_t*> seven[] = {
      {u"sText", u"Hello \"<world>\" & more"},
      {u"uSelectionStart", u"6"},
      {u"uSelectionLength", u"9"},
      {u"uCursorPos", u"15"},
      {u"verticalAlignment", u"2"},
      {u"bShowingBackground", u"1"},
      {u"cBackgroundColor", u"200,100,50,128"},
  };
  // Attributes are looked up by name, so the order of the table does not matter. The values are
  // compared unescaped: the tag holds the plain text.
  for (const auto& [name, value] : seven) {
    const std::u16string* text = tag->GetAttribute(name);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, value);
  }
  // The record's attributes sit on the same element as the format's own attributes and run
  // children, not on an element around it.
  EXPECT_NE(tag->GetAttribute(u"uUserChanges"), nullptr);  // the format's own
  EXPECT_NE(tag->FindChild(u"mpBold"), nullptr);
  EXPECT_NE(tag->FindChild(u"mpTextColor"), nullptr);
}

TEST(TextChangeInfoXml, ARecordReadsBackAsItWasWrittenThroughText) {
  const RTextChangeInfo info = FullRecord();
  std::unique_ptr<RXMLTag> tag(info.SaveXml());
  RXMLDocument document;
  // Going through the written text brings the escaping and the parser into the check; reading the
  // tag back directly would skip both.
  ASSERT_TRUE(document.Parse(tag->ToString(true, true)));
  RTextChangeInfo read;
  ASSERT_TRUE(read.LoadXml(&document.GetRoot()));
  ExpectSameRecord(read, info);

  // A used record reads as a whole: no runs or values of its own survive.
  RTextChangeInfo used = FullRecord();
  // FullRecord has no italic run, so one is added to give the reload a further kind of run to
  // clear.
  used.format.SetItalic(true, 0, 2);
  RTextChangeInfo plain;
  std::unique_ptr<RXMLTag> plainTag(plain.SaveXml());
  ASSERT_TRUE(used.LoadXml(plainTag.get()));
  EXPECT_TRUE(used.format.mpItalic.empty());
  EXPECT_TRUE(used.format.mpBold.empty());
  EXPECT_EQ(used.sText, u"");
  EXPECT_EQ(used.verticalAlignment, 0u);  // written 0, read 0
}

TEST(TextChangeInfoXml, MissingAttributesTakeTheDefaultsButAlignmentReadsCentred) {
  EXPECT_EQ(RTextChangeInfo().verticalAlignment, 0u);
  RTextChangeInfo info = FullRecord();
  // A null tag is refused and leaves the record alone, whereas a tag without attributes is
  // accepted and resets it.
  EXPECT_FALSE(info.LoadXml(nullptr));
  EXPECT_EQ(info.sText, FullRecord().sText);  // untouched

  RXMLTag bare(u"RSpriteTextFormat");
  ASSERT_TRUE(info.LoadXml(&bare));
  EXPECT_EQ(info.sText, u"");
  EXPECT_EQ(info.uSelectionStart, 0u);
  EXPECT_EQ(info.uSelectionLength, 0u);
  EXPECT_EQ(info.uCursorPos, 0u);
  // A new record has 0 here, but a missing attribute reads as 1. The two do not clash, because
  // SaveXml writes the 0 out, so a saved record gets its own value back.
  EXPECT_EQ(info.verticalAlignment, 1u);
  EXPECT_FALSE(info.bShowingBackground);
  EXPECT_EQ(info.cBackgroundColor, (RColorRGBA{0, 0, 0, 0}));
  EXPECT_TRUE(info.format.mpBold.empty());

  // Numbers beyond 32 bits stop at the largest; the editor clamps them.
  RXMLTag odd(u"RSpriteTextFormat");
  // 99999999999 is more than 32 bits can hold and reads as 4294967295 instead of wrapping round;
  // text that is no number reads as 0.
  odd.SetAttribute(u"uCursorPos", u"99999999999");
  odd.SetAttribute(u"uSelectionStart", u"x");
  ASSERT_TRUE(info.LoadXml(&odd));
  EXPECT_EQ(info.uCursorPos, 4294967295u);
  EXPECT_EQ(info.uSelectionStart, 0u);
}

// ---- The editor's record operations ----

class ChangeRecordTest : public GuiTest {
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
    // The controls are deleted before the base fixture is taken down.
    for (RGUIControl* c : owned_) delete c;
    GuiTest::TearDown();
  }
  template <typename Editor = RGUIEditTextMultiline>
  Editor* Make(const std::u16string& text, bool active) {
    auto* editor = new Editor(true);
    owned_.push_back(editor);
    editor->SetSize(600, 300);
    editor->SetText(text.c_str());
    editor->GetContent()->LayoutIfDirty();
    if (active) editor->SetActivated(true, nullptr, true, false);
    return editor;
  }
  static RTextEditState& State() { return RTextEditState::GetInstance(); }
  std::vector<RGUIControl*> owned_;
};

TEST_F(ChangeRecordTest, ARecordHoldsCaretAndSelectionOnlyFromAnActiveEditor) {
  RGUIEditTextMultiline* editor = Make(u"hello world", true);
  editor->SetBoldRange(true, 0, 5);
  // The caret is set before the selection and must still be 4 afterwards: SelectRange does not
  // move it. The selection from 2 to 9 is recorded as start 2 and length 7.
  editor->GetContent()->SetCaretPosition(4);
  editor->GetContent()->SelectRange(2, 9, RColorRGBA{255, 255, 150, 200});
  std::unique_ptr<RTextChangeInfo> active(editor->GetTextChangeInfo());
  EXPECT_EQ(active->sText, u"hello world");
  EXPECT_TRUE(GetRunValueAt(active->format.mpBold, 3u, false));
  EXPECT_EQ(active->uCursorPos, 4u);
  EXPECT_EQ(active->uSelectionStart, 2u);
  EXPECT_EQ(active->uSelectionLength, 7u);
  EXPECT_EQ(active->verticalAlignment, 0u);
  EXPECT_FALSE(active->bShowingBackground);

  // The same editor without activation reports zeros, although its text has not changed.
  editor->SetActivated(false, nullptr, true, false);
  std::unique_ptr<RTextChangeInfo> inactive(editor->GetTextChangeInfo());
  EXPECT_EQ(inactive->uCursorPos, 0u);
  EXPECT_EQ(inactive->uSelectionStart, 0u);
  EXPECT_EQ(inactive->uSelectionLength, 0u);
}

TEST_F(ChangeRecordTest, AnInactiveRecordPutsTheCaretAtZeroAndSelectsNothing) {
  RGUIEditTextMultiline* source = Make(u"first text", false);
  std::unique_ptr<RTextChangeInfo> info(source->GetTextChangeInfo());
  RGUIEditTextMultiline* editor = Make(u"second text", true);
  editor->GetContent()->SetCaretPosition(6);
  editor->GetContent()->SelectRange(0, 6, RColorRGBA{255, 255, 150, 200});
  // Makes sure there is a selection to lose, as the check at the end would otherwise pass without
  // the record doing anything.
  ASSERT_TRUE(HasTextSelection());
  // The zeros of an inactive record are applied like other values, not taken as absent: the caret
  // goes from 6 to 0 and the selection is cleared.
  editor->ApplyFormatChange(*info, true, 0);
  EXPECT_EQ(std::u16string(editor->GetText()), u"first text");
  EXPECT_EQ(State().GetCaretPosition(), 0);
  EXPECT_FALSE(HasTextSelection());
}

TEST_F(ChangeRecordTest, NoBitsAndTextOnlyReplacesTheTextAndMovesTheCaret) {
  RGUIEditTextMultiline* editor = Make(u"abcdef", true);
  editor->SetBoldRange(true, 0, 6);
  editor->SetTextColor(RColorRGBA{0, 0, 200, 255});
  // Copied before the record is applied, so that the colour afterwards can be compared with the
  // one the layout had.
  const RSpriteTextFormat before = editor->GetLayout().format;
  RSpriteTextFormat italic;
  italic.SetItalic(true, 0, 2);
  RTextChangeInfo info(u"xyz", italic);
  info.uCursorPos = 2;
  editor->ApplyFormatChange(info, true, 0);
  EXPECT_EQ(std::u16string(editor->GetText()), u"xyz");
  EXPECT_EQ(State().GetCaretPosition(), 2);
  EXPECT_FALSE(editor->GetItalicAt(0));  // the record's format is not applied
  EXPECT_TRUE(editor->GetBoldAt(0));     // the layout's own rules keep its formats
  // Formats set by the program do not count as user changes, and a record applied without bits
  // adds none.
  EXPECT_EQ(editor->GetUserChanges(), 0u);
  EXPECT_EQ(editor->GetTextColorAt(1), GetRunValueAt(before.mpTextColor, 1u, RColorRGBA{}));

  // Without the text flag the text stays.
  info.sText = u"other";
  editor->ApplyFormatChange(info, false, 0);
  EXPECT_EQ(std::u16string(editor->GetText()), u"xyz");
}

TEST_F(ChangeRecordTest, CaretAndSelectionFromARecordAreClampedToTheText) {
  struct Case {
    const char* what;
    uint32_t caret, start, length;
    int expectedCaret, expectedStart, expectedLength;
  };
  // The text has 5 units. A start of 3 with length 100 is cut to length 2. A selection that ends
  // up empty reports the caret as its start, hence 5 for a caret of 1000 and 2 for the selection
  // at 900. The 2^32 - 1 rows guard against wrapping: in 32 bits that start plus 2 would give an
  // end of 1, and start 1 plus that length an end of 0, yet the latter must select the 4 units
  // from 1.
  const Case cases[] = {
      {"inside", 3, 1, 2, 3, 1, 2},
      {"caret past the end", 1000, 0, 0, 5, 5, 0},
      {"caret at 2^32 - 1", 4294967295u, 0, 0, 5, 5, 0},
      {"selection past the end", 2, 3, 100, 2, 3, 2},
      {"selection wholly outside", 2, 900, 50, 2, 2, 0},
      {"start at 2^32 - 1", 1, 4294967295u, 2, 1, 1, 0},
      {"length at 2^32 - 1", 1, 1, 4294967295u, 1, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RGUIEditTextMultiline* editor = Make(u"short", true);
    RTextChangeInfo info(u"short", RSpriteTextFormat());
    info.uCursorPos = c.caret;
    info.uSelectionStart = c.start;
    info.uSelectionLength = c.length;
    // Caret and selection are applied even with no bits and without the text flag.
    editor->ApplyFormatChange(info, false, 0);
    EXPECT_EQ(State().GetCaretPosition(), c.expectedCaret);
    EXPECT_EQ(GetTextSelectionStart(), c.expectedStart);
    EXPECT_EQ(GetTextSelectionLength(), c.expectedLength);
    editor->SetActivated(false, nullptr, true, false);
  }
}

TEST_F(ChangeRecordTest, EachBitAppliesItsAspectToTheWholeText) {
  // The ranges cover unit 0 only while the checks read unit 4, so they pass only if the value at
  // the start of the record is spread over the whole text.
  RSpriteTextFormat f;
  f.SetBold(true, 0, 1);
  f.SetItalic(true, 0, 1);
  f.SetUnderline(true, 0, 1);
  f.SetStrikeOut(true, 0, 1);
  f.SetFont(u"LiberationSerif", 0, 1);
  f.SetTextHeight(31.0f, 0, 1);
  f.SetTextColor(RColorRGBA{200, 10, 10, 255}, 0, 1);
  f.mpSelectionColor[0] = RColorRGBA{1, 2, 3, 4};
  // One paragraph entry serves two bits: the alignment check expects its 2 and the significance
  // check its 3. Each bit must take its own part and leave the other.
  f.mpParagraph[0] = RParagraphFormat{2, 3, false};
  RTextChangeInfo info(u"", f);
  info.verticalAlignment = 2;

  using E = RGUIEditTextMultiline;
  struct Case {
    uint64_t bit;
    // A plain function pointer is enough, as the lambdas below capture nothing.
    bool (*applied)(const E&);
  };
  const Case cases[] = {
      {kChangeBold, [](const E& e) { return e.GetBoldAt(4); }},
      {kChangeItalic, [](const E& e) { return e.GetItalicAt(4); }},
      {kChangeUnderline, [](const E& e) { return e.GetUnderlineAt(4); }},
      {kChangeStrikeOut, [](const E& e) { return e.GetStrikeOutAt(4); }},
      {kChangeFont,
       [](const E& e) { return std::u16string(e.GetFontNameAt(4)) == u"LiberationSerif"; }},
      {kChangeAlignment, [](const E& e) { return e.GetAlignment() == 2; }},
      {kChangeVerticalAlignment, [](const E& e) { return e.contentAlignV == 2; }},
      {kChangeTextHeight, [](const E& e) { return e.GetTextHeightAt(4) == 31.0f; }},
      {kChangeTextColor,
       [](const E& e) { return e.GetTextColorAt(4) == RColorRGBA{200, 10, 10, 255}; }},
      {kChangeSelectionColor,
       [](const E& e) { return e.GetSelectionColorAt(4) == RColorRGBA{1, 2, 3, 4}; }},
      {kChangeSignificance, [](const E& e) { return e.GetSignificance() == 3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bit);
    // A new editor for each bit, because applied aspects and user changes would otherwise pile up
    // from case to case.
    RGUIEditTextMultiline* editor = Make(u"plain text", false);
    // Both alignments start at 0 so that the checks for 2 cannot hold beforehand; the assertion
    // below confirms this for the aspect under test.
    editor->SetAlignment(0);
    editor->contentAlignV = 0;
    ASSERT_FALSE(c.applied(*editor));
    // Only the named aspect: every other bit's check still fails.
    editor->ApplyFormatChange(info, false, c.bit);
    EXPECT_TRUE(c.applied(*editor));
    for (const Case& other : cases) {
      if (other.bit != c.bit) {
        EXPECT_FALSE(other.applied(*editor)) << other.bit;
      }
    }
    EXPECT_EQ(editor->GetUserChanges(), c.bit);
    EXPECT_EQ(std::u16string(editor->GetText()), u"plain text");
  }
}

TEST_F(ChangeRecordTest, TheBitsJoinTheUserChangesWithoutTouchingTheBackground) {
  RGUIEditTextMultiline* editor = Make(u"text", false);
  // A bit that is already set shows that the applied bits are added to the user changes and do not
  // replace them.
  editor->SetUserChanges(kChangeItalic);
  const RColorRGBA background = editor->GetBackgroundColor();
  RTextChangeInfo info(u"", RSpriteTextFormat());
  info.bShowingBackground = true;
  info.cBackgroundColor = RColorRGBA{9, 9, 9, 255};
  // Bit 40 lies beyond 32 bits, so it would be lost if the changes were narrowed anywhere on the
  // way.
  const uint64_t upper = uint64_t{1} << 40;
  // The background bit is only recorded: the editor keeps its colour even though the record shows
  // a background with another one.
  editor->ApplyFormatChange(info, false, kChangeBackgroundColor | upper);
  EXPECT_EQ(editor->GetUserChanges(), kChangeItalic | kChangeBackgroundColor | upper);
  EXPECT_EQ(editor->GetBackgroundColor(), background);
  // An empty format gives the defaults: no font reads as LiberationSans.
  editor->ApplyFormatChange(info, false, kChangeFont | kChangeTextHeight);
  EXPECT_EQ(std::u16string(editor->GetFontNameAt(0)), u"LiberationSans");
  EXPECT_EQ(editor->GetTextHeightAt(0), RSpriteTextFormat::kDefaultTextHeight);
  // A vertical alignment beyond bottom, as a damaged file may hold, is top.
  editor->contentAlignV = 1;
  info.verticalAlignment = 7;
  editor->ApplyFormatChange(info, false, kChangeVerticalAlignment);
  EXPECT_EQ(editor->contentAlignV, 0);
}

TEST_F(ChangeRecordTest, AStoredTextKeepsItsNullAndASingleLineBoxItsOneLine) {
  RGUIEditTextMultiline* editor = Make(u"", false);
  // The length is given because a string built from the bare literal would end at the null after
  // the a.
  const std::u16string withNull(u"a\0b\nc", 5);
  editor->ApplyFormatChange(RTextChangeInfo(withNull, RSpriteTextFormat()), true, 0);
  EXPECT_EQ(editor->GetLayout().sText, withNull);

  auto* box = Make<RGUIEditTextSingleline>(u"", false);
  // Each break or tab unit becomes one space, so CR LF gives two and the text keeps its 14 units.
  box->ApplyFormatChange(RTextChangeInfo(u"one\r\ntwo\tthree", RSpriteTextFormat()), true, 0);
  EXPECT_EQ(box->GetLayout().sText, u"one  two three");
}

}  // namespace
