// The Google Drive client against FakeGoogleDrive and FakeOAuthProvider on
// 127.0.0.1: app folder, paged listing and change feed, file operations,
// resumable uploads and checked downloads.
#define _TURN_OFF_PLATFORM_STRING
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <mutex>
#include <set>

#include "CloudTestSupport.h"
#include "cloud/RGoogleDriveAPI.h"
#include "foundation/RCrypt.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "support/FakeGoogleDrive.h"
#include "support/FakeOAuthProvider.h"

namespace {

using DrivePost = CloudTest::Post;

// Guards g_sleeps, which the client's workers fill while the test thread reads or clears it.
std::mutex g_sleepMutex;
std::vector<int64_t> g_sleeps;

// The shared recording hooks, progress posts recorded too.
void InstallDriveHooks() {
  CloudTest::InstallHooks([](RReceiverHooks::Table& table) {
    // Puts progress posts in the same list as the outcomes, under the same mutex. The second text
    // stays empty and the number goes in the member after it.
    table.postMessageStrInt = [](RInput* target, int32_t id, const std::u16string& text,
                                 int32_t value) {
      std::lock_guard<std::mutex> lock(CloudTest::PostMutex());
      CloudTest::Posts().push_back({target, id, text, u"", value});
    };
  });
}

constexpr int32_t kSuccess = 1, kFailure = 2, kProgress = 3, kConflict = 4;
RInput* const kReceiver = CloudTest::Receiver(1);

// Gets the sum from the system's md5sum tool, as a check on RCrypt that shares no code with it.
// The path is put in single quotes, so it must not contain one. Gives an empty string if the tool
// cannot be started or prints nothing.
std::string Md5Sum(const std::u16string& path) {
  const std::string command = "md5sum '" + RStringUtils::ToUTF8(path) + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  char line[256] = {};
  const bool read = fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  // The line starts with the 32 hex digits; the file name after them is cut off.
  return read ? std::string(line).substr(0, 32) : "";
}

// Repeatable content that differs by seed. With seed 7 the first bytes are 49, 180 and 55 (311 &
// 0xff). The i / 97 term breaks the pattern of 256 bytes, so a piece stored at a wrong offset
// shows up in a comparison.
std::string Bytes(size_t size, unsigned seed = 7) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7 + i / 97) & 0xff);
  return bytes;
}

std::u16string W(const std::string& text) { return RStringUtils::ToUTF16(text); }

// Gives each test a client with tokens already set, a fake drive, a fake sign-in service and an
// empty local folder. Tests add files to the drive, list it through Connect or MapAndPollChanges
// so that the client learns the ids, start an operation and wait for its post.
class GoogleDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDriveHooks();
    {
      // The list is global and outlives a test, so what an earlier one recorded has to go.
      std::lock_guard<std::mutex> lock(g_sleepMutex);
      g_sleeps.clear();
    }
    // Pauses are noted instead of waited for, so a retry series of 3, 6 and 9 seconds takes no
    // time and can still be checked.
    RDevice::SetSleepFunction([](int64_t ms) {
      std::lock_guard<std::mutex> lock(g_sleepMutex);
      g_sleeps.push_back(ms);
    });
    // The token the sign-in service hands out on a refresh. The drive must take it, or each
    // refresh would end in another 401.
    drive.tokens.insert("refreshed-access");
    RGoogleDriveAPI::SetEndpoints(W(drive.BaseUrl()), W(provider.AuthorizeUrl()),
                                  W(provider.TokenUrl()));
    // Removes the stored folder id, change token and mirror of an earlier run before the client is
    // made.
    RFile::DeleteFolder(RFile::GetAppDataFolder() + u"/GoogleDrive");
    api = new RGoogleDriveAPI();
    ROAuth2Settings settings = api->GetOAuth2Settings();
    // With both tokens in place the client can call the drive at once, without a sign-in.
    settings.bearerAuth = true;
    settings.accessToken = u"access";
    settings.refreshToken = u"refresh";
    api->SetOAuth2Settings(settings);
  }
  void TearDown() override {
    // Only the address is kept, to ask whether the client still lives. After ReleaseWhenIdle the
    // object may be gone and must not be used.
    const void* client = api;
    api->ReleaseWhenIdle();
    // The sleep hook and the folders may be taken away only after the client has gone, since a
    // worker could still be using them.
    TestEnv::WaitUntil([&]() { return !RCloudDriveBaseAPI::IsAlive(client); });
    RDevice::SetSleepFunction(nullptr);
    RFile::DeleteFolder(RFile::GetAppDataFolder() + u"/GoogleDrive");
  }
  // The app folder on the drive and a first listing.
  void Connect() {
    // A test that needs files in the first listing makes the folder itself and sets appId;
    // otherwise it is made here with the id "app".
    if (appId.empty()) appId = drive.AddFolder("Tarlen", "root", "app");
    std::u16string error;
    // An ASSERT in a helper leaves only the helper. The calling test goes on, with the failure
    // recorded.
    ASSERT_TRUE(api->SetUpAppFolder(error)) << RStringUtils::ToUTF8(error);
    ASSERT_TRUE(api->IsEnumerationComplete());
  }
  // Waits until a post with one of the two ids is there, then takes the whole list, progress and
  // conflict posts included. Taking it also clears it, so the next operation's wait does not end
  // on an old outcome. After a timeout the result holds whatever had come in.
  std::vector<DrivePost> WaitFor(int32_t id1, int32_t id2) {
    std::vector<DrivePost> seen;
    TestEnv::WaitUntil([&]() {
      std::lock_guard<std::mutex> lock(CloudTest::PostMutex());
      for (const auto& post : CloudTest::Posts()) {
        if (post.id == id1 || post.id == id2) return true;
      }
      return false;
    });
    return CloudTest::TakePosts();
  }
  // The outcome post (success or failure) of an asynchronous operation.
  DrivePost Outcome() {
    // Progress and conflict posts taken along with the outcome are dropped here; a test that needs
    // them calls WaitFor itself.
    for (const auto& post : WaitFor(kSuccess, kFailure)) {
      if (post.id == kSuccess || post.id == kFailure) return post;
    }
    // Id 0 matches neither outcome, so a timeout fails the caller's check.
    return {nullptr, 0, u""};
  }
  std::vector<int64_t> Sleeps() {
    std::lock_guard<std::mutex> lock(g_sleepMutex);
    return g_sleeps;
  }
  std::u16string Mirror(const std::u16string& path) { return api->GetLocalAppFolder() + u"/" + path; }
  // Matches the beginning of the target, query included, over all requests since the start of the
  // test. To count one step, compare with the count taken before it.
  std::vector<FakeHttpRequest> RequestsTo(const std::string& prefix) {
    std::vector<FakeHttpRequest> found;
    for (const auto& request : drive.server.Requests()) {
      if (request.target.rfind(prefix, 0) == 0) found.push_back(request);
    }
    return found;
  }

  FakeOAuthProvider provider;
  FakeGoogleDrive drive;
  // Made in SetUp and released in TearDown. The fakes are members and are destroyed after
  // TearDown, so their servers outlast the client.
  RGoogleDriveAPI* api = nullptr;
  std::string appId;
};

