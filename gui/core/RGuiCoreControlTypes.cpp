// The toolkit core's rows of the control factory: each number's create
// routine and the copy that cloning runs for it.
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIPeanutButton.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGUISwitch.h"
#include "gui/core/RGUISwitchWithText.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RGuiCoreSetup.h"

namespace {

// The factory gives the copy routine two controls of the class registered
// for the number, so the downcasts hold.
template <class T>
void CopyByAssign(RGUIControl& target, const RGUIControl& source) {
  static_cast<T&>(target) = static_cast<const T&>(source);
}

void CopyTextWithIcon(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUITextWithIcon&>(target).CopyTextWithIconFrom(
      static_cast<const RGUITextWithIcon&>(source));
}

void CopySwitch(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUISwitch&>(target).CopyProperties(static_cast<const RGUISwitch&>(source));
}

void CopySwitchWithText(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUISwitchWithText&>(target).CopyProperties(
      static_cast<const RGUISwitchWithText&>(source));
}

}  // namespace

void RegisterGuiCoreControlTypes() {
  RegisterControlType(1, &RGUIStaticText::Create, &CopyByAssign<RGUIStaticText>);
  RegisterControlType(3, &RGUIButton::Create, &CopyByAssign<RGUIButton>);
  RegisterControlType(4, &RGUICheckBox::Create, &CopyByAssign<RGUICheckBox>);
  RegisterControlType(6, &RGUIRadioButton::Create, &CopyByAssign<RGUICheckBox>);
  RegisterControlType(7, &RGUIPanel::Create, &RGUIPanel::CopyPanel);
  RegisterControlType(9, &RGUIScrollBarH::Create, &RGUIScrollBarV::CopyProperties);
  RegisterControlType(10, &RGUIScrollBarV::Create, &RGUIScrollBarV::CopyProperties);
  RegisterControlType(36, &RGUITextWithIcon::Create, &CopyTextWithIcon);
  RegisterControlType(80, &RGUISwitch::Create, &CopySwitch);
  RegisterControlType(81, &RGUISwitchWithText::Create, &CopySwitchWithText);
  // 53 makes a content button too, whose type then reads 52.
  RegisterControlType(52, &RGUIContentButton::Create, &RGUIContentButton::CopyContentButton);
  RegisterControlType(53, &RGUIContentButton::Create, &RGUIContentButton::CopyContentButton);
  RegisterControlType(87, &RGUIPeanutButton::Create, &RGUIPeanutButton::CopyPeanutButton);
}
