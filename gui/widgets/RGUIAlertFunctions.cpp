// The shared alert and the requests that wait behind the shown one.
#include <deque>

#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIAlert.h"

namespace {

constexpr int kAlertType = 84;

// Main thread only, like every control operation.
struct SharedAlertState {
  // Can go stale, since the alert deletes itself without clearing this field. Use LiveAlert to
  // read it before any access to the object.
  RGUIAlert* alert = nullptr;  // not owned: the alert deletes itself
  // First in, first out. The request on screen has already been taken out, so it is not in here.
  std::deque<RAlertRequest> waiting;
  // SetAlertCheckBox, SetAlertSize and SetAlertButtonColors since the last
  // Show: they travel with the next request.
  RAlertRequest next;
};

// A function-local static is built at the first call, so use during another file's static
// initialisation finds it ready.
SharedAlertState& State() {
  static SharedAlertState state;
  return state;
}

// Asks the control registry before the pointer is followed, because the stored address may belong
// to an alert that is gone. The type is part of the check. A closed alert that is still fading
// counts as live here.
RGUIAlert* LiveAlert() {
  RGUIAlert* alert = State().alert;
  return alert != nullptr && IsControlAlive(alert, kAlertType) ? alert : nullptr;
}

// A new alert is not shown yet; ShowNextWaitingAlert fills it from a request.
RGUIAlert* ObtainAlert() {
  if (RGUIAlert* alert = LiveAlert()) return alert;
  State().alert = new RGUIAlert(true);
  return State().alert;
}

// Takes the settings made for the next Show into the request.
void TakeNextSettings(RAlertRequest& request) {
  RAlertRequest& next = State().next;
  request.bCheckBoxPending = next.bCheckBoxPending;
  request.checkBoxCommand = next.checkBoxCommand;
  request.checkBoxText = next.checkBoxText;
  request.bCheckBoxChecked = next.bCheckBoxChecked;
  request.fPictureWidth = next.fPictureWidth;
  request.fPictureHeight = next.fPictureHeight;
  request.bButtonColorsSet = next.bButtonColorsSet;
  request.cButtonBack = next.cButtonBack;
  request.cButtonText = next.cButtonText;
  // Settings serve one request. Without this reset, a check box set for one question would turn up
  // on the following one too.
  next = RAlertRequest();
}

// A question never replaces an unanswered one: it waits its turn.
void Submit(RAlertRequest request) {
  TakeNextSettings(request);
  // The serial is read when the question is asked, not when it comes up: the target may die while
  // the request waits, and another receiver may then stand at its address.
  request.uTargetSerial = RInput::GetRegisteredSerial(request.target);
  // Even with nothing on screen the request goes through the queue, which keeps the order. If A is
  // shown and B and C are submitted, B and C wait; B comes up after A's answer, then C.
  State().waiting.push_back(request);
  ShowNextWaitingAlert();
}

// Leaves the target serial, check box, picture size and button colours at their defaults; Submit
// fills those in.
RAlertRequest MakeRequest(int kind, const std::u16string& message, const std::u16string& firstText,
                          int firstCommand, const std::u16string& secondText, int secondCommand,
                          int closeCommand, RInput* target, const std::u16string& picture,
                          const RColorRGBA& tint) {
  RAlertRequest r;
  r.kind = kind;
  r.message = message;
  r.firstText = firstText;
  r.firstCommand = firstCommand;
  r.secondText = secondText;
  r.secondCommand = secondCommand;
  r.closeCommand = closeCommand;
  r.target = target;
  r.picture = picture;
  r.tint = tint;
  return r;
}

const RColorRGBA kWhite(255, 255, 255, 255);

}  // namespace

void ShowNextWaitingAlert() {
  std::deque<RAlertRequest>& waiting = State().waiting;
  // Tested before ObtainAlert, so that a call with nothing waiting does not create an alert.
  if (waiting.empty()) return;
  RGUIAlert* alert = ObtainAlert();
  // bShown alone is not enough: after a button press the box can be closed while its answer is
  // still under way, and a new request would overwrite the check box the receiver is about to
  // read.
  if (alert->bShown || alert->bAnswering) return;
  // Copied because pop_front destroys the element. It leaves the queue before it is shown, so a
  // nested call cannot show it twice.
  const RAlertRequest request = waiting.front();
  waiting.pop_front();
  alert->ShowRequest(request);
}

