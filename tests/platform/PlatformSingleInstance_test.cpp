/*
 * Exercises the lock that makes one holder the first instance, and the Unix socket over which
 * later ones hand it a path. A test acquires the lock, starts listening with a callback that
 * records paths, then sends through SendPath or over a raw connection that can break the protocol.
 * Messages are a four-byte length followed by the path bytes. Listening comes after acquiring, and
 * the socket file lasts until release. The path rules are also checked directly, without a socket.
 */
#include "platform/PlatformSingleInstance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "support/TestEnv.h"

extern char** environ;

namespace {

using Platform::SingleInstance;

// Paths the listener delivered, read from the test's thread.
class Received {
 public:
  // Runs in the listener's callback while the test's thread may be reading, hence the mutex around
  // both accesses.
  void Add(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_paths.push_back(path);
  }
  std::vector<std::string> Get() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_paths;
  }
  // Waits for `path` to arrive (a bound against hangs, not a timing check).
  bool WaitFor(const std::string& path) {
    // Each round searches a copy from Get, so the lock is not held during the search or between
    // rounds and the listener can keep adding.
    return TestEnv::WaitUntil([&] {
      const std::vector<std::string> paths = Get();
      return std::find(paths.begin(), paths.end(), path) != paths.end();
    });
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_paths;
};

// Returns a connected descriptor that the caller must close, or -1 if no one listens at the path.
int ConnectTo(const std::string& socketPath) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address starts zeroed and the last byte is never written, so the path stays
  // NUL-terminated; a longer one would be cut.
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string LengthPrefix(uint32_t length) {
  std::string bytes(4, '\0');
  // Lowest byte first: 5000 is 0x1388 and becomes 88 13 00 00.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  return bytes;
}

// The listener may hang up before everything is sent; that is its right.
void SendRaw(int fd, const std::string& bytes) {
  // Without MSG_NOSIGNAL, writing to a connection the listener has closed would raise SIGPIPE and
  // end the whole test run.
  if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) return;
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  // A new fixture object is built for each test, so every test asks for its own folder and locks
  // do not carry over.
  std::string folder = TestEnv::MakeTempDir("instance");
};

TEST_F(SingleInstanceTest, TheFirstHoldsTheLockUntilItReleasesIt) {
  SingleInstance first(folder, "app");
  ASSERT_EQ(first.Acquire(), SingleInstance::Role::First);
  EXPECT_EQ(first.Acquire(), SingleInstance::Role::First);
  {
    // Both objects live in the same process, so the lock has to conflict between two holders
    // there, not only between processes.
    SingleInstance second(folder, "app");
    EXPECT_EQ(second.Acquire(), SingleInstance::Role::Second);
  }
  first.Release();
  SingleInstance third(folder, "app");
  EXPECT_EQ(third.Acquire(), SingleInstance::Role::First);
  // A lock that cannot be created is reported apart from one that is already held.
  SingleInstance missing(folder + "/no/such/folder", "app");
  EXPECT_EQ(missing.Acquire(), SingleInstance::Role::Unavailable);
}

TEST_F(SingleInstanceTest, AChildThatOutlivesTheProgramHoldsNoLock) {
  auto first = std::make_unique<SingleInstance>(folder, "app");
  ASSERT_EQ(first->Acquire(), SingleInstance::Role::First);
  ASSERT_TRUE(first->StartListening([](const std::string&) {}));
  pid_t child = 0;
  char sleepName[] = "sleep";
  char seconds[] = "30";
  char* argv[] = {sleepName, seconds, nullptr};
  // With no file actions, the child inherits every descriptor not marked close-on-exec. A leaked
  // lock or socket would stay open in it after the first instance is gone, and the next Acquire or
  // StartListening could fail.
  ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
  // Destroyed without calling Release, so the destructor alone has to give up the lock and the
  // socket.
  first.reset();
  SingleInstance next(folder, "app");
  EXPECT_EQ(next.Acquire(), SingleInstance::Role::First);
  EXPECT_TRUE(next.StartListening([](const std::string&) {}));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

TEST_F(SingleInstanceTest, TheLockHolderReplacesAStaleSocket) {
  SingleInstance first(folder, "app");
  // A socket file left by a process that ended without removing it.
  {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, first.SocketPath().c_str(), sizeof(address.sun_path) - 1);
    // bind creates the socket file and close leaves it behind. A later bind to the same path would
    // fail unless the file is removed first.
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    close(fd);
  }
  EXPECT_FALSE(SingleInstance::SendPath(folder, "app", "/stale/reaches/nobody"));
  Received received;
  ASSERT_EQ(first.Acquire(), SingleInstance::Role::First);
  ASSERT_TRUE(first.StartListening([&](const std::string& p) { received.Add(p); }));
  EXPECT_TRUE(SingleInstance::SendPath(folder, "app", "/home/u/map.nodl"));
  EXPECT_TRUE(received.WaitFor("/home/u/map.nodl"));
  first.Release();
  EXPECT_NE(access(first.SocketPath().c_str(), F_OK), 0);  // removed on release
  EXPECT_FALSE(SingleInstance::SendPath(folder, "app", "/home/u/map.nodl"));
}

