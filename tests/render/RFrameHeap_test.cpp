// The start-up heap: filled at once, kept while start-up frees and takes
// again, and given back once start-up has ended.
#include "render/RFrameHeap.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Blocks the compiler may not leave out.
void* volatile g_seen = nullptr;

void* Taken(size_t bytes) {
  void* block = malloc(bytes);
  g_seen = block;
  return block;
}

// Resident anonymous memory of this process in MiB (the heap is anonymous).
double AnonymousMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("RssAnon:", 0) == 0) return std::stod(line.substr(8)) / 1024.0;
  }
  return 0;
}

// The heap laid out as the program lays it out, its free pages given back.
class RFrameHeapTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only the system allocator takes these settings";
#else
    // A sanitiser's allocator keeps a heap of its own and takes no settings.
    if (!RFrameHeap::KeepPad()) GTEST_SKIP() << "the allocator does not take the settings";
    ASSERT_TRUE(RFrameHeap::ReturnLargeBlocks());
    RFrameHeap::ReturnFreePages();
#endif
  }
};

TEST_F(RFrameHeapTest, StartUpHeapIsFilledKeptAndGivenBack) {
#if defined(__GLIBC__)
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
    for (void*& block : blocks) block = Taken(RFrameHeap::kLargeBlock - 4096);
    for (void* block : blocks) free(block);
    EXPECT_LT(AnonymousMiB() - filled, 1.0) << round;
    EXPECT_GT(AnonymousMiB() - before, kHeapMiB - 1) << round;
  }
  // After the end the next free at the top gives back all but the pad.
  EXPECT_TRUE(RFrameHeap::EndStartUp());
  free(Taken(RFrameHeap::kLargeBlock - 4096));
  EXPECT_LT(AnonymousMiB() - before, RFrameHeap::kTopPad / 1048576.0 + 2);
  // A second end is no end.
  EXPECT_FALSE(RFrameHeap::EndStartUp());
  RFrameHeap::ReturnFreePages();
  EXPECT_LT(AnonymousMiB() - before, 2.0);
  // A large block the heap's top cannot hold comes straight from the
  // system again.
  const size_t mapped = mallinfo2().hblkhd;
  void* large = Taken(2 * RFrameHeap::kTopPad);
  ASSERT_NE(large, nullptr);
  EXPECT_GE(mallinfo2().hblkhd, mapped + 2 * RFrameHeap::kTopPad);
  free(large);
#endif
}

// The heap reserved here and filled by another thread while this one goes
// on allocating and writing, as start-up does: every block keeps what was
// written into it, before or during the fill, and the whole range ends up
// resident. The fill runs once.
TEST_F(RFrameHeapTest, StartUpHeapFilledElsewhereKeepsWhatIsWritten) {
#if defined(__GLIBC__)
  EXPECT_FALSE(RFrameHeap::FillStartUp()) << "nothing reserved yet";
  const double before = AnonymousMiB();
  ASSERT_TRUE(RFrameHeap::ReserveStartUp());
  constexpr size_t kBlock = 48 << 10;
  constexpr int kBlocks = 160;
  std::vector<unsigned char*> blocks;
  blocks.reserve(kBlocks);
  const auto write = [&](int count) {
    for (int i = 0; i < count; ++i) {
      auto* block = static_cast<unsigned char*>(Taken(kBlock));
      ASSERT_NE(block, nullptr);
      std::memset(block, static_cast<int>(blocks.size() % 251) + 1, kBlock);
      blocks.push_back(block);
    }
  };
  write(kBlocks / 4);
  bool filled = false;
  std::thread filler([&] { filled = RFrameHeap::FillStartUp(); });
  write(kBlocks - kBlocks / 4);
  filler.join();
  EXPECT_TRUE(filled);
  EXPECT_FALSE(RFrameHeap::FillStartUp()) << "a second fill";
  constexpr double kHeapMiB = RFrameHeap::kStartUpHeap / 1048576.0;
  EXPECT_GE(AnonymousMiB() - before, kHeapMiB - 1);
  std::vector<unsigned char> expected(kBlock);
  for (size_t i = 0; i < blocks.size(); ++i) {
    std::memset(expected.data(), static_cast<int>(i % 251) + 1, kBlock);
    EXPECT_EQ(std::memcmp(blocks[i], expected.data(), kBlock), 0) << "block " << i;
  }
  for (unsigned char* block : blocks) free(block);
  EXPECT_TRUE(RFrameHeap::EndStartUp());
  RFrameHeap::ReturnFreePages();
  EXPECT_LT(AnonymousMiB() - before, 2.0);
#endif
}

}  // namespace
