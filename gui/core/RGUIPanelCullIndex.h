#pragma once
// RGUIPanelCullIndex: which children of a panel may meet a rectangle,
// without testing every child, and the bounds the panel measures of its
// children, both kept current child by child. Each child (parentRelationship
// 0) is entered with its rectangle united with its attached controls'
// rectangles (moved by the child's position) into a uniform grid over the
// content; children too large for the grid go to a list that every query
// checks. A query answers candidate child indexes in ascending order; the
// caller still tests each candidate's current rectangle.
//
// The panel tells the index of every child that joined, left, moved,
// changed size or visibility, or whose attached controls did (NoteChanged,
// reached through RGUIControl::OnChildGeometryChanged); the entry follows
// at the next query or bounds read, so a frame costs the children that
// changed, not the panel's. A child that only moved and may be read at
// once (RefreshMoved: a relayout placing thousands of children) is
// brought in right then, while it is in cache, rather than read again at
// the next query in no particular order. A build enters the children and
// their bounds; the grid and the id table follow at the first query or the
// first change entered (a map's first pass reads the bounds of children
// that are all sized right after, and the next use builds again). The grid
// is laid out again only when the content outgrew it or the entries
// doubled or halved since; an entry whose cells did not change keeps its
// cell links. The bounds shrink only when a child that held one of their
// edges moved in or left: then they are measured again over the entries'
// stored rectangles.
//
// A noted pointer is never read until its control is found live; a
// query whose entries no longer match the child list (a child that went
// without a note) answers false, and the caller rebuilds. Main thread only,
// like the panel.
//
// A canvas has a child per node and per line, so an entry is small: its
// rectangle, its run of cell links and a few bits; the child pointer
// beside it, and the measure only while it differs from the rectangle (a
// child moving to its target). The id table holds entry ids alone. A query
// takes an entry listed in several of the asked cells in the first of
// them (each link knows whether it lies in its entry's first column and
// row), without a mark per entry.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "gui/core/RControlSet.h"
#include "render/RSprite.h"

class RGUIControl;

class RGUIPanelCullIndex {
 public:
  // Enters every child of the panel; O(children).
  void Rebuild(const RGUIControl& panel);
  // Built, not stale, and no child joined or left unnoted.
  bool IsBuiltFor(const RGUIControl& panel) const;
  void MarkStale() { bStale = true; }
  bool IsStale() const { return bStale; }
  // The child may have joined, left, moved, resized, shown, hidden, gone
  // for deletion or changed its attached controls; null: any child may
  // have (the next use rebuilds). The pointer is not read here.
  void NoteChanged(const RGUIControl* child);
  // The live child only moved, just now: its rectangles are taken at once,
  // while it is in cache, and its entry follows at the next use (before
  // the notes, by its pointer alone). Its life is taken as last entered
  // (going for deletion comes with a note).
  void NoteMoved(const RGUIControl* child);
  // Candidates meeting `rect` (edges touching count), ascending. False when
  // an entry no longer names a child of the panel: the caller rebuilds and
  // asks again.
  bool Query(const RGUIControl& panel, const RRectF& rect, std::vector<int>& out);
  // The union of the shown, alive children's rectangles as the panel
  // measures them (with attached controls when includeAttached, else the
  // target rectangle alone); false when no child counts. Brings the noted
  // children in first (rebuilding when stale).
  bool GetContentBounds(const RGUIControl& panel, bool includeAttached, RRectF& out);
  size_t GetEntryCount() const { return iLiveEntries; }
  size_t GetNotedCount() const { return noted.size(); }
  // Entries whose measure differs from their culling rectangle.
  size_t GetSeparateMeasureCount() const { return iMeasures; }

  // The child's rectangle united with its attached controls', in the
  // panel's content units.
  static RRectF ChildBounds(const RGUIControl& child);

  // A panel of a few children keeps no index (a title box has one child,
  // and a map tens of thousands of title boxes): these answer as the
  // index does, from a walk of every child.
  static constexpr int kFewChildren = 8;
  // Whether the panel keeps an index (made here), or has so few children
  // that each measure and query walks them (the index it held goes).
  static bool KeptFor(const RGUIControl& panel, std::unique_ptr<RGUIPanelCullIndex>& index);
  static bool MeasureEveryChild(const RGUIControl& panel, bool includeAttached, RRectF& out);
  static void FindEveryChildMeeting(const RGUIControl& panel, const RRectF& rect,
                                    std::vector<int>& out);

