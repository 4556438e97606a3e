// RGUIControl::SetChildButtonColors: recolours the button children of a
// container (tool bars and button rows re-themed as one). It lives with the
// button because it reaches into the button's parts. Main thread.
#include <vector>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIShape.h"

void RGUIControl::SetChildButtonColors(const RColorRGBA& diffuse, const RColorRGBA& frame) {
  const std::vector<RGUIControl*> children = childList.Snapshot();

  bool changed = false;
  for (RGUIControl* child : children) {
    if (child == nullptr || !IsControlAlive(child) || !child->IsButton()) continue;
    auto* button = static_cast<RGUIButton*>(child);
    button->cButtonDiffuse = diffuse;
    if (button->pBackShape) {
      RGUIShape& shape = *button->pBackShape;
      shape.SetBackColor(diffuse);
      shape.SetFrameColor(frame);
      // A dark frame gets a lighter shadow, a light one a darker shadow.
      const int sum = int(frame.r) + int(frame.g) + int(frame.b);
      shape.cShadowColor = sum <= 384 ? frame.Lighten(0.5f) : frame.Darken(0.5f);
      shape.pathShadow.SetLineColor(shape.cShadowColor);
    } else {
      button->sprBackground.cDiffuse = diffuse;
      button->sprBackground.SetAlpha(diffuse.a);
    }
    changed = true;
  }
  if (changed) InvalidateAll(false);
}
