/*
 * Runs a modal progress panel that polls a background job's record. Construction builds the parts
 * and puts the dialog in the top layer; Update lays everything out from the saved screen
 * rectangle, and Tick copies the job's title, message and progress into the parts. When the record
 * shows an end state, Tick posts the matching id, shows any result text and sets bFinished, and
 * the following Tick asks for deletion. From bFinished on, input, layout and drawing all return
 * early. The Cancel button only sends a request through the record's key.
 */
#include "app/RGUIProcessDialog.h"

#include <algorithm>

#include "foundation/RLang.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIBusy.h"
#include "gui/widgets/RGUISliderH.h"
#include "render/RFrameDamage.h"

namespace {

constexpr int kProcessDialogType = 35;
constexpr char16_t kTextFont[] = u"LiberationSans";
constexpr char16_t kProductFont[] = u"SpinCycle";

// Picks the messages that HandleInput does not swallow when no child has used them.
bool IsKeyEvent(uint32_t message) {
  return message == 256 || message == 257 || message == 258 || message == 99;
}

// Height that keeps the image's proportions at the given width: a 400 by 50 image at width 360
// gives 45. An image without width gives 0 instead of a division by zero.
float AspectHeight(const RSprite& s, float width) {
  const float w = s.GetImageWidth();
  return w > 0 ? width * s.GetImageHeight() / w : 0;
}

// A state that is not one of the three ends yields 0, the id for which nothing is posted.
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

// Radius and thickness come in already scaled. The shadow line is twice as wide as the frame, so a
// thickness of 4 gives a shadow line of 8.
void StyleShape(RGUIShape& shape, float radius, float thickness, bool shadow) {
  const RColorRGBA menu = SkinMenu();
  const RColorRGBA black(0, 0, 0, 200);
  shape.SetTypeRadiusCorners(RGUIShape::kRoundRect, radius, 0);
  shape.fFrameThickness = thickness;
  shape.pathFrame.SetLineWidth(thickness);
  shape.pathShadow.SetLineWidth(2 * thickness);
  shape.bDoShadow = shadow;
  shape.SetBackColor(menu);
  shape.SetFrameColor(menu);
  shape.cSelectionColor = menu;
  shape.pathGlow.SetLineColor(menu);
  shape.cShadowColor = black;
  shape.pathShadow.SetLineColor(black);
}

}  // namespace

RGUIProcessDialog::RGUIProcessDialog(bool cancellable, int32_t finishedId, int32_t failedId,
                                     int32_t cancelledId, RInput* receiver, bool bUseDPI)
    : RGUIControl(kProcessDialogType, bUseDPI),
      bCancellable(cancellable),
      iFinishedId(finishedId),
      iFailedId(failedId),
      iCancelledId(cancelledId) {
  commandReceiver = receiver;
  // Runs last because it ends by adding this dialog to the top layer, by which time the ids, the
  // receiver and the cancellable flag must be set.
  BuildParts();
}

RGUIProcessDialog::RGUIProcessDialog(bool bUseDPI)
    : RGUIProcessDialog(false, 0, 0, 0, nullptr, bUseDPI) {}

RGUIProcessDialog::~RGUIProcessDialog() = default;

RGUIControl* RGUIProcessDialog::Create(bool bUseDPI) { return new RGUIProcessDialog(bUseDPI); }

float RGUIProcessDialog::ScaleX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUIProcessDialog::ScaleY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

// Offsets and sizes are divided by scale, while rect's own corner is taken as it is. At scale 2,
// an iRelativeX of 100 and a width of 400 give a rectangle 50 right of rect.left and 200 wide.
RRectF RGUIProcessDialog::ControlRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

void RGUIProcessDialog::BuildParts() {
  sprBackdrop.SetAnimationGroup(u"GUI/Misc");
  sprBackdrop.SetAnimation(u"WhitePixel");
  sprHeader.SetAnimationGroup(u"App");
  sprHeader.SetAnimation(u"AppBar");
  sprHeader.cDiffuse = RColorRGBA(255, 255, 255, 255);
  txtProduct.layout.SetFont(kProductFont);
  txtProduct.SetText(u" Tarlen");
  txtProduct.SetTextHeight(ScaleY(25));
  txtTitle.layout.SetFont(kTextFont);
  txtMessage.layout.SetFont(kTextFont);
  txtTitle.SetTextHeight(ScaleY(25));
  txtMessage.SetTextHeight(ScaleY(15));
  txtTitle.SetText(RLang::GetInstance().Translate(u"Loading Resources"));
  txtMessage.SetText(RLang::GetInstance().Translate(u"Please wait..."));

  // The child pointers are plain and can outlive the controls, so each later use outside this
  // method tests IsControlAlive first.
  pBar = new RGUISliderH(0, nullptr, bUseDPI);
  pBar->fMin = 0;
  // Tick stores the job's progress in fVal unscaled, so this range makes it a percentage.
  pBar->fMax = 100;
  pBar->fStep = 1;
  pBar->fVal = 0;
  pBar->bShowKnob = false;
  AddChild(pBar);

  // The button names this dialog as its receiver, so a press arrives in OnCommand. It starts
  // without a caption and disabled; Update supplies the text and enables it if the job can be
  // cancelled.
  pCancel = new RGUIButton(kCancelCommand, this, nullptr, bUseDPI);
  pCancel->SetText(u"");
  pCancel->SetTextHeight(ScaleY(25));
  pCancel->SetEnabled(false, true);
  AddChild(pCancel);

  pBusy = new RGUIBusy(bUseDPI);
  pBusy->SetOrientation(0);
  pBusy->SetText(u"");
  pBusy->SetHidden(true);
  AddChild(pBusy);

  Invalidate();
  ApplySkin();
  AddToTopLayer(this);
}

