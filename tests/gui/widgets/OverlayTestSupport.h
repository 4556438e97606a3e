#pragma once
// The fixture of the overlay tests (alert, action bar): input goes to the
// top layer first, newest in front, and only what it leaves reaches the
// root, as the application's view routes it; a frame applies the top-layer
// queue, advances the clock and ticks the top layer and the root. Keys and
// the escape record are pushed through the input ring like pointer input.
// Whatever alert or bar a test leaves is closed and let go at tear-down.
#include <algorithm>
#include <vector>

#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/WidgetTestSupport.h"

class OverlayTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    LetOverlaysGo();
    app.onEvent = [this](const RInputEvent& event) { Route(event); };
  }
  void TearDown() override {
    LetOverlaysGo();
    WidgetTest::TearDown();
  }

  // As the application view: the top layer from the front, then the root.
  void Route(const RInputEvent& event) {
    const std::vector<RGUIControl*> layer = GetTopLayerOrder();
    for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
      RGUIControl* c = *it;
      if (!IsControlAlive(c) || !c->bVisible || !c->bEnabled) continue;
      if (c->HandleInput(::GetScreenRect(), 1.0f, &event, false)) return;
    }
    below.push_back(event.uMessage);
    root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
  }

  // One frame: the top-layer queue, the clock, the ticks of the visible
  // top layer (as the view ticks it), queued messages.
  void Frame(int64_t ms = 16) {
    ProcessTopLayerQueue();
    AdvanceClock(ms);
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c) && c->bVisible) c->Tick();
    }
    RInput::DispatchPending(&app);
  }
  void Frames(int count, int64_t ms = 16) {
    for (int i = 0; i < count; ++i) Frame(ms);
  }

  void Key(uint32_t message, uint32_t code = 0) {
    RInputEvent event;
    event.uMessage = message;
    event.uParam = code;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }
  void Click(float x, float y) {
    Press(x, y);
    Release(x, y);
    // What the click's handlers posted.
    RInput::DispatchPending(&app);
  }
  // The centre of a child of a top-layer control, on the screen.
  static RPointF CentreOf(const RGUIControl* owner, const RGUIControl* child) {
    return {owner->iRelativeX + child->iRelativeX + child->iWidth / 2,
            owner->iRelativeY + child->iRelativeY + child->iHeight / 2};
  }

  // Closes the shared alert and every bar, and lets them go as their next
  // drawing would.
  static void LetOverlaysGo() {
    ProcessTopLayerQueue();
    RGUIAlert* alert = GetSharedAlert();
    CloseSharedAlert();
    if (alert) alert->DeleteLater();
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c) && (c->ctControlType == 33 || c->ctControlType == 84)) {
        c->DeleteLater();
      }
    }
  }

  // Input records that passed the top layer.
  std::vector<uint32_t> below;
};
