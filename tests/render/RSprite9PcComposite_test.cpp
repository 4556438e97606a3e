// Nine-piece frames: corner size and the nine quads, headless.
#include "render/RSprite9PcComposite.h"

#include <gtest/gtest.h>

#include <memory>

#include "render/RAnimation.h"

namespace {

struct Rect {
  float left, top, right, bottom;
};

Rect PieceRect(const float* positions, int piece) {
  const float* q = positions + piece * 8;
  // (left, top), (left, bottom), (right, top), (right, bottom)
  EXPECT_EQ(q[0], q[2]);
  EXPECT_EQ(q[1], q[5]);
  EXPECT_EQ(q[4], q[6]);
  EXPECT_EQ(q[3], q[7]);
  return {q[0], q[1], q[4], q[3]};
}

class NinePieceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    group.name = u"GUI/Frames";
    for (const char16_t* suffix : RSprite9PcComposite::PieceSuffixes()) {
      RAnimationSequence s;
      s.name = std::u16string(u"Box") + suffix;
      s.frameWidth = s.frameHeight = 8;
      group.sequences[s.name] = s;
    }
    frame.pAnimationGroup = &group;
  }
  RAnimationGroup group;
  RSprite9PcComposite frame;
};

TEST_F(NinePieceTest, HundredByFortyWithCornerTwenty) {
  frame.SetAnimation(u"Box");
  frame.SetCornerSize(20);
  frame.SetPosition(10, 5);
  frame.SetSize(100, 40);
  float positions[72];
  frame.ComputePiecePositions(positions);
  const Rect expected[9] = {{10, 5, 30, 25},   {30, 5, 90, 25},   {90, 5, 110, 25},
                            {10, 25, 30, 25},  {30, 25, 90, 25},  {90, 25, 110, 25},
                            {10, 25, 30, 45},  {30, 25, 90, 45},  {90, 25, 110, 45}};
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    const Rect r = PieceRect(positions, i);
    EXPECT_FLOAT_EQ(r.left, expected[i].left);
    EXPECT_FLOAT_EQ(r.top, expected[i].top);
    EXPECT_FLOAT_EQ(r.right, expected[i].right);
    EXPECT_FLOAT_EQ(r.bottom, expected[i].bottom);
  }
  // A corner larger than half the height shrinks to it: still c = 20.
  frame.SetCornerSize(30);
  float shrunk[72];
  frame.ComputePiecePositions(shrunk);
  EXPECT_EQ(frame.EffectiveCornerSize(), 20);
  for (int i = 0; i < 72; ++i) EXPECT_FLOAT_EQ(shrunk[i], positions[i]);
  // Larger frames keep their corners: 200 x 100 with corner 20.
  frame.SetCornerSize(20);
  frame.SetSize(200, 100);
  frame.ComputePiecePositions(positions);
  const Rect centre = PieceRect(positions, 4);
  EXPECT_FLOAT_EQ(centre.right - centre.left, 160);
  EXPECT_FLOAT_EQ(centre.bottom - centre.top, 60);
}

TEST_F(NinePieceTest, CornerSizeFromThePieces) {
  // Only a MiddleLeft piece, 12 wide: the corner comes from its width.
  RAnimationGroup sides;
  RAnimationSequence left;
  left.name = u"SideMiddleLeft";
  left.frameWidth = 12;
  left.frameHeight = 30;
  sides.sequences[left.name] = left;
  frame.pAnimationGroup = &sides;
  frame.SetAnimation(u"Side");
  frame.SetCornerSize(0);
  frame.SetSize(100, 100);
  EXPECT_EQ(frame.EffectiveCornerSize(), 12);
  // The first SetAnimation fixes the corner size from the first piece.
  RSprite9PcComposite other;
  other.pAnimationGroup = &sides;
  other.SetAnimation(u"Side");
  EXPECT_EQ(other.GetCornerSize(), 30);
  // Tiny frames: corners become half the size, never negative.
  frame.SetSize(6, 100);
  EXPECT_EQ(frame.EffectiveCornerSize(), 3);
  frame.SetSize(-4, 10);
  EXPECT_EQ(frame.EffectiveCornerSize(), 0);
}

TEST_F(NinePieceTest, CopyResetAndShownFlags) {
  frame.SetAnimation(u"Box?Alpha=100");
  frame.SetCornerSize(14);
  std::array<bool, 9> hollow{};
  hollow.fill(true);
  hollow[4] = false;
  frame.SetPiecesShown(hollow);
  frame.sName = u"kept?";  // the name is never copied
  std::unique_ptr<RSprite> copy(frame.CreateCopy());
  ASSERT_TRUE(copy->Is9PcComposite());
  auto* nine = static_cast<RSprite9PcComposite*>(copy.get());
  EXPECT_EQ(nine->pPieces, frame.pPieces);
  EXPECT_EQ(nine->GetCornerSize(), 14);
  EXPECT_EQ(nine->bPieceShown, hollow);
  EXPECT_EQ(nine->GetAnimationName(), u"");
  EXPECT_EQ(nine->GetAlpha(), 100);
  EXPECT_EQ(nine->uPositionBuffer, kNoBuffer);
  EXPECT_EQ(nine->GetAnimation(), &group.sequences[u"BoxTopLeft"]);

  frame.SetPosition(7, 8);
  frame.Reset();
  EXPECT_FALSE(frame.HasTexture());
  EXPECT_EQ(frame.GetCornerSize(), 0);
  EXPECT_EQ(frame.bPieceShown[4], true);
  EXPECT_EQ(frame.GetX(), 7);  // the sprite fields stay
  EXPECT_EQ(frame.pAnimationGroup, &group);
  EXPECT_FALSE(frame.IsPlainSprite());
}

}  // namespace
