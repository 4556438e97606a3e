// The home screen without a window: what it builds, how it routes input
// between app bar, library, editor and wizard, its three menus, its
// command table and the settings the commands keep.
#include "app/VevoMapView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/RMain.h"
#include "app/RUiScalePopup.h"
#include "cloud/RCloudDriveBaseAPI.h"
#include "support/CloudTestService.h"
#include "foundation/RFile.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/content/RGUIListView.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "support/TestEnv.h"
#include "gui/core/RGUISwitch.h"
#include "gui/core/RGUISwitchWithText.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/RUserMessages.h"
#include "gui/widgets/RGUIAppBar.h"
#include "gui/widgets/RGUIPageFlipper.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "library/RGUICloudFileList.h"
#include "library/RGUIFileListManager.h"
#include "library/RGUILocalFileList.h"
#include "newmap/RGUIVevoMapWizard.h"
#include "platform/PlatformFilePicker.h"
#include "platform/PlatformScriptedPicker.h"
#include "platform/PlatformShell.h"
#include "render/RFontDownloadManager.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/editor/RSupportMail.h"

namespace {

// TopLayerOfType compares this number with a control's type, so it has to match the type the
// language dialog is registered under; otherwise the count after command 106 would be 0.
constexpr int kLanguageDialogType = 66;

// The three flags are public and read at each call, so a test can change one while a page already
// holds the client, as the cloud command test does with saved. The page is given the client's
// address, so the client must live as long as the page may ask it something.
class FakeClient : public CloudTestService {
 public:
  // Named as the Google Drive client is: the page names its drive by it.
  FakeClient(bool saved, bool signedIn, bool authenticating)
      : CloudTestService(u"GoogleDrive"),
        saved(saved),
        signedIn(signedIn),
        authenticating(authenticating) {}
  bool HasSavedSession() const override { return saved; }
  bool IsSignedIn() const override { return signedIn; }
  bool IsAuthenticating() const override { return authenticating; }
  bool saved, signedIn, authenticating;
};

// A cloud page that counts what the home screen's drive menu asks of it.
class CountingCloudPage : public RGUICloudFileList {
 public:
  using RGUICloudFileList::RGUICloudFileList;
  // The overrides count and do not call the base class, so a menu command that reaches the page
  // opens no panel and starts no connection. The counters start at zero with each new page and
  // keep growing, so a later check compares with the earlier total.
  void OpenAccountPanel() override { ++iAccountPanels; }
  void PostConnectCommand() override { ++iConnects; }
  void RequestResync() override { ++iResyncs; }
  void ConfirmDisconnect() override { ++iDisconnects; }
  int iAccountPanels = 0;
  int iConnects = 0;
  int iResyncs = 0;
  int iDisconnects = 0;
};

// The part of a menu row that the tests compare. The icon is left out and checked separately. The
// defaulted equality lets a whole menu be compared as one vector, which covers the order and the
// number of rows as well.
struct MenuEntry {
  int command;
  std::u16string text;
  bool operator==(const MenuEntry&) const = default;
};

// GoogleTest finds this operator when a comparison fails and prints readable rows instead of raw
// bytes. The text is turned into UTF-8 because the stream takes char, not char16_t.
std::ostream& operator<<(std::ostream& out, const MenuEntry& e) {
  return out << "{" << e.command << ", \"" << RStringUtils::ToUTF8(e.text) << "\"}";
}

// The result keeps the order of the top layer, which the page command test relies on when it takes
// the last text as that of the newest bar. Passing the type to IsControlAlive checks life and type
// in one step, before anything is cast.
std::vector<RGUIControl*> TopLayerOfType(int type) {
  std::vector<RGUIControl*> found;
  for (RGUIControl* c : GetTopLayerOrder()) {
    if (IsControlAlive(c, type)) found.push_back(c);
  }
  return found;
}

// A null text becomes an empty string, because a std::u16string must not be built from a null
// pointer.
std::u16string LabelOf(const RGUISwitchWithText* labelled) {
  const char16_t* text = labelled->GetLabel()->GetText();
  return text ? text : u"";
}

// The cast is unchecked, so pass only controls that TopLayerOfType(33) returned. A bar without a
// message control, or with a null text, gives an empty string.
std::u16string ActionBarText(RGUIControl* control) {
  auto* bar = static_cast<RGUIActionBar*>(control);
  const char16_t* text = bar->pMessage ? bar->pMessage->GetText() : nullptr;
  return text ? text : u"";
}

class HomeScreenTest : public WidgetTest {
 protected:
  // The order matters: the base fixture comes first, then the hooks and the stored defaults, and
  // the app object last. No view exists yet; a test calls Attach itself, so it can still change
  // the screen, the folders or the settings that the building reads.
  void SetUp() override {
    WidgetTest::SetUp();
    InstallAllHooks();
    ClearSlideInDock();
    // No program is started. The last argument, which holds the address to open, is recorded and
    // success is reported, so a test can compare launched with what it expects.
    Platform::SetLauncher([this](const std::vector<std::string>& argv) {
      launched.push_back(argv.back());
      return true;
    });
    // The settings' defaults; tests in one process share the store.
    RSettings::SetInt(u"App", u"UI", u"MainListLayoutMode", 1);
    RSettings::SetBool(u"App", u"UI", u"bShowListItemDetails", true);
    RSettings::SetBool(u"App", u"UI", u"bAlwaysSaveOnBackButton", false);
    RGUIColorManager::GetInstance().SetSkin(u"Night");
    testApp = std::make_unique<TestApp>();
    testApp->MarkStarted();
    // The handler asks for the view at each event instead of keeping a pointer, so it stays valid
    // when a test clears the view and attaches a new one. Events that arrive while there is no
    // view are dropped.
    app.onEvent = [this](const RInputEvent& event) {
      if (VevoMapView* v = testApp->GetView()) v->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
  }
  // The event handler goes first because it captures this fixture and reads testApp. Menus, bars
  // and the alert are closed while the view they send commands to still exists, and the launcher
  // is replaced because it captures the fixture too. Only then are the view and the app destroyed.
  void TearDown() override {
    app.onEvent = nullptr;
    RGUIContextMenu::CloseAllContextMenus();
    CloseAllActionBars();
    CloseSharedAlert();
    Platform::SetLauncher({});
    testApp->ClearView();
    testApp.reset();
    ClearSlideInDock();
    WidgetTest::TearDown();
  }
  // Stores the view for the other helpers, which use it without a null check, so call this before
  // Frame, LocalPage or ShowCloudPage. After ClearView the stored pointer is stale until the next
  // Attach.
  VevoMapView* Attach() {
    testApp->AttachView();
    view = testApp->GetView();
    return view;
  }
  // One frame: messages, the view's tick (layout included) and the top
  // layer's.
  // A second apart, so that no press makes a double click.
  void Frame() {
    AdvanceClock(1000);
    ProcessTopLayerQueue();
    // Messages are delivered before the view ticks, so whatever they change is laid out within the
    // same frame.
    RInput::DeliverQueuedMessages();
    view->Tick();
  }
  // The life check stands before IsOpen because the pointer may belong to a menu already
  // destroyed. A closed menu gives null as well, so a test can assert that nothing opened. Fetch
  // the menu again after each step that may close it.
  RGUIContextMenu* OpenMenu() {
    RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
    return menu && IsControlAlive(menu) && menu->IsOpen() ? menu : nullptr;
  }
  // Returns copies, so the rows stay usable after the menu has been closed.
  static std::vector<MenuEntry> Entries(const RGUIContextMenu* menu) {
    std::vector<MenuEntry> entries;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
      const RGUIContextMenuItem& item = MenuPeek::Item(menu, i);
      entries.push_back({item.iCommand, item.sText});
    }
    return entries;
  }
  // The labelled switch an open list menu shows in a row.
  static RGUISwitchWithText* RowControl(const RGUIContextMenu* menu, int row) {
    // The dynamic cast gives null for a row that is no labelled switch, so callers assert the
    // result before using it. In the settings menu the switches are rows 2 to 5, after Language
    // (106) and the entry for 300.
    return dynamic_cast<RGUISwitchWithText*>(menu->GetList()->GetItem(row));
  }
  // Gives null when the current page is a cloud page or when there is no page at all, so a test
  // that switches pages must go back to the local one before using it.
  RGUILocalFileList* LocalPage() const {
    return dynamic_cast<RGUILocalFileList*>(view->library->GetCurrentPage());
  }
  // Makes a cloud page the current one.
  CountingCloudPage* ShowCloudPage(RCloudDriveBaseAPI* client) {
    // The new page is appended, so the local page keeps index 0 and a test can return to it with
    // SetCurrentPage(0). With one page before the call the count becomes 2 and index 1 is made
    // current. The client may be null, which stands for a drive without one.
    RGUIPageFlipper* flipper = view->library->GetPageFlipper();
    auto* page = new CountingCloudPage(RGUICloudFileList::kGoogleDrive, view->library,
                                       view->editor, view->GetWizard(), true);
    page->SetCloudClient(client);
    flipper->AddPage(page);
    flipper->SetCurrentPage(flipper->GetChildCount() - 1);
    return page;
  }
  // The queue is processed first, because a bar that a command has just posted is not in the top
  // layer until then. Without this step a count taken right after OnCommand would miss it.
  std::vector<std::u16string> ActionBarTexts() {
    ProcessTopLayerQueue();
    std::vector<std::u16string> texts;
    for (RGUIControl* bar : TopLayerOfType(33)) texts.push_back(ActionBarText(bar));
    return texts;
  }

