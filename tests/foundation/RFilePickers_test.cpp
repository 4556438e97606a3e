// The file pickers: requests handed to the picker service, the save rules
// applied to each answer (required root, extension, a file that cannot be
// written), the remembered folders, cancels, a fake zenity on PATH end to
// end, the in-app browser launchers and showing a file in the file manager.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RFilePickerHooks.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "platform/PlatformFilePicker.h"
#include "platform/PlatformScriptedPicker.h"
#include "platform/PlatformShell.h"
#include "support/FakeDesktop.h"
#include "support/TestEnv.h"

namespace {

using FakeDesktop::ScopedEnv;

// One message posted to a receiver. The defaulted comparison lets a test compare the whole list at
// once, which checks count and order along with the contents.
struct Post {
  RInput* target;
  int id;
  std::u16string path;
  bool operator==(const Post&) const = default;
};

// Guards the four recordings below, so that a hook called on a picker worker thread cannot change
// them while the test reads.
std::mutex g_mutex;
std::vector<Post> g_posts;
std::vector<std::u16string> g_alerts;
// Serial numbers by receiver address. An address that is missing here counts as unregistered, and
// a changed number stands for a new receiver at the same address.
std::map<const void*, uint64_t> g_serials;
std::vector<std::vector<std::u16string>> g_browsers;

// Stand-ins for two receivers: only their addresses matter here.
int g_receiverA = 0;
int g_receiverB = 0;
// An int lies behind each of these pointers, so they may be compared and looked up but never
// dereferenced as an RInput.
RInput* const kTarget = reinterpret_cast<RInput*>(&g_receiverA);
RInput* const kOther = reinterpret_cast<RInput*>(&g_receiverB);

std::u16string U(const std::string& s) { return RStringUtils::ToUTF16(s); }
std::string N(const std::u16string& s) { return RStringUtils::ToUTF8(s); }

// Replaces everything around the pickers: receivers, alerts and the desktop picker. Tests queue
// answers in the scripted picker, call RFile, then look at the requests it got, the posts, the
// alerts and the remembered folders.
class RFilePickersTest : public testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      g_posts.clear();
      g_alerts.clear();
      g_browsers.clear();
      g_serials = {{kTarget, 11}, {kOther, 12}};
    }
    // Starting from a reset and setting just the serial hook leaves the browser hook empty, which
    // the browser launcher test relies on for its first check.
    RFilePickerHooks::Reset();
    RFilePickerHooks::Table hooks;
    hooks.receiverSerial = [](const void* receiver) -> uint64_t {
      std::lock_guard<std::mutex> lock(g_mutex);
      const auto it = g_serials.find(receiver);
      // 0 stands for an unknown receiver, so the serials handed out in these tests begin above it.
      return it == g_serials.end() ? 0 : it->second;
    };
    RFilePickerHooks::Install(hooks);
    RReceiverHooks::Table receivers;
    receivers.isRegistered = [](const void* receiver) {
      std::lock_guard<std::mutex> lock(g_mutex);
      return g_serials.count(receiver) > 0;
    };
    receivers.postMessageStr = [](RInput* target, int32_t id, const std::u16string& path) {
      std::lock_guard<std::mutex> lock(g_mutex);
      g_posts.push_back({target, id, path});
    };
    receivers.queueAlert = [](const std::u16string& text) {
      std::lock_guard<std::mutex> lock(g_mutex);
      g_alerts.push_back(text);
    };
    RReceiverHooks::Install(receivers);
    scripted = std::make_shared<Platform::ScriptedPicker>();
    // The scripted picker becomes the sole desktop backend and the app's own picker is taken away.
    // Once a test withdraws the scripted one, nothing is left that could answer.
    Platform::FilePickerService::SetDesktopBackends({scripted});
    Platform::FilePickerService::SetOwnPicker(nullptr);
    // The tests write remembered folders into the settings, and several of them expect to start
    // with none, so these three groups are emptied first.
    for (const char16_t* group : {u"Generic", u"CommonFolders", u"SaveAs"}) {
      RSettings::RemoveGroup(u"Folders", group);
    }
    dir = U(TestEnv::MakeTempDir("pick"));
  }
  void TearDown() override {
    // Workers must finish before the hooks are taken away, or a late answer would reach the next
    // test's recordings or find no hook.
    EXPECT_TRUE(Platform::FilePickerService::WaitForWorkers(TestEnv::kWaitLimitMs));
    Platform::FilePickerService::SetDesktopBackends({});
    RFilePickerHooks::Reset();
    RReceiverHooks::Install({});
  }
  // Returns a copy made under the lock, so the caller can compare it without holding the mutex.
  static std::vector<Post> Posts() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_posts;
  }
  static std::vector<std::u16string> Alerts() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_alerts;
  }
  // An empty text means that nothing is remembered under this key.
  static std::u16string Remembered(const char16_t* group, const char16_t* key) {
    return RSettings::GetString(u"Folders", group, key, u"");
  }

  std::shared_ptr<Platform::ScriptedPicker> scripted;
  std::u16string dir;
};

