// How the font format panel carries its pending format to its targets,
// records the edit for undo and reverts it.
//
// One-control records ("FontChanges", RVevoMapFontChange) keep each node's
// texts by value, taken once a node, and name the node by its path from the
// edited node ("" the node itself, "^.k" its sibling of key k, "a.b" a
// descendant), so undo and redo restore exactly the nodes the edit reached
// wherever the canvas order stands; a line text's entry names the node the
// line leads into. Selection records key their entries by
// "ControlIndex", and a cancel restores onto the controls the snapshots
// came from.
#include <set>
#include <vector>

#include "foundation/RXMLTag.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISwitch.h"
#include "gui/core/RGUISwitchWithText.h"
#include "gui/core/RTextChangeInfo.h"
#include "styles/RGUIFontFormatSlideIn.h"
#include "styles/RStylePanelsUi.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapFontChange.h"

namespace {

// These type numbers are compared with ctControlType, by IsText for the two text types and by the
// kind test in ApplyPendingChange for the other three.
constexpr int kMultiLineTextType = 42;
constexpr int kSingleLineTextType = 13;
constexpr int kCheckBoxType = 4;
constexpr int kRadioButtonType = 6;
constexpr int kHyperlinkType = 40;

// Snapshot kinds of the selection form.
constexpr int kNodeKind = 0;
constexpr int kLineKind = 1;

// Accepts null. A true result also confirms the type, which is what makes the static_casts to
// RGUIVevoMapNode in this file valid.
bool IsLiveNode(const RGUIControl* c) { return c && IsControlAlive(c, RGUIVevoMapNode::kType); }

// Climbs until the parent is null or no longer alive, so a node without a live parent is its own
// top. The node passed in is dereferenced at once and must be alive.
RGUIVevoMapNode* TopOf(RGUIVevoMapNode* node) {
  while (IsLiveNode(node->GetParentNode())) node = node->GetParentNode();
  return node;
}

bool IsText(const RGUIControl* c) {
  return c->ctControlType == kMultiLineTextType || c->ctControlType == kSingleLineTextType;
}

// Goes through the setContentFonts hook of the panel table and does nothing while that hook is
// unset. The six kinds are passed in the order of the Kind enum, so a change to that order must be
// made here too.
void SetContentFonts(RGUIVevoMapNode* node, const RTextChangeInfo& info, bool recursive,
                     const bool kinds[6], uint64_t flags, int placement) {
  if (auto fn = RStylePanelsUi::Get().setContentFonts)
    fn(node, info, false, recursive, kinds[0], kinds[1], kinds[2], kinds[3], kinds[4], kinds[5],
       flags, placement);
}

RXMLTag* NodeFontSnapshot(RGUIVevoMapNode* node) {
  return RGUIVevoMapNode::StoreFontSnapshot(node, false, true, true, true, true, true);
}

// The line from the node's parent, when both are alive.
RGUIVevoMapConnection* LineInto(const RGUIVevoMapNode* node) {
  // The node itself must be alive; only its line is checked here.
  RGUIVevoMapConnection* line = node->GetParentConnection();
  return line && IsControlAlive(line, RGUIVevoMapConnection::kType) ? line : nullptr;
}

// The digits are plain ASCII, so widening them char by char gives valid UTF-16.
std::u16string Key(int key) {
  const std::string s = std::to_string(key);
  return std::u16string(s.begin(), s.end());
}

// "path.key", built in one string.
std::u16string SubPath(const std::u16string& path, int key) {
  // Path "2" with key 5 gives "2.5", and the reserve asks for exactly those 1 + 1 + 1 characters.
  const std::string digits = std::to_string(key);
  std::u16string sub;
  sub.reserve(path.size() + 1 + digits.size());
  sub += path;
  sub += u'.';
  sub.append(digits.begin(), digits.end());
  return sub;
}

}  // namespace

