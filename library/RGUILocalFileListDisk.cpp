// What a rebuild reads of the disk: each folder once, every entry's type,
// size and time from that one read, answered from memory for the rest of
// the rebuild.
#include <sys/stat.h>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "library/RGUILocalFileList.h"
#include "library/RLibraryPaths.h"
#include "platform/PlatformFiles.h"

using namespace RLibraryPaths;

namespace {
// A name the wide path gives back unchanged: invalid UTF-8 comes back as
// U+FFFD, "\" would be read as a separator.
bool IsFaithfulSystemName(const std::string& name, const std::u16string& wide) {
  return !wide.empty() && wide.find(u'\\') == std::u16string::npos &&
         RStringUtils::ToUTF8(wide) == name;
}
}  // namespace

const RGUILocalFileList::DiskFolder& RGUILocalFileList::ReadDiskFolder(
    const std::u16string& folder) {
  auto [it, made] = diskFolders.try_emplace(folder);
  DiskFolder& read = it->second;
  if (!made) return read;
  ++iFolderReads;
  std::vector<Platform::FolderEntry> entries;
  if (!Platform::ListFolder(RFile::PathToSystem(folder), entries)) return read;
  read.listed = true;
  read.paths.reserve(entries.size());
  for (const Platform::FolderEntry& entry : entries) {
    if (entry.isFolder) ++read.folders;
    else ++read.files;
    const std::u16string name = RFile::PathFromSystem(entry.name);
    if (!IsFaithfulSystemName(entry.name, name)) continue;
    std::u16string path = folder + u"/" + name;
    diskEntries[path] = DiskEntry{entry.isFolder, entry.isFile, entry.size, entry.modifiedTime};
    read.paths.push_back(std::move(path));
  }
  return read;
}

bool RGUILocalFileList::LookUpDiskEntry(const std::u16string& path, DiskEntry& entry) {
  const std::u16string name = LastComponent(path);
  if (name.empty() || name.find(u'\\') != std::u16string::npos) return false;
  if (bRebuilding) {
    if (auto found = diskEntries.find(path); found != diskEntries.end()) {
      entry = found->second;
      return true;
    }
    // A folder read lists everything in it: what it lacks is not there.
    if (ReadDiskFolder(FolderOf(path)).listed) {
      auto found = diskEntries.find(path);
      if (found == diskEntries.end()) return false;
      entry = found->second;
      return true;
    }
  }
  // One status call. The wide path naming an entry at all is what tells a
  // faithful name here (invalid UTF-8 came back as U+FFFD).
  ++iStatusCalls;
  struct stat info {};
  if (stat(RFile::PathToSystem(path).c_str(), &info) != 0) return false;
  entry.isFolder = S_ISDIR(info.st_mode);
  entry.isFile = S_ISREG(info.st_mode);
  entry.size = entry.isFolder ? 0 : static_cast<uint64_t>(info.st_size);
  entry.modifiedTime = entry.isFolder ? 0 : static_cast<int64_t>(info.st_mtim.tv_sec);
  return true;
}

void RGUILocalFileList::ForgetDiskReads() {
  diskEntries.clear();
  diskFolders.clear();
}
