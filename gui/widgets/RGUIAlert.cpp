/*
 * Shows a question or message over a full-screen backdrop, with one or two answer buttons and an
 * optional close button, check box and picture. The three Show methods pack their arguments into a
 * request, and ShowRequest closes any open question before it applies the new one. Clicks come
 * back through OnCommand, which posts the chosen command to the target, closes the alert and, on
 * the shared alert, brings up the next waiting question once the answer is delivered. While bShown
 * is set, HandleInput keeps input from whatever lies behind.
 */
#include "gui/widgets/RGUIAlert.h"

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

constexpr int kAlertType = 84;
constexpr int kEscape = 9999;

template <class T>
bool Alive(T* control) {
  return control != nullptr && IsControlAlive(control);
}

}  // namespace

RGUIAlert::RGUIAlert(bool bUseDPI) : RGUIControl(kAlertType, bUseDPI) { BuildParts(); }

RGUIAlert::~RGUIAlert() = default;

RGUIControl* RGUIAlert::Create(bool bUseDPI) { return new RGUIAlert(bUseDPI); }

float RGUIAlert::ScaleX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUIAlert::ScaleY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

RRectF RGUIAlert::ControlRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

void RGUIAlert::BuildParts() {
  sprBackdrop.SetAnimationGroup(u"GUI/Misc");
  sprBackdrop.SetAnimation(u"WhitePixel");

  pMessage = new RGUIEditTextMultiline(bUseDPI);
  pMessage->SetReadOnly(true);
  pMessage->SetShowBackground(false);
  pMessage->SetUseSnapshot(false);
  // The buttons and the check box get this alert as their receiver, so their ids arrive in
  // OnCommand, which turns them into the caller's commands. The texts set here are starting
  // values; ShowRequest replaces the first button's on each question.
  pSecondButton = new RGUIButton(kSecondButtonId, this, nullptr, bUseDPI);
  pSecondButton->SetText(u"Cancel");
  pFirstButton = new RGUIButton(kFirstButtonId, this, nullptr, bUseDPI);
  pFirstButton->SetText(u"OK");
  pCloseButton = new RGUIButton(kCloseButtonId, this, nullptr, bUseDPI);
  pCloseButton->SetCurrentResource(u"GUI/Buttons/Round");
  pCloseButton->SetIcon(u"Icons/Simple/64x64/ThinX");
  pCheckBox = new RGUICheckBox(kCheckBoxId, this, bUseDPI);
  AddChild(pMessage);
  AddChild(pSecondButton);
  AddChild(pFirstButton);
  AddChild(pCloseButton);
  AddChild(pCheckBox);

  // A new alert stays hidden until a Show.
  SetVisible(false);
  cButtonBack = RColorRGBA(0, 0, 0, 255);
  cButtonText = RColorRGBA(0, 0, 0, 255);
  ApplySkin();
}

// Commands, target and the check box control are not copied. With bShown false at the end, a click
// on one of the copy's buttons stops at the test in OnCommand.
void RGUIAlert::CopyProperties(const RGUIAlert& other) {
  if (this == &other) return;
  sprBackdrop.Assign(other.sprBackdrop);
  sprPicture.Assign(other.sprPicture);
  if (Alive(pMessage) && other.pMessage) pMessage->Assign(*other.pMessage);
  const auto copyButton = [this](RGUIButton* to, const RGUIButton* from) {
    if (!Alive(to) || !from) return;
    *to = *from;
    // The copy's buttons talk to the copy.
    to->commandReceiver = this;
  };
  copyButton(pFirstButton, other.pFirstButton);
  copyButton(pSecondButton, other.pSecondButton);
  copyButton(pCloseButton, other.pCloseButton);
  // The values; a copy answers nothing of the source's question.
  bCheckBoxPending = other.bCheckBoxPending;
  fPreferredPictureWidth = other.fPreferredPictureWidth;
  fPreferredPictureHeight = other.fPreferredPictureHeight;
  cButtonBack = other.cButtonBack;
  cButtonText = other.cButtonText;
  shpBackground = other.shpBackground;
  CopyFrom(&other);
  bShown = false;
  fLaidOutWidth = fLaidOutHeight = 0;
  InvalidateAll(false);
}

// ---------------------------------------------------------------------------
// Show and close.

void RGUIAlert::ShowOneButton(const std::u16string& message, const std::u16string& buttonText,
                              int command, RInput* target, const std::u16string& picture,
                              const RColorRGBA& tint) {
  RAlertRequest request;
  request.kind = RAlertRequest::kOneButton;
  request.message = message;
  request.firstText = buttonText;
  request.firstCommand = command;
  request.target = target;
  // The serial is taken when the question is asked, not when it is shown or answered, so
  // PostToTarget can notice a target that died in between.
  request.uTargetSerial = RInput::GetRegisteredSerial(target);
  request.picture = picture;
  request.tint = tint;
  ShowRequest(request);
}