// ---------------------------------------------------------------------------
// Helpers of both modes.

std::unique_ptr<RTextChangeInfo> RGUIFontFormatSlideIn::SampleChange() const {
  // The caller owns the info. contentAlignV is raised to at least 0 before the cast, because -1
  // would otherwise turn into 4294967295.
  std::unique_ptr<RTextChangeInfo> info(pSample->GetTextChangeInfo());
  info->verticalAlignment = static_cast<uint32_t>(std::max(0, int{pSample->contentAlignV}));
  return info;
}

// A switch that does not exist counts as off.
bool RGUIFontFormatSlideIn::IsKindOn(Kind kind) const {
  RGUISwitchWithText* sw = pSwitches[kind];
  return sw && sw->GetSwitch() && sw->GetSwitch()->IsOn();
}

// Climbs exactly two levels, from the text to its node child and on to the node. Null means that
// one of the three is dead or that the text does not sit directly in a node child; the callers
// then treat the source as a control of its own.
RGUIVevoMapNode* RGUIFontFormatSlideIn::SourceNode() const {
  if (!pTarget || !IsControlAlive(pTarget)) return nullptr;
  RGUIControl* child = pTarget->GetParent();
  if (!child || !IsControlAlive(child, RGUIVevoMapNodeChild::kType)) return nullptr;
  RGUIControl* node = child->GetParent();
  return IsLiveNode(node) ? static_cast<RGUIVevoMapNode*>(node) : nullptr;
}

// ---------------------------------------------------------------------------
// One-control mode: the nodes reached.

void RGUIFontFormatSlideIn::ReachNode(RGUIVevoMapNode* node, std::u16string path, bool lines) {
  // Without an open before record there is nothing to add to, so the call is ignored.
  if (!singleBefore) return;
  // Only a descendant's path qualifies: "3.1" does, while "" (the edited node) and "^.2" (a
  // sibling) do not. This has to be worked out before the path is moved into the record further
  // down.
  const bool lineReached = lines && !path.empty() && path[0] != u'^';
  // The index stored is the size before the new entry is added, so it is the place the entry will
  // take. A node reached again keeps its old index and its first snapshot, which is the state undo
  // has to return to.
  const auto [known, added] = reachedNodes.try_emplace(node, singleBefore->nodes.size());
  if (added) {
    // reachedOrder and singleBefore->nodes grow together, one entry each; RecordSingle relies on
    // the same index meaning the same node in both.
    reachedOrder.push_back(node);
    RVevoMapNodeFontState& state = singleBefore->nodes.emplace_back();
    if (!singleSharing) singleSharing = std::make_unique<RVevoMapFontStateSharing>();
    RGUIVevoMapNode::StoreFontState(node, state, singleSharing.get());
    state.sNodePath = std::move(path);
  }
  // A node that is already known still gets this far, because an earlier reach may have been made
  // without its line.
  if (!lineReached) return;
  // The line into a descendant carries a text the branch change reaches.
  RGUIVevoMapConnection* line = LineInto(node);
  // The insert comes last in the chain, so a line is marked as reached only when it has a text to
  // keep. A second visit fails the insert and adds no second entry.
  if (!line || !line->HasText() || !reachedLines.insert(line).second) return;
  // The path is read back from the record, since the parameter may have been moved from by now.
  singleBefore->lines.push_back(
      {singleBefore->nodes[known->second].sNodePath,
       std::unique_ptr<RXMLTag>(line->StoreStyleAndLabelSnapshot())});
}

