// The input dialog's layout, drawing and skin.
#include <algorithm>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "text/RGUIEditTextSingleline.h"

namespace {

// A null text and an empty one both count as no label. Sizing and placement both ask this helper,
// so a field without a label loses its row in the dialog's height and in the field column alike.
bool HasLabelText(const RGUIControl* label) {
  const char16_t* text = label->GetText();
  return text != nullptr && text[0] != 0;
}

}  // namespace

// Recomputes the arrangement on each call while open. The dialog's own size and position change
// only in the sizing block; the parts below it are placed anew each time from iWidth and iHeight.
// A closed dialog keeps its last layout while it fades.
void RGUIInputDialog::Update() {
  if (!bOpen) return;
  const auto X = [this](float v) { return ScaleX(v); };
  const auto Y = [this](float v) { return ScaleY(v); };
  const RRectF saved = GetSavedScreenRect(false);
  const float SW = saved.right - saved.left;
  const float SH = saved.bottom - saved.top;
  const bool portrait = SH > SW;
  // Portrait screens start out roomy whatever their height; the sizing below may still take that
  // back.
  bRoomy = portrait || SH >= Y(iMode == 1 ? 280 : 240);

  // Sizing.
  const bool full = bNeedsRebuild;
  if (full || HasScreenSizeChanged()) {
    RememberScreenSize();
    if (full) ApplyTextHeights();
    bCompact = false;
    float w = 0, h = 0;
    if (bRoomy) {
      static constexpr float kRoomyHeights[4] = {240, 280, 360, 240};
      w = std::min(SW - X(20), Y(350));
      h = Y(kRoomyHeights[iMode]);
      for (int i = 0; i < UsedFieldCount(); ++i) {
        // Y(22) is the label's row: mode 1 with both labels empty asks for 280 - 44 = 236 scaled
        // units.
        if (!HasLabelText(fields[i].pLabel)) h -= Y(22);
      }
    } else {
      static constexpr float kFlatHeights[4] = {120, 210, 340, 120};
      w = std::min(SW - X(20), Y(450));
      h = Y(kFlatHeights[iMode]);
    }
    bool screenHigh = false;
    // Compact mode gives up title and labels for height: mode 2 drops from 360 to 135 + 18 + 45 +
    // 12 = 210 units. Only when that is still too high does the screen's height decide.
    if (h > SH) {
      bCompact = true;
      static constexpr float kCompactHeights[4] = {6 * 2 + 45 + 45 + 6 * 2,
                                                   45 * 2 + 6 * 3 + 45 + 6 * 2,
                                                   45 * 3 + 6 * 3 + 45 + 6 * 2,
                                                   45 * 2 + 6 * 2 + 45 + 6 * 2};
      h = Y(kCompactHeights[iMode]);
      if (h > SH) {
        h = SH;
        w = Y(350);
        bRoomy = false;
        screenHigh = true;
      }
    }
    // A dialog cut to the screen's height keeps that height: it is what
    // the screen allows, and less would waste it.
    if (!screenHigh && (!bRoomy || !HasLabelText(pTitle))) h -= Y(30);
    float extra = 0;
    int counted = 0;
    for (int i = iFirstExtraChild; i < GetChildCount(); ++i) {
      RGUIControl* child = GetChild(i);
      // Skips the same children as the placement loop further down, which hides static texts in
      // the flat layout. The two tests must stay alike, or the height would not match what is
      // shown.
      if (!child || (!bRoomy && child->IsStaticText())) continue;
      // The gap counts only between children: heights 40 and 60 add 100 + Y(10).
      extra += child->iHeight + (counted > 0 ? Y(10) : 0);
      ++counted;
    }
    h += extra;
    bForcedFlat = screenHigh;
    SetSize(w, h);
    const float x = saved.left + (SW - w) / 2;
    const float y = saved.top + (SH - h) / 2;
    // A rebuild jumps straight to the centre, while a mere change of screen size glides there from
    // the current place.
    if (full) {
      SetPosition(x, y);
    } else {
      AnimateToPosition(x, y);
      RInput::MarkActivity();
    }
  }
  // bRoomy was recomputed at the top, and most calls skip the sizing block. Without this line a
  // dialog cut to a portrait screen's height would turn roomy again on the next call.
  if (bForcedFlat) bRoomy = false;

  const float W = iWidth;
  const float H = iHeight;
  sprDim.SetSize(GetScreenWidth(), GetScreenHeight());
  sprDim.SetPosition(0, 0);
  shpPanel.SetType(bRoomy && !bCompact ? RGUIShape::kRoundRect : RGUIShape::kRect);
  shpPanel.SetVisible(bVisible);
  shpPanel.SetBounds(0, 0, W, H);

  // Buttons.
  const int n = ButtonCount();
  pSecondButton->SetVisible(n == 3);
  RGUIButton* order[3] = {pCancelButton, pSecondButton, pOkButton};
  float contentWidth = W;
  if (bRoomy) {
    // n buttons share the width with n + 1 gaps: at W = 350 and a scale of 1, three get (350 - 40)
    // / 3 = 103.3 each and two get 160.
    const float bw = (W - (n + 1) * X(10)) / n;
    const float bh = Y(45);
    float x = X(10);
    for (RGUIButton* button : order) {
      if (n == 2 && button == pSecondButton) continue;
      button->SetPosition(x, H - Y(45 + 10));
      button->SetSize(bw, bh);
      x += bw + X(10);
    }
  } else {
    // The button column takes X(100) at the right, but never more than half of a narrow dialog. At
    // scale 1, W = 450 leaves 350 for content and 94 for the buttons after the margin of 6.
    contentWidth = std::max(W / 2, W - X(100));
    const float bx = contentWidth;
    const float bw = W - contentWidth - X(6);
    // The gaps between the buttons count too: a column of n buttons with
    // them stays inside the dialog.
    const float bh = std::min(Y(45), (H - (n - 1) * Y(10)) / n);
    float ys[3];
    // Both cases centre the column on H / 2. With H = 90 and scale 1, two buttons are 40 high at 0
    // and 50, ending exactly at 90. ys[1] stays unset for two buttons, so the loop below must skip
    // index 1.
    if (n == 2) {
      ys[0] = H / 2 - (Y(5) + bh);
      ys[2] = H / 2 + Y(5);
    } else {
      ys[0] = H / 2 - (1.5f * bh + Y(10));
      ys[1] = H / 2 - bh / 2;
      ys[2] = H / 2 + bh / 2 + Y(10);
    }
    for (int i = 0; i < 3; ++i) {
      if (n == 2 && i == 1) continue;
      order[i]->SetPosition(bx, ys[i]);
      order[i]->SetSize(bw, bh);
    }
  }

  // Title.
  float top = Y(6);
  // A tall single-field dialog moves its content down to fill the space. At 240 units it does;
  // without title text and label, 240 - 22 - 30 = 188 stays under the limit.
  if (iMode == 0 && !bCompact && H > Y(200)) top += Y(45);
  if (bCompact) {
    pTitle->SetVisible(false);
  } else {
    pTitle->SetVisible(true);
    pTitle->SetPosition(X(6), top);
    pTitle->SetSize(contentWidth - X(12), Y(30));
    top += pTitle->GetTextHeight() + Y(6);
  }

  // Fields or the rich-text editor.
  if (iMode <= 2) {
    // Visits all three fields, not just the used ones, so that parts left visible by a mode with
    // more fields get hidden.
    for (int i = 0; i < 3; ++i) {
      Field& field = fields[i];
      const bool used = i < UsedFieldCount();
      if (!used) {
        field.pLabel->SetVisible(false);
        field.pEditBox->SetVisible(false);
        field.pColorButton->SetVisible(false);
        continue;
      }
      if (!bCompact && HasLabelText(field.pLabel)) {
        field.pLabel->SetVisible(true);
        field.pLabel->SetPosition(X(6), top);
        field.pLabel->SetSize(contentWidth - X(12), Y(22));
        top += Y(22) + 3;
      } else {
        field.pLabel->SetVisible(false);
      }
      const float boxWidth = contentWidth - (field.bShowColorButton ? Y(45) : 0);
      field.pEditBox->SetVisible(true);
      field.pEditBox->SetPosition(0, top);
      field.pEditBox->SetSize(boxWidth, Y(45));
      field.pColorButton->SetVisible(field.bShowColorButton);
      if (field.bShowColorButton) {
        field.pColorButton->SetPosition(boxWidth, top);
        field.pColorButton->SetSize(Y(45), Y(45));
      }
      top += Y(45) + Y(6);
    }
    pRichText->SetVisible(false);
    // The backdrop copies the editor's rectangle below, so a zero size empties both.
    pRichText->SetSize(0, 0);
  } else {
    for (Field& field : fields) {
      field.pLabel->SetVisible(false);
      field.pEditBox->SetVisible(false);
      field.pColorButton->SetVisible(false);
    }
    float editorHeight = H - top;
    // Keeps 12 + 76.5 = 88.5 units free for the button row, whose top is 55 above the bottom edge.
    // The flat layout has its buttons at the side and needs no such strip.
    if (bRoomy) editorHeight -= Y(12) + 1.7f * Y(45);
    pRichText->SetVisible(true);
    pRichText->SetPosition(0, top);
    pRichText->SetSize(contentWidth, std::max(0.0f, editorHeight));
  }

  // Children the caller added, below the fields.
  float y = top + Y(10);
  for (int i = iFirstExtraChild; i < GetChildCount(); ++i) {
    RGUIControl* child = GetChild(i);
    if (!child) continue;
    if (!bRoomy && child->IsStaticText()) {
      child->SetVisible(false);
      continue;
    }
    child->SetVisible(true);
    child->SetPosition(X(6), y);
    // Position and width set by the caller are overwritten; only the child's height is kept.
    child->SetWidth(contentWidth - X(12));
    y += child->iHeight + Y(10);
  }

  // Must follow the editor's placement, since it reads the rectangle just set.
  sprBackdrop.SetPosition(pRichText->iRelativeX, pRichText->iRelativeY);
  sprBackdrop.SetSize(pRichText->iWidth, pRichText->iHeight);
  RGUIControl::Update();
}

