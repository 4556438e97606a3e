/*
 * Exercises the folder side of RFile on real directories: creating, deleting, listing, counting
 * and ageing folder trees, probing write access and resolving per-user locations. Tests of
 * RFileFolders work in a temporary directory obtained in SetUp: they build input with TestEnv,
 * std::filesystem or POSIX calls, pass UTF-16 paths from WP to RFile, and inspect the disk through
 * the byte paths of P. RFileListing adds a small fixed tree from which its expected sizes and
 * counts follow. RFileLocations works on the HOME of the test environment instead, which its tests
 * share, so its configuration file is removed after each one.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "support/TestEnv.h"

namespace {
namespace fs = std::filesystem;

std::u16string W(const std::string& s) { return RStringUtils::ToUTF16(s); }

// The assertion inside returns only from this helper: a failure marks the test as failed, but the
// caller carries on.
void SetMtime(const std::string& path, int64_t seconds) {
  // The first slot is the access time, which UTIME_OMIT leaves alone; the second sets the
  // modification time in whole seconds.
  struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::string Cwd() { return fs::current_path().string(); }

class RFileFolders : public ::testing::Test {
 protected:
  void SetUp() override { dir = TestEnv::MakeTempDir("folders"); }
  std::string P(const std::string& name) const { return dir + "/" + name; }
  std::u16string WP(const std::string& name) const { return W(P(name)); }
  std::string dir;
};

TEST_F(RFileFolders, IsFolder) {
  ASSERT_TRUE(TestEnv::WriteBytes(P("f"), "x"));
  EXPECT_TRUE(RFile::IsFolder(W(dir)));
  // An empty path counts as no folder; it does not stand for the working directory.
  EXPECT_FALSE(RFile::IsFolder(u""));
  EXPECT_FALSE(RFile::IsFolder(WP("f")));
  EXPECT_FALSE(RFile::IsFolder(WP("missing")));
}

// Folder trees are made from their absolute paths; the working directory of
// the process never changes.
TEST_F(RFileFolders, CreateFolderTreeKeepsTheWorkingDirectory) {
  const std::string cwd = Cwd();
  EXPECT_TRUE(RFile::CreateFolderTree(WP("x/y/z")));
  EXPECT_TRUE(fs::is_directory(P("x/y/z")));
  // The trailing separator must neither fail the call nor count as one more folder to make.
  EXPECT_TRUE(RFile::CreateFolderTree(WP("p/q/")));
  EXPECT_TRUE(fs::is_directory(P("p/q")));
  EXPECT_TRUE(RFile::CreateFolderTree(W(dir + "\\s\\t")));  // stored-path separators
  EXPECT_TRUE(fs::is_directory(P("s/t")));
  ASSERT_TRUE(TestEnv::WriteBytes(P("file"), "x"));
  // A regular file in the middle of the path blocks everything below it, so the call has to report
  // failure.
  EXPECT_FALSE(RFile::CreateFolderTree(WP("file/below")));
  EXPECT_FALSE(RFile::CreateFolderTree(u""));
  // A name taken by a file is a failure, whereas the folder x, which exists since the first call,
  // counts as success.
  EXPECT_FALSE(RFile::CreateFolder(WP("file")));
  EXPECT_TRUE(RFile::CreateFolder(WP("x")));
  // Only the part before the last separator is made, so m/n appears while doc.txt must not,
  // neither as a file nor as a folder.
  EXPECT_TRUE(RFile::CreateParentFolder(WP("m/n/doc.txt")));
  EXPECT_TRUE(fs::is_directory(P("m/n")));
  EXPECT_FALSE(fs::exists(P("m/n/doc.txt")));
  EXPECT_EQ(Cwd(), cwd);
}

TEST_F(RFileFolders, CreatePathFolders) {
  const std::string cwd = Cwd();
  ASSERT_TRUE(TestEnv::WriteBytes(P("keep.txt"), "content"));
  // With all flags off an existing file is a success and keeps its content.
  EXPECT_TRUE(RFile::CreatePathFolders(WP("keep.txt"), false, false, false));
  EXPECT_EQ(TestEnv::ReadBytes(P("keep.txt")), "content");
  // With the first two flags set the same call leaves the existing file empty.
  EXPECT_TRUE(RFile::CreatePathFolders(WP("keep.txt"), true, true, false));
  EXPECT_EQ(TestEnv::ReadBytes(P("keep.txt")), "");
  // When the file is missing, its parent folders and the file itself are both made.
  EXPECT_TRUE(RFile::CreatePathFolders(WP("a/b/new.txt"), false, false, false));
  EXPECT_TRUE(fs::is_regular_file(P("a/b/new.txt")));
  // The last flag makes the final name a folder too; without it, d would become a file like
  // new.txt above.
  EXPECT_TRUE(RFile::CreatePathFolders(WP("c/d"), false, false, true));
  EXPECT_TRUE(fs::is_directory(P("c/d")));
  EXPECT_FALSE(RFile::CreatePathFolders(u"", false, false, false));
  EXPECT_EQ(Cwd(), cwd);
}

TEST_F(RFileFolders, DeleteFolderRemovesReadOnlyTrees) {
  fs::create_directories(P("tree/sub/deeper"));
  ASSERT_TRUE(TestEnv::WriteBytes(P("tree/a.txt"), "a"));
  ASSERT_TRUE(TestEnv::WriteBytes(P("tree/sub/deeper/b.txt"), "b"));
  // This takes the write permission from the folders as well as the files. Removing an entry needs
  // write permission on the folder that holds it, so for an ordinary user DeleteFolder has to give
  // it back on the way down. Root is not bound by these modes.
  ASSERT_TRUE(RFile::SetReadOnly(WP("tree"), true, true));
  EXPECT_TRUE(RFile::DeleteFolder(WP("tree")));
  EXPECT_FALSE(fs::exists(P("tree")));
  ASSERT_TRUE(TestEnv::WriteBytes(P("file"), "x"));
  // The path of a plain file is refused, and the file is checked below to be still there.
  EXPECT_FALSE(RFile::DeleteFolder(WP("file")));
  EXPECT_FALSE(RFile::DeleteFolder(WP("missing")));
  EXPECT_TRUE(fs::exists(P("file")));
}

// Links inside the tree are removed as links: what they point to survives.
TEST_F(RFileFolders, DeleteFolderNeverFollowsLinks) {
  fs::create_directories(P("outside/inner"));
  ASSERT_TRUE(TestEnv::WriteBytes(P("outside/inner/precious.txt"), "p"));
  ASSERT_TRUE(TestEnv::WriteBytes(P("outside/file.txt"), "f"));
  fs::create_directories(P("tree/sub"));
  ASSERT_EQ(symlink(P("outside").c_str(), P("tree/sub/dirlink").c_str()), 0);
  ASSERT_EQ(symlink(P("outside/file.txt").c_str(), P("tree/filelink").c_str()), 0);
  // The target of this link does not exist. A deletion that asked about the target instead of the
  // link would take the entry for absent, leave it behind and then fail to remove the folder
  // around it.
  ASSERT_EQ(symlink(P("nowhere").c_str(), P("tree/dangling").c_str()), 0);
  EXPECT_TRUE(RFile::DeleteFolder(WP("tree")));
  // symlink_status looks at the path itself, while a plain exists() would follow a link left there
  // and could report it as gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(P("tree"))));
  EXPECT_EQ(TestEnv::ReadBytes(P("outside/inner/precious.txt")), "p");
  EXPECT_EQ(TestEnv::ReadBytes(P("outside/file.txt")), "f");
  // Changing permissions through dirlink would alter folders outside the tree, so the owner's
  // write bit of inner is checked too.
  EXPECT_NE(fs::status(P("outside/inner")).permissions() & fs::perms::owner_write,
            fs::perms::none);

  // The folder path itself a link: the link goes, the folder stays.
  ASSERT_EQ(symlink(P("outside").c_str(), P("toplink").c_str()), 0);
  EXPECT_TRUE(RFile::DeleteFolder(WP("toplink")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(P("toplink"))));
  EXPECT_TRUE(fs::exists(P("outside/inner/precious.txt")));
}

// Below a lie three entries: the file f with 5 bytes, the folder d, and d/g with 1 byte. The sizes
// and counts expected in the tests follow from this, so a change here changes them.
class RFileListing : public RFileFolders {
 protected:
  void SetUp() override {
    // The base call comes first because it sets dir, on which P and WP build.
    RFileFolders::SetUp();
    fs::create_directories(P("a/d"));
    ASSERT_TRUE(TestEnv::WriteBytes(P("a/f"), "12345"));
    ASSERT_TRUE(TestEnv::WriteBytes(P("a/d/g"), "1"));
  }
};

TEST_F(RFileListing, RecursiveFullPathsParentBeforeContents) {
  std::vector<std::u16string> list;
  std::vector<uint64_t> sizes;
  std::vector<bool> flags;
  // The three flags ask for recursion, folders and files. The sizes and folder flags are filled in
  // step with the list, so one index addresses the same entry in all three vectors.
  ASSERT_TRUE(RFile::ListFolder(WP("a"), list, true, true, true, &sizes, &flags));
  ASSERT_EQ(list.size(), 3u);
  // The order within a folder is up to the file system, so positions are looked up. A path that is
  // not listed yields the list size, 3, which the two assertions below rule out for a/f and a/d/g.
  auto at = [&](const std::string& p) {
    return std::find(list.begin(), list.end(), WP(p)) - list.begin();
  };
  ASSERT_LT(at("a/f"), 3);
  ASSERT_LT(at("a/d/g"), 3);
  EXPECT_LT(at("a/d"), at("a/d/g"));
  EXPECT_EQ(sizes[at("a/f")], 5u);
  // A folder is listed with size 0, not with the size the file system gives its directory.
  EXPECT_EQ(sizes[at("a/d")], 0u);
  EXPECT_TRUE(flags[at("a/d")]);
  EXPECT_FALSE(flags[at("a/d/g")]);

  std::vector<std::u16string> names;
  // The last flag shortens only the entries directly in the listed folder to bare names; deeper
  // ones keep the full path. The full path sorts first because a slash (0x2F) comes before d
  // (0x64).
  ASSERT_TRUE(RFile::ListFolder(WP("a"), names, true, true, true, nullptr, nullptr, true));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{WP("a/d/g"), u"d", u"f"}));

  // The entry already present must survive, since ListFolder appends to the list it is given.
  std::vector<std::u16string> onlyFiles = {u"kept"};
  ASSERT_TRUE(RFile::ListFolder(WP("a"), onlyFiles, true, false, true));
  std::sort(onlyFiles.begin(), onlyFiles.end());
  EXPECT_EQ(onlyFiles, (std::vector<std::u16string>{WP("a/d/g"), WP("a/f"), u"kept"}));
}

TEST_F(RFileListing, MissingFolderAppendsNothing) {
  std::vector<std::u16string> list = {u"x"};
  EXPECT_FALSE(RFile::ListFolder(WP("missing"), list, true, true, true));
  EXPECT_EQ(list, std::vector<std::u16string>{u"x"});
  // A failed listing leaves the old element in place, although a successful one replaces the whole
  // set.
  std::set<std::u16string> set = {u"old"};
  EXPECT_FALSE(RFile::ListFolderToSet(WP("missing"), set, false, true, true));
  EXPECT_EQ(set.size(), 1u);
}

TEST_F(RFileListing, MapAndSetVariantsReplaceTheirContent) {
  std::map<std::u16string, bool> kinds = {{u"old", true}};
  ASSERT_TRUE(RFile::ListFolderToMap(WP("a"), kinds, false, true, true));
  // The value tells the kind: true for a folder, false for a file. The entry "old" is gone.
  EXPECT_EQ(kinds, (std::map<std::u16string, bool>{{WP("a/d"), true}, {WP("a/f"), false}}));
  std::map<std::u16string, uint64_t> sizes = {{u"old", 1}};
  ASSERT_TRUE(RFile::ListFolderWithInfo(WP("a"), sizes, true, false, true, false));
  EXPECT_EQ(sizes, (std::map<std::u16string, uint64_t>{{WP("a/d/g"), 1}, {WP("a/f"), 5}}));
  std::set<std::u16string> set = {u"old"};
  // Folders only, without recursion and with bare names, so d is all that remains.
  ASSERT_TRUE(RFile::ListFolderToSet(WP("a"), set, false, true, false, true));
  EXPECT_EQ(set, std::set<std::u16string>{u"d"});
}

// A link to a folder is listed, but recursion does not enter it: a link to
// an ancestor cannot make the listing endless.
TEST_F(RFileListing, RecursionDoesNotEnterLinkedFolders) {
  // The link leads back to a, so entering it would list d/loop/d/loop and so on.
  ASSERT_EQ(symlink(P("a").c_str(), P("a/d/loop").c_str()), 0);
  std::vector<std::u16string> list;
  std::vector<bool> flags;
  ASSERT_TRUE(RFile::ListFolder(WP("a"), list, true, true, true, nullptr, &flags));
  // The four entries are d, f, d/g and the link itself.
  EXPECT_EQ(list.size(), 4u);
  auto it = std::find(list.begin(), list.end(), WP("a/d/loop"));
  ASSERT_NE(it, list.end());
  // The link is flagged as a folder because its target is one, even though it is not entered.
  EXPECT_TRUE(flags[it - list.begin()]);
}

// Names on disk come back as they are stored, so a decomposed name opens.
TEST_F(RFileListing, ListedNamesKeepTheirExactForm) {
  // The bytes CC 81 are U+0301 in UTF-8. Composing the pair into U+00E9 would give the bytes C3
  // A9, which name a different file wherever names are compared byte by byte.
  const std::string decomposed = "e\xCC\x81.txt";  // e + combining acute
  ASSERT_TRUE(TestEnv::WriteBytes(P("a/d/" + decomposed), "nfd"));
  std::vector<std::u16string> list;
  ASSERT_TRUE(RFile::ListFolder(WP("a/d"), list, false, false, true));
  ASSERT_EQ(list.size(), 2u);
  for (const std::u16string& path : list) EXPECT_TRUE(RFile::FileExists(path));
}

TEST_F(RFileListing, Counting) {
  ASSERT_TRUE(TestEnv::WriteBytes(P("a/x.png"), ""));
  ASSERT_TRUE(TestEnv::WriteBytes(P("a/d/y.Png"), ""));
  ASSERT_TRUE(TestEnv::WriteBytes(P("a/c.jpg"), ""));
  // The counters start at 7 so that adding to them instead of setting them would show.
  uint32_t files = 7, folders = 7;
  // x.png and d/y.Png match regardless of case, which gives 2. The extension does not filter
  // folders, so d is still counted.
  ASSERT_TRUE(RFile::CountFolderEntries(WP("a"), files, folders, true, u"PNG"));
  EXPECT_EQ(files, 2u);
  EXPECT_EQ(folders, 1u);
  // An empty extension counts every file: f, x.png and c.jpg make 3 without recursion.
  ASSERT_TRUE(RFile::CountFolderEntries(WP("a"), files, folders, false, u""));
  EXPECT_EQ(files, 3u);
  EXPECT_EQ(folders, 1u);
  files = folders = 7;
  // A file is no folder to count in, so the call fails and leaves the counters as they were.
  EXPECT_FALSE(RFile::CountFolderEntries(WP("a/f"), files, folders, false, u""));
  EXPECT_EQ(files, 7u);
  EXPECT_EQ(RFile::CountFiles(WP("a")), 3u);
  EXPECT_EQ(RFile::CountSubfolders(WP("a")), 1u);
  // This form has no separate result for failure; a path that is no folder simply counts 0.
  EXPECT_EQ(RFile::CountFiles(WP("a/f")), 0u);
}

TEST_F(RFileListing, CanListFolder) {
  EXPECT_TRUE(RFile::CanListFolder(WP("a")));
  EXPECT_TRUE(RFile::CanListFolder(WP("a/f")));  // the file's folder
  EXPECT_FALSE(RFile::CanListFolder(WP("missing")));
  EXPECT_FALSE(RFile::CanListFolder(u""));
}

TEST_F(RFileFolders, HasWriteAccess) {
  // A file already bears this name. Its content must survive the check, and the next numbered name
  // must not be left behind.
  ASSERT_TRUE(TestEnv::WriteBytes(P("__TESTFILE__0.txt"), "mine"));
  EXPECT_TRUE(RFile::HasWriteAccess(W(dir)));
  EXPECT_TRUE(RFile::HasWriteAccess(WP("__TESTFILE__0.txt")));  // a file: its folder
  EXPECT_EQ(TestEnv::ReadBytes(P("__TESTFILE__0.txt")), "mine");
  EXPECT_FALSE(fs::exists(P("__TESTFILE__1.txt")));
  EXPECT_FALSE(RFile::HasWriteAccess(WP("missing")));
  EXPECT_FALSE(fs::exists(P("missing")));
  if (geteuid() != 0) {  // root writes anywhere
    fs::create_directories(P("locked"));
    chmod(P("locked").c_str(), 0555);
    EXPECT_FALSE(RFile::HasWriteAccess(WP("locked")));
    EXPECT_TRUE(fs::is_empty(P("locked")));
    chmod(P("locked").c_str(), 0755);
  }
}

TEST_F(RFileFolders, DeleteFilesOlderThan) {
  const int64_t now = static_cast<int64_t>(time(nullptr));
  fs::create_directories(P("share/sub"));
  ASSERT_TRUE(TestEnv::WriteBytes(P("share/old.png"), ""));
  ASSERT_TRUE(TestEnv::WriteBytes(P("share/new.png"), ""));
  ASSERT_TRUE(TestEnv::WriteBytes(P("share/sub/old.jpg"), ""));
  // 100000 seconds is 13600 past the limit of 86400 used below, so the time the test itself takes
  // does not matter.
  SetMtime(P("share/old.png"), now - 100000);
  SetMtime(P("share/sub/old.jpg"), now - 100000);
  // Without recursion only the old file directly in share goes; the equally old one in sub stays
  // for the next call.
  EXPECT_TRUE(RFile::DeleteFilesOlderThan(WP("share"), 86400, false));
  EXPECT_FALSE(fs::exists(P("share/old.png")));
  EXPECT_TRUE(fs::exists(P("share/new.png")));
  EXPECT_TRUE(fs::exists(P("share/sub/old.jpg")));
  EXPECT_TRUE(RFile::DeleteFilesOlderThan(WP("share"), 86400, true));
  EXPECT_FALSE(fs::exists(P("share/sub/old.jpg")));
  // Only new.png is left and it is too young. The result is false when nothing was deleted, just
  // as for a missing folder.
  EXPECT_FALSE(RFile::DeleteFilesOlderThan(WP("share"), 86400, true));
  EXPECT_FALSE(RFile::DeleteFilesOlderThan(WP("missing"), 0, true));
}

// Locations follow the XDG folders of the test's own HOME.
class RFileLocations : public ::testing::Test {
 protected:
  // Removing a file that does not exist is no error here, so tests that write none can share this.
  // Folders made under HOME stay.
  void TearDown() override { fs::remove(TestEnv::Home() + "/.config/user-dirs.dirs"); }
  static void WriteUserDirs(const std::string& content) {
    fs::create_directories(TestEnv::Home() + "/.config");
    ASSERT_TRUE(TestEnv::WriteBytes(TestEnv::Home() + "/.config/user-dirs.dirs", content));
  }
};

TEST_F(RFileLocations, DataFolder) {
  // XDG_DATA_HOME has to be set in the test environment, as a std::string cannot be built from a
  // null pointer.
  const std::string dataHome = getenv("XDG_DATA_HOME");
  EXPECT_EQ(RFile::GetRoamingAppDataFolder(), W(dataHome));
  EXPECT_EQ(RFile::GetAppDataFolder(), W(dataHome + "/Larkspinel/Tarlen"));
  EXPECT_EQ(RFile::GetAppFolderSuffix(), u"/Larkspinel/Tarlen");
  // The folder exists on disk after this call. The repeated call below shows that an existing
  // folder gives the same path.
  std::u16string recordings = RFile::GetAudioRecordingsFolder();
  EXPECT_EQ(recordings, W(dataHome + "/Larkspinel/Tarlen/AudioRecordings"));
  EXPECT_TRUE(fs::is_directory(dataHome + "/Larkspinel/Tarlen/AudioRecordings"));
  EXPECT_EQ(RFile::GetAudioRecordingsFolder(), recordings);
}

TEST_F(RFileLocations, SpecialFoldersFromUserDirs) {
  const std::string home = TestEnv::Home();
  fs::create_directories(home + "/My Papers");
  // Both forms of an entry are covered: one relative to $HOME, with a space in the name, and one
  // with an absolute path.
  WriteUserDirs("# written by xdg-user-dirs-update\n"
                "XDG_DOCUMENTS_DIR=\"$HOME/My Papers\"\n"
                "XDG_MUSIC_DIR=\"" + home + "/Tunes\"\n");
  EXPECT_EQ(RFile::GetSpecialFolder(RFile::kFolderDocuments), W(home + "/My Papers"));
  EXPECT_EQ(RFile::GetSpecialFolder(RFile::kFolderMusic), u"");  // does not exist
  fs::create_directories(home + "/Tunes");
  // The number 16 reaches the same music entry as the named value above. The folder exists now, so
  // the earlier empty answer must not have been remembered.
  EXPECT_EQ(RFile::GetSpecialFolder(16), W(home + "/Tunes"));
  // No entry: the usual folder under HOME, when it exists.
  EXPECT_EQ(RFile::GetSpecialFolder(RFile::kFolderPictures), u"");
  fs::create_directories(home + "/Pictures");
  EXPECT_EQ(RFile::GetSpecialFolder(4), W(home + "/Pictures"));
  fs::create_directories(home + "/Videos");
  EXPECT_EQ(RFile::GetSpecialFolder(32), W(home + "/Videos"));
  EXPECT_EQ(RFile::GetSpecialFolder(2), u"");
  EXPECT_EQ(RFile::GetSpecialFolder(8), u"");
  EXPECT_EQ(RFile::GetSpecialFolder(0), u"");
}

TEST_F(RFileLocations, DesktopDrivesAndDocumentsAppFolder) {
  const std::string home = TestEnv::Home();
  EXPECT_EQ(RFile::GetDesktopFolder(), W(home + "/Desktop"));  // no existence test
  EXPECT_EQ(RFile::GetSpecialFolder(64), u"");
  EXPECT_EQ(RFile::GetDesktopDrive(), u"/");
  EXPECT_EQ(RFile::GetLogicalDrives(), (std::map<std::u16string, std::u16string>{{u"/", u"/"}}));
  // This test writes no user-dirs.dirs, and TearDown has removed that of the test before, so the
  // usual Documents name is expected.
  EXPECT_EQ(RFile::GetDocumentsAppFolder(), W(home + "/Documents/Larkspinel/Tarlen"));
}
}  // namespace
