// The notes editor's layout, tick, drawing and skin.
#include <algorithm>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RScreenScale.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIRichTextEditor.h"

namespace {
// Puts the format button back on the top layer (the editor's own hook).
class NotesTextEditorAccess final : public RGUIEditTextMultiline {
 public:
  // CreateFormatButton is reached through a member pointer named by way of this derived class,
  // which is what gives access to it; the editor passed in need not be a NotesTextEditorAccess.
  static void PutFormatButtonOnTop(RGUIEditTextMultiline* editor) {
    (editor->*(&NotesTextEditorAccess::CreateFormatButton))();
  }
};

const RColorRGBA kOverlayColour(20, 20, 20, 255);
}  // namespace

// Judges by the target size when one is set, so the layout already fits where a resize is heading.
// At a DPI scale of 1, 800 x 400 is full-screen because 400 >= 300, while 800 x 250 is compact.
RGUIRichTextEditor::Mode RGUIRichTextEditor::GetMode() const {
  if (bDocked) return kDockedMode;
  const float w = IsTargetSet(RawTargetWidth()) ? RawTargetWidth() : iWidth;
  const float h = IsTargetSet(RawTargetHeight()) ? RawTargetHeight() : iHeight;
  return (h > w || h >= DpiScaleY(300)) ? kFullScreen : kCompact;
}

bool RGUIRichTextEditor::IsTitleShown() const { return bTitleShown && sprTitle.IsVisible(); }

void RGUIRichTextEditor::ShapeButtons() {
  RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA c0 = skin.GetColor(0);
  const RColorRGBA c5 = skin.GetColor(5);
  const RColorRGBA c7 = skin.GetColor(7);
  // Docked buttons stand on the editor's top edge and round their upper corners; otherwise they
  // hang from the top of the control and round the lower ones.
  const uint8_t corners = bDocked ? (RGUIShape::kCornerTopLeft | RGUIShape::kCornerTopRight)
                                  : (RGUIShape::kCornerBottomLeft | RGUIShape::kCornerBottomRight);
  for (RGUIButton* button : {pMaximiseButton, pCancelButton, pSaveButton}) {
    const RColorRGBA fill = button == pSaveButton ? c5 : c0;
    button->SetShape(RGUIShape::kRoundRect, fill, c7, fill, fill, false, DpiScaleX(2), 0, 0,
                     DpiScaleX(10), corners);
    button->SetTextColor(c7);
  }
  pMaximiseButton->SetIconColor(c7);
  sprOverlay.cDiffuse = kOverlayColour;
}