// A filter text is a chain of label and pattern-list pairs split by '|'. Blank entries in a
// pattern list are dropped: "A|*.a; ;*.b;" yields one type with two patterns.
TEST_F(RFilePickersTest, FilterTextsBecomeFileTypes) {
  struct Row {
    const char16_t* filters;
    size_t types;
    std::vector<std::u16string> firstPatterns;
  };
  const Row rows[] = {
      {u"", 0, {}},
      {u"Map Files|*.mm;*.opml;*.nodl", 1, {u"*.mm", u"*.opml", u"*.nodl"}},
      {u"PDF Files|*.pdf|Stray", 1, {u"*.pdf"}},  // a stray label makes no type
      {u"A|*.a|B|*.b", 2, {u"*.a"}},
      {u"A|*.a; ;*.b;", 1, {u"*.a", u"*.b"}},
  };
  for (const Row& r : rows) {
    const auto types = RFile::ParseFileFilters(r.filters);
    ASSERT_EQ(types.size(), r.types) << N(r.filters);
    if (r.types > 0) {
      EXPECT_EQ(types[0].second, r.firstPatterns) << N(r.filters);
    }
  }
  // The three-part filter reaches the picker as one type.
  scripted->Script("");
  // The empty answer scripted above is a cancel, yet the call returns true: the result says that a
  // picker was started, not that a file was chosen.
  ASSERT_TRUE(RFile::PickFile(1, kTarget, u"PDF Files|*.pdf|Stray", dir));
  ASSERT_EQ(scripted->Requests().size(), 1u);
  const Platform::FilePickRequest request = scripted->Requests()[0];
  EXPECT_FALSE(request.save);
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].label, "PDF Files");
  EXPECT_EQ(request.filters[0].patterns, std::vector<std::string>{"*.pdf"});
  EXPECT_EQ(request.folder, N(dir));
}

