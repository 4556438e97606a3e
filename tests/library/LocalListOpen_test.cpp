// The local list with a real map editor and the new-map wizard: opening a
// map (the refusals, in place or as a copy), the open and import dialogs
// through a scripted picker, Overwrite and Rename, new maps and folders,
// duplicates, and what each does when the disk is full, the target exists
// or the folder may not be written: one message each, nothing else changed.
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <map>
#include <memory>

#include "../vevomap/document/MapTestSupport.h"
#include "library/LocalListTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIStaticText.h"
#include "newmap/RGUIVevoMapWizard.h"
#include "platform/PlatformFilePicker.h"
#include "platform/PlatformScriptedPicker.h"
#include "text/RGUIEditTextSingleline.h"

using namespace locallist;

namespace {

// Drops every capability of this (child) process, so that the file
// system's permissions bind also when the tests run as root.
bool DropCapabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct caps[2] = {};
  return syscall(SYS_capset, &header, caps) == 0;
}

class LocalListOpenTest : public LocalListTest {
 protected:
  void SetUp() override {
    LocalListTest::SetUp();
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    KeepStartedJobs();
    editor = new RGUIVevoMapEditor(nullptr, false, true);
    root->AddChild(editor);
    editor->SetVisible(false);
    wizard = new RGUIVevoMapWizard(true);
    root->AddChild(wizard);
    picker = std::make_shared<Platform::ScriptedPicker>();
    Platform::FilePickerService::SetDesktopBackends({picker});
    Platform::FilePickerService::SetOwnPicker(nullptr);
    outside = TestEnv::MakeTempDir("outside");
  }
  void TearDown() override {
    EXPECT_TRUE(Platform::FilePickerService::WaitForWorkers(TestEnv::kWaitLimitMs));
    Platform::FilePickerService::SetDesktopBackends({});
    RunKeptJobs();
    RBackgroundTasks::SetStarter(nullptr);
    if (list != nullptr && list->GetInputDialog() != nullptr) list->GetInputDialog()->Reset();
    LocalListTest::TearDown();
    RVevoMapEditorUi::Reset();
    RMapStylesUi::Reset();
  }
  RGUILocalFileList* MakeWithEditor() {
    list = new RGUILocalFileList(nullptr, editor, wizard, u"Maps", u"MapEnumeration", true);
    root->AddChild(list);
    list->SetSize(800, 600);
    Deliver();
    return list;
  }
  // A command as a control sends it to the list; text is the posted text.
  bool Send(int id, RGUIControl* sender = nullptr, const std::u16string& text = u"") {
    return list->OnCommand(id, sender, const_cast<char16_t*>(text.c_str()), nullptr);
  }
  // The picker answers the next request with the path; its answer arrives
  // as a posted command.
  void PickNext(const std::string& path) { picker->Script(path); }
  void DeliverPicks() {
    ASSERT_TRUE(Platform::FilePickerService::WaitForWorkers(TestEnv::kWaitLimitMs));
    Deliver();
  }
  // The jobs ran, each answered as the job runner's progress display
  // answers (the finished or failed id posted); the editor is idle again.
  void FinishJobs() {
    std::vector<RProcessRequest> jobs;
    jobs.swap(KeptJobs());
    for (RProcessRequest& job : jobs) {
      RProcessInterface record;
      job.procedure(record.GetKey(), job.argument);
      const int32_t state = RProcessInterface::GetState(record.GetKey());
      const int32_t id = state == RProcessInterface::kFinished ? job.finishedId
                         : state == RProcessInterface::kFailed ? job.failedId
                                                                : job.cancelledId;
      if (id != 0 && job.receiver != nullptr) RInput::PostMessageId(job.receiver, id);
    }
    Deliver();
  }
  // The prompt's field typed and its OK button pressed.
  void Type(const std::u16string& text) {
    RGUIInputDialog* dialog = list->GetInputDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->GetEditBox(0)->SetText(text.c_str());
    dialog->OnCommand(RGUIInputDialog::kOkId, dialog->GetOkButton(), nullptr, nullptr);
  }
  // The written index holds a "File" entry of the path.
  bool Indexed(const std::string& path) const {
    RXMLDocument doc = WrittenIndex();
    std::vector<const RXMLTag*> stack{&doc.GetRoot()};
    while (!stack.empty()) {
      const RXMLTag* tag = stack.back();
      stack.pop_back();
      if (tag->GetName() == u"File" && N(tag->GetValue()) == path) return true;
      for (uint32_t i = 0; i < tag->GetChildCount(); ++i) stack.push_back(tag->GetChildAt(i));
    }
    return false;
  }
  // Every bar closed and gone, as the next frame leaves them.
  void ClearBars() {
    CloseAllActionBars();
    ProcessTopLayerQueue();
    for (RGUIControl* bar : TopLayerOfType(33)) bar->Tick();
  }
  bool PromptOpen() const {
    return list->GetInputDialog() != nullptr && list->GetInputDialog()->IsOpen();
  }
  std::u16string PromptTitle() const {
    const char16_t* text = list->GetInputDialog()->GetTitle()->GetText();
    return text ? text : u"";
  }
  std::u16string FieldText() const { return list->GetInputDialog()->GetFieldText(0); }
  // Every file below the data folder's maps with its bytes, the written
  // index and the rows: what a refused operation must leave alone.
  std::string Snapshot() const {
    std::string out;
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(maps)) {
      if (entry.is_regular_file()) files[entry.path().string()] = Get(entry.path().string());
      else files[entry.path().string()] = "<folder>";
    }
    for (const auto& [path, bytes] : files)
      out += path + ":" + std::to_string(std::hash<std::string>()(bytes)) + "\n";
    out += "index:" + IndexText() + "\n";
    for (const std::string& title : Titles()) out += "row:" + title + "\n";
    return out;
  }

  RGUIVevoMapEditor* editor = nullptr;
  RGUIVevoMapWizard* wizard = nullptr;
  std::shared_ptr<Platform::ScriptedPicker> picker;
  std::string outside;
};

