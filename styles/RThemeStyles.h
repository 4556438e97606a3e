#pragma once
// The map themes as the document reaches them: a theme id answers its
// built-in record (theme 0's for an unknown id) and a palette name its
// groups. A theme's level style still changes nothing, and the depth line
// widths are set from a node up to its root. Main thread.

// Fills the document's styles table.
void InstallThemeStyles();
