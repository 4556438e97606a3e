// Nodes hidden under later nodes of the map canvas: covers from opaque
// rectangular fills, tested side by side and corner by corner.
#include "vevomap/editor/RVevoMapNodeOcclusion.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIPanelCullIndex.h"
#include "render/RSpritePathAdvance.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapDrawing.h"
#include "vevomap/editor/RVevoMapFarView.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"

namespace {

std::atomic<bool> g_enabled{true};

// Edges this close are one edge.
constexpr float kSameEdge = 0.01f;
// How far the ink of a node's inside items may reach past their boxes.
constexpr float kContentInkReach = 8.0f;
// How far, in pixels, what a box draws may stand past its own rectangle:
// its cut rounds the rectangle out to whole pixels.
constexpr float kCutReach = 1.0f;
// A multi-line text box.
constexpr int kTextType = 42;

// The corner radius of a shape whose fill is its rectangle with rounded
// corners (as the shape pass builds them); false for other shapes.
bool RectShapeRadius(int shape, float& radius) {
  switch (shape) {
    case 3: radius = 0; return true;
    case 4: radius = 10; return true;
    case 5: radius = 25; return true;
    case 6: radius = 50; return true;
    default: return false;
  }
}

// The builder keeps a radius under half the shorter side.
float BuiltRadius(float radius, float width, float height) {
  return std::min(radius, std::min(width, height) / 2.01f);
}

// How far a node's shape draws past its rectangle: the shadow (moved by a
// third of the frame's width, stroked twice as wide), the frame stroked on
// the outline with its mitred corners, and the smoothed edge.
float ShapeOverhang(const RGUIVevoMapNode* node) {
  const float t = std::isfinite(node->fFrameThickness) ? std::max(node->fFrameThickness, 0.0f)
                                                        : 4.0f;
  return 2.0f * t + t / 3.0f + 2.0f * RSpritePathAdvance::kFringeWidth + 1.0f;
}

RRectF RectOf(const RGUIControl& c) {
  return {c.iRelativeY, c.iRelativeX, c.iRelativeY + c.iHeight, c.iRelativeX + c.iWidth};
}

RRectF Union(const RRectF& a, const RRectF& b) {
  return {std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
          std::max(a.right, b.right)};
}

bool Same(float a, float b) { return std::fabs(a - b) <= kSameEdge; }

}  // namespace

void RVevoMapNodeOcclusion::SetEnabled(bool on) { g_enabled.store(on); }
bool RVevoMapNodeOcclusion::IsEnabled() { return g_enabled.load(); }

RVevoMapNodeOcclusion& RVevoMapNodeOcclusion::Shared() {
  static RVevoMapNodeOcclusion& occlusion = *new RVevoMapNodeOcclusion();
  return occlusion;
}

void RVevoMapNodeOcclusion::Begin(float contentScale) {
  covers.clear();
  contentCovers.clear();
  outlines.clear();
  contentHidden.clear();
  fScale = contentScale;
}

void RVevoMapNodeOcclusion::End() {
  covers.clear();
  contentCovers.clear();
  outlines.clear();
  contentHidden.clear();
}

bool RVevoMapNodeOcclusion::IsContentHidden(const RGUIVevoMapNode* node) const {
  return !contentHidden.empty() && contentHidden.count(node) > 0;
}

