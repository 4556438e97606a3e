/*
 * Sends font requests with an http or https address to the URL downloader and passes the others to
 * m_files, carrying the request's ids and report over.
 */
#include "app/RUrlFontDownloader.h"

#include <utility>

#include "cloud/RUrlDownloader.h"
#include "foundation/RStringUtils.h"

bool RUrlFontDownloader::StartDownload(const RFontDownloadRequest& request, Report report) {
  if (!report) return false;
  // Lower case serves the scheme test only; download.url keeps the address as written, since a
  // path can be case-sensitive.
  const std::u16string lower = RStringUtils::ToLower(request.address);
  if (!RStringUtils::StartsWith(lower, u"http://") && !RStringUtils::StartsWith(lower, u"https://")) {
    return m_files.StartDownload(request, std::move(report));
  }
  UrlDownloadRequest download;
  download.url = request.address;
  download.folder = request.destinationFolder;
  download.jobText = request.title;
  download.successId = request.finishedId;
  download.failureId = request.failedId;
  download.cancelId = request.cancelledId;
  // Copied so that the lambda does not depend on request, which it may outlive.
  const int32_t finishedId = request.finishedId;
  // The manager wants the file only with the finished id.
  download.report = [report = std::move(report), finishedId](
                        int32_t id, const std::u16string& url, const std::u16string& text) {
    report(id, url, id == finishedId ? text : std::u16string());
  };
  return StartUrlDownload(std::move(download), request.displayKind, request.cancelText);
}
