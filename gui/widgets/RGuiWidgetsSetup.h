#pragma once
// The widget folder's one start-up call: registers this folder's control
// classes (sliders, busy indicator and busy screen, loading screen, action
// bar, alert, input dialog, search bar, tool bar, context menu, pull-down,
// app bar) with the control factory, each with its copy routine for
// cloning, and fills the toolkit's user-message points (a timed action-bar
// message, an alert) and the points through which the editors close the
// menus and open the font picker. The shell calls it once at start-up on
// the main thread, after the toolkit core's own setup; calling it again is
// harmless.
void InstallGuiWidgets();
