/*
 * Writes generated pictures to a temporary folder, loads them through RImg and checks size,
 * channels, pixel type and sampled colours. LoadFile carries most of the file-based tests: it
 * gathers the out-parameters of one load with the pixel buffer, and a null buffer means the load
 * failed. The fixture makes the test thread count as a worker, so the texture tests cover refusal
 * and quitting, not a real upload. The sleep function and the quitting flag are static state
 * shared by the whole program, so whoever changes them puts them back.
 */
#include "render/RImg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "foundation/RAssetRegistry.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "ImageFixtures.h"
#include "render/RGLCaps.h"
#include "render/RImgExifStream.h"
#include "render/RTexture.h"

namespace {

using namespace ImageFixtures;

// RImg's pixel buffers are released with free, so the default delete of unique_ptr would not
// match. unique_ptr skips the deleter for null, which is what a failed load gives.
struct FreeDeleter {
  void operator()(uint8_t* p) const { free(p); }
};
using Pixels = std::unique_ptr<uint8_t, FreeDeleter>;

std::u16string U16(const std::string& path) { return RStringUtils::ToUTF16(path); }

struct Loaded {
  Pixels pixels;
  int32_t width = 0, height = 0, channels = 0, pixelType = 0;
  bool reduced = false;
};

// The load writes size, channels, type and the reduced flag straight into l, while its return
// value goes to l.pixels, which then owns the buffer.
Loaded LoadFile(const std::string& path, uint32_t maxSide = RImg::kMaxTextureSide,
                RProcessInterface::Key job = nullptr) {
  Loaded l;
  l.pixels.reset(RImg::LoadImageFileInfoGraphicMemory(U16(path), l.width, l.height, l.channels,
                                                      l.pixelType, job, l.reduced, maxSide));
  return l;
}

class RImgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No thread of this program is the main (OpenGL) thread.
    RDevice::SetMainThreadId(0);
    RDevice::SetSleepFunction([](int64_t) {});  // progress pauses cost nothing
    folder = TestEnv::MakeTempDir("img");
  }
  // The sleep function outlives the fixture object, so it is reset here.
  void TearDown() override { RDevice::SetSleepFunction(nullptr); }
  std::string folder;
};

TEST_F(RImgTest, PhotoWithOrientation6IsTurnedClockwiseThenReduced) {
  // Coloured corners of 125 x 94 blocks (1000 x 752 pixels) on grey.
  const int w = 4000, h = 3000;
  // Arguments count 8 x 8 blocks, 500 x 375 in all. The right strip starts at 500 - 125 = 375 and
  // the bottom strip at 375 - 94 = 281, so the four corners are equal in size.
  auto corners = [](int bx, int by) {
    const bool left = bx < 125, right = bx >= 375, top = by < 94, bottom = by >= 281;
    if (top && left) return kRed;
    if (top && right) return kGreen;
    if (bottom && left) return kBlue;
    if (bottom && right) return kYellow;
    return kGrey;
  };
  const std::string path = WriteFile(folder, "photo.jpg", FlatBlockJpeg(w, h, corners, 6));
  ASSERT_FALSE(path.empty());
  RProcessInterface job;
  Loaded l = LoadFile(path, RImg::kMaxTextureSide, job.GetKey());
  ASSERT_TRUE(l.pixels);
  // Orientation 6 swaps the sides to 3000 x 4000 before the reduction; 4000 becomes 1024 and 3000
  // * 1024 / 4000 = 768.
  EXPECT_EQ(l.width, 768);
  EXPECT_EQ(l.height, 1024);
  EXPECT_EQ(l.channels, 3);
  EXPECT_EQ(l.pixelType, kPixelTypeRGB);
  EXPECT_TRUE(l.reduced);
  // Turned clockwise: the top-left corner went to the top right.
  EXPECT_TRUE(Near(At(l.pixels.get(), 768, 3, 700, 60), kRed));
  // A corner is now about 192 pixels wide and 256 high, so the sample points lie well inside flat
  // colour, away from edges blurred by scaling and JPEG loss.
  EXPECT_TRUE(Near(At(l.pixels.get(), 768, 3, 60, 60), kBlue));
  EXPECT_TRUE(Near(At(l.pixels.get(), 768, 3, 700, 960), kGreen));
  EXPECT_TRUE(Near(At(l.pixels.get(), 768, 3, 384, 512), kGrey));
  EXPECT_EQ(RProcessInterface::GetMessage(job.GetKey()), u"Resizing to 768 x 1024");
}

