// The request sender against loopback servers, and the release of a client
// whose workers still run.
#define _TURN_OFF_PLATFORM_STRING  // no U() macro over GoogleTest's templates
#include <cpprest/http_client.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "CloudTestSupport.h"
#include "cloud/RCloudDriveBaseAPI.h"
#include "foundation/RDevice.h"
#include "support/FakeHttpServer.h"

namespace {

namespace http = web::http;

using CloudTest::RecordSleep;
using CloudTest::TakeSleeps;

// A service whose token refresh is scripted.
class RefreshingClient : public TestClient {
 public:
  // Starts with a known token, so the first request of a client must carry "Bearer old-token"; a
  // later "Bearer new-token" can come only from RefreshToken below.
  RefreshingClient() : TestClient(false) {
    ROAuth2Settings settings = GetOAuth2Settings();
    settings.bearerAuth = true;
    settings.accessToken = u"old-token";
    SetOAuth2Settings(settings);
  }
  // Counts the call before it decides, so a refused refresh shows in refreshes too. A refusal
  // leaves the old token in the settings; a success swaps it, which the resent request then shows
  // in its Authorization header.
  bool RefreshToken(std::u16string& errorText) override {
    ++refreshes;
    if (!refreshSucceeds) {
      errorText = u"refused";
      return false;
    }
    ROAuth2Settings settings = GetOAuth2Settings();
    settings.accessToken = u"new-token";
    SetOAuth2Settings(settings);
    return true;
  }
  // Raises the release flag without starting the release itself, so a client on a test's stack can
  // have its sends cancelled and still be destroyed by its scope.
  void RequestRelease() { pReleaseRequested->store(true); }
  // Lets a test run a body of its own as one of the client's workers, which ReleaseWhenIdle then
  // has to wait for.
  void Start(std::function<void()> body) { StartWorker(std::move(body)); }

  // GET (or POST with a body) of `path` below the base.
  bool Send(const std::string& base, const std::string& path, uint16_t& status,
            http::http_response& response, std::u16string* failure = nullptr,
            uint64_t retryLimit = 3, const std::string& body = {}) {
    // The body alone picks the method: empty gives GET, anything else POST. A POST with an empty
    // body cannot be sent through this helper.
    http::http_request request(body.empty() ? http::methods::GET : http::methods::POST);
    request.set_request_uri(path);
    if (!body.empty()) {
      request.set_body(body, "application/octet-stream");
      // Goes out only with a body. The server's record is asked for it in lower case, as header
      // names have no case.
      request.headers().add("Dropbox-API-Arg", "{\"path\":\"/Tarlen\"}");
    }
    // The last two arguments swap places here: Send takes failure before retryLimit, SendRequest
    // takes retryLimit first.
    return SendRequest(web::uri(base), request, response, status, retryLimit, failure);
  }

  // Atomic because one client may be used by several threads at once; refreshSucceeds is a plain
  // bool and has to be set before the first send.
  std::atomic<int> refreshes{0};
  bool refreshSucceeds = true;
};

// Shared set-up of the sender's tests. Pauses go to RecordSleep, so a test compares their lengths
// in milliseconds, and an empty record proves that nothing was retried after a pause.
class CloudRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    CloudTest::InstallHooks();
    RDevice::SetSleepFunction(&RecordSleep);
    // Taking the record also empties it, so pauses left by an earlier test in the same process are
    // not counted in this one.
    TakeSleeps();
  }
  // These three settings belong to the process, not to a client, so a test that changed one would
  // pass it on to the next. The stall limit goes back to 60 s.
  void TearDown() override {
    RDevice::SetSleepFunction(nullptr);
    RCloudDriveBaseAPI::SetStallLimitMs(60000);
    RCloudDriveBaseAPI::SetExtraTrustedCertificate("");
  }
};

