// The language dialog's layout, drawing and skin.
#include <algorithm>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUILangSelectionDlg.h"

// Does nothing while the dialog is closed. Size and position are worked out again only after a
// rebuild request or a screen size change, but the parts are placed on every call from the panel's
// current iWidth and iHeight.
void RGUILangSelectionDlg::Update() {
  if (!bOpen) return;
  if (bNeedsRebuild || HasScreenSizeChanged()) {
    RememberScreenSize();
    const RRectF saved = GetSavedScreenRect(false);
    // The width is measured with ScaleY, like the height, so the panel keeps its proportions; a
    // narrow screen caps it. With both scales at 1, an 800 wide screen gives 350 and a 320 wide
    // one gives 300.
    const float w = std::min(GetScreenWidth() - ScaleX(20), ScaleY(350));
    const float h = ScaleY(180);
    SetSize(w, h);
    // Centres the panel in the saved screen rectangle, not at the screen's origin: for left 0,
    // right 800 and w 350 the left edge is 225.
    SetPosition(saved.left + (saved.right - saved.left - w) / 2,
                saved.top + (saved.bottom - saved.top - h) / 2);
  }
  const float W = iWidth;
  const float H = iHeight;
  sprDim.SetPosition(0, 0);
  sprDim.SetSize(GetScreenWidth(), GetScreenHeight());
  shpPanel.SetVisible(bVisible);
  shpPanel.SetBounds(0, 0, W, H);

  const float titleHeight = pTitle->GetTextHeight();
  pTitle->SetPosition(ScaleY(10), ScaleY(10));
  pTitle->SetSize(W - ScaleY(20), titleHeight);
  pLanguageButton->SetPosition(ScaleY(10), ScaleY(10) + titleHeight + ScaleY(10));
  pLanguageButton->SetSize(W - ScaleY(20), ScaleY(50));
  const float gap = ScaleX(10);
  // Three gaps frame two equal buttons. For W 350 and gap 10 each is 160 wide: Cancel covers 10 to
  // 170 and OK 180 to 340.
  const float bw = (W - 3 * gap) / 2;
  const float by = H - ScaleY(10 + 50);
  pCancelButton->SetPosition(gap, by);
  pCancelButton->SetSize(bw, ScaleY(50));
  pOkButton->SetPosition(2 * gap + bw, by);
  pOkButton->SetSize(bw, ScaleY(50));
  RGUIControl::Update();
}

void RGUILangSelectionDlg::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  // The dimming layer is placed in screen coordinates at scale 1, so it covers the screen wherever
  // the panel stands.
  sprDim.Draw(::GetScreenRect(), 1.0f);
  const RRectF saved = rect;
  const RRectF own = OwnRect(saved, scale);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) dropShadow->sprite->Draw(own, scale);
  shpPanel.Draw(own, scale);
  for (RGUIControl* part : {static_cast<RGUIControl*>(pTitle),
                            static_cast<RGUIControl*>(pLanguageButton),
                            static_cast<RGUIControl*>(pCancelButton),
                            static_cast<RGUIControl*>(pOkButton)}) {
    if (part->IsShown()) {
      // Draw takes its rectangle by reference and may change it, so each part gets a fresh copy of
      // the panel's.
      RRectF r = own;
      part->Draw(r, scale);
    }
  }
  rect = saved;
}

void RGUILangSelectionDlg::ApplySkin() {
  if (bLoadedFromXml) return;
  // The children take the general skin first; the colours and shapes set below then replace it.
  ApplySkinToChildren();
  RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA c1 = skin.GetColor(1);
  const RColorRGBA c2 = skin.GetColor(2);
  const RColorRGBA c6 = skin.GetColor(6);
  const RColorRGBA c8 = skin.GetColor(8);
  const RColorRGBA black(0, 0, 0, 255);
  const RColorRGBA shadow(0, 0, 0, 200);

  shpPanel.SetTypeAndCorners(RGUIShape::kRoundRect, 0, 0, ScaleX(25), 0);
  shpPanel.fFrameThickness = ScaleX(4);
  shpPanel.pathFrame.SetLineWidth(ScaleX(4));
  shpPanel.pathShadow.SetLineWidth(ScaleX(8));
  shpPanel.SetBackColor(c2);
  shpPanel.SetFrameColor(c2);
  shpPanel.cSelectionColor = c2;
  shpPanel.pathGlow.SetLineColor(c2);
  shpPanel.cShadowColor = black;
  shpPanel.pathShadow.SetLineColor(black);
  shpPanel.bDoShadow = true;
  InvalidateAll(false);

  sprDim.cDiffuse = RColorRGBA(20, 20, 20, 255);
  sprDim.SetAlpha(200);

  pLanguageButton->SetTextColor(c8);
  pLanguageButton->SetStateIconWithOffset(u"Icons/Simple/64x64/LeftDoubleArrow?Rotate=270", 3,
                                          -ScaleX(10), 0);
  pLanguageButton->SetShape(RGUIShape::kRect, c1, c1, shadow, c1, true, ScaleX(4), 0, 0, 0, 0);
  pCancelButton->SetTextColor(c8);
  pCancelButton->SetShape(RGUIShape::kRoundRect, c1, c8, c1, c1, false, ScaleX(2), 49.5f, 0, 0,
                          0);
  pOkButton->SetTextColor(c8);
  pOkButton->SetShape(RGUIShape::kRoundRect, c6, c8, c6, c6, false, ScaleX(2), 49.5f, 0, 0, 0);
  // The title is white, except on a light panel (the Day skin's), where
  // white would not be read at all.
  const bool lightPanel = int(c2.r) + c2.g + c2.b > 384;
  // The limit of 384 is an average of 128 for each channel: a panel of (200, 200, 200) adds up to
  // 600 and takes skin colour 7, one of (40, 40, 40) adds up to 120 and keeps white.
  pTitle->SetTextColor(lightPanel ? skin.GetColor(7) : RColorRGBA(255, 255, 255, 255));
}
