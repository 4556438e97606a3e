// The seven programs on the real driver: they compile, link and expose every
// name the sprites look up, and each one draws what it is meant to.
#include "render/RShaderPrograms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/RProgramBinaryStore.h"
#include "render/RTexture.h"
#include "support/GLHarness.h"

namespace {

using P = RShaderPrograms;

// Each test begins from the same state: the program set built, the view units matching the canvas,
// an opaque black picture and source-alpha blending on. Tests then pick a program with Use, feed
// vertices with Attribute, draw, and read pixels back. SetUp's assertions are fatal, so a failed
// build stops the test before its body runs.
class ShaderProgramsTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    // Half the canvas size is the unit because the shaders compute pixel / unit - 1: x = 0 gives
    // -1 and x = kCanvasWidth gives +1, the two edges of clip space.
    RGLCaps::SetShaderUnits(kCanvasWidth * 0.5f, kCanvasHeight * 0.5f);
    UpdateShaderViewUnits();
    Clear(0, 0, 0, 1);
    glEnable(GL_BLEND);
    // Over the opaque black canvas a source with alpha 1 reads back as its own colour, and one
    // with alpha 0.5 as half of it, which is what the pixel checks rely on.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  void TearDown() override {
    // The buffers live until here rather than being deleted after each draw, since attribute
    // pointers still refer to them while a test goes on drawing.
    for (GLuint buffer : m_buffers) glDeleteBuffers(1, &buffer);
    glDisable(GL_BLEND);
    GLHarness::TearDown();
  }

  // A buffer of floats bound to an attribute with `size` components.
  void Attribute(int32_t location, const std::vector<float>& data, int size) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    m_buffers.push_back(buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, data.size() * sizeof(float), data.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(location);
    // The pointer takes the buffer bound to GL_ARRAY_BUFFER at this moment, so the bind has to
    // come first. Stride 0 means tightly packed: 16 floats with size 4 are four vertices. The
    // array stays enabled, so callers disable it after drawing, before another program gives the
    // same location a different meaning.
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, 0, nullptr);
  }

  // Makes the program current before setting anything, as glUniform writes to whichever program is
  // current. Zoom and offset are set on each call, so values from an earlier draw with the same
  // program do not carry over. The view units are not touched here; they come from
  // UpdateShaderViewUnits.
  static const RShaderProgram& Use(P::Index index, float zoom = 1, float dx = 0, float dy = 0) {
    const RShaderProgram& program = P::Get(index);
    glUseProgram(program.program);
    glUniform1f(program.fZoomIn, zoom);
    glUniform4f(program.v4OffsetIn, dx, dy, 0, 0);
    return program;
  }

  // Two triangles from four vertices, so each enabled attribute needs data for at least four.
  static void DrawStrip() { glDrawArrays(GL_TRIANGLE_STRIP, 0, 4); }

  // Strip of the rectangle (left, top) - (right, bottom) in pixels.
  static std::vector<float> Quad(float l, float t, float r, float b) {
    return {l, t, r - 0, t, l, b, r, b};
  }

  // Channels count from red at 0, and y counts down from the top row, the same way the shaders
  // place pixels.
  static int Channel(const std::vector<uint8_t>& canvas, int x, int y, int c) {
    return CanvasPixel(canvas, x, y)[c];
  }

  std::vector<GLuint> m_buffers;
};

