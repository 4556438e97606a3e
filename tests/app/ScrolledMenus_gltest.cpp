// Menus and panels long enough to scroll, on a 400 x 300 screen. The mouse
// wheel as the window reports it: the program's cursor and scroll callbacks,
// the records through the input ring and the application's routing, to the
// control under the pointer (a panel, the settings menu and the language
// dialog's list scroll). The scroll bar drawn within its list, per skin.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "app/RMain.h"
#include "app/RWindowCallbacks.h"
#include "app/VevoMapView.h"
#include "gui/content/RGUIListView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUILangSelectionDlg.h"
#include "support/SheetHarness.h"

namespace {

class ScrolledMenuSheet : public SheetHarness {
 protected:
  ScrolledMenuSheet() {
    sheetWidth = 400;
    sheetHeight = 300;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallAllHooks();
    InstallGuiContent();
    ASSERT_TRUE(RAnimation::LoadAnimations(
        {u"GUI/ScrollBars/Mobile", u"GUI/ScrollBars/Default", u"GUI/ListViews/White"}));
    NewRoot();
    testApp = std::make_unique<TestApp>();
    testApp->MarkStarted();
    testApp->AttachView();
    view = testApp->GetView();
    app.onEvent = [this](const RInputEvent& event) { testApp->HandleInputEvent(&event); };
    // The pointer's own window, shown and focused so that the pointer can
    // be placed in it; the drawing stays in the fixture's context.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
    glfwWindowHint(GLFW_FOCUSED, GLFW_TRUE);
    pointer = glfwCreateWindow(sheetWidth, sheetHeight, "Tarlen wheel test", nullptr, nullptr);
    glfwDefaultWindowHints();
    ASSERT_NE(pointer, nullptr);
    glfwFocusWindow(pointer);
    ASSERT_EQ(glfwGetWindowAttrib(pointer, GLFW_FOCUSED), GLFW_TRUE);
    Frames(10);
  }
  void TearDown() override {
    app.onEvent = nullptr;
    if (pointer) glfwDestroyWindow(pointer);
    RGUIContextMenu::CloseAllContextMenus();
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    testApp->ClearView();
    testApp.reset();
    SheetHarness::TearDown();
  }

  // Frames as the frame tick runs them.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      ProcessTopLayerQueue();
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      view->Update();
      view->Tick();
      RInput::DispatchPending(&app);
    }
  }

  // The pointer moved to (x, y), then the wheel turned by `notches` (negative:
  // toward the user), each through the callbacks the program installs.
  void Wheel(float x, float y, double notches) {
    glfwSetCursorPos(pointer, x, y);
    Main_OnCursorPos(pointer, x, y);
    Main_OnScroll(pointer, 0, notches);
    RInput::DispatchPending(&app);
    Frames(30);
  }

  std::unique_ptr<TestApp> testApp;
  VevoMapView* view = nullptr;
  GLFWwindow* pointer = nullptr;
};

TEST_F(ScrolledMenuSheet, APanelUnderThePointerScrolls) {
  auto* panel = new RGUIPanel(true);
  panel->SetPosition(50, 40);
  panel->SetSize(200, 150);
  auto* content = new TestControl();
  content->SetSize(200, 900);
  panel->AddChild(content);
  AddToTopLayer(panel);
  Frames(10);
  ASSERT_TRUE(panel->CanScrollVertically());
  ASSERT_FLOAT_EQ(panel->GetVerticalScrollPosition(), 0);

  Wheel(150, 100, -1);
  const float down = panel->GetVerticalScrollPosition();
  EXPECT_GT(down, 0);
  Wheel(150, 100, 1);
  EXPECT_LT(panel->GetVerticalScrollPosition(), down);
  // Beside the panel the wheel leaves it alone.
  Wheel(150, 100, -1);
  const float kept = panel->GetVerticalScrollPosition();
  Wheel(350, 250, -1);
  EXPECT_FLOAT_EQ(panel->GetVerticalScrollPosition(), kept);
}