bool RVevoMapNodeOcclusion::HidesContent(const RGUIVevoMapNode& node) const {
  const RRectF rect = RectOf(node);
  // Screen pixels at any zoom, in the canvas's units.
  const float pixel = std::max({1.0f, fScale, 1.0f / std::max(fScale, 1e-3f)});
  // Ink past an item's box (a glyph's overhang, a backdrop's edge) and the
  // cover's smoothed edge.
  const float margin = (kContentInkReach + 2.0f * RSpritePathAdvance::kFringeWidth) * pixel;
  // A text box at rest draws within its own rectangle and its background.
  const float cutMargin = kCutReach * pixel;
  bool any = false;
  const int count = node.GetChildCount();
  for (int i = 0; i < count; ++i) {
    const RGUIControl* item = node.GetChild(i);
    if (!item || item->ctControlType != RGUIVevoMapNodeChild::kType ||
        RVevoMapDrawing::IsOutside(item) || !item->IsShown()) {
      continue;
    }
    const RRectF box{rect.top + item->iRelativeY, rect.left + item->iRelativeX,
                     rect.top + item->iRelativeY + item->iHeight,
                     rect.left + item->iRelativeX + item->iWidth};
    RRectF reach{box.top - margin, box.left - margin, box.bottom + margin, box.right + margin};
    const auto* child = static_cast<const RGUIVevoMapNodeChild*>(item);
    const RGUIControl* content = child->GetContent();
    RRectF drawn;
    if (content && content->ctControlType == kTextType && !content->bActivated &&
        !child->bHighlighted && !RVevoMapDrawing::DrawsBackdrop(child, true) &&
        static_cast<const RGUIPanel*>(content)->RestingDrawBox(drawn)) {
      const float top = box.top + content->iRelativeY, left = box.left + content->iRelativeX;
      reach = {top + drawn.top - cutMargin, left + drawn.left - cutMargin,
               top + drawn.bottom + cutMargin, left + drawn.right + cutMargin};
    }
    if (!std::isfinite(reach.top) || !std::isfinite(reach.left) || !std::isfinite(reach.bottom) ||
        !std::isfinite(reach.right)) {
      return false;
    }
    bool hidden = false;
    for (const Cover& c : contentCovers) {
      if (c.clear <= kUnseen && FillHolds(c, reach)) {
        hidden = true;
        break;
      }
    }
    if (!hidden) return false;
    any = true;
  }
  return any;
}

bool RVevoMapNodeOcclusion::FillHolds(const Cover& c, const RRectF& r) {
  if (r.top < c.rect.top || r.left < c.rect.left || r.bottom > c.rect.bottom ||
      r.right > c.rect.right) {
    return false;
  }
  // A rounded corner is a quadratic curve whose control point is the sharp
  // corner: within the corner's square the fill holds the points whose
  // distances x and y from its two sides have sqrt(x) + sqrt(y) at least
  // sqrt(radius). The rectangle's point nearest the corner must be one.
  if (c.radius <= 0) return true;
  const float root = std::sqrt(c.radius);
  for (int v = 0; v < 2; ++v) {
    for (int h = 0; h < 2; ++h) {
      const float y = v == 0 ? r.top - c.rect.top : c.rect.bottom - r.bottom;
      const float x = h == 0 ? r.left - c.rect.left : c.rect.right - r.right;
      if (x < c.radius && y < c.radius && std::sqrt(x) + std::sqrt(y) < root) return false;
    }
  }
  return true;
}

bool RVevoMapNodeOcclusion::CoverOf(RGUIVevoMapNode* node, Cover& cover) const {
  float radius = 0;
  if (!RectShapeRadius(node->nsNodeShape, radius) || !RVevoMapDrawing::HasFill(node, true))
    return false;
  // The node draws now: its sprites are made as its draw would make them,
  // and its fill takes the fade step the draw takes first.
  RVevoMapNodeShapes::MakeShapeSprites(node);
  RSpritePathAdvance* fill = RVevoMapDrawing::NodeSprite(node, RVevoMapDrawing::kFillSprite);
  if (!fill || !fill->IsVisible() || !fill->bFill) return false;
  fill->UpdateAlpha();
  // A fill fading in covers as it will once its fade has ended: the
  // frames of the fade then draw only what the settled map draws (a pile
  // of thousands of fading fills is not drawn whole, layer over layer),
  // and that last picture is the one the fade ends on.
  const uint8_t alpha = RVevoMapDrawing::SettledFillAlpha(*fill);
  if (alpha == 0) return false;
  // Its outline is built for this size at the node's corner.
  const RPointF built = node->ptBuiltShapeSize;
  if (!(built.x > 0) || !(built.y > 0) || !Same(built.x, node->iWidth) ||
      !Same(built.y, node->iHeight)) {
    return false;
  }
  cover.rect = RectOf(*node);
  cover.radius = BuiltRadius(radius, built.x, built.y);
  cover.clear = 1.0f - alpha / 255.0f;
  return true;
}