TEST_F(GoogleDrive, Constants) {
  EXPECT_EQ(api->GetServiceType(), 2);
  EXPECT_EQ(api->GetCloudTimeFormat(), u"%Y-%m-%dT%H:%M:%S");
  EXPECT_EQ(api->GetServiceFolderName(), u"GoogleDrive");
  EXPECT_EQ(api->GetOAuth2Settings().scope, u"https://www.googleapis.com/auth/drive");
}

TEST_F(GoogleDrive, AppFolderTable) {
  // A stored id the drive no longer knows: search, create in the root, rewrite.
  {
    // The id file lies in this folder, so it has to exist before the id can be written.
    RFile::CreateFolderTree(api->GetServiceFolder());
    RFile::WriteTextFileA(api->GetAppFolderIdFile(), "gone");
    std::u16string error;
    ASSERT_TRUE(api->SetUpAppFolder(error)) << RStringUtils::ToUTF8(error);
    const auto roots = drive.Children("root");
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0].name, "Tarlen");
    EXPECT_EQ(roots[0].mimeType, FakeGoogleDrive::kFolder);
    // The unknown id must be replaced on disk too, or the next start would search and create
    // again.
    EXPECT_EQ(TestEnv::ReadBytes(RStringUtils::ToUTF8(api->GetAppFolderIdFile())), roots[0].id);
    EXPECT_TRUE(RFile::IsFolder(api->GetLocalAppFolder()));
  }
}

TEST_F(GoogleDrive, AppFolderFoundWithoutCaseAndOnALaterPage) {
  // Nine folders at three to a page put both spellings, the eighth and ninth, on the third page. A
  // search that stops after one page would miss them and create a tenth.
  drive.pageSize = 3;
  for (int i = 0; i < 7; ++i) drive.AddFolder("Other" + std::to_string(i), "root");
  const std::string lower = drive.AddFolder("tarlen", "root");
  drive.AddFolder("Tarlen", "root");
  std::u16string error;
  ASSERT_TRUE(api->SetUpAppFolder(error)) << RStringUtils::ToUTF8(error);
  // The first of the two in the drive's answer, on the third page; none made.
  EXPECT_EQ(api->GetAppFolderId(), W(lower));
  EXPECT_EQ(drive.Children("root").size(), 9u);
  // A new folder would first need a generated id, so no such request means that nothing was
  // created.
  EXPECT_TRUE(RequestsTo("/drive/v3/files/generateIds").empty());
}

TEST_F(GoogleDrive, ListingPagesNamesAndDuplicates) {
  appId = drive.AddFolder("Tarlen", "root", "app");
  // Limits the listing to this extension; notes.txt is there to be left out.
  api->SetFileExtensions(u"nodl");
  const std::string sub = drive.AddFolder("Sub", appId);
  for (int i = 0; i < 2490; ++i) drive.AddFile("m" + std::to_string(i) + ".nodl", appId, "x");
  drive.AddFile("notes.txt", appId, "x");
  // This name and the next three cannot become a plain local file name: a path separator, the
  // parent folder, a trailing dot and a control character.
  drive.AddFile("slash/name.nodl", appId, "x");
  drive.AddFile("..", appId, "x");
  drive.AddFile("dotted.", appId, "x");
  drive.AddFile("ctl\x01.nodl", appId, "x");
  // The drive allows two files of one name in a folder, but a path can stand for only one. The
  // newer one must win in either order: here it is added first, for twin2 last.
  const std::string march1 = drive.AddFile("twin.nodl", appId, "m", "2024-03-01T10:00:00.500Z");
  drive.AddFile("twin.nodl", appId, "f", "2024-02-01T10:00:00.500Z");
  drive.AddFile("twin2.nodl", sub, "f", "2024-02-01T10:00:00.500Z");
  const std::string march2 = drive.AddFile("twin2.nodl", sub, "m", "2024-03-01T10:00:00Z");
  // Contains '+' and '/', so a token escaped or changed on its way to Revision.txt would show.
  drive.startPageToken = "tok+9/z";
  Connect();
  // 2,490 maps, the twin counted twice; three pages, q and fields on each.
  EXPECT_EQ(api->GetFolderFileCount(u""), 2492);
  EXPECT_EQ(api->GetFolderSubfolderCount(u""), 1);
  const auto pages = RequestsTo("/drive/v3/files?q=(trashed=false+and+'app'+in+parents)");
  ASSERT_EQ(pages.size(), 3u);
  for (const auto& page : pages) {
    EXPECT_NE(page.target.find("fields=nextPageToken,files(id,name,mimeType,modifiedTime)"),
              std::string::npos);
  }
  EXPECT_TRUE(api->HasPath(u"m2489.nodl"));
  EXPECT_FALSE(api->HasPath(u"notes.txt"));
  EXPECT_FALSE(api->HasPath(u"slash/name.nodl"));
  EXPECT_FALSE(api->HasPath(u".."));
  EXPECT_FALSE(api->HasPath(u"dotted."));
  EXPECT_EQ(api->GetFileId(u"twin.nodl"), W(march1));
  // The fraction is cut off together with the zone letter behind it. The time of twin2 has no
  // fraction and keeps its Z.
  EXPECT_EQ(api->GetCloudTime(u"twin.nodl"), u"2024-03-01T10:00:00");
  EXPECT_EQ(api->GetFileId(u"Sub/twin2.nodl"), W(march2));
  EXPECT_EQ(api->GetCloudTime(u"Sub/twin2.nodl"), u"2024-03-01T10:00:00Z");
  // State 0 is a file known from the listing but not held locally; finished transfers leave 1.
  EXPECT_EQ(api->GetFileState(u"m0.nodl"), 0);
  EXPECT_TRUE(api->IsFolder(u"Sub"));
  EXPECT_EQ(TestEnv::ReadBytes(RStringUtils::ToUTF8(api->GetServiceFolder() + u"/Revision.txt")),
            "tok+9/z");
}

