// The mirror's bookkeeping: the local scan, the time records' reload, the
// sync lists, the trash and the map maintenance. Folder scans and record
// reads run without the session lock; the lock is taken per step, or once
// over the maps alone, so that the main thread's status questions do not
// wait for the disk.
#include <algorithm>
#include <unordered_set>

#include "cloud/RCloudDriveBaseAPI.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"

namespace {

std::u16string LastComponent(const std::u16string& path) {
  const size_t slash = path.rfind(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// After the last component's last '.', case unchanged; "" without one.
std::u16string ExtensionOf(const std::u16string& path) {
  const std::u16string name = LastComponent(path);
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
}

std::u16string WithoutExtension(const std::u16string& path) {
  const size_t dot = path.rfind(u'.');
  const size_t slash = path.rfind(u'/');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

// The cloud listing maps no name that ends with a full stop (the drive
// cannot hold one), nor anything below such a folder.
bool HasUnmappedName(const std::u16string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(u'/', start);
    if (end == std::u16string::npos) end = path.size();
    if (end > start && path[end - 1] == u'.') return true;
    start = end + 1;
  }
  return false;
}

// Steps 2 to 4 of IsInFolder: names only.
bool InFolderByName(const std::u16string& folder, const std::u16string& path, bool recursive) {
  if (path == folder) return false;
  if (folder.empty()) return recursive || path.find(u'/') == std::u16string::npos;
  if (path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 ||
      path[folder.size()] != u'/') {
    return false;
  }
  return recursive || path.find(u'/', folder.size() + 1) == std::u16string::npos;
}

// The files below `folder` (all levels), as paths relative to `base`.
std::unordered_set<std::u16string> FilesBelow(const std::u16string& folder,
                                              const std::u16string& base) {
  std::unordered_set<std::u16string> files;
  if (folder.empty()) return files;
  std::vector<std::u16string> entries;
  RFile::ListFolder(folder, entries, true, false, true);
  files.reserve(entries.size());
  for (std::u16string& entry : entries) files.insert(entry.substr(base.size() + 1));
  return files;
}

std::u16string Translated(const char16_t* english) {
  return RLang::GetInstance().Translate(english);
}

// Every key equal to `oldPath` or below it goes under `newPath`.
template <typename Map>
void Rekey(Map& map, const std::u16string& oldPath, const std::u16string& newPath) {
  std::vector<typename Map::node_type> moved;
  for (auto it = map.lower_bound(oldPath); it != map.end();) {
    const std::u16string& key = it->first;
    if (key.compare(0, oldPath.size(), oldPath) != 0) break;
    if (key.size() == oldPath.size() || key[oldPath.size()] == u'/') {
      auto next = std::next(it);
      moved.push_back(map.extract(it));
      it = next;
    } else {
      ++it;
    }
  }
  for (auto& node : moved) {
    std::u16string key = newPath + node.key().substr(oldPath.size());
    map.erase(key);
    node.key() = std::move(key);
    map.insert(std::move(node));
  }
}

// Looks up ascending keys in an ordered map or set by walking it once
// from `from` on: each step costs what lies between two keys, not a search.
template <typename Ordered>
class OrderedCursor {
 public:
  OrderedCursor(const Ordered& ordered, const std::u16string& from)
      : m_ordered(ordered), m_it(ordered.lower_bound(from)) {}
  // The element of `key` (nullptr without one); keys must not decrease.
  const typename Ordered::value_type* Find(const std::u16string& key) {
    while (m_it != m_ordered.end() && KeyOf(*m_it) < key) ++m_it;
    return m_it != m_ordered.end() && KeyOf(*m_it) == key ? &*m_it : nullptr;
  }

 private:
  static const std::u16string& KeyOf(const std::u16string& key) { return key; }
  template <typename Value>
  static const std::u16string& KeyOf(const std::pair<const std::u16string, Value>& entry) {
    return entry.first;
  }
  const Ordered& m_ordered;
  typename Ordered::const_iterator m_it;
};

template <typename Map>
void EraseUnkept(Map& map, const std::set<std::u16string>& keep) {
  for (auto it = map.begin(); it != map.end();) {
    it = keep.count(it->first) ? std::next(it) : map.erase(it);
  }
}

}  // namespace

bool RCloudDriveBaseAPI::Enumerate(std::u16string& errorText) {
  {
    // Tested and set together, before anything is reset: a second pass
    // must not empty the maps of one that runs.
    RMutexLock lock(mtxCloud);
    if (bEnumerating.load()) return false;
    bEnumerating.store(true);
    bMappingComplete.store(false);
  }
  ResetPathMaps();
  LoadModifiedTimes();
  const bool ok = MapLocalFolder(u"", true, true, errorText);
  RMutexLock lock(mtxCloud);
  if (ok) bEnumerated.store(true);
  bEnumerating.store(false);
  return ok;
}

bool RCloudDriveBaseAPI::BeginListingPass() {
  RMutexLock lock(mtxCloud);
  if (bEnumerating.load()) return false;
  bMappingComplete.store(false);
  bEnumerating.store(true);
  iSkippedNames.store(0);
  return true;
}

void RCloudDriveBaseAPI::EndListingPass(bool complete) {
  RMutexLock lock(mtxCloud);
  if (complete) {
    bEnumerated.store(true);
    bMappingComplete.store(true);
  }
  bEnumerating.store(false);
}

void RCloudDriveBaseAPI::SetFolderCounts(const std::u16string& folder, int32_t files,
                                         int32_t subfolders) {
  RMutexLock lock(mtxCloud);
  mapFolderFileCounts[folder] = files;
  mapFolderSubfolderCounts[folder] = subfolders;
}

void RCloudDriveBaseAPI::EnumerateAsync(int32_t successId, int32_t failureId, RInput* receiver) {
  StartWorker([this, successId, failureId, receiver]() {
    std::u16string errorText;
    if (Enumerate(errorText)) {
      RReceiverHooks::PostMessageId(receiver, successId);
    } else {
      RReceiverHooks::PostMessageStr(receiver, failureId, errorText);
    }
  });
}

bool RCloudDriveBaseAPI::MapLocalFolder(const std::u16string& folder, bool recursive,
                                        bool setStates, std::u16string& errorText) {
  const std::u16string mirror = GetLocalAppFolder();
  if (mirror.empty()) return false;
  const std::u16string scanFolder = folder.empty() ? mirror : mirror + u"/" + folder;
  std::vector<std::u16string> entries;
  std::vector<bool> isFolder;
  if (!RFile::ListFolder(scanFolder, entries, false, true, true, nullptr, &isFolder)) return false;
  int32_t files = 0;
  int32_t subfolders = 0;
  std::vector<std::u16string> paths;
  std::vector<size_t> needTime;  // files whose local record follows the file
  paths.reserve(entries.size());
  {
    // One short hold for the folder's entries; the disk is asked outside.
    RMutexLock lock(mtxCloud);
    for (size_t i = 0; i < entries.size(); ++i) {
      paths.push_back(entries[i].substr(mirror.size() + 1));
      const std::u16string& path = paths.back();
      mapFileIds.emplace(path, std::u16string());
      if (isFolder[i]) {
        ++subfolders;
        setScannedFolders.insert(path);
        if (setStates) mapFileStates[path] = 1;
        continue;
      }
      ++files;
      if (setStates) {
        const bool editing =
            StateOr0Of(mapFileStates, path) == 8 || StateOr0Of(mapPreviousFileStates, path) == 8;
        mapFileStates[path] = editing ? 8 : 1;
      }
      // Without a local record, or unknown to the cloud: the local record
      // follows the file (SetLocalTime writes only a changed text).
      if (!mapLocalTimes.count(path) || !mapCloudTimes.count(path)) needTime.push_back(i);
    }
  }
  for (const size_t i : needTime) {
    const int64_t modified = RFile::GetModifiedTime(entries[i]);
    if (modified != 0 || RFile::FileExists(entries[i])) {
      SetLocalTime(paths[i], FormatLocalFileTime(modified));
    }
  }
  if (recursive) {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (isFolder[i] && !MapLocalFolder(paths[i], recursive, setStates, errorText)) return false;
    }
  }
  RMutexLock lock(mtxCloud);
  mapFolderFileCounts[folder] = files;
  mapFolderSubfolderCounts[folder] = subfolders;
  return true;
}

void RCloudDriveBaseAPI::LoadModifiedTimes() {
  const std::u16string timesFolder = GetModifiedTimesFolder();
  const std::u16string mirror = GetLocalAppFolder();
  std::map<std::u16string, std::u16string> cloudTimes;
  std::map<std::u16string, std::u16string> localTimes;
  std::vector<std::u16string> entries;
  std::vector<bool> isFolder;
  if (!timesFolder.empty()) {
    RFile::ListFolder(timesFolder, entries, true, true, true, nullptr, &isFolder);
  }
  // The mirror listed once, rather than a file test per record.
  std::unordered_set<std::u16string> mirrorFiles;
  std::unordered_set<std::u16string> mirrorFolders;
  if (!entries.empty()) {
    std::vector<std::u16string> items;
    std::vector<bool> itemIsFolder;
    RFile::ListFolder(mirror, items, true, true, true, nullptr, &itemIsFolder);
    for (size_t i = 0; i < items.size(); ++i) {
      (itemIsFolder[i] ? mirrorFolders : mirrorFiles).insert(items[i].substr(mirror.size() + 1));
    }
  }
  std::u16string goneFolder;  // entries below a deleted folder are gone too
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::u16string& full = entries[i];
    if (!goneFolder.empty() && full.compare(0, goneFolder.size(), goneFolder) == 0) continue;
    const std::u16string relative = full.substr(timesFolder.size() + 1);
    if (isFolder[i]) {
      if (!mirrorFolders.count(relative)) {
        RFile::DeleteFolder(full);
        goneFolder = full + u"/";
      }
      continue;
    }
    const std::u16string base = WithoutExtension(relative);
    const std::u16string extension = ExtensionOf(relative);
    if (base == relative || !mirrorFiles.count(base)) {
      RFile::DeleteFile(full);
    } else if (extension == u"cloudtime") {
      cloudTimes[base] = RFile::ReadTextFileString(full);
    } else if (extension == u"localtime") {
      localTimes[base] = RFile::ReadTextFileString(full);
    } else {
      RFile::DeleteFile(full);
    }
  }
  RMutexLock lock(mtxCloud);
  mapCloudTimes.swap(cloudTimes);
  mapLocalTimes.swap(localTimes);
}

