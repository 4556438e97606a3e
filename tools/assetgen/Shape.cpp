/*
 * Builds shapes as closures that return a signed distance, and combines them by wrapping closures
 * in further closures. The constructors capture their parameters; the distance is worked out when
 * the result is called for a point, and Coverage turns it into an opacity.
 */
#include "Shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// A ramp one pixel wide, centred on the edge: distance -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0.
float Coverage(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

namespace {
float SegmentDistance(float px, float py, Pt a, Pt b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len2 = dx * dx + dy * dy;
    // The place of the nearest point along the segment, held between its ends. A segment of zero
    // length counts as the point a, which avoids a division by zero.
    float t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    float ex = px - (a.x + t * dx), ey = py - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}
}  // namespace

namespace Shapes {

Shape Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Shape Ellipse(float cx, float cy, float rx, float ry) {
    // A scaled circle: close enough to the true distance for gentle ellipses.
    float k = std::min(rx, ry);
    return [=](float x, float y) {
        float u = (x - cx) / rx, v = (y - cy) / ry;
        // Exact along the shorter axis and too small along the longer: with radii 20 and 10, a
        // point 10 pixels past the long end gives 5.
        return (std::sqrt(u * u + v * v) - 1.0f) * k;
    };
}

Shape RoundRect4(float x0, float y0, float x1, float y1, float tl, float tr, float br, float bl) {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    return [=](float x, float y) {
        float px = x - cx, py = y - cy;
        float r = px < 0 ? (py < 0 ? tl : bl) : (py < 0 ? tr : br);
        r = std::min({r, hx, hy});
        float qx = std::fabs(px) - hx + r, qy = std::fabs(py) - hy + r;
        float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        // Outside the corner centres the first term measures the rounding; inside, the second
        // takes the nearer side. At the centre of a 200 x 50 box with radius 10, qx is -90 and qy
        // is -15, so the result is -15 - 10 = -25.
        return outside + std::min(std::max(qx, qy), 0.0f) - r;
    };
}

Shape RoundRect(float x0, float y0, float x1, float y1, float radius) {
    return RoundRect4(x0, y0, x1, y1, radius, radius, radius, radius);
}

Shape Polygon(std::vector<Pt> pts) {
    return [pts = std::move(pts)](float x, float y) {
        float d = 1e9f;
        bool inside = false;
        size_t n = pts.size();
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            d = std::min(d, SegmentDistance(x, y, pts[j], pts[i]));
            const Pt& a = pts[i];
            const Pt& b = pts[j];
            // Even-odd rule: each edge crossed by a ray to the right flips the state. The first
            // test also skips horizontal edges, so b.y - a.y is not zero in the division.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
                inside = !inside;
            }
        }
        return inside ? -d : d;
    };
}

Shape Stroke(std::vector<Pt> pts, float width) {
    float half = width / 2;
    return [pts = std::move(pts), half](float x, float y) {
        float d = 1e9f;
        if (pts.size() == 1) return std::hypot(x - pts[0].x, y - pts[0].y) - half;
        for (size_t i = 1; i < pts.size(); ++i) d = std::min(d, SegmentDistance(x, y, pts[i - 1], pts[i]));
        return d - half;
    };
}

Shape Arc(float cx, float cy, float r, float a0, float a1, float width) {
    float half = width / 2;
    if (a1 < a0) std::swap(a0, a1);
    Pt p0{cx + r * std::cos(a0), cy + r * std::sin(a0)};
    Pt p1{cx + r * std::cos(a1), cy + r * std::sin(a1)};
    return [=](float x, float y) {
        // The angle is turned into the range that starts at a0. With a0 = 3 and a1 = 4, a point at
        // angle 3.5 comes out of atan2 as about -2.78, and one added turn brings it back to 3.5,
        // on the arc.
        float a = std::atan2(y - cy, x - cx);
        const float tau = 2 * std::numbers::pi_v<float>;
        while (a < a0) a += tau;
        while (a > a0 + tau) a -= tau;
        float d;
        if (a <= a1) {
            d = std::fabs(std::hypot(x - cx, y - cy) - r);
        } else {
            // Beyond the ends the nearer end point counts, which gives round caps.
            d = std::min(std::hypot(x - p0.x, y - p0.y), std::hypot(x - p1.x, y - p1.y));
        }
        return d - half;
    };
}

Shape Outline(Shape s, float width) {
    return [s = std::move(s), width](float x, float y) { return std::fabs(s(x, y)) - width / 2; };
}

Shape Offset(Shape s, float grow) {
    return [s = std::move(s), grow](float x, float y) { return s(x, y) - grow; };
}

Shape Union(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Shape Intersect(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

Shape Subtract(Shape a, Shape b) {
    // Negating b swaps its inside and outside, so what remains is inside a and outside b.
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Shape Translate(Shape s, float dx, float dy) {
    // The sample point moves back by the offset, which moves the shape forward by it.
    return [s = std::move(s), dx, dy](float x, float y) { return s(x - dx, y - dy); };
}

}  // namespace Shapes
