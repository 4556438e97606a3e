// "x" and "t": extracting and testing 7z archives.
//
// Extraction is made safe against hostile archives in two ways: every entry
// name is checked before anything is written, so an archive with one bad
// name writes nothing at all; and files are created relative to an open
// handle of the target folder, one component at a time, never following a
// symbolic link, so that nothing already on disk can redirect a write
// outside the folder either.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

bool AllEntriesSafe(const std::string& archivePath) {
  Reader reader;
  if (!reader.Open(archivePath)) return false;
  archive_entry* entry = nullptr;
  int rc;
  while ((rc = archive_read_next_header(reader.Get(), &entry)) == ARCHIVE_OK) {
    if (!IsPlainEntry(entry) || !EntryName(entry)) return false;
  }
  return rc == ARCHIVE_EOF;
}

// Opens (creating it when missing) the folder `part` inside `parent`.
FileHandle OpenChildFolder(int parent, const std::string& part) {
  if (mkdirat(parent, part.c_str(), 0777) != 0 && errno != EEXIST) return FileHandle();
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

bool CopyEntryData(archive* reader, archive_entry* entry, int fd) {
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  int rc;
  while ((rc = archive_read_data_block(reader, &block, &size, &offset)) == ARCHIVE_OK) {
    if (!WriteAll(fd, static_cast<const char*>(block), size, offset)) return false;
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
bool WriteChildFile(archive* reader, archive_entry* entry, int parent, const std::string& part) {
  if (unlinkat(parent, part.c_str(), 0) != 0 && errno != ENOENT) return false;
  FileHandle file(openat(parent, part.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  return file.IsOpen() && CopyEntryData(reader, entry, file.Get());
}

bool Materialise(archive* reader, archive_entry* entry, int root, const std::string& name) {
  FileHandle current(dup(root));
  size_t start = 0;
  for (;;) {
    if (!current.IsOpen()) return false;
    size_t slash = name.find('/', start);
    std::string part = name.substr(start, slash == std::string::npos ? std::string::npos
                                                                      : slash - start);
    bool last = slash == std::string::npos;
    if (last && archive_entry_filetype(entry) == AE_IFREG) {
      return WriteChildFile(reader, entry, current.Get(), part);
    }
    current = OpenChildFolder(current.Get(), part);
    if (last) return current.IsOpen();
    start = slash + 1;
  }
}

FileHandle OpenTargetFolder(const std::string& folder) {
  std::string path = folder.empty() ? std::string(".") : folder;
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return FileHandle(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// An empty `names` list selects nothing; `all` selects every entry.
bool WriteEntries(const std::string& archivePath, int root, bool all,
                  const std::vector<std::string>& names) {
  Reader reader;
  if (!reader.Open(archivePath)) return false;
  archive_entry* entry = nullptr;
  int rc;
  while ((rc = archive_read_next_header(reader.Get(), &entry)) == ARCHIVE_OK) {
    std::optional<std::string> name = EntryName(entry);
    if (!name || !IsPlainEntry(entry)) return false;  // the archive changed since the check
    if (!all && !IsSelected(*name, names)) continue;
    if (!Materialise(reader.Get(), entry, root, *name)) return false;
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
  if (!AllEntriesSafe(archivePath)) return false;
  FileHandle root = OpenTargetFolder(folder);
  return root.IsOpen() && WriteEntries(archivePath, root.Get(), names.empty(), wanted);
}

bool Test(const std::string& archivePath) {
  Reader reader;
  if (!reader.Open(archivePath)) return false;
  archive_entry* entry = nullptr;
  int rc;
  while ((rc = archive_read_next_header(reader.Get(), &entry)) == ARCHIVE_OK) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int data;
    while ((data = archive_read_data_block(reader.Get(), &block, &size, &offset)) == ARCHIVE_OK) {
    }
    if (data != ARCHIVE_EOF) return false;
  }
  return rc == ARCHIVE_EOF;
}

}  // namespace SevenZipDetail