// Setting bFinished first keeps Tick from reporting an end for this dialog: no id is posted and no
// result text is shown.
void RGUIProcessDialog::Dismiss() {
  bFinished = true;
  SetVisible(false);
  if (IsControlAlive(this)) DeleteLater();
}

void RGUIProcessDialog::Cancel() {
  if (bFinished) return;
  // From here on Tick leaves the message line alone and Update keeps the button hidden, so neither
  // undoes the two changes below.
  bCancelAsked = true;
  txtMessage.SetText(RLang::GetInstance().Translate(u"Canceling") + u"...");
  if (pCancel && IsControlAlive(pCancel)) pCancel->SetVisible(false);
  RProcessInterface::RequestCancel(record.GetKey());
}

bool RGUIProcessDialog::OnCommand(int id, RGUIControl*, void*, void*) {
  if (id != kCancelCommand) return false;
  Cancel();
  return true;
}

bool RGUIProcessDialog::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                    bool fromParent) {
  // A finished dialog still exists until a later Tick deletes it, but it no longer holds input
  // back from the views.
  if (event == nullptr || bFinished) return false;
  const RRectF own = ControlRect(rect, scale);
  // Nothing behind a running dialog gets pointer input.
  if (!InputHitsRect(own, event)) return true;
  if (RGUIControl::HandleInput(own, scale, event, fromParent)) return true;
  // Inside the panel, whatever the children leave is swallowed too. Key messages are the
  // exception: they report false, so the caller may offer them elsewhere.
  return !IsKeyEvent(event->uMessage);
}

void RGUIProcessDialog::Update() {
  if (bFinished || !bVisible) return;
  const RProcessInterface::Key key = record.GetKey();
  std::u16string caption = RProcessInterface::GetCancelText(key);
  // The job may supply its own caption; the translated default stands in when it gives none.
  if (caption.empty()) caption = RLang::GetInstance().Translate(u"Cancel");
  if (pCancel && IsControlAlive(pCancel)) pCancel->SetText(caption.c_str());

  const RRectF sr = GetSavedScreenRect(false);
  const float SW = sr.right - sr.left;
  const float SH = sr.bottom - sr.top;
  // At a DPI factor of 1 on a 1280 by 720 screen, a cancellable dialog is 400 by 270 at (440,
  // 225). Without cancelling, the 60 of the button row are left out, which gives 400 by 210 at
  // (440, 255). A narrower screen limits the width.
  const float W = std::min(ScaleX(400), SW);
  const float H = ScaleY(270) - (bCancellable ? 0 : ScaleY(60));
  SetSize(W, H);
  SetPosition(sr.left + (SW - W) / 2, sr.top + (SH - H) / 2);
  // Kept for Tick, which compares it with the current rectangle to notice that this layout is out
  // of date.
  rLastScreen = sr;

  sprBackdrop.SetSize(SW, SH);
  sprBackdrop.SetPosition(0, sr.top);
  shpPanel.SetVisible(bVisible);
  shpHeader.SetVisible(bVisible);
  shpPanel.SetBounds(0, 0, W, H);

  const float hw = W - ScaleX(40);
  const float hH = AspectHeight(sprHeader, hw);
  sprHeader.SetSize(hw, hH);
  sprHeader.SetPosition(ScaleX(20), ScaleY(10));
  shpHeader.SetBounds(ScaleX(10), ScaleY(10), W - ScaleX(20), hH);

  const float productH = ScaleY(25);
  // Leaves room of one header height on both sides; the clamp is for a tall header on a narrow
  // panel, where the width would turn negative.
  txtProduct.SetSize(std::max(0.0f, W - ScaleX(20) - 2 * hH), productH);
  txtProduct.SetPosition(ScaleX(85), ScaleY(10) + (hH - productH) / 2);

  // The lines below the header follow its height. With a header 45 high and a DPI factor of 1, the
  // title starts at 75, the message at 110 and the bar at 135, which ends at 185, above the button
  // row at 210.
  const float y1 = hH + ScaleY(30);
  const float y2 = y1 + ScaleY(35);
  txtTitle.SetSize(W - ScaleX(20), ScaleY(25));
  txtTitle.SetPosition(ScaleX(20), y1);
  txtMessage.SetSize(W - ScaleX(40), ScaleY(15));
  txtMessage.SetPosition(ScaleX(20), y2);

  if (pBar && IsControlAlive(pBar)) {
    pBar->SetSize(W - ScaleX(20), ScaleY(50));
    pBar->SetPosition(ScaleX(10), y2 + ScaleY(25));
  }
  if (pCancel && IsControlAlive(pCancel)) {
    pCancel->SetSize(W, ScaleY(60));
    pCancel->SetPosition(0, H - ScaleY(60));
    // After a cancel request the button stays away, although the dialog remains up until the job
    // ends.
    const bool offered = bCancellable && !bCancelAsked;
    pCancel->SetVisible(offered);
    pCancel->SetEnabled(offered, true);
  }
  const bool indeterminate = RProcessInterface::IsIndeterminate(key);
  if (pBusy && IsControlAlive(pBusy)) {
    const float lineH = ScaleY(15);
    pBusy->SetSize(W - ScaleX(20), 2 * lineH);
    // Centres the indicator on the message line, not on the bar. With y2 at 110 and a line height
    // of 15 it spans 102.5 to 132.5, whose middle, 117.5, is also that of the message line.
    pBusy->SetPosition(ScaleX(10), y2 + lineH / 2 - lineH);
    pBusy->SetVisible(indeterminate);
  }
  if (pBar && IsControlAlive(pBar)) pBar->SetVisible(!indeterminate);
  RGUIControl::Update();
}

