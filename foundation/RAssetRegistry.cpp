/*
 * Keeps three maps, filled together by Install: name to id, name to file name, and id to bytes. A
 * caller with a name gets the id first and then the bytes with FindResource. ReleaseReadPages
 * works out the address range of the stored bytes and checks it against the process's mappings
 * before it drops pages. Nothing here locks, so Install must not overlap with readers.
 */
#include "foundation/RAssetRegistry.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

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
    // An entry without bytes still has its id and file name, but FindResource answers false for it
    // unless another entry with that id brought data.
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
  // The outputs keep their old values on this path.
  if (it == Resources().end()) return false;
  data = it->second.data;
  size = it->second.size;
  return true;
}

const std::map<std::u16string, std::u16string>& RAssetRegistry::GetFileNames() {
  return FileNames();
}

bool RAssetRegistry::ReleaseReadPages() {
#if defined(__linux__)
  uintptr_t low = UINTPTR_MAX;
  uintptr_t high = 0;
  for (const auto& [id, resource] : Resources()) {
    // An empty resource has no bytes to release, and its address must not stretch the range.
    if (resource.size == 0) continue;
    const auto start = reinterpret_cast<uintptr_t>(resource.data);
    low = std::min(low, start);
    high = std::max(high, start + static_cast<uintptr_t>(resource.size));
  }
  // With no bytes registered, low is still the maximum and high still 0, so the function ends
  // here.
  if (low >= high) return false;
  FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps) return false;
  bool fileBacked = false;
  char line[512];
  while (!fileBacked && std::fgets(line, sizeof line, maps)) {
    unsigned long start = 0;
    unsigned long end = 0;
    char perms[5] = {};
    unsigned long inode = 0;
    // The starred fields, offset and device, are skipped and not counted, hence four conversions
    // for a full match.
    if (std::sscanf(line, "%lx-%lx %4s %*s %*s %lu", &start, &end, perms, &inode) != 4) continue;
    // One mapping must cover the whole range and be readable, not writable, private and backed by
    // a file (inode not 0); only then can dropped pages be read back from that file.
    fileBacked = start <= low && high <= end && perms[0] == 'r' && perms[1] == '-' &&
                 perms[3] == 'p' && inode != 0;
  }
  std::fclose(maps);
  if (!fileBacked) return false;
  // Mappings start and end on page boundaries, so the widened range stays
  // inside the one checked.
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // The masks below need a power of two. A failed sysconf, -1 cast to all ones, is turned away
  // here too.
  if (page == 0 || (page & (page - 1)) != 0) return false;
  // With 4096-byte pages, 0x5010 goes down to 0x5000 and an end of 0x7001 goes up to 0x8000.
  low &= ~(page - 1);
  high = (high + page - 1) & ~(page - 1);
  return madvise(reinterpret_cast<void*>(low), high - low, MADV_DONTNEED) == 0;
#else
  return false;
#endif
}
