/*
 * Joins a tab bar and a page flipper into one view of the local files (page 0) and three cloud
 * drives (pages 1 to 3). BuildParts must run first; it makes the pages and tabs in the same order
 * and records in tabPages which page a tab id opens. A tab press arrives in OnCommand and turns
 * the flipper through ChooseTab. Whether a cloud page is offered depends on its mirror folder on
 * disk, which AddDrive creates and SyncDrivePages looks for. The parts are tested with
 * IsControlAlive before later use, since they may be gone by then.
 */
#include "library/RGUIFileListManager.h"

#include "foundation/RFile.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIPageFlipper.h"
#include "gui/widgets/RGUITabBar.h"
#include "library/RGUIAddCloudDialog.h"
#include "library/RGUICloudFileList.h"
#include "library/RGUILocalFileList.h"
#include "cloud/RCloudDriveBaseAPI.h"

namespace {

// Ties a service type to its tab id and to its folder name below the app data folder. Row i
// belongs to page i + 1 and to pCloudLists[i], and SyncDrivePages relies on rows 0 and 1 being
// Google Drive and DropBox, so the rows can't be reordered alone.
struct CloudPage {
  int serviceType;
  int tabId;
  const char16_t* mirrorFolder;
};

// Pages 1 to 3, in page order.
constexpr CloudPage kCloudPages[3] = {
    {RGUICloudFileList::kGoogleDrive, RGUIFileListManager::kGoogleDriveTab, u"GoogleDrive"},
    {RGUICloudFileList::kDropBox, RGUIFileListManager::kDropBoxTab, u"DropBox"},
    {RGUICloudFileList::kOneDrive, RGUIFileListManager::kOneDriveTab, u"OneDrive"},
};

// Only the folder on disk counts here; whether the user is signed in plays no part.
bool IsMirrorPresent(int page) {
  return RFile::IsFolder(RGUIFileListManager::MirrorFolderOf(page));
}

// A status that offers its service on the add-cloud tab.
bool IsServiceAvailable(const char16_t* key) {
  const std::u16string status = RSettings::GetString(u"App", u"Cloud", key, u"");
  return !status.empty() && status != u"off";
}

}  // namespace

RGUIFileListManager::RGUIFileListManager(bool bUseDPI) : RGUIControl(kType, bUseDPI) {}

// Page 2 gives the app data folder plus "/DropBox". The local page 0 has no mirror and gives an
// empty path, as does a page above 3.
std::u16string RGUIFileListManager::MirrorFolderOf(int page) {
  if (page < 1 || page > 3) return std::u16string();
  return RFile::GetAppDataFolder() + u"/" + kCloudPages[page - 1].mirrorFolder;
}

void RGUIFileListManager::BuildParts(RGUIVevoMapEditor* editor, RGUIVevoMapWizard* wizard,
                                     const std::u16string& folderName,
                                     const std::u16string& enumerationName, bool useDpi) {
  // A second call changes nothing, not even the stored editor and wizard.
  if (pFlipper != nullptr) return;
  pEditor = editor;
  pWizard = wizard;
  sEnumerationName = enumerationName;
  // Before any page is made: a page's first rebuild stores its root.
  for (const char16_t* group : {u"Local", u"GoogleDrive", u"DropBox", u"OneDrive"})
    lastPaths[group] = RSettings::GetString(u"App", group, u"LastActivePath", u"");
  fLastWidth = 0;
  fLastHeight = 0;

  pTabBar = new RGUITabBar(useDpi);
  pFlipper = new RGUIPageFlipper(useDpi);
  pFlipper->iChangeId = 0;
  pFlipper->pListener = nullptr;
  AddChild(pFlipper);

  pLocalList = new RGUILocalFileList(this, editor, wizard, folderName, enumerationName, useDpi);
  pFlipper->AddPage(pLocalList);
  // Tabs go in at the end of the bar in page order, because ShowPage and SyncDrivePages use the
  // page number as the tab's index.
  pTabBar->InsertItem(pLocalList->GetDriveIcon(), u"", kLocalTab, this, true, true, u"", u"", -1);
  tabPages[kLocalTab] = 0;

  const RColorRGBA dimmed = RGUIColorManager::GetInstance().GetColor(0).Darken(0.5f);
  for (int i = 0; i < 3; ++i) {
    auto* list = new RGUICloudFileList(kCloudPages[i].serviceType, this, editor, wizard, useDpi);
    pCloudLists[i] = list;
    pFlipper->AddPage(list);
    RGUIButton* tab = pTabBar->InsertItem(list->GetDriveIcon(), u"", kCloudPages[i].tabId, this,
                                          true, true, u"", u"", -1);
    if (tab != nullptr && tab->GetTextColor() != dimmed) tab->SetTextColor(dimmed);
    tabPages[kCloudPages[i].tabId] = i + 1;
  }

  RGUIButton* add = pTabBar->InsertItem(u"Icons/Colored/AddCloud", u"", kAddCloudTab, this, true,
                                        true, u"", u"", -1);
  const RColorRGBA black(0, 0, 0, 255);
  if (add != nullptr && add->GetTextColor() != black) add->SetTextColor(black);
  // After the flipper, so that it is drawn above the pages.
  AddChild(pTabBar);

  if (pFlipper->GetChildCount() > 0 && pFlipper->GetCurrentPageIndex() != 0)
    pFlipper->SetCurrentPage(0);
  pFlipper->Invalidate();
  ApplySkin();
}

