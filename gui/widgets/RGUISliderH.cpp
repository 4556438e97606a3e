/*
 * Turns a pointer position on a track into a number between fMin and fMax, and draws that number
 * as a knob and a filled part of the track. HandleInput leads to OnPress, OnDrag and OnClick; the
 * first two set fVal through SetValueFromPoint and SetValueAlongTrack, which send commands to
 * commandReceiver. Update turns fVal back into sprite positions and rMeter, and drawing, export
 * and pointer reading use what the last Update left there. The vertical slider has its own pieces,
 * pointer reading and layout and shares the rest.
 */
#include "gui/widgets/RGUISliderH.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "foundation/RAppClock.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteDrawing.h"

namespace {

constexpr int kSliderHType = 11;
constexpr int kSliderVType = 12;
constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
constexpr uint8_t kDisabledAlpha = 128;
constexpr uint8_t kPressedKnobAlpha = 170;
constexpr int64_t kMinPressedKnobMs = 100;
const RColorRGBA kBlack{0, 0, 0, 255};
const RColorRGBA kWhite{255, 255, 255, 255};
constexpr char16_t kDefaultSkin[] = u"GUI/Sliders/Default";

bool HasIcon(const RSprite& s) { return s.GetAnimation() != nullptr || s.HasImage(); }

// The look is read before Reset and put back after it. An empty path stops there, so the sprite
// gets no new picture.
void SetIconSprite(RSprite& s, const std::u16string& path, const RColorRGBA& colour) {
  // A new icon takes the slider's current look, not a fade-in from nothing.
  const bool fade = s.bFade;
  const bool visible = s.IsVisible();
  s.Reset();
  s.SetFade(fade);
  s.SetVisible(visible);
  s.cDiffuse = colour;
  s.SetAlpha(colour.a);
  if (path.empty()) return;
  s.SetAnimationGroup(RFile::GetFolderPath(path));
  // A query of the name ("?Diffuse=...") applies after the tint.
  s.SetAnimation(RFile::GetFileName(path, false, true));
}

// Writes group, name and tint in the form SetIconSprite takes apart again: the folder becomes the
// group, and the query brings the tint back. This lets SaveXml and LoadXml carry an icon as a
// single string. A sprite without an animation gives empty text, even if it has an image.
std::u16string IconText(const RSprite& s) {
  if (s.GetAnimation() == nullptr) return u"";
  return s.GetAnimationGroupName() + u"/" + s.GetAnimationName() + u"?Diffuse=" +
         s.cDiffuse.ToHexString(u"0x", true);
}

// The negated comparisons make a rectangle with a NaN edge count as empty, which "bottom <= top"
// would not.
bool IsEmpty(const RRectF& r) { return !(r.bottom > r.top) || !(r.right > r.left); }

// A damaged number in an element reads as 0.
float FiniteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

// ---------------------------------------------------------------------------
// Construction.

RGUISliderH::RGUISliderH(bool bUseDPI) : RGUIControl(kSliderHType, bUseDPI) { InitDefaults(); }

// Press and release commands stay 0 here, and SendValueMessage sends nothing for 0.
RGUISliderH::RGUISliderH(int valueCommand, RInput* receiver, bool bUseDPI)
    : RGUIControl(kSliderHType, bUseDPI) {
  Construct(valueCommand, 0, 0, receiver);
}

RGUISliderH::RGUISliderH(int valueCommand, int pressCommand, int releaseCommand,
                         RInput* receiver, bool bUseDPI)
    : RGUIControl(kSliderHType, bUseDPI) {
  Construct(valueCommand, pressCommand, releaseCommand, receiver);
}

RGUISliderH::~RGUISliderH() = default;

RGUIControl* RGUISliderH::Create(bool bUseDPI) { return new RGUISliderH(bUseDPI); }

// InitDefaults has to come first: it clears the three commands and makes the slider its own
// receiver, which would wipe out the values given here.
void RGUISliderH::Construct(int valueCommand, int pressCommand, int releaseCommand,
                            RInput* receiver) {
  InitDefaults();
  iValueCommand = valueCommand;
  iPressCommand = pressCommand;
  iReleaseCommand = releaseCommand;
  commandReceiver = receiver;
}

// Runs inside the RGUISliderH constructor, where virtual calls still reach this class. A vertical
// slider therefore gets the horizontal pieces and size here too, until MakeVertical replaces them.
// ApplySkin comes last and puts skin colours in place of the black ones, unless bLoadedFromXml is
// set.
void RGUISliderH::InitDefaults() {
  bShowKnob = true;
  bDirectionReversed = false;
  cMeterDiffuse = cKnobDiffuse = cKnobDiffusePressed = kBlack;
  uSliderAlpha = 255;
  fMin = 0;
  fMax = 100;
  fVal = 50;
  fStep = 1.0f;
  bShowValue = false;
  iValueCommand = iPressCommand = iReleaseCommand = 0;
  tPressTime = tReleaseTime = 0;
  bKnobShownPressed = false;
  bLastEnabled = true;
  fTrackStart = 0;
  rMeter = {};
  SetCurrentResource(kDefaultSkin);
  SetSize(ScaleX(200), ScaleY(50));
  commandReceiver = this;
  ApplySkin();
}

float RGUISliderH::ScaleX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUISliderH::ScaleY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

// Position and size are divided by scale, while rect is already in the target's units. With
// rect.left 10, iRelativeX 30, iWidth 200 and scale 2, the result runs from 25 to 125.
RRectF RGUISliderH::ControlRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

// The command ids are taken over here, but commandReceiver is not assigned. The colour setters run
// after the sprites were assigned, because they write tint and alpha into the sprites again.
void RGUISliderH::CopyProperties(const RGUISliderH& other) {
  if (this == &other) return;
  iValueCommand = other.iValueCommand;
  iPressCommand = other.iPressCommand;
  iReleaseCommand = other.iReleaseCommand;
  bLastEnabled = other.bLastEnabled;
  cMeterDiffuse = other.cMeterDiffuse;
  cKnobDiffuse = other.cKnobDiffuse;
  cKnobDiffusePressed = other.cKnobDiffusePressed;
  uSliderAlpha = other.uSliderAlpha;
  sprTrackStart.Assign(other.sprTrackStart);
  sprTrackEnd.Assign(other.sprTrackEnd);
  sprTrackMiddle.Assign(other.sprTrackMiddle);
  sprFillerStart.Assign(other.sprFillerStart);
  sprFillerEnd.Assign(other.sprFillerEnd);
  sprFillerMiddle.Assign(other.sprFillerMiddle);
  sprKnob.Assign(other.sprKnob);
  sprStartIcon.Assign(other.sprStartIcon);
  sprEndIcon.Assign(other.sprEndIcon);
  sprKnobIcon.Assign(other.sprKnobIcon);
  txtValue = other.txtValue;
  tPressTime = other.tPressTime;
  tReleaseTime = other.tReleaseTime;
  bShowKnob = other.bShowKnob;
  bShowValue = other.bShowValue;
  fMin = other.fMin;
  fMax = other.fMax;
  fVal = other.fVal;
  fStep = other.fStep;
  SetMeterColor(cMeterDiffuse);
  SetKnobColor(cKnobDiffuse);
  bDirectionReversed = other.bDirectionReversed;
  fTrackStart = other.fTrackStart;
  CopyFrom(&other);
  InvalidateAll(false);
}

// ---------------------------------------------------------------------------
// Values.

double RGUISliderH::RoundToStep(double value, double step) {
  // Steps are counted from 0, not from fMin. With step 5, 47.5 leaves r = 2.5, exactly one half,
  // and becomes 50, while 47 leaves 2 and becomes 45. A step that is zero, negative or not finite
  // turns rounding off and returns the value as it came.
  if (!(step > 0) || !std::isfinite(step) || !std::isfinite(value)) return value;
  const double r = std::fmod(value, step);
  // A hair below one half still counts as a half: pointer positions come
  // from float pixel arithmetic.
  return r / step >= 0.5 - 1e-9 ? value - r + step : value - r;
}

// Casting a number outside the int range is undefined in C++, so NaN and both ends are dealt with
// before the cast. The fraction is cut, not rounded: 49.9 gives 49 and -2.7 gives -2.
int32_t RGUISliderH::ValueToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(std::trunc(value));
}

