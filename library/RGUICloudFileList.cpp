// Construction and destruction, the parts and the connect page, skin,
// layout, drawing, the tick and the file-list interface's answers.
#include "library/RGUICloudFileList.h"

#include <algorithm>
#include <thread>

#include "cloud/RCloudDriveBaseAPI.h"
#include "cloud/RDropBoxAPI.h"
#include "cloud/RGoogleDriveAPI.h"
#include "foundation/RAppClock.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RWeb.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/core/RAppInterface.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIBusy.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RMapDetailsPool.h"
#include "render/RSpritePathAdvance.h"
#include "text/RGUIEditTextSingleline.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {
// Passed along when the destructor asks whether the name dialog is still alive.
constexpr int kInputDialogType = 38;

// False for null and for a control that has been deleted. The page keeps plain pointers to its
// parts, so a null test alone would let a stale one through.
template <typename T>
bool Live(T* control) {
  return control != nullptr && IsControlAlive(control);
}
}  // namespace

RGUICloudFileList::RGUICloudFileList(int serviceType, RGUIFileListManager* manager,
                                     RGUIVevoMapEditor* editor, RGUIVevoMapWizard* wizard,
                                     bool bUseDPI)
    : RGUIBaseFileList(kType, bUseDPI),
      iServiceType(serviceType),
      pManager(manager),
      pEditor(editor),
      pWizard(wizard) {
  // Runs last because it reads iServiceType and starts the sync thread, which needs the members in
  // place.
  BuildParts();
}

// The order matters: the sync thread stops first and the pending detail requests are cancelled
// next, so neither still works for the page when its client is let go.
RGUICloudFileList::~RGUICloudFileList() {
  StopSyncThread();
  RMapDetailsPool::GetInstance().CancelFor(this);
  // Only the page's own client goes; a lent one is its lender's.
  if (pOwnClient != nullptr) pOwnClient->ReleaseWhenIdle();
  pOwnClient = nullptr;
  pClient = nullptr;
  // The dialog can be deleted before the page, so its pointer is tested before it is used.
  if (pNameDialog != nullptr && IsControlAlive(pNameDialog, kInputDialogType))
    pNameDialog->DeleteLater();
}

// Switches the page to another client, which stays its lender's property. The thread and the
// detail requests that serve the old client end before the pointer changes. Setting the same
// client again changes nothing; setting null also releases the page's own client and leaves the
// page without one.
void RGUICloudFileList::SetCloudClient(RCloudDriveBaseAPI* client) {
  if (client == pClient) return;
  StopSyncThread();
  RMapDetailsPool::GetInstance().CancelFor(this);
  if (pOwnClient != nullptr && pOwnClient != client) {
    pOwnClient->ReleaseWhenIdle();
    pOwnClient = nullptr;
  }
  pClient = client;
  // Another client's side folders: watched anew at the next status.
  pWatchedClient = nullptr;
  // Marks the list as not loaded, so that the next load does not take the old client's rows for
  // current.
  bInitialised.store(false);
  // The connect and remove buttons depend on the client's saved session, so they are decided again
  // for the new one.
  OnEnabledChanged();
}