TEST_F(ShaderProgramsTest, EveryProgramBuildsWithEveryName) {
  struct Expect {
    P::Index index;
    // Pointers to members let one loop check a different set of locations for each program.
    std::vector<int32_t RShaderProgram::*> names;
  };
  const std::vector<Expect> expected = {
      {P::ShaderTextured, {&RShaderProgram::v4Position, &RShaderProgram::v2TexCoordIn0,
                           &RShaderProgram::v4DiffuseIn, &RShaderProgram::v2TexScaleIn}},
      {P::ShaderAlphaMask, {&RShaderProgram::v4Position, &RShaderProgram::v2TexCoordIn0,
                            &RShaderProgram::v4DiffuseIn}},
      {P::ShaderAlphaMaskPacked, {&RShaderProgram::v2Position, &RShaderProgram::v2TexCoordIn0,
                                  &RShaderProgram::v3TexColorRGBIn,
                                  &RShaderProgram::fTexColorAlphaIn}},
      {P::ShaderColour, {&RShaderProgram::v4Position, &RShaderProgram::v4ColorIn}},
      {P::ShaderLine, {&RShaderProgram::v4Position, &RShaderProgram::v4ColorIn,
                       &RShaderProgram::v4WidthSpec}},
      {P::ShaderDashedLine, {&RShaderProgram::v4Position, &RShaderProgram::v4ColorIn,
                             &RShaderProgram::fLineLen, &RShaderProgram::v4DashSpec,
                             &RShaderProgram::v4WidthSpec}},
      {P::ShaderPlot, {&RShaderProgram::v4Position, &RShaderProgram::v4ColorIn}},
  };
  std::vector<uint32_t> handles;
  for (const Expect& e : expected) {
    const RShaderProgram& program = P::Get(e.index);
    EXPECT_NE(program.program, 0u) << e.index;
    for (auto common : {&RShaderProgram::v4OffsetIn, &RShaderProgram::fZoomIn,
                        &RShaderProgram::fUnitX, &RShaderProgram::fUnitY}) {
      // GL reports -1 for a name that is not active, which includes one that is declared but has
      // no effect on the output. The check therefore asks that the linked program really uses the
      // name.
      EXPECT_NE(program.*common, -1) << e.index;
    }
    for (auto name : e.names) EXPECT_NE(program.*name, -1) << e.index;
    handles.push_back(program.program);
  }
  // A second call builds nothing again.
  EXPECT_TRUE(Main_CreateShaderPrograms());
  // The handles were pushed in the order of `expected`, so index i names the same program in both
  // lists.
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(P::Get(expected[i].index).program, handles[i]);
  }
  // The textured program reads its textures whole until a draw says
  // otherwise.
  const RShaderProgram& textured = P::Get(P::ShaderTextured);
  // Starts at zero so that a query that writes nothing cannot pass for the expected 1.
  GLfloat scale[2] = {0, 0};
  glGetUniformfv(textured.program, textured.v2TexScaleIn, scale);
  EXPECT_EQ(scale[0], 1.0f);
  EXPECT_EQ(scale[1], 1.0f);
  EXPECT_EQ(textured.texScaleS, 1.0f);
  // The view units leave the textured program current.
  GLint current = 0;
  UpdateShaderViewUnits();
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(static_cast<uint32_t>(current), P::Get(P::ShaderTextured).program);
}

TEST_F(ShaderProgramsTest, ProgramsBuiltAfterTheSetStillCompileAndLink) {
  // Building the set lets the driver drop its compiler's resources; a later
  // program (a new context, say) brings them back.
  ASSERT_TRUE(Main_CreateShaderPrograms());
  // Without the binary kept of the set's build, so that it compiles.
  RFile::DeleteFile(RProgramBinaryStore::FileOf(
      P::RewriteSource(P::VertexSource(P::ShaderColour), true),
      P::RewriteSource(P::FragmentSource(P::ShaderColour), false)));
  const uint32_t program =
      Main_BuildShaderProgram(P::VertexSource(P::ShaderColour), P::FragmentSource(P::ShaderColour));
  ASSERT_NE(program, 0u);
  EXPECT_TRUE(glIsProgram(program));
  // This program was built directly and is not part of the set, so the test deletes it itself.
  glDeleteProgram(program);
}

TEST_F(ShaderProgramsTest, BrokenSourcesGiveNoHandle) {
  EXPECT_EQ(Main_CompileShader(GL_VERTEX_SHADER, "#version 150\nvoid main() { nonsense }\n"), 0u);
  // The vertex source is a good one here, so a failure in the fragment stage alone must be enough
  // to give 0.
  EXPECT_EQ(Main_BuildShaderProgram(P::VertexSource(P::ShaderColour), "void main() { x }"), 0u);
}

