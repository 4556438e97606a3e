#include "vevomap/editor/RVevoMapNodeShapes.h"

// Stand-in bodies until this file is built.
void RVevoMapNodeShapes::Install(RVevoMapEditorUi::Table& /*t*/) {}
void RVevoMapNodeShapes::BuildShapeGeometry(RGUIVevoMapNode* /*node*/) {}
bool RVevoMapNodeShapes::DrawsShape(const RGUIVevoMapNode* /*node*/) { return false; }
void RVevoMapNodeShapes::UpdateGroupFrame(RGUIVevoMapNode* /*node*/) {}
int RVevoMapNodeShapes::CollectGroupRects(RGUIVevoMapNode* /*node*/, std::vector<RRectF>& /*rects*/, const RPointF& /*origin*/, int /*level*/) { return 0; }
void RVevoMapNodeShapes::UpdateAttachedCallouts(RGUIVevoMapNode* /*node*/, int /*first*/, int /*last*/) {}
void RVevoMapNodeShapes::SetAttachedControlsVisible(RGUIVevoMapNode* /*node*/, bool /*show*/) {}
void RVevoMapNodeShapes::SetCrossLinksVisible(RGUIVevoMapNode* /*node*/, bool /*show*/) {}
void RVevoMapNodeShapes::PlaceNewSubNode(RGUIVevoMapEditor* /*editor*/, RGUIVevoMapNode* /*parent*/, RGUIVevoMapNode* /*node*/) {}
