/*
 * Keeps one map node in its tree. Sub-nodes and the lines to them sit in two maps under the same
 * index, and two reverse maps give the index back from the pointer, so a change to one map has to
 * reach the others. Cross-links are numbered at their origin and listed in a set at their target.
 * Nodes and lines are children of the editor's canvas, not of the parent node. Drawing, input and
 * styling go through the function tables of RVevoMapEditorUi; where a function is missing, the
 * node uses the base control, sets its own fields or does nothing.
 */
#include "vevomap/document/RGUIVevoMapNode.h"

#include <atomic>
#include <vector>

#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RSpritePathAdvance.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapEditorUi.h"

namespace {

// Live nodes that carry a group frame, process-wide: while there are none
// the grouped-node index needs no canvas walk.
std::atomic<int> gGroupFrames{0};

// Null gives false before the registry is asked, so the pParentNode of a top-level node can be
// passed straight in.
bool IsLiveNode(const RGUIVevoMapNode* node) {
  return node && IsControlAlive(node, RGUIVevoMapNode::kType);
}

// A new node's notes format: black text throughout.
const RSpriteTextFormat& NewNodeTextFormat() {
  // Built on the first call and shared from then on; the initialisation of a local static runs
  // once even when several threads arrive together.
  static const RSpriteTextFormat format = [] {
    RSpriteTextFormat f;
    // 0x7fffffff is the largest 32-bit signed int, so the colour run covers text of any length put
    // in later.
    f.SetTextColor(RColorRGBA(0, 0, 0, 254), 0, 0x7fffffff);
    return f;
  }();
  return format;
}

}  // namespace

// The counter moves in CreateGroupFrame and DeleteGroupFrame alone, and there only when a frame
// really appears or goes, so it stays equal to the number of frames held.
int CountNodesWithGroupFrame() { return gGroupFrames.load(); }

RGUIVevoMapNode::RGUIVevoMapNode(bool bUseDPI) : RGUIControl(kType, bUseDPI) {
  textFormat.Set(NewNodeTextFormat());
  BuildFrameSprites(5, 0.0f, true, true, false, false, false);
  nsNodeShape = 5;
  SetSize(100, 50);
  // The colour has to be in cFrameColor before SetFrameColor runs: that call takes no colour and
  // hands on just the node. The background is then derived from the same colour, mapped to the
  // range 150 to 255.
  cFrameColor = RColorRGBA::Random(70, 200, 70, 200, 70, 200);
  cFrameColor.a = 254;
  SetFrameColor();
  RColorRGBA background = cFrameColor.MapToRange(150, 255);
  // Written after the mapping, so the alpha is 254 whatever MapToRange did with it.
  background.a = 254;
  SetBackgroundColor(background);
  ApplySkin();
}

RGUIVevoMapNode::~RGUIVevoMapNode() {
  ReleaseFrameSprites();
  // Also lowers the process-wide count; a frame that merely died with its pointer would leave
  // CountNodesWithGroupFrame one too high.
  DeleteGroupFrame();
  // The held line is queued for deletion only if it is still alive, since it may have been
  // destroyed by another route before the node.
  if (RGUIVevoMapConnection* held = rare->pHeldParentConnection;
      held && IsControlAlive(held, RGUIVevoMapConnection::kType))
    held->DeleteLater();
  // These can be controls of different types, so the check here asks for no type.
  for (RGUIControl* held : *heldControls) {
    if (IsControlAlive(held)) held->DeleteLater();
  }
  heldControls.Reset();
  RemoveToolButtons();
  // The two badges are owned through plain pointers and deleted directly; a badge that was never
  // made is null, and deleting null does nothing. The block that holds the pointers is reset last,
  // because these lines still read through it.
  delete rare->pNotesButton;
  delete rare->pSecondButton;
  rare.Reset();
}

// Stricter than Equals alone: the user-change flags, the DPI flag and the default colour and
// height must match too. Two formats that differ in just one of these count as different, so
// neither can stand in for the other.
bool RSameTextFormat::operator()(const RSpriteTextFormat& a,
                                 const RSpriteTextFormat& b) const {
  return a.Equals(b) && a.uUserChanges == b.uUserChanges && a.bDpiScaled == b.bDpiScaled &&
         a.cDefaultTextColor == b.cDefaultTextColor && a.fDefaultTextHeight == b.fDefaultTextHeight;
}

RGUIControl* RGUIVevoMapNode::Create(bool bUseDPI) { return new RGUIVevoMapNode(bUseDPI); }

// Both controls must already be nodes, as the casts do not check. CopyFrom with a control pointer
// is the entry that looks at the type first.
void RGUIVevoMapNode::CopyNode(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIVevoMapNode&>(target).CopyFrom(static_cast<const RGUIVevoMapNode&>(source));
}

