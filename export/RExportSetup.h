#pragma once
// The export folder's one start-up call: installs the one-page PDF writer
// of the image saver and registers the export controls (the page-size
// dialog, the page preview and the page grid preview) with the control
// factory. The shell calls it once at start-up on the main thread, after
// the toolkit's own setup; calling it again is harmless.
void InstallExport();