// A trailing separator on the root makes no difference and backslashes count as slashes, but case
// matters. A root is not inside itself, and an empty root contains nothing.
TEST_F(RFilePickersTest, APathIsInsideARootOnlyWhenASeparatorFollowsIt) {
  struct Row {
    const char16_t* path;
    const char16_t* root;
    bool inside;
  };
  const Row rows[] = {
      {u"/a/b/c.pdf", u"/a/b", true},   {u"/a/bc/x.pdf", u"/a/b", false},
      {u"/a/bc", u"/a/b", false},       {u"/a/b", u"/a/b", false},
      {u"/a/b/x", u"/a/b/", true},      {u"\\a\\b\\x", u"/a/b", true},
      {u"/x/y", u"/", true},            {u"/a/B/x", u"/a/b", false},
      {u"/a/b/x", u"", false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(RFile::IsInsideFolder(r.path, r.root), r.inside) << N(r.path) << " in " << N(r.root);
  }
}

// The text after the last dot must equal a pattern's extension as a whole. Empty filters accept
// any of the tested names, even one without an extension.
TEST_F(RFilePickersTest, TheExtensionMustEqualAPatterns) {
  struct Row {
    const char16_t* path;
    const char16_t* filters;
    bool accepted;
  };
  const Row rows[] = {
      {u"/d/x.pdf", u"PDF|*.pdf", true},
      {u"/d/x.p", u"PDF|*.pdf", false},   // a substring of the filter is no match
      {u"/d/x.df", u"PDF|*.pdf", false},
      {u"/d/Report.PDF", u"PDF|*.pdf", false},  // case-sensitive
      {u"/d/x", u"PDF|*.pdf", false},
      {u"/d/.pdf", u"PDF|*.pdf", false},  // a hidden name, no extension
      {u"/d/x.opml", u"Map Files|*.mm;*.opml;*.nodl", true},
      {u"/d/x.abc", u"All|*.*", true},
      {u"/d/x.anything", u"", true},
      {u"/d/x", u"", true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(RFile::ExtensionMatchesFilters(r.path, r.filters), r.accepted) << N(r.path);
  }
}

TEST_F(RFilePickersTest, ASaveOutsideTheRootIsRefusedAndAskedAgain) {
  const std::u16string root = dir + u"/Cloud/b";
  const std::u16string inside = root + u"/maps/Plan.pdf";
  // Three answers for one save: the first two are refused and reopen the picker, the third is
  // accepted. The scripted picker answers within the call, so all three requests are there when it
  // returns.
  scripted->Script("/elsewhere/Plan.pdf");
  scripted->Script(N(dir) + "/Cloud/bc/Plan.pdf");  // beside the root, not in it
  scripted->Script(N(inside));
  // A remembered folder is planted so that the request below can show it is passed over when a
  // root is required.
  RSettings::SetString(u"Folders", u"SaveAs", u"SavePDF", u"/remembered");
  ASSERT_TRUE(RFile::PickSaveAsFile(7, 8, kTarget, u"SavePDF", root + u"/maps", u"Plan.pdf", root,
                                    u"PDF Files|*.pdf"));
  const std::vector<Platform::FilePickRequest> requests = scripted->Requests();
  ASSERT_EQ(requests.size(), 3u);
  // A required root starts in the default folder, not the remembered one.
  EXPECT_EQ(requests[0].folder, N(root) + "/maps");
  EXPECT_EQ(requests[0].name, "Plan.pdf");
  EXPECT_TRUE(requests[0].save);
  // Shown again as it was: in the default folder, with the default name.
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(requests[i].folder, N(root) + "/maps");
    EXPECT_EQ(requests[i].name, "Plan.pdf");
  }
  const std::u16string alert = u"Invalid folder\n\nMust be inside " + root +
                               u"\n\nCopy to the local list if you want to save it on this device.";
  // One alert for each refused answer, none for the accepted one.
  EXPECT_EQ(Alerts(), (std::vector<std::u16string>{alert, alert}));
  // The first of the two ids passed, 7, arrives with the file; 8 is not posted.
  EXPECT_EQ(Posts(), (std::vector<Post>{{kTarget, 7, inside}}));
  // The accepted file's folder replaces "/remembered", even though that value was not used as the
  // starting point.
  EXPECT_EQ(Remembered(u"SaveAs", u"SavePDF"), root + u"/maps");
}

// Unlike a wrong folder, a wrong extension raises no alert. The picker reopens in the folder the
// user had chosen, with the typed name and the corrected extension, so neither choice is lost.
TEST_F(RFilePickersTest, ANameWithoutTheFiltersExtensionReopensWithTheDefaultOne) {
  scripted->Script(N(dir) + "/sub/Report");
  scripted->Script(N(dir) + "/sub/Report.PDF");
  scripted->Script(N(dir) + "/sub/Report.pdf");
  ASSERT_TRUE(RFile::PickSaveAsFile(3, 0, kTarget, u"SavePDF", dir, u"Map.pdf", u"",
                                    u"PDF Files|*.pdf"));
  const std::vector<Platform::FilePickRequest> requests = scripted->Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].folder, N(dir) + "/sub");
  EXPECT_EQ(requests[1].name, "Report.pdf");
  EXPECT_EQ(requests[2].name, "Report.pdf");  // "Report.PDF" is not taken as PDF
  EXPECT_TRUE(Alerts().empty());
  EXPECT_EQ(Posts(), (std::vector<Post>{{kTarget, 3, dir + u"/sub/Report.pdf"}}));
  // Remembered: the next pick of that kind starts there.
  scripted->Script("");
  // The default folder differs from the remembered one here, so the request shows which of the two
  // wins.
  ASSERT_TRUE(RFile::PickSaveAsFile(3, 0, kTarget, u"SavePDF", u"/default", u"Map.pdf", u"",
                                    u"PDF Files|*.pdf"));
  EXPECT_EQ(scripted->Requests().back().folder, N(dir) + "/sub");
  // Names keep '%' and '?' as the system gave them (no URL decoding).
  scripted->Script(N(dir) + "/50%25 off?.txt");
  scripted->Script("");
  ASSERT_TRUE(RFile::PickSaveAsFile(3, 0, kTarget, u"SavePDF", dir, u"Map.pdf", u"",
                                    u"PDF Files|*.pdf"));
  // The wrong extension is replaced, not added to: "50%25 off?.txt" is offered again as "50%25
  // off?.pdf". Decoding would have turned "%25" into "%", and query handling would have cut the
  // name at '?'.
  EXPECT_EQ(scripted->Requests().back().name, "50%25 off?.pdf");
  // A default name without extension borrows the filter's.
  scripted->Script(N(dir) + "/Plain");
  scripted->Script("");
  ASSERT_TRUE(RFile::PickSaveAsFile(3, 0, kTarget, u"SaveTXT", dir, u"Notes", u"",
                                    u"Text|*.txt"));
  // "Notes" has no extension to lend, so ".txt" comes from the pattern "*.txt".
  EXPECT_EQ(scripted->Requests().back().name, "Plain.txt");
}

