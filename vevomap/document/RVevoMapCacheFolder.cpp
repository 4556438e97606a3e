/*
 * Maps document paths to cache folders and back, and keeps the two in step when maps move. The way
 * there is a hash, which cannot be reversed, so each folder also carries the path as text, and the
 * functions that start from folders on disk rely on that text to learn which map they belong to.
 * The data folder's path is swapped for a placeholder on writing and put back on reading.
 */
#include "vevomap/document/RVevoMapCacheFolder.h"

#include <algorithm>
#include <set>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"

namespace {

constexpr char16_t kAppFolderPlaceholder[] = u"___APPFOLDER_PLACEHOLDER___";
constexpr char16_t kMapFolderEnding[] = u"_nodl";

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again: "a" to "aa" turns "ba" into "baa" and ends. An empty search text would match
// at every position and never finish, hence the early return.
void ReplaceAll(std::u16string& text, const std::u16string& from, const std::u16string& to) {
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

std::u16string TempFolder() { return RFile::GetAppDataFolder() + u"/.TEMP"; }

}  // namespace

std::u16string GetDocumentCacheFolder(const std::u16string& path) {
  // A path ending in ".nodl" gives a name ending in "_nodl", the ending by which ListCachedMaps
  // picks out map folders.
  return TempFolder() + u"/" + RStringUtils::MD5Hex(path) + u"_" + RFile::GetExtension(path);
}

std::u16string GetDocumentCacheFolder(const std::u16string& path, bool create, bool* created) {
  const std::u16string folder = GetDocumentCacheFolder(path);
  // Set before any return, so the caller reads a defined value also when nothing is created or the
  // creation fails.
  if (created) *created = false;
  if (!create) return folder;
  if (!RFile::IsFolder(folder)) {
    if (RFile::CreateFolderTree(folder) && created) *created = true;
  }
  WriteCachePathFile(folder, path);
  return folder;
}

bool WriteCachePathFile(const std::u16string& folder, const std::u16string& path) {
  if (!RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
  std::u16string text = path;
  ReplaceAll(text, RFile::GetAppDataFolder(), kAppFolderPlaceholder);
  return RFile::WriteTextFile(folder + u"/path.txt", text);
}

std::u16string ReadCachePathFile(const std::u16string& folder) {
  const std::u16string file = folder + u"/path.txt";
  if (!RFile::FileExists(file)) return {};
  std::u16string text;
  if (!RFile::ReadTextFile(file, text)) return {};
  // A "\" is a legal character of a name here, so only a text without any
  // "/" is taken as written on Windows.
  if (text.find(u'/') == std::u16string::npos) {
    // "C:\Maps\a.nodl" becomes "C:/Maps/a.nodl", while "/Maps/a\b.nodl" never gets here and keeps
    // its name.
    for (char16_t& c : text) {
      if (c == u'\\') c = u'/';
    }
  }
  // Must follow the separator step: the expanded data folder brings in "/" of its own, and a
  // Windows text would then no longer be recognised as one.
  ReplaceAll(text, kAppFolderPlaceholder, RFile::GetAppDataFolder());
  return text;
}

void ListCachedMaps(std::map<std::u16string, int64_t>& folders) {
  std::vector<std::u16string> names;
  const std::u16string temp = TempFolder();
  // These names are joined to the folder below, whereas the shorter ListFolder call in
  // RebaseCachedMapPaths gives paths that are used as they are.
  RFile::ListFolder(temp, names, false, true, false, nullptr, nullptr, true);
  for (const std::u16string& name : names) {
    const std::u16string folder = temp + u"/" + name;
    if (!folder.ends_with(kMapFolderEnding) || !RFile::FileExists(folder + u"/path.txt")) continue;
    std::vector<std::u16string> files;
    RFile::ListFolder(folder, files, false, false, true, nullptr, nullptr, true);
    int64_t newest = 0;
    for (const std::u16string& file : files)
      newest = std::max(newest, RFile::GetModifiedTime(folder + u"/" + file));
    // Entries already in the caller's map stay; only a folder found again has its time
    // overwritten.
    folders[folder] = newest;
  }
}

bool RebaseCachedMapPaths(const std::u16string& oldPath, const std::u16string& newPath) {
  if (oldPath.empty() || newPath.empty() || oldPath == newPath) return true;
  // The closing "/" keeps siblings apart: moving "/Maps/Old" must not touch "/Maps/Older/a.nodl".
  // For a map below the folder, the rest is cut at the old path's length, so with "/A" moved to
  // "/B", "/A/x.nodl" keeps "/x.nodl" and becomes "/B/x.nodl".
  const std::u16string below = oldPath + u"/";
  bool ok = true;
  for (const std::u16string& parent : {TempFolder(), RFile::GetArchiveFolder()}) {
    std::vector<std::u16string> folders;
    RFile::ListFolder(parent, folders, false, true, false);
    for (const std::u16string& folder : folders) {
      const std::u16string map = ReadCachePathFile(folder);
      std::u16string moved;
      if (map == oldPath)
        moved = newPath;
      else if (map.starts_with(below))
        moved = newPath + map.substr(oldPath.size());
      else
        continue;
      const std::u16string name = GetDocumentCacheFolder(moved);
      // The computed name lies in ".TEMP"; only its last part, with the leading "/", is taken, so
      // a backup stays in ".Archive".
      const std::u16string target = parent + name.substr(name.find_last_of(u'/'));
      std::u16string kept = folder;
      // When the folder already has the right name, the deletion below would remove the very
      // folder to be kept.
      if (target != folder) {
        if (RFile::IsFolder(target)) RFile::DeleteFolder(target);
        if (RFile::Rename(folder, target)) kept = target;
        else ok = false;
      }
      if (!WriteCachePathFile(kept, moved)) ok = false;
    }
  }
  return ok;
}

void RemoveReplacementLeftoversOfKnownMaps() {
  // A set, because the same map can be named in both parents and needs only one pass.
  std::set<std::u16string> maps;
  for (const std::u16string& parent : {TempFolder(), RFile::GetArchiveFolder()}) {
    std::vector<std::u16string> folders;
    RFile::ListFolder(parent, folders, false, true, false);
    for (const std::u16string& folder : folders) {
      const std::u16string map = ReadCachePathFile(folder);
      if (!map.empty()) maps.insert(map);
    }
  }
  for (const std::u16string& map : maps) RFile::RemoveReplacementLeftovers(map);
}

std::u16string GetDefaultMapsFolder() {
  const std::u16string folder = RFile::GetAppDataFolder() + u"/Maps";
  if (!RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
  return folder;
}
