#pragma once
// The shared look of the generated skin: light neutral greys, one blue accent,
// 1 px hairlines, soft shadows, generous rounding.
#include <cstdint>
#include <string>

#include "OutputSet.h"
#include "Painter.h"

namespace GuiStyle {
constexpr uint32_t kAccent = 0x2F80ED;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey50 = 0xF5F5F5;
constexpr uint32_t kGrey100 = 0xEEEEEE;
constexpr uint32_t kGrey200 = 0xE0E0E0;
constexpr uint32_t kGrey300 = 0xD6D6D6;
constexpr uint32_t kGrey400 = 0xBDBDBD;
constexpr uint32_t kGrey500 = 0x9E9E9E;
constexpr uint32_t kGrey700 = 0x616161;
constexpr float kIconStroke = 4.0f;  // line weight of 64 x 64 pictograms

// A 1 px line just inside the edge of a shape.
inline Shape Hairline(const Shape& s) {
    return Shapes::Outline(Shapes::Offset(s, -0.5f), 1.0f);
}

// Saves a picture whose transparent areas should bleed `matte`.
inline bool Save(OutputSet& out, const std::string& path, const AssetImage& image, uint32_t matte = kWhite) {
    return out.WritePng(path, image, Hex(matte));
}
}  // namespace GuiStyle
