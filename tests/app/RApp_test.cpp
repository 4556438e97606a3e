// The application object without a window: the update offer against a
// loopback listener, the close question, documents that arrive early, and
// how the root view fits the screen.
#include "app/RApp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "app/RUpdateOffer.h"
#include "app/VevoMapView.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RDevice.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "foundation/RWeb.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/ROpenInputDialogs.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUIFileListManager.h"
#include "library/RGUILocalFileList.h"
#include "platform/PlatformShell.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {

// An HTTP listener on 127.0.0.1 that answers every request with one fixed
// response, or holds the connection without a word when the response is
// empty.
class LoopbackListener {
 public:
  explicit LoopbackListener(std::string response) : m_response(std::move(response)) {
    m_socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_socket, 4);
    socklen_t length = sizeof address;
    getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~LoopbackListener() {
    m_stop.store(true);
    shutdown(m_socket, SHUT_RDWR);
    close(m_socket);
    m_thread.join();
  }
  std::u16string Address() const {
    const std::string a = "http://127.0.0.1:" + std::to_string(m_port) + "/version.txt";
    return std::u16string(a.begin(), a.end());
  }
  int Hits() const { return m_hits.load(); }

 private:
  void Serve() {
    while (!m_stop.load()) {
      const int client = accept(m_socket, nullptr, nullptr);
      if (client < 0) return;
      std::string request;
      char buffer[512];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = read(client, buffer, sizeof buffer);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
      }
      m_hits.fetch_add(1);
      if (!m_response.empty()) {
        (void)!write(client, m_response.data(), m_response.size());
      } else {
        // Silent: wait until the client gives up.
        while (read(client, buffer, sizeof buffer) > 0) {
        }
      }
      close(client);
    }
  }

  std::string m_response;
  int m_socket = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_hits{0};
  std::thread m_thread;
};

std::string HttpOk(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

class RecordingPage : public RGUILocalFileList {
 public:
  RecordingPage() : RGUILocalFileList(nullptr, nullptr, nullptr, u"Maps", u"MapEnumeration", true) {}
  bool OpenMap(const std::u16string& path) override {
    opened.push_back(path);
    return true;
  }
  std::vector<std::u16string> opened;
};

class RecordingLibrary : public RGUIFileListManager {
 public:
  RecordingLibrary() : RGUIFileListManager(true) { AddChild(page = new RecordingPage()); }
  RGUIBaseFileList* GetCurrentPage() const override { return page; }
  RecordingPage* page = nullptr;
};

// Closes the shared alert and lets it go, as its next drawing would.
void DropAlert() {
  RGUIAlert* alert = GetSharedAlert();
  CloseSharedAlert();
  if (alert) alert->DeleteLater();
}

class RAppTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    RDevice::SetMainThreadId(RDevice::GetCurrentThreadId());
    ClearSlideInDock();
    DropAlert();
    testApp = std::make_unique<TestApp>();
    testApp->MarkStarted();
  }
  void TearDown() override {
    RUpdateOffer::WaitForQueries();
    RUpdateOffer::SetAddress(u"");
    RUpdateOffer::SetTimeoutMs(0);
    Platform::SetLauncher({});
    DropAlert();
    testApp->ClearView();
    testApp.reset();
    ClearSlideInDock();
    GuiTest::TearDown();
  }
  // Delivers what the query and the handlers posted.
  void Deliver() {
    RUpdateOffer::WaitForQueries();
    RInput::DeliverQueuedMessages();
  }
  static void SetCounters(uint64_t runs, int64_t daysAgo) {
    RSettings::SetInt64(u"App", u"Updates", u"RunsSinceLastSoftwareUpdateRequest", runs);
    RSettings::SetInt64(u"App", u"Updates", u"TimeSinceLastSoftwareUpdateRequest",
                        static_cast<uint64_t>(RTime::Now() - daysAgo * 86400));
  }
  static uint64_t Runs() {
    return RSettings::GetInt64(u"App", u"Updates", u"RunsSinceLastSoftwareUpdateRequest", 99);
  }
  std::unique_ptr<TestApp> testApp;
};

