#pragma once
// RGUITreeView (control type 53, element "TreeView"): the map outline and
// folder tree. Kept least until the outline arrives: it is never open, so
// the map editor's questions about it answer "closed"; it records the
// rebuild request and the node to select that the editor hands it. It
// knows the map only as controls. Main thread.
#include "gui/core/RGUIControl.h"

class RGUITreeView : public RGUIControl {
 public:
  static constexpr int kType = 53;

  explicit RGUITreeView(bool bUseDPI);
  ~RGUITreeView() override;

  void Draw(RRectF& rect, float scale) override;

  virtual bool IsOpen() const { return bOpen; }
  // Closes the outline and forgets its items.
  virtual void Close();
  void RequestRebuild() { bRebuildRequested = true; }
  bool IsRebuildRequested() const { return bRebuildRequested; }
  void SetNodeToSelect(RGUIControl* node) { pNodeToSelect = node; }
  RGUIControl* GetNodeToSelect() const { return pNodeToSelect; }

 private:
  bool bOpen = false;
  bool bRebuildRequested = false;
  RGUIControl* pNodeToSelect = nullptr;
};
