// Moving maps and folders on the home screen's local list through the
// folder selection (menus, tree and buttons clicked through the input
// ring, real frames), drops on rows and on the breadcrumb, and the Recover
// menu reopening a deleted map in the real editor; pictures of the folder
// selection and the Recover menu in both skins.
#include "library/LocalListSheet.h"

#include "foundation/RTime.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/content/RGUIListView.h"
#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RGUIAlert.h"
#include "library/RGUISimpleFolderSelection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {

class MoveSheet : public LocalListSheet {
 protected:
  void SetUp() override {
    LocalListSheet::SetUp();
    // The folder tree's icons.
    ASSERT_TRUE(RAnimation::LoadAnimations({u"Icons/Simple/32x32"}));
  }
  RGUISimpleFolderSelection* Dialog() const { return RGUISimpleFolderSelection::GetShared(); }
  // The row's menu opened by its button, then the entry with the id clicked.
  void MenuEntry(RGUIControl* row, int id) {
    ASSERT_NE(row, nullptr);
    Click(static_cast<RGUIDetailListItem*>(row)->GetSubMenuButton());
    ClickOpenMenuEntry(id);
  }
  void ClickTreeFolder(const std::string& path) {
    ASSERT_NE(Dialog(), nullptr);
    RGUITextWithIcon* item = Dialog()->GetTree()->GetItemOfPath(W(path));
    ASSERT_NE(item, nullptr) << path;
    // On the name: the icon before it opens and closes the folder.
    const RRectF r = item->GetScreenRect(true, false);
    const float x = r.right - 6, y = (r.top + r.bottom) / 2;
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 1000);
    PushEvent(513, x, y);
    PushEvent(514, x, y);
    Frames(4);
  }
  void ClickSelect() { Click(Dialog()->GetSelectButton()); }
  // One drawing of the top layer as the program's frame does it (hidden
  // controls too), then the deletions it queued.
  void DrawTopLayer() {
    for (RGUIControl* control : GetTopLayerOrder()) {
      if (!IsControlAlive(control)) continue;
      RRectF rect = ::GetScreenRect();
      control->Draw(rect, 1.0f);
    }
    DeleteQueuedControls();
  }
  std::vector<std::string> RowPaths() {
    std::vector<std::string> paths;
    RGUIDetailList* list = Page()->GetDetailListControl();
    for (int i = 0; i < list->GetItemCount(); ++i) paths.push_back(N(list->GetItem(i)->GetHiddenInfo()));
    std::sort(paths.begin(), paths.end());
    return paths;
  }
  std::string IndexText() const {
    std::ifstream in(data + "/MapEnumeration.xml", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

std::u16string TextOf(RGUIControl* control) {
  const char16_t* text = control != nullptr ? control->GetText() : nullptr;
  return text != nullptr ? text : u"";
}

// Who asks, what the dialog is given, and how it looks.
TEST_F(MoveSheet, TheFolderSelectionServesBothMoveKinds) {
  PutMap(maps + "/Plan.nodl");
  fs::create_directories(maps + "/A/sub");
  struct Case {
    std::string row;
    int menuId;
    std::string reference;
    bool skipChecks;
  };
  const Case cases[] = {{maps + "/A", 154, maps + "/A", false},
                        {maps + "/Plan.nodl", 127, maps, true}};
  for (const char16_t* skin : {u"Day", u"Night"}) {
    RGUIColorManager::GetInstance().SetSkin(skin);
    Build();
    ApplySkinToAllViews();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.row);
      MenuEntry(Row(c.row), c.menuId);
      Frames(6);
      RGUISimpleFolderSelection* dialog = Dialog();
      ASSERT_NE(dialog, nullptr);
      EXPECT_TRUE(dialog->IsOpen());
      EXPECT_EQ(dialog->GetSelectId(), 157);
      EXPECT_EQ(dialog->GetCancelId(), 158);
      EXPECT_EQ(N(dialog->GetRootFolder()), maps);
      EXPECT_EQ(N(dialog->GetReferenceFolder()), c.reference);
      EXPECT_EQ(dialog->GetSkipChecks(), c.skipChecks);
      EXPECT_EQ(TextOf(dialog->GetTitle()), u"Select a folder to move into.");
      EXPECT_EQ(TextOf(dialog->GetCancelButton()), u"Cancel");
      EXPECT_EQ(TextOf(dialog->GetSelectButton()), u"Select");
      EXPECT_EQ(N(Page()->GetMoveSource()), c.row);
      // The root labelled "Tarlen", the reference's way open.
      RGUITextWithIcon* top = dialog->GetTree()->GetItemOfPath(W(maps));
      ASSERT_NE(top, nullptr);
      EXPECT_EQ(TextOf(top), u"Tarlen");
      EXPECT_NE(dialog->GetTree()->GetItemOfPath(W(maps + "/A")), nullptr);
      if (c.menuId == 154) {
        EXPECT_NE(dialog->GetTree()->GetItemOfPath(W(maps + "/A/sub")), nullptr);
        ClickTreeFolder(maps + "/A");
        const ImageProbe::Picture p = Picture("FolderSelection_" + N(skin));
        // Centred, over a dimmed screen.
        const RRectF r = dialog->GetScreenRect(true, false);
        EXPECT_NEAR((r.left + r.right) / 2, 600, 2);
        EXPECT_NEAR((r.top + r.bottom) / 2, 400, 2);
      }
      // Escape answers Cancel; the dialog goes at the next draw.
      Escape();
      EXPECT_FALSE(dialog->IsOpen());
      EXPECT_TRUE(Page()->GetMoveSource().empty());
      // Drawn frame by frame until its fade ends (a bound only a failure
      // reaches).
      for (int i = 0; i < 600 && IsControlAlive(dialog); ++i) {
        Frames(1);
        DrawTopLayer();
      }
      EXPECT_EQ(Dialog(), nullptr);
      EXPECT_FALSE(IsControlAlive(dialog));
    }
    testApp->ClearView();
  }
}

