// The button-slider and button-tool-bar combos: the side each opens on
// (preferred, forced, the far side at a screen edge, the roomiest side
// when none fits, never a negative length), the ids they forward, closing
// on outside presses and screen resizes, and their XML children.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RXMLTag.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIAppBar.h"
#include "gui/widgets/RGUIButtonSliderCombo.h"
#include "gui/widgets/RGUIButtonToolBarCombo.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGUIToolBar.h"
#include "WidgetTestSupport.h"

namespace {

constexpr int kOk = 500;
constexpr int kCancel = 501;
constexpr int kH = 502;
constexpr int kV = 503;

// The side and the length of the slider that OpenSlider chose.
struct Opened {
  int side;
  float length;
};

class ComboTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    target = new TestControl();
  }
  void TearDown() override {
    target->DeleteLater();
    WidgetTest::TearDown();
  }

  // A 60 x 60 combo at (x, y) in the root sized w x h.
  RGUIButtonSliderCombo* SliderCombo(float x, float y, float w = 800, float h = 600) {
    root->SetSize(w, h);
    auto* combo = new RGUIButtonSliderCombo(false);
    combo->SetPosition(x, y);
    combo->SetSize(60, 60);
    root->AddChild(combo);
    return combo;
  }

  static Opened SliderOf(RGUIButtonSliderCombo* combo) {
    const int side = combo->GetSliderSide();
    const bool across = side == 1 || side == 3;
    RGUISliderH* slider = across ? static_cast<RGUISliderH*>(combo->GetHorizontalSlider())
                                 : static_cast<RGUISliderH*>(combo->GetVerticalSlider());
    return {side, across ? slider->GetPreferredWidth() : slider->GetPreferredHeight()};
  }

  TestControl* target = nullptr;
};

