/*
 * Visits every pixel of the image, asks the shape for its distance at the pixel centre and blends
 * the colour in by the resulting coverage.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>

namespace Painter {

void Fill(AssetImage& image, const Shape& shape, const Rgba& colour) {
    FillPaint(image, shape, [&colour](float, float) { return colour; });
}

void FillPaint(AssetImage& image, const Shape& shape, const Paint& paint) {
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            float cx = x + 0.5f, cy = y + 0.5f;
            float cov = Coverage(shape(cx, cy));
            if (cov > 0.0f) image.Blend(x, y, paint(cx, cy), cov);
        }
    }
}

void Shadow(AssetImage& image, const Shape& shape, float sigma, const Rgba& colour, float dx, float dy) {
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            float d = shape(x + 0.5f - dx, y + 0.5f - dy);
            // This is a straight edge blurred by a Gaussian: 0.5 on the edge, about 0.16 one sigma
            // outside and 0.84 one sigma inside. Sigma must be above zero.
            float cov = 0.5f * std::erfc(d / (sigma * std::sqrt(2.0f)));
            image.Blend(x, y, colour, cov);
        }
    }
}

Paint Linear(Pt p0, Pt p1, Rgba a, Rgba b) {
    float vx = p1.x - p0.x, vy = p1.y - p0.y;
    float len2 = vx * vx + vy * vy;
    return [=](float x, float y) {
        // Projects the point onto the line from p0 to p1; equal points give colour a everywhere.
        float t = len2 > 0 ? ((x - p0.x) * vx + (y - p0.y) * vy) / len2 : 0.0f;
        return Mix(a, b, std::clamp(t, 0.0f, 1.0f));
    };
}

}  // namespace Painter
