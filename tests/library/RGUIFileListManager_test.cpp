// The home screen's drive pages manager without a window, driven through
// the input ring with real frames: the first start, which tabs the mirror
// folders and the statuses offer, a mirror folder removed while its page
// is shown, adding a drive through the add-cloud dialog, and the start-up
// restore of the map that was open when the program ended, silently or
// after the recovery question.
#include "library/RGUIFileListManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../app/AppTestSupport.h"
#include "app/RMain.h"
#include "app/RJobRunner.h"
#include "app/VevoMapView.h"
#include "foundation/RFile.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIPageFlipper.h"
#include "gui/widgets/RGUITabBar.h"
#include "gui/widgets/RUserMessages.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "library/RGUIAddCloudDialog.h"
#include "library/RGUICloudFileList.h"
#include "library/RGUILocalFileList.h"
#include "FileListManagerTestSupport.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapCacheFolder.h"

namespace {

namespace fs = std::filesystem;
using file_list_manager_test::N;
using file_list_manager_test::Put;

constexpr const char* kMirrors[3] = {"GoogleDrive", "DropBox", "OneDrive"};

class FileListManagerTest : public file_list_manager_test::ManagerFixture<WidgetTest> {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallAllHooks();
    ClearSlideInDock();
    // A first start: nothing stored yet.
    RSettings::RemoveGroup(u"App", u"UI");
    RSettings::RemoveGroup(u"App", u"Cloud");
    StartProgram();
  }
  void TearDown() override {
    StopProgram();
    ClearSlideInDock();
    WidgetTest::TearDown();
  }
  void Attach() {
    testApp->AttachView();
    view = testApp->GetView();
    ASSERT_NE(view, nullptr);
    manager = view->library;
    ASSERT_NE(manager, nullptr);
    Frames(3);
  }
  // Frames as the program runs them: posts, the top layer, the view.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      AdvanceClock(16);
      RInput::DeliverQueuedMessages();
      ProcessTopLayerQueue();
      UpdateViewAndTopLayer();
    }
  }
  // A tap in the middle of a control, a second after the last one.
  void Tap(RGUIControl* control) {
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(IsControlAlive(control));
    const RRectF r = control->GetScreenRect(true, false);
    const float x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    AdvanceClock(1000);
    Press(x, y);
    Frames(1);
    Release(x, y);
    Frames(4);
  }
  void Escape() {
    RInputEvent event;
    event.uMessage = 9999;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
    Frames(2);
  }
  RGUITabBar* Tabs() const { return manager->GetTabBar(); }
  RGUIButton* Tab(int index) const { return Tabs()->GetButton(index); }
  // Which of tabs 1 to 4 (the cloud pages and the add-cloud tab) show.
  std::vector<bool> CloudTabsShown() const {
    std::vector<bool> shown;
    for (int i = 1; i <= 4; ++i) shown.push_back(Tabs()->GetItemRecord(i)->visible);
    return shown;
  }
  int CurrentPage() const { return manager->GetPageFlipper()->GetCurrentPageIndex(); }
  RGUIAddCloudDialog* OpenDialog() const { return FindAddCloudDialog(true); }
  std::u16string AlertText() {
    RGUIAlert* alert = GetSharedAlert();
    if (alert == nullptr || !IsAlertShown() || alert->pMessage == nullptr) return u"";
    const char16_t* text = alert->pMessage->GetText();
    return text ? text : u"";
  }
  static std::u16string Status(const char16_t* key) {
    return RSettings::GetString(u"App", u"Cloud", key, u"(none)");
  }
  static uint32_t StoredPage() { return RSettings::GetUInt(u"App", u"UI", u"DrivePage", 77); }
  // The layout pass that follows any change of the screen.
  void Relayout() {
    manager->InvalidateAll(false);
    Frames(2);
  }
  void SetMirror(int page, bool present) {
    const std::string folder = data + "/" + kMirrors[page - 1];
    std::error_code ignored;
    if (present) fs::create_directories(folder);
    else fs::remove_all(folder, ignored);
  }
  // A map's cache folder as the editor leaves it (its map path written
  // with the data folder's placeholder), its files modified the given
  // seconds ago.
  std::string PutCache(const std::string& mapName, int secondsAgo) {
    const std::string folder = PutCachePath(mapName);
    Put(folder + "/Header.xml", "<Header tCreationTime=\"21\" tModificationTime=\"22\"/>");
    Put(folder + "/Content.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><Content>\n<VevoMapNode "
        "ctControlType=\"28\" iNodeID=\"1\" iParentID=\"0\" iIndex=\"0\"/>\n</Content>\n");
    const auto when = fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo);
    for (const char* file : {"/path.txt", "/Header.xml", "/Content.xml"})
      fs::last_write_time(folder + file, when);
    return folder;
  }
};