TEST_F(ComboTest, SliderComboSideTable) {
  // c = 0.66 x 60 = 39.6; a slider of 200 needs 239.6.
  struct Case {
    const char* name;
    float x, y, rootW, rootH;
    int preferred;
    bool keepSide;
    Opened expected;
  };
  const Case cases[] = {
      {"preferred side fits", 400, 270, 800, 600, 3, false, {3, 200}},
      {"left edge: the far side", 10, 270, 800, 600, 1, false, {3, 200}},
      {"left and right too narrow: above", 10, 270, 240, 600, 1, false, {0, 200}},
      {"only below fits", 10, 10, 240, 600, 1, false, {2, 200}},
      {"kept side without room", 10, 270, 800, 600, 1, true, {1, 200}},
      {"no room: the roomiest, shortened", 70, 50, 200, 200, 0, false, {2, 90 - 39.6f}},
      {"no room, ties to the left", 70, 70, 200, 200, 3, false, {1, 70 - 39.6f}},
      {"no room at all: length 0", 0, 0, 60, 60, 2, false, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIButtonSliderCombo* combo = SliderCombo(c.x, c.y, c.rootW, c.rootH);
    combo->OpenSlider(kH, 0, kOk, kCancel, target, c.preferred, 200, 0, 100, 50, c.keepSide,
                      true);
    const Opened got = SliderOf(combo);
    EXPECT_EQ(got.side, c.expected.side);
    EXPECT_NEAR(got.length, c.expected.length, 0.01f);
    EXPECT_GE(got.length, 0);
    combo->CloseSliders();
    combo->DeleteLater();
  }
}

TEST_F(ComboTest, SliderComboTwoSlidersAndPlacement) {
  RGUIButtonSliderCombo* combo = SliderCombo(10, 500);
  // Preferred left and up: no room on the left, so right; up fits.
  combo->OpenSliders(kH, kV, kOk, kCancel, target, false, false, 200, 0, 10, 5, 300, 0, 20, 7,
                     false, true);
  EXPECT_EQ(combo->GetHorizontalSide(), 2);
  EXPECT_EQ(combo->GetVerticalSide(), 0);
  RGUISliderH* h = combo->GetHorizontalSlider();
  RGUISliderV* v = combo->GetVerticalSlider();
  EXPECT_TRUE(h->bVisible);
  EXPECT_TRUE(v->bVisible);
  EXPECT_FLOAT_EQ(h->fMax, 10);
  EXPECT_FLOAT_EQ(v->fVal, 7);
  // Right: at (W - k, H/2 - th/2), th = 40, k = 2c/9 = 8.8.
  EXPECT_NEAR(h->iRelativeX, 60 - 8.8f, 0.01f);
  EXPECT_NEAR(h->iRelativeY, 30 - 20, 0.01f);
  EXPECT_FLOAT_EQ(h->GetPreferredWidth(), 200);
  // Above: moving to (W/2 - th/2, -(L - k)); the cancel button rides at
  // its end, placed last.
  EXPECT_NEAR(v->GetTargetY(), -(300 - 8.8f), 0.01f);
  EXPECT_NEAR(combo->GetCancelButton()->GetTargetY(), -(2 * 39.6f / 3 + 300), 0.01f);
  EXPECT_TRUE(combo->GetOkButton()->bVisible);
  combo->CloseSliders();
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_FALSE(h->bVisible);
  EXPECT_FLOAT_EQ(v->GetPreferredHeight(), 0);
  EXPECT_FLOAT_EQ(v->GetTargetY(), 0);
}

TEST_F(ComboTest, SliderComboForwardsIds) {
  // (horizontal id, vertical id, command from the combo's part) -> sent.
  struct Case {
    int hId, vId, command;
    std::vector<int> sent;
    bool open;
  };
  const Case cases[] = {
      {kH, kV, 102, {kH}, true},  {kH, kV, 103, {kV}, true},  {kH, 0, 103, {kH}, true},
      {0, kV, 102, {kV}, true},   {0, 0, 102, {}, true},      {0, 0, 103, {}, true},
      {kH, kV, 100, {kOk}, false}, {kH, kV, 101, {kCancel}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hId << " " << c.vId << " " << c.command);
    RGUIButtonSliderCombo* combo = SliderCombo(400, 270);
    combo->OpenSlider(c.hId, c.vId, kOk, kCancel, target, 3, 200, 0, 100, 50, false, true);
    target->commands.clear();
    int value = 42;
    EXPECT_TRUE(combo->OnCommand(c.command, combo->GetHorizontalSlider(), &value, nullptr));
    EXPECT_EQ(target->commands, c.sent);
    EXPECT_EQ(combo->IsOpen(), c.open);
    EXPECT_FALSE(combo->OnCommand(104, nullptr, nullptr, nullptr));
    combo->DeleteLater();
  }
}

TEST_F(ComboTest, SliderComboClosesOnUnclaimedPressOnly) {
  RGUIButtonSliderCombo* combo = SliderCombo(400, 270);
  // Without a cancel id there is no cancel button, whatever showCancel says.
  combo->OpenSlider(kH, 0, kOk, 0, target, 3, 200, 0, 100, 50, false, true);
  EXPECT_FALSE(combo->GetCancelButton()->bVisible);
  Move(100, 100);
  Push(522, 100, 100);
  EXPECT_TRUE(combo->IsOpen());
  EXPECT_TRUE(target->commands.empty());
  Press(100, 100);
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_EQ(target->commands, std::vector<int>{kOk});
}

TEST_F(ComboTest, SliderComboSavesBothSliders) {
  RGUIButtonSliderCombo* combo = SliderCombo(400, 270);
  combo->GetHorizontalSlider()->fVal = 12;
  std::unique_ptr<RXMLTag> tag(combo->SaveXml());
  ASSERT_NE(tag, nullptr);
  ASSERT_NE(tag->FindChild(u"pSliderH"), nullptr);
  ASSERT_NE(tag->FindChild(u"pSliderV"), nullptr);
  auto* copy = new RGUIButtonSliderCombo(false);
  root->AddChild(copy);
  EXPECT_TRUE(copy->LoadXml(tag.get()));
  EXPECT_FLOAT_EQ(copy->GetHorizontalSlider()->fVal, 12);
  EXPECT_EQ(copy->ctControlType, 56);
}

// ---------------------------------------------------------------------------
// The tool-bar combo.

class ToolBarComboTest : public ComboTest {
 protected:
  RGUIButtonToolBarCombo* BarCombo(float x, float y, float w = 800, float h = 600) {
    root->SetSize(w, h);
    auto* combo = new RGUIButtonToolBarCombo(false);
    combo->SetPosition(x, y);
    combo->SetSize(60, 60);
    root->AddChild(combo);
    return combo;
  }
  std::vector<RGUIMenuItem> Items(int n) const {
    std::vector<RGUIMenuItem> items;
    for (int i = 0; i < n; ++i) {
      items.push_back(RGUIMenuItem::ConstructFromSpec(u"Icons/Simple/64x64/Save", u"", 100,
                                                      nullptr, true, true, u""));
    }
    return items;
  }
  // The bar's length along its axis (the animation target).
  static float Length(RGUIButtonToolBarCombo* combo) {
    const int side = combo->GetOpenSide();
    return side == 1 || side == 3 ? combo->GetHorizontalBar()->GetPreferredWidth()
                                  : combo->GetVerticalBar()->GetPreferredHeight();
  }
};

TEST_F(ToolBarComboTest, SideTable) {
  struct Case {
    const char* name;
    float x, y, rootW, rootH;
    int preferred;
    bool force;
    int side;
  };
  const Case cases[] = {
      {"preferred right fits", 100, 270, 800, 600, 3, false, 3},
      {"right screen edge: the left", 730, 270, 800, 600, 3, false, 1},
      {"forced right at the edge", 730, 270, 800, 600, 3, true, 3},
      {"preferred above fits", 400, 400, 800, 600, 0, false, 0},
      {"top edge: below", 400, 0, 800, 600, 0, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIButtonToolBarCombo* combo = BarCombo(c.x, c.y, c.rootW, c.rootH);
    combo->OpenToolBars(1, 2, target, c.preferred, 800, 600, Items(3), c.force, false, 1.0f);
    EXPECT_EQ(combo->GetOpenSide(), c.side);
    EXPECT_TRUE(combo->IsOpen());
    EXPECT_GT(Length(combo), 0);
    const bool across = c.side == 1 || c.side == 3;
    EXPECT_EQ(combo->GetHorizontalBar()->bVisible, across);
    EXPECT_EQ(combo->GetVerticalBar()->bVisible, !across);
    combo->CloseToolBars();
    EXPECT_FALSE(combo->GetOriginButton()->bVisible);
    combo->DeleteLater();
  }
}

TEST_F(ToolBarComboTest, NoRoomTakesTheRoomiestSideAndItsRoom) {
  // Rooms: left 50, right 30, above 40, below 20; ten items fit nowhere.
  RGUIButtonToolBarCombo* combo = BarCombo(50, 40, 140, 120);
  combo->OpenToolBars(1, 2, target, 3, 800, 600, Items(10), false, false, 1.0f);
  EXPECT_EQ(combo->GetOpenSide(), 1);
  EXPECT_FLOAT_EQ(Length(combo), 50);
  combo->CloseToolBars();
  combo->DeleteLater();
  // No room anywhere: no negative length.
  combo = BarCombo(0, 0, 60, 60);
  combo->OpenToolBars(1, 2, target, 2, 800, 600, Items(10), false, false, 1.0f);
  EXPECT_EQ(combo->GetOpenSide(), 1);
  EXPECT_FLOAT_EQ(Length(combo), 0);
}

TEST_F(ToolBarComboTest, ForwardsIdsAndCloses) {
  struct Case {
    int command;
    int sent;
  };
  for (const Case& c : {Case{100, 7}, Case{101, 8}}) {
    RGUIButtonToolBarCombo* combo = BarCombo(100, 270);
    combo->OpenToolBars(7, 8, target, 3, 800, 600, Items(2), false, false, 1.0f);
    target->commands.clear();
    EXPECT_TRUE(combo->OnCommand(c.command, combo->GetOriginButton(), nullptr, nullptr));
    EXPECT_EQ(target->commands, std::vector<int>{c.sent});
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_FALSE(combo->OnCommand(102, nullptr, nullptr, nullptr));
    combo->DeleteLater();
  }
  // An item's button reports to the combo, which forwards the first id.
  RGUIButtonToolBarCombo* combo = BarCombo(100, 270);
  combo->OpenToolBars(7, 8, target, 3, 800, 600, Items(2), false, false, 1.0f);
  target->commands.clear();
  RGUIToolBar* bar = combo->GetHorizontalBar();
  EXPECT_TRUE(bar->OnCommand(100, bar->GetButton(1), nullptr, nullptr));
  EXPECT_EQ(target->commands, std::vector<int>{7});
}

TEST_F(ToolBarComboTest, APressOnTheComboGoesToTheOriginButton) {
  RGUIButtonToolBarCombo* combo = BarCombo(100, 270);
  combo->OpenToolBars(7, 8, target, 3, 800, 600, Items(2), false, true, 1.0f);
  target->commands.clear();
  Press(130, 300);
  Release(130, 300);
  RInput::DeliverQueuedMessages();
  // The origin's click reaches the combo as 100: closed, the first id sent.
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_EQ(target->commands, std::vector<int>{7});
}

TEST_F(ToolBarComboTest, OutsidePressAndScreenResize) {
  RGUIButtonToolBarCombo* combo = BarCombo(100, 270);
  combo->OpenToolBars(7, 8, target, 3, 800, 600, Items(2), false, true, 1.0f);
  target->commands.clear();
  Press(700, 50);
  EXPECT_FALSE(combo->IsOpen());
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(target->commands, std::vector<int>{7});

  // Without close-on-outside the press leaves it open.
  combo->OpenToolBars(7, 8, target, 3, 800, 600, Items(2), false, false, 1.0f);
  Press(700, 50);
  EXPECT_TRUE(combo->IsOpen());
  // A resized screen closes it at the next update.
  combo->Update();
  EXPECT_TRUE(combo->IsOpen());
  SetScreenRect({0, 0, 500, 700});
  combo->Update();
  EXPECT_FALSE(combo->IsOpen());
}

TEST_F(ToolBarComboTest, SavesHorizontalBarBeforeVertical) {
  RGUIButtonToolBarCombo* combo = BarCombo(100, 270);
  std::unique_ptr<RXMLTag> tag(combo->SaveXml());
  ASSERT_NE(tag, nullptr);
  int h = -1, v = -1;
  for (uint32_t i = 0; i < tag->GetChildCount(); ++i) {
    if (tag->GetChildAt(i)->GetName() == u"pToolBarH") h = int(i);
    if (tag->GetChildAt(i)->GetName() == u"pToolBarV") v = int(i);
  }
  ASSERT_GE(h, 0);
  EXPECT_GT(v, h);
  // An element without the bars keeps them as they were.
  RGUIToolBar* before = combo->GetHorizontalBar();
  RXMLTag plain(u"ButtonToolBarCombo");
  EXPECT_TRUE(combo->LoadXml(&plain));
  EXPECT_EQ(combo->GetHorizontalBar(), before);
  // The factory makes both combos.
  for (int type : {56, 57}) {
    RGUIControl* made = CreateControlByType(type, true);
    ASSERT_NE(made, nullptr) << type;
    EXPECT_EQ(made->ctControlType, type);
    RGUIControl* clone = RGUIControl::Clone(made);
    EXPECT_NE(clone, nullptr) << type;
    if (clone) clone->DeleteLater();
    made->DeleteLater();
  }
}

}  // namespace

namespace {

// A row of the composite families for a class of an earlier unit: hiding
// the app bar hides its background shape's paths with it.
TEST_F(ComboTest, AppBarHidesItsBackgroundShape) {
  RGUIControl* made = CreateControlByType(74, true);
  ASSERT_NE(made, nullptr);
  root->AddChild(made);
  auto* bar = static_cast<RGUIAppBar*>(made);
  bar->SetVisible(false);
  EXPECT_FALSE(bar->background.pathFill.IsVisible());
  EXPECT_FALSE(bar->background.pathFrame.IsVisible());
  bar->SetVisible(true);
  EXPECT_TRUE(bar->background.pathFill.IsVisible());
}

}  // namespace