// The message carries a whole number, so a slider at 2.75 sends 2.
void RGUISliderH::SendValueMessage(int32_t id) {
  if (id == 0) return;
  RInput::SendMessageInt(commandReceiver, id, this, ValueToInt(fVal));
}

// The arguments s, e and p must share one coordinate system; s is the track's left or top edge and
// e the opposite one. With s = 20, e = 220, p = 70 and a range of 0 to 100, d is 50 and the value
// 25. Reversed, d is measured from e, is 150 and gives 75.
void RGUISliderH::SetValueAlongTrack(float s, float e, float p) {
  const float before = fVal;
  const double length = static_cast<double>(e) - s;
  const double d = bDirectionReversed ? static_cast<double>(e) - p : static_cast<double>(p) - s;
  // A track without length has no position to read: the value is fMin.
  double v = fMin;
  if (length > 0 && std::isfinite(length)) {
    v = fMin + d * (static_cast<double>(fMax) - fMin) / length;
  }
  v = RoundToStep(v, fStep);
  // Clamping follows rounding because rounding can leave the range: with fMax 98 and step 5, 98
  // rounds to 100 and is brought back to 98. It also catches a pointer dragged past either end.
  if (v < fMin) v = fMin;
  if (v > fMax) v = fMax;
  // NaN passes both comparisons above unchanged, so it needs this test of its own.
  if (!std::isfinite(v)) v = fMin;
  fVal = static_cast<float>(v);
  // Compared after rounding, so a drag that stays within one step sends no further value command.
  if (iValueCommand != 0 && fVal != before) SendValueMessage(iValueCommand);
  Invalidate();
}

// The edges come from the sprites as Update placed them, in the control's own units, and are
// brought into pointer units by scale and clip. They are the same two ends between which Update
// moves the knob's centre, so before rounding and clamping the centre lands under the pointer.
void RGUISliderH::SetValueFromPoint(const RRectF& clip, float scale, float x, float /*y*/) {
  const float s = clip.left + sprTrackStart.GetX() / scale;
  const float e = clip.left + (sprTrackEnd.GetX() + sprTrackEnd.GetWidth()) / scale;
  SetValueAlongTrack(s, e, x);
}

// ---------------------------------------------------------------------------
// Colours, icons and skin.

