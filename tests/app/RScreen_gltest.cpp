// The screen module and the clipboard on a real GLFW window: window
// creation with its probe, the screen set-up of a resize, pixel read-back,
// and clipboard text through GLFW.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/RGLHeaders.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/RClipboardGlfw.h"
#include "app/RInputTranslation.h"
#include "app/RScreen.h"
#include "app/RWindowCallbacks.h"
#include "foundation/RAppClock.h"
#include "foundation/RClipboardText.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "render/RGLCaps.h"
#include "support/GLHarness.h"
#include "support/TestEnv.h"

namespace {

class RScreenGlTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    InstallGuiCoreHooks();
    SetDpi(150, 150);
    SetScreenRect({0, 0, kCanvasHeight, kCanvasWidth});
    GetSavedScreenRect(true);
  }
  void TearDown() override {
    RClipboardText::Install(nullptr);
    ShutdownScreen();
    DestroyMainWindow();
    RGLCaps::SetFeatureLevel(ContextFeatureLevel());
    RGLCaps::SetGraphicsInitialized(true);
    GLHarness::TearDown();
  }
};

TEST_F(RScreenGlTest, MainWindowKeepsTheProbedFeatureLevelAndALowContext) {
  ASSERT_TRUE(CreateMainWindow(320, 200, "Tarlen probe"));
  ASSERT_NE(GetMainWindow(), nullptr);
  EXPECT_EQ(GetContextVersion(), 2.0f);
  // Mesa offers a compatibility context of 3.0 or more; the probe finds it.
  EXPECT_GE(RGLCaps::GetFeatureLevel(), 3.0f);
  int width = 0;
  int height = 0;
  glfwGetWindowSize(GetMainWindow(), &width, &height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 200);
  // Whatever hints the probe left must not leak into later windows.
  EXPECT_EQ(glfwGetWindowAttrib(GetMainWindow(), GLFW_VISIBLE), GLFW_TRUE);

  EXPECT_FALSE(glfwWindowShouldClose(GetMainWindow()));
  RequestWindowClose();
  EXPECT_TRUE(glfwWindowShouldClose(GetMainWindow()));
  DestroyMainWindow();
  EXPECT_EQ(GetMainWindow(), nullptr);
}

TEST_F(RScreenGlTest, InitScreenSetsTheScreenTheDpiAndTheCursors) {
  ClearScreenInitialized();
  EXPECT_EQ(GetStandardCursor(0), nullptr);
  ASSERT_TRUE(InitScreen(640, 480));
  EXPECT_TRUE(IsScreenInitialized());
  EXPECT_TRUE(RGLCaps::IsGraphicsInitialized());
  const RRectF screen = GetScreenRect();
  EXPECT_EQ(screen.bottom, 480);
  EXPECT_EQ(screen.right, 640);
  EXPECT_GE(GetDpiX(), 140);
  EXPECT_GE(GetDpiY(), 140);
  for (int i = 0; i < 8; ++i) EXPECT_NE(GetStandardCursor(i), nullptr) << i;
  EXPECT_EQ(GetStandardCursor(8), nullptr);
  EXPECT_EQ(GetStandardCursor(-1), nullptr);
  // A second resize replaces the cursors without leaking them (sanitiser).
  ASSERT_TRUE(InitScreen(800, 600));
  EXPECT_EQ(GetScreenRect().right, 800);

  ASSERT_TRUE(ShutdownScreen());
  EXPECT_FALSE(IsScreenInitialized());
  EXPECT_EQ(GetStandardCursor(0), nullptr);
  SetScreenRect({0, 0, kCanvasHeight, kCanvasWidth});
}

TEST_F(RScreenGlTest, ReadScreenPixelCountsRowsFromTheTop) {
  Clear(0, 0, 1);
  glEnable(GL_SCISSOR_TEST);
  const auto fill = [](int x, int glY, int w, float r, float g, float b) {
    glScissor(x, glY, w, 1);
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  };
  fill(0, kCanvasHeight - 1, kCanvasWidth, 1, 0, 0);  // top row red
  fill(0, 0, kCanvasWidth, 0, 1, 0);                  // bottom row green
  fill(kCanvasWidth - 1, 100, 1, 1, 1, 0);            // one yellow pixel, 155 from the top
  glDisable(GL_SCISSOR_TEST);

  const struct {
    float x, y;
    uint8_t r, g, b;
  } probes[] = {
      {0, 0, 255, 0, 0},
      {100, 0, 255, 0, 0},
      {0, 1, 0, 0, 255},
      {5, kCanvasHeight - 1, 0, 255, 0},
      {kCanvasWidth - 1, kCanvasHeight - 1 - 100, 255, 255, 0},
      {kCanvasWidth - 2, kCanvasHeight - 1 - 100, 0, 0, 255},
  };
  for (const auto& p : probes) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    const RScreenPixel pixel = ReadScreenPixel(p.x, p.y);
    EXPECT_EQ(pixel.r, p.r);
    EXPECT_EQ(pixel.g, p.g);
    EXPECT_EQ(pixel.b, p.b);
    EXPECT_EQ(pixel.a, 255);
  }
  // Outside the screen: nothing is read.
  const RScreenPixel outside = ReadScreenPixel(-1, kCanvasHeight + 5);
  EXPECT_EQ(outside.a, 0);
  EXPECT_FALSE(SaveCanvas("rows").empty());
}

