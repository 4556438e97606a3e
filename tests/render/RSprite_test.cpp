// The sprite base without a GL context: fading, geometry, texture
// coordinates, copies, buffer hand-over and the clip rectangle's scissor
// box.
#include "render/RSprite.h"

#include <gtest/gtest.h>

#include <hpdf.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/RAppClock.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "render/RAnimation.h"
#include "render/RBitmap.h"
#include "render/RFrameDamage.h"
#include "render/RPngWriter.h"
#include "render/RSpriteSvgPdf.h"
#include "support/TestEnv.h"

#include <stb/stb_image.h>
#include "render/RSpriteDrawing.h"
#include "render/RSpritePath.h"
#include "render/RSpritePathAdvance.h"
#include "render/RTexture.h"

namespace {

// Counts calls of the activity hook. It is a global because the hook is set from a lambda without
// captures.
int g_activityNotes = 0;

class RSpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_activityNotes = 0;
    RDrawHooks::SetActivityFunction([] { ++g_activityNotes; });
  }
  // Hook and frame time are process-wide, so both are put back here; otherwise a later test would
  // start with this one's clock.
  void TearDown() override {
    RDrawHooks::SetActivityFunction(nullptr);
    RAppClock::SetFrameTime(0);
  }
  // One fade step 30 ms after the last one.
  static void StepAt(RSprite& sprite, int64_t& clock) {
    // The clock is passed by reference, so repeated calls go on from one another. The frame time
    // has to be set before UpdateAlpha, which measures the elapsed time by it.
    clock += 30;
    RAppClock::SetFrameTime(clock);
    sprite.UpdateAlpha();
  }
};

TEST_F(RSpriteTest, ANewSpriteIsDirtyVisibleAndFadesInWithoutTexture) {
  RSprite sprite;
  EXPECT_TRUE(sprite.bDirty);
  EXPECT_TRUE(sprite.IsVisible());
  EXPECT_TRUE(sprite.bFade);
  // The current alpha and its goal are separate values: a new sprite is at 0 and on its way to
  // 255.
  EXPECT_EQ(sprite.uCurrentAlpha, 0);
  EXPECT_EQ(sprite.GetAlpha(), 255);
  EXPECT_FALSE(sprite.HasTexture());
  EXPECT_FALSE(sprite.IsDrawn());
  EXPECT_TRUE(sprite.IsPlainSprite());
  EXPECT_EQ(sprite.uPositionBuffer, kNoBuffer);
}

TEST_F(RSpriteTest, FadingInTakesElevenStepsOfThirtyMilliseconds) {
  RSprite sprite;
  int64_t clock = 1000000;
  // Starts the fade at the test's own clock, so that the first step is due exactly 30 ms later.
  sprite.tFadeTime = clock;
  // Each step asks for the frame of the next one, 30 ms on, and for the
  // loop's fast pace not at all.
  for (int step = 1; step <= 10; ++step) {
    // Cleared before each step, so the request read afterwards was made by this step and not by an
    // earlier one.
    RFrameDamage::Reset();
    StepAt(sprite, clock);
    EXPECT_EQ(RFrameDamage::GetRequestTime(), clock + 30);
  }
  // Ten steps of 25 give 250. The eleventh would reach 275 and is held at 255.
  EXPECT_EQ(sprite.uCurrentAlpha, 250);
  RFrameDamage::Reset();
  StepAt(sprite, clock);
  EXPECT_EQ(sprite.uCurrentAlpha, 255);
  // At the goal nothing changes and no frame is asked for.
  StepAt(sprite, clock);
  EXPECT_EQ(sprite.uCurrentAlpha, 255);
  // Nothing was reset since before the eleventh step, so this covers two calls: the one that
  // reaches the goal and the one after it both ask for no frame.
  EXPECT_EQ(RFrameDamage::GetRequestTime(), 0);
  EXPECT_FALSE(RFrameDamage::IsMarked());
  EXPECT_EQ(g_activityNotes, 0);
  RFrameDamage::Reset();
}

