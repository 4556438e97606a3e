#include "vevomap/editor/RVevoMapNodeGeometry.h"

#include "vevomap/document/RGUIVevoMapNode.h"

// Stand-in bodies until this file is built.
void RVevoMapNodeGeometry::Install(RVevoMapEditorUi::Table& /*t*/) {}
float RVevoMapNodeGeometry::GetShapeInsetFactor(int /*shape*/) { return 0; }
bool RVevoMapNodeGeometry::IsSquareInsetShape(int /*shape*/) { return false; }
RRectF RVevoMapNodeGeometry::GetContentRect(const RGUIVevoMapNode* /*node*/) { return RRectF{}; }
void RVevoMapNodeGeometry::LayoutContent(RGUIVevoMapNode* /*node*/, bool /*recursive*/, bool /*placeAlways*/) {}
void RVevoMapNodeGeometry::SetLayoutSize(RGUIVevoMapNode* /*node*/, float /*w*/, float /*h*/) {}
void RVevoMapNodeGeometry::SetUserPosition(RGUIVevoMapNode* /*node*/, float /*x*/, float /*y*/, bool /*recursive*/, bool /*animated*/) {}
void RVevoMapNodeGeometry::Update(RGUIVevoMapNode* /*node*/) {}
bool RVevoMapNodeGeometry::OnFrame(RGUIVevoMapNode* /*node*/) { return false; }
void RVevoMapNodeGeometry::UpdateChild(RGUIVevoMapNodeChild* /*child*/) {}
void RVevoMapNodeGeometry::MoveWithinNode(RGUIVevoMapNodeChild* /*child*/, float /*x*/, float /*y*/) {}
void RVevoMapNodeGeometry::SetChildLayoutPosition(RGUIVevoMapNodeChild* /*child*/, float /*x*/, float /*y*/) {}
void RVevoMapNodeGeometry::SetChildLayoutSize(RGUIVevoMapNodeChild* /*child*/, float /*w*/, float /*h*/) {}
RGUIVevoMapNodeChild* RVevoMapNodeGeometry::InsertContentChild(RGUIVevoMapNode* /*node*/, RGUIControl* /*content*/, bool /*inside*/) { return nullptr; }
void RVevoMapNodeGeometry::FinishContentInsertion(RGUIVevoMapNode* /*node*/, RGUIVevoMapNodeChild* /*item*/, bool /*activate*/, bool /*doIt*/) {}
bool RVevoMapNodeGeometry::FocusNodeText(RGUIVevoMapEditor* /*editor*/, RGUIControl* /*control*/) { return false; }
const char16_t* RVevoMapNodeGeometry::GetNodeTitleText(const RGUIVevoMapNode* /*node*/) { return nullptr; }
RGUIControl* RVevoMapNodeGeometry::GetNodeTitleControl(const RGUIVevoMapNode* /*node*/) { return nullptr; }
const std::u16string& RVevoMapNodeGeometry::GetNotes(const RGUIVevoMapNode* /*node*/) {
  static const std::u16string empty;
  return empty;
}
RGUIVevoMapNode* RVevoMapNodeGeometry::SubNodeAt(const RGUIVevoMapNode* /*node*/, int /*index*/) { return nullptr; }
int RVevoMapNodeGeometry::FindSubNodeIndex(const RGUIVevoMapNode* /*node*/, const RGUIVevoMapNode* /*subNode*/) { return 0; }
