#include "vevomap/editor/RVevoMapLayout.h"

// Stand-in bodies until this file is built.
void RVevoMapLayout::Install(RVevoMapEditorUi::Table& /*t*/) {}
int RVevoMapLayout::LayoutLineShape(int /*layoutType*/) { return 0; }
bool RVevoMapLayout::IsListFamily(int /*layoutType*/) { return false; }
void RVevoMapLayout::SetSubNodeLayout(RGUIVevoMapNode* /*node*/, int /*type*/, int /*direction*/, bool /*recursive*/, bool /*clearForcedShape*/) {}
void RVevoMapLayout::SetSubConnectionShapes(RGUIVevoMapNode* /*node*/, int /*type*/, int /*direction*/, bool /*recursive*/, bool /*clearForcedShape*/) {}
RRectF RVevoMapLayout::MeasureSubtree(RGUIVevoMapNode* /*node*/, bool /*unionMode*/) { return RRectF{}; }
bool RVevoMapLayout::ArrangeSubNodes(RGUIVevoMapNode* /*node*/, const RRectF& /*target*/, bool /*unionMode*/) { return false; }
RRectF RVevoMapLayout::GetLayoutTargetRect(const RGUIVevoMapNode* /*node*/) { return RRectF{}; }
void RVevoMapLayout::RelayoutFromTop(RGUIVevoMapNode* /*node*/) {}
bool RVevoMapLayout::SetLayoutPosition(RGUIVevoMapNode* /*node*/, float /*x*/, float /*y*/) { return false; }
void RVevoMapLayout::Collapse(RGUIVevoMapNode* /*node*/) {}
void RVevoMapLayout::Expand(RGUIVevoMapNode* /*node*/, bool /*recursive*/) {}
bool RVevoMapLayout::ExpandAll(RGUIVevoMapEditor* /*editor*/) { return false; }
void RVevoMapLayout::ReapplyCollapse(RGUIVevoMapNode* /*node*/) {}
void RVevoMapLayout::RestoreExpansionState(RGUIVevoMapEditor* /*editor*/) {}
bool RVevoMapLayout::IsFullyExpanded(const RGUIVevoMapNode* /*node*/) { return false; }
RRectF RVevoMapLayout::GetSubtreeBounds(const RGUIVevoMapNode* /*node*/) { return RRectF{}; }
void RVevoMapLayout::UniteSubtreeBounds(const RGUIVevoMapNode* /*node*/, RRectF& /*rect*/) {}
bool RVevoMapLayout::SubtreeIntersects(const RGUIVevoMapNode* /*node*/, const RRectF& /*rect*/, bool /*recursive*/) { return false; }
void RVevoMapLayout::MarkSubtreeDragged(RGUIVevoMapNode* /*node*/, bool /*recursive*/) {}
void RVevoMapLayout::ClearSubtreeDragged(RGUIVevoMapNode* /*node*/, bool /*recursive*/) {}
