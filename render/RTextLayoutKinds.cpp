// The single-line and multi-line layout kinds and the GPU record of the
// rendering kinds.
#include "render/RTextLayoutKinds.h"

#include <algorithm>
#include <cmath>

#include "foundation/RAppClock.h"
#include "render/RTexture.h"
#include "render/RTextViewCache.h"

// ---- RTextGpuCache ----

RTextGpuCache::RTextGpuCache() = default;

// The source is left unnamed because nothing is taken from it: each member starts from its
// default, so the extra sprites and the range in view are not carried over either.
RTextGpuCache::RTextGpuCache(const RTextGpuCache&) {}

// Reset spares the extra sprites and the lines in view, so these survive an assignment. The self
// check keeps `a = a` from throwing away live buffers.
RTextGpuCache& RTextGpuCache::operator=(const RTextGpuCache& other) {
  if (this != &other) Reset();
  return *this;
}

RTextGpuCache::~RTextGpuCache() { ReleaseBuffers(); }

void RTextGpuCache::ReleaseBuffers() {
  QueueVertexBufferForDeletion(uPositionBuffer);
  QueueVertexBufferForDeletion(uTexCoordBuffer);
  QueueVertexBufferForDeletion(uColorBuffer);
  QueueVertexBufferForDeletion(uElementBuffer);
  // The handles are forgotten once queued: the destructor calls this again after a Reset and must
  // not queue the same buffer twice.
  uPositionBuffer = kNoBuffer;
  uElementBuffer = kNoBuffer;
  uTexCoordBuffer = kNoBuffer;
  uColorBuffer = kNoBuffer;
  // The capacities go with the buffers, since a rebuild that fits the recorded room reuses what is
  // there.
  uPositionCapacity = uTexCoordCapacity = uColorCapacity = 0;
  pViewCache.reset();
}

void RTextGpuCache::Reset() {
  ReleaseBuffers();
  // A reset record is not flagged for building. Callers that want it filled again must call
  // MarkRebuild afterwards, not before.
  bRebuild = false;
  bUniformColor = false;
  vDrawable.clear();
  uQuadCount = 0;
  uFirstQuadIndex = 0;
  uBufferFirstQuad = uBufferFirstLine = uBufferLastLine = 0;
  vQuadBoxes.clear();
  vLineDigests.clear();
  // The sprites give their own buffers back as they are destroyed.
  mpSelectionSprites.clear();
  mpUnderlineSprites.clear();
  mpStrikeOutSprites.clear();
}

// ---- RTextGpuCacheHolder ----

RTextGpuCacheHolder& RTextGpuCacheHolder::operator=(const RTextGpuCacheHolder& other) {
  if (this == &other) return *this;
  // Only the first quad index of the range returns to 0; the line keys stay as they were.
  Reset();
  return *this;
}

RTextGpuCacheHolder::~RTextGpuCacheHolder() { FreeBlock(); }

// Ends the block by hand, as it was placed in pool memory: destructor first (a record inside
// queues its buffers), then the memory, with the size it was allocated with. A word that holds a
// range has no block and is left untouched.
void RTextGpuCacheHolder::FreeBlock() const {
  Block* block = BlockOf();
  if (!block) return;
  block->~Block();
  RSmallBlockPool::Free(block, sizeof(Block));
  m_word = 0;
}

RTextGpuCacheHolder::Block& RTextGpuCacheHolder::MakeBlock() const {
  if (Block* block = BlockOf()) return *block;
  const RTextVisibleLines held = Visible();
  auto* block = new (RSmallBlockPool::Allocate(sizeof(Block))) Block;
  block->visible = held;
  m_word = reinterpret_cast<uintptr_t>(block);
  return *block;
}

void RTextGpuCacheHolder::DropBlockIfEmpty() const {
  Block* block = BlockOf();
  if (!block || block->cache) return;
  const RTextVisibleLines held = block->visible;
  if (!held.IsNone() && !FitsWord(held)) return;
  FreeBlock();
  // An empty range does not fit the word either, so m_word keeps the 0 that FreeBlock left.
  if (FitsWord(held)) m_word = (static_cast<uintptr_t>(held.uLastVisibleLine) << 1) | 1;
}

