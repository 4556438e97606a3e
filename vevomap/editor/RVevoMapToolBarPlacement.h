#pragma once
// RVevoMapToolBarPlacement: where the floating tool bars go: the two corner
// tool bars, the node edit button and the collapse button around the
// selected node, the content tool bar and its two side buttons next to the
// selected content item, and a node's own notes badge and count button.
// Positions are in the editor's coordinates; bars are kept inside the
// editor. Main thread; nothing fails (nothing to place: nothing happens).
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIVevoMapEditor;
class RGUIVevoMapNode;

class RVevoMapToolBarPlacement {
 public:
  RVevoMapToolBarPlacement() = delete;

  static void Install(RVevoMapEditorUi::Table& t);

  // resize: the buttons and corner bars are sized and measured too.
  static void PlaceNodeToolBar(RGUIVevoMapEditor* editor, bool resize);
  static void PlaceContentToolBar(RGUIVevoMapEditor* editor, bool resizeBar,
                                  bool placeSideButtons);
  static void PlaceToolButtons(RGUIVevoMapNode* node);
};
