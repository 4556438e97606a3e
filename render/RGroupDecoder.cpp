/*
 * Decodes groups of images ahead of use on one background thread that lives only while jobs wait.
 * Queue records a job and starts the thread if none runs; Work takes jobs in order and hands each
 * to DecodeAll, which spreads the images over several threads. Take waits for a job's result,
 * removes it and passes the pixels to the caller. One mutex guards the shared state, and it is
 * released while images decode.
 */
#include "render/RGroupDecoder.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "render/RImg.h"

namespace {

struct Job {
  std::u16string group;
  std::vector<std::u16string> assetNames;
  std::vector<RDecodedImage> images;
  bool done = false;
};

struct Decoder {
  std::mutex mutex;
  std::condition_variable doneSignal;
  std::deque<Job*> waiting;                    // in order, not started yet
  // Owns the jobs; waiting holds only borrowed pointers to them, so a job must leave both before
  // it is deleted.
  std::map<std::u16string, Job*> jobs;         // every job not taken, by group
  std::thread worker;
  bool working = false;  // the worker thread runs
  bool stopping = false;
};

Decoder& TheDecoder() {
  // Never deleted, so no destructor runs at exit; destroying a std::thread that is still joinable
  // would end the program.
  static Decoder* decoder = new Decoder();
  return *decoder;
}

void FreeImages(std::vector<RDecodedImage>& images) {
  for (RDecodedImage& image : images) free(image.pixels);
  images.clear();
}

void Work() {
  Decoder& d = TheDecoder();
  std::unique_lock lock(d.mutex);
  while (!d.waiting.empty() && !d.stopping) {
    Job* job = d.waiting.front();
    d.waiting.pop_front();
    const std::vector<std::u16string> names = job->assetNames;
    // Decoding runs unlocked so that Queue and IsQueued need not wait for a whole group.
    lock.unlock();
    std::vector<RDecodedImage> images = RGroupDecoder::DecodeAll(names);
    lock.lock();
    job->images = std::move(images);
    job->done = true;
    d.doneSignal.notify_all();
  }
  // Cleared under the same lock that saw the queue empty: a Queue call that finds working true can
  // rely on this thread to pick up its job.
  d.working = false;
  d.doneSignal.notify_all();
}

}  // namespace

std::vector<RDecodedImage> RGroupDecoder::DecodeAll(const std::vector<std::u16string>& assetNames) {
  std::vector<RDecodedImage> decoded(assetNames.size());
  std::atomic<size_t> next{0};
  const auto work = [&] {
    // The atomic counter gives each index to one thread, so the writes to decoded need no lock and
    // keep the list's order.
    for (size_t i = next++; i < assetNames.size(); i = next++) {
      RDecodedImage& image = decoded[i];
      image.pixels = RImg::DecodeAssetForTexture(assetNames[i], image.width, image.height,
                                                 image.pixelType);
    }
  };
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  // The caller works too, hence one less: 8 cores and 10 images give 3 helpers, 2 images give 1,
  // an empty list 0.
  const size_t helpers =
      std::min({cores, size_t{4}, assetNames.size()}) - (assetNames.empty() ? 0 : 1);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  return decoded;
}

void RGroupDecoder::Queue(const std::u16string& group,
                          const std::vector<std::u16string>& assetNames) {
  Decoder& d = TheDecoder();
  std::unique_lock lock(d.mutex);
  if (d.stopping || d.jobs.count(group)) return;
  auto* job = new Job{group, assetNames, {}, false};
  d.jobs[group] = job;
  d.waiting.push_back(job);
  if (d.working) return;
  // The previous worker has ended (or never ran): a new one takes over.
  if (d.worker.joinable()) {
    // Assigning to a joinable std::thread terminates the program, so the ended one is joined
    // first.
    std::thread ended = std::move(d.worker);
    lock.unlock();
    ended.join();
    lock.lock();
  }
  d.working = true;
  d.worker = std::thread(Work);
}

bool RGroupDecoder::IsQueued(const std::u16string& group) {
  Decoder& d = TheDecoder();
  std::lock_guard lock(d.mutex);
  return d.jobs.count(group) != 0;
}

bool RGroupDecoder::Take(const std::u16string& group, std::vector<std::u16string>& assetNames,
                         std::vector<RDecodedImage>& images) {
  Decoder& d = TheDecoder();
  std::unique_lock lock(d.mutex);
  auto it = d.jobs.find(group);
  if (it == d.jobs.end()) return false;
  Job* job = it->second;
  d.doneSignal.wait(lock, [&] { return job->done || !d.working; });
  if (!job->done) {
    // The worker ended before this one (a stop): it is decoded here.
    auto waiting = std::find(d.waiting.begin(), d.waiting.end(), job);
    if (waiting != d.waiting.end()) d.waiting.erase(waiting);
    lock.unlock();
    job->images = DecodeAll(job->assetNames);
    lock.lock();
  }
  d.jobs.erase(group);
  assetNames = std::move(job->assetNames);
  images = std::move(job->images);
  delete job;
  return true;
}

void RGroupDecoder::Stop() {
  Decoder& d = TheDecoder();
  std::thread worker;
  {
    std::lock_guard lock(d.mutex);
    d.stopping = true;
    worker = std::move(d.worker);
  }
  // Joined without the lock, which the worker needs to store its current result and finish.
  if (worker.joinable()) worker.join();
  std::lock_guard lock(d.mutex);
  for (auto& [group, job] : d.jobs) {
    FreeImages(job->images);
    delete job;
  }
  d.jobs.clear();
  d.waiting.clear();
  d.working = false;
  // Queue accepts groups again from here.
  d.stopping = false;
}
