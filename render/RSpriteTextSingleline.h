#pragma once
// RSpriteTextSingleline: the sprite that shows one line of formatted text
// (buttons, labels, list rows). It owns a single-line render layout whose
// origin follows the sprite's position, forwards the text properties to it,
// draws the laid-out glyphs from the font module's glyph pages and writes
// the line into SVG and PDF documents. Text that a PDF font cannot show
// (right-to-left, shaped or otherwise unencodable text) goes into the PDF as
// an image rendered off screen (RenderToBitmap).
//
// The drawn line's quads live in a range of the shared vertex arena
// (RVertexArena), not in a buffer object of the sprite's own; a line
// without decorations keeps no GPU record either, only a print of what its
// quads were built from, and builds them anew when that changes.
//
// Main thread only: every operation may reach OpenGL through drawing.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "render/RSprite.h"
#include "render/RTextLayoutKinds.h"

// A libharu font (HPDF_Font) for the sprites' PDF text, with the factor that
// turns a text height into the PDF font size.
struct RPdfTextFont {
  _HPDF_Dict_Rec* font = nullptr;
  float sizeFactor = 1.0f;
  // The font takes UTF-8 text (a TrueType font with the UTF-8 encoder);
  // otherwise the text must be encoded in the font's single-byte encoding.
  bool utf8 = false;
};

// Where the PDF text finds its fonts. The export's document wrapper (a
// layer above the renderer) registers itself for the image cache it hands to
// ExportPdf; without a registered source the text falls back to libharu's
// base-14 "Helvetica".
class RPdfFontSource {
 public:
  virtual ~RPdfFontSource() = default;
  // False when no font can be given for the family and style.
  virtual bool GetTextFont(const std::u16string& name, bool bold, bool italic,
                           RPdfTextFont& out) = 0;

  static void Register(const RPdfImageCache* cache, RPdfFontSource* source);
  // Only removes the entry when it is still `source`'s.
  static void Unregister(const RPdfImageCache* cache, const RPdfFontSource* source);
  static RPdfFontSource* Find(const RPdfImageCache* cache);
};

// The screen module's state that off-screen rendering changes and restores:
// the current screen rectangle, the viewport rectangle (both top, left,
// bottom, right) and the view size. The toolkit installs its accessors
// (InstallGuiCoreHooks: its screen rectangle, RGLCaps' viewport and view
// size); without them the state is RGLCaps' screen rectangle and view size.
struct RScreenState {
  RRectF screenRect;
  RRectF viewportRect;
  float viewWidth = 0;
  float viewHeight = 0;
};

class RScreenStateHooks {
 public:
  RScreenStateHooks() = delete;
  using GetFunction = RScreenState (*)();
  using SetFunction = void (*)(const RScreenState& state);
  // Both or neither; null restores the defaults.
  static void Install(GetFunction get, SetFunction set);
  static RScreenState Get();
  // Also hands the view height to RGLCaps (pixel read-back counts rows with
  // it) and refreshes the shaders' view units from the view size.
  static void Set(const RScreenState& state);
};

// The decoration sprites of a laid-out line, placed at the line's position:
// an anti-aliased line per underline and strike-out segment, a filled
// rectangle of the line's height per selection segment. The lists are
// replaced. CPU only; the sprites make their buffers when first drawn.
void BuildTextDecorationSprites(const RTextLayoutLine& line, std::vector<RSpritePath>& selections,
                                std::vector<RSpritePathAdvance>& underlines,
                                std::vector<RSpritePathAdvance>& strikeOuts);

class RSpriteTextSingleline : public RSprite {
 public:
  // Characters SetTextN keeps at most.
  static constexpr size_t kMaxTextN = 511;

  // Left-aligned (alignment 0) with the format's defaults.
  RSpriteTextSingleline();
  // As operator=: the copy builds its own GPU data.
  RSpriteTextSingleline(const RSpriteTextSingleline& other);
  // Copies the sprite part, then the layout's text, format, lines, runs and
  // origin; the GPU record starts empty.
  RSpriteTextSingleline& operator=(const RSpriteTextSingleline& other);
  ~RSpriteTextSingleline() override;