bool RCloudDriveBaseAPI::IsInFolder(const std::u16string& folder, const std::u16string& path,
                                    bool recursive, bool includeFolders) const {
  if (!includeFolders && IsFolder(path)) return false;
  return InFolderByName(folder, path, recursive);
}

bool RCloudDriveBaseAPI::CheckEnumerated(std::u16string& errorText) const {
  if (bEnumerated.load()) return true;
  errorText = Translated(u"The cloud files have not been enumerated.");
  return false;
}

std::u16string RCloudDriveBaseAPI::KeyOf(const std::u16string& path, bool keyByMirrorPath) const {
  if (keyByMirrorPath) return path;
  return path.empty() ? GetLocalAppFolder() : GetLocalAppFolder() + u"/" + path;
}

std::vector<char> RCloudDriveBaseAPI::FolderFlagsOf(const std::vector<std::u16string>& paths) const {
  constexpr char kAsk = 2;  // unknown here: the mirror decides
  std::vector<char> flags(paths.size(), 0);
  bool ask = false;
  {
    RMutexLock lock(mtxCloud);
    if (!mapIsFolder.empty()) {
      for (size_t i = 0; i < paths.size(); ++i) {
        auto it = mapIsFolder.find(paths[i]);
        flags[i] = it != mapIsFolder.end() && it->second;
      }
      return flags;
    }
    // No cloud listing yet: the scan saw the mirror; paths it did not map
    // are asked of the disk below, without the lock.
    for (size_t i = 0; i < paths.size(); ++i) {
      if (setScannedFolders.count(paths[i])) {
        flags[i] = 1;
      } else if (!mapFileIds.count(paths[i])) {
        flags[i] = kAsk;
        ask = true;
      }
    }
  }
  const std::u16string mirror = GetLocalAppFolder();
  for (size_t i = 0; ask && i < paths.size(); ++i) {
    if (flags[i] != kAsk) continue;
    flags[i] = !mirror.empty() &&
               RFile::IsFolder(paths[i].empty() ? mirror : mirror + u"/" + paths[i]);
  }
  return flags;
}

