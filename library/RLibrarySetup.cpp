#include "library/RLibrarySetup.h"

#include "foundation/RFilePickerHooks.h"
#include "gui/core/RGUIControlTypes.h"
#include "library/RGUIFileBrowser.h"

void InstallLibrary() {
  RegisterControlType(RGUIFileBrowser::kType, &RGUIFileBrowser::Create,
                      &RGUIFileBrowser::CopyFileBrowser);
  RFilePickerHooks::Table hooks;
  hooks.showFileBrowser = &ShowFileBrowser;
  RFilePickerHooks::Install(hooks);
}
