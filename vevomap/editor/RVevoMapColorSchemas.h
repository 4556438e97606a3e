#pragma once
// RVevoMapColorSchemas: applying colour schemas (palettes) to a map's
// nodes and lines, and the editor's six colour preset lists. Main thread.
#include "vevomap/document/RVevoMapEditorUi.h"

class RVevoMapColorSchemas {
 public:
  RVevoMapColorSchemas() = delete;

  static void Install(RVevoMapEditorUi::Table& t);
};
