// tarlen-setup run as the user runs it, in a temporary home: what it writes,
// what the desktop's tools then know, and a second installation over the
// first, with the program running or not.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "setup/SetupHome.h"
#include "support/TestEnv.h"

namespace {
namespace fs = std::filesystem;
using SetupTest::Home;
using SetupTest::Outcome;
using SetupTest::Read;

const char kSuccess[] = "The installation completed successfully.\n";
const char kRestartNote[] = "Tarlen is still running: restart it to use the new version.";

// The install folder holds the payloads, byte for byte, the programs
// executable, and nothing else.
void ExpectPayloads(const std::string& folder) {
  const struct {
    const char* name;
    std::string source;
    bool executable;
  } files[] = {
      {"tarlen", SetupTest::StubProgram(), true},
      {"uninstall", SetupTest::BuiltUninstaller(), true},
      {"tarlen.png", SetupTest::ProgramIcon(), false},
      {"nodl.png", SetupTest::DocumentIcon(), false},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    const std::string path = folder + "/" + file.name;
    const std::string bytes = Read(path);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == Read(file.source));
    EXPECT_EQ(SetupTest::IsExecutable(path), file.executable);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4);
}

// The record's values by name, in the table's order.
void ExpectRecord(const Home& home, const std::string& folder) {
  RXMLDocument record;
  ASSERT_TRUE(record.Parse(RStringUtils::ToUTF16(Read(home.RecordFile())), nullptr, true));
  EXPECT_EQ(record.GetRoot().GetName(), u"InstallRecord");
  const std::string size = std::to_string(fs::file_size(SetupTest::StubProgram()) / 1000);
  const std::pair<std::u16string, std::string> values[] = {
      {u"InstallFolder", folder},
      {u"DisplayIcon", folder + "/tarlen.png"},
      {u"DisplayName", "Tarlen"},
      {u"DisplayVersion", "2.90"},
      {u"Publisher", "Larkspinel"},
      {u"UninstallString", folder + "/uninstall"},
      {u"URLInfoAbout", "https://www.larkspinel.com"},
      {u"EstimatedSize", size},
      {u"NoModify", "1"},
      {u"NoRepair", "1"},
  };
  ASSERT_EQ(record.GetRoot().GetChildCount(), std::size(values));
  for (uint32_t i = 0; i < std::size(values); ++i) {
    const RXMLTag* value = record.GetRoot().GetChildAt(i);
    EXPECT_EQ(value->GetName(), values[i].first);
    EXPECT_EQ(RStringUtils::ToUTF8(value->GetValue()), values[i].second);
  }
}

std::string ToolOutput(const Home& home, const std::vector<std::string>& argv, int& code) {
  const Outcome outcome = home.Run(argv);
  code = outcome.exited ? outcome.code : -1;
  return outcome.out + outcome.err;
}

std::string Which(const char* tool) {
  for (const char* folder : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
    if (SetupTest::IsExecutable(std::string(folder) + tool)) return std::string(folder) + tool;
  }
  return tool;
}

// What the desktop's own tools make of the installation.
void ExpectDesktopKnowsIt(const Home& home, bool desktopIcon) {
  EXPECT_TRUE(fs::is_regular_file(home.data + "/mime/packages/larkspinel-tarlen.xml"));
  EXPECT_NE(Read(home.data + "/mime/globs2").find("application/x-tarlen-map:*.nodl\n"),
            std::string::npos);
  int code = -1;
  EXPECT_EQ(ToolOutput(home, {Which("xdg-mime"), "query", "default", "application/x-tarlen-map"}, code),
            "larkspinel-tarlen.desktop\n");
  EXPECT_EQ(code, 0);
  std::vector<std::string> entries{home.data + "/applications/larkspinel-tarlen.desktop"};
  EXPECT_EQ(fs::exists(home.desktop + "/larkspinel-tarlen.desktop"), desktopIcon);
  if (desktopIcon) {
    entries.push_back(home.desktop + "/larkspinel-tarlen.desktop");
    EXPECT_TRUE(SetupTest::IsExecutable(entries.back()));
  }
  for (const std::string& entry : entries) {
    EXPECT_EQ(ToolOutput(home, {Which("desktop-file-validate"), entry}, code), "") << entry;
    EXPECT_EQ(code, 0);
  }
  EXPECT_NE(Read(home.data + "/applications/mimeinfo.cache")
                .find("application/x-tarlen-map=larkspinel-tarlen.desktop;"),
            std::string::npos);
  EXPECT_TRUE(Read(home.data + "/icons/hicolor/256x256/apps/larkspinel-tarlen.png") ==
              Read(SetupTest::ProgramIcon()));
  EXPECT_TRUE(Read(home.data + "/icons/hicolor/256x256/mimetypes/application-x-tarlen-map.png") ==
              Read(SetupTest::DocumentIcon()));
}

// Waits for the stub to say it runs; its PID, or 0.
pid_t StartedStub(const Home& home) {
  const std::string marker = home.home + "/tarlen-stub.started";
  if (!TestEnv::WaitUntil([&] { return fs::exists(marker); })) return 0;
  return static_cast<pid_t>(std::stol(Read(marker)));
}

