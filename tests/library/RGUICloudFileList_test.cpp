// The cloud drive page's command tables over a scripted drive client, its
// mirror made on disk: path conversions, status lines, names, copies,
// moves, imports, resync pacing, the disconnect questions and refusals,
// the command ranges, and a page without a client.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "../vevomap/document/MapTestSupport.h"
#include "cloud/CloudTestSupport.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RReceiverHooks.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/core/RGUIButton.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUICloudFileList.h"
#include "support/FakeHttpServer.h"
#include "newmap/RGUIVevoMapWizard.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIEditTextSingleline.h"

namespace {

// Drives a drive page through OnCommand and a few direct calls, then checks what came out: calls
// recorded by the client, alert texts caught by a hook, action bar texts, rows, and files on disk.
// The client does not carry out renames, copies or moves, so a test that needs their outcome makes
// the file itself and sends the answering command. Rows reflect the disk once the page loads its
// list, so most tests write files first and call LoadListSettings next. The caught alerts and the
// test clock are globals that outlive a fixture; SetUp clears the alerts and TearDown detaches the
// clock.
std::string N(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

// Guards gAlerts, because alerts can also be queued from a worker thread while a test reads the
// list.
std::mutex gMutex;
std::vector<std::u16string> gAlerts;
// Milliseconds for the resync pacing. It is a global because SetSyncClock takes the plain function
// TestNow, which cannot capture a fixture.
std::atomic<int64_t> gNow{1000000};
int64_t TestNow() { return gNow.load(); }

// A drive client whose sign-in and operations are recorded; its mirror and
// maps are the base's own.
class RecordingDrive : public TestClient {
 public:
  // The drive starts signed in, so commands reach the client. Tests clear these two flags to see
  // the refusals or the connect page.
  bool saved = true;
  bool signedIn = true;
  std::vector<std::u16string> calls;
  bool HasSavedSession() const override { return saved; }
  bool IsSignedIn() const override { return signedIn; }
  bool IsAuthenticating() const override { return false; }
  // Reports that a sign-in has started but leaves signedIn alone, so the page stays in its
  // connecting state until a test changes the flags.
  bool Authenticate(const ROAuth2SignInRequest&) override {
    calls.push_back(u"sign-in");
    return true;
  }
  // Builds one line per call, such as "rename Plan.nodl > notes.nodl 176": operation, source,
  // target, and the first id the page passed. The second id and the receiver are dropped, so no
  // answer is ever posted back from here.
  void Record(const char16_t* what, const std::u16string& a, const std::u16string& b, int id) {
    calls.push_back(std::u16string(what) + u" " + a + u" > " + b + u" " +
                    RStringUtils::Int64ToString(id));
  }
  void RenameAsync(const std::u16string& a, const std::u16string& b, int32_t id, int32_t,
                   RInput*) override {
    Record(u"rename", a, b, id);
  }
  void RenameFolderAsync(const std::u16string& a, const std::u16string& b, int32_t id, int32_t,
                         RInput*) override {
    Record(u"rename-folder", a, b, id);
  }
  void CopyAsync(const std::u16string& a, const std::u16string& b, int32_t id, int32_t,
                 RInput*) override {
    Record(u"copy", a, b, id);
  }
  void CopyFolderAsync(const std::u16string& a, const std::u16string& b, int32_t id, int32_t,
                       RInput*) override {
    Record(u"copy-folder", a, b, id);
  }
  void MoveAsync(const std::u16string& a, const std::u16string& b, int32_t id, int32_t,
                 RInput*) override {
    Record(u"move", a, b, id);
  }
  void MoveFolderAsync(const std::u16string& a, const std::u16string& b, int32_t id, int32_t,
                       RInput*) override {
    Record(u"move-folder", a, b, id);
  }
  // Logs the path but also keeps the state, so that a later status query by the page sees the file
  // as recorded. The string passed by reference is left untouched.
  bool SetFileRecord(const std::u16string& path, std::u16string&, int32_t state) override {
    calls.push_back(u"record " + path);
    SetFileState(path, state);
    return true;
  }
  // Gives an empty string when nothing was called, which is how the move test expresses a refused
  // move.
  std::u16string Last() const { return calls.empty() ? u"" : calls.back(); }
};

// Owns the client by value and lends it to the page. Editor, wizard and page are children of root,
// so the fixture keeps bare pointers to them.
class CloudPageTest : public WidgetTest {
 protected:
  // The alert hook and the offline probe address are in place before the page exists, so nothing
  // the page does can reach the real ones. The client is set before the page joins root and gets
  // its size.
  void SetUp() override {
    WidgetTest::SetUp();
    CloudTest::InstallHooks([](RReceiverHooks::Table& table) {
      table.queueAlert = [](const std::u16string& text) {
        std::lock_guard<std::mutex> lock(gMutex);
        gAlerts.push_back(text);
      };
    });
    {
      // The list is process-wide and may still hold texts from an earlier test.
      std::lock_guard<std::mutex> lock(gMutex);
      gAlerts.clear();
    }
    // The connection probe knocks on a closed loopback port: offline.
    RDevice::SetInternetProbeUrl("http://127.0.0.1:" + std::to_string(CloudTest::FreePort()) +
                                 "/");
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    editor = new RGUIVevoMapEditor(nullptr, false, true);
    root->AddChild(editor);
    editor->SetVisible(false);
    wizard = new RGUIVevoMapWizard(true);
    root->AddChild(wizard);
    page = new RGUICloudFileList(RGUICloudFileList::kDropBox, nullptr, editor, wizard, true);
    page->SetCloudClient(&client);
    root->AddChild(page);
    page->SetSize(800, 600);
    mirror = client.GetLocalAppFolder();
  }
  // Needs a live page, so a test that deletes its page has to put a new one in its place. The
  // client is taken away here because it dies with the fixture, and the sync clock is reset
  // because it is static and would otherwise pace later tests by gNow.
  void TearDown() override {
    CloseAllActionBars();
    CloseSharedAlert();
    if (page->GetNameDialog() != nullptr) page->GetNameDialog()->Reset();
    page->SetCloudClient(nullptr);
    RGUICloudFileList::SetSyncClock(nullptr);
    InstallGuiCoreHooks();
    WidgetTest::TearDown();
    RVevoMapEditorUi::Reset();
    RMapStylesUi::Reset();
  }
  // Writes to the mirror on disk without telling the page; a row appears after the page reloads or
  // is told about the file.
  void Put(const std::u16string& relative, const std::string& bytes = "map") {
    CloudTest::WriteFile(mirror + u"/" + relative, bytes);
  }
  // Empty strings are passed as null, so a test cannot send an empty but present text this way.
  // The casts fit OnCommand's mutable parameters, and the strings stay alive until the call
  // returns.
  bool Send(int id, RGUIControl* sender = nullptr, const std::u16string& text = u"",
            const std::u16string& payload = u"") {
    return page->OnCommand(id, sender,
                           text.empty() ? nullptr : const_cast<char16_t*>(text.c_str()),
                           payload.empty() ? nullptr : const_cast<char16_t*>(payload.c_str()));
  }
  // Rows carry their full local path as hidden info, so the mirror is put in front. The result is
  // null for a file outside the folder being shown.
  RGUIDetailListItem* Row(const std::u16string& relative) {
    return page->GetDetailListControl()->FindItemByHiddenInfo(mirror + u"/" + relative);
  }
  // Brings queued bars into the top layer first, then walks it and keeps the text of the last
  // match. The cast to an action bar relies on the check with 33 just before it. Without a bar the
  // result is empty, the same as for a bar without text.
  std::u16string LastBarText() {
    ProcessTopLayerQueue();
    std::u16string last;
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (!IsControlAlive(c, 33)) continue;
      auto* bar = static_cast<RGUIActionBar*>(c);
      const char16_t* text = bar->pMessage ? bar->pMessage->GetText() : nullptr;
      last = text ? text : u"";
    }
    return last;
  }
  // Returns a copy made under the lock, so callers can loop over it while a worker adds more.
  static std::vector<std::u16string> Alerts() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gAlerts;
  }

