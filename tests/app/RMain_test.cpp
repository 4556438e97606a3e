// The main module's rules that need no window: frame pacing, the window
// size, file paths and the document queue, and the shut-down's wait for
// background work.
#include "app/RMain.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "app/RApp.h"
#include "app/RJobRunner.h"
#include "foundation/RThreadScope.h"
#include "foundation/RAppLock.h"
#include "foundation/RProcessInterface.h"
#include "foundation/RStringUtils.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGuiHooks.h"
#include "render/RGLCaps.h"
#include "render/RTexture.h"
#include "support/TestEnv.h"

namespace {

TEST(RMainPacing, TheUpdateIntervalFollowsTheLastActivity) {
  struct Case {
    int64_t appClock, lastActivity, interval;
  };
  const Case cases[] = {
      {10000, 9900, 16},   // activity 100 ms ago
      {10000, 9801, 16},   // 199 ms
      {10000, 9800, 66},   // 200 ms: idle
      {10000, 0, 66},      // never
      {10000, 10100, 66},  // a mark ahead of the clock is no recent activity
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Main_UpdateInterval(c.appClock, c.lastActivity), c.interval)
        << c.appClock << " " << c.lastActivity;
  }
}

// The threshold is half the interval: 16 / 2 = 8, so 7 ms after the last update is too early and 8
// is due; 66 / 2 = 33 works the same way. A negative elapsed time must count as due, or a clock
// set back would hold updates up until it had caught up.
TEST(RMainPacing, AnUpdateIsDueOnceHalfTheIntervalHasPassed) {
  struct Case {
    int64_t now, lastUpdate, interval;
    bool due;
  };
  const Case cases[] = {
      {1007, 1000, 16, false}, {1008, 1000, 16, true},  // about every 8 ms when active
      {1032, 1000, 66, false}, {1033, 1000, 66, true},  // about every 33 ms when idle
      {999, 1000, 66, true},                            // the clock went back: at once
      {1000, 0, 66, true},                              // the first update
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Main_IsUpdateDue(c.now, c.lastUpdate, c.interval), c.due)
        << c.now << " " << c.lastUpdate << " " << c.interval;
  }
}

// A request is a time on the same clock as frameStart, and 0 stands for none. Without a mark the
// period is the distance to the request, kept between 0 and 200: 1050 - 1000 gives 50, 1500 - 1000
// = 500 is cut to 200, and 900, already past, gives 0. A mark gives 100 even when a request is
// nearer.
TEST(RMainPacing, AnIdleLoopWaitsLongerUnlessARedrawIsMarkedOrAskedFor) {
  struct Case {
    int64_t frameStart;
    bool marked;
    int64_t request;
    int64_t period;
  };
  const Case cases[] = {
      {1000, false, 0, 200},    {1000, true, 0, 100},    {1000, true, 1050, 100},
      {1000, false, 1050, 50},  {1000, false, 1500, 200}, {1000, false, 900, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Main_IdlePeriodMs(c.frameStart, c.marked, c.request), c.period)
        << c.marked << " " << c.request;
  }
  // The period replaces the idle 100 ms; activity and input keep theirs.
  EXPECT_EQ(Main_FrameWaitMs(1060, 1000, false, false, 200), 140);
  // No time has passed since the frame's start in these two calls, so each returns its full
  // period, whatever idle period is passed in.
  EXPECT_EQ(Main_FrameWaitMs(1000, 1000, true, false, 200), 16);
  EXPECT_EQ(Main_FrameWaitMs(1000, 1000, false, true, 200), 8);
}

// The wait is the period less the time spent since frameStart: 10 of 16 ms leaves 6, 60 of 100
// leaves 40. Pending input shortens the period to 8, so 3 ms in leaves 5. A frameStart ahead of
// now gives 0, where plain subtraction would give 100 + 10 = 110.
TEST(RMainPacing, TheLimiterWaitsUntilTheNextFrameIsDue) {
  struct Case {
    int64_t now, frameStart;
    bool active, inputPending;
    int64_t wait;
  };
  const Case cases[] = {
      {1000, 1000, true, false, 16},  {1010, 1000, true, false, 6},
      {1016, 1000, true, false, 0},   {1000, 1000, false, false, 100},
      {1060, 1000, false, false, 40}, {1003, 1000, false, true, 5},  // input ends the wait
      {1009, 1000, false, true, 0},   {990, 1000, false, false, 0},  // the clock went back
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Main_FrameWaitMs(c.now, c.frameStart, c.active, c.inputPending), c.wait)
        << c.now << " " << c.frameStart << " " << c.active << c.inputPending;
  }
}

