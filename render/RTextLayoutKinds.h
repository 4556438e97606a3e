#pragma once
// The four kinds of text layout: one line with one format for the whole
// text (labels, buttons, measuring) and many lines with rich formats (the
// rich-text editor), each with a rendering variant that keeps the GPU data
// its drawing code builds from the laid-out lines.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/RSpritePath.h"
#include "render/RSpritePathAdvance.h"
#include "render/RTextLayoutBase.h"

class RTextViewCache;
struct RTextHandedBackdrop;
enum class RTextViewPlan : uint8_t;

// What the drawing code keeps of a rendering layout: glyph vertex buffers
// and the decoration sprites per line key. The buffers belong to this
// record: Reset and destruction queue them for deletion on the main thread.
class RTextGpuCache {
 public:
  // Out of line: the view cache is complete only there.
  RTextGpuCache();
  // Copies share no buffers: a copy starts empty.
  RTextGpuCache(const RTextGpuCache&);
  RTextGpuCache& operator=(const RTextGpuCache& other);
  ~RTextGpuCache();

  // Buffers queued for deletion, flags cleared, sprite tables emptied.
  void Reset();
  // Queues the buffers for deletion and forgets them.
  void ReleaseBuffers();
  // Draws the selection, underline and strike-out sprites of the line with
  // the key at the alpha (main thread, context current). Looked up, not
  // indexed: a line without decorations has no entries and gets none.
  void DrawDecorations(uint32_t key, const RRectF& origin, float scale, uint8_t alpha);
  // The owner's background under the text for the next frame (screen
  // rectangle, tint and texture of one textured quad): when it is opaque
  // the rich text keeps its picture in view between frames
  // (RTextViewCache); a frame drawn without one gives that picture up.
  // With `handed`, the owner leaves that quad's drawing to the text.
  void DeclarePlainBackdrop(const RRectF& screenRect, const RColorRGBA& colour,
                            uint32_t texture, const RTextHandedBackdrop* handed = nullptr);
  // A handed backdrop the text did not draw (it did not draw this frame):
  // false when there is none.
  bool TakeUndrawnBackdrop(RTextHandedBackdrop& handed);
  // Takes back a declaration the next frame has not used yet.
  void WithdrawPlainBackdrop();

  // 8 floats per placement; the text sprite's 16, each vertex's position
  // followed by its texture corner, and then no texture-coordinate buffer.
  uint32_t uPositionBuffer = kNoBuffer;
  uint32_t uTexCoordBuffer = kNoBuffer;  // 8 floats per placement
  uint32_t uColorBuffer = kNoBuffer;     // 4 floats per placement, mixed colours only
  // Element indices of the quads in view, grouped into draw calls.
  uint32_t uElementBuffer = kNoBuffer;
  // Draws the glyphs in view in few calls; false draws one call per glyph
  // (the plain form the batches are checked against).
  bool bBatchGlyphs = true;
  // The glyph quads the last pass drew (tests read it).
  uint32_t uDrawnQuads = 0;
  // Floats each buffer has room for (a rebuild that fits reuses it).
  uint32_t uPositionCapacity = 0;
  uint32_t uTexCoordCapacity = 0;
  uint32_t uColorCapacity = 0;
  // The line moved or was laid out again: rebuild before drawing.
  bool bRebuild = false;
  // Every placement has the first placement's colour.
  bool bUniformColor = false;
  // Per placement, in line and placement order: whether it has a glyph to
  // draw (not a line break, a face and a glyph record).
  std::vector<bool> vDrawable;
  std::map<uint32_t, std::vector<RSpritePath>> mpSelectionSprites;
  std::map<uint32_t, std::vector<RSpritePathAdvance>> mpUnderlineSprites;
  std::map<uint32_t, std::vector<RSpritePathAdvance>> mpStrikeOutSprites;
  // Quads in the buffers (one per placement of the lines they hold).
  uint32_t uQuadCount = 0;
  // The buffers hold the lines uBufferFirstLine..uBufferLastLine (keys);
  // their first quad is quad uBufferFirstQuad of the whole text. A long
  // text keeps only the lines around the view on the GPU.
  uint32_t uBufferFirstQuad = 0;
  uint32_t uBufferFirstLine = 0;
  uint32_t uBufferLastLine = 0;
  // Per quad in the buffers: left, top, right, bottom (the text's frame);
  // kept by the rich-text layout only.
  std::vector<float> vQuadBoxes;
  // Per line in the buffers: a digest of its quads, colours and
  // decorations (rich-text layout only).
  std::vector<uint64_t> vLineDigests;
  // The picture in view, while the owner declares a backdrop.
  std::unique_ptr<RTextViewCache> pViewCache;
  // The lines in view (keys of the layout's lines), set by the owner;
  // without a range nothing is drawn. The first quad index is the number
  // of the first visible line's first quad in the whole text (in the
  // buffers it is less uBufferFirstQuad): the owner sets it with the
  // range, and a rebuild recounts it for the range it finds.
  bool bHasVisibleLines = false;
  uint32_t uFirstVisibleLine = 0;
  uint32_t uLastVisibleLine = 0;
  uint32_t uFirstQuadIndex = 0;
  // Sprites drawn after the line sprites while the count map is not empty.
  // Kept by Reset (they are not built from the lines).
  std::vector<std::unique_ptr<RSprite>> vExtraSprites;
  std::map<uint32_t, uint32_t> mpExtraSpriteCounts;
};