void RGUISliderH::SetMeterColor(const RColorRGBA& colour) {
  cMeterDiffuse = colour;
  for (RSprite* s : {&sprFillerStart, &sprFillerEnd, &sprFillerMiddle}) {
    s->cDiffuse = colour;
    s->SetAlpha(colour.a);
  }
}

void RGUISliderH::SetKnobColor(const RColorRGBA& colour) {
  cKnobDiffuse = colour;
  sprKnob.cDiffuse = colour;
  sprKnob.SetAlpha(colour.a);
}

// Kept for UpdateKnobImage, which applies it when the pressed knob is next put up; a knob already
// shown pressed does not change here.
void RGUISliderH::SetKnobPressedColor(const RColorRGBA& colour) { cKnobDiffusePressed = colour; }

void RGUISliderH::SetStartIcon(const std::u16string& path, const RColorRGBA& colour) {
  SetIconSprite(sprStartIcon, path, colour);
  InvalidateAll(false);
}

void RGUISliderH::SetEndIcon(const std::u16string& path, const RColorRGBA& colour) {
  SetIconSprite(sprEndIcon, path, colour);
  InvalidateAll(false);
}

void RGUISliderH::SetKnobIcon(const std::u16string& path, const RColorRGBA& colour) {
  SetIconSprite(sprKnobIcon, path, colour);
  InvalidateAll(false);
}

std::u16string RGUISliderH::GetStartIcon() const { return IconText(sprStartIcon); }
std::u16string RGUISliderH::GetEndIcon() const { return IconText(sprEndIcon); }
std::u16string RGUISliderH::GetKnobIcon() const { return IconText(sprKnobIcon); }

// The name is kept because UpdateKnobImage loads the knob's pictures from the same group later.
// The knob gets its raised picture here even during a press.
void RGUISliderH::SetCurrentResource(const std::u16string& name) {
  const std::pair<RSprite*, const char16_t*> pieces[] = {
      {&sprTrackStart, u"HBackgroundStart"}, {&sprTrackEnd, u"HBackgroundEnd"},
      {&sprTrackMiddle, u"HBackgroundMiddle"}, {&sprFillerStart, u"HFillerStart"},
      {&sprFillerEnd, u"HFillerEnd"},         {&sprFillerMiddle, u"HFillerMiddle"},
      {&sprKnob, u"KnobUp"}};
  for (const auto& [sprite, asset] : pieces) {
    sprite->SetAnimationGroup(name);
    sprite->SetAnimation(asset);
  }
  sCurrentResource = name;
  InvalidateAll(false);
}

void RGUISliderH::ApplySkin() {
  // A slider loaded from XML keeps the colours of its element when the skin changes.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  cMeterDiffuse = SkinAccentLight();
  cKnobDiffuse = SkinBackground();
  cKnobDiffusePressed = SkinBackground();
  txtValue.SetTextColor(SkinText());
  SetMeterColor(cMeterDiffuse);
  SetKnobColor(cKnobDiffuse);
  const RColorRGBA text = SkinText();
  // Icons take the skin's text colour but keep their own opacity.
  for (RSprite* icon : {&sprStartIcon, &sprEndIcon, &sprKnobIcon}) {
    icon->cDiffuse = RColorRGBA(text.r, text.g, text.b, icon->cDiffuse.a);
  }
}

void RGUISliderH::UpdateKnobImage() {
  // Records which picture is on screen. It can lag behind bPressed, and Tick calls this method
  // when the two differ and the shortest showing time has passed.
  bKnobShownPressed = bPressed;
  RColorRGBA tint = cKnobDiffuse;
  if (bPressed) {
    // White as the pressed colour stands for "use the meter's colour".
    tint = cKnobDiffusePressed == kWhite ? cMeterDiffuse : cKnobDiffusePressed;
  }
  sprKnob.SetAnimationGroup(sCurrentResource.empty() ? kDefaultSkin : sCurrentResource.Get());
  sprKnob.SetAnimation(bPressed ? u"KnobDown" : u"KnobUp");
  sprKnob.cDiffuse = tint;
  sprKnob.SetAlpha(tint.a);
  // The two knob pictures may differ in proportions, and the value text moves with bPressed, so
  // the layout is done again.
  Update();
}

// ---------------------------------------------------------------------------
// State.

void RGUISliderH::SetVisible(bool bShow) {
  RGUIControl::SetVisible(bShow);
  ForEachPart([&](RSprite& s) { s.SetVisible(bShow); });
  txtValue.SetVisible(bShow);
}

// After hiding, this stays true as long as the knob still reports itself drawn, so Draw and both
// exports carry on until then.
bool RGUISliderH::IsShown() const { return bVisible || sprKnob.IsDrawn(); }

bool RGUISliderH::HasText() const { return !txtValue.layout.sText.empty(); }

bool RGUISliderH::HasRtlText() const {
  // The layout is brought up to date before its paragraph and runs are read; otherwise they could
  // belong to an earlier text.
  txtValue.layout.Update(false);
  if (txtValue.layout.IsRtlParagraphAt(0)) return true;
  for (const auto& [key, run] : txtValue.layout.mpRuns) {
    if (run.rightToLeft) return true;
  }
  return false;
}

bool RGUISliderH::UsesCjkFont() const {
  txtValue.layout.Update(false);
  return txtValue.layout.UsesCjkFont();
}

