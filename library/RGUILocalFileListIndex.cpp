// The folder index and the passes that reconcile it with the disk, the rows
// they create, and navigation.
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <unordered_set>

#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/core/RGUIRegistry.h"
#include "library/RGUILocalFileList.h"
#include "library/RLibraryPaths.h"
#include "library/RMapDetailsCache.h"
#include "library/RMapDetailsPool.h"

using namespace RLibraryPaths;

namespace {
// Keeps an XML tree of Folder and File elements in step with a folder tree on disk and turns the
// shown level into list rows. The full pass prunes the tree and records the paths it meets in
// knownPaths; the scan then adds what the disk holds beyond that set and queues it in scanAdded
// for the rows to be made. Both ways end in EnumerateFolder, which reuses or creates a row and
// submits a map to the details pool unless its details are already shown or pending. File elements
// hold full paths while Folder elements hold one name, so a folder's path comes from its
// ancestors.
constexpr int kTries = 20;
constexpr uint32_t kPauseMs = 20;
constexpr char16_t kFolder[] = u"Folder";
constexpr char16_t kFile[] = u"File";
constexpr char16_t kName[] = u"Name";

// A missing Name reads as empty, which IsPlainFolderName refuses, so the full pass deletes such a
// Folder element.
std::u16string NameOf(const RXMLTag* tag) {
  const std::u16string* name = tag->GetAttribute(kName);
  return name != nullptr ? *name : std::u16string();
}

// Looks at direct children only and compares names exactly. When two Folder elements share a name
// the first one wins, so later additions gather there.
RXMLTag* FindFolderChild(RXMLTag* element, const std::u16string& name) {
  for (uint32_t i = 0; i < element->GetChildCount(); ++i) {
    RXMLTag* child = element->GetChildAt(i);
    if (child->GetName() == kFolder && NameOf(child) == name) return child;
  }
  return nullptr;
}

RXMLTag* FindFileChild(RXMLTag* element, const std::u16string& text) {
  for (uint32_t i = 0; i < element->GetChildCount(); ++i) {
    RXMLTag* child = element->GetChildAt(i);
    if (child->GetName() == kFile && child->GetValue() == text) return child;
  }
  return nullptr;
}

// A "Name" that names one folder right below its parent (not "..", no
// separator): anything else would lead the passes out of the root.
bool IsPlainFolderName(const std::u16string& name) {
  // An empty name is refused too: joined to the parent's path it would name the parent itself, and
  // the passes would go round in it.
  return !name.empty() && name != u"." && name != u".." &&
         name.find_first_of(u"/\\") == std::u16string::npos;
}

// "\" in stored File texts read as "/" (maps listed on another system).
void NormaliseFileTexts(RXMLTag* element) {
  for (uint32_t i = 0; i < element->GetChildCount(); ++i) {
    RXMLTag* child = element->GetChildAt(i);
    if (child->GetName() == kFile) {
      if (child->GetValue().find(u'\\') != std::u16string::npos)
        child->SetValue(Normalised(child->GetValue()));
    } else {
      NormaliseFileTexts(child);
    }
  }
}

// Tag names are compared in lower case here, so "FILE" counts as well, while the other passes
// accept the exact "File" and "Folder" only.
void CountDeep(const RXMLTag* element, int& count) {
  for (uint32_t i = 0; i < element->GetChildCount(); ++i) {
    const RXMLTag* child = element->GetChildAt(i);
    const std::u16string name = Lower(child->GetName());
    if (name == u"file") ++count;
    else if (name == u"folder") CountDeep(child, count);
  }
}
}  // namespace

// A backslash in a name is refused because stored texts have it turned into "/", which would split
// the name into two components. lstat looks at the entry itself, so a link whose target is gone
// still counts as existing.
bool RGUILocalFileList::IsFaithfulName(const std::u16string& path) {
  const std::u16string name = LastComponent(path);
  if (name.empty() || name.find(u'\\') != std::u16string::npos) return false;
  // Invalid UTF-8 comes back as U+FFFD, which names another entry or none.
  struct stat info;
  return lstat(RFile::PathToSystem(path).c_str(), &info) == 0;
}

