// Programs made from the binaries the store keeps, on the real driver: the
// same names, locations and pixels as the programs compiled from their
// sources, and a kept file that does not fit is passed over and replaced.
#include "render/RProgramBinaryStore.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "foundation/RFile.h"
#include "render/RGLHeaders.h"
#include "render/RShaderPrograms.h"
#include "support/GLHarness.h"
#include "support/TestEnv.h"

namespace {

using P = RShaderPrograms;

// Where a kept file's key starts (after magic, format and key length).
constexpr size_t kKeyAt = 12;

std::string VertexText(P::Index index) { return P::RewriteSource(P::VertexSource(index), true); }
std::string FragmentText(P::Index index) {
  return P::RewriteSource(P::FragmentSource(index), false);
}
std::u16string KeptFile(P::Index index) {
  return RProgramBinaryStore::FileOf(VertexText(index), FragmentText(index));
}

// Every active attribute and uniform: name, type, size and location.
using Interface = std::vector<std::tuple<std::string, GLenum, GLint, GLint>>;

Interface InterfaceOf(GLuint program) {
  Interface names;
  char name[256];
  for (const bool attribute : {true, false}) {
    GLint count = 0;
    glGetProgramiv(program, attribute ? GL_ACTIVE_ATTRIBUTES : GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
      GLint size = 0;
      GLenum type = 0;
      if (attribute) {
        glGetActiveAttrib(program, i, sizeof(name), nullptr, &size, &type, name);
        names.emplace_back(name, type, size, glGetAttribLocation(program, name));
      } else {
        glGetActiveUniform(program, i, sizeof(name), nullptr, &size, &type, name);
        names.emplace_back(name, type, size, glGetUniformLocation(program, name));
      }
    }
  }
  return names;
}

class ProgramBinaryStoreTest : public GLHarness {
 protected:
  void TearDown() override {
    for (GLuint program : m_programs) glDeleteProgram(program);
    for (GLuint buffer : m_buffers) glDeleteBuffers(1, &buffer);
    glUseProgram(0);
    GLHarness::TearDown();
  }

  // Built through the shell's call, the file kept for the sources first
  // removed when `fresh`: then it compiles.
  GLuint Build(P::Index index, bool fresh) {
    if (fresh) RFile::DeleteFile(KeptFile(index));
    const GLuint program = Main_BuildShaderProgram(P::VertexSource(index), P::FragmentSource(index));
    if (program != 0) m_programs.push_back(program);
    return program;
  }

  GLuint Load(P::Index index) {
    const GLuint program = RProgramBinaryStore::Load(VertexText(index), FragmentText(index));
    if (program != 0) m_programs.push_back(program);
    return program;
  }

  // Translucent fans and lines with the flat colour sources' names, at a
  // zoom and an offset.
  std::vector<uint8_t> DrawShapes(GLuint program) {
    Clear(0.2f, 0.25f, 0.3f, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program);
    glUniform1f(glGetUniformLocation(program, "fUnitX"), kCanvasWidth * 0.5f);
    glUniform1f(glGetUniformLocation(program, "fUnitY"), kCanvasHeight * 0.5f);
    glUniform1f(glGetUniformLocation(program, "fZoomIn"), 1.5f);
    glUniform4f(glGetUniformLocation(program, "v4OffsetIn"), 3.25f, -2.5f, 0, 0);
    glUniform4f(glGetUniformLocation(program, "v4WidthSpec"), 0.0f, 0.0f, 1.0e6f, 2.0e6f);
    const GLint position = glGetAttribLocation(program, "v4Position");
    const std::vector<std::pair<GLenum, std::vector<float>>> shapes = {
        {GL_TRIANGLE_FAN, {10.3f, 12.7f, 180.5f, 20.2f, 150.1f, 170.9f, 20.6f, 140.4f}},
        {GL_TRIANGLE_FAN, {60.25f, 40.75f, 230.5f, 90.5f, 120.3f, 240.8f}},
        {GL_LINES, {5.5f, 200.5f, 250.5f, 210.5f, 30.5f, 5.5f, 40.5f, 250.5f}},
    };
    float shade = 0.2f;
    for (const auto& [mode, points] : shapes) {
      glUniform4f(glGetUniformLocation(program, "v4ColorIn"), 1.0f - shade, shade, 0.5f, 0.6f);
      shade += 0.3f;
      GLuint buffer = 0;
      glGenBuffers(1, &buffer);
      m_buffers.push_back(buffer);
      glBindBuffer(GL_ARRAY_BUFFER, buffer);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points.size() * sizeof(float)),
                   points.data(), GL_STATIC_DRAW);
      glEnableVertexAttribArray(static_cast<GLuint>(position));
      glVertexAttribPointer(static_cast<GLuint>(position), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
      glDrawArrays(mode, 0, static_cast<GLsizei>(points.size() / 2));
    }
    glDisableVertexAttribArray(static_cast<GLuint>(position));
    glDisable(GL_BLEND);
    return ReadCanvas();
  }

