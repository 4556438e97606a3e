#pragma once
// Internal to the archive calls (RunSevenZip.cpp, SevenZipExtract.cpp,
// SevenZipAdd.cpp); nothing else includes it.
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

// A libarchive reader of 7z archives that frees itself.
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
};

// The commands; paths and names are UTF-8. An empty folder is the current
// folder.
bool Extract(const std::string& archivePath, const std::string& folder,
             const std::vector<std::string>& names);
bool Test(const std::string& archivePath);
bool AddStored(const std::string& archivePath, const std::vector<std::string>& paths);

}  // namespace SevenZipDetail
