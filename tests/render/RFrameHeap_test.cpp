// The start-up heap: filled at once, kept while start-up frees and takes
// again, and given back once start-up has ended.
#include "render/RFrameHeap.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Resident anonymous memory of this process in MiB (the heap is anonymous).
double AnonymousMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("RssAnon:", 0) == 0) return std::stod(line.substr(8)) / 1024.0;
  }
  return 0;
}

TEST(RFrameHeap, StartUpHeapIsFilledKeptAndGivenBack) {
#if !defined(__GLIBC__)
  GTEST_SKIP() << "only the system allocator takes these settings";
#else
  // A sanitiser's allocator keeps a heap of its own and takes no settings.
  if (!RFrameHeap::KeepPad()) GTEST_SKIP() << "the allocator does not take the settings";
  ASSERT_TRUE(RFrameHeap::ReturnLargeBlocks());
  RFrameHeap::ReturnFreePages();
  const double before = AnonymousMiB();
  ASSERT_TRUE(RFrameHeap::PrepareStartUp());
  constexpr double kHeapMiB = RFrameHeap::kStartUpHeap / 1048576.0;
  const double filled = AnonymousMiB();
  EXPECT_GE(filled - before, kHeapMiB - 1);
  // Blocks under the large-block bound, taken and freed as start-up does,
  // come from the filled heap: nothing more becomes resident, nothing is
  // given back.
  for (int round = 0; round < 3; ++round) {
    void* blocks[64];
    for (void*& block : blocks) block = malloc(RFrameHeap::kLargeBlock - 4096);
    for (void* block : blocks) free(block);
    EXPECT_LT(AnonymousMiB() - filled, 1.0) << round;
    EXPECT_GT(AnonymousMiB() - before, kHeapMiB - 1) << round;
  }
  // A second end is no end.
  EXPECT_TRUE(RFrameHeap::EndStartUp());
  EXPECT_FALSE(RFrameHeap::EndStartUp());
  RFrameHeap::ReturnFreePages();
  EXPECT_LT(AnonymousMiB() - before, 2.0);
  // Large blocks come straight from the system again.
  void* large = malloc(RFrameHeap::kLargeBlock * 4);
  ASSERT_NE(large, nullptr);
  free(large);
  EXPECT_LT(AnonymousMiB() - before, 2.0);
#endif
}

}  // namespace