// Runs body in a child without capabilities, optionally with a file-size
// limit (a full disk); the child reports what went wrong on stderr.
void InChild(const std::function<std::string()>& body, size_t fileSizeLimit = 0) {
  auto run = [&] {
    if (!DropCapabilities()) _exit(3);
    if (fileSizeLimit != 0) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = fileSizeLimit;
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    const std::string faults = body();
    if (!faults.empty()) fprintf(stderr, "%s\n", faults.c_str());
    _exit(faults.empty() ? 0 : 1);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

// Opening is refused, in this order, without an editor, while it works
// (the user is told), while a bar is up and over unsaved changes; other
// kinds go to their importers.
TEST_F(LocalListOpenTest, OpeningIsRefusedWhileTheEditorCannotTakeAMap) {
  PutMap(outside + "/Plan.nodl");
  const std::u16string plan = W(outside + "/Plan.nodl");
  Make();
  EXPECT_FALSE(list->OpenMap(plan)) << "no editor";
  root->RemoveChild(list);
  list->DeleteLater();
  MakeWithEditor();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<void()> undo;
    std::u16string path;
    std::u16string bar;  // shown after the refusal
  };
  const std::u16string kBusy = u"Busy! Try again later.";
  const Case cases[] = {
      {"loading", [&] { editor->SetLoading(true); },
       [&] { editor->SetLoading(false); ClearBars(); }, plan, kBusy},
      {"saving", [&] { editor->SetSaving(true); }, [&] { editor->SetSaving(false); ClearBars(); },
       plan, kBusy},
      {"importing", [&] { editor->SetImporting(true); },
       [&] { editor->SetImporting(false); ClearBars(); }, plan, kBusy},
      {"a bar is up", [&] { ShowActionBarMessage(u"Something", 0, 5000); },
       [&] { ClearBars(); }, plan, u"Something"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    EXPECT_FALSE(list->OpenMap(c.path));
    EXPECT_FALSE(editor->IsShown());
    EXPECT_EQ(editor->GetDocumentPath(), u"");
    EXPECT_EQ(LastBarText(), c.bar);
    c.undo();
  }
  ASSERT_FALSE(IsAnyActionBarShown());
  // An outline starts its import job, whatever the case of its extension;
  // this one is missing, so the job fails and the editor is idle again.
  const struct {
    std::u16string path;
    int finishedId;
    std::u16string result;
  } imports[] = {{W(outside + "/Old.OPML"), 76, u"Failed to load opml xml"},
                 {W(outside + "/Old.mm"), 72, u"Failed to load FreeVevo xml"}};
  for (const auto& import : imports) {
    SCOPED_TRACE(N(import.path));
    ASSERT_TRUE(KeptJobs().empty());
    EXPECT_TRUE(list->OpenMap(import.path));
    EXPECT_TRUE(editor->IsImporting());
    ASSERT_EQ(KeptJobs().size(), 1u);
    EXPECT_EQ(KeptJobs()[0].finishedId, import.finishedId);
    const auto ends = RunKeptJobs();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].first, RProcessInterface::kFailed);
    EXPECT_EQ(ends[0].second, import.result);
    EXPECT_FALSE(editor->IsImporting());
  }
  // Unsaved changes in the shown editor: the user settles them first.
  editor->ShowEditor(95, 96, 97, list);
  editor->SetModified(true);
  EXPECT_FALSE(list->OpenMap(plan));
  EXPECT_EQ(editor->GetDocumentPath(), u"");
  editor->SetModified(false);
  // Then it opens.
  EXPECT_TRUE(list->OpenMap(plan));
  EXPECT_EQ(editor->GetDocumentPath(), plan);
  EXPECT_TRUE(editor->IsShown());
  EXPECT_TRUE(editor->IsEditMode());
}

