// The map editor's node clipboard (copy, cut, paste, cloning a branch or a
// whole map from another editor) and the delete of a node, which shares
// the cut's removal.
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapBranchLayoutInfo.h"

namespace {

constexpr int kNodeDeleted = 7035;

bool IsLiveNode(const RGUIVevoMapNode* node) {
  return node && IsControlAlive(node, RGUIVevoMapNode::kType);
}

// Takes the node with its branch out of the map as one deleted step. The
// record keeps the layout of the parent and the branch only: what the
// layout moves elsewhere comes back from a layout run on undo, so the
// record grows with the branch, not with the map.
void RemoveNodeRecorded(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node) {
  RGUIVevoMapNode* parent = IsLiveNode(node->GetParentNode()) ? node->GetParentNode() : nullptr;
  RGUIVevoMapNode* root = parent ? parent->GetRoot() : nullptr;
  if (parent && !root) root = parent;
  editor->AddDeleted(node, node->GetIndexUnderParent(), kNodeDeleted,
                     RVevoMapBranchLayoutInfo::Store(parent, node), nullptr, false);
  editor->DeleteNode(node);
  if (root) RelayoutFromTop(root);
  editor->DeselectAll(true, true, true, false);
}

}  // namespace

void RGUIVevoMapEditor::DeleteSelectedNode(RGUIVevoMapNode* node) {
  if (!node) node = pSelectedNode;
  if (!IsLiveNode(node) || !pCanvas || !pCanvas->HasChild(node)) return;
  RemoveNodeRecorded(this, node);
}
