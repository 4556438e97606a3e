// Stub: filled by its own change.
#include "gui/core/RGUIControl.h"

void RGUIControl::Update() {}
void RGUIControl::Invalidate() {}
void RGUIControl::InvalidateAll(bool /*bRecurse*/) {}
void RGUIControl::SetSize(float /*w*/, float /*h*/) {}
void RGUIControl::SetWidth(float /*w*/) {}
void RGUIControl::SetHeight(float /*h*/) {}
void RGUIControl::SetPosition(float /*x*/, float /*y*/) {}
void RGUIControl::SetRelativeX(float /*x*/) {}
void RGUIControl::SetRelativeY(float /*y*/) {}
void RGUIControl::AnimateX(float /*x*/, float /*speed*/) {}
void RGUIControl::AnimateY(float /*y*/, float /*speed*/) {}
void RGUIControl::AnimateTo(const RPointF& /*point*/, float /*speed*/) {}
void RGUIControl::AnimateToPosition(float /*x*/, float /*y*/, float /*speed*/) {}
void RGUIControl::AnimateWidth(float /*w*/, float /*speed*/) {}
void RGUIControl::AnimateHeight(float /*h*/, float /*speed*/) {}
void RGUIControl::AnimateToSize(float /*w*/, float /*h*/, float /*speed*/) {}
float RGUIControl::GetPreferredWidth() const { return 0; }
float RGUIControl::GetPreferredHeight() const { return 0; }
float RGUIControl::GetTargetX() const { return 0; }
float RGUIControl::GetTargetY() const { return 0; }
RRectF RGUIControl::GetRect() { return {}; }
RRectF RGUIControl::GetTargetRect() const { return {}; }
RPointF RGUIControl::GetTopLeftWithAttached() const { return {}; }
RPointF RGUIControl::GetTargetTopLeftWithAttached() const { return {}; }
RRectF RGUIControl::GetBoundsWithAttached() const { return {}; }
RRectF RGUIControl::GetChildrenBounds(float /*divisor*/, float /*marginX*/, float /*marginY*/) const { return {}; }
RRectF RGUIControl::GetChildrenOwnBounds(float /*divisor*/, float /*marginX*/, float /*marginY*/) const { return {}; }
RPointF RGUIControl::GetChildrenExtent() const { return {}; }
RRectF RGUIControl::GetScreenRect(bool /*bCompute*/, bool /*bOnlyIfEmpty*/) { return {}; }
RRectF RGUIControl::GetTargetScreenRect(bool /*bCompute*/, bool /*bOnlyIfEmpty*/) { return {}; }
void RGUIControl::UpdateTargetScreenRect() {}
RPointF RGUIControl::GetScreenPosition() { return {}; }
float RGUIControl::MeasureChildrenHeight(float /*width*/, float /*height*/) { return 0; }
void RGUIControl::RememberScreenSize() {}
bool RGUIControl::HasScreenSizeChanged() const { return false; }
bool RGUIControl::IsAppViewResizing() const { return false; }
void RGUIControl::UpdateAnimation() {}
void RGUIControl::UpdateDecorations() {}
void RGUIControl::UpdateRect() {}
RRectF RGUIControl::ComputeScreenRect(bool /*fromTargets*/, float* /*screenScale*/) const { return {}; }