// A sprite made, copied or reset during a long frame fades on the frame
// clock: its first step comes 30 ms of frame time later, however far the
// system clock ran during the frame.
TEST_F(RSpriteTest, FadesStartOnTheFrameClockNotTheSystemClock) {
  // The frame clock is put a minute behind the system clock. A fade started on the system clock
  // would lie 60000 ms ahead and its first step would not come.
  const int64_t frame = MonotonicMilliseconds() - 60000;
  RAppClock::SetFrameTime(frame);
  RSprite made;
  RSprite copied(made);
  RSprite reset;
  reset.Reset();
  // All three ways to start a fade have to behave alike: construction, copying and Reset.
  for (RSprite* sprite : {&made, &copied, &reset}) {
    EXPECT_EQ(sprite->tFadeTime, frame);
    int64_t clock = frame;
    StepAt(*sprite, clock);
    EXPECT_EQ(sprite->uCurrentAlpha, 25);
  }
  RFrameDamage::Reset();
}

TEST_F(RSpriteTest, StepsCloserThanThirtyMillisecondsChangeTheAlphaOnce) {
  RSprite sprite;
  sprite.tFadeTime = 5000;
  // 5030 is 30 ms after the start and gives the first step. 5050 is only 20 ms after that step and
  // changes nothing; 5060 completes the 30 ms and gives the second.
  RAppClock::SetFrameTime(5030);
  sprite.UpdateAlpha();
  RAppClock::SetFrameTime(5050);
  sprite.UpdateAlpha();
  EXPECT_EQ(sprite.uCurrentAlpha, 25);
  RAppClock::SetFrameTime(5060);
  sprite.UpdateAlpha();
  EXPECT_EQ(sprite.uCurrentAlpha, 50);
}

TEST_F(RSpriteTest, HidingFadesOutInStepsOrJumpsWithoutFading) {
  RSprite fading;
  // Sets the alpha at once, so the fade-out starts from a fully shown sprite.
  fading.SetAlphaNow(255, 255);
  fading.tFadeTime = 0;
  fading.SetHidden(true);
  // The step comes at 130, far more than 30 ms after the fade time of 0, yet the alpha falls by
  // one step only: 255 - 25 = 230. Missed steps are not made up for.
  int64_t clock = 100;
  StepAt(fading, clock);
  EXPECT_EQ(fading.uCurrentAlpha, 230);
  // A hidden sprite is still drawn while its alpha is above zero, or the fade-out could not be
  // seen.
  EXPECT_TRUE(fading.IsDrawn());

  RSprite direct;
  direct.SetFade(false);
  EXPECT_EQ(direct.uCurrentAlpha, 255);
  direct.SetVisible(false);
  EXPECT_EQ(direct.uCurrentAlpha, 0);
  // With fading off the alpha was already at its goal, so an update must not start moving it
  // again.
  direct.UpdateAlpha();
  EXPECT_EQ(direct.uCurrentAlpha, 0);
  EXPECT_FALSE(direct.IsDrawn());
}

TEST_F(RSpriteTest, GeometrySettersMarkDirtyOnlyOnChange) {
  RSprite sprite;
  sprite.SetPosition(5, 6);
  sprite.bDirty = false;
  // Position, move and size all repeat what the sprite already has; 0 x 0 is the size it was made
  // with. A needless dirty mark would show in the check below.
  sprite.SetPosition(5, 6);
  sprite.MoveBy(0, 0);
  sprite.SetSize(0, 0);
  EXPECT_FALSE(sprite.bDirty);
  sprite.MoveBy(1, 0);
  EXPECT_TRUE(sprite.bDirty);
  EXPECT_EQ(sprite.GetX(), 6);

  // An inverted rectangle gives positive sizes from its top-left values.
  sprite.SetRect({50, 10, 20, 40});
  EXPECT_EQ(sprite.GetY(), 50);
  EXPECT_EQ(sprite.GetX(), 10);
  EXPECT_EQ(sprite.GetHeight(), 30);
  EXPECT_EQ(sprite.GetWidth(), 30);

  // Sizes and positions are divided by the scale, then moved by the top 100 and left 200: top 50 /
  // 2 + 100 = 125, left 10 / 2 + 200 = 205, and 30 / 2 = 15 more for bottom and right.
  const RRectF screen = sprite.GetScreenRect({100, 200, 0, 0}, 2.0f);
  EXPECT_EQ(screen, (RRectF{125, 205, 140, 220}));
}

