// Grouping glyph quads into draw calls: quads that may share a pixel keep
// their order, the rest gather by texture; the elements are the strips'
// triangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "render/RGlyphBatchPlan.h"

namespace {

struct Quad {
  uint32_t texture;
  RGlyphQuadBox box;
};

// A 10 x 20 box at x.
RGlyphQuadBox At(float x, float y = 0.0f, float w = 10.0f) { return {x, y, x + w, y + 20.0f}; }

// The batches as "texture:quad,quad|texture:quad".
std::string Describe(const RGlyphBatchPlan& plan) {
  std::string out;
  for (const RGlyphBatchPlan::Batch& b : plan.Batches()) {
    if (!out.empty()) out += "|";
    out += std::to_string(b.texture) + ":";
    // Each quad owns six elements, and the first is four times its index, so stepping by six and
    // dividing by four recovers the index: element 28 is quad 7.
    for (uint32_t e = b.firstElement; e < b.firstElement + b.elementCount; e += 6) {
      if (e != b.firstElement) out += ",";
      out += std::to_string(plan.Elements()[e] / 4);
    }
  }
  return out;
}

// Numbers the quads by their place in the list, so the indices in a description point back into
// it. Batches and elements are read only after Finish.
RGlyphBatchPlan Plan(const std::vector<Quad>& quads) {
  RGlyphBatchPlan plan;
  plan.Clear();
  for (uint32_t i = 0; i < quads.size(); ++i) plan.Add(i, quads[i].texture, quads[i].box);
  plan.Finish();
  return plan;
}

TEST(RGlyphBatchPlanTest, QuadsGatherByTextureUnlessAnOverlapNeedsTheirOrder) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<Quad> quads;
    const char* expected;
  };
  // A quad may join an earlier batch of its texture only if it meets nothing in the batches drawn
  // after that one. With boxes at 0, 8 and 16, each 10 wide, the third meets the second (16 to
  // 18), so it cannot go back to the first batch and opens a new one. In the case with four boxes
  // ending at 65, the last meets only the box at 60, yet that is enough to keep it out of batch
  // 1:0. A NaN edge makes every comparison false, which a plain overlap test would read as apart,
  // so that case expects the opposite.
  const Case cases[] = {
      {"nothing", {}, ""},
      {"apart, alternating pages", {{1, At(0)}, {2, At(20)}, {1, At(40)}, {2, At(60)}},
       "1:0,2|2:1,3"},
      {"each overlapping the next", {{1, At(0)}, {2, At(8)}, {1, At(16)}, {2, At(24)}},
       "1:0|2:1|1:2|2:3"},
      {"one page, overlapping: one call in order", {{1, At(0)}, {1, At(5)}, {1, At(9)}},
       "1:0,1,2"},
      {"touching edges count as meeting", {{1, At(0)}, {2, At(10)}, {1, At(20)}},
       "1:0|2:1|1:2"},
      {"a gap of a tenth is apart", {{1, At(0)}, {2, At(10.1f)}, {1, At(20.2f)}},
       "1:0,2|2:1"},
      {"meets an earlier quad of its own batch only", {{1, At(0)}, {2, At(30)}, {1, At(5)}},
       "1:0,2|2:1"},
      {"meets a quad drawn after its page's batch",
       {{1, At(0)}, {2, At(30)}, {3, At(60)}, {1, At(65)}}, "1:0|2:1|3:2|1:3"},
      {"the next line joins the batches above",
       {{1, At(0)}, {2, At(8)}, {1, At(0, 30)}, {2, At(8, 30)}}, "1:0,2|2:1,3"},
      {"no texture order beyond the first seen", {{5, At(0)}, {3, At(20)}, {5, At(40)}},
       "5:0,2|3:1"},
      {"an endless box meets every quad",
       {{1, At(0)}, {2, {0, 0, inf, 5}}, {1, At(500)}, {2, At(900)}}, "1:0|2:1,3|1:2"},
      {"a box of NaN meets every quad",
       {{1, At(0)}, {2, {nan, 0, 5, 5}}, {1, At(500)}}, "1:0|2:1|1:2"},
      {"a box across much of the text meets what it spans",
       {{1, At(0)}, {2, At(0, 0, 5000)}, {1, At(4000)}, {3, At(0, 100)}, {2, At(20, 100)}},
       "1:0|2:1,4|1:2|3:3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Describe(Plan(c.quads)), c.expected);
  }
}