  RecordingDrive client;
  RGUIVevoMapEditor* editor = nullptr;
  RGUIVevoMapWizard* wizard = nullptr;
  RGUICloudFileList* page = nullptr;
  std::u16string mirror;
};

// A path in the mirror loses the mirror and its slash: mirror/A/Plan.nodl becomes A/Plan.nodl. A
// path elsewhere in the app data folder loses that folder but keeps its leading slash, giving
// /Maps/x.nodl, and a path outside both is unchanged. The way back adds the mirror unless the path
// already starts with it.
TEST_F(CloudPageTest, PathConversions) {
  const std::u16string data = RFile::GetAppDataFolder();
  struct Case {
    std::u16string in, cloud;
  } cases[] = {
      {mirror, u""},
      {mirror + u"/", u""},
      {mirror + u"/A/Plan.nodl", u"A/Plan.nodl"},
      {data + u"/Maps/x.nodl", u"/Maps/x.nodl"},
      {u"/elsewhere/x.nodl", u"/elsewhere/x.nodl"},
  };
  for (const Case& c : cases) EXPECT_EQ(N(page->ToCloudPath(c.in)), N(c.cloud)) << N(c.in);
  EXPECT_EQ(N(page->ToLocalPath(u"A/Plan.nodl")), N(mirror + u"/A/Plan.nodl"));
  EXPECT_EQ(N(page->ToLocalPath(mirror + u"/B.nodl")), N(mirror + u"/B.nodl"));
}

