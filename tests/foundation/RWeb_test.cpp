#include "foundation/RWeb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "platform/PlatformShell.h"

namespace {
class RecordingUserInterface : public RWebUserInterface {
 public:
  void DeactivateOtherControls() override { ++deactivations; }
  void ShowActionBarMessage(const std::u16string& text, int64_t durationMs) override {
    messages.push_back(text);
    lastDuration = durationMs;
  }
  int deactivations = 0;
  std::vector<std::u16string> messages;
  int64_t lastDuration = 0;
};

// Records every launch instead of starting xdg-open.
class RWebTest : public testing::Test {
 protected:
  void SetUp() override {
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
  EXPECT_EQ(ui.deactivations, static_cast<int>(std::size(cases)));
}

TEST_F(RWebTest, BrowserReportsALauncherFailure) {
  launcherResult = false;
  EXPECT_FALSE(RWeb::LaunchDefaultBrowser(u"https://example.com"));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(RWebTest, HomePageIsAnHttpsAddress) {
  EXPECT_TRUE(RWeb::OpenHomePage());
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0][1].rfind("https://", 0), 0u);
}

TEST_F(RWebTest, MailOpensAMailtoLinkWithEncodedSubject) {
  EXPECT_TRUE(RWeb::LaunchEmail(u"help@example.com", u"Hi & w\u00f6rld"));
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0], (std::vector<std::string>{
                             "xdg-open", "mailto:help@example.com?subject=Hi%20%26%20w%c3%b6rld"}));
  EXPECT_EQ(ui.deactivations, 1);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(RWebTest, MailFailureTellsTheUser) {
  launcherResult = false;
  EXPECT_FALSE(RWeb::LaunchEmailClient(u"help@example.com", u"S"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], RWeb::kEmailFailedMessage);
  EXPECT_EQ(ui.lastDuration, 5000);
  RWeb::SetUserInterface(nullptr);
  EXPECT_FALSE(RWeb::LaunchEmailClient(u"help@example.com", u"S"));  // no interface: no crash
}

TEST(PlatformShell, SpawnStartsProgramsWithoutAShell) {
  EXPECT_TRUE(Platform::SpawnDetached({"true"}));
  EXPECT_FALSE(Platform::SpawnDetached({"/nonexistent/tarlen-no-such-program"}));
  EXPECT_FALSE(Platform::SpawnDetached({}));
  // A command line with shell syntax is one program name, which does not exist.
  EXPECT_FALSE(Platform::SpawnDetached({"true; false"}));
}