// Takes the node out of the editor's grouped-node index before it goes. The set finds the node by
// key, but the position map holds it as a value and has to be scanned; the scan is skipped when
// the set did not contain the node.
void RGUIVevoMapNode::OnDeleteLater() {
  if (pEditor && pEditor->groupedNodes.erase(this) > 0) {
    for (auto it = pEditor->groupedNodePositions.begin();
         it != pEditor->groupedNodePositions.end();) {
      // Erasing returns the iterator after the removed entry, which is why the loop header has no
      // increment.
      it = it->second == this ? pEditor->groupedNodePositions.erase(it) : std::next(it);
    }
  }
}

// The map editor draws and writes nodes.
void RGUIVevoMapNode::Draw(RRectF& rect, float scale) {
  // With no draw function installed nothing is drawn; unlike Update and Tick, this does not fall
  // back to the base control.
  if (auto fn = RVevoMapEditorUi::GetHot().nodeDraw) fn(this, rect, scale);
}

void RGUIVevoMapNode::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (auto fn = RVevoMapEditorUi::Get().nodeExportSvg) fn(this, rect, scale, tag);
}

void RGUIVevoMapNode::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                RPdfDoc* doc, RPdfPage* page) {
  if (auto fn = RVevoMapEditorUi::Get().nodeExportPdf)
    fn(this, rect, scale, pdfDocument, doc, page);
}

// A collapsed node keeps its frame object and merely stops drawing it, so expanding it again needs
// no rebuild.
void RGUIVevoMapNode::DrawGroupFrame(RRectF& rect, float scale) {
  if (!groupFrame || !bSubNodesExpanded) return;
  groupFrame->Draw(ControlRectIn(*this, rect, scale), scale);
}

// Tests the same two conditions as DrawGroupFrame, so an export shows a group frame exactly where
// the canvas does. The PDF export below does likewise.
void RGUIVevoMapNode::ExportGroupFrameSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!groupFrame || !bSubNodesExpanded) return;
  groupFrame->ExportSvg(ControlRectIn(*this, rect, scale), scale, tag);
}

void RGUIVevoMapNode::ExportGroupFramePdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                          RPdfDoc* doc, RPdfPage* page) {
  if (!groupFrame || !bSubNodesExpanded) return;
  groupFrame->ExportPdf(ControlRectIn(*this, rect, scale), scale, pdfDocument, doc, page);
}

// An installed function replaces the base update entirely; the base version runs only when there
// is none.
void RGUIVevoMapNode::Update() {
  if (auto fn = RVevoMapEditorUi::GetHot().nodeUpdate) {
    fn(this);
    return;
  }
  RGUIControl::Update();
}

// Idle means that neither the node, nor a child, nor a badge it ticks itself has work left. A drag
// flag that differs from its last seen value counts as work, so a drag that has just begun or
// ended still gets a tick.
bool RGUIVevoMapNode::IsTickIdle() const {
  if (!IsBaseTickIdle() || bContentLayoutPending || bGroupDirty ||
      bBeingDragged != bLastBeingDragged)
    return false;
  const int count = GetChildCount();
  for (int i = 0; i < count; ++i) {
    const RGUIControl* child = childList.At(i);
    if (child && !child->IsTickIdle()) return false;
  }
  // The badges the node owns and ticks while it is not highlighted.
  if (!bHighlighted) {
    for (const RGUIButton* badge : {rare->pNotesButton, rare->pSecondButton}) {
      if (badge && !badge->IsTickIdle()) return false;
    }
  }
  return true;
}

bool RGUIVevoMapNode::Tick() {
  if (auto fn = RVevoMapEditorUi::GetHot().nodeTick) return fn(this);
  return RGUIControl::Tick();
}

// The comparison must come before the base call, which takes over the new size. Setting 100 by 50
// on a node that already has that size leaves the measures of the node and its ancestors valid.
void RGUIVevoMapNode::SetSize(float w, float h) {
  const bool changed = w != iWidth || h != iHeight;
  RGUIControl::SetSize(w, h);
  if (changed) InvalidateMeasure();
}

// Climbs until it meets a node that is already invalid and trusts that all above it are invalid
// too. In a chain of three valid nodes, a call on the lowest clears three flags and a second call
// clears none. Whoever sets bMeasureValid must therefore not leave a valid parent above an invalid
// child, or the walk stops short and the parent keeps a stale measure.
void RGUIVevoMapNode::InvalidateMeasure() {
  for (RGUIVevoMapNode* n = this; n && n->bMeasureValid; n = n->pParentNode)
    n->bMeasureValid = false;
}