// One line, one format: the range setters do nothing, lines break only at
// CR and LF, and the line sits at the origin.
class RTextLayout1Line1Format : public RTextLayoutBase {
 public:
  RTextLayout1Line1Format() = default;
  RTextLayout1Line1Format(const RTextLayout1Line1Format&) = default;
  RTextLayout1Line1Format& operator=(const RTextLayout1Line1Format&) = default;
  ~RTextLayout1Line1Format() override = default;

  float GetWidth() const override;
  float GetHeight() const override;
  void SetBoldRange(bool, uint32_t, uint32_t) override {}
  void SetItalicRange(bool, uint32_t, uint32_t) override {}
  void SetUnderlineRange(bool, uint32_t, uint32_t) override {}
  void SetStrikeOutRange(bool, uint32_t, uint32_t) override {}
  void SetTextHeightRange(float, uint32_t, uint32_t) override {}
  void SetTextColorRange(const RColorRGBA&, uint32_t, uint32_t) override {}
  void SetSelectionColorRange(const RColorRGBA&, uint32_t, uint32_t) override {}
  void SetBreakAnywhere(bool) override {}
  bool Update(bool force) override;
  void ResetRuns() override;
  void TruncateRuns(uint32_t pos) override;
  void DeleteRuns(uint32_t start, uint32_t count) override;
  void InsertRuns(uint32_t pos, uint32_t count) override;
  uint32_t LayoutLines(uint32_t from) override;
  void BreakLine(RunMap::iterator& run, int64_t& glyph, int32_t& direction) override;
  void RebuildUnderlines(uint32_t firstLine) override;
  void RebuildStrikeOuts(uint32_t firstLine) override;
  void RebuildSelection(uint32_t firstLine) override;
  void RebuildTextColors(uint32_t firstLine) override;
  void RealignLines(uint32_t) override {}
  // Stores the origin and moves the first line there; true when the origin
  // changed by 1e-6 or more (a NaN difference counts as a change).
  virtual bool SetOrigin(float x, float y);

  float fOriginX = 0.0f;
  float fOriginY = 0.0f;
};

// The lines of a rendering layout in view (keys of its lines) and the
// number of the first one's first quad in the whole text; without a range
// nothing is drawn or written out.
struct RTextVisibleLines {
  bool bHasVisibleLines = false;
  uint32_t uFirstVisibleLine = 0;
  uint32_t uLastVisibleLine = 0;
  uint32_t uFirstQuadIndex = 0;

  bool IsNone() const {
    return !bHasVisibleLines && uFirstVisibleLine == 0 && uLastVisibleLine == 0 &&
           uFirstQuadIndex == 0;
  }
};

