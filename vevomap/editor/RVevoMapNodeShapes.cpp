#include "vevomap/editor/RVevoMapNodeShapes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "render/RSpritePathAdvance.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

namespace {

constexpr float kEpsilon = 0.000001f;
constexpr float kDefaultFrameThickness = 4.0f;

const RColorRGBA kNoColour{0, 0, 0, 0};
const RColorRGBA kShadowColour{100, 100, 100, 255};
const RColorRGBA kGlowOnDark{50, 150, 150, 255};
const RColorRGBA kGlowOnLight{150, 255, 255, 255};

// The node's four shape sprites by index.
enum ShapeSprite { kFill = 0, kShadow = 1, kFrame = 2, kHighlight = 3 };

// A damaged file may carry any number here; the drawing needs a real one.
float FrameThickness(const RGUIVevoMapNode* node) {
  return std::isfinite(node->fFrameThickness) ? node->fFrameThickness : kDefaultFrameThickness;
}

// Shape 0 builds its highlight only; 1, 2 and 28 to 32 have no outline.
bool BuildsOutline(int shape) {
  return shape == 0 || (shape >= 3 && shape <= 27) || (shape >= 33 && shape <= 36);
}

// The outline of a shape id in the box (p0, p1).
void AddShapeOutline(RSpritePath& path, int shape, const RPointF& p0, const RPointF& p1) {
  static constexpr int32_t kPointerPatterns[6] = {0, 1, 2, 6, 7, 8};
  static constexpr int32_t kSharpCornerPatterns[4] = {0, 2, 6, 8};
  constexpr float kSlant = 15.0f;
  switch (shape) {
    case 0: path.AddRoundRect(p0, p1, 10); break;
    case 3: path.AddRectFromPoints(p0, p1); break;
    case 4: path.AddRoundRectRadius(p0, p1, 10); break;
    case 5: path.AddRoundRectRadius(p0, p1, 25); break;
    case 6: path.AddRoundRectRadius(p0, p1, 50); break;
    case 7: case 8: case 9: case 10: case 11: case 12:
      path.AddRoundRectPointer(p0, p1, 10, kPointerPatterns[shape - 7]);
      break;
    case 13: path.AddEllipseInRect(p0, p1); break;
    case 14: path.AddEllipseCalloutInRect(p0, p1); break;
    case 15: path.AddDiamond(p0, p1); break;
    case 16: path.AddCloudSevenArcs(p0, p1); break;
    case 17: path.AddCloudSixArcs(p0, p1); break;
    case 18: path.AddHexagon(p0, p1); break;
    case 19: path.AddRoundHexagon(p0, p1, 5); break;
    case 20: path.AddHexagonTall(p0, p1); break;
    case 21: path.AddRoundHexagonTall(p0, p1, 5); break;
    case 22: path.AddOctagon(p0, p1); break;
    case 23: path.AddRoundOctagon(p0, p1, 5); break;
    case 24: case 25: case 26: case 27:
      path.AddRoundRectOneSharp(p0, p1, 25, kSharpCornerPatterns[shape - 24]);
      break;
    case 33: path.AddParallelogram(p0, p1, kSlant); break;
    case 34: path.AddParallelogram(p0, p1, -kSlant); break;
    case 35: path.AddRoundParallelogram(p0, p1, kSlant, 10); break;
    case 36: path.AddRoundParallelogram(p0, p1, -kSlant, 10); break;
    default: break;
  }
}

RSpritePathAdvance& SpriteOf(std::unique_ptr<RSpritePathAdvance>& slot) {
  if (!slot) slot = std::make_unique<RSpritePathAdvance>();
  return *slot;
}

// A colour as a path's stroke, and as its fill unless it is no colour
// (builders that hub their fill on the centre read the fill flag).
void SetPathColour(RSpritePath& path, const RColorRGBA& colour, bool filled) {
  path.SetLineColor(colour);
  path.cFillColor = filled ? colour : kNoColour;
  path.bFill = filled && !(colour == kNoColour);
}

void ReleaseShapeSprites(RGUIVevoMapNode* node, bool keepHighlight) {
  for (int i = 0; i < 4; ++i) {
    if (i == kHighlight && keepHighlight) continue;
    node->frameSprites[i].reset();
  }
}

}  // namespace

