// The frame tick, the resize step and the shut-down sequence, and the
// process-wide flags they share.
#include <GLFW/glfw3.h>

#include <atomic>

#include "app/RApp.h"
#include "app/RGLQueues.h"
#include "app/RMain.h"
#include "app/RScreen.h"
#include "foundation/RThreadScope.h"
#include "app/RWindowCallbacks.h"
#include "foundation/RAppClock.h"
#include "foundation/RAppLock.h"
#include "foundation/RAssetRegistry.h"
#include "foundation/RDevice.h"
#include "foundation/RFramePhases.h"
#include "foundation/RMutex.h"
#include "foundation/RSettings.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "library/RMapDetailsPool.h"
#include "platform/PlatformFilePicker.h"
#include "render/RAnimation.h"
#include "render/RFrameDamage.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/RDriverWarmUp.h"
#include "render/RScreenCopy.h"
#include "render/RShaderPrograms.h"
#include "render/RVertexArena.h"
#include "render/RSprite.h"
#include "render/RTexture.h"

namespace {

std::atomic<bool> g_initialized{false};
std::atomic<bool> g_quitting{false};
std::atomic<int64_t> g_lastUpdate{0};
std::atomic<float> g_windowWidth{0};
std::atomic<float> g_windowHeight{0};
std::atomic<MainClockFunction> g_clock{nullptr};
std::atomic<int64_t> g_lastDraw{0};
std::atomic<int64_t> g_lastMarkedDraw{0};
// The last drawn frame whose layer under the overlay had changed.
std::atomic<int64_t> g_lastLayerDraw{0};

void RecordMainThread() {
  const uint64_t self = RDevice::GetCurrentThreadId();
  if (RDevice::GetMainThreadId() != self) RDevice::SetMainThreadId(self);
}

// The renderer reads the viewport back from RGLCaps (off-screen passes
// restore it, pixel read-back scales by it).
void StoreViewport() {
  if (!glfwGetCurrentContext()) return;
  GLint v[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, v);
  RGLCaps::SetScreenRect({static_cast<float>(v[1]), static_cast<float>(v[0]),
                          static_cast<float>(v[3]), static_cast<float>(v[2])});
}

}  // namespace

bool Main_IsInitialized() { return g_initialized.load(); }
bool Main_IsQuitting() { return g_quitting.load(); }

void Main_ResetState() {
  g_lastUpdate.store(0);
  g_lastDraw.store(0);
  g_lastMarkedDraw.store(0);
  g_lastLayerDraw.store(0);
  RFrameDamage::Reset();
  RFrameDamage::Mark();
  RShaderPrograms::ForgetContextObjects();
  RVertexArena::ForgetContextObjects();
  RScreenCopy::ForgetContextObjects();
  RDriverWarmUp::ForgetContext();
  g_initialized.store(false);
  g_quitting.store(false);
  RGLCaps::SetQuitting(false);
  ClearScreenInitialized();
  // An empty screen rectangle makes the loop's size comparison run the
  // first resize step.
  SetScreenRect({0, 0, 0, 0});
}

void Main_GetWindowSize(float& width, float& height) {
  width = g_windowWidth.load();
  height = g_windowHeight.load();
}

void Main_SetClockFunction(MainClockFunction function) { g_clock.store(function); }

int64_t Main_GetTickCount() {
  if (MainClockFunction clock = g_clock.load()) return clock();
  return MonotonicMilliseconds();
}

int64_t Main_GetLastUpdateTime() { return g_lastUpdate.load(); }

int64_t Main_UpdateInterval(int64_t appClock, int64_t lastActivity) {
  const uint64_t sinceActivity =
      static_cast<uint64_t>(appClock) - static_cast<uint64_t>(lastActivity);
  return sinceActivity < 200 ? 16 : 66;
}

bool Main_IsUpdateDue(int64_t now, int64_t lastUpdate, int64_t interval) {
  const int64_t elapsed = now - lastUpdate;
  return elapsed < 0 || 2 * elapsed >= interval;
}

int64_t Main_FrameWaitMs(int64_t now, int64_t frameStart, bool active, bool inputPending,
                         int64_t idlePeriod) {
  const int64_t elapsed = now - frameStart;
  if (elapsed < 0) return 0;
  const int64_t period = inputPending ? 8 : (active ? 16 : idlePeriod);
  return elapsed >= period ? 0 : period - elapsed;
}

int64_t Main_IdlePeriodMs(int64_t frameStart, bool marked, int64_t request) {
  if (marked) return 100;
  if (request == 0) return 200;
  const int64_t untilRequest = request - frameStart;
  return untilRequest < 0 ? 0 : (untilRequest > 200 ? 200 : untilRequest);
}

bool Main_IsRedrawDue(int64_t now, int64_t lastDraw, int64_t lastMarkedDraw, bool marked) {
  const int64_t elapsed = now - lastDraw;
  const bool quiet = lastDraw - lastMarkedDraw >= kMainQuietAfterMs;
  return marked || elapsed < 0 || (!quiet && elapsed >= kMainSafetyRedrawMs);
}

int64_t Main_GetLastDrawTime() { return g_lastDraw.load(); }

int64_t Main_GetLastMarkedDrawTime() { return g_lastMarkedDraw.load(); }

