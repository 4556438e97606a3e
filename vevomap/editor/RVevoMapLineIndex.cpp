// The editor's grid of the cells its lines pass through.
#include "vevomap/editor/RVevoMapLineIndex.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RSpritePathAdvance.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"

namespace {

// Cells beyond this many from the origin are folded onto the edge.
constexpr double kMostCell = 1 << 28;

// Null stands both for a line without an editor and for one whose editor is gone, so callers test
// a single case.
RGUIVevoMapEditor* LiveEditorOf(const RGUIVevoMapConnection* line) {
  RGUIVevoMapEditor* editor = line->GetEditor();
  return editor && IsControlAlive(editor, RGUIVevoMapEditor::kType) ? editor : nullptr;
}

// The points the hit tests measure against, in the line's frame.
const std::vector<RPointF>& PointsOf(const RGUIVevoMapConnection* line) {
  return RVevoMapConnectionPaths::GetLinePoints(line);
}

RVevoMapLineIndex* IndexOf(RGUIVevoMapEditor* editor, bool make) {
  if (!editor->lineIndex && make) {
    // Its first query reads the lines that had their paths before.
    editor->lineIndex = std::make_shared<RVevoMapLineIndex>();
  }
  return editor->lineIndex.get();
}

bool Meets(const RRectF& a, const RRectF& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

// Floor, not truncation, keeps the cells one width on both sides of zero: 255 gives 0, 256 gives 1
// and -1 gives -1. Truncation would put everything from -255 to 255 in cell 0.
int32_t RVevoMapLineIndex::CellOf(float v) {
  const double c = std::floor(static_cast<double>(v) / kCellSize);
  // Written as a negation so that a NaN, which fails every ordering comparison, lands here too;
  // casting it to an integer would be undefined. The two limits also keep the difference of two
  // cells within 32 bits, as Query's arithmetic needs.
  if (!(c > -kMostCell)) return static_cast<int32_t>(-kMostCell);
  if (c > kMostCell) return static_cast<int32_t>(kMostCell);
  return static_cast<int32_t>(c);
}

// The row passes through an unsigned 32-bit type because the sign extension of a negative row
// would overwrite the column: column 1, row -1 gives 0x00000001FFFFFFFF.
uint64_t RVevoMapLineIndex::CellKey(int32_t col, int32_t row) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(col)) << 32) | static_cast<uint32_t>(row);
}

// On false, out holds an unfinished or too long list, and Enter marks the line oversized instead.
// A path of fewer than two points gives true with no cells, so no query finds it.
bool RVevoMapLineIndex::ListCells(const RGUIVevoMapConnection* line,
                                  std::vector<uint64_t>& out) {
  out.clear();
  const std::vector<RPointF>& points = PointsOf(line);
  const float ox = line->iRelativeX, oy = line->iRelativeY;
  auto addBox = [&](float x0, float y0, float x1, float y1) {
    const int32_t c0 = CellOf(std::min(x0, x1)), c1 = CellOf(std::max(x0, x1));
    const int32_t r0 = CellOf(std::min(y0, y1)), r1 = CellOf(std::max(y0, y1));
    for (int32_t r = r0; r <= r1; ++r) {
      for (int32_t c = c0; c <= c1; ++c) out.push_back(CellKey(c, r));
    }
  };
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const float ax = ox + points[i].x, ay = oy + points[i].y;
    const float bx = ox + points[i + 1].x, by = oy + points[i + 1].y;
    // A segment with an end that is not a finite number is never hit.
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
      continue;
    // The longer axis distance is enough to keep a piece within one cell side in both directions.
    // From (0,0) to (600,100) it is 600; 600 / 256 rounds up to 3 pieces of 200 by 33.3, whose
    // boxes cover columns 0 to 2 of row 0.
    const double length = std::max(std::fabs(double{bx} - ax), std::fabs(double{by} - ay));
    const double pieces = std::max(1.0, std::ceil(length / kCellSize));
    // Tested as a double, before the cast to int that a huge length would overflow. The 1024
    // pieces allowed span 262144 units along one axis.
    if (pieces > static_cast<double>(kMostCells)) return false;
    const int n = static_cast<int>(pieces);
    // Pieces no longer than a cell: each meets at most four cells.
    float px = ax, py = ay;
    for (int k = 1; k <= n; ++k) {
      const float qx = k == n ? bx : static_cast<float>(ax + (double{bx} - ax) * k / n);
      const float qy = k == n ? by : static_cast<float>(ay + (double{by} - ay) * k / n);
      addBox(px, py, qx, qy);
      px = qx;
      py = qy;
    }
    // Repeats count here, as the list is not sorted yet: a path of 5000 short segments inside one
    // cell stops here as well and becomes oversized.
    if (out.size() > 4 * kMostCells) return false;
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out.size() <= kMostCells;
}

