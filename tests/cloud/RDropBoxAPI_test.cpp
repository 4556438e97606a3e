/*
 * Runs the Dropbox client against a local fake service and a fake OAuth provider, and checks what
 * it sends, stores and posts. The fixture points the client's static endpoints at the fakes before
 * a test creates a client. A test then fills the fake drive or injects single answers, has the
 * client list it, and compares requests, mirror files and posts. Refusals are posted during the
 * call and results come from workers, so posts are either taken at once or waited for. The sign-in
 * fixture adds a browser launcher and a typed code.
 */
#include "cloud/RDropBoxAPI.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>

#include "CloudTestSupport.h"
#include "cloud/CloudHttp.h"
#include "foundation/RDevice.h"
#include "foundation/RThreadScope.h"
#include "platform/PlatformShell.h"
#include "support/FakeDropbox.h"
#include "support/FakeOAuthProvider.h"

namespace {

std::u16string ToUTF16(const std::string& text) { return RStringUtils::ToUTF16(text); }

std::mutex g_sleepMutex;
std::vector<int64_t> g_sleeps;
// Notes the wait that was asked for but sleeps a single millisecond, so a retry after 2000 ms
// costs almost no time and its length can still be checked. The lock guards the list against
// workers and is released before the sleep.
void RecordSleep(int64_t ms) {
  {
    std::lock_guard<std::mutex> lock(g_sleepMutex);
    g_sleeps.push_back(ms);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Deletes a client once its workers are done, as ReleaseWhenIdle would.
struct WhenIdle {
  void operator()(RDropBoxAPI* client) const {
    // A worker may still be using the client after its post has arrived, so deleting without this
    // wait could take the object away from under it.
    RThreadScope::WaitUntilOwnerUnused(client);
    delete client;
  }
};
using Client = std::unique_ptr<RDropBoxAPI, WhenIdle>;

std::u16string ServiceFolder() { return RFile::GetAppDataFolder() + u"/DropBox"; }

std::string Read(const std::u16string& path) { return CloudTest::ReadFile(path); }

class Dropbox : public ::testing::Test {
 protected:
  void SetUp() override {
    CloudTest::InstallHooks();
    {
      std::lock_guard<std::mutex> lock(g_sleepMutex);
      g_sleeps.clear();
    }
    RDevice::SetSleepFunction(&RecordSleep);
    RDevice::SetInternetProbeUrl(fake.server.BaseUrl() + "/");
    RDropBoxAPI::SetEndpoints(ToUTF16(fake.ApiBase()), ToUTF16(fake.server.BaseUrl() + "/c/"),
                              ToUTF16(provider.AuthorizeUrl()), ToUTF16(provider.TokenUrl()));
    // Records and ids left by an earlier test would otherwise be read as this client's own.
    RFile::DeleteFolder(ServiceFolder());
    RFile::CreateFolderTree(ServiceFolder() + u"/Tarlen");
  }
  void TearDown() override {
    // Answers still on hold are let go first, so that no request keeps waiting while the fakes are
    // taken down. The sleep function and the probe address are process-wide and would reach into
    // later tests, the address naming a server that is gone.
    fake.server.ReleaseHeld();
    RDevice::SetSleepFunction(nullptr);
    RDevice::SetInternetProbeUrl("");
    RFile::DeleteFolder(ServiceFolder());
  }
  // A client whose drive has been listed once.
  Client Mapped() {
    // SetUpAppFolder finds or creates the app folder and also makes the first listing, so this one
    // call readies a client for file operations. The EXPECT lines do not end the function: after a
    // failure the caller still gets a client.
    Client client(new RDropBoxAPI());
    std::u16string error;
    EXPECT_TRUE(client->SetUpAppFolder(error)) << RStringUtils::ToUTF8(error);
    EXPECT_TRUE(client->IsEnumerationComplete());
    return client;
  }
  // Collects batches until there are enough posts or the wait runs out. It can return fewer or
  // more than count, so callers check the exact size to catch a missing or a doubled post.
  static std::vector<CloudTest::Post> WaitPosts(size_t count) {
    std::vector<CloudTest::Post> posts;
    TestEnv::WaitUntil([&]() {
      auto more = CloudTest::TakePosts();
      posts.insert(posts.end(), more.begin(), more.end());
      return posts.size() >= count;
    });
    return posts;
  }

  FakeDropbox fake;
  FakeOAuthProvider provider;
};

TEST_F(Dropbox, IdentityAndNames) {
  Client client(new RDropBoxAPI());
  EXPECT_EQ(client->GetServiceType(), 4);
  EXPECT_EQ(client->GetServiceFolderName(), u"DropBox");
  EXPECT_EQ(client->GetCloudTimeFormat(), u"%Y-%m-%dT%H:%M:%SZ");
  EXPECT_EQ(client->GetRevisionFile(), ServiceFolder() + u"/Revision.txt");

  // A name becomes part of a mirror path, so separators, control characters, the two dot names and
  // lone surrogate halves are refused. A whole surrogate pair passes, and so do leading dots with
  // more behind them, as in "...x".
  const std::pair<std::u16string, bool> names[] = {
      {u"map.nodl", true},       {u"Ünïcode ☃.nodl", true}, {u"it's \"q\".nodl", true},
      {u"", false},              {u".", false},              {u"..", false},
      {u"a/b", false},           {u"a\\b", false},           {u"tab\t", false},
      {u"del\x7f", false},       {u"\xd83d\xde00.nodl", true}, {u"\xd83d.nodl", false},
      {u"\xde00", false},        {u"...x", true},
  };
  for (const auto& [name, usable] : names) {
    EXPECT_EQ(RCloudDriveBaseAPI::IsUsableCloudName(name), usable) << RStringUtils::ToUTF8(name);
  }
}

TEST_F(Dropbox, EscapeApiArgAndErrorSummary) {
  const std::pair<std::u16string, std::u16string> escapes[] = {
      {u"/Tarlen/plain map.nodl", u"/Tarlen/plain map.nodl"},
      {u"caf\u00e9", u"caf\\u00e9"},
      {u"q\"b\\", u"q\\\"b\\\\"},
      {u"\b\t\n\f\r", u"\\b\\t\\n\\f\\r"},
      {u"\x01\x7f/", u"\\u0001\x7f/"},
      {u"\xd83d\xde00", u"\\ud83d\\ude00"},
  };
  for (const auto& [in, out] : escapes) EXPECT_EQ(RDropBoxAPI::EscapeApiArg(in), out);

  struct Case {
    const char* body;
    const char16_t* summary;
  };
  // The reason phrase comes first, then a full stop and the detail. JSON gives its error_summary
  // without quotes, a body that is no JSON is taken whole, and JSON without that field leaves the
  // phrase alone. An empty body counts as empty text, hence the trailing space in the last case.
  const Case cases[] = {
      {"{\"error_summary\":\"path/not_found/'..\",\"error\":{}}", u"Conflict. path/not_found/.."},
      {"Error in call: bad input", u"Conflict. Error in call: bad input"},
      {"{\"error\":{}}", u"Conflict"},
      {"", u"Conflict. "},
  };
  for (const Case& c : cases) {
    web::http::http_response response(409);
    response.set_reason_phrase("Conflict");
    response.set_body(std::string(c.body));
    EXPECT_EQ(RDropBoxAPI::ParseErrorSummary(response), c.summary) << c.body;
  }
}

TEST_F(Dropbox, AppFolderPresentMissingAndInConflict) {
  {
    // Present: its id is kept without "id:", and nothing is created.
    const std::string id = fake.AddAppFolder();
    Client client = Mapped();
    EXPECT_EQ(Read(client->GetAppFolderIdFile()), id);
    EXPECT_EQ(client->GetAppFolderId(), ToUTF16(id));
    EXPECT_EQ(fake.Count("files/create_folder_v2"), 0u);
    const auto metadata = fake.RequestsTo("files/get_metadata");
    ASSERT_EQ(metadata.size(), 1u);
    const auto body = web::json::value::parse(metadata[0].body);
    EXPECT_EQ(body.at("path").as_string(), "/Tarlen");
    EXPECT_FALSE(body.at("include_deleted").as_bool());
    EXPECT_EQ(metadata[0].Header("content-type"), "application/json");
    EXPECT_EQ(metadata[0].Header("content-length"), std::to_string(metadata[0].body.size()));
  }
  RFile::DeleteFolder(ServiceFolder());
  // Tarlen is not made this time: SetUpAppFolder has to create the local app folder itself, as
  // checked at the end of the first part below.
  RFile::CreateFolderTree(ServiceFolder());
  {
    // Missing: created without renaming.
    FakeDropbox empty;
    RDropBoxAPI::SetEndpoints(ToUTF16(empty.ApiBase()), u"", u"", u"");
    Client client(new RDropBoxAPI());
    std::u16string error;
    ASSERT_TRUE(client->SetUpAppFolder(error)) << RStringUtils::ToUTF8(error);
    const auto create = empty.RequestsTo("files/create_folder_v2");
    ASSERT_EQ(create.size(), 1u);
    EXPECT_FALSE(web::json::value::parse(create[0].body).at("autorename").as_bool());
    EXPECT_EQ(Read(client->GetAppFolderIdFile()), empty.appFolderId);
    EXPECT_TRUE(RFile::IsFolder(client->GetLocalAppFolder()));

    // A name clash reports the service's summary.
    empty.Inject("files/get_metadata", FakeDropbox::Error(409, "path/not_found/.."));
    error.clear();
    // The first call has already created the folder in the fake, so the injected "not found" makes
    // the client create it again and run into the conflict.
    EXPECT_FALSE(client->SetUpAppFolder(error));
    EXPECT_EQ(error, u"Conflict. path/conflict/folder/...");
    // The endpoints are static and the server of "empty" ends with this block, so they must point
    // back at the fixture's fake.
    RDropBoxAPI::SetEndpoints(ToUTF16(fake.ApiBase()), u"", u"", u"");
  }
}

TEST_F(Dropbox, TestServiceSendsOneBarePostAndReadsTheStatus) {
  Client client(new RDropBoxAPI());
  std::u16string error;
  EXPECT_TRUE(client->TestService(error));
  const auto requests = fake.RequestsTo("users/get_current_account");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_TRUE(requests[0].body.empty());
  EXPECT_EQ(requests[0].Header("content-type"), "");
  // The HTTP library may still say that the body is empty.
  const std::string length = requests[0].Header("content-length");
  EXPECT_TRUE(length.empty() || length == "0") << length;

  // No refresh and no retry: one request, the summary as the reason.
  fake.expired = true;
  // The fake now refuses the token as expired. A listing would refresh it and try again; this call
  // must leave the provider alone, as the count of 0 shows.
  EXPECT_FALSE(client->TestService(error));
  EXPECT_EQ(error, u"Unauthorized. expired_access_token/");
  EXPECT_EQ(fake.Count("users/get_current_account"), 2u);
  EXPECT_EQ(provider.server.RequestCount(), 0u);
}

TEST_F(Dropbox, ListingPagesFoldersDuplicatesAndSkippedEntries) {
  fake.AddAppFolder();
  fake.pageSize = 3;
  const std::string a = fake.Add("", "a.nodl", false, "2024-01-02T00:00:00Z");
  fake.Add("", "b.nodl", false);
  fake.Add("", "notes.txt", false);
  fake.Add("", "trail.nodl.", false);
  const std::string sub = fake.Add("", "Sub", true);
  const std::string c = fake.Add("Sub", "c.nodl", false);
  // Newer first, then older first: the later server_modified stays.
  const std::string newer1 = fake.Add("", "dup1.nodl", false, "2024-03-01T00:00:00Z");
  fake.Add("", "dup1.nodl", false, "2024-02-01T00:00:00Z");
  fake.Add("", "dup2.nodl", false, "2024-02-01T00:00:00Z");
  const std::string newer2 = fake.Add("", "dup2.nodl", false, "2024-03-01T00:00:00Z");
  // Quotes are part of a name; only ids and times lose theirs.
  fake.Add("", "Tom's \"map\".nodl", false, "'2024-01-03T00:00:00Z'");
  CloudTest::WriteFile(ServiceFolder() + u"/Tarlen/b.nodl", "local");

  Client client = Mapped();
  EXPECT_EQ(client->GetFileId(u"a.nodl"), ToUTF16(a));
  EXPECT_EQ(client->GetCloudTime(u"a.nodl"), u"2024-01-02T00:00:00Z");
  EXPECT_EQ(client->GetFileState(u"a.nodl"), 0);  // no mirror file
  // The mirror decides the state: b.nodl has a copy there, so it becomes 1 and gets a local time,
  // while a.nodl without one stays at 0.
  EXPECT_EQ(client->GetFileState(u"b.nodl"), 1);
  EXPECT_TRUE(client->HasLocalTime(u"b.nodl"));
  // The first has an extension that is not synced and the second ends in a full stop. Both are
  // ordinary omissions, which is why CountSkippedNames is still 0 below.
  EXPECT_FALSE(client->HasPath(u"notes.txt"));
  EXPECT_FALSE(client->HasPath(u"trail.nodl."));
  EXPECT_TRUE(client->IsFolder(u"Sub"));
  EXPECT_TRUE(RFile::IsFolder(ServiceFolder() + u"/Tarlen/Sub"));
  EXPECT_EQ(client->GetFileId(u"Sub/c.nodl"), ToUTF16(c));
  // Both orders of arrival must give the newer entry, so server_modified decides and not the place
  // in the listing. Id, cached time and time record have to agree on the same entry.
  EXPECT_EQ(client->GetFileId(u"dup1.nodl"), ToUTF16(newer1));
  EXPECT_EQ(client->GetFileId(u"dup2.nodl"), ToUTF16(newer2));
  EXPECT_EQ(client->GetCloudTime(u"dup1.nodl"), u"2024-03-01T00:00:00Z");
  EXPECT_EQ(client->GetCloudTime(u"dup2.nodl"), u"2024-03-01T00:00:00Z");
  EXPECT_EQ(Read(ServiceFolder() + u"/ModifiedTimes/dup1.nodl.cloudtime"),
            "2024-03-01T00:00:00Z");
  EXPECT_TRUE(client->HasPath(u"Tom's \"map\".nodl"));
  EXPECT_EQ(client->GetCloudTime(u"Tom's \"map\".nodl"), u"2024-01-03T00:00:00Z");
  EXPECT_EQ(client->CountSkippedNames(), 0);

  // Ten root entries in pages of three; the subfolder by its id.
  const auto lists = fake.RequestsTo("files/list_folder");
  ASSERT_EQ(lists.size(), 2u);
  std::vector<std::string> paths;
  for (const auto& request : lists) {
    const auto body = web::json::value::parse(request.body);
    paths.push_back(body.at("path").as_string());
    EXPECT_FALSE(body.at("recursive").as_bool());
    EXPECT_FALSE(body.at("include_deleted").as_bool());
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"/Tarlen", "id:" + sub}));
  // Pages of 3, 3, 3 and 1 entries need one list_folder call and three continues. Sub holds a
  // single entry, so its first answer is also its last.
  EXPECT_EQ(fake.Count("files/list_folder/continue"), 3u);

  // The pass starts from the cursor it stored first.
  const auto all = fake.server.Requests();
  // Both start at the size, meaning "not found", so a missing cursor call makes the comparison
  // fail. Walking backwards leaves the first request of each kind in them.
  size_t cursorAt = all.size(), listAt = all.size();
  for (size_t i = all.size(); i-- > 0;) {
    const std::string target = all[i].target.substr(0, all[i].target.find('?'));
    if (target == "/2/files/list_folder/get_latest_cursor") cursorAt = i;
    if (target == "/2/files/list_folder") listAt = i;
  }
  // A change made during the listing then moves the service's cursor past the stored one, and the
  // next poll lists again. If the cursor were fetched afterwards, such a change could go
  // unnoticed.
  EXPECT_LT(cursorAt, listAt);
  EXPECT_EQ(Read(client->GetRevisionFile()), "rev" + std::to_string(fake.revision));
  EXPECT_EQ(Read(client->GetHasChangesFile()), "false");
}

TEST_F(Dropbox, PollingListsOnlyWhenTheCursorMoved) {
  fake.AddAppFolder();
  fake.Add("", "a.nodl", false);
  Client client = Mapped();
  std::u16string error;
  const size_t lists = fake.Count("files/list_folder");

  // Unchanged: the cursor is asked, nothing is listed.
  EXPECT_TRUE(client->MapAndPollChanges(u"", true, false, error, true));
  EXPECT_EQ(fake.Count("files/list_folder"), lists);

  // A change is listed by the next poll.
  fake.Add("", "new.nodl", false);
  EXPECT_TRUE(client->MapAndPollChanges(u"", true, false, error, true));
  EXPECT_EQ(fake.Count("files/list_folder"), lists + 1);
  EXPECT_TRUE(client->HasPath(u"new.nodl"));

  // Without Revision.txt every poll lists.
  RFile::DeleteFile(client->GetRevisionFile());
  // With no stored cursor there is nothing to compare the service's one with, so the poll cannot
  // tell that the drive is unchanged and has to list.
  EXPECT_TRUE(client->MapAndPollChanges(u"", true, false, error, true));
  EXPECT_EQ(fake.Count("files/list_folder"), lists + 2);

  // A has_more page with an empty cursor ends the listing as complete.
  fake.Inject("files/list_folder",
              FakeDropbox::Json(200, "{\"entries\":[],\"has_more\":true,\"cursor\":\"\"}"));
  // The last argument is false here, which lists without first asking whether the cursor moved.
  EXPECT_TRUE(client->MapAndPollChanges(u"", false, false, error, false));
  EXPECT_TRUE(client->IsEnumerationComplete());
}

// A listing told to stop (the sync thread's stop) ends after the request
// in flight, incomplete, instead of listing the rest of the drive.
TEST_F(Dropbox, AStoppedListingEndsAfterTheRequestInFlight) {
  fake.AddAppFolder();
  fake.Add("", "a.nodl", false);
  fake.Add("", "b.nodl", false);
  Client client = Mapped();
  // With one entry a page, the two files need a second request, and that is the one answered by
  // the held page.
  fake.pageSize = 1;
  // The next page says there is more; its answer waits for the test.
  FakeHttpAnswer held =
      FakeDropbox::Json(200, "{\"entries\":[],\"has_more\":true,\"cursor\":\"more\"}");
  held.mode = FakeHttpAnswer::Mode::kHold;
  fake.Inject("files/list_folder/continue", held);
  const size_t pages = fake.Count("files/list_folder/continue");
  // Starts as true, so the false checked later must come from the call.
  std::atomic<bool> listed{true};
  std::thread lister([&]() {
    std::u16string error;
    listed = client->MapAndPollChanges(u"", true, false, error, false);
  });
  // The request has to reach the server before the stop is set. An earlier stop could end the
  // listing before this page was asked for, and the test would prove nothing about a request in
  // flight.
  ASSERT_TRUE(TestEnv::WaitUntil(
      [&]() { return fake.Count("files/list_folder/continue") == pages + 1; }));
  // The stop comes before the release because the held page says there is more: a listing that did
  // not see the stop would ask again and raise the count.
  client->SetListingStopped(true);
  fake.server.ReleaseHeld();
  lister.join();
  EXPECT_FALSE(listed.load());
  EXPECT_EQ(fake.Count("files/list_folder/continue"), pages + 1);
  EXPECT_FALSE(client->IsEnumerationComplete());
  // Let go again, the next listing is whole.
  client->SetListingStopped(false);
  std::u16string error;
  EXPECT_TRUE(client->MapAndPollChanges(u"", true, false, error, false));
  EXPECT_TRUE(client->IsEnumerationComplete());
  EXPECT_TRUE(client->HasPath(u"b.nodl"));
}

TEST_F(Dropbox, AnOpenMapKeepsItsStateThroughARemap) {
  fake.AddAppFolder();
  fake.Add("", "open.nodl", false);
  Client client = Mapped();
  client->SetFileState(u"open.nodl", 8);
  fake.Touch();
  std::u16string error;
  ASSERT_TRUE(client->CompareCloudAndLocalTimes(error));
  // The file has no mirror copy, which gives a listed path state 0 in the listing test. State 8
  // has to outlast that.
  EXPECT_EQ(client->GetFileState(u"open.nodl"), 8);
}

TEST_F(Dropbox, HostileNamesStayOutOfTheMirror) {
  fake.AddAppFolder();
  // A session and records of its own that a hostile name could reach.
  CloudTest::WriteFile(ServiceFolder() + u"/Session.xml", "session");
  std::set<std::u16string> before;
  // The whole home folder is recorded, not just the service folder, since a name with ".." in it
  // could lead outside.
  RFile::ListFolderToSet(ToUTF16(TestEnv::Home()), before, true, true, true);
  for (const char* name : {"..", ".", "", "../Session.xml", "..\\Session.nodl", "x/y.nodl",
                           "ctl\x01.nodl", "..\\..\\evil.nodl"}) {
    // Added both as a file and as a folder: a listing downloads no file but does create folders in
    // the mirror, so folder names reach the disk at once.
    fake.Add("", name, false);
    fake.Add("", name, true);
  }
  fake.Add("", "fine.nodl", false);
  Client client = Mapped();
  EXPECT_TRUE(client->HasPath(u"fine.nodl"));
  // Names ending in a full stop are skipped without being counted.
  EXPECT_EQ(client->CountSkippedNames(), 12);

  // A name that is no UTF-16.
  fake.Inject("files/list_folder",
              FakeDropbox::Json(200,
                                "{\"entries\":[{\".tag\":\"file\",\"name\":\"\\ud800.nodl\","
                                "\"id\":\"id:s1\",\"server_modified\":\"2024-01-01T00:00:00Z\"}],"
                                "\"has_more\":false,\"cursor\":\"x\"}"));
  std::u16string error;
  client->MapAndPollChanges(u"", true, true, error, false);
  EXPECT_FALSE(client->HasFileId(u"\xd800.nodl"));

  std::set<std::u16string> after;
  RFile::ListFolderToSet(ToUTF16(TestEnv::Home()), after, true, true, true);
  const std::u16string service = ServiceFolder() + u"/";
  for (const std::u16string& path : after) {
    // Paths from before the listing are passed over, so an overwritten Session.xml would not show
    // up here; its content is compared after the loop instead.
    if (before.count(path)) continue;
    // A new path may lie in the mirror or among the time records, or be one of three state files,
    // which must match in full.
    const bool inside = path.rfind(service + u"Tarlen", 0) == 0 ||
                        path.rfind(service + u"ModifiedTimes", 0) == 0 ||
                        path == service + u"Revision.txt" || path == service + u"HasChanges.txt" ||
                        path == service + u"CloudAppFolder.txt";
    EXPECT_TRUE(inside) << RStringUtils::ToUTF8(path);
    EXPECT_EQ(path.find(u".."), std::u16string::npos) << RStringUtils::ToUTF8(path);
  }
  EXPECT_EQ(Read(ServiceFolder() + u"/Session.xml"), "session");
}

TEST_F(Dropbox, ServiceAnswersThatAreRetriedRefreshedOrReported) {
  fake.AddAppFolder();
  fake.Add("", "a.nodl", false);
  Client client(new RDropBoxAPI());
  // An expired token is refreshed once and the call repeated.
  ASSERT_TRUE(CloudTest::GiveOldToken(*client, -1));
  fake.acceptedToken = "refreshed-access";
  std::u16string error;
  ASSERT_TRUE(client->SetUpAppFolder(error)) << RStringUtils::ToUTF8(error);
  EXPECT_TRUE(client->HasPath(u"a.nodl"));
  // A single request to the provider covers the whole setup: the calls that follow the refresh use
  // the new token.
  EXPECT_EQ(provider.server.RequestCount(), 1u);
  EXPECT_EQ(client->GetOAuth2Settings().accessToken, u"refreshed-access");

  // 429 waits as told and tries again.
  fake.Inject("files/list_folder", [] {
    FakeHttpAnswer answer = FakeDropbox::Error(429, "too_many_requests/");
    answer.headers.push_back({"Retry-After", "2"});
    return answer;
  }());
  ASSERT_TRUE(client->MapAndPollChanges(u"", true, false, error, false));
  {
    std::lock_guard<std::mutex> lock(g_sleepMutex);
    // Retry-After is given in seconds and the sleep function takes milliseconds, so 2 becomes
    // 2000. Other waits may have been recorded too, hence a search instead of comparing the list.
    EXPECT_NE(std::find(g_sleeps.begin(), g_sleeps.end(), 2000), g_sleeps.end());
  }

  // A server error ends the pass unmapped; the operations then refuse.
  fake.Inject("files/list_folder", FakeDropbox::Error(500, "internal/"));
  EXPECT_FALSE(client->MapAndPollChanges(u"", true, false, error, false));
  EXPECT_EQ(error, u"Internal Server Error. internal/");
  EXPECT_FALSE(client->IsEnumerationComplete());
  EXPECT_FALSE(client->IsEnumerating());
  // The path was mapped by the earlier passes, but the failed one withdraws the mapping as a
  // whole. The refusal is posted during the call, so it is taken without waiting.
  client->MoveAsync(u"a.nodl", u"b.nodl", 1, 2, CloudTest::Receiver(1));
  const auto posts = CloudTest::TakePosts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].text2, u"Cloud files have not been mapped.");

  // A cursor answer without its field.
  fake.Inject("files/list_folder/get_latest_cursor", FakeDropbox::Json(200, "{}"));
  EXPECT_EQ(client->GetLatestCursor(error, true), u"");
  EXPECT_EQ(error, u"Response missing \"cursor\" field.");
  // The record reads as empty, so no older cursor is left for a later poll to compare with.
  EXPECT_EQ(Read(client->GetRevisionFile()), "");
}

