#include "export/RExportSetup.h"

#include "export/RGUIPageGridPreview.h"
#include "export/RGUIPagePreview.h"
#include "export/RGUIPageSelectDialog.h"
#include "export/RJpegAsPdf.h"
#include "gui/core/RGUIControlTypes.h"
#include "render/RImageSave.h"

void InstallExport() {
  SetJpegAsPdfWriter(&WriteJpegAsPdfForSave);
  RegisterControlType(RGUIPageSelectDialog::kType, &RGUIPageSelectDialog::Create);
  RegisterControlType(RGUIPagePreview::kType, &RGUIPagePreview::Create);
  RegisterControlType(RGUIPageGridPreview::kType, &RGUIPageGridPreview::Create);
}
