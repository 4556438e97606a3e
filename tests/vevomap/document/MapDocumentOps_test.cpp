// The document's identity and operations: unique map names, a new map, the
// cache folder's name and its removal, open and save up to their jobs'
// ends, the "Save Changes" step with its alert and its Save As
// picker, and the editor's answers to the document's commands. Jobs are
// kept by a recording job starter and run when the test says so.
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RFile.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "foundation/RWeb.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/widgets/RGUIAlert.h"
#include "platform/PlatformFilePicker.h"
#include "platform/PlatformScriptedPicker.h"
#include "tests/gui/content/AudioTestSupport.h"
#include "support/TestEnv.h"
#include "vevomap/document/RVevoMapCacheFolder.h"
#include "vevomap/document/RVevoMapJobs.h"

namespace fs = std::filesystem;

namespace {

std::u16string W(const std::string& s) { return RStringUtils::ToUTF16(s); }
std::string N(const std::u16string& s) { return RStringUtils::ToUTF8(s); }

// A clock that stands still lets creation and modification times be compared for equality.
int64_t FixedNow() { return 1700000000; }

// Takes the place of the real archive test in a save and makes that save fail.
bool RefuseArchive(const std::u16string&) { return false; }

// Runs body as the unprivileged user "nobody" in a child process (root may
// write anywhere) and hands back the text it returns; without root the body
// runs here. Only a failure reaches the wait's bound.
std::string RunUnprivileged(const std::function<std::string()>& body) {
  // Called directly, the body changes the test's own objects. In the child it works on a copy of
  // the whole process, so changes to the editor or the kept jobs are lost at its end and the
  // returned text is all the caller learns.
  if (getuid() != 0) return body();
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    // Sent back when one of the steps below is refused; the body then doesn't run at all, rather
    // than running with root's rights.
    std::string out = "cannot become nobody";
    // The groups are given up before the user, because after setuid the process no longer has the
    // right to change them.
    if (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0) out = body();
    // A write to a pipe may take just part of the text, so it goes on from where the last one
    // stopped.
    for (size_t done = 0; done < out.size();) {
      const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // Leaves without running exit handlers or the destructors of static objects, which belong to
    // the parent and are merely copies here.
    _exit(0);
  }
  // As long as the parent keeps its own writing end open, reading would never come to the end of
  // the pipe.
  close(fds[1]);
  std::string result;
  // Read before waiting for the child: a text larger than the pipe's buffer would otherwise block
  // the child in write while the parent waits for its exit.
  const bool ended = TestEnv::ReadPipeToEnd(fds[0], result);
  close(fds[0]);
  if (!ended) {
    kill(child, SIGKILL);
    result = "the child did not end";
  }
  int status = 0;
  // Collects the ended child so that it doesn't remain as a zombie. The exit status isn't looked
  // at, since the text carries the result.
  waitpid(child, &status, 0);
  return result;
}

// Drives the editor of the map page with a kept job list, a clock that stands still and a scripted
// file picker. Results that come back as messages reach the editor when a test calls Deliver, so a
// test can look at the state in between.
class MapDocumentOpsTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    // The save question and the jobs' ends are the map page's editor's:
    // a preview editor refuses every command.
    editor->DeleteLater();
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    canvas = editor->GetCanvas();
    KeepStartedJobs();
    // Settings are kept outside the fixture, and a test that switched this on would otherwise keep
    // later tests from seeing the save question.
    RSettings::SetBool(u"App", u"UI", u"bAlwaysSaveOnBackButton", false);
    RTime::SetNowFunction(&FixedNow);
    scripted = std::make_shared<Platform::ScriptedPicker>();
    Platform::FilePickerService::SetDesktopBackends({scripted});
    // With no picker of its own, the service is left with the scripted one, so no test opens a
    // real dialog.
    Platform::FilePickerService::SetOwnPicker(nullptr);
    dir = TestEnv::MakeTempDir("ops");
    caller = new TestControl();
    root->AddChild(caller);
  }
  void TearDown() override {
    // Jobs run while the starter and the fixture's editor, which is their receiver, still exist.
    // The starter, the clock and the picker belong to the whole process and are put back so that
    // the next test starts without them.
    CloseSharedAlert();
    RunKeptJobs();
    RBackgroundTasks::SetStarter(nullptr);
    RTime::SetNowFunction(nullptr);
    Platform::FilePickerService::SetDesktopBackends({});
    MapTest::TearDown();
  }

  void Deliver() {
    // Handling a message can post another one, for example a job's end that posts the close.
    // Several passes carry such a chain through, and the fixed number keeps an endless one from
    // hanging the test.
    for (int step = 0; step < 4; ++step) RInput::DeliverQueuedMessages();
  }
  // A saved map of one root in a folder this user may write.
  std::u16string SavedMap(const std::string& name = "Plan.nodl") {
    const std::string path = dir + "/" + name;
    // Two letters and no real archive: the tests using this need a file that exists and can be
    // written, not one that can be opened.
    EXPECT_TRUE(TestEnv::WriteBytes(path, "7z"));
    editor->SetDocumentPath(W(path));
    // Called once per row in some tests, so a root is added only to an empty map and roots don't
    // pile up.
    if (editor->uNodeCount == 0) editor->CreateNode(u"Plan", 10, 10, false);
    return W(path);
  }
  std::u16string MakeCacheFolder() {
    // The folder's name follows from the document's path, so the path has to be set before this is
    // called.
    const std::u16string folder = editor->GetCacheFolder();
    EXPECT_TRUE(RFile::CreateFolderTree(folder));
    // A file inside means that deleting the folder has to cope with content.
    EXPECT_TRUE(RFile::WriteTextFile(folder + u"/Content.xml", u"<x/>"));
    return folder;
  }

  // Shared with the picker service, so a test can script answers beforehand and read the requests
  // afterwards.
  std::shared_ptr<Platform::ScriptedPicker> scripted;
  std::string dir;
  // Where the editor screen returns: it hears of saves.
  TestControl* caller = nullptr;
};

