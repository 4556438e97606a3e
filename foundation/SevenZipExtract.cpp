// "x" and "t": extracting and testing 7z archives.
//
// Extraction is made safe against hostile archives in three ways: every
// entry name is checked before anything is written, so an archive with one
// bad name writes nothing at all; the sizes the archive declares must fit in
// the free space of the target's file system; and files are created
// relative to an open handle of the target folder, one component at a time,
// never following a symbolic link, so that nothing already on disk can
// redirect a write outside the folder either. An extraction that fails
// removes the files and folders it made (the disk is not left full).
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>

#include "foundation/SevenZipDetail.h"

namespace SevenZipDetail {
namespace {

class FileHandle {
 public:
  explicit FileHandle(int fd = -1) : m_fd(fd) {}
  ~FileHandle() {
    if (m_fd >= 0) close(m_fd);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  FileHandle& operator=(FileHandle&& other) noexcept {
    std::swap(m_fd, other.m_fd);
    return *this;
  }
  int Get() const { return m_fd; }
  bool IsOpen() const { return m_fd >= 0; }

 private:
  int m_fd;
};

// Only plain files and folders are extracted; links and devices in an
// archive could point outside the target folder.
bool IsPlainEntry(archive_entry* entry) {
  if (archive_entry_hardlink(entry) != nullptr) return false;
  mode_t type = archive_entry_filetype(entry);
  return type == AE_IFREG || type == AE_IFDIR;
}

std::optional<std::string> EntryName(archive_entry* entry) {
  const char* name = archive_entry_pathname_utf8(entry);
  if (name == nullptr) name = archive_entry_pathname(entry);
  if (name == nullptr) return std::nullopt;
  return SafeItemName(name);
}

// Checks every entry name and adds up the declared sizes of the files that
// will be written. False for an archive with any entry that must not be
// extracted, or one that cannot be read to its end.
bool PlanExtraction(const std::string& archivePath, bool all,
                    const std::vector<std::string>& names, uint64_t& declared) {
  Reader reader;
  if (!reader.Open(archivePath)) return false;
  archive_entry* entry = nullptr;
  int rc;
  declared = 0;
  while ((rc = archive_read_next_header(reader.Get(), &entry)) == ARCHIVE_OK) {
    std::optional<std::string> name = EntryName(entry);
    if (!IsPlainEntry(entry) || !name) return false;
    if (archive_entry_filetype(entry) != AE_IFREG || !archive_entry_size_is_set(entry)) continue;
    if (!all && !IsSelected(*name, names)) continue;
    const la_int64_t size = archive_entry_size(entry);
    if (size < 0 || static_cast<uint64_t>(size) > UINT64_MAX - declared) return false;
    declared += static_cast<uint64_t>(size);
  }
  return rc == ARCHIVE_EOF;
}

// The space an unprivileged writer may still use on the file system that
// holds `folder` (or its nearest existing parent, when it does not exist yet).
bool FreeSpace(const std::string& folder, uint64_t& space) {
  namespace fs = std::filesystem;
  fs::path probe = folder.empty() ? fs::path(".") : fs::path(folder);
  std::error_code error;
  while (!fs::exists(probe, error)) {
    if (!probe.has_relative_path() || probe.parent_path() == probe) return false;
    probe = probe.parent_path();
    if (probe.empty()) probe = ".";
  }
  struct statvfs info;
  if (statvfs(probe.c_str(), &info) != 0) return false;
  space = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  return true;
}

// What an extraction made, relative to the target folder, so that a failed
// one can take it away again: files first, then folders from the deepest.
class Made {
 public:
  void File(const std::string& name) { m_files.push_back(name); }
  void Folder(const std::string& name) { m_folders.push_back(name); }
  void Undo(int root) const {
    for (const std::string& name : m_files) unlinkat(root, name.c_str(), 0);
    for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it) {
      unlinkat(root, it->c_str(), AT_REMOVEDIR);  // only when empty
    }
  }

