// The panel's culling grid and the content bounds, kept child by child.
#include "gui/core/RGUIPanelCullIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIRegistry.h"

namespace {

// Cells per entry on average, and the most cells one entry may cover before
// it is checked by every query instead.
constexpr double kCellsPerEntry = 2.0;
constexpr int64_t kMaxCellsPerEntry = 64;
constexpr int64_t kMaxCells = int64_t{1} << 21;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int32_t kNoId = -1;
// A link's id carries whether its cell is its entry's first column or row
// (entry ids stay far below: a panel of 2^29 children would hold a
// hundred gigabytes of controls).
constexpr int32_t kFirstColumn = int32_t{1} << 29;
constexpr int32_t kFirstRow = int32_t{1} << 30;
constexpr int32_t kLinkIdMask = kFirstColumn - 1;
// Moves taken between two uses whose buffer is kept for the next ones.
constexpr size_t kKeptMoves = 256;
// Notes beyond half the entries (and this) make the next use rebuild.
constexpr size_t kNotesBeforeRebuild = 64;
// An entry's measure slot is 28 bits wide.
constexpr size_t kMostMeasures = (size_t{1} << 28) - 1;

bool Finite(const RRectF& r) {
  return std::isfinite(r.top) && std::isfinite(r.left) && std::isfinite(r.bottom) &&
         std::isfinite(r.right);
}

// The cell of a coordinate, clamped to the grid before the conversion (a
// float beyond the int range must never be converted).
int32_t CellOf(float v, float origin, float size, int32_t count) {
  const double c = std::floor((static_cast<double>(v) - origin) / size);
  if (!(c > 0)) return 0;
  if (c >= count - 1) return count - 1;
  return static_cast<int32_t>(c);
}

// Equal to the bit (a zero's sign reaches the content bounds).
bool SameBits(const RRectF& a, const RRectF& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool Meets(const RRectF& a, const RRectF& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

RRectF RGUIPanelCullIndex::ChildBounds(const RGUIControl& child) {
  RRectF r{child.iRelativeY, child.iRelativeX, child.iRelativeY + child.iHeight,
           child.iRelativeX + child.iWidth};
  for (const RGUIControl* a : child.GetAttachedControls()) {
    if (a == nullptr) continue;
    const float top = child.iRelativeY + a->iRelativeY;
    const float left = child.iRelativeX + a->iRelativeX;
    r.top = std::min(r.top, top);
    r.left = std::min(r.left, left);
    r.bottom = std::max(r.bottom, top + a->iHeight);
    r.right = std::max(r.right, left + a->iWidth);
  }
  return r;
}

namespace {

// A child an entry would be made for: owned by the list or still live, and
// not attached.
bool Entered(const RChildList::const_iterator& it) {
  const RGUIControl* child = *it;
  if (child == nullptr || (!it.Owned() && !IsControlLive(child))) return false;
  return child->parentRelationship == 0;
}

}  // namespace

bool RGUIPanelCullIndex::KeptFor(const RGUIControl& panel,
                                 std::unique_ptr<RGUIPanelCullIndex>& index) {
  if (panel.GetChildCount() <= kFewChildren) {
    index.reset();
    return false;
  }
  if (!index) index = std::make_unique<RGUIPanelCullIndex>();
  return true;
}

bool RGUIPanelCullIndex::MeasureEveryChild(const RGUIControl& panel, bool includeAttached,
                                           RRectF& out) {
  // Rebuild's measure and fold, child by child in list order.
  const bool anyPending = GetPendingDeletionCount() != 0;
  float minX = kInf, minY = kInf, maxX = -kInf, maxY = -kInf;
  bool any = false;
  for (auto it = panel.childList.begin(); it != panel.childList.end(); ++it) {
    if (!Entered(it)) continue;
    const RGUIControl* child = *it;
    const bool alive = !(anyPending || !it.Owned()) || IsControlAlive(child);
    if (!child->bVisible || !alive) continue;
    const RRectF m = includeAttached ? child->GetBoundsWithAttached() : child->GetTargetRect();
    minX = std::min(minX, m.left);
    minY = std::min(minY, m.top);
    maxX = std::max(maxX, m.right);
    maxY = std::max(maxY, m.bottom);
    any = true;
  }
  if (any) out = {minY, minX, maxY, maxX};
  return any;
}

void RGUIPanelCullIndex::FindEveryChildMeeting(const RGUIControl& panel, const RRectF& rect,
                                               std::vector<int>& out) {
  out.clear();
  int index = 0;
  for (auto it = panel.childList.begin(); it != panel.childList.end(); ++it, ++index) {
    if (Entered(it) && Meets(CullBounds(**it), rect)) out.push_back(index);
  }
}

// ---------------------------------------------------------------------------
// Child pointer to entry id.

size_t RGUIPanelCullIndex::Home(const RGUIControl* child) const {
  // Controls are at least 16-byte aligned: the low bits carry nothing.
  const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(child)) >> 4;
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (idSlots.size() - 1);
}

int32_t RGUIPanelCullIndex::FindId(const RGUIControl* child) const {
  if (iIdCount == 0 || child == nullptr) return kNoId;
  const size_t mask = idSlots.size() - 1;
  for (size_t i = Home(child);; i = (i + 1) & mask) {
    const int32_t id = idSlots[i];
    if (id == kNoId) return kNoId;
    if (owners[static_cast<size_t>(id)] == child) return id;
  }
}

void RGUIPanelCullIndex::InsertId(const RGUIControl* child, int32_t id) {
  if ((iIdCount + 1) * 2 > idSlots.size()) {
    std::vector<int32_t> old;
    old.swap(idSlots);
    idSlots.assign(std::max<size_t>(64, old.size() * 2), kNoId);
    iIdCount = 0;
    for (const int32_t kept : old) {
      if (kept != kNoId) InsertId(owners[static_cast<size_t>(kept)], kept);
    }
  }
  const size_t mask = idSlots.size() - 1;
  for (size_t i = Home(child);; i = (i + 1) & mask) {
    int32_t& slot = idSlots[i];
    if (slot == kNoId) {
      ++iIdCount;
      slot = id;
      return;
    }
    if (owners[static_cast<size_t>(slot)] == child) {
      slot = id;
      return;
    }
  }
}

void RGUIPanelCullIndex::EraseId(const RGUIControl* child) {
  if (iIdCount == 0) return;
  const size_t mask = idSlots.size() - 1;
  size_t hole = Home(child);
  for (;; hole = (hole + 1) & mask) {
    if (idSlots[hole] == kNoId) return;
    if (owners[static_cast<size_t>(idSlots[hole])] == child) break;
  }
  // Each later id of the run moves into the hole unless its home lies
  // cyclically after the hole (it would no longer be found from there).
  for (size_t i = (hole + 1) & mask; idSlots[i] != kNoId; i = (i + 1) & mask) {
    const size_t home = Home(owners[static_cast<size_t>(idSlots[i])]);
    const bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
    if (stays) continue;
    idSlots[hole] = idSlots[i];
    hole = i;
  }
  idSlots[hole] = kNoId;
  --iIdCount;
}

// ---------------------------------------------------------------------------
// Entries in the grid.

RGUIPanelCullIndex::CellSpan RGUIPanelCullIndex::CellsOf(const RRectF& b) const {
  return {CellOf(b.left, fOriginX, fCellW, iCols), CellOf(b.right, fOriginX, fCellW, iCols),
          CellOf(b.top, fOriginY, fCellH, iRows), CellOf(b.bottom, fOriginY, fCellH, iRows)};
}

void RGUIPanelCullIndex::Place(int32_t id) {
  Entry& e = entries[static_cast<size_t>(id)];
  const RRectF& b = e.bounds;
  const CellSpan cells = CellsOf(b);
  e.outside = !(b.left >= fOriginX && b.top >= fOriginY && b.right <= fOriginX + fCellW * iCols &&
                b.bottom <= fOriginY + fCellH * iRows);
  if (e.outside) ++iOutside;
  const int64_t covered = int64_t{cells.c1 - cells.c0 + 1} * (cells.r1 - cells.r0 + 1);
  if (b.left < -1e29f || covered > kMaxCellsPerEntry) {
    e.oversized = true;
    e.firstLink = -1;
    oversized.push_back(id);
    return;
  }
  const int32_t count = static_cast<int32_t>(covered);
  if (freeRuns.size() <= static_cast<size_t>(count)) freeRuns.resize(static_cast<size_t>(count) + 1);
  std::vector<int32_t>& spare = freeRuns[static_cast<size_t>(count)];
  if (!spare.empty()) {
    e.firstLink = spare.back();
    spare.pop_back();
  } else {
    e.firstLink = static_cast<int32_t>(links.size());
    links.resize(links.size() + static_cast<size_t>(count));
  }
  int32_t link = e.firstLink;
  for (int32_t r = cells.r0; r <= cells.r1; ++r) {
    for (int32_t c = cells.c0; c <= cells.c1; ++c, ++link) {
      int32_t& head = cellHead[static_cast<size_t>(r) * iCols + c];
      const int32_t tagged =
          id | (c == cells.c0 ? kFirstColumn : 0) | (r == cells.r0 ? kFirstRow : 0);
      links[static_cast<size_t>(link)] = {tagged, -1, head};
      if (head >= 0) links[static_cast<size_t>(head)].prev = link;
      head = link;
    }
  }
}

void RGUIPanelCullIndex::Unplace(int32_t id) {
  Entry& e = entries[static_cast<size_t>(id)];
  if (e.outside) --iOutside;
  e.outside = false;
  if (e.oversized) {
    e.oversized = false;
    auto it = std::find(oversized.begin(), oversized.end(), id);
    if (it != oversized.end()) {
      *it = oversized.back();
      oversized.pop_back();
    }
    return;
  }
  if (e.firstLink < 0) return;
  // The cells it was placed in: its rectangle has not left them since.
  const CellSpan cells = CellsOf(e.bounds);
  int32_t link = e.firstLink;
  for (int32_t r = cells.r0; r <= cells.r1; ++r) {
    for (int32_t c = cells.c0; c <= cells.c1; ++c, ++link) {
      const Link& l = links[static_cast<size_t>(link)];
      if (l.prev >= 0) {
        links[static_cast<size_t>(l.prev)].next = l.next;
      } else {
        cellHead[static_cast<size_t>(r) * iCols + c] = l.next;
      }
      if (l.next >= 0) links[static_cast<size_t>(l.next)].prev = l.prev;
    }
  }
  const auto count = static_cast<size_t>(link - e.firstLink);
  freeRuns[count].push_back(e.firstLink);
  e.firstLink = -1;
}

// ---------------------------------------------------------------------------
// Content bounds.

void RGUIPanelCullIndex::SetMeasure(Entry& e, const RRectF& measure) {
  if (SameBits(measure, e.bounds)) {
    ReleaseMeasure(e);
    return;
  }
  if (e.measureSlot == 0) {
    uint32_t slot = 0;
    if (!freeMeasures.empty()) {
      slot = freeMeasures.back();
      freeMeasures.pop_back();
    } else {
      // More children than a panel ever holds; checked all the same.
      if (measures.size() >= kMostMeasures) {
        bStale = true;
        return;
      }
      slot = static_cast<uint32_t>(measures.size());
      measures.emplace_back();
    }
    e.measureSlot = slot + 1;
    ++iMeasures;
  }
  measures[e.measureSlot - 1] = measure;
}

void RGUIPanelCullIndex::ReleaseMeasure(Entry& e) {
  if (e.measureSlot == 0) return;
  freeMeasures.push_back(e.measureSlot - 1);
  e.measureSlot = 0;
  // Children at rest again after a move to their targets: the slots go.
  if (--iMeasures == 0) {
    std::vector<RRectF>().swap(measures);
    std::vector<uint32_t>().swap(freeMeasures);
  }
}

void RGUIPanelCullIndex::Fold(const RRectF& m) {
  // The order of the panel's own fold: a coordinate that is not a number
  // never enters.
  fMinX = std::min(fMinX, m.left);
  fMinY = std::min(fMinY, m.top);
  fMaxX = std::max(fMaxX, m.right);
  fMaxY = std::max(fMaxY, m.bottom);
}

void RGUIPanelCullIndex::RefoldBounds() {
  fMinX = fMinY = kInf;
  fMaxX = fMaxY = -kInf;
  for (size_t id = 0; id < entries.size(); ++id) {
    const Entry& e = entries[id];
    if (owners[id] != nullptr && e.counted) Fold(MeasureOf(e));
  }
  bRefold = false;
}

// ---------------------------------------------------------------------------
// Building and keeping current.

void RGUIPanelCullIndex::Rebuild(const RGUIControl& panel) {
  entries.clear();
  owners.clear();
  freeIds.clear();
  links.clear();
  freeRuns.clear();
  oversized.clear();
  noted.clear();
  moved.clear();
  idSlots.clear();
  iIdCount = 0;
  measures.clear();
  freeMeasures.clear();
  iMeasures = 0;
  iOutside = 0;
  iCounted = 0;
  iChildCount = panel.GetChildCount();
  bStale = false;
  entries.reserve(static_cast<size_t>(iChildCount));
  owners.reserve(static_cast<size_t>(iChildCount));
  const bool anyPending = GetPendingDeletionCount() != 0;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool any = false;
  double sumW = 0, sumH = 0;
  for (auto it = panel.childList.begin(); it != panel.childList.end(); ++it) {
    RGUIControl* child = *it;
    // An entry the list no longer owns may name a control that is gone.
    if (child == nullptr || (!it.Owned() && !IsControlLive(child))) continue;
    if (child->parentRelationship != 0) continue;
    Entry e;
    e.bounds = ChildBounds(*child);
    e.alive = !(anyPending || !it.Owned()) || IsControlAlive(child);
    e.counted = child->bVisible && e.alive;
    if (!Finite(e.bounds)) {
      e.bounds = {-1e30f, -1e30f, 1e30f, 1e30f};
    } else {
      if (!any) {
        minX = e.bounds.left;
        minY = e.bounds.top;
        maxX = e.bounds.right;
        maxY = e.bounds.bottom;
        any = true;
      }
      minX = std::min(minX, e.bounds.left);
      minY = std::min(minY, e.bounds.top);
      maxX = std::max(maxX, e.bounds.right);
      maxY = std::max(maxY, e.bounds.bottom);
      sumW += std::max(0.0f, e.bounds.right - e.bounds.left);
      sumH += std::max(0.0f, e.bounds.bottom - e.bounds.top);
    }
    entries.push_back(e);
    owners.push_back(child);
    SetMeasure(entries.back(),
               bIncludeAttached ? child->GetBoundsWithAttached() : child->GetTargetRect());
    if (e.counted) ++iCounted;
  }
  iLiveEntries = iBuiltEntries = entries.size();
  RefoldBounds();
  iCols = iRows = 0;
  cellHead.clear();
  if (entries.empty()) {
    bGridDue = false;
    return;
  }
  // The grid waits for its first use: a map's first pass reads the bounds
  // of children not yet sized, and sizing most of them makes the next use
  // build again.
  gridSpan = {minY, minX, maxY, maxX};
  fSumW = sumW;
  fSumH = sumH;
  bGridDue = true;
}

void RGUIPanelCullIndex::LayOutGrid() {
  bGridDue = false;
  const float minX = gridSpan.left, minY = gridSpan.top;
  const float maxX = gridSpan.right, maxY = gridSpan.bottom;
  const double sumW = fSumW, sumH = fSumH;
  const double n = static_cast<double>(entries.size());
  // Cells about twice the average child, fewer when the content is huge.
  double cw = std::max(1.0, kCellsPerEntry * sumW / n);
  double ch = std::max(1.0, kCellsPerEntry * sumH / n);
  const double spanX = std::max(1.0, static_cast<double>(maxX) - minX);
  const double spanY = std::max(1.0, static_cast<double>(maxY) - minY);
  const double cellBudget = std::min<double>(kMaxCells, std::max(16.0, 4 * n));
  while (std::ceil(spanX / cw) * std::ceil(spanY / ch) > cellBudget) {
    cw *= 1.5;
    ch *= 1.5;
  }
  fOriginX = minX;
  fOriginY = minY;
  fCellW = static_cast<float>(cw);
  fCellH = static_cast<float>(ch);
  iCols = static_cast<int32_t>(std::max(1.0, std::ceil(spanX / cw)));
  iRows = static_cast<int32_t>(std::max(1.0, std::ceil(spanY / ch)));
  cellHead.assign(static_cast<size_t>(iCols) * iRows, -1);
  // The links the entries take, exactly: most entries lie in one cell.
  size_t linkCount = 0;
  for (const Entry& e : entries) {
    const CellSpan cells = CellsOf(e.bounds);
    const int64_t covered = int64_t{cells.c1 - cells.c0 + 1} * (cells.r1 - cells.r0 + 1);
    if (e.bounds.left >= -1e29f && covered <= kMaxCellsPerEntry)
      linkCount += static_cast<size_t>(covered);
  }
  links.reserve(linkCount);
  idSlots.assign(std::max<size_t>(64, std::bit_ceil(2 * entries.size() + 2)), kNoId);
  for (size_t id = 0; id < entries.size(); ++id) {
    Place(static_cast<int32_t>(id));
    InsertId(owners[id], static_cast<int32_t>(id));
  }
}

bool RGUIPanelCullIndex::IsBuiltFor(const RGUIControl& panel) const {
  // A child joins or leaves with a note; a changed count without one
  // means the list changed behind the index.
  return !bStale && (iChildCount == panel.GetChildCount() || !noted.empty());
}

void RGUIPanelCullIndex::NoteChanged(const RGUIControl* child) {
  if (child == nullptr) {
    bStale = true;
    return;
  }
  if (bStale) return;
  // Most children changed (a map's first layout sizes every node and line
  // after the index was built): one walk of the child list enters them for
  // less than a note, a look-up and a refresh each.
  // With the grid still to be laid out, the notes' refresh would lay it out
  // first: an eighth of the children changed costs more than entering all.
  const size_t most = bGridDue ? iLiveEntries / 8 : iLiveEntries / 2;
  if (noted.size() > most + kNotesBeforeRebuild) {
    RControlSet().swap(noted);
    std::vector<Move>().swap(moved);
    bStale = true;
    return;
  }
  if (noted.empty()) uNotedAt = GetControlDestructionCount();
  noted.insert(const_cast<RGUIControl*>(child));
}

void RGUIPanelCullIndex::Drop(int32_t id) {
  Entry& e = entries[static_cast<size_t>(id)];
  Unplace(id);
  if (e.counted) {
    --iCounted;
    // It held an edge: the bounds may shrink.
    const RRectF& m = MeasureOf(e);
    if (!bRefold &&
        (m.left <= fMinX || m.top <= fMinY || m.right >= fMaxX || m.bottom >= fMaxY))
      bRefold = true;
  }
  EraseId(owners[static_cast<size_t>(id)]);
  ReleaseMeasure(e);
  e = Entry{};
  owners[static_cast<size_t>(id)] = nullptr;
  freeIds.push_back(id);
  --iLiveEntries;
}

RRectF RGUIPanelCullIndex::CullBounds(const RGUIControl& child) {
  const RRectF b = ChildBounds(child);
  return Finite(b) ? b : RRectF{-1e30f, -1e30f, 1e30f, 1e30f};
}

void RGUIPanelCullIndex::Enter(int32_t id, const RGUIControl* child, bool alive, bool fresh) {
  Entry& e = entries[static_cast<size_t>(id)];
  owners[static_cast<size_t>(id)] = child;
  e.alive = alive;
  Store(id, CullBounds(*child),
        bIncludeAttached ? child->GetBoundsWithAttached() : child->GetTargetRect(),
        child->bVisible && alive, fresh);
}

void RGUIPanelCullIndex::Store(int32_t id, const RRectF& b, const RRectF& measure, bool counted,
                               bool fresh) {
  Entry& e = entries[static_cast<size_t>(id)];
  const RRectF oldMeasure = fresh ? RRectF{} : MeasureOf(e);
  const bool wasCounted = !fresh && e.counted;
  // A move within the same cells keeps the entry's links.
  bool sameCells = false;
  if (!fresh && !e.oversized && e.firstLink >= 0 && b.left >= -1e29f) {
    const CellSpan now = CellsOf(e.bounds);
    const CellSpan next = CellsOf(b);
    sameCells = now.c0 == next.c0 && now.c1 == next.c1 && now.r0 == next.r0 && now.r1 == next.r1;
  }
  if (sameCells) {
    e.bounds = b;
    const bool outside =
        !(b.left >= fOriginX && b.top >= fOriginY && b.right <= fOriginX + fCellW * iCols &&
          b.bottom <= fOriginY + fCellH * iRows);
    if (outside != e.outside) {
      if (outside) {
        ++iOutside;
      } else {
        --iOutside;
      }
      e.outside = outside;
    }
  } else {
    if (!fresh) Unplace(id);
    e.bounds = b;
    Place(id);
  }
  SetMeasure(e, measure);
  e.counted = counted;
  if (wasCounted) {
    --iCounted;
    // It held an edge that the new measure does not hold as far out (or
    // no longer counts): the bounds may shrink. A coordinate that is not
    // a number compares false and refolds too.
    if (!bRefold &&
        ((oldMeasure.left <= fMinX && !(counted && measure.left <= oldMeasure.left)) ||
         (oldMeasure.top <= fMinY && !(counted && measure.top <= oldMeasure.top)) ||
         (oldMeasure.right >= fMaxX && !(counted && measure.right >= oldMeasure.right)) ||
         (oldMeasure.bottom >= fMaxY && !(counted && measure.bottom >= oldMeasure.bottom))))
      bRefold = true;
  }
  if (counted) {
    ++iCounted;
    if (!bRefold) Fold(MeasureOf(e));
  }
}

void RGUIPanelCullIndex::Refresh(const RGUIControl& panel, const RGUIControl* child,
                                 bool anyPending) {
  int32_t id = FindId(child);
  if (child->parentRelationship != 0 || panel.childList.IndexOf(child) < 0) {
    if (id >= 0) Drop(id);
    return;
  }
  const bool alive = !anyPending || IsControlAlive(child);
  if (id >= 0) {
    Enter(id, child, alive, false);
    return;
  }
  if (!freeIds.empty()) {
    id = freeIds.back();
    freeIds.pop_back();
  } else {
    id = static_cast<int32_t>(entries.size());
    entries.emplace_back();
    owners.push_back(nullptr);
  }
  owners[static_cast<size_t>(id)] = child;
  InsertId(child, id);
  ++iLiveEntries;
  Enter(id, child, alive, true);
}

void RGUIPanelCullIndex::NoteMoved(const RGUIControl* child) {
  if (child == nullptr || bStale) {
    NoteChanged(child);
    return;
  }
  // More moves than entries: entering them all again costs no more.
  if (moved.size() > entries.size() + 64) {
    std::vector<Move>().swap(moved);
    bStale = true;
    return;
  }
  moved.push_back({child, -1, child->bVisible, CullBounds(*child),
                   bIncludeAttached ? child->GetBoundsWithAttached() : child->GetTargetRect()});
}

void RGUIPanelCullIndex::EnterMoved() {
  // The lookups first: independent of each other, they overlap in memory.
  for (Move& m : moved) m.id = FindId(m.child);
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < moved.size(); ++i) {
    if (i + kAhead < moved.size() && moved[i + kAhead].id >= 0)
      __builtin_prefetch(&entries[static_cast<size_t>(moved[i + kAhead].id)]);
    const Move& m = moved[i];
    // Not entered: it joined with a note, which enters it.
    if (m.id < 0) continue;
    // Its life as last entered: going for deletion comes with a note.
    const Entry& e = entries[static_cast<size_t>(m.id)];
    Store(m.id, m.bounds, m.measure, m.visible && e.alive, false);
  }
  // A relayout's thousands of moves leave no buffer behind.
  if (moved.capacity() > kKeptMoves) {
    std::vector<Move>().swap(moved);
  } else {
    moved.clear();
  }
}

bool RGUIPanelCullIndex::GridFits() const {
  // Content far past the grid fills its edge cells, and twice or half the
  // entries make its cells the wrong size.
  return !(iOutside > 64 + iLiveEntries / 8 || iLiveEntries > 2 * iBuiltEntries + 64 ||
           2 * iLiveEntries + 64 < iBuiltEntries);
}

void RGUIPanelCullIndex::Sync(const RGUIControl& panel, bool includeAttached) {
  if (includeAttached != bIncludeAttached) {
    bIncludeAttached = includeAttached;
    bStale = true;
  }
  if (!IsBuiltFor(panel)) {
    Rebuild(panel);
    return;
  }
  if (noted.empty() && moved.empty()) return;
  // The notes and moves are entered in the grid (their ids come with it).
  if (bGridDue) LayOutGrid();
  // No grid yet (no child had counted): the first ones lay it out.
  if (iCols <= 0 || iRows <= 0) {
    Rebuild(panel);
    return;
  }
  // The moves first, by pointer alone: a child that left, went or changed
  // since was noted, and its note below reads it if it still exists.
  if (!moved.empty()) EnterMoved();
  if (noted.empty()) {
    if (!GridFits()) Rebuild(panel);
    return;
  }
  const bool anyPending = GetPendingDeletionCount() != 0;
  // A noted control is read only once known to exist: while none was
  // destroyed since the first note, all of them do.
  const bool lookUp = GetControlDestructionCount() != uNotedAt;
  RControlSet batch;
  batch.swap(noted);
  for (RGUIControl* child : batch) {
    if (lookUp && !IsControlLive(child)) {
      const int32_t id = FindId(child);
      if (id >= 0) Drop(id);
      continue;
    }
    Refresh(panel, child, anyPending);
  }
  batch.clear();
  // The emptied table serves the next notes.
  if (noted.empty()) noted.swap(batch);
  iChildCount = panel.GetChildCount();
  if (!GridFits()) Rebuild(panel);
}

bool RGUIPanelCullIndex::GetContentBounds(const RGUIControl& panel, bool includeAttached,
                                          RRectF& out) {
  Sync(panel, includeAttached);
  if (bRefold) RefoldBounds();
  if (iCounted == 0) return false;
  out = {fMinY, fMinX, fMaxY, fMaxX};
  return true;
}

bool RGUIPanelCullIndex::Query(const RGUIControl& panel, const RRectF& rect,
                               std::vector<int>& out) {
  out.clear();
  Sync(panel, bIncludeAttached);
  if (bGridDue) LayOutGrid();
  if (iLiveEntries == 0 || iCols <= 0 || iRows <= 0) return true;
  placed.clear();
  for (const int32_t id : oversized) {
    if (Meets(entries[static_cast<size_t>(id)].bounds, rect)) placed.push_back({0, id});
  }
  // Entries past the grid lie in its edge cells: a rectangle past it asks
  // those.
  const CellSpan q = CellsOf(rect);
  if (rect.left <= rect.right && rect.top <= rect.bottom) {
    for (int32_t r = q.r0; r <= q.r1; ++r) {
      for (int32_t c = q.c0; c <= q.c1; ++c) {
        for (int32_t link = cellHead[static_cast<size_t>(r) * iCols + c]; link >= 0;
             link = links[static_cast<size_t>(link)].next) {
          const int32_t tagged = links[static_cast<size_t>(link)].id;
          // An entry in several of the asked cells is taken in the first
          // of them, its own first cell or the query's.
          if ((c != q.c0 && !(tagged & kFirstColumn)) || (r != q.r0 && !(tagged & kFirstRow)))
            continue;
          const int32_t id = tagged & kLinkIdMask;
          if (Meets(entries[static_cast<size_t>(id)].bounds, rect)) placed.push_back({0, id});
        }
      }
    }
  }
  for (auto& [index, id] : placed) {
    index = panel.childList.IndexOf(owners[static_cast<size_t>(id)]);
    // A child that left without a note.
    if (index < 0) return false;
  }
  std::sort(placed.begin(), placed.end());
  out.reserve(placed.size());
  for (const auto& [index, id] : placed) out.push_back(index);
  return true;
}
