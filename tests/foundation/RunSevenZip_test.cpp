#include "foundation/RunSevenZip.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "support/TestEnv.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;

std::u16string W(const std::string& utf8) { return RStringUtils::ToUTF16(utf8); }

void Write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_TRUE(TestEnv::WriteBytes(path, bytes)) << path;
}

// A small document-like tree: a file beside a folder with a sub-folder,
// an empty file, an empty folder and a non-ASCII name.
std::string MakeSource() {
  std::string src = TestEnv::MakeTempDir("src");
  Write(src + "/Header.xml", "<Header/>");
  Write(src + "/media/a.bin", std::string("\x00\x01\x02\xff", 4));
  Write(src + "/media/sub/\xc3\x9c" "ber.txt", "umlaut");
  Write(src + "/media/empty.txt", "");
  fs::create_directories(src + "/media/nothing");
  return src;
}

void ExpectSourceTree(const std::string& out) {
  EXPECT_EQ(TestEnv::ReadBytes(out + "/Header.xml"), "<Header/>");
  EXPECT_EQ(TestEnv::ReadBytes(out + "/media/a.bin"), std::string("\x00\x01\x02\xff", 4));
  EXPECT_EQ(TestEnv::ReadBytes(out + "/media/sub/\xc3\x9c" "ber.txt"), "umlaut");
  EXPECT_TRUE(fs::is_regular_file(out + "/media/empty.txt"));
  EXPECT_TRUE(fs::is_directory(out + "/media/nothing"));
}

std::string MakeArchive(const std::string& src) {
  std::string arc = TestEnv::MakeTempDir("arc") + "/Map.nodl";
  EXPECT_TRUE(ArchiveAddStored({W(src + "/Header.xml"), W(src + "/media")}, W(arc)));
  return arc;
}

size_t CountEntries(const std::string& folder) {
  size_t n = 0;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    ++n;
  }
  return n;
}

struct RawEntry {
  RawEntry(std::string name_, std::string data_, mode_t type_ = AE_IFREG, std::string link_ = "")
      : name(std::move(name_)), data(std::move(data_)), type(type_), link(std::move(link_)) {}
  std::string name;
  std::string data;
  mode_t type;
  std::string link;  // symlink target
};

// Builds a 7z archive with exactly the given entries, hostile ones included.
void WriteRawArchive(const std::string& path, const std::vector<RawEntry>& entries) {
  archive* a = archive_write_new();
  archive_write_set_format_7zip(a);
  archive_write_set_format_option(a, "7zip", "compression", "store");  // fast under sanitizers
  ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
  for (const RawEntry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_filetype(entry, e.type);
    archive_entry_set_perm(entry, 0644);
    if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.link.c_str());
    archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
    ASSERT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << e.name;
    archive_write_data(a, e.data.data(), e.data.size());
    archive_entry_free(entry);
  }
  ASSERT_EQ(archive_write_close(a), ARCHIVE_OK);
  archive_write_free(a);
}

std::string SevenZipProgram() {
  for (const char* candidate : {"/usr/bin/7z", "/usr/bin/7zz", "/usr/bin/7za"}) {
    if (access(candidate, X_OK) == 0) return candidate;
  }
  return "";
}

// Runs a program with its output discarded; true for exit code 0.
bool RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

TEST(RunSevenZip, AddThenExtractRoundTripsATreeIntoAFolderWithBlanks) {
  std::string src = MakeSource();
  std::string arc = MakeArchive(src);
  EXPECT_TRUE(ArchiveIsSevenZip(W(arc)));
  EXPECT_TRUE(ArchiveTest(W(arc)));

  std::string out = TestEnv::MakeTempDir("out") + "/work folder/x";  // created on demand
  ASSERT_TRUE(ArchiveExtract(W(arc), W(out)));
  ExpectSourceTree(out);
}

