/*
 * Runs map reads on worker threads and hands the results back per list. Submit puts a task in an
 * ordered queue and starts the workers if there are none; a worker takes the lowest key, builds
 * the result and lays it in the list's mailbox, and Signal posts a message to the receiver, for
 * which TakeResults empties the mailbox. m_mutex guards the queue, mailboxes, counters and cancel
 * stamps; where the application lock is needed too, it is taken first.
 */
#include "library/RMapDetailsPool.h"

#include <algorithm>
#include <climits>
#include <set>

#include "foundation/RAppLock.h"
#include "gui/core/RInput.h"
#include "library/RGUIBaseFileList.h"

RMapDetailsPool& RMapDetailsPool::GetInstance() {
  static RMapDetailsPool pool;
  return pool;
}

RMapDetailsPool::~RMapDetailsPool() { Shutdown(); }

// Takes effect when workers are next started; those already running stay. 0 means one per hardware
// thread.
void RMapDetailsPool::SetWorkerCount(int count) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_workerCount = std::max(0, count);
}

int RMapDetailsPool::GetWorkerCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<int>(m_workers.size());
}

void RMapDetailsPool::SetRunHook(RunHook hook) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_hook = std::move(hook);
}

// The caller holds m_mutex, and new workers wait for it. hardware_concurrency may return 0, hence
// the minimum of 1.
void RMapDetailsPool::StartLocked() {
  if (!m_workers.empty()) return;
  int count = m_workerCount;
  if (count <= 0) count = static_cast<int>(std::thread::hardware_concurrency());
  count = std::max(1, count);
  for (int i = 0; i < count; ++i) m_workers.emplace_back([this] { WorkerLoop(); });
}

void RMapDetailsPool::Submit(const RMapDetailsTask& task, int priority) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_stopping) return;
  StartLocked();
  // The rising serial keeps tasks of equal priority in order of arrival. The stamp dates the task:
  // if CancelFor raises the list's stamp from 0 to 1, a result carrying 0 is dropped.
  m_queue.emplace(Key{priority, m_serial++}, Queued{task, m_cancelStamps[task.list]});
  m_wake.notify_one();
}

void RMapDetailsPool::Promote(const RGUIBaseFileList* list,
                              const std::vector<std::u16string>& mapPaths) {
  if (mapPaths.empty()) return;
  std::lock_guard<std::mutex> lock(m_mutex);
  std::map<std::u16string, size_t> order;
  for (size_t i = 0; i < mapPaths.size(); ++i) order.emplace(mapPaths[i], i);
  // With m_frontPriority at 0 and three paths, base is -3 and the paths get -3, -2 and -1; a
  // following call with two paths gets -5 and -4 and so goes ahead of them.
  const int64_t base = m_frontPriority - static_cast<int64_t>(mapPaths.size());
  m_frontPriority = base;
  std::vector<std::map<Key, Queued>::node_type> moved;
  for (auto it = m_queue.begin(); it != m_queue.end();) {
    auto found = it->second.task.list == list ? order.find(it->second.task.mapPath) : order.end();
    if (found == order.end()) {
      ++it;
      continue;
    }
    auto next = std::next(it);
    auto node = m_queue.extract(it);
    // The serial is kept so that two tasks for one path, now equal in priority, still have
    // different keys; insert would drop a duplicate.
    node.key() = Key{base + static_cast<int64_t>(found->second), node.key().second};
    moved.push_back(std::move(node));
    it = next;
  }
  for (auto& node : moved) m_queue.insert(std::move(node));
}

void RMapDetailsPool::CancelFor(const RGUIBaseFileList* list) {
  // Taken first, as everywhere: a worker posts only while holding it, so
  // none is half-way through posting this list's result while we wait.
  RMutexLock appLock(GetAppLock());
  std::unique_lock<std::mutex> lock(m_mutex);
  for (auto it = m_queue.begin(); it != m_queue.end();) {
    it = it->second.task.list == list ? m_queue.erase(it) : std::next(it);
  }
  ++m_cancelStamps[list];
  // A running task hands its result over without the application lock,
  // so this wait ends with the task, whatever the caller holds.
  m_idle.wait(lock, [&] { return m_running[list] == 0; });
  if (auto box = m_mailbox.find(list); box != m_mailbox.end()) {
    for (RMapDetailsResult* result : box->second) delete result;
    m_mailbox.erase(box);
  }
}