// Reaches the node's own child controls only; sub-nodes are children of the canvas and are not
// touched here.
void RGUIVevoMapNode::InvalidateLayout() {
  RGUIControl::InvalidateAll(false);
  for (int i = 0; i < GetChildCount(); ++i)
    if (RGUIControl* child = GetChild(i)) child->InvalidateAll(true);
}

// Takes the full node copy only from another node; null or a control of another type goes to the
// base version.
void RGUIVevoMapNode::CopyFrom(const RGUIControl* other) {
  if (other && other->ctControlType == kType)
    CopyFrom(*static_cast<const RGUIVevoMapNode*>(other));
  else
    RGUIControl::CopyFrom(other);
}

// Copies looks, notes and layout settings, not the place in the tree: the parent, the sub-nodes,
// the lines and the cross-links of this node are left alone here.
void RGUIVevoMapNode::CopyFrom(const RGUIVevoMapNode& other) {
  // Copying a node onto itself would release its sprites before they could be read.
  if (this == &other) return;
  pEditor = other.pEditor;
  ReleaseFrameSprites();
  for (int i = 0; i < 4; ++i) {
    if (other.frameSprites[i])
      frameSprites.Edit()[i] = std::make_unique<RSpritePathAdvance>(*other.frameSprites[i]);
  }
  // Sprites the other has not made yet are made here with its fades.
  uShapeFade = other.uShapeFade;
  fNodeShapeAspectRatio = other.fNodeShapeAspectRatio;
  SetBackgroundColor(other.cBackgroundColor);
  cFrameColor = other.cFrameColor;
  // Takes its colour from cFrameColor, so it has to follow the assignment above.
  SetFrameColor();
  colorSchema = other.colorSchema;
  iDefaultTitleTextHeight = other.iDefaultTitleTextHeight;
  iDefaultBodyTextHeight = other.iDefaultBodyTextHeight;
  sNotes = other.sNotes;
  cNotesBackgroundColor = other.cNotesBackgroundColor;
  notesAlignment = other.notesAlignment;
  notesAlignmentV = other.notesAlignmentV;
  textFormat = other.textFormat;
  margins = other.margins;
  bShowFrame = other.bShowFrame;
  bShowShadow = other.bShowShadow;
  bForceShape = other.bForceShape;
  bForceColor = other.bForceColor;
  bForceSize = other.bForceSize;
  bDoTextInTheNextColorSchemaApplication = other.bDoTextInTheNextColorSchemaApplication;
  ptUserSize = other.ptUserSize;
  cGroupFrame = other.cGroupFrame;
  cGroupFill = other.cGroupFill;
  bSubNodesExpanded = other.bSubNodesExpanded;
  // The presence of a frame follows the other node. Create and delete go through their methods and
  // not through the pointer, which keeps the process-wide count right.
  if (other.HasGroupFrame()) {
    if (!HasGroupFrame()) CreateGroupFrame();
  } else if (HasGroupFrame()) {
    DeleteGroupFrame();
    cGroupFrame = RColorRGBA(0, 0, 0, 0);
    cGroupFill = RColorRGBA(0, 0, 0, 0);
    bOverrideGroupColor = false;
  }
  eSubNodeLayout = other.eSubNodeLayout;
  eSubNodeLayoutDirection = other.eSubNodeLayoutDirection;
  fSubNodeLayoutSpacing = other.fSubNodeLayoutSpacing;
  bLayoutSchemaRoot = other.bLayoutSchemaRoot;
  // The size and layout settings above bear on the measures of this node and its ancestors, so the
  // old ones are dropped.
  InvalidateMeasure();
  // The shape number is not copied anywhere above; it reaches this node through this call, which
  // in the fallback simply stores it.
  BuildFrameSprites(other.nsNodeShape, other.fNodeShapeAspectRatio, other.bShowShadow,
                    other.bShowFrame, false, false, other.bForceShape);
  fFrameThickness = other.fFrameThickness;
  // Called by its qualified name, so it runs the base version and does not come back into the
  // override that dispatched here.
  RGUIControl::CopyFrom(&other);
  Invalidate();
}

// Content wrappers keep the editor too, so they are told as well; other children are skipped.
// Sub-nodes are not reached, which is what SetEditorRecursive is for.
void RGUIVevoMapNode::SetEditor(RGUIVevoMapEditor* editor) {
  pEditor = editor;
  // (The notes format's runs of the theme's title colour at alpha 254
  // would take alpha 254, which they have: nothing to change.)
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* child = GetChild(i);
    if (child && child->ctControlType == RGUIVevoMapNodeChild::kType)
      static_cast<RGUIVevoMapNodeChild*>(child)->SetEditor(editor);
  }
}

