/*
 * Builds one entry of a detail list from child controls (picture, check box or radio button,
 * title, info block, sub-menu button and a busy indicator made on demand) in front of a back
 * shape. SetContent deletes and recreates the children; later setters store the value in the item,
 * pass it to the child if that is still alive, and invalidate. Check and sub-menu commands belong
 * to those two controls, while a click on a tile is sent by the item itself. Picture loads report
 * back as commands to OnCommand, and sReleasedImage holds the path of a picture that is known but
 * not loaded.
 */
#include "gui/content/RGUIDetailListItem.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIBusy.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

constexpr RColorRGBA kWhite{255, 255, 255, 255};
constexpr RColorRGBA kGrey{100, 100, 100, 255};
constexpr RColorRGBA kLightGrey{170, 170, 170, 255};
constexpr char16_t kSubMenuIcon[] = u"Icons/Simple/64x64/3DotVertical";

// Tests a stored child pointer before use: a control can be deleted elsewhere while the item still
// holds its address, so a null check alone is not enough.
bool Alive(const RGUIControl* control) {
  return control != nullptr && IsControlAlive(control);
}

// A read-only text that never scrolls, takes no focus or input and draws no
// frame: the title and the info block.
RGUIEditTextMultiline* MakeLabel(bool bUseDPI) {
  auto* text = new RGUIEditTextMultiline(bUseDPI);
  text->SetUseSnapshot(false);
  text->SetReadOnly(true);
  text->SetActivationEnabled(false);
  text->SetAllowVerticalScroll(false);
  text->SetAllowHorizontalScroll(false);
  text->SetShowBackground(false);
  text->SetMarginsAll(0);
  text->SetContentMargins(0, 0);
  text->bLongPressEnabled = false;
  text->SetAlignment(0);
  // Display only: a press on a row's text is the row's (a list view's tap
  // or a tile's click), so the text never captures it.
  text->SetEnabled(false, false);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction.

RGUIDetailListItem::RGUIDetailListItem(bool bUseDPI) : RGUIControl(kType, bUseDPI) {
  // Starts with empty texts, no receiver and commands of 0, yet creates the same children as a
  // filled item, so the setters work on it at once.
  SetContent(u"", u"", 0, 0, 0, nullptr, false);
}

// Derives three of the show flags from the arguments: a check command of 0 hides the check
// control, an empty image path the picture, an empty menu the sub-menu button. The children are
// still created, so switching a flag on later needs no rebuild.
RGUIDetailListItem::RGUIDetailListItem(int checkCommand, int subMenuCommand, int clickCommand,
                                       const std::u16string& image, const std::u16string& title,
                                       RInput* receiver,
                                       const std::vector<RDetailItem>* infoTexts,
                                       const std::vector<RGUIMenuItem>* subMenuItems,
                                       const std::u16string& hiddenInfo, int tag1, int tag2,
                                       bool useRadioButton, const std::u16string& link,
                                       bool bUseDPI)
    : RGUIControl(kType, bUseDPI) {
  SetHiddenInfo(hiddenInfo);
  iTag1 = tag1;
  iTag2 = tag2;
  sLink = link;
  if (infoTexts != nullptr) vInfoTexts = *infoTexts;
  if (subMenuItems != nullptr) vSubMenuItems = *subMenuItems;
  // These three flags must be set before SetContent, which reads them to set the visibility of the
  // new children and does not reset them, unlike bShowTitle and bShowInfo.
  bShowCheckBox = checkCommand != 0;
  bShowImage = !image.empty();
  bShowSubMenu = !vSubMenuItems.empty();
  SetContent(image, title, checkCommand, subMenuCommand, clickCommand, receiver, useRadioButton);
}

// The item owns what sTemporaryPath names and removes it, file or folder, when it goes, but only
// if the path lies below the data folder's temporary folder.
RGUIDetailListItem::~RGUIDetailListItem() {
  if (!sTemporaryPath.empty() && IsRemovableTemporaryPath(sTemporaryPath)) {
    if (RFile::IsFolder(sTemporaryPath)) RFile::DeleteFolder(sTemporaryPath);
    if (RFile::FileExists(sTemporaryPath)) RFile::DeleteFile(sTemporaryPath);
  }
}

bool RGUIDetailListItem::IsRemovableTemporaryPath(const std::u16string& path) {
  // Only what lies below the data folder's ".TEMP" is the program's own to
  // remove; the real locations are compared, so neither ".." nor a link can
  // lead out of it.
  namespace fs = std::filesystem;
  // The error_code overloads report a failure here instead of throwing, which matters because the
  // destructor calls this. Any failure counts as not removable.
  std::error_code error;
  const fs::path root =
      fs::weakly_canonical(fs::path(RStringUtils::ToUTF8(RFile::GetAppDataFolder())) / ".TEMP",
                           error);
  if (error) return false;
  const fs::path target = fs::weakly_canonical(fs::path(RStringUtils::ToUTF8(path)), error);
  if (error || target == root) return false;
  auto r = root.begin();
  auto t = target.begin();
  // Compares whole path components, not characters. With the root /data/.TEMP, the target
  // /data/.TEMP/a/b passes, while /data/.TEMPX/a fails at the second name, though a plain text
  // prefix test would accept it.
  for (; r != root.end(); ++r, ++t) {
    if (t == target.end() || *r != *t) return false;
  }
  // Something must be left after the root's components, so the temporary folder itself is never
  // removable, only what is inside it.
  return t != target.end();
}

RGUIControl* RGUIDetailListItem::Create(bool bUseDPI) { return new RGUIDetailListItem(bUseDPI); }

void RGUIDetailListItem::CopyDetailListItem(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIDetailListItem&>(target).CopyProperties(
      static_cast<const RGUIDetailListItem&>(source));
}

// Deletes a child only while it is still attached to this item, then clears all six pointers, so
// none of them is left pointing at a deleted control.
void RGUIDetailListItem::DropChildren() {
  for (RGUIControl* child : {static_cast<RGUIControl*>(pImageView),
                             static_cast<RGUIControl*>(pCheck), static_cast<RGUIControl*>(pTitle),
                             static_cast<RGUIControl*>(pInfo),
                             static_cast<RGUIControl*>(pSubMenuButton),
                             static_cast<RGUIControl*>(pBusy)}) {
    if (child != nullptr && HasChild(child)) DeleteChild(child);
  }
  pImageView = nullptr;
  pCheck = nullptr;
  pTitle = nullptr;
  pInfo = nullptr;
  pSubMenuButton = nullptr;
  pBusy = nullptr;
}

void RGUIDetailListItem::SetContent(const std::u16string& image, const std::u16string& title,
                                    int checkCommand, int subMenuCommand, int clickCommand,
                                    RInput* receiver, bool useRadioButton) {
  // Everything reset here returns to its default on each call, so text height overrides and an
  // owner's colouring do not survive new content. Info texts, sub-menu items, tags, link and
  // hidden info are left alone.
  bShowTitle = true;
  bShowInfo = true;
  bOwnerColored = false;
  fTitleTextHeight = 0;
  fInfoTextHeight = 0;
  iClickCommand = clickCommand;
  pReceiver = receiver;
  bUseRadioButton = useRadioButton;
  // The old children must go before the pointers below are overwritten, or they would stay
  // attached to the item beside the new ones.
  DropChildren();
  if (!pBackShape) pBackShape = std::make_unique<RGUIShape>();

  pImageView = new RGUIImageView(bUseDPI);
  pImageView->SetVisible(bShowImage);
  pImageView->SetBusy(true, kLightGrey);
  AddChild(pImageView);
  if (!image.empty()) SetImage(image);

  // The kind of check control is fixed when it is created; CopyProperties has to replace the
  // control to change it.
  if (useRadioButton) {
    pCheck = new RGUIRadioButton(checkCommand, receiver, bUseDPI);
  } else {
    pCheck = new RGUICheckBox(checkCommand, receiver, bUseDPI);
  }
  pCheck->SetVisible(bShowCheckBox);
  AddChild(pCheck);

  // The full title is kept apart from the label, so GetTitle does not depend on what the label
  // shows.
  sTitleText = title;
  pTitle = MakeLabel(bUseDPI);
  pTitle->SetText(title.c_str());
  pTitle->SetVisible(bShowTitle);
  AddChild(pTitle);

  pInfo = MakeLabel(bUseDPI);
  AddChild(pInfo);

  pSubMenuButton = new RGUIButton(subMenuCommand, receiver, nullptr, bUseDPI);
  pSubMenuButton->SetIcon(kSubMenuIcon);
  pSubMenuButton->SetText(u"");
  pSubMenuButton->SetVisible(bShowSubMenu);
  AddChild(pSubMenuButton);

  // DropChildren has removed the busy indicator, so the status it showed is forgotten too; -1
  // means no status.
  sStatusText.clear();
  iStatusCode = -1;
  bStatusColoured = false;

  // Runs last because it colours the children, which must all exist by now.
  ApplySkin();
  InvalidateAll(false);
}

// Takes over another item's look, texts and state, working on the children this item already has.
// A child missing on either side is skipped, and neither the status line nor the temporary path is
// copied, so the ownership of temporary files stays with the other item.
void RGUIDetailListItem::CopyProperties(const RGUIDetailListItem& other) {
  if (this == &other) return;
  cBackgroundColor = other.cBackgroundColor;
  bShowCheckBox = other.bShowCheckBox;
  bShowCheckBoxesOnTop = other.bShowCheckBoxesOnTop;
  bShowImage = other.bShowImage;
  bShowTitle = other.bShowTitle;
  bShowSubMenu = other.bShowSubMenu;
  vInfoTexts = other.vInfoTexts;
  vSubMenuItems = other.vSubMenuItems;
  iTag1 = other.iTag1;
  iTag2 = other.iTag2;
  fTitleTextHeight = other.fTitleTextHeight;
  fInfoTextHeight = other.fInfoTextHeight;
  // The assignment of the check control further down needs both sides to be of the same kind, so a
  // check box facing a radio button is replaced first.
  if (Alive(pCheck) && other.pCheck != nullptr &&
      pCheck->IsRadioButton() != other.pCheck->IsRadioButton()) {
    // Command and receiver are read before the control is deleted and handed to its replacement.
    const int32_t command = pCheck->iCommandId;
    RInput* receiver = pCheck->commandReceiver;
    DeleteChild(pCheck);
    if (other.pCheck->IsRadioButton()) {
      pCheck = new RGUIRadioButton(command, receiver, bUseDPI);
    } else {
      pCheck = new RGUICheckBox(command, receiver, bUseDPI);
    }
    AddChild(pCheck);
  }
  bUseRadioButton = other.bUseRadioButton;
  if (Alive(pCheck) && other.pCheck != nullptr) *pCheck = *other.pCheck;
  if (Alive(pImageView) && other.pImageView != nullptr) {
    pImageView->CopyProperties(*other.pImageView);
    // A copy of a row far from the view still shows its picture.
    if (!other.sReleasedImage.empty()) LoadImage(other.sReleasedImage, false);
  }
  if (Alive(pTitle) && other.pTitle != nullptr) pTitle->CopyFromEditor(*other.pTitle);
  sTitleText = other.sTitleText;
  bTitleIsFileName = other.bTitleIsFileName;
  if (Alive(pSubMenuButton) && other.pSubMenuButton != nullptr) {
    *pSubMenuButton = *other.pSubMenuButton;
  }
  pReceiver = other.pReceiver;
  iClickCommand = other.iClickCommand;
  sLink = other.sLink;
  CopyFrom(&other);
  if (pBackShape && other.pBackShape) *pBackShape = *other.pBackShape;
  InvalidateAll(false);
}

// Sets the targets in two places: the check control and the sub-menu button hold their own command
// and receiver, while the click command stays in the item for OnClick.
void RGUIDetailListItem::SetCommands(int checkCommand, int subMenuCommand, int clickCommand,
                                     RInput* receiver) {
  if (Alive(pCheck)) {
    pCheck->iCommandId = checkCommand;
    pCheck->commandReceiver = receiver;
  }
  if (Alive(pSubMenuButton)) {
    pSubMenuButton->iCommandId = subMenuCommand;
    pSubMenuButton->commandReceiver = receiver;
  }
  iClickCommand = clickCommand;
  pReceiver = receiver;
}

// ---------------------------------------------------------------------------
// Content.

void RGUIDetailListItem::LoadImage(const std::u16string& path, bool /*flag*/) {
  // Starts loading a file and names this item as receiver, so success and failure both arrive in
  // OnCommand. The parked path is dropped first, because from here on the image view knows the
  // picture.
  if (!Alive(pImageView)) return;
  sReleasedImage.clear();
  pImageView->LoadImage(path, u"", kImageLoadedCommand, kImageFailedCommand, this, false, false,
                        0, 0);
  InvalidateAll(false);
}

// Replaces the picture. The old one is cleared first, then an asset name is set directly, while
// any other path goes through a load that reports to OnCommand.
void RGUIDetailListItem::SetImage(const std::u16string& path) {
  if (!Alive(pImageView)) return;
  sReleasedImage.clear();
  pImageView->ClearImage();
  if (RGUIImageView::NamesAsset(path)) {
    pImageView->SetResourceImage(path);
  } else {
    pImageView->LoadImage(path, u"", kImageLoadedCommand, kImageFailedCommand, this, false,
                          false, 0, 0);
  }
  InvalidateAll(false);
}

// Remembers the path without loading it, which leaves the item in the same state as after
// ReleaseImage; RestoreImage then does the load. An empty path goes to SetImage, since an empty
// sReleasedImage means that nothing is parked.
void RGUIDetailListItem::SetImageDeferred(const std::u16string& path) {
  if (!Alive(pImageView)) return;
  if (path.empty()) {
    SetImage(path);
    return;
  }
  pImageView->ClearImage();
  sReleasedImage = path;
  InvalidateAll(false);
}

// The parked path comes first because the image view has been cleared while a picture is released
// and can no longer name it.
std::u16string RGUIDetailListItem::GetImagePath() const {
  if (!sReleasedImage.empty()) return sReleasedImage;
  return Alive(pImageView) ? pImageView->GetImagePath() : std::u16string();
}

// Frees the decoded picture but keeps its path for RestoreImage. Answers true only if something
// was freed, so a second call in a row gives false.
bool RGUIDetailListItem::ReleaseImage() {
  if (!sReleasedImage.empty() || !Alive(pImageView)) return false;
  // Only a decoded file is worth freeing: an asset is shared, and a load
  // still running is released at a later draw, once it has landed.
  if (!pImageView->IsImageReady() || pImageView->IsResourceImage()) return false;
  std::u16string path = pImageView->GetImagePath();
  // A picture without a path could not be loaded again, so it is kept.
  if (path.empty()) return false;
  pImageView->ClearImage();
  sReleasedImage = std::move(path);
  return true;
}

bool RGUIDetailListItem::RestoreImage() {
  if (sReleasedImage.empty()) return false;
  // The copy is needed: LoadImage takes the path by reference and clears sReleasedImage before
  // using it, so passing the member itself would load an empty path.
  const std::u16string path = sReleasedImage;
  LoadImage(path, false);
  return true;
}

namespace {
uint64_t g_drawPass = 0;  // main thread only, as drawing is
}  // namespace

// The counter starts at 0 and is raised before it is returned, so the first pass is number 1 and 0
// stands for no pass yet.
uint64_t RGUIDetailListItem::NextDrawPass() { return ++g_drawPass; }
uint64_t RGUIDetailListItem::GetDrawPass() { return g_drawPass; }

void RGUIDetailListItem::SetTitle(const std::u16string& title) {
  sTitleText = title;
  if (Alive(pTitle)) pTitle->SetText(title.c_str());
  InvalidateAll(false);
}

std::u16string RGUIDetailListItem::GetTitle() const { return sTitleText; }

// Reads the text from the label, which may differ from the full title that GetTitle returns.
std::u16string RGUIDetailListItem::GetShownTitle() const {
  if (!Alive(pTitle)) return {};
  const char16_t* text = pTitle->GetText();
  return text != nullptr ? std::u16string(text) : std::u16string();
}

void RGUIDetailListItem::SetTitleColor(const RColorRGBA& colour) {
  if (Alive(pTitle)) pTitle->SetTextColor(colour);
  if (Alive(pCheck)) pCheck->SetColor(colour);
  InvalidateAll(false);
}

RColorRGBA RGUIDetailListItem::GetTitleColor() const {
  return Alive(pTitle) ? pTitle->GetTextColor() : RColorRGBA{0, 0, 0, 255};
}

// Recolours the label and every existing entry, and also becomes the colour of entries that
// EnsureInfoText adds later.
void RGUIDetailListItem::SetInfoColor(const RColorRGBA& colour) {
  cDefaultInfoColor = colour;
  if (Alive(pInfo)) pInfo->SetTextColor(colour);
  for (RDetailItem& entry : vInfoTexts) entry.cColor = colour;
  InvalidateAll(false);
}

// Makes index n valid by appending empty entries in the default colour. With one entry and n = 3
// it adds three, giving four; existing entries are not touched, and a negative n does nothing.
void RGUIDetailListItem::EnsureInfoText(int n) {
  if (n < 0) return;
  while (static_cast<int>(vInfoTexts.size()) <= n) {
    vInfoTexts.emplace_back(u"", u"", cDefaultInfoColor);
  }
}

void RGUIDetailListItem::SetInfoText(int n, const std::u16string& text) {
  if (n < 0) return;
  EnsureInfoText(n);
  vInfoTexts[n].sText = text;
  InvalidateAll(false);
}

void RGUIDetailListItem::SetInfoTextColor(int n, const RColorRGBA& colour) {
  if (n < 0) return;
  // Entries are added before the default colour changes, so filler entries get the old default. On
  // an empty list with n = 2, entries 0 and 1 keep the old colour and only entry 2 gets the new
  // one.
  EnsureInfoText(n);
  cDefaultInfoColor = colour;
  vInfoTexts[n].cColor = colour;
  if (Alive(pInfo)) pInfo->SetTextColor(colour);
  InvalidateAll(false);
}

void RGUIDetailListItem::SetInfoTexts(const std::vector<RDetailItem>& texts) {
  vInfoTexts = texts;
  InvalidateAll(false);
}

std::u16string RGUIDetailListItem::GetShownInfo() const {
  if (!Alive(pInfo)) return {};
  const char16_t* text = pInfo->GetText();
  return text != nullptr ? std::u16string(text) : std::u16string();
}

void RGUIDetailListItem::SetSubMenuItems(const std::vector<RGUIMenuItem>& items) {
  vSubMenuItems = items;
  InvalidateAll(false);
}

void RGUIDetailListItem::SetSubMenuIcon(const std::u16string& path) {
  if (Alive(pSubMenuButton)) pSubMenuButton->SetIcon(path);
  Invalidate();
}

void RGUIDetailListItem::SetLink(const std::u16string& link) {
  sLink = link;
  InvalidateAll(false);
}

// An index outside the entries gives an empty key, the same answer as for an entry that has none,
// so callers need not check the number of entries.
std::u16string RGUIDetailListItem::GetSortKey(int n) const {
  if (n < 0 || n >= static_cast<int>(vInfoTexts.size())) return {};
  return vInfoTexts[n].sSortKey;
}

void RGUIDetailListItem::SetTags(int tag1, int tag2) {
  iTag1 = tag1;
  iTag2 = tag2;
}

void RGUIDetailListItem::SetChecked(bool checked) {
  if (!Alive(pCheck)) return;
  pCheck->SetChecked(checked);
  Invalidate();
}

bool RGUIDetailListItem::IsChecked() const { return Alive(pCheck) && pCheck->IsChecked(); }

void RGUIDetailListItem::ToggleChecked() { SetChecked(!IsChecked()); }

// Creates the indicator hidden; SetStatusLine shows it. A status colour stored earlier is applied
// after the skin so that it wins, and the indicator is placed at once only if the item already has
// a laid-out size.
void RGUIDetailListItem::MakeBusy() {
  pBusy = new RGUIBusy(bUseDPI);
  for (RSprite* part : {&pBusy->sprGradientFirst, &pBusy->sprGradientSecond,
                        static_cast<RSprite*>(&pBusy->sprProgressFill)}) {
    part->cDiffuse = kWhite;
  }
  pBusy->SetVisible(false);
  AddChild(pBusy);
  pBusy->ApplySkin();
  if (bStatusColoured) ApplyStatusColor();
  if (fLastWidth > 0 && fLastHeight > 0) PlaceBusy();
}

// Shows a text with a progress code; a negative code hides the indicator. Text and code are stored
// in any case, so the getters answer even when no indicator exists.
void RGUIDetailListItem::SetStatusLine(const std::u16string& text, int code) {
  sStatusText = text;
  iStatusCode = code;
  if (!Alive(pBusy)) {
    pBusy = nullptr;
    // An item that never had a status to show gets no indicator just to hide it.
    if (code < 0) return;
    MakeBusy();
  }
  pBusy->sText = text;
  pBusy->iProgress = code;
  pBusy->SetVisible(bVisible && code >= 0);
  pBusy->InvalidateAll(false);
  Invalidate();
}

std::u16string RGUIDetailListItem::GetStatusText() const { return sStatusText; }

int RGUIDetailListItem::GetStatusCode() const { return iStatusCode; }

// Remembers the colours even without an indicator, and MakeBusy applies them when it creates one,
// so this may be called before or after SetStatusLine.
void RGUIDetailListItem::SetStatusColor(const RColorRGBA& colour, uint8_t backdropAlpha,
                                        const RColorRGBA& text) {
  bStatusColoured = true;
  cStatusColour = colour;
  uStatusBackdropAlpha = backdropAlpha;
  cStatusTextColour = text;
  if (!Alive(pBusy)) return;
  ApplyStatusColor();
  Invalidate();
}

// Requires a live pBusy, which both callers ensure. The backdrop takes the status colour with its
// own alpha, so it can be fainter than the bar and the frame.
void RGUIDetailListItem::ApplyStatusColor() {
  for (RSprite* part : {&pBusy->sprGradientFirst, &pBusy->sprGradientSecond,
                        static_cast<RSprite*>(&pBusy->sprProgressFill)}) {
    part->cDiffuse = cStatusColour;
    part->SetAlpha(cStatusColour.a);
  }
  pBusy->pathFrame.SetLineColor(cStatusColour);
  RColorRGBA backdrop = cStatusColour;
  backdrop.a = uStatusBackdropAlpha;
  pBusy->sprBackdrop.cDiffuse = backdrop;
  pBusy->sprBackdrop.SetAlpha(uStatusBackdropAlpha);
  pBusy->txtLabel.SetTextColor(cStatusTextColour);
}

bool RGUIDetailListItem::HasRadioButton() const { return Alive(pCheck) && pCheck->IsRadioButton(); }

void RGUIDetailListItem::SetStatusFlags(uint32_t flags) {
  uStatusFlags = flags;
  InvalidateAll(false);
}

// Brings the icons in line with the flags and can be called repeatedly: an icon already present is
// kept, and a cleared flag removes it.
void RGUIDetailListItem::UpdateStatusIcons() {
  if ((uStatusFlags & kStatusCloud) != 0) {
    if (statusIcons.find(kCloudIconKey) == statusIcons.end()) {
      auto icon = std::make_unique<RSprite>();
      icon->SetAnimationGroup(u"Icons/Colored");
      icon->SetAnimation(u"iCloud");
      statusIcons[kCloudIconKey] = std::move(icon);
    }
  } else {
    statusIcons.erase(kCloudIconKey);
  }
}

// Answers whether anything changed. Equal values return early without invalidating, so a caller
// can pass the same heights repeatedly without causing new layouts.
bool RGUIDetailListItem::SetTextHeightOverrides(float title, float info) {
  if (title == fTitleTextHeight && info == fInfoTextHeight) return false;
  fTitleTextHeight = title;
  fInfoTextHeight = info;
  InvalidateAll(false);
  return true;
}

// Like the other show setters, this records the wish and invalidates but leaves the child's own
// visible flag alone; SetVisible combines the wish with the item's visibility.
void RGUIDetailListItem::SetShowCheckBox(bool on) {
  bShowCheckBox = on;
  InvalidateAll(false);
}

void RGUIDetailListItem::SetShowCheckBoxesOnTop(bool on) {
  bShowCheckBoxesOnTop = on;
  InvalidateAll(false);
}

void RGUIDetailListItem::SetShowImage(bool on) {
  bShowImage = on;
  InvalidateAll(false);
}

void RGUIDetailListItem::SetShowTitle(bool on) {
  bShowTitle = on;
  InvalidateAll(false);
}

void RGUIDetailListItem::SetShowInfo(bool on) {
  bShowInfo = on;
  InvalidateAll(false);
}

void RGUIDetailListItem::SetShowSubMenu(bool on) {
  bShowSubMenu = on;
  InvalidateAll(false);
}

// True when the longer side is more than twice the shorter, in either direction: 300 by 100 is
// wide, 200 by 100 is not, and 100 by 300 is. A side of zero answers false and avoids the
// division. The back shape is hidden for wide items.
bool RGUIDetailListItem::IsWide() const {
  const float lo = std::min(iWidth, iHeight);
  const float hi = std::max(iWidth, iHeight);
  return lo > 0 && hi / lo > 2.0f;
}

// Compares the diagonal in pixels with a limit that grows with the screen density: 1000 pixels at
// 150 dpi, 2000 at 300 dpi. At 150 dpi a size of 800 by 600 has a diagonal of exactly 1000 and
// counts as large.
bool RGUIDetailListItem::IsLargeScreenSize(float width, float height) {
  return std::sqrt(width * width + height * height) >= 1000.0f * GetDpiX() / 150.0f;
}

bool RGUIDetailListItem::HasTitle() const { return Alive(pTitle) && pTitle->HasText(); }

// Looks at the stored entries, not at the info label, so the answer does not depend on the label
// having been filled.
bool RGUIDetailListItem::HasInfoText() const {
  for (const RDetailItem& entry : vInfoTexts) {
    if (!entry.sText.empty()) return true;
  }
  return false;
}

bool RGUIDetailListItem::HasText() const { return HasTitle() || HasInfoText(); }

void RGUIDetailListItem::SetBackgroundColor(const RColorRGBA& colour) {
  cBackgroundColor = colour;
  if (pBackShape) {
    pBackShape->SetBackColor(colour);
    // The flag has to be worked out again here because it depends on the back colour that has just
    // changed.
    pBackShape->bFrameEqualsBack = pBackShape->cFrameColor == colour;
  }
  if (Alive(pTitle)) pTitle->SetBackgroundColor(colour);
  if (Alive(pInfo)) pInfo->SetBackgroundColor(colour);
  InvalidateAll(false);
}

RColorRGBA RGUIDetailListItem::GetBackgroundColor() const { return cBackgroundColor; }

// ---------------------------------------------------------------------------
// Commands and input.

bool RGUIDetailListItem::OnCommand(int id, RGUIControl* /*sender*/, void* /*data1*/,
                                   void* /*data2*/) {
  // Receives the results of the item's own picture loads. A finished load needs a new layout, a
  // failed one puts the failure icon in the picture's place, and other ids are left unhandled.
  if (id == kImageLoadedCommand) {
    InvalidateAll(false);
    return true;
  }
  if (id == kImageFailedCommand) {
    SetImage(kFailedIcon);
    return true;
  }
  return false;
}

bool RGUIDetailListItem::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                     bool fromParent) {
  if (event == nullptr) return false;
  // With more than one pointer down the gesture is not meant for a single item, so a press already
  // begun is cancelled and the event is left to others.
  if (event->iPointerCount > 1) {
    CancelPress();
    return false;
  }
  const RRectF own = ControlRectIn(*this, rect, scale);
  if (bVisible && InputHitsRect(own, event)) {
    // The sub-menu button and the check control get the event before the item, so pressing them
    // does not also count as a click on the tile. Hidden ones are skipped.
    for (RGUIControl* first :
         {static_cast<RGUIControl*>(pSubMenuButton), static_cast<RGUIControl*>(pCheck)}) {
      if (Alive(first) && first->bVisible && first->HandleInput(own, scale, event, true)) {
        return true;
      }
    }
  }
  return RGUIControl::HandleInput(own, scale, event, fromParent);
}