// The "/Previews" base must stay the same as the one given to the cache in
// SweepStaleDetailsFolders, or the sweep would look in another place than the readers write to.
std::u16string RGUILocalFileList::GetDetailsFolder(const std::u16string& mapPath) {
  return RMapDetailsCache::WorkFolderFor(RFile::GetAppDataFolder() + u"/Previews", mapPath);
}

// Replaces the tree only after the text has been read and parsed; on failure the old tree stays.
// The remembered disk text is cleared first, so after a failed load the next save cannot mistake
// the file for up to date.
bool RGUILocalFileList::LoadIndexFile() {
  sIndexTextOnDisk.clear();
  std::u16string text;
  if (!RFile::FileExists(GetIndexFilePath()) ||
      !RFile::ReadTextFileRetry(GetIndexFilePath(), text, kTries, kPauseMs))
    return false;
  std::u16string read = text;
  RXMLDocument parsed;
  if (!parsed.Parse(std::move(text))) return false;
  // This is the text as read, before the separators are normalised. If that step changes a File
  // text, the next save sees a difference and writes the file.
  sIndexTextOnDisk = std::move(read);
  index = parsed;
  NormaliseFileTexts(&index.GetRoot());
  bIndexLoaded = true;
  // The old tree is gone: the shown folder's element is found again.
  pCurrentFolder = nullptr;
  return true;
}

// Returns true when the file holds the current tree, whether or not a write was needed. MoveItems
// relies on false to undo a move.
bool RGUILocalFileList::SaveListSettings() {
  RXMLTag& top = index.GetRoot();
  top.SetName(sFolderName);
  top.SetAttributeInt(u"iSortBy", iSortBy.load());
  std::u16string output;
  if (!index.Write(output, nullptr, true, true, u"", true)) return false;
  const std::u16string path = GetIndexFilePath();
  // The file holds this text already (read or written by this list): a
  // rebuild that changed nothing writes nothing.
  if (output == sIndexTextOnDisk && RFile::FileExists(path)) return true;
  // Forgotten before the first attempt: a failed write may leave the file in an unknown state, and
  // a later save must not skip it. Twenty failures with 20 ms pauses hold the caller for at least
  // 400 ms.
  sIndexTextOnDisk.clear();
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (index.SaveFile(path, nullptr, true)) {
      sIndexTextOnDisk = std::move(output);
      return true;
    }
    RDevice::Sleep(kPauseMs);
  }
  return false;
}

// Adds to element what the disk folder holds and the index lacks, then goes down into each
// subfolder, new or not. Run it after BuildFolderItems, since knownPaths tells a new entry from
// one already handled. A new folder is queued before its contents. A folder that cannot be listed
// gives false and its entries stay untouched.
bool RGUILocalFileList::ScanFolderIntoIndex(const std::u16string& folder, RXMLTag* element,
                                            const std::u16string& relative) {
  const DiskFolder& read = ReadDiskFolder(folder);
  if (!read.listed) return false;
  bool changed = false;
  // The reads of the folders below may grow the table: the paths are
  // copied first.
  const std::vector<std::u16string> entries = read.paths;
  for (const std::u16string& entry : entries) {
    DiskEntry disk;
    if (!LookUpDiskEntry(entry, disk)) continue;
    const std::u16string name = LastComponent(entry);
    if (disk.isFolder) {
      RXMLTag* child = FindFolderChild(element, name);
      if (child == nullptr) {
        child = element->AddNewChild(kFolder);
        child->SetAttribute(kName, name);
        changed = true;
        scanAdded.push_back(ScanAddition{entry, element, child});
      } else if (knownPaths.count(entry) == 0) {
        // An entry the index held that the pass over it did not meet.
        bScanNeedsFullPass = true;
      }
      if (ScanFolderIntoIndex(entry, child, JoinRelative(relative, name))) changed = true;
      continue;
    }
    // Only regular files: a pipe or a broken link named ".nodl" would go
    // in and out of the index at every rebuild.
    if (knownPaths.count(entry) != 0 || !disk.isFile || !IsMapExtension(entry)) continue;
    // Rows of new entries come from the pass that follows a change.
    changed = true;
    // When the element already has this File child, the earlier pass missed it. A second child
    // would be a duplicate, so a new full pass is asked for instead.
    if (FindFileChild(element, entry) == nullptr) {
      scanAdded.push_back(ScanAddition{entry, element, nullptr});
      element->AddNewChildWithValue(kFile, entry);
    } else {
      bScanNeedsFullPass = true;
    }
  }
  return changed;
}

