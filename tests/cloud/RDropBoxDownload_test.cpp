/*
 * Runs the client's download calls against a fake Dropbox server and checks what ends up on disk,
 * in the client's records and in the messages posted back. Each test adds its files to the fake
 * before calling Mapped(), plants a partial or mirror file where the case needs one, starts the
 * download and blocks in WaitForEnd() until the closing message. Bytes collect in the partial
 * file, and the mirror copy must change only when a whole, verified file has arrived.
 */
#include <gtest/gtest.h>

#include "DropboxFixture.h"

namespace {

using namespace DropboxTest;
using DropboxDownload = DropboxFixture;

TEST_F(DropboxDownload, PartialFilesOfEveryLength) {
  struct Case {
    const char* name;
    size_t size;
    int64_t partial;    // -1: none
    bool junk;          // the partial bytes are not the file's
    const char* range;  // "" none; nullptr no download request at all
  };
  const Case cases[] = {
      {"fresh", 5000, -1, false, ""},           {"resume", 5000, 1000, false, "bytes=1000-4999"},
      {"complete", 5000, 5000, false, nullptr}, {"longer", 5000, 6000, true, ""},
      {"empty partial", 5000, 0, false, ""},    {"size zero", 0, -1, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Bytes(c.size);
    // The case index goes into the name (m0.nodl, m1.nodl and so on), so no case meets the
    // partial, mirror or time records of an earlier one.
    const std::string name = std::string("m") + std::to_string(&c - cases) + ".nodl";
    const std::u16string path = U16(name);
    fake.AddFile("", name, bytes, "2024-05-06T07:08:09Z");
    Client client = Mapped();
    const size_t before = fake.Count("files/get_metadata");
    const size_t downloads = fake.server.RequestCount();
    // The "longer" partial has 6000 bytes for a 5000-byte file, so it can't be cut from the
    // content. Filler also shows up in the mirror if any of it survives.
    if (c.partial >= 0)
      CloudTest::WriteFile(Partial(path.c_str()),
                           c.junk ? std::string(c.partial, 'x') : bytes.substr(0, c.partial));
    client->DownloadIntoPlaceAsync(path, kSuccess, kFailure, kProgress, CloudTest::Receiver(0));
    const auto posts = WaitForEnd();
    EXPECT_EQ(Ending(posts), u"ok");
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print thousands of bytes.
    EXPECT_TRUE(CloudTest::ReadFile(Mirror(path.c_str())) == bytes);
    EXPECT_FALSE(RFile::FileExists(Partial(path.c_str())));
    EXPECT_EQ(client->GetCloudTime(path), u"2024-05-06T07:08:09Z");
    EXPECT_EQ(client->GetLocalTime(path), u"2024-05-06T07:08:09Z");
    EXPECT_EQ(client->GetFileState(path), 1);
    // The size before the transfer; the hash and the time in one answer after.
    EXPECT_EQ(fake.Count("files/get_metadata") - before, 2u);
    std::vector<FakeHttpRequest> sent;
    for (const auto& request : fake.server.Requests())
      if (request.target == "/c/files/download") sent.push_back(request);
    // The fake's request log grows over the whole test, so the count is carried from case to case.
    // After "fresh" and "resume" it is 2, and "complete" must leave it at 2 because all the bytes
    // are already there.
    static size_t seen = 0;
    if (c.range == nullptr) {
      EXPECT_EQ(sent.size(), seen);
    } else {
      // Stops the test here if no new request came, since back() below needs a non-empty list.
      ASSERT_EQ(sent.size(), seen + 1);
      EXPECT_EQ(sent.back().Header("range"), c.range);
      EXPECT_EQ(sent.back().Header("dropbox-api-arg"),
                "{ \"path\": \"id:" + RStringUtils::ToUTF8(client->GetFileId(path)) + "\" }");
    }
    seen = sent.size();
    // The last percentage counts the bytes that were there before.
    int64_t last = -1;
    // With no progress message at all, last stays -1, so the check also demands a final 100 from
    // the cases that transfer nothing.
    for (const auto& post : posts)
      if (post.id == kProgress) last = post.first;
    EXPECT_EQ(last, 100);
    (void)downloads;
  }
}

// A failed checksum must not cost the user the old copy. The partial file stays but is cut to zero
// length, and an empty partial makes the next download ask for the whole file without a range.
TEST_F(DropboxDownload, ChecksumMismatchEmptiesPartialAndKeepsMirror) {
  const std::string bytes = Bytes(3000);
  fake.AddFile("", "a.nodl", bytes);
  Client client = Mapped();
  CloudTest::WriteFile(Mirror(u"a.nodl"), "old mirror");
  fake.wrongHash = "ABCDEF";
  client->DownloadAsync(u"a.nodl", kSuccess, kFailure, kProgress, CloudTest::Receiver(0));
  EXPECT_EQ(Ending(WaitForEnd()), u"Download failed: File checksum failed.");
  EXPECT_EQ(CloudTest::ReadFile(Mirror(u"a.nodl")), "old mirror");
  EXPECT_TRUE(RFile::FileExists(Partial(u"a.nodl")));
  EXPECT_EQ(RFile::GetFileSize64(Partial(u"a.nodl")), 0u);
  EXPECT_EQ(client->GetFileState(u"a.nodl"), 1);  // the mirror copy exists
}

// The n-th drop in a row waits n * 3000 ms, and the fourth in a row gives up without another wait.
// Any answer restarts the count: in the last case the cut reply delivers 1000 of 5000 bytes, so
// the wait after it is 3000 again and not 6000.
TEST_F(DropboxDownload, DroppedConnectionsAreRetriedThreeTimesInARow) {
  const std::string bytes = Bytes(5000);
  const auto reset = FakeHttpAnswer::Behaviour(FakeHttpAnswer::Mode::kReset);
  FakeHttpAnswer cut = FakeHttpAnswer::Status(200, bytes);
  cut.mode = FakeHttpAnswer::Mode::kCloseAfter;
  cut.closeAfterBytes = 1000;
  struct Case {
    const char* name;
    std::vector<FakeHttpAnswer> answers;
    std::vector<int64_t> sleeps;
    bool ok;
  };
  const Case cases[] = {
      {"three drops", {reset, reset, reset}, {3000, 6000, 9000}, true},
      {"four drops", {reset, reset, reset, reset}, {3000, 6000, 9000}, false},
      {"an answer between", {reset, cut, reset, reset}, {3000, 3000, 6000, 9000}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("d") + std::to_string(&c - cases) + ".nodl";
    fake.AddFile("", name, bytes);
    Client client = Mapped();
    {
      // Cleared after Mapped(), so that only pauses of the download itself are compared below.
      std::lock_guard<std::mutex> lock(g_sleepMutex);
      g_sleeps.clear();
    }
    // Injected answers are used up first; after them the fake serves the real file, which is how
    // the successful cases finish.
    for (const auto& answer : c.answers) fake.Inject("files/download", answer);
    client->DownloadAsync(U16(name), kSuccess, kFailure, kProgress, CloudTest::Receiver(0));
    const std::u16string ending = Ending(WaitForEnd());
    EXPECT_EQ(Sleeps(), c.sleeps) << RStringUtils::ToUTF8(ending);
    if (c.ok) {
      EXPECT_EQ(ending, u"ok");
      EXPECT_TRUE(CloudTest::ReadFile(Mirror(U16(name).c_str())) == bytes);
    } else {
      // The prefix is 17 characters long. The reason after it is left open but must not be empty.
      EXPECT_EQ(ending.substr(0, 17), u"Download failed: ");
      EXPECT_GT(ending.size(), 17u);
      EXPECT_EQ(client->GetFileState(U16(name)), 0);
    }
  }
}

// The server may ignore a range and send everything. Appending that to the 1500 old bytes would
// give 5500 bytes instead of 4000, so the write has to restart at offset 0.
TEST_F(DropboxDownload, WholeAnswerToARangeIsWrittenFromTheStart) {
  const std::string bytes = Bytes(4000);
  fake.AddFile("", "w.nodl", bytes);
  Client client = Mapped();
  CloudTest::WriteFile(Partial(u"w.nodl"), std::string(1500, 'j'));
  fake.wholeDownloads = 1;
  client->DownloadIntoPlaceAsync(u"w.nodl", kSuccess, kFailure, kProgress, CloudTest::Receiver(0));
  EXPECT_EQ(Ending(WaitForEnd()), u"ok");
  EXPECT_TRUE(CloudTest::ReadFile(Mirror(u"w.nodl")) == bytes);
}

// A path without an entry in the listing ends as canceled, not as a failed download, and its
// leftover partial is removed.
TEST_F(DropboxDownload, PathGoneFromListingCancelsAndDeletesPartial) {
  fake.AddFile("", "here.nodl", Bytes(10));
  Client client = Mapped();
  CloudTest::WriteFile(Partial(u"gone.nodl"), "part");
  client->DownloadIntoPlaceAsync(u"gone.nodl", kSuccess, kFailure, kProgress,
                                 CloudTest::Receiver(0));
  EXPECT_EQ(Ending(WaitForEnd()), u"gone.nodl canceled.");
  EXPECT_FALSE(RFile::FileExists(Partial(u"gone.nodl")));
}

TEST_F(DropboxDownload, ReleaseDuringTransferEndsWithoutRetry) {
  fake.AddFile("", "r.nodl", Bytes(5000));
  Client client = Mapped();
  fake.heldDownloads = 1;
  client->DownloadAsync(u"r.nodl", kSuccess, kFailure, kProgress, CloudTest::Receiver(0));
  // Waits until the download request is the latest one, so the release below falls into the
  // transfer. The count is tested first because back() needs at least one request.
  ASSERT_TRUE(TestEnv::WaitUntil([&]() {
    return fake.Count("files/get_metadata") > 0 &&
           fake.server.Requests().back().target == "/c/files/download";
  }));
  // The release must come before ReleaseHeld(), or the transfer could finish before the client
  // starts to shut down.
  client.release()->ReleaseWhenIdle();
  fake.server.ReleaseHeld();
  const std::u16string ending = Ending(WaitForEnd());
  // Either ending is valid, depending on how far the transfer got when the release took hold.
  EXPECT_TRUE(ending == u"Api terminating." || ending.substr(0, 17) == u"Download failed: ")
      << RStringUtils::ToUTF8(ending);
  // No retry pause (the release itself polls in short sleeps).
  for (const int64_t ms : Sleeps()) EXPECT_LT(ms, 3000);
  EXPECT_FALSE(RFile::FileExists(Mirror(u"r.nodl")));
}

}  // namespace
