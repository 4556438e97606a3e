/*
 * Draws into a float picture with source-over compositing and converts the result to 8-bit RGBA.
 * Blend and Set take straight colours and premultiply them on the way in, while Get and DrawImage
 * work on the stored premultiplied values. ToStraightRgba8 divides the alpha out again, so
 * rounding to bytes happens once, after the drawing.
 */
#include "AssetImage.h"

#include <algorithm>
#include <cmath>

Rgba Hex(uint32_t rgb, float alpha) {
    // 0xFF8000 gives r = 1, g = 128/255 (about 0.502) and b = 0.
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f,
            alpha};
}

Rgba Mix(const Rgba& a, const Rgba& b, float t) {
    // t is not clamped: 0 gives a, 1 gives b, and values outside that range extrapolate.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

AssetImage::AssetImage(int w, int h) : width(w), height(h), px(size_t(w) * h * 4, 0.0f) {}

void AssetImage::Blend(int x, int y, const Rgba& c, float coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    // Alpha 0.5 at coverage 0.5 gives a = 0.25, so the old pixel keeps 0.75 of its value.
    float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0.0f) return;
    float* p = &px[(size_t(y) * width + x) * 4];
    float k = 1.0f - a;
    p[0] = c.r * a + p[0] * k;
    p[1] = c.g * a + p[1] * k;
    p[2] = c.b * a + p[2] * k;
    p[3] = a + p[3] * k;
}

void AssetImage::Set(int x, int y, const Rgba& c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    float* p = &px[(size_t(y) * width + x) * 4];
    p[0] = c.r * c.a;
    p[1] = c.g * c.a;
    p[2] = c.b * c.a;
    p[3] = c.a;
}

Rgba AssetImage::Get(int x, int y) const {
    // There is no bounds check as in Blend and Set, so the caller must pass a position inside the
    // picture.
    const float* p = &px[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void AssetImage::DrawImage(const AssetImage& src, int dx, int dy) {
    for (int y = 0; y < src.height; ++y) {
        for (int x = 0; x < src.width; ++x) {
            int tx = x + dx, ty = y + dy;
            if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
            Rgba s = src.Get(x, y);
            float* p = &px[(size_t(ty) * width + tx) * 4];
            float k = 1.0f - s.a;
            // The source is already premultiplied, so it is added without another multiplication
            // by its alpha.
            p[0] = s.r + p[0] * k;
            p[1] = s.g + p[1] * k;
            p[2] = s.b + p[2] * k;
            p[3] = s.a + p[3] * k;
        }
    }
}

namespace {
uint8_t To8(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

std::vector<uint8_t> AssetImage::ToStraightRgba8(const Rgba& matte) const {
    size_t n = size_t(width) * height;
    std::vector<uint8_t> out(n * 4);
    std::vector<float> rgb(n * 3, 0.0f);
    std::vector<uint8_t> known(n, 0);
    for (size_t i = 0; i < n; ++i) {
        uint8_t a8 = To8(px[i * 4 + 3]);
        out[i * 4 + 3] = a8;
        // Testing the rounded byte leaves out alphas that would be saved as 0, and so keeps the
        // division below away from zero.
        if (a8 == 0) continue;
        float a = px[i * 4 + 3];
        for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = px[i * 4 + c] / a;
        known[i] = 1;
    }
    // Bleed visible colours a few pixels outwards into the transparent area.
    for (int pass = 0; pass < 4; ++pass) {
        // Pixels filled in this pass go into a copy, so they become sources only in the next one.
        // The colour thus spreads one pixel per pass in every direction, whatever the scan order.
        std::vector<uint8_t> next = known;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                size_t i = size_t(y) * width + x;
                if (known[i]) continue;
                float sum[3] = {0, 0, 0};
                int count = 0;
                for (int oy = -1; oy <= 1; ++oy) {
                    for (int ox = -1; ox <= 1; ++ox) {
                        int nx = x + ox, ny = y + oy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                        size_t j = size_t(ny) * width + nx;
                        if (!known[j]) continue;
                        for (int c = 0; c < 3; ++c) sum[c] += rgb[j * 3 + c];
                        ++count;
                    }
                }
                if (count == 0) continue;
                for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = sum[c] / count;
                next[i] = 1;
            }
        }
        known.swap(next);
    }
    for (size_t i = 0; i < n; ++i) {
        const float m[3] = {matte.r, matte.g, matte.b};
        // Filled neighbours get a colour here, but their alpha byte stays 0 from the first loop.
        for (int c = 0; c < 3; ++c) out[i * 4 + c] = To8(known[i] ? rgb[i * 3 + c] : m[c]);
    }
    return out;
}
