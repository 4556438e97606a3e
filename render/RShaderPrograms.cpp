#include "render/RShaderPrograms.h"

#include <vector>

#include "foundation/RMutex.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/RProgramBinaryStore.h"

namespace {

RShaderProgram g_programs[RShaderPrograms::Count];
GLuint g_defaultTexCoordBuffer = 0;
// Set once the programs of the first picture are built (a context is
// current on the main thread): the others are built when first asked for.
bool g_contextReady = false;
// A later program whose build failed is not tried again in this context.
bool g_lateFailed[RShaderPrograms::Count] = {};

// Built with the set: what the loading and home screens draw. The plot
// program shares the flat colour program's object (the same sources and
// names, and every caller sets its colour, offset and zoom before drawing).
bool IsBuiltWithTheSet(RShaderPrograms::Index index) {
  return index != RShaderPrograms::ShaderAlphaMaskPacked &&
         index != RShaderPrograms::ShaderDashedLine && index != RShaderPrograms::ShaderPlot;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

// One name to look up: a uniform or an attribute, and where its location goes.
struct Lookup {
  const char* name;
  bool attribute;
  int32_t RShaderProgram::*slot;
};

#define U(name) Lookup{#name, false, &RShaderProgram::name}
#define A(name) Lookup{#name, true, &RShaderProgram::name}

// The names of each program in lookup order.
const std::vector<Lookup>& LookupsOf(RShaderPrograms::Index index) {
  static const std::vector<Lookup> kTables[RShaderPrograms::Count] = {
      {U(v4OffsetIn), U(fZoomIn), U(fUnitX), U(fUnitY), A(v4Position), A(v2TexCoordIn0),
       U(v4DiffuseIn), U(v2TexScaleIn)},
      {U(v4OffsetIn), U(fZoomIn), U(fUnitX), U(fUnitY), A(v4Position), A(v2TexCoordIn0),
       U(v4DiffuseIn)},
      {U(v4OffsetIn), U(fTexColorAlphaIn), U(fZoomIn), U(fUnitX), U(fUnitY), A(v2Position),
       A(v2TexCoordIn0), A(v3TexColorRGBIn)},
      {U(v4OffsetIn), U(fZoomIn), U(fUnitX), U(fUnitY), A(v4Position), U(v4ColorIn),
       U(v4WidthSpec)},
      {U(v4OffsetIn), U(fZoomIn), U(fUnitX), U(fUnitY), A(v4Position), U(v4ColorIn),
       U(v4WidthSpec)},
      {U(v4OffsetIn), U(fZoomIn), U(fUnitX), U(fUnitY), A(v4Position), U(v4ColorIn), A(fLineLen),
       U(v4DashSpec), U(v4WidthSpec)},
      {U(v4OffsetIn), U(fZoomIn), U(fUnitX), U(fUnitY), A(v4Position), U(v4ColorIn),
       U(v4WidthSpec)},
  };
  return kTables[index];
}

#undef U
#undef A

// Reads and drops a log: it is never shown or stored.
void DiscardShaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return;
  std::string log(static_cast<size_t>(length), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  LogMessage("Main_CompileShader failed: %s", log.c_str());
}

void DiscardProgramLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return;
  std::string log(static_cast<size_t>(length), '\0');
  glGetProgramInfoLog(program, length, nullptr, log.data());
  LogMessage("Main_BuildShaderProgram link failed: %s", log.c_str());
}

// The flat colour and plot programs are built from the line program's
// sources: with no inner edge and an outer edge that starts far beyond any
// distance a vertex carries (fills and thin lines carry none), the band is
// exactly 1 and every fragment gets v4ColorIn unchanged. Set once; nothing
// else writes these programs' width.
void CoverWholeBand(RShaderPrograms::Index index, const RShaderProgram& program) {
  if (index != RShaderPrograms::ShaderColour && index != RShaderPrograms::ShaderPlot) return;
  if (program.v4WidthSpec < 0) return;
  glUniform4f(program.v4WidthSpec, 0.0f, 0.0f, 1.0e6f, 2.0e6f);
}

// A new textured program reads its textures whole until a draw says
// otherwise (uniforms start at 0).
void ReadWholeTextures(const RShaderProgram& program) {
  if (program.v2TexScaleIn < 0) return;
  glUniform2f(program.v2TexScaleIn, program.texScaleS, program.texScaleT);
}

bool LookUpNames(RShaderPrograms::Index index, RShaderProgram& program) {
  for (const Lookup& lookup : LookupsOf(index)) {
    const GLint location = lookup.attribute ? glGetAttribLocation(program.program, lookup.name)
                                            : glGetUniformLocation(program.program, lookup.name);
    program.*lookup.slot = location;
    if (location == -1) return false;
  }
  return true;
}

// Builds one program, makes it current and looks its names up; false when
// the build fails or a name is missing (the handle is kept then, see
// Main_CreateShaderPrograms).
bool BuildOne(RShaderPrograms::Index index) {
  RShaderProgram& program = g_programs[index];
  const uint32_t handle = Main_BuildShaderProgram(RShaderPrograms::VertexSource(index),
                                                  RShaderPrograms::FragmentSource(index));
  if (handle == 0) return false;
  RShaderProgram built;
  built.program = handle;
  glUseProgram(handle);
  // A name the driver optimised away fails this call, but the program is
  // kept: the next call goes on with the others, and drawing with a -1
  // location is harmless, whereas rebuilding would fail the same way on
  // every resize and leave the window blank for good.
  const bool complete = LookUpNames(index, built);
  CoverWholeBand(index, built);
  ReadWholeTextures(built);
  program = built;
  return complete;
}

// A program left out of the set, built at its first use with the view
// units of the moment; the current program stays current.
void BuildLate(RShaderPrograms::Index index) {
  if (index == RShaderPrograms::ShaderPlot) {
    g_programs[index] = g_programs[RShaderPrograms::ShaderColour];
    return;
  }
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  if (!BuildOne(index)) g_lateFailed[index] = true;
  const RShaderProgram& program = g_programs[index];
  if (program.program != 0) {
    glUniform1f(program.fUnitX, RGLCaps::GetShaderUnitX());
    glUniform1f(program.fUnitY, RGLCaps::GetShaderUnitY());
  }
  glUseProgram(static_cast<GLuint>(current));
}

}  // namespace