 private:
  std::vector<std::string> m_files;
  std::vector<std::string> m_folders;
};

// Opens (creating it when missing) the folder `part` inside `parent`.
FileHandle OpenChildFolder(int parent, const std::string& part, bool& created) {
  created = mkdirat(parent, part.c_str(), 0777) == 0;
  if (!created && errno != EEXIST) return FileHandle();
  return FileHandle(openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool WriteAll(int fd, const char* data, size_t size, int64_t offset) {
  while (size > 0) {
    ssize_t written = pwrite(fd, data, size, offset);
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
    offset += written;
  }
  return true;
}

bool CopyEntryData(archive* reader, archive_entry* entry, int fd, Progress& progress) {
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  // Never more than the entry declared: the free space was checked for that.
  const bool sized = archive_entry_size_is_set(entry) != 0;
  const uint64_t limit = sized ? static_cast<uint64_t>(archive_entry_size(entry)) : 0;
  int rc;
  while ((rc = archive_read_data_block(reader, &block, &size, &offset)) == ARCHIVE_OK) {
    if (offset < 0 || (sized && (static_cast<uint64_t>(offset) > limit ||
                                 size > limit - static_cast<uint64_t>(offset)))) {
      return false;
    }
    if (!WriteAll(fd, static_cast<const char*>(block), size, offset)) return false;
    progress.Add(size);
  }
  if (rc != ARCHIVE_EOF) return false;
  if (archive_entry_size_is_set(entry) && ftruncate(fd, archive_entry_size(entry)) != 0) {
    return false;
  }
  if (archive_entry_mtime_is_set(entry)) {
    struct timespec times[2];
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = archive_entry_mtime(entry);
    times[1].tv_nsec = archive_entry_mtime_nsec(entry);
    futimens(fd, times);  // a lost time stamp is not worth failing for
  }
  return true;
}

// Replaces whatever is at `part` inside `parent` by a new file with the
// entry's data. Unlinking first keeps a link already there from leading the
// write elsewhere.
bool WriteChildFile(archive* reader, archive_entry* entry, int parent, const std::string& part,
                    const std::string& name, Made& made, Progress& progress) {
  if (unlinkat(parent, part.c_str(), 0) != 0 && errno != ENOENT) return false;
  FileHandle file(openat(parent, part.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file.IsOpen()) return false;
  made.File(name);
  return CopyEntryData(reader, entry, file.Get(), progress);
}

bool Materialise(archive* reader, archive_entry* entry, int root, const std::string& name,
                 Made& made, Progress& progress) {
  FileHandle current(dup(root));
  size_t start = 0;
  for (;;) {
    if (!current.IsOpen()) return false;
    size_t slash = name.find('/', start);
    std::string part = name.substr(start, slash == std::string::npos ? std::string::npos
                                                                      : slash - start);
    bool last = slash == std::string::npos;
    if (last && archive_entry_filetype(entry) == AE_IFREG) {
      return WriteChildFile(reader, entry, current.Get(), part, name, made, progress);
    }
    bool created = false;
    current = OpenChildFolder(current.Get(), part, created);
    if (created) made.Folder(name.substr(0, slash));
    if (last) return current.IsOpen();
    start = slash + 1;
  }
}

// Opens the target folder, creating it and its missing parents; `created`
// receives the folders made, outermost first.
FileHandle OpenTargetFolder(const std::string& folder, std::vector<std::string>& created) {
  namespace fs = std::filesystem;
  fs::path path = folder.empty() ? fs::path(".") : fs::path(folder);
  std::error_code error;
  for (fs::path at = path; !at.empty() && !fs::exists(at, error);) {
    created.insert(created.begin(), at.string());
    fs::path parent = at.parent_path();
    if (parent == at) break;
    at = parent;
  }
  fs::create_directories(path, error);
  return FileHandle(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// An empty `names` list selects nothing; `all` selects every entry.
bool WriteEntries(const std::string& archivePath, int root, bool all,
                  const std::vector<std::string>& names, Made& made, Progress& progress) {
  Reader reader;
  if (!reader.Open(archivePath)) return false;
  archive_entry* entry = nullptr;
  int rc;
  while ((rc = archive_read_next_header(reader.Get(), &entry)) == ARCHIVE_OK) {
    std::optional<std::string> name = EntryName(entry);
    if (!name || !IsPlainEntry(entry)) return false;  // the archive changed since the check
    if (!all && !IsSelected(*name, names)) continue;
    if (!Materialise(reader.Get(), entry, root, *name, made, progress)) return false;
  }
  return rc == ARCHIVE_EOF;
}

}  // namespace

bool Extract(const std::string& archivePath, const std::string& folder,
             const std::vector<std::string>& names) {
  std::vector<std::string> wanted;
  for (const std::string& name : names) {
    if (std::optional<std::string> clean = SafeItemName(name)) wanted.push_back(*clean);
  }
  uint64_t declared = 0;
  uint64_t space = 0;
  if (!PlanExtraction(archivePath, names.empty(), wanted, declared)) return false;
  if (!FreeSpace(folder, space) || declared > space) return false;
  std::vector<std::string> createdFolders;
  FileHandle root = OpenTargetFolder(folder, createdFolders);
  Made made;
  Progress progress(declared);
  if (root.IsOpen() &&
      WriteEntries(archivePath, root.Get(), names.empty(), wanted, made, progress)) {
    return true;
  }
  if (root.IsOpen()) made.Undo(root.Get());
  for (auto it = createdFolders.rbegin(); it != createdFolders.rend(); ++it) {
    rmdir(it->c_str());  // only when empty
  }
  return false;
}

bool Test(const std::string& archivePath) {
  Reader reader;
  if (!reader.Open(archivePath)) return false;
  // The archive's bytes read so far, of its size.
  struct stat info;
  Progress progress(stat(archivePath.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size)
                                                          : 0);
  archive_entry* entry = nullptr;
  int rc;
  while ((rc = archive_read_next_header(reader.Get(), &entry)) == ARCHIVE_OK) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int data;
    while ((data = archive_read_data_block(reader.Get(), &block, &size, &offset)) == ARCHIVE_OK) {
      progress.Set(static_cast<uint64_t>(archive_filter_bytes(reader.Get(), -1)));
    }
    if (data != ARCHIVE_EOF) return false;
  }
  if (rc != ARCHIVE_EOF) return false;
  progress.Set(progress.Total());
  return true;
}

}  // namespace SevenZipDetail
