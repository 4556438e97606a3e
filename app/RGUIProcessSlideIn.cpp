/*
 * Shows a background job's progress as a thin strip docked at the top or bottom of the screen.
 * Show docks it, Update fits the bar to it, and Tick copies the progress or moves a knob to and
 * fro while the job cannot measure it. At the job's end Tick posts the matching id, shows any
 * result text, undocks the strip and asks for its deletion. Strips register themselves in a shared
 * set, through which TickUndocked steps those that are not docked. Once bClosed is set, a strip
 * ignores input, layout, ticks and drawing.
 */
#include "app/RGUIProcessSlideIn.h"

#include <algorithm>
#include <set>
#include <vector>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUISliderH.h"
#include "render/RSpriteDrawing.h"

namespace {

constexpr int kProcessSlideInType = 59;
constexpr float kStripHeight = 4;
constexpr float kKnobStep = 3;

int32_t IdForState(int32_t state, int32_t finished, int32_t failed, int32_t cancelled) {
  switch (state) {
    case RProcessInterface::kFinished:
      return finished;
    case RProcessInterface::kFailed:
      return failed;
    case RProcessInterface::kCancelled:
      return cancelled;
    default:
      return 0;
  }
}

// The live strips (main thread only).
std::set<RGUIProcessSlideIn*>& LiveStrips() {
  // Never freed, so a strip destroyed during program exit can still take itself out of the set.
  static auto* strips = new std::set<RGUIProcessSlideIn*>();
  return *strips;
}

}  // namespace

void RGUIProcessSlideIn::TickUndocked() {
  // Walks a copy, because a tick can create or destroy strips and so change the live set.
  const std::set<RGUIProcessSlideIn*> strips = LiveStrips();
  for (RGUIProcessSlideIn* strip : strips) {
    // The set is asked first: it compares only the pointer, so a strip destroyed by an earlier
    // tick in this loop is never touched.
    if (LiveStrips().count(strip) && IsControlAlive(strip) && !IsSlideIn(strip)) strip->Tick();
  }
}

RGUIProcessSlideIn::RGUIProcessSlideIn(int32_t side, bool animated, bool /*cancellable*/,
                                       int32_t finishedId, int32_t failedId, int32_t cancelledId,
                                       RInput* receiver, bool bUseDPI)
    : RGUIControl(kProcessSlideInType, bUseDPI),
      iSide(side),
      iFinishedId(finishedId),
      iFailedId(failedId),
      iCancelledId(cancelledId),
      bAnimated(animated) {
  commandReceiver = receiver;
  LiveStrips().insert(this);
  BuildParts();
}

RGUIProcessSlideIn::RGUIProcessSlideIn(bool bUseDPI)
    : RGUIProcessSlideIn(0, false, false, 0, 0, 0, nullptr, bUseDPI) {}

RGUIProcessSlideIn::~RGUIProcessSlideIn() { LiveStrips().erase(this); }

RGUIControl* RGUIProcessSlideIn::Create(bool bUseDPI) { return new RGUIProcessSlideIn(bUseDPI); }

float RGUIProcessSlideIn::ScaleY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

RRectF RGUIProcessSlideIn::ControlRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

void RGUIProcessSlideIn::BuildParts() {
  sprBackground.SetAnimationGroup(u"GUI/Misc");
  sprBackground.SetAnimation(u"WhitePixel");
  pBar = new RGUISliderH(0, nullptr, bUseDPI);
  pBar->fMin = 0;
  pBar->fMax = 100;
  pBar->fStep = 1;
  pBar->fVal = 0;
  pBar->bShowKnob = false;
  AddChild(pBar);
  pKnob = new RGUIButton(bUseDPI);
  pKnob->SetCurrentResource(u"GUI/Buttons/Round");
  // The knob wears the bar's meter colour so that the two look like one control; ApplySkin repeats
  // this after the skin has recoloured the bar.
  pKnob->SetColor(pBar->cMeterDiffuse);
  AddChild(pKnob);
  AddDropShadow();
  ApplySkin();
}

// The margin the knob keeps from both ends of the bar; 0 once the bar is gone.
float RGUIProcessSlideIn::TrackInset() const {
  return pBar && IsControlAlive(pBar) ? pBar->fTrackStart : 0;
}

void RGUIProcessSlideIn::Dismiss() {
  // Set first, so that HideSlideIn or Update, if reached from the calls below, returns at once. No
  // id is posted.
  bClosed = true;
  bShown = false;
  UndockSlideIn(this);
  SetVisible(false);
  if (IsControlAlive(this)) DeleteLater();
}

void RGUIProcessSlideIn::Dock() {
  const float h = ScaleY(kStripHeight);
  // A side other than kSlideInBottom docks at the top.
  if (iSide == kSlideInBottom) {
    ShowSlideInFromBottom(h, bAnimated, false);
  } else {
    ShowSlideInFromTop(h, bAnimated, false);
  }
}

void RGUIProcessSlideIn::Show(int32_t side, bool animated) {
  if (bClosed) return;
  SetVisible(true);
  // Side and animation must be stored before Dock, which reads them.
  iSide = side;
  bAnimated = animated;
  bShown = true;
  Dock();
  InvalidateAll(false);
  Update();
}

