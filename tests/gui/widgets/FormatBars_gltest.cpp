// Screenshots of the rich-text editor's format button with its open
// 12-item formatting bar (bold marked) and of the text format panel, per
// skin, probed and saved for a person to look at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIButtonToolBarCombo.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIToolBar.h"
#include "support/SheetHarness.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextFormatUi.h"
#include "text/RTextSetup.h"

namespace {

// Opens a rich-text editor's formatting bar and then its format panel by sending commands to the
// editor, and checks both in pictures. Frames advances the clock and ticks the controls, so it has
// to run between a command and the picture that shows its result. Draw and TearDown both treat the
// editor apart from the rest of the top layer, because it is a child of the root.
class FormatBarsSheetTest : public SheetHarness {
 protected:
  void SetUp() override {
    SheetHarness::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
    InstallGuiWidgets();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"Icons/Colored", u"GUI/ContextMenu",
                                            u"GUI/Panels/Default", u"GUI/ScrollBars/Default",
                                            u"Fonts/FNT/Previews"}));
  }
  void TearDown() override {
    RGUIContextMenu::CloseAllContextMenus();
    for (RGUIControl* c : GetTopLayerOrder()) {
      // The editor is left to the root that owns it. It is non-null here only when an assertion
      // ended the test early.
      if (c != editor) c->DeleteLater();
    }
    RTextFormatUi::Reset();
    SheetHarness::TearDown();
  }

  // Each round is 16 ms of frame time, so 60 rounds make 960 ms. The top-layer queue goes first,
  // so a control queued earlier is ticked in the same round.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      ProcessTopLayerQueue();
      RInput::DeliverQueuedMessages();
      root->Tick();
      root->TickChildren();
      for (RGUIControl* c : GetTopLayerOrder()) {
        if (IsControlAlive(c) && c->bVisible) {
          c->Update();
          c->Tick();
        }
      }
    }
  }

  // The page, then the top layer as the frame draws it.
  ImageProbe::Picture Draw() {
    std::vector<RGUIControl*> top;
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c) && c != editor) top.push_back(c);
    }
    // The flag is set for the page too: an active editor draws only while it is on, and here the
    // editor is drawn as the root's child.
    SetDrawingTopLayer(true);
    ImageProbe::Picture p = DrawSheet(top, 3);
    SetDrawingTopLayer(false);
    return p;
  }

  RGUIButtonToolBarCombo* Button() {
    // The static cast below checks nothing itself, so it relies on this test; without a matching
    // live button the result is null.
    if (!IsControlAlive(editor->pFormatButton, 57)) return nullptr;
    return static_cast<RGUIButtonToolBarCombo*>(editor->pFormatButton);
  }

  RGUIEditTextMultiline* editor = nullptr;
};

TEST_F(FormatBarsSheetTest, TheTwelveItemBarAndTheTextFormatPanelPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editor = new RGUIEditTextMultiline(1, 2, 3, 4, &app, true);
    // The bar is expected to hold 12 items with this flag on.
    editor->bClipboardItemsInFormatToolBar = true;
    editor->SetPosition(150, 260);
    editor->SetSize(560, 220);
    editor->SetFade(false);
    root->AddChild(editor);
    editor->SetText(u"Bold words and plain words in a rich-text editor");
    editor->Update();
    editor->SetActivated(true, nullptr, true, false);
    editor->Update();
    // Selects the four letters of "Bold", so the commands that follow apply to that word.
    editor->GetContent()->SelectRange(0, 4, editor->GetContent()->GetDefaultSelectionColor());
    editor->OnCommand(-297, nullptr, nullptr, nullptr);
    editor->OnCommand(-321, nullptr, nullptr, nullptr);
    editor->GetContent()->UpdateFormatToolbarState();
    Frames(60);
    RGUIButtonToolBarCombo* button = Button();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsOpen());
    RGUIToolBar* bar = button->GetHorizontalBar();
    ASSERT_EQ(bar->GetItemCount(), 12);
    ImageProbe::Picture bars = Draw();
    Save(bars, "FormatBar12_" + name);
    // The bold item's icon is drawn cyan in the bar's band, right of the
    // round button.
    const RRectF b{button->iRelativeY, button->iRelativeX, button->iRelativeY + button->iHeight,
                   button->iRelativeX + button->iWidth};
    int cyanish = 0;
    for (int y = int(b.top); y < int(b.bottom); ++y) {
      // The band is one button height wide per item, clamped to the picture: a button 40 high
      // ending at x = 150 gives 150 to 629.
      for (int x = int(b.right); x < std::min(int(b.right + 12 * button->iHeight), bars.width);
           ++x) {
        const uint8_t* px = bars.At(x, y);
        // Green and blue must each exceed red by more than 60: (0, 200, 220) counts, while greys,
        // with equal channels, do not.
        cyanish += px[1] > px[0] + 60 && px[2] > px[0] + 60;
      }
    }
    EXPECT_GT(cyanish, 20);
    // The round button stands above and left of the editor.
    EXPECT_LT(b.right, 151.0f);
    // The editor stands at (150, 260); the limits leave one pixel for rounding.
    EXPECT_LT(b.bottom, 261.0f);

    // The text format panel, opened from the bar's text item.
    editor->OnCommand(-300, bar->GetButton(2), nullptr, nullptr);
    Frames(60);
    RGUIContextMenu* panel = RGUIContextMenu::GetOpenContextMenu();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->IsListMode());
    ImageProbe::Picture shot = Draw();
    Save(shot, "FormatPanel_" + name);
    EXPECT_GT(panel->GetListHeight(), 150.0f);

    RGUIContextMenu::CloseAllContextMenus();
    editor->SetActivated(false, nullptr, true, true);
    Frames(5);
    // The next skin gets a new root and a new editor, so the old pointer must not stay behind for
    // Draw or TearDown to compare with.
    editor = nullptr;
  }
}

}  // namespace