// Gives 0 once the flipper is gone, so a test of a page number against it also keeps callers from
// using a dead flipper.
int RGUIFileListManager::PageCount() const {
  return pFlipper != nullptr && IsControlAlive(pFlipper) ? pFlipper->GetChildCount() : 0;
}

RGUIBaseFileList* RGUIFileListManager::GetCurrentPage() const {
  if (pFlipper == nullptr || !IsControlAlive(pFlipper)) return nullptr;
  return dynamic_cast<RGUIBaseFileList*>(pFlipper->GetCurrentPage());
}

// Null for page 0, which is the local list, for a page out of range and for a list no longer
// alive, so callers need only a null test.
RGUICloudFileList* RGUIFileListManager::GetCloudList(int page) const {
  if (page < 1 || page > 3) return nullptr;
  RGUICloudFileList* list = pCloudLists[page - 1];
  return list != nullptr && IsControlAlive(list, RGUICloudFileList::kType) ? list : nullptr;
}

RGUIVevoMapEditor* RGUIFileListManager::LiveEditor() const {
  // The cast passes the address on unchanged, so it holds only while RGUIControl sits at the very
  // start of the editor object.
  return pEditor != nullptr && IsControlAlive(reinterpret_cast<RGUIControl*>(pEditor)) ? pEditor
                                                                                         : nullptr;
}

// Cloud lists whose tab is hidden are asked to reload as well.
void RGUIFileListManager::RebuildAllLists() {
  if (pLocalList != nullptr && IsControlAlive(pLocalList)) pLocalList->RequestReload();
  for (int page = 1; page <= 3; ++page) {
    if (RGUICloudFileList* list = GetCloudList(page)) list->RequestReload();
  }
}

// The local list comes first and needs no session; a cloud list is added only when its client has
// a saved one. The pointers stay owned by the view and should not be kept.
std::vector<RGUIBaseFileList*> RGUIFileListManager::GetOtherSignedInLists(
    const RGUIBaseFileList* excluded) const {
  std::vector<RGUIBaseFileList*> lists;
  if (pLocalList != nullptr && IsControlAlive(pLocalList) && pLocalList != excluded)
    lists.push_back(pLocalList);
  for (int page = 1; page <= 3; ++page) {
    RGUICloudFileList* list = GetCloudList(page);
    if (list == nullptr || list == excluded) continue;
    const RCloudDriveBaseAPI* client = list->GetCloudClient();
    if (client != nullptr && client->HasSavedSession()) lists.push_back(list);
  }
  return lists;
}

// An unknown id is entered in the map with page 0, which is why the method can't be const; kNoTab
// gets its page this way. A known id keeps the page BuildParts gave it.
int RGUIFileListManager::PageForTab(int id) {
  // A command without a tab of its own lands on the local page.
  return tabPages.try_emplace(id, 0).first->second;
}

// Selects the tab even when the page is already current. Closing the add-cloud dialog relies on
// this to move the selection back from the add tab. Unlike ChooseTab, it does not store the page
// in the settings.
void RGUIFileListManager::ShowPage(int index) {
  if (pFlipper == nullptr || !IsControlAlive(pFlipper)) return;
  if (index >= 0 && index < PageCount() && index != pFlipper->GetCurrentPageIndex())
    pFlipper->SetCurrentPage(index);
  pFlipper->Invalidate();
  if (pTabBar != nullptr && IsControlAlive(pTabBar)) pTabBar->SelectItem(index);
}

void RGUIFileListManager::SelectPageForPath(const std::u16string& path) {
  if (pFlipper == nullptr || !IsControlAlive(pFlipper)) return;
  // Nothing names a page: the page shown stays.
  if (path.empty()) return;
  // Works on a copy in which the placeholder is replaced by the real app data folder; otherwise a
  // stored path would not match the start of a list's root path.
  std::u16string resolved = path;
  RStringUtils::ReplaceAll(resolved, u"___APPFOLDER_PLACEHOLDER___",
                           RFile::GetAppDataFolder().c_str());
  // Stays the answer when the path lies below no live cloud list's root; otherwise the first
  // matching page wins.
  int id = kLocalTab;
  for (int page = 1; page <= 3; ++page) {
    RGUICloudFileList* list = GetCloudList(page);
    if (list != nullptr && RStringUtils::StartsWith(resolved, list->GetLocalRootPath())) {
      id = kCloudPages[page - 1].tabId;
      break;
    }
  }
  const int page = PageForTab(id);
  if (page < PageCount()) pFlipper->SetCurrentPage(page);
}

