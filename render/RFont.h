#pragma once
// Font families and faces. A family (`RFont`) has four faces: regular,
// bold, italic and bold-italic. A face (`RFont::RFontTTF`) holds one
// TrueType or OpenType file in memory, answers glyph indices, kerning and
// (for complex scripts) shaping, and rasterises its glyphs into alpha pages
// at one fixed pixel height (RGlyphPage.h). A bold or italic face without
// a file of its own is synthetic: it borrows the regular face's data and
// thickens or slants its glyphs.
//
// Families live in a process-wide map by name, filled once at start-up
// from the embedded fonts and the downloadable ones. Every face operation
// holds the application lock "RInput::mtx" for its whole run, so faces may
// be used from worker threads (measuring) as well as from the main thread.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RColorRGBA.h"
#include "foundation/RUndoRedoData.h"
#include "render/RGlyphPage.h"
#include "render/RKerning.h"

struct stbtt_fontinfo;
struct hb_font_t;

// One shaped glyph of a run: the glyph and the inclusive range of the
// characters (in the caller's numbering) its cluster covers.
struct RTextRunGlyph {
  uint32_t glyph = 0;
  int32_t first = 0;
  int32_t last = 0;
  bool operator==(const RTextRunGlyph&) const = default;
};

class RFont {
 public:
  class RFontTTF;
  class RFontStyleInfo;

  static constexpr char16_t kDefaultFamily[] = u"LiberationSans";

  // The faces' files are folder + "/" + name + "Regular." + extension, and
  // likewise "Bold.", "Italic." and "BoldItalic.".
  RFont(const std::u16string& name, const std::u16string& folder,
        const std::u16string& extension);
  ~RFont();
  RFont(const RFont&) = delete;
  RFont& operator=(const RFont&) = delete;

  const std::u16string& GetName() const { return m_name; }
  // Bold and italic give bold-italic, bold alone bold, italic alone italic.
  RFontTTF* GetFace(bool bold, bool italic) const;
  // Loads each face that is not loaded yet: regular, bold, italic,
  // bold-italic.
  void LoadFaces();
  // Releases the page textures of the bold-italic, italic, bold and
  // regular faces.
  void ReleaseTextures();

  // ---- The font map ----
  // Builds the map from the embedded "Fonts/FNT/" fonts and the
  // downloadable ones; the root folder only names the call in the log.
  static bool EnumerateFonts(const std::u16string& rootFolder);
  // The family registered under exactly that name, or null.
  static RFont* Find(const std::u16string& name);
  // A face of the family, of "LiberationSans" when the name is unknown,
  // null when that is missing too.
  static RFontTTF* GetFontFace(const std::u16string& name, bool bold, bool italic);
  static RFontTTF* GetDefaultFontFace();
  // The "LiberationSans" family, or null.
  static RFont* GetDefaultFamily();
  // Strips a leading "FNT/" or "TTF/" and a style suffix, then loads the
  // family's missing faces; false for an unknown family.
  static bool EnsureFamilyLoaded(const std::u16string& name);
  // The family (named as for EnsureFamilyLoaded) exists and its regular,
  // bold, italic and bold-italic faces all report loaded.
  static bool AreAllFacesLoaded(const std::u16string& name);
  // Releases every family's textures, destroys the families and empties
  // the map.
  static bool DeleteAllFamilies();
  static const std::map<std::u16string, std::unique_ptr<RFont>>& GetFamilies();

  // ---- Fallback families per Unicode range ----
  static void InitFallbackRanges();
  // The family that serves the code point's range, or "". Valid until the
  // ranges are set up again.
  static const std::u16string& GetFallbackFamilyName(uint32_t codePoint);
  // The family that draws a character of a run, always judged on regular
  // faces: the run's own family ("LiberationSans" when empty or unknown),
  // then "LiberationSans", then the range's fallback family; each only when
  // its face loads and has a glyph for the character. Null when none does.
  static RFont* FindFamilyForChar(uint32_t codePoint, const std::u16string& runFamily);

