#pragma once
// RVevoMapNodeShapes: the outline geometry of a node's four shape sprites
// for every shape id, the group frame around a grouped subtree, the callout
// lines of content attached outside a node, showing and hiding a node's
// attached controls and cross-links, and the free place a new sub-node is
// moved to. Main thread; nothing fails: work that cannot be done is skipped.
#include <vector>

#include "gui/core/RGUIControl.h"
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIVevoMapEditor;
class RGUIVevoMapNode;

class RVevoMapNodeShapes {
 public:
  RVevoMapNodeShapes() = delete;

  static void Install(RVevoMapEditorUi::Table& t);

  static void BuildShapeGeometry(RGUIVevoMapNode* node);
  static bool DrawsShape(const RGUIVevoMapNode* node);
  static void UpdateGroupFrame(RGUIVevoMapNode* node);
  // The deepest level met.
  static int CollectGroupRects(RGUIVevoMapNode* node, std::vector<RRectF>& rects,
                               const RPointF& origin, int level);
  // Items first to last (last -1: to the end).
  static void UpdateAttachedCallouts(RGUIVevoMapNode* node, int first = 0, int last = -1);
  static void SetAttachedControlsVisible(RGUIVevoMapNode* node, bool show);
  static void SetCrossLinksVisible(RGUIVevoMapNode* node, bool show);
  static void PlaceNewSubNode(RGUIVevoMapEditor* editor, RGUIVevoMapNode* parent,
                              RGUIVevoMapNode* node);
};