TEST_F(RSpriteTest, FitSizeKeepsThePictureAspect) {
  RAnimationSequence wide;
  wide.frameWidth = 200;
  wide.frameHeight = 50;
  RSprite sprite;
  // The sprite only points to the sequence, which therefore has to outlive it.
  sprite.pAnimation = &wide;
  // The argument is the new width. The height follows from the frame: 40 * 50 / 200 = 10.
  sprite.FitSize(40);
  EXPECT_EQ(sprite.GetWidth(), 40);
  EXPECT_EQ(sprite.GetHeight(), 10);
  // Without a picture the size stays (no division by zero).
  RSprite empty;
  empty.SetSize(3, 4);
  empty.FitSize(40);
  EXPECT_EQ(empty.GetWidth(), 3);
  EXPECT_EQ(empty.GetHeight(), 4);
}

TEST_F(RSpriteTest, QuadPositionsRunInTriangleStripOrder) {
  RSprite sprite;
  sprite.SetRect({20, 10, 60, 110});
  float positions[8];
  sprite.ComputeQuadPositions(positions);
  // Pairs of x and y in the order top-left, bottom-left, top-right, bottom-right. Texture
  // coordinates use the same corner order, so changing one of them means changing both.
  const float expected[8] = {10, 20, 10, 60, 110, 20, 110, 60};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(positions[i], expected[i]) << i;
}

