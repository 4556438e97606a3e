// The map library's drive pages at 1200 x 800 in both skins, driven
// through the input ring with real frames: the tab bar with a cloud tab,
// the add-cloud dialog (and its going once closed), and the recovery
// question of a map that was still loading when the program ended.
// Pictures for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "../app/AppTestSupport.h"
#include "app/RJobRunner.h"
#include "app/RMain.h"
#include "app/VevoMapView.h"
#include "foundation/RFile.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIPageFlipper.h"
#include "gui/widgets/RGUITabBar.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUIAddCloudDialog.h"
#include "library/RGUIFileListManager.h"
#include "support/SheetHarness.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RVevoMapCacheFolder.h"

namespace {

namespace fs = std::filesystem;

std::string N(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

// The stream is a temporary, so it is flushed and closed before Put returns and the program can
// read the file at once. An existing file is overwritten.
void Put(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Each skin gets its own view: Build attaches one to the running TestApp and Close takes it away
// again, so the two must alternate. Files and settings that the view reads at start have to be in
// place before Build.
class DrivePagesSheet : public SheetHarness {
 protected:
  DrivePagesSheet() {
    sheetWidth = 1200;
    sheetHeight = 800;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallAllHooks();
    InstallGuiContent();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ScrollBars/Mobile", u"GUI/ScrollBars/Default",
                                            u"Icons/Colored", u"Icons/Simple/64x64",
                                            u"GUI/CheckBoxes/Default", u"GUI/ContextMenu"}));
    ASSERT_TRUE(RFont::EnsureFamilyLoaded(u"SpinCycle"));
    NewRoot();
    data = N(RFile::GetAppDataFolder());
    // Folders left by an earlier test would change which tabs show and what is restored. The error
    // code keeps a failed removal from throwing.
    std::error_code ignored;
    for (const char* name : {"/GoogleDrive", "/DropBox", "/OneDrive", "/.TEMP", "/Maps",
                             "/MapEnumeration.xml"})
      fs::remove_all(data + name, ignored);
    fs::create_directories(data + "/Maps");
    // Settings outlive a test, so the ones these pages depend on are set to known values before
    // the app object is made.
    RSettings::SetString(u"App", u"Local", u"LastActivePath", u"");
    RSettings::SetUInt(u"App", u"UI", u"DrivePage", 0);
    RSettings::SetInt(u"App", u"UI", u"MainListLayoutMode", 1);
    RSettings::SetBool(u"App", u"UI", u"bShowListItemDetails", true);
    testApp = std::make_unique<TestApp>();
    testApp->MarkStarted();
    // Frames dispatches input to the harness's app, and this hook passes each event on to the
    // TestApp. It captures this, so TearDown clears it before testApp goes.
    app.onEvent = [this](const RInputEvent& event) { testApp->HandleInputEvent(&event); };
  }
  void TearDown() override {
    app.onEvent = nullptr;
    WaitForJobs();
    RGUIContextMenu::CloseAllContextMenus();
    CloseAllActionBars();
    CloseSharedAlert();
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    // A failed ASSERT in SetUp skips the test body but still runs TearDown, so testApp may be null
    // here.
    if (testApp) testApp->ClearView();
    testApp.reset();
    SheetHarness::TearDown();
  }
  void Build() {
    testApp->AttachView();
    view = testApp->GetView();
    ASSERT_NE(view, nullptr);
    manager = view->library;
    view->RestoreLastState();
    ApplySkinToAllViews();
    Frames(10);
  }
  // Unlike TearDown this keeps testApp, so the next skin can call Build again. Jobs are waited for
  // first, while the view still exists.
  void Close() {
    WaitForJobs();
    CloseSharedAlert();
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    testApp->ClearView();
    DeleteQueuedControls();
    view = nullptr;
    manager = nullptr;
  }
  // Messages are delivered while waiting, since no frames run here to do it. After 60 seconds the
  // loop gives up without failing the test.
  void WaitForJobs() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (RJobRunner::GetJobCount() > 0 && std::chrono::steady_clock::now() < end) {
      RInput::DeliverQueuedMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // One pass stands for one frame: input, queued top-layer work, messages, then the clock and the
  // controls. The clock moves 16 ms a pass whatever the real time, so Frames(10) is 160 ms to the
  // program. Needs a view, so only valid between Build and Close.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      RInput::DispatchPending(&app);
      ProcessTopLayerQueue();
      RInput::DeliverQueuedMessages();
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      view->Update();
      view->Tick();
      for (RGUIControl* top : GetTopLayerOrder()) {
        // A control can go while the frame runs, so each is checked before use. Visibility is read
        // after Update, so a control that hides itself there gets no Tick in this frame.
        if (!IsControlAlive(top)) continue;
        top->Update();
        if (top->bVisible) top->Tick();
      }
    }
  }
  void PushEvent(uint32_t message, float x, float y) {
    SetLastPointerPosition(x, y);
    RInputEvent event;
    event.uMessage = message;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = true;
    // Stamped with the simulated clock: the two frames run after each event put the 514 of a tap
    // 32 ms after its 513.
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    Frames(2);
  }
  void Tap(RGUIControl* control) {
    ASSERT_NE(control, nullptr);
    const RRectF r = control->GetScreenRect(true, false);
    const float x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    // Puts at least a second of frame time between two taps, so they are not close enough in time
    // to be taken together.
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 1000);
    PushEvent(513, x, y);
    PushEvent(514, x, y);
    Frames(10);
  }
  RGUIAddCloudDialog* Dialog() const {
    for (RGUIControl* c : GetTopLayerOrder()) {
      auto* dialog = dynamic_cast<RGUIAddCloudDialog*>(c);
      if (dialog != nullptr && IsControlAlive(dialog)) return dialog;
    }
    return nullptr;
  }
  ImageProbe::Picture Picture(const std::string& name) {
    // The view comes first and the top layer follows in its own order, so dialogs are drawn over
    // the page.
    std::vector<RGUIControl*> layer = {view};
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c)) layer.push_back(c);
    }
    ImageProbe::Picture p = DrawSheet(layer, 15);
    Save(p, "DrivePages_" + name);
    return p;
  }

  std::unique_ptr<TestApp> testApp;
  // Borrowed from testApp's view; both are null before Build and after Close.
  VevoMapView* view = nullptr;
  RGUIFileListManager* manager = nullptr;
  std::string data;
};

