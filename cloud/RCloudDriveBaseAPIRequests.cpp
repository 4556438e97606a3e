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
  std::atomic<bool> stalled{false};
  std::atomic<bool> headed{false};  // the answer's head came
  std::atomic<int> sends{0};  // the request written out, the library's resends included
  int allowedSends = 1;
  pplx::cancellation_token_source cancel;
};

// The library's own sends after the first within one attempt (each an
// attempt of its own), as far as they were let go.
uint64_t ExtraSends(const Exchange& exchange) {
  const int sends = std::min(exchange.sends.load(), exchange.allowedSends);
  return sends > 1 ? static_cast<uint64_t>(sends - 1) : 0;
}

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

// Whether a client made with `kept` serves a request that asks for
// `wanted`: the token (a refresh installs a new one), proxy, redirects and
// transfer settings alike.
bool SameSettings(const http::client::http_client_config& kept,
                  const http::client::http_client_config& wanted) {
  return kept.oauth2() == wanted.oauth2() && kept.proxy().is_disabled() == wanted.proxy().is_disabled() &&
         kept.proxy().is_default() == wanted.proxy().is_default() &&
         kept.proxy().address() == wanted.proxy().address() &&
         kept.max_redirects() == wanted.max_redirects() &&
         kept.https_to_http_redirects() == wanted.https_to_http_redirects() &&
         kept.validate_certificates() == wanted.validate_certificates() &&
         kept.timeout<std::chrono::milliseconds>() == wanted.timeout<std::chrono::milliseconds>() &&
         kept.chunksize() == wanted.chunksize() &&
         kept.credentials().username() == wanted.credentials().username() &&
         kept.request_compressed_response() == wanted.request_compressed_response();
}

// A session asks few hosts; an old client beyond these goes.
constexpr size_t kKeptClients = 8;

}  // namespace

ROAuth2SessionHttp::KeptClient CloudHttp::SharedClient(
    ROAuth2SessionHttp& state, const web::uri& base,
    const http::client::http_client_config& settings, const std::string& certificate) {
  const std::string key = base.to_string();
  std::lock_guard<std::mutex> lock(state.clientsMutex);
  auto& kept = state.clients;
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (it->base != key || it->certificate != certificate) continue;
    if (SameSettings(it->settings, settings)) return *it;
    // Outdated: requests still running keep the old client alive.
    kept.erase(it);
    break;
  }
  if (kept.size() >= kKeptClients) kept.erase(kept.begin());
  kept.push_back({key, certificate, settings,
                  std::make_shared<http::client::http_client>(base, settings),
                  std::make_shared<std::atomic<bool>>(false)});
  return kept.back();
}

void CloudHttp::ForgetClient(ROAuth2SessionHttp& state,
                             const std::shared_ptr<http::client::http_client>& client) {
  std::lock_guard<std::mutex> lock(state.clientsMutex);
  auto& kept = state.clients;
  kept.erase(std::remove_if(kept.begin(), kept.end(),
                            [&](const auto& entry) { return entry.client == client; }),
             kept.end());
}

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
    // The certificate is part of a kept client's settings.
    const std::string certificate = GetExtraTrustedCertificate();
    uint64_t failures = 0;
    bool refreshed = false;
    ROAuth2SessionHttp::KeptClient kept;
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
      // The library sends a request once more by itself when a kept
      // connection turns out closed by the server; such a send counts as an
      // attempt. Only the first attempt goes over kept connections: after a
      // failure or a pause a client of its own connects afresh, where the
      // library never sends again, so the attempts stay as counted.
      const bool onKeptClient = failures == 0 && retryLimit > 0;
      auto exchange = std::make_shared<Exchange>();
      exchange->allowedSends = static_cast<int>(
          std::clamp<int64_t>(static_cast<int64_t>(retryLimit) + 1 - static_cast<int64_t>(failures), 1,
                              1000));
      try {
        if (release->load()) throw pplx::task_canceled();
        std::shared_ptr<http::client::http_client> client;
        if (onKeptClient) {
          kept = CloudHttp::SharedClient(*pHttp, base, attemptConfig, certificate);
          client = kept.client;
        } else {
          client = std::make_shared<http::client::http_client>(base, attemptConfig);
        }
        http::http_request attempt = CopyRequest(request, hasBody ? &body : nullptr);
        exchange->lastMove.store(SteadyMs());
        attempt.set_progress_handler(
            [release, exchange, hasBody](http::message_direction::direction direction,
                                         utility::size64_t soFar) {
              exchange->lastMove.store(SteadyMs());
              // Every send reports 0 uploaded once: before its body, or once
              // a request without one is out. A body beyond the attempts
              // left is not sent.
              if (direction == http::message_direction::upload && soFar == 0 &&
                  exchange->sends.fetch_add(1) + 1 > exchange->allowedSends && hasBody) {
                exchange->cancel.cancel();
              }
              if (direction == http::message_direction::download && soFar > kMaxAnswerBytes) {
                exchange->tooLarge.store(true);
                exchange->cancel.cancel();
              }
              if (release->load()) exchange->cancel.cancel();
            });
        auto whole =
            client->request(attempt, exchange->cancel.get_token())
                .then([exchange](http::http_response answer) {
                  exchange->headed.store(true);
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
            if (SteadyMs() - exchange->lastMove.load() >= stallLimit) {
              exchange->stalled.store(true);
              exchange->cancel.cancel();
            }
            exchange->cv.wait_for(lock, std::chrono::milliseconds(50));
          }
        }
        finished.wait();
        failures += ExtraSends(*exchange);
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
        if (onKeptClient) kept.answered->store(true);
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
        // The kept connections may all be gone with the one that failed.
        if (onKeptClient && kept.client) CloudHttp::ForgetClient(*pHttp, kept.client);
        // A kept connection the server closed while idle fails when next
        // written to, before any answer, and the library sends again only
        // when the failure comes as the answer is awaited. Such a failure
        // says nothing of the service: the next attempt follows at once.
        if (onKeptClient && kept.answered && kept.answered->load() && !exchange->headed.load() &&
            !exchange->stalled.load() && exchange->sends.load() <= 1 && !release->load() &&
            failures < retryLimit) {
          ++failures;
          continue;
        }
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
