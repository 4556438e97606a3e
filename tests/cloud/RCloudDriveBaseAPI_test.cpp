/*
 * Checks the bookkeeping a cloud client does without talking to a service: the states of its
 * paths, its folder flags, its time records and the folders that hold them. The tests build a
 * TestClient once the fixture has installed the hooks, then call it directly. State changes are
 * conditional claims on a map in memory, while times are also kept as files, so some tests delete
 * or edit those files behind the client to tell the cache from the disk.
 */
#include "cloud/RCloudDriveBaseAPI.h"

#include <gtest/gtest.h>

#include "CloudTestSupport.h"

namespace {

class CloudMirror : public ::testing::Test {
 protected:
  void SetUp() override { CloudTest::InstallHooks(); }
};

TEST_F(CloudMirror, FoldersAndStateFilesAreNamedByTheService) {
  TestClient client;
  const std::u16string service = RFile::GetAppDataFolder() + u"/" + client.GetServiceFolderName();
  EXPECT_EQ(client.GetServiceFolder(), service);
  EXPECT_EQ(client.GetLocalAppFolder(), service + u"/Tarlen");
  EXPECT_EQ(client.GetModifiedTimesFolder(), service + u"/ModifiedTimes");
  EXPECT_EQ(client.GetConflictsFolder(), service + u"/Conflicts");
  EXPECT_EQ(client.GetDownloadingFolder(), service + u"/Downloading");
  EXPECT_EQ(client.GetPreviewsFolder(), service + u"/Previews");
  EXPECT_EQ(client.GetTrashFolder(), service + u"/Trash");
  EXPECT_EQ(client.GetUploadingFolder(), service + u"/Uploading");
  EXPECT_EQ(client.GetAppFolderIdFile(), service + u"/CloudAppFolder.txt");
  EXPECT_EQ(client.GetHasChangesFile(), service + u"/HasChanges.txt");
  EXPECT_EQ(CloudTest::ReadFile(client.GetHasChangesFile()), "true");
}

TEST_F(CloudMirror, ANewClientCreatesNoFolder) {
  TestClient client(false);
  EXPECT_FALSE(RFile::IsFolder(client.GetServiceFolder()));
  EXPECT_FALSE(client.HasSavedSession());
  EXPECT_FALSE(client.IsSignedIn());
}

TEST_F(CloudMirror, ClaimsFromAnUnknownPathInsertIt) {
  struct Case {
    const char* what;
    int start;  // -1: the path is not in the map
    std::function<bool(RCloudDriveBaseAPI&, const std::u16string&)> claim;
    bool claimed;
    int after;  // -1: still not in the map
  };
  // After the path, a claim names the new state and then the state or states it is compared with.
  // An unknown path counts as 0, so a claim that accepts 0 inserts it and one that demands 1
  // fails. A refused claim must leave no entry behind.
  const Case cases[] = {
      {"move needs exactly 1", -1, [](auto& c, auto& p) { return c.ChangeFileState(p, 4, 1); },
       false, -1},
      {"claim from 0", -1, [](auto& c, auto& p) { return c.ChangeFileState(p, 2, 0); }, true, 2},
      {"download from 1 or 0", -1,
       [](auto& c, auto& p) { return c.ChangeFileStateFromEither(p, 3, 1, 0); }, true, 3},
      {"upload unless 2", -1, [](auto& c, auto& p) { return c.ChangeFileStateUnless(p, 2, 2); },
       true, 2},
      {"unless 0 refuses an unknown path", -1,
       [](auto& c, auto& p) { return c.ChangeFileStateUnless(p, 2, 0); }, false, -1},
      {"busy path refused", 7, [](auto& c, auto& p) { return c.ChangeFileState(p, 4, 1); }, false,
       7},
      {"idle path moved", 1, [](auto& c, auto& p) { return c.ChangeFileState(p, 4, 1); }, true, 4},
      {"editing kept from download", 8,
       [](auto& c, auto& p) { return c.ChangeFileStateFromEither(p, 3, 1, 0); }, false, 8},
  };
  TestClient client;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string path = u"f/map" + RStringUtils::Int64ToString(++n) + u".nodl";
    if (c.start >= 0) client.SetFileState(path, c.start);
    EXPECT_EQ(client.GetFileState(path), c.start < 0 ? 0 : c.start);
    EXPECT_EQ(c.claim(client, path), c.claimed);
    // GetFileState gives 0 for a path that is not in the map, so HasCloudPath is needed to see
    // whether a refused claim inserted one.
    EXPECT_EQ(client.HasCloudPath(path), c.after >= 0);
    EXPECT_EQ(client.GetFileState(path), c.after < 0 ? 0 : c.after);
  }
  // The loop leaves 2 on map2 and map4, 3 on map3, 7 on map6, 4 on map7 and 8 on map8. Two uploads
  // and one download therefore mean that 4, 7 and 8 count as neither.
  EXPECT_EQ(client.CountUploading(), 2);
  EXPECT_EQ(client.CountDownloading(), 1);
  EXPECT_TRUE(client.IsUploading());
  EXPECT_TRUE(client.IsDownloading());
  EXPECT_EQ(client.FindPathInState(4), u"f/map7.nodl");
  EXPECT_EQ(client.ListPathsInState(2), (std::vector<std::u16string>{u"f/map2.nodl", u"f/map4.nodl"}));
}

