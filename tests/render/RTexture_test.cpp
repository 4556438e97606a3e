// The GPU queues as seen from worker threads; no OpenGL is called here (no
// thread of this program is the main thread). Uploads taken by a real tick
// are tested in RTexture_gltest.cpp.
#include "render/RTexture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/RAppLock.h"
#include "foundation/RDevice.h"
#include "foundation/RMutex.h"
#include "render/RGLCaps.h"

namespace {

std::atomic<int> g_sleeps{0};

class RTextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RDevice::SetMainThreadId(0);
    RDevice::SetSleepFunction([](int64_t) {
      ++g_sleeps;
      std::this_thread::yield();
    });
    Reset();
    RGLCaps::SetGraphicsInitialized(true);
  }
  void TearDown() override {
    RGLCaps::SetQuitting(false);
    Reset();
    RDevice::SetSleepFunction(nullptr);
  }
  static void Reset() {
    RMutexLock lock(GetAppLock());
    ResetGLQueues();
  }
  static size_t Uploads() { return GetGLQueueSizes().uploads; }
  static void WaitForUploads(size_t count) {
    while (Uploads() != count) std::this_thread::yield();
  }
  uint8_t pixels[16] = {};
};

RTextureUploadRequest Request(const uint8_t* pixels, uint32_t* slot) {
  RTextureUploadRequest request;
  request.pixels = pixels;
  request.textureSlot = slot;
  request.width = 2;
  request.height = 2;
  return request;
}

TEST_F(RTextureTest, DeletionsFromWorkersAreQueuedOnceEach) {
  EXPECT_FALSE(DeleteTexture(kNoTexture));
  EXPECT_TRUE(DeleteTexture(12));
  EXPECT_TRUE(DeleteTexture(12));
  const uint32_t slot = 5;
  EXPECT_TRUE(DeleteTextureAt(&slot));
  EXPECT_FALSE(DeleteTextureAt(nullptr));
  EXPECT_EQ(GetGLQueueSizes().textures, 2u);
  // Only the main thread deletes.
  EXPECT_FALSE(DeleteOnePendingTexture());
  EXPECT_EQ(GetGLQueueSizes().textures, 2u);
}

TEST_F(RTextureTest, VertexBuffersAreQueuedOnceAndNeverTheNoneValue) {
  // Sprite tests in the same process may have queued buffers already: count
  // what these calls add, with names no other test uses.
  const size_t before = GetGLQueueSizes().vertexBuffers;
  QueueVertexBufferForDeletion(kNoBuffer);
  QueueVertexBufferForDeletion(0x7fff0003);
  QueueVertexBufferForDeletion(0x7fff0003);
  QueueVertexBufferForDeletion(0x7fff0004);
  EXPECT_EQ(GetGLQueueSizes().vertexBuffers, before + 2u);
}

TEST_F(RTextureTest, AWorkerWaitsWithoutTheLockUntilItsCopyIsTaken) {
  uint32_t slot = 99;
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    EXPECT_TRUE(UploadTexture(Request(pixels, &slot)));
    returned.store(true);
  });
  WaitForUploads(1);
  {
    // The worker polls with no lock held: this thread gets the lock.
    RMutexLock lock(GetAppLock());
    EXPECT_EQ(slot, kNoTexture);
    EXPECT_FALSE(returned.load());
  }
  EXPECT_TRUE(CancelTextureUploadByData(pixels));
  worker.join();
  EXPECT_TRUE(returned.load());
  EXPECT_EQ(slot, kNoTexture);
}

TEST_F(RTextureTest, ANewerUploadIntoTheSameSlotReplacesTheQueuedOne) {
  uint32_t slot = 0;
  uint8_t other[16] = {};
  std::thread first([&] { UploadTexture(Request(pixels, &slot)); });
  WaitForUploads(1);
  std::thread second([&] { UploadTexture(Request(other, &slot)); });
  first.join();  // its copy was replaced, so it returns
  EXPECT_EQ(Uploads(), 1u);
  EXPECT_FALSE(CancelTextureUploadByData(pixels));
  EXPECT_TRUE(CancelTextureUploadByData(other));
  second.join();
}

