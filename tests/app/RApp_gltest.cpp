// The application object in the fixture's context: start-up and its
// housekeeping, the asset groups loaded one per frame behind the loading
// screen, input during loading, and the per-frame panel snapshot step.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "app/RApp.h"
#include "app/RAppView.h"
#include "app/RGUIProcessDialog.h"
#include "app/RGUIProcessSlideIn.h"
#include "app/RMain.h"
#include "app/RScreen.h"
#include "app/VevoMapView.h"
#include "foundation/RAppClock.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RProcessInterface.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RInput.h"
#include "gui/core/RPanelSnapshots.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUILoadingScreen.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGUITabBar.h"
#include "gui/widgets/RGuiWidgetsSetup.h"
#include "library/RGUIFileListManager.h"
#include "library/RGUILocalFileList.h"
#include "render/RAnimation.h"
#include "render/RBitmap.h"
#include "render/RFrameDamage.h"
#include "render/RFont.h"
#include "render/RGLHeaders.h"
#include "render/RSprite.h"
#include "support/GLHarness.h"

namespace fs = std::filesystem;

namespace {

std::atomic<int64_t> g_now{0};
// How far the clock moves on each reading: the time the work between two
// readings takes.
std::atomic<int64_t> g_stepPerRead{0};
int64_t FakeClock() { return g_now.fetch_add(g_stepPerRead.load()) + g_stepPerRead.load(); }

// The fixture's window is 256 pixels square.
constexpr int kWidth = 256;
constexpr int kHeight = 256;

std::string DataFolder() { return RStringUtils::ToUTF8(RFile::GetAppDataFolder()); }

void WriteFile(const std::string& path, int64_t ageSeconds = 0) {
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_TRUE(RFile::WriteFileData(RStringUtils::ToUTF16(path), "x", 1));
  if (ageSeconds == 0) return;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = time(nullptr) - ageSeconds;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A root view that records the input records that reach it.
class RecordingView : public RAppView {
 public:
  RecordingView() : RAppView(true) {}
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override {
    messages.push_back(event->uMessage);
    return RAppView::HandleInput(rect, scale, event, fromParent);
  }
  std::vector<uint32_t> messages;
};

// A root view that draws one sprite over the others once it is given one.
class SpriteView : public RAppView {
 public:
  SpriteView() : RAppView(true) {}
  void Draw(RRectF& rect, float scale) override {
    RAppView::Draw(rect, scale);
    if (sprite) sprite->Draw(rect, scale);
  }
  RSprite* sprite = nullptr;
};

// The groups queued behind the loading screen, in order: the start-up's
// font previews and then the application's, less those loaded on first
// draw.
std::vector<std::u16string> QueuedOrder() {
  std::vector<std::u16string> order;
  const auto& later = RApp::GetGroupsLoadedOnFirstDraw();
  std::vector<std::u16string> all = {u"Fonts/FNT/Previews"};
  for (const std::u16string& g : RApp::GetQueuedStartUpGroups()) all.push_back(g);
  for (const std::u16string& g : all) {
    if (std::find(later.begin(), later.end(), g) == later.end()) order.push_back(g);
  }
  return order;
}

class RAppGlTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    InstallGuiCoreHooks();
    InstallGuiWidgets();
    ClearGuiRegistriesAtStart();
    Main_ResetState();
    Main_SetClockFunction(&FakeClock);
    // The injected clock starts where the program's would.
    g_now.store(MonotonicMilliseconds());
    RAppClock::SetFrameTime(0);
    RInput::MarkActivity();
  }
  void TearDown() override {
    g_stepPerRead.store(0);
    if (RApp::Get()) Main_OnShutdown();
    Main_SetClockFunction(nullptr);
    ShutdownScreen();
    Main_ResetState();
    ClearGuiRegistriesAtStart();
    GLHarness::TearDown();
  }
  VevoMapApp* StartApp() {
    auto* app = new VevoMapApp();
    EXPECT_TRUE(Main_OnResize(kWidth, kHeight));
    return app;
  }
  // One frame with an update (the clock moves past the frame interval).
  static void Frame() {
    g_now.fetch_add(70);
    Main_OnTick();
  }
  // One tick after the clock moved by ms; whether it drew.
  static bool TickAfter(int64_t ms) {
    g_now.fetch_add(ms);
    Main_OnTick();
    return Main_GetLastDrawTime() == g_now.load();
  }
  // A left click through the input ring.
  static void Click(float x, float y) {
    RInputEvent press;
    press.uMessage = 513;
    press.bHasPosition = true;
    press.fX = x;
    press.fY = y;
    RInputEvent release = press;
    release.uMessage = 514;
    ASSERT_TRUE(RInput::PushInputEvent(press));
    ASSERT_TRUE(RInput::PushInputEvent(release));
  }
  // Ticks every 100 ms until half a second passes without a drawn frame
  // (sooner than any safety frame), then checks that the window shows what
  // a fresh frame draws: no change went unmarked while frames were skipped.
  // Whether the window came to rest: ticks every 100 ms until five in a row
  // draw nothing, within 300 ticks of the injected clock.
  static bool TickUntilStill() {
    int quietTicks = 0;
    for (int i = 0; i < 300 && quietTicks < 5; ++i) {
      quietTicks = TickAfter(100) ? 0 : quietTicks + 1;
    }
    return quietTicks == 5;
  }
  void ExpectSettledPictureIsCurrent(const std::string& name) {
    ASSERT_TRUE(TickUntilStill()) << name << ": still drawing";
    const std::vector<uint8_t> shown = ReadFrame();
    SavePng(name, shown.data(), kWidth, kHeight, 4);
    RFrameDamage::Mark();
    ASSERT_TRUE(TickAfter(100));
    EXPECT_TRUE(ReadFrame() == shown) << name;
  }
  static std::vector<uint8_t> ReadFrame() {
    std::vector<uint8_t> rows(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    std::vector<uint8_t> flipped(rows.size());
    const size_t stride = static_cast<size_t>(kWidth) * 4;
    for (int y = 0; y < kHeight; ++y) {
      std::copy_n(rows.data() + (kHeight - 1 - y) * stride, stride, flipped.data() + y * stride);
    }
    return flipped;
  }
  static const uint8_t* Pixel(const std::vector<uint8_t>& frame, int x, int y) {
    return &frame[(static_cast<size_t>(y) * kWidth + x) * 4];
  }
  // The last x of the white progress line on its row, -1 when none.
  static int ProgressEnd(const std::vector<uint8_t>& frame, const RGUILoadingScreen& screen) {
    if (screen.pathTrack.GetPoints().empty()) return -1;
    const int y = static_cast<int>(screen.pathTrack.GetPoints()[0].y + screen.iRelativeY);
    int end = -1;
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = Pixel(frame, x, y);
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) end = x;
    }
    return end;
  }
};

