#pragma once
// The text layout engine's frame. A layout owns a UTF-16 text and its
// format, turns them into runs (one font family and one direction each,
// holding shaped glyph entries) and then into lines of placed glyphs with
// their decoration segments. Edits and format setters only record what
// changed as dirty bits; `Update` (through `ProcessDirty`) does the work.
//
// Positions and counts are UTF-16 code units. CR and LF are hard line
// breaks; CR LF counts as one break.
//
// The kinds (single-line and multi-line, each with a rendering variant)
// are in RTextLayoutKinds.h; the measuring helpers in RTextLayoutMeasure.h.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RColorRGBA.h"
#include "render/RFont.h"
#include "render/RSpriteTextFormat.h"

// One character run: [first, last] drawn with one family in one direction.
// Left-to-right runs hold their glyph entries in character order,
// right-to-left runs from the last character to the first (visual order).
struct RTextLayoutRun {
  uint32_t first = 0;
  uint32_t last = 0;
  RFont* family = nullptr;  // null: no available font has these characters
  bool rightToLeft = false;
  std::vector<RTextRunGlyph> glyphs;

  // A CR, LF or CR LF run: exactly one entry with glyph index 0.
  bool IsLineBreak() const { return glyphs.size() == 1 && glyphs[0].glyph == 0; }
};

// A glyph placed on a line; coordinates are relative to the line.
struct RTextGlyphPlacement {
  int32_t first = 0;  // the glyph's cluster
  int32_t last = 0;
  uint32_t glyphIndex = 0;  // 0 for a line-break placement
  float quadX = 0.0f;
  float quadY = 0.0f;
  float quadWidth = 0.0f;
  float quadHeight = 0.0f;
  float penX = 0.0f;  // pen position before the glyph
  const RFontGlyph* glyph = nullptr;
  RFont::RFontTTF* face = nullptr;
  bool rightToLeft = false;
  RColorRGBA colour{0, 0, 0, 255};

  bool IsLineBreak() const { return glyphIndex == 0; }
};

// An underline, strike-out or selection segment in line coordinates (x from
// the line's left edge before alignment, y from the line's top).
struct RTextDecoration {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
  RColorRGBA colour{0, 0, 0, 0};
  float thickness = 0.0f;
};

struct RTextLayoutLine {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  // The face whose descent fixes the line's baseline.
  RFont::RFontTTF* tallestFace = nullptr;
  std::deque<RTextGlyphPlacement> placements;  // visual order, left to right
  std::vector<RTextDecoration> underlines;
  std::vector<RTextDecoration> strikeOuts;
  std::vector<RTextDecoration> selections;
};

// A caret position: the line (by its first character) and the gap before
// placement `slot` in visual order (slot == placement count: after the last).
struct RTextCaretSlot {
  uint32_t line = 0;
  uint32_t slot = 0;
  bool operator==(const RTextCaretSlot&) const = default;
};

// A stretch of text over which no run map changes, with the format in
// effect over it (values at its position 0).
struct RTextFormatSegment {
  uint32_t start = 0;
  uint32_t end = 0;
  RSpriteTextFormat format;
};

class RTextLayoutBase {
 public:
  using RunKey = std::pair<uint32_t, uint32_t>;
  using RunMap = std::map<RunKey, RTextLayoutRun>;
  using LineMap = std::map<uint32_t, RTextLayoutLine>;

  // Dirty bits; kDirtyAll asks for a full relayout.
  static constexpr int32_t kDirtyUnderlines = 1;
  static constexpr int32_t kDirtyStrikeOuts = 2;
  static constexpr int32_t kDirtyTextColors = 4;
  static constexpr int32_t kDirtySelection = 8;
  static constexpr int32_t kDirtyAlignment = 0x10;
  static constexpr int32_t kDirtyAll = -1;
  // A wrap width that never wraps.
  static constexpr float kNoWrap = 1e8f;

  std::u16string sText;
  RSpriteTextFormat format;
  bool bBreakAnywhere = false;
  LineMap mpLines;
  RunMap mpRuns;
  int32_t iDirty = 0;

  RTextLayoutBase() = default;
  RTextLayoutBase(const RTextLayoutBase& other) = default;
  // Copies text, format, break flag, lines, runs and dirty bits.
  RTextLayoutBase& operator=(const RTextLayoutBase& other);
  virtual ~RTextLayoutBase() = default;

