#include "vevomap/document/RUndoRecordDisposer.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "foundation/RXMLTag.h"
#include "foundation/RUndoRedoData.h"
#include "vevomap/document/RVevoMapFontChange.h"
#include "vevomap/document/RVevoMapThemeChange.h"

namespace {

// Made once and never destroyed: histories may drop records while static
// objects are being destroyed. The exit handler stops the worker after it
// has drained the queue.
struct Disposer {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable drained;
  std::deque<RUndoRedoData*> queue;
  // Records taken off the queue and not yet deleted.
  int deleting = 0;
  bool started = false;
  bool stopping = false;
  std::thread worker;

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return stopping || !queue.empty(); });
      if (queue.empty()) return;
      RUndoRedoData* record = queue.front();
      queue.pop_front();
      ++deleting;
      lock.unlock();
      delete record;
      lock.lock();
      --deleting;
      if (queue.empty() && deleting == 0) drained.notify_all();
    }
  }
};

Disposer& TheDisposer() {
  static Disposer* disposer = new Disposer();
  return *disposer;
}

void StopAtExit() {
  Disposer& d = TheDisposer();
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    d.stopping = true;
  }
  d.wake.notify_all();
  if (d.worker.joinable()) d.worker.join();
}

// Records whose deletion only frees memory and may be large: a tag tree
// with children (a branch's snapshot), a theme record or a font panel's
// record. A single tag is freed faster than it is queued.
bool WorthHandingOver(RUndoRedoData* record) {
  if (const auto* tag = dynamic_cast<const RXMLTag*>(record)) return tag->GetChildCount() > 0;
  return dynamic_cast<const RVevoMapThemeChange*>(record) != nullptr ||
         dynamic_cast<const RVevoMapFontChange*>(record) != nullptr;
}

}  // namespace

void RUndoRecordDisposer::Dispose(RUndoRedoData* record) {
  if (!record) return;
  if (!WorthHandingOver(record)) {
    delete record;
    return;
  }
  Disposer& d = TheDisposer();
  {
    std::unique_lock<std::mutex> lock(d.mutex);
    if (!d.started && !d.stopping) {
      d.started = true;
      try {
        d.worker = std::thread([&d] { d.Run(); });
        std::atexit(StopAtExit);
      } catch (const std::system_error&) {
        d.stopping = true;
      }
    }
    if (!d.stopping) {
      d.queue.push_back(record);
      lock.unlock();
      d.wake.notify_one();
      return;
    }
  }
  delete record;
}

void RUndoRecordDisposer::Flush() {
  Disposer& d = TheDisposer();
  std::unique_lock<std::mutex> lock(d.mutex);
  d.drained.wait(lock, [&d] { return d.queue.empty() && d.deleting == 0; });
}
