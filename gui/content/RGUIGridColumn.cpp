#include "gui/content/RGUIGridColumn.h"

#include <algorithm>

#include "gui/core/RGUIRegistry.h"
#include "render/RSpritePathAdvance.h"

namespace {

// Controls the column holds without listing them as children.
void FreeHeld(RGUIControl* control) {
  if (control == nullptr || !IsControlAlive(control, kAnyControlType)) return;
  control->parent = nullptr;
  control->DeleteLater();
}

}  // namespace

RGUIGridColumn::RGUIGridColumn(bool bUseDPI) : RGUIListView(bUseDPI) {}

RGUIGridColumn::~RGUIGridColumn() {
  FreeHeld(pHeader);
  FreeHeld(pExtra);
  pHeader = pExtra = nullptr;
}

void RGUIGridColumn::SetColumnWidth(float width) {
  if (width == fColumnWidth) return;
  fColumnWidth = width;
  InvalidateWithParents();
}

void RGUIGridColumn::SetHeader(RGUIControl* header) {
  if (header == pHeader) return;
  FreeHeld(pHeader);
  pHeader = header;
  // Placed in the grid's frame; a column outside a grid gets its grid's
  // frame at the grid's next layout.
  if (header != nullptr) header->parent = parent;
  InvalidateWithParents();
}

void RGUIGridColumn::SetExtraControl(RGUIControl* control) {
  if (control == pExtra) return;
  FreeHeld(pExtra);
  pExtra = control;
  if (control != nullptr) control->parent = this;
}

void RGUIGridColumn::SetAlpha(int alpha) {
  // The list view compares with the alpha before the change.
  RGUIListView::SetAlpha(alpha);
  uAlpha = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
}

void RGUIGridColumn::Update() {
  RGUIListView::Update();
  if (uAlpha == 255) return;
  pBackShape->SetAlpha(uAlpha);
  pFrame->SetAlpha(uAlpha);
  pDivider->SetAlpha(uAlpha);
}