// Holds a layout's GPU record from its first use on: a text that is laid
// out but not drawn (most of a map's titles) keeps one pointer. It stands
// where the record stood and reads as one (a reference to it makes the
// record), so the drawing code takes it unchanged. The range in view lives
// beside it: export and hit work read it without a record. Both sit in one
// small block of their own, made when the record is first used or a range
// is set that the holder's own word cannot hold, and given back when
// neither is left (a text that was never in view holds none and reads the
// empty range). A range from the first line with no quad before it (a text
// shown whole: every laid-out title of a map) is held in the word itself,
// so only texts drawn or scrolled make a block. Copies start without a
// record and without a range, as copies of the record did.
class RTextGpuCacheHolder {
 public:
  RTextGpuCacheHolder() = default;
  RTextGpuCacheHolder(const RTextGpuCacheHolder&) {}
  ~RTextGpuCacheHolder();
  // As the record's assignment: this one's buffers go, its range stays.
  RTextGpuCacheHolder& operator=(const RTextGpuCacheHolder& other);

  // The record, made when missing (rebuild flagged, the range copied in).
  RTextGpuCache& Get() const;
  operator RTextGpuCache&() { return Get(); }
  operator const RTextGpuCache&() const { return Get(); }
  // Null while there is none.
  RTextGpuCache* Find() const {
    const Block* block = BlockOf();
    return block ? block->cache.get() : nullptr;
  }
  // Gives the record back (its buffers queued for deletion); kept while it
  // holds sprites it was handed from outside. True when it went.
  bool Release();
  // The record's Reset when there is one.
  void Reset();
  // Flags the record for rebuilding when there is one (a new one is).
  void MarkRebuild();
  RTextVisibleLines Visible() const {
    if (m_word & 1) return {true, 0, static_cast<uint32_t>(m_word >> 1), 0};
    const Block* block = BlockOf();
    return block ? block->visible : RTextVisibleLines{};
  }
  // Sets the range, here and in the record.
  void SetVisible(const RTextVisibleLines& visible);
  // A block is held (the record, or a range the word cannot hold); tests.
  bool HoldsBlock() const { return BlockOf() != nullptr; }

 private:
  // From the small-block pool.
  struct Block {
    RTextVisibleLines visible;
    std::unique_ptr<RTextGpuCache> cache;
  };
  // Starts the quads at the text's first, as the record's Reset does.
  void RestartQuads();
  Block& MakeBlock() const;
  // Without a record the block goes: the range moves into the word when it
  // fits there, and nothing is left when it is empty.
  void DropBlockIfEmpty() const;
  Block* BlockOf() const { return (m_word & 1) ? nullptr : reinterpret_cast<Block*>(m_word); }
  // The range fits the word: from the first line, no quad skipped (a
  // block's address is even, so the low bit tells the two apart).
  static bool FitsWord(const RTextVisibleLines& v) {
    return v.bHasVisibleLines && v.uFirstVisibleLine == 0 && v.uFirstQuadIndex == 0 &&
           v.uLastVisibleLine <= (UINTPTR_MAX >> 1);
  }
  void FreeBlock() const;

  // Null, a block's address, or a range in itself: its last line's key
  // shifted left with the low bit set.
  mutable uintptr_t m_word = 0;
};

// The single-line layout of a text sprite.
class RTextRender1Line1Format : public RTextLayout1Line1Format {
 public:
  RTextRender1Line1Format() = default;
  RTextRender1Line1Format(const RTextRender1Line1Format&) = default;
  RTextRender1Line1Format& operator=(const RTextRender1Line1Format&) = default;
  ~RTextRender1Line1Format() override = default;

  // Also sets the cache's rebuild flag when anything changed; a text that
  // has become empty gives its buffers back.
  bool Update(bool force) override;
  bool SetOrigin(float x, float y) override;

  // Gives the GPU record back and empties the highlights, so that a copy
  // builds its own GPU data at its first draw.
  void ClearGpuData();

  // Builds the cache's buffers and decoration sprites from the layout's
  // lines, for the text sprite: each vertex's position and texture corner
  // interleaved in the position buffer, without a texture-coordinate
  // buffer (a drawn line holds one vertex buffer, not two). Its body lives
  // with the text sprite's drawing code.
  static void RebuildGpuBuffers(const RTextLayoutBase& layout, RTextGpuCache& cache);
  // The same for the lines [firstLine, endLine) (indices in the line map)
  // of the multi-line rendering layout: positions and texture corners in
  // buffers of their own, and each quad's box kept for drawing in batches.
  static void RebuildGpuBuffers(const RTextLayoutBase& layout, RTextGpuCache& cache,
                                size_t firstLine, size_t endLine);

