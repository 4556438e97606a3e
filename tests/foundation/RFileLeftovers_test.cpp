// The removal of temporary files that killed writers left behind: only
// regular files named exactly ".tarlen-PID-N.tmp" whose PID is no live
// process go, also for a user who may not signal the live processes.
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

std::u16string W(const std::string& s) { return RStringUtils::ToUTF16(s); }

// Every path below the folder, links not followed, folders ending in '/'.
std::set<std::string> Remaining(const std::string& folder) {
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string rel = fs::relative(entry.path(), folder).string();
    paths.insert(entry.is_directory() && !entry.is_symlink() ? rel + "/" : rel);
  }
  return paths;
}

void Plant(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_TRUE(TestEnv::WriteBytes(path, "partial"));
}

TEST(RFileLeftovers, OnlyOurNamesOfDeadWritersGo) {
  const std::string dead = std::to_string(TestEnv::DeadPid());
  const std::string live = std::to_string(getpid());
  const std::string elsewhere = TestEnv::MakeTempDir("elsewhere");
  Plant(elsewhere + "/.tarlen-" + dead + "-4.tmp");
  // The names that stay, whatever the mode.
  const std::set<std::string> kept = {
      ".tarlen-" + live + "-1.tmp",  // a live writer: this test
      ".tarlen-1-1.tmp",             // a live process of another user when unprivileged
      ".tarlen-" + dead + "-1.tmp.bak",
      "x.tarlen-" + dead + "-1.tmp",
      ".tarlen-" + dead + "-1.part",
      ".tarlen-copy-" + dead + "-1.part",
      ".tarlen-0" + dead + "-1.tmp",
      ".tarlen-" + dead + "-.tmp",
      ".tarlen--1.tmp",
      ".tarlen-" + dead + "-1-2.tmp",
      ".tarlen-99999999999999999-1.tmp",  // no PID of this system
      "settings.xml",
  };
  struct Mode {
    const char* name;
    bool unprivileged;
    bool recursive;
  };
  const Mode modes[] = {
      {"flat", false, false},
      {"recursive", false, true},
      {"unprivileged", true, true},
  };
  for (const Mode& mode : modes) {
    const std::string folder = TestEnv::MakeTempDir(mode.name);
    for (const std::string& name : kept) Plant(folder + "/" + name);
    Plant(folder + "/.tarlen-" + dead + "-1.tmp");
    Plant(folder + "/.tarlen-" + dead + "-12.tmp");
    Plant(folder + "/sub/deeper/.tarlen-" + dead + "-3.tmp");
    Plant(folder + "/.tarlen-" + dead + "-2.tmp/inside.txt");  // a folder of that name
    fs::create_symlink(elsewhere + "/.tarlen-" + dead + "-4.tmp",
                       folder + "/.tarlen-" + dead + "-5.tmp");
    fs::create_symlink(elsewhere, folder + "/linked");
    std::set<std::string> expected = Remaining(folder);
    expected.erase(".tarlen-" + dead + "-1.tmp");
    expected.erase(".tarlen-" + dead + "-12.tmp");
    if (mode.recursive) expected.erase("sub/deeper/.tarlen-" + dead + "-3.tmp");

    uint32_t removed = 0;
    if (!mode.unprivileged || getuid() != 0) {
      removed = RFile::RemoveStaleTempFiles(W(folder), mode.recursive);
    } else {
      // Root may signal every process; a user may not, and kill() answers
      // EPERM for a live process of another user. The child becomes
      // nobody inside the folder, which it may change.
      for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_directory() && !entry.is_symlink()) chmod(entry.path().c_str(), 0777);
      }
      chmod(folder.c_str(), 0777);
      const pid_t child = fork();
      if (child == 0) {
        if (chdir(folder.c_str()) != 0 || setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
            setuid(65534) != 0) {
          _exit(255);
        }
        _exit(static_cast<int>(RFile::RemoveStaleTempFiles(u".", mode.recursive)));
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_NE(WEXITSTATUS(status), 255) << "cannot become an unprivileged user";
      removed = static_cast<uint32_t>(WEXITSTATUS(status));
    }
    EXPECT_EQ(Remaining(folder), expected) << mode.name;
    EXPECT_EQ(removed, mode.recursive ? 3u : 2u) << mode.name;
  }
  EXPECT_TRUE(fs::exists(elsewhere + "/.tarlen-" + dead + "-4.tmp"));
}

TEST(RFileLeftovers, TheDataFolderPassCoversTheFoldersTheProgramWrites) {
  const std::string data = RStringUtils::ToUTF8(RFile::GetAppDataFolder());
  const std::string dead = std::to_string(TestEnv::DeadPid());
  const std::string name = "/.tarlen-" + dead + "-1.tmp";
  const std::string planted[] = {
      data + name,
      data + "/AppSettings" + name,
      data + "/Schema" + name,
      data + "/Maps" + name,
      data + "/Maps/Work/Plans" + name,
      data + "/.Archive/a_nodl" + name,
      data + "/.TEMP/b_nodl" + name,
      data + "/.TEMP/b_nodl/images" + name,
  };
  for (const std::string& path : planted) Plant(path);
  EXPECT_EQ(RFile::RemoveStaleTempFilesInDataFolder(), 8u);
  for (const std::string& path : planted) EXPECT_FALSE(fs::exists(path)) << path;
}

}  // namespace
