#pragma once
// RTreeViewMapSource: what the tree view's map outline knows of an open
// map. The view lives below the map folders and sees nodes only as
// controls; the map editor hands it one of these when it opens its
// outline, and every read and every edit of the map goes through it, so
// that the map's own operations (and its undo history) do the work.
//
// Contract: a node argument is a control the source gave out; the source
// answers for a node that died since (IsNodeAlive false, empty answers,
// operations that do nothing). GetEditor is null once the editor is gone.
// Main thread only.
#include <string>
#include <vector>

#include "foundation/RColorRGBA.h"

class RGUIControl;

// One listed node and its depth (0 for a top-level node).
struct RTreeViewListedNode {
  RGUIControl* node = nullptr;
  int depth = 0;
};

class RTreeViewMapSource {
 public:
  virtual ~RTreeViewMapSource() = default;

  // ---- Reading the map ----
  // The map editor (receiver of the outline's commands 10000 and 10002),
  // null when it is no longer alive.
  virtual RGUIControl* GetEditor() const = 0;
  virtual bool IsEditMode() const = 0;
  // The outline's listing in one walk: the top-level nodes in order, each
  // followed by the sub-nodes of its expanded nodes, by index. Each listed
  // sub-node is made visible on the canvas. Costs the listed nodes.
  virtual void ListExpandedNodes(std::vector<RTreeViewListedNode>& out) = 0;
  virtual bool IsNodeAlive(const RGUIControl* node) const = 0;
  virtual int GetSubNodeCount(const RGUIControl* node) const = 0;
  virtual RGUIControl* GetSubNode(const RGUIControl* node, int index) const = 0;
  virtual RGUIControl* GetParentNode(const RGUIControl* node) const = 0;
  virtual bool IsExpanded(const RGUIControl* node) const = 0;
  virtual RColorRGBA GetNodeBackgroundColor(const RGUIControl* node) const = 0;
  virtual RColorRGBA GetNodeFrameColor(const RGUIControl* node) const = 0;
  // The node's title text control, null without a title.
  virtual RGUIControl* GetTitleControl(const RGUIControl* node) const = 0;
  // The content controls of the node's content children, in order.
  virtual std::vector<RGUIControl*> GetContents(const RGUIControl* node) const = 0;
  // The text colour of the content child that holds the control; white
  // when the control is not inside one.
  virtual RColorRGBA GetContentTextColor(const RGUIControl* textControl) const = 0;
  // The editor's colour preset lists: 0 Back, 1 Text, 2 Select (the
  // input dialog's format tools take them as text, selection, back).
  virtual void* GetPresetList(int which) const = 0;
  // The first two colours of the map's theme style (index 0 or 1).
  virtual RColorRGBA GetThemeColor(int index) const = 0;
  // The editor's editing screen is up (its tool bar shows).
  virtual bool IsEditingScreenUp() const = 0;

  // ---- Operations of the map ----
  virtual void CloseSidePanels() = 0;
  virtual void DeselectContent() = 0;
  virtual void SelectNode(RGUIControl* node) = 0;
  // Pans the map so that the control and the margin on every side show.
  virtual void ScrollToControl(RGUIControl* control, float margin) = 0;
  virtual void DeleteSelectedNode(RGUIControl* node) = 0;
  // Attaches the node under the parent (last), or makes it a top-level
  // node for a null parent; false when refused.
  virtual bool ReattachNode(RGUIControl* node, RGUIControl* parent) = 0;
  virtual void Expand(RGUIControl* node) = 0;
  virtual void Collapse(RGUIControl* node) = 0;
  // After an expansion change: the layout from the top, the grouped
  // ancestors and the canvas drawn again.
  virtual void RelayoutAfterExpansion(RGUIControl* node) = 0;
  // Creates the node's title, empty; answers its text control.
  virtual RGUIControl* CreateEmptyTitle(RGUIControl* node) = 0;
  // Before a text control of the node is changed from outside: its state
  // now is what the undo step returns to.
  virtual void BeginTextChange(RGUIControl* textControl) = 0;
  // After the change: the content child and the node laid out again and
  // the change recorded as one text step.
  virtual void EndTextChange(RGUIControl* node, RGUIControl* textControl) = 0;
  virtual bool Undo() = 0;
  virtual bool Redo() = 0;
  // Shows or hides the labels of the first two buttons of the editor's
  // tool bar.
  virtual void SetToolBarLabelsVisible(bool visible) = 0;
};
