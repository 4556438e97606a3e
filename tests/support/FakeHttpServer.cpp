/*
 * Runs a small HTTP or HTTPS server on the loopback address that answers requests as a test has
 * arranged and records what it received. The constructor binds a port and starts an accept thread,
 * which gives each connection its own thread running Serve. Serve parses a request, passes it to
 * NextAnswer, which records it and picks the answer, then writes that answer or misbehaves as its
 * mode says. m_mutex guards the script, the records and the stop and release flags, and m_changed
 * wakes waiters when one of them changes. The destructor stops the threads before it releases what
 * they use.
 */
#include "support/FakeHttpServer.h"

#include <pthread.h>
#include <csignal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <chrono>
#include <cstring>

#include "support/TestEnv.h"

// Owns the socket and the optional TLS session, so it must be shared by pointer and not copied: a
// copy would free both twice. A set ssl sends reads and writes through TLS, a null one straight to
// the socket.
struct FakeHttpServer::Connection {
  int fd = -1;
  SSL* ssl = nullptr;
  ~Connection() {
    if (ssl) SSL_free(ssl);
    if (fd >= 0) close(fd);
  }
  // Bytes read into `out`; 0 at the end or on a failure.
  ssize_t Read(char* out, size_t size) {
    if (ssl) {
      const int n = SSL_read(ssl, out, static_cast<int>(size));
      return n > 0 ? n : 0;
    }
    ssize_t n;
    while ((n = recv(fd, out, size, 0)) < 0 && errno == EINTR) {
    }
    return n > 0 ? n : 0;
  }
  bool Write(const char* data, size_t size) {
    // One call may take only part of the data, so the loop advances until nothing is left. An
    // empty text succeeds without touching the socket.
    while (size > 0) {
      ssize_t n;
      if (ssl) {
        n = SSL_write(ssl, data, static_cast<int>(size));
      } else {
        while ((n = send(fd, data, size, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
        }
      }
      if (n <= 0) return false;
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
  bool Write(const std::string& text) { return Write(text.data(), text.size()); }
};

namespace {

std::string Lower(std::string text) {
  // The cast to unsigned char matters: tolower has undefined behaviour for negative values other
  // than EOF.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Needs two hex digits after the percent sign; otherwise the sign is kept as it is. "%41b"
    // becomes "Ab", while "%4" and "%zz" stay unchanged. A plus sign is not turned into a space.
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 302: return "Found";
    case 308: return "Permanent Redirect";
    case 403: return "Forbidden";
    case 410: return "Gone";
    case 401: return "Unauthorized";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // An unlisted code still gives a well-formed status line, such as "HTTP/1.1 418 Status".
    default: return "Status";
  }
}

// The space after each method is part of the match. The longest entry has 7 bytes, so the 8 bytes
// that Serve peeks are enough for every one of them.
bool LooksLikePlainHttp(const char* bytes, size_t size) {
  for (const char* method : {"GET ", "POST ", "PUT ", "HEAD ", "PATCH ", "DELETE "}) {
    const size_t length = strlen(method);
    if (size >= length && memcmp(bytes, method, length) == 0) return true;
  }
  return false;
}

}  // namespace

FakeHttpServer::FakeHttpServer(bool tls) : m_tls(tls) {
  // Each early return leaves the accept thread unstarted, and the destructor copes with that
  // through its joinable check.
  if (pipe(m_stopPipe) != 0) return;
  if (tls && !MakeCertificate()) return;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, and getsockname below reads back which one it
  // chose. Servers running side by side therefore don't collide.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return;
  }
  m_port = ntohs(address.sin_port);
  m_listenFd = fd;
  // Started last, because the thread uses the listening socket, the stop pipe and the TLS context
  // as soon as it runs.
  m_acceptThread = std::thread([this]() { AcceptLoop(); });
}

FakeHttpServer::~FakeHttpServer() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    // Shutting the sockets down wakes threads blocked in a read or write. The descriptors stay
    // open here, so their numbers can't be reused while a thread still holds them.
    for (auto& connection : m_live) shutdown(connection->fd, SHUT_RDWR);
  }
  m_changed.notify_all();
  // The accept thread polls without a timeout, so it takes a byte in the pipe to wake it.
  if (m_stopPipe[1] >= 0) (void)!write(m_stopPipe[1], "x", 1);
  if (m_acceptThread.joinable()) m_acceptThread.join();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Taken only after the accept thread has ended, so no thread can be added later. The joins run
    // without the lock because the serving threads need it to finish.
    threads.swap(m_threads);
  }
  for (auto& thread : threads) thread.join();
  if (m_listenFd >= 0) close(m_listenFd);
  for (int fd : m_stopPipe) {
    if (fd >= 0) close(fd);
  }
  // Connections still in m_live may hold TLS sessions, but each session keeps its own reference to
  // the context, so this order is fine.
  if (m_sslContext) SSL_CTX_free(static_cast<SSL_CTX*>(m_sslContext));
}

