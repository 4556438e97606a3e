// The cloud conflict dialog on screen, Day and Night: its three choices,
// the title's icon beside its text, the name prompt's proposal and the
// names it queues, the questions whose cancel leaves it open, that escape
// and the pointer stay with it, and its arrangements as the window is
// resized to portrait and landscape, with its glide to the new centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "../app/AppTestSupport.h"
#include "app/RMain.h"
#include "app/RScreen.h"
#include "cloud/CloudTestSupport.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RDevice.h"
#include "foundation/RProcessInterface.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUICloudConflictDialog.h"
#include "library/RGUICloudFileList.h"
#include "library/RLibrarySetup.h"
#include "styles/RThemeStyles.h"
#include "support/SheetHarness.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextSetup.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"

namespace {

class ConflictDialogSheet : public SheetHarness {
 protected:
  ConflictDialogSheet() {
    sheetWidth = 1200;
    sheetHeight = 800;
    sheetHasTopLayer = true;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallTextEditing();
    InstallGuiContent();
    InstallLibrary();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"Icons/Colored", u"Icons/Simple/64x64",
                                            u"GUI/Buttons/Flat", u"GUI/Buttons/FlatWhite"}));
    NewRoot();
    list = new RGUICloudFileList(RGUICloudFileList::kDropBox, nullptr, nullptr, nullptr, true);
    root->AddChild(list);
    client.SetFileState(u"Trip.nodl", 1);
    client.SetFileState(u"Trip(2).nodl", 1);
  }
  RGUICloudConflictDialog* Open() {
    auto* dialog =
        new RGUICloudConflictDialog(list, &client, nullptr, u"Trip.nodl", u"T1", false, true);
    dialog->Show();
    Settle(30);
    return dialog;
  }
  ImageProbe::Picture Picture(const std::string& name) {
    ImageProbe::Picture p = DrawSheet({}, 15);
    Save(p, name);
    return p;
  }
  bool Send(RGUICloudConflictDialog* dialog, int id) {
    const bool handled = RInput::SendMessageId(dialog, id);
    Settle(10);
    return handled;
  }

  TestClient client;
  RGUICloudFileList* list = nullptr;
};

TEST_F(ConflictDialogSheet, ThreeChoicesInTheMiddleOfTheDimmedScreen) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(std::string(skin[0] == u'D' ? "Day" : "Night"));
    RGUIColorManager::GetInstance().SetSkin(skin);
    RGUICloudConflictDialog* dialog = Open();
    EXPECT_TRUE(RGUICloudFileList::IsConflictDialogOpen(&client, u"Trip.nodl"));
    const ImageProbe::Picture p =
        Picture(std::string("ConflictDialog_") + (skin[0] == u'D' ? "Day" : "Night"));
    const RRectF d = dialog->GetScreenRect(true, false);
    // A landscape screen: the wide panel.
    EXPECT_NEAR(d.right - d.left,
                std::min(DpiScaleX(RGUICloudConflictDialog::kWideWidth), 1200 - DpiScaleX(50)), 1);
    EXPECT_NEAR(d.bottom - d.top,
                std::min(DpiScaleY(RGUICloudConflictDialog::kWideHeight), 800 - DpiScaleY(50)), 1);
    EXPECT_NEAR((d.left + d.right) / 2, 600, 1);
    EXPECT_NEAR((d.top + d.bottom) / 2, 400, 1);
    // The backdrop dims the corner.
    const uint8_t* corner = p.At(5, 5);
    EXPECT_LT(int(corner[0]) + corner[1] + corner[2], 3 * 200);
    // A line in the text's colour runs under the title, across the panel
    // between the title and the message.
    {
      const float s = DpiScaleX(10);
      const int lineY = int(d.top + 4 * s + DpiScaleY(30) + 0.5f);
      const uint8_t* panel = p.At(int(d.left + 2.5f * s), lineY - int(s / 2));
      const auto fromPanel = [&](int x, int y) {
        const uint8_t* px = p.At(x, y);
        return std::abs(int(px[0]) - panel[0]) + std::abs(int(px[1]) - panel[1]) +
               std::abs(int(px[2]) - panel[2]);
      };
      int strongest = 0;
      int strongestAtEdge = 0;
      for (int y = lineY - 2; y <= lineY + 2; ++y) {
        for (int x : {int((d.left + d.right) / 2), int(d.right - 3 * s)})
          strongest = std::max(strongest, fromPanel(x, y));
        strongestAtEdge = std::max(strongestAtEdge, fromPanel(int(d.left + s), y));
      }
      EXPECT_GT(strongest, 200);
      EXPECT_LT(strongestAtEdge, 30);
    }
    for (int i = 0; i < 3; ++i) {
      const RRectF b = dialog->GetChoice(i)->GetScreenRect(true, false);
      EXPECT_GT(b.bottom - b.top, 10);
      EXPECT_LE(b.bottom, d.bottom + 1);
    }
    // Escape is ignored; a press outside stays with the dialog.
    RInputEvent escape;
    escape.uMessage = 9999;
    RRectF screen = Sheet();
    EXPECT_TRUE(dialog->HandleInput(screen, 1, &escape, false));
    RInputEvent press;
    press.uMessage = 513;
    press.fX = press.fRawX = 5;
    press.fY = press.fRawY = 5;
    press.bHasPosition = true;
    EXPECT_TRUE(dialog->HandleInput(screen, 1, &press, false));
    EXPECT_TRUE(dialog->IsOpen());
    ASSERT_TRUE(Send(dialog, RGUICloudConflictDialog::kClose));
    EXPECT_FALSE(dialog->IsOpen());
    for (int i = 0; i < 30 && RInput::IsRegistered(dialog); ++i) {
      DrawSheet();
      DeleteQueuedControls();
    }
    EXPECT_FALSE(RGUICloudFileList::IsConflictDialogOpen(&client, u"Trip.nodl"));
  }
}

