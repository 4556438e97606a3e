// A button holds its record only until it is laid out or drawn: these cases
// drive pairs of buttons, one made with every part at once (the reference)
// and one slim, through the same random sequence of the button's
// operations, and after every step ask both every question the button
// answers, their XML form and, when a step exports, their SVG output.
#include <gtest/gtest.h>

#include <bitset>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIShape.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RSpriteTextFormat.h"

namespace {

std::string Utf8(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

std::string Hex(const RColorRGBA& c) { return Utf8(c.ToHexString(u"", true)); }

// The tag from SaveXml is owned here and freed on return. A null tag becomes an empty string, so
// two buttons that both save nothing compare equal.
std::string XmlOf(RGUIButton& button) {
  std::unique_ptr<RXMLTag> tag(button.SaveXml());
  return tag ? Utf8(tag->ToString(true, true)) : std::string();
}

// Exports into a fresh root at scale 1, so the returned text holds this one export and two calls
// can be compared as plain strings.
std::string SvgOf(RGUIButton& button) {
  RXMLTag svg(u"svg");
  RRectF rect{0, 0, 600, 800};
  button.ExportSvg(rect, 1.0f, &svg);
  return Utf8(svg.ToString(true, true));
}

// Every answer of the button's queries, one per line, so that a difference
// names the query.
std::string Answers(RGUIButton& b) {
  std::ostringstream out;
  // Font and icon image are reduced to present or absent, because two buttons may hold different
  // pointers for the same answer. Alphas are cast to int so that a byte prints as a number and not
  // as a character. Asking is not free of effects: the read buffers behind some queries make the
  // button's rare record, so a test about that record must look at it before calling this.
  out << "text " << Utf8(b.GetText()) << "\nlength " << b.GetTextLength() << "\nhasText "
      << b.HasText() << "\nrtl " << b.HasRtlText() << "\ncjk " << b.UsesCjkFont() << "\nshaped "
      << b.UsesShapedFont() << "\ntextHeight " << b.GetTextHeight() << "\ntextWidth "
      << b.GetTextWidth(0) << "\ntextColour " << Hex(b.GetTextColor()) << "\nselection "
      << Hex(b.GetSelectionColorAt(0)) << "\nfind " << b.FindText(u"a", 0, false, true)
      << "\nfont " << Utf8(b.GetFontName()) << "\nfontFace " << (b.GetFont() != nullptr)
      << "\nbold " << b.GetBold() << "\nitalic " << b.GetItalic() << "\nunderline "
      << b.GetUnderline() << "\nstrike " << b.GetStrikeOut() << "\nalpha " << int(b.GetAlpha())
      << "\ncolour " << Hex(b.GetColor()) << "\nback " << Hex(b.GetBackgroundColor())
      << "\niconAlpha " << int(b.GetIconAlpha()) << "\niconColour " << Hex(b.GetIconColor())
      << "\niconName " << Utf8(b.GetIconName()) << "\niconPath " << Utf8(b.GetIconPath())
      << "\niconPosition " << b.GetIconPosition() << "\nhasIcon " << b.HasIcon()
      << "\niconImage " << (b.GetIconImage() != nullptr) << "\niconW " << b.GetIconWidth()
      << "\niconH " << b.GetIconHeight() << "\niconImageW " << b.GetIconImageWidth()
      << "\nstateName " << Utf8(b.GetStateIconName()) << "\nstatePath "
      << Utf8(b.GetStateIconPath()) << "\ncontentWidth " << b.GetContentWidth() << "\nshown "
      << b.IsShown() << "\nfields " << Hex(b.cIconDiffuse) << " " << Hex(b.cButtonDiffuse) << " "
      << Hex(b.cHighlightColor) << " " << Hex(b.cIconHighlightColor) << " "
      << int(b.uButtonAlpha) << "\nstatePlace " << b.GetStatePosition() << " "
      << b.GetStateIconOffset().x << "," << b.GetStateIconOffset().y << "\ntickIdle "
      << b.IsTickIdle() << "\n";
  // The format is compared by the number of its runs, not by their contents: two formats with one
  // colour run each print the same line here, and the colour itself is covered by the textColour
  // line above.
  const RSpriteTextFormat a = b.GetTextFormat();
  out << "formatColourRuns " << a.mpTextColor.size() << " boldRuns " << a.mpBold.size()
      << " fontRuns " << a.mpTextFont.size() << "\n";
  return out.str();
}

// The last two entries are Hebrew and Chinese, there to exercise the right-to-left and CJK
// answers. The random test indexes this table with pick(6), so a new entry is not used until that
// number grows too.
const std::u16string kTexts[] = {
    u"",
    u"OK",
    u"Open the map",
    u"A long caption that will not fit on one line of this button at all",
    u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",
    u"\u5730\u56FE\u6587\u4EF6",
};
// Indexed with pick(5), both for the main icon and for the state icon. The fourth entry carries a
// colour inside the icon's name.
const std::u16string kIcons[] = {
    u"",
    u"Icons/Simple/64x64/Notes",
    u"Icons/Simple/64x64/Pencil1",
    u"Icons/Simple/64x64/Notes?Diffuse=0xff5555",
    u"Icons/Simple/64x64/NoSuchIcon",
};
const std::u16string kSkins[] = {u"GUI/Buttons/Flat", u"GUI/Buttons/Round", u""};

// The fixture changes state shared by the whole process: the current skin, the control type
// registry and the switch that MakePartsAtOnce sets. SetUp and TearDown must stay in step, or
// later tests inherit what this one left.
class ButtonSlimTest : public GuiTest {
 protected:
  // Runs once for the suite and loads animations and fonts only if they are not there yet, so what
  // an earlier suite in the same process loaded is kept.
  static void SetUpTestSuite() {
    if (RAnimation::FindAnimation(u"GUI/Buttons/Flat") == nullptr) {
      RAnimation::EnumerateAnimations(u"");
    }
    if (RFont::GetFamilies().empty()) {
      RFont::EnumerateFonts(u"");
      RFont::InitFallbackRanges();
    }
  }
  void SetUp() override {
    GuiTest::SetUp();
    // The skin's name has to be read before SetSkin replaces it, as TearDown restores the skin
    // from this copy.
    previousSkin = RGUIColorManager::GetInstance().GetCurrentSkin().name;
    RGUIColorManager::GetInstance().SetSkin(u"Day");
    RegisterControlType(3, RGUIButton::Create);
    RegisterControlType(4, RGUICheckBox::Create);
  }
  void TearDown() override {
    RGUIButton::MakePartsAtOnce(false);
    // This list also holds the buttons that an XML reload replaced and those that served as the
    // source of a copy, so the tests can drop their pointers without deleting anything.
    for (RGUIButton* button : made) button->DeleteLater();
    RegisterControlType(3, nullptr);
    RegisterControlType(4, nullptr);
    RGUIColorManager::GetInstance().SetSkin(previousSkin);
    GuiTest::TearDown();
  }

  // Builds a button through one of three constructors: kind 0, kind 1, and the last one for any
  // other value. The pointer stays valid for the whole test because the button is also entered in
  // the list that TearDown empties.
  RGUIButton* Make(bool warm, int kind) {
    RGUIButton::MakePartsAtOnce(warm);
    RGUIButton* button = kind == 0   ? new RGUIButton(true)
                         : kind == 1 ? new RGUIButton(7, nullptr, nullptr, false)
                                     : new RGUIButton(3, 4, nullptr, nullptr, true);
    // The switch is static, so it is put back right after construction. Left on, it would also
    // apply to buttons made later by other code, and the slim side would no longer be slim.
    RGUIButton::MakePartsAtOnce(false);
    made.push_back(button);
    return button;
  }

  // The new button comes from the first constructor whatever kind was saved, so after a reload a
  // pair goes on as kind 0. The cast is there because LoadXml takes a non-const tag; the caller
  // keeps ownership of it.
  RGUIButton* FromXml(bool warm, const RXMLTag& tag) {
    RGUIButton* button = Make(warm, 0);
    button->LoadXml(const_cast<RXMLTag*>(&tag));
    return button;
  }

  std::u16string previousSkin;
  std::vector<RGUIButton*> made;
};

// Neither pointer owns its button. Assigning a new pair over an old one is fine, since the fixture
// still lists the old buttons.
struct Pair {
  RGUIButton* warm;
  RGUIButton* slim;
};

TEST_F(ButtonSlimTest, SlimAndWarmButtonsAnswerAlikeThroughRandomOperations) {
  // Enough seeds that every kind of button meets every operation, many
  // times over (checked at the end).
  constexpr int kSeeds = 20;
  // 20 seeds of 70 steps make 1400 steps, so each of the 31 operations comes up about 45 times on
  // average.
  constexpr int kSteps = 70;
  int slimSteps = 0;
  std::bitset<3> kindsSeen;
  std::bitset<31> opsSeen;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    // The standard fixes the output of mt19937 for a given seed, so the seed and step in a failure
    // message lead back to the same draws.
    std::mt19937 random(seed);
    // Gives 0 to n - 1. n must be above zero, as it is the divisor.
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    auto colour = [&] {
      // Braces evaluate their parts from left to right, which keeps the order of the draws the
      // same on every compiler. Half of the colours are forced opaque; the others draw a fifth
      // number for the alpha.
      return RColorRGBA{uint8_t(pick(256)), uint8_t(pick(256)), uint8_t(pick(256)),
                        uint8_t(pick(2) ? 255 : pick(256))};
    };
    const int kind = pick(3);
    kindsSeen.set(static_cast<size_t>(kind));
    // Both sides use the same kind, drawn once, so they differ just in how their parts are made.
    Pair p{Make(true, kind), Make(false, kind)};
    std::string last;
    for (int step = 0; step < kSteps; ++step) {
      const int op = pick(31);
      opsSeen.set(static_cast<size_t>(op));
      std::ostringstream what;
      what << "seed " << seed << " step " << step << " op " << op;
      // The same operation on both.
      auto both = [&](auto f) {
        f(*p.warm);
        f(*p.slim);
      };
      switch (op) {
        // Two labels share this body, which makes a text change twice as likely as an operation
        // with one label. Visibility, size and pointer state are weighted the same way below.
        case 0:
        case 1: {
          const std::u16string& text = kTexts[pick(6)];
          both([&](RGUIButton& b) { b.SetText(text.c_str()); });
          break;
        }
        case 2: {
          const std::u16string& icon = kIcons[pick(5)];
          // Ranges from -1 to 4, so one value lies below the five positions 0 to 4.
          const int position = pick(6) - 1;
          both([&](RGUIButton& b) { b.SetIconWithPosition(icon, position); });
          break;
        }
        case 3: {
          const RColorRGBA c = colour();
          both([&](RGUIButton& b) { pick(2) ? b.SetColor(c) : b.SetBackgroundColor(c); });
          break;
        }
        case 4: {
          const RColorRGBA c = colour();
          both([&](RGUIButton& b) { b.SetTextColor(c); });
          break;
        }
        case 5: {
          const RColorRGBA c = colour();
          both([&](RGUIButton& b) { b.SetIconColor(c); });
          break;
        }
        case 6: {
          const RColorRGBA c = colour();
          const RColorRGBA d = pick(2) ? colour() : RColorRGBA{0, 0, 0, 0};
          both([&](RGUIButton& b) {
            b.SetHighlightColor(c);
            b.SetIconHighlightColor(d);
            b.bHighlightOnMouseOverOrPress = true;
          });
          break;
        }
        case 7: {
          const int a = pick(256);
          both([&](RGUIButton& b) { b.SetAlpha(a); });
          break;
        }
        case 8: {
          const bool on = pick(2);
          const bool disable = pick(2);
          both([&](RGUIButton& b) { disable ? b.SetDisabled(on, true) : b.SetEnabled(on, true); });
          break;
        }
        case 9:
        case 10: {
          // Shown in two cases out of three. The hidden stretches matter because a hidden button
          // can be updated without making its parts.
          const bool show = pick(3) != 0;
          both([&](RGUIButton& b) { b.SetVisible(show); });
          break;
        }
        case 11: {
          const bool fade = pick(2);
          both([&](RGUIButton& b) { b.SetFade(fade); });
          break;
        }
        case 12: {
          const std::u16string& skin = kSkins[pick(3)];
          both([&](RGUIButton& b) { b.SetCurrentResource(skin); });
          break;
        }
        case 13: {
          const int which = pick(4);
          const RColorRGBA c = colour();
          both([&](RGUIButton& b) {
            if (which == 0) b.SetFlatShape(1);
            if (which == 1) {
              b.SetShape(2, c, c.Darken(0.2f), c, c, true, 2, 20, 0, 0, 15);
            }
            if (which == 2) b.RemoveShape();
            if (which == 3) b.ApplySkin();
          });
          break;
        }
        case 14: {
          const int position = pick(5);
          const bool remove = pick(3) == 0;
          const bool checked = pick(2);
          both([&](RGUIButton& b) {
            if (remove) {
              b.RemoveCheckBox();
            } else {
              b.SetCheckBox(position, u"GUI/CheckBoxes/Default", true, {10, 20, 30, 255});
              // pCheckBox is used straight after SetCheckBox, so this step relies on that call
              // having made the check box at once, on the slim button too.
              b.pCheckBox->SetChecked(checked);
            }
          });
          break;
        }
        case 15: {
          const int which = pick(6);
          const bool on = pick(2);
          both([&](RGUIButton& b) {
            if (which == 0) b.SetBold(on);
            if (which == 1) b.SetItalic(on);
            if (which == 2) b.SetUnderline(on);
            if (which == 3) b.SetStrikeOut(on);
            if (which == 4) b.SetFont(on ? u"LiberationSerif" : u"NotoSansCJK");
            if (which == 5) b.SetSelectionColor({1, 2, 3, 200});
          });
          break;
        }
        case 16: {
          const std::u16string& icon = kIcons[pick(5)];
          const int position = pick(6) - 1;
          const float dx = float(pick(5));
          // The two offsets have opposite signs, so a mix-up of x and y shows in the answers: a
          // draw of 3 gives 3,-3.
          both([&](RGUIButton& b) { b.SetStateIconWithOffset(icon, position, dx, -dx); });
          break;
        }
        case 17: {
          const bool h = pick(2), v = pick(2);
          // One of 0, 90, 180 or 270 degrees. All the values are drawn even though one setter
          // runs, so the number of draws does not depend on which.
          const int rotation = 90 * pick(4);
          const int alpha = pick(256);
          const int which = pick(3);
          both([&](RGUIButton& b) {
            if (which == 0) b.SetIconFlip(h, v);
            if (which == 1) b.SetIconRotation(rotation);
            if (which == 2) b.SetIconAlpha(alpha);
          });
          break;
        }
        case 18:
        case 19:
        case 20: {
          // Widths run from 20 to 319 and heights from 16 to 135, small enough at the low end to
          // crowd the longer captions. Update follows at once so that the new size is laid out
          // within the step.
          const float w = float(20 + pick(300));
          const float h = float(16 + pick(120));
          both([&](RGUIButton& b) {
            b.SetSize(w, h);
            b.Update();
          });
          break;
        }
        case 21:
        case 22: {
          const bool pressed = pick(2);
          const bool inside = pick(2);
          const int toggle = pick(3) == 0 ? 1 : 0;
          // The clock moves once, outside the lambda, so that both buttons tick at the same time.
          // Moving it inside would put the slim one 40 ms ahead.
          AdvanceClock(40);
          both([&](RGUIButton& b) {
            b.bPressed = pressed;
            b.bPointerInside = inside;
            b.toggleStyle = toggle;
            b.Tick();
          });
          break;
        }
        case 23: {
          std::unique_ptr<RXMLTag> warmTag(p.warm->SaveXml());
          std::unique_ptr<RXMLTag> slimTag(p.slim->SaveXml());
          // Each side is reloaded from its own XML, so this also tests that a slim button saves
          // enough to be rebuilt. The later steps then work on the new buttons.
          p = {FromXml(true, *warmTag), FromXml(false, *slimTag)};
          break;
        }
        case 24: {
          const std::string warm = SvgOf(*p.warm);
          // A mismatch ends the whole test here. The step's description is built before the switch
          // so that this message can use it.
          ASSERT_EQ(warm, SvgOf(*p.slim)) << what.str();
          break;
        }
        case 25: {
          const float minH = pick(2) ? 0.0f : float(10 + pick(40));
          // Zero in two cases out of three, otherwise 8 to 37. The other two limits are zero half
          // of the time, so the steps mix set and unset values.
          const float height = pick(3) ? 0.0f : float(8 + pick(30));
          const float limit = pick(2) ? 0.0f : float(10 + pick(30));
          both([&](RGUIButton& b) {
            b.iTextMinH = minH;
            b.SetTextHeight(height);
            b.iTextLimitH = limit;
          });
          break;
        }
        case 26: {
          const float w = float(pick(40)), h = float(pick(40));
          both([&](RGUIButton& b) { b.SetIconLimit(w, h); });
          break;
        }
        case 27: {
          // A clone of another pair's button.
          Pair other{Make(true, 0), Make(false, 0)};
          const std::u16string& text = kTexts[pick(6)];
          other.warm->SetText(text.c_str());
          other.slim->SetText(text.c_str());
          *p.warm = *other.warm;
          *p.slim = *other.slim;
          break;
        }
        case 28: {
          const bool on = pick(2);
          both([&](RGUIButton& b) {
            b.SetHighlighted(on);
            b.bShowCaption = !on || b.bShowCaption;
          });
          break;
        }
        case 30: {
          // A press, a click or a long press as the input handling makes
          // them (the receiver is none: the posts are dropped).
          const int which = pick(3);
          AdvanceClock(pick(2) ? 40 : 400);
          both([&](RGUIButton& b) {
            const RRectF rect{0, 0, 600, 800};
            b.bPointerInside = true;
            if (which == 0) b.OnPress(rect, 1.0f, 0, 0);
            if (which == 1) b.OnClick(rect, 1.0f, 0, 0);
            if (which == 2) b.OnLongPress(rect, 1.0f, 0, 0);
            b.Tick();
          });
          break;
        }
        case 29: {
          const std::u16string skin = pick(2) ? u"Day" : u"Night";
          // The skin is global and outlives the step: it stays in force for later steps and seeds
          // until this operation comes up again.
          RGUIColorManager::GetInstance().SetSkin(skin);
          both([&](RGUIButton& b) { b.ApplySkin(); });
          break;
        }
      }
      // Counted before the queries below run, so that anything they make cannot change the count
      // for this step.
      if (!p.slim->HasParts()) ++slimSteps;
      const std::string warm = Answers(*p.warm);
      // The message names this step and the one before it, as a difference may come from how two
      // operations follow each other.
      ASSERT_EQ(warm, Answers(*p.slim)) << what.str() << "\nafter:\n" << last;
      ASSERT_EQ(XmlOf(*p.warm), XmlOf(*p.slim)) << what.str();
      last = what.str();
    }
    ASSERT_EQ(SvgOf(*p.warm), SvgOf(*p.slim)) << "seed " << seed << " at the end";
  }
  // The slim side ran without parts for a good share of the steps.
  EXPECT_GT(slimSteps, kSeeds * kSteps / 10);
  EXPECT_TRUE(kindsSeen.all());
  // A new operation needs its case, a larger pick and a larger bitset together; set throws if the
  // number is beyond the bitset. The switch has no default, so a number without a case would still
  // count as seen.
  EXPECT_TRUE(opsSeen.all());
}

// The map node's button: made, given its skin and icon, hidden; it holds
// no parts, and its first layout makes them as a button made with them
// would have them.
TEST_F(ButtonSlimTest, NodeButtonStaysSlimUntilLaidOut) {
  RGUIButton* warm = Make(true, 1);
  RGUIButton* slim = Make(false, 1);
  // Laid out, shown and laid out again without a query: it holds no record
  // of presses, splits or state icons (the queries' read buffers make one).
  RGUIButton* unasked = Make(false, 1);
  for (RGUIButton* b : {warm, slim, unasked}) {
    b->SetCurrentResource(u"GUI/Buttons/Round");
    b->SetIcon(u"Icons/Simple/64x64/Notes");
    b->SetSize(16, 16);
    // Hiding comes before Update on purpose: with the button visible, this first update would lay
    // it out and make the parts.
    b->SetVisible(false);
    b->Update();
  }
  unasked->SetVisible(true);
  unasked->Update();
  EXPECT_TRUE(unasked->HasParts());
  EXPECT_FALSE(unasked->HasRareRecord());
  EXPECT_TRUE(warm->HasRareRecord());
  // These checks stand before the first query on the slim button. It has no caption because no
  // text was set, yet it reports its icon while it holds no parts.
  EXPECT_FALSE(slim->HasParts());
  EXPECT_FALSE(slim->HasCaption());
  EXPECT_TRUE(slim->HasIcon());
  EXPECT_EQ(Answers(*warm), Answers(*slim));
  EXPECT_EQ(XmlOf(*warm), XmlOf(*slim));
  for (RGUIButton* b : {warm, slim}) {
    b->SetVisible(true);
    b->Update();
  }
  EXPECT_TRUE(slim->HasParts());
  EXPECT_FALSE(slim->HasCaption());
  EXPECT_EQ(Answers(*warm), Answers(*slim));
  EXPECT_EQ(SvgOf(*warm), SvgOf(*slim));
  // Read after the second Update, when both icons have been laid out. Comparing rectangles and
  // colours directly catches differences that the text answers do not print.
  const RSprite& a = warm->Icon();
  const RSprite& b = slim->Icon();
  EXPECT_EQ(a.GetRect(), b.GetRect());
  EXPECT_EQ(a.cDiffuse, b.cDiffuse);
  EXPECT_EQ(warm->Background().GetAnimationName(), slim->Background().GetAnimationName());
  EXPECT_EQ(warm->Background().cDiffuse, slim->Background().cDiffuse);
}

}  // namespace
