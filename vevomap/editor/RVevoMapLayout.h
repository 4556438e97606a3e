#pragma once
// RVevoMapLayout: the sub-node layout engine. A measuring pass computes the
// extent of every subtree bottom-up, an arranging pass places a node and its
// sub-nodes top-down inside a target rectangle; a relayout starts from the
// top-most laid-out ancestor. Also the propagation of a layout choice to the
// lines, collapsing and expanding, and the subtree rectangle queries. All
// positions are canvas coordinates. A measurement stays valid until the node
// or something below it changes (RGUIVevoMapNode::InvalidateMeasure), so a
// relayout costs what changed. No walk recurses once per level. Main thread;
// nothing fails: work that cannot be done is skipped.
#include <cstdint>

#include "gui/core/RGUIControl.h"
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIVevoMapEditor;
class RGUIVevoMapNode;

class RVevoMapLayout {
 public:
  RVevoMapLayout() = delete;

  // Sets the table entries this file answers (relayoutFromTop, expand,
  // collapse, restoreExpansionState).
  static void Install(RVevoMapEditorUi::Table& t);

  // Line shape 0-3 for a layout type; the list family is shape 2.
  static int LayoutLineShape(int layoutType);
  static bool IsListFamily(int layoutType);

  static void SetSubNodeLayout(RGUIVevoMapNode* node, int type, int direction, bool recursive,
                               bool clearForcedShape);
  static void SetSubConnectionShapes(RGUIVevoMapNode* node, int type, int direction,
                                     bool recursive, bool clearForcedShape);
  static RRectF MeasureSubtree(RGUIVevoMapNode* node, bool unionMode);
  // False when the node was not moved.
  static bool ArrangeSubNodes(RGUIVevoMapNode* node, const RRectF& target, bool unionMode);
  static RRectF GetLayoutTargetRect(const RGUIVevoMapNode* node);
  static void RelayoutFromTop(RGUIVevoMapNode* node);
  // False (and nothing moves) while the node is pressed or being dragged.
  static bool SetLayoutPosition(RGUIVevoMapNode* node, float x, float y);

  static void Collapse(RGUIVevoMapNode* node);
  static void Expand(RGUIVevoMapNode* node, bool recursive);
  // True when the map has a top-level node.
  static bool ExpandAll(RGUIVevoMapEditor* editor);
  static void ReapplyCollapse(RGUIVevoMapNode* node);
  static void RestoreExpansionState(RGUIVevoMapEditor* editor);
  static bool IsFullyExpanded(const RGUIVevoMapNode* node);

  static RRectF GetSubtreeBounds(const RGUIVevoMapNode* node);
  static void UniteSubtreeBounds(const RGUIVevoMapNode* node, RRectF& rect);
  static bool SubtreeIntersects(const RGUIVevoMapNode* node, const RRectF& rect, bool recursive);
  static void MarkSubtreeDragged(RGUIVevoMapNode* node, bool recursive);
  static void ClearSubtreeDragged(RGUIVevoMapNode* node, bool recursive);

  // How many nodes the passes measured and placed since the last reset
  // (what a relayout cost, for tests and benchmarks).
  struct PassCounts {
    uint64_t measured = 0;
    uint64_t arranged = 0;
  };
  static PassCounts GetPassCounts();
  static void ResetPassCounts();
};
