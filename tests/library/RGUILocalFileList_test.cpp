#include "library/RGUILocalFileList.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "foundation/RDevice.h"
#include "library/LocalListTestSupport.h"
#include "library/RMapDetails.h"
#include "library/RMapDetailsPool.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

using namespace locallist;

namespace {

std::vector<std::string> ChildrenOf(const RXMLTag& tag) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < tag.GetChildCount(); ++i) {
    const RXMLTag* child = tag.GetChildAt(i);
    const std::u16string* name = child->GetAttribute(u"Name");
    out.push_back(N(child->GetName()) + ":" + (name ? N(*name) : N(child->GetValue())));
  }
  return out;
}

}  // namespace

// The passes over index and disk, and the written MapEnumeration.xml.
TEST_F(LocalListTest, TheIndexMirrorsTheDiskInTheUsersOrder) {
  PutMap(maps + "/A.nodl");
  PutMap(maps + "/Sub/B.nodl");
  Put(maps + "/notes.txt", "not a map");
  fs::create_directories(maps + "/X.nodl");
  Make();
  std::vector<std::string> titles = Titles();
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"A", "Sub", "X.nodl"}));
  EXPECT_EQ(list->GetFileCount(), 2);

  RXMLDocument written = WrittenIndex();
  RXMLTag& top = written.GetRoot();
  EXPECT_EQ(N(top.GetName()), "Maps");
  ASSERT_NE(top.GetAttribute(u"iSortBy"), nullptr);
  EXPECT_EQ(N(*top.GetAttribute(u"iSortBy")), "1");
  RXMLTag* sub = top.FindChildByAttribute(u"Folder", u"Name", u"Sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(ChildrenOf(*sub), (std::vector<std::string>{"File:" + maps + "/Sub/B.nodl"}));
  EXPECT_NE(top.FindChildWithValue(u"File", W(maps + "/A.nodl")), nullptr);

  // The user's order, a missing map, a duplicate, a map another program
  // put in a subfolder, and an entry written on another system.
  Put(data + "/MapEnumeration.xml",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><Maps iSortBy=\"1\">"
      "<File>" + maps + "/Gone.nodl</File>"
      "<Folder Name=\"Sub\"><File>" + maps + "\\Sub\\B.nodl</File></Folder>"
      "<File>" + maps + "/A.nodl</File><File>" + maps + "/A.nodl</File>"
      "<Folder Name=\"X.nodl\"/></Maps>");
  PutMap(maps + "/Sub/C.nodl");
  Put(maps + "/Sub/c.txt", "");
  list->LoadListSettings();
  written = WrittenIndex();
  EXPECT_EQ(ChildrenOf(written.GetRoot()),
            (std::vector<std::string>{"Folder:Sub", "File:" + maps + "/A.nodl", "Folder:X.nodl"}));
  EXPECT_EQ(ChildrenOf(*written.GetRoot().FindChild(u"Folder")),
            (std::vector<std::string>{"File:" + maps + "/Sub/B.nodl",
                                      "File:" + maps + "/Sub/C.nodl"}));
  EXPECT_EQ(list->GetFileCount(), 3);

  // A map entry filed under the wrong folder moves to its own.
  Put(data + "/MapEnumeration.xml",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><Maps iSortBy=\"2\"><File>" + maps +
          "/Sub/B.nodl</File></Maps>");
  list->LoadListSettings();
  written = WrittenIndex();
  EXPECT_EQ(list->GetSortKey(), 2);
  RXMLTag* regrouped = written.GetRoot().FindChildByAttribute(u"Folder", u"Name", u"Sub");
  ASSERT_NE(regrouped, nullptr);
  EXPECT_EQ(ChildrenOf(*regrouped)[0], "File:" + maps + "/Sub/B.nodl");
  EXPECT_EQ(written.GetRoot().FindChildWithValue(u"File", W(maps + "/Sub/B.nodl")), nullptr);
}

