/*
 * Registers the file browser and the folder selection dialog by control type, only the browser
 * with a copy function, then installs the hook table that leads file pickers to ShowFileBrowser.
 */
#include "library/RLibrarySetup.h"

#include "foundation/RFilePickerHooks.h"
#include "gui/core/RGUIControlTypes.h"
#include "library/RGUIFileBrowser.h"
#include "library/RGUISimpleFolderSelection.h"

void InstallLibrary() {
  RegisterControlType(RGUIFileBrowser::kType, &RGUIFileBrowser::Create,
                      &RGUIFileBrowser::CopyFileBrowser);
  RegisterControlType(RGUISimpleFolderSelection::kType, &RGUISimpleFolderSelection::Create,
                      nullptr);
  RFilePickerHooks::Table hooks;
  hooks.showFileBrowser = &ShowFileBrowser;
  RFilePickerHooks::Install(hooks);
}
