#pragma once
// An RGBA picture being drawn: premultiplied floats in [0, 1], rows top to
// bottom. Saved as straight-alpha 8-bit PNG.
#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// #RRGGBB with an optional alpha in [0, 1].
Rgba Hex(uint32_t rgb, float alpha = 1.0f);
Rgba Mix(const Rgba& a, const Rgba& b, float t);

class AssetImage {
public:
    AssetImage(int width, int height);

    int Width() const { return width; }
    int Height() const { return height; }

    // Composites `colour` over the pixel with the given coverage.
    void Blend(int x, int y, const Rgba& colour, float coverage);
    // Replaces the pixel (straight colour).
    void Set(int x, int y, const Rgba& colour);
    Rgba Get(int x, int y) const;  // premultiplied
    // Composites a whole picture over this one at an offset.
    void DrawImage(const AssetImage& src, int dx, int dy);

    // Fully transparent pixels take the colour of their visible neighbours so
    // that filtered sampling does not darken edges; `matte` is the colour of
    // transparent areas far from any visible pixel.
    std::vector<uint8_t> ToStraightRgba8(const Rgba& matte) const;

private:
    int width;
    int height;
    std::vector<float> px;  // r, g, b, a premultiplied
};
