// Folders: creating, deleting, listing and counting, and the user's folders.
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformFolders.h"

namespace {
bool IsSep(char16_t c) { return c == u'/' || c == u'\\'; }

// Adds a separator only when the folder lacks one, so "a/" and "a" both give the same path for a
// name. An empty folder still gets the separator, which makes the result start with it instead of
// staying relative.
std::u16string Join(const std::u16string& folder, const std::u16string& name) {
  if (!folder.empty() && IsSep(folder.back())) return folder + name;
  return folder + RFile::kSeparator + name;
}

// The folder a path stands for: its folder part when it names a file.
std::u16string FolderOf(const std::u16string& path) {
  return RFile::FileExists(path) ? RFile::GetFolderPath(path) : path;
}

// The two pointers are optional outputs of a listing; null means the caller does not want that
// column.
struct ListOptions {
  bool recursive;
  bool includeFolders;
  bool includeFiles;
  std::vector<uint64_t>* sizes;
  std::vector<bool>* isFolder;
};

// All results pass through here so that the columns stay parallel: index i in the list, in sizes
// and in isFolder describes the same entry. This holds only if the vectors start out equally long,
// since nothing here or in ListFolder clears them.
void Append(std::vector<std::u16string>& list, const ListOptions& options, std::u16string entry,
            uint64_t size, bool folder) {
  list.push_back(std::move(entry));
  if (options.sizes) options.sizes->push_back(size);
  if (options.isFolder) options.isFolder->push_back(folder);
}
}  // namespace

bool RFile::IsFolder(const std::u16string& path) {
  return !path.empty() && Platform::IsFolder(ToSystemPath(path));
}

bool RFile::CreateFolder(const std::u16string& path) {
  // Success is judged by whether the folder exists afterwards, not by what MakeFolder reports, so
  // a folder that another process creates in between counts as well.
  if (IsFolder(path)) return true;
  Platform::MakeFolder(ToSystemPath(path));
  return IsFolder(path);
}

// Walks the path's components from its start with absolute (or given)
// paths; the working directory is never changed.
bool RFile::CreateFolderTree(const std::u16string& path) {
  // The direct attempt settles the common case where the parent already exists; the walk below
  // runs only when this leaves no folder behind.
  if (!IsFolder(path)) Platform::MakeFolder(ToSystemPath(path));
  if (IsFolder(path)) return true;
  if (path.empty()) return false;
  std::u16string copy = path;
  RStringUtils::ReplaceChar(copy, u'\\', u'/');
  if (!copy.empty() && copy.back() == u'/') copy.pop_back();
  std::vector<std::u16string> pieces;
  RStringUtils::Split(copy, u"/", pieces, false);
  std::u16string built;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) built += kSeparator;
    built += pieces[i];
    // Prefixes that are empty or end in a colon or a separator name no folder to create, so they
    // are passed over. For "data/logs" the steps are "data" and then "data" joined with "logs".
    if (!built.empty() && built.back() != u':' && built.back() != kSeparator &&
        !IsFolder(built)) {
      // A failed step does not end the walk; the check of the full path after the loop decides the
      // result.
      CreateFolder(built);
    }
  }
  return IsFolder(path);
}

bool RFile::CreateParentFolder(const std::u16string& filePath) {
  std::u16string folder = GetFolderPath(filePath);
  // An empty folder part leaves nothing to create and counts as success.
  return folder.empty() || CreateFolderTree(folder);
}

// Relative paths are resolved by the system against the working directory,
// which stays as it is.
bool RFile::CreatePathFolders(const std::u16string& path, bool alwaysCreateFile, bool binary,
                              bool isFolder) {
  (void)binary;
  if (path.empty()) return false;
  if (isFolder) return CreateFolderTree(path);
  if (!CreateParentFolder(path)) return false;
  // Without alwaysCreateFile a readable file keeps its content. With it, even an existing file
  // goes on to CreateEmptyFile and ends up with zero bytes.
  if (!alwaysCreateFile && IsReadable(path)) return true;
  return CreateEmptyFile(path);
}

// A link to a folder is removed as a link; the folder it points to stays.
bool RFile::DeleteFolder(const std::u16string& path) {
  std::string system = ToSystemPath(path);
  if (!Platform::IsFolder(system)) return false;
  // This must come before the two calls below, which treat the path as a real folder and work on
  // its contents.
  if (Platform::IsSymlink(system)) return Platform::RemoveFile(system);
  // Removing an entry needs write access to the folder that holds it, so read-only is cleared
  // throughout the tree first. The result is not checked, because the deletion itself gives the
  // answer.
  SetReadOnly(path, false, true);
  return DeleteFolderRecursive(path);
}

