// The home screen drawn at 1200 x 800 in both skins, with each of its
// three menus open: the app bar with its title and buttons over the
// library's background, pictures for a person to look at.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/RMain.h"
#include "app/VevoMapView.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/widgets/RGUIAppBar.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIToolBar.h"
#include "support/SheetHarness.h"

namespace {

class HomeScreenSheet : public SheetHarness {
 protected:
  HomeScreenSheet() {
    sheetWidth = 1200;
    sheetHeight = 800;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallAllHooks();
    InstallGuiContent();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ScrollBars/Mobile", u"GUI/ScrollBars/Default"}));
    ASSERT_TRUE(RFont::EnsureFamilyLoaded(u"SpinCycle"));
    NewRoot();
    testApp = std::make_unique<TestApp>();
    testApp->MarkStarted();
  }
  void TearDown() override {
    RGUIContextMenu::CloseAllContextMenus();
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    testApp->ClearView();
    testApp.reset();
    SheetHarness::TearDown();
  }
  VevoMapView* Build() {
    testApp->AttachView();
    VevoMapView* view = testApp->GetView();
    Settle(view);
    return view;
  }
  // Frames until menus have grown open, as the frame tick runs them.
  void Settle(VevoMapView* view) {
    for (int i = 0; i < 40; ++i) {
      ProcessTopLayerQueue();
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      view->Tick();
      RInput::DeliverQueuedMessages();
    }
  }
  ImageProbe::Picture Draw(VevoMapView* view) {
    std::vector<RGUIControl*> layer = {view};
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c) && c->bVisible) layer.push_back(c);
    }
    return DrawSheet(layer, 15);
  }
  static RRectF ScreenRectOf(RGUIControl* c) { return c->GetScreenRect(true, false); }

  std::unique_ptr<TestApp> testApp;
};

TEST_F(HomeScreenSheet, BarTitleButtonsAndBackgroundPerSkin) {
  struct Case {
    const char16_t* skin;
    RColorRGBA background;
  };
  const Case cases[] = {{u"Day", {255, 255, 255, 255}}, {u"Night", {10, 10, 10, 255}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(RStringUtils::ToUTF8(c.skin));
    RGUIColorManager::GetInstance().SetSkin(c.skin);
    VevoMapView* view = Build();
    ApplySkinToAllViews();
    const ImageProbe::Picture p = Draw(view);
    Save(p, "HomeScreen_" + RStringUtils::ToUTF8(c.skin));

    // Below the bar the empty library leaves the view's background on
    // both sides of its centred "New Map".
    for (const RRectF& beside : {RRectF{200, 100, 700, 450}, RRectF{200, 750, 700, 1100}})
      EXPECT_EQ(CountNear(p, beside, c.background, 2), 500 * 350);

    RGUIAppBar* bar = view->GetAppBar();
    ASSERT_EQ(bar->GetMenuBar()->GetItemCount(), 5);
    EXPECT_EQ(std::u16string(bar->GetTitle()->GetText()), u" Tarlen");
    EXPECT_EQ(bar->GetTitle()->GetFontStyleInfo().fontName, u"SpinCycle");
    const RColorRGBA icon = RGUIColorManager::GetInstance().GetColor(RSkinColors::kOnAccent);
    const RColorRGBA accent = RGUIColorManager::GetInstance().GetColor(RSkinColors::kAccent);
    for (int i = 0; i < 5; ++i) {
      const RRectF r = ScreenRectOf(bar->GetMenuBar()->GetButton(i));
      // Thin anti-aliased strokes: near the icon colour rather than exact.
      EXPECT_GT(CountNear(p, r, icon, 90), 2) << "button " << i;
      EXPECT_GT(CountNear(p, r, accent, 8), 20) << "button " << i;
    }
    // The title's letters in the icon colour on the bar.
    EXPECT_GT(CountNear(p, ScreenRectOf(bar->GetTitle()), icon, 60), 100);
    testApp->ClearView();
  }
}

TEST_F(HomeScreenSheet, ASmallScreenHasNoSettingsButton) {
  SetDpi(240, 240);  // 1200 x 800 is under 1000 units across at 240 dpi
  VevoMapView* view = Build();
  EXPECT_EQ(view->GetAppBar()->GetMenuBar()->GetItemCount(), 4);
}

TEST_F(HomeScreenSheet, EachMenuOpenPerSkin) {
  struct Case {
    const char* name;
    int command;
    int button;  // the anchor: the settings or the main-menu button
    int entries;
  };
  const Case cases[] = {{"Main", 122, 4, 6}, {"Settings", 104, 3, 7}, {"Help", 400, 4, 8}};
  for (const char16_t* skin : {u"Day", u"Night"}) {
    RGUIColorManager::GetInstance().SetSkin(skin);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      VevoMapView* view = Build();
      RGUIButton* anchor = view->GetAppBar()->GetMenuBar()->GetButton(c.button);
      // Where the click that opened it was.
      const RRectF r = ScreenRectOf(anchor);
      SetLastPointerPosition((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      ASSERT_TRUE(view->OnCommand(c.command, anchor, nullptr, nullptr));
      Settle(view);
      RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
      ASSERT_NE(menu, nullptr);
      EXPECT_EQ(menu->GetMenuItemCount(), c.entries);
      const ImageProbe::Picture p = Draw(view);
      Save(p, std::string("HomeScreen_") + c.name + "Menu_" + RStringUtils::ToUTF8(skin));
      RGUIContextMenu::CloseAllContextMenus();
      Settle(view);
      testApp->ClearView();
      for (int i = 0; i < 4; ++i) DeleteQueuedControls();
    }
  }
}

}  // namespace