// Visits the branch with its own stack, so a very deep chain cannot exhaust the call stack. Null
// entries in the sub-node map are passed over.
void RGUIVevoMapNode::SetEditorRecursive(RGUIVevoMapEditor* editor) {
  std::vector<RGUIVevoMapNode*> stack{this};
  while (!stack.empty()) {
    RGUIVevoMapNode* node = stack.back();
    stack.pop_back();
    node->SetEditor(editor);
    for (const auto& [index, sub] : node->subNodes) {
      if (sub) stack.push_back(sub);
    }
  }
}

void RGUIVevoMapNode::ShiftSubNodeIndexes(int from, int by) {
  const int n = GetSubNodeCount();
  if (from >= n || by == 0) return;
  InvalidateMeasure();
  if (by > 0) {
    // Every key from `from` up in both lists moves up by the same amount,
    // so the order holds and the keys change in place.
    subNodes.ShiftKeysFrom(from, by);
    // Both maps shift together because a line is found under the index of its sub-node. With
    // sub-nodes 0, 1 and 2, a shift from 1 by 1 gives the keys 0, 2 and 3 and leaves 1 free for an
    // insertion.
    connections.ShiftKeysFrom(from, by);
    // The reverse maps still hold the old numbers and are rewritten from the shifted keys; entries
    // below the start did not move.
    for (auto it = subNodes.lower_bound(from); it != subNodes.end(); ++it) {
      if (it->second) subNodeIndexes[it->second] = it->first;
    }
    for (auto it = connections.lower_bound(from); it != connections.end(); ++it) {
      if (it->second) connectionIndexes[it->second] = it->first;
    }
    return;
  }
  // Keys may lie above the count while a reader fills gaps, so move every
  // key from `from` up, the highest first.
  std::vector<int> keys;
  for (auto it = subNodes.lower_bound(from); it != subNodes.end(); ++it) keys.push_back(it->first);
  for (auto it = connections.lower_bound(from); it != connections.end(); ++it) {
    if (!subNodes.count(it->first)) keys.push_back(it->first);
  }
  std::sort(keys.begin(), keys.end());
  for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
    const int oldKey = *k;
    const int newKey = oldKey + by;
    if (auto it = subNodes.find(oldKey); it != subNodes.end()) {
      RGUIVevoMapNode* sub = it->second;
      subNodes.erase(it);
      subNodes[newKey] = sub;
      if (sub) subNodeIndexes[sub] = newKey;
    }
    if (auto it = connections.find(oldKey); it != connections.end()) {
      RGUIVevoMapConnection* line = it->second;
      connections.erase(it);
      connections[newKey] = line;
      if (line) connectionIndexes[line] = newKey;
    }
  }
}

// The new number is the current count, so three links 0 to 2 give the next one 3. This relies on
// numbers without gaps, which RemoveCrossLink keeps. The link must not be registered already, or
// it would take a second number; the undo step checks crossLinkIndexes for that reason.
void RGUIVevoMapNode::RegisterCrossLink(RGUIVevoMapConnection* connection) {
  if (!connection) return;
  const int number = static_cast<int>(crossLinks->size());
  crossLinks.Edit()[number] = connection;
  crossLinkIndexes.Edit()[connection] = number;
  if (connection->target) connection->target->InsertIncomingCrossLink(connection);
}

// Without an editor or a canvas the link is only registered and not placed anywhere.
void RGUIVevoMapNode::AddCrossLink(RGUIVevoMapConnection* connection) {
  if (!connection) return;
  RegisterCrossLink(connection);
  if (pEditor && pEditor->pCanvas) {
    // Below everything; while the whole canvas waits for its ordering,
    // appended (the ordering places it).
    pEditor->pCanvas->AddChild(connection, pEditor->IsWholeOrderingDue() ? -1 : 0);
    pEditor->MarkCrossLinkUnordered(connection);
  }
}

void RGUIVevoMapNode::InsertIncomingCrossLink(RGUIVevoMapConnection* connection) {
  incomingCrossLinks.Edit().insert(connection);
}

// Looks whether the set was made before asking for a writable one, and gives it up again with its
// last entry, so nodes without incoming links do not carry an empty set.
void RGUIVevoMapNode::EraseIncomingCrossLink(RGUIVevoMapConnection* connection) {
  if (!incomingCrossLinks.IsMade()) return;
  incomingCrossLinks.Edit().erase(connection);
  if (incomingCrossLinks->empty()) incomingCrossLinks.Reset();
}