void RGUIAlert::ShowTwoButtons(const std::u16string& message, const std::u16string& firstText,
                               int firstCommand, const std::u16string& secondText,
                               int secondCommand, RInput* target, const std::u16string& picture,
                               const RColorRGBA& tint) {
  RAlertRequest request;
  request.kind = RAlertRequest::kTwoButtons;
  request.message = message;
  request.firstText = firstText;
  request.firstCommand = firstCommand;
  request.secondText = secondText;
  // A command of 0 hides the second button, even if it has a text.
  request.secondCommand = secondCommand;
  request.target = target;
  request.uTargetSerial = RInput::GetRegisteredSerial(target);
  request.picture = picture;
  request.tint = tint;
  ShowRequest(request);
}

void RGUIAlert::ShowYesNoCancel(const std::u16string& message, const std::u16string& firstText,
                                int firstCommand, const std::u16string& secondText,
                                int secondCommand, int closeCommand, RInput* target,
                                const std::u16string& picture, const RColorRGBA& tint) {
  RAlertRequest request;
  request.kind = RAlertRequest::kYesNoCancel;
  request.message = message;
  request.firstText = firstText;
  request.firstCommand = firstCommand;
  request.secondText = secondText;
  request.secondCommand = secondCommand;
  // A close command of 0 leaves the close button hidden.
  request.closeCommand = closeCommand;
  request.target = target;
  request.uTargetSerial = RInput::GetRegisteredSerial(target);
  request.picture = picture;
  request.tint = tint;
  ShowRequest(request);
}

void RGUIAlert::ShowRequest(const RAlertRequest& request) {
  // Closing an open question posts no answer for it. It also clears that question's commands,
  // colours and picture, so nothing of them carries over into this one.
  if (bShown) Close();
  shown = request;

  // The settings made for this Show.
  bCheckBoxPending = request.bCheckBoxPending;
  if (Alive(pCheckBox)) {
    if (request.bCheckBoxPending) {
      iCheckBoxCommand = request.checkBoxCommand;
      pCheckBox->SetText(request.checkBoxText.c_str());
      pCheckBox->SetChecked(request.bCheckBoxChecked);
    } else {
      iCheckBoxCommand = 0;
      pCheckBox->SetText(u"");
      pCheckBox->SetChecked(false);
    }
  }
  fPreferredPictureWidth = request.fPictureWidth;
  fPreferredPictureHeight = request.fPictureHeight;
  // Without colours in the request, those already in place stay; Close puts the skin's colours
  // back after each question. This has to come before ShapeFirstButton, which reads cButtonBack.
  if (request.bButtonColorsSet) {
    cButtonBack = request.cButtonBack;
    cButtonText = request.cButtonText;
  }

  // The folder part of the path names the animation group and the file name the animation. A
  // request without a picture changes nothing here, which is why Close has to drop the previous
  // one.
  if (!request.picture.empty()) {
    sprPicture.SetAnimationGroup(RFile::GetFolderPath(request.picture));
    sprPicture.SetAnimation(RFile::GetFileNameWithExtension(request.picture, false));
    sprPicture.cDiffuse = request.tint;
    sprPicture.SetAlpha(request.tint.a);
  }
  if (Alive(pMessage)) pMessage->SetText(request.message.c_str());

  if (Alive(pFirstButton)) {
    std::u16string first = request.firstText;
    // An empty first text becomes the translated "Yes" for a yes-no-cancel question and "OK" for
    // the other kinds.
    if (first.empty()) {
      first = RLang::GetInstance().Translate(
          request.kind == RAlertRequest::kYesNoCancel ? u"Yes" : u"OK", u"");
    }
    pFirstButton->SetText(first.c_str());
    ShapeFirstButton();
  }
  if (request.kind != RAlertRequest::kOneButton && Alive(pSecondButton)) {
    pSecondButton->SetText(request.secondText.c_str());
  }

  iFirstCommand = request.firstCommand;
  iSecondCommand = request.kind == RAlertRequest::kOneButton ? 0 : request.secondCommand;
  // The other kinds set no close command and rely on the 0 that Close leaves behind.
  if (request.kind == RAlertRequest::kYesNoCancel) iCloseCommand = request.closeCommand;
  pTarget = request.target;
  uTargetSerial = request.uTargetSerial;

  bShown = true;
  shpBackground.SetVisible(true);
  sprBackdrop.SetVisible(true);
  sprPicture.SetVisible(true);
  SetVisible(true);
  // Comes after SetVisible(true) and picks the parts this question has: the second and close
  // buttons need a command other than 0, the check box needs a text.
  if (Alive(pSecondButton)) pSecondButton->SetVisible(iSecondCommand != 0);
  if (Alive(pCloseButton)) pCloseButton->SetVisible(iCloseCommand != 0);
  if (Alive(pCheckBox)) pCheckBox->SetVisible(pCheckBox->HasText());

  AddToTopLayer(this);
  InvalidateAll(false);
}