void RVevoMapLineIndex::Note(const RGUIVevoMapConnection* line, bool rebuilt) {
  if (line == nullptr || !line->pathState) return;
  RGUIVevoMapEditor* editor = LiveEditorOf(line);
  if (editor == nullptr) return;
  RVevoMapLineIndex* index = IndexOf(editor, true);
  const auto it = index->entries.find(line);
  if (it == index->entries.end()) {
    index->unlisted.push_back(line);
    // The limit grows with what the last sweep left, which spreads the cost of sorting: the first
    // sweep comes at 1025 lines and, if 1000 distinct ones remain, the next at 3025.
    if (index->unlisted.size() > 2 * index->iUnlistedAt + 1024) index->DropUnlistedRepeats();
    return;
  }
  Entry& e = it->second;
  // Already in the waiting list. A second push would break the rule of one place per line, and
  // Enter erases a single occurrence.
  if (e.waiting) return;
  // The same path at the same place lists the same cells.
  if (!rebuilt && e.x == line->iRelativeX && e.y == line->iRelativeY) return;
  // Listed at the next query: until then the entry keeps its old cells.
  e.waiting = true;
  index->waiting.push_back(line);
}

void RVevoMapLineIndex::DropUnlistedRepeats() {
  std::sort(unlisted.begin(), unlisted.end());
  unlisted.erase(std::unique(unlisted.begin(), unlisted.end()), unlisted.end());
  iUnlistedAt = unlisted.size();
}

void RVevoMapLineIndex::NoteFollowed(RGUIVevoMapEditor* editor,
                                     const RGUIVevoMapConnection* line) {
  if (editor == nullptr || line == nullptr || !editor->lineIndex) return;
  RVevoMapLineIndex& index = *editor->lineIndex;
  if (index.bCheckAll) return;
  // With 3000 entries the list may reach 4025 lines; the next call drops it and has every entry
  // compared instead, so repeats cannot make it grow without end.
  if (index.followed.size() > index.entries.size() + 1024) {
    index.followed.clear();
    index.followed.shrink_to_fit();
    index.bCheckAll = true;
    return;
  }
  // Taken when the first pointer is stored: if the count is the same at the next query, no control
  // has been destroyed and the pointers can be read without a lookup.
  if (index.followed.empty()) index.uFollowedAt = GetControlDestructionCount();
  index.followed.push_back(line);
}

void RVevoMapLineIndex::TakeFollowed() {
  auto check = [this](const RGUIVevoMapConnection* line, Entry& e) {
    if (e.waiting || (e.x == line->iRelativeX && e.y == line->iRelativeY)) return;
    e.waiting = true;
    waiting.push_back(line);
  };
  if (bCheckAll) {
    bCheckAll = false;
    // Dead lines are passed over, and their entries are left for Query or Compact to remove. The
    // followed list is already empty on this path, since NoteFollowed adds nothing while the flag
    // is set.
    for (auto& [line, e] : entries) {
      if (IsControlAlive(line, RGUIVevoMapConnection::kType)) check(line, e);
    }
    return;
  }
  // A line is read only once known to exist.
  const bool lookUp = GetControlDestructionCount() != uFollowedAt;
  for (const RGUIVevoMapConnection* line : followed) {
    auto it = entries.find(line);
    if (it == entries.end()) continue;
    if (lookUp && !IsControlAlive(line, RGUIVevoMapConnection::kType)) continue;
    check(line, it->second);
  }
  followed.clear();
}

