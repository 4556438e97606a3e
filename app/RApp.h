#pragma once
// The application object: the one receiver that stands for the whole
// program. The frame tick and the resize step (app/RMain.h) start, update
// and draw it; the toolkit's per-frame dispatch hands it every input record
// and every queued document path (RAppInterface). It owns the start-up
// loading screen and the queues of asset groups still to load, which it
// works through in drawn frames, as many groups a frame as the frame's time
// holds (at least one), and routes input to the loading
// screen or to the app views (RAppView). RApp is the reusable base,
// VevoMapApp this program's application. Exactly one exists per process:
// it registers itself as the toolkit's application object when made and
// withdraws when destroyed.
//
// Main thread only, except IsStarted (any thread) and the update query,
// which answers through a posted message. The group queues are changed
// under "RInput::mtx". Nothing here fails loudly: start-up folder work that
// fails leaves the folder as it was.
//
//   RApp.cpp             start-up, loading step, drawing, update, input
//   RAppSnapshots.cpp    the per-frame step over the panel snapshots
//   RAppUpdates.cpp      the update offer
//   VevoMapApp.cpp       this program's application
#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "gui/core/RAppInterface.h"
#include "gui/core/RInput.h"

struct GLFWwindow;
class RGUIControl;
class RGUILoadingScreen;
class VevoMapView;

class RApp : public RInput, public RAppInterface {
 public:
  RApp();
  ~RApp() override;
  RApp(const RApp&) = delete;
  RApp& operator=(const RApp&) = delete;

  // The registered application object; null before it is made and after it
  // is destroyed.
  static RApp* Get();
  // An application object exists and has started (any thread).
  static bool IsStarted();
  // Set while the top-layer controls draw.
  static bool IsDrawingTopLayer();

  // ---- Operations ----
  // Called by the first resize step with the main window.
  virtual void Start(GLFWwindow* window) = 0;
  // Closes the views (shut-down, under the application lock).
  virtual void CloseView() = 0;
  // One record of the input ring: to the loading screen while groups are
  // queued, else to the app views.
  bool HandleInputEvent(const RInputEvent* event) override;
  // The update half of the frame tick.
  virtual void Update() = 0;
  // The draw half of the frame tick, every tick.
  virtual void Draw() { DrawFrame(); }
  // Shows or hides the loading screen; updates the app views once nothing
  // is queued.
  virtual void UpdateViews();
  virtual void InvalidateView() {}
  // The screen changed size (every resize step after the first).
  virtual void OnResize(const std::u16string& /*text*/) {}
  // Whether the window may close now.
  virtual bool CanClose() { return true; }
  // Asks the main loop to close the window.
  virtual void Quit();
  // The frame after the last asset group was loaded.
  virtual void OnLoadingFinished() {}
  // Once per start, after Start.
  virtual void CheckForUpdates();
  // Every input record, before it is routed.
  virtual void OnActivity() {}
  void OpenFile(const std::u16string& /*path*/) override {}
  virtual bool AutoSaveOpenMap() { return false; }
  virtual void RefreshView() {}

  // RAppInterface
  bool IsAppStarted() const override { return started.load(); }
  bool IsMainLoopInitialized() const override;
  RInput* GetReceiver() override { return this; }

  // The update offer's answers (300 version text, 301 none, 302 download,
  // 303 not now).
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;

  // ---- Asset groups and the loading screen ----
  // Queues a group to load, renews the progress base and shows the screen.
  void AddAssetGroup(const std::u16string& name);
  // The loading step of the draw: false when nothing is queued (or not
  // started); otherwise draws the loading screen and, from the second such
  // frame on, loads (or unloads) the next groups while the frame, timed on
  // the tick's clock (Main_GetTickCount) from the step's start, is within
  // 16 ms; at least one group.
  bool DrawLoadingStep(const RRectF& clip, float scale);
  bool IsLoadingAssets() const;
  std::vector<std::u16string> GetQueuedGroups() const;
  int GetLoadTotal() const;
  RGUILoadingScreen* GetLoadingScreen() const { return loadingScreen; }

  // Up to three steps over the panel export and snapshot queues (main
  // thread only; false elsewhere); whether any step ran. Run by every
  // update of the loop, drawn or not (MakeSnapshotsBetweenFrames).
  bool ProcessPanelSnapshots();
  // Gives a record to one control in its parent's frame (the screen
  // without a parent).
  static bool DeliverToControl(RGUIControl* control, const RInputEvent* event);

  // The asset groups loaded at once at start-up and the ones queued behind
  // the loading screen, in order.
  static const std::vector<std::u16string>& GetStartUpGroups();
  static const std::vector<std::u16string>& GetQueuedStartUpGroups();
  // The start-up groups that load when a sprite first draws one of their
  // images (RAnimation::SetLoadOnFirstDraw) instead of behind the loading
  // screen.
  static const std::vector<std::u16string>& GetGroupsLoadedOnFirstDraw();

 protected:
  // Start-up steps every application shares.
  void StartUp(GLFWwindow* window);
  // A start-up group: marked to load on first draw when it is one of
  // GetGroupsLoadedOnFirstDraw, else queued (AddAssetGroup).
  void AddStartUpGroup(const std::u16string& name);
  // First part of the update.
  void UpdateFrame();
  // The snapshot and export steps, in every update whether the frame draws
  // or not: their off-screen drawing marks nothing the screen shows.
  void MakeSnapshotsBetweenFrames();
  void DrawFrame();
  void ShutDown();
  // The app views in registration order.
  static std::vector<RGUIControl*> AppViewsInOrder();

  std::atomic<bool> started{false};
  RGUILoadingScreen* loadingScreen = nullptr;
  std::deque<std::u16string> groupsToLoad;
  std::deque<std::u16string> groupsToUnload;
  int loadTotal = 0;
  std::atomic<bool> loadingFrameShown{false};
  std::atomic<bool> loadingWasUp{false};
  // The memory start-up left behind was handed back (once per run).
  std::atomic<bool> startUpSettled{false};
};

class VevoMapApp : public RApp {
 public:
  VevoMapApp();
  ~VevoMapApp() override;

  void Start(GLFWwindow* window) override;
  void CloseView() override;
  void Update() override;
  void InvalidateView() override;
  void OnResize(const std::u16string& text) override;
  bool CanClose() override;
  void CheckForUpdates() override;
  // With a root view the path goes to the current drive page (dropped while
  // there is none); without one, or while the start-up assets load, it
  // waits in pendingPath.
  void OpenFile(const std::u16string& path) override;
  bool AutoSaveOpenMap() override;
  void RefreshView() override;

  VevoMapView* GetView() const;
  const std::u16string& GetPendingPath() const { return pendingPath; }

 protected:
  VevoMapView* view = nullptr;
  std::u16string pendingPath;
};
