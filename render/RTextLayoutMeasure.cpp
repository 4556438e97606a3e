// Measuring captions on a temporary single-line layout.
#include "render/RTextLayoutMeasure.h"

#include <cmath>

#include "render/RDpiHooks.h"
#include "render/RTextLayoutKinds.h"

namespace {

// Height of the trial measurement in FitTextHeightToWidth; it cancels out of the result as far as
// width grows in proportion to height.
constexpr float kFitHeight = 128.0f;
const std::u16string kDots = u"...";

// The hooks carry the vertical DPI scale only; screen pixels are square.
float DpiScaleX(float value) { return RDpiHooks::ScaleX(value); }

void LayOut(RTextLayout1Line1Format& layout) {
  layout.ProcessDirty(0);
  layout.SetOrigin(0.0f, 0.0f);
}

}  // namespace

float MeasureTextWidth(const std::u16string& text, const RSpriteTextFormat& format) {
  if (text.empty()) return 0.0f;
  RTextLayout1Line1Format layout;
  layout.SetTextAndFormat(text, format);
  LayOut(layout);
  return layout.GetWidth();
}

float FitTextHeightToWidth(const std::u16string& text, const RSpriteTextFormat& format,
                           float& width) {
  if (std::fabs(width) < 1e-6f) {
    width = 0.0f;
    return 0.0f;
  }
  RSpriteTextFormat probe = format;
  // One height from position 0 on, so that a single ratio can scale the whole text.
  probe.SetTextHeightFrom(kFitHeight, 0);
  const float measured = MeasureTextWidth(text, probe);
  // A text 320 wide at height 128 that should be 80 wide gets 80 * 128 / 320 = 32. The check keeps
  // a text without width from dividing by zero.
  const float result =
      std::fabs(measured) < 1e-6f ? format.GetTextHeightAt(0) : width * kFitHeight / measured;
  width = result;
  return result;
}

float FitTextHeightToWidthDefault(const std::u16string& text, float width) {
  const RSpriteTextFormat format;
  return FitTextHeightToWidth(text, format, width);
}

std::u16string EllipsizeText(const std::u16string& text, const RSpriteTextFormat& format,
                             float maxWidth, RSpriteTextFormat& outFormat) {
  const size_t n = text.size();
  // Both early returns leave outFormat untouched, and this one ignores maxWidth.
  if (n <= 7) return text;
  if (maxWidth < DpiScaleX(10.0f)) return text.substr(0, 4);

  RSpriteTextFormat dots;
  dots.SetTextHeight(format.GetTextHeightAt(0), 0, 3);
  const float dotsWidth = MeasureTextWidth(kDots, dots);

  // The first try already leaves out the character at h - 1. With n = 20, left holds 0 to 8 and
  // right starts at 10; each further pass drops two characters on both sides of the gap.
  size_t h = n / 2;
  std::u16string left = text.substr(0, h - 1);
  std::u16string right = text.substr(h);
  RSpriteTextFormat leftFormat = format.ExtractRange(0, static_cast<uint32_t>(left.size()));
  RSpriteTextFormat rightFormat =
      format.ExtractRange(static_cast<uint32_t>(h), static_cast<uint32_t>(right.size()));
  while (true) {
    const float w =
        MeasureTextWidth(left, leftFormat) + dotsWidth + MeasureTextWidth(right, rightFormat);
    // left starts with at least 3 characters and loses 2 a pass, so it stops at 2 or 3 and the
    // resize below can't underflow. The result may then still be wider than maxWidth.
    if (w <= maxWidth || (left.size() >= 1 && left.size() <= 3) || h >= n - 2) break;
    left.resize(left.size() - 2);
    h += 2;
    right = text.substr(h);
    leftFormat = format.ExtractRange(0, static_cast<uint32_t>(left.size()));
    rightFormat =
        format.ExtractRange(static_cast<uint32_t>(h), static_cast<uint32_t>(right.size()));
  }
  const uint32_t leftLength = static_cast<uint32_t>(left.size());
  outFormat = leftFormat;
  outFormat.ApplyFrom(&dots, leftLength, false);
  // The 3 is the length of kDots and must change with it, as must the range given to dots above.
  outFormat.ApplyFrom(&rightFormat, leftLength + 3, false);
  return left + kDots + right;
}

int32_t CountCharsThatFit(const std::u16string& text, const RSpriteTextFormat& format,
                          float maxWidth) {
  const std::u16string line = text.substr(0, text.find_first_of(u"\r\n"));
  if (line.empty()) return 0;
  RTextLayout1Line1Format layout;
  layout.SetFormat(format.ExtractRange(0, static_cast<uint32_t>(line.size())));
  layout.SetText(line);
  LayOut(layout);
  const RTextLayoutLine* first = layout.GetFirstLine();
  // Also keeps size() - 1 below from wrapping around on an empty line.
  if (first == nullptr || first->placements.size() < 2) return 0;
  // Searching from the end finds the largest k first: pens at 0, 10, 20 and 30 with maxWidth 25
  // give 2.
  for (size_t k = first->placements.size() - 1; k >= 1; --k) {
    if (first->placements[k].penX < maxWidth) return static_cast<int32_t>(k);
  }
  return 0;
}
