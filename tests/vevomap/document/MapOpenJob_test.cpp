// Opening maps: a map file extracted through the loading folder (a working
// copy for a folder that cannot be listed), and a map restored from the
// timed copies of its cache folder. Archives are made here: stored by the
// program's own archive calls, raw ones (hostile names, links, odd types)
// through libarchive, one by hand (a declared size no disk holds), and
// others by the 7-Zip program, stored and compressed. Jobs are kept by a
// recording starter and run when the test says so.
#include <archive_entry.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "MapTestSupport.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RWeb.h"
#include "foundation/RunSevenZip.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/content/RSoundEngine.h"
#include "render/RFrameDamage.h"
#include "render/RGLCaps.h"
#include "support/ArchiveFixtures.h"
#include "support/HeapPeak.h"
#include "support/TestEnv.h"
#include "tests/render/ImageFixtures.h"
#include "text/RTextSetup.h"
#include "vevomap/document/RVevoMapCacheFolder.h"
#include "vevomap/document/RVevoMapJobs.h"
#include "vevomap/document/RVevoMapXml.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::u16string W(const std::string& s) { return RStringUtils::ToUTF16(s); }
std::string N(const std::u16string& s) { return RStringUtils::ToUTF8(s); }

// ---- Map parts ----

const std::string kHeader =
    "<Header tCreationTime=\"1600000000\" tModificationTime=\"1600000500\"/>";

std::string Node(uint64_t id, uint64_t parent, const std::string& inner = "") {
  std::string text = "<VevoMapNode ctControlType=\"28\" iNodeID=\"" + std::to_string(id) +
                     "\" iParentID=\"" + std::to_string(parent) + "\" iIndex=\"0\"";
  return inner.empty() ? text + "/>\n" : text + ">" + inner + "</VevoMapNode>\n";
}

std::string Content(const std::string& nodes) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Content>\n" + nodes + "</Content>\n";
}

std::string ImageNode(uint64_t id, const std::string& file, const std::string& source = "") {
  std::string image = "<Image File=\"" + file + "\"";
  if (!source.empty()) image += " SourcePath=\"" + source + "\"";
  return Node(id, 0,
              "<VevoMapNodeChild ctControlType=\"29\"><ImageView ctControlType=\"15\">" + image +
                  "/></ImageView></VevoMapNodeChild>");
}

std::string AudioNode(uint64_t id, const std::string& file, const std::string& source) {
  return Node(id, 0,
              "<VevoMapNodeChild ctControlType=\"29\"><AudioPlayer ctControlType=\"32\" "
              "sAudioFile=\"" + file + "\" sSourcePath=\"" + source +
                  "\"/></VevoMapNodeChild>");
}

std::string Picture() {
  return ImageFixtures::Png(ImageFixtures::Corners(6, 4, 3), 6, 4, 3);
}

// A map folder: each entry a path below it and its bytes; a name ending in
// '/' is a folder.
std::string MakeFolder(const std::map<std::string, std::string>& entries) {
  const std::string folder = TestEnv::MakeTempDir("mapsrc");
  for (const auto& [name, bytes] : entries) {
    if (name.back() == '/') {
      fs::create_directories(folder + "/" + name);
      continue;
    }
    fs::create_directories(fs::path(folder + "/" + name).parent_path());
    EXPECT_TRUE(TestEnv::WriteBytes(folder + "/" + name, bytes)) << name;
  }
  return folder;
}

// The folder's top-level entries stored by the program's archive call.
std::string StoredArchive(const std::string& folder, const std::string& target) {
  std::vector<std::u16string> items;
  for (const auto& entry : fs::directory_iterator(folder))
    items.push_back(W(entry.path().string()));
  EXPECT_TRUE(ArchiveAddStored(items, W(target)));
  return target;
}

using ArchiveFixtures::RawEntry;
using ArchiveFixtures::SevenZipProgram;
using ArchiveFixtures::WriteRawArchive;
using ArchiveFixtures::PutLe;

// Runs a program in `folder` with its output discarded; true for exit code
// 0. Only a failure reaches the wait's bound.
bool RunProgram(const std::vector<std::string>& args, const std::string& folder) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (!TestEnv::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Inside(const std::string& path, const std::string& folder) {
  return path == folder || path.starts_with(folder + "/");
}

// Every entry below the temporary HOME outside the allowed folders: files
// with size and modification time, links with their target, folders by
// name (their times change whenever an allowed child comes or goes).
std::map<std::string, std::string> HomeListing(const std::vector<std::string>& allowed) {
  std::map<std::string, std::string> listing;
  std::error_code error;
  auto it = fs::recursive_directory_iterator(TestEnv::Home(),
                                             fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string path = it->path().string();
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) continue;
    bool skipped = false;
    for (const std::string& folder : allowed) skipped = skipped || Inside(path, folder);
    if (skipped) {
      if (S_ISDIR(st.st_mode)) it.disable_recursion_pending();
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      listing[path] = "folder";
    } else if (S_ISLNK(st.st_mode)) {
      listing[path] = "link to " + fs::read_symlink(path, error).string();
    } else {
      listing[path] = "file " + std::to_string(st.st_size) + " " +
                      std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    }
  }
  return listing;
}

std::string ListingChanges(const std::map<std::string, std::string>& before,
                           const std::map<std::string, std::string>& after) {
  std::string changes;
  for (const auto& [path, what] : after) {
    const auto was = before.find(path);
    if (was == before.end()) changes += "new " + path + " (" + what + ")\n";
    else if (was->second != what) changes += "changed " + path + "\n";
  }
  for (const auto& [path, what] : before) {
    if (!after.count(path)) changes += "gone " + path + "\n";
  }
  return changes;
}

// How an open ended, and the editor after its posted commands.
struct OpenEnd {
  int32_t state = -1;
  std::u16string text;
  bool loading = true;
  bool historyEnabled = false;
  bool shown = false;
};

class MapOpenJobTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    InstallTextEditing();
    InstallGuiContent();
    // Commands reach only the map page's editor: a preview refuses them.
    editor->DeleteLater();
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    canvas = editor->GetCanvas();
    // Pictures keep their pixels; no upload waits for a frame.
    RGLCaps::SetGraphicsInitialized(false);
    RGLCaps::SetQuitting(true);
    KeepStartedJobs();
    data = N(RFile::GetAppDataFolder());
    RFile::CreateFolderTree(W(data));
    loading = data + "/.TEMP/Loading";
    accessible = data + "/.TEMP/7ZipAccessible";
    dir = TestEnv::MakeTempDir("open");
    // Made by the program's start; the work folders are created inside it.
    RFile::CreateFolderTree(W(data + "/.TEMP"));
  }
  void TearDown() override {
    RunJobs();
    Deliver();
    RBackgroundTasks::SetStarter(nullptr);
    RGLCaps::SetQuitting(false);
    MapTest::TearDown();
  }

  // Runs every kept job (and those they start) in order; the first one's
  // end.
  std::pair<int32_t, std::u16string> RunJobs() {
    std::pair<int32_t, std::u16string> first{-1, u""};
    bool any = false;
    while (!KeptJobs().empty()) {
      std::vector<RProcessRequest> jobs;
      jobs.swap(KeptJobs());
      for (RProcessRequest& job : jobs) {
        RProcessInterface record;
        job.procedure(record.GetKey(), job.argument);
        if (!any) {
          first = {RProcessInterface::GetState(record.GetKey()),
                   RProcessInterface::GetResultText(record.GetKey())};
          any = true;
        }
      }
      Deliver();
    }
    return first;
  }
  void Deliver() {
    for (int step = 0; step < 4; ++step) RInput::DeliverQueuedMessages();
  }

  // Opens the file (or reopens the cache folder) on a shown editor.
  OpenEnd Open(const std::string& path, bool fromCache = false) {
    editor->ShowEditor(0, 0, 0, nullptr);
    if (fromCache)
      editor->OpenFromCache(W(path));
    else
      editor->OpenFile(W(path), true);
    OpenEnd end;
    std::tie(end.state, end.text) = RunJobs();
    end.loading = editor->IsLoading();
    end.historyEnabled = editor->IsEnabled();
    end.shown = editor->IsShown();
    return end;
  }

  std::string FailedText(const std::string& archive) const {
    return "Error: Failed to open the file:" + archive;
  }
  std::string CacheOf(const std::string& path) const { return N(GetDocumentCacheFolder(W(path))); }
  // The prefixes of the timed copies in a cache folder, one per copy,
  // sorted.
  static std::vector<std::string> TimedCopies(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      for (const char* prefix : {"Header_", "Content_"}) {
        if (name.starts_with(prefix)) found.push_back(prefix);
      }
    }
    std::sort(found.begin(), found.end());
    return found;
  }
  // The editor's tree as nested sub-node lists, top-level nodes in order.
  std::string Shape(RGUIVevoMapEditor* map) const {
    std::string shape;
    std::vector<std::pair<const RGUIVevoMapNode*, bool>> stack;
    const auto tops = map->GetTopLevelNodesInOrder();
    for (auto top = tops.rbegin(); top != tops.rend(); ++top) stack.push_back({*top, false});
    while (!stack.empty()) {
      auto [node, closing] = stack.back();
      stack.pop_back();
      if (closing) {
        shape += ")";
        continue;
      }
      shape += "(";
      stack.push_back({node, true});
      const std::vector<RGUIVevoMapNode*> subs = SubNodes(node);
      for (auto sub = subs.rbegin(); sub != subs.rend(); ++sub) stack.push_back({*sub, false});
    }
    return shape;
  }

  // The contents of type T in the map's top-level nodes, in order.
  template <typename T>
  std::vector<T*> Contents() const {
    std::vector<T*> found;
    for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder()) {
      for (int i = 0; i < top->GetChildCount(); ++i) {
        auto* child = dynamic_cast<RGUIVevoMapNodeChild*>(top->GetChild(i));
        if (auto* content = child ? dynamic_cast<T*>(child->GetContent()) : nullptr)
          found.push_back(content);
      }
    }
    return found;
  }

  std::string data, loading, accessible, dir;
};

std::string OldFormatText() {
  return "This file was likely created by a really old version of Tarlen and has a format we no "
         "longer support. Please open and save it with version 2.59 then update to the current "
         "version of Tarlen. Email us if you need help: " +
         N(RWeb::kSupportAddress);
}

// A short mono 16-bit PCM sound.
std::string Wav() {
  const std::string samples("\x00\x00\xff\x3f\x00\x00\x01\xc0", 8);
  std::string wav = "RIFF";
  PutLe(wav, 36 + samples.size(), 4);
  wav += "WAVEfmt ";
  PutLe(wav, 16, 4);
  PutLe(wav, 1, 2);       // PCM
  PutLe(wav, 1, 2);       // channels
  PutLe(wav, 8000, 4);    // rate
  PutLe(wav, 16000, 4);   // bytes per second
  PutLe(wav, 2, 2);       // block
  PutLe(wav, 16, 2);      // bits
  wav += "data";
  PutLe(wav, samples.size(), 4);
  return wav + samples;
}

// A map with a picture and a sound whose stored paths name another cache
// folder: they are found in the opened map's own.
std::string MapWithMedia() {
  return MakeFolder(
      {{"Header.xml", kHeader},
       {"Content.xml",
        Content(ImageNode(1, "___APPFOLDER_PLACEHOLDER___/gone/pic.png") +
                AudioNode(2, "tone.wav", "___APPFOLDER_PLACEHOLDER___/gone/tone.wav"))},
       {"Images/pic.png", Picture()},
       {"Audio/tone.wav", Wav()}});
}

}  // namespace