void RVevoMapLineIndex::EnterWaiting() {
  // Comes first because it adds to the waiting list, which is emptied further down.
  TakeFollowed();
  if (!unlisted.empty()) {
    DropUnlistedRepeats();
    entries.reserve(entries.size() + unlisted.size());
    for (const RGUIVevoMapConnection* line : unlisted) {
      // Gone since it was told, without a path now, or listed since.
      if (!IsControlAlive(line, RGUIVevoMapConnection::kType) || !line->pathState ||
          entries.count(line) != 0)
        continue;
      Enter(line);
    }
    unlisted.clear();
    unlisted.shrink_to_fit();
    iUnlistedAt = 0;
  }
  std::vector<const RGUIVevoMapConnection*> told;
  told.swap(waiting);
  for (const RGUIVevoMapConnection* line : told) {
    auto it = entries.find(line);
    // Dropped since by a compaction.
    if (it == entries.end() || !it->second.waiting) continue;
    // Must be cleared before Enter: for a marked entry Enter erases the line from the waiting
    // list, but that list was swapped into told, so the search would return the end, and erasing
    // that is undefined.
    it->second.waiting = false;
    // Gone since it was told, or without a path now: nothing to list.
    if (!IsControlAlive(line, RGUIVevoMapConnection::kType) || !line->pathState) {
      Remove(line);
      continue;
    }
    Enter(line);
  }
  if (waiting.empty()) {
    told.clear();
    waiting.swap(told);
  }
}

// Works from the cells kept in the entry, so it has to run before ListCells overwrites them. The
// line itself is not read, which lets Remove use it for destroyed lines.
void RVevoMapLineIndex::Unlink(const RGUIVevoMapConnection* line, const Entry& e) {
  // Fills the gap with the last element instead of shifting the rest. The order within a list is
  // lost, which does no harm because Query sorts what it finds.
  auto drop = [line](std::vector<const RGUIVevoMapConnection*>& list) {
    auto it = std::find(list.begin(), list.end(), line);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
  };
  if (e.oversized) {
    drop(oversized);
    return;
  }
  for (uint64_t key : e.cells) {
    auto it = cells.find(key);
    if (it == cells.end()) continue;
    drop(it->second);
    // Without this, moving lines would leave empty cells behind in the map.
    if (it->second.empty()) cells.erase(it);
  }
}

void RVevoMapLineIndex::Link(const RGUIVevoMapConnection* line, Entry& e) {
  if (e.oversized) {
    e.cells.clear();
    e.cells.shrink_to_fit();
    oversized.push_back(line);
    return;
  }
  for (uint64_t key : e.cells) cells[key].push_back(line);
}

// The line must be alive and have a path state, which is read untested. The old listing is
// unlinked while the entry still holds its old cells and oversized flag; only then are the new
// ones taken.
void RVevoMapLineIndex::Enter(const RGUIVevoMapConnection* line) {
  auto [it, added] = entries.try_emplace(line);
  Entry& e = it->second;
  if (!added) Unlink(line, e);
  // Listed now: a later told move lists it again.
  if (e.waiting) {
    e.waiting = false;
    waiting.erase(std::find(waiting.begin(), waiting.end(), line));
  }
  e.x = line->iRelativeX;
  e.y = line->iRelativeY;
  const RRectF& b = line->pathState->rBounds;
  e.bounds = {e.y + b.top, e.x + b.left, e.y + b.bottom, e.x + b.right};
  e.oversized = !ListCells(line, e.cells);
  Link(line, e);
  if (added && entries.size() > 2 * iCompactedAt + 1024) {
    if (GetControlDestructionCount() != uCompactedAtDestruction) {
      Compact();
    } else {
      // No control was destroyed since the last compaction, so there is nothing to drop. Raising
      // the baseline keeps the test from passing again on the very next line.
      iCompactedAt = entries.size();
    }
  }
}