std::string FakeHttpServer::BaseUrl() const {
  return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

void FakeHttpServer::Script(std::vector<FakeHttpAnswer> answers) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Replaces whatever was still queued. m_lastAnswer is left alone, so an empty script keeps
  // repeating the previous answer.
  m_script.assign(answers.begin(), answers.end());
}

void FakeHttpServer::SetHandler(Handler handler) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_handler = std::move(handler);
}

void FakeHttpServer::SetRecordedBodyLimit(size_t bytes) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_recordedBodyLimit = bytes;
}

std::vector<FakeHttpRequest> FakeHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

size_t FakeHttpServer::RequestCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests.size();
}

bool FakeHttpServer::WaitForRequests(size_t count) const {
  std::unique_lock<std::mutex> lock(m_mutex);
  // Counts all requests recorded so far, not just those since the call. Returns false if the count
  // isn't reached within the limit.
  return m_changed.wait_for(lock, TestEnv::kWaitLimit,
                            [&]() { return m_requests.size() >= count; });
}

void FakeHttpServer::ReleaseHeld() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The flag stays set after the waiters wake, so a later kHold answer goes out without waiting.
    m_released = true;
  }
  m_changed.notify_all();
}

FakeHttpAnswer FakeHttpServer::NextAnswer(FakeHttpRequest& request) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // Only the record is shortened: with a limit of 1024, a 5000-byte body is stored as its first
  // 1024 bytes, while the handler still gets all 5000. Copying field by field avoids duplicating
  // the large body first.
  if (request.body.size() > m_recordedBodyLimit) {
    FakeHttpRequest recorded;
    recorded.method = request.method;
    recorded.target = request.target;
    recorded.rawTarget = request.rawTarget;
    recorded.headers = request.headers;
    recorded.body = request.body.substr(0, m_recordedBodyLimit);
    m_requests.push_back(std::move(recorded));
  } else {
    m_requests.push_back(request);
  }
  m_changed.notify_all();
  if (m_handler) {
    // The handler is copied and run without the lock, so it can call Requests or Script without
    // deadlocking, and a slow one doesn't hold up other connections. A handler takes precedence
    // over the script.
    Handler handler = m_handler;
    lock.unlock();
    return handler(request);
  }
  if (!m_script.empty()) {
    // The last scripted answer repeats once the queue is empty: a script of 503, 200 gives 503,
    // 200, 200 and so on.
    m_lastAnswer = m_script.front();
    m_script.pop_front();
  }
  return m_lastAnswer;
}

void FakeHttpServer::AcceptLoop() {
  while (true) {
    pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // An answer's head and body go out as two writes: without this the
    // body would wait for the client's delayed acknowledgement.
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ++m_connections;
    auto connection = std::make_shared<Connection>();
    connection->fd = fd;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The check and the registration share one lock with the destructor. Either the destructor
    // finds this connection in m_live and shuts it down, or the stop is seen here and the
    // connection closes as its last pointer goes.
    if (m_stopping) return;
    m_live.push_back(connection);
    m_threads.emplace_back([this, connection]() { Serve(connection); });
  }
}

