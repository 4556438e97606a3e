// RFile's readers of the embedded assets (table in RAssetRegistry).
#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "foundation/RAppLock.h"
#include "foundation/RAssetRegistry.h"
#include "foundation/RFile.h"
#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"

namespace {

// The extension of an asset name: the text after the last '.' of the whole
// name, so a '.' in a folder name counts ('/' does not end the search). Unlike
// RFile::GetExtension this never asks the file system: asset names are not
// paths of this machine.
std::u16string AssetExtension(const std::u16string& name) {
  size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos || dot + 1 == name.size()) return u"";
  size_t backslash = name.rfind(u'\\');
  if (backslash != std::u16string::npos && backslash > dot) return u"";
  return name.substr(dot + 1);
}

// The embedded bytes registered for an asset name (no extension). False when
// the name is unknown or its file has no bytes in this build.
bool FindAssetBytes(const std::u16string& assetName, const uint8_t*& data, uint64_t& size) {
  int32_t id = RAssetRegistry::GetResourceId(assetName);
  return id != 0 && RAssetRegistry::FindResource(id, data, size);
}

// Existence answers by extension-less name; guarded by the application lock.
std::map<std::u16string, bool>& ExistenceCache() {
  static std::map<std::u16string, bool> cache;
  return cache;
}

// Writes the asset's bytes to target. An existing file is replaced only by a
// complete new one: it is never deleted before the asset could be read.
bool WriteAssetTo(const std::u16string& file, const std::u16string& target) {
  std::unique_ptr<uint8_t[]> data;
  uint64_t size = 0;
  if (!RFile::ReadAssetData(file, data, size)) return false;
  return RFile::WriteFileData(target, data.get(), size);
}

bool ExtractOne(const std::u16string& name, const std::u16string& targetFolder,
                bool overwrite) {
  std::u16string target = targetFolder + u"/" + RFile::GetFileNameWithExtension(name, false);
  if (RFile::FileExists(target) && !overwrite) return true;
  return WriteAssetTo(name, target);
}

// Every asset file below the asset folder `folder`, written with its path
// relative to that folder. Only whole folder names match: "Icons/Lang/b"
// does not reach "Icons/Lang/black/af.png".
bool ExtractFolder(const std::vector<std::u16string>& files, const std::u16string& folder,
                   const std::u16string& targetFolder, bool overwrite) {
  std::u16string prefix = folder;
  if (prefix.empty() || prefix.back() != u'/') prefix += u'/';
  for (const std::u16string& file : files) {
    if (file.compare(0, prefix.size(), prefix) != 0) continue;
    std::u16string target = targetFolder + u"/" + file.substr(prefix.size());
    std::u16string parent = RFile::GetFolderPath(target);
    if (!RFile::IsFolder(parent)) RFile::CreateFolderTree(parent);
    if (RFile::FileExists(target) && !overwrite) continue;
    if (!WriteAssetTo(file, target)) return false;
  }
  return true;
}

}  // namespace

std::u16string RFile::RemoveExtension(const std::u16string& path) {
  size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos || dot == 0) return u"";
  return path.substr(0, dot);
}

bool RFile::AssetExists(const std::u16string& name) {
  RMutexLock lock(GetAppLock());
  std::u16string key = RemoveExtension(name);
  auto& cache = ExistenceCache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  bool exists = FindAssetBytes(key, data, size);
  cache.emplace(key, exists);
  return exists;
}

bool RFile::AssetExistsAsJPG(const std::u16string& name) {
  return AssetExists(ChangeExtensionSep(name, u"jpg", u"/"));
}

bool RFile::AssetExistsAsPNG(const std::u16string& name) {
  return AssetExists(ChangeExtensionSep(name, u"png", u"/"));
}

bool RFile::ReadAssetData(const std::u16string& name, std::unique_ptr<uint8_t[]>& data,
                          uint64_t& size) {
  LogMessage("RFile::ReadAssetData sAssetPath:%s", RStringUtils::ToUTF8(name).c_str());
  std::u16string path = name;
  if (AssetExtension(path).empty()) path += u".png";
  const uint8_t* bytes = nullptr;
  uint64_t length = 0;
  if (!FindAssetBytes(RemoveExtension(path), bytes, length)) return false;
  size = length;
  if (length == 0) return false;
  std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[length]);
  if (!copy) return false;
  std::copy(bytes, bytes + length, copy.get());
  data = std::move(copy);
  return true;
}

bool RFile::ReadAssetString(const std::u16string& name, std::string& text) {
  LogMessage("RFile::ReadAssetString sAssetPath:%s", RStringUtils::ToUTF8(name).c_str());
  const uint8_t* bytes = nullptr;
  uint64_t length = 0;
  if (!FindAssetBytes(RemoveExtension(name), bytes, length) || length == 0) return false;
  text.assign(reinterpret_cast<const char*>(bytes), length);
  return true;
}

bool RFile::ReadAssetText(const std::u16string& name, std::u16string& text) {
  std::string bytes;
  if (!ReadAssetString(name, bytes)) return false;
  text = RStringUtils::ToUTF16(bytes);
  return true;
}

bool RFile::ReadAssetBase64(const std::u16string& name, std::u16string& text) {
  std::unique_ptr<uint8_t[]> data;
  uint64_t size = 0;
  if (!ReadAssetData(name, data, size)) return false;
  std::u16string encoded;
  RStringUtils::Base64EncodeW(data.get(), size, encoded);
  data.reset();
  // A font's data runs to a megabyte: taken over, not copied, when the
  // text is empty.
  if (text.empty()) {
    text.swap(encoded);
  } else {
    text += encoded;
  }
  return true;
}

bool RFile::GetAssetFileList(std::vector<std::u16string>& list) {
  list.clear();
  for (const auto& entry : RAssetRegistry::GetFileNames()) list.push_back(entry.second);
  return true;
}

bool RFile::ExtractAsset(const std::u16string& name, const std::u16string& targetFolder,
                         bool overwrite) {
  std::vector<std::u16string> files;
  GetAssetFileList(files);
  if (!IsFolder(targetFolder)) CreateFolderTree(targetFolder);
  if (!AssetExtension(name).empty()) return ExtractOne(name, targetFolder, overwrite);
  return ExtractFolder(files, name, targetFolder, overwrite);
}