TEST_F(ShaderProgramsTest, FlatColourMapsPixelsToTheViewAndZoomAndOffsetApply) {
  const RShaderProgram& colour = Use(P::ShaderColour, 2.0f, 10, 20);
  glUniform4f(colour.v4ColorIn, 1, 0, 0, 1);
  // At zoom 2 the pixel rectangle 20..100 x 40..80 lands on 10..50 x 20..40,
  // then the offset (10, 20) moves it to 20..60 x 40..60.
  Attribute(colour.v4Position, Quad(20, 40, 100, 80), 2);
  DrawStrip();
  glDisableVertexAttribArray(colour.v4Position);
  // The plot and flat colour entries share one program, so the default arguments matter: they put
  // zoom back to 1 and the offset back to 0 after the first rectangle.
  const RShaderProgram& plot = Use(P::ShaderPlot);
  glUniform4f(plot.v4ColorIn, 0, 0, 1, 0.5f);
  Attribute(plot.v4Position, Quad(0, 200, 256, 256), 2);
  DrawStrip();
  glDisableVertexAttribArray(plot.v4Position);
  const auto canvas = ReadCanvas();
  SaveCanvas("flat");
  // The samples sit a pixel or two either side of the expected edges: 21 and 58 inside 20..60, 18
  // and 62 outside.
  EXPECT_EQ(Channel(canvas, 21, 41, 0), 255);
  EXPECT_EQ(Channel(canvas, 58, 58, 0), 255);
  EXPECT_EQ(Channel(canvas, 18, 41, 0), 0);
  EXPECT_EQ(Channel(canvas, 62, 41, 0), 0);
  EXPECT_EQ(Channel(canvas, 30, 62, 0), 0);
  // Blue at alpha 0.5 over black is 127.5, which may round either way, hence the tolerance.
  EXPECT_NEAR(Channel(canvas, 0, 255, 2), 128, 2);
  EXPECT_NEAR(Channel(canvas, 255, 200, 2), 128, 2);
  EXPECT_EQ(Channel(canvas, 128, 198, 2), 0);
}

// The flat colour and plot programs are the line program with a band that
// covers everything: fills, outlines and plot cells come out exactly as
// from a program that only writes its colour.
TEST_F(ShaderProgramsTest, FlatColourGivesThePixelsOfAPlainColourProgram) {
  const std::string plainVertex =
      "#version 150\n"
      "in vec4 v4Position;\n"
      "uniform vec4 v4OffsetIn;\n"
      "uniform float fZoomIn;\n"
      "uniform float fUnitX;\n"
      "uniform float fUnitY;\n"
      "void main()\n"
      "{\n"
      "  gl_Position = vec4(((v4Position.x / fZoomIn) + v4OffsetIn.x) / fUnitX - 1.0,\n"
      "                     -(((v4Position.y / fZoomIn) + v4OffsetIn.y) / fUnitY) + 1.0,\n"
      "                     1.0, 1.0);\n"
      "}\n";
  const std::string plainFragment =
      "#version 150\n"
      "uniform vec4 v4ColorIn;\n"
      "out vec4 fragColour;\n"
      "void main()\n"
      "{\n"
      "  fragColour = v4ColorIn;\n"
      "}\n";
  const uint32_t plain = Main_BuildShaderProgram(plainVertex, plainFragment);
  ASSERT_NE(plain, 0u);
  // Filled in by hand with just the locations that `draw` uses, so the same lambda can run the
  // reference and the real programs.
  RShaderProgram reference;
  reference.program = plain;
  reference.v4OffsetIn = glGetUniformLocation(plain, "v4OffsetIn");
  reference.fZoomIn = glGetUniformLocation(plain, "fZoomIn");
  reference.v4ColorIn = glGetUniformLocation(plain, "v4ColorIn");
  reference.v4Position = glGetAttribLocation(plain, "v4Position");
  glUseProgram(plain);
  // The plain program is outside the set, so its view units are set here, to the same values that
  // SetUp gives the others.
  glUniform1f(glGetUniformLocation(plain, "fUnitX"), kCanvasWidth * 0.5f);
  glUniform1f(glGetUniformLocation(plain, "fUnitY"), kCanvasHeight * 0.5f);

  // Overlapping translucent fans with edges between pixel centres, at a
  // zoom and an offset, and one-pixel lines over them.
  struct Shape {
    GLenum mode;
    std::vector<float> points;
    float colour[4];
  };
  // With zoom 1.5 and offset (3.25, -2.5) the first point (10.3, 12.7) lands near (10.12, 5.97).
  // Fractional edges like this make coverage depend on exact positions, and the translucent
  // overlaps make a small colour difference show.
  const std::vector<Shape> shapes = {
      {GL_TRIANGLE_FAN, {10.3f, 12.7f, 180.5f, 20.2f, 150.1f, 170.9f, 20.6f, 140.4f},
       {0.9f, 0.2f, 0.1f, 1.0f}},
      {GL_TRIANGLE_FAN, {60.25f, 40.75f, 230.5f, 90.5f, 120.3f, 240.8f}, {0.1f, 0.6f, 0.9f, 0.5f}},
      {GL_TRIANGLE_FAN, {0, 0, 256, 0, 256, 30.5f, 0, 30.5f}, {1.0f, 1.0f, 0.2f, 0.13f}},
      {GL_LINES, {5.5f, 200.5f, 250.5f, 210.5f, 30.5f, 5.5f, 40.5f, 250.5f},
       {0.3f, 1.0f, 0.4f, 0.8f}},
  };
  // Every run clears first and sets all the state it depends on, so the returned canvases can be
  // compared byte for byte. Each shape points the same attribute at a new buffer, so disabling it
  // once after the loop is enough.
  auto draw = [&](const RShaderProgram& program) {
    Clear(0.2f, 0.25f, 0.3f, 1);
    glUseProgram(program.program);
    glUniform1f(program.fZoomIn, 1.5f);
    glUniform4f(program.v4OffsetIn, 3.25f, -2.5f, 0, 0);
    for (const Shape& shape : shapes) {
      glUniform4f(program.v4ColorIn, shape.colour[0], shape.colour[1], shape.colour[2],
                  shape.colour[3]);
      Attribute(program.v4Position, shape.points, 2);
      glDrawArrays(shape.mode, 0, static_cast<GLsizei>(shape.points.size() / 2));
    }
    glDisableVertexAttribArray(program.v4Position);
    return ReadCanvas();
  };
  const auto expected = draw(reference);
  EXPECT_EQ(draw(P::Get(P::ShaderColour)), expected);
  SaveCanvas("flat-colour");
  EXPECT_EQ(draw(P::Get(P::ShaderPlot)), expected);
  glDeleteProgram(plain);
}