TEST_F(RFilePickersTest, AnExistingFileThatCannotBeWrittenEndsThePickWithAnAlert) {
  std::string locked = N(dir) + "/Locked.pdf";
  ASSERT_TRUE(TestEnv::WriteBytes(locked, "%PDF-1.4 kept"));
  chmod(locked.c_str(), 0444);
  std::u16string filters = u"PDF Files|*.pdf";
  // Root passes this check despite mode 0444, so the locked file would not be refused for such a
  // user.
  if (access(locked.c_str(), W_OK) == 0) {
    // Permissions do not bind this user: a system file that nobody can
    // append to stands in.
    locked = "/proc/version";
    // "/proc/version" has no extension. With the PDF filter it would be turned down for its name
    // and the picker shown again, and the write check would never be reached.
    filters.clear();
  }
  scripted->Script(locked);
  ASSERT_TRUE(RFile::PickSaveAsFile(5, 0, kTarget, u"SavePDF", dir, u"Locked.pdf", u"", filters));
  // A single request: this refusal ends the pick instead of asking again, and as the checks below
  // show, it neither posts nor remembers anything.
  EXPECT_EQ(scripted->Requests().size(), 1u);
  EXPECT_EQ(Alerts(),
            std::vector<std::u16string>{u"The file you selected is open in another application."});
  EXPECT_TRUE(Posts().empty());
  EXPECT_EQ(Remembered(u"SaveAs", u"SavePDF"), u"");
  if (locked != "/proc/version") {
    EXPECT_EQ(TestEnv::ReadBytes(locked), "%PDF-1.4 kept");
  }

  // An existing file that can be written is accepted unchanged.
  const std::string open = N(dir) + "/Open.pdf";
  ASSERT_TRUE(TestEnv::WriteBytes(open, "old"));
  scripted->Script(open);
  ASSERT_TRUE(RFile::PickSaveAsFile(5, 0, kTarget, u"SavePDF", dir, u"Open.pdf", u"",
                                    u"PDF Files|*.pdf"));
  EXPECT_EQ(Posts(), (std::vector<Post>{{kTarget, 5, U(open)}}));
  // The old bytes are still there, so testing whether the file can be written must not truncate
  // it.
  EXPECT_EQ(TestEnv::ReadBytes(open), "old");
}