void RGUIInputDialog::Draw(RRectF& rect, float scale) {
  // An open dialog that is not shown merely skips drawing; deletion needs it closed as well.
  if (!IsShown()) {
    // Closed and faded out: the dialog ends here.
    if (!bOpen && IsControlAlive(this)) DeleteLaterWhenDelivered();
    return;
  }
  sprDim.Draw(::GetScreenRect(), 1.0f);
  const RRectF saved = rect;
  // rect belongs to the caller: it holds the dialog's own rectangle while the parts draw and is
  // restored at the end.
  rect = OwnRect(saved, scale);
  shpPanel.Draw(rect, scale);
  const auto draw = [&](RGUIControl* control) {
    if (control && control->IsShown()) {
      // Each part gets a copy, because Draw takes a mutable reference and a change would shift the
      // parts drawn after it.
      RRectF r = rect;
      control->Draw(r, scale);
    }
  };
  draw(pTitle);
  if (iMode == 3) {
    sprBackdrop.Draw(rect, scale);
    draw(pRichText);
  } else {
    for (int i = 0; i < UsedFieldCount(); ++i) {
      draw(fields[i].pLabel);
      draw(fields[i].pEditBox);
      if (fields[i].bShowColorButton) draw(fields[i].pColorButton);
    }
  }
  for (int i = iFirstExtraChild; i < GetChildCount(); ++i) draw(GetChild(i));
  draw(pCancelButton);
  draw(pSecondButton);
  draw(pOkButton);
  rect = saved;
}

