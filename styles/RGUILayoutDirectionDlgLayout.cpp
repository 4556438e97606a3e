// The direction dialog's grid: six in one row when they fit, else rows the
// dialog grows upwards to show; the white well its pictures lie in on a dark
// skin.
#include <algorithm>

#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIRegistry.h"
#include "styles/RGUILayoutDirectionDlg.h"

namespace {

constexpr float kButtonSize = 70;
constexpr float kGap = 10;
// The narrowest direction button whose name and picture still read.
constexpr float kMinButton = 80;
constexpr int kShownDirections = 6;

constexpr RColorRGBA kWhite{255, 255, 255, 255};

}  // namespace

// Six in one row when each gets kMinButton between the paddings the round
// buttons need at the sides; otherwise as many columns as fit (one to
// three), the rows below one another.
RGUIPictureGridDlg::GridPlan RGUILayoutDirectionDlg::PlanGrid(float W) const {
  const float m = ScaledX(kGap);
  const float usable = W - 2 * 0.66f * Scaled(kButtonSize);
  const float minimum = ScaledX(kMinButton);
  GridPlan plan;
  const float rowWidth = (usable - (kShownDirections + 1) * m) / kShownDirections;
  if (rowWidth >= minimum) {
    plan.columns = kShownDirections;
    plan.width = std::min(rowWidth, ScaledX(150));
    plan.oneRow = true;
    return plan;
  }
  plan.columns = std::clamp(int((usable - m) / (minimum + m)), 1, 3);
  plan.width = std::max(
      0.0f, std::min((usable - float(plan.columns + 1) * m) / float(plan.columns), ScaledX(150)));
  return plan;
}

float RGUILayoutDirectionDlg::NeededHeight(float W) const {
  const GridPlan plan = PlanGrid(W);
  if (plan.oneRow) return 0;
  const int rows = (kShownDirections + plan.columns - 1) / plan.columns;
  const float m = ScaledX(kGap);
  return float(rows) * Scaled(60) + float(rows + 1) * m;
}

void RGUILayoutDirectionDlg::ApplySkin() {
  if (bLoadedFromXml) return;
  RGUIPictureGridDlg::ApplySkin();
  const RColorRGBA contentColour = RGUIColorManager::GetInstance().GetColor(RSkinColors::kContent);
  // The direction pictures are drawn dark: on a dark skin they lie in a
  // white well, or they would not be seen.
  const bool darkContent = contentColour.r + contentColour.g + contentColour.b < 385;
  for (int i = 0; i < GetChildCount(); ++i) {
    auto* button = dynamic_cast<RGUIContentButton*>(GetChild(i));
    RGUIControl* content = button != nullptr ? button->GetContent() : nullptr;
    if (content == nullptr || !IsControlAlive(content)) continue;
    if (auto* picture = dynamic_cast<RGUIImageView*>(content)) {
      picture->SetBackgroundColor(kWhite);
      picture->SetShowBackground(darkContent);
    }
  }
}
