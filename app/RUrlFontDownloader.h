#pragma once
// The font download manager's fetcher as the program installs it at
// start-up: http and https addresses go through the URL downloader (a
// resumable background job with the request's progress display, cancelled
// from it), "file://" addresses through the file downloader. The manager
// hears the end through its report: the finished id with the local file,
// the failed or cancelled id with an empty one.
//
// Threads: StartDownload on the main thread; reports come from the jobs'
// threads. Fails (false, nothing reported) for any other address or when
// the job cannot start.
#include "render/RFontDownloader.h"

class RUrlFontDownloader final : public RFontDownloader {
 public:
  bool StartDownload(const RFontDownloadRequest& request, Report report) override;

 private:
  RFontFileDownloader m_files;
};