// Decides the layout from where the item sits: its parent is the container and its grandparent the
// list. An item outside a detail list answers false.
bool RGUIDetailListItem::InBlockLayout() const {
  const RGUIControl* container = parent;
  if (container == nullptr || container->parent == nullptr) return false;
  const RGUIControl* list = container->parent;
  if (!list->IsDetailList()) return false;
  // The block container is a plain panel; the list container a list view.
  return container->IsPanel() && !container->IsListView();
}

bool RGUIDetailListItem::OnPress(const RRectF& /*rect*/, float /*scale*/, float /*x*/,
                                 float /*y*/) {
  // Takes the press only as a tile; in the list layout it is left for the list view, which handles
  // the tap on a row.
  return InBlockLayout();
}

bool RGUIDetailListItem::OnClick(const RRectF& /*rect*/, float /*scale*/, float /*x*/,
                                 float /*y*/) {
  // A click command of 0 means that no one wants clicks, so nothing is sent and the click counts
  // as unhandled.
  if (!InBlockLayout() || iClickCommand == 0) return false;
  return RInput::SendMessageFrom(pReceiver, iClickCommand, this);
}

// ---------------------------------------------------------------------------
// Visibility, fading, language and skin.

void RGUIDetailListItem::SetVisible(bool bShow) {
  // A layout left waiting while hidden is due now.
  const bool shown = bShow && !bVisible;
  // The change from hidden to shown has to be worked out before this line overwrites the old
  // state.
  bVisible = bShow;
  // Each part is shown only if the item is shown and the part's own condition holds: its show
  // flag, for the info block also some text, for the indicator a code of 0 or more, and for the
  // back shape a size that is not wide.
  if (pBackShape) pBackShape->SetVisible(bShow && !IsWide());
  if (Alive(pCheck)) pCheck->SetVisible(bShow && bShowCheckBox);
  if (Alive(pImageView)) pImageView->SetVisible(bShow && bShowImage);
  if (Alive(pTitle)) pTitle->SetVisible(bShow && bShowTitle);
  if (Alive(pInfo)) pInfo->SetVisible(bShow && bShowInfo && pInfo->HasText());
  if (Alive(pSubMenuButton)) pSubMenuButton->SetVisible(bShow && bShowSubMenu);
  if (Alive(pBusy)) pBusy->SetVisible(bShow && pBusy->iProgress >= 0);
  Invalidate();
  if (shown) RequestTick();
}