void RGUIInputDialog::ApplySkin() {
  if (bLoadedFromXml) return;
  // Runs first so that the particular colours set below win over the general skin of the children.
  ApplySkinToChildren();
  RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA c1 = skin.GetColor(1);
  const RColorRGBA c2 = skin.GetColor(2);
  const RColorRGBA c6 = skin.GetColor(6);
  const RColorRGBA c8 = skin.GetColor(8);
  const RColorRGBA shadow(0, 0, 0, 200);
  const RColorRGBA white(255, 255, 255, 255);

  shpPanel.SetTypeRadiusCorners(RGUIShape::kRoundRect, ScaleX(30), 0);
  shpPanel.fFrameThickness = ScaleX(4);
  shpPanel.pathFrame.SetLineWidth(ScaleX(4));
  shpPanel.pathShadow.SetLineWidth(ScaleX(8));
  shpPanel.bDoShadow = true;
  shpPanel.SetBackColor(c2);
  // Frame and fill share one colour, so the frame reads as part of the panel.
  shpPanel.SetFrameColor(c2);
  shpPanel.cShadowColor = shadow;
  shpPanel.pathShadow.SetLineColor(shadow);
  shpPanel.cSelectionColor = white;
  shpPanel.pathGlow.SetLineColor(white);

  pTitle->SetTextColor(c8);
  for (Field& field : fields) {
    field.pLabel->SetTextColor(c8);
    field.pEditBox->SetTextColor(c8);
    field.pColorButton->SetIconColor(c8);
  }
  for (RGUIButton* button : {pCancelButton, pSecondButton, pOkButton}) {
    // Grey on the red OK fill could not be read: that caption takes the
    // fill's contrasting colour, by the rule the fields use.
    button->SetTextColor(button == pOkButton ? Contrast(c6) : c8);
    button->SetShape(RGUIShape::kRoundRect, button == pOkButton ? c6 : c1, c8, shadow, white,
                     false, ScaleX(2), 49.5f, 0, 0, 0);
  }
  InvalidateAll(false);
}
