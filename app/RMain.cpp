// Program entry: single instance and hand-over, start-up, the main loop with
// its frame limiter, and the end of the program.
#include "app/RMain.h"

#include <GLFW/glfw3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/RApp.h"
#include "app/RScreen.h"
#include "app/RStartUpWork.h"
#include "app/RWindowCallbacks.h"
#include "foundation/RAppClock.h"
#include "foundation/RAppLock.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RMutex.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "platform/PlatformCloseSignals.h"
#include "platform/PlatformFolders.h"
#include "platform/PlatformSingleInstance.h"
#include "render/RFrameDamage.h"
#include "render/RFrameHeap.h"
#include "render/RGLHeaders.h"
#include "vevomap/document/RVevoMapCacheFolder.h"

const char kMainWindowTitle[] = "Tarlen (v2.90)";

namespace {

constexpr char kInstanceName[] = "tarlen";
constexpr char16_t kCannotOpenMessage[] = u"Error: Failed to open the file:";

std::unique_ptr<Platform::SingleInstance>& Instance() {
  static auto* instance = new std::unique_ptr<Platform::SingleInstance>();
  return *instance;
}

// Set once the window library runs; the hand-over thread wakes the loop
// only then (glfwPostEmptyEvent is the one call any thread may make).
std::atomic<bool> g_glfwReady{false};
std::atomic<bool> g_raiseRequested{false};
// When the last drawn frame was handed to the window: the wait for the next
// frame follows, so a frame shows from here, not from the iteration's end.
std::atomic<int64_t> g_lastSwap{0};
std::atomic<MainSwapHook> g_afterSwap{nullptr};

std::string ResolveUtf8(const std::string& path) {
  if (path.empty()) return {};
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return {};
  // A document is a regular file. Anything else is refused before it is
  // opened (opening a FIFO waits for a writer, a device may act on it), and
  // again on the open descriptor, which O_NONBLOCK keeps from waiting, in
  // case the name was replaced meanwhile.
  struct stat st {};
  if (stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) return {};
  // Opened for reading only to prove it can be.
  const int fd = open(resolved, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  if (!regular) return {};
  std::string result(resolved);
  if (!Platform::SingleInstance::IsAcceptablePath(result)) return {};
  return result;
}

void Fail(const char* what) {
  const char* reason = Main_GetLastGlfwError();
  if (reason && *reason) {
    std::fprintf(stderr, "tarlen: %s (%s)\n", what, reason);
  } else {
    std::fprintf(stderr, "tarlen: %s\n", what);
  }
}

// Both threads that may wake the loop (the hand-over receiver, the close
// signals' watcher) stop before the window library ends.
void StopWakers() {
  Main_ReleaseSingleInstance();
  Platform::CloseSignals::Uninstall();
}

// Undoes the start-up steps that ran before the window library.
void EndWithoutWindow() {
  {
    RMutexLock lock(GetAppLock());
    delete RApp::Get();
  }
  StopWakers();
}

bool AnyInputPending() {
  GLFWwindow* window = GetMainWindow();
  return RInput::GetQueuedInputCount() > 0 || g_raiseRequested.load() ||
         Platform::CloseSignals::IsRequested() || (window && glfwWindowShouldClose(window));
}

bool IsActive() {
  return Main_UpdateInterval(RAppClock::GetFrameTime(), RInput::GetLastActivity()) == 16;
}

// Swap interval 1 paces nothing on every display (Xvfb returns at once), so
// the loop waits for events until the next frame is due; input ends the
// wait early. While asset groups are still loading (as many a frame as fit) the
// frames follow each other at once: pacing them would only delay the home
// screen.
void WaitForNextFrame(int64_t frameStart) {
  if (RApp* app = RApp::Get(); app != nullptr && app->IsLoadingAssets()) {
    glfwPollEvents();
    return;
  }
  bool waited = false;
  for (;;) {
    const int64_t idlePeriod = Main_IdlePeriodMs(frameStart, RFrameDamage::IsMarked(),
                                                 RFrameDamage::GetRequestTime());
    const int64_t wait = Main_FrameWaitMs(Main_GetTickCount(), frameStart, IsActive(),
                                          AnyInputPending(), idlePeriod);
    if (wait <= 0) break;
    glfwWaitEventsTimeout(static_cast<double>(wait) / 1000.0);
    waited = true;
  }
  if (!waited) glfwPollEvents();
}

// The framebuffer's size as the window library last told it (0 before it
// did): asking for it is a round trip to the X server, which a loop at rest
// would make at every iteration, waking twice more each time.
std::atomic<int> g_framebufferWidth{0};
std::atomic<int> g_framebufferHeight{0};

void OnFramebufferSize(GLFWwindow*, int width, int height) {
  g_framebufferWidth.store(width);
  g_framebufferHeight.store(height);
}

// The size last told, or asked for when none was told yet.
bool KnownClientSize(GLFWwindow* window, int& width, int& height) {
  width = g_framebufferWidth.load();
  height = g_framebufferHeight.load();
  if (width > 0 || height > 0) return true;
  if (!Main_GetClientSize(window, width, height)) return false;
  OnFramebufferSize(window, width, height);
  return true;
}

// A zero size only means the window is iconified: resizing to it would put
// zero view units into the shaders.
bool ResizeIfChanged(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  const RRectF screen = GetScreenRect();
  if (width == static_cast<int>(screen.right - screen.left) &&
      height == static_cast<int>(screen.bottom - screen.top)) {
    return true;
  }
  return Main_OnResize(width, height);
}

}  // namespace

std::u16string Main_ResolveFilePath(const std::string& path) {
  return RFile::PathFromSystem(ResolveUtf8(path));
}

void Main_OnFileOpen(const std::u16string& path) {
  if (path.empty()) return;
  RInput::QueueDocument(path);
}

void Main_OpenArgument(const char* argument) {
  if (argument == nullptr) return;
  const std::u16string path = Main_ResolveFilePath(argument);
  if (!path.empty()) {
    Main_OnFileOpen(path);
    return;
  }
  // A name that opens nothing would otherwise leave the user at the home
  // screen without a word.
  std::fprintf(stderr, "tarlen: cannot open %s\n", argument);
  RInput::QueueAlert(RLang::GetInstance().Translate(kCannotOpenMessage) + u" " +
                     RFile::PathFromSystem(argument));
}

void Main_OnCopyData(const std::u16string& path) {
  Main_OnFileOpen(path);
  g_raiseRequested.store(true);
  if (g_glfwReady.load()) glfwPostEmptyEvent();
}

bool Main_GetClientSize(GLFWwindow* window, int& width, int& height) {
  if (!window) return false;
  glfwGetFramebufferSize(window, &width, &height);
  return true;
}

void Main_InitialWindowSize(int desktopWidth, int desktopHeight, int& width, int& height) {
  width = desktopWidth - 100 < 1200 ? desktopWidth - 100 : 1200;
  height = desktopHeight - 100 < 800 ? desktopHeight - 100 : 800;
}

void Main_OnWindowRefresh(GLFWwindow* window) {
  GLFWwindow* main = GetMainWindow();
  GLFWwindow* source = main ? main : window;
  int width = 0, height = 0;
  if (!Main_GetClientSize(source, width, height)) return;
  // The loop skips a resize to the same size; the refresh runs it anyway.
  if (width > 0 && height > 0) Main_OnResize(width, height);
  // The window system lost the picture: this tick draws it again.
  RFrameDamage::Mark();
  Main_OnTick();
  glfwSwapBuffers(source);
}

MainInstanceRole Main_AcquireSingleInstance() {
  auto& instance = Instance();
  if (!instance) {
    instance = std::make_unique<Platform::SingleInstance>(Platform::RuntimeFolder(), kInstanceName);
  }
  switch (instance->Acquire()) {
    case Platform::SingleInstance::Role::Second:
      instance.reset();
      return MainInstanceRole::Second;
    case Platform::SingleInstance::Role::Unavailable:
      instance.reset();
      return MainInstanceRole::Unavailable;
    case Platform::SingleInstance::Role::First:
      break;
  }
  instance->StartListening(
      [](const std::string& path) { Main_OnCopyData(RFile::PathFromSystem(path)); });
  return MainInstanceRole::First;
}

void Main_ReleaseSingleInstance() { Instance().reset(); }

int Main_HandOver(const char* argument) {
  if (!argument) return 0;
  const std::string path = ResolveUtf8(argument);
  if (path.empty()) {
    std::fprintf(stderr, "tarlen: cannot open %s\n", argument);
    return 0;
  }
  if (!Platform::SingleInstance::SendPath(Platform::RuntimeFolder(), kInstanceName, path)) {
    std::fprintf(stderr, "tarlen: the running instance did not take the document\n");
  }
  return 0;
}

int Main_Start(int argc, char** argv) {
  const char* argument = argc > 1 ? argv[1] : nullptr;
  if (Main_AcquireSingleInstance() == MainInstanceRole::Second) return Main_HandOver(argument);

  // A signal to end is a close request for the loop; the watcher wakes the
  // loop only once the window library runs.
  Platform::CloseSignals::Install([] {
    if (g_glfwReady.load()) glfwPostEmptyEvent();
  });
  RFrameHeap::ReserveStartUp();
  InstallAllHooks();
  {
    RMutexLock lock(GetAppLock());
    ClearGuiRegistriesAtStart();
  }
  new VevoMapApp();
  const std::u16string dataFolder = RFile::GetAppDataFolder();
  // The heap's filling and the catalogues go on beside the window's opening.
  RStartUpWork::Begin(dataFolder + u"/Assets");
  if (!RFile::IsFolder(dataFolder)) RFile::CreateFolderTree(dataFolder);
  // Saves cut short by a kill leave their temporary files behind for ever,
  // and an older program's could hide a map's old file beside its path.
  RFile::RemoveStaleTempFilesInDataFolder();
  RemoveReplacementLeftoversOfKnownMaps();
  Main_ResetState();
  UpdateDpi();

  glfwSetErrorCallback(&Main_OnGlfwError);
  if (!glfwInit()) {
    RStartUpWork::Finish();
    Fail("the window system cannot start");
    EndWithoutWindow();
    return 1;
  }
  g_glfwReady.store(true);

  int desktopWidth = 1300, desktopHeight = 900;
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
    if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) {
      desktopWidth = mode->width;
      desktopHeight = mode->height;
    }
  }
  int width = 0, height = 0;
  Main_InitialWindowSize(desktopWidth, desktopHeight, width, height);
  const bool windowMade = CreateMainWindow(width, height, kMainWindowTitle) && GetMainWindow();
  RStartUpWork::Finish();
  if (!windowMade) {
    Fail("no window with an OpenGL context can be created");
    g_glfwReady.store(false);
    StopWakers();
    glfwTerminate();
    EndWithoutWindow();
    return 1;
  }
  GLFWwindow* window = GetMainWindow();
  glfwMakeContextCurrent(window);
  glfwSetWindowRefreshCallback(window, &Main_OnWindowRefresh);
  glfwSetWindowSizeLimits(window, 400, 300, GLFW_DONT_CARE, GLFW_DONT_CARE);
  Main_InstallWindowCallbacks(window);
  glfwSetFramebufferSizeCallback(window, &OnFramebufferSize);
  int fbWidth = 0, fbHeight = 0;
  glfwGetFramebufferSize(window, &fbWidth, &fbHeight);
  OnFramebufferSize(window, fbWidth, fbHeight);
  glViewport(0, 0, fbWidth, fbHeight);
  glfwSwapInterval(1);
  RDevice::SetMainThreadId(RDevice::GetCurrentThreadId());

  if (Main_GetClientSize(window, width, height)) ResizeIfChanged(width, height);
  glClearColor(0, 0, 0, 1);
  Main_OpenArgument(argument);
  return -1;
}

