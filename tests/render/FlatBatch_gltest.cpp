// A flat batch drawn onto the harness's canvas: the rectangles show in
// their colours, and once a pass is drawn its vertex buffer holds no store
// in the driver (a far pass of a large map left some MiB there while the
// map rested); the next pass fills it again and draws the same picture.
#include <gtest/gtest.h>

#include <vector>

#include "render/RFlatBatch.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "support/GLHarness.h"

namespace {

using FlatBatchTest = GLHarness;

TEST_F(FlatBatchTest, ADrawnPassLeavesItsBufferWithoutAStore) {
  ASSERT_TRUE(Main_CreateShaderPrograms());
  RGLCaps::Rect screen;
  screen.bottom = kCanvasHeight;
  screen.right = kCanvasWidth;
  RGLCaps::SetScreenRect(screen);
  RGLCaps::SetShaderUnits(kCanvasWidth * 0.5f, kCanvasHeight * 0.5f);
  UpdateShaderViewUnits();
  RFlatBatch batch;
  std::vector<uint8_t> pictures[2];
  for (std::vector<uint8_t>& picture : pictures) {
    Clear(1, 1, 1);
    SetClipRect(RRectF{0, 0, kCanvasHeight, kCanvasWidth});
    for (int i = 0; i < 400; ++i) {
      const float x = float(i % 40) * 5;
      const float y = float(i / 40) * 10;
      batch.AddRect({y, x, y + 4, x + 3}, {200, 30, 40, 255});
    }
    batch.Flush();
    GLint bound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    ASSERT_NE(bound, 0);
    GLint store = -1;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &store);
    EXPECT_EQ(store, 0);
    picture = ReadCanvas();
  }
  // The rectangles' pixels in their colour (3 x 4 each), the rest white.
  int coloured = 0, white = 0;
  for (int y = 0; y < kCanvasHeight; ++y) {
    for (int x = 0; x < kCanvasWidth; ++x) {
      const uint8_t* p = CanvasPixel(pictures[0], x, y);
      coloured += p[0] > 150 && p[1] < 80 ? 1 : 0;
      white += p[0] == 255 && p[1] == 255 && p[2] == 255 ? 1 : 0;
    }
  }
  EXPECT_GE(coloured, 400 * 12);
  EXPECT_GE(white, kCanvasWidth * kCanvasHeight / 2);
  EXPECT_EQ(pictures[0], pictures[1]);
}

}  // namespace
