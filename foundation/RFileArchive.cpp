// The archive of removed maps: the purge pass, the listing of recoverable
// entries, the days left and the restore copy. No locks; the caller's
// thread, except the restore copy, which runs as a job.
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"

namespace {

constexpr char16_t kPlaceholder[] = u"___APPFOLDER_PLACEHOLDER___";

std::u16string Entry(const std::u16string& entry, const char16_t* name) {
  return RFile::CombinePath(entry, name);
}

// The map path of an entry with the data folder put back; false when the
// entry has no "path.txt".
bool ReadMapPath(const std::u16string& entry, std::u16string& path) {
  const std::u16string file = Entry(entry, u"path.txt");
  if (!RFile::FileExists(file)) return false;
  path.clear();
  RFile::ReadTextFile(file, path);
  RStringUtils::ReplaceAll(path, kPlaceholder, RFile::GetAppDataFolder().c_str());
  return true;
}

void WriteStamp(const std::u16string& file, int64_t now) {
  RFile::WriteTextFileA(file, std::to_string(now));
}

// The stamp as strtoll reads it in base 10; false when the text holds no
// number at all (or one out of range).
bool ReadStamp(const std::u16string& file, int64_t& stamp) {
  std::string text;
  if (!RFile::ReadTextFileA(file, text)) return false;
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(begin, &end, 10);
  if (end == begin || errno == ERANGE) return false;
  stamp = static_cast<int64_t>(value);
  return true;
}

// The stamp of an entry; a missing or unreadable one is written as now
// first, so that a damaged stamp restarts the keep period instead of
// counting from 1970 (which deleted the entry at once).
int64_t StampOf(const std::u16string& entry, int64_t now) {
  const std::u16string file = Entry(entry, u"timestamp.txt");
  int64_t stamp = 0;
  if (RFile::FileExists(file) && ReadStamp(file, stamp)) return stamp;
  WriteStamp(file, now);
  return now;
}

std::vector<std::u16string> ListEntries() {
  std::vector<std::u16string> entries;
  const std::u16string archive = RFile::GetArchiveFolder();
  if (RFile::IsFolder(archive)) RFile::ListFolder(archive, entries, false, true, false);
  return entries;
}

}  // namespace

std::u16string RFile::GetArchiveFolder() { return CombinePath(GetAppDataFolder(), u".Archive"); }

void RFile::PurgeArchive(const std::u16string& suffix) {
  for (const std::u16string& entry : ListEntries()) {
    if (!suffix.empty() && !RStringUtils::EndsWith(entry, suffix)) continue;
    const int64_t now = RTime::Now();
    const std::u16string stampFile = Entry(entry, u"timestamp.txt");
    if (!FileExists(stampFile)) {
      WriteStamp(stampFile, now);
      continue;
    }
    std::u16string mapPath;
    if (ReadMapPath(entry, mapPath) && !mapPath.empty() && FileExists(mapPath)) {
      WriteStamp(stampFile, now);  // the map is still there
      continue;
    }
    const int64_t stamp = StampOf(entry, now);
    if (now - stamp > kArchiveKeepSeconds) DeleteFolder(entry);
  }
}

void RFile::ListArchive(std::map<std::u16string, std::u16string>& entries) {
  entries.clear();
  for (const std::u16string& entry : ListEntries()) {
    std::u16string mapPath;
    if (!ReadMapPath(entry, mapPath)) continue;
    if (!mapPath.empty() && FileExists(mapPath)) continue;
    entries[entry] = mapPath;
  }
}

int64_t RFile::GetArchiveTimeLeft(const std::u16string& entry, int64_t keepSeconds) {
  const int64_t now = RTime::Now();
  const int64_t expiry = StampOf(entry, now) + keepSeconds;
  if (expiry <= now) return 0;
  return (expiry - now) / 86400;
}

std::u16string RFile::CopyToTempAsync(const std::u16string& entry, const std::u16string& mapPath,
                                      int32_t finishedId, int32_t cancelledId, int32_t failedId,
                                      RInput* receiver) {
  if (!IsFolder(entry)) return std::u16string();
  if (!mapPath.empty() && FileExists(mapPath)) return std::u16string();
  // The entry's own folder name, raw: it names a folder, not a URL.
  std::u16string name = entry;
  while (!name.empty() && (name.back() == u'/' || name.back() == u'\\')) name.pop_back();
  const size_t cut = name.find_last_of(u"/\\");
  if (cut != std::u16string::npos) name = name.substr(cut + 1);
  const std::u16string target = CombinePath(CombinePath(GetAppDataFolder(), u".TEMP"), name);
  StartCopy(entry, target, true, false, finishedId, cancelledId, failedId, receiver);
  return target;
}
