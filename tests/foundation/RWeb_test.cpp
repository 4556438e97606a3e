/*
 * Checks that web and mail addresses reach xdg-open as separate arguments, that refused ones start
 * nothing, and that failures are shown to the user. The fixture puts a recording launcher into
 * Platform and a recording interface into RWeb, so a call passes through RWeb's own checks and
 * ends in the two records. One test takes the launcher out again and lets a script found through
 * PATH fail, so that the messages arrive later. The last test calls Platform::SpawnDetached
 * directly.
 */
#include "foundation/RWeb.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "platform/PlatformShell.h"
#include "support/TestEnv.h"

namespace {
// Messages may come from the thread that saw a launched program end.
class RecordingUserInterface : public RWebUserInterface {
 public:
  void DeactivateOtherControls() override { ++deactivations; }
  void ShowActionBarMessage(const std::u16string& text, int64_t durationMs) override {
    std::lock_guard<std::mutex> lock(mutex);
    messages.push_back(text);
    lastDuration = durationMs;
    arrived.notify_all();
  }
  // The messages once `count` have arrived (fewer only when the wait fails).
  std::vector<std::u16string> WaitForMessages(size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    // The condition is looked at before waiting, so messages that came earlier count as well. The
    // result is a copy made under the lock, which later messages cannot change.
    arrived.wait_for(lock, TestEnv::kWaitLimit, [&] { return messages.size() >= count; });
    return messages;
  }
  int deactivations = 0;
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::u16string> messages;
  int64_t lastDuration = 0;
};

// Records every launch instead of starting xdg-open.
class RWebTest : public testing::Test {
 protected:
  void SetUp() override {
    // The launcher holds a pointer to this fixture, so TearDown has to remove it before the
    // fixture is destroyed. It reads launcherResult at each call, which lets a test change the
    // answer after SetUp.
    Platform::SetLauncher([this](const std::vector<std::string>& argv) {
      launches.push_back(argv);
      return launcherResult;
    });
    RWeb::SetUserInterface(&ui);
  }
  void TearDown() override {
    Platform::SetLauncher(nullptr);
    RWeb::SetUserInterface(nullptr);
  }
  std::vector<std::vector<std::string>> launches;
  bool launcherResult = true;
  RecordingUserInterface ui;
};

// Both launches, each with the message its failure shows.
struct Launch {
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  bool (*open)();
  const char16_t* failure;
};
const Launch kLaunches[] = {
    {[] { return RWeb::LaunchDefaultBrowser(u"https://example.com"); },
     RWeb::kBrowserFailedMessage},
    {[] { return RWeb::LaunchEmail(u"help@example.com", u"S"); }, RWeb::kEmailFailedMessage},
};
}  // namespace

TEST_F(RWebTest, BrowserOpensAllowedAddressesThroughXdgOpen) {
  struct Case {
    std::u16string url;
    std::string opened;  // empty: refused
  };
  const Case cases[] = {
      {u"Example.com/Path?q=A", "http://Example.com/Path?q=A"},
      {u"HTTPS://Example.com/X", "HTTPS://Example.com/X"},
      {u"http://a.b/c d;$(rm -rf ~)", "http://a.b/c d;$(rm -rf ~)"},
      {u"mailto:someone@example.com", "mailto:someone@example.com"},
      {u"file:///tmp/a%20b.txt", "file:///tmp/a%20b.txt"},
      {u"localhost:8080/x", "http://localhost:8080/x"},
      {u"-n", "http://-n"},  // never reaches xdg-open as an option
      {u"\u00e9t\u00e9.fr", "http://\xc3\xa9t\xc3\xa9.fr"},
      {u"javascript:alert(1)", ""},
      {u"JavaScript:alert(1)", ""},
      {u"ftp://host/file", ""},
      {u"smb://server/share", ""},
      {u"", ""},
  };
  for (const Case& c : cases) {
    // Emptied for each case, since the checks below expect exactly one launch or none.
    launches.clear();
    const bool ok = RWeb::LaunchDefaultBrowser(c.url);
    SCOPED_TRACE(c.opened);
    if (c.opened.empty()) {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(launches.empty());
    } else {
      EXPECT_TRUE(ok);
      ASSERT_EQ(launches.size(), 1u);
      EXPECT_EQ(launches[0], (std::vector<std::string>{"xdg-open", c.opened}));
    }
  }
  // One call for each case, refused addresses included: other controls are deactivated whatever
  // becomes of the address.
  EXPECT_EQ(ui.deactivations, static_cast<int>(std::size(cases)));
}

TEST_F(RWebTest, HomePageIsAnHttpsAddress) {
  EXPECT_TRUE(RWeb::OpenHomePage());
  ASSERT_EQ(launches.size(), 1u);
  // rfind with position 0 can match only at the start, which makes it a test for the prefix.
  EXPECT_EQ(launches[0][1].rfind("https://", 0), 0u);
}

