#include "gui/content/RGUITreeView.h"

RGUITreeView::RGUITreeView(bool bUseDPI) : RGUIControl(kType, bUseDPI) {}

RGUITreeView::~RGUITreeView() = default;

// Never open, so never drawn.
void RGUITreeView::Draw(RRectF& /*rect*/, float /*scale*/) {}

void RGUITreeView::Close() {
  bOpen = false;
  bRebuildRequested = false;
  pNodeToSelect = nullptr;
}
