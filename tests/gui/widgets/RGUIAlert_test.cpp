// The shared alert driven as a user drives it: shown through the global
// functions, answered by clicks pushed through the input ring, with posts
// delivered by the frame's dispatch. Also: questions that wait behind the
// shown one, the queued texts of other threads, layout and cloning.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGuiHooks.h"
#include "gui/widgets/OverlayTestSupport.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

const RColorRGBA kWhite(255, 255, 255, 255);

// A control may hand back a null text pointer, and building a string from null is undefined, so
// null is turned into an empty string and the tests can compare without checking first.
std::u16string TextOf(const RGUIControl* c) {
  const char16_t* text = c->GetText();
  return text ? std::u16string(text) : std::u16string();
}

// Keeps the ids in arrival order, so a single equality check covers which commands came, their
// order, and that no extra or repeated one slipped in.
std::vector<int> Ids(const std::vector<RecordedCommand>& commands) {
  std::vector<int> ids;
  for (const RecordedCommand& c : commands) ids.push_back(c.id);
  return ids;
}

// Tests get the alert through Shown, which lays it out, and only then aim clicks at its children,
// because positions read before the layout would be meaningless.
class AlertTest : public OverlayTest {
 protected:
  // The shown alert after its layout.
  RGUIAlert* Shown() {
    // The frame has to run before the alert is fetched, since the widths and offsets that the
    // tests read are set by the layout. The checks are non-fatal because gtest's ASSERT macros
    // cannot be used in a function that returns a value, so a missing alert still reaches the
    // caller as null.
    Frame();
    RGUIAlert* alert = GetSharedAlert();
    EXPECT_NE(alert, nullptr);
    EXPECT_TRUE(IsAlertShown());
    return alert;
  }
  void ClickChild(RGUIAlert* alert, const RGUIControl* child) {
    // The point is worked out at each call from the alert's present place, so a click stays right
    // after a new question has changed the layout.
    const RPointF p = CentreOf(alert, child);
    Click(p.x, p.y);
  }
};

TEST_F(AlertTest, OkClosesAndPostsNothing) {
  ShowAlertMessage(u"Saved");
  RGUIAlert* alert = Shown();
  EXPECT_EQ(TextOf(alert->pMessage), u"Saved");
  EXPECT_EQ(TextOf(alert->pFirstButton), u"OK");
  EXPECT_FALSE(alert->pSecondButton->bVisible);
  EXPECT_FALSE(alert->pCloseButton->bVisible);
  EXPECT_FALSE(alert->pCheckBox->bVisible);
  EXPECT_EQ(alert->sprPicture.GetAnimation(), nullptr);
  // One button across the box less its margins.
  EXPECT_FLOAT_EQ(alert->pFirstButton->iWidth, alert->iWidth - 20);
  // Margins of 10 on both sides: a box 500 wide has its button from 10 to 490, which is 480 wide.
  EXPECT_FLOAT_EQ(alert->pFirstButton->iRelativeX, 10);

  ClickChild(alert, alert->pFirstButton);
  RInput::DispatchPending(&app);
  EXPECT_FALSE(IsAlertShown());
  EXPECT_TRUE(receiver->received.empty());
  // The closed alert lets itself go at its next drawing.
  RRectF screen = ::GetScreenRect();
  // Closing only hides the alert. It is the drawing after the close that queues it for deletion,
  // and emptying the queue destroys it, after which the shared pointer must read null and not
  // dangle.
  alert->Draw(screen, 1.0f);
  EXPECT_TRUE(IsControlPendingDeletion(alert));
  DeleteQueuedControls();
  EXPECT_EQ(GetSharedAlert(), nullptr);
}

