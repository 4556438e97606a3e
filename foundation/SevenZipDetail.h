#pragma once
// Internal to the archive calls (RunSevenZip.cpp, SevenZipExtract.cpp,
// SevenZipAdd.cpp); nothing else includes it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct archive;

namespace SevenZipDetail {

// The item name an archive entry stands for: "\" read as a separator, empty
// and "." parts dropped, no trailing separator. Nothing for names that would
// leave the folder they are extracted to (absolute, drive-qualified, "..")
// or that are empty.
std::optional<std::string> SafeItemName(const std::string& raw);

// True when item is one of names or lies below one of them.
bool IsSelected(const std::string& item, const std::vector<std::string>& names);

// The CRC-32 of 7z (and zip, PNG): continue from `crc`, 0 to start.
uint32_t Crc32(uint32_t crc, const void* data, size_t size);

// The 7z signature header of an open regular file of `size` bytes is sound:
// signature, version, its own CRC, a next header that lies inside the file
// and whose bytes match their CRC (or no next header at all: an empty
// archive). Hostile archives are refused here, before libarchive reads them.
bool StartHeaderIsSound(int fd, uint64_t size);

// A libarchive reader of 7z archives that frees itself. Open accepts only
// regular files whose start header is sound, and libarchive reads the very
// file that was checked.
class Reader {
 public:
  Reader();
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  bool Open(const std::string& path);
  struct archive* Get() const { return m_archive; }

 private:
  struct archive* m_archive;
  int m_fd = -1;
};

// How far a command got, reported to the thread's archive progress target
// (ArchiveProgressTarget) as a percentage of `total` bytes, and only when
// the percentage changes.
class Progress {
 public:
  explicit Progress(uint64_t total) : m_total(total) {}
  void Add(uint64_t bytes);
  void Set(uint64_t done);
  uint64_t Total() const { return m_total; }

 private:
  uint64_t m_total;
  uint64_t m_done = 0;
  int m_reported = -1;
};

// The commands; paths and names are UTF-8. An empty folder is the current
// folder.
bool Extract(const std::string& archivePath, const std::string& folder,
             const std::vector<std::string>& names);
bool Test(const std::string& archivePath);
bool AddStored(const std::string& archivePath, const std::vector<std::string>& paths);

}  // namespace SevenZipDetail
