// The URL downloader against a web location on 127.0.0.1: size queries with
// their one redirect, resumed and restarted files, files without a length,
// retries on the recorded sleep, cancels through the job's record, the
// failure texts, the active-download set and names that would leave the
// folder. Jobs run on threads of this test; posts are recorded by the
// receiver hooks.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "CloudTestSupport.h"
#include "cloud/RActiveDownloads.h"
#include "cloud/RCloudDriveBaseAPI.h"
#include "cloud/RUrlDownloader.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RDevice.h"
#include "support/FakeFileServer.h"

namespace {

// The first three are handed to StartUrlDownload, which posts whichever one applies at the end.
// kProgress is not handed over, so it has to equal the id that progress posts carry: WaitForResult
// takes a post with any other id as the job's result.
constexpr int32_t kSuccess = 104;
constexpr int32_t kFailure = 105;
constexpr int32_t kCancel = 106;
constexpr int32_t kProgress = 1000;

std::u16string U16(const std::string& text) { return RStringUtils::ToUTF16(text); }

// 131 is odd, so the product alone would repeat every 256 bytes; the slow i / 251 term breaks
// that. Byte 0 is 0 and byte 256 is (33536 + 1) & 0xff = 1, so a piece written at a wrong offset
// shows as a mismatch. The whole pattern repeats after 256 * 251 = 64256 bytes, so a shift by a
// multiple of that would go unseen.
std::string Bytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xff);
  return bytes;
}


// Jobs on threads of their own; a job with a progress display gets a
// record, so that the test can ask it to cancel.
struct Jobs {
  // Guards both vectors, which ThreadStarter, LastKey and JoinAll may touch from different
  // threads.
  std::mutex mutex;
  std::vector<std::thread> threads;
  std::vector<std::unique_ptr<RProcessInterface>> records;
  // The threads are swapped out under the lock and joined without it, so a running job that starts
  // another one through ThreadStarter does not deadlock. The records go only after the joins,
  // because the jobs hold keys to them until they end.
  void JoinAll() {
    std::vector<std::thread> running;
    {
      std::lock_guard<std::mutex> lock(mutex);
      running.swap(threads);
    }
    for (std::thread& thread : running) thread.join();
    std::lock_guard<std::mutex> lock(mutex);
    records.clear();
  }
  // Gives an empty key when no job had a progress display. A record stays after its job has ended,
  // so a test can still ask for the final state.
  RProcessInterface::Key LastKey() {
    std::lock_guard<std::mutex> lock(mutex);
    return records.empty() ? RProcessInterface::Key() : records.back()->GetKey();
  }
};
Jobs g_jobs;

// Display kinds 1 and 2 get a record and a real key; any other kind runs with an empty key and
// cannot be cancelled from a test. The lock is held until the thread is stored, so JoinAll sees a
// record together with its thread.
bool ThreadStarter(RProcessRequest& request) {
  RProcessInterface::Key key;
  std::lock_guard<std::mutex> lock(g_jobs.mutex);
  if (request.displayKind == 1 || request.displayKind == 2) {
    g_jobs.records.push_back(std::make_unique<RProcessInterface>());
    key = g_jobs.records.back()->GetKey();
  }
  // The lambda owns the procedure and copies the argument and key, since the thread can outlive
  // the caller's request.
  g_jobs.threads.emplace_back(
      [procedure = std::move(request.procedure), argument = request.argument, key]() {
        procedure(key, argument);
      });
  return true;
}

void ExtendHooks(RReceiverHooks::Table& table) {
  table.isRegistered = [](const void* receiver) { return receiver != nullptr; };
  // A receiver told of the end may look at the file at once: `first` says
  // whether the file was still listed as written then.
  table.postMessageStrStr = [](RInput* target, int32_t id, const std::u16string& text,
                               const std::u16string& text2) {
    // Asked before the post lock is taken, so that lock is not held while the active set is
    // queried. On success text2 is the local path; in a failure found by the job it is the
    // message, so the flag says something only for successes.
    const bool listed = IsActiveDownload(text2);
    std::lock_guard<std::mutex> lock(CloudTest::PostMutex());
    CloudTest::Posts().push_back({target, id, text, text2, listed ? 1 : 0});
  };
  // The value goes into the same field that string posts use for the listed flag; WaitForResult
  // tells the two apart by the id.
  table.postMessageInt = [](RInput* target, int32_t id, int32_t value) {
    std::lock_guard<std::mutex> lock(CloudTest::PostMutex());
    CloudTest::Posts().push_back({target, id, u"", u"", value});
  };
}

