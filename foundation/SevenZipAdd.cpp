// "a <archive> <paths...> -mx0": writes stored (uncompressed) 7z archives.
//
// The archive is written here in one pass, straight into a temporary file
// beside the target: libarchive's writer would first stage every byte in a
// second temporary file under /tmp, so that a map larger than the free space
// there could not be saved at all. The temporary file is renamed over the
// target only once it is complete, so a failure at any point leaves an
// existing archive exactly as it was. As for every file the program
// replaces, an archive reached through a symbolic link is replaced at the
// link's target (the link stays), and a read-only archive is not replaced.
// Every listed path must be readable before anything is written: the
// console program would warn about a missing file, which counts as failure.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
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

// Item names are stored as UTF-16 exactly as the system spells them (no
// normalisation: the name must find the same file again). False for bytes
// that are not UTF-8.
bool Utf8ToUtf16(const std::string& text, std::u16string& out) {
  out.clear();
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    uint32_t code = 0;
    size_t extra = 0;
    if (lead < 0x80) {
      code = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      code = lead & 0x1F;
      extra = 1;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      code = lead & 0x0F;
      extra = 2;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      code = lead & 0x07;
      extra = 3;
    } else {
      return false;
    }
    if (text.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    static const uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000) ||
        code == 0) {
      return false;
    }
    if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += extra + 1;
  }
  return !out.empty();
}

// A 7z archive written front to back: room for the signature header, then
// the bytes of every file as a stream of its own ("copy" method, one folder
// per file, as 7-Zip stores files), then the header describing them; Finish
// fills the signature header in. Nothing is staged anywhere else.
class ArchiveWriter {
  static constexpr size_t kBufferSize = size_t{1} << 20;
  static constexpr size_t kSignatureHeaderSize = 32;

 public:
  explicit ArchiveWriter(int fd) : m_fd(fd), m_buffer(new char[kBufferSize]) {}

  // Folders and files; mode holds the Unix type and permission bits.
  bool AddFolder(const std::string& name, uint32_t mode, int64_t seconds, int64_t nanoseconds) {
    Item item;
    if (!Describe(item, name, mode, seconds, nanoseconds, true)) return false;
    m_items.push_back(std::move(item));
    return true;
  }
  bool BeginFile(const std::string& name, uint32_t mode, int64_t seconds, int64_t nanoseconds) {
    Item item;
    if (!Describe(item, name, mode, seconds, nanoseconds, false)) return false;
    m_items.push_back(std::move(item));
    return true;
  }
  // The file's next bytes: either copied in, or read straight into Space
  // and taken with Commit.
  bool Append(const void* data, size_t size) {
    const char* from = static_cast<const char*>(data);
    while (size > 0) {
      size_t room = 0;
      char* to = Space(room);
      if (!to) return false;
      const size_t chunk = std::min(room, size);
      std::memcpy(to, from, chunk);
      Commit(chunk);
      from += chunk;
      size -= chunk;
    }
    return true;
  }
  char* Space(size_t& room) {
    if (m_used == kBufferSize && !Flush()) return nullptr;
    room = kBufferSize - m_used;
    return m_buffer.get() + m_used;
  }
  void Commit(size_t size) {
    Item& item = m_items.back();
    item.crc = Crc32(item.crc, m_buffer.get() + m_used, size);
    item.size += size;
    m_used += size;
  }

