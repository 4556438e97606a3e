// The selection modes and what they end in: deleting (each map backed up
// in ".Archive" first, so that Recover can bring it back) and exporting
// into the public sharing folder.
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RXMLTag.h"
#include "foundation/RunSevenZip.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RShare.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUILocalFileList.h"
#include "library/RLibraryPaths.h"
#include "vevomap/document/RVevoMapCacheFolder.h"
#include "vevomap/document/RVevoMapJobs.h"

using namespace RLibraryPaths;

namespace {
// Lets the user tick rows and then deletes or shares them. DeleteItems and ExportItems each switch
// on the check boxes, one mode flag and an action bar; starting one mode ends the other.
// DeleteChosenItems and ShareItems do nothing unless their own flag is set. Deleting takes each
// row in a fixed order: archive entry, disk, index. A row whose backup fails stays, and the names
// of those left are shown together at the end.
constexpr int kBottomEdge = 0;
constexpr uint64_t kBarMs = 5000;

std::vector<RGUIDetailListItem*> CheckedRows(RGUIDetailList* list) {
  std::vector<RGUIDetailListItem*> rows;
  for (int i = 0; i < list->GetItemCount(); ++i) {
    RGUIDetailListItem* row = list->GetItem(i);
    if (row != nullptr && row->IsChecked()) rows.push_back(row);
  }
  return rows;
}

bool IsCloudMarked(const RXMLTag* entry) {
  for (const char16_t* mark : {u"iCloud", u"GoogleDrive", u"DropBox", u"RCloud"}) {
    if (entry->GetAttributeBool(mark, false)) return true;
  }
  return false;
}

// Every map file below a folder.
std::vector<std::u16string> MapsBelow(const std::u16string& folder) {
  std::vector<std::u16string> files;
  std::vector<std::u16string> maps;
  RFile::ListFolder(folder, files, true, false, true);
  for (const std::u16string& file : files) {
    if (IsMapExtension(file)) maps.push_back(file);
  }
  return maps;
}
}  // namespace

bool RGUILocalFileList::EnsureArchiveEntry(const std::u16string& mapPath) {
  const std::u16string name = LastComponent(::GetDocumentCacheFolder(mapPath));
  const std::u16string entry = RFile::GetArchiveFolder() + u"/" + name;
  // An entry already tied to this map by its path.txt is accepted as it stands; one that names
  // another path goes through a new backup.
  if (RFile::FileExists(entry + u"/path.txt") && ReadCachePathFile(entry) == mapPath) return true;
  // Noted before anything is written, so that the cleanup after a failure removes only an entry
  // this call began and leaves an older one in place.
  const bool existed = RFile::IsFolder(entry);
  // A work folder named as the map's cache folder, so that the backup a
  // save makes names the entry alike.
  const std::u16string work = RFile::GetAppDataFolder() + u"/.TEMP/Deleting/" + name;
  if (RFile::IsFolder(work)) RFile::DeleteFolder(work);
  if (!RFile::CreateFolderTree(work)) return false;
  // Extraction alone does not count: both Header.xml and Content.xml must be there, otherwise the
  // file is kept as a raw copy.
  bool ok = ArchiveIsSevenZip(mapPath) && ArchiveExtract(mapPath, work) &&
            RFile::FileExists(work + u"/Header.xml") && RFile::FileExists(work + u"/Content.xml");
  if (!ok) {
    // No readable map: kept as it is.
    RFile::DeleteFolder(work);
    ok = RFile::CreateFolderTree(work) &&
         RFile::CopyFile(mapPath, work + u"/" + LastComponent(mapPath), true);
  }
  // path.txt has to be in the work folder before BackUpCacheFolder runs. The entry is then read
  // back, so a backup that reports success but does not name this map still fails.
  ok = ok && WriteCachePathFile(work, mapPath) && BackUpCacheFolder(work) &&
       ReadCachePathFile(entry) == mapPath;
  RFile::DeleteFolder(work);
  // Half an entry would offer a map that cannot come back.
  if (!ok && !existed && RFile::IsFolder(entry)) RFile::DeleteFolder(entry);
  return ok;
}

void RGUILocalFileList::ShowSelectionBar(bool deleting) {
  RLang& lang = RLang::GetInstance();
  if (deleting)
    ShowActionBarWithTwoButtons(lang.Translate(u"Select items to delete"),
                                lang.Translate(u"Delete"), kDeleteBarDelete,
                                lang.Translate(u"Cancel"), kDeleteBarCancel, this, 0, false, 0,
                                false, kBottomEdge);
  else
    ShowActionBarWithTwoButtons(u"Select items to export", lang.Translate(u"Export"),
                                kExportBarExport, lang.Translate(u"Cancel"), kExportBarCancel,
                                this, 0, false, 0, false, kBottomEdge);
}

void RGUILocalFileList::DeleteItems(RGUIControl* row) {
  if (pDetailList == nullptr || !IsControlAlive(pDetailList, RGUIDetailList::kType)) return;
  RGUIDetailListItem* item = row != nullptr && IsControlAlive(row, RGUIDetailListItem::kType)
                                 ? static_cast<RGUIDetailListItem*>(row)
                                 : nullptr;
  if (bDeleteMode.load()) {
    if (item != nullptr) item->SetChecked(true);
    return;
  }
  // Both modes use the same check boxes, so the other one ends first, and old ticks are cleared
  // before they could be taken for items to delete.
  if (bExportMode.load()) EndSelectionModes();
  pDetailList->SetShowCheckBoxes(true);
  pDetailList->UncheckAll();
  if (item != nullptr) {
    item->SetChecked(true);
    item->Invalidate();
  }
  bDeleteMode.exchange(true);
  ShowSelectionBar(true);
}

