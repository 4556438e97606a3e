// The layout direction dialog on the top layer without a map: opened
// against an anchor, settled over frames, tapped and pressed through the
// input ring; the commands it posts reach a recording receiver. (Its
// effect on a map is tested with the real editor in
// tests/vevomap/editor/DirectionSpacing_test.cpp.)
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RPointerState.h"
#include "render/RAnimation.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RGUILayoutDirectionDlg.h"
#include "styles/RStylesSetup.h"

namespace {

class Receiver : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl* sender, void*, void*) override {
    ids.push_back(id);
    senders.push_back(sender);
    return true;
  }
  std::vector<int> ids;
  std::vector<RGUIControl*> senders;
};

// Takes every press that reaches it: what lies below the dialog.
class Below : public TestControl {
 public:
  bool HandleInput(const RRectF&, float, const RInputEvent* event, bool) override {
    if (event->uMessage == 513) ++presses;
    return true;
  }
  int presses = 0;
};

class DirectionDialogTest : public GuiTest {
 protected:
  static void SetUpTestSuite() {
    if (RAnimation::FindAnimation(u"GUI/Buttons/Flat") == nullptr)
      RAnimation::EnumerateAnimations(u"");
  }
  void SetUp() override {
    GuiTest::SetUp();
    RegisterGuiCoreControlTypes();
    InstallGuiContent();
    InstallStyles();
    SetScreenRect({0, 0, 600, 800});
    SetActiveTouchCount(1);
    SetLastPointerPosition(0, 0);
    screen = new TestControl();
    screen->SetSize(800, 600);
    anchor = new TestControl();
    anchor->SetPosition(0, 400);
    anchor->SetSize(800, 200);
    screen->AddChild(anchor);
    below = new Below();
    receiver = new Receiver();
    dialog = new RGUILayoutDirectionDlg(true);
    // As the shell delivers: the top layer first, then what lies below.
    app.onEvent = [this](const RInputEvent& event) {
      std::vector<RGUIControl*> order = GetTopLayerOrder();
      for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (IsControlAlive(*it) && (*it)->bVisible &&
            (*it)->HandleInput(GetScreenRect(), 1.0f, &event, true))
          return;
      }
      below->HandleInput(GetScreenRect(), 1.0f, &event, true);
    };
  }
  void TearDown() override {
    app.onEvent = nullptr;
    dialog->DeleteLater();
    screen->DeleteLater();
    below->DeleteLater();
    receiver->DeleteLater();
    ProcessTopLayerQueue();
    GuiTest::TearDown();
  }

  void Open(bool applyToSubtree = true) {
    dialog->Open(anchor, nullptr, 61, 62, 63, 64, receiver, applyToSubtree);
    Frames(60);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      ProcessTopLayerQueue();
      RInput::DeliverQueuedMessages();
      AdvanceClock(16);
      for (RGUIControl* top : GetTopLayerOrder()) {
        if (!IsControlAlive(top)) continue;
        top->Update();
        top->Tick();
      }
      DeleteQueuedControls();
    }
  }
  void Push(uint32_t message, float x, float y) {
    SetLastPointerPosition(x, y);
    RInputEvent event;
    event.uMessage = message;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = true;
    event.iPointerCount = 1;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }
  void Tap(float x, float y) {
    Push(513, x, y);
    Frames(2);
    Push(514, x, y);
    Frames(10);
  }
  void Escape() {
    RInputEvent event;
    event.uMessage = 9999;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }
  RPointF Centre(RGUIControl* control) const {
    const RRectF d = dialog->GetTargetRect();
    return {d.left + control->iRelativeX + control->iWidth / 2,
            d.top + control->iRelativeY + control->iHeight / 2};
  }

  TestControl* screen = nullptr;
  TestControl* anchor = nullptr;
  Below* below = nullptr;
  Receiver* receiver = nullptr;
  RGUILayoutDirectionDlg* dialog = nullptr;
};