void RVevoMapNodeShapes::Install(RVevoMapEditorUi::Table& /*t*/) {}

void RVevoMapNodeShapes::BuildShapeGeometry(RGUIVevoMapNode* node) {
  if (!node) return;
  const float w = node->iWidth;
  const float h = node->iHeight;
  const int shape = node->nsNodeShape;
  const bool sameSize = std::fabs(w - node->ptBuiltShapeSize.x) < kEpsilon &&
                        std::fabs(h - node->ptBuiltShapeSize.y) < kEpsilon;
  if (!node->bNeedsRebuild && sameSize && node->iBuiltShape == shape) return;
  if (node->iBuiltShape != shape && node->iBuiltShape != -2) node->bContentLayoutPending = true;
  node->iBuiltShape = shape;
  node->ptBuiltShapeSize = {w, h};

  if (!BuildsOutline(shape)) {
    ReleaseShapeSprites(node, false);
    return;
  }
  const RGUIVevoMapEditor* editor = node->GetEditor();
  const bool dark = editor && editor->themeStyle.bDarkTheme;
  const float thickness = FrameThickness(node);

  RSpritePathAdvance& highlight = SpriteOf(node->frameSprites[kHighlight]);
  highlight.ClearPath(false);
  SetPathColour(highlight, dark ? kGlowOnDark : kGlowOnLight, true);
  highlight.SetLineWidth(20);
  AddShapeOutline(highlight, shape, {0, 0}, {w, h});
  if (shape == 0) {
    ReleaseShapeSprites(node, true);
    return;
  }

  RSpritePathAdvance& fill = SpriteOf(node->frameSprites[kFill]);
  fill.ClearPath(false);
  SetPathColour(fill, node->cBackgroundColor, true);
  AddShapeOutline(fill, shape, {0, 0}, {w, h});

  RSpritePathAdvance& shadow = SpriteOf(node->frameSprites[kShadow]);
  shadow.ClearPath(false);
  SetPathColour(shadow, kShadowColour, false);
  shadow.SetLineWidth(2 * thickness);
  const float t = thickness / 3;
  AddShapeOutline(shadow, shape, {t, t}, {w + t / 2, h + t / 2});

  RSpritePathAdvance& frame = SpriteOf(node->frameSprites[kFrame]);
  frame.ClearPath(false);
  SetPathColour(frame, node->bShowFrame ? node->cFrameColor : node->cBackgroundColor, false);
  frame.SetLineWidth(thickness);
  AddShapeOutline(frame, shape, {0, 0}, {w, h});
}

bool RVevoMapNodeShapes::DrawsShape(const RGUIVevoMapNode* node) {
  if (!node) return false;
  const RGUIVevoMapNode* parent = node->GetParentNode();
  if (parent && node->eSubNodeLayout > 4 && parent->eSubNodeLayout > 4 && !node->bForceShape)
    return false;
  return node->nsNodeShape >= 1;
}

// Stand-in bodies until the rest of this file is built.
void RVevoMapNodeShapes::UpdateGroupFrame(RGUIVevoMapNode* /*node*/) {}
int RVevoMapNodeShapes::CollectGroupRects(RGUIVevoMapNode* /*node*/, std::vector<RRectF>& /*rects*/, const RPointF& /*origin*/, int /*level*/) { return 0; }
void RVevoMapNodeShapes::UpdateAttachedCallouts(RGUIVevoMapNode* /*node*/, int /*first*/, int /*last*/) {}
void RVevoMapNodeShapes::SetAttachedControlsVisible(RGUIVevoMapNode* /*node*/, bool /*show*/) {}
void RVevoMapNodeShapes::SetCrossLinksVisible(RGUIVevoMapNode* /*node*/, bool /*show*/) {}
void RVevoMapNodeShapes::PlaceNewSubNode(RGUIVevoMapEditor* /*editor*/, RGUIVevoMapNode* /*parent*/, RGUIVevoMapNode* /*node*/) {}