// Moves each File entry below the Folder element that matches its path, so that the tree has the
// shape of the disk. Entries whose path is outside the root stay where they are. It changes the
// tree only; the caller saves when changed is set.
void RGUILocalFileList::RegroupIndexEntries(const std::u16string& root, RXMLTag* element,
                                            const std::u16string& relative, bool& changed) {
  for (uint32_t i = 0; i < element->GetChildCount();) {
    RXMLTag* child = element->GetChildAt(i);
    if (child->GetName() == kFolder) {
      const std::u16string name = NameOf(child);
      if (IsPlainFolderName(name))
        RegroupIndexEntries(root, child, JoinRelative(relative, name), changed);
      ++i;
      continue;
    }
    if (child->GetName() != kFile || !StartsWith(child->GetValue(), root + u"/")) {
      ++i;
      continue;
    }
    const std::u16string folder = FolderOf(child->GetValue());
    // With root "/m", a map at "/m/A/B/x.nodl" gives "A/B", and one at "/m/x.nodl" gives an empty
    // text, which stands for the root level.
    const std::u16string belongs =
        folder.size() > root.size() ? folder.substr(root.size() + 1) : std::u16string();
    if (belongs == relative) {
      ++i;
      continue;
    }
    // Walk down from the root element, making missing folders.
    RXMLTag* target = &index.GetRoot();
    size_t start = 0;
    bool plain = true;
    // For "A/B" the parts are "A" (start 0, cut 1) and "B" (start 2, cut 3); start then becomes 4,
    // past the size of 3, and the walk ends. An empty text skips the loop and leaves the root
    // element as target.
    while (!belongs.empty() && start <= belongs.size()) {
      size_t cut = belongs.find(u'/', start);
      if (cut == std::u16string::npos) cut = belongs.size();
      const std::u16string part = belongs.substr(start, cut - start);
      if (!IsPlainFolderName(part)) {
        plain = false;
        break;
      }
      RXMLTag* next = FindFolderChild(target, part);
      if (next == nullptr) {
        next = target->AddNewChild(kFolder);
        next->SetAttribute(kName, part);
      }
      target = next;
      start = cut + 1;
    }
    // After a move i stays, because the next child slides into the slot. Appending a child to the
    // element it came from would make the loop meet it again without end, so that case is stepped
    // over.
    if (!plain || target == element) {
      ++i;
      continue;
    }
    // The element itself moves, not a copy of its text, so its attributes, such as the cloud
    // marks, go with it.
    element->RemoveChild(child);
    target->AddChild(child);
    changed = true;
  }
}

