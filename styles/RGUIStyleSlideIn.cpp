/*
 * Runs the edit session of a docked style panel, from taking the targets to handing an undo record
 * to the map editor. A selection edit goes from AcceptSelection to StartSelectionEdit, then calls
 * TakeSnapshot ahead of changes, and ends in RecordSelectionEdit or RevertSelectionEdit; a single
 * edit brings its own before record and commits through RecordSingleEdit. The before container,
 * the list of taken targets and the per-kind sets are filled together and have to stay in step.
 * ResetEditState belongs at the end, since it clears what recording and posting read.
 */
#include "styles/RGUIStyleSlideIn.h"

#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

namespace {

constexpr uint32_t kEscapeMessage = 9999;

}  // namespace

RGUIStyleSlideIn::RGUIStyleSlideIn(bool bUseDPI) : RGUIPanel(bUseDPI) {
  ctControlType = kType;
}

RGUIStyleSlideIn::~RGUIStyleSlideIn() = default;

// ---------------------------------------------------------------------------
// Docking, layout, language and skin.

void RGUIStyleSlideIn::Show() {
  // The size is remembered first, because the width is then read from the saved screen rectangle.
  RememberScreenSize();
  const float h = GetDockHeight();
  const RRectF screen = GetSavedScreenRect(false);
  SetSize(screen.right - screen.left, h);
  ShowSlideInFromBottom(h, false, false);
}

void RGUIStyleSlideIn::Update() {
  // Asked once up front: Show remembers the new size, yet the change still has to trigger the
  // layout of the parts below.
  const bool screenChanged = HasScreenSizeChanged();
  // Only an open panel follows the screen: docking again would show a
  // closed one.
  if (screenChanged && bOpen) Show();
  if (bNeedsRebuild || iWidth != fLaidOutWidth || iHeight != fLaidOutHeight || screenChanged)
    LayOutParts();
  RGUIPanel::Update();
  fLaidOutWidth = iWidth;
  fLaidOutHeight = iHeight;
}

void RGUIStyleSlideIn::OnLanguageChanged() {
  if (!bOpen) return;
  UpdateTexts();
  InvalidateLayout();
}

void RGUIStyleSlideIn::ApplySkin() {
  if (bLoadedFromXml) {
    RGUIPanel::ApplySkin();
    return;
  }
  RGUIPanel::ApplySkin();
  RecolorParts();
}

void RGUIStyleSlideIn::HideSlideIn() { EndEditing(true); }

// ---------------------------------------------------------------------------
// Input.

bool RGUIStyleSlideIn::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                   bool fromParent) {
  if (!bOpen || event == nullptr) return false;
  RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
  // An open context menu leaves the record unhandled here, escape included, so that escape does
  // not end the edit as well.
  if (menu && IsControlAlive(menu) && menu->IsOpen()) return false;
  RGUIPanel::HandleInput(rect, scale, event, false);
  if (event->uMessage == kEscapeMessage) {
    EndEditing(true);
    return true;
  }
  // The shell offers a docked slide-in its input as a top-level control
  // (without the children flag); its parts are reached only through the
  // children pass, so that pass is always asked for here.
  (void)fromParent;
  return RGUIPanel::HandleInput(rect, scale, event, true);
}

// ---------------------------------------------------------------------------
// Edit state.

RGUIVevoMapEditor* RGUIStyleSlideIn::AcceptSelection(const SelectionRequest& request,
                                                     int targetType) const {
  if (bOpen || !request.selection || request.selection->empty()) return nullptr;
  for (RGUIControl* item : *request.selection) {
    // The first live control of the wanted type decides alone: if it has no live editor the answer
    // is null and the rest are not tried.
    if (!IsControlAlive(item, targetType)) continue;
    return EditorOf(item);
  }
  return nullptr;
}

