#pragma once
// ThemeLevelStyle: one built-in map theme - a dark flag, six colours,
// switches, the layout and direction of top-level nodes, and eighteen
// per-level lists (level 0 is a top-level node). A per-level list gives the
// entry at the level, the last entry for deeper levels; an empty list means
// the theme prescribes nothing there and the reader keeps its own value.
// The four line lists are read at level - 1, as a line belongs to the node
// it leads to. The styles' theme table fills the records; the document and
// its nodes hold them by value (copy and Assign deep-copy every list, move
// takes the lists over).
//
// The theme table's own text names some fields otherwise: cBackground is
// cMapBackground, bFilledNodes bBoxedNodes, bFrameOverFill bFrameOnTop,
// eRootSubNodeLayout eThemeLayout, eRootLayoutDirection
// eThemeLayoutDirection, bAllowPaletteChoice bPaletteChoice,
// bAllowDirectionChoice bSetsLayout, vecShowFill/Frame/Shadow
// vecFill/Frame/Shadow, vecTitleFont vecFontName, vecTitleBold vecBold,
// vecTitleItalic vecItalic. The document reads cBackground as the notes
// colour and cTitleText as the text colour of new text.
//
// Pure values: any thread that owns the record; nothing fails, and no
// lookup reads outside a list.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/RColorRGBA.h"

struct ThemeLevelStyle {
  ThemeLevelStyle();
  ThemeLevelStyle(bool darkTheme, RColorRGBA background, RColorRGBA titleText,
                  RColorRGBA bodyText, RColorRGBA shadow, RColorRGBA fillTint,
                  RColorRGBA frameTint, bool filledNodes, bool frameOverFill, bool shadows,
                  int32_t rootSubNodeLayout, int32_t rootLayoutDirection,
                  bool allowPaletteChoice, bool allowDirectionChoice,
                  std::vector<std::u16string> paletteNames);
  ThemeLevelStyle(bool darkTheme, RColorRGBA background, RColorRGBA titleText,
                  RColorRGBA bodyText, RColorRGBA shadow, RColorRGBA fillTint,
                  RColorRGBA frameTint, bool filledNodes, bool frameOverFill, bool shadows,
                  int32_t rootSubNodeLayout, int32_t rootLayoutDirection,
                  bool allowPaletteChoice, bool allowDirectionChoice,
                  std::vector<std::u16string> paletteNames, std::vector<int32_t> nodeShape,
                  std::vector<float> shapeAspectRatio, std::vector<bool> showFill,
                  std::vector<bool> showFrame, std::vector<bool> showShadow,
                  std::vector<float> frameThickness, std::vector<RColorRGBA> fillColor,
                  std::vector<RColorRGBA> frameColor, std::vector<RColorRGBA> textColor,
                  std::vector<std::u16string> titleFont, std::vector<bool> titleBold,
                  std::vector<bool> titleItalic, std::vector<float> titleTextHeight,
                  std::vector<int32_t> lineType, std::vector<RColorRGBA> lineColor,
                  std::vector<float> lineWidth, std::vector<int32_t> lineStyle);
  ThemeLevelStyle(const ThemeLevelStyle&) = default;
  ThemeLevelStyle(ThemeLevelStyle&&) noexcept = default;
  ThemeLevelStyle& operator=(const ThemeLevelStyle& other) { return Assign(other); }
  ThemeLevelStyle& operator=(ThemeLevelStyle&&) noexcept = default;
  ~ThemeLevelStyle() = default;

  ThemeLevelStyle& Assign(const ThemeLevelStyle& other);
  bool operator==(const ThemeLevelStyle&) const = default;

  // The fill, frame and shadow switches of a level: true for an empty list,
  // true where the level's own bit is set, else the last bit.
  static bool HasFillAtLevel(const ThemeLevelStyle& style, int level);
  static bool HasFrameAtLevel(const ThemeLevelStyle& style, int level);
  static bool HasShadowAtLevel(const ThemeLevelStyle& style, int level);

  // A level's fill and frame: the level lists' entries (tinted by
  // cFrameTint when asked) when the theme has them and the level is not
  // negative, else derived from the given palette colours by the theme's
  // dark, filled and frame-over-fill rules (lightRules forces the light
  // ones). Theme 2 prefers the fill as its one colour.
  static void GetLevelColors(int themeId, const ThemeLevelStyle& style, RColorRGBA& fill,
                             RColorRGBA& frame, bool lightRules, int level, bool tint);

  bool bDarkTheme = false;
  RColorRGBA cBackground;
  RColorRGBA cTitleText;
  RColorRGBA cBodyText;
  RColorRGBA cShadow;
  RColorRGBA cFillTint;
  RColorRGBA cFrameTint;
  bool bFilledNodes = true;
  bool bFrameOverFill = true;
  bool bShadows = true;
  int32_t eRootSubNodeLayout = -1;
  int32_t eRootLayoutDirection = -1;
  bool bAllowPaletteChoice = true;
  bool bAllowDirectionChoice = false;
  std::vector<std::u16string> vecPaletteNames;
  std::vector<int32_t> vecNodeShape;
  std::vector<float> vecShapeAspectRatio;
  std::vector<bool> vecShowFill;
  std::vector<bool> vecShowFrame;
  std::vector<bool> vecShowShadow;
  std::vector<float> vecFrameThickness;
  std::vector<RColorRGBA> vecFillColor;
  std::vector<RColorRGBA> vecFrameColor;
  std::vector<RColorRGBA> vecTextColor;
  std::vector<std::u16string> vecTitleFont;
  std::vector<bool> vecTitleBold;
  std::vector<bool> vecTitleItalic;
  std::vector<float> vecTitleTextHeight;
  std::vector<int32_t> vecLineType;
  std::vector<RColorRGBA> vecLineColor;
  std::vector<float> vecLineWidth;
  std::vector<int32_t> vecLineStyle;
};

// Per-level lookups: an empty list leaves value as it was; otherwise it
// becomes the entry for the level, the last entry for deeper levels. The
// line lookups take the level of the node the line leads to and read
// level - 1; a level below 1 (no line) leaves value as it was.
void GetPerLevelValue(const ThemeLevelStyle& style, float& frameThickness, int level);
void GetPerLevelLineType(const ThemeLevelStyle& style, int32_t& type, int level);
void GetPerLevelLineColor(const ThemeLevelStyle& style, RColorRGBA& colour, int level);
void GetPerLevelLineWidth(const ThemeLevelStyle& style, float& width, int level);
void GetLevelTitleTextHeight(const ThemeLevelStyle& style, float& height, int level);

// Each of r, g, b becomes trunc(a / 255 x b / 255 x 255) in single
// precision; alpha is a's.
RColorRGBA MultiplyColors(const RColorRGBA& a, const RColorRGBA& b);

// Title and body colours of a level: the level's text colour when listed,
// else the theme's on a filled node, else the theme's when it contrasts
// with the canvas background and black or white with alpha 254 when not.
void GetLevelTextColors(const ThemeLevelStyle& style, const RColorRGBA& background,
                        RColorRGBA& title, RColorRGBA& body, int level, bool filled);
