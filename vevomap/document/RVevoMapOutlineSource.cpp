/*
 * Each call here first turns the stored editor pointer and the node pointers handed in into live
 * objects, through LiveEditor and Node, and falls back to null, zero, false or a fixed colour when
 * that fails. Queries then read the node or editor directly, while edits go on to the editor's and
 * node's own operations. A text edit is a pair of calls: BeginTextChange before the text changes,
 * EndTextChange after it. Expanding or collapsing leaves the layout to a later
 * RelayoutAfterExpansion. The last functions are the editor's own half: opening the outline on
 * this source, recolouring it, and two helpers the source forwards to.
 */
#include "vevomap/document/RVevoMapOutlineSource.h"

#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextEditState.h"
#include "gui/content/RGUITreeView.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"

namespace {

// The control type BeginTextChange demands before it casts a control to RGUIEditTextMultiline.
constexpr int kRichTextType = 42;

}  // namespace

// Asked anew in every call instead of being kept, so an editor that has gone reads as null and
// callers take their fallback.
RGUIVevoMapEditor* RVevoMapOutlineSource::LiveEditor() const {
  return pEditor && IsControlAlive(pEditor, RGUIVevoMapEditor::kType) ? pEditor : nullptr;
}

// The type is tested along with liveness because the static_cast below does no check of its own.
// The const is dropped so that queries and edits can share this one lookup.
RGUIVevoMapNode* RVevoMapOutlineSource::Node(const RGUIControl* node) const {
  if (!node || !IsControlAlive(node, RGUIVevoMapNode::kType)) return nullptr;
  return const_cast<RGUIVevoMapNode*>(static_cast<const RGUIVevoMapNode*>(node));
}

RGUIControl* RVevoMapOutlineSource::GetEditor() const { return LiveEditor(); }

bool RVevoMapOutlineSource::IsEditMode() const {
  RGUIVevoMapEditor* editor = LiveEditor();
  return editor && editor->IsEditMode();
}

// Fills the list depth first, each parent directly before its sub-nodes. With tops A and B, and A
// expanded over A1 and A2, the result is A at depth 0, A1 and A2 at 1, then B at 0. Without a live
// editor the list comes back empty.
void RVevoMapOutlineSource::ListExpandedNodes(std::vector<RTreeViewListedNode>& out) {
  out.clear();
  RGUIVevoMapEditor* editor = LiveEditor();
  if (!editor) return;
  // The tree's own maps, walked with a stack: every node reached from the
  // editor's top-level nodes is on its canvas.
  std::vector<RTreeViewListedNode> stack;
  const std::vector<RGUIVevoMapNode*> tops = editor->GetTopLevelNodesInOrder();
  // Pushed last to first, since the stack hands back the latest entry first: the first top-level
  // node is then listed first.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    if (*it) stack.push_back({*it, 0});
  }
  while (!stack.empty()) {
    // A copy, not a reference: the pop destroys the entry, and later pushes may move the stack's
    // storage.
    const RTreeViewListedNode listed = stack.back();
    stack.pop_back();
    out.push_back(listed);
    auto* node = static_cast<RGUIVevoMapNode*>(listed.node);
    // A collapsed node is listed itself, but nothing below it is.
    if (!node->bSubNodesExpanded) continue;
    for (auto it = node->subNodes.rbegin(); it != node->subNodes.rend(); ++it) {
      RGUIVevoMapNode* sub = it->second;
      if (!sub) continue;
      // Listing also changes the map here: a hidden sub-node under an expanded parent is shown
      // again.
      if (!sub->bVisible) sub->SetVisible(true);
      stack.push_back({sub, listed.depth + 1});
    }
  }
}

bool RVevoMapOutlineSource::IsNodeAlive(const RGUIControl* node) const {
  return Node(node) != nullptr;
}

int RVevoMapOutlineSource::GetSubNodeCount(const RGUIControl* node) const {
  RGUIVevoMapNode* n = Node(node);
  return n ? n->GetSubNodeCount() : 0;
}

RGUIControl* RVevoMapOutlineSource::GetSubNode(const RGUIControl* node, int index) const {
  RGUIVevoMapNode* n = Node(node);
  return n ? n->GetSubNode(index) : nullptr;
}

RGUIControl* RVevoMapOutlineSource::GetParentNode(const RGUIControl* node) const {
  RGUIVevoMapNode* n = Node(node);
  return n ? n->GetParentNode() : nullptr;
}

bool RVevoMapOutlineSource::IsExpanded(const RGUIControl* node) const {
  RGUIVevoMapNode* n = Node(node);
  return n && n->bSubNodesExpanded;
}

