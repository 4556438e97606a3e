#include "vevomap/document/RGUIVevoMapNodeChild.h"

#include "foundation/RXMLTag.h"

RXMLTag* RGUIVevoMapNodeChild::SaveXml() { return RGUIControl::SaveXml(); }
bool RGUIVevoMapNodeChild::LoadXml(RXMLTag* tag) { return RGUIControl::LoadXml(tag); }
