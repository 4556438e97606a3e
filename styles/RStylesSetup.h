#pragma once
// The styles folder's one start-up step: registers its controls and fills
// the points the lower folders reach it through. Main thread, at start-up.
void InstallStyles();
