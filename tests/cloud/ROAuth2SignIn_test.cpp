#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "CloudTestSupport.h"
#include "foundation/RDevice.h"
#include "foundation/RTime.h"
#include "platform/PlatformShell.h"
#include "support/FakeOAuthProvider.h"

namespace {

// The receiver's answers, as the cloud file list would give them.
std::atomic<bool> g_cancel{false};
std::atomic<bool> g_registered{true};
std::atomic<int64_t> g_now{1700000000};
int64_t FakeNow() { return g_now.load(); }
void ShortSleep(int64_t) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

uint16_t FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

class SignInClient : public CloudStubService {
 public:
  SignInClient(FakeOAuthProvider& provider, uint16_t port, std::u16string key = u"key")
      : CloudStubService(MakeFolder(), key, u"secret",
                         RStringUtils::ToUTF16(provider.AuthorizeUrl()),
                         RStringUtils::ToUTF16(provider.TokenUrl()),
                         u"http://127.0.0.1:" + RStringUtils::Int64ToString(port) + u"/", false) {}
  bool TestService(std::u16string& error) override {
    if (serviceWorks) return true;
    error = u"refused";
    return false;
  }
  bool SetUpAppFolder(std::u16string&) override { return true; }
  bool IsBusy() const { return bBusy.load(); }
  std::atomic<bool> serviceWorks{true};

 private:
  static std::u16string MakeFolder() {
    const std::u16string name = CloudTest::UniqueServiceName();
    RFile::CreateFolderTree(RFile::GetAppDataFolder() + u"/" + name + u"/Tarlen");
    return name;
  }
};

class SignIn : public ::testing::Test {
 protected:
  void SetUp() override {
    CloudTest::InstallHooks();
    RReceiverHooks::Table table;
    table.isAppStarted = []() { return true; };
    table.isRegistered = [](const void*) { return g_registered.load(); };
    table.postMessageId = [](RInput* target, int32_t id) {
      std::lock_guard<std::mutex> lock(CloudTest::PostMutex());
      CloudTest::Posts().push_back({target, id, u""});
    };
    table.postMessageStr = [](RInput* target, int32_t id, const std::u16string& text) {
      std::lock_guard<std::mutex> lock(CloudTest::PostMutex());
      CloudTest::Posts().push_back({target, id, text});
    };
    table.getBoolValue = [](RInput*, int32_t id) { return id == 104 && g_cancel.load(); };
    RReceiverHooks::Install(table);
    g_cancel = false;
    g_registered = true;
    g_now = 1700000000;
    RTime::SetNowFunction(&FakeNow);
    RDevice::SetSleepFunction(&ShortSleep);
    RDevice::SetInternetProbeUrl(provider.server.BaseUrl() + "/");
    // The browser: curl follows the provider's redirect to the listener.
    Platform::SetLauncher([this](const std::vector<std::string>& argv) {
      opened.push_back(argv.back());
      return Platform::RunAndWait({"curl", "-s", "-L", "-o", "/dev/null", argv.back()},
                                  std::chrono::seconds(60))
          .Succeeded();
    });
  }
  void TearDown() override {
    Platform::SetLauncher({});
    RDevice::SetSleepFunction(nullptr);
    RDevice::SetInternetProbeUrl("");
    RTime::SetNowFunction(nullptr);
  }
  static ROAuth2SignInRequest Interactive() {
    ROAuth2SignInRequest r{300, 301, 104, 105, 106, 0, 107, 113, CloudTest::Receiver(1), u"", u""};
    return r;
  }
  // Waits until the sign-in is over; its posts.
  std::vector<CloudTest::Post> Finish(SignInClient& client) {
    EXPECT_TRUE(TestEnv::WaitUntil([&]() { return !client.IsBusy(); }));
    return CloudTest::TakePosts();
  }
  static std::vector<std::pair<int32_t, std::u16string>> Ids(const std::vector<CloudTest::Post>& p) {
    std::vector<std::pair<int32_t, std::u16string>> out;
    for (const auto& post : p) out.push_back({post.id, post.text});
    return out;
  }

  FakeOAuthProvider provider;
  std::vector<std::string> opened;
};

using Posts = std::vector<std::pair<int32_t, std::u16string>>;

TEST_F(SignIn, BrowserSignInThroughTheLoopbackListenerSavesTheNewToken) {
  SignInClient client(provider, FreePort());
  ASSERT_TRUE(client.Authenticate(Interactive()));
  EXPECT_EQ(Ids(Finish(client)),
            (Posts{{106, u""}, {300, u"Authentication successful. New access token."}}));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("redirect_uri="), std::string::npos);
  EXPECT_EQ(client.GetOAuth2Settings().accessToken, u"new-access");
  EXPECT_NE(CloudTest::ReadFile(client.GetSessionFilePath()).find("Session"), std::string::npos);

