#pragma once
#include "OutputSet.h"

namespace LanguagePictures {
// Icons/Lang/black/<code>.png and Icons/Lang/white/<code>.png: each offered
// language's own name, 300 x 64, on transparent.
bool Write(OutputSet& out);
}  // namespace LanguagePictures
