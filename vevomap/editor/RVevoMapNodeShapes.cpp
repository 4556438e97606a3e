#include "vevomap/editor/RVevoMapNodeShapes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "render/RPathOutlineCache.h"
#include "render/RSpritePathAdvance.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"

namespace {

constexpr float kEpsilon = 0.000001f;
constexpr float kDefaultFrameThickness = 4.0f;
constexpr float kPi = 3.14159265358979f;
constexpr int kMaxCandidates = 64;

const RColorRGBA kNoColour{0, 0, 0, 0};
const RColorRGBA kShadowColour{100, 100, 100, 255};
const RColorRGBA kGlowOnDark{50, 150, 150, 255};
const RColorRGBA kGlowOnLight{150, 255, 255, 255};
const RColorRGBA kCalloutColour{180, 180, 180, 255};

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

// The outline of a shape id in the box, shared with every other node that
// has the same shape and size (the points are copied only if changed). The
// callout and the clouds hub a filled outline on the centre; the others
// give the fill, the frame and the glow one outline.
void AddSharedOutline(RSpritePath& path, int shape, const RPointF& p0, const RPointF& p1) {
  const RPointF box[2] = {p0, p1};
  const bool readsFill = shape == 14 || shape == 16 || shape == 17;
  RPathOutlineCache::AddOutline(
      path, shape, box, 2,
      [](RSpritePath& p, int32_t kind, const RPointF* corners) {
        AddShapeOutline(p, kind, corners[0], corners[1]);
      },
      readsFill);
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

RRectF Offset(const RRectF& r, float dx, float dy) {
  return {r.top + dy, r.left + dx, r.bottom + dy, r.right + dx};
}

RRectF RectBetween(const RPointF& a, const RPointF& b) {
  return {std::min(a.y, b.y), std::min(a.x, b.x), std::max(a.y, b.y), std::max(a.x, b.x)};
}

// Rectangles that only touch count as overlapping.
bool RectsMeet(const RRectF& a, const RRectF& b) {
  return !(a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top);
}

uint8_t ScaleChannel(uint8_t themeChannel, uint8_t channel) {
  return static_cast<uint8_t>(static_cast<unsigned>(themeChannel) * channel / 255u);
}

// The theme's group colour times the node's, at half the node's alpha.
RColorRGBA GroupColour(const RColorRGBA& theme, const RColorRGBA& own) {
  return {ScaleChannel(theme.r, own.r), ScaleChannel(theme.g, own.g),
          ScaleChannel(theme.b, own.b), static_cast<uint8_t>(own.a / 2)};
}

// The three wedge points of an attached item (its rectangle in the node's
// frame) against a node of size w x h; the middle one is the tip the
// callout line runs to.
void CalloutWedge(const RRectF& item, float w, float h, RPointF (&points)[3]) {
  const int side = item.right < w / 3 ? -1 : (item.left > 2 * w / 3 ? 1 : 0);
  int level = item.bottom < h / 3 ? -1 : (item.top > 2 * h / 3 ? 1 : 0);
  // An item over the node's middle points down, as one above it.
  if (side == 0 && level == 0) level = -1;
  // The direction from the item towards the node.
  const float dx = static_cast<float>(-side);
  const float dy = static_cast<float>(-level);
  const float edgeX = side < 0 ? item.right : item.left;
  const float edgeY = level < 0 ? item.bottom : item.top;
  if (side != 0 && level != 0) {
    points[0] = {edgeX - 20 * dx, edgeY};
    points[1] = {edgeX + 10 * dx, edgeY + 10 * dy};
    points[2] = {edgeX, edgeY - 20 * dy};
  } else if (side != 0) {
    const float cy = (item.top + item.bottom) / 2;
    points[0] = {edgeX, cy - 10};
    points[1] = {edgeX + 20 * dx, cy};
    points[2] = {edgeX, cy + 10};
  } else {
    const float cx = (item.left + item.right) / 2;
    points[0] = {cx - 10, edgeY};
    points[1] = {cx, edgeY + 20 * dy};
    points[2] = {cx + 10, edgeY};
  }
}

void ReleaseShapeSprites(RGUIVevoMapNode* node, bool keepHighlight) {
  if (!node->frameSprites.IsMade()) return;
  if (!keepHighlight || !node->frameSprites[kHighlight]) {
    node->frameSprites.Reset();
    return;
  }
  for (int i = 0; i < 4; ++i) {
    if (i != kHighlight) node->frameSprites.Edit()[i].reset();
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
  // A release (a style copy, a new shape) forgets the size built, so the
  // sprites made after it get their outline.
  if (!node->bNeedsRebuild && sameSize && node->iBuiltShape == shape) return;
  if (node->iBuiltShape != shape && node->iBuiltShape != -2) {
    node->bContentLayoutPending = true;
    node->RequestTick();
  }
  if (node->iBuiltShape == -2) node->bSizedAsRead = true;
  node->iBuiltShape = shape;
  node->ptBuiltShapeSize = {w, h};

  if (!BuildsOutline(shape)) {
    ReleaseShapeSprites(node, false);
    return;
  }

  if (RSpritePathAdvance* highlight = node->frameSprites[kHighlight].get())
    BuildHighlight(node, *highlight);
  if (shape == 0) {
    ReleaseShapeSprites(node, true);
    return;
  }
  if (!node->frameSprites[kFill]) {
    // Made at their first use, with the outline for the size noted here.
    node->bShadowThemed = false;
    return;
  }
  BuildOutlines(node);
}

void RVevoMapNodeShapes::BuildOutlines(RGUIVevoMapNode* node) {
  const int shape = node->nsNodeShape;
  const float w = node->ptBuiltShapeSize.x;
  const float h = node->ptBuiltShapeSize.y;
  const float thickness = FrameThickness(node);

  RSpritePathAdvance& fill = SpriteOf(node->frameSprites.Edit()[kFill]);
  fill.ClearPath(false);
  SetPathColour(fill, node->cBackgroundColor, true);
  // The frame draws the outline: a stroke here would also run to the hub
  // that the curved fills start from.
  fill.SetLineWidth(0);
  AddSharedOutline(fill, shape, {0, 0}, {w, h});

  RSpritePathAdvance& shadow = SpriteOf(node->frameSprites.Edit()[kShadow]);
  shadow.ClearPath(false);
  SetPathColour(shadow, kShadowColour, false);
  shadow.SetLineWidth(2 * thickness);
  const float t = thickness / 3;
  AddSharedOutline(shadow, shape, {t, t}, {w + t / 2, h + t / 2});

  RSpritePathAdvance& frame = SpriteOf(node->frameSprites.Edit()[kFrame]);
  frame.ClearPath(false);
  SetPathColour(frame, node->bShowFrame ? node->cFrameColor : node->cBackgroundColor, false);
  frame.SetLineWidth(thickness);
  AddSharedOutline(frame, shape, {0, 0}, {w, h});
}

bool RVevoMapNodeShapes::AreShapeSpritesPending(const RGUIVevoMapNode* node) {
  return node && RVevoMapNodeAppearance::IsPathShape(node->nsNodeShape) &&
         !node->frameSprites[kFill];
}

void RVevoMapNodeShapes::MakeShapeSprites(RGUIVevoMapNode* node) {
  if (!AreShapeSpritesPending(node)) return;
  // The steps the sprites would have taken since the shape was set, in
  // their order: made with the frame's width, coloured, given the outline
  // last built, the theme's shadow when it came after that outline, then
  // the node's visibility and fades.
  for (int i : {kFill, kShadow, kFrame}) SpriteOf(node->frameSprites.Edit()[i]);
  node->frameSprites[kFrame]->SetLineWidth(FrameThickness(node));
  const bool shadowThemed = node->bShadowThemed;
  node->SetFrameColor();
  if (node->iBuiltShape == node->nsNodeShape && node->ptBuiltShapeSize.x >= 0) {
    BuildOutlines(node);
    const RGUIVevoMapEditor* editor = node->GetEditor();
    if (shadowThemed && editor)
      node->frameSprites[kShadow]->SetLineColor(editor->themeStyle.cShadow);
  }
  node->bShadowThemed = false;
  for (int i : {kFill, kShadow, kFrame})
    node->frameSprites[i]->TakeWaitingState(node->bVisible, node->uShapeFade);
  // What the far view drew faded in there: it shows at once.
  for (int i : {kFill, kFrame}) {
    const bool stepped = i == kFill ? node->uShapeDrawnFar >= 1 : node->uShapeDrawnFar == 2;
    if (stepped) node->frameSprites[i]->SkipFadeIn();
  }
  node->uShapeFade = 0;
  node->uShapeDrawnFar = 0;
}

RSpritePathAdvance* RVevoMapNodeShapes::GetShapeSprite(RGUIVevoMapNode* node, int index) {
  if (!node || index < kFill || index > kFrame) return nullptr;
  MakeShapeSprites(node);
  return node->frameSprites[index].get();
}

RSpritePathAdvance* RVevoMapNodeShapes::GetHighlight(RGUIVevoMapNode* node) {
  if (!node || !BuildsOutline(node->nsNodeShape)) return nullptr;
  if (RSpritePathAdvance* made = node->frameSprites[kHighlight].get()) return made;
  std::unique_ptr<RSpritePathAdvance>& slot = node->frameSprites.Edit()[kHighlight];
  slot = std::make_unique<RSpritePathAdvance>();
  // It fades in from its first frame, as one made long before it shows.
  slot->tFadeTime = 0;
  // Before the first geometry pass it stays empty, and that pass builds it.
  if (node->iBuiltShape == node->nsNodeShape && node->ptBuiltShapeSize.x >= 0)
    BuildHighlight(node, *slot);
  return slot.get();
}

void RVevoMapNodeShapes::BuildHighlight(RGUIVevoMapNode* node, RSpritePathAdvance& highlight) {
  const RGUIVevoMapEditor* editor = node->GetEditor();
  const bool dark = editor && editor->themeStyle.bDarkTheme;
  highlight.ClearPath(false);
  SetPathColour(highlight, dark ? kGlowOnDark : kGlowOnLight, true);
  highlight.SetLineWidth(20);
  AddSharedOutline(highlight, node->nsNodeShape, {0, 0},
                   {node->ptBuiltShapeSize.x, node->ptBuiltShapeSize.y});
}

bool RVevoMapNodeShapes::DrawsShape(const RGUIVevoMapNode* node) {
  if (!node) return false;
  const RGUIVevoMapNode* parent = node->GetParentNode();
  if (parent && node->eSubNodeLayout > 4 && parent->eSubNodeLayout > 4 && !node->bForceShape)
    return false;
  return node->nsNodeShape >= 1;
}

void RVevoMapNodeShapes::UpdateGroupFrame(RGUIVevoMapNode* node) {
  if (!node) return;
  node->bGroupDirty = false;
  if (!node->groupFrame) return;
  const RPointF origin{node->GetTargetX(), node->GetTargetY()};
  std::vector<RRectF> rects;
  const int deepest = CollectGroupRects(node, rects, origin, 0);
  RSpritePathAdvance& frame = *node->groupFrame;
  frame.BuildHullAroundRects(rects, static_cast<float>(deepest + 1) * 10);

  if (!node->bOverrideGroupColor) {
    node->cGroupFrame = node->cFrameColor;
    node->cGroupFill = node->cBackgroundColor;
  }
  static const ThemeLevelStyle kNoTheme;
  const RGUIVevoMapEditor* editor = node->GetEditor();
  const ThemeLevelStyle& theme = editor ? editor->themeStyle : kNoTheme;
  const RColorRGBA line = GroupColour(theme.cFrameTint, node->cGroupFrame);
  const RColorRGBA fill = GroupColour(theme.cFillTint, node->cGroupFill);
  frame.SetLineColor(line);
  frame.cFillColor = fill;
  frame.bFill = !(fill == kNoColour);
  frame.SetLineWidth(2);
}

int RVevoMapNodeShapes::CollectGroupRects(RGUIVevoMapNode* node, std::vector<RRectF>& rects,
                                          const RPointF& origin, int level) {
  int deepest = level;
  std::vector<std::pair<RGUIVevoMapNode*, int>> stack;
  if (node) stack.emplace_back(node, level);
  while (!stack.empty()) {
    const auto [n, depth] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, depth);
    if (!n->bVisible) continue;
    const RRectF own = n->GetTargetRect();
    rects.push_back(Offset(own, -origin.x, -origin.y));
    for (const RGUIControl* attached : n->GetAttachedControls()) {
      if (!attached || !attached->bVisible) continue;
      rects.push_back(Offset(attached->GetTargetRect(), own.left - origin.x, own.top - origin.y));
    }
    for (const auto& [index, line] : n->connections) {
      if (!line || !line->bVisible) continue;
      const std::vector<RPointF>& p = line->pathPoints;
      const float dx = line->GetTargetX() - origin.x;
      const float dy = line->GetTargetY() - origin.y;
      if (line->type == 2 && p.size() >= 3) {
        rects.push_back(Offset(RectBetween(p[1], p[1]), dx, dy));
      } else if (line->type == 3 && p.size() >= 4) {
        rects.push_back(Offset(RectBetween(p[1], p[2]), dx, dy));
      }
    }
    // Pushed last first, so that sub-nodes are met in index order.
    for (auto it = n->subNodes.rbegin(); it != n->subNodes.rend(); ++it) {
      if (it->second) stack.emplace_back(it->second, depth + 1);
    }
  }
  return deepest;
}

void RVevoMapNodeShapes::UpdateAttachedCallouts(RGUIVevoMapNode* node, int first, int last) {
  if (!node) return;
  const int count = node->GetChildCount();
  const bool toEnd = last < 0 || last >= count - 1;
  const int end = toEnd ? count - 1 : last;
  const float w = node->iWidth;
  const float h = node->iHeight;
  const float width = FrameThickness(node) / 2;
  for (int i = std::max(first, 0); i <= end; ++i) {
    const RGUIControl* item = node->GetChild(i);
    const bool attached =
        item && item->ctControlType == RGUIVevoMapNodeChild::kType && item->parentRelationship == 1;
    if (!attached) {
      if (node->rare->callouts) {
        node->rare.Edit().callouts->wedges.erase(i);
        node->rare.Edit().callouts->lines.erase(i);
      }
      continue;
    }
    auto& callouts = node->rare.Edit().callouts;
    if (!callouts) callouts = std::make_unique<RGUIVevoMapNode::Callouts>();
    const RRectF rect{item->iRelativeY, item->iRelativeX, item->iRelativeY + item->iHeight,
                      item->iRelativeX + item->iWidth};
    RPointF points[3];
    CalloutWedge(rect, w, h, points);

    RSpritePathAdvance& wedge = SpriteOf(callouts->wedges[i]);
    wedge.ClearPath(false);
    SetPathColour(wedge, kCalloutColour, true);
    wedge.SetLineWidth(width);
    for (const RPointF& p : points) wedge.AddPointEx(p, true, true);

    RSpritePathAdvance& line = SpriteOf(callouts->lines[i]);
    line.ClearPath(false);
    SetPathColour(line, kCalloutColour, false);
    line.SetLineWidth(width);
    line.AddLine({w / 2, h / 2}, points[1]);
  }
  if (!node->rare->callouts) return;
  auto& callouts = node->rare.Edit().callouts;
  if (toEnd) {
    // Items that left the node leave their callouts behind them.
    callouts->wedges.erase(callouts->wedges.lower_bound(count), callouts->wedges.end());
    callouts->lines.erase(callouts->lines.lower_bound(count), callouts->lines.end());
  }
  if (callouts->wedges.empty() && callouts->lines.empty()) {
    callouts.reset();
    node->DropRareWhenEmpty();
  }
}

void RVevoMapNodeShapes::SetAttachedControlsVisible(RGUIVevoMapNode* node, bool show) {
  if (!node) return;
  // Showing may run code that attaches or detaches: walk a copy.
  const std::vector<RGUIControl*> attached(node->GetAttachedControls().begin(),
                                           node->GetAttachedControls().end());
  for (RGUIControl* control : attached) {
    if (!control) continue;
    if (show) {
      if (!control->IsShown()) control->InvalidateAll(false);
      control->SetVisible(true);
    } else {
      control->SetHidden(true);
    }
  }
}

void RVevoMapNodeShapes::SetCrossLinksVisible(RGUIVevoMapNode* node, bool show) {
  if (!node) return;
  for (const auto& [number, link] : *node->crossLinks) {
    if (!link) continue;
    if (show) {
      link->InvalidateAll(true);
      link->SetVisible(true);
    } else {
      link->SetHidden(true);
    }
  }
  for (RGUIVevoMapConnection* link : *node->incomingCrossLinks) {
    if (link) link->SetVisible(show);
  }
}

void RVevoMapNodeShapes::PlaceNewSubNode(RGUIVevoMapEditor* editor, RGUIVevoMapNode* parent,
                                         RGUIVevoMapNode* node) {
  if (!parent || !node) return;
  if (!editor) editor = parent->GetEditor();
  if (editor && editor->IsLoading()) return;

  const RRectF around = parent->GetTargetRect();
  const float cx = (around.left + around.right) / 2;
  const float cy = (around.top + around.bottom) / 2;
  const float w = node->GetPreferredWidth();
  const float h = node->GetPreferredHeight();
  const float radius = parent->GetPreferredWidth() + parent->GetPreferredHeight();
  auto candidateAt = [&](float angle, float r) {
    const float x = cx + r * std::cos(angle) - w / 2;
    const float y = cy + r * std::sin(angle) - h / 2;
    return RRectF{y, x, y + h, x + w};
  };

  // The candidates in the order they are tried.
  std::vector<RRectF> candidates;
  candidates.reserve(kMaxCandidates);
  if (const RGUIVevoMapNode* grand = parent->GetParentNode()) {
    const RRectF g = grand->GetTargetRect();
    const float dx = cx - (g.left + g.right) / 2;
    const float dy = cy - (g.top + g.bottom) / 2;
    float base;
    if (std::fabs(dx) > std::fabs(dy)) {
      base = dx > 0 ? 0 : kPi;
    } else {
      base = dy > 0 ? kPi / 2 : -kPi / 2;
    }
    // Rings 100 apart, each straight away from the grandparent, then 30
    // and 60 degrees to either side.
    static constexpr float kTurns[5] = {0, 30, -30, 60, -60};
    for (int i = 0; i < kMaxCandidates; ++i) {
      const float ring = radius + 100.0f * static_cast<float>(i / 5 + 1);
      candidates.push_back(candidateAt(base + kTurns[i % 5] * kPi / 180, ring));
    }
  } else {
    // A widening spiral: 45 degrees and 50 further at each step.
    for (int i = 0; i < kMaxCandidates; ++i)
      candidates.push_back(candidateAt(static_cast<float>(i) * kPi / 4, radius + 50.0f * i));
  }
  RRectF reach = candidates.front();
  for (const RRectF& c : candidates) {
    reach = {std::min(reach.top, c.top), std::min(reach.left, c.left),
             std::max(reach.bottom, c.bottom), std::max(reach.right, c.right)};
  }

  // The siblings' subtree rectangles within reach of any candidate,
  // gathered in one walk: each candidate is then a pass over a short flat
  // list, not a walk of the tree.
  std::vector<RRectF> taken;
  std::vector<const RGUIVevoMapNode*> stack;
  for (const auto& [index, sub] : parent->subNodes) {
    if (sub && sub != node) stack.push_back(sub);
  }
  while (!stack.empty()) {
    const RGUIVevoMapNode* n = stack.back();
    stack.pop_back();
    const RRectF rect = n->GetTargetRect();
    if (RectsMeet(rect, reach)) taken.push_back(rect);
    for (const auto& [index, sub] : n->subNodes) {
      if (sub) stack.push_back(sub);
    }
  }

  // The first free candidate, else the last one tried.
  const auto chosen = std::find_if(candidates.begin(), candidates.end(), [&](const RRectF& c) {
    return !RectsMeet(c, around) && std::none_of(taken.begin(), taken.end(), [&](const RRectF& t) {
      return RectsMeet(c, t);
    });
  });
  const RRectF& place = chosen != candidates.end() ? *chosen : candidates.back();
  node->AnimateTo({place.left, place.top});
}
