#pragma once
// A web location for the download tests over FakeHttpServer: files by path
// (HEAD gives the length, GET the body, "Range: bytes=a-b" or "bytes=a-"
// gives 206 with Content-Range), redirects by path, answers injected for
// one method and path (used once each, before the files), and paths that
// ignore ranges or say no length. Unknown paths get 404. Any thread.
#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/FakeHttpServer.h"

class FakeFileServer {
 public:
  explicit FakeFileServer(bool tls = false) : server(tls) {
    server.SetHandler([this](const FakeHttpRequest& request) { return Answer(request); });
  }

  std::string Url(const std::string& path) const { return server.BaseUrl() + path; }
  void Put(const std::string& path, std::string bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_files[path] = std::move(bytes);
  }
  void Redirect(const std::string& path, int status, const std::string& location) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_redirects[path] = {status, location};
  }
  // "GET /a.bin" or "HEAD /a.bin".
  void Inject(const std::string& methodAndPath, FakeHttpAnswer answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_injected[methodAndPath].push_back(std::move(answer));
  }
  void IgnoreRanges(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wholeOnly[path] = true;
  }
  void SayNoLength(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_noLength[path] = true;
  }
  // The requests of one method and path (query kept), in order.
  std::vector<FakeHttpRequest> Sent(const std::string& method, const std::string& path) const {
    std::vector<FakeHttpRequest> sent;
    for (const FakeHttpRequest& request : server.Requests()) {
      if (request.method == method && request.target == path) sent.push_back(request);
    }
    return sent;
  }


 private:
  FakeHttpAnswer Answer(const FakeHttpRequest& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string path = request.target.substr(0, request.target.find('?'));
    auto injected = m_injected.find(request.method + " " + path);
    if (injected != m_injected.end() && !injected->second.empty()) {
      FakeHttpAnswer answer = injected->second.front();
      injected->second.pop_front();
      return answer;
    }
    auto redirect = m_redirects.find(path);
    if (redirect != m_redirects.end()) {
      FakeHttpAnswer answer = FakeHttpAnswer::Status(redirect->second.first);
      answer.headers.push_back({"Location", redirect->second.second});
      return answer;
    }
    auto file = m_files.find(path);
    if (file == m_files.end()) return FakeHttpAnswer::Status(404, "missing");
    const std::string& bytes = file->second;
    FakeHttpAnswer answer = FakeHttpAnswer::Status(200, bytes);
    if (m_noLength.count(path)) answer.mode = FakeHttpAnswer::Mode::kNoLength;
    const std::string range = request.Header("range");
    if (range.rfind("bytes=", 0) != 0 || m_wholeOnly.count(path)) return answer;
    const size_t dash = range.find('-');
    const size_t first = std::stoull(range.substr(6, dash - 6));
    size_t last = bytes.empty() ? 0 : bytes.size() - 1;
    if (dash + 1 < range.size()) last = std::min<size_t>(last, std::stoull(range.substr(dash + 1)));
    if (bytes.empty() || first > last) return FakeHttpAnswer::Status(416);
    answer.status = 206;
    answer.body = bytes.substr(first, last - first + 1);
    answer.headers.push_back({"Content-Range", "bytes " + std::to_string(first) + "-" +
                                                   std::to_string(last) + "/" +
                                                   std::to_string(bytes.size())});
    return answer;
  }

  mutable std::mutex m_mutex;
  std::map<std::string, std::string> m_files;
  std::map<std::string, std::pair<int, std::string>> m_redirects;
  std::map<std::string, std::deque<FakeHttpAnswer>> m_injected;
  std::map<std::string, bool> m_wholeOnly;
  std::map<std::string, bool> m_noLength;

 public:
  // Last: it stops (and no handler runs) before the tables go.
  FakeHttpServer server;
};
