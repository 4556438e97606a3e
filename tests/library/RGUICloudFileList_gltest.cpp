// The cloud drive page on screen, Day and Night, over a scripted drive
// client and a mirror of 30 maps in 3 folders: not connected, connecting,
// code entry, signed in; a status line per sync state; the breadcrumb of
// A/B; the item, sort and recover menus; the New Map button of an empty
// folder; Escape through the page's input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../vevomap/document/MapTestSupport.h"
#include "cloud/CloudTestSupport.h"
#include "foundation/RTime.h"
#include "foundation/RunSevenZip.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/content/RGUIListView.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "library/CloudPageSheetBase.h"
#include "library/LocalListTestSupport.h"
#include "library/RGUICloudConflictDialog.h"
#include "library/RGUICloudFileList.h"
#include "library/RLibrarySetup.h"
#include "library/RMapDetailsPool.h"
#include "support/SheetHarness.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RTextSetup.h"

namespace {

std::string N(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

class SignInDrive : public TestClient {
 public:
  bool saved = false;
  bool signedIn = false;
  int signIns = 0;
  bool HasSavedSession() const override { return saved; }
  bool IsSignedIn() const override { return signedIn; }
  bool IsAuthenticating() const override { return false; }
  bool Authenticate(const ROAuth2SignInRequest&) override {
    ++signIns;
    return true;
  }
};

int gCloseRequests = 0;

class CloudPageSheet : public CloudPageSheetBase {
 protected:
  void SetUp() override {
    CloudPageSheetBase::SetUp();
    if (HasFatalFailure()) return;
    RGUIBaseFileList::SetCloseRequestHandler([]() { ++gCloseRequests; });
    mirror = client.GetLocalAppFolder();
    page = new RGUICloudFileList(RGUICloudFileList::kDropBox, nullptr, editor, nullptr, true);
    page->SetCloudClient(&client);
    root->AddChild(page);
    page->SetSize(float(sheetWidth), float(sheetHeight));
  }
  void TearDown() override {
    RGUIContextMenu::CloseAllContextMenus();
    CloseAllActionBars();
    CloseSharedAlert();
    RMapDetailsPool::GetInstance().CancelFor(page);
    page->SetCloudClient(nullptr);
    RGUIBaseFileList::SetCloseRequestHandler(nullptr);
    CloudPageSheetBase::TearDown();
  }
  // 30 maps: 10 in each of A, B and C/D; B holds nothing else, C is empty
  // but for D.
  void Seed() {
    for (const char16_t* folder : {u"A", u"B", u"C/D"}) {
      for (int i = 0; i < 10; ++i)
        locallist::PutMap(N(mirror + u"/" + folder + u"/Map " + RStringUtils::Int64ToString(i) +
                            u".nodl"),
                          i * 40);
    }
    RFile::CreateFolderTree(mirror + u"/A/B");
    RFile::CreateFolderTree(mirror + u"/Empty");
  }
  // Frames until every details read of the page has come back and shown.
  void SettleDetails() {
    EXPECT_TRUE(TestEnv::WaitUntil([&]() {
      Settle(1);
      return RMapDetailsPool::GetInstance().GetPendingCount() == 0 &&
             RMapDetailsPool::GetInstance().GetMailboxCount(page) == 0;
    }));
    Settle(4);
  }
  ImageProbe::Picture Shot(const std::string& name) {
    ImageProbe::Picture p = DrawSheet({}, 15);
    Save(p, name + "_" + N(RGUIColorManager::GetInstance().GetCurrentSkin().name) + ".png");
    return p;
  }
  bool Send(int id, RGUIControl* sender = nullptr, const std::u16string& text = u"") {
    const bool answer = page->OnCommand(
        id, sender, text.empty() ? nullptr : const_cast<char16_t*>(text.c_str()), nullptr);
    Settle(2);
    return answer;
  }
  void SignIn() {
    client.saved = true;
    client.signedIn = true;
    Send(RGUICloudFileList::kSignedIn);
    SettleDetails();
  }
  bool Key(uint32_t message) {
    RInputEvent event{};
    event.uMessage = message;
    RRectF rect = Sheet();
    const bool handled = page->HandleInput(rect, 1.0f, &event, false);
    Settle(2);
    return handled;
  }
  // Frames until the open menu's list has grown to its full size, then
  // every row of it lies inside the list's box and the window.
  void MenuGrown() {
    RGUIContextMenu* menu = nullptr;
    int still = 0;
    ASSERT_TRUE(TestEnv::WaitUntil([&]() {
      Settle(1);
      menu = RGUIContextMenu::GetOpenContextMenu();
      const RGUIListView* list = menu != nullptr ? menu->GetList() : nullptr;
      const bool grown = list != nullptr && list->iWidth > 0 &&
                         list->iWidth == list->GetPreferredWidth() &&
                         list->iHeight == list->GetPreferredHeight();
      still = grown ? still + 1 : 0;
      return still >= 2;
    }));
    const RRectF box = menu->GetList()->GetScreenRect(true, false);
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
      const RRectF r = menu->GetList()->GetItem(i)->GetScreenRect(true, false);
      EXPECT_GE(r.top, box.top) << i;
      EXPECT_GE(r.left, box.left) << i;
      EXPECT_LE(r.bottom, box.bottom) << i;
      EXPECT_LE(r.right, box.right) << i;
      EXPECT_GE(r.top, 0) << i;
      EXPECT_GE(r.left, 0) << i;
      EXPECT_LE(r.bottom, float(sheetHeight)) << i;
      EXPECT_LE(r.right, float(sheetWidth)) << i;
    }
  }
  std::vector<std::u16string> MenuTexts() {
    std::vector<std::u16string> texts;
    for (RGUIControl* c : GetTopLayerOrder()) {
      auto* menu = dynamic_cast<RGUIContextMenu*>(c);
      if (menu == nullptr || !menu->IsOpen()) continue;
      texts.clear();
      for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        auto* item = menu->GetList() ? menu->GetList()->GetItem(i) : nullptr;
        const char16_t* text = item != nullptr ? item->GetText() : nullptr;
        texts.push_back(text ? text : u"");
      }
    }
    return texts;
  }

