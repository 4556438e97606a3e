#include "foundation/RAssetRegistry.h"

namespace {

struct Resource {
  const uint8_t* data;
  uint64_t size;
};

// Function-local statics: the generated table installs itself from another
// translation unit's static initialiser, before or after this one's.
std::map<std::u16string, int32_t>& Ids() {
  static std::map<std::u16string, int32_t> ids;
  return ids;
}

std::map<std::u16string, std::u16string>& FileNames() {
  static std::map<std::u16string, std::u16string> names;
  return names;
}

std::map<int32_t, Resource>& Resources() {
  static std::map<int32_t, Resource> resources;
  return resources;
}

}  // namespace

bool RAssetRegistry::Install(const Entry* entries, size_t count) {
  Ids().clear();
  FileNames().clear();
  Resources().clear();
  for (size_t i = 0; i < count; ++i) {
    const Entry& e = entries[i];
    Ids()[e.name] = e.id;
    FileNames()[e.name] = e.fileName;
    if (e.data) Resources()[e.id] = Resource{e.data, e.size};
  }
  return true;
}

int32_t RAssetRegistry::GetResourceId(const std::u16string& name) {
  auto it = Ids().find(name);
  return it == Ids().end() ? 0 : it->second;
}

bool RAssetRegistry::FindResource(int32_t id, const uint8_t*& data, uint64_t& size) {
  auto it = Resources().find(id);
  if (it == Resources().end()) return false;
  data = it->second.data;
  size = it->second.size;
  return true;
}

const std::map<std::u16string, std::u16string>& RAssetRegistry::GetFileNames() {
  return FileNames();
}
