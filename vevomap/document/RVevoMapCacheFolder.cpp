#include "vevomap/document/RVevoMapCacheFolder.h"

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"

namespace {

constexpr char16_t kAppFolderPlaceholder[] = u"___APPFOLDER_PLACEHOLDER___";

void ReplaceAll(std::u16string& text, const std::u16string& from, const std::u16string& to) {
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

std::u16string GetDocumentCacheFolder(const std::u16string& path) {
  return RFile::GetAppDataFolder() + u"/.TEMP/" + RStringUtils::MD5Hex(path) + u"_" +
         RFile::GetExtension(path);
}

std::u16string ReadCachePathFile(const std::u16string& folder) {
  const std::u16string file = folder + u"/path.txt";
  if (!RFile::FileExists(file)) return {};
  std::u16string text;
  if (!RFile::ReadTextFile(file, text)) return {};
  ReplaceAll(text, kAppFolderPlaceholder, RFile::GetAppDataFolder());
  return text;
}

std::u16string GetDefaultMapsFolder() {
  const std::u16string folder = RFile::GetAppDataFolder() + u"/Maps";
  if (!RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
  return folder;
}