TEST(RunSevenZip, ExtractFilesTakesOnlyTheListedItemsAndFolderTrees) {
  std::string arc = MakeArchive(MakeSource());
  std::string out = TestEnv::MakeTempDir("out");
  ASSERT_TRUE(ArchiveExtractFiles(W(arc), W(out), {u"Header.xml", u"Preview.jpg"}));
  EXPECT_EQ(TestEnv::ReadBytes(out + "/Header.xml"), "<Header/>");
  EXPECT_EQ(CountEntries(out), 1u);

  std::string out2 = TestEnv::MakeTempDir("out");
  ASSERT_TRUE(ArchiveExtractFiles(W(arc), W(out2), {u"media\\sub"}));
  EXPECT_EQ(TestEnv::ReadBytes(out2 + "/media/sub/\xc3\x9c" "ber.txt"), "umlaut");
  EXPECT_FALSE(fs::exists(out2 + "/media/a.bin"));
}

TEST(RunSevenZip, ExtractWithoutFolderUsesTheCurrentFolder) {
  std::string arc = MakeArchive(MakeSource());
  std::string out = TestEnv::MakeTempDir("cwd");
  fs::path previous = fs::current_path();
  fs::current_path(out);
  bool ok = ArchiveExtract(W(arc), u"");
  fs::current_path(previous);
  ASSERT_TRUE(ok);
  ExpectSourceTree(out);
}

TEST(RunSevenZip, AddToAnExistingArchiveReplacesSameNamesAndKeepsTheRest) {
  std::string one = TestEnv::MakeTempDir("one");
  Write(one + "/Header.xml", "old");
  Write(one + "/Content.xml", "content");
  std::string arc = TestEnv::MakeTempDir("arc") + "/Map.nodl";
  ASSERT_TRUE(ArchiveAddStored({W(one + "/Header.xml"), W(one + "/Content.xml")}, W(arc)));

  std::string two = TestEnv::MakeTempDir("two");
  Write(two + "/Header.xml", "new and longer");
  ASSERT_TRUE(ArchiveAddStored({W(two + "/Header.xml")}, W(arc)));
  EXPECT_TRUE(ArchiveTest(W(arc)));

  std::string out = TestEnv::MakeTempDir("out");
  ASSERT_TRUE(ArchiveExtract(W(arc), W(out)));
  EXPECT_EQ(TestEnv::ReadBytes(out + "/Header.xml"), "new and longer");
  EXPECT_EQ(TestEnv::ReadBytes(out + "/Content.xml"), "content");
  EXPECT_EQ(CountEntries(out), 2u);
}

TEST(RunSevenZip, FailedAddLeavesTheExistingArchiveUntouched) {
  std::string src = MakeSource();
  std::string arc = MakeArchive(src);
  std::string before = TestEnv::ReadBytes(arc);

  // A missing file, and two items with one name, are failures that write nothing.
  EXPECT_FALSE(ArchiveAddStored({W(src + "/Header.xml"), W(src + "/missing.txt")}, W(arc)));
  EXPECT_FALSE(ArchiveAddStored({W(src + "/Header.xml"), W(src + "/Header.xml")}, W(arc)));
  EXPECT_EQ(TestEnv::ReadBytes(arc), before);
  EXPECT_EQ(CountEntries(fs::path(arc).parent_path()), 1u);  // no temporary left behind

  // Adding to something that is not a 7z archive fails and keeps it.
  std::string other = fs::path(arc).parent_path() / "notes.txt";
  Write(other, "plain text");
  EXPECT_FALSE(ArchiveAddStored({W(src + "/Header.xml")}, W(other)));
  EXPECT_EQ(TestEnv::ReadBytes(other), "plain text");
}

TEST(RunSevenZip, AddWithEmptyListWritesAnEmptyArchive) {
  std::string arc = TestEnv::MakeTempDir("arc") + "/Empty.7z";
  ASSERT_TRUE(ArchiveAddStored({}, W(arc)));
  EXPECT_TRUE(ArchiveIsSevenZip(W(arc)));
  EXPECT_TRUE(ArchiveTest(W(arc)));
  EXPECT_TRUE(ArchiveAddStored({}, W(arc)));
}