TEST_F(RFilePickersTest, CancelPostsNothingAndKeepsTheRememberedFolders) {
  // Four different folders, one per key, so the starting folder of each request tells which
  // setting that picker reads. Save folders are kept per kind, here "SaveSVG".
  RSettings::SetString(u"Folders", u"Generic", u"Path", u"/g");
  RSettings::SetString(u"Folders", u"CommonFolders", u"Music", u"/m");
  RSettings::SetString(u"Folders", u"CommonFolders", u"Pictures", u"/p");
  RSettings::SetString(u"Folders", u"SaveAs", u"SaveSVG", u"/s");
  struct Row {
    const char* what;
    std::function<bool()> pick;
    std::string folder;
  };
  const Row rows[] = {
      {"file", [] { return RFile::PickFile(1, kTarget, u"", u""); }, "/g"},
      {"music", [] { return RFile::PickMusicFile(1, kTarget); }, "/m"},
      {"picture", [] { return RFile::PickPictureFile(1, kTarget); }, "/p"},
      {"save",
       [] {
         return RFile::PickSaveAsFile(1, 0, kTarget, u"SaveSVG", u"/d", u"x.svg", u"",
                                      u"SVG|*.svg");
       },
       "/s"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    scripted->Script("");
    // A cancelled pick still returns true, because the picker did open.
    ASSERT_TRUE(r.pick());
    EXPECT_EQ(scripted->Requests().back().folder, r.folder);
  }
  EXPECT_TRUE(Posts().empty());
  EXPECT_TRUE(Alerts().empty());
  EXPECT_EQ(Remembered(u"Generic", u"Path"), u"/g");
  EXPECT_EQ(Remembered(u"CommonFolders", u"Music"), u"/m");
  EXPECT_EQ(Remembered(u"CommonFolders", u"Pictures"), u"/p");
  EXPECT_EQ(Remembered(u"SaveAs", u"SaveSVG"), u"/s");
}

TEST_F(RFilePickersTest, OpenPickersRememberTheirFolderAndStartThere) {
  // Nothing remembered: the user's folders.
  scripted->Script(N(dir) + "/tunes/a.mp3");
  // With the settings groups emptied in SetUp, the music picker falls back to the special folder.
  // The answer then stores its own folder, "tunes", for the next pick.
  ASSERT_TRUE(RFile::PickMusicFile(4, kTarget));
  EXPECT_EQ(scripted->Requests().back().folder, N(RFile::GetSpecialFolder(RFile::kFolderMusic)));
  EXPECT_TRUE(scripted->Requests().back().filters.empty());
  scripted->Script(N(dir) + "/pics/b.png");
  ASSERT_TRUE(RFile::PickPictureFile(5, kTarget));
  EXPECT_EQ(scripted->Requests().back().folder,
            N(RFile::GetSpecialFolder(RFile::kFolderPictures)));
  scripted->Script(N(dir) + "/maps/c.nodl");
  ASSERT_TRUE(RFile::PickFile(6, kOther, u"Maps|*.nodl", u""));
  EXPECT_EQ(Posts(), (std::vector<Post>{{kTarget, 4, dir + u"/tunes/a.mp3"},
                                        {kTarget, 5, dir + u"/pics/b.png"},
                                        {kOther, 6, dir + u"/maps/c.nodl"}}));
  EXPECT_EQ(Remembered(u"CommonFolders", u"Music"), dir + u"/tunes");
  EXPECT_EQ(Remembered(u"CommonFolders", u"Pictures"), dir + u"/pics");
  EXPECT_EQ(Remembered(u"Generic", u"Path"), dir + u"/maps");
  // The next picks start in the remembered folders; a given folder wins.
  for (int i = 0; i < 3; ++i) scripted->Script("");
  RFile::PickMusicFile(4, kTarget);
  EXPECT_EQ(scripted->Requests().back().folder, N(dir) + "/tunes");
  RFile::PickFile(6, kOther, u"", u"");
  EXPECT_EQ(scripted->Requests().back().folder, N(dir) + "/maps");
  // A folder passed by the caller goes before the remembered one, which is used when the argument
  // is empty.
  RFile::PickFile(6, kOther, u"", u"/given");
  EXPECT_EQ(scripted->Requests().back().folder, "/given");
}

TEST_F(RFilePickersTest, AnAnswerForATargetThatDiedMeanwhileIsDropped) {
  // This picker holds its answers until AnswerNext is called, which leaves room to change the
  // receivers while both picks are still open.
  auto later = std::make_shared<Platform::ScriptedPicker>("later", false);
  Platform::FilePickerService::SetDesktopBackends({later});
  later->Script(N(dir) + "/a.txt");
  later->Script(N(dir) + "/b.txt");
  ASSERT_TRUE(RFile::PickFile(9, kTarget, u"", dir));
  ASSERT_TRUE(RFile::PickFile(9, kOther, u"", dir));
  {
    // The first target died and another receiver took its address.
    std::lock_guard<std::mutex> lock(g_mutex);
    // The address stays registered, so a check of the address alone would deliver the answer. The
    // serial was 11 when the pick began and is 99 now, and that difference is what drops it.
    g_serials[kTarget] = 99;
  }
  // Both answers are handed over; the first is discarded afterwards, which is why a single post is
  // expected below.
  EXPECT_TRUE(later->AnswerNext());
  EXPECT_TRUE(later->AnswerNext());
  EXPECT_EQ(Posts(), (std::vector<Post>{{kOther, 9, dir + u"/b.txt"}}));
}

TEST_F(RFilePickersTest, NoPickerOnOfferStartsNothing) {
  // False is the caller's sign that no answer will come, in contrast to a cancel, where the call
  // returns true.
  scripted->SetOffered(false);
  EXPECT_FALSE(RFile::PickFile(1, kTarget, u"", u""));
  EXPECT_FALSE(RFile::PickSaveAsFile(1, 0, kTarget, u"SavePDF", u"/d", u"a.pdf", u"", u""));
  EXPECT_TRUE(scripted->Requests().empty());
}

TEST_F(RFilePickersTest, AFakeZenityOnPathAnswersPathsThatArriveUnchanged) {
  // Its folder comes first in PATH below, so it is found before a zenity installed on the system.
  FakeDesktop::FakeDialogProgram zenity("zenity");
  ScopedEnv path("PATH", zenity.folder + ":/usr/bin:/bin");
  // The bus address leads nowhere, and the fresh runtime folder holds no bus socket to fall back
  // on. Desktop services reached over the session bus are thus out of the way and the dialog
  // program gets its turn.
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::string("unix:path=/nonexistent/bus"));
  ScopedEnv runtime("XDG_RUNTIME_DIR", TestEnv::MakeTempDir("run"));
  Platform::FilePickerService::SetDesktopBackends({});  // the real ones
  const std::string base = N(dir);
  const std::vector<std::string> answers = {
      base + "/with spaces/a map.nodl",
      base + "/\"double\" and 'single' quotes.nodl",
      base + "/a line\nbreak.nodl",
      base + "/Ünïcödé 地图 \xce\xb1.nodl",
      base + "/Cafe\xcc\x81 decomposed.nodl",
  };
  std::vector<Post> expected;
  for (const std::string& answer : answers) {
    SCOPED_TRACE(answer);
    // The program ends its answer with a newline that is not part of the path. Only that last one
    // may be cut, because one of the answers contains a newline of its own.
    zenity.Script(answer + "\n", 0);
    ASSERT_TRUE(RFile::PickFile(2, kTarget, u"Map Files|*.mm;*.nodl", dir));
    // The real picker runs on a worker, so the post is sure to be there only after this wait.
    ASSERT_TRUE(Platform::FilePickerService::WaitForWorkers(TestEnv::kWaitLimitMs));
    const std::vector<Post> posts = Posts();
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(N(posts.back().path), answer);  // byte for byte: no NFC step
    // The folder is passed with a trailing slash, so it opens as a folder and is not taken for a
    // file name. The patterns are joined by spaces, as zenity expects, instead of the ';' of the
    // filter text.
    EXPECT_EQ(zenity.RecordedArgv(),
              (std::vector<std::string>{"zenity", "--file-selection", "--filename=" + base + "/",
                                        "--file-filter=Map Files | *.mm *.nodl"}));
    // The path was just compared with the answer, so the list collected here can serve after the
    // cancel to show that nothing was added.
    expected.push_back({kTarget, 2, posts.back().path});
  }
  // Cancel: status 1; the remembered folder stays.
  const std::u16string remembered = Remembered(u"Generic", u"Path");
  zenity.Script("", 1);
  ASSERT_TRUE(RFile::PickFile(2, kTarget, u"", u""));
  ASSERT_TRUE(Platform::FilePickerService::WaitForWorkers(TestEnv::kWaitLimitMs));
  EXPECT_EQ(Posts(), expected);
  EXPECT_EQ(Remembered(u"Generic", u"Path"), remembered);
}

