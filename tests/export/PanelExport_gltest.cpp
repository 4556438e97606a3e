// The raster export of a panel: its render job stepped as the application's
// pump steps it (the clock advanced between steps), the picture probed,
// its size computed from the content, the limits of the render buffer and
// of memory injected, the waits, and the panel given back as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "export/RPanelExport.h"
#include "foundation/RAppClock.h"
#include "foundation/RDevice.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RInput.h"
#include "gui/core/RPanelSnapshots.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RBitmap.h"
#include "render/ROffscreenRender.h"
#include "support/ColourPatch.h"
#include "support/ImageProbe.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"

namespace {

const RColorRGBA kRed(210, 40, 40, 255);
const RColorRGBA kBlue(40, 80, 210, 255);
const RColorRGBA kPaper(240, 235, 200, 255);

class Receiver : public RInput {
 public:
  bool OnCommand(int id, RGUIControl* sender, void* data, void*) override {
    heard.push_back(id);
    senders.push_back(sender);
    datas.push_back(data);
    return true;
  }
  std::vector<int> heard;
  std::vector<RGUIControl*> senders;
  std::vector<void*> datas;
};

class PanelExportTest : public SheetHarness {
 protected:
  void SetUp() override {
    SheetHarness::SetUp();
    RAppClock::SetFrameTime(1000000);
    NewRoot();
    panel = new RGUIPanel(false);
    panel->SetZoomEnabled(true);
    panel->SetBackgroundColor(kPaper);
    panel->SetPosition(30, 20);
    panel->SetSize(400, 300);
    root->AddChild(panel);
  }
  void TearDown() override {
    SetMaxRenderbufferSideOverride(0);
    RDevice::SetFreeMemoryOverride(0);
    CloseSharedAlert();
    SheetHarness::TearDown();
  }
  // Content of w x h units: red at the top left, blue at the bottom right.
  void Content(float w, float h) {
    panel->AddChild(new ColourPatch(0, 0, w / 2, h / 2, kRed));
    panel->AddChild(new ColourPatch(w / 2, h / 2, w / 2, h / 2, kBlue));
    panel->Update();
  }
  // Steps the job as the pump does, 250 ms apart; the number of steps, or
  // -1 when it never ends.
  int Run() {
    for (int step = 1; step < 500; ++step) {
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 250);
      if (ExportPanelImage(panel)) return step;
    }
    return -1;
  }
  std::unique_ptr<RImg::RBitmap> Result() {
    return std::unique_ptr<RImg::RBitmap>(TakeRenderJobResult(panel));
  }
  static const uint8_t* Pixel(const RImg::RBitmap& b, int x, int y) {
    return b.GetPixels() + (size_t(y) * b.GetWidth() + x) * 4;
  }
  static void ExpectColour(const uint8_t* p, const RColorRGBA& c, uint8_t alpha) {
    EXPECT_NEAR(p[0], c.r, 3);
    EXPECT_NEAR(p[1], c.g, 3);
    EXPECT_NEAR(p[2], c.b, 3);
    EXPECT_EQ(p[3], alpha);
  }
  void ExpectRestored() {
    EXPECT_EQ(panel->iRelativeX, 30);
    EXPECT_EQ(panel->iRelativeY, 20);
    EXPECT_EQ(panel->iWidth, 400);
    EXPECT_EQ(panel->iHeight, 300);
    EXPECT_FLOAT_EQ(panel->GetZoomValue(), 1.0f);
    EXPECT_TRUE(panel->GetAllowVerticalScroll());
    EXPECT_TRUE(panel->GetAllowHorizontalScroll());
    EXPECT_EQ(panel->GetRenderJob(), nullptr);
    EXPECT_TRUE(SnapshotDrawingEnabled());
  }

  RGUIPanel* panel = nullptr;
  Receiver receiver;
};

