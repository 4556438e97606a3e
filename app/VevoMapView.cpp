#include "app/VevoMapView.h"

#include "gui/core/RGUIColorManager.h"

VevoMapView::VevoMapView() : RAppView(true) {
  sprBackground.SetAnimationGroup(u"GUI/Misc");
  sprBackground.SetAnimation(u"WhitePixel");
  sprBackground.SetVisible(true);
}

VevoMapView::~VevoMapView() = default;

bool VevoMapView::Attach(void* value, RApp* application, bool suspend) {
  if (!RAppView::Attach(value, application, suspend)) return false;
  built = true;
  ApplySkin();
  Update();
  return true;
}

bool VevoMapView::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                              bool fromParent) {
  if (!built) return true;
  return RAppView::HandleInput(rect, scale, event, fromParent);
}

void VevoMapView::Draw(RRectF& rect, float scale) {
  const RRectF saved = rect;
  sprBackground.UpdateAlpha();
  sprBackground.Draw(OwnRect(saved, scale), scale);
  RAppView::Draw(rect, scale);
  rect = saved;
}

void VevoMapView::Update() {
  sprBackground.SetPosition(0, 0);
  sprBackground.SetSize(iWidth, iHeight);
  RAppView::Update();
}

void VevoMapView::ApplySkin() {
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  sprBackground.cDiffuse = SkinContent();
}

bool VevoMapView::Tick() {
  if (!built) return false;
  TickFrame();
  return true;
}
