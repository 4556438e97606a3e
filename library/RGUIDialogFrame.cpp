/*
 * Draws a modal dialog over a dimmed screen and routes input to its parts, leaving the open state,
 * escape and the contents to the derived class. Draw and HandleInput both turn the parent's
 * rectangle into the dialog's with DialogRect, so clicks land where the parts are drawn. IsShown
 * stays true after the dialog closed for as long as the panel is still drawn; once it turns false,
 * Draw asks for deletion. Visibility and fade are passed on to the backdrop and the panel, on
 * which that end depends.
 */
#include "library/RGUIDialogFrame.h"

#include <algorithm>
#include <initializer_list>

#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteDrawing.h"

namespace {
constexpr uint32_t kTextInput = 99;
constexpr uint32_t kKeyDown = 256;
constexpr uint32_t kKeyUp = 257;
constexpr uint32_t kCharacter = 258;
constexpr uint32_t kEscape = 9999;
}  // namespace

RGUIDialogFrame::RGUIDialogFrame(int type, bool bUseDPI, bool clipToPanel)
    : RGUIControl(type, bUseDPI), bClipToPanel(clipToPanel) {}

// Replaces the whole list. The pointers are not tested for life when drawn, so the parts must live
// as long as they are listed.
void RGUIDialogFrame::SetDrawnParts(std::initializer_list<RGUIControl*> parts) {
  drawnParts.assign(parts.begin(), parts.end());
}

void RGUIDialogFrame::LoadBackdrop() {
  sprBackdrop.SetAnimationGroup(u"GUI/Misc");
  sprBackdrop.SetAnimation(u"WhitePixel");
}

void RGUIDialogFrame::SkinBackdrop() {
  sprBackdrop.cDiffuse = RColorRGBA(20, 20, 20, 255);
  sprBackdrop.SetAlpha(200);
}

void RGUIDialogFrame::PlaceBackdrop(float screenWidth, float screenHeight) {
  sprBackdrop.SetPosition(0, 0);
  sprBackdrop.SetSize(screenWidth, screenHeight);
}

void RGUIDialogFrame::SkinFramedPanel(RGUIShape& panel, const RColorRGBA& colour) const {
  panel.SetTypeAndRadius(RGUIShape::kRoundRect, ScaleX(10));
  panel.bDoShadow = true;
  panel.fFrameThickness = ScaleX(4);
  panel.pathFrame.SetLineWidth(ScaleX(4));
  panel.SetBackColor(colour);
  panel.SetFrameColor(colour);
  panel.cShadowColor = RColorRGBA(0, 0, 0, 200);
  panel.pathShadow.SetLineColor(panel.cShadowColor);
}

float RGUIDialogFrame::ScaleX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUIDialogFrame::ScaleY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

void RGUIDialogFrame::ShowCentred(float width, float height) {
  const float screenW = GetScreenWidth();
  const float screenH = GetScreenHeight();
  // On an unscaled screen 400 wide, a width of 600 becomes 350, and the position below leaves 25
  // on either side.
  const float w = std::min(width, screenW - ScaleX(50));
  const float h = std::min(height, screenH - ScaleY(50));
  SetSize(w, h);
  SetPosition((screenW - w) * 0.5f, (screenH - h) * 0.5f);
  SetVisible(true);
  InvalidateAll(false);
}

RRectF RGUIDialogFrame::DialogRect(const RRectF& rect, float scale) const {
  return ControlRectIn(*this, rect, scale);
}

bool RGUIDialogFrame::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                  bool /*fromParent*/) {
  if (event == nullptr || !IsDialogOpen()) return false;
  // Answered before the children are asked, so that a text field among them cannot swallow escape.
  if (event->uMessage == kEscape) return OnEscape();
  if (DispatchInputToChildren(DialogRect(rect, scale), scale, event)) return true;
  const uint32_t m = event->uMessage;
  // Keys go on to whoever has the keyboard; the pointer stays here.
  return !(m == kTextInput || m == kKeyDown || m == kKeyUp || m == kCharacter);
}

void RGUIDialogFrame::Draw(RRectF& rect, float scale) {
  // Draw can come round again before a queued deletion happens; the pending test below keeps it
  // from being queued twice.
  if (!IsShown()) {
    // Closed: gone once the answers it posted have been delivered (a post
    // whose sender died is dropped).
    if (!IsDialogOpen() && IsControlAlive(this) && !IsControlPendingDeletion(this))
      DeleteLaterWhenDelivered();
    return;
  }
  // Drawn before the clip is narrowed, else it would cover the dialog alone.
  sprBackdrop.Draw(::GetScreenRect(), 1.0f);
  const RRectF saved = rect;
  const RRectF own = DialogRect(saved, scale);
  const RRectF savedClip = GetCurrentClipRect();
  if (bClipToPanel) SetClipRect(own);
  DrawDropShadow(own, scale);
  if (panelShape != nullptr) panelShape->Draw(own, scale);
  if (panelSprite != nullptr) panelSprite->Draw(own, scale);
  for (RGUIControl* part : drawnParts) {
    if (part != nullptr && part->IsShown()) {
      // Each part gets its own copy, because Draw takes the rectangle by reference and may change
      // it.
      RRectF r = own;
      part->Draw(r, scale);
    }
  }
  if (bClipToPanel) SetClipRect(savedClip);
  rect = saved;
}

bool RGUIDialogFrame::Tick() {
  const bool result = RGUIControl::Tick();
  // The control itself ticks even when hidden; its parts only while it is visible.
  if (bVisible) TickChildren();
  return result;
}

void RGUIDialogFrame::SetVisible(bool bShow) {
  if (panelShape != nullptr) panelShape->SetVisible(bShow);
  if (panelSprite != nullptr) panelSprite->SetVisible(bShow);
  sprBackdrop.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

bool RGUIDialogFrame::IsPanelDrawn() const {
  return (panelShape != nullptr && panelShape->pathFill.IsDrawn()) ||
         (panelSprite != nullptr && panelSprite->IsDrawn());
}

bool RGUIDialogFrame::IsShown() const { return IsDialogOpen() || IsPanelDrawn(); }

void RGUIDialogFrame::SetFade(bool fade) {
  sprBackdrop.SetFade(fade);
  if (panelShape != nullptr) {
    // The shape is made of several sprites, and one left out here would not follow the fade.
    for (RSprite* sprite : std::initializer_list<RSprite*>{
             &panelShape->pathFill, &panelShape->pathShadow, &panelShape->pathFrame,
             &panelShape->pathGlow}) {
      sprite->SetFade(fade);
    }
  }
  if (panelSprite != nullptr) panelSprite->SetFade(fade);
  RGUIControl::SetFade(fade);
}