// A running transfer (2 or 3) wins over every side folder. Otherwise the order is conflict note,
// pending upload, partial download, and then the bare state. An idle file that is present has an
// empty text and code -1; a missing file or an unknown state such as 9 reads "Not ready".
TEST_F(CloudPageTest, StatusLinesFollowThePrecedence) {
  struct Case {
    const char* name;
    int state;
    bool note, pending, partial, present;
    std::u16string text;
    int code;
  } cases[] = {
      {"uploading", 2, true, true, true, true, u"Uploading", 0},
      {"downloading", 3, true, true, true, true, u"Downloading", 0},
      {"conflict before pending", 0, true, true, false, true, u"File conflict!", 0},
      {"pending upload", 1, false, true, true, true, u"Waiting to upload", 0},
      {"partial download", 1, false, false, true, true, u"Waiting to download", 0},
      {"idle and present", 1, false, false, false, true, u"", -1},
      {"idle and missing", 0, false, false, false, false, u"Not ready", 0},
      {"moving", 4, false, false, false, true, u"Moving", 0},
      {"editing", 8, false, false, false, true, u"Editing", 0},
      {"unknown", 9, false, false, false, true, u"Not ready", 0},
  };
  Put(u"m.nodl");
  page->LoadListSettings();
  RGUIDetailListItem* row = Row(u"m.nodl");
  ASSERT_NE(row, nullptr);
  for (const Case& c : cases) {
    client.SetFileState(u"m.nodl", c.state);
    // Each side file is either written or deleted, so a case never inherits one from the case
    // before it.
    for (const auto& [on, folder] : {std::pair{c.note, client.GetConflictsFolder()},
                                    std::pair{c.pending, client.GetUploadingFolder()},
                                    std::pair{c.partial, client.GetDownloadingFolder()}}) {
      if (on)
        CloudTest::WriteFile(folder + u"/m.nodl", "x");
      else
        RFile::DeleteFile(folder + u"/m.nodl");
    }
    // Deleted after the list was built: the row remains while the status check finds no file. The
    // file is put back at the end of the loop for the next case.
    if (!c.present) RFile::DeleteFile(mirror + u"/m.nodl");
    page->SetItemStatus(u"m.nodl");
    EXPECT_EQ(N(row->GetStatusText()), N(c.text)) << c.name;
    EXPECT_EQ(row->GetStatusCode(), c.code) << c.name;
    Put(u"m.nodl");
  }
  // A status of a file in another folder leaves the shown rows alone.
  row->SetStatusLine(u"kept", 0);
  // The file name equals that of the row in the root, so a match by name alone would overwrite
  // "kept".
  Put(u"A/m.nodl");
  page->SetItemStatusText(u"A/m.nodl", u"Uploading", 0);
  EXPECT_EQ(N(row->GetStatusText()), "kept");
}

