// The details pool: its order (priority, promotion), its cancel that waits
// for running tasks, results reaching a receiver through the real
// dispatcher, and its shut-down.
#include "library/RMapDetailsPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/RAppLock.h"
#include "gui/core/GuiTestSupport.h"
#include "library/RMapDetailsCache.h"
#include "MapDetailsTestSupport.h"

using namespace MapDetailsTest;

namespace {

// Takes the results of its lists from their mailboxes at each signal.
class ResultReceiver : public RInput {
 public:
  bool OnCommand(int id, RGUIControl*, void* data1, void*) override {
    EXPECT_EQ(data1, nullptr);
    for (const RGUIBaseFileList* list : lists) {
      for (auto& result : RMapDetailsPool::GetInstance().TakeResults(list)) {
        ids.push_back(id);
        titles.push_back(N(result->title));
        entries.push_back(result->entries.size());
      }
    }
    return true;
  }
  std::vector<const RGUIBaseFileList*> lists;
  std::vector<int> ids;
  std::vector<std::string> titles;
  std::vector<size_t> entries;
};

// Holds tasks of chosen titles at the start of their run until released,
// and records the order in which tasks start.
class Gate {
 public:
  void Hold(const std::string& title) {
    std::lock_guard<std::mutex> lock(mutex);
    held.insert(title);
  }
  void Release(const std::string& title) {
    std::lock_guard<std::mutex> lock(mutex);
    held.erase(title);
    changed.notify_all();
  }
  void Run(const RMapDetailsTask& task) {
    std::unique_lock<std::mutex> lock(mutex);
    started.push_back(N(task.title));
    changed.wait(lock, [&] { return !held.count(N(task.title)); });
  }
  std::vector<std::string> Started() {
    std::lock_guard<std::mutex> lock(mutex);
    return started;
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::set<std::string> held;
  std::vector<std::string> started;
};

class MapDetailsPoolTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // Made after the registries were cleared, so it is a live receiver.
    owned = std::make_unique<ResultReceiver>();
    owned->lists = {A(), B()};
    UseUtc();
    RMapDetailsCache::GetInstance().Clear();
    pool.Shutdown();
    pool.SetWorkerCount(1);
    pool.SetRunHook([this](const RMapDetailsTask& task) { gate.Run(task); });
    dir = TestEnv::MakeTempDir("pool");
  }
  void TearDown() override {
    pool.Shutdown();
    pool.SetRunHook(nullptr);
    pool.SetWorkerCount(0);
    GuiTest::TearDown();
    owned.reset();
  }
  // A task of the list for a file that is no map (quick, no disk written).
  RMapDetailsTask TaskFor(const RGUIBaseFileList* list, const std::string& title,
                          RInput* to = nullptr) {
    RMapDetailsTask task = Task(dir + "/" + title + ".txt", dir + "/work/" + title);
    task.list = const_cast<RGUIBaseFileList*>(list);
    task.receiver = to ? to : owned.get();
    return task;
  }
  static bool WaitUntil(const std::function<bool()>& done) { return TestEnv::WaitUntil(done); }
  bool Drained() { return pool.GetPendingCount() == 0; }

  RMapDetailsPool& pool = RMapDetailsPool::GetInstance();
  Gate gate;
  std::unique_ptr<ResultReceiver> owned;
  ResultReceiver& receiver() { return *owned; }
  std::string dir;
  // Lists are only keys to the pool: addresses of these.
  char listA = 0;
  char listB = 0;
  const RGUIBaseFileList* A() const { return reinterpret_cast<const RGUIBaseFileList*>(&listA); }
  const RGUIBaseFileList* B() const { return reinterpret_cast<const RGUIBaseFileList*>(&listB); }
};

TEST_F(MapDetailsPoolTest, LowerPrioritiesAndPromotedMapsRunFirst) {
  gate.Hold("first");
  pool.Submit(TaskFor(A(), "first"), 0);
  ASSERT_TRUE(WaitUntil([&] { return gate.Started().size() == 1; }));
  pool.Submit(TaskFor(A(), "far"), 50);
  pool.Submit(TaskFor(A(), "near"), 1);
  pool.Submit(TaskFor(A(), "middle"), 20);
  pool.Submit(TaskFor(A(), "farther"), 60);
  pool.Submit(TaskFor(B(), "other"), 30);
  // The view moved to "farther" and "far"; another list's map of that name
  // is not the one promoted.
  pool.Promote(A(), {U(dir + "/farther.txt"), U(dir + "/far.txt")});
  EXPECT_EQ(pool.GetPendingCount(), 6);
  gate.Release("first");
  ASSERT_TRUE(WaitUntil([&] { return Drained(); }));
  const std::vector<std::string> order = {"first", "farther", "far", "near", "middle", "other"};
  EXPECT_EQ(gate.Started(), order);
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(receiver().titles, order);
  EXPECT_EQ(receiver().ids, std::vector<int>(6, 300));
}

