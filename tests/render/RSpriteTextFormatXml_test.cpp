/*
 * Checks how RSpriteTextFormat is saved as an XML element and loaded again. A format holds several
 * run maps, each from a text position to a value; a map becomes a child element with positions as
 * attribute names, while alignment, significance and uUserChanges are attributes of the element
 * itself. The tests either save a format and compare the tag or its text, or parse hand-written
 * XML and compare the maps that LoadXml leaves. Loading works on top of the runs a format already
 * has, so several tests fill the format first. LoadRunByRun is a plain second reader that random
 * input is compared against.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "render/RSpriteTextFormat.h"

namespace {

using ParagraphMap = RRunMap<RParagraphFormat>;

// Takes ownership of the tag that SaveXml returns.
std::unique_ptr<RXMLTag> Save(const RSpriteTextFormat& f) {
  return std::unique_ptr<RXMLTag>(f.SaveXml());
}

// Parses one element written in the program's own text form.
RXMLTag Parse(const std::u16string& xml) {
  RXMLDocument doc;
  EXPECT_TRUE(doc.Parse(xml));
  // Returned as a copy, because the document and the root inside it end with this function.
  return doc.GetRoot();
}

// A missing tag and a missing attribute both give a visible text, so a check on a child that was
// not written fails with a readable message instead of following a null pointer. The text also
// differs from an attribute that is present but empty.
std::u16string Attr(const RXMLTag* tag, const std::u16string& name) {
  const std::u16string* value = tag ? tag->GetAttribute(name) : nullptr;
  return value ? *value : u"<absent>";
}

// The run elements are found by name in any order; of two of one name the
// first counts, and elements of other names are passed over.
TEST(SpriteTextFormatXml, RunElementsFoundByNameInAnyOrder) {
  RXMLTag tag = Parse(
      u"<RSpriteTextFormat alignment=\"2\" uUserChanges=\"5\">"
      u"<mpRTL 0=\"1\"></mpRTL><other 0=\"9\"></other>"
      u"<mpTextHeight 0=\"30\" 4=\"12\"></mpTextHeight><mpTextHeight 0=\"99\"></mpTextHeight>"
      u"<mpItalic 3=\"1\"></mpItalic><mpTextColor 0=\"1,2,3,254\"></mpTextColor>"
      u"<mpBold 0=\"1\" 2=\"0\"></mpBold></RSpriteTextFormat>");
  RSpriteTextFormat f;
  ASSERT_TRUE(f.LoadXml(&tag));
  EXPECT_EQ(f.uUserChanges, 5u);
  // The 30 comes from the first mpTextHeight; the second, with 99, is not merged in.
  EXPECT_EQ(f.mpTextHeight, (RRunMap<float>{{0, 30.0f}, {4, 12.0f}}));
  EXPECT_EQ(f.mpBold, (RRunMap<bool>{{0, true}, {2, false}}));
  EXPECT_EQ(f.mpItalic, (RRunMap<bool>{{3, true}}));
  EXPECT_EQ(f.mpTextColor, (RRunMap<RColorRGBA>{{0, {1, 2, 3, 254}}}));
  EXPECT_TRUE(f.mpUnderline.empty());
  EXPECT_TRUE(f.mpHyperlink.empty());
  // A paragraph is put together from two places: the alignment is an attribute of the element and
  // applies to all, and the mpRTL child gives the positions and directions.
  ASSERT_EQ(f.mpParagraph.size(), 1u);
  EXPECT_EQ(f.mpParagraph.begin()->second.alignment, 2);
  EXPECT_TRUE(f.mpParagraph.begin()->second.rtl);
}

// A run or two in every map, a hyperlink with characters to escape.
RSpriteTextFormat FormatOfEveryMap() {
  RSpriteTextFormat f;
  // Every bit is set, so reading it through a narrower or signed number would change it.
  f.uUserChanges = 0xFFFFFFFFFFFFFFFFull;
  f.mpBold = {{0, true}, {4, false}};
  f.mpItalic = {{0, false}, {7, true}};
  f.mpUnderline = {{2, true}};
  f.mpStrikeOut = {{1, true}, {3, false}};
  // Heights with and without a fraction, each exact in binary, so they come back equal after going
  // through text.
  f.mpTextHeight = {{0, 23.0f}, {5, 20.5f}, {10, 9.25f}, {100, 48.0f}};
  f.mpTextColor = {{0, {0, 0, 0, 254}}, {3, {255, 128, 1, 255}}};
  f.mpSelectionColor = {{0, {0, 0, 0, 0}}};
  f.mpTextFont = {{0, u"LiberationSans"}, {6, u"NotoNaskhArabic"}};
  f.mpHyperlink = {{2, u"https://example.org/a?b=1&c=\"2\"<>"}, {9, u""}};
  // Both paragraphs share alignment and significance because the element has room for only one of
  // each. With different values the format could not come back equal.
  f.mpParagraph = {{0, {2, 3, false}}, {12, {2, 3, true}}};
  return f;
}

TEST(SpriteTextFormatXml, RoundTripThroughText) {
  const RSpriteTextFormat f = FormatOfEveryMap();

  auto saved = Save(f);
  EXPECT_EQ(Attr(saved->FindChild(u"mpTextHeight"), u"0"), u"23");
  EXPECT_EQ(Attr(saved->FindChild(u"mpTextHeight"), u"5"), u"20.5");
  EXPECT_EQ(Attr(saved->FindChild(u"mpTextColor"), u"3"), u"255,128,1,255");
  EXPECT_EQ(Attr(saved.get(), u"alignment"), u"2");
  EXPECT_EQ(Attr(saved.get(), u"significance"), u"3");
  const char16_t* order[] = {u"mpBold",      u"mpItalic",         u"mpUnderline",
                             u"mpStrikeOut", u"mpTextHeight",     u"mpTextColor",
                             u"mpSelectionColor", u"mpTextFont",  u"mpHyperlink",
                             u"mpRTL"};
  ASSERT_EQ(saved->GetChildCount(), 10u);
  // The children come in a fixed order, whichever maps are filled.
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(saved->GetChildAt(i)->GetName(), order[i]);

  const std::u16string text = saved->ToString(true, true);
  RXMLTag reread = Parse(text);
  RSpriteTextFormat back;
  ASSERT_TRUE(back.LoadXml(&reread));
  EXPECT_TRUE(back.Equals(f));
  EXPECT_EQ(back.uUserChanges, f.uUserChanges);
}

// A long note formatted word by word: tens of thousands of runs in each
// map save (their attributes set in the order the tag keeps, so in time
// linear in the runs) and read back whole, through the text form.
TEST(SpriteTextFormatXml, ManyRunsRoundTrip) {
  // The positions are spaced differently in each map (3, 5, 7 and 11 apart), so runs that slipped
  // into the wrong map would show.
  constexpr uint32_t kRuns = 10000;
  RSpriteTextFormat f;
  for (uint32_t i = 0; i < kRuns; ++i) {
    f.mpBold[3 * i] = i % 2 == 0;
    // The low and the high byte of i make each of the 10000 colours different, so a swapped pair
    // of runs cannot pass.
    f.mpTextColor[5 * i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 7, 255};
    f.mpTextHeight[7 * i] = 10.5f + static_cast<float>(i % 40);
    // All paragraphs have the same alignment and significance, the only kind that survives saving.
    f.mpParagraph[11 * i] = {1, 0, i % 3 == 0};
  }
  auto saved = Save(f);
  ASSERT_NE(saved->FindChild(u"mpBold"), nullptr);
  EXPECT_EQ(saved->FindChild(u"mpBold")->GetAttributes().size(), kRuns);
  EXPECT_EQ(Attr(saved->FindChild(u"mpTextColor"), u"5"), u"1,0,7,255");
  // 69993 = 7 * 9999 is the last run, and 9999 % 40 = 39 gives 10.5 + 39 = 49.5.
  EXPECT_EQ(Attr(saved->FindChild(u"mpTextHeight"), u"69993"), u"49.5");

  RXMLTag reread = Parse(saved->ToString(true, true));
  RSpriteTextFormat back;
  ASSERT_TRUE(back.LoadXml(&reread));
  EXPECT_TRUE(back.Equals(f));
}

// Runs whose positions differ in length, up to the largest position, are
// written in the order of their names and read back whole.
TEST(SpriteTextFormatXml, PositionsOfEveryLengthKeepNameOrder) {
  // The lengths run from one digit to ten, with neighbours on both sides of several powers of ten,
  // and end at the largest 32-bit value. As texts they sort differently from numbers: "10" and
  // "1000000000" both come before "9".
  const uint32_t positions[] = {0u,        9u,          10u,         99u,        100u,
                                101u,      1000u,       99999u,      100000u,    999999999u,
                                1000000000u, 1000000001u, 4294967294u, 4294967295u};
  RSpriteTextFormat f;
  std::vector<std::u16string> names;
  for (uint32_t position : positions) {
    // The letter is taken from the number of names so far, A to N, so each position has its own
    // font. The names may only be sorted after the loop.
    f.mpTextFont[position] = u"Font" + std::u16string(1, static_cast<char16_t>(u'A' + names.size()));
    names.push_back(RStringUtils::UInt64ToString(position));
  }
  std::sort(names.begin(), names.end());
  auto saved = Save(f);
  const RXMLTag* fonts = saved->FindChild(u"mpTextFont");
  ASSERT_NE(fonts, nullptr);
  std::vector<std::u16string> written;
  for (const auto& [key, attribute] : fonts->GetAttributes()) written.push_back(attribute.name);
  EXPECT_EQ(written, names);
  const std::u16string text = saved->ToString(true, true);

  RXMLTag reread = Parse(text);
  RSpriteTextFormat back;
  ASSERT_TRUE(back.LoadXml(&reread));
  EXPECT_TRUE(back.Equals(f));
}

TEST(SpriteTextFormatXml, DefaultBoolRunIsNotWritten) {
  RSpriteTextFormat f;
  // A lone false at position 0 says no more than having no runs, so the element is left out,
  // whereas a lone true has to be written. Likewise there are no paragraph attributes here, as
  // there are no paragraphs, but uUserChanges is written even when it is 0.
  f.mpBold = {{0, false}};
  f.mpItalic = {{0, true}};
  auto saved = Save(f);
  EXPECT_EQ(saved->FindChild(u"mpBold"), nullptr);
  EXPECT_EQ(Attr(saved->FindChild(u"mpItalic"), u"0"), u"1");
  EXPECT_EQ(Attr(saved.get(), u"uUserChanges"), u"0");
  EXPECT_FALSE(saved->HasAttribute(u"alignment"));
  EXPECT_EQ(saved->FindChild(u"mpRTL"), nullptr);
}

// The second paragraph's alignment 1 and significance 1 are lost on saving: it comes back with the
// first one's 2 and 0, and only its direction is its own. A significance of 0 is the default and
// is not written.
TEST(SpriteTextFormatXml, OnlyFirstParagraphKeepsAlignment) {
  RSpriteTextFormat f;
  f.mpParagraph = {{0, {2, 0, false}}, {10, {1, 1, true}}};
  auto saved = Save(f);
  EXPECT_EQ(Attr(saved.get(), u"alignment"), u"2");
  EXPECT_FALSE(saved->HasAttribute(u"significance"));
  // Once any direction needs writing, the plain left-to-right run at 0 is written too.
  EXPECT_EQ(Attr(saved->FindChild(u"mpRTL"), u"0"), u"0");
  EXPECT_EQ(Attr(saved->FindChild(u"mpRTL"), u"10"), u"1");
  RSpriteTextFormat back;
  back.LoadXml(saved.get());
  EXPECT_EQ(back.mpParagraph, (ParagraphMap{{0, {2, 0, false}}, {10, {2, 0, true}}}));
}

// The old form has one byte for each character, with 1 for bold and 2 for italic, and runs are
// made where a bit changes. Bold is on at 0 and 1 and goes off at 2; italic comes on at 3. A style
// that starts off gets no run at 0, and one that never comes on has none at all.
TEST(SpriteTextFormatXml, LegacyFormatBits) {
  // Bytes 1, 1, 0, 2; the mpBold child beside them is not read.
  RXMLTag tag = Parse(
      u"<RSpriteTextFormat sFormat=\"AQEAAg==\"><mpBold 0=\"0\" 1=\"1\"/>"
      u"<mpTextHeight 0=\"12,5\"/></RSpriteTextFormat>");
  RSpriteTextFormat f;
  f.uUserChanges = 5;
  ASSERT_TRUE(f.LoadXml(&tag));
  // Without the attribute the value is reset to 0; the 5 from before is not kept.
  EXPECT_EQ(f.uUserChanges, 0u);
  EXPECT_EQ(f.mpBold, (RRunMap<bool>{{0, true}, {2, false}}));
  EXPECT_EQ(f.mpItalic, (RRunMap<bool>{{3, true}}));
  EXPECT_TRUE(f.mpUnderline.empty());
  EXPECT_TRUE(f.mpStrikeOut.empty());
  // The heights are still read from their child, and a comma is accepted as the decimal mark.
  EXPECT_EQ(f.mpTextHeight, (RRunMap<float>{{0, 12.5f}}));
}

// Values that the writer would not produce but that are still read: words for true and false with
// blanks around them, colours with three parts or too large a number, and fonts given by their
// path.
TEST(SpriteTextFormatXml, LenientValues) {
  RXMLTag tag = Parse(
      u"<RSpriteTextFormat uUserChanges=\"42\"><mpBold 3=\"yes\" 5=\" true \" 7=\"no\"/>"
      u"<mpTextColor 0=\"255,0,0\" 4=\"300,1,2,3\"/>"
      u"<mpTextFont 0=\"Fonts/FNT/LiberationSerif\" 2=\"Fonts\\FNT\\NotoSansThai\" "
      u"4=\"Plain\"/><mpHyperlink 1=\"a/b?c\"/></RSpriteTextFormat>");
  RSpriteTextFormat f;
  f.mpItalic = {{9, true}};  // read on top of what is there
  ASSERT_TRUE(f.LoadXml(&tag));
  EXPECT_EQ(f.uUserChanges, 42u);
  EXPECT_EQ(f.mpBold, (RRunMap<bool>{{3, true}, {5, true}, {7, false}}));
  EXPECT_EQ(f.mpItalic, (RRunMap<bool>{{9, true}}));
  // The missing fourth part makes the alpha 0, not 255. In the next colour 300 does not fit a byte
  // and keeps its low one, 300 - 256 = 44.
  EXPECT_EQ(f.mpTextColor.at(0), RColorRGBA(255, 0, 0, 0));
  EXPECT_EQ(f.mpTextColor.at(4), RColorRGBA(44, 1, 2, 3));
  // Only the part after the last slash of either kind is kept as the font name. A hyperlink is
  // left whole, slashes included.
  EXPECT_EQ(f.mpTextFont, (RRunMap<std::u16string>{
                              {0, u"LiberationSerif"}, {2, u"NotoSansThai"}, {4, u"Plain"}}));
  EXPECT_EQ(f.mpHyperlink.at(1), u"a/b?c");
  EXPECT_TRUE(f.mpParagraph.empty());
  EXPECT_FALSE(f.LoadXml(nullptr));
}

// A colour run in the writer's form and just beside it: every channel
// reads as the splitting reader reads it (low byte of a number, missing
// or unreadable parts 0).
TEST(SpriteTextFormatXml, ColourRunsNearTheWrittenFormReadAsBefore) {
  // The less obvious rows: 4294967296 is one more than 32 bits hold and stops at 4294967295, whose
  // low byte is 255, instead of wrapping to 0. A leading plus sign or zeros are accepted, and so
  // is a blank after the last number, but a blank before a number makes that channel 0.
  const std::pair<std::u16string, RColorRGBA> cases[] = {
      {u"1,2,3,4", RColorRGBA(1, 2, 3, 4)},
      {u"0,0,0,254", RColorRGBA(0, 0, 0, 254)},
      {u"300,1,2,3", RColorRGBA(44, 1, 2, 3)},
      {u"999999999,0,0,1", RColorRGBA(255, 0, 0, 1)},
      {u"4294967296,0,0,1", RColorRGBA(255, 0, 0, 1)},
      {u"0001,2,3,4", RColorRGBA(1, 2, 3, 4)},
      {u"1,2,3", RColorRGBA(1, 2, 3, 0)},
      {u"1,,3,4", RColorRGBA(1, 0, 3, 4)},
      {u",1,2,3", RColorRGBA(0, 1, 2, 3)},
      {u"+1,2,3,4", RColorRGBA(1, 2, 3, 4)},
      {u" 1,2,3,4", RColorRGBA(0, 2, 3, 4)},
      {u"1,2,3,4 ", RColorRGBA(1, 2, 3, 4)},
      {u"", RColorRGBA(0, 0, 0, 0)},
  };
  for (const auto& [text, colour] : cases) {
    // One run (set in place) and two runs (read through the lists).
    RXMLTag one = Parse(u"<RSpriteTextFormat><mpTextColor 0=\"" + text +
                        u"\"/></RSpriteTextFormat>");
    RXMLTag two = Parse(u"<RSpriteTextFormat><mpTextColor 0=\"" + text + u"\" 5=\"" + text +
                        u"\"/></RSpriteTextFormat>");
    for (RXMLTag* tag : {&one, &two}) {
      RSpriteTextFormat f;
      ASSERT_TRUE(f.LoadXml(tag));
      // The text is turned into UTF-8 so that the failure message can be read.
      EXPECT_EQ(f.mpTextColor.at(0), colour) << RStringUtils::ToUTF8(text);
    }
  }
}

TEST(SpriteTextFormatXml, ParagraphAttributesWithoutFlags) {
  struct Case {
    const char16_t* xml;
    ParagraphMap before;
    ParagraphMap after;
  };
  // The default paragraph has alignment 1 and significance 0, as the second row shows by what it
  // fills in. Attributes that only repeat the default make no run (third row), and without
  // attributes an existing paragraph stays (fourth). In the last row the alignment is not the
  // default, but an mpRTL child is present: then runs come from its attributes alone, and it has
  // none.
  const Case cases[] = {
      {u"<RSpriteTextFormat alignment=\"2\"/>", {}, {{0, {2, 0, false}}}},
      {u"<RSpriteTextFormat significance=\"4\"/>", {}, {{0, {1, 4, false}}}},
      {u"<RSpriteTextFormat significance=\"0\"/>", {}, {}},
      {u"<RSpriteTextFormat/>", {{5, {0, 0, true}}}, {{5, {0, 0, true}}}},
      {u"<RSpriteTextFormat alignment=\"0\"><mpRTL/></RSpriteTextFormat>", {}, {}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    RXMLTag tag = Parse(c.xml);
    RSpriteTextFormat f;
    f.mpParagraph = c.before;
    f.LoadXml(&tag);
    EXPECT_EQ(f.mpParagraph, c.after) << "case " << i;
  }
}

// What reading gave when each attribute set its run in turn (of equal
// positions the last read wins), for the values written the usual way.
void LoadRunByRun(const RXMLTag& tag, RSpriteTextFormat& f) {
  const std::u16string* userChanges = tag.GetAttribute(u"uUserChanges");
  f.uUserChanges = userChanges ? RStringUtils::ToUInt64(*userChanges) : 0;
  const auto each = [&](const char16_t* name, auto set) {
    if (const RXMLTag* child = tag.FindChild(name)) {
      // Attributes come in the order of their names, and different names can mean the same
      // position. "05" sorts before "5", so the value under "5" is set last and stays.
      for (const auto& [key, attribute] : child->GetAttributes())
        set(RStringUtils::ToUInt(attribute.name), attribute.value);
    }
  };
  const auto color = [](const std::u16string& text) {
    std::u16string parts[4];
    // Parts that are missing stay empty and read as 0.
    RStringUtils::SplitFixed(text, u",", parts, 4);
    auto byte = [](const std::u16string& part) {
      return static_cast<uint8_t>(RStringUtils::ToUInt(part));
    };
    return RColorRGBA(byte(parts[0]), byte(parts[1]), byte(parts[2]), byte(parts[3]));
  };
  each(u"mpBold", [&](uint32_t p, const std::u16string& v) { f.mpBold[p] = RStringUtils::ToBool(v); });
  each(u"mpItalic", [&](uint32_t p, const std::u16string& v) { f.mpItalic[p] = RStringUtils::ToBool(v); });
  each(u"mpTextHeight",
       [&](uint32_t p, const std::u16string& v) { f.mpTextHeight[p] = RStringUtils::ToFloat(v); });
  each(u"mpTextColor", [&](uint32_t p, const std::u16string& v) { f.mpTextColor[p] = color(v); });
  each(u"mpTextFont", [&](uint32_t p, const std::u16string& v) { f.mpTextFont[p] = v; });
  // Taken before any paragraph run is set, so what the tag leaves out, such as the significance,
  // comes from the format as it was, and not from a run just read.
  RParagraphFormat paragraph = f.GetParagraphAt(0);
  if (const std::u16string* alignment = tag.GetAttribute(u"alignment"))
    paragraph.alignment = RStringUtils::ToInt(*alignment);
  // The presence of the child decides, not its content: an empty mpRTL sets no run and the
  // alignment is then not applied either.
  if (tag.FindChild(u"mpRTL")) {
    each(u"mpRTL", [&](uint32_t p, const std::u16string& v) {
      f.mpParagraph[p] = {paragraph.alignment, paragraph.significance, RStringUtils::ToBool(v)};
    });
  } else if (paragraph.NotEqual(RParagraphFormat{})) {
    f.mpParagraph[0] = paragraph;
  }
}

// An element of one run, the usual case, is set in place: over a format
// without runs, one with a run at that position, and runs before and after.
TEST(SpriteTextFormatXml, OneRunReadOnTopOfAFormatSetsThatRun) {
  struct Case {
    RRunMap<RColorRGBA> before;
    RRunMap<RColorRGBA> after;
  };
  const RColorRGBA kRead(1, 2, 3, 4);
  const RColorRGBA kOld(9, 9, 9, 9);
  // The run at 5 is put into an empty map, over a run at 5, between two runs, after the last and
  // before the first. The runs at other positions keep their old colour in each case.
  const Case cases[] = {
      {{}, {{5, kRead}}},
      {{{5, kOld}}, {{5, kRead}}},
      {{{0, kOld}, {9, kOld}}, {{0, kOld}, {5, kRead}, {9, kOld}}},
      {{{0, kOld}}, {{0, kOld}, {5, kRead}}},
      {{{6, kOld}}, {{5, kRead}, {6, kOld}}},
  };
  for (const Case& c : cases) {
    RSpriteTextFormat f;
    f.mpTextColor = c.before;
    RXMLTag tag = Parse(u"<RSpriteTextFormat><mpTextColor 5=\"1,2,3,4\"></mpTextColor>"
                        u"<mpTextHeight 0=\"23\"></mpTextHeight></RSpriteTextFormat>");
    ASSERT_TRUE(f.LoadXml(&tag));
    EXPECT_EQ(f.mpTextColor, c.after);
    EXPECT_EQ(f.mpTextHeight, (RRunMap<float>{{0, 23.0f}}));
  }
}

// Random run elements, read on top of random formats, give what setting
// the runs one by one gave: positions of every length, written with and
// without leading zeros (so equal positions under different names, some
// groups out of order), and sizes from one run to thousands.
TEST(SpriteTextFormatXml, ReadingManyRunsAtOnceGivesWhatRunByRunGave) {
  // The seed is fixed, so a failing round fails again when the test is repeated.
  std::mt19937 random(35);
  const auto position = [&]() -> uint32_t {
    // The bound is drawn first, so short positions are as likely as long ones. Drawn from the full
    // range alone, nearly all would have nine or ten digits, and the same position would hardly
    // ever come twice.
    const uint32_t bound[] = {10u, 100u, 1000u, 100000u, 4294967295u};
    return std::uniform_int_distribution<uint32_t>(0, bound[random() % 5])(random);
  };
  const auto name = [&](uint32_t at) {
    std::u16string text = RStringUtils::UInt64ToString(at);
    // One name in eight gets one or two leading zeros, which makes a second name for the same
    // position and breaks the match between name order and number order.
    if (random() % 8 == 0) text.insert(0, random() % 2 ? u"0" : u"00");
    return text;
  };
  const auto number = [&](uint32_t bound) {
    return RStringUtils::UInt64ToString(std::uniform_int_distribution<uint32_t>(0, bound)(random));
  };
  const char16_t* const maps[] = {u"mpBold", u"mpItalic", u"mpTextHeight", u"mpTextColor",
                                  u"mpTextFont", u"mpRTL"};
  for (int round = 0; round < 60; ++round) {
    RXMLTag tag(u"RSpriteTextFormat");
    tag.SetAttribute(u"uUserChanges", number(1000));
    if (random() % 2) tag.SetAttribute(u"alignment", number(2));
    for (const char16_t* map : maps) {
      // About a quarter of the maps are left out, so the runs the format already had in them must
      // survive.
      if (random() % 4 == 0) continue;
      auto* child = tag.AddChild(new RXMLTag(map));
      // The first ten rounds have zero to three runs, for the empty and the single-run cases; the
      // later ones have up to 2999.
      const uint32_t runs = round < 10 ? random() % 4 : random() % 3000;
      for (uint32_t i = 0; i < runs; ++i) {
        const std::u16string key = name(position());
        const std::u16string_view kind(map);
        std::u16string value;
        if (kind == u"mpBold" || kind == u"mpItalic" || kind == u"mpRTL") {
          value = number(1);
        } else if (kind == u"mpTextHeight") {
          value = number(60) + u"." + number(9);
        } else if (kind == u"mpTextColor") {
          value = number(255) + u"," + number(255) + u"," + number(255) + u"," + number(255);
        } else {
          value = u"Font" + number(20);
        }
        child->SetAttribute(key, std::move(value));
      }
    }
    RSpriteTextFormat before;
    for (int i = random() % 6; i > 0; --i) {
      const uint32_t at = position();
      before.mpBold[at] = random() % 2;
      before.mpTextColor[at] = {1, 2, 3, 4};
      before.mpTextFont[position()] = u"Earlier";
      // Significance 2 is not the default and is not in the tag, so it shows whether the
      // paragraphs read take over what the format had at position 0. Positions below 100 make it
      // likely that a run lies there or close by.
      before.mpParagraph[position() % 100] = {0, 2, true};
    }
    // Both readers start from the same earlier format, since loading adds to what is there.
    RSpriteTextFormat expected = before;
    LoadRunByRun(tag, expected);
    RSpriteTextFormat read = before;
    ASSERT_TRUE(read.LoadXml(&tag));
    EXPECT_EQ(read.mpBold, expected.mpBold) << round;
    EXPECT_EQ(read.mpItalic, expected.mpItalic) << round;
    EXPECT_EQ(read.mpTextHeight, expected.mpTextHeight) << round;
    EXPECT_EQ(read.mpTextColor, expected.mpTextColor) << round;
    EXPECT_EQ(read.mpTextFont, expected.mpTextFont) << round;
    EXPECT_EQ(read.mpParagraph, expected.mpParagraph) << round;
    // The maps are compared one by one first, so a failure names the map; Equals then covers the
    // format as a whole.
    ASSERT_TRUE(read.Equals(expected)) << "round " << round;
    EXPECT_EQ(read.uUserChanges, expected.uUserChanges);
  }
}

}  // namespace

namespace {

// The element in the writer's text form, and the format read back from the
// saved tag itself, from a copy of it and from its text.
void ExpectSavedAs(const RSpriteTextFormat& f, const std::u16string& expected, const char* name) {
  // Adds the case's name to any failure from the checks below, which are shared by all the cases.
  SCOPED_TRACE(name);
  auto saved = Save(f);
  EXPECT_EQ(RStringUtils::ToUTF8(saved->ToString(true, true)), RStringUtils::ToUTF8(expected));
  RXMLTag copy(*saved);
  EXPECT_EQ(copy.ToString(true, true), expected);
  RXMLTag reread = Parse(expected);
  // The three tags came about differently, by saving, copying and parsing, and each must load to
  // the same format even if they hold their attributes in different ways.
  for (const RXMLTag* tag : {saved.get(), &copy, &reread}) {
    RSpriteTextFormat back;
    ASSERT_TRUE(back.LoadXml(tag));
    EXPECT_TRUE(back.Equals(f));
    EXPECT_EQ(back.uUserChanges, f.uUserChanges);
  }
}

// Positions as names, sorted as texts, with their texts: the element of a
// run map as the writer lays it out.
template <typename T, typename TextOf>
std::u16string RunElement(const char16_t* name, const RRunMap<T>& map, TextOf textOf) {
  std::vector<std::pair<std::u16string, std::u16string>> runs;
  for (const auto& [at, value] : map) runs.emplace_back(RStringUtils::UInt64ToString(at), textOf(value));
  // The names are unique within a map, so this sorts by name alone, as text: 100 comes before 5.
  std::sort(runs.begin(), runs.end());
  std::u16string text = u"<" + std::u16string(name);
  for (const auto& [at, value] : runs) text += u" " + at + u"=\"" + value + u"\"";
  return text + u"></" + name + u">\r\n";
}

}  // namespace

// Formats saved as the text the writer has always given, by name: every
// kind of run map, texts to escape, positions of every length, and maps of
// hundreds of runs (kept by the tag as one packed text each).
TEST(SpriteTextFormatXml, SavedFormatsGiveTheirKnownText) {
  RSpriteTextFormat empty;
  ExpectSavedAs(empty, u"<RSpriteTextFormat uUserChanges=\"0\"></RSpriteTextFormat>\r\n", "empty");

  RSpriteTextFormat single;
  single.uUserChanges = 6;
  single.mpBold = {{0, true}};
  single.mpTextColor = {{0, {12, 34, 56, 255}}};
  ExpectSavedAs(single,
                u"<RSpriteTextFormat uUserChanges=\"6\">\r\n"
                u"<mpBold 0=\"1\"></mpBold>\r\n"
                u"<mpTextColor 0=\"12,34,56,255\"></mpTextColor>\r\n"
                u"</RSpriteTextFormat>\r\n",
                "one run a map");

  // Two things to see in this text: the heights stand in the order 0, 10, 100, 5, and the quotes,
  // ampersand and angle brackets of the hyperlink are escaped. The empty hyperlink at 9 is still
  // written, as it marks where the one before it ends.
  const RSpriteTextFormat every = FormatOfEveryMap();
  ExpectSavedAs(every,
                u"<RSpriteTextFormat alignment=\"2\" significance=\"3\" "
                u"uUserChanges=\"18446744073709551615\">\r\n"
                u"<mpBold 0=\"1\" 4=\"0\"></mpBold>\r\n"
                u"<mpItalic 0=\"0\" 7=\"1\"></mpItalic>\r\n"
                u"<mpUnderline 2=\"1\"></mpUnderline>\r\n"
                u"<mpStrikeOut 1=\"1\" 3=\"0\"></mpStrikeOut>\r\n"
                u"<mpTextHeight 0=\"23\" 10=\"9.25\" 100=\"48\" 5=\"20.5\"></mpTextHeight>\r\n"
                u"<mpTextColor 0=\"0,0,0,254\" 3=\"255,128,1,255\"></mpTextColor>\r\n"
                u"<mpSelectionColor 0=\"0,0,0,0\"></mpSelectionColor>\r\n"
                u"<mpTextFont 0=\"LiberationSans\" 6=\"NotoNaskhArabic\"></mpTextFont>\r\n"
                u"<mpHyperlink 2=\"https://example.org/a?b=1&amp;c=&quot;2&quot;&lt;&gt;\" "
                u"9=\"\"></mpHyperlink>\r\n"
                u"<mpRTL 0=\"0\" 12=\"1\"></mpRTL>\r\n"
                u"</RSpriteTextFormat>\r\n",
                "every map");

  // Hundreds of runs a map, twice: the second save builds its texts in the
  // storage the first one left.
  RSpriteTextFormat many;
  for (uint32_t i = 0; i < 900; ++i) {
    many.mpBold[3 * i] = i % 2 == 0;
    many.mpTextColor[5 * i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 7, 255};
    many.mpTextHeight[7 * i] = 10.5f + static_cast<float>(i % 40);
  }
  // The elements are joined in the writer's order, with heights before colours, not in the order
  // the loop fills them. The heights lie between 10.5 and 49.5 with one decimal, so the first four
  // characters of "10.500000" are the whole number; a height under 10 or a finer fraction would
  // need another conversion.
  const std::u16string manyText =
      u"<RSpriteTextFormat uUserChanges=\"0\">\r\n" +
      RunElement(u"mpBold", many.mpBold, [](bool on) { return std::u16string(on ? u"1" : u"0"); }) +
      RunElement(u"mpTextHeight", many.mpTextHeight,
                 [](float height) { return RStringUtils::ToUTF16(std::to_string(height).substr(0, 4)); }) +
      RunElement(u"mpTextColor", many.mpTextColor,
                 [](const RColorRGBA& c) {
                   return RStringUtils::ToUTF16(std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                                                std::to_string(c.b) + "," + std::to_string(c.a));
                 }) +
      u"</RSpriteTextFormat>\r\n";
  ExpectSavedAs(many, manyText, "many runs");
  ExpectSavedAs(many, manyText, "many runs again");
}