TEST_F(CloudPageTest, RenamingAppliesTheNameRules) {
  Put(u"Plan.nodl");
  Put(u"Other.nodl");
  RFile::CreateFolderTree(mirror + u"/Trips");
  page->LoadListSettings();
  struct Case {
    const char16_t* source;
    const char16_t* typed;
    bool accepted;
    std::u16string result;  // the client's call, or the message
  } cases[] = {
      {u"Plan.nodl", u"notes.", true, u"rename Plan.nodl > notes.nodl 176"},
      {u"Plan.nodl", u"a..b", true, u"rename Plan.nodl > a.b.nodl 176"},
      {u"Plan.nodl", u"Trip.NODL", true, u"rename Plan.nodl > Trip.NODL 176"},
      {u"Plan.nodl", u"plan", false, u"Already exists. Use another name."},
      {u"Plan.nodl", u"Other", false, u"Already exists. Use another name."},
      {u"Plan.nodl", u"...", false, u"Name cannot be empty."},
      {u"Trips", u"Journeys.", true, u"rename-folder Trips > Journeys 204"},
  };
  for (const Case& c : cases) {
    client.calls.clear();
    // Clears the bars of the previous case, so that LastBarText cannot return an old refusal. The
    // client renames nothing on disk, which is why Plan.nodl can be the source again and again.
    CloseAllActionBars();
    ProcessTopLayerQueue();
    RGUIDetailListItem* row = Row(c.source);
    ASSERT_NE(row, nullptr);
    // Files and folders open the prompt by different commands but share kMapNameConfirm. The
    // confirm works from the remembered source, which is why that is checked first.
    Send(RFile::IsFolder(mirror + u"/" + c.source) ? RGUICloudFileList::kFolderRename
                                                   : RGUICloudFileList::kMapRename,
         row);
    EXPECT_EQ(N(page->GetRenameSource()), N(mirror + u"/" + c.source));
    const bool accepted = Send(RGUICloudFileList::kMapNameConfirm, nullptr, c.typed);
    EXPECT_EQ(accepted, c.accepted) << N(c.typed);
    EXPECT_EQ(N(c.accepted ? client.Last() : LastBarText()), N(c.result)) << N(c.typed);
  }
  // Signed out, nothing is sent.
  client.signedIn = false;
  // The rename source of the last case is still set, so the refusal comes from the missing sign-in
  // and not from a missing source.
  client.calls.clear();
  EXPECT_FALSE(Send(RGUICloudFileList::kMapNameConfirm, nullptr, u"x"));
  EXPECT_TRUE(client.calls.empty());
  EXPECT_EQ(N(LastBarText()), "Cloud service is not yet connected.");
}

// Numbering starts at (2) and takes the first gap: with Plan.nodl and Plan (2).nodl present, the
// copy is Plan (3).nodl.
TEST_F(CloudPageTest, DuplicatesTakeTheFirstFreeName) {
  Put(u"Plan.nodl");
  Put(u"Plan (2).nodl");
  RFile::CreateFolderTree(mirror + u"/Trips");
  page->LoadListSettings();
  EXPECT_TRUE(Send(RGUICloudFileList::kMapCopy, Row(u"Plan.nodl")));
  EXPECT_EQ(N(client.Last()), "copy Plan.nodl > Plan (3).nodl 182");
  // A folder's copy is a folder, without a map extension.
  EXPECT_TRUE(Send(RGUICloudFileList::kFolderCopy, Row(u"Trips")));
  EXPECT_EQ(N(client.Last()), "copy-folder Trips > Trips (2) 210");
  // The copy's answer names it and asks for its name.
  Put(u"Plan (3).nodl");
  // The text names the source and the payload the new copy. The file had to be written by hand,
  // since the recording client copied nothing.
  EXPECT_TRUE(Send(RGUICloudFileList::kMapCopied, nullptr, u"Plan.nodl", u"Plan (3).nodl"));
  EXPECT_EQ(N(page->GetRenameSource()), N(mirror + u"/Plan (3).nodl"));
  // A copy outside the shown folder opens no prompt.
  Put(u"Trips/In.nodl");
  // The root is being shown while the copy lies in Trips, so there is no row to rename; the
  // command answers false.
  EXPECT_FALSE(Send(RGUICloudFileList::kMapCopied, nullptr, u"x", u"Trips/In.nodl"));
  EXPECT_EQ(Row(u"Trips/In.nodl"), nullptr);
}