TEST_F(MapDetailsPoolTest, ResultsCarryTheirCommandAndDetails) {
  pool.SetWorkerCount(0);
  pool.Shutdown();
  const std::string map = dir + "/Real.nodl";
  WriteMapArchive(map, Header("uNodeCount=\"3\""), true);
  // A list of the other kind (its own command) with its own receiver.
  ResultReceiver cloud;
  cloud.lists = {B()};
  receiver().lists = {A()};
  RMapDetailsTask task = Task(map, dir + "/work/Real");
  task.list = const_cast<RGUIBaseFileList*>(B());
  task.receiver = &cloud;
  task.resultCommand = 500;
  pool.Submit(task, 0);
  pool.Submit(TaskFor(A(), "none"), 1);
  ASSERT_TRUE(WaitUntil([&] { return Drained(); }));
  EXPECT_GE(pool.GetWorkerCount(), 1);
  EXPECT_EQ(pool.GetWorkerCount(), std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(cloud.titles, std::vector<std::string>{"Real"});
  EXPECT_EQ(cloud.ids, std::vector<int>{500});
  EXPECT_EQ(cloud.entries, std::vector<size_t>{4u});
  EXPECT_EQ(receiver().titles, std::vector<std::string>{"none"});
  EXPECT_EQ(receiver().ids, std::vector<int>{300});
  EXPECT_EQ(receiver().entries, std::vector<size_t>{0u});
}

// CancelFor, called with the application lock held as a list's handlers
// hold it: the list's queued tasks are dropped, the running one is waited
// for and its result never arrives; the other list's task still runs.
TEST_F(MapDetailsPoolTest, CancelDropsQueuedTasksAndWaitsForTheRunningOne) {
  gate.Hold("running");
  pool.Submit(TaskFor(A(), "running"), 0);
  ASSERT_TRUE(WaitUntil([&] { return gate.Started().size() == 1; }));
  pool.Submit(TaskFor(A(), "queued"), 1);
  pool.Submit(TaskFor(B(), "kept"), 2);
  std::atomic<bool> returned{false};
  std::vector<std::string> startedAtReturn;
  std::thread canceller([&] {
    RMutexLock lock(GetAppLock());
    pool.CancelFor(A());
    startedAtReturn = gate.Started();
    returned = true;
  });
  // The queued task has gone once the cancel waits for the running one.
  ASSERT_TRUE(WaitUntil([&] { return pool.GetPendingCount() == 2; }));
  EXPECT_FALSE(returned.load());
  gate.Release("running");
  canceller.join();
  EXPECT_TRUE(returned.load());
  ASSERT_TRUE(WaitUntil([&] { return Drained(); }));
  EXPECT_EQ(gate.Started(), (std::vector<std::string>{"running", "kept"}));
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(receiver().titles, std::vector<std::string>{"kept"});
}

TEST_F(MapDetailsPoolTest, AListSubmitsAgainAfterItsCancel) {
  pool.CancelFor(A());  // nothing queued: returns at once
  pool.Submit(TaskFor(A(), "again"), 0);
  ASSERT_TRUE(WaitUntil([&] { return Drained(); }));
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(receiver().titles, std::vector<std::string>{"again"});
}

TEST_F(MapDetailsPoolTest, ADeadReceiverGetsNothingAndNothingLeaks) {
  auto* gone = new ResultReceiver;
  RMapDetailsTask task = TaskFor(A(), "orphan", gone);
  delete gone;
  pool.Submit(task, 0);
  ASSERT_TRUE(WaitUntil([&] { return Drained(); }));
  RInput::DeliverQueuedMessages();
  EXPECT_TRUE(receiver().titles.empty());
}

// A result waits in its list's mailbox; the posted command carries none.
// A list that goes before taking its results has them freed by its cancel,
// and the signal already posted then finds nothing.
TEST_F(MapDetailsPoolTest, ResultsWaitInAMailboxThatACancelEmpties) {
  struct Case {
    const char* name;
    bool cancelFirst;
    size_t delivered;
  };
  const Case cases[] = {{"taken at the signal", false, 2}, {"the list went first", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    receiver().titles.clear();
    pool.Submit(TaskFor(A(), "one"), 0);
    pool.Submit(TaskFor(A(), "two"), 1);
    ASSERT_TRUE(WaitUntil([&] { return Drained(); }));
    EXPECT_EQ(pool.GetMailboxCount(A()), 2u);
    if (c.cancelFirst) pool.CancelFor(A());
    EXPECT_EQ(pool.GetMailboxCount(A()), c.cancelFirst ? 0u : 2u);
    RInput::DeliverQueuedMessages();
    EXPECT_EQ(receiver().titles.size(), c.delivered);
    EXPECT_EQ(pool.GetMailboxCount(A()), 0u);
  }
}

TEST_F(MapDetailsPoolTest, ShutdownDropsQueuedTasksAndJoinsTheWorkers) {
  gate.Hold("running");
  pool.Submit(TaskFor(A(), "running"), 0);
  ASSERT_TRUE(WaitUntil([&] { return gate.Started().size() == 1; }));
  pool.Submit(TaskFor(A(), "queued"), 1);
  std::thread stopper([&] { pool.Shutdown(); });
  ASSERT_TRUE(WaitUntil([&] { return pool.GetPendingCount() == 1; }));
  gate.Release("running");
  stopper.join();
  EXPECT_EQ(pool.GetWorkerCount(), 0);
  EXPECT_EQ(pool.GetPendingCount(), 0);
  RInput::DeliverQueuedMessages();
  EXPECT_TRUE(receiver().titles.empty());
  // The next Submit starts the workers again.
  pool.Submit(TaskFor(A(), "later"), 0);
  ASSERT_TRUE(WaitUntil([&] { return Drained(); }));
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(receiver().titles, std::vector<std::string>{"later"});
}

}  // namespace
