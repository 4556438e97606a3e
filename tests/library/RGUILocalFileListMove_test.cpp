// Moving maps and folders in the local list: the target rules, a target
// the index does not know, targets that exist, and the failures of rename,
// move and delete (a full disk, an existing target, a read-only folder),
// each named to the user with disk, index and rows left as they were.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <functional>

#include "foundation/RDevice.h"
#include "library/LocalListTestSupport.h"
#include "library/RGUILocalFileList.h"

using namespace locallist;

namespace {

class MoveTest : public LocalListTest {
 protected:
  // Every file and folder under Maps with its bytes, the written index and
  // the rows: what a failure must leave alone.
  std::string Snapshot() {
    std::vector<std::string> lines;
    for (const auto& e : fs::recursive_directory_iterator(maps)) {
      const std::string path = e.path().string();
      lines.push_back(path + (e.is_directory() ? "/" : ":" + std::to_string(std::hash<std::string>{}(Get(path)))));
    }
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> rows;
    for (int i = 0; i < Rows()->GetItemCount(); ++i) rows.push_back(N(Rows()->GetItem(i)->GetHiddenInfo()));
    std::sort(rows.begin(), rows.end());
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    // The index by its content: a rebuild writes it without the
    // declaration line it was first written with.
    const std::string index = IndexText();
    out += index.substr(std::min(index.find("<Maps"), index.size())) + "\n";
    for (const auto& r : rows) out += r + "\n";
    return out;
  }
  int Move(const std::string& source, const std::string& target) {
    list->SetMoveSource(W(source));
    return list->MoveItems(W(target));
  }
};

// The destination rule: into itself or where it lies is nothing; a sibling
// whose name begins alike takes it; a folder outside the library is no
// target.
TEST_F(MoveTest, TargetsInsideTheSourceAreNothingSiblingsAreTargets) {
  PutMap(maps + "/A/m.nodl");
  fs::create_directories(maps + "/A/sub");
  fs::create_directories(maps + "/AB");
  const std::string outside = data + "/Elsewhere";
  fs::create_directories(outside);
  Make();
  const std::string before = Snapshot();
  for (const std::string& target : {maps + "/A", maps + "/A/sub", maps, outside}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(Move(maps + "/A", target), 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(LastBarText(), u"");
    EXPECT_TRUE(list->GetMoveSource().empty());
  }
  EXPECT_EQ(Move(maps + "/A", maps + "/AB"), 1);
  EXPECT_TRUE(fs::exists(maps + "/AB/A/m.nodl"));
  EXPECT_NE(WrittenIndex().GetRoot().FindDescendantWithValue(u"File", W(maps + "/AB/A/m.nodl")),
            nullptr);
  // And back to the root by the home tag.
  list->SetCurrentFolder(u"AB");
  list->LoadListSettings();
  EXPECT_EQ(Move(maps + "/AB/A", maps + "/AB/::Tarlen::"), 1);
  EXPECT_TRUE(fs::exists(maps + "/A/m.nodl"));
  EXPECT_NE(WrittenIndex().GetRoot().FindDescendantWithValue(u"File", W(maps + "/A/m.nodl")),
            nullptr);
}

// A folder made on disk after the last rebuild has no index entry: the map
// moves on disk, the index and the rows wait for the next rebuild.
TEST_F(MoveTest, ATargetWithoutIndexEntryMovesOnDiskOnly) {
  PutMap(maps + "/Plan.nodl");
  Make();
  fs::create_directories(maps + "/Later");
  const std::string index = IndexText();
  const std::vector<std::string> titles = Titles();
  EXPECT_EQ(Move(maps + "/Plan.nodl", maps + "/Later"), 1);
  EXPECT_TRUE(fs::exists(maps + "/Later/Plan.nodl"));
  EXPECT_FALSE(fs::exists(maps + "/Plan.nodl"));
  EXPECT_EQ(IndexText(), index);
  EXPECT_EQ(Titles(), titles);
}

// A target that already holds the name: the message, nothing moved.
TEST_F(MoveTest, ExistingTargetsAreNamed) {
  PutMap(maps + "/Plan.nodl");
  PutMap(maps + "/A/Plan.nodl");
  fs::create_directories(maps + "/X");
  fs::create_directories(maps + "/A/X");
  Make();
  const std::string before = Snapshot();
  struct Case {
    std::string source;
    std::u16string message;
  };
  const Case cases[] = {
      {maps + "/Plan.nodl", u"A file with this name already exists in the target location."},
      {maps + "/X", u"A folder with this name already exists in the target location."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Move(c.source, maps + "/A"), 0);
    EXPECT_EQ(LastBarText(), c.message);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(list->GetMoveSource().empty());
  }
}

// Rename, move and delete against a full disk (a file-size limit below the
// index's size), an existing target and a read-only folder: a message each,
// and disk, index and rows exactly as before.
TEST_F(MoveTest, FailuresAreNamedAndChangeNothing) {
  enum Op { kRename, kMove, kDelete };
  enum Condition { kFullDisk, kExisting, kReadOnly };
  struct Case {
    Op op;
    Condition condition;
    std::u16string message;  // action bar, or the alert for deletes
  };
  const std::u16string renameFailed = u"Failed to rename file. Make sure you have permissions.";
  const std::u16string moveFailed = u"Move failed: Failed to move the file locally.";
  const std::u16string notDeleted = u"These items were not deleted:\nPlan.nodl";
  const Case cases[] = {
      {kRename, kFullDisk, renameFailed},
      {kRename, kExisting, u"File already exists."},
      {kRename, kReadOnly, renameFailed},
      {kMove, kFullDisk, moveFailed},
      {kMove, kExisting, u"A file with this name already exists in the target location."},
      {kMove, kReadOnly, moveFailed},
      {kDelete, kFullDisk, notDeleted},
      {kDelete, kReadOnly, notDeleted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.op) + "/" + std::to_string(c.condition));
    std::error_code ignored;
    fs::permissions(maps, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(maps, ignored);
    fs::remove_all(data + "/MapEnumeration.xml", ignored);
    fs::remove_all(data + "/.Archive", ignored);
    PutMap(maps + "/Plan.nodl", 4096);
    fs::create_directories(maps + "/A");
    if (c.condition == kExisting) {
      PutMap(maps + "/Budget.nodl");
      PutMap(maps + "/A/Plan.nodl");
    }
    Make();
    if (c.op == kRename) list->RenameItem(Row(maps + "/Plan.nodl"), u"Rename Map", u"Rename");
    if (c.op == kDelete) list->DeleteItems(Row(maps + "/Plan.nodl"));
    const std::string before = Snapshot();
    if (c.condition == kReadOnly) chmod(maps.c_str(), 0555);
    auto attempt = [&] {
      if (c.condition == kReadOnly && !DropCapabilities()) _exit(3);
      if (c.condition == kFullDisk) {
        // The retries of a failing write need no real pauses here.
        RDevice::SetSleepFunction([](int64_t) {});
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = 64;
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      bool done = false;
      std::u16string said;
      switch (c.op) {
        case kRename:
          done = list->CommitRename(u"Budget");
          said = LastBarText();
          break;
        case kMove:
          done = Move(maps + "/Plan.nodl", maps + "/A") != 0;
          said = LastBarText();
          break;
        case kDelete:
          done = list->DeleteChosenItems();
          said = AlertText();
          break;
      }
      const bool same = Snapshot() == before;
      if (done) _exit(4);
      if (said != c.message) _exit(5);
      _exit(same ? 0 : 6);
    };
    EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
    chmod(maps.c_str(), 0755);
    if (list->GetInputDialog() != nullptr) list->GetInputDialog()->Reset();
    CloseSharedAlert();
    CloseAllActionBars();
  }
}

}  // namespace

namespace {

// Copy to another page: a map through the import worker, a folder through
// the folder copy; a folder that cannot be copied is named.
TEST_F(MoveTest, CopiesReachTheOtherPageAndFailuresAreNamed) {
  PutMap(maps + "/Plan.nodl");
  PutMap(maps + "/Trip/Day1.nodl");
  Make();
  const std::string others = data + "/Others";
  std::error_code ignored;
  // The other page's folder and its index: an index left by an earlier run
  // would make its folders again.
  fs::remove_all(others, ignored);
  fs::remove(data + "/OthersIndex.xml", ignored);
  fs::create_directories(others);
  auto* other = new RGUILocalFileList(nullptr, nullptr, nullptr, u"Others", u"OthersIndex", true);
  root->AddChild(other);
  other->SetSize(800, 600);
  const auto copy = [&](const std::string& path) {
    list->OnCommand(RGUILocalFileList::kRowMenu, Row(path), nullptr, nullptr);
    RGUIContextMenu::CloseAllContextMenus();
    list->SetOtherLists({other});
    EXPECT_TRUE(list->OnCommand(RGUILocalFileList::kCopyToOtherBase, nullptr, nullptr, nullptr));
  };
  const auto waitFor = [&](const std::string& path) {
    // The worker's answer; a bound only a failure reaches.
    for (int i = 0; i < 6000 && !other->GetDetailListControl()->FindItemByHiddenInfo(W(path)); ++i) {
      RInput::DeliverQueuedMessages();
      other->Tick();
      RDevice::Sleep(10);
    }
    return other->GetDetailListControl()->FindItemByHiddenInfo(W(path)) != nullptr;
  };
  copy(maps + "/Plan.nodl");
  EXPECT_TRUE(waitFor(others + "/Plan.nodl"));
  EXPECT_TRUE(fs::exists(maps + "/Plan.nodl"));
  copy(maps + "/Trip");
  EXPECT_TRUE(waitFor(others + "/Trip"));
  EXPECT_TRUE(fs::exists(others + "/Trip/Day1.nodl"));
  // Again: the folder is there now, so this copy fails and says so. The
  // folder copy's worker posts its failure; a bound only a failure reaches.
  const std::u16string failed = u"Copy failed: Failed to copy the folder locally.";
  copy(maps + "/Trip");
  for (int i = 0; i < 6000 && LastBarText() != failed; ++i) {
    Deliver();
    RDevice::Sleep(10);
  }
  EXPECT_EQ(LastBarText(), failed);
  other->DeleteLater();
}

// A recovery that cannot start, or whose copy fails, is said; the copy's
// leftovers in the work folder go.
TEST_F(MoveTest, AFailedRecoveryIsSaid) {
  PutMap(maps + "/Plan.nodl");
  Make();
  // The list's own Recover button, with nothing to recover.
  RGUIContextMenu* menuBefore = RGUIContextMenu::GetOpenContextMenu();
  EXPECT_TRUE(list->OnCommand(RGUILocalFileList::kRecoverButton, nullptr, nullptr, nullptr));
  EXPECT_EQ(AlertText(), u"No recoverable maps.");
  EXPECT_EQ(RGUIContextMenu::GetOpenContextMenu(), menuBefore);
  CloseSharedAlert();
  ASSERT_TRUE(RGUILocalFileList::EnsureArchiveEntry(W(maps + "/Plan.nodl")));
  fs::rename(maps + "/Plan.nodl", data + "/Plan.aside");
  list->ShowRecoverableItems(nullptr);
  RGUIContextMenu::CloseAllContextMenus();
  // The map came back meanwhile: nothing to restore.
  fs::rename(data + "/Plan.aside", maps + "/Plan.nodl");
  EXPECT_TRUE(list->OnCommand(RGUILocalFileList::kRecoverBase, nullptr, nullptr, nullptr));
  EXPECT_EQ(AlertText(), u"Failed to recover the map.");
  CloseSharedAlert();
  // The copy's failure, with what it had made so far.
  const std::string partial = data + "/.TEMP/entry";
  Put(partial + "/Header.xml", "<Header/>");
  RInput::PostMessageStrStr(list, 117, W(data + "/.Archive/entry"), W(partial));
  Deliver();
  EXPECT_EQ(AlertText(), u"Failed to recover the map.");
  EXPECT_FALSE(fs::exists(partial));
}

}  // namespace
