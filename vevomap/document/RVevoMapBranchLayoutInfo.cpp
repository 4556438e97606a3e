/*
 * Copies layout values out of live nodes and writes them back on request. Store walks a branch and
 * has Add turn each node, with the line from its parent, into one self-contained entry; Restore
 * runs through the entries in the order they were stored. An entry pairs plain value copies with
 * raw pointers, so the values stay good after a control is gone while the pointers have to be
 * checked first.
 */
#include "vevomap/document/RVevoMapBranchLayoutInfo.h"

#include "gui/core/RGUIRegistry.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapNode.h"

RVevoMapBranchLayoutInfo* RVevoMapBranchLayoutInfo::Store(RGUIVevoMapNode* parent,
                                                          RGUIVevoMapNode* branch) {
  auto* info = new RVevoMapBranchLayoutInfo();
  if (parent) info->Add(parent);
  // An explicit stack instead of recursion, so the depth of a map does not use up the call stack.
  std::vector<RGUIVevoMapNode*> stack;
  if (branch) stack.push_back(branch);
  while (!stack.empty()) {
    RGUIVevoMapNode* node = stack.back();
    stack.pop_back();
    info->Add(node);
    // Pushed last to first, because the stack hands back the newest first. With children A and B,
    // B is pushed before A, so the entries run: node, A, everything below A, then B.
    for (auto it = node->subNodes.rbegin(); it != node->subNodes.rend(); ++it) {
      if (it->second) stack.push_back(it->second);
    }
  }
  return info;
}

void RVevoMapBranchLayoutInfo::Add(RGUIVevoMapNode* node) {
  Node entry;
  entry.node = node;
  entry.eSubNodeLayout = node->eSubNodeLayout;
  entry.eSubNodeLayoutDirection = node->eSubNodeLayoutDirection;
  entry.fSubNodeLayoutSpacing = node->fSubNodeLayoutSpacing;
  // The target position is the counterpart of AnimateToPosition in Restore; a node caught in
  // mid-move is recorded where it is heading.
  entry.fX = node->GetTargetX();
  entry.fY = node->GetTargetY();
  entry.fFrameThickness = node->fFrameThickness;
  entry.bLayoutSchemaRoot = node->bLayoutSchemaRoot;
  entry.bForceShape = node->bForceShape;
  // Without a parent line, as for a root, parentLine.line stays null and Restore stops after the
  // node's own values.
  if (RGUIVevoMapConnection* line = node->GetParentConnection()) {
    Line& l = entry.parentLine;
    l.line = line;
    l.type = line->type;
    l.style = line->style;
    l.epParent = line->epParent;
    l.epChild = line->epChild;
    l.eShapeOrigin = line->eShapeOrigin;
    l.eShapeTarget = line->eShapeTarget;
    l.eLayoutType = line->eLayoutType;
    l.eLayoutDirection = line->eLayoutDirection;
    l.cColor = line->cColor;
    l.fLineWidth = line->fLineWidth;
    l.bConnectionVisible = line->bConnectionVisible;
    l.bUserSet = line->bUserSet;
  }
  nodes.push_back(entry);
}

void RVevoMapBranchLayoutInfo::Restore() const {
  for (const Node& entry : nodes) {
    RGUIVevoMapNode* node = entry.node;
    // Comes before the first access through the pointer, since the node may have been destroyed
    // after Store.
    if (!IsControlAlive(node, RGUIVevoMapNode::kType)) continue;
    node->eSubNodeLayout = entry.eSubNodeLayout;
    node->eSubNodeLayoutDirection = entry.eSubNodeLayoutDirection;
    node->fSubNodeLayoutSpacing = entry.fSubNodeLayoutSpacing;
    node->bLayoutSchemaRoot = entry.bLayoutSchemaRoot;
    node->AnimateToPosition(entry.fX, entry.fY);
    node->fFrameThickness = entry.fFrameThickness;
    node->bForceShape = entry.bForceShape;
    // The fields above are assigned directly, so the node has to be told that both its picture and
    // its measured size are out of date.
    node->Invalidate();
    node->InvalidateMeasure();
    const Line& l = entry.parentLine;
    // Only the line that still joins the node to its parent: one re-made
    // since keeps its own style.
    if (!l.line || node->GetParentConnection() != l.line ||
        !IsControlAlive(l.line, RGUIVevoMapConnection::kType))
      continue;
    RGUIVevoMapConnection* line = l.line;
    line->type = l.type;
    line->style = l.style;
    line->epParent = l.epParent;
    line->epChild = l.epChild;
    line->eShapeOrigin = l.eShapeOrigin;
    line->eShapeTarget = l.eShapeTarget;
    line->eLayoutType = l.eLayoutType;
    line->eLayoutDirection = l.eLayoutDirection;
    line->cColor = l.cColor;
    line->fLineWidth = l.fLineWidth;
    line->bConnectionVisible = l.bConnectionVisible;
    line->bUserSet = l.bUserSet;
    line->Invalidate();
  }
}