TEST(RGlyphBatchPlanTest, ElementsAreTheStripTrianglesOfEachQuad) {
  RGlyphBatchPlan plan;
  plan.Add(7, 1, At(0));
  plan.Add(2, 2, At(50));
  plan.Finish();
  // Quad 7 has vertices 28 to 31, split into triangles 28, 29, 30 and 30, 29, 31. The second
  // starts with the shared edge reversed so that both wind the same way. Quad 2 follows because it
  // was added later; the indices need not rise.
  const std::vector<uint32_t> expected = {28, 29, 30, 30, 29, 31, 8, 9, 10, 10, 9, 11};
  EXPECT_EQ(plan.Elements(), expected);
  // A cleared plan starts again.
  plan.Clear();
  plan.Add(1, 9, At(0));
  plan.Finish();
  EXPECT_EQ(Describe(plan), "9:1");

  // Ten lines of glyphs that keep apart, on three pages: three calls.
  plan.Clear();
  // Steps of 11 across and 24 down leave gaps of 1 and 4 around boxes of 10 by 20, so nothing
  // meets. As 7 % 3 is 1, the textures simply cycle through 1, 2 and 3.
  for (uint32_t i = 0; i < 400; ++i) plan.Add(i, 1 + i * 7 % 3, At(float(i % 40) * 11, float(i / 40) * 24));
  plan.Finish();
  EXPECT_EQ(plan.Batches().size(), 3u);
}

// Random texts of overlapping quads against the rule itself: every quad
// once, with its own texture, and every meeting pair in its first order.
TEST(RGlyphBatchPlanTest, RandomQuadsKeepTheOrderOfEveryPairThatMeets) {
  // A fixed seed gives the same sequence on each run, so a failing round can be repeated.
  std::mt19937 random(20261212);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::uniform_real_distribution<float> x(0.0f, 400.0f);
    std::uniform_real_distribution<float> size(0.5f, round % 3 == 0 ? 60.0f : 14.0f);
    // Round 0 has a single texture, and later rounds use up to seven, so both long batches and
    // frequent texture changes occur.
    std::uniform_int_distribution<uint32_t> texture(1, 1 + round % 7);
    std::vector<Quad> quads;
    const int count = 1 + round * 7;
    for (int i = 0; i < count; ++i) {
      // Lines of glyphs, left to right, with now and then a jump back.
      const float left = (i % 40) * 9.0f + x(random) * 0.02f;
      const float top = float(i / 40) * 18.0f + (i % 13 == 0 ? x(random) * 0.1f : 0.0f);
      quads.push_back({texture(random), {left, top, left + size(random), top + size(random)}});
    }
    const RGlyphBatchPlan plan = Plan(quads);
    // Place of each quad in the drawing order, with -1 for one not drawn yet.
    std::vector<int> position(quads.size(), -1);
    int drawn = 0;
    for (const RGlyphBatchPlan::Batch& b : plan.Batches()) {
      for (uint32_t e = b.firstElement; e < b.firstElement + b.elementCount; e += 6) {
        const uint32_t q = plan.Elements()[e] / 4;
        ASSERT_LT(q, quads.size());
        ASSERT_EQ(position[q], -1) << "quad drawn twice";
        EXPECT_EQ(quads[q].texture, b.texture);
        position[q] = drawn++;
      }
    }
    // Together with the check against drawing a quad twice, an equal count proves that none was
    // left out.
    ASSERT_EQ(drawn, count);
    for (size_t i = 0; i < quads.size(); ++i) {
      for (size_t j = i + 1; j < quads.size(); ++j) {
        const RGlyphQuadBox& a = quads[i].box;
        const RGlyphQuadBox& b = quads[j].box;
        // Edges are inclusive, so boxes that only touch count as meeting, the same rule as in the
        // table of cases.
        const bool meet = a.left <= b.right && b.left <= a.right && a.top <= b.bottom &&
                          b.top <= a.bottom;
        if (meet) {
          // Quad i was added first, so it must be drawn first. Pairs inside one batch are held to
          // this too, as their elements are drawn in order.
          EXPECT_LT(position[i], position[j]) << i << " before " << j;
        }
      }
    }
  }
}

}  // namespace
