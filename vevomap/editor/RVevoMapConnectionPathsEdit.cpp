// The line operations beside the path itself: line styles and shapes,
// cross-link creation, and the places of the path handles and connection
// buttons.
#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/RLang.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpritePathAdvance.h"
#include "styles/RThemeLevelStyle.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapPathHandles.h"
#include "gui/widgets/RUserMessages.h"

namespace {

// CreateCrossLink checks both of its ends against this type number before it uses them.
constexpr int kNodeType = 28;
// A child must carry this number before ForEachConnectionButton casts it to RGUIButton, so it has
// to stay in step with that class.
constexpr int kButtonType = 3;

// What CopyStyle carries from one line to another.
struct LineStyle {
  // StyleOf fills this struct by position. The first four fields share one type, so reordering
  // them would swap values without a compile error.
  int32_t type = 0;
  int32_t eShapeOrigin = 0;
  int32_t eShapeTarget = 0;
  int32_t style = 0;
  RColorRGBA cColor;
  float fLineWidth = 4.0f;
};

LineStyle StyleOf(const RGUIVevoMapConnection& c) {
  return {c.type, c.eShapeOrigin, c.eShapeTarget, c.style, c.cColor, c.fLineWidth};
}

// A width that is NaN or infinite becomes 4 before the clamp. NaN fails every comparison, so a
// plain clamp might let it through.
float ClampedWidth(float width) {
  return RGUIVevoMapConnection::ClampWidth(std::isfinite(width) ? width : 4.0f);
}

// SetType invalidates only when the type really changes, so the call at the end is what redraws
// the line when just the colour, shapes or width differ.
void ApplyStyle(RGUIVevoMapConnection* c, const LineStyle& s) {
  RVevoMapConnectionPaths::SetType(c, s.type);
  c->eShapeOrigin = s.eShapeOrigin;
  c->eShapeTarget = s.eShapeTarget;
  c->style = s.style;
  c->cColor = s.cColor;
  c->fLineWidth = ClampedWidth(s.fLineWidth);
  c->InvalidateAll(false);
}

// The editor's buttons of one command id, when the screen made them.
template <typename F>
void ForEachConnectionButton(RGUIVevoMapEditor* editor, F&& f) {
  // The child list is walked by index, so the callback may move or hide a button but must not
  // remove one, or the next child would be skipped.
  for (int i = 0; i < editor->GetChildCount(); ++i) {
    RGUIControl* child = editor->GetChild(i);
    if (!child || child->ctControlType != kButtonType) continue;
    const int id = static_cast<RGUIButton*>(child)->iCommandId;
    // The callback gets k, the place of the id in kButtonIds. PlaceConnectionButtons uses the same
    // k to pick a rectangle, so the id table and the rectangles of GetConnectionButtonRects must
    // keep one order.
    for (int k = 0; k < 5; ++k) {
      if (RVevoMapConnectionPaths::kButtonIds[k] == id) f(static_cast<RGUIButton*>(child), k);
    }
  }
}

// Where each path handle sits on the line (its own frame), and whether it
// shows: the ends always, the bends by line shape, none unless the line is
// selected for path editing.
struct HandlePoints {
  RPointF at[RVevoMapPathHandles::kHandleCount];
  bool shown[RVevoMapPathHandles::kHandleCount] = {};
};

HandlePoints HandlePointsOf(const RGUIVevoMapConnection* c) {
  HandlePoints h;
  const std::vector<RPointF>& p = c->pathPoints;
  // Returning here leaves every shown flag false, and it also keeps front() and back() away from
  // an empty path.
  if (!c->bHighlighted || !c->bPathEditMode || p.size() < 2) return h;
  using H = RVevoMapPathHandles;
  h.at[H::kOrigin] = p.front();
  h.at[H::kTarget] = p.back();
  h.shown[H::kOrigin] = h.shown[H::kTarget] = true;
  // Types 0 and 3 take points 1 and 2 as bends and so need four points, while type 2 has a single
  // bend and needs three. A type 0 line with only three points shows just its ends.
  if ((c->type == 0 || c->type == 3) && p.size() >= 4) {
    h.at[H::kFirstBend] = p[1];
    h.at[H::kSecondBend] = p[2];
    h.shown[H::kFirstBend] = h.shown[H::kSecondBend] = true;
  } else if (c->type == 2 && p.size() >= 3) {
    h.at[H::kFirstBend] = p[1];
    h.shown[H::kFirstBend] = true;
  }
  return h;
}

// The canvas the line lies on: its zoom (content units per view unit) and
// background; 1 and white without one.
struct CanvasView {
  float zoom = 1;
  RColorRGBA background{255, 255, 255, 255};
};

CanvasView CanvasLook(const RGUIVevoMapConnection* c) {
  CanvasView look;
  RGUIVevoMapEditor* editor = c->GetEditor();
  if (!editor || !IsControlAlive(editor, RGUIVevoMapEditor::kType)) return look;
  if (const RGUIPanel* canvas = editor->GetCanvas()) {
    look.zoom = canvas->GetZoomValue();
    look.background = canvas->GetBackgroundColor();
  }
  return look;
}

float CanvasZoom(const RGUIVevoMapConnection* c) { return CanvasLook(c).zoom; }

// The zoom the handles were last placed for.
float gPlacedZoom = 0;

constexpr int kResetLineCommand = 6077;

}  // namespace

