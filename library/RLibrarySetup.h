#pragma once
// The map library folder's one start-up call: registers its control
// classes with the control factory and fills the file pickers' hook for
// the in-app file browser. The shell calls it once at start-up on the main
// thread, after the toolkit's own setup; calling it again is harmless.
void InstallLibrary();
