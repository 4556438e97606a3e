#include "vevomap/editor/RVevoMapConnectionPaths.h"

#include <algorithm>
#include <cmath>

#include "foundation/RFramePhases.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RPathOutlineCache.h"
#include "render/RSpritePathAdvance.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapLineIndex.h"

namespace {

constexpr int kNodeType = 28;
constexpr int kContentType = 29;
constexpr int kLineSprite = 0;
constexpr int kOriginSprite = 1;
constexpr int kTargetSprite = 2;
constexpr int kGlowSprite = 3;
// Themes whose tapering line style reads the target's place in the tree.
constexpr int kThemeSimpleTree = 24;
constexpr int kThemeSimpleTree2 = 25;

uint64_t gBuildCount = 0;

RPointF Centre(const RRectF& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

RRectF Grow(const RRectF& r, float by) {
  return {r.top - by, r.left - by, r.bottom + by, r.right + by};
}

RRectF Shift(const RRectF& r, float dx, float dy) {
  return {r.top + dy, r.left + dx, r.bottom + dy, r.right + dx};
}

bool IsEmptyRect(const RRectF& r) { return r == RRectF{}; }

// A damaged file's non-finite offset counts as none.
RPointF Finite(const RPointF& p) {
  return {std::isfinite(p.x) ? p.x : 0.0f, std::isfinite(p.y) ? p.y : 0.0f};
}

RPointF ClampInto(const RPointF& p, const RRectF& r) {
  return {std::clamp(p.x, std::min(r.left, r.right), std::max(r.left, r.right)),
          std::clamp(p.y, std::min(r.top, r.bottom), std::max(r.top, r.bottom))};
}

RPointF Plus(const RPointF& a, const RPointF& b) { return {a.x + b.x, a.y + b.y}; }

// Non-finite widths count as the default width.
float ClampedWidth(float width) {
  return RGUIVevoMapConnection::ClampWidth(std::isfinite(width) ? width : 4.0f);
}

bool IsLive(const RGUIVevoMapNode* node) { return node && IsControlAlive(node, kNodeType); }

// A shown node read from a file whose first update (which sizes it) is due.
bool AwaitsFirstBuild(const RGUIVevoMapNode* node) {
  return node->bVisible && node->iBuiltShape == -2;
}

bool IsContinuous(int layoutType) { return layoutType == 9 || layoutType == 10; }

// The line stops at the node's border: the line to its centre would show
// through a node without a shape or with a see-through fill.
bool ClipsAtBorder(const RGUIVevoMapConnection* c, const RGUIVevoMapNode* node, int side) {
  if (c->bIsCrossLink) return true;
  return side == 0 && (node->nsNodeShape == 0 || node->cBackgroundColor.a < 125);
}

// More than `levels` levels below the node; the walk stops at that depth.
bool HasLevelsBelow(const RGUIVevoMapNode* node, int levels) {
  std::vector<std::pair<const RGUIVevoMapNode*, int>> stack{{node, 0}};
  while (!stack.empty()) {
    auto [n, depth] = stack.back();
    stack.pop_back();
    if (depth > levels) return true;
    for (const auto& [index, sub] : n->subNodes) {
      if (sub) stack.push_back({sub, depth + 1});
    }
  }
  return false;
}

// The tapering style's end width and whether a theme draws it solid.
void TaperFor(const RGUIVevoMapConnection* c, float width, float& end, bool& solid) {
  end = std::max(width - 3.0f, 2.0f);
  solid = false;
  if (c->style != 9 || c->bUserSet || !c->pEditor || !IsLive(c->target)) return;
  const int theme = c->pEditor->mapTheme;
  if (theme == kThemeSimpleTree) {
    solid = HasLevelsBelow(c->target, 4);
  } else if (theme == kThemeSimpleTree2 && c->target->subNodes.empty()) {
    end = std::max(width * 0.5f, 2.0f);
  }
}

using Sprites = std::array<std::unique_ptr<RSpritePathAdvance>, 4>;

RSpritePathAdvance& SpriteOf(Sprites& sprites, int index) {
  if (!sprites[index]) sprites[index] = std::make_unique<RSpritePathAdvance>();
  return *sprites[index];
}

// The line of a type through its points (4, 2, 3 and 4 of them).
void AddLineCurve(RSpritePath& line, int32_t type, const RPointF* p) {
  switch (type) {
    case 0: line.AddCubicCurve(p[0], p[1], p[2], p[3]); break;
    case 1: line.AddLine(p[0], p[1]); break;
    case 2: line.AddRoundedCorner(p[0], p[1], p[2], 5); break;
    case 3: line.AddRoundedCorners(p[0], p[1], p[2], p[3], 5); break;
    default: break;
  }
}

RRectF BoundsOf(const std::vector<RPointF>& points) {
  if (points.empty()) return {};
  RRectF r{points[0].y, points[0].x, points[0].y, points[0].x};
  for (const RPointF& p : points) {
    r.left = std::min(r.left, p.x);
    r.right = std::max(r.right, p.x);
    r.top = std::min(r.top, p.y);
    r.bottom = std::max(r.bottom, p.y);
  }
  return r;
}

// Where segment a-b meets segment c-d (ends included).
bool SegmentCross(const RPointF& a, const RPointF& b, const RPointF& c, const RPointF& d,
                  RPointF& at) {
  const float rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const float den = rx * sy - ry * sx;
  if (std::fabs(den) < 1e-9f) return false;
  const float qx = c.x - a.x, qy = c.y - a.y;
  const float t = (qx * sy - qy * sx) / den;
  const float u = (qx * ry - qy * rx) / den;
  if (t < 0 || t > 1 || u < 0 || u > 1) return false;
  at = {a.x + t * rx, a.y + t * ry};
  return true;
}

// The segment's first crossing of the rectangle's edges, in the order top,
// right, bottom, left.
bool RectCross(const RPointF& a, const RPointF& b, const RRectF& r, RPointF& at) {
  const RPointF tl{r.left, r.top}, tr{r.right, r.top}, br{r.right, r.bottom},
      bl{r.left, r.bottom};
  return SegmentCross(a, b, tl, tr, at) || SegmentCross(a, b, tr, br, at) ||
         SegmentCross(a, b, br, bl, at) || SegmentCross(a, b, bl, tl, at);
}

// The end shape at the first crossing of the grown node rectangle, walking
// the line's points (the key points before there is a line) from the end
// the shape belongs to; emptied when the line does not cross it.
void BuildEndShape(Sprites& sprites, const std::vector<RPointF>& keyPoints, float w,
                   const RColorRGBA& colour, const RRectF& nodeRect, int shape, int spriteIndex,
                   bool fromStart) {
  const std::vector<RPointF>& pts =
      sprites[kLineSprite] ? sprites[kLineSprite]->GetPoints() : keyPoints;
  const RRectF grown = Grow(nodeRect, 2 * w);
  const size_t n = pts.size();
  bool found = false;
  RPointF p, u;
  for (size_t k = 0; k + 1 < n && !found; ++k) {
    const RPointF& a = fromStart ? pts[k] : pts[n - 1 - k];
    const RPointF& b = fromStart ? pts[k + 1] : pts[n - 2 - k];
    if (!RectCross(a, b, grown, p)) continue;
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0) continue;
    u = {dx / len, dy / len};
    found = true;
  }
  if (!found) {
    if (sprites[spriteIndex]) sprites[spriteIndex]->ClearPath(true);
    return;
  }
  RSpritePathAdvance& sprite = SpriteOf(sprites, spriteIndex);
  sprite.ClearPath(true);
  const float s = 1.5f * w;
  const RPointF nrm{-u.y, u.x};
  if (shape == 5 || shape == 6) {
    sprite.AddEllipse(p.x, p.y, s, s);
  } else {
    const RPointF b1{p.x + nrm.x * s, p.y + nrm.y * s};
    const RPointF b2{p.x - nrm.x * s, p.y - nrm.y * s};
    const RPointF tip{p.x - u.x * 2 * w, p.y - u.y * 2 * w};
    if (shape == 1) {
      sprite.AddLine(b1, b2);
    } else if (shape == 2) {
      sprite.AddCorner(b1, tip, b2);
    } else if (shape == 3 || shape == 4) {
      sprite.AddCorners(b1, tip, b2, b1);
    } else {
      const RPointF far{p.x + u.x * 2 * w, p.y + u.y * 2 * w};
      sprite.AddCorners(b1, tip, b2, far);
      sprite.AddPoint(b1);
    }
  }
  sprite.SetLineWidth(w / 2);
  sprite.SetLineColor(colour);
  if (shape == 3 || shape == 5 || shape == 7) {
    sprite.cFillColor = colour;
    sprite.bFill = true;
  } else if (shape == 4 || shape == 6 || shape == 8) {
    sprite.cFillColor = RVevoMapConnectionPaths::kHollowFill;
    sprite.bFill = true;
  }
}

// Cuts the line at its first (fromStart) or last crossing of the
// rectangle's border.
void Clip(Sprites& sprites, const RRectF& rect, bool fromStart) {
  if (!sprites[kLineSprite]) return;
  RPointList& points = sprites[kLineSprite]->vecPoints;
  const size_t n = points.size();
  if (n < 2) return;
  RPointF at;
  for (size_t k = 0; k + 1 < n; ++k) {
    const size_t i = fromStart ? k : n - 1 - k;
    const size_t j = fromStart ? k + 1 : n - 2 - k;
    if (!RectCross(points[i], points[j], rect, at)) continue;
    // Only a cut line takes points of its own.
    std::vector<RPointF>& pts = points.Edit();
    if (fromStart) {
      pts.erase(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(i));
      pts[0] = at;
    } else {
      pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i) + 1, pts.end());
      pts[i] = at;
    }
    sprites[kLineSprite]->MarkRebuild();
    return;
  }
}

