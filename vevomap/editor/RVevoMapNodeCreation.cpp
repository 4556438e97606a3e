// New nodes: top-level nodes and sub-nodes with their line, their style
// taken from the map, and their undo step.
#include <algorithm>

#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RMapStylesUi.h"
#include "vevomap/document/RVevoMapBranchLayoutInfo.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"

namespace {

constexpr int kTopLevelNodeCreated = 7033;
constexpr int kSubNodeCreated = 7034;
constexpr int kTaperingLine = 9;

bool IsLiveNode(const RGUIVevoMapNode* node) {
  return node && IsControlAlive(node, RGUIVevoMapNode::kType);
}

// The selected node loses its mark; the node tool bar goes.
void DropSelection(RGUIVevoMapEditor* editor) {
  if (IsLiveNode(editor->pSelectedNode)) editor->pSelectedNode->Deselect(false);
  editor->pSelectedNode = nullptr;
  editor->HideNodeToolBar();
}

void GiveDefaultFrame(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node) {
  const RGUIVevoMapNode& style = *editor->defaultNode;
  node->BuildFrameSprites(style.nsNodeShape, style.fNodeShapeAspectRatio, style.bShowShadow,
                          style.bShowFrame, false, false, false);
}

void ApplyLevelStyle(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node, int depth) {
  if (editor->IsLoading() || editor->IsImporting() || editor->IsSaving()) return;
  ApplyThemeLevelStyle(node, depth, false, false);
}

// The new node with a margin on every side comes into view.
void ScrollToNewNode(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node) {
  RGUIPanel* canvas = editor->GetCanvas();
  if (!canvas) return;
  const float m = DpiScaleY(40);
  canvas->ScrollToControl(node, m, m, m, m, true, false, true, true, false, 1.5f, false, true);
}

void RefreshOutline(RGUIVevoMapEditor* editor) {
  if (editor->IsLoading() || editor->IsImporting()) return;
  RVevoMapEditorFrame::RequestOutlineRefresh(editor);
}

// The palette of new top-level nodes that find none in the map.
const RColorSchema& Rainbow() {
  static const RColorSchema rainbow = RColorSchema::ConstructRainbow();
  return rainbow;
}

// The new sub-node's line takes the default line style, else the last
// sibling's line, else its parent's own line (a tapering one 3 thinner),
// and the line shape of the parent's layout.
void StyleNewLine(RGUIVevoMapEditor* editor, RGUIVevoMapNode* parent, RGUIVevoMapNode* last,
                  RGUIVevoMapConnection* line) {
  if (!line) return;
  RGUIVevoMapConnection* lastLine = last ? last->GetParentConnection() : nullptr;
  if (editor->defaultConnection && editor->defaultConnection->bHighlighted) {
    RVevoMapConnectionPaths::CopyStyle(line, editor->defaultConnection.get());
  } else if (lastLine) {
    RVevoMapConnectionPaths::CopyStyle(line, lastLine);
  } else if (RGUIVevoMapConnection* own = parent->GetParentNode() ? parent->GetParentConnection()
                                                                  : nullptr) {
    RVevoMapConnectionPaths::CopyStyle(line, own);
    if (line->style == kTaperingLine)
      line->fLineWidth = RGUIVevoMapConnection::ClampWidth(line->fLineWidth - 3.0f);
  } else {
    return;
  }
  RVevoMapConnectionPaths::SetLineShapeForLayout(line, parent->eSubNodeLayout,
                                                 parent->eSubNodeLayoutDirection);
}

}  // namespace

void RVevoMapContentInsertion::Install(RVevoMapEditorUi::Table& t) {
  t.createNode = &CreateNode;
}