// The open's steps for plain files: what it reads, which text a failure
// gives, and that the loading marker lives only while the archive is
// prepared.
TEST_F(MapOpenJobTest, MapFilesOpenOrFailWithTheirText) {
  const std::string plain = Content(Node(1, 0) + Node(2, 1));
  struct Row {
    const char* name;
    std::function<std::string(const std::string& path)> make;  // writes the file at path
    bool opens;
    std::string text;  // "failed": the extraction failure naming the file
    uint32_t nodes;
  };
  const std::vector<Row> rows = {
      {"no Signature.txt",
       [&](const std::string& p) {
         return StoredArchive(MakeFolder({{"Header.xml", kHeader}, {"Content.xml", plain}}), p);
       },
       true, "", 2},
      {"a Signature.txt of any content",
       [&](const std::string& p) {
         return StoredArchive(MakeFolder({{"Header.xml", kHeader},
                                          {"Content.xml", plain},
                                          {"Signature.txt", "<Sig app=\"Other\"/>"}}),
                              p);
       },
       true, "", 2},
      {"a Video folder stays behind",
       [&](const std::string& p) {
         return StoredArchive(MakeFolder({{"Header.xml", kHeader},
                                          {"Content.xml", plain},
                                          {"Video/clip.mp4", "video"}}),
                              p);
       },
       true, "", 2},
      {"legacy file",
       [](const std::string& p) {
         EXPECT_TRUE(TestEnv::WriteBytes(p, "PK\x03\x04 an old map"));
         return p;
       },
       false, OldFormatText(), 0},
      {"empty Header.xml",
       [&](const std::string& p) {
         return StoredArchive(MakeFolder({{"Header.xml", ""}, {"Content.xml", plain}}), p);
       },
       false, "failed", 0},
      {"no Header.xml",
       [&](const std::string& p) {
         return StoredArchive(MakeFolder({{"Content.xml", plain}}), p);
       },
       false, "failed", 0},
      {"hidden beside its path by a killed save",
       [&](const std::string& p) {
         StoredArchive(MakeFolder({{"Header.xml", kHeader}, {"Content.xml", plain}}), p);
         fs::rename(p, fs::path(p).parent_path() /
                           (".tarlen-replaced-" + std::to_string(TestEnv::DeadPid()) + "-1"));
         return p;
       },
       true, "", 2},
      {"no such file", [](const std::string& p) { return p; }, false,
       "Error: The file does not exist. Select another file.", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir + "/" + row.name + ".nodl";
    row.make(path);
    // A marker left by an earlier run goes at once.
    ASSERT_TRUE(RFile::CreateFolderTree(W(loading)));
    ASSERT_TRUE(TestEnv::WriteBytes(loading + "/loading.txt", "Jan 01, 2020 01:00AM"));

    const OpenEnd end = Open(path);
    EXPECT_EQ(end.state, row.opens ? RProcessInterface::kFinished : RProcessInterface::kFailed);
    EXPECT_EQ(N(end.text), row.text == "failed" ? FailedText(path) : row.text);
    EXPECT_FALSE(end.loading);
    EXPECT_TRUE(end.historyEnabled);
    EXPECT_EQ(end.shown, row.opens);
    EXPECT_EQ(editor->uNodeCount, row.nodes);
    EXPECT_FALSE(fs::exists(loading + "/loading.txt"));
    // A listable folder needs no working copy.
    EXPECT_TRUE(!fs::exists(accessible) || fs::is_empty(accessible));
    if (row.opens) {
      EXPECT_EQ(CheckTree(), "");
      EXPECT_EQ(editor->tCreationTime, 1600000000);
      EXPECT_FALSE(editor->IsModified());
      EXPECT_FALSE(fs::exists(CacheOf(path) + "/Video"));
      EXPECT_EQ(N(ReadCachePathFile(W(CacheOf(path)))), path);
    }
    // Only the plain open that succeeds leaves a first timed copy of each
    // part, so that the map survives a crash before its first auto-save.
    const std::vector<std::string> copies =
        row.opens ? std::vector<std::string>{"Content_", "Header_"} : std::vector<std::string>{};
    EXPECT_EQ(TimedCopies(CacheOf(path)), copies);
    editor->ClearDocument(true);
  }
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".tarlen-")) << entry.path();
  }
}