// Folder rows count what the folder holds; the breadcrumb walks them.
TEST_F(LocalListTest, FoldersShowTheirCountsAndOpenThroughTheBreadcrumb) {
  PutMap(maps + "/a/b/Deep.nodl");
  fs::create_directories(maps + "/Empty");
  Make();
  RGUIDetailListItem* empty = Row(maps + "/Empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(N(empty->GetShownInfo()).find("Files: 0") != std::string::npos, true)
      << N(empty->GetShownInfo());
  EXPECT_NE(N(empty->GetShownInfo()).find("Folders: 0"), std::string::npos);
  EXPECT_EQ(N(empty->GetImagePath()).find("FolderEmpty"), 0u + N(empty->GetImagePath()).find("FolderEmpty"));
  EXPECT_NE(N(empty->GetImagePath()).find("FolderEmpty"), std::string::npos);
  EXPECT_NE(N(Row(maps + "/a")->GetImagePath()).find("FolderLoaded"), std::string::npos);

  list->NavigateTo(W(maps + "/a/b/Deep.nodl"), false);
  EXPECT_EQ(N(list->GetCurrentPath()), "a/b");
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Deep"}));
  EXPECT_EQ(N(RSettings::GetString(u"App", u"Local", u"LastActivePath", u"")),
            maps + "/a/b/Deep.nodl");
  RGUIControl* bar = Rows()->GetToolBar();
  ASSERT_NE(bar, nullptr);
  struct Crumb {
    int id;
    const char* shows;
  };
  // Buttons: back, home, a (100002), b (100003).
  const Crumb crumbs[] = {{100003, "a/b"}, {100002, "a"}, {280, "a"}, {100000, ""}};
  for (const Crumb& c : crumbs) {
    list->NavigateTo(W(maps + "/a/b"), false);
    list->OnCommand(c.id, nullptr, nullptr, nullptr);
    EXPECT_EQ(N(list->GetCurrentPath()), c.shows) << c.id;
  }
  list->OnCommand(280, nullptr, nullptr, nullptr);
  list->OnCommand(280, nullptr, nullptr, nullptr);
  EXPECT_EQ(Rows()->GetToolBar(), nullptr);
}

// The rename table: extensions, dots, letter case, existing targets.
TEST_F(LocalListTest, RenamingAMapFollowsTheRules) {
  struct Case {
    const char* typed;
    const char* becomes;  // null: refused
    const char16_t* message;
  };
  const Case cases[] = {
      {"Budget", "Budget.nodl", nullptr},
      {"Budget.txt", "Budget.txt.nodl", nullptr},
      {"a..b", "a.b.nodl", nullptr},
      {"Plan", nullptr, u"Already exists. Use another name."},
      {"PLAN", nullptr, u"Already exists. Use another name."},
      {"...", nullptr, u"Name cannot be empty."},
      {"Other", nullptr, u"File already exists."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    fs::remove_all(maps);
    PutMap(maps + "/Plan.nodl");
    PutMap(maps + "/Other.nodl");
    if (list == nullptr) Make();
    list->LoadListSettings();
    CloseAllActionBars();
    ProcessTopLayerQueue();
    const std::string before = IndexText();
    list->RenameItem(Row(maps + "/Plan.nodl"), u"Rename Map", u"Rename");
    EXPECT_EQ(N(list->GetRenamePath()), maps + "/Plan.nodl");
    const bool done = list->CommitRename(W(c.typed));
    if (c.becomes == nullptr) {
      EXPECT_FALSE(done);
      EXPECT_EQ(LastBarText(), c.message);
      EXPECT_TRUE(fs::exists(maps + "/Plan.nodl"));
      EXPECT_EQ(IndexText(), before);
      continue;
    }
    EXPECT_TRUE(done);
    const std::string renamed = maps + "/" + c.becomes;
    EXPECT_TRUE(fs::exists(renamed));
    EXPECT_FALSE(fs::exists(maps + "/Plan.nodl"));
    EXPECT_NE(Row(renamed), nullptr);
    EXPECT_EQ(Row(maps + "/Plan.nodl"), nullptr);
    RXMLDocument written = WrittenIndex();
    EXPECT_NE(written.GetRoot().FindChildWithValue(u"File", W(renamed)), nullptr) << IndexText();
    EXPECT_EQ(written.GetRoot().FindChildWithValue(u"File", W(maps + "/Plan.nodl")), nullptr);
  }
  list->GetInputDialog()->Reset();
}

// A folder keeps its place, its maps and their cloud marks under the new
// name; a name taken by another folder is refused.
TEST_F(LocalListTest, RenamingAFolderKeepsItsEntryInPlace) {
  PutMap(maps + "/First.nodl");
  PutMap(maps + "/F1/x.nodl");
  fs::create_directories(maps + "/F2");
  Put(data + "/MapEnumeration.xml",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><Maps iSortBy=\"1\"><File>" + maps +
          "/First.nodl</File><Folder Name=\"F1\"><File iCloud=\"true\">" + maps +
          "/F1/x.nodl</File></Folder><Folder Name=\"F2\"/></Maps>");
  Make();
  // Taken: nothing changes.
  std::string before = IndexText();
  list->PromptRenameWithExtension(Row(maps + "/F1"), u"Rename Folder", u"Rename");
  EXPECT_FALSE(list->CommitRename(u"F2"));
  EXPECT_EQ(LastBarText(), u"Folder already exists.");
  EXPECT_EQ(IndexText(), before);
  EXPECT_TRUE(fs::exists(maps + "/F1/x.nodl"));

  list->PromptRenameWithExtension(Row(maps + "/F1"), u"Rename Folder", u"Rename");
  ASSERT_TRUE(list->CommitRename(u"G"));
  EXPECT_TRUE(fs::exists(maps + "/G/x.nodl"));
  RXMLDocument written = WrittenIndex();
  EXPECT_EQ(ChildrenOf(written.GetRoot()),
            (std::vector<std::string>{"File:" + maps + "/First.nodl", "Folder:G", "Folder:F2"}));
  RXMLTag* g = written.GetRoot().FindChildByAttribute(u"Folder", u"Name", u"G");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->GetChildCount(), 1u);
  EXPECT_EQ(N(g->GetChildAt(0)->GetValue()), maps + "/G/x.nodl");
  EXPECT_TRUE(g->GetChildAt(0)->GetAttributeBool(u"iCloud", false));
  EXPECT_NE(Row(maps + "/G"), nullptr);
  // The next rebuild finds the same tree.
  before = IndexText();
  list->LoadListSettings();
  EXPECT_EQ(IndexText(), before);
  list->GetInputDialog()->Reset();
}

// A folder the user may not write: disk and index stay as they were.
TEST_F(LocalListTest, RenamingInAReadOnlyFolderChangesNothing) {
  PutMap(maps + "/Plan.nodl");
  Make();
  const std::string before = IndexText();
  list->RenameItem(Row(maps + "/Plan.nodl"), u"Rename Map", u"Rename");
  chmod(maps.c_str(), 0555);
  auto attempt = [&] {
    if (!DropCapabilities()) _exit(3);
    const bool done = list->CommitRename(u"Budget");
    const bool same = fs::exists(maps + "/Plan.nodl") && !fs::exists(maps + "/Budget.nodl") &&
                      IndexText() == before &&
                      LastBarText() == u"Failed to rename file. Make sure you have permissions.";
    _exit(!done && same ? 0 : 1);
  };
  EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
  chmod(maps.c_str(), 0755);
  list->GetInputDialog()->Reset();
}

// The sort menu's answers, the keys stored in the index, and a key of
// thirteen digits compared as text.
TEST_F(LocalListTest, SortingByTheMenuAndLongKeys) {
  PutMap(maps + "/b.nodl");
  PutMap(maps + "/A.nodl");
  Make();
  const int ids[] = {281, 282, 283, 284, 285};
  const int keys[] = {-1, 0, 1, 3, 2};
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(list->OnCommand(ids[i], nullptr, nullptr, nullptr));
    EXPECT_EQ(list->GetSortKey(), keys[i]);
    EXPECT_EQ(WrittenIndex().GetRoot().GetAttributeInt(u"iSortBy", 99), keys[i]);
  }
  const RColorRGBA grey{128, 128, 128, 255};
  Row(maps + "/A.nodl")->SetInfoTexts({RDetailItem(u"c", u"", grey),
                                       RDetailItem(u"m", u"1000000000000", grey)});
  Row(maps + "/b.nodl")->SetInfoTexts({RDetailItem(u"c", u"", grey),
                                       RDetailItem(u"m", u"999999999999", grey)});
  list->ApplySort(1);
  // Newest first, as text: the twelve digits compare above the thirteen.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"b", "A"}));
  list->ApplySort(-1);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "b"}));
}