class UrlDownload : public ::testing::Test {
 protected:
  // The hooks, starter and sleep function must be in place before the first Start. Sleeps recorded
  // earlier are dropped, so that tests comparing them begin with an empty list.
  void SetUp() override {
    CloudTest::InstallHooks(&ExtendHooks);
    RBackgroundTasks::SetStarter(&ThreadStarter);
    CloudTest::TakeSleeps();
    RDevice::SetSleepFunction(&CloudTest::RecordSleep);
    root = U16(TestEnv::MakeTempDir("url"));
    folder = root + u"/in";
  }
  // The order matters: a job waiting for a held answer would never end, so answers are released
  // before the join. The hooks, starter and sleep function are taken away only after the join,
  // because running jobs still use them.
  void TearDown() override {
    web.server.ReleaseHeld();
    g_jobs.JoinAll();
    RDevice::SetSleepFunction(nullptr);
    RBackgroundTasks::SetStarter(nullptr);
    RCloudDriveBaseAPI::SetExtraTrustedCertificate("");
    RReceiverHooks::Install({});
  }

  // An empty `into` means the current `folder`, which a test may change first. True says only that
  // the job was started; even an address that cannot be parsed returns true and fails later
  // through a post.
  bool Start(const std::string& url, bool restart = false, int32_t display = 0,
             const std::u16string& into = u"") {
    return StartUrlDownload(U16(url), into.empty() ? folder : into, kSuccess, kFailure, kCancel,
                            CloudTest::Receiver(0), display, u"", u"", CloudTest::Receiver(1),
                            restart);
  }
  // Every post up to the first result; the result's (id, second text).
  std::pair<int32_t, std::u16string> WaitForResult() {
    // Id 0 stands for no result yet and is what comes back after a timeout. Taking the posts
    // empties the record, so a second result in the same batch is lost: tests must not let two
    // jobs end together. `progress` keeps growing over several calls until a test clears it.
    std::pair<int32_t, std::u16string> result{0, u""};
    EXPECT_TRUE(TestEnv::WaitUntil([&]() {
      for (const auto& post : CloudTest::TakePosts()) {
        if (post.id == kProgress) {
          progress.push_back(post.first);
        } else if (result.first == 0) {
          result = {post.id, post.text2};
          listedAtResult = post.first != 0;
        }
      }
      return result.first != 0;
    }));
    return result;
  }
  std::string Local(const std::string& name) {
    return CloudTest::ReadFile(folder + u"/" + U16(name));
  }
  bool LocalExists(const std::string& name) { return RFile::FileExists(folder + u"/" + U16(name)); }

  FakeFileServer web;
  std::u16string root;
  std::u16string folder;
  std::vector<int64_t> progress;
  bool listedAtResult = false;
};

