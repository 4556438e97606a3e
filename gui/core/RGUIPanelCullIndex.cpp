// The panel's culling grid.
#include "gui/core/RGUIPanelCullIndex.h"

#include <algorithm>
#include <cmath>

#include "gui/core/RGUIControl.h"

namespace {

// Cells per entry on average, and the most cells one entry may cover before
// it is checked by every query instead.
constexpr double kCellsPerEntry = 2.0;
constexpr int64_t kMaxCellsPerEntry = 64;
constexpr int64_t kMaxCells = int64_t{1} << 21;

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

void RGUIPanelCullIndex::Rebuild(const RGUIControl& panel) {
  entries.clear();
  oversized.clear();
  cells.clear();
  iChildCount = panel.GetChildCount();
  bStale = false;
  entries.reserve(static_cast<size_t>(iChildCount));
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool any = false;
  double sumW = 0, sumH = 0;
  int index = -1;
  for (RGUIControl* child : panel.childList) {
    ++index;
    if (child == nullptr || child->parentRelationship != 0) continue;
    Entry e{child, ChildBounds(*child), index};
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
  }
  seen.assign(entries.size(), 0);
  uQueryStamp = 0;
  if (entries.empty()) {
    iCols = iRows = 0;
    return;
  }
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
  cells.assign(static_cast<size_t>(iCols) * iRows, {});
  for (size_t id = 0; id < entries.size(); ++id) {
    const RRectF& b = entries[id].bounds;
    const int32_t c0 = CellOf(b.left, fOriginX, fCellW, iCols);
    const int32_t c1 = CellOf(b.right, fOriginX, fCellW, iCols);
    const int32_t r0 = CellOf(b.top, fOriginY, fCellH, iRows);
    const int32_t r1 = CellOf(b.bottom, fOriginY, fCellH, iRows);
    const int64_t covered = int64_t{c1 - c0 + 1} * (r1 - r0 + 1);
    if (b.left < -1e29f || covered > kMaxCellsPerEntry) {
      oversized.push_back(static_cast<int32_t>(id));
      continue;
    }
    for (int32_t r = r0; r <= r1; ++r) {
      for (int32_t c = c0; c <= c1; ++c) {
        cells[static_cast<size_t>(r) * iCols + c].push_back(static_cast<int32_t>(id));
      }
    }
  }
}

bool RGUIPanelCullIndex::IsBuiltFor(const RGUIControl& panel) const {
  return !bStale && iChildCount == panel.GetChildCount();
}

bool RGUIPanelCullIndex::Query(const RGUIControl& panel, const RRectF& rect,
                               std::vector<int>& out) {
  out.clear();
  if (entries.empty()) return true;
  if (++uQueryStamp == 0) {
    std::fill(seen.begin(), seen.end(), 0);
    uQueryStamp = 1;
  }
  auto consider = [&](int32_t id) {
    if (seen[static_cast<size_t>(id)] == uQueryStamp) return;
    seen[static_cast<size_t>(id)] = uQueryStamp;
    if (Meets(entries[static_cast<size_t>(id)].bounds, rect)) out.push_back(id);
  };
  for (int32_t id : oversized) consider(id);
  if (iCols > 0 && iRows > 0 && rect.right >= fOriginX && rect.bottom >= fOriginY) {
    const float maxX = fOriginX + fCellW * iCols;
    const float maxY = fOriginY + fCellH * iRows;
    if (rect.left <= maxX && rect.top <= maxY) {
      const int32_t c0 = CellOf(rect.left, fOriginX, fCellW, iCols);
      const int32_t c1 = CellOf(rect.right, fOriginX, fCellW, iCols);
      const int32_t r0 = CellOf(rect.top, fOriginY, fCellH, iRows);
      const int32_t r1 = CellOf(rect.bottom, fOriginY, fCellH, iRows);
      for (int32_t r = r0; r <= r1; ++r) {
        for (int32_t c = c0; c <= c1; ++c) {
          for (int32_t id : cells[static_cast<size_t>(r) * iCols + c]) consider(id);
        }
      }
    }
  }
  // Entries were made in index order, so ids sort like indexes.
  std::sort(out.begin(), out.end());
  for (int& id : out) {
    const Entry& e = entries[static_cast<size_t>(id)];
    // An entry names the child it was made for: a reordered list shows at
    // the first candidate that moved.
    if (panel.childList.At(e.index) != e.child) return false;
    id = e.index;
  }
  return true;
}