bool RGUIProcessDialog::Tick() {
  const RProcessInterface::Key key = record.GetKey();
  // Reached on the step after the end was reported. A dialog closed by Dismiss has already asked
  // for its deletion, and the alive test covers that case.
  if (bFinished) {
    if (RProcessInterface::IsChanged(key) && IsControlAlive(this)) DeleteLater();
    return false;
  }
  bool result = false;
  {
    // What the dialog changes of itself lies over the views (a map under
    // it may be copied); its end reaches them as a message.
    RFrameDamage::OverlayScope over;
    const RRectF sr = GetSavedScreenRect(false);
    if (sr.top != rLastScreen.top || sr.left != rLastScreen.left ||
        sr.bottom != rLastScreen.bottom || sr.right != rLastScreen.right) {
      Invalidate();
    }
    // The loop keeps its active pace while the dialog is up, but a frame
    // is drawn only for a change it shows: a job that reports nothing new
    // (a long read between two percent steps) asks for no frame, each of
    // which draws the whole screen under the backdrop.
    RInput::KeepActivePace();
    bool shown = false;

    const std::u16string title = RProcessInterface::GetTitle(key);
    // Texts are compared before they are set, so an unchanged title neither rebuilds the line nor
    // asks for a frame.
    if (title != txtTitle.GetText()) {
      txtTitle.SetText(title);
      shown = true;
    }
    if (!bCancelAsked) {
      const std::u16string message = RProcessInterface::GetMessage(key);
      if (message != txtMessage.GetText()) {
        txtMessage.SetText(message);
        shown = true;
      }
    }
    const int32_t progress = RProcessInterface::GetProgress(key);
    // The exact comparison holds because both sides are converted from whole numbers: a job that
    // reports 42 twice changes the bar once.
    if (pBar && IsControlAlive(pBar) && static_cast<float>(progress) != pBar->fVal) {
      pBar->fVal = static_cast<float>(progress);
      pBar->Invalidate();
      shown = true;
    }
    if (shown) RFrameDamage::Mark();
    // The busy indicator and the bar trade places as the job's flag changes.
    if (pBusy && IsControlAlive(pBusy) &&
        pBusy->bVisible != RProcessInterface::IsIndeterminate(key)) {
      // Update makes the swap, after which the two flags agree again and no further layout is
      // requested.
      Invalidate();
    }
    result = RGUIControl::Tick();
    TickChildren();
  }

  // Only the job's own end state ends the dialog; a cancel request is none.
  if (!RProcessInterface::IsChanged(key)) return result;
  const int32_t state = RProcessInterface::GetState(key);
  // A changed record alone is not an end; while its state still says running, the dialog stays up.
  if (state == RProcessInterface::kRunning) return result;
  // No sender: the dialog is gone by the time a late delivery would name it.
  RInput::PostMessageId(commandReceiver, IdForState(state, iFinishedId, iFailedId, iCancelledId));
  const std::u16string resultText = RProcessInterface::GetResultText(key);
  if (!resultText.empty()) {
    // Without an installed hook the result text is dropped, and the posted id is the only report.
    if (auto show = RGuiHooks::Get().showAlertMessage) show(resultText);
  }
  // Makes the report happen once: the next Tick takes the early branch and deletes the dialog.
  bFinished = true;
  return result;
}