TEST_F(Dropbox, AccountAndStorageQueries) {
  Client client(new RDropBoxAPI());
  struct Case {
    bool storage;
    std::string body;
    int status;
    int32_t id;
    std::u16string text;
    int64_t used, allocated;
  };
  const std::u16string prefix = u"Request failed for getting user storage availability.";
  const std::u16string broken =
      u"Request faild for getting user storage availability. Json extaction from the response "
      u"failed.";
  // Each query is given a success id and a failure id: 102 and 103 for storage, 104 and 105 for
  // the account. Quotes are taken out of the address, 5368709120 needs more than 32 bits, and
  // fractions are cut off, so 1536.75 arrives as 1536. The 409 answer is reported by its missing
  // field and not by its summary.
  const Case cases[] = {
      {false, "{\"email\":\"o'neil@example.org\"}", 200, 104, u"oneil@example.org", 0, 0},
      {false, "{\"error_summary\":\"path/not_found/\"}", 409, 105,
       prefix + u" Field \"email\" missing in the json response.", 0, 0},
      {false, "not json", 200, 105, broken, 0, 0},
      {true, "{\"used\":5368709120,\"allocation\":{\".tag\":\"individual\",\"allocated\":"
             "10737418240}}", 200, 102, u"", 5368709120, 10737418240},
      {true, "{\"used\":1536.75,\"allocation\":{\"allocated\":2048.5}}", 200, 102, u"", 1536,
       2048},
      {true, "{\"used\":1,\"allocation\":{\".tag\":\"team\"}}", 200, 103,
       prefix + u" Field \"allocated\" missing in the json response.", 0, 0},
      {true, "{\"allocation\":{\".tag\":\"team\"}}", 200, 103,
       prefix + u" Fields \"used\" and/or \"allocation\" missing in the json response.", 0, 0},
      {true, "[", 200, 103, broken, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    fake.Inject(c.storage ? "users/get_space_usage" : "users/get_current_account",
                FakeDropbox::Json(c.status, c.body));
    if (c.storage) {
      client->QueryStorageAsync(102, 103, CloudTest::Receiver(2));
    } else {
      client->QueryAccountAsync(104, 105, CloudTest::Receiver(2));
    }
    const auto posts = WaitPosts(1);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].id, c.id);
    EXPECT_EQ(posts[0].text, c.text);
    EXPECT_EQ(posts[0].first, c.used);
    EXPECT_EQ(posts[0].second, c.allocated);
  }
  // Both calls are bare: no body, no JSON headers.
  for (const auto& request : fake.server.Requests()) {
    EXPECT_TRUE(request.body.empty());
    EXPECT_EQ(request.Header("content-type"), "");
  }
  // No answer at all.
  fake.Inject("users/get_space_usage", FakeHttpAnswer::Behaviour(FakeHttpAnswer::Mode::kReset));
  // Four more resets, so that a request sent again also fails instead of reaching the fake's
  // regular answer.
  for (int i = 0; i < 4; ++i) {
    fake.Inject("users/get_space_usage", FakeHttpAnswer::Behaviour(FakeHttpAnswer::Mode::kReset));
  }
  client->QueryStorageAsync(102, 103, CloudTest::Receiver(2));
  const auto posts = WaitPosts(1);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].id, 103);
  // Without an answer there is no field to name, so the text is the bare prefix.
  EXPECT_EQ(posts[0].text, prefix);
}

