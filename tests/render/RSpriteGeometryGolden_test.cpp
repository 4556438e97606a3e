// The path geometry against a straightforward reference written here: the
// curves evaluated point by point as polynomials, the bounds by min and
// max, and the anti-aliased strip, its outline and its path lengths by one
// plain loop over the points (the mitred bisector of the two segment
// normals). The optimised code (shared curve weights, pre-sized strips,
// SIMD offsets) must match it bit for bit on representative paths: every
// shape builder on a few boxes, strips of every style (plain, shadow,
// tapered, dashed, closed, degenerate segments, sharp turns), the outline,
// the hull and the node shapes of a map. A failure names the first case,
// the array, the index and both values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "render/RShapeBuilders.h"
#include "render/RSpritePath.h"
#include "render/RSpritePathAdvance.h"

namespace {

// ---- The reference ----

namespace reference {

constexpr float kEpsilon = 0.000001f;

RPointF Normalised(RPointF v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  if (length == 0) return v;
  return {v.x / length, v.y / length};
}

RPointF Direction(const RPointF& from, const RPointF& to) {
  return Normalised({to.x - from.x, to.y - from.y});
}

void QuadCurve(std::vector<RPointF>& out, const RPointF& a, const RPointF& c, const RPointF& b,
               bool includeStart) {
  const int32_t n = RShapeBuilders::QuadCurvePointCount(a, c, b);
  for (int32_t i = includeStart ? 0 : 1; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n - 1);
    const float u = 1 - t;
    out.push_back({u * u * a.x + 2 * t * u * c.x + t * t * b.x,
                   u * u * a.y + 2 * t * u * c.y + t * t * b.y});
  }
}

void CubicCurve(std::vector<RPointF>& out, const RPointF& a, const RPointF& b, const RPointF& c,
                const RPointF& d) {
  const int32_t n = RShapeBuilders::CubicCurvePointCount(a, b, c, d);
  for (int32_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n - 1);
    const float u = 1 - t;
    const float k0 = u * u * u, k1 = 3 * t * u * u, k2 = 3 * t * t * u, k3 = t * t * t;
    out.push_back({k0 * a.x + k1 * b.x + k2 * c.x + k3 * d.x,
                   k0 * a.y + k1 * b.y + k2 * c.y + k3 * d.y});
  }
}

// Clockwise from the top-left corner; the insets follow the box's
// orientation.
void RoundRectCorners(std::vector<RPointF>& out, const RPointF& p0, const RPointF& p1, float r,
                      uint32_t corners) {
  const float x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;
  const float x0i = x1 > x0 ? x0 + r : x0 - r, x1i = x1 > x0 ? x1 - r : x1 + r;
  const float y0i = y1 > y0 ? y0 + r : y0 - r, y1i = y1 > y0 ? y1 - r : y1 + r;
  out.push_back(corners & 1 ? RPointF{x0i, y0} : RPointF{x0, y0});
  if (corners & 2) QuadCurve(out, {x1i, y0}, {x1, y0}, {x1, y0i}, true); else out.push_back({x1, y0});
  if (corners & 8) QuadCurve(out, {x1, y1i}, {x1, y1}, {x1i, y1}, true); else out.push_back({x1, y1});
  if (corners & 4) QuadCurve(out, {x0i, y1}, {x0, y1}, {x0, y1i}, true); else out.push_back({x0, y1});
  if (corners & 1) QuadCurve(out, {x0, y0i}, {x0, y0}, {x0i, y0}, true); else out.push_back({x0, y0});
}

// x, y, width, height of the points, at least the line width each way.
std::vector<float> Bounds(const std::vector<RPointF>& p, float lineWidth) {
  if (p.size() < 2) return {0, 0, 0, 0};
  float minX = p[0].x, maxX = minX, minY = p[0].y, maxY = minY;
  for (const RPointF& q : p) {
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
  }
  if (lineWidth > maxX - minX) maxX = minX + lineWidth;
  if (lineWidth > maxY - minY) maxY = minY + lineWidth;
  return {minX, minY, maxX - minX, maxY - minY};
}

struct Style {
  float lineWidth;
  float widthS;
  float widthE;
  bool shadow;
  bool dashed;
};

