#pragma once
// RVevoMapNodeToolBar: fills the node tool bar (two corner tool bars with
// eighteen items, the node edit button and the collapse button) for the
// selected node, rebuilt from scratch at every call so that labels, the
// Group/Ungroup key, the Notes tint and the Paste state show the moment of
// the build; and the node's forced-size setters. Main thread; "not now"
// cases (busy, preview, side panel open, no selection) change nothing.
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIVevoMapEditor;
class RGUIVevoMapNode;

class RVevoMapNodeToolBar {
 public:
  RVevoMapNodeToolBar() = delete;

  // Sets setUserSize and clearUserSize (the undo of a sizing change) onto
  // the forced-size setter.
  static void Install(RVevoMapEditorUi::Table& t);

  static void BuildNodeToolBar(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node);
  // Both mark the node alone (not its content) for layout and redraw; the
  // first only when the flag changes.
  static void SetForceSize(RGUIVevoMapNode* node, bool flag);
  static void SetForceSizeAndUserSize(RGUIVevoMapNode* node, bool flag, float width,
                                      float height);
};
