// The frame tick and the resize step in the fixture's context, paced by an
// injected clock.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>
#include <thread>
#include <functional>

#include "app/RApp.h"
#include "app/RMain.h"
#include "app/RScreen.h"
#include "foundation/RAppClock.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "render/RFrameDamage.h"
#include "render/RGLCaps.h"
#include "render/RSprite.h"
#include "render/RShaderPrograms.h"
#include "support/GLHarness.h"

namespace {

std::atomic<int64_t> g_now{0};
int64_t FakeClock() { return g_now.load(); }

class CountingApp : public RApp {
 public:
  void Start(GLFWwindow* window) override {
    ++starts;
    StartUp(window);
  }
  // As the program's own: the loading screen goes with the deletion step,
  // before the registries are cleared (its parts would be left behind).
  void CloseView() override { ShutDown(); }
  void Update() override {
    ++updates;
    UpdateFrame();
  }
  void Draw() override { ++draws; }
  void OnResize(const std::u16string&) override { ++resizes; }
  int starts = 0, updates = 0, draws = 0, resizes = 0;
};

class RMainTick : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    Main_ResetState();
    Main_SetClockFunction(&FakeClock);
    g_now.store(1000000);
    // The last activity lies long before the clock.
    RAppClock::SetFrameTime(0);
    RInput::MarkActivity();
    app = new CountingApp();
  }
  void TearDown() override {
    delete RApp::Get();
    Main_SetClockFunction(nullptr);
    ShutdownScreen();
    Main_ResetState();
    GLHarness::TearDown();
  }
  CountingApp* app = nullptr;
};

TEST_F(RMainTick, TheFirstResizeStartsTheApplicationAndLaterOnesNotifyIt) {
  Main_OnTick();
  EXPECT_EQ(app->draws, 0);  // nothing before the first resize
  ASSERT_TRUE(Main_OnResize(400, 300));
  EXPECT_TRUE(Main_IsInitialized());
  EXPECT_TRUE(IsScreenInitialized());
  EXPECT_NE(RShaderPrograms::Get(RShaderPrograms::ShaderPlot).program, 0u);
  EXPECT_NE(RShaderPrograms::DefaultTexCoordBuffer(), 0u);
  EXPECT_EQ(GetScreenRect(), (RRectF{0, 0, 300, 400}));
  EXPECT_FLOAT_EQ(RGLCaps::GetShaderUnitX(), 200);
  EXPECT_FLOAT_EQ(RGLCaps::GetShaderUnitY(), 150);
  EXPECT_TRUE(app->IsAppStarted());
  EXPECT_EQ(app->starts, 1);
  EXPECT_EQ(app->resizes, 0);
  // The refresh callback repeats a resize to the same size.
  ASSERT_TRUE(Main_OnResize(400, 300));
  ASSERT_TRUE(Main_OnResize(256, 200));
  EXPECT_EQ(app->starts, 1);
  EXPECT_EQ(app->resizes, 2);
  EXPECT_EQ(GetScreenRect(), (RRectF{0, 0, 200, 256}));
  Main_OnTick();
  EXPECT_EQ(RGLCaps::GetScreenRect(), (RGLCaps::Rect{0, 0, 200, 256}));  // the viewport
}

TEST_F(RMainTick, UpdatesArePacedByActivityWhileEveryMarkedTickDraws) {
  ASSERT_TRUE(Main_OnResize(256, 256));
  struct Step {
    int64_t advance;  // ms on the clock before the tick
    bool markActivity;
    bool updates;
  };
  const Step steps[] = {
      {0, false, true},      // the first tick updates
      {20, false, false},    // idle: 66 ms interval, half of it has not passed
      {13, false, true},     // 33 ms since the last update
      {8, true, true},       // a press: 16 ms interval, 8 ms suffice
      {7, false, false},     //
      {1, false, true},      //
      {8, false, true},      // still within 200 ms of the press
      {200, false, true},    // long after
      {8, false, false},     // idle again: 33 ms
      {25, false, true},     //
      {-5000, false, true},  // the clock went back: at once
  };
  int ticks = 0;
  int updates = app->updates;
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << "step " << ticks);
    g_now.fetch_add(step.advance);
    if (step.markActivity) RInput::MarkActivity();
    RFrameDamage::Mark();
    EXPECT_TRUE(Main_OnTick());
    ++ticks;
    EXPECT_EQ(app->updates - updates, step.updates ? 1 : 0);
    updates = app->updates;
    EXPECT_EQ(app->draws, ticks);
    EXPECT_EQ(RAppClock::GetFrameTime(), Main_GetLastUpdateTime());
  }
}