TEST_F(FileListManagerTest, FirstStartShowsTheLocalPageAndNoCloudTab) {
  Attach();
  view->RestoreLastState();
  Frames(3);
  EXPECT_EQ(CurrentPage(), 0);
  EXPECT_EQ(manager->GetCurrentPage(), manager->GetLocalList());
  EXPECT_EQ(Tabs()->GetSelectedIndex(), 0);
  EXPECT_TRUE(Tabs()->GetItemRecord(0)->visible);
  // No drive tab; the statuses written at the restore offer the add-cloud
  // tab.
  EXPECT_EQ(CloudTabsShown(), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(Status(u"GoogleDrive_CloudStatus"), u"on");
  EXPECT_EQ(Status(u"DropBox_CloudStatus"), u"on");
  // Only a tab choice stores the page.
  EXPECT_EQ(StoredPage(), 77u);
  // The tabs in page order, then the add-cloud tab.
  const std::vector<int> ids = {100, 102, 103, 105, 101};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Tabs()->GetItemRecord(i)->iCommand, ids[i]) << i;
  // Below the app bar the library is 800 x 550, a small landscape screen:
  // the bar runs down the left side.
  const float bar = DpiScaleX(50);
  ASSERT_EQ(manager->iWidth, 800);
  ASSERT_EQ(manager->iHeight, 550);
  EXPECT_EQ(Tabs()->GetRect(), (RRectF{0, 0, 550, bar}));
  EXPECT_EQ(manager->GetPageFlipper()->GetRect(), (RRectF{0, bar, 550, 800}));
  // Taller than wide, it runs along the bottom.
  manager->SetSize(500, 700);
  manager->Update();
  EXPECT_EQ(Tabs()->GetRect(), (RRectF{700 - bar, 0, 700, 500}));
  EXPECT_EQ(manager->GetPageFlipper()->GetRect(), (RRectF{0, 0, 700 - bar, 500}));
}

TEST_F(FileListManagerTest, TabsFollowTheMirrorFoldersAndTheStatuses) {
  struct Case {
    const char* name;
    bool mirrors[3];
    const char16_t* googleDrive;
    const char16_t* dropBox;
    std::vector<bool> shown;  // tabs 1 to 3, add-cloud tab
  };
  const Case cases[] = {
      {"nothing, no statuses", {false, false, false}, u"", u"", {false, false, false, false}},
      {"nothing, both on", {false, false, false}, u"on", u"on", {false, false, false, true}},
      {"nothing, both off", {false, false, false}, u"off", u"off", {false, false, false, false}},
      {"Google Drive, both on", {true, false, false}, u"on", u"on", {true, false, false, true}},
      {"Google Drive, Dropbox off", {true, false, false}, u"on", u"off", {true, false, false, false}},
      {"Google Drive, Dropbox empty", {true, false, false}, u"on", u"", {true, false, false, false}},
      {"Dropbox, Google Drive beta", {false, true, false}, u"beta", u"off", {false, true, false, true}},
      {"both", {true, true, false}, u"on", u"on", {true, true, false, false}},
      {"OneDrive", {false, false, true}, u"on", u"on", {false, false, true, true}},
      {"Google Drive and OneDrive", {true, false, true}, u"on", u"on", {true, false, true, false}},
  };
  Attach();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int page = 1; page <= 3; ++page) SetMirror(page, c.mirrors[page - 1]);
    RSettings::SetString(u"App", u"Cloud", u"GoogleDrive_CloudStatus", c.googleDrive);
    RSettings::SetString(u"App", u"Cloud", u"DropBox_CloudStatus", c.dropBox);
    Relayout();
    EXPECT_EQ(CloudTabsShown(), c.shown);
    for (int page = 1; page <= 3; ++page)
      EXPECT_EQ(manager->GetPageFlipper()->GetChild(page)->bVisible, c.mirrors[page - 1]) << page;
  }
}

