// The GLSL 1.50 style sources of the seven programs (five distinct pairs,
// four distinct vertex stages).
// They are rewritten to legacy GLSL before compiling
// (RShaderPrograms::RewriteSource), so every declaration keyword is
// followed by exactly one space and no identifier that ends in "in" or
// "out" (lower case) is ever followed by a space.
#include "render/RShaderPrograms.h"

namespace {

// Pixel coordinates (y down) to clip space; CLIP_Z is 1.0 or 0.0.
#define TRANSFORM(POS, CLIP_Z)                                          \
  "  gl_Position = vec4(((" POS ".x / fZoomIn) + v4OffsetIn.x) / fUnitX - 1.0,\n" \
  "                     -(((" POS ".y / fZoomIn) + v4OffsetIn.y) / fUnitY) + 1.0,\n" \
  "                     " CLIP_Z ", 1.0);\n"

#define VIEW_UNIFORMS          \
  "uniform vec4 v4OffsetIn;\n" \
  "uniform float fZoomIn;\n"   \
  "uniform float fUnitX;\n"    \
  "uniform float fUnitY;\n"

#define FRAGMENT_PREAMBLE \
  "#version 150\n"        \
  "#ifdef GL_ES\n"        \
  "precision mediump float;\n" \
  "#endif\n"

#define LOWP_PREAMBLE \
  "#ifndef lowp\n"    \
  "#define lowp\n"    \
  "#endif\n"

// Also the alpha-mask program's vertex stage: the same source (and the same
// vertex layout in the sprites' and glyph batches' buffers) lets a software
// driver reuse its generated vertex code for both programs rather than
// generate it twice at start-up.
const char* const kTexturedVertex =
    "#version 150\n"
    "in vec4 v4Position;\n"
    "in vec2 v2TexCoordIn0;\n" VIEW_UNIFORMS
    "uniform vec4 v4DiffuseIn;\n"
    "out vec2 v2TexCoordOut;\n"
    "out vec4 v4Diffuse;\n"
    "void main()\n"
    "{\n" TRANSFORM("v4Position", "1.0")
    "  v2TexCoordOut = v2TexCoordIn0;\n"
    "  v4Diffuse = v4DiffuseIn;\n"
    "}\n";

// v2TexScaleIn: the part of the texture's storage its picture covers (1, 1
// unless the picture is stored padded, see RMipChain::PaddedSize). Scaled
// here rather than per vertex: a picture's coordinates are interpolated as
// if it were stored unpadded, and a scale of a power of two's fraction then
// finds the very texel positions the unpadded storage would.
const char* const kTexturedFragment =
    FRAGMENT_PREAMBLE LOWP_PREAMBLE
    "uniform sampler2D texture0;\n"
    "uniform vec2 v2TexScaleIn;\n"
    "in lowp vec4 v4Diffuse;\n"
    "in vec2 v2TexCoordOut;\n"
    "out vec4 fragColour;\n"
    "void main()\n"
    "{\n"
    "  fragColour = texture(texture0, v2TexCoordOut * v2TexScaleIn) * v4Diffuse;\n"
    "}\n";

const char* const kAlphaMaskFragment =
    FRAGMENT_PREAMBLE LOWP_PREAMBLE
    "uniform sampler2D texture0;\n"
    "in lowp vec4 v4Diffuse;\n"
    "in vec2 v2TexCoordOut;\n"
    "out vec4 fragColour;\n"
    "void main()\n"
    "{\n"
    "  float alpha = min(texture(texture0, v2TexCoordOut).a, v4Diffuse.a);\n"
    "  fragColour = vec4(v4Diffuse.rgb, alpha);\n"
    "}\n";

// The colour arrives packed as r + 256 g + 65536 b in one float.
const char* const kAlphaMaskPackedVertex =
    "#version 150\n"
    "in vec2 v2Position;\n"
    "in vec2 v2TexCoordIn0;\n"
    "in float v3TexColorRGBIn;\n"
    "uniform vec4 v4OffsetIn;\n"
    "uniform float fTexColorAlphaIn;\n"
    "uniform float fZoomIn;\n"
    "uniform float fUnitX;\n"
    "uniform float fUnitY;\n"
    "out vec2 v2TexCoordOut;\n"
    "out vec4 v4TexColorOut;\n"
    "void main()\n"
    "{\n" TRANSFORM("v2Position", "1.0")
    "  float f = v3TexColorRGBIn;\n"
    "  float b = floor((f / 256.0) / 256.0);\n"
    "  float g = floor((f - b * 65536.0) / 256.0);\n"
    "  float r = floor(f - b * 65536.0 - g * 256.0);\n"
    "  v2TexCoordOut = v2TexCoordIn0;\n"
    "  v4TexColorOut = vec4(r, g, b, fTexColorAlphaIn) / 255.0;\n"
    "}\n";

const char* const kAlphaMaskPackedFragment =
    FRAGMENT_PREAMBLE LOWP_PREAMBLE
    "uniform sampler2D texture0;\n"
    "in lowp vec4 v4TexColorOut;\n"
    "in vec2 v2TexCoordOut;\n"
    "out vec4 fragColour;\n"
    "void main()\n"
    "{\n"
    "  float alpha = min(texture(texture0, v2TexCoordOut).a, v4TexColorOut.a);\n"
    "  fragColour = vec4(v4TexColorOut.rgb, alpha);\n"
    "}\n";

// z of the position is the signed distance from the line's centre.
const char* const kLineVertex =
    "#version 150\n"
    "in vec4 v4Position;\n" VIEW_UNIFORMS
    "out float dfc;\n"
    "void main()\n"
    "{\n" TRANSFORM("v4Position", "0.0")
    "  dfc = v4Position.z;\n"
    "}\n";

// v4WidthSpec: (inner from, inner to, outer from, outer to) in pixels; the
// inner edge exists only for hollow lines (x > 0.01).
#define LINE_BAND                                                     \
  "  float d = abs(dfc);\n"                                           \
  "  float band = 1.0 - smoothstep(v4WidthSpec.z, v4WidthSpec.w, d);\n" \
  "  if (v4WidthSpec.x > 0.01)\n"                                     \
  "    band *= smoothstep(v4WidthSpec.x, v4WidthSpec.y, d);\n"

const char* const kLineFragment =
    FRAGMENT_PREAMBLE
    "uniform vec4 v4ColorIn;\n"
    "uniform vec4 v4WidthSpec;\n"
    "in float dfc;\n"
    "out vec4 fragColour;\n"
    "void main()\n"
    "{\n" LINE_BAND
    "  fragColour = vec4(v4ColorIn.rgb, v4ColorIn.a * band);\n"
    "}\n";

const char* const kDashedLineVertex =
    "#version 150\n"
    "in vec4 v4Position;\n"
    "in float fLineLen;\n" VIEW_UNIFORMS
    "out float dfc;\n"
    "out float lineLen;\n"
    "out float fZoom;\n"
    "void main()\n"
    "{\n" TRANSFORM("v4Position", "0.0")
    "  dfc = v4Position.z;\n"
    "  lineLen = fLineLen;\n"
    "  fZoom = fZoomIn;\n"
    "}\n";

// v4DashSpec: (dash length, gap length); dash ends are 3 pixels soft.
const char* const kDashedLineFragment =
    FRAGMENT_PREAMBLE
    "uniform vec4 v4ColorIn;\n"
    "uniform vec4 v4DashSpec;\n"
    "uniform vec4 v4WidthSpec;\n"
    "in float dfc;\n"
    "in float lineLen;\n"
    "in float fZoom;\n"
    "out vec4 fragColour;\n"
    "void main()\n"
    "{\n" LINE_BAND
    "  float m = mod(lineLen, v4DashSpec.x + v4DashSpec.y);\n"
    "  band *= smoothstep(0.0, 3.0 * fZoom, m) *\n"
    "          (1.0 - smoothstep(v4DashSpec.x, v4DashSpec.x + 3.0 * fZoom, m));\n"
    "  fragColour = vec4(v4ColorIn.rgb, v4ColorIn.a * band);\n"
    "}\n";

// The flat colour and the plot program are the line program with a band
// that covers every fragment (CoverWholeBand in RShaderPrograms.cpp): one
// fragment program for fills and lines, so the driver compiles it once.
const char* const kVertexSources[RShaderPrograms::Count] = {
    kTexturedVertex, kTexturedVertex,  kAlphaMaskPackedVertex, kLineVertex,
    kLineVertex,     kDashedLineVertex, kLineVertex};
const char* const kFragmentSources[RShaderPrograms::Count] = {
    kTexturedFragment, kAlphaMaskFragment,  kAlphaMaskPackedFragment, kLineFragment,
    kLineFragment,     kDashedLineFragment, kLineFragment};

}  // namespace

const char* RShaderPrograms::VertexSource(Index index) {
  return (index >= 0 && index < Count) ? kVertexSources[index] : "";
}

const char* RShaderPrograms::FragmentSource(Index index) {
  return (index >= 0 && index < Count) ? kFragmentSources[index] : "";
}