  bool IsTextSingleline() const override { return true; }
  // Something to draw: the text is not empty.
  bool HasTexture() const override;

  // The layout's line follows the position in every case.
  void SetPositionPoint(const RPointF& point) override;
  void SetPosition(float x, float y) override;
  void MoveBy(float dx, float dy) override;

  // The text up to its first zero character.
  void SetText(const std::u16string& text) override;
  std::u16string GetText() const override { return layout.sText; }
  // At most kMaxTextN characters of the count.
  void SetTextN(const char16_t* text, size_t count);
  void SetTextSize(float height) override { SetTextHeight(height); }
  void SetTextHeight(float height) override;
  // The line's height and width, laid out first.
  float GetTextHeight() const override;
  float GetTextWidth() override;
  void SetTextColor(const RColorRGBA& colour) override;
  // The colour at position 0 (the format's default colour without runs).
  const RColorRGBA& GetTextColor() const override;

  void Draw(const RRectF& origin, float scale) override;
  void ExportSvg(const RRectF& origin, float scale, RXMLTag* parent) override;
  void ExportPdf(const RRectF& origin, float scale, RPdfImageCache* cache, RPdfDoc* doc,
                 RPdfPage* page) override;

  // Draws the sprite s times enlarged into an off-screen buffer over the
  // background colour (its alpha byte is not used: the background stays
  // transparent) and returns the pixels as a new RGBA bitmap without
  // texture, owned by the caller. The size is the sprite's size times s,
  // truncated and made even. Null off the main thread, for a size below 2
  // pixels, or when the pixels cannot be read.
  RImg::RBitmap* RenderToBitmap(float scale, const RColorRGBA& background);

  // Nested b, i, u, s elements per format segment.
  std::u16string GetHtml() const { return layout.GetHtml(); }
  // A new "span" element (owned by the caller) with one styled "span" per
  // format segment; usedFonts collects every family named.
  RXMLTag* AppendHtml(bool useTextFonts, std::set<std::u16string>& usedFonts) const;

  // Laid out lazily: getters that need geometry update it first.
  mutable RTextRender1Line1Format layout;
  // What the quads in uVertexRange were built from, for a line without
  // decorations (0: not known; they are built anew at the next draw).
  uint64_t uQuadPrint = 0;

 protected:
  RSprite* CreateKindCopy() const override;

 private:
  // The first line of the laid-out text, or null.
  const RTextLayoutLine* FirstLine() const;
  // Lays the text out; a changed format first shares the whole-text runs
  // many lines hold alike (RSharedRunMaps). True when it laid out.
  bool LayOut() const;
  void DrawText(const RRectF& origin, float scale, uint8_t alpha);
  // Builds the line's quads through the layout's rebuild and keeps them in
  // this sprite's vertex arena range (uVertexRange) rather than in a buffer
  // of the record's own.
  void RebuildQuads(RTextGpuCache& cache);
  // A line without decorations: its quads built when anything they are
  // computed from changed, without the layout's record (which goes). False
  // for a line with decorations, which keeps the record.
  bool DrawLeanText(const RTextLayoutLine& line);
  void ExportDecorationsSvg(const RRectF& origin, float scale, uint8_t alpha, RXMLTag* parent);
  void ExportDecorationsPdf(const RRectF& origin, float scale, uint8_t alpha,
                            RPdfImageCache* cache, RPdfDoc* doc, RPdfPage* page);
  void ExportSvgText(const RRectF& origin, float scale, uint8_t alpha, RXMLTag* parent);
  bool ExportPdfImage(const RRectF& origin, float scale, RPdfDoc* doc, RPdfPage* page);
  void ExportPdfText(const RRectF& origin, float scale, uint8_t alpha, RPdfImageCache* cache,
                     RPdfDoc* doc, RPdfPage* page);
};
