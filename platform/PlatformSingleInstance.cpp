#include "platform/PlatformSingleInstance.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace Platform {

namespace {

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// One connected peer: what has arrived so far, when it last sent something
// and when it must be done.
struct Peer {
  int fd = -1;
  int64_t deadline = 0;
  int64_t lastHeard = 0;
  std::string bytes;
  uint32_t length = 0;
  bool haveLength = false;

  int64_t Expiry() const {
    const int64_t idle = lastHeard + SingleInstance::kIdleLimitMs;
    return idle < deadline ? idle : deadline;
  }
};

// Reads what the peer has sent. Returns false when the peer is finished
// (complete, malformed, or gone); a complete valid path lands in `path`.
bool ReadPeer(Peer& peer, std::string& path) {
  char buffer[1024];
  for (;;) {
    const size_t want = peer.haveLength ? peer.length - peer.bytes.size() : 4 - peer.bytes.size();
    const ssize_t n = recv(peer.fd, buffer, want < sizeof(buffer) ? want : sizeof(buffer), 0);
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (n == 0) return false;  // closed before the message was complete
    peer.lastHeard = NowMs();
    peer.bytes.append(buffer, static_cast<size_t>(n));
    if (!peer.haveLength && peer.bytes.size() == 4) {
      const auto* b = reinterpret_cast<const unsigned char*>(peer.bytes.data());
      peer.length = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                    static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
      if (peer.length == 0 || peer.length > SingleInstance::kMaxPathBytes) return false;
      peer.haveLength = true;
      peer.bytes.clear();
    }
    if (peer.haveLength && peer.bytes.size() == peer.length) {
      if (SingleInstance::IsAcceptablePath(peer.bytes)) path = std::move(peer.bytes);
      return false;
    }
  }
}

}  // namespace

struct SingleInstance::Listener {
  int listenFd = -1;
  int stopFd = -1;
  std::string socketPath;
  std::function<void(const std::string&)> onPath;
  std::thread thread;

  ~Listener() {
    CloseFd(listenFd);
    CloseFd(stopFd);
  }

  // Reads what the peer sent; once it is done, a path it delivered is handed
  // on and acknowledged, and the peer is closed. Whether it is done.
  bool Serve(Peer& peer) {
    std::string path;
    if (ReadPeer(peer, path)) return false;
    if (!path.empty()) {
      if (onPath) onPath(path);
      if (send(peer.fd, &kAcknowledgement, 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
        // A sender that left meanwhile misses nothing: the path is taken.
      }
    }
    CloseFd(peer.fd);
    return true;
  }

  void Run() {
    std::vector<Peer> peers;
    std::vector<pollfd> fds;
    for (;;) {
      const int64_t now = NowMs();
      // Peers past their time limit are dropped before anything else.
      for (auto it = peers.begin(); it != peers.end();) {
        if (now >= it->Expiry()) {
          CloseFd(it->fd);
          it = peers.erase(it);
        } else {
          ++it;
        }
      }
      int timeout = -1;
      for (const Peer& peer : peers) {
        const int64_t left = peer.Expiry() - now;
        if (timeout < 0 || left < timeout) timeout = static_cast<int>(left);
      }
      fds.clear();
      fds.push_back({stopFd, POLLIN, 0});
      fds.push_back({listenFd, POLLIN, 0});
      for (const Peer& peer : peers) fds.push_back({peer.fd, POLLIN, 0});
      const int ready = poll(fds.data(), fds.size(), timeout);
      if (ready < 0 && errno != EINTR) break;
      if (ready <= 0) continue;
      if (fds[0].revents) break;
      // Peers first: the vector may grow below.
      for (size_t i = 2; i < fds.size(); ++i) {
        if (fds[i].revents) Serve(peers[i - 2]);
      }
      for (auto it = peers.begin(); it != peers.end();) {
        it = it->fd < 0 ? peers.erase(it) : it + 1;
      }
      if (fds[1].revents & POLLIN) {
        for (;;) {
          const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
          if (fd < 0) break;
          Peer peer;
          peer.fd = fd;
          peer.lastHeard = NowMs();
          peer.deadline = peer.lastHeard + kReadTimeLimitMs;
          // A sender writes its whole message right after connecting: it
          // is usually complete already.
          if (Serve(peer)) continue;
          if (peers.size() >= kMaxPeers) {
            auto stalest = peers.begin();
            for (auto it = peers.begin(); it != peers.end(); ++it) {
              if (it->lastHeard < stalest->lastHeard) stalest = it;
            }
            CloseFd(stalest->fd);
            peers.erase(stalest);
          }
          peers.push_back(std::move(peer));
        }
      }
    }
    for (Peer& peer : peers) CloseFd(peer.fd);
  }
};

SingleInstance::SingleInstance(std::string folder, std::string name)
    : m_folder(std::move(folder)), m_name(std::move(name)) {}

SingleInstance::~SingleInstance() { Release(); }

std::string SingleInstance::LockPath() const { return m_folder + "/" + m_name + ".lock"; }

std::string SingleInstance::SocketPath() const { return m_folder + "/" + m_name + ".sock"; }

SingleInstance::Role SingleInstance::Acquire() {
  if (m_lockFd >= 0) return Role::First;
  if (m_folder.empty()) return Role::Unavailable;
  const int fd = open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Role::Unavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? Role::Second : Role::Unavailable;
  }
  m_lockFd = fd;
  return Role::First;
}

