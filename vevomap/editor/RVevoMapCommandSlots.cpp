#include "vevomap/editor/RVevoMapCommandSlots.h"

void RVevoMapCommandSlots::Install(RVevoMapEditorUi::Table& /*t*/) {}

bool RVevoMapCommandSlots::NodeCommand(RGUIVevoMapNode*, int, RGUIControl*, void*, void*) {
  return false;
}
bool RVevoMapCommandSlots::ChildCommand(RGUIVevoMapNodeChild*, int, RGUIControl*, void*, void*) {
  return false;
}
bool RVevoMapCommandSlots::ConnectionCommand(RGUIVevoMapConnection*, int, RGUIControl*, void*,
                                             void*) {
  return false;
}
