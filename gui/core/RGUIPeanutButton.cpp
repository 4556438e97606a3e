/*
 * Shows a pair of round buttons, and optionally a close button, at an edge or corner of an anchor
 * control, and reports the one pressed to a receiver. ShowWith stores the anchor, commands and
 * receiver; Update then chooses the icons and places the parts from the anchor's screen rectangle.
 * The parts post fixed ids to OnCommand, which sends the caller's command and closes the group;
 * HandleInput can also close it on a release outside. Tick swaps the blink colour between the two
 * halves. A closed group keeps its parts and can be shown again, with bActive gating input,
 * commands, layout and ticks.
 */
#include "gui/core/RGUIPeanutButton.h"

#include <algorithm>

#include "foundation/RAppClock.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "render/RFrameDamage.h"

namespace {

constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
constexpr uint32_t kWheel = 522;

// Offsets and sizes are divided by the scale, the incoming corner is not: a left of 10 with
// iRelativeX 40 at scale 2 gives 30.
RRectF OwnRect(const RGUIControl& c, const RRectF& rect, float scale) {
  RRectF r;
  r.top = rect.top + c.iRelativeY / scale;
  r.left = rect.left + c.iRelativeX / scale;
  r.bottom = r.top + c.iHeight / scale;
  r.right = r.left + c.iWidth / scale;
  return r;
}

}  // namespace

RGUIPeanutButton::RGUIPeanutButton(bool bUseDPI) : RGUIControl(kType, bUseDPI) { Init(); }

RGUIPeanutButton::~RGUIPeanutButton() = default;

RGUIControl* RGUIPeanutButton::Create(bool bUseDPI) { return new RGUIPeanutButton(bUseDPI); }

// The casts are unchecked, so both controls must be peanut buttons.
void RGUIPeanutButton::CopyPeanutButton(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIPeanutButton&>(target).CopyProperties(
      static_cast<const RGUIPeanutButton&>(source));
}

void RGUIPeanutButton::CopyProperties(const RGUIPeanutButton& other) {
  if (&other == this) return;
  bWheelSincePress = other.bWheelSincePress;
  cBlink = other.cBlink;
  tLastBlink = other.tLastBlink;
  tBlinkInterval = other.tBlinkInterval;
  bActive = other.bActive;
  bCloseOnOutsideRelease = other.bCloseOnOutsideRelease;
  iAnchorPosition = other.iAnchorPosition;
  sprBody = other.sprBody;
  // The parts are copied by value into this control's own buttons; the pointers themselves stay as
  // they are, so the two controls never share a part.
  if (pInside && other.pInside) *pInside = *other.pInside;
  if (pOutside && other.pOutside) *pOutside = *other.pOutside;
  if (pClose && other.pClose) *pClose = *other.pClose;
  // The parts keep posting to this control, not to the source.
  for (RGUIButton* part : {pInside, pOutside, pClose}) {
    if (part) part->commandReceiver = this;
  }
  pAnchor = other.pAnchor;
  iInsideCommand = other.iInsideCommand;
  iOutsideCommand = other.iOutsideCommand;
  iCloseCommand = other.iCloseCommand;
  pReceiver = other.pReceiver;
  pSender = other.pSender;
  fLastW = other.fLastW;
  fLastH = other.fLastH;
  bIconsDue = other.bIconsDue;
  RGUIControl::CopyFrom(&other);
}

// Parts start hidden and are shown by SetupIcons. Both sides of the size go through DpiScaleX,
// which keeps the button square.
RGUIButton* RGUIPeanutButton::MakePart(int command, float limit, float size) {
  auto* part = new RGUIButton(command, this, nullptr, bUseDPI);
  part->SetCurrentResource(u"GUI/Buttons/Round");
  part->SetIconLimit(DpiScaleX(limit), DpiScaleY(limit));
  part->SetSize(DpiScaleX(size), DpiScaleX(size));
  part->SetVisible(false);
  AddChild(part);
  return part;
}

void RGUIPeanutButton::Init() {
  bWheelSincePress = false;
  tLastBlink = tBlinkInterval = 0;
  bActive = false;
  bCloseOnOutsideRelease = true;
  pAnchor = nullptr;
  iAnchorPosition = 5;
  iInsideCommand = iOutsideCommand = iCloseCommand = 0;
  pReceiver = nullptr;
  pSender = nullptr;
  fLastW = fLastH = 0;
  // The ids 100, 102 and 103 are the ones OnCommand translates, and the sizes 60 and 48 are
  // repeated in PlaceParts; change them together.
  pInside = MakePart(100, 35, 60);
  pOutside = MakePart(102, 35, 60);
  pClose = MakePart(103, 25, 48);
  pClose->SetIcon(u"Icons/Simple/64x64/ThinX");
  SetVisible(false);
  // Comes after the parts are made, because the skin is passed on to the children.
  ApplySkin();
}