TEST_F(RAppGlTest, LoadsOneAssetGroupPerFrameBehindTheLoadingScreenWhenEachFillsAFrame) {
  VevoMapApp* app = StartApp();
  // Each group takes longer than a frame.
  g_stepPerRead.store(20);
  ASSERT_TRUE(app->IsAppStarted());
  ASSERT_NE(app->GetView(), nullptr);
  auto* view = new RecordingView();
  view->Attach(nullptr, app, false);

  const std::vector<std::u16string> order = QueuedOrder();
  ASSERT_EQ(order.size(), 19u);
  EXPECT_EQ(app->GetQueuedGroups(), order);
  EXPECT_EQ(app->GetLoadTotal(), 19);
  RGUILoadingScreen* screen = app->GetLoadingScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->bVisible);

  // Frame 1 only shows the screen, at 1 %; a click reaches no view.
  const size_t loadedBefore = RAnimation::GetLoadedGroups().size();
  RInputEvent press;
  press.uMessage = 513;
  press.bHasPosition = true;
  press.fX = 200;
  press.fY = 150;
  RInputEvent release = press;
  release.uMessage = 514;
  ASSERT_TRUE(RInput::PushInputEvent(press));
  ASSERT_TRUE(RInput::PushInputEvent(release));
  Frame();
  EXPECT_EQ(RAnimation::GetLoadedGroups().size(), loadedBefore);
  EXPECT_FLOAT_EQ(screen->GetProgress(), 1);
  EXPECT_TRUE(view->messages.empty());
  std::vector<uint8_t> frame = ReadFrame();
  SavePng("progress_1", frame.data(), kWidth, kHeight, 4);
  const int startX = ProgressEnd(frame, *screen);
  EXPECT_GT(startX, 0);

  // Each later frame loads exactly the next group. Each frame's time is
  // printed for a person to read (never checked).
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(RStringUtils::ToUTF8(order[i]));
    const auto begin = std::chrono::steady_clock::now();
    Frame();
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin);
    std::printf("load frame %-28s %8.2f ms\n", RStringUtils::ToUTF8(order[i]).c_str(), ms.count());
    ASSERT_EQ(RAnimation::GetLoadedGroups().size(), loadedBefore + i + 1);
    EXPECT_EQ(RAnimation::GetLoadedGroups().back(), order[i]);
    if (i == 9) {
      // 10 of 19 loaded: the next frame draws 53 % (1 + 1000 / 19).
      const auto next = std::chrono::steady_clock::now();
      Frame();
      std::printf("load frame %-28s %8.2f ms\n", RStringUtils::ToUTF8(order[10]).c_str(),
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - next).count());
      ASSERT_EQ(RAnimation::GetLoadedGroups().size(), loadedBefore + 11);
      EXPECT_EQ(RAnimation::GetLoadedGroups().back(), order[10]);
      ++i;
    }
    if (i == 10) {
      EXPECT_FLOAT_EQ(screen->GetProgress(), 53);
      frame = ReadFrame();
      SavePng("progress_53", frame.data(), kWidth, kHeight, 4);
      // 52 % of the track further than at 1 %.
      const auto& track = screen->pathTrack.GetPoints();
      EXPECT_NEAR(ProgressEnd(frame, *screen) - startX, (track[1].x - track[0].x) * 0.52f, 4);
    }
  }
  // The last group hid the screen; the next frames draw the root view,
  // whose background fades in until the window is still.
  EXPECT_FALSE(app->IsLoadingAssets());
  EXPECT_FALSE(screen->bVisible);
  g_stepPerRead.store(0);
  ASSERT_TRUE(TickUntilStill());
  frame = ReadFrame();
  SavePng("root_view", frame.data(), kWidth, kHeight, 4);
  // Beside the empty library's centred "New Map", right of the drive tabs
  // (this small screen has them down the left side).
  RGUIFileListManager* library = app->GetView()->library;
  const RRectF tabs = library->GetTabBar()->GetScreenRect(true, false);
  auto* local = dynamic_cast<RGUILocalFileList*>(library->GetCurrentPage());
  ASSERT_NE(local, nullptr);
  const RRectF newMap = local->GetNewMapButton()->GetScreenRect(true, false);
  ASSERT_GT(newMap.left - tabs.right, 2);
  const uint8_t* centre = Pixel(frame, int((tabs.right + newMap.left) / 2), kHeight / 2);
  EXPECT_EQ(centre[0], 10);  // skin colour 2 of the Night skin
  EXPECT_EQ(centre[1], 10);
  EXPECT_EQ(centre[2], 10);
  EXPECT_TRUE(view->messages.empty());

  // Now a click reaches the views.
  ASSERT_TRUE(RInput::PushInputEvent(press));
  ASSERT_TRUE(RInput::PushInputEvent(release));
  Frame();
  EXPECT_EQ(view->messages, (std::vector<uint32_t>{513, 514}));
  delete view;
}

