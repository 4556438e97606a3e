// The editor's command dispatcher: refusals while a document job runs and
// in preview editors, the answers and effects of 1001-1019 and 2001-2064,
// the save question's flows with real save jobs (kept, then run), Save As,
// the new top-level node with its undo step, and the add-content dialogs'
// answers.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "foundation/RFile.h"
#include "foundation/RWeb.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGUISwitch.h"
#include "gui/core/RGUISwitchWithText.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RUserMessages.h"
#include "platform/PlatformFilePicker.h"
#include "platform/PlatformScriptedPicker.h"
#include "platform/PlatformShell.h"
#include "render/RSpriteTextFormat.h"
#include "text/RGUIEditTextMultiline.h"
#include "../document/MapTestSupport.h"
#include "vevomap/document/RVevoMapCacheFolder.h"
#include "vevomap/document/RVevoMapJobs.h"
#include "vevomap/editor/RVevoMapEditorCommands.h"

namespace fs = std::filesystem;

namespace {

std::u16string W(const std::string& s) { return RStringUtils::ToUTF16(s); }

// Stands in for a disk that cannot take the archive: whatever the path, the check fails. It is a
// plain function because its address is handed to SetSaveArchiveCheck.
bool RefuseArchive(const std::u16string&) { return false; }

// The type id that OpenBars passes to IsControlAlive before it casts a top-layer control to
// RGUIActionBar.
constexpr int kActionBarType = 33;

// The count outlives a single test, as it is a function-local static. SetUp sets it to zero, and
// the tests that count per row set it to zero again for each row.
int& Leaves() {
  static int leaves = 0;
  return leaves;
}

// Keeps the outside world under the tests' control: jobs wait until a test runs them, the file
// picker answers from a script and launched addresses are collected instead of opened. A test can
// therefore look at the editor between a command and the end of the job it started.
class DispatcherTest : public EditorCommandTest {
 protected:
  void SetUp() override {
    EditorCommandTest::SetUp();
    // Leaving is counted; it hides the editor as the screen does.
    RVevoMapEditorUi::Table t;
    // Hiding the editor here is what lets the tests read IsShown() as "has not left" beside the
    // count.
    t.leaveEditor = [](RGUIVevoMapEditor* e) {
      ++Leaves();
      e->bVisible = false;
    };
    RVevoMapEditorUi::Install(t);
    Leaves() = 0;
    KeepStartedJobs();
    // Set for each test because the table of simple rows turns this setting on.
    RSettings::SetBool(u"App", u"UI", u"bAlwaysSaveOnBackButton", false);
    scripted = std::make_shared<Platform::ScriptedPicker>();
    Platform::FilePickerService::SetDesktopBackends({scripted});
    Platform::FilePickerService::SetOwnPicker(nullptr);
    // Keeps the last argument of the command line, which is where the tests look for the address,
    // and reports success so that the caller sees an ordinary launch.
    Platform::SetLauncher([this](const std::vector<std::string>& argv) {
      launched.push_back(argv.empty() ? std::string() : argv.back());
      return true;
    });
    dir = TestEnv::MakeTempDir("dispatch");
  }
  // Jobs a test left behind are run while the archive check and the job starter are still
  // installed; only then are the hooks taken out. The base class is torn down last, since these
  // steps still use what it set up.
  void TearDown() override {
    CloseSharedAlert();
    CloseAllActionBars();
    RunKeptJobs();
    SetSaveArchiveCheck(nullptr);
    RBackgroundTasks::SetStarter(nullptr);
    Platform::SetLauncher(nullptr);
    Platform::FilePickerService::SetDesktopBackends({});
    RGUIColorManager::GetInstance().SetSkin(u"Day");
    EditorCommandTest::TearDown();
  }

