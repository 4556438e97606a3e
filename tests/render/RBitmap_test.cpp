// Bitmaps without OpenGL: no thread here is the main thread, and the
// program counts as quitting, so uploads give up at once and leave no
// texture. Textures are tested in RBitmap_gltest.cpp.
#include "render/RBitmap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "ImageFixtures.h"
#include "foundation/RDevice.h"
#include "foundation/RStringUtils.h"
#include "render/RGLCaps.h"

namespace {

using namespace ImageFixtures;

// A malloc block, because SetData takes ownership of its buffer and the bitmap releases it later.
uint8_t* Copy(const std::vector<uint8_t>& bytes) {
  auto* p = static_cast<uint8_t*>(malloc(bytes.size()));
  memcpy(p, bytes.data(), bytes.size());
  return p;
}

// A bitmap whose pixel at (x, y) has the value 10 x y + x in every byte.
void FillNumbered(RBitmap& bitmap, int width, int height, int pixelType) {
  const int bpp = BytesPerPixel(pixelType);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * bpp);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < bpp; ++c) {
        // The numbers tell the pixels apart as long as the width is at most 10 and 10 x y + x
        // stays below 256; beyond that the byte wraps.
        pixels[(y * width + x) * bpp + c] = static_cast<uint8_t>(10 * y + x);
      }
    }
  }
  // A failing ASSERT leaves this helper but not the test that called it, which then runs on with
  // the bitmap as it was.
  ASSERT_TRUE(bitmap.SetData(Copy(pixels), width, height, pixelType, u"numbered", false));
}

// Reads the first byte of the pixel, which stands for the others after FillNumbered. There is no
// range check, and the bitmap must have pixels.
int Value(const RBitmap& bitmap, int x, int y) {
  return bitmap.GetPixels()[(y * bitmap.GetWidth() + x) * BytesPerPixel(bitmap.GetPixelType())];
}

class RBitmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RDevice::SetMainThreadId(0);
    RGLCaps::SetGraphicsInitialized(false);
    // Without this an upload would wait for a main thread that does not exist here.
    RGLCaps::SetQuitting(true);
    folder = TestEnv::MakeTempDir("bitmap");
  }
  // The flag is global to the process, so it is put back for the tests that follow.
  void TearDown() override { RGLCaps::SetQuitting(false); }
  std::string folder;
};

TEST_F(RBitmapTest, EveryLiveBitmapIsRegistered) {
  // Kept as a bare address because the bitmap is gone by the last check; IsRegistered has to
  // answer from the pointer's value without reading the object.
  const void* address = nullptr;
  {
    RBitmap bitmap;
    address = &bitmap;
    EXPECT_TRUE(RBitmap::IsRegistered(&bitmap));
    EXPECT_EQ(bitmap.GetTextureId(), kNoTexture);
    EXPECT_EQ(bitmap.GetPixelType(), kPixelTypeRGB);
    // An empty bitmap reports itself as reduced; the tests below see this change once full pixels
    // are attached.
    EXPECT_TRUE(bitmap.IsReduced());
  }
  EXPECT_FALSE(RBitmap::IsRegistered(static_cast<const RBitmap*>(address)));
}

TEST_F(RBitmapTest, SetDataTakesTheBufferAndAssignCopiesItWithoutTheTexture) {
  RBitmap bitmap;
  EXPECT_FALSE(bitmap.SetData(nullptr, 2, 2, kPixelTypeRGBA, nullptr, false));
  FillNumbered(bitmap, 3, 2, kPixelTypeRGBA);
  // 3 x 2 pixels of 4 bytes; the alpha bitmap further down has 2 x 2 pixels of 1 byte, hence 4.
  EXPECT_EQ(bitmap.GetPixelSize(), 24);
  EXPECT_TRUE(bitmap.IsLoaded());
  EXPECT_TRUE(bitmap.HasInformation());
  EXPECT_FALSE(bitmap.IsReduced());
  EXPECT_EQ(bitmap.GetName(), u"numbered");
  EXPECT_GT(bitmap.GetFileTime(), 0);
  // Another buffer replaces (and releases) the first.
  FillNumbered(bitmap, 2, 2, kPixelTypeAlpha);
  EXPECT_EQ(bitmap.GetPixelSize(), 4);

  RBitmap copy;
  copy.Assign(bitmap);
  // Assigning a bitmap to itself must leave it intact; releasing the old pixels before copying
  // would lose them. The value 10 x 1 + 1 = 11 below shows that they survived.
  copy.Assign(copy);
  ASSERT_NE(copy.GetPixels(), nullptr);
  EXPECT_NE(copy.GetPixels(), bitmap.GetPixels());
  EXPECT_EQ(Value(copy, 1, 1), 11);
  EXPECT_EQ(copy.GetName(), u"numbered");
  EXPECT_EQ(copy.GetTextureId(), kNoTexture);

  // The argument says whether the information is kept: true frees the pixels but leaves size and
  // type, false clears those as well.
  bitmap.Unload(true);
  EXPECT_EQ(bitmap.GetPixels(), nullptr);
  EXPECT_EQ(bitmap.GetWidth(), 2);  // the information stays
  EXPECT_FALSE(bitmap.IsLoaded());
  bitmap.Unload(false);
  EXPECT_EQ(bitmap.GetWidth(), 0);
  EXPECT_FALSE(bitmap.HasInformation());
}

