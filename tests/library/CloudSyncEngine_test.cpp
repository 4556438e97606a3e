// The cloud page's sync thread against a scripted drive client: start and
// stop, the background sign-in, the full pass's restarts, deletions and
// conflicts, and the round's work queues. The engine's clock is moved by
// the tests, one wait at a time, so nothing here waits for real seconds.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <thread>
#include <mutex>
#include <set>

#include "cloud/CloudTestSupport.h"
#include "cloud/DropboxFixture.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RDevice.h"
#include "foundation/RThreadScope.h"
#include "foundation/RTime.h"
#include "gui/core/RGuiCoreSetup.h"
#include "library/RGUICloudFileList.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {

std::atomic<int64_t> gNow{1000000};
int64_t TestNow() { return gNow.load(); }

// A drive client whose session, sign-in and transfers are scripted; its
// maps, mirror and lists are the base's own.
class ScriptedDrive : public TestClient {
 public:
  std::atomic<bool> saved{true};
  std::atomic<bool> signedIn{true};
  std::atomic<bool> pollAnswer{true};
  std::atomic<int> signIns{0};
  ROAuth2SignInRequest lastRequest;
  std::mutex mutex;
  std::vector<std::u16string> downloads, uploads, records;

  bool HasSavedSession() const override { return saved.load(); }
  bool IsSignedIn() const override { return signedIn.load(); }
  bool IsAuthenticating() const override { return false; }
  bool Authenticate(const ROAuth2SignInRequest& request) override {
    std::lock_guard<std::mutex> lock(mutex);
    lastRequest = request;
    ++signIns;
    return true;
  }
  bool MapAndPollChanges(const std::u16string&, bool, bool, std::u16string&, bool) override {
    // A request the service holds open until the test lets it go.
    std::unique_lock<std::mutex> lock(holdMutex);
    ++polls;
    holdChanged.notify_all();
    holdChanged.wait(lock, [&]() { return !holding; });
    listingStoppedAtEnd = IsListingStopped();
    return pollAnswer.load();
  }
  void Hold(bool hold) {
    std::lock_guard<std::mutex> lock(holdMutex);
    holding = hold;
    holdChanged.notify_all();
  }
  std::mutex holdMutex;
  std::condition_variable holdChanged;
  bool holding = false;
  int polls = 0;
  // Whether a stop had asked the listing to end when the request ended.
  std::atomic<bool> listingStoppedAtEnd{false};
  bool CopyToUploadingFolder(const std::u16string& path, std::u16string&) override {
    {
      // A copy the test holds, as a slow disk holds it.
      std::unique_lock<std::mutex> lock(holdMutex);
      holdChanged.wait(lock, [&]() { return !holdingCopies; });
    }
    std::lock_guard<std::mutex> lock(mutex);
    copied.push_back(path);
    return true;
  }
  void HoldCopies(bool hold) {
    std::lock_guard<std::mutex> lock(holdMutex);
    holdingCopies = hold;
    holdChanged.notify_all();
  }
  bool holdingCopies = false;
  std::vector<std::u16string> copied;
  void DownloadIntoPlaceAsync(const std::u16string& path, int32_t, int32_t, int32_t,
                              RInput*) override {
    std::lock_guard<std::mutex> lock(mutex);
    downloads.push_back(path);
  }
  void UploadAsync(const std::u16string& path, int32_t done, int32_t, int32_t, int32_t,
                   RInput*) override {
    std::lock_guard<std::mutex> lock(mutex);
    uploads.push_back(path + u"#" + RStringUtils::Int64ToString(done));
  }
  void UploadResumable(const std::u16string& path, int32_t done, int32_t f, int32_t p,
                       int32_t c, RInput* r) override {
    UploadAsync(path, done, f, p, c, r);
  }
  bool SetFileRecord(const std::u16string& path, std::u16string&, int32_t state) override {
    std::lock_guard<std::mutex> lock(mutex);
    records.push_back(path);
    SetFileState(path, state);
    return true;
  }
  bool TestService(std::u16string&) override { return serviceAnswer.load(); }
  std::atomic<bool> serviceAnswer{true};
  // What the progress display showed at each deletion.
  std::vector<std::u16string> deleteLog;
  static inline RProcessInterface::Key job;
  bool Delete(const std::u16string& path, std::u16string& error) override {
    std::lock_guard<std::mutex> lock(mutex);
    deleteLog.push_back(path + u" " + RProcessInterface::GetMessage(job) + u" " +
                        RStringUtils::Int64ToString(RProcessInterface::GetProgress(job)));
    error = u"refused " + path;
    return path != u"b.nodl";
  }
  bool CreateFolder(const std::u16string& path, std::u16string&) override {
    SetIsFolder(path, true);
    return true;
  }
  void MarkMapped() {
    BeginListingPass();
    EndListingPass(true);
  }
  std::vector<std::u16string> Downloads() {
    std::lock_guard<std::mutex> lock(mutex);
    return downloads;
  }
  std::vector<std::u16string> Uploads() {
    std::lock_guard<std::mutex> lock(mutex);
    return uploads;
  }
  std::vector<std::u16string> Records() {
    std::lock_guard<std::mutex> lock(mutex);
    return records;
  }
};

std::mutex gNotesMutex;
std::vector<std::u16string> gAlerts, gBarNotes;

