// The colour picker stand-in: installed at start-up it is what the
// rich-text editor's colour pickers open; it keeps its targets and answers
// every show with its cancel id, so the editor's colours stay as they were.
#include <gtest/gtest.h>

#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/widgets/RGUIButtonToolBarCombo.h"
#include "gui/widgets/RGuiWidgetsSetup.h"
#include "gui/widgets/RTextFormatBars.h"
#include "render/RFont.h"
#include "styles/RGUIColorPicker.h"
#include "styles/RStylesSetup.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextFormatUi.h"
#include "text/RTextSetup.h"

namespace {

class ColorPickerStandInTest : public GuiTest {
 protected:
  static void SetUpTestSuite() {
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  static void TearDownTestSuite() { RFont::DeleteAllFamilies(); }
  void SetUp() override {
    GuiTest::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
    InstallGuiWidgets();
    InstallStyles();
  }
  void TearDown() override {
    RTextFormatBars::ResetColorPickerUi();
    RTextFormatUi::Reset();
    GuiTest::TearDown();
  }
};

TEST_F(ColorPickerStandInTest, KeepsItsTargetsAndAnswersCancel) {
  RGUIControl* created = CreateControlByType(31, true);
  ASSERT_NE(created, nullptr);
  auto* picker = static_cast<RGUIColorPicker*>(created);
  EXPECT_EQ(picker->FindValue(0), RColorRGBA(0, 0, 0, 0));
  picker->AddColorTarget(u"icon", u"Text", new RSprite(), {0, 0, 60, 100}, {10, 20, 30, 255});
  EXPECT_EQ(picker->GetTargetCount(), 1);
  EXPECT_EQ(picker->FindValue(0), RColorRGBA(10, 20, 30, 255));
  EXPECT_EQ(picker->GetColor(), RColorRGBA(10, 20, 30, 255));
  EXPECT_EQ(picker->FindValue(1), RColorRGBA(0, 0, 0, 0));
  TestControl receiver;
  picker->Show(-313, -314, &receiver, u"", nullptr, false, true, {}, {});
  picker->Show(-313, -314, nullptr, u"", nullptr, false, true, {}, {});  // posts nothing
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(receiver.commands, (std::vector<int>{-314}));
  delete picker;
}

TEST_F(ColorPickerStandInTest, TheEditorsPickerCancelsAndLeavesTheColours) {
  TestControl root;
  root.SetSize(800, 600);
  auto* editor = new RGUIEditTextMultiline(1, 2, 3, 4, &app, true);
  editor->SetPosition(100, 200);
  editor->SetSize(400, 200);
  root.AddChild(editor);
  editor->SetText(u"colours");
  editor->Update();
  editor->SetActivated(true, nullptr, true, false);
  editor->GetContent()->SelectRange(0, 4, editor->GetContent()->GetDefaultSelectionColor());
  const RColorRGBA before = editor->GetTextColorAt(1);
  for (int id : {-312, -315, -318}) {
    SCOPED_TRACE(id);
    editor->OnCommand(id, nullptr, nullptr, nullptr);
    RInput::DeliverQueuedMessages();
    ASSERT_TRUE(IsControlAlive(editor->pColorPicker, 31));
    auto* picker = static_cast<RGUIColorPicker*>(editor->pColorPicker);
    EXPECT_EQ(picker->iChosenId, id - 1);
    EXPECT_EQ(picker->iCancelId, id - 2);
    EXPECT_EQ(picker->bOfferTransparent, id != -312);
    EXPECT_EQ(picker->GetTargetCount(), 1);
    EXPECT_EQ(editor->GetTextColorAt(1), before);
    // The cancel put the format button back.
    EXPECT_TRUE(editor->pFormatButton->bVisible);
  }
  editor->SetActivated(false, nullptr, true, true);
}

}  // namespace