// Uses pFirstButton without a test, so the caller must have checked that it is alive, as
// ShowRequest does.
void RGUIAlert::ShapeFirstButton() {
  pFirstButton->SetShape(RGUIShape::kRoundRect, cButtonBack, SkinText(), cButtonBack, cButtonBack,
                         false, ScaleX(2), 49.5f, 0, 0, 0);
}

// Clears the commands, the target and its serial, so an answer must be posted before this is
// called. The check box is hidden but keeps its checked state, which the receiver may still read
// until the next ShowRequest sets it again.
void RGUIAlert::Close() {
  bShown = false;
  fPreferredPictureWidth = fPreferredPictureHeight = 0;
  iFirstCommand = iSecondCommand = iCloseCommand = iCheckBoxCommand = 0;
  bCheckBoxPending = false;
  pTarget = nullptr;
  uTargetSerial = 0;

  shpBackground.SetVisible(false);
  sprBackdrop.SetVisible(false);
  sprPicture.SetVisible(false);
  SetVisible(false);
  if (Alive(pSecondButton)) pSecondButton->SetVisible(false);
  if (Alive(pCloseButton)) pCloseButton->SetVisible(false);
  if (Alive(pCheckBox)) pCheckBox->SetVisible(false);

  // A request's own button colours last for one question only.
  cButtonBack = SkinAccentLight();
  cButtonText = SkinText();
  sprPicture.SetAnimationGroup(u"");
  sprPicture.SetAnimation(u"");
  sprPicture.pImage = nullptr;
  InvalidateAll(false);
}

// ---------------------------------------------------------------------------
// Input and commands.

void RGUIAlert::PostToTarget(int id) {
  // Serial 0 is what Close leaves. Refusing it here means the comparison below cannot succeed
  // merely because both sides are 0.
  if (id == 0 || pTarget == nullptr || uTargetSerial == 0) return;
  // A receiver made later at the dead target's address is not the target.
  if (RInput::GetRegisteredSerial(pTarget) != uTargetSerial) return;
  RInput::PostMessageFrom(pTarget, id, this);
}

bool RGUIAlert::OnCommand(int id, RGUIControl* /*sender*/, void* /*data1*/, void* /*data2*/) {
  // Must come before the bShown test: Close has already run when this message arrives, so the test
  // would drop it and the waiting questions would not go on.
  if (id == kAnswerDeliveredId) {
    bAnswering = false;
    if (GetSharedAlert() == this) ShowNextWaitingAlert();
    return true;
  }
  if (!bShown) return false;
  switch (id) {
    case kFirstButtonId:
    case kSecondButtonId:
    case kCloseButtonId: {
      const int command = id == kFirstButtonId    ? iFirstCommand
                          : id == kSecondButtonId ? iSecondCommand
                                                  : iCloseCommand;
      // Posts first, because Close sets the target and the commands to 0.
      PostToTarget(command);
      Close();
      // The receiver reads this alert's check box while it handles the
      // answer: the next question waits until the answer was delivered.
      if (RInput::IsMessageQueuedFor({this})) {
        bAnswering = true;
        RInput::PostMessageFrom(this, kAnswerDeliveredId, this);
      } else if (GetSharedAlert() == this) {
        ShowNextWaitingAlert();
      }
      return true;
    }
    case kCheckBoxId:
      // Ticking the box reports to the target but leaves the question open.
      PostToTarget(iCheckBoxCommand);
      return true;
    default:
      return false;
  }
}

bool RGUIAlert::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                            bool /*fromParent*/) {
  if (event == nullptr || !bShown) return false;
  const RRectF own = ControlRect(rect, scale);
  // Escape is swallowed like everything else: it answers nothing.
  if (event->uMessage != kEscape && bVisible && bEnabled) {
    DispatchInputToChildren(own, scale, event);
  }
  // Returns true for every event while a question is open, even when the alert is hidden or
  // disabled and its children were given nothing. After Close input passes again, although the
  // alert may still be fading.
  return true;
}

// ---------------------------------------------------------------------------
// Drawing.