// The full pass over the index. A folder the index names but the disk lacks is created, while a
// File entry whose map is gone is deleted. Start it with knownPaths empty: a path already in the
// set counts as a duplicate, and its File entry would be removed. True means the tree changed.
bool RGUILocalFileList::BuildFolderItems(const std::u16string& folder, RXMLTag* element,
                                         const std::u16string& relative) {
  if (!ReadDiskFolder(folder).listed && !RFile::IsFolder(folder)) {
    if (!RFile::CreateFolder(folder)) return false;
    // Made empty just now.
    diskFolders[folder].listed = true;
  }
  const bool shown = relative == sCurrentFolder;
  if (shown) pCurrentFolder = element;
  bool changed = false;
  for (uint32_t i = 0; i < element->GetChildCount();) {
    RXMLTag* child = element->GetChildAt(i);
    ++iEntriesPassed;
    if (child->GetName() == kFolder) {
      const std::u16string name = NameOf(child);
      if (!IsPlainFolderName(name)) {
        // A hand-made entry naming no folder right here.
        element->DeleteChildAt(i);
        changed = true;
        continue;
      }
      const std::u16string path = folder + u"/" + name;
      if (knownPaths.count(path) == 0) {
        // The folder's own pass comes first: it deletes entries of vanished maps, and the row made
        // next counts the File children that are left.
        if (BuildFolderItems(path, child, JoinRelative(relative, name))) changed = true;
        if (shown) EnumerateFolder(path, child);
        knownPaths.insert(path);
      }
      ++i;
      continue;
    }
    if (child->GetName() != kFile) {
      ++i;
      continue;
    }
    const std::u16string path = child->GetValue();
    DiskEntry disk;
    // Of several File entries with the same path the first one met stays and the later ones go. i
    // is not advanced, since the deletion moves the next child here.
    if (!LookUpDiskEntry(path, disk) || !disk.isFile || !IsMapExtension(path) ||
        knownPaths.count(path) != 0) {
      element->DeleteChildAt(i);
      changed = true;
      continue;
    }
    if (shown) EnumerateFolder(path, element);
    knownPaths.insert(path);
    ++i;
  }
  return changed;
}

// Makes rows for what the scan queued, without a second full pass. With the root shown, a new map
// in "A" makes no row of its own but refreshes the row of "A", once however many maps were added
// there. Anything deeper changes no shown count and is only marked as known.
void RGUILocalFileList::BuildScanAdditions() {
  std::unordered_set<const RXMLTag*> recounted;
  for (const ScanAddition& added : scanAdded) {
    ++iEntriesPassed;
    if (added.parent == pCurrentFolder) {
      EnumerateFolder(added.path, added.folder != nullptr ? added.folder : added.parent);
    } else if (added.parent->GetParent() == pCurrentFolder &&
               recounted.insert(added.parent).second) {
      // A shown folder's row counts what its entry holds now.
      EnumerateFolder(FolderOf(added.path), added.parent);
    }
    knownPaths.insert(added.path);
  }
}

// Adds to the running total and never resets it, so counting the same tree twice doubles the
// number. It counts index entries and does not ask the disk.
void RGUILocalFileList::CountMaps(const RXMLTag* element) {
  int count = 0;
  CountDeep(element, count);
  iMapCount.fetch_add(count);
}