bool RGUISliderH::UsesShapedFont() const {
  txtValue.layout.Update(false);
  return txtValue.layout.UsesShapedFont();
}

// The wanted alpha is stored even while the slider is disabled and shows 128. Tick brings it back
// once the slider is enabled again. Values outside the byte range stop at its ends, so 300 becomes
// 255.
void RGUISliderH::SetAlpha(int alpha) {
  uSliderAlpha = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
  const uint8_t a = bEnabled ? uSliderAlpha : kDisabledAlpha;
  ForEachPart([&](RSprite& s) { s.SetAlpha(a); });
}

void RGUISliderH::SetFade(bool fade) {
  RGUIControl::SetFade(fade);
  ForEachPart([&](RSprite& s) { s.SetFade(fade); });
  txtValue.SetFade(fade);
}

bool RGUISliderH::Tick() {
  const bool result = RGUIControl::Tick();
  // The change is noticed here by comparison, so a bEnabled set directly still changes the look at
  // the next tick.
  if (bEnabled != bLastEnabled) {
    bLastEnabled = bEnabled;
    const uint8_t a = bEnabled ? uSliderAlpha : kDisabledAlpha;
    ForEachPart([&](RSprite& s) { s.SetAlpha(a); });
  }
  // Negative while the knob is held, since the release time is then older than the press. Pressed
  // at 1000 and released at 1040, it is 40; the ticks keep moving tReleaseTime on, and once one
  // has set it to 1110, the next sees 110 and lets the knob rise.
  const int64_t held = tReleaseTime - tPressTime;
  if (held >= 0 && held <= kMinPressedKnobMs && bKnobShownPressed) {
    // A short tap keeps the pressed knob until 100 ms after the press.
    tReleaseTime = RAppClock::GetFrameTime();
    return result;
  }
  if (bKnobShownPressed != bPressed) UpdateKnobImage();
  return result;
}

// ---------------------------------------------------------------------------
// Input.

bool RGUISliderH::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                              bool /*fromParent*/) {
  // A disabled slider keeps its value, as disabled controls take no input.
  if (event == nullptr || !bVisible || !bEnabled) return false;
  const RRectF own = ControlRect(rect, scale);
  if (!InputHitsRect(own, event)) return false;
  // A second pointer ends the press, and false leaves the event unclaimed.
  if (event->iPointerCount >= 2) {
    CancelPress();
    return false;
  }
  switch (event->uMessage) {
    case kMove: return OnDrag(own, scale, event->fX, event->fY);
    case kLeftDown: return OnPress(own, scale, event->fX, event->fY);
    case kLeftUp: return OnClick(own, scale, event->fX, event->fY);
    default: return false;
  }
}

bool RGUISliderH::OnPress(const RRectF& rect, float scale, float x, float y) {
  // Without a knob the slider just displays its value: OnDrag and OnClick need bDragging, which is
  // set further down here.
  if (!bShowKnob) return false;
  const RPointF point{x, y};
  const RRectF knob = sprKnob.GetScreenRect(rect, scale);
  const RRectF start = sprTrackStart.GetScreenRect(rect, scale);
  const RRectF end = sprTrackEnd.GetScreenRect(rect, scale);
  // The band of the start piece, from its left to the end piece's right
  // (upright sliders use the same test).
  const bool onTrack = y >= start.top && y <= start.bottom && x >= start.left && x <= end.right;
  if (!RectContainsPoint(knob, point) && !onTrack) return false;

  ReleaseMouseCapture();
  tPressTime = RAppClock::GetFrameTime();
  MutablePressState().tLastPress = tPressTime;
  bDragging = true;
  if (bActivationEnabled) SetActivated(true, this, true, true);
  SetValueFromPoint(rect, scale, x, y);
  bPressed = true;
  // The pressed look makes the knob fainter but not stronger: a slider at alpha 120 stays at 120,
  // one at 255 goes to 170.
  const uint8_t a = std::min(uSliderAlpha, kPressedKnobAlpha);
  sprKnob.SetAlpha(a);
  sprKnobIcon.SetAlpha(a);
  // Sent after the value was set, so it carries the value at the pressed point and follows the
  // value command, if that was sent.
  SendValueMessage(iPressCommand);
  return true;
}

bool RGUISliderH::OnDrag(const RRectF& rect, float scale, float x, float y) {
  if (!bDragging) return false;
  SetValueFromPoint(rect, scale, x, y);
  RInput::MarkActivity();
  return true;
}

// The release point is ignored: the value stays where the press or the last move put it.
bool RGUISliderH::OnClick(const RRectF&, float, float, float) {
  if (!bDragging) return false;
  bDragging = false;
  tReleaseTime = RAppClock::GetFrameTime();
  if (bActivationEnabled) SetActivated(false, nullptr, true, true);
  bPressed = false;
  sprKnob.SetAlpha(uSliderAlpha);
  sprKnobIcon.SetAlpha(uSliderAlpha);
  // Run at once so that after a longer press the knob is up before the release command goes out.
  // bPressed and tReleaseTime must be set by then; after a tap of 100 ms or less Tick keeps the
  // pressed picture for now.
  Tick();
  SendValueMessage(iReleaseCommand);
  return true;
}

// Right clicks are claimed without changing the value.
bool RGUISliderH::OnRightPress(const RRectF&, float, float, float) { return true; }
bool RGUISliderH::OnRightClick(const RRectF&, float, float, float) { return true; }

