/*
 * Checks that the renderer and the foundation layer reach the GUI toolkit through their hook
 * tables once these are installed. Values set on one side, such as DPI, screen rectangles, view
 * size and frame time, are read back on the other. Messages posted through the receiver hooks are
 * queued first and reach OnCommand when DeliverQueuedMessages runs. The state behind the hooks is
 * global, so the fixture puts the screen view back after each test.
 */
#include "gui/core/RGuiCoreSetup.h"

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "render/RDpiHooks.h"
#include "render/RGLCaps.h"
#include "foundation/RReceiverHooks.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpriteTextSingleline.h"

namespace {

class GuiCoreSetupTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // Taken after the base setup and restored before the base teardown, so the base class finds
    // the view as it left it.
    savedView = RGLCaps::GetScreenView();
  }
  void TearDown() override {
    RGLCaps::SetScreenView(savedView);
    GuiTest::TearDown();
  }
  RGLCaps::ScreenView savedView;
};

TEST_F(GuiCoreSetupTest, RendererScalesWithTheToolkitDpi) {
  SetDpi(300, 75);
  // 150 dpi is the neutral value: 40 * 300 / 150 = 80 across and 40 * 75 / 150 = 20 down.
  // Different values per axis reveal a hook that mixes them up.
  EXPECT_EQ(RDpiHooks::ScaleX(40), 80.0f);
  EXPECT_EQ(RDpiHooks::ScaleY(40), 20.0f);
  EXPECT_EQ(RDpiHooks::UnscaleY(20), 40.0f);
  // A second call installs the same functions.
  InstallGuiCoreHooks();
  EXPECT_EQ(RDpiHooks::ScaleX(40), 80.0f);
}

TEST_F(GuiCoreSetupTest, RendererSeesBothScreenRectangles) {
  SetScreenRect({0, 0, 400, 300});
  // Called for its effect: it records the current 400 x 300 as the saved rectangle, so it must run
  // before the screen changes to 1080 x 1920.
  GetSavedScreenRect(true);
  SetScreenRect({0, 0, 1080, 1920});
  const RDrawHooks::ScreenRects rects = RDrawHooks::GetScreenRects();
  EXPECT_EQ(rects.current, (RRectF{0, 0, 1080, 1920}));
  EXPECT_EQ(rects.saved, (RRectF{0, 0, 400, 300}));
}

TEST_F(GuiCoreSetupTest, ScreenStateRoundTripsThroughTheToolkit) {
  RScreenState offscreen;
  offscreen.screenRect = {0, 0, 64, 128};
  offscreen.viewportRect = {0, 0, 64, 128};
  // The view is 128 x 64 while the rectangles are 64 x 128, so a Set that derived the view size
  // from a rectangle would be caught.
  offscreen.viewWidth = 128;
  offscreen.viewHeight = 64;
  RScreenStateHooks::Set(offscreen);

  // The screen rectangle is the toolkit's; the viewport and the view size
  // stay with RGLCaps, written as one.
  EXPECT_EQ(GetScreenRect(), (RRectF{0, 0, 64, 128}));
  const RGLCaps::ScreenView view = RGLCaps::GetScreenView();
  // The width 128 is not stored as such after the viewport, yet Get must still return it below, so
  // it is rebuilt from what RGLCaps holds.
  EXPECT_EQ(view, (RGLCaps::ScreenView{{0, 0, 64, 128}, 64, 64, 32}));

  const RScreenState back = RScreenStateHooks::Get();
  EXPECT_EQ(back.screenRect, offscreen.screenRect);
  EXPECT_EQ(back.viewportRect, offscreen.viewportRect);
  EXPECT_EQ(back.viewWidth, 128.0f);
  EXPECT_EQ(back.viewHeight, 64.0f);

  // The screen rectangle can differ from the viewport (a scaled window).
  RScreenState restored = back;
  restored.screenRect = {0, 0, 600, 800};
  restored.viewportRect = {0, 0, 1200, 1600};
  restored.viewWidth = 1600;
  restored.viewHeight = 1200;
  RScreenStateHooks::Set(restored);
  EXPECT_EQ(GetScreenRect(), (RRectF{0, 0, 600, 800}));
  EXPECT_EQ(RScreenStateHooks::Get().viewportRect, (RRectF{0, 0, 1200, 1600}));
  EXPECT_EQ(RGLCaps::GetViewHeight(), 1200.0f);
}

