#include "vevomap/editor/RVevoMapEditorSetup.h"

#include <algorithm>
#include <vector>

#include "gui/core/RGUIRegistry.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapEditorCommands.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"

namespace {

constexpr int kTitleSignificance = 1;

RGUIEditTextMultiline* FindTitle(const RGUIVevoMapNode* node) {
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIControl* child = node->GetChild(i);
    if (!child || child->ctControlType != RGUIVevoMapNodeChild::kType) continue;
    RGUIControl* content = child->GetChild(0);
    if (content && content->ctControlType == 42 &&
        content->GetSignificance() == kTitleSignificance)
      return static_cast<RGUIEditTextMultiline*>(content);
  }
  return nullptr;
}

RGUIVevoMapNode* CreateNode(RGUIVevoMapEditor* editor, const std::u16string& title, float x,
                            float y, bool /*flag*/) {
  if (editor->IsLoading()) return nullptr;
  auto* node = new RGUIVevoMapNode(true);
  node->CopyFrom(*editor->defaultNode);
  node->SetPosition(x, y);
  editor->AddTopLevelNode(node, false);
  if (!title.empty()) node->SetTitleText(title, nullptr);
  return node;
}

void SetTitleText(RGUIVevoMapNode* node, const std::u16string& text,
                  const RSpriteTextFormat* /*format*/) {
  RGUIEditTextMultiline* title = FindTitle(node);
  if (!title) {
    title = new RGUIEditTextMultiline(node->bUseDPI);
    title->SetSignificance(kTitleSignificance);
    auto* wrapper = new RGUIVevoMapNodeChild(title, node->GetEditor(), node->bUseDPI);
    node->AddChild(wrapper, 0);
    wrapper->SetEditor(node->GetEditor());
  }
  title->SetText(text.c_str());
}

void BuildFrameSprites(RGUIVevoMapNode* node, int shape, float aspect, bool shadow, bool frame,
                       bool /*applyToSubNodes*/, bool /*recordUndo*/, bool /*forceShape*/) {
  node->nsNodeShape = shape;
  node->fNodeShapeAspectRatio = aspect;
  node->bShowShadow = shadow;
  node->bShowFrame = frame;
}

void Expand(RGUIVevoMapNode* node, bool recursive) {
  std::vector<RGUIVevoMapNode*> stack{node};
  while (!stack.empty()) {
    RGUIVevoMapNode* n = stack.back();
    stack.pop_back();
    n->bSubNodesExpanded = true;
    if (!recursive) continue;
    for (const auto& [index, sub] : n->subNodes) {
      if (sub) stack.push_back(sub);
    }
  }
}

RRectF GetContentRect(const RGUIVevoMapNode* node) {
  const RRectF& m = node->rHardMargins;
  return RRectF{m.top, m.left, node->iHeight - m.bottom, node->iWidth - m.right};
}

void LayoutContent(RGUIVevoMapNode* node, bool /*remeasure*/, bool /*flag*/) {
  const RRectF rect = GetContentRect(node);
  float y = rect.top;
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIControl* child = node->GetChild(i);
    if (!child || child->ctControlType != RGUIVevoMapNodeChild::kType) continue;
    // A child placed freely (relationship 0) keeps its place.
    if (child->parentRelationship != 1) continue;
    child->SetPosition(rect.left, y);
    y += child->iHeight;
  }
}

void SetGrouping(RGUIVevoMapNode* node, const RColorRGBA& frame, const RColorRGBA& fill,
                 bool /*flag*/, bool overrideColors) {
  node->CreateGroupFrame();
  node->cGroupFrame = frame;
  node->cGroupFill = fill;
  node->bOverrideGroupColor = overrideColors;
  node->Invalidate();
}

void RemoveGrouping(RGUIVevoMapNode* node, bool /*flag*/) {
  node->DeleteGroupFrame();
  node->Invalidate();
}

void SetUserPosition(RGUIVevoMapNode* node, float x, float y, bool userSet, bool /*flag*/) {
  const RPointF point{x, y};
  if (node->ptUserPosition == point && node->bUserPositionSet == userSet) return;
  node->ptUserPosition = point;
  node->bUserPositionSet = userSet;
  node->Invalidate();
}

void SetUserSize(RGUIVevoMapNode* node, bool on, float w, float h) {
  node->ptUserSize = on ? RPointF{w, h} : RPointF{};
  node->Invalidate();
}

void ClearUserSize(RGUIVevoMapNode* node) {
  node->ptUserSize = RPointF{};
  node->Invalidate();
}

void SelectNode(RGUIVevoMapNode* node) {
  node->bSelected = true;
  if (RGUIVevoMapEditor* editor = node->GetEditor()) editor->pSelectedNode = node;
}