TEST_F(RAppGlTest, ALoadingFrameLoadsTheGroupsItsTimeHolds) {
  struct Case {
    int64_t msPerRead;
    size_t groupsInSecondFrame;
  };
  // Groups that take no time all load in the first loading frame; at 5 ms
  // a group, after the fourth the frame is past its 16 ms.
  const Case cases[] = {{0, 19}, {5, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msPerRead);
    VevoMapApp* app = StartApp();
    const size_t loadedBefore = RAnimation::GetLoadedGroups().size();
    g_stepPerRead.store(c.msPerRead);
    Frame();  // the loading screen alone
    EXPECT_EQ(RAnimation::GetLoadedGroups().size(), loadedBefore);
    Frame();
    const std::vector<std::u16string>& loaded = RAnimation::GetLoadedGroups();
    ASSERT_EQ(loaded.size(), loadedBefore + c.groupsInSecondFrame);
    // In the queue's order.
    std::vector<std::u16string> order = QueuedOrder();
    order.resize(c.groupsInSecondFrame);
    EXPECT_EQ(std::vector<std::u16string>(loaded.begin() + loadedBefore, loaded.end()), order);
    EXPECT_EQ(app->IsLoadingAssets(), c.groupsInSecondFrame < 19);
    g_stepPerRead.store(0);
    Main_OnShutdown();
    ShutdownScreen();
    Main_ResetState();
    ClearGuiRegistriesAtStart();
  }
}

TEST_F(RAppGlTest, GroupsTheHomeScreenNeverDrawsLoadInTheFrameThatFirstDrawsThem) {
  VevoMapApp* app = StartApp();
  for (int i = 0; i < 100 && app->IsLoadingAssets(); ++i) Frame();
  ASSERT_FALSE(app->IsLoadingAssets());
  auto* view = new SpriteView();
  view->Attach(nullptr, app, false);
  // Those with pictures in the pack (its themes and shapes are pending).
  const std::u16string names[] = {u"Fonts/FNT/Previews", u"GUI/ColorPicker", u"Icons/Lang/black",
                                  u"Icons/Lang/white", u"ZeraVur"};
  const auto& later = RApp::GetGroupsLoadedOnFirstDraw();
  int drawn = 0;
  for (const std::u16string& name : names) {
    SCOPED_TRACE(RStringUtils::ToUTF8(name));
    EXPECT_NE(std::find(later.begin(), later.end(), name), later.end());
    RAnimationGroup* group = RAnimation::FindAnimation(name);
    ASSERT_NE(group, nullptr);
    ASSERT_FALSE(group->sequences.empty());
    EXPECT_FALSE(group->loaded);
    const RAnimationSequence& image = group->sequences.begin()->second;
    EXPECT_EQ(image.textureId, kNoTexture);
    for (int i = 0; i < 5; ++i) Frame();
    const std::vector<uint8_t> before = ReadFrame();

    RSprite sprite;
    sprite.SetFade(false);
    sprite.SetAnimationGroup(name);
    sprite.SetAnimation(image.name);
    sprite.SetPosition(0, 0);
    sprite.SetSize(kWidth, kHeight);
    view->sprite = &sprite;
    RFrameDamage::Mark();
    Frame();
    const std::vector<uint8_t> after = ReadFrame();
    view->sprite = nullptr;
    SavePng("first_draw_" + std::to_string(drawn++), after.data(), kWidth, kHeight, 4);
    EXPECT_TRUE(group->loaded);
    EXPECT_NE(image.textureId, kNoTexture);
    // The very frame shows the image.
    int changed = 0;
    for (size_t i = 0; i < after.size(); i += 4) {
      if (after[i] != before[i] || after[i + 1] != before[i + 1] || after[i + 2] != before[i + 2]) {
        ++changed;
      }
    }
    EXPECT_GT(changed, 1000);
  }
  EXPECT_EQ(drawn, 5);
  delete view;
}

// A progress strip lies over every view: its steps (the bar moving with
// its job, the knob of a job without a measure) ask for frames of their
// own, but leave the views' picture under it as it was, so a map under
// the strip of a long copy is copied from the last frame, not drawn again.
TEST_F(RAppGlTest, AProgressStripsStepsLeaveTheViewsUnderItUnchanged) {
  VevoMapApp* app = StartApp();
  for (int i = 0; i < 100 && app->IsLoadingAssets(); ++i) Frame();
  ASSERT_FALSE(app->IsLoadingAssets());
  auto* strip = new RGUIProcessSlideIn(0, false, false, 1, 2, 3, nullptr, true);
  strip->Show(0, false);
  const RProcessInterface::Key key = strip->GetJobKey();
  struct StepCase {
    const char* name;
    std::function<void(int)> step;
  };
  const StepCase cases[] = {
      {"progress", [&](int i) { RProcessInterface::SetProgress(key, 10 + 5 * i); }},
      {"no measure", [&](int) { RProcessInterface::SetIndeterminate(key, true); }},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 5; ++i) Frame();
    for (int i = 0; i < 8; ++i) {
      // The frame draws the step before; what the next update marks is
      // the step's.
      Frame();
      RFrameDamage::TakeLayerChange();
      c.step(i);
      g_now.fetch_add(70);
      app->Update();
      EXPECT_FALSE(RFrameDamage::TakeLayerChange()) << "step " << i;
    }
  }
  EXPECT_GT(strip->pBar->fVal, 10);
  strip->Dismiss();
  DeleteQueuedControls();
}