// Makes or refreshes the row of one path, folder or map. Null means no live list, no such entry on
// disk or no row made. New rows are also noted in rowsMade, reused ones are not.
RGUIDetailListItem* RGUILocalFileList::EnumerateFolder(const std::u16string& path,
                                                       RXMLTag* element) {
  if (pDetailList == nullptr || !IsControlAlive(pDetailList)) return nullptr;
  // One status call (or the rebuild's folder read) answers every question
  // below: a faithful name, folder or file, size and time.
  DiskEntry disk;
  if (!LookUpDiskEntry(path, disk)) return nullptr;
  const bool isFolder = disk.isFolder;
  if (!isFolder && IsMapExtension(path) && !disk.isFile) return nullptr;
  knownPaths.insert(path);
  RLang& lang = RLang::GetInstance();
  if (isFolder) {
    uint32_t files = 0, folders = 0;
    if (bRebuilding) {
      const DiskFolder& inside = ReadDiskFolder(path);
      files = inside.files;
      folders = inside.folders;
    } else {
      RFile::CountFolderEntries(path, files, folders, false, u"");
    }
    if (element != nullptr && element->GetName() == kFolder) {
      // The larger number wins: 3 files on disk and 5 File children show as 5, since an entry may
      // list a map that lies elsewhere.
      files = std::max(files, element->CountChildren(kFile));
      folders = std::max(folders, element->CountChildren(kFolder));
    }
    const std::u16string icon = files != 0 || folders != 0
                                    ? u"Icons/Colored/FolderLoaded?Diffuse=0xFFFFFFFF"
                                    : u"Icons/Colored/FolderEmpty?Diffuse=0xFFFFFFFF";
    const RColorRGBA infoColour = RColorRGBA{128, 128, 128, 255};
    // The row content keeps a pointer to this local vector, so it has to live until SetItemContent
    // or AddItem has returned.
    const std::vector<RDetailItem> info{
        RDetailItem(lang.Translate(u"Files") + u": " + RStringUtils::Int64ToString(files), u"",
                    infoColour),
        RDetailItem(lang.Translate(u"Folders") + u": " + RStringUtils::Int64ToString(folders), u"",
                    infoColour)};
    RDetailListItemInfo content;
    content.sImage = icon;
    content.sTitle = LastComponent(path);
    content.pInfoTexts = &info;
    content.sHiddenInfo = path;
    RGUIDetailListItem* item = FindRow(path);
    if (item != nullptr) {
      item = pDetailList->SetItemContent(item, content);
    } else if ((item = pDetailList->AddItem(content)) != nullptr) {
      rowsMade.push_back(item);
    }
    if (item != nullptr) {
      // Showing a shown row again would lay it out anew.
      if (!item->bVisible) item->SetVisible(true);
      KeepRow(path, item);
    }
    return item;
  }
  if (!disk.isFile) return nullptr;
  RGUIDetailListItem* item = FindRow(path);
  const bool kept = item != nullptr;
  if (item == nullptr) {
    item = pDetailList->AddSimpleItem(u"", BaseNameOf(path), path);
    if (item != nullptr) rowsMade.push_back(item);
  }
  if (item == nullptr) return nullptr;
  if (!item->bVisible) item->SetVisible(true);
  KeepRow(path, item);
  // A kept row whose map is as it was when its details were read shows
  // them still: nothing is read.
  if (auto shown = shownDetails.find(path); shown != shownDetails.end()) {
    // A row created just now shows no details yet, so a matching time and size are not enough: the
    // record is dropped and the map is read again.
    if (kept && shown->second.fileTime == disk.modifiedTime && shown->second.size == disk.size)
      return item;
    shownDetails.erase(shown);
    ForgetMapColour(path);
  }
  // Time and size identify the read. While one with the same stamp is pending for a kept row, no
  // second is submitted; a map saved in between has a new stamp and is.
  const PendingRead stamp{disk.modifiedTime, disk.size};
  if (auto pending = detailsPending.find(path);
      kept && pending != detailsPending.end() && pending->second == stamp)
    return item;

  // One work folder per map, the same at every rebuild, so that a reader
  // may keep what it extracted while the map is unchanged.
  RMapDetailsTask task;
  task.list = this;
  task.resultCommand = kDetailsResult;
  task.mapPath = path;
  // The reader makes the folder when it extracts into it.
  task.workFolder = GetDetailsFolder(path);
  // The map is read where it lies: no shared copy whose details would
  // stick to every other map.
  task.fileToRead = path;
  task.row = item;
  task.title = BaseNameOf(path);
  task.extension = Lower(ExtensionOf(path));
  RMapDetailsPool::GetInstance().Submit(task, iRowsSubmitted++);
  detailsPending[path] = stamp;
  return item;
}

