/*
 * Searches a control's visible descendants by geometry, scrolls a control into its ancestors' view
 * and tests it against a zooming panel. The searches share one top-down walk and one set of match
 * filters; the control they start from is no candidate itself. The point search carries its frame
 * and scale down the recursion, while the rectangle searches refresh rTargetScreenRect and
 * fScreenScale at each level before placing children.
 */
#include <algorithm>
#include <cmath>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RReentryScope.h"
#include "gui/core/RScrollPositionBar.h"

namespace {

constexpr int kConnectionType = 39;

// A child's rectangle inside a frame, from its current geometry.
RRectF PlaceIn(const RRectF& frame, float scale, const RGUIControl* child) {
  // Dividing by scale turns the child's units into the frame's: with frame.left 100, scale 2,
  // iRelativeX 30 and iWidth 50 the child spans 115 to 140.
  RRectF r;
  r.top = frame.top + child->iRelativeY / scale;
  r.left = frame.left + child->iRelativeX / scale;
  r.bottom = r.top + child->iHeight / scale;
  r.right = r.left + child->iWidth / scale;
  return r;
}

// The overlap area; rectangles that only touch meet with area 0.
float OverlapArea(const RRectF& a, const RRectF& b) {
  const float top = std::max(a.top, b.top);
  const float bottom = std::min(a.bottom, b.bottom);
  const float left = std::max(a.left, b.left);
  const float right = std::min(a.right, b.right);
  // Two 10 by 10 squares shifted by 5 both ways give 25. The callers ask for more than 0, so
  // merely touching the target is no match.
  if (top > bottom || left > right) return 0;
  return std::fabs((bottom - top) * (right - left));
}

// Decides only whether the child itself may be the answer: the searches descend into a rejected
// child all the same, so descendants of exclude can still match.
bool PassesFilters(const RGUIControl* child, const RGUIControl* exclude, int type, int depth,
                   const std::vector<int>* filter) {
  if (child == exclude) return false;
  if (type != kAnyControlType && child->ctControlType != type) return false;
  // The filter is indexed by depth, and levels past its end are unrestricted. With {0, -1} a child
  // at depth 0 needs relationship 0, while from depth 1 on every relationship passes.
  if (filter && depth >= 0 && depth < static_cast<int>(filter->size())) {
    const int wanted = (*filter)[depth];
    if (wanted != -1 && child->parentRelationship != wanted) return false;
  }
  return true;
}

// Walks the visible children from the top-most down: the visible index
// range when it is valid, else every index. The walk stops as soon as the
// child list changes under it (a handler added or removed children), so it
// never reads past the list.
template <typename Visit>
void ForChildrenTopDown(const RGUIControl* control, Visit visit) {
  const int count = control->GetChildCount();
  int first = 0;
  int last = count - 1;
  // A range that does not fit falls back to the whole list here, whereas Update then steps no
  // child.
  if (control->GetVisibleFirst() >= 0 && control->GetVisibleFirst() <= control->GetVisibleLast() &&
      control->GetVisibleLast() < count) {
    first = control->GetVisibleFirst();
    last = control->GetVisibleLast();
  }
  for (int i = last; i >= first; --i) {
    if (control->GetChildCount() != count) return;
    RGUIControl* child = control->childList.At(i);
    if (child == nullptr) return;
    // A hidden child takes its whole subtree out of the search, since only visit descends.
    if (!child || !child->bVisible) continue;
    if (!visit(child)) return;
  }
}

}  // namespace

// Rectangles that do not meet give a zero size, not a negative one: spans 0 to 10 and 20 to 30
// yield left 20 and right 10, and right is then raised to 20.
RRectF IntersectRects(const RRectF& a, const RRectF& b) {
  RRectF r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
           std::min(a.right, b.right)};
  if (r.bottom < r.top) r.bottom = r.top;
  if (r.right < r.left) r.right = r.left;
  return r;
}

