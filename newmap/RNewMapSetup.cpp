#include "newmap/RNewMapSetup.h"

#include "gui/core/RGUIControlTypes.h"
#include "newmap/RGUITemplateManager.h"
#include "newmap/RGUITemplatePreview.h"

void InstallNewMap() {
  // A tile made by the factory has no template: its copy is a new empty one.
  RegisterControlType(RGUITemplatePreview::kType, &RGUITemplatePreview::Create, nullptr);
  RegisterControlType(RGUITemplateManager::kType, &RGUITemplateManager::Create,
                      &RGUITemplateManager::CopyGallery);
}
