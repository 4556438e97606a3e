// Stub: filled by its own change.
#include "gui/core/RGUIControl.h"

RXMLTag* RGUIControl::SaveXml() { return {}; }
bool RGUIControl::LoadXml(RXMLTag* /*tag*/) { return false; }
RGUIControl* RGUIControl::CreateFromXml(RXMLTag* /*tag*/, RGUIControl* /*parent*/, bool /*bUseDPI*/) { return {}; }