void RGUICloudFileList::BuildParts() {
  ClearPendingAlert();
  iSortBy.store(kSortModified);
  const std::u16string site = RWeb::kWebSite;
  // Only Google Drive and Dropbox get a client of their own here. For the other services
  // pOwnClient stays null, and the page has no client until SetCloudClient lends one.
  switch (iServiceType) {
    case kGoogleDrive:
      pOwnClient = new RGoogleDriveAPI();
      sSuccessPage = site + u"/cloudconnectedgoogledrive.html";
      break;
    case kDropBox:
      pOwnClient = new RDropBoxAPI();
      sSuccessPage = site + u"/cloudconnecteddropbox.html";
      break;
    case kICloud:
      sSuccessPage = site + u"/cloudconnectedicloud.html";
      break;
    case kOneDrive:
      sSuccessPage = site + u"/cloudconnectedonedrive.html";
      break;
    default:
      break;
  }
  pClient = pOwnClient;

  // Makes a child button that starts hidden; the code that tracks the page's state shows it when
  // its turn comes. A null icon gives a button with text only.
  const auto button = [&](int id, const char16_t* icon, float textHeight) {
    auto* b = new RGUIButton(id, this, nullptr, bUseDPI);
    if (icon != nullptr) b->SetIcon(icon);
    b->SetTextHeight(bUseDPI ? DpiScaleY(textHeight) : textHeight);
    b->SetVisible(false);
    AddChild(b);
    return b;
  };
  const float s = bUseDPI ? DpiScaleX(1.0f) : 1.0f;
  const float sy = bUseDPI ? DpiScaleY(1.0f) : 1.0f;
  pConnectButton = button(kConnect, u"Icons/Colored/SetupCloud", 35);
  pConnectButton->SetIconLimit(272 * s, 400 * sy);
  pRemoveButton = button(kRemove, nullptr, 35);
  pNewMapButton = button(kNewMapButton, u"Icons/Colored/VevoMapPlus", 35);
  pNewMapButton->SetIconLimit(200 * s, 200 * sy);
  // This shape and the line below are no children but belong to the page through unique_ptr, so
  // PlaceParts and Draw have to handle them by hand.
  pConnectBackground = std::make_unique<RGUIShape>();
  pConnectBackground->SetTypeAndRadius(RGUIShape::kRoundRect, 12 * s);
  pConnectBackground->fFrameThickness = 0;
  pConnectBackground->SetVisible(false);
  pCancelButton = button(kCancelSignIn, nullptr, 26);
  pRetryButton = button(kRetry, nullptr, 26);
  pOtherWayButton = button(kOtherWay, nullptr, 26);
  pCodeButton = button(kCodeSubmit, u"Icons/Colored/GreenCheckCircle?Diffuse=0xFFFFFFFF", 26);
  // The ids set here tell the page about typing, focus and presses in the field. Enter sends the
  // same id as the button beside it, so both ways of submitting a code meet in one command.
  pCodeField = new RGUIEditTextSingleline(this, bUseDPI);
  pCodeField->iTextChangedId = kCodeQuery;
  pCodeField->iActivatedId = kCodeActivated;
  pCodeField->iDeactivatedId = kCodeDeactivated;
  pCodeField->iEnterId = kCodeSubmit;
  pCodeField->iPressedId = kCodeOther;
  pCodeField->SetTextHeight(26 * sy);
  pCodeField->SetVisible(false);
  AddChild(pCodeField);
  pConnectingLabel = new RGUIBusy(bUseDPI);
  pConnectingLabel->SetVisible(false);
  AddChild(pConnectingLabel);
  auto line = std::make_unique<RSpritePathAdvance>();
  line->SetLineWidth(1.5f * s);
  line->SetVisible(false);
  pConnectLine = std::move(line);
  // Added last but painted first: the order on the screen is the one in Draw, not the order of the
  // children.
  pDetailList = new RGUIDetailList(kRowActivated, kRowCheckChanged, kRowMenu, kAddButton,
                                   kDragBegun, kDroppedOnRow, this, nullptr,
                                   u"Icons/Simple/64x64/ThinPlus",
                                   u"Icons/Simple/64x64/3DotVertical", false, bUseDPI);
  pDetailList->SetShowCheckBoxes(false);
  pDetailList->SetShowCheckBoxesOnTop(true);
  AddChild(pDetailList);
  pDetailList->Invalidate();

  // Old previews go before the sync thread starts, so the deletion cannot run against that
  // thread's work.
  if (pClient != nullptr) RFile::DeleteFolder(pClient->GetPreviewsFolder());
  StartSyncThread();
  SetConnectPageTexts();
  ApplySkin();
  OnEnabledChanged();
  // The thread gets its own copy of the folder's path and no pointer to the page, so it can run
  // detached and outlive the page.
  if (pClient != nullptr) std::thread(&RGUICloudFileList::PurgeTrashTask, pClient->GetTrashFolder()).detach();
}

// ---------------------------------------------------------------------------
// The file-list interface.

