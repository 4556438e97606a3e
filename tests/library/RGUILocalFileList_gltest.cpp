// The local map list on the home screen at 1200 x 800, driven through the
// input ring with real frames: the centred "New Map", the item menus, the
// delete and export modes, the cloud-mark refusal, Escape and the
// breadcrumb; pictures in both skins for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <chrono>
#include <vector>

#include "../app/AppTestSupport.h"
#include "library/LocalListSheet.h"
#include "app/RMain.h"
#include "app/VevoMapView.h"
#include "foundation/RFile.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RunSevenZip.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUIAppBar.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUIFileListManager.h"
#include "library/RGUILocalFileList.h"
#include "library/RMapDetailsPool.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "text/RGUIEditTextSingleline.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"

namespace {

TEST_F(LocalListSheet, AnEmptyListShowsNewMapInItsMiddle) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(N(skin));
    RGUIColorManager::GetInstance().SetSkin(skin);
    Build();
    ApplySkinToAllViews();
    Frames(4);
    RGUIButton* button = Page()->GetNewMapButton();
    ASSERT_TRUE(button->bVisible);
    EXPECT_EQ(std::u16string(button->GetText()), u"New Map");
    const RRectF b = button->GetScreenRect(true, false);
    const RRectF l = Page()->GetScreenRect(true, false);
    EXPECT_NEAR((b.left + b.right) / 2, (l.left + l.right) / 2, 2);
    EXPECT_NEAR((b.top + b.bottom) / 2, (l.top + l.bottom) / 2, 2);
    const ImageProbe::Picture p = Picture("NewMap_" + N(skin));
    // The icon shows in the button, not the bare background.
    EXPECT_LT(CountNear(p, b, SkinBackground(), 2), int((b.right - b.left) * (b.bottom - b.top)));
    // The first map hides it.
    PutMap(maps + "/First.nodl");
    Page()->LoadListSettings();
    Frames(4);
    EXPECT_FALSE(button->bVisible);
    fs::remove(maps + "/First.nodl");
    testApp->ClearView();
  }
}

TEST_F(LocalListSheet, BothItemMenusListTheirEntries) {
  PutMap(maps + "/Plan.nodl");
  fs::create_directories(maps + "/Projects");
  const std::u16string s = u"Icons/Simple/64x64/";
  const std::vector<Entry> mapEntries = {{122, u" Edit", s + u"Pencil2"},
                                         {123, u" View", s + u"Search"},
                                         {129, u" Share", s + u"Share"},
                                         {124, u" Rename", s + u"Text"},
                                         {127, u" Move", s + u"Move"},
                                         {128, u" Copy", u"GUI/ContextMenu/Copy"},
                                         {131, u" Delete", s + u"X"},
                                         {132, u" Details", s + u"Notes"}};
  const std::vector<Entry> folderEntries = {{150, u" Open", s + u"Folder"},
                                            {151, u" Rename", s + u"Text"},
                                            {154, u" Move", s + u"Move"},
                                            {156, u" Delete", s + u"X"}};
  for (const char16_t* skin : {u"Day", u"Night"}) {
    RGUIColorManager::GetInstance().SetSkin(skin);
    Build();
    ApplySkinToAllViews();
    struct Case {
      std::string path;
      const std::vector<Entry>* entries;
      const char* name;
    };
    const Case cases[] = {{maps + "/Plan.nodl", &mapEntries, "MapMenu"},
                          {maps + "/Projects", &folderEntries, "FolderMenu"}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      RGUIDetailListItem* row = Row(c.path);
      ASSERT_NE(row, nullptr);
      Click(row->GetSubMenuButton());
      RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
      ASSERT_NE(menu, nullptr);
      EXPECT_EQ(Entries(menu), *c.entries);
      Picture(std::string(c.name) + "_" + N(skin));
      RGUIContextMenu::CloseAllContextMenus();
      Frames(4);
    }
    testApp->ClearView();
  }
}