void RVevoMapConnectionPaths::SetType(RGUIVevoMapConnection* c, int type) {
  // Setting the type it already has does nothing, not even a redraw, so a caller that changed
  // other fields must invalidate the line itself.
  if (!c || c->type == type) return;
  c->type = type;
  c->InvalidateAll(false);
}

void RVevoMapConnectionPaths::CopyStyle(RGUIVevoMapConnection* target,
                                        const RGUIVevoMapConnection* source) {
  if (!target || !source || target == source) return;
  ApplyStyle(target, StyleOf(*source));
}

// Walks down from the node with the style copied out of the source first, so the source may itself
// be one of the lines that get restyled. Each stack entry carries the style for the lines directly
// below its node, which gives siblings the same width. No visited list is kept, so the nodes must
// form a tree.
void RVevoMapConnectionPaths::ApplyLineStyleToSubtree(RGUIVevoMapNode* node,
                                                      const RGUIVevoMapConnection* source,
                                                      bool recursive, bool userSet) {
  if (!node || !source) return;
  // An explicit stack: a map may be nested far deeper than the call stack.
  struct Step {
    RGUIVevoMapNode* node;
    LineStyle style;
    bool userSet;
  };
  std::vector<Step> stack{{node, StyleOf(*source), userSet}};
  while (!stack.empty()) {
    Step step = std::move(stack.back());
    stack.pop_back();
    // The width is clamped before the subtraction and again after it, so a width outside the range
    // can't carry its excess down the levels. Starting from 10, the levels get 10, 7 and 4 as long
    // as the clamp leaves those values alone.
    LineStyle below = step.style;
    // A tapering line thins by 3 a level.
    if (below.style == 9) below.fLineWidth = ClampedWidth(ClampedWidth(below.fLineWidth) - 3);
    for (const auto& [index, line] : step.node->connections) {
      if (!line) continue;
      ApplyStyle(line, step.style);
      // Only the lines of the starting node take the caller's flag; the entries pushed below carry
      // false.
      line->bUserSet = step.userSet;
      if (!recursive) continue;
      // Connections and subnodes share their index, so the subnode is looked up by the line's key.
      // The line's own target stands in when the map has no such entry, and the branch ends if
      // that is null too.
      const auto sub = step.node->subNodes.find(index);
      RGUIVevoMapNode* next = sub != step.node->subNodes.end() ? sub->second : line->target;
      if (next) stack.push_back({next, below, false});
    }
  }
}