// ---------------------------------------------------------------------------
// Showing and closing.

void RGUIPeanutButton::ShowWith(RGUIControl* anchor, int position, int insideCommand,
                                int outsideCommand, int closeCommand, RInput* receiver,
                                RGUIControl* sender, bool closeOnOutsideRelease) {
  // A closeCommand of 0 leaves out the close button, and a null sender means the anchor is
  // reported instead. The blink settings are not touched here.
  bActive = true;
  SetVisible(true);
  pAnchor = anchor;
  iAnchorPosition = position;
  iInsideCommand = insideCommand;
  iOutsideCommand = outsideCommand;
  iCloseCommand = closeCommand;
  pReceiver = receiver;
  pSender = sender;
  bCloseOnOutsideRelease = closeOnOutsideRelease;
  // The position may differ from the last showing while the size does not.
  bIconsDue = true;
  InvalidateAll(false);
}

void RGUIPeanutButton::SetColorAnimated(const RColorRGBA& colour, uint32_t intervalLow,
                                        uint32_t intervalHigh) {
  cBlink = colour;
  // Joins the two halves into one 64-bit interval: low 500 with high 0 is 500, low 0 with high 1
  // is 4294967296.
  tBlinkInterval =
      static_cast<int64_t>((static_cast<uint64_t>(intervalHigh) << 32) | intervalLow);
  tLastBlink = RAppClock::GetFrameTime();
  pInside->ApplySkin();
  // The outer half starts with the blink colour, so the first swap in Tick hands it to the inner
  // one.
  pOutside->SetColor(colour);
  RequestBlinkFrame();
}

void RGUIPeanutButton::RequestBlinkFrame() const {
  // The swap happens once more than the interval has passed.
  if (bActive && tBlinkInterval > 0) RFrameDamage::MarkAt(tLastBlink + tBlinkInterval + 1);
}

// Clears what ShowWith stored except the position and the outside-release flag. Whoever still
// needs the receiver or sender must use them before calling this.
void RGUIPeanutButton::Close() {
  bActive = false;
  pAnchor = nullptr;
  iInsideCommand = iOutsideCommand = iCloseCommand = 0;
  pReceiver = nullptr;
  pSender = nullptr;
  SetHidden(true);
}

RGUIControl* RGUIPeanutButton::GetAnchor() const {
  // The anchor may be destroyed while the group is showing, so the stored pointer is checked
  // against the live controls on each use.
  return pAnchor != nullptr && IsControlAlive(pAnchor, kAnyControlType) ? pAnchor : nullptr;
}

RGUIControl* RGUIPeanutButton::GetReportedSender() const {
  if (pSender == nullptr) return GetAnchor();
  // A named sender that has died is reported as null, not replaced by the anchor.
  return IsControlAlive(pSender, kAnyControlType) ? pSender : nullptr;
}

bool RGUIPeanutButton::OnCommand(int id, RGUIControl* /*sender*/, void* data1, void* data2) {
  if (!bActive) return false;
  int command = 0;
  switch (id) {
    case 100:
      command = iInsideCommand;
      break;
    case 102:
      command = iOutsideCommand;
      break;
    case 103:
      command = iCloseCommand;
      break;
    default:
      return false;
  }
  // Sent before Close, which resets the receiver and sender used here. An unknown id returns above
  // and leaves the group open.
  RInput::SendMessage(pReceiver, command, GetReportedSender(), data1, data2);
  Close();
  return true;
}

// ---------------------------------------------------------------------------
// Input.

bool RGUIPeanutButton::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                   bool /*fromParent*/) {
  if (event == nullptr || !bActive || !bVisible) return false;
  if (event->uMessage == kLeftDown && event->iPointerCount == 1 && event->uParam != 1280) {
    bWheelSincePress = false;
  }
  const bool handled = RGUIControl::HandleInput(OwnRect(*this, rect, scale), scale, event, true);
  // An unhandled release closes the group only if no wheel turn came since the press, so scrolling
  // with the button held does not dismiss it.
  if (bCloseOnOutsideRelease && !handled && event->uMessage == kLeftUp && !bWheelSincePress) {
    if (iCloseCommand != 0) {
      // Without a named sender an outside release reports this control, whereas OnCommand reports
      // the anchor.
      RGUIControl* from = pSender != nullptr ? GetReportedSender() : this;
      const bool sent = RInput::SendMessageFrom(pReceiver, iCloseCommand, from);
      Close();
      return sent;
    }
    // With no close command nothing is sent, and false tells the caller that the release was not
    // used.
    Close();
    return false;
  }
  if (event->uMessage == kWheel) bWheelSincePress = true;
  return handled;
}

