#include "gui/content/RGuiContentSetup.h"

#include "gui/content/RGUIListView.h"
#include "gui/content/RGUIView.h"
#include "gui/core/RGUIControlTypes.h"

void InstallGuiContent() {
  RegisterControlType(RGUIView::kType, &RGUIView::Create);
  RegisterControlType(RGUIListView::kType, &RGUIListView::Create, &RGUIListView::CopyListView);
}
