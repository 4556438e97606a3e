// Golden vertex data of representative paths: every shape builder on a few
// boxes, and anti-aliased strips of every style (plain, shadow, tapered,
// dashed, closed, degenerate segments, sharp turns), the outline, the hull
// and the node shapes of a map. Each case's points, bounds, strip vertices
// and path lengths are hashed bit by bit, so any change to the geometry,
// however small, shows up here (the vectorised strip and curve code must
// match the plain scalar evaluation exactly); the values were recorded from
// the plain point-by-point implementation.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "render/RShapeBuilders.h"
#include "render/RSpritePath.h"
#include "render/RSpritePathAdvance.h"

namespace {

class BitHash {
 public:
  void Add(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      hash_ = (hash_ ^ ((bits >> (8 * i)) & 0xff)) * 0x100000001b3ULL;
    }
  }
  void Add(size_t count) { Add(static_cast<float>(count)); }
  uint64_t Value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ULL;
};

void HashPath(BitHash& h, const RSpritePath& path) {
  h.Add(path.GetPoints().size());
  for (const RPointF& p : path.GetPoints()) {
    h.Add(p.x);
    h.Add(p.y);
  }
  h.Add(path.GetX());
  h.Add(path.GetY());
  h.Add(path.GetWidth());
  h.Add(path.GetHeight());
}

void HashStrip(BitHash& h, const RSpritePathAdvance& path) {
  HashPath(h, path);
  h.Add(path.GetStripVertices().size());
  for (const RStripVertex& v : path.GetStripVertices()) {
    h.Add(v.x);
    h.Add(v.y);
    h.Add(v.d);
  }
  h.Add(path.GetPathLengths().size());
  for (float length : path.GetPathLengths()) h.Add(length);
}

struct Golden {
  const char* name;
  uint64_t hash;
};

// Compares each case with its golden hash; prints every actual value so
// that a deliberate change of the geometry can be recorded.
void ExpectGolden(const std::vector<Golden>& expected,
                  const std::vector<std::pair<std::string, uint64_t>>& actual) {
  if (expected.size() != actual.size()) {
    std::string table;
    char line[160];
    for (const auto& [name, hash] : actual) {
      std::snprintf(line, sizeof line, "      {\"%s\", 0x%016" PRIx64 "ULL},\n", name.c_str(), hash);
      table += line;
    }
    FAIL() << "expected " << expected.size() << " cases, got " << actual.size() << ":\n" << table;
  }
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].first, expected[i].name);
    EXPECT_EQ(actual[i].second, expected[i].hash)
        << actual[i].first << ": 0x" << std::hex << actual[i].second;
  }
}

const RPointF kBoxes[][2] = {
    {{10, 20}, {210, 120}},         // the usual top-left to bottom-right
    {{300, 200}, {100, 50}},        // given from bottom-right to top-left
    {{0, 0}, {3, 2}},               // tiny: curves keep their minimum count
    {{0.3f, 0.7f}, {123.45f, 67.89f}},  // fractional corners
    {{-5000, 2500}, {9000, 9000}},  // large: curves reach their cap
};

// Every builder on every box, filled on even boxes (the hub of the callout
// and the clouds), as a plain path and as a strip of width 3.
std::vector<std::pair<std::string, uint64_t>> BuilderCases() {
  std::vector<std::pair<std::string, uint64_t>> out;
  for (int32_t k = 0; k < static_cast<int32_t>(RShapeKind::Count); ++k) {
    const auto kind = static_cast<RShapeKind>(k);
    BitHash plain, strip;
    for (size_t b = 0; b < std::size(kBoxes); ++b) {
      RSpritePath path;
      path.bFill = b % 2 == 0;
      AddShapeOfKind(path, kind, kBoxes[b][0], kBoxes[b][1], RShapeKindDefaultParameter(kind));
      path.RebuildGeometry();
      HashPath(plain, path);

      RSpritePathAdvance line;
      line.bFill = b % 2 == 0;
      line.SetLineWidth(3);
      AddShapeOfKind(line, kind, kBoxes[b][0], kBoxes[b][1], RShapeKindDefaultParameter(kind));
      line.RebuildGeometry();
      HashStrip(strip, line);
    }
    out.emplace_back(std::string(RShapeKindName(kind)) + " path", plain.Value());
    out.emplace_back(std::string(RShapeKindName(kind)) + " strip", strip.Value());
  }
  return out;
}