void DeselectNode(RGUIVevoMapNode* node) { node->bSelected = false; }

void DeselectAll(RGUIVevoMapEditor* editor, bool nodes, bool contentChildren, bool connections,
                 bool /*flag*/) {
  if (nodes) {
    if (editor->pSelectedNode && IsControlAlive(editor->pSelectedNode, RGUIVevoMapNode::kType))
      editor->pSelectedNode->Deselect();
    editor->pSelectedNode = nullptr;
  }
  if (contentChildren) editor->pSelectedChild = nullptr;
  if (connections) editor->pSelectedConnection = nullptr;
}

void CopyConnectionStyle(RGUIVevoMapConnection* target, const RGUIVevoMapConnection* source) {
  target->type = source->type;
  target->eShapeOrigin = source->eShapeOrigin;
  target->eShapeTarget = source->eShapeTarget;
  target->style = source->style;
  target->cColor = source->cColor;
  target->fLineWidth = RGUIVevoMapConnection::ClampWidth(source->fLineWidth);
}

void SetLineShapeForLayout(RGUIVevoMapConnection* connection, int layoutType, int direction) {
  connection->eLayoutType = layoutType;
  connection->eLayoutDirection = direction;
}

bool ReattachStandIn(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node, RGUIVevoMapNode* parent,
                     int index) {
  return editor && editor->MoveNodeToParent(node, parent, nullptr, index);
}

}  // namespace

VevoMapEditorCalls& GetVevoMapEditorCalls() {
  static VevoMapEditorCalls calls;
  return calls;
}

void InstallVevoMapEditor() {
  RVevoMapEditorUi::Table t;
  t.buildUI = [](RGUIVevoMapEditor* editor) { editor->BuildDocumentParts(); };
  t.closeSidePanels = [](RGUIVevoMapEditor*, bool, bool) {
    ++GetVevoMapEditorCalls().closeSidePanels;
  };
  t.deselectAll = &DeselectAll;
  t.hideNodeToolBar = [](RGUIVevoMapEditor*) { ++GetVevoMapEditorCalls().hideNodeToolBar; };
  t.createNode = &CreateNode;
  t.setEditMode = [](RGUIVevoMapEditor* editor, bool edit) { editor->bEditMode = edit; };
  t.relayoutFromTop = [](RGUIVevoMapNode*) { ++GetVevoMapEditorCalls().relayoutFromTop; };
  t.reattachNode = &ReattachStandIn;
  t.reapplyStyles = [](RGUIVevoMapEditor*, const void*, bool) {
    ++GetVevoMapEditorCalls().reapplyStyles;
  };
  t.onCommand = &AnswerEditorCommand;
  t.buildFrameSprites = &BuildFrameSprites;
  t.releaseFrameSprites = [](RGUIVevoMapNode*) { ++GetVevoMapEditorCalls().releaseFrameSprites; };
  t.setFrameColor = [](RGUIVevoMapNode*) { ++GetVevoMapEditorCalls().setFrameColor; };
  t.setBackgroundColor = [](RGUIVevoMapNode* node, const RColorRGBA& colour) {
    node->cBackgroundColor = colour;
  };
  t.setTitleText = &SetTitleText;
  t.getNodeTitleControl = [](const RGUIVevoMapNode* node) -> RGUIControl* {
    return FindTitle(node);
  };
  t.removeToolButtons = [](RGUIVevoMapNode*) { ++GetVevoMapEditorCalls().removeToolButtons; };
  t.expand = &Expand;
  t.getContentRect = &GetContentRect;
  t.layoutContent = &LayoutContent;
  t.setGrouping = &SetGrouping;
  t.removeGrouping = &RemoveGrouping;
  t.setUserPosition = &SetUserPosition;
  t.setUserSize = &SetUserSize;
  t.clearUserSize = &ClearUserSize;
  t.selectNode = &SelectNode;
  t.deselectNode = &DeselectNode;
  t.applyColorSchema = [](RGUIVevoMapNode*, const RColorSchema&) {
    ++GetVevoMapEditorCalls().applyColorSchema;
  };
  t.copyConnectionStyle = &CopyConnectionStyle;
  t.setLineShapeForLayout = &SetLineShapeForLayout;
  // The editor's own files replace the least forms above with their real
  // bodies, one call per file.
  RVevoMapLayout::Install(t);
  RVevoMapNodeGeometry::Install(t);
  RVevoMapNodeShapes::Install(t);
  RVevoMapConnectionPaths::Install(t);
  RVevoMapNodeAppearance::Install(t);
  RVevoMapColorSchemas::Install(t);
  RVevoMapEditorUi::Install(t);
}
