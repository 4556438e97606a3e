#pragma once
// RVevoMapNodeInput: pointer input on a map node: the press that selects it,
// the free-form drag (7037) and the drag under a laid-out parent with its
// sibling swap (7045), the pinch guard, the double click that opens the
// content under the pointer, and putting a drag back. Main thread.
#include <cstdint>

#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;
class RGUIVevoMapConnection;
class RVevoMapThemeChange;
struct RInputEvent;

class RVevoMapNodeInput {
 public:
  RVevoMapNodeInput() = delete;

  // Sets nodeInput and nodeDoubleClick.
  static void Install(RVevoMapEditorUi::Table& t);

  static bool OnInput(RGUIVevoMapNode* node, const RRectF& rect, float scale,
                      const RInputEvent* event, bool fromParent);
  static bool OnDoubleClick(RGUIVevoMapNode* node, const RRectF& rect, float scale, float x,
                            float y);
  // Ends a running drag of the node and puts it back where it started.
  static void CancelDrag(RGUIVevoMapNode* node);
  // Visible with any of its x, y, width or height animation targets set.
  static bool IsAnimating(const RGUIVevoMapNode* node);
};