Style StyleOf(const RSpritePathAdvance& path) {
  return {path.fLineWidth, path.fLineWidthS, path.fLineWidthE, path.bPathIsShadow,
          path.IsDashed()};
}

// Two vertices per point, A (on the point itself for a shadow) and B, each
// the point moved along the bisector of the normals of the segments that
// meet there, by the width stretched by the mitre.
std::vector<RStripVertex> Strip(const std::vector<RPointF>& p, const Style& style) {
  std::vector<RStripVertex> strip;
  const size_t n = p.size();
  if (n < 2) return strip;
  const bool closed = p[0] == p[n - 1];
  const bool tapered = style.widthS > -0.1f;
  const float step = tapered ? (style.widthS - style.widthE) / static_cast<float>(n - 1) : 0;
  const float lineWidth = style.lineWidth;
  const float fringe = RSpritePathAdvance::kFringeWidth;
  const float inner = lineWidth > fringe ? lineWidth - fringe : 0;
  RPointF incoming = closed ? Direction(p[n - 2], p[0]) : Direction(p[0], p[1]);
  for (size_t i = 0; i < n; ++i) {
    RPointF outgoing;
    if (i + 1 < n) {
      outgoing = Direction(p[i], p[i + 1]);
    } else {
      outgoing = closed ? Direction(p[n - 1], p[1]) : Direction(p[n - 2], p[n - 1]);
    }
    const RPointF inNormal{-incoming.y, incoming.x};
    const RPointF outNormal{-outgoing.y, outgoing.x};
    const RPointF m = Normalised({inNormal.x + outNormal.x, inNormal.y + outNormal.y});
    float w = lineWidth;
    if (tapered) w = i == n - 1 ? style.widthE : style.widthS - static_cast<float>(i) * step;
    const float dot = inNormal.x * m.x + inNormal.y * m.y;
    if (std::fabs(dot) >= kEpsilon) w = std::min(RSpritePathAdvance::kMitreLimit * w, w / dot);
    if (style.shadow) {
      strip.push_back({p[i].x, p[i].y, inner});
    } else {
      strip.push_back({p[i].x + m.x * w, p[i].y + m.y * w, -lineWidth});
    }
    strip.push_back({p[i].x - m.x * w, p[i].y - m.y * w, lineWidth});
    incoming = outgoing;
  }
  return strip;
}

// The running length along the points, twice per point; none unless dashed.
std::vector<float> PathLengths(const std::vector<RPointF>& p, bool dashed) {
  std::vector<float> lengths;
  if (!dashed || p.size() < 2) return lengths;
  float length = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    if (i > 0) length += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
    lengths.push_back(length);
    lengths.push_back(length);
  }
  return lengths;
}

// The strip's A side forward, then its B side backward; a tapered line's
// outline is a quarter as wide.
std::vector<RPointF> Outline(const std::vector<RPointF>& p, Style style) {
  if (style.widthS > -0.1f) {
    style.widthS *= 0.25f;
    style.widthE *= 0.25f;
  }
  const std::vector<RStripVertex> strip = Strip(p, style);
  std::vector<RPointF> outline;
  if (strip.size() < 4) return outline;
  const size_t k = strip.size() / 2;
  outline.resize(2 * k);
  for (size_t j = 0; j < k; ++j) {
    outline[j] = {strip[2 * j].x, strip[2 * j].y};
    outline[2 * k - 1 - j] = {strip[2 * j + 1].x, strip[2 * j + 1].y};
  }
  return outline;
}

}  // namespace reference

// ---- Comparison ----

std::string Describe(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  char text[64];
  std::snprintf(text, sizeof text, "%.9g (0x%08x)", static_cast<double>(value), bits);
  return text;
}

static_assert(sizeof(RPointF) == 2 * sizeof(float), "points are packed floats");
static_assert(sizeof(RStripVertex) == 3 * sizeof(float), "strip vertices are packed floats");

template <typename Record>
const float* FloatsOf(const std::vector<Record>& records) {
  return reinterpret_cast<const float*>(records.data());
}

