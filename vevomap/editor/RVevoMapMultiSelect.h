#pragma once
// RVevoMapMultiSelect: multi-select editing: entering the mode with its
// eight-button bar, collecting nodes, content items and lines by taps and a
// rubber band, the bar's commands (100-120), the three bulk-edit openers and
// the bulk delete as one undo step. Leaving the mode and the single
// deletions are RVevoMapStructuralEdits'. The style slide-ins are reached
// through RVevoMapBulkStyleSlideIn implementations registered here
// (process-wide; none until the slide-ins exist). Every stored control
// pointer is checked with IsControlAlive and its type before use. Main
// thread; failures are false or 0 results, nothing changed.
// Sources: RVevoMapMultiSelect.cpp (entering, commands, openers, delete,
// bar placement), RVevoMapMultiSelectInput.cpp (the mode's input).
#include <cstdint>

#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/editor/RVevoMapBulkStyleSlideIn.h"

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

  // The implementation that drives the slide-in of a kind (not owned; null
  // removes it). Registered at start-up by whoever builds the slide-ins.
  static void SetBulkStyleSlideIn(RVevoMapBulkStyleSlideIn::Kind kind,
                                  RVevoMapBulkStyleSlideIn* slideIn);
  static RVevoMapBulkStyleSlideIn* GetBulkStyleSlideIn(RVevoMapBulkStyleSlideIn::Kind kind);

  // Marks an item of the multi-selection as collected (a node selected
  // without notification, a content item highlighted, a line selected
  // without path handles) or takes the mark away; other types keep none.
  static void MarkItem(RGUIControl* control, bool on);
};