void FakeHttpServer::Serve(std::shared_ptr<Connection> c) {
  // A peer that closed makes SSL_write raise SIGPIPE in this thread:
  // blocked, the write fails with EPIPE instead.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  auto stopping = [this]() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopping;
  };
  if (m_tls) {
    char peek[8];
    // Peeking leaves the bytes in the socket, so the handshake below still reads them from the
    // start.
    const ssize_t n = recv(c->fd, peek, sizeof peek, MSG_PEEK);
    if (n > 0 && LooksLikePlainHttp(peek, static_cast<size_t>(n))) m_sawPlain = true;
    c->ssl = SSL_new(static_cast<SSL_CTX*>(m_sslContext));
    SSL_set_fd(c->ssl, c->fd);
    if (SSL_accept(c->ssl) != 1) return;
  }
  // Lives across requests: bytes read beyond one request are kept as the start of the next.
  std::string buffer;
  char chunk[65536];
  while (!stopping()) {
    size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = c->Read(chunk, sizeof chunk);
      if (n <= 0) return;
      buffer.append(chunk, static_cast<size_t>(n));
    }
    FakeHttpRequest request;
    const std::string head = buffer.substr(0, end);
    buffer.erase(0, end + 4);
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t space1 = requestLine.find(' ');
    // Searching from the end keeps spaces inside the target: "GET /a b HTTP/1.1" gives "/a b".
    // With fewer than two spaces the line is refused.
    const size_t space2 = requestLine.rfind(' ');
    if (space1 == std::string::npos || space2 <= space1) return;
    request.method = requestLine.substr(0, space1);
    request.rawTarget = requestLine.substr(space1 + 1, space2 - space1 - 1);
    request.target = PercentDecoded(request.rawTarget);
    while (lineEnd != std::string::npos) {
      const size_t start = lineEnd + 2;
      lineEnd = head.find("\r\n", start);
      const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string value = line.substr(colon + 1);
      // Strips leading spaces only. For a blank value the search finds nothing and the erase
      // clears the string.
      value.erase(0, value.find_first_not_of(' '));
      // Names are stored in lower case, so lookups must use lower case too. A repeated header
      // keeps its last value.
      request.headers[Lower(line.substr(0, colon))] = value;
    }
    const size_t bodyLength = request.headers.count("content-length")
                                  ? std::stoull(request.headers["content-length"])
                                  : 0;
    // A large body is read straight into its place, not copied after.
    size_t got = std::min(buffer.size(), bodyLength);
    request.body.resize(bodyLength);
    buffer.copy(request.body.data(), got);
    buffer.erase(0, got);
    while (got < bodyLength) {
      const ssize_t n = c->Read(request.body.data() + got, bodyLength - got);
      if (n <= 0) return;
      got += static_cast<size_t>(n);
    }

    const FakeHttpAnswer answer = NextAnswer(request);
    using Mode = FakeHttpAnswer::Mode;
    if (answer.mode == Mode::kSilent) {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_changed.wait(lock, [this]() { return m_stopping; });
      return;
    }
    if (answer.mode == Mode::kReset) {
      // Lingering with a zero timeout makes close send a reset instead of an orderly end. The
      // fields are cleared afterwards so that the Connection destructor doesn't release them
      // again.
      linger hard{1, 0};
      setsockopt(c->fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      if (c->ssl) {
        SSL_free(c->ssl);
        c->ssl = nullptr;
      }
      close(c->fd);
      c->fd = -1;
      return;
    }
    if (answer.mode == Mode::kHold) {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_changed.wait(lock, [this]() { return m_released || m_stopping; });
      if (m_stopping) return;
    }
    const bool noLength = answer.mode == Mode::kNoLength;
    std::string headText = "HTTP/1.1 " + std::to_string(answer.status) + " " +
                           Reason(answer.status) + "\r\n";
    // Without a length, the client can only tell the end of the body by the connection closing, so
    // these answers end in a shutdown.
    headText += noLength ? std::string("Connection: close\r\n")
                         : "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    for (const auto& [name, value] : answer.headers) headText += name + ": " + value + "\r\n";
    headText += "\r\n";
    if (!c->Write(headText)) return;
    // A HEAD answer carries the length the body would have, but no body. The connection then
    // serves the next request unless no length was sent.
    if (request.method == "HEAD") {
      if (noLength) {
        shutdown(c->fd, SHUT_RDWR);
        return;
      }
      continue;
    }
    if (noLength) {
      c->Write(answer.body);
      shutdown(c->fd, SHUT_RDWR);
      return;
    }
    if (answer.mode == Mode::kCloseAfter) {
      // The head has already promised the full length. With a 100-byte body and closeAfterBytes of
      // 40, the client gets 40 bytes and then the end of the stream.
      c->Write(answer.body.data(), std::min(answer.closeAfterBytes, answer.body.size()));
      // The connection stays listed until the server ends: close it now.
      shutdown(c->fd, SHUT_RDWR);
      return;
    }
    if (answer.mode == Mode::kTrickle) {
      // A 10-byte body with a trickleChunk of 4 goes out as 4, 4 and 2 bytes. The chunk must be
      // above zero for the loop to advance.
      for (size_t sent = 0; sent < answer.body.size(); sent += answer.trickleChunk) {
        const size_t size = std::min(answer.trickleChunk, answer.body.size() - sent);
        if (!c->Write(answer.body.data() + sent, size)) return;
        std::unique_lock<std::mutex> lock(m_mutex);
        // Serves as the delay between pieces, yet ends at once when the server stops. Other
        // notifications only recheck the condition and don't shorten the delay.
        if (m_changed.wait_for(lock, std::chrono::milliseconds(answer.trickleDelayMs),
                               [this]() { return m_stopping; })) {
          return;
        }
      }
      continue;
    }
    if (!c->Write(answer.body)) return;
    if (answer.mode == Mode::kThenClose) {
      shutdown(c->fd, SHUT_RDWR);
      return;
    }
  }
}