// The ink of the title's icon (its coloured pixels) and of its text (the
// other pixels in the text's colour), in window pixels.
struct TitleInk {
  RRectF icon{1e9f, 1e9f, -1e9f, -1e9f};
  RRectF text{1e9f, 1e9f, -1e9f, -1e9f};
  static void Grow(RRectF& box, int x, int y) {
    box.left = std::min(box.left, float(x));
    box.top = std::min(box.top, float(y));
    box.right = std::max(box.right, float(x + 1));
    box.bottom = std::max(box.bottom, float(y + 1));
  }
  TitleInk(const ImageProbe::Picture& p, const RRectF& r, const RColorRGBA& textColour) {
    for (int y = std::max(0, int(r.top)); y < std::min(p.height, int(r.bottom)); ++y) {
      for (int x = std::max(0, int(r.left)); x < std::min(p.width, int(r.right)); ++x) {
        const uint8_t* px = p.At(x, y);
        const int saturation = std::max({px[0], px[1], px[2]}) - std::min({px[0], px[1], px[2]});
        if (saturation > 80) Grow(icon, x, y);
      }
    }
    for (int y = std::max(0, int(r.top)); y < std::min(p.height, int(r.bottom)); ++y) {
      for (int x = std::max(0, int(r.left)); x < std::min(p.width, int(r.right)); ++x) {
        // The icon's own light and dark parts are not the text.
        if (x >= icon.left - 2 && x < icon.right + 2 && y >= icon.top - 2 && y < icon.bottom + 2)
          continue;
        const uint8_t* px = p.At(x, y);
        if (std::abs(px[0] - textColour.r) + std::abs(px[1] - textColour.g) +
                std::abs(px[2] - textColour.b) < 60)
          Grow(text, x, y);
      }
    }
  }
};