std::u16string RGUICloudFileList::GetDriveIcon() const {
  switch (iServiceType) {
    case kICloud:
      return u"Icons/Colored/iCloud?Diffuse=0xFFFFFFFF";
    case kGoogleDrive:
      return u"Icons/Colored/GoogleDrive?Diffuse=0xFFFFFFFF";
    case kDropBox:
      return u"Icons/Colored/DropBox?Diffuse=0xFFFFFFFF";
    case kOneDrive:
      return u"Icons/Colored/OneDrive?Diffuse=0xFFFFFFFF";
    default:
      return std::u16string();
  }
}

std::u16string RGUICloudFileList::GetDriveDisplayName() const {
  switch (iServiceType) {
    case kICloud:
      return u"iCloud";
    case kGoogleDrive:
      return u"GoogleDrive";
    case kDropBox:
      return u"DropBox";
    case kOneDrive:
      return u"OneDrive";
    default:
      return u"Unknown";
  }
}

// The client's own name wins; the table answers only for a page without a client. Unlike
// GetDriveDisplayName it also knows service 0 and kRCloud, and gives an empty string for an
// unknown one.
std::u16string RGUICloudFileList::GetDriveTypeName() const {
  if (pClient != nullptr) return pClient->GetServiceFolderName();
  switch (iServiceType) {
    case 0:
      return u"NONE";
    case kICloud:
      return u"iCloud";
    case kGoogleDrive:
      return u"GoogleDrive";
    case kDropBox:
      return u"DropBox";
    case kRCloud:
      return u"RCloud";
    case kOneDrive:
      return u"OneDrive";
    default:
      return std::u16string();
  }
}

std::u16string RGUICloudFileList::GetRootPath() {
  return pClient != nullptr ? pClient->GetLocalAppFolder() : std::u16string();
}

// With sCurrentFolder "Work/Plans" the result is the root followed by "/Work/Plans"; an empty
// current folder gives the root without a trailing slash, and a page without a client gives an
// empty string.
std::u16string RGUICloudFileList::GetCurrentFullPath() {
  if (pClient == nullptr) return std::u16string();
  const std::u16string root = pClient->GetLocalAppFolder();
  return sCurrentFolder.empty() ? root : root + u"/" + sCurrentFolder;
}

// Reads the disk at every call, so its cost grows with the size of the mirror.
int RGUICloudFileList::GetFileCount() const {
  if (pClient == nullptr) return 0;
  // The number of entries in the mirror.
  std::vector<std::u16string> entries;
  RFile::ListFolder(pClient->GetLocalAppFolder(), entries, true, true, true, nullptr, nullptr,
                    true);
  return static_cast<int>(entries.size());
}

// Only queues the pair of paths; nothing has been copied when this returns. Without a client the
// request is dropped.
void RGUICloudFileList::ReceiveFileFromOtherList(const std::u16string& source,
                                                 const std::u16string& target) {
  if (pClient == nullptr) return;
  AddCopyRequest({source, target});
}

void RGUICloudFileList::ReceiveFolderFromOtherList(const std::u16string& source,
                                                   const std::u16string& target) {
  // The request holds two paths and not their kind, so files and folders can share one way.
  ReceiveFileFromOtherList(source, target);
}

// Loads nothing itself: Tick does the reload once the editor is neither shown nor busy. Clearing
// bInitialised makes sure the settings are read again even when Tick has a single pending path to
// add.
void RGUICloudFileList::RequestReload() {
  bInitialised.store(false);
  bReloadRequested.store(true);
  Invalidate();
}

void RGUICloudFileList::SaveSortKey() {
  if (pClient == nullptr) return;
  // Stored under the service's folder name, so each drive remembers its own order.
  RSettings::SetInt(u"App", pClient->GetServiceFolderName(), u"iSortBy", iSortBy.load());
}

void RGUICloudFileList::ScrollToTop() {
  if (!Live(pDetailList)) return;
  if (auto* panel = dynamic_cast<RGUIPanel*>(pDetailList->GetItemContainer()))
    panel->ScrollToTopLeft();
}

