#pragma once
// The content folder's one start-up call: registers its control classes
// (the plain view, the list view) with the control factory, each with its
// copy routine for cloning. The shell calls it once at start-up on the main
// thread, after the toolkit core's own setup; calling it again is harmless.
void InstallGuiContent();
