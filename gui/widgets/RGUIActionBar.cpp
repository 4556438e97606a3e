/*
 * Builds, lays out, slides, draws and takes down a message bar with up to three buttons. The
 * ShowActionBar functions create a bar and call a show method, which runs BeginShow, fills in any
 * button texts and finishes with EndShow; that order matters because BeginShow clears texts and
 * timing. From then on Tick watches the duration and changes fSlideOffset, Update turns the offset
 * into a position, and Draw queues the bar for deletion once it is neither showing nor painted.
 * Bars() holds the bars between constructor and destructor, and the functions that close, raise or
 * count bars work through it.
 */
#include "gui/widgets/RGUIActionBar.h"

#include <algorithm>
#include <vector>

#include "foundation/RAppClock.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIAlert.h"
#include "render/RTextLayoutMeasure.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

constexpr int kActionBarType = 33;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kEscape = 9999;
constexpr float kBarHeight = 55;
constexpr float kSlideStep = 7;
const RColorRGBA kSeparatorColour(170, 170, 170, 255);
const RColorRGBA kShadow(0, 0, 0, 200);
const RColorRGBA kWhite(255, 255, 255, 255);

template <class T>
bool Alive(T* control) {
  return control != nullptr && IsControlAlive(control);
}

// The bars that exist, in creation order. A bar queued for the top layer
// reaches it only at the next tick; closing and counting must see it now.
std::vector<RGUIActionBar*>& Bars() {
  // Built on the first call, so a bar created during static initialisation elsewhere still finds a
  // constructed list.
  static std::vector<RGUIActionBar*> bars;
  return bars;
}

// Returns a copy, so a caller's loop does not walk the vector that the constructor and destructor
// change.
std::vector<RGUIActionBar*> LiveBars() {
  std::vector<RGUIActionBar*> live;
  for (RGUIActionBar* bar : Bars()) {
    if (IsControlAlive(bar, kActionBarType)) live.push_back(bar);
  }
  return live;
}

}  // namespace

RGUIActionBar::RGUIActionBar(bool bUseDPI) : RGUIControl(kActionBarType, bUseDPI) {
  Bars().push_back(this);
  BuildParts();
}

// Takes the pointer out of Bars() so that LiveBars does not meet a destroyed bar. The remaining
// entries move down in their old order, which keeps the list in creation order.
RGUIActionBar::~RGUIActionBar() {
  std::vector<RGUIActionBar*>& bars = Bars();
  bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
}

RGUIControl* RGUIActionBar::Create(bool bUseDPI) { return new RGUIActionBar(bUseDPI); }

float RGUIActionBar::ScaleX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUIActionBar::ScaleY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

// Divides the control's own position and size by scale: with rect.left 10, iRelativeX 100, iWidth
// 300 and scale 2 the result runs from 60 to 210. Input and drawing share this rectangle, so hits
// match what is painted.
RRectF RGUIActionBar::ControlRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

void RGUIActionBar::BuildParts() {
  bHideRequested = false;
  bFirstButtonLeft = false;
  uDuration = tStart = 0;
  bShown = false;
  fSlideOffset = 0;
  bDismissable = false;
  iDismissCommand = 0;
  pTarget = nullptr;
  uTargetSerial = 0;
  iEdge = 0;

  // Taken by reference so that the new button is stored in pButtons. The show methods fill at most
  // the first two; a button without text gets width 0 and is skipped by input, drawing and export.
  for (RGUIButton*& button : pButtons) {
    button = new RGUIButton(bUseDPI);
    AddChild(button);
  }
  pMessage = new RGUIEditTextMultiline(bUseDPI);
  pMessage->SetReadOnly(true);
  pMessage->SetActivationEnabled(false);
  pMessage->SetAllowVerticalScroll(false);
  pMessage->SetAllowHorizontalScroll(false);
  pMessage->bKeepContentCentered = true;
  // The editor lays its text out across its whole width, so the panel has
  // no narrower content to centre: the lines themselves are centred.
  pMessage->SetAlignment(1);
  pMessage->SetUseSnapshot(false);
  AddChild(pMessage);
  for (RSpritePath& separator : pathSeparators) {
    separator.SetLineColor(kSeparatorColour);
    separator.SetLineWidth(1);
  }
  SetVisible(false);
  ApplySkin();
}