TEST_F(SingleInstanceTest, HostilePeersDeliverNothingAndDelayNoOther) {
  SingleInstance first(folder, "app");
  ASSERT_EQ(first.Acquire(), SingleInstance::Role::First);
  Received received;
  ASSERT_TRUE(first.StartListening([&](const std::string& p) { received.Add(p); }));

  // A peer that connects and says nothing stays open throughout.
  const int silent = ConnectTo(first.SocketPath());
  ASSERT_GE(silent, 0);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Exactly 5000 bytes, matching its prefix, so the length itself is the only reason to refuse it.
  const std::string tooLong = "/" + std::string(4999, 'a');
  // Where the content is at fault, the prefix matches the bytes sent, so the listener has a
  // complete message to judge. "short data" promises 20 bytes but sends 6 before closing, and
  // "half a length" stops after two of the four prefix bytes. The final "a" of the overlong case
  // is appended separately because, as a hex digit, it would otherwise extend the \xAF escape.
  const std::vector<Case> cases = {
      {"length 0", LengthPrefix(0)},
      {"length 5000", LengthPrefix(5000) + tooLong},
      {"short data", LengthPrefix(20) + "/short"},
      {"half a length", std::string("\x05\x00", 2)},
      {"NUL inside", LengthPrefix(8) + std::string("/a\0b.nodl", 9).substr(0, 8)},
      {"bad UTF-8", LengthPrefix(7) + "/a\xC3\x28.no"},
      {"overlong slash", LengthPrefix(4) + std::string("/\xC0\xAF") + "a"},
      {"relative path", LengthPrefix(8) + "map.nodl"},
  };
  for (const Case& c : cases) {
    const int fd = ConnectTo(first.SocketPath());
    ASSERT_GE(fd, 0) << c.what;
    SendRaw(fd, c.bytes);
    close(fd);
  }
  ASSERT_TRUE(SingleInstance::SendPath(folder, "app", "/home/u/Maps/Plan \xC3\xA9t\xC3\xA9.nodl"));
  ASSERT_TRUE(received.WaitFor("/home/u/Maps/Plan \xC3\xA9t\xC3\xA9.nodl"));
  // The valid path went last, so a count of 1 means none of the malformed messages was delivered
  // by then.
  EXPECT_EQ(received.Get().size(), 1u);
  close(silent);
}

TEST_F(SingleInstanceTest, IdlePeersInEverySlotKeepNoHandOverOut) {
  SingleInstance first(folder, "app");
  ASSERT_EQ(first.Acquire(), SingleInstance::Role::First);
  Received received;
  ASSERT_TRUE(first.StartListening([&](const std::string& p) { received.Add(p); }));
  std::vector<int> idle;
  // Takes up as many connections as the listener allows, all silent, so the hand-over below has to
  // get through with no slot left.
  for (size_t i = 0; i < SingleInstance::kMaxPeers; ++i) {
    idle.push_back(ConnectTo(first.SocketPath()));
    ASSERT_GE(idle.back(), 0);
  }
  EXPECT_TRUE(SingleInstance::SendPath(folder, "app", "/home/u/while busy.nodl"));
  // Read without waiting: SendPath returns true only once the callback has taken the path.
  EXPECT_EQ(received.Get(), std::vector<std::string>{"/home/u/while busy.nodl"});
  // Idle peers are dropped after a while: each one sees its end.
  for (const int fd : idle) {
    pollfd entry{fd, POLLIN, 0};
    // The minute is an upper bound against hangs. The peer's close makes the descriptor readable,
    // and recv then returns 0, the end of the stream, rather than data.
    EXPECT_EQ(poll(&entry, 1, 60000), 1);
    char byte = 0;
    EXPECT_EQ(recv(fd, &byte, 1, 0), 0);
    close(fd);
  }
}

TEST_F(SingleInstanceTest, TheSenderSucceedsOnlyWhenTheFirstTookThePath) {
  {
    // Scoped so that the socket file is gone before the mute socket binds to the same path below.
    SingleInstance first(folder, "app");
    ASSERT_EQ(first.Acquire(), SingleInstance::Role::First);
    Received received;
    ASSERT_TRUE(first.StartListening([&](const std::string& p) { received.Add(p); }));
    EXPECT_FALSE(SingleInstance::SendPath(folder, "app", "relative/map.nodl"));
    EXPECT_TRUE(SingleInstance::SendPath(folder, "app", "/home/u/map.nodl"));
    EXPECT_EQ(received.Get(), std::vector<std::string>{"/home/u/map.nodl"});
  }
  // A socket whose owner takes connections but never reads or answers.
  const int mute = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Has to be the path SendPath connects to for "app"; otherwise the refusal below would only show
  // that nobody was there.
  const std::string socketPath = folder + "/app.sock";
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(bind(mute, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  // The kernel completes connections into the backlog without any accept, so the sender connects
  // but gets no answer. It must give up and report failure.
  ASSERT_EQ(listen(mute, 4), 0);
  EXPECT_FALSE(SingleInstance::SendPath(folder, "app", "/home/u/map.nodl"));
  close(mute);
}

TEST(SingleInstancePathTest, OnlyAbsoluteValidUtf8WithoutNulIsAccepted) {
  struct Case {
    std::string bytes;
    bool accepted;
  };
  // The surrogate bytes encode U+D800, F4 90 80 80 is U+110000, and E0 80 AF is a three-byte form
  // of "/". The last two rows sit on either side of the limit: the slash plus kMaxPathBytes - 1
  // characters is exactly the maximum, and one more is refused.
  const Case cases[] = {
      {"/home/u/a.nodl", true},
      {"/\xE6\x97\xA5\xE6\x9C\xAC.nodl", true},  // CJK
      {"/\xF0\x9F\x98\x80", true},               // outside the BMP
      {"", false},
      {"a.nodl", false},
      {std::string("/a\0b", 4), false},
      {"/\xED\xA0\x80", false},      // a surrogate
      {"/\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"/\xE0\x80\xAF", false},      // overlong
      {"/\xC3", false},              // cut off
      {"/" + std::string(SingleInstance::kMaxPathBytes - 1, 'x'), true},
      {"/" + std::string(SingleInstance::kMaxPathBytes, 'x'), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SingleInstance::IsAcceptablePath(c.bytes), c.accepted) << c.bytes;
  }
}

}  // namespace
