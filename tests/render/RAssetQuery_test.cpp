// Asset names with query keys, applied by the sprites' SetAnimation.
#include "render/RAssetQuery.h"

#include <gtest/gtest.h>

#include "render/RAnimation.h"
#include "render/RSprite.h"
#include "render/RSprite9PcComposite.h"

namespace {

// The group "Icons/Simple/64x64" with its 64 x 64 animation Play.
class AssetQueryTest : public ::testing::Test {
 protected:
  // Builds the group in memory, so these tests depend neither on the asset pack nor on the static
  // catalogue.
  void SetUp() override {
    group.name = u"Icons/Simple/64x64";
    RAnimationSequence play;
    play.name = u"Play";
    play.frameWidth = play.frameHeight = 64;
    group.sequences[u"Play"] = play;
    sprite.pAnimationGroup = &group;
  }
  // Declared before the sprite that points to it, so it is destroyed after that sprite.
  RAnimationGroup group;
  RSprite sprite;
};

// The name ends at the first "?", and the keys start after the last one: "A?B?C=1" gives the name
// A and the single key C, and B is lost.
TEST(AssetQueryParseTest, Grammar) {
  RAssetQuery q = RAssetQuery::Parse(u"A?B?C=1");
  EXPECT_EQ(q.name, u"A");
  ASSERT_EQ(q.items.size(), 1u);
  EXPECT_EQ(q.items[0].keyText, u"C");
  EXPECT_EQ(q.items[0].value, u"1");

  q = RAssetQuery::Parse(u"Play?&&Width&diffuse=0x11223344&x==5");
  EXPECT_EQ(q.name, u"Play");
  ASSERT_EQ(q.items.size(), 2u);  // empty items and "Width" (no "=") dropped
  EXPECT_EQ(q.items[0].key, RAssetQuery::Key::Diffuse);
  EXPECT_EQ(q.items[1].key, RAssetQuery::Key::X);
  EXPECT_EQ(q.items[1].value, u"=5");  // split at the first "=" only

  q = RAssetQuery::Parse(u"Plain");
  EXPECT_FALSE(q.hasQuery);
  EXPECT_EQ(q.name, u"Plain");
  // Keys are matched in upper case, not trimmed.
  for (const char16_t* key : {u"Diffuse", u"diffuse", u"DIFFUSE", u"dIfFuSe"}) {
    EXPECT_EQ(RAssetQuery::Parse(std::u16string(u"n?") + key + u"=1").items[0].key,
              RAssetQuery::Key::Diffuse);
  }
  // The blank belongs to the key, so " Alpha" matches nothing; the item is still kept, marked
  // Unknown.
  EXPECT_EQ(RAssetQuery::Parse(u"n? Alpha=1").items[0].key, RAssetQuery::Key::Unknown);
}

TEST_F(AssetQueryTest, KeysChangeTheSprite) {
  struct Case {
    const char16_t* text;
    RColorRGBA diffuse;
    // Equals the alpha of the expected diffuse colour in every row, since the colour and alpha
    // keys change cDiffuse and uTargetAlpha together.
    uint8_t alpha;
    bool flipH, flipV;
    float rotation, width, height;
  };
  const RColorRGBA white(255, 255, 255, 255);
  // Keys apply from left to right, so order matters: FLIPH after ROTATE=90 becomes a vertical
  // flip, before it a horizontal one. Six hex digits give alpha 254, eight take it from the last
  // pair (0x80 is 128), and unreadable text gives black with 254. Alpha keeps the low byte, so 300
  // becomes 300 - 256 = 44. A later key overrides an earlier one, and Width=abc brings back the
  // animation's 64.
  const Case cases[] = {
      {u"Play?flipH=1", white, 255, true, false, 0, 64, 64},
      {u"Play?FLIPH=false", white, 255, false, false, 0, 64, 64},
      {u"Play?ROTATE=90&FLIPH=true", white, 255, false, true, 90, 64, 64},
      {u"Play?FLIPH=true&ROTATE=90", white, 255, true, false, 90, 64, 64},
      {u"Play?FlipV=yes&Rotate=2,5", white, 255, false, true, 2.5f, 64, 64},
      {u"Play?Diffuse=0x646464", {100, 100, 100, 254}, 254, false, false, 0, 64, 64},
      {u"Play?Diffuse=#10203080", {16, 32, 48, 128}, 128, false, false, 0, 64, 64},
      {u"Play?Diffuse=xyz", {0, 0, 0, 254}, 254, false, false, 0, 64, 64},
      {u"Play?Alpha=300", {255, 255, 255, 44}, 44, false, false, 0, 64, 64},
      {u"Play?Diffuse=00FF00&Alpha=7", {0, 255, 0, 7}, 7, false, false, 0, 64, 64},
      {u"Play?", white, 255, false, false, 0, 64, 64},
      {u"Play?&&", white, 255, false, false, 0, 64, 64},
      {u"Play?Width", white, 255, false, false, 0, 64, 64},
      {u"Play?Width=40", white, 255, false, false, 0, 40, 64},
      {u"Play?Width=40&Width=abc", white, 255, false, false, 0, 64, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    // A fresh sprite for each row, because flips and rotation would carry over from the row
    // before.
    RSprite s;
    s.pAnimationGroup = &group;
    s.SetAnimation(c.text);
    ASSERT_NE(s.GetAnimation(), nullptr);
    EXPECT_EQ(s.GetAnimationName(), u"Play");
    EXPECT_EQ(s.cDiffuse, c.diffuse);
    EXPECT_EQ(s.uTargetAlpha, c.alpha);
    EXPECT_EQ(s.bFlipH, c.flipH);
    EXPECT_EQ(s.bFlipV, c.flipV);
    EXPECT_FLOAT_EQ(s.fRotation, c.rotation);
    EXPECT_EQ(s.GetWidth(), c.width);
    EXPECT_EQ(s.GetHeight(), c.height);
  }
}

TEST_F(AssetQueryTest, PositionKeysAndDirtyMarks) {
  // Cleared by hand, so that the checks below show which keys set the mark.
  sprite.bDirty = false;
  sprite.SetAnimation(u"Play?X=5&Y=-7&Alpha=9");
  EXPECT_EQ(sprite.GetX(), 5);
  EXPECT_EQ(sprite.GetY(), -7);
  EXPECT_FALSE(sprite.bDirty);  // position and alpha keys leave the mark alone
  sprite.SetAnimation(u"Play?Rotate=180");
  EXPECT_TRUE(sprite.bDirty);
  // Flips and rotation survive a later SetAnimation without a query.
  sprite.SetAnimation(u"Play?FlipH=1");
  sprite.SetAnimation(u"Play");
  EXPECT_TRUE(sprite.bFlipH);
  EXPECT_FLOAT_EQ(sprite.fRotation, 180);
  // A flip already set is not toggled back by a quarter turn.
  sprite.SetAnimation(u"Play?FlipH=1&Rotate=90&FlipH=1");
  EXPECT_TRUE(sprite.bFlipH);
  // On an unflipped sprite, FlipH after a quarter turn sets bFlipV, as the ROTATE=90&FLIPH=true
  // row above shows. Here bFlipH is already true, so the second FlipH changes nothing.
  EXPECT_FALSE(sprite.bFlipV);
}

TEST_F(AssetQueryTest, SizeAndMissingNames) {
  sprite.SetSize(10, 10);
  // With true as the second argument the sprite keeps its 10 x 10 instead of taking the
  // animation's 64 x 64.
  sprite.SetAnimation(u"Play", true);
  EXPECT_EQ(sprite.GetWidth(), 10);
  EXPECT_EQ(sprite.GetHeight(), 10);
  sprite.SetAnimation(u"Missing?Width=30");
  EXPECT_EQ(sprite.GetAnimation(), nullptr);
  EXPECT_EQ(sprite.GetWidth(), 30);  // the keys still applied
  // Names are compared exactly.
  sprite.SetAnimation(u"play");
  EXPECT_EQ(sprite.GetAnimation(), nullptr);
  // Without a group nothing happens beyond the reset.
  RSprite bare;
  bare.SetSize(3, 4);
  bare.SetAnimation(u"Play?Width=40");
  // The reset has cleared the 3 x 4 size, and without a group the Width key is not applied either.
  EXPECT_EQ(bare.GetWidth(), 0);
  EXPECT_EQ(bare.GetAnimation(), nullptr);
}

TEST_F(AssetQueryTest, NinePieceTakesOnlyColourSizeAndPositionKeys) {
  for (const char16_t* piece : {u"FrameTopLeft", u"FrameTopRight", u"FrameBottomLeft",
                                u"FrameBottomRight"}) {
    RAnimationSequence s;
    s.name = piece;
    s.frameWidth = 12;
    // The top left piece gets a height of its own, so the corner size of 16 can come from that
    // piece alone; the others would give 12.
    s.frameHeight = std::u16string(piece) == u"FrameTopLeft" ? 16 : 8;
    group.sequences[piece] = s;
  }
  RSprite9PcComposite frame;
  frame.pAnimationGroup = &group;
  frame.SetAnimation(u"Frame?Diffuse=0x102030FF&FlipH=1&Rotate=90&Width=100&Y=3");
  EXPECT_TRUE(frame.bHasPieces);
  EXPECT_TRUE(frame.HasTexture());
  // Pieces are found by adding the corner's name to the text before the "?". The group has no edge
  // pieces, so slot 1 stays null, and the frame still counts as having pieces.
  EXPECT_EQ(frame.pPieces[0], &group.sequences[u"FrameTopLeft"]);
  EXPECT_EQ(frame.pPieces[1], nullptr);
  EXPECT_EQ(frame.pPieces[8], &group.sequences[u"FrameBottomRight"]);
  EXPECT_EQ(frame.pFirstPiece, frame.pPieces[0]);
  EXPECT_EQ(frame.GetCornerSize(), 16);  // max(12, 16) of the TopLeft piece
  // Eight digits set all four channels: 0x10, 0x20, 0x30 and 0xFF are 16, 32, 48 and 255.
  EXPECT_EQ(frame.cDiffuse, RColorRGBA(16, 32, 48, 255));
  EXPECT_FALSE(frame.bFlipH);
  EXPECT_EQ(frame.fRotation, 0);
  EXPECT_EQ(frame.GetWidth(), 100);
  EXPECT_EQ(frame.GetY(), 3);
  EXPECT_EQ(frame.GetAnimationName(), u"");

  // A name without pieces must clear the slots, or the frame would go on drawing the pieces of its
  // previous animation.
  frame.SetAnimation(u"Nothing");
  EXPECT_FALSE(frame.bHasPieces);
  EXPECT_EQ(frame.pPieces[0], nullptr);
}

}  // namespace
