/*
 * Reads facts about the machine from sysfs, /proc and system calls, afresh at each call, and
 * answers empty or 0 on failure. The one piece of shared state is the DMI folder, guarded by a
 * mutex.
 */
#include "platform/PlatformDevice.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <mutex>
#include <sstream>

namespace Platform {
namespace {
const char kDefaultDmiFolder[] = "/sys/class/dmi/id";
std::mutex g_dmiMutex;
std::string g_dmiFolder = kDefaultDmiFolder;

// MemAvailable counts reclaimable cache too; sysinfo's free memory does
// not and would understate what a large allocation can get.
uint64_t MemAvailableFromProc() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t kib = 0;
  std::string unit;
  while (in >> key >> kib) {
    // Drops the rest of the line, so that a unit such as "kB" is not read as the next key; lines
    // without a unit work as well.
    std::getline(in, unit);
    if (key == "MemAvailable:") return kib * 1024;
  }
  return 0;
}
}  // namespace

std::string ReadDmiValue(const std::string& name) {
  std::string folder;
  {
    // The lock covers only the copy of the folder name, not the file read.
    std::lock_guard<std::mutex> lock(g_dmiMutex);
    folder = g_dmiFolder;
  }
  std::ifstream in(folder + "/" + name, std::ios::binary);
  std::string value;
  if (!in || !std::getline(in, value)) return {};
  while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
  return value;
}

void SetDmiFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_dmiMutex);
  g_dmiFolder = folder.empty() ? kDefaultDmiFolder : folder;
}

std::string SystemName() {
  struct utsname u {};
  return uname(&u) == 0 ? std::string(u.sysname) : std::string();
}

std::string SystemRelease() {
  struct utsname u {};
  return uname(&u) == 0 ? std::string(u.release) : std::string();
}

uint64_t AvailableMemoryBytes() {
  if (uint64_t available = MemAvailableFromProc()) return available;
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return 0;
  // freeram counts blocks of mem_unit bytes; the cast comes first so that the product is 64 bits
  // wide.
  return static_cast<uint64_t>(info.freeram) * info.mem_unit;
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The last byte stays zero, since a truncated name may come back without a terminator.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}
}  // namespace Platform
