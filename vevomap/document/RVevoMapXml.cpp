#include "vevomap/document/RVevoMapXml.h"

bool WriteMapHeader(RGUIVevoMapEditor*, const std::u16string&) { return false; }
bool WriteMapContent(RGUIVevoMapEditor*, const std::u16string&, RProcessInterface::Key) {
  return false;
}
bool ReadMapHeader(RGUIVevoMapEditor*, const std::u16string&) { return false; }
bool ReadMapContent(RGUIVevoMapEditor*, const std::u16string&, RProcessInterface::Key, bool) {
  return false;
}
