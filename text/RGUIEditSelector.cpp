/*
 * Turns mouse messages over a handle's rectangle into id messages for the command receiver. A left
 * press inside takes the press capture and starts a drag; moves and the release are then forwarded
 * wherever the pointer lies, until the release ends the drag. The receiver gets the pointer
 * position as it came with the event, so moving the selection and the handle is left to it.
 * Drawing goes through one sprite, which Update keeps at the control's size and SetCurrentResource
 * fills and tints.
 */
#include "text/RGUIEditSelector.h"

#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RPointerState.h"

namespace {

constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;

// Offsets and sizes are in control units and are divided by scale to reach the units of rect. With
// rect.left 100, iRelativeX 30, iWidth 20 and scale 2 the left edge is 115 and the right edge 125.
RRectF OwnRect(const RGUIControl& control, const RRectF& rect, float scale) {
  RRectF r;
  r.top = rect.top + control.iRelativeY / scale;
  r.left = rect.left + control.iRelativeX / scale;
  r.bottom = r.top + control.iHeight / scale;
  r.right = r.left + control.iWidth / scale;
  return r;
}

}  // namespace

RGUIEditSelector::RGUIEditSelector(int32_t pressId, int32_t dragId, int32_t releaseId)
    : RGUIControl(14, true), iPressId(pressId), iDragId(dragId), iReleaseId(releaseId) {
  bVisible = false;
  handleImage.SetVisible(false);
}

RGUIEditSelector::~RGUIEditSelector() {
  // The press capture is a plain pointer shared by the program: a handle destroyed while pressed
  // must take itself out, or the pointer would dangle.
  if (GetPressCapture() == this) SetPressCapture(nullptr);
}

RGUIControl* RGUIEditSelector::Create(bool) { return new RGUIEditSelector(0, 0, 0); }

void RGUIEditSelector::CopyProperties(RGUIControl& target, const RGUIControl& source) {
  if (&target == &source) return;
  // The casts are unchecked, so both controls must be selectors. The drag flag and the drag's
  // start point are not among the fields copied here.
  auto& t = static_cast<RGUIEditSelector&>(target);
  const auto& s = static_cast<const RGUIEditSelector&>(source);
  t.handleImage.Assign(s.handleImage);
  t.iPressId = s.iPressId;
  t.iDragId = s.iDragId;
  t.iReleaseId = s.iReleaseId;
  t.pLinkedControl = s.pLinkedControl;
  t.iLinkedValue = s.iLinkedValue;
  t.RGUIControl::CopyFrom(&s);
}

void RGUIEditSelector::SetLinkedControl(RGUIControl* control, int32_t value) {
  pLinkedControl = control;
  iLinkedValue = value;
}

void RGUIEditSelector::ClearLinkedControl() {
  pLinkedControl = nullptr;
  iLinkedValue = 0;
}

bool RGUIEditSelector::IsPressed() const { return bPressed; }

RPointF RGUIEditSelector::GetPressPoint() const { return GetPressState().ptPress; }

void RGUIEditSelector::SetPressed(bool pressed) {
  RGUIControl::SetPressed(pressed);
  if (pressed) {
    SetPressCapture(this);
  } else if (GetPressCapture() == this) {
    SetPressCapture(nullptr);
  }
}

bool RGUIEditSelector::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                   bool) {
  if (event == nullptr || !bVisible) return false;
  const RRectF own = OwnRect(*this, rect, scale);
  const bool inside = event->bHasPosition && RectContainsPoint(own, {event->fX, event->fY});
  // Set before the switch, so it is refreshed even by events the handle then declines. An event
  // without a position counts as outside.
  bHovered = inside;
  RInput* receiver = commandReceiver;
  switch (event->uMessage) {
    case kLeftDown:
      // A press id of 0 also rules out drags, because nothing but an accepted press sets
      // bHandleDragging.
      if (!inside || iPressId == 0) return false;
      // A handle never starts a long press (no context menu under a drag).
      ClearPressTimes();
      ReleaseMouseCapture();
      SetPressed(true);
      MutablePressState().ptPress = {event->fX, event->fY};
      fDragStartX = event->fX;
      fDragStartY = event->fY;
      RInput::PostMessagePoint(receiver, iPressId, this, event->fX, event->fY);
      bHandleDragging = true;
      return true;
    case kMove:
      // No test of inside here: a fast pointer may leave the small handle and the drag must go on.
      if (!bHandleDragging || iDragId == 0) return false;
      RInput::PostMessagePoint(receiver, iDragId, this, event->fX, event->fY);
      return true;
    case kLeftUp:
      if (!bHandleDragging || iReleaseId == 0) return false;
      ClearPressTimes();
      ReleaseMouseCapture();
      SetPressed(false);
      RInput::PostMessagePoint(receiver, iReleaseId, this, event->fX, event->fY);
      bHandleDragging = false;
      return true;
    default:
      return false;
  }
}

void RGUIEditSelector::Update() {
  handleImage.SetPosition(0, 0);
  handleImage.SetSize(iWidth, iHeight);
  RGUIControl::Update();
}

void RGUIEditSelector::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  const RRectF saved = rect;
  rect = OwnRect(*this, saved, scale);
  handleImage.Draw(rect, scale);
  rect = saved;
}

void RGUIEditSelector::SetCurrentResource(const std::u16string& path) {
  sCurrentResource = path;
  const size_t slash = path.find_last_of(u"/\\");
  // Either slash separates, and the last one counts: "A/B\C" gives group "A/B" and name "C". A
  // path without a slash is all name, with an empty group.
  const std::u16string group = slash == std::u16string::npos ? u"" : path.substr(0, slash);
  const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  handleImage.SetAnimationGroup(group);
  handleImage.SetAnimation(name);
  const RColorRGBA tint = SkinAccent();
  // The tint replaces red, green and blue alone; the image keeps its own alpha.
  handleImage.cDiffuse = {tint.r, tint.g, tint.b, handleImage.cDiffuse.a};
  Update();
}

void RGUIEditSelector::SetCommandReceiver(RInput* receiver, bool) { commandReceiver = receiver; }

bool RGUIEditSelector::OnLongPress(const RRectF&, float, float, float) {
  if (parent == nullptr || !IsControlLive(parent)) return false;
  const RPointF pointer = GetLastPointerPosition();
  // The arguments describe the handle, so the parent gets its own rectangle and scale with the
  // last pointer position instead.
  const RRectF parentRect = parent->GetTargetScreenRect(true, false);
  return parent->OnLongPress(parentRect, parent->fScreenScale, pointer.x, pointer.y);
}

void RGUIEditSelector::SetVisible(bool bShow) {
  RGUIControl::SetVisible(bShow);
  handleImage.SetVisible(bShow);
}

// A hidden handle still counts as shown while its sprite reports being drawn, so Draw goes on for
// it; HandleInput tests bVisible and already ignores it.
bool RGUIEditSelector::IsShown() const { return bVisible || handleImage.IsDrawn(); }

void RGUIEditSelector::SetFade(bool fade) {
  RGUIControl::SetFade(fade);
  handleImage.SetFade(fade);
}