// Compares the optimised geometry with the reference, case after case, and
// keeps the first difference.
class Differential {
 public:
  void SetCase(std::string name) {
    m_case = std::move(name);
    ++m_cases;
  }
  size_t Cases() const { return m_cases; }
  size_t Values() const { return m_values; }
  // Empty while everything agreed.
  const std::string& FirstDifference() const { return m_first; }

  void Points(const char* what, const std::vector<RPointF>& expected,
              const std::vector<RPointF>& actual) {
    static const char* const kFields[] = {"x", "y"};
    Floats(what, kFields, 2, FloatsOf(expected), expected.size(), FloatsOf(actual),
           actual.size());
  }

  // Bounds from the path's own points.
  void Path(const RSpritePath& path) {
    static const char* const kFields[] = {"x", "y", "width", "height"};
    const std::vector<float> expected = reference::Bounds(path.GetPoints(), path.fLineWidth);
    const float actual[] = {path.GetX(), path.GetY(), path.GetWidth(), path.GetHeight()};
    Floats("bounds", kFields, 4, expected.data(), 1, actual, 1);
  }

  // Bounds, strip and path lengths from the path's own points.
  void Strip(const RSpritePathAdvance& path) {
    Path(path);
    static const char* const kVertex[] = {"x", "y", "d"};
    static const char* const kLength[] = {"length"};
    const reference::Style style = reference::StyleOf(path);
    const std::vector<RStripVertex> strip = reference::Strip(path.GetPoints(), style);
    Floats("strip vertex", kVertex, 3, FloatsOf(strip), strip.size(),
           FloatsOf(path.GetStripVertices()), path.GetStripVertices().size());
    const std::vector<float> lengths = reference::PathLengths(path.GetPoints(), style.dashed);
    Floats("path length", kLength, 1, lengths.data(), lengths.size(),
           path.GetPathLengths().data(), path.GetPathLengths().size());
  }

 private:
  // `count` records of `stride` floats each, compared bit for bit.
  void Floats(const char* what, const char* const* fields, size_t stride, const float* expected,
              size_t expectedCount, const float* actual, size_t actualCount) {
    if (!m_first.empty()) return;
    if (expectedCount != actualCount) {
      m_first = "case \"" + m_case + "\": " + std::to_string(actualCount) + " " + what +
                " records, the reference has " + std::to_string(expectedCount);
      return;
    }
    for (size_t i = 0; i < expectedCount * stride; ++i) {
      ++m_values;
      if (std::memcmp(&expected[i], &actual[i], sizeof(float)) != 0) {
        m_first = "case \"" + m_case + "\": " + what + " " + std::to_string(i / stride) + " " +
                  fields[i % stride] + " is " + Describe(actual[i]) + ", the reference " +
                  Describe(expected[i]);
        return;
      }
    }
  }

  std::string m_case;
  std::string m_first;
  size_t m_cases = 0;
  size_t m_values = 0;
};

const RPointF kBoxes[][2] = {
    {{10, 20}, {210, 120}},         // the usual top-left to bottom-right
    {{300, 200}, {100, 50}},        // given from bottom-right to top-left
    {{0, 0}, {3, 2}},               // tiny: curves keep their minimum count
    {{0.3f, 0.7f}, {123.45f, 67.89f}},  // fractional corners
    {{-5000, 2500}, {9000, 9000}},  // large: curves reach their cap
};

// ---- The cases ----

