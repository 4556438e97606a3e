// Textures made on the main thread and through the upload queue, taken by
// the harness's frame ticks as the application's tick takes them.
#include "render/RTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "gui/core/RInput.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "support/GLHarness.h"

namespace {

class Receiver : public RInput {
 public:
  bool OnCommand(int id, RGUIControl*, void*, void*) override {
    ids.push_back(id);
    return true;
  }
  std::vector<int> ids;
};

// 4 x 2 RGBA: red, green, blue, white / black, yellow, cyan, magenta.
const std::vector<uint8_t> kPattern = {255, 0,   0,   255, 0, 255, 0,   255, 0,   0,   255,
                                       255, 255, 255, 255, 255, 0,   0,   0,   255, 255, 255,
                                       0,   255, 0,   255, 255, 255, 255, 0,   255, 255};

RTextureUploadRequest Request(const uint8_t* pixels, uint32_t* slot, int width = 4,
                              int height = 2, int pixelType = kPixelTypeRGBA) {
  RTextureUploadRequest request;
  request.pixels = pixels;
  request.textureSlot = slot;
  request.width = width;
  request.height = height;
  request.pixelType = pixelType;
  return request;
}

bool Near(const uint8_t* pixel, int r, int g, int b) {
  return std::abs(pixel[0] - r) <= 12 && std::abs(pixel[1] - g) <= 12 &&
         std::abs(pixel[2] - b) <= 12;
}

class RTextureGLTest : public GLHarness {
 protected:
  static size_t Uploads() { return GetGLQueueSizes().uploads; }
  static void WaitForUploads(size_t count) {
    while (Uploads() != count) std::this_thread::yield();
  }
};

TEST_F(RTextureGLTest, AWorkersUploadIsTakenByOneTickAndReadsBackRight) {
  Receiver receiver;
  uint32_t slot = 0;
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    RTextureUploadRequest request = Request(kPattern.data(), &slot);
    request.successId = 77;
    request.target = &receiver;
    EXPECT_TRUE(UploadTexture(request));
    returned.store(true);
  });
  WaitForUploads(1);
  Tick();
  worker.join();  // the tick took it: the worker returns at its next poll
  EXPECT_TRUE(returned.load());
  ASSERT_NE(slot, kNoTexture);
  EXPECT_EQ(ReadTexture(slot, 4, 2), kPattern);
  Tick();
  EXPECT_EQ(receiver.ids, std::vector<int>{77});

  Clear(0.1f, 0.1f, 0.1f);
  DrawTexture(slot, 0, 0, 128, 64);
  // Texel centres of the magnified texture (linear filtering blurs between).
  std::vector<uint8_t> canvas = ReadCanvas();
  EXPECT_TRUE(Near(CanvasPixel(canvas, 16, 16), 255, 0, 0));     // red, top left
  EXPECT_TRUE(Near(CanvasPixel(canvas, 112, 48), 255, 0, 255));  // magenta, bottom right
  EXPECT_TRUE(Near(CanvasPixel(canvas, 200, 200), 26, 26, 26));  // background
  EXPECT_FALSE(SaveCanvas("worker-upload").empty());
  DeleteTexture(slot);
}

// Three-channel pictures (photos, map previews) are stored in the format of
// four-channel ones with an opaque alpha, so that they draw with code a
// software driver already has; texels and levels read back as given.
TEST_F(RTextureGLTest, ThreeChannelPicturesAreStoredOpaqueInTheFourChannelFormat) {
  for (const int width : {4, 16}) {
    SCOPED_TRACE(width);
    std::vector<uint8_t> rgb;
    std::vector<uint8_t> expected;
    for (int i = 0; i < width * 2; ++i) {
      const uint8_t* texel = &kPattern[static_cast<size_t>(i % 8) * 4];
      rgb.insert(rgb.end(), texel, texel + 3);
      expected.insert(expected.end(), texel, texel + 3);
      expected.push_back(255);
    }
    uint32_t slot = kNoTexture;
    ASSERT_TRUE(UploadTexture(Request(rgb.data(), &slot, width, 2, kPixelTypeRGB)));
    ASSERT_NE(slot, kNoTexture);
    GLint format = 0, level1Format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_INTERNAL_FORMAT, &level1Format);
    EXPECT_EQ(format, GL_RGBA);
    EXPECT_EQ(level1Format, GL_RGBA);
    EXPECT_EQ(ReadTexture(slot, width, 2), expected);

    Clear(0.1f, 0.1f, 0.1f);
    DrawTexture(slot, 0, 0, 128, 64);
    std::vector<uint8_t> canvas = ReadCanvas();
    // Opaque: the background does not show through.
    EXPECT_TRUE(Near(CanvasPixel(canvas, 128 / width / 2 - 1, 16), 255, 0, 0));
    EXPECT_TRUE(Near(CanvasPixel(canvas, 128 - 128 / width / 2, 48), 255, 0, 255));
    DeleteTexture(slot);
  }
}