// A closed editor skips the layout. An open one settles its own size first, then places the parts
// from that size, and leaves the format button to the next Tick.
void RGUIRichTextEditor::Update() {
  if (!bOpen) {
    RGUIControl::Update();
    return;
  }
  RRectF area;
  if (parent) {
    area = {0, 0, parent->iHeight, parent->iWidth};
  } else {
    area = GetSavedScreenRect(false);
  }
  const float aw = area.right - area.left;
  const float ah = area.bottom - area.top;
  pMaximiseButton->SetIconFlip(!bDocked, !bDocked);
  // When docked, the position is left to the docking code.
  if (!bDocked) SetPosition(area.left, area.top);

  const bool invalidated = bNeedsRebuild;
  const float curW = IsTargetSet(RawTargetWidth()) ? RawTargetWidth() : iWidth;
  const float curH = IsTargetSet(RawTargetHeight()) ? RawTargetHeight() : iHeight;
  // The size is set again only when something differs. A docked strip compares its height with the
  // fixed 250 units instead of the area's height.
  if (invalidated || HasScreenSizeChanged() || curW != aw ||
      (!bDocked && curH != ah) || (bDocked && curH != DpiScaleY(250))) {
    if (invalidated) sprTitle.SetTextHeight(V(30));
    if (bDocked) {
      Dock();
    } else {
      SetSize(aw, ah);
      UndockSlideIn(this);
    }
  }
  ShapeButtons();

  // Read again, because docking or resizing above may have changed the size or its target.
  const float W = IsTargetSet(RawTargetWidth()) ? RawTargetWidth() : iWidth;
  const float Hh = IsTargetSet(RawTargetHeight()) ? RawTargetHeight() : iHeight;
  sprOverlay.SetPosition(0, 0);
  sprOverlay.SetSize(W, Hh);
  const float titleW = sprTitle.GetTextWidth();
  sprTitle.SetPosition((W - titleW) / 2, V(10));
  sprTitle.SetSize(titleW, V(30));

  const float p = V(15);
  const float q = V(45);
  const Mode mode = GetMode();
  float ex = 0, ey = 0, ew = 0, eh = 0;
  // At a DPI scale of 1, p is 15 and q is 45. A full-screen 1000 x 800 gives the editor 940 x 710
  // at (30, 45); a docked 1000 x 250 gives it 970 x 205 at (15, 15).
  switch (mode) {
    case kFullScreen:
      ew = W - 4 * p, eh = Hh - 2 * q, ex = 2 * p, ey = q;
      break;
    case kCompact:
      ew = W - 8 * p, eh = Hh - (p + q), ex = 4 * p, ey = p;
      break;
    case kDockedMode:
      ew = W - 2 * p, eh = Hh - q, ex = p, ey = p;
      break;
  }
  pEditor->SetPosition(ex, ey);
  // A control smaller than its margins would give negative lengths, so they stop at zero.
  pEditor->SetSize(std::max(0.0f, ew), std::max(0.0f, eh));
  bTitleShown = mode == kFullScreen;

  // A quarter of the width at most, so Save and Cancel together never take more than half of it.
  const float b = std::min(W / 4, DpiScaleX(100));
  const float g = DpiScaleY(10);
  const float h = q - g;
  const float m70 = DpiScaleX(70);
  switch (mode) {
    case kFullScreen: {
      const float y = DpiScaleY(-5);
      pSaveButton->SetSize(b, h);
      pCancelButton->SetSize(b, h);
      pMaximiseButton->SetSize(1.5f * h, h);
      // Placed from the right edge with no gaps: for W = 1000, b = 100, g = 10 and h = 35, Save is
      // at 880, Cancel at 780 and maximise at 727.5.
      pSaveButton->SetPosition(W - (2 * g + b), y);
      pCancelButton->SetPosition(W - (2 * g + 2 * b), y);
      pMaximiseButton->SetPosition(W - (1.5f * h + 2 * b + 2 * g), y);
      break;
    }
    case kCompact: {
      const float y = DpiScaleY(-7);
      // Lower buttons for the smaller top margin. At 29.7 units high from y = -7 they still reach
      // past the editor's top at 15, so they rely on being drawn after it.
      pSaveButton->SetSize(b, 0.66f * q);
      pCancelButton->SetSize(b, 0.66f * q);
      pMaximiseButton->SetSize(0.99f * q, 0.66f * q);
      pSaveButton->SetPosition(W - (2 * g + b), y);
      pCancelButton->SetPosition(W - (2 * g + 2 * b), y);
      pMaximiseButton->SetPosition(W - (0.99f * q + 2 * b + 2 * g), y);
      break;
    }
    case kDockedMode:
      pSaveButton->SetSize(b, h);
      pCancelButton->SetSize(b, h);
      pMaximiseButton->SetSize(1.5f * h, h);
      // With y at ey - h the buttons end exactly at the editor's top edge; 15 - 35 = -20 puts
      // their upper part above the strip.
      pSaveButton->SetPosition(W - (m70 + b), ey - h);
      pCancelButton->SetPosition(W - (m70 + 2 * b), ey - h);
      pMaximiseButton->SetPosition(W - (m70 + 1.5f * h + 2 * b), ey - h);
      break;
  }

  // A title running under the buttons would be covered by them.
  const RGUIButton* firstButton = pMaximiseButton->bVisible ? pMaximiseButton : pCancelButton;
  const float titleRight = (W - titleW) / 2 + titleW;
  if (titleRight > firstButton->GetTargetX()) bTitleShown = false;
  sprTitle.SetVisible(bTitleShown && bVisible);

  // Typing closes a bar that would reach the buttons.
  float reach = 0;
  if (pEditor->pFormatButton && IsControlAlive(pEditor->pFormatButton)) {
    reach = pEditor->pFormatButton->iWidth;
    // The hook is optional; without it only the format button's own width counts.
    if (auto length = RGuiHooks::Get().formatBarLength) reach += length(pEditor->pFormatButton);
  }
  pEditor->bTypingClosesFormatToolBars = reach >= pSaveButton->GetTargetX();

  sprPaper.SetPosition(ex, ey);
  sprPaper.SetSize(std::max(0.0f, ew), std::max(0.0f, eh));
  bFormatButtonPlacementPending = true;
  RGUIControl::Update();
}

