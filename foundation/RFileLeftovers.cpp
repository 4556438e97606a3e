// Removal of the temporary files that writers killed before their rename
// left behind, and of the old files that replacements kept beside their
// target. A file goes only when its name is exactly one of ours and the
// process it names is gone: a live writer's file is never touched.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "platform/PlatformFiles.h"

namespace {

// Whether no process holds the PID. A process of another user (EPERM), or a
// later process that reuses the PID, keeps the file: harmless, while
// deleting a live writer's file would break its save.
bool IsDeadProcess(int64_t pid) {
  if (pid <= 0 || pid > INT_MAX) return false;
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The path a chain of links ends in, whether or not that exists.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < 40 && Platform::IsSymlink(path); ++hop) {
    char buffer[4096];
    const ssize_t n = readlink(path.c_str(), buffer, sizeof(buffer));
    if (n <= 0 || static_cast<size_t>(n) >= sizeof(buffer)) break;
    const std::string link(buffer, static_cast<size_t>(n));
    path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
  }
  return path;
}

}  // namespace

bool RFile::IsReplacementFileName(const std::u16string& name) {
  const std::string narrow = RStringUtils::ToUTF8(name);
  int64_t pid = 0;
  return Platform::ParseTempFileName(narrow, pid) || Platform::ParseAsideFileName(narrow, pid);
}

uint32_t RFile::RemoveStaleTempFiles(const std::u16string& folder, bool recursive) {
  uint32_t removed = 0;
  std::vector<std::string> pending{ToSystemPath(folder)};
  while (!pending.empty()) {
    const std::string current = std::move(pending.back());
    pending.pop_back();
    std::vector<Platform::FolderEntry> entries;
    if (!Platform::ListFolder(current, entries)) continue;
    for (const Platform::FolderEntry& entry : entries) {
      const std::string path = current + "/" + entry.name;
      // Linked folders lie elsewhere and are not walked into.
      if (entry.isSymlink) continue;
      if (entry.isFolder) {
        if (recursive) pending.push_back(path);
        continue;
      }
      int64_t pid = 0;
      if (!Platform::ParseTempFileName(entry.name, pid) || !Platform::IsFile(path)) continue;
      if (IsDeadProcess(pid) && Platform::RemoveFile(path)) ++removed;
    }
  }
  return removed;
}

uint32_t RFile::RemoveStaleTempFilesInDataFolder() {
  const std::u16string data = GetAppDataFolder();
  uint32_t removed = RemoveStaleTempFiles(data, false);
  for (const char16_t* name : {u"AppSettings", u"Schema"}) {
    removed += RemoveStaleTempFiles(CombinePath(data, name), false);
  }
  removed += RemoveStaleTempFiles(CombinePath(data, u"Maps"), true);
  // The maps' cache folders are written throughout; an archive entry only
  // gets its stamp written beside the copied files.
  std::vector<std::u16string> caches;
  ListFolder(CombinePath(data, u".TEMP"), caches, false, true, false);
  for (const std::u16string& cache : caches) {
    if (RStringUtils::EndsWith(cache, u"_nodl")) removed += RemoveStaleTempFiles(cache, true);
  }
  std::vector<std::u16string> entries;
  ListFolder(GetArchiveFolder(), entries, false, true, false);
  for (const std::u16string& entry : entries) removed += RemoveStaleTempFiles(entry, false);
  return removed;
}

uint32_t RFile::RemoveReplacementLeftovers(const std::u16string& path) {
  if (path.empty()) return 0;
  const std::string file = FollowLinks(ToSystemPath(path));
  const std::string folder = FolderOf(file);
  uint32_t removed = RemoveStaleTempFiles(FromSystemName(folder), false);
  std::vector<Platform::FolderEntry> entries;
  if (!Platform::ListFolder(folder, entries)) return removed;
  std::vector<std::string> kept;
  for (const Platform::FolderEntry& entry : entries) {
    int64_t pid = 0;
    if (!entry.isSymlink && entry.isFile && Platform::ParseAsideFileName(entry.name, pid) &&
        IsDeadProcess(pid)) {
      kept.push_back(folder + "/" + entry.name);
    }
  }
  if (!Platform::PathExists(file) && !Platform::IsSymlink(file)) {
    // The old file was renamed aside whole: the newest one is the last
    // state of the missing file (one replacement leaves one).
    const std::string* newest = nullptr;
    Platform::FileVersion best;
    for (const std::string& candidate : kept) {
      Platform::FileVersion version;
      if (!Platform::GetFileVersion(candidate, version)) continue;
      if (!newest || version.modifiedSeconds > best.modifiedSeconds ||
          (version.modifiedSeconds == best.modifiedSeconds &&
           version.modifiedNanoseconds > best.modifiedNanoseconds)) {
        newest = &candidate;
        best = version;
      }
    }
    if (newest && Platform::RenamePath(*newest, file, false) == Platform::RenameResult::Done) {
      ++removed;
    }
    return removed;
  }
  for (const std::string& candidate : kept) {
    if (Platform::RemoveFile(candidate)) ++removed;
  }
  return removed;
}
