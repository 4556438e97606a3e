// The archive of removed maps: the purge pass, the listing of recoverable
// entries, the days left and the restore copy. No locks; the caller's
// thread, except the restore copy, which runs as a job.
#include <charconv>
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

// The stamp as this program writes it: the decimal digits of a time after
// 1970 and not after now. Anything else (trailing text, "0", a number out of
// range, a time still to come) is no stamp of ours; read as a number it could
// delete the entry at once or overflow the time arithmetic.
bool ReadStamp(const std::u16string& file, int64_t now, int64_t& stamp) {
  std::string text;
  if (!RFile::ReadTextFileA(file, text)) return false;
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const std::from_chars_result read = std::from_chars(text.data(), end, value, 10);
  if (read.ec != std::errc() || read.ptr != end || value <= 0 || value > now) return false;
  stamp = value;
  return true;
}

// The stamp of an entry; a missing or foreign one is written as now first,
// so that the entry is kept for its full time.
int64_t StampOf(const std::u16string& entry, int64_t now) {
  const std::u16string file = Entry(entry, u"timestamp.txt");
  int64_t stamp = 0;
  if (RFile::FileExists(file) && ReadStamp(file, now, stamp)) return stamp;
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
  // The stamp is never after now, so neither difference can overflow.
  const int64_t left = keepSeconds - (now - StampOf(entry, now));
  return left <= 0 ? 0 : left / 86400;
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
