// Buffer names: the driver may hand out the number that marks "no buffer"
// (1281) once enough buffers exist; a sprite given it would never draw.
#include <gtest/gtest.h>

#include <vector>

#include "render/RGLHeaders.h"
#include "render/RSpriteDrawing.h"
#include "render/RTexture.h"
#include "support/GLHarness.h"

namespace {

class BufferNamesTest : public GLHarness {};

TEST_F(BufferNamesTest, NoNewBufferEverCarriesTheNoBufferMark) {
  std::vector<GLuint> names;
  bool passedTheMark = false;
  for (int i = 0; i < 4000 && !passedTheMark; ++i) {
    const uint32_t name = GenerateBufferName();
    ASSERT_NE(name, 0u);
    EXPECT_NE(name, kNoBuffer);
    names.push_back(name);
    passedTheMark = name > kNoBuffer;
  }
  EXPECT_TRUE(passedTheMark);
  uint32_t buffer = kNoBuffer;
  EXPECT_TRUE(EnsureVertexBuffer(buffer));
  EXPECT_NE(buffer, kNoBuffer);
  names.push_back(buffer);
  glDeleteBuffers(static_cast<GLsizei>(names.size()), names.data());
}

}  // namespace
