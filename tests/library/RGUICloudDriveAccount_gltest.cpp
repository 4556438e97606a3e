// The cloud drive account panel on screen over FakeDropbox and
// FakeGoogleDrive, Day and Night: its layout, the busy fields while the two
// queries are held, the answers with the usage line and bar, usage without
// a total to share out (no bar), the refusals of Show that send no query,
// failures as alerts, and the panel's own input: modal for the pointer,
// "Sign out" handed to the page, Escape and the close button, deletion
// after the fade.
#define _TURN_OFF_PLATFORM_STRING
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cloud/RDropBoxAPI.h"
#include "cloud/RGoogleDriveAPI.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RUserMessages.h"
#include "library/CloudFakeDrives.h"
#include "library/RGUICloudDriveAccount.h"
#include "library/RGUICloudFileList.h"
#include "library/RLibrarySetup.h"
#include "support/FakeDropbox.h"
#include "support/FakeGoogleDrive.h"
#include "support/FakeOAuthProvider.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextSetup.h"

namespace {

// A page that records the disconnect question instead of asking it.
class RecordingPage : public RGUICloudFileList {
 public:
  RecordingPage() : RGUICloudFileList(kDropBox, nullptr, nullptr, nullptr, true) {}
  void ConfirmDisconnect() override { ++questions; }
  int questions = 0;
};

// What the pointer reached below the panel.
class PointerRecorder : public TestControl {
 public:
  bool HandleInput(const RRectF&, float, const RInputEvent* event, bool) override {
    if (event && event->bHasPosition) ++records;
    return true;
  }
  int records = 0;
};

class AccountPanelSheet : public SheetHarness {
 protected:
  AccountPanelSheet() {
    sheetWidth = 1200;
    sheetHeight = 800;
    sheetHasTopLayer = true;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallTextEditing();
    InstallGuiContent();
    InstallLibrary();
    drives.Point();
    NewRoot();
    below = new PointerRecorder();
    below->SetSize(float(sheetWidth), float(sheetHeight));
    root->AddChild(below);
    page = new RecordingPage();
    root->AddChild(page);
    // As the program routes input: the top layer first, topmost first.
    app.onEvent = [this](const RInputEvent& event) {
      const std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        RRectF r = Sheet();
        if (IsControlAlive(*it) && (*it)->HandleInput(r, 1.0f, &event, false)) return;
      }
      RRectF r = Sheet();
      below->HandleInput(r, 1.0f, &event, true);
    };
  }
  void TearDown() override {
    app.onEvent = nullptr;
    dropbox.server.ReleaseHeld();
    google.server.ReleaseHeld();
    DropRoot();
    drives.Release();
    SheetHarness::TearDown();
  }

  RCloudDriveBaseAPI* Client(Drive drive, bool session = true, bool signedIn = true) {
    return drives.Client(drive, session, signedIn);
  }
  // The two queries' requests the fake of the drive has seen.
  size_t Queries(Drive drive) const {
    if (drive == Drive::kDropBox)
      return dropbox.Count("users/get_space_usage") + dropbox.Count("users/get_current_account");
    size_t count = 0;
    for (const auto& request : google.server.Requests()) {
      count += request.target == "/drive/v3/about?fields=user" ||
               request.target == "/drive/v3/about?fields=storageQuota";
    }
    return count;
  }
  // Both queries' answers wait until the servers' held answers are let go.
  void HoldQueries() {
    const std::pair<const char*, std::string> answers[] = {
        {"users/get_space_usage", dropbox.spaceBody},
        {"users/get_current_account", dropbox.accountBody}};
    for (const auto& [path, body] : answers) {
      FakeHttpAnswer held = FakeDropbox::Json(200, body);
      held.mode = FakeHttpAnswer::Mode::kHold;
      dropbox.Inject(path, held);
    }
    FakeGoogleDrive* drive = &google;
    google.fault = [drive](const FakeHttpRequest& request) -> std::optional<FakeHttpAnswer> {
      std::string body;
      if (request.target == "/drive/v3/about?fields=user")
        body = "{\"user\":{\"emailAddress\":\"" + drive->email + "\"}}";
      else if (request.target == "/drive/v3/about?fields=storageQuota")
        body = "{\"storageQuota\":" + drive->quota + "}";
      else
        return std::nullopt;
      FakeHttpAnswer held = FakeDropbox::Json(200, body);
      held.mode = FakeHttpAnswer::Mode::kHold;
      return held;
    };
  }