// The special target ::Tarlen:: stands for the mirror's root, so A/B/x.nodl becomes x.nodl. Moving
// A into itself or into its own subfolder A/B must not reach the client, hence the empty expected
// call.
TEST_F(CloudPageTest, MovesRefuseAFolderIntoItself) {
  RFile::CreateFolderTree(mirror + u"/A/B");
  Put(u"m.nodl");
  page->LoadListSettings();
  struct Case {
    std::u16string source, target, call;
  } cases[] = {
      {mirror + u"/m.nodl", mirror + u"/A", u"move m.nodl > A/m.nodl 179"},
      {mirror + u"/A/B/x.nodl", u"::Tarlen::", u"move A/B/x.nodl > x.nodl 179"},
      {mirror + u"/A", mirror + u"/A", u""},
      {mirror + u"/A", mirror + u"/A/B", u""},
  };
  for (const Case& c : cases) {
    client.calls.clear();
    page->SetMoveSource(c.source);
    page->MoveInto(c.target);
    EXPECT_EQ(N(client.Last()), N(c.call)) << N(c.source) << " " << N(c.target);
  }
}

TEST_F(CloudPageTest, ADropOnTheRootEntryMovesIntoTheMirror) {
  RFile::CreateFolderTree(mirror + u"/A/B");
  Put(u"A/B/x.nodl");
  page->NavigateTo(mirror + u"/A/B", true);
  auto* bar = static_cast<RGUIToolBar*>(page->GetDetailListControl()->GetToolBar());
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetChildCount(), 4);
  EXPECT_EQ(N(bar->GetChild(2)->GetHiddenInfo()), "A");
  EXPECT_EQ(N(bar->GetChild(3)->GetHiddenInfo()), "B");
  // The drag's start remembers the row as the move source. The drop then names its target by the
  // toolbar button: button 1 is the root entry, and 2 and 3 are A and B.
  Send(RGUICloudFileList::kDragBegun, Row(u"A/B/x.nodl"));
  Send(RGUICloudFileList::kDroppedOnCrumb, bar->GetButton(1));
  EXPECT_EQ(N(client.Last()), "move A/B/x.nodl > x.nodl 179");
  // Breadcrumb entry A shows A.
  Send(RGUICloudFileList::kCrumbBase + 2,
       static_cast<RGUIToolBar*>(page->GetDetailListControl()->GetToolBar())->GetButton(2));
  EXPECT_EQ(N(page->GetCurrentPath()), "A");
}