  std::vector<GLuint> m_programs;
  std::vector<GLuint> m_buffers;
};

TEST_F(ProgramBinaryStoreTest, KeptProgramsAnswerAsTheCompiledOnes) {
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  if (formats <= 0) GTEST_SKIP() << "the driver gives no program binaries";
  for (const P::Index index : {P::ShaderTextured, P::ShaderAlphaMask, P::ShaderAlphaMaskPacked,
                               P::ShaderColour, P::ShaderLine, P::ShaderDashedLine}) {
    SCOPED_TRACE(index);
    const GLuint compiled = Build(index, true);
    ASSERT_NE(compiled, 0u);
    // The build kept its binary, named by the sources and the driver.
    EXPECT_TRUE(RFile::FileExists(KeptFile(index)));
    EXPECT_EQ(RFile::GetFolderPath(KeptFile(index)),
              RFile::PathFromSystem(TestEnv::Home()) + u"/.cache/Larkspinel/Tarlen/Programs");
    const GLuint kept = Load(index);
    ASSERT_NE(kept, 0u);
    EXPECT_EQ(InterfaceOf(kept), InterfaceOf(compiled));
    // The shell's call now makes it from the binary, with the same names.
    const GLuint again = Build(index, false);
    ASSERT_NE(again, 0u);
    EXPECT_EQ(InterfaceOf(again), InterfaceOf(compiled));
  }
  // And the same pixels.
  const std::vector<uint8_t> expected = DrawShapes(Build(P::ShaderLine, true));
  SaveCanvas("compiled");
  EXPECT_EQ(DrawShapes(Load(P::ShaderLine)), expected);
  EXPECT_EQ(DrawShapes(Build(P::ShaderLine, false)), expected);
}

TEST_F(ProgramBinaryStoreTest, FilesThatDoNotFitArePassedOverAndReplaced) {
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  if (formats <= 0) GTEST_SKIP() << "the driver gives no program binaries";
  const P::Index index = P::ShaderLine;
  const std::u16string file = KeptFile(index);
  struct Damage {
    const char* what;
    void (*apply)(std::vector<uint8_t>& bytes);
  };
  const std::vector<Damage> damages = {
      {"empty", [](std::vector<uint8_t>& bytes) { bytes.clear(); }},
      {"header cut short", [](std::vector<uint8_t>& bytes) { bytes.resize(10); }},
      {"binary missing", [](std::vector<uint8_t>& bytes) {
         bytes.resize(kKeyAt + (bytes[8] | bytes[9] << 8 | bytes[10] << 16));
       }},
      {"another magic", [](std::vector<uint8_t>& bytes) { bytes[3] = '0'; }},
      {"another format", [](std::vector<uint8_t>& bytes) { bytes[4] ^= 0x55; }},
      {"key of another length", [](std::vector<uint8_t>& bytes) { bytes[8] ^= 1; }},
      // Another driver version, or other sources under the same name.
      {"another key", [](std::vector<uint8_t>& bytes) { bytes[kKeyAt + 2] ^= 0x20; }},
      {"binary damaged", [](std::vector<uint8_t>& bytes) { bytes[bytes.size() - 40] ^= 0xff; }},
      {"binary cut short", [](std::vector<uint8_t>& bytes) { bytes.resize(bytes.size() - 9); }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    ASSERT_NE(Build(index, true), 0u);
    uint64_t size = 0;
    const auto data = RFile::ReadFileData(file, size);
    ASSERT_TRUE(data);
    std::vector<uint8_t> bytes(data.get(), data.get() + size);
    damage.apply(bytes);
    ASSERT_TRUE(RFile::WriteFileData(file, bytes.data(), bytes.size()));
    EXPECT_EQ(Load(index), 0u);
    // The shell's call compiles instead, and keeps a good binary again.
    EXPECT_NE(Build(index, false), 0u);
    EXPECT_NE(Load(index), 0u);
  }
}

}  // namespace