TEST_F(FileListManagerTest, TabsChooseAndStoreThePageAndAGoneMirrorFallsBackToLocal) {
  SetMirror(1, true);
  SetMirror(2, true);
  Attach();
  Relayout();
  struct Step {
    int tab;
    int page;
  };
  for (const Step& s : {Step{1, 1}, Step{2, 2}, Step{0, 0}, Step{1, 1}}) {
    Tap(Tab(s.tab));
    EXPECT_EQ(CurrentPage(), s.page) << s.tab;
    EXPECT_EQ(Tabs()->GetSelectedIndex(), s.tab);
    EXPECT_EQ(StoredPage(), uint32_t(s.page)) << s.tab;
  }
  EXPECT_EQ(manager->GetCurrentPage()->GetDriveTypeName(), u"GoogleDrive");
  EXPECT_EQ(manager->GetCurrentPage()->GetDriveIcon(),
            u"Icons/Colored/GoogleDrive?Diffuse=0xFFFFFFFF");

  // The Google Drive folder goes while its page is shown.
  SetMirror(1, false);
  Relayout();
  EXPECT_EQ(CurrentPage(), 0);
  EXPECT_EQ(Tabs()->GetSelectedIndex(), 0);
  EXPECT_FALSE(Tabs()->GetItemRecord(1)->visible);
  EXPECT_TRUE(Tabs()->GetItemRecord(2)->visible);
  EXPECT_EQ(StoredPage(), 1u);  // the page the user chose stays stored

  // 104 has no tab: the local page, stored.
  Tap(Tab(2));
  RInput::PostMessageId(manager, 104);
  Frames(2);
  EXPECT_EQ(CurrentPage(), 0);
  EXPECT_EQ(StoredPage(), 0u);
}

TEST_F(FileListManagerTest, AddingGoogleDriveShowsItsPage) {
  Attach();
  view->RestoreLastState();
  Frames(3);
  ASSERT_TRUE(Tabs()->GetItemRecord(4)->visible);
  Tap(Tab(4));
  RGUIAddCloudDialog* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(std::u16string(dialog->GetTitle()->GetText()), u"Select Cloud Service");
  EXPECT_EQ(std::u16string(dialog->GetGoogleDriveButton()->GetText()), u"  Google Drive");
  EXPECT_EQ(std::u16string(dialog->GetDropBoxButton()->GetText()), u"  DropBox");
  EXPECT_TRUE(dialog->GetGoogleDriveButton()->bVisible);
  EXPECT_TRUE(dialog->GetDropBoxButton()->bVisible);
  EXPECT_FALSE(dialog->GetOneDriveButton()->bVisible);
  const float s = DpiScaleX(10), t = DpiScaleY(25);
  EXPECT_FLOAT_EQ(dialog->iHeight, 5 * s + t + 2 * ((t + s) * 2.5f + s));
  EXPECT_FLOAT_EQ(dialog->iWidth, DpiScaleX(350));

  Tap(dialog->GetGoogleDriveButton());
  EXPECT_EQ(OpenDialog(), nullptr);
  EXPECT_TRUE(fs::is_directory(data + "/GoogleDrive"));
  EXPECT_EQ(CurrentPage(), 1);
  EXPECT_EQ(Tabs()->GetSelectedIndex(), 1);
  EXPECT_EQ(CloudTabsShown(), (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(StoredPage(), 77u);

  // The next dialog offers only Dropbox and is shorter.
  Tap(Tab(4));
  dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->GetGoogleDriveButton()->bVisible);
  EXPECT_TRUE(dialog->GetDropBoxButton()->bVisible);
  EXPECT_FLOAT_EQ(dialog->iHeight, 5 * s + t + (t + s) * 2.5f + s);
}

TEST_F(FileListManagerTest, TheDialogsCloseButtonReselectsTheShownTabAndEscapeSaysNothing) {
  Attach();
  view->RestoreLastState();
  Frames(3);
  struct Case {
    const char* name;
    bool closeButton;
    int selectedAfter;
  };
  // Escape tells the manager nothing, so the add-cloud tab stays selected.
  for (const Case& c : {Case{"close button", true, 0}, Case{"escape", false, 4}}) {
    SCOPED_TRACE(c.name);
    Tap(Tab(0));
    Tap(Tab(4));
    RGUIAddCloudDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Tabs()->GetSelectedIndex(), 4);
    if (c.closeButton) Tap(dialog->GetCloseButton());
    else Escape();
    EXPECT_EQ(OpenDialog(), nullptr);
    EXPECT_EQ(CurrentPage(), 0);
    EXPECT_EQ(Tabs()->GetSelectedIndex(), c.selectedAfter);
    EXPECT_FALSE(fs::exists(data + "/GoogleDrive"));
    EXPECT_FALSE(fs::exists(data + "/DropBox"));
  }
}

