// Stub: filled by its own change.
#include "gui/core/RGUIControl.h"

bool RectContainsPoint(const RRectF&, const RPointF&) { return false; }
bool RectIsNonZero(const RRectF&) { return false; }

void RGUIControl::ScrollIntoView() {}
RGUIControl* RGUIControl::FindControlAt(const RRectF& /*parentFrame*/, float /*scale*/, const RPointF& /*point*/, const RGUIControl* /*exclude*/, int /*type*/, int /*depth*/, int /*remainingDepth*/, const std::vector<int>* /*relationshipFilter*/) { return {}; }
RGUIControl* RGUIControl::FindControlAtAbsolute(const RRectF& /*target*/, const RGUIControl* /*exclude*/, int /*type*/, int /*depth*/, int /*remainingDepth*/, float* /*bestArea*/, const std::vector<int>* /*relationshipFilter*/) { return {}; }
std::set<RGUIControl*> RGUIControl::CollectControlsAt(const RRectF& /*target*/, const RGUIControl* /*exclude*/, int /*type*/, int /*depth*/, int /*remainingDepth*/, const std::vector<int>* /*relationshipFilter*/) { return {}; }
bool RGUIControl::IsOutsideZoomPanel() { return false; }