// Works from the inside out: files and links, then subfolders, then the folder itself. The first
// file or link that cannot be removed ends the call before this folder's subfolders are touched,
// but what was deleted up to then stays deleted.
bool RFile::DeleteFolderRecursive(const std::u16string& path) {
  std::string system = ToSystemPath(path);
  std::vector<Platform::FolderEntry> entries;
  Platform::ListFolder(system, entries);
  // Files and links first: a link is never followed, whatever it points to.
  for (const Platform::FolderEntry& entry : entries) {
    // The second loop uses the same condition the other way round, so a linked folder is handled
    // here as a link and no entry is handled twice.
    if (entry.isFolder && !entry.isSymlink) continue;
    std::string child = system + "/" + entry.name;
    // Anything but a folder goes: pipes and sockets as well as files.
    bool stillThere =
        Platform::IsSymlink(child) || (Platform::PathExists(child) && !Platform::IsFolder(child));
    if (!stillThere || !Platform::RemoveFile(child)) return false;
  }
  for (const Platform::FolderEntry& entry : entries) {
    if (entry.isFolder && !entry.isSymlink) {
      DeleteFolderRecursive(Join(path, FromSystemName(entry.name)));
    }
  }
  return Platform::RemoveFolder(system);
}

// True means that at least one file was deleted; false covers a failed listing as well as a folder
// with nothing old enough.
bool RFile::DeleteFilesOlderThan(const std::u16string& folder, int64_t ageSeconds,
                                 bool recursive) {
  if (!IsFolder(folder)) return false;
  std::vector<std::u16string> files;
  // The listing is complete before the first deletion, so removing files cannot disturb it.
  if (!ListFolder(folder, files, recursive, false, true)) return false;
  const int64_t now = RTime::Now();
  bool deleted = false;
  for (const std::u16string& file : files) {
    // The comparison is strict: with ageSeconds at 60, a file aged exactly 60 stays and one aged
    // 61 goes.
    if (now - GetModifiedTime(file) > ageSeconds && DeleteFile(file)) deleted = true;
  }
  return deleted;
}

// Results are appended to the caller's vectors, each folder ahead of its contents. Only a failure
// to list the top folder makes the call fail; the result of a nested Run is dropped, so a
// subfolder that cannot be listed just adds nothing.
bool RFile::ListFolder(const std::u16string& folder, std::vector<std::u16string>& list,
                       bool recursive, bool includeFolders, bool includeFiles,
                       std::vector<uint64_t>* sizes, std::vector<bool>* isFolder,
                       bool namesOnly) {
  struct Lister {
    ListOptions options;
    std::vector<std::u16string>& list;
    bool Run(const std::u16string& folder, bool namesOnly) {
      std::vector<Platform::FolderEntry> entries;
      // Sizes need a status call per entry; kinds alone do not.
      if (!Platform::ListFolder(ToSystemPath(folder), entries, options.sizes != nullptr)) {
        return false;
      }
      for (const Platform::FolderEntry& entry : entries) {
        std::u16string name = FromSystemName(entry.name);
        std::u16string full = Join(folder, name);
        if (entry.isFolder) {
          if (options.includeFolders) Append(list, options, namesOnly ? name : full, 0, true);
          // Linked folders are listed but not entered: no cycles, no escape.
          if (options.recursive && !entry.isSymlink) Run(full, false);
        } else if (options.includeFiles) {
          Append(list, options, namesOnly ? name : full, entry.size, false);
        }
      }
      return true;
    }
  };
  if (folder.empty()) return false;
  Lister lister{{recursive, includeFolders, includeFiles, sizes, isFolder}, list};
  return lister.Run(folder, namesOnly);
}

bool RFile::ListFolderWithInfo(const std::u16string& folder,
                               std::map<std::u16string, uint64_t>& sizes, bool recursive,
                               bool includeFolders, bool includeFiles, bool namesOnly) {
  std::vector<std::u16string> list;
  std::vector<uint64_t> listSizes;
  if (!ListFolder(folder, list, recursive, includeFolders, includeFiles, &listSizes, nullptr,
                  namesOnly)) {
    return false;
  }
  // Cleared only after the listing succeeded, so a failure leaves the caller's map as it was. The
  // two variants below keep the same rule. Folders appear with size 0.
  sizes.clear();
  for (size_t i = 0; i < list.size(); ++i) sizes[list[i]] = listSizes[i];
  return true;
}

bool RFile::ListFolderToMap(const std::u16string& folder,
                            std::map<std::u16string, bool>& isFolder, bool recursive,
                            bool includeFolders, bool includeFiles, bool namesOnly) {
  std::vector<std::u16string> list;
  std::vector<bool> flags;
  if (!ListFolder(folder, list, recursive, includeFolders, includeFiles, nullptr, &flags,
                  namesOnly)) {
    return false;
  }
  isFolder.clear();
  for (size_t i = 0; i < list.size(); ++i) isFolder[list[i]] = flags[i];
  return true;
}

bool RFile::ListFolderToSet(const std::u16string& folder, std::set<std::u16string>& paths,
                            bool recursive, bool includeFolders, bool includeFiles,
                            bool namesOnly) {
  std::vector<std::u16string> list;
  if (!ListFolder(folder, list, recursive, includeFolders, includeFiles, nullptr, nullptr,
                  namesOnly)) {
    return false;
  }
  paths.clear();
  paths.insert(list.begin(), list.end());
  return true;
}

