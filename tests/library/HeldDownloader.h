#pragma once
// A font downloader for tests that fetches from the system's folder, but
// only once the test lets it (Release): what a slow download leaves on
// screen meanwhile can be looked at. Main thread only.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "render/RFontDownloader.h"

// Fetches from the system's folder, but only once the test lets it.
class HeldDownloader : public RFontDownloader {
 public:
  bool StartDownload(const RFontDownloadRequest& request, Report report) override {
    held.emplace_back(request, std::move(report));
    return true;
  }
  void Release() {
    for (auto& [request, report] : held) ASSERT_TRUE(files.StartDownload(request, report));
    held.clear();
  }
  RFontFileDownloader files;
  std::vector<std::pair<RFontDownloadRequest, Report>> held;
};