// A map handed to the program opens where it lies when its folder may be
// written, else as a copy in the shown folder under a free name; the
// original stays.
TEST_F(LocalListOpenTest, AMapFromOutsideOpensInPlaceOrAsACopy) {
  PutMap(outside + "/Plan.nodl");
  const std::string readOnly = TestEnv::MakeTempDir("read-only");
  PutMap(readOnly + "/Plan.nodl", 10);
  const std::string original = Get(readOnly + "/Plan.nodl");
  fs::create_directories(maps + "/Projects");
  PutMap(maps + "/Projects/Plan.nodl");
  MakeWithEditor();
  ASSERT_TRUE(list->OpenMap(W(outside + "/Plan.nodl")));
  EXPECT_EQ(N(editor->GetDocumentPath()), outside + "/Plan.nodl");
  EXPECT_FALSE(fs::exists(maps + "/Plan.nodl"));
  FinishJobs();
  ClearBars();
  editor->SetModified(false);

  chmod(readOnly.c_str(), 0555);
  InChild([&] {
    std::string faults;
    // At the top: a copy in the maps folder.
    if (!list->OpenMap(W(readOnly + "/Plan.nodl"))) faults += "not opened at the top;";
    if (N(editor->GetDocumentPath()) != maps + "/Plan.nodl") faults += "opened " + N(editor->GetDocumentPath()) + ";";
    if (Get(maps + "/Plan.nodl") != original) faults += "top copy differs;";
    FinishJobs();
    ClearBars();
    editor->SetModified(false);
    list->NavigateTo(W(maps + "/Projects"), false);
    if (list->GetCurrentPath() != u"Projects") faults += "not in Projects;";
    if (!list->OpenMap(W(readOnly + "/Plan.nodl"))) faults += "not opened;";
    // Into the shown folder, beside the map of that name.
    const std::string copy = maps + "/Projects/Plan (2).nodl";
    if (N(editor->GetDocumentPath()) != copy) faults += "opened " + N(editor->GetDocumentPath()) + ";";
    if (Get(copy) != original) faults += "copy differs;";
    if (Get(readOnly + "/Plan.nodl") != original) faults += "source changed;";
    if (fs::exists(maps + "/Plan (2).nodl")) faults += "landed a folder up;";
    if (Row(copy) == nullptr) faults += "no row;";
    return faults;
  });
  chmod(readOnly.c_str(), 0755);
  // A map the list shows already opens as it is.
  ASSERT_TRUE(list->OpenMap(W(maps + "/Projects/Plan.nodl")));
  EXPECT_EQ(N(editor->GetDocumentPath()), maps + "/Projects/Plan.nodl");
  EXPECT_EQ(AlertText(), u"");
}

