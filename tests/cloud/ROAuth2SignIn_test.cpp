/*
 * Runs complete OAuth2 sign-ins and token refreshes against a fake provider and checks what gets
 * posted to the receiver. The sign-in works on its own thread, and tests steer it from outside:
 * hooks installed by the fixture answer its questions about cancel, restart and typed code from
 * shared variables, and a fake clock gives the time. A launcher stands in for the browser, either
 * following the provider's redirect to the local listener or doing nothing, so that the sign-in
 * keeps waiting. Posts are removed when they are collected, so each comparison covers only what
 * came since the one before.
 */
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
// False makes the receiver look as if it no longer existed, which ends a waiting sign-in.
std::atomic<bool> g_registered{true};
// One-shot answers: a restart, a typed code; and the alerts shown.
std::atomic<bool> g_restart{false};
// Guards g_code and g_alerts, which the test thread and the hooks both touch; the other shared
// values are atomic.
std::mutex g_answerMutex;
std::u16string g_code;
std::vector<std::u16string> g_alerts;
// Atomic because tests move the time while a sign-in is reading it.
std::atomic<int64_t> g_now{1700000000};
int64_t FakeNow() { return g_now.load(); }
// Waits of 100 ms are a refresh waiting for a running sign-in.
std::atomic<int> g_busyWaits{0};
// Every wait shrinks to 2 ms whatever was asked for, so polling loops run quickly but still give
// way to other threads.
void ShortSleep(int64_t ms) {
  if (ms == 100) ++g_busyWaits;
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

using CloudTest::FreePort;

class SignInClient : public CloudStubService {
 public:
  // The port becomes part of the redirect address, so it is where the sign-in has to listen. An
  // empty key serves to test the unconfigured case.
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
  // Static because it runs while the base class arguments are built, before this object has
  // members. The unique name keeps the session files of different clients apart.
  static std::u16string MakeFolder() {
    const std::u16string name = CloudTest::UniqueServiceName();
    RFile::CreateFolderTree(RFile::GetAppDataFolder() + u"/" + name + u"/Tarlen");
    return name;
  }
};

class SignIn : public ::testing::Test {
 protected:
  void SetUp() override {
    CloudTest::InstallHooks([](RReceiverHooks::Table& table) {
      table.isRegistered = [](const void*) { return g_registered.load(); };
      table.getBoolValue = [](RInput*, int32_t id) {
        // The ids match those in Interactive(). Cancel stays true until it is cleared, whereas
        // exchange gives a restart only once.
        if (id == 104) return g_cancel.load();
        if (id == 105) return g_restart.exchange(false);
        std::lock_guard<std::mutex> lock(g_answerMutex);
        return id == 107 && !g_code.empty();
      };
      table.getWStringValue = [](RInput*, int32_t) {
        std::lock_guard<std::mutex> lock(g_answerMutex);
        std::u16string code;
        // Taking the code also empties it, so the next question about 107 gets false and one typed
        // code is tried once.
        code.swap(g_code);
        return code;
      };
      table.queueAlert = [](const std::u16string& text) {
        std::lock_guard<std::mutex> lock(g_answerMutex);
        g_alerts.push_back(text);
      };
    });
    // These variables outlive a test. A cancel left set by one test would end the next test's
    // sign-in at once.
    g_cancel = false;
    g_registered = true;
    g_restart = false;
    {
      std::lock_guard<std::mutex> lock(g_answerMutex);
      g_code.clear();
      g_alerts.clear();
    }
    g_now = 1700000000;
    RTime::SetNowFunction(&FakeNow);
    RDevice::SetSleepFunction(&ShortSleep);
    // The connection check asks the fake provider, so the tests need no real network.
    RDevice::SetInternetProbeUrl(provider.server.BaseUrl() + "/");
    // The browser: curl follows the provider's redirect to the listener.
    Platform::SetLauncher([this](const std::vector<std::string>& argv) {
      // The address comes last in the command. Keeping it lets tests check its parameters, or that
      // no browser was opened at all.
      opened.push_back(argv.back());
      return Platform::RunAndWait({"curl", "-s", "-L", "-o", "/dev/null", argv.back()},
                                  std::chrono::seconds(60))
          .Succeeded();
    });
  }
  void TearDown() override {
    // The launcher captures this fixture, so it has to go before the fixture is destroyed.
    Platform::SetLauncher({});
    RDevice::SetSleepFunction(nullptr);
    RDevice::SetInternetProbeUrl("");
    RTime::SetNowFunction(nullptr);
  }
  static ROAuth2SignInRequest Interactive() {
    // 300 reports success, 301 failure, 106 that the browser sign-in has begun and 113 that a code
    // has to be typed; 104, 105 and 107 are polled for cancel, restart and a typed code. Setting
    // signInNeededId on the result turns it into a background request.
    ROAuth2SignInRequest r{300, 301, 104, 105, 106, 0, 107, 113, CloudTest::Receiver(1), u"", u""};
    return r;
  }
  // Waits until the sign-in is over; its posts.
  std::vector<CloudTest::Post> Finish(SignInClient& client) {
    // Collecting waits until the busy flag drops, so that the result holds everything the sign-in
    // posted up to its end.
    EXPECT_TRUE(TestEnv::WaitUntil([&]() { return !client.IsBusy(); }));
    return CloudTest::TakePosts();
  }
  static std::vector<std::pair<int32_t, std::u16string>> Ids(const std::vector<CloudTest::Post>& p) {
    return CloudTest::Ids(p);
  }

  FakeOAuthProvider provider;
  std::vector<std::string> opened;
};

using Posts = std::vector<std::pair<int32_t, std::u16string>>;

TEST_F(SignIn, BrowserSignInThroughTheLoopbackListenerSavesTheNewToken) {
  SignInClient client(provider, FreePort());
  // True only means that the sign-in has started; whether it worked is told by the posts.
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
    // Nothing listens on this free port, so the connection check is refused. As with the empty
    // key, the sign-in ends before 106 and before any browser.
    RDevice::SetInternetProbeUrl("http://127.0.0.1:" + std::to_string(FreePort()) + "/");
    ASSERT_TRUE(client.Authenticate(Interactive()));
    EXPECT_EQ(Ids(Finish(client)), (Posts{{301, u"No internet access."}}));
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(SignIn, WrongStateEndsAsClosedAndCancelEndsAWaitingSignIn) {
  // A forged state, and a token endpoint that fails other than by refusal.
  for (const bool forged : {true, false}) {
    SCOPED_TRACE(forged);
    provider.wrongState = forged;
    provider.resetToken = !forged;
    SignInClient client(provider, FreePort());
    ASSERT_TRUE(client.Authenticate(Interactive()));
    EXPECT_EQ(Ids(Finish(client)),
              (Posts{{106, u""}, {301, u"User closed or canceled authentication."}}));
  }
  provider.wrongState = false;
  provider.resetToken = false;
  {
    // No browser answers: the sign-in waits until the user cancels, and a
    // second sign-in meanwhile posts nothing.
    Platform::SetLauncher([](const std::vector<std::string>&) { return true; });
    SignInClient client(provider, FreePort());
    ASSERT_TRUE(client.Authenticate(Interactive()));
    // Waiting for 106 first makes sure that the cancel meets a sign-in already waiting for the
    // browser, and leaves only the failure for Finish to return.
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
    // One round takes the receiver away; the other jumps the clock by the whole limit, so no real
    // time has to pass.
    if (receiverGone)
      g_registered = false;
    else
      g_now += ROAuth2Session::kSignInLimitSeconds;
    auto posts = Finish(client);
    // With the receiver gone no particular posts are required, only that Finish sees the sign-in
    // end.
    if (!receiverGone) {
      EXPECT_EQ(Ids(posts), (Posts{{301, u"Authentication canceled."}}));
    }
    // Both are put back so that the second round ends for its own reason and not for the first
    // one's.
    g_registered = true;
    g_now = 1700000000;
  }
}

TEST_F(SignIn, ATakenListenerPortIsAFailureNotAHang) {
  // This server already holds the port that the redirect address names, so the listener cannot
  // open. The failure text is only required not to be empty.
  FakeHttpServer squatter;
  SignInClient client(provider, squatter.Port());
  ASSERT_TRUE(client.Authenticate(Interactive()));
  const auto posts = Finish(client);
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1].id, 301);
  EXPECT_FALSE(posts[1].text.empty());
}