bool RVevoMapNodeOcclusion::Hides(const Cover& c, const Drawn& d) {
  const float rectSide[4] = {d.rect.top, d.rect.left, d.rect.bottom, d.rect.right};
  const float extentSide[4] = {d.extent.top, d.extent.left, d.extent.bottom, d.extent.right};
  const float coverSide[4] = {c.rect.top, c.rect.left, c.rect.bottom, c.rect.right};
  bool shapeOnly[4];
  bool onEdge[4];
  float drawn[4];
  for (int s = 0; s < 4; ++s) {
    const float out = s < 2 ? -1.0f : 1.0f;
    // A side only the shape reaches may lie on the cover's edge;
    // otherwise it leaves room for the overhang of shape and badges.
    shapeOnly[s] = Same(extentSide[s], rectSide[s]);
    onEdge[s] = shapeOnly[s] && Same(rectSide[s], coverSide[s]);
    drawn[s] = onEdge[s] ? coverSide[s] : extentSide[s] + out * d.overhang;
    if (!onEdge[s] && (out < 0 ? drawn[s] < coverSide[s] : drawn[s] > coverSide[s])) return false;
  }
  if (c.radius <= 0) return true;
  // A corner of the cover is open: what reaches into its square must be
  // the drawn shape's own corner there, rounded at least as much. It may
  // also stand inward along one of the corner's sides (a narrower node of
  // a pile under a wider one): its curve is the cover's moved inside the
  // fill, and its shadow and frame past it count as covered, as on the
  // shared side, when nothing else of it reaches past its outline there.
  const bool asRound = d.rounded && d.radius >= c.radius;
  for (int v : {0, 2}) {
    for (int h : {1, 3}) {
      const float vIn = v == 0 ? coverSide[0] + c.radius : coverSide[2] - c.radius;
      const float hIn = h == 1 ? coverSide[1] + c.radius : coverSide[3] - c.radius;
      const bool meets = (v == 0 ? drawn[0] < vIn : drawn[2] > vIn) &&
                         (h == 1 ? drawn[1] < hIn : drawn[3] > hIn);
      const bool ownCorner =
          asRound && (onEdge[v] || onEdge[h]) && shapeOnly[v] && shapeOnly[h];
      if (meets && !ownCorner) return false;
    }
  }
  return true;
}

bool RVevoMapNodeOcclusion::FillWithin(const Cover& inner, const Cover& outer) {
  if (inner.rect.top < outer.rect.top || inner.rect.left < outer.rect.left ||
      inner.rect.bottom > outer.rect.bottom || inner.rect.right > outer.rect.right) {
    return false;
  }
  // A corner at least as round lies within the outer one's curve: from
  // the inner sides its points stand no nearer the outer sides.
  return inner.radius >= outer.radius || FillHolds(outer, inner.rect);
}

void RVevoMapNodeOcclusion::AddCover(std::vector<Cover>& list, Cover cover, bool nestedGo) {
  // The fill lies under the covers met before it and over every node
  // asked about after it: what lies within both sees through both.
  const Drawn asShape{cover.rect, cover.rect, 0, true, cover.radius};
  float over = 1;
  for (const Cover& c : list) {
    if (Hides(c, asShape)) over = std::min(over, c.clear);
  }
  const float own = cover.clear;
  cover.clear = own * over;
  bool same = false;
  for (Cover& c : list) {
    const Drawn inner{c.rect, c.rect, 0, true, c.radius};
    if (!Hides(cover, inner)) continue;
    c.clear *= own;
    // One place drawn again: the cover there only sees less through.
    if (Hides(c, asShape)) same = true;
  }
  if (same) return;
  if (list.size() >= kMaxCovers && nestedGo) {
    // An opaque fill within another hides nothing that one does not.
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].clear > kUnseen) continue;
      for (size_t j = 0; j < list.size(); ++j) {
        if (j != i && list[j].clear <= kUnseen && FillWithin(list[i], list[j])) {
          list[i] = list.back();
          list.pop_back();
          break;
        }
      }
      if (list.size() < kMaxCovers) break;
    }
  }
  if (list.size() < kMaxCovers) {
    list.push_back(cover);
    return;
  }
  // Full: the one that hides least goes, the most transparent, then the
  // smallest.
  auto area = [](const Cover& c) {
    return (c.rect.right - c.rect.left) * (c.rect.bottom - c.rect.top);
  };
  auto worse = [&](const Cover& a, const Cover& b) {
    const bool aSolid = a.clear <= kUnseen, bSolid = b.clear <= kUnseen;
    if (aSolid != bSolid) return bSolid;
    if (!aSolid && a.clear != b.clear) return a.clear > b.clear;
    return area(a) < area(b);
  };
  auto least = std::min_element(list.begin(), list.end(), [&](const Cover& a,
                                                             const Cover& b) {
    return worse(a, b);
  });
  if (worse(*least, cover)) *least = cover;
}