// A tick takes queued uploads while its time budget lasts, and at least
// one: a burst lands in a few frames, however long each upload is.
// A view that keeps pixels drawn over a picture learns from the upload,
// not from reading the texture back, that the picture is small and opaque.
TEST_F(RTextureGLTest, SmallOpaquePicturesAreKnownByTheirUpload) {
  struct Case {
    const char* name;
    int width;
    int height;
    int32_t pixelType;
    uint8_t alphaOfLast;
    bool opaque;
  };
  const Case cases[] = {
      {"opaque 4x2", 4, 2, kPixelTypeRGBA, 255, true},
      {"one pixel 254", 4, 2, kPixelTypeRGBA, 254, false},
      {"three channels", 4, 2, kPixelTypeRGB, 255, true},
      {"alpha mask", 4, 2, kPixelTypeAlpha, 255, false},
      {"64x64", 64, 64, kPixelTypeRGBA, 255, true},
      {"65x64", 65, 64, kPixelTypeRGBA, 255, false},
  };
  std::vector<uint64_t> uploads;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t channels = static_cast<size_t>(BytesPerPixel(c.pixelType));
    std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height * channels, 255);
    pixels.back() = c.alphaOfLast;
    uint32_t slot = kNoTexture;
    ASSERT_TRUE(UploadTexture(Request(pixels.data(), &slot, c.width, c.height, c.pixelType)));
    ASSERT_NE(slot, kNoTexture);
    uint64_t upload = 0;
    EXPECT_EQ(IsSmallOpaqueTexture(slot, &upload), c.opaque);
    if (c.opaque) uploads.push_back(upload);
    DeleteTexture(slot);
    EXPECT_FALSE(IsSmallOpaqueTexture(slot, &upload));
  }
  // Each upload is named apart, though the driver may hand a name out again.
  std::sort(uploads.begin(), uploads.end());
  EXPECT_EQ(std::adjacent_find(uploads.begin(), uploads.end()), uploads.end());
  EXPECT_EQ(uploads.size(), 3u);
  EXPECT_FALSE(IsSmallOpaqueTexture(kNoTexture, nullptr));
}

TEST_F(RTextureGLTest, EachTickUploadsQueuedTexturesWithinItsBudget) {
  uint32_t slots[3] = {0, 0, 0};
  std::vector<std::thread> workers;
  for (uint32_t& slot : slots) {
    workers.emplace_back([&slot] { UploadTexture(Request(kPattern.data(), &slot)); });
  }
  WaitForUploads(3);
  for (size_t left = 3; left > 0;) {
    Tick();
    ASSERT_LT(Uploads(), left);
    left = Uploads();
  }
  for (auto& worker : workers) worker.join();
  for (uint32_t slot : slots) {
    EXPECT_NE(slot, kNoTexture);
    DeleteTexture(slot);
  }
}

TEST_F(RTextureGLTest, AnUploadAskedForBeforeTheGraphicsExistWaitsForThem) {
  RGLCaps::SetGraphicsInitialized(false);
  uint32_t slot = 0;
  std::thread worker([&] { UploadTexture(Request(kPattern.data(), &slot)); });
  Tick();
  EXPECT_EQ(Uploads(), 0u);  // still waiting for the set-up
  RGLCaps::SetGraphicsInitialized(true);
  WaitForUploads(1);
  Tick();
  worker.join();
  EXPECT_NE(slot, kNoTexture);
  DeleteTexture(slot);
}