  // A map of one node saved at the path (the file need not be a map).
  RGUIVevoMapNode* MapAt(const std::string& path) {
    // Two bytes are enough, because the tests need a file at the path and do not load it.
    EXPECT_TRUE(TestEnv::WriteBytes(path, "7z"));
    editor->SetDocumentPath(W(path));
    RGUIVevoMapNode* node = Node(100, 100, 120, 60);
    editor->ShowEditor(81, 82, 83, nullptr);
    // Set last, so the map counts as changed whatever the steps before did to the flag.
    editor->SetModified(true);
    return node;
  }
  // Several passes, because handling one message may post another: a job's end can lead to a
  // further command that a single pass might leave in the queue.
  void Deliver() {
    for (int step = 0; step < 4; ++step) RInput::DeliverQueuedMessages();
  }
  // The kept jobs run; their ends reach the editor as the progress
  // dialog posts them.
  std::vector<std::pair<int32_t, std::u16string>> RunJobsAndPostEnds() {
    // Taken before the run, because an end carries just a result and a text. The receiver and the
    // two ids come from the request at the same index, so ends[0] is answered with the finishedId
    // or failedId of jobs[0]. The posts are merely queued; the caller still has to call Deliver.
    std::vector<RProcessRequest> jobs = KeptJobs();
    const auto ends = RunKeptJobs();
    for (size_t i = 0; i < ends.size(); ++i) {
      const int id = ends[i].first == RProcessInterface::kFinished ? jobs[i].finishedId
                                                                     : jobs[i].failedId;
      RInput::PostMessageId(jobs[i].receiver, id);
    }
    return ends;
  }
  // Works through the top layer's queue first, so that a bar just asked for is counted. A bar
  // already told to hide may still stand in the top layer and is left out.
  std::vector<RGUIActionBar*> OpenBars() {
    std::vector<RGUIActionBar*> bars;
    ProcessTopLayerQueue();
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (!IsControlAlive(c, kActionBarType)) continue;
      auto* bar = static_cast<RGUIActionBar*>(c);
      if (bar->bShown && !bar->bHideRequested) bars.push_back(bar);
    }
    return bars;
  }
  // A content item wrapping the control, added to the node as the content
  // insertion adds it (with its creation step when recording is on), and
  // selected.
  RGUIVevoMapNodeChild* AddItem(RGUIVevoMapNode* node, RGUIControl* content, int code) {
    // The order matters: the child must be in the node before its index can be asked for, and
    // AddCreated needs that index. The selection comes last, since the dialog commands tested
    // below work on pSelectedChild.
    content->SetSize(200, 30);
    auto* child = new RGUIVevoMapNodeChild(content, editor, true);
    node->AddChild(child);
    child->SetSize(200, 30);
    editor->AddCreated(child, node->GetChildIndex(child), code, nullptr, nullptr, false);
    editor->pSelectedChild = child;
    return child;
  }

  std::shared_ptr<Platform::ScriptedPicker> scripted;
  std::vector<std::string> launched;
  std::string dir;
};

// ---- Refusals ----

TEST_F(DispatcherTest, ABusyOrPreviewEditorRefusesEveryCommand) {
  const int ids[] = {1001, 1002, 1003, 1004, 1005, 1006, 1016, 1019, 2001, 2002, 2004, 2005,
                     2007, 2010, 2020, 2021, 2024, 2032, 2035, 2036, 2045, 2063, 3060, 6043,
                     -11000};
  // Made with false as its second argument, which is what sets it apart from an editor in use. It
  // is refused for what it is, so its row has no state to set or take back.
  RGUIVevoMapEditor* preview = new RGUIVevoMapEditor(nullptr, false, true);
  root->AddChild(preview);
  struct Row {
    const char* name;
    std::function<RGUIVevoMapEditor*()> make;
    std::function<void(RGUIVevoMapEditor*)> undo;
  };
  // Each row puts an editor into one refusing state and later takes it out. The undo must run
  // before the next row, or that row would be refused for the wrong reason.
  const Row rows[] = {
      {"saving", [&] { editor->SetSaving(true); return editor; },
       [](RGUIVevoMapEditor* e) { e->SetSaving(false); }},
      {"loading", [&] { editor->SetLoading(true); return editor; },
       [](RGUIVevoMapEditor* e) { e->SetLoading(false); }},
      {"importing", [&] { editor->SetImporting(true); return editor; },
       [](RGUIVevoMapEditor* e) { e->SetImporting(false); }},
      {"preview", [&] { return preview; }, [](RGUIVevoMapEditor*) {}},
  };
  // The handler answers true, so a scale command that slipped past the entry check would show up
  // as a true answer.
  RVevoMapEditorCommands::SetUiScaleHandler([](int, RGUIControl*) { return true; });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MapAt(dir + "/Busy.nodl");
    const std::string before = MapXml();
    // The busy state is set after MapAt, so the map itself is built in an ordinary editor.
    RGUIVevoMapEditor* e = row.make();
    e->ShowEditor(0, 0, 0, nullptr);
    e->SetModified(false);
    for (const int id : ids) {
      SCOPED_TRACE(id);
      // A text goes with each id, so a command that needs one cannot answer false merely for the
      // lack of it.
      EXPECT_FALSE(e->OnCommand(id, nullptr, const_cast<char16_t*>(u"Text"), nullptr));
    }
    // Delivered before the checks, so that an effect which a command posted instead of doing at
    // once would be seen too.
    Deliver();
    EXPECT_FALSE(e->IsModified());
    EXPECT_TRUE(e->IsShown());
    EXPECT_TRUE(KeptJobs().empty());
    EXPECT_FALSE(IsControlAlive(editor->pInputDialog));
    EXPECT_TRUE(launched.empty());
    row.undo(e);
    EXPECT_EQ(MapXml(), before);
    editor->RemoveAllNodes();
  }
  RVevoMapEditorCommands::SetUiScaleHandler(nullptr);
}