// A listening loopback socket: the internet probe's answer while it lives.
class ProbeServer {
 public:
  ProbeServer() : port(CloudTest::FreePort()) {
    RDevice::SetInternetProbeUrl("http://127.0.0.1:" + std::to_string(port) + "/");
  }
  ~ProbeServer() { Close(); }
  void Open() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(fd, 64), 0);
  }
  void Close() {
    if (fd >= 0) close(fd);
    fd = -1;
  }

 private:
  uint16_t port;
  int fd = -1;
};

// Lets the page's sync thread through its waits, each as long as it asked
// for, until done() holds.
bool PumpPage(RGUICloudFileList& p, const std::function<bool()>& done) {
  int64_t seen = 0;
  return TestEnv::WaitUntil([&]() {
    if (done()) return true;
    const int64_t waits = p.CountSyncWaits();
    if (waits > seen) {
      seen = waits;
      gNow += p.GetSyncWaitLog().back();
      p.WakeSyncThread();
    }
    return false;
  });
}

// A stop given while the service holds a request of the pass: it has not
// returned until release() lets the request end, then it does.
void StopDuringAHeldRequest(RGUICloudFileList& list, const std::function<void()>& release) {
  std::atomic<bool> stopped{false};
  std::thread stopper([&]() {
    list.StopSyncThread();
    stopped = true;
  });
  const bool stopping = TestEnv::WaitUntil([&]() { return list.IsSyncStopping(); });
  EXPECT_TRUE(stopping);
  EXPECT_FALSE(stopped.load());
  release();
  stopper.join();
  EXPECT_TRUE(stopped.load());
}

class CloudSyncEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    CloudTest::InstallHooks([](RReceiverHooks::Table& table) {
      table.queueAlert = [](const std::u16string& text) {
        std::lock_guard<std::mutex> lock(gNotesMutex);
        gAlerts.push_back(text);
      };
      table.queueActionBarMessage = [](const std::u16string& text, int32_t) {
        std::lock_guard<std::mutex> lock(gNotesMutex);
        gBarNotes.push_back(text);
      };
      table.postMessageStrInt = [](RInput* target, int32_t id, const std::u16string& text,
                                   int32_t value) {
        std::lock_guard<std::mutex> lock(CloudTest::PostMutex());
        CloudTest::Posts().push_back({target, id, text, u"", value});
      };
    });
    {
      std::lock_guard<std::mutex> lock(gNotesMutex);
      gAlerts.clear();
      gBarNotes.clear();
    }
    RGUICloudFileList::SetSyncClock(&TestNow);
    probe.Open();
    client.MarkMapped();
    list.SetCloudClient(&client);
  }
  void TearDown() override {
    list.StopSyncThread();
    list.SetCloudClient(nullptr);
    RGUICloudFileList::SetSyncClock(nullptr);
    // The toolkit's hooks again, for the suites after this one.
    InstallGuiCoreHooks();
  }

  std::u16string Mirror(const std::u16string& path) {
    return client.GetLocalAppFolder() + u"/" + path;
  }
  // Lets the thread through its waits, each as long as it asked for,
  // until done() holds.
  bool Pump(const std::function<bool()>& done, RGUICloudFileList* page = nullptr) {
    return PumpPage(page ? *page : list, done);
  }
  // One more round of the page (the fixture's list by default): the
  // thread's next wait after the current one.
  bool Round(RGUICloudFileList* page = nullptr) {
    RGUICloudFileList& p = page ? *page : list;
    if (!Pump([&]() { return p.IsBetweenRounds(); }, &p)) return false;
    const int64_t waits = p.CountSyncWaits();
    gNow += 1000;
    p.WakeSyncThread();
    return Pump([&]() { return p.CountSyncWaits() > waits && p.IsBetweenRounds(); }, &p);
  }
  // A mapped drive in place of the fixture's, with `running` downloads
  // under way.
  void UseDrive(ScriptedDrive& drive, int running) {
    drive.MarkMapped();
    list.SetCloudClient(&drive);
    for (int i = 0; i < running; ++i)
      drive.SetFileState(u"busy" + RStringUtils::Int64ToString(i) + u".nodl", 3);
  }
  bool WaitForWaits(int64_t n) {
    return TestEnv::WaitUntil([&]() { return list.CountSyncWaits() >= n; });
  }
  static std::vector<std::u16string> Notes(std::vector<std::u16string>& which) {
    std::lock_guard<std::mutex> lock(gNotesMutex);
    return which;
  }

  ProbeServer probe;
  ScriptedDrive client;
  RGUICloudFileList list{RGUICloudFileList::kDropBox, nullptr, nullptr, nullptr, false};
};

TEST_F(CloudSyncEngine, StartsOnlyWithASavedSessionAndOnlyOnce) {
  client.saved = false;
  list.StartSyncThread();
  EXPECT_FALSE(list.IsSyncRunning());
  client.saved = true;
  list.StartSyncThread();
  EXPECT_TRUE(list.IsSyncRunning());
  list.StartSyncThread();
  ASSERT_TRUE(WaitForWaits(1));
  EXPECT_EQ(list.CountFullPasses(), 1);
  list.StopSyncThread();
  EXPECT_FALSE(list.IsSyncRunning());
  list.StartSyncThread();
  EXPECT_TRUE(list.IsSyncRunning());
}

TEST_F(CloudSyncEngine, FullPassesAt30SecondsAndAtOnceOnResync) {
  list.StartSyncThread();
  ASSERT_TRUE(Pump([&]() { return list.CountFullPasses() == 2; }));
  // 30 rounds of 1 s between the two passes, then the first wait after.
  ASSERT_TRUE(WaitForWaits(31));
  EXPECT_EQ(list.CountSyncWaits(), 31);
  list.RequestResync();
  ASSERT_TRUE(TestEnv::WaitUntil([&]() { return list.CountFullPasses() == 3; }));
}

