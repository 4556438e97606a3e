// The alert's layout and skin.
#include <algorithm>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIAlert.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

template <class T>
bool Alive(T* control) {
  // Children are registered controls with lifetimes of their own, so each pointer is checked
  // before it is used.
  return control != nullptr && IsControlAlive(control);
}

// The preferred height, or the height while it is unset.
float PreferredOrHeight(const RGUIControl& c) {
  const float preferred = c.GetPreferredHeight();
  return IsTargetSet(preferred) ? preferred : c.iHeight;
}

}  // namespace

void RGUIAlert::Update() {
  // A hidden or fading alert keeps its last layout.
  if (!bShown) return;
  const float SW = GetScreenWidth();
  const float SH = GetScreenHeight();
  float W = fLaidOutWidth;
  float H = fLaidOutHeight;

  // The full layout is skipped while nothing changed. Comparing the current size with the laid-out
  // one also catches a resize from outside; zero means no layout has been made yet.
  const bool full = bNeedsRebuild || HasScreenSizeChanged() || fLaidOutWidth == 0 ||
                    fLaidOutHeight == 0 || iWidth != fLaidOutWidth || iHeight != fLaidOutHeight;
  if (full) {
    RememberScreenSize();
    const float m = ScaleX(10);
    // At least 50 units of screen width stay free. Unscaled, a 400 wide screen gives W = 350 and
    // an inner width of 330; from 550 upwards W stays 500.
    W = std::min(ScaleX(500), SW - ScaleX(50));
    const float I = W - 2 * m;
    const float bar = ScaleY(55);

    // The picture.
    const float L = 0.66f * std::min(SW, SH);
    // At least 70 units, at most 0.66 of the shorter screen side, and the upper limit wins.
    // Unscaled on 1000 x 800 the limit is 528: a preferred 0 becomes 70, and 600 becomes 528.
    float pw = std::min(L, std::max(fPreferredPictureWidth, ScaleX(70)));
    float ph = std::min(L, std::max(fPreferredPictureHeight, ScaleY(70)));
    if (pw > I) {
      // Height shrinks by the same factor as width, which keeps the proportions: 400 x 200 in an
      // inner width of 330 becomes 330 x 165.
      ph = ph * (pw != 0 ? I / pw : 1.0f);
      pw = I;
    }
    const bool hasPicture =
        sprPicture.GetAnimation() != nullptr || sprPicture.GetImage() != nullptr;

    // The text area.
    float TW = I;
    float TX = m;
    float CW = I;
    if (hasPicture) {
      // Text takes the room right of the picture. With W = 500, m = 10 and pw = 70, TX is 90 and
      // TW is 400, ending one margin before the edge. CW = 340 is the widest text that can be
      // centred in the whole box without touching the picture.
      TW = I - pw - m;
      TX = pw + 2 * m;
      CW = I - 2 * pw;
    }
    // A picture wider than half the box would leave too narrow a text column, so it goes above the
    // text, which then gets the full inner width.
    const bool pictureOnTop = pw > W / 2;
    if (pictureOnTop) {
      TW = I;
      TX = m;
      CW = I;
      sprPicture.SetSize(pw, ph);
      sprPicture.SetPosition((W - pw) / 2, m);
    } else if (hasPicture) {
      sprPicture.SetSize(pw, ph);
      sprPicture.SetPosition(m, m);
    }

    // The message: display only, growing with its text.
    float textTop = m;
    float textHeight = 0;
    if (Alive(pMessage)) {
      pMessage->SetDisabled(true, true);
      pMessage->SetTextHeight(ScaleY(25));
      pMessage->SetSizeLimits(true, 0, ScaleX(50), TW, ScaleY(40), SH - bar - 2 * m, 100, true);
      // The message must lay itself out before its width and height are read below.
      pMessage->Update();
      pMessage->Update();
      // Short text is centred in the box, not in its column: 200 wide in 500 starts at 150, clear
      // of the picture's end at 80. Text of 380 exceeds CW and stays at 90.
      if (CW > pMessage->iWidth) TX = (W - pMessage->iWidth) / 2;
      textHeight = pMessage->iHeight;
      const float t = PreferredOrHeight(*pMessage);
      if (pictureOnTop) {
        textTop = 2 * m + ph;
        // Three margins: above the picture, between picture and text, and below the text. With ph
        // = 300, t = 60 and bar = 55 the box is 445 high and the text starts at 320.
        H = t + ph + 3 * m + bar;
        pMessage->SetPosition(m, textTop);
      } else {
        // The taller of text and picture decides. As ph has its minimum even without a picture, a
        // one-line message still gets 70 + 20 + 55 = 145.
        H = std::max(t, ph) + 2 * m + bar;
        if (hasPicture && ph > textHeight) {
          // Centres the text on the picture's height: 40 high beside a picture of 70 starts at 10
          // + 15 = 25.
          textTop = m + (ph - textHeight) / 2;
        } else {
          textTop = (H - bar - textHeight) / 2;
        }
        pMessage->SetPosition(TX, textTop);
      }
      textTop = pMessage->iRelativeY;
    }
    // Comes before the check box, which may still add to the height below.
    H = std::min({H, ScaleY(700), 0.75f * SH});

    // The check box below the text.
    if (Alive(pCheckBox)) {
      pCheckBox->SetTextHeight(ScaleY(20));
      if (pCheckBox->HasText()) {
        pCheckBox->SetVisible(true);
        const float below = H - bar - (textTop + textHeight);
        // Adds just what is missing for a strip as high as the button row. With H = 145, bar = 55
        // and text ending at 65, 25 are free, so H grows by 30 to 175.
        if (below < bar) H += bar - below;
        const float boxWidth = Alive(pMessage) ? pMessage->iWidth : TW;
        pCheckBox->SetSize(boxWidth, ScaleY(25));
        pCheckBox->FitLabelHeight(ScaleY(25));
        const float left = Alive(pMessage) ? pMessage->iRelativeX : TX;
        pCheckBox->SetPosition(left, textTop + textHeight + ScaleY(5));
      } else {
        pCheckBox->SetVisible(false);
      }
    }

    SetSize(W, H);
    sprBackdrop.SetSize(SW, SH);
    sprBackdrop.SetPosition(0, 0);
    shpBackground.SetVisible(bVisible);
    shpBackground.SetBounds(0, 0, W, H);

    // The buttons' row.
    const float bm = ScaleX(10);
    const float bh = bar - ScaleY(10);
    const float y = H - bar;
    // The second command, not a text, decides on two buttons. The second button stands left and
    // the first right: with W = 500 both are 235 wide, at 10 and 255.
    if (iSecondCommand != 0) {
      const float bw = (W - 3 * bm) / 2;
      if (Alive(pSecondButton)) {
        pSecondButton->SetSize(bw, bh);
        pSecondButton->SetPosition(bm, y);
      }
      if (Alive(pFirstButton)) {
        pFirstButton->SetSize(bw, bh);
        pFirstButton->SetPosition(2 * bm + bw, y);
      }
    } else {
      if (Alive(pSecondButton)) pSecondButton->SetVisible(false);
      if (Alive(pFirstButton)) {
        pFirstButton->SetSize(W - 2 * bm, bh);
        pFirstButton->SetPosition(bm, y);
      }
    }
    if (Alive(pFirstButton)) pFirstButton->SetTextColor(cButtonText);
    if (Alive(pCloseButton)) {
      if (iCloseCommand != 0) {
        const float side = bar;
        pCloseButton->SetSize(side, side);
        // Centred on the box's top right corner, so half of it lies outside the alert's own
        // rectangle.
        pCloseButton->SetPosition(W - side / 2, -side / 2);
      } else {
        pCloseButton->SetVisible(false);
      }
    }
    // Recorded after the final height is known; the next Update compares against these and can
    // skip the layout.
    fLaidOutWidth = W;
    fLaidOutHeight = H;
  }

  // Centred on the screen, always.
  const float x = (SW - W) / 2;
  const float y = (SH - H) / 2;
  if (x != iRelativeX || y != iRelativeY) Invalidate();
  // Clears the movement targets and writes the position directly, so the box sits centred at once.
  // UpdateRect must follow, as the fields were set without a setter.
  SetRawTargetX(kNoTarget);
  SetRawTargetY(kNoTarget);
  iRelativeX = x;
  iRelativeY = y;
  UpdateRect();
  RGUIControl::Update();
}