// Importing copies the file into the shown folder and records it with the client; that record is
// what the test reads as the queued upload. The upper case extension is accepted and kept.
TEST_F(CloudPageTest, ImportCopiesTheChosenMapAndQueuesItsUpload) {
  const std::u16string outside = RFile::GetAppDataFolder() + u"/outside";
  CloudTest::WriteFile(outside + u"/Plan.NODL", "new");
  page->LoadListSettings();
  Send(RGUIBaseFileList::kImportChoice, nullptr, outside + u"/Plan.NODL");
  EXPECT_TRUE(RFile::FileExists(mirror + u"/Plan.NODL"));
  EXPECT_TRUE(RFile::FileExists(outside + u"/Plan.NODL")) << "the chosen file stays";
  EXPECT_EQ(N(client.Last()), "record Plan.NODL");

  // Plan and Plan (2) present: "Rename" brings it in as Plan (3).
  CloudTest::WriteFile(outside + u"/Plan.nodl", "new");
  Put(u"Plan.nodl", "old");
  Put(u"Plan (2).nodl", "old");
  page->LoadListSettings();
  // The name is taken, so the choice is held back and a bar asks. kImportRename carries no path
  // and works on the remembered choice. The contents "new" and "old" show which file landed where,
  // and the name prompt then opens on the new map.
  Send(RGUIBaseFileList::kImportChoice, nullptr, outside + u"/Plan.nodl");
  EXPECT_EQ(N(LastBarText()), "Map already exists");
  Send(RGUIBaseFileList::kImportRename);
  EXPECT_EQ(CloudTest::ReadFile(mirror + u"/Plan (3).nodl"), "new");
  EXPECT_EQ(CloudTest::ReadFile(mirror + u"/Plan.nodl"), "old");
  EXPECT_TRUE(RFile::FileExists(outside + u"/Plan.nodl"));
  EXPECT_EQ(N(client.Last()), "record Plan (3).nodl");
  EXPECT_EQ(N(page->GetRenameSource()), N(mirror + u"/Plan (3).nodl"));
  // Another kind of file is refused.
  Send(RGUIBaseFileList::kImportChoice, nullptr, outside + u"/notes.txt");
  EXPECT_EQ(N(LastBarText()), "Invalid map file. Must have a .nodl, .opml, or .mm extension.");
}

// The wait counts from the last accepted request and ends at exactly 10000 ms. 9000 is refused;
// 10000 is accepted, so the refusal did not restart the wait; 19999 is 9999 after that and
// refused; 20000 is accepted. That gives the counts 0, 1, 1, 2, 2.
TEST_F(CloudPageTest, ResyncIsPacedByTenSeconds) {
  RGUICloudFileList::SetSyncClock(&TestNow);
  struct Step {
    int64_t at;
    size_t alerts;
  } steps[] = {{0, 0}, {9000, 1}, {10000, 1}, {19999, 2}, {20000, 2}};
  // gNow is shared by the process, so steps are offsets from its present value rather than
  // absolute times.
  const int64_t start = gNow.load();
  // Without a sync thread a worker also says whether the drive is reachable:
  // only the pacing's refusals are counted.
  const auto refusals = [] {
    size_t n = 0;
    for (const std::u16string& text : Alerts())
      n += text == u"Please wait at least 10 seconds before trying again.";
    return n;
  };
  for (const Step& s : steps) {
    gNow = start + s.at;
    page->RequestResync();
    EXPECT_EQ(refusals(), s.alerts) << s.at;
    // The request flag is still set after a refused step.
    EXPECT_TRUE(page->IsResyncRequested());
  }
}

// A transfer gives a plain refusal whose first button has id 0. Files merely waiting give a
// question whose first button sends kDisconnect, with the count in the text: "1 File" but "3
// Files".
TEST_F(CloudPageTest, DisconnectAsksOrRefuses) {
  struct Case {
    const char* name;
    int pending;
    int state;  // of a file in transfer, 0 for none
    std::u16string message;
  } cases[] = {
      {"downloading", 0, 3, u"Downloading Files. Try again later."},
      {"uploading", 0, 2, u"Uploading Files. Try again later."},
      {"one waiting",
       1,
       0,
       u"Are you sure you want to disconnect the cloud service: " + client.GetServiceFolderName() +
           u"? Waiting to upload 1 File"},
      {"three waiting",
       3,
       0,
       u"Are you sure you want to disconnect the cloud service: " + client.GetServiceFolderName() +
           u"? Waiting to upload 3 Files"},
  };
  for (const Case& c : cases) {
    // Empties the waiting uploads of the previous case, so that the count in the message is this
    // case's own.
    RFile::DeleteFolder(client.GetUploadingFolder());
    for (int i = 0; i < c.pending; ++i)
      CloudTest::WriteFile(client.GetUploadingFolder() + u"/p" + RStringUtils::Int64ToString(i) +
                               u".nodl",
                           "x");
    // State 1 is written even when the case has no transfer, because t.nodl would otherwise still
    // be uploading from the case before.
    client.SetFileState(u"t.nodl", c.state == 0 ? 1 : c.state);
    page->ClearPendingAlert();
    page->ConfirmDisconnect();
    const RGUICloudFileList::PendingAlert alert = page->GetPendingAlert();
    EXPECT_EQ(N(alert.message), N(c.message)) << c.name;
    EXPECT_EQ(alert.firstId, c.state == 0 ? RGUICloudFileList::kDisconnect : 0) << c.name;
    // The disconnect itself refuses while files move.
    page->ClearPendingAlert();
    // Sent straight to the page, as if the question had been skipped, so the command has to check
    // for transfers itself. The service folder must survive a refusal; for the waiting cases the
    // outcome is not checked here.
    Send(RGUICloudFileList::kDisconnect);
    if (c.state == 3)
      EXPECT_EQ(N(page->GetPendingAlert().message),
                "Busy! Downloading from cloud. Try again later.");
    if (c.state == 2)
      EXPECT_EQ(N(page->GetPendingAlert().message), "Busy! Uploading to cloud. Try again later.");
    if (c.state != 0) EXPECT_TRUE(RFile::IsFolder(client.GetServiceFolder())) << c.name;
  }
}