// A folder move refuses the folder and what lies inside it, not a sibling
// whose name only begins alike; nothing chosen is refused too.
TEST_F(MoveSheet, AFolderMovesIntoASiblingButNotIntoItself) {
  PutMap(maps + "/A/m.nodl");
  fs::create_directories(maps + "/A/sub");
  fs::create_directories(maps + "/AB");
  Build();
  MenuEntry(Row(maps + "/A"), 154);
  Frames(6);
  struct Case {
    std::string choice;  // "" chooses nothing
    std::u16string message;
  };
  const Case refused[] = {
      {"", u"Please select a folder."},
      {maps + "/A", u"You can't select the same folder that you are moving."},
      {maps + "/A/sub", u"You can't select a sub folder of the item. Select another folder."}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.choice);
    if (!c.choice.empty()) ClickTreeFolder(c.choice);
    ClickSelect();
    EXPECT_EQ(LastBarText(), c.message);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(Dialog()->IsOpen());
    EXPECT_TRUE(fs::exists(maps + "/A/m.nodl"));
  }
  ClickTreeFolder(maps + "/AB");
  ClickSelect();
  Frames(6);
  DrawTopLayer();
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_FALSE(fs::exists(maps + "/A"));
  EXPECT_TRUE(fs::exists(maps + "/AB/A/m.nodl"));
  EXPECT_TRUE(fs::exists(maps + "/AB/A/sub"));
  EXPECT_EQ(RowPaths(), std::vector<std::string>{maps + "/AB"});
  RXMLDocument index;
  ASSERT_TRUE(index.Parse(W(IndexText())));
  RXMLTag* ab = index.GetRoot().FindChild(u"Folder");
  ASSERT_NE(ab, nullptr);
  EXPECT_EQ(*ab->GetAttribute(u"Name"), u"AB");
  RXMLTag* a = ab->FindChild(u"Folder");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(*a->GetAttribute(u"Name"), u"A");
  EXPECT_NE(a->FindChildWithValue(u"File", W(maps + "/AB/A/m.nodl")), nullptr);
  EXPECT_EQ(index.GetRoot().FindDescendantWithValue(u"File", W(maps + "/A/m.nodl")), nullptr);
}

