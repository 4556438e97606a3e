/*
 * Runs Dropbox client tests against two fakes. SetUp fills the receiver hooks, points the static
 * RDropBoxAPI endpoints at the fakes and recreates the service folder, so it has to finish before
 * a test builds a client. A test then gets a client from Mapped, starts its work, gathers posts
 * with WaitForEnd and reads the outcome with Ending. Posts and sleeps live in lists shared by the
 * whole process, which is why SetUp empties both.
 */
#pragma once
// The Dropbox transfer and file operation tests' fixture: a FakeDropbox
// with the app folder, the client's endpoints on it, recorded sleeps and
// posts (with their numbers), and a fresh service folder per test.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "CloudTestSupport.h"
#include "cloud/RDropBoxAPI.h"
#include "foundation/RDevice.h"
#include "foundation/RThreadScope.h"
#include "support/FakeDropbox.h"
#include "support/FakeOAuthProvider.h"

namespace DropboxTest {

inline std::u16string U16(const std::string& text) { return RStringUtils::ToUTF16(text); }

inline std::mutex g_sleepMutex;
inline std::vector<int64_t> g_sleeps;
inline void RecordSleep(int64_t ms) {
  std::lock_guard<std::mutex> lock(g_sleepMutex);
  g_sleeps.push_back(ms);
}
// Returns a copy and leaves the list as it is, unlike CloudTest::TakeSleeps, so repeated calls see
// the sleeps add up.
inline std::vector<int64_t> Sleeps() {
  std::lock_guard<std::mutex> lock(g_sleepMutex);
  return g_sleeps;
}

// Waits for the client's background work before freeing it, since a worker thread still holds the
// client's pointer.
struct WhenIdle {
  void operator()(RDropBoxAPI* client) const {
    RThreadScope::WaitUntilOwnerUnused(client);
    delete client;
  }
};
using Client = std::unique_ptr<RDropBoxAPI, WhenIdle>;

inline std::u16string ServiceFolder() { return RFile::GetAppDataFolder() + u"/DropBox"; }

// Repeatable test content. The i / 97 term stops the pattern from repeating every 256 bytes: with
// seed 7, byte 0 is 119 and byte 256 is 121, so a chunk written at the wrong offset shows up.
inline std::string Bytes(size_t size, unsigned seed = 7) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i)
    out[i] = static_cast<char>((i * 131 + seed * 17 + i / 97) & 255);
  return out;
}

constexpr int32_t kSuccess = 2000, kFailure = 2002, kProgress = 2003;

class DropboxFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    CloudTest::InstallHooks([](RReceiverHooks::Table& table) {
      // The number is stored in Post::first. The lambda captures nothing, as InstallHooks takes a
      // plain function pointer.
      table.postMessageStrInt = [](RInput* target, int32_t id, const std::u16string& text,
                                   int32_t value) {
        std::lock_guard<std::mutex> lock(CloudTest::PostMutex());
        CloudTest::Posts().push_back({target, id, text, u"", value});
      };
    });
    {
      std::lock_guard<std::mutex> lock(g_sleepMutex);
      g_sleeps.clear();
    }
    RDevice::SetSleepFunction(&RecordSleep);
    RDropBoxAPI::SetEndpoints(U16(fake.ApiBase()), U16(fake.ContentBase()),
                              U16(provider.AuthorizeUrl()), U16(provider.TokenUrl()));
    RFile::DeleteFolder(ServiceFolder());
    RFile::CreateFolderTree(ServiceFolder() + u"/Tarlen");
    fake.AddAppFolder();
  }
  void TearDown() override {
    fake.server.ReleaseHeld();
    RDevice::SetSleepFunction(nullptr);
    RFile::DeleteFolder(ServiceFolder());
  }
  Client Mapped() {
    Client client(new RDropBoxAPI());
    std::u16string error;
    EXPECT_TRUE(client->SetUpAppFolder(error)) << RStringUtils::ToUTF8(error);
    return client;
  }
  // Posts until the success or failure post came.
  static std::vector<CloudTest::Post> WaitForEnd(int32_t success = kSuccess,
                                                 int32_t failure = kFailure) {
    // TakePosts empties the shared list, so posts from earlier polls are gathered here and
    // progress posts before the ending are kept.
    std::vector<CloudTest::Post> posts;
    EXPECT_TRUE(TestEnv::WaitUntil([&]() {
      auto more = CloudTest::TakePosts();
      posts.insert(posts.end(), more.begin(), more.end());
      for (const auto& post : posts)
        if (post.id == success || post.id == failure) return true;
      return false;
    }));
    return posts;
  }
  // The first ending post decides: "ok" for success, the second text for a failure, "none" if
  // neither came.
  static std::u16string Ending(const std::vector<CloudTest::Post>& posts,
                               int32_t success = kSuccess, int32_t failure = kFailure) {
    for (const auto& post : posts) {
      if (post.id == success) return u"ok";
      if (post.id == failure) return post.text2;
    }
    return u"none";
  }
  static std::u16string Mirror(const char16_t* path) {
    return ServiceFolder() + u"/Tarlen/" + path;
  }
  static std::u16string Partial(const char16_t* path) {
    return ServiceFolder() + u"/Downloading/" + path;
  }

  FakeDropbox fake;
  FakeOAuthProvider provider;
};

}  // namespace DropboxTest