// The title's icon stands left of its text, centred on the text's line,
// not above it.
TEST_F(ConflictDialogSheet, TheTitleIconStandsBesideItsTextCentredOnIt) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(std::string(skin[0] == u'D' ? "Day" : "Night"));
    RGUIColorManager::GetInstance().SetSkin(skin);
    RGUICloudConflictDialog* dialog = Open();
    const ImageProbe::Picture p =
        Picture(std::string("ConflictDialog_Title") + (skin[0] == u'D' ? "Day" : "Night"));
    const RRectF title = dialog->GetTitle()->GetScreenRect(true, false);
    const TitleInk ink(p, title, RGUIColorManager::GetInstance().GetColor(7));
    ASSERT_LT(ink.icon.left, ink.icon.right);
    ASSERT_LT(ink.text.left, ink.text.right);
    EXPECT_GT(ink.icon.bottom - ink.icon.top, DpiScaleY(20));
    // Beside: left of the text, the two sharing their rows.
    EXPECT_LE(ink.icon.right, ink.text.left);
    EXPECT_LT(ink.text.left - ink.icon.right, DpiScaleX(30));
    EXPECT_NEAR(ink.icon.left, title.left, DpiScaleX(10));
    EXPECT_LT(ink.icon.top, ink.text.bottom);
    EXPECT_GT(ink.icon.bottom, ink.text.top);
    // Centred on the line: the text's ink (capitals, no descenders) sits
    // a little above its line's middle.
    EXPECT_NEAR((ink.icon.top + ink.icon.bottom) / 2, (ink.text.top + ink.text.bottom) / 2,
                0.2f * dialog->GetTitle()->GetTextHeight());
    ASSERT_TRUE(Send(dialog, RGUICloudConflictDialog::kClose));
    for (int i = 0; i < 30 && RInput::IsRegistered(dialog); ++i) {
      DrawSheet();
      DeleteQueuedControls();
    }
  }
}

// A skin switched while the dialog is open gives every text of it the
// new skin's colours, as a dialog built in that skin has them: the
// choices' explanations too, which are not children of their buttons.
TEST_F(ConflictDialogSheet, ASkinSwitchedWhileItIsOpenRecoloursItsExplanations) {
  struct Switch {
    const char16_t* built;
    const char16_t* shown;
  };
  for (const Switch& s : {Switch{u"Day", u"Night"}, Switch{u"Night", u"Day"}}) {
    const std::string name = s.shown[0] == u'D' ? "Day" : "Night";
    SCOPED_TRACE("switched to " + name);
    RGUIColorManager& skin = RGUIColorManager::GetInstance();
    // The dialog as that skin builds it.
    skin.SetSkin(s.shown);
    RGUICloudConflictDialog* built = Open();
    const ImageProbe::Picture expected = Picture("ConflictDialog_Built" + name);
    ASSERT_TRUE(Send(built, RGUICloudConflictDialog::kClose));
    for (int i = 0; i < 30 && RInput::IsRegistered(built); ++i) {
      DrawSheet();
      DeleteQueuedControls();
    }
    // The same dialog built in the other skin and switched while open.
    skin.SetSkin(s.built);
    auto* dialog =
        new RGUICloudConflictDialog(list, &client, nullptr, u"Trip.nodl", u"T1", false, true);
    dialog->Show();
    Settle(2);
    skin.SetSkin(s.shown);
    ApplySkinToAllViews();
    Settle(30);
    const ImageProbe::Picture p = Picture("ConflictDialog_SwitchedTo" + name);
    for (int i = 0; i < 3; ++i) {
      const RRectF r = dialog->GetChoice(i)->GetContent()->GetScreenRect(true, false);
      int differing = 0;
      int area = 0;
      for (int y = int(r.top) + 1; y < int(r.bottom) - 1; ++y) {
        for (int x = int(r.left) + 1; x < int(r.right) - 1; ++x) {
          const uint8_t* a = p.At(x, y);
          const uint8_t* b = expected.At(x, y);
          ++area;
          if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24)
            ++differing;
        }
      }
      EXPECT_GT(area, 100) << "choice " << i;
      EXPECT_EQ(differing, 0) << "choice " << i << " of " << area << " pixels";
    }
    ASSERT_TRUE(Send(dialog, RGUICloudConflictDialog::kClose));
    for (int i = 0; i < 30 && RInput::IsRegistered(dialog); ++i) {
      DrawSheet();
      DeleteQueuedControls();
    }
  }
}

