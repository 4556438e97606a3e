#pragma once
// Shapes as signed distance functions in pixel units (negative inside). Pixel
// (x, y) covers [x, x + 1) x [y, y + 1); its centre is (x + 0.5, y + 0.5).
// Coverage is estimated from the distance at the pixel centre, which gives
// clean anti-aliased edges for the smooth shapes the skin is made of.
#include <functional>
#include <vector>

struct Pt {
    float x = 0, y = 0;
};

using Shape = std::function<float(float x, float y)>;

namespace Shapes {
Shape Circle(float cx, float cy, float r);
Shape Ellipse(float cx, float cy, float rx, float ry);
Shape RoundRect(float x0, float y0, float x1, float y1, float radius);
// Corner radii in the order top-left, top-right, bottom-right, bottom-left.
Shape RoundRect4(float x0, float y0, float x1, float y1, float tl, float tr, float br, float bl);
Shape Polygon(std::vector<Pt> points);
// A line of the given width along the points, with round caps and joins.
Shape Stroke(std::vector<Pt> points, float width);
// An arc of radius r from angle a0 to a1 (radians, clockwise from +x on screen).
Shape Arc(float cx, float cy, float r, float a0, float a1, float width);
// The outline of a shape as a band of the given width centred on its edge.
Shape Outline(Shape s, float width);
Shape Offset(Shape s, float grow);  // positive grows the shape
Shape Union(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
Shape Translate(Shape s, float dx, float dy);
}  // namespace Shapes

float Coverage(float distance);