TEST_F(RAppGlTest, AJobDialogsTicksLeaveTheViewsUnderItUnchanged) {
  VevoMapApp* app = StartApp();
  for (int i = 0; i < 100 && app->IsLoadingAssets(); ++i) Frame();
  ASSERT_FALSE(app->IsLoadingAssets());
  auto* dialog = new RGUIProcessDialog(false, 1, 2, 3, nullptr, true);
  const RProcessInterface::Key key = dialog->GetJobKey();
  for (int i = 0; i < 5; ++i) Frame();
  for (int i = 0; i < 8; ++i) {
    Frame();
    RFrameDamage::TakeLayerChange();
    RProcessInterface::SetProgress(key, 10 + 5 * i);
    RProcessInterface::SetMessage(key, u"step " + RStringUtils::ToUTF16(std::to_string(i)));
    g_now.fetch_add(70);
    app->Update();
    EXPECT_TRUE(RFrameDamage::IsMarked()) << "step " << i;
    EXPECT_FALSE(RFrameDamage::TakeLayerChange()) << "step " << i;
  }
  EXPECT_GT(dialog->pBar->fVal, 10);
  dialog->Dismiss();
  DeleteQueuedControls();
}

TEST_F(RAppGlTest, ControlsNoViewHoldsGoWithoutChangingTheViewsUnderThem) {
  VevoMapApp* app = StartApp();
  for (int i = 0; i < 100 && app->IsLoadingAssets(); ++i) Frame();
  ASSERT_FALSE(app->IsLoadingAssets());
  VevoMapView* view = app->GetView();
  ASSERT_NE(view, nullptr);
  struct Case {
    const char* name;
    std::function<RGUIControl*()> make;
    bool changesTheViews;
  };
  const Case cases[] = {
      {"a dialog of the top layer",
       [] {
         auto* dialog = new RGUIPanel(false);
         AddToTopLayer(dialog);
         ProcessTopLayerQueue();
         return dialog;
       }},
      {"a part whose owner went", [] { return new RGUIPanel(false); }},
      {"a view's own child",
       [view] {
         auto* child = new RGUIPanel(false);
         view->AddChild(child);
         return child;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIControl* control = c.make();
    for (int i = 0; i < 3; ++i) Frame();
    RFrameDamage::Take(g_now.load());
    RFrameDamage::TakeLayerChange();
    control->DeleteLater();
    DeleteQueuedControls();
    EXPECT_TRUE(RFrameDamage::IsMarked()) << "the frame after it draws";
    EXPECT_EQ(RFrameDamage::TakeLayerChange(), c.changesTheViews);
    for (int step = 0; step < 4 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
  }
}

TEST_F(RAppGlTest, TheHomeScreenMakesTexturesOnlyForTheImagesItDraws) {
  VevoMapApp* app = StartApp();
  for (int i = 0; i < 100 && app->IsLoadingAssets(); ++i) Frame();
  ASSERT_FALSE(app->IsLoadingAssets());
  for (int i = 0; i < 3; ++i) Frame();
  int images = 0;
  int made = 0;
  auto count = [&] {
    images = made = 0;
    for (const auto& [name, group] : RAnimation::GetGroups()) {
      if (!group.loaded) continue;
      for (const auto& [sequenceName, sequence] : group.sequences) {
        ++images;
        made += sequence.textureId != kNoTexture;
      }
    }
  };
  count();
  // On a busy machine the home screen's first drawn frame can come a few
  // frames later (what it shows waits for worker threads); only a failure
  // reaches the bound.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (made == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Frame();
    count();
  }
  for (const auto& [name, group] : RAnimation::GetGroups()) {
    if (!group.loaded) continue;
    for (const auto& [sequenceName, sequence] : group.sequences) {
      EXPECT_TRUE(RAnimation::HasTextureForDraw(&sequence))
          << RStringUtils::ToUTF8(sequence.assetPath);
    }
  }
  // The start-up groups hold some three hundred images; the home screen
  // draws a dozen.
  EXPECT_GT(images, 200);
  EXPECT_GT(made, 0);
  EXPECT_LT(made, 40);
  // The loading screen's glowing icon went with the loading screen; it
  // comes back when that shows again.
  const RAnimationSequence* glow = RAnimation::FindSequence(u"App", u"ZozuVedOdodGlowing");
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->textureId, kNoTexture);
  EXPECT_TRUE(RAnimation::HasTextureForDraw(glow));
}

TEST_F(RAppGlTest, AnIdleProgramDrawsOnlySafetyFramesAndShowsEachChangeAtOnce) {
  VevoMapApp* app = StartApp();
  const std::u16string previousSkin = RGUIColorManager::GetInstance().GetCurrentSkin().name;
  // Every loading frame draws: each shows its progress and loads a group.
  for (int i = 0; i < 100 && app->IsLoadingAssets(); ++i) ASSERT_TRUE(TickAfter(70));
  ASSERT_FALSE(app->IsLoadingAssets());

  // The root view fades in, then the program goes quiet: over 30 s of
  // 100 ms ticks only the safety frames draw, once a second for three quiet
  // seconds after the last change, and none after. The ticks do not wait
  // for the program's threads: on a loaded machine a result of theirs (a
  // change that shows, so a marked frame) may come seconds later on this
  // clock. The quiet 30 s then count from it; the bound only catches a
  // program that never goes quiet.
  std::vector<int64_t> drawnAt;
  std::vector<int64_t> markedAt;
  const int64_t start = g_now.load();
  int64_t lastMarked = 0;
  for (int i = 0; i < 300 || g_now.load() - start < lastMarked + 30000; ++i) {
    ASSERT_LT(i, 1200) << "still marking frames at " << g_now.load() - start << " ms";
    if (!TickAfter(100)) continue;
    drawnAt.push_back(g_now.load() - start);
    if (Main_GetLastMarkedDrawTime() == g_now.load()) {
      markedAt.push_back(drawnAt.back());
      lastMarked = drawnAt.back();
    }
  }
  ASSERT_FALSE(drawnAt.empty());
  std::string times;
  for (int64_t t : drawnAt) {
    const bool marked = std::find(markedAt.begin(), markedAt.end(), t) != markedAt.end();
    times += std::to_string(t) + (marked ? "m " : " ");
  }
  SCOPED_TRACE("drawn at (m: marked) " + times);
  // A late result (with the fade it may start) is a rare event, not a
  // pulse: at most two runs of marked frames after the first five seconds.
  int lateRuns = 0;
  for (size_t i = 0; i < markedAt.size(); ++i) {
    if (markedAt[i] > 5000 && (i == 0 || markedAt[i] - markedAt[i - 1] > 1000)) ++lateRuns;
  }
  EXPECT_LE(lateRuns, 2);
  std::vector<int64_t> quiet;
  for (int64_t t : drawnAt) {
    if (t > std::max<int64_t>(5000, lastMarked + 5000)) quiet.push_back(t);
  }
  for (size_t i = 1; i < quiet.size(); ++i) {
    EXPECT_GE(quiet[i] - quiet[i - 1], 1000);
  }
  // The fade ends within a few seconds of the last change: then nothing
  // draws.
  EXPECT_LT(drawnAt.back(), std::max<int64_t>(10000, lastMarked + 5000))
      << "a frame drawn while quiet";
  ExpectSettledPictureIsCurrent("idle_night");

  // Each source is drawn by the next tick.
  struct Source {
    const char* name;
    std::function<void()> act;
  };
  RInputEvent move;
  move.uMessage = 512;
  move.bHasPosition = true;
  move.fX = 20;
  move.fY = 200;
  const std::vector<Source> sources = {
      {"pointer move", [&] { ASSERT_TRUE(RInput::PushInputEvent(move)); }},
      {"posted message", [&] { RInput::PostMessageId(app, 999); }},
      {"resize", [] { ASSERT_TRUE(Main_OnResize(kWidth, kHeight)); }},
      {"view laid out anew", [&] { app->InvalidateView(); }},
  };
  for (const Source& source : sources) {
    SCOPED_TRACE(source.name);
    EXPECT_FALSE(TickAfter(100));
    source.act();
    EXPECT_TRUE(TickAfter(100));
  }

  // A menu opens and closes with its animations; once each settles the
  // window shows its last state, in both skins.
  for (const char* skin : {"Night", "Day"}) {
    SCOPED_TRACE(skin);
    const std::string name(skin[0] == 'N' ? "night" : "day");
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(RStringUtils::ToUTF16(skin)));
    app->GetView()->ApplySkin();
    EXPECT_TRUE(TickAfter(100));
    ExpectSettledPictureIsCurrent("home_" + name);
    Click(228, 22);  // the menu button of the app bar
    EXPECT_TRUE(TickAfter(100));
    ExpectSettledPictureIsCurrent("menu_" + name);
    Click(20, 240);
    EXPECT_TRUE(TickAfter(100));
    ExpectSettledPictureIsCurrent("closed_" + name);
  }
  RGUIColorManager::GetInstance().SetSkin(previousSkin);
}

