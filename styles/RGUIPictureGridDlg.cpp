/*
 * Opens, places and closes a picture dialog against an anchor control and turns its input into
 * commands for a receiver. An opening runs in order: BuildFrame makes the round buttons, BeginOpen
 * stores the anchor, commands and receiver, and FinishOpen reads them to place and show the
 * dialog. While open, HandleInput offers a record to the hanging buttons and then to the panel,
 * and a press outside goes through OnCommand as a button's id does. The bOpen flag gates both
 * input and commands.
 */
#include "styles/RGUIPictureGridDlg.h"

#include <algorithm>

#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"

namespace {

constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kEscape = 9999;

RColorRGBA Skin(int index) { return RGUIColorManager::GetInstance().GetColor(index); }

RGUIButton* MakeRoundButton(int command, RGUIPictureGridDlg* dialog, bool dpi,
                            const char16_t* icon, const RColorRGBA& iconColour) {
  auto* button = new RGUIButton(command, dialog, nullptr, dpi);
  button->SetCurrentResource(u"GUI/Buttons/Round");
  button->SetTextHeight(18);
  button->SetColor(Skin(RSkinColors::kBackground));
  button->SetTextColor(SkinText());
  button->SetIcon(icon);
  button->SetIconColor(iconColour);
  button->SetText(u"");
  button->SetAlpha(230);
  button->SetIconLimit(dpi ? DpiScaleX(25) : 25, dpi ? DpiScaleY(25) : 25);
  button->parent = dialog;
  return button;
}

}  // namespace

RGUIPictureGridDlg::RGUIPictureGridDlg(bool bUseDPI, const Setup& setup)
    : RGUIPanel(bUseDPI), setup(setup) {}

RGUIPictureGridDlg::~RGUIPictureGridDlg() {
  // The buttons are not children: the panel would leave them behind.
  DeleteHangingButton(pConfirmButton);
  DeleteHangingButton(pCloseButton);
}

float RGUIPictureGridDlg::Scaled(float n) const { return bUseDPI ? DpiScaleY(n) : n; }
float RGUIPictureGridDlg::ScaledX(float n) const { return bUseDPI ? DpiScaleX(n) : n; }

// Takes the pointer by reference and nulls it, so a second call on the same button does nothing. A
// button that has already died is only forgotten.
void RGUIPictureGridDlg::DeleteHangingButton(RGUIButton*& button) {
  if (button != nullptr && IsControlAlive(button)) {
    // The link to the dialog is cut first, because the deletion comes later and the dialog may be
    // gone by then.
    button->parent = nullptr;
    button->DeleteLater();
  }
  button = nullptr;
}

// The old buttons go before new ones are assigned, since these two fields are the frame's only
// hold on them. It also marks the dialog closed and forgets the anchor and receiver, so it has to
// run before BeginOpen, not after.
void RGUIPictureGridDlg::BuildFrame() {
  DeleteHangingButton(pConfirmButton);
  DeleteHangingButton(pCloseButton);
  rPlacement = RRectF();
  pAnchor = nullptr;
  bOpen = false;
  iConfirmCommand = iCloseCommand = iOutsideCommand = 0;
  pReceiver = nullptr;
  fLaidOutW = fLaidOutH = 0;
  SetBackgroundColor(Skin(RSkinColors::kContent));
  pCloseButton = MakeRoundButton(setup.closeId, this, bUseDPI, u"Icons/Simple/64x64/ThinX",
                                 Skin(RSkinColors::kWarning));
  pConfirmButton = MakeRoundButton(setup.confirmId, this, bUseDPI,
                                   u"GUI/CheckBoxes/Simple/Checked",
                                   Skin(RSkinColors::kAccentLight));
}

// ---------------------------------------------------------------------------
// Opening and closing.

void RGUIPictureGridDlg::BeginOpen(RGUIControl* anchor, int32_t confirmCommand,
                                   int32_t closeCommand, int32_t outsideCommand,
                                   RInput* receiver) {
  pAnchor = anchor;
  iConfirmCommand = confirmCommand;
  iCloseCommand = closeCommand;
  iOutsideCommand = outsideCommand;
  pReceiver = receiver;
  bOpen = true;
}

void RGUIPictureGridDlg::FinishOpen() {
  // Items left from an earlier opening are kept; a dialog that wants fresh ones has to remove its
  // children before this call.
  if (GetChildCount() == 0) BuildItems();
  PlaceAtAnchor(*this, pAnchor, rPlacement);
  // Reads the target size and position that PlaceAtAnchor has just set, so it has to follow it.
  GrowUpwards();
  SetVisible(true);
  AddToTopLayer(this);
  InvalidateAll(false);
}

