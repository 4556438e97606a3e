#pragma once
// One running instance per user: an advisory lock (flock) on "<name>.lock"
// in a private folder decides which process is the first; the first listens
// on a Unix domain socket "<name>.sock" beside it, and a later instance
// hands its document path over through that socket and ends.
//
// Hand-over format: a 4-byte little-endian length, then that many bytes of
// UTF-8. The receiver trusts nothing of it: the length must be 1 to
// kMaxPathBytes, the bytes must arrive within kReadTimeLimitMs and without a
// pause of kIdleLimitMs, and the text must be valid UTF-8 without U+0000
// naming an absolute path; anything else is dropped without a word. A path
// it took is answered with the one byte kAcknowledgement, so the sender
// knows it arrived. Peers are served side by side, so a silent one delays no
// other; when every slot is taken, the peer that has been silent longest
// makes room for a new one, so silent peers can never keep a hand-over out.
//
// Every descriptor is close-on-exec: a child started by the program never
// holds the lock or the socket. The listener runs on a thread of its own and
// calls the path callback there. Failures are return values.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace Platform {

class SingleInstance {
 public:
  enum class Role {
    First,        // the lock is ours
    Second,       // another process holds it
    Unavailable,  // no lock can be had (no folder, no file): run alone
  };

  static constexpr size_t kMaxPathBytes = 4096;
  static constexpr int kReadTimeLimitMs = 2000;
  static constexpr int kIdleLimitMs = 500;
  // Peers served at the same time; a further one takes the slot of the one
  // silent longest.
  static constexpr size_t kMaxPeers = 16;
  static constexpr char kAcknowledgement = 0x06;
  // How long a sender waits for the acknowledgement.
  static constexpr int kAcknowledgementLimitMs = 5000;

  // `folder` holds the lock file and the socket (a private folder such as
  // RuntimeFolder()).
  SingleInstance(std::string folder, std::string name);
  // Release().
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock when it is free. Asking again after First answers First.
  Role Acquire();

  // First instance only: replaces a stale socket, listens, and calls onPath
  // on the listener thread with every valid path that arrives. False when
  // the lock is not ours or the socket cannot be made.
  bool StartListening(std::function<void(const std::string& utf8Path)> onPath);

  // Stops the listener (waiting for its thread), removes the socket and
  // releases the lock. Harmless when nothing is held.
  void Release();

  // Second instance: sends the path to the first and waits for its
  // acknowledgement. False when no first instance listens, the send fails,
  // or the first did not acknowledge the path within the time limit.
  static bool SendPath(const std::string& folder, const std::string& name,
                       const std::string& utf8Path);

  // What the receiver accepts as a path: valid UTF-8, no U+0000, starting
  // with '/', 1 to kMaxPathBytes bytes.
  static bool IsAcceptablePath(const std::string& bytes);

  std::string LockPath() const;
  std::string SocketPath() const;

 private:
  struct Listener;
  std::string m_folder;
  std::string m_name;
  int m_lockFd = -1;
  std::unique_ptr<Listener> m_listener;
};

}  // namespace Platform