std::vector<RCloudDriveBaseAPI::MappedEntry> RCloudDriveBaseAPI::MappedEntriesIn(
    const std::u16string& folder, bool recursive) const {
  std::vector<MappedEntry> entries;
  // The folder's entries sort together, right after "<folder>/"; all
  // entries for the top.
  const std::u16string prefix = folder.empty() ? std::u16string() : folder + u"/";
  RMutexLock lock(mtxCloud);
  // The maps share one order, so the flags and states are walked once
  // beside the ids rather than searched for each path.
  OrderedCursor folders(mapIsFolder, prefix);
  OrderedCursor scanned(setScannedFolders, prefix);
  OrderedCursor states(mapFileStates, prefix);
  const bool listed = !mapIsFolder.empty();
  for (auto it = mapFileIds.lower_bound(prefix);
       it != mapFileIds.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    const std::u16string& path = it->first;
    if (!InFolderByName(folder, path, recursive)) continue;
    // As FolderFlagsOf: the listing's flags once there are any, else what
    // the scan found to be a folder.
    bool isFolder;
    if (listed) {
      const auto* flag = folders.Find(path);
      isFolder = flag && flag->second;
    } else {
      isFolder = scanned.Find(path) != nullptr;
    }
    const auto* state = states.Find(path);
    entries.push_back({path, isFolder, state ? state->second : 0});
  }
  return entries;
}

