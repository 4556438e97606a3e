// Stub: filled by its own change.
#include "gui/core/RGUIControl.h"

bool RGUIControl::HandleInput(const RRectF& /*rect*/, float /*scale*/, const RInputEvent* /*event*/, bool /*fromParent*/) { return false; }
bool RGUIControl::OnPress(const RRectF& /*rect*/, float /*scale*/, float /*x*/, float /*y*/) { return false; }
bool RGUIControl::OnClick(const RRectF& /*rect*/, float /*scale*/, float /*x*/, float /*y*/) { return false; }
bool RGUIControl::OnRightPress(const RRectF& /*rect*/, float /*scale*/, float /*x*/, float /*y*/) { return false; }
bool RGUIControl::OnRightClick(const RRectF& /*rect*/, float /*scale*/, float /*x*/, float /*y*/) { return false; }
bool RGUIControl::OnDrag(const RRectF& /*rect*/, float /*scale*/, float /*x*/, float /*y*/) { return false; }
bool RGUIControl::OnLongPress(const RRectF& /*rect*/, float /*scale*/, float /*x*/, float /*y*/) { return false; }
bool RGUIControl::OnDoubleClick(const RRectF& /*rect*/, float /*scale*/, float /*x*/, float /*y*/) { return false; }
bool RGUIControl::WantsDoubleTapOnRelease() const { return false; }
void RGUIControl::BeginScrollDrag(float /*x*/, float /*y*/) {}
bool RGUIControl::Tick() { return false; }
bool RGUIControl::DispatchInputToChildren(const RRectF& /*rect*/, float /*scale*/, const RInputEvent* /*event*/) { return false; }
void RGUIControl::TickChildren() {}
void RGUIControl::CheckLongPress() {}
bool RGUIControl::RouteDoubleClick(const RRectF& /*rect*/, float /*scale*/, const RInputEvent* /*event*/) { return false; }
bool RGUIControl::SimulateClick(const RPointF& /*point*/) { return false; }
bool RGUIControl::InputHitsRect(const RRectF& /*rect*/, const RInputEvent* /*event*/) const { return false; }
bool RGUIControl::HandleOwnGestures(const RRectF& /*rect*/, float /*scale*/, const RInputEvent* /*event*/) { return false; }