// The line cut where its end shape lies; an end shape the line does not
// reach cuts nothing.
void ClipAtEndShape(Sprites& sprites, int spriteIndex, bool fromStart) {
  if (!sprites[spriteIndex] || sprites[spriteIndex]->GetPoints().empty()) return;
  Clip(sprites, BoundsOf(sprites[spriteIndex]->GetPoints()), fromStart);
}

// The line, its end shapes and (a line's own only) its selection outline
// from the key points and what the path was built from, into `sprites` (a
// line's own, or scratch ones whose line is only read). Only a line's own
// share the curve's points with the lines of the same shape.
void BuildSprites(const RGUIVevoMapConnection::PathInputs& in,
                  const std::vector<RPointF>& keyPoints, const RPointF& farEnd, Sprites& sprites,
                  bool own) {
  RSpritePathAdvance& line = SpriteOf(sprites, kLineSprite);
  line.ClearPath(true);
  if (sprites[kOriginSprite]) sprites[kOriginSprite]->ClearPath(true);
  if (sprites[kTargetSprite]) sprites[kTargetSprite]->ClearPath(true);
  const std::vector<RPointF>& p = keyPoints;
  static constexpr size_t kPointsOfType[4] = {4, 2, 3, 4};
  if (in.type >= 0 && in.type <= 3 && p.size() >= kPointsOfType[in.type]) {
    // Lines of the same shape in their own frame (siblings placed alike)
    // share the curve's points; a scratch line keeps none in the cache.
    if (own) {
      RPathOutlineCache::AddOutline(line, in.type, p.data(),
                                    static_cast<int>(kPointsOfType[in.type]), &AddLineCurve);
    } else {
      AddLineCurve(line, in.type, p.data());
    }
  }

  const float w = in.fLineWidth;
  line.SetLineWidth(w);
  line.fLineWidthS = line.fLineWidthE = -1.0f;
  line.SetLineColor(in.cColor);
  switch (in.style) {
    case 1:
      line.bDoubleLine = true;
      break;
    case 2:
      line.ptDashedLineSpec = {10, 10};
      break;
    case 3:
      line.ptDashedLineSpec = {20, 20};
      break;
    case 4:
      line.ptDashedLineSpec = {4, 4};
      break;
    case 5:
      line.ptDashedLineSpec = {20, 10};
      break;
    case 7:
      line.fLineWidthS = w;
      line.fLineWidthE = 2;
      break;
    case 8:
      line.fLineWidthS = 2;
      line.fLineWidthE = w;
      break;
    case 9:
      if (!in.bSolid) {
        line.fLineWidthS = w;
        line.fLineWidthE = in.fTaperEnd;
      }
      break;
    default:
      break;
  }

  if (in.eShapeOrigin != 0) {
    if (in.eShapeOrigin >= 1 && in.eShapeOrigin <= 8)
      BuildEndShape(sprites, keyPoints, w, in.cColor, in.rOrigin, in.eShapeOrigin, kOriginSprite,
                    true);
    ClipAtEndShape(sprites, kOriginSprite, true);
  } else if (in.bClipOrigin) {
    Clip(sprites, in.rOrigin, true);
  }
  if (in.eShapeTarget != 0) {
    if (in.eShapeTarget >= 1 && in.eShapeTarget <= 8)
      BuildEndShape(sprites, keyPoints, w, in.cColor, in.rTarget, in.eShapeTarget, kTargetSprite,
                    false);
    ClipAtEndShape(sprites, kTargetSprite, false);
  } else if (in.bClipTarget) {
    Clip(sprites, in.rTarget, false);
  }
  if (IsContinuous(in.eLayoutType)) line.AddPoint(farEnd);

  if (!own) return;
  if (in.bHighlighted) {
    RSpritePathAdvance& glow = SpriteOf(sprites, kGlowSprite);
    glow.ClearPath(true);
    for (const RPointF& q : line.GetPoints()) glow.AddPoint(q);
    glow.MarkRebuild();
    glow.SetLineWidth(2 * w);
    glow.SetLineColor(in.bDarkTheme ? RColorRGBA{50, 150, 150, 200}
                                    : RColorRGBA{150, 255, 255, 200});
  } else {
    sprites[kGlowSprite].reset();
  }
}

