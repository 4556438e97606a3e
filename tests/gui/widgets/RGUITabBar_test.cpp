// The tab bar: equal tab lengths bounded by the screen class and centred by
// the content margin, in a row or a column; turning to portrait; the
// selection indicator on the side away from the parent's near edge,
// gliding to a tab clicked through the input ring; no tabs; and the
// layouts of the corner, navigation and title bars.
#include <algorithm>
#include <string>

#include "gui/content/RGUIView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RGUITabBar.h"
#include "gui/widgets/RGUITitleToolBar.h"
#include "gui/widgets/WidgetTestSupport.h"

namespace {

// Opens the content margins to the tests.
class TabBarProbe : public RGUITabBar {
 public:
  using RGUITabBar::RGUITabBar;
  using RGUITabBar::fContentMarginX;
  using RGUITabBar::fContentMarginY;
};

class TabBarTest : public WidgetTest {
 protected:
  // Tab i sends command 10 + i and is appended by the index -1. The bar is not ticked here, so a
  // test can still set the screen or the selection before the first layout.
  TabBarProbe* AddTabs(float w, float h, int tabs) {
    auto* bar = new TabBarProbe(false);
    bar->SetPosition(0, 0);
    bar->SetSize(w, h);
    root->AddChild(bar);
    for (int i = 0; i < tabs; ++i) {
      bar->InsertItem(u"", u"T" + std::u16string(1, u'a' + i), 10 + i, receiver, true, true, u"",
                      u"", -1);
    }
    return bar;
  }
  // The clock has to move with each Tick, since the glide runs on time: 60 frames make 960 ms.
  void Frames(RGUIControl* control, int n) {
    for (int i = 0; i < n; ++i) {
      AdvanceClock(16);
      control->Tick();
    }
  }
};

// An equal share of the bar is limited at both ends. Three tabs would get 200 each and are cut to
// 150, leaving (600 - 450) / 2 = 75 as margin. Twelve would get 50 and are raised to 60, or 120 on
// the large screen; they overflow, so the margin is 0. In the column of four, 150 is cut to 100
// and the margin is 100.
TEST_F(TabBarTest, TabLengthsAndMarginsFollowTheBarAndTheScreen) {
  const struct {
    float w, h;
    int tabs;
    bool largeScreen;
    float minWidth, minHeight, marginX, marginY;
  } cases[] = {
      {600, 40, 3, false, 150, 0, 75, 0},
      {600, 40, 12, false, 60, 0, 0, 0},
      {600, 40, 3, true, 150, 0, 75, 0},
      {600, 40, 12, true, 120, 0, 0, 0},
      {80, 600, 10, true, 0, 90, 0, 0},
      {80, 600, 10, false, 0, 60, 0, 0},
      {80, 600, 4, false, 0, 100, 0, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.tabs << " " << c.largeScreen);
    // The screen class decides the lower bound, so the screen must be set before the bar's first
    // Tick.
    SetScreenRect(c.largeScreen ? RRectF{0, 0, 600, 800} : RRectF{0, 0, 400, 600});
    TabBarProbe* bar = AddTabs(c.w, c.h, c.tabs);
    bar->Tick();
    EXPECT_EQ(bar->fMinItemWidth, c.minWidth);
    EXPECT_EQ(bar->fMinItemHeight, c.minHeight);
    EXPECT_FLOAT_EQ(bar->fContentMarginX, c.marginX);
    EXPECT_FLOAT_EQ(bar->fContentMarginY, c.marginY);
    // The longer side decides the direction, and scrolling is allowed along that side only.
    const bool column = c.h > c.w;
    EXPECT_EQ(bar->orientation, column ? 1 : 0);
    EXPECT_EQ(bar->GetAllowHorizontalScroll(), !column);
    EXPECT_EQ(bar->GetAllowVerticalScroll(), column);
    for (int i = 0; i < c.tabs; ++i) {
      RGUIControl* tab = bar->GetChild(i);
      if (column) {
        // A column's item is never shorter than the bar is wide.
        EXPECT_EQ(tab->iHeight, std::max(c.minHeight, c.w)) << i;
      } else {
        EXPECT_EQ(tab->iWidth, c.minWidth) << i;
      }
    }
    bar->DeleteLater();
  }
}

// Twelve tabs at the small screen's lower bound of 60 need 720 units, 120 more than the bar has.
TEST_F(TabBarTest, ARowThatOverflowsScrolls) {
  SetScreenRect({0, 0, 400, 600});
  TabBarProbe* bar = AddTabs(600, 40, 12);
  bar->Tick();
  RGUIControl* last = bar->GetChild(11);
  EXPECT_GT(last->iRelativeX + last->iWidth, 600);
  EXPECT_TRUE(bar->GetAllowHorizontalScroll());
}

TEST_F(TabBarTest, TheIndicatorGlidesToTheClickedTab) {
  SetScreenRect({0, 0, 400, 600});
  TabBarProbe* bar = AddTabs(600, 40, 3);
  bar->SetPosition(0, 100);
  bar->SelectItem(0);
  // Lets the indicator finish its first glide, so that the positions below are at rest.
  Frames(bar, 60);
  RGUIView* indicator = bar->GetIndicator();
  ASSERT_NE(indicator, nullptr);
  // The bar is nearer the parent's top edge: the indicator sits at its bottom.
  EXPECT_EQ(indicator->iRelativeY, 40 - 3);
  EXPECT_EQ(indicator->iHeight, 3);
  EXPECT_EQ(indicator->iRelativeX, bar->GetChild(0)->iRelativeX);
  EXPECT_EQ(indicator->iWidth, 150);
  // A click on the third tab through the input ring selects it and
  // delivers its command; the indicator glides there.
  RGUIControl* third = bar->GetChild(2);
  // A tab's position is in the bar's scrolled content, so the scroll offset is taken off to get
  // the screen x; 75 is half of the 150-unit tab. The y of 120 is the middle of the bar, 100 + 20.
  const float x = third->iRelativeX + 75 - bar->GetContentOffsetX();
  Press(x, 120);
  Release(x, 120);
  // The release only queues the tab's command; without this call neither the selection nor the
  // receiver would have seen it yet.
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(bar->GetSelectedIndex(), 2);
  ASSERT_FALSE(receiver->received.empty());
  EXPECT_EQ(receiver->received.back().id, 12);
  bar->Tick();
  // After a single Tick only the target is certain to be the third tab. The indicator's own
  // position is compared once the glide has had its time.
  EXPECT_EQ(indicator->GetTargetX(), third->iRelativeX);
  Frames(bar, 60);
  EXPECT_EQ(indicator->iRelativeX, third->iRelativeX);
  // Near the parent's bottom edge the indicator moves to the top.
  bar->SetPosition(0, 600 - 40);
  // The bar's size is unchanged, but the indicator's side depends on where the bar stands in its
  // parent, so a new layout is asked for explicitly.
  bar->InvalidateAll(false);
  bar->Tick();
  EXPECT_EQ(indicator->iRelativeY, 0);
}

// The same bar is turned, so whatever the row had set must be replaced: direction, scrolling and
// the indicator's shape. Its thickness of 3 moves from the height to the width. The expected
// lengths come from the tab itself, so the screen class does not matter.
TEST_F(TabBarTest, TurningToPortraitMakesAColumnWithTheIndicatorAtTheSide) {
  TabBarProbe* bar = AddTabs(600, 40, 3);
  bar->SelectItem(1);
  Frames(bar, 30);
  bar->SetSize(40, 600);
  Frames(bar, 60);
  EXPECT_EQ(bar->orientation, 1);
  EXPECT_TRUE(bar->GetAllowVerticalScroll());
  EXPECT_FALSE(bar->GetAllowHorizontalScroll());
  RGUIView* indicator = bar->GetIndicator();
  EXPECT_EQ(indicator->iWidth, 3);
  // The bar stands at the parent's left edge, so the indicator takes the right side: 40 - 3 = 37.
  EXPECT_EQ(indicator->iRelativeX, 40 - 3);
  EXPECT_EQ(indicator->iRelativeY, bar->GetChild(1)->iRelativeY);
  EXPECT_EQ(indicator->iHeight, bar->GetChild(1)->iHeight);
}

// With no tabs there is no count to divide the bar's length by and no selected tab to take a size
// from; the layout must still run.
TEST_F(TabBarTest, WithoutTabsTheIndicatorShrinksToNothing) {
  TabBarProbe* bar = AddTabs(600, 40, 0);
  Frames(bar, 5);
  EXPECT_EQ(bar->GetIndicator()->iWidth, 0);
  EXPECT_EQ(bar->GetIndicator()->iHeight, 0);
  EXPECT_EQ(bar->ctControlType, 75);
}

TEST_F(TabBarTest, CornerBarItemTextChangesOnlyAnItemThatExistsAndDiffers) {
  auto* corner = new RGUICornerToolBar(false);
  root->AddChild(corner);
  RGUIToolBar* hb = corner->GetHorizontalBar();
  hb->InsertItem(u"", u"Add", 1, receiver, true, true, u"", u"", -1);
  hb->InsertItem(u"", u"Group", 2, receiver, true, true, u"", u"", -1);
  struct Step {
    int index;
    const char16_t* text;
    bool relayout;
  };
  // The second step repeats the text just set, and the last two use the count itself and a
  // negative index, so only the first may ask for a layout.
  const Step steps[] = {{1, u"Ungroup", true}, {1, u"Ungroup", false}, {2, u"Ungroup", false},
                        {-1, u"Ungroup", false}};
  for (const Step& step : steps) {
    // Cleared before each step, so the flag shows what that step alone did.
    hb->bNeedsLayout = false;
    corner->SetItemText(step.index, step.text);
    EXPECT_EQ(hb->bNeedsLayout, step.relayout) << step.index;
  }
  EXPECT_EQ(std::u16string(hb->GetChild(0)->GetText()), u"Add");
  EXPECT_EQ(std::u16string(hb->GetChild(1)->GetText()), u"Ungroup");
}

TEST_F(TabBarTest, CornerBarFitsItsBarsAroundTheCorner) {
  auto* corner = new RGUICornerToolBar(false);
  root->AddChild(corner);
  RGUIToolBar* hb = corner->GetHorizontalBar();
  RGUIToolBar* vb = corner->GetVerticalBar();
  for (const char16_t* text : {u"Alpha", u"Beta", u"Gamma", u"Delta"}) {
    hb->InsertItem(u"", text, 1, receiver, true, true, u"", u"", -1);
  }
  vb->InsertItem(u"", u"One", 2, receiver, true, true, u"", u"", -1);
  const float c = 50;
  const float m = 15;
  // The bars share one square of side c at the corner, and m is the extra room in the whole
  // control's width and height.
  corner->SetCornerSize(c);
  corner->SetCorner(3);
  corner->SetExpanded(true);
  corner->Tick();
  for (int i = 0; i < 60; ++i) corner->Tick();
  // Each bar is measured with c as its thickness, the same as in the corner, so these lengths can
  // be compared with the laid-out ones.
  const float w = hb->MeasureItemsWidth(hb->iWidth, c);
  const float h = vb->MeasureChildrenHeight(c, vb->iHeight);
  // The formulas below hold only when the horizontal bar is the longer one and takes the corner
  // square. Four captions against one ensure that.
  ASSERT_GT(w, h);
  EXPECT_TRUE(corner->HorizontalWins());
  EXPECT_FLOAT_EQ(corner->iWidth, w + m);
  EXPECT_FLOAT_EQ(corner->iHeight, c + h + m);
  // The horizontal bar runs along the bottom into the corner; the vertical
  // bar stands above it.
  const float W = corner->iWidth - m;
  // Without the margin, the horizontal bar's right end is at W and its bottom at H. The vertical
  // bar ends c higher, where the corner square begins.
  const float H = corner->iHeight - m;
  EXPECT_FLOAT_EQ(hb->iHeight, c);
  EXPECT_FLOAT_EQ(hb->iWidth, w);
  EXPECT_FLOAT_EQ(hb->iRelativeX, W - w);
  EXPECT_FLOAT_EQ(hb->iRelativeY, H - c);
  EXPECT_FLOAT_EQ(vb->iRelativeX, W - c);
  EXPECT_FLOAT_EQ(vb->iRelativeY, H - vb->iHeight - c);
  // The corner square is already part of w but not of h. Counting it therefore adds c to the
  // height, and leaving it out takes c from the width.
  const RPointF with = corner->GetExtentWithCorner();
  EXPECT_FLOAT_EQ(with.x, w);
  EXPECT_FLOAT_EQ(with.y, h + c);
  const RPointF without = corner->GetExtentWithoutCorner();
  EXPECT_FLOAT_EQ(without.x, w - c);
  EXPECT_FLOAT_EQ(without.y, h);
}

TEST_F(TabBarTest, NavigationBarShowsItsTitleInTheEmptyCentre) {
  auto* nav = new RGUINavigationToolBar(false);
  root->AddChild(nav);
  nav->SetSize(600, 60);
  nav->GetToolBar(0)->InsertItem(u"", u"Back", 1, receiver, true, true, u"", u"", -1);
  nav->GetToolBar(2)->InsertItem(u"", u"Done", 2, receiver, true, true, u"", u"", -1);
  nav->GetTitle()->SetText(
      u"A very long title that is much wider than a third of the whole bar here");
  // The title's own layout comes first, because the navigation bar sizes it from its text.
  nav->GetTitle()->Update();
  nav->Update();
  // A copy, taken at the wide size and used again after the bar is turned; the check at the end
  // assumes that the margins stay the same.
  const RRectF mg = *nav->GetMargins();
  const float A = 600 - (mg.left + mg.right);
  RGUIStaticText* title = nav->GetTitle();
  EXPECT_TRUE(title->bVisible);
  EXPECT_LE(title->iWidth, A / 3 + 0.01f);
  EXPECT_GT(title->iWidth, 0);
  // The title is centred on the whole bar, not on the gap left between the leading and trailing
  // bars.
  EXPECT_FLOAT_EQ(title->iRelativeX, (600 - title->iWidth) / 2);
  EXPECT_FLOAT_EQ(nav->GetToolBar(0)->iRelativeX, mg.left);
  RGUIToolBar* trail = nav->GetToolBar(2);
  EXPECT_FLOAT_EQ(trail->iRelativeX, 600 - (mg.right + trail->iWidth));
  // With a centre bar the title hides.
  nav->GetToolBar(1)->InsertItem(u"", u"Mid", 3, receiver, true, true, u"", u"", -1);
  nav->Update();
  EXPECT_FALSE(title->bVisible);
  // Upright: a column, the centre bar 4 top margins below the leading bar.
  nav->SetSize(80, 600);
  nav->Update();
  EXPECT_EQ(nav->GetToolBar(1)->orientation, 1);
  EXPECT_FLOAT_EQ(nav->GetToolBar(1)->iRelativeY, 4 * mg.top + nav->GetToolBar(0)->iHeight);
}

TEST_F(TabBarTest, TitleBarWithoutPictureStartsTheTitleAtTheMargin) {
  auto* bar = new RGUITitleToolBar(false);
  root->AddChild(bar);
  bar->SetSize(500, 50);
  bar->GetTitle()->SetText(u"Title");
  bar->GetTitle()->Update();
  bar->Update();
  // The margin behind all the numbers below: the title is 50 - 22 = 28 high and 500 - 10 = 490
  // wide while the tool bar is empty.
  const float d = 5;
  EXPECT_FLOAT_EQ(bar->GetTitle()->iRelativeX, d);
  EXPECT_FLOAT_EQ(bar->GetTitle()->iHeight, 50 - (4 * d + 2));
  EXPECT_FLOAT_EQ(bar->GetTitle()->iWidth, 500 - 2 * d);
  // The first item makes the tool bar claim room: the title drops to half, 245, and the tools end
  // at 495 with a height of 40.
  bar->GetToolBar()->InsertItem(u"", u"Go", 1, receiver, true, true, u"", u"", -1);
  bar->Update();
  RGUIToolBar* tools = bar->GetToolBar();
  EXPECT_FLOAT_EQ(bar->GetTitle()->iWidth, (500 - 2 * d) / 2);
  EXPECT_FLOAT_EQ(tools->iRelativeX + tools->iWidth, 500 - d);
  EXPECT_FLOAT_EQ(tools->iHeight, 50 - 2 * d);
}

}  // namespace