  RGUICloudDriveAccount* Open(RCloudDriveBaseAPI* client) {
    auto* panel = new RGUICloudDriveAccount(page, client);
    panel->Show();
    Settle(3);
    return panel;
  }
  // Frames until done() holds (bounded by the tests' wait limit).
  bool FramesUntil(const std::function<bool()>& done) {
    return TestEnv::WaitUntil([&]() {
      Settle(1);
      return done();
    });
  }
  static std::u16string Text(const RGUIEditTextMultiline* field) {
    const char16_t* text = field->GetText();
    return text ? text : u"";
  }
  static bool Busy(const RGUIEditTextMultiline* field) {
    const RGUIControl* strip = field->GetBusyStrip();
    return strip != nullptr && IsControlAlive(strip) && strip->bVisible;
  }
  bool Answered(const RGUICloudDriveAccount* panel) {
    return !Text(panel->GetEmailValue()).empty() && !Text(panel->GetUsageText()).empty();
  }
  std::u16string AlertText() {
    RGUIAlert* alert = GetSharedAlert();
    if (alert == nullptr || !IsAlertShown() || alert->pMessage == nullptr) return u"";
    const char16_t* text = alert->pMessage->GetText();
    return text ? text : u"";
  }
  void Push(uint32_t message, float x, float y) {
    RInputEvent event;
    event.uMessage = message;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = message != 9999;
    event.iPointerCount = 1;
    event.tTime = RAppClock::GetFrameTime();
    SetLastPointerPosition(x, y);
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }
  // A tap at a point of the screen, a second after the last one.
  void Tap(float x, float y) {
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 1000);
    Push(513, x, y);
    Settle(1);
    Push(514, x, y);
    Settle(3);
  }
  void Tap(RGUIControl* control) {
    const RRectF r = control->GetScreenRect(true, false);
    Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Draws until the closed panel is gone: its background fades first.
  bool DrawUntilDeleted(RGUICloudDriveAccount* panel) {
    for (int i = 0; i < 200 && IsControlAlive(panel); ++i) {
      DrawSheet();
      RInput::DeliverQueuedMessages();
      DeleteQueuedControls();
    }
    return !IsControlAlive(panel);
  }
  ImageProbe::Picture Picture(const std::string& name) {
    ImageProbe::Picture p = DrawSheet({}, 15);
    Save(p, name);
    return p;
  }
  static const char* SkinName(const char16_t* skin) { return skin[0] == u'D' ? "Day" : "Night"; }
  // Pixels of the bar's left and right quarters in the meter's colour.
  static std::pair<int, int> MeterPixels(const ImageProbe::Picture& p, RGUISliderH* bar) {
    const RRectF r = bar->GetScreenRect(true, false);
    const float q = (r.right - r.left) / 4;
    const RColorRGBA meter = bar->GetMeterColor();
    return {CountNear(p, {r.top, r.left + 4, r.bottom, r.left + q}, meter, 40),
            CountNear(p, {r.top, r.right - q, r.bottom, r.right - 4}, meter, 40)};
  }

  CloudFakeDrives drives;
  FakeDropbox& dropbox = drives.dropbox;
  FakeGoogleDrive& google = drives.google;
  RecordingPage* page = nullptr;
  PointerRecorder* below = nullptr;
};