// A listing told to stop (the sync thread's stop) ends after the request
// in flight, incomplete, instead of listing the rest of the drive.
TEST_F(GoogleDrive, AStoppedListingEndsAfterTheRequestInFlight) {
  Connect();
  drive.AddFile("a.nodl", appId, "x");
  drive.AddFile("b.nodl", appId, "x");
  // One file to a page, so the listing has to ask for a second page.
  drive.pageSize = 1;
  // The next page says there is more; its answer waits for the test.
  drive.fault = [](const FakeHttpRequest& request) -> std::optional<FakeHttpAnswer> {
    // The first page is answered normally; only follow-up requests get the held answer.
    if (request.target.find("pageToken=") == std::string::npos) return std::nullopt;
    FakeHttpAnswer held = FakeGoogleDrive::Json(
        200, web::json::value::parse("{\"files\":[],\"nextPageToken\":\"more\"}"));
    held.mode = FakeHttpAnswer::Mode::kHold;
    return held;
  };
  // Counts the requests for follow-up pages since the start of the test, so it is compared with
  // the count taken before the listing.
  const auto nextPages = [&]() {
    size_t count = 0;
    for (const auto& request : drive.server.Requests())
      count += request.target.find("pageToken=") != std::string::npos;
    return count;
  };
  const size_t pages = nextPages();
  // Starts as true, so the false expected below must have been written by the listing.
  std::atomic<bool> listed{true};
  std::thread lister([&]() {
    std::u16string error;
    // Runs on its own thread because it blocks on the held answer, while this thread has to set
    // the stop and let the answer go.
    listed = api->MapAndPollChanges(u"", true, false, error, false);
  });
  ASSERT_TRUE(TestEnv::WaitUntil([&]() { return nextPages() == pages + 1; }));
  // Set while the request is in flight and before its answer is released. The other way round the
  // listing might already have asked for the page "more".
  api->SetListingStopped(true);
  drive.server.ReleaseHeld();
  lister.join();
  EXPECT_FALSE(listed.load());
  EXPECT_EQ(nextPages(), pages + 1);
  // A listing cut short must not pass for a whole one, or files it had not reached would look
  // deleted.
  EXPECT_FALSE(api->IsEnumerationComplete());
  // Let go again, the next listing is whole.
  drive.fault = nullptr;
  // The stop stays in force until it is taken back.
  api->SetListingStopped(false);
  std::u16string error;
  EXPECT_TRUE(api->MapAndPollChanges(u"", true, false, error, false));
  EXPECT_TRUE(api->IsEnumerationComplete());
  EXPECT_TRUE(api->HasPath(u"b.nodl"));
}

TEST_F(GoogleDrive, ReadChangesTable) {
  Connect();
  // A false result with this text unchanged means "no changes", as opposed to a failed request.
  std::u16string error = u"untouched";
  drive.changesPending = false;
  EXPECT_FALSE(api->ReadChanges(error));
  EXPECT_EQ(error, u"untouched");
  drive.changesPending = true;
  EXPECT_TRUE(api->ReadChanges(error));
  // The token is not advanced by a poll.
  EXPECT_EQ(TestEnv::ReadBytes(RStringUtils::ToUTF8(api->GetServiceFolder() + u"/Revision.txt")),
            drive.startPageToken);
  // No token: a change without a request.
  RFile::WriteTextFileA(api->GetServiceFolder() + u"/Revision.txt", "");
  const size_t before = drive.server.RequestCount();
  // Without a token there is nothing to compare with, so the answer is "changed", which leads to a
  // full listing.
  EXPECT_TRUE(api->ReadChanges(error));
  EXPECT_EQ(drive.server.RequestCount(), before);
  // Unchanged drive: no listing.
  drive.changesPending = false;
  // Fetches a token again after it was emptied above; without one the comparison would count as a
  // change and list the drive.
  api->GetStartPageToken(error, true);
  const size_t listed = RequestsTo("/drive/v3/files?").size();
  EXPECT_TRUE(api->CompareCloudAndLocalTimes(error));
  EXPECT_EQ(RequestsTo("/drive/v3/files?").size(), listed);
}

TEST_F(GoogleDrive, ErrorTextsAndMetadata) {
  Connect();
  const std::string id = drive.AddFile("a.nodl", appId, "abc", "2024-03-05T15:07:01.250Z");
  // The file was added after the listing, so the client has to be given its id by hand.
  api->SetFileId(u"a.nodl", W(id));
  // Quotes around the sum are stripped, so it can be compared with a locally computed one.
  drive.SetMd5(id, "'\"0123\"'");
  std::u16string error;
  EXPECT_EQ(api->GetFileMd5(u"a.nodl", error), u"0123");
  std::u16string time;
  ASSERT_TRUE(api->GetModifiedTime(u"a.nodl", time, error));
  EXPECT_EQ(time, u"2024-03-05T15:07:01");
  drive.fault = [](const FakeHttpRequest& request) -> std::optional<FakeHttpAnswer> {
    if (request.target.find("fields=md5Checksum") == std::string::npos) return std::nullopt;
    // In the JSON the inner quotes are escaped, so the message reads Don't "touch". Single and
    // double quotes are removed from error texts, which leaves "Dont touch".
    return FakeGoogleDrive::Error(403, "Don't \\\"touch\\\"");
  };
  EXPECT_EQ(api->GetFileMd5(u"a.nodl", error), u"");
  EXPECT_EQ(error, u"Get modified time failed: metadata request failed: Forbidden. Dont touch");
  drive.fault = [](const FakeHttpRequest&) -> std::optional<FakeHttpAnswer> {
    // A body that is not JSON is shown as it is after the status text.
    return FakeHttpAnswer::Status(500, "plain words");
  };
  EXPECT_EQ(api->GetFileMd5(u"a.nodl", error), u"");
  EXPECT_EQ(error,
            u"Get modified time failed: metadata request failed: Internal Server Error. plain words");
}