// A hidden item still counts as shown as long as the fill of its back shape is being drawn.
bool RGUIDetailListItem::IsShown() const {
  return bVisible || (pBackShape && pBackShape->pathFill.IsDrawn());
}

void RGUIDetailListItem::SetFade(bool fade) {
  if (pBackShape) {
    pBackShape->pathFill.SetFade(fade);
    pBackShape->pathShadow.SetFade(fade);
    pBackShape->pathFrame.SetFade(fade);
    pBackShape->pathGlow.SetFade(fade);
  }
  if (bShowCheckBox && Alive(pCheck)) pCheck->SetFade(fade);
  if (Alive(pImageView)) pImageView->SetFade(fade);
  if (Alive(pTitle)) pTitle->SetFade(fade);
  if (Alive(pSubMenuButton)) pSubMenuButton->SetFade(fade);
}

void RGUIDetailListItem::OnLanguageChanged() {
  for (RGUIMenuItem& item : vSubMenuItems) {
    item.sText = RLang::GetInstance().Translate(item.sText);
  }
}

void RGUIDetailListItem::ApplySkin() {
  // Colours chosen by the owner or loaded from XML must survive a change of skin, so nothing at
  // all is applied to such an item.
  if (bOwnerColored || bLoadedFromXml) return;
  // The children take their own skin first; the title, info and icon colours set below would
  // otherwise be overwritten by it.
  ApplySkinToChildren();
  const RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA menu = skin.GetMenuColor();
  const RColorRGBA text = skin.GetTextColor();
  cBackgroundColor = menu;
  if (!pBackShape) pBackShape = std::make_unique<RGUIShape>();
  // Corner radius and frame thickness are scaled with the screen density only for items that use
  // DPI scaling; others get plain 10 and 4.
  pBackShape->SetTypeAndRadius(RGUIShape::kRoundRect, bUseDPI ? DpiScaleX(10) : 10.0f);
  pBackShape->fFrameThickness = bUseDPI ? DpiScaleX(4) : 4.0f;
  pBackShape->SetBackColor(menu);
  pBackShape->SetFrameColor(kGrey);
  // Uses the same condition as SetVisible, so a change of skin does not bring back the shape of a
  // hidden or wide item.
  pBackShape->SetVisible(bVisible && !IsWide());
  if (Alive(pTitle)) pTitle->SetTextColor(text);
  if (Alive(pInfo)) pInfo->SetTextColor(text);
  if (Alive(pSubMenuButton)) pSubMenuButton->SetIconColor(text);
  InvalidateAll(false);
}