  SignInDrive client;
  std::u16string mirror;
  RGUICloudFileList* page = nullptr;
};

TEST_F(CloudPageSheet, SignInStatesOnScreen) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    RGUIColorManager::GetInstance().SetSkin(skin);
    page->ApplySkin();
    client.saved = false;
    client.signedIn = false;
    page->OnEnabledChanged();
    Settle(4);
    EXPECT_TRUE(page->GetConnectButton()->bVisible);
    EXPECT_TRUE(page->GetRemoveButton()->bVisible);
    Shot("cloud_page_not_connected");

    // The connect button starts one sign-in; a second press while the page
    // is up is ignored.
    const int before = client.signIns;
    Send(RGUICloudFileList::kConnect);
    Send(RGUICloudFileList::kConnect);
    EXPECT_EQ(client.signIns, before + 1);
    EXPECT_TRUE(page->IsConnectPageShown());
    EXPECT_TRUE(page->GetOtherWayButton()->bVisible);
    EXPECT_FALSE(page->GetCodeField()->bVisible);
    Shot("cloud_page_connecting");

    // Retry: refused for 6 s of frame clock, then usable again.
    Send(RGUICloudFileList::kRetry);
    EXPECT_TRUE(page->GetBoolValue(RGUICloudFileList::kRestartQuery));
    EXPECT_FALSE(page->GetBoolValue(RGUICloudFileList::kRestartQuery));
    EXPECT_FALSE(page->GetRetryButton()->bEnabled);
    Settle(6000 / 16 + 2);
    EXPECT_TRUE(page->GetRetryButton()->bEnabled);

    Send(RGUICloudFileList::kCodeEntry);
    EXPECT_TRUE(page->IsCodeVariant());
    EXPECT_TRUE(page->GetCodeField()->bVisible);
    EXPECT_FALSE(page->GetOtherWayButton()->bVisible);
    page->GetCodeField()->SetText(u"4/abc");
    Send(RGUICloudFileList::kCodeSubmit);
    EXPECT_TRUE(page->GetBoolValue(RGUICloudFileList::kCodeQuery));
    EXPECT_EQ(N(page->GetWStringValue(RGUICloudFileList::kCodeQuery)), "4/abc");
    Shot("cloud_page_code_entry");

    // Success shows the mirror.
    Seed();
    SignIn();
    EXPECT_FALSE(page->IsConnectPageShown());
    EXPECT_FALSE(page->GetConnectButton()->bVisible);
    std::vector<std::string> titles;
    RGUIDetailList* rows = page->GetDetailListControl();
    for (int i = 0; i < rows->GetItemCount(); ++i) titles.push_back(N(rows->GetItem(i)->GetTitle()));
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"A", "B", "C", "Empty"}));
    RGUIDetailListItem* a = rows->FindItemByHiddenInfo(mirror + u"/A");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->GetInfoTexts().size(), 2u);
    EXPECT_EQ(N(a->GetInfoTexts()[0].sText), "Files: 10");
    EXPECT_EQ(N(a->GetInfoTexts()[1].sText), "Folders: 1");
    EXPECT_NE(a->GetImagePath().find(u"FolderLoaded"), std::u16string::npos);
    EXPECT_NE(rows->FindItemByHiddenInfo(mirror + u"/Empty")->GetImagePath().find(u"FolderEmpty"),
              std::u16string::npos);
    Shot("cloud_page_signed_in");
    page->NavigateTo(mirror, true);
  }
}

