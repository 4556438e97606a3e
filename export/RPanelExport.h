#pragma once
// The export step of a panel's render job, which the application's
// per-frame step runs on the main thread, under the application lock, once
// the job's start delay has passed. The raster and paged export that draws
// the job's picture is not built yet: a job cannot be done, so it ends at
// its first step with its failure - the job is released, its failure id
// (when it has one) is posted to its receiver with the panel as sender, and
// no result is left with the panel. Whoever waited for the picture goes on
// without it (a save writes no new preview). Nothing else fails.
class RGUIPanel;

// One step of the panel's job; true when the job has ended and the panel
// leaves the queue, false while it has no job.
bool ExportPanelImage(RGUIPanel* panel);
