#pragma once
// The application object of the shell's tests: its start-up left out,
// started at once, the root view attached on request, and every command it
// answers recorded.
#include <vector>

#include "app/RApp.h"
#include "app/VevoMapView.h"

class TestApp : public VevoMapApp {
 public:
  // Nothing was loaded, so the shut-down has nothing to unload.
  ~TestApp() override { started.store(false); }
  void MarkStarted() { started.store(true); }
  using RApp::MakeSnapshotsBetweenFrames;
  void AttachView() {
    view = new VevoMapView();
    view->Attach(nullptr, this, false);
  }
  void ClearView() {
    delete view;
    view = nullptr;
  }
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override {
    commands.push_back(id);
    return VevoMapApp::OnCommand(id, sender, data1, data2);
  }
  std::vector<int> commands;
};
