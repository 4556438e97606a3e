#include "vevomap/document/RGUIVevoMapEditor.h"

bool RGUIVevoMapEditor::AutoSaveContent(RProcessInterface::Key, bool, const std::u16string&,
                                        bool) {
  ClearAutoSavePending();
  return false;
}
