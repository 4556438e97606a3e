// Bitmaps with textures: loaded on workers and taken by frame ticks, read
// back from textures and from the framebuffer.
#include "render/RBitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "ImageFixtures.h"
#include "foundation/RStringUtils.h"
#include "render/RGLHeaders.h"
#include "support/GLHarness.h"

namespace {

using namespace ImageFixtures;

// SetData takes over the buffer it is given, so the pixels are copied into a malloc block that the
// bitmap can release; the vector may be a temporary.
uint8_t* Copy(const std::vector<uint8_t>& bytes) {
  auto* p = static_cast<uint8_t*>(malloc(bytes.size()));
  memcpy(p, bytes.data(), bytes.size());
  return p;
}

class RBitmapGLTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    folder = TestEnv::MakeTempDir("bitmap-gl");
  }
  static size_t Uploads() { return GetGLQueueSizes().uploads; }
  // Spins without ticking, so the count has to be reached by workers queueing uploads. It waits
  // for the exact count and does not return if that is missed.
  static void WaitForUploads(size_t count) {
    while (Uploads() != count) std::this_thread::yield();
  }
  std::string folder;
};

TEST_F(RBitmapGLTest, APhotoLoadedOnAWorkerBecomesATextureAtTheTick) {
  const std::string path =
      WriteFile(folder, "photo.jpg", Jpeg(Corners(1600, 800, 3), 1600, 800, 6));
  RBitmap bitmap;
  bool loaded = false;
  std::thread worker([&] { loaded = bitmap.Load1(RStringUtils::ToUTF16(path), nullptr); });
  // The worker waits inside Load1 until a tick uploads its pixels, so this thread has to tick
  // before it joins; joining first would leave both waiting.
  ASSERT_TRUE(TickUntil([&] { return Uploads() == 0 && bitmap.IsLoaded(); }));
  worker.join();
  ASSERT_TRUE(loaded);
  // The 1600 x 800 picture is turned to 800 x 1600 and then scaled by 1024 / 1600 = 0.64, which
  // gives 512 x 1024.
  EXPECT_EQ(bitmap.GetWidth(), 512);  // turned upright, longer side 1024
  EXPECT_EQ(bitmap.GetHeight(), 1024);
  EXPECT_TRUE(bitmap.IsReduced());
  ASSERT_NE(bitmap.GetTextureId(), kNoTexture);
  Clear(0.1f, 0.1f, 0.1f);
  DrawTexture(bitmap.GetTextureId(), 64, 0, 128, 256);
  std::vector<uint8_t> canvas = ReadCanvas();
  // Orientation 6 turns the stored picture clockwise: its red top left corner lands at the top
  // right and its blue bottom left corner at the top left. The samples lie 8 pixels inside the
  // edges.
  EXPECT_TRUE(Near(CanvasPixel(canvas, 64 + 120, 8), kRed));   // top right
  EXPECT_TRUE(Near(CanvasPixel(canvas, 64 + 8, 8), kBlue));    // top left
  EXPECT_TRUE(Near(CanvasPixel(canvas, 64 + 64, 128), kGrey));
  EXPECT_FALSE(SaveCanvas("photo-orientation-6").empty());
}

TEST_F(RBitmapGLTest, ALoadFinishingAfterTheBitmapWasReleasedLeavesNoTexture) {
  const std::string path = WriteFile(folder, "late.png", Png(Corners(32, 32, 4), 32, 32, 4));
  // On the heap, so that it can be deleted while the worker is still inside its Load1.
  auto* bitmap = new RBitmap();
  bool loaded = false;
  std::thread worker([&] { loaded = bitmap->Load1(RStringUtils::ToUTF16(path), nullptr); });
  WaitForUploads(1);  // decoded and queued; the bitmap goes now
  delete bitmap;
  Tick();             // uploads the texture that nobody wants any more
  // The worker hands the unwanted texture back after the tick has made it, so the deletion queue
  // can be counted only once the worker has ended.
  worker.join();
  EXPECT_TRUE(loaded);
  // The worker gave the texture back: queued for deletion, deleted by a tick.
  EXPECT_EQ(GetGLQueueSizes().textures, 1u);
  Tick();
  EXPECT_EQ(GetGLQueueSizes().textures, 0u);
}

