#pragma once
// How one text is formatted: character properties as run maps keyed by
// character position (UTF-16 code units) and paragraph properties as a run
// map of paragraph records. A plain value: copied and moved freely, used by
// one thread at a time. The text itself is not part of it.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "foundation/RColorRGBA.h"
#include "render/RRunMap.h"

class RXMLTag;
class RXMLOut;

struct RParagraphFormat {
  int32_t alignment = 1;  // 0 left, 1 centred, 2 right
  int32_t significance = 0;
  bool rtl = false;

  bool operator==(const RParagraphFormat&) const = default;
  bool NotEqual(const RParagraphFormat& other) const { return !(*this == other); }
};

inline bool SetRunParagraph(RRunMap<RParagraphFormat>& map, const RParagraphFormat& value,
                            uint32_t start, uint32_t length, const RParagraphFormat& def) {
  return SetRunRange(map, value, start, length, def);
}

class RSpriteTextFormat {
 public:
  static constexpr RColorRGBA kNoColor{0, 0, 0, 0};
  static constexpr RColorRGBA kDefaultTextColor{0, 0, 0, 254};
  static constexpr float kDefaultTextHeight = 23.0f;
  // The family an empty font name stands for.
  static const std::u16string& DefaultFontName();

  RRunMap<bool> mpBold;
  RRunMap<bool> mpItalic;
  RRunMap<bool> mpUnderline;
  RRunMap<bool> mpStrikeOut;
  RRunMap<float> mpTextHeight;
  RRunMap<RColorRGBA> mpTextColor;
  RRunMap<RColorRGBA> mpSelectionColor;
  RRunMap<std::u16string> mpTextFont;
  RRunMap<std::u16string> mpHyperlink;
  RRunMap<RParagraphFormat> mpParagraph;
  // Bits the text controls give meaning to; this record only keeps them.
  uint64_t uUserChanges = 0;
  // True while the heights are in DPI-scaled pixels.
  bool bDpiScaled = false;
  RColorRGBA cDefaultTextColor = kDefaultTextColor;
  float fDefaultTextHeight = kDefaultTextHeight;

  RSpriteTextFormat() = default;
  RSpriteTextFormat(const RSpriteTextFormat&) = default;
  RSpriteTextFormat& operator=(const RSpriteTextFormat&) = default;
  // Takes the maps (the source keeps empty ones) and copies the scalars.
  RSpriteTextFormat(RSpriteTextFormat&& other) noexcept;
  RSpriteTextFormat& operator=(RSpriteTextFormat&& other) noexcept { return MoveFrom(other); }
  ~RSpriteTextFormat() = default;

  // Takes over the other's maps and copies its scalars; no-op on itself.
  RSpriteTextFormat& MoveFrom(RSpriteTextFormat& other);
  // The ten maps entry by entry; scalar fields are not compared.
  bool Equals(const RSpriteTextFormat& other) const;
  // Empties the maps; scalars stay.
  void Clear();

  // ---- Setters (true when a map changed) ----
  bool SetBold(bool value, uint32_t start, uint32_t length);
  bool SetItalic(bool value, uint32_t start, uint32_t length);
  bool SetUnderline(bool value, uint32_t start, uint32_t length);
  bool SetStrikeOut(bool value, uint32_t start, uint32_t length);
  bool SetTextColor(const RColorRGBA& color, uint32_t start, uint32_t length);
  bool SetTextHeight(float height, uint32_t start, uint32_t length);
  bool SetTextHeightFrom(float height, uint32_t start);
  bool SetFont(const std::u16string& name, uint32_t start, uint32_t length);
  // The font map over [start, start + count), the default family outside.
  bool SetFontRange(const std::u16string& name, uint32_t start, uint32_t count);
  // Paragraph-wide: every paragraph gets the value.
  bool SetAlignment(int32_t alignment);
  bool SetSignificance(int32_t significance);
  void SetStyle(uint32_t start, uint32_t length, bool bold, bool italic, bool underline,
                bool strikeOut, const RColorRGBA& textColor, const RColorRGBA& selectionColor,
                float height, const std::u16string& font, int32_t alignment);
  // Each map's default as an explicit entry over [0, 1).
  bool ApplyDefaultsAtStart();

  // ---- Copying runs from another format (keys relative to start) ----
  // A length of 0 copies to the end. Unless copyFirstParagraph, the
  // paragraph the range starts in keeps its own format.
  bool ApplyRange(const RSpriteTextFormat* source, uint32_t start, uint32_t length,
                  bool copyFirstParagraph);
  bool ApplyFrom(const RSpriteTextFormat* source, uint32_t start, bool copyFirstParagraph);
  // [start, start + length) as a new format relative to start.
  RSpriteTextFormat ExtractRange(uint32_t start, uint32_t length) const;

  // ---- Following the text ----
  void InsertRange(uint32_t pos, uint32_t count);
  void DeleteRange(uint32_t start, uint32_t count);
  // Drops every entry above pos.
  void TruncateRuns(uint32_t pos);

  // ---- Reading ----
  // Positions in [start, start + length) where a character property changes.
  void CollectRunStarts(uint32_t start, uint32_t length, std::set<uint32_t>& out) const;
  // One single-character format per position.
  void SplitAtRunStarts(const std::set<uint32_t>& starts,
                        std::map<uint32_t, RSpriteTextFormat>& out) const;
  // Clears target, then gives it one run at 0 of each character property
  // in effect at pos (defaults where none; the hyperlink only when set).
  void GetFormatAt(RSpriteTextFormat& target, uint32_t pos) const;
  RParagraphFormat GetParagraphAt(uint32_t pos) const;
  float GetTextHeightAt(uint32_t pos) const;
  float GetTextHeightAt(uint32_t pos, int64_t& next) const;
  bool HasSeveralRuns() const;
  // Every font name of the font runs; withStyles adds the four face names
  // per run instead.
  void CollectFontNames(std::set<std::u16string>& out, bool withStyles) const;

  // ---- Heights and colours ----
  // Idempotent through bDpiScaled.
  void ScaleTextHeightsForDpi();
  void UnscaleTextHeightsForDpi();
  void SetTextColorAlpha(const RColorRGBA& color, uint8_t alpha);
  // An alpha filter of 0 matches every run.
  void ReplaceTextColors(const RColorRGBA& color, uint8_t alphaFilter, bool alsoDefault);

  // ---- Paragraph direction ----
  // Only the first character of a paragraph decides its direction.
  void DetectRtl(uint32_t start, uint32_t end, const std::u16string& text);
  void DetectRtlParagraphs(uint32_t start, uint32_t end, const std::u16string& text);

  // ---- XML form (RSpriteTextFormatXml.cpp) ----
  // A new "RSpriteTextFormat" element owned by the caller.
  RXMLTag* SaveXml() const;
  // The same element into `out`.
  void WriteXml(RXMLOut& out) const;
  // Reads on top of what this format holds; nothing is cleared first.
  bool LoadXml(const RXMLTag* tag);
};
