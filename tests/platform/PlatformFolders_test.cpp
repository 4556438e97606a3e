/*
 * Checks how the base, user and runtime folders are worked out from environment variables, the
 * user-dirs.dirs file and the home folder. The tests set up one of these sources, then compare the
 * path returned with the expected one. Both the environment and the file under the test home
 * outlive a single test, so a scoped object restores each changed variable and the fixture's
 * teardown deletes the file.
 */
#include "platform/PlatformFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/TestEnv.h"

namespace {
namespace fs = std::filesystem;
using Platform::UserFolder;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // Copies the old value into a string before changing anything, since setenv may invalidate the
  // pointer getenv returned. A null value unsets the variable.
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = getenv(name)) m_old = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* m_name;
  // Empty means the variable was unset, which differs from set to an empty string: the destructor
  // then unsets it again.
  std::optional<std::string> m_old;
};

class PlatformFolders : public ::testing::Test {
 protected:
  // Removing a file that does not exist is no error, so tests that wrote none pass through here
  // too.
  void TearDown() override { fs::remove(UserDirsFile()); }
  static std::string UserDirsFile() { return TestEnv::Home() + "/.config/user-dirs.dirs"; }
  static void WriteUserDirs(const std::string& content) {
    fs::create_directories(TestEnv::Home() + "/.config");
    ASSERT_TRUE(TestEnv::WriteBytes(UserDirsFile(), content));
  }
};

TEST_F(PlatformFolders, BaseFoldersFollowTheEnvironment) {
  const std::string home = TestEnv::Home();
  EXPECT_EQ(Platform::HomeFolder(), home);
  EXPECT_EQ(Platform::DataHomeFolder(), home + "/.local/share");
  EXPECT_EQ(Platform::ConfigHomeFolder(), home + "/.config");
  EXPECT_EQ(Platform::CacheHomeFolder(), home + "/.cache");
  {
    ScopedEnv data("XDG_DATA_HOME", "relative/data");  // not absolute: ignored
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv cache("XDG_CACHE_HOME", "relative/cache");
    EXPECT_EQ(Platform::DataHomeFolder(), home + "/.local/share");
    EXPECT_EQ(Platform::ConfigHomeFolder(), home + "/.config");
    EXPECT_EQ(Platform::CacheHomeFolder(), home + "/.cache");
  }
  {
    // The trailing slash must be dropped: "/elsewhere/data/" comes back as "/elsewhere/data".
    ScopedEnv data("XDG_DATA_HOME", "/elsewhere/data/");
    ScopedEnv cache("XDG_CACHE_HOME", "/elsewhere/cache/");
    EXPECT_EQ(Platform::DataHomeFolder(), "/elsewhere/data");
    EXPECT_EQ(Platform::CacheHomeFolder(), "/elsewhere/cache");
  }
}

TEST_F(PlatformFolders, UserFoldersFallBackToHome) {
  const std::string home = TestEnv::Home();
  EXPECT_EQ(Platform::UserFolderPath(UserFolder::Documents), home + "/Documents");
  EXPECT_EQ(Platform::UserFolderPath(UserFolder::Pictures), home + "/Pictures");
  EXPECT_EQ(Platform::UserFolderPath(UserFolder::Music), home + "/Music");
  EXPECT_EQ(Platform::UserFolderPath(UserFolder::Videos), home + "/Videos");
  EXPECT_EQ(Platform::UserFolderPath(UserFolder::Desktop), home + "/Desktop");
}

TEST_F(PlatformFolders, UserDirsEntries) {
  const std::string home = TestEnv::Home();
  // The documents line combines leading blanks, spaces around the equals sign, escaped quotes and
  // a trailing slash. The unquoted music value is ignored, so that folder falls back to the home
  // default. The last line only shares a prefix with the desktop key and must not replace its
  // value.
  WriteUserDirs(
      "# This file is written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
      "  XDG_DOCUMENTS_DIR = \"$HOME/My \\\"Docs\\\"/\"\n"
      "XDG_PICTURES_DIR=\"/srv/pictures\"\n"
      "XDG_MUSIC_DIR=relative/unquoted\n"
      "XDG_VIDEOS_DIR=\"videos\"\n"       // neither $HOME nor absolute: ignored
      "#XDG_VIDEOS_DIR=\"/commented\"\n"
      "XDG_DESKTOP_DIR_EXTRA=\"/not/this\"\n");
  EXPECT_EQ(Platform::UserFolderPath(UserFolder::Desktop), home + "/Schreibtisch");
  EXPECT_EQ(Platform::UserFolderPath(UserFolder::Documents), home + "/My \"Docs\"");
  EXPECT_EQ(Platform::UserFolderPath(UserFolder::Pictures), "/srv/pictures");
  EXPECT_EQ(Platform::UserFolderPath(UserFolder::Music), home + "/Music");
  EXPECT_EQ(Platform::UserFolderPath(UserFolder::Videos), home + "/Videos");
}

TEST_F(PlatformFolders, UserDirsComeFromTheConfigFolder) {
  const std::string config = TestEnv::MakeTempDir("config");
  ASSERT_TRUE(TestEnv::WriteBytes(config + "/user-dirs.dirs",
                                  "XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n"));
  // Moves the lookup of user-dirs.dirs to another folder, while $HOME inside the file still
  // expands to the home folder.
  ScopedEnv env("XDG_CONFIG_HOME", config.c_str());
  EXPECT_EQ(Platform::UserFolderPath(UserFolder::Documents), TestEnv::Home() + "/Elsewhere");
}

TEST_F(PlatformFolders, RuntimeFolder) {
  EXPECT_EQ(Platform::RuntimeFolder(), TestEnv::Home() + "/.run");
  ScopedEnv env("XDG_RUNTIME_DIR", nullptr);
  std::string fallback = Platform::RuntimeFolder();
  ASSERT_FALSE(fallback.empty());
  struct stat st {};
  // lstat does not follow links, so a symlink to a folder would fail the check below.
  ASSERT_EQ(lstat(fallback.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // No permission bit for group or others may be set: 0700 & 077 is 0, while 0750 & 077 would
  // leave 050.
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_EQ(st.st_uid, getuid());
}
}  // namespace