// A map move posts any folder, even the one it lies in (nothing happens).
TEST_F(MoveSheet, AMapMoveTakesAnyFolder) {
  PutMap(maps + "/Plan.nodl");
  fs::create_directories(maps + "/A");
  Build();
  MenuEntry(Row(maps + "/Plan.nodl"), 127);
  Frames(6);
  ClickTreeFolder(maps);
  ClickSelect();
  Frames(4);
  EXPECT_FALSE(Dialog()->IsOpen());
  EXPECT_TRUE(fs::exists(maps + "/Plan.nodl"));
  EXPECT_EQ(LastBarText(), u"");
  MenuEntry(Row(maps + "/Plan.nodl"), 127);
  Frames(6);
  ClickTreeFolder(maps + "/A");
  ClickSelect();
  Frames(4);
  EXPECT_TRUE(fs::exists(maps + "/A/Plan.nodl"));
  EXPECT_FALSE(fs::exists(maps + "/Plan.nodl"));
  EXPECT_EQ(RowPaths(), std::vector<std::string>{maps + "/A"});
}

// Drops as the list's parts report them: a drag begun on a row, then the
// drop on a folder row, on a map row, and on the breadcrumb's buttons.
TEST_F(MoveSheet, DropsOnRowsAndOnTheBreadcrumb) {
  PutMap(maps + "/Plan.nodl");
  PutMap(maps + "/A/Inner.nodl");
  PutMap(maps + "/A/B/Deep.nodl");
  Build();
  RGUILocalFileList* page = Page();
  const auto drag = [&](const std::string& path) {
    RInput::PostMessageFrom(page, RGUILocalFileList::kDragBegun, Row(path));
    Frames(2);
  };
  // On a map: refused, nothing moves.
  drag(maps + "/Plan.nodl");
  RInput::PostMessageFrom(page, RGUILocalFileList::kDroppedOnRow, Row(maps + "/Plan.nodl"));
  Frames(4);
  EXPECT_EQ(LastBarText(), u"Drop the file over a folder.");
  EXPECT_TRUE(fs::exists(maps + "/Plan.nodl"));
  // On a folder row.
  drag(maps + "/Plan.nodl");
  RInput::PostMessageFrom(page, RGUILocalFileList::kDroppedOnRow, Row(maps + "/A"));
  Frames(4);
  EXPECT_TRUE(fs::exists(maps + "/A/Plan.nodl"));
  // Into A/B: the breadcrumb shows back, home, A, B.
  page->NavigateTo(W(maps + "/A/B"), false);
  Frames(4);
  auto* bar = static_cast<RGUIToolBar*>(page->GetDetailListControl()->GetToolBar());
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetItemCount(), 4);
  struct Case {
    int button;  // back 0, home 1, A 2
    std::string source;
    std::string lands;
  };
  const Case cases[] = {{0, maps + "/A/B/Deep.nodl", maps + "/Deep.nodl"},
                        {2, maps + "/A/B/Deep2.nodl", maps + "/A/Deep2.nodl"},
                        {1, maps + "/A/B/Deep3.nodl", maps + "/Deep3.nodl"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    if (!fs::exists(c.source)) {
      PutMap(c.source);
      page->LoadListSettings();
      Frames(2);
    }
    drag(c.source);
    bar = static_cast<RGUIToolBar*>(page->GetDetailListControl()->GetToolBar());
    ASSERT_NE(bar, nullptr);
    RInput::PostMessageFrom(page, RGUILocalFileList::kDroppedOnCrumb, bar->GetButton(c.button));
    Frames(4);
    EXPECT_TRUE(fs::exists(c.lands));
    EXPECT_FALSE(fs::exists(c.source));
  }
}

