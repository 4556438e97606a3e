#include "vevomap/document/RGUIVevoMapConnection.h"

#include "foundation/RXMLTag.h"

RXMLTag* RGUIVevoMapConnection::SaveXml() { return RGUIControl::SaveXml(); }
bool RGUIVevoMapConnection::LoadXml(RXMLTag* tag) { return RGUIControl::LoadXml(tag); }