// ---- Answers and effects of the simple rows ----

TEST_F(DispatcherTest, EachRowAnswersAndDoesWhatItSays) {
  const std::u16string site = RWeb::kWebSite;
  struct Row {
    int id;
    bool answer;
    std::function<void()> check;
  };
  // The returned check copies site and path, because it runs long after this call has ended and
  // its parameter is gone.
  const auto page = [&](const char16_t* path) {
    return [this, site, path] {
      ASSERT_EQ(launched.size(), 1u);
      EXPECT_EQ(launched[0], RStringUtils::ToUTF8(site + path));
    };
  };
  const auto modified = [this](bool on) {
    return [this, on] { EXPECT_EQ(editor->IsModified(), on); };
  };
  // The check for rows without a visible effect: the map stays unmodified and the editor has not
  // been left.
  const auto nothing = [this] {
    EXPECT_FALSE(editor->IsModified());
    EXPECT_TRUE(editor->IsShown());
  };
  const std::vector<Row> rows = {
      {2003, false, nothing},
      {2004, true, nothing},
      {2008, false, nothing},
      {2053, false, nothing},
      {2054, false, nothing},
      {1014, true, nothing},
      {1017, true, nothing},
      {2009, true, nothing},
      {2011, true, nothing},
      {2012, true, nothing},
      {2014, true, nothing},
      {2015, true, nothing},
      {2016, true, nothing},
      {2017, true, nothing},
      {2018, true, nothing},
      {2019, true, nothing},
      {2022, true, nothing},
      {2026, true, nothing},
      {2040, true, modified(false)},
      {2050, true, modified(false)},
      {2045, true, modified(true)},
      {2020, true, [this] { EXPECT_TRUE(editor->IsViewMode()); }},
      {2021, true, [this] { EXPECT_TRUE(editor->IsEditMode()); }},
      {2024, true, page(RWeb::kHelpDocsPage)},
      {2027, true, page(RWeb::kHotkeysPage)},
      {2028, true, page(RWeb::kAboutPage)},
      {2029, true, page(RWeb::kAcknowledgementsPage)},
      {2030, true, page(RWeb::kTermsPage)},
      {2031, true, page(RWeb::kPrivacyPage)},
      {2025, true,
       [this] {
         // rfind with position 0 matches at the start alone, so this is a prefix test: whatever
         // follows the address in the mail link is left open.
         ASSERT_EQ(launched.size(), 1u);
         EXPECT_EQ(launched[0].rfind("mailto:" + RStringUtils::ToUTF8(RWeb::kSupportAddress), 0),
                   0u);
       }},
      {1004, true,
       [] { EXPECT_FALSE(RSettings::GetBool(u"App", u"UI", u"bAlwaysSaveOnBackButton", true)); }},
      {2010, true,
       [this] {
         // The menu is filled in a fixed order, compared index by index after the size is
         // asserted. Just the item at index 4, the advanced PDF, gets the canvas as its source,
         // and the item at index 9, plain text, is the one checked for offering the selection
         // alone.
         const auto& r = RExportMenuHook::GetRecorded();
         EXPECT_EQ(r.resets, 1);
         const RExportMenuHook::Kind order[] = {
             RExportMenuHook::kMap, RExportMenuHook::kJpeg, RExportMenuHook::kPng,
             RExportMenuHook::kPdfSimple, RExportMenuHook::kPdfAdvanced, RExportMenuHook::kSvg,
             RExportMenuHook::kHtml, RExportMenuHook::kOpml, RExportMenuHook::kXml,
             RExportMenuHook::kTxt, RExportMenuHook::kBmp, RExportMenuHook::kTga};
         ASSERT_EQ(r.items.size(), 12u);
         for (size_t i = 0; i < 12; ++i) {
           EXPECT_EQ(r.items[i].kind, order[i]) << i;
           EXPECT_EQ(r.items[i].source, i == 4 ? canvas : nullptr) << i;
         }
         EXPECT_TRUE(r.items[9].offerSelectedOnly);
         EXPECT_EQ(r.opens, 1);
         EXPECT_EQ(r.receiver, editor);
         EXPECT_EQ(r.source, canvas);
         EXPECT_EQ(r.fileName, editor->GetDocumentPath());
         EXPECT_EQ(r.option, 1);
         EXPECT_TRUE(r.openedForExport);
       }},
      {9999, false, nothing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    // Each row starts from the same state, as a row may change the mode, the modified flag or the
    // settings. The save setting starts as true so that 1004 has something to turn off; its check
    // also reads with true as the default, so a missing entry would fail as well.
    editor->SetDocumentPath(W(dir + "/Rows.nodl"));
    editor->ShowEditor(0, 0, 0, nullptr);
    editor->EnterEditMode();
    editor->SetModified(false);
    editor->bOpenedWithVariant = 1;
    RSettings::SetBool(u"App", u"UI", u"bAlwaysSaveOnBackButton", true);
    launched.clear();
    RExportMenuHook::ClearRecorded();
    EXPECT_EQ(Send(row.id), row.answer);
    row.check();
  }
}

// The label follows the skin when the sender is the switch inside a labelled switch. A sender
// under another kind of parent, or no sender, still changes the skin but no text.
TEST_F(DispatcherTest, TheSkinCommandsRelabelOnlyALiveSwitchWithText) {
  auto* labelled = new RGUISwitchWithText(2063, 2064, editor, true);
  root->AddChild(labelled);
  labelled->SetText(u"Skin");
  auto* plain = new RGUIStaticText(true);
  root->AddChild(plain);
  auto* item = new TestControl();
  plain->AddChild(item);
  plain->SetText(u"Menu");
  struct Row {
    int id;
    RGUIControl* sender;
    std::u16string skin, label, plainText;
  };
  // The rows build on each other. The third sets the Night skin from an item under a static text,
  // so the switch keeps "Day Mode" from the second row and the static text keeps "Menu".
  const Row rows[] = {
      {2064, labelled->GetSwitch(), u"Night", u"Night Mode", u"Menu"},
      {2063, labelled->GetSwitch(), u"Day", u"Day Mode", u"Menu"},
      {2064, item, u"Night", u"Day Mode", u"Menu"},
      {2063, nullptr, u"Day", u"Day Mode", u"Menu"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_TRUE(Send(row.id, row.sender));
    EXPECT_EQ(RSettings::GetString(u"Graphics", u"UI", u"Skin", u""), row.skin);
    EXPECT_EQ(std::u16string(labelled->GetLabel()->GetText()), row.label);
    EXPECT_EQ(std::u16string(plain->GetText()), row.plainText);
  }
}

TEST_F(DispatcherTest, OpeningShowsTheHiddenNodesMessageOnlyInEditMode) {
  RGUIVevoMapNode* top = Node(100, 100, 120, 60);
  Node(300, 100, 120, 60, top);
  // Folding the top node is what hides its one sub-node and gives the message its reason.
  top->bSubNodesExpanded = false;
  for (const bool editMode : {true, false}) {
    SCOPED_TRACE(editMode);
    CloseAllActionBars();
    // One frame between the modes, so that a bar closed from the round before is not counted in
    // this one.
    Frames(1);
    if (editMode)
      editor->EnterEditMode();
    else
      editor->EnterViewMode();
    // Moves the clock on, so the loaded time can match the frame time only if 2032 stamped it now.
    AdvanceClock(1000);
    EXPECT_TRUE(Send(2032));
    EXPECT_EQ(editor->GetLoadedTime(), RAppClock::GetFrameTime());
    const std::vector<RGUIActionBar*> bars = OpenBars();
    ASSERT_EQ(bars.size(), editMode ? 1u : 0u);
    if (!editMode) continue;
    RGUIActionBar* bar = bars[0];
    EXPECT_EQ(std::u16string(bar->pMessage->GetText()), u"Some nodes are hidden.");
    ASSERT_NE(bar->pButtons[0], nullptr);
    ASSERT_NE(bar->pButtons[1], nullptr);
    EXPECT_EQ(bar->pButtons[0]->iCommandId, 3022);
    EXPECT_EQ(bar->pButtons[1]->iCommandId, 3023);
    EXPECT_EQ(bar->uDuration, 5000u);
    // Dismissing the bar sends the same command as its second button, so ignoring the message
    // counts as that answer.
    EXPECT_EQ(bar->iDismissCommand, 3023);
  }
}

// ---- The save question and saving ----

TEST_F(DispatcherTest, SaveLeavesOnceAfterTheSaveFinishedWhicheverEndComesFirst) {
  struct Row {
    const char* name;
    bool renderEndsFirst;
    bool closePending;
  };
  const Row rows[] = {
      {"the save job's end first", false, false},
      {"the render's end first", true, false},
      {"close pending", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Leaves() = 0;
    const std::string path = dir + "/Saved.nodl";
    MapAt(path);
    editor->bLeaveAfterSave = row.closePending ? 1 : 0;
    EXPECT_TRUE(Send(1001));
    EXPECT_TRUE(editor->IsSaving());
    ASSERT_EQ(KeptJobs().size(), 1u);
    // While saving, the render's end is dropped by the entry check.
    EXPECT_FALSE(Send(1005));
    if (row.renderEndsFirst) {
      // The saving flag is lifted for one command to get 1005 past the entry check, then set again
      // so that the job's end finds the editor as it was.
      editor->SetSaving(false);
      EXPECT_TRUE(Send(1005));
      EXPECT_EQ(Leaves(), 0);
      editor->SetSaving(true);
    }
    const auto ends = RunJobsAndPostEnds();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].first, RProcessInterface::kFinished);
    Deliver();
    EXPECT_EQ(Leaves(), 1);
    EXPECT_FALSE(editor->IsShown());
    // The map has been emptied on leaving, while its file must still be there.
    EXPECT_EQ(editor->uNodeCount, 0u);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(editor->bLeaveAfterSave, 0);
    // A render that ends late finds nothing more to do.
    EXPECT_TRUE(Send(1005));
    EXPECT_EQ(Leaves(), 1);
  }
}

TEST_F(DispatcherTest, AFailedSaveKeepsTheMapWithEveryChange) {
  struct Row {
    const char* name;
    // Run after the map and its folder exist, so it is the save that fails and not the
    // preparation.
    std::function<void(const std::string& folder)> breakIt;
    bool needsUnprivileged;
  };
  const Row rows[] = {
      {"the archive cannot be made (a full disk)",
       [](const std::string&) { SetSaveArchiveCheck(&RefuseArchive); }, false},
      {"the target folder is gone, a file in its place",
       [](const std::string& folder) {
         fs::remove_all(folder);
         TestEnv::WriteBytes(folder, "not a folder");
       },
       false},
      {"the target folder is read-only",
       [](const std::string& folder) { chmod(folder.c_str(), 0555); }, true},
  };
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Root writes into read-only folders: that row means nothing as root.
    if (row.needsUnprivileged && geteuid() == 0) continue;
    Leaves() = 0;
    // A folder for each row, fail0, fail1 and so on, because a row may replace its folder by a
    // file or change its rights.
    const std::string folder = dir + "/fail" + std::to_string(index++);
    fs::create_directories(folder);
    RGUIVevoMapNode* node = MapAt(folder + "/Kept.nodl");
    Node(300, 100, 120, 60, node);
    // Remembered now, since the folder must still exist after the failure: a failed save may not
    // take the cache of an open map with it.
    const std::u16string cache = editor->GetCacheFolder();
    editor->ShowEditor(81, 82, 83, nullptr);
    // A close is pending, the case in which a failure could lose most. The editor must stay open
    // and drop the wish to leave, or a later save would close it unexpectedly.
    editor->bLeaveAfterSave = 1;
    row.breakIt(folder);
    const std::string before = MapXml();

    EXPECT_TRUE(Send(1001));
    const auto ends = RunJobsAndPostEnds();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].first, RProcessInterface::kFailed);
    EXPECT_FALSE(ends[0].second.empty());
    // The preview render ends after the failure.
    RInput::PostMessageId(editor, 1005);
    Deliver();
    // A second render end, sent directly, must not make the editor leave either.
    EXPECT_TRUE(Send(1005));
    EXPECT_EQ(Leaves(), 0);
    EXPECT_TRUE(editor->IsShown());
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(editor->uNodeCount, 2u);
    EXPECT_EQ(MapXml(), before);
    EXPECT_TRUE(RFile::IsFolder(cache));
    EXPECT_EQ(editor->bLeaveAfterSave, 0);
    // Write access is given back because files in a read-only folder cannot be deleted by an
    // ordinary user.
    chmod(folder.c_str(), 0755);
    // Removed within the loop, so that the next row fails for its own reason and not through this
    // check.
    SetSaveArchiveCheck(nullptr);
    editor->RemoveAllNodes();
  }
}