// Walks the branch depth first with its own stack, so a deep map does not use up the call stack.
// Sub-nodes are pushed in reverse and therefore popped in their subNodes order: with sub-nodes 1
// and 2, and 4 below 1, the nodes are reached as "", "1", "1.4", "2".
void RGUIFontFormatSlideIn::ReachBranch(RGUIVevoMapNode* node, bool lines) {
  if (!singleBefore) return;
  // The line into the edited node lies outside its branch, so it is left out whatever the caller
  // asks for.
  ReachNode(node, u"", false);
  std::vector<std::pair<RGUIVevoMapNode*, std::u16string>> stack;
  for (auto it = node->subNodes.rbegin(); it != node->subNodes.rend(); ++it)
    if (IsLiveNode(it->second)) stack.emplace_back(it->second, Key(it->first));
  while (!stack.empty()) {
    // The entry is moved out before the pop destroys it, and before the pushes below can
    // reallocate the stack.
    auto [current, path] = std::move(stack.back());
    stack.pop_back();
    // The sub-nodes' paths first, so that the node's own moves into the
    // record instead of being copied; they are still reached after it.
    for (auto it = current->subNodes.rbegin(); it != current->subNodes.rend(); ++it)
      if (IsLiveNode(it->second)) stack.emplace_back(it->second, SubPath(path, it->first));
    ReachNode(current, std::move(path), lines);
  }
}

// The parts are dropped together: reachedNodes holds indexes into singleBefore, so neither may
// outlive the other. Afterwards ReachNode and ReachBranch do nothing until a new before record
// exists.
void RGUIFontFormatSlideIn::DropSingleRecord() {
  singleBefore.reset();
  singleSharing.reset();
  reachedNodes.clear();
  reachedOrder.clear();
  reachedLines.clear();
}

// Builds the after record from the nodes and lines that ReachNode gathered and hands both records
// to the editor as one change. The node must be alive, as its editor is fetched first.
void RGUIFontFormatSlideIn::RecordSingle(RGUIVevoMapNode* node) {
  RGUIVevoMapEditor* editor = node->GetEditor();
  const bool editorAlive = editor && IsControlAlive(editor, RGUIVevoMapEditor::kType);
  // Without a record, a change code, a reached node or a live editor no entry can be made, and the
  // gathered state is dropped so that it cannot leak into a later edit.
  if (!singleBefore || iChangeCode == 0 || reachedOrder.empty() || !editorAlive) {
    DropSingleRecord();
    return;
  }
  auto after = std::make_unique<RVevoMapFontChange>();
  after->bApplySiblings = eScope == kScopeSiblings;
  after->bApplySubNodes = eScope == kScopeSubNodes;
  // The same nodes and lines, as they stand now.
  after->nodes.reserve(reachedOrder.size());
  // The after states share formats among themselves only, apart from those of the before record.
  RVevoMapFontStateSharing sharing;
  for (size_t i = 0; i < reachedOrder.size(); ++i) {
    RGUIVevoMapNode* reached = reachedOrder[i];
    // A node that died since it was reached is skipped, so the after list can be shorter than the
    // before list. Entries of the two belong together by path, not by position.
    if (!IsLiveNode(reached)) continue;
    RVevoMapNodeFontState& state = after->nodes.emplace_back();
    RGUIVevoMapNode::StoreFontState(reached, state, &sharing);
    state.sNodePath = singleBefore->nodes[i].sNodePath;
  }
  // The set is ordered by pointer, so the lines may come in another order than in the before
  // record; here too the path tells which is which.
  for (RGUIVevoMapConnection* line : reachedLines) {
    if (!IsControlAlive(line, RGUIVevoMapConnection::kType)) continue;
    // The path comes from the node the line leads into now. If that node is dead or was never
    // reached there is no path to name it by, and the line is left out.
    RGUIVevoMapNode* into = line->target;
    const auto found = IsLiveNode(into) ? reachedNodes.find(into) : reachedNodes.end();
    if (found == reachedNodes.end()) continue;
    after->lines.push_back({singleBefore->nodes[found->second].sNodePath,
                            std::unique_ptr<RXMLTag>(line->StoreStyleAndLabelSnapshot())});
  }
  // release() gives up both records to the editor, so DropSingleRecord below finds singleBefore
  // already empty and mainly clears the lists.
  editor->AddChanged(node, iChangeCode, singleBefore.release(), after.release(), false);
  MarkModified(editor);
  DropSingleRecord();
}

