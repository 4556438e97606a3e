// Pop-ups that answer and close themselves, driven through whole frames
// as the shell runs them: the deletion step, the top-layer queue, the
// input ring and the posted messages, the layout and tick, then a drawing
// of the top layer (where a closed pop-up queues itself for deletion).
// The answer must reach its receiver, with its sender still alive during
// the call, however the frames fall. Fades are off, so that a pop-up
// closed in a frame is gone from the screen at that frame's drawing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RGUIShape.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIFilePicker.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RGUIItemSelectDialog.h"
#include "gui/widgets/RGUILangSelectionDlg.h"
#include "gui/content/RGUIListView.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RTextSetup.h"

namespace {

struct Answer {
  int id = 0;
  bool senderAlive = false;
  bool checkBox = false;
  std::u16string text;
};

// Records every answer, whether its sender was alive during the call and
// what the shared alert's check box said then.
class AnswerReceiver : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl* sender, void* data1, void*) override {
    Answer a;
    a.id = id;
    a.senderAlive = sender != nullptr && IsControlAlive(sender);
    a.checkBox = GetAlertCheckBoxState();
    if (id == kPathId && data1) a.text = static_cast<const char16_t*>(data1);
    answers.push_back(a);
    return true;
  }
  static constexpr int kPathId = 31;
  std::vector<Answer> answers;
};

class DialogAnswersTest : public SheetHarness {
 protected:
  DialogAnswersTest() {
    // The frames below run the ticks and the posts themselves.
    drawAdvancesFrames = false;
    sheetHasTopLayer = true;
  }

  void SetUp() override {
    SheetHarness::SetUp();
    InstallGuiContent();
    InstallTextEditing();
    ReRegisterSharedControls();
    ASSERT_TRUE(RLang::GetInstance().LoadLanguage(u"en"));
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/CheckBoxes/Default", u"GUI/ScrollBars/Mobile",
                                            u"GUI/ScrollBars/Default", u"GUI/ListViews/White",
                                            u"Icons/Lang/black", u"Icons/Lang/white"}));
    NewRoot();
    receiver = new AnswerReceiver();
    root->AddChild(receiver);
    // As the application view: the top layer from the front, then the root.
    app.onEvent = [this](const RInputEvent& event) {
      const std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        if (!IsControlAlive(*it) || !(*it)->bVisible) continue;
        if ((*it)->HandleInput(Sheet(), 1.0f, &event, true)) return;
      }
      root->HandleInput(Sheet(), 1.0f, &event, true);
    };
  }

  void TearDown() override {
    app.onEvent = nullptr;
    CloseSharedAlert();
    RLang::GetInstance().LoadLanguage(u"en");
    SheetHarness::TearDown();
  }

  // One frame of the shell: deletion step, top-layer queue, dispatch of
  // the ring and the posts, layout and ticks, drawing.
  void Frame() {
    DeleteQueuedControls();
    ProcessTopLayerQueue();
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
    RInput::DispatchPending(&app);
    for (RGUIControl* top : GetTopLayerOrder()) {
      if (!IsControlAlive(top)) continue;
      top->SetFade(false);
      top->Update();
      if (top->bVisible) top->Tick();
    }
    DrawSheet();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  void Push(uint32_t message, RPointF p) {
    RInputEvent event;
    event.uMessage = message;
    event.fX = event.fRawX = p.x;
    event.fY = event.fRawY = p.y;
    event.bHasPosition = true;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
  }
  // A press and its release, each in a frame of its own.
  void Click(RPointF p) {
    Push(513, p);
    Frame();
    Push(514, p);
    Frame();
  }
  void ClickControl(RGUIControl* control) {
    const RRectF r = control->GetScreenRect(true, false);
    Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }

  AnswerReceiver* receiver = nullptr;
};