 private:
  std::u16string m_name;
  // Destroyed bold-italic first, regular last: the others point to it.
  std::unique_ptr<RFontTTF> m_regular;
  std::unique_ptr<RFontTTF> m_bold;
  std::unique_ptr<RFontTTF> m_italic;
  std::unique_ptr<RFontTTF> m_boldItalic;
};

class RFont::RFontTTF {
 public:
  // A bold or italic face becomes synthetic when neither an embedded file
  // nor a download exists for its path.
  RFontTTF(const std::u16string& path, bool bold, bool italic, RFontTTF* regularFace,
           bool needsShaping, bool rightToLeft, float resolution);
  ~RFontTTF();
  RFontTTF(const RFontTTF&) = delete;
  RFontTTF& operator=(const RFontTTF&) = delete;

  // Loads the face; true when it is loaded afterwards. A downloadable face
  // whose file is missing asks for its download and stays unloaded.
  bool _LoadInfo();

  // 0 for code 0, an unloaded face or a character the font lacks.
  int32_t GetGlyphIndex(uint32_t code);
  // Pixels, already rounded; 0 for an unknown pair.
  float GetKerning(int32_t left, int32_t right);
  // Shapes a text whose first character has the index runStart and whose
  // last has runEnd. Appends one record per glyph, in ascending character
  // order, or descending when asked. Faces without a shaping font append
  // nothing.
  void ShapeText(const std::u16string& text, std::vector<RTextRunGlyph>& records,
                 int32_t runStart, int32_t runEnd, bool descending);
  // Whether ShapeText answers a text shaped before from what the shaper
  // said then (on by default; the answers are the same either way).
  static void SetShapeCacheEnabled(bool enabled);

  // ---- The same answers for a caller that holds the application lock ----
  // GetGlyphIndex, GetGlyphForChar, GetGlyphByIndex and GetKerning, read
  // from the face's tables without taking the lock again; what the tables
  // do not hold yet goes the locked way (which fills them). Text layout
  // asks these for every character it lays out.
  int32_t GlyphIndexHeld(uint32_t code);
  const RFontGlyph* GlyphForCharHeld(uint32_t code);
  const RFontGlyph* GlyphByIndexHeld(int32_t index);
  float KerningHeld(int32_t left, int32_t right) const;

  // ---- Glyph pages (RGlyphPage.cpp) ----
  // The glyph record of a character, its page measured when needed. Null for
  // an unloaded face or a character without one; the shared all-zero
  // record for a line feed or carriage return the font lacks.
  const RFontGlyph* GetGlyphForChar(uint32_t code);
  const RFontGlyph* GetGlyphByIndex(int32_t index);
  // Draws and uploads the glyph's page when needed; true when it can be
  // drawn. Off the main thread the upload waits for the frame tick: call
  // it there without holding the application lock.
  bool EnsureGlyphPageTexture(int32_t index);
  // The block's page; null when it has none.
  const RFontGlyphPage* GetGlyphPage(int32_t block);
  // The block's glyph records and its page's size: the pixels are drawn
  // only for an upload (DrawGlyphPage), so that text laid out and never
  // drawn (most of a map's titles) holds no page pictures.
  bool BuildGlyphPage(int32_t block);
  // The page with its pixels, drawn when it has neither them nor its
  // texture (nor a worker's upload pending); true when it holds pixels.
  bool DrawGlyphPage(int32_t block);
  bool UploadGlyphPage(int32_t block);
  // Deletes every page texture; the pages come back at their next use.
  void ReleaseTextures();

  const std::u16string& GetPath() const { return m_path; }
  bool IsLoaded() const;
  bool IsSynthetic() const { return m_synthetic; }
  bool NeedsShaping() const { return m_needsShaping; }
  bool IsRightToLeft() const { return m_rightToLeft; }
  bool HasShapingFont() const;
  float GetResolution() const { return m_resolution; }
  float GetBoldStrength() const { return m_boldStrength; }
  float GetItalicShear() const { return m_italicShear; }
  float GetScale() const;
  float GetAscent() const;

