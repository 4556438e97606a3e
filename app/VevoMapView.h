#pragma once
// VevoMapView: the application's root view, the home screen. Kept small
// until the home screen arrives: a view-filling background in skin colour
// 2, no map library (so the application drops document paths) and a map
// editor that only exists when someone gives it one. Main thread only.
#include "app/RAppView.h"
#include "render/RSprite.h"

class RGUIFileListManager;
class RGUIVevoMapEditor;

class VevoMapView : public RAppView {
 public:
  VevoMapView();
  ~VevoMapView() override;

  bool Attach(void* value, RApp* application, bool suspended) override;
  // Offers to reload what failed to load last time, the last drive page and
  // path; nothing to restore yet.
  virtual void RestoreLastState() {}

  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void ApplySkin() override;
  bool Tick() override;

  bool IsBuilt() const { return built; }

  // The screens the view holds; null while absent.
  RGUIVevoMapEditor* editor = nullptr;
  RGUIFileListManager* library = nullptr;

 protected:
  bool built = false;
  RSprite sprBackground;
};
