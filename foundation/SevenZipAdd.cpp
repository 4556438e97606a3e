// "a <archive> <paths...> -mx0": writes stored (uncompressed) 7z archives.
//
// The new archive is always written to a temporary file beside the target
// and renamed over it only once it is complete, so a failure at any point
// leaves an existing archive exactly as it was. Every listed path must be
// readable before anything is written: the console program would warn about
// a missing file, which counts as failure.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "foundation/SevenZipDetail.h"

namespace SevenZipDetail {
namespace {

namespace fs = std::filesystem;

struct NewItem {
  std::string name;  // item name in the archive, "/"-separated
  std::string source;
  bool folder = false;
};

bool AddTreeItem(const fs::directory_entry& entry, const std::string& name,
                 std::vector<NewItem>& items) {
  std::error_code error;
  fs::file_status status = entry.symlink_status(error);
  if (error) return false;
  // A linked file is stored with its content; a linked folder could loop, and
  // anything else is not a file, so both count as items that cannot be added.
  if (fs::is_symlink(status)) {
    status = entry.status(error);
    if (error || !fs::is_regular_file(status)) return false;
  }
  if (fs::is_directory(status)) {
    items.push_back({name, entry.path().string(), true});
  } else if (fs::is_regular_file(status)) {
    items.push_back({name, entry.path().string(), false});
  } else {
    return false;
  }
  return true;
}

bool PlanTree(const fs::path& root, const std::string& prefix, std::vector<NewItem>& items) {
  std::error_code error;
  fs::recursive_directory_iterator it(root, error), end;
  for (; !error && it != end; it.increment(error)) {
    std::string relative = it->path().lexically_relative(root).generic_string();
    if (!AddTreeItem(*it, prefix + "/" + relative, items)) return false;
  }
  return !error;
}

// A listed file becomes one item under its file name, a listed folder an
// item tree under the folder's name.
bool PlanPath(const std::string& path, std::vector<NewItem>& items) {
  fs::path clean = fs::path(path).lexically_normal();
  if (!clean.has_filename()) clean = clean.parent_path();  // "dir/" names "dir"
  std::string name = clean.filename().string();
  struct stat info;
  if (name.empty() || name == "." || name == ".." || stat(path.c_str(), &info) != 0) return false;
  if (S_ISREG(info.st_mode)) {
    items.push_back({name, path, false});
    return true;
  }
  if (!S_ISDIR(info.st_mode)) return false;
  items.push_back({name, path, true});
  return PlanTree(clean, name, items);
}

bool Plan(const std::vector<std::string>& paths, std::vector<NewItem>& items) {
  for (const std::string& path : paths) {
    if (!PlanPath(path, items)) return false;
  }
  std::sort(items.begin(), items.end(),
            [](const NewItem& a, const NewItem& b) { return a.name < b.name; });
  auto same = [](const NewItem& a, const NewItem& b) { return a.name == b.name; };
  return std::adjacent_find(items.begin(), items.end(), same) == items.end();  // duplicates fail
}

class Writer {
 public:
  Writer() : m_archive(archive_write_new()) {}
  ~Writer() {
    if (m_archive) archive_write_free(m_archive);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  bool Open(int fd) {
    return m_archive && archive_write_set_format_7zip(m_archive) == ARCHIVE_OK &&
           archive_write_set_format_option(m_archive, "7zip", "compression", "store") ==
               ARCHIVE_OK &&
           archive_write_open_fd(m_archive, fd) == ARCHIVE_OK;
  }
  bool Close() { return archive_write_close(m_archive) == ARCHIVE_OK; }
  struct archive* Get() const { return m_archive; }

 private:
  struct archive* m_archive;
};

class Entry {
 public:
  Entry() : m_entry(archive_entry_new()) {}
  ~Entry() { archive_entry_free(m_entry); }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  archive_entry* Get() const { return m_entry; }

 private:
  archive_entry* m_entry;
};

// False when the name cannot be stored: libarchive would silently write the
// item without a name otherwise.
bool Describe(archive_entry* entry, const NewItem& item, const struct stat& info) {
  archive_entry_set_pathname_utf8(entry, item.name.c_str());
  if (archive_entry_pathname_w(entry) == nullptr) return false;
  archive_entry_set_filetype(entry, item.folder ? AE_IFDIR : AE_IFREG);
  archive_entry_set_perm(entry, info.st_mode & 07777);
  archive_entry_set_size(entry, item.folder ? 0 : info.st_size);
  archive_entry_set_mtime(entry, info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
  return true;
}

bool WriteFolderItem(archive* writer, const NewItem& item) {
  struct stat info;
  if (stat(item.source.c_str(), &info) != 0) return false;
  Entry entry;
  return Describe(entry.Get(), item, info) &&
         archive_write_header(writer, entry.Get()) == ARCHIVE_OK;
}

bool WriteFileItem(archive* writer, const NewItem& item) {
  int fd = open(item.source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  Entry entry;
  if (ok) {
    ok = Describe(entry.Get(), item, info) &&
         archive_write_header(writer, entry.Get()) == ARCHIVE_OK;
  }
  std::vector<char> buffer(64 * 1024);
  int64_t total = 0;
  while (ok) {
    ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    ok = archive_write_data(writer, buffer.data(), static_cast<size_t>(got)) == got;
    total += got;
  }
  close(fd);
  return ok && total == info.st_size;  // a file that changed while read is not stored whole
}

// Copies the items of the existing archive that no new item replaces.
bool CopyKeptItems(archive* writer, const std::string& archivePath,
                   const std::set<std::string>& replaced) {
  Reader reader;
  if (!reader.Open(archivePath)) return false;
  archive_entry* entry = nullptr;
  std::vector<char> buffer(64 * 1024);
  int rc;
  while ((rc = archive_read_next_header(reader.Get(), &entry)) == ARCHIVE_OK) {
    const char* raw = archive_entry_pathname_utf8(entry);
    std::optional<std::string> name = SafeItemName(raw ? raw : "");
    if (name && replaced.count(*name)) continue;
    if (archive_write_header(writer, entry) != ARCHIVE_OK) return false;
    la_ssize_t got;
    while ((got = archive_read_data(reader.Get(), buffer.data(), buffer.size())) > 0) {
      if (archive_write_data(writer, buffer.data(), static_cast<size_t>(got)) != got) return false;
    }
    if (got < 0) return false;
  }
  return rc == ARCHIVE_EOF;
}

bool WriteArchive(int fd, const std::string& archivePath, bool exists,
                  const std::vector<NewItem>& items) {
  Writer writer;
  if (!writer.Open(fd)) return false;
  std::set<std::string> replaced;
  for (const NewItem& item : items) replaced.insert(item.name);
  if (exists && !CopyKeptItems(writer.Get(), archivePath, replaced)) return false;
  for (const NewItem& item : items) {
    bool ok = item.folder ? WriteFolderItem(writer.Get(), item) : WriteFileItem(writer.Get(), item);
    if (!ok) return false;
  }
  return writer.Close();
}

}  // namespace

bool AddStored(const std::string& archivePath, const std::vector<std::string>& paths) {
  std::vector<NewItem> items;
  if (!Plan(paths, items)) return false;
  struct stat existing;
  bool exists = stat(archivePath.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) return false;
  if (exists && items.empty()) return Test(archivePath);  // nothing to add; still must be an archive

  std::string temporary = archivePath + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  bool ok = fchmod(fd, exists ? (existing.st_mode & 07777) : 0644) == 0 &&
            WriteArchive(fd, archivePath, exists, items) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), archivePath.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace SevenZipDetail
