#pragma once
// The export folder's one start-up call: installs the one-page PDF writer
// of the image saver, registers the export controls (the page-size dialog,
// the page preview, the page grid preview, the export item and the export
// menu) with the control factory, and fills the map editor's export-menu
// hook, so that the editor's export and share commands reach its own menu
// (made at its first use and deleted with the editor). The shell calls it
// once at start-up on the main thread, after the toolkit's own setup;
// calling it again is harmless.
void InstallExport();
