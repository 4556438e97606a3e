/*
 * Builds the dialog's parts once, hidden, and turns button presses into one message for the
 * owner's target. A press arrives in OnCommand, which reads the two status settings afresh: a beta
 * service first goes through a two-button alert whose answer returns here as another command, and
 * the rest are chosen at once. Choose posts the service type and then closes. The shown flag gates
 * all of this, so the owner fills in the target and both ids before setting it.
 */
#include "library/RGUIAddCloudDialog.h"

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RWeb.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RUserMessages.h"

namespace {

RGUIButton* NewServiceButton(int id, RGUIControl* dialog, const char16_t* text,
                             const char16_t* icon, bool useDpi) {
  auto* button = new RGUIButton(id, dialog, nullptr, useDpi);
  button->Init(dialog);
  // The default set-up clears the ids.
  button->iCommandId = id;
  // Brand names, never translated.
  button->SetText(text);
  button->SetIcon(icon);
  button->SetContentAlignH(0);
  dialog->AddChild(button);
  return button;
}

}  // namespace

// Its parts stand out of the panel (the close button on the corner): not
// clipped.
RGUIAddCloudDialog::RGUIAddCloudDialog(bool bUseDPI) : RGUIDialogFrame(-1, bUseDPI, false) {}


void RGUIAddCloudDialog::BuildParts() {
  // The title doubles as the built mark: a second call adds no second set of children and does not
  // join the top layer again.
  if (pTitle != nullptr) return;
  LoadBackdrop();

  pTitle = new RGUIStaticText(bUseDPI);
  pTitle->SetTextHeight(ScaleY(25));
  pTitle->SetBold(true);
  pTitle->SetText(RLang::GetInstance().Translate(u"Select Cloud Service").c_str());
  AddChild(pTitle);
  pGoogleDrive = NewServiceButton(kGoogleDrive, this, u"  Google Drive",
                                  u"Icons/Colored/GoogleDrive?Diffuse=0xFFFFFFFF", bUseDPI);
  pDropBox = NewServiceButton(kDropBox, this, u"  DropBox",
                              u"Icons/Colored/DropBox?Diffuse=0xFFFFFFFF", bUseDPI);
  pOneDrive = NewServiceButton(kOneDrive, this, u"  OneDrive",
                               u"Icons/Colored/OneDrive?Diffuse=0xFFFFFFFF", bUseDPI);
  // Init is not called on this button, so the id given to the constructor needs no restoring as in
  // NewServiceButton.
  pCloseButton = new RGUIButton(kClose, this, nullptr, bUseDPI);
  pCloseButton->SetCurrentResource(u"GUI/Buttons/Round");
  pCloseButton->SetIcon(u"Icons/Simple/64x64/ThinX");
  pCloseButton->iIconLimitW = ScaleX(25);
  pCloseButton->iIconLimitH = ScaleY(25);
  AddChild(pCloseButton);
  SetPanel(&shpPanel);
  SetDrawnParts({pTitle, pGoogleDrive, pDropBox, pOneDrive, pCloseButton});

  // Zero sizes match no real size, so the first Update once shown lays the parts out.
  bShown = false;
  fLastWidth = 0;
  fLastHeight = 0;
  SetVisible(false);
  AddToTopLayer(this);
  // Last, because the skin is applied to the title and all four buttons without further null
  // checks.
  ApplySkin();
}

// At scale 1 with a text height of 25 the frame and title take 30 + 25 + 20 = 75, and each missing
// folder adds 35 * 2.5 + 10 = 97.5, so 270 when both are missing. The terms mirror the steps in
// Update and must change together with them.
float RGUIAddCloudDialog::GetContentHeight() const {
  const float s = ScaleX(10);
  const float t = pTitle != nullptr ? pTitle->GetTextHeight() : ScaleY(25);
  float h = 3 * s + t + 2 * s;
  for (const char16_t* folder : {u"/GoogleDrive", u"/DropBox"}) {
    if (!RFile::IsFolder(RFile::GetAppDataFolder() + folder)) h += (t + s) * 2.5f + s;
  }
  return h;
}

void RGUIAddCloudDialog::Close() {
  if (!bShown) return;
  SetVisible(false);
  bShown = false;
}

void RGUIAddCloudDialog::Choose(int serviceType) {
  // The message is only queued here, so the target handles it after the dialog has closed.
  RInput::PostMessageInt(pTarget, iChoiceId, serviceType);
  Close();
}

void RGUIAddCloudDialog::WarnAboutBeta(bool googleDrive, int okId, int cancelId) {
  RLang& lang = RLang::GetInstance();
  const std::u16string intro =
      googleDrive
          ? lang.Translate(u"Google Drive will warn you that this feature has not been verified. "
                           u"This is because it is still in beta. If you experience any issues "
                           u"please email us at: ")
          : lang.Translate(u"DropBox will warn you that this feature has not been verified. This "
                           u"is because it is still in beta. If you experience any issues please "
                           u"email us at: ");
  // The answer comes back to this dialog, which therefore stays shown behind the alert. The cancel
  // id has no case in OnCommand, so cancelling just leaves the choice open.
  ShowAlertTwoButtons(intro + RWeb::kSupportAddress + u".", lang.Translate(u"OK"), okId,
                      lang.Translate(u"Cancel"), cancelId, this, u"",
                      RColorRGBA(255, 255, 255, 255));
}

bool RGUIAddCloudDialog::OnCommand(int id, RGUIControl* /*sender*/, void* /*data1*/,
                                   void* /*data2*/) {
  // A late command, such as an alert answer that arrives after closing, is left unhandled.
  if (!bShown) return false;
  const std::u16string gd = RSettings::GetString(u"App", u"Cloud", u"GoogleDrive_CloudStatus", u"");
  const std::u16string db = RSettings::GetString(u"App", u"Cloud", u"DropBox_CloudStatus", u"");
  // Only the plain press and the confirmed warning are taken here; other ids fall through to the
  // switch. A confirmation counts only while the status still reads beta.
  if (gd == u"beta") {
    if (id == kGoogleDrive) {
      WarnAboutBeta(true, kGoogleDriveWarningOk, kGoogleDriveWarningCancel);
      return true;
    }
    if (id == kGoogleDriveWarningOk) {
      Choose(2);
      return true;
    }
  }
  if (db == u"beta") {
    if (id == kDropBox) {
      WarnAboutBeta(false, kDropBoxWarningOk, kDropBoxWarningCancel);
      return true;
    }
    if (id == kDropBoxWarningOk) {
      Choose(4);
      return true;
    }
  }
  switch (id) {
    case kGoogleDrive:
      Choose(2);
      return true;
    case kDropBox:
      Choose(4);
      return true;
    case kOneDrive:
      Choose(16);
      return true;
    case kClose:
      // The value equals the one posted for OneDrive, so the target must tell the two apart by the
      // message id.
      RInput::PostMessageInt(pTarget, iClosedId, kClosedValue);
      Close();
      return true;
    default:
      return false;
  }
}

bool RGUIAddCloudDialog::OnEscape() {
  SetVisible(false);
  bShown = false;
  return true;
}