// Works from the editor's screen rectangle, so the editor must be laid out first. With a side of
// 100 the button starts 30 left of the editor and 30 above it, or 75 above when docked.
void RGUIRichTextEditor::PlaceFormatButton() {
  RGUIControl* button = pEditor->pFormatButton;
  if (button == nullptr || !IsControlAlive(button)) return;
  if (!pEditor->bFormatButtonEnabled) {
    button->SetHidden(true);
    return;
  }
  NotesTextEditorAccess::PutFormatButtonOnTop(pEditor);
  const RRectF e = pEditor->GetScreenRect(true, false);
  const float side = V(100);
  button->SetSize(side, side);
  const float dy = bDocked ? DpiScaleY(75) : DpiScaleY(30);
  button->SetPosition(e.left - 0.3f * side, e.top - dy);
  button->Update();
}

bool RGUIRichTextEditor::Tick() {
  if (!bOpen) return false;
  const bool result = RGUIControl::Tick();
  // Docked, the shell ticks the slide-in alone: the parts tick here.
  TickChildren();
  if (bFormatButtonPlacementPending) {
    // Cleared before placing, so that a request raised during the placement is kept for the next
    // tick.
    bFormatButtonPlacementPending = false;
    PlaceFormatButton();
  }
  return result;
}

void RGUIRichTextEditor::Draw(RRectF& rect, float scale) {
  if (!bOpen || !IsShown()) return;
  // The caller's rectangle is changed in place for the sprites and must be put back at the end;
  // each child draws with its own copy.
  const RRectF saved = rect;
  rect = OwnRect(saved, scale);
  sprOverlay.Draw(rect, scale);
  sprPaper.Draw(rect, scale);
  const auto draw = [&](RGUIControl* control) {
    if (control && control->IsShown()) {
      RRectF r = rect;
      control->Draw(r, scale);
    }
  };
  // Later parts cover earlier ones: the docked editor lies over its buttons, while in the other
  // modes the buttons lie over the editor.
  if (bDocked) {
    draw(pMaximiseButton);
    draw(pCancelButton);
    draw(pSaveButton);
    draw(pEditor);
    if (IsTitleShown()) sprTitle.Draw(rect, scale);
  } else {
    draw(pEditor);
    if (IsTitleShown()) sprTitle.Draw(rect, scale);
    draw(pMaximiseButton);
    draw(pCancelButton);
    draw(pSaveButton);
  }
  rect = saved;
}

// A control loaded from XML keeps its look. The button shapes set here last only until the next
// Update of an open editor, which calls ShapeButtons.
void RGUIRichTextEditor::ApplySkin() {
  if (bLoadedFromXml) return;
  RGUIControl::ApplySkin();
  RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA c0 = skin.GetColor(0);
  const RColorRGBA c5 = skin.GetColor(5);
  const RColorRGBA c7 = skin.GetColor(7);
  const RColorRGBA black(0, 0, 0, 255);
  const RColorRGBA white(255, 255, 255, 255);
  for (RGUIButton* button : {pMaximiseButton, pCancelButton, pSaveButton}) {
    const RColorRGBA fill = button == pSaveButton ? c5 : c0;
    button->SetShape(RGUIShape::kRoundRect, fill, fill, black, white, true, DpiScaleX(4), 0, 0,
                     DpiScaleX(10), RGUIShape::kCornerBottomLeft | RGUIShape::kCornerBottomRight);
  }
  pCancelButton->SetTextColor(c7);
  pSaveButton->SetTextColor(c7);
  InvalidateAll(false);
}

// The sprites are not child controls and have to be switched here. The title comes back only if
// the last layout had room for it.
void RGUIRichTextEditor::SetVisible(bool bShow) {
  sprOverlay.SetVisible(bShow);
  sprTitle.SetVisible(bShow && bTitleShown);
  sprPaper.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

// The overlay counts too, so Draw keeps working while it is still drawn after bVisible is cleared.
bool RGUIRichTextEditor::IsShown() const { return bVisible || sprOverlay.IsDrawn(); }

void RGUIRichTextEditor::SetFade(bool fade) {
  sprOverlay.SetFade(fade);
  RGUIControl::SetFade(fade);
}
