// Screenshots per skin (Day and Night) of the tab bar in a row and in a
// column with the selection indicator, the title, navigation and corner
// bars laid out by themselves, and a page flipper caught half-way through
// a slide; probed for the indicator's colour, the bars' backgrounds and
// both pages showing at once. A tab bar's indicator stands under its tab
// in the bar's first drawn frame and glides only to a tab chosen later.
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGUIView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RGUIPageFlipper.h"
#include "gui/widgets/RGUITabBar.h"
#include "gui/widgets/RGUITitleToolBar.h"
#include "support/SheetHarness.h"

namespace {

using ImageProbe::Picture;

RRectF ScreenOf(RGUIControl* c) { return c->GetScreenRect(true, false); }

// The indicator is no child: its place is in the bar's content frame.
RRectF IndicatorOf(RGUITabBar* bar) {
  const RRectF b = ScreenOf(bar);
  const RGUIView* v = bar->GetIndicator();
  const float x = b.left + bar->GetContentOffsetX() + v->iRelativeX;
  const float y = b.top + bar->GetContentOffsetY() + v->iRelativeY;
  return {y, x, y + v->iHeight, x + v->iWidth};
}

class TabsSheetTest : public SheetHarness {
 protected:
  void SetUp() override {
    SheetHarness::SetUp();
    InstallGuiContent();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      for (int c = 0; c < root->GetChildCount(); ++c) root->GetChild(c)->Tick();
    }
  }
  std::vector<RGUIMenuItem> Icons(int n, RInput* target) {
    const char16_t* icons[] = {u"Icons/Simple/64x64/Search", u"Icons/Simple/64x64/Sort",
                               u"Icons/Simple/64x64/Menu", u"Icons/Simple/64x64/Save"};
    std::vector<RGUIMenuItem> list;
    for (int i = 0; i < n; ++i) {
      list.push_back(
          RGUIMenuItem::ConstructFromSpec(icons[i % 4], u"", 9, target, true, true, u""));
    }
    return list;
  }
  // Four tabs in a row at the sheet's top left, one of them selected.
  RGUITabBar* RowOfTabs(RInput* target, int selected) {
    auto* row = new RGUITabBar(true);
    row->SetPosition(20, 20);
    row->SetSize(600, 50);
    for (const char16_t* t : {u"Local", u"Cloud", u"Recent", u"Shared"}) {
      row->InsertItem(u"", t, 1, target, true, true, u"", u"", -1);
    }
    row->SelectItem(selected);
    row->SetFade(false);
    root->AddChild(row);
    return row;
  }
  RGUIView* Page(const RColorRGBA& colour) {
    auto* page = new RGUIView(true);
    page->backShape.SetType(RGUIShape::kRect);
    page->backShape.SetBackColor(colour);
    page->backShape.SetFrameColor(colour);
    page->SetFade(false);
    return page;
  }
};

