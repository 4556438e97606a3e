#include "support/GLHarness.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/RGLQueues.h"
#include "app/RJobRunner.h"
#include "foundation/RAppLock.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RAppInterface.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RInput.h"
#include "render/RBitmap.h"
#include "render/RDpiHooks.h"
#include "render/RFontDownloadManager.h"
#include "render/RFontDownloader.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/RPngWriter.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpriteTextSingleline.h"
#include "render/RTexture.h"
#include "support/TestEnv.h"

namespace {

// Worker polls (50 ms) and resampler pauses cost the tests next to nothing.
void ShortSleep(int64_t milliseconds) {
  if (milliseconds > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(milliseconds, 2)));
  }
}

void ResetQueuesLocked() {
  RMutexLock lock(GetAppLock());
  ResetGLQueues();
}

// A started application with its main loop running, so that posts (the
// upload outcomes, the jobs' results) are accepted and delivered. It takes
// no input and opens nothing.
class HarnessApp : public RAppInterface {
 public:
  bool IsAppStarted() const override { return true; }
  bool IsMainLoopInitialized() const override { return true; }
  bool HandleInputEvent(const RInputEvent*) override { return false; }
  void OpenFile(const std::u16string&) override {}
  RInput* GetReceiver() override { return nullptr; }
};

HarnessApp& App() {
  static HarnessApp app;
  return app;
}

}  // namespace

GLFWwindow* GLHarness::Window() {
  // One window for the whole program: created at the first test, kept until
  // the process ends. GLFW is deliberately not terminated: that would unload
  // the GL driver before the leak checker runs, and the driver's lifetime
  // allocations could then no longer be told apart from ours.
  static GLFWwindow* window = [] {
    // A virtual display shared by tests running in parallel now and then
    // refuses a connection or a context; a few tries ride that out.
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
      if (!glfwInit()) continue;
      glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
      if (GLFWwindow* created = glfwCreateWindow(64, 64, "Tarlen GL test", nullptr, nullptr)) {
        return created;
      }
      glfwTerminate();
    }
    return static_cast<GLFWwindow*>(nullptr);
  }();
  return window;
}

float GLHarness::ContextFeatureLevel() {
  GLFWwindow* window = Window();
  if (!window) return 0.0f;
  const int major = glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MAJOR);
  const int minor = glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MINOR);
  return static_cast<float>(major) + static_cast<float>(minor) / 10.0f;
}

bool GLHarness::PlaceSystemCjkFont() {
  using Manager = RFontDownloadManager;
  const Manager::Source source = Manager::SystemFontSource();
  const std::u16string system =
      RFontFileDownloader::PathFromFileUrl(source.baseUrl + source.files[0].remotePath);
  const std::u16string target = Manager::GetDownloadedFontPath(Manager::kCjkFont);
  return RFile::FileExists(target) ||
         (RFile::CreateParentFolder(target) && RFile::CopyFile(system, target, true));
}

void GLHarness::SetUp() {
  GLFWwindow* window = Window();
  if (!window) {
    GTEST_FAIL() << "no OpenGL window: gl tests need a display (run them under xvfb-run)";
  }
  glfwMakeContextCurrent(window);
  RDevice::SetSleepFunction(&ShortSleep);
  RDevice::SetMainThreadId(RDevice::GetCurrentThreadId());
  RGLCaps::SetFeatureLevel(ContextFeatureLevel());
  RGLCaps::SetQuitting(false);
  // Posts (upload outcomes, job results) reach receivers through the
  // toolkit's hooks, once an application has started. The renderer's tests
  // set the screen and the DPI on RGLCaps themselves, so those views go back
  // to the renderer's own; a toolkit test installs the hooks again in its
  // own set-up.
  InstallGuiCoreHooks();
  RBackgroundTasks::SetStarter(&RJobRunner::Start);
  RDpiHooks::Install({});
  RDrawHooks::SetScreenRectsFunction(nullptr);
  RScreenStateHooks::Install(nullptr, nullptr);
  RAppInterface::Register(&App());

  GLuint framebuffer = 0, renderbuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glGenRenderbuffers(1, &renderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kCanvasWidth, kCanvasHeight);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
  m_framebuffer = framebuffer;
  m_renderbuffer = renderbuffer;
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
            static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glViewport(0, 0, kCanvasWidth, kCanvasHeight);

  // What the shell's resize step leaves behind.
  RGLCaps::Rect screen;
  screen.bottom = kCanvasHeight;
  screen.right = kCanvasWidth;
  RGLCaps::SetScreenRect(screen);
  RGLCaps::SetViewHeight(kCanvasHeight);
  ResetQueuesLocked();
  RGLCaps::SetGraphicsInitialized(true);
}