TEST_F(FileListManagerTest, ABetaServiceIsAddedOnlyAfterTheWarning) {
  Attach();
  view->RestoreLastState();
  RSettings::SetString(u"App", u"Cloud", u"DropBox_CloudStatus", u"beta");
  Frames(3);
  Tap(Tab(4));
  RGUIAddCloudDialog* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  Tap(dialog->GetDropBoxButton());
  EXPECT_EQ(AlertText(),
            u"DropBox will warn you that this feature has not been verified. This is because it is "
            u"still in beta. If you experience any issues please email us at: "
            u"support@larkspinel.com.");
  EXPECT_FALSE(fs::exists(data + "/DropBox"));
  // Cancel only closes the warning.
  Tap(GetSharedAlert()->pSecondButton);
  EXPECT_EQ(OpenDialog(), dialog);
  EXPECT_FALSE(fs::exists(data + "/DropBox"));
  Tap(dialog->GetDropBoxButton());
  Tap(GetSharedAlert()->pFirstButton);
  EXPECT_EQ(OpenDialog(), nullptr);
  EXPECT_TRUE(fs::is_directory(data + "/DropBox"));
  EXPECT_EQ(CurrentPage(), 2);
}

TEST_F(FileListManagerTest, WithoutTheLoadingMarkerTheNewestCachedMapReopensSilently) {
  const std::string older = PutCache("Old", 600);
  const std::string named = PutCache("Plan", 60);
  Attach();
  view->RestoreLastState();
  WaitForJobs();
  Frames(3);
  EXPECT_EQ(AlertText(), u"");
  EXPECT_TRUE(view->editor->IsShown());
  EXPECT_EQ(N(view->editor->GetDocumentPath()), data + "/Maps/Plan.nodl");
  EXPECT_FALSE(fs::exists(older));
  EXPECT_TRUE(fs::exists(named));
  EXPECT_EQ(CurrentPage(), 0);
}