// Descendants are asked before the child itself, so a deeper match wins over its parent. The
// descent does not require the point to lie in the child's rectangle, so a descendant reaching
// beyond its parent is still found. With remainingDepth 0 only direct children are tested.
RGUIControl* RGUIControl::FindControlAt(const RRectF& parentFrame, float scale,
                                        const RPointF& point, const RGUIControl* exclude, int type,
                                        int depth, int remainingDepth,
                                        const std::vector<int>* relationshipFilter) {
  const RRectF own = PlaceIn(parentFrame, scale, this);
  RGUIControl* found = nullptr;
  RGUIControl* connection = nullptr;
  float connectionDistance = 0;
  bool hooksRead = false;
  RGuiHooks::Table hooks;
  ForChildrenTopDown(this, [&](RGUIControl* child) {
    if (remainingDepth > 0) {
      RGUIControl* deeper = child->FindControlAt(own, scale, point, exclude, type, depth + 1,
                                                 remainingDepth - 1, relationshipFilter);
      // A result that is no longer alive is dropped, and the child itself is tested next. A
      // connection returned from below counts as found here and ends the walk.
      if (deeper && IsControlAlive(deeper, kAnyControlType)) {
        found = deeper;
        return false;
      }
    }
    const RRectF rect = PlaceIn(own, scale, child);
    // A connection is a path, not its bounding rectangle; it answers only
    // when no ordinary control is under the point. The match filters apply
    // to it like to any other control.
    if (child->ctControlType == kConnectionType) {
      if (!PassesFilters(child, exclude, type, depth, relationshipFilter)) return true;
      if (!hooksRead) {
        hooks = RGuiHooks::Get();
        hooksRead = true;
      }
      float distance = 0;
      // Without the hook no connection matches. The nearest one wins; at equal distances the upper
      // one, met first, stays.
      if (hooks.hitTestConnection &&
          hooks.hitTestConnection(child, rect, scale, point, &distance) &&
          (!connection || distance < connectionDistance)) {
        connection = child;
        connectionDistance = distance;
      }
      return true;
    }
    if (RectContainsPoint(rect, point) &&
        PassesFilters(child, exclude, type, depth, relationshipFilter)) {
      found = child;
      return false;
    }
    return true;
  });
  return found ? found : connection;
}

RGUIControl* RGUIControl::FindControlAtAbsolute(const RRectF& target, const RGUIControl* exclude,
                                                int type, int depth, int remainingDepth,
                                                float* bestArea,
                                                const std::vector<int>* relationshipFilter) {
  // Sets the rectangle and the scale together. The recursion comes back through this method, so
  // the zoom and scroll offsets of the ancestors are counted afresh at each level.
  UpdateTargetScreenRect();
  return FindChildOverlapping(rTargetScreenRect, fScreenScale, target, exclude, type, depth,
                              remainingDepth, bestArea, relationshipFilter);
}

RGUIControl* RGUIControl::FindChildOverlapping(const RRectF& frame, float scale,
                                               const RRectF& target, const RGUIControl* exclude,
                                               int type, int depth, int remainingDepth,
                                               float* bestArea,
                                               const std::vector<int>* relationshipFilter) {
  float best = 0;
  RGUIControl* result = nullptr;
  ForChildrenTopDown(this, [&](RGUIControl* child) {
    const float area = OverlapArea(PlaceIn(frame, scale, child), target);
    // The strict comparison favours what was met first: after an overlap of 25, a lower sibling or
    // a descendant with 25 changes nothing, but one with 30 takes over.
    if (area > best && PassesFilters(child, exclude, type, depth, relationshipFilter)) {
      best = area;
      result = child;
    }
    if (remainingDepth > 0) {
      float deeperArea = 0;
      RGUIControl* deeper = child->FindControlAtAbsolute(
          target, exclude, type, depth + 1, remainingDepth - 1, &deeperArea, relationshipFilter);
      if (deeper && deeperArea > best) {
        best = deeperArea;
        result = deeper;
      }
    }
    return true;
  });
  if (bestArea) *bestArea = best;
  return result;
}