void RGUIStyleSlideIn::StartSelectionEdit(const SelectionRequest& request,
                                          RGUIVevoMapEditor* editor) {
  // The set is kept by pointer, not copied, so it has to outlive the edit.
  pSelection = request.selection;
  pEditor = editor;
  pTarget = nullptr;
  iDoneId = request.doneId;
  iCancelId = request.cancelId;
  pReceiver = request.receiver;
  iChangeCode = request.changeCode;
  // Without this empty container TakeSnapshot would refuse every snapshot.
  before = std::make_unique<RXMLTag>();
  vecTaken.clear();
  snapshotted.clear();
  bOpen = true;
}

void RGUIStyleSlideIn::StartSingleEdit(RGUIControl* target, int doneId, int cancelId,
                                       RInput* receiver, RXMLTag* beforeRecord) {
  pTarget = target;
  pSelection = nullptr;
  pEditor = EditorOf(target);
  iDoneId = doneId;
  iCancelId = cancelId;
  pReceiver = receiver;
  // Takes ownership of the record. The change code is not stored in this form; RecordSingleEdit
  // gets it as an argument.
  before.reset(beforeRecord);
  vecTaken.clear();
  snapshotted.clear();
  bOpen = true;
}

bool RGUIStyleSlideIn::HasSnapshot(const RGUIControl* target, int kind) const {
  return kind >= 0 && static_cast<size_t>(kind) < snapshotted.size() &&
         snapshotted[static_cast<size_t>(kind)].count(target) != 0;
}

bool RGUIStyleSlideIn::TakeSnapshot(RGUIControl* target, int kind, RXMLTag* snapshot,
                                    const char16_t* markAttribute) {
  // Owned at once, so the early return below deletes the snapshot.
  std::unique_ptr<RXMLTag> owned(snapshot);
  if (!before || !owned || kind < 0 || HasSnapshot(target, kind)) return false;
  // The sets are indexed by kind: a first snapshot of kind 2 makes three sets, with 0 and 1 empty.
  if (snapshotted.size() <= static_cast<size_t>(kind)) snapshotted.resize(static_cast<size_t>(kind) + 1);
  int index = -1;
  if (pEditor && IsControlAlive(pEditor, RGUIVevoMapEditor::kType) && pEditor->GetCanvas())
    index = pEditor->GetCanvas()->GetChildIndex(target);
  owned->SetAttributeInt(u"ControlIndex", index);
  if (markAttribute) owned->SetAttributeBool(markAttribute, true);
  before->AddChild(owned.release());
  snapshotted[static_cast<size_t>(kind)].insert(target);
  // Appended in step with the child above, so entry i is the target of child i in the before
  // container; RevertSelectionEdit pairs them by that index. The mark is kept as a pointer, so its
  // text has to outlive the edit.
  vecTaken.push_back({target, kind, markAttribute});
  return true;
}

bool RGUIStyleSlideIn::RecordSelectionEdit(const SnapshotFn& snapshotNow) {
  const bool anyTaken = !vecTaken.empty();
  const bool editorAlive = pEditor && IsControlAlive(pEditor, RGUIVevoMapEditor::kType);
  // With no entry to make, the snapshots are dropped, so a later RevertSelectionEdit has nothing
  // to restore.
  if (iChangeCode == 0 || !editorAlive || !anyTaken || !before) {
    before.reset();
    vecTaken.clear();
    snapshotted.clear();
    return false;
  }
  auto after = std::make_unique<RXMLTag>();
  RGUIPanel* canvas = pEditor->GetCanvas();
  // Snapshots taken as A kind 1, B kind 0, A kind 0 come out here as B 0, A 0, A 1, while the
  // before container keeps the order they were taken in.
  for (size_t kind = 0; kind < snapshotted.size(); ++kind) {
    for (const Taken& taken : vecTaken) {
      if (taken.kind != static_cast<int>(kind) || !IsControlAlive(taken.target)) continue;
      RXMLTag* child = snapshotNow(taken.target, taken.kind);
      if (!child) continue;
      child->SetAttributeInt(u"ControlIndex", canvas ? canvas->GetChildIndex(taken.target) : -1);
      if (taken.mark) child->SetAttributeBool(taken.mark, true);
      after->AddChild(child);
    }
  }
  // Both containers are handed over; before is null from here on, so a second call records
  // nothing.
  pEditor->AddChanged(pEditor, iChangeCode, before.release(), after.release(), false);
  MarkModified(pEditor);
  vecTaken.clear();
  snapshotted.clear();
  return true;
}

