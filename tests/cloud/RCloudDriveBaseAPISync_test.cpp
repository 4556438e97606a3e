/*
 * Checks how a cloud client keeps its maps of ids, states and times in step with the local mirror,
 * the time records and the transfer folders. Tests put real files in those folders, run a scan,
 * and then play the cloud's side by setting ids, states and times by hand. The four list methods
 * compare the two sides, and they refuse to answer until Enumerate has succeeded. The remaining
 * tests cover renaming, pruning, the trash, the upload count and the asynchronous scan, whose
 * result arrives as a post.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "CloudTestSupport.h"
#include "cloud/RCloudDriveBaseAPI.h"
#include "foundation/RThreadScope.h"
#include "foundation/RTime.h"

namespace {

using Entries = std::map<std::u16string, bool>;

// Gives each test a client with a service name of its own, so files left by one test are not seen
// by the next.
class CloudSync : public ::testing::Test {
 protected:
  // Installed a second time because this also empties the post list, dropping whatever was posted
  // while the members were constructed.
  void SetUp() override { CloudTest::InstallHooks(); }
  void Mirror(const std::u16string& path, const std::string& bytes = "map") {
    CloudTest::WriteFile(client.GetLocalAppFolder() + u"/" + path, bytes);
  }
  void MirrorFolder(const std::u16string& path) {
    RFile::CreateFolderTree(client.GetLocalAppFolder() + u"/" + path);
  }
  // Writes a time record. Its name is the file's path in the mirror plus ".cloudtime" or
  // ".localtime", so records follow the same folder tree as the mirror.
  void Record(const std::u16string& name, const std::string& text) {
    CloudTest::WriteFile(client.GetModifiedTimesFolder() + u"/" + name, text);
  }
  bool RecordExists(const std::u16string& name) {
    return RFile::FileExists(client.GetModifiedTimesFolder() + u"/" + name);
  }
  // Takes a member pointer so that one helper serves all the lists. The map starts with a "stale"
  // entry, so a list method that adds to its output without clearing it fails the comparison. In
  // the result, true marks a folder and false a file.
  Entries List(bool (RCloudDriveBaseAPI::*list)(const std::u16string&, Entries&, std::u16string&,
                                                 bool, bool),
               const std::u16string& folder = u"", bool recursive = true) {
    Entries entries{{u"stale", true}};
    std::u16string error;
    EXPECT_TRUE((client.*list)(folder, entries, error, true, recursive));
    return entries;
  }
  // The hooks come first: the client asks them for its service name.
  bool hooksInstalled = (CloudTest::InstallHooks(), true);
  TestClient client;
};

TEST_F(CloudSync, ListsRefuseBeforeAnyScan) {
  std::u16string error;
  Entries entries;
  for (auto list : {&RCloudDriveBaseAPI::ListFolderEntries, &RCloudDriveBaseAPI::ListMissingLocally,
                    &RCloudDriveBaseAPI::ListMissingInCloud, &RCloudDriveBaseAPI::ListChangedInCloud}) {
    // Cleared on each round, so that a message left by the previous list cannot satisfy the check.
    error.clear();
    EXPECT_FALSE((client.*list)(u"", entries, error, true, true));
    EXPECT_EQ(error, u"The cloud files have not been enumerated.");
  }
}

// A record survives only if its suffix is a known one and its file is still in the mirror. The
// others are deleted from disk as well as ignored, and a records folder left empty, such as Old,
// goes with them. A path without a record reads as an empty time.
TEST_F(CloudSync, LoadModifiedTimesKeepsRecordsOfExistingFilesOnly) {
  Mirror(u"a.nodl");
  Mirror(u"Projects/b.nodl");
  Record(u"a.nodl.cloudtime", "2024-01-01T00:00:00Z");
  Record(u"a.nodl.localtime", "2023-12-31T00:00:00Z");
  Record(u"a.nodl.junk", "x");
  Record(u"gone.nodl.cloudtime", "2024-01-01T00:00:00Z");
  Record(u"Projects/b.nodl.localtime", "2024-02-02T00:00:00Z");
  Record(u"Old/z.nodl.cloudtime", "2024-01-01T00:00:00Z");
  client.LoadModifiedTimes();
  EXPECT_EQ(client.GetCloudTime(u"a.nodl"), u"2024-01-01T00:00:00Z");
  EXPECT_EQ(client.GetLocalTime(u"a.nodl"), u"2023-12-31T00:00:00Z");
  EXPECT_TRUE(client.HasLocalTime(u"Projects/b.nodl"));
  EXPECT_TRUE(RecordExists(u"a.nodl.cloudtime"));
  EXPECT_FALSE(RecordExists(u"a.nodl.junk"));
  EXPECT_FALSE(RecordExists(u"gone.nodl.cloudtime"));
  EXPECT_FALSE(RFile::IsFolder(client.GetModifiedTimesFolder() + u"/Old"));
  EXPECT_EQ(client.GetCloudTime(u"gone.nodl"), u"");
}

TEST_F(CloudSync, EnumerateMapsTheMirrorAndRewritesNothingWhenUnchanged) {
  Mirror(u"a.nodl");
  Mirror(u"notes.txt");
  Mirror(u"Projects/b.nodl");
  Mirror(u"Projects/Deep/c.nodl");
  client.SetFileState(u"a.nodl", 8);  // open for editing survives the scan
  std::u16string error;
  ASSERT_TRUE(client.Enumerate(error));
  EXPECT_TRUE(client.IsEnumerated());
  // A scan of the mirror is enough for the lists to work, but it does not count as a complete
  // enumeration.
  EXPECT_FALSE(client.IsEnumerationComplete());
  EXPECT_EQ(client.GetFileState(u"a.nodl"), 8);
  // Files and folders found by the scan get state 1, unless they already had a state such as the 8
  // above.
  EXPECT_EQ(client.GetFileState(u"Projects/Deep/c.nodl"), 1);
  EXPECT_EQ(client.GetFileState(u"Projects"), 1);
  EXPECT_TRUE(client.HasPath(u"Projects/Deep"));
  EXPECT_FALSE(client.HasFileId(u"a.nodl"));  // known from the mirror only
  const std::u16string time = client.FormatLocalFileTime(
      RFile::GetModifiedTime(client.GetLocalAppFolder() + u"/Projects/Deep/c.nodl"));
  EXPECT_EQ(client.GetLocalTime(u"Projects/Deep/c.nodl"), time);
  EXPECT_EQ(CloudTest::ReadFile(client.GetModifiedTimesFolder() + u"/Projects/Deep/c.nodl.localtime"),
            RStringUtils::ToUTF8(time));

  std::vector<std::u16string> records;
  RFile::ListFolder(client.GetModifiedTimesFolder(), records, true, false, true);
  // One local time record for each of the four mirrored files.
  ASSERT_EQ(records.size(), 4u);
  std::map<std::u16string, timespec> before;
  for (const auto& r : records) {
    struct stat st {};
    stat(RStringUtils::ToUTF8(r).c_str(), &st);
    before[r] = st.st_mtim;
  }
  // The second scan may run within the same second as the first, so the nanoseconds are compared
  // too; whole seconds alone could hide a rewrite.
  ASSERT_TRUE(client.Enumerate(error));
  for (const auto& [r, when] : before) {
    struct stat st {};
    stat(RStringUtils::ToUTF8(r).c_str(), &st);
    EXPECT_EQ(st.st_mtim.tv_sec, when.tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, when.tv_nsec) << RStringUtils::ToUTF8(r);
  }

  const Entries root = List(&RCloudDriveBaseAPI::ListFolderEntries, u"", false);
  EXPECT_EQ(root, (Entries{{u"Projects", true}, {u"a.nodl", false}, {u"notes.txt", false}}));
  EXPECT_EQ(List(&RCloudDriveBaseAPI::ListFolderEntries, u"Projects", false),
            (Entries{{u"Projects/Deep", true}, {u"Projects/b.nodl", false}}));
  // Recursive listing adds Projects/Deep/c.nodl to the two entries above.
  EXPECT_EQ(List(&RCloudDriveBaseAPI::ListFolderEntries, u"Projects", true).size(), 3u);
  Entries full;
  // With the fourth argument false the keys are full local paths instead of paths relative to the
  // app folder.
  ASSERT_TRUE(client.ListFolderEntries(u"Projects", full, error, false, false));
  EXPECT_EQ(full.count(client.GetLocalAppFolder() + u"/Projects/b.nodl"), 1u);
}

TEST_F(CloudSync, AnUnchangedFileIsNotChangedAndANewerCloudTimeIsSeenEastOfUtc) {
  // POSIX zone strings reverse the sign, so this is 5:45 ahead of UTC. A file modified at 12:00
  // UTC reads 17:45 on the local clock. If that were compared with b's cloud time of 13:00 UTC
  // without conversion, the cloud copy would look older and the change would be missed.
  ScopedTimeZone zone("<+0545>-5:45");
  Mirror(u"a.nodl");
  Mirror(u"b.nodl");
  std::u16string error;
  ASSERT_TRUE(client.Enumerate(error));
  const int64_t modified = RFile::GetModifiedTime(client.GetLocalAppFolder() + u"/a.nodl");
  const std::u16string pattern = u"%Y-%m-%dT%H:%M:%SZ";
  // The cloud holds a's very copy, and a copy of b made an hour later.
  client.SetCloudTime(u"a.nodl", RTime::FormatTimeUtc(modified, pattern));
  client.SetCloudTime(u"b.nodl", RTime::FormatTimeUtc(modified + 3600, pattern));
  EXPECT_EQ(List(&RCloudDriveBaseAPI::ListChangedInCloud), (Entries{{u"b.nodl", false}}));
}

TEST_F(CloudSync, TheFourListsFilterAsTheSyncThreadNeeds) {
  Mirror(u"a.nodl");
  Mirror(u"gone.nodl");
  Mirror(u"notes.txt");
  Mirror(u"odd./x.nodl");
  Mirror(u"new.nodl");
  Mirror(u"waiting.nodl");
  Mirror(u"Projects/b.nodl");
  MirrorFolder(u"Empty");
  std::u16string error;
  ASSERT_TRUE(client.Enumerate(error));
  // A cloud listing: these paths exist on the drive.
  client.ResetPathMaps();
  // Of these, cloud.nodl, dl.nodl, part.nodl and CloudFolder have no counterpart in the mirror,
  // while gone.nodl, new.nodl, waiting.nodl and Empty exist only locally.
  for (const char16_t* path : {u"a.nodl", u"Projects", u"Projects/b.nodl", u"cloud.nodl",
                               u"dl.nodl", u"part.nodl", u"CloudFolder"}) {
    client.SetFileId(path, std::u16string(u"id:") + path);
    client.SetIsFolder(path, std::u16string(path) == u"Projects" ||
                                 std::u16string(path) == u"CloudFolder");
    client.SetFileState(path, 1);
  }
  // States 3 and 2 mark transfers already in hand: dl.nodl must not be fetched again, nor new.nodl
  // offered again for upload.
  client.SetFileState(u"dl.nodl", 3);
  client.SetFileState(u"new.nodl", 2);
  // A file in a transfer folder has the same effect without any state: part.nodl is not listed as
  // missing locally, nor waiting.nodl as missing in the cloud.
  CloudTest::WriteFile(client.GetDownloadingFolder() + u"/part.nodl", "half");
  CloudTest::WriteFile(client.GetUploadingFolder() + u"/waiting.nodl", "copy");

  // CloudFolder is absent here because this list leaves out folders, whereas ListMissingInCloud
  // below does report the folder Empty.
  EXPECT_EQ(List(&RCloudDriveBaseAPI::ListMissingLocally), (Entries{{u"cloud.nodl", false}}));
  // notes.txt and the "odd." folder are never mapped by a listing, so they
  // are not missing from it.
  EXPECT_EQ(List(&RCloudDriveBaseAPI::ListMissingInCloud),
            (Entries{{u"Empty", true}, {u"gone.nodl", false}}));
  EXPECT_EQ(List(&RCloudDriveBaseAPI::ListMissingInCloud, u"Projects"), Entries{});

  // Only a strictly newer cloud time counts. The file a.nodl is a day newer in the cloud and is
  // listed; Projects/b.nodl has equal times and is not.
  client.SetCloudTime(u"a.nodl", u"2024-01-02T00:00:00Z");
  client.SetLocalTime(u"a.nodl", u"2024-01-01T00:00:00Z");
  client.SetCloudTime(u"Projects/b.nodl", u"2024-01-01T00:00:00Z");
  client.SetLocalTime(u"Projects/b.nodl", u"2024-01-01T00:00:00Z");
  client.SetCloudTime(u"cloud.nodl", u"2024-01-02T00:00:00Z");  // no local time
  client.SetCloudTime(u"dl.nodl", u"2024-01-02T00:00:00Z");
  client.SetLocalTime(u"dl.nodl", u"2024-01-01T00:00:00Z");  // downloading
  client.SetCloudTime(u"waiting.nodl", u"2024-01-02T00:00:00Z");
  client.SetLocalTime(u"waiting.nodl", u"2024-01-01T00:00:00Z");  // upload waits
  EXPECT_EQ(List(&RCloudDriveBaseAPI::ListChangedInCloud, u"Projects"),
            (Entries{{u"a.nodl", false}}));  // the folder does not restrict it
}

// The files our own writers leave for a moment beside a file they replace
// (the temporary being written, the old file put aside) are never missing
// from the cloud, whatever kinds of file are synchronised.
TEST_F(CloudSync, WritersTemporariesAreNeverMissingInTheCloud) {
  // A temporary is recognised by its full pattern: ".tarlen-" or ".tarlen-replaced-", then two
  // numbers, with ".tmp" ending the first form.
  Mirror(u"gone.nodl");
  Mirror(u"notes.txt");
  Mirror(u".tarlen-123-4.tmp");
  Mirror(u".tarlen-replaced-123-5");
  Mirror(u"Projects/.tarlen-77-1.tmp");
  Mirror(u"Projects/.tarlen-replaced-77-2");
  // Names of the user's that only look alike.
  Mirror(u".tarlen-x.tmp");
  Mirror(u"tarlen-1-2.tmp");
  std::u16string error;
  ASSERT_TRUE(client.Enumerate(error));
  client.ResetPathMaps();
  // Projects is made known to the cloud so that the folder itself is not reported, leaving only
  // its two temporaries to be filtered out.
  client.SetFileId(u"Projects", u"id:Projects");
  client.SetIsFolder(u"Projects", true);
  struct Case {
    const char16_t* kinds;
    Entries missing;
  };
  // An empty list of kinds lets every file through, so only the temporary check can hold the
  // writers' files back. With "nodl,tmp" the extension matches as well, and the lookalikes appear
  // while the real temporaries still do not.
  const Case cases[] = {
      {u"", {{u".tarlen-x.tmp", false}, {u"gone.nodl", false}, {u"notes.txt", false},
             {u"tarlen-1-2.tmp", false}}},
      {u"nodl", {{u"gone.nodl", false}}},
      {u"nodl,tmp", {{u".tarlen-x.tmp", false}, {u"gone.nodl", false}, {u"tarlen-1-2.tmp", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(RStringUtils::ToUTF8(c.kinds));
    client.SetFileExtensions(c.kinds);
    EXPECT_EQ(List(&RCloudDriveBaseAPI::ListMissingInCloud), c.missing);
  }
}

// A folder is not inside itself, and the match ends at a slash, so AB/c.nodl is not in A. The
// empty folder name stands for the root: without recursion it holds a.nodl but not A/b.nodl.
TEST_F(CloudSync, IsInFolderByName) {
  struct Case {
    std::u16string folder, path;
    bool recursive, expected;
  };
  const Case cases[] = {
      {u"", u"a.nodl", false, true},        {u"", u"A/b.nodl", false, false},
      {u"", u"A/b.nodl", true, true},       {u"A", u"A", true, false},
      {u"A", u"A/b.nodl", false, true},     {u"A", u"A/B/c.nodl", false, false},
      {u"A", u"A/B/c.nodl", true, true},    {u"A", u"AB/c.nodl", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(client.IsInFolder(c.folder, c.path, c.recursive, true), c.expected)
        << RStringUtils::ToUTF8(c.folder + u" | " + c.path);
  }
}

TEST_F(CloudSync, RenamePathPrefixMovesTheFolderAndItsTreeOnly) {
  for (const char16_t* path : {u"A", u"A/y.nodl", u"A/B/z.nodl", u"AB", u"AB/x.nodl", u"A.nodl"}) {
    // Each id equals the starting path, so after the rename an id tells where its entry came from.
    client.SetFileId(path, path);
    client.SetFileState(path, 1);
    client.SetCloudTime(path, u"t");
  }
  // An entry already at the destination must give way to the one moved onto it.
  client.SetFileId(u"Z/y.nodl", u"overwritten");
  client.RenamePathPrefix(u"A", u"Z");
  EXPECT_EQ(client.GetFileId(u"Z"), u"A");
  EXPECT_EQ(client.GetFileId(u"Z/y.nodl"), u"A/y.nodl");
  EXPECT_EQ(client.GetFileId(u"Z/B/z.nodl"), u"A/B/z.nodl");
  // The old keys have to disappear, or the folder would exist under both names. AB and A.nodl
  // merely begin with the same letter and stay put.
  EXPECT_FALSE(client.HasPath(u"A"));
  EXPECT_FALSE(client.HasCloudPath(u"A/y.nodl"));
  EXPECT_EQ(client.GetFileId(u"AB/x.nodl"), u"AB/x.nodl");
  EXPECT_EQ(client.GetFileId(u"A.nodl"), u"A.nodl");
  EXPECT_EQ(client.GetFileState(u"Z/B/z.nodl"), 1);
}

TEST_F(CloudSync, PruneMapsKeepsBusyStatesOnly) {
  for (const char16_t* path : {u"kept.nodl", u"idle.nodl", u"busy.nodl", u"cloud.nodl"}) {
    client.SetFileId(path, path);
    client.SetCloudTime(path, u"t");
    client.SetLocalTime(path, u"t");
  }
  client.SetFileState(u"kept.nodl", 1);
  client.SetFileState(u"idle.nodl", 1);
  client.SetFileState(u"busy.nodl", 3);
  client.SetFileState(u"cloud.nodl", 0);
  // The argument names the paths to keep. Of the others, only busy.nodl in state 3 leaves a trace:
  // its state stays so that a running transfer is not forgotten, while its id and local time go.
  // States 1 and 0 are dropped entirely.
  client.PruneMaps({u"kept.nodl"});
  EXPECT_TRUE(client.HasPath(u"kept.nodl"));
  EXPECT_FALSE(client.HasPath(u"busy.nodl"));
  // HasPath and HasCloudPath differ here: the remaining state is enough for the second but not for
  // the first.
  EXPECT_TRUE(client.HasCloudPath(u"busy.nodl"));
  EXPECT_EQ(client.GetFileState(u"busy.nodl"), 3);
  EXPECT_FALSE(client.HasCloudPath(u"idle.nodl"));
  EXPECT_FALSE(client.HasCloudPath(u"cloud.nodl"));
  EXPECT_FALSE(client.HasLocalTime(u"busy.nodl"));
}

TEST_F(CloudSync, MoveToTrashKeepsSameNamedItemsAndNamesItsFailures) {
  Mirror(u"One/b.nodl", "first");
  Mirror(u"Two/b.nodl", "second");
  Mirror(u"Two/Sub/c.nodl");
  Record(u"One/b.nodl.cloudtime", "t");
  Record(u"Two/Sub/c.nodl.cloudtime", "t");
  std::u16string error;
  ASSERT_TRUE(client.MoveToTrash(u"One/b.nodl", true, error));
  ASSERT_TRUE(client.MoveToTrash(u"Two/b.nodl", true, error));
  const std::u16string trash = client.GetTrashFolder();
  EXPECT_EQ(CloudTest::ReadFile(trash + u"/b.nodl"), "first");
  EXPECT_EQ(CloudTest::ReadFile(trash + u"/b (2).nodl"), "second");
  const std::string when = CloudTest::ReadFile(trash + u"/b (2).nodl.deletetime");
  EXPECT_FALSE(when.empty());
  EXPECT_EQ(when.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_TRUE(RFile::FileExists(trash + u"/b.nodl.deletetime"));
  EXPECT_FALSE(RecordExists(u"One/b.nodl.cloudtime"));

  // A folder moves as a whole with its contents, and its subtree of records is deleted.
  ASSERT_TRUE(client.MoveToTrash(u"Two/Sub", true, error));
  EXPECT_TRUE(RFile::FileExists(trash + u"/Sub/c.nodl"));
  EXPECT_FALSE(RFile::IsFolder(client.GetModifiedTimesFolder() + u"/Two/Sub"));

  // Without the trash: deleted outright.
  Mirror(u"plain.nodl");
  ASSERT_TRUE(client.MoveToTrash(u"plain.nodl", false, error));
  EXPECT_FALSE(RFile::FileExists(client.GetLocalAppFolder() + u"/plain.nodl"));

  EXPECT_FALSE(client.MoveToTrash(u"missing.nodl", true, error));
  EXPECT_EQ(error, u"Delete failed: Failed to move the delete file to the trash folder.");

  RFile::DeleteFolder(trash);
  // A plain file at the trash path makes creating the folder fail, which gives a different message
  // from the failed move above.
  CloudTest::WriteFile(trash, "a file where the trash belongs");
  Mirror(u"c.nodl");
  EXPECT_FALSE(client.MoveToTrash(u"c.nodl", true, error));
  EXPECT_EQ(error, u"Delete failed: to create the target trash folder to move the contents to.");
}

// Seven files are written and two count: a.nodl and sub/b.nodl. The search goes into subfolders,
// and the bookkeeping suffixes are matched without regard to case.
TEST_F(CloudSync, CountPendingUploadsSkipsBookkeepingInAnyCase) {
  const std::u16string up = client.GetUploadingFolder();
  for (const char16_t* name : {u"a.nodl", u"a.nodl.uploadresume", u"a.nodl.UPLOADOFFSET",
                               u"sub/b.nodl", u"sub/b.nodl.NotedModTime", u"c.uploadnew",
                               u"d.UploadId"}) {
    CloudTest::WriteFile(up + u"/" + name, "x");
  }
  EXPECT_EQ(client.CountPendingUploads(), 2);
}

TEST_F(CloudSync, EnumerateAsyncPostsItsResultToTheReceiver) {
  Mirror(u"a.nodl");
  // The first number is posted on success and the second on failure.
  client.EnumerateAsync(302, 303, CloudTest::Receiver(1));
  std::vector<CloudTest::Post> posts = CloudTest::WaitForPosts();
  // The post can arrive while the worker is still finishing, so the client must be idle before it
  // is checked further or destroyed.
  ASSERT_TRUE(RThreadScope::WaitUntilOwnerUnused(&client));
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].id, 302);
  EXPECT_EQ(posts[0].target, CloudTest::Receiver(1));

  // Without its folder the scan has nothing to read and fails, so 303 is posted with an empty
  // text. The enumerating flag must be cleared on this path too.
  TestClient bare(false);
  bare.EnumerateAsync(302, 303, CloudTest::Receiver(2));
  posts = CloudTest::WaitForPosts();
  ASSERT_TRUE(RThreadScope::WaitUntilOwnerUnused(&bare));
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].id, 303);
  EXPECT_EQ(posts[0].text, u"");
  EXPECT_FALSE(bare.IsEnumerating());
}

}  // namespace