bool RCloudDriveBaseAPI::ListFolderEntries(const std::u16string& folder, EntryMap& result,
                                           std::u16string& errorText, bool keyByMirrorPath,
                                           bool recursive) {
  if (!CheckEnumerated(errorText)) return false;
  result.clear();
  for (MappedEntry& entry : MappedEntriesIn(folder, recursive)) {
    result.emplace_hint(result.end(), KeyOf(entry.path, keyByMirrorPath), entry.isFolder);
  }
  return true;
}

bool RCloudDriveBaseAPI::ListMissingLocally(const std::u16string& folder, EntryMap& result,
                                            std::u16string& errorText, bool keyByMirrorPath,
                                            bool recursive) {
  if (!CheckEnumerated(errorText)) return false;
  result.clear();
  std::vector<std::u16string> candidates;
  for (MappedEntry& entry : MappedEntriesIn(folder, recursive)) {
    if (!entry.isFolder && entry.state != 3) candidates.push_back(std::move(entry.path));
  }
  if (candidates.empty()) return true;
  // Two listings instead of two file tests per cloud file.
  const std::u16string mirror = GetLocalAppFolder();
  const std::u16string downloading = GetDownloadingFolder();
  if (mirror.empty()) return true;
  const std::u16string scanFolder = folder.empty() ? mirror : mirror + u"/" + folder;
  const std::unordered_set<std::u16string> present = FilesBelow(scanFolder, mirror);
  const std::unordered_set<std::u16string> partial = FilesBelow(downloading, downloading);
  for (const std::u16string& path : candidates) {
    if (present.count(path) || partial.count(path)) continue;
    result.emplace_hint(result.end(), KeyOf(path, keyByMirrorPath), false);
  }
  return true;
}