TEST_F(RSpriteTest, TextureCoordinatesFollowRotationMirrorAndFrame) {
  struct Case {
    float rotation;
    bool flipH;
    bool flipV;
    float expected[8];
  };
  // Each row gives u and v for the four corners in strip order. At 90 degrees the top-left corner
  // shows the picture's bottom-left, (0, 1), which is a clockwise turn. The last row combines a
  // turn with a mirror, where the order of the two matters.
  const Case cases[] = {
      {0, false, false, {0, 0, 0, 1, 1, 0, 1, 1}},
      {90, false, false, {0, 1, 1, 1, 0, 0, 1, 0}},
      {0, true, false, {1, 0, 1, 1, 0, 0, 0, 1}},
      {180, false, false, {1, 1, 1, 0, 0, 1, 0, 0}},
      {270, false, true, {1, 1, 0, 1, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    RSprite sprite;
    sprite.fRotation = c.rotation;
    sprite.bFlipH = c.flipH;
    sprite.bFlipV = c.flipV;
    float coords[8];
    sprite.ComputeTexCoords(coords);
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(coords[i], c.expected[i]) << c.rotation << " " << i;
    // A picture shown upright, unmirrored and whole can do without coordinates of its own;
    // anything else needs them.
    EXPECT_EQ(sprite.NeedsOwnTexCoords(), c.rotation != 0 || c.flipH || c.flipV);
  }

  // Frame 5 of a 4 x 2 sheet of 32 x 16 frames in a 128 x 32 texture.
  RAnimationSequence sheet;
  sheet.columns = 4;
  sheet.rows = 2;
  sheet.frameWidth = 32;
  sheet.frameHeight = 16;
  sheet.textureWidth = 128;
  sheet.textureHeight = 32;
  RSprite sprite;
  sprite.pAnimation = &sheet;
  // Frames are counted from 0 along the rows: 5 is column 1 of row 1. Its u runs from 32 / 128 =
  // 0.25 to 0.5 and its v from 16 / 32 = 0.5 to 1.
  sprite.iFrame = 5;
  EXPECT_TRUE(sprite.NeedsOwnTexCoords());
  float coords[8];
  sprite.ComputeTexCoords(coords);
  const float expected[8] = {0.25f, 0.5f, 0.25f, 1, 0.5f, 0.5f, 0.5f, 1};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(coords[i], expected[i]) << i;
}

TEST_F(RSpriteTest, CopiesKeepTheirKindAndNeverShareBuffers) {
  RSpritePathAdvance advance;
  advance.AddLine({0, 0}, {10, 0});
  // Made-up buffer names mark the originals as drawn. A copy that took one over would lead to the
  // same buffer being released twice.
  advance.uPositionBuffer = 41;
  RSpritePath path;
  path.AddLine({0, 0}, {5, 5});
  RSprite plain;
  plain.SetPosition(3, 4);
  plain.uPositionBuffer = 42;

  std::unique_ptr<RSprite> advanceCopy(advance.CreateCopy());
  EXPECT_TRUE(advanceCopy->IsPathAdvance());
  EXPECT_FALSE(advanceCopy->IsPath());
  EXPECT_EQ(advanceCopy->uPositionBuffer, kNoBuffer);
  // The copy has the points but no strip, so it must report that its geometry is still to be
  // built.
  EXPECT_TRUE(static_cast<RSpritePathAdvance*>(advanceCopy.get())->NeedsRebuild());
  EXPECT_EQ(static_cast<RSpritePath*>(advanceCopy.get())->GetPoints().size(), 2u);

  std::unique_ptr<RSprite> pathCopy(path.CreateCopy());
  EXPECT_TRUE(pathCopy->IsPath());

  std::unique_ptr<RSprite> plainCopy(plain.CreateCopy());
  EXPECT_TRUE(plainCopy->IsPlainSprite());
  EXPECT_EQ(plainCopy->GetPosition(), (RPointF{3, 4}));
  EXPECT_EQ(plainCopy->uPositionBuffer, kNoBuffer);
  EXPECT_TRUE(plainCopy->bDirty);

  // The names are taken back before the sprites go out of scope, because a destructor queues
  // whatever name it still finds.
  advance.uPositionBuffer = kNoBuffer;
  plain.uPositionBuffer = kNoBuffer;
}

TEST_F(RSpriteTest, DestructionHandsBuffersToTheDeletionQueue) {
  const size_t before = GetGLQueueSizes().vertexBuffers;
  { RSprite neverDrawn; }
  EXPECT_EQ(GetGLQueueSizes().vertexBuffers, before);
  {
    // Two names here and three in the next block make the five that the last check expects.
    RSprite drawn;
    drawn.uPositionBuffer = 7001;
    drawn.uTexCoordBuffer = 7002;
  }
  {
    RSpritePathAdvance line;
    line.uPositionBuffer = 7003;
    // The strip has two buffers besides the position buffer, and the line owns them from this call
    // on.
    line.AdoptStripBuffers(7004, 7005);
  }
  EXPECT_EQ(GetGLQueueSizes().vertexBuffers, before + 5);
}

// A line gives up what drawing made, buffers queued, and builds the same
// strip again from its points; a path never built holds nothing to give.
TEST_F(RSpriteTest, ALineReleasesItsDrawingAndBuildsItAlikeAgain) {
  RSpritePathAdvance line;
  line.SetLineWidth(6);
  line.AddLine({0, 0}, {120, 40});
  line.AddLine({120, 40}, {200, 160});
  // The strip is computed from the points without OpenGL, so it can be built and compared in a
  // test.
  line.RebuildGeometry();
  // A copy and not a reference, as ReleaseDrawing empties the line's own strip before the
  // comparison at the end.
  const std::vector<RStripVertex> strip = line.GetStripVertices();
  ASSERT_GE(strip.size(), 4u);
  // Cleared so that the check after the release can see that ReleaseDrawing sets it.
  line.bDirty = false;
  line.uPositionBuffer = 7011;
  line.AdoptStripBuffers(7012, 7013);
  const size_t before = GetGLQueueSizes().vertexBuffers;
  line.ReleaseDrawing();
  EXPECT_EQ(GetGLQueueSizes().vertexBuffers, before + 3);
  EXPECT_EQ(line.uPositionBuffer, kNoBuffer);
  EXPECT_TRUE(line.bDirty);
  EXPECT_TRUE(line.GetStripVertices().empty());
  EXPECT_TRUE(line.NeedsRebuild());
  // Points and line width have survived the release, so the same strip comes out vertex for
  // vertex.
  line.RebuildGeometry();
  EXPECT_EQ(line.GetStripVertices(), strip);

  RSpritePathAdvance neverBuilt;
  // This line has no points and no strip. Releasing it must neither queue a buffer nor make it ask
  // for a rebuild.
  neverBuilt.ReleaseDrawing();
  EXPECT_FALSE(neverBuilt.NeedsRebuild());
  EXPECT_EQ(GetGLQueueSizes().vertexBuffers, before + 3);
}

TEST_F(RSpriteTest, ScissorBoxOfTheClipRectangle) {
  // The screen is 100 high and 200 wide. Scissor boxes count y from the bottom, as OpenGL does, so
  // a clip rectangle with its bottom at 30 starts at y = 100 - 30 = 70.
  const RRectF screen{0, 0, 100, 200};
  // Same screen: y is flipped.
  EXPECT_EQ(ComputeScissorBox({10, 20, 30, 60}, screen, screen), (RScissorBox{20, 70, 40, 20}));
  // Reaching left of the screen: x 0, the width is not reduced.
  EXPECT_EQ(ComputeScissorBox({10, -5, 30, 60}, screen, screen), (RScissorBox{0, 70, 65, 20}));
  // Reaching below the bottom: y 0.
  EXPECT_EQ(ComputeScissorBox({90, 20, 120, 60}, screen, screen), (RScissorBox{20, 0, 40, 30}));
  // Inverted: zero width and height.
  EXPECT_EQ(ComputeScissorBox({30, 60, 10, 20}, screen, screen).width, 0);
  // Negative extents have to become 0, since OpenGL rejects a scissor box with a negative width or
  // height.
  EXPECT_EQ(ComputeScissorBox({30, 60, 10, 20}, screen, screen).height, 0);
  // A saved rectangle twice the current one scales the box into it.
  EXPECT_EQ(ComputeScissorBox({10, 20, 30, 60}, screen, {0, 0, 200, 400}),
            (RScissorBox{40, 140, 80, 40}));
}

// ---- SVG and PDF output ----

std::u16string Wide(const std::string& text) {
  std::u16string wide;
  RStringUtils::UTF8ToUTF16(text.c_str(), wide);
  return wide;
}

// Takes pointer and size, so image bytes with zeros in them are encoded to their full length.
std::string Base64(const std::string& bytes) {
  std::string out;
  RStringUtils::Base64Encode(bytes.data(), bytes.size(), out);
  return out;
}

class RSpriteExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RDevice::SetMainThreadId(0);
    folder = TestEnv::MakeTempDir("export");
    std::vector<uint8_t> png;
    // Four opaque pixels, 2 x 2 with four bytes each. Encoded once per test, they serve as the
    // contents of the picture files.
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255};
    ASSERT_TRUE(EncodePngToMemory(pixels, 0, 2, 2, 4, png));
    pngBytes.assign(png.begin(), png.end());
  }
  // Drops the sequences that WhitePixel() loaded, so pointers from one test must not be kept for
  // another.
  void TearDown() override { RAnimation::Shutdown(); }

  // A registered bitmap named after a file (no texture).
  void MakeImage(RBitmap& bitmap, const std::string& path) {
    // Sixteen zero bytes, enough for 2 x 2 pixels of four channels. They differ from the file's
    // pixels on purpose: the exports read the file by the bitmap's name.
    auto* pixels = static_cast<uint8_t*>(calloc(16, 1));
    ASSERT_TRUE(bitmap.SetData(pixels, 2, 2, kPixelTypeRGBA, Wide(path).c_str(), false));
  }
  // Reloads the assets from scratch and may return null when the sequence is not found, so callers
  // check it before use.
  RAnimationSequence* WhitePixel() {
    RAnimation::Shutdown();
    EXPECT_TRUE(RAnimation::EnumerateAnimations(u"/data/Assets"));
    return RAnimation::FindSequence(u"GUI/Misc", u"WhitePixel");
  }

  std::string folder;
  std::string pngBytes;
};

