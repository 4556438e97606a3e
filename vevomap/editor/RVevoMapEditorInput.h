#pragma once
// RVevoMapEditorInput: the map editor's input: every record that reaches the
// editor screen passes here before the canvas and its nodes see it (the
// multi-select mode, the floating editors, pinches on the selection, the
// selected line's handles, the keys, the wheel, the bars, Escape, the canvas
// and the nearest-line pick), the editor's long press (the map context
// menu), and moving between sibling nodes. Main thread.
#include <cstdint>

#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;
class RGUIVevoMapConnection;
class RVevoMapThemeChange;
struct RInputEvent;

class RVevoMapEditorInput {
 public:
  RVevoMapEditorInput() = delete;

  // Sets editorInput and editorLongPress.
  static void Install(RVevoMapEditorUi::Table& t);

  static bool OnInput(RGUIVevoMapEditor* editor, const RRectF& rect, float scale,
                      const RInputEvent* event, bool fromParent);
  static bool OnLongPress(RGUIVevoMapEditor* editor, const RRectF& rect, float scale, float x,
                          float y);
  // The sibling before (previous) or after the node under its parent; with
  // wrap the first follows the last. Null for a root.
  static RGUIVevoMapNode* FindSibling(const RGUIVevoMapNode* node, bool previous, bool wrap);
  static bool HasPreviousSibling(RGUIVevoMapEditor* editor, const RGUIVevoMapNode* node);
  static bool HasNextSibling(RGUIVevoMapEditor* editor, const RGUIVevoMapNode* node);
};