// Too low for its items: rather than scroll pictures too small to read,
// the dialog grows upwards from the anchor's bottom until they show whole.
void RGUIPictureGridDlg::GrowUpwards() {
  const float needed = NeededHeight(RawTargetWidth());
  if (!IsTargetSet(RawTargetWidth()) || !IsTargetSet(RawTargetHeight()) ||
      needed <= RawTargetHeight())
    return;
  const RRectF screen = ::GetScreenRect();
  const float h = std::min(needed, screen.bottom - screen.top);
  // With a target 100 high at y 700 and 300 needed on a screen from 0 to 1080, the bottom stays at
  // 800 and y becomes 500.
  const float bottom = GetTargetY() + RawTargetHeight();
  const float y = std::clamp(bottom - h, screen.top, screen.bottom - h);
  AnimateToPosition(GetTargetX(), y);
  AnimateToSize(RawTargetWidth(), h);
}

void RGUIPictureGridDlg::Close() {
  if (!bOpen) return;
  // The hook runs while the anchor, commands and receiver are still set, so a dialog can read them
  // one last time.
  ForgetOpenState();
  bOpen = false;
  pAnchor = nullptr;
  iConfirmCommand = iCloseCommand = iOutsideCommand = 0;
  pReceiver = nullptr;
  SetVisible(false);
  QueueRemoveFromTopLayer(false);
}

void RGUIPictureGridDlg::PlaceAtAnchor(RGUIControl& dialog, RGUIControl* anchor,
                                       RRectF& placement) {
  const bool anchorAlive = anchor != nullptr && IsControlAlive(anchor);
  const RRectF r = anchorAlive ? anchor->GetScreenRect(true, false) : ::GetScreenRect();
  RGUIControl* anchorParent = anchorAlive ? anchor->parent : nullptr;
  const RRectF p = anchorParent != nullptr && IsControlAlive(anchorParent)
                       ? anchorParent->GetScreenRect(true, false)
                       : r;
  placement = r;

  const auto scaled = [&](float n) { return dialog.bUseDPI ? DpiScaleY(n) : n; };
  // The floor of 80 is applied last: unscaled, an anchor 150 high gives 90, one 120 high gives 72
  // and so 80, and one 200 high gives 120 and so 100.
  const float m = std::max(std::min(0.6f * (r.bottom - r.top), scaled(100)), scaled(80));
  const RRectF screen = ::GetScreenRect();
  const float screenW = screen.right - screen.left;
  const float screenH = screen.bottom - screen.top;
  // Capping both sizes at the screen's keeps the clamps below valid, as their upper bound then
  // cannot fall under the lower one.
  float w = std::min(p.right - p.left, screenW);
  float h = std::min(m, screenH);
  float x = p.left;
  float y = r.bottom - h;
  x = std::clamp(x, screen.left, screen.right - w);
  y = std::clamp(y, screen.top, screen.bottom - h);

  dialog.SetPosition(r.left, r.bottom);
  dialog.SetSize(w, 0);
  dialog.AnimateToPosition(x, y);
  dialog.AnimateToSize(w, h);
}

// ---------------------------------------------------------------------------
// Commands and input.

void RGUIPictureGridDlg::Post(int32_t command) {
  RInput::PostMessageFrom(pReceiver, command, this);
}

bool RGUIPictureGridDlg::OnItemCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  return RGUIPanel::OnCommand(id, sender, data1, data2);
}

// A round button's command is only posted; the dialog stays open until something calls Close.
bool RGUIPictureGridDlg::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  if (!bOpen) return false;
  if (id == setup.outsideId) {
    Post(iOutsideCommand);
    return true;
  }
  if (id == setup.closeId) {
    Post(iCloseCommand);
    return true;
  }
  if (id == setup.confirmId) {
    Post(iConfirmCommand);
    return true;
  }
  return OnItemCommand(id, sender, data1, data2);
}

bool RGUIPictureGridDlg::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                     bool fromParent) {
  if (!bOpen || event == nullptr) return false;
  // Escape is checked ahead of TakesInput, so a dialog cannot filter it out there.
  if (event->uMessage == kEscape) {
    Close();
    return true;
  }
  const RRectF own = ControlRectIn(*this, rect, scale);
  if (!TakesInput(own, event)) return false;
  RPointF point{event->fRawX, event->fRawY};
  // A raw position of exactly 0, 0 counts as absent, and the plain position is used instead.
  if (point.x == 0 && point.y == 0) point = {event->fX, event->fY};
  const bool inside = RectContainsPoint(own, point);
  // The buttons get the record before the panel because they overlap its top corners.
  for (RGUIButton* button : {GetTabButton(), pCloseButton, pConfirmButton}) {
    if (button != nullptr && button->HandleInput(own, scale, event, true)) return true;
  }
  if (RGUIPanel::HandleInput(rect, scale, event, fromParent)) return true;
  if (!IsPlacedRecord(event)) return false;
  if (inside) return true;
  // A press anywhere else tells the receiver and goes on to what lies
  // below.
  if (event->uMessage == kLeftDown) OnCommand(setup.outsideId, this, nullptr, nullptr);
  return false;
}
