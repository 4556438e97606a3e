#include "library/RLibrarySetup.h"

#include "gui/core/RGUIControlTypes.h"
#include "library/RGUISimpleFolderSelection.h"

void InstallLibrary() {
  // -- folder selection --
  RegisterControlType(RGUISimpleFolderSelection::kType, &RGUISimpleFolderSelection::Create,
                      nullptr);
  // -- end of folder selection --
}
