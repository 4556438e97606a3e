#pragma once
// The seven GLSL programs everything is drawn with, their uniform and
// attribute locations, and the shared default texture-coordinate buffer.
//
// The sources are written in GLSL 1.50 style and rewritten to legacy GLSL
// (attribute, varying, texture2D, gl_FragColor) before compiling, so they
// run on whatever context the window gets. The programs the first picture
// draws are built on the main thread once a context exists (the first
// resize), the others when Get() first asks for them there; until then
// every handle is 0 and every location -1. Sprites read the locations
// through RShaderPrograms::Get().
#include <cstdint>
#include <string>

// One program and the locations of its names (-1 where the program does not
// have the name). Uniforms and attributes are named as in the sources.
struct RShaderProgram {
  uint32_t program = 0;
  // uniforms
  int32_t v4OffsetIn = -1;
  int32_t fZoomIn = -1;
  int32_t fUnitX = -1;
  int32_t fUnitY = -1;
  int32_t v4DiffuseIn = -1;       // textured and alpha-mask programs
  int32_t v4ColorIn = -1;         // colour, line, dashed-line and plot programs
  int32_t fTexColorAlphaIn = -1;  // packed alpha-mask program
  int32_t v4WidthSpec = -1;       // line programs: (inner0, inner1, outer0, outer1)
  int32_t v4DashSpec = -1;        // dashed line: (dash, gap, -, -)
  int32_t v2TexScaleIn = -1;      // textured program: picture's part of the storage
  // The value v2TexScaleIn holds (set to 1 x 1 when the program is built),
  // so that a draw sets it only when its texture needs another.
  float texScaleS = 1.0f;
  float texScaleT = 1.0f;
  // attributes
  int32_t v4Position = -1;  // every program but the packed alpha mask (fed 2 or 3 floats)
  int32_t v2Position = -1;  // packed alpha-mask program
  int32_t v2TexCoordIn0 = -1;
  int32_t v3TexColorRGBIn = -1;
  int32_t fLineLen = -1;
};

class RShaderPrograms {
 public:
  // In build order; the index of each program in the table.
  enum Index {
    ShaderTextured = 0,     // texture colour x v4DiffuseIn
    ShaderAlphaMask,        // GL_ALPHA texture tinted by v4DiffuseIn
    ShaderAlphaMaskPacked,  // GL_ALPHA texture, per-vertex packed RGB
    ShaderColour,           // flat v4ColorIn (the line program, band covering all)
    ShaderLine,             // anti-aliased band around a centre line
    ShaderDashedLine,       // as ShaderLine with dashes
    ShaderPlot,             // flat v4ColorIn (plots; as ShaderColour)
    Count
  };

  RShaderPrograms() = delete;

  // The process-wide program table; read on the main thread while drawing.
  // Once Main_CreateShaderPrograms() has succeeded in the current context,
  // a program left out of it is built here on first use (the current
  // program stays current).
  static RShaderProgram& Get(Index index);

  // The default texture-coordinate buffer: (0,0) (0,1) (1,0) (1,1), for
  // every sprite without a texture-coordinate buffer of its own. 0 until
  // CreateDefaultTexCoordBuffer() has run.
  static uint32_t DefaultTexCoordBuffer();
  // Main thread, context current: creates the buffer when missing.
  static bool CreateDefaultTexCoordBuffer();
  // Forgets every program handle and the default buffer without deleting
  // them: their context is gone, and a new one may hand out the same names
  // for other objects.
  static void ForgetContextObjects();

  // The GLSL 1.50 style sources of a program, before the rewrite.
  static const char* VertexSource(Index index);
  static const char* FragmentSource(Index index);

  // The legacy-GLSL form of a source; `vertex` selects the vertex-stage
  // rules ("in " -> "attribute ", "out " -> "varying ").
  static std::string RewriteSource(const std::string& source, bool vertex);
};

// Builds the programs the loading and home screens draw whose handle is
// still 0, in table order, making each current and looking its names up;
// false as soon as a build fails or a lookup answers -1. Programs built by
// an earlier call are kept. The others (packed alpha mask, dashed line;
// the plot program shares the flat colour one) are built at first Get().
bool Main_CreateShaderPrograms();
// Compiles and links, or makes the program from the binary RProgramBinaryStore
// keeps for these sources (and keeps the binary of a program it linked);
// the program handle or 0.
uint32_t Main_BuildShaderProgram(const std::string& vertexSource, const std::string& fragmentSource);
// `shaderType` is GL_VERTEX_SHADER or GL_FRAGMENT_SHADER; the shader or 0.
uint32_t Main_CompileShader(uint32_t shaderType, const std::string& source);

// Sets fUnitX / fUnitY in every built program (in table order) to the shader
// unit values of RGLCaps (half the view size) and leaves the textured
// program current.
void UpdateShaderViewUnits();