TEST_F(RFilePickersTest, TheBrowserLaunchersReachTheInstalledBrowser) {
  // No browser hook is installed at this point, so the launcher reports failure.
  EXPECT_FALSE(RFile::BrowseAudioFile(1, 2, kTarget, u"Title", u"", 3, 4));
  RFilePickerHooks::Table hooks;
  hooks.showFileBrowser = [](int action, int mode, RInput*, const std::u16string& title,
                             const std::u16string& folder, const std::u16string& extensions,
                             int a, int b, const std::u16string& extension) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The four numbers are packed into one text as action, mode, a and b, so a swapped argument
    // shows up as a different string, such as "1,2,4,3".
    g_browsers.push_back({title, folder, extensions, extension,
                          U(std::to_string(action) + "," + std::to_string(mode) + "," +
                            std::to_string(a) + "," + std::to_string(b))});
    return true;
  };
  RFilePickerHooks::Install(hooks);
  EXPECT_TRUE(RFile::BrowseAudioFile(1, 2, kTarget, u"Sound", u"", 3, 4));
  EXPECT_TRUE(RFile::BrowsePictureFile(5, 6, kTarget, u"Image", u"/start", 7, 8));
  ASSERT_EQ(g_browsers.size(), 2u);
  // The empty folder argument was replaced by the user's music folder; the picture call below
  // passes "/start" and keeps it.
  EXPECT_EQ(g_browsers[0],
            (std::vector<std::u16string>{
                u"Sound", RFile::GetSpecialFolder(RFile::kFolderMusic),
                u"mp3|wav|3gp|mp4|m4a|aac|3gp|flac|mid|xmf|mxmf|rtttl|rtx|ota|imy|mkv|ogg", u"",
                u"1,2,3,4"}));
  EXPECT_EQ(g_browsers[1], (std::vector<std::u16string>{u"Image", u"/start",
                                                         u"jpg|jpeg|png|tga|bmp|gif", u"",
                                                         u"5,6,7,8"}));
}

