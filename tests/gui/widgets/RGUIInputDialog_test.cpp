// The input dialog driven as a user drives it: keys through the input
// ring into its active field, its buttons, Escape; a target that records
// the messages and texts it gets and answers as the test says; the sizes
// of the roomy, flat and compact layouts for screens of several heights;
// the end of its life after it closed.
#include "gui/widgets/RGUIInputDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGuiHooks.h"
#include "gui/widgets/ROpenInputDialogs.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RTextSetup.h"
#include "WidgetTestSupport.h"

namespace {

// Shows the dialog in its modes, feeds it events and checks three things: the messages its target
// gets, the state of its fields and the geometry of its layout. The fixture passes events from the
// input ring straight to the dialog and notes whether it took them. The target's return value
// decides whether the dialog closes after a message, so tests set it first. Setting up the fields,
// showing, and running a frame come in that order before sizes or active fields are read. Texts
// for the action bar are caught by a hook in a global list, which has to be emptied between tests.
std::vector<std::u16string> g_actionBar;

struct Received {
  int id = 0;
  std::u16string text1;
  std::u16string text2;
  bool operator==(const Received&) const = default;
};

// Lets a failed comparison print the message ids in place of raw bytes; the texts aren't shown.
std::ostream& operator<<(std::ostream& out, const Received& r) {
  return out << r.id;
}

class Target : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl*, void* data1, void* data2) override {
    Received r;
    r.id = id;
    // Both data pointers are read as UTF-16 texts, which fits the plain modes 0 to 2. A null
    // pointer leaves the text empty. The rich text mode passes a format as data2 and needs a
    // target of its own.
    if (data1) r.text1 = static_cast<const char16_t*>(data1);
    if (data2) r.text2 = static_cast<const char16_t*>(data2);
    received.push_back(r);
    return answer;
  }
  // False tells the dialog that the message was refused, and it then stays open.
  bool answer = true;
  std::vector<Received> received;
};

RInputEvent Key(uint32_t message, uint32_t code) {
  RInputEvent e;
  e.uMessage = message;
  e.uParam = code;
  // Character events carry the character as text as well as its code.
  if (message == 258) e.sText = std::u16string(1, char16_t(code));
  return e;
}

constexpr int kOk = 5;
constexpr int kCancel = 6;
constexpr int kSecond = 7;
const RColorRGBA kBlack(0, 0, 0, 255);

class InputDialogTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
    RGuiHooks::Table hooks;
    // Replaces the action bar, so a refused input can be checked by its wording.
    hooks.showActionBarMessage = [](const std::u16string& text, int) {
      g_actionBar.push_back(text);
    };
    RGuiHooks::Install(hooks);
    g_actionBar.clear();
    target = new Target();
    root->AddChild(target);
    dialog = new RGUIInputDialog(true);
    // Events bypass root and the top layer. Each one adds its result: true if the dialog took it,
    // false if it would go on to what lies below.
    app.onEvent = [this](const RInputEvent& event) {
      results.push_back(dialog->HandleInput(::GetScreenRect(), 1.0f, &event, true));
    };
  }
  void TearDown() override {
    // Some tests end with the dialog already gone, so it is checked before it is deleted.
    if (IsControlAlive(dialog)) dialog->DeleteLater();
    RGuiHooks::Reset();
    // Reset removed the hooks as a whole, so the core ones are put back for the tests that follow.
    InstallGuiCoreHooks();
    WidgetTest::TearDown();
  }
  void Event(const RInputEvent& e) {
    ASSERT_TRUE(RInput::PushInputEvent(e));
    RInput::DispatchPending(&app);
  }
  void Frame() {
    AdvanceClock(16);
    dialog->Tick();
  }
  // Fields with labels "First:", "Second:", "Third:" and initial texts.
  void ShowMode(int mode, int second = 0) {
    const char16_t* labels[3] = {u"First:", u"Second:", u"Third:"};
    const char16_t* texts[3] = {u"one", u"two", u"three"};
    for (int i = 0; i <= mode; ++i) {
      dialog->SetupField(i, labels[i], texts[i], u"", u"", false, kBlack);
    }
    dialog->Show(mode, u"Title", kOk, kCancel, target, u"OK", u"Cancel", second,
                 second ? u"Next" : u"");
    ProcessTopLayerQueue();
    Frame();
  }
  // Gives the lowest active field, or -1 if none of the three has the input.
  int ActiveField() const {
    for (int i = 0; i < 3; ++i) {
      if (dialog->GetEditBox(i)->bActivated) return i;
    }
    return -1;
  }

  Target* target = nullptr;
  RGUIInputDialog* dialog = nullptr;
  std::vector<bool> results;
};