// Unregisters the link at both ends and takes it off the canvas without deleting it, so an undo
// can add the same object again; DeleteCrossLink is the version that also destroys it. A link this
// node does not have changes nothing.
void RGUIVevoMapNode::RemoveCrossLink(RGUIVevoMapConnection* connection) {
  if (!crossLinkIndexes.IsMade()) return;
  auto& indexes = crossLinkIndexes.Edit();
  const auto found = indexes.find(connection);
  if (found == indexes.end()) return;
  const int number = found->second;
  indexes.erase(found);
  auto& links = crossLinks.Edit();
  links.erase(number);
  // Later numbers move down by one; the number itself is free now, so the
  // order holds and the keys change in place.
  links.ShiftKeysFrom(number + 1, -1);
  // With links 0, 1 and 2, removing 1 shifts the last key from 2 to 1, and this loop then writes 1
  // as that link's number. Without it the next removal would erase the wrong entry.
  for (auto it = links.lower_bound(number); it != links.end(); ++it) indexes[it->second] = it->first;
  // The references taken above are not used after this, as the resets drop what they refer to.
  if (links.empty()) {
    crossLinks.Reset();
    crossLinkIndexes.Reset();
  }
  if (connection->target) connection->target->EraseIncomingCrossLink(connection);
  if (RGUIControl* canvas = connection->GetParent(); canvas && canvas->HasChild(connection))
    canvas->RemoveChild(connection);
}

// Empties the branch below this node: each sub-node and its line is deleted, while the node itself
// stays for the caller to deal with. In a chain A, B, C called on A, the turn of B queues the line
// to C and C, then the turn of A queues the line to B and B.
void RGUIVevoMapNode::DetachSubtreeFromCanvas() {
  InvalidateMeasure();
  // Children first, as the nodes below queue their own branch before their
  // line and themselves; an explicit stack keeps deep chains off the call
  // stack.
  struct Frame {
    RGUIVevoMapNode* node;
    bool expanded;
  };
  std::vector<Frame> stack{{this, false}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    RGUIVevoMapNode* node = frame.node;
    if (!frame.expanded) {
      // Set before the pushes below, since growing the vector can move its elements and leave the
      // frame reference dangling; the node pointer was copied out for the same reason.
      frame.expanded = true;
      // Pushed in reverse, so the sub-nodes come off the stack in index order.
      for (auto it = node->subNodes.rbegin(); it != node->subNodes.rend(); ++it) {
        if (it->second) stack.push_back({it->second, false});
      }
      continue;
    }
    stack.pop_back();
    for (const auto& [index, sub] : node->subNodes) {
      RGUIControl* canvas = node->GetParent();
      auto line = node->connections.find(index);
      // The line shares the index of its sub-node. On the canvas it is deleted through the canvas;
      // off it, it is queued only if still alive, so one that is already gone is not touched.
      if (line != node->connections.end() && line->second) {
        if (canvas && canvas->HasChild(line->second))
          canvas->DeleteChild(line->second);
        else if (IsControlAlive(line->second))
          line->second->DeleteLater();
      }
      if (sub) {
        if (canvas && canvas->HasChild(sub))
          canvas->DeleteChild(sub);
        else if (IsControlAlive(sub))
          sub->DeleteLater();
      }
    }
    // Cleared once everything is queued, so the node keeps no pointer to a control about to be
    // destroyed.
    node->subNodes.clear();
    node->subNodeIndexes.clear();
    node->connections.clear();
    node->connectionIndexes.clear();
  }
}

// Gives -1 for a top-level node and also for one whose parent does not list it, so callers must
// test before using the result as a key.
int RGUIVevoMapNode::GetIndexInParent() const {
  if (!pParentNode) return -1;
  const auto found = pParentNode->subNodeIndexes.find(const_cast<RGUIVevoMapNode*>(this));
  return found == pParentNode->subNodeIndexes.end() ? -1 : found->second;
}

// Takes the entry at count minus one, which is the last one only while the indexes run from 0
// without gaps; if there is no entry under that index the result is null.
RGUIVevoMapNode* RGUIVevoMapNode::GetLastSubNode() const {
  if (subNodes.empty()) return nullptr;
  return GetSubNode(GetSubNodeCount() - 1);
}

int RGUIVevoMapNode::GetSubNodeIndex(const RGUIVevoMapNode* subNode) const {
  const auto it = subNodeIndexes.find(const_cast<RGUIVevoMapNode*>(subNode));
  return it == subNodeIndexes.end() ? -1 : it->second;
}

// Uses find and not the index operator, so asking for an index that is not there adds no entry.
RGUIVevoMapNode* RGUIVevoMapNode::GetSubNode(int index) const {
  const auto found = subNodes.find(index);
  return found == subNodes.end() ? nullptr : found->second;
}

// Counts live ancestors: 0 for a top-level node, 1 for its sub-nodes. A parent that is no longer
// alive ends the count.
int RGUIVevoMapNode::GetDepth() const {
  int depth = 0;
  const RGUIVevoMapNode* node = this;
  // A cycle cannot be built (MoveNodeToParent refuses it); the bound keeps a
  // damaged tree from looping for ever all the same.
  while (IsLiveNode(node->pParentNode) && depth <= 1 << 24) {
    node = node->pParentNode;
    ++depth;
  }
  return depth;
}

