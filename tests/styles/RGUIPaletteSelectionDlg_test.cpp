// The palette selection dialog on the top layer, driven as a user drives
// it: opened against an anchor, settled over frames, tapped and pressed
// through the input ring; its list built from the built-in palettes and a
// user palette list written into the test run's HOME.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RPointerState.h"
#include "render/RAnimation.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RColorSchemaList.h"
#include "styles/RGUIPaletteButton.h"
#include "styles/RGUIColorPicker.h"
#include "gui/core/RGUIButton.h"
#include "text/RGUIEditTextSingleline.h"
#include "styles/RGUIPaletteSelectionDlg.h"
#include "styles/RStylesSetup.h"
#include "support/TestEnv.h"

namespace {

std::string U8(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

std::string Text(const RColorRGBA& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a);
}

std::string SchemaFolder() { return U8(RFile::GetAppDataFolder()) + "/Schema"; }

struct Group {
  const char* back;
  const char* frame;
};

// A user list of named palettes, each with its groups.
void WriteUserList(const std::vector<std::pair<std::string, std::vector<Group>>>& palettes) {
  std::string text = "<Schema>";
  for (const auto& [name, groups] : palettes) {
    text += "<Palette name=\"" + name + "\">";
    for (const Group& g : groups) {
      text += std::string("<ColorGroup cColorBackground=\"") + g.back + "\" cColorFrame=\"" +
              g.frame + "\" cColorText=\"0,0,0,254\" cColorTitle=\"0,0,0,254\"/>";
    }
    text += "</Palette>";
  }
  text += "</Schema>";
  std::filesystem::create_directories(SchemaFolder());
  ASSERT_TRUE(TestEnv::WriteBytes(SchemaFolder() + "/UserColorSchemaList.xml", text));
  ForgetColorSchemaLists();
}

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

// The dialog with the ids that reached it.
class Dialog : public RGUIPaletteSelectionDlg {
 public:
  Dialog() : RGUIPaletteSelectionDlg(true) {}
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override {
    ids.push_back(id);
    return RGUIPaletteSelectionDlg::OnCommand(id, sender, data1, data2);
  }
  std::vector<int> ids;
};

class PaletteDialogTest : public GuiTest {
 protected:
  static void SetUpTestSuite() {
    if (RAnimation::FindAnimation(u"GUI/Buttons/Flat") == nullptr)
      RAnimation::EnumerateAnimations(u"");
  }
  void SetUp() override {
    GuiTest::SetUp();
    RegisterGuiCoreControlTypes();
    InstallStyles();
    SetScreenRect({0, 0, 600, 800});
    SetActiveTouchCount(1);
    SetLastPointerPosition(0, 0);
    ASSERT_TRUE(InstallColorSchemaList());
    WriteUserList({{"Mine", {{"255,0,0,254", "0,0,0,254"}}},
                   {"Yours", {{"0,255,0,254", "0,0,0,254"}, {"0,0,255,254", "0,0,0,254"}}},
                   {"Ours", {{"255,255,255,254", "128,128,128,254"}}}});
    // The anchor: a bar of the screen's width, 200 high, at the bottom.
    screen = new TestControl();
    screen->SetSize(800, 600);
    anchor = new TestControl();
    anchor->SetPosition(0, 400);
    anchor->SetSize(800, 200);
    screen->AddChild(anchor);
    receiver = new Receiver();
    dialog = new Dialog();
    app.onEvent = [this](const RInputEvent& event) {
      std::vector<RGUIControl*> order = GetTopLayerOrder();
      for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (IsControlAlive(*it) && (*it)->HandleInput(GetScreenRect(), 1.0f, &event, true))
          return;
      }
    };
  }
  void TearDown() override {
    app.onEvent = nullptr;
    dialog->DeleteLater();
    screen->DeleteLater();
    receiver->DeleteLater();
    ProcessTopLayerQueue();
    std::filesystem::remove(SchemaFolder() + "/UserColorSchemaList.xml");
    ForgetColorSchemaLists();
    GuiTest::TearDown();
  }

  void Open(int32_t title = 0) {
    dialog->Open(anchor, nullptr, 61, 62, 63, 64, receiver, title, u"Palettes");
    Frames(60);
  }

