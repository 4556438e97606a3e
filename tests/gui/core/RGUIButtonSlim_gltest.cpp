// Buttons that make their parts late draw as buttons made with them: a
// sheet per skin (Day and Night) with the reference buttons (every part
// made at construction) on the left and the slim ones on the right, drawn
// in the same frames. The first frame after construction, the frames of a
// fade-in, a hide and a show again, and buttons shown for the first time
// after being made hidden must match pixel for pixel.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIShape.h"
#include "support/SheetHarness.h"

namespace {

constexpr float kCellW = 220;
constexpr float kCellH = 90;
constexpr float kMargin = 10;
// The slim half starts here.
constexpr float kHalf = 500;

using Dress = std::function<void(RGUIButton&)>;

// Button set-ups of the Part's kinds of content: caption, icon beside and
// above a caption, a split caption, a state icon, a back shape, a check
// box, a disabled button, a toggled one and the map node's round button.
std::vector<Dress> Dresses() {
  return {
      [](RGUIButton& b) { b.SetText(u"Open map"); },
      [](RGUIButton& b) {
        b.SetIconWithPosition(u"Icons/Simple/64x64/Pencil1", 1);
        b.SetText(u"Edit");
      },
      [](RGUIButton& b) {
        b.SetIcon(u"Icons/Simple/64x64/Notes?Diffuse=0xff5555");
        b.SetText(u"Notes");
      },
      [](RGUIButton& b) {
        b.iTextMinH = 60;
        b.SetText(u"A caption split in two");
      },
      [](RGUIButton& b) {
        b.SetText(u"State");
        b.SetStateIconWithPosition(u"Icons/Simple/64x64/Notes", 3);
      },
      [](RGUIButton& b) {
        b.SetShape(2, {70, 130, 200, 255}, {20, 40, 90, 255}, {0, 0, 0, 120},
                   {255, 200, 0, 255}, true, 2, 20, 0, 0, 15);
        b.SetText(u"Shape");
      },
      [](RGUIButton& b) {
        b.SetText(u"Check");
        b.SetCheckBox(1, u"GUI/CheckBoxes/Default", true, {0, 0, 0, 255});
      },
      [](RGUIButton& b) {
        b.SetText(u"Disabled");
        b.SetDisabled(true, true);
      },
      [](RGUIButton& b) {
        b.SetText(u"Toggled");
        b.bToggled = true;
      },
      [](RGUIButton& b) {
        b.SetCurrentResource(u"GUI/Buttons/Round");
        b.SetIcon(u"Icons/Simple/64x64/Notes");
      },
      [](RGUIButton& b) {
        b.SetFade(false);
        b.SetIconWithPosition(u"Icons/Simple/64x64/Pencil1", 3);
        b.SetText(u"No fade");
      },
  };
}

class ButtonSlimSheetTest : public SheetHarness {
 protected:
  void SetUp() override {
    sheetWidth = 1000;
    sheetHeight = 540;
    SheetHarness::SetUp();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/CheckBoxes/Default"}));
  }

  void TearDown() override {
    RGUIButton::MakePartsAtOnce(false);
    SheetHarness::TearDown();
  }

  // One pair per set-up; `hidden` makes them hidden at once, before any
  // layout.
  void BuildPairs(bool hidden) {
    NewRoot();
    pairs.clear();
    const std::vector<Dress> setups = Dresses();
    for (size_t i = 0; i < setups.size(); ++i) {
      const float x = kMargin + float(i % 2) * kCellW;
      const float y = kMargin + float(i / 2) * kCellH;
      RGUIButton* made[2];
      for (int slim = 0; slim < 2; ++slim) {
        RGUIButton::MakePartsAtOnce(slim == 0);
        auto* button = new RGUIButton(7, nullptr, nullptr, true);
        RGUIButton::MakePartsAtOnce(false);
        button->SetSize(kCellW - 20, kCellH - 20);
        button->SetPosition(x + (slim ? kHalf : 0), y);
        setups[i](*button);
        if (hidden) button->SetVisible(false);
        root->AddChild(button);
        made[slim] = button;
      }
      pairs.push_back({made[0], made[1]});
    }
  }

  // Pixels of the left half that differ from the right half's by more
  // than the rounding of edges drawn 500 pixels further right (one fade
  // step or a missing part differs by far more).
  int Differences(const ImageProbe::Picture& p) const {
    int count = 0;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < int(kHalf); ++x) {
        count += Distance(p.At(x, y), p.At(x + int(kHalf), y)) > 2;
      }
    }
    return count;
  }

  static int Distance(const uint8_t* a, const uint8_t* b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
  }

  // A frame as the main loop runs it: update and tick, then the draw.
  ImageProbe::Picture Frame(int times = 1) {
    ImageProbe::Picture p;
    for (int i = 0; i < times; ++i) {
      Settle(1);
      p = DrawSheet();
    }
    return p;
  }

  void SetAllVisible(bool show) {
    for (auto& [warm, slim] : pairs) {
      warm->SetVisible(show);
      slim->SetVisible(show);
    }
  }

  std::vector<std::pair<RGUIButton*, RGUIButton*>> pairs;
};

TEST_F(ButtonSlimSheetTest, SlimButtonsDrawAsButtonsMadeWholeInDayAndNight) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(RStringUtils::ToUTF8(skin));
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    const std::string tag = RStringUtils::ToUTF8(skin);

    BuildPairs(false);
    // Only the state icon is made with its set-up.
    for (size_t i = 0; i < pairs.size(); ++i) EXPECT_EQ(pairs[i].second->HasParts(), i == 4) << i;
    const ImageProbe::Picture first = Frame();
    EXPECT_EQ(Differences(first), 0) << "first frame";
    Save(first, "button_slim_first_" + tag);
    const ImageProbe::Picture shown = Frame(14);
    EXPECT_EQ(Differences(shown), 0) << "faded in";
    Save(shown, "button_slim_shown_" + tag);

    SetAllVisible(false);
    EXPECT_EQ(Differences(Frame()), 0) << "fading out";
    Frame(14);
    SetAllVisible(true);
    EXPECT_EQ(Differences(Frame()), 0) << "first frame shown again";
    const ImageProbe::Picture again = Frame(14);
    EXPECT_EQ(Differences(again), 0) << "shown again";
    Save(again, "button_slim_again_" + tag);
    // A caption given to a button shown without one appears as the empty
    // line's fade left it: at once.
    for (RGUIButton* b : {pairs[9].first, pairs[9].second}) b->SetText(u"Later");
    const ImageProbe::Picture captioned = Frame();
    EXPECT_EQ(Differences(captioned), 0) << "caption given after the first frames";
    Save(captioned, "button_slim_captioned_" + tag);

    // Made hidden: nothing is made until the first frame that shows them.
    BuildPairs(true);
    Frame(3);
    for (size_t i = 0; i < pairs.size(); ++i) EXPECT_EQ(pairs[i].second->HasParts(), i == 4) << i;
    SetAllVisible(true);
    const ImageProbe::Picture late = Frame();
    EXPECT_EQ(Differences(late), 0) << "first frame after being made hidden";
    Save(late, "button_slim_late_" + tag);
    EXPECT_EQ(Differences(Frame(14)), 0) << "faded in after being made hidden";
  }
}

}  // namespace
