#pragma once
// RVevoMapConnectionInput: pointer input on a line: the tap that selects it
// with its buttons (6068) or misses it (6069), the drag across it that pans
// the canvas, its four path handles (one undo step 7050 a drag) and the hit
// tests the editor's nearest-line pick uses. The drag itself is kept in
// RVevoMapDragState. The canvas offers a record to the lines that may
// pass near it and to those busy with a press, a selection or a label
// (RVevoMapCanvasInputFilter); the hit tests allocate nothing and look at a line's points only when
// the point lies near its bounds. Main thread; nothing fails: a line
// without a live editor takes no input.
//
// Coordinates: rect and scale are what the canvas gives its children (the
// canvas content's origin on screen, scrolling included, and the content
// units per screen unit); points are screen units.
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

  // Scaled units around a path's bounds within which the hit tests look
  // at its segments, and how near a segment HitTestDistance takes a point.
  static constexpr float kBoundsMargin = 30;
  static constexpr float kPickTolerance = 5;

  static bool OnInput(RGUIVevoMapConnection* connection, const RRectF& rect, float scale,
                      const RInputEvent* event, bool fromParent);
  // The point (screen units) on the line drawn with the rectangle's origin
  // and scale, within 15 scaled units. A hidden line or one without a path
  // is never hit.
  static bool HitTest(const RGUIVevoMapConnection* connection, const RRectF& rect, float scale,
                      const RPointF& point);
  // Within 5 scaled units and nearer than best, which it then lowers (screen
  // units); a line no nearer than best answers false and leaves it, so that
  // of equally near lines the first one tested keeps the pick.
  static bool HitTestDistance(const RGUIVevoMapConnection* connection, const RRectF& rect,
                              float scale, const RPointF& point, float& best);
  // The canvas hands a press to its children: a line's tap looks at the
  // pointer count of the press its release ends, whichever child took it.
  static void NotePress(const RInputEvent& event);
  // In path-edit mode with one of the four handle drags running.
  static bool IsHandleDragActive(const RGUIVevoMapConnection* connection);
  // Ends a handle drag and records it (7050) when the path changed.
  static void EndHandleDrag(RGUIVevoMapConnection* connection);
};