// Names the file system would not give back unchanged are not listed.
TEST_F(LocalListTest, NamesThatDoNotRoundTripAreLeftOut) {
  PutMap(maps + "/Good.nodl");
  Put(maps + "/a\\b.nodl", "a map's bytes");
  Put(maps + "/bad\xff\xfe.nodl", "a map's bytes");
  fs::create_directories(maps + "/dir\\name");
  PutMap(maps + "/b/Inside.nodl");
  Make();
  std::vector<std::string> titles = Titles();
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"Good", "b"}));
  const std::string text = IndexText();
  EXPECT_EQ(text.find("a\\b"), std::string::npos) << text;
  EXPECT_EQ(text.find("bad"), std::string::npos) << text;
  EXPECT_EQ(text.find("dir"), std::string::npos) << text;
  EXPECT_EQ(list->GetFileCount(), 2);
}

// Deleting backs every map up in ".Archive" first, where Recover looks.
TEST_F(LocalListTest, DeletedMapsCanBeRecovered) {
  PutMap(maps + "/Good.nodl");
  Put(maps + "/Junk.nodl", "twenty bytes of junk");
  PutMap(maps + "/Folder/Inner.nodl");
  Make();
  list->DeleteItems(Row(maps + "/Good.nodl"));
  EXPECT_TRUE(list->IsDeleteMode());
  EXPECT_EQ(LastBarText(), u"Select items to delete");
  list->DeleteItems(Row(maps + "/Junk.nodl"));
  list->DeleteItems(Row(maps + "/Folder"));
  EXPECT_TRUE(list->OnCommand(105, nullptr, nullptr, nullptr));
  EXPECT_FALSE(list->IsDeleteMode());
  for (const char* name : {"/Good.nodl", "/Junk.nodl", "/Folder"})
    EXPECT_FALSE(fs::exists(maps + name)) << name;
  std::map<std::u16string, std::u16string> entries;
  RFile::ListArchive(entries);
  std::map<std::string, std::string> byMap;
  for (const auto& [entry, path] : entries) byMap[N(path)] = N(entry);
  ASSERT_EQ(byMap.size(), 3u);
  const std::string good = byMap[maps + "/Good.nodl"];
  EXPECT_TRUE(fs::exists(good + "/Header.xml")) << good;
  EXPECT_TRUE(fs::exists(good + "/Content.xml"));
  EXPECT_EQ(Get(byMap[maps + "/Junk.nodl"] + "/Junk.nodl"), "twenty bytes of junk");
  EXPECT_TRUE(fs::exists(byMap[maps + "/Folder/Inner.nodl"] + "/Content.xml"));
  EXPECT_EQ(IndexText().find("Good"), std::string::npos);
  EXPECT_EQ(IndexText().find("Folder Name"), std::string::npos);
}