// The disk decides which search is used, so a folder that no longer exists is looked up as a File
// text. The root itself gives null, as it has no Folder element.
RXMLTag* RGUILocalFileList::FindIndexEntry(const std::u16string& path) {
  RXMLTag& top = index.GetRoot();
  if (RFile::IsFolder(path)) {
    // The Folder element matching the path's folders below the root.
    const std::u16string root = GetRootPathImpl();
    if (!StartsWith(path, root + u"/")) return nullptr;
    const std::u16string relative = path.substr(root.size() + 1);
    RXMLTag* element = &top;
    size_t start = 0;
    while (element != nullptr && start <= relative.size()) {
      size_t cut = relative.find(u'/', start);
      if (cut == std::u16string::npos) cut = relative.size();
      element = FindFolderChild(element, relative.substr(start, cut - start));
      start = cut + 1;
    }
    return element;
  }
  return top.FindDescendantWithValue(kFile, path);
}

// Before initialisation the path is only remembered and a reload requested. Later an unknown path
// gets an entry in the shown folder, or in the root element when none is shown, and the index is
// saved.
RGUIControl* RGUILocalFileList::AddOrRefreshItem(const std::u16string& path) {
  if (path.empty()) return nullptr;
  if (!IsInitialised()) {
    sPendingPath = path;
    bReloadRequest.exchange(true);
    return nullptr;
  }
  const bool isFolder = RFile::IsFolder(path);
  RXMLTag* entry = FindIndexEntry(path);
  if (knownPaths.count(path) == 0) {
    RXMLTag* parent = pCurrentFolder != nullptr ? pCurrentFolder : &index.GetRoot();
    if (isFolder) {
      if (entry == nullptr) {
        entry = parent->AddNewChild(kFolder);
        entry->SetAttribute(kName, LastComponent(path));
      }
      const std::u16string disk = GetCurrentFullPath() + u"/" + LastComponent(path);
      if (!RFile::IsFolder(disk)) RFile::CreateFolder(disk);
    } else if (entry == nullptr) {
      entry = parent->AddNewChildWithValue(kFile, path);
    }
    SaveListSettings();
  }
  // Only an entry that belongs to the shown folder gets a row. The index position decides; the
  // path's own folder is used when there is no entry.
  const std::u16string shown = GetCurrentFullPath();
  if (entry != nullptr ? GetEntryFolderPath(entry) != shown : FolderOf(path) != shown)
    return nullptr;
  return EnumerateFolder(path, isFolder ? entry : (entry != nullptr ? entry->GetParent() : nullptr));
}

// Gives the folder that holds the entry, not the entry's own path. The climb stops below the top
// element, which has no parent: for a map under A/B it collects B, then A, and joins them in
// reverse.
std::u16string RGUILocalFileList::GetEntryFolderPath(const RXMLTag* element) const {
  if (element == nullptr || (element->GetName() != kFile && element->GetName() != kFolder))
    return std::u16string();
  std::vector<std::u16string> names;
  for (const RXMLTag* up = element->GetParent(); up != nullptr && up->GetParent() != nullptr;
       up = up->GetParent()) {
    if (up->GetName() == kFolder) names.push_back(NameOf(up));
  }
  std::u16string path = GetRootPathImpl();
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += u"/" + *it;
  return path;
}

// Searches depth first and ignores tag names, so an empty text can match a Folder element.
RXMLTag* RGUILocalFileList::FindEntryByText(RXMLTag* element, const std::u16string& text) {
  if (element == nullptr) return nullptr;
  for (uint32_t i = 0; i < element->GetChildCount(); ++i) {
    RXMLTag* child = element->GetChildAt(i);
    if (child->GetValue() == text) return child;
    if (RXMLTag* found = FindEntryByText(child, text)) return found;
  }
  return nullptr;
}