TEST_F(TabsSheetTest, TabsBarsAndAFlipPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    auto* receiver = new TestControl();
    root->AddChild(receiver);
    RGUITabBar* row = RowOfTabs(receiver, 1);

    auto* column = new RGUITabBar(true);
    column->SetPosition(20, 100);
    column->SetSize(90, 400);
    for (int i = 0; i < 3; ++i) column->InsertMenuItem(Icons(3, receiver)[i], -1);
    column->SelectItem(2);
    column->SetFade(false);
    root->AddChild(column);

    auto* title = new RGUITitleToolBar(true);
    title->SetPosition(140, 100);
    title->SetSize(480, 70);
    title->SetBackgroundColor(SkinMenu());
    static_cast<RGUIImageView*>(title->GetImage())->SetResourceImage(u"App/ToolBarIcon");
    title->GetTitle()->SetText(u"Title bar");
    title->GetTitle()->SetTextColor(SkinText());
    title->GetToolBar()->SetItems(Icons(2, receiver));
    title->SetFade(false);
    root->AddChild(title);

    auto* nav = new RGUINavigationToolBar(true);
    nav->SetPosition(140, 190);
    nav->SetSize(480, 50);
    nav->SetBackgroundColor(SkinAccent());
    nav->GetTitle()->SetText(u"Navigation");
    nav->GetTitle()->SetTextColor(SkinOnAccent());
    nav->GetToolBar(0)->SetItems(Icons(1, receiver));
    nav->GetToolBar(2)->SetItems(Icons(2, receiver));
    for (int i = 0; i < 3; ++i) nav->GetToolBar(i)->SetIconColor(SkinOnAccent());
    nav->SetFade(false);
    root->AddChild(nav);

    auto* corner = new RGUICornerToolBar(true);
    corner->SetPosition(140, 270);
    corner->SetSize(480, 400);
    corner->SetCorner(3);
    corner->SetCornerSize(60);
    corner->SetExpanded(true);
    corner->GetHorizontalBar()->SetItems(Icons(5, receiver));
    corner->GetVerticalBar()->SetItems(Icons(2, receiver));
    corner->SetFade(false);
    root->AddChild(corner);

    auto* flipper = new RGUIPageFlipper(true);
    flipper->SetPosition(660, 20);
    flipper->SetSize(300, 400);
    RGUIView* first = Page(RColorRGBA(200, 60, 60, 255));
    RGUIView* second = Page(RColorRGBA(60, 140, 60, 255));
    flipper->AddPage(first);
    flipper->AddPage(second);
    flipper->SetCurrentPage(0);
    root->AddChild(flipper);

    Frames(120);
    // The flip to the second page, caught while the first page slides out.
    flipper->SetCurrentPage(1);
    Frames(1);
    for (int i = 0; i < 30 && first->iRelativeX > -150; ++i) {
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      flipper->Tick();
    }
    const float firstX = first->iRelativeX;
    ASSERT_LT(firstX, -5);
    ASSERT_GT(firstX, -305);

    // Enough frames for the fades and the text uploads; the pages stand still.
    const Picture p = DrawSheet({}, 12);
    Save(p, "TabsBarsFlip_" + name);

    // The indicators in skin colour 10 under the selected tab and beside it.
    const RColorRGBA ten = RGUIColorManager::GetInstance().GetColor(10);
    EXPECT_GT(CountNear(p, IndicatorOf(row), ten, 30), 300);
    const RRectF rowTab = ScreenOf(row->GetChild(1));
    EXPECT_GT(CountNear(p, {rowTab.bottom - 3, rowTab.left, rowTab.bottom, rowTab.right}, ten, 30),
              100);
    EXPECT_GT(CountNear(p, IndicatorOf(column), ten, 30), 100);
    EXPECT_GT(CountNear(p, ScreenOf(title), SkinMenu(), 6), 0.3 * 480 * 70);
    EXPECT_GT(CountNear(p, ScreenOf(nav), SkinAccent(), 6), 0.3 * 480 * 50);
    EXPECT_GT(CountNear(p, ScreenOf(nav->GetTitle()), SkinOnAccent(), 40), 50);
    // Both pages show: the first on top at its left, the second beyond it;
    // nothing of the pages outside the flipper.
    const RRectF fr = ScreenOf(flipper);
    const float split = fr.left + 300 + firstX;
    EXPECT_GT(CountNear(p, {fr.top + 100, fr.left, fr.bottom, split - 2}, {200, 60, 60, 255}, 8),
              1000);
    EXPECT_GT(CountNear(p, {fr.top + 100, split + 12, fr.bottom, fr.right}, {60, 140, 60, 255}, 8),
              1000);
    EXPECT_EQ(CountNear(p, {fr.top, fr.left - 20, fr.bottom, fr.left}, {200, 60, 60, 255}, 8), 0);
  }
}

TEST_F(TabsSheetTest, TheIndicatorStandsAtItsTabInTheFirstFrameAndGlidesAfter) {
  NewRoot();
  auto* receiver = new TestControl();
  root->AddChild(receiver);
  RGUITabBar* bar = RowOfTabs(receiver, 2);
  // One tick lays the bar out; its first frame shows the indicator in place.
  Frames(1);
  const RGUIView* indicator = bar->GetIndicator();
  RGUIControl* third = bar->GetChild(2);
  EXPECT_EQ(indicator->iRelativeX, third->iRelativeX);
  EXPECT_EQ(indicator->iWidth, third->iWidth);
  const Picture p = DrawSheet();
  Save(p, "TabIndicatorFirstFrame");
  const RColorRGBA ten = RGUIColorManager::GetInstance().GetColor(10);
  const RRectF tab = ScreenOf(third);
  EXPECT_GT(CountNear(p, {tab.bottom - 3, tab.left, tab.bottom, tab.right}, ten, 30), 100);
  // Once shown, it glides to a tab chosen later: not there a frame on.
  const float before = indicator->iRelativeX;
  bar->SelectItem(0);
  Frames(1);
  EXPECT_LT(indicator->iRelativeX, before);
  EXPECT_GT(indicator->iRelativeX, bar->GetChild(0)->iRelativeX);
  Frames(120);
  EXPECT_EQ(indicator->iRelativeX, bar->GetChild(0)->iRelativeX);
  EXPECT_EQ(indicator->iWidth, bar->GetChild(0)->iWidth);
}

}  // namespace
