// Rows of a cloud drive page dragged with the pointer through the input
// ring, over the drive's real client against its fake service: a map held
// and dropped on a folder row moves into that folder in the mirror and on
// the service; inside the folder, dropped on the breadcrumb's back button,
// it moves back to the top. Dropbox in Day, Google Drive at Night.
#define _TURN_OFF_PLATFORM_STRING
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../vevomap/document/MapTestSupport.h"
#include "foundation/RTime.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RInput.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "library/CloudFakeDrives.h"
#include "library/CloudPageSheetBase.h"
#include "library/LocalListTestSupport.h"
#include "library/RGUICloudFileList.h"
#include "library/RLibrarySetup.h"
#include "library/RMapDetailsPool.h"
#include "support/SheetHarness.h"
#include "text/RTextSetup.h"

namespace {

std::string N(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

class CloudRowDragSheet : public CloudPageSheetBase {
 protected:
  void SetUp() override {
    CloudPageSheetBase::SetUp();
    if (HasFatalFailure()) return;
    drives.Point();
    // As the program routes input: the top layer first, then the page.
    app.onEvent = [this](const RInputEvent& event) {
      const std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        RRectF r = Sheet();
        if (IsControlAlive(*it) && (*it)->HandleInput(r, 1.0f, &event, false)) return;
      }
      RRectF r = Sheet();
      if (page != nullptr) page->HandleInput(r, 1.0f, &event, false);
    };
  }
  void TearDown() override {
    app.onEvent = nullptr;
    RGUIContextMenu::CloseAllContextMenus();
    CloseAllActionBars();
    if (page != nullptr) {
      RMapDetailsPool::GetInstance().CancelFor(page);
      page->SetCloudClient(nullptr);
    }
    DropRoot();
    drives.Release();
    CloudPageSheetBase::TearDown();
  }

  // The drive's page over a signed-in client whose app folder holds
  // "Plan.nodl" and the folders "A" and "B", in the mirror as on the
  // service, mapped as after the sync thread's first pass.
  void Build(Drive drive) {
    // Made before the session is saved, the page's own client finds none
    // and starts no sign-in of its own.
    page = new RGUICloudFileList(drive == Drive::kDropBox ? RGUICloudFileList::kDropBox
                                                          : RGUICloudFileList::kGoogleDrive,
                                 nullptr, editor, nullptr, true);
    RCloudDriveBaseAPI* client = drives.Client(drive);
    mirror = client->GetLocalAppFolder();
    locallist::PutMap(N(mirror + u"/Plan.nodl"));
    RFile::CreateFolderTree(mirror + u"/A");
    RFile::CreateFolderTree(mirror + u"/B");
    const std::string bytes = TestEnv::ReadBytes(N(mirror + u"/Plan.nodl"));
    if (drive == Drive::kDropBox) {
      drives.dropbox.AddFile("", "Plan.nodl", bytes);
      drives.dropbox.Add("", "A", true);
      drives.dropbox.Add("", "B", true);
    } else {
      drives.google.AddFile("Plan.nodl", drives.googleAppFolder, bytes);
      googleA = drives.google.AddFolder("A", drives.googleAppFolder);
      drives.google.AddFolder("B", drives.googleAppFolder);
    }
    // As the sync thread's first pass does: the files' records, then the
    // service's listing.
    std::u16string error;
    ASSERT_TRUE(client->Enumerate(error)) << N(error);
    ASSERT_TRUE(client->MapAndPollChanges(u"", true, true, error, false)) << N(error);
    ASSERT_TRUE(client->IsEnumerationComplete());
    page->SetCloudClient(client);
    root->AddChild(page);
    page->SetSize(float(sheetWidth), float(sheetHeight));
    page->OnCommand(RGUICloudFileList::kEnumerated, nullptr, nullptr, nullptr);
    ASSERT_TRUE(FramesUntil([&]() {
      return RMapDetailsPool::GetInstance().GetPendingCount() == 0 &&
             RMapDetailsPool::GetInstance().GetMailboxCount(page) == 0 &&
             Row(u"/A") != nullptr && Row(u"/Plan.nodl") != nullptr;
    }));
  }
  bool FramesUntil(const std::function<bool()>& done) {
    return TestEnv::WaitUntil([&]() {
      Settle(1);
      return done();
    });
  }
  RGUIControl* Row(const std::u16string& relative) {
    return page->GetDetailListControl()->FindItemByHiddenInfo(mirror + relative);
  }
  void Push(uint32_t message, float x, float y) {
    RInputEvent event;
    event.uMessage = message;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = true;
    event.iPointerCount = 1;
    event.tTime = RAppClock::GetFrameTime();
    SetLastPointerPosition(x, y);
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
    Settle(1);
  }
  static RPointF Centre(RGUIControl* c) {
    const RRectF r = c->GetScreenRect(true, false);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Pressed, held past the hold time, moved onto `to` in steps and let go;
  // the picture is taken while the row is held over `to`.
  void Drag(RGUIControl* from, RGUIControl* to, const std::string& picture) {
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    const RPointF a = Centre(from), b = Centre(to);
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 1000);
    Push(513, a.x, a.y);
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + RGUIBaseFileList::kDragHoldMs + 100);
    for (int i = 1; i <= 8; ++i)
      Push(512, a.x + (b.x - a.x) * i / 8, a.y + (b.y - a.y) * i / 8);
    EXPECT_TRUE(page->IsDraggingRow());
    RGUIControl* held = page->GetDragPicture();
    ASSERT_NE(held, nullptr);
    EXPECT_NEAR(Centre(held).x, b.x, 2);
    EXPECT_NEAR(Centre(held).y, b.y, 2);
    EXPECT_EQ(N(page->GetMoveSource()), N(from->GetHiddenInfo()));
    Save(DrawSheet({}, 15), picture);
    Push(514, b.x, b.y);
    EXPECT_FALSE(page->IsDraggingRow());
    EXPECT_EQ(page->GetDragPicture(), nullptr);
  }
  // Where the service holds "Plan.nodl": "" for the top, else the folder.
  std::string PlanOnService(Drive drive) {
    if (drive == Drive::kDropBox) {
      std::lock_guard<std::mutex> lock(drives.dropbox.mtx);
      for (const auto& entry : drives.dropbox.entries)
        if (entry.name == "Plan.nodl") return entry.parent == "/tarlen" ? "" : entry.parent.substr(8);
      return "none";
    }
    for (const auto& file : drives.google.Children(drives.googleAppFolder))
      if (file.name == "Plan.nodl") return "";
    for (const auto& file : drives.google.Children(googleA))
      if (file.name == "Plan.nodl") return "a";
    return "none";
  }