int64_t Main_GetLastSwapTime() { return g_lastSwap.load(); }

void Main_SetAfterSwapHook(MainSwapHook hook) { g_afterSwap.store(hook); }

bool Main_LoopIteration() {
  GLFWwindow* window = GetMainWindow();
  if (!window) return false;
  if (Platform::CloseSignals::TakeRequest()) glfwSetWindowShouldClose(window, GLFW_TRUE);
  if (glfwWindowShouldClose(window)) {
    bool mayClose = true;
    {
      RMutexLock lock(GetAppLock());
      if (RApp* app = RApp::Get()) mayClose = app->CanClose();
    }
    if (mayClose) return false;
    glfwSetWindowShouldClose(window, GLFW_FALSE);
  }
  if (g_raiseRequested.exchange(false)) RDevice::BringToFront();
  const int64_t frameStart = Main_GetTickCount();
  glfwMakeContextCurrent(window);
  int width = 0, height = 0;
  if (KnownClientSize(window, width, height)) ResizeIfChanged(width, height);
  // An idle frame draws nothing and keeps the picture shown.
  if (Main_OnTick()) {
    glfwSwapBuffers(window);
    g_lastSwap.store(Main_GetTickCount());
    if (MainSwapHook hook = g_afterSwap.load()) hook();
  }
  WaitForNextFrame(frameStart);
  return true;
}

int Main_Finish() {
  Main_OnShutdown();
  StopWakers();
  g_glfwReady.store(false);
  DestroyMainWindow();
  OnFramebufferSize(nullptr, 0, 0);
  glfwTerminate();
  return 0;
}

int Main_Run(int argc, char** argv) {
  const int started = Main_Start(argc, argv);
  if (started >= 0) return started;
  while (Main_LoopIteration()) {
  }
  return Main_Finish();
}