 private:
  int32_t GlyphIndexLocked(uint32_t code);
  const RFontGlyph* FindGlyphLocked(int32_t index) const;
  void StoreGlyph(const RFontGlyph& glyph);
  bool LoadSynthetic();
  // The font file's bytes: an embedded font's where the program holds them
  // (`owned` stays empty), a downloaded one's read into `owned`.
  bool ReadFontData(std::unique_ptr<uint8_t[]>& owned, const uint8_t*& data, uint64_t& size);
  bool ReadDownloadedFont(std::unique_ptr<uint8_t[]>& data, uint64_t& size);
  void CreateShapingFont(int32_t faceIndex);
  // draw: the pixels too.
  bool BuildPage(int32_t block, bool draw);
  void MeasureSlots(int32_t block, std::vector<RGlyphSlot>& slots);
  void DrawSlot(const RGlyphSlot& slot, RFontGlyphPage& page, bool embolden, bool shear);
  void StoreSlotRecord(const RGlyphSlot& slot, int32_t block, bool embolden);
  bool UploadFromWorker(int32_t block);

  std::u16string m_path;
  float m_resolution = 0.0f;
  float m_boldStrength = 0.0f;
  float m_italicShear = 0.0f;
  RFontTTF* m_regularFace = nullptr;  // set for a synthetic face only
  bool m_synthetic = false;
  std::unique_ptr<stbtt_fontinfo> m_info;
  hb_font_t* m_shapingFont = nullptr;
  // What the shaper answered for texts shaped before (RFontTTF.cpp); made
  // at the first shaping.
  struct ShapeCache;
  std::unique_ptr<ShapeCache> m_shapeCache;
  bool m_needsShaping = false;
  // Glyph indices by character, misses too: blocks of 256 characters of
  // the Basic Multilingual Plane (-1 = not looked up yet), a map above it.
  std::vector<std::unique_ptr<int32_t[]>> m_glyphIndexBlocks;
  // GetGlyphForChar's answers that are records, by character, in blocks of
  // 256 characters of the Basic Multilingual Plane (null: not asked yet, or
  // no record); filled by GlyphForCharHeld.
  std::vector<std::unique_ptr<const RFontGlyph*[]>> m_charGlyphBlocks;
  const RFontGlyph* CharGlyphSlow(uint32_t code);
  std::map<uint32_t, int32_t> m_glyphIndexCache;
  // The records, and a direct lookup into them by glyph index.
  std::map<int32_t, RFontGlyph> m_glyphs;
  std::vector<const RFontGlyph*> m_glyphLookup;
  std::map<int32_t, RFontGlyphPage> m_pages;
  // Kerning pairs by KerningKey in an open-addressed table of a power of
  // two slots, at most half of them used (key 0, a pair no lookup asks
  // for, marks a free slot); empty for a face without pairs.
  struct KernSlot {
    uint32_t key;
    float value;
  };
  std::vector<KernSlot> m_kernSlots;
  // Which glyphs begin and which end some pair, one bit per 16-bit half of
  // a key below m_kernHalves (the left halves' bits, then the right
  // halves'): most glyph pairs of a line are answered 0 from these without
  // a search of the table.
  std::vector<uint64_t> m_kernSides;
  uint32_t m_kernHalves = 0;
  uint32_t m_kernShift = 32;  // 32 - log2(slots)
  static uint32_t KernHash(uint32_t key, uint32_t shift) {
    return static_cast<uint32_t>(key * 2654435761u) >> shift;
  }
  void StoreKerning(const std::map<uint32_t, float>& pairs);
  // The whole font file: the embedded bytes in place, or a downloaded file
  // read whole into m_ownedData; a synthetic face points at its regular
  // face's.
  std::unique_ptr<uint8_t[]> m_ownedData;
  const uint8_t* m_fontData = nullptr;
  uint64_t m_fontSize = 0;
  float m_scale = 0.0f;
  float m_ascent = 0.0f;
  bool m_loaded = false;
  bool m_rightToLeft = false;
  uint64_t m_lastUploadTicket = 0;
};