// A map larger than the window: tiles gathered into one picture of the
// content with its margin of 100 on every side; opaque, so every pixel has
// alpha 255; left with the panel and posted with the success id.
TEST_F(PanelExportTest, AContentLargerThanTheWindowBecomesOnePicture) {
  Content(1500, 700);
  StartPanelRenderJob(panel, 1.0f, 31, 32, &receiver, 0, true, false, nullptr, false);
  const int steps = Run();
  ASSERT_GT(steps, 1) << "one tile a step";
  ExpectRestored();
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(receiver.heard, std::vector<int>{31});
  EXPECT_EQ(receiver.senders[0], panel);
  std::unique_ptr<RImg::RBitmap> bitmap = Result();
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(receiver.datas[0], bitmap.get());
  EXPECT_EQ(bitmap->GetWidth(), 1700);
  EXPECT_EQ(bitmap->GetHeight(), 900);
  ExpectColour(Pixel(*bitmap, 50, 50), kPaper, 255);
  ExpectColour(Pixel(*bitmap, 150, 150), kRed, 255);
  ExpectColour(Pixel(*bitmap, 849, 449), kRed, 255);
  ExpectColour(Pixel(*bitmap, 851, 451), kBlue, 255);
  ExpectColour(Pixel(*bitmap, 1598, 798), kBlue, 255);
  ExpectColour(Pixel(*bitmap, 1650, 850), kPaper, 255);
  const std::string png = TestEnv::ArtifactDir() + "/PanelExportWhole.png";
  ASSERT_TRUE(bitmap->SavePNG(RStringUtils::ToUTF16(png), 0, 0, nullptr));
  std::string size;
  ASSERT_TRUE(ImageProbe::RunTool("identify -format '%w x %h' " + ImageProbe::Quoted(png) +
                                  " > " + ImageProbe::Quoted(png + ".txt")));
  EXPECT_EQ(TestEnv::ReadBytes(png + ".txt"), "1700 x 900");
}

// Without its background the picture is transparent around the content.
TEST_F(PanelExportTest, AClearBackgroundLeavesAlphaZero) {
  Content(600, 400);
  StartPanelRenderJob(panel, 1.0f, 31, 32, &receiver, 0, false, false, nullptr, false);
  ASSERT_GT(Run(), 0);
  std::unique_ptr<RImg::RBitmap> bitmap = Result();
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(Pixel(*bitmap, 20, 20)[3], 0);
  ExpectColour(Pixel(*bitmap, 150, 150), kRed, 255);
}

// The limits: beyond the render buffer the picture shrinks silently to
// it; beyond two thirds of the free memory it shrinks with the message.
TEST_F(PanelExportTest, LargePicturesAreFittedToTheLimits) {
  Content(2800, 900);
  SetMaxRenderbufferSideOverride(1500);
  StartPanelRenderJob(panel, 1.0f, 31, 32, &receiver, 0, true, false, nullptr, false);
  ASSERT_GT(Run(), 0);
  std::unique_ptr<RImg::RBitmap> bitmap = Result();
  ASSERT_TRUE(bitmap);
  EXPECT_NEAR(bitmap->GetWidth(), 1500, 4);
  EXPECT_NEAR(bitmap->GetHeight(), std::round(1500 / 3000.0 * 1100), 4);
  EXPECT_FALSE(IsAlertShown());
  SetMaxRenderbufferSideOverride(0);

  // 3 MB free: 2,001,000 bytes allowed for 3000 x 1100 x 4.
  RDevice::SetFreeMemoryOverride(3000000);
  StartPanelRenderJob(panel, 1.0f, 31, 32, &receiver, 0, true, false, nullptr, false);
  ASSERT_GT(Run(), 0);
  ASSERT_TRUE(IsAlertShown());
  EXPECT_EQ(RStringUtils::ToUTF8(GetSharedAlert()->shown.message),
            "Not enough memory to make a raster image (3000 x 1100). Making a smaller image.\n\n"
            "Try exporting to SVG because it is better for larger images.\n");
  bitmap = Result();
  ASSERT_TRUE(bitmap);
  EXPECT_LE(double(bitmap->GetWidth()) * bitmap->GetHeight() * 4, 2001000.0 * 1.02);
  EXPECT_NEAR(double(bitmap->GetWidth()) / bitmap->GetHeight(), 3000.0 / 1100, 0.05);
  ExpectRestored();
}