TEST_F(DispatcherTest, DiscardLeavesOnlyWithoutClosePendingAndAnswersTheQuestion) {
  auto* asker = new RecordingReceiver();
  root->AddChild(asker);
  struct Row {
    int id;
    bool closePending;
    bool leaves, cacheKept;
    std::vector<RecordedCommand> answers;
  };
  // Without a pending close, 1002 leaves; with one it stays, and both times it drops the cache
  // folder and answers 71. 1003 stays, keeps the cache and answers 72. 2035 leaves even with a
  // close pending and keeps the cache.
  const Row rows[] = {
      {1002, false, true, false, {{71, 0}}},
      {1002, true, false, false, {{71, 0}}},
      {1003, true, false, true, {{72, 0}}},
      {2035, true, true, true, {{71, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.id) + (row.closePending ? " close pending" : ""));
    Leaves() = 0;
    asker->received.clear();
    MapAt(dir + "/Asked.nodl");
    const std::u16string cache = editor->GetCacheFolder();
    // Created here, so that a missing folder afterwards is the command's doing.
    ASSERT_TRUE(RFile::CreateFolderTree(cache));
    editor->bLeaveAfterSave = row.closePending ? 1 : 0;
    editor->iCommandAfterSave = 71;
    editor->iCommandAfterCancel = 72;
    editor->pDeferredTarget = asker;
    EXPECT_TRUE(Send(row.id));
    EXPECT_EQ(Leaves(), row.leaves ? 1 : 0);
    EXPECT_EQ(editor->IsShown(), !row.leaves);
    EXPECT_EQ(RFile::IsFolder(cache), row.cacheKept);
    EXPECT_EQ(asker->received, row.answers);
    EXPECT_EQ(editor->bLeaveAfterSave, 0);
    // Asker and pending close are both cleared once answered, so a later question cannot report to
    // this one's asker.
    EXPECT_EQ(editor->pDeferredTarget, nullptr);
    if (row.id != 1003) {
      EXPECT_FALSE(editor->IsModified());
    }
    editor->RemoveAllNodes();
  }
}

TEST_F(DispatcherTest, SaveAsStartsWhereTheMapLives) {
  const std::string data = RStringUtils::ToUTF8(RFile::GetAppDataFolder());
  const std::string maps = RStringUtils::ToUTF8(GetDefaultMapsFolder());
  struct Row {
    const char* name;
    std::string map, start;
  };
  // The start folder is not simply the map's own: a map in a subfolder starts at the maps folder
  // itself, and one in an account's mirror at the folder above the accounts. A map elsewhere
  // starts where it lies.
  const Row rows[] = {
      {"in the maps folder", maps + "/Sub/A.nodl", maps},
      {"in a drive's mirror", data + "/.Drive/Account/B.nodl", data + "/.Drive"},
      {"elsewhere", dir + "/own/C.nodl", dir + "/own"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::create_directories(fs::path(row.map).parent_path());
    editor->RemoveAllNodes();
    MapAt(row.map);
    // A new picker for each row, so its list of requests holds this row's alone.
    scripted = std::make_shared<Platform::ScriptedPicker>();
    Platform::FilePickerService::SetDesktopBackends({scripted});
    // Forgets the folder stored for Save As, so that the choice of the row before cannot decide
    // where this one starts.
    RSettings::RemoveGroup(u"Folders", u"SaveAs");
    const std::string picked = dir + "/picked.nodl";
    scripted->Script(picked);
    EXPECT_TRUE(Send(2006));
    // The picker answers on a worker, so the requests may be read only after it is done. The
    // picked path then reaches the editor through the queue, and the save job exists only after
    // Deliver.
    ASSERT_TRUE(Platform::FilePickerService::WaitForWorkers(TestEnv::kWaitLimitMs));
    const auto requests = scripted->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].folder, row.start);
    EXPECT_EQ(requests[0].name, fs::path(row.map).filename().string());
    Deliver();
    ASSERT_EQ(KeptJobs().size(), 1u);
    EXPECT_EQ(static_cast<const SaveMapArgs*>(KeptJobs()[0].argument)->archivePath, W(picked));
    RunKeptJobs();
    // RunKeptJobs runs the job without posting its end to the editor, so the saving flag is
    // cleared by hand. Left set, it would have the next row's command refused.
    editor->SetSaving(false);
  }
}