inline int32_t RFont::RFontTTF::GlyphIndexHeld(uint32_t code) {
  const RFontTTF& source = m_synthetic ? *m_regularFace : *this;
  if (m_loaded && code != 0 && code < 0x10000 && !source.m_glyphIndexBlocks.empty()) {
    if (const int32_t* block = source.m_glyphIndexBlocks[code >> 8].get()) {
      const int32_t index = block[code & 0xff];
      if (index >= 0) return index;
    }
  }
  return GetGlyphIndex(code);
}

inline const RFontGlyph* RFont::RFontTTF::GlyphByIndexHeld(int32_t index) {
  if (m_loaded && index > 0 && static_cast<size_t>(index) < m_glyphLookup.size()) {
    if (const RFontGlyph* glyph = m_glyphLookup[static_cast<size_t>(index)]) return glyph;
  }
  return GetGlyphByIndex(index);
}

inline const RFontGlyph* RFont::RFontTTF::GlyphForCharHeld(uint32_t code) {
  // A record, once stored, stays while the face lives, and a face stays
  // loaded: a record found once is the answer from then on.
  if (code < 0x10000 && !m_charGlyphBlocks.empty()) {
    if (const RFontGlyph* const* block = m_charGlyphBlocks[code >> 8].get()) {
      if (const RFontGlyph* glyph = block[code & 0xff]) return glyph;
    }
  }
  return CharGlyphSlow(code);
}

inline float RFont::RFontTTF::KerningHeld(int32_t left, int32_t right) const {
  if (!m_loaded) return 0.0f;
  const RFontTTF& source = m_synthetic ? *m_regularFace : *this;
  if (!source.m_loaded || left == 0 || right == 0 || source.m_kernSlots.empty()) return 0.0f;
  const uint32_t key = KerningKey(static_cast<uint32_t>(left), static_cast<uint32_t>(right));
  const uint32_t halves = source.m_kernHalves;
  const uint32_t leftHalf = key >> 16;
  const uint32_t rightHalf = key & 0xffffu;
  if (leftHalf >= halves || rightHalf >= halves) return 0.0f;
  const uint64_t* sides = source.m_kernSides.data();
  const uint32_t rightBit = rightHalf + halves;
  if (((sides[leftHalf >> 6] >> (leftHalf & 63)) & (sides[rightBit >> 6] >> (rightBit & 63)) & 1) ==
      0) {
    return 0.0f;
  }
  const uint32_t mask = static_cast<uint32_t>(source.m_kernSlots.size() - 1);
  for (uint32_t i = KernHash(key, source.m_kernShift);; i = (i + 1) & mask) {
    const KernSlot& slot = source.m_kernSlots[i];
    if (slot.key == key) return slot.value;
    if (slot.key == 0) return 0.0f;
  }
}

// A text's whole style, read and applied at once by controls.
class RFont::RFontStyleInfo : public RUndoRedoData {
 public:
  RFontStyleInfo() = default;
  RFontStyleInfo(RFontStyleInfo&& other) noexcept;
  ~RFontStyleInfo() override = default;

  std::u16string fontName = RFont::kDefaultFamily;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  RColorRGBA color{255, 255, 255, 254};
  int32_t alignment = 0;  // handed to a text layout's alignment setter
  float height = 20.0f;   // pixels
};

// Removes one trailing style word, the first that matches of "Regular",
// "BoldItalic", "Bold" and "Italic"; false when the name has none.
bool StripFontStyleSuffix(std::u16string& name);

// Direction class for paragraph direction detection: 0 neutral, 1
// left-to-right (digits included), 2 right-to-left. Inline: text layout
// asks it several times per character.
inline int32_t GetBidiClass(uint32_t c) {
  if (c < 0x80) {
    const bool letterOrDigit =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return letterOrDigit ? 1 : 0;
  }
  if (c >= 0x0590 && c <= 0x08FF) {
    if ((c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9)) return 1;
    if (c >= 0x066A && c <= 0x066C) return 0;
    return 2;
  }
  if ((c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) return 2;
  return 1;
}
