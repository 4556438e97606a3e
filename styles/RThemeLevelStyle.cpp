// ApplyThemeLevelStyle: one node's share of the theme (colours, shape, the
// line into it, title height, text colours, title fonts), and its branch
// in the order a recursive walk would take, on an explicit stack.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RTextChangeInfo.h"
#include "styles/RThemeLevelStyle.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/ThemeLevelStyle.h"

namespace {

constexpr int kMultilineTextType = 42;
constexpr int kSpreadSheetType = 92;
constexpr int kTitleSignificance = 1;

bool IsLiveNode(const RGUIVevoMapNode* node) {
  return node && IsControlAlive(node, RGUIVevoMapNode::kType);
}

RGUIVevoMapEditor* LiveEditor(const RGUIVevoMapNode* node) {
  RGUIVevoMapEditor* editor = node->GetEditor();
  return editor && IsControlAlive(editor, RGUIVevoMapEditor::kType) ? editor : nullptr;
}

// The entry of a non-empty list for a level: the last one past its end.
template <typename T>
T LevelEntry(const std::vector<T>& list, int level) {
  const size_t at = static_cast<size_t>(std::max(level, 0));
  return list[std::min(at, list.size() - 1)];
}

RGUIVevoMapNode* PreviousSibling(const RGUIVevoMapNode* node) {
  const int index = RThemeLevelStyle::GetSubNodeIndex(node);
  if (index <= 0) return nullptr;
  RGUIVevoMapNode* sibling = node->GetParentNode()->GetSubNode(index - 1);
  return IsLiveNode(sibling) ? sibling : nullptr;
}

RColorRGBA CanvasBackground(const RGUIVevoMapNode* node) {
  RGUIVevoMapEditor* editor = LiveEditor(node);
  RGUIPanel* canvas = editor ? editor->GetCanvas() : nullptr;
  return canvas ? canvas->GetBackgroundColor() : RColorRGBA(255, 255, 255, 255);
}

// A text takes the theme's colour unless the user chose one; force also
// forgets that the user did.
void Recolour(RGUIControl* text, const RColorRGBA& colour, bool force) {
  const uint64_t changes = text->GetUserChanges();
  if (changes & kChangeTextColor) {
    if (!force) return;
    text->SetUserChanges(changes & ~kChangeTextColor);
  }
  text->SetTextColor(colour);
  text->Invalidate();
}

// The user-change rule for a title font flag without a setter of its own.
void SetTitleFlag(RGUIControl* title, uint64_t bit, bool value, bool force,
                  void (RGUIControl::*set)(bool)) {
  const uint64_t changes = title->GetUserChanges();
  if (changes & bit) {
    if (!force) return;
    title->SetUserChanges(changes & ~bit);
  }
  (title->*set)(value);
}

bool UserSetTitleHeight(const RGUIVevoMapNode* node) {
  const RGUIControl* title = node->GetNodeTitleControl();
  return title && (title->GetUserChanges() & kChangeTextHeight);
}

// A node of the walk with its level.
struct Step {
  RGUIVevoMapNode* node;
  int level;
};

}  // namespace