TEST(RunSevenZip, TestRejectsDamagedTruncatedAndForeignArchives) {
  std::string src = TestEnv::MakeTempDir("src");
  const std::string payload(3000, 'p');
  Write(src + "/data.bin", payload);
  std::string arc = TestEnv::MakeTempDir("arc") + "/Map.nodl";
  ASSERT_TRUE(ArchiveAddStored({W(src + "/data.bin")}, W(arc)));
  std::string good = TestEnv::ReadBytes(arc);
  ASSERT_TRUE(ArchiveTest(W(arc)));

  std::string flipped = good;
  size_t at = flipped.find(payload);
  ASSERT_NE(at, std::string::npos);  // stored: the bytes are there as they were
  flipped[at + 1000] = 'q';
  std::string dir = fs::path(arc).parent_path();
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"flipped", flipped},
      {"truncated", good.substr(0, good.size() / 2)},
      {"header only", good.substr(0, 32)},
      {"not 7z", "PK\x03\x04 this is no 7z archive"},
  };
  for (const Case& c : cases) {
    std::string path = dir + "/" + c.name + ".7z";
    Write(path, c.bytes);
    EXPECT_FALSE(ArchiveTest(W(path))) << c.name;
    std::string out = TestEnv::MakeTempDir("out");
    EXPECT_FALSE(ArchiveExtract(W(path), W(out))) << c.name;
  }
  EXPECT_FALSE(ArchiveTest(W(dir + "/missing.7z")));
}

TEST(RunSevenZip, HostileArchivesFailAndWriteNothing) {
  std::string base = TestEnv::MakeTempDir("hostile");
  std::string outside = base + "/outside";
  fs::create_directories(outside);
  const std::vector<std::vector<RawEntry>> archives = {
      {{"ok.txt", "fine"}, {"../evil", "x"}},
      {{"ok.txt", "fine"}, {base + "/abs", "x"}},
      {{"ok.txt", "fine"}, {"..\\evil", "x"}},
      {{"ok.txt", "fine"}, {"sub/../../evil", "x"}},
      {{"ok.txt", "fine"}, {"C:\\evil", "x"}},
      {{"link", "", AE_IFLNK, outside}, {"link/evil", "x"}},
  };
  for (size_t i = 0; i < archives.size(); ++i) {
    std::string arc = base + "/h" + std::to_string(i) + ".7z";
    WriteRawArchive(arc, archives[i]);
    std::string out = base + "/out" + std::to_string(i);
    EXPECT_FALSE(ArchiveExtract(W(arc), W(out))) << i;
    EXPECT_FALSE(fs::exists(out + "/ok.txt")) << i;
  }
  EXPECT_FALSE(fs::exists(base + "/evil"));
  EXPECT_FALSE(fs::exists(base + "/abs"));
  EXPECT_TRUE(fs::is_empty(outside));
}

TEST(RunSevenZip, ExtractNeverWritesThroughALinkAlreadyInTheTarget) {
  std::string base = TestEnv::MakeTempDir("link");
  std::string outside = base + "/outside";
  std::string out = base + "/out";
  fs::create_directories(outside);
  fs::create_directories(out);
  fs::create_directory_symlink(outside, out + "/media");
  Write(outside + "/victim.txt", "keep");
  fs::create_symlink(outside + "/victim.txt", out + "/Header.xml");

  std::string arc = base + "/a.7z";
  WriteRawArchive(arc, {{"Header.xml", "new"}, {"media/x.txt", "x"}});
  EXPECT_FALSE(ArchiveExtract(W(arc), W(out)));
  EXPECT_EQ(TestEnv::ReadBytes(outside + "/victim.txt"), "keep");
  EXPECT_FALSE(fs::exists(outside + "/x.txt"));
  EXPECT_EQ(TestEnv::ReadBytes(out + "/Header.xml"), "new");  // the link itself was replaced
}

