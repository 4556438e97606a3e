// The driver's warm-up before a map's first frame: once a context, only
// when asked, only into the window (a framebuffer of ours bound, it waits),
// and leaving the frame's state (viewport, no GL error) as it found it.
#include "render/RDriverWarmUp.h"

#include <gtest/gtest.h>

#include "render/RGLHeaders.h"
#include "support/GLHarness.h"

namespace {

class RDriverWarmUpTest : public GLHarness {};

TEST_F(RDriverWarmUpTest, RunsOnceAContextWhenAskedAndLeavesTheViewport) {
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  GLuint own = 0;
  glGenFramebuffers(1, &own);
  glBindFramebuffer(GL_FRAMEBUFFER, own);
  RDriverWarmUp::ForgetContext();
  EXPECT_FALSE(RDriverWarmUp::RunIfRequested()) << "not asked";
  RDriverWarmUp::Request();
  EXPECT_FALSE(RDriverWarmUp::RunIfRequested()) << "not into a framebuffer of ours";
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &own);
  glViewport(3, 5, 64, 48);
  EXPECT_TRUE(RDriverWarmUp::RunIfRequested()) << "the request waited for the window";
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 3);
  EXPECT_EQ(viewport[1], 5);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 48);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  RDriverWarmUp::Request();
  EXPECT_FALSE(RDriverWarmUp::RunIfRequested()) << "once a context";
  // A new context is warmed up again.
  RDriverWarmUp::ForgetContext();
  RDriverWarmUp::Request();
  EXPECT_TRUE(RDriverWarmUp::RunIfRequested());
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
  Tick();
}

}  // namespace
