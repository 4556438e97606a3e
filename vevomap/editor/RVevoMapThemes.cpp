#include "vevomap/editor/RVevoMapThemes.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/content/RGUITreeView.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "styles/RThemeTables.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapThemeChange.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"

namespace {

bool IsThemeId(int id) { return id >= 0 && id < kThemeCount && mapThemes.count(id) != 0; }

bool IsMapNode(const RGUIVevoMapNode* node) {
  return node != nullptr && IsControlAlive(node, RGUIVevoMapNode::kType);
}

// The theme list is open: only then (and in the new-map wizard) does a
// theme bring its layout.
bool LayoutApplies(RGUIVevoMapEditor* editor) {
  constexpr int kNewMapWizardType = 70;
  RGUIContextMenu* list = editor->pThemeList;
  if (list && IsControlAlive(list, RGUIContextMenu::kType) && list->IsOpen()) return true;
  RGUIControl* parent = editor->GetParent();
  return parent && IsControlAlive(parent, kNewMapWizardType);
}

void InvalidateOutline(RGUIVevoMapEditor* editor) {
  RGUITreeView* outline = editor->GetOutline();
  if (outline && outline->IsOpen()) outline->Invalidate();
}

void ApplyToNode(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node, bool layout, bool force,
                 bool themeStyle, bool themeBackground) {
  const ThemeLevelStyle& theme = editor->themeStyle;
  if (layout && theme.eRootSubNodeLayout != -1) {
    const int direction = theme.eRootLayoutDirection != -1 ? theme.eRootLayoutDirection
                                                           : node->eSubNodeLayoutDirection;
    RVevoMapLayout::SetSubNodeLayout(node, theme.eRootSubNodeLayout, direction, force, force);
  }
  RVevoMapColorSchemas::ApplyColorSchemaDeferred(node, true, themeBackground, force, themeStyle);
  node->InvalidateAll(false);
  MarkGroupsDirty(node);
  RVevoMapNodeAppearance::ApplyThemeFrameThickness(node, 0);
}

}  // namespace

void RVevoMapThemes::Install(RVevoMapEditorUi::Table& t) {
  // Undo and redo of a theme step: the generated colour presets follow the
  // theme that comes back, as they followed the one accepted.
  t.reapplyStyles = [](RGUIVevoMapEditor* editor, const void* change, bool restoreNodes) {
    ReapplyStyles(editor, static_cast<const RVevoMapThemeChange*>(change), restoreNodes);
    if (change && editor && IsControlAlive(editor, RGUIVevoMapEditor::kType))
      RVevoMapColorSchemas::RefreshColorPresets(editor);
  };
}

RVevoMapThemeChange* RVevoMapThemes::TakeSnapshot(RGUIVevoMapEditor* editor) {
  auto* change = new RVevoMapThemeChange();
  change->iTheme = editor->mapTheme;
  if (RGUIPanel* canvas = editor->GetCanvas()) change->cBackground = canvas->GetBackgroundColor();
  for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder()) {
    RVevoMapThemeChange::Branch& branch = change->branches.emplace_back();
    branch.top = top;
    RGUIVevoMapNode::StoreStyleStates(top, branch.nodes);
  }
  return change;
}

bool RVevoMapThemes::SetTheme(RGUIVevoMapEditor* editor, int id, bool record, bool force,
                              bool themeStyle, RGUIVevoMapNode* node) {
  if (!editor || !IsControlAlive(editor, RGUIVevoMapEditor::kType) || !IsThemeId(id))
    return false;
  if (node && (!IsMapNode(node) || node->GetEditor() != editor)) return false;

  // 1.
  std::unique_ptr<RVevoMapThemeChange> before;
  if (record) {
    if (editor->pendingThemeSnapshot) {
      // The list's state becomes the step's before-record: a copy of the
      // pointer is all a shared record allows, so its snapshots move over.
      before = std::make_unique<RVevoMapThemeChange>();
      RVevoMapThemeChange& pending = *editor->pendingThemeSnapshot;
      before->iTheme = pending.iTheme;
      before->cBackground = pending.cBackground;
      before->branches = std::move(pending.branches);
      editor->pendingThemeSnapshot.reset();
    } else {
      before.reset(TakeSnapshot(editor));
    }
  }

  // 2.
  RGUIPanel* canvas = editor->GetCanvas();
  if (!node) {
    editor->mapTheme = id;
    editor->themeStyle = mapThemes.at(id);
    if (canvas && editor->themeStyle.cBackground != RColorRGBA(0, 0, 0, 0))
      canvas->SetBackgroundColor(editor->themeStyle.cBackground);
  }
  // 3.
  if (canvas) canvas->Invalidate();

  // 4-5. A single node keeps the map's background: the walk from it would
  // otherwise set the background of its palette.
  const bool layout = LayoutApplies(editor);
  if (node) {
    ApplyToNode(editor, node, layout, force, themeStyle, false);
  } else {
    for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder())
      ApplyToNode(editor, top, layout, force, themeStyle, true);
  }

  // 6.
  editor->bRelayoutRequested = true;

  // 7.
  if (record) {
    editor->AddChanged(editor, 7054, before.release(), TakeSnapshot(editor), false);
    editor->SetModified(true);
  }
  // 8.
  InvalidateOutline(editor);
  return true;
}

