#pragma once
// RGlyphBatchPlan: orders the glyph quads of one text pass into as few draw
// calls as the pixels allow. Quads are added in the order the text draws
// them, each with the texture (glyph page) it samples and its box in the
// text's frame. A quad joins the latest batch of its texture when no quad
// added after that batch's start and drawn later than it overlaps its box;
// otherwise it opens a new batch. Quads that share no pixel may change
// places without changing the picture, and every pair that may share one
// keeps its order, so drawing the batches one after another blends exactly
// as drawing the quads one by one.
//
// Plain CPU state, no GL; one plan per drawing pass on one thread. Never
// fails: at worst every quad is a batch of its own.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct RGlyphQuadBox {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

class RGlyphBatchPlan {
 public:
  struct Batch {
    uint32_t texture = 0;
    uint32_t firstElement = 0;  // offset into Elements()
    uint32_t elementCount = 0;  // six per quad
  };

  // Starts an empty plan (storage is kept for the next one).
  void Clear();
  // Quad `quad` (its number in the vertex buffers, four vertices from 4 *
  // quad, drawn as a triangle strip) sampling `texture` over `box`.
  void Add(uint32_t quad, uint32_t texture, const RGlyphQuadBox& box);
  // Groups the quads; Batches() and Elements() are valid until the next
  // Clear or Add.
  void Finish();

  const std::vector<Batch>& Batches() const { return vBatches; }
  // Two triangles per quad in the vertex order of its strip.
  const std::vector<uint32_t>& Elements() const { return vElements; }
  size_t QuadCount() const { return vQuads.size(); }

 protected:
  struct Entry {
    uint32_t quad;
    uint32_t texture;
    RGlyphQuadBox box;
    // Not placed on the grid (not finite, or spanning much of it): treated
    // as meeting every other quad.
    bool everywhere;
  };
  void PlaceOnGrid();
  // The batch of the latest quad drawn before `index` whose box meets its
  // own, or -1.
  int32_t LatestOverlap(uint32_t index) const;

  std::vector<Entry> vQuads;
  std::vector<int32_t> vBatchOf;
  std::vector<Batch> vBatches;
  std::vector<uint32_t> vElements;
  std::unordered_map<uint32_t, int32_t> mpLastBatch;
  // A coarse grid over the boxes so that a quad is compared with its
  // neighbours only: cell -> entries, as offsets into vCellEntries.
  float fOriginX = 0.0f;
  float fOriginY = 0.0f;
  float fCell = 1.0f;
  int32_t iColumns = 0;
  int32_t iRows = 0;
  std::vector<uint32_t> vCellStart;
  std::vector<uint32_t> vCellEntries;
  std::vector<uint32_t> vCellFill;
};
