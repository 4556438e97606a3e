// The rows of the shown mirror folder: the rebuild, one row per path, the
// details results, navigation and the breadcrumb, pressing a row, and the
// item and recover menus.
#include <memory>

#include "cloud/RCloudDriveBaseAPI.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "gui/content/RDetailListItemInfo.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUICloudFileList.h"
#include "library/RGUIFileListManager.h"
#include "library/RLibraryPaths.h"
#include "library/RMapDetails.h"
#include "library/RMapDetailsPool.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

using namespace RLibraryPaths;

namespace {
// Type numbers that the registry compares before a manager or button pointer is used.
constexpr int kManagerType = 79;
constexpr int kButtonType = 3;
constexpr int64_t kDaySeconds = 86400;
// Counts for the "Days Left" figure in the recover menu; PurgeTrashTask decides by kTrashRetention
// when an entry is deleted.
constexpr int64_t kRecoverDays = 90;
constexpr char16_t kExportFoldersMessage[] =
    u"You can't export folders. Select files or go into the folder to export its files.";

std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text); }

// Null for a row that has been removed or is of another type, so callers can pass on pointers kept
// since before a rebuild.
RGUIDetailListItem* AsLiveItem(RGUIControl* control) {
  if (control == nullptr || !IsControlAlive(control, RGUIDetailListItem::kType)) return nullptr;
  return static_cast<RGUIDetailListItem*>(control);
}

// Trimmed first, so that a line break or spaces around the number in a marker file do not disturb
// the reading.
int64_t WStringToInt64(const std::u16string& text) {
  std::u16string trimmed = text;
  RStringUtils::Trim(trimmed);
  return RStringUtils::ToInt64A(RStringUtils::ToUTF8(trimmed));
}
}  // namespace

// ---------------------------------------------------------------------------
// The rebuild.

void RGUICloudFileList::LoadListSettings() {
  // Brings the rows in line with the current folder: it gets the entries, reuses or makes a row
  // for each, removes the others and sorts. A return before the end leaves the reload flags as
  // they are, because they are cleared after a complete rebuild.
  if (pClient == nullptr) return;
  const std::u16string service = pClient->GetServiceFolderName();
  iSortBy.store(RSettings::GetInt(u"App", service, u"iSortBy", kSortModified));
  const uint64_t mainThread = RDevice::GetMainThreadId();
  // Rows may be touched on the main thread only. Another thread leaves a request and returns; a
  // thread id of 0 is taken as unknown, and the rebuild goes ahead.
  if (mainThread != 0 && RDevice::GetCurrentThreadId() != mainThread) {
    bReloadRequested.store(true);
    return;
  }
  const std::u16string root = pClient->GetLocalAppFolder();
  const std::u16string folder = sCurrentFolder.empty() ? root : root + u"/" + sCurrentFolder;
  std::map<std::u16string, bool> entries;
  // The client's own listing is used once its enumeration is complete. Before that, or while it
  // runs, the list shows what the mirror folder holds on disk.
  if (pClient->IsEnumerated() && !pClient->IsEnumerating()) {
    std::u16string error;
    // On failure the rows on screen are left as they were and the error is shown.
    if (!pClient->ListFolderEntries(sCurrentFolder, entries, error, true, false)) {
      SetPendingAlert(error, u"", 0, u"", 0, u"", kAlertColour);
      return;
    }
  } else {
    RFile::ListFolderToMap(folder, entries, false, true, true);
  }
  // The rows of paths still listed are kept with their details: a rebuild
  // makes only the rows of new paths and removes those of paths gone.
  const bool liveList = pDetailList != nullptr && IsControlAlive(pDetailList);
  // A change of folder or a lost list starts from nothing. detailsAsked must go with the rows, or
  // MakeItem would take new rows for ones that already have their details.
  if (sCurrentFolder != sFolderAtRebuild || !liveList) {
    // Reads of another folder's rows are of no use now.
    RMapDetailsPool::GetInstance().CancelFor(this);
    detailsAsked.clear();
    mapColours.clear();
    if (liveList) pDetailList->RemoveAllItems();
  }
  sFolderAtRebuild = sCurrentFolder;
  // Has to come before the entries are added: MakeItem looks up kept rows through FindRow.
  IndexShownRows();
  // While this is set, MakeItem leaves out its button update, which would otherwise run once for
  // every row.
  bRebuilding = true;
  const bool listed = AddFolderEntries(entries);
  bRebuilding = false;
  // If the entries could not be added, the rows and everything remembered about them are dropped
  // together, so that no stale path points to a removed row.
  if (!listed) {
    if (liveList) pDetailList->RemoveAllItems();
    rowsByPath.clear();
    detailsAsked.clear();
    mapColours.clear();
    return;
  }
  // Rows of vanished paths go before the sort, so it works on the final set.
  RemoveRowsNotInUse();
  if (liveList) pDetailList->SortItems(iSortBy.load());
  SaveLastActivePath(folder);
  BuildBreadcrumb();
  UpdateNewMapButton();
  bInitialised.store(true);
  // The language is noted with the finished rows, because their texts were translated while they
  // were made.
  sLanguageAtRebuild = RLang::GetInstance().GetCurrentCode();
  bReloadRequested.store(false);
  bReloadRequest.store(false);
  ShowFolderConflict();
  // In the skin of the last rebuild only the new breadcrumb bar needs it:
  // new rows took the skin when made and kept rows have theirs. A skin
  // switched since is applied whole.
  if (RGUIColorManager::GetInstance().GetCurrentSkin().name != sSkinAtRebuild)
    ApplySkin();
  else
    ApplySkinToBar(true);
}