void RThemeLevelStyle::ApplyThemeLevelStyle(RGUIVevoMapNode* node, int level, bool recurse,
                                            bool force) {
  if (!IsLiveNode(node)) return;
  RGUIVevoMapEditor* editor = LiveEditor(node);
  if (!editor) return;
  const ThemeLevelStyle& theme = editor->themeStyle;
  const int themeId = editor->mapTheme;
  std::vector<Step> stack{{node, level < 0 ? node->GetDepth() : level}};
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    RGUIVevoMapNode* n = step.node;
    if (!IsLiveNode(n) || LiveEditor(n) != editor) continue;
    const int at = step.level;
    if (force) {
      n->bForceShape = false;
      n->bForceColor = false;
    }
    if (!n->bForceColor && at >= 0 && (!theme.vecFillColor.empty() || !theme.vecFrameColor.empty())) {
      RColorRGBA fill = n->cBackgroundColor;
      RColorRGBA frame = n->cFrameColor;
      if (!theme.vecFillColor.empty()) fill = LevelEntry(theme.vecFillColor, at);
      if (!theme.vecFrameColor.empty()) frame = LevelEntry(theme.vecFrameColor, at);
      fill = MultiplyColors(fill, theme.cFrameTint);
      frame = MultiplyColors(frame, theme.cFrameTint);
      n->SetBackgroundColor(fill);
      n->cFrameColor = frame;
      // Fill, frame and shadow sprites take the colours (the shadow the
      // theme's).
      n->SetFrameColor();
      n->Invalidate();
    }
    if (!n->bForceShape && !theme.vecNodeShape.empty()) {
      const int shape = LevelEntry(theme.vecNodeShape, at);
      float aspect = 0.0f;
      if (!theme.vecShapeAspectRatio.empty()) {
        aspect = at >= 0 && static_cast<size_t>(at) < theme.vecShapeAspectRatio.size()
                     ? theme.vecShapeAspectRatio[static_cast<size_t>(at)]
                     : n->fNodeShapeAspectRatio;
      }
      if (shape != n->nsNodeShape) {
        n->BuildFrameSprites(shape, aspect, n->bShowShadow, n->bShowFrame, false, false, false);
        // The contents sit inside the shape's inset: place them for the new one.
        n->LayoutContent(false, false);
      }
    }
    ApplyNodeLine(n, at, themeId, theme);
    // Title text height: the previous sibling's, else the level's. A height
    // the title has already is not set again (unless force is to forget the
    // user's mark): setting it would also rewrite the node's default title
    // height, which the undo records of moves and schemas do not hold.
    const float own = GetNodeTitleTextHeight(n);
    float height = own;
    if (RGUIVevoMapNode* previous = PreviousSibling(n))
      height = GetNodeTitleTextHeight(previous);
    else if (!theme.vecTitleTextHeight.empty())
      height = LevelEntry(theme.vecTitleTextHeight, at);
    if (height != own || (force && UserSetTitleHeight(n)))
      SetTitleTextHeight(n, height, !force, force);
    if (!n->bForceColor) ApplyNodeTextColors(n, at, theme, force);
    ApplyNodeTitleStyles(n, at, theme, force);
    if (!recurse) continue;
    // Pushed last to first: the sub-nodes come off in index order, each
    // with its branch before the next.
    for (auto it = n->subNodes.rbegin(); it != n->subNodes.rend(); ++it) {
      if (it->second) stack.push_back({it->second, at + 1});
    }
  }
}

void RThemeLevelStyle::ApplyNodeTextColors(RGUIVevoMapNode* node, int level,
                                           const ThemeLevelStyle& theme, bool force) {
  const RGUIVevoMapNode* parent = node->GetParentNode();
  const bool filled =
      theme.bFilledNodes && node->nsNodeShape > 0 &&
      (node->eSubNodeLayout < 5 || !parent || parent->eSubNodeLayout < 5 || node->bForceShape);
  RColorRGBA title;
  RColorRGBA body;
  const RGUIVevoMapNode* previous = theme.vecTextColor.empty() ? PreviousSibling(node) : nullptr;
  if (previous) {
    title = GetNodeTitleTextColor(previous);
    body = GetNodeBodyTextColor(previous);
  } else {
    GetLevelTextColors(theme, CanvasBackground(node), title, body, level, filled);
  }
  RGUIControl* titleText = nullptr;
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIControl* item = node->GetChild(i);
    if (!IsControlAlive(item, RGUIVevoMapNodeChild::kType)) continue;
    RGUIControl* content = static_cast<RGUIVevoMapNodeChild*>(item)->GetContent();
    if (!content) continue;
    if (!titleText && content->ctControlType == kMultilineTextType &&
        content->GetSignificance() == kTitleSignificance) {
      titleText = content;
      Recolour(content, title, force);
    } else if (content->ctControlType != kSpreadSheetType) {
      Recolour(content, body, force);
    }
  }
}

void RThemeLevelStyle::ApplyNodeTitleStyles(RGUIVevoMapNode* node, int level,
                                            const ThemeLevelStyle& theme, bool force) {
  RGUIVevoMapNode* previous = PreviousSibling(node);
  const RGUIControl* previousTitle = previous ? previous->GetNodeTitleControl() : nullptr;
  if (previousTitle) {
    RGUIControl* title = node->GetNodeTitleControl();
    if (!title) return;
    SetTitleBold(node, previousTitle->GetBold(), !force, force);
    SetTitleItalic(node, previousTitle->GetItalic(), !force, force);
    SetTitleFlag(title, kChangeUnderline, previousTitle->GetUnderline(), force,
                 &RGUIControl::SetUnderline);
    SetTitleFlag(title, kChangeStrikeOut, previousTitle->GetStrikeOut(), force,
                 &RGUIControl::SetStrikeOut);
    return;
  }
  if (!theme.vecTitleBold.empty()) SetTitleBold(node, LevelEntry(theme.vecTitleBold, level), !force, force);
  if (!theme.vecTitleItalic.empty())
    SetTitleItalic(node, LevelEntry(theme.vecTitleItalic, level), !force, force);
  if (!theme.vecTitleFont.empty())
    SetTitleFont(node, LevelEntry(theme.vecTitleFont, level), !force, force);
}
