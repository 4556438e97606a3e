#pragma once
// RVevoMapChildInput: pointer input on a node's content item: selecting it,
// moving it inside or outside its node (7014), its long press that arms a
// move to another node, its double click, and putting a drag back. Main
// thread.
#include <cstdint>

#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;
class RGUIVevoMapConnection;
class RVevoMapThemeChange;
struct RInputEvent;

class RVevoMapChildInput {
 public:
  RVevoMapChildInput() = delete;

  // Sets childInput, childDoubleClick and childLongPress.
  static void Install(RVevoMapEditorUi::Table& t);

  static bool OnInput(RGUIVevoMapNodeChild* child, const RRectF& rect, float scale,
                      const RInputEvent* event, bool fromParent);
  static bool OnDoubleClick(RGUIVevoMapNodeChild* child, const RRectF& rect, float scale,
                            float x, float y);
  static bool OnLongPress(RGUIVevoMapNodeChild* child, const RRectF& rect, float scale, float x,
                          float y);
  // Ends a running drag of the item and puts it back where it started.
  static void CancelDrag(RGUIVevoMapNodeChild* child);
};