TEST_F(LocalListSheet, DeleteAndExportModesCheckRowsAndEnd) {
  PutMap(maps + "/Plan.nodl");
  PutMap(maps + "/Notes.nodl");
  fs::create_directories(maps + "/Projects");
  for (const char16_t* skin : {u"Day", u"Night"}) {
    RGUIColorManager::GetInstance().SetSkin(skin);
    Build();
    ApplySkinToAllViews();
    // Delete: the home screen's menu entry, then the rows tapped.
    ASSERT_TRUE(view->OnCommand(117, view->GetAppBar(), nullptr, nullptr));
    Frames(4);
    EXPECT_TRUE(Page()->IsDeleteMode());
    EXPECT_EQ(LastBarText(), u"Select items to delete");
    Click(Row(maps + "/Plan.nodl"));
    Click(Row(maps + "/Projects"));
    EXPECT_TRUE(Row(maps + "/Plan.nodl")->IsChecked());
    EXPECT_TRUE(Row(maps + "/Projects")->IsChecked());
    EXPECT_FALSE(Row(maps + "/Notes.nodl")->IsChecked());
    Picture("DeleteMode_" + N(skin));
    Click(Row(maps + "/Projects"));
    EXPECT_FALSE(Row(maps + "/Projects")->IsChecked());
    Page()->EndSelectionModes();
    Frames(4);

    // Export: a folder is refused, a map is checked.
    ASSERT_TRUE(view->OnCommand(124, view->GetAppBar(), nullptr, nullptr));
    Frames(4);
    EXPECT_TRUE(Page()->IsExportMode());
    EXPECT_EQ(LastBarText(), u"Select items to export");
    Click(Row(maps + "/Projects"));
    EXPECT_FALSE(Row(maps + "/Projects")->IsChecked());
    EXPECT_EQ(LastBarText(), RGUILocalFileList::kExportFoldersMessage);
    Click(Row(maps + "/Notes.nodl"));
    EXPECT_TRUE(Row(maps + "/Notes.nodl")->IsChecked());
    Picture("ExportMode_" + N(skin));
    Escape();
    EXPECT_FALSE(Page()->IsExportMode());
    EXPECT_FALSE(Row(maps + "/Notes.nodl")->IsChecked());
    testApp->ClearView();
  }
  // Nothing was deleted by entering and leaving the modes.
  EXPECT_TRUE(fs::exists(maps + "/Plan.nodl"));
}

TEST_F(LocalListSheet, AMapOnACloudIsNotDeleted) {
  PutMap(maps + "/Cloud.nodl");
  Put(data + "/MapEnumeration.xml",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><Maps iSortBy=\"1\"><File iCloud=\"true\">" +
          maps + "/Cloud.nodl</File></Maps>");
  Build();
  ASSERT_TRUE(view->OnCommand(117, view->GetAppBar(), nullptr, nullptr));
  Frames(4);
  Click(Row(maps + "/Cloud.nodl"));
  ASSERT_TRUE(Row(maps + "/Cloud.nodl")->IsChecked());
  // The bar's "Delete" button.
  std::vector<RGUIActionBar*> bars = Bars();
  ASSERT_FALSE(bars.empty());
  Click(bars.back()->pButtons[0]);
  Frames(4);
  EXPECT_FALSE(Page()->IsDeleteMode());
  EXPECT_EQ(LastBarText(),
            u"One or more selected items are on the cloud storage. Remove them from the cloud "
            u"first.");
  EXPECT_TRUE(fs::exists(maps + "/Cloud.nodl"));
  Picture("CloudRefusal");
}