void RVevoMapConnectionPaths::SetLineShapeForLayout(RGUIVevoMapConnection* c, int layoutType,
                                                    int direction) {
  if (!c) return;
  const int shape = RVevoMapLayout::LayoutLineShape(layoutType);
  // Stays 0 for a direction outside 1 to 6. Directions 1, 2 and 5 give side 5, and 3, 4 and 6 give
  // side 6; the list family swaps the two. Direction 1 thus gives 5 normally and 6 in a list
  // layout.
  int childSide = 0;
  if (direction == 1 || direction == 2 || direction == 5)
    childSide = RVevoMapLayout::IsListFamily(layoutType) ? 6 : 5;
  else if (direction == 3 || direction == 4 || direction == 6)
    childSide = RVevoMapLayout::IsListFamily(layoutType) ? 5 : 6;
  c->eLayoutType = layoutType;
  // Layout type 0 keeps the line's present shape and clears the parent side, yet the child side
  // still follows the direction.
  if (layoutType != 0) SetType(c, shape);
  c->epParent = layoutType == 0 ? 0 : direction;
  c->epChild = childSide;
  c->eLayoutDirection = direction;
  // The theme comes after the assignments above, so whatever it sets wins over them.
  RThemeLevelStyle::ApplyThemeLineStyle(c, -1);
  c->Invalidate();
}

RGUIVevoMapConnection* RVevoMapConnectionPaths::CreateCrossLink(RGUIVevoMapEditor* editor,
                                                                RGUIVevoMapNode* origin,
                                                                RGUIVevoMapNode* target,
                                                                bool selectOrigin) {
  // All checks come before the allocation, so a refused link leaves nothing to undo.
  if (!editor || !origin || !target || origin == target ||
      !IsControlAlive(origin, kNodeType) || !IsControlAlive(target, kNodeType))
    return nullptr;
  auto* link = new RGUIVevoMapConnection(true);
  link->origin = origin;
  link->target = target;
  // The label, made on first use, takes the editor's format options then.
  link->SetEditor(origin->GetEditor() ? origin->GetEditor() : editor);
  link->bIsCrossLink = true;
  origin->AddCrossLink(link);

  // The look is taken from the first match: the editor's default line if it is highlighted, then
  // the origin's parent line, then the target's. Without a source the link keeps the look it was
  // constructed with.
  const RGUIVevoMapConnection* source = nullptr;
  if (editor->defaultConnection && editor->defaultConnection->bHighlighted)
    source = editor->defaultConnection.get();
  else if (origin->GetParentNode())
    source = origin->GetParentConnection();
  else if (target->GetParentNode())
    source = target->GetParentConnection();
  if (source) CopyStyle(link, source);

  target->InvalidateAll(false);
  target->Deselect();
  // Only a selection on the target is dropped here; another selected node stays the editor's
  // selected one unless the origin is selected next.
  if (editor->pSelectedNode == target) editor->pSelectedNode = nullptr;
  // Selecting only marks the node: the editor is told which one it is.
  if (selectOrigin) {
    origin->Select();
    editor->pSelectedNode = origin;
  }
  editor->SetModified(true);
  // A disabled editor gets no creation step, but it is marked modified all the same.
  if (editor->IsEnabled()) editor->AddCreated(link, 0, 7046, nullptr, nullptr, false);
  return link;
}