// ---------------------------------------------------------------------------
// Applying.

void RGUIFontFormatSlideIn::ApplyPendingChange() {
  // Carries the sample's format to the targets. In one-control mode the source changes first and
  // ApplyToScope spreads its look from there; in selection mode each item is handled according to
  // its type and the layout follows at the end.
  if (!bOpen || !pSample || !IsControlAlive(pSample)) return;
  if (IsSingleMode()) {
    if (!pTarget || !IsControlAlive(pTarget) || !pTarget->GetParent() ||
        !IsControlAlive(pTarget->GetParent()))
      return;
    const std::unique_ptr<RTextChangeInfo> info = SampleChange();
    RGUIVevoMapNode* node = SourceNode();
    // The snapshot has to come before the source is changed, or the before record would already
    // hold the new look. Without a change flag nothing is altered, so nothing is recorded.
    if (node && uChangeFlags != 0) ReachNode(node, u"", false);
    // ApplyToScope reads the format back from pTarget, so the source must carry the change before
    // the scope is applied.
    pTarget->ApplyFormatChange(*info, false, uChangeFlags);
    if (node) ApplyToScope(node);
    return;
  }

  if (!pSelection) return;
  const std::unique_ptr<RTextChangeInfo> info = SampleChange();
  bool kinds[kKindCount];
  for (int k = 0; k < kKindCount; ++k) kinds[k] = IsKindOn(static_cast<Kind>(k));
  // The line kind stays off for nodes here: a selected line is an item of its own and is handled,
  // with its own snapshot, in the last branch of the loop.
  const bool nodeKinds[6] = {kinds[kTitle], kinds[kBody], kinds[kCheckBox], kinds[kRadioButton],
                             kinds[kHyperlink], false};
  // The top nodes in the order first met; seenTops keeps out repeats, so two selected nodes of one
  // tree cause a single relayout.
  std::vector<RGUIVevoMapNode*> tops;
  std::set<RGUIVevoMapNode*> seenTops;
  // Must run before any change to the node. Only the first touch takes a snapshot, so Cancel
  // returns to the look at opening, not to that of the previous change.
  auto record = [this](RGUIVevoMapNode* node) {
    if (before && !HasSnapshot(node, kNodeKind))
      TakeSnapshot(node, kNodeKind, NodeFontSnapshot(node), nullptr);
  };
  auto touched = [&](RGUIVevoMapNode* node) {
    node->LayoutContent(false, false);
    MarkGroupsDirty(node);
    RGUIVevoMapNode* top = TopOf(node);
    if (seenTops.insert(top).second) tops.push_back(top);
  };
  // The selection is the editor's; a copy keeps the walk steady.
  const std::vector<RGUIControl*> items(pSelection->begin(), pSelection->end());
  for (RGUIControl* item : items) {
    // The set may still hold controls that have since died.
    if (!item || !IsControlAlive(item)) continue;
    if (item->ctControlType == RGUIVevoMapNode::kType) {
      auto* node = static_cast<RGUIVevoMapNode*>(item);
      record(node);
      SetContentFonts(node, *info, false, nodeKinds, uChangeFlags, 0);
      touched(node);
    } else if (item->ctControlType == RGUIVevoMapNodeChild::kType && item->GetChildCount() > 0) {
      RGUIControl* content = item->GetChild(0);
      RGUIControl* parent = item->GetParent();
      if (!content || !IsControlAlive(content) || !IsLiveNode(parent)) continue;
      auto* node = static_cast<RGUIVevoMapNode*>(parent);
      // The snapshot covers the whole node, so two selected children of one node share it.
      record(node);
      const int type = content->ctControlType;
      // Other controls get -1, which matches none of the significance values tested below, so a
      // check box cannot pass for a title or a body text.
      const int significance = IsText(content) ? content->GetSignificance() : -1;
      // Significance 1 is a title, 3 and 0 are body text; a text with any other value is left
      // alone.
      const bool wanted = (kinds[kTitle] && significance == 1) ||
                          (kinds[kBody] && (significance == 3 || significance == 0)) ||
                          (kinds[kCheckBox] && type == kCheckBoxType) ||
                          (kinds[kRadioButton] && type == kRadioButtonType) ||
                          (kinds[kHyperlink] && type == kHyperlinkType);
      if (wanted) {
        content->ApplyFormatChange(*info, false, uChangeFlags);
        content->InvalidateAll(false);
      }
      touched(node);
    } else if (item->ctControlType == RGUIVevoMapConnection::kType && kinds[kLine] &&
               item->HasText()) {
      auto* line = static_cast<RGUIVevoMapConnection*>(item);
      if (before && !HasSnapshot(line, kLineKind))
        TakeSnapshot(line, kLineKind, line->StoreStyleAndLabelSnapshot(), nullptr);
      line->ApplyFormatChange(*info, false, uChangeFlags);
      line->Invalidate();
    }
  }
  // Done after the loop, so that each tree is laid out once with all its changes in place.
  for (RGUIVevoMapNode* top : tops) RelayoutFromTop(top);
}