TEST_F(ShaderProgramsTest, ProgramsLeftOutOfTheSetAreBuiltAtFirstUseWithTheViewUnits) {
  // A new context's set: the programs the first picture needs.
  RShaderPrograms::ForgetContextObjects();
  EXPECT_EQ(P::Get(P::ShaderDashedLine).program, 0u);  // no set built yet
  // Same order as in SetUp, because forgetting the context's objects also drops the set that SetUp
  // built.
  ASSERT_TRUE(Main_CreateShaderPrograms());
  ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
  UpdateShaderViewUnits();
  const uint32_t textured = P::Get(P::ShaderTextured).program;
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  ASSERT_EQ(static_cast<uint32_t>(current), textured);

  // This Get is what builds the program. The reference stays valid for the later calls, which must
  // find the same handle.
  const RShaderProgram& dashed = P::Get(P::ShaderDashedLine);
  ASSERT_NE(dashed.program, 0u);
  EXPECT_NE(dashed.v4DashSpec, -1);
  // A build in the middle of drawing must leave the current program as it was; otherwise the
  // uniforms a caller sets next would go to the wrong program.
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(static_cast<uint32_t>(current), textured);  // still current
  EXPECT_EQ(P::Get(P::ShaderDashedLine).program, dashed.program);  // built once
  EXPECT_NE(P::Get(P::ShaderAlphaMaskPacked).program, 0u);
  EXPECT_EQ(P::Get(P::ShaderPlot).program, P::Get(P::ShaderColour).program);

  // Its view units are the screen's: a solid dash lands where it is put.
  const RShaderProgram& used = Use(P::ShaderDashedLine);
  glUniform4f(used.v4ColorIn, 1, 1, 1, 1);
  glUniform4f(used.v4WidthSpec, 0, 0, 6, 8);
  // A dash of 1000 with a gap of 1: the line lengths 100 to 300 given below all fall inside the
  // first dash, so no gap can hide a misplaced band.
  glUniform4f(used.v4DashSpec, 1000, 1, 0, 0);
  // Four components per vertex, with z as the distance across the band: -20 at y = 100 and 20 at y
  // = 140, so the centre is y = 120. The sample at y = 90 lies above the strip and the one at x =
  // 220 beyond its right end.
  Attribute(used.v4Position, {0, 100, -20, 1, 0, 140, 20, 1, 200, 100, -20, 1, 200, 140, 20, 1},
            4);
  Attribute(used.fLineLen, {100, 100, 300, 300}, 1);
  DrawStrip();
  glDisableVertexAttribArray(used.v4Position);
  glDisableVertexAttribArray(used.fLineLen);
  const auto canvas = ReadCanvas();
  EXPECT_GT(Channel(canvas, 100, 120, 0), 240);
  EXPECT_LT(Channel(canvas, 100, 90, 0), 10);
  EXPECT_LT(Channel(canvas, 220, 120, 0), 10);
}

