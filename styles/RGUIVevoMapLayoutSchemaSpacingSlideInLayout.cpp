// The spacing panel's layout pass and colours.
#include <algorithm>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/widgets/RGUISliderH.h"
#include "styles/RGUIVevoMapLayoutSchemaSpacingSlideIn.h"

void RGUIVevoMapLayoutSchemaSpacingSlideIn::LayOutParts() {
  const float w = iWidth;
  const float h = iHeight;
  const float m = ScaledX(2);
  const float my = ScaledY(2);
  const float sliderH = ScaledY(45);
  if (pSlider) {
    pSlider->SetPosition(m, my);
    pSlider->SetSize(std::max(0.0f, w - 2 * m), sliderH);
  }
  if (pSubtreeBox) {
    const float top = my + sliderH;
    const float boxH = std::max(0.0f, h - top - my);
    pSubtreeBox->SetPosition(ScaledX(25), top);
    pSubtreeBox->SetSize(std::max(0.0f, 0.75f * w - m), boxH);
    // The largest text the box's height takes, at most 25.
    pSubtreeBox->SetTextHeight(std::min(ScaledY(25), boxH));
  }
  if (pDoneButton) {
    const float bw = std::max(0.0f, 0.25f * w - 2 * m);
    pDoneButton->SetSize(bw, ScaledY(43));
    pDoneButton->SetPosition(w - ScaledX(25) - bw, h - ScaledY(47));
  }
}

void RGUIVevoMapLayoutSchemaSpacingSlideIn::RecolorParts() {
  RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA back = skin.GetColor(RSkinColors::kBackground);
  const RColorRGBA text = skin.GetColor(RSkinColors::kText);
  const RColorRGBA fill = skin.GetColor(RSkinColors::kAccentLight);
  SetBackgroundColor(back);
  if (pSlider) pSlider->SetColor(back);
  if (pSubtreeBox) pSubtreeBox->SetTextColor(text);
  if (pDoneButton) {
    pDoneButton->SetTextColor(text);
    pDoneButton->SetIconColor(text);
    pDoneButton->SetShape(5, fill, text, {0, 0, 0, 0}, fill, false, ScaledX(2), 49.5f, 0, 0, 0);
    // The skin took the button's own colour back to the background, which
    // the shape shows from the next press on.
    pDoneButton->SetColor(fill);
  }
}