TEST_F(RWebTest, MailOpensAMailtoLinkWithEncodedSubject) {
  EXPECT_TRUE(RWeb::LaunchEmail(u"help@example.com", u"Hi & w\u00f6rld"));
  ASSERT_EQ(launches.size(), 1u);
  // An unencoded '&' would begin another mail field, so it becomes %26. The o with two dots is C3
  // B6 in UTF-8 and gives two escapes.
  EXPECT_EQ(launches[0], (std::vector<std::string>{
                             "xdg-open", "mailto:help@example.com?subject=Hi%20%26%20w%c3%b6rld"}));
  EXPECT_EQ(ui.deactivations, 1);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(RWebTest, AHandlerThatCannotStartTellsTheUserAtOnce) {
  launcherResult = false;
  for (const Launch& launch : kLaunches) {
    // Both launches use the same record, so it is emptied before each to make the count of one
    // hold.
    ui.messages.clear();
    EXPECT_FALSE(launch.open());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], launch.failure);
    EXPECT_EQ(ui.lastDuration, 5000);
  }
  RWeb::SetUserInterface(nullptr);
  EXPECT_FALSE(RWeb::LaunchEmailClient(u"help@example.com", u"S"));  // no interface: no crash
}

// A desktop without a browser or mail program: its xdg-open starts, talks
// at length and fails.
TEST_F(RWebTest, AHandlerThatFailsLaterTellsTheUserAndPrintsNothing) {
  // Takes out the recording launcher so that a real program starts; the recording interface stays
  // in place.
  Platform::SetLauncher(nullptr);
  const std::string bin = TestEnv::MakeTempDir("bin");
  ASSERT_TRUE(TestEnv::WriteBytes(bin + "/xdg-open",
                                  "#!/bin/sh\n"
                                  "for i in 1 2 3 4 5 6 7 8 9; do\n"
                                  "  echo \"xdg-open: no method available for opening '$1'\"\n"
                                  "  echo \"/usr/bin/xdg-open: line $i: www-browser: not found\" >&2\n"
                                  "done\n"
                                  "exit 3\n"));
  std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The script's directory goes in front, so its xdg-open is found before an installed one, while
  // sh is still found further on.
  setenv("PATH", (bin + ":" + path).c_str(), 1);

  // What reaches this program's own output while the handlers run.
  const std::string output = bin + "/output.txt";
  // Text already waiting in the stdio buffers would otherwise be written into the capture file and
  // fail the last check.
  fflush(stdout);
  fflush(stderr);
  // Copies of both descriptors, needed to get the real output back after dup2 has replaced them.
  const int savedOut = dup(1), savedErr = dup(2);
  const int capture = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(capture, 1);
  dup2(capture, 2);
  bool opened[std::size(kLaunches)];
  for (size_t i = 0; i < std::size(kLaunches); ++i) opened[i] = kLaunches[i].open();
  // Waits until both programs have ended before the output is put back; a script still running
  // could otherwise print unseen by the capture.
  const std::vector<std::u16string> messages = ui.WaitForMessages(std::size(kLaunches));
  // Flushed while the capture is still in place, so that text this program printed itself is
  // counted too.
  fflush(stdout);
  fflush(stderr);
  dup2(savedOut, 1);
  dup2(savedErr, 2);
  close(savedOut);
  close(savedErr);
  close(capture);
  setenv("PATH", path.c_str(), 1);

  for (bool started : opened) EXPECT_TRUE(started);  // known to fail only later
  std::vector<std::u16string> expected;
  for (const Launch& launch : kLaunches) expected.push_back(launch.failure);
  // The two programs run side by side and may end in either order, so only the set of messages is
  // fixed.
  EXPECT_TRUE(std::is_permutation(messages.begin(), messages.end(), expected.begin(),
                                  expected.end()));
  EXPECT_EQ(TestEnv::ReadBytes(output), "");
}

TEST(PlatformShell, SpawnStartsProgramsWithoutAShellAndReportsTheirEnd) {
  struct Case {
    std::vector<std::string> argv;
    bool started;
    bool succeeded;
  };
  // A program ended by a signal, as by "kill -9 $$", counts as failed although it has no exit
  // code. An empty argument list starts nothing.
  const Case cases[] = {
      {{"true"}, true, true},
      {{"false"}, true, false},
      {{"sh", "-c", "kill -9 $$"}, true, false},
      {{"/nonexistent/tarlen-no-such-program"}, false, false},
      {{}, false, false},
      // A command line with shell syntax is one program name, which does not exist.
      {{"true; false"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.empty() ? "" : c.argv.back());
    std::promise<bool> ended;
    std::future<bool> outcome = ended.get_future();
    EXPECT_EQ(Platform::SpawnDetached(c.argv, [&](bool succeeded) { ended.set_value(succeeded); }),
              c.started);
    // Nothing ran, so there is no outcome to wait for.
    if (!c.started) continue;
    // A wait with a limit turns an end that is never reported into a failure; get alone would
    // hang.
    ASSERT_EQ(outcome.wait_for(TestEnv::kWaitLimit), std::future_status::ready);
    EXPECT_EQ(outcome.get(), c.succeeded);
  }
}