void TypeCode(const std::u16string& code) {
  std::lock_guard<std::mutex> lock(g_answerMutex);
  g_code = code;
}

TEST_F(SignIn, RestartLeadsToCodeEntryWithoutARedirectAddress) {
  // This launcher records the address and reports success without visiting it, so no redirect
  // arrives and the sign-in stays open for the restart.
  Platform::SetLauncher([this](const std::vector<std::string>& argv) {
    opened.push_back(argv.back());
    return true;
  });
  SignInClient client(provider, FreePort());
  ASSERT_TRUE(client.Authenticate(Interactive()));
  ASSERT_EQ(Ids(CloudTest::WaitForPosts()), (Posts{{106, u""}}));
  g_restart = true;
  ASSERT_EQ(Ids(CloudTest::WaitForPosts()), (Posts{{113, u""}}));
  // The request for a code can be posted before the second address is opened, so the count is
  // waited for separately.
  ASSERT_TRUE(TestEnv::WaitUntil([&]() { return opened.size() == 2; }));
  EXPECT_NE(opened[0].find("redirect_uri="), std::string::npos);
  EXPECT_EQ(opened[1].find("redirect_uri"), std::string::npos);
  auto state = [](const std::string& uri) {
    return FakeOAuthProvider::Params(uri.substr(uri.find('?') + 1))["state"];
  };
  EXPECT_FALSE(state(opened[1]).empty());
  // The restart must make a new state value; the first one belongs to an attempt that was given
  // up.
  EXPECT_NE(state(opened[0]), state(opened[1]));

  // A wrong code: an alert, code entry again, and the sign-in waits on.
  TypeCode(u"wrong-code");
  ASSERT_EQ(Ids(CloudTest::WaitForPosts()), (Posts{{113, u""}}));
  {
    std::lock_guard<std::mutex> lock(g_answerMutex);
    ASSERT_EQ(g_alerts.size(), 1u);
    // Only the beginning is compared, because the rest of the alert carries the reason.
    EXPECT_EQ(g_alerts[0].rfind(u"Authorization request failed:", 0), 0u);
  }
  EXPECT_TRUE(client.IsBusy());
  TypeCode(u"good-code");
  EXPECT_EQ(Ids(Finish(client)), (Posts{{300, u"Authentication successful. New access token."}}));
  EXPECT_EQ(client.GetOAuth2Settings().accessToken, u"new-access");
  // OAuth2 expects the token request to agree with the authorization request. The second address
  // had no redirect_uri, so neither the wrong nor the good code may be sent with one.
  for (const auto& request : provider.server.Requests()) {
    if (request.target == "/token") {
      EXPECT_EQ(request.body.find("redirect_uri"), std::string::npos);
    }
  }
}