// ---------------------------------------------------------------------------
// Layout.

void RGUIPeanutButton::SetupIcons() {
  pInside->SetVisible(true);
  pOutside->SetVisible(true);
  pClose->SetVisible(iCloseCommand != 0);
  // Positions 0 to 3 are the top, left, bottom and right edges; 4 to 7 are the top-left,
  // top-right, bottom-left and bottom-right corners, as PlaceParts lays them out.
  const bool edge = iAnchorPosition >= 0 && iAnchorPosition <= 3;
  const std::u16string inside =
      edge ? u"Icons/Simple/64x64/InsideSide" : u"Icons/Simple/64x64/InsideCorner";
  const std::u16string outside =
      edge ? u"Icons/Simple/64x64/OutsideSide" : u"Icons/Simple/64x64/OutsideCorner";
  int rotation = 0;
  bool flipH = false;
  bool flipV = false;
  // The icons are used unturned for the top edge (0) and the top-left corner (4); the other
  // positions rotate or mirror them, so 7 flips both ways.
  switch (iAnchorPosition) {
    case 1:
      rotation = 270;
      break;
    case 2:
    case 6:
      flipV = true;
      break;
    case 3:
      rotation = 90;
      break;
    case 5:
      flipH = true;
      break;
    case 7:
      flipH = flipV = true;
      break;
    default:
      break;
  }
  for (RGUIButton* half : {pInside, pOutside}) {
    half->SetIcon(half == pInside ? inside : outside);
    half->SetIconRotation(rotation);
    half->SetIconFlip(flipH, flipV);
  }
}

// Runs on each Update with a live anchor, so the parts follow an anchor that moves.
void RGUIPeanutButton::PlaceParts() {
  RGUIControl* anchor = GetAnchor();
  if (anchor == nullptr) return;
  const RRectF a = anchor->GetScreenRect(true, false);
  const float s = DpiScaleX(60);
  const float c = DpiScaleX(48);
  pClose->SetVisible(iCloseCommand != 0);
  const float midX = (a.left + a.right) / 2 - s / 2;
  const float midY = (a.top + a.bottom) / 2 - s / 2;
  RPointF I, O, X;
  switch (iAnchorPosition) {
    case 0:
      // For an anchor from 100 to 300 across with its top at 200, and sizes 60 and 48 unscaled,
      // the inner half goes to (170, 200), the outer to (170, 140) and the close button to (122,
      // 176), centred on the line between them.
      I = {midX, a.top};
      O = {I.x, a.top - s};
      X = {I.x - c, I.y - c / 2};
      break;
    case 1:
      I = {a.left, midY};
      O = {a.left - s, I.y};
      X = {I.x - c / 2, I.y - c};
      break;
    case 2:
      I = {midX, a.bottom - s};
      O = {I.x, a.bottom};
      X = {I.x - c, O.y - c / 2};
      break;
    case 3:
      I = {a.right - s, midY};
      O = {a.right, I.y};
      X = {O.x - c / 2, I.y - c};
      break;
    case 4:
      I = {a.left, a.top};
      // At a corner the outer half moves out by three quarters of its size on both axes, so the
      // two overlap by a quarter: with the corner at (100, 100) and a size of 60 it lands at (55,
      // 55).
      O = {a.left - 0.75f * s, a.top - 0.75f * s};
      X = {I.x + pInside->iWidth - c, O.y};
      break;
    case 5:
      I = {a.right - s, a.top};
      O = {a.right - 0.25f * s, a.top - 0.75f * s};
      X = {I.x, O.y};
      break;
    case 6:
      I = {a.left, a.bottom - s};
      O = {a.left - 0.75f * s, a.bottom - 0.25f * s};
      X = {O.x, I.y};
      break;
    case 7:
      I = {a.right - s, a.bottom - s};
      O = {a.right - 0.25f * s, a.bottom - 0.25f * s};
      X = {O.x + pOutside->iWidth - c, I.y};
      break;
    default:
      return;
  }
  pInside->SetPosition(I);
  pOutside->SetPosition(O);
  pClose->SetPosition(X);
  KeepOnScreen();
}