// Text between the nodes of Content.xml is skipped as it is read, however
// long: maps holding hundreds of megabytes of it, compressed in their
// files, open with the heap grown by a few megabytes, not by several bytes
// for every character passed over.
TEST_F(MapOpenJobTest, LongTextBetweenNodesIsNotHeldWhileReading) {
  using ArchiveFixtures::Run;
  constexpr uint64_t kMB = 1 << 20;
  const Run start{"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Content>", 1};
  const Run end{"</Content>\r\n", 1};
  const struct {
    const char* name;
    std::vector<Run> content;
  } rows[] = {
      // Half before the first node (the root's text), half between nodes.
      {"256 MB of blanks",
       {start, {" ", 128 * kMB}, {Node(1, 0)}, {"\r\n\t ", 32 * kMB}, {Node(2, 1)}, end}},
      {"64 MB of characters between two nodes",
       {start, {Node(1, 0)}, {"text & more", 64 * kMB / 11}, {Node(2, 1)}, end}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir + "/" + row.name + ".nodl";
    ArchiveFixtures::WriteCompressedArchive(
        path, {{"Header.xml", {{kHeader}}}, {"Content.xml", row.content}});
    ASSERT_LT(fs::file_size(path), 2 * kMB);

    size_t growth = 0;
    OpenEnd opened;
    {
      const HeapPeak peak;
      opened = Open(path);
      growth = peak.Growth();
    }
    EXPECT_EQ(opened.state, RProcessInterface::kFinished) << N(opened.text);
    EXPECT_EQ(editor->uNodeCount, 2u);
    EXPECT_EQ(Shape(editor), "(())");
    EXPECT_LT(growth, 16 * kMB);
    std::printf("%s: heap grew by %.1f MB\n", row.name, static_cast<double>(growth) / kMB);
    editor->ClearDocument(true);
    fs::remove(path);
    fs::remove_all(loading);
    fs::remove_all(CacheOf(path));
  }
}

// Damaged and minimal maps: each opens (an empty map when no node survives)
// or fails with the open's failure text, and the editor is left usable.
TEST_F(MapOpenJobTest, DamagedMapsOpenEmptyOrFailCleanly) {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  const std::string emptyHeader = decl + "<Header/>";
  const std::string plain = Content(Node(1, 0));
  struct Row {
    const char* name;
    std::map<std::string, std::string> parts;
    bool opens;
    uint32_t nodes;
  };
  const std::vector<Row> rows = {
      {"bare Header and bare Content",
       {{"Header.xml", emptyHeader}, {"Content.xml", decl + "<Content/>"}}, false, 0},
      {"bare Header", {{"Header.xml", emptyHeader}, {"Content.xml", plain}}, true, 1},
      {"no Content.xml", {{"Header.xml", kHeader}}, false, 0},
      {"zero-byte Content.xml", {{"Header.xml", kHeader}, {"Content.xml", ""}}, false, 0},
      {"Content.xml not XML", {{"Header.xml", kHeader}, {"Content.xml", "<Content><"}}, false, 0},
      {"root not Header", {{"Header.xml", decl + "<Content/>"}, {"Content.xml", plain}}, false, 0},
      {"Header.xml not XML", {{"Header.xml", "Header"}, {"Content.xml", plain}}, false, 0},
      {"node without attributes",
       {{"Header.xml", kHeader}, {"Content.xml", Content("<VevoMapNode/>\n")}}, true, 0},
      {"node with only its type",
       {{"Header.xml", kHeader}, {"Content.xml", Content("<VevoMapNode ctControlType=\"28\"/>\n")}},
       true, 0},
      {"node with only its type beside a node",
       {{"Header.xml", kHeader},
        {"Content.xml", Content("<VevoMapNode ctControlType=\"28\"/>\n" + Node(1, 0))}},
       true, 1},
      {"unknown element in Content",
       {{"Header.xml", kHeader}, {"Content.xml", Content("<Other/>\n")}}, true, 0},
      {"default node and line without attributes",
       {{"Header.xml",
         decl + "<Header><VevoMapNode NodeType=\"Default\"/>"
                "<VevoMapConnection ConnectionType=\"Default\"/>"
                "<LineColorPresets><Preset/></LineColorPresets></Header>"},
        {"Content.xml", plain}},
       true, 1},
      {"default node of another type",
       {{"Header.xml",
         decl + "<Header><VevoMapNode NodeType=\"Default\" ctControlType=\"39\"/>"
                "<VevoMapConnection ConnectionType=\"Default\" ctControlType=\"28\"/></Header>"},
        {"Content.xml", plain}},
       true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = StoredArchive(MakeFolder(row.parts), dir + "/" + row.name + ".nodl");
    const OpenEnd end = Open(path);
    EXPECT_EQ(end.state, row.opens ? RProcessInterface::kFinished : RProcessInterface::kFailed);
    EXPECT_EQ(N(end.text), row.opens ? "" : FailedText(path));
    EXPECT_FALSE(end.loading);
    EXPECT_TRUE(end.historyEnabled);
    EXPECT_EQ(end.shown, row.opens);
    EXPECT_EQ(editor->uNodeCount, row.nodes);
    if (row.opens) {
      EXPECT_EQ(CheckTree(), "");
    }
    editor->ClearDocument(true);
  }
}

// Archives the 7-Zip program makes from a map folder, stored or
// compressed, open as ours do, with their pictures and sounds.
TEST_F(MapOpenJobTest, ArchivesOfThe7ZipProgramOpenWithTheirMedia) {
  const std::string program = SevenZipProgram();
  struct Row {
    const char* name;
    std::vector<std::string> switches;  // empty: the program's own archive call
  };
  const std::vector<Row> rows = {
      {"ours, stored", {}},
      {"7zz, stored", {"-mx0"}},
      {"7zz, compressed", {"-mx5"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = MapWithMedia();
    const std::string path = dir + "/" + row.name + ".nodl";
    if (row.switches.empty()) {
      StoredArchive(folder, path);
    } else {
      if (program.empty()) GTEST_SKIP() << "no 7zz program installed";
      std::vector<std::string> args = {program, "a"};
      args.insert(args.end(), row.switches.begin(), row.switches.end());
      args.insert(args.end(), {path, "Header.xml", "Content.xml", "Images", "Audio"});
      ASSERT_TRUE(RunProgram(args, folder));
    }
    const OpenEnd end = Open(path);
    ASSERT_EQ(end.state, RProcessInterface::kFinished) << N(end.text);
    const std::vector<RGUIImageView*> views = Contents<RGUIImageView>();
    ASSERT_EQ(views.size(), 1u);
    const std::string cached = CacheOf(path) + "/Images/pic.png";
    EXPECT_EQ(N(views[0]->GetImagePath()), cached);
    EXPECT_EQ(TestEnv::ReadBytes(cached), Picture());
    EXPECT_TRUE(views[0]->IsImageReady());
    EXPECT_FALSE(views[0]->HasFailed());
    // The sounds became the map's: in its cache folder, the engine's sound
    // folder.
    EXPECT_EQ(TestEnv::ReadBytes(CacheOf(path) + "/Audio/tone.wav"), Wav());
    EXPECT_FALSE(fs::exists(loading + "/Audio"));
    const std::vector<RGUIAudioPlayer*> players = Contents<RGUIAudioPlayer>();
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(N(players[0]->GetAudioFile()), CacheOf(path) + "/Audio/tone.wav");
    editor->ClearDocument(true);
  }
}

// Damaged and hostile files: each gives its text, leaves the editor with
// its flags cleared (a failure through the close command), and changes
// nothing outside the loading folder, the working-copy folder and the
// map's cache folder.
TEST_F(MapOpenJobTest, DamagedAndHostileFilesChangeNothingOutsideTheirFolders) {
  const std::string outside = TestEnv::MakeTempDir("outside");
  const std::string secretPng = ImageFixtures::WriteFile(outside, "secret.png", Picture());
  ASSERT_TRUE(TestEnv::WriteBytes(outside + "/secret.wav", "RIFF secret"));
  const std::string plain = Content(Node(1, 0));
  const std::string absolute = TestEnv::Home() + "/x";
  std::string chain;
  // Past the depth bound: the rest of the chain starts a second top-level node.
  constexpr uint64_t kChain = RGUIVevoMapEditor::kMaxLoadedDepth + 5;
  for (uint64_t i = 1; i <= kChain; ++i) chain += Node(i, i - 1);

  struct Row {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::string text;  // "failed": the extraction failure; "": it opens
    uint32_t nodes = 0;
  };
  auto raw = [](std::vector<RawEntry> entries) {
    return [entries](const std::string& p) { WriteRawArchive(p, entries); };
  };
  auto stored = [](std::map<std::string, std::string> entries) {
    return [entries](const std::string& p) { StoredArchive(MakeFolder(entries), p); };
  };
  const std::vector<Row> rows = {
      {"an archive cut at half",
       [&](const std::string& p) {
         StoredArchive(MakeFolder({{"Header.xml", kHeader},
                                   {"Content.xml", plain},
                                   {"Images/pic.png", Picture()}}),
                       p);
         fs::resize_file(p, fs::file_size(p) / 2);
       },
       "failed"},
      {"zero bytes", [](const std::string& p) { TestEnv::WriteBytes(p, ""); }, OldFormatText()},
      {"an entry climbing out",
       raw({{"Header.xml", kHeader}, {"Content.xml", plain}, {"../x", "evil"}}), "failed"},
      {"an absolute entry",
       raw({{"Header.xml", kHeader}, {"Content.xml", plain}, {absolute, "evil"}}), "failed"},
      {"an entry through a link",
       raw({{"Header.xml", kHeader},
            {"Content.xml", plain},
            {"Images", "", AE_IFLNK, outside},
            {"Images/evil.png", "evil"}}),
       "failed"},
      {"Header.xml as a folder",
       raw({{"Header.xml", "", AE_IFDIR}, {"Header.xml/a", kHeader}, {"Content.xml", plain}}),
       "failed"},
      {"Images as a file",
       raw({{"Header.xml", kHeader}, {"Content.xml", plain}, {"Images", "not a folder"}}),
       "failed"},
      {"a declared size beyond the free space",
       [](const std::string& p) {
         TestEnv::WriteBytes(p, ArchiveFixtures::HandMadeArchive("Header.xml", kHeader, uint64_t{1} << 50));
       },
       "failed"},
      {"malformed Header.xml",
       stored({{"Header.xml", "<Header><VevoMapNode></Header>"}, {"Content.xml", plain}}),
       "failed"},
      {"malformed Content.xml",
       stored({{"Header.xml", kHeader},
               {"Content.xml", Content(Node(1, 0) + "<VevoMapNode ctControlType=\"28\">")}}),
       "failed"},
      {"a Content with cycles",
       stored({{"Header.xml", kHeader},
               {"Content.xml", Content(Node(1, 3) + Node(2, 1) + Node(3, 2) + Node(4, 4))}}),
       "", 4},
      {"a chain past the depth bound",
       stored({{"Header.xml", kHeader}, {"Content.xml", Content(chain)}}), "", kChain},
      {"an image whose source lies outside the data folder",
       stored({{"Header.xml", kHeader},
               {"Content.xml",
                Content(ImageNode(1, "___APPFOLDER_PLACEHOLDER___/gone/secret.png", secretPng))}}),
       "", 1},
      {"audio whose source lies outside the data folder",
       stored({{"Header.xml", kHeader},
               {"Content.xml", Content(AudioNode(1, "secret.wav", outside + "/secret.wav"))}}),
       "", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir + "/" + row.name + ".nodl";
    row.make(path);
    const std::string cache = CacheOf(path);
    // The settings file is written at the first use of the skin, which an
    // audio player is the first to ask for here.
    const std::vector<std::string> allowed = {loading, accessible, cache, data + "/AppSettings"};
    const auto before = HomeListing(allowed);

    const OpenEnd end = Open(path);
    const bool opens = row.text.empty();
    EXPECT_EQ(end.state, opens ? RProcessInterface::kFinished : RProcessInterface::kFailed);
    EXPECT_EQ(N(end.text), row.text == "failed" ? FailedText(path) : row.text);
    EXPECT_FALSE(end.loading);
    EXPECT_TRUE(end.historyEnabled);
    // A failure closes the map through 3060: the editor leaves its screen.
    EXPECT_EQ(end.shown, opens);
    EXPECT_EQ(editor->uNodeCount, row.nodes);
    if (opens) {
      EXPECT_EQ(CheckTree(), "");
    }
    EXPECT_EQ(ListingChanges(before, HomeListing(allowed)), "");
    EXPECT_FALSE(fs::exists(cache + "/Images/secret.png"));
    EXPECT_FALSE(fs::exists(cache + "/Audio/secret.wav"));
    EXPECT_EQ(TestEnv::ReadBytes(outside + "/secret.wav"), "RIFF secret");
    editor->ClearDocument(true);
    RunJobs();
  }
  EXPECT_EQ(fs::directory_entry(outside).exists(), true);
  EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 2);
}

// A map in a folder this user may not list is read from a copy in
// ".TEMP/7ZipAccessible", named by the MD5 of its path; failures then name
// the copy, and a file that cannot be copied gives the permission text.
TEST_F(MapOpenJobTest, AMapInAnUnlistableFolderOpensFromAWorkingCopy) {
  if (geteuid() == 0)
    GTEST_SKIP() << "runs as root, where folder permissions do not bind: an unlistable folder "
                    "cannot be made";
  struct Row {
    const char* name;
    bool good, readable;
    std::string text;  // "failed": the extraction failure naming the copy
  };
  const Row rows[] = {
      {"a map", true, true, ""},
      {"a damaged map", false, true, "failed"},
      {"an unreadable map", true, false,
       "No more permissions to:Locked.nodl Please open using the top-right menu for opening "
       "maps."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = TestEnv::MakeTempDir("locked");
    const std::string path = folder + "/Locked.nodl";
    if (row.good)
      StoredArchive(MapWithMedia(), path);
    else
      ASSERT_TRUE(TestEnv::WriteBytes(path, std::string("7z\xBC\xAF\x27\x1C", 6) + "cut"));
    if (!row.readable) {
      ASSERT_EQ(chmod(path.c_str(), 0200), 0);
    }
    ASSERT_EQ(chmod(folder.c_str(), 0300), 0);  // entered, never listed
    const std::string copy = accessible + "/" + N(RStringUtils::MD5Hex(W(path))) + ".nodl";

    const OpenEnd end = Open(path);
    chmod(folder.c_str(), 0700);
    EXPECT_EQ(end.state, row.text.empty() ? RProcessInterface::kFinished
                                          : RProcessInterface::kFailed);
    EXPECT_EQ(N(end.text), row.text == "failed" ? FailedText(copy) : row.text);
    EXPECT_FALSE(end.loading);
    EXPECT_EQ(fs::exists(copy), row.readable);
    if (row.text.empty()) {
      EXPECT_EQ(TestEnv::ReadBytes(copy), TestEnv::ReadBytes(path));
      // The editor keeps the map's own path: its pictures are in that
      // path's cache folder, where the map's views look for them.
      const std::vector<RGUIImageView*> views = Contents<RGUIImageView>();
      ASSERT_EQ(views.size(), 1u);
      EXPECT_EQ(N(views[0]->GetImagePath()), CacheOf(path) + "/Images/pic.png");
      EXPECT_TRUE(views[0]->IsImageReady());
    }
    editor->ClearDocument(true);
    fs::remove(copy);
  }
}

// Reopening from a cache folder: the newest readable timed copies, the
// folder renamed to its map's name first, the marker kept on failure.
TEST_F(MapOpenJobTest, ACacheFolderIsRestoredFromItsNewestReadableCopies) {
  const std::string older = "<Header tCreationTime=\"11\" tModificationTime=\"12\"/>";
  const std::string newer = "<Header tCreationTime=\"21\" tModificationTime=\"22\"/>";
  const std::string two = Content(Node(1, 0) + Node(2, 1));
  const std::string three = Content(Node(1, 0) + Node(2, 1) + Node(3, 1));
  struct Row {
    const char* name;
    std::map<std::string, std::string> files;
    bool renamed;  // the folder carries another name than its map's
    bool opens;
    int64_t created, modified;
    uint32_t nodes;
  };
  const std::vector<Row> rows = {
      {"newer then older timed copy",
       {{"path.txt", ""}, {"Header_1700000100.xml", older}, {"Header_1700000200.xml", newer},
        {"Content_1700000100.xml", two}, {"Content_1700000200.xml", three}},
       false, true, 21, 22, 3},
      {"the newer copies unreadable",
       {{"path.txt", ""}, {"Header_1700000100.xml", older}, {"Header_1700000200.xml", "<Head"},
        {"Content_1700000100.xml", two}, {"Content_1700000200.xml", "<Content><VevoMapNode"}},
       false, true, 11, 12, 2},
      {"plain parts without timed copies",
       {{"path.txt", ""}, {"Header.xml", newer}, {"Content.xml", two}}, false, true, 21, 22, 2},
      {"renamed cache folder",
       {{"path.txt", ""}, {"Header_1700000100.xml", older}, {"Content_1700000100.xml", two},
        {"Audio/tone.wav", Wav()}},
       true, true, 11, 12, 2},
      {"a path.txt with a line end and blanks",
       {{"path.txt", "\r\n "}, {"Header.xml", newer}, {"Content.xml", two}}, false, true, 21, 22,
       2},
      {"no path.txt", {{"Header.xml", newer}, {"Content.xml", two}}, false, false, 0, 0, 0},
      {"no readable header",
       {{"path.txt", ""}, {"Header_1700000100.xml", ""}, {"Content.xml", two}}, false, false, 0,
       0, 0},
  };
  int count = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string map = dir + "/Restored " + std::to_string(++count) + ".nodl";
    const std::string cache = CacheOf(map);
    const std::string folder = row.renamed ? data + "/.TEMP/0123456789ABCDEF0123456789ABCDEF_nodl"
                                           : cache;
    for (const auto& [name, bytes] : row.files) {
      fs::create_directories(fs::path(folder + "/" + name).parent_path());
      // path.txt: the map's path, then what the row adds.
      const std::string text = name == "path.txt" ? map + bytes : bytes;
      ASSERT_TRUE(TestEnv::WriteBytes(folder + "/" + name, text));
    }

    const OpenEnd end = Open(folder, true);
    EXPECT_EQ(end.state, row.opens ? RProcessInterface::kFinished : RProcessInterface::kFailed);
    EXPECT_EQ(N(end.text), row.opens ? "" : "Error: Could not find cached data.");
    EXPECT_FALSE(end.loading);
    EXPECT_TRUE(end.historyEnabled);
    EXPECT_EQ(editor->uNodeCount, row.nodes);
    // The marker stays until a reopen succeeds.
    EXPECT_EQ(fs::exists(loading + "/loading.txt"), !row.opens);
    if (row.opens) {
      EXPECT_EQ(CheckTree(), "");
      EXPECT_EQ(editor->tCreationTime, row.created);
      EXPECT_EQ(editor->tModificationTime, row.modified);
      EXPECT_TRUE(editor->IsModified());
      EXPECT_TRUE(editor->IsAutoSavePending());
      // Blanks around the stored path would name another file and another
      // cache folder.
      EXPECT_EQ(N(editor->GetDocumentPath()), map);
      EXPECT_EQ(N(editor->GetCacheFolder()), cache);
    }
    if (row.renamed) {
      EXPECT_FALSE(fs::exists(folder));
      EXPECT_TRUE(fs::exists(cache + "/path.txt"));
      // The sounds moved with the folder and are the engine's there.
      EXPECT_EQ(TestEnv::ReadBytes(cache + "/Audio/tone.wav"), Wav());
      EXPECT_EQ(N(NormalizeSoundName(u"probe.wav")), cache + "/Audio/probe.wav");
    }
    editor->SetModified(false);
    editor->ClearDocument(true);
    fs::remove_all(folder);
    fs::remove_all(cache);
  }
}

// A job thread may finish before its opener's next statement: the path the
// job reads (for the cache folder) and the trimmed one a reopen sets must
// not be overwritten afterwards.
TEST_F(MapOpenJobTest, AJobThatEndsAtOnceKeepsThePathItRead) {
  RBackgroundTasks::SetStarter([](RProcessRequest& request) {
    RProcessInterface record;
    request.procedure(record.GetKey(), request.argument);
    return true;
  });
  const std::string two = Content(Node(1, 0) + Node(2, 1));
  const std::string header = "<Header tCreationTime=\"21\" tModificationTime=\"22\"/>";

  const std::string map = dir + "/At once.nodl";
  const std::string cache = CacheOf(map);
  fs::create_directories(cache);
  ASSERT_TRUE(TestEnv::WriteBytes(cache + "/path.txt", map + "\r\n "));
  ASSERT_TRUE(TestEnv::WriteBytes(cache + "/Header.xml", header));
  ASSERT_TRUE(TestEnv::WriteBytes(cache + "/Content.xml", two));
  editor->ShowEditor(0, 0, 0, nullptr);
  editor->OpenFromCache(W(cache));
  Deliver();
  EXPECT_EQ(editor->uNodeCount, 2u);
  EXPECT_EQ(N(editor->GetDocumentPath()), map);
  editor->SetModified(false);
  editor->ClearDocument(true);

  // A plain open writes its first timed copy into the cache folder of the
  // path it opens.
  StoredArchive(MakeFolder({{"Header.xml", header}, {"Content.xml", two}}), map);
  editor->OpenFile(W(map), true);
  Deliver();
  EXPECT_EQ(editor->uNodeCount, 2u);
  bool timed = false;
  for (const auto& entry : fs::directory_iterator(cache)) {
    timed = timed || entry.path().filename().string().rfind("Content_", 0) == 0;
  }
  EXPECT_TRUE(timed);
  editor->SetModified(false);
  editor->ClearDocument(true);
}

// Marks the frame damage seen at each stage of an open: whether a content
// element asked for a frame since the one before, and whether the map's
// hand-over did.
struct StageMarks {
  int elements = 0;
  int markedElements = 0;
  bool handOverMarked = false;
};
StageMarks g_stageMarks;

void NoteStageMarks(OpenJobStage stage) {
  constexpr int64_t kLater = int64_t{1} << 40;  // every request is due
  const bool marked = RFrameDamage::Take(kLater);
  if (stage == OpenJobStage::kContentElement) {
    if (marked && g_stageMarks.elements > 0) ++g_stageMarks.markedElements;
    ++g_stageMarks.elements;
  } else if (stage == OpenJobStage::kBeforeAutoSave) {
    g_stageMarks.handOverMarked = marked;
  }
}

// The nodes a read makes ask for no frame while their editor loads (it draws
// none of them, and each frame would draw the whole screen again and hold
// the lock the read takes node by node); their hand-over asks for the map's
// first frame.
TEST_F(MapOpenJobTest, NodesBeingReadAskForNoFrameTheirHandOverDoes) {
  const std::string map = dir + "/Quiet.nodl";
  StoredArchive(MakeFolder({{"Header.xml", kHeader},
                            {"Content.xml", Content(Node(1, 0) + Node(2, 1) + Node(3, 1) +
                                                    Node(4, 2) + Node(5, 0))}}),
                map);
  g_stageMarks = {};
  SetOpenJobStageHook(&NoteStageMarks);
  const OpenEnd end = Open(map);
  SetOpenJobStageHook(nullptr);
  EXPECT_EQ(end.state, RProcessInterface::kFinished) << N(end.text);
  EXPECT_EQ(editor->uNodeCount, 5u);
  EXPECT_EQ(g_stageMarks.elements, 5);
  EXPECT_EQ(g_stageMarks.markedElements, 0);
  EXPECT_TRUE(g_stageMarks.handOverMarked);
  editor->SetModified(false);
  editor->ClearDocument(true);
}

// The first timed copy after an open holds what the Content writer gives
// for the opened map: a file read without a repair is taken over as it is
// (it is those very bytes), a repaired one is written anew.
TEST_F(MapOpenJobTest, TheFirstTimedCopyHoldsTheOpenedMapsContent) {
  RGUIVevoMapNode* first = AddTop();
  first->SetTitleText(u"First", nullptr);
  AddSub(AddSub(first))->SetTitleText(u"Deep", nullptr);
  AddSub(first);
  AddTop();
  // Written before and after the canvas took its drawing order: the same
  // map, its nodes in another order. Its titles were never laid out: their
  // wrappers are written 0 x 0 and take their size from the first layout.
  const std::string written = dir + "/written.xml";
  ASSERT_TRUE(WriteMapContent(editor, W(written), nullptr));
  const std::string otherOrder = TestEnv::ReadBytes(written);
  editor->OrderCanvasChildren();
  ASSERT_TRUE(WriteMapContent(editor, W(written), nullptr));
  const std::string fresh = TestEnv::ReadBytes(written);
  ASSERT_NE(otherOrder, fresh);
  editor->SetModified(false);
  editor->ClearDocument(true);

  // Opens the content and then the map's cache folder: the first timed
  // copy, what the writer gives for the opened map and for the map
  // restored from that copy.
  struct Opened {
    std::string timed, written, restored;
  };
  int opened = 0;
  auto open = [&](const std::string& content) {
    Opened out;
    const std::string map = dir + "/Opened " + std::to_string(++opened) + ".nodl";
    StoredArchive(MakeFolder({{"Header.xml", kHeader}, {"Content.xml", content}}), map);
    const OpenEnd end = Open(map);
    EXPECT_EQ(end.state, RProcessInterface::kFinished) << N(end.text);
    for (const auto& entry : fs::directory_iterator(CacheOf(map))) {
      if (entry.path().filename().string().starts_with("Content_"))
        out.timed = TestEnv::ReadBytes(entry.path().string());
    }
    const std::string again = dir + "/again.xml";
    EXPECT_TRUE(WriteMapContent(editor, W(again), nullptr));
    out.written = TestEnv::ReadBytes(again);
    editor->SetModified(false);
    editor->ClearDocument(false);
    const OpenEnd restored = Open(CacheOf(map), true);
    EXPECT_EQ(restored.state, RProcessInterface::kFinished) << N(restored.text);
    EXPECT_TRUE(WriteMapContent(editor, W(again), nullptr));
    out.restored = TestEnv::ReadBytes(again);
    editor->SetModified(false);
    editor->ClearDocument(true);
    return out;
  };
  // A map as the program writes it after an open; and with its first
  // wrapper stored 10 x 5, which the reader grows.
  const std::string resaved = open(fresh).written;
  std::string small = resaved;
  const size_t wrapper = small.find("<VevoMapNodeChild ");
  ASSERT_NE(wrapper, std::string::npos);
  const size_t close = small.find('>', wrapper);
  std::string tag = small.substr(wrapper, close - wrapper);
  for (const auto& [key, value] : {std::pair{"iWidth=\"", "10"}, {"iHeight=\"", "5"}}) {
    const size_t at = tag.find(key) + std::string(key).size();
    tag.replace(at, tag.find('"', at) - at, value);
  }
  small.replace(wrapper, close - wrapper, tag);

  struct Case {
    const char* name;
    std::string content;
    bool copied;  // the timed copy holds the file's bytes
  };
  const Case cases[] = {
      {"written after an open", resaved, true},
      {"never laid out", fresh, true},
      {"a 10 x 5 wrapper", small, false},
      {"nodes in another order", otherOrder, false},
      {"repeated identity", Content(Node(1, 0) + Node(1, 0) + Node(2, 1)), false},
      {"parent missing", Content(Node(1, 0) + Node(2, 7)), false},
      {"repeated index", Content(Node(1, 0) + Node(2, 1) + Node(3, 1)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Opened result = open(c.content);
    EXPECT_EQ(result.restored, result.written);
    EXPECT_EQ(result.timed == c.content, c.copied);
    // Written, the copy is what the writer gives; a map in the writer's
    // form is its own copy.
    if (!c.copied || c.content == result.written) {
      EXPECT_EQ(result.timed, result.written);
    }
  }
}

// A map the save job wrote opens again in a second editor with its whole
// tree: the container and both parts make the round trip.
TEST_F(MapOpenJobTest, ASavedMapOpensAgainInASecondEditor) {
  RGUIVevoMapNode* first = AddTop();
  RGUIVevoMapNode* branch = AddSub(first);
  AddSub(branch);
  AddSub(branch);
  AddSub(first);
  AddSub(AddTop());
  ASSERT_EQ(editor->uNodeCount, 7u);
  const std::string shape = Shape(editor);
  const std::string map = dir + "/Round trip.nodl";
  editor->SetDocumentPath(W(map));
  editor->SetModified(true);
  ASSERT_TRUE(editor->StartSave(W(map), false, 0, 0));
  const auto saved = RunJobs();
  ASSERT_EQ(saved.first, RProcessInterface::kFinished) << N(saved.second);
  ASSERT_TRUE(fs::is_regular_file(map));

  auto* second = new RGUIVevoMapEditor(nullptr, false, true);
  root->AddChild(second);
  second->ShowEditor(0, 0, 0, nullptr);
  second->OpenFile(W(map), true);
  const auto opened = RunJobs();
  EXPECT_EQ(opened.first, RProcessInterface::kFinished) << N(opened.second);
  EXPECT_FALSE(second->IsLoading());
  EXPECT_EQ(second->uNodeCount, 7u);
  EXPECT_EQ(Shape(second), shape);
  EXPECT_EQ(N(second->GetDocumentPath()), map);
  EXPECT_FALSE(second->IsModified());
}

// A job whose editor is gone before it runs frees its record and touches
// neither the job state nor any file.
TEST_F(MapOpenJobTest, AJobWhoseEditorIsGoneDoesNothing) {
  const std::string map = StoredArchive(
      MakeFolder({{"Header.xml", kHeader}, {"Content.xml", Content(Node(1, 0))}}),
      dir + "/Gone.nodl");
  const std::string cache = TestEnv::MakeTempDir("gonecache");
  ASSERT_TRUE(TestEnv::WriteBytes(cache + "/path.txt", map));
  auto* gone = new RGUIVevoMapEditor(nullptr, false, true);
  delete gone;
  using Task = void (*)(RProcessInterface::Key, OpenMapArgs*);
  const std::pair<const char*, Task> rows[] = {
      {"open", &OpenMapTask},
      {"reopen", &OpenCachedMapTask},
  };
  for (const auto& [name, task] : rows) {
    SCOPED_TRACE(name);
    const auto before = HomeListing({});
    RProcessInterface record;
    task(record.GetKey(), new OpenMapArgs{W(name == std::string("open") ? map : cache), gone, 1});
    EXPECT_EQ(RProcessInterface::GetState(record.GetKey()), RProcessInterface::kRunning);
    EXPECT_EQ(ListingChanges(before, HomeListing({})), "");
  }
}
