/*
 * Answers questions about the running thread, the machine and the network, mostly by passing them
 * to the Platform functions and converting the text to UTF-16. Process-wide state sits in
 * file-level variables: the thread id, the two replaceable functions and the memory override are
 * atomics, while the probe address is a string and so needs a mutex. The main thread id must be
 * stored before IsMainThread can be true. The internet check copies the address, parses it and
 * then tries to connect.
 */
#include "foundation/RDevice.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"
#include "platform/PlatformDevice.h"
#include "platform/PlatformNet.h"
#include "platform/PlatformThread.h"

namespace {
std::atomic<uint64_t> g_mainThreadId{0};
std::atomic<RDevice::SleepFunction> g_sleepFunction{nullptr};
std::atomic<RDevice::BringToFrontFunction> g_bringToFront{nullptr};

// A well-known public site over plain http.
const char kDefaultProbeUrl[] = "http://www.example.com/";
constexpr int kProbeTimeoutMs = 5000;
// Guards g_probeUrl, which is read and written only while this is held.
RMutex g_probeMutex("RDevice::mtxProbe");
std::string g_probeUrl = kDefaultProbeUrl;

struct ProbeTarget {
  std::string host;
  uint16_t port = 0;
};

// Host and port of "scheme://host[:port][/...]"; port 0 when unusable.
ProbeTarget ParseProbeUrl(const std::string& url) {
  ProbeTarget target;
  size_t start = url.find("://");
  if (start == std::string::npos) return target;
  const std::string scheme = url.substr(0, start);
  const uint16_t defaultPort = scheme == "https" ? 443 : scheme == "http" ? 80 : 0;
  if (defaultPort == 0) return target;
  start += 3;
  size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? end : end - start);
  size_t colon = authority.rfind(':');
  // An IPv6 address has colons of its own, so the port's colon is looked for only behind the ']'.
  // "[::1]:8080" gives host "::1", without the brackets, and port 8080.
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string::npos) return target;
    target.host = authority.substr(1, close - 1);
    colon = authority.find(':', close);
  } else {
    target.host = authority.substr(0, colon);
  }
  if (colon == std::string::npos) {
    target.port = defaultPort;
    return target;
  }
  const std::string digits = authority.substr(colon + 1);
  // Five digits at most keep the number small enough for strtol; the range test below then turns a
  // value such as 70000 into 0.
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return target;
  long port = std::strtol(digits.c_str(), nullptr, 10);
  target.port = port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : 0;
  return target;
}

bool EqualsIgnoringAsciiCase(const std::u16string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? a[i] + 32 : a[i];
    char16_t y = b[i] >= 'A' && b[i] <= 'Z' ? b[i] + 32 : b[i];
    if (x != y) return false;
  }
  // Both texts must end together, so a mere prefix does not match.
  return i == a.size() && !b[i];
}
}  // namespace

uint64_t RDevice::GetCurrentThreadId() {
  // Cut to 32 bits. IsMainThread compares for equality, so the id given to SetMainThreadId should
  // come from here.
  return static_cast<uint32_t>(Platform::CurrentThreadId());
}

void RDevice::SetMainThreadId(uint64_t id) { g_mainThreadId.store(id); }

uint64_t RDevice::GetMainThreadId() { return g_mainThreadId.load(); }

bool RDevice::IsMainThread() {
  const uint64_t id = g_mainThreadId.load();
  // While no id is stored, the answer is false on every thread.
  return id != 0 && id == GetCurrentThreadId();
}