TEST_F(RMainTick, NothingTicksOrResizesOnceShutDownBegan) {
  ASSERT_TRUE(Main_OnResize(256, 256));
  Main_OnTick();
  ASSERT_EQ(app->draws, 1);
  Main_OnShutdown();
  EXPECT_EQ(RApp::Get(), nullptr);
  app = new CountingApp();  // an application object that outlives the end
  g_now.fetch_add(1000);
  Main_OnTick();
  EXPECT_FALSE(Main_OnResize(300, 300));
  EXPECT_EQ(app->draws, 0);
  EXPECT_EQ(app->updates, 0);
  EXPECT_EQ(app->starts, 0);
}

// An application with nothing of its own that moves: only what the test
// marks changes the picture.
class QuietApp : public RApp {
 public:
  void Start(GLFWwindow*) override { started.store(true); }
  void CloseView() override {}
  void Update() override { RAppClock::SetFrameTime(Main_GetTickCount()); }
  void Draw() override {
    ++draws;
    if (duringDraw) duringDraw();
  }
  std::function<void()> duringDraw;
  int draws = 0;
};

class RMainRedraw : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    Main_ResetState();
    Main_SetClockFunction(&FakeClock);
    g_now.store(1000000);
    RAppClock::SetFrameTime(0);
    RInput::MarkActivity();
    app = new QuietApp();
    ASSERT_TRUE(Main_OnResize(256, 256));
    ASSERT_TRUE(Tick(0));  // the first frame after the resize draws
  }
  void TearDown() override {
    delete RApp::Get();
    Main_SetClockFunction(nullptr);
    ShutdownScreen();
    Main_ResetState();
    GLHarness::TearDown();
  }
  // One tick ms after the last; whether it drew (and so the loop swaps).
  bool Tick(int64_t ms) {
    g_now.fetch_add(ms);
    const int before = app->draws;
    const bool drew = Main_OnTick();
    EXPECT_EQ(drew, app->draws == before + 1);
    return drew;
  }
  QuietApp* app = nullptr;
};

TEST_F(RMainRedraw, AnIdleLoopDrawsOnlyItsSafetyFrames) {
  // Ticks every 100 ms for 20 s: a safety frame every second for three
  // quiet seconds, then none.
  std::vector<int64_t> drawnAt;
  for (int t = 100; t <= 20000; t += 100) {
    if (Tick(100)) drawnAt.push_back(t);
  }
  const std::vector<int64_t> expected = {1000, 2000, 3000};
  EXPECT_EQ(drawnAt, expected);
  // A marked frame brings the one-second safety back.
  RFrameDamage::Mark();
  EXPECT_TRUE(Tick(100));
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(Tick(100));
  EXPECT_TRUE(Tick(100));
  // A clock that went back draws at once.
  EXPECT_TRUE(Tick(-5000));
  EXPECT_FALSE(Tick(100));
}

// A progress strip over a map steps for minutes: its marks draw the
// overlay and keep the safety frames coming, but once the layer under it
// has been quiet for three seconds those frames copy it (a map of a
// hundred thousand nodes is not drawn again every second).
TEST_F(RMainRedraw, SafetyFramesRedrawTheLayerOnlyWhileItChanged) {
  int64_t t = 0;
  std::vector<int64_t> layerAt;
  int draws = 0;
  app->duringDraw = [&] {
    ++draws;
    if (RFrameDamage::TakeLayerChange()) layerAt.push_back(t);
  };
  auto run = [&](int64_t until) {
    for (; t < until;) {
      t += 100;
      // The strip's step every 2.5 s, from its own tick.
      if (t % 2500 == 0) {
        RFrameDamage::BeginOverlay();
        RFrameDamage::Mark();
        RFrameDamage::EndOverlay();
      }
      Tick(100);
    }
  };
  RFrameDamage::TakeLayerChange();
  RFrameDamage::Mark();  // the layer changes at 100
  run(20000);
  // The change, then safety frames for three seconds after it.
  ASSERT_FALSE(layerAt.empty());
  EXPECT_EQ(layerAt.front(), 100);
  EXPECT_LE(layerAt.back(), 4000);
  EXPECT_LE(layerAt.size(), 5u);
  // The strip's steps and the safety frames were all drawn.
  EXPECT_GE(draws, 20000 / 1000);
  // A change of the layer brings its safety frames back.
  layerAt.clear();
  RFrameDamage::Mark();
  run(25000);
  ASSERT_FALSE(layerAt.empty());
  EXPECT_EQ(layerAt.front(), 20100);
  EXPECT_GE(layerAt.size(), 2u);
  EXPECT_LE(layerAt.back(), 24000);
}