void RGUICloudFileList::ScrollToBottom() {
  if (!Live(pDetailList)) return;
  if (auto* panel = dynamic_cast<RGUIPanel*>(pDetailList->GetItemContainer()))
    panel->ScrollToBottomRight();
}

// True means that a save was requested from a shown editor, not that it succeeded. Any reason
// other than 0 is passed on as true.
bool RGUICloudFileList::AutoSaveOpenMap(int reason) {
  if (!EditorAlive() || !pEditor->IsShown()) return false;
  pEditor->AutoSave(reason != 0);
  return true;
}

// The editor is handed in from outside and can go before the page does, so its users ask here
// first.
bool RGUICloudFileList::EditorAlive() const {
  return pEditor != nullptr && IsControlAlive(reinterpret_cast<RGUIControl*>(pEditor));
}

bool RGUICloudFileList::GetBoolValue(int id) {
  switch (id) {
    case kCancelQuery:
      // Stays true however often it is asked, until SetConnectPageState clears it with the page
      // up.
      return bSignInCancelled.load();
    case kRestartQuery:
      // Asking consumes the request: exchange returns the old value and leaves false, so one
      // request for a restart is answered with true once.
      return bRetryRequested.exchange(false);
    case kCodeQuery:
    case kCodeSubmit:
      return bCodeSubmitted.load();
    default:
      return false;
  }
}

// Both code ids give the text typed so far. Any other id, or a field that is gone, gives an empty
// string.
std::u16string RGUICloudFileList::GetWStringValue(int id) {
  if ((id == kCodeQuery || id == kCodeSubmit) && Live(pCodeField)) {
    const char16_t* text = pCodeField->GetText();
    return text != nullptr ? text : u"";
  }
  return std::u16string();
}

// ---------------------------------------------------------------------------
// The connect page.

void RGUICloudFileList::SetConnectPageState(bool shown, bool secondRow, bool codeVariant) {
  // Stored ahead of the client test, and read by PlaceParts when it works out the height of the
  // page.
  bSecondRow.store(secondRow);
  if (pClient == nullptr) return;
  // The code entry arrives while the page is already up.
  if (shown) bCodeVariant.store(codeVariant);
  // Comparing bConnectPageShown alone would miss a second row that appears while the page stays
  // up. If the page was shown without the row and the row is now wanted, rowShown is false against
  // true, and the parts are switched.
  const bool rowShown = Live(pCancelButton) && pCancelButton->bVisible;
  if (bConnectPageShown.load() != shown || rowShown != (shown && secondRow)) {
    bConnectPageShown.store(shown);
    bCodeVariant.store(codeVariant);
    pConnectBackground->SetVisible(shown);
    const bool row = shown && secondRow;
    for (RGUIControl* c : {static_cast<RGUIControl*>(pCancelButton),
                           static_cast<RGUIControl*>(pRetryButton)}) {
      if (Live(c)) c->SetVisible(row);
    }
    pConnectLine->SetVisible(row);
    // The code field with its button and the "other way" button take the same place in PlaceParts,
    // so codeVariant shows one or the other, never both.
    if (Live(pCodeField)) pCodeField->SetVisible(shown && codeVariant);
    if (Live(pCodeButton)) pCodeButton->SetVisible(shown && codeVariant);
    if (Live(pOtherWayButton)) pOtherWayButton->SetVisible(shown && !codeVariant);
    if (Live(pConnectingLabel)) pConnectingLabel->SetVisible(shown);
  }
  // A cancel left over from an earlier sign-in must not end the one the page now shows.
  if (bConnectPageShown.load()) bSignInCancelled.store(false);
  PlaceParts();
  Invalidate();
}