// Sets the flag alone; the next Tick that finds it differing from bKnobShownPressed changes the
// picture.
bool RGUISliderH::OnLongPress(const RRectF&, float, float, float) {
  bPressed = true;
  return true;
}

bool RGUISliderH::OnActivated(bool) { return true; }
bool RGUISliderH::OnDeactivated(bool) { return true; }

// ---------------------------------------------------------------------------
// Layout.

void RGUISliderH::Update() {
  if (!bVisible) return;
  const float W = iWidth;
  const float H = iHeight;

  const float knobImageW = sprKnob.GetImageWidth();
  const float knobImageH = sprKnob.GetImageHeight();
  // The knob fills the height and keeps its picture's proportions; without a picture it is square.
  const float knobW = knobImageH > 0 ? H * knobImageW / knobImageH : H;
  sprKnob.SetSize(knobW, H);

  // Reversing swaps the icons' sides, so the start icon stays at the fMin end.
  RSprite& left = bDirectionReversed ? sprEndIcon : sprStartIcon;
  RSprite& right = bDirectionReversed ? sprStartIcon : sprEndIcon;
  const auto placeIcon = [&](RSprite& icon, bool atLeft) -> float {
    if (!HasIcon(icon)) return 0;
    const float h = H <= 15 ? H : H / 2;
    const float ih = icon.GetImageHeight();
    const float w = ih > 0 ? h * icon.GetImageWidth() / ih : h;
    icon.SetSize(w, h);
    icon.SetPosition(atLeft ? 0 : W - w, H / 2 - h / 2);
    return w;
  };
  const float leftW = placeIcon(left, true);
  const float rightW = placeIcon(right, false);

  // Where there is no icon, half a knob is kept free so that the knob stays inside the control at
  // the end of its travel: with W = 200 and a knob 50 wide the track runs from 25 to 175. With an
  // icon the track begins beyond it: a width of 24 gives 36 + 8 = 44.
  const float t0 = HasIcon(left) ? 1.5f * leftW + leftW / 3 : knobW / 2;
  const float t1 = HasIcon(right) ? W - (1.5f * rightW + rightW / 3) : W - knobW / 2;
  fTrackStart = t0;

  // The height is cut to the control and the width shrinks in the same ratio: a scaled piece 30 by
  // 60 in a control 50 high becomes 25 by 50. A piece without a picture gets no width instead of a
  // division by zero.
  const auto pieceSize = [&](const RSprite& piece, float& w, float& h) {
    const float ih = ScaleY(piece.GetImageHeight());
    h = std::min(ih, H);
    w = ih > 0 ? h * ScaleX(piece.GetImageWidth()) / ih : 0;
  };
  float sw, sh, ew, eh, mw, mh;
  pieceSize(sprTrackStart, sw, sh);
  pieceSize(sprTrackEnd, ew, eh);
  mh = eh;
  // On a short track the two end pieces can use up the room; the middle then has width 0 instead
  // of a negative one.
  mw = std::max(0.0f, t1 - t0 - sw - ew);
  sprTrackStart.SetSize(sw, sh);
  sprTrackStart.SetPosition(t0, H / 2 - sh / 2);
  sprTrackEnd.SetSize(ew, eh);
  sprTrackEnd.SetPosition(t1 - ew, H / 2 - eh / 2);
  sprTrackMiddle.SetSize(mw, mh);
  sprTrackMiddle.SetPosition(t0 + sw, H / 2 - mh / 2);

  const float range = fMax - fMin;
  // The knob's centre starts at the fMin end and stays there when the range is zero or negative.
  // With a track from 25 to 175 and a value of 25 out of 0 to 100, along is 37.5, so c is 62.5, or
  // 137.5 when reversed.
  float c = bDirectionReversed ? t1 : t0;
  if (range > 0) {
    const float along = (fVal - fMin) * (t1 - t0) / range;
    c = bDirectionReversed ? t1 - along : t0 + along;
  }
  sprKnob.SetPosition(c - knobW / 2, H / 2 - H / 2);

  if (HasIcon(sprKnobIcon)) {
    const float h = H <= DpiScaleY(15) ? H : H / 2;
    const float ih = sprKnobIcon.GetImageHeight();
    const float w = ih > 0 ? h * sprKnobIcon.GetImageWidth() / ih : h;
    sprKnobIcon.SetSize(w, h);
    sprKnobIcon.SetPosition(sprKnob.GetX() + w / 2, sprKnob.GetY() + h / 2);
  }

  // The edges are in the order top, left, bottom, right. The rectangle covers the track from the
  // fMin end to the knob's centre.
  rMeter = bDirectionReversed ? RRectF{0, c, H, std::min(t1, W)}
                              : RRectF{0, std::max(t0, 0.0f), H, c};
  CopyTrackToFillers();

  UpdateValueText();
  RGUIControl::Update();
}

// The fillers lie exactly on the track pieces at full length, whatever the value is. The value
// shows through rMeter alone, which cuts them off when drawn, so their ends keep their shape.
void RGUISliderH::CopyTrackToFillers() {
  const std::pair<RSprite*, const RSprite*> pairs[] = {{&sprFillerStart, &sprTrackStart},
                                                       {&sprFillerEnd, &sprTrackEnd},
                                                       {&sprFillerMiddle, &sprTrackMiddle}};
  for (const auto& [filler, track] : pairs) {
    filler->SetSize(track->GetWidth(), track->GetHeight());
    filler->SetPosition(track->GetX(), track->GetY());
  }
}

