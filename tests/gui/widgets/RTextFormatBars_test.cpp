// The rich-text editor's format button, its formatting bar, the text
// format panel, the small bars, the colour pickers (through a scripted
// picker) and the context menu, driven through the editor's commands and
// its tick the way the frame loop does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/widgets/RGUIButtonToolBarCombo.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RTextFormatBars.h"
#include "foundation/RClipboardText.h"
#include "render/RSpriteTextFormat.h"
#include "text/RClipboard.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"
#include "text/RTextFormatUi.h"
#include "text/RTextSetup.h"

namespace {

// The icon colour the bar tests expect on a button whose format is switched on, fully opaque; the
// switched-off colour is read from the bar itself.
constexpr RColorRGBA kCyan{0, 255, 255, 255};

// A colour picker that answers as the test scripts it: its chosen id with
// the scripted colour, or its cancel id.
class ScriptedPicker : public RGUIControl {
 public:
  ScriptedPicker() : RGUIControl(31, true) {}
  RColorRGBA GetColor() const override { return colour; }
  void Draw(RRectF&, float) override {}
  // Static, so a test can script the answer before a picker exists and read the record after it is
  // gone. SetUp clears the three vectors but leaves scripted and choose as the last test set them,
  // so a test that depends on either must assign it first.
  static inline RColorRGBA scripted{0, 0, 0, 255};
  static inline bool choose = true;
  static inline std::vector<int> shownIds;
  static inline std::vector<std::u16string> labels;
  static inline std::vector<bool> transparent;
  // Per picker, copied from scripted when the picker is shown; GetColor returns this copy, so a
  // later change to scripted does not alter a picker already shown.
  RColorRGBA colour;
};

class FormatBarsTest : public WidgetTest {
 protected:
  // Installs the scripted picker before the editor is created and places the editor under root. At
  // (100, 200) there is room for the 58 by 58 format button above and to the left, which puts it
  // at (42, 132) without clamping.
  void SetUp() override {
    WidgetTest::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
    InstallGuiWidgets();
    ScriptedPicker::shownIds.clear();
    ScriptedPicker::labels.clear();
    ScriptedPicker::transparent.clear();
    RTextFormatBars::ColorPickerUi ui;
    ui.create = []() -> RGUIControl* { return new ScriptedPicker(); };
    // Only the label is recorded. The preview sprite is handed over to this callback, and since
    // the scripted picker keeps and draws nothing it is deleted here; dropping the delete would
    // leak it.
    ui.addColorTarget = [](RGUIControl*, const std::u16string&, const std::u16string& label,
                           RSprite* preview, float, float, float, float, const RColorRGBA&) {
      ScriptedPicker::labels.push_back(label);
      delete preview;
    };
    // Answers at once instead of waiting for input, but by posting a message, so the editor gets
    // its answer only when the queue is delivered. The colour is set before the post, and the
    // picker goes along as the message's last argument.
    ui.show = [](RGUIControl* picker, int32_t chosen, int32_t cancel, RInput* receiver,
                 const std::u16string&, void*, bool transparent, bool, const RRectF&,
                 const RColorRGBA&) {
      auto* p = static_cast<ScriptedPicker*>(picker);
      p->colour = ScriptedPicker::scripted;
      ScriptedPicker::shownIds.push_back(chosen);
      ScriptedPicker::transparent.push_back(transparent);
      RInput::PostMessageFrom(receiver, ScriptedPicker::choose ? chosen : cancel, p);
    };
    RTextFormatBars::SetColorPickerUi(ui);
    editor = new RGUIEditTextMultiline(1, 2, 3, 4, receiver, true);
    editor->SetPosition(100, 200);
    editor->SetSize(400, 200);
    root->AddChild(editor);
  }
  // Open menus, the picker hooks and the format UI are reached through static calls, not through
  // the fixture, so they are put back here before the base teardown; otherwise they could carry
  // over into the next test.
  void TearDown() override {
    RGUIContextMenu::CloseAllContextMenus();
    RTextFormatBars::ResetColorPickerUi();
    RTextFormatUi::Reset();
    WidgetTest::TearDown();
  }