TEST_F(DialogAnswersTest, EachAnswerReachesItsReceiverWithItsSenderAlive) {
  const std::string folder = TestEnv::MakeTempDir("Picks");
  TestEnv::WriteBytes(folder + "/Plan.pdf", "x");
  struct Case {
    const char* name;
    // Opens the pop-up and answers it as a user does; returns the pop-up.
    std::function<RGUIControl*()> run;
    int id;
  };
  const Case cases[] = {
      {"alert, its second button",
       [this]() -> RGUIControl* {
         ShowAlertTwoButtons(u"Keep the changes?", u"Keep", 11, u"Discard", 12, receiver, u"",
                             RColorRGBA(255, 255, 255, 255));
         Frames(3);
         RGUIAlert* alert = GetSharedAlert();
         ClickControl(alert->pSecondButton);
         return alert;
       },
       12},
      {"input dialog, OK",
       [this]() -> RGUIControl* {
         auto* dialog = new RGUIInputDialog(true);
         dialog->SetupField(0, u"Name:", u"Garden", u"", u"", false, RColorRGBA(0, 0, 0, 255));
         dialog->Show(0, u"New map", 21, 22, receiver, u"OK", u"Cancel");
         Frames(3);
         ClickControl(dialog->GetOkButton());
         return dialog;
       },
       21},
      {"item-select dialog, a shape",
       [this]() -> RGUIControl* {
         auto* dialog = new RGUIItemSelectDialog(true);
         AddToTopLayer(dialog);
         dialog->ClearItems();
         RGUIShape shape;
         shape.SetType(RGUIShape::kRect);
         dialog->AddShapeItem(shape, u"", -1, 0, false);
         dialog->AddShapeItem(shape, u"", -1, 0, false);
         dialog->Open(2, false, 41, 42, receiver, false);
         Frames(3);
         ClickControl(dialog->GetShapePanel()->GetChild(1));
         return dialog;
       },
       41},
      {"context menu, an item",
       [this]() -> RGUIControl* {
         auto* menu = new RGUIContextMenu(true);
         menu->AddItem(u"", u"Rename", 51, receiver, true);
         menu->AddItem(u"", u"Delete", 52, receiver, true);
         SetLastPointerPosition(300, 300);
         menu->ShowEx(receiver, true, 53, 0, receiver, nullptr, 0, true,
                      SkinMenu(), false, true, false, false, true, false);
         Frames(20);
         RGUIListView* list = menu->GetList();
         const RRectF r = list->GetScreenRect(true, false);
         const float row = (r.bottom - r.top) / 2;
         Click({(r.left + r.right) / 2, r.top + row * 1.5f});
         return menu;
       },
       52},
      {"the own file picker, a file chosen twice",
       [this, &folder]() -> RGUIControl* {
         Platform::FilePickRequest request;
         request.folder = folder;
         AnswerReceiver* to = receiver;
         auto* picker = new RGUIFilePicker(
             request,
             [to](const std::string& path) {
               RInput::PostMessageStr(to, AnswerReceiver::kPathId,
                                      RStringUtils::ToUTF16(path));
             },
             true);
         Frames(3);
         const RRectF r = picker->RowRect(0);
         const RPointF p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
         Click(p);
         Click(p);
         return picker;
       },
       AnswerReceiver::kPathId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    receiver->answers.clear();
    c.run();
    Frames(4);
    ASSERT_EQ(receiver->answers.size(), 1u);
    EXPECT_EQ(receiver->answers[0].id, c.id);
    if (c.id == AnswerReceiver::kPathId) {
      EXPECT_EQ(receiver->answers[0].text, RStringUtils::ToUTF16(folder) + u"/Plan.pdf");
    } else {
      EXPECT_TRUE(receiver->answers[0].senderAlive);
    }
  }
}

// The language dialog answers the program: the language chosen in its
// menu and confirmed with OK is loaded, and the dialog is gone.
TEST_F(DialogAnswersTest, TheLanguageChosenInTheMenuIsLoadedOnOk) {
  RGUILangSelectionDlg* dialog = ShowLanguageSelection();
  ASSERT_TRUE(IsControlAlive(dialog));
  Frames(3);
  ClickControl(dialog->GetLanguageButton());
  Frames(20);
  RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
  ASSERT_NE(menu, nullptr);
  // The first row of the list: "af".
  const RRectF r = menu->GetList()->GetScreenRect(true, false);
  Click({(r.left + r.right) / 2, r.top + 20});
  Frames(3);
  EXPECT_EQ(dialog->GetSelectedLanguageCode(), u"af");
  ClickControl(dialog->GetOkButton());
  Frames(3);
  EXPECT_EQ(RLang::GetInstance().GetCurrentCode(), u"af");
  EXPECT_FALSE(IsControlLive(dialog));
}

}  // namespace
