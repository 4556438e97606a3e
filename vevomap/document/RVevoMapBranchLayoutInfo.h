#pragma once
// RVevoMapBranchLayoutInfo: the undo record of creating, deleting or
// cutting a node: the layout values of what the step changes, that is the
// parent under which the branch hangs and every node of the branch itself
// (sub-node layout, direction, spacing, schema root, target position, frame
// thickness, forced shape, and the line from its parent). Everything the
// layout computes elsewhere in the map is restored by re-running the layout
// from the top, so the record grows with the branch, not with the map.
//
// The record never owns the nodes or lines it names: Restore skips those
// that are no longer live controls. Owned by the history entry that holds
// it.
#include <cstdint>
#include <vector>

#include "foundation/RColorRGBA.h"
#include "foundation/RUndoRedoData.h"

class RGUIVevoMapNode;
class RGUIVevoMapConnection;

class RVevoMapBranchLayoutInfo : public RUndoRedoData {
 public:
  // The parent (may be null: a root's step) alone, then the branch (may be
  // null: a creation, whose branch does not exist yet) with every node below
  // it.
  static RVevoMapBranchLayoutInfo* Store(RGUIVevoMapNode* parent, RGUIVevoMapNode* branch);
  void Restore() const;
  size_t GetNodeCount() const { return nodes.size(); }

 private:
  struct Line {
    RGUIVevoMapConnection* line = nullptr;
    int32_t type = 0;
    int32_t style = 0;
    int32_t epParent = 0;
    int32_t epChild = 0;
    int32_t eShapeOrigin = 0;
    int32_t eShapeTarget = 0;
    int32_t eLayoutType = 0;
    int32_t eLayoutDirection = 0;
    RColorRGBA cColor;
    float fLineWidth = 0;
    bool bConnectionVisible = true;
    bool bUserSet = false;
  };
  struct Node {
    RGUIVevoMapNode* node = nullptr;
    int32_t eSubNodeLayout = 0;
    int32_t eSubNodeLayoutDirection = 0;
    float fSubNodeLayoutSpacing = 0;
    float fX = 0;
    float fY = 0;
    float fFrameThickness = 0;
    bool bLayoutSchemaRoot = false;
    bool bForceShape = false;
    Line parentLine;
  };
  void Add(RGUIVevoMapNode* node);

  std::vector<Node> nodes;
};
