#pragma once
// Shared pieces of the tests of the editor's own menus: the command test
// editor with the shell's input order (the top layer first, the front-most
// first), the open menus, their item records, and clicks on the screen
// controls and menu rows through the input ring.
#include <string>
#include <vector>

#include "gui/content/RGUIListView.h"
#include "gui/core/RGUIButton.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RGUIToolBar.h"
#include "CommandTestSupport.h"

struct MenuRow {
  std::u16string icon;
  std::u16string label;
  int command = 0;
  bool enabled = true;
  bool operator==(const MenuRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const MenuRow& r) {
  std::string label;
  for (char16_t c : r.label) label += static_cast<char>(c);
  std::string icon;
  for (char16_t c : r.icon) icon += static_cast<char>(c);
  return out << "{" << icon << ", \"" << label << "\", " << r.command << ", " << r.enabled << "}";
}

class MenuCommandTest : public EditorCommandTest {
 protected:
  void SetUp() override {
    EditorCommandTest::SetUp();
    app.onEvent = [this](const RInputEvent& event) {
      std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        if (IsControlAlive(*it) && (*it)->HandleInput(::GetScreenRect(), 1.0f, &event, true))
          return;
      }
      root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
    // The navigation bar slides in with edit mode.
    SettleBar();
  }
  void TearDown() override {
    app.onEvent = nullptr;
    CloseMenus();
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    EditorCommandTest::TearDown();
  }

  // Frames until the navigation bar has arrived where it slides to.
  void SettleBar() {
    RGUIControl* bar = editor->pNavigationBar;
    for (int i = 0; i < 1000 && (bar->iRelativeX != bar->GetTargetX() ||
                                 bar->iRelativeY != bar->GetTargetY());
         ++i)
      Frames(1);
  }
  // One step of every control on the top layer (bars hide at their tick).
  void TickTopLayer() {
    ProcessTopLayerQueue();
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c)) c->Tick();
    }
    ProcessTopLayerQueue();
  }
  void CloseMenus() {
    RGUIContextMenu::CloseAllContextMenus();
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c, RGUIContextMenu::kType)) c->DeleteLater();
    }
    DeleteQueuedControls();
  }
  // The menus on screen, back to front.
  std::vector<RGUIContextMenu*> OpenMenus() {
    ProcessTopLayerQueue();
    std::vector<RGUIContextMenu*> menus;
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c, RGUIContextMenu::kType) && c->bVisible &&
          static_cast<RGUIContextMenu*>(c)->IsOpen())
        menus.push_back(static_cast<RGUIContextMenu*>(c));
    }
    return menus;
  }
  // The front-most open menu, grown to its size; null when none is open.
  RGUIContextMenu* FrontMenu() {
    std::vector<RGUIContextMenu*> menus = OpenMenus();
    if (menus.empty()) return nullptr;
    RGUIContextMenu* menu = menus.back();
    SettleMenu(menu);
    return menu;
  }
  // Frames for the menu to grow and its rows to slide into place.
  void SettleMenu(RGUIContextMenu* menu) {
    for (int i = 0; i < 120 && IsControlAlive(menu); ++i) {
      AdvanceClock(16);
      menu->Update();
      menu->Tick();
      if (RGUIListView* list = menu->GetList()) {
        list->Update();
        list->Tick();
        for (int row = 0; row < list->GetItemCount(); ++row) list->GetItem(row)->Tick();
      }
    }
  }
  // The menu's item records; every item has the editor as receiver (the
  // control rows none) and no state icon.
  std::vector<MenuRow> RowsOf(RGUIContextMenu* menu) {
    std::vector<MenuRow> rows;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
      const RGUIContextMenuItem& item = MenuPeek::Item(menu, i);
      EXPECT_TRUE(item.sStateIcon.empty()) << i;
      EXPECT_EQ(item.pReceiver, item.iCommand == 0 ? nullptr : static_cast<RInput*>(editor)) << i;
      rows.push_back({item.sIcon, item.sText, item.iCommand, item.bEnabled});
    }
    return rows;
  }
  void ClickAt(float x, float y) {
    AdvanceClock(1000);  // never a double click
    Press(x, y);
    Release(x, y);
    RInput::DeliverQueuedMessages();
  }
  void Click(const RRectF& r) { ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
  // A row of the open menu's list, by its place on screen.
  RRectF RowRect(RGUIContextMenu* menu, int row) {
    return menu->GetList()->GetItem(row)->GetScreenRect(true, false);
  }
  // A part of a row's control (the switch of a labelled switch), on screen.
  RRectF PartRect(const RGUIControl* part) {
    return const_cast<RGUIControl*>(part)->GetScreenRect(true, false);
  }
  // The navigation bar's menu item (1008) and the main-menu button (1013).
  RRectF NavigationMenuItem() {
    return editor->pNavigationBar->GetToolBar(2)->GetButton(1)->GetScreenRect(true, false);
  }
  RRectF BackItem() {
    return editor->pNavigationBar->GetToolBar(0)->GetButton(0)->GetScreenRect(true, false);
  }
  RRectF MainMenuButton() { return editor->pMainMenuButton->GetScreenRect(true, false); }
  // Opens the view-mode menu from the navigation bar, then a row of it.
  RGUIContextMenu* OpenFromViewModeMenu(int command) {
    Click(NavigationMenuItem());
    RGUIContextMenu* menu = FrontMenu();
    EXPECT_NE(menu, nullptr);
    if (!menu) return nullptr;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
      if (MenuPeek::Item(menu, i).iCommand == command) {
        Click(RowRect(menu, i));
        return FrontMenu();
      }
    }
    ADD_FAILURE() << "no row " << command;
    return nullptr;
  }
};