TEST_F(RSpriteExportTest, ImagesAreEmbeddedWithTheTypeOfTheirExtension) {
  // The extension is in capitals to show that the type is found regardless of case.
  const std::string png = folder + "/pic.PNG";
  const std::string bmp = folder + "/pic.bmp";
  ASSERT_TRUE(TestEnv::WriteBytes(png, pngBytes));
  // Two bytes are no valid picture. They can serve here because the file is embedded as it is,
  // without being decoded.
  ASSERT_TRUE(TestEnv::WriteBytes(bmp, "BM"));
  RBitmap pngImage, bmpImage, missingImage;
  MakeImage(pngImage, png);
  MakeImage(bmpImage, bmp);
  MakeImage(missingImage, folder + "/gone.jpg");

  RXMLTag parent(u"svg");
  RSprite sprite;
  sprite.SetImage(&pngImage);
  sprite.SetPosition(10, 20);
  // The rectangle gives top 100 and left 50 with a scale of 2: x is 10 / 2 + 50 = 55 and y is 20 /
  // 2 + 100 = 110. The picture is 2 wide, which makes the exported width 1.
  sprite.ExportSvg({100, 50, 0, 0}, 2, &parent);
  sprite.SetImage(&bmpImage);
  sprite.ExportSvg({}, 1, &parent);
  // A file that cannot be read still gets its element, with the type from its name and no data
  // after the comma.
  sprite.SetImage(&missingImage);
  sprite.ExportSvg({}, 1, &parent);
  // The hidden sprite adds nothing, which is why four exports leave three children.
  sprite.SetVisible(false);
  sprite.ExportSvg({}, 1, &parent);
  ASSERT_EQ(parent.GetChildCount(), 3u);

  const RXMLTag* image = parent.GetChildAt(0);
  EXPECT_EQ(image->GetName(), u"image");
  EXPECT_EQ(*image->GetAttribute(u"x"), u"55");
  EXPECT_EQ(*image->GetAttribute(u"y"), u"110");
  EXPECT_EQ(*image->GetAttribute(u"width"), u"1");
  EXPECT_EQ(*image->GetAttribute(u"preserveAspectRatio"), u"none");
  EXPECT_EQ(*image->GetAttribute(u"xlink:href"),
            u"data:image/png;base64," + Wide(Base64(pngBytes)));
  EXPECT_EQ(*parent.GetChildAt(1)->GetAttribute(u"xlink:href"),
            u"data:application/octet-stream;base64,Qk0=");
  EXPECT_EQ(*parent.GetChildAt(2)->GetAttribute(u"xlink:href"), u"data:image/jpeg;base64,");
}