TEST_F(LocalListSheet, EscapeLeavesTheBarThenTheFolderThenTheProgram) {
  PutMap(maps + "/a/Inside.nodl");
  Build();
  Click(Row(maps + "/a"));
  ASSERT_EQ(N(Page()->GetCurrentPath()), "a");
  ASSERT_TRUE(view->OnCommand(117, view->GetAppBar(), nullptr, nullptr));
  Frames(4);
  struct Case {
    const char* name;
    const char* folderAfter;
    bool deleteModeAfter;
    int closeRequests;
  };
  const Case cases[] = {{"bar shown", "a", false, 0},
                        {"subfolder", "", false, 0},
                        {"root", "", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Escape();
    EXPECT_EQ(N(Page()->GetCurrentPath()), c.folderAfter);
    EXPECT_EQ(Page()->IsDeleteMode(), c.deleteModeAfter);
    EXPECT_EQ(g_closeRequests, c.closeRequests);
    EXPECT_TRUE(Bars().empty() || LastBarText() != u"Select items to delete");
  }
}

TEST_F(LocalListSheet, TheBreadcrumbWalksBackHomeAndToAFolder) {
  PutMap(maps + "/a/b/Deep.nodl");
  for (const char16_t* skin : {u"Day", u"Night"}) {
    RGUIColorManager::GetInstance().SetSkin(skin);
    Build();
    ApplySkinToAllViews();
    Click(Row(maps + "/a"));
    Click(Row(maps + "/a/b"));
    ASSERT_EQ(N(Page()->GetCurrentPath()), "a/b");
    auto* bar = static_cast<RGUIToolBar*>(Page()->GetDetailListControl()->GetToolBar());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetItemCount(), 4);
    const char* tags[] = {"::Back::", "::Tarlen::", "a", "b"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(N(bar->GetButton(i)->GetHiddenInfo()), tags[i]);
    Picture("Breadcrumb_" + N(skin));
    struct Case {
      int button;  // in the breadcrumb shown at a/b
      const char* shows;
    };
    const Case cases[] = {{0, "a"}, {2, "a"}, {3, "a/b"}, {1, ""}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.button);
      if (Page()->GetCurrentPath() != u"a/b") Page()->NavigateTo(W(maps + "/a/b"), false);
      Frames(4);
      bar = static_cast<RGUIToolBar*>(Page()->GetDetailListControl()->GetToolBar());
      ASSERT_NE(bar, nullptr);
      Click(bar->GetButton(c.button));
      EXPECT_EQ(N(Page()->GetCurrentPath()), c.shows);
    }
    EXPECT_EQ(Page()->GetDetailListControl()->GetToolBar(), nullptr);
    testApp->ClearView();
  }
}

class LocalListOpenSheet : public LocalListSheet {
 protected:
  void SetUp() override {
    LocalListSheet::SetUp();
    // The prompt's field draws in the program's text face.
    ASSERT_TRUE(RFont::EnsureFamilyLoaded(u"LiberationSans"));
  }
  // An active field is drawn in the frame's top-layer pass, as the prompt
  // that holds it is.
  // Controls held by another (the active field of the prompt) are drawn by
  // their holder, in its place.
  ImageProbe::Picture TopPicture(const std::string& name) {
    std::vector<RGUIControl*> layer = {view};
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c) && c->bVisible && !(c->GetParent() && IsControlLive(c->GetParent())))
        layer.push_back(c);
    }
    SetDrawingTopLayer(true);
    ImageProbe::Picture p = DrawSheet(layer, 15);
    SetDrawingTopLayer(false);
    Save(p, "LocalList_" + name);
    return p;
  }
  // The editor's open and save jobs end before the view goes; the bound is
  // reached only by a failure.
  void WaitWhileEditorBusy() {
    ASSERT_TRUE(FramesUntil([&] { return EditorJobsEnded(view); }));
    Frames(4);
  }
};