TEST_F(CloudRequests, AnAnswerIsReturnedWithItsStatusAndBody) {
  FakeHttpServer server;
  ASSERT_TRUE(server.IsListening());
  FakeHttpAnswer answer = FakeHttpAnswer::Status(200, "{\"ok\":true}");
  server.Script({answer, FakeHttpAnswer::Status(409, "conflict")});
  RefreshingClient client;
  uint16_t status = 0;
  http::http_response response;
  ASSERT_TRUE(client.Send(server.BaseUrl(), "/2/files/list%20folder?x=1", status, response,
                          nullptr, 3, "{\"a\":1}"));
  EXPECT_EQ(status, 200);
  EXPECT_EQ(response.extract_string(true).get(), "{\"ok\":true}");
  // The body is left out, so this one is a GET. Its 409 still makes Send return true: false is
  // kept for exchanges that brought no usable answer.
  ASSERT_TRUE(client.Send(server.BaseUrl(), "/2/other", status, response));
  EXPECT_EQ(status, 409);  // any status is an answer
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  // The path was given with %20 and is recorded with a space, the query still attached.
  EXPECT_EQ(requests[0].target, "/2/files/list folder?x=1");
  EXPECT_EQ(requests[0].body, "{\"a\":1}");
  EXPECT_EQ(requests[0].Header("dropbox-api-arg"), "{\"path\":\"/Tarlen\"}");
  EXPECT_EQ(requests[0].Header("authorization"), "Bearer old-token");
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_TRUE(TakeSleeps().empty());
}

// A 401 leads to one refresh and one resend. With 401, 401, 200 scripted, the second 401 is handed
// to the caller and the 200 is never fetched; with the refresh refused, the first 401 is the
// answer and no second request goes out. Send returns true in each case, as a 401 is an answer
// too.
TEST_F(CloudRequests, OneRefreshOnTheFirst401) {
  struct Case {
    const char* what;
    std::vector<int> statuses;
    bool refreshSucceeds;
    uint16_t status;
    size_t requests;
  };
  const Case cases[] = {
      {"401, refresh, 200", {401, 200}, true, 200, 2},
      {"401 twice", {401, 401, 200}, true, 401, 2},
      {"refresh refused", {401, 200}, false, 401, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHttpServer server;
    std::vector<FakeHttpAnswer> script;
    for (int s : c.statuses) script.push_back(FakeHttpAnswer::Status(s));
    server.Script(script);
    RefreshingClient client;
    client.refreshSucceeds = c.refreshSucceeds;
    uint16_t status = 0;
    http::http_response response;
    EXPECT_TRUE(client.Send(server.BaseUrl(), "/2/users/get_current_account", status, response));
    EXPECT_EQ(status, c.status);
    // One in the refused case as well, since RefreshToken counts before it refuses.
    EXPECT_EQ(client.refreshes.load(), 1);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), c.requests);
    if (c.requests == 2) {
      EXPECT_EQ(requests[1].Header("authorization"), "Bearer new-token");
    }
  }
}

TEST_F(CloudRequests, FailedExchangesAreTriedFourTimesWithGrowingPauses) {
  uint16_t port;
  {
    // The server lives just long enough to give a port that was free; once the block ends nothing
    // listens there and connecting fails.
    FakeHttpServer gone;
    port = gone.Port();
  }
  RefreshingClient client;
  uint16_t status = 1;
  http::http_response response;
  std::u16string failure;
  EXPECT_FALSE(client.Send("http://127.0.0.1:" + std::to_string(port), "/2/x", status, response,
                           &failure));
  // Three retries make four attempts with a pause between each two: 2000 ms times the number of
  // the attempt that failed. None follows the last one.
  EXPECT_EQ(TakeSleeps(), (std::vector<int64_t>{2000, 4000, 6000}));
  EXPECT_FALSE(failure.empty());
  // Equal to its own lower case also means it is not the fallback text "Check connection", whose
  // capital C would fail here.
  EXPECT_EQ(failure, RStringUtils::ToLower(failure));

  FakeHttpServer resetting;
  // One scripted answer serves all four attempts: the server repeats the last one once the script
  // has run out.
  resetting.Script({FakeHttpAnswer::Behaviour(FakeHttpAnswer::Mode::kReset)});
  EXPECT_FALSE(client.Send(resetting.BaseUrl(), "/2/x", status, response));
  EXPECT_EQ(resetting.RequestCount(), 4u);
  EXPECT_EQ(TakeSleeps(), (std::vector<int64_t>{2000, 4000, 6000}));
}

