#pragma once
// An HTTP/1.1 server on 127.0.0.1 (port 0, keep-alive) for the HTTP client
// tests: it records every request (method, decoded target, headers, body)
// and answers from a script or a handler. An answer can also misbehave:
// stay silent, reset the connection, close after some body bytes, trickle
// its body, or wait until the test releases it. With TLS it makes a fresh
// self-signed certificate for 127.0.0.1 at start (OpenSSL's API), which a
// client trusts only when given CertificatePem().
//
// One thread accepts, one thread serves each connection; every member may
// be called from any thread. The destructor ends every connection and
// joins the threads.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct FakeHttpRequest {
  std::string method;
  std::string target;  // percent-decoded
  std::string rawTarget;  // as sent
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;
  std::string Header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
  }
};

struct FakeHttpAnswer {
  enum class Mode {
    kNormal,      // the answer, whole
    kSilent,      // reads the request, answers nothing, keeps the connection
    kReset,       // resets the connection instead of answering
    kCloseAfter,  // announces the whole body, sends closeAfterBytes of it, closes
    kTrickle,     // sends the body trickleChunk bytes every trickleDelayMs
    kHold,        // waits for ReleaseHeld, then answers normally
    kNoLength,    // says no Content-Length: sends the body and closes
    kThenClose,   // the answer, whole, then the connection closed unannounced
                  // (as a server ends a kept-alive connection it found idle)
  };
  // A HEAD request gets the headers of this answer (Content-Length the
  // body's size) and no body.
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  Mode mode = Mode::kNormal;
  size_t closeAfterBytes = 0;
  size_t trickleChunk = 1;
  int trickleDelayMs = 0;

  static FakeHttpAnswer Status(int status, std::string body = {}) {
    FakeHttpAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
  }
  static FakeHttpAnswer Behaviour(Mode mode) {
    FakeHttpAnswer answer;
    answer.mode = mode;
    return answer;
  }
};

class FakeHttpServer {
 public:
  explicit FakeHttpServer(bool tls = false);
  ~FakeHttpServer();
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  bool IsListening() const { return m_listenFd >= 0; }
  uint16_t Port() const { return m_port; }
  // "http://127.0.0.1:<port>" or "https://...", no trailing '/'.
  std::string BaseUrl() const;
  // The certificate in PEM ("" without TLS).
  const std::string& CertificatePem() const { return m_certificatePem; }

  // Answers in this order; once used up, the last one repeats (200 and no
  // body when none was scripted). A handler, when set, answers instead; it
  // may take the request's body (the recorded copy is made before).
  void Script(std::vector<FakeHttpAnswer> answers);
  using Handler = std::function<FakeHttpAnswer(FakeHttpRequest&)>;
  void SetHandler(Handler handler);

  // Recorded bodies keep at most this many bytes (handlers see them whole),
  // so that a test sending large files does not copy them with every look.
  void SetRecordedBodyLimit(size_t bytes);
  std::vector<FakeHttpRequest> Requests() const;
  size_t RequestCount() const;
  // Connections accepted (plain or TLS, before any handshake).
  size_t ConnectionCount() const { return m_connections.load(); }
  // Whether a TLS port was sent bytes that read as a plain HTTP request.
  bool SawPlainHttp() const { return m_sawPlain.load(); }
  // Waits (bounded by the tests' wait limit) until this many requests came.
  bool WaitForRequests(size_t count) const;
  // Lets every held answer go (and those held later).
  void ReleaseHeld();

 private:
  struct Connection;
  void AcceptLoop();
  void Serve(std::shared_ptr<Connection> connection);
  FakeHttpAnswer NextAnswer(FakeHttpRequest& request);
  bool MakeCertificate();

  int m_listenFd = -1;
  int m_stopPipe[2] = {-1, -1};
  uint16_t m_port = 0;
  bool m_tls = false;
  void* m_sslContext = nullptr;  // SSL_CTX
  std::string m_certificatePem;
  std::thread m_acceptThread;

  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::vector<FakeHttpRequest> m_requests;
  std::deque<FakeHttpAnswer> m_script;
  FakeHttpAnswer m_lastAnswer;
  Handler m_handler;
  bool m_released = false;
  size_t m_recordedBodyLimit = static_cast<size_t>(-1);
  bool m_stopping = false;
  std::vector<std::thread> m_threads;
  std::vector<std::shared_ptr<Connection>> m_live;
  std::atomic<size_t> m_connections{0};
  std::atomic<bool> m_sawPlain{false};
};