void RTextGpuCacheHolder::RestartQuads() {
  Block* block = BlockOf();
  if (!block) return;
  block->visible.uFirstQuadIndex = 0;
  DropBlockIfEmpty();
}

// Later calls return the same record. The reference ends with a successful Release or with the
// holder; Reset and SetVisible keep an existing record in place.
RTextGpuCache& RTextGpuCacheHolder::Get() const {
  Block& block = MakeBlock();
  if (!block.cache) {
    block.cache = std::make_unique<RTextGpuCache>();
    RTextGpuCache& cache = *block.cache;
    cache.bRebuild = true;
    cache.bHasVisibleLines = block.visible.bHasVisibleLines;
    cache.uFirstVisibleLine = block.visible.uFirstVisibleLine;
    cache.uLastVisibleLine = block.visible.uLastVisibleLine;
    cache.uFirstQuadIndex = block.visible.uFirstQuadIndex;
  }
  return *block.cache;
}

// False means either that there was no record or that it was kept for its extra sprites. The range
// in view outlives the record, in the block or in the word.
bool RTextGpuCacheHolder::Release() {
  RTextGpuCache* cache = Find();
  if (!cache || !cache->vExtraSprites.empty() || !cache->mpExtraSpriteCounts.empty()) {
    return false;
  }
  BlockOf()->cache.reset();
  DropBlockIfEmpty();
  return true;
}

void RTextGpuCacheHolder::Reset() {
  // The range exists twice while there is a record, and each copy has its index cleared. This call
  // cannot free a block that holds a record, so Find below still sees it.
  RestartQuads();
  if (RTextGpuCache* cache = Find()) cache->Reset();
}

void RTextGpuCacheHolder::MarkRebuild() {
  if (RTextGpuCache* cache = Find()) cache->bRebuild = true;
}

void RTextGpuCacheHolder::SetVisible(const RTextVisibleLines& visible) {
  RTextGpuCache* cache = Find();
  if (!cache) {
    // Without a record the range goes where it fits.
    if (!visible.IsNone() && !FitsWord(visible)) {
      MakeBlock().visible = visible;
      return;
    }
    // Frees a block left from an earlier range. A range in the word survives this call and is
    // replaced by the next assignment.
    FreeBlock();
    m_word = FitsWord(visible) ? (static_cast<uintptr_t>(visible.uLastVisibleLine) << 1) | 1 : 0;
    return;
  }
  BlockOf()->visible = visible;
  cache->bHasVisibleLines = visible.bHasVisibleLines;
  cache->uFirstVisibleLine = visible.uFirstVisibleLine;
  cache->uLastVisibleLine = visible.uLastVisibleLine;
  cache->uFirstQuadIndex = visible.uFirstQuadIndex;
}

// ---- RTextLayout1Line1Format ----

float RTextLayout1Line1Format::GetWidth() const {
  // Only the first line counts, even when line feeds have made several.
  return mpLines.empty() ? 0.0f : mpLines.begin()->second.width;
}

float RTextLayout1Line1Format::GetHeight() const {
  return mpLines.empty() ? 0.0f : mpLines.begin()->second.height;
}

bool RTextLayout1Line1Format::Update(bool force) {
  if (force) {
    NoteWholeChange();
    iDirty = kDirtyAll;
  }
  const bool relaid = ProcessDirty(0);
  // Puts the stored origin back on the first line after a layout. The differences are 0, so this
  // reports no move unless a coordinate is NaN or infinite. The call is virtual: the rendering
  // kind's override runs here.
  const bool moved = SetOrigin(fOriginX, fOriginY);
  return relaid || moved;
}

void RTextLayout1Line1Format::ResetRuns() {
  format.mpHyperlink.clear();
  // A copy of the name, taken before the font runs it may come from are rewritten.
  const std::u16string font = GetFontNameAt(0);
  SetRunStringFrom(format.mpTextFont, font, 0);
}