TEST_F(CloudMirror, IsFolderAsksTheFlagsOnceThereAreAnyElseTheMirror) {
  TestClient client;
  RFile::CreateFolderTree(client.GetLocalAppFolder() + u"/Projects");
  CloudTest::WriteFile(client.GetLocalAppFolder() + u"/a.nodl", "x");
  // No flag is set yet, so the disk answers: Projects is a folder there and a.nodl a plain file.
  EXPECT_TRUE(client.IsFolder(u"Projects"));
  EXPECT_FALSE(client.IsFolder(u"a.nodl"));
  EXPECT_FALSE(client.IsFolder(u"missing"));
  client.SetIsFolder(u"Other", true);
  EXPECT_FALSE(client.IsFolder(u"Projects"));  // not in a non-empty map
  EXPECT_TRUE(client.IsFolder(u"Other"));
}

TEST_F(CloudMirror, TimeRecordsAreCachedAndWrittenOnlyWhenTheyChange) {
  TestClient client;
  const std::u16string record = client.GetModifiedTimesFolder() + u"/sub/a.nodl.cloudtime";
  CloudTest::WriteFile(record, "2024-01-02T03:04:05Z");
  EXPECT_EQ(client.GetCloudTime(u"sub/a.nodl"), u"2024-01-02T03:04:05Z");
  RFile::DeleteFile(record);
  EXPECT_EQ(client.GetCloudTime(u"sub/a.nodl"), u"2024-01-02T03:04:05Z");  // cached
  // Cloud time and local time are separate records; knowing one must not make the other look
  // present.
  EXPECT_EQ(client.GetLocalTime(u"sub/a.nodl"), u"");
  EXPECT_FALSE(client.HasLocalTime(u"sub/a.nodl"));

  // Nothing here has made the subfolder "new" below ModifiedTimes, so the setter has to create it
  // along with the record.
  client.SetLocalTime(u"new/b.nodl", u"2024-05-06T07:08:09Z");
  const std::u16string local = client.GetModifiedTimesFolder() + u"/new/b.nodl.localtime";
  EXPECT_EQ(CloudTest::ReadFile(local), "2024-05-06T07:08:09Z");
  EXPECT_TRUE(client.HasLocalTime(u"new/b.nodl"));
  // The same text again writes nothing (a changed file stays changed).
  CloudTest::WriteFile(local, "edited");
  client.SetLocalTime(u"new/b.nodl", u"2024-05-06T07:08:09Z");
  EXPECT_EQ(CloudTest::ReadFile(local), "edited");
  client.SetLocalTime(u"new/b.nodl", u"2024-05-06T07:08:10Z");
  EXPECT_EQ(CloudTest::ReadFile(local), "2024-05-06T07:08:10Z");
}

TEST_F(CloudMirror, LocalFileTimesAreWrittenInUtcWhateverTheZone) {
  TestClient client;
  // POSIX zone strings reverse the sign, so -5:45 lies 5 hours 45 minutes ahead of UTC. This
  // moment reads 03:58:20 on the 15th there and 17:13:20 in EST5EDT; with the Z at the end, either
  // would name a wrong time.
  for (const char* zone : {"UTC0", "<+0545>-5:45", "EST5EDT"}) {
    ScopedTimeZone tz(zone);
    EXPECT_EQ(client.FormatLocalFileTime(1700000000), u"2023-11-14T22:13:20Z") << zone;
  }
}