void RGUICloudFileList::BuildBreadcrumb() {
  if (pDetailList == nullptr || !IsControlAlive(pDetailList)) return;
  // The root has no parent to go back to, so its bar is removed; any other folder gets a new bar
  // built from its path.
  if (sCurrentFolder.empty()) {
    pDetailList->RemoveToolBar();
    return;
  }
  pDetailList->SetToolBar(MakeBreadcrumbBar(sCurrentFolder, kCrumbBack, kCrumbBase));
}

// ---------------------------------------------------------------------------
// Rows.

RGUIDetailListItem* RGUICloudFileList::MakeItem(const std::u16string& path, bool isFolder) {
  // Makes or refreshes the row of one path. There are three cases: a folder with its counts, a map
  // on disk whose details are read in the background, and a map not on disk, which is requested
  // for download.
  if (pClient == nullptr || pDetailList == nullptr || !IsControlAlive(pDetailList)) return nullptr;
  const std::u16string cloudPath = ToCloudPath(path);
  // An existing row is refilled instead of replaced, so pointers to it stay valid.
  RGUIDetailListItem* item = FindRow(path);
  if (isFolder) {
    // A folder known from the cloud listing may not exist in the mirror yet; it is created so that
    // it can be counted and entered.
    if (!RFile::IsFolder(path)) RFile::CreateFolderTree(path);
    const uint32_t files = RFile::CountFiles(path);
    const uint32_t folders = RFile::CountSubfolders(path);
    const RColorRGBA infoColour = SkinTextDim();
    std::vector<RDetailItem> info = {
        RDetailItem(Tr(u"Files") + u": " + RStringUtils::Int64ToString(files), u"", infoColour),
        RDetailItem(Tr(u"Folders") + u": " + RStringUtils::Int64ToString(folders), u"",
                    infoColour)};
    RDetailListItemInfo record;
    // One file or one subfolder is enough for the loaded picture; the empty one needs both counts
    // to be 0.
    record.sImage = files != 0 || folders != 0 ? u"Icons/Colored/FolderLoaded?Diffuse=0xFFFFFFFF"
                                               : u"Icons/Colored/FolderEmpty?Diffuse=0xFFFFFFFF";
    record.sTitle = LastComponent(path);
    record.sHiddenInfo = path;
    // The record only points to the local vector, which must live until SetItemContent or AddItem
    // below has returned.
    record.pInfoTexts = &info;
    item = item != nullptr ? pDetailList->SetItemContent(item, record) : pDetailList->AddItem(record);
  } else if (const int64_t modified = RFile::GetModifiedTime(path);
             modified != 0 || RFile::FileExists(path)) {
    // A kept row whose map is as it was when its details were asked for
    // shows them, or soon will: nothing is read again.
    const bool kept = item != nullptr;
    const auto asked = kept ? detailsAsked.find(path) : detailsAsked.end();
    // The stored time is that of the file when its details were asked for. With 1000 stored, a
    // file still at 1000 is skipped and one now at 1200 is read again.
    const bool current = asked != detailsAsked.end() && asked->second == modified;
    // The row appears at once with its name; picture and details are filled in later by
    // ApplyDetailsResult.
    if (item == nullptr) item = pDetailList->AddSimpleItem(u"", BaseNameOf(path), path);
    if (item != nullptr && !current) {
      RMapDetailsTask task;
      task.list = this;
      task.resultCommand = kItemAdded;
      task.mapPath = path;
      task.fileToRead = path;
      // The row's address and the time in microseconds make the folder name differ between reads,
      // so two reads of the same map do not write into one folder.
      task.workFolder = pClient->GetPreviewsFolder() + u"/" + cloudPath + u"_" +
                        RStringUtils::Int64ToString(reinterpret_cast<uintptr_t>(item)) + u"_" +
                        RStringUtils::Int64ToString(RTime::GetMicroseconds());
      task.row = item;
      task.title = BaseNameOf(path);
      task.extension = Lower(ExtensionOf(path));
      RMapDetailsPool::GetInstance().Submit(task, pDetailList->GetItemCount());
      // Noted when the read is submitted, not when it ends: a rebuild in between must not queue
      // the same read again.
      detailsAsked[path] = modified;
    }
  } else {
    RDetailListItemInfo record;
    record.sTitle = BaseNameOf(path);
    record.sHiddenInfo = path;
    item = item != nullptr ? pDetailList->SetItemContent(item, record) : pDetailList->AddItem(record);
    // The row shows just the name until the download has brought the file into the mirror.
    AddDownloadRequest({cloudPath, true, false});
  }
  if (item == nullptr) return nullptr;
  // Ties the row to its path, so that the next FindRow for this path returns it and no second row
  // is made.
  KeepRow(path, item);
  const RColorRGBA accent = RGUIColorManager::GetInstance().GetColor(3);
  item->SetStatusColor(accent, 150, RGUIColorManager::GetInstance().GetTextColor());
  if (!isFolder) SetItemStatus(cloudPath);
  if (!item->bVisible) item->SetVisible(true);
  // A rebuild updates the button once, after its rows.
  if (!bRebuilding) UpdateNewMapButton();
  return item;
}

