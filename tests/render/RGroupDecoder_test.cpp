// Decoding asset groups ahead of their upload, over the real asset pack.
#include "render/RGroupDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "render/RTexture.h"

namespace {

// The tests rely on these images being present and decodable, and on the last one being 64 pixels
// wide.
const std::vector<std::u16string> kMisc = {u"GUI/Misc/WhitePixel.png", u"App/AppBar.png",
                                           u"Icons/Simple/64x64/Star.png"};

// The caller owns the pixels of decoded images and releases them with free, which accepts the null
// of an image that failed. Clearing the list leaves no freed pointers behind when it is used
// again.
void FreeAll(std::vector<RDecodedImage>& images) {
  for (RDecodedImage& image : images) free(image.pixels);
  images.clear();
}

class RGroupDecoderTest : public ::testing::Test {
 protected:
  // The queue is shared by all tests, so whatever one leaves behind is dropped before the next
  // starts.
  void TearDown() override { RGroupDecoder::Stop(); }
};

TEST_F(RGroupDecoderTest, AQueuedGroupComesBackAsTheImagesDecodedNow) {
  // Decoded directly, as the reference for the queued result.
  std::vector<RDecodedImage> now = RGroupDecoder::DecodeAll(kMisc);
  ASSERT_EQ(now.size(), kMisc.size());
  RGroupDecoder::Queue(u"Mixed", kMisc);
  EXPECT_TRUE(RGroupDecoder::IsQueued(u"Mixed"));
  std::vector<std::u16string> names;
  std::vector<RDecodedImage> ahead;
  // Nothing waits between Queue and Take, so Take has to deliver the complete group even if it was
  // queued only a moment ago.
  ASSERT_TRUE(RGroupDecoder::Take(u"Mixed", names, ahead));
  EXPECT_EQ(names, kMisc);
  ASSERT_EQ(ahead.size(), now.size());
  for (size_t i = 0; i < now.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(now[i].pixels, nullptr);
    ASSERT_NE(ahead[i].pixels, nullptr);
    EXPECT_EQ(ahead[i].width, now[i].width);
    EXPECT_EQ(ahead[i].height, now[i].height);
    EXPECT_EQ(ahead[i].pixelType, now[i].pixelType);
    // Size of the tightly packed pixels, widened before multiplying so the product is not formed
    // in int.
    const size_t bytes = static_cast<size_t>(now[i].width) * static_cast<size_t>(now[i].height) *
                         static_cast<size_t>(BytesPerPixel(now[i].pixelType));
    EXPECT_EQ(std::memcmp(ahead[i].pixels, now[i].pixels, bytes), 0);
  }
  // Taken once: it is gone.
  EXPECT_FALSE(RGroupDecoder::IsQueued(u"Mixed"));
  std::vector<RDecodedImage> again;
  EXPECT_FALSE(RGroupDecoder::Take(u"Mixed", names, again));
  FreeAll(now);
  FreeAll(ahead);
}

TEST_F(RGroupDecoderTest, GroupsComeBackInAnyOrderAndAQueuedGroupIsNotQueuedTwice) {
  RGroupDecoder::Queue(u"First", {kMisc[0]});
  RGroupDecoder::Queue(u"Second", {kMisc[1], kMisc[2]});
  // Groups are told apart by name alone: this longer list is ignored, and the later Take of
  // "First" still yields one image.
  RGroupDecoder::Queue(u"First", kMisc);  // already queued: stays as it was
  std::vector<std::u16string> names;
  std::vector<RDecodedImage> images;
  ASSERT_TRUE(RGroupDecoder::Take(u"Second", names, images));
  EXPECT_EQ(images.size(), 2u);
  // Frees the pixels before the same list receives the next group.
  FreeAll(images);
  ASSERT_TRUE(RGroupDecoder::Take(u"First", names, images));
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(names, std::vector<std::u16string>{kMisc[0]});
  FreeAll(images);
}

TEST_F(RGroupDecoderTest, AnImageThatDoesNotDecodeComesBackWithoutPixels) {
  // A failed image keeps its slot, so results still match the names by index: the good image stays
  // at 1 between two without pixels.
  RGroupDecoder::Queue(u"Broken", {u"No/Such/Image.png", kMisc[0], u""});
  std::vector<std::u16string> names;
  std::vector<RDecodedImage> images;
  ASSERT_TRUE(RGroupDecoder::Take(u"Broken", names, images));
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0].pixels, nullptr);
  EXPECT_NE(images[1].pixels, nullptr);
  EXPECT_EQ(images[2].pixels, nullptr);
  FreeAll(images);
  EXPECT_TRUE(RGroupDecoder::DecodeAll({}).empty());
}

TEST_F(RGroupDecoderTest, StopDropsWhatNobodyTookAndLaterGroupsQueueAgain) {
  // Makes the names Group0 to Group7 by adding i to the character 0.
  for (int i = 0; i < 8; ++i) RGroupDecoder::Queue(u"Group" + std::u16string(1, u'0' + i), kMisc);
  RGroupDecoder::Stop();
  std::vector<std::u16string> names;
  std::vector<RDecodedImage> images;
  for (int i = 0; i < 8; ++i) {
    EXPECT_FALSE(RGroupDecoder::Take(u"Group" + std::u16string(1, u'0' + i), names, images));
  }
  // Queue works again straight after Stop, with no separate call to restart.
  RGroupDecoder::Queue(u"After", {kMisc[2]});
  ASSERT_TRUE(RGroupDecoder::Take(u"After", names, images));
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].width, 64);
  FreeAll(images);
}

}  // namespace