// Curves and rounded rectangles point by point: the boxes, and random
// control polygons of every size from the minimum count to the cap.
TEST(RSpriteGeometryDifferential, CurvesMatchPointByPointEvaluation) {
  Differential check;
  std::mt19937 random(20261212);
  std::uniform_real_distribution<float> unit(-1, 1);
  for (int round = 0; round < 400; ++round) {
    const float scale = std::pow(10.0f, static_cast<float>(round % 7) - 1.0f);
    auto point = [&] { return RPointF{unit(random) * scale, unit(random) * scale}; };
    const RPointF a = point(), b = point(), c = point(), d = point();
    std::vector<RPointF> expected, actual;
    const bool includeStart = round % 2 == 0;
    check.SetCase("quad " + std::to_string(round));
    reference::QuadCurve(expected, a, b, c, includeStart);
    RShapeBuilders::QuadCurve(actual, a, b, c, includeStart);
    check.Points("point", expected, actual);
    check.SetCase("cubic " + std::to_string(round));
    expected.clear();
    actual.clear();
    reference::CubicCurve(expected, a, b, c, d);
    RShapeBuilders::CubicCurve(actual, a, b, c, d);
    check.Points("point", expected, actual);
  }
  for (size_t box = 0; box < std::size(kBoxes); ++box) {
    const RPointF p0 = kBoxes[box][0], p1 = kBoxes[box][1];
    for (const float percent : {5.0f, 20.0f, 49.5f}) {
      const float r = RShapeBuilders::RadiusFromPercent(p0, p1, percent);
      for (uint32_t corners = 0; corners < 16; ++corners) {
        check.SetCase("rounded corners " + std::to_string(corners) + ", box " +
                      std::to_string(box) + ", " + std::to_string(percent) + " %");
        std::vector<RPointF> expected{{1, 2}}, actual{{1, 2}};  // appended to a list
        reference::RoundRectCorners(expected, p0, p1, r, corners);
        RShapeBuilders::RoundRectCorners(actual, p0, p1, r, corners);
        check.Points("point", expected, actual);
      }
    }
  }
  EXPECT_EQ(check.Cases(), 800u + 5 * 3 * 16);
  EXPECT_TRUE(check.FirstDifference().empty()) << check.FirstDifference();
}

// Every builder on every box, filled on even boxes (the hub of the callout
// and the clouds), as a plain path and as a strip of width 3.
TEST(RSpriteGeometryDifferential, BuilderPathsAndStripsMatchTheReference) {
  Differential check;
  for (int32_t k = 0; k < static_cast<int32_t>(RShapeKind::Count); ++k) {
    const auto kind = static_cast<RShapeKind>(k);
    for (size_t b = 0; b < std::size(kBoxes); ++b) {
      const std::string name = std::string(RShapeKindName(kind)) + ", box " + std::to_string(b);
      RSpritePath path;
      path.bFill = b % 2 == 0;
      AddShapeOfKind(path, kind, kBoxes[b][0], kBoxes[b][1], RShapeKindDefaultParameter(kind));
      path.RebuildGeometry();
      check.SetCase(name + " path");
      check.Path(path);

      RSpritePathAdvance line;
      line.bFill = b % 2 == 0;
      line.SetLineWidth(3);
      AddShapeOfKind(line, kind, kBoxes[b][0], kBoxes[b][1], RShapeKindDefaultParameter(kind));
      line.RebuildGeometry();
      check.SetCase(name + " strip");
      check.Strip(line);
    }
  }
  EXPECT_EQ(check.Cases(), 2 * std::size(kBoxes) * static_cast<size_t>(RShapeKind::Count));
  EXPECT_TRUE(check.FirstDifference().empty()) << check.FirstDifference();
}

using PathSetup = std::function<void(RSpritePathAdvance&)>;

void Points(RSpritePathAdvance& path, std::initializer_list<RPointF> points) {
  for (const RPointF& p : points) path.AddPoint(p);
}