std::vector<std::unique_ptr<RMapDetailsResult>> RMapDetailsPool::TakeResults(
    const RGUIBaseFileList* list) {
  std::vector<std::unique_ptr<RMapDetailsResult>> taken;
  std::lock_guard<std::mutex> lock(m_mutex);
  auto box = m_mailbox.find(list);
  if (box == m_mailbox.end()) return taken;
  taken.reserve(box->second.size());
  for (RMapDetailsResult* result : box->second) taken.emplace_back(result);
  // With the box gone, the next result finds it empty and signals again.
  m_mailbox.erase(box);
  return taken;
}

size_t RMapDetailsPool::GetMailboxCount(const RGUIBaseFileList* list) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto box = m_mailbox.find(list);
  return box == m_mailbox.end() ? 0 : box->second.size();
}

int RMapDetailsPool::GetPendingCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<int>(m_queue.size()) + m_runningTotal;
}

void RMapDetailsPool::WorkerLoop() {
  for (;;) {
    RMapDetailsTask task;
    uint64_t stamp = 0;
    RunHook hook;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
      if (m_stopping) return;
      auto it = m_queue.begin();
      task = std::move(it->second.task);
      stamp = it->second.cancelStamp;
      m_queue.erase(it);
      // Counted under the same lock that takes the task from the queue, so CancelFor never misses
      // one in between.
      ++m_running[task.list];
      ++m_runningTotal;
      hook = m_hook;
    }
    if (hook) hook(task);
    RMapDetailsResult* result = BuildMapDetailsResult(task);
    bool signal = false;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Must come before Signal: CancelFor holds the application lock while it waits for this
      // count, and Signal needs that lock, so the two would wait for each other.
      --m_running[task.list];
      if (!m_stopping && m_cancelStamps[task.list] == stamp) {
        // Into the mailbox without the application lock, which the frame
        // holds: workers go on reading while a frame runs. Only the first
        // result of a batch signals; the receiver takes the whole batch.
        std::vector<RMapDetailsResult*>& box = m_mailbox[task.list];
        signal = box.empty();
        box.push_back(result);
        result = nullptr;
      }
      m_idle.notify_all();
    }
    // Null when the mailbox took it; otherwise the task was cancelled or the pool is stopping.
    delete result;
    if (signal) Signal(task);
    // Counted until its message is posted, so that no pending task means
    // every result is already announced to its receiver.
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_runningTotal;
  }
}

void RMapDetailsPool::Signal(const RMapDetailsTask& task) {
  RMutexLock appLock(GetAppLock());
  RInput* target =
      task.receiver ? task.receiver : static_cast<RInput*>(const_cast<RGUIBaseFileList*>(task.list));
  if (target && RInput::IsRegistered(target)) {
    RInput::PostMessageData(target, task.resultCommand, nullptr, nullptr);
    return;
  }
  // Nobody will take them.
  std::lock_guard<std::mutex> lock(m_mutex);
  if (auto box = m_mailbox.find(task.list); box != m_mailbox.end()) {
    for (RMapDetailsResult* result : box->second) delete result;
    m_mailbox.erase(box);
  }
}

// Queued tasks are dropped, running ones finish. The workers are joined without m_mutex, which
// they need to finish; the caller must not hold the application lock either, as a worker may be
// waiting for it in Signal.
void RMapDetailsPool::Shutdown() {
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    m_queue.clear();
    workers.swap(m_workers);
    m_wake.notify_all();
  }
  for (std::thread& worker : workers) {
    if (worker.joinable()) worker.join();
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  for (auto& [list, box] : m_mailbox) {
    for (RMapDetailsResult* result : box) delete result;
  }
  m_mailbox.clear();
  m_running.clear();
  m_cancelStamps.clear();
  m_runningTotal = 0;
  // Lets a later Submit start new workers.
  m_stopping = false;
}
