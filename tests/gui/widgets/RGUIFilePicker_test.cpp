// The program's own file picker driven as a user drives it: pointer and
// key input through the input ring to the top layer, the answer checked at
// the pick's callback and, end to end, at the receiver of the save picker.
#include "gui/widgets/RGUIFilePicker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RFilePickerHooks.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "platform/PlatformScriptedPicker.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RTextSetup.h"

namespace {

std::u16string U(const std::string& s) { return RStringUtils::ToUTF16(s); }

// Records the texts of the commands that reach it.
class TextReceiver : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl*, void* data1, void*) override {
    // A null data1 is recorded as an empty text, so the two can't be told apart in the list.
    texts.push_back({id, data1 ? std::u16string(static_cast<const char16_t*>(data1)) : u""});
    return true;
  }
  std::vector<std::pair<int, std::u16string>> texts;
};

class FilePickerTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
    // The desktop offers nothing here: every pick is the own picker's.
    notOffered = std::make_shared<Platform::ScriptedPicker>("desktop");
    notOffered->SetOffered(false);
    Platform::FilePickerService::SetDesktopBackends({notOffered});
    // Input goes to the top layer, newest first, as the root view routes it.
    app.onEvent = [](const RInputEvent& event) {
      // The layer is copied before it is walked, and aliveness is checked before a control is
      // touched, because a handler may change the layer or delete controls. The first control that
      // takes the event ends the walk.
      const std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        if (IsControlAlive(*it) && (*it)->bVisible &&
            (*it)->HandleInput(::GetScreenRect(), 1.0f, &event, false)) {
          return;
        }
      }
    };
    folder = TestEnv::MakeTempDir("own");
    RFile::CreateFolder(U(folder + "/sub"));
    // Under the PDF filter the listing is "sub/", "a.pdf", "b.pdf", which are rows 0, 1 and 2 in
    // the tests. "b.pdf" is written before "a.pdf" so that the order must come from sorting, and
    // the other two names must be left out.
    for (const char* name : {"b.pdf", "a.pdf", "notes.txt", ".hidden.pdf"}) {
      TestEnv::WriteBytes(folder + "/" + name, "x");
    }
  }
  void TearDown() override {
    Platform::FilePickerService::SetDesktopBackends({});
    WidgetTest::TearDown();
  }

  Platform::FilePickRequest Request(bool save) {
    Platform::FilePickRequest r;
    r.save = save;
    r.folder = folder;
    r.name = save ? "Plan.pdf" : "";
    r.filters = {{"PDF", {"*.pdf"}}, {"Text", {"*.txt"}}};
    return r;
  }
  // The callback writes into this fixture, so a picker must not outlive it. The frame puts the new
  // picker into the top layer and lays it out; before that, row and child positions can't be
  // clicked.
  RGUIFilePicker* Open(bool save) {
    auto* picker = new RGUIFilePicker(Request(save), [this](const std::string& p) {
      answers.push_back(p);
    }, true);
    Frame();
    return picker;
  }
  // One frame: the top layer's queue, layout and ticks, queued messages.
  void Frame() {
    ProcessTopLayerQueue();
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c)) {
        c->Update();
        c->Tick();
      }
    }
    // Delivered after layout and ticks, so whatever a click or tick has posted takes effect before
    // the helper returns.
    RInput::DeliverQueuedMessages();
  }
  void Click(float x, float y) {
    Press(x, y);
    Release(x, y);
    Frame();
  }
  void ClickRow(RGUIFilePicker* p, int entry) {
    const RRectF r = p->RowRect(entry);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void ClickChild(RGUIFilePicker* p, RGUIControl* child) {
    // A child's position is relative to the picker, so the two offsets add up to the screen point.
    // This holds for direct children at a scale of 1, the scale the fixture passes to HandleInput.
    Click(p->iRelativeX + child->iRelativeX + child->iWidth / 2,
          p->iRelativeY + child->iRelativeY + child->iHeight / 2);
  }
  void Key(uint32_t message, uint32_t code) {
    RInputEvent e;
    e.uMessage = message;
    e.uParam = code;
    ASSERT_TRUE(RInput::PushInputEvent(e));
    RInput::DispatchPending(&app);
    Frame();
  }
  static std::vector<std::u16string> Names(const RGUIFilePicker* p) {
    std::vector<std::u16string> names;
    // The slash marks folders, so one comparison covers names, kinds and order.
    for (const auto& e : p->entries) names.push_back(e.name + (e.folder ? u"/" : u""));
    return names;
  }

  std::shared_ptr<Platform::ScriptedPicker> notOffered;
  std::string folder;
  std::vector<std::string> answers;
};

