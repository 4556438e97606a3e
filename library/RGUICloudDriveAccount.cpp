/*
 * Builds the drive account panel, fills it with the client's answers and keeps it laid out. The
 * constructor makes the parts once and leaves them hidden; Show opens the panel, turns back when
 * the client cannot answer, and otherwise sends two queries whose answers return as commands to
 * OnCommand. The bShown flag gates this: commands, Close and the layout do nothing while it is
 * false, so an answer that arrives after closing is dropped. Update places the parts after a
 * change of size or screen, and ApplySkin colours them.
 */
#include "library/RGUICloudDriveAccount.h"

#include <algorithm>

#include "cloud/RCloudDriveBaseAPI.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUICloudFileList.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text); }

// Null data gives an empty string, which OnCommand treats the same as an answer without text.
std::u16string TextOf(const void* data) {
  return data ? std::u16string(static_cast<const char16_t*>(data)) : std::u16string();
}

void Place(RGUIControl* control, float x, float y, float w, float h) {
  control->SetSize(w, h);
  control->SetPosition(x, y);
}

}  // namespace

// The close button stands out over the panel's corner: parts are not
// clipped.
RGUICloudDriveAccount::RGUICloudDriveAccount(RGUICloudFileList* list, RCloudDriveBaseAPI* client,
                                             bool bUseDPI)
    : RGUIDialogFrame(-1, bUseDPI, false), pList(list), pClient(client) {
  BuildParts();
}


void RGUICloudDriveAccount::BuildParts() {
  LoadBackdrop();
  // The colon is added after the translation, so the lookup key stays the bare word.
  const auto label = [this](const char16_t* text) {
    auto* label = new RGUIStaticText(bUseDPI);
    label->SetTextHeight(ScaleY(25));
    label->SetBold(true);
    label->SetText((Tr(text) + u":").c_str());
    AddChild(label);
    return label;
  };
  // Each value field shows its busy strip while it has no text, that is
  // until its answer arrives.
  const auto valueField = [this]() {
    auto* field = new RGUIEditTextMultiline(bUseDPI);
    field->SetTextHeight(ScaleY(25));
    field->SetReadOnly(true);
    field->SetShowBackground(false);
    field->SetAllowVerticalScroll(false);
    field->SetAllowHorizontalScroll(false);
    field->SetUseSnapshot(false);
    field->SetContentAlignV(0);
    field->SetBusy(true, u"");
    AddChild(field);
    return field;
  };
  pEmailLabel = label(u"Email");
  pEmailValue = valueField();
  pUsageLabel = label(u"Usage");
  pUsageBar = new RGUISliderH(bUseDPI);
  // The slider serves as a meter, hence no knob. The range of 0 to 100 holds until ShowUsage sets
  // the account's own.
  pUsageBar->bShowKnob = false;
  pUsageBar->fMin = 0;
  pUsageBar->fMax = 100;
  pUsageBar->fVal = 0;
  pUsageBar->fStep = 1;
  AddChild(pUsageBar);
  pUsageText = valueField();
  pSignOutButton = new RGUIButton(kSignOut, this, nullptr, bUseDPI);
  pSignOutButton->SetText(Tr(u"Sign out").c_str());
  AddChild(pSignOutButton);
  pCloseButton = new RGUIButton(kClose, this, nullptr, bUseDPI);
  pCloseButton->SetCurrentResource(u"GUI/Buttons/Round");
  pCloseButton->SetIcon(u"Icons/Simple/64x64/ThinX");
  pCloseButton->SetIconLimit(ScaleX(25), ScaleY(25));
  AddChild(pCloseButton);
  SetPanel(&shpBackground);
  SetDrawnParts({pEmailLabel, pEmailValue, pUsageLabel, pUsageBar, pUsageText, pSignOutButton,
                 pCloseButton});
  bShown = false;
  // Zero differs from the size Show gives the panel, so the first Update after it lays the parts
  // out.
  fLastWidth = 0;
  fLastHeight = 0;
  SetVisible(false);
  AddToTopLayer(this);
  // Has to follow the making of the parts: ApplySkin returns early without the e-mail label and
  // uses the other parts without a test.
  ApplySkin();
}

