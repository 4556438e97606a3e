// The map editor's side of the undo history: the Ctrl+Z and Ctrl+Y
// commands, and the dispatch of a step to its family (nodes and lines in
// RGUIVevoMapEditorUndoNodes.cpp, content in RGUIVevoMapEditorUndoContent.cpp).
//
// An entry names its object through the RUndoRedoObject base. The change
// code says which control class that is, so the pointer is turned back by
// a static cast, which only adjusts the address, and the result is checked
// against the live-control registry by address before anything reads it:
// an object destroyed since the step was recorded is skipped.
#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUIRegistry.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"

namespace {

// The text boxes that take Ctrl+Z themselves while being edited.
constexpr int kMultilineEditType = 42;
constexpr int kSingleLineEditType = 13;

bool IsContentCode(int code) { return code >= 7001 && code <= 7032; }
bool IsNodeCode(int code) {
  return (code >= 7033 && code <= 7045) || code == 7051 || code == 7052 || code == 3007 ||
         code == 3008;
}
bool IsCrossLinkCode(int code) { return code == 7046 || code == 7047; }
bool IsConnectionCode(int code) { return code == 7049 || code == 7050 || code == 7053; }
bool IsMapCode(int code) { return code == 7048 || (code >= 7054 && code <= 7057); }

// The cast is address arithmetic only; the sanitizer's type check would
// read an object that may be gone, so it is left out here (nothing is read
// before the registry vouches for the address).
template <typename T>
__attribute__((no_sanitize("vptr"))) T* LiveAs(RUndoRedoObject* object) {
  if (!object) return nullptr;
  T* control = static_cast<T*>(object);
  return IsControlAlive(control, T::kType) ? control : nullptr;
}

bool IsTextBeingEdited() {
  RGUIControl* active = GetActivatedControl();
  if (!active || !IsControlAlive(active)) return false;
  return active->ctControlType == kMultilineEditType ||
         active->ctControlType == kSingleLineEditType;
}

}  // namespace

bool RGUIVevoMapEditor::Undo() {
  if (IsTextBeingEdited()) return false;
  DeselectAll(true, true, true, false);
  const bool taken = RUndoRedoHistory::Undo();
  MarkOutlineForRebuild();
  return taken;
}

bool RGUIVevoMapEditor::Redo() {
  if (IsTextBeingEdited()) return false;
  DeselectAll(true, true, true, false);
  const bool taken = RUndoRedoHistory::Redo();
  MarkOutlineForRebuild();
  return taken;
}

void RGUIVevoMapEditor::Clear() { RUndoRedoHistory::Clear(); }

void RGUIVevoMapEditor::RecreateObject(RUndoRedoObject* object, int code, int value,
                                       RUndoRedoData* data) {
  RecordingPause pause(*this);
  if (IsContentCode(code) && code <= 7013) {
    if (auto* child = LiveAs<RGUIVevoMapNodeChild>(object)) RecreateContentStep(child, value, data);
  } else if (code >= 7033 && code <= 7036) {
    if (auto* node = LiveAs<RGUIVevoMapNode>(object)) RecreateNodeStep(node, code, value, data);
  } else if (IsCrossLinkCode(code)) {
    if (auto* link = LiveAs<RGUIVevoMapConnection>(object)) RecreateCrossLinkStep(link);
  }
}

void RGUIVevoMapEditor::DeleteObject(RUndoRedoObject* object, int code, RUndoRedoData* data) {
  RecordingPause pause(*this);
  if (IsContentCode(code) && code <= 7013) {
    if (auto* child = LiveAs<RGUIVevoMapNodeChild>(object)) DeleteContentStep(child);
  } else if (code >= 7033 && code <= 7036) {
    if (auto* node = LiveAs<RGUIVevoMapNode>(object)) DeleteNodeStep(node, code, data);
  } else if (IsCrossLinkCode(code)) {
    if (auto* link = LiveAs<RGUIVevoMapConnection>(object)) DeleteCrossLinkStep(link);
  }
}

void RGUIVevoMapEditor::ApplyChange(RUndoRedoObject* object, int code, bool isUndo,
                                    RUndoRedoData* undoData, RUndoRedoData* redoData) {
  RecordingPause pause(*this);
  RUndoRedoData* rec = isUndo ? undoData : redoData;
  RUndoRedoData* other = isUndo ? redoData : undoData;
  if (IsContentCode(code) && code > 7013) {
    if (auto* child = LiveAs<RGUIVevoMapNodeChild>(object)) ApplyContentChange(child, code, rec);
  } else if (IsNodeCode(code)) {
    if (auto* node = LiveAs<RGUIVevoMapNode>(object)) {
      ApplyNodeChange(node, code, isUndo, rec, other);
    }
  } else if (IsConnectionCode(code)) {
    if (auto* line = LiveAs<RGUIVevoMapConnection>(object)) ApplyConnectionChange(line, code, rec);
  } else if (IsMapCode(code)) {
    if (object == static_cast<RUndoRedoObject*>(this) || code != 7048) ApplyMapChange(code, rec);
  }
}
