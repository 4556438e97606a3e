// Sharing into the public sharing folder under the test run's temporary
// HOME: what lands there for which list of files (a file already there,
// an empty list, a source with a query, two sources of one name, a missing
// source among others, a file standing where the folder belongs), the
// answer, and the single-file share that does nothing.
#include "gui/content/RShare.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "support/TestEnv.h"

namespace {

namespace fs = std::filesystem;

std::string U8(const std::u16string& text) { return RStringUtils::ToUTF8(text); }
std::u16string U16(const std::string& text) { return RStringUtils::ToUTF16(text); }

// Names and contents of the files in a folder.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    files[entry.path().filename().string()] = TestEnv::ReadBytes(entry.path().string());
  }
  return files;
}

class ShareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = U8(RShare::GetPublicSharingFolder());
    fs::remove_all(folder);
    fs::remove(folder);
    sources = TestEnv::MakeTempDir("share");
  }
  void TearDown() override { fs::remove_all(folder); }

  // A source file below the test's own folder.
  std::u16string Source(const std::string& name, const std::string& bytes) {
    const std::string path = sources + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    EXPECT_TRUE(TestEnv::WriteBytes(path, bytes));
    return U16(path);
  }

  std::string folder;
  std::string sources;
};

TEST_F(ShareTest, FilesLandInThePublicSharingFolder) {
  struct Case {
    const char* name;
    // Files (name, bytes) in the folder before the call.
    std::map<std::string, std::string> before;
    // Sources: a name below the test folder, or "@name" for one already in
    // the sharing folder, or "!name" for one that does not exist.
    std::vector<std::pair<std::string, std::string>> files;
    bool answer;
    std::map<std::string, std::string> after;
  };
  const Case cases[] = {
      {"an empty list makes the folder", {}, {}, true, {}},
      {"two files", {}, {{"a.nodl", "A"}, {"b.png", "B"}}, true, {{"a.nodl", "A"}, {"b.png", "B"}}},
      {"a file already there", {{"s.txt", "S"}}, {{"@s.txt", ""}}, true, {{"s.txt", "S"}}},
      {"a query is cut", {}, {{"q/map.nodl?dl=1", "Q"}}, true, {{"map.nodl", "Q"}}},
      {"the later of one name", {}, {{"one/c.txt", "first"}, {"two/c.txt", "second"}}, true,
       {{"c.txt", "second"}}},
      {"an earlier copy replaced", {{"d.txt", "old"}}, {{"d.txt", "new"}}, true, {{"d.txt", "new"}}},
      {"a missing source among others", {}, {{"!gone.txt", ""}, {"e.txt", "E"}}, false,
       {{"e.txt", "E"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    if (!c.before.empty()) fs::create_directories(folder);
    for (const auto& [name, bytes] : c.before) TestEnv::WriteBytes(folder + "/" + name, bytes);
    std::vector<std::u16string> paths;
    // The files already in the folder that are shared again, by inode.
    std::map<std::string, ino_t> inFolder;
    for (const auto& [name, bytes] : c.files) {
      if (name[0] == '@') {
        const std::string path = folder + "/" + name.substr(1);
        paths.push_back(U16(path));
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0);
        inFolder[path] = st.st_ino;
      } else if (name[0] == '!') {
        paths.push_back(U16(sources + "/" + name.substr(1)));
      } else {
        paths.push_back(Source(name, bytes));
      }
    }

    EXPECT_EQ(RShare::ShareFiles(paths), c.answer);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(Contents(folder), c.after);
    for (const auto& [path, inode] : inFolder) {
      // Left as it was: no copy was made over it.
      struct stat st {};
      ASSERT_EQ(stat(path.c_str(), &st), 0);
      EXPECT_EQ(st.st_ino, inode);
    }
  }
}

TEST_F(ShareTest, AFileWhereTheFolderBelongsSharesNothing) {
  fs::create_directories(fs::path(folder).parent_path());
  ASSERT_TRUE(TestEnv::WriteBytes(folder, "not a folder"));
  EXPECT_FALSE(RShare::ShareFiles({Source("f.txt", "F")}));
  EXPECT_EQ(TestEnv::ReadBytes(folder), "not a folder");
}

TEST_F(ShareTest, ASingleImageShareDoesNothing) {
  const std::u16string picture = Source("p.png", "P");
  for (int kind : {1, 6, 99}) EXPECT_FALSE(RShare::ShareImageFile(picture, kind)) << kind;
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(TestEnv::ReadBytes(U8(picture)), "P");
}

}  // namespace
