// A long anti-aliased path drawn inside a clip: only the part of its strip
// from the first to the last segment that meets the clip is drawn, and the
// pixels inside the clip are exactly those of the whole strip drawn without
// a clip. A wave that winds in and out of the clip, plain, dashed and
// tapered, against clips in its middle, at either edge of the picture
// (where it comes in from afar and leaves), across it in a thin band, and
// one it passes by (nothing drawn there).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/ROffscreenTarget.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpritePathAdvance.h"
#include "support/GLHarness.h"
#include "support/ImageProbe.h"

namespace {

using ImageProbe::Picture;

constexpr int kWidth = 400;
constexpr int kHeight = 300;
const RRectF kOrigin{0, 0, kHeight, kWidth};
const RRectF kWhole{0, 0, kHeight, kWidth};

class StripClipTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    ASSERT_TRUE(Main_CreateShaderPrograms());
    target = std::make_unique<ROffscreenTarget>(kWidth, kHeight);
    ASSERT_TRUE(target->IsComplete());
    RGLCaps::Rect screen;
    screen.bottom = kHeight;
    screen.right = kWidth;
    RGLCaps::SetScreenRect(screen);
    RGLCaps::SetShaderUnits(kWidth * 0.5f, kHeight * 0.5f);
    UpdateShaderViewUnits();
  }
  void TearDown() override {
    DeleteQueuedVertexBuffers();
    target.reset();
    GLHarness::TearDown();
  }

  // The line on white; with a clip, the scissor test bounds the output
  // to it (as on screen), without one every segment is drawn.
  Picture Draw(RSpritePathAdvance& line, const RRectF* clip) {
    glBindFramebuffer(GL_FRAMEBUFFER, target->GetFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (clip) glEnable(GL_SCISSOR_TEST);
    SetClipRect(clip ? *clip : kWhole);
    line.Draw(kOrigin, 1.0f);
    glDisable(GL_SCISSOR_TEST);
    SetClipRect(kWhole);
    glDisable(GL_BLEND);
    glFinish();
    return ImageProbe::ReadFramebuffer(kWidth, kHeight);
  }

  std::unique_ptr<ROffscreenTarget> target;
};

// From well left of the picture to well right of it, up and down across
// its middle: 400 points, so the strip is long enough to be cut.
void Wave(RSpritePathAdvance& line) {
  for (int i = 0; i < 400; ++i) {
    const float x = -300 + 2.5f * float(i);
    line.AddPoint({x, 150 + 110 * std::sin(x / 35)});
  }
  line.MarkRebuild();
}

TEST_F(StripClipTest, InsideTheClipTheCutStripShowsWhatTheWholeStripShows) {
  struct Style {
    const char* name;
    RPointF dash;
    float startWidth;
    float endWidth;
  };
  const Style styles[] = {
      {"Plain", {0, 0}, -1, -1}, {"Dashed", {10, 6}, -1, -1}, {"Tapered", {0, 0}, 12, 2}};
  struct Clip {
    const char* name;
    RRectF rect;  // top, left, bottom, right
    bool meetsLine;
  };
  const Clip clips[] = {{"Middle", {90, 150, 210, 260}, true},
                        {"LeftEdge", {20, 0, 280, 60}, true},
                        {"RightEdge", {100, 330, 200, 400}, true},
                        {"ThinBand", {148, 0, 152, 400}, true},
                        {"PassedBy", {0, 0, 10, 400}, false}};
  for (const Style& style : styles) {
    SCOPED_TRACE(style.name);
    RSpritePathAdvance line;
    line.SetFade(false);
    line.SetLineWidth(6);
    line.SetLineColor(RColorRGBA(30, 70, 160, 255));
    line.ptDashedLineSpec = style.dash;
    line.fLineWidthS = style.startWidth;
    line.fLineWidthE = style.endWidth;
    Wave(line);
    const Picture whole = Draw(line, nullptr);
    ASSERT_GT(line.GetStripVertices().size(), 700u);
    for (const Clip& clip : clips) {
      SCOPED_TRACE(clip.name);
      const Picture cut = Draw(line, &clip.rect);
      int differing = 0, inked = 0;
      for (int y = int(clip.rect.top); y < int(clip.rect.bottom); ++y) {
        for (int x = int(clip.rect.left); x < int(clip.rect.right); ++x) {
          const uint8_t* a = cut.At(x, y);
          const uint8_t* b = whole.At(x, y);
          differing += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
          inked += a[0] != 255 || a[1] != 255 || a[2] != 255;
        }
      }
      EXPECT_EQ(differing, 0);
      if (clip.meetsLine) {
        EXPECT_GT(inked, 0);
      } else {
        EXPECT_EQ(inked, 0);
      }
      SavePng(std::string(style.name) + "_" + clip.name, cut.rgba.data(), cut.width,
              cut.height, 4);
    }
  }
}

}  // namespace
