#pragma once
// Shared pieces of the layout schema panel's tests: the real editor with
// its screen built, a small branch to lay out, the panel opened through the
// editor's menu command, and frames as the application's tick runs them
// (the application lock held, the top layer and the docked slide-ins
// ticked, child changes and posts dispatched, input offered to the top
// layer, then the docked slide-ins, then the map). The preview job runs on
// its thread through the real job runner with its modal progress dialog,
// or - where a test says so - kept and run on the test's thread with a job
// record of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "app/RGUIProcessDialog.h"
#include "app/RJobRunner.h"
#include "foundation/RAppLock.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RMutex.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISlideInDock.h"
#include "styles/RGUILayoutSchemaSlideIn.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "CommandTestSupport.h"

// The requests the kept starter took, in start order.
inline std::vector<RProcessRequest>& KeptLayoutJobs() {
  static std::vector<RProcessRequest> jobs;
  return jobs;
}

class LayoutSchemaTest : public EditorCommandTest {
 public:
  void SetUp() override {
    EditorCommandTest::SetUp();
    KeptLayoutJobs().clear();
    RBackgroundTasks::SetStarter(&RJobRunner::Start);
    app.onEvent = [this](const RInputEvent& event) { Route(event); };
    editor->Enable();
    // A top with three sub-nodes, the middle one with two of its own,
    // laid out as a curved tree to the right.
    top = Node(100, 300, 120, 50);
    for (int i = 0; i < 3; ++i) subs.push_back(Node(0, 0, 100, 40, top));
    leaves.push_back(Node(0, 0, 80, 30, subs[1]));
    leaves.push_back(Node(0, 0, 80, 30, subs[1]));
    RVevoMapLayout::SetSubNodeLayout(top, 1, 4, true, false);
    Select(top);
  }
  void TearDown() override {
    EXPECT_TRUE(RJobRunner::WaitForAll());
    Frames(2);
    RBackgroundTasks::SetStarter(nullptr);
    KeptLayoutJobs().clear();
    EditorCommandTest::TearDown();
  }

  // Jobs are kept, not started, until RunKeptJob.
  static void KeepJobs() {
    RBackgroundTasks::SetStarter([](RProcessRequest& request) {
      KeptLayoutJobs().push_back(std::move(request));
      return true;
    });
  }
  // Runs the oldest kept job here with a record of the test's own; the
  // record's final progress, state and title. The finished id is posted as
  // the progress display would.
  struct JobEnd {
    int32_t progress = 0;
    int32_t state = 0;
    std::u16string title;
    std::u16string message;
  };
  JobEnd RunKeptJob() {
    JobEnd end;
    if (KeptLayoutJobs().empty()) return end;
    RProcessRequest job = std::move(KeptLayoutJobs().front());
    KeptLayoutJobs().erase(KeptLayoutJobs().begin());
    RProcessInterface record;
    job.procedure(record.GetKey(), job.argument);
    end.progress = RProcessInterface::GetProgress(record.GetKey());
    end.state = RProcessInterface::GetState(record.GetKey());
    end.title = RProcessInterface::GetTitle(record.GetKey());
    end.message = RProcessInterface::GetMessage(record.GetKey());
    RInput::PostMessageId(job.receiver, job.finishedId);
    return end;
  }

  RGUILayoutSchemaSlideIn* Panel() const {
    RGUIControl* control = editor->pLayoutSchemaSlideIn;
    return control && IsControlAlive(control) ? dynamic_cast<RGUILayoutSchemaSlideIn*>(control)
                                              : nullptr;
  }
  // The schema menu's "Layout Schema" for the selected node.
  void Open(RGUIVevoMapNode* node) {
    Select(node);
    Send(6023);
  }

  // Input as the application routes it: the top layer (modal dialogs),
  // the docked slide-ins, then the map.
  void Route(const RInputEvent& event) {
    const RRectF screen = ::GetScreenRect();
    const std::vector<RGUIControl*> layer = GetTopLayerOrder();
    for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
      if (IsControlAlive(*it) && (*it)->bVisible && (*it)->HandleInput(screen, 1.0f, &event, true))
        return;
    }
    for (RGUIControl* slideIn : GetDockedSlideIns()) {
      if (IsControlAlive(slideIn) && slideIn->HandleInput(screen, 1.0f, &event, false)) return;
    }
    root->HandleInput(screen, 1.0f, &event, true);
  }
  // One frame of the application's tick.
  void AppFrame() {
    RMutexLock lock(GetAppLock());
    AdvanceClock(16);
    ProcessTopLayerQueue();
    for (RGUIControl* control : GetTopLayerOrder()) {
      if (IsControlAlive(control)) control->Tick();
    }
    RInput::DispatchPending(&app);
    editor->Update();
    editor->Tick();
    for (RGUIControl* slideIn : GetDockedSlideIns()) {
      if (IsControlAlive(slideIn)) slideIn->Tick();
    }
    DeleteQueuedControls();
  }
  void AppFrames(int n) {
    for (int i = 0; i < n; ++i) AppFrame();
  }
  // Frames until the panel is no longer busy; a failure gives up after
  // 60 s.
  bool WaitForPreviews() {
    const auto start = std::chrono::steady_clock::now();
    while (Panel() && Panel()->IsBusy()) {
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) return false;
      AppFrame();
    }
    AppFrames(30);
    return Panel() != nullptr;
  }
  static RGUIProcessDialog* ProgressDialog() {
    ProcessTopLayerQueue();
    for (RGUIControl* control : GetTopLayerOrder()) {
      if (IsControlAlive(control, 35)) return static_cast<RGUIProcessDialog*>(control);
    }
    return nullptr;
  }
  // A tap in the middle of a control, through the input ring.
  void Tap(RGUIControl* control) {
    const RRectF r = control->GetScreenRect(true, false);
    const float x = (r.left + r.right) / 2;
    const float y = (r.top + r.bottom) / 2;
    Press(x, y);
    AppFrame();
    Release(x, y);
    AppFrames(3);
  }
  // The places of the branch's nodes (targets, where animations end).
  std::vector<RPointF> Places() const {
    std::vector<RPointF> places;
    for (RGUIVevoMapNode* n : {top, subs[0], subs[1], subs[2], leaves[0], leaves[1]})
      places.push_back({n->GetTargetX(), n->GetTargetY()});
    return places;
  }
  int HistoryCount() const { return editor->GetCount(); }

  RGUIVevoMapNode* top = nullptr;
  std::vector<RGUIVevoMapNode*> subs;
  std::vector<RGUIVevoMapNode*> leaves;
};