TEST_F(RTextureTest, CancellingRemovesOnlyTheFirstMatch) {
  uint32_t slotA = 0, slotB = 0;
  std::thread a([&] { UploadTexture(Request(pixels, &slotA)); });
  WaitForUploads(1);
  std::thread b([&] { UploadTexture(Request(pixels, &slotB)); });
  WaitForUploads(2);
  EXPECT_FALSE(CancelTextureUploadById(kNoTexture));
  EXPECT_FALSE(CancelTextureUploadById(1234));
  EXPECT_TRUE(CancelTextureUploadByData(pixels));
  a.join();
  EXPECT_EQ(Uploads(), 1u);
  EXPECT_TRUE(CancelTextureUploadByData(pixels));
  b.join();
  EXPECT_FALSE(CancelTextureUploadByData(pixels));
}

TEST_F(RTextureTest, AResetLetsWaitingWorkersReturn) {
  uint32_t slot = 0;
  std::thread worker([&] { UploadTexture(Request(nullptr, &slot)); });  // queued all the same
  WaitForUploads(1);
  DeleteTexture(8);
  Reset();
  worker.join();
  EXPECT_EQ(slot, kNoTexture);
  EXPECT_EQ(GetGLQueueSizes().textures, 0u);
  EXPECT_EQ(RGLCaps::GetShaderUnitX(), 1.0f);
}

TEST_F(RTextureTest, AWorkerWaitingForTheGraphicsGivesUpWhenTheProgramQuits) {
  RGLCaps::SetGraphicsInitialized(false);
  g_sleeps.store(0);
  uint32_t slot = 42;
  std::thread worker([&] { EXPECT_TRUE(UploadTexture(Request(pixels, &slot))); });
  while (g_sleeps.load() == 0) std::this_thread::yield();  // it is waiting
  EXPECT_EQ(Uploads(), 0u);
  RGLCaps::SetQuitting(true);
  worker.join();
  EXPECT_EQ(slot, kNoTexture);
  EXPECT_EQ(Uploads(), 0u);
}

TEST_F(RTextureTest, AQueuedWorkerWithdrawsItsCopyWhenTheProgramQuits) {
  uint32_t slot = 43;
  std::thread worker([&] { EXPECT_TRUE(UploadTexture(Request(pixels, &slot))); });
  WaitForUploads(1);
  RGLCaps::SetQuitting(true);
  worker.join();
  // Nobody can write into the worker's slot after it returned.
  EXPECT_EQ(slot, kNoTexture);
  EXPECT_EQ(Uploads(), 0u);
}

TEST_F(RTextureTest, AWorkerHoldingTheApplicationLockIsRefusedInsteadOfWaiting) {
  // Both waits (for the graphics and for the tick) would never end: the
  // tick needs the lock.
  for (bool graphics : {true, false}) {
    RGLCaps::SetGraphicsInitialized(graphics);
    g_sleeps.store(0);
    uint32_t slot = 44;
    bool uploaded = true;
    std::thread worker([&] {
      RMutexLock lock(GetAppLock());
      uploaded = UploadTexture(Request(pixels, &slot));
    });
    worker.join();
    EXPECT_FALSE(uploaded);
    EXPECT_EQ(slot, kNoTexture);
    EXPECT_EQ(Uploads(), 0u);
    EXPECT_EQ(g_sleeps.load(), 0);  // not a single poll
  }
}

TEST_F(RTextureTest, PixelTypes) {
  EXPECT_EQ(BytesPerPixel(kPixelTypeAlpha), 1);
  EXPECT_EQ(BytesPerPixel(kPixelTypeRGB), 3);
  EXPECT_EQ(BytesPerPixel(kPixelTypeRGBA), 4);
  EXPECT_EQ(BytesPerPixel(7), 4);
  EXPECT_EQ(PixelTypeForChannels(1), kPixelTypeAlpha);
  EXPECT_EQ(PixelTypeForChannels(3), kPixelTypeRGB);
  EXPECT_EQ(PixelTypeForChannels(2), kPixelTypeRGBA);
}

}  // namespace
