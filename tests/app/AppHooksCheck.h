#pragma once
// Whether every hook the start-up calls fill is filled: those the lower
// folders hand upwards (checked by what they answer where they keep no
// getter) and the shell's own.
#include <gtest/gtest.h>

#include "app/RJobRunner.h"
#include "app/RUiScalePopup.h"
#include "app/RUrlFontDownloader.h"
#include "cloud/RUrlDownloader.h"
#include "foundation/RClipboardText.h"
#include "foundation/RDevice.h"
#include "foundation/RLang.h"
#include "foundation/RWeb.h"
#include "gui/core/RFontPickerMenu.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIFontPickerMenu.h"
#include "foundation/RBackgroundTask.h"
#include "render/RDpiHooks.h"
#include "render/RFontDownloadManager.h"
#include "foundation/RReceiverHooks.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpriteTextSingleline.h"
#include "text/RGUITextMultilineContent.h"
#include "vevomap/editor/RVevoMapEditorCommands.h"

inline void ExpectAllHooksInstalled() {
  // The toolkit's.
  class Receiver : public RInput {
    bool OnCommand(int, RGUIControl*, void*, void*) override { return false; }
  };
  Receiver receiver;
  EXPECT_TRUE(RReceiverHooks::IsRegistered(&receiver));
  const float dpiX = GetDpiX(), dpiY = GetDpiY();
  SetDpi(300, 75);
  EXPECT_FLOAT_EQ(RDpiHooks::ScaleX(10), 20);
  EXPECT_FLOAT_EQ(RDpiHooks::ScaleY(10), 5);
  SetDpi(dpiX, dpiY);
  const RRectF screen = GetScreenRect();
  SetScreenRect({0, 0, 123, 456});
  EXPECT_EQ(RDrawHooks::GetScreenRects().current, (RRectF{0, 0, 123, 456}));
  EXPECT_EQ(RScreenStateHooks::Get().screenRect, (RRectF{0, 0, 123, 456}));
  SetScreenRect(screen);
  // The shell's.
  EXPECT_NE(RDevice::GetBringToFrontFunction(), nullptr);
  EXPECT_NE(RLang::GetLanguageFontPathHook(), nullptr);
  EXPECT_NE(RWeb::GetUserInterface(), nullptr);
  EXPECT_NE(RFontDownloadManager::GetUserInterface(), nullptr);
  // Language fonts may come from the web.
  EXPECT_NE(dynamic_cast<RUrlFontDownloader*>(RFontDownloadManager::GetDownloader()), nullptr);
  EXPECT_NE(GetUrlDownloadStartHook(), nullptr);
  EXPECT_EQ(RBackgroundTasks::GetStarter(), &RJobRunner::Start);
  EXPECT_NE(RClipboardText::GetService(), nullptr);
  // The map editor hands the screen-DPI pop-up's commands to the pop-up.
  const auto uiScale = RVevoMapEditorCommands::GetUiScaleHandler();
  ASSERT_NE(uiScale, nullptr);
  EXPECT_TRUE(uiScale(kUiScaleResetId, nullptr));
  EXPECT_FALSE(uiScale(2001, nullptr));
  // The widgets' user-message points.
  EXPECT_NE(RGuiHooks::Get().showActionBarMessage, nullptr);
  EXPECT_NE(RGuiHooks::Get().showAlertMessage, nullptr);
  EXPECT_NE(RGuiHooks::Get().closeAllActionBars, nullptr);

  // The menus' points for the editors: the font picker, and closing every
  // open menu through the text folder's entry point.
  EXPECT_EQ(GetFontPickerMenuHook(), &OpenFontPickerMenu);
  auto* menu = new RGUIContextMenu(true);
  menu->Show(nullptr, true);
  ::CloseAllContextMenus();
  EXPECT_FALSE(menu->IsOpen());
  menu->DeleteLater();

  // The factory rows each folder registers: a panel (toolkit), the
  // multi-line editor and the single-line edit box (text editing), a
  // horizontal slider, the input dialog, the action bar, the alert, the
  // pull-down, the context menu, the tool bar, the app bar, the item-select
  // dialog, the resizer and the info display (widgets), the plain view and
  // the list view (content), the progress dialog and strip (shell).
  for (const int32_t type :
       {7, 42, 13, 11, 38, 33, 84, 8, 20, 21, 74, 44, 30, 54, 0, 16, 35, 59,
        // The composites: the content card and the peanut (toolkit), the
        // combos and the title, navigation and corner bars (widgets), the
        // image and grid views, the hyperlink, the alarm and the calendar
        // event (content); the tab bar and the page flipper (widgets).
        52, 87, 56, 57, 22, 23, 24, 15, 17, 40, 63, 64,
        75, 89,
        // The notes editor (text editing).
        60}) {
    RGUIControl* control = CreateControlByType(type, true);
    EXPECT_NE(control, nullptr) << "type " << type;
    if (control) control->DeleteLater();
  }
  // The log box and its slide-in (widgets).
  for (const int32_t type : {18, 85}) {
    RGUIControl* control = CreateControlByType(type, true);
    EXPECT_NE(control, nullptr) << "type " << type;
    if (control) control->DeleteLater();
  }
  // A panel's bars go a step after the panel.
  for (int step = 0; step < 4 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
}
