// The context rule over a whole pass gives, at every position, the answer
// IsRtlInContext gives for that position alone.
#include "render/RBidiNeighbours.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "RTextLayoutTestFixture.h"

namespace {

using RBidiNeighboursTest = TextLayoutTest;

// Mostly neutral texts with a few strong characters of either direction
// and digits of both digit sets. `drawable` leaves out the characters that
// may have no font (a run without a family starts the next run
// left-to-right whatever its context).
std::u16string RandomText(std::mt19937& rng, size_t length, bool drawable = false) {
  const std::u16string_view neutral =
      drawable ? u" .,-!()\r\n\u066A\u2014" : u" .,-!()\t\r\n\u066A\u2014";
  const std::u16string_view strong =
      drawable ? u"aZ059\u0661\u06F5\u05D0\u0627" : u"aZ059\u0661\u06F5\u05D0\u0627\uFB1D\u4E00";
  std::u16string text;
  for (size_t i = 0; i < length; ++i) {
    text += rng() % 4 == 0 ? strong[rng() % strong.size()] : neutral[rng() % neutral.size()];
  }
  return text;
}

TEST_F(RBidiNeighboursTest, EveryPositionGetsTheAnswerOfTheSingleLookup) {
  RTextLayoutMLineMFormat layout;
  const RFont* family = RFont::GetDefaultFamily();
  ASSERT_NE(family, nullptr);
  std::mt19937 rng(17);
  for (int round = 0; round < 600; ++round) {
    layout.sText = RandomText(rng, rng() % 40);
    const uint32_t length = static_cast<uint32_t>(layout.sText.size());
    const uint32_t start = length == 0 ? 0 : rng() % (length + 1);
    RBidiNeighbours neighbours(layout.sText, start);
    // Increasing positions with gaps, past the end at times, as a pass
    // that skips hard breaks asks them; now and then without a family.
    for (uint32_t p = start; p < length + 2; p += 1 + (rng() % 4 == 0 ? rng() % 3 : 0)) {
      const RFont* asked = rng() % 10 == 0 ? nullptr : family;
      ASSERT_EQ(neighbours.IsRtlAt(p, asked), layout.IsRtlInContext(p, start, asked))
          << "round " << round << ", p " << p << ", start " << start;
    }
  }
}

// The neighbours' rule in itemisation: long neutral stretches take the
// direction of what lies around them, as the single lookups decide.
TEST_F(RBidiNeighboursTest, ItemisationOfNeutralStretchesFollowsTheContextRule) {
  std::mt19937 rng(23);
  for (int round = 0; round < 40; ++round) {
    RTextLayoutMLineMFormat layout;
    LayOut(layout, RandomText(rng, 200, true));
    for (const auto& [key, run] : layout.mpRuns) {
      if (run.IsLineBreak() || run.family == nullptr) continue;
      for (uint32_t p = run.first; p <= run.last; ++p) {
        ASSERT_EQ(run.rightToLeft, layout.IsRtlInContext(p, 0, run.family))
            << "round " << round << ", p " << p;
      }
    }
  }
}

}  // namespace