// The line belongs to the parent, under this node's index there. The result is null when the
// parent is missing or dead, when it does not list this node, or when there is no line under that
// index.
RGUIVevoMapConnection* RGUIVevoMapNode::GetParentConnection() const {
  if (!IsLiveNode(pParentNode)) return nullptr;
  const int index = GetIndexInParent();
  if (index < 0) return nullptr;
  const auto found = pParentNode->connections.find(index);
  return found == pParentNode->connections.end() ? nullptr : found->second;
}

// Returns the topmost ancestor, and null, not the node itself, for a top-level node. Callers that
// need a node in either case have to supply it, as RecreateNodeStep does.
RGUIVevoMapNode* RGUIVevoMapNode::GetRoot() const {
  RGUIVevoMapNode* root = nullptr;
  int steps = 0;
  for (RGUIVevoMapNode* node = pParentNode; node && steps <= 1 << 24; node = node->pParentNode) {
    root = node;
    ++steps;
  }
  return root;
}

// Counts levels below this node: 0 without sub-nodes, and 2 when one sub-node has a sub-node of
// its own, whatever the shorter branches hold.
int RGUIVevoMapNode::GetSubtreeHeight() const {
  // Post-order without recursion: each node's height once its sub-nodes
  // are known.
  struct Frame {
    const RGUIVevoMapNode* node;
    bool expanded;
  };
  std::map<const RGUIVevoMapNode*, int> heights;
  std::vector<Frame> stack{{this, false}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const RGUIVevoMapNode* node = frame.node;
    if (!frame.expanded) {
      // Marked before the pushes, which may move the frame that the reference points to.
      frame.expanded = true;
      for (const auto& [index, sub] : node->subNodes) {
        if (sub) stack.push_back({sub, false});
      }
      continue;
    }
    stack.pop_back();
    int height = 0;
    for (const auto& [index, sub] : node->subNodes) {
      if (!sub) continue;
      const int h = heights[sub] + 1;
      if (h > height) height = h;
      // A sub-node's height is needed once, by its parent; erasing it keeps the map down to the
      // heights still waiting to be used.
      heights.erase(sub);
    }
    heights[node] = height;
  }
  return heights[this];
}

RGUIVevoMapConnection* RGUIVevoMapNode::GetConnectionByIndex(int index) { return connections[index]; }

// Starts at the parent, so a node is not its own ancestor; null on either side gives false.
bool RGUIVevoMapNode::IsAncestorOf(const RGUIVevoMapNode* ancestor, const RGUIVevoMapNode* node) {
  if (!node || !ancestor) return false;
  int steps = 0;
  for (const RGUIVevoMapNode* up = node->pParentNode; up && steps <= 1 << 24;
       up = up->pParentNode, ++steps) {
    if (up == ancestor) return true;
  }
  return false;
}

// Makes each content wrapper the command receiver of its first child, through the whole branch. A
// wrapper that has no content yet is skipped.
void RGUIVevoMapNode::ReparentContent() {
  std::vector<RGUIVevoMapNode*> stack{this};
  while (!stack.empty()) {
    RGUIVevoMapNode* node = stack.back();
    stack.pop_back();
    for (int i = 0; i < node->GetChildCount(); ++i) {
      RGUIControl* child = node->GetChild(i);
      if (!child || child->ctControlType != RGUIVevoMapNodeChild::kType) continue;
      if (RGUIControl* content = child->GetChild(0)) content->SetCommandReceiver(child, false);
    }
    for (const auto& [index, sub] : node->subNodes) {
      if (sub) stack.push_back(sub);
    }
  }
}

// ---- The map editor's operations, passed on ----

void RGUIVevoMapNode::BuildFrameSprites(int shape, float aspect, bool shadow, bool frame,
                                        bool applyToSubNodes, bool recordUndo, bool forceShape) {
  if (auto fn = RVevoMapEditorUi::Get().buildFrameSprites) {
    fn(this, shape, aspect, shadow, frame, applyToSubNodes, recordUndo, forceShape);
    return;
  }
  // Without an installed function only the four settings are stored; no sprites are made, and the
  // flags for sub-nodes, undo and forced shape have no effect.
  nsNodeShape = shape;
  fNodeShapeAspectRatio = aspect;
  bShowShadow = shadow;
  bShowFrame = frame;
}

void RGUIVevoMapNode::ReleaseFrameSprites() {
  // The installed function runs first, while the sprites still exist; the reset after it drops
  // them in either case.
  if (auto fn = RVevoMapEditorUi::Get().releaseFrameSprites) fn(this);
  frameSprites.Reset();
}

