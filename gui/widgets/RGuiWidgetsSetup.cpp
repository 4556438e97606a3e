#include "gui/widgets/RGuiWidgetsSetup.h"

#include "gui/core/RGUIControlTypes.h"
#include "gui/widgets/RGUIBusy.h"
#include "gui/widgets/RGUIFilePicker.h"
#include "gui/widgets/RGUILoadingScreen.h"
#include "gui/widgets/RGUISliderH.h"

namespace {

// The factory hands the copy routine two controls of the class registered
// for the number, so the downcasts hold (the upright slider is a slider).
void CopySlider(RGUIControl& target, const RGUIControl& source) {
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

}  // namespace

void InstallGuiWidgets() {
  RegisterControlType(11, &RGUISliderH::Create, &CopySlider);
  RegisterControlType(12, &RGUISliderV::Create, &CopySlider);
  RegisterControlType(45, &RGUILoadingScreen::Create, &CopyLoadingScreen);
  RegisterControlType(73, &RGUIBusy::Create, &CopyBusy);
  RegisterControlType(82, &RGUIBusyScreen::Create, &CopyBusyScreen);
  // The own file picker where the desktop offers none; the pickers' hooks.
  RGUIFilePicker::Install();
}