// The New Map prompt from the centred button, a taken name refused with
// the prompt kept, a free one made and opened; then an import onto a
// taken name shows its Rename / Overwrite bar.
TEST_F(LocalListOpenSheet, TheNewMapPromptAndTheImportBar) {
  const std::string outside = TestEnv::MakeTempDir("import");
  PutMap(outside + "/Plan.nodl");
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(N(skin));
    RGUIColorManager::GetInstance().SetSkin(skin);
    fs::remove_all(maps);
    fs::remove(data + "/MapEnumeration.xml");
    fs::create_directories(maps);
    Build();
    ApplySkinToAllViews();
    // Made behind the list's back: the prompt checks the disk.
    PutMap(maps + "/Plan.nodl");
    Click(Page()->GetNewMapButton());
    RGUIInputDialog* dialog = Page()->GetInputDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsOpen());
    EXPECT_EQ(std::u16string(dialog->GetTitle()->GetText()), u"New Map");
    Frames(20);
    const ImageProbe::Picture prompt = TopPicture("NewMapPrompt_" + N(skin));
    const RRectF ok = dialog->GetOkButton()->GetScreenRect(true, false);
    EXPECT_LT(CountNear(prompt, ok, SkinBackground(), 2),
              int((ok.right - ok.left) * (ok.bottom - ok.top)));
    dialog->GetEditBox(0)->SetText(u"Plan");
    Click(dialog->GetOkButton());
    EXPECT_TRUE(dialog->IsOpen());
    EXPECT_EQ(LastBarText(), u"Already exists. Use another name.");
    Frames(20);
    TopPicture("NewMapRefused_" + N(skin));
    dialog->GetEditBox(0)->SetText(u"Trip");
    Click(dialog->GetOkButton());
    EXPECT_FALSE(dialog->IsOpen());
    ASSERT_NO_FATAL_FAILURE(SkipWizard());
    EXPECT_EQ(N(view->editor->GetDocumentPath()), maps + "/Trip.nodl");
    EXPECT_TRUE(view->editor->IsShown());
    WaitWhileEditorBusy();
    EXPECT_TRUE(fs::exists(maps + "/Trip.nodl"));
    view->editor->LeaveEditor();
    Frames(10);
    // Back on the page: its rows, and none of its hidden buttons.
    ASSERT_NE(Row(maps + "/Trip.nodl"), nullptr);
    EXPECT_TRUE(FramesUntil([&] { return !Row(maps + "/Trip.nodl")->GetShownInfo().empty(); }));
    int shown = 0;
    for (int i = 0; i < Page()->GetChildCount(); ++i) shown += Page()->GetChild(i)->bVisible ? 1 : 0;
    EXPECT_EQ(shown, 1);

    CloseAllActionBars();
    Frames(4);
    Page()->OnCommand(64, nullptr, const_cast<char16_t*>(W(outside + "/Plan.nodl").c_str()),
                      nullptr);
    Frames(20);
    std::vector<RGUIActionBar*> bars = Bars();
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(LastBarText(), u"Map already exists");
    const ImageProbe::Picture bar = Picture("MapAlreadyExists_" + N(skin));
    const RRectF b = bars.back()->GetScreenRect(true, false);
    EXPECT_LT(CountNear(bar, b, SkinBackground(), 2), int((b.right - b.left) * (b.bottom - b.top)));
    CloseAllActionBars();
    Frames(4);
    testApp->ClearView();
  }
}

// A map given to the program opens through the shown page, where it lies.
TEST_F(LocalListOpenSheet, AMapGivenToTheProgramOpensInPlace) {
  const std::string outside = TestEnv::MakeTempDir("given");
  PutMap(outside + "/Plan.nodl");
  Build();
  testApp->OpenFile(W(outside + "/Plan.nodl"));
  EXPECT_EQ(N(view->editor->GetDocumentPath()), outside + "/Plan.nodl");
  EXPECT_TRUE(view->editor->IsShown());
  WaitWhileEditorBusy();
  EXPECT_TRUE(fs::exists(outside + "/Plan.nodl"));
  EXPECT_FALSE(fs::exists(maps + "/Plan.nodl"));
  testApp->ClearView();
}

// A tap on a folder row opens the folder in both layouts; the start-up
// builds the rows once. Pictures of each layout with a long title, in both
// skins, for a person to look at.
TEST_F(LocalListSheet, ATapOnARowOpensItInBothLayouts) {
  fs::create_directories(maps + "/Projects");
  PutMap(maps + "/Projects/Inside.nodl");
  PutMap(maps + "/A plan whose title is much longer than any row of the list could show.nodl");
  PutMap(maps + "/Short.nodl");
  struct Case {
    int layout;
    const char* name;
  };
  const Case cases[] = {{0, "List"}, {1, "Block"}};
  for (const char16_t* skin : {u"Day", u"Night"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      RGUIColorManager::GetInstance().SetSkin(skin);
      RSettings::SetString(u"App", u"Local", u"LastActivePath", u"");
      RSettings::SetInt(u"App", u"UI", u"MainListLayoutMode", c.layout);
      Build();
      ApplySkinToAllViews();
      Frames(20);
      EXPECT_EQ(Page()->GetRebuildCount(), 1);
      EXPECT_EQ(Page()->GetDetailListControl()->GetCurrentLayout(), c.layout);
      Picture(std::string("Rows_") + c.name + "_" + N(skin));
      Click(Row(maps + "/Projects"));
      EXPECT_EQ(N(Page()->GetCurrentPath()), "Projects");
      testApp->ClearView();
    }
  }
}

