/*
 * Answers what a theme prescribes for a node or line at a given depth. The two long constructors
 * move whole lists into the record; after that the lookups only read it and write into the
 * caller's variables, so a caller passes in its own value and gets it back where the theme is
 * silent. List lookups go through Entry or Bit, which settle empty lists and levels beyond the
 * end. Where no colour list applies, colours are derived from the caller's palette colours by
 * comparing channel sums with brightness thresholds.
 */
#include "vevomap/document/ThemeLevelStyle.h"

#include <utility>

namespace {

constexpr RColorRGBA kBlack254{0, 0, 0, 254};
constexpr RColorRGBA kWhite254{255, 255, 255, 254};

// Brightness measure behind the thresholds below: 0 for black up to 765 for white. Alpha is left
// out, so transparency does not sway a choice.
int Sum(const RColorRGBA& c) { return c.r + c.g + c.b; }

// The entry for an index: the last one past the end; nothing for an empty
// list or a negative index.
template <typename T>
void Entry(const std::vector<T>& list, int index, T& value) {
  // The sign is tested before the cast: -1 as size_t would be huge and pick the last entry, giving
  // a top-level node (level 0, line index -1) a line value.
  if (list.empty() || index < 0) return;
  value = static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)]
                                                   : list.back();
}

bool Bit(const std::vector<bool>& bits, int level) {
  if (bits.empty()) return true;
  // A clear bit at the level does not settle the answer, the last bit does: {true, false} gives
  // true at level 0 and false from level 1 on, but {false, true} gives true at level 0 as well. A
  // negative level also takes the last bit.
  if (level >= 0 && static_cast<size_t>(level) < bits.size() && bits[static_cast<size_t>(level)])
    return true;
  return bits.back();
}