TEST_F(RSpriteExportTest, AnimationsAreEmbeddedWholeAndTintedUnlessOpaqueWhite) {
  RAnimationSequence* white = WhitePixel();
  ASSERT_NE(white, nullptr);
  RSprite sprite;
  sprite.SetAnimationGroup(u"GUI/Misc", true);
  sprite.pAnimation = white;
  RXMLTag parent(u"svg");
  sprite.ExportSvg({}, 1, &parent);
  std::u16string plain;
  // The asset is read independently of the sprite, so the comparison proves that an untinted
  // picture goes out byte for byte.
  ASSERT_TRUE(RFile::ReadAssetBase64(u"GUI/Misc/WhitePixel", plain));
  EXPECT_EQ(*parent.GetChildAt(0)->GetAttribute(u"xlink:href"),
            u"data:image/png;base64," + plain);

  // An alpha below 255 counts as a tint: the picture is re-encoded. Each
  // tint gets its own picture, also when one was made just before.
  const std::u16string prefix = u"data:image/png;base64,";
  // Takes the picture back out of an exported element and returns its first pixel. If decoding
  // fails, a default pixel is returned and the caller's comparison has to catch it.
  const auto firstPixel = [&](uint32_t child) {
    const std::u16string href = *parent.GetChildAt(child)->GetAttribute(u"xlink:href");
    EXPECT_EQ(href.compare(0, prefix.size(), prefix), 0);
    std::string text = RStringUtils::ToUTF8(href.substr(prefix.size())), decoded;
    // A PNG's signature alone is eight bytes, so a real picture must be longer.
    EXPECT_GT(RStringUtils::Base64Decode(text, decoded), 8);
    int width = 0, height = 0, channels = 0;
    uint8_t* pixels = stbi_load_from_memory(reinterpret_cast<const uint8_t*>(decoded.data()),
                                            static_cast<int>(decoded.size()), &width, &height,
                                            &channels, 4);
    RColorRGBA pixel;
    if (pixels) pixel = RColorRGBA(pixels[0], pixels[1], pixels[2], pixels[3]);
    free(pixels);
    return pixel;
  };
  // The first and third tints are equal with another one between them. A cache that kept just the
  // last picture, or ignored the colour, would show up in the children 1 to 3.
  const RColorRGBA tints[] = {{255, 0, 0, 128}, {0, 0, 255, 255}, {255, 0, 0, 128}};
  for (const RColorRGBA& tint : tints) {
    sprite.cDiffuse = tint;
    sprite.ExportSvg({}, 1, &parent);
    // White times the tint; the picture's own alpha stays.
    EXPECT_EQ(firstPixel(parent.GetChildCount() - 1), RColorRGBA(tint.r, tint.g, tint.b, 255));
  }
  EXPECT_EQ(*parent.GetChildAt(1)->GetAttribute(u"xlink:href"),
            *parent.GetChildAt(3)->GetAttribute(u"xlink:href"));
  // Back to white: the asset as it is.
  sprite.cDiffuse = {255, 255, 255, 255};
  // The untinted export has to return to the asset's own bytes and not reuse the picture made for
  // the last tint.
  sprite.ExportSvg({}, 1, &parent);
  EXPECT_EQ(*parent.GetChildAt(4)->GetAttribute(u"xlink:href"), u"data:image/png;base64," + plain);
}

