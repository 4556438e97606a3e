#include "vevomap/editor/RVevoMapConnectionPaths.h"

// Stand-in bodies until this file is built.
void RVevoMapConnectionPaths::Install(RVevoMapEditorUi::Table& /*t*/) {}
void RVevoMapConnectionPaths::Update(RGUIVevoMapConnection* /*connection*/) {}
void RVevoMapConnectionPaths::BuildPathPoints(RGUIVevoMapConnection* /*connection*/, const RRectF& /*origin*/, const RRectF& /*target*/, RPointF& /*farEnd*/) {}
void RVevoMapConnectionPaths::GetElbowPointsOffset(const RPointF& /*a*/, const RPointF& /*b*/, int /*side*/, float /*offset*/, RPointF& /*bend1*/, RPointF& /*bend2*/) {}
void RVevoMapConnectionPaths::GetElbowPointsMid(const RPointF& /*a*/, const RPointF& /*b*/, int /*side*/, RPointF& /*bend1*/, RPointF& /*bend2*/) {}
void RVevoMapConnectionPaths::BuildOriginEndShape(RGUIVevoMapConnection* /*connection*/, const RRectF& /*nodeRect*/) {}
void RVevoMapConnectionPaths::BuildTargetEndShape(RGUIVevoMapConnection* /*connection*/, const RRectF& /*nodeRect*/) {}
void RVevoMapConnectionPaths::ClipPathStart(RGUIVevoMapConnection* /*connection*/, const RRectF& /*rect*/) {}
void RVevoMapConnectionPaths::ClipPathEnd(RGUIVevoMapConnection* /*connection*/, const RRectF& /*rect*/) {}
RPointF RVevoMapConnectionPaths::GetPathMidPoint(const RSpritePath& /*path*/, bool /*byLength*/) { return RPointF{}; }
RRectF RVevoMapConnectionPaths::GetTitleRect(const RGUIVevoMapNode* /*node*/) { return RRectF{}; }
void RVevoMapConnectionPaths::SetType(RGUIVevoMapConnection* /*connection*/, int /*type*/) {}
void RVevoMapConnectionPaths::CopyStyle(RGUIVevoMapConnection* /*target*/, const RGUIVevoMapConnection* /*source*/) {}
void RVevoMapConnectionPaths::ApplyLineStyleToSubtree(RGUIVevoMapNode* /*node*/, const RGUIVevoMapConnection* /*source*/, bool /*recursive*/, bool /*userSet*/) {}
void RVevoMapConnectionPaths::SetLineShapeForLayout(RGUIVevoMapConnection* /*connection*/, int /*layoutType*/, int /*direction*/) {}
RGUIVevoMapConnection* RVevoMapConnectionPaths::CreateCrossLink(RGUIVevoMapEditor* /*editor*/, RGUIVevoMapNode* /*origin*/, RGUIVevoMapNode* /*target*/, bool /*selectOrigin*/) { return nullptr; }
void RVevoMapConnectionPaths::PlacePathHandles(RGUIVevoMapConnection* /*connection*/) {}
void RVevoMapConnectionPaths::PlaceConnectionButtons(RGUIVevoMapEditor* /*editor*/) {}
void RVevoMapConnectionPaths::HideConnectionToolBar(RGUIVevoMapEditor* /*editor*/) {}
bool RVevoMapConnectionPaths::IsPointNearSegment(const RPointF& /*a*/, const RPointF& /*b*/, const RPointF& /*p*/, float /*tolerance*/) { return false; }
bool RVevoMapConnectionPaths::IsPointNearSegmentWithExcess(const RPointF& /*a*/, const RPointF& /*b*/, const RPointF& /*p*/, float /*tolerance*/, float& /*excess*/) { return false; }