// Rewrites texts in memory only; Name attributes and saving are left to the caller. Moving "/m/A/"
// to "/m/B/A/" turns "/m/A/x/A/y.nodl" into "/m/B/A/x/A/y.nodl". The closing "/" in the arguments
// keeps "/m/AB" out.
void RGUILocalFileList::RebaseFilePaths(RXMLTag* element, const std::u16string& prefix,
                                        const std::u16string& oldText,
                                        const std::u16string& newText) {
  if (element == nullptr || oldText.empty()) return;
  for (uint32_t i = 0; i < element->GetChildCount(); ++i) {
    RXMLTag* child = element->GetChildAt(i);
    if (child->GetName() == kFolder) {
      RebaseFilePaths(child, prefix, oldText, newText);
    } else if (child->GetName() == kFile && StartsWith(child->GetValue(), prefix)) {
      // Only the leading folder part is the renamed one: a later
      // occurrence of the same text names something else.
      std::u16string text = child->GetValue();
      if (StartsWith(text, oldText)) text = newText + text.substr(oldText.size());
      child->SetValue(text);
    }
  }
}

// Adds to the caller's counter, so it must be set beforehand. A file with several marks counts
// once.
void RGUILocalFileList::CountCloudMarkedFiles(const RXMLTag* element, int& counter) {
  if (element == nullptr) return;
  for (uint32_t i = 0; i < element->GetChildCount(); ++i) {
    const RXMLTag* child = element->GetChildAt(i);
    // Folder entries hold their maps as children (their text is empty).
    if (child->GetName() == kFolder || RFile::IsFolder(child->GetValue())) {
      CountCloudMarkedFiles(child, counter);
      continue;
    }
    for (const char16_t* mark : {u"iCloud", u"GoogleDrive", u"DropBox", u"RCloud"}) {
      if (child->GetAttributeBool(mark, false)) {
        ++counter;
        break;
      }
    }
  }
}

// Accepts a map in the index or a folder at or below the root; any other path leaves the shown
// folder as it was.
void RGUILocalFileList::NavigateTo(const std::u16string& path, bool force) {
  if (!bIndexLoaded && !LoadIndexFile()) return;
  const std::u16string before = sCurrentFolder;
  const std::u16string root = GetRootPathImpl();
  bool moved = false;
  // Regrouping comes first because the folder to show is read from the map entry's ancestors,
  // which must match the disk.
  RegroupIndexEntries(root, &index.GetRoot(), u"", moved);
  if (moved) SaveListSettings();
  const std::u16string target = Normalised(path);
  if (RXMLTag* file = index.GetRoot().FindDescendantWithValue(kFile, target)) {
    std::vector<std::u16string> names;
    for (const RXMLTag* up = file->GetParent(); up != nullptr && up->GetParent() != nullptr;
         up = up->GetParent()) {
      if (up->GetName() == kFolder) names.push_back(NameOf(up));
    }
    std::u16string crumb;
    for (auto it = names.rbegin(); it != names.rend(); ++it) crumb = JoinRelative(crumb, *it);
    sCurrentFolder = crumb;
    sPendingRevealPath = target;
  } else if (RFile::IsFolder(target) && (target == root || StartsWith(target, root + u"/"))) {
    sCurrentFolder = target == root ? std::u16string() : target.substr(root.size() + 1);
  } else {
    return;
  }
  // sCurrentFolder is set before the reload, as the full pass finds the shown element by comparing
  // with it.
  if (force || sCurrentFolder != before) LoadListSettings();
  SaveLastActivePath(target);
}

// Runs once, and only with the root shown; a call from a subfolder leaves bSwept unset, so a later
// one can still do it. knownPaths must be filled by then, since it is handed over as the list of
// maps in use.
void RGUILocalFileList::SweepStaleDetailsFolders() {
  if (bSwept || !sCurrentFolder.empty()) return;
  bSwept = true;
  const std::set<std::u16string> listed(knownPaths.begin(), knownPaths.end());
  RMapDetailsCache::GetInstance().Sweep(RFile::GetAppDataFolder() + u"/Previews", listed);
}