TEST_F(ConflictDialogSheet, KeepBothProposesAFreeNameAndQueuesTheCompletedOne) {
  RGUICloudConflictDialog* dialog = Open();
  ASSERT_TRUE(Send(dialog, RGUICloudConflictDialog::kKeepBoth));
  RGUIInputDialog* prompt = dialog->GetNameDialog();
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->GetFieldText(0), u"Trip(3).nodl");
  Picture("ConflictDialog_NamePrompt");
  // Cancelled: the dialog stays, nothing queued.
  ASSERT_TRUE(Send(dialog, RGUICloudConflictDialog::kNameCancel));
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_TRUE(list->PeekResolutionTasks().empty());
  ASSERT_TRUE(Send(dialog, RGUICloudConflictDialog::kKeepBoth));
  prompt->SetupField(0, u"", u"Trip copy", u"", u"", false, RColorRGBA(0, 0, 0, 255));
  ASSERT_TRUE(Send(dialog, RGUICloudConflictDialog::kNameOk));
  const auto tasks = list->PeekResolutionTasks();
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].kind, RCloudResolutionTask::kKeepBoth);
  EXPECT_EQ(tasks[0].path, u"Trip.nodl");
  EXPECT_EQ(tasks[0].text, u"Trip copy.nodl");
  EXPECT_FALSE(dialog->IsOpen());
  struct Case {
    const char16_t* entered;
    const char16_t* queued;
  };
  for (const Case& c : {Case{u"Trip..copy.nodl", u"Trip.copy.nodl"},
                        Case{u"Trip....x.NODL", u"Trip.x.NODL"}, Case{u"a.txt", u"a.txt.nodl"}})
    EXPECT_EQ(RGUICloudConflictDialog::CompleteName(c.entered, u"F/Trip.nodl"), c.queued);
}

TEST_F(ConflictDialogSheet, QuestionsCancelledLeaveItOpenConfirmedQueueTheirTask) {
  RGUICloudConflictDialog* dialog = Open();
  ASSERT_TRUE(Send(dialog, RGUICloudConflictDialog::kKeepLocal));
  EXPECT_TRUE(IsAlertShown());
  Picture("ConflictDialog_KeepLocalQuestion");
  ASSERT_TRUE(Send(dialog, RGUICloudConflictDialog::kKeepLocalNo));
  ASSERT_TRUE(Send(dialog, RGUICloudConflictDialog::kKeepCloud));
  ASSERT_TRUE(Send(dialog, RGUICloudConflictDialog::kKeepCloudNo));
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_TRUE(list->PeekResolutionTasks().empty());
  // No editor: keep local is queued at once with the noted time.
  ASSERT_TRUE(Send(dialog, RGUICloudConflictDialog::kKeepLocalYes));
  const auto tasks = list->PeekResolutionTasks();
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].kind, RCloudResolutionTask::kKeepLocal);
  EXPECT_EQ(tasks[0].text, u"T1");
  EXPECT_FALSE(dialog->IsOpen());
}

// Keep local with the map open in the editor: the editor saves first, and
// the task is queued only once the save has ended, the editor left by
// then, so the version that goes up holds the unsaved changes. The save
// job is held until the test lets it run.
TEST_F(ConflictDialogSheet, KeepLocalWithTheMapOpenSavesAndLeavesTheEditorFirst) {
  InstallVevoMapDocument();
  InstallVevoMapEditor();
  InstallThemeStyles();
  static std::vector<RProcessRequest> held;
  held.clear();
  RBackgroundTasks::SetStarter([](RProcessRequest& request) {
    held.push_back(std::move(request));
    return true;
  });
  const std::u16string mirror = client.GetLocalAppFolder() + u"/Trip.nodl";
  CloudTest::WriteFile(mirror, "the version before the edit");
  auto* editor = new RGUIVevoMapEditor(nullptr, true, true);
  root->AddChild(editor);
  editor->SetSize(float(sheetWidth), float(sheetHeight));
  editor->CreateNode(u"Trip", 10, 10, false);
  editor->SetDocumentPath(mirror);
  editor->SetVisible(true);
  editor->SetModified(true);
  auto* dialog = new RGUICloudConflictDialog(list, &client, editor, u"Trip.nodl", u"T1", true, true);
  dialog->Show();
  Settle(30);
  // The worker's pauses between its looks at the save, counted.
  static std::atomic<int> pauses{0};
  pauses = 0;
  RDevice::SetSleepFunction([](int64_t) {
    ++pauses;
    std::this_thread::yield();
  });
  struct RealSleep {
    ~RealSleep() { RDevice::SetSleepFunction(nullptr); }
  } realSleep;
  ASSERT_TRUE(Send(dialog, RGUICloudConflictDialog::kKeepLocal));
  ASSERT_TRUE(Send(dialog, RGUICloudConflictDialog::kKeepLocalYes));
  // The save is under way: the worker looked at it and waits; nothing
  // queued, the editor and the dialog stay.
  EXPECT_TRUE(editor->IsSaving());
  ASSERT_EQ(held.size(), 1u);
  ASSERT_TRUE(TestEnv::WaitUntil(
      [&]() { return pauses.load() > 0 || !list->PeekResolutionTasks().empty(); }));
  Settle(2);
  EXPECT_TRUE(list->PeekResolutionTasks().empty());
  EXPECT_TRUE(editor->IsShown());
  EXPECT_TRUE(dialog->IsOpen());

  // The save runs (its preview not waited for) and ends.
  editor->GetCanvas()->ReleaseSnapshotJob();
  std::vector<RProcessRequest> jobs;
  jobs.swap(held);
  for (RProcessRequest& job : jobs) {
    RProcessInterface record;
    job.procedure(record.GetKey(), job.argument);
    EXPECT_EQ(RProcessInterface::GetState(record.GetKey()), RProcessInterface::kFinished);
  }
  RBackgroundTasks::SetStarter(nullptr);
  EXPECT_FALSE(editor->IsSaving());
  EXPECT_NE(CloudTest::ReadFile(mirror), "the version before the edit");
  ASSERT_TRUE(TestEnv::WaitUntil([&]() {
    Settle(1);
    return !dialog->IsOpen();
  }));
  const auto tasks = list->PeekResolutionTasks();
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].kind, RCloudResolutionTask::kKeepLocal);
  EXPECT_EQ(tasks[0].path, u"Trip.nodl");
  EXPECT_EQ(tasks[0].text, u"T1");
  EXPECT_TRUE(tasks[0].bOpenWhenDone);
  EXPECT_FALSE(editor->IsShown());
}

