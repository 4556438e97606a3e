// What the cloud page's sync thread reads of the map editor: only under the
// application lock, only while the editor lives, and never so that a stop
// given by the lock's holder waits for the thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "cloud/CloudTestSupport.h"
#include "foundation/RAppLock.h"
#include "gui/core/RGuiCoreSetup.h"
#include "library/RGUICloudFileList.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {

std::atomic<int64_t> gNow{1000000};
int64_t TestNow() { return gNow.load(); }

// Signed in, and every poll fails, so the passes leave the files alone.
class QuietDrive : public TestClient {
 public:
  bool HasSavedSession() const override { return true; }
  bool IsSignedIn() const override { return true; }
  bool IsAuthenticating() const override { return false; }
  bool MapAndPollChanges(const std::u16string&, bool, bool, std::u16string&, bool) override {
    return false;
  }
  void MarkMapped() {
    BeginListingPass();
    EndListingPass(true);
  }
};

class CloudSyncEditorState : public ::testing::Test {
 protected:
  void SetUp() override {
    CloudTest::InstallHooks([](RReceiverHooks::Table& table) {
      table.postMessageStrInt = [](RInput* target, int32_t id, const std::u16string& text,
                                   int32_t value) {
        std::lock_guard<std::mutex> lock(CloudTest::PostMutex());
        CloudTest::Posts().push_back({target, id, text, u"", value});
      };
    });
    RGUICloudFileList::SetSyncClock(&TestNow);
    client.MarkMapped();
    page.SetCloudClient(&client);
  }
  void TearDown() override {
    page.StopSyncThread();
    page.SetCloudClient(nullptr);
    delete editor;
    RGUICloudFileList::SetSyncClock(nullptr);
    InstallGuiCoreHooks();
  }
  // The thread through its waits, each as long as it asked for, until
  // done() holds.
  bool Pump(const std::function<bool()>& done) {
    int64_t seen = 0;
    return TestEnv::WaitUntil([&]() {
      if (done()) return true;
      const int64_t waits = page.CountSyncWaits();
      if (waits > seen) {
        seen = waits;
        gNow += page.GetSyncWaitLog().back();
        page.WakeSyncThread();
      }
      return false;
    });
  }
  // The answers (503, 504, 505) posted for the open requests.
  static std::vector<int32_t> OpenAnswers() {
    std::vector<int32_t> answers;
    for (const auto& post : CloudTest::TakePosts()) {
      if (post.id == RGUICloudFileList::kPressedWhileModified ||
          post.id == RGUICloudFileList::kOpenMap || post.id == RGUICloudFileList::kOpenMapVariant)
        answers.push_back(post.id);
    }
    return answers;
  }
  std::u16string Ready(const std::u16string& path) {
    CloudTest::WriteFile(client.GetLocalAppFolder() + u"/" + path, "m");
    client.SetFileState(path, 1);
    return client.GetLocalAppFolder() + u"/" + path;
  }

  QuietDrive client;
  RGUIVevoMapEditor* editor = new RGUIVevoMapEditor(true);
  RGUICloudFileList page{RGUICloudFileList::kDropBox, nullptr, editor, nullptr, false};
};

// The editor went before the page (the program's end): an open request
// finds no editor and opens; the thread never reads the freed control.
TEST_F(CloudSyncEditorState, AnEditorThatWentCountsAsHidden) {
  editor->SetVisible(true);
  delete editor;
  editor = nullptr;
  page.StartSyncThread();
  ASSERT_TRUE(Pump([&]() { return page.IsBetweenRounds(); }));
  CloudTest::TakePosts();
  page.AddOpenRequest({Ready(u"a.nodl"), false, false});
  ASSERT_TRUE(Pump([&]() { return page.CountOpenRequests() == 0 && page.IsBetweenRounds(); }));
  EXPECT_EQ(OpenAnswers(), std::vector<int32_t>{RGUICloudFileList::kOpenMap});
}

// A stop while another thread holds the application lock (the main
// thread's frame, for a disconnect): the open step, which wants the lock,
// gives way at once, and the stop returns.
TEST_F(CloudSyncEditorState, AStopUnderTheApplicationLockEndsTheOpenStep) {
  page.StartSyncThread();
  ASSERT_TRUE(Pump([&]() { return page.IsBetweenRounds(); }));
  CloudTest::TakePosts();
  GetAppLock().Lock();
  page.AddOpenRequest({Ready(u"b.nodl"), false, false});
  gNow += 1000;
  page.WakeSyncThread();
  // Once the queue is taken, the step wants the lock.
  ASSERT_TRUE(TestEnv::WaitUntil([&]() { return page.CountOpenRequests() == 0; }));
  std::atomic<bool> stopped{false};
  std::thread stopper([&]() {
    page.StopSyncThread();
    stopped = true;
  });
  const bool ended = TestEnv::WaitUntil([&]() { return stopped.load(); });
  GetAppLock().Unlock();
  stopper.join();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(OpenAnswers().empty());
}

}  // namespace