  // An archive without items is the signature header alone, pointing at
  // no header (as 7-Zip writes it).
  bool Finish() {
    if (!Flush()) return false;
    unsigned char start[kSignatureHeaderSize] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C, 0, 4};
    if (!m_items.empty()) {
      const std::string header = Header();
      if (!WriteAt(header.data(), header.size(), m_written)) return false;
      PutLe64(start + 12, m_written - kSignatureHeaderSize);
      PutLe64(start + 20, header.size());
      PutLe32(start + 28, Crc32(0, header.data(), header.size()));
    }
    PutLe32(start + 8, Crc32(0, start + 12, 20));
    return WriteAt(start, sizeof(start), 0);
  }

 private:

  struct Item {
    std::u16string name;
    bool folder = false;
    uint64_t size = 0;
    uint32_t crc = 0;
    uint32_t attributes = 0;
    uint64_t time = 0;
  };

  static bool Describe(Item& item, const std::string& name, uint32_t mode, int64_t seconds,
                       int64_t nanoseconds, bool folder) {
    if (!Utf8ToUtf16(name, item.name)) return false;
    item.folder = folder;
    // Windows attributes with the Unix mode in the high half (the "Unix
    // extension" bit 0x8000), as 7-Zip writes them on this system: folder
    // 0x10 or archive 0x20, and read-only 0x01 without owner write.
    item.attributes = 0x8000u | ((mode & 0xFFFFu) << 16) | (folder ? 0x10u : 0x20u) |
                      ((mode & S_IWUSR) ? 0u : 0x01u);
    // FILETIME: 100-nanosecond steps since 1601-01-01.
    const int64_t since1601 = seconds + INT64_C(11644473600);
    item.time = since1601 < 0 ? 0
                              : static_cast<uint64_t>(since1601) * 10000000u +
                                    static_cast<uint64_t>(nanoseconds / 100);
    return true;
  }

  bool WriteAt(const void* data, size_t size, uint64_t offset) {
    const char* from = static_cast<const char*>(data);
    while (size > 0) {
      ssize_t done = pwrite(m_fd, from, size, static_cast<off_t>(offset));
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) return false;
      from += done;
      size -= static_cast<size_t>(done);
      offset += static_cast<uint64_t>(done);
    }
    return true;
  }

  bool Flush() {
    if (m_used == 0) return true;
    if (!WriteAt(m_buffer.get(), m_used, m_written)) return false;
    m_written += m_used;
    m_used = 0;
    return true;
  }

  static void PutLe32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
  }
  static void PutLe64(unsigned char* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
  }
  static void Le(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  // 7z's variable-length number: the leading one bits of the first byte
  // count the bytes that follow (little-endian); its other bits hold the
  // number's highest part.
  static void Number(std::string& out, uint64_t v) {
    int extra = 0;
    while (extra < 8 && v >= (uint64_t{1} << (7 * (extra + 1)))) ++extra;
    if (extra == 8) {
      out += static_cast<char>(0xFF);
      Le(out, v, 8);
      return;
    }
    const auto mask = static_cast<unsigned>((0xFF00u >> extra) & 0xFFu);
    out += static_cast<char>(mask | static_cast<unsigned>(v >> (8 * extra)));
    Le(out, v, extra);
  }
  static void Bits(std::string& out, const std::vector<bool>& bits) {
    Number(out, (bits.size() + 7) / 8);
    for (size_t i = 0; i < bits.size(); i += 8) {
      unsigned byte = 0;
      for (size_t k = 0; k < 8; ++k) {
        if (i + k < bits.size() && bits[i + k]) byte |= 0x80u >> k;
      }
      out += static_cast<char>(byte);
    }
  }

  std::string Header() const {
    enum : char {
      kEnd = 0x00, kHeader = 0x01, kMainStreamsInfo = 0x04, kFilesInfo = 0x05,
      kPackInfo = 0x06, kUnpackInfo = 0x07, kSubStreamsInfo = 0x08, kSize = 0x09,
      kCrc = 0x0A, kFolder = 0x0B, kCodersUnpackSize = 0x0C, kEmptyStream = 0x0E,
      kEmptyFile = 0x0F, kName = 0x11, kMTime = 0x14, kAttributes = 0x15
    };
    std::vector<const Item*> streams;
    std::vector<bool> emptyStream, emptyFile;
    for (const Item& item : m_items) {
      const bool empty = item.folder || item.size == 0;
      emptyStream.push_back(empty);
      if (empty) emptyFile.push_back(!item.folder);
      if (!empty) streams.push_back(&item);
    }
    std::string h;
    h += kHeader;
    if (!streams.empty()) {
      h += kMainStreamsInfo;
      h += kPackInfo;
      Number(h, 0);
      Number(h, streams.size());
      h += kSize;
      for (const Item* item : streams) Number(h, item->size);
      h += kEnd;
      h += kUnpackInfo;
      h += kFolder;
      Number(h, streams.size());
      h += '\0';  // not external
      for (size_t i = 0; i < streams.size(); ++i) {
        Number(h, 1);  // one coder
        h += '\x01';   // a simple coder with a one-byte id
        h += '\x00';   // the copy method
      }
      h += kCodersUnpackSize;
      for (const Item* item : streams) Number(h, item->size);
      h += kEnd;
      h += kSubStreamsInfo;
      h += kCrc;
      h += '\x01';  // all defined
      for (const Item* item : streams) Le(h, item->crc, 4);
      h += kEnd;
      h += kEnd;
    }
    h += kFilesInfo;
    Number(h, m_items.size());
    if (streams.size() != m_items.size()) {
      h += kEmptyStream;
      Bits(h, emptyStream);
      if (std::find(emptyFile.begin(), emptyFile.end(), true) != emptyFile.end()) {
        h += kEmptyFile;
        Bits(h, emptyFile);
      }
    }
    std::string names;
    names += '\0';  // not external
    for (const Item& item : m_items) {
      for (char16_t c : item.name) Le(names, c, 2);
      Le(names, 0, 2);
    }
    h += kName;
    Number(h, names.size());
    h += names;
    h += kMTime;
    Number(h, 2 + 8 * m_items.size());
    h += '\x01';  // all defined
    h += '\0';    // not external
    for (const Item& item : m_items) Le(h, item.time, 8);
    h += kAttributes;
    Number(h, 2 + 4 * m_items.size());
    h += '\x01';
    h += '\0';
    for (const Item& item : m_items) Le(h, item.attributes, 4);
    h += kEnd;
    h += kEnd;
    return h;
  }

  int m_fd;
  std::unique_ptr<char[]> m_buffer;
  size_t m_used = 0;
  uint64_t m_written = kSignatureHeaderSize;  // the signature header comes last
  std::vector<Item> m_items;
};

