#pragma once
// RGUIPanelCullIndex: which children of a panel may meet a rectangle,
// without testing every child. Each child (parentRelationship 0) is entered
// with its rectangle united with its attached controls' rectangles (moved
// by the child's position) into a uniform grid over the content; children
// too large for the grid go to a list that every query checks. A query
// answers candidate child indexes in ascending order; the caller still
// tests each candidate's current rectangle. The panel rebuilds the index
// when it measures its children or hears that one moved, never for a
// scroll; a query that finds the child list changed under it answers false
// and the caller rebuilds. Main thread only, like the panel.
#include <cstdint>
#include <vector>

#include "render/RSprite.h"

class RGUIControl;

class RGUIPanelCullIndex {
 public:
  // Enters every child of the panel; O(children).
  void Rebuild(const RGUIControl& panel);
  // Built for a child list of this length.
  bool IsBuiltFor(const RGUIControl& panel) const;
  void MarkStale() { bStale = true; }
  bool IsStale() const { return bStale; }
  // Candidates meeting `rect` (edges touching count), ascending. False when
  // an entry no longer names the child at its index (the list was
  // reordered): the caller rebuilds and asks again.
  bool Query(const RGUIControl& panel, const RRectF& rect, std::vector<int>& out);
  size_t GetEntryCount() const { return entries.size(); }

  // The child's rectangle united with its attached controls', in the
  // panel's content units.
  static RRectF ChildBounds(const RGUIControl& child);

 private:
  struct Entry {
    const RGUIControl* child = nullptr;
    RRectF bounds;
    int32_t index = 0;
  };
  std::vector<Entry> entries;
  std::vector<std::vector<int32_t>> cells;
  std::vector<int32_t> oversized;
  std::vector<uint32_t> seen;
  uint32_t uQueryStamp = 0;
  float fOriginX = 0;
  float fOriginY = 0;
  float fCellW = 1;
  float fCellH = 1;
  int32_t iCols = 0;
  int32_t iRows = 0;
  int32_t iChildCount = -1;
  bool bStale = true;
};