  // ---- Virtual operations, in slot order ----
  virtual float GetWidth() const = 0;
  virtual float GetHeight() const = 0;
  virtual void SetBoldRange(bool value, uint32_t start, uint32_t count);
  virtual bool SetBold(bool value);
  virtual void SetItalicRange(bool value, uint32_t start, uint32_t count);
  virtual bool SetItalic(bool value);
  virtual void SetUnderlineRange(bool value, uint32_t start, uint32_t count);
  virtual bool SetUnderline(bool value);
  virtual void SetStrikeOutRange(bool value, uint32_t start, uint32_t count);
  virtual bool SetStrikeOut(bool value);
  virtual void SetTextHeightRange(float height, uint32_t start, uint32_t count);
  virtual bool SetTextHeight(float height);
  virtual void SetTextColorRange(const RColorRGBA& colour, uint32_t start, uint32_t count);
  virtual bool SetTextColor(const RColorRGBA& colour);
  virtual void SetSelectionColorRange(const RColorRGBA& colour, uint32_t start, uint32_t count);
  virtual bool SetSelectionColor(const RColorRGBA& colour);
  virtual void SetFontRange(const std::u16string& name, uint32_t start, uint32_t count);
  virtual void SetFont(const std::u16string& name);
  virtual void SetAlignment(int32_t alignment);
  virtual void SetFormat(const RSpriteTextFormat& newFormat);
  virtual bool ApplyFormatRange(const RSpriteTextFormat& source, uint32_t start, uint32_t count);
  virtual void SetBreakAnywhere(bool value);
  // False (and nothing else) when the text is unchanged.
  virtual bool SetText(const std::u16string& text);
  virtual void AppendText(const std::u16string& text);
  virtual void InsertText(const std::u16string& text, uint32_t pos);
  virtual void TruncateText(uint32_t pos);
  virtual void DeleteText(uint32_t start, uint32_t count);
  virtual void SetTextAndFormat(const std::u16string& text, const RSpriteTextFormat& newFormat);
  virtual bool Update(bool force) = 0;
  // Keeping the format's runs in step with text edits.
  virtual void ResetRuns() = 0;
  virtual void TruncateRuns(uint32_t pos) = 0;
  virtual void DeleteRuns(uint32_t start, uint32_t count) = 0;
  virtual void InsertRuns(uint32_t pos, uint32_t count) = 0;  // also called ShiftRuns
  // Rebuilds the lines from the one holding `from`; answers the first
  // character of the first rebuilt line.
  virtual uint32_t LayoutLines(uint32_t from) = 0;
  // Builds the next line; advances the run position, the glyph entry and
  // the line direction (0 undecided, 1 left-to-right, 2 right-to-left).
  virtual void BreakLine(RunMap::iterator& run, int64_t& glyph, int32_t& direction) = 0;
  // The decoration passes, from the line with the key `firstLine` on.
  virtual void RebuildUnderlines(uint32_t firstLine) = 0;
  virtual void RebuildStrikeOuts(uint32_t firstLine) = 0;
  virtual void RebuildSelection(uint32_t firstLine) = 0;
  virtual void RebuildTextColors(uint32_t firstLine) = 0;  // also called RebuildColors
  virtual void RealignLines(uint32_t firstLine) = 0;

  // Paragraph-wide; no dirty bit.
  void SetSignificance(int32_t significance);

  // ---- Relayout (RTextLayoutBase.cpp) ----
  // False when nothing is dirty; otherwise relayouts what the bits ask for,
  // clears them and answers true.
  bool ProcessDirty(uint32_t fromChar);

  // ---- Runs: fallback, itemisation, shaping (RTextLayoutRuns.cpp) ----
  // Writes font fallback for [first, last) into the format's font runs.
  void RebuildRuns(uint32_t first, uint32_t last);
  void ItemizeRuns(uint32_t start);
  void ShapeRuns(uint32_t from);
  void MergeRunWithPrevious(uint32_t pos);
  // The neighbours' context rule for a neutral character; `start` itself is
  // never examined.
  bool IsRtlInContext(uint32_t p, uint32_t start, const RFont* family) const;
  static bool IsDigitChar(char16_t c);
  uint32_t FallbackRangeEnd(uint32_t p, uint32_t last, RFont* fallback, RFont* current) const;
  static std::u16string FindFallbackFontName(uint32_t c);