// A map renamed behind the list's back sorts first until its details come
// (a row without them has no key), then takes its place by them: the rebuild and
// the frames until then lay out the renamed row alone, the others only
// move. Pictures of the list after it, in both skins.
TEST_F(LocalListSheet, ARenameLaysOutTheRenamedRowAlone) {
  constexpr int kMaps = 24;
  const auto base = fs::file_time_type::clock::now();
  for (int i = 0; i < kMaps; ++i) {
    const std::string path = maps + "/Map " + std::to_string(10 + i) + ".nodl";
    PutMap(path);
    // Distinct times: the default sort (Date Modified) gives one order.
    fs::last_write_time(path, base - std::chrono::minutes(i));
  }
  int round = 0;
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(N(skin));
    BuildAtRoot(skin);
    ASSERT_TRUE(FramesUntilDetailsShown());
    Frames(20);
    RGUIDetailList* rows = Page()->GetDetailListControl();
    ASSERT_EQ(rows->GetItemCount(), kMaps);
    // The third newest map is renamed.
    const std::string from = N(rows->GetItem(2)->GetHiddenInfo());
    const std::string to = maps + "/Renamed " + std::to_string(round++) + ".nodl";
    fs::rename(from, to);

    const uint64_t updates = RGUIDetailListItem::GetUpdateCount();
    Page()->LoadListSettings();
    ASSERT_NE(Row(to), nullptr);
    EXPECT_EQ(rows->GetItem(0), Row(to)) << "a row without details sorts first";
    ASSERT_TRUE(FramesUntilDetailsShown());
    Frames(20);
    // Made (laid out at its first size), then shown with its details.
    EXPECT_LE(RGUIDetailListItem::GetUpdateCount() - updates, 3u);
    EXPECT_EQ(Row(to)->GetInfoTexts().size(), 4u);
    // In the sort's order again: sorting once more moves nothing.
    std::vector<RGUIDetailListItem*> order;
    for (int i = 0; i < rows->GetItemCount(); ++i) order.push_back(rows->GetItem(i));
    rows->SortItems(Page()->GetSortKey());
    for (int i = 0; i < rows->GetItemCount(); ++i) EXPECT_EQ(rows->GetItem(i), order[i]) << i;
    Picture("Renamed_" + N(skin));
    testApp->ClearView();
  }
}

// The skin switched from the settings menu, as the program does it, leaves
// the library's bars and page as a start in that skin draws them, in both
// layouts.
TEST_F(LocalListSheet, ASkinSwitchDrawsTheListAsAStartInThatSkin) {
  fs::create_directories(maps + "/Projects");
  PutMap(maps + "/Projects/Inside.nodl");
  PutMap(maps + "/Short.nodl");
  for (int layout : {0, 1}) {
    SCOPED_TRACE(layout);
    RSettings::SetInt(u"App", u"UI", u"MainListLayoutMode", layout);
    RGUIColorManager::GetInstance().SetSkin(u"Night");
    RSettings::SetString(u"App", u"Local", u"LastActivePath", u"");
    Build();
    Click(Row(maps + "/Projects"));  // with the folder's breadcrumb bar
    ASSERT_TRUE(FramesUntilDetailsShown());
    Frames(20);  // the rows' slide in has ended
    const ImageProbe::Picture fresh = Picture("SkinFresh_" + std::to_string(layout));
    // A map's row shows the map's colour, a folder's the skin's.
    const auto backs = [&]() {
      std::vector<uint32_t> seen;
      RGUIDetailList* list = Page()->GetDetailListControl();
      for (int i = 0; i < list->GetItemCount(); ++i) {
        const RColorRGBA c = list->GetItem(i)->GetBackgroundColor();
        seen.push_back(uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a);
      }
      return seen;
    };
    const std::vector<uint32_t> freshBacks = backs();
    testApp->ClearView();

    RGUIColorManager::GetInstance().SetSkin(u"Day");
    RSettings::SetString(u"App", u"Local", u"LastActivePath", u"");
    Build();
    Click(Row(maps + "/Projects"));
    ASSERT_TRUE(FramesUntilDetailsShown());
    Frames(20);
    ASSERT_TRUE(view->OnCommand(299, nullptr, nullptr, nullptr));
    Frames(20);
    const ImageProbe::Picture switched = Picture("SkinSwitched_" + std::to_string(layout));
    EXPECT_EQ(backs(), freshBacks);
    // The bars (the app bar, the folder's breadcrumb, the drive tabs) and
    // the page below the rows; the rows' details load at their own pace.
    int differing = 0;
    std::string first;
    for (int y = 0; y < fresh.height; ++y) {
      const bool bars = y < 100 || y >= fresh.height - 50;
      const bool page = y >= 400 && y < 600;
      if (!bars && !page) continue;
      for (int x = 0; x < (bars ? fresh.width : 1000); ++x) {
        const uint8_t* a = fresh.At(x, y);
        const uint8_t* b = switched.At(x, y);
        if (std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])}) <= 24)
          continue;
        if (differing++ == 0) {
          first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(b[0]) + " " +
                  std::to_string(b[1]) + " " + std::to_string(b[2]) + " instead of " +
                  std::to_string(a[0]) + " " + std::to_string(a[1]) + " " + std::to_string(a[2]);
        }
      }
    }
    EXPECT_EQ(differing, 0) << first;
    testApp->ClearView();
  }
}

