#include "app/RUpdateOffer.h"

#include <cpprest/containerstream.h>
#include <cpprest/http_client.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"
#include "foundation/RWeb.h"
#include "gui/core/RInput.h"

namespace {

// The version text lies on the maker's web site, beside the home page.
std::u16string DefaultAddress() { return std::u16string(RWeb::kHomePage) + u"tarlen/version.txt"; }
constexpr int64_t kDefaultTimeoutMs = 20000;
constexpr size_t kMaxVersionLength = 32;
// Read no more of an answer than could still hold a version and its line
// end; anything longer is refused without being read whole.
constexpr size_t kReadLimit = 64;

std::mutex g_configMutex;
std::u16string g_address = DefaultAddress();
std::atomic<int64_t> g_timeoutMs{kDefaultTimeoutMs};

std::mutex g_runningMutex;
std::condition_variable g_runningChanged;
int g_running = 0;

std::string TrimEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                           text.back() == '\t')) {
    text.pop_back();
  }
  return text;
}

// The version text, or empty when there is no acceptable answer.
std::string Query(const std::u16string& address, int64_t timeoutMs) {
  namespace http = web::http;
  try {
    http::client::http_client_config config;
    config.set_timeout(std::chrono::milliseconds(timeoutMs));
    http::client::http_client client(RStringUtils::ToUTF8(address), config);
    http::http_response response = client.request(http::methods::GET).get();
    if (response.status_code() != http::status_codes::OK) return {};
    // Reads come in parts as they arrive; stop at the end or past the
    // limit. The buffer's string may hold room beyond what was read.
    concurrency::streams::container_buffer<std::string> buffer;
    concurrency::streams::istream body = response.body();
    size_t total = 0;
    while (total <= kReadLimit) {
      const size_t got = body.read(buffer, kReadLimit + 1 - total).get();
      if (got == 0) break;
      total += got;
    }
    if (total > kReadLimit) return {};
    const std::string text = TrimEnd(buffer.collection().substr(0, total));
    return RUpdateOffer::IsVersionText(text) ? text : std::string();
  } catch (...) {
    // The HTTP library reports connection failures, time-outs and bad
    // addresses by exceptions: each is simply no answer.
    return {};
  }
}

void RunQuery(RInput* receiver, std::u16string address, int64_t timeoutMs) {
  const std::string version = Query(address, timeoutMs);
  if (version.empty()) {
    RInput::PostMessageId(receiver, RUpdateOffer::kNoAnswerId);
  } else {
    RInput::PostMessageStr(receiver, RUpdateOffer::kNewestVersionId,
                           RStringUtils::ToUTF16(version));
  }
  std::lock_guard<std::mutex> lock(g_runningMutex);
  --g_running;
  g_runningChanged.notify_all();
}

}  // namespace

void RUpdateOffer::SetAddress(const std::u16string& address) {
  std::lock_guard<std::mutex> lock(g_configMutex);
  g_address = address.empty() ? DefaultAddress() : address;
}

std::u16string RUpdateOffer::GetAddress() {
  std::lock_guard<std::mutex> lock(g_configMutex);
  return g_address;
}

void RUpdateOffer::SetTimeoutMs(int64_t ms) { g_timeoutMs.store(ms > 0 ? ms : kDefaultTimeoutMs); }

bool RUpdateOffer::IsVersionText(const std::string& text) {
  if (text.empty() || text.size() > kMaxVersionLength) return false;
  if (text.front() == '.' || text.back() == '.') return false;
  char previous = 0;
  for (const char c : text) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit && c != '.') return false;
    if (c == '.' && previous == '.') return false;
    previous = c;
  }
  return true;
}

bool RUpdateOffer::StartQuery(RInput* receiver) {
  {
    std::lock_guard<std::mutex> lock(g_runningMutex);
    ++g_running;
  }
  try {
    std::thread(&RunQuery, receiver, GetAddress(), g_timeoutMs.load()).detach();
  } catch (...) {
    std::lock_guard<std::mutex> lock(g_runningMutex);
    --g_running;
    g_runningChanged.notify_all();
    return false;
  }
  return true;
}

void RUpdateOffer::WaitForQueries() {
  std::unique_lock<std::mutex> lock(g_runningMutex);
  g_runningChanged.wait(lock, [] { return g_running == 0; });
}
