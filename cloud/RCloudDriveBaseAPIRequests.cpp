// The services' request sender: one refresh on 401, bounded retries with
// growing pauses, Retry-After, the release flag, the stall limit and the
// answer cap.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "cloud/CloudHttp.h"
#include "cloud/RCloudDriveBaseAPI.h"
#include "foundation/RDevice.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "platform/PlatformNet.h"

namespace {

namespace http = web::http;

std::atomic<int64_t> g_stallLimitMs{60000};
constexpr size_t kProgressChunk = 4096;
std::mutex g_certificateMutex;
std::string g_extraCertificate;

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// What one attempt's hooks and the waiting sender share; the hooks may run
// on the library's threads after the sender has moved on.
struct Exchange {
  std::mutex mtx;
  std::condition_variable cv;
  bool done = false;
  std::atomic<int64_t> lastMove{0};
  std::atomic<bool> tooLarge{false};
  pplx::cancellation_token_source cancel;
};

// A fresh request per attempt: the library sends a request object once.
http::http_request CopyRequest(const http::http_request& original,
                               const std::vector<unsigned char>* body) {
  http::http_request copy(original.method());
  copy.set_request_uri(original.request_uri());
  if (body) copy.set_body(*body);
  for (const auto& header : original.headers()) copy.headers()[header.first] = header.second;
  return copy;
}

// "Retry-After" in seconds, as the cap allows; -1 when there is none.
int64_t RetryAfterMs(const http::http_response& response) {
  auto it = response.headers().find("Retry-After");
  if (it == response.headers().end()) return -1;
  const std::string& value = it->second;
  if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) return -1;
  if (value.size() > 6) return RCloudDriveBaseAPI::kMaxRetryAfterMs;
  return std::min<int64_t>(std::stoll(value) * 1000, RCloudDriveBaseAPI::kMaxRetryAfterMs);
}

}  // namespace

void RCloudDriveBaseAPI::SetStallLimitMs(int64_t milliseconds) {
  g_stallLimitMs.store(milliseconds > 0 ? milliseconds : 60000);
}

int64_t RCloudDriveBaseAPI::GetStallLimitMs() { return g_stallLimitMs.load(); }

void RCloudDriveBaseAPI::SetExtraTrustedCertificate(const std::string& pem) {
  std::lock_guard<std::mutex> lock(g_certificateMutex);
  g_extraCertificate = pem;
}

std::string RCloudDriveBaseAPI::GetExtraTrustedCertificate() {
  std::lock_guard<std::mutex> lock(g_certificateMutex);
  return g_extraCertificate;
}

void RCloudDriveBaseAPI::TrustExtraCertificate(http::client::http_client_config& config) {
  const std::string certificate = GetExtraTrustedCertificate();
  if (certificate.empty()) return;
  config.set_ssl_context_callback([certificate](boost::asio::ssl::context& context) {
    context.add_certificate_authority(boost::asio::buffer(certificate.data(), certificate.size()));
  });
}

std::u16string RCloudDriveBaseAPI::ExceptionText(const char* message) {
  const std::u16string text = RStringUtils::ToLower(
      RStringUtils::CharsToUTF16(message && *message ? message : "Unknown exception"));
  if (text == u"unknown exception") return RLang::GetInstance().Translate(u"Check connection");
  return text;
}

std::u16string RCloudDriveBaseAPI::ExceptionText(const std::exception* error) {
  return ExceptionText(error ? error->what() : nullptr);
}

bool RCloudDriveBaseAPI::SendRequest(const web::uri& base, http::http_request& request,
                                     http::http_response& response, uint16_t& statusCode,
                                     uint64_t retryLimit, std::u16string* failureText) {
  return SendRequestWithRetry(pHttp->config, base, request, response, statusCode, retryLimit,
                              failureText);
}