TEST_F(InputDialogTest, CharactersOutsideAFieldsRuleAreNamedAndNothingIsSent) {
  struct Case {
    const char16_t* allowed;
    const char16_t* forbidden;
    const char16_t* text;
    const char16_t* message;
  };
  // The message quotes the field's set without its control characters: "abc\t\n" is shown as
  // "abc". In the first case the "x" is outside the allowed set; in the second the "/" is in the
  // forbidden one.
  const Case cases[] = {
      {u"abc\t\n", u"", u"abx",
       u"You can only use the following characters: \"abc\""},
      {u"", u"/:\\\b\r\n\t", u"a/b",
       u"These characters are not allowed: \"/:\\\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.text[1]));
    g_actionBar.clear();
    target->received.clear();
    dialog->SetupField(0, u"Name:", c.text, c.allowed, c.forbidden, false, kBlack);
    dialog->Show(0, u"Title", kOk, kCancel, target, u"OK", u"Cancel");
    // Sends the command directly, as if the OK button had been clicked.
    dialog->OnCommand(RGUIInputDialog::kOkId, dialog->GetOkButton(), nullptr, nullptr);
    EXPECT_EQ(g_actionBar, std::vector<std::u16string>{c.message});
    EXPECT_TRUE(target->received.empty());
    EXPECT_TRUE(dialog->IsOpen());
    // The refused text stays in the field for the user to correct.
    EXPECT_EQ(dialog->GetFieldText(0), c.text);
    dialog->Reset();
  }
  // Closing gives the fields back the default forbidden set.
  EXPECT_EQ(dialog->GetEditBox(0)->GetAllowedChars(), u"");
  // Neither case used exactly this set, so it must have been put back by Reset.
  EXPECT_EQ(dialog->GetEditBox(0)->GetForbiddenChars(), u"\b\t\n\r");
}

TEST_F(InputDialogTest, EnterAndTabMoveThroughTheFieldsPerMode) {
  struct Case {
    int mode;
    int field;       // active before the key
    uint32_t key;    // 13 Enter, 9 Tab
    int after;       // active after it, -1 none
    bool accepted;   // the OK message was sent
  };
  // Enter goes to the next field and in the last one accepts. Tab moves on in the same way but
  // stops at the last field and sends nothing. In mode 2, for example, Enter in field 1 activates
  // field 2, and Enter there sends OK and leaves no field active.
  const Case cases[] = {
      {0, 0, 13, -1, true}, {0, 0, 9, 0, false},
      {1, 0, 13, 1, false}, {1, 1, 13, -1, true}, {1, 0, 9, 1, false}, {1, 1, 9, 1, false},
      {2, 0, 13, 1, false}, {2, 1, 13, 2, false}, {2, 2, 13, -1, true},
      {2, 0, 9, 1, false},  {2, 1, 9, 2, false},  {2, 2, 9, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " field " << c.field << " key "
                                    << c.key);
    target->received.clear();
    ShowMode(c.mode);
    // Activated explicitly, because each case starts from its own field and not from the one Show
    // picks.
    dialog->GetEditBox(c.field)->SetActivated(true, nullptr, true, true);
    Event(Key(256, c.key));
    EXPECT_EQ(ActiveField(), c.after);
    EXPECT_EQ(!target->received.empty(), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(target->received[0].id, kOk);
      EXPECT_EQ(target->received[0].text1, u"one");
      // The message has room for two texts. In mode 0 the second is empty; in mode 2 the third
      // field's text isn't part of it.
      EXPECT_EQ(target->received[0].text2, c.mode >= 1 ? u"two" : u"");
      EXPECT_FALSE(dialog->IsOpen());
    }
    dialog->Reset();
  }
}

TEST_F(InputDialogTest, TheSecondButtonSendsBothMessagesAndRefillsTheFields) {
  ShowMode(1, kSecond);
  EXPECT_TRUE(dialog->GetSecondButton()->bVisible);
  // Both texts differ from the initial "one" and "two", so the refilling can be seen.
  dialog->GetEditBox(0)->SetText(u"typed");
  dialog->GetEditBox(1)->SetText(u"two!");
  dialog->GetEditBox(1)->SetActivated(true, nullptr, true, true);
  // Enter in the last field acts as the second button.
  Event(Key(256, 13));
  // OK goes out first, then the second button's id, both with the typed texts. The fields
  // therefore may not be refilled until both are sent.
  EXPECT_EQ(target->received, (std::vector<Received>{{kOk, u"typed", u"two!"},
                                                      {kSecond, u"typed", u"two!"}}));
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_EQ(dialog->GetFieldText(0), u"one");
  EXPECT_EQ(dialog->GetFieldText(1), u"two");
  EXPECT_EQ(ActiveField(), 0);

  // The button itself: its click posts -120.
  target->received.clear();
  // The button's rectangle comes from the layout, so it is brought up to date before the click
  // point is taken from it.
  dialog->Update();
  const RRectF r = dialog->GetSecondButton()->GetScreenRect(true, false);
  Press((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Release((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  // The click is posted and handled at delivery, not during the release.
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(target->received.size(), 2u);
  EXPECT_EQ(target->received[1].id, kSecond);
}

TEST_F(InputDialogTest, AFalseAnswerOrADeadTargetKeepsTheDialogOpen) {
  ShowMode(0);
  target->answer = false;
  dialog->OnCommand(RGUIInputDialog::kOkId, nullptr, nullptr, nullptr);
  EXPECT_TRUE(dialog->IsOpen());
  // A refused OK leaves the text as it was, unlike the second button, which puts the initial texts
  // back.
  EXPECT_EQ(dialog->GetFieldText(0), u"one");
  // Escape sends the cancel message; false keeps it open too.
  RInputEvent escape;
  escape.uMessage = 9999;
  Event(escape);
  EXPECT_EQ(target->received.back().id, kCancel);
  EXPECT_TRUE(dialog->IsOpen());
  target->answer = true;
  Event(escape);
  EXPECT_FALSE(dialog->IsOpen());

  // A target that died answers nothing: the dialog stays.
  ShowMode(0);
  target->DeleteLater();
  DeleteQueuedControls();
  // The pointer would dangle from here on. The next target message has nobody to answer it, which
  // counts as a refusal for OK.
  target = nullptr;
  dialog->OnCommand(RGUIInputDialog::kOkId, nullptr, nullptr, nullptr);
  EXPECT_TRUE(dialog->IsOpen());
  // Without an OK command the dialog simply closes.
  dialog->Show(0, u"T", 0, 0, nullptr, u"OK", u"Cancel");
  dialog->OnCommand(RGUIInputDialog::kOkId, nullptr, nullptr, nullptr);
  EXPECT_FALSE(dialog->IsOpen());
}

// A target that died cannot keep the dialog open: Cancel and Escape close
// it, and the pointer reaches what lies below again.
TEST_F(InputDialogTest, CancelAndEscapeCloseTheDialogOfADeadTarget) {
  const bool byButton[] = {true, false};
  for (const bool button : byButton) {
    SCOPED_TRACE(button ? "the cancel button" : "Escape");
    // The first round deleted its target, so the second needs a new one before it can show the
    // dialog.
    if (target == nullptr) {
      target = new Target();
      root->AddChild(target);
    }
    ShowMode(0);
    dialog->Update();
    target->DeleteLater();
    // DeleteLater just queues the target; this call makes it really gone while the dialog still
    // refers to it.
    DeleteQueuedControls();
    target = nullptr;
    if (button) {
      const RRectF r = dialog->GetCancelButton()->GetScreenRect(true, false);
      Press((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      Release((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      RInput::DeliverQueuedMessages();
    } else {
      RInputEvent escape;
      escape.uMessage = 9999;
      Event(escape);
    }
    EXPECT_FALSE(dialog->IsOpen());
    results.clear();
    Press(5, 5);
    // An open dialog takes a press even outside its box. The single false shows that the closed
    // one lets it through.
    EXPECT_EQ(results, std::vector<bool>{false});
  }
}

TEST_F(InputDialogTest, ALabelWithAColonStandsAboveOtherLabelsBecomeHints) {
  dialog->SetupField(0, u"Name:", u"", u"", u"", false, kBlack);
  dialog->SetupField(1, u"Name", u"", u"", u"", false, kBlack);
  dialog->Show(1, u"Title", kOk, kCancel, target, u"OK", u"Cancel");
  Frame();
  EXPECT_EQ(std::u16string(dialog->GetLabel(0)->GetText()), u"Name:");
  // With the colon the text goes to the label and the hint stays empty. Without it the text moves
  // into the field as a hint, and the label is emptied and hidden.
  EXPECT_EQ(dialog->GetEditBox(0)->Hint().GetText(), u"");
  EXPECT_TRUE(dialog->GetLabel(0)->bVisible);
  EXPECT_FALSE(dialog->GetLabel(1)->HasText());
  EXPECT_EQ(dialog->GetEditBox(1)->Hint().GetText(), u"Name");
  EXPECT_FALSE(dialog->GetLabel(1)->bVisible);
  // One label row less: 280 - 22.
  EXPECT_FLOAT_EQ(dialog->iHeight, 258);
}

TEST_F(InputDialogTest, RoomyFlatAndCompactSizes) {
  struct Case {
    int mode;
    float screenW, screenH;
    int labels;  // fields with a label row
    float w, h;
    bool roomy, compact;
  };
  // Worked through: mode 2 with one label is 360 - 2 * 22 = 316. At 300 high the same mode with
  // three labels would need 360, so it is compact at 210. In mode 1 at 200 high the flat 210 is
  // too much, and the dialog is compact at 135 although 210 - 30 = 180 would be below 200.
  const Case cases[] = {
      // Roomy: 240 / 280 / 360, 22 less per field without a label.
      {0, 800, 600, 1, 350, 240, true, false},
      {1, 800, 600, 2, 350, 280, true, false},
      {2, 800, 600, 3, 350, 360, true, false},
      {2, 800, 600, 1, 350, 316, true, false},
      {0, 800, 600, 0, 350, 218, true, false},
      // A narrow screen: 20 less than its width.
      {0, 300, 600, 1, 280, 240, true, false},
      // Flat (lower than 240, 280 in mode 1): 120 / 210 / 340, less 30.
      {0, 800, 200, 1, 450, 90, false, false},
      {1, 800, 250, 2, 450, 180, false, false},
      // Compact: the roomy or flat height does not fit.
      {2, 800, 300, 3, 350, 210, true, true},
      {2, 800, 230, 3, 450, 180, false, true},
      {1, 800, 200, 2, 450, 135, false, true},
      // Lower than the compact height: the screen's height and 350 wide.
      {0, 800, 100, 1, 350, 100, false, true},
      {2, 800, 150, 3, 350, 150, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " screen " << c.screenW << " x "
                                    << c.screenH << " labels " << c.labels);
    // The height stands before the width in this rectangle: a screen of 800 by 600 is {0, 0, 600,
    // 800}.
    SetScreenRect({0, 0, c.screenH, c.screenW});
    // Called for its effect, as the result is dropped. It follows each screen change in these
    // tests and comes before the dialog is shown.
    GetSavedScreenRect(true);
    for (int i = 0; i <= c.mode; ++i) {
      // The first fields get a label with a colon, which takes up a row; the others get an empty
      // one and none.
      dialog->SetupField(i, i < c.labels ? u"Label:" : u"", u"", u"", u"", false, kBlack);
    }
    dialog->Show(c.mode, u"Title", kOk, kCancel, target, u"OK", u"Cancel");
    Frame();
    EXPECT_FLOAT_EQ(dialog->iWidth, c.w);
    EXPECT_FLOAT_EQ(dialog->iHeight, c.h);
    EXPECT_EQ(dialog->IsRoomy(), c.roomy);
    EXPECT_EQ(dialog->IsCompact(), c.compact);
    // Centred on the screen.
    EXPECT_FLOAT_EQ(dialog->iRelativeX, (c.screenW - c.w) / 2);
    EXPECT_FLOAT_EQ(dialog->iRelativeY, (c.screenH - c.h) / 2);
    // Compact: no title, no labels.
    EXPECT_EQ(dialog->GetTitle()->bVisible, !c.compact);
    EXPECT_EQ(dialog->GetLabel(0)->bVisible, !c.compact && c.labels > 0);
    // Closes the dialog, so the next screen size meets a fresh Show.
    dialog->Reset();
  }
}

TEST_F(InputDialogTest, TheButtonsStandInARowWhenRoomyAndInAColumnOtherwise) {
  ShowMode(0);
  RGUIButton* cancel = dialog->GetCancelButton();
  RGUIButton* ok = dialog->GetOkButton();
  EXPECT_FALSE(dialog->GetSecondButton()->bVisible);
  // Row: (350 - 30) / 2 wide, 45 high, 55 above the bottom.
  EXPECT_FLOAT_EQ(cancel->iRelativeX, 10);
  EXPECT_FLOAT_EQ(cancel->iWidth, 160);
  EXPECT_FLOAT_EQ(ok->iRelativeX, 180);
  EXPECT_FLOAT_EQ(ok->iRelativeY, 240 - 55);
  EXPECT_FLOAT_EQ(ok->iHeight, 45);
  EXPECT_EQ(dialog->GetPanelShape().type, RGUIShape::kRoundRect);
  dialog->Reset();

  // A column at the right of a flat dialog (450 x 90), inside it.
  SetScreenRect({0, 0, 200, 800});
  GetSavedScreenRect(true);
  ShowMode(0);
  // 350 + 94 = 444 leaves 6 to the right edge. The height of 90 is split into two halves of 45:
  // Cancel stands at the top of its half, and OK at the bottom of the other, from 50 to 90. That
  // leaves a gap of 10.
  EXPECT_FLOAT_EQ(cancel->iRelativeX, 350);
  EXPECT_FLOAT_EQ(cancel->iWidth, 94);
  EXPECT_FLOAT_EQ(cancel->iHeight, 40);
  EXPECT_FLOAT_EQ(cancel->iRelativeY, 0);
  EXPECT_FLOAT_EQ(ok->iRelativeY, 45 + 5);
  EXPECT_FLOAT_EQ(ok->iRelativeY + ok->iHeight, 90);
  EXPECT_EQ(dialog->GetPanelShape().type, RGUIShape::kRect);
  dialog->Reset();

  // Three in a compact column (450 x 135): the middle one centred, all
  // inside.
  ShowMode(1, kSecond);
  RGUIButton* second = dialog->GetSecondButton();
  ASSERT_TRUE(dialog->IsCompact());
  ASSERT_FLOAT_EQ(dialog->iHeight, 135);
  // Three buttons and two gaps of 10 fill the column: (135 - 20) / 3, about 38.3 each.
  EXPECT_FLOAT_EQ(second->iHeight, 115.0f / 3);
  EXPECT_FLOAT_EQ(second->iRelativeY + second->iHeight / 2, 67.5f);
  EXPECT_GE(cancel->iRelativeY, 0);
  // Thirds can't be held exactly in a float, so the lower edge gets a small allowance.
  EXPECT_LE(ok->iRelativeY + ok->iHeight, 135.0001f);
}

TEST_F(InputDialogTest, ChildrenAddedByTheCallerStandBelowTheFields) {
  auto* browse = new RGUIButton(9, target, nullptr, true);
  browse->SetSize(100, 40);
  // Added before the dialog is shown, so the layout of Show and the first frame already counts
  // them.
  dialog->AddChild(browse);
  auto* note = new RGUIStaticText(true);
  note->SetSize(100, 40);
  dialog->AddChild(note);
  ShowMode(0);
  // 240 + 40 + 10 + 40; the first below the field (top 6 + 45 + 30 + 6,
  // label 25, field 45 + 6) with a gap of 10.
  EXPECT_FLOAT_EQ(dialog->iHeight, 330);
  EXPECT_FLOAT_EQ(browse->iRelativeX, 6);
  // The width is stretched to the dialog less 6 on either side, while the height of 40 is kept.
  EXPECT_FLOAT_EQ(browse->iWidth, 350 - 12);
  // The fields end at 6 + 45 + 30 + 6 + 25 + 45 + 6 = 163.
  EXPECT_FLOAT_EQ(browse->iRelativeY, 163 + 10);
  EXPECT_FLOAT_EQ(note->iRelativeY, 173 + 40 + 10);
  EXPECT_TRUE(note->bVisible);
  dialog->Reset();

  // Flat: static texts are left out.
  SetScreenRect({0, 0, 200, 800});
  GetSavedScreenRect(true);
  ShowMode(0);
  EXPECT_FALSE(note->bVisible);
  EXPECT_TRUE(browse->bVisible);
  // The hidden text takes no room, and the flat layout adds the button's 40 without the gap of 10.
  EXPECT_FLOAT_EQ(dialog->iHeight, 90 + 40);
}

TEST_F(InputDialogTest, TheDialogIsModalForThePointerButNotForKeys) {
  ShowMode(0);
  results.clear();
  // With a dialog of 350 by 240 centred on 800 by 600, the point (5, 5) lies well outside the box.
  Press(5, 5);
  Release(5, 5);
  Event(Key(257, 65));
  // Press and release are taken, so nothing behind the dialog can be clicked; the key event is
  // passed on.
  EXPECT_EQ(results, (std::vector<bool>{true, true, false}));
}

TEST_F(InputDialogTest, AfterClosingAndFadingTheDialogDeletesItself) {
  // The dialog counts as open from its construction, before Show is called.
  EXPECT_TRUE(IsAnyInputDialogOpen());
  ShowMode(0);
  // Without a fade the dialog is invisible as soon as it closes, and one draw is enough to end its
  // life.
  dialog->SetFade(false);
  dialog->Reset();
  EXPECT_FALSE(dialog->IsShown());
  // A frame delivers what the closing posted before it draws.
  RInput::DeliverQueuedMessages();
  RRectF screen = ::GetScreenRect();
  // Drawing the closed dialog queues its deletion, and the call after it carries that out.
  dialog->Draw(screen, 1.0f);
  DeleteQueuedControls();
  EXPECT_FALSE(IsControlAlive(dialog));
  EXPECT_FALSE(IsAnyInputDialogOpen());
}

TEST_F(InputDialogTest, RichTextModeSendsTheTextAndItsFormat) {
  // In this mode data2 points to a text format, so the plain Target, which reads it as text, can't
  // be used. The format is copied during the call, so the check doesn't depend on how long the
  // dialog keeps it.
  struct FormatTarget : TestControl {
    bool OnCommand(int id, RGUIControl*, void* data1, void* data2) override {
      ids.push_back(id);
      text = static_cast<const char16_t*>(data1);
      format = *static_cast<const RSpriteTextFormat*>(data2);
      return true;
    }
    std::vector<int> ids;
    std::u16string text;
    RSpriteTextFormat format;
  };
  auto* formatTarget = new FormatTarget();
  root->AddChild(formatTarget);
  const RColorRGBA red(200, 0, 0, 255);
  dialog->ShowWithTextFormat(u"Title", u"Rich", nullptr, 0, 24, red, RColorRGBA(255, 255, 255, 255),
                             RColorRGBA(230, 230, 230, 255), kOk, kCancel, formatTarget, u"OK",
                             u"Cancel", u"", u"", 0, u"", false, nullptr, nullptr, nullptr);
  Frame();
  EXPECT_EQ(dialog->GetMode(), 3);
  EXPECT_TRUE(dialog->GetRichTextEditor()->bVisible);
  EXPECT_FALSE(dialog->GetEditBox(0)->bVisible);
  // Enter belongs to the editor in this mode.
  dialog->OnCommand(RGUIInputDialog::kEnterIds[0], nullptr, nullptr, nullptr);
  EXPECT_TRUE(formatTarget->ids.empty());
  dialog->OnCommand(RGUIInputDialog::kOkId, nullptr, nullptr, nullptr);
  EXPECT_EQ(formatTarget->ids, std::vector<int>{kOk});
  EXPECT_EQ(formatTarget->text, u"Rich");
  // The editor can still be read after closing, so its format serves as the expected value.
  EXPECT_TRUE(formatTarget->format.Equals(dialog->GetRichTextEditor()->GetTextFormat()));
  // The colour given to ShowWithTextFormat reached the text itself, down to its first character.
  EXPECT_EQ(dialog->GetRichTextEditor()->GetTextColorAt(0), red);
  EXPECT_FALSE(dialog->IsOpen());
}

TEST_F(InputDialogTest, TheFactoryMakesAndClonesTheDialog) {
  RGUIControl* made = CreateControlByType(38, true);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsInputDialog());
  // A new dialog stays hidden until Show is called.
  EXPECT_FALSE(made->bVisible);
  RGUIControl* copy = CloneControl(made, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsInputDialog());
  // The copy is a control of its own and neither was given to a parent, so the test deletes both.
  delete copy;
  delete made;
}

}  // namespace
