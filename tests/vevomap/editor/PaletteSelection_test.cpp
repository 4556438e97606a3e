// The palette selection dialog over a real map editor: a palette tapped in
// its list recolours the selected nodes' branches at once and posts the
// change command; nodes that are not selected keep their colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RColorSchemaList.h"
#include "styles/RGUIPaletteSelectionDlg.h"
#include "styles/RStylesSetup.h"
#include "tests/vevomap/document/MapTestSupport.h"
#include "vevomap/document/ThemeLevelStyle.h"
#include "styles/RThemeTables.h"

namespace {

// Runs the dialog without a main loop: each test opens it over the inherited editor, advances time
// with Frames, and taps through real input events, then reads the inherited receiver and the
// nodes.
class PaletteSelectionTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    InstallStyles();
    ForgetColorSchemaLists();
    ASSERT_TRUE(InstallColorSchemaList());
    editor->mapTheme = 0;
    // The test's expected colours are computed from this same theme and style pair, so both are
    // pinned here.
    editor->themeStyle = FindThemeStyle(0);
    anchor = new TestControl();
    anchor->SetPosition(0, 400);
    anchor->SetSize(800, 200);
    root->AddChild(anchor);
    dialog = new RGUIPaletteSelectionDlg(true);
    // The dialog is offered each event first and the root gets only what it leaves. The alive
    // check keeps a deleted dialog from being called.
    app.onEvent = [this](const RInputEvent& event) {
      if (IsControlAlive(dialog) && dialog->HandleInput(::GetScreenRect(), 1.0f, &event, true))
        return;
      root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
  }
  void TearDown() override {
    // The handler captures this fixture and calls the dialog, so it is removed before the dialog
    // goes.
    app.onEvent = nullptr;
    dialog->DeleteLater();
    ProcessTopLayerQueue();
    MapTest::TearDown();
  }

  // One step is 16 ms of clock time, so Frames(60) gives the dialog 960 ms to open. Queued
  // messages are delivered before the dialog updates, and deleted controls are freed last, after
  // their final use in the step.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      ProcessTopLayerQueue();
      RInput::DeliverQueuedMessages();
      AdvanceClock(16);
      dialog->Update();
      dialog->Tick();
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
  // Taps the list item at index.
  void TapItem(int index) {
    // The item's position is relative to the dialog's scrolled content, so the screen point is the
    // dialog's origin plus the item's offset, less the scroll offset, plus half the item's size.
    // The in-view check matters because a scrolled-out item would give a point outside the list.
    RGUIControl* item = dialog->GetChild(index);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(dialog->IsChildInView(item));
    const RRectF d = dialog->GetTargetRect();
    const float x = d.left + item->iRelativeX - dialog->GetContentOffsetX() + item->iWidth / 2;
    const float y = d.top + item->iRelativeY - dialog->GetContentOffsetY() + item->iHeight / 2;
    Push(513, x, y);
    Frames(2);
    Push(514, x, y);
    Frames(5);
  }

  TestControl* anchor = nullptr;
  RGUIPaletteSelectionDlg* dialog = nullptr;
};

TEST_F(PaletteSelectionTest, APaletteRecoloursTheSelectedBranchAndPostsTheChange) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* sub = AddSub(top);
  RGUIVevoMapNode* other = AddTop();
  RColorPalette rainbow;
  ASSERT_TRUE(FindColorPalette(rainbow, u"rainbow"));
  RColorSchema schema;
  schema.paletteName = u"rainbow";
  schema.groups = rainbow.groups;
  schema.type = 2;
  for (RGUIVevoMapNode* node : {top, other}) {
    const RVevoMapEditorUi::Table& ui = RVevoMapEditorUi::Get();
    ASSERT_NE(ui.applyColorSchemaWithFlags, nullptr);
    ui.applyColorSchemaWithFlags(node, schema, true, true, false, false);
  }
  // Taken after rainbow is applied and before the dialog opens, so later differences come from the
  // tap.
  const RColorRGBA otherFill = other->cBackgroundColor;
  const RColorRGBA subFill = sub->cBackgroundColor;
  top->bSelected = true;

  dialog->Open(anchor, editor, 61, 62, 63, 64, receiver, 0, u"Palettes");
  Frames(60);
  // Without user palettes item 2 is the second built-in palette.
  auto* item = dynamic_cast<RGUIContentButton*>(dialog->GetChild(2));
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->iCommandId, 7001);
  // The name is read from the item itself, so the test holds whichever built-in palette stands at
  // this place.
  const std::u16string name = item->txtHeader->GetText();
  RColorPalette chosen;
  ASSERT_TRUE(FindColorPalette(chosen, name));
  // Emptied after opening, so the exact comparison below covers the tap alone: 61 once, and none
  // of 62, 63 or 64.
  receiver->received.clear();
  TapItem(2);

  EXPECT_EQ(receiver->received, (std::vector<RecordedCommand>{{61, 0}}));
  EXPECT_EQ(top->colorSchema->paletteName, name);
  EXPECT_EQ(top->colorSchema->groups, chosen.groups);
  // The branch follows: level colours from the new palette.
  RColorRGBA fill = chosen.groups[1].cColorBackground;
  // Group 1 serves the sub-node, one level under its root. The frame colour is passed along but
  // not compared.
  RColorRGBA frame = chosen.groups[1].cColorFrame;
  ThemeLevelStyle::GetLevelColors(editor->mapTheme, editor->themeStyle, fill, frame, false, 1,
                                  true);
  EXPECT_NE(sub->cBackgroundColor, subFill);
  EXPECT_EQ(sub->cBackgroundColor, fill);
  EXPECT_EQ(sub->colorSchema->paletteName, name);
  // A node that is not selected keeps its palette.
  EXPECT_EQ(other->colorSchema->paletteName, u"rainbow");
  EXPECT_EQ(other->cBackgroundColor, otherFill);
}

// With a null editor there is no map to recolour, yet the command must still go out. The node is
// marked selected so that an unwanted recolouring would show.
TEST_F(PaletteSelectionTest, WithoutAnEditorOnlyTheChangeIsPosted) {
  RGUIVevoMapNode* top = AddTop();
  top->bSelected = true;
  const std::u16string before = top->colorSchema->paletteName;
  dialog->Open(anchor, nullptr, 61, 0, 0, 0, receiver, 0, u"");
  Frames(60);
  receiver->received.clear();
  TapItem(1);
  EXPECT_EQ(receiver->received, (std::vector<RecordedCommand>{{61, 0}}));
  EXPECT_EQ(top->colorSchema->paletteName, before);
}

}  // namespace
