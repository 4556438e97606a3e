/*
 * Checks that a TCP port answers by resolving the host and trying its addresses in turn until one
 * connects. A process-wide atomic flag, consulted through MayConnectTo ahead of the name lookup,
 * can confine this to 127.0.0.1.
 */
#include "platform/PlatformNet.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>

namespace Platform {
namespace {
std::atomic<bool> g_loopbackOnly{false};

struct AddrInfoFree {
  void operator()(addrinfo* info) const { freeaddrinfo(info); }
};

bool ConnectOne(const addrinfo& address, int timeoutMs) {
  // Non-blocking, so that connect returns at once and poll can bound the wait.
  int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                  address.ai_protocol);
  if (fd < 0) return false;
  bool ok = false;
  if (connect(fd, address.ai_addr, address.ai_addrlen) == 0) {
    ok = true;
  } else if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int ready;
    while ((ready = poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    int error = 0;
    socklen_t length = sizeof error;
    // poll also reports a refused connection as ready; SO_ERROR tells the two apart.
    ok = ready == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }
  close(fd);
  return ok;
}
}  // namespace

bool CanConnect(const std::string& host, uint16_t port, int timeoutMs) {
  if (host.empty() || port == 0 || !MayConnectTo(host)) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  // Frees the whole list on either return below.
  std::unique_ptr<addrinfo, AddrInfoFree> list(found);
  for (const addrinfo* a = found; a; a = a->ai_next) {
    if (ConnectOne(*a, timeoutMs)) return true;
  }
  return false;
}
void SetLoopbackOnly(bool on) { g_loopbackOnly.store(on); }

bool IsLoopbackOnly() { return g_loopbackOnly.load(); }

bool MayConnectTo(const std::string& host) {
  // The text is compared, not the address, so "localhost" and "::1" are refused in loopback-only
  // mode.
  return host == "127.0.0.1" || !g_loopbackOnly.load();
}
}  // namespace Platform
