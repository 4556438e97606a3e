#include "support/HeapPeak.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator interface (g++ ships no header for it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* block);
}
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
std::atomic<bool> g_watching{false};
// Allocated minus freed since the watch began, and its highest value.
std::atomic<int64_t> g_net{0};
std::atomic<int64_t> g_top{0};

void OnMalloc(const volatile void*, size_t size) {
  if (!g_watching.load(std::memory_order_relaxed)) return;
  const int64_t now = g_net.fetch_add(static_cast<int64_t>(size)) + static_cast<int64_t>(size);
  int64_t top = g_top.load();
  while (now > top && !g_top.compare_exchange_weak(top, now)) {
  }
}

// Called before the block goes, while its size is still known.
void OnFree(const volatile void* block) {
  if (!g_watching.load(std::memory_order_relaxed)) return;
  g_net.fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(block)));
}
#else
// A field of /proc/self/status in bytes ("VmHWM", "VmRSS").
size_t StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1)) * 1024;
  }
  return 0;
}
#endif

}  // namespace

HeapPeak::HeapPeak() {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer keeps a few hook pairs and never lets one go.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  (void)installed;
  g_net = 0;
  g_top = 0;
  g_watching = true;
#else
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak resident size starts again
  m_startResident = StatusBytes("VmRSS");
#endif
}

HeapPeak::~HeapPeak() {
#if defined(__SANITIZE_ADDRESS__)
  g_watching = false;
#endif
}

size_t HeapPeak::Growth() const {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<size_t>(g_top.load());
#else
  const size_t peak = StatusBytes("VmHWM");
  return peak > m_startResident ? peak - m_startResident : 0;
#endif
}
