#pragma once
// The cloud tests' world without the toolkit: receiver hooks that record
// what the clients post (receivers are plain tokens here) and report the
// application as started, a fresh service name per client so that every
// test has its own service folder, and small file helpers.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"
#include "support/CloudTestService.h"
#include "support/ScopedTimeZone.h"
#include "support/TestEnv.h"

namespace CloudTest {

struct Post {
  RInput* target;
  int32_t id;
  std::u16string text;
  std::u16string text2 = {};
  int64_t first = 0;
  int64_t second = 0;
};

inline std::mutex& PostMutex() {
  static std::mutex mutex;
  return mutex;
}
inline std::vector<Post>& Posts() {
  static std::vector<Post> posts;
  return posts;
}
inline std::atomic<bool>& Started() {
  static std::atomic<bool> started{true};
  return started;
}

// The recording hooks; `extend` may answer more of the table.
inline void InstallHooks(void (*extend)(RReceiverHooks::Table&) = nullptr) {
  RReceiverHooks::Table table;
  table.isAppStarted = []() { return Started().load(); };
  table.postMessageId = [](RInput* target, int32_t id) {
    std::lock_guard<std::mutex> lock(PostMutex());
    Posts().push_back({target, id, u""});
  };
  table.postMessageStr = [](RInput* target, int32_t id, const std::u16string& text) {
    std::lock_guard<std::mutex> lock(PostMutex());
    Posts().push_back({target, id, text});
  };
  table.postMessageStrStr = [](RInput* target, int32_t id, const std::u16string& text,
                              const std::u16string& text2) {
    std::lock_guard<std::mutex> lock(PostMutex());
    Posts().push_back({target, id, text, text2});
  };
  table.postMessageInt64Pair = [](RInput* target, int32_t id, int64_t a, int64_t b) {
    std::lock_guard<std::mutex> lock(PostMutex());
    Posts().push_back({target, id, u"", u"", a, b});
  };
  if (extend) extend(table);
  RReceiverHooks::Install(table);
  Started() = true;
  std::lock_guard<std::mutex> lock(PostMutex());
  Posts().clear();
}

inline std::vector<Post> TakePosts() {
  std::lock_guard<std::mutex> lock(PostMutex());
  std::vector<Post> posts;
  posts.swap(Posts());
  return posts;
}

// Pauses asked of RDevice::Sleep, recorded instead of slept
// (RDevice::SetSleepFunction(&CloudTest::RecordSleep)).
inline std::mutex& SleepMutex() {
  static std::mutex mutex;
  return mutex;
}
inline std::vector<int64_t>& SleepList() {
  static std::vector<int64_t> sleeps;
  return sleeps;
}
inline void RecordSleep(int64_t ms) {
  std::lock_guard<std::mutex> lock(SleepMutex());
  SleepList().push_back(ms);
}
inline std::vector<int64_t> TakeSleeps() {
  std::lock_guard<std::mutex> lock(SleepMutex());
  std::vector<int64_t> sleeps;
  sleeps.swap(SleepList());
  return sleeps;
}

// A receiver token: never dereferenced by the recording hooks.
inline RInput* Receiver(int n) {
  static char tokens[8];
  return reinterpret_cast<RInput*>(&tokens[n]);
}

inline std::u16string UniqueServiceName() {
  static std::atomic<int> counter{0};
  return u"Drive" + RStringUtils::Int64ToString(++counter);
}

inline void WriteFile(const std::u16string& path, const std::string& bytes) {
  RFile::CreateFolderTree(RFile::GetFolderPath(path));
  TestEnv::WriteBytes(RStringUtils::ToUTF8(path), bytes);
}

inline std::string ReadFile(const std::u16string& path) {
  return TestEnv::ReadBytes(RStringUtils::ToUTF8(path));
}

// The posts as (id, text) pairs, to compare with a table.
inline std::vector<std::pair<int32_t, std::u16string>> Ids(const std::vector<Post>& posts) {
  std::vector<std::pair<int32_t, std::u16string>> out;
  for (const auto& post : posts) out.push_back({post.id, post.text});
  return out;
}

// Waits (bounded) until the hooks recorded at least one post; returns them.
inline std::vector<Post> WaitForPosts() {
  std::vector<Post> posts;
  TestEnv::WaitUntil([&]() {
    auto more = TakePosts();
    posts.insert(posts.end(), more.begin(), more.end());
    return !posts.empty();
  });
  return posts;
}

// A saved session whose token was taken with the given lifetime.
inline bool GiveOldToken(ROAuth2Session& client, int64_t expiresIn) {
  ROAuth2Settings settings = client.GetOAuth2Settings();
  settings.accessToken = u"old-access";
  settings.refreshToken = u"old-refresh";
  settings.expiresIn = expiresIn;
  client.SetOAuth2Settings(settings);
  return client.SaveSession();
}

// A loopback port no one listens on (for a listener, or a closed probe).
inline uint16_t FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

}  // namespace CloudTest

// A client with its own service folder (created unless told not to).
class TestClient : public CloudTestService {
 public:
  explicit TestClient(bool makeFolder = true, std::u16string name = CloudTest::UniqueServiceName())
      : CloudTestService(MakeFolder(name, makeFolder)) {}
  // As a sign-in or refresh does while it runs.
  void SetBusy(bool busy) { bBusy.store(busy); }

 private:
  static const std::u16string& MakeFolder(const std::u16string& name, bool make) {
    if (make) RFile::CreateFolderTree(RFile::GetAppDataFolder() + u"/" + name + u"/Tarlen");
    return name;
  }
};
