#pragma once
// RVevoMapThemeChange: an undo record of the map's theme (the state before
// the theme was applied, or after): the theme id, the map background and,
// for each top-level node, its layout, colour, frame, font and shape
// snapshots with sub-nodes, and every node's default title height, which
// the theme's title heights set too. The record owns the snapshots; the editor's
// style re-application (ReapplyStyles) reads it. Owned by the history
// entry that holds it.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/RColorRGBA.h"
#include "foundation/RUndoRedoData.h"
#include "foundation/RXMLTag.h"

class RGUIVevoMapNode;

class RVevoMapThemeChange : public RUndoRedoData {
 public:
  using Snapshots = std::map<RGUIVevoMapNode*, std::unique_ptr<RXMLTag>>;

  int iTheme = 0;
  // The map background a new map starts with.
  RColorRGBA cBackground{255, 255, 255, 255};
  Snapshots layouts;
  Snapshots colors;
  Snapshots frames;
  Snapshots fonts;
  Snapshots shapes;
  std::vector<std::pair<RGUIVevoMapNode*, float>> titleHeights;
};
