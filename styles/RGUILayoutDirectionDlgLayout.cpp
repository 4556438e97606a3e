// The direction dialog's layout pass, drawing, tick and colours.
#include <algorithm>

#include "gui/content/RGUIImageView.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteDrawing.h"
#include "styles/RGUILayoutDirectionDlg.h"

namespace {

constexpr float kButtonSize = 70;
constexpr float kGap = 10;
// The narrowest direction button whose name and picture still read.
constexpr float kMinButton = 80;

constexpr RColorRGBA kWhite{255, 255, 255, 255};

RColorRGBA Skin(int index) { return RGUIColorManager::GetInstance().GetColor(index); }

}  // namespace

// The width between the paddings the round buttons need at the sides.
float RGUILayoutDirectionDlg::UsableWidth(float W) const {
  return W - 2 * 0.66f * Scaled(kButtonSize);
}

// Six in one row when each gets kMinButton; otherwise as many columns as
// fit (at least one), the rows below one another.
RGUILayoutDirectionDlg::Grid RGUILayoutDirectionDlg::PlanGrid(float W) const {
  const float m = ScaledX(kGap);
  const float usable = UsableWidth(W);
  const float minimum = ScaledX(kMinButton);
  Grid grid;
  const float rowWidth = (usable - (kShownDirections + 1) * m) / kShownDirections;
  if (rowWidth >= minimum) {
    grid.columns = kShownDirections;
    grid.width = std::min(rowWidth, ScaledX(150));
    return grid;
  }
  grid.columns = std::clamp(int((usable - m) / (minimum + m)), 1, 3);
  grid.width = std::max(0.0f, std::min((usable - float(grid.columns + 1) * m) / float(grid.columns),
                                       ScaledX(150)));
  return grid;
}

float RGUILayoutDirectionDlg::GridHeight(float W) const {
  const Grid grid = PlanGrid(W);
  if (grid.columns >= kShownDirections) return 0;
  const int rows = (kShownDirections + grid.columns - 1) / grid.columns;
  const float m = ScaledX(kGap);
  return float(rows) * Scaled(60) + float(rows + 1) * m;
}

void RGUILayoutDirectionDlg::Update() {
  if (!bOpen) {
    RGUIPanel::Update();
    return;
  }
  const float W = IsTargetSet(iTargetWidth) ? iTargetWidth : iWidth;
  const float H = IsTargetSet(iTargetHeight) ? iTargetHeight : iHeight;
  if (bNeedsLayout || W != fLaidOutW || H != fLaidOutH || W == 0 || H == 0) {
    const float m = ScaledX(kGap);
    const int count = GetChildCount();
    const Grid grid = PlanGrid(W);
    if (H >= Scaled(150)) {
      SetAllowVerticalScroll(true);
      SetAllowHorizontalScroll(false);
      const float h = std::min(Scaled(60), (H - 2 * m) / 2);
      int column = 0;
      float y = m;
      for (int i = 0; i < count; ++i) {
        if (column == grid.columns) {
          column = 0;
          y += h + m;
        }
        RGUIControl* item = GetChild(i);
        item->SetPosition(m + float(column) * (grid.width + m), y);
        item->SetSize(grid.width, h);
        ++column;
      }
    } else {
      SetAllowVerticalScroll(false);
      SetAllowHorizontalScroll(true);
      // A row that shows all six needs no scroll bar under it.
      const bool allShown = grid.columns >= kShownDirections;
      const float bar = GetHBar() != nullptr && !allShown ? GetHBar()->GetThickness() : 0.0f;
      const float w = allShown ? grid.width : std::min((W - 5 * m) / 3, ScaledX(150));
      const float h = std::min(H - (bar + 2 * m), Scaled(100));
      float x = m;
      for (int i = 0; i < count; ++i) {
        RGUIControl* item = GetChild(i);
        item->SetPosition(x, (H - h) / 2);
        item->SetSize(w, h);
        x += w + m;
      }
    }
    const float s = Scaled(kButtonSize);
    if (pConfirmButton != nullptr) {
      pConfirmButton->SetSize(s, s);
      pConfirmButton->SetPosition(-0.3f * s, -0.5f * s);
    }
    if (pCloseButton != nullptr) {
      pCloseButton->SetSize(s, s);
      pCloseButton->SetPosition(W - 0.7f * s, -0.5f * s);
    }
    // The round buttons hanging over the edges take presses there.
    SetRegisterClickMargins({s / 2, 0.3f * s, 0, 0.3f * s});
    SetContentMargins(0.66f * s, 0);
    fLaidOutW = W;
    fLaidOutH = H;
  }
  // Free-form has a button but is never offered here.
  if (const int count = GetChildCount(); count > 0) GetChild(count - 1)->SetVisible(false);
  for (RGUIButton* button : {pCloseButton, pConfirmButton}) {
    if (button != nullptr) button->Update();
  }
  RGUIPanel::Update();
}

bool RGUILayoutDirectionDlg::Tick() {
  if (!bOpen) return false;
  const bool result = RGUIPanel::Tick();
  for (RGUIButton* button : {pCloseButton, pConfirmButton}) {
    if (button != nullptr) button->Tick();
  }
  return result;
}

void RGUILayoutDirectionDlg::Draw(RRectF& rect, float scale) {
  if (!bOpen || !bVisible) return;
  const RRectF own = ControlRectIn(*this, rect, scale);
  const RRectF clip = GetCurrentClipRect();
  const RRectF screen = ::GetScreenRect();
  RRectF buttonsRect = own;
  rPlacement = IntersectRects(own, screen);
  SetClipRect(rPlacement);
  RGUIPanel::Draw(rect, scale);
  SetClipRect(screen);
  if (pCloseButton != nullptr) pCloseButton->Draw(buttonsRect, scale);
  if (pConfirmButton != nullptr) pConfirmButton->Draw(buttonsRect, scale);
  SetClipRect(clip);
}

void RGUILayoutDirectionDlg::ApplySkin() {
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  SetBackgroundColor(Skin(RSkinColors::kBackground));
  const RColorRGBA text = Skin(RSkinColors::kText);
  const RColorRGBA contentColour = Skin(RSkinColors::kContent);
  // The direction pictures are drawn dark: on a dark skin they lie in a
  // white well, or they would not be seen.
  const bool darkContent = contentColour.r + contentColour.g + contentColour.b < 385;
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* item = GetChild(i);
    item->SetTextColor(text);
    item->SetIconColor(text);
    item->SetBackgroundColor(contentColour);
    auto* button = dynamic_cast<RGUIContentButton*>(item);
    RGUIControl* content = button != nullptr ? button->GetContent() : nullptr;
    if (content == nullptr || !IsControlAlive(content)) continue;
    if (auto* picture = dynamic_cast<RGUIImageView*>(content)) {
      picture->SetBackgroundColor(kWhite);
      picture->SetShowBackground(darkContent);
    }
  }
}

void RGUILayoutDirectionDlg::SetVisible(bool bShow) {
  for (RGUIButton* button : {pCloseButton, pConfirmButton}) {
    if (button != nullptr) button->SetVisible(bShow);
  }
  RGUIPanel::SetVisible(bShow);
}

void RGUILayoutDirectionDlg::SetFade(bool fade) {
  for (RGUIButton* button : {pCloseButton, pConfirmButton}) {
    if (button != nullptr) button->SetFade(fade);
  }
  RGUIPanel::SetFade(fade);
}