// The state of a running show is left out: duration, start time, slide offset, bShown, the target
// and its serial keep this bar's own values. A new bar given the properties of a shown one is
// therefore not shown itself.
void RGUIActionBar::CopyProperties(const RGUIActionBar& other) {
  if (this == &other) return;
  if (Alive(pMessage) && other.pMessage) pMessage->Assign(*other.pMessage);
  for (int i = 0; i < 3; ++i) {
    if (Alive(pButtons[i]) && other.pButtons[i]) *pButtons[i] = *other.pButtons[i];
  }
  for (int i = 0; i < 2; ++i) pathSeparators[i].Assign(other.pathSeparators[i]);
  bFirstButtonLeft = other.bFirstButtonLeft;
  bDismissable = other.bDismissable;
  iDismissCommand = other.iDismissCommand;
  iEdge = other.iEdge;
  shpBackground = other.shpBackground;
  CopyFrom(&other);
}

// ---------------------------------------------------------------------------
// Showing and hiding.

void RGUIActionBar::Reset() {
  iDismissCommand = 0;
  for (RGUIButton* button : pButtons) {
    if (Alive(button)) button->SetText(u"");
  }
  if (Alive(pMessage)) pMessage->SetText(u"");
  uDuration = tStart = 0;
  bShown = false;
  fSlideOffset = 0;
  // Update measures the texts only while width or height is 0. Without this a bar shown again
  // would keep the widths of its old texts.
  SetSize(0, 0);
}

// Reset has to run before the values are stored, because it zeroes the duration, start time and
// dismiss command; bShown is set after it for the same reason. A leftover hide request is dropped
// first, or the next Tick would hide the new message.
void RGUIActionBar::BeginShow(uint64_t duration, RInput* target, bool dismissable,
                              int dismissCommand, bool firstButtonLeft, int edge, bool startClock) {
  bHideRequested = false;
  for (RGUIButton* button : pButtons) {
    if (Alive(button)) button->SetCurrentResource(u"GUI/Buttons/Flat");
  }
  shpBackground.SetVisible(true);
  for (RSpritePath& separator : pathSeparators) separator.SetVisible(true);
  SetVisible(true);
  Reset();
  bFirstButtonLeft = firstButtonLeft;
  iEdge = edge;
  uDuration = duration;
  pTarget = target;
  uTargetSerial = RInput::GetRegisteredSerial(target);
  bDismissable = dismissable;
  iDismissCommand = dismissCommand;
  // Without a clock tStart stays 0 from Reset. That is enough for a duration of 0, as Tick tests
  // uDuration before it looks at tStart.
  if (startClock) tStart = static_cast<uint64_t>(RAppClock::GetFrameTime());
  bShown = true;
}

// The message is set only now because Reset, called from BeginShow, emptied it.
void RGUIActionBar::EndShow(const std::u16string& message) {
  if (Alive(pMessage)) pMessage->SetText(message.c_str());
  AddToTopLayer(this);
  Invalidate();
}

void RGUIActionBar::ShowMessage(const std::u16string& message, uint64_t duration, RInput* target,
                                bool dismissable, int dismissCommand, bool firstButtonLeft,
                                int edge) {
  BeginShow(duration, target, dismissable, dismissCommand, firstButtonLeft, edge, true);
  EndShow(message);
}

void RGUIActionBar::ShowWithButton(const std::u16string& message, const std::u16string& buttonText,
                                   int command, RInput* target, uint64_t duration, bool dismissable,
                                   int dismissCommand, bool firstButtonLeft, int edge) {
  BeginShow(duration, target, dismissable, dismissCommand, firstButtonLeft, edge, duration != 0);
  if (Alive(pButtons[0])) {
    pButtons[0]->SetText(buttonText.c_str());
    pButtons[0]->iCommandId = command;
    pButtons[0]->commandReceiver = target;
  }
  EndShow(message);
}

void RGUIActionBar::ShowWithTwoButtons(const std::u16string& message,
                                       const std::u16string& firstText, int firstCommand,
                                       const std::u16string& secondText, int secondCommand,
                                       RInput* target, uint64_t duration, bool dismissable,
                                       int dismissCommand, bool firstButtonLeft, int edge) {
  BeginShow(duration, target, dismissable, dismissCommand, firstButtonLeft, edge, duration != 0);
  // Entry i of both arrays belongs to pButtons[i]. The third button keeps the empty text from
  // Reset and takes no room.
  const std::u16string* texts[2] = {&firstText, &secondText};
  const int commands[2] = {firstCommand, secondCommand};
  for (int i = 0; i < 2; ++i) {
    if (!Alive(pButtons[i])) continue;
    pButtons[i]->SetText(texts[i]->c_str());
    pButtons[i]->iCommandId = commands[i];
    pButtons[i]->commandReceiver = target;
  }
  EndShow(message);
}