void RGUICloudDriveAccount::Show() {
  if (bShown) return;
  // The panel opens before the client is checked. Refuse undoes this, so a refused Show leaves
  // bShown false and can be tried again.
  ShowCentred(ScaleX(400), ScaleY(550));
  bShown = true;
  // A page whose drive has no client, or whose client is gone, has nobody
  // to ask.
  if (pClient == nullptr || !RCloudDriveBaseAPI::IsAlive(pClient)) {
    Refuse(Tr(u"Not available yet"));
    return;
  }
  // This test and the next call through pClient, so they come after the liveness test. No saved
  // session asks the user to sign in; a saved one that is not connected yet only asks for
  // patience.
  if (!pClient->HasSavedSession()) {
    Refuse(Tr(u"First, you need to sign in to the cloud service") + u": " +
           pClient->GetServiceFolderName());
    return;
  }
  if (!pClient->IsSignedIn()) {
    Refuse(Tr(u"Cloud service is not yet connected.") + u" " + Tr(u"Try again later."));
    return;
  }
  // The first id marks the answer, the second the failure text; both reach OnCommand.
  pClient->QueryStorageAsync(kStorage, kStorageFailed, this);
  pClient->QueryAccountAsync(kAccount, kAccountFailed, this);
}

void RGUICloudDriveAccount::Refuse(const std::u16string& message) {
  ShowAlertMessage(message);
  SetHidden(true);
  bShown = false;
}

void RGUICloudDriveAccount::Close() {
  if (!bShown) return;
  SetHidden(true);
  bShown = false;
}

bool RGUICloudDriveAccount::OnEscape() {
  SetHidden(true);
  bShown = false;
  return true;
}

bool RGUICloudDriveAccount::OnCommand(int id, RGUIControl* /*sender*/, void* data1,
                                      void* data2) {
  // The range test relies on the ids running without a gap from 100 to 105: 99 or 106 is left to
  // others. A new id must lie inside these bounds or move them.
  if (!bShown || id < kSignOut || id > kAccountFailed) return false;
  switch (id) {
    case kSignOut:
      // The page asks first; its confirmed disconnect closes this panel.
      if (pList != nullptr && IsControlAlive(pList)) pList->ConfirmDisconnect();
      break;
    case kClose:
      Close();
      break;
    // Both counts arrive as pointers to 64-bit values. If either is null, the usage field stays as
    // it was.
    case kStorage:
      if (data1 != nullptr && data2 != nullptr)
        ShowUsage(static_cast<uint64_t>(*static_cast<const int64_t*>(data1)),
                  static_cast<uint64_t>(*static_cast<const int64_t*>(data2)));
      break;
    case kAccount:
      if (const std::u16string text = TextOf(data1); !text.empty())
        pEmailValue->SetText(text.c_str());
      break;
    // Only the two failure ids get this far, since the range test above turned the rest away.
    default:  // a query's failure text
      if (const std::u16string text = TextOf(data1); !text.empty()) ShowAlertMessage(text);
      break;
  }
  return true;
}

// For 2,500,000,000 bytes used of 10,000,000,000 the bar gets the value 2500 in a range of 10000,
// a quarter full. The text line shows the full byte counts instead.
void RGUICloudDriveAccount::ShowUsage(uint64_t used, uint64_t total) {
  // The bar counts whole millions of bytes. An unlimited account (total
  // 0) or one under a million bytes has no share to show: the text alone.
  const uint64_t totalUnits = total / 1000000;
  const uint64_t usedUnits = used / 1000000;
  pUsageBar->fMin = 0;
  pUsageBar->fStep = 100;
  // Back to zero before the range changes, so an older, larger value never stands against a
  // smaller new maximum.
  pUsageBar->fVal = 0;
  pUsageBar->fMax = static_cast<float>(totalUnits);
  pUsageBar->Invalidate();
  bBarShown = totalUnits > 0;
  pUsageBar->SetVisible(bBarShown);
  // An account over its quota fills the bar, not more.
  pUsageBar->fVal = static_cast<float>(std::min(usedUnits, totalUnits));
  pUsageBar->InvalidateAll(false);
  // The answer comes some time after the query, and the client may have gone meanwhile; the text
  // then starts without the drive's name.
  const std::u16string service =
      RCloudDriveBaseAPI::IsAlive(pClient) ? pClient->GetServiceFolderName() : u"";
  pUsageText->SetText((service + u" " + Tr(u"Usage") + u": " + RFile::FormatFileSize(used) +
                       u" / " + RFile::FormatFileSize(total))
                          .c_str());
}