bool Main_OnTick() {
  // Before the lock: a map's open job takes it node by node meanwhile.
  if (g_initialized.load() && !g_quitting.load()) RDriverWarmUp::RunIfRequested();
  RMutexLock lock(GetAppLock());
  if (!g_initialized.load() || g_quitting.load()) return false;
  RecordMainThread();
  RApp* app = RApp::Get();
  if (!app) return false;
  StoreViewport();
  {
    RFramePhases::Scope phase(RFramePhases::kDeleteControls);
    DeleteQueuedControls();
  }
  {
    RFramePhases::Scope phase(RFramePhases::kTopLayerQueue);
    ProcessTopLayerQueue();
  }
  const int64_t now = Main_GetTickCount();
  const int64_t interval =
      Main_UpdateInterval(RAppClock::GetFrameTime(), RInput::GetLastActivity());
  // A frame asked for by now (a fade's next step, a sheet's next picture)
  // shows a step the frame clock must reach: at the idle pace the update
  // would wait up to 33 ms, the frame would draw the old step and ask for
  // itself again, and each 30 ms step would take 33 ms and spare frames.
  const int64_t request = RFrameDamage::GetRequestTime();
  const bool requestDue = request != 0 && request <= now;
  if (requestDue || Main_IsUpdateDue(now, g_lastUpdate.load(), interval)) {
    g_lastUpdate.store(now);
    {
      RFramePhases::Scope phase(RFramePhases::kUploads);
      RGLQueues::RunTickStep();
    }
    {
      RFramePhases::Scope phase(RFramePhases::kDispatch);
      RInput::DispatchPending(app);
    }
    RFramePhases::Scope phase(RFramePhases::kUpdate);
    app->Update();
  }
  // Taken after the update, whose changes this frame shows; what marks
  // while the frame draws asks for the next one.
  const bool marked = RFrameDamage::Take(now);
  if (!Main_IsRedrawDue(now, g_lastDraw.load(), g_lastMarkedDraw.load(), marked)) return false;
  // A safety frame draws everything while the layer under the overlay (a
  // map) changed in the last quiet period: it is there for a change nothing
  // marked. Past that, marks of the overlay alone (a progress strip stepping
  // for minutes) keep safety frames coming, and those copy the layer: each
  // would otherwise draw the whole map again, a second apart.
  if (marked && RFrameDamage::IsLayerMarked()) g_lastLayerDraw.store(now);
  if (!marked && g_lastDraw.load() - g_lastLayerDraw.load() < kMainQuietAfterMs)
    RFrameDamage::MarkLayerChange();
  g_lastDraw.store(now);
  if (marked) g_lastMarkedDraw.store(now);
  RFrameDamage::BeginDraw();
  RFramePhases::Scope phase(RFramePhases::kDraw);
  app->Draw();
  RFrameDamage::EndDraw();
  return true;
}

bool Main_OnResize(int width, int height) {
  if (g_quitting.load() || !RApp::Get()) return false;
  RMutexLock lock(GetAppLock());
  RecordMainThread();
  const bool first = !IsScreenInitialized();
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  g_windowWidth.store(w);
  g_windowHeight.store(h);
  if (first) {
    RSettings::Load();
    RInput::ResetRegistry();
    ResetGLQueues();
    // Programs built on an earlier try stay; only the missing ones are
    // built. On failure the screen stays uninitialised, so the loop tries
    // again on its next iteration.
    if (!Main_CreateShaderPrograms()) return false;
    RShaderPrograms::CreateDefaultTexCoordBuffer();
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_SMOOTH);
  }
  RGLCaps::SetScreenView({{0, 0, h, w}, h, w * 0.5f, h * 0.5f});
  UpdateShaderViewUnits();
  glViewport(0, 0, width, height);
  InitScreen(w, h);

  RApp* app = RApp::Get();
  if (!first) {
    app->OnResize(std::u16string());
  } else {
    app->Start(GetMainWindow());
    ReRegisterSharedControls();
    app->CheckForUpdates();
    app->UpdateViews();
    // The start has read every image's header, the fonts' tables and the
    // language table from the embedded assets; let go of those pages now
    // rather than once the home screen has drawn, where they would sit on
    // top of the loading's own memory. What is read again comes back.
    RAssetRegistry::ReleaseReadPages();
  }
  Main_ResetActiveTouches();
  g_initialized.store(true);
  RFrameDamage::Mark();
  return true;
}

void Main_OnShutdown() {
  if (g_quitting.exchange(true)) return;
  // From here no tick runs: a worker waiting for an upload or for the
  // graphics must give up now, or a save that waits for one would hold the
  // wait below forever.
  RGLCaps::SetQuitting(true);
  // An open desktop file pick would answer into a program that is gone:
  // it ends as a cancel, and its worker is waited for (bounded).
  Platform::FilePickerService::CancelAll();
  Platform::FilePickerService::WaitForWorkers(2000);
  while (RThreadScope::AnyHoldsShutdown()) RDevice::Sleep(100);
  // Details readers post to lists that are about to go: they stop first,
  // before the application lock is taken (a finishing reader needs it).
  RMapDetailsPool::GetInstance().Shutdown();

  RMutexLock lock(GetAppLock());
  g_initialized.store(false);
  RApp* app = RApp::Get();
  if (app) app->CloseView();
  ShutdownScreen();
  // Destructors queue parts of their own (a text box's scroll bars) for the
  // next step: the steps run until nothing more is queued (a few levels
  // deep; a busy editor holds the queue), or those parts would outlive the
  // registries unreachable.
  for (int step = 0; step < 16 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
  ClearGuiRegistries();
  RSettings::Save();
  delete app;
  RAnimation::Shutdown();
}
