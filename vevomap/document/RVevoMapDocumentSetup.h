#pragma once
// The map document folder's one start-up step: registers the editor, node,
// content wrapper and line with the control factory and tells the toolkit
// whether a document is busy and where a document's cache folder is. Main
// thread, at start-up.
void InstallVevoMapDocument();