// Opening a row whose map cannot be read asks for it in its folder.
TEST_F(LocalListOpenTest, AnUnreadableRowAsksForTheMapInItsFolder) {
  PutMap(maps + "/Plan.nodl");
  MakeWithEditor();
  fs::remove(maps + "/Plan.nodl");
  PickNext(outside + "/Found.nodl");
  PutMap(outside + "/Found.nodl");
  EXPECT_TRUE(list->EditItem(Row(maps + "/Plan.nodl")));
  ASSERT_EQ(picker->Requests().size(), 1u);
  const Platform::FilePickRequest request = picker->Requests()[0];
  EXPECT_EQ(request.folder, maps);
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].label, "Map Files");
  EXPECT_EQ(request.filters[0].patterns, (std::vector<std::string>{"*.mm", "*.opml", "*.nodl"}));
  DeliverPicks();
  EXPECT_EQ(N(editor->GetDocumentPath()), outside + "/Found.nodl");
  EXPECT_TRUE(editor->IsShown());
  FinishJobs();
  ClearBars();
  editor->SetModified(false);
  // The home screen's Open: the same dialog, in the folder last used.
  PutMap(outside + "/Other.nodl");
  PickNext(outside + "/Other.nodl");
  EXPECT_TRUE(Send(60));
  ASSERT_EQ(picker->Requests().size(), 2u);
  EXPECT_EQ(picker->Requests()[1].filters[0].label, "Map Files");
  DeliverPicks();
  EXPECT_EQ(N(editor->GetDocumentPath()), outside + "/Other.nodl");
}