// The stub started by the installer is no child of ours: ended by its
// close signal, waited for by its end.
void EndStub(pid_t pid) {
  ASSERT_GT(pid, 0);
  kill(pid, SIGTERM);
  EXPECT_TRUE(SetupTest::WaitForEnd(pid));
}

TEST(SetupInstall, InstallsIntoTheDefaultFolderAndStartsTheProgram) {
  const Home home;
  const Outcome outcome = home.Install();
  ASSERT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.out.rfind("Tarlen (v2.90 beta) Installer\n", 0), 0u);
  EXPECT_NE(outcome.out.find("\n100%\n"), std::string::npos);
  EXPECT_EQ(outcome.out.substr(outcome.out.size() - std::strlen(kSuccess)), kSuccess);
  EXPECT_EQ(outcome.err, "");
  ExpectPayloads(home.DefaultFolder());
  ExpectRecord(home, home.DefaultFolder());
  ExpectDesktopKnowsIt(home, true);
  EXPECT_TRUE(fs::is_directory(home.data + "/Larkspinel"));
  // Run after install: the installed program, started on its own.
  EndStub(StartedStub(home));
}

TEST(SetupInstall, AFolderWithSpacesAndOtherLettersWithoutDesktopIconOrStart) {
  const Home home;
  const std::string folder = home.home + "/My Programs/Träd & \"Kartor\" $HOME 100%";
  const Outcome outcome = home.Install({"--folder", folder, "--no-desktop-icon", "--no-run"});
  ASSERT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  ExpectPayloads(folder);
  ExpectRecord(home, folder);
  ExpectDesktopKnowsIt(home, false);
  // The command names the program as one argument, the document as the next.
  EXPECT_NE(Read(home.data + "/applications/larkspinel-tarlen.desktop")
                .find("\nExec=\"" + home.home +
                      "/My Programs/Träd & \\\\\"Kartor\\\\\" \\\\$HOME 100%%/tarlen\" %f\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(home.home + "/tarlen-stub.started"));
}

TEST(SetupInstall, ASecondInstallReplacesTheFilesAndKeepsTheData) {
  const Home home;
  ASSERT_EQ(home.Install({"--no-run"}).code, 0);
  const std::string map = home.data + "/Larkspinel/Tarlen/Maps/Plan.nodl";
  fs::create_directories(fs::path(map).parent_path());
  ASSERT_TRUE(TestEnv::WriteBytes(map, "the user's map"));
  const std::string program = home.DefaultFolder() + "/tarlen";
  struct stat first {};
  ASSERT_EQ(stat(program.c_str(), &first), 0);
  const auto dataBefore = home.Listing();

  const Outcome outcome = home.Install({"--no-run"});
  ASSERT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  struct stat second {};
  ASSERT_EQ(stat(program.c_str(), &second), 0);
  EXPECT_NE(first.st_ino, second.st_ino);  // a new file took the name
  ExpectPayloads(home.DefaultFolder());
  ExpectRecord(home, home.DefaultFolder());
  ExpectDesktopKnowsIt(home, true);
  EXPECT_EQ(Read(map), "the user's map");
  const auto dataAfter = home.Listing();
  for (const auto& [name, state] : dataBefore) {
    if (name.rfind(".local/share/Larkspinel", 0) == 0) {
      EXPECT_EQ(dataAfter.at(name), state) << name;
    }
  }
  EXPECT_EQ(outcome.out.find(kRestartNote), std::string::npos);
}

// A running copy is asked to close (SIGTERM, its close button) and the
// installation waits for it; one that will not close keeps its old file,
// the new one takes the name, and the user is told to restart it.
TEST(SetupInstall, ARunningProgramIsAskedToCloseAndWaitedForAtMostTenSeconds) {
  for (const bool closes : {true, false}) {
    SCOPED_TRACE(closes ? "closes" : "ignores the request");
    const Home home;
    ASSERT_EQ(home.Install({"--no-run"}).code, 0);
    const std::string program = home.DefaultFolder() + "/tarlen";
    const pid_t stub = home.Start({program}, {closes ? "TARLEN_STUB_IGNORE_TERM=0" : "TARLEN_STUB_IGNORE_TERM=1"});
    ASSERT_GT(stub, 0);
    // Whatever the test finds, the stub does not outlive it.
    const std::unique_ptr<void, std::function<void(void*)>> reap(reinterpret_cast<void*>(1), [stub](void*) {
      int status = 0;
      if (waitpid(stub, &status, WNOHANG) == 0) {
        kill(stub, SIGKILL);
        TestEnv::WaitForChild(stub, status);
      }
    });
    ASSERT_EQ(StartedStub(home), stub);

    const Outcome outcome = home.Install({"--no-run"});
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_NE(outcome.out.find(kSuccess), std::string::npos);
    ExpectPayloads(home.DefaultFolder());
    int status = 0;
    if (closes) {
      EXPECT_EQ(outcome.out.find(kRestartNote), std::string::npos);
      ASSERT_TRUE(TestEnv::WaitForChild(stub, status));
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      EXPECT_EQ(Read(home.home + "/tarlen-stub.closed"), "closed\n");
    } else {
      EXPECT_NE(outcome.out.find(kRestartNote), std::string::npos);
      // Still running, never killed: the installer gave up waiting.
      EXPECT_EQ(waitpid(stub, &status, WNOHANG), 0);
    }
  }
}

}  // namespace