RVevoMapNodeOcclusion::Outline* RVevoMapNodeOcclusion::FindOutline(const Drawn& d) {
  for (Outline& o : outlines) {
    if (Same(o.top, d.rect.top) && Same(o.left, d.rect.left) && Same(o.bottom, d.rect.bottom) &&
        Same(o.radius, d.radius) && Same(o.overhang, d.overhang)) {
      return &o;
    }
  }
  return nullptr;
}

void RVevoMapNodeOcclusion::AddOutline(const Drawn& d) {
  Outline* o = FindOutline(d);
  if (!o) {
    const Outline fresh{d.rect.top, d.rect.left, d.rect.bottom, d.radius, d.overhang, {}};
    if (outlines.size() < kMaxOutlines) {
      outlines.push_back(fresh);
      o = &outlines.back();
    } else {
      // A node met once gives way: a pile met after other nodes is kept.
      o = &*std::min_element(outlines.begin(), outlines.end(), [](const Outline& a,
                                                                   const Outline& b) {
        return a.rights.size() < b.rights.size();
      });
      if (o->rights.size() > 1) return;
      *o = fresh;
    }
  }
  // The widest kOutlineLayers, the narrowest of them first.
  std::vector<float>& r = o->rights;
  if (r.size() < kOutlineLayers) {
    r.push_back(d.rect.right);
    std::push_heap(r.begin(), r.end(), std::greater<float>());
  } else if (d.rect.right > r.front()) {
    std::pop_heap(r.begin(), r.end(), std::greater<float>());
    r.back() = d.rect.right;
    std::push_heap(r.begin(), r.end(), std::greater<float>());
  }
}

bool RVevoMapNodeOcclusion::UnderOutlines(const Drawn& d) {
  const Outline* o = FindOutline(d);
  return o && o->rights.size() >= kOutlineLayers && o->rights.front() >= d.rect.right - kSameEdge;
}

bool RVevoMapNodeOcclusion::LineExtent(const RGUIVevoMapConnection& line, RRectF& extent) {
  if (!line.IsShown() || line.bHighlighted || line.bPathEditMode || line.HasLabel())
    return false;
  const RGUIVevoMapConnection::PathState* state = line.pathState.get();
  if (!state || !line.origin || !line.target) return false;
  // End shapes reach past the line's own points.
  const RGUIVevoMapConnection::PathInputs& in = state->inputs;
  if (in.eShapeOrigin != 0 || in.eShapeTarget != 0 || in.bHighlighted || in.bPathEditMode)
    return false;
  for (int i : {RVevoMapDrawing::kOriginEndSprite, RVevoMapDrawing::kTargetEndSprite}) {
    if (line.sprites[i] && !line.sprites[i]->GetPoints().empty()) return false;
  }
  // A made sprite's strip is what is drawn: its vertices' bounds.
  if (const RSpritePathAdvance* made = line.sprites[RVevoMapDrawing::kLineSprite].get()) {
    const std::vector<RStripVertex>& strip = made->GetStripVertices();
    if (made->NeedsRebuild() || strip.size() < 4 || made->GetPoints().empty()) return false;
    RRectF b{strip[0].y, strip[0].x, strip[0].y, strip[0].x};
    for (const RStripVertex& v : strip) {
      b = {std::min(b.top, v.y), std::min(b.left, v.x), std::max(b.bottom, v.y),
           std::max(b.right, v.x)};
    }
    extent = {line.iRelativeY + b.top - 1, line.iRelativeX + b.left - 1,
              line.iRelativeY + b.bottom + 1, line.iRelativeX + b.right + 1};
  } else {
    // Else the points it will be made with. The strip's vertices stand
    // off them along the mitred normals, at most kMitreLimit widths
    // (tapered lines narrow to 2 or to the taper's end); across a level
    // or upright path (the sampled curve between nodes side by side) the
    // normals stand square to it, one width and the path's own rise.
    const RRectF& b = state->rBounds;
    if (!(b.right >= b.left) || !(b.bottom >= b.top)) return false;
    const float widest = std::max({in.fLineWidth, in.fTaperEnd, 2.0f});
    const float mitred = RSpritePathAdvance::kMitreLimit * widest;
    const float rise = b.bottom - b.top, run = b.right - b.left;
    const float mx = (run <= 1 ? widest + run : mitred) + 1;
    const float my = (rise <= 1 ? widest + rise : mitred) + 1;
    extent = {line.iRelativeY + b.top - my, line.iRelativeX + b.left - mx,
              line.iRelativeY + b.bottom + my, line.iRelativeX + b.right + mx};
  }
  return std::isfinite(extent.left) && std::isfinite(extent.top) &&
         std::isfinite(extent.right) && std::isfinite(extent.bottom);
}

