#pragma once
// The map themes as the document reaches them: a theme id answers its
// built-in record (theme 0's for an unknown id) and a palette name its
// groups; a theme's level style and the tapering of lines are
// RThemeLevelStyle's. Main thread.

// Fills the document's styles table.
void InstallThemeStyles();