void RGUIAlert::Draw(RRectF& rect, float scale) {
  if (IsShown()) {
    // Drawn with the screen rectangle and scale 1, before rect becomes the alert's own, so the
    // backdrop does not depend on where the alert stands.
    sprBackdrop.Draw(::GetScreenRect(), 1.0f);
    const RRectF saved = rect;
    rect = ControlRect(saved, scale);
    if (dropShadow && dropShadow->sprite && dropShadow->bOn) dropShadow->sprite->Draw(rect, scale);
    shpBackground.Draw(rect, scale);
    if (sprPicture.GetAnimation() || sprPicture.GetImage()) sprPicture.Draw(rect, scale);
    RRectF r = rect;
    if (Alive(pMessage) && pMessage->IsShown()) pMessage->Draw(r, scale);
    if (Alive(pCheckBox) && pCheckBox->IsShown()) pCheckBox->Draw(r, scale);
    if (Alive(pSecondButton) && pSecondButton->IsShown()) pSecondButton->Draw(r, scale);
    if (Alive(pFirstButton) && pFirstButton->IsShown()) pFirstButton->Draw(r, scale);
    if (Alive(pCloseButton) && pCloseButton->IsShown()) pCloseButton->Draw(r, scale);
    rect = saved;
  } else if (!bShown && IsControlAlive(this)) {
    DeleteLaterWhenDelivered();
  }
}

void RGUIAlert::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  const RRectF saved = rect;
  rect = ControlRect(saved, scale);
  sprBackdrop.ExportSvg(::GetScreenRect(), 1.0f, tag);
  shpBackground.ExportSvg(rect, scale, tag);
  if (sprPicture.GetAnimation() || sprPicture.GetImage()) sprPicture.ExportSvg(rect, scale, tag);
  // The casts give the braced list a single pointer type, which the loop needs. The order is the
  // painting order of Draw, so later parts lie on top, and each child gets a fresh copy of rect.
  for (RGUIControl* c :
       {static_cast<RGUIControl*>(pMessage), static_cast<RGUIControl*>(pCheckBox),
        static_cast<RGUIControl*>(pSecondButton), static_cast<RGUIControl*>(pFirstButton),
        static_cast<RGUIControl*>(pCloseButton)}) {
    RRectF r = rect;
    if (Alive(c) && c->bVisible) c->ExportSvg(r, scale, tag);
  }
  rect = saved;
}

void RGUIAlert::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                          RPdfPage* page) {
  // An alert that is only fading out is left out of the export, although Draw still paints it.
  if (!bVisible) return;
  const RRectF saved = rect;
  rect = ControlRect(saved, scale);
  sprBackdrop.ExportPdf(::GetScreenRect(), 1.0f, pdfDocument, doc, page);
  shpBackground.ExportPdf(rect, scale, pdfDocument, doc, page);
  if (sprPicture.GetAnimation() || sprPicture.GetImage()) {
    sprPicture.ExportPdf(rect, scale, pdfDocument, doc, page);
  }
  for (RGUIControl* c :
       {static_cast<RGUIControl*>(pMessage), static_cast<RGUIControl*>(pCheckBox),
        static_cast<RGUIControl*>(pSecondButton), static_cast<RGUIControl*>(pFirstButton),
        static_cast<RGUIControl*>(pCloseButton)}) {
    RRectF r = rect;
    if (Alive(c) && c->bVisible) c->ExportPdf(r, scale, pdfDocument, doc, page);
  }
  rect = saved;
}

// ---------------------------------------------------------------------------
// State.

void RGUIAlert::SetVisible(bool bShow) {
  // Leaves bShown alone: hiding an open question this way neither answers nor closes it, and input
  // stays blocked.
  sprBackdrop.SetVisible(bShow);
  shpBackground.SetVisible(bShow);
  sprPicture.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

void RGUIAlert::SetHidden(bool hide) { SetVisible(!hide); }

// The background fill is asked as well, so the alert goes on being drawn after Close until its
// fade has ended.
bool RGUIAlert::IsShown() const { return bVisible || shpBackground.pathFill.IsDrawn(); }

bool RGUIAlert::HasText() const { return Alive(pMessage) && pMessage->HasText(); }

void RGUIAlert::SetFade(bool fade) {
  // Backdrop, picture and the background's four paths are members rather than child controls, so
  // the fade setting is handed to them here.
  for (RSprite* s : {static_cast<RSprite*>(&shpBackground.pathFill),
                     static_cast<RSprite*>(&shpBackground.pathShadow),
                     static_cast<RSprite*>(&shpBackground.pathFrame),
                     static_cast<RSprite*>(&shpBackground.pathGlow), &sprBackdrop, &sprPicture}) {
    s->SetFade(fade);
  }
  RGUIControl::SetFade(fade);
}

bool RGUIAlert::Tick() {
  // The children tick after the alert itself, and their ticks do not change the result.
  const bool result = RGUIControl::Tick();
  TickChildren();
  return result;
}