struct ListCase {
  const char* name;
  // Opens the menu; the menu holds the list that scrolls.
  std::function<void(VevoMapView*)> open;
};

TEST_F(ScrolledMenuSheet, AScrolledMenuListUnderThePointerScrolls) {
  const ListCase cases[] = {
      {"settings menu",
       [](VevoMapView* v) {
         SetLastPointerPosition(350, 20);
         v->OnCommand(104, nullptr, nullptr, nullptr);
       }},
      {"language list",
       [](VevoMapView*) {
         RGUILangSelectionDlg* dialog = ShowLanguageSelection();
         dialog->Update();
         dialog->OnCommand(dialog->GetLanguageButton()->iCommandId, dialog->GetLanguageButton(),
                           nullptr, nullptr);
       }},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.open(view);
    Frames(40);
    RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
    ASSERT_NE(menu, nullptr);
    RGUIListView* list = menu->GetList();
    const RRectF r = list->GetScreenRect(true, false);
    ASSERT_GT(r.bottom - r.top, 50);
    RGUIScrollBarV* bar = static_cast<RGUIScrollBarV*>(list->GetVerticalScrollBar());
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->CanScrollContent());
    const float x = (r.left + r.right) / 2;
    const float y = (r.top + r.bottom) / 2;
    Wheel(x, y, -1);
    const float down = bar->GetPosition();
    EXPECT_GT(down, 0);
    Wheel(x, y, 1);
    EXPECT_LT(bar->GetPosition(), down);
    RGUIContextMenu::CloseAllContextMenus();
    for (RGUIControl* top : GetTopLayerOrder()) top->DeleteLater();
    Frames(10);
  }
}

// Whatever of the picture the bar makes: the pixels that change when the
// bar is drawn (its fade off, so that hiding it is immediate).
TEST_F(ScrolledMenuSheet, TheSettingsMenusBarStaysWithinItsList) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(RStringUtils::ToUTF8(skin));
    RGUIColorManager::GetInstance().SetSkin(skin);
    ApplySkinToAllViews();
    SetLastPointerPosition(350, 20);
    view->OnCommand(104, nullptr, nullptr, nullptr);
    Frames(40);
    RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
    ASSERT_NE(menu, nullptr);
    RGUIListView* list = menu->GetList();
    auto* bar = static_cast<RGUIScrollBarV*>(list->GetVerticalScrollBar());
    ASSERT_TRUE(bar->CanScrollContent());
    bar->SetPosition(bar->GetMinimum() + bar->GetTotal() / 3, true, false);
    bar->SetFade(false);
    bar->SetVisible(true);
    Frames(1);
    const RRectF r = list->GetScreenRect(true, false);
    const auto draw = [&] {
      std::vector<RGUIControl*> layer = {view};
      for (RGUIControl* c : GetTopLayerOrder()) {
        if (IsControlAlive(c) && c->bVisible) layer.push_back(c);
      }
      // Until the fades have ended.
      return DrawSheet(layer, 15);
    };
    const ImageProbe::Picture shown = draw();
    Save(shown, "ScrolledMenu_Settings_" + RStringUtils::ToUTF8(skin));
    bar->SetHidden(true);
    const ImageProbe::Picture hidden = draw();
    int inside = 0;
    int below = 0;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        if (Distance(shown.At(x, y), {hidden.At(x, y)[0], hidden.At(x, y)[1],
                                      hidden.At(x, y)[2], 255}) <= 2) {
          continue;
        }
        if (y >= r.top && y < r.bottom && x >= r.left && x < r.right) {
          ++inside;
        } else if (y >= r.bottom) {
          ++below;
        }
      }
    }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(below, 0) << "list bottom " << r.bottom;
    RGUIContextMenu::CloseAllContextMenus();
    for (RGUIControl* top : GetTopLayerOrder()) top->DeleteLater();
    Frames(10);
  }
}

}  // namespace
