// The kept text picture's copies: what a frame takes into the texture comes
// back pixel for pixel, only inside the box, through the window's own
// framebuffer and through an off-screen one alike (the two keep their rows
// in opposite orders in a software driver), and a copy leaves the
// framebuffer bindings and the scissor test as it found them.
#include "render/RTextViewCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/RSpriteDrawing.h"
#include "render/RTexture.h"
#include "support/GLHarness.h"
#include "support/ImageProbe.h"

namespace {

using Plan = RTextViewPlan;

// A colour of its own for every 3 x 5 cell of the target, so that a row or
// a column copied to the wrong place shows.
std::array<uint8_t, 3> CellColour(int x, int y) {
  return {uint8_t(40 + 7 * (x / 5)), uint8_t(30 + 11 * (y / 3)),
          uint8_t((x / 5 + y / 3) % 2 ? 200 : 90)};
}

class RTextViewCacheGLTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    if (HasFatalFailure()) return;
    unitX = RGLCaps::GetShaderUnitX();
    unitY = RGLCaps::GetShaderUnitY();
    // A small picture, all opaque: the backdrop the owner declares.
    const std::vector<uint8_t> white(4 * 4 * 4, 255);
    RTextureUploadRequest request;
    request.pixels = white.data();
    request.textureSlot = &backdrop;
    request.width = 4;
    request.height = 4;
    ASSERT_TRUE(UploadTexture(request));
    ASSERT_NE(backdrop, kNoTexture);
  }
  void TearDown() override {
    DeleteTexture(backdrop);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    RGLCaps::SetShaderUnits(unitX, unitY);
    GLHarness::TearDown();
  }

  // Makes `framebuffer` of width x height the frame's target, as the
  // window's frame leaves it: viewport, shader units, scissor on.
  static void Target(uint32_t framebuffer, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    RGLCaps::SetShaderUnits(width * 0.5f, height * 0.5f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, width, height);
  }

  // The whole target in one colour, then the cells over the rectangle
  // (y down).
  static void Paint(int width, int height, const RRectF& rect, uint8_t grey) {
    glScissor(0, 0, width, height);
    glClearColor(grey / 255.0f, grey / 255.0f, grey / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const int left = int(rect.left), top = int(rect.top);
    const int right = int(rect.right), bottom = int(rect.bottom);
    for (int y = top - top % 3; y < bottom; y += 3) {
      for (int x = left - left % 5; x < right; x += 5) {
        const int x0 = std::max(x, left), x1 = std::min(x + 5, right);
        const int y0 = std::max(y, top), y1 = std::min(y + 3, bottom);
        const std::array<uint8_t, 3> c = CellColour(x, y);
        glScissor(x0, height - y1, x1 - x0, y1 - y0);
        glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
      }
    }
    glScissor(0, 0, width, height);
  }

  // Pixels of `picture` that are not what is expected: the cells where
  // `cell` answers true, `grey` everywhere else.
  template <typename Cell>
  static int Wrong(const ImageProbe::Picture& picture, Cell&& cell, uint8_t grey) {
    int wrong = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const std::array<uint8_t, 3> expected =
            cell(x, y) ? CellColour(x, y) : std::array<uint8_t, 3>{grey, grey, grey};
        const uint8_t* p = picture.At(x, y);
        wrong += p[0] != expected[0] || p[1] != expected[1] || p[2] != expected[2];
      }
    }
    return wrong;
  }

  uint32_t backdrop = kNoTexture;
  float unitX = 1.0f;
  float unitY = 1.0f;
};