void RTextLayout1Line1Format::TruncateRuns(uint32_t pos) {
  if (pos == 0) {
    ResetRuns();
    return;
  }
  // A run starting exactly at pos stays: with runs at 0, 5 and 9, truncating at 5 removes only the
  // one at 9.
  format.mpTextFont.erase(format.mpTextFont.upper_bound(pos), format.mpTextFont.end());
}

void RTextLayout1Line1Format::DeleteRuns(uint32_t start, uint32_t count) {
  ShiftRunsForDelete(format.mpTextFont, start, count);
}

void RTextLayout1Line1Format::InsertRuns(uint32_t pos, uint32_t count) {
  ShiftRunsForInsert(format.mpTextFont, pos, count);
}

uint32_t RTextLayout1Line1Format::LayoutLines(uint32_t from) { return LayoutLinesFrom(from, 0.0f); }

void RTextLayout1Line1Format::BreakLine(RunMap::iterator& run, int64_t& glyph,
                                        int32_t& direction) {
  BreakNextLine(run, glyph, direction, kNoWrap);
}

void RTextLayout1Line1Format::RebuildUnderlines(uint32_t firstLine) {
  // Both layout kinds share the base's four rebuild passes and differ in this flag: true here,
  // false in the multi-line kind.
  RebuildUnderlinesPass(firstLine, true);
}
void RTextLayout1Line1Format::RebuildStrikeOuts(uint32_t firstLine) {
  RebuildStrikeOutsPass(firstLine, true);
}
void RTextLayout1Line1Format::RebuildSelection(uint32_t firstLine) {
  RebuildSelectionPass(firstLine, true);
}
void RTextLayout1Line1Format::RebuildTextColors(uint32_t firstLine) {
  RebuildTextColorsPass(firstLine, true);
}

bool RTextLayout1Line1Format::SetOrigin(float x, float y) {
  // Written so that a NaN difference counts as a change.
  const bool changed = !(std::fabs(fOriginX - x) < 1e-6f && std::fabs(fOriginY - y) < 1e-6f);
  // Stored even without a line, so that Update can place the line once there is one; until then
  // the result is false.
  fOriginX = x;
  fOriginY = y;
  if (mpLines.empty()) return false;
  RTextLayoutLine& line = mpLines.begin()->second;
  line.x = x;
  line.y = y;
  return changed;
}

// ---- RTextRender1Line1Format ----

bool RTextRender1Line1Format::Update(bool force) {
  const bool changed = RTextLayout1Line1Format::Update(force);
  if (changed) {
    // An emptied text draws nothing: its record and buffers go back now
    // rather than lingering until the sprite dies.
    if (sText.empty()) gpuCache.Release();
    // Does nothing if the record has just been released, but a record kept for its extra sprites
    // still needs the flag.
    gpuCache.MarkRebuild();
  }
  return changed;
}

bool RTextRender1Line1Format::SetOrigin(float x, float y) {
  const bool changed = RTextLayout1Line1Format::SetOrigin(x, y);
  if (changed) gpuCache.MarkRebuild();
  return changed;
}

void RTextRender1Line1Format::ClearGpuData() {
  // A record made anew is flagged for building: a reset one would draw
  // nothing until the text or its place changed.
  gpuCache.Release();
  lstHighlightSprites.clear();
  mpHighlightRanges.clear();
}

// ---- RTextLayoutMLineMFormat ----

float RTextLayoutMLineMFormat::GetHeight() const {
  if (mpLines.empty()) return 0.0f;
  const RTextLayoutLine& last = mpLines.rbegin()->second;
  // The bottom edge of the last line, without spacing below it: a last line at y 24 with height 12
  // gives 36.
  return last.y + last.height;
}

// The mark only moves down, so several edits before one Update leave the earliest: 40, then 12,
// then 30 gives 12. It is lowered even if the base then finds nothing to change; the next layout
// merely starts earlier.
#define RANGE_SETTER(Name, Type)                                                  \
  void RTextLayoutMLineMFormat::Name(Type value, uint32_t start, uint32_t count) { \
    LowerDirtyChar(start);                                                        \
    RTextLayoutBase::Name(value, start, count);                                   \
  }