using Setup = std::function<void(RSpritePathAdvance&)>;

void Points(RSpritePathAdvance& path, std::initializer_list<RPointF> points) {
  for (const RPointF& p : points) path.AddPoint(p);
}

// Strips of every style over a set of point lists.
std::vector<std::pair<std::string, uint64_t>> StripCases() {
  const std::vector<std::pair<const char*, Setup>> shapes = {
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
  const std::vector<std::pair<const char*, Setup>> styles = {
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
  std::vector<std::pair<std::string, uint64_t>> out;
  for (const auto& [shapeName, shape] : shapes) {
    for (const auto& [styleName, style] : styles) {
      RSpritePathAdvance path;
      style(path);
      shape(path);
      path.RebuildGeometry();
      BitHash h;
      HashStrip(h, path);
      // A second rebuild over the same points gives the same strip.
      path.RebuildGeometry();
      HashStrip(h, path);
      out.emplace_back(std::string(shapeName) + ", " + styleName, h.Value());
    }
  }
  return out;
}

// Outlines, the hull, moving and sizing, and the shapes of map nodes.
std::vector<std::pair<std::string, uint64_t>> OtherCases() {
  std::vector<std::pair<std::string, uint64_t>> out;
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
    BitHash h;
    h.Add(outline.size());
    for (const RPointF& p : outline) {
      h.Add(p.x);
      h.Add(p.y);
    }
    HashStrip(h, path);
    out.emplace_back(tapered ? "outline tapered" : "outline", h.Value());
  }
  {
    RSpritePathAdvance hull;
    hull.SetLineWidth(2);
    hull.BuildHullAroundRects({{10, 10, 50, 80}, {40, 70, 120, 150}, {0, 200, 30, 260}}, 6);
    hull.RebuildGeometry();
    BitHash h;
    HashStrip(h, hull);
    out.emplace_back("hull", h.Value());
  }
  {
    RSpritePathAdvance moved;
    moved.SetLineWidth(3);
    moved.AddRoundRect({0, 0}, {100, 60}, 25);
    moved.RebuildGeometry();
    moved.MoveBy(12.5f, -7.25f);
    moved.SetSize(150, 30);
    BitHash h;
    HashStrip(h, moved);
    out.emplace_back("moved and sized", h.Value());
  }
  {
    // The node shapes of a map: a filled body, its shadow band and a
    // tapered connector from the previous node, rebuilt in place.
    RSpritePath body;
    RSpritePathAdvance shadow, connector;
    BitHash h;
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
        HashPath(h, body);
        HashStrip(h, shadow);
        HashStrip(h, connector);
      }
    }
    out.emplace_back("map nodes", h.Value());
  }
  return out;
}