  // Brings the editor to a known start: text set, active, updated on both sides of the activation,
  // caret at 0. Tests that need another caret or a selection set it after this call.
  void Activate(const std::u16string& text) {
    editor->SetText(text.c_str());
    editor->Update();
    editor->SetActivated(true, nullptr, true, false);
    editor->Update();
    editor->GetContent()->SetCaretPosition(0);
  }
  // Reads pFormatButton afresh on each call and checks that the control is alive before the cast,
  // so a button that has been dropped comes back as null. Tests assert on the result before using
  // it.
  RGUIButtonToolBarCombo* Button() {
    if (!IsControlAlive(editor->pFormatButton, 57)) return nullptr;
    return static_cast<RGUIButtonToolBarCombo*>(editor->pFormatButton);
  }
  // Hands the id straight to the editor, skipping the bar or menu that would normally send it.
  // Delivering the queue afterwards means that a scripted picker's posted answer has also been
  // handled when this returns.
  void Command(int id, RGUIControl* sender = nullptr) {
    editor->OnCommand(id, sender, nullptr, nullptr);
    RInput::DeliverQueuedMessages();
  }
  // The editor's tick after a selection change places the button.
  void TickEditor() {
    // The flag is raised by hand, so the placement runs even when the test changed only the
    // editor's position.
    editor->bSelectionChanged = true;
    editor->Tick();
  }
  // One shared instance, not one per editor: its selection and its menu flag outlive a single
  // step, which is why tests clear or reset them before checking.
  static RTextEditState& State() { return RTextEditState::GetInstance(); }

  RGUIEditTextMultiline* editor = nullptr;
};

// The choice turns on the sum of red, green and blue. 128+128+128 = 384 still counts as dark and
// gives RichText2, while one more step of blue, 385, gives RichText. Black and white cover the two
// ends.
TEST_F(FormatBarsTest, TheButtonIconFollowsTheBackgroundBrightness) {
  struct Case {
    RColorRGBA background;
    const char16_t* icon;
  };
  const Case cases[] = {
      {{128, 128, 128, 255}, u"Icons/Colored/RichText2?Diffuse=0xFFFFFFFF"},  // 384
      {{128, 128, 129, 255}, u"Icons/Colored/RichText?Diffuse=0xFFFFFFFF"},   // 385
      {{0, 0, 0, 255}, u"Icons/Colored/RichText2?Diffuse=0xFFFFFFFF"},
      {{255, 255, 255, 255}, u"Icons/Colored/RichText?Diffuse=0xFFFFFFFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RGUIEditTextMultiline::FormatButtonIconFor(c.background), c.icon);
  }
}

TEST_F(FormatBarsTest, ActivationMakesARoundButtonThatPressesMinus297) {
  Activate(u"hello");
  RGUIButtonToolBarCombo* button = Button();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->bVisible);
  EXPECT_FLOAT_EQ(button->iWidth, 58.0f);
  EXPECT_FLOAT_EQ(button->iHeight, 58.0f);
  // The icon may fill half the button in each direction: 58 / 2 = 29.
  EXPECT_FLOAT_EQ(button->iIconLimitW, 29.0f);
  EXPECT_FLOAT_EQ(button->iIconLimitH, 29.0f);
  EXPECT_EQ(button->iPressCommandId, -297);
  // The expected name is cut to the length of the button's own, so a button that holds only the
  // front part of the string still matches. An empty name would match too, which is why the next
  // check demands the icon path.
  EXPECT_EQ(button->GetIconName(),
            std::u16string(RGUIEditTextMultiline::FormatButtonIconFor(button->GetBackgroundColor()))
                .substr(0, button->GetIconName().size()));
  EXPECT_NE(button->GetIconName().find(u"Icons/Colored/RichText"), std::u16string::npos);

  // An owner may drop it early; activation brings a new one.
  editor->CloseFormatButton();
  // The editor lets go of its pointer at once, before the queued deletion below has run.
  EXPECT_EQ(editor->pFormatButton, nullptr);
  DeleteQueuedControls();
  // Deactivated first, so that the following Activate goes from inactive to active again rather
  // than repeating an activation.
  editor->SetActivated(false, nullptr, true, true);
  Activate(u"hello");
  ASSERT_NE(Button(), nullptr);

  // Deactivation drops it; a read-only or disabled editor gets none.
  editor->SetActivated(false, nullptr, true, true);
  EXPECT_EQ(editor->pFormatButton, nullptr);
  // With the flag off, neither activation nor the button's own command -297 may bring a button
  // into being.
  editor->bFormatButtonEnabled = false;
  Activate(u"hello");
  EXPECT_EQ(Button(), nullptr);
  Command(-297);
  EXPECT_EQ(Button(), nullptr);
}

TEST_F(FormatBarsTest, TheFormattingBarHasEightOrTwelveItemsWithBoldToStrikeOutAtFourToSeven) {
  // Runs parallel to icons, indexed by position in the bar. The first eight entries are expected
  // in both passes; the last four, the clipboard commands, only with the clipboard flag set. The
  // first two items carry no command and no icon.
  const int commands[] = {0, 0, -300, -311, -321, -322, -323, -324, -200, -201, -202, -205};
  const char16_t* icons[] = {u"",
                             u"",
                             u"Icons/Simple/64x64/Text",
                             u"Icons/Simple/64x64/ColorPicker",
                             u"Icons/Simple/64x64/Bold",
                             u"Icons/Simple/64x64/Italic",
                             u"Icons/Simple/64x64/Underline",
                             u"Icons/Simple/64x64/StrikeOut",
                             u"GUI/ContextMenu/Copy",
                             u"GUI/ContextMenu/Cut",
                             u"GUI/ContextMenu/Paste",
                             u"GUI/ContextMenu/SelectAll"};
  for (bool clipboard : {false, true}) {
    SCOPED_TRACE(clipboard);
    // Set before the bar is opened by -297, so the item count of this pass reflects it.
    editor->bClipboardItemsInFormatToolBar = clipboard;
    Activate(u"hello world");
    Command(-297);
    RGUIButtonToolBarCombo* button = Button();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsOpen());
    EXPECT_EQ(button->GetOpenSide(), 3);
    RGUIToolBar* bar = button->GetHorizontalBar();
    const int count = clipboard ? 12 : 8;
    ASSERT_EQ(bar->GetItemCount(), count);
    for (int i = 0; i < count; ++i) {
      const RGUIMenuItem* item = bar->GetItemRecord(i);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->iCommand, commands[i]) << i;
      EXPECT_EQ(item->sIcon, icons[i]) << i;
      // Every item names the editor as its target, including the two with command 0.
      EXPECT_EQ(item->target, editor) << i;
    }
    // Drops the button together with its open bar, so the second pass builds both from scratch
    // with the other flag value.
    editor->SetActivated(false, nullptr, true, true);
    DeleteQueuedControls();
  }
}

