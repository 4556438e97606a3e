#pragma once
// The new-map folder's one start-up call: registers the template tile
// (type 96) and the template gallery (type 97) with the control factory.
// The shell calls it once at start-up on the main thread, after the
// toolkit's own setup; calling it again is harmless.
void InstallNewMap();