  // ---- Queries ----
  RunMap::iterator FindRunAt(uint32_t pos);
  RunMap::const_iterator FindRunAt(uint32_t pos) const;
  LineMap::iterator FindLineAt(uint32_t pos);
  LineMap::const_iterator FindLineAt(uint32_t pos) const;
  // "LiberationSans" when the font run is empty.
  std::u16string GetFontNameAt(uint32_t pos) const;
  int32_t Find(const std::u16string& what, uint32_t from, bool caseSensitive,
               bool forward) const;
  bool UsesCjkFont() const;
  bool UsesShapedFont() const;
  const RTextLayoutLine* GetFirstLine() const;
  // The distance from a line's top to its baseline.
  static float GetBaseline(const RTextLayoutLine& line);
  // The format segments of the whole text (none for an empty text).
  void GetFormatSegments(std::vector<RTextFormatSegment>& out) const;
  bool IsRtlParagraphAt(uint32_t pos) const;

  // ---- Lines (RTextLayoutLines.cpp) ----
  uint32_t LayoutLinesFrom(uint32_t from, float lineSpacing);
  void BreakNextLine(RunMap::iterator& run, int64_t& glyph, int32_t& direction,
                     float wrapWidth);
  void PositionLineGlyphs(RTextLayoutLine& line) const;
  void AlignLines(uint32_t firstLine, float contentWidth);
  static int64_t GlyphIndexOf(const RTextLayoutRun& run, uint32_t pos);
  static bool IsBreakChar(char16_t c);

  // ---- Caret and hit testing (RTextLayoutCaret.cpp) ----
  RTextCaretSlot GetCaretSlot(uint32_t pos) const;
  uint32_t GetCharIndexAt(const RTextCaretSlot& slot) const;
  uint32_t CharIndexAtSlot(const RTextLayoutLine& line, uint32_t lineFirst, uint32_t slot,
                           bool rightToLeftParagraph) const;
  float GetCaretX(uint32_t lineFirst, uint32_t slot, float width) const;
  RTextCaretSlot HitTest(float x, float y) const;
  uint32_t HitTestLine(float x, const RTextLayoutLine& line) const;
  uint32_t NextClusterBoundary(uint32_t pos) const;
  uint32_t PrevClusterBoundary(uint32_t pos) const;

  // ---- Decoration passes (RTextLayoutDecorations.cpp) ----
  // wholeLine: the single-line form, one segment per line from the values
  // at 0; otherwise one segment per stretch of a run.
  void RebuildUnderlinesPass(uint32_t firstLine, bool wholeLine);
  void RebuildStrikeOutsPass(uint32_t firstLine, bool wholeLine);
  void RebuildSelectionPass(uint32_t firstLine, bool wholeLine);
  void RebuildTextColorsPass(uint32_t firstLine, bool wholeLine);

  // ---- HTML (RTextLayoutHtml.cpp) ----
  // Nested b, i, u, s elements per format segment, without CR or LF.
  std::u16string GetHtml() const;

 protected:
  // The range rule over [start, start + count), or the from rule at start
  // when the range reaches the end; sets `bits` when the map changed.
  template <typename T>
  void SetRangeOrFrom(RRunMap<T>& map, const T& value, uint32_t start, uint32_t count,
                      const T& def, int32_t bits);
  template <typename T>
  bool SetWhole(RRunMap<T>& map, const T& value, int32_t bits);
  void MarkDirty(int32_t bits) { iDirty |= bits; }

  // Line-breaking helpers (RTextLayoutLines.cpp).
  void AddPlacement(RTextLayoutLine& line, const RTextLayoutRun& run, const RTextRunGlyph& e,
                    int32_t direction) const;
  void AdvanceRun(RunMap::iterator& run, int64_t& glyph);
  bool BreakLtrRun(RTextLayoutLine& line, RunMap::iterator& run, int64_t& glyph,
                   int32_t direction, float wrapWidth);
  bool BreakRtlRun(RTextLayoutLine& line, RunMap::iterator& run, int64_t& glyph,
                   int32_t direction, float wrapWidth);
  void StoreEmptyLine(uint32_t key, uint32_t formatPos, float y);
  RFont::RFontTTF* FaceAt(const RFont* family, uint32_t pos) const;
  RFont* FamilyAt(uint32_t pos) const;
  RFont* FamilyForChar(uint32_t p, RFont* ownFamily) const;

 private:
  // The face FaceAt found last and the characters [from, to) over which
  // bold and italic stay as they were; forgotten at every line layout.
  struct FaceMemo {
    const RFont* family = nullptr;
    uint32_t from = 1;
    uint32_t to = 0;
    RFont::RFontTTF* face = nullptr;
  };
  mutable FaceMemo m_faceMemo;
};
