#pragma once
// The drive pages manager under test, with or without a window: a fixture
// over the test's harness (WidgetTest or SheetHarness, both of which keep
// the input ring's receiver as `app`). It empties the data folder of the
// mirror folders, the maps and the loading marker, starts the program's
// own entry (TestApp) as the ring's receiver and ends it, runs the view's
// and the top layer's part of a frame, waits for background jobs (a bound
// only a failure reaches), finds the add-cloud dialog on the top layer and
// writes a map's cache folder as the editor leaves it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "../app/AppTestSupport.h"
#include "app/RJobRunner.h"
#include "app/VevoMapView.h"
#include "foundation/RFile.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUIAddCloudDialog.h"
#include "library/RGUIFileListManager.h"
#include "vevomap/document/RVevoMapCacheFolder.h"

namespace file_list_manager_test {

inline std::string N(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

inline void Put(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

template <class Harness>
class ManagerFixture : public Harness {
 protected:
  // After the harness's set-up: an empty Maps folder, a list that shows
  // its rows with details, and the program's entry taking the records.
  void StartProgram() {
    data = N(RFile::GetAppDataFolder());
    std::error_code ignored;
    for (const char* name : {"/GoogleDrive", "/DropBox", "/OneDrive", "/.TEMP", "/Maps",
                             "/MapEnumeration.xml"})
      std::filesystem::remove_all(data + name, ignored);
    std::filesystem::create_directories(data + "/Maps");
    RSettings::SetString(u"App", u"Local", u"LastActivePath", u"");
    RSettings::SetInt(u"App", u"UI", u"MainListLayoutMode", 1);
    RSettings::SetBool(u"App", u"UI", u"bShowListItemDetails", true);
    testApp = std::make_unique<TestApp>();
    testApp->MarkStarted();
    // The ring's records go to the program's own entry (top layer first).
    this->app.onEvent = [this](const RInputEvent& event) { testApp->HandleInputEvent(&event); };
  }
  // Before the harness's tear-down.
  void StopProgram() {
    this->app.onEvent = nullptr;
    WaitForJobs();
    RGUIContextMenu::CloseAllContextMenus();
    CloseAllActionBars();
    CloseSharedAlert();
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    if (testApp) testApp->ClearView();
    testApp.reset();
  }
  // The open job of a reopened map ends before the next test.
  void WaitForJobs() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (RJobRunner::GetJobCount() > 0 && std::chrono::steady_clock::now() < end) {
      RInput::DeliverQueuedMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // The view's and the top layer's part of a frame: update, then tick.
  void UpdateViewAndTopLayer() {
    view->Update();
    view->Tick();
    for (RGUIControl* top : GetTopLayerOrder()) {
      if (!IsControlAlive(top)) continue;
      top->Update();
      if (top->bVisible) top->Tick();
    }
  }
  // The live add-cloud dialog on the top layer (only a shown one when
  // asked), or null.
  RGUIAddCloudDialog* FindAddCloudDialog(bool shownOnly) const {
    for (RGUIControl* c : GetTopLayerOrder()) {
      auto* dialog = dynamic_cast<RGUIAddCloudDialog*>(c);
      if (dialog != nullptr && IsControlAlive(dialog) && (!shownOnly || dialog->bShown))
        return dialog;
    }
    return nullptr;
  }
  // The cache folder of Maps/<mapName>.nodl with its map path written as
  // the editor does (with the data folder's placeholder).
  std::string PutCachePath(const std::string& mapName) {
    const std::string map = data + "/Maps/" + mapName + ".nodl";
    const std::string folder = N(GetDocumentCacheFolder(RStringUtils::ToUTF16(map)));
    Put(folder + "/path.txt", "___APPFOLDER_PLACEHOLDER___/Maps/" + mapName + ".nodl");
    return folder;
  }
  // The marker of a map that was still loading when the program ended.
  void PutLoadingMarker() { Put(data + "/.TEMP/Loading/loading.txt", "Dec 14, 2026 09:00AM"); }

  std::unique_ptr<TestApp> testApp;
  VevoMapView* view = nullptr;
  RGUIFileListManager* manager = nullptr;
  std::string data;
};

}  // namespace file_list_manager_test