TEST_F(Dropbox, WrappersCheckClaimAndPostOnce) {
  fake.AddAppFolder();
  fake.Add("", "a.nodl", false);
  const std::string folder = fake.Add("", "F", true);
  fake.Add("F", "in.nodl", false);
  Client unmapped(new RDropBoxAPI());
  unmapped->CopyAsync(u"a.nodl", u"b.nodl", 182, 183, CloudTest::Receiver(1));
  auto posts = CloudTest::TakePosts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].id, 183);
  EXPECT_EQ(posts[0].text, u"a.nodl");
  EXPECT_EQ(posts[0].text2, u"Cloud files have not been mapped.");
  unmapped.reset();

  Client client = Mapped();
  // The listing found no mirror copy and gave a.nodl state 0. The wrappers claim idle paths, so
  // state 1 is set by hand.
  client->SetFileState(u"a.nodl", 1);
  using Op = std::function<void(RDropBoxAPI&, const std::u16string&)>;
  RInput* const receiver = CloudTest::Receiver(1);
  // The worker's text for a path whose mirror copy is missing.
  struct Case {
    const char* what;
    Op op;
    const char16_t* missing;
  };
  const Case ops[] = {
      {"copy", [&](RDropBoxAPI& c, auto& p) { c.CopyAsync(p, u"x", 1, 2, receiver); },
       u"Copy failed: local file/folder does not exist."},
      {"move", [&](RDropBoxAPI& c, auto& p) { c.MoveAsync(p, u"x", 1, 2, receiver); },
       u"Move failed: local file/folder does not exist."},
      {"rename", [&](RDropBoxAPI& c, auto& p) { c.RenameAsync(p, u"x", 1, 2, receiver); },
       u"Rename failed: local file/folder does not exist."},
      {"delete", [&](RDropBoxAPI& c, auto& p) { c.DeleteAsync(p, 1, 2, receiver); },
       u"Delete failed: Local file not found."},
  };

  for (const auto& [what, op, missing] : ops) {
    SCOPED_TRACE(what);
    // Busy or unknown paths are refused and keep their state.
    client->SetFileState(u"a.nodl", 3);
    op(*client, u"a.nodl");
    op(*client, u"unknown.nodl");
    posts = CloudTest::TakePosts();
    ASSERT_EQ(posts.size(), 2u);
    for (const auto& post : posts) EXPECT_EQ(post.text2, u"The file is busy.");
    EXPECT_EQ(client->GetFileState(u"a.nodl"), 3);
    // The refused claim must not have inserted the path, or it would look like a file of the
    // drive.
    EXPECT_FALSE(client->HasCloudPath(u"unknown.nodl"));
    // An idle path is claimed; its one post comes from the worker, which
    // gives the path back.
    client->SetFileState(u"a.nodl", 1);
    op(*client, u"a.nodl");
    posts = WaitPosts(1);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].id, 2);
    EXPECT_EQ(posts[0].text2, missing);
    // The worker may give the path back after its post has gone out, so the state is waited for
    // and not read just once.
    EXPECT_TRUE(TestEnv::WaitUntil([&]() { return client->GetFileState(u"a.nodl") == 1; }));
    // The target must not stay in the map after a failure, where it would pass for an existing
    // cloud path.
    EXPECT_FALSE(client->HasCloudPath(u"x"));
  }

  // A folder with a pending transfer below it is not deleted.
  const std::pair<std::u16string, const char16_t*> pending[] = {
      {client->GetUploadingFolder(),
       u"Delete failed. The folder contains files that are being uploaded."},
      {client->GetDownloadingFolder(),
       u"Delete failed. The folder contains files that are being downloaded."}};
  // F is made idle, so the refusals below are due to the pending files and not to a failed claim.
  client->SetFileState(u"F", 1);
  for (const auto& [side, text] : pending) {
    // The pending file sits in a subfolder, so a check of the files directly in F would miss it.
    CloudTest::WriteFile(side + u"/F/deep/in.nodl", "x");
    client->DeleteAsync(u"F", 1, 2, CloudTest::Receiver(1));
    posts = CloudTest::TakePosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].text2, text);
    EXPECT_EQ(client->GetFileState(u"F"), 1);
    // Removed so that the second round meets a pending download alone.
    RFile::DeleteFolder(side + u"/F");
  }
  (void)folder;
}