TEST_F(UrlDownload, FilesFreshResumedCompleteAndRestarted) {
  const std::string bytes = Bytes(600000);
  web.Put("/dl/f.bin", bytes);
  struct Case {
    const char* name;
    int64_t partial;  // -1 none
    bool junk;        // the partial bytes are not the file's
    bool restart;
    bool wholeAnswers;  // the server ignores ranges
    const char* range;  // nullptr: no GET at all; "": a GET without range
  };
  // The range runs from the partial size to the last byte, so 100000 of 600000 gives
  // 100000-599999. A file of exactly the full size counts as complete after the size query alone,
  // while a longer one is fetched anew without a range.
  const Case cases[] = {
      {"fresh", -1, false, false, false, ""},
      {"resume", 100000, false, false, false, "bytes=100000-599999"},
      {"complete", 600000, false, false, false, nullptr},
      {"restart over a complete file", 600000, true, true, false, ""},
      {"longer than the file", 700000, true, false, false, ""},
      {"a range answered whole", 100000, true, false, true, "bytes=100000-599999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    progress.clear();
    // Each case has a path of its own, so the requests counted below belong to it alone. The third
    // case gives "/dl/f2.bin", and dropping the four characters of "/dl/" leaves the local name
    // "f2.bin".
    const std::string path = std::string("/dl/f") + std::to_string(&c - cases) + ".bin";
    const std::string name = path.substr(4);
    web.Put(path, bytes);
    if (c.wholeAnswers) web.IgnoreRanges(path);
    if (c.partial >= 0) {
      CloudTest::WriteFile(folder + u"/" + U16(name),
                           c.junk ? std::string(c.partial, 'j') : bytes.substr(0, c.partial));
    }
    ASSERT_TRUE(Start(web.Url(path), c.restart));
    const auto result = WaitForResult();
    EXPECT_EQ(result.first, kSuccess);
    EXPECT_EQ(result.second, folder + u"/" + U16(name));
    // The file must leave the active set before the success is posted, or a receiver opening it at
    // once would find it still listed.
    EXPECT_FALSE(listedAtResult);
    EXPECT_TRUE(Local(name) == bytes);
    EXPECT_EQ(web.Sent("HEAD", path).size(), 1u);
    const auto gets = web.Sent("GET", path);
    if (c.range == nullptr) {
      EXPECT_TRUE(gets.empty());
    } else {
      // A whole answer to a range is asked for again from byte 0: the
      // body was already on its way into the partial file.
      ASSERT_EQ(gets.size(), c.wholeAnswers ? 2u : 1u);
      EXPECT_EQ(gets[0].Header("range"), c.range);
      if (c.wholeAnswers) EXPECT_EQ(gets[1].Header("range"), "");
    }
    ASSERT_FALSE(progress.empty());
    // Even the complete file, which needs no GET, has to report 100. The bound 16 below is 100000
    // * 100 / 600000 = 16.67 cut to whole percent.
    EXPECT_EQ(progress.back(), 100);
    // A resumed file counts the bytes that were there.
    if (c.partial > 0 && !c.junk) EXPECT_GE(progress.front(), 16);
    // This holds for the range answered whole too: the second GET starts at byte 0, yet the
    // reported progress must not fall back.
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
  }
}

TEST_F(UrlDownload, NameDecodedQueryDroppedFolderMade) {
  web.Put("/dl/my map.bin", "content");
  folder = root + u"/a/b/c";
  // %20 becomes a space in the local name and "?rev=3" is left out of it. None of a/b/c exists
  // beforehand.
  ASSERT_TRUE(Start(web.Url("/dl/my%20map.bin?rev=3")));
  EXPECT_EQ(WaitForResult().first, kSuccess);
  EXPECT_EQ(Local("my map.bin"), "content");
}

TEST_F(UrlDownload, WithoutALengthTheBodyIsReadToItsEnd) {
  const std::string bytes = Bytes(300000);
  web.Put("/n.bin", bytes);
  web.SayNoLength("/n.bin");
  // What lies there cannot be told apart from the file: it goes.
  CloudTest::WriteFile(folder + u"/n.bin", "stale");
  ASSERT_TRUE(Start(web.Url("/n.bin")));
  EXPECT_EQ(WaitForResult().first, kSuccess);
  EXPECT_TRUE(Local("n.bin") == bytes);
}

TEST_F(UrlDownload, OneRedirectFollowedAndTheBodyTakenFromItsTarget) {
  const std::string bytes = Bytes(5000);
  web.Put("/real/t.bin", bytes);
  web.Redirect("/t.bin", 302, web.Url("/real/t.bin"));
  web.Redirect("/m.bin", 301, web.Url("/real/t.bin"));
  // This leads to /t.bin, which redirects again, so it takes two hops and goes over the limit of
  // one.
  web.Redirect("/twice.bin", 302, web.Url("/t.bin"));
  struct Case {
    const char* path;
    const char* local;
    bool ok;
  };
  const Case cases[] = {{"/t.bin", "t.bin", true},
                        {"/m.bin", "m.bin", true},
                        {"/twice.bin", "twice.bin", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The cases share one target and the server's list keeps growing, so only the difference
    // counts: the first case goes from 0 to 2, the second from 2 to 4.
    const size_t before = web.Sent("GET", "/real/t.bin").size();
    ASSERT_TRUE(Start(web.Url(c.path)));
    const auto result = WaitForResult();
    if (c.ok) {
      EXPECT_EQ(result.first, kSuccess);
      EXPECT_TRUE(Local(c.local) == bytes);
      // The size query's GET at the target, then the body from there.
      EXPECT_EQ(web.Sent("GET", "/real/t.bin").size(), before + 2);
      EXPECT_TRUE(web.Sent("GET", c.path).empty());
    } else {
      EXPECT_EQ(result, std::make_pair(kFailure, std::u16string(
                                                     u"Download failed: metadata request failed.")));
      EXPECT_FALSE(LocalExists(c.local));
    }
  }
}

TEST_F(UrlDownload, HttpsIsNeverRedirectedToHttp) {
  // A local server is destroyed before TearDown joins the jobs, so every download from it is
  // waited for inside the test. Its certificate has to be trusted before the first Start.
  FakeFileServer secure(true);
  RCloudDriveBaseAPI::SetExtraTrustedCertificate(secure.server.CertificatePem());
  const std::string bytes = Bytes(3000);
  secure.Put("/s.bin", bytes);
  web.Put("/plain.bin", bytes);
  secure.Redirect("/down.bin", 302, web.Url("/plain.bin"));
  secure.Redirect("/up.bin", 302, secure.Url("/s.bin"));

  ASSERT_TRUE(Start(secure.Url("/s.bin")));
  EXPECT_EQ(WaitForResult().first, kSuccess);
  EXPECT_TRUE(Local("s.bin") == bytes);

  // A redirect from https to https works, which shows that the failure of /down.bin comes from the
  // change of scheme and not from redirecting as such.
  ASSERT_TRUE(Start(secure.Url("/up.bin")));
  EXPECT_EQ(WaitForResult().first, kSuccess);

  ASSERT_TRUE(Start(secure.Url("/down.bin")));
  EXPECT_EQ(WaitForResult(),
            std::make_pair(kFailure, std::u16string(u"Download failed: metadata request failed.")));
  // No request at all reached the plain server, so the target is refused before it is contacted.
  EXPECT_EQ(web.server.RequestCount(), 0u);
  EXPECT_FALSE(LocalExists("down.bin"));
}

TEST_F(UrlDownload, EveryFailureText) {
  const std::string bytes = Bytes(4000);
  const auto reset = FakeHttpAnswer::Behaviour(FakeHttpAnswer::Mode::kReset);
  web.Put("/e/body500.bin", bytes);
  web.Inject("GET /e/body500.bin", FakeHttpAnswer::Status(500));
  web.Put("/e/drops.bin", bytes);
  // Each injected answer serves one request. Four resets use up the first attempt and its three
  // retries; with three, as for three.bin, the fourth attempt gets the real file.
  for (int i = 0; i < 4; ++i) web.Inject("GET /e/drops.bin", reset);
  web.Put("/e/three.bin", bytes);
  for (int i = 0; i < 3; ++i) web.Inject("GET /e/three.bin", reset);
  web.Put("/e/folder.bin", bytes);
  // A folder lying at the file's own path makes opening it for writing fail.
  RFile::CreateFolderTree(folder + u"/folder.bin");
  web.Inject("HEAD /e/headdrop.bin", reset);
  web.Inject("HEAD /e/headdrop.bin", reset);
  const std::string closed = "http://127.0.0.1:" + std::to_string(CloudTest::FreePort());
  struct Case {
    const char* name;
    std::string url;
    std::u16string text;  // a prefix when `prefix`
    bool prefix;
    const char* partial;  // left untouched (or deleted) by the failure
    bool partialKept;
    std::vector<int64_t> sleeps;
  };
  // The texts are compared letter by letter, spelling included. A failure in the size query keeps
  // the partial file, while a failure in the body deletes it. Only dropped connections are retried
  // with sleeps, growing by 3000 each time; a 500 for the body fails at once.
  const std::vector<Case> cases = {
      {"no scheme", "127.0.0.1/x.bin", u"Download failed: failed to parse the request url.", false,
       nullptr, false, {}},
      {"size query raises", web.Url("/e/a b.bin"),
       u"Download failed: Exception when trying to reteive the file size.", true, "a b.bin", true,
       {}},
      {"size query dropped twice", web.Url("/e/headdrop.bin"),
       u"Download failed: Request failed to reteive the file size.", false, "headdrop.bin", true,
       {}},
      {"nobody listens", closed + "/e/closed.bin",
       u"Download failed: Request failed to reteive the file size.", false, "closed.bin", true, {}},
      {"size query 404", web.Url("/e/none.bin"), u"Download failed: metadata request failed.",
       false, "none.bin", true, {}},
      {"local file not writable", web.Url("/e/folder.bin"),
       u"Download failed: Failed to open local file for write operations.", false, nullptr, false,
       {}},
      {"body 500", web.Url("/e/body500.bin"), u"Download failed", false, "body500.bin", false, {}},
      {"four drops", web.Url("/e/drops.bin"), u"Download failed: ", true, "drops.bin", false,
       {3000, 6000, 9000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the list, so that the comparison at the end of the loop sees this case's sleeps
    // only.
    CloudTest::TakeSleeps();
    if (c.partial) CloudTest::WriteFile(folder + u"/" + U16(c.partial), "part");
    ASSERT_TRUE(Start(c.url));
    const auto result = WaitForResult();
    EXPECT_EQ(result.first, kFailure);
    if (c.prefix) {
      EXPECT_EQ(result.second.substr(0, c.text.size()), c.text);
      EXPECT_GT(result.second.size(), c.text.size());
    } else {
      EXPECT_EQ(result.second, c.text);
    }
    if (c.partial) EXPECT_EQ(LocalExists(c.partial), c.partialKept);
    EXPECT_EQ(CloudTest::TakeSleeps(), c.sleeps);
  }
  // Three drops in a row are still within the retries.
  CloudTest::TakeSleeps();
  ASSERT_TRUE(Start(web.Url("/e/three.bin")));
  EXPECT_EQ(WaitForResult().first, kSuccess);
  EXPECT_EQ(CloudTest::TakeSleeps(), (std::vector<int64_t>{3000, 6000, 9000}));
  EXPECT_TRUE(Local("three.bin") == bytes);
}

TEST_F(UrlDownload, AFolderThatCannotBeMadeFailsAtOnce) {
  CloudTest::WriteFile(root + u"/file", "x");
  folder = root + u"/file/sub";
  EXPECT_FALSE(Start(web.Url("/x.bin")));
  // Taken without waiting: this failure is posted before Start returns. Unlike failures found by
  // the job, its second text is the local path and not a message.
  const auto posts = CloudTest::TakePosts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].id, kFailure);
  EXPECT_EQ(posts[0].text, U16(web.Url("/x.bin")));
  EXPECT_EQ(posts[0].text2, folder + u"/x.bin");
  EXPECT_EQ(web.server.RequestCount(), 0u);
}

TEST_F(UrlDownload, CancelDeletesThePartialFileAndTheNextStartsAfresh) {
  const std::string bytes = Bytes(8000);
  web.Put("/c.bin", bytes);
  // The partial file holds 2000 of 8000 bytes, so the held answer is a 206 with the rest.
  FakeHttpAnswer held = FakeHttpAnswer::Status(206, bytes.substr(2000));
  held.mode = FakeHttpAnswer::Mode::kHold;
  web.Inject("GET /c.bin", held);
  CloudTest::WriteFile(folder + u"/c.bin", bytes.substr(0, 2000));
  // Display kind 1 makes ThreadStarter create the record that the cancel below needs.
  ASSERT_TRUE(Start(web.Url("/c.bin"), false, 1));
  // The size query and the GET: from here on the job is waiting for the body. The cancel is
  // requested before the answer is released, so the job finds it as soon as it goes on.
  ASSERT_TRUE(web.server.WaitForRequests(2));
  EXPECT_TRUE(IsActiveDownload(folder + u"/c.bin"));
  RProcessInterface::RequestCancel(g_jobs.LastKey());
  web.server.ReleaseHeld();
  EXPECT_EQ(WaitForResult(), std::make_pair(kCancel, std::u16string(u"Download canceled.")));
  EXPECT_FALSE(LocalExists("c.bin"));
  EXPECT_FALSE(IsActiveDownload(folder + u"/c.bin"));
  // The record may change to cancelled only after the post, so the state is waited for and not
  // checked at once.
  const RProcessInterface::Key job = g_jobs.LastKey();
  EXPECT_TRUE(TestEnv::WaitUntil(
      [&]() { return RProcessInterface::GetState(job) == RProcessInterface::kCancelled; }));

  ASSERT_TRUE(Start(web.Url("/c.bin")));
  EXPECT_EQ(WaitForResult().first, kSuccess);
  EXPECT_EQ(web.Sent("GET", "/c.bin").back().Header("range"), "");
  EXPECT_TRUE(Local("c.bin") == bytes);
}

TEST_F(UrlDownload, TwoDownloadsOfOneAddressKeepItActiveUntilBothEnd) {
  const std::string bytes = Bytes(3000);
  web.Put("/two.bin", bytes);
  FakeHttpAnswer held = FakeHttpAnswer::Status(200, bytes);
  held.mode = FakeHttpAnswer::Mode::kHold;
  web.Inject("GET /two.bin", held);
  const std::u16string url = U16(web.Url("/two.bin"));
  const std::u16string first = root + u"/one";
  const std::u16string second = root + u"/other";
  ASSERT_TRUE(Start(web.Url("/two.bin"), false, 0, first));
  // The second job may start only when the first has taken the held answer, or it could take that
  // answer itself. With the first one stuck, the next result can only be the second's.
  ASSERT_TRUE(web.server.WaitForRequests(2));
  EXPECT_TRUE(IsActiveDownload(url));
  ASSERT_TRUE(Start(web.Url("/two.bin"), false, 0, second));
  EXPECT_EQ(WaitForResult(), std::make_pair(kSuccess, second + u"/two.bin"));
  // The first one still writes its file.
  EXPECT_TRUE(IsActiveDownload(url));
  EXPECT_TRUE(IsActiveDownload(first + u"/two.bin"));
  EXPECT_FALSE(IsActiveDownload(second + u"/two.bin"));
  web.server.ReleaseHeld();
  EXPECT_EQ(WaitForResult(), std::make_pair(kSuccess, first + u"/two.bin"));
  EXPECT_FALSE(IsActiveDownload(url));
  EXPECT_FALSE(IsActiveDownload(first + u"/two.bin"));
}

TEST_F(UrlDownload, NamesThatWouldLeaveOrNameTheFolderAreRefused) {
  web.Put("/dl/ok.bin", "ok");
  // Names are judged after decoding: %2E is a dot, %2F a slash, %5C a backslash and %00 a zero
  // character. So "/dl/a%2Fb.bin" would name b.bin in a subfolder, and "/dl/" and the empty path
  // name no file at all.
  const char* paths[] = {"/dl/",          "/dl/%2E",         "/dl/%2E%2E", "/dl/..?x=1",
                         "/dl/a%2Fb.bin", "/dl/..%5C..%5Cx", "/dl/x%00y",  ""};
  CloudTest::WriteFile(folder + u"/keep.txt", "keep");
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(Start(web.Url(path), true));
    EXPECT_EQ(WaitForResult(),
              std::make_pair(kFailure,
                             std::u16string(u"Download failed: failed to parse the request url.")));
  }
  // Refused before the size query, so nothing was asked of the server.
  EXPECT_EQ(web.server.RequestCount(), 0u);
  EXPECT_EQ(CloudTest::ReadFile(folder + u"/keep.txt"), "keep");
  std::vector<std::u16string> listed;
  RFile::ListFolder(root, listed, true, true, true);
  EXPECT_EQ(listed.size(), 2u);  // the folder and keep.txt
}

TEST(UrlDownloadParts, SplitUrl) {
  struct Case {
    const char16_t* url;
    bool ok;
    const char16_t* base;
    const char16_t* rest;
  };
  // The base keeps the slash after the host and the query stays in the rest. Without that slash
  // the whole address is the base; without a scheme both outputs stay empty.
  const Case cases[] = {
      {u"https://host/a/b.zip?x=1", true, u"https://host/", u"a/b.zip?x=1"},
      {u"http://host:81", true, u"http://host:81", u""},
      {u"http://host/", true, u"http://host/", u""},
      {u"host/a", false, u"", u""},
  };
  for (const Case& c : cases) {
    std::u16string base;
    std::u16string rest;
    EXPECT_EQ(SplitUrl(c.url, base, rest), c.ok);
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(rest, c.rest);
  }
}

// An entry registered twice stays active until it is unregistered twice. The set is shared by the
// whole process, so each registration here has to be undone.
TEST(UrlDownloadParts, ActiveSetCountsEachEntry) {
  RegisterActiveDownload(u"x");
  RegisterActiveDownload(u"x");
  UnregisterActiveDownload(u"x");
  EXPECT_TRUE(IsActiveDownload(u"x"));
  UnregisterActiveDownload(u"x");
  EXPECT_FALSE(IsActiveDownload(u"x"));
  {
    // Lists both strings for the length of the scope; its destructor takes them out again.
    ActiveDownloadRegistration registration(u"u", u"p");
    EXPECT_TRUE(IsActiveDownload(u"u"));
    EXPECT_TRUE(IsActiveDownload(u"p"));
  }
  EXPECT_FALSE(IsActiveDownload(u"u"));
}

}  // namespace