// Brings tabs and pages in line with the mirror folders on disk. When each tab already has the
// right visibility, changed stays false and the bar is not laid out again.
void RGUIFileListManager::SyncDrivePages() {
  if (pTabBar == nullptr || !IsControlAlive(pTabBar)) return;
  bool changed = false;
  const auto showTab = [&](int index, bool show) {
    const RGUIMenuItem* record = pTabBar->GetItemRecord(index);
    if (record != nullptr && record->visible == show) return;
    pTabBar->SetItemVisible(index, show);
    changed = true;
  };
  // The bar lays its items out again only when asked to rebuild.
  struct Relayout {
    RGUITabBar* bar;
    // A reference, so the destructor sees the value at the time of leaving. Both returns below
    // thus lay the bar out at most once, after the last tab was set.
    const bool& changed;
    ~Relayout() {
      if (changed) bar->InvalidateAll(false);
    }
  } relayout{pTabBar, changed};
  showTab(0, true);
  int present = 0;
  bool missing[3] = {false, false, false};
  for (int page = 1; page <= 3; ++page) {
    const bool exists = IsMirrorPresent(page);
    missing[page - 1] = !exists;
    if (exists) ++present;
    showTab(page, exists);
    // The page is hidden along with its tab, and if it was the one on show, the view falls back to
    // the local page.
    if (PageCount() > page) {
      RGUIControl* shown = pFlipper->GetChild(page);
      if (shown != nullptr && shown->bVisible != exists) shown->SetVisible(exists);
      if (!exists && pFlipper->GetCurrentPageIndex() == page) ShowPage(0);
    }
  }
  // The local page counts as one: two mirrors give 3 and hide the add tab, while a single mirror
  // gives 2 and goes on to the test below.
  if (present + 1 >= 3) {
    showTab(kAddCloudTabIndex, false);
    return;
  }
  // Google Drive or DropBox must be switched on and still lack its folder; a missing OneDrive
  // folder alone does not bring up the add tab.
  const bool offered = (IsServiceAvailable(u"GoogleDrive_CloudStatus") && missing[0]) ||
                       (IsServiceAvailable(u"DropBox_CloudStatus") && missing[1]);
  showTab(kAddCloudTabIndex, offered);
}

void RGUIFileListManager::ChooseTab(int id) {
  const int page = PageForTab(id);
  if (pFlipper != nullptr && IsControlAlive(pFlipper) && page < PageCount())
    pFlipper->SetCurrentPage(page);
  // The page is stored and saved at each choice of a tab, even when the flipper was not turned.
  RSettings::SetUInt(u"App", u"UI", u"DrivePage", static_cast<uint32_t>(page));
  RSettings::Save();
}

void RGUIFileListManager::ShowAddCloudDialog() {
  auto* dialog = new RGUIAddCloudDialog(bUseDPI);
  // The parts must exist before the content height is asked for. The size is capped by the screen:
  // unscaled, a screen 320 wide gives a width of 270 and a left edge at 25.
  dialog->BuildParts();
  const float width = std::min(DpiScaleX(350), GetScreenWidth() - DpiScaleX(50));
  const float height = std::min(dialog->GetContentHeight(), GetScreenHeight() - DpiScaleY(50));
  dialog->SetSize(width, height);
  dialog->SetPosition((GetScreenWidth() - width) * 0.5f, (GetScreenHeight() - height) * 0.5f);
  dialog->SetVisible(true);
  // Both answers come back to OnCommand of this object: the choice with its payload for AddDrive,
  // the closing without use of any data.
  dialog->iChoiceId = kDriveChosen;
  dialog->iClosedId = kAddCloudClosed;
  dialog->pTarget = this;
  dialog->bShown = true;
}

void RGUIFileListManager::AddDrive(const void* payload) {
  if (payload == nullptr) return;
  // The payload must point to a 32-bit service type; a type not in kCloudPages leaves page at 0
  // and is ignored.
  const int type = *static_cast<const int32_t*>(payload);
  int page = 0;
  for (int i = 0; i < 3; ++i) {
    if (kCloudPages[i].serviceType == type) page = i + 1;
  }
  if (page == 0) return;
  // The folder has to exist before SyncDrivePages runs, since that is what makes the tab and page
  // visible; only then is the page turned to.
  RFile::CreateFolderTree(MirrorFolderOf(page));
  SyncDrivePages();
  ShowPage(page);
}

bool RGUIFileListManager::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  switch (id) {
    case kLocalTab:
    case kGoogleDriveTab:
    case kDropBoxTab:
    case kNoTab:
    case kOneDriveTab:
      ChooseTab(id);
      return true;
    case kAddCloudTab:
      ShowAddCloudDialog();
      return true;
    case kDriveChosen:
      AddDrive(data1);
      return true;
    case kAddCloudClosed:
      // Pressing the add tab turned no page, so this selects the tab of the page still on show.
      if (pFlipper != nullptr && IsControlAlive(pFlipper))
        ShowPage(pFlipper->GetCurrentPageIndex());
      return true;
    case kReload:
      AnswerRecovery(true);
      return true;
    case kDiscard:
      AnswerRecovery(false);
      return true;
    default:
      break;
  }
  (void)sender;
  (void)data2;
  return false;
}