TEST_F(DispatcherTest, APickedPathIsSavedAsANodlFileInTheSameFolder) {
  struct Row {
    std::string picked, saved;
  };
  // The last extension is replaced, an absent one is added, and .NODL counts as the right one
  // whatever its case. In /x.y/D.tar.gz just .gz is exchanged, and the dot in the folder's name is
  // left alone.
  const Row rows[] = {
      {dir + "/x/A.txt", dir + "/x/A.nodl"},
      {dir + "/x/B.NODL", dir + "/x/B.NODL"},
      {dir + "/x/C", dir + "/x/C.nodl"},
      {dir + "/x.y/D.tar.gz", dir + "/x.y/D.tar.nodl"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.picked);
    editor->RemoveAllNodes();
    MapAt(dir + "/Old.nodl");
    EXPECT_TRUE(Send(2007, nullptr, W(row.picked).c_str()));
    ASSERT_EQ(KeptJobs().size(), 1u);
    const auto* args = static_cast<const SaveMapArgs*>(KeptJobs()[0].argument);
    EXPECT_EQ(args->archivePath, W(row.saved));
    EXPECT_EQ(args->bClearHistory, 0);
    // The editor takes the new path when the job is started, before the kept job has run.
    EXPECT_EQ(editor->GetDocumentPath(), W(row.saved));
    RunKeptJobs();
    editor->SetSaving(false);
  }
}