TEST_F(AccountPanelSheet, BusyFieldsUntilTheAnswersThenEmailUsageAndBar) {
  // Half of the drive used on each: 5.36 GB of 10.73 GB, 2.5 MB of 5 MB.
  dropbox.spaceBody =
      "{\"used\":5368709120,\"allocation\":{\".tag\":\"individual\",\"allocated\":10737418240}}";
  google.quota = "{\"usage\":\"2500000\",\"limit\":\"5000000\"}";
  struct Case {
    Drive drive;
    const char* name;
    std::u16string email;
    std::u16string usage;
    float max;
    float value;
  };
  const Case cases[] = {
      {Drive::kDropBox, "DropBox", u"user@example.org",
       u"DropBox Usage: " + RFile::FormatFileSize(5368709120) + u" / " +
           RFile::FormatFileSize(10737418240),
       10737, 5368},
      {Drive::kGoogleDrive, "GoogleDrive", u"user@example.com",
       u"GoogleDrive Usage: " + RFile::FormatFileSize(2500000) + u" / " +
           RFile::FormatFileSize(5000000),
       5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIColorManager::GetInstance().SetSkin(u"Day");
    RCloudDriveBaseAPI* client = Client(c.drive);
    const size_t before = Queries(c.drive);
    HoldQueries();
    RGUICloudDriveAccount* panel = Open(client);
    ASSERT_TRUE(panel->IsOpen());
    // Both queries are out and held: each field shows its busy strip.
    ASSERT_TRUE(FramesUntil([&]() { return Queries(c.drive) == before + 2; }));
    EXPECT_TRUE(Busy(panel->GetEmailValue()));
    EXPECT_TRUE(Busy(panel->GetUsageText()));
    EXPECT_EQ(Text(panel->GetEmailValue()), u"");
    EXPECT_EQ(Text(panel->GetUsageText()), u"");
    EXPECT_EQ(std::u16string(panel->GetEmailLabel()->GetText()), u"Email:");
    EXPECT_EQ(std::u16string(panel->GetUsageLabel()->GetText()), u"Usage:");
    EXPECT_EQ(std::u16string(panel->GetSignOutButton()->GetText()), u"Sign out");
    // A second Show sends nothing more.
    panel->Show();
    Settle(3);

    // The layout: the panel centred, its parts as the layout table puts
    // them (relative to the panel), the close button on its corner.
    const RRectF d = panel->GetScreenRect(true, false);
    const float w = std::min(DpiScaleX(400), 1200 - DpiScaleX(50));
    const float h = std::min(DpiScaleY(550), 800 - DpiScaleY(50));
    EXPECT_NEAR(d.right - d.left, w, 1);
    EXPECT_NEAR(d.bottom - d.top, h, 1);
    EXPECT_NEAR((d.left + d.right) / 2, 600, 1);
    EXPECT_NEAR((d.top + d.bottom) / 2, 400, 1);
    const float j = DpiScaleX(10);
    const float lh = DpiScaleY(25);
    const float barY = 4.5f * lh + 6.5f * j;
    const float buttonY = h - (DpiScaleY(50) + 2 * j);
    const float s = 3 * j + lh;
    struct Part {
      RGUIControl* control;
      RRectF rect;  // top, left, bottom, right within the panel
    };
    const Part parts[] = {
        {panel->GetEmailLabel(), {2 * j, 2 * j, 2 * j + lh, w}},
        {panel->GetEmailValue(), {lh + 3 * j, 2 * j, 4 * lh + 4 * j, w}},
        {panel->GetUsageLabel(), {3.5f * lh + 5.5f * j, 2 * j, 4.5f * lh + 5.5f * j, w}},
        {panel->GetUsageBar(), {barY, 2 * j, barY + DpiScaleY(10), w - 2 * j}},
        {panel->GetUsageText(), {barY + 3 * j, 2 * j, buttonY - DpiScaleY(10) - j, w - 2 * j}},
        {panel->GetSignOutButton(),
         {buttonY, (w - DpiScaleX(200)) / 2, buttonY + DpiScaleY(50), (w + DpiScaleX(200)) / 2}},
        {panel->GetCloseButton(), {-s / 2, w - s / 2, s / 2, w + s / 2}},
    };
    for (const Part& part : parts) {
      const RRectF r = part.control->GetScreenRect(true, false);
      EXPECT_NEAR(r.top - d.top, part.rect.top, 1);
      EXPECT_NEAR(r.left - d.left, part.rect.left, 1);
      EXPECT_NEAR(r.bottom - d.top, part.rect.bottom, 1);
      EXPECT_NEAR(r.right - d.left, part.rect.right, 1);
    }

    for (const char16_t* skin : {u"Day", u"Night"}) {
      RGUIColorManager::GetInstance().SetSkin(skin);
      panel->ApplySkin();
      Settle(2);
      const ImageProbe::Picture p =
          Picture(std::string("CloudAccount_") + c.name + "_Busy_" + SkinName(skin));
      // The backdrop dims the corner of the screen.
      const uint8_t* corner = p.At(5, 5);
      EXPECT_LT(int(corner[0]) + corner[1] + corner[2], 3 * 200);
    }

    // A server's held answers stay let go: only this drive's.
    (c.drive == Drive::kDropBox ? dropbox.server : google.server).ReleaseHeld();
    ASSERT_TRUE(FramesUntil([&]() { return Answered(panel); }));
    EXPECT_EQ(Text(panel->GetEmailValue()), c.email);
    EXPECT_EQ(Text(panel->GetUsageText()), c.usage);
    EXPECT_FALSE(Busy(panel->GetEmailValue()));
    EXPECT_FALSE(Busy(panel->GetUsageText()));
    RGUISliderH* bar = panel->GetUsageBar();
    EXPECT_TRUE(bar->bVisible);
    EXPECT_EQ(bar->fMin, 0);
    EXPECT_EQ(bar->fMax, c.max);
    EXPECT_EQ(bar->fVal, c.value);
    EXPECT_FALSE(bar->bShowKnob);
    // Two queries for the two Shows.
    EXPECT_EQ(Queries(c.drive), before + 2);

    for (const char16_t* skin : {u"Day", u"Night"}) {
      RGUIColorManager::GetInstance().SetSkin(skin);
      panel->ApplySkin();
      Settle(2);
      const ImageProbe::Picture p =
          Picture(std::string("CloudAccount_") + c.name + "_Answers_" + SkinName(skin));
      // The meter fills the bar's first half.
      const auto [left, right] = MeterPixels(p, bar);
      EXPECT_GT(left, 10);
      EXPECT_EQ(right, 0);
    }

    // The close button: closed at once, drawn while its background fades,
    // then deleted.
    Tap(panel->GetCloseButton()->GetScreenRect(true, false).left + s / 4,
        panel->GetCloseButton()->GetScreenRect(true, false).bottom - s / 4);
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_TRUE(IsControlAlive(panel));
    EXPECT_TRUE(panel->IsShown());
    EXPECT_TRUE(DrawUntilDeleted(panel));
    google.fault = nullptr;
  }
}

TEST_F(AccountPanelSheet, UsageWithoutAWholeMillionOrTotalShowsTheTextAlone) {
  RCloudDriveBaseAPI* client = Client(Drive::kDropBox);
  RGUICloudDriveAccount* panel = Open(client);
  ASSERT_TRUE(FramesUntil([&]() { return Answered(panel); }));
  // The fake's answer: 1,024 of 2,048 bytes.
  EXPECT_FALSE(panel->GetUsageBar()->bVisible);
  struct Case {
    int64_t used;
    int64_t total;
    bool bar;
    float max;
    float value;
  };
  const Case cases[] = {
      {512, 900, false, 0, 0},                           // under a million
      {0, 0, false, 0, 0},                               // unlimited: no total
      {999999, 5000000, true, 5, 0},                     // whole millions, truncated
      {7000000, 5000000, true, 5, 5},                    // over the quota: full
      {5368709120, 10737418240, true, 10737, 5368},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.used);
    RInput::PostMessageInt64Pair(panel, RGUICloudDriveAccount::kStorage, c.used, c.total);
    Settle(2);
    RGUISliderH* bar = panel->GetUsageBar();
    EXPECT_EQ(bar->bVisible, c.bar);
    if (c.bar) {
      EXPECT_EQ(bar->fMax, c.max);
      EXPECT_EQ(bar->fVal, c.value);
    }
    EXPECT_EQ(Text(panel->GetUsageText()), u"DropBox Usage: " + RFile::FormatFileSize(c.used) +
                                               u" / " + RFile::FormatFileSize(c.total));
  }
  RInput::PostMessageInt64Pair(panel, RGUICloudDriveAccount::kStorage, 512, 900);
  Settle(2);
  EXPECT_EQ(Text(panel->GetUsageText()), u"DropBox Usage: 512 Bytes / 900 Bytes");
  for (const char16_t* skin : {u"Day", u"Night"}) {
    RGUIColorManager::GetInstance().SetSkin(skin);
    panel->ApplySkin();
    Settle(2);
    const ImageProbe::Picture p =
        Picture(std::string("CloudAccount_TextAlone_") + SkinName(skin));
    const auto [left, right] = MeterPixels(p, panel->GetUsageBar());
    EXPECT_EQ(left + right, 0);
  }
  // An answer without its values changes nothing.
  RInput::SendMessage(panel, RGUICloudDriveAccount::kStorage, nullptr, nullptr, nullptr);
  EXPECT_EQ(Text(panel->GetUsageText()), u"DropBox Usage: 512 Bytes / 900 Bytes");
  // Shown again after a close, the bar stays away until an answer has a
  // total.
  panel->Close();
  Settle(2);
  panel->Show();
  ASSERT_TRUE(FramesUntil([&]() { return Queries(Drive::kDropBox) == 4; }));
  Settle(2);
  EXPECT_FALSE(panel->GetUsageBar()->bVisible);
}