void RDevice::Sleep(int64_t milliseconds) {
  // Loaded once into a local, so a concurrent reset to null cannot fall between the test and the
  // call. The replacement also receives zero and negative times.
  if (SleepFunction function = g_sleepFunction.load()) {
    function(milliseconds);
    return;
  }
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void RDevice::SetSleepFunction(SleepFunction function) { g_sleepFunction.store(function); }

void RDevice::BringToFront() {
  if (BringToFrontFunction function = g_bringToFront.load()) function();
}

void RDevice::SetBringToFrontFunction(BringToFrontFunction function) {
  g_bringToFront.store(function);
}

RDevice::BringToFrontFunction RDevice::GetBringToFrontFunction() { return g_bringToFront.load(); }

std::u16string RDevice::ReadRegistryString(const std::u16string& keyPath,
                                           const std::u16string& valueName) {
  // Registry paths are case-insensitive; so is this lookup.
  if (!EqualsIgnoringAsciiCase(keyPath, "HARDWARE\\DESCRIPTION\\System\\BIOS")) return {};
  // The two known value names map to the DMI entries that hold the same facts on this system.
  if (EqualsIgnoringAsciiCase(valueName, "SystemManufacturer"))
    return RStringUtils::ToUTF16(Platform::ReadDmiValue("sys_vendor"));
  if (EqualsIgnoringAsciiCase(valueName, "SystemProductName"))
    return RStringUtils::ToUTF16(Platform::ReadDmiValue("product_name"));
  return {};
}

std::u16string RDevice::GetDeviceModel() {
  const std::u16string key = u"HARDWARE\\DESCRIPTION\\System\\BIOS";
  return ReadRegistryString(key, u"SystemManufacturer") + u" " +
         ReadRegistryString(key, u"SystemProductName");
}

std::u16string RDevice::GetComputerName() {
  return RStringUtils::ToUTF16(Platform::HostName());
}

std::u16string RDevice::GetPlatformName() {
  return RStringUtils::ToUTF16(Platform::SystemName());
}

std::u16string RDevice::GetOSVersion() {
  const std::string release = Platform::SystemRelease();
  // A release that does not start with a digit gives an empty text, not "0.0".
  if (release.empty() || release[0] < '0' || release[0] > '9') return {};
  char* rest = nullptr;
  unsigned long major = std::strtoul(release.c_str(), &rest, 10);
  unsigned long minor = 0;
  // Only the first two numbers count: "6.8.0-45-generic" gives "6.8", and a plain "6" gives "6.0".
  // Looking at rest[1] is in bounds because *rest is a '.', so at least the terminator follows.
  if (*rest == '.' && rest[1] >= '0' && rest[1] <= '9') minor = std::strtoul(rest + 1, nullptr, 10);
  return RStringUtils::ToUTF16(std::to_string(major) + "." + std::to_string(minor));
}

namespace {
// 0 means no override, so a free memory of zero cannot be set through it.
std::atomic<uint64_t> g_freeMemoryOverride{0};
}  // namespace

uint64_t RDevice::GetFreeMemory() {
  const uint64_t injected = g_freeMemoryOverride.load();
  return injected != 0 ? injected : Platform::AvailableMemoryBytes();
}

void RDevice::SetFreeMemoryOverride(uint64_t bytes) { g_freeMemoryOverride.store(bytes); }

bool RDevice::IsWindows8OrLater() { return true; }

bool RDevice::IsRunningUnderWine() { return false; }

bool RDevice::HasInternetConnection() {
  ProbeTarget target = ParseProbeUrl(GetInternetProbeUrl());
  // An unusable address counts as no connection, without any attempt. The lock was released when
  // the address was copied, so a slow connect does not hold up SetInternetProbeUrl.
  return target.port != 0 && Platform::CanConnect(target.host, target.port, kProbeTimeoutMs);
}

void RDevice::SetInternetProbeUrl(const std::string& url) {
  RMutexLock lock(g_probeMutex);
  // An empty address brings back the default one.
  g_probeUrl = url.empty() ? kDefaultProbeUrl : url;
}

std::string RDevice::GetInternetProbeUrl() {
  RMutexLock lock(g_probeMutex);
  // Returns a copy made under the lock; a reference could be read while another thread replaces
  // the string.
  return g_probeUrl;
}
