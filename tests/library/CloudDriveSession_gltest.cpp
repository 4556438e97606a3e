// One session per cloud drive with the program's own home screen and the
// drive's real client against its fake service on 127.0.0.1, driven as a
// user drives it (the input ring, the pages' commands, real frames): the
// drive added, signed in through a fake browser, a new map made in the
// page, edited and saved, and uploaded; the map changed by another device
// and downloaded at the next pass; changed on both sides, the conflict
// dialog answered with "keep both"; deleted, recovered and uploaded again;
// the drive disconnected. The sync thread's clock is moved by the frames,
// each time by the wait the thread asked for, so passes come as fast as
// the frames run. Nothing is written outside the data folder.
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "library/LocalListSheet.h"

#include "app/RMain.h"
#include "cloud/CloudTestSupport.h"
#include "cloud/RDropBoxAPI.h"
#include "cloud/RGoogleDriveAPI.h"
#include "foundation/RDevice.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RGUIPageFlipper.h"
#include "gui/widgets/RGUITabBar.h"
#include "text/RGUIEditTextSingleline.h"
#include "library/RGUICloudConflictDialog.h"
#include "library/RGUICloudFileList.h"
#include "platform/PlatformShell.h"
#include "render/RFrameDamage.h"
#include "support/FakeDropbox.h"
#include "support/FakeGoogleDrive.h"
#include "support/FakeOAuthProvider.h"
#include "vevomap/document/RGUIVevoMapNode.h"

namespace {

std::atomic<int64_t> g_syncNow{5000000};
int64_t SyncNow() { return g_syncNow.load(); }

std::atomic<int64_t> g_frameNow{0};
int64_t FrameNow() { return g_frameNow.load(); }

int64_t Monotonic() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A map of `nodes` nodes under one root, as bytes.
std::string MapBytes(int nodes) {
  const std::string work = TestEnv::MakeTempDir("map");
  std::string content =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><Content>\n<VevoMapNode ctControlType=\"28\" "
      "iNodeID=\"1\" iParentID=\"0\" iIndex=\"0\"/>\n";
  for (int i = 2; i <= nodes; ++i)
    content += "<VevoMapNode ctControlType=\"28\" iNodeID=\"" + std::to_string(i) +
               "\" iParentID=\"1\" iIndex=\"" + std::to_string(i - 2) + "\"/>\n";
  content += "</Content>\n";
  Put(work + "/Header.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><Header/>");
  Put(work + "/Content.xml", content);
  ArchiveAddStored({W(work + "/Header.xml"), W(work + "/Content.xml")}, W(work + "/m.nodl"));
  const std::string bytes = TestEnv::ReadBytes(work + "/m.nodl");
  fs::remove_all(work);
  return bytes;
}

// Whether 7-Zip finds the bytes a whole archive.
bool SevenZipTests(const std::string& bytes) {
  const std::string file = TestEnv::MakeTempDir("7z") + "/check.nodl";
  TestEnv::WriteBytes(file, bytes);
  const bool ok =
      Platform::RunAndWait({"7zz", "t", file}, TestEnv::kWaitLimit).Succeeded();
  fs::remove_all(fs::path(file).parent_path());
  return ok;
}

// Every file below `root` (relative paths), leaving out the folders that
// start with one of `except`.
std::set<std::string> Tree(const std::string& root, const std::vector<std::string>& except) {
  std::set<std::string> out;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string path = it->path().string();
    const bool left = std::any_of(except.begin(), except.end(), [&](const std::string& folder) {
      return path.rfind(folder, 0) == 0;
    });
    if (left) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    out.insert(path.substr(root.size()));
  }
  return out;
}