// ---- The new top-level node ----

TEST_F(DispatcherTest, ANewNodeGoesWhereThePointerWasAndIsOneUndoStep) {
  Node(600, 500, 120, 60);
  Frames(60);
  editor->Enable();
  // Set before 2001, which opens the dialog. The pointer at (200, 150) gives a node at (250, 200),
  // 50 further right and down.
  SetLastPointerPosition(200, 150);
  EXPECT_TRUE(Send(2001));
  ASSERT_TRUE(IsControlAlive(editor->pInputDialog));
  EXPECT_TRUE(editor->pInputDialog->IsOpen());
  EXPECT_EQ(editor->pInputDialog->GetMode(), 3);
  EXPECT_EQ(std::u16string(editor->pInputDialog->GetTitle()->GetText()), u"New Node");

  // Taken with the dialog open but before the answer, so undo is compared with the map just before
  // the node was added.
  const std::string before = MapXml();
  const uint32_t count = editor->uNodeCount;
  editor->SetModified(false);
  RSpriteTextFormat format;
  // The range covers the four letters of "Idea".
  format.SetBold(true, 0, 4);
  EXPECT_TRUE(Send(2002, editor->pInputDialog, u"Idea", &format));
  // "Done" closes the dialog once the editor took the node.
  editor->pInputDialog->Reset();
  EXPECT_TRUE(editor->IsModified());
  ASSERT_EQ(editor->uNodeCount, count + 1);
  // Searched for by its title, so the test does not depend on the new node's place in the order.
  RGUIVevoMapNode* made = nullptr;
  for (RGUIVevoMapNode* n : editor->GetTopLevelNodesInOrder())
    if (n->GetNodeTitleControl() && std::u16string(n->GetNodeTitleControl()->GetText()) == u"Idea")
      made = n;
  ASSERT_NE(made, nullptr);
  EXPECT_FLOAT_EQ(made->GetTargetX(), 250);
  EXPECT_FLOAT_EQ(made->GetTargetY(), 200);
  RGUIControl* title = made->GetNodeTitleControl();
  EXPECT_EQ(title->GetSignificance(), 1);
  EXPECT_FLOAT_EQ(title->GetTextHeight(), 30.0f);
  EXPECT_EQ(editor->LastChangeCode(), 7033);
  // Lets the new node settle first, as the text written here is compared with the map after redo.
  Frames(60);
  const std::string after = MapXml();

  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(MapXml(), before);
  ASSERT_TRUE(editor->Redo());
  EXPECT_EQ(MapXml(), after);
}