TEST_F(FormatBarsTest, APressOnTheButtonOpensTheBarAndItsBoldItemBoldsTheSelection) {
  // As the frame does: the top layer takes input before the page.
  app.onEvent = [this](const RInputEvent& event) {
    std::vector<RGUIControl*> top = GetTopLayerOrder();
    // Walks the list from its end, so the control on top is asked first, and stops at the first
    // one that takes the event. The editor is skipped because root passes the event to it below;
    // asking it here as well could handle one event twice.
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
      if (*it == editor || !IsControlAlive(*it)) continue;
      if ((*it)->HandleInput(::GetScreenRect(), 1.0f, &event, true)) return;
    }
    root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
  };
  Activate(u"press bold");
  editor->GetContent()->SelectRange(0, 5, editor->GetContent()->GetDefaultSelectionColor());
  TickEditor();
  // Lets queued top-layer changes take effect, so the button is in the order that the event
  // handler above walks when the press comes.
  ProcessTopLayerQueue();
  RGUIButtonToolBarCombo* button = Button();
  ASSERT_NE(button, nullptr);
  // The button's relative position is used as a screen position. With the editor at (100, 200) the
  // button stands at (42, 132), so the press lands on (71, 161).
  const float cx = button->iRelativeX + button->iWidth / 2;
  const float cy = button->iRelativeY + button->iHeight / 2;
  Press(cx, cy);
  Release(cx, cy);
  RInput::DeliverQueuedMessages();
  ASSERT_TRUE(button->IsOpen());
  // The release reaches the editor, which drops the selection: select again.
  editor->GetContent()->SelectRange(0, 5, editor->GetContent()->GetDefaultSelectionColor());
  // Runs 60 frames of 16 ms, 960 ms in all, so the bar has opened before the bold item's rectangle
  // is read. Read earlier, the rectangle could be empty or still moving, and the press would miss.
  for (int i = 0; i < 60; ++i) {
    AdvanceClock(16);
    button->Update();
    button->Tick();
  }
  RGUIButton* bold = button->GetHorizontalBar()->GetButton(4);
  const RRectF r = bold->GetScreenRect(true, false);
  ASSERT_GT(r.right, r.left);
  const float bx = (r.left + r.right) / 2;
  const float by = (r.top + r.bottom) / 2;
  Press(bx, by);
  Release(bx, by);
  RInput::DeliverQueuedMessages();
  // The selection 0 to 5 covers "press", so index 2 lies inside it and index 7, in "bold",
  // outside.
  EXPECT_TRUE(editor->GetBoldAt(2));
  EXPECT_FALSE(editor->GetBoldAt(7));
}

