/*
 * Connects this folder's widget classes to the toolkit by handing over function pointers. Each
 * control class is registered under a number with a create function and, for many, a copy routine.
 * Small adaptors turn the factory's general control references into the concrete class before
 * calling its CopyProperties. The same start-up call fills the hook table for messages and the
 * format bar's length, sets the points for closing menus and opening the font picker, and lets the
 * file picker and the text format bars install themselves.
 */
#include "gui/widgets/RGuiWidgetsSetup.h"

#include "gui/core/RFontPickerMenu.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiHooks.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/RGUIAppBar.h"
#include "gui/widgets/RGUIBusy.h"
#include "gui/widgets/RGUIButtonSliderCombo.h"
#include "gui/widgets/RGUIButtonToolBarCombo.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUIFilePicker.h"
#include "gui/widgets/RGUIFontPickerMenu.h"
#include "gui/widgets/RGUIInfoDisplay.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RGUIItemSelectDialog.h"
#include "gui/widgets/RGUILoadingScreen.h"
#include "gui/widgets/RGUILogBox.h"
#include "gui/widgets/RGUILogBoxSlideIn.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RGUIPageFlipper.h"
#include "gui/widgets/RGUIPullDown.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGUITabBar.h"
#include "gui/widgets/RGUITitleToolBar.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RTextFormatBars.h"
#include "gui/widgets/RUserMessages.h"
#include "text/RGUITextMultilineContent.h"

namespace {

// The factory hands the copy routine two controls of the class registered
// for the number, so the downcasts hold (the upright slider is a slider).
void CopySlider(RGUIControl& target, const RGUIControl& source) {
  // CopyProperties takes the concrete class while the factory calls through plain control
  // references. A function of the exact type is needed in between, because calling through a cast
  // function pointer of another type is undefined.
  static_cast<RGUISliderH&>(target).CopyProperties(static_cast<const RGUISliderH&>(source));
}

void CopyLoadingScreen(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUILoadingScreen&>(target).CopyProperties(
      static_cast<const RGUILoadingScreen&>(source));
}

void CopyBusy(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIBusy&>(target).CopyProperties(static_cast<const RGUIBusy&>(source));
}

void CopyBusyScreen(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIBusyScreen&>(target).CopyProperties(static_cast<const RGUIBusyScreen&>(source));
}

void CopyResizer(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIResizer&>(target).CopyProperties(static_cast<const RGUIResizer&>(source));
}

void CopyInputDialog(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIInputDialog&>(target).CopyProperties(static_cast<const RGUIInputDialog&>(source));
}

void CopyActionBar(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIActionBar&>(target).CopyProperties(static_cast<const RGUIActionBar&>(source));
}

void CopyAlert(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIAlert&>(target).CopyProperties(static_cast<const RGUIAlert&>(source));
}

// The toolkit's user-message points: queued texts shown on the main thread.
void ShowQueuedActionBarMessage(const std::u16string& text, int edge) {
  // The hook passes only text and edge, so the display time is filled in here.
  ShowActionBarMessage(text, edge, RGUIActionBar::kMessageDuration);
}

void ShowQueuedAlert(const std::u16string& text) { ShowAlertMessage(text); }

// How far a format button's open bar reaches beside it; 0 when closed.
float FormatBarLength(RGUIControl* formatButton) {
  // The number is the one RGUIButtonToolBarCombo is registered under below. The check must come
  // before the downcast, and a change to one number needs the same change to the other, or this
  // would answer 0 for each format button.
  if (!IsControlAlive(formatButton, 57)) return 0;
  const auto* combo = static_cast<RGUIButtonToolBarCombo*>(formatButton);
  const RGUIToolBar* bar = combo->GetHorizontalBar();
  // The bar adds its width only if the combo is open and the bar itself is alive and visible; if
  // one of these fails, the length is 0.
  return combo->IsOpen() && bar && IsControlAlive(bar) && bar->bVisible ? bar->iWidth : 0;
}

}  // namespace

// The numbers identify the classes elsewhere too: RTextFormatBars checks for 11 and 38 before it
// treats a control as a slider or an input dialog. A number must therefore stay the same here and
// there.
void InstallGuiWidgets() {
  RegisterControlType(11, &RGUISliderH::Create, &CopySlider);
  // Both sliders share one copy routine, which copies what RGUISliderH::CopyProperties covers.
  RegisterControlType(12, &RGUISliderV::Create, &CopySlider);
  RegisterControlType(45, &RGUILoadingScreen::Create, &CopyLoadingScreen);
  RegisterControlType(73, &RGUIBusy::Create, &CopyBusy);
  RegisterControlType(82, &RGUIBusyScreen::Create, &CopyBusyScreen);
  RegisterControlType(30, &RGUIResizer::Create, &CopyResizer);
  // This class is registered with an explicit null in place of a copy routine; several
  // registrations below leave the argument out instead.
  RegisterControlType(54, &RGUIInfoDisplay::Create, nullptr);
  RegisterControlType(38, &RGUIInputDialog::Create, &CopyInputDialog);
  RegisterControlType(33, &RGUIActionBar::Create, &CopyActionBar);
  RegisterControlType(84, &RGUIAlert::Create, &CopyAlert);
  // From here on some classes bring a static copy function that already has the factory's
  // signature, so they need no adaptor.
  RegisterControlType(18, &RGUILogBox::Create, &RGUILogBox::CopyLogBox);
  RegisterControlType(85, &RGUILogBoxSlideIn::Create, &RGUILogBoxSlideIn::CopySlideIn);
  // The table is filled completely before it is installed, so the hooks are handed over in one
  // step.
  RGuiHooks::Table hooks;
  hooks.showActionBarMessage = &ShowQueuedActionBarMessage;
  hooks.showAlertMessage = &ShowQueuedAlert;
  hooks.closeAllActionBars = &CloseAllActionBars;
  hooks.formatBarLength = &FormatBarLength;
  RGuiHooks::Install(hooks);
  RegisterControlType(8, &RGUIPullDown::Create, &RGUIPullDown::CopyPullDown);
  RegisterControlType(20, &RGUIContextMenu::Create);
  RegisterControlType(21, &RGUIToolBar::Create, &RGUIToolBar::CopyToolBar);
  RegisterControlType(74, &RGUIAppBar::Create);
  RegisterControlType(44, &RGUIItemSelectDialog::Create);
  RegisterControlType(22, &RGUITitleToolBar::Create, &RGUITitleToolBar::CopyTitleToolBar);
  RegisterControlType(23, &RGUINavigationToolBar::Create,
                      &RGUINavigationToolBar::CopyNavigationToolBar);
  RegisterControlType(24, &RGUICornerToolBar::Create, &RGUICornerToolBar::CopyCornerToolBar);
  RegisterControlType(75, &RGUITabBar::Create);
  RegisterControlType(89, &RGUIPageFlipper::Create);
  RegisterControlType(56, &RGUIButtonSliderCombo::Create,
                      &RGUIButtonSliderCombo::CopyButtonSliderCombo);
  RegisterControlType(57, &RGUIButtonToolBarCombo::Create,
                      &RGUIButtonToolBarCombo::CopyButtonToolBarCombo);
  // The editors below this folder close the menus and open the font picker
  // through these points.
  SetCloseAllContextMenusHook(&RGUIContextMenu::CloseAllContextMenus);
  SetFontPickerMenuHook(&OpenFontPickerMenu);
  // The own file picker where the desktop offers none; the pickers' hooks.
  RGUIFilePicker::Install();
  // The rich-text editor's format button, its bars and its context menu.
  RTextFormatBars::Install();
}
