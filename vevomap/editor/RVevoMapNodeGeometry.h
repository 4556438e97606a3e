#pragma once
// RVevoMapNodeGeometry: how big a node is and where its content sits - the
// shape inset, the size computed from the content, the node's and the
// content wrapper's update and per-frame steps, moving content in and out
// of its node, inserting content, and the small node accessors. Main
// thread; nothing fails: work that cannot be done is skipped.
#include <string>

#include "gui/core/RGUIControl.h"
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;

class RVevoMapNodeGeometry {
 public:
  RVevoMapNodeGeometry() = delete;

  // Sets the table entries this file answers (getContentRect,
  // layoutContent, setUserPosition, getNodeTitleControl, nodeUpdate,
  // nodeTick, childUpdate).
  static void Install(RVevoMapEditorUi::Table& t);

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
  static int FindSubNodeIndex(const RGUIVevoMapNode* node, const RGUIVevoMapNode* subNode);
};