// Scratch sprites for reading a line whose own are not made (main thread:
// the points answered stay valid until the next read). Kept to the end of
// the process, as the sprites' registries may go first.
Sprites& ScratchSprites() {
  struct Scratch {
    Sprites sprites;
  };
  static Scratch& scratch = *new Scratch();
  return scratch.sprites;
}

// The title's rectangle when the node has one, else the node's.
RRectF Underline(const RGUIVevoMapNode* node, const RRectF& nodeRect, const RPointF& shift,
                 bool& hasTitle) {
  const RRectF title = RVevoMapConnectionPaths::GetTitleRect(node);
  hasTitle = !IsEmptyRect(title);
  return hasTitle ? Shift(title, shift.x, shift.y) : nodeRect;
}

}  // namespace

const RColorRGBA RVevoMapConnectionPaths::kHollowFill{255, 255, 255, 255};

void RVevoMapConnectionPaths::Install(RVevoMapEditorUi::Table& t) {
  t.connectionUpdate = &Update;
  t.connectionTick = &Tick;
  t.drawPathHandles = &DrawPathHandles;
  t.copyConnectionStyle = &CopyStyle;
  t.setLineShapeForLayout = &SetLineShapeForLayout;
}

uint64_t RVevoMapConnectionPaths::GetBuildCount() { return gBuildCount; }