bool RCloudDriveBaseAPI::ListMissingInCloud(const std::u16string& folder, EntryMap& result,
                                            std::u16string& errorText, bool keyByMirrorPath,
                                            bool recursive) {
  if (!CheckEnumerated(errorText)) return false;
  result.clear();
  const std::u16string mirror = GetLocalAppFolder();
  if (mirror.empty()) return true;
  const std::u16string scanFolder = folder.empty() ? mirror : mirror + u"/" + folder;
  std::vector<std::u16string> entries;
  std::vector<bool> isFolder;
  RFile::ListFolder(scanFolder, entries, recursive, true, true, nullptr, &isFolder);
  // Only what a cloud listing would map can be missing from it: other
  // kinds and names stay where they are.
  std::set<std::u16string> extensions;
  {
    RMutexLock lock(mtxCloud);
    extensions = setExtensions;
  }
  std::vector<std::pair<std::u16string, bool>> candidates;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::u16string path = entries[i].substr(mirror.size() + 1);
    if (HasUnmappedName(path)) continue;
    // A writer's temporary or put-aside old file stands beside the file it
    // replaces only for a moment: never the user's, never uploaded.
    if (!isFolder[i] && RFile::IsReplacementFileName(LastComponent(path))) continue;
    if (!isFolder[i] && !extensions.empty() &&
        !extensions.count(RStringUtils::ToLower(ExtensionOf(path)))) {
      continue;
    }
    candidates.emplace_back(std::move(path), isFolder[i]);
  }
  {
    RMutexLock lock(mtxCloud);
    auto kept = std::remove_if(candidates.begin(), candidates.end(), [this](const auto& c) {
      return mapFileIds.count(c.first) != 0 || StateOr0Of(mapFileStates, c.first) == 2;
    });
    candidates.erase(kept, candidates.end());
  }
  const std::u16string uploading = GetUploadingFolder();
  for (const auto& [path, folderFlag] : candidates) {
    if (RFile::FileExists(uploading + u"/" + path)) continue;
    result.emplace(KeyOf(path, keyByMirrorPath), folderFlag);
  }
  return true;
}

bool RCloudDriveBaseAPI::ListChangedInCloud(const std::u16string& /*folder*/, EntryMap& result,
                                            std::u16string& errorText, bool keyByMirrorPath,
                                            bool /*recursive*/) {
  if (!CheckEnumerated(errorText)) return false;
  result.clear();
  std::vector<std::u16string> candidates;
  {
    RMutexLock lock(mtxCloud);
    for (const auto& [path, cloudTime] : mapCloudTimes) {
      auto local = mapLocalTimes.find(path);
      if (local == mapLocalTimes.end() || !(local->second < cloudTime)) continue;
      if (StateOr0Of(mapFileStates, path) == 3) continue;
      candidates.push_back(path);
    }
  }
  const std::u16string uploading = GetUploadingFolder();
  std::vector<std::u16string> changed;
  for (std::u16string& path : candidates) {
    if (!RFile::FileExists(uploading + u"/" + path)) changed.push_back(std::move(path));
  }
  const std::vector<char> flags = FolderFlagsOf(changed);
  for (size_t i = 0; i < changed.size(); ++i) {
    result.emplace_hint(result.end(), KeyOf(changed[i], keyByMirrorPath), flags[i] != 0);
  }
  return true;
}

