#pragma once
// The map themes as the document reaches them. Kept least until the map
// styles arrive: every theme id answers the default record, a theme's
// level style changes nothing, and the depth line widths are set from a
// node up to its root. Main thread.

// Fills the document's styles table.
void InstallThemeStyles();