TEST_F(FormatBarsTest, BoldToStrikeOutAreMarkedCyanWhenOn) {
  Activate(u"hello world");
  Command(-297);
  RGUIToolBar* bar = Button()->GetHorizontalBar();
  // Sampled while the text is still plain, as the reference for an unmarked button. It must differ
  // from cyan or the checks below would prove nothing.
  const RColorRGBA off = bar->GetButton(4)->GetIconColor();
  ASSERT_NE(off, kCyan);
  editor->GetContent()->SelectRange(0, 5, editor->GetContent()->GetDefaultSelectionColor());
  struct Case {
    int command;
    int item;
  };
  // The formats pile up on the same selection, since none is switched off again; each pass checks
  // only the item it has just turned on. By the last pass all four are on, which gives the
  // plain-text check at the end something to clear.
  for (const Case c : {Case{-321, 4}, Case{-322, 5}, Case{-323, 6}, Case{-324, 7}}) {
    SCOPED_TRACE(c.command);
    Command(c.command);
    editor->GetContent()->UpdateFormatToolbarState();
    EXPECT_EQ(bar->GetButton(c.item)->GetIconColor(), kCyan);
  }
  // A caret in plain text marks nothing.
  State().ClearSelection();
  // Position 9 lies in "world", beyond the formatted 0 to 5. The selection is cleared first, so
  // that the bar has only the caret to go by.
  editor->GetContent()->SetCaretPosition(9);
  editor->GetContent()->UpdateFormatToolbarState();
  for (int i = 4; i < 8; ++i) EXPECT_EQ(bar->GetButton(i)->GetIconColor(), off) << i;
}