TEST_F(DirectionDialogTest, AClosedDialogIsHiddenAndMadeByTheFactory) {
  EXPECT_EQ(dialog->ctControlType, 88);
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_FALSE(dialog->bVisible);
  EXPECT_TRUE(dialog->GetApplyToSubtree());
  EXPECT_EQ(dialog->GetChildCount(), 0);
  ASSERT_NE(dialog->GetConfirmButton(), nullptr);
  EXPECT_EQ(dialog->GetConfirmButton()->iCommandId, 101);
  EXPECT_EQ(dialog->GetCloseButton()->iCommandId, 100);
  // The round buttons belong to the dialog but are not its children.
  EXPECT_EQ(dialog->GetConfirmButton()->parent, dialog);
  EXPECT_EQ(dialog->GetCloseButton()->parent, dialog);
  std::unique_ptr<RGUIControl> made(CreateControlByType(88, true));
  auto* built = dynamic_cast<RGUILayoutDirectionDlg*>(made.get());
  ASSERT_NE(built, nullptr);
  EXPECT_NE(built->GetCloseButton(), nullptr);
  // Commands are refused while closed.
  EXPECT_FALSE(dialog->OnCommand(101, nullptr, nullptr, nullptr));
}

TEST_F(DirectionDialogTest, SixDirectionsAreShownInTheirOrderAndFreeFormNever) {
  Open();
  ASSERT_TRUE(dialog->IsOpen());
  EXPECT_TRUE(IsInTopLayer(dialog));
  struct Item {
    int command;
    const char16_t* name;
    const char16_t* picture;
  };
  const Item items[] = {
      {7006, u"Left-Right", u"ZeraVur/DirLeftRight"},
      {7005, u"Up-Down", u"ZeraVur/DirUpDown"},
      {7004, u"Right", u"ZeraVur/DirLeft?FlipH=true"},
      {7003, u"Left", u"ZeraVur/DirLeft"},
      {7002, u"Down", u"ZeraVur/DirUp?FlipV=true"},
      {7001, u"Up", u"ZeraVur/DirUp"},
      {7000, u"Free-form", u"ZeraVur/DirFree"},
  };
  ASSERT_EQ(dialog->GetChildCount(), 7);
  float lastX = -1;
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    auto* button = dynamic_cast<RGUIContentButton*>(dialog->GetChild(i));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->iCommandId, items[i].command);
    EXPECT_EQ(button->txtHeader->GetText(), items[i].name);
    auto* picture = dynamic_cast<RGUIImageView*>(button->GetContent());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->ctControlType, 15);
    EXPECT_EQ(RStringUtils::ToUTF8(picture->GetImagePath()), RStringUtils::ToUTF8(items[i].picture));
    if (i < 6) {
      EXPECT_TRUE(button->bVisible);
      // One row from the left (the dialog is below 150 high).
      EXPECT_GT(button->iRelativeX, lastX);
      lastX = button->iRelativeX;
    } else {
      EXPECT_FALSE(button->bVisible);
    }
  }
  // Kept over closing and reopening; free-form still hidden.
  RGUIControl* first = dialog->GetChild(0);
  dialog->Close();
  Frames(5);
  Open();
  EXPECT_EQ(dialog->GetChild(0), first);
  EXPECT_FALSE(dialog->GetChild(6)->bVisible);
}

TEST_F(DirectionDialogTest, ThePlacementIsThePaletteDialogsSlideOutOfTheAnchor) {
  Open();
  const RRectF r = dialog->GetTargetRect();
  // As wide as the anchor's parent, its bottom at the anchor's bottom,
  // 0.6 x 200 limited to 100 (scaled) high.
  EXPECT_NEAR(r.left, 0, 0.5f);
  EXPECT_NEAR(r.right, 800, 0.5f);
  EXPECT_NEAR(r.bottom, 600, 0.5f);
  EXPECT_NEAR(r.bottom - r.top, DpiScaleY(100), 0.5f);
  // The round buttons hang over the top corners.
  const float s = DpiScaleY(70);
  EXPECT_NEAR(dialog->GetConfirmButton()->iRelativeX, -0.3f * s, 0.5f);
  EXPECT_NEAR(dialog->GetConfirmButton()->iRelativeY, -0.5f * s, 0.5f);
  EXPECT_NEAR(dialog->GetCloseButton()->iRelativeX, 800 - 0.7f * s, 0.5f);
}

