#pragma once
// The raster and paged image export of a panel: the panel's render job
// (RRenderJob, started by RGUIPanel::StartRenderJob or the typed starter
// below) stepped by the application's per-frame pump on the main thread,
// under the application lock. An image job renders one tile a step into an
// off-screen buffer and gathers the whole picture into one buffer; it ends
// with an RBitmap ("ScaledImage") that is left with the panel
// (SetRenderJobResult) and posted with the success id to the receiver. A
// job with a PDF document renders one page a step, writes it to
// ".TEMP/PDFExport" and places it on a page of the document. Steps are at
// least 200 ms apart and wait for animations, for pictures still loading
// (up to 5 s) and for a loading or importing editor. Pictures larger than
// the render-buffer limit or than two thirds of the free memory are made
// smaller (the latter with a message). The panel (place, size, zoom,
// scroll, margins, scroll permissions and fade) is restored when the job
// ends, whether it succeeded or not; snapshot drawing is withdrawn while
// the job lives. A progress task (RasterExportTask) shows the modal
// progress dialog when the job asks for it; it ends with the job, and on
// the quitting flag.
//
// Failures: the failure id is posted (a picture that cannot be stored, a
// page that cannot be written or placed), with a message for memory.
#include <cstdint>

#include "foundation/RProcessInterface.h"

class RGUIPanel;
class RInput;
class RPdfDocument;

// Starts the panel's render job with the export's arguments: the scale
// (picture pixels per content unit), the ids posted to the receiver, the
// delay before the first step, an opaque background (drawn, alpha 255),
// a texture for the resulting bitmap, a PDF document for a paged export
// (null for a picture; not owned) and the progress dialog. The zeros that
// RGUIPanel::StartRenderJob's callers pass mean opaque, no upload, no
// document and no progress.
void StartPanelRenderJob(RGUIPanel* panel, float scale, int32_t doneId, int32_t failedId,
                         RInput* receiver, int64_t delayMs, bool opaque, bool uploadTexture,
                         RPdfDocument* document, bool showProgress);

// One step of the panel's job; true when the job has ended and the panel
// leaves the queue, false while it waits or goes on (and without a job).
bool ExportPanelImage(RGUIPanel* panel);
// One page step of a job with a document; true when the last page was
// written, the job failed, or the job has no document.
bool ExportPanelPages(RGUIPanel* panel);
// Starts the progress task for a job that shows progress and is not
// running yet; true when the panel has a job.
bool StartRasterExport(RGUIPanel* panel);
// The progress task's body (its own thread).
void RasterExportTask(RProcessInterface::Key job, RGUIPanel* panel);

// The job's progress from 0 to 1; -1 without a job. Under the lock.
float GetPanelExportProgress(const RGUIPanel* panel);