void RGUIAlert::ApplySkin() {
  // An alert loaded from XML keeps the look it was loaded with, children included.
  if (bLoadedFromXml) return;
  // General colours first; the settings below then override them for single parts.
  ApplySkinToChildren();
  const RColorRGBA c0 = SkinBackground();
  const RColorRGBA c1 = SkinMenu();
  const RColorRGBA c5 = SkinAccentLight();
  const RColorRGBA c6 = SkinWarning();
  const RColorRGBA c7 = SkinText();
  const RColorRGBA shadow(0, 0, 0, 200);
  const RColorRGBA white(255, 255, 255, 255);

  // Set before ShapeFirstButton, which reads them. The assignment is unconditional, so a request's
  // own button colours have to be applied after a skin pass.
  cButtonBack = c5;
  cButtonText = c7;
  sprBackdrop.cDiffuse = RColorRGBA(20, 20, 20, 255);
  sprBackdrop.SetAlpha(200);

  shpBackground.SetTypeRadiusCorners(RGUIShape::kRoundRect, ScaleX(30), 0);
  shpBackground.fFrameThickness = ScaleX(4);
  shpBackground.pathFrame.SetLineWidth(ScaleX(4));
  shpBackground.pathShadow.SetLineWidth(ScaleX(8));
  shpBackground.bDoShadow = true;
  shpBackground.SetBackColor(c1);
  shpBackground.SetFrameColor(c1);
  shpBackground.cShadowColor = shadow;
  shpBackground.pathShadow.SetLineColor(shadow);
  shpBackground.cSelectionColor = white;
  shpBackground.pathGlow.SetLineColor(white);
  InvalidateAll(false);

  if (Alive(pMessage)) pMessage->SetTextColor(c7);
  if (Alive(pSecondButton)) {
    pSecondButton->SetTextColor(c7);
    pSecondButton->SetShape(RGUIShape::kRoundRect, c0, c7, c0, c0, false, ScaleX(2), 49.5f, 0, 0,
                            0);
  }
  if (Alive(pFirstButton)) {
    pFirstButton->SetTextColor(c7);
    ShapeFirstButton();
  }
  if (Alive(pCloseButton)) {
    pCloseButton->SetColor(c0);
    pCloseButton->SetIconColor(c6);
    pCloseButton->SetIconLimit(ScaleX(25), ScaleY(25));
  }
  if (Alive(pCheckBox)) pCheckBox->SetTextColor(c7);
  for (RGUIButton* b : {pFirstButton, pSecondButton}) {
    // The comparison spares both buttons a rebuild when their text height already fits.
    if (Alive(b) && b->GetTextHeight() != ScaleY(25)) {
      b->SetTextHeight(ScaleY(25));
      b->InvalidateAll(false);
    }
  }
}
