#pragma once
// Shared pieces of the widget tests: the toolkit fixture with the asset
// catalogue and fonts enumerated and this folder's control types
// registered, a receiver that records the commands and int values that
// reach it, and pointer input pushed through the input ring the way the
// shell delivers it.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/RAppClock.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGuiWidgetsSetup.h"
#include "render/RAnimation.h"
#include "render/RFont.h"

struct RecordedCommand {
  int id = 0;
  int value = 0;
  bool operator==(const RecordedCommand&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RecordedCommand& c) {
  return out << "{" << c.id << ", " << c.value << "}";
}

class RecordingReceiver : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl*, void* data1, void*) override {
    received.push_back({id, data1 ? *static_cast<const int*>(data1) : 0});
    return true;
  }
  std::vector<RecordedCommand> received;
};

// A control that takes every press it gets and counts them.
class PressRecorder : public TestControl {
 public:
  bool OnPress(const RRectF&, float, float, float) override {
    ++presses;
    return true;
  }
  int presses = 0;
};

// A menu's own item records (its bar buttons carry internal ids).
class MenuPeek : public RGUIContextMenu {
 public:
  static const RGUIContextMenuItem& Item(const RGUIContextMenu* menu, int index) {
    return (menu->*(&MenuPeek::mpMenuItems)).at(index);
  }
};

class WidgetTest : public GuiTest {
 protected:
  static void SetUpTestSuite() {
    RAnimation::Shutdown();
    RAnimation::EnumerateAnimations(u"");
    RAnimation::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  static void TearDownTestSuite() { RAnimation::Shutdown(); }

  void SetUp() override {
    GuiTest::SetUp();
    InstallGuiWidgets();
    SetActiveTouchCount(1);
    SetLastPointerPosition(0, 0);
    root = new TestControl();
    root->SetSize(800, 600);
    receiver = new RecordingReceiver();
    app.onEvent = [this](const RInputEvent& event) {
      root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
  }
  void TearDown() override {
    app.onEvent = nullptr;
    root->DeleteLater();
    receiver->DeleteLater();
    GuiTest::TearDown();
  }

  void Push(uint32_t message, float x, float y, int pointers = 1) {
    SetLastPointerPosition(x, y);
    RInputEvent event;
    event.uMessage = message;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = true;
    event.iPointerCount = pointers;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }
  void Press(float x, float y) { Push(513, x, y); }
  void Move(float x, float y) { Push(512, x, y); }
  void Release(float x, float y) { Push(514, x, y); }

  TestControl* root = nullptr;
  RecordingReceiver* receiver = nullptr;
};