void RVevoMapConnectionPaths::Update(RGUIVevoMapConnection* c) {
  if (!c || !c->bVisible) return;
  // While a map just read settles, the canvas's passes over every child
  // leave a line alone that asked for its layout (its own tick gives it in
  // this frame's passes, clearing the request first) or that was updated
  // whole since it and its nodes last changed: each would be placed again
  // as it stands, twice or more a line.
  const bool settling = c->pEditor && c->pEditor->bSettlingLoadedMap;
  if (settling && c->bNeedsLayout) return;
  if (!IsLive(c->origin) || !IsLive(c->target)) {
    c->RGUIControl::Update();
    return;
  }
  if (settling && c->bPathCurrent && c->origin->bGeometryCurrent && c->target->bGeometryCurrent)
    return;
  // While a map just read settles, a line waits for both its nodes to take
  // their size: a path built before would be built again at once.
  if (c->pEditor && c->pEditor->bSettlingLoadedMap &&
      (AwaitsFirstBuild(c->origin) || AwaitsFirstBuild(c->target))) {
    c->Invalidate();
    return;
  }
  const RRectF o = c->origin->GetRect();
  const RRectF t = c->target->GetRect();
  const float left = std::min(o.left, t.left), top = std::min(o.top, t.top);
  // Placing the line is part of this update: it must not ask for another
  // one, or every line that moved is updated again next frame and a
  // relayout in between finds it pending and cannot move it whole.
  const bool pending = c->bNeedsLayout;
  c->SetPosition(left, top);
  c->SetSize(std::max(o.right, t.right) - left, std::max(o.bottom, t.bottom) - top);
  if (!pending) c->bNeedsLayout = false;
  const RRectF origin = Shift(o, -left, -top);
  const RRectF target = Shift(t, -left, -top);

  // Everything the path is made from: an update that gives the same key
  // points, far end and these keeps it.
  RGUIVevoMapConnection::PathInputs in;
  in.rOrigin = origin;
  in.rTarget = target;
  c->fLineWidth = ClampedWidth(c->fLineWidth);
  in.cColor = c->cColor;
  in.fLineWidth = c->fLineWidth;
  in.type = c->type;
  in.style = c->style;
  in.eShapeOrigin = c->eShapeOrigin;
  in.eShapeTarget = c->eShapeTarget;
  in.eLayoutType = c->eLayoutType;
  in.bClipOrigin = ClipsAtBorder(c, c->origin, c->epParent);
  in.bClipTarget = ClipsAtBorder(c, c->target, c->epChild);
  in.bHighlighted = c->bHighlighted;
  in.bDarkTheme = c->pEditor && c->pEditor->themeStyle.bDarkTheme;
  in.bPathEditMode = c->bPathEditMode;
  TaperFor(c, c->fLineWidth, in.fTaperEnd, in.bSolid);
  // The key points are placed every update (a few sums); only a change
  // builds the path. Scratch storage: most updates change nothing.
  thread_local std::vector<RPointF> keys;
  RPointF farEnd;
  ComputeKeyPoints(c, origin, target, keys, farEnd);

  bool rebuilt = false;
  RGUIVevoMapConnection::PathState* state = c->pathState.get();
  if (!state || !(state->inputs == in) || !(keys == c->pathPoints) ||
      !(farEnd == state->ptFarEnd)) {
    if (!state) {
      c->pathState = std::make_unique<RGUIVevoMapConnection::PathState>();
      state = c->pathState.get();
    }
    state->inputs = in;
    // Assigned, not swapped: the line's own storage keeps the exact size.
    c->pathPoints = keys;
    state->ptFarEnd = farEnd;
    Rebuild(c);
    rebuilt = true;
  }
  c->RGUIControl::Update();
  // The nearest-line pick finds the line where it now lies.
  RVevoMapLineIndex::Note(c, rebuilt);
  if (c->HasLabel()) {
    RGUIEditTextMultiline* label = c->GetLabel();
    const RPointF mid = c->pathState->ptMiddle;
    label->SetPosition(mid.x - label->iWidth / 2, mid.y - label->iHeight / 2);
  }
  // Last: the line's own placement above invalidates it.
  c->bPathCurrent = true;
}