TEST_F(RScreenGlTest, ClipboardTextThroughGlfw) {
  Main_InstallClipboard();
  std::u16string text;
  bool present = false;

  ASSERT_TRUE(RClipboardText::SetText(u"Grüße 日本 e\u0301 \U0001F600"));
  EXPECT_TRUE(RClipboardText::HasText());
  ASSERT_TRUE(RClipboardText::GetText(text, present));
  EXPECT_TRUE(present);
  EXPECT_EQ(text, u"Grüße 日本 e\u0301 \U0001F600");

  // Text that did not come from the program is read with the NFC step.
  glfwSetClipboardString(glfwGetCurrentContext(), "A\xCC\x8A and e\xCC\x81");
  ASSERT_TRUE(RClipboardText::GetText(text, present));
  EXPECT_TRUE(present);
  EXPECT_EQ(text, u"\u00C5 and \u00E9");

  ASSERT_TRUE(RClipboardText::SetText(u""));
  ASSERT_TRUE(RClipboardText::GetText(text, present));
  EXPECT_EQ(text, u"");
}

// The GLFW callbacks end in the input ring: what each makes, read back
// through an application that records the records.
TEST_F(RScreenGlTest, CallbacksPushTheirRecords) {
  GLFWwindow* window = glfwGetCurrentContext();
  RAppInterface* previous = RAppInterface::Get();
  FakeApp app;
  RAppInterface::Register(&app);
  RAppClock::SetFrameTime(5000);
  const auto drain = [&] {
    app.events.clear();
    RInput::DispatchPending(&app);
    std::vector<uint32_t> messages;
    for (const RInputEvent& e : app.events) messages.push_back(e.uMessage);
    return messages;
  };
  drain();

  Main_OnKey(window, GLFW_KEY_S, 0, GLFW_PRESS, GLFW_MOD_CONTROL);
  Main_OnKey(window, GLFW_KEY_S, 0, GLFW_RELEASE, GLFW_MOD_CONTROL);
  Main_OnChar(window, 0x00E9);
  Main_OnScroll(window, 0, -1);
  Main_OnCursorPos(window, 12, 34);
  EXPECT_EQ(drain(), (std::vector<uint32_t>{256, 258, 522, 512}));
  EXPECT_EQ(app.events[0].uParam, 83u);
  EXPECT_TRUE(app.events[0].bControl);
  EXPECT_EQ(app.events[0].tTime, 5000);
  EXPECT_EQ(app.events[1].uParam, 0xE9u);
  EXPECT_EQ(static_cast<int16_t>(app.events[2].uParam >> 16), -120);
  EXPECT_FALSE(app.events[3].bShift);  // no key is held on this display

  // A finger down makes the press and silences the mouse until it ends.
  const RTouchInput down{100 * 100.0f, 100 * 100.0f, RTouchInput::kDown};
  Main_OnTouch(window, &down, 1);
  Main_OnCursorPos(window, 50, 50);
  EXPECT_EQ(drain(), std::vector<uint32_t>{513});
  EXPECT_EQ(Main_GetActiveTouches(), 1);
  Main_ResetActiveTouches();
  Main_OnCursorPos(window, 50, 50);
  EXPECT_EQ(drain(), std::vector<uint32_t>{512});

  // Before the application has started, touch makes nothing.
  app.started = false;
  Main_OnTouch(window, &down, 1);
  EXPECT_EQ(Main_GetActiveTouches(), 0);
  app.started = true;
  EXPECT_TRUE(drain().empty());
  const RTouchInput up{100 * 100.0f, 100 * 100.0f, RTouchInput::kUp};
  Main_OnTouch(window, &up, 1);
  EXPECT_EQ(drain(), std::vector<uint32_t>{514});

  RAppInterface::Register(previous);
}

TEST_F(RScreenGlTest, GlfwErrorsAreKeptForTheStartReport) {
  Main_OnGlfwError(65537, "The GLFW library is not initialized");
  EXPECT_STREQ(Main_GetLastGlfwError(), "glwf error:65537 desc:The GLFW library is not initialized");
  Main_OnGlfwError(1, nullptr);
  EXPECT_STREQ(Main_GetLastGlfwError(), "glwf error:1 desc:");
}

}  // namespace