  std::unique_ptr<TestApp> testApp;
  // Not owned here: testApp holds the view, and ClearView ends its life.
  VevoMapView* view = nullptr;
  std::vector<std::string> launched;
};

TEST_F(HomeScreenTest, BuildsTheAppBarLibraryAndScreens) {
  ASSERT_TRUE(Attach());
  ASSERT_TRUE(view->IsBuilt());
  RGUIAppBar* bar = view->GetAppBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(std::u16string(bar->GetTitle()->GetText()), u" Tarlen");
  EXPECT_EQ(bar->GetTitle()->GetFontStyleInfo().fontName, u"SpinCycle");
  // Children in the order editor, library, app bar; the wizard is not one.
  EXPECT_EQ(view->GetChild(0), view->editor);
  EXPECT_EQ(view->GetChild(1), view->library);
  EXPECT_EQ(view->GetChild(2), bar);
  EXPECT_EQ(view->GetWizard()->GetParent(), view);
  EXPECT_EQ(view->GetChildIndex(view->GetWizard()), -1);
  ASSERT_NE(LocalPage(), nullptr);
  EXPECT_EQ(LocalPage()->GetFolderName(), u"Maps");
  // The page built its rows when made; the view does not build them again.
  EXPECT_EQ(LocalPage()->GetRebuildCount(), 1);

  // The screen is 800 x 600 at 150 dpi.
  const float barHeight = DpiScaleY(50);
  // The rectangles read top, left, bottom, right. The bar takes the full width of 800, the library
  // starts at the bar's lower edge and ends at 600, and the editor covers the whole screen, the
  // bar's strip included.
  EXPECT_EQ(bar->GetRect(), (RRectF{0, 0, barHeight, 800}));
  EXPECT_EQ(view->library->GetRect(), (RRectF{barHeight, 0, 600, 800}));
  EXPECT_EQ(view->editor->GetRect(), (RRectF{0, 0, 600, 800}));
  EXPECT_FLOAT_EQ(bar->fTitleHeight, DpiScaleY(25));
  EXPECT_FALSE(bar->background.bDoShadow);
}

TEST_F(HomeScreenTest, StartUpClearsPreviewsAndKeepsRecordingsWhileAMapIsCached) {
  const std::u16string data = RFile::GetAppDataFolder();
  // The folder name has 32 hex digits, an underscore and an extension, the form that
  // IsMapCacheFolderName accepts. A name of another form would not count as a cached map, and the
  // second pass would lose its recordings.
  const std::u16string cache = data + u"/.TEMP/0123456789ABCDEF0123456789ABCDEF_nodl";
  for (bool cached : {false, true}) {
    // Both folders are made anew in each pass, since the attach of the first pass removes them.
    // The previews must go in both passes; the recordings go in the first and stay in the second,
    // where a cached map may still refer to them.
    ASSERT_TRUE(RFile::CreatePathFolders(data + u"/.TEMP/Previews/a", false, false, true));
    ASSERT_TRUE(RFile::CreatePathFolders(RFile::GetAudioRecordingsFolder(), false, false, true));
    if (cached) {
      ASSERT_TRUE(RFile::CreatePathFolders(cache, false, false, true));
      ASSERT_TRUE(RFile::WriteTextFile(cache + u"/path.txt", u"/maps/Plan.nodl"));
    }
    Attach();
    EXPECT_FALSE(RFile::IsFolder(data + u"/.TEMP/Previews"));
    EXPECT_EQ(RFile::IsFolder(data + u"/AudioRecordings"), cached);
    // The page builds its rows when made, once, with or without a cached
    // map.
    EXPECT_EQ(LocalPage()->GetRebuildCount(), 1);
    // The cleaning runs when a view is attached, so the next pass needs a fresh view.
    testApp->ClearView();
  }
  // The folder lies on disk and would outlast this test, so a later start in the same data folder
  // would still find a cached map.
  RFile::DeleteFolder(cache);
}

TEST_F(HomeScreenTest, AppBarButtonsAreChosenByTheScreenAtBuilding) {
  struct Case {
    float dpi;
    std::vector<int> commands;
  };
  // 800 x 600 has a diagonal of 1000: large at 150 dpi, small at 160.
  const Case cases[] = {{150, {118, 119, 105, 104, 122}}, {160, {118, 119, 105, 122}}};
  for (const Case& c : cases) {
    // The density is set before Attach because the buttons are chosen while building. At 150 dpi
    // the diagonal is 1000 / 150, about 6.7 inches, and five buttons appear, the gear (104) among
    // them. At 160 dpi it is 6.25 inches and the gear is left out.
    SetDpi(c.dpi, c.dpi);
    Attach();
    std::vector<int> commands;
    for (const RGUIMenuItem& item : view->GetAppBar()->GetMenuItems()) {
      commands.push_back(item.iCommand);
      EXPECT_EQ(item.target, view);
      EXPECT_TRUE(item.sText.empty());
    }
    EXPECT_EQ(commands, c.commands) << c.dpi;
    EXPECT_EQ(view->GetAppBar()->GetMenuItems().back().sIcon, u"Icons/Simple/64x64/3DotVertical");
    // A later change of screen does not rebuild the buttons.
    SetDpi(c.dpi == 150 ? 160 : 150, 150);
    // Forces a new layout at the changed density, so an unchanged count shows that the buttons
    // were kept and not merely that nothing ran.
    view->InvalidateAll(false);
    Frame();
    EXPECT_EQ(view->GetAppBar()->GetMenuItems().size(), c.commands.size());
    testApp->ClearView();
  }
}

TEST_F(HomeScreenTest, BeforeAttachInputIsSwallowedAndTicksDoNothing) {
  VevoMapView unattached;
  RInputEvent press;
  press.uMessage = 513;
  press.fX = press.fY = 10;
  EXPECT_TRUE(unattached.HandleInput(::GetScreenRect(), 1, &press, true));
  EXPECT_FALSE(unattached.Tick());
  // Without an app to attach to, the call reports failure and leaves the view unbuilt and without
  // children, so there is nothing half made to clean up.
  EXPECT_FALSE(unattached.Attach(nullptr, nullptr, false));
  EXPECT_FALSE(unattached.IsBuilt());
  EXPECT_EQ(unattached.GetChildCount(), 0);
}

TEST_F(HomeScreenTest, TheEditorAndTheWizardTakeTheScreenInTurn) {
  Attach();
  Frame();
  // At 150 dpi the buttons are 118, 119, 105, 104, 122, so index 3 is the gear. Its centre is
  // taken while the bar is visible, and the same point is pressed in each later state to see who
  // gets the event.
  const RRectF gear = view->GetAppBar()->GetMenuBar()->GetButton(3)->GetScreenRect(true, false);
  const float gx = (gear.left + gear.right) / 2, gy = (gear.top + gear.bottom) / 2;

  // Home: the gear button opens the settings menu.
  Press(gx, gy);
  Release(gx, gy);
  ASSERT_NE(OpenMenu(), nullptr);
  EXPECT_EQ(Entries(OpenMenu()).front().command, 106);
  RGUIContextMenu::CloseAllContextMenus();
  Frame();

  // A shown editor hides the bar and the library; they get nothing.
  view->editor->bVisible = true;
  view->InvalidateAll(false);
  Frame();
  EXPECT_FALSE(view->GetAppBar()->bVisible);
  EXPECT_FALSE(view->library->bVisible);
  // The editor's counter runs on from earlier events, so the difference is compared: one press and
  // one release make 2.
  const int before = view->editor->iInputEvents;
  Press(gx, gy);
  Release(gx, gy);
  EXPECT_EQ(OpenMenu(), nullptr);
  EXPECT_EQ(view->editor->iInputEvents - before, 2);

  // Closed again: both come back at the next layout and take input.
  view->editor->bVisible = false;
  view->InvalidateAll(false);
  Frame();
  EXPECT_TRUE(view->GetAppBar()->bVisible);
  EXPECT_TRUE(view->library->bVisible);

  // A shown wizard gets every event inside the view, ticks, and the
  // library and bar get none even though they stay visible.
  RGUIVevoMapWizard* wizard = view->GetWizard();
  wizard->bVisible = true;
  // The tick counter is read before the frame and only has to grow, so the test does not depend on
  // how many ticks a frame gives the wizard.
  const int ticks = wizard->iTicks;
  Press(gx, gy);
  Release(gx, gy);
  Frame();
  EXPECT_EQ(wizard->iInputEvents, 2);
  EXPECT_GT(wizard->iTicks, ticks);
  EXPECT_EQ(OpenMenu(), nullptr);
  EXPECT_TRUE(view->GetAppBar()->bVisible);
}

TEST_F(HomeScreenTest, TheWizardIsCentredAtMostFifteenByTenHundred) {
  struct Case {
    RRectF screen;
    RRectF wizard;
  };
  // Each side is limited on its own, to 1500 wide and 1000 high. On a screen 3000 wide and 2000
  // high the left edge is (3000 - 1500) / 2 = 750 and the top (2000 - 1000) / 2 = 500. On one 2000
  // wide and 700 high the height fits as it is, and only the width is cut, leaving 250 at each
  // side.
  const Case cases[] = {
      {{0, 0, 600, 800}, {0, 0, 600, 800}},
      {{0, 0, 2000, 3000}, {500, 750, 1500, 2250}},
      {{0, 0, 700, 2000}, {0, 250, 700, 1750}},
  };
  for (const Case& c : cases) {
    SetScreenRect(c.screen);
    GetSavedScreenRect(true);
    Attach();
    EXPECT_EQ(view->GetWizard()->GetRect(), c.wizard)
        << c.screen.right << "x" << c.screen.bottom;
    testApp->ClearView();
  }
}

TEST_F(HomeScreenTest, MainMenuEntriesFollowThePageAndItsSignIn) {
  Attach();
  const std::vector<MenuEntry> common = {{118, u"  New Map"},
                                         {119, u"  New Folder"},
                                         {116, u"  Open Map"},
                                         {117, u"  Delete Maps"},
                                         {104, u"  Settings"}};
  // Builds an expected menu as the common rows, then the page's own rows, then Help at the end.
  // The vector comparison therefore also fixes where the cloud rows stand.
  const auto with = [&](std::vector<MenuEntry> extra, bool help) {
    std::vector<MenuEntry> all = common;
    all.insert(all.end(), extra.begin(), extra.end());
    if (help) all.push_back({400, u"  Help"});
    return all;
  };
  // The local page: no cloud entries; 804 leaves Help out.
  EXPECT_TRUE(view->OnCommand(122, nullptr, nullptr, nullptr));
  ASSERT_NE(OpenMenu(), nullptr);
  EXPECT_EQ(Entries(OpenMenu()), with({}, true));
  EXPECT_EQ(MenuPeek::Item(OpenMenu(), 0).sIcon, u"Icons/Simple/64x64/ThinPlus");
  EXPECT_TRUE(OpenMenu()->IsListMode());
  RGUIContextMenu::CloseAllContextMenus();
  EXPECT_TRUE(view->OnCommand(804, nullptr, nullptr, nullptr));
  EXPECT_EQ(Entries(OpenMenu()), with({}, false));
  RGUIContextMenu::CloseAllContextMenus();

  struct Case {
    const char* name;
    bool client, saved, signedIn, authenticating;
    std::vector<MenuEntry> extra;
  };
  const MenuEntry remove{311, u"  Remove GoogleDrive"};
  // The remove row is expected in every case, even with a null client. Details and Refresh need a
  // saved session that is signed in. Sign in needs a saved session that is neither signed in nor
  // signing in, so while a sign-in runs only the remove row is left.
  const Case cases[] = {
      {"no client", false, false, false, false, {remove}},
      {"no saved sign-in", true, false, false, false, {remove}},
      {"saved, signed in",
       true,
       true,
       true,
       false,
       {{308, u"  GoogleDrive Details"}, {310, u"  Refresh"}, remove}},
      {"saved, not signed in", true, true, false, false, {{309, u"  Sign in"}, remove}},
      {"signing in", true, true, false, true, {remove}},
  };
  for (const Case& c : cases) {
    FakeClient client(c.saved, c.signedIn, c.authenticating);
    RGUICloudFileList* page = ShowCloudPage(c.client ? &client : nullptr);
    view->OnCommand(122, nullptr, nullptr, nullptr);
    ASSERT_NE(OpenMenu(), nullptr);
    EXPECT_EQ(Entries(OpenMenu()), with(c.extra, true)) << c.name;
    RGUIContextMenu::CloseAllContextMenus();
    // The local page is made current before the cloud page is deleted, and the deletion queue is
    // emptied inside the pass. The page is thus gone before its client, a local of this pass, is
    // destroyed.
    view->library->GetPageFlipper()->SetCurrentPage(0);
    page->DeleteLater();
    DeleteQueuedControls();
  }
}

TEST_F(HomeScreenTest, SettingsMenuShowsTheStoredStates) {
  Attach();
  struct Case {
    const char16_t* skin;
    int layout;
    bool details, alwaysSave, missingFont;
    std::vector<std::u16string> labels;
    std::vector<bool> states;
  };
  // The fourth switch shows the opposite of the stored value: bAlwaysSaveOnBackButton false means
  // that the program asks, so the switch is on. The other three are on for the Day skin, for
  // layout 1 and for shown details.
  const Case cases[] = {
      {u"Day", 1, true, false, false,
       {u"Day Mode", u"Block Layout", u"Show map details", u"Ask to save changes"},
       {true, true, true, true}},
      {u"Night", 0, false, true, true,
       {u"Night Mode", u"List Layout", u"Show map details", u"Ask to save changes"},
       {false, false, false, false}},
  };
  for (const Case& c : cases) {
    RGUIColorManager::GetInstance().SetSkin(c.skin);
    RSettings::SetInt(u"App", u"UI", u"MainListLayoutMode", c.layout);
    RSettings::SetBool(u"App", u"UI", u"bShowListItemDetails", c.details);
    RSettings::SetBool(u"App", u"UI", u"bAlwaysSaveOnBackButton", c.alwaysSave);
    // The state passed is whether the font is present, hence the negation. A font that is not
    // present adds the row with command 1000 before the last one.
    RFontDownloadManager::GetInstance().SetFontState(u"TestMissingFont", !c.missingFont);
    view->OnCommand(104, nullptr, nullptr, nullptr);
    RGUIContextMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<int> commands;
    for (const MenuEntry& e : Entries(menu)) commands.push_back(e.command);
    // The four zeros are the switch rows. The row itself carries no command; the switch inside it
    // has the view as its command receiver, which is checked below.
    std::vector<int> expected = {106, 300, 0, 0, 0, 0};
    if (c.missingFont) expected.push_back(1000);
    expected.push_back(101);
    EXPECT_EQ(commands, expected) << RStringUtils::ToUTF8(c.skin);
    EXPECT_EQ(Entries(menu)[0].text, u"  Language");
    EXPECT_EQ(Entries(menu).back().text, u"  Recover Deleted Map");
    // The offset of 2 skips the rows for 106 and 300, so i = 0 is the skin switch in row 2 and i =
    // 3 the save switch in row 5.
    for (int i = 0; i < 4; ++i) {
      RGUISwitchWithText* labelled = RowControl(menu, 2 + i);
      ASSERT_NE(labelled, nullptr) << i;
      EXPECT_EQ(LabelOf(labelled), c.labels[i]) << i;
      EXPECT_EQ(labelled->GetSwitch()->IsOn(), c.states[i]) << i;
      EXPECT_EQ(labelled->GetSwitch()->pCommandReceiver, view);
    }
    RGUIContextMenu::CloseAllContextMenus();
  }
  // The font manager is shared by the tests of one process, so the font is reported as present
  // again; otherwise later settings menus would show the extra row.
  RFontDownloadManager::GetInstance().SetFontState(u"TestMissingFont", true);
}

TEST_F(HomeScreenTest, HelpMenuOrder) {
  Attach();
  EXPECT_TRUE(view->OnCommand(400, nullptr, nullptr, nullptr));
  const std::vector<MenuEntry> expected = {
      {403, u"Help Docs"},        {410, u"Hotkeys"},   {401, u"Email Us"},
      {404, u"About"},            {405, u"Acknowledgements"},
      {406, u"Terms & Conditions"}, {407, u"Privacy Policy"}, {409, u"Version"}};
  ASSERT_NE(OpenMenu(), nullptr);
  EXPECT_EQ(Entries(OpenMenu()), expected);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(MenuPeek::Item(OpenMenu(), i).sIcon.empty());
  RGUIContextMenu::CloseAllContextMenus();
  // 806 opens a help menu of the same eight rows, so both commands have to be kept in step.
  EXPECT_TRUE(view->OnCommand(806, nullptr, nullptr, nullptr));
  EXPECT_EQ(Entries(OpenMenu()).size(), 8u);
}

TEST_F(HomeScreenTest, WebPagesMailVersionAndQuietCommands) {
  Attach();
  struct Case {
    int id;
    std::string launched;  // empty: nothing
  };
  // An empty address means that the command is accepted but launches nothing. The mail address
  // carries the subject in escaped form: spaces become %20 and the point of the version %2e. The
  // plain form is checked after the loop.
  const Case cases[] = {
      {403, "https://www.larkspinel.com/help/1.html"},
      {404, "https://www.larkspinel.com/about.html"},
      {405, "https://www.larkspinel.com/acknowledgements.html"},
      {406, "https://www.larkspinel.com/terms.html"},
      {407, "https://www.larkspinel.com/privacy.html"},
      {408, "https://www.larkspinel.com/platforms.html"},
      {410, "https://www.larkspinel.com/help/TarlenHotkeys.html"},
      {401, "mailto:support@larkspinel.com?subject=Tarlen%20Support%20Linux%20v2%2e90"},
      {402, ""}, {800, ""}, {801, ""}, {802, ""}, {803, ""}, {900, ""},
  };
  for (const Case& c : cases) {
    // The record is emptied before each command, so a case sees only its own launches and a second
    // launch would fail the comparison.
    launched.clear();
    EXPECT_TRUE(view->OnCommand(c.id, nullptr, nullptr, nullptr)) << c.id;
    EXPECT_EQ(launched, c.launched.empty() ? std::vector<std::string>{}
                                           : std::vector<std::string>{c.launched})
        << c.id;
  }
  EXPECT_EQ(SupportMailSubject(), u"Tarlen Support Linux v2.90");
  EXPECT_TRUE(ActionBarTexts().empty());

  EXPECT_TRUE(view->OnCommand(409, nullptr, nullptr, nullptr));
  ProcessTopLayerQueue();
  // The type is checked by TopLayerOfType, which makes the cast below valid, and exactly one bar
  // is expected because the commands before this one showed none.
  const std::vector<RGUIControl*> bars = TopLayerOfType(33);
  ASSERT_EQ(bars.size(), 1u);
  auto* bar = static_cast<RGUIActionBar*>(bars[0]);
  EXPECT_EQ(ActionBarText(bar), u"Tarlen (2.90)");
  EXPECT_EQ(bar->uDuration, 5000u);
  EXPECT_FALSE(bar->bDismissable);
  EXPECT_EQ(bar->iEdge, 0);

  // Commands the view does not know must return false, so that a caller can tell them from those
  // accepted without effect, such as 402. Many lie beside a handled number, such as 301 after 300,
  // 312 after 311, and 999 and 1001 around 1000, which would show a range check that reaches too
  // far.
  for (int id : {0, 1, 100, 102, 107, 125, 301, 307, 312, 399, 411, 999, 1001, -11002}) {
    EXPECT_FALSE(view->OnCommand(id, nullptr, nullptr, nullptr)) << id;
  }
}

TEST_F(HomeScreenTest, PageCommandsReachThePageOrAreSkippedWithoutOne) {
  Attach();
  // The open and import dialogs ask this picker, which answers with a cancel.
  auto picker = std::make_shared<Platform::ScriptedPicker>();
  // The test keeps its own share of the picker so it can count the requests after the service has
  // taken it. The service is global, so the list is emptied again at the end.
  Platform::FilePickerService::SetDesktopBackends({picker});
  struct Case {
    int id;
    const char16_t* bar;  // null: no bar, the sort menu, a prompt or a picker opens
    const char16_t* prompt;  // the name prompt's title
    size_t picks;            // the picker's requests so far
  };
  // Recover with nothing deleted: the alert, no bar.
  EXPECT_TRUE(view->OnCommand(101, view->GetAppBar(), nullptr, nullptr));
  ASSERT_NE(GetSharedAlert(), nullptr);
  EXPECT_TRUE(IsAlertShown());
  EXPECT_EQ(std::u16string(GetSharedAlert()->pMessage->GetText()), u"No recoverable maps.");
  CloseSharedAlert();
  // The picks are running totals, not counts per command: 116 asks the picker once, the next three
  // rows leave the total at 1, and 123 raises it to 2. The order of the rows therefore matters,
  // and a new row has to carry the total on.
  const Case cases[] = {{105, nullptr, nullptr, 0},
                        {116, nullptr, nullptr, 1},
                        {117, u"Select items to delete", nullptr, 1},
                        {118, nullptr, u"New Map", 1},
                        {119, nullptr, u"New Folder", 1},
                        {123, nullptr, nullptr, 2},
                        {124, u"Select items to export", nullptr, 2}};
  for (const Case& c : cases) {
    // Bars of earlier cases may still be in the top layer, so the count before the command is the
    // base: a case with a bar expects one more, the others the same number.
    const size_t bars = ActionBarTexts().size();
    EXPECT_TRUE(view->OnCommand(c.id, view->GetAppBar(), nullptr, nullptr)) << c.id;
    RInput::DeliverQueuedMessages();  // the import goes through the page's queue
    const std::vector<std::u16string> texts = ActionBarTexts();
    EXPECT_EQ(picker->Requests().size(), c.picks) << c.id;
    if (c.bar == nullptr) {
      EXPECT_EQ(texts.size(), bars) << c.id;
      RGUIInputDialog* prompt = LocalPage()->GetInputDialog();
      if (c.prompt != nullptr) {
        ASSERT_TRUE(prompt != nullptr && prompt->IsOpen()) << c.id;
        EXPECT_EQ(std::u16string(prompt->GetTitle()->GetText()), c.prompt) << c.id;
        // Closes the prompt, so that the next case does not find this one still open and take it
        // for its own.
        prompt->Reset();
      } else if (c.picks == 0) {
        // Only the first row, 105, has neither a prompt nor an earlier pick, so this branch checks
        // the sort menu alone. For 116 and 123 the request count has already been checked.
        EXPECT_NE(OpenMenu(), nullptr) << c.id;
        RGUIContextMenu::CloseAllContextMenus();
      }
      continue;
    }
    ASSERT_EQ(texts.size(), bars + 1) << c.id;
    EXPECT_EQ(texts.back(), c.bar) << c.id;
    // Deleting and exporting put the page into a selection mode; it is ended here so that the next
    // command starts from the normal state.
    LocalPage()->EndSelectionModes();
  }
  // Without a page, and without a library, nothing happens.
  RGUIPageFlipper* flipper = view->library->GetPageFlipper();
  // DeleteLater only queues a page, so the child count and the indexes hold still during the loop.
  // The pages go in DeleteQueuedControls, after which the library has no current page.
  for (int i = 0; i < flipper->GetChildCount(); ++i) flipper->GetChild(i)->DeleteLater();
  DeleteQueuedControls();
  EXPECT_EQ(view->library->GetCurrentPage(), nullptr);
  const size_t bars = ActionBarTexts().size();
  for (int id : {101, 105, 116, 117, 118, 119, 123, 124, 308, 309, 310, 311}) {
    EXPECT_TRUE(view->OnCommand(id, nullptr, nullptr, nullptr)) << id;
  }
  // Drops only the view's pointer; the library itself is not deleted by this. The command must
  // still return true without reading through the null pointer.
  view->library = nullptr;
  EXPECT_TRUE(view->OnCommand(118, nullptr, nullptr, nullptr));
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(ActionBarTexts().size(), bars);
  // A picker request may still be running on a worker thread, so the workers are waited for before
  // the backends are taken away.
  EXPECT_TRUE(Platform::FilePickerService::WaitForWorkers(TestEnv::kWaitLimitMs));
  Platform::FilePickerService::SetDesktopBackends({});
}

TEST_F(HomeScreenTest, CloudCommandsActOnlyOnACloudPage) {
  Attach();
  // On the local page 308 to 311 do nothing.
  for (int id : {308, 309, 310, 311}) EXPECT_TRUE(view->OnCommand(id, nullptr, nullptr, nullptr));
  FakeClient client(true, true, false);
  CountingCloudPage* page = ShowCloudPage(&client);
  // The same four commands as above are sent again, now with a cloud page current, and each must
  // raise exactly one counter. A counter at 0 or 2 would mean that two commands were mixed up.
  for (int id : {308, 309, 310, 311}) EXPECT_TRUE(view->OnCommand(id, nullptr, nullptr, nullptr));
  EXPECT_EQ(page->iAccountPanels, 1);
  EXPECT_EQ(page->iConnects, 1);
  EXPECT_EQ(page->iResyncs, 1);
  EXPECT_EQ(page->iDisconnects, 1);
  // The account panel needs a saved sign-in.
  client.saved = false;
  view->OnCommand(308, nullptr, nullptr, nullptr);
  EXPECT_EQ(page->iAccountPanels, 1);
}

TEST_F(HomeScreenTest, SettingCommandsStoreRelabelAndRebuild) {
  Attach();
  RGUILocalFileList* page = LocalPage();
  auto* labelled = new RGUISwitchWithText(true);
  view->AddChild(labelled);
  // The commands come from the switch, while the label belongs to the control around it. The view
  // has to get from the sender to that control to change its text, which is why a real pair is
  // built here.
  RGUIControl* sender = labelled->GetSwitch();
  struct Case {
    int id;
    const char16_t* label;  // null: the label stays
    int layout;
    bool details, alwaysSave;
    const char16_t* skin;
    int rebuilds;
  };
  // The rows run in order on one store, and each lists the full state after its command. 297 sets
  // the layout to 0 and 296 brings it back to 1, so the rows after them expect 1. Layout and
  // details request a rebuild of the list; the skin and the save setting do not.
  const Case cases[] = {
      {297, u"List Layout", 0, true, false, u"Night", 1},
      {296, u"Block Layout", 1, true, false, u"Night", 1},
      {298, u"Day Mode", 1, true, false, u"Day", 0},
      {299, u"Night Mode", 1, true, false, u"Night", 0},
      {306, nullptr, 1, false, false, u"Night", 1},
      {305, nullptr, 1, true, false, u"Night", 1},
      {304, nullptr, 1, true, true, u"Night", 0},
      {303, nullptr, 1, true, false, u"Night", 0},
  };
  RGUIColorManager::GetInstance().SetSkin(u"Night");
  for (const Case& c : cases) {
    // A marker text, so that a command with a null label in the table shows whether it left the
    // label alone.
    labelled->SetText(u"unchanged");
    // A rebuild is requested; the page's next tick serves it.
    if (page->IsReloadRequested()) page->LoadListSettings();
    EXPECT_TRUE(view->OnCommand(c.id, sender, nullptr, nullptr)) << c.id;
    EXPECT_EQ(LabelOf(labelled), c.label ? c.label : u"unchanged") << c.id;
    EXPECT_EQ(RSettings::GetInt(u"App", u"UI", u"MainListLayoutMode", -1), c.layout) << c.id;
    // The default passed is the opposite of the expected value, so a setting that was not stored
    // fails the check instead of passing by its default. The next check does the same.
    EXPECT_EQ(RSettings::GetBool(u"App", u"UI", u"bShowListItemDetails", !c.details), c.details);
    EXPECT_EQ(RSettings::GetBool(u"App", u"UI", u"bAlwaysSaveOnBackButton", !c.alwaysSave),
              c.alwaysSave);
    EXPECT_EQ(RSettings::GetString(u"Graphics", u"UI", u"Skin", u""), c.skin) << c.id;
    EXPECT_EQ(page->IsReloadRequested(), c.rebuilds == 1) << c.id;
  }
  // The skin reaches the background at once.
  view->OnCommand(298, sender, nullptr, nullptr);
  EXPECT_EQ(RGUIColorManager::GetInstance().GetCurrentSkin().name, u"Day");

  // A command record carries no sender: the setting still changes, nothing
  // is relabelled, nothing crashes. So does a plain control as sender.
  RInputEvent record;
  record.uMessage = RInputEvent::kCommandRecord;
  record.uParam = 297;
  EXPECT_TRUE(view->HandleInput(::GetScreenRect(), 1, &record, true));
  EXPECT_EQ(RSettings::GetInt(u"App", u"UI", u"MainListLayoutMode", -1), 0);
  EXPECT_TRUE(view->OnCommand(296, view->GetAppBar(), nullptr, nullptr));
  EXPECT_EQ(RSettings::GetInt(u"App", u"UI", u"MainListLayoutMode", -1), 1);
  // The skin is held by a shared manager, so it is put back to the one the fixture starts from.
  RGUIColorManager::GetInstance().SetSkin(u"Night");
}

TEST_F(HomeScreenTest, CommandRecordsAndDialogCommands) {
  Attach();
  // 106 by a command record opens the language dialog.
  RInputEvent record;
  record.uMessage = RInputEvent::kCommandRecord;
  record.uParam = 106;
  // The command number travels in uParam, and HandleInput passes it on as a command. The dialog is
  // only queued by this, so the top layer queue has to be processed before it can be counted.
  EXPECT_TRUE(view->HandleInput(::GetScreenRect(), 1, &record, true));
  ProcessTopLayerQueue();
  EXPECT_EQ(TopLayerOfType(kLanguageDialogType).size(), 1u);
  // 300 opens the screen DPI popup against the sender.
  EXPECT_TRUE(view->OnCommand(300, view->GetAppBar(), nullptr, nullptr));
  EXPECT_NE(GetUiScaleMenu(), nullptr);
  // Its commands go to the popup first.
  EXPECT_TRUE(view->OnCommand(-11000, nullptr, nullptr, nullptr));
}

TEST_F(HomeScreenTest, SwitchedSettingsSurviveARestart) {
  RSettings::Save();  // the files hold the states the menu starts from
  Attach();
  Frame();
  // Open the settings menu with the gear button and click the layout, the
  // "Show map details" and the "Ask to save changes" switches, as a user
  // does.
  const RRectF gear = view->GetAppBar()->GetMenuBar()->GetButton(3)->GetScreenRect(true, false);
  Press((gear.left + gear.right) / 2, (gear.top + gear.bottom) / 2);
  Release((gear.left + gear.right) / 2, (gear.top + gear.bottom) / 2);
  // Each frame advances the test clock by 1000, and the positions are read after the last one.
  // Taken while the menu still grows, they could be out of date when the press arrives.
  for (int i = 0; i < 30; ++i) Frame();  // the menu grows open
  RGUIContextMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  RGUIListView* list = menu->GetList();
  // Rows 3, 4 and 5 are the layout, the details and the save switch. Row 2, the skin, is left
  // alone.
  for (int row : {3, 4, 5}) {
    RGUISwitchWithText* labelled = RowControl(menu, row);
    ASSERT_NE(labelled, nullptr);
    const RGUISwitch* knob = labelled->GetSwitch();
    // The centre of the switch is the sum of the offsets of the list, the row and the switch, plus
    // half the switch's size. The y value also loses the list's scroll offset, because rows are
    // placed within the scrolled content.
    const float x = list->iRelativeX + labelled->iRelativeX + knob->iRelativeX + knob->iWidth / 2;
    const float y = list->iRelativeY + labelled->iRelativeY + knob->iRelativeY + knob->iHeight / 2 -
                    list->GetContentOffsetY();
    // A row below the list's lower edge would not get the press, and the test would then fail
    // later for a misleading reason.
    ASSERT_LT(y, list->iRelativeY + list->iHeight) << row;
    Press(x, y);
    Release(x, y);
    Frame();
  }
  EXPECT_EQ(LabelOf(RowControl(menu, 3)), u"List Layout");
  RGUIContextMenu::CloseAllContextMenus();
  testApp->ClearView();

  // A new process reads the files again, even after an end that saved
  // nothing more (killed, crashed).
  RSettings::SetInt(u"App", u"UI", u"MainListLayoutMode", 7);
  // The value 7 was set in memory without a save. If loading did not read the files, the next
  // check would see 7; the 0 it expects can come only from what the click wrote.
  RSettings::Load();
  // The clicks turned each default over: layout 1 became 0, details true became false, and asking
  // was switched off, which is stored as bAlwaysSaveOnBackButton true.
  EXPECT_EQ(RSettings::GetInt(u"App", u"UI", u"MainListLayoutMode", -1), 0);
  EXPECT_FALSE(RSettings::GetBool(u"App", u"UI", u"bShowListItemDetails", true));
  EXPECT_TRUE(RSettings::GetBool(u"App", u"UI", u"bAlwaysSaveOnBackButton", false));
  Attach();
  view->OnCommand(104, nullptr, nullptr, nullptr);
  menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  RGUISwitchWithText* layout = RowControl(menu, 3);
  ASSERT_NE(layout, nullptr);
  // The new view's menu is built from the loaded settings, so all three switches are off. The last
  // one is off although its stored value is true, since it shows the opposite.
  EXPECT_FALSE(layout->GetSwitch()->IsOn());
  EXPECT_EQ(LabelOf(layout), u"List Layout");
  RGUISwitchWithText* details = RowControl(menu, 4);
  ASSERT_NE(details, nullptr);
  EXPECT_FALSE(details->GetSwitch()->IsOn());
  RGUISwitchWithText* ask = RowControl(menu, 5);
  ASSERT_NE(ask, nullptr);
  EXPECT_FALSE(ask->GetSwitch()->IsOn());
}

TEST_F(HomeScreenTest, LanguageChangeRebuildsTheCurrentPage) {
  Attach();
  // Clears any request left from the building, so that the one seen below can come only from the
  // language change.
  LocalPage()->LoadListSettings();
  ASSERT_FALSE(LocalPage()->IsReloadRequested());
  view->OnLanguageChanged();
  EXPECT_TRUE(LocalPage()->IsReloadRequested());
}

// Needs no fixture, as the function judges a name alone. The refused names each break one rule: a
// lower-case digit, nothing after the underscore, a plain folder name, and 31 digits instead of
// 32.
TEST(MapCacheFolders, NamesAreThirtyTwoHexDigitsAndAnExtension) {
  EXPECT_TRUE(IsMapCacheFolderName(u"0123456789ABCDEF0123456789ABCDEF_nodl"));
  EXPECT_TRUE(IsMapCacheFolderName(u"0123456789ABCDEF0123456789ABCDEF_mm"));
  EXPECT_FALSE(IsMapCacheFolderName(u"0123456789abcdef0123456789ABCDEF_nodl"));
  EXPECT_FALSE(IsMapCacheFolderName(u"0123456789ABCDEF0123456789ABCDEF_"));
  EXPECT_FALSE(IsMapCacheFolderName(u"Previews"));
  EXPECT_FALSE(IsMapCacheFolderName(u"0123456789ABCDEF0123456789ABCDE_nodl"));
}

}  // namespace