TEST_F(RTextViewCacheGLTest, CopiesGiveBackTheRowsTakenThroughTheWindowAndOffScreen) {
  struct Case {
    const char* what;
    bool window;
    int width;
    int height;
  };
  const Case cases[] = {
      {"the window", true, 64, 64},
      {"an off-screen framebuffer", false, 96, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GLuint framebuffer = 0, renderbuffer = 0;
    if (!c.window) {
      glGenFramebuffers(1, &framebuffer);
      glGenRenderbuffers(1, &renderbuffer);
      glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, c.width, c.height);
      glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                renderbuffer);
      ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
                static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    }
    Target(framebuffer, c.width, c.height);
    const float w = float(c.width), h = float(c.height);
    // The box: the clip's pixels under the backdrop, away from every edge.
    const RRectF clip{5, 3, h - 4, w - 7};
    RTextViewCache cache;
    auto prepare = [&](uint64_t middleDigest) {
      cache.DeclareBackdrop({2, 1, h - 2, w - 1}, {255, 255, 255, 255}, backdrop);
      RTextViewCache::Scene scene;
      EXPECT_TRUE(cache.TakeDeclaration(scene));
      scene.origin = {5, 3, 0, 0};
      scene.scale = 1.0f;
      scene.alpha = 255;
      scene.clip = clip;
      scene.screen = {0, 0, h, w};
      // Three lines down the box; the middle one's rows are [20, 31).
      std::vector<RTextViewCache::Line> lines = {{1, 6, 6, int(w) - 9, 20},
                                                 {middleDigest, 6, 20, int(w) - 9, 31},
                                                 {3, 6, 31, int(w) - 9, 50}};
      return cache.Prepare(scene, lines);
    };
    auto expectState = [&] {
      GLint drawn = -1, read = -1;
      glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
      glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
      EXPECT_EQ(drawn, GLint(framebuffer));
      EXPECT_EQ(read, GLint(framebuffer));
      EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    };

    // A frame drawn in full and taken in.
    ASSERT_EQ(prepare(2), Plan::Full);
    ASSERT_GT(cache.TextureWidth(), 0);
    Paint(c.width, c.height, clip, 17);
    cache.CaptureAll();
    expectState();

    // Nothing changed: the box comes back over another colour, nothing
    // else is touched.
    Target(framebuffer, c.width, c.height);
    Paint(c.width, c.height, {}, 200);
    ASSERT_EQ(prepare(2), Plan::Copy);
    cache.RestoreAll();
    expectState();
    auto inBox = [&](int x, int y) {
      return x >= int(clip.left) && x < int(clip.right) && y >= int(clip.top) &&
             y < int(clip.bottom);
    };
    EXPECT_EQ(Wrong(ImageProbe::ReadFramebuffer(c.width, c.height), inBox, 200), 0);

    // The middle line changed: the rows around its band come back, the band
    // keeps what this frame drew there (nothing but the clear) and is taken
    // in, so that the next copy gives the clear colour there too.
    Paint(c.width, c.height, {}, 120);
    ASSERT_EQ(prepare(9), Plan::Band);
    // Only the middle line reaches the band: the others need not be drawn.
    size_t from = 0, to = 0;
    cache.BandLines(from, to);
    EXPECT_EQ(from, 1u);
    EXPECT_EQ(to, 2u);
    cache.RestoreOutsideBand();
    expectState();
    cache.CaptureBand();
    expectState();
    const ImageProbe::Picture band = ImageProbe::ReadFramebuffer(c.width, c.height);
    Paint(c.width, c.height, {}, 120);
    ASSERT_EQ(prepare(9), Plan::Copy);
    cache.RestoreAll();
    const ImageProbe::Picture copied = ImageProbe::ReadFramebuffer(c.width, c.height);
    // The band is the middle line's rows, [20, 31).
    auto outsideBand = [&](int x, int y) { return inBox(x, y) && (y < 20 || y >= 31); };
    EXPECT_EQ(Wrong(band, outsideBand, 120), 0);
    EXPECT_EQ(Wrong(copied, outsideBand, 120), 0);
    if (c.window) SavePng("Window", copied.rgba.data(), copied.width, copied.height, 4);

    cache.Drop();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (renderbuffer) glDeleteRenderbuffers(1, &renderbuffer);
  }
}

// Without framebuffer blits (a context older than OpenGL 3.0) nothing is
// kept: the text is drawn directly every frame.
TEST_F(RTextViewCacheGLTest, BeforeOpenGL3TheTextIsDrawnDirectly) {
  Target(0, 64, 64);
  const float level = RGLCaps::GetFeatureLevel();
  RGLCaps::SetFeatureLevel(2.1f);
  RTextViewCache cache;
  cache.DeclareBackdrop({0, 0, 64, 64}, {255, 255, 255, 255}, backdrop);
  RTextViewCache::Scene scene;
  ASSERT_TRUE(cache.TakeDeclaration(scene));
  scene.scale = 1.0f;
  scene.alpha = 255;
  scene.clip = {0, 0, 64, 64};
  scene.screen = {0, 0, 64, 64};
  std::vector<RTextViewCache::Line> lines = {{1, 4, 4, 40, 20}};
  EXPECT_EQ(cache.Prepare(scene, lines), Plan::Direct);
  EXPECT_EQ(cache.TextureWidth(), 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  RGLCaps::SetFeatureLevel(level);
}

}  // namespace