TEST_F(CloudSyncEngine, StopEndsWaitsAndPausesOfAPass) {
  for (int i = 0; i < 10; ++i)
    CloudTest::WriteFile(client.GetDownloadingFolder() + u"/m" + RStringUtils::Int64ToString(i) +
                             u".nodl",
                         "part");
  list.StartSyncThread();
  // In the pause after the first of ten starts: the clock never moves.
  ASSERT_TRUE(WaitForWaits(1));
  list.StopSyncThread();
  EXPECT_FALSE(list.IsSyncRunning());
  EXPECT_EQ(client.Downloads().size(), 1u);
}

TEST_F(CloudSyncEngine, StopReturnsOnceTheRequestInFlightEnds) {
  client.Hold(true);
  client.MarkMapped();
  list.StartSyncThread();
  {
    std::unique_lock<std::mutex> lock(client.holdMutex);
    ASSERT_TRUE(client.holdChanged.wait_for(lock, TestEnv::kWaitLimit,
                                            [&]() { return client.polls > 0; }));
  }
  // The stop waits for the held request, and for nothing after it.
  StopDuringAHeldRequest(list, [&]() { client.Hold(false); });
  EXPECT_EQ(client.polls, 1);
  EXPECT_EQ(list.CountSyncWaits(), 0);
  // The listing in flight was told to end after its request; the next
  // pass lists again.
  EXPECT_TRUE(client.listingStoppedAtEnd.load());
  EXPECT_FALSE(client.IsListingStopped());
}

TEST_F(CloudSyncEngine, ASavedMapIsCopiedForUploadByAWorker) {
  list.UploadAfterSave(u"A/saved.nodl");
  ASSERT_TRUE(TestEnv::WaitUntil([&]() {
    std::lock_guard<std::mutex> lock(client.mutex);
    return client.copied == std::vector<std::u16string>({u"A/saved.nodl"});
  }));
  ASSERT_TRUE(TestEnv::WaitUntil([&]() { return !RThreadScope::IsOwnerInUse(&list); }));
}

TEST_F(CloudSyncEngine, RestartsBelowTwentyRunningOneSecondApart) {
  struct Case {
    int running;
    size_t restarts;
  };
  // Twelve partials: the limit, not their number, ends the restarts.
  for (const Case& c : {Case{0, 12}, Case{10, 10}, Case{15, 5}, Case{20, 0}}) {
    SCOPED_TRACE(c.running);
    ScriptedDrive drive;
    UseDrive(drive, c.running);
    for (int i = 0; i < 12; ++i)
      CloudTest::WriteFile(drive.GetDownloadingFolder() + u"/p" + RStringUtils::Int64ToString(i) +
                               u".nodl",
                           "part");
    // Never restarted: a side file and a partial with a conflict note.
    CloudTest::WriteFile(drive.GetDownloadingFolder() + u"/q.nodl.uploadresume", "side");
    CloudTest::WriteFile(drive.GetDownloadingFolder() + u"/noted.nodl", "part");
    CloudTest::WriteFile(drive.GetConflictsFolder() + u"/noted.nodl", "note");
    const int64_t waits = list.CountSyncWaits();
    const int64_t passes = list.CountFullPasses();
    list.StartSyncThread();
    ASSERT_TRUE(Pump([&]() { return list.CountFullPasses() == passes + 1; }));
    // The pauses, then the first wait of the rounds.
    ASSERT_TRUE(WaitForWaits(waits + int64_t(c.restarts) + 1));
    list.StopSyncThread();
    const auto downloads = drive.Downloads();
    EXPECT_EQ(downloads.size(), c.restarts);
    for (const auto& path : downloads) EXPECT_EQ(path[0], u'p');
    const auto log = list.GetSyncWaitLog();
    EXPECT_EQ(std::count(log.begin() + waits, log.end(), 1000), int64_t(c.restarts) + 1);
    EXPECT_EQ(int64_t(log.size()), waits + int64_t(c.restarts) + 1);
    list.SetCloudClient(&client);
  }
}

// New cloud files are fetched while fewer than twenty downloads run;
// changed ones are fetched whatever runs.
TEST_F(CloudSyncEngine, NewFilesBelowTwentyRunningChangedFilesWithoutLimit) {
  struct Case {
    int running;
    size_t fetched;
  };
  for (const Case& c : {Case{0, 20}, Case{15, 5}, Case{20, 0}}) {
    SCOPED_TRACE(c.running);
    ScriptedDrive drive;
    UseDrive(drive, c.running);
    for (int i = 0; i < 25; ++i) {
      const std::u16string n = RStringUtils::Int64ToString(i);
      drive.SetFileId(u"new" + n + u".nodl", u"id:n" + n);
      const std::u16string changed = u"changed" + n + u".nodl";
      CloudTest::WriteFile(drive.GetLocalAppFolder() + u"/" + changed, "old");
      drive.SetFileId(changed, u"id:c" + n);
      drive.SetLocalTime(changed, u"2026-01-01T00:00:00Z");
      drive.SetCloudTime(changed, u"2026-02-01T00:00:00Z");
    }
    const int64_t passes = list.CountFullPasses();
    list.StartSyncThread();
    ASSERT_TRUE(Pump([&]() { return list.CountFullPasses() == passes + 1; }));
    list.StopSyncThread();
    size_t fetched = 0, changed = 0;
    for (const auto& path : drive.Downloads()) (path[0] == u'n' ? fetched : changed) += 1;
    EXPECT_EQ(fetched, c.fetched);
    EXPECT_EQ(changed, 25u);
    list.SetCloudClient(&client);
  }
}

