#include "export/RExportSetup.h"

#include "export/RJpegAsPdf.h"
#include "render/RImageSave.h"

void InstallExport() { SetJpegAsPdfWriter(&WriteJpegAsPdfForSave); }