  // The GPU record from the first draw on: a line laid out and measured
  // but not drawn (a map's button captions, measuring) keeps one pointer.
  RTextGpuCacheHolder gpuCache;
  // Highlighted ranges (first -> last character) and the sprites that show
  // them, filled by the owning control and drawn after the text.
  std::vector<RSpritePath> lstHighlightSprites;
  std::map<uint32_t, uint32_t> mpHighlightRanges;

 protected:
  static void Rebuild(const RTextLayoutBase& layout, RTextGpuCache& cache, size_t firstLine,
                      size_t endLine, bool boxes, bool interleaved);
};

// Many lines with rich formats, wrapped at fWrapWidth and aligned within
// the content width. Its owner (the rich-text editor) sets the spacing and
// widths.
class RTextLayoutMLineMFormat : public RTextLayoutBase {
 public:
  static constexpr uint32_t kNoDirtyChar = 0xffffffffu;

  RTextLayoutMLineMFormat() = default;
  RTextLayoutMLineMFormat(const RTextLayoutMLineMFormat&) = default;
  RTextLayoutMLineMFormat& operator=(const RTextLayoutMLineMFormat&) = default;
  ~RTextLayoutMLineMFormat() override = default;

  float GetWidth() const override { return fContentWidth; }
  float GetHeight() const override;
  void SetBoldRange(bool value, uint32_t start, uint32_t count) override;
  bool SetBold(bool value) override;
  void SetItalicRange(bool value, uint32_t start, uint32_t count) override;
  bool SetItalic(bool value) override;
  void SetUnderlineRange(bool value, uint32_t start, uint32_t count) override;
  bool SetUnderline(bool value) override;
  void SetStrikeOutRange(bool value, uint32_t start, uint32_t count) override;
  bool SetStrikeOut(bool value) override;
  void SetTextHeightRange(float height, uint32_t start, uint32_t count) override;
  bool SetTextHeight(float height) override;
  void SetTextColorRange(const RColorRGBA& colour, uint32_t start, uint32_t count) override;
  bool SetTextColor(const RColorRGBA& colour) override;
  void SetSelectionColorRange(const RColorRGBA& colour, uint32_t start, uint32_t count) override;
  bool SetSelectionColor(const RColorRGBA& colour) override;
  void SetFontRange(const std::u16string& name, uint32_t start, uint32_t count) override;
  void SetFont(const std::u16string& name) override;
  void SetAlignment(int32_t alignment) override;
  void SetFormat(const RSpriteTextFormat& newFormat) override;
  bool ApplyFormatRange(const RSpriteTextFormat& source, uint32_t start, uint32_t count) override;
  void SetBreakAnywhere(bool value) override;
  bool SetText(std::u16string_view text) override;
  void AppendText(const std::u16string& text) override;
  void InsertText(const std::u16string& text, uint32_t pos) override;
  void TruncateText(uint32_t pos) override;
  void DeleteText(uint32_t start, uint32_t count) override;
  void SetTextAndFormat(const std::u16string& text, const RSpriteTextFormat& newFormat) override;
  bool Update(bool force) override;
  void ResetRuns() override;
  void TruncateRuns(uint32_t pos) override;
  void DeleteRuns(uint32_t start, uint32_t count) override;
  void InsertRuns(uint32_t pos, uint32_t count) override;
  uint32_t LayoutLines(uint32_t from) override;
  void BreakLine(RunMap::iterator& run, int64_t& glyph, int32_t& direction) override;
  void RebuildUnderlines(uint32_t firstLine) override;
  void RebuildStrikeOuts(uint32_t firstLine) override;
  void RebuildSelection(uint32_t firstLine) override;
  void RebuildTextColors(uint32_t firstLine) override;
  void RealignLines(uint32_t firstLine) override;
  // Takes over another multi-line layout's frame and settings.
  virtual void CopyFrom(const RTextLayoutMLineMFormat& other);

