#pragma once
// RVevoMapConnectionInput: pointer input on a line: the tap that selects it
// with its buttons (6068), the drag across it that pans the canvas, its four
// path handles (7050) and the hit tests the editor's nearest-line pick uses.
// Main thread.
#include <cstdint>

#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;
class RGUIVevoMapConnection;
class RVevoMapThemeChange;
struct RInputEvent;

class RVevoMapConnectionInput {
 public:
  RVevoMapConnectionInput() = delete;

  // Sets connectionInput.
  static void Install(RVevoMapEditorUi::Table& t);

  static bool OnInput(RGUIVevoMapConnection* connection, const RRectF& rect, float scale,
                      const RInputEvent* event, bool fromParent);
  // The point (screen units) on the line drawn with the rectangle's origin
  // and scale, within 15 scaled units.
  static bool HitTest(const RGUIVevoMapConnection* connection, const RRectF& rect, float scale,
                      const RPointF& point);
  // Within 5 scaled units and nearer than best, which it then lowers.
  static bool HitTestDistance(const RGUIVevoMapConnection* connection, const RRectF& rect,
                              float scale, const RPointF& point, float& best);
  // In path-edit mode with one of the four handle drags running.
  static bool IsHandleDragActive(const RGUIVevoMapConnection* connection);
  // Ends a handle drag and records it (7050).
  static void EndHandleDrag(RGUIVevoMapConnection* connection);
};
