#include "vevomap/document/RGUIVevoMapEditor.h"