RColorRGBA RVevoMapOutlineSource::GetNodeBackgroundColor(const RGUIControl* node) const {
  RGUIVevoMapNode* n = Node(node);
  return n ? n->cBackgroundColor : RColorRGBA(0, 0, 0, 0);
}

RColorRGBA RVevoMapOutlineSource::GetNodeFrameColor(const RGUIControl* node) const {
  RGUIVevoMapNode* n = Node(node);
  return n ? n->cFrameColor : RColorRGBA(0, 0, 0, 0);
}

RGUIControl* RVevoMapOutlineSource::GetTitleControl(const RGUIControl* node) const {
  RGUIVevoMapNode* n = Node(node);
  return n ? n->GetNodeTitleControl() : nullptr;
}

// Returns the controls inside the node's wrappers, not the wrappers; other children and empty
// wrappers are left out.
std::vector<RGUIControl*> RVevoMapOutlineSource::GetContents(const RGUIControl* node) const {
  std::vector<RGUIControl*> contents;
  RGUIVevoMapNode* n = Node(node);
  if (!n) return contents;
  for (int i = 0; i < n->GetChildCount(); ++i) {
    RGUIControl* child = n->GetChild(i);
    if (!child || child->ctControlType != RGUIVevoMapNodeChild::kType) continue;
    if (RGUIControl* content = static_cast<RGUIVevoMapNodeChild*>(child)->GetContent())
      contents.push_back(content);
  }
  return contents;
}

// The colour comes from the wrapper around the text; a text without such a parent gets opaque
// white.
RColorRGBA RVevoMapOutlineSource::GetContentTextColor(const RGUIControl* textControl) const {
  RGUIControl* wrapper = textControl ? textControl->GetParent() : nullptr;
  if (!wrapper || wrapper->ctControlType != RGUIVevoMapNodeChild::kType)
    return RColorRGBA(255, 255, 255, 255);
  return wrapper->GetTextColor();
}

void* RVevoMapOutlineSource::GetPresetList(int which) const {
  // The editor keeps node, draw, line, back, text, select.
  RGUIVevoMapEditor* editor = LiveEditor();
  // The range test guards the offset: which 0, 1 and 2 pick entries 3, 4 and 5, the back, text and
  // select lists. The editor keeps ownership of the list returned.
  if (!editor || which < 0 || which > 2) return nullptr;
  return editor->colorPresets[3 + which].get();
}

RColorRGBA RVevoMapOutlineSource::GetThemeColor(int index) const {
  RGUIVevoMapEditor* editor = LiveEditor();
  if (!editor) return RColorRGBA(0, 0, 0, 0);
  // Index 0 is the background; any other index gives the title text colour.
  return index == 0 ? editor->themeStyle.cBackground : editor->themeStyle.cTitleText;
}

bool RVevoMapOutlineSource::IsEditingScreenUp() const {
  RGUIVevoMapEditor* editor = LiveEditor();
  return editor && editor->IsShown();
}

void RVevoMapOutlineSource::CloseSidePanels() {
  if (RGUIVevoMapEditor* editor = LiveEditor()) editor->CloseSidePanels(false, false);
}

void RVevoMapOutlineSource::DeselectContent() {
  if (RGUIVevoMapEditor* editor = LiveEditor()) editor->DeselectContent();
}

void RVevoMapOutlineSource::SelectNode(RGUIControl* node) {
  RGUIVevoMapEditor* editor = LiveEditor();
  RGUIVevoMapNode* n = Node(node);
  if (!editor || !n) return;
  // Selecting only marks the node: the editor is told which one it is.
  RGUIVevoMapNode* previous = editor->pSelectedNode;
  // The remembered node may have been deleted since, so it is checked before the call; selecting
  // the same node again skips the deselection.
  if (previous && previous != n && IsControlAlive(previous, RGUIVevoMapNode::kType))
    previous->Deselect();
  n->Select();
  editor->pSelectedNode = n;
}

void RVevoMapOutlineSource::ScrollToControl(RGUIControl* control, float margin) {
  RGUIVevoMapEditor* editor = LiveEditor();
  if (editor && control && IsControlAlive(control)) editor->ScrollToControl(control, margin);
}

void RVevoMapOutlineSource::DeleteSelectedNode(RGUIControl* node) {
  RGUIVevoMapEditor* editor = LiveEditor();
  RGUIVevoMapNode* n = Node(node);
  if (editor && n) editor->DeleteSelectedNode(n);
}