// A map saved a moment ago is not downloaded over while its copy for the
// upload is still being made, though the cloud has a newer version; with
// the copy there, the pass uploads it (and the service finds the clash).
TEST_F(CloudSyncEngine, ASaveWhoseCopyIsBeingMadeIsNotDownloadedOver) {
  const std::u16string path = u"saved.nodl";
  CloudTest::WriteFile(Mirror(path), "saved here");
  client.SetFileId(path, u"id:s");
  client.SetLocalTime(path, u"2026-01-01T00:00:00Z");
  client.SetCloudTime(path, u"2026-02-01T00:00:00Z");
  client.HoldCopies(true);
  // As the page does when the editor's save ends: the copy asked for,
  // then the map let go.
  client.SetFileState(path, 8);
  list.UploadAfterSave(path);
  client.SetFileState(path, 1);
  list.StartSyncThread();
  ASSERT_TRUE(Pump([&]() { return list.CountFullPasses() == 1; }));
  EXPECT_TRUE(client.Downloads().empty());
  CloudTest::WriteFile(client.GetUploadingFolder() + u"/" + path, "saved here");
  client.HoldCopies(false);
  ASSERT_TRUE(TestEnv::WaitUntil([&]() { return !list.IsCopyForUploadPending(path); }));
  ASSERT_TRUE(Pump([&]() { return list.CountFullPasses() == 2; }));
  list.StopSyncThread();
  EXPECT_TRUE(client.Downloads().empty());
  EXPECT_EQ(client.Uploads(), std::vector<std::u16string>({u"saved.nodl#3000"}));
  EXPECT_EQ(CloudTest::ReadFile(Mirror(path)), "saved here");
}

TEST_F(CloudSyncEngine, BackgroundSignInWaitsForTheInternetAndNeverAfterCancel) {
  client.signedIn = false;
  probe.Close();
  list.StartSyncThread();
  ASSERT_TRUE(Pump([&]() { return list.CountSyncWaits() >= 3; }));
  // Offline and signed out: neither a sign-in nor a listing is tried.
  EXPECT_EQ(client.signIns.load(), 0);
  {
    std::lock_guard<std::mutex> lock(client.holdMutex);
    EXPECT_EQ(client.polls, 0);
  }
  probe.Open();
  ASSERT_TRUE(Pump([&]() { return client.signIns.load() == 1; }));
  // At once: the round after the internet came back.
  EXPECT_LE(list.CountSyncWaits(), 5);
  {
    std::lock_guard<std::mutex> lock(client.mutex);
    const ROAuth2SignInRequest& r = client.lastRequest;
    EXPECT_EQ(std::vector<int32_t>({r.successId, r.failureId, r.cancelQueryId, r.restartQueryId,
                                    r.startedId, r.signInNeededId, r.codeQueryId, r.codeEntryId}),
              std::vector<int32_t>({300, 301, 104, 105, 106, 114, 107, 113}));
  }
  list.StopSyncThread();
  list.SetSignInCancelled(true);
  // A fresh listener: nothing accepts the probes, so keep its queue short.
  probe.Close();
  probe.Open();
  const int64_t start = list.CountSyncWaits();
  list.StartSyncThread();
  // Past the 30 s deadline, where a sign-in would be tried.
  ASSERT_TRUE(Pump([&]() { return list.CountSyncWaits() >= start + 35; }));
  EXPECT_EQ(client.signIns.load(), 1);
}

TEST_F(CloudSyncEngine, DeletionsTrashOnlyWhatTheCloudHadAndQueueTheRest) {
  CloudTest::WriteFile(Mirror(u"gone.nodl"), "g");
  client.SetCloudTime(u"gone.nodl", u"2026-01-01T00:00:00Z");
  CloudTest::WriteFile(Mirror(u"waiting.nodl"), "w");
  client.SetCloudTime(u"waiting.nodl", u"2026-01-01T00:00:00Z");
  CloudTest::WriteFile(client.GetUploadingFolder() + u"/waiting.nodl", "w");
  CloudTest::WriteFile(Mirror(u"new.nodl"), "n");
  list.StartSyncThread();
  ASSERT_TRUE(Pump([&]() { return list.CountFullPasses() == 1; }));
  list.StopSyncThread();
  EXPECT_FALSE(RFile::FileExists(Mirror(u"gone.nodl")));
  EXPECT_TRUE(RFile::FileExists(client.GetTrashFolder() + u"/gone.nodl"));
  EXPECT_TRUE(RFile::FileExists(Mirror(u"waiting.nodl")));
  EXPECT_TRUE(RFile::FileExists(Mirror(u"new.nodl")));
  EXPECT_EQ(client.Records(), std::vector<std::u16string>({u"new.nodl"}));
  EXPECT_TRUE(list.IsReloadRequested());
}