TEST_F(RMainRedraw, EachSourceIsDrawnByTheNextTick) {
  struct Source {
    const char* name;
    std::function<void()> act;
  };
  RInputEvent move;
  move.uMessage = 512;
  const std::vector<Source> sources = {
      {"input record", [&] { ASSERT_TRUE(RInput::PushInputEvent(move)); }},
      {"posted message", [&] { RInput::PostMessageId(app, 999); }},
      {"queued document", [] { Main_OnFileOpen(u"/tmp/x.nodl"); }},
      {"resize", [] { ASSERT_TRUE(Main_OnResize(300, 200)); }},
      {"DPI", [] { SetDpi(160, 160); }},
      {"activity", [] { RInput::MarkActivity(); }},
      {"redraw mark", [] { RFrameDamage::Mark(); }},
      {"mark from another thread", [] { std::thread([] { RFrameDamage::Mark(); }).join(); }},
  };
  for (const Source& source : sources) {
    SCOPED_TRACE(source.name);
    EXPECT_FALSE(Tick(100));
    source.act();
    EXPECT_TRUE(Tick(100));
    EXPECT_FALSE(Tick(100));
  }
  SetDpi(150, 150);
}

TEST_F(RMainRedraw, AnimationsThatMoveWhileDrawingAskForTheirNextFrame) {
  // A sheet whose next picture is due in 250 ms: the frames before it are
  // skipped, the one at it draws.
  app->duringDraw = [] { RFrameDamage::MarkAt(Main_GetTickCount() + 250); };
  RFrameDamage::Mark();
  ASSERT_TRUE(Tick(100));
  EXPECT_FALSE(Tick(100));
  EXPECT_FALSE(Tick(100));
  EXPECT_TRUE(Tick(100));
  // A step each drawn frame (a sweep) draws every tick...
  app->duringDraw = [] { RFrameDamage::Mark(); };
  RFrameDamage::Mark();
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Tick(100));
  // ...while a sprite set anew as it is drawn asks for nothing.
  app->duringDraw = [] { RFrameDamage::MarkChange(); };
  EXPECT_TRUE(Tick(100));  // the sweep's last request
  EXPECT_FALSE(Tick(100));
  EXPECT_FALSE(Tick(100));
}

TEST_F(RMainRedraw, AFadeShowsEachStepInOneFrameThirtyMillisecondsApart) {
  // The loop at rest, woken when the fade's requested frame is due.
  RSprite sprite;
  sprite.tFadeTime = Main_GetTickCount() - 1000;
  std::vector<int> shown;
  std::vector<int64_t> clocks;
  app->duringDraw = [&] {
    sprite.UpdateAlpha();
    shown.push_back(sprite.uCurrentAlpha);
    clocks.push_back(RAppClock::GetFrameTime());
  };
  RFrameDamage::Mark();
  ASSERT_TRUE(Tick(16));
  for (int i = 0; i < 200 && sprite.uCurrentAlpha != 255; ++i) {
    const int64_t request = RFrameDamage::GetRequestTime();
    ASSERT_NE(request, 0) << "the fade asked for no next frame";
    Tick(std::max<int64_t>(1, request - Main_GetTickCount()));
  }
  const std::vector<int> steps = {25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 255};
  EXPECT_EQ(shown, steps);
  for (size_t i = 1; i < clocks.size(); ++i) EXPECT_EQ(clocks[i] - clocks[i - 1], 30) << i;
  EXPECT_FALSE(Tick(100));
}

TEST_F(RMainRedraw, TheRefreshCallbackAlwaysDraws) {
  EXPECT_FALSE(Tick(100));
  const int before = app->draws;
  Main_OnWindowRefresh(glfwGetCurrentContext());
  EXPECT_EQ(app->draws, before + 1);
}

}  // namespace