 private:
  // An entry keeps the culling rectangle and its run of cell links; the
  // measure only while it differs from the rectangle (a child moving to a
  // target), in `measures`. Its cells follow from the rectangle, which
  // changes only together with them or within them. 24 bytes.
  struct Entry {
    RRectF bounds;
    // Its memberships: links[firstLink] on, one per cell row by row; -1
    // for none (oversized or free).
    int32_t firstLink = -1;
    // 0: the measure is `bounds`; else measures[measureSlot - 1].
    uint32_t measureSlot : 28 = 0;
    uint32_t counted : 1 = 0;    // shown and alive: in the content bounds
    uint32_t alive : 1 = 0;      // not pending deletion when last entered
    uint32_t oversized : 1 = 0;  // in `oversized`
    uint32_t outside : 1 = 0;    // reaches past the grid
  };
  // One membership of an entry in a cell's list (doubly linked, so that
  // an entry leaves each of its cells at once, however full).
  struct Link {
    // The entry id, with whether the cell is in its first column and row.
    int32_t id = -1;
    int32_t prev = -1;
    int32_t next = -1;
  };
  struct CellSpan {
    int32_t c0, c1, r0, r1;
  };

  // Brings the noted children in; rebuilds instead when stale or when the
  // grid no longer fits.
  void Sync(const RGUIControl& panel, bool includeAttached);
  // The entry of a live child of the panel, entered or moved; or dropped.
  void Refresh(const RGUIControl& panel, const RGUIControl* child, bool anyPending);
  // A child's move, taken when it moved.
  struct Move {
    const RGUIControl* child = nullptr;
    int32_t id = -1;
    bool visible = false;
    RRectF bounds;
    RRectF measure;
  };

  // The culling rectangle (a non-finite one covers everything).
  static RRectF CullBounds(const RGUIControl& child);
  // Enters the child's current rectangles in entry id (fresh: a new
  // entry, in no cell yet).
  void Enter(int32_t id, const RGUIControl* child, bool alive, bool fresh);
  void Store(int32_t id, const RRectF& bounds, const RRectF& measure, bool counted, bool fresh);
  // Enters the moves taken since the last use.
  void EnterMoved();
  // Whether the grid still serves the entries (else it is laid out again).
  bool GridFits() const;
  // Lays out the grid over the entries a build made and enters each in
  // its cells and in the id table.
  void LayOutGrid();
  void Place(int32_t id);
  void Unplace(int32_t id);
  void Drop(int32_t id);
  CellSpan CellsOf(const RRectF& b) const;
  const RRectF& MeasureOf(const Entry& e) const {
    return e.measureSlot == 0 ? e.bounds : measures[e.measureSlot - 1];
  }
  // Keeps the measure beside the entry's current rectangle.
  void SetMeasure(Entry& e, const RRectF& measure);
  void ReleaseMeasure(Entry& e);
  void Fold(const RRectF& measure);
  void RefoldBounds();

  // Child pointer to entry id: open addressing, linear probing over the
  // ids, the keys read from `owners`.
  int32_t FindId(const RGUIControl* child) const;
  void InsertId(const RGUIControl* child, int32_t id);
  void EraseId(const RGUIControl* child);
  size_t Home(const RGUIControl* child) const;

  std::vector<Entry> entries;
  // The child of each entry id; null for a free id.
  std::vector<const RGUIControl*> owners;
  std::vector<int32_t> freeIds;
  std::vector<Link> links;
  // Freed runs of links by length (an entry covers at most 64 cells).
  std::vector<std::vector<int32_t>> freeRuns;
  std::vector<int32_t> cellHead;
  std::vector<int32_t> oversized;
  // Measures that differ from their entry's rectangle, and the free slots.
  std::vector<RRectF> measures;
  std::vector<uint32_t> freeMeasures;
  size_t iMeasures = 0;
  // Entry ids by child (-1: empty), a power of two, at most half full.
  std::vector<int32_t> idSlots;
  size_t iIdCount = 0;
  RControlSet noted;
  std::vector<Move> moved;
  // The destruction count when the first of `noted` came: a control
  // destroyed since may be one of them, and each is looked up.
  uint64_t uNotedAt = 0;
  std::vector<std::pair<int, int32_t>> placed;
  float fOriginX = 0;
  float fOriginY = 0;
  float fCellW = 1;
  float fCellH = 1;
  int32_t iCols = 0;
  int32_t iRows = 0;
  int32_t iChildCount = -1;
  size_t iLiveEntries = 0;
  size_t iBuiltEntries = 0;
  // Entries whose rectangle reaches past the grid (listed in its edge
  // cells); many of them make the grid be laid out again.
  size_t iOutside = 0;
  // The fold of the counted entries' measures; exact unless refold.
  float fMinX = 0, fMinY = 0, fMaxX = 0, fMaxY = 0;
  size_t iCounted = 0;
  bool bRefold = true;
  // Built without its grid yet: the extents and summed sizes of the
  // entries it is laid out from.
  bool bGridDue = false;
  RRectF gridSpan;
  double fSumW = 0;
  double fSumH = 0;
  bool bIncludeAttached = true;
  bool bStale = true;
};