// ---- The add-content dialogs' answers ----

// The map as written, without the selection marks.
std::string WithoutSelection(std::string xml) {
  const std::string mark = " bNodeSelected=\"1\"";
  for (size_t at = xml.find(mark); at != std::string::npos; at = xml.find(mark))
    xml.erase(at, mark.size());
  return xml;
}

TEST_F(DispatcherTest, CancellingANewItemRemovesItAndOnlyItsStep) {
  struct Row {
    int id;
    int code;
    std::function<RGUIControl*()> make;
  };
  const Row rows[] = {
      {2041, 7005, [] { return new RGUIHyperLink(true); }},
      {2046, 7007, [] { return new RGUICheckBox(true); }},
      {2051, 7008, [] { return new RGUIRadioButton(true); }},
      {2056, 7008, [] { return new RGUIRadioButton(true); }},
  };
  for (const Row& row : rows) {
    for (const bool recording : {true, false}) {
      SCOPED_TRACE(std::to_string(row.id) + (recording ? " recording" : " not recording"));
      editor->Clear();
      editor->Enable();
      RGUIVevoMapNode* node = Node(100, 100, 200, 80);
      // An unrelated step before the addition.
      RGUIVevoMapNode* other = Node(500, 100, 120, 60);
      // This step must survive the cancel. Its code 7033 differs from those of the items, so
      // LastChangeCode shows whether the right step was taken away.
      editor->AddCreated(other, canvas->GetChildIndex(other), 7033, nullptr, nullptr, false);
      // Recording stops only after the unrelated step, so both runs begin with that step in the
      // history and differ just in whether the item's addition is recorded.
      if (!recording) editor->Disable();
      Frames(60);
      const std::string before = MapXml();
      const int steps = editor->GetCount();
      RGUIVevoMapNodeChild* child = AddItem(node, row.make(), row.code);

      EXPECT_TRUE(Send(row.id));
      EXPECT_FALSE(IsControlAlive(child));
      EXPECT_EQ(editor->pSelectedChild, nullptr);
      EXPECT_TRUE(node->bHighlighted);
      EXPECT_TRUE(node->bContentLayoutPending);
      Frames(60);
      DeleteQueuedControls();
      // With recording on, the addition raised the count by one and the cancel took it back; with
      // it off, the count never changed. A cancel that always dropped a step would lose the
      // unrelated one.
      EXPECT_EQ(editor->GetCount(), steps);
      // The node is selected now, as the cancel asks; the map is as before.
      EXPECT_EQ(WithoutSelection(MapXml()), before);
      // The cancelled addition must not be kept as a step to redo, or the item could come back.
      EXPECT_FALSE(editor->Redo());
      EXPECT_EQ(WithoutSelection(MapXml()), before);
      editor->Enable();
      // The step before is still the one undone next.
      EXPECT_EQ(editor->LastChangeCode(), 7033);
      editor->Clear();
      editor->RemoveAllNodes();
      DeleteQueuedControls();
    }
  }
}