  CloudFakeDrives drives;
  RGUICloudFileList* page = nullptr;
  std::u16string mirror;
  std::string googleA;
};

TEST_F(CloudRowDragSheet, AMapDraggedOntoAFolderAndBackOntoTheBreadcrumbMovesThereOnBothSides) {
  struct Case {
    Drive drive;
    const char16_t* skin;
    const char* name;
  };
  const Case cases[] = {{Drive::kDropBox, u"Day", "DropBox_Day"},
                        {Drive::kGoogleDrive, u"Night", "GoogleDrive_Night"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIColorManager::GetInstance().SetSkin(c.skin);
    Build(c.drive);
    if (HasFatalFailure()) return;

    Drag(Row(u"/Plan.nodl"), Row(u"/A"), std::string("CloudRowDrag_") + c.name + ".png");
    EXPECT_TRUE(FramesUntil([&]() {
      return RFile::FileExists(mirror + u"/A/Plan.nodl") && page->GetMoveSource().empty();
    }));
    EXPECT_FALSE(RFile::FileExists(mirror + u"/Plan.nodl"));
    EXPECT_EQ(PlanOnService(c.drive), "a");
    EXPECT_EQ(Row(u"/Plan.nodl"), nullptr);

    // Into A, then back out over the back button.
    page->OnCommand(RGUICloudFileList::kFolderOpen, Row(u"/A"), nullptr, nullptr);
    ASSERT_TRUE(FramesUntil([&]() { return Row(u"/A/Plan.nodl") != nullptr; }));
    auto* bar = static_cast<RGUIToolBar*>(page->GetDetailListControl()->GetToolBar());
    ASSERT_NE(bar, nullptr);
    Drag(Row(u"/A/Plan.nodl"), bar->GetButton(0), std::string("CloudRowDragCrumb_") + c.name + ".png");
    EXPECT_TRUE(FramesUntil([&]() {
      return RFile::FileExists(mirror + u"/Plan.nodl") && page->GetMoveSource().empty();
    }));
    EXPECT_FALSE(RFile::FileExists(mirror + u"/A/Plan.nodl"));
    EXPECT_EQ(PlanOnService(c.drive), "");

    // Held too briefly and moved: a scroll, nothing moves.
    page->OnCommand(RGUICloudFileList::kCrumbBack, nullptr, nullptr, nullptr);
    ASSERT_TRUE(FramesUntil([&]() { return Row(u"/Plan.nodl") != nullptr; }));
    const RPointF a = Centre(Row(u"/Plan.nodl")), b = Centre(Row(u"/B"));
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 1000);
    Push(513, a.x, a.y);
    Push(512, b.x, b.y);
    EXPECT_FALSE(page->IsDraggingRow());
    Push(514, b.x, b.y);
    EXPECT_TRUE(page->GetMoveSource().empty());

    RMapDetailsPool::GetInstance().CancelFor(page);
    page->SetCloudClient(nullptr);
    page->DeleteLater();
    page = nullptr;
    Settle(1);
    DeleteQueuedControls();
  }
}

}  // namespace