void ShowAlertMessage(const std::u16string& message) {
  // With no target, nobody receives an answer; the button just dismisses the message.
  Submit(MakeRequest(RAlertRequest::kOneButton, message, u"", 0, u"", 0, 0, nullptr, u"", kWhite));
}

void ShowAlertMessageWithIcon(const std::u16string& message, const std::u16string& picture,
                              const RColorRGBA& tint) {
  Submit(
      MakeRequest(RAlertRequest::kOneButton, message, u"", 0, u"", 0, 0, nullptr, picture, tint));
}

void ShowAlertWithButton(const std::u16string& message, const std::u16string& buttonText,
                         int command, RInput* target, const std::u16string& picture,
                         const RColorRGBA& tint) {
  Submit(MakeRequest(RAlertRequest::kOneButton, message, buttonText, command, u"", 0, 0, target,
                     picture, tint));
}

void ShowAlertTwoButtons(const std::u16string& message, const std::u16string& firstText,
                         int firstCommand, const std::u16string& secondText, int secondCommand,
                         RInput* target, const std::u16string& picture, const RColorRGBA& tint) {
  Submit(MakeRequest(RAlertRequest::kTwoButtons, message, firstText, firstCommand, secondText,
                     secondCommand, 0, target, picture, tint));
}

void ShowAlertYesNoCancel(const std::u16string& message, const std::u16string& firstText,
                          int firstCommand, const std::u16string& secondText, int secondCommand,
                          int closeCommand, RInput* target, const std::u16string& picture,
                          const RColorRGBA& tint) {
  Submit(MakeRequest(RAlertRequest::kYesNoCancel, message, firstText, firstCommand, secondText,
                     secondCommand, closeCommand, target, picture, tint));
}

// Call it before the Show it belongs to. It changes nothing on screen, and a second call before
// that Show replaces the first.
void SetAlertCheckBox(int command, const std::u16string& text, bool checked) {
  RAlertRequest& next = State().next;
  next.bCheckBoxPending = true;
  next.checkBoxCommand = command;
  next.checkBoxText = text;
  next.bCheckBoxChecked = checked;
}

// Zero, the default, leaves the picture at the layout's minimum size.
void SetAlertSize(float width, float height) {
  State().next.fPictureWidth = width;
  State().next.fPictureHeight = height;
}

void SetAlertButtonColors(const RColorRGBA& back, const RColorRGBA& text) {
  RAlertRequest& next = State().next;
  // A flag is needed because the default colour, opaque black, is also a valid choice and cannot
  // mean "not set".
  next.bButtonColorsSet = true;
  next.cButtonBack = back;
  next.cButtonText = text;
}

void CloseSharedAlert() {
  SharedAlertState& state = State();
  // Callers close the alert when what it asked about goes away (a cleared
  // document, a screen taken over): the questions waiting behind it would
  // be answered to the same stale context, so they go too.
  state.waiting.clear();
  state.next = RAlertRequest();
  // The queue is already empty at this point, so closing cannot bring up another question.
  if (RGUIAlert* alert = LiveAlert()) alert->Close();
  // The old alert finishes its fade on its own. Forgetting it makes the next Show build a fresh
  // alert, and GetAlertCheckBoxState answers false from here on.
  state.alert = nullptr;
}

bool IsAlertShown() {
  RGUIAlert* alert = LiveAlert();
  return alert != nullptr && alert->bShown;
}

// Works on a closed alert too, as long as it is live, so a receiver can ask while it handles the
// answer. The check box is tested separately, as its pointer may be stale even when the alert is
// not.
bool GetAlertCheckBoxState() {
  RGUIAlert* alert = LiveAlert();
  return alert != nullptr && alert->pCheckBox != nullptr && IsControlAlive(alert->pCheckBox) &&
         alert->pCheckBox->IsChecked();
}

RGUIAlert* GetSharedAlert() { return LiveAlert(); }

size_t GetWaitingAlertCount() { return State().waiting.size(); }