// Needs no fallback, since the colour is already in cFrameColor when this is called.
// SetBackgroundColor gets its colour as an argument and so has to store it itself.
void RGUIVevoMapNode::SetFrameColor() {
  if (auto fn = RVevoMapEditorUi::Get().setFrameColor) fn(this);
}

void RGUIVevoMapNode::SetBackgroundColor(const RColorRGBA& colour) {
  if (auto fn = RVevoMapEditorUi::Get().setBackgroundColor) {
    fn(this, colour);
    return;
  }
  cBackgroundColor = colour;
}

void RGUIVevoMapNode::SetTitleText(const std::u16string& text, const RSpriteTextFormat* format) {
  if (auto fn = RVevoMapEditorUi::Get().setTitleText) fn(this, text, format);
}

RGUIControl* RGUIVevoMapNode::GetNodeTitleControl() const {
  if (auto fn = RVevoMapEditorUi::Get().getNodeTitleControl) return fn(this);
  return nullptr;
}

void RGUIVevoMapNode::RemoveToolButtons() {
  if (auto fn = RVevoMapEditorUi::Get().removeToolButtons) fn(this);
}

void RGUIVevoMapNode::Expand(bool recursive) {
  if (auto fn = RVevoMapEditorUi::Get().expand) fn(this, recursive);
}

void RGUIVevoMapNode::ApplyThemeLineWidth(int depth) {
  if (auto fn = RVevoMapEditorUi::Get().applyThemeLineWidth) fn(this, depth);
}

// The fallback does nothing on a node that is already collapsed. Otherwise it repaints the editor
// too, because the sub-nodes lie outside this node, and checks first that the editor is still
// alive.
void RGUIVevoMapNode::Collapse() {
  if (auto fn = RVevoMapEditorUi::Get().collapse) {
    fn(this);
    return;
  }
  if (!bSubNodesExpanded) return;
  bSubNodesExpanded = false;
  Invalidate();
  if (pEditor && IsControlAlive(pEditor, RGUIVevoMapEditor::kType)) pEditor->Invalidate();
}

RRectF RGUIVevoMapNode::GetContentRect() const {
  if (auto fn = RVevoMapEditorUi::Get().getContentRect) return fn(this);
  return RRectF{};
}

void RGUIVevoMapNode::LayoutContent(bool recursive, bool flag) {
  if (auto fn = RVevoMapEditorUi::Get().layoutContent) fn(this, recursive, flag);
}

void RGUIVevoMapNode::SetGrouping(const RColorRGBA& frame, const RColorRGBA& fill, bool flag,
                                  bool overrideColors) {
  if (auto fn = RVevoMapEditorUi::Get().setGrouping) fn(this, frame, fill, flag, overrideColors);
}

void RGUIVevoMapNode::RemoveGrouping(bool flag) {
  if (auto fn = RVevoMapEditorUi::Get().removeGrouping) fn(this, flag);
}

void RGUIVevoMapNode::SetUserPosition(float x, float y, bool userSet, bool flag) {
  if (auto fn = RVevoMapEditorUi::Get().setUserPosition) fn(this, x, y, userSet, flag);
}

void RGUIVevoMapNode::SetUserSize(bool on, float w, float h) {
  if (auto fn = RVevoMapEditorUi::Get().setUserSize) fn(this, on, w, h);
}

void RGUIVevoMapNode::ClearUserSize() {
  if (auto fn = RVevoMapEditorUi::Get().clearUserSize) fn(this);
}

// Reports false when no function is installed, as nothing was selected.
bool RGUIVevoMapNode::Select(bool select, bool notify) {
  if (auto fn = RVevoMapEditorUi::Get().selectNode) return fn(this, select, notify);
  return false;
}

void RGUIVevoMapNode::Deselect(bool notify) {
  if (auto fn = RVevoMapEditorUi::Get().deselectNode) fn(this, notify);
}

void RGUIVevoMapNode::ApplyColorSchema(const RColorSchema& schema) {
  if (auto fn = RVevoMapEditorUi::Get().applyColorSchema) fn(this, schema);
}

void RGUIVevoMapNode::CreateGroupFrame() {
  // A second call keeps the existing frame and must not count it again; DeleteGroupFrame returns
  // early for the matching reason.
  if (groupFrame) return;
  groupFrame = std::make_unique<RSpritePathAdvance>();
  gGroupFrames.fetch_add(1);
}

void RGUIVevoMapNode::DeleteGroupFrame() {
  if (!groupFrame) return;
  groupFrame.reset();
  gGroupFrames.fetch_sub(1);
}

// A node whose visible flag is off still counts as shown while its sprite 0 or 2 is being drawn.
bool RGUIVevoMapNode::IsShown() const {
  if (bVisible) return true;
  for (int i : {0, 2})
    if (frameSprites[i] && frameSprites[i]->IsDrawn()) return true;
  return RGUIControl::IsShown();
}