TEST_F(CloudPageSheet, StatusLinesBreadcrumbAndNewMap) {
  Seed();
  SignIn();
  page->NavigateTo(mirror + u"/A", true);
  SettleDetails();
  struct Case {
    int state;
    const char16_t* side;  // a side folder holding the map, or null
    std::u16string text;
  } cases[] = {
      {2, nullptr, u"Uploading"},           {3, nullptr, u"Downloading"},
      {1, u"Conflicts", u"File conflict!"}, {1, u"Uploading", u"Waiting to upload"},
      {1, u"Downloading", u"Waiting to download"}, {4, nullptr, u"Moving"},
      {5, nullptr, u"Copying"},             {6, nullptr, u"Renaming"},
      {7, nullptr, u"Deleting"},            {8, nullptr, u"Editing"},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::u16string path = u"A/Map " + RStringUtils::Int64ToString(i++) + u".nodl";
    client.SetFileState(path, c.state);
    if (c.side != nullptr)
      CloudTest::WriteFile(client.GetServiceFolder() + u"/" + c.side + u"/" + path, "x");
    page->SetItemStatus(path);
    RGUIDetailListItem* row = page->GetDetailListControl()->FindItemByHiddenInfo(mirror + u"/" + path);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(N(row->GetStatusText()), N(c.text));
    EXPECT_EQ(row->GetStatusCode(), 0);
  }
  // The breadcrumb of A/B: Back, Home, A, B.
  page->NavigateTo(mirror + u"/A/B", true);
  auto* bar = static_cast<RGUIToolBar*>(page->GetDetailListControl()->GetToolBar());
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetChildCount(), 4);
  EXPECT_EQ(N(bar->GetChild(2)->GetHiddenInfo()), "A");
  EXPECT_EQ(N(bar->GetChild(3)->GetHiddenInfo()), "B");
  // An empty folder of a signed-in drive shows the New Map button.
  Settle(4);
  EXPECT_TRUE(page->GetNewMapButton()->bVisible);
  for (const char16_t* skin : {u"Day", u"Night"}) {
    RGUIColorManager::GetInstance().SetSkin(skin);
    page->ApplySkin();
    Settle(4);
    Shot("cloud_page_new_map_in_A_B");
  }
  // Escape goes up a folder; at the root it asks to close the window.
  EXPECT_TRUE(Key(9999));
  EXPECT_EQ(N(page->GetCurrentPath()), "A");
  SettleDetails();
  // The rebuild raised the folder's conflict note (Map 2): that dialog has
  // its own pictures.
  EXPECT_TRUE(RGUICloudFileList::IsConflictDialogOpen(&client, u"A/Map 2.nodl"));
  for (RGUIControl* c : GetTopLayerOrder()) {
    if (dynamic_cast<RGUICloudConflictDialog*>(c) != nullptr) c->DeleteLater();
  }
  DeleteQueuedControls();
  for (const char16_t* skin : {u"Day", u"Night"}) {
    RGUIColorManager::GetInstance().SetSkin(skin);
    page->ApplySkin();
    Settle(4);
    ImageProbe::Picture p = Shot("cloud_page_status_lines");
    // The status bars are drawn in the accent colour over the rows.
    EXPECT_GT(CountNear(p, RRectF{0, 0, 800, 1200}, RColorRGBA{77, 112, 165, 255}, 40), 200);
  }
  EXPECT_FALSE(page->GetNewMapButton()->bVisible);
  gCloseRequests = 0;
  EXPECT_TRUE(Key(9999));
  EXPECT_EQ(N(page->GetCurrentPath()), "");
  EXPECT_TRUE(Key(9999));
  EXPECT_EQ(gCloseRequests, 1);
}