TEST(RUpdateOffer, AcceptsOnlyShortDottedVersions) {
  struct Case {
    std::string text;
    bool accepted;
  };
  const Case cases[] = {
      {"2.91", true},  {"3.0", true},   {"10", true},        {std::string(32, '9'), true},
      {"", false},     {"2.9a", false}, {"2..9", false},     {".2", false},
      {"2.", false},   {"-3", false},   {"2.91 beta", false}, {std::string(33, '9'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(RUpdateOffer::IsVersionText(c.text), c.accepted) << c.text;
}

TEST_F(RAppTest, TheQueryStartsAfterTenRunsAndAWeekOtherwiseTheRunsCount) {
  LoopbackListener listener(HttpOk("2.90"));
  RUpdateOffer::SetAddress(listener.Address());
  struct Case {
    uint64_t runs;
    int64_t daysAgo;
    bool queries;
    uint64_t runsAfter;
  };
  const Case cases[] = {
      {11, 8, true, 0},    // the answer resets the runs
      {11, 3, false, 12},  //
      {10, 30, false, 11}, //
      {11, 7, false, 12},  // a whole week is not more than seven days
      {11, -8, true, 0},   // a stored time in the future counts by its distance
      {0, 0, false, 1},
  };
  int hits = 0;
  for (const Case& c : cases) {
    SetCounters(c.runs, c.daysAgo);
    testApp->CheckForUpdates();
    Deliver();
    EXPECT_EQ(listener.Hits() - hits, c.queries ? 1 : 0) << c.runs << " " << c.daysAgo;
    EXPECT_EQ(Runs(), c.runsAfter) << c.runs << " " << c.daysAgo;
    hits = listener.Hits();
  }
}

TEST_F(RAppTest, TheAnswerDecidesTheOffer) {
  struct Case {
    std::string response;  // empty: no answer at all
    int posted;
    bool alert;
  };
  const Case cases[] = {
      {HttpOk("2.90"), 300, false},
      {HttpOk("2.91\r\n"), 300, true},
      {HttpOk("3.0"), 300, true},
      {HttpOk("2.9x"), 301, false},
      {HttpOk(std::string(40, '9')), 301, false},
      {HttpOk(std::string(100000, '1')), 301, false},
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nConnection: close\r\n\r\n3.00", 301, false},
      {"garbage", 301, false},
      {"", 301, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.response.substr(0, 40));
    LoopbackListener listener(c.response);
    RUpdateOffer::SetAddress(listener.Address());
    // A server that answers is waited for as long as a loaded machine may
    // need; one that never answers is given up soon, as it must be.
    RUpdateOffer::SetTimeoutMs(c.response.empty() ? 500 : TestEnv::kWaitLimitMs);
    SetCounters(11, 8);
    DropAlert();
    testApp->commands.clear();
    testApp->CheckForUpdates();
    Deliver();
    EXPECT_EQ(testApp->commands, std::vector<int>{c.posted});
    // Only an answered query resets the counters.
    EXPECT_EQ(Runs(), c.posted == 300 ? 0u : 11u);
    ASSERT_EQ(IsAlertShown(), c.alert);
    EXPECT_EQ(GetWaitingAlertCount(), 0u);
    if (!c.alert) continue;
    const RGUIAlert* alert = GetSharedAlert();
    ASSERT_NE(alert, nullptr);
    const std::u16string version = c.response.find("3.0") != std::string::npos ? u"3.0" : u"2.91";
    const std::u16string message =
        u"A newer version of this software is now available: Version " + version;
    EXPECT_EQ(alert->shown.message, message);
    EXPECT_EQ(std::u16string(alert->pMessage->GetText()), message);
    EXPECT_EQ(std::u16string(alert->pFirstButton->GetText()), u"Download");
    EXPECT_EQ(alert->iFirstCommand, 302);
    EXPECT_EQ(std::u16string(alert->pSecondButton->GetText()), u"Not Now");
    EXPECT_EQ(alert->iSecondCommand, 303);
    EXPECT_EQ(alert->pTarget, testApp.get());
    EXPECT_EQ(alert->shown.picture, u"App/ZozuVedOdod");
  }
}

TEST_F(RAppTest, DownloadOpensTheHomePage) {
  std::vector<std::vector<std::string>> launched;
  Platform::SetLauncher([&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  });
  EXPECT_TRUE(testApp->OnCommand(303, nullptr, nullptr, nullptr));
  EXPECT_TRUE(testApp->OnCommand(301, nullptr, nullptr, nullptr));
  EXPECT_FALSE(testApp->OnCommand(304, nullptr, nullptr, nullptr));
  EXPECT_TRUE(launched.empty());
  EXPECT_TRUE(testApp->OnCommand(302, nullptr, nullptr, nullptr));
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].back(), RStringUtils::ToUTF8(RWeb::kHomePage));
}

TEST_F(RAppTest, AShownChangedMapKeepsTheWindowOpen) {
  EXPECT_TRUE(testApp->CanClose());  // no root view
  testApp->AttachView();
  EXPECT_TRUE(testApp->CanClose());  // no editor
  auto* editor = new RGUIVevoMapEditor(true);
  testApp->GetView()->AddChild(editor);
  testApp->GetView()->editor = editor;
  // A saved map in a folder it may write: the question comes as the alert.
  const std::string map = TestEnv::MakeTempDir("close") + "/Plan.nodl";
  ASSERT_TRUE(TestEnv::WriteBytes(map, "x"));
  editor->SetDocumentPath(RStringUtils::ToUTF16(map));
  struct Case {
    bool shown, changed, mayClose;
  };
  const Case cases[] = {
      {false, false, true}, {false, true, true}, {true, false, true}, {true, true, false}};
  for (const Case& c : cases) {
    CloseSharedAlert();
    editor->bLeaveAfterSave = 0;
    editor->bVisible = c.shown;
    editor->SetModified(c.changed);
    EXPECT_EQ(testApp->CanClose(), c.mayClose) << c.shown << c.changed;
    // Asked to leave once the save finished.
    EXPECT_EQ(IsAlertShown(), !c.mayClose);
    EXPECT_EQ(editor->bLeaveAfterSave, c.mayClose ? 0 : 1);
  }
  CloseSharedAlert();
}

TEST_F(RAppTest, ADocumentBeforeTheRootViewWaitsForTheFirstUpdate) {
  testApp->OpenFile(u"/home/u/early.nodl");
  EXPECT_EQ(testApp->GetPendingPath(), u"/home/u/early.nodl");
  testApp->AttachView();
  auto* library = new RecordingLibrary();
  testApp->GetView()->AddChild(library);
  testApp->GetView()->library = library;
  testApp->Update();
  EXPECT_EQ(library->page->opened, std::vector<std::u16string>{u"/home/u/early.nodl"});
  EXPECT_EQ(testApp->GetPendingPath(), u"");

  // With the root view a path goes straight to the current page.
  testApp->OpenFile(u"/home/u/late.nodl");
  EXPECT_EQ(library->page->opened.back(), u"/home/u/late.nodl");
  EXPECT_EQ(testApp->GetPendingPath(), u"");
  // Without a library it is dropped, not kept.
  testApp->GetView()->library = nullptr;
  testApp->OpenFile(u"/home/u/dropped.nodl");
  testApp->Update();
  EXPECT_EQ(library->page->opened.size(), 2u);
  EXPECT_EQ(testApp->GetPendingPath(), u"");
}

std::vector<RProcessRequest>& StartedJobs() {
  static std::vector<RProcessRequest> jobs;
  return jobs;
}

TEST_F(RAppTest, AMapHandedToTheApplicationOpensInTheEditorUnlessThatLosesWork) {
  const RBackgroundTasks::Starter previous = RBackgroundTasks::GetStarter();
  RBackgroundTasks::SetStarter([](RProcessRequest& request) {
    StartedJobs().push_back(std::move(request));
    return true;
  });
  StartedJobs().clear();
  const std::string folder = TestEnv::MakeTempDir("handed");
  const std::u16string plan = RStringUtils::ToUTF16(folder + "/Plan.nodl");
  const std::u16string other = RStringUtils::ToUTF16(folder + "/Other.nodl");
  ASSERT_TRUE(TestEnv::WriteBytes(folder + "/Plan.nodl", "x"));
  ASSERT_TRUE(TestEnv::WriteBytes(folder + "/Other.nodl", "x"));
  testApp->AttachView();
  RGUIVevoMapEditor* editor = testApp->GetView()->editor;
  ASSERT_NE(editor, nullptr);
  ASSERT_FALSE(editor->IsShown());

  // The open job starts and the editor shows.
  testApp->OpenFile(plan);
  EXPECT_EQ(StartedJobs().size(), 1u);
  EXPECT_TRUE(editor->IsLoading());
  EXPECT_TRUE(editor->IsShown());
  EXPECT_EQ(editor->GetDocumentPath(), plan);

  // While it opens another map waits: the user is told, nothing starts.
  testApp->OpenFile(other);
  EXPECT_EQ(StartedJobs().size(), 1u);
  EXPECT_EQ(editor->GetDocumentPath(), plan);
  EXPECT_TRUE(IsAnyActionBarShown());

  // Unsaved changes on screen are offered for saving instead of lost (once
  // the busy message has gone: a map is not opened under a bar).
  editor->bLoading.store(0);
  CloseAllActionBars();
  ProcessTopLayerQueue();
  for (RGUIControl* c : GetTopLayerOrder()) {
    if (IsControlAlive(c, 33)) c->Tick();
  }
  ASSERT_FALSE(IsAnyActionBarShown());
  editor->SetModified(true);
  testApp->OpenFile(other);
  EXPECT_EQ(StartedJobs().size(), 1u);
  EXPECT_EQ(editor->GetDocumentPath(), plan);
  ASSERT_TRUE(IsAlertShown());
  EXPECT_EQ(GetSharedAlert()->shown.message, u"  Save Changes?");

  // The job ends (the file is no map) and lets its record go.
  editor->SetModified(false);
  for (RProcessRequest& job : StartedJobs()) {
    RProcessInterface record;
    job.procedure(record.GetKey(), job.argument);
  }
  StartedJobs().clear();
  CloseAllActionBars();
  RBackgroundTasks::SetStarter(previous);
}

TEST_F(RAppTest, TheRootViewFitsTheFreeRectangleOrTheWholeScreen) {
  testApp->AttachView();
  VevoMapView* view = testApp->GetView();
  EXPECT_EQ(view->GetRect(), (RRectF{0, 0, 600, 800}));
  // A docked bottom slide-in leaves the view the rest of the screen.
  TestControl bar;
  bar.ShowSlideInFromBottom(200, false, true);
  for (int i = 0; i < 400; ++i) bar.Update();
  GetSavedScreenRect(true);
  view->FitToScreen();
  for (int i = 0; i < 400; ++i) view->UpdateAnimation();
  EXPECT_EQ(view->GetRect(), (RRectF{0, 0, 400, 800}));
  EXPECT_EQ(view->GetLastScreenRect(), (RRectF{0, 0, 600, 800}));

  // An open input dialog gives it the whole screen.
  TestControl dialog;
  NoteInputDialogOpen(&dialog, true);
  view->FitToScreen();
  for (int i = 0; i < 400; ++i) view->UpdateAnimation();
  EXPECT_EQ(view->GetRect(), (RRectF{0, 0, 600, 800}));
  NoteInputDialogOpen(&dialog, false);

  // A new screen size is taken at once, without animation.
  SetScreenRect({0, 0, 500, 700});
  GetSavedScreenRect(true);
  view->FitToScreen();
  EXPECT_FLOAT_EQ(view->iWidth, 700);
  EXPECT_FALSE(IsTargetSet(view->RawTargetWidth()));
  UndockSlideIn(&bar);
}

}  // namespace

namespace {

// A button inside a control on the top layer (a dialog's Cancel, a menu
// bar's item) is reached by a click through the application's own routing.
TEST_F(RAppTest, AClickReachesTheChildrenOfATopLayerControl) {
  testApp->AttachView();
  // A plain container hands its own frame on unchanged: it stands at the
  // screen's origin here.
  auto* holder = new TestControl();
  holder->SetSize(400, 300);
  auto* receiver = new TestControl();
  auto* button = new RGUIButton(77, receiver, nullptr, true);
  button->SetPosition(120, 110);
  button->SetSize(100, 40);
  holder->AddChild(button);
  AddToTopLayer(holder);
  ProcessTopLayerQueue();
  RInputEvent event;
  event.bHasPosition = true;
  event.iPointerCount = 1;
  event.fX = event.fRawX = 150;
  event.fY = event.fRawY = 130;
  for (uint32_t message : {513u, 514u}) {
    event.uMessage = message;
    testApp->HandleInputEvent(&event);
  }
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(receiver->commands, std::vector<int>{77});
  RemoveFromTopLayer(holder);
  delete holder;
  delete receiver;
}

}  // namespace