TEST_F(Dropbox, ReleaseWhenIdleWaitsForAHeldQuery) {
  static std::atomic<const void*> watched{nullptr};
  static std::atomic<int> postsWhileAlive{0};
  static std::atomic<int> postsAfter{0};
  // The hook captures nothing and works on statics, which outlive the test body; they are reset in
  // case the test runs again in the same process.
  postsWhileAlive = 0;
  postsAfter = 0;
  RReceiverHooks::Table table;
  table.isAppStarted = []() { return true; };
  table.postMessageStr = [](RInput*, int32_t, const std::u16string&) {
    (RCloudDriveBaseAPI::IsAlive(watched.load()) ? postsWhileAlive : postsAfter)++;
  };
  RReceiverHooks::Install(table);
  fake.Inject("users/get_current_account",
              FakeHttpAnswer::Behaviour(FakeHttpAnswer::Mode::kHold));
  // A bare pointer instead of Client, because ReleaseWhenIdle sees to the deletion and WhenIdle
  // would delete a second time.
  auto* client = new RDropBoxAPI();
  watched = client;
  client->QueryAccountAsync(104, 105, CloudTest::Receiver(1));
  // The query has to be under way before the release, or there would be no busy client to wait
  // for.
  ASSERT_TRUE(fake.server.WaitForRequests(1));
  client->ReleaseWhenIdle();
  // From here on the client may be gone, so its pointer is passed to IsAlive but not followed. The
  // test does not let the held answer go; that happens in TearDown.
  ASSERT_TRUE(TestEnv::WaitUntil([&]() { return !RCloudDriveBaseAPI::IsAlive(client); }));
  // The release neither swallows the result nor lets it arrive after the deletion: one post, made
  // while the client existed.
  EXPECT_EQ(postsWhileAlive.load(), 1);
  EXPECT_EQ(postsAfter.load(), 0);
}

}  // namespace