TEST(RMain, TheWindowLeavesRoomOnSmallDesktops) {
  struct Case {
    int desktopWidth, desktopHeight, width, height;
  };
  // Each side comes out as the desktop's less 100, capped at 1200 by 800: 1024 - 100 = 924 and 768
  // - 100 = 668. At 1300 by 900 the margin and the cap give the same size.
  const Case cases[] = {{1024, 768, 924, 668}, {1920, 1080, 1200, 800}, {1300, 900, 1200, 800}};
  for (const Case& c : cases) {
    int width = 0, height = 0;
    Main_InitialWindowSize(c.desktopWidth, c.desktopHeight, width, height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

TEST(RMain, FilePathsResolveToTheRealFileOrNothing) {
  namespace fs = std::filesystem;
  // The folder itself is made canonical first; if the temporary path ran through a link, the
  // resolved paths would not match the expected one.
  const std::string dir = fs::canonical(TestEnv::MakeTempDir("resolve")).string();
  ASSERT_TRUE(TestEnv::WriteBytes(dir + "/map.nodl", "7z"));
  fs::create_directories(dir + "/sub");
  fs::create_symlink(dir + "/map.nodl", dir + "/link.nodl");
  const std::u16string real = RStringUtils::ToUTF16(dir + "/map.nodl");
  const fs::path before = fs::current_path();
  // Relative paths start from the current folder, which the whole process shares. The old one is
  // therefore kept in before and restored at the end.
  fs::current_path(dir + "/sub");
  EXPECT_EQ(Main_ResolveFilePath("../map.nodl"), real);
  EXPECT_EQ(Main_ResolveFilePath(dir + "/sub/./../link.nodl"), real);
  EXPECT_EQ(Main_ResolveFilePath("missing.nodl"), u"");
  EXPECT_EQ(Main_ResolveFilePath(dir + "/sub"), u"");  // a folder is no document
  EXPECT_EQ(Main_ResolveFilePath(""), u"");
  fs::current_path(before);
}

TEST(RMain, ADecomposedFileNameKeepsItsCodePoints) {
  // The accent must stay a separate code point through the conversion to UTF-16. Composing it into
  // one would name a different file wherever names are compared byte by byte.
  const std::string dir = std::filesystem::canonical(TestEnv::MakeTempDir("nfd")).string();
  ASSERT_TRUE(TestEnv::WriteBytes(dir + "/Cafe\xCC\x81.nodl", "7z"));  // e + U+0301
  EXPECT_EQ(Main_ResolveFilePath(dir + "/Cafe\xCC\x81.nodl"),
            RStringUtils::ToUTF16(dir) + u"/Cafe\u0301.nodl");
}

TEST(RMain, AFifoIsRefusedAtOnce) {
  const std::string fifo = TestEnv::MakeTempDir("fifo") + "/map.nodl";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::promise<std::u16string> result;
  std::future<std::u16string> resolved = result.get_future();
  // Opening a FIFO for reading normally blocks until a writer comes. The call runs on its own
  // thread so that such a block shows as a failed check and does not hang the test run.
  std::thread resolver([&] { result.set_value(Main_ResolveFilePath(fifo)); });
  // The 60 seconds are only a ceiling: wait_for returns as soon as the promise is set.
  const bool done = resolved.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  if (!done) {
    // A writer lets a reader that waits in open go on, so the test ends.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) close(writer);
  }
  resolver.join();
  // done was taken before the writer could help, so a resolver that got free only through that
  // writer still fails here.
  EXPECT_TRUE(done);
  EXPECT_EQ(resolved.get(), u"");
}

TEST(RMain, QueuedDocumentsReachTheApplicationAtTheDispatch) {
  FakeApp app;
  RAppInterface::Register(&app);
  // An empty path queues nothing, which is why the list below holds two entries.
  Main_OnFileOpen(u"");
  Main_OnFileOpen(u"/home/u/a.nodl");
  std::thread worker([] { Main_OnFileOpen(u"/home/u/b.nodl"); });
  // The join puts b behind a in the queue and ensures that it is there before the dispatch.
  worker.join();
  RInput::DispatchPending(&app);
  EXPECT_EQ(app.openedFiles, (std::vector<std::u16string>{u"/home/u/a.nodl", u"/home/u/b.nodl"}));
  // The application is a local object, so it is unregistered before it goes out of scope.
  RAppInterface::Register(nullptr);
}

// The alert hook is a lambda without captures, so it records into this static list. The list
// outlives a single case and has to be cleared before each one.
std::vector<std::u16string>& ShownAlerts() {
  static std::vector<std::u16string> alerts;
  return alerts;
}

TEST(RMain, ACommandLineMapThatOpensNothingIsReportedNotDropped) {
  FakeApp app;
  RAppInterface::Register(&app);
  // The current table is copied and one entry replaced, so the other hooks keep their values when
  // it is installed.
  RGuiHooks::Table hooks = RGuiHooks::Get();
  hooks.showAlertMessage = [](const std::u16string& text) { ShownAlerts().push_back(text); };
  RGuiHooks::Install(hooks);
  const std::string folder = TestEnv::MakeTempDir("argument");
  const std::string map = folder + "/Plan.nodl";
  ASSERT_TRUE(TestEnv::WriteBytes(map, "x"));
  const std::string fifo = folder + "/pipe.nodl";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string argument;
    bool opens;
  };
  const Case cases[] = {
      {map, true},
      {folder + "/Missing.nodl", false},
      {folder, false},  // a folder
      {fifo, false},    // refused before it is opened
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    app.openedFiles.clear();
    ShownAlerts().clear();
    Main_OpenArgument(c.argument.c_str());
    // A path that was accepted waits in the queue, so openedFiles can be judged only after this
    // dispatch.
    RInput::DispatchPending(&app);
    if (c.opens) {
      EXPECT_EQ(app.openedFiles, std::vector<std::u16string>{RStringUtils::ToUTF16(map)});
      EXPECT_TRUE(ShownAlerts().empty());
    } else {
      EXPECT_TRUE(app.openedFiles.empty());
      // The alert shows the argument as it was given; a resolved path would be empty for these
      // cases.
      EXPECT_EQ(ShownAlerts(), std::vector<std::u16string>{u"Error: Failed to open the file: " +
                                                           RStringUtils::ToUTF16(c.argument)});
    }
  }
  RGuiHooks::Reset();
  RAppInterface::Register(nullptr);
}

TEST(RThreadScope, TheTablesKnowOwnersAndHolders) {
  // The two integers serve only as distinct addresses, since owners are looked up by pointer.
  int list = 0, client = 0;
  EXPECT_FALSE(RThreadScope::AnyHoldsShutdown());
  {
    // This scope has an owner but passes false for holding the shut-down, while the inner one
    // passes true. Both facts last exactly as long as the scope object: closing the inner block
    // ends the hold, and list stays in use until the outer block ends.
    RThreadScope worker(&list, false, true);
    EXPECT_TRUE(RThreadScope::IsOwnerInUse(&list));
    EXPECT_FALSE(RThreadScope::IsOwnerInUse(&client));
    EXPECT_FALSE(RThreadScope::AnyHoldsShutdown());
    {
      RThreadScope save(&client, true);
      EXPECT_TRUE(RThreadScope::AnyHoldsShutdown());
      EXPECT_TRUE(RThreadScope::IsOwnerInUse(&client));
    }
    EXPECT_FALSE(RThreadScope::AnyHoldsShutdown());
  }
  EXPECT_FALSE(RThreadScope::IsOwnerInUse(&list));
}

TEST(RThreadScope, FreeingAnOwnerWaitsForItsWorkers) {
  int client = 0;
  std::atomic<bool> inScope{false};
  std::atomic<bool> release{false};
  std::atomic<bool> ended{false};
  std::thread worker([&] {
    RThreadScope scope(&client, false, true);
    inScope.store(true);
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Set while the scope still exists, so a wait that returns true only after the scope has gone
    // must find ended true.
    ended.store(true);
  });
  while (!inScope.load()) std::this_thread::yield();
  {
    // The worker cannot end yet because release is still false, so a real wait under this lock
    // would never return. The call has to give up with false instead.
    RMutexLock lock(GetAppLock());
    EXPECT_FALSE(RThreadScope::WaitUntilOwnerUnused(&client));  // refused, not hung
  }
  release.store(true);
  EXPECT_TRUE(RThreadScope::WaitUntilOwnerUnused(&client));
  EXPECT_TRUE(ended.load());
  worker.join();
}

// An application that records what the shut-down does to it.
class RecordingApp : public RApp {
 public:
  explicit RecordingApp(std::atomic<int>* closed) : m_closed(closed) {}
  // The weights 10 and 1 keep two events apart in one counter: 11 means one close and one
  // deletion, while 12 would mean two closes and 21 two deletions.
  ~RecordingApp() override { m_closed->fetch_add(10); }
  void Start(GLFWwindow*) override { StartUp(nullptr); }
  void CloseView() override { m_closed->fetch_add(1); }
  void Update() override {}
  void Draw() override {}

 private:
  // The counter lives outside the object because it is read after the application has been
  // deleted.
  std::atomic<int>* m_closed;
};

class RMainShutdown : public ::testing::Test {
 protected:
  void SetUp() override {
    // A repeated shut-down does nothing, so quitting state left by an earlier test would turn this
    // test's shut-down into an empty call.
    Main_ResetState();
    app = new RecordingApp(&closed);
  }
  void TearDown() override {
    // Goes through RApp::Get() and not through app, which dangles once Main_OnShutdown has deleted
    // the object. Get() is then null, and deleting null does nothing.
    delete RApp::Get();
    Main_ResetState();
    RAppInterface::Register(nullptr);
  }
  std::atomic<int> closed{0};
  RecordingApp* app = nullptr;
};

TEST_F(RMainShutdown, WaitsForAScopeThatHoldsShutdownThenClosesInOrderOnce) {
  std::atomic<bool> ended{false};
  std::atomic<bool> holding{false};
  std::thread save([&] {
    RThreadScope scope(nullptr, true);
    // Set after the scope is made, so the shut-down cannot start before there is something to wait
    // for.
    holding.store(true);
    // The delay keeps the scope open while Main_OnShutdown is called. A shut-down that did not
    // wait would return with ended still false.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ended.store(true);
  });
  while (!holding.load()) std::this_thread::yield();
  Main_OnShutdown();
  EXPECT_TRUE(ended.load());
  EXPECT_EQ(closed.load(), 11);  // views closed, then the object deleted
  EXPECT_EQ(RApp::Get(), nullptr);
  EXPECT_TRUE(Main_IsQuitting());
  EXPECT_TRUE(RGLCaps::IsQuitting());
  EXPECT_FALSE(Main_IsInitialized());
  Main_OnShutdown();  // a second call does nothing
  EXPECT_EQ(closed.load(), 11);
  save.join();
}

TEST_F(RMainShutdown, WaitsForAHoldingJobThatUploadsMeanwhileNotForOthers) {
  // No tick runs during the shut-down's wait: the upload can only give up,
  // and the holding job then ends, so the wait ends too.
  RGLCaps::SetGraphicsInitialized(true);
  std::atomic<bool> waiting{false};
  // Starts as true so that the false expected below can come only from the job having passed its
  // upload.
  std::atomic<bool> uploaded{true};
  std::atomic<bool> saveEnded{false};
  std::atomic<bool> release{false};
  std::atomic<bool> workerRunning{false};
  int list = 0;
  RProcessRequest save;
  save.procedure = [&](RProcessInterface::Key, void*) {
    RThreadScope scope(nullptr, true);
    uint8_t pixels[4] = {1, 2, 3, 4};
    uint32_t texture = 0;
    RTextureUploadRequest request;
    request.pixels = pixels;
    request.textureSlot = &texture;
    request.width = 1;
    request.height = 1;
    // The hold is already in force here and the upload comes next, so the shut-down meets a job
    // that is about to need a tick.
    waiting.store(true);
    UploadTexture(request);
    uploaded.store(texture != kNoTexture);
    saveEnded.store(true);
  };
  RProcessRequest worker;
  worker.procedure = [&](RProcessInterface::Key, void*) {
    // With false for the hold, this scope must not delay the shut-down. release is set only after
    // Main_OnShutdown returns, so waiting for this job would never end.
    RThreadScope scope(&list, false, true);
    workerRunning.store(true);
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  ASSERT_TRUE(RJobRunner::Start(worker));
  ASSERT_TRUE(RJobRunner::Start(save));
  while (!waiting.load() || !workerRunning.load()) std::this_thread::yield();
  Main_OnShutdown();
  EXPECT_TRUE(saveEnded.load());
  EXPECT_FALSE(uploaded.load());
  EXPECT_EQ(closed.load(), 11);
  EXPECT_EQ(RJobRunner::GetJobCount(), 1u);  // the worker runs on
  release.store(true);
  // Both procedures capture locals by reference, so the jobs must end before the test returns, and
  // release must be set first or the worker would loop on.
  ASSERT_TRUE(RJobRunner::WaitForAll());
  RGLCaps::SetGraphicsInitialized(false);
}

}  // namespace