  float fLineSpacing = 0.0f;
  float fMinContentWidth = 0.0f;
  float fWrapWidth = kNoWrap;
  // The editor's other size limits: read by its sizing, not by the layout.
  float fMinHeight = 20.0f;
  float fMaxHeight = 800.0f;
  float fMaxVisibleLines = 10.0f;
  // The widest line, at least fMinContentWidth; set by LayoutLines.
  float fContentWidth = 0.0f;
  uint32_t uFirstDirtyChar = kNoDirtyChar;
  // Last, so that the rendering layout's small fields fill the room after
  // it (every title box holds one of these records).
  bool bGrowControlWithText = false;

 protected:
  void LowerDirtyChar(uint32_t pos) {
    if (pos < uFirstDirtyChar) uFirstDirtyChar = pos;
  }
};

// The multi-line layout of the rich-text editor's content.
class RTextRenderMLineMFormat : public RTextLayoutMLineMFormat {
 public:
  // The editor's limits: spacing 2, widths 50 to 300 (the plain layout
  // starts without spacing, minimum or wrap).
  RTextRenderMLineMFormat();
  RTextRenderMLineMFormat(const RTextRenderMLineMFormat&) = default;
  RTextRenderMLineMFormat& operator=(const RTextRenderMLineMFormat&) = default;
  ~RTextRenderMLineMFormat() override = default;

  // Also sets the cache's rebuild flag when the layout changed; a text that
  // has become empty gives its buffers back.
  bool Update(bool force) override;

  // Draws the visible lines at the rectangle (top-left of the text) and
  // scale: the fade step, the buffers rebuilt when flagged, each visible
  // line's highlights, underlines and strike-outs, the extra sprites, then
  // one draw per glyph quad. Of the visible lines only those whose ink may
  // reach the target through the clip rectangle are drawn and kept on the
  // GPU. Main thread, context current.
  void Render(const RRectF& rect, float scale);
  // One fade step: at least 30 ms of application time after the last one
  // the alpha moves 25 towards the target (or reaches it); without fading
  // it is 255.
  void StepFade();

  // ---- Output (RTextRenderMLineMFormatExport.cpp) ----
  // The visible lines inside the clip rectangle (also the origin of the
  // text) at the scale: each line's highlight, underline and strike-out
  // sprites, then a "g" of one "text" element per format run (SVG) or one
  // text object per run (PDF). Runs whose centre lies outside the clip,
  // empty lines and blank runs are left out; a PDF run without any font,
  // or with characters its font cannot encode, too.
  void ExportSvg(const RRectF& clip, float scale, RXMLTag* parent);
  void ExportPdf(const RRectF& clip, float scale, RPdfImageCache* cache, RPdfDoc* doc,
                 RPdfPage* page);
  // Whether every run of the visible lines has a PDF font that can encode
  // it (otherwise the text must go into the PDF as a picture). Lays the
  // text out first when it is dirty.
  bool CanWritePdfText(RPdfImageCache* cache, RPdfDoc doc);

  // The record made at first use, and its release.
  RTextGpuCache& GpuCache() { return gpuCache.Get(); }
  void ReleaseGpuCache() { gpuCache.Release(); }

  // The text's fade; the owning content keeps these in step with its own.
  // First, where they take the room left after the base's last field.
  bool bFadeOn = true;
  uint8_t uAlpha = 0;
  uint8_t uTargetAlpha = 255;
  RTextGpuCacheHolder gpuCache;
  int64_t tLastFadeStep = 0;

 protected:
  uint32_t QuadTexture(const RTextLayoutLine& line, size_t k, uint32_t q) const;
  // The glyph quads of the lines [first, last): in as few calls as keep the
  // picture, or one call each.
  // Quads wholly outside the clip's reach (the text's top-left at `rect`,
  // at `scale`) are left out.
  void DrawGlyphBatches(LineMap::const_iterator first, LineMap::const_iterator last,
                        const RRectF& rect, float scale);
  void DrawGlyphsOneByOne(LineMap::const_iterator first, LineMap::const_iterator last,
                          const RRectF& rect, float scale);
  // How this frame uses the picture kept in view (RTextViewCache), with the
  // lines in view measured and digested; Direct without one.
  RTextViewPlan PlanViewCache(LineMap::const_iterator first, LineMap::const_iterator last,
                              const RRectF& rect, float scale, bool eligible);
  // The glyph quads of the lines in view with the program set up.
  void DrawGlyphPass(LineMap::const_iterator first, LineMap::const_iterator last,
                     const RRectF& rect, float scale, uint8_t alpha);
};
