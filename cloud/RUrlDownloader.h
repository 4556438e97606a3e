#pragma once
// The URL downloader: one file from an http or https address into a local
// folder as a background job. A size query (HEAD, following one 301 or 302
// redirect, never from https to http) gives the length; an earlier partial
// file is continued with a byte range (RRangedDownload, pieces of 262144
// bytes, three retries after 3, 6 and 9 s); without a length the whole
// body is read. The job reports only by posting to its target: success
// (address, local path), failure (address, text), cancel (address,
// "Download canceled.") and 1000 with the percentage to a progress control.
// While it runs its address and local file are in the active-download set
// (RActiveDownloads.h); they leave it before the result is posted.
//
// The local file is the folder and the address's last path component,
// percent-decoded, without query; a name that is empty, "." or "..", or
// that holds a separator or a control character, is refused: it would name
// the folder itself or a file outside it.
//
// Threads: StartUrlDownload on the main thread; the job, its retries and
// the HTTP library's callbacks on their own threads. Failures are posted
// texts (untranslated, as the receivers expect them), never exceptions.
// The HTTP library's types are only declared here.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/RProcessInterface.h"

class RInput;
namespace web {
class uri;
namespace http {
class http_request;
class http_response;
}  // namespace http
}  // namespace web

struct UrlDownloadRequest {
  // Delete an existing local file first and download from byte 0.
  bool restart = false;
  // The job's title; empty gives the translated "Downloading" and "...".
  std::u16string jobText;
  std::u16string url;
  std::u16string folder;
  // Result commands; 0 posts nothing (and without a cancel id the job
  // cannot be cancelled).
  int32_t successId = 0;
  int32_t failureId = 0;
  int32_t cancelId = 0;
  RInput* target = nullptr;
  RInput* progressControl = nullptr;
  // For callers that are no receivers: called once, on the job's thread,
  // with what would have been posted to the target (id, address, text).
  std::function<void(int32_t id, const std::u16string& url, const std::u16string& text)> report;
};

// Creates the folder when missing (failing: posts the failure id with the
// address and the local path, false) and starts the job with the caller's
// progress display (1 modal dialog, 2 slide-in, else none), whose cancel
// button carries the display text when it is not empty.
bool StartUrlDownload(const std::u16string& url, const std::u16string& folder, int32_t successId,
                      int32_t failureId, int32_t cancelId, RInput* target, int32_t displayKind,
                      const std::u16string& jobText, const std::u16string& displayText,
                      RInput* progressControl, bool restart);
bool StartUrlDownload(UrlDownloadRequest request, int32_t displayKind,
                      const std::u16string& displayText);

// The job body; takes over the request.
void UrlDownloadTask(RProcessInterface::Key job, UrlDownloadRequest* request);

// Sends a prepared request (method, relative address, headers) to the
// base; a 301 or 302 answer with a location is followed once with a GET,
// unless it leads from https to http or to a host this process may not
// reach. A failed attempt is tried once more at once without a proxy while
// the application runs. True when an answer came (any status); `finalUrl`
// gets the address that answered.
bool HttpRequestFollowRedirects(const web::uri& base, web::http::http_request& request,
                                web::http::http_response& response, uint16_t& status,
                                int attemptLimit, std::u16string* finalUrl = nullptr);

// Base: the address up to and including the first '/' after "://" (the
// whole address without one); rest: what follows. False without "://".
bool SplitUrl(const std::u16string& url, std::u16string& base, std::u16string& rest);

// RDevice::HasInternetConnection; blocks, so callers ask from workers.
bool CheckInternetConnection();

// Where a download of the address into the folder lands; "" when the
// address names no usable file.
std::u16string UrlDownloadLocalPath(const std::u16string& url, const std::u16string& folder);

// Run first by every StartUrlDownload on the main thread (the shell lowers
// the soft-keyboard flag there); null for none.
using UrlDownloadStartHook = void (*)();
void SetUrlDownloadStartHook(UrlDownloadStartHook hook);
UrlDownloadStartHook GetUrlDownloadStartHook();