TEST(RSpriteGeometryGoldenTest, BuildersAreUnchanged) {
  ExpectGolden(
      {
          {"AddLine path", 0xb387617e88c1be36ULL},
          {"AddLine strip", 0x09b48a90350602f6ULL},
          {"AddCorner path", 0x1e12feac0a057ec6ULL},
          {"AddCorner strip", 0x64b664278cf2cf4eULL},
          {"AddRoundedCorner path", 0xbf0da54625a1b90cULL},
          {"AddRoundedCorner strip", 0x8fcc19f8d87eaa51ULL},
          {"AddCorners path", 0x4589e7df6118eb3dULL},
          {"AddCorners strip", 0x690e634fc2fdf7a2ULL},
          {"AddRoundedCorners path", 0x5b95cd293f115234ULL},
          {"AddRoundedCorners strip", 0x0ab1bb4c569806e2ULL},
          {"AddCubicCurve path", 0x361ba1254d607f6fULL},
          {"AddCubicCurve strip", 0x39e0866201193e3fULL},
          {"AddQuadCurve path", 0xa0cbd0fc975f2f2aULL},
          {"AddQuadCurve strip", 0x902d4f994c0bc5afULL},
          {"AddEllipseInRect path", 0x1df0b30d9756e061ULL},
          {"AddEllipseInRect strip", 0x9597dd2798cb2e9aULL},
          {"AddEllipseCalloutInRect path", 0x51784520d10f73dcULL},
          {"AddEllipseCalloutInRect strip", 0xfaa8f43ecb15a915ULL},
          {"AddShield path", 0xc62516b3b7126467ULL},
          {"AddShield strip", 0xd60792ae4788ba6cULL},
          {"AddHeart path", 0x8aa18dceeb119e20ULL},
          {"AddHeart strip", 0x4391ca32f789571cULL},
          {"AddRectFromPoints path", 0xb3a9f54e1d1043a1ULL},
          {"AddRectFromPoints strip", 0x9d22441d3077fed8ULL},
          {"AddRoundRect path", 0x18ad8d8f619b3dd1ULL},
          {"AddRoundRect strip", 0x325da75fb2fbc1b2ULL},
          {"AddRoundRectCorners path", 0x64bbcae482b60e98ULL},
          {"AddRoundRectCorners strip", 0x045a1969acfaf870ULL},
          {"AddRoundRectRadius path", 0x970e7c99dcd30a35ULL},
          {"AddRoundRectRadius strip", 0xe88a6919360d8bdbULL},
          {"AddRoundRectOneSharp path", 0xf851d17ebd278060ULL},
          {"AddRoundRectOneSharp strip", 0x42b67a6f3ba96ccdULL},
          {"AddRoundRectPointer path", 0x777de9b5fcb7e99bULL},
          {"AddRoundRectPointer strip", 0xa917afde563bdd9bULL},
          {"AddRoundHexagon path", 0xa2fe062bbf2f835bULL},
          {"AddRoundHexagon strip", 0x1415f06a53a082b5ULL},
          {"AddHexagon path", 0x24c5c33dad81b5d5ULL},
          {"AddHexagon strip", 0x77882c1ecadec255ULL},
          {"AddRoundHexagonTall path", 0xfcc97d56cbf1afadULL},
          {"AddRoundHexagonTall strip", 0x338bbcbe9f92d3f4ULL},
          {"AddHexagonTall path", 0x2e1aed43b4ea9884ULL},
          {"AddHexagonTall strip", 0xa37dfe72f2f9b081ULL},
          {"AddRoundOctagon path", 0x9d102cfc516e54daULL},
          {"AddRoundOctagon strip", 0x49a8d1a2d59aef76ULL},
          {"AddOctagon path", 0x9b62a7462a3b05b4ULL},
          {"AddOctagon strip", 0xc81fe71ac8d5ea0eULL},
          {"AddCloudSevenArcs path", 0x4c6fb8401709a24eULL},
          {"AddCloudSevenArcs strip", 0x6c5e2cd8014985c2ULL},
          {"AddCloudSixArcs path", 0xfe78026edbf3a527ULL},
          {"AddCloudSixArcs strip", 0x9ff708d1bfe0e49eULL},
          {"AddDiamond path", 0x7decb611472baec2ULL},
          {"AddDiamond strip", 0xfa326a154f589b15ULL},
          {"AddTriangle path", 0xd6d53a83c1d90967ULL},
          {"AddTriangle strip", 0x55d4e1f96ae864b1ULL},
          {"AddStar path", 0xca20820cd3bd72ecULL},
          {"AddStar strip", 0x50be59961a85e70fULL},
          {"AddParallelogram path", 0x61d57340ba6288beULL},
          {"AddParallelogram strip", 0xbdb98cb51e56b452ULL},
          {"AddParallelogramRatio path", 0x01168cec6b1ad7baULL},
          {"AddParallelogramRatio strip", 0xac0b505475f3117fULL},
          {"AddParallelogramAngle path", 0xe8632dff1998a6a8ULL},
          {"AddParallelogramAngle strip", 0x2cf1765dee416510ULL},
          {"AddRoundParallelogram path", 0x82a59961ee9af6a7ULL},
          {"AddRoundParallelogram strip", 0x993bc51a3b2b7d9bULL},
          {"AddRoundParallelogramRatio path", 0x7755674047bfe196ULL},
          {"AddRoundParallelogramRatio strip", 0xab024d113e193b9fULL},
          {"AddRoundParallelogramAngle path", 0xabec0bade9c96e4eULL},
          {"AddRoundParallelogramAngle strip", 0x27e10a4d51eff8f1ULL},
      },
      BuilderCases());
}

