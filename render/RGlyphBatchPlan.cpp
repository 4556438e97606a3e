// Batching of glyph quads: a greedy pass in drawing order over a coarse
// grid of the quads' boxes. See RGlyphBatchPlan.h for the rule that keeps
// the picture unchanged.
#include "render/RGlyphBatchPlan.h"

#include <algorithm>
#include <cmath>

namespace {

// Boxes closer than this count as meeting: the boxes handed in may differ
// from the vertex positions in the last bits, and touching quads may share
// a pixel row at the edge.
float Slack(const RGlyphQuadBox& box) {
  return 0.05f + 1e-5f * (std::fabs(box.left) + std::fabs(box.top));
}

bool Meet(const RGlyphQuadBox& a, const RGlyphQuadBox& b, float slack) {
  return a.left < b.right + slack && b.left < a.right + slack && a.top < b.bottom + slack &&
         b.top < a.bottom + slack;
}

bool Finite(const RGlyphQuadBox& box) {
  return std::isfinite(box.left) && std::isfinite(box.top) && std::isfinite(box.right) &&
         std::isfinite(box.bottom) && box.left <= box.right && box.top <= box.bottom;
}

// A box wider or taller than this many cells is not put on the grid.
constexpr float kMaxCellsAcross = 64.0f;

}  // namespace

void RGlyphBatchPlan::Clear() {
  vQuads.clear();
  vBatches.clear();
  vElements.clear();
}

void RGlyphBatchPlan::Add(uint32_t quad, uint32_t texture, const RGlyphQuadBox& box) {
  vQuads.push_back({quad, texture, box, !Finite(box)});
}

void RGlyphBatchPlan::PlaceOnGrid() {
  iColumns = iRows = 0;
  vCellStart.clear();
  vCellEntries.clear();
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  double heights = 0.0;
  size_t placed = 0;
  for (const Entry& e : vQuads) {
    if (e.everywhere) continue;
    if (placed == 0) {
      left = e.box.left, top = e.box.top, right = e.box.right, bottom = e.box.bottom;
    } else {
      left = std::min(left, e.box.left);
      top = std::min(top, e.box.top);
      right = std::max(right, e.box.right);
      bottom = std::max(bottom, e.box.bottom);
    }
    heights += e.box.bottom - e.box.top;
    ++placed;
  }
  if (placed == 0) return;
  // About a glyph's height per cell, and no more cells than a few per quad.
  const float width = right - left + 1.0f;
  const float height = bottom - top + 1.0f;
  float cell = std::max(static_cast<float>(heights / placed), 1e-3f);
  const double limit = 4.0 * static_cast<double>(placed) + 64.0;
  while (static_cast<double>(std::ceil(width / cell)) * std::ceil(height / cell) > limit) {
    cell *= 2.0f;
  }
  fCell = cell;
  fOriginX = left - 1.0f;
  fOriginY = top - 1.0f;
  iColumns = static_cast<int32_t>(std::ceil((width + 2.0f) / cell)) + 1;
  iRows = static_cast<int32_t>(std::ceil((height + 2.0f) / cell)) + 1;

  auto span = [&](const RGlyphQuadBox& box, int32_t& c0, int32_t& c1, int32_t& r0, int32_t& r1) {
    const float s = Slack(box);
    c0 = std::clamp(static_cast<int32_t>((box.left - s - fOriginX) / fCell), 0, iColumns - 1);
    c1 = std::clamp(static_cast<int32_t>((box.right + s - fOriginX) / fCell), 0, iColumns - 1);
    r0 = std::clamp(static_cast<int32_t>((box.top - s - fOriginY) / fCell), 0, iRows - 1);
    r1 = std::clamp(static_cast<int32_t>((box.bottom + s - fOriginY) / fCell), 0, iRows - 1);
  };
  // Counting pass, then the entries in quad order per cell.
  vCellStart.assign(static_cast<size_t>(iColumns) * iRows + 1, 0);
  for (Entry& e : vQuads) {
    if (e.everywhere) continue;
    if ((e.box.right - e.box.left) > kMaxCellsAcross * fCell ||
        (e.box.bottom - e.box.top) > kMaxCellsAcross * fCell) {
      e.everywhere = true;
      continue;
    }
    int32_t c0, c1, r0, r1;
    span(e.box, c0, c1, r0, r1);
    for (int32_t r = r0; r <= r1; ++r) {
      for (int32_t c = c0; c <= c1; ++c) ++vCellStart[static_cast<size_t>(r) * iColumns + c + 1];
    }
  }
  for (size_t i = 1; i < vCellStart.size(); ++i) vCellStart[i] += vCellStart[i - 1];
  vCellEntries.resize(vCellStart.back());
  vCellFill.assign(vCellStart.begin(), vCellStart.end() - 1);
  for (uint32_t i = 0; i < vQuads.size(); ++i) {
    const Entry& e = vQuads[i];
    if (e.everywhere) continue;
    int32_t c0, c1, r0, r1;
    span(e.box, c0, c1, r0, r1);
    for (int32_t r = r0; r <= r1; ++r) {
      for (int32_t c = c0; c <= c1; ++c) {
        vCellEntries[vCellFill[static_cast<size_t>(r) * iColumns + c]++] = i;
      }
    }
  }
}