// The service side of a session: its fake, the client's addresses on it,
// the app folder's files, and changes made there as by another device.
class CloudSide {
 public:
  virtual ~CloudSide() = default;
  virtual int ServiceType() const = 0;
  virtual const char16_t* FolderName() const = 0;
  virtual std::string ServerBase() const = 0;
  virtual void PointClients(const FakeOAuthProvider& provider) = 0;
  // Name -> bytes of the files directly in the app folder.
  virtual std::map<std::string, std::string> Files() = 0;
  virtual void Change(const std::string& name, const std::string& bytes) = 0;
  virtual std::string Requests() { return {}; }
  // The loopback address the sign-in names for its redirect.
  virtual std::string Redirect() const = 0;
  // The skin the session runs in: one service each, so that both are seen.
  virtual const char16_t* Skin() const = 0;
  // The client took the changes in: the service has none to report now.
  virtual void ChangesSeen() {}
};

class DropboxSide : public CloudSide {
 public:
  int ServiceType() const override { return RGUICloudFileList::kDropBox; }
  const char16_t* FolderName() const override { return u"DropBox"; }
  std::string ServerBase() const override { return fake.server.BaseUrl() + "/"; }
  void PointClients(const FakeOAuthProvider& provider) override {
    RDropBoxAPI::SetEndpoints(W(fake.ApiBase()), W(fake.ContentBase()),
                              W(provider.AuthorizeUrl()), W(provider.TokenUrl()));
    port = CloudTest::FreePort();
    RDropBoxAPI::SetRedirectPort(port);
    std::lock_guard<std::mutex> lock(fake.mtx);
    fake.acceptedToken = "new-access";
  }
  std::map<std::string, std::string> Files() override {
    std::lock_guard<std::mutex> lock(fake.mtx);
    std::map<std::string, std::string> files;
    for (const auto& entry : fake.entries)
      if (!entry.folder && entry.parent == "/tarlen") files[entry.name] = entry.content;
    return files;
  }
  void Change(const std::string& name, const std::string& bytes) override {
    std::lock_guard<std::mutex> lock(fake.mtx);
    for (auto& entry : fake.entries) {
      if (entry.folder || entry.parent != "/tarlen" || entry.name != name) continue;
      entry.content = bytes;
      entry.hash.clear();
      // Revisions are "r<number>": the fake counts them on at each upload.
      entry.rev = "r" + std::to_string(100 * ++changes);
      entry.modified = "2030-01-0" + std::to_string(changes) + "T00:00:00Z";
    }
    ++fake.revision;
  }
  ~DropboxSide() override {
    fake.server.ReleaseHeld();
    RDropBoxAPI::SetRedirectPort(0);
  }

  std::string Redirect() const override {
    return "http://127.0.0.1:" + std::to_string(port) + "/";
  }
  std::string Requests() override {
    return " service tests " + std::to_string(fake.Count("users/get_current_account")) +
           " deletes " + std::to_string(fake.Count("files/delete_v2"));
  }
  const char16_t* Skin() const override { return u"Day"; }

  FakeDropbox fake;
  int changes = 0;
  uint16_t port = 0;
};

class GoogleDriveSide : public CloudSide {
 public:
  int ServiceType() const override { return RGUICloudFileList::kGoogleDrive; }
  const char16_t* FolderName() const override { return u"GoogleDrive"; }
  std::string ServerBase() const override { return drive.BaseUrl(); }
  void PointClients(const FakeOAuthProvider& provider) override {
    RGoogleDriveAPI::SetEndpoints(W(drive.BaseUrl()), W(provider.AuthorizeUrl()),
                                  W(provider.TokenUrl()));
    // A free port instead of the service's 8080, which may be taken here.
    port = CloudTest::FreePort();
    RGoogleDriveAPI::SetRedirectPort(port);
    std::lock_guard<std::mutex> lock(drive.mutex);
    drive.tokens.insert("new-access");
    drive.tokens.insert("refreshed-access");
  }
  std::string AppFolderId() {
    for (const auto& file : drive.Children("root"))
      if (file.name == "Tarlen" && file.mimeType == FakeGoogleDrive::kFolder) return file.id;
    return {};
  }
  std::map<std::string, std::string> Files() override {
    std::map<std::string, std::string> files;
    const std::string app = AppFolderId();
    if (app.empty()) return files;
    for (const auto& file : drive.Children(app))
      if (file.mimeType != FakeGoogleDrive::kFolder) files[file.name] = file.content;
    return files;
  }
  void Change(const std::string& name, const std::string& bytes) override {
    const std::string app = AppFolderId();
    for (const auto& file : drive.Children(app)) {
      if (file.name != name) continue;
      drive.SetContent(file.id, bytes,
                       "2030-01-0" + std::to_string(++changes) + "T00:00:00.000Z");
    }
    std::lock_guard<std::mutex> lock(drive.mutex);
    drive.changesPending = true;
  }

