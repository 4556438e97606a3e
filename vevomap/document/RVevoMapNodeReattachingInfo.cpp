#include "vevomap/document/RVevoMapNodeReattachingInfo.h"

#include "gui/core/RGUIRegistry.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapNode.h"

RVevoMapNodeReattachingInfo::~RVevoMapNodeReattachingInfo() {
  RGUIVevoMapConnection* line = pConnection;
  if (!line || !IsControlAlive(line, RGUIVevoMapConnection::kType) || line->GetParent()) return;
  RGUIVevoMapNode* origin = line->origin;
  RGUIVevoMapNode* target = line->target;
  // Still in its origin's maps: part of a deleted branch, which frees it.
  if (origin && IsControlAlive(origin, RGUIVevoMapNode::kType) &&
      origin->connectionIndexes.count(line))
    return;
  if (target && IsControlAlive(target, RGUIVevoMapNode::kType) &&
      target->pHeldParentConnection == line)
    return;
  line->DeleteLater();
}
