/*
 * Lays a backdrop, an indicator and a Close button over the saved screen rectangle, which Update
 * reads again on each call while bShown is set. Closing takes two stages: the command clears
 * bShown and hides the control, and a later Draw requests the deletion once IsShown is false.
 * Input and layout stop with bShown, but Draw goes on after a close by the user so that the second
 * stage is reached.
 */
#include <algorithm>

#include "foundation/RAppClock.h"
#include "foundation/RLang.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIBusy.h"

namespace {

constexpr int kBusyScreenType = 82;

}  // namespace

RGUIBusyScreen::RGUIBusyScreen(bool bUseDPI) : RGUIControl(kBusyScreenType, bUseDPI) {
  BuildParts();
}

RGUIBusyScreen::~RGUIBusyScreen() = default;

RGUIControl* RGUIBusyScreen::Create(bool bUseDPI) { return new RGUIBusyScreen(bUseDPI); }

RRectF RGUIBusyScreen::ControlRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

void RGUIBusyScreen::BuildParts() {
  bShown = false;
  bClosedByUser = false;
  tStart = 0;
  tCloseDelay = 0;
  // The indicator scales with the DPI whatever this control's own setting is, matching Update,
  // which sizes both parts with DpiScaleX and DpiScaleY unconditionally.
  pBusy = new RGUIBusy(true);
  pClose = new RGUIButton(kCloseCommand, this, nullptr, bUseDPI);
  pClose->SetText(RLang::GetInstance().Translate(u"Close").c_str());
  AddChild(pBusy);
  AddChild(pClose);
  AddToTopLayer(this);
  sprBackdrop.SetAnimationGroup(u"GUI/Misc");
  sprBackdrop.SetAnimation(u"WhitePixel");
  pClose->SetCurrentResource(u"GUI/Buttons/Flat");
  ApplySkin();
}

void RGUIBusyScreen::CopyProperties(const RGUIBusyScreen& other) {
  if (this == &other) return;
  sprBackdrop.Assign(other.sprBackdrop);
  if (pBusy && other.pBusy) pBusy->CopyProperties(*other.pBusy);
  if (pClose && other.pClose) {
    *pClose = *other.pClose;
    // The copy's button talks to the copy.
    pClose->commandReceiver = this;
  }
  bShown = other.bShown;
  bClosedByUser = other.bClosedByUser;
  tStart = other.tStart;
  tCloseDelay = other.tCloseDelay;
  CopyFrom(&other);
  fLaidOutWidth = fLaidOutHeight = 0;
  InvalidateAll(false);
}

bool RGUIBusyScreen::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                 bool fromParent) {
  if (event == nullptr || !bShown || !bVisible) return false;
  const RRectF own = ControlRect(rect, scale);
  if (!InputHitsRect(own, event)) return false;
  return RGUIControl::HandleInput(own, scale, event, fromParent);
}

bool RGUIBusyScreen::OnCommand(int id, RGUIControl*, void*, void*) {
  if (id != kCloseCommand || !bShown) return false;
  bShown = false;
  bClosedByUser = true;
  SetVisible(false);
  return true;
}

void RGUIBusyScreen::Update() {
  if (!bShown) return;
  const RRectF sr = GetSavedScreenRect(false);
  const float W = sr.right - sr.left;
  const float H = sr.bottom - sr.top;
  SetSize(W, H);
  SetPosition(sr.left, sr.top);
  const bool laidOut = fLaidOutWidth != 0 || fLaidOutHeight != 0;
  if (bNeedsRebuild || !laidOut || W != fLaidOutWidth || H != fLaidOutHeight) {
    sprBackdrop.SetSize(W, H);
    sprBackdrop.SetPosition(0, 0);
    // On a screen of 300 by 400 at DPI scale 1 the indicator is 150 wide, half the screen, and
    // stands at 75, 150. The button is 152 wide and starts at 74, 250: directly below it and one
    // unit wider on each side.
    const float bw = std::min(W / 2, DpiScaleX(200));
    const float bh = DpiScaleY(100);
    const float bx = (W - bw) / 2;
    const float by = (H - bh) / 2;
    if (pBusy && IsControlAlive(pBusy)) {
      pBusy->SetSize(bw, bh);
      pBusy->SetPosition(bx, by);
    }
    if (pClose && IsControlAlive(pClose)) {
      pClose->SetSize(bw + 2, DpiScaleY(50));
      pClose->SetPosition(bx - 1, by + bh);
    }
    fLaidOutWidth = W;
    fLaidOutHeight = H;
  }
  RGUIControl::Update();
}

bool RGUIBusyScreen::Tick() {
  // A delay of 0 means none is pending, and it is zeroed after firing, so this happens once. With
  // tStart 1000 and a delay of 500 the button is shown in the first tick whose frame time is above
  // 1500. If the control is not visible then, the delay is spent all the same.
  if (tCloseDelay != 0 &&
      static_cast<uint64_t>(RAppClock::GetFrameTime()) - tStart > tCloseDelay) {
    if (bVisible && pClose && IsControlAlive(pClose)) pClose->SetVisible(true);
    tCloseDelay = 0;
  }
  const bool result = RGUIControl::Tick();
  TickChildren();
  return result;
}

void RGUIBusyScreen::Draw(RRectF& rect, float scale) {
  if (!bShown && !bClosedByUser) return;
  if (IsShown()) {
    // The backdrop uses the whole screen at scale 1 whatever rect is handed in; the two parts are
    // drawn relative to this control's own rectangle.
    sprBackdrop.Draw(::GetScreenRect(), 1.0f);
    const RRectF saved = rect;
    rect = ControlRect(saved, scale);
    if (pBusy && IsControlAlive(pBusy)) pBusy->Draw(rect, scale);
    if (pClose && IsControlAlive(pClose)) pClose->Draw(rect, scale);
    rect = saved;
  } else if (bClosedByUser && !IsControlPendingDeletion(this)) {
    // Deletion waits for a frame in which the backdrop is no longer drawn, and the pending check
    // keeps later frames from asking again.
    DeleteLater();
  }
}

void RGUIBusyScreen::ApplySkin() {
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  const RColorRGBA menu = SkinMenu();
  sprBackdrop.cDiffuse = menu;
  sprBackdrop.SetAlpha(200);
  if (pClose && IsControlAlive(pClose)) {
    pClose->SetColor(SkinAccentDark());
    pClose->SetAlpha(150);
  }
}

void RGUIBusyScreen::SetVisible(bool bShow) {
  // IsShown reads the backdrop as well, so it must be switched along with the control; otherwise a
  // closed screen would not reach the deletion in Draw.
  sprBackdrop.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

void RGUIBusyScreen::SetFade(bool fade) {
  sprBackdrop.SetFade(fade);
  RGUIControl::SetFade(fade);
}

bool RGUIBusyScreen::IsShown() const { return bVisible || sprBackdrop.IsDrawn(); }