RGUIVevoMapNode* RVevoMapContentInsertion::CreateNode(RGUIVevoMapEditor* editor,
                                                      const std::u16string& title, float x,
                                                      float y, bool scrollTo) {
  if (!editor || editor->IsLoading() || !editor->GetCanvas()) return nullptr;
  RGUIVevoMapNode* node = editor->CreateSubNode(nullptr, u"", 0, 0, false, -1);
  GiveDefaultFrame(editor, node);
  DropSelection(editor);
  node->SetPosition(x, y);
  SetTitle(node, title, true, false);

  const RGUIVevoMapNode* first = editor->GetFirstTopLevelNode();
  if (first && first->eSubNodeLayout != 0)
    RVevoMapLayout::SetSubNodeLayout(node, first->eSubNodeLayout, first->eSubNodeLayoutDirection,
                                     false, true);
  if (first && !first->colorSchema->groups.empty()) {
    const RColorSchema copy = *first->colorSchema;
    RVevoMapColorSchemas::ApplyColorSchema(node, copy, true, false, false, false);
    RGUITreeView* outline = editor->GetOutline();
    if (editor->bInteractive && outline && outline->IsOpen()) outline->UpdateItemColors();
  } else {
    RVevoMapColorSchemas::ApplyColorSchema(node, Rainbow(), true, false, false, false);
  }
  RVevoMapNodeAppearance::ApplyThemeFrameThickness(node, 0);
  editor->AddTopLevelNode(node, false);
  ApplyLevelStyle(editor, node, node->GetDepth());
  if (scrollTo) ScrollToNewNode(editor, node);
  RefreshOutline(editor);
  return node;
}

RGUIVevoMapNode* RVevoMapContentInsertion::CreateChildNode(RGUIVevoMapEditor* editor,
                                                           RGUIVevoMapNode* parent,
                                                           const std::u16string& title,
                                                           bool withConnection, bool scrollTo,
                                                           int index, bool record) {
  if (!editor || editor->IsLoading() || !editor->GetCanvas()) return nullptr;
  if (!parent) {
    const int steps = editor->GetCurrentIndex();
    RGUIVevoMapNode* node = CreateNode(editor, title, 0, 0, scrollTo);
    // One step with the title the node was made with: an undo that only
    // took the node away would leave a step that changes nothing shown.
    if (node && record)
      editor->AddCreated(node, 0, kTopLevelNodeCreated, nullptr, nullptr,
                         editor->GetCurrentIndex() > steps);
    return node;
  }
  DropSelection(editor);
  ++editor->uNodeCount;

  // A caller that turned recording off gets no step and finds it off.
  const bool recording = record && editor->IsEnabled();
  // The parent's layout values alone: the new node has none to restore,
  // and the rest of the tree comes back from a layout run, so the step
  // grows with neither the tree nor the map.
  RVevoMapBranchLayoutInfo* layout = nullptr;
  if (record) {
    editor->Disable();
    if (IsLiveNode(parent)) {
      if (recording) layout = RVevoMapBranchLayoutInfo::Store(parent, nullptr);
      if (!parent->bSubNodesExpanded) RVevoMapLayout::Expand(parent, false);
    }
  }

  RGUIVevoMapNode* last = parent->GetLastSubNode();
  RGUIVevoMapNode* node =
      editor->CreateSubNode(parent, u"", parent->eSubNodeLayout, parent->eSubNodeLayoutDirection,
                            withConnection, index);
  if (recording) {
    editor->Enable();
    editor->AddCreated(node, node->GetIndexInParent(), kSubNodeCreated, nullptr, layout, false);
    editor->Disable();
  }

  if (editor->defaultNode && editor->defaultNode->bHighlighted && parent->eSubNodeLayout < 5)
    GiveDefaultFrame(editor, node);
  StyleNewLine(editor, parent, last, node->GetParentConnection());

  node->SetPosition(parent->GetTargetX(), parent->GetTargetY());
  RVevoMapNodeShapes::PlaceNewSubNode(editor, parent, node);

  SetTitle(node, title, true, false);
  RVevoMapColorSchemas::ApplyColorSchemaDeferred(parent, false, false, false, false);
  const int depth = parent->GetDepth() + 1;
  RVevoMapNodeAppearance::ApplyThemeFrameThickness(node, depth);
  ApplyLevelStyle(editor, node, depth);
  if (scrollTo) ScrollToNewNode(editor, node);
  if (recording) editor->Enable();
  RefreshOutline(editor);
  editor->SetModified(true);
  return node;
}
