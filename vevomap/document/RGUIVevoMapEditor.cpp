/*
 * Holds the state of an open map (canvas, selection, defaults, and an index of the nodes with a
 * group frame) and passes drawing, input and editing on to routines looked up in RVevoMapEditorUi.
 * Where a routine is not installed, a call falls back to the base control, to a simple built-in
 * step, to a null or false answer, or to doing nothing. The constructor gets its canvas through
 * BuildUI; ClearDocument empties the map by way of RemoveAllNodes. The group index stores canvas
 * child positions, so it must be brought up to date after children enter or leave the canvas.
 */
#include "vevomap/document/RGUIVevoMapEditor.h"

#include <vector>

#include "foundation/RAppClock.h"
#include "foundation/RFile.h"
#include "foundation/RMutex.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUITreeView.h"
#include "gui/content/RSoundEngine.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIPeanutButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RInput.h"
#include "vevomap/document/RClipboardNode.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RMapStylesUi.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/document/RVevoMapOutlineSource.h"

RGUIVevoMapEditor::RGUIVevoMapEditor(RGUIControl* owner, bool interactive, bool bUseDPI)
    : RGUIDocumentEditor(kType, bUseDPI), pOwner(owner), bInteractive(interactive) {
  autoSaveMutex = std::make_unique<RMutex>("RGUIVevoMapEditor::autoSave");
  defaultNode = std::make_unique<RGUIVevoMapNode>(true);
  defaultConnection = std::make_unique<RGUIVevoMapConnection>(true);
  for (auto& presets : colorPresets) presets = std::make_unique<RXMLTag>();
  themeStyle = FindThemeLevelStyle(0);
  outline = std::make_unique<RGUITreeView>(bUseDPI);
  outlineSource = std::make_unique<RVevoMapOutlineSource>(this);
  // Runs after the defaults, presets and outline are made, because an installed buildUI routine is
  // handed this editor and may reach for them.
  BuildUI();
  // No map is shown until someone shows the editor.
  bVisible = false;
}

RGUIVevoMapEditor::RGUIVevoMapEditor(bool bUseDPI) : RGUIVevoMapEditor(nullptr, true, bUseDPI) {}

RGUIVevoMapEditor::~RGUIVevoMapEditor() {
  // The history's records and the detached branches that only it keeps
  // would outlive the map otherwise.
  Clear();
  // A clipboard copy bound to this editor would name it after it is gone.
  RClipboardNode::ReleaseBoundTo(this);
  // The canvas goes with the control's children; nodes must not reach back
  // into the index then.
  groupedNodes.clear();
  // Both containers hold plain pointers to nodes owned by the canvas, so they are emptied
  // together.
  groupedNodePositions.clear();
  // The peanut button lives on the top layer, not among the children.
  if (IsControlAlive(pPeanutButton, kAnyControlType)) pPeanutButton->DeleteLater();
  // The menu may already have been deleted, so it is checked before it is used.
  if (IsControlAlive(pExportMenu, kAnyControlType)) pExportMenu->DeleteLater();
}

RGUIControl* RGUIVevoMapEditor::Create(bool bUseDPI) {
  return new RGUIVevoMapEditor(nullptr, true, bUseDPI);
}

// CopyFrom is virtual, so the target's own version runs and checks the source's type itself.
void RGUIVevoMapEditor::CopyEditor(RGUIControl& target, const RGUIControl& source) {
  target.CopyFrom(&source);
}

bool RGUIVevoMapEditor::IsBusy() const {
  // Four separate flags are read one after another without a lock: the answer is a snapshot, and a
  // job may begin or end right after it.
  return bLoading.load() != 0 || bSaving.load() != 0 || bImporting.load() != 0 ||
         bAutoSaving.load() != 0;
}

void RGUIVevoMapEditor::SetModified(bool value) {
  // Only bModified follows the value; the pending auto-save below is raised for false as well as
  // true.
  bModified.exchange(value ? 1 : 0);
  bAutoSavePending.exchange(1);
}