// A map whose root has a colour of its own, which its row takes.
void PutColouredMap(const std::u16string& path) {
  const std::string work = N(path) + ".parts";
  locallist::Put(work + "/Header.xml",
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?><Header uNodeCount=\"3\" "
                 "cBackgroundColor=\"40,160,90,255\"/>");
  locallist::Put(work + "/Content.xml",
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?><Content><Node/></Content>");
  ASSERT_TRUE(ArchiveAddStored({locallist::W(work + "/Header.xml"),
                                locallist::W(work + "/Content.xml")},
                               path));
  std::filesystem::remove_all(work);
}

// After a switch from Day to Night with rows present, and after a rebuild
// of the folder in the new skin, every row has the colours of a row built
// at Night: a map's row keeps its map's colour, a folder's the skin's.
TEST_F(CloudPageSheet, ASkinSwitchGivesRowsTheColoursOfRowsBuiltInThatSkin) {
  Seed();
  for (const char16_t* name : {u"Green 1", u"Green 2"})
    PutColouredMap(mirror + u"/A/" + name + u".nodl");
  struct Row {
    RColorRGBA back, title;
  };
  const auto rows = [&]() {
    std::vector<std::pair<std::string, Row>> seen;
    RGUIDetailList* list = page->GetDetailListControl();
    for (int i = 0; i < list->GetItemCount(); ++i) {
      RGUIDetailListItem* row = list->GetItem(i);
      seen.push_back({N(row->GetHiddenInfo()), {row->GetBackgroundColor(), row->GetTitleColor()}});
    }
    return seen;
  };
  const auto colour = [](const RColorRGBA& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a);
  };
  RGUIColorManager::GetInstance().SetSkin(u"Night");
  page->ApplySkin();
  SignIn();
  // Rows by title: the maps here carry no times, and rows of equal keys
  // keep the order their details came back in, which differs run to run.
  page->ApplySort(RGUIBaseFileList::kSortTitle);
  page->NavigateTo(mirror + u"/A", true);
  SettleDetails();
  const auto built = rows();
  ASSERT_EQ(built.size(), 13u);
  const ImageProbe::Picture fresh = Shot("cloud_page_rows_built");

  page->NavigateTo(mirror, true);
  RGUIColorManager::GetInstance().SetSkin(u"Day");
  page->ApplySkin();
  page->NavigateTo(mirror + u"/A", true);
  SettleDetails();
  RGUIColorManager::GetInstance().SetSkin(u"Night");
  page->ApplySkin();
  Settle(4);
  for (const char* step : {"switched", "rebuilt"}) {
    SCOPED_TRACE(step);
    if (std::string(step) == "rebuilt") {
      page->LoadListSettings();
      SettleDetails();
    }
    const auto now = rows();
    ASSERT_EQ(now.size(), built.size());
    for (size_t i = 0; i < now.size(); ++i) {
      EXPECT_EQ(now[i].first, built[i].first);
      EXPECT_EQ(colour(now[i].second.back), colour(built[i].second.back)) << now[i].first;
      EXPECT_EQ(colour(now[i].second.title), colour(built[i].second.title)) << now[i].first;
    }
    const ImageProbe::Picture p = Shot(std::string("cloud_page_rows_") + step);
    int differing = 0;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        const uint8_t* a = fresh.At(x, y);
        const uint8_t* b = p.At(x, y);
        if (std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])}) > 8)
          ++differing;
      }
    }
    EXPECT_EQ(differing, 0);
  }
  const auto green = std::find_if(built.begin(), built.end(), [](const auto& row) {
    return row.first.find("Green 1") != std::string::npos;
  });
  ASSERT_NE(green, built.end());
  EXPECT_EQ(colour(green->second.back), "40,160,90,255");
}

TEST_F(CloudPageSheet, MenusOnScreen) {
  Seed();
  CloudTest::WriteFile(client.GetTrashFolder() + u"/Old.nodl", "x");
  CloudTest::WriteFile(client.GetTrashFolder() + u"/Old.nodl.deletetime",
                       RStringUtils::Int64ToStringA(RTime::Now() - 95 * 86400));
  CloudTest::WriteFile(client.GetTrashFolder() + u"/Today.nodl", "x");
  SignIn();
  page->NavigateTo(mirror + u"/A", true);
  SettleDetails();
  RGUIDetailListItem* row =
      page->GetDetailListControl()->FindItemByHiddenInfo(mirror + u"/A/Map 3.nodl");
  ASSERT_NE(row, nullptr);
  for (const char16_t* skin : {u"Day", u"Night"}) {
    RGUIColorManager::GetInstance().SetSkin(skin);
    page->ApplySkin();
    Send(RGUICloudFileList::kRowMenu, row);
    MenuGrown();
    EXPECT_EQ(MenuTexts(),
              (std::vector<std::u16string>{u" Edit", u" View", u" Share", u" Rename", u" Move",
                                           u" Copy", u" Download again", u" Delete",
                                           u" Details"}));
    Shot("cloud_page_item_menu");
    RGUIContextMenu::CloseAllContextMenus();
    Settle(4);

    page->BuildSortMenu(page->GetDetailListControl());
    MenuGrown();
    EXPECT_EQ(MenuTexts(), (std::vector<std::u16string>{u"Title", u"Date Created",
                                                         u"Date Modified", u"File Size",
                                                         u"Node Count"}));
    Shot("cloud_page_sort_menu");
    RGUIContextMenu::CloseAllContextMenus();
    Settle(4);

    page->ShowRecoverableItems(page->GetDetailListControl());
    MenuGrown();
    EXPECT_EQ(MenuTexts(), (std::vector<std::u16string>{u"  Old.nodl (0 Days Left)",
                                                         u"  Today.nodl (90 Days Left)"}));
    Shot("cloud_page_recover_menu");
    RGUIContextMenu::CloseAllContextMenus();
    Settle(4);
  }
  // The sort chosen is kept for the drive.
  Send(150);
  EXPECT_EQ(RSettings::GetInt(u"App", client.GetServiceFolderName(), u"iSortBy", 1), -1);
}