void RGUISliderH::UpdateValueText() {
  if (!bShowValue) return;
  // Writes the rounded number back to fVal, without a command: with bShowValue on, a layout pass
  // can change the value itself, for example 3.7 to 4 at step 1.
  fVal = static_cast<float>(RoundToStep(fVal, fStep));
  std::u16string text = RStringUtils::DoubleToWString(fVal);
  RStringUtils::TruncateTwoDecimals(text, false);
  txtValue.SetText(text);
  // Measured at a height of 64 first, then scaled so that the text is half as wide as the knob: a
  // knob of 50 and a measured width of 80 give 25 * 64 / 80 = 20.
  txtValue.SetTextHeight(64);
  const float w = txtValue.GetTextWidth();
  if (w > 0) txtValue.SetTextHeight(sprKnob.GetWidth() / 2 * 64 / w);
  const float th = txtValue.GetTextHeight();
  const float tw = txtValue.GetTextWidth();
  txtValue.SetSize(tw, th);
  const float x = sprKnob.GetX() + (sprKnob.GetWidth() - tw) / 2;
  if (bPressed) {
    txtValue.SetAlpha(100);
    // During a press the text stands above the knob. On a horizontal slider, whose knob starts at
    // 0, that is above the control's own top edge.
    txtValue.SetPosition(x, sprKnob.GetY() - th);
  } else {
    txtValue.SetAlpha(255);
    txtValue.SetPosition(x, sprKnob.GetY() + (sprKnob.GetHeight() - th) / 2);
  }
}

// ---------------------------------------------------------------------------
// Drawing and export.

void RGUISliderH::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  // The caller's rectangle is changed for the time of drawing, because the sprites place
  // themselves relative to it, and must be put back before returning.
  const RRectF saved = rect;
  rect = ControlRect(saved, scale);
  for (RSprite* icon : {&sprStartIcon, &sprEndIcon}) {
    if (HasIcon(*icon)) icon->Draw(rect, scale);
  }
  sprTrackStart.Draw(rect, scale);
  sprTrackMiddle.Draw(rect, scale);
  sprTrackEnd.Draw(rect, scale);

  const RRectF previousClip = GetCurrentClipRect();
  const RRectF meter{rect.top + rMeter.top / scale, rect.left + rMeter.left / scale,
                     rect.top + rMeter.bottom / scale, rect.left + rMeter.right / scale};
  // Cutting the meter with the clip already in force keeps the fillers inside whatever region the
  // caller has set. The old clip is restored before the knob, which reaches beyond the meter.
  const RRectF clip = IntersectRects(meter, previousClip);
  if (!IsEmpty(clip)) {
    SetClipRect(clip);
    sprFillerStart.Draw(rect, scale);
    sprFillerMiddle.Draw(rect, scale);
    sprFillerEnd.Draw(rect, scale);
    SetClipRect(previousClip);
  }

  if (bShowKnob) {
    sprKnob.Draw(rect, scale);
    if (HasIcon(sprKnobIcon)) sprKnobIcon.Draw(rect, scale);
    if (bShowValue) txtValue.Draw(rect, scale);
  }
  rect = saved;
}

// The exports use this in place of Draw's clip rectangle: a copy of the filler is placed on its
// overlap with rMeter, and the sprite itself stays as it is. A middle piece from 30 to 170 under a
// meter from 25 to 62.5 gives a copy at 30, 32.5 wide.
void RGUISliderH::ForEachClippedFiller(const std::function<void(RSprite&)>& f) const {
  for (const RSprite* piece : {&sprFillerStart, &sprFillerMiddle, &sprFillerEnd}) {
    const RRectF r = IntersectRects(piece->GetRect(), rMeter);
    if (IsEmpty(r)) continue;
    RSprite cut(*piece);
    cut.SetPosition(r.left, r.top);
    cut.SetSize(r.right - r.left, r.bottom - r.top);
    f(cut);
  }
}

// Keeps Draw's order, since later pieces cover earlier ones: icons, track, fillers, knob, knob
// icon, text.
void RGUISliderH::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!IsShown() || tag == nullptr) return;
  const RRectF saved = rect;
  rect = ControlRect(saved, scale);
  for (RSprite* icon : {&sprStartIcon, &sprEndIcon}) {
    if (HasIcon(*icon)) icon->ExportSvg(rect, scale, tag);
  }
  sprTrackStart.ExportSvg(rect, scale, tag);
  sprTrackMiddle.ExportSvg(rect, scale, tag);
  sprTrackEnd.ExportSvg(rect, scale, tag);
  ForEachClippedFiller([&](RSprite& s) { s.ExportSvg(rect, scale, tag); });
  if (bShowKnob) {
    sprKnob.ExportSvg(rect, scale, tag);
    if (HasIcon(sprKnobIcon)) sprKnobIcon.ExportSvg(rect, scale, tag);
    if (bShowValue) txtValue.ExportSvg(rect, scale, tag);
  }
  rect = saved;
}

