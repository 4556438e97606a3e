#include "platform/PlatformFiles.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TestEnv.h"

namespace {
namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// A second name for a finished file: the same data under both names, with
// the time of the naming; refused, with nothing changed, where a copy is
// the only way.
TEST(PlatformFiles, LinkFileDurablyNamesTheFileAgainOrChangesNothing) {
  const std::string dir = TestEnv::MakeTempDir("link");
  const std::string source = dir + "/Content.xml";
  Write(source, "<Content/>");
  // Old enough that a fresh time shows.
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), old, 0), 0);

  const std::string target = dir + "/Content_1.xml";
  const time_t before = time(nullptr);
  ASSERT_TRUE(Platform::LinkFileDurably(source, target));
  EXPECT_EQ(Read(target), "<Content/>");
  struct stat a {}, b {};
  ASSERT_EQ(stat(source.c_str(), &a), 0);
  ASSERT_EQ(stat(target.c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);
  EXPECT_GE(b.st_mtim.tv_sec, before);

  // An existing target, a missing source, a folder, an empty name.
  Write(dir + "/taken.xml", "mine");
  fs::create_directory(dir + "/folder");
  struct Case {
    std::string source, target;
  };
  const Case refused[] = {{source, dir + "/taken.xml"},
                          {dir + "/missing.xml", dir + "/new1.xml"},
                          {dir + "/folder", dir + "/new2.xml"},
                          {"", dir + "/new3.xml"},
                          {source, ""},
                          {source, dir + "/no/such/folder/x.xml"}};
  for (const Case& c : refused) {
    EXPECT_FALSE(Platform::LinkFileDurably(c.source, c.target)) << c.source << " " << c.target;
  }
  EXPECT_EQ(Read(dir + "/taken.xml"), "mine");
  for (const char* name : {"/new1.xml", "/new2.xml", "/new3.xml"})
    EXPECT_FALSE(fs::exists(dir + name)) << name;
  fs::remove_all(dir);
}

// Writing a file out ahead of its flush: started for a regular file, which
// stays as it was; refused for anything else, without blocking on a pipe.
TEST(PlatformFiles, StartWritingToDiskTakesRegularFilesOnly) {
  const std::string dir = TestEnv::MakeTempDir("writeback");
  Write(dir + "/Content.xml", "<Content/>");
  fs::create_directory(dir + "/folder");
  ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
  EXPECT_TRUE(Platform::StartWritingToDisk(dir + "/Content.xml"));
  EXPECT_EQ(Read(dir + "/Content.xml"), "<Content/>");
  for (const std::string& path : {dir + "/missing.xml", dir + "/folder", dir + "/pipe",
                                  std::string()})
    EXPECT_FALSE(Platform::StartWritingToDisk(path)) << path;
  fs::remove_all(dir);
}

// Kinds alone come from the listing: the same kinds and links as with the
// status of every entry, only sizes and times are left out.
TEST(PlatformFiles, ListingWithoutInfoKeepsEveryKind) {
  const std::string dir = TestEnv::MakeTempDir("kinds");
  fs::create_directory(dir + "/folder");
  Write(dir + "/file.nodl", "12345");
  fs::create_symlink(dir + "/folder", dir + "/folder-link");
  fs::create_symlink(dir + "/file.nodl", dir + "/file-link");
  fs::create_symlink(dir + "/missing", dir + "/dangling");
  ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
  std::vector<Platform::FolderEntry> full, kinds;
  ASSERT_TRUE(Platform::ListFolder(dir, full));
  ASSERT_TRUE(Platform::ListFolder(dir, kinds, false));
  ASSERT_EQ(full.size(), 6u);
  ASSERT_EQ(kinds.size(), full.size());
  for (size_t i = 0; i < full.size(); ++i) {
    SCOPED_TRACE(full[i].name);
    EXPECT_EQ(kinds[i].name, full[i].name);
    EXPECT_EQ(kinds[i].isFolder, full[i].isFolder);
    EXPECT_EQ(kinds[i].isSymlink, full[i].isSymlink);
    EXPECT_EQ(kinds[i].isFile, full[i].isFile);
    if (full[i].name == "file.nodl") {
      EXPECT_EQ(full[i].size, 5u);
      EXPECT_EQ(kinds[i].size, 0u);
    }
  }
}
