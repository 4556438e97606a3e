#pragma once
// The widget folder's one start-up call: registers this folder's control
// classes (sliders, busy indicator and busy screen, loading screen, action
// bar, alert) with the control factory, each with its copy routine for
// cloning, and fills the toolkit's user-message points (a timed action-bar
// message, an alert) that the editor and the queued user messages use. The
// shell calls it once at start-up on the main thread, after the toolkit
// core's own setup; calling it again is harmless.
void InstallGuiWidgets();