TEST(RSpriteGeometryGoldenTest, StripsAreUnchanged) {
  ExpectGolden(
      {
          {"two points, width 1", 0xcb2dd9a51af4f475ULL},
          {"two points, width 3", 0x6475a0cd28487f05ULL},
          {"two points, shadow 8", 0x786655094df4b595ULL},
          {"two points, shadow 2", 0x321b762255c12f05ULL},
          {"two points, tapered 8 to 2", 0xd983af076af005d5ULL},
          {"two points, tapered 0 to 5", 0xd5df51b29d4e1ab5ULL},
          {"two points, dashed", 0xf0e23b2af26cda25ULL},
          {"two points, dashed tapered shadow", 0x63369bff3ab13fe5ULL},
          {"one point, width 1", 0x2b4b2c1f8a56d435ULL},
          {"one point, width 3", 0x2b4b2c1f8a56d435ULL},
          {"one point, shadow 8", 0x2b4b2c1f8a56d435ULL},
          {"one point, shadow 2", 0x2b4b2c1f8a56d435ULL},
          {"one point, tapered 8 to 2", 0x2b4b2c1f8a56d435ULL},
          {"one point, tapered 0 to 5", 0x2b4b2c1f8a56d435ULL},
          {"one point, dashed", 0x2b4b2c1f8a56d435ULL},
          {"one point, dashed tapered shadow", 0x2b4b2c1f8a56d435ULL},
          {"right angle, width 1", 0xcdf13a8a2793d635ULL},
          {"right angle, width 3", 0x477163870f4473c5ULL},
          {"right angle, shadow 8", 0x617a7e9031d431d5ULL},
          {"right angle, shadow 2", 0x578f2f416bf8b79dULL},
          {"right angle, tapered 8 to 2", 0xea26597c55b80f25ULL},
          {"right angle, tapered 0 to 5", 0x574e9c1254fe0145ULL},
          {"right angle, dashed", 0xec03c2ed21b8c345ULL},
          {"right angle, dashed tapered shadow", 0x4bf2dbc626123bb1ULL},
          {"turning back, width 1", 0x94e955533fd13cf5ULL},
          {"turning back, width 3", 0x3ff65237559f2341ULL},
          {"turning back, shadow 8", 0x695b101972dee7e5ULL},
          {"turning back, shadow 2", 0x098d02c3eda35255ULL},
          {"turning back, tapered 8 to 2", 0x3251df0a7e256b6dULL},
          {"turning back, tapered 0 to 5", 0x92c80c51c3dc0691ULL},
          {"turning back, dashed", 0x5b40102190c46165ULL},
          {"turning back, dashed tapered shadow", 0x6e664823efcc7f7dULL},
          {"reversal, width 1", 0xd8fcf59420a500f5ULL},
          {"reversal, width 3", 0x779573eb5342a805ULL},
          {"reversal, shadow 8", 0xe30c544082736325ULL},
          {"reversal, shadow 2", 0x71f626d0913ef605ULL},
          {"reversal, tapered 8 to 2", 0xd8fcf59420a500f5ULL},
          {"reversal, tapered 0 to 5", 0xd8fcf59420a500f5ULL},
          {"reversal, dashed", 0x2b1aa50f3ed45605ULL},
          {"reversal, dashed tapered shadow", 0xde9e2681e829ace5ULL},
          {"closed square, width 1", 0xcb429b41a1147005ULL},
          {"closed square, width 3", 0xb014aa2e003346b5ULL},
          {"closed square, shadow 8", 0x77456eb6306e77e5ULL},
          {"closed square, shadow 2", 0x27df3b6900ff9c85ULL},
          {"closed square, tapered 8 to 2", 0x82abfa424ff7dbd5ULL},
          {"closed square, tapered 0 to 5", 0x563df97f862bb40dULL},
          {"closed square, dashed", 0xf81b17bc1507f1adULL},
          {"closed square, dashed tapered shadow", 0x1a15c6e3cbc938a1ULL},
          {"repeated points, width 1", 0xe78d82efbb9c17e5ULL},
          {"repeated points, width 3", 0x78e74bfeac4151e9ULL},
          {"repeated points, shadow 8", 0x59031c4eaf662d69ULL},
          {"repeated points, shadow 2", 0x3e1e7b3fe2a99e0dULL},
          {"repeated points, tapered 8 to 2", 0xe7a06269d63639cdULL},
          {"repeated points, tapered 0 to 5", 0xd012ba0f746fea6dULL},
          {"repeated points, dashed", 0xffb1166b1c06d8e1ULL},
          {"repeated points, dashed tapered shadow", 0x9169a25518008625ULL},
          {"all equal, width 1", 0xa6e0f534eebb0515ULL},
          {"all equal, width 3", 0x76b4e933c26f5335ULL},
          {"all equal, shadow 8", 0x27537ddcaffb66b5ULL},
          {"all equal, shadow 2", 0x38411d312d5d8335ULL},
          {"all equal, tapered 8 to 2", 0xa6e0f534eebb0515ULL},
          {"all equal, tapered 0 to 5", 0xa6e0f534eebb0515ULL},
          {"all equal, dashed", 0x42bc4b962a87de25ULL},
          {"all equal, dashed tapered shadow", 0x1a73f4b1dd608a25ULL},
          {"underflowing segment, width 1", 0xdc7b0e1a6bed2aa5ULL},
          {"underflowing segment, width 3", 0x2b0bc1b0a27be185ULL},
          {"underflowing segment, shadow 8", 0x5a981fbca041bd1dULL},
          {"underflowing segment, shadow 2", 0xfaa614d46df972e1ULL},
          {"underflowing segment, tapered 8 to 2", 0xa8fb78abb36524d5ULL},
          {"underflowing segment, tapered 0 to 5", 0x8634577e455878d5ULL},
          {"underflowing segment, dashed", 0x0ca0706083e1c22dULL},
          {"underflowing segment, dashed tapered shadow", 0x02dcfc753b0ccf09ULL},
          {"back and forth, width 1", 0xdd0ffbcba0258085ULL},
          {"back and forth, width 3", 0x8aecdd5d75648731ULL},
          {"back and forth, shadow 8", 0xc0c2c7e57f40d205ULL},
          {"back and forth, shadow 2", 0x8becc56c163155fdULL},
          {"back and forth, tapered 8 to 2", 0x522846e76e5cd5b1ULL},
          {"back and forth, tapered 0 to 5", 0x4e7f957fb4ab30a5ULL},
          {"back and forth, dashed", 0xf10c4c73d531314dULL},
          {"back and forth, dashed tapered shadow", 0x0be2788c64b9d7d9ULL},
          {"all equal, long, width 1", 0xaaced4f5b47b51e5ULL},
          {"all equal, long, width 3", 0x6fc852fa387f2f25ULL},
          {"all equal, long, shadow 8", 0x882c534e5907a515ULL},
          {"all equal, long, shadow 2", 0xe73f693853c3a125ULL},
          {"all equal, long, tapered 8 to 2", 0xaaced4f5b47b51e5ULL},
          {"all equal, long, tapered 0 to 5", 0xaaced4f5b47b51e5ULL},
          {"all equal, long, dashed", 0x332189916ad1ca35ULL},
          {"all equal, long, dashed tapered shadow", 0x4c539f4b93b67d85ULL},
          {"long, width 1", 0xb91f111d041b2ef5ULL},
          {"long, width 3", 0x9ac7a76f2419dc95ULL},
          {"long, shadow 8", 0x2d2eb9de579c4b59ULL},
          {"long, shadow 2", 0x458b0a0229550729ULL},
          {"long, tapered 8 to 2", 0x960478b832ab8ea1ULL},
          {"long, tapered 0 to 5", 0x2c0d4a47b4432e25ULL},
          {"long, dashed", 0x7e29910012b18db5ULL},
          {"long, dashed tapered shadow", 0x0d77170773abea59ULL},
          {"zigzag, width 1", 0x1f561c47ff036e15ULL},
          {"zigzag, width 3", 0xc491fc73f1c18301ULL},
          {"zigzag, shadow 8", 0x4e6af2db0e330c25ULL},
          {"zigzag, shadow 2", 0xe403a34a8d4faf05ULL},
          {"zigzag, tapered 8 to 2", 0x4a16ac7c0ca3b63dULL},
          {"zigzag, tapered 0 to 5", 0x8bd647dc91233079ULL},
          {"zigzag, dashed", 0x05b2b7568cc4fd19ULL},
          {"zigzag, dashed tapered shadow", 0x936db48675b86685ULL},
          {"cubic, width 1", 0x19039b2828505ab1ULL},
          {"cubic, width 3", 0x620cf14a12f1ad51ULL},
          {"cubic, shadow 8", 0x7e6bf78b30d0bf55ULL},
          {"cubic, shadow 2", 0xf3f51e10810ca15dULL},
          {"cubic, tapered 8 to 2", 0xeacddcef97ffd001ULL},
          {"cubic, tapered 0 to 5", 0x39801336afdc1c01ULL},
          {"cubic, dashed", 0x0f62ab2679c931a1ULL},
          {"cubic, dashed tapered shadow", 0xdc67d52bdd7044e5ULL},
          {"rounded rect, width 1", 0xa937892218c6bc85ULL},
          {"rounded rect, width 3", 0x4af383273044f14dULL},
          {"rounded rect, shadow 8", 0xc91b20dbbbafdda5ULL},
          {"rounded rect, shadow 2", 0xbeeefeed13ed6c7dULL},
          {"rounded rect, tapered 8 to 2", 0x10890bed34038265ULL},
          {"rounded rect, tapered 0 to 5", 0x78004c137955fb9dULL},
          {"rounded rect, dashed", 0xa300a5038425f511ULL},
          {"rounded rect, dashed tapered shadow", 0x2639fa3ca1cd7a25ULL},
          {"ellipse, width 1", 0x0e7b5d0632d2f265ULL},
          {"ellipse, width 3", 0x401f49aaacdd2cb1ULL},
          {"ellipse, shadow 8", 0x09157dda02f88655ULL},
          {"ellipse, shadow 2", 0x0910b7f6fd2fea09ULL},
          {"ellipse, tapered 8 to 2", 0x81a08116c82b5785ULL},
          {"ellipse, tapered 0 to 5", 0x627b5dd875cf9165ULL},
          {"ellipse, dashed", 0x1473ccaf6f4e9c2dULL},
          {"ellipse, dashed tapered shadow", 0x30bf904479c09561ULL},
      },
      StripCases());
}

TEST(RSpriteGeometryGoldenTest, OutlinesHullsAndNodesAreUnchanged) {
  ExpectGolden(
      {
          {"outline", 0x06c3f9f2e40a00aeULL},
          {"outline tapered", 0x4e3898f6deebfdf2ULL},
          {"hull", 0x1f0a253b9c5732f8ULL},
          {"moved and sized", 0xc95b7ee63d000b4dULL},
          {"map nodes", 0x7d0a9285f8f060fdULL},
      },
      OtherCases());
}

}  // namespace
