#pragma once
// The export step of a panel's render job, which the application runs on
// the main thread once the job is ready. Kept tiny until the raster and
// paged export arrives: no job completes yet (false).
class RGUIPanel;

// One step of the panel's export; true when the export has completed.
bool ExportPanelImage(RGUIPanel* panel);