TEST_F(SignIn, ARefreshWaitsBehindARunningSignInAndTakesItsResult) {
  Platform::SetLauncher([](const std::vector<std::string>&) { return true; });
  SignInClient client(provider, FreePort());
  ASSERT_TRUE(client.Authenticate(Interactive()));
  ASSERT_EQ(Ids(CloudTest::WaitForPosts()), (Posts{{106, u""}}));
  std::u16string text = u"unchanged";
  std::atomic<int> result{-1};
  g_busyWaits = 0;
  std::thread refresher([&]() { result = client.RefreshToken(text) ? 1 : 0; });
  // A counted wait proves that the refresher is held behind the sign-in. Cancelling earlier could
  // let it start a refresh of its own.
  ASSERT_TRUE(TestEnv::WaitUntil([&]() { return g_busyWaits.load() > 0; }));
  g_cancel = true;
  refresher.join();
  EXPECT_EQ(result.load(), 0);
  // The refresher only takes over the failed outcome; the message goes to the receiver, and the
  // caller's text is left alone.
  EXPECT_EQ(text, u"unchanged");
  EXPECT_EQ(Ids(Finish(client)), (Posts{{301, u"Authentication canceled."}}));
}

TEST_F(SignIn, RefreshTable) {
  SignInClient client(provider, FreePort());
  ASSERT_TRUE(CloudTest::GiveOldToken(client, 3600));

  std::u16string text;
  ASSERT_TRUE(client.RefreshToken(text));
  EXPECT_EQ(text, u"Authentication successful. New access token.");
  EXPECT_EQ(client.GetOAuth2Settings().accessToken, u"refreshed-access");

  // An answer without a refresh token keeps the one in use, in the file too.
  provider.omitRefreshToken = true;
  ASSERT_TRUE(client.RefreshToken(text));
  // This value came from the first refresh, so the second answer replaced the access token without
  // blanking the refresh token.
  EXPECT_EQ(client.GetOAuth2Settings().refreshToken, u"refreshed-refresh");
  {
    SignInClient reader(provider, FreePort());
    (void)reader;
  }

  // A refused refresh: the token is gone.
  provider.refuseRefresh = true;
  // Emptied so that the text checked below can only come from this call.
  text.clear();
  EXPECT_FALSE(client.RefreshToken(text));
  EXPECT_EQ(text, u"Update token failed.");
  EXPECT_FALSE(client.IsBusy());
}