// A row held, then dragged through the input ring onto a folder row, and
// from inside a folder onto the breadcrumb's back button.
TEST_F(MoveSheet, ARowDraggedOntoAFolderOrTheBackButtonMovesThere) {
  PutMap(maps + "/Plan.nodl");
  PutMap(maps + "/A/Inner.nodl");
  Build();
  const auto centre = [](RGUIControl* c) {
    const RRectF r = c->GetScreenRect(true, false);
    return RPointF{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  const auto dragTo = [&](RGUIControl* from, RGUIControl* to) {
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    const RPointF a = centre(from), b = centre(to);
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 1000);
    PushEvent(513, a.x, a.y);
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + RGUILocalFileList::kDragHoldMs + 100);
    for (int i = 1; i <= 8; ++i)
      PushEvent(512, a.x + (b.x - a.x) * i / 8, a.y + (b.y - a.y) * i / 8);
    EXPECT_TRUE(Page()->IsDraggingRow());
    // The row's picture follows the pointer.
    RGUIControl* picture = Page()->GetDragPicture();
    ASSERT_NE(picture, nullptr);
    const RPointF held = centre(picture);
    EXPECT_NEAR(held.x, b.x, 2);
    EXPECT_NEAR(held.y, b.y, 2);
    Picture("RowDrag");
    PushEvent(514, b.x, b.y);
    EXPECT_EQ(Page()->GetDragPicture(), nullptr);
    Frames(6);
  };
  dragTo(Row(maps + "/Plan.nodl"), Row(maps + "/A"));
  EXPECT_TRUE(fs::exists(maps + "/A/Plan.nodl"));
  EXPECT_FALSE(fs::exists(maps + "/Plan.nodl"));
  Click(Row(maps + "/A"));
  // Its maps' details sort them: the row is dragged from where it stays.
  ASSERT_TRUE(FramesUntilDetailsShown());
  auto* bar = static_cast<RGUIToolBar*>(Page()->GetDetailListControl()->GetToolBar());
  ASSERT_NE(bar, nullptr);
  dragTo(Row(maps + "/A/Inner.nodl"), bar->GetButton(0));
  EXPECT_TRUE(fs::exists(maps + "/Inner.nodl"));
  EXPECT_FALSE(fs::exists(maps + "/A/Inner.nodl"));
  // The rows of A: Plan stays, Inner is gone from them.
  EXPECT_NE(Row(maps + "/A/Plan.nodl"), nullptr);
  EXPECT_EQ(Row(maps + "/A/Inner.nodl"), nullptr);
  // Held too briefly and moved: a scroll, not a drag.
  {
    bar = static_cast<RGUIToolBar*>(Page()->GetDetailListControl()->GetToolBar());
    ASSERT_NE(bar, nullptr);
    Click(bar->GetButton(0));
    ASSERT_TRUE(FramesUntilDetailsShown());
    const RPointF a = centre(Row(maps + "/A")), b = centre(Row(maps + "/Inner.nodl"));
    PushEvent(513, a.x, a.y);
    PushEvent(512, b.x, b.y);
    EXPECT_FALSE(Page()->IsDraggingRow());
    PushEvent(514, b.x, b.y);
    Frames(4);
    EXPECT_TRUE(fs::exists(maps + "/Inner.nodl"));
    EXPECT_TRUE(fs::exists(maps + "/A/Plan.nodl"));
  }
}

