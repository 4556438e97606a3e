#pragma once
// The cloud tests' world without the toolkit: receiver hooks that record
// what the clients post (receivers are plain tokens here) and report the
// application as started, a fresh service name per client so that every
// test has its own service folder, and small file helpers.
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
#include "support/TestEnv.h"

namespace CloudTest {

struct Post {
  RInput* target;
  int32_t id;
  std::u16string text;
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

inline void InstallHooks() {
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

// Sets TZ for the scope and restores it after.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = getenv("TZ")) m_old = old, m_hadOld = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (m_hadOld) {
      setenv("TZ", m_old.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string m_old;
  bool m_hadOld = false;
};

}  // namespace CloudTest

// A client with its own service folder (created unless told not to).
class TestClient : public CloudTestService {
 public:
  explicit TestClient(bool makeFolder = true, std::u16string name = CloudTest::UniqueServiceName())
      : CloudTestService(MakeFolder(name, makeFolder)) {}

 private:
  static const std::u16string& MakeFolder(const std::u16string& name, bool make) {
    if (make) RFile::CreateFolderTree(RFile::GetAppDataFolder() + u"/" + name + u"/Tarlen");
    return name;
  }
};