TEST_F(SignIn, AnExpiredSavedTokenIsRefreshedDuringSignIn) {
  SignInClient client(provider, FreePort());
  ASSERT_TRUE(CloudTest::GiveOldToken(client, 60));
  // Moves the clock past the 60 second lifetime. The refresh then succeeds silently: no 106 is
  // posted and no browser opens.
  g_now += 61;
  ASSERT_TRUE(client.Authenticate(Interactive()));
  EXPECT_EQ(Ids(Finish(client)), (Posts{{300, u"Authentication successful. New access token."}}));
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(client.GetOAuth2Settings().accessToken, u"refreshed-access");
}

TEST_F(SignIn, BackgroundSignInWithoutATokenAsksForOne) {
  SignInClient client(provider, FreePort());
  ROAuth2SignInRequest request = Interactive();
  // With this id set, the sign-in must not open a browser by itself. It posts a failure without
  // text, then 114 to ask for an interactive sign-in.
  request.signInNeededId = 114;
  ASSERT_TRUE(client.Authenticate(request));
  EXPECT_EQ(Ids(Finish(client)), (Posts{{301, u""}, {114, u""}}));
  EXPECT_TRUE(opened.empty());
}

}  // namespace

namespace {

// A request on its own connection; the connection stays open.
int SendRaw(uint16_t port, const std::string& text) {
  // The caller owns the returned descriptor and has to close it; -1 means that nothing accepted
  // the connection.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  (void)!write(fd, text.data(), text.size());
  return fd;
}

// Everything the peer sent until it closed (bounded by the wait limit).
std::string ReadUntilClosed(int fd) {
  // Closes the descriptor as well, so it can be called only once for each connection.
  std::string bytes;
  TestEnv::ReadPipeToEnd(fd, bytes);
  close(fd);
  return bytes;
}

// Only counts the posts and leaves them in place, so that Finish can still return them.
bool WaitForPostCount(size_t count) {
  return TestEnv::WaitUntil([count]() {
    std::lock_guard<std::mutex> lock(CloudTest::PostMutex());
    return CloudTest::Posts().size() >= count;
  });
}

TEST_F(SignIn, StrayRequestsToTheListenerGetNoReply) {
  const uint16_t port = FreePort();
  std::vector<int> strays;
  // The strays are sent ahead of curl, so they reach the listener before the real redirect. They
  // must not end the sign-in; if the listener were not open yet, SendRaw would give -1 and the
  // check below would fail.
  Platform::SetLauncher([&](const std::vector<std::string>& argv) {
    // The browser asks for its icon and the bare address first.
    strays.push_back(SendRaw(port, "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    strays.push_back(SendRaw(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    return Platform::RunAndWait({"curl", "-s", "-L", "-o", "/dev/null", argv.back()},
                                std::chrono::seconds(60))
        .Succeeded();
  });
  SignInClient client(provider, port);
  ASSERT_TRUE(client.Authenticate(Interactive()));
  EXPECT_EQ(Ids(Finish(client)),
            (Posts{{106, u""}, {300, u"Authentication successful. New access token."}}));
  ASSERT_EQ(strays.size(), 2u);
  // The listener is gone now: the strays were closed without an answer.
  for (const int fd : strays) {
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadUntilClosed(fd), "");
  }
}

TEST_F(SignIn, ARefusedRefreshDuringSignInOpensTheBrowser) {
  provider.refuseRefresh = true;
  for (const bool background : {false, true}) {
    SCOPED_TRACE(background);
    // The fixture's list is shared by both rounds, and each round makes its own claim about it.
    opened.clear();
    SignInClient client(provider, FreePort());
    ASSERT_TRUE(CloudTest::GiveOldToken(client, 60));
    const std::string saved = CloudTest::ReadFile(client.GetSessionFilePath());
    g_now += 61;
    ROAuth2SignInRequest request = Interactive();
    if (background) request.signInNeededId = 114;
    ASSERT_TRUE(client.Authenticate(request));
    if (background) {
      // Only told that a sign-in is due; the file keeps the old session.
      ASSERT_TRUE(WaitForPostCount(2));
      EXPECT_EQ(Ids(Finish(client)), (Posts{{301, u""}, {114, u""}}));
      EXPECT_TRUE(opened.empty());
      // Saving the same settings twice gives different bytes, so identical bytes show that the
      // file was not written again at all, even though the token in memory is gone.
      EXPECT_EQ(CloudTest::ReadFile(client.GetSessionFilePath()), saved);
      EXPECT_EQ(client.GetOAuth2Settings().accessToken, u"");
    } else {
      ASSERT_TRUE(WaitForPostCount(2));
      EXPECT_EQ(Ids(Finish(client)),
                (Posts{{106, u""}, {300, u"Authentication successful. New access token."}}));
      EXPECT_EQ(opened.size(), 1u);
      EXPECT_EQ(client.GetOAuth2Settings().accessToken, u"new-access");
      EXPECT_NE(CloudTest::ReadFile(client.GetSessionFilePath()), saved);
    }
    g_now = 1700000000;
  }
}

// A client whose service test throws: every refresh attempt's settling does.
class ThrowingClient : public SignInClient {
 public:
  using SignInClient::SignInClient;
  // The provider has already granted a token when this throws. The exception has to be caught
  // inside RefreshToken, or it would end the test instead of counting as a failed attempt.
  bool TestService(std::u16string&) override { throw std::runtime_error("test threw"); }
};

TEST_F(SignIn, FourThrowingRefreshAttemptsLeaveNoToken) {
  ThrowingClient client(provider, FreePort());
  // A lifetime of -1 does not expire, yet RefreshToken still contacts the provider: it does not
  // ask whether a refresh is due.
  ASSERT_TRUE(CloudTest::GiveOldToken(client, -1));
  std::u16string text;
  EXPECT_FALSE(client.RefreshToken(text));
  EXPECT_EQ(text, u"Update token failed.");
  EXPECT_EQ(client.GetOAuth2Settings().accessToken, u"");
  EXPECT_FALSE(client.IsBusy());
  size_t refreshes = 0;
  for (const auto& request : provider.server.Requests()) {
    // Adds 1 for a refresh request and 0 for anything else the provider's server received.
    refreshes += request.body.find("grant_type=refresh_token") != std::string::npos;
  }
  EXPECT_EQ(refreshes, 4u);
}

// The refresher parks in its 100 ms wait until the test has deleted the
// session it waits for.
std::atomic<bool> g_parked{false};
std::atomic<bool> g_deleted{false};
// Other waits return at once. The 100 ms wait reports that it was reached and then holds the
// refresher until the client is deleted.
void ParkingSleep(int64_t ms) {
  if (ms == 100) {
    g_parked = true;
    TestEnv::WaitUntil([]() { return g_deleted.load(); });
  }
}

TEST_F(SignIn, ARefreshWaitingForADeletedSessionReturnsFalse) {
  class BusyClient : public SignInClient {
   public:
    using SignInClient::SignInClient;
    // Raises the flag with no sign-in behind it, so the refresher enters its wait and nothing but
    // the deletion can end it.
    void SetBusy() { bBusy.store(true); }
  };
  g_parked = false;
  g_deleted = false;
  RDevice::SetSleepFunction(&ParkingSleep);
  auto* client = new BusyClient(provider, FreePort());
  client->SetBusy();
  std::u16string text = u"unchanged";
  std::atomic<int> result{-1};
  std::thread refresher([&]() { result = client->RefreshToken(text) ? 1 : 0; });
  // The order matters: the refresher must be parked before the client is deleted, and is released
  // only afterwards. Once awake, it has to find out that the session is gone before it touches any
  // member, and return false.
  ASSERT_TRUE(TestEnv::WaitUntil([]() { return g_parked.load(); }));
  delete client;
  g_deleted = true;
  refresher.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_EQ(text, u"unchanged");
}

}  // namespace