bool IsMapCacheFolderName(const std::u16string& name) {
  constexpr size_t kDigits = 32;
  // The shortest name that passes has 34 characters: 32 digits, the underscore and one more. The
  // length is tested first, so that reading position 32 stays inside the name.
  if (name.size() < kDigits + 2 || name[kDigits] != u'_') return false;
  for (size_t i = 0; i < kDigits; ++i) {
    const char16_t c = name[i];
    // Lower-case hex digits do not count: one "a" among the first 32 characters refuses the name.
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
  }
  return true;
}

bool RGUIVevoMapEditor::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                    bool fromParent) {
  if (event == nullptr || !IsShown()) return false;
  if (auto fn = RVevoMapEditorUi::Get().editorInput) {
    // An installed routine gets every event that reaches a shown editor, inside its rectangle or
    // not, and each is counted before it runs.
    ++iInputEvents;
    return fn(this, rect, scale, event, fromParent);
  }
  if (!RectContainsPoint(ControlRectIn(*this, rect, scale), {event->fX, event->fY})) return false;
  ++iInputEvents;
  // The answer of the children is dropped: without the routine, an event inside the rectangle
  // counts as handled whatever they did with it.
  RGUIControl::HandleInput(rect, scale, event, fromParent);
  return true;
}

bool RGUIVevoMapEditor::OnLongPress(const RRectF& rect, float scale, float x, float y) {
  if (auto fn = RVevoMapEditorUi::Get().editorLongPress) return fn(this, rect, scale, x, y);
  return RGUIControl::OnLongPress(rect, scale, x, y);
}

// The map editor draws the map.
void RGUIVevoMapEditor::Draw(RRectF& rect, float scale) {
  // There is no fallback to the base control's drawing, so without the routine the editor shows
  // nothing.
  if (auto fn = RVevoMapEditorUi::GetHot().editorDraw) fn(this, rect, scale);
}

void RGUIVevoMapEditor::SetWatermarkShown(bool on) {
  bWatermarkShown = on;
  Invalidate();
}

void RGUIVevoMapEditor::SetExportMark(bool on) {
  bExportMark = on;
  Invalidate();
}

void RGUIVevoMapEditor::OnRenderPass(int id, const RRectF& rect, float scale) {
  if (auto fn = RVevoMapEditorUi::Get().editorRender) fn(this, id, rect, scale);
}

void RGUIVevoMapEditor::OnSvgPass(int id, const RRectF& rect, float scale, RXMLTag* tag) {
  if (auto fn = RVevoMapEditorUi::Get().editorRenderSvg) fn(this, id, rect, scale, tag);
}

void RGUIVevoMapEditor::OnPdfPass(int id, const RRectF& rect, float scale,
                                  RPdfImageCache* pdfDocument, RPdfDoc* doc, RPdfPage* page) {
  if (auto fn = RVevoMapEditorUi::Get().editorRenderPdf)
    fn(this, id, rect, scale, pdfDocument, doc, page);
}

void RGUIVevoMapEditor::ApplySkin() {
  if (auto fn = RVevoMapEditorUi::Get().editorApplySkin)
    fn(this);
  else
    RGUIControl::ApplySkin();
}

bool RGUIVevoMapEditor::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  // Noted before the command is passed on, so a command nobody handles still counts as activity.
  tActivityTime = RAppClock::GetFrameTime();
  if (auto fn = RVevoMapEditorUi::Get().onCommand) return fn(this, id, sender, data1, data2);
  return false;
}

void RGUIVevoMapEditor::OnDeleteLater() {
  // Nodes may outlive the editor once deletion is under way, so those in the index lose their
  // pointer to it before the index is emptied.
  for (RGUIVevoMapNode* node : groupedNodes) node->pEditor = nullptr;
  groupedNodes.clear();
  groupedNodePositions.clear();
}