TEST_F(MapDocumentOpsTest, UniqueFileNamesTakeTheFirstFreeNumber) {
  struct Row {
    const char* name;
    std::vector<std::string> existing;  // below the folder
    bool missingFolder;
    std::string expected;
  };
  // The plain name is tried first and numbering begins at 2. With "Ideas.nodl" and "Ideas
  // (2).nodl" taken the result is "Ideas (3).nodl"; with only "Ideas (2).nodl" there, the plain
  // name is still free and is used.
  const Row rows[] = {
      {"taken twice", {"Ideas.nodl", "Ideas (2).nodl"}, false, "Ideas (3).nodl"},
      {"a gap is not filled before the plain name", {"Ideas (2).nodl"}, false, "Ideas.nodl"},
      {"a folder of the name counts as taken", {"Ideas.nodl/"}, false, "Ideas (2).nodl"},
      {"missing folder", {}, true, "Ideas.nodl"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string folder = TestEnv::MakeTempDir("unique");
    if (row.missingFolder) folder += "/new/deeper";
    for (const std::string& entry : row.existing) {
      // A trailing slash in the table asks for a folder instead of a file.
      if (entry.back() == '/')
        fs::create_directories(folder + "/" + entry);
      else
        ASSERT_TRUE(TestEnv::WriteBytes(folder + "/" + entry, "x"));
    }
    const std::u16string path = editor->MakeUniqueFileName(W(folder), u"Ideas");
    EXPECT_EQ(N(path), folder + "/" + row.expected);
    EXPECT_EQ(editor->GetDocumentPath(), path);
    EXPECT_EQ(editor->GetFileName(), W(row.expected));
    // Holds for the row with the missing folder as well: both of its missing levels are made while
    // the name is looked for.
    EXPECT_TRUE(fs::is_directory(folder));
  }
}

TEST_F(MapDocumentOpsTest, ANewMapHasOneRootItsPathTimesAndAnOpenHistory) {
  RGUIVevoMapNode* old = AddTop();
  AddSub(old);
  // Disabled and in view mode, with an old map of two nodes: states that the new map has to
  // reverse, as the checks for IsEnabled and IsEditMode below require.
  editor->Disable();
  editor->EnterViewMode();
  // Takes the plain name, so the new map has to become "Trip (2).nodl".
  ASSERT_TRUE(TestEnv::WriteBytes(dir + "/Trip.nodl", "x"));

  EXPECT_TRUE(editor->NewMapWithRoot(W(dir), u"Trip"));
  ASSERT_EQ(editor->uNodeCount, 1u);
  ASSERT_EQ(editor->GetTopLevelNodes().size(), 1u);
  RGUIVevoMapNode* root = *editor->GetTopLevelNodes().begin();
  EXPECT_NE(root, old);
  EXPECT_FLOAT_EQ(root->iRelativeX, 300);
  EXPECT_FLOAT_EQ(root->iRelativeY, 300);
  EXPECT_EQ(editor->GetDocumentPath(), W(dir + "/Trip (2).nodl"));
  EXPECT_EQ(editor->GetCreationTime(), FixedNow());
  EXPECT_EQ(editor->GetModificationTime(), FixedNow());
  EXPECT_TRUE(editor->IsModified());
  EXPECT_TRUE(editor->IsAutoSavePending());
  EXPECT_TRUE(editor->IsEnabled());
  // The root is where the history begins and not a step in it, so there is nothing to undo
  // although the map counts as modified.
  EXPECT_FALSE(editor->CanUndo());
  EXPECT_TRUE(editor->IsEditMode());
  EXPECT_EQ(CheckTree(), "");
}

TEST_F(MapDocumentOpsTest, TheMapFoldersAreNamedAfterThePathAndReachedFromTheMapsControls) {
  const std::u16string temp = RFile::GetAppDataFolder() + u"/.TEMP/";
  EXPECT_EQ(GetDocumentCacheFolder(u"/maps/Ideas.nodl"),
            temp + u"9D1D0B6A9CBFA83FDE0DF17F2690A3D7_nodl");
  const std::u16string bare = GetDocumentCacheFolder(u"/maps/Ideas");
  // Behind the 32 characters made from the path comes an underscore and then the extension without
  // its dot. A path without an extension therefore ends in the bare underscore.
  EXPECT_EQ(bare.substr(temp.size() + 32), u"_");
  // Asking for the name must not create the folder.
  EXPECT_FALSE(RFile::IsFolder(temp + u"9D1D0B6A9CBFA83FDE0DF17F2690A3D7_nodl"));
  // The default maps folder is made when asked for.
  const std::u16string maps = RFile::GetAppDataFolder() + u"/Maps";
  // Removed first, so that its presence below can come only from the call.
  RFile::DeleteFolder(maps);
  EXPECT_EQ(GetDefaultMapsFolder(), maps);
  EXPECT_TRUE(RFile::IsFolder(maps));

  editor->SetDocumentPath(u"/maps/Ideas.nodl");
  RGUIVevoMapNode* node = AddTop();
  EXPECT_EQ(editor->GetCacheFolder(), GetDocumentCacheFolder(u"/maps/Ideas.nodl"));
  // Content deep in the map (an image view keeping its media) asks the
  // toolkit, which finds the editor above it.
  EXPECT_EQ(node->GetDocumentCacheFolder(), editor->GetCacheFolder());
}

TEST_F(MapDocumentOpsTest, ClearingDeletesTheCacheFolderOnlyWhenAsked) {
  for (const bool deleteCache : {false, true}) {
    SCOPED_TRACE(deleteCache);
    // Both rounds need a node of their own, because clearing empties the map whether or not the
    // cache folder is kept.
    AddTop();
    editor->SetDocumentPath(W(dir + "/Clear.nodl"));
    const std::u16string folder = MakeCacheFolder();
    editor->ClearDocument(deleteCache);
    EXPECT_EQ(RFile::IsFolder(folder), !deleteCache);
    EXPECT_EQ(editor->uNodeCount, 0u);
  }
}

// Closing an idle map gives back every audio reference of the map: a
// player's sound counts as loaded no more, and a later load takes it anew.
TEST_F(MapDocumentOpsTest, ClearingAnIdleMapEmptiesItsAudioReferences) {
  ASSERT_TRUE(AudioTestSupport::StartSilentEngine());
  const std::u16string file = AudioTestSupport::WriteWav(dir, "clip.wav", 2000);
  RGUIVevoMapNode* node = AddTop();
  auto* player = new RGUIAudioPlayer(true);
  node->AddChild(new RGUIVevoMapNodeChild(player, editor, true));
  ASSERT_TRUE(player->LoadAudioFile(file));
  ASSERT_TRUE(IsSoundLoaded(file));
  // The reference has to be given back at this point already; the next line checks it before the
  // queued controls are deleted.
  editor->ClearIfIdle();
  EXPECT_FALSE(IsSoundLoaded(file));
  EXPECT_EQ(editor->uNodeCount, 0u);
  // Old controls go before the sound is loaded again, so that a player ending late can't affect
  // the reference taken by the new load.
  for (int i = 0; i < 8 && GetPendingDeletionCount() > 0; ++i) DeleteQueuedControls();
  ASSERT_TRUE(RSound::Load(file));
  EXPECT_EQ(GetSoundLength(file), 2000u);
  // The load above took a reference that no player owns, so the test gives it back itself before
  // the engine stops.
  ReleaseSoundReference(file);
  AudioTestSupport::DropVolumeControls();
  AudioTestSupport::StopEngine();
}

TEST_F(MapDocumentOpsTest, OpeningTakesThePathOverAndTheFailedJobClosesTheMap) {
  struct Row {
    const char* name;
    std::function<void(const std::u16string&)> open;
    std::vector<int32_t> ids;  // finished, failed, cancelled
    bool cancellable, variant, editMode;
    std::u16string pathAfter;  // empty: the opened path
    std::u16string failure;
  };
  const std::u16string opened = W(dir + "/Open.nodl");
  // A 7z signature in front of nothing readable: the extraction fails.
  ASSERT_TRUE(TestEnv::WriteBytes(N(opened), std::string("7z\xBC\xAF\x27\x1C", 6) + "cut"));
  // Holds nothing but path.txt. That is enough to learn the map's path, with the placeholder
  // replaced by the application's data folder, but the job then finds no content and fails with
  // its own message.
  const std::u16string cache = W(TestEnv::MakeTempDir("cache"));
  ASSERT_TRUE(RFile::WriteTextFile(cache + u"/path.txt",
                                   u"___APPFOLDER_PLACEHOLDER___/Maps/Cached.nodl"));
  const Row rows[] = {
      {"open", [&](const std::u16string& p) { editor->OpenFile(p, false); }, {2032, 2033, 2034},
       true, false, false, u"", u"Error: Failed to open the file:" + opened},
      {"variant", [&](const std::u16string& p) { editor->OpenFileVariant(p, true); },
       {2060, 2061, 2062}, true, true, true, u"", u"Error: Failed to open the file:" + opened},
      {"from the cache", [&](const std::u16string&) { editor->OpenFromCache(cache); },
       {2032, 2033, 2034}, false, false, true, RFile::GetAppDataFolder() + u"/Maps/Cached.nodl",
       u"Error: Could not find cached data."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The map shown so far, with its cache folder and a change.
    AddTop();
    editor->SetDocumentPath(W(dir + "/Before.nodl"));
    const std::u16string before = MakeCacheFolder();
    editor->SetModified(true);
    editor->ShowEditor(0, 0, 0, nullptr);
    // Set to the opposite of what is expected, so that the open has to write the flag in either
    // direction.
    editor->bOpenedWithVariant = row.variant ? 0 : 1;

    row.open(opened);
    // The cache reopen keeps every cache folder: it may be its own.
    EXPECT_EQ(RFile::IsFolder(before), row.pathAfter.size() != 0);
    EXPECT_EQ(editor->uNodeCount, 0u);
    EXPECT_TRUE(editor->IsLoading());
    EXPECT_TRUE(editor->IsBusy());
    EXPECT_FALSE(editor->IsModified());
    // The pending auto save is expected even though the map was just reported as unmodified: the
    // two states are separate.
    EXPECT_TRUE(editor->IsAutoSavePending());
    EXPECT_EQ(editor->GetDocumentPath(), row.pathAfter.empty() ? opened : row.pathAfter);
    EXPECT_EQ(editor->bOpenedWithVariant, row.variant ? 1 : 0);
    EXPECT_EQ(editor->IsEditMode(), row.editMode);
    ASSERT_EQ(KeptJobs().size(), 1u);
    // A reference into the kept list, so it is read before RunKeptJobs works through that list.
    const RProcessRequest& job = KeptJobs()[0];
    EXPECT_EQ((std::vector<int32_t>{job.finishedId, job.failedId, job.cancelledId}), row.ids);
    EXPECT_EQ(job.cancellable, row.cancellable);
    EXPECT_EQ(job.receiver, editor);
    EXPECT_EQ(job.displayKind, 1);

    // Disabled by hand, so that the check after the job shows that a failed open enables the
    // editor again.
    editor->Disable();
    // Made for the path now being opened. The close that follows the failure has to remove this
    // folder, not the one of the map shown before.
    const std::u16string openedCache = MakeCacheFolder();
    const auto ends = RunKeptJobs();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].first, RProcessInterface::kFailed);
    EXPECT_EQ(ends[0].second, row.failure);
    EXPECT_FALSE(editor->IsLoading());
    EXPECT_TRUE(editor->IsEnabled());
    // The posted close finds the map unchanged: its cache folder goes and
    // the editor returns to its caller.
    EXPECT_TRUE(editor->IsShown());
    Deliver();
    EXPECT_FALSE(editor->IsShown());
    EXPECT_FALSE(RFile::IsFolder(openedCache));
  }
}