void RVevoMapConnectionPaths::Rebuild(RGUIVevoMapConnection* c) {
  ++gBuildCount;
  RFramePhases::Count(RFramePhases::kLinePath);
  RGUIVevoMapConnection::PathState& state = *c->pathState;
  PlacePathHandles(c);
  state.far.reset();
  // A line drawn near before keeps its sprites up to date; another keeps
  // only what they are made from, and its bounds and middle are read off
  // scratch ones.
  const bool made = c->sprites[kLineSprite] != nullptr;
  Sprites& sprites = made ? c->sprites.Edit() : ScratchSprites();
  BuildSprites(state.inputs, c->pathPoints, state.ptFarEnd, sprites, made);
  const RSpritePathAdvance& line = *sprites[kLineSprite];
  state.rBounds = BoundsOf(line.GetPoints());
  state.ptMiddle = GetPathMidPoint(line, false);
}

bool RVevoMapConnectionPaths::AreLineSpritesPending(const RGUIVevoMapConnection* c) {
  return c && c->pathState && !c->sprites[kLineSprite];
}

void RVevoMapConnectionPaths::MakeLineSprites(RGUIVevoMapConnection* c) {
  if (!AreLineSpritesPending(c)) return;
  RGUIVevoMapConnection::PathState& state = *c->pathState;
  state.far.reset();
  BuildSprites(state.inputs, c->pathPoints, state.ptFarEnd, c->sprites.Edit(), true);
  // The steps the sprites would have taken since they were built: the
  // line's visibility and fades, a fade starting at the first frame as
  // for sprites made long before.
  for (int i : {kLineSprite, kOriginSprite, kTargetSprite}) {
    if (c->sprites[i]) c->sprites[i]->TakeWaitingState(c->bVisible, c->uSpriteFade);
  }
  // What the far view drew faded in there: it shows at once.
  if (c->uDrawnFarAlpha != 0) {
    RSpritePathAdvance& line = *c->sprites[kLineSprite];
    line.SetAlpha(c->uDrawnFarAlpha);
    line.SkipFadeIn();
  }
  c->uSpriteFade = 0;
  c->uDrawnFarAlpha = 0;
}

