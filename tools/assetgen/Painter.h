#pragma once
// Fills shapes into an AssetImage with anti-aliased coverage.
#include <functional>

#include "AssetImage.h"
#include "Shape.h"

using Paint = std::function<Rgba(float x, float y)>;

namespace Painter {
void Fill(AssetImage& image, const Shape& shape, const Rgba& colour);
void FillPaint(AssetImage& image, const Shape& shape, const Paint& paint);
// A soft shadow of the shape: its edge blurred with a Gaussian of `sigma`
// pixels, moved by (dx, dy).
void Shadow(AssetImage& image, const Shape& shape, float sigma, const Rgba& colour, float dx = 0,
            float dy = 0);
// Linear gradient from colour a at p0 to colour b at p1.
Paint Linear(Pt p0, Pt p1, Rgba a, Rgba b);
}  // namespace Painter
