#pragma once
// The geometry of the path shape builders as plain functions that append to
// a point list: node shapes and connection ends are made from them, so
// where each outline starts, its direction and how many points each curve
// gets are fixed. RSpritePath's Add... operations call these and mark the
// path; tools and tests reach every builder by kind or name.
//
// Notation: a box is given by two corners p0 = (x0, y0) and p1 = (x1, y1);
// W = x1 - x0, H = y1 - y0; closed shapes run clockwise on screen (y grows
// downward) from the point named first.
#include <cstdint>
#include <string>
#include <vector>

#include "render/RSprite.h"

class RSpritePath;

namespace RShapeBuilders {

using Points = std::vector<RPointF>;

// Points of a quadratic curve (a, control, b) and of a cubic one:
// trunc(2.5 / 5 x sqrt(Manhattan length of the control polygon)), clamped
// to 10..500.
int32_t QuadCurvePointCount(const RPointF& a, const RPointF& c, const RPointF& b);
int32_t CubicCurvePointCount(const RPointF& a, const RPointF& b, const RPointF& c,
                             const RPointF& d);
int32_t EllipsePointCount(float rx, float ry);

void QuadCurve(Points& out, const RPointF& a, const RPointF& c, const RPointF& b,
               bool includeStart);
void CubicCurve(Points& out, const RPointF& a, const RPointF& b, const RPointF& c,
                const RPointF& d);
// n points from the rightmost one clockwise, then the list's first point.
void Ellipse(Points& out, float cx, float cy, float rx, float ry);
// An ellipse with a pointed tip below it; `fill` puts the centre first (the
// fan's hub).
void EllipseCallout(Points& out, float cx, float cy, float rx, float ry, bool fill);

// Corner radius from a percentage of the smaller side (capped at 49.5 %);
// 0 for a negative or zero percentage.
float RadiusFromPercent(const RPointF& p0, const RPointF& p1, float percent);
// Corner radius from a length, at most the smaller side / 2.01.
float RadiusFromLength(const RPointF& p0, const RPointF& p1, float radius);

// (left, top), (right, top), (right, bottom), (left, bottom), (left, top).
void Rect(Points& out, const RRectF& rect);
void RectFromPoints(Points& out, const RPointF& p0, const RPointF& p1);
// A rounded rectangle of radius r (> 0); corners is the bit set of the
// rounded ones (1 top-left, 2 top-right, 8 bottom-right, 4 bottom-left).
void RoundRectCorners(Points& out, const RPointF& p0, const RPointF& p1, float r,
                      uint32_t corners);
// Corner 0, 2, 6 or 8 stays sharp; other values append nothing.
void RoundRectOneSharp(Points& out, const RPointF& p0, const RPointF& p1, float r,
                       int32_t corner);
// A pointer of height r outside one edge: positions 0, 1, 2 (top), 6, 7, 8
// (bottom); other positions append nothing.
void RoundRectPointer(Points& out, const RPointF& p0, const RPointF& p1, float r,
                      int32_t position);

void RoundedCorner(Points& out, const RPointF& a, const RPointF& c, const RPointF& b,
                   float percent, bool& rounded);
void RoundedCorners(Points& out, const RPointF& a, const RPointF& b, const RPointF& c,
                    const RPointF& d, float percent, bool& rounded);

void Shield(Points& out, const RPointF& p0, const RPointF& p1);
void Heart(Points& out, const RPointF& p0, const RPointF& p1);

// The vertices of the sharp polygons without their closing point.
Points HexagonVertices(const RPointF& p0, const RPointF& p1);
Points HexagonTallVertices(const RPointF& p0, const RPointF& p1);
Points OctagonVertices(const RPointF& p0, const RPointF& p1);
Points ParallelogramVertices(const RPointF& p0, const RPointF& p1, float offset);
// The vertices, then the first again.
void ClosedPolygon(Points& out, const Points& vertices);
// Each vertex becomes a quadratic curve through it, r from the vertex along
// both edges; then the first curve's first point again.
void RoundedPolygon(Points& out, const Points& vertices, float r);

void CloudArcs(Points& out, const RPointF& p0, const RPointF& p1, bool sevenArcs, bool fill);
void Diamond(Points& out, const RPointF& p0, const RPointF& p1);
void Triangle(Points& out, const RPointF& p0, const RPointF& p1);
void Star(Points& out, const RPointF& p0, const RPointF& p1);
// The parallelogram offset of a lean angle in radians; false when the box
// is degenerate (nothing is built then).
bool ParallelogramOffsetForAngle(const RPointF& p0, const RPointF& p1, float angle,
                                 float& offset);

// The convex hull of the points (Graham scan from the top-most point,
// clockwise on screen); fewer than three hull points give an empty list.
Points ConvexHull(Points points);
// Each hull vertex N becomes a quadratic curve from 10 pixels before it to
// 10 pixels after it; then the list's first point again.
void RoundedHull(Points& out, const Points& hull);

}  // namespace RShapeBuilders

// Every builder of a box, reachable by kind and by its operation's name.
// The parameter is the builder's extra argument (percent, radius, corner,
// position, offset, ratio or angle); builders that take none ignore it.
enum class RShapeKind : int32_t {
  Line,  // from p0 to p1
  Corner,
  RoundedCorner,
  Corners,
  RoundedCorners,
  CubicCurve,
  QuadCurve,
  Ellipse,
  EllipseCallout,
  Shield,
  Heart,
  Rect,
  RoundRect,
  RoundRectCorners,
  RoundRectRadius,
  RoundRectOneSharp,
  RoundRectPointer,
  RoundHexagon,
  Hexagon,
  RoundHexagonTall,
  HexagonTall,
  RoundOctagon,
  Octagon,
  CloudSevenArcs,
  CloudSixArcs,
  Diamond,
  Triangle,
  Star,
  Parallelogram,
  ParallelogramRatio,
  ParallelogramAngle,
  RoundParallelogram,
  RoundParallelogramRatio,
  RoundParallelogramAngle,
  Count
};

// "AddRoundRect" and so on: the name of the path operation.
const char* RShapeKindName(RShapeKind kind);
// Count when the name is unknown.
RShapeKind RShapeKindFromName(const std::string& name);
// A parameter that shows the shape well (20 % radius, corner 2, ...).
float RShapeKindDefaultParameter(RShapeKind kind);
// Calls the path's builder for the box (p0, p1). The open pieces (line,
// corners, curves) run through points of the box; the second percentage
// of the round parallelograms is 20.
void AddShapeOfKind(RSpritePath& path, RShapeKind kind, const RPointF& p0, const RPointF& p1,
                    float parameter);
