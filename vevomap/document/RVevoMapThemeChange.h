#pragma once
// RVevoMapThemeChange: an undo record of the map's theme (the state before
// the theme was applied, or after): the theme id, the map background and,
// for each top-level node, the style state of every node of its branch
// (layout, colours, frame, shape, fonts and default title height, which
// the theme's title heights set too), kept by value. The record owns the
// states; the editor's style re-application (ReapplyStyles) reads it.
// Owned by the history entry that holds it.
#include <vector>

#include "foundation/RColorRGBA.h"
#include "foundation/RUndoRedoData.h"
#include "vevomap/document/RVevoMapNodeStyleState.h"

class RGUIVevoMapNode;

class RVevoMapThemeChange : public RUndoRedoData {
 public:
  // A top-level node's branch, its nodes in the order they are restored.
  struct Branch {
    RGUIVevoMapNode* top = nullptr;
    std::vector<RVevoMapNodeStyleState> nodes;
  };

  int iTheme = 0;
  // The map background a new map starts with.
  RColorRGBA cBackground{255, 255, 255, 255};
  std::vector<Branch> branches;
};
