/*
 * Fetches one address into a local file on a background job. StartUrlDownload prepares the folder
 * and hands a heap copy of the request to the job, which owns it from then on. UrlDownloadTask
 * derives the local path and calls Download, where a HEAD query settles the length and the
 * answering address before RRangedDownload streams the body from there. An Outcome carries the end
 * state and its text back to a single report. Cancelling and the application's end both reach the
 * transfer through the stop callback, which latches a flag that Download reads afterwards.
 */
#include "cloud/RUrlDownloader.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

#include "cloud/CloudHttp.h"
#include "cloud/RActiveDownloads.h"
#include "cloud/RCloudDriveBaseAPI.h"
#include "cloud/RRangedDownload.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"
#include "platform/PlatformNet.h"

namespace http = web::http;

namespace {

constexpr size_t kUrlPieceBytes = 262144;
constexpr int32_t kProgressMessage = 1000;
constexpr char16_t kParseFailure[] = u"Download failed: failed to parse the request url.";

// Atomic so that setting and reading the hook need no lock.
std::atomic<UrlDownloadStartHook> g_startHook{nullptr};

// The address's last path component, query and fragment cut, decoded.
// False when there is none or it could leave or name the folder.
bool UrlFileName(const std::u16string& url, std::u16string& name) {
  // For an address whose part after "://" is "host/a/b%20c.txt?x=1", the path becomes
  // "host/a/b%20c.txt" and the name "b c.txt".
  const size_t scheme = url.find(u"://");
  if (scheme == std::u16string::npos) return false;
  std::u16string path = url.substr(scheme + 3);
  // The query goes before any slash is looked for, since a slash inside it would otherwise pass
  // for a path separator. Without a query or fragment the search gives npos and the whole text
  // stays.
  path = path.substr(0, path.find_first_of(u"?#"));
  const size_t slash = path.find(u'/');
  if (slash == std::u16string::npos) return false;
  // Decoding comes after the split and before the checks, so an encoded separator or an encoded
  // ".." is judged in the form the file system would see.
  name = RStringUtils::URLDecodeW(path.substr(path.rfind(u'/') + 1));
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name) {
    if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

// Used for the size query and for the body. With the library's redirects off, a 301 or 302 comes
// back as an ordinary answer that HttpRequestFollowRedirects can inspect.
http::client::http_client_config UrlClientConfig() {
  http::client::http_client_config config;
  // Redirects are this code's to follow, one and never down to http.
  config.set_max_redirects(0);
  RCloudDriveBaseAPI::TrustExtraCertificate(config);
  return config;
}

// A library request is a handle to shared state, so plain assignment would give each attempt the
// same object. This builds a separate one from method, address and headers; a body is not carried
// over.
http::http_request CopyRequest(const http::http_request& original) {
  http::http_request copy(original.method());
  copy.set_request_uri(original.request_uri());
  for (const auto& header : original.headers()) copy.headers()[header.first] = header.second;
  return copy;
}

bool IsHttps(const std::u16string& url) {
  return RStringUtils::ToLower(url.substr(0, 8)) == u"https://";
}

// Whether a redirect's base is an address this process may reach.
bool MayFollowTo(const std::u16string& base) {
  // The uri constructor throws on a malformed address; that counts as a refusal, and the caller
  // then keeps the redirect answer itself.
  try {
    return Platform::MayConnectTo(web::uri(CloudHttp::ToLib(base)).host());
  } catch (const std::exception&) {
    return false;
  }
}

// The callback takes precedence: a request with both a callback and a target posts nothing to the
// target.
void Report(const UrlDownloadRequest& request, int32_t id, const std::u16string& text) {
  if (id == 0) return;
  if (request.report) {
    request.report(id, request.url, text);
    return;
  }
  RReceiverHooks::PostMessageStrStr(request.target, id, request.url, text);
}

// The cast cuts the fraction, so 999 of 1000 bytes give 99. Size 0 is answered first because it
// would divide by zero.
int32_t Percent(uint64_t current, uint64_t size) {
  if (size == 0) return 100;
  return static_cast<int32_t>(static_cast<double>(current) / static_cast<double>(size) * 100.0);
}

// Starts as failed. The text is the local path for a finished job and a message otherwise.
struct Outcome {
  int32_t state = RProcessInterface::kFailed;
  std::u16string text;
};

// Steps after the address check; the local file is left as the outcome
// says (deleted on failure after the size query and on cancel).
Outcome Download(RProcessInterface::Key job, const UrlDownloadRequest& request,
                 const std::u16string& localPath) {
  std::u16string base;
  std::u16string rest;
  if (!SplitUrl(request.url, base, rest)) return {RProcessInterface::kFailed, kParseFailure};
  http::http_response head;
  uint16_t status = 0;
  // Starts as the requested address, since the query overwrites it only when it follows a
  // redirect.
  std::u16string finalUrl = request.url;
  try {
    http::http_request query(http::methods::HEAD);
    query.set_request_uri(web::uri(CloudHttp::ToLib(rest)));
    // Every exchange has a client of its own: a kept connection would only
    // linger in the library's pool.
    query.headers()[http::header_names::connection] = "close";
    if (!HttpRequestFollowRedirects(web::uri(CloudHttp::ToLib(base)), query, head, status, 3,
                                    &finalUrl)) {
      return {RProcessInterface::kFailed,
              u"Download failed: Request failed to reteive the file size."};
    }
  } catch (const std::exception& error) {
    return {RProcessInterface::kFailed,
            u"Download failed: Exception when trying to reteive the file size." +
                RCloudDriveBaseAPI::ExceptionText(&error)};
  }
  // The status is that of the last answer, so a redirect that was not followed ends here as a
  // failure too.
  if (status < 200 || status > 299) {
    return {RProcessInterface::kFailed, u"Download failed: metadata request failed."};
  }
  // No length said is not an empty file: the body is read to its end.
  const int64_t size = head.headers().has(http::header_names::content_length)
                           ? static_cast<int64_t>(head.headers().content_length())
                           : -1;
  // Deleted only after the size query succeeded, so an unreachable server costs the user no
  // existing file. Without restart the file stays and is continued as the partial file.
  if (request.restart) RFile::DeleteFile(localPath);

  // Shared ownership, because the stop callback may still be asked after Run has returned, when a
  // plain local would be gone.
  auto canceled = std::make_shared<std::atomic<bool>>(false);
  RRangedDownload::Request body;
  // The body comes from where the size query was answered.
  body.url = CloudHttp::ToLib(finalUrl);
  body.method = "GET";
  body.headers.push_back({http::header_names::connection, "close"});
  body.partialPath = localPath;
  body.size = size;
  body.pieceBytes = kUrlPieceBytes;
  RInput* progressControl = request.progressControl;
  // Captures by value because it may run on the library's threads. With an unknown size there is
  // no percentage to give, so nothing is posted.
  body.progress = [job, size, progressControl](uint64_t current) {
    if (size < 0) return;
    const int32_t percent = Percent(current, static_cast<uint64_t>(size));
    RProcessInterface::SetProgress(job, percent);
    RReceiverHooks::PostMessageInt(progressControl, kProgressMessage, percent);
  };
  body.errorText = [](http::http_response&) { return std::u16string(u"Download failed"); };
  // Latches: once a cancel or the application's end has been seen, the flag stays true, and the
  // code after Run can tell a stop from a failure.
  body.stop = [job, canceled]() {
    if (RProcessInterface::IsCanceled(job) || !RReceiverHooks::IsAppStarted()) {
      canceled->store(true);
    }
    return canceled->load();
  };
  std::u16string errorText;
  const bool done = RRangedDownload::Run(body, UrlClientConfig(), errorText);
  // Asked before the result of Run, so a cancel seen during the transfer wins even when the last
  // byte arrived.
  if (canceled->load()) {
    RFile::DeleteFile(localPath);
    return {RProcessInterface::kCancelled, u"Download canceled."};
  }
  if (!done) {
    RFile::DeleteFile(localPath);
    return {RProcessInterface::kFailed, errorText};
  }
  return {RProcessInterface::kFinished, localPath};
}

}  // namespace

void SetUrlDownloadStartHook(UrlDownloadStartHook hook) { g_startHook.store(hook); }

UrlDownloadStartHook GetUrlDownloadStartHook() { return g_startHook.load(); }

bool SplitUrl(const std::u16string& url, std::u16string& base, std::u16string& rest) {
  const size_t scheme = url.find(u"://");
  if (scheme == std::u16string::npos) return false;
  const size_t slash = url.find(u'/', scheme + 3);
  if (slash == std::u16string::npos) {
    base = url;
    rest.clear();
    return true;
  }
  base = url.substr(0, slash + 1);
  rest = url.substr(slash + 1);
  return true;
}

bool CheckInternetConnection() { return RDevice::HasInternetConnection(); }

std::u16string UrlDownloadLocalPath(const std::u16string& url, const std::u16string& folder) {
  std::u16string name;
  if (!UrlFileName(url, name)) return std::u16string();
  return RFile::CombinePath(folder, name);
}

// Each pass sends a fresh copy of the request. At most two passes run, whatever the limit: a
// failure without proxy ends the loop, and the second pass is always without one. Where the proxy
// is off from the start, one pass is all.
bool HttpRequestFollowRedirects(const web::uri& base, http::http_request& request,
                                http::http_response& response, uint16_t& status,
                                int attemptLimit, std::u16string* finalUrl) {
  status = 0;
  try {
    // Checked before a client exists, so a refused host gets no request at all.
    if (!Platform::MayConnectTo(base.host())) return false;
    http::client::http_client_config config = UrlClientConfig();
    bool proxyDisabled = !RDevice::IsWindows8OrLater();
    if (proxyDisabled) config.set_proxy(web::web_proxy(web::web_proxy::disabled));
    for (int attempt = 0; attempt < std::max(attemptLimit, 1); ++attempt) {
      if (attempt > 0 && !proxyDisabled) {
        config.set_proxy(web::web_proxy(web::web_proxy::disabled));
        proxyDisabled = true;
      }
      // One source per pass, since a cancelled source stays cancelled. The handler's copy shares
      // its state with this one.
      pplx::cancellation_token_source cancel;
      auto abortIfAppStopped = [cancel](http::message_direction::direction, utility::size64_t) {
        if (!RReceiverHooks::IsAppStarted()) cancel.cancel();
      };
      try {
        http::client::http_client client(base, config);
        http::http_request attemptRequest = CopyRequest(request);
        attemptRequest.set_progress_handler(abortIfAppStopped);
        // Blocks until the answer's headers are there; a failed or cancelled exchange is rethrown
        // here as an exception.
        response = client.request(attemptRequest, cancel.get_token()).get();
        status = response.status_code();
        const auto location = response.headers().find("Location");
        // Only a location with "://" can be followed, as SplitUrl refuses the rest. When a
        // redirect is refused, its own answer and status go to the caller, still with true.
        if ((status == http::status_codes::MovedPermanently ||
             status == http::status_codes::Found) &&
            location != response.headers().end()) {
          const std::u16string target = CloudHttp::FromLib(location->second);
          std::u16string targetBase;
          std::u16string targetRest;
          const bool downgrade = IsHttps(CloudHttp::FromLib(base.to_string())) && !IsHttps(target);
          if (SplitUrl(target, targetBase, targetRest) && !downgrade &&
              MayFollowTo(targetBase)) {
            http::client::http_client moved(web::uri(CloudHttp::ToLib(targetBase)), config);
            // A new request: the caller's headers are not passed on to the other host. A further
            // redirect in its answer is not followed. If this exchange throws, a second pass
            // starts again from the base.
            http::http_request get(http::methods::GET);
            get.set_request_uri(web::uri(CloudHttp::ToLib(targetRest)));
            get.headers()[http::header_names::connection] = "close";
            get.set_progress_handler(abortIfAppStopped);
            response = moved.request(get, cancel.get_token()).get();
            status = response.status_code();
            if (finalUrl) *finalUrl = target;
            // A size query wants the headers only: the body the GET brings
            // is not read into memory behind the caller's back.
            if (request.method() == http::methods::HEAD) cancel.cancel();
          }
        }
        // Any status counts as an answer, so a 404 or 500 is not tried again.
        return true;
      } catch (const std::exception&) {
        // Only a running application gets the one more try without proxy.
        if (!RReceiverHooks::IsAppStarted() || proxyDisabled) return false;
      }
    }
  } catch (const std::exception&) {
  }
  return false;
}

bool StartUrlDownload(const std::u16string& url, const std::u16string& folder, int32_t successId,
                      int32_t failureId, int32_t cancelId, RInput* target, int32_t displayKind,
                      const std::u16string& jobText, const std::u16string& displayText,
                      RInput* progressControl, bool restart) {
  UrlDownloadRequest request;
  request.restart = restart;
  request.jobText = jobText;
  request.url = url;
  request.folder = folder;
  request.successId = successId;
  request.failureId = failureId;
  request.cancelId = cancelId;
  request.target = target;
  request.progressControl = progressControl;
  return StartUrlDownload(std::move(request), displayKind, displayText);
}

bool StartUrlDownload(UrlDownloadRequest request, int32_t displayKind,
                      const std::u16string& displayText) {
  // Loaded once into a local, so the null test and the call see the same pointer even if the hook
  // is changed meanwhile.
  if (UrlDownloadStartHook hook = g_startHook.load()) hook();
  // False when nobody could hear a result; then a folder failure is not reported and the job is
  // not cancellable.
  const bool reachable = request.report || RReceiverHooks::IsRegistered(request.target);
  if (!RFile::IsFolder(request.folder)) RFile::CreateFolderTree(request.folder);
  // The folder is looked for again after creating it, so its existence decides.
  if (!RFile::IsFolder(request.folder)) {
    if (reachable) {
      std::u16string localPath = UrlDownloadLocalPath(request.url, request.folder);
      Report(request, request.failureId, localPath.empty() ? request.folder : localPath);
    }
    return false;
  }
  RProcessRequest task;
  // Must be read before the request is moved into the heap copy below.
  task.cancellable = request.cancelId != 0 && reachable;
  task.displayKind = displayKind;
  task.cancelCaption = displayText;
  task.argument = new UrlDownloadRequest(std::move(request));
  task.procedure = [](RProcessInterface::Key job, void* argument) {
    UrlDownloadTask(job, static_cast<UrlDownloadRequest*>(argument));
  };
  // Kept to free the request when the job does not start; once it starts, UrlDownloadTask frees
  // it.
  void* argument = task.argument;
  if (!StartBackgroundTask(task)) {
    delete static_cast<UrlDownloadRequest*>(argument);
    return false;
  }
  return true;
}

// The owner below frees the request on each way out, after the report has used it.
void UrlDownloadTask(RProcessInterface::Key job, UrlDownloadRequest* given) {
  const std::unique_ptr<UrlDownloadRequest> owned(given);
  if (!owned) return;
  const UrlDownloadRequest& request = *owned;
  RProcessInterface::SetTitle(job, request.jobText.empty()
                                       ? RLang::GetInstance().Translate(u"Downloading") + u"..."
                                       : request.jobText);
  RProcessInterface::SetMessage(job, RFile::GetFileNameWithExtension(request.url));
  const std::u16string localPath = UrlDownloadLocalPath(request.url, request.folder);
  Outcome outcome;
  {
    // Out of the set before anyone hears of the end, so that a receiver
    // that looks finds the file free.
    ActiveDownloadRegistration registration(request.url, localPath);
    outcome = localPath.empty() ? Outcome{RProcessInterface::kFailed, kParseFailure}
                                : Download(job, request, localPath);
  }
  // With id 0 Report stays silent, so a job without a cancel id that the application's end stops
  // reports nothing.
  switch (outcome.state) {
    case RProcessInterface::kFinished:
      Report(request, request.successId, outcome.text);
      break;
    case RProcessInterface::kCancelled:
      Report(request, request.cancelId, outcome.text);
      break;
    default:
      Report(request, request.failureId, outcome.text);
      break;
  }
  // Set after the report, so whoever sees the end state comes after the result was handed over.
  RProcessInterface::SetState(job, outcome.state);
}