std::set<RGUIControl*> RGUIControl::CollectControlsAt(const RRectF& target,
                                                      const RGUIControl* exclude, int type,
                                                      int depth, int remainingDepth,
                                                      const std::vector<int>* relationshipFilter) {
  UpdateTargetScreenRect();
  return CollectChildrenOverlapping(rTargetScreenRect, fScreenScale, target, exclude, type, depth,
                                    remainingDepth, relationshipFilter);
}

std::set<RGUIControl*> RGUIControl::CollectChildrenOverlapping(
    const RRectF& frame, float scale, const RRectF& target, const RGUIControl* exclude, int type,
    int depth, int remainingDepth, const std::vector<int>* relationshipFilter) {
  std::set<RGUIControl*> result;
  ForChildrenTopDown(this, [&](RGUIControl* child) {
    if (OverlapArea(PlaceIn(frame, scale, child), target) > 0 &&
        PassesFilters(child, exclude, type, depth, relationshipFilter)) {
      result.insert(child);
    }
    if (remainingDepth > 0) {
      // The set orders by pointer, so the result does not keep the top-down order of the walk.
      result.merge(child->CollectControlsAt(target, exclude, type, depth + 1, remainingDepth - 1,
                                            relationshipFilter));
    }
    return true;
  });
  return result;
}

void RGUIControl::ScrollIntoView() {
  RReentryScope scope(bReentryGuard);
  if (!scope.Entered()) return;
  UpdateTargetScreenRect();
  const RRectF a = rTargetScreenRect;
  for (RGUIControl* c = parent; c; c = c->parent) {
    if (!c->IsScrollable()) continue;
    RGUIControl* h = c->GetHorizontalScrollBar();
    RGUIControl* v = c->GetVerticalScrollBar();
    c->UpdateTargetScreenRect();
    const RRectF b = c->rTargetScreenRect;
    // A visible bar covers part of the container: with b.right 200 and a bar 16 wide, content must
    // end by 184.
    const float usableRight = (v && v->bVisible) ? b.right - v->iWidth : b.right;
    const float usableBottom = (h && h->bVisible) ? b.bottom - h->iHeight : b.bottom;
    float dx = 0;
    // The left edge is checked first, so a control too wide for the container that sticks out on
    // both sides is aligned by its left edge; the top edge has the same priority below.
    if (a.left < b.left) {
      dx = b.left - a.left;
    } else if (a.right > usableRight) {
      dx = usableRight - a.right;
    }
    float dy = 0;
    if (a.top < b.top) {
      dy = b.top - a.top;
    } else if (a.bottom > usableBottom) {
      dy = usableBottom - a.bottom;
    }
    RScrollPositionBar* hBar = h ? h->GetScrollPositionBar() : nullptr;
    RScrollPositionBar* vBar = v ? v->GetScrollPositionBar() : nullptr;
    // dx is the way the control must move on screen, and the scroll position runs opposite: a
    // control 60 too far left has dx 60, so the position drops by 60. An axis without a position
    // bar is left alone.
    if (dx != 0 && hBar) hBar->SetScrollPosition(hBar->GetScrollPosition() - dx);
    if (dy != 0 && vBar) vBar->SetScrollPosition(vBar->GetScrollPosition() - dy);
    if (dx != 0 || dy != 0) c->Update();
  }
}

bool RGUIControl::IsOutsideZoomPanel() {
  RGUIControl* panel = nullptr;
  for (RGUIControl* c = parent; c && IsControlAlive(c, kAnyControlType); c = c->parent) {
    // The nearest enabled panel with zoom decides; a disabled one is passed over in favour of one
    // further out.
    if (c->IsScrollContainer() && c->IsZoomEnabled() && c->bEnabled) {
      panel = c;
      break;
    }
  }
  if (!panel) return false;
  // Both rectangles are recomputed from current positions, not animation targets. Crossing one
  // edge is enough for true, while flush edges count as inside.
  const RRectF own = GetScreenRect(true, false);
  const RRectF outer = panel->GetScreenRect(true, false);
  return own.left < outer.left || own.right > outer.right || own.top < outer.top ||
         own.bottom > outer.bottom;
}