bool FakeHttpServer::MakeCertificate() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (!key) return false;
  X509* certificate = X509_new();
  // Versions count from zero, so 2 means X.509 v3, which the extensions below require.
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), static_cast<long>(time(nullptr) & 0x7fffffff));
  // Starts an hour in the past to tolerate clock differences, and ends a day from now.
  X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
  X509_set_pubkey(certificate, key);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer and subject are the same, and the certificate is signed with its own key, so it is
  // self-signed.
  X509_set_issuer_name(certificate, name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  // Clients check an IP address against the subject alternative name. CA:TRUE lets the certificate
  // act as its own trust anchor when a client loads the PEM.
  for (auto [nid, value] : {std::pair<int, const char*>{NID_subject_alt_name, "IP:127.0.0.1"},
                            {NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
  }
  bool ok = X509_sign(certificate, key, EVP_sha256()) > 0;
  BIO* pem = BIO_new(BIO_s_mem());
  ok = ok && PEM_write_bio_X509(pem, certificate) == 1;
  char* data = nullptr;
  const long size = BIO_get_mem_data(pem, &data);
  // The data pointer refers to memory inside the BIO, so the text must be copied before BIO_free.
  if (ok && size > 0) m_certificatePem.assign(data, static_cast<size_t>(size));
  BIO_free(pem);
  SSL_CTX* ssl = SSL_CTX_new(TLS_server_method());
  ok = ok && ssl && SSL_CTX_use_certificate(ssl, certificate) == 1 &&
       SSL_CTX_use_PrivateKey(ssl, key) == 1;
  // The TLS context holds its own references to the certificate and key, so the local ones are
  // released on success and failure alike.
  X509_free(certificate);
  EVP_PKEY_free(key);
  if (!ok) {
    if (ssl) SSL_CTX_free(ssl);
    return false;
  }
  m_sslContext = ssl;
  return true;
}