// Places hidden parts as well, so that a part shown later is already where it belongs. Lengths are
// multiplied by s or sy, which are 1 without DPI scaling.
void RGUICloudFileList::PlaceParts() {
  const float s = bUseDPI ? DpiScaleX(1.0f) : 1.0f;
  const float sy = bUseDPI ? DpiScaleY(1.0f) : 1.0f;
  const float W = iWidth;
  const float H = iHeight;
  if (Live(pDetailList)) {
    pDetailList->SetPosition(0, 0);
    pDetailList->SetSize(W, H);
  }
  if (Live(pConnectButton)) {
    pConnectButton->SetSize(std::min(W, 420 * s), std::min(H, 420 * sy));
    pConnectButton->SetPosition((W - pConnectButton->iWidth) / 2,
                                (H - pConnectButton->iHeight) / 2);
  }
  if (Live(pRemoveButton)) {
    pRemoveButton->SetSize(200 * s, 56 * sy);
    pRemoveButton->SetPosition((W - pRemoveButton->iWidth) / 2, H - pRemoveButton->iHeight - 20 * sy);
  }
  // The connect page: the label, then a row of Cancel | Retry and either
  // "Try another way" or the code field with its button below.
  const float rowW = std::min(W - 40 * s, 520 * s);
  const float rowH = 56 * sy;
  const float gap = 12 * sy;
  const bool row = bConnectPageShown.load() && bSecondRow.load();
  // At scale 1 the label alone takes 56; with the rows below it the total is 56 + 2 * 68 = 192. In
  // a page 600 high the parts then start at 204, 272 and 340, and the last one ends at 396.
  const float total = rowH + (row ? 2 * (rowH + gap) : 0);
  const float x = (W - rowW) / 2;
  float y = (H - total) / 2;
  if (Live(pConnectingLabel)) {
    pConnectingLabel->SetSize(rowW, rowH);
    pConnectingLabel->SetPosition(x, y);
  }
  y += rowH + gap;
  const float half = rowW / 2;
  if (Live(pCancelButton)) {
    pCancelButton->SetSize(half, rowH);
    pCancelButton->SetPosition(x, y);
  }
  if (Live(pRetryButton)) {
    pRetryButton->SetSize(half, rowH);
    pRetryButton->SetPosition(x + half, y);
    // The old line is removed first, otherwise every layout would add one more to the sprite.
    pConnectLine->Clear(false);
    pConnectLine->AddLine({x + half, y}, {x + half, y + rowH});
  }
  y += rowH + gap;
  if (Live(pOtherWayButton)) {
    pOtherWayButton->SetSize(rowW, rowH);
    pOtherWayButton->SetPosition(x, y);
  }
  // The field leaves room for the square button and a gap: at scale 1 a row 360 wide gives it 360
  // - 56 - 12 = 292, and the button takes the last 56.
  if (Live(pCodeField)) {
    pCodeField->SetSize(rowW - rowH - gap, rowH);
    pCodeField->SetPosition(x, y);
  }
  if (Live(pCodeButton)) {
    pCodeButton->SetSize(rowH, rowH);
    pCodeButton->SetPosition(x + rowW - rowH, y);
  }
  const float pad = 16 * s;
  // Covers the label and any rows with a margin of pad on all four sides.
  pConnectBackground->SetBounds(x - pad, (H - total) / 2 - pad, rowW + 2 * pad, total + 2 * pad);
  UpdateNewMapButton();
}

// ---------------------------------------------------------------------------
// Skin, visibility, layout, drawing.

void RGUICloudFileList::ApplySkin() {
  RGUIControl::ApplySkin();
  RGUIColorManager& colours = RGUIColorManager::GetInstance();
  const RColorRGBA text = colours.GetTextColor();
  const RColorRGBA menu = SkinMenu();
  const RColorRGBA accent = SkinAccent();
  for (RGUIButton* b : {pConnectButton, pRemoveButton, pNewMapButton, pCancelButton, pRetryButton,
                        pOtherWayButton, pCodeButton}) {
    if (!Live(b)) continue;
    b->SetTextColor(text);
    b->SetBackgroundColor(menu);
  }
  const float s = bUseDPI ? DpiScaleX(1.0f) : 1.0f;
  for (RGUIButton* b : {pRemoveButton, pCodeButton, pOtherWayButton}) {
    if (Live(b)) b->SetShape(RGUIShape::kRoundRect, menu, accent, accent, accent, false, 1.5f * s, 20, 0, 10 * s, 15);
  }
  // A fixed green that does not follow the skin.
  if (Live(pNewMapButton)) pNewMapButton->SetIconColor(RColorRGBA{0x4C, 0xAF, 0x50, 255});
  if (Live(pCodeField)) {
    pCodeField->cBackgroundColor = SkinContent();
    pCodeField->SetTextColor(text);
  }
  if (Live(pConnectingLabel)) pConnectingLabel->ApplySkin();
  pConnectBackground->SetBackColor(SkinContent());
  pConnectLine->SetLineColor(accent);
  if (Live(pDetailList)) {
    // The list's own pass comes first; the map colours, the block background and the bar's colours
    // are set after it so that they last.
    pDetailList->ApplySkin();
    ReapplyMapColours();
    SetBlockBackgroundColor(SkinContent());
    ApplySkinToBar(false);
  }
  SetBackgroundColor(SkinContent());
  sSkinAtRebuild = colours.GetCurrentSkin().name;
}

