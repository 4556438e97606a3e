// The cloud benchmarks' receiver: hooks that count what a client posts, so
// that a benchmark starts one operation at a time and waits for its
// success or failure post (bounded by 120 s; a failure's text goes to
// stderr), and the figures of a transfer. Header-only; one program each.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "BenchHeapCount.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"

namespace BenchCloudOutcome {

constexpr int32_t kSuccess = 1, kFailure = 2, kProgress = 3, kConflict = 4;

inline std::mutex g_mutex;
inline std::condition_variable g_changed;
inline std::map<int32_t, int> g_outcomes;
inline std::u16string g_failure;

inline void InstallHooks() {
  RReceiverHooks::Table table;
  table.isAppStarted = []() { return true; };
  table.postMessageStr = [](RInput*, int32_t id, const std::u16string&) {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_outcomes[id];
    g_changed.notify_all();
  };
  table.postMessageStrStr = [](RInput*, int32_t id, const std::u16string&,
                               const std::u16string& text) {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_outcomes[id];
    if (id == kFailure) g_failure = text;
    g_changed.notify_all();
  };
  table.postMessageStrInt = [](RInput*, int32_t, const std::u16string&, int32_t) {};
  RReceiverHooks::Install(table);
}

// Waits for the success or failure of the operation just started.
inline bool WaitOutcome() {
  std::unique_lock<std::mutex> lock(g_mutex);
  g_changed.wait_for(lock, std::chrono::seconds(120),
                     [] { return g_outcomes[kSuccess] + g_outcomes[kFailure] > 0; });
  const bool ok = g_outcomes[kSuccess] > 0;
  if (!ok) fprintf(stderr, "failed: %s\n", RStringUtils::ToUTF8(g_failure).c_str());
  g_outcomes.clear();
  return ok;
}

inline RInput* Receiver() {
  static char token;
  return reinterpret_cast<RInput*>(&token);
}

// Throughput over the timed passes, the file's size and the counted pass's
// heap peak.
inline void ReportTransfer(benchmark::State& state, const BenchHeapCount::Run& run,
                           uint64_t size) {
  state.counters["MB_per_s"] =
      static_cast<double>(size) * static_cast<double>(state.iterations()) / run.wallSeconds / 1e6;
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
  state.counters["heap_peak_MiB"] = static_cast<double>(run.peakAbove) / (1 << 20);
}

}  // namespace BenchCloudOutcome