// What our own writers leave for a moment beside a file they replace (the
// temporary being written, the old file put aside), in the mirror or in
// the transfer folders, is never queued for upload nor restarted as a
// transfer, even with every kind of file synchronised.
TEST_F(CloudSyncEngine, WritersTemporariesAreNeitherUploadedNorRestarted) {
  client.SetFileExtensions(u"");
  CloudTest::WriteFile(Mirror(u"new.nodl"), "n");
  for (const char16_t* name :
       {u".tarlen-123-4.tmp", u".tarlen-replaced-123-5", u"A/.tarlen-77-1.tmp"})
    CloudTest::WriteFile(Mirror(name), "being written");
  CloudTest::WriteFile(client.GetUploadingFolder() + u"/.tarlen-123-6.tmp", "copy");
  CloudTest::WriteFile(client.GetDownloadingFolder() + u"/.tarlen-123-7.tmp", "part");
  list.StartSyncThread();
  ASSERT_TRUE(Pump([&]() { return list.CountFullPasses() == 1; }));
  list.StopSyncThread();
  EXPECT_EQ(client.Records(), std::vector<std::u16string>({u"new.nodl"}));
  EXPECT_EQ(client.Uploads(), std::vector<std::u16string>());
  EXPECT_EQ(client.Downloads(), std::vector<std::u16string>());
  EXPECT_TRUE(RFile::FileExists(Mirror(u".tarlen-123-4.tmp")));
}

TEST_F(CloudSyncEngine, AChangedMapInTheEditorRaisesOneConflictPerCloudTime) {
  CloudTest::WriteFile(Mirror(u"open.nodl"), "o");
  client.SetFileId(u"open.nodl", u"id:o");
  client.SetLocalTime(u"open.nodl", u"2026-01-01T00:00:00Z");
  client.SetCloudTime(u"open.nodl", u"2026-02-01T00:00:00Z");
  client.SetFileState(u"open.nodl", 8);
  CloudTest::WriteFile(Mirror(u"noted.nodl"), "n");
  client.SetFileId(u"noted.nodl", u"id:n");
  client.SetLocalTime(u"noted.nodl", u"2026-01-01T00:00:00Z");
  client.SetCloudTime(u"noted.nodl", u"2026-02-01T00:00:00Z");
  CloudTest::WriteFile(client.GetConflictsFolder() + u"/noted.nodl", "note");
  auto conflicts = [&]() {
    int n = 0;
    for (const auto& post : CloudTest::TakePosts())
      if (post.id == RGUICloudFileList::kShowConflictOpen) {
        EXPECT_EQ(post.text, u"open.nodl");
        ++n;
      }
    return n;
  };
  list.StartSyncThread();
  ASSERT_TRUE(Pump([&]() { return list.CountFullPasses() == 2; }));
  EXPECT_EQ(conflicts(), 1);
  // The dialog was closed; the same cloud time raises nothing new.
  RGUICloudFileList::UnregisterConflictDialog(&client, u"open.nodl");
  ASSERT_TRUE(Pump([&]() { return list.CountFullPasses() == 3; }));
  EXPECT_EQ(conflicts(), 0);
  client.SetCloudTime(u"open.nodl", u"2026-03-01T00:00:00Z");
  ASSERT_TRUE(Pump([&]() { return list.CountFullPasses() == 4; }));
  EXPECT_EQ(conflicts(), 1);
  RGUICloudFileList::UnregisterConflictDialog(&client, u"open.nodl");
  EXPECT_TRUE(client.Downloads().empty());
}

TEST_F(CloudSyncEngine, ResolutionsKeepBothLocalAndCloud) {
  CloudTest::WriteFile(Mirror(u"A/map.nodl"), "mine");
  CloudTest::WriteFile(client.GetConflictsFolder() + u"/A/map.nodl", "note");
  CloudTest::WriteFile(Mirror(u"B.nodl"), "local");
  CloudTest::WriteFile(client.GetConflictsFolder() + u"/B.nodl", "note");
  CloudTest::WriteFile(Mirror(u"C.nodl"), "c");
  CloudTest::WriteFile(client.GetConflictsFolder() + u"/C.nodl", "note");
  CloudTest::WriteFile(Mirror(u"taken.nodl"), "t");
  CloudTest::WriteFile(Mirror(u"taken 2.nodl"), "t2");
  list.StartSyncThread();
  ASSERT_TRUE(Pump([&]() { return list.CountFullPasses() == 1; }));
  client.downloads.clear();
  list.AddResolutionTask({RCloudResolutionTask::kKeepBoth, false, u"A/map.nodl", u"map 2.nodl"});
  list.AddResolutionTask({RCloudResolutionTask::kKeepLocal, false, u"B.nodl",
                          u"2026-05-01T10:00:00Z"});
  list.AddResolutionTask({RCloudResolutionTask::kKeepCloud, true, u"C.nodl", u""});
  list.AddResolutionTask({RCloudResolutionTask::kKeepBoth, false, u"taken.nodl",
                          u"taken 2.nodl"});
  ASSERT_TRUE(Round());
  list.StopSyncThread();
  EXPECT_EQ(CloudTest::ReadFile(Mirror(u"A/map 2.nodl")), "mine");
  EXPECT_FALSE(RFile::FileExists(client.GetConflictsFolder() + u"/A/map.nodl"));
  EXPECT_EQ(CloudTest::ReadFile(client.GetUploadingFolder() + u"/B.nodl.notedmodtime"),
            "2026-05-01T10:00:00Z");
  EXPECT_EQ(CloudTest::ReadFile(client.GetUploadingFolder() + u"/B.nodl"), "local");
  EXPECT_FALSE(RFile::FileExists(client.GetConflictsFolder() + u"/B.nodl"));
  EXPECT_FALSE(RFile::FileExists(client.GetConflictsFolder() + u"/C.nodl"));
  EXPECT_EQ(client.Uploads(),
            std::vector<std::u16string>({u"A/map 2.nodl#3000", u"B.nodl#3001"}));
  EXPECT_EQ(client.Downloads(), std::vector<std::u16string>({u"A/map.nodl", u"C.nodl"}));
  EXPECT_EQ(CloudTest::ReadFile(Mirror(u"taken.nodl")), "t");
  EXPECT_EQ(Notes(gAlerts), std::vector<std::u16string>({u"File already exists."}));
}