TEST_F(GuiCoreSetupTest, RendererReachesLiveReceivers) {
  const void* gone = nullptr;
  {
    TestControl control;
    // Kept purely as an address to look up. After the inner block the control is destroyed and
    // must have left the register, and the pointer is never followed.
    gone = &control;
    EXPECT_TRUE(RReceiverHooks::IsRegistered(&control));
    EXPECT_TRUE(RReceiverHooks::IsRegistered(static_cast<RInput*>(&app)));
  }
  EXPECT_FALSE(RReceiverHooks::IsRegistered(gone));

  TestControl target;
  RReceiverHooks::PostMessageId(&target, 7);
  RReceiverHooks::PostMessageStr(&target, 8, u"text");
  // Posting only queues. The commands arrive here, in the order they were posted.
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(target.commands, (std::vector<int>{7, 8}));
}

// Answers typed queries and keeps what each posted message carried.
class ValueControl : public TestControl {
 public:
  bool GetBoolValue(int id) override { return id == 5; }
  std::u16string GetWStringValue(int id) override { return id == 5 ? u"five" : u""; }
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override {
    TestControl::OnCommand(id, sender, data1, data2);
    // Entry i of senders and data belongs to entry i of commands, which the base class fills in
    // the call above.
    senders.push_back(sender);
    data.push_back({data1, data2});
    return true;
  }
  std::vector<RGUIControl*> senders;
  std::vector<std::pair<void*, void*>> data;
};

TEST_F(GuiCoreSetupTest, LowerFoldersPostTypedMessagesAndAskValues) {
  ValueControl target;
  int payload = 0;
  RReceiverHooks::PostMessageInt(&target, 11, 42);
  RReceiverHooks::PostMessageStrInt(&target, 12, u"path", 73);
  // 5000000000 does not fit into 32 bits and -2 has a sign, so a narrowed or unsigned value would
  // show.
  RReceiverHooks::PostMessageInt64Pair(&target, 13, 5000000000LL, -2);
  RReceiverHooks::PostMessageData(&target, 14, &payload);
  RReceiverHooks::PostMessageInt(&target, 0, 1);  // id 0 is dropped
  RInput::DeliverQueuedMessages();
  // Stops the test if a message is missing, since the lines below index into data. Numbers arrive
  // as pointers to their value, a string in data1 with its number in data2, and PostMessageData
  // passes the caller's own pointer through.
  ASSERT_EQ(target.commands, (std::vector<int>{11, 12, 13, 14}));
  EXPECT_EQ(*static_cast<int32_t*>(target.data[0].first), 42);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(target.data[1].first)), u"path");
  EXPECT_EQ(*static_cast<int32_t*>(target.data[1].second), 73);
  EXPECT_EQ(*static_cast<int64_t*>(target.data[2].first), 5000000000LL);
  EXPECT_EQ(*static_cast<int64_t*>(target.data[2].second), -2);
  EXPECT_EQ(target.data[3].first, &payload);
  EXPECT_EQ(target.senders[3], nullptr);

  EXPECT_TRUE(RReceiverHooks::GetBoolValue(&target, 5));
  EXPECT_FALSE(RReceiverHooks::GetBoolValue(&target, 6));
  EXPECT_EQ(RReceiverHooks::GetWStringValue(&target, 5), u"five");
  EXPECT_TRUE(RReceiverHooks::IsAppStarted());
  RInput* gone = nullptr;
  {
    ValueControl temporary;
    gone = &temporary;
  }
  // A receiver that no longer exists, or null, is answered with false or an empty string instead
  // of being called.
  EXPECT_FALSE(RReceiverHooks::GetBoolValue(gone, 5));
  EXPECT_EQ(RReceiverHooks::GetWStringValue(gone, 5), u"");
  EXPECT_FALSE(RReceiverHooks::GetBoolValue(nullptr, 5));
}

TEST_F(GuiCoreSetupTest, AnimationActivityMarksTheToolkitActivity) {
  // The activity is stamped with the frame time, so setting that first makes the expected value
  // exact.
  RAppClock::SetFrameTime(123456);
  RDrawHooks::NoteAnimationActivity();
  EXPECT_EQ(RInput::GetLastActivity(), 123456);
}

}  // namespace