void RGUIVevoMapEditor::CopyFrom(const RGUIControl* other) {
  if (other == this) return;
  // The type is checked before the cast below; a null or a control of another type gets only the
  // base control's copy.
  if (!other || other->ctControlType != kType) {
    RGUIControl::CopyFrom(other);
    return;
  }
  const auto& source = *static_cast<const RGUIVevoMapEditor*>(other);
  pOwner = source.pOwner;
  if (pCanvas && source.pCanvas) pCanvas->CopyPanelFrom(source.pCanvas);
  mapTheme = source.mapTheme;
  // Looked up again from the copied theme instead of copied, so that the style always belongs to
  // mapTheme.
  themeStyle = FindThemeLevelStyle(mapTheme);
  sDocumentPath = source.sDocumentPath;
  if (pCanvas && source.pCanvas) pCanvas->SetBackgroundColor(source.pCanvas->GetBackgroundColor());
  tCreationTime = source.tCreationTime;
  tModificationTime = source.tModificationTime;
  // The flags are read and set one by one because atomic values cannot be assigned from each other
  // directly.
  bModified.exchange(source.bModified.load());
  bAutoSavePending.exchange(source.bAutoSavePending.load());
  bInteractive = source.bInteractive;
  bEditMode = source.bEditMode;
  // Each editor keeps its own six tags and only their content is taken over, so a later change in
  // one editor does not show in the other.
  for (int i = 0; i < 6; ++i) colorPresets[i]->Assign(*source.colorPresets[i]);
  RGUIControl::CopyFrom(other);
}

// ---- Document ----

void RGUIVevoMapEditor::ClearDocument(bool deleteCacheFolder) {
  // Comes first, while the document path and the map are still in place.
  if (deleteCacheFolder) DeleteCacheFolder();
  if (outline) outline->Close();
  CloseSidePanels(false, false);
  ResetDefaults();
  RemoveAllNodes();
  if (pCanvas) pCanvas->SetBackgroundColor(RColorRGBA(255, 255, 255, 255));
  sDocumentPath.clear();
  pSelectedNode = nullptr;
  pSelectedChild = nullptr;
  pSelectedConnection = nullptr;
  // Set directly and not through SetModified(false), which would also raise bAutoSavePending for a
  // map that has just been emptied.
  bModified.exchange(0);
  if (auto fn = RGuiHooks::Get().closeAllActionBars) fn();
}

void RGUIVevoMapEditor::ClearIfIdle() {
  // A running save still needs the document, so the map is then left as it is.
  if (!IsSaving()) {
    // The map's references go; loaded sounds stay until a load replaces
    // them, and the audio output stays open.
    ClearMapAudioState(false);
    ClearDocument(true);
  }
  // ClearDocument has closed the panels already when it ran; this call closes them when a save
  // kept it from running.
  CloseSidePanels(false, false);
}

void RGUIVevoMapEditor::RemoveAllNodes() {
  // Deselect needs a living node, so it comes before the canvas drops its children.
  if (pSelectedNode && IsControlAlive(pSelectedNode, RGUIVevoMapNode::kType))
    pSelectedNode->Deselect();
  // The selection pointers are emptied before the children go, or they would name removed controls
  // while the canvas is being cleared.
  pSelectedNode = nullptr;
  pSelectedChild = nullptr;
  pSelectedConnection = nullptr;
  HideNodeToolBar();
  if (pCanvas && IsControlAlive(pCanvas)) pCanvas->RemoveAllChildren();
  topLevelNodes.clear();
  topLevelPositions.clear();
  topLevelPositionOf.clear();
  unorderedBranches.clear();
  unorderedCrossLinks.clear();
  // An empty canvas has no order left to find out, so it counts as known.
  bCanvasOrderKnown = true;
  uNodeCount = 0;
  // Must follow RemoveAllChildren: the rebuild walks the canvas, and only an emptied one leaves an
  // empty index.
  RebuildGroupedNodeIndex();
  if (!IsLoading() && !IsImporting()) MarkOutlineForRebuild();
}

void RGUIVevoMapEditor::ResetDefaults() {
  ResetDefaultNode();
  RGUIVevoMapConnection fresh(true);
  // Picks the overload for connections, which takes style, ends and path; the default line's
  // cross-link flag, user points and label are not reset by it.
  defaultConnection->CopyFrom(fresh);
}