TEST_F(CloudSyncEngine, RestoresAndCopiesTakeFreeImportedNames) {
  CloudTest::WriteFile(Mirror(u"Plan.nodl"), "1");
  CloudTest::WriteFile(Mirror(u"Plan imported(2).nodl"), "2");
  CloudTest::WriteFile(Mirror(u"Notes"), "a file named like the folder");
  // A folder where a copied file's first two names would go.
  RFile::CreateFolderTree(Mirror(u"Trip.nodl"));
  CloudTest::WriteFile(Mirror(u"Trip.nodl/inside.nodl"), "kept");
  const std::u16string trash = client.GetTrashFolder();
  CloudTest::WriteFile(trash + u"/Plan.nodl", "restored");
  CloudTest::WriteFile(trash + u"/Plan.nodl.deletetime", "1");
  CloudTest::WriteFile(trash + u"/Notes/n.nodl", "note");
  std::u16string outside;
  RStringUtils::UTF8ToUTF16(TestEnv::MakeTempDir("outside").c_str(), outside);
  CloudTest::WriteFile(outside + u"/Trip.nodl", "copied");
  client.pollAnswer = false;  // the pass would queue the test's mirror files
  list.StartSyncThread();
  ASSERT_TRUE(Pump([&]() { return list.CountFullPasses() == 1; }));
  list.AddRestoreRequest(trash + u"/Plan.nodl");
  list.AddRestoreRequest(trash + u"/Notes");
  list.AddCopyRequest(RCloudCopyRequest{outside + u"/Trip.nodl", u""});
  ASSERT_TRUE(Round());
  list.StopSyncThread();
  EXPECT_EQ(CloudTest::ReadFile(Mirror(u"Plan imported(3).nodl")), "restored");
  EXPECT_FALSE(RFile::FileExists(trash + u"/Plan.nodl.deletetime"));
  EXPECT_EQ(CloudTest::ReadFile(Mirror(u"Notes imported(2)/n.nodl")), "note");
  EXPECT_EQ(CloudTest::ReadFile(Mirror(u"Trip.nodl/inside.nodl")), "kept");
  EXPECT_EQ(CloudTest::ReadFile(Mirror(u"Trip imported(2).nodl")), "copied");
  const auto records = client.Records();
  EXPECT_EQ(std::set<std::u16string>(records.begin(), records.end()),
            std::set<std::u16string>({u"Plan imported(3).nodl", u"Notes imported(2)/n.nodl",
                                      u"Trip imported(2).nodl"}));
  EXPECT_TRUE(client.IsFolder(u"Notes imported(2)"));
}

TEST_F(CloudSyncEngine, OpenRequestsAnswerByState) {
  struct Case {
    int state;
    bool mirror;
    bool partial;
    std::u16string note;
  };
  const std::vector<Case> cases = {
      {2, true, false, u"Uploading"}, {3, true, false, u"Downloading"},
      {0, true, true, u"Waiting to download"}, {4, true, false, u"Moving"},
      {5, true, false, u"Copying"}, {6, true, false, u"Renaming"},
      {7, true, false, u"Deleting"}, {0, false, false, u"Not ready"},
      {8, true, false, u"Not ready"}, {1, true, false, u""}};
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::u16string path = u"o" + RStringUtils::Int64ToString(int64_t(i)) + u".nodl";
    if (cases[i].mirror) CloudTest::WriteFile(Mirror(path), "m");
    if (cases[i].partial) CloudTest::WriteFile(client.GetDownloadingFolder() + u"/" + path, "p");
    client.SetFileState(path, cases[i].state);
    list.AddOpenRequest({Mirror(path), true, i % 2 == 1});
  }
  client.pollAnswer = false;  // no pass touches the files
  list.StartSyncThread();
  ASSERT_TRUE(Round());
  list.StopSyncThread();
  std::vector<std::u16string> expected;
  for (const auto& c : cases)
    if (!c.note.empty()) expected.push_back(c.note);
  EXPECT_EQ(Notes(gBarNotes), expected);
  int opens = 0;
  for (const auto& post : CloudTest::TakePosts())
    if (post.id == RGUICloudFileList::kOpenMapVariant) {
      EXPECT_EQ(post.text, Mirror(u"o9.nodl"));
      EXPECT_EQ(post.first, 1);
      ++opens;
    }
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(client.GetFileState(u"o9.nodl"), 8);
}