// The program's window, resized through the resize step the main loop
// runs when the window library reports a new size: the screen, the
// view's shader units and the sheet follow the window.
class ConflictDialogWindow : public ConflictDialogSheet {
 protected:
  void SetUp() override {
    ConflictDialogSheet::SetUp();
    if (HasFatalFailure()) return;
    // The resize step needs the program's application; the sheet keeps
    // answering as the application interface.
    shell = std::make_unique<TestApp>();
    shell->MarkStarted();
    RAppInterface::Register(&app);
    // The start-up made the screen already.
    ASSERT_TRUE(InitScreen(float(sheetWidth), float(sheetHeight)));
  }
  void TearDown() override {
    ShutdownScreen();
    shell.reset();
    ConflictDialogSheet::TearDown();
  }
  void ResizeWindow(int width, int height) {
    ASSERT_TRUE(Main_OnResize(width, height));
    // As the program's next frame takes the screen on.
    GetSavedScreenRect(true);
    sheetWidth = width;
    sheetHeight = height;
    target = std::make_unique<ROffscreenTarget>(width, height);
    ASSERT_TRUE(target->IsComplete());
    root->SetSize(float(width), float(height));
    MakeBackground();
  }
  // Frames until the panel stands still at the window's centre (true);
  // counts the frames that showed it elsewhere on its way.
  bool FramesUntilCentred(RGUICloudConflictDialog* dialog, int& onTheWay) {
    onTheWay = 0;
    return TestEnv::WaitUntil([&]() {
      Settle(1);
      const RRectF d = dialog->GetScreenRect(true, false);
      const bool centred = std::abs((d.left + d.right) / 2 - sheetWidth / 2.0f) <= 1 &&
                           std::abs((d.top + d.bottom) / 2 - sheetHeight / 2.0f) <= 1;
      if (!centred) ++onTheWay;
      return centred && dialog->GetTargetX() == dialog->iRelativeX &&
             dialog->GetTargetY() == dialog->iRelativeY;
    });
  }
  // The panel's size and its parts' places for the window's shape, and
  // each part drawn where it stands: the panel's colour in its margin, the
  // dimmed screen beside it, text in every choice.
  void ExpectArrangement(RGUICloudConflictDialog* dialog, const std::string& name) {
    const bool wide = sheetWidth >= sheetHeight;
    const RRectF d = dialog->GetScreenRect(true, false);
    const float w = wide ? std::min(DpiScaleX(RGUICloudConflictDialog::kWideWidth),
                                    sheetWidth - DpiScaleX(50))
                         : std::min(DpiScaleX(400), sheetWidth - DpiScaleX(50));
    const float h = wide ? std::min(DpiScaleY(RGUICloudConflictDialog::kWideHeight),
                                    sheetHeight - DpiScaleY(50))
                         : std::min(DpiScaleY(550), sheetHeight - DpiScaleY(50));
    EXPECT_NEAR(d.right - d.left, w, 1);
    EXPECT_NEAR(d.bottom - d.top, h, 1);
    const RRectF title = dialog->GetTitle()->GetScreenRect(true, false);
    const RRectF message = dialog->GetMessage()->GetScreenRect(true, false);
    EXPECT_GE(title.top, d.top);
    EXPECT_LE(title.bottom, message.top);
    EXPECT_NEAR(title.right - title.left, message.right - message.left, 1);
    RRectF choices[3];
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      choices[i] = dialog->GetChoice(i)->GetScreenRect(true, false);
      EXPECT_GE(choices[i].top, message.bottom);
      EXPECT_GE(choices[i].left, d.left);
      EXPECT_LE(choices[i].right, d.right);
      EXPECT_LE(choices[i].bottom, d.bottom);
      EXPECT_GT(choices[i].bottom - choices[i].top, DpiScaleY(60) - 1);
      if (i == 0) continue;
      if (wide) {
        // Side by side, one row, in order.
        EXPECT_NEAR(choices[i].top, choices[0].top, 0.5f);
        EXPECT_GT(choices[i].left, choices[i - 1].right);
      } else {
        // Stacked, each across the panel.
        EXPECT_NEAR(choices[i].left, choices[0].left, 0.5f);
        EXPECT_NEAR(choices[i].right - choices[i].left, message.right - message.left, 1);
        EXPECT_GT(choices[i].top, choices[i - 1].bottom);
      }
    }
    const ImageProbe::Picture p = Picture(name);
    RGUIColorManager& skin = RGUIColorManager::GetInstance();
    const RColorRGBA panel = skin.GetColor(0);
    const float s = DpiScaleX(10);
    EXPECT_LE(Distance(p.At(int(d.left + s), int((d.top + d.bottom) / 2)), panel), 8);
    EXPECT_GT(Distance(p.At(int(d.left - s), int((d.top + d.bottom) / 2)), panel), 8);
    for (const RRectF& c : choices)
      EXPECT_GT(CountNear(p, c, skin.GetColor(7), 40), 100);
  }

  std::unique_ptr<TestApp> shell;
};

