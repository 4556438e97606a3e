// A map's cache folder and auto-save: the folder's name and "path.txt",
// the queries over all cache folders, the timed copies with their media,
// the frame-clock trigger and the auto-save job's rules. Jobs are kept by a
// recording job starter and run when the test says so.
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RGuiHooks.h"
#include "support/TestEnv.h"
#include "tests/gui/content/AudioTestSupport.h"
#include "vevomap/document/RVevoMapAutoSave.h"
#include "vevomap/document/RVevoMapCacheFolder.h"

namespace fs = std::filesystem;

namespace {

std::u16string W(const std::string& s) { return RStringUtils::ToUTF16(s); }
std::string N(const std::u16string& s) { return RStringUtils::ToUTF8(s); }

int64_t& Seconds() {
  static int64_t now = 1700000000;
  return now;
}
int64_t Now() { return Seconds(); }

// The names in a folder that start with the prefix, sorted.
std::vector<std::string> NamesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  if (!fs::is_directory(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void SetFileTime(const std::string& path, int64_t seconds) {
  utimbuf times{static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
  ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

class MapCacheTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    KeepStartedJobs();
    Seconds() = 1700000000;
    RTime::SetNowFunction(&Now);
    data = N(RFile::GetAppDataFolder());
    fs::remove_all(data + "/.TEMP");
    fs::create_directories(data + "/.TEMP");
    dir = TestEnv::MakeTempDir("cache");
  }
  void TearDown() override {
    RunJobs();
    RInput::DeliverQueuedMessages();
    RBackgroundTasks::SetStarter(nullptr);
    RTime::SetNowFunction(nullptr);
    fs::remove_all(data + "/.TEMP");
    MapTest::TearDown();
  }

  // Runs the kept jobs in start order on this thread.
  static size_t RunJobs() {
    std::vector<RProcessRequest> jobs;
    jobs.swap(KeptJobs());
    for (RProcessRequest& job : jobs) job.procedure(nullptr, job.argument);
    return jobs.size();
  }
  // A map with a root whose file exists; its cache folder.
  std::string SavedMap(const std::string& name = "Plan.nodl") {
    const std::string path = dir + "/" + name;
    EXPECT_TRUE(TestEnv::WriteBytes(path, "7z"));
    editor->SetDocumentPath(W(path));
    if (editor->uNodeCount == 0) editor->CreateNode(u"Plan", 10, 10, false);
    return N(editor->GetCacheFolder());
  }
  // A node content wrapper holding the control.
  void AddContent(RGUIVevoMapNode* node, RGUIControl* content) {
    auto* wrapper = new RGUIVevoMapNodeChild(content, editor, true);
    node->AddChild(wrapper);
    wrapper->SetEditor(editor);
  }
  RGUIImageView* AddPicture(RGUIVevoMapNode* node, const std::string& path) {
    auto* view = new RGUIImageView(true);
    view->LoadImage(W(path), u"", false, false, 0, 0);
    AddContent(node, view);
    return view;
  }
  // The players give their sounds back to a running engine, then it stops.
  void StopAudio() {
    editor->RemoveAllNodes();
    for (int step = 0; step < 8 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
    AudioTestSupport::DropVolumeControls();
    AudioTestSupport::StopEngine();
  }
  // A cache folder in ".TEMP" with the files given (name, bytes).
  std::string CacheFolder(const std::string& name, const std::vector<std::string>& files) {
    const std::string folder = data + "/.TEMP/" + name;
    fs::create_directories(folder);
    for (const std::string& file : files) {
      fs::create_directories(fs::path(folder + "/" + file).parent_path());
      EXPECT_TRUE(TestEnv::WriteBytes(folder + "/" + file, "x"));
    }
    return folder;
  }

  std::string data;
  std::string dir;
};

TEST_F(MapCacheTest, FolderNamesComeFromTheMD5OfThePathAndItsExtension) {
  struct Row {
    std::u16string path;
    std::u16string name;  // below ".TEMP"
  };
  const Row rows[] = {
      {u"C:\\Maps\\Ideas.nodl", u"D3EB022DCBF85D8DAB9CDF155C13A743_nodl"},
      {u"/maps/Ideas.nodl", u"9D1D0B6A9CBFA83FDE0DF17F2690A3D7_nodl"},
      // Another spelling of one file is another folder.
      {u"/maps/ideas.nodl", u""},
      {u"/maps/Ideas", u""},
  };
  const std::u16string temp = RFile::GetAppDataFolder() + u"/.TEMP/";
  std::set<std::u16string> seen;
  for (const Row& row : rows) {
    SCOPED_TRACE(N(row.path));
    const std::u16string folder = GetDocumentCacheFolder(row.path, false, nullptr);
    EXPECT_TRUE(seen.insert(folder).second);
    if (!row.name.empty()) {
      EXPECT_EQ(folder, temp + row.name);
    }
    const std::u16string name = folder.substr(temp.size());
    ASSERT_GE(name.size(), 33u);
    EXPECT_TRUE(IsMapCacheFolderName(name + u"x"));
    EXPECT_EQ(name.substr(33), RFile::GetExtension(row.path));
    EXPECT_FALSE(fs::exists(N(folder)));
  }
}

TEST_F(MapCacheTest, CreatingTheFolderWritesPathTxtEveryTime) {
  const std::u16string path = W(dir + "/Trip.nodl");
  bool created = false;
  const std::u16string folder = GetDocumentCacheFolder(path, true, &created);
  EXPECT_TRUE(created);
  EXPECT_EQ(TestEnv::ReadBytes(N(folder) + "/path.txt"), N(path));
  fs::remove(N(folder) + "/path.txt");
  EXPECT_EQ(GetDocumentCacheFolder(path, true, &created), folder);
  EXPECT_FALSE(created);
  EXPECT_EQ(TestEnv::ReadBytes(N(folder) + "/path.txt"), N(path));
  // The one-argument form names the folder only.
  fs::remove_all(N(folder));
  EXPECT_EQ(GetDocumentCacheFolder(path), folder);
  EXPECT_FALSE(fs::exists(N(folder)));
}

TEST_F(MapCacheTest, PathTxtStoresTheDataFolderAsPlaceholderAndReadsBackFullPaths) {
  struct Row {
    const char* name;
    std::string stored;  // written directly; empty: WriteCachePathFile of `path`
    std::string path;    // the map path
    std::string onDisk;  // expected file text (when written by us)
    std::string readBack;
  };
  const std::string maps = data + "/Maps/Ideas.nodl";
  const Row rows[] = {
      {"inside the data folder", "", maps, "___APPFOLDER_PLACEHOLDER___/Maps/Ideas.nodl", maps},
      {"outside", "", "/home/x/Ideas.nodl", "/home/x/Ideas.nodl", "/home/x/Ideas.nodl"},
      {"written on Windows", "___APPFOLDER_PLACEHOLDER___\\Maps\\Ideas.nodl", "", "", maps},
      {"a name with a backslash on this system", "/home/x/a\\b.nodl", "", "", "/home/x/a\\b.nodl"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = TestEnv::MakeTempDir("pathtxt") + "/cache";
    if (row.stored.empty()) {
      ASSERT_TRUE(WriteCachePathFile(W(folder), W(row.path)));
      EXPECT_EQ(TestEnv::ReadBytes(folder + "/path.txt"), row.onDisk);
    } else {
      fs::create_directories(folder);
      ASSERT_TRUE(TestEnv::WriteBytes(folder + "/path.txt", row.stored));
    }
    EXPECT_EQ(N(ReadCachePathFile(W(folder))), row.readBack);
  }
  EXPECT_EQ(ReadCachePathFile(W(dir + "/none")), u"");
}

// A map renamed, or moved with its folder, takes its cache folder and its
// backup along: each moves to the new path's name and its path.txt names
// the new path. A folder left by an older map of the new path is replaced;
// folders of other maps (one of them deleted) stay as they are.
TEST_F(MapCacheTest, CacheFoldersAndBackupsFollowARenamedMapOrFolder) {
  struct Row {
    const char* name;
    std::string from, to;                     // the renamed path
    std::vector<std::string> moved;           // maps below from, relative
  };
  const Row rows[] = {
      {"a map", dir + "/Plan.nodl", dir + "/Renamed.nodl", {""}},
      {"a folder", dir + "/Work", dir + "/Done", {"/Plan.nodl", "/Deep/Notes.nodl"}},
  };
  const std::string archive = N(RFile::GetArchiveFolder());
  auto folderOf = [&](const std::string& parent, const std::string& map) {
    return parent + "/" + fs::path(N(GetDocumentCacheFolder(W(map)))).filename().string();
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(data + "/.TEMP");
    fs::remove_all(archive);
    for (const std::string& parent : {data + "/.TEMP", archive}) {
      for (const std::string& map : row.moved) {
        ASSERT_TRUE(WriteCachePathFile(W(folderOf(parent, row.from + map)), W(row.from + map)));
        ASSERT_TRUE(TestEnv::WriteBytes(folderOf(parent, row.from + map) + "/Content_1.xml", "c"));
      }
      // An older map of the new path and one of another path.
      const std::string stale = folderOf(parent, row.to + row.moved.front());
      ASSERT_TRUE(WriteCachePathFile(W(stale), W(row.to + row.moved.front())));
      ASSERT_TRUE(TestEnv::WriteBytes(stale + "/Content_0.xml", "stale"));
      ASSERT_TRUE(WriteCachePathFile(W(folderOf(parent, dir + "/Other.nodl")),
                                     W(dir + "/Other.nodl")));
    }
    ASSERT_TRUE(RebaseCachedMapPaths(W(row.from), W(row.to)));
    for (const std::string& parent : {data + "/.TEMP", archive}) {
      SCOPED_TRACE(parent);
      for (const std::string& map : row.moved) {
        EXPECT_FALSE(fs::exists(folderOf(parent, row.from + map)));
        const std::string moved = folderOf(parent, row.to + map);
        EXPECT_EQ(N(ReadCachePathFile(W(moved))), row.to + map);
        EXPECT_EQ(TestEnv::ReadBytes(moved + "/Content_1.xml"), "c");
        EXPECT_FALSE(fs::exists(moved + "/Content_0.xml"));
      }
      EXPECT_EQ(N(ReadCachePathFile(W(folderOf(parent, dir + "/Other.nodl")))),
                dir + "/Other.nodl");
    }
  }
  fs::remove_all(archive);
}

TEST_F(MapCacheTest, CachedMapsAreTheNodlFoldersWithPathTxtTimedByTheirOwnFiles) {
  const std::string a = CacheFolder("AAAA_nodl", {"path.txt", "Content.xml"});
  const std::string b = CacheFolder("BBBB_nodl", {"path.txt", "Images/new.png"});
  const std::string c = CacheFolder("CCCC_nodl", {"path.txt"});
  // Work folders and others that do not qualify.
  const std::vector<std::string> others = {
      CacheFolder("Loading", {"loading.txt", "path.txt"}), CacheFolder("Saving", {"path.txt"}),
      CacheFolder("7ZipAccessible", {"x.nodl"}), CacheFolder("DDDD_nodl", {"Content.xml"}),
      CacheFolder("EEEE_NODL", {"path.txt"}), CacheFolder("FFFF_mm", {"path.txt"})};
  SetFileTime(a + "/path.txt", 1000);
  SetFileTime(a + "/Content.xml", 5000);
  SetFileTime(b + "/path.txt", 5000);
  // A sub-folder's files do not count.
  SetFileTime(b + "/Images/new.png", 9000);
  SetFileTime(c + "/path.txt", 3000);

  std::map<std::u16string, int64_t> found;
  ListCachedMaps(found);
  const std::map<std::u16string, int64_t> expected = {
      {W(a), 5000}, {W(b), 5000}, {W(c), 3000}};
  EXPECT_EQ(found, expected);
  EXPECT_TRUE(editor->HasCachedMaps());
  // Equal newest times: the first path wins.
  EXPECT_EQ(editor->GetLatestCachedMap(), W(a));

  editor->DeleteOtherCacheFolders(W(b));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));
  EXPECT_FALSE(fs::exists(c));
  for (const std::string& other : others) EXPECT_TRUE(fs::exists(other)) << other;

  editor->DeleteOtherCacheFolders(u"");
  EXPECT_FALSE(editor->HasCachedMaps());
  EXPECT_EQ(editor->GetLatestCachedMap(), u"");
}

TEST_F(MapCacheTest, ElevenTimedCopiesLeaveElevenAndTheOldestGoesFirst) {
  const std::string folder = SavedMap();
  std::vector<std::string> written;
  for (int save = 0; save < 12; ++save) {
    Seconds() += 61;
    EXPECT_TRUE(editor->AutoSaveContent(nullptr, true, u"", true));
    written.push_back(std::to_string(Seconds()));
  }
  const std::vector<std::string> headers = NamesStartingWith(folder, "Header_");
  const std::vector<std::string> contents = NamesStartingWith(folder, "Content_");
  ASSERT_EQ(headers.size(), 11u);
  ASSERT_EQ(contents.size(), 11u);
  EXPECT_EQ(headers.front(), "Header_" + written[1] + ".xml");
  EXPECT_EQ(headers.back(), "Header_" + written[11] + ".xml");
  EXPECT_EQ(contents.front(), "Content_" + written[1] + ".xml");
  EXPECT_TRUE(XmlPartRootHasChild(W(folder + "/" + contents.back()), nullptr));
  EXPECT_EQ(editor->iAutoSaveFailures, 0);
  EXPECT_EQ(TestEnv::ReadBytes(folder + "/path.txt"), N(editor->GetDocumentPath()));
  // Untimed parts go under their plain names.
  EXPECT_TRUE(editor->AutoSaveContent(nullptr, false, W(folder), true));
  EXPECT_TRUE(XmlPartRootHasChild(W(folder + "/Header.xml"), nullptr));
  EXPECT_TRUE(XmlPartRootHasChild(W(folder + "/Content.xml"), nullptr));
}

TEST_F(MapCacheTest, NoCopyOfAMapNeverSavedOrWhileAJobOwnsIt) {
  struct Row {
    const char* name;
    bool fileExists, loading, saving;
  };
  const Row rows[] = {
      {"never saved", false, false, false},
      {"loading", true, true, false},
      {"saving", true, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = SavedMap();
    if (!row.fileExists) fs::remove(N(editor->GetDocumentPath()));
    editor->SetLoading(row.loading);
    editor->SetSaving(row.saving);
    editor->SetModified(true);
    EXPECT_FALSE(editor->AutoSaveContent(nullptr, true, u"", false));
    editor->AutoSaveMedia(nullptr, true, true, true, u"");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(editor->IsAutoSavePending());
    editor->SetLoading(false);
    editor->SetSaving(false);
  }
}

TEST_F(MapCacheTest, AutoSaveRemovesAudioDatAndVideoDatAndANewFolderGetsItsParts) {
  const std::string folder = SavedMap();
  fs::create_directories(folder);
  ASSERT_TRUE(TestEnv::WriteBytes(folder + "/Audio.dat", "old"));
  ASSERT_TRUE(TestEnv::WriteBytes(folder + "/Video.dat", "old"));
  EXPECT_TRUE(editor->AutoSaveContent(nullptr, true, u"", false));
  EXPECT_FALSE(fs::exists(folder + "/Audio.dat"));
  EXPECT_FALSE(fs::exists(folder + "/Video.dat"));

  // The media step alone on a folder it creates writes the parts too.
  fs::remove_all(folder);
  editor->AutoSaveMedia(nullptr, true, true, true, u"");
  EXPECT_EQ(NamesStartingWith(folder, "Header_").size(), 1u);
  EXPECT_EQ(NamesStartingWith(folder, "Content_").size(), 1u);
}

TEST_F(MapCacheTest, TwoPicturesOfOneNameAreBothKeptAndViewsOfOneFileShareACopy) {
  const std::string folder = SavedMap();
  const std::string images = folder + "/Images";
  fs::create_directories(dir + "/one");
  fs::create_directories(dir + "/two");
  fs::create_directories(images);
  ASSERT_TRUE(TestEnv::WriteBytes(dir + "/one/a.png", "first picture"));
  ASSERT_TRUE(TestEnv::WriteBytes(dir + "/two/a.png", "second picture"));
  ASSERT_TRUE(TestEnv::WriteBytes(dir + "/one/b.png", "same as the one kept"));
  // Already in the folder: a picture some view names, and b.png with the
  // same bytes as the outside b.png.
  ASSERT_TRUE(TestEnv::WriteBytes(images + "/c.png", "kept picture"));
  ASSERT_TRUE(TestEnv::WriteBytes(images + "/b.png", "same as the one kept"));

  RGUIVevoMapNode* top = *editor->GetTopLevelNodes().begin();
  RGUIVevoMapNode* sub = AddSub(top);
  RGUIVevoMapNode* deeper = AddSub(sub);
  struct Source {
    RGUIImageView* view;
    std::string bytes;
  };
  const std::vector<Source> sources = {
      {AddPicture(top, dir + "/one/a.png"), "first picture"},
      {AddPicture(sub, dir + "/two/a.png"), "second picture"},
      {AddPicture(deeper, dir + "/one/a.png"), "first picture"},
      {AddPicture(deeper, dir + "/one/b.png"), "same as the one kept"},
      {AddPicture(sub, images + "/c.png"), "kept picture"},
      {AddPicture(sub, images + "/b.png"), "same as the one kept"},
  };

  editor->AutoSaveMedia(nullptr, true, false, false, W(folder));

  std::set<std::string> targets;
  for (const Source& source : sources) {
    const std::string path = N(source.view->GetImagePath());
    EXPECT_TRUE(path.starts_with(images + "/")) << path;
    EXPECT_EQ(TestEnv::ReadBytes(path), source.bytes) << path;
    targets.insert(path);
  }
  // first, second, b (reused), c.
  EXPECT_EQ(targets.size(), 4u);
  EXPECT_EQ(sources[0].view->GetImagePath(), sources[2].view->GetImagePath());
  EXPECT_EQ(sources[3].view->GetImagePath(), W(images + "/b.png"));
  EXPECT_EQ(NamesStartingWith(images, "").size(), 4u);
  // The sources stay as they were.
  EXPECT_EQ(TestEnv::ReadBytes(dir + "/one/a.png"), "first picture");
  EXPECT_EQ(TestEnv::ReadBytes(dir + "/two/a.png"), "second picture");
}

TEST_F(MapCacheTest, UnusedPicturesGoAndEveryNamedOneStaysAFailedViewsIncluded) {
  const std::string folder = SavedMap();
  const std::string images = folder + "/Images";
  fs::create_directories(images);
  const std::string dataFolder = N(RFile::GetAppDataFolder());
  struct Row {
    std::string file;
    // How a view names it: "" none, "path", "placeholder", "windows" (the
    // placeholder and "\" separators), "failed", "deleted" (a view queued
    // for deletion).
    std::string named;
    bool kept;
  };
  const Row rows[] = {
      {"orphan.png", "", false},
      {"shown.png", "path", true},
      {"stored.png", "placeholder", true},
      {"windows.png", "windows", true},
      {"broken.png", "failed", true},
      {"gone.png", "deleted", false},
  };
  RGUIVevoMapNode* top = *editor->GetTopLevelNodes().begin();
  for (const Row& row : rows) {
    const std::string path = images + "/" + row.file;
    ASSERT_TRUE(TestEnv::WriteBytes(path, "not a picture"));
    if (row.named.empty()) continue;
    if (row.named == "placeholder" || row.named == "windows") {
      std::string stored = "___APPFOLDER_PLACEHOLDER___" + path.substr(dataFolder.size());
      if (row.named == "windows") std::replace(stored.begin(), stored.end(), '/', '\\');
      AddPicture(top, stored);
    } else {
      RGUIImageView* view = AddPicture(top, path);
      if (row.named == "deleted") view->DeleteLater();
    }
  }
  // The loads run: "not a picture" fails, and a failed view keeps its path.
  RunJobs();
  for (int step = 0; step < 4; ++step) RInput::DeliverQueuedMessages();

  editor->AutoSaveContent(nullptr, true, u"", false);
  for (const Row& row : rows)
    EXPECT_EQ(fs::exists(images + "/" + row.file), row.kept) << row.file;
}

TEST_F(MapCacheTest, TheAudioWalkFindsEveryPlayersFileInTheBranch) {
  ASSERT_TRUE(AudioTestSupport::StartSilentEngine());
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* sub = AddSub(top);
  RGUIVevoMapNode* deeper = AddSub(sub);
  RGUIVevoMapNode* other = AddTop();
  const std::u16string topFile = AudioTestSupport::WriteWav(dir, "top.wav", 100);
  const std::u16string deepFile = AudioTestSupport::WriteWav(dir, "deep.wav", 100);
  const std::u16string otherFile = AudioTestSupport::WriteWav(dir, "other.wav", 100);
  struct Row {
    RGUIVevoMapNode* node;
    std::u16string file;  // empty: a player without a sound
  };
  const Row rows[] = {{top, topFile}, {deeper, deepFile}, {deeper, u""}, {other, otherFile}};
  for (const Row& row : rows) {
    auto* player = new RGUIAudioPlayer(true);
    if (!row.file.empty()) {
      EXPECT_TRUE(player->LoadAudioFile(row.file));
    }
    AddContent(row.node, player);
  }
  // A picture is no audio.
  AddPicture(sub, dir + "/x.png");

  std::set<std::u16string> branch;
  RGUIVevoMapEditor::CollectContentMedia(top, branch);
  const std::set<std::u16string> expected = {topFile, deepFile};
  EXPECT_EQ(branch, expected);
  std::set<std::u16string> viaNode;
  top->CollectAudio(viaNode, true);
  EXPECT_EQ(viaNode, expected);
  std::set<std::u16string> own;
  top->CollectAudio(own, false);
  EXPECT_EQ(own, std::set<std::u16string>{topFile});
  std::set<RGUIImageView*> pictures;
  top->CollectImages(pictures, true);
  EXPECT_EQ(pictures.size(), 1u);
  pictures.clear();
  top->CollectImages(pictures, false);
  EXPECT_TRUE(pictures.empty());
  StopAudio();
}

TEST_F(MapCacheTest, TheFrameClockStartsACopyAfterSixtySecondsOfAPendingChange) {
  struct Row {
    const char* name;
    int64_t sinceLast;  // ms of frame clock since the last copy
    bool pending, loading, saving, bulkEdit, themeMenu;
    bool starts;
  };
  const Row rows[] = {
      {"due", 60001, true, false, false, false, false, true},
      {"exactly sixty seconds", 60000, true, false, false, false, false, false},
      {"nothing changed", 90000, false, false, false, false, false, false},
      {"loading", 90000, true, true, false, false, false, false},
      {"saving", 90000, true, false, true, false, false, false},
      {"bulk edit", 90000, true, false, false, true, false, false},
      {"theme menu", 90000, true, false, false, false, true, false},
  };
  SavedMap();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int64_t last = RAppClock::GetFrameTime();
    editor->tLastAutoSave = last;
    AdvanceClock(row.sinceLast);
    editor->ClearAutoSavePending();
    if (row.pending) editor->SetModified(true);
    editor->SetLoading(row.loading);
    editor->SetSaving(row.saving);
    editor->bBulkEditMode = row.bulkEdit;
    editor->bThemeMenuShown = row.themeMenu;
    editor->Tick();
    EXPECT_EQ(KeptJobs().size(), row.starts ? 1u : 0u);
    EXPECT_EQ(editor->tLastAutoSave, row.starts ? RAppClock::GetFrameTime() : last);
    EXPECT_EQ(editor->IsAutoSavePending(), row.pending && !row.starts);
    editor->SetLoading(false);
    editor->SetSaving(false);
    editor->bBulkEditMode = false;
    editor->bThemeMenuShown = false;
    RunJobs();
  }
}

TEST_F(MapCacheTest, OneCopyJobAtATimeAndDeletionsWaitUntilItEnded) {
  const std::string folder = SavedMap();
  // The last copy was long ago.
  editor->tLastAutoSave = 1;
  RGUIVevoMapNode* doomed = AddTop();
  editor->SetModified(true);
  editor->AutoSave(false);
  ASSERT_EQ(KeptJobs().size(), 1u);
  EXPECT_TRUE(editor->IsAutoSaving());
  EXPECT_TRUE(editor->IsBusy());
  // A second request while the first has not ended starts nothing, and
  // neither does the trigger.
  editor->AutoSave(false);
  AdvanceClock(120000);
  editor->SetModified(true);
  editor->Tick();
  EXPECT_EQ(KeptJobs().size(), 1u);
  EXPECT_TRUE(editor->IsAutoSavePending());

  // A node whose deletion comes meanwhile (the history let go of it) stays
  // until the copy ended.
  editor->DeleteNodeSubtree(doomed, true);
  DestroyDetachedNodeTree(doomed);
  DeleteQueuedControls();
  EXPECT_TRUE(IsControlLive(doomed));

  EXPECT_EQ(RunJobs(), 1u);
  EXPECT_FALSE(editor->IsAutoSaving());
  EXPECT_FALSE(editor->IsBusy());
  // The copy took the change along.
  EXPECT_FALSE(editor->IsAutoSavePending());
  EXPECT_EQ(NamesStartingWith(folder, "Header_").size(), 1u);
  DeleteQueuedControls();
  EXPECT_FALSE(IsControlLive(doomed));

  // The next change starts the next copy at the next frame.
  editor->SetModified(true);
  editor->Tick();
  EXPECT_EQ(KeptJobs().size(), 1u);
  RunJobs();
  // Nor does a copy start beside an open or a save.
  for (const bool loading : {true, false}) {
    editor->SetLoading(loading);
    editor->SetSaving(!loading);
    editor->AutoSave(false);
    EXPECT_TRUE(KeptJobs().empty());
    EXPECT_FALSE(editor->IsAutoSaving());
  }
  editor->SetSaving(false);
  // A runner that refuses the job leaves the editor idle.
  RBackgroundTasks::SetStarter([](RProcessRequest&) { return false; });
  editor->AutoSave(false);
  EXPECT_FALSE(editor->IsAutoSaving());
}

TEST_F(MapCacheTest, TheThirdFailedCheckInARowQueuesTheNote) {
  static std::vector<std::u16string> shown;
  shown.clear();
  RGuiHooks::Table hooks = RGuiHooks::Get();
  hooks.showActionBarMessage = [](const std::u16string& text, int) { shown.push_back(text); };
  RGuiHooks::Install(hooks);
  SavedMap();
  // A folder that is a file: nothing can be written into it.
  const std::string blocked = dir + "/blocked";
  ASSERT_TRUE(TestEnv::WriteBytes(blocked, "x"));
  const std::vector<size_t> notes = {0, 0, 1, 2};
  for (size_t attempt = 0; attempt < notes.size(); ++attempt) {
    EXPECT_FALSE(editor->AutoSaveContent(nullptr, true, W(blocked), true));
    RInput::DispatchPending(&app);
    EXPECT_EQ(shown.size(), notes[attempt]) << attempt;
  }
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(shown.back().starts_with(u"Oops! Auto-Save is not working on your device. "));
  EXPECT_NE(shown.back().find(u"Please contact support at "), std::u16string::npos);
  // A good check resets the count.
  EXPECT_TRUE(editor->AutoSaveContent(nullptr, true, u"", true));
  EXPECT_EQ(editor->iAutoSaveFailures, 0);
}

}  // namespace

namespace {

TEST_F(MapCacheTest, TheDelayedSaveRunsOnceItsTimeHasPassedAndNoLayoutIsPending) {
  struct Row {
    const char* name;
    int64_t dueIn;  // ms from now; 0: none armed
    bool relayout, loading;
    bool saves;
  };
  const Row rows[] = {
      {"due", -1, false, false, true},
      {"not yet", 500, false, false, false},
      {"relayout waiting for a moving node", -1, true, false, false},
      {"loading", -1, false, true, false},
      {"none armed", 0, false, false, false},
  };
  SavedMap();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    editor->SetModified(true);
    editor->tLastAutoSave = RAppClock::GetFrameTime();
    const int64_t due = row.dueIn == 0 ? 0 : RAppClock::GetFrameTime() + row.dueIn;
    editor->tDelayedSaveDue = due;
    editor->bRelayoutRequested = row.relayout;
    // The relayout runs only once nothing on the canvas moves.
    RGUIVevoMapNode* top = *editor->GetTopLevelNodes().begin();
    if (row.relayout) top->AnimateToPosition(top->iRelativeX + 500, top->iRelativeY, 1);
    editor->SetLoading(row.loading);
    editor->Tick();
    EXPECT_EQ(editor->IsSaving(), row.saves);
    EXPECT_EQ(editor->tDelayedSaveDue, row.saves ? 0 : due);
    top->SetRawTargetX(kNoTarget);
    top->SetRawTargetY(kNoTarget);
    editor->bRelayoutRequested = false;
    editor->SetLoading(false);
    RunJobs();
    editor->SetSaving(false);
  }
}

}  // namespace

namespace {

// Two audio files of one name from different folders: the copy folder gets
// both, the second as a numbered copy, and its players name that copy.
TEST_F(MapCacheTest, TwoSoundsOfOneNameAreBothKeptAndTheSecondsPlayersNameItsCopy) {
  ASSERT_TRUE(AudioTestSupport::StartSilentEngine());
  const std::string folder = SavedMap();
  fs::create_directories(dir + "/one");
  fs::create_directories(dir + "/two");
  const std::u16string first = AudioTestSupport::WriteWav(dir + "/one", "x.wav", 1000);
  const std::u16string second = AudioTestSupport::WriteWav(dir + "/two", "x.wav", 2000);
  RGUIVevoMapNode* top = *editor->GetTopLevelNodes().begin();
  RGUIVevoMapNode* sub = AddSub(top);
  std::vector<std::pair<RGUIAudioPlayer*, std::u16string>> players;
  for (const auto& [node, file] : {std::pair{top, first}, {sub, second}, {sub, first}}) {
    auto* player = new RGUIAudioPlayer(true);
    AddContent(node, player);
    EXPECT_TRUE(player->LoadAudioFile(file));
    players.emplace_back(player, file);
  }

  EXPECT_TRUE(editor->AutoSaveContent(nullptr, true, u"", false));

  const std::string audio = folder + "/Audio";
  EXPECT_EQ(NamesStartingWith(audio, ""), (std::vector<std::string>{"x (2).wav", "x.wav"}));
  // A map names its sounds by file name: each player's name finds its own
  // sound in the copy folder.
  std::set<std::string> names;
  for (const auto& [player, source] : players) {
    const std::string name = fs::path(N(player->GetAudioFile())).filename().string();
    EXPECT_EQ(TestEnv::ReadBytes(audio + "/" + name), TestEnv::ReadBytes(N(source))) << name;
    names.insert(name);
  }
  EXPECT_EQ(names, (std::set<std::string>{"x (2).wav", "x.wav"}));
  EXPECT_EQ(N(players[1].first->GetAudioFile()), audio + "/x (2).wav");

  StopAudio();
}

}  // namespace