bool RCloudDriveBaseAPI::MoveToTrash(const std::u16string& path, bool intoTrash,
                                     std::u16string& errorText) {
  // The path is forgotten once the item has left the mirror or failed to:
  // a sync pass that met the item there without its record would take it
  // for a deletion in the cloud or a new map, and act on it twice.
  const std::u16string mirror = GetLocalAppFolder();
  const std::u16string trash = GetTrashFolder();
  if (mirror.empty() || path.empty()) {
    ForgetPath(path);
    return false;
  }
  const std::u16string item = mirror + u"/" + path;
  const bool isFile = RFile::FileExists(item);
  if (!intoTrash) {
    if (isFile) {
      RFile::DeleteFile(item);
    } else {
      RFile::DeleteFolder(item);
    }
    ForgetPath(path);
    return true;
  }
  if (!RFile::IsFolder(trash) && !RFile::CreateFolderTree(trash)) {
    ForgetPath(path);
    errorText = Translated(u"Delete failed: to create the target trash folder to move the contents to.");
    return false;
  }
  // Same-named items of different folders each keep their recovery copy:
  // a taken name gets " (2)", " (3)" and so on before its extension.
  const std::u16string name = LastComponent(path);
  const std::u16string extension = isFile ? ExtensionOf(name) : std::u16string();
  const std::u16string stem =
      extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
  std::u16string target = trash + u"/" + name;
  for (int n = 2; RFile::FileExists(target) || RFile::IsFolder(target) ||
                  RFile::FileExists(target + u".deletetime");
       ++n) {
    target = trash + u"/" + stem + u" (" + RStringUtils::Int64ToString(n) + u")" +
             (extension.empty() ? u"" : u"." + extension);
  }
  const bool moved = RFile::Move(item, target, true, true);
  ForgetPath(path);
  if (!moved) {
    errorText = Translated(u"Delete failed: Failed to move the delete file to the trash folder.");
    return false;
  }
  if (!RFile::WriteTextFile(target + u".deletetime", RStringUtils::Int64ToString(RTime::Now()))) {
    errorText = Translated(u"Delete failed: Failed write the delete time to a file.");
    return false;
  }
  const std::u16string records = GetModifiedTimesFolder() + u"/" + path;
  if (isFile) {
    RFile::DeleteFile(records + u".cloudtime");
    RFile::DeleteFile(records + u".localtime");
  } else if (RFile::IsFolder(records)) {
    RFile::DeleteFolder(records);
  }
  return true;
}

void RCloudDriveBaseAPI::ForgetPath(const std::u16string& path) {
  RMutexLock lock(mtxCloud);
  mapFileIds.erase(path);
  mapIsFolder.erase(path);
  mapFileStates.erase(path);
  mapCloudTimes.erase(path);
  mapLocalTimes.erase(path);
}

void RCloudDriveBaseAPI::RenamePathPrefix(const std::u16string& oldPath,
                                          const std::u16string& newPath) {
  RMutexLock lock(mtxCloud);
  Rekey(mapFileIds, oldPath, newPath);
  Rekey(mapIsFolder, oldPath, newPath);
  Rekey(mapFileStates, oldPath, newPath);
  Rekey(mapCloudTimes, oldPath, newPath);
  Rekey(mapLocalTimes, oldPath, newPath);
}

void RCloudDriveBaseAPI::PruneMaps(const std::set<std::u16string>& keep) {
  RMutexLock lock(mtxCloud);
  EraseUnkept(mapFileIds, keep);
  EraseUnkept(mapIsFolder, keep);
  EraseUnkept(mapPreviousFileStates, keep);
  EraseUnkept(mapCloudTimes, keep);
  EraseUnkept(mapLocalTimes, keep);
  for (auto it = mapFileStates.begin(); it != mapFileStates.end();) {
    const bool idle = it->second == 0 || it->second == 1;
    it = idle && !keep.count(it->first) ? mapFileStates.erase(it) : std::next(it);
  }
}

int32_t RCloudDriveBaseAPI::CountPendingUploads() const {
  const std::u16string uploading = GetUploadingFolder();
  if (uploading.empty()) return 0;
  std::vector<std::u16string> files;
  RFile::ListFolder(uploading, files, true, false, true);
  int32_t count = 0;
  for (const std::u16string& file : files) {
    const std::u16string extension = RStringUtils::ToLower(ExtensionOf(file));
    if (extension != u"uploadresume" && extension != u"uploadoffset" &&
        extension != u"uploadnew" && extension != u"uploadid" && extension != u"notedmodtime") {
      ++count;
    }
  }
  return count;
}