TEST_F(CloudPageTest, RangesOutsideTheirTablesDoNothing) {
  CloudTest::WriteFile(client.GetTrashFolder() + u"/gone.nodl", "x");
  // A marker being written beside its entry (the writer's temporary and
  // old files) is no deleted map: never offered for recovery.
  CloudTest::WriteFile(client.GetTrashFolder() + u"/.tarlen-9-1.tmp", "17000");
  CloudTest::WriteFile(client.GetTrashFolder() + u"/.tarlen-replaced-9-2", "17000");
  // Fills the table that kRecoverBase + i indexes. With one entry, index 0 makes a request, while
  // index 1 is answered with true but requests nothing. No copy targets were offered, so even
  // kCopyToBase + 0 lies outside its table.
  page->ShowRecoverableItems(page);
  ASSERT_EQ(page->GetRecoverableItems().size(), 1u);
  EXPECT_TRUE(Send(RGUICloudFileList::kRecoverBase + 1));
  EXPECT_EQ(page->CountRestoreRequests(), 0u);
  EXPECT_TRUE(Send(RGUICloudFileList::kRecoverBase));
  EXPECT_EQ(page->CountRestoreRequests(), 1u);
  EXPECT_TRUE(Send(RGUICloudFileList::kCopyToBase + 0));
  EXPECT_EQ(page->CountCopyRequests(), 0u);
  // The Trash entry got its marker of now: 90 days left.
  EXPECT_TRUE(RFile::FileExists(client.GetTrashFolder() + u"/gone.nodl.deletetime"));
  // TearDown closes bars and alerts but not menus, so the one opened above is closed here.
  RGUIContextMenu::CloseAllContextMenus();
}

// The ids are spread over single commands and ranges; without a client all the listed ones answer
// false instead of reaching for a drive.
TEST_F(CloudPageTest, APageWithoutClientOrEditorIsInert) {
  auto* bare = new RGUICloudFileList(RGUICloudFileList::kOneDrive, nullptr, editor, wizard, true);
  root->AddChild(bare);
  EXPECT_EQ(bare->GetCloudClient(), nullptr);
  EXPECT_EQ(N(bare->GetRootPath()), "");
  EXPECT_EQ(N(bare->GetDriveTypeName()), "OneDrive");
  for (int id : {100, 101, 120, 150, 10000, 20000, 30000, 451})
    EXPECT_FALSE(bare->OnCommand(id, nullptr, nullptr, nullptr)) << id;
  EXPECT_FALSE(bare->IsConnectPageShown());
  // The editor gone: the page with a client answers false too.
  editor->DeleteLater();
  // DeleteLater only queues the editor; this call deletes it. The page then has a client but no
  // editor, and must refuse before a sign-in starts. The fixture's pointer is cleared afterwards
  // because it would dangle.
  DeleteQueuedControls();
  EXPECT_FALSE(Send(RGUICloudFileList::kConnect));
  EXPECT_TRUE(client.calls.empty());
  editor = nullptr;
}