bool RFile::CountFolderEntries(const std::u16string& folder, uint32_t& files, uint32_t& folders,
                               bool recursive, const std::u16string& extension) {
  if (!IsFolder(folder)) return false;
  std::vector<std::u16string> list;
  std::vector<bool> flags;
  if (!ListFolder(folder, list, recursive, true, true, nullptr, &flags)) return false;
  // The extension filters files only, ignoring case, and an empty one lets every file count.
  // Folders are counted whatever it is.
  const std::u16string wanted = RStringUtils::ToLower(extension);
  files = 0;
  folders = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (flags[i]) {
      ++folders;
    } else if (wanted.empty() || RStringUtils::ToLower(GetExtension(list[i])) == wanted) {
      ++files;
    }
  }
  return true;
}

uint32_t RFile::CountFiles(const std::u16string& folder) {
  uint32_t files = 0, folders = 0;
  // Zero stands for a folder without files and for one that cannot be listed; callers who must
  // tell them apart need CountFolderEntries.
  return CountFolderEntries(folder, files, folders, false, std::u16string()) ? files : 0;
}

uint32_t RFile::CountSubfolders(const std::u16string& folder) {
  uint32_t files = 0, folders = 0;
  return CountFolderEntries(folder, files, folders, false, std::u16string()) ? folders : 0;
}

bool RFile::CanListFolder(const std::u16string& path) {
  std::u16string folder = FolderOf(path);
  return !folder.empty() && Platform::CanListFolder(ToSystemPath(folder));
}

// Finds out by really writing a small file and removing it again, so the folder is briefly changed
// by the question.
bool RFile::HasWriteAccess(const std::u16string& path) {
  const std::u16string folder = FolderOf(path);
  if (folder.empty()) return false;
  std::u16string name;
  for (uint32_t n = 0; n < 100000; ++n) {
    name = Join(folder, u"__TESTFILE__" + RStringUtils::UInt64ToString(n) + u".txt");
    // Takes the first free number: if the name with 0 exists, the one with 1 is tried.
    if (!FileExists(name)) break;
  }
  if (!WriteTextFile(name, u"TESTING WRITE ACCESS") || !FileExists(name)) return false;
  SetReadOnly(name, false, false);
  DeleteFile(name);
  return true;
}

// The per-user data home (XDG) stands for the roaming application data.
std::u16string RFile::GetRoamingAppDataFolder() {
  return FromSystemName(Platform::DataHomeFolder());
}

std::u16string RFile::GetAppDataFolder() {
  // Worked out once, on the first call, and kept for the life of the process; later changes to the
  // data home are not noticed.
  static const std::u16string folder = [] {
    std::u16string base = GetRoamingAppDataFolder();
    return base.empty() ? GetAppFolderSuffix() : base + GetAppFolderSuffix();
  }();
  return folder;
}

std::u16string RFile::GetAudioRecordingsFolder() {
  std::u16string folder = Join(GetAppDataFolder(), u"AudioRecordings");
  // The folder is created on demand, but the path is returned even if that fails.
  if (!IsFolder(folder)) CreateFolderTree(folder);
  return folder;
}

std::u16string RFile::GetSpecialFolder(int kind) {
  Platform::UserFolder which;
  switch (kind) {
    case kFolderDocuments: which = Platform::UserFolder::Documents; break;
    case kFolderPictures: which = Platform::UserFolder::Pictures; break;
    case kFolderMusic: which = Platform::UserFolder::Music; break;
    case kFolderVideos: which = Platform::UserFolder::Videos; break;
    case kFolderDesktop: which = Platform::UserFolder::Desktop; break;
    default: return std::u16string();
  }
  std::u16string folder = FromSystemName(Platform::UserFolderPath(which));
  // Gives a path only for a folder that exists, and an empty string otherwise, as for an unknown
  // kind. GetDesktopFolder below returns its path without this check.
  return IsFolder(folder) ? folder : std::u16string();
}

std::u16string RFile::GetDesktopFolder() {
  return FromSystemName(Platform::UserFolderPath(Platform::UserFolder::Desktop));
}

// Every absolute path lies on the one root "/".
std::u16string RFile::GetDesktopDrive() { return u"/"; }

// Documents often does not exist yet on this system; its known location is
// used all the same (callers create what they need below it).
std::u16string RFile::GetDocumentsAppFolder() {
  static const std::u16string folder = [] {
    std::u16string documents =
        FromSystemName(Platform::UserFolderPath(Platform::UserFolder::Documents));
    return documents.empty() ? GetAppFolderSuffix() : documents + GetAppFolderSuffix();
  }();
  return folder;
}

// Begins with a slash because callers append it directly to a base folder without Join.
std::u16string RFile::GetAppFolderSuffix() { return u"/Larkspinel/Tarlen"; }

std::map<std::u16string, std::u16string> RFile::GetLogicalDrives() {
  return {{u"/", u"/"}};
}