// Only handles that show get a rectangle, so the list holds none, two, three or four entries and a
// position in it is not a handle index.
std::vector<RRectF> RVevoMapConnectionPaths::GetPathHandleRects(RGUIVevoMapConnection* c,
                                                                float zoom) {
  std::vector<RRectF> rects;
  if (!c) return rects;
  // Multiplying by the zoom makes the size constant on screen. At a DPI scale of 1 and a zoom of
  // 2, a handle spans 90 content units.
  const float h = DpiScaleX(45) * zoom;
  // Origin and target first, then the bends.
  const HandlePoints points = HandlePointsOf(c);
  for (int index : {RVevoMapPathHandles::kOrigin, RVevoMapPathHandles::kTarget,
                    RVevoMapPathHandles::kFirstBend, RVevoMapPathHandles::kSecondBend}) {
    if (!points.shown[index]) continue;
    // The line's position is added here, which puts the result in the frame of the line's parent.
    // PlacePathHandles leaves it out because its sprites live in the line's own frame.
    const float x = c->iRelativeX + points.at[index].x, y = c->iRelativeY + points.at[index].y;
    // The order is top, left, bottom, right. A handle of size 90 at x 100 and y 40 gives -5, 55,
    // 85, 145.
    rects.push_back({y - h / 2, x - h / 2, y + h / 2, x + h / 2});
  }
  return rects;
}

// The sum of the three channels runs from 0 to 765 and picks a guide colour that stands out. Black
// (0) gets light grey, a middle grey of 128 (384) gets pale cyan, and white (765) gets dark grey.
// Alpha is ignored.
RColorRGBA RVevoMapConnectionPaths::GetTangentLineColor(const RColorRGBA& background) {
  const int sum = background.r + background.g + background.b;
  if (sum < 256) return {220, 220, 220, 255};
  if (sum <= 512) return {150, 255, 255, 255};
  return {100, 100, 100, 255};
}

void RVevoMapConnectionPaths::PlacePathHandles(RGUIVevoMapConnection* c) {
  if (!c) return;
  // Cleared before the owner check, so a line that does not own the handles drops the request
  // instead of repeating it at each tick.
  c->bPlaceHandles = false;
  if (RVevoMapPathHandles::GetOwner() != c) return;
  const CanvasView view = CanvasLook(c);
  const float zoom = view.zoom;
  // One remembered zoom is enough because the handles have one owner at a time; Tick compares the
  // canvas against it.
  gPlacedZoom = zoom;
  const float h = DpiScaleX(45) * zoom;
  const HandlePoints points = HandlePointsOf(c);
  for (int i = 0; i < RVevoMapPathHandles::kHandleCount; ++i) {
    RSprite* handle = RVevoMapPathHandles::GetHandle(i);
    if (!handle) continue;
    const RPointF q = points.at[i];
    handle->SetRect({q.y - h / 2, q.x - h / 2, q.y + h / 2, q.x + h / 2});
    handle->SetVisible(points.shown[i]);
  }
  // A curve's guide lines run from each end to its bend control.
  const bool curve = c->type == 0 && points.shown[RVevoMapPathHandles::kFirstBend];
  for (int g = 0; g < 2; ++g) {
    RSpritePathAdvance* guide = RVevoMapPathHandles::GetGuide(g);
    if (!guide) continue;
    // Emptied before the curve test, so a line that has just stopped being a curve keeps no old
    // guides.
    guide->ClearPath(true);
    if (!curve) continue;
    const int end = g == 0 ? RVevoMapPathHandles::kOrigin : RVevoMapPathHandles::kTarget;
    const int bend = g == 0 ? RVevoMapPathHandles::kFirstBend : RVevoMapPathHandles::kSecondBend;
    guide->AddLine(points.at[end], points.at[bend]);
    // The guide is never thicker than the line. For a line of width 10, a zoom of 1 gives 4 and a
    // zoom of 3 gives 10.
    guide->SetLineWidth(std::min(c->fLineWidth, 4 * zoom));
    guide->fLineWidthS = guide->fLineWidthE = -1.0f;
    guide->ptDashedLineSpec = {6 * zoom, 6 * zoom};
    guide->SetLineColor(GetTangentLineColor(view.background));
    guide->MarkRebuild();
  }
}