// A folder opened and left again: the root's folder tiles, made anew,
// show their title and counts where the first showing put them, not
// shifted inside their tile and cut by it.
TEST_F(LocalListSheet, FolderTilesShowTheirTextsInPlaceAfterAFolderIsLeft) {
  PutMap(maps + "/Projects/Inside.nodl");
  fs::create_directories(maps + "/Projects/Deeper");
  fs::create_directories(maps + "/Empty");
  PutMap(maps + "/Loose.nodl");
  struct Place {
    RRectF tile, title, titleText, info, infoText;
  };
  const auto where = [&](const std::string& path) {
    Place p{};
    RGUIDetailListItem* row = Row(path);
    EXPECT_NE(row, nullptr) << path;
    if (row == nullptr) return p;
    p.tile = row->GetScreenRect(true, false);
    p.title = row->GetTitleControl()->GetScreenRect(true, false);
    p.titleText = row->GetTitleControl()->GetContent()->GetScreenRect(true, false);
    p.info = row->GetInfoControl()->GetScreenRect(true, false);
    p.infoText = row->GetInfoControl()->GetContent()->GetScreenRect(true, false);
    return p;
  };
  const auto looseShown = [&] {
    const RGUIDetailListItem* row = Row(maps + "/Loose.nodl");
    return row != nullptr && !row->GetShownInfo().empty();
  };
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(N(skin));
    BuildAtRoot(skin);
    // A map's details sort its tile among the folders': every place is
    // taken once they are shown.
    ASSERT_TRUE(FramesUntilDetailsShown());
    ASSERT_TRUE(looseShown());
    const std::vector<std::string> folders = {maps + "/Projects", maps + "/Empty"};
    std::vector<Place> before;
    for (const std::string& f : folders) before.push_back(where(f));
    Picture("FolderTiles_" + N(skin) + "_before");
    Click(Row(maps + "/Projects"));
    ASSERT_EQ(N(Page()->GetCurrentPath()), "Projects");
    ASSERT_TRUE(FramesUntilDetailsShown());
    Escape();
    ASSERT_EQ(N(Page()->GetCurrentPath()), "");
    // The root's map is read again for its new tile.
    ASSERT_TRUE(FramesUntilDetailsShown());
    ASSERT_TRUE(looseShown());
    Picture("FolderTiles_" + N(skin) + "_back");
    for (size_t n = 0; n < folders.size(); ++n) {
      SCOPED_TRACE(folders[n]);
      const Place now = where(folders[n]);
      const Place& was = before[n];
      const auto same = [](const char* what, const RRectF& a, const RRectF& b) {
        EXPECT_NEAR(a.top, b.top, 0.5f) << what;
        EXPECT_NEAR(a.left, b.left, 0.5f) << what;
        EXPECT_NEAR(a.bottom, b.bottom, 0.5f) << what;
        EXPECT_NEAR(a.right, b.right, 0.5f) << what;
      };
      same("tile", now.tile, was.tile);
      same("title", now.title, was.title);
      same("title text", now.titleText, was.titleText);
      same("info", now.info, was.info);
      same("info text", now.infoText, was.infoText);
      // Each text's lines lie within their control, which clips them.
      EXPECT_GE(now.titleText.top, now.title.top - 0.5f);
      EXPECT_LE(now.titleText.bottom, now.title.bottom + 0.5f);
      EXPECT_GE(now.infoText.top, now.info.top - 0.5f);
      EXPECT_LE(now.infoText.bottom, now.info.bottom + 0.5f);
    }
    testApp->ClearView();
  }
}

}  // namespace
