#include "vevomap/editor/RVevoMapColorSchemas.h"

// Stand-in bodies until this file is built.
void RVevoMapColorSchemas::Install(RVevoMapEditorUi::Table& /*t*/) {}
