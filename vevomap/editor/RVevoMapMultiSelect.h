#pragma once
// RVevoMapMultiSelect: multi-select editing: entering the mode with its
// eight-button bar, collecting nodes, content items and lines by taps and a
// rubber band, the bar's commands (100-120), the three bulk-edit openers and
// the bulk delete as one undo step. Leaving the mode and the single
// deletions are RVevoMapStructuralEdits'. Main thread.
#include <cstdint>

#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;
class RGUIVevoMapConnection;
class RVevoMapThemeChange;
struct RInputEvent;

class RVevoMapMultiSelect {
 public:
  RVevoMapMultiSelect() = delete;

  static void EnterMultiSelectEditing(RGUIVevoMapEditor* editor);
  // The mode's input handler; true when it used the record.
  static bool OnMultiSelectInput(RGUIVevoMapEditor* editor, const RRectF& rect, float scale,
                                 const RInputEvent* event, bool fromParent);
  // 100-120 while the mode is on; false otherwise.
  static bool OnBulkEditCommand(RGUIVevoMapEditor* editor, int id);
  static bool BulkEditText(RGUIVevoMapEditor* editor);
  static bool BulkEditNodes(RGUIVevoMapEditor* editor);
  static bool BulkEditLines(RGUIVevoMapEditor* editor);
  // The number of items deleted, as one undo step.
  static int32_t DeleteMultiSelected(RGUIVevoMapEditor* editor);
  static void RemoveFromMultiSelection(RGUIVevoMapEditor* editor, RGUIControl* control);
  static void CentreMultiSelectToolBar(RGUIVevoMapEditor* editor);
};