TEST_F(RBitmapTest, CopyCropRotateWithNothingToDoIsAnExactCopy) {
  RBitmap bitmap;
  FillNumbered(bitmap, 4, 3, kPixelTypeRGB);
  // Four zeros stand for no crop, so the whole image is taken.
  const float none[4] = {0, 0, 0, 0};
  std::unique_ptr<RBitmap> copy(
      bitmap.CopyCropRotate(none, 0, false, false, RColorRGBA(255, 255, 255, 255)));
  EXPECT_TRUE(RBitmap::IsRegistered(copy.get()));
  ASSERT_EQ(copy->GetPixelSize(), bitmap.GetPixelSize());
  // 36 bytes are the whole image: 4 x 3 pixels of 3 bytes.
  EXPECT_EQ(memcmp(copy->GetPixels(), bitmap.GetPixels(), 36), 0);
  EXPECT_EQ(copy->GetTextureId(), kNoTexture);
}

TEST_F(RBitmapTest, CopyCropRotateCropsTurnsMirrorsAndTints) {
  RBitmap bitmap;
  FillNumbered(bitmap, 4, 3, kPixelTypeRGB);  // rows 0..3, 10..13, 20..23
  struct Case {
    // Left, top, right and bottom, with right and bottom excluded: {1, 1, 3, 3} takes 2 x 2 pixels
    // starting at value 11.
    float rect[4];
    float angle;
    bool mirrorTopBottom, mirrorLeftRight;
    int width, height;
    // The top row is enough to tell the turns apart, since each pixel has its own value. At 90
    // degrees it is the left column read upwards (20, 10, 0), at 270 the right column read
    // downwards (3, 13, 23). An angle of 45 turns nothing.
    std::vector<int> firstRow;
  } cases[] = {
      {{1, 1, 3, 3}, 0, false, false, 2, 2, {11, 12}},
      {{0, 0, 0, 0}, 90, false, false, 3, 4, {20, 10, 0}},
      {{0, 0, 0, 0}, 180, false, false, 4, 3, {23, 22, 21, 20}},
      {{0, 0, 0, 0}, 270, false, false, 3, 4, {3, 13, 23}},
      {{0, 0, 0, 0}, 45, false, false, 4, 3, {0, 1, 2, 3}},
      {{0, 0, 0, 0}, 0, false, true, 4, 3, {3, 2, 1, 0}},
      {{0, 0, 0, 0}, 0, true, false, 4, 3, {20, 21, 22, 23}},
      // A rectangle reaching outside the image reads nothing outside it.
      {{2, 3, 9, 9}, 0, false, false, 1, 1, {23}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    std::unique_ptr<RBitmap> copy(bitmap.CopyCropRotate(c.rect, c.angle, c.mirrorTopBottom,
                                                        c.mirrorLeftRight,
                                                        RColorRGBA(255, 255, 255, 255)));
    ASSERT_EQ(copy->GetWidth(), c.width);
    ASSERT_EQ(copy->GetHeight(), c.height);
    EXPECT_EQ(copy->GetPixelSize(), c.width * c.height * 3);
    for (int x = 0; x < c.width; ++x) EXPECT_EQ(Value(*copy, x, 0), c.firstRow[x]) << x;
  }
  const float none[4] = {0, 0, 0, 0};
  std::unique_ptr<RBitmap> tinted(
      bitmap.CopyCropRotate(none, 0, false, false, RColorRGBA(128, 255, 0, 255)));
  // Skips two rows of 4 pixels and then 3 more, which reaches the last pixel. Red becomes 23 x 128
  // / 255 = 11 in whole numbers, a factor of 255 leaves green at 23, and 0 clears blue.
  const uint8_t* p = tinted->GetPixels() + (2 * 4 + 3) * 3;  // value 23
  EXPECT_EQ(p[0], 23 * 128 / 255);
  EXPECT_EQ(p[1], 23);
  EXPECT_EQ(p[2], 0);
}

TEST_F(RBitmapTest, AnAlphaMaskIsScaledByTheColoursRed) {
  RBitmap alpha;
  FillNumbered(alpha, 2, 1, kPixelTypeAlpha);
  // A mask has one byte per pixel and no colour channels to scale separately, so the green, blue
  // and alpha of the colour play no part.
  alpha.MultiplyColor(RColorRGBA(128, 0, 0, 255));
  EXPECT_EQ(Value(alpha, 1, 0), 1 * 128 / 255);
  alpha.MultiplyColor(RColorRGBA(0, 255, 255, 255));
  EXPECT_EQ(Value(alpha, 1, 0), 0);
}

TEST_F(RBitmapTest, Load1AttachesAnUprightReducedImage) {
  const std::string path =
      WriteFile(folder, "photo.jpg", Jpeg(Corners(64, 32, 3), 64, 32, 8));
  RBitmap bitmap;
  ASSERT_TRUE(bitmap.Load1(RStringUtils::ToUTF16(path), nullptr));
  // Orientation 8 is a quarter turn, so the stored 64 x 32 becomes 32 x 64. The green corner,
  // stored at the top right, ends up first in the buffer.
  EXPECT_EQ(bitmap.GetWidth(), 32);
  EXPECT_EQ(bitmap.GetHeight(), 64);
  EXPECT_EQ(bitmap.GetPixelType(), kPixelTypeRGB);
  EXPECT_EQ(bitmap.GetPixelSize(), 32 * 64 * 3);
  EXPECT_FALSE(bitmap.IsReduced());
  EXPECT_FALSE(bitmap.HasTransparency());
  EXPECT_EQ(bitmap.GetName(), RStringUtils::ToUTF16(path));
  EXPECT_GT(bitmap.GetFileTime(), 0);
  EXPECT_TRUE(Near(bitmap.GetPixels(), kGreen));  // turned counter-clockwise
  EXPECT_FALSE(bitmap.Load1(RStringUtils::ToUTF16(folder + "/none.jpg"), nullptr));
  EXPECT_EQ(bitmap.GetWidth(), 32);  // a failed load keeps the content
}

TEST_F(RBitmapTest, ALoadThatFinishesAfterItsBitmapWasReleasedAttachesNothing) {
  const std::string png = Png(Corners(16, 16, 4), 16, 16, 4);
  const std::string path = WriteFile(folder, "late.png", png);
  // The worker's upload waits for the graphics; meanwhile its bitmap goes.
  RGLCaps::SetQuitting(false);
  auto* bitmap = new RBitmap();
  auto* other = new RBitmap();
  bool loaded = false, loadedFromMemory = false;
  // Static, so that the sleep function below can count without capturing anything.
  static std::atomic<int> waits{0};
  // The waiting upload sleeps through this function, so its first call tells the test that the
  // picture is decoded and the worker is inside the wait. It yields instead of sleeping to keep
  // the test fast.
  RDevice::SetSleepFunction([](int64_t) {
    ++waits;
    std::this_thread::yield();
  });
  std::thread worker([&] {
    loaded = bitmap->Load1(RStringUtils::ToUTF16(path), nullptr);
    loadedFromMemory = other->LoadFromMemory(reinterpret_cast<const uint8_t*>(png.data()),
                                             png.size(), nullptr, u"late");
  });
  while (waits.load() == 0) std::this_thread::yield();  // decoded, waiting to upload
  delete bitmap;
  delete other;
  // Ends the worker's wait, because uploads give up while the program is quitting. It has to come
  // before the join, which would otherwise not return.
  RGLCaps::SetQuitting(true);
  worker.join();
  // Put back after the join, when the worker can no longer be calling it.
  RDevice::SetSleepFunction(nullptr);
  // Reported as done; the decoded pixels were freed (the leak checker
  // would report them otherwise) and nothing touched freed memory.
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(loadedFromMemory);
}

TEST_F(RBitmapTest, LoadFromMemoryKeepsTheMasksOfGreyImages) {
  // One channel per pixel: the grey PNG stays a single-byte mask of 8 x 8 = 64 bytes instead of
  // being widened to RGB.
  std::vector<uint8_t> grey(8 * 8, 77);
  const std::string png = Png(grey, 8, 8, 1);
  RBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadFromMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size(),
                                    nullptr, nullptr));
  EXPECT_EQ(bitmap.GetPixelType(), kPixelTypeAlpha);
  EXPECT_EQ(bitmap.GetPixelSize(), 64);
  EXPECT_EQ(bitmap.GetName(), u"");
  EXPECT_FALSE(bitmap.LoadFromMemory(reinterpret_cast<const uint8_t*>("junk"), 4, nullptr,
                                     nullptr));
  // Data that cannot be decoded leaves the earlier image in place, as a failed Load1 does.
  EXPECT_EQ(bitmap.GetPixelSize(), 64);
}

}  // namespace