TEST_F(DrivePagesSheet, TheTabBarWithACloudTabAndTheAddCloudDialog) {
  // Made once, before the first Build; Close leaves it on disk, so the second skin finds it too.
  fs::create_directories(data + "/GoogleDrive");
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(N(skin));
    RGUIColorManager::GetInstance().SetSkin(skin);
    Build();
    RGUITabBar* tabs = manager->GetTabBar();
    ASSERT_TRUE(tabs->GetItemRecord(1)->visible);
    ASSERT_TRUE(tabs->GetItemRecord(4)->visible);
    Tap(tabs->GetButton(1));
    EXPECT_EQ(manager->GetPageFlipper()->GetCurrentPageIndex(), 1);
    // 1200 x 750 is a large screen: the bar runs along the bottom, in the
    // accent colour.
    const RRectF bar = tabs->GetScreenRect(true, false);
    EXPECT_NEAR(bar.bottom, 800, 1);
    EXPECT_NEAR(bar.bottom - bar.top, DpiScaleX(50), 1);
    const ImageProbe::Picture tabsPicture = Picture("Tabs_" + N(skin));
    const RColorRGBA accent = RGUIColorManager::GetInstance().GetColor(3);
    EXPECT_GT(CountNear(tabsPicture, {bar.top + 5, 5, bar.bottom - 5, 60}, accent, 12), 500);

    Tap(tabs->GetButton(4));
    RGUIAddCloudDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->bShown);
    const ImageProbe::Picture p = Picture("AddCloud_" + N(skin));
    // The dialog in the middle of the dimmed screen, only Dropbox offered.
    const RRectF d = dialog->GetScreenRect(true, false);
    EXPECT_NEAR((d.left + d.right) / 2, 600, 1);
    EXPECT_NEAR((d.top + d.bottom) / 2, 400, 1);
    EXPECT_FALSE(dialog->GetGoogleDriveButton()->bVisible);
    EXPECT_TRUE(dialog->GetDropBoxButton()->bVisible);
    const uint8_t* corner = p.At(5, 5);
    // The three channels must average below 120: a grey of 100 gives 300 and passes, white gives
    // 765 and fails.
    EXPECT_LT(int(corner[0]) + corner[1] + corner[2], 3 * 120);
    const RRectF b = dialog->GetDropBoxButton()->GetScreenRect(true, false);
    // Asks for white pixels worth five full rows of the button: more than 1000 if it is 200 wide.
    EXPECT_GT(CountNear(p, b, RColorRGBA(255, 255, 255, 255), 8), int((b.right - b.left) * 5));

    // Closed, it goes at its next drawing.
    Tap(dialog->GetCloseButton());
    EXPECT_FALSE(dialog->bShown);
    // Tab 4 only opens the dialog; the selection is still the cloud tab tapped before.
    EXPECT_EQ(tabs->GetSelectedIndex(), 1);
    // This drawing is needed, not just the picture: it queues the closed dialog for deletion, and
    // the next line frees it. After that the pointer may only be passed to IsControlAlive.
    Picture("AddCloudClosed_" + N(skin));
    DeleteQueuedControls();
    EXPECT_FALSE(IsControlAlive(dialog));
    Close();
  }
}

TEST_F(DrivePagesSheet, TheRecoveryQuestionNamesTheMapThatFailedToLoad) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(N(skin));
    RGUIColorManager::GetInstance().SetSkin(skin);
    // The map file itself is not written; only its cache folder is, and the path here serves to
    // find that folder.
    const std::string map = data + "/Maps/Holiday Plans.nodl";
    const std::string cache = N(GetDocumentCacheFolder(RStringUtils::ToUTF16(map)));
    // Written anew for each skin, because the tap at the end of the loop removes the cache. It
    // must precede Build, which restores the last state.
    Put(cache + "/path.txt", "___APPFOLDER_PLACEHOLDER___/Maps/Holiday Plans.nodl");
    Put(cache + "/Content.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><Content/>");
    Put(data + "/.TEMP/Loading/loading.txt", "Dec 14, 2026 09:00AM");
    Build();
    RGUIAlert* alert = GetSharedAlert();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(IsAlertShown());
    // A null text becomes an empty string, so the comparison fails instead of crashing.
    const char16_t* text = alert->pMessage->GetText();
    EXPECT_EQ(std::u16string(text ? text : u""),
              u"Oops! Looks like \"Holiday Plans\" failed to load last time. Would you like to "
              u"try again? You may also contact support@larkspinel.com and they will help you "
              u"with this file if you don't discard it");
    Picture("Recovery_" + N(skin));
    // The second button is the one that discards the map, so its cache folder must be gone
    // afterwards.
    Tap(alert->pSecondButton);
    EXPECT_FALSE(fs::exists(cache));
    Close();
  }
}

}  // namespace
