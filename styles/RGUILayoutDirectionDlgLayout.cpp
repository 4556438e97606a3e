// The direction dialog's layout pass, drawing, tick and colours.
#include <algorithm>

#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteDrawing.h"
#include "styles/RGUILayoutDirectionDlg.h"

namespace {

constexpr float kButtonSize = 70;
constexpr float kGap = 10;

RColorRGBA Skin(int index) { return RGUIColorManager::GetInstance().GetColor(index); }

}  // namespace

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
    if (H >= Scaled(150)) {
      SetAllowVerticalScroll(true);
      SetAllowHorizontalScroll(false);
      const float w = std::min((W - 5 * m) / 2, ScaledX(150));
      const float h = std::min(Scaled(60), (H - 2 * m) / 2);
      float x = m;
      float y = m;
      for (int i = 0; i < count; ++i) {
        if (x + w > W && x > m) {
          x = m;
          y += h + m;
        }
        RGUIControl* item = GetChild(i);
        item->SetPosition(x, y);
        item->SetSize(w, h);
        x += w + m;
      }
    } else {
      SetAllowVerticalScroll(false);
      SetAllowHorizontalScroll(true);
      const float bar = GetHBar() != nullptr ? GetHBar()->GetThickness() : 0.0f;
      const float w = std::min((W - 5 * m) / 3, ScaledX(150));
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
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* item = GetChild(i);
    item->SetTextColor(text);
    item->SetIconColor(text);
    item->SetBackgroundColor(Skin(RSkinColors::kContent));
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