TEST_F(CloudPageTest, TheAccountPanelsConnectionProbeAnswersByAPost) {
  // The probe runs on a worker: the call returns at once, the answer comes
  // as a posted command, offline as the alert; online the panel opens and
  // asks the drive (here one without a saved session, which it refuses).
  const auto alerted = [&](const std::u16string& wanted) {
    // The worker's answer waits in the message queue, so every round delivers messages before it
    // looks at the alerts.
    return TestEnv::WaitUntil([&]() {
      RInput::DeliverQueuedMessages();
      for (const std::u16string& text : Alerts())
        if (text == wanted) return true;
      return false;
    });
  };
  page->OpenAccountPanel();
  EXPECT_TRUE(alerted(u"No internet connection available."));

  FakeHttpServer probe;
  ASSERT_TRUE(probe.IsListening());
  RDevice::SetInternetProbeUrl(probe.BaseUrl() + "/");
  client.saved = false;
  page->OpenAccountPanel();
  const std::u16string refusal =
      u"First, you need to sign in to the cloud service: " + client.GetServiceFolderName();
  // This refusal is read from the shared alert on screen, not from the caught texts. While
  // polling, the alert may not exist or be shown yet, hence the chain of checks before its text is
  // read.
  EXPECT_TRUE(TestEnv::WaitUntil([&]() {
    RInput::DeliverQueuedMessages();
    RGUIAlert* alert = GetSharedAlert();
    const char16_t* text =
        alert && IsAlertShown() && alert->pMessage ? alert->pMessage->GetText() : nullptr;
    return text && text == refusal;
  }));
  // The probe address is global and the fake server ends with this test, so the address goes back
  // to a closed port.
  RDevice::SetInternetProbeUrl("http://127.0.0.1:" + std::to_string(CloudTest::FreePort()) + "/");
}

// The first page is deleted while it still holds the client, which must stay registered as alive
// because the page does not own it. The second page also gives TearDown a live page to work on.
TEST_F(CloudPageTest, ALentClientOutlivesThePage) {
  page->DeleteLater();
  DeleteQueuedControls();
  page = new RGUICloudFileList(RGUICloudFileList::kDropBox, nullptr, editor, wizard, true);
  root->AddChild(page);
  page->SetCloudClient(&client);
  EXPECT_TRUE(RCloudDriveBaseAPI::IsAlive(&client));
}

}  // namespace

namespace {

// Pressing the code button while the code field is being edited: the field
// keeps its editing through the press, and the release takes the code.
TEST_F(CloudPageTest, TheCodeButtonIsPressedWithoutEndingTheCodeFieldsEditing) {
  client.saved = false;
  client.signedIn = false;
  Send(RGUICloudFileList::kConnect);
  Send(RGUICloudFileList::kCodeEntry);
  // Lays the page out now, since the presses below are aimed at the screen places of the field and
  // the button.
  page->InvalidateAll(true);
  page->Update();
  RGUIEditTextSingleline* field = page->GetCodeField();
  RGUIButton* button = page->GetCodeButton();
  ASSERT_TRUE(field->bVisible && button->bVisible);
  const auto centre = [](RGUIControl* c) {
    const RRectF r = c->GetScreenRect(true, false);
    return std::pair<float, float>{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  const auto [fx, fy] = centre(field);
  Press(fx, fy);
  Release(fx, fy);
  RInput::DeliverQueuedMessages();
  ASSERT_TRUE(field->bActivated);
  field->SetText(u"4/abc");
  const auto [bx, by] = centre(button);
  // Puts a second of test clock between the click on the field and the press on the button.
  AdvanceClock(1000);
  Press(bx, by);
  // Delivered between press and release, so that an end of editing posted by the press would
  // already show in the next check.
  RInput::DeliverQueuedMessages();
  EXPECT_TRUE(field->bActivated);
  Release(bx, by);
  RInput::DeliverQueuedMessages();
  // The first query tells that a code is waiting, and the second fetches its text as typed into
  // the field.
  EXPECT_TRUE(page->GetBoolValue(RGUICloudFileList::kCodeQuery));
  EXPECT_EQ(N(page->GetWStringValue(RGUICloudFileList::kCodeQuery)), "4/abc");
}

}  // namespace