void RVevoMapConnectionPaths::DrawPathHandles(RGUIVevoMapConnection* c, RRectF& rect,
                                              float scale) {
  // The handle sprites are shared between lines, so a line that is not the owner must not draw
  // them.
  if (!c || !c->bHighlighted || !c->bPathEditMode || RVevoMapPathHandles::GetOwner() != c)
    return;
  // The sprites were placed relative to the line, so they are drawn against the line's own
  // rectangle and not the one passed in.
  const RRectF own = ControlRectIn(*c, rect, scale);
  auto draw = [&](RSprite* sprite) {
    if (sprite) sprite->Draw(own, scale);
  };
  using H = RVevoMapPathHandles;
  switch (c->type) {
    case 0:
      draw(H::GetGuide(0));
      draw(H::GetGuide(1));
      draw(H::GetHandle(H::kFirstBend));
      draw(H::GetHandle(H::kSecondBend));
      break;
    case 2:
      draw(H::GetHandle(H::kFirstBend));
      break;
    case 3:
      draw(H::GetHandle(H::kFirstBend));
      draw(H::GetHandle(H::kSecondBend));
      break;
    default:
      break;
  }
  // The end handles come last and so lie on top where they overlap a bend or a guide.
  draw(H::GetHandle(H::kOrigin));
  draw(H::GetHandle(H::kTarget));
}

bool RVevoMapConnectionPaths::Tick(RGUIVevoMapConnection* c) {
  // The qualified name calls the base class version directly. Virtual dispatch would loop if an
  // override of Tick forwarded to this method.
  const bool result = c->RGUIControl::Tick();
  c->TickChildren();
  // The handles keep their screen size: a zoom since they were placed
  // places them again.
  if (c->bPathEditMode && RVevoMapPathHandles::GetOwner() == c &&
      CanvasZoom(c) != gPlacedZoom)
    c->bPlaceHandles = true;
  // Placing clears the flag, so each request is served once, whether it came from the zoom check
  // or from SetPathEditMode.
  if (c->bPlaceHandles) PlacePathHandles(c);
  return result;
}

void RVevoMapConnectionPaths::GetConnectionButtonRects(RPointF p, float editorWidth,
                                                       float editorHeight, RRectF rects[5]) {
  // The buttons reach at most 69 units from their centre before DPI scaling, so a margin of 70
  // keeps them all inside an editor that is at least 140 wide and high.
  const float m = DpiScaleY(70);
  // The lower bound is applied last and wins in a small editor. At a DPI scale of 1, x 790 in a
  // width of 800 becomes 730, while a width of 100 always gives 70.
  p.x = std::max(m, std::min(p.x, editorWidth - m));
  p.y = std::max(m, std::min(p.y, editorHeight - m));
  auto box = [](float x, float y, float size) { return RRectF{y, x, y + size, x + size}; };
  // This is about 63.7 units, so the two left buttons of size 46 run from 63.7 to 17.7 left of the
  // centre, nearly mirroring the right one at 17 to 63.
  const float side = DpiScaleY(10 + 23 + 46.0f * 2 / 3);
  rects[0] = box(p.x - DpiScaleY(30), p.y - DpiScaleY(30), DpiScaleY(60));
  rects[1] = box(p.x + DpiScaleY(20), p.y - DpiScaleY(60), DpiScaleY(40));
  rects[2] = box(p.x - side, p.y - side, DpiScaleY(46));
  rects[3] = box(p.x - side, p.y + DpiScaleY(23), DpiScaleY(46));
  rects[4] = box(p.x + DpiScaleY(40 - 23), p.y + DpiScaleY(23), DpiScaleY(46));
}

