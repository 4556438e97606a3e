#pragma once
// RVevoMapEditorInput: the map editor's input: every record that reaches the
// editor screen passes here before the canvas and its nodes see it (the
// multi-select mode, the floating editors, pinches on the selection, the
// selected line's handles, the keys, the wheel, the bars, Escape, the canvas
// and the nearest-line pick), the editor's long press (the map context
// menu), and moving between sibling nodes.
//
// Keys meant for a text of the map being typed into (Delete and the
// clipboard, select-all and undo shortcuts) go to that text, never to the
// map: typing must not delete, paste or undo map items. A text box has no
// history of its own, so Ctrl+Z there puts the text back as it was when
// its editing began, and Ctrl+Y / Ctrl+Shift+Z take that back.
//
// Sources: RVevoMapEditorInput.cpp (the steps, the pick, siblings),
// RVevoMapEditorInputKeys.cpp (the key table and the typed-text keys).
// Main thread; nothing fails (a record not used answers false).
#include <cstdint>

#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;
class RGUIVevoMapConnection;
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
  // Under a parent by index; among top-level nodes by canvas order.
  static bool HasPreviousSibling(RGUIVevoMapEditor* editor, const RGUIVevoMapNode* node);
  static bool HasNextSibling(RGUIVevoMapEditor* editor, const RGUIVevoMapNode* node);

  // The line nearest to the point (screen units) within 5 scaled units,
  // the first on a tie; null for none. content is the canvas's content
  // frame and contentScale its scale with the zoom, as the canvas hands
  // them to its children.
  // Asks only the lines the editor's line index finds near the point.
  static RGUIVevoMapConnection* PickNearestLine(RGUIVevoMapEditor* editor, const RRectF& content,
                                                float contentScale, const RPointF& point);
  // The same answer from every line of the canvas (the reference the index
  // is checked against, and the way without an index).
  static RGUIVevoMapConnection* PickNearestLineByScan(RGUIVevoMapEditor* editor,
                                                      const RRectF& content, float contentScale,
                                                      const RPointF& point);
  // The canvas's content frame and scale inside the editor's rectangle.
  static void CanvasContentFrame(RGUIVevoMapEditor* editor, const RRectF& editorRect, float scale,
                                 RRectF& content, float& contentScale);

 private:
  // Step 5: a key down; true when the call ends there (used is then the
  // answer).
  static bool OnKeyDown(RGUIVevoMapEditor* editor, const RInputEvent* event, bool& used);
  // A text of this map being typed into, or null.
  static RGUIControl* ActiveMapText(RGUIVevoMapEditor* editor);
  // Delete and the Ctrl keys the typed text takes; true when the key is one.
  static bool OnTypedTextKey(RGUIVevoMapEditor* editor, RGUIControl* text,
                             const RInputEvent* event);
  static bool UndoTyping(RGUIVevoMapEditor* editor, RGUIControl* text);
  static bool RedoTyping(RGUIVevoMapEditor* editor, RGUIControl* text);
  static void GoToNode(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node);
  static void OnEscape(RGUIVevoMapEditor* editor);
};