// Each row is shown, clicked and dispatched to the end before the next one starts. If a row left
// its alert up, the next question would wait behind it and Shown would return the old one.
TEST_F(AlertTest, ButtonsByTheCommandsGiven) {
  struct Case {
    const char* name;
    int kind;  // 0 two buttons, 1 yes/no/cancel
    std::u16string first;
    int firstCommand, secondCommand, closeCommand;
    std::u16string firstShown;
    bool second, close;
    int clicked;  // 0 first, 1 second, 2 close
    int posted;
  };
  // A command of 0 removes its button: the first row still passes the text "No" for the second
  // button, yet that button stays hidden. An empty first text in the yes/no/cancel form falls back
  // to "Yes". For kind 0 the close command is not passed on at all.
  const Case cases[] = {
      {"second command 0: one button", 0, u"Go", 7, 0, 0, u"Go", false, false, 0, 7},
      {"two buttons, the first", 0, u"Go", 7, 8, 0, u"Go", true, false, 0, 7},
      {"two buttons, the second", 0, u"Go", 7, 8, 0, u"Go", true, false, 1, 8},
      {"yes/no/cancel: Yes by default", 1, u"", 1001, 1002, 1003, u"Yes", true, true, 0, 1001},
      {"yes/no/cancel: the close button", 1, u"Save", 1001, 1002, 1003, u"Save", true, true, 2,
       1003},
      {"no close command, no close button", 1, u"Save", 1001, 1002, 0, u"Save", true, false, 1,
       1002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The receiver is shared by all rows, so it is emptied here for the exact comparison at the
    // end to see this row's single id.
    receiver->received.clear();
    if (c.kind == 0) {
      ShowAlertTwoButtons(u"Question", c.first, c.firstCommand, u"No", c.secondCommand, receiver,
                          u"", kWhite);
    } else {
      ShowAlertYesNoCancel(u"Question", c.first, c.firstCommand, u"Discard", c.secondCommand,
                           c.closeCommand, receiver, u"", kWhite);
    }
    RGUIAlert* alert = Shown();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(TextOf(alert->pFirstButton), c.firstShown);
    EXPECT_EQ(alert->pSecondButton->bVisible, c.second);
    EXPECT_EQ(alert->pCloseButton->bVisible, c.close);
    const float W = alert->iWidth;
    if (c.second) {
      // Three gaps of 10 are taken off and the rest is halved. For a box 500 wide that gives (500
      // - 30) / 2 = 235: the second button runs from 10 to 245 and the first from 255 to 490, so
      // the first command's button is the right-hand one.
      const float bw = (W - 30) / 2;
      EXPECT_FLOAT_EQ(alert->pSecondButton->iRelativeX, 10);
      EXPECT_FLOAT_EQ(alert->pSecondButton->iWidth, bw);
      EXPECT_FLOAT_EQ(alert->pFirstButton->iRelativeX, 20 + bw);
    } else {
      EXPECT_FLOAT_EQ(alert->pFirstButton->iWidth, W - 20);
    }
    // With a width of 500 the close button starts at x 472.5 and y -27.5, so part of it stands
    // outside the box. The click below must reach it all the same.
    if (c.close) {
      // Centred on the box's top right corner.
      EXPECT_FLOAT_EQ(alert->pCloseButton->iRelativeX + 27.5f, W);
      EXPECT_FLOAT_EQ(alert->pCloseButton->iRelativeY + 27.5f, 0);
    }
    const RGUIControl* target = c.clicked == 0   ? alert->pFirstButton
                                : c.clicked == 1 ? alert->pSecondButton
                                                 : alert->pCloseButton;
    ClickChild(alert, target);
    RInput::DispatchPending(&app);
    EXPECT_FALSE(IsAlertShown());
    EXPECT_EQ(Ids(receiver->received), std::vector<int>{c.posted});
  }
}

TEST_F(AlertTest, TheCheckBoxPostsStaysOpenAndKeepsItsStateUntilTheNextShow) {
  // The check box is set before the Show it belongs to, because the setting is picked up by the
  // next question asked.
  SetAlertCheckBox(1004, u"Always save changes", false);
  ShowAlertYesNoCancel(u"  Save Changes?", u"Save", 1001, u"Discard", 1002, 1003, receiver, u"",
                       kWhite);
  RGUIAlert* alert = Shown();
  ASSERT_TRUE(alert->pCheckBox->bVisible);
  EXPECT_EQ(TextOf(alert->pCheckBox), u"Always save changes");
  EXPECT_FALSE(GetAlertCheckBoxState());
  // Below the message, inside the box, above the buttons' row.
  EXPECT_GE(alert->pCheckBox->iRelativeY, alert->pMessage->iRelativeY + alert->pMessage->iHeight);
  EXPECT_LE(alert->pCheckBox->iRelativeY + alert->pCheckBox->iHeight, alert->iHeight - 55);

  // The alert's own offset is added to the check box's to get a point on the screen. The click
  // goes near the left end of the control and not to its centre as ClickChild would.
  const RPointF box{alert->iRelativeX + alert->pCheckBox->iRelativeX + 10,
                    alert->iRelativeY + alert->pCheckBox->iRelativeY + 12};
  Click(box.x, box.y);
  RInput::DispatchPending(&app);
  EXPECT_TRUE(IsAlertShown());
  EXPECT_EQ(Ids(receiver->received), std::vector<int>{1004});
  EXPECT_TRUE(GetAlertCheckBoxState());

  ClickChild(alert, alert->pFirstButton);
  RInput::DispatchPending(&app);
  EXPECT_FALSE(IsAlertShown());
  EXPECT_EQ(Ids(receiver->received), (std::vector<int>{1004, 1001}));
  // The state outlives the close, so code that handles the answer can still ask for it after the
  // alert has gone from the screen.
  EXPECT_TRUE(GetAlertCheckBoxState());

  // The next Show without a check box empties and hides it.
  ShowAlertMessage(u"Done");
  alert = Shown();
  EXPECT_FALSE(alert->pCheckBox->bVisible);
  EXPECT_FALSE(GetAlertCheckBoxState());
}

// Whoever handles an answer reads the check box of the alert it answers,
// also when the next question waits to come up.
TEST_F(AlertTest, TheReceiverReadsTheBoxOfTheAlertItAnswers) {
  // Reads the state inside OnCommand, at the moment of delivery. A check made after the frame
  // would be too late, as the next question has by then replaced the state with its own.
  struct BoxReader : public TestControl {
    bool OnCommand(int id, RGUIControl*, void*, void*) override {
      read.push_back({id, GetAlertCheckBoxState()});
      return true;
    }
    std::vector<std::pair<int, bool>> read;
  };
  auto* reader = new BoxReader();
  root->AddChild(reader);
  SetAlertCheckBox(1004, u"Always save changes", false);
  ShowAlertYesNoCancel(u"  Save Changes?", u"Save", 1001, u"Discard", 1002, 1003, reader, u"",
                       kWhite);
  // Asked before the first is answered, and without a check box. If the waiting question came up
  // before the answer was delivered, the reader would record false for 1001.
  ShowAlertTwoButtons(u"Upload now?", u"Yes", 21, u"No", 22, reader, u"", kWhite);
  RGUIAlert* alert = Shown();
  Click(alert->iRelativeX + alert->pCheckBox->iRelativeX + 10,
        alert->iRelativeY + alert->pCheckBox->iRelativeY + 12);
  ClickChild(alert, alert->pFirstButton);
  alert = Shown();
  EXPECT_EQ(reader->read, (std::vector<std::pair<int, bool>>{{1004, true}, {1001, true}}));
  // Then the next question, with a box of its own.
  EXPECT_EQ(TextOf(alert->pMessage), u"Upload now?");
  EXPECT_FALSE(GetAlertCheckBoxState());
}

TEST_F(AlertTest, NothingBelowGetsInputWhileItIsShown) {
  // This local hides the fixture's member of the same name, which is why that one is written
  // this->below further down. The local control covers the whole 800 x 600 screen under the alert
  // and counts presses; the member must stay empty too.
  auto* below = new PressRecorder();
  below->SetSize(800, 600);
  root->AddChild(below);
  ShowAlertMessage(u"Modal");
  RGUIAlert* alert = Shown();
  // The box is 500 wide and centred, so it spans x 150 to 650. The points (5, 5) and (790, 590)
  // lie outside it and (400, 300) is its centre, so input beside the alert and on it are both
  // tried.
  const std::pair<uint32_t, RPointF> records[] = {
      {513, {5, 5}}, {514, {5, 5}}, {522, {5, 5}}, {516, {790, 590}}, {512, {400, 300}}};
  for (const auto& [message, point] : records) Push(message, point.x, point.y);
  Key(256, 'A');
  Key(258, 'a');
  Key(9999);
  EXPECT_EQ(below->presses, 0);
  EXPECT_TRUE(this->below.empty());
  EXPECT_TRUE(IsAlertShown());

  ClickChild(alert, alert->pFirstButton);
  RInput::DispatchPending(&app);
  ASSERT_FALSE(IsAlertShown());
  // The counter-check: the same point now reaches the control, which shows that the zero above
  // came from the alert and not from a badly placed recorder.
  Press(5, 5);
  Release(5, 5);
  EXPECT_EQ(below->presses, 1);
}

// A Show while an alert is up waits: nothing is answered for the user.
TEST_F(AlertTest, QuestionsWaitInOrderWithTheirOwnSettingsAndAreAllAnswered) {
  ShowAlertTwoButtons(u"First?", u"Yes", 11, u"No", 12, receiver, u"", kWhite);
  // These settings are made while the first question is already up. They must be kept for the next
  // Show, neither changing the visible alert nor lasting beyond the second question.
  SetAlertCheckBox(23, u"Remember", true);
  SetAlertButtonColors(RColorRGBA(200, 0, 0, 255), RColorRGBA(0, 0, 200, 255));
  SetAlertSize(120, 90);
  ShowAlertTwoButtons(u"Second?", u"Save", 21, u"Discard", 22, receiver, u"", kWhite);
  ShowAlertMessage(u"Third");

  RGUIAlert* alert = Shown();
  EXPECT_EQ(TextOf(alert->pMessage), u"First?");
  // The shown question is not counted: three were asked, one is up, two wait.
  EXPECT_EQ(GetWaitingAlertCount(), 2u);
  // The settings made for the second did not reach the first.
  EXPECT_FALSE(alert->pCheckBox->bVisible);
  EXPECT_EQ(alert->cButtonBack, SkinAccentLight());
  EXPECT_EQ(alert->fPreferredPictureWidth, 0);

  ClickChild(alert, alert->pSecondButton);
  RInput::DispatchPending(&app);
  EXPECT_EQ(Ids(receiver->received), std::vector<int>{12});
  alert = Shown();
  EXPECT_EQ(TextOf(alert->pMessage), u"Second?");
  EXPECT_TRUE(alert->pCheckBox->bVisible);
  EXPECT_TRUE(GetAlertCheckBoxState());
  EXPECT_EQ(alert->cButtonBack, RColorRGBA(200, 0, 0, 255));
  EXPECT_EQ(alert->pFirstButton->GetTextColor(), RColorRGBA(0, 0, 200, 255));
  EXPECT_EQ(alert->fPreferredPictureWidth, 120);
  EXPECT_EQ(alert->fPreferredPictureHeight, 90);

  ClickChild(alert, alert->pFirstButton);
  RInput::DispatchPending(&app);
  EXPECT_EQ(Ids(receiver->received), (std::vector<int>{12, 21}));
  alert = Shown();
  EXPECT_EQ(TextOf(alert->pMessage), u"Third");
  EXPECT_FALSE(alert->pCheckBox->bVisible);
  // The third question was asked without settings of its own, so it must return to the skin's
  // colour and not inherit the red of the second.
  EXPECT_EQ(alert->cButtonBack, SkinAccentLight());
  EXPECT_EQ(GetWaitingAlertCount(), 0u);

  ClickChild(alert, alert->pFirstButton);
  RInput::DispatchPending(&app);
  EXPECT_FALSE(IsAlertShown());
  // The plain message has no receiver, so its OK adds nothing to the two answers.
  EXPECT_EQ(Ids(receiver->received), (std::vector<int>{12, 21}));
}

TEST_F(AlertTest, TextsQueuedInOneFrameShowOneAfterTheOther) {
  RInput::QueueAlert(u"Upload failed: one");
  RInput::QueueAlert(u"Upload failed: two");
  // One dispatch takes both texts. The first goes up at once and the second joins the waiting
  // questions, so neither overwrites the other.
  RInput::DispatchPending(&app);
  RGUIAlert* alert = Shown();
  EXPECT_EQ(TextOf(alert->pMessage), u"Upload failed: one");
  EXPECT_EQ(GetWaitingAlertCount(), 1u);
  ClickChild(alert, alert->pFirstButton);
  alert = Shown();
  EXPECT_EQ(TextOf(alert->pMessage), u"Upload failed: two");
  ClickChild(alert, alert->pFirstButton);
  EXPECT_FALSE(IsAlertShown());
}

TEST_F(AlertTest, AWorkerThreadsTextShowsAtTheNextDispatchOnTheMainThread) {
  std::thread worker([] { RInput::QueueAlert(u"Check connection"); });
  // Joining first makes the result certain: the text is already queued when the next checks run,
  // so they show that queueing alone neither creates nor shows an alert.
  worker.join();
  EXPECT_FALSE(IsAlertShown());
  EXPECT_EQ(GetSharedAlert(), nullptr);
  RInput::DispatchPending(&app);
  ASSERT_TRUE(IsAlertShown());
  EXPECT_EQ(TextOf(GetSharedAlert()->pMessage), u"Check connection");
}

TEST_F(AlertTest, CloseSharedAlertDropsWhatWaitsAndForgetsTheAlert) {
  ShowAlertTwoButtons(u"One", u"A", 1, u"B", 2, receiver, u"", kWhite);
  ShowAlertTwoButtons(u"Two", u"A", 3, u"B", 4, receiver, u"", kWhite);
  // Made after both questions, this setting belongs to neither and is still pending when the alert
  // is closed, so the close has to drop it as well.
  SetAlertCheckBox(5, u"Box", false);
  RGUIAlert* alert = Shown();
  // Forgets the alert without destroying it, so the pointer taken above stays valid for the checks
  // that follow, and deleting the object is left to the test.
  CloseSharedAlert();
  EXPECT_FALSE(IsAlertShown());
  EXPECT_EQ(GetSharedAlert(), nullptr);
  EXPECT_EQ(GetWaitingAlertCount(), 0u);
  EXPECT_FALSE(alert->bShown);
  RInput::DispatchPending(&app);
  EXPECT_TRUE(receiver->received.empty());
  // The settings made before the close do not reach a later Show.
  ShowAlertMessage(u"Later");
  RGUIAlert* later = Shown();
  // The first alert is still alive here, so its address cannot have been reused, and a different
  // pointer proves that a new alert was made.
  EXPECT_NE(later, alert);
  EXPECT_FALSE(later->pCheckBox->bVisible);
  alert->DeleteLater();
}

TEST_F(AlertTest, AnAnswerToADeadTargetIsDroppedAndTheAlertStillCloses) {
  auto* target = new RecordingReceiver();
  ShowAlertTwoButtons(u"Gone?", u"Yes", 1, u"No", 2, target, u"", kWhite);
  RGUIAlert* alert = Shown();
  // DeleteLater only queues the target; emptying the queue destroys it, so it is really gone
  // before the button is clicked.
  target->DeleteLater();
  DeleteQueuedControls();
  ClickChild(alert, alert->pFirstButton);
  RInput::DispatchPending(&app);
  EXPECT_FALSE(IsAlertShown());
}

TEST_F(AlertTest, TheBoxFitsTheScreen) {
  // Wide screen: 500 wide, centred.
  ShowAlertMessage(u"Short");
  RGUIAlert* alert = Shown();
  EXPECT_FLOAT_EQ(alert->iWidth, 500);
  EXPECT_FLOAT_EQ(alert->iRelativeX, (800 - 500) / 2.0f);
  EXPECT_FLOAT_EQ(alert->iRelativeY, (600 - alert->iHeight) / 2);
  CloseSharedAlert();
  alert->DeleteLater();

  // Narrower than 550: the screen less 50; a long text stops growing at
  // three quarters of the screen's height.
  SetScreenRect({0, 0, 400, 420});
  std::u16string longText;
  // Eighty repeats of 34 characters make 2720, far more than fits into a box of 370 x 300, so the
  // height limit is reached and the message has to scroll.
  for (int i = 0; i < 80; ++i) longText += u"A line of the message that wraps. ";
  ShowAlertMessage(longText);
  alert = Shown();
  EXPECT_FLOAT_EQ(alert->iWidth, 370);
  EXPECT_FLOAT_EQ(alert->iHeight, 300);
  EXPECT_TRUE(alert->pMessage->GetAllowVerticalScroll());
}

TEST_F(AlertTest, APictureStandsLeftOrOnTop) {
  struct Case {
    const char* name;
    float width, height;
    bool onTop;
  };
  // Sizes of 0 ask for no particular size, and the picture then comes out 70 wide. The second
  // row's 300 is more than 250, half of the 500 wide box, which moves the picture above the text.
  const Case cases[] = {{"small: left of the text", 0, 0, false},
                        {"wider than half the box: on top", 300, 150, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetAlertSize(c.width, c.height);
    ShowAlertMessageWithIcon(u"With a picture", u"Icons/Simple/64x64/Star", kWhite);
    RGUIAlert* alert = Shown();
    ASSERT_NE(alert->sprPicture.GetAnimation(), nullptr);
    const RSprite& picture = alert->sprPicture;
    if (c.onTop) {
      EXPECT_FLOAT_EQ(picture.GetWidth(), 300);
      EXPECT_FLOAT_EQ(picture.GetX(), (500 - 300) / 2.0f);
      EXPECT_FLOAT_EQ(picture.GetY(), 10);
      // A margin of 10 above the picture, its height of 150 and another 10 below it put the
      // message at 170.
      EXPECT_FLOAT_EQ(alert->pMessage->iRelativeY, 20 + 150);
    } else {
      EXPECT_FLOAT_EQ(picture.GetWidth(), 70);
      EXPECT_FLOAT_EQ(picture.GetX(), 10);
      // The picture spans 10 to 80, and with a further gap of 10 the text may start at 90 at the
      // earliest.
      EXPECT_GE(alert->pMessage->iRelativeX, 70 + 20);
    }
    alert->Close();
    // Fetched before CloseSharedAlert, after which GetSharedAlert returns null. Close by itself
    // leaves the shared pointer in place.
    RGUIAlert* closed = GetSharedAlert();
    CloseSharedAlert();
    closed->DeleteLater();
  }
}

TEST_F(AlertTest, TheFactoryMakesAndClonesAnAlert) {
  // An alert made by the factory is not the shared one: the test owns it, and it starts hidden.
  std::unique_ptr<RGUIControl> made(CreateControlByType(84, true));
  ASSERT_NE(made, nullptr);
  auto* alert = dynamic_cast<RGUIAlert*>(made.get());
  ASSERT_NE(alert, nullptr);
  EXPECT_FALSE(alert->bShown);
  EXPECT_FALSE(alert->bVisible);
  alert->pMessage->SetText(u"Copied");
  alert->pFirstButton->SetText(u"Fine");
  std::unique_ptr<RGUIControl> clone(RGUIControl::Clone(alert));
  ASSERT_NE(clone, nullptr);
  auto* copy = dynamic_cast<RGUIAlert*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(TextOf(copy->pMessage), u"Copied");
  EXPECT_EQ(TextOf(copy->pFirstButton), u"Fine");
  // The copy's button must report to the copy. A receiver carried over from the source would send
  // the clone's clicks to the original alert.
  EXPECT_EQ(copy->pFirstButton->commandReceiver, copy);
}

TEST_F(AlertTest, TheToolkitsAlertPointIsFilled) {
  const RGuiHooks::Table hooks = RGuiHooks::Get();
  // The table holds plain function pointers, so an unfilled entry must stop the test here and not
  // crash in the call below.
  ASSERT_NE(hooks.showAlertMessage, nullptr);
  hooks.showAlertMessage(u"Through the hook");
  EXPECT_EQ(TextOf(Shown()->pMessage), u"Through the hook");
}

}  // namespace