void RVevoMapLineIndex::Remove(const RGUIVevoMapConnection* line) {
  auto it = entries.find(line);
  if (it == entries.end()) return;
  Unlink(line, it->second);
  entries.erase(it);
}

void RVevoMapLineIndex::Compact() {
  // Collected first because Remove erases from the map being walked.
  std::vector<const RGUIVevoMapConnection*> dead;
  for (const auto& [line, e] : entries) {
    if (!IsControlAlive(line, RGUIVevoMapConnection::kType)) dead.push_back(line);
  }
  for (const RGUIVevoMapConnection* line : dead) Remove(line);
  iCompactedAt = entries.size();
  uCompactedAtDestruction = GetControlDestructionCount();
}

size_t RVevoMapLineIndex::GetEntryCount(const RGUIVevoMapEditor* editor) {
  return editor && editor->lineIndex
             ? editor->lineIndex->entries.size() + editor->lineIndex->unlisted.size()
             : 0;
}

size_t RVevoMapLineIndex::GetWaitingCount(const RGUIVevoMapEditor* editor) {
  return editor && editor->lineIndex
             ? editor->lineIndex->waiting.size() + editor->lineIndex->followed.size() +
                   editor->lineIndex->unlisted.size()
             : 0;
}

bool RVevoMapLineIndex::Query(RGUIVevoMapEditor* editor, const RRectF& rect,
                              std::vector<RGUIVevoMapConnection*>& out) {
  out.clear();
  if (editor == nullptr) return false;
  RVevoMapLineIndex* index = IndexOf(editor, false);
  if (index == nullptr) return false;
  RGUIPanel* canvas = editor->GetCanvas();
  if (canvas == nullptr || !IsControlAlive(canvas)) return true;
  // This may add lines that are in the unlisted list already; EnterWaiting drops the repeats
  // before it enters them.
  if (index->bCanvasUnread) {
    index->bCanvasUnread = false;
    for (RGUIControl* child : canvas->childList) {
      if (!IsControlAlive(child, RGUIVevoMapConnection::kType)) continue;
      const auto* line = static_cast<const RGUIVevoMapConnection*>(child);
      if (line->pathState) index->unlisted.push_back(line);
    }
  }
  index->EnterWaiting();
  // A square of 128 by 128 cells, 32768 units a side, makes 16384 cells and is still answered; a
  // larger count or an inverted rectangle returns false.
  const int32_t c0 = CellOf(rect.left), c1 = CellOf(rect.right);
  const int32_t r0 = CellOf(rect.top), r1 = CellOf(rect.bottom);
  // A rectangle of very many cells (a press far zoomed out): the scan is
  // as quick.
  if (!(c0 <= c1 && r0 <= r1) || int64_t{c1 - c0 + 1} * (int64_t{r1} - r0 + 1) > kMostQueryCells)
    return false;

  std::vector<const RGUIVevoMapConnection*> found;
  for (const RGUIVevoMapConnection* line : index->oversized) {
    auto it = index->entries.find(line);
    if (it != index->entries.end() && Meets(it->second.bounds, rect)) found.push_back(line);
  }
  for (int32_t r = r0; r <= r1; ++r) {
    for (int32_t c = c0; c <= c1; ++c) {
      auto it = index->cells.find(CellKey(c, r));
      if (it == index->cells.end()) continue;
      found.insert(found.end(), it->second.begin(), it->second.end());
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());

  std::vector<std::pair<int, RGUIVevoMapConnection*>> placed;
  placed.reserve(found.size());
  for (const RGUIVevoMapConnection* line : found) {
    // A line deleted since it was entered is forgotten; one on another
    // canvas is not this map's.
    if (!IsControlAlive(line, RGUIVevoMapConnection::kType)) {
      // The loop walks a copy of the cell lists, so erasing from the index here does not disturb
      // it.
      index->Remove(line);
      continue;
    }
    auto* live = const_cast<RGUIVevoMapConnection*>(line);
    const int at = canvas->childList.IndexOf(live);
    if (at >= 0) placed.push_back({at, live});
  }
  std::sort(placed.begin(), placed.end());
  for (const auto& [at, line] : placed) out.push_back(line);
  return true;
}
