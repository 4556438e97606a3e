#include "vevomap/document/RGUIVevoMapNode.h"

#include "foundation/RXMLTag.h"

RXMLTag* RGUIVevoMapNode::SaveXml() { return RGUIControl::SaveXml(); }
bool RGUIVevoMapNode::LoadXml(RXMLTag* tag) { return RGUIControl::LoadXml(tag); }
bool RGUIVevoMapNode::LoadXmlFields(RXMLTag* tag, RVevoMapReadContext*) { return LoadXml(tag); }