bool SingleInstance::StartListening(std::function<void(const std::string&)> onPath) {
  if (m_lockFd < 0 || m_listener) return false;
  auto listener = std::make_unique<Listener>();
  listener->socketPath = SocketPath();
  sockaddr_un address;
  if (!FillAddress(listener->socketPath, address)) return false;
  // Holding the lock makes any socket there a leftover of a process that
  // ended without removing it.
  unlink(listener->socketPath.c_str());
  listener->listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener->listenFd < 0) return false;
  if (bind(listener->listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listener->listenFd, 8) != 0) {
    return false;
  }
  listener->stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (listener->stopFd < 0) {
    unlink(listener->socketPath.c_str());
    return false;
  }
  listener->onPath = std::move(onPath);
  Listener* running = listener.get();
  listener->thread = std::thread([running] { running->Run(); });
  m_listener = std::move(listener);
  return true;
}

void SingleInstance::Release() {
  if (m_listener) {
    const uint64_t one = 1;
    if (write(m_listener->stopFd, &one, sizeof(one)) < 0) {
      // An eventfd write fails only when the counter is full: it is set.
    }
    if (m_listener->thread.joinable()) m_listener->thread.join();
    // Removed while the lock is still ours, so it can never be the socket
    // of an instance that started after us.
    unlink(m_listener->socketPath.c_str());
    m_listener.reset();
  }
  CloseFd(m_lockFd);
}

bool SingleInstance::SendPath(const std::string& folder, const std::string& name,
                              const std::string& utf8Path) {
  if (utf8Path.empty() || utf8Path.size() > kMaxPathBytes) return false;
  sockaddr_un address;
  if (!FillAddress(folder + "/" + name + ".sock", address)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A first instance that stopped reading must not keep us waiting.
  timeval limit{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return false;
  }
  const auto length = static_cast<uint32_t>(utf8Path.size());
  std::string message(4, '\0');
  for (int i = 0; i < 4; ++i) message[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  message += utf8Path;
  size_t sent = 0;
  while (sent < message.size()) {
    const ssize_t n = send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  // Sent is not taken: only the first instance's answer says it has the path.
  const int64_t deadline = NowMs() + kAcknowledgementLimitMs;
  char answer = 0;
  ssize_t received = -1;
  for (;;) {
    const int64_t left = deadline - NowMs();
    if (left <= 0) break;
    pollfd entry{fd, POLLIN, 0};
    const int ready = poll(&entry, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    received = recv(fd, &answer, 1, MSG_DONTWAIT);
    if (received < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    break;
  }
  close(fd);
  return received == 1 && answer == kAcknowledgement;
}

bool SingleInstance::IsAcceptablePath(const std::string& bytes) {
  if (bytes.empty() || bytes.size() > kMaxPathBytes || bytes[0] != '/') return false;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    if (c == 0) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t extra = 0;
    uint32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= n) return false;  // cut off inside a sequence
    for (size_t k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace Platform