// Strips of every style over a set of point lists, rebuilt twice.
TEST(RSpriteGeometryDifferential, StripsOfEveryStyleMatchTheReference) {
  const std::vector<std::pair<const char*, PathSetup>> shapes = {
      {"two points", [](RSpritePathAdvance& p) { Points(p, {{0, 0}, {100, 0}}); }},
      {"one point", [](RSpritePathAdvance& p) { Points(p, {{5, 5}}); }},
      {"right angle", [](RSpritePathAdvance& p) { Points(p, {{0, 0}, {100, 0}, {100, 100}}); }},
      {"turning back",
       [](RSpritePathAdvance& p) { Points(p, {{0, 0}, {100, 0}, {1.5192246f, 17.364818f}}); }},
      {"reversal", [](RSpritePathAdvance& p) { Points(p, {{0, 0}, {100, 0}, {0, 0}}); }},
      {"closed square",
       [](RSpritePathAdvance& p) {
         Points(p, {{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}});
       }},
      {"repeated points",
       [](RSpritePathAdvance& p) {
         Points(p, {{1, 1}, {1, 1}, {40, 7}, {40, 7}, {40, 7}, {90, -3}, {90, -3}});
       }},
      {"all equal", [](RSpritePathAdvance& p) { Points(p, {{7, 7}, {7, 7}, {7, 7}, {7, 7}}); }},
      {"underflowing segment",
       [](RSpritePathAdvance& p) {
         Points(p, {{0, 0}, {1e-30f, 0}, {1e-30f, 2e-30f}, {60, 60}, {60.00001f, 60}});
       }},
      {"back and forth",
       [](RSpritePathAdvance& p) {
         Points(p, {{0, 0}, {100, 0}, {0, 0}, {100, 0}, {0, 0}, {50, 0}, {50, 0}, {-3, 0},
                    {-3, 0.5f}});
       }},
      {"all equal, long",
       [](RSpritePathAdvance& p) {
         for (int i = 0; i < 9; ++i) p.AddPoint({-2.5f, 4});
       }},
      {"long", [](RSpritePathAdvance& p) {
         for (int i = 0; i < 401; ++i) {
           p.AddPoint({static_cast<float>(i) * 0.37f, static_cast<float>(i * i % 17) * 1.3f});
         }
       }},
      {"zigzag",
       [](RSpritePathAdvance& p) {
         for (int i = 0; i < 23; ++i) {
           p.AddPoint({i * 7.25f, (i % 2 ? -1.0f : 1.0f) * (3 + i * 0.5f)});
         }
       }},
      {"cubic", [](RSpritePathAdvance& p) { p.AddCubicCurve({0, 0}, {30, 0}, {30, 45}, {60, 45}); }},
      {"rounded rect", [](RSpritePathAdvance& p) { p.AddRoundRect({0, 0}, {120, 40}, 20); }},
      {"ellipse", [](RSpritePathAdvance& p) { p.AddEllipse(50, 40, 33, 17); }},
  };
  const std::vector<std::pair<const char*, PathSetup>> styles = {
      {"width 1", [](RSpritePathAdvance& p) { p.SetLineWidth(1); }},
      {"width 3", [](RSpritePathAdvance& p) { p.SetLineWidth(3); }},
      {"shadow 8",
       [](RSpritePathAdvance& p) {
         p.bPathIsShadow = true;
         p.SetLineWidth(8);
       }},
      {"shadow 2",
       [](RSpritePathAdvance& p) {
         p.bPathIsShadow = true;
         p.SetLineWidth(2);
       }},
      {"tapered 8 to 2",
       [](RSpritePathAdvance& p) {
         p.fLineWidthS = 8;
         p.fLineWidthE = 2;
       }},
      {"tapered 0 to 5",
       [](RSpritePathAdvance& p) {
         p.fLineWidthS = 0;
         p.fLineWidthE = 5;
       }},
      {"dashed",
       [](RSpritePathAdvance& p) {
         p.SetLineWidth(2.5f);
         p.ptDashedLineSpec = {10, 5};
       }},
      {"dashed tapered shadow",
       [](RSpritePathAdvance& p) {
         p.bPathIsShadow = true;
         p.SetLineWidth(4);
         p.fLineWidthS = 6;
         p.fLineWidthE = 1;
         p.ptDashedLineSpec = {3, 2};
       }},
  };
  Differential check;
  for (const auto& [shapeName, shape] : shapes) {
    for (const auto& [styleName, style] : styles) {
      RSpritePathAdvance path;
      style(path);
      shape(path);
      path.RebuildGeometry();
      check.SetCase(std::string(shapeName) + ", " + styleName);
      check.Strip(path);
      // A second rebuild over the same points, into the kept storage.
      path.RebuildGeometry();
      check.SetCase(std::string(shapeName) + ", " + styleName + ", rebuilt");
      check.Strip(path);
    }
  }
  EXPECT_EQ(check.Cases(), 2 * shapes.size() * styles.size());
  EXPECT_TRUE(check.FirstDifference().empty()) << check.FirstDifference();
}