TEST_F(FilePickerTest, OpeningWalksFoldersAndAnswersTheSelectedFile) {
  RGUIFilePicker* p = Open(false);
  EXPECT_TRUE(IsInTopLayer(p));
  EXPECT_EQ(p->pName, nullptr);
  EXPECT_EQ(Names(p), (std::vector<std::u16string>{u"sub/", u"a.pdf", u"b.pdf"}));

  struct Step {
    const char* what;
    std::function<void()> act;
    std::string folder;
    int selected;
  };
  // Changing the folder or the file type drops the selection to -1. With two filters, two clicks
  // on the type button come back to the first. The clicks on rows 2 and 1 both land on a row that
  // isn't selected yet, so they select without answering.
  const Step steps[] = {
      {"into the folder", [&] { ClickRow(p, 0); }, folder + "/sub", -1},
      {"up again", [&] { ClickChild(p, p->pUp); }, folder, -1},
      {"the next file type", [&] { ClickChild(p, p->pFilter); }, folder, -1},
      {"back to PDF", [&] { ClickChild(p, p->pFilter); }, folder, -1},
      {"select b.pdf", [&] { ClickRow(p, 2); }, folder, 2},
      {"select a.pdf", [&] { ClickRow(p, 1); }, folder, 1},
      {"OK without effect on the list", [] {}, folder, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(RStringUtils::ToUTF8(p->sFolder), s.folder);
    EXPECT_EQ(p->iSelected, s.selected);
    // The step's label doubles as the key for these extra checks, so the text here must stay equal
    // to the one in the table.
    if (std::string(s.what) == "the next file type") {
      EXPECT_EQ(Names(p), (std::vector<std::u16string>{u"sub/", u"notes.txt"}));
      EXPECT_EQ(std::u16string(p->pFilter->GetText()), u"Text (*.txt)");
    }
  }
  EXPECT_TRUE(answers.empty());
  // A click on the selected file answers it.
  ClickRow(p, 1);
  EXPECT_EQ(answers, std::vector<std::string>{folder + "/a.pdf"});
  EXPECT_TRUE(p->bAnswered);
  // The deletion is queued and not yet carried out, which is why p may still be used for the
  // second Answer call below.
  EXPECT_TRUE(IsControlPendingDeletion(p));
  // Nothing answers twice.
  p->Answer(u"/again");
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(FilePickerTest, SavingTakesTheTypedNameAndEnter) {
  RGUIFilePicker* p = Open(true);
  // The name field exists in a save picker; a picker for opening leaves pName null.
  ASSERT_NE(p->pName, nullptr);
  EXPECT_EQ(std::u16string(p->pName->GetText()), u"Plan.pdf");
  // A file's row fills the name field.
  ClickRow(p, 2);
  EXPECT_EQ(std::u16string(p->pName->GetText()), u"b.pdf");
  // Into the field, End, three characters off, "txt" typed.
  ClickChild(p, p->pName);
  // The click puts the caret somewhere inside the text, and End moves it behind the last
  // character. From there three deletions turn "b.pdf" into "b.", and the typing makes it "b.txt".
  Key(256, 35);
  for (int i = 0; i < 3; ++i) Key(256, 8);
  for (char16_t c : std::u16string(u"txt")) Key(258, c);
  EXPECT_EQ(std::u16string(p->pName->GetText()), u"b.txt");
  EXPECT_TRUE(answers.empty());
  // The answer is the folder, a slash and the typed name. The ".txt" is kept although the PDF
  // filter is the current one.
  Key(256, 13);
  EXPECT_EQ(answers, std::vector<std::string>{folder + "/b.txt"});
}

TEST_F(FilePickerTest, CancelEscapeAndDestructionAnswerACancelOnce) {
  struct Row {
    const char* what;
    std::function<void(RGUIFilePicker*)> act;
  };
  // A cancel is answered as an empty string. OK with an empty name answers nothing and leaves the
  // picker open, so in the third row the cancel comes from the destructor. That row deletes the
  // picker itself, and the loop must not touch p after act.
  const Row rows[] = {
      {"Cancel", [&](RGUIFilePicker* p) { ClickChild(p, p->pCancel); }},
      {"Escape", [&](RGUIFilePicker*) { Key(9999, 0); }},
      {"OK with an empty name",
       [&](RGUIFilePicker* p) {
         p->pName->SetText(u"");
         ClickChild(p, p->pOk);
         EXPECT_TRUE(answers.empty());
         delete p;
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    answers.clear();
    RGUIFilePicker* p = Open(true);
    r.act(p);
    EXPECT_EQ(answers, std::vector<std::string>{""});
    // Clears away the picker closed in this round, so that the next one opens without it.
    DeleteQueuedControls();
    Frame();
  }
}

TEST_F(FilePickerTest, ThePickerTakesPointerInputAwayFromWhatIsBehindIt) {
  auto* behind = new PressRecorder();
  behind->SetSize(800, 600);
  root->AddChild(behind);
  RGUIFilePicker* p = Open(false);
  // The dimmed margin above the box, and a wheel over the list.
  Click(5, 5);
  Push(522, p->RowRect(0).left + 5, p->RowRect(0).top + 5);
  EXPECT_EQ(behind->presses, 0);
  EXPECT_EQ(p->iFirstRow, 0);  // three entries fit: nothing to scroll
  // Destroying an open picker still calls the callback with a cancel, so it has to go while the
  // fixture's answer list exists.
  delete p;
}

TEST_F(FilePickerTest, TheWheelScrollsALongListWithinItsEnds) {
  for (int i = 0; i < 40; ++i) {
    // Counting from 100 keeps the numbers at three digits, so sorting by text equals sorting by
    // number. With "sub/", "a.pdf" and "b.pdf" in front, the 40 files make 43 entries, the last at
    // index 42.
    TestEnv::WriteBytes(folder + "/many " + std::to_string(100 + i) + ".pdf", "x");
  }
  RGUIFilePicker* p = Open(false);
  ASSERT_EQ(p->entries.size(), 43u);
  const RRectF first = p->RowRect(0);
  const float x = first.left + 20;
  const float y = first.top + 5;
  const auto wheel = [&](int16_t delta) {
    RInputEvent e;
    e.uMessage = 522;
    // The signed delta travels in the upper 16 bits: -120 becomes 0xFF88 and then 0xFF880000.
    e.uParam = uint32_t(uint16_t(delta)) << 16;
    e.fX = e.fRawX = x;
    e.fY = e.fRawY = y;
    e.bHasPosition = true;
    ASSERT_TRUE(RInput::PushInputEvent(e));
    RInput::DispatchPending(&app);
    Frame();
  };
  struct Step {
    int16_t delta;
    int firstRow;
  };
  // One notch of 120 moves the list by one row. The first step tries to go above row 0 and is held
  // there; a delta of 0 moves nothing.
  const Step steps[] = {{120, 0}, {-120, 1}, {-120, 2}, {120, 1}, {0, 1}};
  for (const Step& s : steps) {
    wheel(s.delta);
    EXPECT_EQ(p->iFirstRow, s.firstRow) << s.delta;
  }
  // Sixty notches are more than the 43 entries, so the list ends at its limit however many rows
  // fit.
  for (int i = 0; i < 60; ++i) wheel(-120);
  EXPECT_GT(p->iFirstRow, 2);
  // At the end the last entry's row is the last one shown.
  EXPECT_EQ(p->RowAt(x, p->RowRect(42).top + 5), 42);
  EXPECT_EQ(p->RowAt(x, p->RowRect(42).bottom + 5), -1);
  // A click on a scrolled row picks that row's entry.
  ClickRow(p, 40);
  EXPECT_EQ(p->iSelected, 40);
  delete p;
}

TEST_F(FilePickerTest, PickSaveAsFileWithTheOwnPickerReopensAndPostsTheAcceptedPath) {
  auto* target = new TextReceiver();
  root->AddChild(target);
  ASSERT_TRUE(RFile::PickSaveAsFile(42, 0, target, u"SavePDF", U(folder), u"Plan.pdf", u"",
                                    u"PDF Files|*.pdf"));
  Frame();
  std::vector<RGUIControl*> layer = GetTopLayerOrder();
  ASSERT_EQ(layer.size(), 1u);
  // The cast relies on the desktop backend not being offered, which makes the layer's one control
  // our own picker.
  auto* first = static_cast<RGUIFilePicker*>(layer[0]);
  // A name without extension: the picker comes back with ".pdf" added.
  first->pName->SetText(u"Report");
  ClickChild(first, first->pOk);
  // Removes the answered picker, so the layer holds just its successor when it is read again.
  DeleteQueuedControls();
  Frame();
  layer = GetTopLayerOrder();
  ASSERT_EQ(layer.size(), 1u);
  auto* second = static_cast<RGUIFilePicker*>(layer[0]);
  ASSERT_NE(second, first);
  EXPECT_EQ(std::u16string(second->pName->GetText()), u"Report.pdf");
  // The name without an extension wasn't passed on: the target hears nothing until the completed
  // name is confirmed.
  EXPECT_TRUE(target->texts.empty());
  ClickChild(second, second->pOk);
  Frame();
  EXPECT_EQ(target->texts,
            (std::vector<std::pair<int, std::u16string>>{{42, U(folder + "/Report.pdf")}}));
}

}  // namespace