std::string PdfBytes(HPDF_Doc doc) {
  HPDF_SaveToStream(doc);
  HPDF_UINT32 size = HPDF_GetStreamSize(doc);
  // The buffer is made as large as the stream. The read then writes the number of bytes it
  // delivered back into size, and the string is cut to that.
  std::string bytes(size, '\0');
  HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
  bytes.resize(size);
  return bytes;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  // The search goes on one character after each hit, so overlapping matches would be counted as
  // well.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST_F(RSpriteExportTest, PdfPicturesComeFromFilesOrFromTheDocumentCache) {
  RAnimationSequence* white = WhitePixel();
  ASSERT_NE(white, nullptr);
  const std::string png = folder + "/pic.png";
  ASSERT_TRUE(TestEnv::WriteBytes(png, pngBytes));
  RBitmap pngImage, otherImage;
  MakeImage(pngImage, png);
  // No file is written under this name and its type is not one the PDF export takes. The sprite
  // must be skipped without putting the document into an error state.
  MakeImage(otherImage, folder + "/pic.gif");

  HPDF_Doc doc = HPDF_New(nullptr, nullptr);
  HPDF_Page page = HPDF_AddPage(doc);
  RPdfImageCache cache;
  RSprite fromFile;
  fromFile.SetImage(&pngImage);
  fromFile.ExportPdf({}, 1, &cache, &doc, &page);
  RSprite unknownType;
  unknownType.SetImage(&otherImage);
  unknownType.ExportPdf({}, 1, &cache, &doc, &page);

  RSprite tinted, sameTint;
  // Two separate sprites with the same asset and colour should end up sharing one cached picture.
  for (RSprite* sprite : {&tinted, &sameTint}) {
    sprite->SetAnimationGroup(u"GUI/Misc", true);
    sprite->pAnimation = white;
    sprite->SetSize(10, 10);
    sprite->cDiffuse = {0, 128, 255, 255};
    sprite->ExportPdf({}, 1, &cache, &doc, &page);
  }
  // The file drawn twice: one image object serves both.
  RSprite sameFile;
  sameFile.SetImage(&pngImage);
  sameFile.ExportPdf({}, 1, &cache, &doc, &page);
  // Only the tinted asset is in this map, although a file was drawn as well. Its key is the
  // asset's path followed by the colour in hexadecimal: 0, 128, 255, 255 becomes 0080FFFF.
  ASSERT_EQ(cache.images.size(), 1u);
  EXPECT_EQ(cache.images.begin()->first, u"GUI/Misc/WhitePixel0x0080FFFF");
  EXPECT_EQ(HPDF_GetError(doc), HPDF_OK);
  // Four pictures drawn from two image objects, one for the file and one
  // for the asset tinted one way, each with its alpha mask.
  const std::string bytes = PdfBytes(doc);
  EXPECT_EQ(Count(bytes, " Do\n"), 4u);
  // A mask is an image object too, so two pictures with one mask each count as four.
  EXPECT_EQ(Count(bytes, "/Subtype /Image"), 4u);
  EXPECT_EQ(Count(bytes, "/SMask"), 2u);

  // Another document with the same cache loads its own picture.
  HPDF_Doc other = HPDF_New(nullptr, nullptr);
  HPDF_Page otherPage = HPDF_AddPage(other);
  // Image objects belong to the document that made them, so the cached one must not be drawn here
  // even though its key matches.
  tinted.ExportPdf({}, 1, &cache, &other, &otherPage);
  EXPECT_EQ(HPDF_GetError(other), HPDF_OK);
  const std::string otherBytes = PdfBytes(other);
  EXPECT_EQ(Count(otherBytes, " Do\n"), 1u);
  // One picture and its mask, both made anew for this document.
  EXPECT_EQ(Count(otherBytes, "/Subtype /Image"), 2u);
  HPDF_Free(other);
  HPDF_Free(doc);
}