// A map pressed while the editor shows unsaved changes is not opened: the
// page is asked to have them saved first (503). Only a shown editor with
// changes holds the open back.
TEST_F(CloudSyncEngine, AnOpenOverUnsavedChangesAsksForTheSaveFirst) {
  auto* editor = new RGUIVevoMapEditor(true);
  RGUICloudFileList page{RGUICloudFileList::kDropBox, nullptr, editor, nullptr, false};
  page.SetCloudClient(&client);
  client.pollAnswer = false;  // no pass touches the files
  struct Case {
    bool shown;
    bool modified;
    int32_t answer;
  };
  const Case cases[] = {{true, true, RGUICloudFileList::kPressedWhileModified},
                        {true, false, RGUICloudFileList::kOpenMap},
                        {false, true, RGUICloudFileList::kOpenMap}};
  page.StartSyncThread();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    const std::u16string path = u"m" + RStringUtils::Int64ToString(int64_t(i)) + u".nodl";
    CloudTest::WriteFile(Mirror(path), "m");
    client.SetFileState(path, 1);
    editor->SetVisible(c.shown);
    editor->SetModified(c.modified);
    CloudTest::TakePosts();
    page.AddOpenRequest({Mirror(path), false, false});
    ASSERT_TRUE(Round(&page));
    std::vector<int32_t> answers;
    for (const auto& post : CloudTest::TakePosts()) {
      if (post.id == RGUICloudFileList::kPressedWhileModified ||
          post.id == RGUICloudFileList::kOpenMap || post.id == RGUICloudFileList::kOpenMapVariant) {
        answers.push_back(post.id);
        EXPECT_EQ(post.text, Mirror(path));
      }
    }
    EXPECT_EQ(answers, std::vector<int32_t>{c.answer});
    // Held back, the map stays ready to open; opened, it is being edited.
    EXPECT_EQ(client.GetFileState(path), c.answer == RGUICloudFileList::kOpenMap ? 8 : 1);
  }
  page.StopSyncThread();
  EXPECT_TRUE(Notes(gBarNotes).empty());
  editor->SetModified(false);
  delete editor;
}

TEST_F(CloudSyncEngine, EightDownloadRequestsInTwoRoundsOfFiveAndThree) {
  client.pollAnswer = false;
  list.StartSyncThread();
  ASSERT_TRUE(WaitForWaits(1));
  for (int i = 0; i < 8; ++i)
    list.AddDownloadRequest({u"d" + RStringUtils::Int64ToString(i) + u".nodl", true, false});
  // The round: five starts with their 300 ms pauses, then the next 1 s wait.
  ASSERT_TRUE(Pump([&]() { return list.CountDownloadRequests() == 3 && client.Downloads().size() == 5; }));
  ASSERT_TRUE(Pump([&]() { return list.CountDownloadRequests() == 0; }));
  list.StopSyncThread();
  EXPECT_EQ(client.Downloads().size(), 8u);
  const auto log = list.GetSyncWaitLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), 300), 8);
}

// A job runner with a recording display: the job runs at once on this
// thread with a record of its own.
RProcessInterface* gRecord = nullptr;
int gJobs = 0;
bool RunWithRecord(RProcessRequest& request) {
  ++gJobs;
  EXPECT_EQ(request.displayKind, 1);
  ScriptedDrive::job = gRecord->GetKey();
  std::thread worker([&]() { request.procedure(gRecord->GetKey(), request.argument); });
  worker.join();
  return true;
}

TEST_F(CloudSyncEngine, DeletionShowsItsProgressAndGoesOnPastAFailure) {
  RProcessInterface record;
  gRecord = &record;
  gJobs = 0;
  RBackgroundTasks::SetStarter(&RunWithRecord);
  list.DeleteItemsAsync({Mirror(u"a.nodl"), Mirror(u"b.nodl"), Mirror(u"F/c.nodl")});
  EXPECT_EQ(client.deleteLog, std::vector<std::u16string>({u"a.nodl 1 / 3 33",
                                                           u"b.nodl 2 / 3 66",
                                                           u"F/c.nodl 3 / 3 100"}));
  EXPECT_EQ(RProcessInterface::GetTitle(record.GetKey()), u"Deleting...");
  EXPECT_EQ(RProcessInterface::GetState(record.GetKey()), RProcessInterface::kFinished);
  EXPECT_EQ(Notes(gBarNotes), std::vector<std::u16string>({u"refused b.nodl"}));
  int ended = 0;
  for (const auto& post : CloudTest::TakePosts())
    ended += post.id == RGUICloudFileList::kDeleteFinished;
  EXPECT_EQ(ended, 1);
  // The service test fails: nothing deleted, nothing said, the mode kept.
  client.deleteLog.clear();
  client.serviceAnswer = false;
  list.DeleteItemsAsync({Mirror(u"a.nodl")});
  EXPECT_TRUE(client.deleteLog.empty());
  EXPECT_TRUE(CloudTest::TakePosts().empty());
  // Signed out: the notice only, no job.
  client.signedIn = false;
  list.DeleteItemsAsync({Mirror(u"a.nodl")});
  EXPECT_EQ(gJobs, 2);
  EXPECT_EQ(Notes(gAlerts), std::vector<std::u16string>({u"No connection! Try again later."}));
  RBackgroundTasks::SetStarter(nullptr);
}

// The sync thread over the real Dropbox client and its fake service on
// 127.0.0.1.
class CloudSyncOverDropbox : public DropboxTest::DropboxFixture {
 protected:
  void SetUp() override {
    DropboxFixture::SetUp();
    RGUICloudFileList::SetSyncClock(&TestNow);
    probe.Open();
  }
  void TearDown() override {
    list.StopSyncThread();
    list.SetCloudClient(nullptr);
    RGUICloudFileList::SetSyncClock(nullptr);
    DropboxFixture::TearDown();
    InstallGuiCoreHooks();
  }
  size_t DownloadRequests() const {
    size_t n = 0;
    for (const auto& request : fake.server.Requests())
      n += request.target.rfind("/c/files/download", 0) == 0;
    return n;
  }