// With own set, the bar first runs its own skin pass. The text and background colours are applied
// in both cases, and after that pass, so they win.
void RGUICloudFileList::ApplySkinToBar(bool own) {
  if (!Live(pDetailList)) return;
  if (RGUIControl* bar = pDetailList->GetToolBar(); Live(bar)) {
    if (own) bar->ApplySkin();
    bar->SetTextColor(RGUIColorManager::GetInstance().GetTextColor());
    bar->SetBackgroundColor(SkinMenu());
  }
}

// Both buttons are meant for a drive without a saved session, and need an enabled page with a
// client. Without a client they are hidden.
void RGUICloudFileList::OnEnabledChanged() {
  const bool show = bEnabled && pClient != nullptr && !pClient->HasSavedSession();
  if (Live(pConnectButton)) pConnectButton->SetVisible(show);
  if (Live(pRemoveButton)) pRemoveButton->SetVisible(show);
}

void RGUICloudFileList::OnLanguageChanged() { SetConnectPageTexts(); }

void RGUICloudFileList::SetVisible(bool bShow) {
  RGUIControl::SetVisible(bShow);
  // Showing or hiding the page can touch its parts too, so the rule for the two buttons is applied
  // again afterwards.
  OnEnabledChanged();
}

// The page counts as shown while its list still is, so Draw goes on even after bVisible has become
// false.
bool RGUICloudFileList::IsShown() const {
  return bVisible || (Live(pDetailList) && pDetailList->IsShown());
}

void RGUICloudFileList::Update() {
  // Stands before the visibility test, so a changed setting reaches the list of a hidden page too.
  if (Live(pDetailList))
    pDetailList->SetShowInfo(RSettings::GetBool(u"App", u"UI", u"bShowListItemDetails", true));
  if (!bVisible) return;
  if (bNeedsRebuild || fPlacedWidth != iWidth || fPlacedHeight != iHeight) {
    fPlacedWidth = iWidth;
    fPlacedHeight = iHeight;
    PlaceParts();
  }
  // A rebuild loads the list again when it is not loaded or the language has changed since, and
  // only with a saved session. Any other rebuild keeps the rows.
  if (pClient != nullptr && bNeedsRebuild &&
      (!IsInitialised() || RLang::GetInstance().GetCurrentCode() != sLanguageAtRebuild) &&
      pClient->HasSavedSession())
    LoadListSettings();
  UpdateNewMapButton();
  RGUIControl::Update();
  // True while a target position or a preferred size is still set, that is while the page is being
  // moved or resized.
  const bool sized = bVisible && (IsTargetSet(GetTargetX()) || IsTargetSet(GetTargetY()) ||
                                  IsTargetSet(GetPreferredWidth()) ||
                                  IsTargetSet(GetPreferredHeight()));
  // Acts once, at the step from sized to not sized, so the rows are drawn anew in the final place
  // without being redone at every step.
  if (bWasShownSized && !sized && Live(pDetailList) && pDetailList->GetItemContainer() != nullptr)
    pDetailList->GetItemContainer()->InvalidateAll(false);
  bWasShownSized = sized;
}