RShaderProgram& RShaderPrograms::Get(Index index) {
  RShaderProgram& program = g_programs[index];
  if (program.program == 0 && g_contextReady && !g_lateFailed[index]) BuildLate(index);
  return program;
}

uint32_t RShaderPrograms::DefaultTexCoordBuffer() { return g_defaultTexCoordBuffer; }

bool RShaderPrograms::CreateDefaultTexCoordBuffer() {
  if (g_defaultTexCoordBuffer != 0) return true;
  static const float kCorners[8] = {0, 0, 0, 1, 1, 0, 1, 1};
  glGenBuffers(1, &g_defaultTexCoordBuffer);
  if (g_defaultTexCoordBuffer == 0) return false;
  glBindBuffer(GL_ARRAY_BUFFER, g_defaultTexCoordBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(kCorners), kCorners, GL_DYNAMIC_DRAW);
  return true;
}

void RShaderPrograms::ForgetContextObjects() {
  for (RShaderProgram& program : g_programs) program = RShaderProgram{};
  for (bool& failed : g_lateFailed) failed = false;
  g_contextReady = false;
  g_defaultTexCoordBuffer = 0;
}

std::string RShaderPrograms::RewriteSource(const std::string& source, bool vertex) {
  std::string text = source;
  ReplaceAll(text, "texture(", "texture2D(");
  if (vertex) {
    ReplaceAll(text, "in ", "attribute ");
    ReplaceAll(text, "out ", "varying ");
  } else {
    ReplaceAll(text, "in ", "varying ");
  }
  ReplaceAll(text, "out vec4 fragColour;\n", "");
  ReplaceAll(text, "fragColour", "gl_FragColor");
  ReplaceAll(text, "#version 150", "");
  return text;
}

uint32_t Main_CompileShader(uint32_t shaderType, const std::string& source) {
  const GLuint shader = glCreateShader(shaderType);
  if (shader == 0) return 0;
  const std::string text = RShaderPrograms::RewriteSource(source, shaderType == GL_VERTEX_SHADER);
  const char* sources[1] = {text.c_str()};
  glShaderSource(shader, 1, sources, nullptr);
  glCompileShader(shader);
  GLint status = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status != GL_TRUE) {
    DiscardShaderLog(shader);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

uint32_t Main_BuildShaderProgram(const std::string& vertexSource,
                                 const std::string& fragmentSource) {
  const std::string vertexText = RShaderPrograms::RewriteSource(vertexSource, true);
  const std::string fragmentText = RShaderPrograms::RewriteSource(fragmentSource, false);
  if (const uint32_t kept = RProgramBinaryStore::Load(vertexText, fragmentText)) return kept;
  const GLuint vertex = Main_CompileShader(GL_VERTEX_SHADER, vertexSource);
  if (vertex == 0) return 0;
  const GLuint fragment = Main_CompileShader(GL_FRAGMENT_SHADER, fragmentSource);
  if (fragment == 0) {
    glDeleteShader(vertex);
    return 0;
  }
  const GLuint program = glCreateProgram();
  if (program == 0) {
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return 0;
  }
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  // Flagged for deletion: they go with the program.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  glLinkProgram(program);
  GLint status = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  if (status != GL_TRUE) {
    DiscardProgramLog(program);
    glDeleteProgram(program);
    return 0;
  }
  // The linked program needs its shaders no more: detached, the deletion
  // flagged above frees their compiled forms now.
  glDetachShader(program, vertex);
  glDetachShader(program, fragment);
  RProgramBinaryStore::Store(program, vertexText, fragmentText);
  return program;
}

bool Main_CreateShaderPrograms() {
  for (int i = 0; i < RShaderPrograms::Count; ++i) {
    const auto index = static_cast<RShaderPrograms::Index>(i);
    if (g_programs[i].program != 0 || !IsBuiltWithTheSet(index)) continue;
    if (!BuildOne(index)) return false;
  }
  glReleaseShaderCompiler();
  g_contextReady = true;
  return true;
}

void UpdateShaderViewUnits() {
  const float unitX = RGLCaps::GetShaderUnitX();
  const float unitY = RGLCaps::GetShaderUnitY();
  for (const RShaderProgram& program : g_programs) {
    if (program.program == 0) continue;
    glUseProgram(program.program);
    glUniform1f(program.fUnitX, unitX);
    glUniform1f(program.fUnitY, unitY);
  }
  glUseProgram(g_programs[RShaderPrograms::ShaderTextured].program);
}