RSpritePathAdvance* RVevoMapConnectionPaths::GetLineSprite(RGUIVevoMapConnection* c, int index) {
  if (!c || index < kLineSprite || index > kGlowSprite) return nullptr;
  MakeLineSprites(c);
  return c->sprites[index].get();
}

const std::vector<RPointF>& RVevoMapConnectionPaths::GetLinePoints(
    const RGUIVevoMapConnection* c) {
  if (c->sprites[kLineSprite]) return c->sprites[kLineSprite]->GetPoints();
  if (!c->pathState) return c->pathPoints;
  Sprites& scratch = ScratchSprites();
  BuildSprites(c->pathState->inputs, c->pathPoints, c->pathState->ptFarEnd, scratch, false);
  return scratch[kLineSprite]->GetPoints();
}

const std::vector<RPointF>& RVevoMapConnectionPaths::GetFarPoints(RGUIVevoMapConnection* c,
                                                                  float scale) {
  if (RSpritePathAdvance* line = c->sprites[kLineSprite].get()) return line->GetFarPoints(scale);
  const int32_t band = RSpritePathAdvance::FarBandOf(scale);
  RGUIVevoMapConnection::PathState* state = c->pathState.get();
  if (state && state->far && state->far->band == band) return state->far->points;
  const std::vector<RPointF>& points = GetLinePoints(c);
  // Two points or fewer thin to themselves, as on a sprite.
  if (!state || points.size() <= 2) {
    if (state) state->far.reset();
    return points;
  }
  if (!state->far) state->far = std::make_unique<RGUIVevoMapConnection::FarPoints>();
  state->far->band = band;
  RSpritePathAdvance::ThinForFarBand(points.data(),
                                     std::min(points.size(), RSpritePath::kMaxDrawnPoints), band,
                                     state->far->points);
  return state->far->points;
}

void RVevoMapConnectionPaths::BuildPathPoints(RGUIVevoMapConnection* c, const RRectF& o,
                                              const RRectF& t, RPointF& farEnd) {
  ComputeKeyPoints(c, o, t, c->pathPoints, farEnd);
}