  // Frames as the frame tick runs them: top layer, posts, update and tick
  // of the top layer, deletions.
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
  // The centre of a control (a child of the dialog or one of its buttons)
  // on the screen.
  RPointF Centre(RGUIControl* control) const {
    const RRectF d = dialog->GetTargetRect();
    return {d.left + control->iRelativeX + control->iWidth / 2,
            d.top + control->iRelativeY + control->iHeight / 2};
  }

  TestControl* screen = nullptr;
  TestControl* anchor = nullptr;
  Receiver* receiver = nullptr;
  Dialog* dialog = nullptr;
};

TEST_F(PaletteDialogTest, AClosedDialogIsHiddenAndEmpty) {
  EXPECT_EQ(dialog->ctControlType, 86);
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_FALSE(dialog->bVisible);
  EXPECT_EQ(dialog->GetChildCount(), 0);
  ASSERT_NE(dialog->GetConfirmButton(), nullptr);
  EXPECT_EQ(dialog->GetConfirmButton()->iCommandId, 1000);
  EXPECT_EQ(dialog->GetCloseButton()->iCommandId, 1001);
  EXPECT_EQ(dialog->GetTitleButton()->iCommandId, 1003);
  // The buttons belong to the dialog but are not its children.
  EXPECT_EQ(dialog->GetConfirmButton()->parent, dialog);
  std::unique_ptr<RGUIControl> made(CreateControlByType(86, true));
  EXPECT_NE(dynamic_cast<RGUIPaletteSelectionDlg*>(made.get()), nullptr);
}

TEST_F(PaletteDialogTest, TheListHoldsNewPaletteTheUserPalettesThenTheBuiltInOnes) {
  Open();
  ASSERT_TRUE(dialog->IsOpen());
  EXPECT_TRUE(IsInTopLayer(dialog));
  ASSERT_EQ(dialog->GetChildCount(), 22);
  auto* add = dynamic_cast<RGUIButton*>(dialog->GetChild(0));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->iCommandId, 1004);
  EXPECT_EQ(std::u16string(add->GetText()), u"New Palette");

  std::vector<std::u16string> builtIn;
  ASSERT_TRUE(ReadColorPaletteNames(builtIn, false));
  ASSERT_EQ(builtIn.size(), 18u);
  const std::u16string user[] = {u"Mine", u"Yours", u"Ours"};
  for (int i = 1; i < 22; ++i) {
    SCOPED_TRACE(i);
    auto* item = dynamic_cast<RGUIContentButton*>(dialog->GetChild(i));
    ASSERT_NE(item, nullptr);
    const bool isUser = i <= 3;
    EXPECT_EQ(item->iCommandId, isUser ? 50000 + i - 1 : 7000 + i - 4);
    EXPECT_EQ(item->txtHeader->GetText(), isUser ? user[i - 1] : builtIn[i - 4]);
    if (isUser) {
      ASSERT_NE(item->GetEditButton(), nullptr);
      EXPECT_EQ(item->GetEditButton()->iCommandId, 100001);
    } else {
      EXPECT_EQ(item->GetEditButton(), nullptr);
    }
    auto* swatches = dynamic_cast<RGUIPaletteButton*>(item->GetContent());
    ASSERT_NE(swatches, nullptr);
    EXPECT_EQ(swatches->GetMargin(), 2);
  }
  auto* yours = static_cast<RGUIContentButton*>(dialog->GetChild(2));
  EXPECT_EQ(static_cast<RGUIPaletteButton*>(yours->GetContent())->GetColorCount(), 2);
}