// Leaves texts, size, target and dismiss command in place, so Dismiss can still read the last two
// afterwards. Nothing is posted from here: a bar that times out or is closed by CloseAllActionBars
// sends no dismiss command.
void RGUIActionBar::Hide() {
  for (RGUIButton* button : pButtons) {
    if (Alive(button)) button->SetCurrentResource(u"");
  }
  shpBackground.SetVisible(false);
  for (RSpritePath& separator : pathSeparators) separator.SetVisible(false);
  SetVisible(false);
  bShown = false;
  Invalidate();
}

void RGUIActionBar::Dismiss() {
  Hide();
  if (iDismissCommand == 0 || pTarget == nullptr) return;
  // A receiver made later at a dead target's address is not the target.
  if (RInput::GetRegisteredSerial(pTarget) != uTargetSerial) return;
  RInput::PostMessageFrom(pTarget, iDismissCommand, this);
}

// Moves the slide by one step per call. Unscaled, the offset grows by 7 until the eighth step
// gives 56, the first value not below 55, and rests there. Once bShown is off it falls by the same
// step, stopping at 0, and the call after that clears the texts and the size.
bool RGUIActionBar::Tick() {
  const float full = ScaleY(kBarHeight);
  const float step = ScaleY(kSlideStep);
  if (bShown) {
    const auto now = static_cast<uint64_t>(RAppClock::GetFrameTime());
    // The test now > tStart keeps the unsigned difference from wrapping when the clock reads
    // earlier than the start. The limit itself still counts as shown: with a duration of 5000 the
    // bar hides at a difference of 5001.
    if (uDuration != 0 && now > tStart && now - tStart > uDuration) {
      uDuration = 0;
      Hide();
    } else if (fSlideOffset < full) {
      fSlideOffset += step;
      RInput::MarkActivity();
      Invalidate();
    }
  } else if (fSlideOffset > 0) {
    fSlideOffset = std::max(0.0f, fSlideOffset - step);
    RInput::MarkActivity();
    Invalidate();
  } else {
    fSlideOffset = 0;
    SetVisible(false);
    Reset();
  }
  const bool result = RGUIControl::Tick();
  TickChildren();
  // Handled after the children's ticks, so a request made during them is carried out in the same
  // call.
  if (bHideRequested) {
    Hide();
    bHideRequested = false;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Layout.

void RGUIActionBar::PlaceSeparator(int index, float x) {
  RSpritePath& path = pathSeparators[index];
  // The old line goes first, so a new layout replaces the separator instead of adding to it.
  // Unscaled, the line runs from y 10 to y 45.
  path.Clear(false);
  path.AddLine({x, ScaleY(10)}, {x, ScaleY(kBarHeight) - ScaleY(10)});
  path.SetLineWidth(1);
}

void RGUIActionBar::Update() {
  if (!bVisible) return;
  const float barHeight = ScaleY(kBarHeight);
  if (bNeedsRebuild && Alive(pMessage)) pMessage->SetTextHeight(ScaleY(18));

  // Runs only while the bar has no size; later calls just place it again. A bar with no text at
  // all ends with width 0 and is measured anew next time.
  if (iWidth == 0 || iHeight == 0) {
    const RRectF FR = ComputeFreeScreenRect();
    const float FW = FR.right - FR.left;
    const float pad = 2 * ScaleX(10);
    float widths[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      RGUIButton* button = pButtons[i];
      if (!Alive(button)) continue;
      // Measured at the height the bar gives them.
      button->SetTextHeight(ScaleY(20));
      const float w =
          button->HasText() ? MeasureTextWidth(button->GetText(), button->GetTextFormat()) : 0;
      widths[i] = w > 0 ? w + pad : 0;
    }
    const float B = widths[0] + widths[1] + widths[2];
    // A is the room the buttons leave for the message. With FW 800 and buttons of 120 and 80, B is
    // 200 and A is 600: a message needing 250 makes a bar of 450, while one needing 700 gets 600
    // and the bar fills 800. Buttons wider than FW make A negative, hence the max with 0 below.
    const float A = FW - B;
    float W = B;
    if (Alive(pMessage)) {
      const float x = bFirstButtonLeft ? widths[0] : 0;
      if (!pMessage->HasText()) {
        pMessage->SetVisible(false);
      } else {
        const float T = MeasureTextWidth(pMessage->GetText(), pMessage->GetTextFormat()) + pad;
        pMessage->SetVisible(true);
        pMessage->SetPosition(x, 0);
        if (T <= A) {
          pMessage->SetSize(T, barHeight);
          W = T + B;
        } else {
          pMessage->SetSize(std::max(0.0f, A), barHeight);
          W = FW;
        }
      }
    }
    RGUIControl::SetSize(W, barHeight);

    // R is the width already taken at the right end. In a bar of 450 with buttons of 120 and 80,
    // the first stands at 330 and R becomes 120; the second gets its separator at 330 and stands
    // at 250, where the message ends. With the first button on the left, R stays 0 and the message
    // starts at 120.
    float R = 0;
    if (RGUIButton* first = pButtons[0]; Alive(first)) {
      if (widths[0] > 0) {
        first->SetSize(widths[0], barHeight);
        if (bFirstButtonLeft) {
          first->SetPosition(0, 0);
        } else {
          first->SetPosition(W - widths[0], 0);
          R = widths[0];
        }
      } else {
        first->SetSize(0, 0);
      }
    }
    for (int i = 1; i < 3; ++i) {
      RGUIButton* button = pButtons[i];
      if (!Alive(button)) continue;
      if (widths[i] > 0) {
        PlaceSeparator(i - 1, W - R);
        button->SetSize(widths[i], barHeight);
        button->SetPosition(W - R - widths[i], 0);
        R += widths[i];
      } else {
        button->SetSize(0, 0);
      }
    }
    for (RGUIButton* button : pButtons) {
      if (Alive(button)) button->SetTextHeight(ScaleY(20));
    }
  }

  // Needed even when the layout was skipped, because the position follows the slide offset.
  ApplyEdgeShape();
  shpBackground.SetVisible(bVisible);
  shpBackground.SetBounds(0, 0, iWidth, iHeight);
  RGUIControl::Update();
}

// Edge 0 is the bottom and any other value the top. The two corners facing into the screen are
// rounded, the two at the edge are not.
void RGUIActionBar::ApplyEdgeShape() {
  const RRectF FR = ComputeFreeScreenRect();
  const float FW = FR.right - FR.left;
  const bool bottom = iEdge == 0;
  const uint8_t corners = bottom ? (RGUIShape::kCornerTopLeft | RGUIShape::kCornerTopRight)
                                 : (RGUIShape::kCornerBottomLeft | RGUIShape::kCornerBottomRight);
  const RColorRGBA c0 = SkinBackground();
  const RColorRGBA c1 = SkinMenu();
  SetShape(RGUIShape::kRoundRect, c0, c0, kShadow, kWhite, true, ScaleX(4), 0, 0, ScaleX(10),
           corners);
  const float x = FR.left + (FW - iWidth) / 2;
  // At offset 0 the bar lies just outside the area. With an area from 0 to 600 and no DPI scaling,
  // an offset of 56 brings a bottom bar from y 600 to 544 and a top bar from -55 to 1.
  const float y = bottom ? FR.bottom - fSlideOffset : FR.top - ScaleY(kBarHeight) + fSlideOffset;
  SetPosition(x, y);
  if (Alive(pMessage)) {
    pMessage->SetBackShape(RGUIShape::kRoundRect, c1, c1, kShadow, kWhite, false, ScaleX(2), 0, 0,
                           ScaleX(10), corners);
  }
}

void RGUIActionBar::SetShape(int type, const RColorRGBA& back, const RColorRGBA& frame,
                             const RColorRGBA& shadow, const RColorRGBA& selection, bool dropShadow,
                             float frameThickness, float cornerPercent, int cornerPos,
                             float cornerLength, uint8_t cornerBits) {
  RGUIShape& shape = shpBackground;
  shape.SetTypeAndCorners(type, cornerPercent, cornerPos, cornerLength, cornerBits);
  shape.bDoShadow = dropShadow;
  shape.fFrameThickness = frameThickness;
  shape.pathFrame.SetLineWidth(frameThickness);
  // The shadow line is twice as wide as the frame line: 8 for a frame of 4.
  shape.pathShadow.SetLineWidth(2 * frameThickness);
  shape.SetBackColor(back);
  shape.SetFrameColor(frame);
  shape.cShadowColor = shadow;
  shape.pathShadow.SetLineColor(shadow);
  shape.cSelectionColor = selection;
  shape.pathGlow.SetLineColor(selection);
}

void RGUIActionBar::ApplySkin() {
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  const RColorRGBA c0 = SkinBackground();
  const RColorRGBA c1 = SkinMenu();
  // Passes no corner bits; ApplyEdgeShape sets them from iEdge when a visible bar is updated.
  SetShape(RGUIShape::kRoundRect, c0, c0, kShadow, kWhite, true, ScaleX(4), 0, 0, ScaleX(10), 0);
  for (RGUIButton* button : pButtons) {
    if (Alive(button)) button->SetColor(c0);
  }
  if (Alive(pMessage)) {
    pMessage->SetTextHeight(ScaleY(18));
    pMessage->SetTextColor(SkinText());
    pMessage->SetBackgroundColor(c0);
    pMessage->SetBackShape(RGUIShape::kRoundRect, c1, c1, kShadow, kWhite, false, ScaleX(2), 0, 0,
                           ScaleX(10), 0);
  }
  InvalidateAll(false);
}

// ---------------------------------------------------------------------------
// Input and drawing.

bool RGUIActionBar::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                bool /*fromParent*/) {
  if (event == nullptr || !bShown) return false;
  const RRectF own = ControlRect(rect, scale);
  // Only the buttons take input: a press on the text is a press on the bar.
  for (int i = 2; i >= 0; --i) {
    RGUIButton* button = pButtons[i];
    if (Alive(button) && button->HasText() && button->HandleInput(own, scale, event, true)) {
      return true;
    }
  }
  // A bar that cannot be dismissed lets through whatever its buttons did not take.
  if (!bDismissable) return false;
  if (event->uMessage == kEscape) {
    Dismiss();
    return true;
  }
  // Position comes first in the test because fX and fY are used only for events that carry one.
  if (event->uMessage == kLeftDown && event->bHasPosition &&
      !RectContainsPoint(own, {event->fX, event->fY}) && !IsAlertShown()) {
    Dismiss();
    // The press still acts on what lies below.
    return false;
  }
  return false;
}

// The caller's rect is replaced by the bar's own rectangle and put back at the end. Children draw
// with the copy r, so one that changes its argument does not shift the separators, which use rect.
void RGUIActionBar::Draw(RRectF& rect, float scale) {
  if (IsShown()) {
    const RRectF saved = rect;
    rect = ControlRect(saved, scale);
    if (dropShadow && dropShadow->sprite && dropShadow->bOn) dropShadow->sprite->Draw(rect, scale);
    shpBackground.Draw(rect, scale);
    RRectF r = rect;
    if (Alive(pMessage) && pMessage->IsShown()) pMessage->Draw(r, scale);
    if (Alive(pButtons[0]) && pButtons[0]->HasText()) pButtons[0]->Draw(r, scale);
    for (int i = 1; i < 3; ++i) {
      // Separator i - 1 belongs to button i. Skipping both together keeps a line left from an
      // earlier layout off the screen.
      if (!Alive(pButtons[i]) || !pButtons[i]->HasText()) continue;
      pButtons[i]->Draw(r, scale);
      pathSeparators[i - 1].Draw(rect, scale);
    }
    rect = saved;
  } else if (!bShown && IsControlAlive(this)) {
    DeleteLaterWhenDelivered();
  }
}

void RGUIActionBar::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  // Tests bVisible where Draw asks IsShown, so a bar that is only fading out is still drawn but
  // not exported.
  if (!bVisible) return;
  const RRectF saved = rect;
  rect = ControlRect(saved, scale);
  shpBackground.ExportSvg(rect, scale, tag);
  RRectF r = rect;
  if (Alive(pMessage) && pMessage->bVisible) pMessage->ExportSvg(r, scale, tag);
  if (Alive(pButtons[0]) && pButtons[0]->HasText()) pButtons[0]->ExportSvg(r, scale, tag);
  for (int i = 1; i < 3; ++i) {
    if (!Alive(pButtons[i]) || !pButtons[i]->HasText()) continue;
    pButtons[i]->ExportSvg(r, scale, tag);
    pathSeparators[i - 1].ExportSvg(rect, scale, tag);
  }
  rect = saved;
}