void RVevoMapThemes::ReapplyStyles(RGUIVevoMapEditor* editor, const RVevoMapThemeChange* change,
                                   bool restoreNodes) {
  // 1.
  if (!change || !editor || !IsControlAlive(editor, RGUIVevoMapEditor::kType)) return;
  // A record from elsewhere may name no built-in theme.
  const int id = IsThemeId(change->iTheme) ? change->iTheme : 0;
  // 2.
  RGUIPanel* canvas = editor->GetCanvas();
  if (canvas) canvas->SetBackgroundColor(change->cBackground);
  // 3.
  if (change->branches.empty()) {
    SetTheme(editor, id, false, false, false, nullptr);
    return;
  }
  // 4.
  editor->mapTheme = id;
  editor->themeStyle = mapThemes.at(id);
  // 5.
  if (!restoreNodes) return;
  // 6. Shapes and fonts first: the contents are placed inside the shape
  // and measured in their fonts, so the layout comes back on top of them.
  // Each part is put back over every branch before the next part.
  using Part = RGUIVevoMapNode::StylePart;
  auto live = [editor](RGUIVevoMapNode* top) {
    return IsMapNode(top) && top->GetEditor() == editor;
  };
  for (const RVevoMapThemeChange::Branch& branch : change->branches) {
    if (!live(branch.top)) continue;
    RGUIVevoMapNode::RestoreStyleStates(branch.nodes, Part::kColor, editor);
    branch.top->InvalidateAll(false);
    RVevoMapColorSchemas::ApplyColorSchemaDeferred(branch.top, false, false, false, false);
  }
  for (const RVevoMapThemeChange::Branch& branch : change->branches) {
    if (!live(branch.top)) continue;
    RGUIVevoMapNode::RestoreStyleStates(branch.nodes, Part::kFrame, editor);
    branch.top->InvalidateAll(false);
  }
  for (const RVevoMapThemeChange::Branch& branch : change->branches) {
    if (!live(branch.top)) continue;
    RGUIVevoMapNode::RestoreStyleStates(branch.nodes, Part::kShape, editor);
    // The record holds the whole branch: every node's contents move with
    // its restored shape.
    std::vector<RGUIVevoMapNode*> stack{branch.top};
    while (!stack.empty()) {
      RGUIVevoMapNode* n = stack.back();
      stack.pop_back();
      n->LayoutContent(false, false);
      n->InvalidateAll(false);
      for (const auto& [index, sub] : n->subNodes)
        if (sub) stack.push_back(sub);
    }
  }
  for (const RVevoMapThemeChange::Branch& branch : change->branches) {
    if (!live(branch.top)) continue;
    // Laid out at the next frame, once: a preview sets the fonts of its
    // theme on top of these before then.
    RGUIVevoMapNode::RestoreStyleStates(branch.nodes, Part::kFontLater, editor);
    MarkGroupsDirty(branch.top);
  }
  for (const RVevoMapThemeChange::Branch& branch : change->branches)
    RGUIVevoMapNode::RestoreStyleStates(branch.nodes, Part::kTitleHeight, editor);
  for (const RVevoMapThemeChange::Branch& branch : change->branches) {
    if (!live(branch.top)) continue;
    RGUIVevoMapNode::RestoreStyleStates(branch.nodes, Part::kLayout, editor);
    branch.top->InvalidateAll(false);
    RelayoutFromTop(branch.top);
  }
  // 7.
  editor->bRelayoutRequested = true;
  if (canvas) canvas->Invalidate();
  InvalidateOutline(editor);
}

void RVevoMapThemes::ThumbnailSize(float screenW, float screenH, float scaled185,
                                   float scaled150, float& w, float& h) {
  w = screenW > screenH ? std::min(scaled185, screenW / 2) : std::min(scaled150, screenH / 2);
  h = 0.63f * w;
}