TEST_F(ShaderProgramsTest, TexturedAndAlphaMaskProgramsTint) {
  const std::vector<uint8_t> white(16 * 16 * 4, 255);
  std::vector<uint8_t> mask(16 * 16, 0);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 16; ++y) mask[y * 16 + x] = 255;  // left half opaque
  // Each upload writes its texture handle through textureSlot into one of these.
  uint32_t rgba = kNoTexture, alpha = kNoTexture;
  RTextureUploadRequest request;
  request.pixels = white.data();
  request.textureSlot = &rgba;
  request.width = request.height = 16;
  request.pixelType = kPixelTypeRGBA;
  ASSERT_TRUE(UploadTexture(request));
  // The request is reused: width and height stay 16, and only the pixels, the slot and the pixel
  // type change.
  request.pixels = mask.data();
  request.textureSlot = &alpha;
  request.pixelType = kPixelTypeAlpha;
  ASSERT_TRUE(UploadTexture(request));

  const RShaderProgram& textured = Use(P::ShaderTextured);
  glUniform4f(textured.v4DiffuseIn, 0, 1, 0, 1);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, rgba);
  Attribute(textured.v4Position, {0, 0, 0, 64, 64, 0, 64, 64}, 2);  // strip order of sprites
  // Attribute left its own position buffer bound, so the shared texture coordinates must be bound
  // before the pointer call below.
  glBindBuffer(GL_ARRAY_BUFFER, P::DefaultTexCoordBuffer());
  glEnableVertexAttribArray(textured.v2TexCoordIn0);
  glVertexAttribPointer(textured.v2TexCoordIn0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  DrawStrip();
  glDisableVertexAttribArray(textured.v4Position);
  glDisableVertexAttribArray(textured.v2TexCoordIn0);

  const RShaderProgram& mask2 = Use(P::ShaderAlphaMask);
  glUniform4f(mask2.v4DiffuseIn, 1, 1, 0, 1);
  // This binding also serves the packed draw further down, which binds no texture of its own.
  glBindTexture(GL_TEXTURE_2D, alpha);
  Attribute(mask2.v4Position, {100, 0, 100, 64, 164, 0, 164, 64}, 2);
  // u runs from 0 to 1 over x = 100..164, so the opaque half of the mask covers 100..132. The
  // sample at 110 is tinted and the one at 150 stays black.
  Attribute(mask2.v2TexCoordIn0, {0, 0, 0, 1, 1, 0, 1, 1}, 2);
  DrawStrip();
  glDisableVertexAttribArray(mask2.v4Position);
  glDisableVertexAttribArray(mask2.v2TexCoordIn0);

  const RShaderProgram& packed = Use(P::ShaderAlphaMaskPacked);
  glUniform1f(packed.fTexColorAlphaIn, 255.0f);
  // Red is the lowest base-256 digit, then green, then blue: 10 + 51200 + 1966080 = 2017290. That
  // is below 2^24, so a float holds it exactly.
  const float rgb = 10.0f + 256.0f * 200.0f + 65536.0f * 30.0f;
  Attribute(packed.v2Position, {0, 100, 0, 164, 64, 100, 64, 164}, 2);
  Attribute(packed.v2TexCoordIn0, {0, 0, 0, 1, 1, 0, 1, 1}, 2);
  // The same value at all four vertices, so interpolation cannot mix the packed digits.
  Attribute(packed.v3TexColorRGBIn, {rgb, rgb, rgb, rgb}, 1);
  DrawStrip();
  glDisableVertexAttribArray(packed.v2Position);
  glDisableVertexAttribArray(packed.v2TexCoordIn0);
  glDisableVertexAttribArray(packed.v3TexColorRGBIn);

  const auto canvas = ReadCanvas();
  SaveCanvas("textured");
  const uint8_t* green = CanvasPixel(canvas, 32, 32);
  EXPECT_EQ(green[0], 0);
  EXPECT_EQ(green[1], 255);
  const uint8_t* yellow = CanvasPixel(canvas, 110, 32);
  EXPECT_EQ(yellow[0], 255);
  EXPECT_EQ(yellow[1], 255);
  EXPECT_EQ(CanvasPixel(canvas, 150, 32)[0], 0);  // masked-out half
  const uint8_t* unpacked = CanvasPixel(canvas, 10, 120);
  EXPECT_NEAR(unpacked[0], 10, 1);
  EXPECT_NEAR(unpacked[1], 200, 1);
  EXPECT_NEAR(unpacked[2], 30, 1);
  EXPECT_EQ(CanvasPixel(canvas, 50, 120)[1], 0);
  // TearDown deletes only the buffers, so the textures are released here.
  DeleteTexture(rgba);
  DeleteTexture(alpha);
}