bool RCloudDriveBaseAPI::SendRequestWithRetry(http::client::http_client_config& config,
                                              const web::uri& base, http::http_request& request,
                                              http::http_response& response, uint16_t& statusCode,
                                              uint64_t retryLimit, std::u16string* failureText) {
  statusCode = 0;
  try {
    if (!Platform::MayConnectTo(base.host())) return false;
    // The body is kept to be sent again with every attempt.
    std::vector<unsigned char> body;
    const bool hasBody = request.body().is_valid();
    if (hasBody) body = request.extract_vector().get();
    uint64_t failures = 0;
    bool refreshed = false;
    const std::shared_ptr<std::atomic<bool>> release = pReleaseRequested;
    while (true) {
      // This host has no system proxy to switch off; the step keeps its
      // place so that the attempts count as they always have.
      http::client::http_client_config attemptConfig;
      bool proxyDisabled = false;
      {
        RMutexLock lock(mtxCloud);
        if (failures > 0 && !config.proxy().is_disabled()) {
          config.set_proxy(web::web_proxy(web::web_proxy::disabled));
        }
        proxyDisabled = config.proxy().is_disabled();
        attemptConfig = config;
      }
      // Long transfers are not cut by a time-out; a stall ends them below.
      // The library reports progress per chunk read or written, so chunks
      // are small enough that a slow but moving answer reports often.
      attemptConfig.set_timeout(std::chrono::hours(24));
      attemptConfig.set_chunksize(kProgressChunk);
      TrustExtraCertificate(attemptConfig);
      try {
        if (release->load()) throw pplx::task_canceled();
        http::client::http_client client(base, attemptConfig);
        http::http_request attempt = CopyRequest(request, hasBody ? &body : nullptr);
        auto exchange = std::make_shared<Exchange>();
        exchange->lastMove.store(SteadyMs());
        attempt.set_progress_handler(
            [release, exchange](http::message_direction::direction direction,
                                utility::size64_t soFar) {
              exchange->lastMove.store(SteadyMs());
              if (direction == http::message_direction::download && soFar > kMaxAnswerBytes) {
                exchange->tooLarge.store(true);
                exchange->cancel.cancel();
              }
              if (release->load()) exchange->cancel.cancel();
            });
        auto whole =
            client.request(attempt, exchange->cancel.get_token())
                .then([exchange](http::http_response answer) {
                  const utility::size64_t length = answer.headers().content_length();
                  if (length > kMaxAnswerBytes) {
                    exchange->tooLarge.store(true);
                    exchange->cancel.cancel();
                    return pplx::task_from_result(answer);
                  }
                  // Answers are read whole here, so that a stall or an
                  // oversized body counts against this attempt.
                  return answer.content_ready();
                });
        auto finished = whole.then([exchange](pplx::task<http::http_response>) {
          std::lock_guard<std::mutex> lock(exchange->mtx);
          exchange->done = true;
          exchange->cv.notify_all();
        });
        {
          std::unique_lock<std::mutex> lock(exchange->mtx);
          const int64_t stallLimit = g_stallLimitMs.load();
          while (!exchange->done) {
            if (release->load()) exchange->cancel.cancel();
            if (SteadyMs() - exchange->lastMove.load() >= stallLimit) exchange->cancel.cancel();
            exchange->cv.wait_for(lock, std::chrono::milliseconds(50));
          }
        }
        finished.wait();
        if (exchange->tooLarge.load()) {
          // Refused, not retried: the same answer would come again.
          try {
            statusCode = whole.get().status_code();
          } catch (const std::exception&) {
          }
          return false;
        }
        response = whole.get();
        statusCode = response.status_code();
        if (statusCode == http::status_codes::Unauthorized && !refreshed) {
          refreshed = true;
          std::u16string refreshError;
          if (RefreshToken(refreshError)) continue;
          return true;
        }
        if (statusCode == http::status_codes::TooManyRequests ||
            statusCode == http::status_codes::ServiceUnavailable) {
          const int64_t pause = RetryAfterMs(response);
          if (pause >= 0 && !release->load() && failures < retryLimit) {
            ++failures;
            RDevice::Sleep(pause);
            continue;
          }
        }
        return true;
      } catch (const std::exception& error) {
        if (failureText) *failureText = ExceptionText(&error);
        if (!release->load() && failures < retryLimit) {
          ++failures;
          RDevice::Sleep(std::min<int64_t>(2000 * static_cast<int64_t>(failures), 8000));
          continue;
        }
        if (!proxyDisabled) {
          ++failures;
          continue;
        }
        try {
          statusCode = response.status_code();
        } catch (const std::exception&) {
        }
        return false;
      }
    }
  } catch (const std::exception& error) {
    if (failureText) *failureText = ExceptionText(&error);
    return false;
  }
}

int64_t RCloudDriveBaseAPI::RetryAfterPauseMs(const http::http_response& response) {
  return RetryAfterMs(response);
}