TEST_F(CloudRequests, RedirectsReachTheCallerOnceDisabled) {
  FakeHttpServer server;
  FakeHttpAnswer moved = FakeHttpAnswer::Status(302);
  moved.headers = {{"Location", server.BaseUrl() + "/elsewhere"}};
  // Answers by target instead of by script, so the same handler serves both the followed and the
  // unfollowed redirect.
  server.SetHandler([moved](const FakeHttpRequest& request) {
    return request.target == "/elsewhere" ? FakeHttpAnswer::Status(200, "there") : moved;
  });
  RefreshingClient client;
  uint16_t status = 0;
  http::http_response response;
  ASSERT_TRUE(client.Send(server.BaseUrl(), "/start", status, response));
  EXPECT_EQ(status, 200);  // the library follows by default
  client.DisableRedirects();
  ASSERT_TRUE(client.Send(server.BaseUrl(), "/start", status, response));
  EXPECT_EQ(status, 302);
  // Two for the followed redirect, /start and /elsewhere, and one for /start alone after
  // DisableRedirects.
  EXPECT_EQ(server.RequestCount(), 3u);
}

TEST_F(CloudRequests, OtherHostsFailAtOnce) {
  FakeHttpServer server;
  RefreshingClient client;
  uint16_t status = 0;
  http::http_response response;
  // The port is that of the running server, so a connection would be possible; the host name alone
  // makes the send fail. No connection and no pause show that it is neither tried nor retried.
  EXPECT_FALSE(client.Send("http://localhost:" + std::to_string(server.Port()), "/", status,
                           response));
  EXPECT_FALSE(client.Send("https://api.dropboxapi.com", "/2/x", status, response));
  EXPECT_EQ(server.ConnectionCount(), 0u);
  EXPECT_TRUE(TakeSleeps().empty());
}

TEST_F(CloudRequests, TheReleaseFlagCancelsWithoutPauses) {
  FakeHttpServer server;
  {
    RefreshingClient client;
    // With the flag up before the send, not even a first request leaves.
    client.RequestRelease();
    uint16_t status = 0;
    http::http_response response;
    EXPECT_FALSE(client.Send(server.BaseUrl(), "/2/x", status, response));
    EXPECT_EQ(server.RequestCount(), 0u);
  }
  server.Script({FakeHttpAnswer::Behaviour(FakeHttpAnswer::Mode::kHold)});
  RefreshingClient client;
  // The sender sets done after result, and the test reads result only after the join, so result
  // itself needs no atomic.
  std::atomic<bool> done{false};
  bool result = true;
  std::thread sender([&]() {
    uint16_t status = 0;
    http::http_response response;
    result = client.Send(server.BaseUrl(), "/2/x", status, response);
    done = true;
  });
  // The flag must go up while the request is in flight; raised earlier, it would only repeat the
  // case above.
  ASSERT_TRUE(server.WaitForRequests(1));
  client.RequestRelease();
  // The server still holds its answer here, so the send can have ended only through the flag.
  EXPECT_TRUE(TestEnv::WaitUntil([&]() { return done.load(); }));
  // Comes before the join, so that the sender can finish even when the wait above failed.
  server.ReleaseHeld();
  sender.join();
  EXPECT_FALSE(result);
  EXPECT_TRUE(TakeSleeps().empty());
}

TEST_F(CloudRequests, RetryAfterIsWaitedAndResent) {
  FakeHttpServer server;
  FakeHttpAnswer busy = FakeHttpAnswer::Status(429);
  busy.headers = {{"Retry-After", "3"}};
  FakeHttpAnswer unavailable = FakeHttpAnswer::Status(503);
  // 600 s is more than the sender waits: the pause recorded below is cut to 60000 ms, while the 3
  // s of the 429 are kept as 3000.
  unavailable.headers = {{"Retry-After", "600"}};
  server.Script({busy, unavailable, FakeHttpAnswer::Status(200, "done")});
  RefreshingClient client;
  uint16_t status = 0;
  http::http_response response;
  ASSERT_TRUE(client.Send(server.BaseUrl(), "/2/x", status, response));
  EXPECT_EQ(status, 200);
  EXPECT_EQ(TakeSleeps(), (std::vector<int64_t>{3000, 60000}));
  EXPECT_EQ(server.RequestCount(), 3u);

  // Within the three retries only: the fourth 429 is the answer.
  server.Script({busy});
  ASSERT_TRUE(client.Send(server.BaseUrl(), "/2/x", status, response));
  EXPECT_EQ(status, 429);
  EXPECT_EQ(TakeSleeps(), (std::vector<int64_t>{3000, 3000, 3000}));
}