// Recover: the menu's entries from the archive, a 0-day entry listed, an
// empty archive's alert, and an answer reopening the map in the editor.
TEST_F(MoveSheet, RecoverListsTheArchiveAndReopensAMap) {
  Build();
  // Nothing deleted yet.
  ASSERT_TRUE(view->OnCommand(101, view->GetAppBar(), nullptr, nullptr));
  Frames(4);
  EXPECT_EQ(RGUIContextMenu::GetOpenContextMenu(), nullptr);
  RGUIAlert* alert = GetSharedAlert();
  ASSERT_NE(alert, nullptr);
  ASSERT_TRUE(IsAlertShown());
  EXPECT_EQ(TextOf(alert->pMessage), u"No recoverable maps.");
  CloseSharedAlert();
  Frames(2);
  testApp->ClearView();

  // Two deleted maps: one just now, one whose time is all but up.
  PutMap(maps + "/Plan.nodl");
  PutMap(maps + "/Old.nodl");
  for (const char* name : {"/Plan.nodl", "/Old.nodl"}) {
    ASSERT_TRUE(RGUILocalFileList::EnsureArchiveEntry(W(maps + name)));
    fs::remove(maps + name);
  }
  std::map<std::u16string, std::u16string> entries;
  RFile::ListArchive(entries);
  ASSERT_EQ(entries.size(), 2u);
  const int64_t now = RTime::Now();
  for (const auto& [entry, path] : entries) {
    const int64_t stamp = N(path) == maps + "/Old.nodl" ? now - RFile::kArchiveKeepSeconds + 60
                                                        : now - 10 * 86400 - 60;
    std::ofstream(N(entry) + "/timestamp.txt") << stamp;
  }
  std::vector<std::u16string> expected;
  for (const auto& [entry, path] : entries)
    expected.push_back(N(path) == maps + "/Old.nodl" ? u"  Old (0 Days Left)"
                                                     : u"  Plan (79 Days Left)");
  for (const char16_t* skin : {u"Day", u"Night"}) {
    RGUIColorManager::GetInstance().SetSkin(skin);
    Build();
    ApplySkinToAllViews();
    ASSERT_TRUE(view->OnCommand(101, view->GetAppBar(), nullptr, nullptr));
    Frames(6);
    RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::u16string> texts;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
      EXPECT_EQ(MenuPeek::Item(menu, i).iCommand, 200000 + i);
      EXPECT_EQ(MenuPeek::Item(menu, i).sIcon, u"Icons/Simple/64x64/Recover");
      texts.push_back(MenuPeek::Item(menu, i).sText);
    }
    EXPECT_EQ(texts, expected);
    Picture("RecoverMenu_" + N(skin));
    RGUIContextMenu::CloseAllContextMenus();
    Frames(4);
    testApp->ClearView();
  }
  // Plan's entry answered: its copy in the work folder opens in the editor.
  Build();
  ASSERT_TRUE(view->OnCommand(101, view->GetAppBar(), nullptr, nullptr));
  Frames(6);
  int planIndex = 0;
  for (const auto& [entry, path] : entries) {
    if (N(path) == maps + "/Plan.nodl") break;
    ++planIndex;
  }
  ClickOpenMenuEntry(200000 + planIndex);
  RGUIVevoMapEditor* editor = view->editor;
  ASSERT_NE(editor, nullptr);
  // The open runs on a job thread: a busy machine may hold it back for
  // thousands of frames, so the bound is time that only a failure reaches.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!(editor->IsShown() && !editor->IsLoading()) &&
         std::chrono::steady_clock::now() < giveUp) {
    Frames(1);
  }
  EXPECT_TRUE(editor->IsShown());
  EXPECT_FALSE(editor->IsLoading());
  // Opened, not failed: a failed open leaves the editor a frame later.
  Frames(4);
  EXPECT_TRUE(editor->IsShown());
  EXPECT_EQ(editor->uNodeCount, 1u);
  const std::string cache = N(editor->GetCacheFolder());
  EXPECT_EQ(cache.rfind(data + "/.TEMP/", 0), 0u) << cache;
  EXPECT_TRUE(fs::exists(cache + "/Content.xml")) << cache;
}

}  // namespace