TEST_F(DirectionDialogTest, TheButtonsPostTheirCommandsAndADirectionPostsItsOwn) {
  Open();
  struct Case {
    const char* name;
    RGUIControl* control;
    int posted;
  };
  const Case cases[] = {
      {"confirm", dialog->GetConfirmButton(), 62},
      {"close", dialog->GetCloseButton(), 63},
      // Without a map the direction changes nothing but is still told.
      {"Left", dialog->GetChild(3), 61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    receiver->ids.clear();
    receiver->senders.clear();
    const RPointF p = Centre(c.control);
    Tap(p.x, p.y);
    ASSERT_EQ(receiver->ids, std::vector<int>{c.posted});
    // The dialog stays open: its receiver closes it.
    EXPECT_TRUE(dialog->IsOpen());
  }
  // The commands with the dialog as sender; the direction one bare.
  receiver->ids.clear();
  receiver->senders.clear();
  const RPointF p = Centre(dialog->GetConfirmButton());
  Tap(p.x, p.y);
  ASSERT_EQ(receiver->senders.size(), 1u);
  EXPECT_EQ(receiver->senders[0], dialog);
}

TEST_F(DirectionDialogTest, APressOutsidePostsAndPassesThroughEscapePostsNothing) {
  Open(false);
  EXPECT_FALSE(dialog->GetApplyToSubtree());
  // Well above the dialog and its round buttons.
  Push(513, 400, 100);
  Frames(2);
  Push(514, 400, 100);
  Frames(5);
  EXPECT_EQ(receiver->ids, std::vector<int>{64});
  EXPECT_EQ(below->presses, 1);
  EXPECT_TRUE(dialog->IsOpen());
  // A press inside is the dialog's.
  receiver->ids.clear();
  Push(513, 780, 590);
  Frames(2);
  Push(514, 780, 590);
  Frames(5);
  EXPECT_TRUE(receiver->ids.empty());
  EXPECT_EQ(below->presses, 1);

  Escape();
  Frames(5);
  EXPECT_TRUE(receiver->ids.empty());
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_FALSE(dialog->bVisible);
  EXPECT_FALSE(IsInTopLayer(dialog));
  // Apply-to-sub-tree is true again after closing.
  EXPECT_TRUE(dialog->GetApplyToSubtree());
  // Closed: presses go below untouched.
  Push(513, 400, 100);
  Frames(2);
  EXPECT_TRUE(receiver->ids.empty());
  EXPECT_EQ(below->presses, 2);
}

}  // namespace

// Dialogs as wide as a wide anchor show the six in one row; narrower ones
// grow upwards from the anchor's bottom into rows that show all six, none
// scrolled out of view.
TEST_F(DirectionDialogTest, EveryDirectionShowsWholeAtEveryWidth) {
  struct Case {
    float width;
    int rows;
  };
  for (const Case& c : {Case{800, 1}, Case{370, 3}}) {
    SCOPED_TRACE(c.width);
    screen->SetSize(c.width, 600);
    anchor->SetSize(c.width, 200);
    Open();
    const RRectF r = dialog->GetTargetRect();
    EXPECT_NEAR(r.bottom, 600, 0.5f);
    EXPECT_NEAR(r.right - r.left, c.width, 0.5f);
    const float m = DpiScaleX(10);
    const float height =
        c.rows == 1 ? DpiScaleY(100) : float(c.rows) * DpiScaleY(60) + float(c.rows + 1) * m;
    EXPECT_NEAR(r.bottom - r.top, height, 0.5f);
    std::set<float> tops;
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      RGUIControl* button = dialog->GetChild(i);
      const RRectF b = button->GetScreenRect(true, false);
      EXPECT_TRUE(button->bVisible);
      EXPECT_GE(b.left, r.left - 0.5f);
      EXPECT_LE(b.right, r.right + 0.5f);
      EXPECT_GE(b.top, r.top - 0.5f);
      EXPECT_LE(b.bottom, r.bottom + 0.5f);
      EXPECT_GE(b.right - b.left, DpiScaleX(80) - 0.5f);
      tops.insert(std::round(button->iRelativeY));
    }
    EXPECT_EQ(int(tops.size()), c.rows);
    dialog->Close();
    Frames(5);
  }
}