void RGUIActionBar::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                              RPdfPage* page) {
  if (!bVisible) return;
  const RRectF saved = rect;
  rect = ControlRect(saved, scale);
  shpBackground.ExportPdf(rect, scale, pdfDocument, doc, page);
  RRectF r = rect;
  if (Alive(pMessage) && pMessage->bVisible) pMessage->ExportPdf(r, scale, pdfDocument, doc, page);
  if (Alive(pButtons[0]) && pButtons[0]->HasText()) {
    pButtons[0]->ExportPdf(r, scale, pdfDocument, doc, page);
  }
  for (int i = 1; i < 3; ++i) {
    if (!Alive(pButtons[i]) || !pButtons[i]->HasText()) continue;
    pButtons[i]->ExportPdf(r, scale, pdfDocument, doc, page);
    pathSeparators[i - 1].ExportPdf(rect, scale, pdfDocument, doc, page);
  }
  rect = saved;
}

// ---------------------------------------------------------------------------
// State.

void RGUIActionBar::SetVisible(bool bShow) {
  // The background and separators are members, not child controls, so they are switched here
  // beside the base class.
  shpBackground.SetVisible(bShow);
  for (RSpritePath& separator : pathSeparators) separator.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

void RGUIActionBar::SetHidden(bool hide) { SetVisible(!hide); }

// Stays true after Hide while the background fill is still drawn. Without that second half, Draw
// would queue the bar for deletion in the middle of its fade.
bool RGUIActionBar::IsShown() const { return bShown || shpBackground.pathFill.IsDrawn(); }

bool RGUIActionBar::HasText() const { return Alive(pMessage) && pMessage->HasText(); }

void RGUIActionBar::SetFade(bool fade) {
  for (RSprite* s :
       {static_cast<RSprite*>(&shpBackground.pathFill),
        static_cast<RSprite*>(&shpBackground.pathShadow),
        static_cast<RSprite*>(&shpBackground.pathFrame),
        static_cast<RSprite*>(&shpBackground.pathGlow), static_cast<RSprite*>(&pathSeparators[0]),
        static_cast<RSprite*>(&pathSeparators[1])}) {
    s->SetFade(fade);
  }
  RGUIControl::SetFade(fade);
}

// ---------------------------------------------------------------------------
// Global functions.

void ShowActionBarMessage(const std::u16string& message, int edge, uint64_t /*duration*/) {
  // Every caller means the standard time: the passed one is not used.
  auto* bar = new RGUIActionBar(true);
  // With no target and dismiss command 0, dismissing this bar posts nothing.
  bar->ShowMessage(message, RGUIActionBar::kMessageDuration, nullptr, true, 0, false, edge);
}

void ShowActionBarMessageWithOptions(const std::u16string& message, uint64_t duration,
                                     RInput* target, bool dismissable, int dismissCommand,
                                     bool firstButtonLeft, int edge) {
  // The pointer is not kept here: the constructor enters the bar in Bars(), and Draw ends its
  // life.
  auto* bar = new RGUIActionBar(true);
  bar->ShowMessage(message, duration, target, dismissable, dismissCommand, firstButtonLeft, edge);
}

void ShowActionBarWithButton(const std::u16string& message, const std::u16string& buttonText,
                             int command, RInput* target, uint64_t duration, bool dismissable,
                             int dismissCommand, bool firstButtonLeft, int edge) {
  auto* bar = new RGUIActionBar(true);
  bar->ShowWithButton(message, buttonText, command, target, duration, dismissable, dismissCommand,
                      firstButtonLeft, edge);
}

void ShowActionBarWithTwoButtons(const std::u16string& message, const std::u16string& firstText,
                                 int firstCommand, const std::u16string& secondText,
                                 int secondCommand, RInput* target, uint64_t duration,
                                 bool dismissable, int dismissCommand, bool firstButtonLeft,
                                 int edge) {
  auto* bar = new RGUIActionBar(true);
  bar->ShowWithTwoButtons(message, firstText, firstCommand, secondText, secondCommand, target,
                          duration, dismissable, dismissCommand, firstButtonLeft, edge);
}

// Only leaves a request; each bar's own Tick does the hiding.
void CloseAllActionBars() {
  for (RGUIActionBar* bar : LiveBars()) bar->bHideRequested = true;
}

// Goes in creation order, so the newest bar is added last.
void BringActionBarsToFront() {
  for (RGUIActionBar* bar : LiveBars()) AddToTopLayer(bar);
}

// Reads bShown rather than IsShown: a bar that is fading out no longer counts, but one with a hide
// request still counts until its Tick.
bool IsAnyActionBarShown() {
  for (RGUIActionBar* bar : LiveBars()) {
    if (bar->bShown) return true;
  }
  return false;
}
