// Stub: filled by its own change.
#include "gui/core/RGUIControl.h"

void RGUIControl::CopyFrom(const RGUIControl* /*other*/) {}
bool RGUIControl::SetActivated(bool /*bActivate*/, RGUIControl* /*keep*/, bool /*bNotify*/, bool /*bInvalidate*/) { return false; }
void RGUIControl::SetVisible(bool /*bShow*/) {}
void RGUIControl::SetToggled(bool /*toggled*/) {}
void RGUIControl::CancelPress() {}
void RGUIControl::AddDropShadow() {}
void RGUIControl::SetControlFrame(float /*offsetX*/, float /*offsetY*/, float /*margin*/, float /*pieceSize*/, uint8_t /*alpha*/, const RColorRGBA& /*colour*/, const std::u16string& /*imageName*/) {}
