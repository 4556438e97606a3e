#pragma once
// RVevoMapNodeGeometry: how big a node is and where its content sits - the
// shape inset, the size computed from the content, the node's and the
// content wrapper's update and per-frame steps, moving content in and out
// of its node, inserting content, and the small node accessors. Main
// thread; nothing fails: work that cannot be done is skipped.
//
// A node's size stays within 25 .. 8000 whatever its content or user size
// asks. Non-finite user sizes, margins and aspect ratios (a damaged file)
// count as their defaults: (0, 0), 5 on every side, 0. A node read from a
// file (built-shape id -2) keeps its size until its shape is first built.
// The per-frame step allocates nothing and reads a few fields of the node
// when nothing is pending.
//
// Sources: RVevoMapNodeGeometry.cpp (sizes, content layout, positions,
// accessors), RVevoMapNodeGeometryUpdate.cpp (updates, per-frame step,
// content drags, insertion).
#include <string>

#include "gui/core/RGUIControl.h"
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;

class RVevoMapNodeGeometry {
 public:
  RVevoMapNodeGeometry() = delete;

  // The content drag in progress (one at a time): the item's last position.
  // Its start position and its node's shift are the drag record's
  // (RVevoMapDragState: contentStartPos, contentOffset).
  struct ContentDrag {
    RPointF position;
  };
  static ContentDrag& GetContentDrag();

  // Sets the table entries this file answers (getContentRect,
  // layoutContent, setUserPosition, getNodeTitleControl, nodeUpdate,
  // nodeTick, childUpdate).
  static void Install(RVevoMapEditorUi::Table& t);

  // Layout changes move and size by animation (the editor's animation
  // flag, set when its screen is built) rather than at once.
  static bool AnimatesLayout(const RGUIVevoMapEditor* editor);

  static float GetShapeInsetFactor(int shape);
  static bool IsSquareInsetShape(int shape);
  static RRectF GetContentRect(const RGUIVevoMapNode* node);
  static void LayoutContent(RGUIVevoMapNode* node, bool recursive, bool placeAlways);
  static void SetLayoutSize(RGUIVevoMapNode* node, float w, float h);
  static void SetUserPosition(RGUIVevoMapNode* node, float x, float y, bool recursive,
                              bool animated);
  static void Update(RGUIVevoMapNode* node);
  static bool OnFrame(RGUIVevoMapNode* node);
  static void UpdateChild(RGUIVevoMapNodeChild* child);
  static void MoveWithinNode(RGUIVevoMapNodeChild* child, float x, float y);
  static void SetChildLayoutPosition(RGUIVevoMapNodeChild* child, float x, float y);
  static void SetChildLayoutSize(RGUIVevoMapNodeChild* child, float w, float h);
  // The new wrapper (null when the content could not be added).
  static RGUIVevoMapNodeChild* InsertContentChild(RGUIVevoMapNode* node, RGUIControl* content,
                                                  bool inside);
  static void FinishContentInsertion(RGUIVevoMapNode* node, RGUIVevoMapNodeChild* item,
                                     bool activate, bool doIt);
  static bool FocusNodeText(RGUIVevoMapEditor* editor, RGUIControl* control);
  // Null without a title.
  static const char16_t* GetNodeTitleText(const RGUIVevoMapNode* node);
  static RGUIControl* GetNodeTitleControl(const RGUIVevoMapNode* node);
  static const std::u16string& GetNotes(const RGUIVevoMapNode* node);
  // A pure lookup: null for a missing index.
  static RGUIVevoMapNode* SubNodeAt(const RGUIVevoMapNode* node, int index);
  // -1 for a node that is not a sub-node of this one.
  static int FindSubNodeIndex(const RGUIVevoMapNode* node, const RGUIVevoMapNode* subNode);
};