void RGUICloudDriveAccount::Update() {
  if (!bShown) return;
  // A size that is still being animated differs from the remembered one, so the parts follow each
  // step.
  if (bNeedsRebuild || HasScreenSizeChanged() || iWidth != fLastWidth ||
      iHeight != fLastHeight) {
    RememberScreenSize();
    const float screenW = GetScreenWidth();
    const float screenH = GetScreenHeight();
    // The centre comes from the present size, before the new size is requested below. Each later
    // size change runs this block again and corrects it.
    AnimateToPosition((screenW - iWidth) * 0.5f, (screenH - iHeight) * 0.5f);
    RInput::MarkActivity();
    // At scale 1 on a screen 360 wide the width becomes min(400, 310) = 310, which leaves 25 at
    // each side.
    AnimateToSize(std::min(ScaleX(400), screenW - ScaleX(50)),
                  std::min(ScaleY(550), screenH - ScaleY(50)));
    RInput::MarkActivity();

    // At scale 1, j is 10. With a text height of 25 the e-mail label starts at 20, its value fills
    // 55 to 140, the usage label starts at 142.5 and the bar at 177.5.
    const float j = ScaleX(10);
    const float lh = pEmailLabel->GetTextHeight();
    const float w = iWidth;
    const float h = iHeight;
    PlaceBackdrop(screenW, screenH);
    shpBackground.SetBounds(0, 0, w, h);
    Place(pEmailLabel, 2 * j, 2 * j, w - 2 * j, lh);
    Place(pEmailValue, 2 * j, lh + 3 * j, w - 2 * j, 3 * lh + j);
    Place(pUsageLabel, 2 * j, 3.5f * lh + 5.5f * j, w - 2 * j, lh);
    const float barY = 4.5f * lh + 6.5f * j;
    const float barH = ScaleY(10);
    Place(pUsageBar, 2 * j, barY, w - 4 * j, barH);
    const float buttonW = std::min(ScaleX(200), w - 2 * j);
    const float buttonH = ScaleY(50);
    const float buttonY = h - (buttonH + 2 * j);
    // Ends 2 * j above the button: with the numbers above and h = 550 the button starts at 480 and
    // the text runs from 207.5 to 460.
    Place(pUsageText, 2 * j, barY + 3 * j, w - 4 * j, buttonY - (barY + barH + 4 * j));
    Place(pSignOutButton, (w - buttonW) * 0.5f, buttonY, buttonW, buttonH);
    // Half of the square lies beyond the top and right edges, so its centre sits on the corner.
    const float s = 3 * j + lh;
    Place(pCloseButton, w - s / 2, -s / 2, s, s);
    bNeedsRebuild = false;
  }
  // Showing the panel shows every part again.
  if (pUsageBar->bVisible != bBarShown) pUsageBar->SetVisible(bBarShown);
  fLastWidth = iWidth;
  fLastHeight = iHeight;
  RGUIControl::Update();
}

void RGUICloudDriveAccount::ApplySkin() {
  // Before BuildParts there is nothing to colour, and a panel loaded from XML is left as it is.
  if (bLoadedFromXml || pEmailLabel == nullptr) return;
  // The bar takes its track and meter colours from the skin itself.
  ApplySkinToChildren();
  // The colours below have to come after the general pass over the children, which would otherwise
  // replace them.
  RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA back = skin.GetColor(RSkinColors::kBackground);
  const RColorRGBA text = skin.GetColor(RSkinColors::kText);

  SkinBackdrop();
  SkinFramedPanel(shpBackground, back);

  for (RGUIStaticText* label : {pEmailLabel, pUsageLabel}) label->SetTextColor(text);
  for (RGUIEditTextMultiline* field : {pEmailValue, pUsageText}) {
    field->SetTextColor(text);
    field->SetBackgroundColor(back);
  }
  pSignOutButton->SetTextColor(text);
  pSignOutButton->SetShape(RGUIShape::kRoundRect, back, text, back, back, false, ScaleX(2),
                           49.5f, 0, 0, 0);
  pCloseButton->SetColor(back);
  pCloseButton->SetIconColor(text);
  pCloseButton->SetIconLimit(ScaleX(25), ScaleY(25));
  InvalidateAll(false);
}