TEST_F(FileListManagerTest, WithTheLoadingMarkerTheAnswerActsOnTheNamedCacheFolder) {
  struct Case {
    const char* name;
    bool reload;
  };
  for (const Case& c : {Case{"Discard", false}, Case{"Reload", true}}) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all(data + "/.TEMP", ignored);
    const std::string older = PutCache("Old", 600);
    const std::string named = PutCache("Plan", 60);
    PutLoadingMarker();
    Attach();
    view->RestoreLastState();
    Frames(3);
    EXPECT_FALSE(view->editor->IsShown());
    EXPECT_EQ(AlertText(),
              u"Oops! Looks like \"Plan\" failed to load last time. Would you like to try again? "
              u"You may also contact support@larkspinel.com and they will help you with this file if "
              u"you don't discard it");
    EXPECT_EQ(N(manager->GetRecoveryFolder()), named);
    EXPECT_FALSE(fs::exists(older));
    // Another map's cache appears, newer, before the answer.
    const std::string newer = PutCache("Other", 0);
    RGUIAlert* alert = GetSharedAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(std::u16string(alert->pFirstButton->GetText()), u"Reload");
    EXPECT_EQ(std::u16string(alert->pSecondButton->GetText()), u"Discard");
    Tap(c.reload ? alert->pFirstButton : alert->pSecondButton);
    WaitForJobs();
    Frames(3);
    EXPECT_TRUE(fs::exists(newer));
    if (c.reload) {
      EXPECT_TRUE(fs::exists(named));
      EXPECT_TRUE(view->editor->IsShown());
      EXPECT_EQ(N(view->editor->GetDocumentPath()), data + "/Maps/Plan.nodl");
    } else {
      EXPECT_FALSE(fs::exists(named));
      EXPECT_FALSE(view->editor->IsShown());
    }
    EXPECT_EQ(manager->GetRecoveryFolder(), u"");
    WaitForJobs();
    CloseSharedAlert();
    testApp->ClearView();
    DeleteQueuedControls();
  }
}

TEST_F(FileListManagerTest, TheLastPageAndFolderComeBackWithoutACachedMap) {
  SetMirror(1, true);
  fs::create_directories(data + "/Maps/Projects");
  Put(data + "/Maps/Projects/Plan.nodl", "x");
  struct Case {
    uint32_t stored;
    int page;
  };
  // A stored page past the pages leaves the local page.
  for (const Case& c : {Case{1, 1}, Case{0, 0}, Case{9, 0}}) {
    SCOPED_TRACE(c.stored);
    RSettings::SetUInt(u"App", u"UI", u"DrivePage", c.stored);
    RSettings::SetString(u"App", u"Local", u"LastActivePath",
                         RFile::GetAppDataFolder() + u"//Maps/Projects");
    Attach();
    view->RestoreLastState();
    Frames(3);
    EXPECT_EQ(CurrentPage(), c.page);
    EXPECT_EQ(Tabs()->GetSelectedIndex(), c.page);
    EXPECT_EQ(StoredPage(), c.stored);
    if (c.page == 0) {
      EXPECT_EQ(manager->GetLocalList()->GetCurrentPath(), u"Projects");
    }
    testApp->ClearView();
    DeleteQueuedControls();
  }
}

TEST_F(FileListManagerTest, OtherSignedInListsAreTheLocalListAndCloudListsWithASession) {
  Attach();
  RGUIBaseFileList* local = manager->GetLocalList();
  EXPECT_EQ(manager->GetOtherSignedInLists(nullptr), std::vector<RGUIBaseFileList*>{local});
  EXPECT_TRUE(manager->GetOtherSignedInLists(local).empty());
  // The cloud pages answer by their drive; OneDrive has no client, so no
  // mirror.
  struct Case {
    int page;
    const char16_t* name;
    const char16_t* icon;
    std::u16string root;
  };
  const std::u16string data = RFile::GetAppDataFolder();
  for (const Case& c :
       {Case{1, u"GoogleDrive", u"Icons/Colored/GoogleDrive?Diffuse=0xFFFFFFFF",
             data + u"/GoogleDrive/Tarlen"},
        Case{2, u"DropBox", u"Icons/Colored/DropBox?Diffuse=0xFFFFFFFF", data + u"/DropBox/Tarlen"},
        Case{3, u"OneDrive", u"Icons/Colored/OneDrive?Diffuse=0xFFFFFFFF", u""}}) {
    RGUICloudFileList* list = manager->GetCloudList(c.page);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetDriveTypeName(), c.name);
    EXPECT_EQ(list->GetDriveDisplayName(), c.name);
    EXPECT_EQ(list->GetDriveIcon(), c.icon);
    EXPECT_EQ(list->GetRootPath(), c.root);
  }
}