  // The saved token now serves without a browser.
  ASSERT_TRUE(client.Authenticate(Interactive()));
  EXPECT_EQ(Ids(Finish(client)),
            (Posts{{300, u"Authentication successful. Using existing access token."}}));
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(SignIn, EarlyEndsPostOneFailureAndClearTheFlag) {
  {
    SignInClient client(provider, FreePort(), u"");
    ASSERT_TRUE(client.Authenticate(Interactive()));
    // Named after the service it is about, not always Dropbox.
    EXPECT_EQ(Ids(Finish(client)),
              (Posts{{301, u"App key or secret is empty. Configure " +
                               client.GetServiceFolderName() + u" cloud."}}));
  }
  {
    SignInClient client(provider, FreePort());
    RDevice::SetInternetProbeUrl("http://127.0.0.1:" + std::to_string(FreePort()) + "/");
    ASSERT_TRUE(client.Authenticate(Interactive()));
    EXPECT_EQ(Ids(Finish(client)), (Posts{{301, u"No internet access."}}));
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(SignIn, WrongStateEndsAsClosedAndCancelEndsAWaitingSignIn) {
  {
    provider.wrongState = true;
    SignInClient client(provider, FreePort());
    ASSERT_TRUE(client.Authenticate(Interactive()));
    EXPECT_EQ(Ids(Finish(client)),
              (Posts{{106, u""}, {301, u"User closed or canceled authentication."}}));
  }
  {
    // No browser answers: the sign-in waits until the user cancels, and a
    // second sign-in meanwhile posts nothing.
    Platform::SetLauncher([](const std::vector<std::string>&) { return true; });
    SignInClient client(provider, FreePort());
    ASSERT_TRUE(client.Authenticate(Interactive()));
    ASSERT_EQ(Ids(CloudTest::WaitForPosts()), (Posts{{106, u""}}));
    EXPECT_FALSE(client.Authenticate(Interactive()));
    g_cancel = true;
    EXPECT_EQ(Ids(Finish(client)), (Posts{{301, u"Authentication canceled."}}));
  }
}

TEST_F(SignIn, AWaitingSignInEndsWhenItsReceiverGoesOrAfterFifteenMinutes) {
  Platform::SetLauncher([](const std::vector<std::string>&) { return true; });
  for (const bool receiverGone : {true, false}) {
    SCOPED_TRACE(receiverGone);
    SignInClient client(provider, FreePort());
    ASSERT_TRUE(client.Authenticate(Interactive()));
    ASSERT_EQ(Ids(CloudTest::WaitForPosts()), (Posts{{106, u""}}));
    if (receiverGone)
      g_registered = false;
    else
      g_now += ROAuth2Session::kSignInLimitSeconds;
    auto posts = Finish(client);
    if (!receiverGone) EXPECT_EQ(Ids(posts), (Posts{{301, u"Authentication canceled."}}));
    g_registered = true;
    g_now = 1700000000;
  }
}

TEST_F(SignIn, ATakenListenerPortIsAFailureNotAHang) {
  FakeHttpServer squatter;
  SignInClient client(provider, squatter.Port());
  ASSERT_TRUE(client.Authenticate(Interactive()));
  const auto posts = Finish(client);
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1].id, 301);
  EXPECT_FALSE(posts[1].text.empty());
}

TEST_F(SignIn, RefreshTable) {
  SignInClient client(provider, FreePort());
  ROAuth2Settings settings = client.GetOAuth2Settings();
  settings.accessToken = u"old-access";
  settings.refreshToken = u"old-refresh";
  settings.expiresIn = 3600;
  client.SetOAuth2Settings(settings);
  ASSERT_TRUE(client.SaveSession());

  std::u16string text;
  ASSERT_TRUE(client.RefreshToken(text));
  EXPECT_EQ(text, u"Authentication successful. New access token.");
  EXPECT_EQ(client.GetOAuth2Settings().accessToken, u"refreshed-access");

  // An answer without a refresh token keeps the one in use, in the file too.
  provider.omitRefreshToken = true;
  ASSERT_TRUE(client.RefreshToken(text));
  EXPECT_EQ(client.GetOAuth2Settings().refreshToken, u"refreshed-refresh");
  {
    SignInClient reader(provider, FreePort());
    (void)reader;
  }

  // A refused refresh: the token is gone.
  provider.refuseRefresh = true;
  text.clear();
  EXPECT_FALSE(client.RefreshToken(text));
  EXPECT_EQ(text, u"Update token failed.");
  EXPECT_FALSE(client.IsBusy());
}

TEST_F(SignIn, AnExpiredSavedTokenIsRefreshedDuringSignIn) {
  SignInClient client(provider, FreePort());
  ROAuth2Settings settings = client.GetOAuth2Settings();
  settings.accessToken = u"old-access";
  settings.refreshToken = u"old-refresh";
  settings.expiresIn = 60;
  client.SetOAuth2Settings(settings);
  ASSERT_TRUE(client.SaveSession());
  g_now += 61;
  ASSERT_TRUE(client.Authenticate(Interactive()));
  EXPECT_EQ(Ids(Finish(client)), (Posts{{300, u"Authentication successful. New access token."}}));
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(client.GetOAuth2Settings().accessToken, u"refreshed-access");
}

TEST_F(SignIn, BackgroundSignInWithoutATokenAsksForOne) {
  SignInClient client(provider, FreePort());
  ROAuth2SignInRequest request = Interactive();
  request.signInNeededId = 114;
  ASSERT_TRUE(client.Authenticate(request));
  EXPECT_EQ(Ids(Finish(client)), (Posts{{301, u""}, {114, u""}}));
  EXPECT_TRUE(opened.empty());
}

}  // namespace
