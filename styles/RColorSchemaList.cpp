#include "styles/RColorSchemaList.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <sys/stat.h>

#include "foundation/RFile.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"

namespace {

using PaletteList = std::vector<RColorPalette>;

std::u16string ListPath(bool userList) {
  return RFile::GetAppDataFolder() +
         (userList ? u"/Schema/UserColorSchemaList.xml" : u"/Schema/ColorSchemaList.xml");
}

// The data folder is fixed for the run, so its file names are made once.
const std::string& SystemListPath(bool userList) {
  static const std::string paths[2] = {RFile::PathToSystem(ListPath(false)),
                                       RFile::PathToSystem(ListPath(true))};
  return paths[userList ? 1 : 0];
}

// What tells one version of a list file from the next: one stat per
// lookup. The writers replace a list whole (new file, then rename), so a
// reader never sees half of one and a changed file has a new inode, time
// or size.
struct FileStamp {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return stamp;
  stamp.exists = true;
  stamp.device = static_cast<uint64_t>(info.st_dev);
  stamp.inode = static_cast<uint64_t>(info.st_ino);
  stamp.size = static_cast<int64_t>(info.st_size);
  stamp.seconds = static_cast<int64_t>(info.st_mtim.tv_sec);
  stamp.nanoseconds = static_cast<int64_t>(info.st_mtim.tv_nsec);
  return stamp;
}

struct KeptList {
  bool known = false;
  FileStamp stamp;
  // Null when the file was missing or did not load.
  std::shared_ptr<const PaletteList> palettes;
};

std::mutex& KeptLock() {
  static std::mutex lock;
  return lock;
}

KeptList& Kept(bool userList) {
  static KeptList lists[2];
  return lists[userList ? 1 : 0];
}

// The palettes of a list as its file now holds them; null when it cannot be
// read. Parses only when the file differs from the kept copy's.
std::shared_ptr<const PaletteList> Palettes(bool userList) {
  const FileStamp stamp = StampOf(SystemListPath(userList));
  {
    std::lock_guard<std::mutex> guard(KeptLock());
    const KeptList& kept = Kept(userList);
    if (kept.known && kept.stamp == stamp) return kept.palettes;
  }
  std::shared_ptr<const PaletteList> palettes;
  if (stamp.exists) {
    RXMLDocument document;
    if (document.LoadFile(ListPath(userList))) {
      auto list = std::make_shared<PaletteList>();
      ReadPalettesFromXml(document, *list);
      palettes = std::move(list);
    }
  }
  std::lock_guard<std::mutex> guard(KeptLock());
  KeptList& kept = Kept(userList);
  kept.known = true;
  kept.stamp = stamp;
  kept.palettes = palettes;
  return palettes;
}

}  // namespace

bool InstallColorSchemaList() {
  const std::u16string folder = RFile::GetAppDataFolder() + u"/Schema";
  if (!RFile::CreateFolderTree(folder)) return false;
  std::unique_ptr<uint8_t[]> data;
  uint64_t size = 0;
  if (!RFile::ReadAssetData(u"XML/ColorSchemaList.xml", data, size)) return false;
  const std::u16string path = folder + u"/ColorSchemaList.xml";
  // A file that already holds the list is left alone: rewriting it at every
  // start waited for the disk twice.
  uint64_t presentSize = 0;
  const std::unique_ptr<uint8_t[]> present = RFile::ReadFileData(path, presentSize);
  const bool same = present && presentSize == size &&
                    std::equal(data.get(), data.get() + size, present.get());
  const bool written = same || RFile::WriteFileData(path, data.get(), size);
  ForgetColorSchemaLists();
  return written;
}

bool LoadColorSchemaListXml(RXMLDocument& document, bool userList) {
  const std::u16string path = ListPath(userList);
  return RFile::FileExists(path) && document.LoadFile(path);
}

void ReadPalettesFromXml(const RXMLDocument& document, std::vector<RColorPalette>& palettes) {
  const RXMLTag& root = document.GetRoot();
  for (uint32_t i = 0; i < root.GetChildCount(); ++i) {
    const RXMLTag* element = root.GetChildAt(i);
    if (!element) continue;
    RColorPalette palette;
    if (const std::u16string* name = element->GetAttribute(u"name")) palette.name = *name;
    palette.groups.reserve(element->GetChildCount());
    for (uint32_t g = 0; g < element->GetChildCount(); ++g) {
      if (const RXMLTag* group = element->GetChildAt(g))
        palette.groups.push_back(RColorSchema::ReadGroup(*group));
    }
    if (const std::u16string* colours = element->GetAttribute(u"cThemeBackColors"))
      RColorSchema::ReadThemeBackColors(*colours, palette.cThemeBackColors);
    palettes.push_back(std::move(palette));
  }
}

bool FindColorPaletteInList(const std::u16string& name, RColorPalette& palette, bool userList) {
  const std::shared_ptr<const PaletteList> list = Palettes(userList);
  if (!list) return false;
  for (const RColorPalette& candidate : *list) {
    if (candidate.name != name) continue;
    palette = candidate;
    palette.bUserPalette = userList;
    return true;
  }
  return false;
}

bool FindColorPalette(RColorPalette& palette, const std::u16string& name) {
  if (FindColorPaletteInList(name, palette, false)) return true;
  if (FindColorPaletteInList(name, palette, true)) return true;
  palette = RColorPalette();
  return false;
}

bool ReadColorPaletteNames(std::vector<std::u16string>& names, bool userList) {
  const std::shared_ptr<const PaletteList> list = Palettes(userList);
  if (!list) return false;
  for (const RColorPalette& palette : *list) names.push_back(palette.name);
  return true;
}

bool ReadColorPalettes(std::vector<RColorPalette>& palettes, bool userList) {
  const std::shared_ptr<const PaletteList> list = Palettes(userList);
  if (!list) return false;
  palettes.insert(palettes.end(), list->begin(), list->end());
  return true;
}

void ForgetColorSchemaLists() {
  std::lock_guard<std::mutex> guard(KeptLock());
  Kept(false) = KeptList();
  Kept(true) = KeptList();
}

bool SaveUserColorSchemaList(RXMLDocument& document) {
  bool saved = false;
  if (RFile::CreateFolderTree(RFile::GetAppDataFolder() + u"/Schema")) {
    // The writer replaces the file whole; a file another program holds
    // open gets a few more tries.
    for (int attempt = 0; attempt < 20 && !saved; ++attempt)
      saved = document.SaveFile(ListPath(true), nullptr, true);
  }
  ForgetColorSchemaLists();
  return saved;
}

void ReadAllColorPalettes(std::vector<RColorPalette>& builtIn,
                          std::vector<std::u16string>& builtInNames,
                          std::vector<RColorPalette>& user, std::vector<std::u16string>& userNames) {
  builtIn.clear();
  builtInNames.clear();
  user.clear();
  userNames.clear();
  ReadColorPalettes(builtIn, false);
  ReadColorPaletteNames(builtInNames, false);
  ReadColorPalettes(user, true);
  ReadColorPaletteNames(userNames, true);
}

RColorRGBA PaletteSwatchColour(const ColorGroup& group) {
  const auto sum = [](const RColorRGBA& c) { return int(c.r) + int(c.g) + int(c.b); };
  const int fill = std::abs(sum(group.cColorBackground) - 384);
  const int frame = std::abs(sum(group.cColorFrame) - 384);
  return fill < frame ? group.cColorBackground : group.cColorFrame;
}