  void ChangesSeen() override {
    std::lock_guard<std::mutex> lock(drive.mutex);
    drive.changesPending = false;
  }
  std::string Requests() override {
    std::string text;
    for (const auto& request : drive.server.Requests())
      if (request.method != "GET") text += " " + request.method + " " + request.target.substr(0, 40);
    return text;
  }

  std::string Redirect() const override { return "http://localhost:" + std::to_string(port); }
  const char16_t* Skin() const override { return u"Night"; }
  ~GoogleDriveSide() override { RGoogleDriveAPI::SetRedirectPort(0); }

  FakeGoogleDrive drive;
  int changes = 0;
  uint16_t port = 0;
};

class CloudDriveSession : public LocalListSheet {
 protected:
  void SetUp() override {
    LocalListSheet::SetUp();
    Main_SetClockFunction(&FrameNow);
    RGUICloudFileList::SetSyncClock(&SyncNow);
    std::error_code ignored;
    for (const char* name : {"/GoogleDrive", "/DropBox", "/OneDrive"})
      fs::remove_all(data + name, ignored);
    RSettings::SetUInt(u"App", u"UI", u"DrivePage", 0);
    // The fake browser: it opens the address the program hands the desktop
    // and follows the one redirect to the program's own listener, no
    // further (the success page is on the web).
    Platform::SetLauncher([this](const std::vector<std::string>& argv) {
      ++browserOpened;
      Platform::RunAndWait({"curl", "-s", "-o", "/dev/null", "-L", "--max-redirs", "1",
                            argv.back()},
                           TestEnv::kWaitLimit);
      return true;
    });
  }
  void TearDown() override {
    if (Cloud() != nullptr) Cloud()->StopSyncThread();
    if (testApp->GetView() != nullptr)
      FramesUntil([&] { return EditorJobsEnded(testApp->GetView()); });
    LocalListSheet::TearDown();
    Platform::SetLauncher({});
    RDevice::SetInternetProbeUrl("");
    RGUICloudFileList::SetSyncClock(nullptr);
    Main_SetClockFunction(nullptr);
  }
  // The program's frame: the GPU queue step, input and posts, its update
  // and, when something marked the frame, its drawing. The sync thread's
  // clock moves on by the wait it entered last.
  void Frames(int count) override {
    for (int i = 0; i < count; ++i) {
      g_frameNow.store(std::max(Monotonic(), RAppClock::GetFrameTime() + 16));
      if (testApp->GetView() == nullptr) {
        RAppClock::SetFrameTime(g_frameNow.load());
        continue;
      }
      Tick();
      RInput::DispatchPending(&app);
      ProcessTopLayerQueue();
      testApp->Update();
      if (RFrameDamage::Take(RAppClock::GetFrameTime())) {
        glBindFramebuffer(GL_FRAMEBUFFER, target->GetFramebuffer());
        glViewport(0, 0, sheetWidth, sheetHeight);
        RFrameDamage::BeginDraw();
        testApp->Draw();
        RFrameDamage::EndDraw();
      }
      MoveSyncClock();
    }
  }
  void MoveSyncClock() {
    RGUICloudFileList* page = Cloud();
    if (!syncClockRuns || page == nullptr || !page->IsSyncRunning()) return;
    const int64_t waits = page->CountSyncWaits();
    if (waits <= seenWaits) return;
    // Held: the wait between two rounds is left to last (the flag is set
    // before that wait is entered and cleared after it ends); a pass's own
    // waits still end, so the pass completes first.
    if (holdBetweenRounds && page->IsBetweenRounds()) {
      heldBetweenRounds = true;
      return;
    }
    seenWaits = waits;
    g_syncNow += page->GetSyncWaitLog().back();
    page->WakeSyncThread();
  }
  void Return() {
    RInputEvent event;
    event.uMessage = 256;
    event.uParam = 13;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    Frames(4);
  }
  void ClickFirstOpenMenuEntry() {
    RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_GT(menu->GetMenuItemCount(), 0);
    Click(menu->GetList()->GetItem(0));
  }
  RGUICloudFileList* Cloud() const {
    if (view == nullptr || cloudPage < 0) return nullptr;
    return view->library->GetCloudList(cloudPage);
  }
  RGUIBaseFileList* Page() const {
    return view != nullptr ? view->library->GetCurrentPage() : nullptr;
  }
  // The client has no transfer running or waiting.
  bool ClientIdle() const {
    RCloudDriveBaseAPI* client = Cloud()->GetCloudClient();
    return !client->IsUploading() && !client->IsDownloading() &&
           client->CountPendingUploads() == 0;
  }
  // The rows read, shown and laid out.
  bool RowsSettled() const {
    RMapDetailsPool& pool = RMapDetailsPool::GetInstance();
    const RGUIDetailList* rows = Cloud()->GetDetailListControl();
    return pool.GetPendingCount() == 0 && pool.GetMailboxCount(Cloud()) == 0 &&
           !rows->bNeedsRebuild && !rows->GetItemContainer()->bNeedsRebuild;
  }
  RGUIDetailListItem* CloudRow(const std::string& path) const {
    return Cloud()->GetDetailListControl()->FindItemByHiddenInfo(W(path));
  }
  std::string Mirror(const std::string& name) const {
    return data + "/" + N(side->FolderName()) + "/Tarlen/" + name;
  }
  std::string Read(const std::string& name) const { return TestEnv::ReadBytes(Mirror(name)); }
  std::string CloudBytes(const std::string& name) {
    const auto files = side->Files();
    const auto it = files.find(name);
    return it == files.end() ? std::string("<none>") : it->second;
  }
  std::string State() {
    std::string text = "cloud:";
    for (const auto& [name, bytes] : side->Files())
      text += " " + name + "(" + std::to_string(bytes.size()) + ")";
    RGUICloudFileList* page = Cloud();
    if (page != nullptr)
      text += " passes " + std::to_string(page->CountFullPasses()) + " signed in " +
              std::to_string(page->GetCloudClient() && page->GetCloudClient()->IsSignedIn()) +
              " saved " + std::to_string(page->GetCloudClient()->HasSavedSession()) +
              " running " + std::to_string(page->IsSyncRunning()) + " cloud time " +
              N(page->GetCloudClient()->GetCloudTime(u"Trip.nodl")) + " state " +
              std::to_string(page->GetCloudClient()->GetFileState(u"Trip.nodl")) + " mirror " +
              std::to_string(Read("Trip.nodl").size());
    if (side) {
      text += " uploading:";
      for (const std::string& f : Tree(data + "/" + N(side->FolderName()) + "/Uploading", {})) text += " " + f;
      text += " downloading:";
      for (const std::string& f : Tree(data + "/" + N(side->FolderName()) + "/Downloading", {})) text += " " + f;
      if (page) text += " waits " + std::to_string(page->CountSyncWaits());
    }
    return text + " bars " + std::to_string(Bars().size()) + " bar " + N(LastBarText());
  }
  // A node added below the first one, saved with Ctrl+S, the editor left.
  void EditSaveAndLeave() {
    ASSERT_TRUE(FramesUntil([&] { return Editor()->IsShown() && Idle(); }));
    ASSERT_NO_FATAL_FAILURE(AddNodes(1));
    ASSERT_TRUE(Editor()->IsModified());
    Key(83, true);
    ASSERT_TRUE(FramesUntil([&] { return !Editor()->IsModified() && Idle(); }));
    Click(BackButton());
    ASSERT_TRUE(FramesUntil([&] { return !Editor()->IsShown() && Idle(); }));
  }
  RGUICloudConflictDialog* ConflictDialog() const {
    for (RGUIControl* c : GetTopLayerOrder()) {
      auto* dialog = dynamic_cast<RGUICloudConflictDialog*>(c);
      if (dialog != nullptr && IsControlAlive(dialog) && dialog->IsOpen()) return dialog;
    }
    return nullptr;
  }
  ImageProbe::Picture Shot(const std::string& name) {
    return Picture("CloudSession_" + N(side->FolderName()) + "_" + name);
  }
  // The redirect address of the browser's sign-in request, decoded.
  std::string AuthorizeRedirect() const {
    for (const auto& request : provider.server.Requests()) {
      if (request.target.rfind("/authorize", 0) != 0) continue;
      const size_t at = request.target.find("redirect_uri=");
      if (at == std::string::npos) return {};
      const std::string raw =
          request.target.substr(at + 13, request.target.find('&', at) - at - 13);
      std::string out;
      for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size()) {
          out += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          out += raw[i];
        }
      }
      return out;
    }
    return {};
  }

  // The session's steps, in order.
  void RunSession() {
    // The data folder, the caches of the program's shaders and of the GL
    // driver, and the test's own temporary folders may change.
    const std::string home = TestEnv::Home();
    const std::vector<std::string> kept = {data, home + "/.cache", home + "/tmp"};
    const std::set<std::string> before = Tree(home, kept);
    side->PointClients(provider);
    RDevice::SetInternetProbeUrl(side->ServerBase());
    BuildAtRoot(side->Skin());
    const std::string local = MapBytes(1);
    std::string edited, cloudVersion, conflictLocal;

    struct Step {
      const char* name;
      std::function<void()> run;
    };
    const std::vector<Step> steps = {
        {"the drive added shows its connect page",
         [&] {
           int32_t type = side->ServiceType();
           ASSERT_TRUE(view->library->OnCommand(RGUIFileListManager::kDriveChosen, nullptr,
                                                &type, nullptr));
           cloudPage = view->library->GetPageFlipper()->GetCurrentPageIndex();
           ASSERT_NE(Cloud(), nullptr);
           ASSERT_EQ(Page(), Cloud());
           Frames(20);
           ASSERT_TRUE(Cloud()->GetConnectButton()->IsShown());
           Shot("Connect");
         }},
        {"sign-in through the browser shows the empty drive",
         [&] {
           Click(Cloud()->GetConnectButton());
           ASSERT_TRUE(FramesUntil([&] {
             RCloudDriveBaseAPI* client = Cloud()->GetCloudClient();
             return client->IsSignedIn() && !client->IsAuthenticating() &&
                    !Cloud()->IsConnectPageShown() && Cloud()->IsSyncRunning();
           })) << State();
           EXPECT_EQ(browserOpened.load(), 1);
           EXPECT_EQ(AuthorizeRedirect(), side->Redirect());
           ASSERT_TRUE(FramesUntil([&] { return Cloud()->GetNewMapButton()->IsShown(); }));
           // The empty page's ground, left of the New Map tile, in the
           // session's skin.
           const ImageProbe::Picture p = Shot("SignedIn");
           const uint8_t* ground = p.At(300, 400);
           if (side->Skin() == std::u16string(u"Night"))
             EXPECT_LT(ground[0] + ground[1] + ground[2], 3 * 60);
           else
             EXPECT_GT(ground[0] + ground[1] + ground[2], 3 * 180);
         }},
        {"a map made in the page, edited and saved, is uploaded",
         [&] {
           Click(Cloud()->GetNewMapButton());
           Frames(20);
           RGUIInputDialog* prompt = Cloud()->GetNameDialog();
           ASSERT_TRUE(prompt != nullptr && prompt->IsOpen());
           prompt->GetEditBox(0)->SetText(u"Trip");
           Return();
           ASSERT_NO_FATAL_FAILURE(SkipWizard());
           ASSERT_NO_FATAL_FAILURE(EditSaveAndLeave());
           edited = Read("Trip.nodl");
           ASSERT_FALSE(edited.empty());
           ASSERT_TRUE(FramesUntil([&] { return CloudBytes("Trip.nodl") == edited && ClientIdle(); }))
               << State();
           EXPECT_TRUE(SevenZipTests(CloudBytes("Trip.nodl")));
         }},
        {"a change made by another device is downloaded at the next pass",
         [&] {
           cloudVersion = MapBytes(4);
           side->Change("Trip.nodl", cloudVersion);
           ASSERT_TRUE(FramesUntil([&] { return Read("Trip.nodl") == cloudVersion && ClientIdle(); }))
               << State();
           side->ChangesSeen();
           Shot("Downloaded");
         }},
        {"changed on both sides, the conflict dialog keeps both",
         [&] {
           // The map changed here while the clock stands, then in the
           // cloud; the next pass finds both.
           Click(CloudRow(Mirror("Trip.nodl")));
           ASSERT_TRUE(FramesUntil([&] { return Editor()->IsShown(); })) << State();
           syncClockRuns = false;
           ASSERT_NO_FATAL_FAILURE(EditSaveAndLeave());
           conflictLocal = Read("Trip.nodl");
           // The saved map waits in the upload folder (a worker copies it).
           ASSERT_TRUE(FramesUntil([&] {
             return TestEnv::ReadBytes(data + "/" + N(side->FolderName()) +
                                       "/Uploading/Trip.nodl") == conflictLocal;
           }));
           side->Change("Trip.nodl", MapBytes(6));
           cloudVersion = CloudBytes("Trip.nodl");
           syncClockRuns = true;
           ASSERT_TRUE(FramesUntil([&] { return ConflictDialog() != nullptr; })) << State();
           Frames(30);
           Shot("Conflict");
           RGUICloudConflictDialog* dialog = ConflictDialog();
           Click(dialog->GetChoice(0));
           RGUIInputDialog* prompt = dialog->GetNameDialog();
           ASSERT_TRUE(prompt != nullptr && prompt->IsOpen());
           EXPECT_EQ(prompt->GetFieldText(0), u"Trip(2).nodl");
           Return();
           ASSERT_TRUE(FramesUntil([&] {
             return CloudBytes("Trip.nodl") == cloudVersion &&
                    CloudBytes("Trip(2).nodl") == conflictLocal &&
                    Read("Trip.nodl") == cloudVersion && ClientIdle();
           })) << State();
           side->ChangesSeen();
           EXPECT_EQ(side->Files().size(), 2u);
         }},
        {"a map deleted, then recovered, is uploaded again",
         [&] {
           // The map is ready (state 1: known and idle) and the listing
           // complete, which a deletion asks of them: the sync thread is
           // held between its rounds (its clock stands) until the delete
           // has reached the drive. A pass running meanwhile (passes come
           // back to back on this clock) would refuse the delete as a user
           // is refused during a listing, and its row updates could close
           // the row's menu.
           holdBetweenRounds = true;
           heldBetweenRounds = false;
           ASSERT_TRUE(FramesUntil([&] {
             RCloudDriveBaseAPI* client = Cloud()->GetCloudClient();
             return heldBetweenRounds && CloudRow(Mirror("Trip(2).nodl")) != nullptr &&
                    RowsSettled() && client->GetFileState(u"Trip(2).nodl") == 1 &&
                    client->IsEnumerationComplete() && !client->IsEnumerating();
           })) << State() << " held " << heldBetweenRounds << " copy state "
               << Cloud()->GetCloudClient()->GetFileState(u"Trip(2).nodl");
           RGUIDetailListItem* row = CloudRow(Mirror("Trip(2).nodl"));
           Click(row->GetSubMenuButton());
           if (RGUIContextMenu::GetOpenContextMenu() == nullptr) {
             Shot("NoMenu");
             FAIL() << State() << " alert " << IsAlertShown();
           }
           ClickOpenMenuEntry(RGUICloudFileList::kMapDelete);
           // The bar once it has slid in.
           ASSERT_TRUE(FramesUntil([&] {
             const auto bars = Bars();
             return !bars.empty() && bars.back()->GetTargetX() == bars.back()->iRelativeX &&
                    bars.back()->GetTargetY() == bars.back()->iRelativeY;
           }));
           RGUIButton* remove = nullptr;
           for (RGUIButton* button : Bars().back()->pButtons)
             if (button != nullptr && button->iCommandId == RGUICloudFileList::kDeleteBarDelete)
               remove = button;
           RGUIDetailListItem* checked = CloudRow(Mirror("Trip(2).nodl"));
           const std::string before =
               std::string(" before the click: row ") + (checked == row ? "same" : "new") +
               " checked " + std::to_string(checked && checked->IsChecked()) + " delete mode " +
               std::to_string(Cloud()->IsDeleteMode()) + " button " +
               std::to_string(remove != nullptr);
           Click(remove);
           std::string after = " after: delete mode " + std::to_string(Cloud()->IsDeleteMode()) +
                               " jobs " + std::to_string(RJobRunner::GetJobCount());
           ASSERT_TRUE(FramesUntil([&] {
             // A refusal is shown in the action bar.
             if (!LastBarText().empty() && after.find(" bar ") == std::string::npos)
               after += " bar " + N(LastBarText());
             return CloudBytes("Trip(2).nodl") == "<none>";
           })) << State() << side->Requests() << before << after;
           ASSERT_TRUE(FramesUntil([&] { return !fs::exists(Mirror("Trip(2).nodl")); }))
               << State() << " copy state "
               << Cloud()->GetCloudClient()->GetFileState(u"Trip(2).nodl") << " waiting copy "
               << fs::exists(data + "/" + N(side->FolderName()) + "/Uploading/Trip(2).nodl")
               << " trash " << Tree(data + "/" + N(side->FolderName()) + "/Trash", {}).size();
           holdBetweenRounds = false;
           // The Recover entry of the settings menu lists the Trash.
           ASSERT_TRUE(view->OnCommand(101, view->GetAppBar(), nullptr, nullptr));
           Frames(6);
           ASSERT_NO_FATAL_FAILURE(ClickFirstOpenMenuEntry());
           ASSERT_TRUE(FramesUntil([&] { return CloudBytes("Trip(2).nodl") == conflictLocal; }))
               << State();
         }},
        {"disconnected, the service folder and the page are gone",
         [&] {
           ASSERT_TRUE(FramesUntil([&] { return ClientIdle(); }));
           ASSERT_TRUE(Cloud()->OnCommand(RGUICloudFileList::kDisconnectRequest, nullptr,
                                          nullptr, nullptr));
           ASSERT_TRUE(FramesUntil([&] {
             return IsAlertShown() && GetSharedAlert()->pFirstButton->IsShown();
           }));
           Frames(30);
           Shot("Disconnect");
           ASSERT_EQ(GetSharedAlert()->iFirstCommand, RGUICloudFileList::kDisconnect);
           Click(GetSharedAlert()->pFirstButton);
           ASSERT_TRUE(FramesUntil([&] {
             return !fs::exists(data + "/" + N(side->FolderName())) &&
                    !view->library->GetTabBar()->GetItemRecord(cloudPage)->visible;
           })) << State() << " folder " << fs::exists(data + "/" + N(side->FolderName()))
               << " alert " << IsAlertShown() << " "
               << N(GetSharedAlert()->pMessage->GetText() ? GetSharedAlert()->pMessage->GetText()
                                                          : u"");
           EXPECT_NE(Page(), Cloud());
         }},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      step.run();
      if (HasFatalFailure()) return;
    }
    // The settings are saved at the end of the session, as at the end of the program.
    RSettings::Save();
    EXPECT_EQ(Tree(home, kept), before);
  }

  FakeOAuthProvider provider;
  std::unique_ptr<CloudSide> side;
  int cloudPage = -1;
  std::atomic<int> browserOpened{0};
  int64_t seenWaits = 0;
  bool syncClockRuns = true;
  // The sync thread kept in the wait between its rounds, and whether it is.
  bool holdBetweenRounds = false;
  bool heldBetweenRounds = false;
};

TEST_F(CloudDriveSession, Dropbox) {
  side = std::make_unique<DropboxSide>();
  RunSession();
}

TEST_F(CloudDriveSession, GoogleDrive) {
  side = std::make_unique<GoogleDriveSide>();
  RunSession();
}

}  // namespace
