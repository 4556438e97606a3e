#pragma once
// RVevoMapOutlineSource: the map editor's side of its outline. It answers
// the tree view's questions from the editor's nodes and carries out the
// view's edits with the editor's own operations, so that the undo history
// records them. One per editor, owned by it; it never outlives it.
// Main thread.
#include <string>
#include <vector>

#include "gui/content/RTreeViewMapSource.h"

class RGUIVevoMapEditor;
class RGUIVevoMapNode;

class RVevoMapOutlineSource : public RTreeViewMapSource {
 public:
  explicit RVevoMapOutlineSource(RGUIVevoMapEditor* editor) : pEditor(editor) {}

  RGUIControl* GetEditor() const override;
  bool IsEditMode() const override;
  void ListExpandedNodes(std::vector<RTreeViewListedNode>& out) override;
  bool IsNodeAlive(const RGUIControl* node) const override;
  int GetSubNodeCount(const RGUIControl* node) const override;
  RGUIControl* GetSubNode(const RGUIControl* node, int index) const override;
  RGUIControl* GetParentNode(const RGUIControl* node) const override;
  bool IsExpanded(const RGUIControl* node) const override;
  RColorRGBA GetNodeBackgroundColor(const RGUIControl* node) const override;
  RColorRGBA GetNodeFrameColor(const RGUIControl* node) const override;
  RGUIControl* GetTitleControl(const RGUIControl* node) const override;
  std::vector<RGUIControl*> GetContents(const RGUIControl* node) const override;
  RColorRGBA GetContentTextColor(const RGUIControl* textControl) const override;
  void* GetPresetList(int which) const override;
  RColorRGBA GetThemeColor(int index) const override;
  bool IsEditingScreenUp() const override;

  void CloseSidePanels() override;
  void DeselectContent() override;
  void SelectNode(RGUIControl* node) override;
  void ScrollToControl(RGUIControl* control, float margin) override;
  void DeleteSelectedNode(RGUIControl* node) override;
  bool ReattachNode(RGUIControl* node, RGUIControl* parent) override;
  void Expand(RGUIControl* node) override;
  void Collapse(RGUIControl* node) override;
  void RelayoutAfterExpansion(RGUIControl* node) override;
  RGUIControl* CreateEmptyTitle(RGUIControl* node) override;
  void BeginTextChange(RGUIControl* textControl) override;
  void EndTextChange(RGUIControl* node, RGUIControl* textControl) override;
  bool Undo() override;
  bool Redo() override;
  void SetToolBarLabelsVisible(bool visible) override;

 private:
  RGUIVevoMapEditor* LiveEditor() const;
  // The node when it is a live node of this editor's map.
  RGUIVevoMapNode* Node(const RGUIControl* node) const;
  RGUIVevoMapEditor* pEditor = nullptr;
};
