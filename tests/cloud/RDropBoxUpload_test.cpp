/*
 * Drives the Dropbox client's uploads against a fake service and checks both ends: the requests
 * sent and bytes stored there, and the local files, file states and posts left here. The bytes go
 * from the mirror folder to a waiting copy in the Uploading folder, from there in appends to an
 * upload session, and a finish call turns the session into a stored file. Small text files beside
 * the waiting copy hold the session and the confirmed offset, which lets a later run resume.
 * Uploads are asynchronous, so a test starts one, waits for its success or failure post and only
 * then looks at the results.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "DropboxFixture.h"
#include "foundation/RTime.h"

namespace {

using namespace DropboxTest;

// The ids must differ from each other: the posts of one upload share a list, and only the id tells
// an outcome from progress or a conflict.
constexpr int32_t kUpSuccess = 3000, kUpFailure = 3002, kUpProgress = 3003, kUpConflict = 3004;
constexpr size_t kMiB = 1 << 20;

// Adds the paths, request filters and prepared files that the upload tests share. The fake's
// entries are guarded by fake.mtx, which the helpers take themselves, so a caller must not hold
// it.
class DropboxUpload : public DropboxFixture {
 protected:
  void SetUp() override {
    DropboxFixture::SetUp();
    // The tests below read request headers, not recorded bodies: sizes come from content-length
    // and the bytes from the fake's entries. A small limit is therefore enough even for the 40 MiB
    // upload.
    fake.server.SetRecordedBodyLimit(64);
  }
  // The copy an upload sends from. The bookkeeping files have this same path with a suffix added.
  static std::u16string Waiting(const std::u16string& path) {
    return ServiceFolder() + u"/Uploading/" + path;
  }
  static std::u16string MirrorOf(const std::u16string& path) {
    return ServiceFolder() + u"/Tarlen/" + path;
  }
  // Returns before the upload has ended. UploadAsync is the way in for a changed mirror file,
  // UploadResumable for a waiting copy left by an earlier run; both report through the same four
  // ids.
  void Upload(RDropBoxAPI& client, const std::u16string& path, bool resumable = false) {
    if (resumable)
      client.UploadResumable(path, kUpSuccess, kUpFailure, kUpProgress, kUpConflict,
                             CloudTest::Receiver(0));
    else
      client.UploadAsync(path, kUpSuccess, kUpFailure, kUpProgress, kUpConflict,
                         CloudTest::Receiver(0));
  }
  // Takes both outcome ids, so that a failed upload ends the wait as well as a successful one.
  static std::vector<CloudTest::Post> WaitForUpload() { return WaitForEnd(kUpSuccess, kUpFailure); }
  // Gives "ok" for a success and the failure text otherwise, so one comparison checks the outcome
  // and its reason.
  static std::u16string End(const std::vector<CloudTest::Post>& posts) {
    return Ending(posts, kUpSuccess, kUpFailure);
  }
  // Collects the session calls of one kind in the order the server recorded them, counted from the
  // start of the test. A test with several uploads has to remember where its own part begins or
  // take the last one.
  std::vector<FakeHttpRequest> Content(const std::string& call) const {
    std::vector<FakeHttpRequest> out;
    for (const auto& request : fake.server.Requests())
      if (request.target == "/c/files/upload_session/" + call) out.push_back(request);
    return out;
  }
  // Finds a file by its bare name, whatever its folder, and returns the first match or nullptr.
  // The entry stays owned by the fake, so use the pointer before another request can change the
  // list.
  const FakeDropbox::Entry* Stored(const std::string& name) {
    std::lock_guard<std::mutex> lock(fake.mtx);
    for (const auto& entry : fake.entries)
      if (entry.name == name && !entry.folder) return &entry;
    return nullptr;
  }
  std::string StoredBytes(const std::string& name) {
    // Stored locks fake.mtx itself and lets it go on return. It has to run before the lock below,
    // because a std::mutex cannot be taken twice by one thread.
    const FakeDropbox::Entry* entry = Stored(name);
    std::lock_guard<std::mutex> lock(fake.mtx);
    // The marker keeps a missing file apart from one stored with no bytes.
    return entry ? entry->content : std::string("<none>");
  }
  // A pending upload as a run that stopped left it.
  static void Pending(const std::u16string& path, const std::string& bytes,
                      const std::u16string& session, const std::u16string& offset) {
    // Mirror and waiting copy get the same bytes, since an upload whose mirror differs at the end
    // fails its checksum.
    CloudTest::WriteFile(MirrorOf(path), bytes);
    CloudTest::WriteFile(Waiting(path), bytes);
    // The session id goes into .uploadresume and the confirmed byte count, as decimal text, into
    // .uploadoffset. The resumed run takes both from there.
    RFile::WriteTextFile(Waiting(path) + u".uploadresume", session);
    RFile::WriteTextFile(Waiting(path) + u".uploadoffset", offset);
    RFile::WriteTextFile(Waiting(path) + u".uploadnew", u"true");
    RFile::WriteTextFile(Waiting(path) + u".notedmodtime", u"");
  }
  // True as soon as one of the four files exists. A false result thus proves that they are all
  // gone, while a true one proves only that something was kept.
  static bool AnyBookkeeping(const std::u16string& path) {
    for (const char16_t* suffix :
         {u".uploadresume", u".uploadoffset", u".uploadnew", u".notedmodtime"})
      if (RFile::FileExists(Waiting(path) + suffix)) return true;
    return false;
  }
};

// Follows one file through both commit modes: without a revision it is added by path, and once the
// drive has given it an id and a revision it is updated by these.
TEST_F(DropboxUpload, NewFileIsAddedThenUpdatedWithItsRevision) {
  Client client = Mapped();
  const std::u16string path = u"Pl\u00e4ne/neu.nodl";
  const std::string first = Bytes(20000, 1);
  CloudTest::WriteFile(MirrorOf(path), first);
  Upload(*client, path);
  auto posts = WaitForUpload();
  // Has to be an ASSERT: the lines below dereference Stored and index the finish request, which
  // exist only after a successful upload.
  ASSERT_EQ(End(posts), u"ok");
  EXPECT_EQ(fake.Count("files/create_folder_v2"), 1u);  // the parent first
  EXPECT_TRUE(StoredBytes("neu.nodl") == first);
  const std::string id = Stored("neu.nodl")->id;
  EXPECT_EQ(client->GetFileId(path), U16(id));  // without "id:"
  EXPECT_EQ(client->GetCloudTime(path), u"2024-06-01T10:00:00Z");
  // After an upload the local time takes the drive's time, so the two count as in step until the
  // next edit.
  EXPECT_EQ(client->GetLocalTime(path), u"2024-06-01T10:00:00Z");
  EXPECT_EQ(client->GetFileState(path), 1);
  EXPECT_FALSE(RFile::FileExists(Waiting(path)));
  EXPECT_FALSE(AnyBookkeeping(path));
  ASSERT_EQ(Content("start").size(), 1u);
  // Compared as text, so the spaces inside the JSON are part of what is checked.
  EXPECT_EQ(Content("start")[0].Header("dropbox-api-arg"), "{ \"close\": false }");
  EXPECT_EQ(Content("start")[0].Header("content-length"), "0");
  ASSERT_EQ(Content("append_v2").size(), 1u);
  EXPECT_EQ(Content("append_v2")[0].Header("dropbox-api-arg"),
            "{ \"cursor\": { \"session_id\": \"sess1\", \"offset\": 0 }, \"close\": false }");
  // 20000 bytes are less than one piece, so a single append carries the whole file.
  EXPECT_EQ(Content("append_v2")[0].Header("content-length"), "20000");
  // Kept unparsed for the next check, because parsing would undo the escapes and hide a path that
  // had been escaped twice.
  const std::string rawFinish = Content("finish")[0].Header("dropbox-api-arg");
  // The escaped path is written as it is, not escaped once more.
  EXPECT_NE(rawFinish.find("/Tarlen/Pl\\u00e4ne/neu.nodl"), std::string::npos) << rawFinish;
  const web::json::value finish = web::json::value::parse(rawFinish);
  EXPECT_EQ(finish.at("cursor").at("session_id").as_string(), "sess1");
  // The finish names the end of the data, which is the full size of 20000 and not the offset of
  // the last append.
  EXPECT_EQ(finish.at("cursor").at("offset").as_integer(), 20000);
  const web::json::value& commit = finish.at("commit");
  EXPECT_EQ(commit.at("path").as_string(), "/Tarlen/Pl\xc3\xa4ne/neu.nodl");
  EXPECT_EQ(commit.at("mode").as_string(), "add");
  EXPECT_TRUE(commit.at("autorename").as_bool());
  EXPECT_FALSE(commit.at("mute").as_bool());
  EXPECT_FALSE(commit.at("strict_conflict").as_bool());
  // Starts at -1 so that an upload without a progress post fails the check too.
  int64_t last = -1;
  for (const auto& post : posts)
    if (post.id == kUpProgress) last = post.first;
  EXPECT_EQ(last, 100);

  // The user's edit, newer than the drive's copy.
  const std::string second = Bytes(30000, 2);
  CloudTest::WriteFile(MirrorOf(path), second);
  // June 2 is later than the drive's June 1, so the edit is no conflict. In the conflict test the
  // drive's time is the later one.
  client->SetLocalTime(path, u"2024-06-02T00:00:00Z");
  // The fake stamps the next upload with this time, which lets the last check tell a refreshed
  // cloud time from the old one.
  fake.uploadTime = "2024-06-03T00:00:00Z";
  Upload(*client, path);
  ASSERT_EQ(End(WaitForUpload()), u"ok");
  EXPECT_TRUE(StoredBytes("neu.nodl") == second);
  EXPECT_EQ(Stored("neu.nodl")->rev, "r2");
  // The list still holds the finish of the first upload, so the last entry is the one to read.
  const web::json::value update =
      web::json::value::parse(Content("finish").back().Header("dropbox-api-arg"));
  EXPECT_EQ(update.at("commit").at("path").as_string(), "id:" + id);
  EXPECT_EQ(update.at("commit").at("mode").at(".tag").as_string(), "update");
  // Names the revision the edit was based on, r1, while the stored entry has moved on to r2.
  EXPECT_EQ(update.at("commit").at("mode").at("update").as_string(), "r1");
  EXPECT_EQ(client->GetCloudTime(path), u"2024-06-03T00:00:00Z");
}

// Runs one upload per row and checks what each kind of append trouble costs: the pauses, the
// offsets sent again, the final text and whether the waiting copy survives for a later run.
TEST_F(DropboxUpload, AppendAnswersAndDrops) {
  const auto reset = FakeHttpAnswer::Behaviour(FakeHttpAnswer::Mode::kReset);
  FakeHttpAnswer later = FakeDropbox::Error(429, "too_many_requests/");
  // Given in seconds; it replaces the usual first pause of 3000 ms, so the row expects one sleep
  // of 7000.
  later.headers.push_back({"Retry-After", "7"});
  const FakeHttpAnswer busy = FakeDropbox::Error(503, "too_busy/");
  const FakeHttpAnswer noOffset =
      FakeDropbox::Json(409, "{\"error_summary\":\"closed/\",\"error\":{\".tag\":\"closed\"}}");
  // Names offset 0, the one just sent. Sending from there again would gain nothing, so the upload
  // ends after one append instead of looping.
  const FakeHttpAnswer sameOffset = FakeDropbox::Json(
      409, "{\"error_summary\":\"incorrect_offset/\",\"error\":{\"correct_offset\":0}}");
  struct Case {
    const char* name;
    size_t size;
    std::vector<FakeHttpAnswer> answers;
    // Where the fake breaks off an append while keeping the bytes before the cut. With 3 MiB kept,
    // the client pauses 3000 ms, sends offset 0 again, is told the right offset and goes on from 3
    // MiB without another pause.
    std::vector<size_t> cuts;
    // In milliseconds. The pauses grow by 3000 per repeat, and the fourth failure in a row ends
    // the upload without one: four appends, three sleeps.
    std::vector<int64_t> sleeps;
    std::u16string ending;       // a prefix of the failure text, or "ok"
    std::vector<uint64_t> offsets;  // of the appends sent
    // A copy is kept where a later run could go on with the session. A 409 that does not say where
    // to continue drops the copy and its bookkeeping.
    bool keepsCopy;              // after a failure
  };
  const uint64_t three = 3 * kMiB;
  const Case cases[] = {
      {"cut at 3 MiB of 10, then 409 correct_offset", 10 * kMiB, {}, {three}, {3000}, u"ok",
       {0, 0, three}, true},
      {"four 503", 5000, {busy, busy, busy, busy}, {}, {3000, 6000, 9000},
       u"Upload failed: Upload failed: 503 Service Unavailable. too_busy/", {0, 0, 0, 0}, true},
      {"429 with Retry-After", 5000, {later}, {}, {7000}, u"ok", {0, 0}, true},
      {"dropped four times", 5000, {reset, reset, reset, reset}, {}, {3000, 6000, 9000},
       u"Upload failed: Upload failed: ", {0, 0, 0, 0}, true},
      {"409 without correct_offset", 5000, {noOffset}, {}, {},
       u"Upload failed: Upload failed: receieved an error about an incorrect offset while "
       u"uploading and could not locate the \"correct_offset\" value.",
       {0}, false},
      {"409 naming the offset sent", 5000, {sameOffset}, {}, {},
       u"Upload failed: Upload failed: 409 Conflict", {0}, true},
  };
  Client client = Mapped();
  // Number of appends recorded for the earlier rows. They share one server, so each row looks only
  // at the requests from here on.
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row's index gives each one a file of its own, so nothing stored or left waiting by one
    // row is met by the next.
    const std::string name = "a" + std::to_string(&c - cases) + ".nodl";
    const std::u16string path = U16(name);
    const std::string bytes = Bytes(c.size, static_cast<unsigned>(&c - cases));
    CloudTest::WriteFile(MirrorOf(path), bytes);
    {
      // Cleared before the upload starts, so that the list holds the pauses of this row alone.
      std::lock_guard<std::mutex> lock(g_sleepMutex);
      g_sleeps.clear();
    }
    // Each injected answer serves one append; after the last one the fake answers normally again,
    // which is how the 429 row gets to its "ok".
    for (const auto& answer : c.answers) fake.Inject("files/upload_session/append_v2", answer);
    {
      std::lock_guard<std::mutex> lock(fake.mtx);
      fake.cutAppends.assign(c.cuts.begin(), c.cuts.end());
    }
    Upload(*client, path);
    const std::u16string ending = End(WaitForUpload());
    // Only the beginning is compared, since the text after a dropped connection is left open in
    // its row.
    EXPECT_EQ(ending.substr(0, c.ending.size()), c.ending) << RStringUtils::ToUTF8(ending);
    EXPECT_EQ(Sleeps(), c.sleeps);
    // State 1 has to come back after a failure too; a file left in the uploading state would be
    // refused as busy next time.
    EXPECT_EQ(client->GetFileState(path), 1);
    const auto appends = Content("append_v2");
    std::vector<uint64_t> offsets;
    for (size_t i = seen; i < appends.size(); ++i) {
      const web::json::value arg = web::json::value::parse(appends[i].Header("dropbox-api-arg"));
      offsets.push_back(arg.at("cursor").at("offset").as_number().to_uint64());
      EXPECT_LE(std::stoull(appends[i].Header("content-length")),
                RDropBoxAPI::kAppendPieceBytes);
    }
    seen = appends.size();
    EXPECT_EQ(offsets, c.offsets);
    if (c.ending == u"ok") {
      EXPECT_TRUE(StoredBytes(name) == bytes);
    } else {
      // The finish must not follow a failed append, or a cut-off file would appear on the drive.
      EXPECT_EQ(StoredBytes(name), "<none>");
      EXPECT_EQ(RFile::FileExists(Waiting(path)), c.keepsCopy);
      EXPECT_EQ(AnyBookkeeping(path), c.keepsCopy);
    }
  }
}

// The fake does not know session "gone". The first append finds that out, then the client opens a
// new session and sends the waiting copy again from its start.
TEST_F(DropboxUpload, LostSessionStartsAgainFromTheWaitingCopy) {
  Client client = Mapped();
  const std::string bytes = Bytes(9000);
  Pending(u"l.nodl", bytes, u"gone", u"0");
  Upload(*client, u"l.nodl", true);
  const auto posts = WaitForUpload();
  EXPECT_EQ(End(posts), u"ok");
  EXPECT_TRUE(StoredBytes("l.nodl") == bytes);
  EXPECT_EQ(Content("start").size(), 1u);  // the new session
  const auto appends = Content("append_v2");
  ASSERT_EQ(appends.size(), 2u);
  EXPECT_NE(appends[0].Header("dropbox-api-arg").find("\"gone\""), std::string::npos);
  EXPECT_FALSE(RFile::FileExists(Waiting(u"l.nodl")));
  EXPECT_FALSE(AnyBookkeeping(u"l.nodl"));
}

TEST_F(DropboxUpload, ConflictSendsNothingAndLeavesANote) {
  // Added before the client is made, so the drive's copy is part of its first listing.
  fake.AddFile("Maps", "c.nodl", "theirs", "2024-05-01T00:00:00Z");
  Client client = Mapped();
  CloudTest::WriteFile(MirrorOf(u"Maps/c.nodl"), "ours");
  // Older than the drive's May 1, so the drive has changed since this copy was last in step and
  // sending it would overwrite that change.
  client->SetLocalTime(u"Maps/c.nodl", u"2024-04-01T00:00:00Z");
  Upload(*client, u"Maps/c.nodl");
  const auto posts = WaitForUpload();
  EXPECT_EQ(End(posts), u"Upload failed: Conflict detected for c");
  bool conflict = false;
  for (const auto& post : posts) {
    if (post.id != kUpConflict) continue;
    conflict = true;
    EXPECT_EQ(post.text, u"Maps/c.nodl");
    // The conflict post carries the drive's time in its second text.
    EXPECT_EQ(post.text2, u"2024-05-01T00:00:00Z");
  }
  EXPECT_TRUE(conflict);
  EXPECT_TRUE(Content("append_v2").empty());
  EXPECT_EQ(StoredBytes("c.nodl"), "theirs");
  const std::string note = CloudTest::ReadFile(ServiceFolder() + u"/Conflicts/Maps/c.nodl");
  // regex_match has to cover the whole note, so text or a line break after the time fails as well.
  EXPECT_TRUE(std::regex_match(
      note, std::regex("Conflict Detected:[A-Z][a-z]{2} [0-9]{2}, [0-9]{4} [0-9]{2}:[0-9]{2}(AM|PM)")))
      << note;
  // The user's version stays queued with its noted time, although this run has ended and the file
  // is idle again.
  EXPECT_TRUE(RFile::FileExists(Waiting(u"Maps/c.nodl")));
  EXPECT_TRUE(RFile::FileExists(Waiting(u"Maps/c.nodl") + u".notedmodtime"));
  EXPECT_EQ(client->GetFileState(u"Maps/c.nodl"), 1);
}

// The whole text must be a number: trailing letters and an empty file are refused, while a leading
// plus sign is accepted and "+0" resumes from 0.
TEST_F(DropboxUpload, OffsetFileIsReadAsUnsignedDecimal) {
  struct Case {
    const char16_t* offset;
    const char16_t* ending;
  };
  const Case cases[] = {{u"12abc", u"Upload failed: The upload offset is not a number."},
                        {u"", u"Upload failed: The upload offset is not a number."},
                        {u"+0", u"ok"}};
  Client client = Mapped();
  for (const Case& c : cases) {
    SCOPED_TRACE(RStringUtils::ToUTF8(c.offset));
    const std::u16string path = u"o" + RStringUtils::Int64ToString(&c - cases) + u".nodl";
    {
      std::lock_guard<std::mutex> lock(fake.mtx);
      // Opens the session, or empties it again for the next row, so that an offset of 0 matches
      // what the fake holds.
      fake.sessions["kept"].clear();
    }
    Pending(path, Bytes(700), u"kept", c.offset);
    Upload(*client, path, true);
    EXPECT_EQ(End(WaitForUpload()), c.ending);
  }
}

// An edit made while bytes are on their way must not be lost. The waiting copy already being sent
// reaches the drive, the checksum against the mirror fails, and the edited mirror becomes the new
// waiting copy.
TEST_F(DropboxUpload, MirrorEditedDuringUploadIsQueuedAgain) {
  Client client = Mapped();
  const std::string sent = Bytes(6000, 3);
  const std::string edited = Bytes(6500, 4);
  CloudTest::WriteFile(MirrorOf(u"e.nodl"), sent);
  fake.holdAppendAt = 0;
  Upload(*client, u"e.nodl");
  // The edit must come after the append has arrived. Any earlier and the waiting copy might be
  // taken from the edited file, leaving nothing to detect.
  ASSERT_TRUE(TestEnv::WaitUntil([&]() { return !Content("append_v2").empty(); }));
  CloudTest::WriteFile(MirrorOf(u"e.nodl"), edited);
  fake.server.ReleaseHeld();
  EXPECT_EQ(End(WaitForUpload()), u"File checksum failed.");
  EXPECT_TRUE(StoredBytes("e.nodl") == sent);
  EXPECT_TRUE(CloudTest::ReadFile(Waiting(u"e.nodl")) == edited);
  EXPECT_EQ(client->GetFileState(u"e.nodl"), 1);
}

// Covers both ways in. An empty file is refused before a session is opened, and its waiting copy
// and bookkeeping are removed, so it is not tried again.
TEST_F(DropboxUpload, EmptyFilesAreRefused) {
  Client client = Mapped();
  CloudTest::WriteFile(MirrorOf(u"empty.nodl"), "");
  Upload(*client, u"empty.nodl");
  EXPECT_EQ(End(WaitForUpload()), u"Upload failed: The file was empty.");
  EXPECT_FALSE(RFile::FileExists(Waiting(u"empty.nodl")));
  EXPECT_EQ(client->GetFileState(u"empty.nodl"), 1);
  Pending(u"gone.nodl", "", u"s", u"0");
  Upload(*client, u"gone.nodl", true);
  EXPECT_EQ(End(WaitForUpload()), u"Upload failed: The file was empty.");
  EXPECT_FALSE(RFile::FileExists(Waiting(u"gone.nodl")));
  EXPECT_FALSE(AnyBookkeeping(u"gone.nodl"));
  EXPECT_TRUE(Content("start").empty());
}

// A file in state 2, 3 or 4 belongs to another operation. The busy check comes before the look at
// the waiting copy: a missing or empty one still gives "The file is busy." and nothing is deleted.
TEST_F(DropboxUpload, BusyFileIsLeftAlone) {
  struct Case {
    const char* name;
    int32_t state;
    bool resumable;
    const char* waiting;  // nullptr: none
  };
  const Case cases[] = {
      {"upload while downloading", 3, false, "w"},
      {"resume while uploading, no waiting copy", 2, true, nullptr},
      {"resume while uploading, empty waiting copy", 2, true, ""},
      {"resume while moving", 4, true, "w"},
  };
  Client client = Mapped();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = u"b" + RStringUtils::Int64ToString(&c - cases) + u".nodl";
    // Pending writes a waiting copy of its own, which the next lines replace or delete to suit the
    // row.
    Pending(path, "mirror", u"s", u"0");
    if (c.waiting)
      CloudTest::WriteFile(Waiting(path), c.waiting);
    else
      RFile::DeleteFile(Waiting(path));
    client->SetFileState(path, c.state);
    Upload(*client, path, c.resumable);
    EXPECT_EQ(End(WaitForUpload()), u"The file is busy.");
    EXPECT_EQ(client->GetFileState(path), c.state);
    EXPECT_TRUE(AnyBookkeeping(path));
    EXPECT_EQ(RFile::FileExists(Waiting(path)), c.waiting != nullptr);
  }
  EXPECT_TRUE(Content("start").empty());
}

// 40 MiB make five pieces of 8 MiB. The first client is stopped during the third, and a second
// client has to finish the same session from the files on disk.
TEST_F(DropboxUpload, BigFileGoesInPiecesAndResumesFromTheLastConfirmedOne) {
  const std::string bytes = Bytes(40 * kMiB, 5);
  CloudTest::WriteFile(MirrorOf(u"big.nodl"), bytes);
  const uint64_t piece = RDropBoxAPI::kAppendPieceBytes;
  {
    Client first = Mapped();
    // Holds the answer to the append at 16 MiB, so the first client stops with exactly two pieces
    // confirmed.
    fake.holdAppendAt = 2 * piece;
    Upload(*first, u"big.nodl");
    ASSERT_TRUE(TestEnv::WaitUntil([&]() { return Content("append_v2").size() == 3; }));
    // Gives up the smart pointer's ownership, as the client deletes itself once idle. It is told
    // to end before the held answer is let go, so that it does not carry on with the fourth piece.
    first.release()->ReleaseWhenIdle();
    fake.server.ReleaseHeld();
    // Whether the worker notices the end or the broken request first is a matter of timing, so
    // both texts are accepted.
    const std::u16string ending = End(WaitForUpload());
    EXPECT_TRUE(ending == u"Api terminating." || ending.substr(0, 15) == u"Upload failed: ")
        << RStringUtils::ToUTF8(ending);
  }
  std::u16string offset;
  RFile::ReadTextFile(Waiting(u"big.nodl") + u".uploadoffset", offset);
  // Two pieces of 8388608 bytes. The third was sent but not confirmed, so it must not be counted.
  EXPECT_EQ(offset, u"16777216");
  Client second = Mapped();
  Upload(*second, u"big.nodl", true);
  ASSERT_EQ(End(WaitForUpload()), u"ok");
  EXPECT_TRUE(StoredBytes("big.nodl") == bytes);
  // Counts both runs: the second one opened no session of its own.
  EXPECT_EQ(Content("start").size(), 1u);
  std::vector<uint64_t> offsets;
  for (const auto& append : Content("append_v2")) {
    const web::json::value arg = web::json::value::parse(append.Header("dropbox-api-arg"));
    offsets.push_back(arg.at("cursor").at("offset").as_number().to_uint64());
    EXPECT_LE(std::stoull(append.Header("content-length")), piece);
  }
  // The resumed run asks from its last confirmed piece; the service puts
  // it at the held one's end.
  const std::vector<uint64_t> expected = {0, piece, 2 * piece, 2 * piece, 3 * piece, 4 * piece};
  EXPECT_EQ(offsets, expected);
}

// The conflict check (a get_metadata) goes before every append; the finish
// follows the append that took the last bytes without another check; one
// more get_metadata gives the time and the hash to check.
TEST_F(DropboxUpload, EveryAppendIsCheckedForAConflictAndOneQueryFollowsTheFinish) {
  // The second row is 1000 bytes over one piece, so it needs two appends and with them two checks.
  struct Case {
    const char16_t* path;
    size_t size;
    std::vector<std::string> calls;
  };
  const size_t piece = RDropBoxAPI::kAppendPieceBytes;
  const Case cases[] = {
      {u"one.nodl", 20000, {"start", "meta", "append", "finish", "meta"}},
      {u"two.nodl", piece + 1000,
       {"start", "meta", "append", "meta", "append", "finish", "meta"}},
  };
  Client client = Mapped();
  for (const Case& c : cases) {
    SCOPED_TRACE(RStringUtils::ToUTF8(c.path));
    const size_t before = fake.server.RequestCount();
    CloudTest::WriteFile(MirrorOf(c.path), Bytes(c.size, 3));
    Upload(*client, c.path);
    ASSERT_EQ(End(WaitForUpload()), u"ok");
    std::vector<std::string> calls;
    const std::vector<FakeHttpRequest> requests = fake.server.Requests();
    for (size_t i = before; i < requests.size(); ++i) {
      const std::string& target = requests[i].target;
      if (target == "/2/files/get_metadata") {
        // Queries before the start call belong to the preparation and are left out; the sequence
        // is compared from "start" on.
        if (!calls.empty()) calls.push_back("meta");
      } else if (target.rfind("/c/files/upload_session/", 0) == 0) {
        // 24 is the length of "/c/files/upload_session/", which leaves the bare call name.
        calls.push_back(target.substr(24) == "append_v2" ? "append" : target.substr(24));
      }
    }
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(DropboxUpload, FinishThatCannotBeSentPostsOnlyTheFailure) {
  Client client = Mapped();
  CloudTest::WriteFile(MirrorOf(u"f.nodl"), Bytes(3000));
  // One try and three repeats, all dropped, use up the attempts for the finish.
  for (int i = 0; i < 4; ++i)
    fake.Inject("files/upload_session/finish", FakeHttpAnswer::Behaviour(FakeHttpAnswer::Mode::kReset));
  Upload(*client, u"f.nodl");
  const auto posts = WaitForUpload();
  EXPECT_EQ(End(posts), u"Upload failed: Upload failed: Request to finish upload session failed.");
  for (const auto& post : posts) EXPECT_FALSE(post.id == kUpProgress && !post.text2.empty());
  std::u16string offset;
  RFile::ReadTextFile(Waiting(u"f.nodl") + u".uploadoffset", offset);
  // Equal to the file size, so the stored offset says that only the finish is missing.
  EXPECT_EQ(offset, u"3000");
  // Every byte is there: the next run only finishes.
  Upload(*client, u"f.nodl", true);
  EXPECT_EQ(End(WaitForUpload()), u"ok");
  EXPECT_EQ(Content("append_v2").size(), 1u);
  EXPECT_TRUE(StoredBytes("f.nodl") == Bytes(3000));
}

TEST_F(DropboxUpload, WaitingCopyIsRefreshedOnlyWhenOlder) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    // Subtracted from the mirror's time, so 60 makes the waiting copy a minute older and -60 a
    // minute newer. The rows "none" and "as new" both have 0, which is why the name decides below
    // whether a copy is written.
    int waitingAge;  // seconds older than the mirror copy; 0: none
    bool refreshed;
  };
  const Case cases[] = {{"none", 0, true}, {"older", 60, true}, {"as new", -0, false},
                        {"newer", -60, false}};
  Client client = Mapped();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = u"q/w" + RStringUtils::Int64ToString(&c - cases) + u".nodl";
    CloudTest::WriteFile(MirrorOf(path), "mirror");
    // The mirror's own time is the reference instead of the clock, which makes "as new" an exact
    // tie.
    const auto now = fs::last_write_time(RFile::PathToSystem(MirrorOf(path)));
    if (std::string(c.name) != "none") {
      CloudTest::WriteFile(Waiting(path), "waiting");
      fs::last_write_time(RFile::PathToSystem(Waiting(path)),
                          now - std::chrono::seconds(c.waitingAge));
    }
    std::u16string error;
    // Leaving a newer copy alone counts as success too.
    EXPECT_TRUE(client->CopyToUploadingFolder(path, error));
    EXPECT_EQ(CloudTest::ReadFile(Waiting(path)), c.refreshed ? "mirror" : "waiting");
  }
  // A new local file: registered and queued.
  CloudTest::WriteFile(MirrorOf(u"new.nodl"), "fresh");
  std::u16string error;
  ASSERT_TRUE(client->SetFileRecord(u"new.nodl", error, 1));
  EXPECT_TRUE(client->HasPath(u"new.nodl"));
  // Id and cloud time stay empty until an upload gives the file a place on the drive; the local
  // time comes from the mirror file.
  EXPECT_EQ(client->GetFileId(u"new.nodl"), u"");
  EXPECT_EQ(client->GetCloudTime(u"new.nodl"), u"");
  EXPECT_EQ(client->GetLocalTime(u"new.nodl"),
            client->FormatLocalFileTime(RFile::GetModifiedTime(MirrorOf(u"new.nodl"))));
  EXPECT_EQ(CloudTest::ReadFile(Waiting(u"new.nodl")), "fresh");
}

}  // namespace
