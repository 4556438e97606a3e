#pragma once
// The fixture of the content overlays (volume control, audio recorder)
// without a display: the overlay fixture's routing and ticks, this folder's
// types registered, action-bar texts recorded instead of shown, and whole
// frames in the shell's order: the top-layer queue, the clock, the input
// ring and the posts, the top layer's layout and ticks, the drawing step of
// the controls that are no longer shown (where a control queues its own
// deletion; it draws nothing, so no context is needed), the deletion step.
#include <string>
#include <vector>

#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGuiHooks.h"
#include "gui/widgets/OverlayTestSupport.h"

class ContentOverlayTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    InstallGuiContent();
    Bars().clear();
    RGuiHooks::Table hooks;
    hooks.showActionBarMessage = [](const std::u16string& text, int) { Bars().push_back(text); };
    RGuiHooks::Install(hooks);
  }

  static std::vector<std::u16string>& Bars() {
    static std::vector<std::u16string> bars;
    return bars;
  }

  void ShellFrame() {
    ProcessTopLayerQueue();
    AdvanceClock(16);
    RInput::DispatchPending(&app);
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c)) c->Update();
    }
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c) && c->bVisible) c->Tick();
    }
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (!IsControlAlive(c) || c->IsShown()) continue;
      RRectF screen = ::GetScreenRect();
      c->Draw(screen, 1.0f);
    }
    DeleteQueuedControls();
  }
  void ShellFrames(int count) {
    for (int i = 0; i < count; ++i) ShellFrame();
  }
};