// Mirrors DeleteItems with the modes swapped; a null or dead row starts the mode with nothing
// ticked.
void RGUILocalFileList::ExportItems(RGUIControl* row) {
  if (pDetailList == nullptr || !IsControlAlive(pDetailList, RGUIDetailList::kType)) return;
  RGUIDetailListItem* item = row != nullptr && IsControlAlive(row, RGUIDetailListItem::kType)
                                 ? static_cast<RGUIDetailListItem*>(row)
                                 : nullptr;
  if (bExportMode.load()) {
    if (item != nullptr) item->SetChecked(true);
    return;
  }
  if (bDeleteMode.load()) EndSelectionModes();
  pDetailList->SetShowCheckBoxes(true);
  pDetailList->UncheckAll();
  if (item != nullptr) {
    item->SetChecked(true);
    item->Invalidate();
  }
  bExportMode.exchange(true);
  ShowSelectionBar(false);
}

bool RGUILocalFileList::DeleteChosenItems() {
  if (!bDeleteMode.load() || pDetailList == nullptr || !IsControlAlive(pDetailList)) return false;
  const std::vector<RGUIDetailListItem*> rows = CheckedRows(pDetailList);
  // The cloud check runs to its end before the first deletion, so one marked entry stops the whole
  // batch with nothing removed.
  int onCloud = 0;
  for (RGUIDetailListItem* row : rows) {
    const std::u16string path = row->GetHiddenInfo();
    RXMLTag* entry = FindIndexEntry(path);
    if (entry == nullptr) continue;
    if (RFile::IsFolder(path)) CountCloudMarkedFiles(entry, onCloud);
    else if (IsCloudMarked(entry)) ++onCloud;
  }
  if (onCloud != 0) {
    EndSelectionModes();
    ShowMessage(u"One or more selected items are on the cloud storage. Remove them from the "
                u"cloud first.");
    return false;
  }
  if (rows.empty()) {
    // With nothing ticked the mode stays on and the bar is shown again, so that the user can still
    // choose.
    ShowSelectionBar(true);
    return false;
  }
  std::vector<std::u16string> left;
  bool indexChanged = false;
  for (RGUIDetailListItem* row : rows) {
    const std::u16string path = row->GetHiddenInfo();
    const bool folder = RFile::IsFolder(path);
    // Nothing goes that Recover could not bring back.
    bool backedUp = true;
    // EnsureArchiveEntry stands left of && so that it runs for each map even after a failure: with
    // three maps and the second failing, the third is still archived, but the folder stays.
    for (const std::u16string& map : folder ? MapsBelow(path) : std::vector<std::u16string>{path})
      backedUp = EnsureArchiveEntry(map) && backedUp;
    const bool gone = backedUp && (folder ? RFile::DeleteFolder(path) : RFile::DeleteFile(path));
    // The disk has the last word: an item still there is reported and keeps its index entry,
    // whatever the delete call returned.
    if (!gone || RFile::IsFolder(path) || RFile::FileExists(path)) {
      left.push_back(LastComponent(path));
      continue;
    }
    if (RXMLTag* entry = FindIndexEntry(path)) {
      entry->GetParent()->DeleteChild(entry);
      indexChanged = true;
    } else if (folder && pCurrentFolder != nullptr) {
      // A folder that FindIndexEntry does not find is looked up by name among the children of the
      // current folder. The loop stops at the match, since the deletion shifts the indexes it runs
      // on.
      for (uint32_t i = 0; i < pCurrentFolder->GetChildCount(); ++i) {
        RXMLTag* child = pCurrentFolder->GetChildAt(i);
        const std::u16string* name = child->GetAttribute(u"Name");
        if (child->GetName() == u"Folder" && name != nullptr && *name == LastComponent(path)) {
          pCurrentFolder->DeleteChildAt(i);
          indexChanged = true;
          break;
        }
      }
    }
  }
  pDetailList->SetShowCheckBoxes(false);
  // Saved before LoadListSettings, so that the reload does not start from an index that still has
  // the deleted entries.
  if (indexChanged) SaveListSettings();
  bDeleteMode.exchange(false);
  CloseAllActionBars();
  LoadListSettings();
  if (!left.empty()) {
    // One message for everything that stays.
    std::u16string text = RLang::GetInstance().Translate(u"These items were not deleted:");
    for (const std::u16string& name : left) text += u"\n" + name;
    ShowAlertMessage(text);
  }
  return left.empty();
}

// True means the paths were handed to RShare; the mode then ends with the ticks cleared. An empty
// choice returns false and keeps the mode on.
bool RGUILocalFileList::ShareItems() {
  if (!bExportMode.load() || pDetailList == nullptr || !IsControlAlive(pDetailList)) return false;
  std::vector<std::u16string> paths;
  for (RGUIDetailListItem* row : CheckedRows(pDetailList)) paths.push_back(row->GetHiddenInfo());
  if (paths.empty()) {
    RLang& lang = RLang::GetInstance();
    ShowActionBarWithTwoButtons(lang.Translate(u"Select items to share"),
                                lang.Translate(u"Share"), kExportBarExport,
                                lang.Translate(u"Cancel"), kExportBarCancel, this, 0, false, 0,
                                false, kBottomEdge);
    return false;
  }
  RShare::ShareFiles(paths);
  pDetailList->SetShowCheckBoxes(false);
  pDetailList->UncheckAll();
  bExportMode.exchange(false);
  CloseAllActionBars();
  return true;
}