bool Between(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

// Only the colours need setting here; the switches come from the member initialisers. All lists
// stay empty, so the per-level value lookups change nothing and the fill, frame and shadow
// switches read true.
ThemeLevelStyle::ThemeLevelStyle()
    : cBackground(255, 255, 255, 255),
      cTitleText(kBlack254),
      cBodyText(kBlack254),
      cShadow(20, 20, 20, 254),
      cFillTint(kWhite254),
      cFrameTint(kWhite254) {}

ThemeLevelStyle::ThemeLevelStyle(bool darkTheme, RColorRGBA background, RColorRGBA titleText,
                                 RColorRGBA bodyText, RColorRGBA shadow, RColorRGBA fillTint,
                                 RColorRGBA frameTint, bool filledNodes, bool frameOverFill,
                                 bool shadows, int32_t rootSubNodeLayout,
                                 int32_t rootLayoutDirection, bool allowPaletteChoice,
                                 bool allowDirectionChoice,
                                 std::vector<std::u16string> paletteNames)
    : bDarkTheme(darkTheme),
      cBackground(background),
      cTitleText(titleText),
      cBodyText(bodyText),
      cShadow(shadow),
      cFillTint(fillTint),
      cFrameTint(frameTint),
      bFilledNodes(filledNodes),
      bFrameOverFill(frameOverFill),
      bShadows(shadows),
      eRootSubNodeLayout(rootSubNodeLayout),
      eRootLayoutDirection(rootLayoutDirection),
      bAllowPaletteChoice(allowPaletteChoice),
      bAllowDirectionChoice(allowDirectionChoice),
      vecPaletteNames(std::move(paletteNames)) {}

ThemeLevelStyle::ThemeLevelStyle(
    bool darkTheme, RColorRGBA background, RColorRGBA titleText, RColorRGBA bodyText,
    RColorRGBA shadow, RColorRGBA fillTint, RColorRGBA frameTint, bool filledNodes,
    bool frameOverFill, bool shadows, int32_t rootSubNodeLayout, int32_t rootLayoutDirection,
    bool allowPaletteChoice, bool allowDirectionChoice, std::vector<std::u16string> paletteNames,
    std::vector<int32_t> nodeShape, std::vector<float> shapeAspectRatio,
    std::vector<bool> showFill, std::vector<bool> showFrame, std::vector<bool> showShadow,
    std::vector<float> frameThickness, std::vector<RColorRGBA> fillColor,
    std::vector<RColorRGBA> frameColor, std::vector<RColorRGBA> textColor,
    std::vector<std::u16string> titleFont, std::vector<bool> titleBold,
    std::vector<bool> titleItalic, std::vector<float> titleTextHeight,
    std::vector<int32_t> lineType, std::vector<RColorRGBA> lineColor,
    std::vector<float> lineWidth, std::vector<int32_t> lineStyle)
    : ThemeLevelStyle(darkTheme, background, titleText, bodyText, shadow, fillTint, frameTint,
                      filledNodes, frameOverFill, shadows, rootSubNodeLayout,
                      rootLayoutDirection, allowPaletteChoice, allowDirectionChoice,
                      std::move(paletteNames)) {
  // The lists are matched by position, and several neighbours share a type (three bool lists,
  // three colour lists), so two swapped arguments would still compile.
  vecNodeShape = std::move(nodeShape);
  vecShapeAspectRatio = std::move(shapeAspectRatio);
  vecShowFill = std::move(showFill);
  vecShowFrame = std::move(showFrame);
  vecShowShadow = std::move(showShadow);
  vecFrameThickness = std::move(frameThickness);
  vecFillColor = std::move(fillColor);
  vecFrameColor = std::move(frameColor);
  vecTextColor = std::move(textColor);
  vecTitleFont = std::move(titleFont);
  vecTitleBold = std::move(titleBold);
  vecTitleItalic = std::move(titleItalic);
  vecTitleTextHeight = std::move(titleTextHeight);
  vecLineType = std::move(lineType);
  vecLineColor = std::move(lineColor);
  vecLineWidth = std::move(lineWidth);
  vecLineStyle = std::move(lineStyle);
}

ThemeLevelStyle& ThemeLevelStyle::Assign(const ThemeLevelStyle& other) {
  if (this == &other) return *this;
  // The copy is made first and then moved in by the noexcept move assignment, so an allocation
  // failure while copying leaves this record as it was. The std::move is essential: assigning an
  // lvalue would call Assign again without end.
  ThemeLevelStyle copy(other);
  *this = std::move(copy);
  return *this;
}

bool ThemeLevelStyle::HasFillAtLevel(const ThemeLevelStyle& style, int level) {
  return Bit(style.vecShowFill, level);
}

bool ThemeLevelStyle::HasFrameAtLevel(const ThemeLevelStyle& style, int level) {
  return Bit(style.vecShowFrame, level);
}

bool ThemeLevelStyle::HasShadowAtLevel(const ThemeLevelStyle& style, int level) {
  return Bit(style.vecShowShadow, level);
}

void ThemeLevelStyle::GetLevelColors(int themeId, const ThemeLevelStyle& style,
                                     RColorRGBA& fill, RColorRGBA& frame, bool lightRules,
                                     int level, bool tint) {
  // One filled list is enough to take this path. The colour whose list is empty keeps the palette
  // value passed in, and is still tinted.
  if (level >= 0 && (!style.vecFillColor.empty() || !style.vecFrameColor.empty())) {
    Entry(style.vecFillColor, level, fill);
    Entry(style.vecFrameColor, level, frame);
    if (tint) {
      fill = MultiplyColors(fill, style.cFrameTint);
      frame = MultiplyColors(frame, style.cFrameTint);
    }
    return;
  }
  const bool dark = style.bDarkTheme && !lightRules;
  if (style.bFilledNodes && style.bFrameOverFill) {
    if (dark) {
      // Dark themes swap the two palette colours. The old fill is saved because fill is
      // overwritten before frame is computed.
      const RColorRGBA oldFill = fill;
      fill = tint ? MultiplyColors(frame, style.cFillTint) : frame;
      frame = tint ? MultiplyColors(oldFill, style.cFrameTint) : oldFill;
      if (Sum(fill) > 512) fill = fill.Darken(0.3f);
    } else {
      if (tint) {
        fill = MultiplyColors(fill, style.cFillTint);
        frame = MultiplyColors(frame, style.cFrameTint);
      }
      if (Sum(fill) < 256) fill = fill.Lighten(0.3f);
    }
    return;
  }
  if (style.bFilledNodes) {
    // Here fill and frame end up as one colour: c is the preferred palette colour, o the
    // substitute when c is too bright or too dark.
    const RColorRGBA f = tint ? MultiplyColors(frame, style.cFillTint) : frame;
    const RColorRGBA i = tint ? MultiplyColors(fill, style.cFillTint) : fill;
    RColorRGBA c = themeId == 2 ? i : f;
    const RColorRGBA o = themeId == 2 ? f : i;
    RColorRGBA result = c;
    if (dark) {
      // Two passes, bounds inclusive. With c at 600 and o at 300, c becomes o, and 300 passes the
      // second test unchanged. With c at 100 and o at 700, the first test does nothing, o lies
      // outside 128 to 640, and c is lightened instead.
      if (Sum(c) > 512) c = Between(Sum(o), 256, 512) ? o : c.Darken(0.3f);
      if (Sum(c) < 128)
        result = Between(Sum(o), 128, 640) ? o : c.Lighten(0.3f);
      else
        result = c;
    } else {
      // The mirror of the dark case: too dark is handled first, then too bright. With c at 690 and
      // o at 200, only the second test applies and o is taken, as 200 lies within 128 to 640.
      if (Sum(c) < 256) c = Between(Sum(o), 256, 512) ? o : c.Lighten(0.3f);
      if (Sum(c) > 640)
        result = Between(Sum(o), 128, 640) ? o : c.Darken(0.3f);
      else
        result = c;
    }
    fill = result;
    frame = result;
    return;
  }
  // Unfilled nodes change only the frame; fill returns as it came, untinted. The palette fill
  // serves merely as a substitute: under light rules a frame sum of 550 exceeds 512, so a fill sum
  // of 300 replaces it, while one of 600 leads to a darkened frame.
  const RColorRGBA c = tint ? MultiplyColors(frame, style.cFrameTint) : frame;
  const RColorRGBA i = tint ? MultiplyColors(fill, style.cFrameTint) : fill;
  if (dark)
    frame = Sum(c) < 256 ? (Between(Sum(i), 256, 512) ? i : c.Lighten(0.4f)) : c;
  else
    frame = Sum(c) > 512 ? (Between(Sum(i), 256, 512) ? i : c.Darken(0.3f)) : c;
}

void GetPerLevelValue(const ThemeLevelStyle& style, float& frameThickness, int level) {
  Entry(style.vecFrameThickness, level, frameThickness);
}

// With two entries, level 1 reads the first, level 2 the second, and level 4 asks for index 3 and
// so gets the second again.
void GetPerLevelLineType(const ThemeLevelStyle& style, int32_t& type, int level) {
  Entry(style.vecLineType, level - 1, type);
}

void GetPerLevelLineColor(const ThemeLevelStyle& style, RColorRGBA& colour, int level) {
  Entry(style.vecLineColor, level - 1, colour);
}

void GetPerLevelLineWidth(const ThemeLevelStyle& style, float& width, int level) {
  Entry(style.vecLineWidth, level - 1, width);
}

// Read at the level itself, without the shift of the line lookups: the height belongs to the node,
// so level 0 takes the first entry.
void GetLevelTitleTextHeight(const ThemeLevelStyle& style, float& height, int level) {
  Entry(style.vecTitleTextHeight, level, height);
}

RColorRGBA MultiplyColors(const RColorRGBA& a, const RColorRGBA& b) {
  auto channel = [](uint8_t x, uint8_t y) {
    // Both factors are at most 1, so the product fits a byte again; the cast truncates: 200 and
    // 100 give 78.4, stored as 78.
    const float product = (static_cast<float>(x) / 255.0f) * (static_cast<float>(y) / 255.0f);
    return static_cast<uint8_t>(static_cast<int>(product * 255.0f));
  };
  return RColorRGBA(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), a.a);
}

void GetLevelTextColors(const ThemeLevelStyle& style, const RColorRGBA& background,
                        RColorRGBA& title, RColorRGBA& body, int level, bool filled) {
  if (!style.vecTextColor.empty()) {
    // A negative level is raised to 0 because Entry would otherwise leave title unset by the
    // theme, and body is copied from it.
    Entry(style.vecTextColor, level < 0 ? 0 : level, title);
    body = title;
    return;
  }
  if (filled) {
    title = style.cTitleText;
    body = style.cBodyText;
    return;
  }
  // Without a fill the text stands on the canvas, so text and background must fall on opposite
  // sides of 384. On white (765), a title sum of 600 is replaced by black and one of 90 is kept. A
  // sum of exactly 384 counts as dark for both.
  if (Sum(background) > 384) {
    title = Sum(style.cTitleText) > 384 ? kBlack254 : style.cTitleText;
    body = Sum(style.cBodyText) > 384 ? kBlack254 : style.cBodyText;
  } else {
    title = Sum(style.cTitleText) > 384 ? style.cTitleText : kWhite254;
    body = Sum(style.cBodyText) > 384 ? style.cBodyText : kWhite254;
  }
}
