/*
 * Writes the skin images part by part; the && chain stops at the first part that fails.
 */
#include "GuiImages.h"

namespace GuiImages {

bool Write(OutputSet& out) {
    return WriteButtons(out) && WriteToggles(out) && WriteColorPicker(out) && WriteContextMenu(out) &&
           WriteEdits(out) && WriteShadows(out) && WritePlainBackgrounds(out) && WriteMisc(out) &&
           WriteScrollBars(out) && WriteSliders(out);
}

}  // namespace GuiImages