TEST_F(FormatBarsTest, ThePlacementStandsAboveLeftAndIsClampedToTheScreen) {
  struct Case {
    float left, top;
    bool open;
    const char* what;
  };
  const Case cases[] = {
      {100, 200, false, "above and left of the editor"},
      {0, 0, false, "clamped into the top-left corner"},
      {700, 200, true, "moved left with an open bar at the right edge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    editor->SetPosition(c.left, c.top);
    Activate(u"place");
    if (c.open) Command(-297);
    RGUIButtonToolBarCombo* button = Button();
    ASSERT_NE(button, nullptr);
    TickEditor();
    // The button goes 58 left of the editor, its own width, and 68 up, its height plus a gap of
    // 10, neither below 0. (100, 200) gives (42, 132) and (0, 0) stays (0, 0). For (700, 200) x
    // starts at 642 and becomes 800 - extent once the open bar passes the 800 wide screen.
    float x = std::max(c.left - 58.0f, 0.0f);
    const float y = std::max(c.top - 68.0f, 0.0f);
    // The content can be narrower than the button, so the width that must fit is at least 58.
    const float extent = std::max(button->GetContentWidth(), 58.0f);
    if (x + extent > 800) x = 800 - extent;
    EXPECT_FLOAT_EQ(button->iRelativeX, x);
    EXPECT_FLOAT_EQ(button->iRelativeY, y);
    if (c.open) {
      // Makes sure the third case really exercises the shift: x must end up left of the unclamped
      // 642, which needs an extent above 158.
      EXPECT_GT(extent, 58.0f);
      EXPECT_LT(button->iRelativeX, c.left - 58.0f);
    }
    editor->SetActivated(false, nullptr, true, true);
    DeleteQueuedControls();
  }
}

TEST_F(FormatBarsTest, InAnInputDialogTheButtonIsNeverLeftOfTheDialog) {
  RGUIControl* dialog = CreateControlByType(38, true);
  ASSERT_NE(dialog, nullptr);
  dialog->SetPosition(300, 100);
  dialog->SetSize(400, 400);
  root->AddChild(dialog);
  // The editor is taken out of root before it joins the dialog, so it has one parent at a time.
  // Its position then counts from the dialog: (0, 150) inside (300, 100) is (300, 250) on screen.
  root->RemoveChild(editor);
  dialog->AddChild(editor);
  editor->SetPosition(0, 150);
  Activate(u"dialog");
  TickEditor();
  ASSERT_NE(Button(), nullptr);
  // The usual 58 to the left would give 242, outside the dialog, so x is held at the dialog's left
  // edge, 300. The height follows the normal rule: 250 - 68 = 182.
  EXPECT_FLOAT_EQ(Button()->iRelativeX, 300.0f);
  EXPECT_FLOAT_EQ(Button()->iRelativeY, 250.0f - 68.0f);
}

TEST_F(FormatBarsTest, TheContextMenuEnablesByTheTable) {
  struct Case {
    const char* what;
    int selStart, selEnd;  // -1: no selection
    bool readOnly;
    bool enabled[5];  // copy, cut, paste, delete, select all
  };
  // Copy needs a selection; cut and delete need a selection and a writable editor; paste needs
  // only a writable one. Select all is on in either mode until the selection already covers all
  // six characters.
  const Case cases[] = {
      {"no selection", -1, -1, false, {false, false, true, false, true}},
      {"no selection, read-only", -1, -1, true, {false, false, false, false, true}},
      {"part selected", 0, 3, false, {true, true, true, true, true}},
      {"part selected, read-only", 0, 3, true, {true, false, false, false, true}},
      {"all selected", 0, 6, false, {true, true, true, true, false}},
  };
  const int commands[5] = {-200, -201, -202, -204, -205};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Activate(u"menu x");
    if (c.selStart >= 0) {
      editor->GetContent()->SelectRange(c.selStart, c.selEnd,
                                        editor->GetContent()->GetDefaultSelectionColor());
    }
    editor->bReadOnly = c.readOnly;
    // Cleared by hand, so that the check after ShowContextMenu can only pass if that call set it.
    State().SetContextMenuOpen(false);
    editor->ShowContextMenu();
    RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(State().IsContextMenuOpen());
    EXPECT_FALSE(menu->IsListMode());
    ASSERT_EQ(menu->GetItemCount(), 5);
    for (int i = 0; i < 5; ++i) {
      const RGUIContextMenuItem& item = MenuPeek::Item(menu, i);
      EXPECT_EQ(item.iCommand, commands[i]) << i;
      EXPECT_EQ(item.pReceiver, editor) << i;
      EXPECT_EQ(item.bEnabled, c.enabled[i]) << i;
    }
    RGUIContextMenu::CloseAllContextMenus();
    // The same editor serves every case, so read-only must be undone here before the next
    // Activate.
    editor->bReadOnly = false;
    editor->SetActivated(false, nullptr, true, true);
    DeleteQueuedControls();
  }
  // An inactive editor opens none.
  State().SetContextMenuOpen(false);
  // The last pass of the loop left the editor deactivated, and the flag was cleared just above, so
  // it must still be false after the call.
  editor->ShowContextMenu();
  EXPECT_FALSE(State().IsContextMenuOpen());
}

