// One scene of every sprite kind the map is drawn with: each shape builder
// (filled, with an anti-aliased outline), an anti-aliased line, a dashed
// line, a tapered connector, a shadowed path, a nine-piece frame and an
// icon tinted through its asset query. It is drawn with the seven programs,
// probed, and saved as a screenshot; then the same sprites are written as
// SVG (checked with xmllint, rendered with rsvg-convert) and as PDF
// (rendered with pdftoppm), and both renderings are compared with the
// screen.
#include <gtest/gtest.h>
#include <hpdf.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "render/RAnimation.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/ROffscreenTarget.h"
#include "render/RShaderPrograms.h"
#include "render/RSprite.h"
#include "render/RSprite9PcComposite.h"
#include "render/RSpritePath.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteSvgPdf.h"
#include "render/RSvgDocument.h"
#include "render/RTexture.h"
#include "support/GLHarness.h"
#include "support/ImageProbe.h"
#include "support/TestEnv.h"

namespace {

using namespace ImageProbe;

constexpr int kWidth = 1000;
constexpr int kHeight = 720;
// No channel goes above 245, so background showing through the icon's box is never counted as a
// white pixel by ExpectSceneContent, which looks for values over 250.
const RColorRGBA kBackground(245, 245, 240, 255);
const RColorRGBA kOutline(40, 40, 60, 255);
const RColorRGBA kPalette[] = {{90, 140, 200, 255}, {230, 160, 60, 255}, {110, 190, 120, 255},
                               {200, 90, 120, 255}, {150, 120, 210, 255}};
// The order is top, left, bottom, right. With a zero top and left and a scale of 1, scene
// coordinates equal pixels of the target, and the probes rely on that.
const RRectF kOrigin{0, 0, kHeight, kWidth};

// The largest difference of a single channel, with alpha left out: (30, 80, 220) against (40, 80,
// 200) gives 20.
int Distance(const uint8_t* a, const RColorRGBA& c) {
  return std::max({std::abs(a[0] - c.r), std::abs(a[1] - c.g), std::abs(a[2] - c.b)});
}

int Distance(const uint8_t* a, const uint8_t* b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// Share of pixels whose colours differ clearly between two pictures.
double DifferentShare(const Picture& a, const Picture& b) {
  // Pictures of unequal size count as wholly different, which fails the callers' limit of 0.05 and
  // keeps At() from being asked for pixels that b does not have.
  if (a.width != b.width || a.height != b.height) return 1.0;
  size_t different = 0;
  for (int y = 0; y < a.height; ++y) {
    // The comparison adds 0 or 1. A limit of 60 lets the renderers round and smooth edges a little
    // differently without counting those pixels.
    for (int x = 0; x < a.width; ++x) different += Distance(a.At(x, y), b.At(x, y)) > 60;
  }
  return double(different) / (double(a.width) * a.height);
}

using Builder = std::function<void(RSpritePath&, RPointF, RPointF)>;

// The name is how ExpectSceneContent finds a shape again; closed decides whether BuildScene puts a
// filled copy below the outline.
struct Shape {
  const char* name;
  bool closed;
  Builder build;
};

// Every builder, given the box of its cell.
std::vector<Shape> AllShapes() {
  // The builders that need it capture it by value, because they are called after this function has
  // returned.
  auto mid = [](RPointF a, RPointF b) { return RPointF{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  // A shape's place in this list fixes both its cell and its fill colour, and ExpectSceneContent
  // refers to Rect by its index, 14. The 39 entries take five rows and end at y 452; a sixth row
  // would span y 482 to 542 and run into the sprites placed below the grid.
  return {
      {"Line", false, [](RSpritePath& p, RPointF a, RPointF b) { p.AddLine(a, b); }},
      {"RoundedCorner", false,
       [](RSpritePath& p, RPointF a, RPointF b) { p.AddRoundedCorner(a, {b.x, a.y}, b, 40); }},
      {"Corner", false,
       [](RSpritePath& p, RPointF a, RPointF b) { p.AddCorner(a, {b.x, a.y}, b); }},
      {"RoundedCorners", false,
       [](RSpritePath& p, RPointF a, RPointF b) {
         p.AddRoundedCorners(a, {b.x, a.y}, b, {a.x, b.y}, 30);
       }},
      {"Corners", false,
       [](RSpritePath& p, RPointF a, RPointF b) { p.AddCorners(a, {b.x, a.y}, b, {a.x, b.y}); }},
      {"CubicCurve", false,
       [](RSpritePath& p, RPointF a, RPointF b) {
         p.AddCubicCurve({a.x, b.y}, {a.x, a.y}, {b.x, b.y}, {b.x, a.y});
       }},
      {"QuadCurveEx", false,
       [](RSpritePath& p, RPointF a, RPointF b) {
         p.AddQuadCurveEx({a.x, b.y}, {(a.x + b.x) / 2, a.y - 20}, b, false);
       }},
      {"QuadCurve", false,
       [](RSpritePath& p, RPointF a, RPointF b) {
         p.AddQuadCurve(a, {a.x, b.y}, b);
       }},
      {"Ellipse", true,
       [mid](RSpritePath& p, RPointF a, RPointF b) {
         const RPointF c = mid(a, b);
         p.AddEllipse(c.x, c.y, (b.x - a.x) / 2, (b.y - a.y) / 2);
       }},
      {"EllipseInRect", true, [](RSpritePath& p, RPointF a, RPointF b) { p.AddEllipseInRect(a, b); }},
      {"EllipseCallout", true,
       [mid](RSpritePath& p, RPointF a, RPointF b) {
         const RPointF c = mid(a, b);
         // In a cell box 60 high the vertical radius is 22 and the centre sits 6 above the middle,
         // so the ellipse itself runs from 2 to 46 and leaves the lowest 14 units free, the same
         // strip that EllipseCalloutInRect keeps.
         p.AddEllipseCallout(c.x, c.y - 6, (b.x - a.x) / 2, (b.y - a.y) / 2 - 8);
       }},
      {"EllipseCalloutInRect", true,
       [](RSpritePath& p, RPointF a, RPointF b) {
         p.AddEllipseCalloutInRect(a, {b.x, b.y - 14});
       }},
      {"Shield", true, [](RSpritePath& p, RPointF a, RPointF b) { p.AddShield(a, b); }},
      {"Heart", true, [](RSpritePath& p, RPointF a, RPointF b) { p.AddHeart(a, b); }},
      {"Rect", true,
       [](RSpritePath& p, RPointF a, RPointF b) { p.AddRect(RRectF{a.y, a.x, b.y, b.x}); }},
      {"RoundRect", true, [](RSpritePath& p, RPointF a, RPointF b) { p.AddRoundRect(a, b, 20); }},
      {"RectFromPoints", true,
       [](RSpritePath& p, RPointF a, RPointF b) { p.AddRectFromPoints(a, b); }},
      {"RoundRectCorners", true,
       [](RSpritePath& p, RPointF a, RPointF b) { p.AddRoundRectCorners(a, b, 14, 1 | 8); }},
      {"RoundRectRadius", true,
       [](RSpritePath& p, RPointF a, RPointF b) { p.AddRoundRectRadius(a, b, 12); }},
      {"RoundRectOneSharp", true,
       [](RSpritePath& p, RPointF a, RPointF b) { p.AddRoundRectOneSharp(a, b, 30, 8); }},
      {"RoundRectPointer", true,
       [](RSpritePath& p, RPointF a, RPointF b) {
         p.AddRoundRectPointer(a, {b.x, b.y - 12}, 20, 7);
       }},
      {"RoundHexagon", true,
       [](RSpritePath& p, RPointF a, RPointF b) { p.AddRoundHexagon(a, b, 20); }},
      {"Hexagon", true, [](RSpritePath& p, RPointF a, RPointF b) { p.AddHexagon(a, b); }},
      {"RoundHexagonTall", true,
       [](RSpritePath& p, RPointF a, RPointF b) { p.AddRoundHexagonTall(a, b, 20); }},
      {"HexagonTall", true, [](RSpritePath& p, RPointF a, RPointF b) { p.AddHexagonTall(a, b); }},
      {"RoundOctagon", true,
       [](RSpritePath& p, RPointF a, RPointF b) { p.AddRoundOctagon(a, b, 20); }},
      {"Octagon", true, [](RSpritePath& p, RPointF a, RPointF b) { p.AddOctagon(a, b); }},
      {"CloudSevenArcs", true,
       [](RSpritePath& p, RPointF a, RPointF b) { p.AddCloudSevenArcs(a, b); }},
      {"CloudSixArcs", true,
       [](RSpritePath& p, RPointF a, RPointF b) { p.AddCloudSixArcs(a, b); }},
      {"Diamond", true, [](RSpritePath& p, RPointF a, RPointF b) { p.AddDiamond(a, b); }},
      {"Triangle", true, [](RSpritePath& p, RPointF a, RPointF b) { p.AddTriangle(a, b); }},
      {"Star", true, [](RSpritePath& p, RPointF a, RPointF b) { p.AddStar(a, b); }},
      {"Parallelogram", true,
       [](RSpritePath& p, RPointF a, RPointF b) { p.AddParallelogram(a, b, 20); }},
      {"ParallelogramRatio", true,
       [](RSpritePath& p, RPointF a, RPointF b) { p.AddParallelogramRatio(a, b, -0.25f); }},
      {"ParallelogramAngle", true,
       [](RSpritePath& p, RPointF a, RPointF b) { p.AddParallelogramAngle(a, b, 1.2f); }},
      {"RoundParallelogram", true,
       [](RSpritePath& p, RPointF a, RPointF b) { p.AddRoundParallelogram(a, b, 20, 25); }},
      {"RoundParallelogramRatio", true,
       [](RSpritePath& p, RPointF a, RPointF b) {
         p.AddRoundParallelogramRatio(a, b, 0.2f, 25);
       }},
      {"RoundParallelogramAngle", true,
       [](RSpritePath& p, RPointF a, RPointF b) {
         p.AddRoundParallelogramAngle(a, b, 1.1f, 25);
       }},
      {"HullAroundRects", true,
       [](RSpritePath& p, RPointF a, RPointF b) {
         // Two rectangles near opposite corners, each given as top, left, bottom, right. In the 88
         // by 60 box the first covers x 8 to 40 and y 8 to 30, the second x 43 to 80 and y 35 to
         // 52, so they neither touch nor overlap and the hull has to span the gap.
         p.BuildHullAroundRects({RRectF{a.y + 8, a.x + 8, a.y + 30, a.x + 40},
                                 RRectF{b.y - 25, b.x - 45, b.y - 8, b.x - 8}},
                                6);
       }},
  };
}

constexpr int kColumns = 8;
constexpr float kCellWidth = 120;
constexpr float kCellHeight = 90;

// The box of shape cell k.
void CellBox(int k, RPointF& p0, RPointF& p1) {
  // The row comes from an integer division made before the conversion to float. Cell 14 is column
  // 6, row 1: x is 20 + 720 = 740 and y is 20 + 90 = 110, so its box runs from (752, 122) to (840,
  // 182).
  const float x = 20 + float(k % kColumns) * kCellWidth;
  const float y = 20 + float(k / kColumns) * kCellHeight;
  p0 = {x + 12, y + 12};
  p1 = {x + 100, y + 72};
}

// Builds the scene once in SetUp and keeps it in m_sprites, whose order is the painting order on
// screen, in the SVG and in the PDF alike. The tests draw or export that one list and hand each
// resulting picture to ExpectSceneContent, so the coordinates in BuildScene and the probe points
// there must change together.
class SpriteSceneTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    // The animation registry is reached through static calls and outlives a single test, so it is
    // shut down before the assets are enumerated afresh.
    RAnimation::Shutdown();
    ASSERT_TRUE(RAnimation::EnumerateAnimations(RStringUtils::ToUTF16(TestEnv::Home() + "/Assets")));
    // This has to come before BuildScene, whose two frames and icon name the last two of these
    // groups.
    ASSERT_TRUE(RAnimation::LoadAnimations(
        {u"GUI/Misc", u"GUI/Effects/Shadows", u"Icons/Simple/64x64"}));

    m_target = std::make_unique<ROffscreenTarget>(kWidth, kHeight);
    ASSERT_TRUE(m_target->IsComplete());
    glViewport(0, 0, kWidth, kHeight);
    // Half the target's size on each axis, 500 by 360. UpdateShaderViewUnits comes after it, and
    // after the programs exist, so that it works with these values.
    RGLCaps::SetShaderUnits(kWidth * 0.5f, kHeight * 0.5f);
    UpdateShaderViewUnits();
    BuildScene();
  }

  void TearDown() override {
    // The sprites go first, while the animations and the GL context they were made with still
    // exist. From here on m_frame and m_icon point at nothing valid.
    m_sprites.clear();
    RAnimation::UnloadAnimations(nullptr);
    RAnimation::Shutdown();
    // After the sprites are gone, so that buffers queued by their destruction are included, and
    // before the base class takes the context down.
    DeleteQueuedVertexBuffers();
    m_target.reset();
    GLHarness::TearDown();
  }

  // Takes ownership and returns a borrowed pointer that lasts until m_sprites is cleared. Growth
  // of the vector moves the owning pointers, not the sprites, so earlier results stay valid. A
  // sprite added later is painted over the earlier ones.
  template <typename T>
  T* Add(std::unique_ptr<T> sprite) {
    // The scene is probed after a single frame, so no sprite may still be fading in.
    sprite->SetFade(false);
    T* raw = sprite.get();
    m_sprites.push_back(std::move(sprite));
    return raw;
  }

  RSpritePath* AddFill(const RColorRGBA& colour) {
    auto path = std::make_unique<RSpritePath>();
    path->SetFade(false);
    path->bFill = true;
    path->cFillColor = colour;
    return Add(std::move(path));
  }

  RSpritePathAdvance* AddLine(float width, const RColorRGBA& colour) {
    auto line = std::make_unique<RSpritePathAdvance>();
    line->SetFade(false);
    line->SetLineWidth(width);
    line->SetLineColor(colour);
    return Add(std::move(line));
  }

  void BuildScene() {
    // Added first so that it lies below everything and hides the magenta clear colour across the
    // whole target.
    AddFill(kBackground)->AddRectFromPoints({0, 0}, {float(kWidth), float(kHeight)});
    const std::vector<Shape> shapes = AllShapes();
    for (size_t k = 0; k < shapes.size(); ++k) {
      RPointF p0, p1;
      CellBox(int(k), p0, p1);
      if (shapes[k].closed) {
        // The same k % 5 is used by ExpectSceneContent to work out the colour it should find.
        RSpritePath* fill = AddFill(kPalette[k % 5]);
        shapes[k].build(*fill, p0, p1);
        fill->bFill = true;  // the hull builder starts with a clear of the flags
      }
      // The builder runs a second time on a sprite of its own, added after the fill so that the
      // outline lies on top. Open shapes get just this outline.
      shapes[k].build(*AddLine(1.5f, kOutline), p0, p1);
    }

    // An anti-aliased line, a dashed line and a tapered connector.
    RSpritePathAdvance* line = AddLine(4, RColorRGBA(30, 80, 220, 255));
    // Its midpoint is (170, 560), the point where ExpectSceneContent looks for blue.
    line->AddLine({40, 520}, {300, 600});
    RSpritePathAdvance* dashed = AddLine(3, RColorRGBA(20, 20, 20, 255));
    // One dash and one gap take 26 units together, so the 300 units of this line hold about 12
    // dashes.
    dashed->ptDashedLineSpec = {16, 10};
    dashed->AddLine({340, 530}, {640, 530});
    // The soft edge is a share of the line width: give the full width.
    RSpritePathAdvance* tapered = AddLine(8, RColorRGBA(120, 40, 160, 255));
    tapered->fLineWidthS = 8;
    tapered->fLineWidthE = 2;
    tapered->AddCubicCurve({40, 640}, {160, 640}, {180, 700}, {300, 700});

    // A node with its shadow band below the fill.
    RSpritePathAdvance* shadow = AddLine(10, RColorRGBA(0, 0, 0, 110));
    shadow->bPathIsShadow = true;
    // The band follows the node's outline. The fill added next covers its inner part, and what
    // stays outside is probed at (760, 575), 5 below the node's lower edge at 570.
    shadow->AddRoundRect({690, 500}, {830, 570}, 20);
    AddFill(RColorRGBA(250, 220, 120, 255))->AddRoundRect({690, 500}, {830, 570}, 20);

    // A stretched frame of nine pieces and a tinted icon.
    auto frame = std::make_unique<RSprite9PcComposite>();
    frame->SetAnimationGroup(u"GUI/Effects/Shadows");
    frame->SetAnimation(u"DropShadow?Alpha=255");
    // The frame covers x 340 to 600 and y 580 to 690. The test probes it 5 inside its left edge,
    // at (345, 635), and at its centre, (470, 635).
    frame->SetPosition(340, 580);
    frame->SetSize(260, 110);
    m_frame = Add(std::move(frame));
    auto hollow = std::make_unique<RSprite9PcComposite>();
    hollow->SetAnimationGroup(u"GUI/Effects/Shadows");
    hollow->SetAnimation(u"DropShadow");
    // Nine flags, of which the fifth, the middle piece, is off. The background must then show at
    // the frame's centre, (740, 650).
    hollow->SetPiecesShown({true, true, true, true, false, true, true, true, true});
    hollow->SetPosition(640, 600);
    hollow->SetSize(200, 100);
    Add(std::move(hollow));
    auto icon = std::make_unique<RSprite>();
    icon->SetAnimationGroup(u"Icons/Simple/64x64");
    // No SetSize follows: the width of 96 that the test expects comes from this query. The tint
    // 0xD03010 is red 208, green 48, blue 16, which lies within the limits used to count tinted
    // pixels.
    icon->SetAnimation(u"Star?Diffuse=0xD03010&Width=96&Height=96");
    icon->SetPosition(870, 490);
    m_icon = Add(std::move(icon));
  }

  Picture DrawScene() {
    glBindFramebuffer(GL_FRAMEBUFFER, m_target->GetFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(1, 0, 1, 1);  // magenta: any hole in the background shows
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // List order matters here because each sprite is blended over what is already in the target.
    for (auto& sprite : m_sprites) sprite->Draw(kOrigin, 1.0f);
    glDisable(GL_BLEND);
    glFinish();
    // Reads with the target still bound; binding another framebuffer before this would yield a
    // different picture.
    return ImageProbe::ReadFramebuffer(kWidth, kHeight);
  }

  // What every rendering of the scene must show.
  static void ExpectSceneContent(const Picture& p, const char* what, bool dashes) {
    SCOPED_TRACE(what);
    // A wrong size leaves this function before any probe can fall outside the picture. The calling
    // test goes on, and DifferentShare then reports 1.0.
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);
    EXPECT_LT(Distance(p.At(5, 5), kBackground), 12);
    // Right of the last column, whose boxes end at x 960.
    EXPECT_LT(Distance(p.At(990, 300), kBackground), 12);
    // Centres of convex shapes carry their fill colour.
    for (const char* name : {"Ellipse", "Rect", "RoundRect", "Hexagon", "Octagon", "Diamond",
                             "RoundRectRadius", "RoundHexagon"}) {
      // The list is built again to recover each shape's index, and from it the cell and colour.
      // Ellipse is number 8: its box runs from (32, 122) to (120, 182), so the probe is at (76,
      // 152) and expects the fourth palette colour.
      const std::vector<Shape> shapes = AllShapes();
      for (size_t k = 0; k < shapes.size(); ++k) {
        if (std::string(shapes[k].name) != name) continue;
        RPointF p0, p1;
        CellBox(int(k), p0, p1);
        const int x = int((p0.x + p1.x) / 2), y = int((p0.y + p1.y) / 2);
        EXPECT_LT(Distance(p.At(x, y), kPalette[k % 5]), 16) << name;
      }
    }
    // The outline of the rectangle cell is dark.
    {
      RPointF p0, p1;
      CellBox(14, p0, p1);
      // The probe is at (796, 122), on the top edge. The outline is 1.5 wide and covers that pixel
      // row only in part, so fill and background mix in and the limit is wide.
      EXPECT_LT(Distance(p.At(int((p0.x + p1.x) / 2), int(p0.y)), kOutline), 90);
    }
    // The anti-aliased line: on it blue, 12 pixels beside it background.
    const uint8_t* onLine = p.At(170, 560);
    EXPECT_GT(onLine[2], 150);
    EXPECT_LT(onLine[0], 120);
    // The line slopes, so 12 pixels straight down is about 11.5 away from its centre, well beyond
    // its half width of 2.
    EXPECT_LT(Distance(p.At(170, 572), kBackground), 12);
    // The dashed line alternates: count dark runs along it.
    int runs = 0;
    // Starting outside a dash makes the first dash count, although the scan begins 5 pixels into
    // the line.
    bool inDash = false;
    for (int x = 345; x < 635; ++x) {
      const bool dark = Distance(p.At(x, 530), kBackground) > 100;
      if (dark && !inDash) ++runs;
      inDash = dark;
    }
    if (dashes) {
      // About 12 runs are expected; the range leaves room for renderers that place or smooth the
      // dash ends differently.
      EXPECT_GE(runs, 9);
      EXPECT_LE(runs, 13);
    } else {
      EXPECT_EQ(runs, 1);
    }
    // The node fill and its shadow band on one side of it.
    EXPECT_LT(Distance(p.At(760, 535), RColorRGBA(250, 220, 120, 255)), 16);
    // The tinted icon: red-orange pixels inside its box, nothing white.
    int tinted = 0, white = 0;
    for (int y = 490; y < 586; ++y) {
      for (int x = 870; x < 966; ++x) {
        const uint8_t* c = p.At(x, y);
        if (c[0] > 150 && c[1] < 110 && c[2] < 80) ++tinted;
        if (c[0] > 250 && c[1] > 250 && c[2] > 250) ++white;
      }
    }
    // The box holds 96 x 96 = 9216 pixels, so this asks for roughly 3 percent of them in the tint.
    EXPECT_GT(tinted, 300);
    EXPECT_EQ(white, 0);
  }

  std::vector<std::unique_ptr<RSprite>> m_sprites;
  RSprite9PcComposite* m_frame = nullptr;
  RSprite* m_icon = nullptr;
  std::unique_ptr<ROffscreenTarget> m_target;
};

TEST_F(SpriteSceneTest, DrawnExportedAsSvgAndPdf) {
  // Checked before anything is drawn, so that a missing asset is reported as such and not as a
  // wrong pixel.
  ASSERT_TRUE(m_frame->bHasPieces);
  ASSERT_NE(m_icon->GetAnimation(), nullptr);
  EXPECT_EQ(m_icon->GetWidth(), 96);

  // ---- Screen ----
  const Picture screen = DrawScene();
  const std::string shot =
      SavePng("screen", screen.rgba.data(), screen.width, screen.height, 4);
  EXPECT_FALSE(shot.empty());
  ExpectSceneContent(screen, "screen", true);
  // The shadow band darkens the background just below the node; the frame
  // darkens its edge.
  EXPECT_GT(Distance(screen.At(760, 575), kBackground), 10);
  EXPECT_GT(Distance(screen.At(345, 635), kBackground), 4);
  EXPECT_GT(Distance(screen.At(470, 635), kBackground), 40);
  // Without its middle piece the second frame is hollow.
  EXPECT_GT(Distance(screen.At(645, 650), kBackground), 4);
  EXPECT_LT(Distance(screen.At(740, 650), kBackground), 3);

  // ---- SVG ----
  const std::string dir = TestEnv::ArtifactDir() + "/";
  const std::string svgPath = dir + "SpriteScene.svg";
  RSvgDocument svg(kOrigin, kBackground);
  // Same order, origin and scale as on screen, so later elements cover earlier ones and the
  // renderings can be compared pixel by pixel.
  for (auto& sprite : m_sprites) sprite->ExportSvg(kOrigin, 1.0f, &svg.GetRoot());
  ASSERT_TRUE(svg.SaveToFile(RStringUtils::ToUTF16(svgPath)));
  EXPECT_TRUE(RunTool("xmllint --noout " + Quoted(svgPath))) << "not well-formed: " << svgPath;
  const std::string svgPng = dir + "SpriteScene.svg.png";
  ASSERT_TRUE(RunTool("rsvg-convert -w " + std::to_string(kWidth) + " -h " +
                  std::to_string(kHeight) + " -o " + Quoted(svgPng) + " " + Quoted(svgPath)));
  const Picture fromSvg = LoadPng(svgPng);
  ExpectSceneContent(fromSvg, "svg", true);
  const double svgDifference = DifferentShare(screen, fromSvg);
  // Five percent of the 720,000 pixels, or 36,000, may differ clearly.
  EXPECT_LT(svgDifference, 0.05);

  // ---- PDF ----
  const std::string pdfPath = dir + "SpriteScene.pdf";
  // Without an error handler libharu reports failures through return values, hence the checks on
  // the document and on saving.
  HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
  ASSERT_NE(pdf, nullptr);
  HPDF_Page page = HPDF_AddPage(pdf);
  // The page measures 1000 by 720 points, and pdftoppm at 72 dpi turns each point into one pixel,
  // which gives the screen's size.
  HPDF_Page_SetWidth(page, kWidth);
  HPDF_Page_SetHeight(page, kHeight);
  // One cache serves all sprites of this document.
  RPdfImageCache cache;
  for (auto& sprite : m_sprites) sprite->ExportPdf(kOrigin, 1.0f, &cache, &pdf, &page);
  ASSERT_EQ(HPDF_SaveToFile(pdf, pdfPath.c_str()), HPDF_OK);
  HPDF_Free(pdf);
  // With -singlefile pdftoppm appends ".png" to this name, so the picture becomes
  // SpriteScene.pdf.png and the PDF is not overwritten.
  const std::string pdfPngBase = dir + "SpriteScene.pdf";
  ASSERT_TRUE(RunTool("pdftoppm -r 72 -png -singlefile " + Quoted(pdfPath) + " " +
                  Quoted(pdfPngBase)));
  const Picture fromPdf = LoadPng(pdfPngBase + ".png");
  // PDF pages carry no dash pattern: the dashed line is solid there.
  ExpectSceneContent(fromPdf, "pdf", false);
  const double pdfDifference = DifferentShare(screen, fromPdf);
  EXPECT_LT(pdfDifference, 0.05);
  // Puts the measured shares into the test report as well, so drift below the limit can be
  // followed.
  RecordProperty("svg_difference", std::to_string(svgDifference));
  RecordProperty("pdf_difference", std::to_string(pdfDifference));
  std::printf("differing pixels: svg %.4f, pdf %.4f\n", svgDifference, pdfDifference);
}

// Lengths in SVG are page units: a sprite drawn at half size (scale 2)
// writes half its stroke width, as its coordinates.
TEST_F(SpriteSceneTest, SvgStrokeWidthsFollowTheScale) {
  RSpritePathAdvance line;
  line.SetLineWidth(6);
  line.SetLineColor(RColorRGBA(0, 0, 0, 255));
  line.AddLine({0, 0}, {100, 40});
  RSvgDocument svg(kOrigin, kBackground);
  // The rectangle starts with top 10 and left 20. Lengths are divided by the scale and then
  // shifted: the end point (100, 40) becomes 20 + 50 = 70 and 10 + 20 = 30, and the stroke width 6
  // becomes 3.
  line.ExportSvg(RRectF{10, 20, 0, 0}, 2.0f, &svg.GetRoot());
  const RXMLTag* element = svg.GetRoot().GetLastChild();
  ASSERT_NE(element, nullptr);
  ASSERT_NE(element->GetAttribute(u"stroke-width"), nullptr);
  EXPECT_EQ(*element->GetAttribute(u"stroke-width"), u"3");
  // The start point appears twice, once as the move and once as the first line segment.
  EXPECT_EQ(*element->GetAttribute(u"d"), u"M20 10 L20 10 L70 30");
}

}  // namespace
