// The colour picker's pictures. The picker reads colours back from the
// screen, so these pictures define the colours offered:
// - ColorWheel: a ring of fully saturated, fully bright hues; the picker reads
//   it at 7/18 of the picture's width from the centre (half the width less a
//   ninth), the middle of the ring's band. Hue runs clockwise from red at the
//   top.
// - Background: white, tinted by the picker with the chosen hue.
// - TransparentToWhite: white at the left fading linearly to transparent at
//   the right (saturation grows to the right).
// - TransparentToBlack: transparent at the top growing linearly to black at
//   the bottom (brightness falls downwards). Over the tinted background the
//   top-right corner is the pure hue, as the picker expects when it puts its
//   marker there.
// The ramps hold their end values over the outermost texels, because the
// picker keeps its marker a pixel or two inside the square: there it must still
// read pure white, pure black and the pure hue.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "GuiImages.h"
#include "GuiStyle.h"

using namespace GuiStyle;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Hue in [0, 1) to a fully saturated, fully bright colour.
Rgba HueColour(float hue, float saturation = 1.0f) {
    float h = (hue - std::floor(hue)) * 6.0f;
    float f = h - std::floor(h);
    int sector = int(std::floor(h)) % 6;
    float r, g, b;
    switch (sector) {
        case 0: r = 1, g = f, b = 0; break;
        case 1: r = 1 - f, g = 1, b = 0; break;
        case 2: r = 0, g = 1, b = f; break;
        case 3: r = 0, g = 1 - f, b = 1; break;
        case 4: r = f, g = 0, b = 1; break;
        default: r = 1, g = 0, b = 1 - f; break;
    }
    auto desat = [saturation](float c) { return 1.0f - saturation * (1.0f - c); };
    return {desat(r), desat(g), desat(b), 1.0f};
}

// Clockwise angle from straight up, as a fraction of a turn.
float TurnFromTop(float dx, float dy) {
    float a = std::atan2(dx, -dy) / (2 * kPi);
    return a < 0 ? a + 1 : a;
}

AssetImage Wheel() {
    const int size = 512;
    const float c = size / 2.0f;
    const float sample = size * 7.0f / 18.0f;  // where the picker reads
    const float band = size / 6.0f;
    AssetImage image(size, size);
    Shape ring = Shapes::Subtract(Shapes::Circle(c, c, sample + band / 2), Shapes::Circle(c, c, sample - band / 2));
    Painter::FillPaint(image, ring, [c](float x, float y) { return HueColour(TurnFromTop(x - c, y - c)); });
    return image;
}

AssetImage Ring() {
    AssetImage image(24, 24);
    Painter::Fill(image, Shapes::Outline(Shapes::Circle(12, 12, 8.5f), 3.0f), Hex(kWhite));
    return image;
}

AssetImage Solid(int w, int h, uint32_t colour) {
    AssetImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.Set(x, y, Hex(colour));
    return image;
}

constexpr int kRampSize = 256;
constexpr int kRampHold = 4;  // texels at each end that keep the end value

// Alpha from 0 at texel kRampHold to 1 at texel kRampSize - 1 - kRampHold.
float RampAlpha(int i) {
    float t = float(i - kRampHold) / float(kRampSize - 1 - 2 * kRampHold);
    return std::clamp(t, 0.0f, 1.0f);
}

AssetImage Ramp(bool horizontal, uint32_t colour) {
    AssetImage image(kRampSize, kRampSize);
    for (int y = 0; y < kRampSize; ++y) {
        for (int x = 0; x < kRampSize; ++x) {
            float a = horizontal ? RampAlpha(kRampSize - 1 - x) : RampAlpha(y);
            image.Set(x, y, Hex(colour, a));
        }
    }
    return image;
}

AssetImage Icon() {
    AssetImage image(64, 64);
    const float c = 32, r = 27;
    Painter::FillPaint(image, Shapes::Circle(c, c, r), [=](float x, float y) {
        float s = std::min(1.0f, std::hypot(x - c, y - c) / r);
        return HueColour(TurnFromTop(x - c, y - c), s);
    });
    Painter::Fill(image, Hairline(Shapes::Circle(c, c, r)), Hex(0x000000, 0.18f));
    return image;
}

}  // namespace

namespace GuiImages {

bool WriteColorPicker(OutputSet& out) {
    return Save(out, "GUI/ColorPicker/Background.png", Solid(256, 256, kWhite)) &&
           Save(out, "GUI/ColorPicker/ColorWheel.png", Wheel()) &&
           Save(out, "GUI/ColorPicker/Icon.png", Icon()) && Save(out, "GUI/ColorPicker/Ring.png", Ring()) &&
           Save(out, "GUI/ColorPicker/TransparentToBlack.png", Ramp(false, 0x000000), 0x000000) &&
           Save(out, "GUI/ColorPicker/TransparentToWhite.png", Ramp(true, kWhite));
}

}  // namespace GuiImages
