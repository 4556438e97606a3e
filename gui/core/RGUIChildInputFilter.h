#pragma once
// RGUIChildInputFilter: chooses which children of a panel hear an input
// record, for a panel with so many children that offering each record to
// every one of them costs more than the record is worth (a map canvas).
// The panel still offers the record in its child order, highest index
// first, and stops at the first child that takes it; the filter only
// leaves out children that would ignore the record. A filter that cannot
// tell answers false and the panel offers the record to every child.
// Whoever sets the filter on a panel owns it and takes it off before it
// goes (RGUIPanel::SetChildInputFilter(nullptr)). Main thread only.
#include <vector>

class RGUIControl;
class RGUIPanel;
struct RInputEvent;
struct RRectF;

class RGUIChildInputFilter {
 public:
  virtual ~RGUIChildInputFilter() = default;

  // The indexes of the children to offer the record to, in any order and
  // possibly repeated (the panel sorts them); content and contentScale are
  // the frame and scale the panel hands its children. False: offer it to
  // every child.
  virtual bool ChooseChildren(RGUIPanel& panel, const RRectF& content, float contentScale,
                              const RInputEvent& event, std::vector<int>& indexes) = 0;
  // After the dispatch: the children that were offered the record, in the
  // order they heard it (a child may since have left the panel), and
  // whether one took it.
  virtual void AfterDispatch(RGUIPanel& panel, const std::vector<RGUIControl*>& offered,
                             bool taken) = 0;
};
