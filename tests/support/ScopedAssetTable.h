#pragma once
// The embedded asset table as it stood when made, installed again when this
// goes: tests that install a table of their own (a small language table,
// bytes on the heap) build it from the saved entries. Test thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/RAssetRegistry.h"

class ScopedAssetTable {
 public:
  ScopedAssetTable() {
    for (const auto& [name, fileName] : RAssetRegistry::GetFileNames()) {
      Saved saved{name, fileName, RAssetRegistry::GetResourceId(name), nullptr, 0};
      RAssetRegistry::FindResource(saved.id, saved.data, saved.size);
      m_saved.push_back(saved);
    }
  }
  ~ScopedAssetTable() { Install(Entries()); }
  ScopedAssetTable(const ScopedAssetTable&) = delete;
  ScopedAssetTable& operator=(const ScopedAssetTable&) = delete;

  // The saved entries but the one of that name; their texts live here.
  std::vector<RAssetRegistry::Entry> Entries(const std::u16string& except = u"") const {
    std::vector<RAssetRegistry::Entry> entries;
    for (const Saved& s : m_saved) {
      if (s.name == except) continue;
      entries.push_back({s.id, s.name.c_str(), s.fileName.c_str(), s.data, s.size});
    }
    return entries;
  }

  static bool Install(const std::vector<RAssetRegistry::Entry>& entries) {
    return RAssetRegistry::Install(entries.data(), entries.size());
  }

 private:
  struct Saved {
    std::u16string name;
    std::u16string fileName;
    int32_t id;
    const uint8_t* data;
    uint64_t size;
  };
  std::vector<Saved> m_saved;
};