bool RVevoMapOutlineSource::ReattachNode(RGUIControl* node, RGUIControl* parent) {
  RGUIVevoMapEditor* editor = LiveEditor();
  RGUIVevoMapNode* n = Node(node);
  if (!editor || !n) return false;
  RGUIVevoMapNode* p = parent ? Node(parent) : nullptr;
  // A parent that was given but is no longer live is refused here; passed on as null it would look
  // like a request for no parent at all.
  if (parent && !p) return false;
  // The leading :: is needed, as this method's own name hides the free function.
  return ::ReattachNode(editor, n, p, nullptr, false, -1, true, true, false);
}

void RVevoMapOutlineSource::Expand(RGUIControl* node) {
  if (RGUIVevoMapNode* n = Node(node)) n->Expand(false);
}

void RVevoMapOutlineSource::Collapse(RGUIControl* node) {
  if (RGUIVevoMapNode* n = Node(node)) n->Collapse();
}

// Works on the state Expand or Collapse has already set. The layout runs even without a live
// editor; only the repaint needs one.
void RVevoMapOutlineSource::RelayoutAfterExpansion(RGUIControl* node) {
  RGUIVevoMapNode* n = Node(node);
  if (!n) return;
  RelayoutFromTop(n);
  MarkGroupsDirty(n);
  if (RGUIVevoMapEditor* editor = LiveEditor()) {
    if (RGUIPanel* canvas = editor->GetCanvas()) canvas->Invalidate();
    editor->Invalidate();
  }
}

RGUIControl* RVevoMapOutlineSource::CreateEmptyTitle(RGUIControl* node) {
  RGUIVevoMapNode* n = Node(node);
  if (!n) return nullptr;
  n->SetTitleText(u"", nullptr);
  return n->GetNodeTitleControl();
}

// Must come before the text changes, as it saves the state the edit starts from. Controls of
// another type are ignored.
void RVevoMapOutlineSource::BeginTextChange(RGUIControl* textControl) {
  if (textControl && textControl->ctControlType == kRichTextType &&
      IsControlAlive(textControl, kRichTextType))
    RTextEditState::GetInstance().SaveEditStart(static_cast<RGUIEditTextMultiline*>(textControl));
}

void RVevoMapOutlineSource::EndTextChange(RGUIControl* node, RGUIControl* textControl) {
  RGUIVevoMapEditor* editor = LiveEditor();
  RGUIVevoMapNode* n = Node(node);
  if (!editor || !n || !textControl || !IsControlAlive(textControl)) return;
  RGUIControl* wrapper = textControl->GetParent();
  if (wrapper && wrapper->ctControlType == RGUIVevoMapNodeChild::kType) {
    wrapper->Invalidate();
    wrapper->Update();
  }
  // Laid out only after the wrapper has been updated for the new text, and before the change is
  // recorded.
  n->LayoutContent(true, false);
  if (wrapper && wrapper->ctControlType == RGUIVevoMapNodeChild::kType)
    editor->RecordContentTextChange(static_cast<RGUIVevoMapNodeChild*>(wrapper));
  // Dropped last, so the saved start still exists while the change is recorded.
  RTextEditState::GetInstance().ForgetEditStart(textControl);
}

bool RVevoMapOutlineSource::Undo() {
  RGUIVevoMapEditor* editor = LiveEditor();
  return editor && editor->Undo();
}

bool RVevoMapOutlineSource::Redo() {
  RGUIVevoMapEditor* editor = LiveEditor();
  return editor && editor->Redo();
}

// The editor's tool bar is not built yet: there are no labels to show.
void RVevoMapOutlineSource::SetToolBarLabelsVisible(bool /*visible*/) {}

// ---- The editor's operations for its outline ----

void RGUIVevoMapEditor::RefreshOutlineColors(RGUIVevoMapEditor* editor) {
  // Only the map page's editor has an outline a user sees.
  if (!editor || !IsControlAlive(editor, kType) || !editor->bInteractive) return;
  // A closed outline is left alone.
  if (editor->outline && editor->outline->IsOpen()) editor->outline->UpdateItemColors();
}

void RGUIVevoMapEditor::ShowOutline() {
  if (!outline || !outlineSource) return;
  outline->ShowForMap(outlineSource.get(), !IsEditMode(), 0, this, true, false, true, false);
}

void RGUIVevoMapEditor::DeselectContent() { DeselectAll(false, true, false, false); }

// Takes any live control, not only nodes, so a title or content can be scrolled to as well.
void RGUIVevoMapEditor::ScrollToControl(RGUIControl* control, float margin) {
  if (control && IsControlAlive(control)) ScrollToShow(control, margin);
}