void GLHarness::TearDown() {
  if (!Window()) return;
  RJobRunner::WaitForAll();
  ResetQueuesLocked();
  RInput::DeliverQueuedMessages();
  RGLCaps::SetGraphicsInitialized(false);
  RAppInterface::Register(nullptr);
  GLuint framebuffer = m_framebuffer, renderbuffer = m_renderbuffer;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
  if (renderbuffer) glDeleteRenderbuffers(1, &renderbuffer);
  m_framebuffer = m_renderbuffer = 0;
  RDevice::SetSleepFunction(nullptr);
}

void GLHarness::Tick() {
  RMutexLock lock(GetAppLock());
  RDevice::SetMainThreadId(RDevice::GetCurrentThreadId());
  RGLQueues::RunTickStep();
  RInput::DeliverQueuedMessages();
}

bool GLHarness::TickUntil(const std::function<bool()>& done) {
  return TestEnv::WaitUntil([&] {
    Tick();
    return done();
  });
}

std::vector<uint8_t> GLHarness::ReadTexture(uint32_t texture, int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The storage may be larger than the picture (padded): it is read whole
  // and the picture's corner kept.
  GLint storageWidth = 0, storageHeight = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &storageWidth);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &storageHeight);
  if (storageWidth < 1 || storageHeight < 1) return pixels;
  std::vector<uint8_t> storage(static_cast<size_t>(storageWidth) * storageHeight * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, storage.data());
  const int rows = std::min(height, static_cast<int>(storageHeight));
  const size_t rowBytes = static_cast<size_t>(std::min(width, static_cast<int>(storageWidth))) * 4;
  for (int y = 0; y < rows; ++y) {
    std::copy_n(storage.data() + static_cast<size_t>(y) * storageWidth * 4, rowBytes,
                pixels.data() + static_cast<size_t>(y) * width * 4);
  }
  return pixels;
}

void GLHarness::Clear(float r, float g, float b, float a) {
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  glViewport(0, 0, kCanvasWidth, kCanvasHeight);
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
}

void GLHarness::DrawTexture(uint32_t texture, float x, float y, float width, float height) {
  // Fixed-function drawing (the context is a compatibility one), so the
  // harness needs none of the application's shader programs.
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  glViewport(0, 0, kCanvasWidth, kCanvasHeight);
  glUseProgram(0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kCanvasWidth, kCanvasHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor4f(1, 1, 1, 1);
  // A padded picture covers only a corner of its storage.
  const RTexCoordScale scale = TexCoordScaleOf(texture);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(x, y);
  glTexCoord2f(scale.s, 0);
  glVertex2f(x + width, y);
  glTexCoord2f(scale.s, scale.t);
  glVertex2f(x + width, y + height);
  glTexCoord2f(0, scale.t);
  glVertex2f(x, y + height);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
}

std::vector<uint8_t> GLHarness::ReadCanvas() {
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  glFinish();
  uint64_t size = 0;
  uint8_t* pixels = RImg::ReadFramebufferPixels(0, 0, kCanvasWidth, kCanvasHeight, size);
  std::vector<uint8_t> canvas;
  if (pixels) canvas.assign(pixels, pixels + size);
  free(pixels);
  return canvas;
}

const uint8_t* GLHarness::CanvasPixel(const std::vector<uint8_t>& canvas, int x, int y) {
  return canvas.data() + (static_cast<size_t>(y) * kCanvasWidth + x) * 4;
}

std::string GLHarness::SaveCanvas(const std::string& name) {
  std::vector<uint8_t> canvas = ReadCanvas();
  if (canvas.empty()) return std::string();
  return SavePng(name, canvas.data(), kCanvasWidth, kCanvasHeight, 4);
}

std::string GLHarness::SavePng(const std::string& name, const uint8_t* pixels, int width,
                               int height, int channels) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string file = TestEnv::ArtifactDir() + "/";
  if (test) {
    // Parameterised tests name themselves "Suite/Name/param": one file each.
    std::string own = std::string(test->test_suite_name()) + "." + test->name() + ".";
    for (char& c : own)
      if (c == '/') c = '_';
    file += own;
  }
  file += name + ".png";
  const bool written =
      WritePngFile(RStringUtils::ToUTF16(file), width, height, channels, pixels, 0) != 0;
  return written ? file : std::string();
}