bool RVevoMapNodeOcclusion::IsHidden(RGUIControl& child) {
  if (!IsEnabled()) return false;
  if (child.ctControlType == RGUIVevoMapConnection::kType) {
    // A line adds no cover; it is hidden where all its strip lies under
    // opaque fills drawn after it. Between two nodes drawn far it is drawn
    // as the far view draws it.
    auto& line = static_cast<RGUIVevoMapConnection&>(child);
    RRectF extent;
    if (covers.empty() || !LineExtent(line, extent)) return false;
    if (RVevoMapFarView::IsFar(line.origin, fScale) && RVevoMapFarView::IsFar(line.target, fScale))
      return false;
    const Drawn drawn{extent, extent, 0, false, 0};
    for (const Cover& c : covers) {
      if (c.clear <= kUnseen && Hides(c, drawn)) return true;
    }
    return false;
  }
  if (child.ctControlType != RGUIVevoMapNode::kType) return false;
  auto* node = static_cast<RGUIVevoMapNode*>(&child);
  if (!node->IsShown() || RVevoMapFarView::IsFar(node, fScale)) return false;
  const RRectF rect = RectOf(*node);
  // Everything the node draws but its shape: attached content and badges.
  RRectF extent = RGUIPanelCullIndex::ChildBounds(*node);
  bool known = !node->bHighlighted && !node->bActivatedSelection && !node->bContentButtonsShown;
  if (!node->sNotes.empty()) {
    if (const RGUIButton* notes = node->FindNotesButton()) {
      const RRectF r = RectOf(*notes);
      extent = Union(extent, {rect.top + r.top, rect.left + r.left, rect.top + r.bottom,
                              rect.left + r.right});
    } else {
      known = false;
    }
  }
  if (!node->bSubNodesExpanded && node->GetSubNodeCount() > 0) {
    if (const RGUIButton* count = node->FindSecondButton()) {
      const RRectF r = RectOf(*count);
      extent = Union(extent, {rect.top + r.top, rect.left + r.left, rect.top + r.bottom,
                              rect.left + r.right});
    } else {
      known = false;
    }
  }
  if (known) {
    Drawn drawn{rect, extent, ShapeOverhang(node), false, 0};
    drawn.rounded = RVevoMapDrawing::IsShapeDrawn(node) &&
                    RectShapeRadius(node->nsNodeShape, drawn.radius);
    if (drawn.rounded) drawn.radius = BuiltRadius(drawn.radius, node->iWidth, node->iHeight);
    for (const Cover& c : covers) {
      if (c.clear <= kUnseen && Hides(c, drawn)) return true;
    }
    // Past the covers kept for nodes, its edges may lie on those of
    // enough nodes drawn over it that its own layer there changes nothing.
    if (drawn.rounded && UnderOutlines(drawn)) {
      for (const Cover& c : contentCovers) {
        if (c.clear <= kUnseen && Hides(c, drawn)) return true;
      }
    }
    if (HidesContent(*node)) contentHidden.insert(node);
    if (drawn.rounded) AddOutline(drawn);
  }
  Cover cover;
  if (CoverOf(node, cover)) {
    AddCover(covers, cover, false);
    AddCover(contentCovers, cover, true);
  }
  return false;
}