// Each entry of the editor's context menu, clicked as a user clicks it,
// acts on the editor: "menu" of "menu x" is selected, "ab" is on the
// clipboard.
TEST_F(FormatBarsTest, EachContextMenuEntryActsOnTheEditorWhenClicked) {
  struct Case {
    const char* what;
    int entry;  // copy, cut, paste, delete, select all
    std::u16string text;
    std::u16string clipboard;
    int selected;
  };
  // In each case "menu" is selected and the clipboard starts as "ab". Cut leaves " x" and puts
  // "menu" on the clipboard; paste replaces the selection, giving "ab x" with nothing selected;
  // delete removes it without touching the clipboard; select all widens the selection from 4 to 6.
  const Case cases[] = {
      {"copy", 0, u"menu x", u"menu", 4},
      {"cut", 1, u" x", u"menu", 0},
      {"paste", 2, u"ab x", u"ab", 0},
      {"delete", 3, u" x", u"ab", 0},
      {"select all", 4, u"menu x", u"ab", 6},
  };
  RMemoryClipboard clipboard;
  RClipboardText::Install(&clipboard);
  RGUIContextMenu* menu = nullptr;
  // Captures menu by reference because each case assigns a new one. The alive check covers the
  // time before the first menu and after one has been deleted; events the menu does not take go on
  // to root.
  app.onEvent = [&menu, this](const RInputEvent& event) {
    if (IsControlAlive(menu) && menu->HandleInput(::GetScreenRect(), 1.0f, &event, true)) return;
    root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set again for every case, since copy and cut replace the clipboard's content.
    ASSERT_TRUE(RClipboard::SetText(u"ab"));
    Activate(u"menu x");
    editor->GetContent()->SelectRange(0, 4, editor->GetContent()->GetDefaultSelectionColor());
    editor->ShowContextMenu();
    menu = RGUIContextMenu::GetOpenContextMenu();
    ASSERT_NE(menu, nullptr);
    ProcessTopLayerQueue();
    // Gives the menu 30 frames of 16 ms, 480 ms, to open and lay out its entries before their
    // rectangles are read.
    for (int frame = 0; frame < 30; ++frame) {
      AdvanceClock(16);
      menu->Update();
      menu->Tick();
    }
    ASSERT_EQ(menu->GetChildCount(), 5);
    const RRectF r = menu->GetChild(c.entry)->GetScreenRect(true, false);
    const float x = (r.left + r.right) / 2;
    const float y = (r.top + r.bottom) / 2;
    // The release of the press that opened the menu chooses nothing.
    Release(x, y);
    EXPECT_TRUE(menu->IsOpen());
    Press(x, y);
    Release(x, y);
    // The paste's text arrives as a posted message.
    RInput::DeliverQueuedMessages();
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(std::u16string(editor->GetText()), c.text);
    std::u16string now;
    bool present = false;
    // Read through RClipboardText, where the memory clipboard was installed, rather than through
    // the RClipboard call that wrote the starting text.
    ASSERT_TRUE(RClipboardText::GetText(now, present));
    EXPECT_EQ(now, c.clipboard);
    EXPECT_EQ(State().GetSelectionLength(), c.selected);
    editor->SetActivated(false, nullptr, true, true);
    DeleteQueuedControls();
  }
  // Uninstalled before the local clipboard object goes out of scope, so no pointer to it remains.
  RClipboardText::Install(nullptr);
}

// Every control below root, depth first.
void Collect(RGUIControl* root, std::vector<RGUIControl*>* out) {
  for (int i = 0; i < root->GetChildCount(); ++i) {
    RGUIControl* child = root->GetChild(i);
    if (child == nullptr) continue;
    out->push_back(child);
    Collect(child, out);
  }
}