void RVevoMapConnectionPaths::ComputeKeyPoints(const RGUIVevoMapConnection* c, const RRectF& o,
                                               const RRectF& t, std::vector<RPointF>& pts,
                                               RPointF& farEnd) {
  const RPointF cO = Centre(o), cT = Centre(t);
  const bool continuous = IsContinuous(c->eLayoutType);
  const bool originHasParent = continuous && IsLive(c->origin) && c->origin->GetParentNode();
  RRectF uO = o, uT = t;
  if (continuous) {
    // The title rectangles come in canvas coordinates; the frame's origin
    // is where the node rectangles were moved from.
    const RPointF shiftO{o.left - (IsLive(c->origin) ? c->origin->GetRect().left : o.left),
                         o.top - (IsLive(c->origin) ? c->origin->GetRect().top : o.top)};
    bool titled = false;
    if (IsLive(c->origin)) {
      uO = Underline(c->origin, o, shiftO, titled);
      const RGUIVevoMapConnection* up = c->origin->GetParentConnection();
      if (titled && up) uO = Grow(uO, ClampedWidth(up->fLineWidth) / 2);
    }
    if (IsLive(c->target)) {
      const RRectF tr = c->target->GetRect();
      uT = Underline(c->target, t, {t.left - tr.left, t.top - tr.top}, titled);
      if (titled) uT = Grow(uT, ClampedWidth(c->fLineWidth) / 2);
    }
  }
  const bool down = cT.y > cO.y, right = cT.x > cO.x;

  RPointF start = cO;
  switch (c->epParent) {
    case 1:
    case 2:
    case 5:
      if (originHasParent)
        start = {uO.left, down ? uO.bottom : uO.top};
      else
        start = {cO.x, down ? o.bottom : o.top};
      break;
    case 3:
    case 4:
    case 6:
      if (originHasParent)
        start = {right ? uO.right : uO.left, uO.bottom};
      else
        start = {right ? o.right : o.left, cO.y};
      break;
    default:
      break;
  }

  RPointF end = cT;
  farEnd = cT;
  switch (c->epChild) {
    case 1:
    case 2:
    case 5:
      if (continuous) {
        end = {uT.left, down ? uT.top : uT.bottom};
        farEnd = {uT.left, down ? uT.bottom : uT.top};
      } else {
        end = {cT.x, down ? t.top : t.bottom};
        farEnd = {cT.x, down ? t.bottom : t.top};
      }
      break;
    case 3:
    case 4:
    case 6:
      if (continuous) {
        end = {right ? uT.left : uT.right, uT.bottom};
        farEnd = {right ? uT.right : uT.left, uT.bottom};
      } else {
        end = {right ? t.left : t.right, cT.y};
        farEnd = {right ? t.right : t.left, cT.y};
      }
      break;
    default:
      break;
  }

  pts.clear();
  pts.push_back(ClampInto(Plus(start, Finite(c->ptUserAdjustedOrigin)), o));
  const std::vector<RPointF>& mids = *c->vecUserAdjustedMidPts;
  auto adjustBends = [&](RPointF& c1, RPointF& c2) {
    if (!mids.empty()) c1 = Plus(start, Finite(mids[0]));
    if (mids.size() >= 2) c2 = Plus(end, Finite(mids[1]));
  };
  RPointF c1, c2;
  switch (c->type) {
    case 0:
      GetElbowPointsMid(start, end, c->epParent, c1, c2);
      adjustBends(c1, c2);
      pts.insert(pts.end(), {c1, c2});
      break;
    case 2: {
      RPointF corner;
      const int side = c->epParent;
      if (!mids.empty()) {
        corner = Plus(start, Finite(mids[0]));
      } else if (side == 1 || side == 2 || side == 5) {
        corner = {start.x, end.y};
      } else if (side == 3 || side == 4 || side == 6) {
        corner = {end.x, start.y};
      } else if (std::fabs(end.x - start.x) > std::fabs(end.y - start.y)) {
        corner = {end.x, start.y};
      } else {
        corner = {start.x, end.y};
      }
      pts.push_back(corner);
      break;
    }
    case 3:
      if (c->eLayoutType != 0)
        GetElbowPointsOffset(start, end, c->epParent, 50, c1, c2);
      else
        GetElbowPointsMid(start, end, c->epParent, c1, c2);
      adjustBends(c1, c2);
      pts.insert(pts.end(), {c1, c2});
      break;
    default:
      break;
  }
  pts.push_back(ClampInto(Plus(end, Finite(c->ptUserAdjustedTarget)), t));
}

void RVevoMapConnectionPaths::GetElbowPointsOffset(const RPointF& a, const RPointF& b, int side,
                                                   float offset, RPointF& bend1,
                                                   RPointF& bend2) {
  if (side == 0) side = std::fabs(a.x - b.x) > std::fabs(a.y - b.y) ? 6 : 5;
  const bool half = !std::isfinite(offset) || std::fabs(offset) < 0.000001f;
  if (side == 3 || side == 4 || side == 6) {
    const float x = half ? (a.x + b.x) / 2 : (a.x > b.x ? a.x - offset : a.x + offset);
    bend1 = {x, a.y};
    bend2 = {x, b.y};
  } else {
    const float y = half ? (a.y + b.y) / 2 : (a.y > b.y ? a.y - offset : a.y + offset);
    bend1 = {a.x, y};
    bend2 = {b.x, y};
  }
}

