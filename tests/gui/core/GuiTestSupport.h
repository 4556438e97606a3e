#pragma once
// Test support for the toolkit: a fake application that tests register as
// started (so posts, sends and input are accepted), a plain control class to
// build trees with, and a fixture that sets DPI 150, a screen rectangle, the
// application clock and the fake app, and empties the registries between
// tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/RAppClock.h"
#include "foundation/RAppLock.h"
#include "gui/core/RAppInterface.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"

class FakeApp : public RAppInterface, public RInput {
 public:
  bool started = true;
  bool mainLoopInitialized = true;
  std::vector<RInputEvent> events;
  std::vector<std::u16string> openedFiles;
  // Called for every input record after it is recorded (may be empty).
  std::function<void(const RInputEvent&)> onEvent;

  bool IsAppStarted() const override { return started; }
  bool IsMainLoopInitialized() const override { return mainLoopInitialized; }
  bool HandleInputEvent(const RInputEvent* event) override {
    events.push_back(*event);
    if (onEvent) onEvent(*event);
    return true;
  }
  void OpenFile(const std::u16string& path) override { openedFiles.push_back(path); }
  RInput* GetReceiver() override { return this; }
  bool OnCommand(int, RGUIControl*, void*, void*) override { return false; }
};

// A control that draws nothing and records what reaches it.
class TestControl : public RGUIControl {
 public:
  explicit TestControl(int type = 0, bool useDpi = true) : RGUIControl(type, useDpi) {}
  void Draw(RRectF&, float) override { ++draws; }
  bool OnCommand(int id, RGUIControl*, void*, void*) override {
    commands.push_back(id);
    return true;
  }
  int draws = 0;
  std::vector<int> commands;
};

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallGuiCoreHooks();
    ClearGuiRegistriesAtStart();
    SetDpi(150, 150);
    SetScreenRect({0, 0, 600, 800});
    GetSavedScreenRect(true);
    RAppClock::SetFrameTime(100000);
    RAppInterface::Register(&app);
  }
  void TearDown() override {
    // Whatever a test queued for deletion goes now, then nothing is left
    // registered for the next test.
    // Destructors may queue more (a panel its bars): a few steps drain it.
    for (int step = 0; step < 8 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
    RInput::DeliverQueuedMessages();
    RAppInterface::Register(nullptr);
    ClearGuiRegistriesAtStart();
  }
  // Advances the application clock.
  static void AdvanceClock(int64_t ms) { RAppClock::SetFrameTime(RAppClock::GetFrameTime() + ms); }
  FakeApp app;
};