// The default node is overwritten in place and not replaced, so pointers to it stay good.
void RGUIVevoMapEditor::ResetDefaultNode() {
  RGUIVevoMapNode fresh(true);
  defaultNode->CopyFrom(fresh);
}

int CountNodesWithGroupFrame();

void RGUIVevoMapEditor::RebuildGroupedNodeIndex() {
  groupedNodes.clear();
  groupedNodePositions.clear();
  // Only nodes with a group frame enter the index: while no node anywhere
  // has one there is nothing to find.
  if (!pCanvas || CountNodesWithGroupFrame() == 0) return;
  const int count = pCanvas->GetChildCount();
  // Positions count every child of the canvas, lines included: with a plain node, a line and a
  // grouped node in that order, the grouped node is entered at 2.
  for (int position = 0; position < count; ++position) {
    RGUIControl* child = pCanvas->GetChild(position);
    // The type test must come before the cast, since the canvas holds lines as well as nodes.
    if (!child || child->ctControlType != RGUIVevoMapNode::kType || !IsControlAlive(child))
      continue;
    auto* node = static_cast<RGUIVevoMapNode*>(child);
    if (!node->HasGroupFrame()) continue;
    groupedNodes.insert(node);
    groupedNodePositions[position] = node;
  }
}

// Brings the index up to date after the given branches were added, removed or changed, looking
// only at their nodes for membership and then renewing the position of every entry. It avoids the
// walk over the whole canvas that RebuildGroupedNodeIndex makes.
void RGUIVevoMapEditor::UpdateGroupedNodeIndex(const std::vector<RGUIVevoMapNode*>& branches) {
  if (CountNodesWithGroupFrame() == 0) {
    groupedNodes.clear();
    groupedNodePositions.clear();
    return;
  }
  std::vector<RGUIVevoMapNode*> stack;
  for (RGUIVevoMapNode* branch : branches) {
    if (branch) stack.push_back(branch);
  }
  // The branch is walked with a stack of its own, so a deep map does not use up the call stack.
  while (!stack.empty()) {
    RGUIVevoMapNode* node = stack.back();
    stack.pop_back();
    // Membership is decided afresh for each node: one that lost its frame or was taken off the
    // canvas fails a test here and leaves the index.
    if (IsControlAlive(node, RGUIVevoMapNode::kType) && node->HasGroupFrame() && pCanvas &&
        pCanvas->HasChild(node))
      groupedNodes.insert(node);
    else
      groupedNodes.erase(node);
    for (const auto& [index, sub] : node->subNodes) {
      if (sub) stack.push_back(sub);
    }
  }
  // Positions move whenever something before them entered or left.
  groupedNodePositions.clear();
  // Covers the whole index, not just the given branches: with grouped nodes at 3 and 7, removing
  // the child at 5 leaves the first at 3 and moves the second to 6.
  for (auto it = groupedNodes.begin(); it != groupedNodes.end();) {
    RGUIVevoMapNode* node = *it;
    const int position = pCanvas && IsControlAlive(node, RGUIVevoMapNode::kType) &&
                                 node->HasGroupFrame()
                             ? pCanvas->GetChildIndex(node)
                             : -1;
    // The position is -1 when the node failed a test above, and such an entry is dropped. erase
    // gives the next entry, so the step at the end of the loop must be skipped.
    if (position < 0) {
      it = groupedNodes.erase(it);
      continue;
    }
    groupedNodePositions[position] = node;
    ++it;
  }
}

void RGUIVevoMapEditor::MarkOutlineForRebuild() {
  // A closed outline gets no request.
  if (outline && outline->IsOpen()) outline->RequestRebuild();
}

// ---- The map editor's operations, passed on ----

void RGUIVevoMapEditor::BuildUI() {
  // An installed routine replaces the built-in path entirely, so it has to see to the canvas
  // itself, for example through BuildDocumentParts.
  if (auto fn = RVevoMapEditorUi::Get().buildUI) {
    fn(this);
    return;
  }
  BuildDocumentParts();
}

