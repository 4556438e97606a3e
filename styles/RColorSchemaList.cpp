#include "styles/RColorSchemaList.h"

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/RFile.h"

bool InstallColorSchemaList() {
  const std::u16string folder = RFile::GetAppDataFolder() + u"/Schema";
  if (!RFile::CreateFolderTree(folder)) return false;
  std::unique_ptr<uint8_t[]> data;
  uint64_t size = 0;
  if (!RFile::ReadAssetData(u"XML/ColorSchemaList.xml", data, size)) return false;
  return RFile::WriteFileData(folder + u"/ColorSchemaList.xml", data.get(), size);
}