// No memory at all: the job fails with its id and the panel is restored.
TEST_F(PanelExportTest, AJobThatCannotHaveItsBufferFails) {
  Content(600, 400);
  RDevice::SetFreeMemoryOverride(1);
  StartPanelRenderJob(panel, 1.0f, 31, 32, &receiver, 0, true, false, nullptr, false);
  ASSERT_GT(Run(), 0);
  ExpectRestored();
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(receiver.heard, std::vector<int>{32});
  EXPECT_EQ(Result(), nullptr);
}

// A panel with nothing in it (a map cleared while its save's preview was
// queued) fails quietly: no message about memory, the failure id, the panel
// restored.
TEST_F(PanelExportTest, AnEmptyPanelFailsWithoutAMessage) {
  StartPanelRenderJob(panel, 1.0f, 31, 32, &receiver, 0, true, false, nullptr, false);
  ASSERT_GT(Run(), 0);
  EXPECT_FALSE(IsAlertShown());
  ExpectRestored();
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(receiver.heard, std::vector<int>{32});
  EXPECT_EQ(Result(), nullptr);
}

// Steps are 200 ms apart and wait while a child moves.
TEST_F(PanelExportTest, StepsWaitForTheirSpacingAndForAnimations) {
  Content(1500, 700);
  StartPanelRenderJob(panel, 1.0f, 31, 32, &receiver, 0, true, false, nullptr, false);
  RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 250);
  ASSERT_FALSE(ExportPanelImage(panel));
  const float after = GetPanelExportProgress(panel);
  EXPECT_GT(after, 0);
  RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 150);
  EXPECT_FALSE(ExportPanelImage(panel));
  EXPECT_EQ(GetPanelExportProgress(panel), after);
  RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 60);
  EXPECT_FALSE(ExportPanelImage(panel));
  const float next = GetPanelExportProgress(panel);
  EXPECT_GT(next, after);
  // A child on its way somewhere holds the job.
  RGUIControl* moving = panel->GetChild(0);
  moving->SetRawTargetX(moving->iRelativeX + 500);
  RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 1000);
  EXPECT_FALSE(ExportPanelImage(panel));
  EXPECT_EQ(GetPanelExportProgress(panel), next);
  moving->ClearTargets();
  ASSERT_GT(Run(), 0);
  EXPECT_TRUE(Result());
}

// A patch that counts its draws.
class CountedPatch : public ColourPatch {
 public:
  using ColourPatch::ColourPatch;
  void Draw(RRectF& rect, float scale) override {
    ++draws;
    ColourPatch::Draw(rect, scale);
  }
  int draws = 0;
};

// A tile draws the children meeting it, not all content from the tile on:
// every patch of a tall column is drawn by the tile or two it meets, and
// the picture still shows each patch in its place.
TEST_F(PanelExportTest, ATileDrawsOnlyTheChildrenMeetingIt) {
  std::vector<CountedPatch*> patches;
  for (int i = 0; i < 40; ++i) {
    auto* patch = new CountedPatch(0, float(i) * 100, 300, 90, i % 2 ? kRed : kBlue);
    panel->AddChild(patch);
    patches.push_back(patch);
  }
  panel->Update();
  StartPanelRenderJob(panel, 1.0f, 31, 32, &receiver, 0, true, false, nullptr, false);
  ASSERT_GT(Run(), 4) << "several tiles down the column";
  std::unique_ptr<RImg::RBitmap> bitmap = Result();
  ASSERT_TRUE(bitmap);
  ASSERT_EQ(bitmap->GetHeight(), 4190);
  for (int i = 0; i < 40; ++i) {
    EXPECT_GE(patches[i]->draws, 1) << i;
    EXPECT_LE(patches[i]->draws, 2) << i;
    ExpectColour(Pixel(*bitmap, 250, 100 + i * 100 + 45), i % 2 ? kRed : kBlue, 255);
  }
}

}  // namespace