TEST_F(RAppGlTest, StartUpAndShutDownTidyTheDataFolder) {
  const std::string data = DataFolder();
  const std::string sharing = RStringUtils::ToUTF8(RFile::GetDocumentsAppFolder()) + "/PublicSharing";
  fs::remove_all(data + "/.TEMP");
  WriteFile(data + "/.Clipboard/node.xml");
  WriteFile(data + "/TEMP/Sharing/old.png", 2 * 86400);
  WriteFile(data + "/TEMP/Sharing/sub/old.png", 2 * 86400);
  WriteFile(data + "/TEMP/Sharing/new.png", 3600);
  WriteFile(data + "/TEMP/Audio/take.wav");
  WriteFile(data + "/TEMP/Importing/a.xml");
  WriteFile(data + "/TEMP/Exporting/b.xml");
  WriteFile(data + "/Archive/old.nodl");
  WriteFile(data + "/.Archive/kept.nodl");
  WriteFile(sharing + "/mine.txt");

  StartApp();
  EXPECT_FALSE(fs::exists(data + "/.Clipboard"));
  EXPECT_FALSE(fs::exists(data + "/TEMP"));
  EXPECT_FALSE(fs::exists(data + "/.TEMP/Sharing/old.png"));
  EXPECT_FALSE(fs::exists(data + "/.TEMP/Sharing/sub/old.png"));
  EXPECT_TRUE(fs::exists(data + "/.TEMP/Sharing/new.png"));
  EXPECT_FALSE(fs::exists(data + "/.TEMP/Audio"));
  // Never renamed over an existing folder.
  EXPECT_TRUE(fs::exists(data + "/Archive/old.nodl"));
  EXPECT_TRUE(fs::exists(data + "/.Archive/kept.nodl"));
  EXPECT_FALSE(fs::exists(data + "/.Archive/old.nodl"));
  // The user's own file in the sharing folder stays.
  EXPECT_TRUE(fs::exists(sharing + "/mine.txt"));
  EXPECT_TRUE(fs::exists(data + "/Schema/ColorSchemaList.xml"));
  // The default family's four faces were loaded at start-up.
  EXPECT_TRUE(RFont::AreAllFacesLoaded(u"LiberationSans"));
  EXPECT_TRUE(RFont::AreAllFacesLoaded(u"FNT/LiberationSans"));
  EXPECT_FALSE(RFont::AreAllFacesLoaded(u"NoSuchFamily"));

  Main_OnShutdown();
  EXPECT_FALSE(fs::exists(data + "/.TEMP/Importing"));
  EXPECT_FALSE(fs::exists(data + "/.TEMP/Exporting"));
  EXPECT_TRUE(fs::exists(data + "/.TEMP/Sharing/new.png"));
  fs::remove_all(data + "/Archive");
  fs::remove_all(data + "/.Archive");
}