#define WHOLE_SETTER(Name, Type)                     \
  bool RTextLayoutMLineMFormat::Name(Type value) {   \
    uFirstDirtyChar = 0;                             \
    return RTextLayoutBase::Name(value);             \
  }

RANGE_SETTER(SetBoldRange, bool)
WHOLE_SETTER(SetBold, bool)
RANGE_SETTER(SetItalicRange, bool)
WHOLE_SETTER(SetItalic, bool)
RANGE_SETTER(SetUnderlineRange, bool)
WHOLE_SETTER(SetUnderline, bool)
RANGE_SETTER(SetStrikeOutRange, bool)
WHOLE_SETTER(SetStrikeOut, bool)
RANGE_SETTER(SetTextHeightRange, float)
WHOLE_SETTER(SetTextHeight, float)
RANGE_SETTER(SetTextColorRange, const RColorRGBA&)
WHOLE_SETTER(SetTextColor, const RColorRGBA&)
RANGE_SETTER(SetSelectionColorRange, const RColorRGBA&)
WHOLE_SETTER(SetSelectionColor, const RColorRGBA&)
RANGE_SETTER(SetFontRange, const std::u16string&)

#undef RANGE_SETTER
#undef WHOLE_SETTER

void RTextLayoutMLineMFormat::SetFont(const std::u16string& name) {
  // Written out because the base's SetFont returns nothing, while WHOLE_SETTER makes functions
  // returning bool.
  uFirstDirtyChar = 0;
  RTextLayoutBase::SetFont(name);
}

void RTextLayoutMLineMFormat::SetAlignment(int32_t alignment) {
  uFirstDirtyChar = 0;
  RTextLayoutBase::SetAlignment(alignment);
}

void RTextLayoutMLineMFormat::SetFormat(const RSpriteTextFormat& newFormat) {
  uFirstDirtyChar = 0;
  RTextLayoutBase::SetFormat(newFormat);
}

bool RTextLayoutMLineMFormat::ApplyFormatRange(const RSpriteTextFormat& source, uint32_t start,
                                               uint32_t count) {
  LowerDirtyChar(start);
  return RTextLayoutBase::ApplyFormatRange(source, start, count);
}

void RTextLayoutMLineMFormat::SetBreakAnywhere(bool value) {
  uFirstDirtyChar = 0;
  RTextLayoutBase::SetBreakAnywhere(value);
}

bool RTextLayoutMLineMFormat::SetText(std::u16string_view text) {
  uFirstDirtyChar = 0;
  return RTextLayoutBase::SetText(text);
}

void RTextLayoutMLineMFormat::AppendText(const std::u16string& text) {
  // The old size is where the new text begins, so it must be read before the base appends: adding
  // 3 characters to 10 marks 10, not 13.
  if (!text.empty()) LowerDirtyChar(static_cast<uint32_t>(sText.size()));
  RTextLayoutBase::AppendText(text);
}

void RTextLayoutMLineMFormat::InsertText(const std::u16string& text, uint32_t pos) {
  // A position past the end is marked as the end: 50 in a text of 10 marks 10. The base still
  // receives the caller's value.
  if (!text.empty()) LowerDirtyChar(std::min<uint32_t>(pos, static_cast<uint32_t>(sText.size())));
  RTextLayoutBase::InsertText(text, pos);
}

void RTextLayoutMLineMFormat::TruncateText(uint32_t pos) {
  // Cutting at or past the end removes nothing and leaves the mark alone.
  if (pos < sText.size()) LowerDirtyChar(pos);
  RTextLayoutBase::TruncateText(pos);
}

void RTextLayoutMLineMFormat::DeleteText(uint32_t start, uint32_t count) {
  if (start < sText.size() && count != 0) LowerDirtyChar(start);
  RTextLayoutBase::DeleteText(start, count);
}

void RTextLayoutMLineMFormat::SetTextAndFormat(const std::u16string& text,
                                               const RSpriteTextFormat& newFormat) {
  uFirstDirtyChar = 0;
  RTextLayoutBase::SetTextAndFormat(text, newFormat);
}