TEST_F(FormatBarsTest, ThePanelShowsTheHeightAtTheCaretAndTheFontAtTheSelectionStart) {
  Activate(u"alpha beta");
  RGUITextMultilineContent* content = editor->GetContent();
  // Start 6 and length 4 cover "beta". Font and height are written directly to the layout, so the
  // Relayout below is needed before positions and heights are read.
  content->layout.SetFontRange(u"LiberationMono", 6, 4);
  content->layout.SetTextHeightRange(30.0f, 6, 4);
  content->Relayout(true);
  // The selection starts in the taller mono run; the caret stays at 0.
  content->SelectRange(6, 9, content->GetDefaultSelectionColor());
  ASSERT_TRUE(State().HasSelection());
  const int caret = State().GetCaretPosition();
  // Both values must differ between the two places; if they were equal, the test could not tell
  // whether the panel read the caret or the selection start.
  ASSERT_NE(editor->GetTextHeightAt(caret), editor->GetTextHeightAt(6));
  ASSERT_NE(std::u16string(editor->GetFontNameAt(0)), std::u16string(editor->GetFontNameAt(6)));
  Command(-300);
  RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->IsListMode());
  EXPECT_TRUE(State().IsToolBarShown());
  std::vector<RGUIControl*> all;
  Collect(menu, &all);
  // In list mode the menu has a separate list, so its controls are gathered as well as the menu's
  // own children.
  if (menu->GetList()) Collect(reinterpret_cast<RGUIControl*>(menu->GetList()), &all);
  RGUISliderH* slider = nullptr;
  RGUIButton* font = nullptr;
  int bars = 0;
  for (RGUIControl* c : all) {
    // The controls are told apart by type number, 11 for the slider and 21 for a bar, and the font
    // button by its command -301.
    if (c->ctControlType == 11) slider = static_cast<RGUISliderH*>(c);
    if (auto* b = dynamic_cast<RGUIButton*>(c); b && b->iCommandId == -301) font = b;
    if (c->ctControlType == 21) ++bars;
  }
  ASSERT_NE(slider, nullptr);
  ASSERT_NE(font, nullptr);
  // The slider works in unscaled units, so the editor's height is converted back before comparing.
  EXPECT_FLOAT_EQ(slider->fVal, DpiUnscaleY(editor->GetTextHeightAt(caret)));
  EXPECT_FLOAT_EQ(slider->fMin, 10);
  EXPECT_FLOAT_EQ(slider->fMax, 72);
  const std::u16string icon = font->GetIconName();
  // A result of 0 means the name begins with this path; whatever follows it is left open.
  EXPECT_EQ(icon.find(u"Fonts/FNT/Previews/LiberationMono"), 0u)
      << std::string(icon.begin(), icon.end());
  EXPECT_GE(bars, 2);
}

TEST_F(FormatBarsTest, TheSmallBarsCarryTheirThreeCommands) {
  Activate(u"bars");
  struct Case {
    int command;
    int ids[3];
  };
  // Each opening command maps to three item commands in a fixed order. The three under -311 are
  // the ones that open the colour pickers in the next test.
  for (const Case c : {Case{-303, {-305, -306, -307}}, Case{-304, {-308, -309, -310}},
                       Case{-311, {-312, -315, -318}}}) {
    SCOPED_TRACE(c.command);
    Command(c.command, editor);
    RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->IsListMode());
    ASSERT_EQ(menu->GetItemCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(MenuPeek::Item(menu, i).iCommand, c.ids[i]);
    RGUIContextMenu::CloseAllContextMenus();
    DeleteQueuedControls();
  }
}

TEST_F(FormatBarsTest, AScriptedPickersColourReachesTheSelection) {
  Activate(u"colour me");
  Command(-297);
  RGUITextMultilineContent* content = editor->GetContent();
  content->SelectRange(0, 6, content->GetDefaultSelectionColor());
  ScriptedPicker::scripted = RColorRGBA(200, 10, 20, 255);
  ScriptedPicker::choose = true;
  Command(-312);
  // The picker is shown with a chosen id one below the command that opened it: -312 gives -313,
  // and later -315 gives -316 and -318 gives -319.
  EXPECT_EQ(ScriptedPicker::shownIds, (std::vector<int>{-313}));
  // The range 0 to 6 covers "colour"; index 2 is inside it and index 8, in "me", is not.
  EXPECT_EQ(editor->GetTextColorAt(2), RColorRGBA(200, 10, 20, 255));
  EXPECT_NE(editor->GetTextColorAt(8), RColorRGBA(200, 10, 20, 255));

  // Highlight and background offer transparency; a cancel changes nothing.
  ScriptedPicker::choose = false;
  // Taken after the text colour was changed and before the two cancelled pickers, so a difference
  // could only come from them.
  const RColorRGBA before = editor->GetSelectionColorAt(2);
  Command(-315);
  Command(-318);
  EXPECT_EQ(ScriptedPicker::shownIds, (std::vector<int>{-313, -316, -319}));
  EXPECT_EQ(ScriptedPicker::transparent, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(editor->GetSelectionColorAt(2), before);
  EXPECT_TRUE(IsControlAlive(Button(), 57));
  EXPECT_TRUE(Button()->bVisible);

  // Without a format button no picker opens.
  editor->SetActivated(false, nullptr, true, true);
  // Deactivation has dropped the button. The call must report false, and the count of shown
  // pickers must stay at the three from above.
  EXPECT_FALSE(editor->OpenTextColorPicker());
  EXPECT_EQ(ScriptedPicker::shownIds.size(), 3u);
}

}  // namespace