void RGUISliderH::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                            RPdfPage* page) {
  if (!IsShown()) return;
  const RRectF saved = rect;
  rect = ControlRect(saved, scale);
  for (RSprite* icon : {&sprStartIcon, &sprEndIcon}) {
    if (HasIcon(*icon)) icon->ExportPdf(rect, scale, pdfDocument, doc, page);
  }
  sprTrackStart.ExportPdf(rect, scale, pdfDocument, doc, page);
  sprTrackMiddle.ExportPdf(rect, scale, pdfDocument, doc, page);
  sprTrackEnd.ExportPdf(rect, scale, pdfDocument, doc, page);
  ForEachClippedFiller([&](RSprite& s) { s.ExportPdf(rect, scale, pdfDocument, doc, page); });
  if (bShowKnob) {
    sprKnob.ExportPdf(rect, scale, pdfDocument, doc, page);
    if (HasIcon(sprKnobIcon)) sprKnobIcon.ExportPdf(rect, scale, pdfDocument, doc, page);
    if (bShowValue) txtValue.ExportPdf(rect, scale, pdfDocument, doc, page);
  }
  rect = saved;
}

// ---------------------------------------------------------------------------
// XML form.

RXMLTag* RGUISliderH::SaveXml() {
  RXMLTag* tag = RGUIControl::SaveXml();
  if (tag == nullptr) return nullptr;
  // The two flags are written when set and read back as false when missing, so an element without
  // bShowKnob loads without a knob although a new slider has one.
  if (bShowKnob) tag->SetAttribute(u"bShowKnob", u"1");
  if (bDirectionReversed) tag->SetAttribute(u"bDirectionReversed", u"1");
  tag->SetAttributeColor(u"cMeterDiffuse", cMeterDiffuse);
  tag->SetAttributeColor(u"cKnobDiffuse", cKnobDiffuse);
  tag->SetAttributeColor(u"cKnobDiffusePressed", cKnobDiffusePressed);
  tag->SetAttributeInt(u"uSliderAlpha", uSliderAlpha);
  tag->SetAttribute(u"fMin", RStringUtils::DoubleToWString(fMin));
  tag->SetAttribute(u"fMax", RStringUtils::DoubleToWString(fMax));
  tag->SetAttribute(u"fVal", RStringUtils::DoubleToWString(fVal));
  tag->SetAttribute(u"fStep", RStringUtils::DoubleToWString(fStep));
  tag->SetAttribute(u"StartIcon", GetStartIcon());
  tag->SetAttribute(u"EndIcon", GetEndIcon());
  tag->SetAttribute(u"KnobIcon", GetKnobIcon());
  return tag;
}

bool RGUISliderH::LoadXml(RXMLTag* tag) {
  if (!RGUIControl::LoadXml(tag)) return false;
  // Missing attributes give false, black or 0, not the values from InitDefaults. A missing step
  // thus means no rounding, and a missing range puts the knob at the fMin end.
  bShowKnob = tag->GetAttributeBool(u"bShowKnob", false);
  bDirectionReversed = tag->GetAttributeBool(u"bDirectionReversed", false);
  cMeterDiffuse = tag->GetAttributeColor(u"cMeterDiffuse", kBlack);
  cKnobDiffuse = tag->GetAttributeColor(u"cKnobDiffuse", kBlack);
  cKnobDiffusePressed = tag->GetAttributeColor(u"cKnobDiffusePressed", kBlack);
  // Out-of-range numbers stop at the byte's ends instead of wrapping.
  uSliderAlpha = static_cast<uint8_t>(std::clamp(tag->GetAttributeInt(u"uSliderAlpha", 0), 0, 255));
  fMin = FiniteOrZero(tag->GetAttributeFloat(u"fMin", 0));
  fMax = FiniteOrZero(tag->GetAttributeFloat(u"fMax", 0));
  fVal = FiniteOrZero(tag->GetAttributeFloat(u"fVal", 0));
  fStep = FiniteOrZero(tag->GetAttributeFloat(u"fStep", 0));
  const auto text = [&](const char16_t* key) {
    const std::u16string* value = tag->GetAttribute(key);
    return value ? *value : std::u16string();
  };
  // White is a neutral start: a tint saved in the text's query is applied after it.
  SetStartIcon(text(u"StartIcon"), kWhite);
  SetEndIcon(text(u"EndIcon"), kWhite);
  SetKnobIcon(text(u"KnobIcon"), kWhite);
  Invalidate();
  return true;
}

// ---------------------------------------------------------------------------
// The vertical slider.

RGUISliderV::RGUISliderV(bool bUseDPI) : RGUISliderH(bUseDPI) { MakeVertical(); }

RGUISliderV::RGUISliderV(int valueCommand, RInput* receiver, bool bUseDPI)
    : RGUISliderH(valueCommand, receiver, bUseDPI) {
  MakeVertical();
}

RGUISliderV::~RGUISliderV() = default;

RGUIControl* RGUISliderV::Create(bool bUseDPI) { return new RGUISliderV(bUseDPI); }

// Runs after the base constructor to replace what it set up for a horizontal slider. Reversed
// direction puts fMin at the bottom and fMax at the top, since y grows downward.
void RGUISliderV::MakeVertical() {
  ctControlType = kSliderVType;
  bDirectionReversed = true;
  SetCurrentResource(kDefaultSkin);
  const float w = ScaleX(50);
  const float h = ScaleY(200);
  if (iWidth != w) SetWidth(w);
  if (iHeight != h) SetHeight(h);
}