TEST_F(FileListManagerTest, ACloudPageWithoutASessionAsksToSignInFirst) {
  SetMirror(1, true);
  Attach();
  Relayout();
  Tap(Tab(1));
  RGUICloudFileList* page = manager->GetCloudList(1);
  ASSERT_EQ(manager->GetCurrentPage(), page);
  for (int id : {118, 119}) {
    page->ClearPendingAlert();
    EXPECT_TRUE(view->OnCommand(id, nullptr, nullptr, nullptr)) << id;
    EXPECT_EQ(page->GetPendingAlert().message,
              u"First, you need to sign in to the cloud service: GoogleDrive")
        << id;
  }
}

}  // namespace

namespace {

// The Dropbox page through the manager: added, not connected, then
// disconnected, after which the manager no longer offers it.
TEST_F(FileListManagerTest, ADropboxPageFromAddingToDisconnecting) {
  Attach();
  view->RestoreLastState();
  Frames(3);
  const int32_t dropbox = RGUICloudFileList::kDropBox;
  EXPECT_TRUE(manager->OnCommand(RGUIFileListManager::kDriveChosen, nullptr,
                                 const_cast<int32_t*>(&dropbox), nullptr));
  Frames(3);
  RGUICloudFileList* page = manager->GetCloudList(2);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(manager->GetCurrentPage(), page);
  EXPECT_TRUE(page->bVisible);
  EXPECT_EQ(CloudTabsShown(), (std::vector<bool>{false, true, false, true}));
  // Not connected: the connect and remove buttons, no connect page.
  EXPECT_TRUE(page->GetConnectButton()->bVisible);
  EXPECT_TRUE(page->GetRemoveButton()->bVisible);
  EXPECT_FALSE(page->IsConnectPageShown());

  // Disconnect takes the service folder with it; the manager drops the
  // page at its next frame and shows the local list.
  EXPECT_TRUE(page->OnCommand(RGUICloudFileList::kDisconnect, nullptr, nullptr, nullptr));
  EXPECT_FALSE(fs::exists(data + "/DropBox"));
  Frames(3);
  EXPECT_EQ(CurrentPage(), 0);
  EXPECT_FALSE(page->bVisible);
  EXPECT_EQ(CloudTabsShown(), (std::vector<bool>{false, false, false, true}));
  // The page itself lives on and may be added again.
  EXPECT_TRUE(IsControlAlive(page, RGUICloudFileList::kType));
}

// Escape through the input ring on a cloud page: an action bar goes with
// both selection modes and the page stays where it was; then Escape goes
// up a folder, and at the root asks to close the window.
TEST_F(FileListManagerTest, EscapeOnACloudPageClosesTheBarThenLeavesTheFolder) {
  SetMirror(2, true);
  fs::create_directories(data + "/DropBox/Tarlen/A");
  Attach();
  Relayout();
  Tap(Tab(2));
  RGUICloudFileList* page = manager->GetCloudList(2);
  ASSERT_EQ(manager->GetCurrentPage(), page);
  page->NavigateTo(page->GetRootPath() + u"/A", true);
  ASSERT_EQ(N(page->GetCurrentPath()), "A");
  int closes = 0;
  static int* gCloses = nullptr;
  gCloses = &closes;
  RGUIBaseFileList::SetCloseRequestHandler([]() { ++*gCloses; });
  for (bool deleting : {true, false}) {
    if (deleting)
      page->DeleteItems(nullptr);
    else
      page->ExportItems(nullptr);
    Frames(2);
    ASSERT_TRUE(IsAnyActionBarShown());
    ASSERT_TRUE(deleting ? page->IsDeleteMode() : page->IsExportMode());
    Escape();
    EXPECT_FALSE(IsAnyActionBarShown());
    EXPECT_FALSE(page->IsDeleteMode());
    EXPECT_FALSE(page->IsExportMode());
    EXPECT_EQ(N(page->GetCurrentPath()), "A");
  }
  Escape();
  EXPECT_EQ(N(page->GetCurrentPath()), "");
  EXPECT_EQ(closes, 0);
  Escape();
  EXPECT_EQ(closes, 1);
  RGUIBaseFileList::SetCloseRequestHandler(nullptr);
}

}  // namespace