void RGUICloudFileList::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  // Tick compares this time with the present to tell whether the page is really on the screen.
  tLastDraw.store(RAppClock::GetFrameTime());
  RRectF own = ControlRectIn(*this, rect, scale);
  // Later parts cover earlier ones: the list lies at the bottom, the connect page above it, and a
  // dragged row on top of everything.
  const auto draw = [&](RGUIControl* c) {
    if (Live(c) && c->bVisible) c->Draw(own, scale);
  };
  draw(pDetailList);
  draw(pConnectButton);
  draw(pRemoveButton);
  if (bConnectPageShown.load()) {
    pConnectBackground->Draw(own, scale);
    draw(pConnectingLabel);
    draw(pCancelButton);
    draw(pRetryButton);
    draw(pOtherWayButton);
    draw(pCodeField);
    draw(pCodeButton);
    // Drawn after the Cancel and Retry buttons, whose common edge it marks; drawn earlier they
    // would cover it.
    if (pConnectLine->IsVisible()) pConnectLine->Draw(own, scale);
  }
  draw(pNewMapButton);
  DrawRowDrag(own, scale);
}

bool RGUICloudFileList::Tick() {
  // The base's answer alone is returned; nothing done below changes it.
  const bool result = RGUIControl::Tick();
  TickChildren();
  const bool editorShown = EditorAlive() && pEditor->IsShown();
  if (!editorShown) {
    // Either of the two flags is enough to ask for a reload. While the editor is shown or busy
    // they stay set, and the reload waits for a later tick.
    const bool reload = bReloadRequested.load() || bReloadRequest.load();
    if (reload && !(EditorAlive() && pEditor->IsBusy())) {
      // Cleared before the loading starts, so a request raised meanwhile is kept for the next tick
      // instead of being lost.
      bReloadRequested.store(false);
      bReloadRequest.store(false);
      // A single new path is added as one row and brought into view, without reading the whole
      // list again when that is already loaded.
      if (!sPendingPath.empty()) {
        const std::u16string pending = sPendingPath;
        sPendingPath.clear();
        if (!IsInitialised()) LoadListSettings();
        MakeItem(pending, RFile::IsFolder(pending));
        ScrollToTop();
      } else {
        LoadListSettings();
      }
      if (EditorAlive()) {
        // The open document decides which folder to show; when none is open, the last saved one
        // does.
        const std::u16string document = pEditor->GetDocumentPath();
        const std::u16string map = document.empty() ? pEditor->GetLastSavedPath() : document;
        // Only a map of this drive has a folder here to show. Without one
        // the folder being browsed stays: going to the root would take
        // its rows away under the user's hand at every reload.
        if (pClient != nullptr && RFile::IsInsideFolder(map, pClient->GetLocalAppFolder()))
          NavigateTo(map, false);
      }
    }
    // Everything here has to hold in the same tick. Until then the path stays pending and is tried
    // again at later ticks.
    if (!sPendingOpenPath.empty() && RAppInterface::IsStarted() && EditorAlive() &&
        !pEditor->IsLoading() && !pEditor->IsSaving() && !pEditor->IsBusy() && !IsAlertShown())
      OpenMap(sPendingOpenPath);
  }
  const int64_t now = RAppClock::GetFrameTime();
  // A disabled Retry button comes back once more than kFrameClockRetryMs has passed since
  // tLastRetry, which limits how quickly it can be pressed again.
  if (bConnectPageShown.load() && Live(pRetryButton) && !pRetryButton->bEnabled &&
      now - tLastRetry > kFrameClockRetryMs)
    pRetryButton->SetDisabled(false, true);
  // The alert is taken only if the page was drawn a short while ago. Otherwise it stays pending,
  // so a page nobody sees does not use up its message.
  if (now - tLastDraw.load() < kNoticeDrawnWithinMs) {
    PendingAlert alert;
    if (TakePendingAlert(alert))
      ShowAlertTwoButtons(alert.message, alert.firstText, alert.firstId, alert.secondText,
                          alert.secondId, this, alert.icon, alert.colour);
  }
  return result;
}