int32_t RGlyphBatchPlan::LatestOverlap(uint32_t index) const {
  const RGlyphQuadBox& box = vQuads[index].box;
  const float s = Slack(box);
  const int32_t c0 =
      std::clamp(static_cast<int32_t>((box.left - s - fOriginX) / fCell), 0, iColumns - 1);
  const int32_t c1 =
      std::clamp(static_cast<int32_t>((box.right + s - fOriginX) / fCell), 0, iColumns - 1);
  const int32_t r0 =
      std::clamp(static_cast<int32_t>((box.top - s - fOriginY) / fCell), 0, iRows - 1);
  const int32_t r1 =
      std::clamp(static_cast<int32_t>((box.bottom + s - fOriginY) / fCell), 0, iRows - 1);
  int32_t latest = -1;
  for (int32_t r = r0; r <= r1; ++r) {
    for (int32_t c = c0; c <= c1; ++c) {
      const size_t cell = static_cast<size_t>(r) * iColumns + c;
      for (uint32_t k = vCellStart[cell]; k < vCellStart[cell + 1]; ++k) {
        const uint32_t other = vCellEntries[k];
        // Entries are in quad order: the rest are drawn after this one.
        if (other >= index) break;
        if (vBatchOf[other] > latest && Meet(box, vQuads[other].box, s)) {
          latest = vBatchOf[other];
        }
      }
    }
  }
  return latest;
}

void RGlyphBatchPlan::Finish() {
  vBatches.clear();
  vElements.clear();
  mpLastBatch.clear();
  vBatchOf.assign(vQuads.size(), -1);
  PlaceOnGrid();
  // The batch of the latest quad that meets everything.
  int32_t everywhere = -1;
  for (uint32_t i = 0; i < vQuads.size(); ++i) {
    const Entry& e = vQuads[i];
    const int32_t latest = e.everywhere ? static_cast<int32_t>(vBatches.size()) - 1
                                        : std::max(LatestOverlap(i), everywhere);
    int32_t batch;
    auto found = mpLastBatch.find(e.texture);
    if (found != mpLastBatch.end() && latest <= found->second) {
      batch = found->second;
    } else {
      batch = static_cast<int32_t>(vBatches.size());
      vBatches.push_back({e.texture, 0, 0});
      mpLastBatch[e.texture] = batch;
    }
    vBatchOf[i] = batch;
    vBatches[static_cast<size_t>(batch)].elementCount += 6;
    if (e.everywhere) everywhere = batch;
  }
  uint32_t offset = 0;
  for (Batch& b : vBatches) {
    b.firstElement = offset;
    offset += b.elementCount;
  }
  vElements.resize(offset);
  vCellFill.resize(vBatches.size());
  for (size_t b = 0; b < vBatches.size(); ++b) vCellFill[b] = vBatches[b].firstElement;
  for (uint32_t i = 0; i < vQuads.size(); ++i) {
    const uint32_t v = 4 * vQuads[i].quad;
    uint32_t& at = vCellFill[static_cast<size_t>(vBatchOf[i])];
    // The strip's triangles (0 1 2) and (2 1 3), vertex for vertex.
    const uint32_t six[6] = {v, v + 1, v + 2, v + 2, v + 1, v + 3};
    std::copy(six, six + 6, vElements.begin() + at);
    at += 6;
  }
}