bool RTextLayoutMLineMFormat::Update(bool force) {
  if (force) {
    NoteWholeChange();
    iDirty = kDirtyAll;
    uFirstDirtyChar = 0;
  } else if (iDirty == 0) {
    return false;
  }
  // Dirty flags can be set without a mark; the layout then starts at the first character.
  const uint32_t from = uFirstDirtyChar == kNoDirtyChar ? 0 : uFirstDirtyChar;
  const bool result = ProcessDirty(from);
  // Cleared only after the work is done. The early return above leaves a mark in place for the
  // next layout.
  uFirstDirtyChar = kNoDirtyChar;
  return result;
}

void RTextLayoutMLineMFormat::ResetRuns() {
  format.mpHyperlink.clear();
  format.TruncateRuns(0);
}

void RTextLayoutMLineMFormat::TruncateRuns(uint32_t pos) {
  // Position 0 goes through ResetRuns so that the hyperlinks are cleared as well.
  if (pos == 0) {
    ResetRuns();
    return;
  }
  format.TruncateRuns(pos);
}

void RTextLayoutMLineMFormat::DeleteRuns(uint32_t start, uint32_t count) {
  format.DeleteRange(start, count);
}

void RTextLayoutMLineMFormat::InsertRuns(uint32_t pos, uint32_t count) {
  format.InsertRange(pos, count);
}

uint32_t RTextLayoutMLineMFormat::LayoutLines(uint32_t from) {
  const uint32_t start = LayoutLinesFrom(from, fLineSpacing);
  fContentWidth = fMinContentWidth;
  // All lines are measured, not just those laid out again: the widest may lie before `start`, or
  // may have shrunk. With a minimum of 50, widths 80, 120 and 60 give 120; once the 120 becomes 40
  // the result is 80.
  for (const auto& [key, line] : mpLines) fContentWidth = std::max(fContentWidth, line.width);
  return start;
}

void RTextLayoutMLineMFormat::BreakLine(RunMap::iterator& run, int64_t& glyph,
                                        int32_t& direction) {
  BreakNextLine(run, glyph, direction, fWrapWidth);
}

void RTextLayoutMLineMFormat::RebuildUnderlines(uint32_t firstLine) {
  RebuildUnderlinesPass(firstLine, false);
}
void RTextLayoutMLineMFormat::RebuildStrikeOuts(uint32_t firstLine) {
  RebuildStrikeOutsPass(firstLine, false);
}
void RTextLayoutMLineMFormat::RebuildSelection(uint32_t firstLine) {
  RebuildSelectionPass(firstLine, false);
}
void RTextLayoutMLineMFormat::RebuildTextColors(uint32_t firstLine) {
  RebuildTextColorsPass(firstLine, false);
}

void RTextLayoutMLineMFormat::RealignLines(uint32_t firstLine) {
  // Relies on fContentWidth, so LayoutLines must have measured the current lines first.
  AlignLines(firstLine, fContentWidth);
}

void RTextLayoutMLineMFormat::CopyFrom(const RTextLayoutMLineMFormat& other) {
  if (this == &other) return;
  *this = other;
  // Replaces the mark copied from the other layout, whose progress says nothing about this one. No
  // dirty flag is raised here.
  uFirstDirtyChar = 0;
}

// ---- RTextRenderMLineMFormat ----

RTextRenderMLineMFormat::RTextRenderMLineMFormat() {
  fLineSpacing = 2.0f;
  fMinContentWidth = 50.0f;
  fWrapWidth = 300.0f;
  // The fade steps compare against the application clock: it is their start.
  tLastFadeStep = RAppClock::GetFrameTime();
}

bool RTextRenderMLineMFormat::Update(bool force) {
  const bool changed = RTextLayoutMLineMFormat::Update(force);
  if (changed) {
    // Unlike the single-line kind, this empties the record but keeps it. Reset clears the rebuild
    // flag, so MarkRebuild has to follow.
    if (sText.empty()) gpuCache.Reset();
    gpuCache.MarkRebuild();
  }
  return changed;
}
