// The line operations beside the path itself: line styles and shapes,
// cross-link creation, and the places of the path handles and connection
// buttons.
#include <algorithm>
#include <cmath>
#include <utility>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpritePathAdvance.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapLayout.h"

namespace {

constexpr int kNodeType = 28;
constexpr int kButtonType = 3;

// What CopyStyle carries from one line to another.
struct LineStyle {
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

float ClampedWidth(float width) {
  return RGUIVevoMapConnection::ClampWidth(std::isfinite(width) ? width : 4.0f);
}

void ApplyStyle(RGUIVevoMapConnection* c, const LineStyle& s) {
  RVevoMapConnectionPaths::SetType(c, s.type);
  c->eShapeOrigin = s.eShapeOrigin;
  c->eShapeTarget = s.eShapeTarget;
  c->style = s.style;
  c->cColor = s.cColor;
  c->fLineWidth = ClampedWidth(s.fLineWidth);
  c->InvalidateAll(false);
}

// The map theme's line shape, colour and width for the level of the line's
// target; a line the user styled keeps its own, and level 0 has no line.
void ApplyThemeLineStyle(RGUIVevoMapConnection* c) {
  if (c->bUserSet || !c->pEditor || !c->target || !IsControlAlive(c->target, kNodeType)) return;
  const int level = c->target->GetDepth();
  if (level <= 0) return;
  const ThemeLevelStyle& theme = c->pEditor->themeStyle;
  int32_t type = c->type;
  GetPerLevelLineType(theme, type, level);
  RVevoMapConnectionPaths::SetType(c, type);
  GetPerLevelLineColor(theme, c->cColor, level);
  float width = c->fLineWidth;
  GetPerLevelLineWidth(theme, width, level);
  c->fLineWidth = ClampedWidth(width);
}

// The editor's buttons of one command id, when the screen made them.
template <typename F>
void ForEachConnectionButton(RGUIVevoMapEditor* editor, F&& f) {
  for (int i = 0; i < editor->GetChildCount(); ++i) {
    RGUIControl* child = editor->GetChild(i);
    if (!child || child->ctControlType != kButtonType) continue;
    const int id = static_cast<RGUIButton*>(child)->iCommandId;
    for (int k = 0; k < 5; ++k) {
      if (RVevoMapConnectionPaths::kButtonIds[k] == id) f(static_cast<RGUIButton*>(child), k);
    }
  }
}

}  // namespace

void RVevoMapConnectionPaths::SetType(RGUIVevoMapConnection* c, int type) {
  if (!c || c->type == type) return;
  c->type = type;
  c->InvalidateAll(false);
}

void RVevoMapConnectionPaths::CopyStyle(RGUIVevoMapConnection* target,
                                        const RGUIVevoMapConnection* source) {
  if (!target || !source || target == source) return;
  ApplyStyle(target, StyleOf(*source));
}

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
    LineStyle below = step.style;
    // A tapering line thins by 3 a level.
    if (below.style == 9) below.fLineWidth = ClampedWidth(ClampedWidth(below.fLineWidth) - 3);
    for (const auto& [index, line] : step.node->connections) {
      if (!line) continue;
      ApplyStyle(line, step.style);
      line->bUserSet = step.userSet;
      if (!recursive) continue;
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
  int childSide = 0;
  if (direction == 1 || direction == 2 || direction == 5)
    childSide = RVevoMapLayout::IsListFamily(layoutType) ? 6 : 5;
  else if (direction == 3 || direction == 4 || direction == 6)
    childSide = RVevoMapLayout::IsListFamily(layoutType) ? 5 : 6;
  c->eLayoutType = layoutType;
  if (layoutType != 0) SetType(c, shape);
  c->epParent = layoutType == 0 ? 0 : direction;
  c->epChild = childSide;
  c->eLayoutDirection = direction;
  ApplyThemeLineStyle(c);
  c->Invalidate();
}

RGUIVevoMapConnection* RVevoMapConnectionPaths::CreateCrossLink(RGUIVevoMapEditor* editor,
                                                                RGUIVevoMapNode* origin,
                                                                RGUIVevoMapNode* target,
                                                                bool selectOrigin) {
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
  if (editor->pSelectedNode == target) editor->pSelectedNode = nullptr;
  // Selecting only marks the node: the editor is told which one it is.
  if (selectOrigin) {
    origin->Select();
    editor->pSelectedNode = origin;
  }
  editor->SetModified(true);
  if (editor->IsEnabled()) editor->AddCreated(link, 0, 7046, nullptr, nullptr, false);
  return link;
}

std::vector<RRectF> RVevoMapConnectionPaths::GetPathHandleRects(RGUIVevoMapConnection* c,
                                                                float zoom) {
  std::vector<RRectF> rects;
  if (!c || !c->bHighlighted || !c->bPathEditMode || c->pathPoints.size() < 2) return rects;
  const float h = DpiScaleX(45) * zoom;
  const std::vector<RPointF>& p = c->pathPoints;
  auto add = [&](const RPointF& q) {
    const float x = c->iRelativeX + q.x, y = c->iRelativeY + q.y;
    rects.push_back({y - h / 2, x - h / 2, y + h / 2, x + h / 2});
  };
  add(p.front());
  add(p.back());
  if ((c->type == 0 || c->type == 3) && p.size() >= 4) {
    add(p[1]);
    add(p[2]);
  } else if (c->type == 2 && p.size() >= 3) {
    add(p[1]);
  }
  return rects;
}

RColorRGBA RVevoMapConnectionPaths::GetTangentLineColor(const RColorRGBA& background) {
  const int sum = background.r + background.g + background.b;
  if (sum < 256) return {220, 220, 220, 255};
  if (sum <= 512) return {150, 255, 255, 255};
  return {100, 100, 100, 255};
}

// The editor screen makes no path handles yet: their places are
// GetPathHandleRects.
void RVevoMapConnectionPaths::PlacePathHandles(RGUIVevoMapConnection* /*connection*/) {}

void RVevoMapConnectionPaths::GetConnectionButtonRects(RPointF p, float editorWidth,
                                                       float editorHeight, RRectF rects[5]) {
  const float m = DpiScaleY(70);
  p.x = std::max(m, std::min(p.x, editorWidth - m));
  p.y = std::max(m, std::min(p.y, editorHeight - m));
  auto box = [](float x, float y, float size) { return RRectF{y, x, y + size, x + size}; };
  const float side = DpiScaleY(10 + 23 + 46.0f * 2 / 3);
  rects[0] = box(p.x - DpiScaleY(30), p.y - DpiScaleY(30), DpiScaleY(60));
  rects[1] = box(p.x + DpiScaleY(20), p.y - DpiScaleY(60), DpiScaleY(40));
  rects[2] = box(p.x - side, p.y - side, DpiScaleY(46));
  rects[3] = box(p.x - side, p.y + DpiScaleY(23), DpiScaleY(46));
  rects[4] = box(p.x + DpiScaleY(40 - 23), p.y + DpiScaleY(23), DpiScaleY(46));
}

void RVevoMapConnectionPaths::PlaceConnectionButtons(RGUIVevoMapEditor* editor) {
  if (!editor || !editor->bInteractive) return;
  RGUIVevoMapConnection* c = editor->pSelectedConnection;
  if (!c || !IsControlAlive(c, RGUIVevoMapConnection::kType) || !c->pathState) return;
  // The line's middle on screen, then in the editor.
  const RRectF lineScreen = c->GetScreenRect(true, false);
  const float scale = c->fScreenScale;
  const RRectF editorScreen = editor->GetScreenRect(true, false);
  const RPointF mid = c->pathState->ptMiddle;
  const RPointF p{lineScreen.left + mid.x * scale - editorScreen.left,
                  lineScreen.top + mid.y * scale - editorScreen.top};
  RRectF rects[5];
  GetConnectionButtonRects(p, editor->iWidth, editor->iHeight, rects);
  const float m = DpiScaleY(70);
  const RPointF kept{std::max(m, std::min(p.x, editor->iWidth - m)),
                     std::max(m, std::min(p.y, editor->iHeight - m))};
  ForEachConnectionButton(editor, [&](RGUIButton* button, int k) {
    const RRectF& r = rects[k];
    const float size = r.right - r.left;
    button->SetSize(size, size);
    button->SetHidden(false);
    if (k == 0) {
      button->SetPosition(r.left, r.top);
      return;
    }
    button->SetPosition(kept.x - size / 2, kept.y - size / 2);
    button->AnimateToPosition(r.left, r.top);
  });
}

void RVevoMapConnectionPaths::HideConnectionToolBar(RGUIVevoMapEditor* editor) {
  if (!editor) return;
  ForEachConnectionButton(editor, [](RGUIButton* button, int) { button->SetHidden(true); });
}

// Least form until path editing is built: the mark alone.
void RVevoMapConnectionPaths::SetPathEditMode(RGUIVevoMapConnection* connection, bool on,
                                              bool /*option*/) {
  if (!connection) return;
  connection->bPathEditMode = on;
  connection->Invalidate();
}