// Differs from the horizontal version in the names of the track and filler pieces; the knob's
// pictures have the same names in both.
void RGUISliderV::SetCurrentResource(const std::u16string& name) {
  const std::pair<RSprite*, const char16_t*> pieces[] = {
      {&sprTrackStart, u"VBackgroundStart"}, {&sprTrackEnd, u"VBackgroundEnd"},
      {&sprTrackMiddle, u"VBackgroundMiddle"}, {&sprFillerStart, u"VFillerStart"},
      {&sprFillerEnd, u"VFillerEnd"},         {&sprFillerMiddle, u"VFillerMiddle"},
      {&sprKnob, u"KnobUp"}};
  for (const auto& [sprite, asset] : pieces) {
    sprite->SetAnimationGroup(name);
    sprite->SetAnimation(asset);
  }
  sCurrentResource = name;
  InvalidateAll(false);
}

// Reads y alone. With the reversed default the distance is measured up from the lower edge: on a
// track from 20 to 220, y = 60 is 160 of 200 and gives 8 in a range of 0 to 10.
void RGUISliderV::SetValueFromPoint(const RRectF& clip, float scale, float /*x*/, float y) {
  const float s = clip.top + sprTrackStart.GetY() / scale;
  const float e = clip.top + (sprTrackEnd.GetY() + sprTrackEnd.GetHeight()) / scale;
  SetValueAlongTrack(s, e, y);
}

void RGUISliderV::Update() {
  if (!bVisible) return;
  const float W = iWidth;
  const float H = iHeight;

  const float knobImageW = sprKnob.GetImageWidth();
  const float knobImageH = sprKnob.GetImageHeight();
  // Here the width is fixed and the height follows from the picture.
  const float knobH = knobImageW > 0 ? W * knobImageH / knobImageW : W;
  sprKnob.SetSize(W, knobH);

  RSprite& top = bDirectionReversed ? sprEndIcon : sprStartIcon;
  RSprite& bottom = bDirectionReversed ? sprStartIcon : sprEndIcon;
  const auto placeIcon = [&](RSprite& icon, bool atTop) -> float {
    if (!HasIcon(icon)) return 0;
    const float w = W <= 15 ? W : W / 2;
    const float iw = icon.GetImageWidth();
    const float h = iw > 0 ? w * icon.GetImageHeight() / iw : w;
    icon.SetSize(w, h);
    icon.SetPosition(W / 2 - w / 2, atTop ? 0 : H - h);
    return h;
  };
  const float topH = placeIcon(top, true);
  const float bottomH = placeIcon(bottom, false);

  // The same gaps as in the horizontal layout, measured along the height: half a knob without an
  // icon, eleven sixths of the icon's height with one.
  const float t0 = HasIcon(top) ? 1.5f * topH + topH / 3 : knobH / 2;
  const float t1 = HasIcon(bottom) ? H - (1.5f * bottomH + bottomH / 3) : H - knobH / 2;
  fTrackStart = t0;

  const auto pieceSize = [&](const RSprite& piece, float& w, float& h) {
    const float iw = ScaleX(piece.GetImageWidth());
    w = std::min(iw, W);
    h = iw > 0 ? w * ScaleY(piece.GetImageHeight()) / iw : 0;
  };
  float sw, sh, ew, eh, mw, mh;
  pieceSize(sprTrackStart, sw, sh);
  pieceSize(sprTrackEnd, ew, eh);
  mw = ew;
  // The middle fills what the two end pieces leave and vanishes when they leave nothing.
  mh = std::max(0.0f, t1 - t0 - sh - eh);
  sprTrackStart.SetSize(sw, sh);
  sprTrackStart.SetPosition(W / 2 - sw / 2, t0);
  sprTrackEnd.SetSize(ew, eh);
  sprTrackEnd.SetPosition(W / 2 - ew / 2, t1 - eh);
  sprTrackMiddle.SetSize(mw, mh);
  sprTrackMiddle.SetPosition(W / 2 - mw / 2, t0 + sh);

  const float range = fMax - fMin;
  float c = bDirectionReversed ? t1 : t0;
  if (range > 0) {
    const float along = (fVal - fMin) * (t1 - t0) / range;
    // With a track from 25 to 175 and a value of 80 out of 0 to 100, along is 120 and c is 55 when
    // reversed, so higher values sit higher up.
    c = bDirectionReversed ? t1 - along : t0 + along;
  }
  sprKnob.SetPosition(0, c - knobH / 2);

  if (HasIcon(sprKnobIcon)) {
    const float w = W <= DpiScaleX(15) ? W : W / 2;
    const float iw = sprKnobIcon.GetImageWidth();
    const float h = iw > 0 ? w * sprKnobIcon.GetImageHeight() / iw : w;
    sprKnobIcon.SetSize(w, h);
    sprKnobIcon.SetPosition(sprKnob.GetX() + w / 2, sprKnob.GetY() + h / 2);
  }

  // Reversed, the meter hangs from the knob's centre down to the track's lower end; with c = 55
  // and t1 = 175 it is 120 long. Otherwise it runs from the upper end down to the knob.
  rMeter = bDirectionReversed ? RRectF{c, 0, std::min(t1, H), W}
                              : RRectF{std::max(t0, 0.0f), 0, c, W};
  CopyTrackToFillers();

  // Has to follow the placing of the knob, whose position and width it uses.
  UpdateValueText();
  RGUIControl::Update();
}