TEST_F(DispatcherTest, AHyperlinkNeedsAnHttpAddressAndTheEditIsOneStep) {
  struct Row {
    int id;
    const char16_t* address;
    bool answer, applied, recorded;
  };
  // Blanks around the address are dropped and the scheme is compared without regard to case, but
  // the address is stored with the case it was typed in. Both ids apply a good address; 2038
  // records a step and 2039 does not.
  const Row rows[] = {
      {2038, u"  HTTPS://Example.org/A ", true, true, true},
      {2039, u"http://example.org/b", true, true, false},
      {2038, u"www.example.org", false, false, false},
      {2039, u"ftp://example.org", false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.id) + " " + RStringUtils::ToUTF8(row.address));
    CloseAllActionBars();
    Frames(1);
    editor->Clear();
    editor->Enable();
    RGUIVevoMapNode* node = Node(100, 100, 200, 80);
    auto* link = new RGUIHyperLink(true);
    link->SetLabel(u"Old");
    link->SetLink(u"http://old.example.org");
    AddItem(node, link, 7005);
    editor->SetModified(false);
    const int steps = editor->GetCount();

    // The label travels as the command's text and the address as its data pointer, which is not
    // const; hence the cast.
    EXPECT_EQ(Send(row.id, nullptr, u"New", const_cast<char16_t*>(row.address)), row.answer);
    EXPECT_EQ(link->GetLabel(), row.applied ? u"New" : u"Old");
    EXPECT_EQ(editor->IsModified(), row.applied);
    EXPECT_EQ(editor->GetCount(), steps + (row.recorded ? 1 : 0));
    const std::vector<RGUIActionBar*> bars = OpenBars();
    ASSERT_EQ(bars.size(), row.answer ? 0u : 1u);
    if (!row.answer) {
      EXPECT_EQ(std::u16string(bars[0]->pMessage->GetText()),
                u"URL must start with http:// or https://");
    }
    if (row.recorded) {
      EXPECT_EQ(link->GetLink(), u"HTTPS://Example.org/A");
      // A single undo brings back label and address together.
      ASSERT_TRUE(editor->Undo());
      EXPECT_EQ(link->GetLabel(), u"Old");
      EXPECT_EQ(link->GetLink(), u"http://old.example.org");
    }
    // Cleared before the nodes go, so the editor does not keep pointing at an item that is about
    // to be deleted.
    editor->pSelectedChild = nullptr;
    editor->Clear();
    editor->RemoveAllNodes();
    DeleteQueuedControls();
  }
}

TEST_F(DispatcherTest, ACheckBoxOrRadioButtonTakesTheTextWithUndoOnlyWhenEdited) {
  struct Row {
    int id;
    bool radio, recorded;
  };
  const Row rows[] = {
      {2043, false, true}, {2044, false, false}, {2048, true, true}, {2049, true, false},
      // The wrong kind of item is left alone.
      {2048, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    editor->Clear();
    editor->Enable();
    RGUIVevoMapNode* node = Node(100, 100, 200, 80);
    // A radio button is a kind of check box here, so one pointer serves both, and the commands
    // have to tell the two apart themselves.
    RGUICheckBox* box = row.radio ? new RGUIRadioButton(true) : new RGUICheckBox(true);
    box->SetText(u"Old");
    AddItem(node, box, row.radio ? 7008 : 7007);
    const int steps = editor->GetCount();
    // Ids up to 2044 are for check boxes, those above for radio buttons. For 2044 with a check box
    // this gives true != false, so the text is taken; for 2048 with a check box false != false, so
    // it is not.
    const bool takes = (row.id <= 2044) != row.radio;
    editor->SetModified(false);
    // The answer is true even for the wrong kind of item, so the text, the modified flag and the
    // step count have to show whether it was taken.
    EXPECT_TRUE(Send(row.id, nullptr, u"New"));
    EXPECT_EQ(std::u16string(box->GetText()), takes ? u"New" : u"Old");
    EXPECT_EQ(editor->IsModified(), takes);
    EXPECT_EQ(editor->GetCount(), steps + (row.recorded ? 1 : 0));
    if (row.recorded) {
      EXPECT_EQ(editor->LastChangeCode(), row.radio ? 7021 : 7020);
      ASSERT_TRUE(editor->Undo());
      EXPECT_EQ(std::u16string(box->GetText()), u"Old");
    }
    editor->pSelectedChild = nullptr;
    editor->Clear();
    editor->RemoveAllNodes();
    DeleteQueuedControls();
  }
}

}  // namespace