TEST_F(MapDocumentOpsTest, SavingStartsOnlyWithSomethingToSave) {
  struct Row {
    const char* name;
    bool nodes, modified, importing, withPreview;
    bool result;
    std::u16string alert;
  };
  const std::u16string empty = u"Error occurred while saving.: No nodes found";
  // Without changes nothing is started and no alert appears, with or without a preview. A changed
  // map without nodes is refused with an alert, unless it is being imported, when its nodes may
  // still be to come.
  const Row rows[] = {
      {"unmodified", true, false, false, true, false, u""},
      {"unmodified without a preview", true, false, false, false, false, u""},
      {"no nodes", false, true, false, false, false, empty},
      {"no nodes yet, being imported", false, true, true, false, true, u""},
      {"modified", true, true, false, true, true, u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    editor->RemoveAllNodes();
    CloseSharedAlert();
    if (row.nodes) AddTop();
    editor->SetDocumentPath(W(dir + "/Save.nodl"));
    editor->SetModified(row.modified);
    editor->SetImporting(row.importing);
    // Raised beforehand, so that the refused save has to take the flag back, as checked in the
    // branch with the alert.
    editor->SetSaving(true);
    EXPECT_EQ(editor->SaveWithPreview(row.withPreview, 0, 0), row.result);
    EXPECT_EQ(KeptJobs().size(), row.result ? 1u : 0u);
    EXPECT_EQ(IsAlertShown(), !row.alert.empty());
    if (!row.alert.empty()) {
      EXPECT_EQ(GetSharedAlert()->shown.message, row.alert);
      EXPECT_FALSE(editor->IsSaving());
      EXPECT_FALSE(editor->IsModified());
    }
    // The flags and the jobs are cleared away here because the next row uses the same editor.
    editor->SetImporting(false);
    RunKeptJobs();
    editor->SetSaving(false);
  }
}

TEST_F(MapDocumentOpsTest, ASaveTakesThePathOverAndItsJobEndsTheSaving) {
  struct Row {
    const char* name;
    SaveArchiveCheck check;  // null: the real archive test
    int32_t state;
    bool failureText, modifiedAfter, targetWritten;
  };
  // The order of the rows matters. The successful save leaves New.nodl on disk and a last saved
  // path in the editor, and either would break the checks of the failing row if that came second.
  const Row rows[] = {
      {"the archive test fails", &RefuseArchive, RProcessInterface::kFailed, true, true, false},
      {"the save succeeds", nullptr, RProcessInterface::kFinished, false, false, true},
  };
  AddTop();
  editor->ShowEditor(81, 82, 83, caller);
  const std::u16string target = W(dir + "/New.nodl");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Put back in each row, as the row before has already moved the editor to the new path.
    // Otherwise the second save would not count as a change of path.
    editor->SetDocumentPath(W(dir + "/Old.nodl"));
    editor->SetModified(true);
    caller->commands.clear();
    // Installed for this one save and taken away right after the job, because the check isn't tied
    // to an editor.
    SetSaveArchiveCheck(row.check);
    EXPECT_TRUE(editor->StartSave(target, false, 11, 22));
    // The caller hears of the new path at once.
    EXPECT_EQ(caller->commands, std::vector<int>{82});
    EXPECT_TRUE(editor->IsSaving());
    ASSERT_EQ(KeptJobs().size(), 1u);
    const RProcessRequest& job = KeptJobs()[0];
    EXPECT_EQ((std::vector<int32_t>{job.finishedId, job.failedId, job.cancelledId}),
              (std::vector<int32_t>{2035, 2036, 0}));
    EXPECT_FALSE(job.cancellable);
    // The arguments belong to the kept job and are read before it runs. They carry the old path
    // next to the new one, while the editor itself already shows the new one.
    const auto* args = static_cast<const SaveMapArgs*>(job.argument);
    EXPECT_EQ(args->archivePath, target);
    EXPECT_EQ(args->previousPath, W(dir + "/Old.nodl"));
    EXPECT_EQ(args->tCreationTime, 11);
    EXPECT_EQ(args->tModificationTime, 22);
    EXPECT_EQ(args->bPathChanged, 1);
    const auto ends = RunKeptJobs();
    SetSaveArchiveCheck(nullptr);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].first, row.state);
    const std::u16string failure =
        std::u16string(u"Error occurred while saving. Please contact support at ") +
        RWeb::kSupportAddress + u" to report and get help with this.";
    EXPECT_EQ(ends[0].second, row.failureText ? failure : u"");
    EXPECT_FALSE(editor->IsSaving());
    // True after a failure too: the editor stays on the new path although no file was written
    // there, and the map stays modified so that it can be saved again.
    EXPECT_EQ(editor->GetDocumentPath(), target);
    EXPECT_EQ(editor->IsModified(), row.modifiedAfter);
    EXPECT_EQ(RFile::FileExists(target), row.targetWritten);
    EXPECT_EQ(editor->GetLastSavedPath(), row.targetWritten ? target : u"");
    Deliver();
  }
}

