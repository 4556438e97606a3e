#pragma once
// Measuring captions: each call lays the text out on one line with the
// given format in a temporary layout and reads its first line. Widths are
// in the units of the format's text heights. A text with CR or LF measures
// only its first line.
#include <cstdint>
#include <string>

#include "render/RSpriteTextFormat.h"

// 0 for an empty text.
float MeasureTextWidth(const std::u16string& text, const RSpriteTextFormat& format);
// The text height at which the text is `width` wide; the result is also
// written back into `width`. 0 for a width of 0; the format's own height
// at 0 when the text has no width.
float FitTextHeightToWidth(const std::u16string& text, const RSpriteTextFormat& format,
                           float& width);
float FitTextHeightToWidthDefault(const std::u16string& text, float width);
// Shortens the text in its middle with "..." until it fits maxWidth (or
// cannot shrink further); outFormat receives the result's format when the
// text was shortened with dots.
std::u16string EllipsizeText(const std::u16string& text, const RSpriteTextFormat& format,
                             float maxWidth, RSpriteTextFormat& outFormat);
// The number of glyph placements of the first line whose pen position lies
// below maxWidth, the last glyph never counted.
int32_t CountCharsThatFit(const std::u16string& text, const RSpriteTextFormat& format,
                          float maxWidth);