// A tap on a row's menu button, its press and its release frames apart,
// opens the row's menu, also when between them the page rebuilds, the
// row's status changes as a sync pass changes it, or a second row is
// added and sorted in.
TEST_F(CloudPageSheet, ATapOnARowsMenuButtonOpensItsMenuWhateverThePageDoesMeanwhile) {
  Seed();
  SignIn();
  page->NavigateTo(mirror + u"/A", true);
  SettleDetails();
  const auto tap = [&](RGUIDetailListItem* row, uint32_t message) {
    const RRectF r = row->GetSubMenuButton()->GetScreenRect(true, false);
    RInputEvent event{};
    event.uMessage = message;
    event.bHasPosition = true;
    event.fX = event.fRawX = (r.left + r.right) / 2;
    event.fY = event.fRawY = (r.top + r.bottom) / 2;
    RRectF rect = Sheet();
    page->HandleInput(rect, 1.0f, &event, false);
  };
  struct Between {
    const char* name;
    std::function<void()> act;
  };
  int added = 0;
  const Between cases[] = {
      {"nothing", [] {}},
      {"a rebuild", [&] { page->LoadListSettings(); }},
      {"a reload requested", [&] { page->OnCommand(RGUICloudFileList::kDeleteFinished, nullptr,
                                                   nullptr, nullptr); }},
      {"a reload with a map of another place in the editor",
       [&] {
         editor->SetDocumentPath(locallist::W(TestEnv::MakeTempDir("elsewhere")) + u"/Local.nodl");
         page->OnCommand(RGUICloudFileList::kDeleteFinished, nullptr, nullptr, nullptr);
       }},
      {"a status change",
       [&] {
         client.SetFileState(u"A/Map 3.nodl", 3);
         page->SetItemStatus(u"A/Map 3.nodl");
       }},
      {"a row added",
       [&] {
         const std::u16string path =
             mirror + u"/A/New " + RStringUtils::Int64ToString(++added) + u".nodl";
         locallist::PutMap(N(path), 5);
         page->AddOrRefreshItem(path);
       }},
  };
  for (const Between& between : cases) {
    SCOPED_TRACE(between.name);
    RGUIDetailListItem* row =
        page->GetDetailListControl()->FindItemByHiddenInfo(mirror + u"/A/Map 3.nodl");
    ASSERT_NE(row, nullptr);
    tap(row, 513);
    Settle(2);
    between.act();
    Settle(2);
    ASSERT_EQ(page->GetCurrentPath(), u"A");
    row = page->GetDetailListControl()->FindItemByHiddenInfo(mirror + u"/A/Map 3.nodl");
    ASSERT_NE(row, nullptr);
    tap(row, 514);
    // Still in the row's folder; its menu opens.
    ASSERT_EQ(page->GetCurrentPath(), u"A");
    ASSERT_TRUE(TestEnv::WaitUntil([&]() {
      Settle(1);
      return RGUIContextMenu::GetOpenContextMenu() != nullptr;
    }));
    MenuGrown();
    EXPECT_EQ(MenuTexts().size(), 9u);
    RGUIContextMenu::CloseAllContextMenus();
    Settle(4);
    client.SetFileState(u"A/Map 3.nodl", 1);
  }
  // A reload still shows the folder of the drive's map in the editor.
  editor->SetDocumentPath(mirror + u"/B/Map 1.nodl");
  page->OnCommand(RGUICloudFileList::kDeleteFinished, nullptr, nullptr, nullptr);
  Settle(2);
  EXPECT_EQ(page->GetCurrentPath(), u"B");
  editor->SetDocumentPath(u"");
}

}  // namespace