// The window turned to portrait and back to landscape with the dialog
// open: each time it takes the arrangement of the window's shape and
// glides to the new centre, where it stops.
TEST_F(ConflictDialogWindow, ItTakesTheWindowsShapeAndGlidesToItsCentre) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = skin[0] == u'D' ? "Day" : "Night";
    SCOPED_TRACE(name);
    RGUIColorManager::GetInstance().SetSkin(skin);
    ResizeWindow(1200, 800);
    RGUICloudConflictDialog* dialog = Open();
    int onTheWay = 0;
    // Opened in place, not moved there.
    ASSERT_TRUE(FramesUntilCentred(dialog, onTheWay));
    EXPECT_EQ(onTheWay, 0);
    ExpectArrangement(dialog, "ConflictDialog_Landscape" + name);
    struct Turn {
      int width, height;
      const char* picture;
    };
    for (const Turn& turn : {Turn{800, 1200, "ConflictDialog_Portrait"},
                             Turn{1200, 800, "ConflictDialog_LandscapeAgain"}}) {
      SCOPED_TRACE(turn.picture);
      ResizeWindow(turn.width, turn.height);
      ASSERT_TRUE(FramesUntilCentred(dialog, onTheWay));
      EXPECT_GT(onTheWay, 0);
      const RRectF reached = dialog->GetScreenRect(true, false);
      Settle(3);
      const RRectF after = dialog->GetScreenRect(true, false);
      EXPECT_EQ(after.left, reached.left);
      EXPECT_EQ(after.top, reached.top);
      ExpectArrangement(dialog, turn.picture + name);
    }
    ASSERT_TRUE(Send(dialog, RGUICloudConflictDialog::kClose));
    for (int i = 0; i < 30 && RInput::IsRegistered(dialog); ++i) {
      DrawSheet();
      DeleteQueuedControls();
    }
  }
}

}  // namespace