TEST_F(RBitmapGLTest, SetDataUploadsFromAWorkerWithoutBlockingTheTick) {
  RBitmap bitmap;
  bool set = false;
  std::thread worker([&] {
    set = bitmap.SetData(Copy(Corners(8, 8, 4)), 8, 8, kPixelTypeRGBA, u"worker", true);
  });
  ASSERT_TRUE(TickUntil([&] { return bitmap.IsLoaded(); }));
  worker.join();
  EXPECT_TRUE(set);
  ASSERT_NE(bitmap.GetTextureId(), kNoTexture);
  // Tolerance 0: raw RGBA pixels go through neither JPEG nor scaling and must come back unchanged.
  EXPECT_TRUE(Near(ReadTexture(bitmap.GetTextureId(), 8, 8).data(), kRed, 0));
}

TEST_F(RBitmapGLTest, SetDataKeepsTheTextureForItsOwnBufferAndDropsItForAnother) {
  RBitmap bitmap;
  ASSERT_TRUE(bitmap.SetData(Copy(Corners(8, 8, 4)), 8, 8, kPixelTypeRGBA, nullptr, true));
  const uint32_t texture = bitmap.GetTextureId();
  ASSERT_TRUE(glIsTexture(texture));
  // Passing the bitmap its own buffer must neither free the pixels nor drop the texture; just the
  // description, here the name, is set anew.
  ASSERT_TRUE(bitmap.SetData(bitmap.GetPixels(), 8, 8, kPixelTypeRGBA, u"same", false));
  EXPECT_EQ(bitmap.GetTextureId(), texture);
  ASSERT_TRUE(bitmap.SetData(Copy(Corners(4, 4, 4)), 4, 4, kPixelTypeRGBA, u"other", false));
  EXPECT_EQ(bitmap.GetTextureId(), kNoTexture);
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_FALSE(bitmap.IsReduced());
}

TEST_F(RBitmapGLTest, ATextureOnlyBitmapGetsItsPixelsBack) {
  const std::string png = Png(Corners(16, 8, 4), 16, 8, 4);
  RBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadFromMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size(),
                                    nullptr, u"memory"));
  ASSERT_NE(bitmap.GetTextureId(), kNoTexture);
  // Drops the copy in memory, so the pixels compared below can come from nowhere but the texture.
  bitmap.FreePixels();
  EXPECT_EQ(bitmap.GetPixels(), nullptr);
  ASSERT_TRUE(bitmap.ReadPixelsFromTexture());
  ASSERT_EQ(bitmap.GetPixelSize(), 16 * 8 * 4);
  EXPECT_EQ(std::vector<uint8_t>(bitmap.GetPixels(), bitmap.GetPixels() + 16 * 8 * 4),
            Corners(16, 8, 4));
  // The viewport is the screen's again.
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kCanvasWidth);
  EXPECT_EQ(viewport[3], kCanvasHeight);
}

// OpenGL counts framebuffer rows from the bottom, while this call takes y from the top and returns
// the top row first. A block that was upside down would have the blue bottom left corner at (0, 0)
// instead of the red one.
TEST_F(RBitmapGLTest, FramebufferReadBackCountsRowsFromTheTop) {
  RBitmap bitmap;
  ASSERT_TRUE(bitmap.SetData(Copy(Corners(8, 8, 4)), 8, 8, kPixelTypeRGBA, nullptr, true));
  Clear(0, 0, 0);
  DrawTexture(bitmap.GetTextureId(), 10, 20, 8, 8);
  uint64_t size = 0;
  uint8_t* block = RImg::ReadFramebufferPixels(10, 20, 8, 8, size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 8u * 8u * 4u);
  EXPECT_TRUE(Near(At(block, 8, 4, 0, 0), kRed, 12));
  EXPECT_TRUE(Near(At(block, 8, 4, 7, 7), kYellow, 12));
  // The block comes from malloc and belongs to the caller.
  free(block);
}

}  // namespace
