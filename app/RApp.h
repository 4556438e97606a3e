#pragma once
// The application object: the one receiver that stands for the whole
// program. The frame tick and the resize step (app/RMain.h) start, update
// and draw it; the toolkit's per-frame dispatch hands it every input record
// and every queued document path (RAppInterface). RApp is the reusable
// base, VevoMapApp this program's application. Exactly one exists per
// process: it registers itself as the toolkit's application object when
// made and withdraws when destroyed. Main thread only, except IsStarted.
#include <atomic>
#include <string>

#include "gui/core/RAppInterface.h"
#include "gui/core/RInput.h"

struct GLFWwindow;

class RApp : public RInput, public RAppInterface {
 public:
  RApp();
  ~RApp() override;
  RApp(const RApp&) = delete;
  RApp& operator=(const RApp&) = delete;

  // The registered application object; null before it is made and after it
  // is destroyed.
  static RApp* Get();

  // Called by the first resize step with the main window.
  virtual void Start(GLFWwindow* window) = 0;
  // Closes the views (shut-down, under the application lock).
  virtual void CloseView() = 0;
  // The update half of the frame tick.
  virtual void Update() = 0;
  // The draw half of the frame tick, every tick.
  virtual void Draw() { DrawFrame(); }
  virtual void UpdateViews() {}
  // The screen changed size (every resize step after the first).
  virtual void OnResize(const std::u16string& /*text*/) {}
  // Whether the window may close now.
  virtual bool CanClose() { return true; }
  // Asks the main loop to close the window.
  virtual void Quit();
  // Once per start, after Start.
  virtual void CheckForUpdates() {}

  // RAppInterface
  bool IsAppStarted() const override { return started.load(); }
  bool IsMainLoopInitialized() const override;
  bool HandleInputEvent(const RInputEvent* event) override;
  void OpenFile(const std::u16string& /*path*/) override {}
  RInput* GetReceiver() override { return this; }

  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;

 protected:
  // Start-up steps every application shares: the data folder, then started.
  void StartUp(GLFWwindow* window);
  // First part of the update: the saved screen rectangle and the
  // application clock.
  void UpdateFrame();
  // Clears the screen to (0.1, 0.1, 0.1, 1).
  void DrawFrame();
  // Clears started.
  void ShutDown();

  std::atomic<bool> started{false};
};

class VevoMapApp : public RApp {
 public:
  VevoMapApp();
  ~VevoMapApp() override;

  void Start(GLFWwindow* window) override;
  void CloseView() override;
  void Update() override;
  // Without a root view the path waits in pendingPath.
  void OpenFile(const std::u16string& path) override;

  const std::u16string& GetPendingPath() const { return pendingPath; }

 protected:
  std::u16string pendingPath;
};