TEST(RunSevenZip, BackslashNamesAreFolders) {
  std::string base = TestEnv::MakeTempDir("bs");
  std::string arc = base + "/a.7z";
  WriteRawArchive(arc, {{"media\\img\\a.png", "png"}, {".\\top.txt", "top"}});
  ASSERT_TRUE(ArchiveExtract(W(arc), W(base + "/out")));
  EXPECT_EQ(TestEnv::ReadBytes(base + "/out/media/img/a.png"), "png");
  EXPECT_EQ(TestEnv::ReadBytes(base + "/out/top.txt"), "top");
}

TEST(RunSevenZip, UnknownCommandsAndSwitchesFail) {
  std::string arc = MakeArchive(MakeSource());
  std::string out = TestEnv::MakeTempDir("out");
  const std::vector<std::vector<std::u16string>> bad = {
      {},
      {u"x"},
      {u"d", W(arc)},
      {u"x", u"-y", W(arc)},
      {u"x", u"-o", W(arc)},
      {u"t", W(arc), u"Header.xml"},
      {u"a", u"-o" + W(out), W(arc)},
  };
  for (const auto& args : bad) EXPECT_FALSE(RunSevenZip(args)) << args.size();
  EXPECT_TRUE(RunSevenZip({u"x", u"-o" + W(out), W(arc)}));
}

TEST(RunSevenZip, SignatureCheck) {
  std::string dir = TestEnv::MakeTempDir("sig");
  const std::string sig("\x37\x7a\xbc\xaf\x27\x1c", 6);
  struct Case {
    const char* name;
    const char* bytes;
    size_t size;
    bool expected;
  } cases[] = {
      {"empty", "", 0, false},
      {"five", sig.data(), 5, false},
      {"six", sig.data(), 6, true},
      {"wrong", "7z\xbc\xaf\x27\x1d", 6, false},
  };
  for (const Case& c : cases) {
    Write(dir + "/" + c.name, std::string(c.bytes, c.size));
    EXPECT_EQ(ArchiveIsSevenZip(W(dir + "/" + c.name)), c.expected) << c.name;
  }
  Write(dir + "/longer", sig + "anything follows");
  EXPECT_TRUE(ArchiveIsSevenZip(W(dir + "/longer")));
  EXPECT_FALSE(ArchiveIsSevenZip(W(dir)));
  EXPECT_FALSE(ArchiveIsSevenZip(W(dir + "/missing")));
  EXPECT_FALSE(ArchiveIsSevenZip(u""));
}

TEST(RunSevenZip, InteroperatesWithThe7zProgram) {
  std::string program = SevenZipProgram();
  if (program.empty()) GTEST_SKIP() << "no 7z program installed";
  std::string src = MakeSource();

  // What we write, 7z tests and extracts.
  std::string ours = MakeArchive(src);
  EXPECT_TRUE(RunProgram({program, "t", ours}));
  std::string out = TestEnv::MakeTempDir("by7z");
  ASSERT_TRUE(RunProgram({program, "x", "-o" + out, ours}));
  ExpectSourceTree(out);

  // What 7z writes stored, we test and extract.
  std::string theirs = TestEnv::MakeTempDir("arc") + "/theirs.7z";
  ASSERT_TRUE(RunProgram({program, "a", theirs, src + "/Header.xml", src + "/media", "-mx0"}));
  EXPECT_TRUE(ArchiveIsSevenZip(W(theirs)));
  EXPECT_TRUE(ArchiveTest(W(theirs)));
  std::string mine = TestEnv::MakeTempDir("byus");
  ASSERT_TRUE(ArchiveExtract(W(theirs), W(mine)));
  ExpectSourceTree(mine);

  // Adding to 7z's archive keeps it readable by 7z.
  Write(src + "/Preview.jpg", "jpeg");
  ASSERT_TRUE(ArchiveAddStored({W(src + "/Preview.jpg")}, W(theirs)));
  std::string again = TestEnv::MakeTempDir("again");
  ASSERT_TRUE(RunProgram({program, "x", "-o" + again, theirs}));
  ExpectSourceTree(again);
  EXPECT_EQ(TestEnv::ReadBytes(again + "/Preview.jpg"), "jpeg");
}
