#pragma once
#include "OutputSet.h"

namespace XcfFiles {
// App/CopyrightText.xcf and Icons/Lang/FontPreview.xcf.
bool Write(OutputSet& out);
}  // namespace XcfFiles