// Places only: whether the buttons show is the line panel's choice
// (ShowConnectionToolBar), which a relayout must not undo.
void RVevoMapConnectionPaths::PlaceConnectionButtons(RGUIVevoMapEditor* editor) {
  if (!editor || !editor->bInteractive) return;
  RGUIVevoMapConnection* c = editor->pSelectedConnection;
  // The middle point comes from the path state, so the buttons stay where they are until the
  // selected line has one.
  if (!c || !IsControlAlive(c, RGUIVevoMapConnection::kType) || !c->pathState) return;
  // The line's middle on screen, then in the editor.
  const RRectF lineScreen = c->GetScreenRect(true, false);
  const float scale = c->fScreenScale;
  const RRectF editorScreen = editor->GetScreenRect(true, false);
  const RPointF mid = c->pathState->ptMiddle;
  // The middle is scaled from the line's frame to the screen, then shifted into the editor. With
  // the line at 300, a middle of 50, a scale of 2 and the editor at 100, x is 300 + 100 - 100 =
  // 300.
  const RPointF p{lineScreen.left + mid.x * scale - editorScreen.left,
                  lineScreen.top + mid.y * scale - editorScreen.top};
  RRectF rects[5];
  GetConnectionButtonRects(p, editor->iWidth, editor->iHeight, rects);
  const float m = DpiScaleY(70);
  // GetConnectionButtonRects clamps its own copy of the point, so the clamp is repeated here. Both
  // must use the same margin, or the buttons would start away from the centre of their ring.
  const RPointF kept{std::max(m, std::min(p.x, editor->iWidth - m)),
                     std::max(m, std::min(p.y, editor->iHeight - m))};
  ForEachConnectionButton(editor, [&](RGUIButton* button, int k) {
    const RRectF& r = rects[k];
    const float size = r.right - r.left;
    button->SetSize(size, size);
    // The first button sits on the line's middle and is put there at once; the other four slide
    // out from that point.
    if (k == 0) {
      button->SetPosition(r.left, r.top);
      return;
    }
    // Already there or on its way: a relayout that did not move the line
    // does not send it back to the middle.
    if (button->GetTargetX() == r.left && button->GetTargetY() == r.top) return;
    button->SetPosition(kept.x - size / 2, kept.y - size / 2);
    button->AnimateToPosition(r.left, r.top);
  });
}

void RVevoMapConnectionPaths::HideConnectionToolBar(RGUIVevoMapEditor* editor) {
  if (!editor) return;
  ForEachConnectionButton(editor, [](RGUIButton* button, int) { button->SetHidden(true); });
}

void RVevoMapConnectionPaths::OfferPathReset(RGUIVevoMapConnection* c) {
  if (!c) return;
  RLang& lang = RLang::GetInstance();
  ShowActionBarWithButton(lang.Translate(u"Click to reset the line.", u""),
                          lang.Translate(u"Reset", u""), kResetLineCommand, c, 5000, true, 0,
                          false, 0);
}

void RVevoMapConnectionPaths::SetPathEditMode(RGUIVevoMapConnection* c, bool on,
                                              bool offerReset) {
  if (!c) return;
  // Asking for the mode a line already has changes nothing, except that switching it on again
  // gives the line activation once more.
  if (on == c->bPathEditMode) {
    if (on) c->SetActivated(true, nullptr, true, true);
    return;
  }
  c->bPathEditMode = on;
  // Must come before the reset offer below, which is an action bar itself and would otherwise be
  // closed at once.
  CloseAllActionBars();
  if (on) {
    // Placing is refused to a line that does not own the handles, so they are prepared here and
    // the flag leaves the placing to the next Tick.
    RVevoMapPathHandles::Prepare(c);
    c->bPlaceHandles = true;
    // One moved end or one adjusted middle point is enough to make the reset worth offering.
    const bool adjusted = c->ptUserAdjustedOrigin != RPointF{} ||
                          c->ptUserAdjustedTarget != RPointF{} ||
                          !c->vecUserAdjustedMidPts.empty();
    if (offerReset && adjusted) OfferPathReset(c);
  } else {
    RVevoMapPathHandles::Release(c);
    // Withdraws a pending request, so the next Tick does no placing for a line that has left the
    // mode.
    c->bPlaceHandles = false;
  }
  RVevoMapPathHandles::ClearDrag();
  c->InvalidateAll(false);
  if (on) c->SetActivated(true, nullptr, true, true);
}
