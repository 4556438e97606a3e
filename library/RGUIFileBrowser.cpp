/*
 * Lets the user walk the folders and pick an entry, then posts its path to whoever asked.
 * ShowFileBrowser makes or reuses the one shared dialog and passes the request to Open; after
 * that, OnCommand receives the buttons, menus and list rows. Moving to a folder is
 * SetCurrentFolder followed by ListFolder, in that order, since the listing reads sCurrentFolder.
 * The request lives in the ids, the target and its serial until Close clears them, so an answer is
 * posted before Close. The folder last picked from is kept per action id and goes to an XML file.
 */
#include "library/RGUIFileBrowser.h"

#include <vector>

#include "foundation/RAppLock.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "text/RGUIEditTextMultiline.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"

namespace {

constexpr char16_t kSep = u'/';
// The floating, centred action bar.
constexpr int kFloatingStyle = 1;
constexpr uint64_t kMessageMs = 5000;
// The mark in a row's hidden info by which ActivateItem tells folders from files.
constexpr char16_t kFolderInfo[] = u"IsFolder";
// Three characters long, which PathForSegment relies on when it cuts the tail off again.
constexpr char16_t kSegmentTail[] = u"  /";

// The shared browser; replaced once the old one is gone.
RGUIFileBrowser* g_shared = nullptr;

std::u16string Tr(const std::u16string& text) { return RLang::GetInstance().Translate(text); }

void ShowMessage(const std::u16string& english) {
  ShowActionBarMessage(Tr(english), kFloatingStyle, kMessageMs);
}

// A folder and a name with exactly one separator between them.
std::u16string Join(const std::u16string& folder, const std::u16string& name) {
  // "/" and "a" give "/a", "/a" and "b" give "/a/b"; without a folder the name stands alone.
  if (folder.empty()) return name;
  if (folder.back() == kSep) return folder + name;
  return folder + kSep + name;
}

// Without trailing separators, except for the root itself.
std::u16string WithoutTrailingSep(std::u16string path) {
  while (path.size() > 1 && (path.back() == u'/' || path.back() == u'\\')) path.pop_back();
  return path;
}

// The folders of a path: the root's empty name first, then each name
// ("/" gives one segment, "/a/b" three).
std::vector<std::u16string> Segments(const std::u16string& path) {
  std::vector<std::u16string> parts;
  RStringUtils::Split(path, u"/", parts, false);
  std::vector<std::u16string> segments;
  for (size_t i = 0; i < parts.size(); ++i) {
    // The first piece is kept though empty, as it stands for the root; later empty ones come from
    // doubled or trailing separators.
    if (i == 0 || !parts[i].empty()) segments.push_back(parts[i]);
  }
  return segments;
}

const char16_t* TextOf(void* data) { return static_cast<const char16_t*>(data); }

// A row's name is a read-only text that would keep a tap on it as its own
// click: a tap anywhere on the row is the row's.
void LetTapsThrough(RGUIDetailListItem* item) {
  if (item == nullptr) return;
  if (RGUIControl* title = item->GetTitleControl()) title->bEnabled = false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction.

RGUIFileBrowser::RGUIFileBrowser(bool bUseDPI) : RGUIDialogFrame(kType, bUseDPI, true) {
  BuildParts();
  LoadLastPaths();
}

RGUIFileBrowser::~RGUIFileBrowser() {
  SaveLastPaths();
  // A browser that is not the shared one must leave the pointer alone.
  if (g_shared == this) g_shared = nullptr;
}

RGUIControl* RGUIFileBrowser::Create(bool bUseDPI) { return new RGUIFileBrowser(bUseDPI); }

void RGUIFileBrowser::CopyFileBrowser(RGUIControl& target, const RGUIControl& source) {
  auto& to = static_cast<RGUIFileBrowser&>(target);
  const auto& from = static_cast<const RGUIFileBrowser&>(source);
  if (&to == &from) return;
  to.sprPanel = from.sprPanel;
  to.sprBackdrop = from.sprBackdrop;
  to.pTitle->SetText(from.sTitleText.c_str());
  to.sTitleText = from.sTitleText;
  // The request itself stays with the shared browser: a copy serves none.
  to.iSuccessId = from.iSuccessId;
  to.iCancelId = from.iCancelId;
  // The serial is not among the copied fields, and TargetIsAlive needs it to match before anything
  // is posted.
  to.pTarget = from.pTarget;
  to.iActionId = from.iActionId;
}


void RGUIFileBrowser::BuildParts() {
  sprPanel.SetAnimationGroup(u"GUI/Misc");
  sprPanel.SetAnimation(u"WhitePixel");
  LoadBackdrop();
  pTitle = new RGUIStaticText(bUseDPI);
  AddChild(pTitle);

  pPathPanel = new RGUIPanel(bUseDPI);
  pPathPanel->AddDropShadow();
  AddChild(pPathPanel);
  pBackButton = new RGUIButton(kBackId, this, nullptr, bUseDPI);
  pBackButton->SetCurrentResource(u"GUI/Buttons/Flat");
  pBackButton->SetIcon(u"Icons/Simple/64x64/ArrowLeft");
  pPathPanel->AddChild(pBackButton);
  pPathBar = new RGUIToolBar(bUseDPI);
  pPathPanel->AddChild(pPathBar);

  pItemList = new RGUIDetailList(kItemActivatedId, kItemCheckId, kPickKeepOpenId, kNewFolderId,
                                 this, nullptr, u"Icons/Simple/64x64/FolderAdd",
                                 u"Icons/Simple/64x64/Check", false, bUseDPI);
  pItemList->SetShowCheckBoxes(false);
  pItemList->SetShowSubMenus(false);
  pItemList->SetFixedLayoutType(RGUIDetailList::kListLayout);
  AddChild(pItemList);

  pCloseButton = new RGUIButton(kCloseId, this, nullptr, bUseDPI);
  pCloseButton->SetIcon(u"Icons/Simple/64x64/ThinX");
  AddChild(pCloseButton);

  pPlacesBar = new RGUIToolBar(bUseDPI);
  AddChild(pPlacesBar);
  SetPanel(&sprPanel);
  // The list comes first so that the others lie over it. The back button and the path bar are not
  // named because pPathPanel, their parent, is.
  SetDrawnParts({pItemList, pTitle, pPathPanel, pCloseButton, pPlacesBar});

  SetHidden(true);
  ApplySkin();
}

// ---------------------------------------------------------------------------
// The shared browser.

RGUIFileBrowser* RGUIFileBrowser::GetShared() {
  // The registry is asked before the pointer is followed, so a browser that has been deleted gives
  // null.
  if (g_shared == nullptr || !IsControlAlive(g_shared, kType)) return nullptr;
  return g_shared;
}

bool RGUIFileBrowser::IsOpen() {
  RGUIFileBrowser* browser = GetShared();
  // A closed browser can still exist while it fades out, so existing is not enough.
  return browser != nullptr && browser->bOpen;
}

// Always returns true. A call while a request is open replaces it, and the earlier target gets no
// answer.
bool ShowFileBrowser(int successId, int cancelId, RInput* target, const std::u16string& title,
                     const std::u16string& startFolder, const std::u16string& filter,
                     int actionId, int places, const std::u16string& rootFolder) {
  RGUIFileBrowser* browser = RGUIFileBrowser::GetShared();
  if (browser == nullptr) {
    browser = new RGUIFileBrowser(true);
    g_shared = browser;
  }
  browser->Open(successId, cancelId, target, title, startFolder, filter, actionId, places,
                rootFolder);
  return true;
}

// ---------------------------------------------------------------------------
// Requests.

void RGUIFileBrowser::Open(int successId, int cancelId, RInput* target,
                           const std::u16string& title, const std::u16string& startFolder,
                           const std::u16string& filterText, int actionId, int places,
                           const std::u16string& rootFolder) {
  sRootFolder = rootFolder;
  // Stored without its separator because ClampToRoot compares it with a trimmed path; "/" alone is
  // kept.
  if (sRootFolder.size() > 1 && (sRootFolder.back() == u'/' || sRootFolder.back() == u'\\')) {
    sRootFolder.pop_back();
  }
  RefreshTexts();
  iActionId = actionId;
  bOpen = true;
  // Read before ShowPlaces and SetCurrentFolder, which both use the drives.
  drives = RFile::GetLogicalDrives();
  sDesktopDrive = RFile::GetDesktopDrive();
  sCurrentDriveRoot = sDesktopDrive;
  if (places == kNoPlaces) {
    pPlacesBar->ClearItems();
  } else {
    ShowPlaces(places);
  }
  // " TXT|.Png" becomes "txt" and "png", the form ListFolder compares with. An empty filter lets
  // all files through.
  filter.clear();
  std::vector<std::u16string> pieces;
  RStringUtils::Split(filterText, u"|", pieces, false);
  for (std::u16string piece : pieces) {
    RStringUtils::Trim(piece);
    piece = RStringUtils::ToLower(piece);
    RStringUtils::RemoveChars(piece, u".");
    if (!piece.empty()) filter.insert(piece);
  }
  sTitleText = title;
  pTitle->SetText(sTitleText.c_str());
  iSuccessId = successId;
  iCancelId = cancelId;
  pTarget = target;
  uTargetSerial = RInput::GetRegisteredSerial(target);

  // iActionId has to be set by now, since ResolveStartFolder looks for the folder remembered under
  // it.
  SetCurrentFolder(ResolveStartFolder(startFolder), false);
  ListFolder();
  pItemList->SetShowSubMenus(false);

  const RRectF screen = GetSavedScreenRect(false);
  // Both sides use the vertical scale, so the browser is a square of 600 units unless the screen
  // is smaller.
  SetSize(std::min(DpiScaleY(600), screen.right - screen.left),
          std::min(DpiScaleY(600), screen.bottom - screen.top));
  SetVisible(true);
  AddToTopLayer(this);
  InvalidateAll(true);
  fLastScreenWidth = 0;
  fLastScreenHeight = 0;
}

// Clears the request, so later messages find no target to answer. It does nothing for a browser
// that is not the shared one. The remembered folders stay in actionFolders and are saved here.
void RGUIFileBrowser::Close() {
  if (GetShared() != this) return;
  SetVisible(false);
  bOpen = false;
  iActionId = 0;
  iSuccessId = 0;
  iCancelId = 0;
  pTarget = nullptr;
  uTargetSerial = 0;
  filter.clear();
  sTitleText.clear();
  pTitle->SetText(u"");
  SaveLastPaths();
  drives.clear();
  sDesktopDrive.clear();
  sCurrentDriveRoot.clear();
  fLastScreenWidth = 0;
  fLastScreenHeight = 0;
}

void RGUIFileBrowser::RefreshTexts() {
  pTitle->SetText(Tr(u"File Selection").c_str());
  pBackButton->SetText(u"");
  pCloseButton->SetText(u"");
}

// The folder remembered for the action wins over start, and the desktop serves when both are
// empty. A folder that does not exist is created; should that fail, ListFolder falls back to the
// desktop.
std::u16string RGUIFileBrowser::ResolveStartFolder(const std::u16string& start) const {
  std::u16string folder;
  if (iActionId != 0) {
    const auto it = actionFolders.find(iActionId);
    if (it != actionFolders.end()) folder = it->second;
  }
  if (folder.empty()) folder = start.empty() ? RFile::GetDesktopFolder() : start;
  folder = WithoutTrailingSep(folder);
  if (!RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
  return folder;
}

// ---------------------------------------------------------------------------
// Places and drives.

void RGUIFileBrowser::ShowPlaces(int flags) {
  pPlacesBar->ClearItems();
  struct Place {
    int kind;
    const char16_t* label;
    bool translated;
    const char16_t* icon;
  };
  // kind serves three times: as the bit in flags, as the argument of GetSpecialFolder and as the
  // offset from kPlaceBase, so Camera's button sends kPlaceBase + 8. The order of the rows is that
  // of the buttons.
  static constexpr Place kPlaces[] = {
      {64, u"Desktop", false, u"Icons/Simple/64x64/Desktop"},
      {1, u"Documents", true, u"Icons/Simple/64x64/File"},
      {4, u"Pictures", true, u"Icons/Simple/64x64/Picture1"},
      {8, u"Camera", true, u"Icons/Simple/64x64/Camera"},
      {16, u"Music", true, u"Icons/Simple/64x64/Music"},
      {32, u"Videos", true, u"Icons/Simple/64x64/Movie"},
      {2, u"Downloads", true, u"Icons/Simple/64x64/ArrowUp?FlipV=true"},
  };
  // The drive button is kind 0 and does not depend on flags.
  if (!drives.empty()) {
    pPlacesBar->InsertItem(u"Icons/Simple/64x64/HardDrive", Tr(u"Drive"), kPlaceBase, this, true,
                           true, u"", u"", -1);
  }
  for (const Place& place : kPlaces) {
    if (flags != kAllPlaces && (flags & place.kind) == 0) continue;
    if (RFile::GetSpecialFolder(place.kind).empty()) continue;
    pPlacesBar->InsertItem(place.icon, place.translated ? Tr(place.label) : place.label,
                           kPlaceBase + place.kind, this, true, true, u"", u"", -1);
  }
}

void RGUIFileBrowser::OpenPlace(int kind, RGUIControl* sender) {
  const std::u16string path = RFile::GetSpecialFolder(kind);
  if (!path.empty()) {
    if (!RFile::IsFolder(path)) RFile::CreateFolderTree(path);
    if (RFile::IsFolder(path)) {
      SetCurrentFolder(path, true);
      ListFolder();
    }
  }
  if (kind == 0 && !drives.empty()) ShowDriveMenu(sender);
}

void RGUIFileBrowser::ShowDriveMenu(RGUIControl* anchor) {
  auto* menu = new RGUIContextMenu(true);
  menu->SetTextHeight(bUseDPI ? DpiScaleY(20) : 20.0f);
  int index = 0;
  // Entries are numbered in the map's order, and OpenDrive counts through the same map, so drives
  // must not change while the menu is up.
  for (const auto& [name, root] : drives) menu->AddItem(u"", name, kDriveBase + index++, this, true);
  pDriveMenu = menu;
  menu->Show(anchor != nullptr && IsControlAlive(anchor) ? anchor : pPlacesBar, false);
}

void RGUIFileBrowser::OpenDrive() {
  // The menu lists the drives in key order, so its command names the drive.
  if (pDriveMenu != nullptr && IsControlAlive(pDriveMenu, RGUIContextMenu::kType)) {
    const int index = pDriveMenu->GetClickedItem();
    int i = 0;
    for (const auto& [name, root] : drives) {
      if (i++ == index) {
        SetCurrentFolder(root, true);
        break;
      }
    }
  }
  // Runs without a match too, which just reads the current folder again.
  ListFolder();
}

// ---------------------------------------------------------------------------
// The current folder.

std::u16string RGUIFileBrowser::ClampToRoot(const std::u16string& path) const {
  if (sRootFolder.empty()) return path;
  // A folder inside is one below the root's separator: "/a" holds "/a/b",
  // not "/ab".
  if (WithoutTrailingSep(path) == sRootFolder || RFile::IsInsideFolder(path, sRootFolder)) {
    return path;
  }
  ShowAlertWithButton(Tr(u"Must be a folder inside") + u": " + sRootFolder, Tr(u"OK"), 0,
                      nullptr, u"", RColorRGBA(255, 255, 255, 255));
  return sRootFolder;
}

// Sets the folder and rebuilds the path bar but lists nothing; the caller does that next. A path
// outside the root folder is replaced by the root.
void RGUIFileBrowser::SetCurrentFolder(const std::u16string& path, bool scrollToEnd) {
  sCurrentFolder = WithoutTrailingSep(ClampToRoot(path));
  // The first drive whose root begins the path is kept, for PathForSegment to build on.
  sCurrentDriveRoot.clear();
  for (const auto& [name, root] : drives) {
    if (RStringUtils::StartsWith(sCurrentFolder, root)) {
      sCurrentDriveRoot = root;
      break;
    }
  }
  pPathBar->ClearItems();
  const std::vector<std::u16string> segments = Segments(sCurrentFolder);
  size_t hiddenCount = 0;
  if (!sRootFolder.empty()) {
    const std::vector<std::u16string> rootSegments = Segments(sRootFolder);
    // For the root "/a/b" the segments are "", "a" and "b", so 2 are hidden and "b" is the first
    // button shown. Hidden buttons stay in the bar, so a button's index is still its segment's.
    hiddenCount = rootSegments.empty() ? 0 : rootSegments.size() - 1;
  }
  const RColorRGBA textColour = RGUIColorManager::GetInstance().GetColor(7);
  for (size_t i = 0; i < segments.size(); ++i) {
    const bool last = i + 1 == segments.size();
    std::u16string label = segments[i];
    if (i == 0 && label.empty()) {
      // The root: the separator alone, also when it is the whole path.
      label = std::u16string(1, kSep);
    } else if (!last) {
      // The tail follows every name but the last; PathForSegment takes it off again.
      label += kSegmentTail;
    }
    RGUIButton* button = pPathBar->InsertItem(u"", label, kSegmentBase + static_cast<int>(i),
                                              this, true, true, u"", u"", -1);
    if (button != nullptr) {
      button->SetTextColor(textColour);
      button->SetCurrentResource(u"GUI/Buttons/FlatWhite");
    }
    if (i < hiddenCount) pPathBar->SetItemVisible(static_cast<int>(i), false);
  }
  for (int i = 0; i < pPathBar->GetItemCount(); ++i) {
    if (RGUIButton* button = pPathBar->GetButton(i)) button->SetToggled(false);
  }
  pPathBar->SetTextHeight(ScaleY(20));
  if (scrollToEnd) {
    pPathBar->Update();
    pPathBar->SetScrollPositionImmediate(5000000, 0);
  } else {
    pPathBar->ScrollToTopLeft();
  }
  InvalidateAll(false);
}

// Builds the path of button k from the labels. With drive root "/" and labels "/", "a  /" and "b",
// k = 1 gives "/a" and k = 2 gives "/a/b"; k = 0 is the drive root itself. The loop starts at 1
// because that root is already in path.
std::u16string RGUIFileBrowser::PathForSegment(int k) const {
  if (k < 0 || k >= pPathBar->GetItemCount()) return std::u16string();
  std::u16string path = sCurrentDriveRoot;
  for (int i = 1; i <= k; ++i) {
    const RGUIMenuItem* record = pPathBar->GetItemRecord(i);
    if (record == nullptr) return std::u16string();
    std::u16string name = record->sText;
    if (RStringUtils::EndsWith(name, kSegmentTail)) {
      name.resize(name.size() - 3);
    } else if (!name.empty() && name.back() == kSep) {
      name.pop_back();
    }
    path = Join(path, name);
  }
  return ClampToRoot(path);
}

// The address alone cannot tell the receiver that asked from a new one made at the same place; the
// serial taken in Open can.
bool RGUIFileBrowser::TargetIsAlive() const {
  return pTarget != nullptr && uTargetSerial != 0 &&
         RInput::GetRegisteredSerial(pTarget) == uTargetSerial;
}

bool RGUIFileBrowser::HasParentFolder() const {
  // Only the root has no folder above it (its path bar is one button).
  return pPathBar->GetItemCount() >= 2;
}

void RGUIFileBrowser::ListFolder() {
  // The folder may have gone since it was set, or could not be created in ResolveStartFolder.
  if (!RFile::IsFolder(sCurrentFolder)) SetCurrentFolder(RFile::GetDesktopFolder(), true);
  pItemList->RemoveAllItems();
  std::vector<std::u16string> names;
  std::vector<bool> isFolder;
  RFile::ListFolder(sCurrentFolder, names, false, true, true, nullptr, &isFolder, true);
  // Two sets put folders before files, and each kind in name order, as the rows are added.
  std::set<std::u16string> folders, files;
  for (size_t i = 0; i < names.size() && i < isFolder.size(); ++i) {
    (isFolder[i] ? folders : files).insert(names[i]);
  }
  for (const std::u16string& name : folders) {
    uint32_t fileCount = 0, folderCount = 0;
    // The counts only choose between the full and the empty folder icon.
    RFile::CountFolderEntries(Join(sCurrentFolder, name), fileCount, folderCount, false, u"");
    LetTapsThrough(pItemList->AddSimpleItem(fileCount != 0 || folderCount != 0
                                                ? u"Icons/Colored/FolderLoaded?Diffuse=0xFFFFFFFF"
                                                : u"Icons/Colored/FolderEmpty?Diffuse=0xFFFFFFFF",
                                            name, kFolderInfo));
  }
  for (const std::u16string& name : files) {
    // Folders are listed whatever the filter, so they can be entered. A file without an extension
    // fails a set filter, as Open puts no empty piece in it.
    if (!filter.empty()) {
      std::u16string extension = RStringUtils::ToLower(RFile::GetExtension(name));
      RStringUtils::Trim(extension);
      if (filter.count(extension) == 0) continue;
    }
    LetTapsThrough(pItemList->AddSimpleItem(u"Icons/Simple/64x64/File?Diffuse=0xFF646464", name, u""));
  }
  pItemList->SortItems(-1);
  InvalidateAll(false);
}

// ---------------------------------------------------------------------------
// Picking and new folders.

void RGUIFileBrowser::ActivateItem(RGUIControl* sender, bool close) {
  // The row may have gone between its message and now, so it is looked up before the cast.
  if (sender == nullptr || !IsControlAlive(sender) || !sender->IsDetailListItem()) return;
  auto* item = static_cast<RGUIDetailListItem*>(sender);
  const std::u16string title = item->GetTitle();
  // With close, a folder is entered; without it, the folder itself is the pick and its path is
  // posted like a file's.
  if (close && item->GetHiddenInfo() == kFolderInfo) {
    SetCurrentFolder(Join(sCurrentFolder, title), true);
    ListFolder();
    return;
  }
  const std::u16string path = Join(sCurrentFolder, title);
  // Remembers the folder the pick lies in, not the pick, as the next start for this action.
  if (iActionId != 0) actionFolders[iActionId] = sCurrentFolder;
  if (iSuccessId != 0 && TargetIsAlive()) {
    RInput::PostMessageFromStr(pTarget, iSuccessId, item, path);
  }
  if (close) Close();
}

// The dialog answers later through OnCommand: kCreateFolderId brings the typed name in data1.
void RGUIFileBrowser::AskForNewFolder() {
  auto* dialog = new RGUIInputDialog(true);
  const RColorRGBA text = RGUIColorManager::GetInstance().GetTextColor();
  dialog->SetupField(0, Tr(u"Folder Name"), u"", u"", u"<>:\"/\\|?*\b\r\n\t", false, text);
  dialog->Show(0, Tr(u"Create New Folder"), kCreateFolderId, kCreateCancelledId, this,
               Tr(u"Create"), Tr(u"Cancel"), 0, u"Next");
}

void RGUIFileBrowser::CreateNewFolder(const std::u16string& name) {
  if (name.empty()) {
    ShowMessage(u"Please enter a folder name");
    return;
  }
  const std::u16string path = Join(sCurrentFolder, name);
  if (RFile::IsFolder(path)) {
    ShowMessage(u"The folder already exists");
    return;
  }
  // Success is believed only once the folder is found on disk.
  if (!RFile::CreateFolder(path) || !RFile::IsFolder(path)) {
    ShowMessage(u"Failed to create folder");
    return;
  }
  // The new folder appears in the list but is not entered.
  ListFolder();
}

// ---------------------------------------------------------------------------
// Commands.

bool RGUIFileBrowser::OnCommand(int id, RGUIControl* sender, void* data1, void* /*data2*/) {
  // The ranges are tested from the highest base down, as the tests have no upper end: a segment id
  // would also pass the two below.
  if (id >= kSegmentBase) {
    SetCurrentFolder(PathForSegment(id - kSegmentBase), true);
    ListFolder();
    return true;
  }
  if (id >= kDriveBase) {
    OpenDrive();
    return true;
  }
  if (id >= kPlaceBase) {
    OpenPlace(id - kPlaceBase, sender);
    InvalidateAll(false);
    return true;
  }
  switch (id) {
    case kBackId: {
      // For "/a" this can be empty, which the test below turns into "/"; when the current folder
      // is "/" itself, an empty parent stays empty and nothing happens.
      std::u16string parent = RFile::GetFolderPath(sCurrentFolder);
      // The folders just below the root have the root as parent.
      if (parent.empty() && sCurrentFolder.size() > 1 && sCurrentFolder[0] == kSep) {
        parent = std::u16string(1, kSep);
      }
      if (!parent.empty()) {
        SetCurrentFolder(parent, true);
        ListFolder();
      }
      return true;
    }
    case kCloseId:
      // Posted first, because Close clears the id and the target.
      if (iCancelId != 0 && TargetIsAlive()) RInput::PostMessageFrom(pTarget, iCancelId, sender);
      Close();
      return true;
    case kItemActivatedId:
      ActivateItem(sender, true);
      return true;
    case kPickKeepOpenId:
      ActivateItem(sender, false);
      return true;
    case kNewFolderId:
      AskForNewFolder();
      return true;
    case kCreateFolderId: {
      const char16_t* name = TextOf(data1);
      // A null text counts as an empty name, which CreateNewFolder answers with a message.
      CreateNewFolder(name != nullptr ? std::u16string(name) : std::u16string());
      return true;
    }
    case kCreateCancelledId:
      InvalidateAll(false);
      return true;
    case 111:
    case 201:
      return true;
    case kHomeId:
      SetCurrentFolder(sHomePath, true);
      ListFolder();
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// "FileBrowser.xml".

std::u16string RGUIFileBrowser::LastPathsFile() {
  return RFile::GetAppDataFolder() + u"/AppSettings/FileBrowser.xml";
}

void RGUIFileBrowser::LoadLastPaths() {
  actionFolders.clear();
  const std::u16string file = LastPathsFile();
  if (!RFile::FileExists(file)) return;
  RXMLDocument doc;
  if (!doc.LoadFile(file)) return;
  const RXMLTag& root = doc.GetRoot();
  for (uint32_t i = 0; i < root.GetChildCount(); ++i) {
    const RXMLTag* tag = root.GetChildAt(i);
    if (tag == nullptr || tag->GetName() != u"Action") continue;
    const int action = tag->GetAttributeInt(u"ActionID", 0);
    const std::u16string* path = tag->GetAttribute(u"Path");
    // Entries whose folder no longer exists are dropped, so a remembered start was there when
    // loaded.
    if (action <= 0 || path == nullptr || path->empty() || !RFile::IsFolder(*path)) continue;
    actionFolders[action] = *path;
  }
}

// Writes the whole map anew. With nothing to write it returns false and leaves an existing file as
// it is.
bool RGUIFileBrowser::SaveLastPaths() const {
  RXMLDocument doc;
  RXMLTag& root = doc.GetRoot();
  root.SetName(u"ActionsAndPaths");
  int written = 0;
  for (const auto& [action, path] : actionFolders) {
    if (action == 0) continue;
    RXMLTag* tag = root.AddNewChild(u"Action");
    if (tag == nullptr) continue;
    tag->SetAttributeInt(u"ActionID", action);
    tag->SetAttribute(u"Path", path);
    ++written;
  }
  if (written == 0) return false;
  const std::u16string file = LastPathsFile();
  if (!RFile::FileExists(file)) RFile::CreateParentFolder(file);
  return doc.SaveFile(file);
}