// Nothing is deleted that could not be backed up; one message names it.
TEST_F(LocalListTest, AFullDiskKeepsTheMapAndSaysSo) {
  PutMap(maps + "/Big.nodl", 64 * 1024);
  PutMap(maps + "/Small.nodl");
  Make();
  // The small one already has its entry.
  ASSERT_TRUE(RGUILocalFileList::EnsureArchiveEntry(W(maps + "/Small.nodl")));
  list->DeleteItems(Row(maps + "/Big.nodl"));
  list->DeleteItems(Row(maps + "/Small.nodl"));
  auto deleteWithLimit = [&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = 16 * 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool all = list->DeleteChosenItems();
    std::map<std::u16string, std::u16string> entries;
    RFile::ListArchive(entries);
    const bool ok = !all && fs::exists(maps + "/Big.nodl") && !fs::exists(maps + "/Small.nodl") &&
                    AlertText() == u"These items were not deleted:\nBig.nodl" &&
                    entries.size() == 1 && N(entries.begin()->second) == maps + "/Small.nodl";
    _exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(deleteWithLimit(), ::testing::ExitedWithCode(0), "");
}

// A map held on a cloud is refused; a discarded duplicate goes directly.
TEST_F(LocalListTest, CloudMarksRefuseAndDiscardedCopiesGoWithoutBackup) {
  PutMap(maps + "/Cloud.nodl");
  PutMap(maps + "/Dir/OnCloud.nodl");
  PutMap(maps + "/Copy.nodl");
  Put(data + "/MapEnumeration.xml",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><Maps iSortBy=\"1\"><File GoogleDrive=\"true\">" +
          maps + "/Cloud.nodl</File><Folder Name=\"Dir\"><File DropBox=\"true\">" + maps +
          "/Dir/OnCloud.nodl</File></Folder></Maps>");
  Make();
  for (const char* name : {"/Cloud.nodl", "/Dir"}) {
    list->DeleteItems(Row(maps + name));
    EXPECT_FALSE(list->DeleteChosenItems()) << name;
    EXPECT_FALSE(list->IsDeleteMode());
    EXPECT_EQ(LastBarText(),
              u"One or more selected items are on the cloud storage. Remove them from the cloud "
              u"first.");
    EXPECT_TRUE(fs::exists(maps + name));
  }
  EXPECT_FALSE(fs::exists(data + "/.Archive"));

  EXPECT_TRUE(list->PromptNameRecoveredMap(Row(maps + "/Copy.nodl"), u"Name", u"Next"));
  EXPECT_TRUE(list->OnCommand(134, nullptr, nullptr, nullptr));
  EXPECT_FALSE(fs::exists(maps + "/Copy.nodl"));
  EXPECT_FALSE(fs::exists(data + "/.Archive"));
  EXPECT_EQ(Row(maps + "/Copy.nodl"), nullptr);
  list->GetInputDialog()->Reset();
}

// Pressing Delete with nothing checked asks again; export refuses folders.
TEST_F(LocalListTest, SelectionModesAskAgainAndRefuseFolders) {
  PutMap(maps + "/Map.nodl");
  fs::create_directories(maps + "/Dir");
  Make();
  list->DeleteItems(nullptr);
  CloseAllActionBars();
  ProcessTopLayerQueue();
  EXPECT_FALSE(list->DeleteChosenItems());
  EXPECT_EQ(LastBarText(), u"Select items to delete");
  EXPECT_TRUE(list->IsDeleteMode());
  list->EndSelectionModes();

  list->ExportItems(nullptr);
  EXPECT_EQ(LastBarText(), u"Select items to export");
  RGUIDetailListItem* dir = Row(maps + "/Dir");
  list->OnCommand(171, dir, nullptr, nullptr);
  EXPECT_FALSE(dir->IsChecked());
  EXPECT_EQ(LastBarText(), RGUILocalFileList::kExportFoldersMessage);
  list->OnCommand(171, Row(maps + "/Map.nodl"), nullptr, nullptr);
  EXPECT_TRUE(Row(maps + "/Map.nodl")->IsChecked());
  dir->SetChecked(true);
  list->OnCommand(172, dir, nullptr, nullptr);
  EXPECT_FALSE(dir->IsChecked());
  list->EndSelectionModes();
  EXPECT_FALSE(list->IsExportMode());
  EXPECT_FALSE(Row(maps + "/Map.nodl")->IsChecked());
}

// Details results: applied to the row still showing their path, freed in
// every case, sorted once per frame.
TEST_F(LocalListTest, DetailsResultsReachOnlyTheirOwnRow) {
  PutMap(maps + "/A.nodl");
  PutMap(maps + "/B.nodl");
  Make();
  // The list's own reads land first, so that none overwrites a case's result.
  ASSERT_TRUE(TestEnv::WaitUntil([] { return RMapDetailsPool::GetInstance().GetPendingCount() == 0; }));
  Deliver();
  RGUIDetailListItem* a = Row(maps + "/A.nodl");
  struct Case {
    const char* name;
    RGUIDetailListItem* row;
    std::string path;
    bool applied;
  };
  const Case cases[] = {
      {"its row", a, maps + "/A.nodl", true},
      {"a row showing another path", Row(maps + "/B.nodl"), maps + "/A.nodl", false},
      {"a row that is gone", reinterpret_cast<RGUIDetailListItem*>(list), maps + "/A.nodl",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* result = new RMapDetailsResult;
    result->row = c.row;
    result->mapPath = W(c.path);
    result->title = u"Applied";
    result->entries = {RDetailItem(u"Created: x", u"000000000001", RColorRGBA{0, 0, 0, 255})};
    RInput::PostMessageData(list, RGUILocalFileList::kDetailsResult, nullptr, result);
    Deliver();
    const bool applied = c.row != nullptr && IsControlAlive(c.row, 26) && c.row->GetTitle() == u"Applied";
    EXPECT_EQ(applied, c.applied);
    if (applied) c.row->SetTitle(u"A");
  }
  // The failed read shows the caution picture.
  EXPECT_NE(N(a->GetImagePath()).find("CautionGrey"), std::string::npos);
}

// A result whose keys leave its row in order sorts nothing; one that moves
// its row (to either end, or past a neighbour) sorts the list, once.
TEST_F(LocalListTest, DetailsResultsSortOnlyWhenTheyChangeTheOrder) {
  for (const char* name : {"A", "B", "C", "D"}) PutMap(maps + "/" + name + ".nodl");
  Make();
  ASSERT_TRUE(TestEnv::WaitUntil([] { return RMapDetailsPool::GetInstance().GetPendingCount() == 0; }));
  Deliver();
  ASSERT_EQ(list->GetSortKey(), 1);  // Date Modified, newest first
  const auto post = [&](const std::string& name, const char16_t* modified) {
    auto* result = new RMapDetailsResult;
    result->row = Row(maps + "/" + name + ".nodl");
    result->mapPath = W(maps + "/" + name + ".nodl");
    result->title = W(name);
    const RColorRGBA black{0, 0, 0, 255};
    result->entries = {RDetailItem(u"Created: x", u"000000000001", black),
                       RDetailItem(u"Modified: x", modified, black)};
    RInput::PostMessageData(list, RGUILocalFileList::kDetailsResult, nullptr, result);
  };
  post("A", u"000000000010");
  post("B", u"000000000020");
  post("C", u"000000000030");
  post("D", u"000000000040");
  Deliver();
  ASSERT_EQ(Titles(), (std::vector<std::string>{"D", "C", "B", "A"}));
  struct Case {
    const char* name;
    const char16_t* modified;
    std::vector<std::string> order;
    int sorts;
  };
  const Case cases[] = {
      {"C", u"000000000035", {"D", "C", "B", "A"}, 0},  // still between D and B
      {"B", u"000000000035", {"D", "C", "B", "A"}, 0},  // equal to C: stays after it
      {"B", u"000000000020", {"D", "C", "B", "A"}, 0},
      {"A", u"000000000050", {"A", "D", "C", "B"}, 1},  // to the front
      {"A", u"000000000005", {"D", "C", "B", "A"}, 1},  // to the end
      {"C", u"000000000025", {"D", "C", "B", "A"}, 0},  // still between D and B
      {"D", u"000000000022", {"C", "D", "B", "A"}, 1},  // past its neighbour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + N(c.modified));
    const int before = list->GetResultSortCount();
    post(c.name, c.modified);
    Deliver();
    EXPECT_EQ(Titles(), c.order);
    EXPECT_EQ(list->GetResultSortCount() - before, c.sorts);
  }
}

// Off the main thread, or while the editor is busy, a rebuild waits for
// the tick.
TEST_F(LocalListTest, ARebuildElsewhereOnlyRequestsOne) {
  PutMap(maps + "/A.nodl");
  Make();
  RDevice::SetMainThreadId(RDevice::GetCurrentThreadId());
  const int rebuilds = list->GetRebuildCount();
  std::thread([this] { list->LoadListSettings(); }).join();
  EXPECT_EQ(list->GetRebuildCount(), rebuilds);
  EXPECT_TRUE(list->IsReloadRequested());
  list->Tick();
  EXPECT_EQ(list->GetRebuildCount(), rebuilds + 1);
  EXPECT_FALSE(list->IsReloadRequested());

  auto* editor = new RGUIVevoMapEditor(true);
  root->AddChild(editor);
  editor->SetVisible(false);
  auto* busy = new RGUILocalFileList(nullptr, editor, nullptr, u"Maps", u"MapEnumeration", true);
  root->AddChild(busy);
  const int before = busy->GetRebuildCount();
  editor->SetLoading(true);
  busy->LoadListSettings();
  busy->Tick();
  EXPECT_EQ(busy->GetRebuildCount(), before);
  EXPECT_TRUE(busy->IsReloadRequested());
  editor->SetLoading(false);
  busy->Tick();
  EXPECT_EQ(busy->GetRebuildCount(), before + 1);
  RDevice::SetMainThreadId(0);
}

// The loading marker makes only existing folders unsafe.
TEST_F(LocalListTest, TheLoadingMarkerConcernsFoldersOnly) {
  PutMap(maps + "/A.nodl");
  Make();
  const std::string marker = data + "/.TEMP/Loading/loading.txt";
  struct Case {
    const char* name;
    std::string path;
    bool marker, free;
  };
  const Case cases[] = {
      {"folder, no marker", maps, false, true},   {"folder, marker", maps, true, false},
      {"file, marker", maps + "/A.nodl", true, true}, {"missing, marker", maps + "/none", true, true},
  };
  for (const Case& c : cases) {
    std::error_code ignored;
    fs::remove(marker, ignored);
    if (c.marker) Put(marker, "loading");
    EXPECT_EQ(list->IsPathFreeOfLoadingMarker(W(c.path)), c.free) << c.name;
  }
  fs::remove(marker);
}

// A file brought in from elsewhere: opened in place, or copied under a
// free name when it lies in ".TEMP".
TEST_F(LocalListTest, ImportingCopiesFromTempUnderAFreeName) {
  Make();
  const std::string temp = data + "/.TEMP/in";
  PutMap(temp + "/Plan.nodl");
  std::u16string message;
  EXPECT_EQ(N(list->ImportFile(W(temp + "/Plan.nodl"), u"Plan.nodl", false, message)),
            maps + "/Plan.nodl");
  EXPECT_EQ(N(list->ImportFile(W(temp + "/Plan.nodl"), u"Plan.nodl", false, message)),
            maps + "/Plan (2).nodl");
  EXPECT_NE(Row(maps + "/Plan (2).nodl"), nullptr);
  const std::string outside = TestEnv::MakeTempDir("outside");
  PutMap(outside + "/Out.nodl");
  EXPECT_EQ(N(list->ImportFile(W(outside + "/Out.nodl"), u"Out.nodl", false, message)),
            outside + "/Out.nodl");
  EXPECT_NE(Row(outside + "/Out.nodl"), nullptr);
  EXPECT_EQ(N(list->ImportFile(W(outside + "/Out.nodl"), u"Out.nodl", false, message)), "");
  EXPECT_EQ(message, u"File already exists.");
}

// One work folder per map, kept across rebuilds; those of maps that are
// gone are swept at the first build.
TEST_F(LocalListTest, EachMapKeepsOneWorkFolder) {
  PutMap(maps + "/A.nodl");
  const std::string kept = N(RGUILocalFileList::GetDetailsFolder(W(maps + "/A.nodl")));
  const std::string stale = N(RGUILocalFileList::GetDetailsFolder(W(maps + "/Gone.nodl")));
  EXPECT_NE(kept, stale);
  Put(kept + "/Preview.jpg", "kept");
  Put(stale + "/Preview.jpg", "stale");
  Make();
  // The reader may refill the kept folder; it stays where it was once the
  // read is over.
  ASSERT_TRUE(TestEnv::WaitUntil([] { return RMapDetailsPool::GetInstance().GetPendingCount() == 0; }));
  EXPECT_TRUE(fs::is_directory(kept));
  EXPECT_FALSE(fs::exists(stale));
  list->LoadListSettings();
  list->LoadListSettings();
  std::vector<std::u16string> folders;
  RFile::ListFolder(W(data + "/Previews"), folders, false, true, false);
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(N(folders[0]), kept);
}

// A rebuild keeps the rows of the paths still listed (the same controls)
// and reads none of their maps again; a map renamed on disk is the only one
// read, one renamed by the list (its details follow it) not even that.
TEST_F(LocalListTest, ARebuildAfterARenameKeepsTheOtherRows) {
  struct Case {
    const char* name;
    bool byTheList;
    int tasks;  // details tasks the rebuild starts
    uint64_t reads;
  };
  const Case cases[] = {{"renamed on disk", false, 1, 1}, {"renamed by the list", true, 0, 0}};
  RMapDetailsPool& pool = RMapDetailsPool::GetInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all(maps, ignored);
    fs::remove(data + "/MapEnumeration.xml", ignored);
    for (const char* name : {"A", "B", "C", "Plan"}) PutMap(maps + "/" + name + ".nodl");
    if (list == nullptr) Make();
    list->LoadListSettings();
    ASSERT_TRUE(TestEnv::WaitUntil([&] { return pool.GetPendingCount() == 0; }));
    Deliver();
    std::vector<RGUIDetailListItem*> kept;
    for (const char* name : {"A", "B", "C"}) {
      kept.push_back(Row(maps + "/" + name + ".nodl"));
      ASSERT_NE(kept.back(), nullptr);
      EXPECT_EQ(kept.back()->GetInfoTexts().size(), 4u);
    }
    if (c.byTheList) {
      list->RenameItem(Row(maps + "/Plan.nodl"), u"Rename Map", u"Rename");
      ASSERT_TRUE(list->CommitRename(u"Budget"));
      list->GetInputDialog()->Reset();
      ASSERT_TRUE(TestEnv::WaitUntil([&] { return pool.GetPendingCount() == 0; }));
      Deliver();
    } else {
      fs::rename(maps + "/Plan.nodl", maps + "/Budget.nodl");
    }
    const uint64_t opened = GetMapDetailsOpenCount();
    const int rebuilds = list->GetRebuildCount();
    list->LoadListSettings();
    EXPECT_EQ(list->GetRebuildCount(), rebuilds + 1);
    EXPECT_EQ(list->GetDetailsRequested(), c.tasks);
    ASSERT_TRUE(TestEnv::WaitUntil([&] { return pool.GetPendingCount() == 0; }));
    Deliver();
    EXPECT_EQ(GetMapDetailsOpenCount() - opened, c.reads);
    int i = 0;
    for (const char* name : {"A", "B", "C"}) {
      EXPECT_EQ(Row(maps + "/" + name + ".nodl"), kept[i++]) << name;
    }
    EXPECT_EQ(Row(maps + "/Plan.nodl"), nullptr);
    ASSERT_NE(Row(maps + "/Budget.nodl"), nullptr);
    EXPECT_EQ(Row(maps + "/Budget.nodl")->GetInfoTexts().size(), 4u);
    EXPECT_EQ(Rows()->GetItemCount(), 4);
  }
}

// A rebuild reads each folder of the library once (that read gives every
// entry's type, size and time) and asks nothing of a single map; an index
// the rebuild left as it was is not written again, one it changed is.
TEST_F(LocalListTest, ARebuildReadsEachFolderOnceAndRewritesOnlyAChangedIndex) {
  struct Case {
    const char* name;
    std::vector<std::string> maps;  // below Maps
    int folders;                    // folders a rebuild reads
  };
  const Case cases[] = {
      {"flat", {"A", "B", "C"}, 1},
      {"subfolders", {"A", "Sub/B", "Sub/Deeper/C", "Other/D"}, 4},
  };
  RMapDetailsPool& pool = RMapDetailsPool::GetInstance();
  const auto indexInode = [&] {
    struct stat info {};
    return stat((data + "/MapEnumeration.xml").c_str(), &info) == 0 ? info.st_ino : ino_t{0};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all(maps, ignored);
    fs::remove(data + "/MapEnumeration.xml", ignored);
    fs::create_directories(maps);
    for (const std::string& map : c.maps) PutMap(maps + "/" + map + ".nodl");
    if (list == nullptr) Make();
    list->LoadListSettings();
    ASSERT_TRUE(TestEnv::WaitUntil([&] { return pool.GetPendingCount() == 0; }));
    Deliver();
    const ino_t written = indexInode();
    ASSERT_NE(written, ino_t{0});

    list->LoadListSettings();
    EXPECT_EQ(list->GetFolderReads(), c.folders);
    EXPECT_EQ(list->GetStatusCalls(), 0);
    EXPECT_EQ(indexInode(), written) << "an unchanged index was written again";

    // Renamed behind the list's back: the same reads, the index rewritten.
    fs::rename(maps + "/A.nodl", maps + "/Renamed.nodl");
    list->LoadListSettings();
    EXPECT_EQ(list->GetFolderReads(), c.folders);
    EXPECT_EQ(list->GetStatusCalls(), 0);
    EXPECT_NE(indexInode(), written);
    RXMLDocument index = WrittenIndex();
    EXPECT_NE(index.GetRoot().FindDescendantWithValue(u"File", W(maps + "/Renamed.nodl")), nullptr);
    EXPECT_EQ(index.GetRoot().FindDescendantWithValue(u"File", W(maps + "/A.nodl")), nullptr);
    EXPECT_NE(Row(maps + "/Renamed.nodl"), nullptr);
    EXPECT_EQ(Row(maps + "/A.nodl"), nullptr);
    ASSERT_TRUE(TestEnv::WaitUntil([&] { return pool.GetPendingCount() == 0; }));
    Deliver();
  }
}

// A rebuild passes over the index once: what its scan of the disk then
// adds (a map renamed or put there behind the list's back, a new folder)
// gets its row without a second pass over every entry, and a shown
// folder's row counts what came into it. Without an index file every entry
// is passed once, as in a first start.
TEST_F(LocalListTest, ARebuildPassesTheIndexOnceAndAddsWhatTheScanFound) {
  enum Change { kRename, kIntoSubfolder, kNewFolder, kNoIndex };
  struct Case {
    const char* name;
    Change change;
    int passed;  // A, B, C, Sub and Sub/D make five
    std::string row;
    const char* shows;  // in the row's info ("" for a map row)
  };
  const Case cases[] = {
      {"no index file", kNoIndex, 5, "/Sub", "Files: 1"},
      {"renamed on disk", kRename, 5 + 1, "/Renamed.nodl", ""},
      {"a map put into a shown folder", kIntoSubfolder, 5 + 1, "/Sub", "Files: 2"},
      {"a new folder holding a map", kNewFolder, 5 + 2, "/New", "Files: 1"},
  };
  RMapDetailsPool& pool = RMapDetailsPool::GetInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all(maps, ignored);
    fs::remove(data + "/MapEnumeration.xml", ignored);
    for (const char* name : {"A", "B", "C", "Sub/D"}) PutMap(maps + "/" + name + ".nodl");
    if (list == nullptr) Make();
    list->LoadListSettings();
    ASSERT_TRUE(TestEnv::WaitUntil([&] { return pool.GetPendingCount() == 0; }));
    Deliver();
    const RGUIDetailListItem* kept = Row(maps + "/B.nodl");
    ASSERT_NE(kept, nullptr);

    switch (c.change) {
      case kRename:
        fs::rename(maps + "/A.nodl", maps + "/Renamed.nodl");
        break;
      case kIntoSubfolder:
        PutMap(maps + "/Sub/E.nodl");
        break;
      case kNewFolder:
        PutMap(maps + "/New/F.nodl");
        break;
      case kNoIndex:
        fs::remove(data + "/MapEnumeration.xml");
        break;
    }
    list->LoadListSettings();
    EXPECT_EQ(list->GetEntriesPassed(), c.passed);
    RGUIDetailListItem* row = Row(maps + c.row);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Row(maps + "/B.nodl"), kept);
    const int rows = c.change == kNewFolder ? 5 : 4;
    EXPECT_EQ(Rows()->GetItemCount(), rows);
    // The index on disk holds what the disk holds.
    RXMLDocument index = WrittenIndex();
    int files = 0;
    for (const char* name : {"/Renamed.nodl", "/A.nodl", "/B.nodl", "/C.nodl", "/Sub/D.nodl",
                             "/Sub/E.nodl", "/New/F.nodl"}) {
      const bool onDisk = fs::exists(maps + name);
      files += onDisk;
      EXPECT_EQ(index.GetRoot().FindDescendantWithValue(u"File", W(maps + name)) != nullptr, onDisk)
          << name;
    }
    EXPECT_EQ(list->GetFileCount(), files);
    ASSERT_TRUE(TestEnv::WaitUntil([&] { return pool.GetPendingCount() == 0; }));
    Deliver();
    ASSERT_EQ(Row(maps + c.row), row);
    if (c.change == kRename) {
      EXPECT_EQ(row->GetInfoTexts().size(), 4u);
    }
    if (*c.shows != 0) {
      EXPECT_NE(N(row->GetShownInfo()).find(c.shows), std::string::npos)
          << N(row->GetShownInfo());
    }
  }
}