// Import copies the chosen map into the shown folder; the source stays. A
// name taken offers Rename (a free " (n)" name, then the rename prompt)
// and Overwrite (the replaced map backed up first).
TEST_F(LocalListOpenTest, ImportCopiesAndOffersRenameOrOverwrite) {
  PutMap(maps + "/Plan.nodl");
  const std::string kept = Get(maps + "/Plan.nodl");
  PutMap(outside + "/Plan.nodl", 100);
  PutMap(outside + "/Trip.nodl");
  const std::string source = Get(outside + "/Plan.nodl");
  MakeWithEditor();

  PickNext(outside + "/Trip.nodl");
  EXPECT_TRUE(Send(63));
  ASSERT_EQ(picker->Requests().size(), 1u);
  EXPECT_EQ(picker->Requests()[0].filters[0].patterns,
            (std::vector<std::string>{"*.nodl", "*.mm", "*.opml"}));
  DeliverPicks();
  EXPECT_TRUE(fs::exists(outside + "/Trip.nodl"));
  EXPECT_EQ(Get(maps + "/Trip.nodl"), Get(outside + "/Trip.nodl"));
  EXPECT_NE(Row(maps + "/Trip.nodl"), nullptr);
  EXPECT_TRUE(Indexed(maps + "/Trip.nodl")) << IndexText();

  // Rename.
  PickNext(outside + "/Plan.nodl");
  Send(63);
  DeliverPicks();
  EXPECT_EQ(LastBarText(), u"Map already exists");
  Send(68);
  EXPECT_EQ(Get(maps + "/Plan (2).nodl"), source);
  EXPECT_EQ(Get(maps + "/Plan.nodl"), kept);
  EXPECT_EQ(Get(outside + "/Plan.nodl"), source);
  EXPECT_TRUE(Indexed(maps + "/Plan (2).nodl")) << IndexText();
  ASSERT_TRUE(PromptOpen());
  EXPECT_EQ(PromptTitle(), u"Rename Map");
  EXPECT_EQ(FieldText(), u"Plan (2)");
  EXPECT_EQ(N(list->GetRenamePath()), maps + "/Plan (2).nodl");
  list->GetInputDialog()->Reset();

  // Overwrite: the old map is in ".Archive" before it is replaced.
  Send(64, nullptr, W(outside + "/Plan.nodl"));
  EXPECT_EQ(LastBarText(), u"Map already exists");
  Send(67);
  EXPECT_EQ(Get(maps + "/Plan.nodl"), source);
  EXPECT_EQ(Get(outside + "/Plan.nodl"), source);
  std::map<std::u16string, std::u16string> entries;
  RFile::ListArchive(entries);
  EXPECT_TRUE(entries.empty()) << "a map that is there is not offered for recovery";
  // Once the new one is gone, the replaced one comes back from there.
  fs::remove(maps + "/Plan.nodl");
  RFile::ListArchive(entries);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(N(entries.begin()->second), maps + "/Plan.nodl");
  EXPECT_NE(Get(N(entries.begin()->first) + "/Content.xml").find("a=\"\""), std::string::npos);
  PutMap(maps + "/Plan.nodl");

  // The kinds the import does not take.
  struct Case {
    std::string name;
    std::u16string bar;
  };
  const Case cases[] = {{"", u"Failed to import. Download the file to your device then try to open it."},
                        {outside + "/a.txt", u"Invalid map file. Must have a .nodl, .opml, or .mm extension."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CloseAllActionBars();
    Send(64, nullptr, W(c.name));
    EXPECT_EQ(LastBarText(), c.bar);
  }
  // Outlines and FreeVevo maps start their import jobs with the list as
  // receiver.
  for (const auto& [name, failedId] : {std::pair{"/a.opml", 77}, std::pair{"/a.mm", 73}}) {
    CloseAllActionBars();
    ASSERT_TRUE(KeptJobs().empty());
    Send(64, nullptr, W(outside + name));
    ASSERT_EQ(KeptJobs().size(), 1u);
    EXPECT_EQ(KeptJobs()[0].receiver, list);
    EXPECT_EQ(KeptJobs()[0].failedId, failedId);
    EXPECT_EQ(KeptJobs()[0].cancelledId, failedId + 1);
    RunKeptJobs();
  }
  Send(65);
  EXPECT_EQ(LastBarText(), u"Failed to import. Download the file to your device then try to open it.");
  // 71 / 75 with a kind of the other importer.
  Send(71, nullptr, W(outside + "/a.OPML"));
  EXPECT_EQ(LastBarText(), u"\"OPML\" file types are not supported.");
}

// Duplicates take the first free " (n)" name and ask for a name.
TEST_F(LocalListOpenTest, DuplicatesTakeTheNextFreeNumber) {
  PutMap(maps + "/Plan.nodl");
  const std::string bytes = Get(maps + "/Plan.nodl");
  MakeWithEditor();
  for (const char* expected : {"Plan (2)", "Plan (3)"}) {
    SCOPED_TRACE(expected);
    Send(RGUILocalFileList::kRowMenu, Row(maps + "/Plan.nodl"));
    RGUIContextMenu::CloseAllContextMenus();
    EXPECT_TRUE(Send(RGUILocalFileList::kMapCopy));
    const std::string copy = maps + "/" + expected + ".nodl";
    EXPECT_EQ(Get(copy), bytes);
    EXPECT_NE(Row(copy), nullptr);
    EXPECT_TRUE(Indexed(copy)) << IndexText();
    ASSERT_TRUE(PromptOpen());
    EXPECT_EQ(PromptTitle(), u"New Map Name");
    EXPECT_EQ(FieldText(), W(expected));
    list->GetInputDialog()->Reset();
  }
  EXPECT_EQ(Get(maps + "/Plan.nodl"), bytes);
}

// A new map: an empty or taken name keeps the prompt; a free one is made
// by the wizard through the editor, saved, shown and listed.
TEST_F(LocalListOpenTest, NewMapsNeedAFreeName) {
  PutMap(maps + "/Plan.nodl");
  MakeWithEditor();
  Send(RGUILocalFileList::kNewMapButton);
  ASSERT_TRUE(PromptOpen());
  EXPECT_EQ(PromptTitle(), u"New Map");
  EXPECT_EQ(std::u16string(list->GetInputDialog()->GetOkButton()->GetText()), u"Create");
  struct Case {
    std::u16string name;
    std::u16string bar;
  };
  const Case refused[] = {{u"   ", u"You must enter a name."},
                          {u" Plan ", u"Already exists. Use another name."}};
  for (const Case& c : refused) {
    SCOPED_TRACE(N(c.name));
    Type(c.name);
    EXPECT_EQ(LastBarText(), c.bar);
    EXPECT_TRUE(PromptOpen());
    EXPECT_TRUE(list->GetInputDialog()->GetEditBox(0)->bActivated);
    EXPECT_FALSE(editor->IsShown());
  }
  // A running save keeps the editor: the name waits.
  editor->SetSaving(true);
  Type(u"Trip");
  EXPECT_EQ(LastBarText(), u"Busy! Try again later.");
  EXPECT_TRUE(PromptOpen());
  EXPECT_FALSE(editor->IsShown());
  editor->SetSaving(false);
  Type(u" Trip ");
  EXPECT_FALSE(PromptOpen());
  // The wizard opens for the name; its "Skip" makes the map blank.
  ASSERT_TRUE(wizard->IsOpen());
  wizard->Finish();
  EXPECT_FALSE(wizard->IsOpen());
  EXPECT_TRUE(editor->IsShown());
  EXPECT_EQ(N(editor->GetDocumentPath()), maps + "/Trip.nodl");
  ASSERT_EQ(editor->GetTopLevelNodes().size(), 1u);
  RGUIControl* title = (*editor->GetTopLevelNodes().begin())->GetNodeTitleControl();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(std::u16string(title->GetText()), u"Trip");
  FinishJobs();
  EXPECT_TRUE(fs::exists(maps + "/Trip.nodl"));
  EXPECT_FALSE(fs::exists(maps + "/Trip (2).nodl"));
  // The save's end as the editor reports it (the program's own run of it
  // is in LocalListEditorTrips_gltest): the list shows the map, also when
  // the editor's timed copy runs meanwhile (a recovered map starts one at
  // once), which leaves the path as it is.
  editor->bAutoSaving.store(1);
  Send(RGUILocalFileList::kEditorReturnIds[2]);
  editor->bAutoSaving.store(0);
  EXPECT_EQ(N(list->GetPendingRevealPath()), maps + "/Trip.nodl");
  editor->LeaveEditor();
  Deliver();
  EXPECT_NE(Row(maps + "/Trip.nodl"), nullptr);
  EXPECT_TRUE(Indexed(maps + "/Trip.nodl")) << IndexText();
}

// Unsaved changes come first: the save prompt, then the name prompt.
TEST_F(LocalListOpenTest, ANewMapOverUnsavedChangesAsksToSaveFirst) {
  MakeWithEditor();
  editor->ShowEditor(95, 96, 97, list);
  editor->SetModified(true);
  list->CreateNewMap();
  EXPECT_FALSE(PromptOpen());
  // Saved or discarded: the name prompt follows.
  editor->SetModified(false);
  Send(93);
  EXPECT_TRUE(PromptOpen());
}

// A folder: an empty or taken name is refused with a message; a failing
// one is named; a new one is made, indexed and listed.
TEST_F(LocalListOpenTest, NewFoldersAreCheckedAndMade) {
  fs::create_directories(maps + "/Projects");
  Put(maps + "/Notes", "a file, not a folder");
  MakeWithEditor();
  Send(RGUILocalFileList::kNewFolder);
  ASSERT_TRUE(PromptOpen());
  EXPECT_EQ(PromptTitle(), u"New Folder");
  Type(u"Ideas");
  EXPECT_TRUE(fs::is_directory(maps + "/Ideas"));
  EXPECT_NE(Row(maps + "/Ideas"), nullptr);
  EXPECT_NE(IndexText().find("Name=\"Ideas\""), std::string::npos);
  struct Case {
    std::u16string name;
    std::u16string bar;
  };
  const Case cases[] = {{u"", u"That folder already exists."},
                        {u"Projects", u"That folder already exists."},
                        {u"Notes", u"Failed to create folder"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(N(c.name));
    const std::string before = Snapshot();
    Send(178, nullptr, c.name);
    EXPECT_EQ(LastBarText(), c.bar);
    EXPECT_EQ(Snapshot(), before);
  }
}

// Full disk and a folder that may not be written: each operation names
// its failure and leaves files, index and rows as they were.
TEST_F(LocalListOpenTest, FailuresAreNamedAndChangeNothing) {
  PutMap(maps + "/Plan.nodl", 64 * 1024);
  PutMap(outside + "/Big.nodl", 64 * 1024);
  PutMap(outside + "/Plan.nodl", 64 * 1024);
  MakeWithEditor();
  const std::u16string copyFailed = u"Failed to copy file. Make sure you have permissions.";
  struct Case {
    const char* name;
    std::function<void()> act;
    std::u16string readOnlyBar, fullDiskBar;
  };
  const Case cases[] = {
      {"duplicate", [&] { list->DuplicateMap(Row(maps + "/Plan.nodl")); }, copyFailed, copyFailed},
      {"import", [&] { Send(64, nullptr, W(outside + "/Big.nodl")); }, copyFailed, copyFailed},
      {"overwrite",
       [&] {
         Send(64, nullptr, W(outside + "/Plan.nodl"));
         Send(67);
       },
       copyFailed, u"Failed to import"},
      {"rename on import",
       [&] {
         Send(64, nullptr, W(outside + "/Plan.nodl"));
         Send(68);
       },
       copyFailed, copyFailed},
      {"new folder", [&] { Send(178, nullptr, u"Ideas"); }, u"Failed to create folder", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Snapshot();
    chmod(maps.c_str(), 0555);
    InChild([&] {
      c.act();
      std::string faults;
      if (LastBarText() != c.readOnlyBar) faults += "bar: " + N(LastBarText()) + ";";
      if (Snapshot() != before) faults += "changed:\n" + Snapshot() + "\nwas:\n" + before;
      if (PromptOpen()) faults += "a prompt opened;";
      return faults;
    });
    chmod(maps.c_str(), 0755);
    // A backup the refused Overwrite made stays; the next run makes its own.
    fs::remove_all(data + "/.Archive");
    // Creating a folder writes no file content: a full disk does not stop it.
    if (c.fullDiskBar.empty()) continue;
    InChild(
        [&] {
          c.act();
          std::string faults;
          if (LastBarText() != c.fullDiskBar) faults += "bar: " + N(LastBarText()) + ";";
          if (Snapshot() != before) faults += "changed:\n" + Snapshot() + "\nwas:\n" + before;
          if (PromptOpen()) faults += "a prompt opened;";
          return faults;
        },
        16 * 1024);
    EXPECT_EQ(Snapshot(), before);
  }
}
