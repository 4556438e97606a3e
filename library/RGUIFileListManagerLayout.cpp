// The drive pages manager's layout, input, drawing and skin.
#include <algorithm>

#include "gui/content/RGUIView.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/core/RScreenSize.h"
#include "gui/widgets/RGUIPageFlipper.h"
#include "gui/widgets/RGUITabBar.h"
#include "library/RGUIFileListManager.h"

// The parts are placed again when the manager is visible and either a rebuild is pending or its
// size differs from the one last laid out. The drive pages are synced before the sizes are set,
// and the base Update runs after both. With a bar of 50, a small 640 by 360 screen gets a bar of
// 50 by 360 beside pages of 590 by 360; at 360 by 640 the bar sits at y 590 under pages of 360 by
// 590.
void RGUIFileListManager::Update() {
  const float w = iWidth;
  const float h = iHeight;
  const bool built = pFlipper != nullptr && IsControlAlive(pFlipper) && pTabBar != nullptr &&
                     IsControlAlive(pTabBar);
  if (bVisible && built && (bNeedsRebuild || w != fLastWidth || h != fLastHeight)) {
    SyncDrivePages();
    fLastWidth = w;
    fLastHeight = h;
    const float bar = DpiScaleX(50);
    if (!IsLargeScreen(w, h) && h <= w) {
      // A small landscape screen keeps its height for the pages.
      pTabBar->SetPosition(0, 0);
      pTabBar->SetSize(bar, h);
      pFlipper->SetPosition(bar, 0);
      pFlipper->SetSize(std::max(0.0f, w - bar), h);
    } else {
      pTabBar->SetPosition(0, h - bar);
      pTabBar->SetSize(w, bar);
      pFlipper->SetPosition(0, 0);
      // A manager lower than the bar gives the pages a height of zero instead of a negative one.
      pFlipper->SetSize(w, std::max(0.0f, h - bar));
    }
    bNeedsRebuild = false;
  }
  RGUIControl::Update();
}

bool RGUIFileListManager::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                      bool /*fromParent*/) {
  if (event == nullptr || !bVisible) return false;
  const RRectF own = ControlRectIn(*this, rect, scale);
  // An event without a position skips the hit test and goes on to the children wherever the
  // pointer is.
  if (event->bHasPosition && !InputHitsRect(own, event)) return false;
  return DispatchInputToChildren(own, scale, event);
}

void RGUIFileListManager::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  const RRectF saved = rect;
  RRectF own = ControlRectIn(*this, rect, scale);
  if (pFlipper != nullptr && IsControlAlive(pFlipper)) pFlipper->Draw(own, scale);
  // The flipper got the rectangle by reference and may have changed it, so the tab bar's is worked
  // out afresh from the saved copy.
  own = ControlRectIn(*this, saved, scale);
  if (pTabBar != nullptr && IsControlAlive(pTabBar)) pTabBar->Draw(own, scale);
  rect = saved;
}

bool RGUIFileListManager::Tick() {
  const bool result = RGUIControl::Tick();
  if (pFlipper != nullptr && IsControlAlive(pFlipper)) pFlipper->Tick();
  if (pTabBar != nullptr && IsControlAlive(pTabBar)) pTabBar->Tick();
  return result;
}

void RGUIFileListManager::ApplySkin() {
  // A manager loaded from XML keeps the colours it came with.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  if (pTabBar == nullptr || !IsControlAlive(pTabBar)) return;
  RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA c3 = skin.GetColor(3);
  const RColorRGBA c10 = skin.GetColor(10);
  const RColorRGBA grey(100, 100, 100, 255);
  pTabBar->SetTextColor(c10);
  pTabBar->SetIconColor(c10);
  if (RGUIView* indicator = pTabBar->GetIndicator()) {
    indicator->backShape.SetBackColor(c10);
    indicator->backShape.SetFrameColor(c10);
  }
  for (int i = 0; i < pTabBar->GetItemCount(); ++i) {
    if (RGUIButton* tab = pTabBar->GetButton(i)) {
      tab->SetIconColor(c10);
      tab->SetTextColor(c10);
    }
  }
  pTabBar->SetBackShape(4, c3, c3, grey, grey, true, 2.0f, 10.0f, 0, 0.0f, 0);
}