  ProbeServer probe;
  RGUICloudFileList list{RGUICloudFileList::kDropBox, nullptr, nullptr, nullptr, false};
};

// Twenty downloads the service holds open: the pass starts no twenty-first
// and goes on to its change poll, which the service holds too. A stop then
// returns once that one request ends, and the pass goes no further.
TEST_F(CloudSyncOverDropbox, TwentyHeldDownloadsAndAStopDuringTheHeldPoll) {
  for (int i = 0; i < 25; ++i)
    fake.AddFile("", "m" + std::to_string(i) + ".nodl", "bytes " + std::to_string(i));
  DropboxTest::Client client = Mapped();
  ASSERT_TRUE(CloudTest::GiveOldToken(*client, 86400));
  ASSERT_TRUE(client->IsSignedIn());
  {
    std::lock_guard<std::mutex> lock(fake.mtx);
    fake.heldDownloads = 25;
  }
  const size_t polls = fake.Count("files/list_folder/get_latest_cursor");
  fake.Inject("files/list_folder/get_latest_cursor",
              FakeHttpAnswer::Behaviour(FakeHttpAnswer::Mode::kHold));
  list.SetCloudClient(client.get());
  list.StartSyncThread();
  ASSERT_TRUE(PumpPage(list, [&]() {
    return fake.Count("files/list_folder/get_latest_cursor") > polls;
  }));
  ASSERT_TRUE(TestEnv::WaitUntil([&]() { return DownloadRequests() == 20; }));
  EXPECT_EQ(client->CountDownloading(), 20);
  const auto log = list.GetSyncWaitLog();
  EXPECT_EQ(log, std::vector<int64_t>(20, 1000));
  StopDuringAHeldRequest(list, [&]() { fake.server.ReleaseHeld(); });
  EXPECT_EQ(list.CountSyncWaits(), 20);
  EXPECT_EQ(list.CountFullPasses(), 0);
  // The held downloads end once let go; none was started after the stop.
  ASSERT_TRUE(TestEnv::WaitUntil([&]() { return !client->IsDownloading(); }));
  EXPECT_EQ(DownloadRequests(), 20u);
  list.SetCloudClient(nullptr);
}

int64_t gSeconds = 0;
int64_t TestSeconds() { return gSeconds; }

TEST(CloudTrash, SweepStampsKeepsAndPurgesByMarker) {
  const std::string folder = TestEnv::MakeTempDir("trash");
  std::u16string trash;
  RStringUtils::UTF8ToUTF16(folder.c_str(), trash);
  const int64_t day = 86400;
  const int64_t start = 1700000000;
  CloudTest::WriteFile(trash + u"/old.nodl", "o");
  CloudTest::WriteFile(trash + u"/Folder/in.nodl", "f");
  CloudTest::WriteFile(trash + u"/future.nodl", "f");
  CloudTest::WriteFile(trash + u"/future.nodl.deletetime",
                       RStringUtils::Int64ToStringA(start + 400 * day));
  CloudTest::WriteFile(trash + u"/junk.nodl", "j");
  CloudTest::WriteFile(trash + u"/junk.nodl.deletetime", "soon");
  CloudTest::WriteFile(trash + u"/x.DELETETIME", "a file, not a marker");
  // A marker being written: the writer's temporary file, left to it.
  CloudTest::WriteFile(trash + u"/.tarlen-9-1.tmp", "17000");
  RTime::SetNowFunction(&TestSeconds);
  gSeconds = start;
  RGUICloudFileList::PurgeTrashTask(trash);
  // No number: time 0, purged at once; the others stamped now.
  EXPECT_FALSE(RFile::FileExists(trash + u"/junk.nodl"));
  EXPECT_FALSE(RFile::FileExists(trash + u"/junk.nodl.deletetime"));
  EXPECT_EQ(CloudTest::ReadFile(trash + u"/old.nodl.deletetime"), std::to_string(start));
  EXPECT_EQ(CloudTest::ReadFile(trash + u"/Folder.deletetime"), std::to_string(start));
  EXPECT_FALSE(RFile::FileExists(trash + u"/x.DELETETIME.deletetime"));
  gSeconds = start + 89 * day;
  RGUICloudFileList::PurgeTrashTask(trash);
  EXPECT_TRUE(RFile::FileExists(trash + u"/old.nodl"));
  EXPECT_TRUE(RFile::IsFolder(trash + u"/Folder"));
  gSeconds = start + 90 * day;
  RGUICloudFileList::PurgeTrashTask(trash);
  EXPECT_FALSE(RFile::FileExists(trash + u"/old.nodl"));
  EXPECT_FALSE(RFile::FileExists(trash + u"/old.nodl.deletetime"));
  EXPECT_FALSE(RFile::IsFolder(trash + u"/Folder"));
  EXPECT_FALSE(RFile::FileExists(trash + u"/Folder.deletetime"));
  EXPECT_TRUE(RFile::FileExists(trash + u"/future.nodl"));
  EXPECT_TRUE(RFile::FileExists(trash + u"/x.DELETETIME"));
  EXPECT_TRUE(RFile::FileExists(trash + u"/.tarlen-9-1.tmp"));
  EXPECT_FALSE(RFile::FileExists(trash + u"/.tarlen-9-1.tmp.deletetime"));
  RTime::SetNowFunction(nullptr);
}

}  // namespace