TEST_F(CloudRequests, AMovingAnswerOutlastsTheStallLimitAndASilentOneEndsAtIt) {
  // Short enough to test against: the trickled body takes 24 chunks of 100 ms, 2.4 s in all, so it
  // passes only if the limit runs anew from each piece that arrives.
  RCloudDriveBaseAPI::SetStallLimitMs(2000);
  FakeHttpServer server;
  const std::string body(24 * 1024, 'x');
  FakeHttpAnswer trickle = FakeHttpAnswer::Status(200, body);
  trickle.mode = FakeHttpAnswer::Mode::kTrickle;
  trickle.trickleChunk = 1024;
  trickle.trickleDelayMs = 100;  // 2.4 s in all, never 0.5 s without a byte
  server.Script({trickle, FakeHttpAnswer::Behaviour(FakeHttpAnswer::Mode::kSilent)});
  RefreshingClient client;
  uint16_t status = 0;
  http::http_response response;
  ASSERT_TRUE(client.Send(server.BaseUrl(), "/2/slow", status, response));
  EXPECT_EQ(response.extract_string(true).get(), body);
  // A retry limit of 0 rules out the sender's own retries. The second silent request counted below
  // is the library's resend after a kept connection failed.
  EXPECT_FALSE(client.Send(server.BaseUrl(), "/2/silent", status, response, nullptr, 0));
  EXPECT_EQ(server.RequestCount(), 3u);  // one, then the silent one twice
}

TEST_F(CloudRequests, AnswersOverTheCapAreRefused) {
  FakeHttpServer server;
  // 20 MiB, over the cap. The default three retries are open to this send, yet the refusal uses
  // none of them.
  server.Script({FakeHttpAnswer::Status(200, std::string(20u << 20, 'j'))});
  RefreshingClient client;
  uint16_t status = 0;
  http::http_response response;
  EXPECT_FALSE(client.Send(server.BaseUrl(), "/2/big", status, response));
  EXPECT_EQ(server.RequestCount(), 1u);  // not fetched again
}

TEST_F(CloudRequests, RequestsReuseConnectionsAndOutliveTheirClose) {
  FakeHttpServer server;
  constexpr size_t kRequests = 10;
  std::vector<FakeHttpAnswer> script;
  // Nine answers "a" for i from 0 to 8; the tenth, "c", closes its connection, and "after" waits
  // for the request that follows.
  for (size_t i = 0; i + 1 < kRequests; ++i) script.push_back(FakeHttpAnswer::Status(200, "a"));
  FakeHttpAnswer closing = FakeHttpAnswer::Status(200, "c");
  closing.mode = FakeHttpAnswer::Mode::kThenClose;
  script.push_back(closing);
  script.push_back(FakeHttpAnswer::Status(200, "after"));
  server.Script(script);
  RefreshingClient client;
  uint16_t status = 0;
  http::http_response response;
  for (size_t i = 0; i < kRequests; ++i) {
    ASSERT_TRUE(client.Send(server.BaseUrl(), "/2/x", status, response));
    EXPECT_EQ(response.extract_string(true).get(), i + 1 < kRequests ? "a" : "c");
  }
  // The library hands a connection back a moment after the answer, so a
  // request may still find none free; but not every one.
  EXPECT_LT(server.ConnectionCount(), kRequests);
  // The kept connection was closed by the server: the next request, body
  // and all, goes whole over a new one, without a failure's pause.
  const std::string body(100000, 'q');
  ASSERT_TRUE(client.Send(server.BaseUrl(), "/2/y", status, response, nullptr, 3, body));
  EXPECT_EQ(status, 200);
  EXPECT_EQ(response.extract_string(true).get(), "after");
  const auto requests = server.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().target, "/2/y");
  EXPECT_EQ(requests.back().body, body);
  EXPECT_TRUE(TakeSleeps().empty());
}