// Translucent fills and strokes set their alpha through the document's
// graphics states: one a kind and alpha, whichever page asks, not one a
// drawing; another document makes its own. Every page still names the
// states it uses.
TEST_F(RSpriteExportTest, PdfAlphaStatesAreSharedAcrossTheDocumentsPages) {
  HPDF_Doc doc = HPDF_New(nullptr, nullptr);
  RPdfImageCache cache;
  struct Drawn {
    bool fill;
    bool line;
    uint8_t alpha;
  };
  // An alpha of 128 is about 0.5 and 64 about 0.25. The fourth entry repeats the first to test
  // sharing within a page, and the last is opaque, which still takes a state of its own.
  const Drawn drawings[] = {{true, false, 128}, {false, true, 128}, {true, true, 64},
                            {true, false, 128}, {false, true, 255}};
  for (int pageIndex = 0; pageIndex < 3; ++pageIndex) {
    HPDF_Page page = HPDF_AddPage(doc);
    for (const Drawn& d : drawings) {
      RSpritePath path;
      path.SetFade(false);
      // The paths are all the same small rectangle; only what is drawn and its alpha vary, so
      // nothing else can add a state.
      path.AddRectFromPoints({0, 0}, {20, 10});
      path.bFill = d.fill;
      path.bDrawLine = d.line;
      path.cFillColor = {200, 10, 10, d.alpha};
      path.cLineColor = {10, 10, 200, d.alpha};
      path.ExportPdf({}, 1, &cache, &doc, &page);
    }
  }
  EXPECT_EQ(HPDF_GetError(doc), HPDF_OK);
  const std::string bytes = PdfBytes(doc);
  // Fill 0.5 and 0.25; stroke 0.5, 0.25 and 1.
  EXPECT_EQ(Count(bytes, "/Type /ExtGState"), 5u);
  // Five drawings set six states on each page, because the one with both fill and line sets two.
  // Three pages make 18 uses of just five objects.
  EXPECT_EQ(Count(bytes, " gs\n"), 3u * 6u);
  // The cache outlives the single page, which is what lets the second and third page find the
  // states of the first.
  EXPECT_EQ(cache.alphaStates.size(), 5u);

  HPDF_Doc other = HPDF_New(nullptr, nullptr);
  HPDF_Page otherPage = HPDF_AddPage(other);
  RSpritePath path;
  path.SetFade(false);
  path.AddRectFromPoints({0, 0}, {20, 10});
  path.bFill = true;
  path.cFillColor = {200, 10, 10, 128};
  // The same cache already holds a fill state for this alpha, but it belongs to the first
  // document. Naming it here would refer to an object this document does not contain.
  path.ExportPdf({}, 1, &cache, &other, &otherPage);
  EXPECT_EQ(HPDF_GetError(other), HPDF_OK);
  EXPECT_EQ(Count(PdfBytes(other), "/Type /ExtGState"), 1u);
  HPDF_Free(other);
  HPDF_Free(doc);
}

}  // namespace