void RGUIVevoMapNode::SetVisible(bool show) {
  if (auto fn = RVevoMapEditorUi::Get().nodeSetVisible)
    fn(this, show);
  else
    RGUIControl::SetVisible(show);
}

void RGUIVevoMapNode::OnLayoutInvalidated() {
  RGUIControl::OnLayoutInvalidated();
  // Cleared before the visibility test, so a hidden node loses its current geometry as well.
  bGeometryCurrent = false;
  if (bVisible) return;
  // A shown node tells its lines when its update runs; a hidden one is
  // never updated, yet a line of it can stay shown (one to a sub-node
  // expanded under a collapse higher up): after a move that line would keep
  // its old path.
  for (const auto& [index, line] : connections) {
    if (line && IsControlLive(line) && line->bVisible) line->Invalidate();
  }
  // The line into this node is kept in the parent's map, so the loop above does not reach it.
  RGUIVevoMapNode* up = pParentNode;
  if (!up || !IsControlAlive(up, kType)) return;
  if (const auto found = up->subNodeIndexes.find(this); found != up->subNodeIndexes.end()) {
    if (const auto line = up->connections.find(found->second);
        line != up->connections.end() && IsControlLive(line->second) && line->second->bVisible)
      line->second->Invalidate();
  }
}

void RGUIVevoMapNode::SetFade(bool on) {
  if (auto fn = RVevoMapEditorUi::Get().nodeSetFade)
    fn(this, on);
  else
    RGUIControl::SetFade(on);
}

void RGUIVevoMapNode::ApplySkin() {
  if (auto fn = RVevoMapEditorUi::Get().nodeApplySkin)
    fn(this);
  else
    RGUIControl::ApplySkin();
}

bool RGUIVevoMapNode::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  if (auto fn = RVevoMapEditorUi::Get().nodeCommand) return fn(this, id, sender, data1, data2);
  return RGUIControl::OnCommand(id, sender, data1, data2);
}

bool RGUIVevoMapNode::OnLongPress(const RRectF& rect, float scale, float x, float y) {
  if (auto fn = RVevoMapEditorUi::Get().nodeLongPress) return fn(this, rect, scale, x, y);
  return RGUIControl::OnLongPress(rect, scale, x, y);
}

bool RGUIVevoMapNode::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                  bool fromParent) {
  if (auto fn = RVevoMapEditorUi::GetHot().nodeInput)
    return fn(this, rect, scale, event, fromParent);
  return RGUIControl::HandleInput(rect, scale, event, fromParent);
}

bool RGUIVevoMapNode::OnDoubleClick(const RRectF& rect, float scale, float x, float y) {
  if (auto fn = RVevoMapEditorUi::Get().nodeDoubleClick) return fn(this, rect, scale, x, y);
  return RGUIControl::OnDoubleClick(rect, scale, x, y);
}

// Made on first use. The button gets its parent pointer by hand, and the node looks after it
// separately from its children: IsTickIdle asks it by name and the destructor deletes it.
// FindNotesButton looks without making one.
RGUIButton* RGUIVevoMapNode::GetNotesButton() {
  if (!rare->pNotesButton) {
    auto* button = new RGUIButton(100, this, nullptr, bUseDPI);
    rare.Edit().pNotesButton = button;
    button->parent = this;
    button->SetCurrentResource(u"GUI/Buttons/Round");
    button->SetIcon(u"Icons/Simple/64x64/Notes");
    button->SetIconLimit(16, 16);
  }
  return rare->pNotesButton;
}

// Gives the block back only when none of its fields is in use. A field added to Rare has to be
// added to this test too, or its value would be lost here.
void RGUIVevoMapNode::DropRareWhenEmpty() {
  if (!rare.IsMade()) return;
  const Rare& r = *rare;
  if (!r.callouts && !r.buttonFill && !r.buttonGlow && !r.contentButtons &&
      !r.pHeldParentConnection && !r.pNotesButton && !r.pSecondButton)
    rare.Reset();
}

// These two only look, and return null while the button has not been made.
RGUIButton* RGUIVevoMapNode::FindNotesButton() const { return rare->pNotesButton; }
RGUIButton* RGUIVevoMapNode::FindSecondButton() const { return rare->pSecondButton; }

// Made on first use and owned like the notes button, but with two ids and no icon of its own set
// here.
RGUIButton* RGUIVevoMapNode::GetSecondButton() {
  if (!rare->pSecondButton) {
    auto* button = new RGUIButton(101, 102, this, nullptr, bUseDPI);
    rare.Edit().pSecondButton = button;
    button->parent = this;
    button->SetCurrentResource(u"GUI/Buttons/Round");
  }
  return rare->pSecondButton;
}