RGUIControl* RGUICloudFileList::AddOrRefreshItem(const std::u16string& path) {
  if (pClient == nullptr || path.empty()) return nullptr;
  // Before the first rebuild there are no rows to add to. The path is remembered and a reload
  // requested; the caller gets null.
  if (!IsInitialised()) {
    sPendingPath = path;
    bReloadRequested.store(true);
    return nullptr;
  }
  const std::u16string shown = GetCurrentFullPath();
  const std::u16string folder = FolderOf(path);
  if (folder == shown) {
    const bool isFolder = RFile::IsFolder(path);
    return MakeItem(path, isFolder);
  }
  // A change one level down refreshes the folder's row, whose file counts may have changed. With
  // "Work" shown, "Work/A/Plan.nodl" refreshes and returns the row of "Work/A", while
  // "Work/A/B/Plan.nodl" gives null. The recursion ends after one step, as the folder's parent is
  // the shown one.
  if (FolderOf(folder) == shown) return AddOrRefreshItem(folder);
  return nullptr;
}

// Takes over the result, which is freed on return, and puts its texts and picture into the row.
void RGUICloudFileList::ApplyDetailsResult(std::unique_ptr<RMapDetailsResult> result) {
  if (!result || pDetailList == nullptr || !IsControlAlive(pDetailList)) return;
  RGUIDetailListItem* item = AsLiveItem(result->row);
  // A live row is not enough: its address may belong to a new row by now, or the row may show
  // another map. The path must match as well.
  if (item == nullptr || item->GetHiddenInfo() != result->mapPath) {
    // The row went (a rebuild): its path's row of the shown folder takes
    // the details; a path not shown changes nothing.
    item = nullptr;
    if (FolderOf(result->mapPath) == GetCurrentFullPath()) {
      item = FindRow(result->mapPath);
      // No row is made for a map deleted while its details were being read.
      if (item == nullptr && RFile::FileExists(result->mapPath)) {
        item = pDetailList->AddSimpleItem(u"", result->title, result->mapPath);
        if (item != nullptr) KeepRow(result->mapPath, item);
      }
    }
    if (item == nullptr) return;
  }
  RDetailListItemInfo info;
  info.sTitle = result->title;
  // Points into the result, which lives until the end of this function and so through the
  // SetItemContent call.
  info.pInfoTexts = &result->entries;
  info.sHiddenInfo = result->mapPath;
  info.iTime = result->fileTime;
  pDetailList->SetItemContent(item, info);
  // A map whose picture could not be made, or is gone again, gets the caution icon.
  if (!result->picture.empty() && RFile::FileExists(result->picture))
    item->SetImageDeferred(result->picture);
  else
    item->SetImage(u"Icons/Colored/CautionGrey?Diffuse=0xFFFFFFFF");
  ShowMapColour(item, result->mapPath, result->background);
  SetItemStatus(ToCloudPath(result->mapPath));
}