void RGUIVevoMapEditor::BuildDocumentParts() {
  mapTheme = 0;
  themeStyle = FindThemeLevelStyle(0);
  uNodeCount = 0;
  pSelectedNode = nullptr;
  pSelectedChild = nullptr;
  pSelectedConnection = nullptr;
  tCreationTime = 0;
  tModificationTime = 0;
  bModified.exchange(0);
  bAutoSavePending.exchange(0);
  bLoading.exchange(0);
  bImporting.exchange(0);
  bSaving.exchange(0);
  bContentRead = 0;
  bThemeRead = 0;
  // The canvas is made once; a further call only resets the state above and keeps the canvas with
  // its children.
  if (pCanvas) return;
  pCanvas = new RGUIPanel(kCanvasIds[0], kCanvasIds[1], kCanvasIds[2], kCanvasIds[3],
                          kCanvasIds[4], kCanvasIds[5], kCanvasIds[6], kCanvasIds[7], this,
                          bUseDPI);
  pCanvas->SetRenderCallbacks(this, kCanvasRenderId, nullptr, 0);
  // A map is tens of thousands of nodes and lines, nearly all idle: the
  // canvas ticks only those with something to do.
  pCanvas->SetTicksOnRequest(true);
  // From here the canvas belongs to the editor's children and goes with them; pCanvas only refers
  // to it.
  AddChild(pCanvas);
}

void RGUIVevoMapEditor::CloseSidePanels(bool flag1, bool flag2) {
  if (auto fn = RVevoMapEditorUi::Get().closeSidePanels) fn(this, flag1, flag2);
}

void RGUIVevoMapEditor::DeselectAll(bool nodes, bool contentChildren, bool connections,
                                    bool flag) {
  if (auto fn = RVevoMapEditorUi::Get().deselectAll)
    fn(this, nodes, contentChildren, connections, flag);
}

void RGUIVevoMapEditor::HideNodeToolBar() {
  if (auto fn = RVevoMapEditorUi::Get().hideNodeToolBar) fn(this);
}

RGUIVevoMapNode* RGUIVevoMapEditor::CreateNode(const std::u16string& title, float x, float y,
                                               bool flag) {
  // Without the routine no node is made, so callers must be ready for null.
  if (auto fn = RVevoMapEditorUi::Get().createNode) return fn(this, title, x, y, flag);
  return nullptr;
}

void RGUIVevoMapEditor::EnterEditMode() {
  // Edit and view mode share one routine: true enters editing, false in EnterViewMode leaves it.
  if (auto fn = RVevoMapEditorUi::Get().setEditMode) fn(this, true);
}

void RGUIVevoMapEditor::EnterViewMode() {
  if (auto fn = RVevoMapEditorUi::Get().setEditMode) fn(this, false);
}

void RGUIVevoMapEditor::ReapplyStyles(const void* themeChange, bool flag) {
  if (auto fn = RVevoMapEditorUi::Get().reapplyStyles) fn(this, themeChange, flag);
}

bool ReattachNode(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node, RGUIVevoMapNode* parent,
                  int index) {
  // The short form passes no connection, leaves select, record and grouped off and sets
  // noMakeRootOffer. The index sits between plain bools in the long form, so a slip in the order
  // would still compile.
  return ReattachNode(editor, node, parent, nullptr, false, index, false, true, false);
}

bool ReattachNode(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node, RGUIVevoMapNode* parent,
                  RGUIVevoMapConnection* connection, bool select, int index, bool record,
                  bool noMakeRootOffer, bool grouped) {
  // False also means that no routine is installed, in which case the node has not been moved.
  if (auto fn = RVevoMapEditorUi::Get().reattachNode)
    return fn(editor, node, parent, connection, select, index, record, noMakeRootOffer, grouped);
  return false;
}

void RelayoutFromTop(RGUIVevoMapNode* node) {
  // Without the routine the layout stays as it was, and the caller is not told.
  if (auto fn = RVevoMapEditorUi::Get().relayoutFromTop) fn(node);
}