TEST_F(RFilePickersTest, ShowInExplorerOpensTheFoldersOfExistingFilesOnly) {
  // Without a reachable session bus no file manager can be asked over it, so the call is expected
  // to go through the launcher.
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::string("unix:path=/nonexistent/bus"));
  ScopedEnv runtime("XDG_RUNTIME_DIR", TestEnv::MakeTempDir("run"));
  std::vector<std::vector<std::string>> launched;
  // The launcher records the command and starts nothing, so no window opens during the test.
  Platform::SetLauncher([&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  });
  const std::string file = N(dir) + "/a map.nodl";
  ASSERT_TRUE(TestEnv::WriteBytes(file, "x"));
  EXPECT_FALSE(RFile::ShowInExplorer(u""));
  EXPECT_FALSE(RFile::ShowInExplorer(dir + u"/missing.nodl"));
  // An existing folder is refused as well, since the call takes files.
  EXPECT_FALSE(RFile::ShowInExplorer(dir));
  EXPECT_TRUE(launched.empty());
  EXPECT_TRUE(RFile::ShowInExplorer(U(file)));
  // The command gets the folder that holds the file, not the file itself, which xdg-open would
  // open in an application.
  EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", N(dir)}}));
  Platform::SetLauncher(nullptr);
}

}  // namespace
