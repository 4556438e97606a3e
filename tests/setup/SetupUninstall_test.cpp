// uninstall run as the user runs it after tarlen-setup: it removes what the
// installer wrote and nothing else, refuses a record that names no
// installation, and a second run finds nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "foundation/RInstallRecord.h"
#include "setup/SetupHome.h"
#include "support/TestEnv.h"

namespace {
namespace fs = std::filesystem;
using SetupTest::Home;
using SetupTest::Outcome;
using SetupTest::Read;

const char kDone[] = "The uninstallation completed successfully.\n";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

Outcome Uninstall(const Home& home, const std::string& folder) {
  return home.Run({folder + "/uninstall", "--yes"});
}

// Names below the home, and contents of its files, that name the program
// or its type.
std::vector<std::string> Mentions(const Home& home) {
  std::vector<std::string> found;
  for (const auto& [name, state] : home.Listing()) {
    if (Lower(name).find("tarlen") != std::string::npos) found.push_back(name);
    if (state == "folder" || state.rfind("link", 0) == 0) continue;
    if (Lower(Read(home.home + "/" + name)).find("tarlen") != std::string::npos) {
      found.push_back(name + " (content)");
    }
  }
  return found;
}

TEST(SetupUninstall, RemovesWhatTheInstallerWroteAndKeepsTheMakersFolders) {
  const Home home;
  ASSERT_EQ(home.Install({"--no-run"}).code, 0);
  const Outcome outcome = Uninstall(home, home.DefaultFolder());
  ASSERT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, kDone);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(Mentions(home), std::vector<std::string>());
  // The install folder and its maker's folder were emptied, so they went.
  EXPECT_FALSE(fs::exists(home.home + "/.local/lib/Larkspinel"));
  EXPECT_TRUE(fs::exists(home.home + "/.local/lib"));
  EXPECT_TRUE(fs::is_directory(home.data + "/Larkspinel"));
  EXPECT_TRUE(fs::is_directory(home.config + "/Larkspinel"));
  // The caches were made again, without the type.
  EXPECT_TRUE(fs::is_regular_file(home.data + "/mime/globs2"));
  EXPECT_TRUE(fs::is_regular_file(home.data + "/applications/mimeinfo.cache"));

  // A second run finds nothing, changes nothing and says it is done.
  const auto before = home.Listing();
  const Outcome again = home.Run({SetupTest::BuiltUninstaller(), "--yes"});
  EXPECT_TRUE(again.exited);
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.out, kDone);
  EXPECT_EQ(home.Listing(), before);
}

TEST(SetupUninstall, OtherProgramsLinesInMimeappsStayAndTheUsersFileKeepsTheFolder) {
  const Home home;
  const std::string list = home.config + "/mimeapps.list";
  ASSERT_TRUE(TestEnv::WriteBytes(list,
                                  "[Default Applications]\ntext/plain=editor.desktop\n\n"
                                  "[Added Associations]\n"
                                  "application/x-7z-compressed=larkspinel-tarlen.desktop;ark.desktop;\n"));
  ASSERT_EQ(home.Install({"--no-run"}).code, 0);
  const std::string notes = home.DefaultFolder() + "/notes.txt";
  ASSERT_TRUE(TestEnv::WriteBytes(notes, "mine"));

  const Outcome outcome = Uninstall(home, home.DefaultFolder());
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(Read(notes), "mine");
  EXPECT_EQ(std::distance(fs::directory_iterator(home.DefaultFolder()), fs::directory_iterator()), 1);
  EXPECT_EQ(Read(list),
            "[Default Applications]\ntext/plain=editor.desktop\n\n"
            "[Added Associations]\napplication/x-7z-compressed=ark.desktop;\n");
}

// A record that names no installation is refused before anything is
// touched: the root, the home, a folder whose "tarlen" is not the one
// recorded, or no folder at all.
TEST(SetupUninstall, ARecordThatNamesNoInstallationIsRefused) {
  const Home home;
  ASSERT_EQ(home.Install({"--no-run"}).code, 0);
  const std::string foreign = home.home + "/other";
  fs::create_directories(foreign);
  ASSERT_TRUE(TestEnv::WriteBytes(foreign + "/tarlen", "someone else's program"));
  const std::string original = Read(home.RecordFile());
  const struct {
    const char* name;
    std::string folder;
  } rows[] = {
      {"empty", ""},
      {"the root", "/"},
      {"the home", home.home},
      {"a relative path", ".local/lib/Larkspinel/Tarlen"},
      {"a path with ..", home.DefaultFolder() + "/../Tarlen"},
      {"another program's folder", foreign},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RInstallRecord record;
    ASSERT_TRUE(record.Load(home.RecordFile()));
    record.SetString(RInstallRecord::kInstallFolder, row.folder);
    ASSERT_TRUE(TestEnv::WriteBytes(home.RecordFile(), record.ToBytes()));
    const auto before = home.Listing();
    const Outcome outcome = Uninstall(home, home.DefaultFolder());
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_NE(outcome.err.find("names no installation of Tarlen"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(home.Listing(), before);
  }
  ASSERT_TRUE(TestEnv::WriteBytes(home.RecordFile(), original));
}

// A part that cannot be removed is reported and fails the run; the rest
// still goes.
TEST(SetupUninstall, APartThatCannotBeRemovedIsReported) {
  const Home home;
  ASSERT_EQ(home.Install({"--no-run"}).code, 0);
  const std::string copy = home.desktop + "/larkspinel-tarlen.desktop";
  fs::remove(copy);
  fs::create_directories(copy);
  ASSERT_TRUE(TestEnv::WriteBytes(copy + "/kept", "a folder in the copy's place"));
  const Outcome outcome = Uninstall(home, home.DefaultFolder());
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "Could not remove \"" + copy + "\".\n");
  EXPECT_FALSE(fs::exists(home.DefaultFolder()));
  EXPECT_FALSE(fs::exists(home.RecordFile()));
  EXPECT_FALSE(fs::exists(home.data + "/applications/larkspinel-tarlen.desktop"));
}

TEST(SetupUninstall, WithoutAnAnswerNothingIsRemoved) {
  const Home home;
  ASSERT_EQ(home.Install({"--no-run"}).code, 0);
  const auto before = home.Listing();
  const Outcome outcome = home.Run({home.DefaultFolder() + "/uninstall"});
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.code, 2);
  EXPECT_EQ(outcome.out.rfind("Uninstall Tarlen software?", 0), 0u);
  EXPECT_EQ(home.Listing(), before);
}

}  // namespace