// ---------------------------------------------------------------------------
// Navigation and pressing rows.

void RGUICloudFileList::NavigateTo(const std::u16string& path, bool force) {
  if (pClient == nullptr) return;
  const std::u16string old = sCurrentFolder;
  // The path of a map leads to the folder that holds it, so callers can pass either kind.
  const std::u16string folder = RFile::IsFolder(path) ? path : FolderOf(path);
  sCurrentFolder = ToCloudPath(folder);
  const std::u16string root = pClient->GetLocalAppFolder();
  // Only folders of this mirror are shown; anything else is the root.
  if (!StartsWith(folder, root) || !RFile::IsFolder(JoinRelative(root, sCurrentFolder)))
    sCurrentFolder.clear();
  // The same folder is not rebuilt again unless forced or the list has not been loaded yet.
  if (force || sCurrentFolder != old || !IsInitialised()) LoadListSettings();
  // Comes after the rebuild, which saves the folder as the last active path; the path given here,
  // possibly a map, replaces it.
  SaveLastActivePath(path);
}

void RGUICloudFileList::OnItemPressed(RGUIControl* control, bool view, bool variant) {
  // Presses that reach the list while the editor is shown are ignored.
  if (EditorAlive() && pEditor->IsShown()) return;
  RGUIDetailListItem* item = AsLiveItem(control);
  if (item == nullptr) return;
  const std::u16string path = item->GetHiddenInfo();
  if (bDeleteMode.load()) {
    item->ToggleChecked();
    return;
  }
  if (bExportMode.load()) {
    // A folder cannot be checked for export, but one that is already checked can be unchecked, as
    // EnterSelection checks whatever row it is given.
    if (RFile::IsFolder(path) && !item->IsChecked())
      ShowActionBarMessage(kExportFoldersMessage, 0, 5000);
    else
      item->ToggleChecked();
    return;
  }
  EndSelectionModes();
  if (RFile::IsFolder(path)) {
    NavigateTo(path, true);
    return;
  }
  // The opening is queued as a request, so the press returns without loading the map.
  AddOpenRequest({path, view, variant});
}

// ---------------------------------------------------------------------------
// Menus.