TEST_F(GoogleDrive, RefreshOn401And429) {
  Connect();
  // The drive no longer takes "access", so the next call gets a 401 and must refresh the token and
  // repeat.
  drive.tokens = {"refreshed-access"};
  std::u16string error;
  EXPECT_TRUE(api->TestService(error));
  EXPECT_EQ(api->GetOAuth2Settings().accessToken, u"refreshed-access");
  std::atomic<int> throttled{0};
  drive.fault = [&](const FakeHttpRequest&) -> std::optional<FakeHttpAnswer> {
    // Only the first request is throttled. The repeat gets its id after one pause, the 2 seconds
    // of Retry-After as 2000 ms.
    if (throttled++ > 0) return std::nullopt;
    FakeHttpAnswer answer = FakeGoogleDrive::Error(429, "Rate");
    answer.headers.push_back({"Retry-After", "2"});
    return answer;
  };
  EXPECT_FALSE(api->GenerateFileId(error).empty());
  EXPECT_EQ(Sleeps(), std::vector<int64_t>{2000});
}

TEST_F(GoogleDrive, TestServiceRefreshesOnceAndRepeatsOnce) {
  struct Case {
    const char* what;
    std::set<std::string> accepted;  // tokens the drive takes
    bool refuseRefresh;
    bool result;
    // Requests to /about. With a good new token there are three: the first 401, the test inside
    // the refresh, and the repeat. If the new token is refused the repeat is left out, which makes
    // two. If there is no new token it stays at one.
    size_t abouts;
    std::u16string error;
  };
  // The refresh tests the service with its new token itself; a 401 there
  // fails it at once, without a refresh waiting for its own end.
  const Case cases[] = {
      {"refreshed token taken", {"refreshed-access"}, false, true, 3, u"OK"},
      {"second 401", {"none"}, false, false, 2,
       u"Refreshing token succeeded but testing of cloud service failed: Unauthorized. Invalid "
       u"Credentials"},
      {"refresh refused", {"none"}, true, false, 1, u"Update token failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier row may have replaced the access token, so each row starts again with the old
    // one.
    ROAuth2Settings settings = api->GetOAuth2Settings();
    settings.accessToken = u"access";
    settings.refreshToken = u"refresh";
    api->SetOAuth2Settings(settings);
    drive.tokens = c.accepted;
    provider.refuseRefresh = c.refuseRefresh;
    const size_t before = RequestsTo("/drive/v3/about").size();
    {
      std::lock_guard<std::mutex> lock(g_sleepMutex);
      g_sleeps.clear();
    }
    std::u16string error;
    EXPECT_EQ(api->TestService(error), c.result);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(RequestsTo("/drive/v3/about").size() - before, c.abouts);
    // A 401 is answered with a refresh and not with a wait.
    EXPECT_TRUE(Sleeps().empty());
  }
}

TEST_F(GoogleDrive, FileOperations) {
  Connect();
  const std::string folder = drive.AddFolder("F", appId);
  const std::string a = drive.AddFile("a.nodl", appId, "A");
  drive.AddFile("b.nodl", folder, "B");
  std::u16string error;
  // The files were added after Connect, so a second listing is needed to give the client their
  // ids.
  ASSERT_TRUE(api->MapAndPollChanges(u"", true, true, error, false));
  CloudTest::WriteFile(Mirror(u"a.nodl"), "A");
  CloudTest::WriteFile(Mirror(u"F/b.nodl"), "B");
  // With mirror files written by hand, state 1 makes them look like finished downloads.
  api->SetFileState(u"a.nodl", 1);
  api->SetFileState(u"F/b.nodl", 1);

  api->MoveAsync(u"a.nodl", u"F/a.nodl", kSuccess, kFailure, kReceiver);
  DrivePost post = Outcome();
  EXPECT_EQ(post.id, kSuccess) << RStringUtils::ToUTF8(post.text2);
  // A move shows in three places: the parent on the drive, the mirror file and the client's
  // record, which keeps its id under the new path.
  EXPECT_EQ(drive.Find(a)->parent, folder);
  EXPECT_TRUE(RFile::FileExists(Mirror(u"F/a.nodl")));
  EXPECT_EQ(api->GetFileId(u"F/a.nodl"), W(a));
  EXPECT_FALSE(api->HasPath(u"a.nodl"));

  api->RenameAsync(u"F/a.nodl", u"c.nodl", kSuccess, kFailure, kReceiver);
  post = Outcome();
  // RenameAsync takes two full paths, but they may differ only in the name. A refused rename gives
  // the file its state 1 back.
  EXPECT_EQ(post.text2, u"Rename failed: Folders must be identical.");
  EXPECT_EQ(api->GetFileState(u"F/a.nodl"), 1);
  api->RenameAsync(u"F/a.nodl", u"F/c.nodl", kSuccess, kFailure, kReceiver);
  EXPECT_EQ(Outcome().id, kSuccess);
  EXPECT_EQ(drive.Find(a)->name, "c.nodl");

  api->CopyAsync(u"F/b.nodl", u"d.nodl", kSuccess, kFailure, kReceiver);
  EXPECT_EQ(Outcome().id, kSuccess);
  EXPECT_EQ(CloudTest::ReadFile(Mirror(u"d.nodl")), "B");
  // The copy has an id of its own and is on the drive, not only in the mirror.
  ASSERT_TRUE(drive.Find(RStringUtils::ToUTF8(api->GetFileId(u"d.nodl"))));
  api->CopyAsync(u"F/b.nodl", u"d.nodl", kSuccess, kFailure, kReceiver);
  // A copy does not replace an existing file, so the same call fails the second time.
  EXPECT_EQ(Outcome().text2, u"Copy failed: file already exists with this name.");

  api->DeleteAsync(u"d.nodl", kSuccess, kFailure, kReceiver);
  post = Outcome();
  EXPECT_EQ(post.id, kSuccess) << RStringUtils::ToUTF8(post.text2);
  EXPECT_EQ(post.text, u"d.nodl");
  // The local file goes to the Trash folder under its path and is not erased.
  EXPECT_TRUE(RFile::FileExists(api->GetTrashFolder() + u"/d.nodl"));

  // A 300 answer removed nothing.
  drive.fault = [](const FakeHttpRequest& request) -> std::optional<FakeHttpAnswer> {
    // Only the delete itself is answered with 300; other requests pass. A status that is not an
    // error must still not be taken for a successful delete.
    if (request.method != "DELETE") return std::nullopt;
    return FakeHttpAnswer::Status(300);
  };
  EXPECT_FALSE(api->Delete(u"F/b.nodl", error));
  EXPECT_EQ(error, u"Delete failed: Multiple Choices. ");
  // Since the drive kept the file, the local record must survive as an idle one.
  EXPECT_EQ(api->GetFileState(u"F/b.nodl"), 1);
  drive.fault = nullptr;

  // The comparison ignores case and looks at the last part of the path, so the names are refused
  // inside subfolders too.
  for (const char16_t* name : {u"googledrive", u"F/TARLEN"}) {
    EXPECT_FALSE(api->CreateFolder(name, error));
    EXPECT_EQ(error, u"Create folder failed: Don't use the app name or the service name for the new folder.");
  }
  ASSERT_TRUE(api->CreateFolder(u"F/New", error)) << RStringUtils::ToUTF8(error);
  EXPECT_TRUE(RFile::IsFolder(Mirror(u"F/New")));
  EXPECT_EQ(drive.Find(RStringUtils::ToUTF8(api->GetFileId(u"F/New")))->parent, folder);
}

TEST_F(GoogleDrive, DeleteRefusesAFolderWithTransfersUnderWay) {
  Connect();
  const std::string folder = drive.AddFolder("F", appId);
  drive.AddFile("b.nodl", folder, "B");
  std::u16string error;
  ASSERT_TRUE(api->MapAndPollChanges(u"", true, true, error, false));
  CloudTest::WriteFile(Mirror(u"F/b.nodl"), "B");
  api->SetFileState(u"F", 1);
  struct Case {
    const char* what;
    // Two levels below F, so the check has to search the whole tree and not only the folder
    // itself.
    std::u16string transferCopy;  // deep inside the folder's counterpart
    std::u16string text;
  };
  const Case cases[] = {
      {"uploading", api->GetUploadingFolder() + u"/F/deep/u.nodl",
       u"Delete failed. The folder contains files that are being uploaded."},
      {"downloading", api->GetDownloadingFolder() + u"/F/deep/d.nodl",
       u"Delete failed. The folder contains files that are being downloaded."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloudTest::WriteFile(c.transferCopy, "part");
    api->DeleteAsync(u"F", kSuccess, kFailure, kReceiver);
    const DrivePost post = Outcome();
    EXPECT_EQ(post.id, kFailure);
    EXPECT_EQ(post.text, u"F");
    EXPECT_EQ(post.text2, c.text);
    // The refused folder is idle again; otherwise the delete at the end would find it busy.
    EXPECT_EQ(api->GetFileState(u"F"), 1);
    EXPECT_TRUE(RFile::IsFolder(Mirror(u"F")));
    // Two steps up from F/deep/u.nodl give F in the transfer folder. Left in place, it would make
    // the next row report the upload again.
    RFile::DeleteFolder(RFile::GetFolderPath(RFile::GetFolderPath(c.transferCopy)));
  }
  // The refusal comes before any request, so the drive's folder is untouched.
  for (const auto& request : drive.server.Requests()) EXPECT_NE(request.method, "DELETE");
  ASSERT_TRUE(drive.Find(folder));
  // The transfers over: the folder goes to the Trash.
  api->DeleteAsync(u"F", kSuccess, kFailure, kReceiver);
  const DrivePost post = Outcome();
  EXPECT_EQ(post.id, kSuccess) << RStringUtils::ToUTF8(post.text2);
  EXPECT_FALSE(RFile::IsFolder(Mirror(u"F")));
}

TEST_F(GoogleDrive, AccountAndStorage) {
  Connect();
  api->QueryAccountAsync(kSuccess, kFailure, kReceiver);
  EXPECT_EQ(Outcome().text, u"user@example.com");
  api->QueryStorageAsync(kSuccess, kFailure, kReceiver);
  DrivePost post = Outcome();
  // The first number is the usage, the second the total.
  EXPECT_EQ(post.first, 1234);
  EXPECT_EQ(post.second, 5000000);
  // An unlimited account: its usage with a total of 0.
  drive.quota = "{\"usage\":\"77\"}";
  api->QueryStorageAsync(kSuccess, kFailure, kReceiver);
  post = Outcome();
  EXPECT_EQ(post.id, kSuccess);
  EXPECT_EQ(post.first, 77);
  EXPECT_EQ(post.second, 0);
}

// A new file is sent with an id generated beforehand, created in the root and moved to its folder
// afterwards; a known file gets a session on its existing id and no move.
TEST_F(GoogleDrive, UploadNewAndExisting) {
  Connect();
  const std::string folder = drive.AddFolder("F", appId);
  std::u16string error;
  ASSERT_TRUE(api->MapAndPollChanges(u"", true, true, error, false));
  const std::string content = Bytes(700000);
  CloudTest::WriteFile(Mirror(u"F/new.nodl"), content);
  // Registers the path and puts the waiting copy in place, as for a file just saved.
  ASSERT_TRUE(api->SetFileRecord(u"F/new.nodl", error, 1));
  api->UploadAsync(u"F/new.nodl", kSuccess, kFailure, kProgress, kConflict, kReceiver);
  DrivePost post = Outcome();
  ASSERT_EQ(post.id, kSuccess) << RStringUtils::ToUTF8(post.text2);
  const std::string id = RStringUtils::ToUTF8(api->GetFileId(u"F/new.nodl"));
  // Ids from the fake's generator start with "gen", so the client asked for one instead of taking
  // an id made at the upload.
  ASSERT_EQ(id.rfind("gen", 0), 0u);
  EXPECT_EQ(drive.Find(id)->parent, folder);
  EXPECT_EQ(drive.Find(id)->content, content);
  EXPECT_EQ(Md5Sum(Mirror(u"F/new.nodl")), RCrypt::FileMD5Hex(Mirror(u"F/new.nodl")));
  EXPECT_FALSE(RFile::FileExists(api->GetUploadingFolder() + u"/F/new.nodl"));
  EXPECT_FALSE(RFile::FileExists(api->GetUploadingFolder() + u"/F/new.nodl.uploadid"));
  const auto moves = RequestsTo("/drive/v3/files/" + id + "?addParents=");
  // Exactly one move, out of the root. It completes the upload: until then the file is in the
  // wrong folder.
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_NE(moves[0].target.find("removeParents=root"), std::string::npos);
  EXPECT_EQ(api->GetFileState(u"F/new.nodl"), 1);

  // The same file changed: a PATCH session on its id.
  CloudTest::WriteFile(Mirror(u"F/new.nodl"), content + "more");
  RDevice::Sleep(0);
  api->UploadAsync(u"F/new.nodl", kSuccess, kFailure, kProgress, kConflict, kReceiver);
  post = Outcome();
  ASSERT_EQ(post.id, kSuccess) << RStringUtils::ToUTF8(post.text2);
  EXPECT_EQ(drive.Find(id)->content, content + "more");
  // One session was opened on the existing id, so the change did not produce a second file of the
  // same name.
  EXPECT_EQ(RequestsTo("/upload/drive/v3/files/" + id + "?uploadType=resumable").size(), 1u);
}

// Each row lays out a stopped upload by hand, on disk and on the drive, and resumes it. The first
// data pass must start at the byte the drive asks for, and the file must end up complete in its
// folder.
TEST_F(GoogleDrive, ResumeTable) {
  Connect();
  const std::string folder = drive.AddFolder("F", appId);
  std::u16string error;
  ASSERT_TRUE(api->MapAndPollChanges(u"", true, true, error, false));
  const std::string content = Bytes(1000000, 3);
  struct Case {
    const char* name;
    size_t received;     // bytes the drive already holds
    bool rangeOn308;
    int expire;          // 0, 404, 410
    // UINT64_MAX stands for no data pass at all: the drive already has the 1000000 bytes and only
    // the move is left.
    uint64_t firstByte;  // where the first data pass starts
  };
  const Case cases[] = {
      {"range", 524288, true, 0, 524288},
      {"no range", 0, false, 0, 0},
      {"complete", 1000000, true, 0, UINT64_MAX},
      {"expired 404", 0, true, 404, 0},
      {"expired 410", 0, true, 410, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = u"F/r" + RStringUtils::Int64ToString(++n) + u".nodl";
    CloudTest::WriteFile(Mirror(path), content);
    // Also puts the waiting copy in place, which the bookkeeping files below belong to.
    ASSERT_TRUE(api->SetFileRecord(path, error, 1));
    const std::u16string copy = api->GetUploadingFolder() + u"/" + path;
    const std::string fileId = "gen-r" + std::to_string(n);
    // Has '+' and '/', which must be escaped in the query, or the fake would not find the session.
    const std::string uploadId = "up+r" + std::to_string(n) + "/x";
    RFile::WriteTextFileA(copy + u".uploadresume", uploadId);
    RFile::WriteTextFileA(copy + u".uploadid", fileId);
    RFile::WriteTextFileA(copy + u".uploadnew", "true");
    FakeGoogleDrive::Session session;
    session.fileId = fileId;
    session.name = RStringUtils::ToUTF8(RFile::GetFileNameWithExtension(path));
    session.isNew = true;
    session.size = content.size();
    session.received = content.substr(0, c.received);
    // Without a Range header a 308 means that the drive holds nothing yet, so the data starts at
    // byte 0.
    drive.rangeOn308 = c.rangeOn308;
    if (c.expire) {
      // No session is opened in these rows. The stored one is answered with 404 or 410, and the
      // client has to begin a new one from byte 0.
      drive.ExpireSessions(c.expire);
    } else {
      drive.OpenSession(uploadId, session);
    }
    const size_t before = drive.server.RequestCount();
    api->UploadResumable(path, kSuccess, kFailure, kProgress, kConflict, kReceiver);
    const DrivePost post = Outcome();
    ASSERT_EQ(post.id, kSuccess) << RStringUtils::ToUTF8(post.text2);
    std::vector<FakeHttpRequest> passes;
    const auto all = drive.server.Requests();
    for (size_t i = before; i < all.size(); ++i) {
      if (all[i].method == "PUT" && all[i].Header("content-range").rfind("bytes */", 0) != 0) {
        passes.push_back(all[i]);
      }
    }
    if (c.firstByte == UINT64_MAX) {
      EXPECT_TRUE(passes.empty());
    } else {
      ASSERT_FALSE(passes.empty());
      // For the first row this is "bytes 524288-999999/1000000"; the end is inclusive, so it is
      // one less than the size.
      EXPECT_EQ(passes[0].Header("content-range"),
                "bytes " + std::to_string(c.firstByte) + "-999999/1000000");
    }
    const std::string id = RStringUtils::ToUTF8(api->GetFileId(path));
    ASSERT_TRUE(drive.Find(id));
    EXPECT_EQ(drive.Find(id)->parent, folder);
    EXPECT_EQ(drive.Find(id)->content, content);
    EXPECT_FALSE(RFile::FileExists(copy));
    EXPECT_FALSE(RFile::FileExists(copy + u".uploadresume"));
    // Puts back the usual status, so that the 410 row leaves nothing behind for a later one.
    drive.expiredStatus = 404;
  }
}

// The drive confirms the same 100 bytes each time. A client that simply sent the rest again would
// not come to an end, so an answer without progress has to fail the upload.
TEST_F(GoogleDrive, UploadWithoutProgressFails) {
  Connect();
  std::u16string error;
  CloudTest::WriteFile(Mirror(u"s.nodl"), Bytes(5000));
  ASSERT_TRUE(api->SetFileRecord(u"s.nodl", error, 1));
  drive.fault = [](const FakeHttpRequest& request) -> std::optional<FakeHttpAnswer> {
    if (request.method != "PUT") return std::nullopt;
    FakeHttpAnswer answer = FakeHttpAnswer::Status(308);
    answer.headers.push_back({"Range", "bytes=0-99"});
    return answer;
  };
  api->UploadAsync(u"s.nodl", kSuccess, kFailure, kProgress, kConflict, kReceiver);
  const DrivePost post = Outcome();
  EXPECT_EQ(post.id, kFailure);
  EXPECT_EQ(post.text2, u"Upload failed: Upload failed: 308 Permanent Redirect");
  // The session itself is still good, so its id is kept for a later resume.
  EXPECT_TRUE(RFile::FileExists(api->GetUploadingFolder() + u"/s.nodl.uploadresume"));
}

// Three refusals are overcome and the fourth ends the upload. Both cases have the same pauses,
// because the last failure is not followed by one.
TEST_F(GoogleDrive, UploadRetriesRefusalsWithGrowingPauses) {
  Connect();
  struct Case {
    int status;
    int refusals;
    bool succeeds;
  };
  const Case cases[] = {{403, 3, true}, {500, 3, true}, {502, 3, true}, {503, 3, true},
                        {504, 3, true}, {403, 4, false}, {503, 4, false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " x" + std::to_string(c.refusals));
    const std::u16string path = u"t" + RStringUtils::Int64ToString(++n) + u".nodl";
    const std::string content = Bytes(3000, n);
    CloudTest::WriteFile(Mirror(path), content);
    std::u16string error;
    ASSERT_TRUE(api->SetFileRecord(path, error, 1));
    // The fault handler holds references to this counter and to the row, so it is taken off the
    // drive before the row ends.
    std::atomic<int> refused{0};
    drive.fault = [&](const FakeHttpRequest& request) -> std::optional<FakeHttpAnswer> {
      // Refuses only the data requests of the session. Opening the session and moving the file go
      // through, so the count belongs to the sending alone.
      if (request.method != "PUT" || request.target.find("upload_id=") == std::string::npos ||
          refused >= c.refusals) {
        return std::nullopt;
      }
      ++refused;
      return FakeGoogleDrive::Error(c.status, "Refused");
    };
    {
      std::lock_guard<std::mutex> lock(g_sleepMutex);
      g_sleeps.clear();
    }
    api->UploadAsync(path, kSuccess, kFailure, kProgress, kConflict, kReceiver);
    const DrivePost post = Outcome();
    drive.fault = nullptr;
    EXPECT_EQ(refused.load(), c.refusals);
    EXPECT_EQ(Sleeps(), (std::vector<int64_t>{3000, 6000, 9000}));
    if (c.succeeds) {
      ASSERT_EQ(post.id, kSuccess) << RStringUtils::ToUTF8(post.text2);
      EXPECT_EQ(drive.Find(RStringUtils::ToUTF8(api->GetFileId(path)))->content, content);
    } else {
      EXPECT_EQ(post.id, kFailure);
      // The status number follows the doubled prefix, for example "Upload failed: Upload failed:
      // 403 ".
      EXPECT_EQ(post.text2.rfind(u"Upload failed: Upload failed: " + RStringUtils::Int64ToString(c.status) + u" ", 0), 0u)
          << RStringUtils::ToUTF8(post.text2);
      // The session is kept for the next run.
      EXPECT_TRUE(RFile::FileExists(api->GetUploadingFolder() + u"/" + path + u".uploadresume"));
    }
  }
}

TEST_F(GoogleDrive, ConflictAndChecksum) {
  Connect();
  const std::string id = drive.AddFile("c.nodl", appId, "cloud", "2024-03-05T15:07:00.000Z");
  std::u16string error;
  ASSERT_TRUE(api->MapAndPollChanges(u"", true, true, error, false));
  CloudTest::WriteFile(Mirror(u"c.nodl"), "local");
  // Equal to the time just listed, so the file counts as in step until the drive's copy changes
  // below.
  api->SetLocalTime(u"c.nodl", u"2024-03-05T15:07:00");
  api->SetFileState(u"c.nodl", 1);
  drive.SetContent(id, "cloud2", "2024-03-05T16:00:00.000Z");
  api->UploadAsync(u"c.nodl", kSuccess, kFailure, kProgress, kConflict, kReceiver);
  // Outcome would drop the conflict post, so the whole list is taken.
  const auto posts = WaitFor(kFailure, kSuccess);
  bool conflict = false;
  for (const auto& post : posts) {
    // Becomes true only if the post carries the drive's new time, not the one known from the
    // listing.
    if (post.id == kConflict) conflict = post.text2 == u"2024-03-05T16:00:00";
    if (post.id == kFailure) EXPECT_EQ(post.text2, u"Upload failed: Conflict detected for c");
  }
  EXPECT_TRUE(conflict);
  const std::string note = CloudTest::ReadFile(api->GetConflictsFolder() + u"/c.nodl");
  EXPECT_EQ(note.rfind("Conflict Detected:", 0), 0u);
  // The note's time is not known to the test, but its fields have fixed widths, so a sample of the
  // same form gives the length.
  EXPECT_EQ(note.size(), std::string("Conflict Detected:Mar 05, 2024 03:07PM").size());

  // A download whose MD5 differs: an empty file waits, the mirror stays.
  drive.SetMd5(id, "00000000000000000000000000000000");
  api->SetFileState(u"c.nodl", 1);
  api->DownloadAsync(u"c.nodl", kSuccess, kFailure, kProgress, kReceiver);
  const DrivePost post = Outcome();
  EXPECT_EQ(post.text2, u"Download failed: File checksum failed.");
  EXPECT_EQ(CloudTest::ReadFile(api->GetDownloadingFolder() + u"/c.nodl"), "");
  // The received bytes failed the check and must not replace the user's copy.
  EXPECT_EQ(CloudTest::ReadFile(Mirror(u"c.nodl")), "local");
}

// Shows the two ways to download: DownloadIntoPlaceAsync goes on from a partial file,
// DownloadAsync throws it away and fetches the whole file.
TEST_F(GoogleDrive, DownloadResumesWithRetries) {
  Connect();
  const std::string content = Bytes(5000, 5);
  const std::string id = drive.AddFile("d.nodl", appId, content);
  std::u16string error;
  ASSERT_TRUE(api->MapAndPollChanges(u"", true, true, error, false));
  // The first 1000 of the 5000 bytes, as a stopped download leaves them.
  CloudTest::WriteFile(api->GetDownloadingFolder() + u"/d.nodl", content.substr(0, 1000));
  std::atomic<int> resets{0};
  drive.fault = [&](const FakeHttpRequest& request) -> std::optional<FakeHttpAnswer> {
    // Drops the first three requests for the content; the fourth succeeds after pauses of 3, 6 and
    // 9 seconds.
    if (request.target.find("alt=media") == std::string::npos || resets >= 3) return std::nullopt;
    ++resets;
    return FakeHttpAnswer::Behaviour(FakeHttpAnswer::Mode::kReset);
  };
  api->DownloadIntoPlaceAsync(u"d.nodl", kSuccess, kFailure, kProgress, kReceiver);
  const DrivePost post = Outcome();
  ASSERT_EQ(post.id, kSuccess) << RStringUtils::ToUTF8(post.text2);
  EXPECT_EQ(CloudTest::ReadFile(Mirror(u"d.nodl")), content);
  EXPECT_EQ(Sleeps(), (std::vector<int64_t>{3000, 6000, 9000}));
  const auto media = RequestsTo("/drive/v3/files/" + id + "?alt=media");
  ASSERT_FALSE(media.empty());
  // Asks only for the missing 4000 bytes. The range includes its end, so it stops at 4999.
  EXPECT_EQ(media.back().Header("range"), "bytes=1000-4999");
  EXPECT_EQ(api->GetFileState(u"d.nodl"), 1);
  EXPECT_FALSE(api->GetCloudTime(u"d.nodl").empty());

  // A stale partial file is dropped by DownloadAsync; an empty file needs no range.
  CloudTest::WriteFile(api->GetDownloadingFolder() + u"/d.nodl", "garbage-garbage");
  const std::string empty = drive.AddFile("e.nodl", appId, "");
  // Gives the client the id of e.nodl, which it needs for the download below.
  ASSERT_TRUE(api->MapAndPollChanges(u"", true, true, error, false));
  api->DownloadAsync(u"d.nodl", kSuccess, kFailure, kProgress, kReceiver);
  EXPECT_EQ(Outcome().id, kSuccess);
  EXPECT_EQ(CloudTest::ReadFile(Mirror(u"d.nodl")), content);
  api->DownloadAsync(u"e.nodl", kSuccess, kFailure, kProgress, kReceiver);
  EXPECT_EQ(Outcome().id, kSuccess);
  EXPECT_TRUE(RFile::FileExists(Mirror(u"e.nodl")));
  // The empty file is created locally without asking for content, as a file of size 0 has no valid
  // byte range.
  EXPECT_TRUE(RequestsTo("/drive/v3/files/" + empty + "?alt=media").empty());
}

TEST_F(GoogleDrive, PartialFilesThatDoNotFit) {
  Connect();
  const std::string content = Bytes(3000, 9);
  drive.AddFile("p.nodl", appId, content);
  std::u16string error;
  ASSERT_TRUE(api->MapAndPollChanges(u"", true, true, error, false));
  struct Case {
    const char* name;
    // 4000 bytes cannot be the start of a file of 3000, so that download has to begin again.
    std::string partial;
    bool ignoreRange;
  };
  const Case cases[] = {
      {"longer than the file", std::string(4000, 'x'), false},
      {"whole answer to a range", content.substr(0, 1200), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake then sends all 3000 bytes although a range was asked for. Appended to the 1200
    // already there they would give 4200, so the partial file has to be replaced.
    drive.ignoreRange = c.ignoreRange;
    CloudTest::WriteFile(api->GetDownloadingFolder() + u"/p.nodl", c.partial);
    api->DownloadIntoPlaceAsync(u"p.nodl", kSuccess, kFailure, kProgress, kReceiver);
    const DrivePost post = Outcome();
    EXPECT_EQ(post.id, kSuccess) << RStringUtils::ToUTF8(post.text2);
    EXPECT_EQ(CloudTest::ReadFile(Mirror(u"p.nodl")), content);
  }
}

// The bytes reach the drive but the move into the folder fails. The upload must not count as done,
// so the waiting copy and the session stay and a resume makes up for the move.
TEST_F(GoogleDrive, NewFileStaysPendingUntilMoved) {
  Connect();
  const std::string folder = drive.AddFolder("F", appId);
  std::u16string error;
  ASSERT_TRUE(api->MapAndPollChanges(u"", true, true, error, false));
  CloudTest::WriteFile(Mirror(u"F/n.nodl"), Bytes(2000));
  ASSERT_TRUE(api->SetFileRecord(u"F/n.nodl", error, 1));
  drive.fault = [](const FakeHttpRequest& request) -> std::optional<FakeHttpAnswer> {
    // Fails only the move; session and data requests are answered normally.
    if (request.target.find("addParents=") == std::string::npos) return std::nullopt;
    return FakeGoogleDrive::Error(500, "Backend Error");
  };
  api->UploadAsync(u"F/n.nodl", kSuccess, kFailure, kProgress, kConflict, kReceiver);
  DrivePost post = Outcome();
  EXPECT_EQ(post.id, kFailure);
  EXPECT_EQ(post.text2, u"Upload failed: Internal Server Error. Backend Error");
  const std::u16string copy = api->GetUploadingFolder() + u"/F/n.nodl";
  EXPECT_TRUE(RFile::FileExists(copy));
  EXPECT_TRUE(RFile::FileExists(copy + u".uploadresume"));
  // The next resume finds the session complete and moves the file.
  drive.fault = nullptr;
  api->UploadResumable(u"F/n.nodl", kSuccess, kFailure, kProgress, kConflict, kReceiver);
  post = Outcome();
  ASSERT_EQ(post.id, kSuccess) << RStringUtils::ToUTF8(post.text2);
  EXPECT_EQ(drive.Find(RStringUtils::ToUTF8(api->GetFileId(u"F/n.nodl")))->parent, folder);
  EXPECT_FALSE(RFile::FileExists(copy));
  EXPECT_FALSE(RFile::FileExists(copy + u".uploadresume"));
}

// The file has a state and a partial download but was not listed, so there is no id to fetch it
// by. The download ends as canceled and removes the partial file, which nothing would complete.
TEST_F(GoogleDrive, DownloadOfAForgottenKeyIsCanceled) {
  Connect();
  CloudTest::WriteFile(api->GetDownloadingFolder() + u"/gone.nodl", "part");
  api->SetFileState(u"gone.nodl", 1);
  api->DownloadIntoPlaceAsync(u"gone.nodl", kSuccess, kFailure, kProgress, kReceiver);
  const DrivePost post = Outcome();
  EXPECT_EQ(post.text2, u"gone.nodl canceled.");
  EXPECT_FALSE(RFile::FileExists(api->GetDownloadingFolder() + u"/gone.nodl"));
}

}  // namespace
