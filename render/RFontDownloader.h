#pragma once
// How the font download manager fetches a file. The program's URL
// downloader lives in a higher layer and plugs in through this interface;
// the file downloader below serves "file://" locations such as the
// system's font folder.
#include <cstdint>
#include <functional>
#include <string>

struct RFontDownloadRequest {
  std::u16string address;
  std::u16string destinationFolder;
  int32_t finishedId = 90;
  int32_t failedId = 91;
  int32_t cancelledId = 92;
  int32_t displayKind = 1;  // 1 modal progress dialog, 2 slide-in
  std::u16string title;
  std::u16string cancelText;
};

class RFontDownloader {
 public:
  // Called once per download, from any thread: the finished id with the
  // downloaded file's path, or the failed or cancelled id with an empty one.
  using Report = std::function<void(int32_t id, const std::u16string& address,
                                    const std::u16string& file)>;
  virtual ~RFontDownloader() = default;
  // False when the download cannot start; nothing is reported then.
  virtual bool StartDownload(const RFontDownloadRequest& request, Report report) = 0;
};

// Copies "file://" addresses into the destination folder as a cancellable
// background job with the request's progress display.
class RFontFileDownloader final : public RFontDownloader {
 public:
  bool StartDownload(const RFontDownloadRequest& request, Report report) override;
  // The local path of a "file://" address ("" for any other address).
  static std::u16string PathFromFileUrl(const std::u16string& address);
};
