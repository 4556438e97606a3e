#pragma once
// The fonts of the pack, copied from the installed Debian font packages, and
// the preview picture of each family.
#include "OutputSet.h"

namespace FontPack {
// Folder of the installed fonts.
std::string FontRoot();
bool CopyFonts(OutputSet& out);
bool WritePreviews(OutputSet& out, const std::string& stageDir);
}  // namespace FontPack
