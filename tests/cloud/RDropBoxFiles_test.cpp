/*
 * Exercises the client's folder, copy, move, rename, delete, revision and pending-upload calls
 * against a fake Dropbox server. The asynchronous calls post their result, which WaitForEnd()
 * collects and Ending() turns into "ok" or an error text. The tests then compare three things that
 * have to stay in step: the client's path entries, the local mirror files and the time records
 * beside them. Several tests run a table of cases on one client, so later cases see what earlier
 * ones left behind.
 */
#include <gtest/gtest.h>

#include "DropboxFixture.h"

namespace {

using namespace DropboxTest;
using DropboxFiles = DropboxFixture;

std::u16string Local(const std::u16string& path) { return ServiceFolder() + u"/Tarlen/" + path; }
// Time records live in a tree of their own with the same relative paths as the mirror. The file
// f/a.nodl has f/a.nodl.cloudtime and f/a.nodl.localtime here.
std::u16string Times(const std::u16string& path) {
  return ServiceFolder() + u"/ModifiedTimes/" + path;
}

TEST_F(DropboxFiles, CreateFolderNamesAndPrefix) {
  fake.Add("", "there", true);
  fake.Add("", "local", true);
  RFile::CreateFolderTree(Local(u"local"));
  Client client = Mapped();
  struct Case {
    const char16_t* path;
    const char16_t* error;  // "" succeeds
    bool sent;
  };
  // The order matters: the first case creates "sub", and the last one needs it to exist to get the
  // conflict. The reserved names are matched without regard to case and in subfolders too.
  const Case cases[] = {
      {u"sub", u"", true},
      {u"there/inner", u"", true},
      {u"TarLen",
       u"Create folder failed: Don't use the app name or the service name for the new folder.",
       false},
      {u"there/DROPBOX",
       u"Create folder failed: Don't use the app name or the service name for the new folder.",
       false},
      {u"missing/inner", u"Create folder failed: Conflict. path/not_found/..", true},
      {u"sub", u"Create folder failed: Conflict. path/conflict/folder/..", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(RStringUtils::ToUTF8(c.path));
    const size_t before = fake.Count("files/create_folder_v2");
    client->CreateFolderAsync(c.path, kSuccess, kFailure, CloudTest::Receiver(0));
    const auto posts = WaitForEnd();
    // A reserved name is refused before anything is sent, while a missing parent or a duplicate is
    // left for the server to report.
    EXPECT_EQ(fake.Count("files/create_folder_v2"), before + (c.sent ? 1 : 0));
    // The field is a pointer, so success is recognized by its first character; comparing it with
    // u"" would compare addresses.
    if (*c.error == 0) {
      EXPECT_EQ(Ending(posts), u"ok");
      EXPECT_TRUE(RFile::IsFolder(Local(c.path)));
      EXPECT_FALSE(client->GetFileId(c.path).empty());
      EXPECT_EQ(client->GetFileState(c.path), 1);
    } else {
      // The prefix stands once, whichever text it came with.
      EXPECT_EQ(Ending(posts), c.error);
      EXPECT_EQ(client->GetFileState(c.path), c.sent && std::u16string(c.path) == u"sub" ? 0 : 0);
    }
  }
}

// Both refusals are decided from what the client already knows, so the server's copy count must
// not move. The first refusal is for a target name that is taken, the second for a source without
// a file id.
TEST_F(DropboxFiles, CopyFileAndRefusals) {
  fake.AddFile("", "a.nodl", "abc", "2024-02-03T04:05:06Z");
  fake.AddFile("", "b.nodl", "xyz");
  CloudTest::WriteFile(Local(u"a.nodl"), "abc");
  CloudTest::WriteFile(Local(u"b.nodl"), "xyz");
  Client client = Mapped();
  struct Case {
    const char16_t* source;
    const char16_t* target;
    const char16_t* ending;
  };
  const Case cases[] = {
      {u"a.nodl", u"c.nodl", u"ok"},
      {u"a.nodl", u"b.nodl", u"Copy failed: file already exists with the name."},
      {u"gone.nodl", u"d.nodl", u"Copy failed: Could not find the file id that we are copying."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(RStringUtils::ToUTF8(c.target));
    // The state is set to 1 before the call so that the check after it shows that neither a copy
    // nor a refusal changes the source's state.
    client->SetFileState(c.source, 1);
    const size_t before = fake.Count("files/copy_v2");
    client->CopyAsync(c.source, c.target, kSuccess, kFailure, CloudTest::Receiver(0));
    EXPECT_EQ(Ending(WaitForEnd()), c.ending);
    EXPECT_EQ(client->GetFileState(c.source), 1);
    if (std::u16string(c.ending) == u"ok") {
      EXPECT_EQ(fake.Count("files/copy_v2"), before + 1);
      EXPECT_EQ(CloudTest::ReadFile(Local(c.target)), "abc");
      EXPECT_FALSE(client->GetFileId(c.target).empty());
      // A copy is a new item with its own id, unlike a move, but it carries the source's time.
      EXPECT_NE(client->GetFileId(c.target), client->GetFileId(c.source));
      EXPECT_EQ(client->GetCloudTime(c.target), u"2024-02-03T04:05:06Z");
      EXPECT_EQ(client->GetLocalTime(c.target), u"2024-02-03T04:05:06Z");
    } else {
      EXPECT_EQ(fake.Count("files/copy_v2"), before);
    }
  }
}

// Moving a folder has to carry everything keyed by the old path: the entries of its children, the
// mirror files and the time records. The child's id stays the same, and only its path changes from
// f/a.nodl to g/a.nodl.
TEST_F(DropboxFiles, FolderMoveRekeysChildrenAndTheirTimeRecords) {
  fake.Add("", "f", true);
  const std::string childId = fake.AddFile("f", "a.nodl", "abc", "2024-03-04T05:06:07Z");
  CloudTest::WriteFile(Local(u"f/a.nodl"), "abc");
  Client client = Mapped();
  client->SetCloudTime(u"f/a.nodl", u"2024-03-04T05:06:07Z");
  client->SetLocalTime(u"f/a.nodl", u"2024-03-04T05:06:07Z");
  // Makes sure the records exist under the old path first; without them the checks after the move
  // would prove nothing about carrying them over.
  ASSERT_TRUE(RFile::FileExists(Times(u"f/a.nodl.cloudtime")));
  client->MoveFolderAsync(u"f", u"g", kSuccess, kFailure, CloudTest::Receiver(0));
  EXPECT_EQ(Ending(WaitForEnd()), u"ok");
  EXPECT_FALSE(client->HasPath(u"f"));
  EXPECT_FALSE(client->HasPath(u"f/a.nodl"));
  EXPECT_EQ(client->GetFileId(u"g/a.nodl"), RStringUtils::ToUTF16(childId));
  EXPECT_TRUE(client->IsFolder(u"g"));
  EXPECT_EQ(client->GetFileState(u"g"), 1);
  EXPECT_EQ(CloudTest::ReadFile(Local(u"g/a.nodl")), "abc");
  EXPECT_TRUE(RFile::FileExists(Times(u"g/a.nodl.cloudtime")));
  EXPECT_TRUE(RFile::FileExists(Times(u"g/a.nodl.localtime")));
  // The old records folder has to go as well, not just the files in it.
  EXPECT_FALSE(RFile::IsFolder(Times(u"f")));
  EXPECT_EQ(client->GetCloudTime(u"g/a.nodl"), u"2024-03-04T05:06:07Z");
}

// The test writes no time records itself, so both times expected under the new name are the one
// given to the fake in AddFile. The id must survive, as it is still the same cloud item.
TEST_F(DropboxFiles, RenameFileKeepsIdAndTakesCloudTime) {
  const std::string id = fake.AddFile("", "a.nodl", "abc", "2024-03-04T05:06:07Z");
  CloudTest::WriteFile(Local(u"a.nodl"), "abc");
  Client client = Mapped();
  client->RenameAsync(u"a.nodl", u"b.nodl", kSuccess, kFailure, CloudTest::Receiver(0));
  EXPECT_EQ(Ending(WaitForEnd()), u"ok");
  EXPECT_EQ(client->GetFileId(u"b.nodl"), RStringUtils::ToUTF16(id));
  EXPECT_FALSE(RFile::FileExists(Local(u"a.nodl")));
  EXPECT_EQ(CloudTest::ReadFile(Local(u"b.nodl")), "abc");
  EXPECT_EQ(client->GetCloudTime(u"b.nodl"), u"2024-03-04T05:06:07Z");
  EXPECT_EQ(client->GetLocalTime(u"b.nodl"), u"2024-03-04T05:06:07Z");
}

TEST_F(DropboxFiles, DeleteLeavesTheItemInTrash) {
  const std::string id = fake.AddFile("", "a.nodl", "abc");
  CloudTest::WriteFile(Local(u"a.nodl"), "abc");
  Client client = Mapped();
  client->DeleteAsync(u"a.nodl", kSuccess, kFailure, CloudTest::Receiver(0));
  EXPECT_EQ(Ending(WaitForEnd()), u"ok");
  const auto sent = fake.RequestsTo("files/delete_v2");
  ASSERT_EQ(sent.size(), 1u);
  // The request names the item by id. The closing quote is part of the search, so a longer id that
  // starts the same way doesn't match.
  EXPECT_NE(sent[0].body.find("\"id:" + id + "\""), std::string::npos);
  EXPECT_FALSE(RFile::FileExists(Local(u"a.nodl")));
  EXPECT_FALSE(client->HasPath(u"a.nodl"));
  EXPECT_EQ(CloudTest::ReadFile(ServiceFolder() + u"/Trash/a.nodl"), "abc");
  EXPECT_TRUE(RFile::FileExists(ServiceFolder() + u"/Trash/a.nodl.deletetime"));
}

// When the connection drops on each attempt, the call must end with its own prefix and leave the
// source as it was: file in place, state 1. The cases rely on this, since all of them start from
// the same a.nodl.
TEST_F(DropboxFiles, RequestsWithoutAnAnswer) {
  fake.AddFile("", "a.nodl", "abc");
  CloudTest::WriteFile(Local(u"a.nodl"), "abc");
  Client client = Mapped();
  const auto reset = FakeHttpAnswer::Behaviour(FakeHttpAnswer::Mode::kReset);
  struct Case {
    const char* call;
    const char16_t* ending;
  };
  const Case cases[] = {
      {"files/move_v2", u"Move failed: Request failed."},
      {"files/delete_v2", u"Delete failed: Request failed."},
      {"files/copy_v2", u"Copy failed: Request failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Enough resets that no attempt gets through to a real answer.
    for (int i = 0; i < 8; ++i) fake.Inject(c.call, reset);
    const std::string call = c.call;
    if (call == "files/move_v2")
      client->MoveAsync(u"a.nodl", u"b.nodl", kSuccess, kFailure, CloudTest::Receiver(0));
    if (call == "files/delete_v2")
      client->DeleteAsync(u"a.nodl", kSuccess, kFailure, CloudTest::Receiver(0));
    if (call == "files/copy_v2")
      client->CopyAsync(u"a.nodl", u"b.nodl", kSuccess, kFailure, CloudTest::Receiver(0));
    EXPECT_EQ(Ending(WaitForEnd()), c.ending);
    EXPECT_EQ(client->GetFileState(u"a.nodl"), 1);
    EXPECT_TRUE(RFile::FileExists(Local(u"a.nodl")));
    {
      // Drops the resets that were not used, under the fake's lock because its server shares the
      // list.
      std::lock_guard<std::mutex> lock(fake.mtx);
      fake.injected.clear();
    }
  }
}

// This call returns its result directly instead of posting it. On failure it gives an empty
// revision and puts the server's reason into error, without a prefix such as "Copy failed: ".
TEST_F(DropboxFiles, RevisionQuery) {
  fake.AddFile("", "a.nodl", "abc");
  Client client = Mapped();
  std::u16string error;
  EXPECT_EQ(client->GetRevision(u"a.nodl", error), u"r1");
  fake.Inject("files/get_metadata", FakeDropbox::Error(409, "path/not_found/.."));
  EXPECT_EQ(client->GetRevision(u"a.nodl", error), u"");
  EXPECT_EQ(error, u"Conflict. path/not_found/..");
}

// Both calls work from the relative name alone, as no such file was added to the fake.
// ClearPendingUpload with true removes the side files and keeps the waiting copy, while
// DiscardPendingUpload removes the copy too.
TEST_F(DropboxFiles, PendingUploadIsClearedByName) {
  Client client = Mapped();
  const std::u16string copy = client->GetUploadingFolder() + u"/Maps/plan.nodl";
  // The empty suffix stands for the copy itself, so one loop can create it together with its side
  // files.
  const char16_t* const suffixes[] = {u"", u".uploadresume", u".uploadoffset", u".uploadnew",
                                      u".notedmodtime"};
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    // Written again on each pass, because the pass before has deleted the side files.
    for (const char16_t* suffix : suffixes) CloudTest::WriteFile(copy + suffix, "x");
    CloudTest::WriteFile(copy + u".other", "x");
    if (keep) {
      client->ClearPendingUpload(u"Maps/plan.nodl", true);
    } else {
      client->DiscardPendingUpload(u"Maps/plan.nodl");
    }
    EXPECT_EQ(RFile::FileExists(copy), keep);
    for (const char16_t* suffix : suffixes) {
      // Skips the empty suffix, since the copy was checked above and may rightly still exist.
      if (*suffix) {
        EXPECT_FALSE(RFile::FileExists(copy + suffix)) << RStringUtils::ToUTF8(suffix);
      }
    }
    // Only the known suffixes may be removed, not everything that begins with the copy's name.
    EXPECT_TRUE(RFile::FileExists(copy + u".other"));
  }
}

}  // namespace
