// The language font as the program fetches it: the font download manager
// with the maker's web layout served by a location on 127.0.0.1, through
// the URL downloader the start-up installs; "file://" still copies. Jobs
// run on threads of this test; the manager's queue is drained as the
// frame tick does.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/RUrlFontDownloader.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RCrypt.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"
#include "render/RFontDownloadManager.h"
#include "support/FakeFileServer.h"
#include "support/TestEnv.h"

namespace {

using Manager = RFontDownloadManager;
const std::u16string kOtf = Manager::kCjkFont;

// Guards the lists below, which the job threads and the test's own thread both touch: a job posts
// its result while the test reads the posts.
std::mutex g_mutex;
std::vector<std::pair<RInput*, int32_t>> g_posts;
std::vector<std::thread> g_threads;
std::vector<std::unique_ptr<RProcessInterface>> g_records;
// Only the address of this int matters: it gives the requester a unique non-null identity, which
// the isRegistered hook accepts. Nothing here may dereference kCaller as an RInput.
int g_caller;
RInput* const kCaller = reinterpret_cast<RInput*>(&g_caller);

// Runs each request on a thread of its own and keeps the thread for TearDown to join. Display
// kinds 1 and 2 get a record whose key goes to the procedure; other kinds pass a default key.
bool ThreadStarter(RProcessRequest& request) {
  std::lock_guard<std::mutex> lock(g_mutex);
  RProcessInterface::Key key;
  if (request.displayKind == 1 || request.displayKind == 2) {
    g_records.push_back(std::make_unique<RProcessInterface>());
    key = g_records.back()->GetKey();
  }
  // The request is only borrowed from the caller, so the thread owns the moved procedure and its
  // own copies of the argument and key.
  g_threads.emplace_back([procedure = std::move(request.procedure), argument = request.argument,
                          key]() { procedure(key, argument); });
  return true;
}

std::vector<int32_t> PostsToCaller() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<int32_t> ids;
  for (const auto& [target, id] : g_posts) {
    if (target == kCaller) ids.push_back(id);
  }
  return ids;
}

class UrlFontDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    RReceiverHooks::Table hooks;
    hooks.isAppStarted = []() { return true; };
    hooks.isRegistered = [](const void* receiver) { return receiver != nullptr; };
    // Posts are recorded, not delivered, and may come from a job's thread, hence the lock.
    hooks.postMessageId = [](RInput* target, int32_t id) {
      std::lock_guard<std::mutex> lock(g_mutex);
      g_posts.emplace_back(target, id);
    };
    RReceiverHooks::Install(hooks);
    RBackgroundTasks::SetStarter(&ThreadStarter);
    Manager::SetDownloader(&downloader);
    content = std::string(400000, 'f') + "glyphs";
    const std::string file = TestEnv::MakeTempDir("font") + "/served.otf";
    ASSERT_TRUE(TestEnv::WriteBytes(file, content));
    // Taken from the file on disk, but valid for the web cases too, since the server is given the
    // same 400006 bytes.
    checksum = RStringUtils::ToUTF16(RCrypt::FileMD5Hex(RStringUtils::ToUTF16(file)));
    servedFile = RStringUtils::ToUTF16(file);
  }
  void TearDown() override {
    // The threads are swapped out under the lock and joined without it: a job still posting needs
    // g_mutex, and joining while holding it would deadlock.
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      threads.swap(g_threads);
    }
    for (std::thread& thread : threads) thread.join();
    manager.ProcessQueuedDownloads();
    // The post hook delivers nothing, so the manager, which outlives the test, is handed the end
    // of a move directly.
    manager.OnCommand(Manager::kMoveFinished, Manager::GetDownloadedFontPath(kOtf).c_str(),
                      nullptr);
    RFile::DeleteFile(Manager::GetDownloadedFontPath(kOtf));
    // The downloader is a member of this fixture, so the manager must let go of it before the
    // fixture is destroyed.
    Manager::SetDownloader(nullptr);
    Manager::SetDownloadSource(Manager::SystemFontSource());
    RBackgroundTasks::SetStarter(nullptr);
    RReceiverHooks::Install({});
    g_records.clear();
    g_posts.clear();
    RLang& lang = RLang::GetInstance();
    if (lang.GetCurrentCode() != u"en" && !lang.GetCurrentCode().empty()) lang.LoadLanguage(u"en");
  }

  Manager& manager = Manager::GetInstance();
  RUrlFontDownloader downloader;
  FakeFileServer web;
  std::string content;
  std::u16string checksum;
  std::u16string servedFile;
};

TEST_F(UrlFontDownload, TheLanguageFontArrivesFromTheWebWhenItsChecksumHolds) {
  struct Case {
    const char* name;
    bool web;
    bool rightChecksum;
  };
  const Case cases[] = {
      {"web", true, true}, {"web, wrong checksum", true, false}, {"file://", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      // A post left from the previous case would end the wait below at once.
      g_posts.clear();
    }
    // Otherwise the font placed by the first case would still be there when the wrong checksum is
    // expected to leave none.
    RFile::DeleteFile(Manager::GetDownloadedFontPath(kOtf));
    Manager::Source source;
    if (c.web) {
      // The maker's layout, with this test's file and its checksum.
      source = Manager::WebFontSource(RStringUtils::ToUTF16(web.server.BaseUrl()));
      source.files.resize(1);
      web.Put(RStringUtils::ToUTF8(source.files[0].remotePath), content);
    } else {
      source.baseUrl = u"file://" + RFile::GetFolderPath(servedFile);
      source.files.push_back({kOtf, u"/served.otf", u"", 0});
    }
    // The wrong value has the 32 hex digits of an MD5, so it differs from the right one in
    // content, not in form.
    source.files[0].checksum = c.rightChecksum ? checksum : u"0123456789abcdef0123456789abcdef";
    Manager::SetDownloadSource(source);
    const size_t requests = web.server.RequestCount();
    manager.StartFontDownload(kOtf, {Manager::kDownloadFinished, Manager::kDownloadFailed,
                                     Manager::kDownloadCanceled, kCaller},
                              true);
    // The frame tick's turn, until the requester has heard the end and
    // the move (when there is one) is done.
    ASSERT_TRUE(TestEnv::WaitUntil([&]() {
      manager.ProcessQueuedDownloads();
      return !PostsToCaller().empty() && !manager.IsDownloading();
    }));
    const std::u16string placed = Manager::GetDownloadedFontPath(kOtf);
    if (c.rightChecksum) {
      EXPECT_EQ(PostsToCaller(), std::vector<int32_t>{Manager::kDownloadFinished});
      // Compared inside EXPECT_TRUE so that a mismatch does not print both contents.
      EXPECT_TRUE(TestEnv::ReadBytes(RStringUtils::ToUTF8(placed)) == content);
      EXPECT_FALSE(manager.IsFontMissing(kOtf));
    } else {
      EXPECT_EQ(PostsToCaller(), std::vector<int32_t>{Manager::kDownloadFailed});
      EXPECT_FALSE(RFile::FileExists(placed));
      EXPECT_TRUE(manager.IsFontMissing(kOtf));
    }
    const std::string path = c.web ? "/resources/fonts/NotoSansCJKscRegular.otf" : "";
    EXPECT_EQ(web.server.RequestCount() - requests, c.web ? 2u : 0u);
    // One server lasts through all the cases, so the GETs for this path add up: one after the
    // first case, two after the second. The expected numbers therefore depend on the order of the
    // cases, unlike the request count above, which is a difference per case.
    if (c.web) EXPECT_EQ(web.Sent("GET", path).size(), c.rightChecksum ? 1u : 2u);
  }
}

}  // namespace
