#pragma once
#include "OutputSet.h"

namespace GuiImages {
// Every GUI/* skin image of the pack.
bool Write(OutputSet& out);

// The parts, each writing one folder of the skin.
bool WriteButtons(OutputSet& out);
bool WriteToggles(OutputSet& out);  // check boxes and radio buttons
bool WriteColorPicker(OutputSet& out);
bool WriteContextMenu(OutputSet& out);
bool WriteEdits(OutputSet& out);
bool WriteShadows(OutputSet& out);
bool WritePlainBackgrounds(OutputSet& out);  // list view, panel, pull-down
bool WriteMisc(OutputSet& out);
bool WriteScrollBars(OutputSet& out);
bool WriteSliders(OutputSet& out);
}  // namespace GuiImages