void RVevoMapConnectionPaths::GetElbowPointsMid(const RPointF& a, const RPointF& b, int side,
                                                RPointF& bend1, RPointF& bend2) {
  GetElbowPointsOffset(a, b, side, 0, bend1, bend2);
}

void RVevoMapConnectionPaths::BuildOriginEndShape(RGUIVevoMapConnection* c,
                                                  const RRectF& nodeRect) {
  if (c && c->eShapeOrigin >= 1 && c->eShapeOrigin <= 8)
    BuildEndShape(c->sprites.Edit(), c->pathPoints, c->fLineWidth, c->cColor, nodeRect,
                  c->eShapeOrigin,
                  kOriginSprite, true);
}

void RVevoMapConnectionPaths::BuildTargetEndShape(RGUIVevoMapConnection* c,
                                                  const RRectF& nodeRect) {
  if (c && c->eShapeTarget >= 1 && c->eShapeTarget <= 8)
    BuildEndShape(c->sprites.Edit(), c->pathPoints, c->fLineWidth, c->cColor, nodeRect,
                  c->eShapeTarget,
                  kTargetSprite, false);
}

void RVevoMapConnectionPaths::ClipPathStart(RGUIVevoMapConnection* c, const RRectF& rect) {
  // A line without sprites has nothing to clip.
  if (c && c->sprites.IsMade()) Clip(c->sprites.Edit(), rect, true);
}

void RVevoMapConnectionPaths::ClipPathEnd(RGUIVevoMapConnection* c, const RRectF& rect) {
  if (c && c->sprites.IsMade()) Clip(c->sprites.Edit(), rect, false);
}

RPointF RVevoMapConnectionPaths::GetPathMidPoint(const RSpritePath& path, bool byLength) {
  const std::vector<RPointF>& p = path.GetPoints();
  const size_t n = p.size();
  if (n == 0) return {};
  if (n == 1) return p[0];
  if (!byLength) {
    if (n % 2 == 1) return p[n / 2];
    const RPointF& a = p[n / 2 - 1];
    const RPointF& b = p[n / 2];
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
  }
  double total = 0;
  for (size_t i = 1; i < n; ++i) total += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
  double left = total / 2;
  for (size_t i = 1; i < n; ++i) {
    const double len = std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
    if (len >= left && len > 0) {
      const float f = static_cast<float>(left / len);
      return {p[i - 1].x + (p[i].x - p[i - 1].x) * f, p[i - 1].y + (p[i].y - p[i - 1].y) * f};
    }
    left -= len;
  }
  return p[n - 1];
}

RRectF RVevoMapConnectionPaths::GetTitleRect(const RGUIVevoMapNode* node) {
  if (!node) return {};
  const RGUIControl* title = node->GetNodeTitleControl();
  const RGUIControl* wrapper = title ? title->parent : nullptr;
  if (!wrapper || wrapper->ctControlType != kContentType || wrapper->parent != node) return {};
  return {node->iRelativeY + wrapper->iRelativeY, node->iRelativeX + wrapper->iRelativeX,
          node->iRelativeY + wrapper->iRelativeY + wrapper->iHeight,
          node->iRelativeX + wrapper->iRelativeX + wrapper->iWidth};
}

bool RVevoMapConnectionPaths::IsPointNearSegment(const RPointF& a, const RPointF& b,
                                                 const RPointF& p, float tolerance) {
  float excess = 0;
  return IsPointNearSegmentWithExcess(a, b, p, tolerance, excess);
}

bool RVevoMapConnectionPaths::IsPointNearSegmentWithExcess(const RPointF& a, const RPointF& b,
                                                           const RPointF& p, float tolerance,
                                                           float& excess) {
  const float ap = std::hypot(p.x - a.x, p.y - a.y);
  const float pb = std::hypot(b.x - p.x, b.y - p.y);
  const float ab = std::hypot(b.x - a.x, b.y - a.y);
  excess = ap + pb - ab;
  return tolerance > 0 && excess <= tolerance;
}