TEST_F(RTextureGLTest, WorkerDeletionsAreQueuedAndPerformedByTheTick) {
  uint32_t a = kNoTexture, b = kNoTexture;
  ASSERT_TRUE(UploadTexture(Request(kPattern.data(), &a)));  // main thread: at once
  ASSERT_TRUE(UploadTexture(Request(kPattern.data(), &b)));
  ASSERT_TRUE(glIsTexture(a));
  std::thread worker([&] {
    EXPECT_TRUE(DeleteTexture(a));
    EXPECT_TRUE(DeleteTexture(b));
    EXPECT_TRUE(DeleteTexture(a));
  });
  worker.join();
  EXPECT_EQ(GetGLQueueSizes().textures, 2u);
  EXPECT_TRUE(glIsTexture(a));
  Tick();  // one deletion per tick
  EXPECT_EQ(GetGLQueueSizes().textures, 1u);
  Tick();
  EXPECT_EQ(GetGLQueueSizes().textures, 0u);
  EXPECT_FALSE(glIsTexture(a));
  EXPECT_FALSE(glIsTexture(b));
}

TEST_F(RTextureGLTest, ARefusedUploadPostsTheFailureIdAndKeepsTheGeneratedName) {
  Receiver receiver;
  uint32_t slot = kNoTexture;
  RTextureUploadRequest request = Request(kPattern.data(), &slot, 0, 2);
  request.successId = 1;
  request.failureId = 2;
  request.target = &receiver;
  EXPECT_FALSE(UploadTexture(request));
  EXPECT_NE(slot, kNoTexture);
  request.pixels = nullptr;  // no pixels: refused without a word
  EXPECT_FALSE(UploadTexture(request));
  Tick();
  EXPECT_EQ(receiver.ids, std::vector<int>{2});
}

// Small pictures get their smaller levels from the CPU whatever the context
// offers (a software driver compiles code per format for its own); large
// ones from the way the context offers.
TEST_F(RTextureGLTest, MipmapsComeFromTheCpuOrTheContext) {
  struct Case {
    int width, height;
    bool cpuLevels;
  } cases[] = {{16, 8, true}, {1025, 1024, false}};
  for (const Case& c : cases) {
    // Columns alternate 100 and 200, so a level-1 texel is their mean, 150.
    std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % c.width) % 2 ? 200 : 100;
    for (float level : {2.1f, ContextFeatureLevel()}) {
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << level);
      RGLCaps::SetFeatureLevel(level);
      uint32_t slot = kNoTexture;
      ASSERT_TRUE(UploadTexture(Request(pixels.data(), &slot, c.width, c.height, kPixelTypeAlpha)));
      GLint automatic = -1, level1Width = 0, format = 0;
      glGetTexParameteriv(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, &automatic);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1Width);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
      EXPECT_EQ(automatic, !c.cpuLevels && level < 2.9f ? GL_TRUE : GL_FALSE);
      EXPECT_EQ(level1Width, c.width / 2);
      EXPECT_EQ(format, GL_ALPHA);
      std::vector<uint8_t> level1(static_cast<size_t>(level1Width) * (c.height / 2));
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glGetTexImage(GL_TEXTURE_2D, 1, GL_ALPHA, GL_UNSIGNED_BYTE, level1.data());
      EXPECT_NEAR(level1[0], 150, 1);
      // The last level is 1x1.
      GLint lastWidth = 0;
      const int last = c.cpuLevels ? 4 : 10;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, last, GL_TEXTURE_WIDTH, &lastWidth);
      EXPECT_EQ(lastWidth, 1);
      DeleteTexture(slot);
    }
  }
}