TEST_F(MapDocumentOpsTest, AJobTheRunnerRefusesLeavesNoBusyFlag) {
  // Without a starter no job can begin, so no end will ever be reported. A busy flag raised before
  // the start would then stay for good.
  RBackgroundTasks::SetStarter(nullptr);
  struct Row {
    const char* name;
    std::function<void()> start;
  };
  const Row rows[] = {
      {"open", [&] { editor->OpenFile(W(dir + "/a.nodl"), true); }},
      {"variant", [&] { editor->OpenFileVariant(W(dir + "/a.nodl"), true); }},
      {"cache", [&] { editor->OpenFromCache(W(dir)); }},
      {"save", [&] {
         // A map without nodes would be refused before a job is asked for, and the row would prove
         // nothing.
         AddTop();
         editor->SaveAs(W(dir + "/a.nodl"), false, false, false, 0, 0);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.start();
    EXPECT_FALSE(editor->IsBusy());
    Deliver();
  }
}

TEST_F(MapDocumentOpsTest, SaveChangesAsksOnlyAboutAChangedMap) {
  struct Row {
    const char* name;
    bool modified, alwaysSave;
    bool alert, saveStarted, cacheKept, shownAfter;
  };
  // An unmodified map is closed at once and its cache folder removed. With the setting on, the
  // save starts without a question, and the editor stays up until that save has ended. Otherwise
  // the alert decides, and nothing is saved or removed before it is answered.
  const Row rows[] = {
      {"unmodified", false, false, false, false, false, false},
      {"always save", true, true, false, true, true, true},
      {"ask", true, false, true, false, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CloseSharedAlert();
    const std::u16string path = SavedMap();
    const std::u16string cache = MakeCacheFolder();
    editor->ShowEditor(0, 0, 0, nullptr);
    editor->SetModified(row.modified);
    RSettings::SetBool(u"App", u"UI", u"bAlwaysSaveOnBackButton", row.alwaysSave);

    editor->PromptSaveChanges(true, 71, 72, receiver);
    EXPECT_EQ(IsAlertShown(), row.alert);
    EXPECT_EQ(KeptJobs().size(), row.saveStarted ? 1u : 0u);
    EXPECT_EQ(RFile::IsFolder(cache), row.cacheKept);
    EXPECT_EQ(editor->IsShown(), row.shownAfter);
    // The file can be written in place, so no row asks for another one.
    EXPECT_TRUE(scripted->Requests().empty());
    if (row.saveStarted) {
      EXPECT_EQ(static_cast<const SaveMapArgs*>(KeptJobs()[0].argument)->archivePath, path);
      EXPECT_EQ(static_cast<const SaveMapArgs*>(KeptJobs()[0].argument)->bClearHistory, 1);
    }
    if (row.alert) {
      const RAlertRequest& shown = GetSharedAlert()->shown;
      EXPECT_EQ(shown.message, u"  Save Changes?");
      EXPECT_EQ(shown.kind, RAlertRequest::kYesNoCancel);
      EXPECT_EQ(shown.firstText, u"Save");
      EXPECT_EQ(shown.firstCommand, 1001);
      EXPECT_EQ(shown.secondText, u"Discard");
      EXPECT_EQ(shown.secondCommand, 1002);
      EXPECT_EQ(shown.closeCommand, 1003);
      EXPECT_EQ(shown.target, editor);
      EXPECT_TRUE(shown.bCheckBoxPending);
      EXPECT_EQ(shown.checkBoxText, u"Always save changes");
      EXPECT_EQ(shown.checkBoxCommand, 1004);
      EXPECT_FALSE(shown.bCheckBoxChecked);
    }
    // Checked before Deliver and before the save job runs, so it shows that nothing reaches the
    // deferred target within the call itself.
    EXPECT_TRUE(receiver->received.empty());
    RunKeptJobs();
    Deliver();
  }
}

TEST_F(MapDocumentOpsTest, AMapThatCannotBeSavedInPlaceGetsTheSaveAsPicker) {
  // Every folder on the way may be entered and read by all and written by
  // its owner only.
  const std::string data = N(RFile::GetAppDataFolder());
  struct Row {
    const char* name;
    std::string folder;
    std::vector<std::string> answers;
    size_t picks;
    std::string saved;
  };
  const std::string outside = dir + "/locked";
  // In the first row the map lies below .Drive/Account. The first answer points to .Drive/Other
  // and is turned down, so the picker comes up again, and the second answer below .Drive/Account
  // is accepted: two picks. The other rows take their first answer.
  const Row rows[] = {
      // A drive's list may only be saved into that same list.
      {"inside the data folder",
       data + "/.Drive/Account/Sub",
       {data + "/.Drive/Other/Plan.nodl", data + "/.Drive/Account/Elsewhere/Plan.nodl"},
       2,
       data + "/.Drive/Account/Elsewhere/Plan.nodl"},
      {"in the maps folder", data + "/Maps/Sub", {data + "/Other/Plan.nodl"}, 1,
       data + "/Other/Plan.nodl"},
      {"elsewhere", outside, {dir + "/free/Plan.nodl"}, 1, dir + "/free/Plan.nodl"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::create_directories(row.folder);
    ASSERT_TRUE(TestEnv::WriteBytes(row.folder + "/Plan.nodl", "7z"));
    // The owner may write, others may read. The test's user owns the file, so as "nobody" the map
    // can be opened but not saved in place.
    chmod((row.folder + "/Plan.nodl").c_str(), 0644);
    // Climbs from the map's folder up to the home folder. The comparison of path lengths ends the
    // loop as soon as the path is shorter than the home folder's.
    for (fs::path p = row.folder; p.string().size() >= TestEnv::Home().size();
         p = p.parent_path()) {
      chmod(p.c_str(), 0755);
    }
    editor->RemoveAllNodes();
    AddTop();
    editor->SetDocumentPath(W(row.folder + "/Plan.nodl"));
    editor->SetModified(true);
    // A new picker for each row, so that requests are counted from zero and unused answers don't
    // carry over.
    scripted = std::make_shared<Platform::ScriptedPicker>();
    Platform::FilePickerService::SetDesktopBackends({scripted});
    // A folder remembered from an earlier save would be offered instead of the map's own folder,
    // which the expected text names.
    RSettings::RemoveGroup(u"Folders", u"SaveAs");
    for (const std::string& answer : row.answers) scripted->Script(answer);

    const std::string outcome = RunUnprivileged([&] {
      std::string out;
      // Shows up in the outcome if the user can't even reach the file. Then a picker would come up
      // for a reason that this test isn't about.
      if (!RFile::IsReadable(editor->GetDocumentPath())) out += "unreadable map;";
      editor->PromptSaveChanges(false, 0, 0, nullptr);
      // The picker's answer is worked out by a worker. Its end is awaited first, and the message
      // it leaves is delivered after that.
      if (!Platform::FilePickerService::WaitForWorkers(TestEnv::kWaitLimitMs)) out += "hangs;";
      Deliver();
      if (IsAlertShown()) out += "alert;";
      const auto requests = scripted->Requests();
      out += "picks " + std::to_string(requests.size()) + ";";
      if (!requests.empty()) {
        out += "in " + requests[0].folder + " as " + requests[0].name + ";";
        for (const auto& filter : requests[0].filters) {
          out += filter.label + "|";
          for (const auto& pattern : filter.patterns) out += pattern;
          out += ";";
        }
      }
      // The jobs are read here, within the body, because those kept in a child process don't exist
      // in the parent's list.
      for (const RProcessRequest& job : KeptJobs())
        out += "saves " + N(static_cast<const SaveMapArgs*>(job.argument)->archivePath) + ";";
      return out;
    });
    EXPECT_EQ(outcome, "picks " + std::to_string(row.picks) + ";in " + row.folder +
                           " as Plan.nodl;Map Files|*.nodl;saves " + row.saved + ";");
  }
}

TEST_F(MapDocumentOpsTest, TheEditorAnswersTheSaveQuestionsCommands) {
  struct Row {
    const char* name;
    int command;
    bool leave;
    std::vector<RecordedCommand> received;  // by the deferred target
    std::vector<int> callerIds;
    bool shownAfter, modifiedAfter, leaveAfter, cacheKept, saveStarted;
  };
  // Example "saved and leave": command 2035 sends 71 to the deferred target, tells the caller 83
  // for the save and then 81 for the leaving, and hides the editor. In "saved and stay" the same
  // command stops after 83. Discard sends 71 as well, while a cancel and a cancelled picker send
  // 72.
  const Row rows[] = {
      // The ids given as (left, save begins, saved); the caller hears of the
      // path at once.
      {"save", 1001, true, {}, {82}, true, true, true, true, true},
      {"discard and stay", 1002, true, {{71, 0}}, {}, true, false, false, false, false},
      {"discard and leave", 1002, false, {{71, 0}}, {81}, false, false, false, false, false},
      {"cancel", 1003, true, {{72, 0}}, {}, true, true, false, true, false},
      {"picker cancelled", 2059, true, {{72, 0}}, {}, true, true, false, true, false},
      {"saved and leave", 2035, true, {{71, 0}}, {83, 81}, false, false, false, true, false},
      {"saved and stay", 2035, false, {{71, 0}}, {83}, true, true, false, true, false},
      {"save failed", 2036, true, {}, {}, true, true, false, true, false},
      // A changed map is asked about again, without leaving afterwards.
      {"close", 3060, true, {}, {}, true, true, false, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CloseSharedAlert();
    receiver->received.clear();
    caller->commands.clear();
    const std::u16string path = SavedMap();
    const std::u16string cache = MakeCacheFolder();
    editor->ShowEditor(81, 82, 83, caller);
    editor->SetModified(true);
    // The pending question is set up by hand instead of through PromptSaveChanges, so that each
    // command is tested from the same state, whatever the question would have chosen.
    editor->bLeaveAfterSave = row.leave ? 1 : 0;
    editor->iCommandAfterSave = 71;
    editor->iCommandAfterCancel = 72;
    editor->pDeferredTarget = receiver;

    RInput::PostMessageId(editor, row.command);
    Deliver();
    EXPECT_EQ(receiver->received, row.received);
    EXPECT_EQ(caller->commands, row.callerIds);
    EXPECT_EQ(editor->IsShown(), row.shownAfter);
    EXPECT_EQ(editor->IsModified(), row.modifiedAfter);
    EXPECT_EQ(editor->bLeaveAfterSave != 0, row.leaveAfter);
    EXPECT_EQ(RFile::IsFolder(cache), row.cacheKept);
    EXPECT_EQ(KeptJobs().size(), row.saveStarted ? 1u : 0u);
    EXPECT_EQ(IsAlertShown(), row.command == 3060);
    // Once the target has been told, both ids and the target are forgotten, so a later command
    // can't tell it a second time. In the rows that send nothing, the question is still open or
    // was asked anew, so these fields aren't checked.
    if (!row.received.empty()) {
      EXPECT_EQ(editor->iCommandAfterSave, 0);
      EXPECT_EQ(editor->iCommandAfterCancel, 0);
      EXPECT_EQ(editor->pDeferredTarget, nullptr);
    }
    if (row.saveStarted) {
      const auto* args = static_cast<const SaveMapArgs*>(KeptJobs()[0].argument);
      EXPECT_EQ(args->archivePath, path);
      EXPECT_EQ(args->bClearHistory, 1);
    }
    // The save's end reaches the editor as its progress dialog posts it.
    const std::vector<RProcessRequest> jobs = KeptJobs();
    // Just the "save" row has a job here; in the other rows the list is empty and the loop does
    // nothing. The jobs were copied beforehand, so that each end can be matched by index with the
    // ids of its job.
    const auto ends = RunKeptJobs();
    for (size_t i = 0; i < ends.size(); ++i) {
      RInput::PostMessageId(editor, ends[i].first == RProcessInterface::kFinished
                                        ? jobs[i].finishedId
                                        : jobs[i].failedId);
    }
    Deliver();
  }
}

TEST_F(MapDocumentOpsTest, TheCheckBoxRemembersToAlwaysSave) {
  for (const bool checked : {true, false}) {
    SCOPED_TRACE(checked);
    CloseSharedAlert();
    SavedMap();
    editor->SetModified(true);
    // Has to be off for the question to appear at all; with it on, the map would be saved without
    // an alert.
    RSettings::SetBool(u"App", u"UI", u"bAlwaysSaveOnBackButton", false);
    editor->PromptSaveChanges(false, 0, 0, nullptr);
    RGUIAlert* alert = GetSharedAlert();
    ASSERT_NE(alert, nullptr);
    // Turned to the opposite of the box, so that the final check passes only if the click has
    // really written the setting.
    RSettings::SetBool(u"App", u"UI", u"bAlwaysSaveOnBackButton", !checked);
    alert->pCheckBox->SetChecked(checked);
    alert->OnCommand(RGUIAlert::kCheckBoxId, alert->pCheckBox, nullptr, nullptr);
    Deliver();
    // The fallback is the opposite as well, so a missing entry fails the check too.
    EXPECT_EQ(RSettings::GetBool(u"App", u"UI", u"bAlwaysSaveOnBackButton", !checked), checked);
  }
}

TEST_F(MapDocumentOpsTest, TheEditorAnswersTheOpenJobsEnds) {
  struct Row {
    const char* name;
    int command;
    bool loadedTimeSet, shownAfter, message;
  };
  // A finished open records the time of loading. The end of a variant that failed or was cancelled
  // empties the map and hides the editor, while a plain failed open leaves it as it is here. The
  // row with the message comes last, as nothing in the loop takes the message away again.
  const Row rows[] = {
      {"opened", 2032, true, true, false},
      {"variant opened", 2060, true, true, false},
      {"failed", 2033, false, true, false},
      {"variant cancelled", 2062, false, false, false},
      {"variant failed", 2061, false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AddTop();
    editor->tLoadedTime = 0;
    editor->ShowEditor(0, 0, 0, nullptr);
    // Moves the frame time on, so that a recorded time can be told from the 0 set above.
    AdvanceClock(1000);
    RInput::PostMessageId(editor, row.command);
    Deliver();
    EXPECT_EQ(editor->GetLoadedTime(), row.loadedTimeSet ? RAppClock::GetFrameTime() : 0);
    EXPECT_EQ(editor->IsShown(), row.shownAfter);
    EXPECT_EQ(editor->uNodeCount == 0, !row.shownAfter);
    EXPECT_EQ(IsAnyActionBarShown(), row.message);
  }
}

TEST_F(MapDocumentOpsTest, TheCloseRequestGoesThroughTheSaveQuestion) {
  SavedMap();
  editor->SetModified(false);
  const std::u16string cache = MakeCacheFolder();
  editor->ShowEditor(0, 0, 0, nullptr);
  editor->RequestClose();
  // The request is only posted; the editor closes when the message is delivered. As the map is
  // unmodified, no question stands in between and the cache folder goes with the close.
  EXPECT_TRUE(editor->IsShown());
  Deliver();
  EXPECT_FALSE(editor->IsShown());
  EXPECT_FALSE(RFile::IsFolder(cache));
}

}  // namespace