// Outlines, the hull, moving and sizing, and the shapes of map nodes.
TEST(RSpriteGeometryDifferential, OutlinesHullsAndNodesMatchTheReference) {
  Differential check;
  for (const bool tapered : {false, true}) {
    RSpritePathAdvance path;
    path.SetLineWidth(4);
    if (tapered) {
      path.fLineWidthS = 8;
      path.fLineWidthE = 2;
    }
    path.AddCubicCurve({0, 0}, {40, 0}, {40, 30}, {80, 30});
    std::vector<RPointF> outline;
    path.BuildOutline(outline);
    check.SetCase(tapered ? "outline tapered" : "outline");
    check.Points("outline point",
                 reference::Outline(path.GetPoints(), reference::StyleOf(path)), outline);
    check.Strip(path);  // rebuilt at the full width afterwards
  }
  {
    RSpritePathAdvance hull;
    hull.SetLineWidth(2);
    hull.BuildHullAroundRects({{10, 10, 50, 80}, {40, 70, 120, 150}, {0, 200, 30, 260}}, 6);
    hull.RebuildGeometry();
    check.SetCase("hull");
    check.Strip(hull);
  }
  {
    RSpritePathAdvance moved;
    moved.SetLineWidth(3);
    moved.AddRoundRect({0, 0}, {100, 60}, 25);
    moved.RebuildGeometry();
    moved.MoveBy(12.5f, -7.25f);
    check.SetCase("moved");
    check.Strip(moved);
    moved.SetSize(150, 30);
    check.SetCase("moved and sized");
    check.Strip(moved);
  }
  {
    // The node shapes of a map: a filled body, its shadow band and a
    // tapered connector from the previous node, rebuilt in place.
    RSpritePath body;
    RSpritePathAdvance shadow, connector;
    for (int i : {0, 1, 57, 99, 100, 101}) {
      for (int pass = 0; pass < 2; ++pass) {
        const RPointF p0{static_cast<float>(i % 100) * 180.0f, static_cast<float>(i / 100) * 70.0f};
        const RPointF p1{p0.x + 120, p0.y + 40};
        body.Clear(true);
        body.bFill = true;
        body.AddRoundRect(p0, p1, 20);
        body.RebuildGeometry();
        shadow.ClearPath(true);
        shadow.bPathIsShadow = true;
        shadow.SetLineWidth(8);
        shadow.AddRoundRect(p0, p1, 20);
        shadow.RebuildGeometry();
        const RPointF parent =
            i > 0 ? RPointF{static_cast<float>((i - 1) % 100) * 180.0f,
                            static_cast<float>((i - 1) / 100) * 70.0f}
                  : RPointF{-180, 0};
        const RPointF a{parent.x + 120, parent.y + 20};
        const RPointF d{p0.x, p0.y + 20};
        connector.ClearPath(true);
        connector.fLineWidthS = 8;
        connector.fLineWidthE = 2;
        connector.AddCubicCurve(a, {(a.x + d.x) / 2, a.y}, {(a.x + d.x) / 2, d.y}, d);
        connector.RebuildGeometry();
        const std::string node = "map node " + std::to_string(i) + ", pass " + std::to_string(pass);
        check.SetCase(node + ", body");
        check.Path(body);
        check.SetCase(node + ", shadow");
        check.Strip(shadow);
        check.SetCase(node + ", connector");
        check.Strip(connector);
      }
    }
  }
  EXPECT_EQ(check.Cases(), 2u + 1 + 2 + 6 * 2 * 3);
  EXPECT_TRUE(check.FirstDifference().empty()) << check.FirstDifference();
}

// The comparison itself finds a difference of one bit and names it.
TEST(RSpriteGeometryDifferential, NamesTheFirstDifferingValue) {
  RSpritePathAdvance path;
  path.SetLineWidth(3);
  Points(path, {{0, 0}, {100, 0}, {100, 100}});
  path.RebuildGeometry();
  Differential same;
  same.SetCase("unchanged");
  same.Strip(path);
  EXPECT_TRUE(same.FirstDifference().empty()) << same.FirstDifference();
  EXPECT_EQ(same.Values(), 4u + 3 * 6);

  std::vector<RPointF> points = path.GetPoints(), nudged = points;
  nudged[1].y = std::nextafter(nudged[1].y, 1.0f);
  Differential differs;
  differs.SetCase("nudged");
  differs.Points("point", points, nudged);
  EXPECT_EQ(differs.FirstDifference(),
            "case \"nudged\": point 1 y is 1.40129846e-45 (0x00000001), the reference 0 "
            "(0x00000000)");
}

}  // namespace