namespace {

// Stands for the user having typed the code. Asking for value 107 clears it again, so one typed
// code is reported once.
std::atomic<bool> g_codeTyped{false};

class DropboxSignIn : public Dropbox {
 protected:
  // The base goes first because it installs the plain hooks; the second InstallHooks call then
  // adds the answers a sign-in needs. The fake drive accepts "new-access", so a listing that
  // succeeds shows the newly issued token in use.
  void SetUp() override {
    Dropbox::SetUp();
    CloudTest::InstallHooks([](RReceiverHooks::Table& table) {
      table.isRegistered = [](const void*) { return true; };
      // The code query answers once, with the provider's good code.
      table.getBoolValue = [](RInput*, int32_t id) {
        return id == 107 && g_codeTyped.exchange(false);
      };
      table.getWStringValue = [](RInput*, int32_t) { return std::u16string(u"good-code"); };
    });
    g_codeTyped = false;
    RDropBoxAPI::SetRedirectPort(CloudTest::FreePort());
    fake.AddAppFolder();
    fake.Add("", "a.nodl", false);
    fake.acceptedToken = "new-access";
  }
  void TearDown() override {
    // The launchers capture the fixture and must be dropped before it is destroyed. The redirect
    // port and the code entry setting are static and would carry over into later tests.
    Platform::SetLauncher({});
    RDropBoxAPI::SetRedirectPort(0);
    RDropBoxAPI::SetCodeEntryFirst(false);
    Dropbox::TearDown();
  }
  // The ids are given by position, so their order matters. In these tests 300 comes on success,
  // 106 early in a sign-in that opens the browser, 113 when a code is to be typed, and 107 is the
  // value asked for until it has been.
  static ROAuth2SignInRequest Interactive() {
    return ROAuth2SignInRequest{300, 301, 104, 105, 106, 0, 107, 113, CloudTest::Receiver(1),
                                u"", u""};
  }
  std::vector<std::pair<int32_t, std::u16string>> Finish(RDropBoxAPI& client) {
    EXPECT_TRUE(TestEnv::WaitUntil([&]() { return !client.IsAuthenticating(); }));
    return CloudTest::Ids(CloudTest::TakePosts());
  }
  // A sign-in does more than fetch a token: the session file, the app folder id and the first
  // listing must all be in place when it ends.
  void CheckSignedIn(RDropBoxAPI& client) {
    EXPECT_TRUE(RFile::FileExists(client.GetSessionFilePath()));
    EXPECT_EQ(Read(client.GetAppFolderIdFile()), fake.appFolderId);
    EXPECT_TRUE(client.HasPath(u"a.nodl"));
    EXPECT_TRUE(client.IsSignedIn());
  }
  std::vector<std::string> opened;
};

using Posts = std::vector<std::pair<int32_t, std::u16string>>;

TEST_F(DropboxSignIn, BrowserSignInThroughTheListenerThenTheDriveIsListed) {
  // Plays the browser: curl follows the provider's redirect to the client's own listener, which
  // receives the code that way. The launcher returns after curl has ended and reports whether it
  // succeeded.
  Platform::SetLauncher([this](const std::vector<std::string>& argv) {
    opened.push_back(argv.back());
    return Platform::RunAndWait({"curl", "-s", "-L", "-o", "/dev/null", argv.back()},
                                std::chrono::seconds(60))
        .Succeeded();
  });
  Client client(new RDropBoxAPI());
  ASSERT_TRUE(client->Authenticate(Interactive()));
  EXPECT_EQ(Finish(*client),
            (Posts{{106, u""}, {300, u"Authentication successful. New access token."}}));
  ASSERT_EQ(opened.size(), 1u);
  const auto params = FakeOAuthProvider::Params(opened[0].substr(opened[0].find('?') + 1));
  EXPECT_EQ(params.at("client_id"), "t5cyb8ru3ldkx0v");
  EXPECT_EQ(params.at("redirect_uri").rfind("http", 0), 0u);
  CheckSignedIn(*client);

  // A new client takes the saved token, which the service accepts.
  client.reset();
  Client again(new RDropBoxAPI());
  ASSERT_TRUE(again->Authenticate(Interactive()));
  EXPECT_EQ(Finish(*again),
            (Posts{{300, u"Authentication successful. Using existing access token."}}));
  // Still one, so the saved token was enough and no browser was opened for the second client.
  EXPECT_EQ(opened.size(), 1u);
  CheckSignedIn(*again);
}

TEST_F(DropboxSignIn, CodeEntryFirstSendsNoRedirectAddress) {
  RDropBoxAPI::SetCodeEntryFirst(true);
  // Only notes the address and follows no redirect, so the code can reach the client by the typed
  // entry alone.
  Platform::SetLauncher([this](const std::vector<std::string>& argv) {
    opened.push_back(argv.back());
    return true;
  });
  Client client(new RDropBoxAPI());
  ASSERT_TRUE(client->Authenticate(Interactive()));
  // Both posts are awaited before the code is typed. As they are taken here, Finish is left with
  // the result.
  EXPECT_EQ(CloudTest::Ids(WaitPosts(2)), (Posts{{106, u""}, {113, u""}}));
  g_codeTyped = true;
  EXPECT_EQ(Finish(*client), (Posts{{300, u"Authentication successful. New access token."}}));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].find("redirect_uri"), std::string::npos);
  for (const auto& request : provider.server.Requests()) {
    // The token request has to agree with the sign-in address, so neither may mention a redirect.
    EXPECT_EQ(request.body.find("redirect_uri"), std::string::npos);
  }
  CheckSignedIn(*client);
}

}  // namespace