TEST_F(CloudMirror, ExtensionListsAreParsedPieceByPiece) {
  struct Case {
    std::u16string list;
    std::vector<std::pair<std::u16string, bool>> asks;
  };
  // Spaces, dots, quotes and slashes around a piece are dropped and case is ignored, so 'Txt'
  // becomes txt. The empty piece after the last comma adds nothing, whereas a wholly empty list
  // lets every extension asked here through.
  const Case cases[] = {
      {u" .NODL ;,map , 'Txt', \"Pdf\"/,\\x\\ ,",
       {{u"nodl", true}, {u"NODL", true}, {u"map", true}, {u"txt", true}, {u"pdf", true},
        {u"x", true}, {u"", false}, {u"png", false}}},
      {u"", {{u"", true}, {u"anything", true}}},
  };
  for (const Case& c : cases) {
    TestClient client;
    EXPECT_TRUE(client.IsSyncedExtension(u"nodl"));
    EXPECT_FALSE(client.IsSyncedExtension(u"txt"));  // "nodl" alone at first
    client.SetFileExtensions(c.list);
    for (const auto& [extension, synced] : c.asks) {
      EXPECT_EQ(client.IsSyncedExtension(extension), synced) << RStringUtils::ToUTF8(extension);
    }
  }
}

TEST_F(CloudMirror, DisconnectDeletesTheServiceFolderButNeverTheDataFolder) {
  TestClient client;
  // Memory and disk are both filled first, so that the checks after Disconnect show which parts it
  // clears.
  client.SetFileState(u"a.nodl", 1);
  client.SetAppFolderId(u"id:1");
  client.SetCloudTime(u"a.nodl", u"t");
  ASSERT_TRUE(RFile::IsFolder(client.GetServiceFolder()));
  EXPECT_TRUE(client.Disconnect());
  EXPECT_FALSE(RFile::IsFolder(client.GetServiceFolder()));
  EXPECT_TRUE(RFile::IsFolder(RFile::GetAppDataFolder()));
  EXPECT_FALSE(client.IsEnumerated());
  EXPECT_EQ(client.GetAppFolderId(), u"");
  EXPECT_EQ(client.GetFileState(u"a.nodl"), 1);  // the state map is kept
  std::map<std::u16string, bool> entries;
  std::u16string error;
  EXPECT_FALSE(client.ListFolderEntries(u"", entries, error, true, false));
  EXPECT_EQ(error, u"The cloud files have not been enumerated.");

  // With no service name every folder would be the data folder itself.
  const std::u16string marker = RFile::GetAppDataFolder() + u"/keep.txt";
  CloudTest::WriteFile(marker, "k");
  TestClient nameless(false, u"");
  EXPECT_EQ(nameless.GetServiceFolder(), u"");
  EXPECT_EQ(nameless.GetLocalAppFolder(), u"");
  EXPECT_EQ(nameless.GetTrashFolder(), u"");
  // A refusal is the expected result, and the marker file shows that the data folder was not
  // emptied on the way.
  EXPECT_FALSE(nameless.Disconnect());
  EXPECT_TRUE(RFile::FileExists(marker));
}

TEST_F(CloudMirror, SignedInNeedsSessionAppFolderAndNoSignIn) {
  TestClient client;
  EXPECT_FALSE(client.IsSignedIn());
  ASSERT_TRUE(client.SaveSession());
  EXPECT_TRUE(client.HasSavedSession());
  EXPECT_FALSE(client.IsSignedIn());
  client.SetAppFolderId(u"id:app");
  EXPECT_TRUE(client.IsSignedIn());
  EXPECT_FALSE(client.IsAuthenticating());
  // Session and app folder id are still there, so the busy flag alone turns IsSignedIn to false.
  client.SetBusy(true);
  EXPECT_TRUE(client.IsAuthenticating());
  EXPECT_FALSE(client.IsSignedIn());
}

}  // namespace