// A picture stored padded to powers of two draws, through the textured-quad
// program, exactly the pixels of the same picture in storage of its own
// size: at its own size, stretched, and scaled down while its exact levels
// serve (RMipChain::ExactPaddedLevels).
TEST_F(RTextureGLTest, APaddedPictureDrawsTheSamePixelsAsItsOwnSizedStorage) {
  ASSERT_TRUE(Main_CreateShaderPrograms());
  ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
  RGLCaps::SetShaderUnits(kCanvasWidth * 0.5f, kCanvasHeight * 0.5f);
  UpdateShaderViewUnits();
  struct Drawn {
    float width, height;
  };
  struct Case {
    int width, height;
    int storageWidth, storageHeight;
    std::vector<Drawn> drawn;
  } cases[] = {
      // Exact down to level 6 (192 = 3 x 64, 704 = 11 x 64).
      {192, 256, 256, 256,
       {{192, 256}, {250, 250}, {100, 130}, {30, 41}, {5, 7}}},
      {512, 704, 512, 1024, {{169.697f, 233.333f}, {60, 90}}},
  };
  for (const Case& c : cases) {
    // Noise in every channel, alpha included: any texel read from the wrong
    // place or level shows.
    std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height * 4);
    uint32_t seed = 12345;
    for (uint8_t& byte : pixels) {
      seed = seed * 1103515245u + 12345u;
      byte = static_cast<uint8_t>(seed >> 16);
    }
    uint32_t plain = kNoTexture, padded = kNoTexture;
    ASSERT_TRUE(UploadTexture(Request(pixels.data(), &plain, c.width, c.height)));
    RTextureUploadRequest request = Request(pixels.data(), &padded, c.width, c.height);
    request.padToPowerOfTwo = true;
    ASSERT_TRUE(UploadTexture(request));
    GLint storageWidth = 0, storageHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &storageWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &storageHeight);
    EXPECT_EQ(storageWidth, c.storageWidth);
    EXPECT_EQ(storageHeight, c.storageHeight);
    EXPECT_FLOAT_EQ(TexCoordScaleOf(padded).s, static_cast<float>(c.width) / c.storageWidth);
    EXPECT_FLOAT_EQ(TexCoordScaleOf(padded).t, static_cast<float>(c.height) / c.storageHeight);
    EXPECT_EQ(TexCoordScaleOf(plain).s, 1.0f);
    EXPECT_EQ(ReadTexture(padded, c.width, c.height), ReadTexture(plain, c.width, c.height));

    uint32_t quad = kNoBuffer;
    ASSERT_TRUE(EnsureVertexBuffer(quad));
    for (const Drawn& d : c.drawn) {
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " drawn " << d.width
                                      << "x" << d.height);
      const float x = 3.25f, y = 5.5f;
      const float corners[8] = {x, y, x, y + d.height, x + d.width, y, x + d.width, y + d.height};
      glBindBuffer(GL_ARRAY_BUFFER, quad);
      glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
      std::vector<uint8_t> frames[2];
      for (int i = 0; i < 2; ++i) {
        Clear(0.2f, 0.4f, 0.6f, 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        BeginTexturedQuadProgram(RRectF{}, 1.0f, RColorRGBA{255, 255, 255, 255});
        DrawTexturedQuad(quad, kNoBuffer, 0, i == 0 ? plain : padded);
        EndTexturedQuadProgram();
        glDisable(GL_BLEND);
        frames[i] = ReadCanvas();
      }
      int differing = 0, worst = 0;
      for (size_t i = 0; i < frames[0].size(); ++i) {
        const int difference = std::abs(frames[0][i] - frames[1][i]);
        differing += difference != 0;
        worst = std::max(worst, difference);
      }
      EXPECT_EQ(differing, 0) << "worst " << worst;
      // The program keeps the part it was told last (the plain picture
      // drawn first in the next round is read whole again).
      EXPECT_EQ(RShaderPrograms::Get(RShaderPrograms::ShaderTextured).texScaleS,
                TexCoordScaleOf(padded).s);
    }
    SaveCanvas("padded" + std::to_string(c.width));
    QueueVertexBufferForDeletion(quad);
    DeleteQueuedVertexBuffers();
    DeleteTexture(plain);
    DeleteTexture(padded);
    // A deleted name forgets its padding, so a new texture under it reads whole.
    EXPECT_EQ(TexCoordScaleOf(padded).s, 1.0f);
    EXPECT_EQ(TexCoordScaleOf(padded).t, 1.0f);
  }
}

}  // namespace
