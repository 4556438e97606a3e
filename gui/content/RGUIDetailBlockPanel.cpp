#include "gui/content/RGUIDetailBlockPanel.h"

#include "gui/content/RGUIDetailListItem.h"

RGUIDetailBlockPanel::RGUIDetailBlockPanel(bool bUseDPI) : RGUIPanel(bUseDPI) {
  SetTicksOnRequest(true);
}

void RGUIDetailBlockPanel::Update() {
  if (!bVisible) return;
  // The panel's own pass (background, content bounds, bars) runs with a
  // visible range that admits no child, so that it walks no tile; the
  // children's part follows here. The range is read by nothing else
  // within the pass and is put back at once.
  const int32_t first = GetVisibleFirst();
  const int32_t last = GetVisibleLast();
  SetVisibleRange(1, 0);
  RGUIPanel::Update();
  SetVisibleRange(first, last);
  if (!bVisible) return;
  const int count = GetChildCount();
  for (int i = 0; i < count; ++i) {
    // A child that adds or removes siblings ends the pass.
    if (GetChildCount() != count) break;
    RGUIControl* child = GetChild(i);
    if (child == nullptr) break;
    if (child->ctControlType != RGUIDetailListItem::kType) {
      child->Update();
      continue;
    }
    // What the tile's own tick would do; done here, the tile shows its new
    // layout in this frame.
    if (!child->bNeedsLayout || !child->bVisible) continue;
    child->bNeedsLayout = false;
    child->Update();
    child->bNeedsRebuild = false;
  }
}
