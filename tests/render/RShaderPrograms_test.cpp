// The legacy-GLSL rewrite of the program sources (no context needed).
#include "render/RShaderPrograms.h"

#include <gtest/gtest.h>

#include <regex>

// Checks the program sources and their rewrite to legacy GLSL as plain strings, with no GL
// context. Two small shaders pin down the exact output. A loop then runs the sources of each index
// through RewriteSource and looks for modern syntax left behind. The last two tests cover the
// state before anything is built and the vertex stage that two programs share.
TEST(RShaderProgramsTest, RewriteRules) {
  const std::string vertex = "#version 150\nin vec2 a;\nout vec2 b;\nvoid main() { b = a; }\n";
  // The text of the version line goes but its newline stays, so the result begins with an empty
  // line. In a vertex stage "in" becomes "attribute" and "out" becomes "varying".
  EXPECT_EQ(RShaderPrograms::RewriteSource(vertex, true),
            "\nattribute vec2 a;\nvarying vec2 b;\nvoid main() { b = a; }\n");
  const std::string fragment =
      "#version 150\nin vec2 b;\nout vec4 fragColour;\nvoid main() { fragColour = texture(t, b); }\n";
  // Here "in" becomes "varying", and the fragColour declaration vanishes together with its
  // newline.
  EXPECT_EQ(RShaderPrograms::RewriteSource(fragment, false),
            "\nvarying vec2 b;\nvoid main() { gl_FragColor = texture2D(t, b); }\n");
}

TEST(RShaderProgramsTest, EveryRewrittenSourceIsLegacyGlsl) {
  // Matches only at the start of a line, so "in" or "out" inside a parameter list does not count.
  const std::regex modernDeclaration(R"((^|\n)\s*(in|out) )");
  for (int i = 0; i < RShaderPrograms::Count; ++i) {
    const auto index = static_cast<RShaderPrograms::Index>(i);
    for (bool vertex : {true, false}) {
      const std::string source = vertex ? RShaderPrograms::VertexSource(index)
                                        : RShaderPrograms::FragmentSource(index);
      // rfind from position 0 is a prefix test.
      ASSERT_EQ(source.rfind("#version 150\n", 0), 0u) << i;
      const std::string text = RShaderPrograms::RewriteSource(source, vertex);
      SCOPED_TRACE(text);
      EXPECT_EQ(text.find("#version 150"), std::string::npos);
      EXPECT_EQ(text.find("fragColour"), std::string::npos);
      EXPECT_EQ(text.find("texture("), std::string::npos);
      EXPECT_FALSE(std::regex_search(text, modernDeclaration));
      // Identifiers ending in "in"/"out" followed by a space would be mangled.
      EXPECT_EQ(text.find("attributeattribute"), std::string::npos);
      EXPECT_EQ(text.find("Inattribute"), std::string::npos);
      if (!vertex) {
        EXPECT_NE(text.find("gl_FragColor"), std::string::npos);
      }
    }
  }
}

TEST(RShaderProgramsTest, NothingBuiltWithoutAContext) {
  for (int i = 0; i < RShaderPrograms::Count; ++i) {
    const RShaderProgram& program = RShaderPrograms::Get(static_cast<RShaderPrograms::Index>(i));
    EXPECT_EQ(program.program, 0u);
    EXPECT_EQ(program.fUnitX, -1);
  }
  EXPECT_EQ(RShaderPrograms::DefaultTexCoordBuffer(), 0u);
}

// A software driver generates vertex code per vertex stage: the textured and
// alpha-mask programs, both drawn before the home screen, share theirs.
TEST(RShaderProgramsTest, TexturedAndAlphaMaskShareTheVertexStage) {
  using P = RShaderPrograms;
  EXPECT_STREQ(P::VertexSource(P::ShaderAlphaMask), P::VertexSource(P::ShaderTextured));
  EXPECT_STRNE(P::FragmentSource(P::ShaderAlphaMask), P::FragmentSource(P::ShaderTextured));
}