// Spreads the source's format over the chosen scope. Each node is reached before its fonts are
// set, as in ApplyPendingChange, so that the before record keeps the old look.
void RGUIFontFormatSlideIn::ApplyToScope(RGUIVevoMapNode* node) {
  if (!IsLiveNode(node) || !pTarget || !IsControlAlive(pTarget) || !pTarget->GetParent() ||
      !IsControlAlive(pTarget->GetParent()))
    return;
  std::unique_ptr<RTextChangeInfo> info(pTarget->GetTextChangeInfo());
  info->verticalAlignment = static_cast<uint32_t>(std::max(0, int{pTarget->contentAlignV}));
  bool kinds[kKindCount];
  // The switches are read before UpdateTextKindSwitches may move them, so this pass uses the
  // positions they had on entry.
  for (int k = 0; k < kKindCount; ++k) kinds[k] = IsKindOn(static_cast<Kind>(k));
  UpdateTextKindSwitches();
  const uint64_t flags = uChangeFlags;
  // Returning here also leaves appliedScope and uAppliedFlags as they were.
  if (flags == 0) return;

  switch (eScope) {
    case kScopeSiblings: {
      RGUIVevoMapNode* parent = node->GetParentNode();
      // A node without a live parent has no siblings to find, so it is treated alone.
      if (!IsLiveNode(parent)) {
        ReachNode(node, u"", false);
        SetContentFonts(node, *info, false, kinds, flags, -1);
        break;
      }
      // A copy: the walk changes no structure, but stays steady anyway.
      const std::vector<std::pair<int, RGUIVevoMapNode*>> siblings(parent->subNodes.begin(),
                                                                   parent->subNodes.end());
      for (const auto& [key, sibling] : siblings) {
        if (!IsLiveNode(sibling)) continue;
        // The edited node is among its parent's sub-nodes and keeps the path ""; a sibling of key
        // 3 becomes "^.3".
        ReachNode(sibling, sibling == node ? u"" : u"^." + Key(key), false);
        SetContentFonts(sibling, *info, false, kinds, flags, -1);
      }
      break;
    }
    case kScopeNode:
    case kScopeSubNodes: {
      // A branch needs every node in the record before the one recursive call changes them all;
      // its line texts are recorded only when the line switch is on.
      const bool branch = eScope == kScopeSubNodes;
      if (branch)
        ReachBranch(node, kinds[kLine]);
      else
        ReachNode(node, u"", false);
      if (flags & kChangeTextColor) node->bForceColor = true;
      SetContentFonts(node, *info, branch, kinds, flags, -1);
      break;
    }
    case kScopeControl:
      pTarget->ApplyFormatChange(*info, false, flags);
      break;
  }
  RelayoutFromTop(node);
  // The canvas itself only: invalidating each of its children would lay
  // out the whole map again, not what the edit reached.
  if (RGUIVevoMapEditor* editor = node->GetEditor();
      editor && IsControlAlive(editor, RGUIVevoMapEditor::kType) && editor->GetCanvas())
    editor->GetCanvas()->InvalidateAll(false);
  // Commit compares this pair with the current scope and flags: 1 here against a current scope of
  // 2 makes it apply the format once more.
  appliedScope = eScope;
  uAppliedFlags = uChangeFlags;
}

