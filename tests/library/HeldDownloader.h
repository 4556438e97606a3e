#pragma once
// A font downloader for tests that fetches from the system's folder, but
// only once the test lets it (Release): what a slow download leaves on
// screen meanwhile can be looked at. Main thread only, but for the copies'
// reports, which come from their job threads.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "render/RFontDownloader.h"
#include "support/TestEnv.h"

// Fetches from the system's folder, but only once the test lets it; the
// test can wait for the copies' reports.
class HeldDownloader : public RFontDownloader {
 public:
  bool StartDownload(const RFontDownloadRequest& request, Report report) override {
    held.emplace_back(request, std::move(report));
    return true;
  }
  void Release() {
    for (auto& [request, report] : held) {
      ASSERT_TRUE(files.StartDownload(
          request, [this, report = report](int32_t id, const std::u16string& address,
                                           const std::u16string& file) {
            report(id, address, file);
            std::lock_guard<std::mutex> lock(mutex);
            ++reports;
            reported.notify_all();
          }));
    }
    held.clear();
  }
  // Waits until `count` copies have reported to the manager (any thread
  // reports); false when TestEnv::kWaitLimit passes first.
  bool WaitForReports(int count) {
    std::unique_lock<std::mutex> lock(mutex);
    return reported.wait_for(lock, TestEnv::kWaitLimit, [&] { return reports >= count; });
  }
  RFontFileDownloader files;
  std::vector<std::pair<RFontDownloadRequest, Report>> held;

 private:
  std::mutex mutex;
  std::condition_variable reported;
  int reports = 0;
};
