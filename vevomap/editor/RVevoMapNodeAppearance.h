#pragma once
// RVevoMapNodeAppearance: a node's look - frame sprites, colours, title
// colour and fonts, frame thickness, grouping, spacing, activation, the view
// and edit modes. Main thread.
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIVevoMapNode;

class RVevoMapNodeAppearance {
 public:
  RVevoMapNodeAppearance() = delete;

  static void Install(RVevoMapEditorUi::Table& t);

  static void Activate(RGUIVevoMapNode* node);
};