// The stored picture has red and green at the top, blue and yellow at the bottom. 3 is a half turn
// and brings yellow to the top left, 6 turns clockwise and brings blue, 8 turns the other way and
// brings green. 2 means a mirror image in EXIF, yet it leaves the pixels as stored.
TEST_F(RImgTest, OnlyOrientations3And6And8TurnThePixels) {
  const int w = 96, h = 48;
  struct Case {
    uint16_t orientation;
    int width, height;
    Rgb topLeft, topRight;
  } cases[] = {
      {0, 96, 48, kRed, kGreen},  {1, 96, 48, kRed, kGreen},     {2, 96, 48, kRed, kGreen},
      {3, 96, 48, kYellow, kBlue}, {6, 48, 96, kBlue, kRed},      {8, 48, 96, kGreen, kYellow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    const std::string path =
        WriteFile(folder, "o" + std::to_string(c.orientation) + ".jpg",
                  Jpeg(Corners(w, h, 3), w, h, c.orientation));
    Loaded l = LoadFile(path);
    ASSERT_TRUE(l.pixels);
    EXPECT_EQ(l.width, c.width);
    EXPECT_EQ(l.height, c.height);
    EXPECT_FALSE(l.reduced);
    EXPECT_TRUE(Near(At(l.pixels.get(), l.width, 3, 3, 3), c.topLeft));
    // width - 4 mirrors x = 3: for a width of 48 it is 44, three pixels in from the last column.
    EXPECT_TRUE(Near(At(l.pixels.get(), l.width, 3, l.width - 4, 3), c.topRight));
  }
}

// 1 * 1024 / 3000 is about 0.34 and would round to 0, so the short side is held at 1.
TEST_F(RImgTest, AThinImageKeepsOnePixelOnItsShortSide) {
  const std::string path = WriteFile(folder, "thin.png", Png(Corners(1, 3000, 3), 1, 3000, 3));
  Loaded l = LoadFile(path);
  ASSERT_TRUE(l.pixels);
  EXPECT_EQ(l.width, 1);
  EXPECT_EQ(l.height, 1024);
  EXPECT_TRUE(l.reduced);
}

// Rounding is to nearest, halves up: 335 * 100 / 1000 = 33.5 gives 34, while 333 gives 33. 1025 x
// 3 catches truncation, as 3 * 1024 / 1025 = 2.997 must stay 3.
TEST_F(RImgTest, ReducedSizeRoundsAndKeepsEachSideAtLeastOne) {
  struct Case {
    int32_t w, h;
    uint32_t max;
    int32_t nw, nh;
  } cases[] = {{4000, 3000, 1024, 1024, 768}, {3000, 4000, 1024, 768, 1024},
               {1, 3000, 1024, 1, 1024},       {3000, 1, 1024, 1024, 1},
               {1025, 3, 1024, 1024, 3},       {2000, 1000, 500, 500, 250},
               {1000, 333, 100, 100, 33},      {1000, 335, 100, 100, 34}};
  for (const Case& c : cases) {
    int32_t nw = 0, nh = 0;
    RImg::ReducedSize(c.w, c.h, c.max, nw, nh);
    EXPECT_EQ(nw, c.nw) << c.w << "x" << c.h;
    EXPECT_EQ(nh, c.nh) << c.w << "x" << c.h;
  }
}

TEST_F(RImgTest, AUsersGreyPictureLoadsInColourWhileGreyAssetsStayMasks) {
  std::vector<uint8_t> grey(16 * 8, 90);
  std::vector<uint8_t> greyAlpha(16 * 8 * 2, 200);
  const std::string greyPng = Png(grey, 16, 8, 1);
  const std::string greyPath = WriteFile(folder, "grey.png", greyPng);
  const std::string greyAlphaPath = WriteFile(folder, "greya.png", Png(greyAlpha, 16, 8, 2));

  int32_t w = 0, h = 0, type = 0;
  ASSERT_TRUE(RImg::LoadImageFileInfo(U16(greyPath), w, h, type));
  EXPECT_EQ(type, kPixelTypeRGB);
  Loaded l = LoadFile(greyPath);
  ASSERT_TRUE(l.pixels);
  EXPECT_EQ(l.channels, 3);
  // PNG is lossless, so the green byte must equal the stored grey exactly.
  EXPECT_EQ(At(l.pixels.get(), 16, 3, 5, 5)[1], 90);

  Loaded la = LoadFile(greyAlphaPath);
  ASSERT_TRUE(la.pixels);
  EXPECT_EQ(la.pixelType, kPixelTypeRGBA);
  EXPECT_EQ(la.channels, 4);

  // Icons and other embedded images keep one channel: drawn tinted.
  ASSERT_TRUE(RImg::LoadImageInfoFromMemory(reinterpret_cast<const uint8_t*>(greyPng.data()),
                                            greyPng.size(), w, h, type));
  // These are the same bytes as in grey.png, so the entry point decides between colour and mask,
  // not the picture.
  EXPECT_EQ(type, kPixelTypeAlpha);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
}

TEST_F(RImgTest, UnreadableInputGivesNoImage) {
  int32_t w = 0, h = 0, type = 0;
  EXPECT_FALSE(RImg::LoadImageFileInfo(U16(folder + "/missing.png"), w, h, type));
  const std::string junk = WriteFile(folder, "junk.jpg", "not an image at all");
  EXPECT_FALSE(RImg::LoadImageFileInfo(U16(junk), w, h, type));
  EXPECT_FALSE(LoadFile(junk).pixels);
  const std::string png = Png(Corners(8, 8, 3), 8, 8, 3);
  // A truncated file: the header reads, the pixels do not.
  const std::string cut = WriteFile(folder, "cut.png", png.substr(0, png.size() / 2));
  EXPECT_FALSE(LoadFile(cut).pixels);
  // A null pointer with a length and a valid pointer with length 0 are tried separately, so one
  // check cannot hide the lack of the other.
  EXPECT_FALSE(RImg::LoadImageInfoFromMemory(nullptr, 10, w, h, type));
  EXPECT_FALSE(RImg::LoadImageInfoFromMemory(reinterpret_cast<const uint8_t*>(png.data()), 0, w,
                                             h, type));
  EXPECT_FALSE(RImg::LoadImageFileInfoFromAsset(u"No/Such/Asset.png", w, h, type));
}

TEST_F(RImgTest, AssetLoadersAgreeWithAssetExistsOnNamesWithoutExtension) {
  // The embedded table's key "GUI/Buttons/Flat/Up" must not answer to the
  // bare name, which AssetExists refuses.
  ASSERT_NE(RAssetRegistry::GetResourceId(u"GUI/Buttons/Flat/Up"), 0);
  for (const std::u16string name : {u"GUI/Buttons/Flat/Up.png", u"GUI/Buttons/Flat/Up",
                                    u"Icons/Simple/64x64/Pencil1"}) {
    SCOPED_TRACE(RStringUtils::ToUTF8(name));
    int32_t w = 0, h = 0, type = 0;
    const bool exists = RFile::AssetExists(name);
    EXPECT_EQ(RImg::LoadImageFileInfoFromAsset(name, w, h, type), exists);
    // The check above would also pass if both functions refused all the names; this one fixes
    // which answer is right.
    EXPECT_EQ(exists, name.ends_with(u".png"));
  }
  uint32_t slot = kNoTexture;
  EXPECT_FALSE(RImg::LoadImageAssetIntoGraphicMemory(u"GUI/Buttons/Flat/Up", &slot, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr,
                                                     nullptr));
  EXPECT_EQ(slot, kNoTexture);
}

TEST_F(RImgTest, DecodingInMemoryOffTheMainThread) {
  const std::string png = Png(Corners(8, 4, 3), 8, 4, 3);
  const auto* bytes = reinterpret_cast<const uint8_t*>(png.data());
  // 7 is a marker: a refused call must leave the slot alone, whereas the later attempt overwrites
  // it with kNoTexture.
  uint32_t slot = 7;
  // Without keeping the pixels a worker has nothing to gain: refused.
  EXPECT_FALSE(RImg::LoadImageMemoryIntoGraphicMemory(bytes, png.size(), &slot, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr, nullptr,
                                                      nullptr));
  EXPECT_EQ(slot, 7u);
  // Keeping them: the upload gives up at once as the program is quitting.
  RGLCaps::SetQuitting(true);
  uint8_t* pixels = nullptr;
  uint64_t size = 0;
  int32_t w = 0, h = 0;
  // The call succeeds although no texture was made, because the caller still receives the decoded
  // pixels and has to free them.
  EXPECT_TRUE(RImg::LoadImageMemoryIntoGraphicMemory(bytes, png.size(), &slot, &w, &h, nullptr,
                                                     nullptr, nullptr, &pixels, &size));
  // Cleared before the ASSERT below, which would leave the test at once and keep the flag set for
  // later tests.
  RGLCaps::SetQuitting(false);
  EXPECT_EQ(slot, kNoTexture);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(size, 8u * 4u * 3u);
  EXPECT_TRUE(Near(pixels, kRed));
  free(pixels);
}

// A single alpha of 254 is enough. The colour bytes are far below 255, so a scan of the wrong byte
// would report the opaque buffer too.
TEST_F(RImgTest, TransparencyIsOnlyReportedForFourChannels) {
  const uint8_t opaque[] = {1, 2, 3, 255, 4, 5, 6, 255};
  const uint8_t seeThrough[] = {1, 2, 3, 255, 4, 5, 6, 254};
  EXPECT_FALSE(ImageHasTransparency(opaque, 2, 1, 4));
  EXPECT_TRUE(ImageHasTransparency(seeThrough, 2, 1, 4));
  EXPECT_FALSE(ImageHasTransparency(seeThrough, 2, 1, 3));
  EXPECT_FALSE(ImageHasTransparency(nullptr, 2, 1, 4));
}

// Reads and skips share one position: 3 + 4 + 3 uses up the ten bytes, and the next read returns
// null.
TEST_F(RImgTest, ExifStreamReadsAndSkipsUntilTheEnd) {
  const std::string path = WriteFile(folder, "bytes.bin", "0123456789");
  RImg::EXIFStreamFile stream(U16(path));
  ASSERT_TRUE(stream.IsOpen());
  const uint8_t* bytes = stream.ReadBytes(3);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 3), "012");
  EXPECT_TRUE(stream.SkipBytes(4));
  bytes = stream.ReadBytes(3);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 3), "789");
  EXPECT_EQ(stream.ReadBytes(1), nullptr);
  EXPECT_FALSE(RImg::EXIFStreamFile(U16(folder + "/none")).IsOpen());
}

}  // namespace