void RGUIStyleSlideIn::RevertSelectionEdit(const RestoreFn& restore) {
  if (before) {
    const uint32_t n = before->GetChildCount();
    // In a single-target edit the list of taken targets is empty, so nothing is restored here and
    // the before record is only dropped.
    for (uint32_t i = 0; i < n && i < vecTaken.size(); ++i) {
      const Taken& taken = vecTaken[i];
      if (IsControlAlive(taken.target)) restore(taken.target, before->GetChildAt(i), taken.kind);
    }
  }
  before.reset();
  vecTaken.clear();
  snapshotted.clear();
}

bool RGUIStyleSlideIn::RecordSingleEdit(RGUIVevoMapEditor* editor, int code,
                                        RXMLTag* afterRecord) {
  std::unique_ptr<RXMLTag> after(afterRecord);
  if (!before || !after || !pTarget || !IsControlAlive(pTarget) || !editor ||
      !IsControlAlive(editor, RGUIVevoMapEditor::kType))
    return false;
  // The undo entry needs the target as an RUndoRedoObject. When it is not one, the before record
  // stays held and the after record is deleted.
  auto* object = dynamic_cast<RUndoRedoObject*>(pTarget);
  if (!object) return false;
  editor->AddChanged(object, code, before.release(), after.release(), false);
  MarkModified(editor);
  return true;
}

// PostDone and PostCancel have to come before this: with the ids and receiver cleared they post
// nothing.
void RGUIStyleSlideIn::ResetEditState() {
  bOpen = false;
  iDoneId = 0;
  iCancelId = 0;
  pReceiver = nullptr;
  pTarget = nullptr;
  pSelection = nullptr;
  pEditor = nullptr;
  iChangeCode = 0;
  before.reset();
  vecTaken.clear();
  snapshotted.clear();
  // Zero makes the next Update of a panel with a size lay its parts out again.
  fLaidOutWidth = 0;
  fLaidOutHeight = 0;
}

// ---------------------------------------------------------------------------
// Messages and marks.

void RGUIStyleSlideIn::PostDone() const {
  if (iDoneId != 0 && pReceiver) RInput::PostMessageFrom(pReceiver, iDoneId, const_cast<RGUIStyleSlideIn*>(this));
}

void RGUIStyleSlideIn::PostCancel() const {
  if (iCancelId != 0 && pReceiver)
    RInput::PostMessageFrom(pReceiver, iCancelId, const_cast<RGUIStyleSlideIn*>(this));
}

void RGUIStyleSlideIn::PostToEditor(RGUIVevoMapEditor* editor, int id) {
  if (editor && IsControlAlive(editor, RGUIVevoMapEditor::kType)) RInput::PostMessageId(editor, id);
}

void RGUIStyleSlideIn::MarkModified(RGUIVevoMapEditor* editor) {
  if (editor && IsControlAlive(editor, RGUIVevoMapEditor::kType)) editor->SetModified(true);
}

RGUIVevoMapEditor* RGUIStyleSlideIn::EditorOf(RGUIControl* target) {
  RGUIVevoMapEditor* editor = nullptr;
  // The type check is what makes each cast valid; a control of another type yields null.
  if (IsControlAlive(target, RGUIVevoMapNode::kType))
    editor = static_cast<RGUIVevoMapNode*>(target)->GetEditor();
  else if (IsControlAlive(target, RGUIVevoMapConnection::kType))
    editor = static_cast<RGUIVevoMapConnection*>(target)->GetEditor();
  return editor && IsControlAlive(editor, RGUIVevoMapEditor::kType) ? editor : nullptr;
}