void RGUIProcessDialog::Draw(RRectF& rect, float scale) {
  if (bFinished || IsControlPendingDeletion(this) || !IsShown()) return;
  // Drawn against the whole screen at scale 1 rather than inside the panel, since it has to cover
  // the views behind.
  sprBackdrop.Draw(::GetScreenRect(), 1.0f);
  // The caller's rectangle is borrowed as the panel's origin for the parts and must be put back at
  // the end, or whatever is drawn next would be shifted.
  const RRectF saved = rect;
  rect = ControlRect(saved, scale);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) dropShadow->sprite->Draw(rect, scale);
  shpPanel.Draw(rect, scale);
  shpHeader.Draw(rect, scale);
  sprHeader.Draw(rect, scale);
  // The pack's header image carries the product name itself; the text
  // stands in only while the image is missing.
  if (!sprHeader.HasTexture()) txtProduct.Draw(rect, scale);
  txtTitle.Draw(rect, scale);
  txtMessage.Draw(rect, scale);
  if (pBar && IsControlAlive(pBar) && pBar->bVisible) pBar->Draw(rect, scale);
  if (bCancellable && pCancel && IsControlAlive(pCancel)) pCancel->Draw(rect, scale);
  // Asks the record directly, so a busy indicator is not drawn once the job can measure its
  // progress, even before Update has hidden it.
  if (pBusy && IsControlAlive(pBusy) && RProcessInterface::IsIndeterminate(record.GetKey())) {
    pBusy->Draw(rect, scale);
  }
  rect = saved;
}

void RGUIProcessDialog::ApplySkin() {
  if (bLoadedFromXml) return;
  // Comes first so that the special colours and shape of the Cancel button below have the last
  // word.
  ApplySkinToChildren();
  sprBackdrop.cDiffuse = RColorRGBA(20, 20, 20, 255);
  sprBackdrop.SetAlpha(200);
  StyleShape(shpPanel, ScaleX(35), ScaleX(4), true);
  StyleShape(shpHeader, ScaleX(30), ScaleX(4), false);
  const RColorRGBA text = SkinText();
  txtProduct.SetTextColor(text);
  txtTitle.SetTextColor(text);
  txtMessage.SetTextColor(text);
  if (pCancel && IsControlAlive(pCancel)) {
    pCancel->SetTextColor(text);
    const RColorRGBA face = SkinBackground();
    // Only the bottom corners are rounded, with the panel's own radius of 35, so the button
    // follows the panel's lower edge.
    pCancel->SetShape(RGUIShape::kRoundRect, face, face, RColorRGBA(0, 0, 0, 200), face, true,
                      ScaleX(4), 0, 0, ScaleX(35),
                      RGUIShape::kCornerBottomLeft | RGUIShape::kCornerBottomRight);
  }
  Invalidate();
}

// The sprites, shapes and text lines are members and not child controls, so each has to be
// switched here along with the base class.
void RGUIProcessDialog::SetVisible(bool bShow) {
  shpPanel.SetVisible(bShow);
  shpHeader.SetVisible(bShow);
  sprBackdrop.SetVisible(bShow);
  sprHeader.SetVisible(bShow);
  txtProduct.SetVisible(bShow);
  txtTitle.SetVisible(bShow);
  txtMessage.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
  if (pCancel && IsControlAlive(pCancel)) pCancel->SetVisible(bShow && bCancellable);
}

// Stays true while the panel's fill is still being drawn after bVisible has gone false, so that
// Draw does not cut a fade short.
bool RGUIProcessDialog::IsShown() const { return bVisible || shpPanel.pathFill.IsDrawn(); }

void RGUIProcessDialog::SetFade(bool fade) {
  shpPanel.pathFill.SetFade(fade);
  shpPanel.pathFrame.SetFade(fade);
  shpPanel.pathShadow.SetFade(fade);
  txtTitle.SetFade(fade);
  txtMessage.SetFade(fade);
  RGUIControl::SetFade(fade);
}

// The default Cancel caption is translated again by Update, which the invalidation brings about;
// title and message come from the job's record.
void RGUIProcessDialog::OnLanguageChanged() { InvalidateAll(false); }
