// The editor's settings, canvas and print commands and the slide-ins'
// answers: the keys each writes (read back by name), the content
// placement rules by sender, "Reset Defaults", the background colour as one
// undo step picked in the real picker, the print image from the render to
// the JPEG and the print hook, the navigation bar and node tool bar
// answers, and the back button clicked through the input ring.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/RBackgroundTask.h"
#include "foundation/RFile.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUITreeView.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RPanelSnapshots.h"
#include "gui/widgets/RGUIActionBar.h"
#include "text/RGUIEditTextMultiline.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "platform/PlatformPrint.h"
#include "render/RBitmap.h"
#include "styles/RGUIColorPicker.h"
#include "support/TestEnv.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapContentToolBar.h"
#include "vevomap/editor/RVevoMapNodeToolBar.h"
#include "vevomap/editor/RVevoMapSelection.h"
#include "vevomap/editor/RVevoMapSettingsCommands.h"
#include "MenuTestSupport.h"

namespace {

// A function static rather than a fixture member, because the starter lambda captures nothing and
// must still reach the queue. It outlives each test, so SetUp and TearDown both empty it.
std::vector<RProcessRequest>& Jobs() {
  static std::vector<RProcessRequest> jobs;
  return jobs;
}

// Callers pass the opposite of the value they expect as the fallback, so a key that was never
// written fails the check instead of matching by default.
bool Stored(const char16_t* group, const char16_t* name, bool fallback) {
  return RSettings::GetBool(u"App", group, name, fallback);
}

class SettingsCommandsTest : public MenuCommandTest {
 protected:
  // The base SetUp comes first. The starter then only queues a job and answers true, so the code
  // under test takes it as started while nothing runs until RunJobs. Tests can thus look at the
  // state between the start of a job and its end.
  void SetUp() override {
    MenuCommandTest::SetUp();
    Jobs().clear();
    RBackgroundTasks::SetStarter([](RProcessRequest& job) {
      Jobs().push_back(std::move(job));
      return true;
    });
    Platform::ClearPrintRequests();
  }
  // The base TearDown comes last because the steps before it still use the editor. The starter and
  // the pop-up hook are set for the whole process, so they are put back here and do not reach the
  // next test.
  void TearDown() override {
    RBackgroundTasks::SetStarter(nullptr);
    Jobs().clear();
    CloseAllActionBars();
    CloseSharedAlert();
    RVevoMapSettingsCommands::SetUiScalePopup(nullptr);
    // The editor's pointer can outlive the picker, as in the undo test that deletes it, so
    // liveness is checked before the first call through it.
    if (editor->pColorPicker && IsControlAlive(editor->pColorPicker)) {
      editor->pColorPicker->Close();
      editor->pColorPicker->DeleteLater();
    }
    MenuCommandTest::TearDown();
  }
  // Runs the queued jobs as the job runner does, their ends posted.
  void RunJobs() {
    // The queue is moved to a local vector before the loop. A procedure that starts another job
    // then appends to Jobs() without disturbing the iteration, and that job waits for the next
    // RunJobs.
    std::vector<RProcessRequest> jobs = std::move(Jobs());
    Jobs().clear();
    for (RProcessRequest& job : jobs) {
      // Each job gets its own record, and the procedure is given its key to report through. Any
      // state other than kFinished after the call counts as a failure.
      RProcessInterface record;
      job.procedure(record.GetKey(), job.argument);
      const bool finished =
          RProcessInterface::GetState(record.GetKey()) == RProcessInterface::kFinished;
      const int id = finished ? job.finishedId : job.failedId;
      // A job without a receiver, or with 0 as the id for this outcome, ends silently.
      if (job.receiver && id) RInput::PostMessageId(job.receiver, id);
    }
    // Delivery follows the last job and happens inside this call, so a test can check the
    // receiver's reaction as soon as RunJobs returns.
    RInput::DeliverQueuedMessages();
  }
  std::vector<std::u16string> ActionBarTexts() {
    // The queue is processed first so that a bar shown just before is already in the order walked
    // below.
    ProcessTopLayerQueue();
    std::vector<std::u16string> texts;
    for (RGUIControl* c : GetTopLayerOrder()) {
      // The type number 33 is what makes the cast on the next line valid; controls of other types
      // are passed over.
      if (!IsControlAlive(c, 33)) continue;
      auto* bar = static_cast<RGUIActionBar*>(c);
      // A visible bar without a message still adds an empty string, so the size of the result
      // equals the number of visible bars.
      const char16_t* text = bar->pMessage ? bar->pMessage->GetText() : nullptr;
      if (bar->bVisible) texts.push_back(text ? text : u"");
    }
    return texts;
  }
  // A radio button as the settings menu makes it, checked or not.
  RGUIRadioButton* Radio(int command, bool checked) {
    auto* radio = new RGUIRadioButton(command, editor, true);
    radio->SetChecked(checked);
    root->AddChild(radio);
    return radio;
  }
};

// The last pair runs the other way round: 3017 stores false and 3018 true, while the lower id of
// the other two pairs stores true.
TEST_F(SettingsCommandsTest, TheSwitchCommandsWriteTheirKeys) {
  struct Case {
    int id;
    const char16_t* group;
    const char16_t* key;
    bool value;
  };
  const Case cases[] = {
      {3013, u"Export", u"bGenWaterMark", true},   {3014, u"Export", u"bGenWaterMark", false},
      {3015, u"UI", u"bShowToolbarText", true},    {3016, u"UI", u"bShowToolbarText", false},
      {3017, u"UI", u"bAlwaysSaveOnBackButton", false},
      {3018, u"UI", u"bAlwaysSaveOnBackButton", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Starting from the opposite value means the command has to change the key. For 3017 the key
    // is set to true and must read false afterwards.
    RSettings::SetBool(u"App", c.group, c.key, !c.value);
    EXPECT_TRUE(Send(c.id));
    EXPECT_EQ(Stored(c.group, c.key, !c.value), c.value);
  }
}

// "Show toolbar text" (3015, 3016) relabels a tool bar on screen at once,
// the node's or a content item's, as the bars' own switches do; so does
// "Reset Defaults", which shows the labels again. (The settings menu is
// reached through the navigation bar, which folds the bars away first.)
TEST_F(SettingsCommandsTest, TheToolbarTextCommandsRelabelTheShownToolBar) {
  // One non-empty button is enough for true, so a step that expects no labels requires every
  // button of the bar to be blank.
  const auto anyLabel = [](RGUIToolBar* bar) {
    for (int i = 0; i < bar->GetItemCount(); ++i) {
      const char16_t* text = bar->GetButton(i)->GetText();
      if (text && *text) return true;
    }
    return false;
  };
  struct Step {
    int id;
    bool labels;
  };
  // The setting starts as true, so each step flips it: off, on, off, and on again by the reset.
  // Putting 3004 after a 3016 is what makes the effect of the reset visible.
  const Step steps[] = {{3016, false}, {3015, true}, {3016, false}, {3004, true}};
  for (const bool content : {false, true}) {
    SCOPED_TRACE(content ? "content tool bar" : "node tool bar");
    RSettings::SetBool(u"App", u"UI", u"bShowToolbarText", true);
    RGUIVevoMapNode* node = Node(300, 400, 160, 60);
    Select(node);
    if (content) {
      auto* item = new RGUIVevoMapNodeChild(new RGUIImageView(true), editor, true);
      node->AddChild(item);
      item->ApplyParentRelationship(0);
      editor->pSelectedChild = item;
      RVevoMapContentToolBar::BuildContentToolBar(editor, item, false);
    } else {
      RVevoMapNodeToolBar::BuildNodeToolBar(editor, node);
    }
    Frames(2);
    for (const Step& step : steps) {
      SCOPED_TRACE(step.id);
      EXPECT_TRUE(Send(step.id));
      // A single frame is all the bar gets to show its new labels.
      Frames(1);
      // The stored key is asserted before the bar is looked at, so a later failure points to the
      // relabelling and not to the setting.
      ASSERT_EQ(Stored(u"UI", u"bShowToolbarText", !step.labels), step.labels);
      // The bar is looked up again after every command instead of being kept, so the check does
      // not depend on the same bar object surviving the change.
      RGUIToolBar* bar = nullptr;
      if (content) {
        ASSERT_TRUE(editor->bContentToolBarShown);
        bar = editor->pContentToolBar;
      } else {
        ASSERT_TRUE(editor->pCornerBar1->IsShown() && editor->pCornerBar1->IsExpanded());
        bar = editor->pCornerBar1->GetVerticalBar();
      }
      // Without this an empty bar would satisfy the steps that expect no labels.
      ASSERT_GT(bar->GetItemCount(), 0);
      EXPECT_EQ(anyLabel(bar), step.labels);
    }
    // The bars and the selection are cleared by hand so that the content round starts without
    // anything left by the node round, including the message of the reset.
    CloseAllActionBars();
    RVevoMapSelection::HideToolBars(editor);
    editor->HideNodeToolBar();
    node->Select(false, false);
    editor->pSelectedNode = nullptr;
    editor->pSelectedChild = nullptr;
  }
}

// A checked "inside" or "outside" button sets its own key and clears the other. An unchecked one
// clears only its own: 3020 unchecked, from true and true, leaves false and true. "Ask" clears
// both when checked and does nothing when unchecked.
TEST_F(SettingsCommandsTest, ContentPlacementFollowsTheRadioButtonSender) {
  enum Sender { kNone, kButton, kChecked, kUnchecked };
  struct Case {
    const char* name;
    int id;
    Sender sender;
    bool inside, outside;        // before
    bool wantInside, wantOutside;  // after
  };
  const Case cases[] = {
      {"ask, checked", 3019, kChecked, true, true, false, false},
      {"ask, unchecked: nothing", 3019, kUnchecked, true, true, true, true},
      {"inside, checked", 3020, kChecked, false, true, true, false},
      {"inside, unchecked: outside kept", 3020, kUnchecked, true, true, false, true},
      {"outside, checked", 3021, kChecked, true, false, false, true},
      {"outside, unchecked: inside kept", 3021, kUnchecked, true, true, true, false},
      {"no sender", 3020, kNone, false, false, false, false},
      {"not a radio button", 3021, kButton, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RSettings::SetBool(u"App", u"UI", u"bAlwaysAddContentInsideNode", c.inside);
    RSettings::SetBool(u"App", u"UI", u"bAlwaysAddContentOutsideNode", c.outside);
    // The sender stays null for kNone. That case and the plain button start with both keys false,
    // so a command that took either for a checked radio button would turn a key on and fail.
    RGUIControl* sender = nullptr;
    if (c.sender == kButton) {
      sender = new RGUIButton(c.id, editor, nullptr, true);
      root->AddChild(sender);
    } else if (c.sender != kNone) {
      sender = Radio(c.id, c.sender == kChecked);
    }
    EXPECT_TRUE(Send(c.id, sender));
    EXPECT_EQ(Stored(u"UI", u"bAlwaysAddContentInsideNode", !c.wantInside), c.wantInside);
    EXPECT_EQ(Stored(u"UI", u"bAlwaysAddContentOutsideNode", !c.wantOutside), c.wantOutside);
  }
  // A sender that died before its command arrived changes nothing.
  RSettings::SetBool(u"App", u"UI", u"bAlwaysAddContentInsideNode", false);
  RGUIRadioButton* gone = Radio(3020, true);
  gone->DeleteLater();
  // DeleteLater only queues the control; this call deletes it. The pointer sent next is therefore
  // stale, and the command must find that out without reading through it. The button was checked,
  // so acting on it would have stored true.
  DeleteQueuedControls();
  EXPECT_TRUE(Send(3020, gone));
  EXPECT_FALSE(Stored(u"UI", u"bAlwaysAddContentInsideNode", true));
}

// The round runs with the watermark key both off and on, because one value alone could not tell
// "left as it was" from "reset to that value". The other keys start opposite to what the reset
// must store.
TEST_F(SettingsCommandsTest, ResetDefaultsShowsLabelsAndClearsTheRestButNotTheLogo) {
  for (bool logo : {false, true}) {
    SCOPED_TRACE(logo);
    RSettings::SetBool(u"App", u"Export", u"bGenWaterMark", logo);
    RSettings::SetBool(u"App", u"UI", u"bShowToolbarText", false);
    for (const char16_t* key : {u"bAlwaysSaveOnBackButton", u"bAlwaysAddContentInsideNode",
                                u"bAlwaysAddContentOutsideNode"})
      RSettings::SetBool(u"App", u"UI", key, true);
    editor->defaultNode->nsNodeShape = 9;
    // The expected shape is read from a newly made node, so the test follows the class default
    // instead of repeating its number.
    const int fresh = RGUIVevoMapNode(true).nsNodeShape;

    // Chosen in the settings menu.
    RGUIContextMenu* menu = OpenFromViewModeMenu(3008);
    ASSERT_NE(menu, nullptr);
    // The click goes through the menu row, whereas the tool bar test sends 3004 directly.
    Click(RowRect(menu, 9));

    // Tool bar labels are on by default everywhere they are read.
    EXPECT_TRUE(Stored(u"UI", u"bShowToolbarText", false));
    EXPECT_FALSE(Stored(u"UI", u"bAlwaysSaveOnBackButton", true));
    EXPECT_FALSE(Stored(u"UI", u"bAlwaysAddContentInsideNode", true));
    EXPECT_FALSE(Stored(u"UI", u"bAlwaysAddContentOutsideNode", true));
    EXPECT_EQ(Stored(u"Export", u"bGenWaterMark", !logo), logo);
    EXPECT_EQ(editor->defaultNode->nsNodeShape, fresh);
    EXPECT_EQ(ActionBarTexts(), std::vector<std::u16string>{u"Defaults reset"});
    // The message and the menus are closed so that the second round again finds exactly one action
    // bar.
    CloseAllActionBars();
    TickTopLayer();
    CloseMenus();
  }
}

// A step is recorded only when a live picker confirms a colour that differs from the current one.
// Confirming white on white must leave both the history and the modified flag alone.
TEST_F(SettingsCommandsTest, TheBackgroundColourIsOneUndoStep) {
  const RColorRGBA white(255, 255, 255, 255);
  const RColorRGBA picked(20, 90, 160, 255);
  editor->Enable();  // the history records
  struct Case {
    const char* name;
    RColorRGBA colour;
    bool pickerAlive;
    bool recorded;
  };
  const Case cases[] = {
      {"a new colour", picked, true, true},
      {"the same colour", white, true, false},
      {"the picker gone", picked, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas->SetBackgroundColor(white);
    editor->SetModified(false);
    // The count is taken at the start of each round and compared as a difference, since the
    // history is not emptied between cases.
    const int steps = editor->GetCount();

    // "Background Color" of the view-mode menu opens the picker.
    OpenFromViewModeMenu(3001);
    RGUIColorPicker* picker = editor->pColorPicker;
    ASSERT_TRUE(picker && IsControlAlive(picker, RGUIColorPicker::kType));
    picker->SetFillTargetColor(c.colour);
    ASSERT_EQ(picker->FindValue(0), c.colour);
    if (c.pickerAlive) {
      ProcessTopLayerQueue();
      // Thirty steps of 16 ms give the picker 480 ms to settle before the rectangle of its OK
      // button is read, as the click goes to that rectangle.
      for (int i = 0; i < 30; ++i) {
        AdvanceClock(16);
        picker->Update();
        picker->Tick();
      }
      const RRectF ok = picker->GetOkButton()->GetScreenRect(true, false);
      Click(ok);
      EXPECT_FALSE(picker->IsOpen());
    } else {
      picker->Close();
      picker->DeleteLater();
      DeleteQueuedControls();
      // With the picker deleted there is no button to click, so its command is sent by hand with
      // the stale pointer. The picker held the new colour, so a background that stays white shows
      // that nothing was taken from it.
      EXPECT_TRUE(Send(3002, picker));
    }
    EXPECT_EQ(editor->GetCount(), steps + (c.recorded ? 1 : 0));
    EXPECT_EQ(canvas->GetBackgroundColor(), c.recorded ? picked : white);
    EXPECT_EQ(editor->IsModified(), c.recorded);
    // The other two cases end here, having no step to undo.
    if (!c.recorded) continue;
    EXPECT_EQ(editor->LastChangeCode(), 7048);
    editor->Undo();
    EXPECT_EQ(canvas->GetBackgroundColor(), white);
    editor->Redo();
    EXPECT_EQ(canvas->GetBackgroundColor(), picked);
    editor->Undo();
  }
}

TEST_F(SettingsCommandsTest, PrintingRendersAtTwiceTheSizeAndReturnsToTheMode) {
  Node(200, 200, 160, 60);
  const std::u16string path = RVevoMapSettingsCommands::PrintImagePath();
  EXPECT_EQ(path, RFile::GetAppDataFolder() + u"/.TEMP/Printing_Vevo_Map.jpg");
  // Command 3032 always switches to view mode, so both starting modes are tried: the edit round
  // shows that the mode is restored, the view round that edit mode is not simply forced
  // afterwards.
  for (bool editMode : {true, false}) {
    SCOPED_TRACE(editMode);
    if (editMode)
      editor->EnterEditMode();
    else
      editor->EnterViewMode();
    // The file of an earlier round or run is removed, otherwise the check that nothing is written
    // before the job runs would find it.
    std::remove(RStringUtils::ToUTF8(path).c_str());
    Platform::ClearPrintRequests();

    // 3032: view mode with the watermark, a render job at scale 2.
    EXPECT_TRUE(Send(3032));
    EXPECT_TRUE(editor->IsViewMode());
    EXPECT_TRUE(editor->IsWatermarkShown());
    ASSERT_NE(canvas->GetRenderJob(), nullptr);
    // This refers to the canvas's own job, so it is read only up to the point where 3033 is sent.
    // The size check further down writes the factor 2 out instead.
    const RRenderJob& job = *canvas->GetRenderJob();
    EXPECT_FLOAT_EQ(job.fScale, 2.0f);
    EXPECT_EQ(job.iDoneId, 3033);
    EXPECT_EQ(job.iFailedId, 3034);
    EXPECT_EQ(job.pReceiver, static_cast<RInput*>(editor));
    EXPECT_EQ(editor->sPrintPath, path);

    // The render finished: a picture of the canvas at the job's scale.
    const int w = int(canvas->iWidth * job.fScale);
    const int h = int(canvas->iHeight * job.fScale);
    // The size_t cast comes first so that the whole product is computed in size_t and not in int.
    // The buffer is handed to the bitmap below and is not freed by the test.
    auto* pixels = static_cast<uint8_t*>(malloc(size_t(w) * h * 4));
    for (size_t i = 0; i < size_t(w) * h; ++i) {
      pixels[i * 4] = 30;
      pixels[i * 4 + 1] = 140;
      pixels[i * 4 + 2] = 220;
      pixels[i * 4 + 3] = 255;
    }
    auto* render = new RImg::RBitmap();
    ASSERT_TRUE(render->SetData(pixels, w, h, 3, u"print", false));
    // The picture is placed on the job before 3033 is sent, because that command looks for it
    // there; without one it reports a failed save.
    SetRenderJobResult(canvas, render);
    EXPECT_TRUE(Send(3033));

    // Back in the mode it came from, watermark off, before the image is
    // written.
    ASSERT_EQ(Jobs().size(), 1u);
    EXPECT_EQ(editor->IsEditMode(), editMode);
    EXPECT_FALSE(editor->IsWatermarkShown());
    EXPECT_FALSE(RFile::FileExists(path));
    // One call covers two steps: the job writes the JPEG, and its posted end is delivered and
    // leads on to the print hook.
    RunJobs();

    const std::string jpeg = TestEnv::ReadBytes(RStringUtils::ToUTF8(path));
    ASSERT_GT(jpeg.size(), 2u);
    // A JPEG file begins with the bytes FF D8. The casts matter because a plain char may be
    // signed, and 0xFF would then compare as -1.
    EXPECT_EQ(uint8_t(jpeg[0]), 0xFF);
    EXPECT_EQ(uint8_t(jpeg[1]), 0xD8);
    int rw = 0, rh = 0, channels = 0;
    // Only the dimensions are compared after decoding, since JPEG compression is lossy and need
    // not return the exact pixel values.
    stbi_uc* back = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(jpeg.data()),
                                          int(jpeg.size()), &rw, &rh, &channels, 3);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(rw, 2 * int(canvas->iWidth));
    EXPECT_EQ(rh, 2 * int(canvas->iHeight));
    stbi_image_free(back);

    // 3035: the print hook has the file.
    const std::vector<Platform::PrintRequest> printed = Platform::GetPrintRequests();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].name, "Printing_Vevo_Map.jpg");
    EXPECT_EQ(printed[0].path, RStringUtils::ToUTF8(path));
  }
}

// Each case sends its ids in order from edit mode. After 3032 and 3034 the view mode stays and no
// message appears, while 3032 and 3033 without a picture return to edit mode with a message.
TEST_F(SettingsCommandsTest, AFailedRenderOrWriteIsToldAndKeepsThePath) {
  struct Case {
    const char* name;
    std::vector<int> ids;
    bool viewMode;
    bool watermark;
    std::vector<std::u16string> messages;
  };
  const Case cases[] = {
      // The render failed: the watermark goes, the map stays in view mode.
      {"render failed", {3032, 3034}, true, false, {}},
      // The render ended without a picture: nothing to write.
      {"no picture", {3032, 3033}, false, false, {u"Failed to save image"}},
      // The written file's failure alone.
      {"not written", {3036}, false, false, {u"Failed to save image"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editor->EnterEditMode();
    for (int id : c.ids) EXPECT_TRUE(Send(id));
    EXPECT_EQ(editor->IsWatermarkShown(), c.watermark);
    EXPECT_EQ(editor->IsViewMode(), c.viewMode);
    // The last case sends no 3032 of its own and must still find the path, so a reported failure
    // does not clear it.
    EXPECT_EQ(editor->sPrintPath, RVevoMapSettingsCommands::PrintImagePath());
    EXPECT_EQ(ActionBarTexts(), c.messages);
    // No write job was queued, so neither a file nor a print request can follow.
    EXPECT_TRUE(Jobs().empty());
    EXPECT_TRUE(Platform::GetPrintRequests().empty());
    CloseAllActionBars();
    TickTopLayer();
  }
}

TEST_F(SettingsCommandsTest, TheSlideInsMoveTheNavigationBarAndHideTheNodeToolBar) {
  struct Case {
    const char* name;
    float width, height;
    RPointF hidden;
  };
  // The bar leaves across its shorter side by exactly its thickness: 1200 by 40 goes to y = -40,
  // and 40 by 800 goes to x = -40.
  const Case cases[] = {
      {"wide: up", 1200, 40, {0, -40}},
      {"tall: left", 40, 800, {-40, 0}},
  };
  RGUINavigationToolBar* bar = editor->pNavigationBar;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bar->SetSize(c.width, c.height);
    EXPECT_TRUE(Send(11003));
    // The target is compared, not the current position, so no frames have to pass between the
    // command and the check.
    EXPECT_FLOAT_EQ(bar->GetTargetX(), c.hidden.x);
    EXPECT_FLOAT_EQ(bar->GetTargetY(), c.hidden.y);
    EXPECT_TRUE(Send(11002));
    EXPECT_FLOAT_EQ(bar->GetTargetX(), 0);
    EXPECT_FLOAT_EQ(bar->GetTargetY(), 0);
  }

  RGUIVevoMapNode* node = Node(300, 300, 160, 60);
  Select(node);
  RVevoMapNodeToolBar::BuildNodeToolBar(editor, node);
  ASSERT_TRUE(editor->pCornerBar1->IsExpanded());
  EXPECT_TRUE(Send(11004));
  EXPECT_FALSE(editor->pCornerBar1->IsExpanded());
  EXPECT_FALSE(editor->pCornerBar2->IsExpanded());

  editor->SetModified(false);
  EXPECT_TRUE(Send(11001));
  EXPECT_TRUE(editor->IsModified());
  EXPECT_TRUE(Send(11005));
  EXPECT_TRUE(Send(11006));
}

TEST_F(SettingsCommandsTest, ExpandAllShowsTheHiddenNodesAndClosesTheBar) {
  RGUIVevoMapNode* top = Node(300, 300, 160, 60);
  RGUIVevoMapNode* sub = Node(600, 300, 120, 50, top);
  top->Collapse();
  // The node must really be hidden first, or its being visible after 3022 would prove nothing.
  ASSERT_FALSE(sub->bVisible);
  ShowActionBarMessage(u"Some nodes are hidden.", 0, 5000);
  ASSERT_EQ(ActionBarTexts().size(), 1u);
  EXPECT_TRUE(Send(3022));
  EXPECT_TRUE(sub->bVisible);
  // The tick lets the closed bar go before the visible ones are collected again.
  TickTopLayer();
  EXPECT_TRUE(ActionBarTexts().empty());
}

TEST_F(SettingsCommandsTest, TheBackButtonAsksOrLeaves) {
  const std::string folder = TestEnv::MakeTempDir("back");
  const std::string file = folder + "/Plan.nodl";
  ASSERT_TRUE(TestEnv::WriteBytes(file, "x"));
  editor->SetDocumentPath(RStringUtils::ToUTF16(file));
  // With this key off, unsaved changes lead to the question, which is what the first case expects.
  RSettings::SetBool(u"App", u"UI", u"bAlwaysSaveOnBackButton", false);
  struct Case {
    const char* name;
    bool modified;
    bool asked;
  };
  for (const Case& c : {Case{"changes: the question", true, true},
                        Case{"no changes: left at once", false, false}}) {
    SCOPED_TRACE(c.name);
    // Leaving hides the editor, so visibility is set again at the start of each case.
    editor->SetVisible(true);
    editor->SetModified(c.modified);
    // A leftover request to leave after saving is planted here; the click must clear it whether or
    // not the question is asked.
    editor->bLeaveAfterSave = 1;
    Click(BackItem());
    EXPECT_EQ(editor->bLeaveAfterSave, 0);
    EXPECT_EQ(IsAlertShown(), c.asked);
    EXPECT_EQ(editor->bVisible, c.asked);
    CloseSharedAlert();
  }
}

TEST_F(SettingsCommandsTest, SmallCommandsAndTheOnesNotTaken) {
  // The outline closes.
  editor->ShowOutline();
  ASSERT_TRUE(editor->GetOutline()->IsOpen());
  EXPECT_TRUE(Send(3030));
  EXPECT_FALSE(editor->GetOutline()->IsOpen());
  // The command is still taken when the outline is already closed.
  EXPECT_TRUE(Send(3030));

  // The screen-DPI pop-up opens against a live sender, the editor told.
  static RGUIControl* anchor = nullptr;
  static RInput* told = nullptr;
  RVevoMapSettingsCommands::SetUiScalePopup([](RGUIControl* a, RInput* r) {
    anchor = a;
    told = r;
  });
  auto* button = new RGUIButton(3010, editor, nullptr, true);
  root->AddChild(button);
  EXPECT_TRUE(Send(3010, button));
  EXPECT_EQ(anchor, button);
  EXPECT_EQ(told, static_cast<RInput*>(editor));
  button->DeleteLater();
  DeleteQueuedControls();
  EXPECT_TRUE(Send(3010, button));
  // The anchor still held the button from the first call, so null here shows that the pop-up
  // function was called again and was given no anchor in place of the deleted sender.
  EXPECT_EQ(anchor, nullptr);

  // A true result means the command was taken and false that it was not. The id is streamed so
  // that a failure names the command.
  for (int id : {3023, 3024, 3031, 3057}) EXPECT_TRUE(Send(id)) << id;
  for (int id : {3003, 3006, 3007, 3011, 3012, 3025, 3026, 3027, 3028, 3037, 3055, 3056, 3058,
                 3059, 11000, 11007})
    EXPECT_FALSE(Send(id)) << id;
}

}  // namespace