void RGUIProcessSlideIn::StepIndeterminate() {
  if (bClosed || !RProcessInterface::IsIndeterminate(record.GetKey())) return;
  if (!pBar || !pKnob || !IsControlAlive(pBar) || !IsControlAlive(pKnob)) return;
  const float d = pBar->iHeight / 3;
  const float inset = TrackInset();
  pKnob->SetSize(d, d);
  // The knob takes the current fKnobX, which is advanced only afterwards, so the new value shows
  // at the next step. Vertically it is centred on the bar: in a strip 4 high, the bar is 8 high at
  // -2, and the knob, 2.67 high, sits at 0.67.
  pKnob->SetPosition(fKnobX, pBar->iRelativeY + pBar->iHeight / 2 - d / 2);
  const float leftEnd = pBar->iRelativeX + inset;
  // The knob's own width is taken off as well, since fKnobX is its left edge. For a bar 336 wide
  // at -8 with an inset of 10, fKnobX runs from 2 to about 315.3.
  const float rightEnd = pBar->iRelativeX + pBar->iWidth - (d + inset);
  if (bKnobForward) {
    fKnobX += kKnobStep;
    if (fKnobX > rightEnd) {
      // Clamping before the turn keeps the knob on the track, also when the bar has become
      // narrower since the last step.
      fKnobX = rightEnd;
      bKnobForward = false;
    }
  } else {
    fKnobX -= kKnobStep;
    if (fKnobX < leftEnd) {
      fKnobX = leftEnd;
      bKnobForward = true;
    }
  }
}

void RGUIProcessSlideIn::Update() {
  if (bClosed) return;
  const float h4 = ScaleY(kStripHeight);
  // The strip was docked with a height for the old DPI factor; docking again hands over the new
  // one.
  if (bShown && iHeight != h4) Dock();
  const float h = iHeight;
  sprBackground.SetSize(iWidth, h);
  sprBackground.SetPosition(0, 0);
  if (pBar && IsControlAlive(pBar)) {
    // The bar is larger than the strip on purpose, and Draw's clip cuts off the surplus. A strip
    // of 320 by 4 gets a bar of 336 by 8 at (-8, -2), so 8 are cut at each side and 2 above and
    // below.
    pBar->SetSize(iWidth + 4 * h, 2 * h);
    pBar->SetPosition(-2 * h, -h / 2);
    if (RProcessInterface::IsIndeterminate(record.GetKey())) {
      // Brings the bar up to date with its new size before TrackInset reads its track start. The
      // knob then begins again at the left end.
      pBar->Update();
      fKnobX = pBar->iRelativeX + TrackInset();
      StepIndeterminate();
    }
  }
  RGUIControl::Update();
}

bool RGUIProcessSlideIn::Tick() {
  if (bClosed) return false;
  const RProcessInterface::Key key = record.GetKey();
  const int32_t progress = RProcessInterface::GetProgress(key);
  if (pBar && IsControlAlive(pBar) && static_cast<float>(progress) != pBar->fVal) {
    pBar->fVal = static_cast<float>(progress);
    pBar->Invalidate();
  }
  const bool result = RGUIControl::Tick();
  TickChildren();
  const int32_t state = RProcessInterface::GetState(key);
  if (RProcessInterface::IsChanged(key) && state != RProcessInterface::kRunning) {
    RInput::PostMessageId(commandReceiver,
                          IdForState(state, iFinishedId, iFailedId, iCancelledId));
    const std::u16string text = RProcessInterface::GetResultText(key);
    if (!text.empty()) {
      if (auto show = RGuiHooks::Get().showActionBarMessage) show(text, 0);
    }
    // Closing comes after the record has been read and the id posted; it makes the report happen
    // once, as the next Tick returns at the top.
    bClosed = true;
    bShown = false;
    UndockSlideIn(this);
    if (IsControlAlive(this)) DeleteLater();
    return result;
  }
  StepIndeterminate();
  return result;
}

bool RGUIProcessSlideIn::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                     bool /*fromParent*/) {
  if (event == nullptr || bClosed) return false;
  const RRectF own = ControlRect(rect, scale);
  // The strip is not modal: input outside it goes on to others, and inside it only the children
  // can take it.
  if (!InputHitsRect(own, event)) return false;
  return DispatchInputToChildren(own, scale, event);
}

void RGUIProcessSlideIn::Draw(RRectF& rect, float scale) {
  if (bClosed || IsControlPendingDeletion(this) || !IsShown()) return;
  const RRectF saved = rect;
  rect = ControlRect(saved, scale);
  const RRectF clip = GetCurrentClipRect();
  // Intersected with the caller's clip, so that the oversized bar stays within the strip and the
  // strip within its surroundings. The old clip must be restored below, or later drawing would be
  // cut to the strip.
  SetClipRect({std::max(clip.top, rect.top), std::max(clip.left, rect.left),
               std::min(clip.bottom, rect.bottom), std::min(clip.right, rect.right)});
  sprBackground.Draw(rect, scale);
  if (pBar && IsControlAlive(pBar)) pBar->Draw(rect, scale);
  if (pKnob && IsControlAlive(pKnob) && RProcessInterface::IsIndeterminate(record.GetKey())) {
    pKnob->Draw(rect, scale);
  }
  SetClipRect(clip);
  rect = saved;
}

void RGUIProcessSlideIn::ApplySkin() {
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  if (pKnob && pBar && IsControlAlive(pKnob) && IsControlAlive(pBar)) {
    pKnob->SetColor(pBar->cMeterDiffuse);
  }
  sprBackground.cDiffuse = SkinMenu();
  sprBackground.SetAlpha(255);
}

void RGUIProcessSlideIn::SetVisible(bool bShow) {
  sprBackground.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

bool RGUIProcessSlideIn::IsShown() const { return bVisible || sprBackground.IsDrawn(); }

void RGUIProcessSlideIn::SetFade(bool fade) {
  sprBackground.SetFade(fade);
  RGUIControl::SetFade(fade);
}

// Hides the strip without ending it: bClosed stays false, so TickUndocked goes on polling and the
// job's end is still reported. Clearing bShown keeps Update from docking it again.
void RGUIProcessSlideIn::HideSlideIn() {
  if (bClosed) return;
  bShown = false;
  InvalidateAll(false);
  UndockSlideIn(this);
}