// ---------------------------------------------------------------------------
// Committing and reverting.

void RGUIFontFormatSlideIn::Commit() {
  bScrolled = false;
  if (IsSingleMode()) {
    RGUIVevoMapNode* node = SourceNode();
    if (!node) {
      DropSingleRecord();
      return;
    }
    // Every change reached the scope as it was made; only a scope or a
    // change not yet applied there is applied once more.
    if (appliedScope != eScope || uAppliedFlags != uChangeFlags) ApplyToScope(node);
    // Has to follow the last apply, because it stores the after state from the nodes as they
    // stand.
    RecordSingle(node);
    return;
  }
  // The callback supplies the after snapshot of a target. It checks the snapshot kind against the
  // live type before casting, and gives null for a target that has died or is of another type.
  RecordSelectionEdit([](RGUIControl* target, int kind) -> RXMLTag* {
    if (kind == kNodeKind && IsLiveNode(target))
      return NodeFontSnapshot(static_cast<RGUIVevoMapNode*>(target));
    if (kind == kLineKind && IsControlAlive(target, RGUIVevoMapConnection::kType))
      return static_cast<RGUIVevoMapConnection*>(target)->StoreStyleAndLabelSnapshot();
    return nullptr;
  });
}

// Only the selection form is reverted; in one-control mode this does nothing.
void RGUIFontFormatSlideIn::RevertChanges() {
  if (IsSingleMode() || !before || !pEditor || !IsControlAlive(pEditor, RGUIVevoMapEditor::kType))
    return;
  RevertSelectionEdit([](RGUIControl* target, const RXMLTag* snapshot, int kind) {
    // The tag's name must fit the target as well as the kind, so a node's snapshot is never
    // restored onto a line or the other way round.
    if (kind == kNodeKind && IsLiveNode(target) && snapshot->GetName() == u"RGUIVevoMapNode") {
      auto* node = static_cast<RGUIVevoMapNode*>(target);
      RGUIVevoMapNode::RestoreFontSnapshot(node, snapshot);
      MarkGroupsDirty(node);
    } else if (kind == kLineKind && IsControlAlive(target, RGUIVevoMapConnection::kType) &&
               snapshot->GetName() == u"RGUIVevoMapConnection") {
      static_cast<RGUIVevoMapConnection*>(target)->RestoreStyleSnapshot(snapshot);
    }
  });
  // Asks the editor for one relayout instead of laying out after each restored target.
  pEditor->bRelayoutRequested = true;
}

void RGUIFontFormatSlideIn::RefreshTargets() {
  if (!IsSingleMode()) {
    if (!pSelection) return;
    // This walks the editor's own set, not a copy, so nothing called in the loop may change the
    // selection.
    for (RGUIControl* item : *pSelection) {
      if (!item || !IsControlAlive(item)) continue;
      item->FitToContent();
      item->InvalidateAll(false);
    }
    if (pEditor && IsControlAlive(pEditor, RGUIVevoMapEditor::kType))
      pEditor->bRelayoutRequested = true;
    return;
  }
  if (pTarget && IsControlAlive(pTarget)) {
    pTarget->FitToContent();
    pTarget->InvalidateAll(false);
  }
}