TEST_F(RAppGlTest, TempIsNeverRenamedOverAnExistingOne) {
  const std::string data = DataFolder();
  fs::remove_all(data + "/TEMP");
  WriteFile(data + "/.TEMP/Sharing/kept.png");
  WriteFile(data + "/TEMP/stale.txt");
  StartApp();
  EXPECT_TRUE(fs::exists(data + "/TEMP/stale.txt"));
  EXPECT_TRUE(fs::exists(data + "/.TEMP/Sharing/kept.png"));
  EXPECT_FALSE(fs::exists(data + "/.TEMP/stale.txt"));
  fs::remove_all(data + "/TEMP");
}

class SnapshotPanels : public RAppGlTest {
 protected:
  void SetUp() override {
    RAppGlTest::SetUp();
    app = new TestApp();
    RDevice::SetMainThreadId(RDevice::GetCurrentThreadId());
    RAppClock::SetFrameTime(0);
    RInput::MarkActivity();
    RAppClock::SetFrameTime(100000);
  }
  void TearDown() override {
    for (RGUIPanel* p : panels) delete p;
    // A panel's bars go a step after the panel.
    for (int step = 0; step < 4 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
    delete app;
    RAppGlTest::TearDown();
  }
  RGUIPanel* Request(int64_t delayMs) {
    auto* panel = new RGUIPanel(false);
    panel->SetSize(40, 30);
    panel->RequestSnapshot(1, delayMs);
    panel->Update();
    panel->bNeedsLayout = false;
    Draw(panel);
    panels.push_back(panel);
    return panel;
  }
  // Laid out and drawn, asking for nothing.
  RGUIPanel* Shown() {
    auto* panel = new RGUIPanel(false);
    panel->SetSize(40, 30);
    panel->Update();
    panel->bNeedsLayout = false;
    Draw(panel);
    panels.push_back(panel);
    return panel;
  }
  // On screen, as a frame draws it.
  static void Draw(RGUIPanel* panel) {
    RRectF rect{0, 0, 30, 40};
    panel->Draw(rect, 1.0f);
  }
  static void Advance(int64_t ms) { RAppClock::SetFrameTime(RAppClock::GetFrameTime() + ms); }
  // The per-frame step as a drawn frame runs it; whether it asked for the
  // next frame.
  bool StepAsksForNextFrame() {
    RFrameDamage::Reset();
    RFrameDamage::BeginDraw();
    app->ProcessPanelSnapshots();
    RFrameDamage::EndDraw();
    return RFrameDamage::Take(RAppClock::GetFrameTime());
  }
  TestApp* app = nullptr;
  std::vector<RGUIPanel*> panels;
};

TEST_F(SnapshotPanels, AtMostThreeStepsPerCallAndWaitersAreGivenUpAfterSevenSeconds) {
  if (ContextFeatureLevel() < 2.9f) GTEST_SKIP() << "snapshots need OpenGL 3";
  // The step waits 200 ms after the last activity (a press, a slide).
  for (int i = 0; i < 5; ++i) Request(0);
  RInput::MarkActivity();
  ASSERT_EQ(GetPendingSnapshotCount(), 5);
  // Waiting entries ask for no frame: the loop's idle ticks come back to
  // them.
  const auto stepInFrame = [this] {
    RFrameDamage::Reset();
    RFrameDamage::BeginDraw();
    const bool any = app->ProcessPanelSnapshots();
    RFrameDamage::EndDraw();
    return any;
  };
  EXPECT_FALSE(stepInFrame());
  EXPECT_FALSE(RFrameDamage::Take(RAppClock::GetFrameTime() + 10000));
  Advance(201);
  EXPECT_TRUE(app->ProcessPanelSnapshots());
  EXPECT_EQ(GetPendingSnapshotCount(), 2);
  EXPECT_TRUE(app->ProcessPanelSnapshots());
  EXPECT_EQ(GetPendingSnapshotCount(), 0);
  for (RGUIPanel* p : panels) EXPECT_TRUE(p->IsSnapshotShown());
  EXPECT_FALSE(stepInFrame());
  EXPECT_FALSE(RFrameDamage::Take(0));

  // A hidden panel's snapshot is dropped.
  RGUIPanel* hidden = Request(0);
  hidden->bVisible = false;
  Advance(201);
  EXPECT_TRUE(app->ProcessPanelSnapshots());
  EXPECT_FALSE(hidden->IsSnapshotPending());
  EXPECT_FALSE(hidden->IsSnapshotShown());
  EXPECT_EQ(GetPendingSnapshotCount(), 0);

  // One whose layout its owner's pass did (a node's title box, never
  // ticked itself) is laid out by the step and pictured, asking for no
  // frame.
  RGUIPanel* unlaid = Request(0);
  unlaid->bNeedsLayout = true;
  Advance(201);
  EXPECT_FALSE(StepAsksForNextFrame());
  EXPECT_FALSE(unlaid->bNeedsLayout);
  EXPECT_TRUE(unlaid->IsSnapshotShown());
  EXPECT_EQ(GetPendingSnapshotCount(), 0);

  // A busy one (the user goes on) waits, then is given up 7000 ms after
  // its request.
  const int64_t requested = RAppClock::GetFrameTime();
  RGUIPanel* busy = Request(0);
  RAppClock::SetFrameTime(requested + 6999);
  RInput::MarkActivity();
  EXPECT_FALSE(app->ProcessPanelSnapshots());
  EXPECT_TRUE(busy->IsSnapshotPending());
  RAppClock::SetFrameTime(requested + 7000);
  RInput::MarkActivity();
  app->ProcessPanelSnapshots();
  EXPECT_FALSE(busy->IsSnapshotPending());
  EXPECT_EQ(GetPendingSnapshotCount(), 0);
  // It asks again when it is next drawn on screen.
  RFrameDamage::BeginDraw();
  Draw(busy);
  RFrameDamage::EndDraw();
  EXPECT_TRUE(busy->IsSnapshotPending());
  Advance(201);
  EXPECT_TRUE(app->ProcessPanelSnapshots());
  EXPECT_TRUE(busy->IsSnapshotShown());

  // The request's delay holds a snapshot back.
  RGUIPanel* later = Request(500);
  Advance(499);
  EXPECT_FALSE(app->ProcessPanelSnapshots());
  EXPECT_FALSE(later->IsSnapshotShown());
  Advance(1);
  EXPECT_TRUE(app->ProcessPanelSnapshots());
  EXPECT_TRUE(later->IsSnapshotShown());
}

TEST_F(SnapshotPanels, TheLoopsUpdatesMakeTheQueuedPicturesAndAskForNoFrame) {
  if (ContextFeatureLevel() < 2.9f) GTEST_SKIP() << "snapshots need OpenGL 3";
  // Thirty drawn titles ask (a map's titles after a tap let them rest);
  // between frames, three pictures an update, none asks for a frame:
  // neither the waiting after the tap nor the pictures (each shows what
  // its panel already shows) nor the off-screen drawing's moves.
  for (int i = 0; i < 30; ++i) Request(0);
  RInput::MarkActivity();
  int updates = 0;
  while (GetPendingSnapshotCount() > 0 && updates < 100) {
    Advance(66);
    RFrameDamage::Reset();
    app->MakeSnapshotsBetweenFrames();
    ++updates;
    ASSERT_FALSE(RFrameDamage::IsMarked()) << "update " << updates;
    ASSERT_EQ(RFrameDamage::GetRequestTime(), 0) << "update " << updates;
  }
  EXPECT_EQ(GetPendingSnapshotCount(), 0);
  for (RGUIPanel* p : panels) EXPECT_TRUE(p->IsSnapshotShown());
}

TEST_F(SnapshotPanels, APanelNotDrawnSinceItsRequestLeavesTheQueueAndAsksAgainWhenDrawn) {
  if (ContextFeatureLevel() < 2.9f) GTEST_SKIP() << "snapshots need OpenGL 3";
  // A thousand panels drawn once ask (the titles of a big map after a
  // frame that drew them all), two are drawn again.
  std::vector<RGUIPanel*> unseen;
  for (int i = 0; i < 1000; ++i) {
    auto* panel = new RGUIPanel(false);
    panel->SetSize(40, 30);
    Draw(panel);
    panel->RequestSnapshot(1, 0);
    panel->Update();
    panel->bNeedsLayout = false;
    panels.push_back(panel);
    unseen.push_back(panel);
  }
  RGUIPanel* first = unseen[0];
  RGUIPanel* last = unseen[999];
  unseen.erase(unseen.begin());
  unseen.pop_back();
  Draw(first);
  RInput::MarkActivity();
  ASSERT_EQ(GetPendingSnapshotCount(), 1000);
  // In the frame of the request, just after activity, nothing is given up.
  app->ProcessPanelSnapshots();
  EXPECT_EQ(GetPendingSnapshotCount(), 1000);
  Draw(last);
  // A frame later the undrawn leave in one step, without a picture, and
  // the drawn are made as before.
  Advance(201);
  EXPECT_TRUE(app->ProcessPanelSnapshots());
  EXPECT_EQ(GetPendingSnapshotCount(), 0);
  EXPECT_TRUE(first->IsSnapshotShown());
  EXPECT_TRUE(last->IsSnapshotShown());
  for (RGUIPanel* p : unseen) {
    ASSERT_FALSE(p->IsSnapshotPending());
    ASSERT_FALSE(p->IsSnapshotShown());
    ASSERT_EQ(p->GetSnapshotSprite(), nullptr);
  }
  // Drawn later, one asks again at its scale and gets its picture.
  RGUIPanel* back = unseen[500];
  Draw(back);
  EXPECT_TRUE(back->IsSnapshotPending());
  EXPECT_EQ(back->GetSnapshotScale(), 1.0f);
  Advance(201);
  EXPECT_TRUE(app->ProcessPanelSnapshots());
  EXPECT_TRUE(back->IsSnapshotShown());
  EXPECT_EQ(GetPendingSnapshotCount(), 0);
}

TEST_F(SnapshotPanels, APanelAskingBeforeItsFirstDrawIsQueuedInTheFrameThatDrawsIt) {
  if (ContextFeatureLevel() < 2.9f) GTEST_SKIP() << "snapshots need OpenGL 3";
  // A thousand boxes ask at their first update, before any frame drew them.
  ConsumeSnapshotsOutstanding();
  std::vector<RGUIPanel*> made;
  for (int i = 0; i < 1000; ++i) {
    auto* panel = new RGUIPanel(false);
    panel->SetSize(40, 30);
    panel->RequestSnapshot(1, 0);
    panel->Update();
    panel->bNeedsLayout = false;
    panels.push_back(panel);
    made.push_back(panel);
  }
  EXPECT_EQ(GetPendingSnapshotCount(), 0);
  EXPECT_FALSE(ConsumeSnapshotsOutstanding());
  for (RGUIPanel* p : made) {
    ASSERT_FALSE(p->IsSnapshotPending());
    ASSERT_EQ(p->GetSnapshotSprite(), nullptr);
  }
  // Drawn later: queued as the request would have been, in that frame and
  // without laying the box out again.
  Advance(1000);
  RGUIPanel* drawn = made[500];
  Draw(drawn);
  EXPECT_FALSE(drawn->bNeedsLayout);
  ASSERT_TRUE(drawn->IsSnapshotPending());
  EXPECT_EQ(drawn->GetSnapshotScale(), 1.0f);
  EXPECT_EQ(drawn->GetSnapshotDelay(), 0);
  EXPECT_EQ(drawn->GetSnapshotRequestTime(), RAppClock::GetFrameTime());
  EXPECT_EQ(GetPendingSnapshotCount(), 1);
  EXPECT_TRUE(ConsumeSnapshotsOutstanding());
  Advance(201);
  EXPECT_TRUE(app->ProcessPanelSnapshots());
  EXPECT_TRUE(drawn->IsSnapshotShown());
  EXPECT_EQ(GetPendingSnapshotCount(), 0);

  // Hidden before its first draw, a box drops its request as a queued one
  // is dropped: shown and drawn, it asks for nothing.
  RGUIPanel* hidden = made[0];
  hidden->SetVisible(false);
  hidden->SetVisible(true);
  hidden->Update();
  hidden->bNeedsLayout = false;
  Draw(hidden);
  EXPECT_FALSE(hidden->IsSnapshotPending());
  EXPECT_EQ(GetPendingSnapshotCount(), 0);

  // Drawn, then out of view: a new request waits for the next draw again.
  RGUIPanel* left = made[1];
  Draw(left);
  ASSERT_TRUE(left->IsSnapshotPending());
  left->OnLeftView();
  EXPECT_FALSE(left->IsSnapshotPending());
  left->RequestSnapshot(1, 0);
  EXPECT_FALSE(left->IsSnapshotPending());
  EXPECT_EQ(GetPendingSnapshotCount(), 0);
  Draw(left);
  EXPECT_TRUE(left->IsSnapshotPending());
  EXPECT_EQ(GetPendingSnapshotCount(), 1);
}

// Records the commands posted to it, with their senders.
class CommandRecorder : public RInput {
 public:
  bool OnCommand(int id, RGUIControl* sender, void*, void*) override {
    heard.emplace_back(id, sender);
    return true;
  }
  std::vector<std::pair<int, RGUIControl*>> heard;
};

// A render job ends with its picture (left with the panel and posted with
// the success id), and a job of a hidden panel goes even while its layout
// is pending. Either way the queue empties and no later frame is asked for.
TEST_F(SnapshotPanels, ARenderJobEndsWithItsPicture) {
  app->MarkStarted();
  // The job draws its tiles at the size of the screen.
  SetScreenRect({0, 0, 300, 400});
  GetSavedScreenRect(true);
  struct Case {
    const char* name;
    bool withText;  // the save-and-leave kind: a target size, no failure id
    bool hidden;
    bool layoutPending;
    std::vector<int> heard;
  };
  const Case cases[] = {
      {"print", false, false, false, {31}},
      {"save and leave", true, false, false, {1005}},
      {"hidden, layout pending", false, true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandRecorder receiver;
    RGUIPanel* panel = Shown();
    // Something to picture: an empty panel has no extent.
    auto* child = new RGUIPanel(false);
    child->SetSize(20, 10);
    panel->AddChild(child);
    panel->Update();
    panel->bNeedsLayout = c.layoutPending;
    if (c.withText)
      panel->StartRenderJobWithText(256, 100, 1005, u"", &receiver, 0, 0, 0, nullptr, 0);
    else
      panel->StartRenderJob(2, 31, 32, &receiver, 0, 0, 0, nullptr, 0);
    panel->bVisible = !c.hidden;
    child->bVisible = !c.hidden;
    panel->bNeedsLayout = c.layoutPending;
    ASSERT_EQ(GetFirstRenderJobPanel(), panel);
    // One tile a step, the steps 200 ms apart; a running job asks for
    // the next frame.
    for (int step = 0; step < 50 && panel->GetRenderJob(); ++step) {
      Advance(250);
      const bool more = StepAsksForNextFrame();
      if (panel->GetRenderJob()) {
        EXPECT_TRUE(more);
      }
    }
    EXPECT_EQ(panel->GetRenderJob(), nullptr);
    EXPECT_EQ(GetFirstRenderJobPanel(), nullptr);
    EXPECT_FALSE(HasRunningSnapshots());
    std::unique_ptr<RImg::RBitmap> picture(TakeRenderJobResult(panel));
    EXPECT_EQ(picture != nullptr, !c.hidden);
    RInput::DeliverQueuedMessages();
    std::vector<int> ids;
    for (const auto& [id, sender] : receiver.heard) {
      ids.push_back(id);
      EXPECT_EQ(sender, panel);
    }
    EXPECT_EQ(ids, c.heard);
    for (int frame = 0; frame < 300; ++frame) {
      Advance(16);
      ASSERT_FALSE(StepAsksForNextFrame()) << "frame " << frame;
    }
  }
  // A delayed job still waits for its delay first.
  RGUIPanel* later = Shown();
  later->StartRenderJob(1, 0, 0, nullptr, 500, 0, 0, nullptr, 0);
  Advance(499);
  EXPECT_TRUE(StepAsksForNextFrame());
  EXPECT_NE(later->GetRenderJob(), nullptr);
  Advance(2);
  EXPECT_FALSE(StepAsksForNextFrame());
  EXPECT_EQ(later->GetRenderJob(), nullptr);
}

}  // namespace