void RGUICloudFileList::ShowItemMenu(RGUIControl* control) {
  RGUIDetailListItem* item = AsLiveItem(control);
  if (item == nullptr) return;
  RGUIButton* anchor = item->GetSubMenuButton();
  // The menu is placed at the row's own button, so without a live one there is no menu.
  if (anchor == nullptr || !IsControlAlive(anchor, kButtonType)) return;
  const bool folder = RFile::IsFolder(item->GetHiddenInfo());
  auto* menu = new RGUIContextMenu(bUseDPI);
  // Each entry sends its id to this page as a command.
  const auto add = [&](const char16_t* label, int id, const std::u16string& icon) {
    menu->AddItem(icon, u" " + Tr(label), id, this, true);
  };
  if (folder) {
    add(u"Open", kFolderOpen, u"Icons/Simple/64x64/Folder");
    add(u"Rename", kFolderRename, u"Icons/Simple/64x64/Text");
    add(u"Move", kFolderMove, u"Icons/Simple/64x64/Move");
    add(u"Delete", kFolderDelete, u"Icons/Simple/64x64/X");
  } else {
    add(u"Edit", kMapEdit, u"Icons/Simple/64x64/Pencil2");
    add(u"View", kMapView, u"Icons/Simple/64x64/Search");
    add(u"Share", kMapShare, u"Icons/Simple/64x64/Share");
    add(u"Rename", kMapRename, u"Icons/Simple/64x64/Text");
    add(u"Move", kMapMove, u"Icons/Simple/64x64/Move");
    add(u"Copy", kMapCopy, u"GUI/ContextMenu/Copy");
  }
  // Refilled for each menu, because the entries carry only a position: the third list gets
  // kCopyToBase + 2, and CopyToOtherList uses the 2 as index into this vector. Changing the vector
  // while the menu is open would send the copy elsewhere.
  otherLists.clear();
  if (pManager != nullptr && IsControlAlive(reinterpret_cast<RGUIControl*>(pManager), kManagerType))
    otherLists = pManager->GetOtherSignedInLists(this);
  for (size_t i = 0; i < otherLists.size(); ++i) {
    menu->AddItem(otherLists[i]->GetDriveIcon(),
                  u" " + Tr(u"Copy to") + u" " + otherLists[i]->GetDriveDisplayName(),
                  kCopyToBase + static_cast<int>(i), this, true);
  }
  // A second block for maps, so that these entries come below the "Copy to" ones.
  if (!folder) {
    add(u"Download again", kDownloadAgain, u"Icons/Simple/64x64/CloudDownload");
    add(u"Delete", kMapDelete, u"Icons/Simple/64x64/X");
    add(u"Details", kMapDetails, u"Icons/Simple/64x64/Notes");
  }
  menu->ShowEx(anchor, true, 0, 0, this, item, 0, false, SkinMenu(), true, true, false, false,
               true, false);
}

void RGUICloudFileList::ShowRecoverableItems(RGUIControl* anchor) {
  if (pClient == nullptr) return;
  const int64_t now = RTime::Now();
  // Collects the deletion time of each trash entry under its full path; the menu below is built
  // from it.
  recoverable.clear();
  const std::u16string trash = pClient->GetTrashFolder();
  std::vector<std::u16string> names;
  RFile::ListFolder(trash, names, false, true, true, nullptr, nullptr, true);
  for (const std::u16string& name : names) {
    // Marker files are companions of the entries and must not be offered as deleted maps.
    if (Lower(ExtensionOf(name)) == u"deletetime") continue;
    // A marker being written beside its entry is no deleted map.
    if (RFile::IsReplacementFileName(name)) continue;
    const std::u16string marker = trash + u"/" + name + u".deletetime";
    // An entry without a marker counts as deleted now, and the marker written here starts its
    // time, just as PurgeTrashTask does.
    int64_t deleted = now;
    if (RFile::FileExists(marker))
      deleted = WStringToInt64(RFile::ReadTextFileString(marker));
    else
      RFile::WriteTextFile(marker, RStringUtils::Int64ToString(now));
    recoverable[trash + u"/" + name] = deleted;
  }
  if (recoverable.empty()) {
    SetPendingAlert(Tr(u"No recoverable files."), u"", 0, u"", 0, u"", kAlertColour);
    return;
  }
  auto* menu = new RGUIContextMenu(bUseDPI);
  int i = 0;
  // The id carries only the entry's position in recoverable, so the collection must keep its
  // contents and order until the user has chosen.
  for (const auto& [path, deleted] : recoverable) {
    // Whole days are subtracted: an entry deleted 907200 seconds ago, ten and a half days, counts
    // as 10 and shows 80 days left. Entries past the limit that have not been swept yet show 0.
    int64_t left = kRecoverDays - (now - deleted) / kDaySeconds;
    if (left < 0) left = 0;
    menu->AddItem(u"Icons/Simple/64x64/Recover",
                  u"  " + LastComponent(path) + u" (" + RStringUtils::Int64ToString(left) + u" " +
                      Tr(u"Days Left") + u")",
                  kRecoverBase + i++, this, true);
  }
  menu->SetTextHeight(bUseDPI ? DpiScaleY(20) : 20.0f);
  // Centred on the anchor's top and opening downwards where there is no
  // room above: placed by the last pointer position instead, a menu over a
  // tall anchor left the window at its top and left edges.
  menu->ShowForPullDown(anchor != nullptr && IsControlAlive(anchor) ? anchor : this, true, true,
                        true, true, true, false, true, false);
}