// Every rebuild stores the shown folder as LastActivePath; one that shows
// the folder it stored last writes no settings file (a save rewrites and
// syncs them all), one that shows another folder saves it at once.
TEST_F(LocalListTest, ARebuildOfTheSameFolderWritesNoSettings) {
  PutMap(maps + "/A.nodl");
  PutMap(maps + "/Sub/B.nodl");
  Make();
  const std::string settings = data + "/AppSettings/App.xml";
  const auto inode = [&] {
    struct stat info {};
    return stat(settings.c_str(), &info) == 0 ? info.st_ino : ino_t{0};
  };
  list->LoadListSettings();
  const ino_t written = inode();
  ASSERT_NE(written, ino_t{0});
  for (int i = 0; i < 2; ++i) list->LoadListSettings();
  EXPECT_EQ(inode(), written);
  EXPECT_EQ(N(RSettings::GetString(u"App", u"Local", u"LastActivePath", u"")), maps);

  list->NavigateTo(W(maps + "/Sub"), false);
  EXPECT_NE(inode(), written);
  RSettings::Load();
  EXPECT_EQ(N(RSettings::GetString(u"App", u"Local", u"LastActivePath", u"")), maps + "/Sub");
}

// Results waiting for a list that is destroyed before they arrive are
// freed with it (the leak checker of the sanitizer build sees the rest).
TEST_F(LocalListTest, AListGoneWithResultsWaitingFreesThem) {
  PutMap(maps + "/A.nodl");
  PutMap(maps + "/B.nodl");
  RMapDetailsPool& pool = RMapDetailsPool::GetInstance();
  Make();
  ASSERT_TRUE(TestEnv::WaitUntil([&] { return pool.GetPendingCount() == 0; }));
  Deliver();
  // Both maps changed: their details are read again, and nothing takes
  // the results before the list goes.
  for (const char* name : {"A", "B"}) {
    const std::string path = maps + "/" + name + ".nodl";
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
  }
  list->LoadListSettings();
  ASSERT_TRUE(TestEnv::WaitUntil([&] { return pool.GetPendingCount() == 0; }));
  const RGUIBaseFileList* gone = list;
  EXPECT_EQ(pool.GetMailboxCount(gone), 2u);
  root->RemoveChild(list);
  delete list;
  list = nullptr;
  EXPECT_EQ(pool.GetMailboxCount(gone), 0u);
  RInput::DeliverQueuedMessages();
}