// Shifts all parts by the same amount, which keeps their arrangement. The close button's rectangle
// counts even while it is hidden. Left and top are tested first, so a group too large for the
// screen is aligned there.
void RGUIPeanutButton::KeepOnScreen() {
  RRectF u = pInside->GetRect();
  for (RGUIButton* part : {pOutside, pClose}) {
    const RRectF r = part->GetRect();
    u.top = std::min(u.top, r.top);
    u.left = std::min(u.left, r.left);
    u.bottom = std::max(u.bottom, r.bottom);
    u.right = std::max(u.right, r.right);
  }
  RGUIButton* parts[] = {pInside, pOutside, pClose};
  if (u.left < 0) {
    for (RGUIButton* part : parts) {
      part->SetRawTargetX(kNoTarget);
      if (u.left != 0) {
        part->iRelativeX -= u.left;
        part->Invalidate();
      }
    }
  } else if (u.right > ::GetScreenWidth()) {
    const float excess = u.right - ::GetScreenWidth();
    // A group reaching 1950 on a screen 1920 wide moves left by 30.
    for (RGUIButton* part : parts) part->SetRelativeX(part->iRelativeX - excess);
  }
  if (u.top < 0) {
    for (RGUIButton* part : parts) {
      part->SetRawTargetY(kNoTarget);
      part->iRelativeY -= u.top;
      part->Invalidate();
    }
  } else if (u.bottom > ::GetScreenHeight()) {
    const float excess = u.bottom - ::GetScreenHeight();
    for (RGUIButton* part : parts) part->SetRelativeY(part->iRelativeY - excess);
  }
}

void RGUIPeanutButton::Update() {
  // With the anchor gone nothing is laid out, and bIconsDue stays set.
  if (!bActive || GetAnchor() == nullptr) return;
  sprBody.SetPosition(0, 0);
  sprBody.SetSize(iWidth, iHeight);
  // The base tick clears bNeedsLayout before it lays out, so a showing
  // marks the icons due itself.
  if (bIconsDue || bNeedsLayout || iWidth != fLastW || iHeight != fLastH) {
    bIconsDue = false;
    fLastW = iWidth;
    fLastH = iHeight;
    SetupIcons();
  }
  PlaceParts();
  RGUIControl::Update();
}

bool RGUIPeanutButton::Tick() {
  if (!bActive) return false;
  const bool result = RGUIControl::Tick();
  TickChildren();
  const int64_t now = RAppClock::GetFrameTime();
  if (tBlinkInterval != 0 && now - tLastBlink > tBlinkInterval) {
    // Counted from now rather than from the due time, so a late frame delays the next swap instead
    // of causing several in a row.
    tLastBlink = now;
    // The outer half's current colour tells which phase the blink is in; no separate flag is kept.
    if (pOutside->GetColor() == cBlink) {
      pInside->SetColor(cBlink);
      pOutside->SetColor(SkinBackground());
    } else {
      pOutside->SetColor(cBlink);
      pInside->SetColor(SkinBackground());
    }
  }
  // Idle frames wake the loop only when a request is due, so each swap asks
  // for the frame that shows the next one.
  RequestBlinkFrame();
  return result;
}

// ---------------------------------------------------------------------------
// Output and state.

template <typename Out>
void RGUIPeanutButton::OutputParts(RRectF& rect, const Out& out) {
  // The caller's rectangle is replaced for the parts and put back afterwards, so the caller gets
  // it back unchanged.
  const RRectF incoming = rect;
  rect = OwnRect(*this, incoming, out.scale);
  out.Control(*pInside, rect);
  out.Control(*pOutside, rect);
  out.Control(*pClose, rect);
  rect = incoming;
}

void RGUIPeanutButton::Draw(RRectF& rect, float scale) {
  // Drawing goes on while sprBody is still drawn, even after bVisible is false; the exports test
  // bVisible alone.
  if (!IsShown()) return;
  OutputParts(rect, RScreenOutput{scale});
}

void RGUIPeanutButton::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  OutputParts(rect, RSvgOutput{scale, tag});
}

void RGUIPeanutButton::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                 RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible) return;
  OutputParts(rect, RPdfOutput{scale, pdfDocument, doc, page});
}

void RGUIPeanutButton::ApplySkin() {
  // A control loaded from XML keeps its own colours.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  // This overwrites cBlink, so a blink colour has to be set after the skin is applied.
  cBlink = SkinBackground();
}

void RGUIPeanutButton::SetVisible(bool bShow) {
  // Sprite and control change together because IsShown is true if either one is showing.
  sprBody.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

bool RGUIPeanutButton::IsShown() const { return bVisible || sprBody.IsDrawn(); }

void RGUIPeanutButton::SetFade(bool fade) {
  sprBody.SetFade(fade);
  RGUIControl::SetFade(fade);
}
