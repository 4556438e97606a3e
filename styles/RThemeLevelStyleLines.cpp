// The theme's lines: the line into a node as its level's style gives it
// (with the previous sibling's line where the theme says nothing), one
// line by its target's level, and the tapering of the lines above a node.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "styles/RThemeLevelStyle.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/ThemeLevelStyle.h"

namespace {

constexpr int kTaperedTheme = 24;
// From this many levels below a node on, its line is as wide as a line gets.
constexpr int kTaperLevels = 5;

bool IsLiveNode(const RGUIVevoMapNode* node) {
  return node && IsControlAlive(node, RGUIVevoMapNode::kType);
}

bool IsLiveLine(const RGUIVevoMapConnection* line) {
  return line && IsControlAlive(line, RGUIVevoMapConnection::kType);
}

RGUIVevoMapEditor* LiveEditor(const RGUIVevoMapNode* node) {
  RGUIVevoMapEditor* editor = node->GetEditor();
  return editor && IsControlAlive(editor, RGUIVevoMapEditor::kType) ? editor : nullptr;
}

template <typename T>
T LevelEntry(const std::vector<T>& list, int level) {
  const size_t at = static_cast<size_t>(std::max(level, 0));
  return list[std::min(at, list.size() - 1)];
}

int Sum(const RColorRGBA& c) { return c.r + c.g + c.b; }

// The line into the sub-node at index of parent, when it is a live line.
RGUIVevoMapConnection* LineAt(const RGUIVevoMapNode* parent, int index) {
  const auto found = parent->connections.find(index);
  if (found == parent->connections.end()) return nullptr;
  return IsLiveLine(found->second) ? found->second : nullptr;
}

// The number of levels below the node, counted no further than the taper
// needs, so that a node high in a big map does not walk its whole branch.
int LevelsBelow(const RGUIVevoMapNode* node) {
  std::vector<const RGUIVevoMapNode*> level{node};
  std::vector<const RGUIVevoMapNode*> next;
  int below = 0;
  while (below < kTaperLevels) {
    next.clear();
    for (const RGUIVevoMapNode* n : level) {
      for (const auto& [index, sub] : n->subNodes)
        if (IsLiveNode(sub)) next.push_back(sub);
    }
    if (next.empty()) break;
    ++below;
    level.swap(next);
  }
  return below;
}

// The label's text colour from the node's fill and frame, made to stand out
// against the canvas.
RColorRGBA LabelColour(const RGUIVevoMapNode* node, const RColorRGBA& background) {
  RColorRGBA l = MultiplyColors(node->cBackgroundColor, node->cFrameColor);
  if (Sum(background) <= 384) {
    if (Sum(l) < 256)
      l = l.Lighten(0.7f);
    else if (Sum(l) <= 384)
      l = l.Lighten(0.5f);
  } else {
    if (Sum(l) > 512)
      l = l.Darken(0.7f);
    else if (Sum(l) > 384)
      l = l.Darken(0.5f);
  }
  return l;
}

}  // namespace

void RThemeLevelStyle::ApplyNodeLine(RGUIVevoMapNode* node, int level, int themeId,
                                     const ThemeLevelStyle& theme) {
  RGUIVevoMapNode* parent = node->GetParentNode();
  if (level <= 0 || !IsLiveNode(parent)) return;
  const int index = GetSubNodeIndex(node);
  RGUIVevoMapConnection* line = index >= 0 ? LineAt(parent, index) : nullptr;
  if (!line) return;
  const int at = level - 1;
  RGUIVevoMapConnection* previous = index > 0 ? LineAt(parent, index - 1) : nullptr;
  if (!theme.vecLineType.empty()) {
    line->type = LevelEntry(theme.vecLineType, at);
    line->Invalidate();
  } else if (previous) {
    line->type = previous->type;
  }
  if (!line->bUserSet) {
    if (!theme.vecLineColor.empty()) line->cColor = LevelEntry(theme.vecLineColor, at);
    // Only a line that has a label: most lines never make one.
    if (line->HasLabel()) {
      RGUIVevoMapEditor* editor = LiveEditor(node);
      RGUIPanel* canvas = editor ? editor->GetCanvas() : nullptr;
      const RColorRGBA background =
          canvas ? canvas->GetBackgroundColor() : RColorRGBA(255, 255, 255, 255);
      line->GetLabel()->SetTextColor(LabelColour(node, background));
    }
  }
  if (!theme.vecLineStyle.empty()) {
    line->style = LevelEntry(theme.vecLineStyle, at);
    line->Invalidate();
  }
  if (!theme.vecLineWidth.empty()) {
    if (!line->bUserSet) {
      line->fLineWidth = RGUIVevoMapConnection::ClampWidth(LevelEntry(theme.vecLineWidth, at));
      line->Invalidate();
    }
  } else if (themeId == kTaperedTheme) {
    ApplyDepthLineWidths(node);
  } else if (previous) {
    line->fLineWidth = RGUIVevoMapConnection::ClampWidth(previous->fLineWidth);
    line->Invalidate();
  }
}

void RThemeLevelStyle::ApplyThemeLineStyle(RGUIVevoMapConnection* connection, int level) {
  if (!IsLiveLine(connection) || connection->bUserSet) return;
  RGUIVevoMapNode* target = connection->target;
  if (!IsLiveNode(target)) return;
  RGUIVevoMapEditor* editor = LiveEditor(target);
  if (!editor) return;
  if (level < 0) level = target->GetDepth();
  if (level == 0) return;
  const ThemeLevelStyle& theme = editor->themeStyle;
  const int at = level - 1;
  if (!theme.vecLineType.empty()) {
    connection->type = LevelEntry(theme.vecLineType, at);
    connection->Invalidate();
  }
  if (!theme.vecLineColor.empty()) connection->cColor = LevelEntry(theme.vecLineColor, at);
  if (!theme.vecLineWidth.empty())
    connection->fLineWidth = RGUIVevoMapConnection::ClampWidth(LevelEntry(theme.vecLineWidth, at));
}

void RThemeLevelStyle::ApplyDepthLineWidths(RGUIVevoMapNode* node) {
  // Bounded by the tree's depth; the bound only keeps a damaged tree from
  // looping for ever.
  int steps = 0;
  for (RGUIVevoMapNode* n = node; IsLiveNode(n) && steps <= (1 << 24); ++steps) {
    RGUIVevoMapConnection* line = n->GetParentConnection();
    if (!IsLiveLine(line) || line->bIsCrossLink) return;
    if (!line->bUserSet) {
      const float width =
          std::min(static_cast<float>(LevelsBelow(n) + 1) * 3.0f, 16.0f);
      if (std::fabs(line->fLineWidth - width) < 1e-6f) return;
      line->fLineWidth = RGUIVevoMapConnection::ClampWidth(width);
      line->Invalidate();
    }
    n = line->origin;
  }
}