bool WriteFolderItem(ArchiveWriter& writer, const NewItem& item) {
  struct stat info;
  if (stat(item.source.c_str(), &info) != 0) return false;
  return writer.AddFolder(item.name, info.st_mode, info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

bool WriteFileItem(ArchiveWriter& writer, const NewItem& item, Progress& progress) {
  // Non-blocking, so that a pipe put in the file's place cannot hang the save.
  int fd = open(item.source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            writer.BeginFile(item.name, info.st_mode, info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
  int64_t total = 0;
  while (ok) {
    size_t room = 0;
    char* space = writer.Space(room);
    if (!space) {
      ok = false;
      break;
    }
    ssize_t got = read(fd, space, room);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    writer.Commit(static_cast<size_t>(got));
    total += got;
    progress.Add(static_cast<uint64_t>(got));
  }
  close(fd);
  return ok && total == info.st_size;  // a file that changed while read is not stored whole
}

// Copies the items of the existing archive that no new item replaces.
bool CopyKeptItems(ArchiveWriter& writer, const std::string& archivePath,
                   const std::set<std::string>& replaced) {
  Reader reader;
  if (!reader.Open(archivePath)) return false;
  archive_entry* entry = nullptr;
  std::vector<char> buffer(256 * 1024);
  int rc;
  while ((rc = archive_read_next_header(reader.Get(), &entry)) == ARCHIVE_OK) {
    const char* raw = archive_entry_pathname_utf8(entry);
    if (raw == nullptr) return false;
    std::optional<std::string> name = SafeItemName(raw);
    if (name && replaced.count(*name)) continue;
    const uint32_t mode = archive_entry_mode(entry);
    const bool timed = archive_entry_mtime_is_set(entry) != 0;
    const int64_t seconds = timed ? archive_entry_mtime(entry) : 0;
    const int64_t nanoseconds = timed ? archive_entry_mtime_nsec(entry) : 0;
    if (archive_entry_filetype(entry) == AE_IFDIR) {
      if (!writer.AddFolder(raw, mode, seconds, nanoseconds)) return false;
      continue;
    }
    if (!writer.BeginFile(raw, mode, seconds, nanoseconds)) return false;
    // A link is stored as its target's path, which libarchive hands out
    // instead of data.
    if (archive_entry_filetype(entry) == AE_IFLNK) {
      const char* target = archive_entry_symlink_utf8(entry);
      if (target && !writer.Append(target, std::strlen(target))) return false;
    }
    la_ssize_t got;
    while ((got = archive_read_data(reader.Get(), buffer.data(), buffer.size())) > 0) {
      if (!writer.Append(buffer.data(), static_cast<size_t>(got))) return false;
    }
    if (got < 0) return false;
  }
  return rc == ARCHIVE_EOF;
}

bool WriteArchive(int fd, const std::string& archivePath, bool exists,
                  const std::vector<NewItem>& items) {
  ArchiveWriter writer(fd);
  std::set<std::string> replaced;
  for (const NewItem& item : items) replaced.insert(item.name);
  if (exists && !CopyKeptItems(writer, archivePath, replaced)) return false;
  // The new files' bytes are the work; kept items are copied first.
  uint64_t total = 0;
  for (const NewItem& item : items) {
    struct stat info;
    if (!item.folder && stat(item.source.c_str(), &info) == 0) {
      total += static_cast<uint64_t>(info.st_size);
    }
  }
  Progress progress(total);
  for (const NewItem& item : items) {
    bool ok = item.folder ? WriteFolderItem(writer, item) : WriteFileItem(writer, item, progress);
    if (!ok) return false;
  }
  return writer.Finish();
}

// The file that is really replaced: a symbolic link's target (the link
// keeps pointing at the new archive); the path itself otherwise.
std::string ReplacedFile(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

}  // namespace

bool AddStored(const std::string& archivePath, const std::vector<std::string>& paths) {
  std::vector<NewItem> items;
  if (!Plan(paths, items)) return false;
  const std::string target = ReplacedFile(archivePath);
  struct stat existing;
  bool exists = stat(target.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) return false;
  if (exists && (existing.st_mode & S_IWUSR) == 0) return false;  // read-only: kept as it is
  if (exists && items.empty()) return Test(target);  // nothing to add; still must be an archive

  std::string temporary = target + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  bool ok = fchmod(fd, exists ? (existing.st_mode & 07777) : 0644) == 0 &&
            WriteArchive(fd, target, exists, items) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace SevenZipDetail