TEST_F(AccountPanelSheet, GoogleDriveWithoutALimitShowsTheTextAlone) {
  google.quota = "{\"usage\":\"77\"}";
  RGUICloudDriveAccount* panel = Open(Client(Drive::kGoogleDrive));
  ASSERT_TRUE(FramesUntil([&]() { return Answered(panel); }));
  EXPECT_EQ(Text(panel->GetUsageText()),
            u"GoogleDrive Usage: 77 Bytes / " + RFile::FormatFileSize(0));
  EXPECT_FALSE(panel->GetUsageBar()->bVisible);
}

TEST_F(AccountPanelSheet, RefusalsSendNoQueryAndClose) {
  struct Case {
    const char* name;
    Drive drive;
    bool client;
    bool session;
    std::u16string alert;
  };
  const Case cases[] = {
      {"no client", Drive::kDropBox, false, false, u"Not available yet"},
      {"no saved session", Drive::kGoogleDrive, true, false,
       u"First, you need to sign in to the cloud service: GoogleDrive"},
      {"not signed in", Drive::kDropBox, true, true,
       u"Cloud service is not yet connected. Try again later."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CloseSharedAlert();
    Settle(2);
    RCloudDriveBaseAPI* client = c.client ? Client(c.drive, c.session, false) : nullptr;
    const size_t requests = dropbox.server.RequestCount() + google.server.RequestCount();
    RGUICloudDriveAccount* panel = Open(client);
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(AlertText(), c.alert);
    // Commands of a closed panel are not handled.
    EXPECT_FALSE(RInput::SendMessageId(panel, RGUICloudDriveAccount::kClose));
    EXPECT_TRUE(DrawUntilDeleted(panel));
    EXPECT_EQ(dropbox.server.RequestCount() + google.server.RequestCount(), requests);
  }
}

TEST_F(AccountPanelSheet, AFailedQueryIsAnAlertAndThePanelStays) {
  dropbox.Inject("users/get_space_usage", FakeDropbox::Json(200, "["));
  RGUICloudDriveAccount* panel = Open(Client(Drive::kDropBox));
  ASSERT_TRUE(FramesUntil([&]() { return !AlertText().empty(); }));
  EXPECT_EQ(AlertText(),
            u"Request faild for getting user storage availability. Json extaction from the "
            u"response failed.");
  ASSERT_TRUE(FramesUntil([&]() { return !Text(panel->GetEmailValue()).empty(); }));
  EXPECT_TRUE(panel->IsOpen());
  EXPECT_EQ(Text(panel->GetUsageText()), u"");
  EXPECT_TRUE(Busy(panel->GetUsageText()));
  // A failure without a text shows nothing.
  CloseSharedAlert();
  Settle(2);
  RInput::PostMessageStr(panel, RGUICloudDriveAccount::kAccountFailed, u"");
  Settle(2);
  EXPECT_FALSE(IsAlertShown());
  EXPECT_TRUE(panel->IsOpen());
}

TEST_F(AccountPanelSheet, PointerStaysWithThePanelSignOutAsksThePageEscapeCloses) {
  RGUICloudDriveAccount* panel = Open(Client(Drive::kDropBox));
  ASSERT_TRUE(FramesUntil([&]() { return Answered(panel); }));
  // A tap outside the panel never reaches the page below.
  Tap(5, 5);
  EXPECT_EQ(below->records, 0);
  EXPECT_TRUE(panel->IsOpen());
  // "Sign out" asks the page, which decides; the panel stays meanwhile.
  Tap(panel->GetSignOutButton());
  EXPECT_EQ(page->questions, 1);
  EXPECT_TRUE(panel->IsOpen());
  // Escape closes; the panel is deleted once its background faded.
  Push(9999, 0, 0);
  Settle(1);
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_TRUE(IsControlAlive(panel));
  EXPECT_TRUE(DrawUntilDeleted(panel));
  // Closed, the panel let the pointer through again.
  Tap(5, 5);
  EXPECT_GT(below->records, 0);
}

}  // namespace
