/*
 * Exercises the file side of RFile on real files: reading and writing text and bytes, copying,
 * moving, renaming, deleting, permissions, sizes and list filters. Each test starts in its own
 * temporary directory, prepares files with TestEnv, std::filesystem or POSIX calls, and hands
 * RFile the UTF-16 paths of WP. Besides results, the tests check what a failed operation leaves
 * behind: Entries shows stray temporaries and ModeOf the permission bits. Moves between volumes
 * need a second file system, found by OtherVolumeDir, and the blocked move runs in a child process
 * that gives up its capabilities.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "support/TestEnv.h"

namespace {
namespace fs = std::filesystem;

std::u16string W(const std::string& s) { return RStringUtils::ToUTF16(s); }

// Only the nine permission bits are kept, without the file type. stat follows links, and because
// st starts zeroed, a path that cannot be examined yields 0.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

void SetMtime(const std::string& path, int64_t seconds) {
  // UTIME_OMIT keeps the access time; only the modification time in the second slot changes.
  struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The order of a directory iterator is unspecified, so the names are sorted to be comparable with
// a fixed list. Hidden files are included, which lets leftover temporaries show up.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A second file system for moves that cannot be plain renames.
std::string OtherVolumeDir() {
  struct stat a {}, b {};
  // Equal device numbers mean that both folders lie on one file system, where a rename would do.
  // The empty string tells the caller that there is no second one.
  if (stat("/dev/shm", &a) != 0 || stat(TestEnv::Home().c_str(), &b) != 0 || a.st_dev == b.st_dev) {
    return std::string();
  }
  std::string dir = "/dev/shm/tarlen-test-XXXXXX";
  // mkdtemp replaces the six X in the buffer itself, so dir holds the real name afterwards. The
  // caller has to remove the folder, which lies outside the test's own directory.
  return mkdtemp(dir.data()) ? dir : std::string();
}

class RFileIO : public ::testing::Test {
 protected:
  void SetUp() override { dir = TestEnv::MakeTempDir("io"); }
  std::string P(const std::string& name) const { return dir + "/" + name; }
  std::u16string WP(const std::string& name) const { return W(P(name)); }
  std::string dir;
};

TEST_F(RFileIO, ReadTextFileRules) {
  std::u16string text = u"keep";
  // A failed read leaves the caller's text alone, while the form that returns a string can only
  // answer with an empty one.
  EXPECT_FALSE(RFile::ReadTextFile(WP("missing.txt"), text));
  EXPECT_EQ(text, u"keep");
  EXPECT_EQ(RFile::ReadTextFileString(WP("missing.txt")), u"");

  ASSERT_TRUE(TestEnv::WriteBytes(P("empty.txt"), ""));
  // An empty file is a successful read, so this time the old text is cleared.
  EXPECT_TRUE(RFile::ReadTextFile(WP("empty.txt"), text));
  EXPECT_EQ(text, u"");

  // The three bytes of the UTF-8 mark decode to U+FEFF, which stays as the first character; a
  // caller that does not want it has to strip it.
  ASSERT_TRUE(TestEnv::WriteBytes(P("bom.txt"), "\xEF\xBB\xBFok"));
  EXPECT_EQ(RFile::ReadTextFileString(WP("bom.txt")), u"\uFEFFok");
  // The explicit length 5 keeps the part after the zero byte, where a plain literal would end.
  // Reading must not stop there either.
  ASSERT_TRUE(TestEnv::WriteBytes(P("zero.txt"), std::string("ab\0cd", 5)));
  EXPECT_EQ(RFile::ReadTextFileString(WP("zero.txt")), std::u16string(u"ab\0cd", 5));
  std::string bytes;
  EXPECT_TRUE(RFile::ReadTextFileA(WP("zero.txt"), bytes));
  EXPECT_EQ(bytes, std::string("ab\0cd", 5));
  EXPECT_FALSE(RFile::ReadTextFile(W(dir), text));  // a folder is no text file

  // Repeated attempts do not turn a missing file into a success.
  EXPECT_FALSE(RFile::ReadTextFileRetry(WP("missing.txt"), text, 3, 1));
  EXPECT_TRUE(RFile::ReadTextFileRetry(WP("bom.txt"), text, 3, 1));
}

TEST_F(RFileIO, WriteTextFileWritesUtf8WithoutMark) {
  // U+00E9 becomes the bytes C3 A9, and the line ending is written as given, without translation.
  EXPECT_TRUE(RFile::WriteTextFile(WP("a.txt"), u"\u00e9\r\nx"));
  EXPECT_EQ(TestEnv::ReadBytes(P("a.txt")), "\xC3\xA9\r\nx");
  EXPECT_TRUE(RFile::WriteTextFile(WP("empty.txt"), u""));
  EXPECT_TRUE(fs::exists(P("empty.txt")));
  EXPECT_EQ(fs::file_size(P("empty.txt")), 0u);

  std::ostringstream stream;
  // When a stream is passed, the text goes there and no file is made at the path.
  EXPECT_TRUE(RFile::WriteTextFile(WP("s.txt"), u"into stream", &stream));
  EXPECT_EQ(stream.str(), "into stream");
  EXPECT_FALSE(fs::exists(P("s.txt")));

  // With zero attempts nothing is tried, so the result is failure and no file appears.
  EXPECT_FALSE(RFile::WriteTextFileRetry(WP("r.txt"), u"x", 0, 1));
  EXPECT_FALSE(fs::exists(P("r.txt")));
  // Writing does not make missing parent folders; the listing below would show a folder named no.
  EXPECT_FALSE(RFile::WriteTextFileRetry(WP("no/such/folder.txt"), u"x", 3, 1));
  EXPECT_TRUE(RFile::WriteTextFileRetry(WP("r.txt"), u"x", 2, 1));
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"a.txt", "empty.txt", "r.txt"}));
}

// The old content stays whole until the new one replaces it in one step: a
// reader that had the old file open still sees all of it.
TEST_F(RFileIO, WritingReplacesTheFileOnlyWhenComplete) {
  ASSERT_TRUE(TestEnv::WriteBytes(P("doc.xml"), "old content"));
  chmod(P("doc.xml").c_str(), 0640);
  // The descriptor stays bound to the old file even after another takes over its name. Had the
  // write truncated the file in place, the read below would not return the 11 bytes of "old
  // content".
  int oldFd = open(P("doc.xml").c_str(), O_RDONLY);
  ASSERT_GE(oldFd, 0);
  EXPECT_TRUE(RFile::WriteTextFileA(WP("doc.xml"), "new"));
  char buffer[32] = {};
  EXPECT_EQ(pread(oldFd, buffer, sizeof(buffer), 0), 11);
  EXPECT_STREQ(buffer, "old content");
  close(oldFd);
  EXPECT_EQ(TestEnv::ReadBytes(P("doc.xml")), "new");
  EXPECT_EQ(ModeOf(P("doc.xml")), 0640u);  // permissions survive the replacement
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"doc.xml"});  // no temporary left

  // A read-only file and a folder are not overwritten.
  ASSERT_TRUE(RFile::SetReadOnly(WP("doc.xml"), true, false));
  // Renaming over a file needs write permission on its folder, not on the file, so the refusal has
  // to come from a look at the file's own mode.
  EXPECT_FALSE(RFile::WriteTextFile(WP("doc.xml"), u"x"));
  EXPECT_EQ(TestEnv::ReadBytes(P("doc.xml")), "new");
  EXPECT_FALSE(RFile::WriteFileData(W(dir), "x", 1));
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"doc.xml"});
}

TEST_F(RFileIO, WritingThroughALinkKeepsTheLink) {
  ASSERT_TRUE(TestEnv::WriteBytes(P("real.txt"), "old"));
  ASSERT_EQ(symlink(P("real.txt").c_str(), P("link.txt").c_str()), 0);
  // Renaming a new file onto the link's own path would turn the link into a plain file. The link
  // has to be resolved first so that real.txt is the one replaced.
  EXPECT_TRUE(RFile::WriteTextFile(WP("link.txt"), u"new"));
  EXPECT_TRUE(fs::is_symlink(P("link.txt")));
  EXPECT_EQ(TestEnv::ReadBytes(P("real.txt")), "new");
}

TEST_F(RFileIO, ProtectedFilesAreForTheOwnerOnly) {
  ASSERT_TRUE(TestEnv::WriteBytes(P("Session.xml"), "old"));
  chmod(P("Session.xml").c_str(), 0644);
  // An ordinary write keeps the mode of the file it replaces; this one narrows 0644 to 0600, and a
  // new file gets 0600 as well.
  EXPECT_TRUE(RFile::WriteProtectedFile(WP("Session.xml"), "secret", 6));
  EXPECT_EQ(ModeOf(P("Session.xml")), 0600u);
  EXPECT_EQ(TestEnv::ReadBytes(P("Session.xml")), "secret");
  EXPECT_TRUE(RFile::WriteProtectedFile(WP("new.bin"), "k", 1));
  EXPECT_EQ(ModeOf(P("new.bin")), 0600u);
}

TEST_F(RFileIO, ReadFileDataAndBase64) {
  uint64_t size = 99;
  // A null result has two meanings, told apart by size: a missing file leaves it at 99, an empty
  // file sets it to 0.
  EXPECT_EQ(RFile::ReadFileData(WP("missing"), size), nullptr);
  EXPECT_EQ(size, 99u);
  ASSERT_TRUE(TestEnv::WriteBytes(P("empty"), ""));
  EXPECT_EQ(RFile::ReadFileData(WP("empty"), size), nullptr);
  EXPECT_EQ(size, 0u);
  ASSERT_TRUE(TestEnv::WriteBytes(P("abc"), std::string("a\0c", 3)));
  auto data = RFile::ReadFileData(WP("abc"), size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get()), 3), std::string("a\0c", 3));

  // The result is appended to what the string already holds. The bytes 61 00 63 split into the
  // six-bit values 24, 16, 1 and 35, which are Y, Q, B and j.
  std::u16string base64 = u">";
  EXPECT_TRUE(RFile::ReadFileBase64(WP("abc"), base64));
  EXPECT_EQ(base64, u">YQBj");
  // An empty file is reported as failure, in line with the null result of ReadFileData.
  EXPECT_FALSE(RFile::ReadFileBase64(WP("empty"), base64));
}

// Sizes are 64-bit: a sparse file over 4 GiB reports its whole size.
TEST_F(RFileIO, SizesOver4GiBAreNotTruncated) {
  // This is 5368709123 bytes; cut to 32 bits it would read as 1073741827.
  const uint64_t size = (5ull << 30) + 3;
  int fd = open(P("big.bin").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // ftruncate extends the file without writing data, so on a file system with sparse files it
  // takes next to no space.
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
  close(fd);
  EXPECT_EQ(RFile::GetFileSize64(WP("big.bin")), size);
  EXPECT_EQ(RFile::GetFileSize(WP("big.bin")), size);
  // The unit is decimal and further digits are cut, not rounded: 5368709123 / 10^9 is 5.3687,
  // shown as 5.36. Binary units would give 5.00.
  EXPECT_EQ(RFile::FormatFileSize(RFile::GetFileSize64(WP("big.bin"))), u"5.36 GB");
  std::map<std::u16string, uint64_t> sizes;
  ASSERT_TRUE(RFile::ListFolderWithInfo(W(dir), sizes, false, false, true));
  EXPECT_EQ(sizes[WP("big.bin")], size);
  EXPECT_EQ(RFile::GetFileSize64(WP("missing")), 0u);
}

TEST_F(RFileIO, QueriesAndEmptyFiles) {
  EXPECT_FALSE(RFile::FileExists(u""));
  EXPECT_FALSE(RFile::FileExists(W(dir)));
  EXPECT_FALSE(RFile::IsReadable(W(dir)));
  ASSERT_TRUE(TestEnv::WriteBytes(P("f.txt"), "12345"));
  EXPECT_TRUE(RFile::FileExists(WP("f.txt")));
  EXPECT_TRUE(RFile::IsReadable(WP("f.txt")));
  // An existing file is emptied, not refused: its five bytes are gone afterwards.
  EXPECT_TRUE(RFile::CreateEmptyFile(WP("f.txt")));
  EXPECT_EQ(fs::file_size(P("f.txt")), 0u);
  EXPECT_TRUE(RFile::CreateEmptyFile(WP("g.txt")));
  EXPECT_TRUE(RFile::FileExists(WP("g.txt")));

  SetMtime(P("f.txt"), 1000000000);
  EXPECT_EQ(RFile::GetModifiedTime(WP("f.txt")), 1000000000);
  // A missing file has the time 0, so this value cannot be told from a real time of 0.
  EXPECT_EQ(RFile::GetModifiedTime(WP("missing")), 0);
}

TEST_F(RFileIO, Streams) {
  std::ofstream out;
  ASSERT_TRUE(RFile::OpenOutputStream(out, WP("s.bin"), false));
  out << "abc";
  // The stream is still open from the first call, and opening an open std::ofstream fails. It has
  // to be closed first, which also flushes "abc" to the file before "def" is appended.
  ASSERT_TRUE(RFile::OpenOutputStream(out, WP("s.bin"), true));  // reopens, appending
  out << "def";
  out.close();
  std::ifstream in;
  ASSERT_TRUE(RFile::OpenInputStream(in, WP("s.bin")));
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "abcdef");
  EXPECT_FALSE(RFile::OpenInputStream(in, WP("missing")));
  // Linux lets a directory be opened for reading, so a successful open alone does not prove that
  // the path is a file.
  EXPECT_FALSE(RFile::OpenInputStream(in, W(dir)));
  // Without appending, merely opening the stream empties the file.
  ASSERT_TRUE(RFile::OpenOutputStream(out, WP("s.bin"), false));
  out.close();
  EXPECT_EQ(fs::file_size(P("s.bin")), 0u);
}

TEST_F(RFileIO, MimeTypes) {
  EXPECT_EQ(RFile::GetMimeType(1), u"application/octet-stream");
  EXPECT_EQ(RFile::GetMimeType(4), u"text/xml");
  // The codes 4 and 12 share one type, while 0 and 13 at the end have none and give an empty
  // string.
  EXPECT_EQ(RFile::GetMimeType(12), u"text/xml");
  EXPECT_EQ(RFile::GetMimeType(10), u"image/*");
  EXPECT_EQ(RFile::GetMimeType(11), u"text/html");
  EXPECT_EQ(RFile::GetMimeType(0), u"");
  EXPECT_EQ(RFile::GetMimeType(13), u"");
}

TEST_F(RFileIO, CopyFileRules) {
  ASSERT_TRUE(TestEnv::WriteBytes(P("src"), "source"));
  ASSERT_TRUE(TestEnv::WriteBytes(P("dst"), "target"));
  // Without permission to overwrite, an existing target makes the copy fail and both files stay as
  // they were.
  EXPECT_FALSE(RFile::CopyFile(WP("src"), WP("dst"), false));
  EXPECT_EQ(TestEnv::ReadBytes(P("dst")), "target");
  EXPECT_EQ(TestEnv::ReadBytes(P("src")), "source");

  ASSERT_TRUE(RFile::SetReadOnly(WP("dst"), true, false));
  // With overwriting allowed, even a read-only target is replaced.
  EXPECT_TRUE(RFile::CopyFile(WP("src"), WP("dst"), true));
  EXPECT_EQ(TestEnv::ReadBytes(P("dst")), "source");
  // The replaced file's read-only flag does not pass to the new copy.
  EXPECT_TRUE(RFile::WriteTextFile(WP("dst"), u"edited"));

  // Missing parent folders of the target are made, unlike when writing a text file.
  EXPECT_TRUE(RFile::CopyFile(WP("src"), WP("new/deep/copy"), false));
  EXPECT_EQ(TestEnv::ReadBytes(P("new/deep/copy")), "source");
}

// A copy from a source that vanished or cannot be read leaves the target alone.
TEST_F(RFileIO, FailedCopyLeavesTheTargetIntact) {
  ASSERT_TRUE(TestEnv::WriteBytes(P("dst"), "precious"));
  EXPECT_FALSE(RFile::CopyFile(WP("gone"), WP("dst"), true));
  EXPECT_EQ(TestEnv::ReadBytes(P("dst")), "precious");
  // A plain open of a pipe for reading waits until a writer appears, so the copy has to recognise
  // that this is no regular file or the test would hang.
  ASSERT_EQ(mkfifo(P("pipe").c_str(), 0600), 0);
  EXPECT_FALSE(RFile::CopyFile(WP("pipe"), WP("dst"), true));  // unreadable as a file
  EXPECT_EQ(TestEnv::ReadBytes(P("dst")), "precious");
  EXPECT_FALSE(RFile::CopyFile(WP("gone"), WP("fresh"), true));
  EXPECT_FALSE(fs::exists(P("fresh")));
  // The listing proves that the failed copies left neither a target nor a temporary behind.
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"dst", "pipe"}));
}

TEST_F(RFileIO, MoveRules) {
  ASSERT_TRUE(TestEnv::WriteBytes(P("a"), "A"));
  ASSERT_TRUE(TestEnv::WriteBytes(P("b"), "B"));
  // Moving a file onto itself succeeds even without permission to overwrite, and must not delete
  // it: the later moves still need a.
  EXPECT_TRUE(RFile::Move(WP("a"), WP("a"), false, false));
  EXPECT_FALSE(RFile::Move(WP("missing"), WP("c"), true, true));
  // The third argument decides about replacing: false keeps b, and true further down lets the
  // content of a take its place.
  EXPECT_FALSE(RFile::Move(WP("a"), WP("b"), false, true));
  EXPECT_EQ(TestEnv::ReadBytes(P("b")), "B");
  EXPECT_TRUE(RFile::Move(WP("a"), WP("b"), true, false));
  EXPECT_FALSE(fs::exists(P("a")));
  EXPECT_EQ(TestEnv::ReadBytes(P("b")), "A");
  // The folders sub/dir do not exist yet and are made by the move.
  EXPECT_TRUE(RFile::MoveArgs(WP("b"), WP("sub/dir/b"), false, false));
  EXPECT_EQ(TestEnv::ReadBytes(P("sub/dir/b")), "A");

  // Folders: an existing target folder is replaced only when asked.
  fs::create_directories(P("f1/x"));
  fs::create_directories(P("f2/y"));
  EXPECT_FALSE(RFile::Move(WP("f1"), WP("f2"), false, false));
  EXPECT_TRUE(fs::exists(P("f2/y")));
  // The target folder is replaced as a whole, not merged: x arrives and y is gone. The listing
  // below also shows that no copy of the old f2 stays beside it.
  EXPECT_TRUE(RFile::Move(WP("f1"), WP("f2"), true, false));
  EXPECT_TRUE(fs::exists(P("f2/x")));
  EXPECT_FALSE(fs::exists(P("f2/y")));
  EXPECT_FALSE(fs::exists(P("f1")));
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"f2", "sub"}));
}

// Across file systems a file is copied beside the target, renamed into place
// and only then is the source deleted; a failure loses neither file.
TEST_F(RFileIO, MoveAcrossFileSystems) {
  std::string other = OtherVolumeDir();
  if (other.empty()) GTEST_SKIP() << "no second file system";
  std::string src = other + "/map.nodl";
  ASSERT_TRUE(TestEnv::WriteBytes(src, "moved"));
  // A move across file systems is a copy and a delete, so the new file would carry the current
  // time unless the old one is set on it. A time far in the past makes the difference visible.
  SetMtime(src, 1234567890);
  ASSERT_TRUE(TestEnv::WriteBytes(P("map.nodl"), "old"));
  EXPECT_TRUE(RFile::Move(W(src), WP("map.nodl"), true, false));
  EXPECT_EQ(TestEnv::ReadBytes(P("map.nodl")), "moved");
  EXPECT_EQ(RFile::GetModifiedTime(WP("map.nodl")), 1234567890);
  EXPECT_FALSE(fs::exists(src));

  // The copy cannot be made: the target stays.
  ASSERT_EQ(mkfifo(src.c_str(), 0600), 0);
  // The first move freed the source path, and the pipe now there cannot be copied as a file.
  // Overwriting is allowed, yet the target may only be given up once the copy is complete.
  EXPECT_FALSE(RFile::Move(W(src), WP("map.nodl"), true, true));
  EXPECT_EQ(TestEnv::ReadBytes(P("map.nodl")), "moved");
  EXPECT_TRUE(fs::exists(src));

  // A folder is not copied across; the replaced target folder comes back.
  fs::create_directories(other + "/folder/inner");
  fs::create_directories(P("folder/kept"));
  EXPECT_FALSE(RFile::Move(W(other + "/folder"), WP("folder"), true, true));
  EXPECT_TRUE(fs::exists(P("folder/kept")));
  EXPECT_TRUE(fs::exists(other + "/folder/inner"));
  // A target folder set aside under another name and not put back would show up here.
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"folder", "map.nodl"}));
  fs::remove_all(other);
}

// The source lies in a folder that may not be written: it cannot leave, so
// the move fails and leaves no copy, and an existing target stays as it was.
// Run in a child without capabilities so that the folder's mode binds also
// for root.
TEST_F(RFileIO, AMoveWhoseSourceCannotLeaveChangesNothing) {
  struct Row {
    const char* name;
    bool targetExists;
  };
  const Row rows[] = {{"no target", false}, {"existing target", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The row's name is part of both folder names, so the two cases do not share files.
    const std::string locked = P(std::string("locked ") + row.name);
    const std::string open = P(std::string("open ") + row.name);
    fs::create_directories(locked);
    fs::create_directories(open);
    ASSERT_TRUE(TestEnv::WriteBytes(locked + "/map.nodl", "source"));
    if (row.targetExists) {
      ASSERT_TRUE(TestEnv::WriteBytes(open + "/map.nodl", "old"));
    }
    // Without write permission on the folder its entries can be neither renamed nor unlinked,
    // though the file can still be read and copied.
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    auto run = [&] {
      // Version 3 of the interface splits the capability sets over two structures, both zeroed
      // here to clear everything. The pid 0 means the calling thread.
      __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
      __user_cap_data_struct caps[2] = {};
      if (syscall(SYS_capset, &header, caps) != 0) _exit(3);
      const bool moved = RFile::Move(W(locked + "/map.nodl"), W(open + "/map.nodl"), true, true);
      // The exit code names the outcome: 3 if the capabilities could not be dropped, 4 if the move
      // claimed success, 0 if it was refused. Only 0 passes.
      _exit(moved ? 4 : 0);
    };
    // The statement runs in a child process, so the test itself keeps its capabilities, while
    // changes on disk remain visible to the checks below.
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
    // Write permission is given back so that the folder can be emptied when the test directory is
    // cleaned up.
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(TestEnv::ReadBytes(locked + "/map.nodl"), "source");
    // A copy made before the source proved unremovable must have been taken away again, so the
    // folder holds just what it held before.
    EXPECT_EQ(Entries(open), row.targetExists ? std::vector<std::string>{"map.nodl"}
                                              : std::vector<std::string>{});
    if (row.targetExists) {
      EXPECT_EQ(TestEnv::ReadBytes(open + "/map.nodl"), "old");
    }
  }
}

TEST_F(RFileIO, RenameRules) {
  ASSERT_TRUE(TestEnv::WriteBytes(P("map.nodl"), "m"));
  EXPECT_FALSE(RFile::Rename(u"", WP("x")));
  EXPECT_FALSE(RFile::Rename(WP("map.nodl"), u""));
  EXPECT_TRUE(RFile::Rename(WP("map.nodl"), WP("map.nodl")));
  // Names are case-sensitive here: a change of case is a real rename.
  EXPECT_TRUE(RFile::Rename(WP("map.nodl"), WP("Map.nodl")));
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"Map.nodl"});
  EXPECT_TRUE(RFile::Rename(WP("Map.nodl"), W(P("\u00e9.nodl"))));
  // The change of case also works outside ASCII, where the two names differ in their UTF-8 bytes.
  EXPECT_TRUE(RFile::Rename(W(P("\u00e9.nodl")), W(P("\u00c9.nodl"))));
  EXPECT_TRUE(fs::exists(P("\u00c9.nodl")));

  ASSERT_TRUE(TestEnv::WriteBytes(P("other"), "o"));
  // The rename() of POSIX silently replaces an existing file, so a taken name has to be detected
  // beforehand.
  EXPECT_FALSE(RFile::Rename(W(P("\u00c9.nodl")), WP("other")));
  EXPECT_EQ(TestEnv::ReadBytes(P("other")), "o");
  EXPECT_EQ(TestEnv::ReadBytes(P("\u00c9.nodl")), "m");
}

TEST_F(RFileIO, DeleteFileAndReadOnly) {
  ASSERT_TRUE(TestEnv::WriteBytes(P("ro"), "x"));
  ASSERT_TRUE(RFile::SetReadOnly(WP("ro"), true, false));
  // 0222 covers the write bits of owner, group and others; read-only means that all three are off.
  EXPECT_EQ(ModeOf(P("ro")) & 0222, 0u);
  EXPECT_TRUE(RFile::DeleteFile(WP("ro")));
  EXPECT_FALSE(fs::exists(P("ro")));
  // Deleting a file that is already gone is a failure, as is an empty path or a folder.
  EXPECT_FALSE(RFile::DeleteFile(WP("ro")));
  EXPECT_FALSE(RFile::DeleteFile(u""));
  EXPECT_FALSE(RFile::DeleteFile(W(dir)));
  EXPECT_FALSE(RFile::SetReadOnly(WP("missing"), true, false));

  // A link is removed, not what it points to.
  ASSERT_TRUE(TestEnv::WriteBytes(P("target"), "t"));
  ASSERT_EQ(symlink(P("target").c_str(), P("link").c_str()), 0);
  EXPECT_TRUE(RFile::DeleteFile(WP("link")));
  EXPECT_EQ(TestEnv::ReadBytes(P("target")), "t");

  fs::create_directories(P("tree/sub"));
  ASSERT_TRUE(TestEnv::WriteBytes(P("tree/sub/f"), "f"));
  ASSERT_TRUE(RFile::SetReadOnly(W(P("tree")), true, true));
  // With the last flag set the change reaches files and subfolders at any depth, not only the
  // named folder.
  EXPECT_EQ(ModeOf(P("tree/sub/f")) & 0222, 0u);
  EXPECT_EQ(ModeOf(P("tree/sub")) & 0222, 0u);
  ASSERT_TRUE(RFile::SetReadOnly(W(P("tree")), false, true));
  // Setting read-only is checked on all three write bits, clearing it only on the owner's bit,
  // 0200.
  EXPECT_NE(ModeOf(P("tree")) & 0200, 0u);
  EXPECT_NE(ModeOf(P("tree/sub")) & 0200, 0u);
  EXPECT_NE(ModeOf(P("tree/sub/f")) & 0200, 0u);
}

TEST_F(RFileIO, ListFilters) {
  std::vector<std::u16string> paths = {u"C:\\a\\b.PNG", u"C:\\a\\b", u"C:\\a\\b.gif",
                                       u"/x/c.jpg"};
  // Extensions are given without the dot and match regardless of case. C:\a\b has none and is
  // dropped, and the paths that stay keep their order.
  RFile::FilterByExtension(paths, {u"png", u"jpg"});
  EXPECT_EQ(paths, (std::vector<std::u16string>{u"C:\\a\\b.PNG", u"/x/c.jpg"}));

  fs::create_directories(P("base/s"));
  fs::create_directories(P("other/s"));
  ASSERT_TRUE(TestEnv::WriteBytes(P("other/s/present.txt"), ""));
  std::vector<std::u16string> list = {WP("base/s/present.txt"), WP("base/s/absent.txt")};
  RFile::RemoveFilesPresentIn(list, WP("base"), WP("other"));
  EXPECT_EQ(list, std::vector<std::u16string>{WP("base/s/absent.txt")});
}
}  // namespace
