#pragma once
// The toolkit core's one start-up call: installs into the renderer the
// hooks this layer serves (receivers and posts, the DPI scale functions, the
// activity mark, the current and saved screen rectangles). Call it once at
// start-up, before the first control is made; calling it again is harmless.
void InstallGuiCoreHooks();

// Registers with the control factory every control class this folder holds
// (number, create routine, copy routine). InstallGuiCoreHooks calls it.
void RegisterGuiCoreControlTypes();