TEST_F(CloudRequests, TheLibrarysResendOnAKeptConnectionCountsAsAnAttempt) {
  struct Case {
    const char* what;
    std::string body;
  };
  const Case cases[] = {{"without a body", ""}, {"with a body", std::string(50000, 'b')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHttpServer server;
    const FakeHttpAnswer reset = FakeHttpAnswer::Behaviour(FakeHttpAnswer::Mode::kReset);
    // The first answer leaves a connection to be kept. The four resets use up the four attempts of
    // the second send, so "fifth" is still there for the third.
    server.Script({FakeHttpAnswer::Status(200, "first"), reset, reset, reset, reset,
                   FakeHttpAnswer::Status(200, "fifth")});
    RefreshingClient client;
    uint16_t status = 0;
    http::http_response response;
    ASSERT_TRUE(client.Send(server.BaseUrl(), "/2/a", status, response, nullptr, 3, c.body));
    // The kept connection is reset, and so is the library's own send on a
    // new one: two of the four attempts, the pauses go on from there.
    EXPECT_FALSE(client.Send(server.BaseUrl(), "/2/b", status, response, nullptr, 3, c.body));
    EXPECT_EQ(server.RequestCount(), 5u);
    // The first two attempts follow each other inside the library without a pause, so the 2000 ms
    // step is missing: 4000 comes after the second attempt and 6000 after the third.
    EXPECT_EQ(TakeSleeps(), (std::vector<int64_t>{4000, 6000}));
    ASSERT_TRUE(client.Send(server.BaseUrl(), "/2/c", status, response, nullptr, 3, c.body));
    EXPECT_EQ(response.extract_string(true).get(), "fifth");
  }
}

TEST_F(CloudRequests, ThreadsShareTheClientsConnectionsAndItsRelease) {
  FakeHttpServer server;
  // Echoes the name in the target, so an answer that reached the wrong thread shows as a wrong
  // body and not just as a wrong count.
  server.SetHandler([](const FakeHttpRequest& request) {
    return FakeHttpAnswer::Status(200, request.target.substr(1));
  });
  RefreshingClient client;
  constexpr int kThreads = 8, kEach = 10;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t]() {
      for (int i = 0; i < kEach; ++i) {
        const std::string name = std::to_string(t) + "-" + std::to_string(i);
        uint16_t status = 0;
        http::http_response response;
        if (!client.Send(server.BaseUrl(), "/" + name, status, response) || status != 200 ||
            response.extract_string(true).get() != name) {
          ++wrong;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(server.RequestCount(), static_cast<size_t>(kThreads * kEach));
  // One connection for each of the 80 requests would mean that none was reused.
  EXPECT_LT(server.ConnectionCount(), static_cast<size_t>(kThreads * kEach));
  EXPECT_TRUE(TakeSleeps().empty());

  // Released with workers' requests held open: it goes after the last one
  // ended, and the kept client with it.
  FakeHttpServer holding;
  holding.Script({FakeHttpAnswer::Behaviour(FakeHttpAnswer::Mode::kHold)});
  // On the heap and without a delete here, because ReleaseWhenIdle ends in the client's deletion.
  auto* released = new RefreshingClient();
  std::atomic<int> ended{0};
  for (int i = 0; i < 4; ++i) {
    // holding and ended are captured by reference, so the test must not leave this scope before
    // the workers have ended; the wait for IsAlive below sees to that.
    released->Start([released, &holding, &ended]() {
      uint16_t status = 0;
      http::http_response response;
      released->Send(holding.BaseUrl(), "/2/held", status, response, nullptr, 0);
      ++ended;
    });
  }
  // All four requests must be open at the server before the release, or a worker could end without
  // ever having been held.
  ASSERT_TRUE(holding.WaitForRequests(4));
  released->ReleaseWhenIdle();
  // The client may be gone at any moment from here on, so its address is only handed to IsAlive
  // and not used otherwise.
  EXPECT_TRUE(TestEnv::WaitUntil([&]() { return !RCloudDriveBaseAPI::IsAlive(released); }));
  EXPECT_EQ(ended.load(), 4);
  // Let go only now: the workers ended while their answers were still held, so the release and not
  // the server ended them.
  holding.ReleaseHeld();
  // Only the release's own waiting steps: no retry pause.
  for (int64_t pause : TakeSleeps()) EXPECT_LT(pause, 2000);
}

// A suite of its own, so a process of its own under CTest: cpprest keeps
// TLS state of finished requests in its thread pool until the process ends,
// which the leak check (whose fast unwinder stops inside libcrypto) could
// not tell from a leak of ours.
class CloudTls : public CloudRequests {};

// Two TLS servers with a certificate each, of which one is made known to the client. The other
// must fail in the handshake, before any request is sent, and neither may see plain HTTP instead.
TEST_F(CloudTls, TrustsOnlyTheGivenCertificate) {
  FakeHttpServer trusted(true);
  FakeHttpServer stranger(true);
  ASSERT_TRUE(trusted.IsListening());
  ASSERT_FALSE(trusted.CertificatePem().empty());
  trusted.Script({FakeHttpAnswer::Status(200, "secure")});
  RCloudDriveBaseAPI::SetExtraTrustedCertificate(trusted.CertificatePem());
  RefreshingClient client;
  uint16_t status = 0;
  http::http_response response;
  ASSERT_TRUE(client.Send(trusted.BaseUrl(), "/2/x", status, response));
  EXPECT_EQ(response.extract_string(true).get(), "secure");

  std::u16string failure;
  // No retries, so the failure text is that of the single attempt.
  EXPECT_FALSE(client.Send(stranger.BaseUrl(), "/2/x", status, response, &failure, 0));
  EXPECT_NE(failure.find(u"handshake"), std::u16string::npos) << RStringUtils::ToUTF8(failure);
  EXPECT_EQ(failure, RStringUtils::ToLower(failure));
  EXPECT_EQ(stranger.RequestCount(), 0u);
  EXPECT_FALSE(stranger.SawPlainHttp());
  EXPECT_FALSE(trusted.SawPlainHttp());
}

// A null, an empty or an "unknown exception" message in either case gives the fallback, which
// keeps its capital; any other message comes back in lower case. The last check goes through an
// exception pointer instead of a string.
TEST(CloudExceptionText, MessagesAreLowerCasedAndUnknownOnesAskToCheckTheConnection) {
  struct Case {
    const char* message;
    std::u16string text;
  };
  const Case cases[] = {
      {nullptr, u"Check connection"},
      {"", u"Check connection"},
      {"Unknown exception", u"Check connection"},
      {"UNKNOWN EXCEPTION", u"Check connection"},
      {"Failed to Connect to Host", u"failed to connect to host"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RCloudDriveBaseAPI::ExceptionText(c.message), c.text) << (c.message ? c.message : "null");
  }
  const std::runtime_error error("Handshake: CERTIFICATE verify failed");
  EXPECT_EQ(RCloudDriveBaseAPI::ExceptionText(&error), u"handshake: certificate verify failed");
}

// ---- Release of a client whose workers run ----

std::atomic<int> g_deleted{0};
// Workers started whose body has not yet ended, over all clients; zero again between rounds.
std::atomic<int> g_running{0};
std::atomic<bool> g_deletedEarly{false};

class WorkingClient : public TestClient {
 public:
  WorkingClient() : TestClient(false) {}
  // The check must come before the count: the test starts the next round as soon as it sees
  // g_deleted rise, and that round's workers would raise g_running and look like an early
  // deletion.
  ~WorkingClient() override {
    if (g_running.load() != 0) g_deletedEarly = true;
    ++g_deleted;
  }
  void StartWorkers(int count) {
    for (int i = 0; i < count; ++i) {
      // Raised on the starting thread before the worker exists; counted inside the worker, one
      // that had not begun yet would be missed by the destructor's check.
      ++g_running;
      StartWorker([this, i]() {
        if (IsAlive(this)) {
          // Each worker changes a file state of its own, w0 to w49, so the bodies use the client's
          // shared state while the release is under way.
          const std::u16string path = u"w" + RStringUtils::Int64ToString(i);
          SetFileState(path, 2);
          ChangeFileState(path, 1, 2);
          std::this_thread::yield();
        }
        // The body's last act, and it touches a global, not the client.
        --g_running;
      });
    }
  }
};

// Ignores the length asked for and sleeps 1 ms, so the waiting steps of 200 releases stay short
// but still give the workers time to run.
void ShortSleep(int64_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// Each round releases a client right after starting 50 workers, so the release meets them at
// different stages: 10,000 workers in all.
TEST(CloudRelease, AClientIsDeletedOnceAfterItsLastWorker) {
  CloudTest::InstallHooks();
  RDevice::SetSleepFunction(&ShortSleep);
  g_deleted = 0;
  for (int round = 0; round < 200; ++round) {
    auto* client = new WorkingClient();
    client->StartWorkers(50);
    client->ReleaseWhenIdle();
    // The exact count is awaited before the next client is made, so at most one client is alive at
    // a time and each deletion belongs to its round.
    ASSERT_TRUE(TestEnv::WaitUntil([&]() { return g_deleted.load() == round + 1; })) << round;
  }
  RDevice::SetSleepFunction(nullptr);
  EXPECT_FALSE(g_deletedEarly.load());
  EXPECT_EQ(g_running.load(), 0);
  EXPECT_EQ(g_deleted.load(), 200);
}

}  // namespace