TEST_F(PaletteDialogTest, ASwatchTakesTheColourNearerTheMiddleBrightness) {
  struct Case {
    const char* name;
    Group group;
    const char* swatch;
  };
  const Case cases[] = {
      {"white fill, grey frame", {"255,255,255,254", "128,128,128,254"}, "128,128,128,254"},
      {"grey fill, black frame", {"128,128,128,254", "0,0,0,254"}, "128,128,128,254"},
      {"equally near: the frame", {"130,130,134,254", "126,126,122,254"}, "126,126,122,254"},
      {"dark fill, light frame", {"100,100,100,254", "250,250,250,254"}, "100,100,100,254"},
  };
  std::vector<Group> groups;
  for (const Case& c : cases) groups.push_back(c.group);
  WriteUserList({{"Greys", groups}});
  Open();
  auto* item = dynamic_cast<RGUIContentButton*>(dialog->GetChild(1));
  ASSERT_NE(item, nullptr);
  auto* swatches = static_cast<RGUIPaletteButton*>(item->GetContent());
  ASSERT_EQ(swatches->GetColorCount(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(Text(swatches->GetColorAt(i)), cases[i].swatch);
  }
}

TEST_F(PaletteDialogTest, TheDialogSlidesOutOfTheAnchorAsHighAsTheAnchorAllows) {
  struct Case {
    float anchorTop, anchorHeight;
    float height;
  };
  // 0.6 x the anchor's height, within 80..100.
  const Case cases[] = {{400, 200, 100}, {550, 50, 80}, {450, 150, 90}, {0, 20, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchorHeight);
    anchor->SetPosition(100, c.anchorTop);
    anchor->SetSize(300, c.anchorHeight);
    dialog->Open(anchor, nullptr, 0, 0, 0, 0, receiver, 0, u"");
    // It starts 0 high at the anchor's bottom-left corner.
    EXPECT_FLOAT_EQ(dialog->iRelativeX, 100);
    EXPECT_FLOAT_EQ(dialog->iRelativeY, c.anchorTop + c.anchorHeight);
    EXPECT_FLOAT_EQ(dialog->iHeight, 0);
    const RRectF placement = dialog->GetPlacementRect();
    EXPECT_FLOAT_EQ(placement.top, c.anchorTop);
    EXPECT_FLOAT_EQ(placement.left, 100);
    Frames(90);
    // As wide as the anchor's parent, its bottom the anchor's bottom unless
    // that would leave the screen.
    EXPECT_FLOAT_EQ(dialog->iHeight, c.height);
    EXPECT_FLOAT_EQ(dialog->iWidth, 800);
    EXPECT_FLOAT_EQ(dialog->iRelativeX, 0);
    const float bottom = std::max(c.anchorTop + c.anchorHeight, c.height);
    EXPECT_FLOAT_EQ(dialog->iRelativeY + dialog->iHeight, bottom);
    dialog->Close();
    Frames(2);
  }
}

// Without an anchor the screen stands in for it: the dialog lies along the
// screen's bottom, as high as the most an anchor gives.
TEST_F(PaletteDialogTest, WithoutAnAnchorTheDialogLiesAlongTheScreensBottom) {
  dialog->Open(nullptr, nullptr, 0, 0, 0, 0, receiver, 0, u"");
  Frames(90);
  EXPECT_FLOAT_EQ(dialog->iWidth, 800);
  EXPECT_FLOAT_EQ(dialog->iHeight, 100);
  EXPECT_FLOAT_EQ(dialog->iRelativeX, 0);
  EXPECT_FLOAT_EQ(dialog->iRelativeY, 500);
  EXPECT_EQ(dialog->GetChildCount(), 22);
}

TEST_F(PaletteDialogTest, ItsButtonsAndPressesJustOutsidePostTheirCommands) {
  struct Case {
    const char* name;
    RGUIControl* (*where)(RGUIPaletteSelectionDlg&);
    float dy;  // added to the centre
    std::vector<int> ids;
  };
  const Case cases[] = {
      {"confirm", [](RGUIPaletteSelectionDlg& d) -> RGUIControl* { return d.GetConfirmButton(); },
       0, {62}},
      {"close", [](RGUIPaletteSelectionDlg& d) -> RGUIControl* { return d.GetCloseButton(); }, 0,
       {63}},
      {"title", [](RGUIPaletteSelectionDlg& d) -> RGUIControl* { return d.GetTitleButton(); },
       0, {65}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(65);
    receiver->ids.clear();
    receiver->senders.clear();
    const RPointF at = Centre(c.where(*dialog));
    Tap(at.x, at.y + c.dy);
    EXPECT_EQ(receiver->ids, c.ids);
    ASSERT_EQ(receiver->senders.size(), c.ids.size());
    EXPECT_EQ(receiver->senders[0], dialog);
    dialog->Close();
    Frames(2);
  }

  // A press just above the dialog's top edge, between the buttons, is an
  // outside tap; one far from it is not seen at all.
  Open();
  ASSERT_FALSE(dialog->IsTitlePressed());
  receiver->ids.clear();
  const RRectF d = dialog->GetTargetRect();
  Tap(d.left + 200, d.top - 10);
  EXPECT_EQ(receiver->ids, std::vector<int>{64});
  receiver->ids.clear();
  Tap(d.left + 200, d.top - 200);
  EXPECT_TRUE(receiver->ids.empty());
  EXPECT_TRUE(dialog->IsOpen());
}

TEST_F(PaletteDialogTest, TheTitleHidesAboveTheTopAndComesBackWhenScrolledToTop) {
  Open(65);
  RGUIButton* title = dialog->GetTitleButton();
  EXPECT_FLOAT_EQ(title->iHeight, 35);
  EXPECT_FLOAT_EQ(title->iWidth, 150);
  EXPECT_FLOAT_EQ(title->iRelativeX, (800 - 150) / 2.0f);
  EXPECT_FLOAT_EQ(title->iRelativeY, -0.8f * 35);
  dialog->ScrollToTop();
  Frames(60);
  EXPECT_FLOAT_EQ(title->iRelativeY, 0);
  // Without a title command it stays.
  dialog->Close();
  Frames(2);
  Open(0);
  EXPECT_FLOAT_EQ(title->iRelativeY, 0);
}

TEST_F(PaletteDialogTest, EscapeClosesTheDialog) {
  Open();
  receiver->ids.clear();
  RInputEvent escape;
  escape.uMessage = 9999;
  ASSERT_TRUE(RInput::PushInputEvent(escape));
  RInput::DispatchPending(&app);
  Frames(5);
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_FALSE(dialog->bVisible);
  EXPECT_FALSE(IsInTopLayer(dialog));
  EXPECT_TRUE(receiver->ids.empty());
  // A closed dialog takes no commands.
  RInput::PostMessageFrom(dialog, 1000, dialog);
  Frames(2);
  EXPECT_TRUE(receiver->ids.empty());
}

TEST_F(PaletteDialogTest, TappingAPalettePostsTheChangeCommand) {
  Open();
  // Item 1 ("Mine") lies in the one row the low dialog shows.
  RGUIControl* item = dialog->GetChild(1);
  ASSERT_TRUE(dialog->iHeight < 150);
  EXPECT_FLOAT_EQ(item->iRelativeY, (dialog->iHeight - item->iHeight) / 2);
  receiver->ids.clear();
  const RPointF at = Centre(item);
  Tap(at.x, at.y);
  EXPECT_EQ(receiver->ids, std::vector<int>{61});

  // A palette index beyond the list, or a sender that is not a list item,
  // changes and posts nothing.
  receiver->ids.clear();
  RInput::PostMessageFrom(dialog, 7000 + 18, dialog->GetChild(4));
  RInput::PostMessageFrom(dialog, 50000 + 3, dialog->GetChild(1));
  RInput::PostMessageFrom(dialog, 7000, receiver);
  Frames(3);
  EXPECT_TRUE(receiver->ids.empty());
}

// "New Palette" keeps its accent colour through a tap and a new skin.
TEST_F(PaletteDialogTest, NewPaletteKeepsItsAccentColour) {
  Open();
  auto* add = static_cast<RGUIButton*>(dialog->GetChild(0));
  ASSERT_NE(add->pBackShape, nullptr);
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(U8(skin));
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    dialog->ApplySkin();
    const RPointF at = Centre(add);
    Tap(at.x, at.y);
    Frames(20);
    EXPECT_EQ(Text(add->pBackShape->cBackColor), Text(SkinAccentLight()));
  }
}

TEST_F(PaletteDialogTest, APaletteSavedInTheEditorRebuildsTheList) {
  Open();
  ASSERT_EQ(dialog->GetChildCount(), 22);
  // The palette editor saves through the list writer, then reports 1005.
  RXMLDocument document;
  ASSERT_TRUE(document.Parse(
      u"<Schema><Palette name=\"Mine\"><ColorGroup/></Palette>"
      u"<Palette name=\"New\"><ColorGroup/></Palette></Schema>"));
  ASSERT_TRUE(SaveUserColorSchemaList(document));
  RInput::PostMessageFrom(dialog, 1005, nullptr);
  Frames(3);
  ASSERT_EQ(dialog->GetChildCount(), 21);
  EXPECT_EQ(static_cast<RGUIContentButton*>(dialog->GetChild(2))->txtHeader->GetText(), u"New");
  EXPECT_EQ(static_cast<RGUIContentButton*>(dialog->GetChild(2))->iCommandId, 50001);

  // "New Palette" and an edit button open the palette editor, whose cancel
  // changes nothing.
  receiver->ids.clear();
  dialog->ids.clear();
  const RPointF add = Centre(dialog->GetChild(0));
  Tap(add.x, add.y);
  ASSERT_FALSE(dialog->ids.empty());
  EXPECT_EQ(dialog->ids[0], 1004);
  // The palette editor now holds the input; the user leaves it by Cancel.
  Frames(3);
  for (RGUIControl* c : GetTopLayerOrder())
    if (IsControlAlive(c, RGUIColorPicker::kType)) static_cast<RGUIColorPicker*>(c)->Close();
  Frames(3);
  dialog->ids.clear();
  auto* mine = static_cast<RGUIContentButton*>(dialog->GetChild(1));
  ASSERT_NE(mine->GetEditButton(), nullptr);
  const RPointF edit = Centre(mine);
  Tap(edit.x + mine->GetEditButton()->iRelativeX + mine->GetEditButton()->iWidth / 2 -
          mine->iWidth / 2,
      edit.y + mine->GetEditButton()->iRelativeY + mine->GetEditButton()->iHeight / 2 -
          mine->iHeight / 2);
  Frames(5);
  ASSERT_FALSE(dialog->ids.empty());
  EXPECT_EQ(dialog->ids[0], 100001);
  EXPECT_TRUE(receiver->ids.empty());
  EXPECT_EQ(dialog->GetChildCount(), 21);
  EXPECT_TRUE(dialog->IsOpen());
}

TEST_F(PaletteDialogTest, APaletteMadeAndSavedFromTheDialogJoinsItsList) {
  Open();
  ASSERT_EQ(dialog->GetChildCount(), 22);
  // "New Palette", one colour added, OK: all by taps, through the frames.
  const RPointF add = Centre(dialog->GetChild(0));
  Tap(add.x, add.y);
  Frames(5);
  RGUIColorPicker* editor = nullptr;
  for (RGUIControl* c : GetTopLayerOrder())
    if (IsControlAlive(c, RGUIColorPicker::kType)) editor = static_cast<RGUIColorPicker*>(c);
  ASSERT_NE(editor, nullptr);
  Frames(30);
  // No palette of the user's is called "My Palette" yet.
  const std::u16string name = editor->GetTitleField()->GetText();
  EXPECT_EQ(name, u"My Palette");
  auto tapButton = [&](RGUIButton* button) {
    ASSERT_NE(button, nullptr);
    const RRectF r = button->GetScreenRect(true, false);
    Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  tapButton(editor->GetAddColorButton());
  ASSERT_EQ(editor->GetPaletteItemCount(), 1);
  dialog->ids.clear();
  tapButton(editor->GetOkButton());
  Frames(40);
  // The editor reported the save; the dialog built its list again from the
  // file, the new palette after the user's three, and is still open.
  ASSERT_FALSE(dialog->ids.empty());
  EXPECT_EQ(dialog->ids[0], RGUIPaletteSelectionDlg::kEditorChangedId);
  EXPECT_FALSE(editor->IsShown());
  ASSERT_EQ(dialog->GetChildCount(), 23);
  EXPECT_EQ(static_cast<RGUIContentButton*>(dialog->GetChild(4))->txtHeader->GetText(), name);
  EXPECT_TRUE(dialog->IsOpen());
  const std::string file = TestEnv::ReadBytes(SchemaFolder() + "/UserColorSchemaList.xml");
  EXPECT_NE(file.find("name=\"My Palette\""), std::string::npos);
}

}  // namespace