TEST_F(ShaderProgramsTest, LineBandsAndDashes) {
  // A horizontal band 40 pixels tall whose z runs from -20 to 20 across it:
  // solid out to 6, fading out by 8, hollow inside 2..3 for the second.
  const RShaderProgram& line = Use(P::ShaderLine);
  glUniform4f(line.v4ColorIn, 1, 1, 1, 1);
  glUniform4f(line.v4WidthSpec, 0, 0, 6, 8);
  // z equals y - 40 here, so the solid part spans y = 34..46 and the fade ends at 32 and 48. Row
  // 22 is well outside it.
  Attribute(line.v4Position, {0, 20, -20, 1, 0, 60, 20, 1, 100, 20, -20, 1, 100, 60, 20, 1}, 4);
  DrawStrip();
  // The uniform affects only draws made after it, so the first band keeps its solid centre. In the
  // second, row 44 is about 4 from the centre, past the hollow part and still inside the solid
  // one.
  glUniform4f(line.v4WidthSpec, 2, 3, 6, 8);
  Attribute(line.v4Position,
            {120, 20, -20, 1, 120, 60, 20, 1, 220, 20, -20, 1, 220, 60, 20, 1}, 4);
  DrawStrip();
  glDisableVertexAttribArray(line.v4Position);

  const RShaderProgram& dashed = Use(P::ShaderDashedLine);
  glUniform4f(dashed.v4ColorIn, 1, 1, 1, 1);
  glUniform4f(dashed.v4WidthSpec, 0, 0, 6, 8);
  glUniform4f(dashed.v4DashSpec, 20, 20, 0, 0);
  Attribute(dashed.v4Position,
            {0, 100, -20, 1, 0, 140, 20, 1, 200, 100, -20, 1, 200, 140, 20, 1}, 4);
  // Length runs 0 to 200 over x = 0..200, one unit per pixel. With dash and gap of 20 the pattern
  // repeats every 40: x = 10 is in the dash 0..20, x = 30 in the gap 20..40, and x = 50 in the
  // dash 40..60.
  Attribute(dashed.fLineLen, {0, 0, 200, 200}, 1);
  DrawStrip();
  glDisableVertexAttribArray(dashed.v4Position);
  glDisableVertexAttribArray(dashed.fLineLen);

  const auto canvas = ReadCanvas();
  SaveCanvas("lines");
  EXPECT_GT(Channel(canvas, 50, 40, 0), 240);  // centre
  EXPECT_LT(Channel(canvas, 50, 22, 0), 10);   // 18 from the centre
  EXPECT_LT(Channel(canvas, 170, 40, 0), 10);  // hollow centre
  EXPECT_GT(Channel(canvas, 170, 44, 0), 240);
  EXPECT_GT(Channel(canvas, 10, 120, 0), 240);  // in the first dash
  EXPECT_LT(Channel(canvas, 30, 120, 0), 10);   // in the first gap
  EXPECT_GT(Channel(canvas, 50, 120, 0), 240);  // second dash
}

}  // namespace
