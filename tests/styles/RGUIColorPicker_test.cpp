// The colour picker without a screen: its commands and results, the recent
// preset list OK keeps, the palette editor and its file (in the test run's
// own HOME), and the callers that open it - the rich-text editor's colour
// buttons and the input dialog's. Colours here come from presets; the
// sampled colours are the gl tests'.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiHooks.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RGuiWidgetsSetup.h"
#include "gui/widgets/RTextFormatBars.h"
#include "render/RFont.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RColorSchemaList.h"
#include "styles/RGUIColorPicker.h"
#include "styles/RGUIColorPreset.h"
#include "styles/RStylesSetup.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextFormatUi.h"
#include "text/RTextSetup.h"

namespace {

namespace fs = std::filesystem;

// Serves as the fallback for GetAttributeColor, so an attribute that is not there reads as four
// zeros and fails a comparison with a real colour instead of passing by luck.
constexpr RColorRGBA kNone{0, 0, 0, 0};

// Filled by the action bar hook and searched by Told. It is a global because the hook's lambda
// captures nothing. SetUp empties it, and a test that loops over cases has to empty it again for
// each case, or a message from an earlier case would count.
std::vector<std::u16string> gMessages;

std::string U8(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

// Drives a real picker with no drawing: input goes straight to HandleInput or OnCommand, Step
// plays the frames, and the answer is read from the receiver's command list. Whatever a test
// leaves in the top layer is removed by TearDown.
class ColorPickerTest : public GuiTest {
 protected:
  // Fonts are loaded once for the suite, not for each test. A fixture derived from this one is a
  // suite of its own and runs this again, which it needs because TearDownTestSuite has deleted the
  // families by then.
  static void SetUpTestSuite() {
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  static void TearDownTestSuite() { RFont::DeleteAllFamilies(); }

 public:
  // The base fixture comes first, then the installers, and the message hook last. The schema
  // folder is removed as well, so a test starts with no palette file unless it writes one itself.
  void SetUp() override {
    GuiTest::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
    InstallGuiWidgets();
    InstallStyles();
    gMessages.clear();
    // The current table is copied and one entry replaced before it goes back, so the hooks that
    // the installers set stay in force.
    RGuiHooks::Table hooks = RGuiHooks::Get();
    hooks.showActionBarMessage = [](const std::u16string& text, int) {
      gMessages.push_back(text);
    };
    RGuiHooks::Install(hooks);
    std::error_code ignored;
    fs::remove_all(SchemaFolder(), ignored);
  }
  // Pickers and dialogs still in the top layer are queued for deletion before the base fixture
  // goes down. The hooks for the format bars and the text format UI are reset too, so they do not
  // reach into the next test.
  void TearDown() override {
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    std::error_code ignored;
    // Owner rights are given back before the removal, because a folder its owner cannot write to
    // cannot be emptied. The error code overloads make a missing folder no failure.
    fs::permissions(SchemaFolder(), fs::perms::owner_all, ignored);
    fs::remove_all(SchemaFolder(), ignored);
    RTextFormatBars::ResetColorPickerUi();
    RTextFormatUi::Reset();
    GuiTest::TearDown();
  }

  static std::string SchemaFolder() { return U8(RFile::GetAppDataFolder()) + "/Schema"; }
  static std::string PaletteFile() { return SchemaFolder() + "/UserColorSchemaList.xml"; }

  // The frame's steps without drawing: queued user messages, the input
  // ring and the posts, the top layer's queue, the layout.
  void Step() {
    // The order matters: input and posts are delivered first, so a control they open is taken from
    // the top layer queue and laid out in the same step.
    RInput::DispatchPending(&app);
    ProcessTopLayerQueue();
    for (RGUIControl* c : GetTopLayerOrder()) {
      // An earlier delivery or Update can end the life of a control in the list, so it is checked
      // before it is touched.
      if (IsControlAlive(c)) c->Update();
    }
  }

  static RInputEvent Pointer(uint32_t message, const RPointF& at) {
    RInputEvent e;
    e.uMessage = message;
    // The raw and the scaled position are the same here, which fits the scale of 1.0 that the
    // tests pass to HandleInput.
    e.fX = e.fRawX = at.x;
    e.fY = e.fRawY = at.y;
    e.bHasPosition = true;
    return e;
  }

  // A press and a release at the centre of a control of the picker, given
  // to the picker as the top layer gives them, then the frames that deliver
  // the button's post and the picker's answer.
  void Tap(RGUIColorPicker* picker, RGUIControl* control, RPointF offset = {0, 0}) {
    // The layout is brought up to date before the rectangle is read; otherwise a press right after
    // a change of mode or of the item count could aim at an old position.
    picker->Update();
    const RRectF r = control->GetScreenRect(true, false);
    const RPointF centre{(r.left + r.right) / 2 + offset.x, (r.top + r.bottom) / 2 + offset.y};
    for (uint32_t m : {513u, 514u}) {
      const RInputEvent e = Pointer(m, centre);
      picker->HandleInput(::GetScreenRect(), 1.0f, &e, false);
    }
    // Two steps are needed, because the button's command reaches the picker in the first and the
    // picker's own post reaches the receiver in the second.
    Step();
    Step();
  }

  void Escape(RGUIColorPicker* picker) {
    RInputEvent e;
    e.uMessage = 9999;
    picker->HandleInput(::GetScreenRect(), 1.0f, &e, false);
    Step();
  }

  // A picker with one target of each kind: a fill path, a frame path and
  // a text, as the style panels give them.
  RGUIColorPicker* NewPicker() {
    // The order of adding fixes the target indices that FindValue and GetTargetSprite take: 0 is
    // the fill, 1 the frame and 2 the text. The start colours differ, so a test can tell which
    // target a stored colour came from.
    auto* picker = new RGUIColorPicker(true);
    auto* fill = new RSpritePathAdvance();
    fill->AddRectFromPoints({0, 0}, {80, 50});
    fill->bFill = true;
    fill->cFillColor = {200, 200, 200, 255};
    picker->AddColorTarget(u"", u"Fill", fill, 0, 0, 80, 50, {200, 200, 200, 255});
    auto* frame = new RSpritePathAdvance();
    frame->AddRectFromPoints({0, 0}, {80, 50});
    picker->AddColorTarget(u"", u"Frame", frame, 0, 0, 80, 50, {10, 10, 10, 255});
    auto* text = new RSpriteTextSingleline();
    text->SetText(u"Title");
    picker->AddColorTarget(u"", u"Title", text, 10, 10, 60, 20, {20, 30, 40, 255});
    return picker;
  }

  // Preset i is built from v = 10 * i + 5, so preset 0 has v = 5 and preset 1 has v = 15, giving
  // back (15, 100, 200), frame (15, 0, 0) and text (0, 15, 0). The value fits a byte up to i = 25.
  // The picker keeps a plain pointer to the list and may write to it on OK, so the list has to
  // outlive the open picker.
  static std::unique_ptr<RXMLTag> Presets(int count) {
    auto list = std::make_unique<RXMLTag>(u"Presets");
    for (int i = 0; i < count; ++i) {
      const uint8_t v = static_cast<uint8_t>(10 * i + 5);
      list->AddChild(MakeColorPresetXmlAll({v, 100, 200, 255}, {v, 0, 0, 255}, {0, v, 0, 255}));
    }
    return list;
  }

  // Gets the picker's results. Most tests show the picker with 1 as the confirming command and 2
  // as the cancelling one; the palette editor uses 11 and 12.
  TestControl receiver;
};

// ---------------------------------------------------------------------------
// Results.

TEST_F(ColorPickerTest, EachWayOutPostsOneResultAndClosesThePicker) {
  // One way of leaving the picker. The expected posts are compared as a whole list, so a second
  // post fails the case just as a missing one does. A value0 left as {} skips the check of the
  // fill colour.
  struct Case {
    const char* name;
    bool transparent;
    bool presetMode;
    std::function<void(ColorPickerTest&, RGUIColorPicker*)> act;
    std::vector<int> posted;
    RColorRGBA value0;
  };
  const std::vector<Case> cases = {
      {"OK", false, false,
       [](ColorPickerTest& t, RGUIColorPicker* p) { t.Tap(p, p->GetOkButton()); }, {1}, {}},
      {"Cancel", false, false,
       [](ColorPickerTest& t, RGUIColorPicker* p) { t.Tap(p, p->GetCancelButton()); }, {2}, {}},
      {"Transparent", true, false,
       [](ColorPickerTest& t, RGUIColorPicker* p) { t.Tap(p, p->GetTransparentButton()); }, {1},
       kNone},
      {"escape twice", false, false,
       [](ColorPickerTest& t, RGUIColorPicker* p) {
         // The two escapes together must give a single cancel, not one for each.
         t.Escape(p);
         t.Escape(p);
       },
       {2}, {}},
      {"a preset in the popup", true, true,
       [](ColorPickerTest& t, RGUIColorPicker* p) {
         // The transparent button takes child 0 in this case, so child 2 is preset 1, whose v is
         // 15. In the popup a preset is an answer by itself: it sets the colours, posts the
         // confirming command and closes.
         t.Tap(p, p->GetPresetPanel()->GetChild(2));
       },
       {1}, {15, 100, 200, 255}},
      {"the popup's close button", false, true,
       [](ColorPickerTest& t, RGUIColorPicker* p) { t.Tap(p, p->GetCloseButton()); }, {2}, {}},
      {"a press outside the popup", false, true,
       [](ColorPickerTest& t, RGUIColorPicker* p) {
         // The point is far from the rectangle around (100, 100) that Show is given, so the press
         // hits none of the popup's controls.
         for (uint32_t m : {513u, 514u}) {
           const RInputEvent e = Pointer(m, {790, 590});
           p->HandleInput(::GetScreenRect(), 1.0f, &e, false);
         }
         // One step is enough here, since no button stands between the press and the picker's
         // post.
         t.Step();
       },
       {2}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    receiver.commands.clear();
    const auto presets = Presets(3);
    RGUIColorPicker* picker = NewPicker();
    picker->Show(1, 2, &receiver, u"Title", presets.get(), c.transparent, c.presetMode,
                 {100, 100, 160, 400});
    Step();
    // Stops the test if the picker came up in the other mode, because the actions below tap
    // buttons that belong to one mode.
    ASSERT_EQ(picker->IsPresetMode(), c.presetMode);
    c.act(*this, picker);
    EXPECT_EQ(receiver.commands, c.posted);
    EXPECT_FALSE(picker->IsOpen());
    if (c.value0 != RColorRGBA()) {
      EXPECT_EQ(picker->FindValue(0), c.value0);
    }
    // The picker is destroyed within its own round, while the preset list it points to still
    // exists and before the next picker opens.
    picker->DeleteLater();
    DeleteQueuedControls();
  }
}

// With the transparent button present, child index and preset index differ by one, while the
// command ids still start at 3000 for the first preset. Code that turns a child into a preset has
// to allow for that shift.
TEST_F(ColorPickerTest, TheTransparentButtonIsChildZeroAndPresetsFollowIt) {
  const auto presets = Presets(2);
  RGUIColorPicker* picker = NewPicker();
  picker->Show(1, 2, &receiver, u"", presets.get(), true, false, {});
  RGUIPanel* panel = picker->GetPresetPanel();
  ASSERT_EQ(panel->GetChildCount(), 3);
  EXPECT_EQ(panel->GetChild(0), picker->GetTransparentButton());
  EXPECT_EQ(static_cast<RGUIButton*>(panel->GetChild(1))->iCommandId, 3000);
  // Preset 1 (command 3001) is child 2: its colours reach the targets.
  picker->OnCommand(3001, nullptr, nullptr, nullptr);
  EXPECT_EQ(picker->FindValue(0), RColorRGBA(15, 100, 200, 255));
  EXPECT_EQ(picker->FindValue(1), RColorRGBA(15, 0, 0, 255));
  EXPECT_EQ(picker->FindValue(2), RColorRGBA(0, 15, 0, 255));
  // In the full picker a preset just recolours the targets and the user still has to confirm,
  // unlike in the popup.
  EXPECT_TRUE(picker->IsOpen());
  picker->DeleteLater();
}

// A popup with nothing to choose from would be a dead end, so the request for preset mode is
// dropped both for an empty list and for a null one.
TEST_F(ColorPickerTest, PresetModeWithoutPresetsOpensTheFullPicker) {
  const auto empty = Presets(0);
  // The cast gives both entries of the braced list the same type; a bare nullptr would keep the
  // loop's type from being deduced.
  for (RXMLTag* list : {empty.get(), static_cast<RXMLTag*>(nullptr)}) {
    RGUIColorPicker* picker = NewPicker();
    picker->Show(1, 2, &receiver, u"", list, false, true, {100, 100, 160, 400});
    Step();
    EXPECT_FALSE(picker->IsPresetMode());
    EXPECT_TRUE(picker->GetOkButton()->bVisible);
    EXPECT_FALSE(picker->GetCloseButton()->bVisible);
    picker->DeleteLater();
  }
}

// The last argument of AddOptionCheckBox is the index of the target that the box shows or hides.
// Index 7 lies beyond the picker's three targets, and the box must still exist, keep its state and
// do no harm.
TEST_F(ColorPickerTest, AnOptionBoxShowsAndHidesItsTargetsPreview) {
  RGUIColorPicker* picker = NewPicker();
  picker->AddOptionCheckBox(u"Frame", true, 20, 1);
  picker->AddOptionCheckBox(u"No such target", false, 20, 7);
  picker->Show(1, 2, &receiver, u"", nullptr, false, false, {});
  Step();
  auto* box = static_cast<RGUICheckBox*>(picker->GetOptionPanel()->GetChild(0));
  EXPECT_TRUE(picker->GetTargetSprite(1)->IsVisible());
  Tap(picker, box);
  EXPECT_FALSE(box->IsChecked());
  EXPECT_FALSE(picker->GetTargetSprite(1)->IsVisible());
  // The second argument is the answer for an option that does not exist. Options 0 and 1 exist and
  // are unchecked, so the true passed in is ignored; option 2 does not exist, so it comes back.
  EXPECT_FALSE(picker->IsOptionChecked(0, true));
  EXPECT_FALSE(picker->IsOptionChecked(1, true));
  EXPECT_TRUE(picker->IsOptionChecked(2, true));
  // The box without a target changes nothing else.
  picker->OnCommand(1001, nullptr, nullptr, nullptr);
  EXPECT_TRUE(picker->GetTargetSprite(0)->IsVisible());
  picker->DeleteLater();
}

// The change of mode happens inside the same open picker. No result is posted, so the caller goes
// on waiting until the user confirms or cancels in the full picker.
TEST_F(ColorPickerTest, TheMoreColoursButtonLeavesThePopupForTheFullPicker) {
  const auto presets = Presets(2);
  RGUIColorPicker* picker = NewPicker();
  picker->Show(1, 2, &receiver, u"", presets.get(), false, true, {100, 100, 160, 400});
  Step();
  Tap(picker, picker->GetMoreColorsButton());
  EXPECT_FALSE(picker->IsPresetMode());
  EXPECT_TRUE(picker->IsOpen());
  EXPECT_TRUE(picker->GetOkButton()->bVisible);
  EXPECT_TRUE(receiver.commands.empty());
  picker->DeleteLater();
}

// ---------------------------------------------------------------------------
// The recent preset list.

TEST_F(ColorPickerTest, OkPutsTheColoursAtTheFrontOfTheRecentList) {
  // The list starts with one foreign element X. Confirming A, B and A again gives A X, then B A X,
  // then A B X: a colour set already in the list moves to the front instead of being added twice,
  // so three children are expected and not four.
  auto list = std::make_unique<RXMLTag>(u"Recent");
  // Not a preset element: never matched, never moved.
  list->AddNewChild(u"RGUIColorPresetX");
  // Runs one whole picker life for a fill colour. The colour is put on the sprite before Show, and
  // that is the colour OK stores; the frame and text keep the start colours from NewPicker. OK is
  // sent as a direct command, so no frames are needed.
  const auto confirm = [&](const RColorRGBA& fill) {
    RGUIColorPicker* picker = NewPicker();
    static_cast<RSpritePath*>(picker->GetTargetSprite(0))->cFillColor = fill;
    picker->Show(1, 2, &receiver, u"", list.get(), false, false, {});
    picker->OnCommand(RGUIColorPicker::kOkId, nullptr, nullptr, nullptr);
    picker->DeleteLater();
    DeleteQueuedControls();
  };
  const auto backAt = [&](uint32_t i) {
    return list->GetChildAt(i)->GetAttributeColor(u"cPresetBackColor", kNone);
  };
  confirm({1, 2, 3, 255});
  confirm({4, 5, 6, 255});
  confirm({1, 2, 3, 255});
  ASSERT_EQ(list->GetChildCount(), 3u);
  EXPECT_EQ(backAt(0), RColorRGBA(1, 2, 3, 255));
  EXPECT_EQ(backAt(1), RColorRGBA(4, 5, 6, 255));
  EXPECT_EQ(list->GetChildAt(2)->GetName(), u"RGUIColorPresetX");
  EXPECT_EQ(list->GetChildAt(0)->GetAttributeColor(u"cPresetFrameColor", kNone),
            RColorRGBA(10, 10, 10, 255));
  EXPECT_EQ(list->GetChildAt(0)->GetAttributeColor(u"cPresetTextColor", kNone),
            RColorRGBA(20, 30, 40, 255));

  // Each showing builds a button for every remembered preset: the list is
  // brought to its bound with copies of the element the picker wrote, and
  // the last three colours are confirmed through the picker, each pushing
  // one element out at the end.
  for (int i = 0; i < 197; ++i) {
    // 3 elements and 197 copies make 200. The copies go in at the front, so the one with red 196
    // ends at index 0, the one with red 0 at index 196, and A, B and X at 197 to 199.
    auto* copy = new RXMLTag(*list->GetChildAt(0));
    copy->SetAttributeColor(u"cPresetBackColor", {static_cast<uint8_t>(i), 99, 7, 255});
    ASSERT_NE(list->InsertChildAt(copy, 0), nullptr);
  }
  ASSERT_EQ(list->GetChildCount(), 200u);
  // Reds 197, 198 and 199 enter at the front and push out X, then B, then A. The count stays at
  // 200 and the copy with red 0 becomes the last.
  for (int i = 197; i < 200; ++i) confirm({static_cast<uint8_t>(i), 99, 7, 255});
  ASSERT_EQ(list->GetChildCount(), 200u);
  EXPECT_EQ(backAt(0), RColorRGBA(199, 99, 7, 255));
  // The two earlier colours and the foreign element went out at the end.
  EXPECT_EQ(backAt(199), RColorRGBA(0, 99, 7, 255));
}

// A preset element holds three colours even if the picker has a text target alone, so the other
// two are made up: a black frame, and a background chosen to contrast with the text.
TEST_F(ColorPickerTest, ATextOnlyCombinationGetsABackgroundAndAFrame) {
  struct Case {
    RColorRGBA text;
    RColorRGBA back;
  };
  // 576 is dark enough for a white background; 577 is not.
  const Case cases[] = {{{200, 200, 176, 255}, {255, 255, 255, 254}},
                        {{200, 200, 177, 255}, {0, 0, 0, 254}},
                        {{0, 0, 0, 255}, {255, 255, 255, 254}}};
  // A new list for each case makes the stored element the single child, so no earlier one can be
  // matched or moved.
  for (const Case& c : cases) {
    auto list = std::make_unique<RXMLTag>(u"Recent");
    auto* picker = new RGUIColorPicker(true);
    auto* text = new RSpriteTextSingleline();
    picker->AddColorTarget(u"", u"", text, 0, 0, 60, 20, c.text);
    picker->Show(1, 2, &receiver, u"", list.get(), false, false, {});
    picker->OnCommand(RGUIColorPicker::kOkId, nullptr, nullptr, nullptr);
    ASSERT_EQ(list->GetChildCount(), 1u);
    RXMLTag* element = list->GetChildAt(0);
    EXPECT_EQ(element->GetName(), u"RGUIColorPreset");
    EXPECT_EQ(element->GetAttributeColor(u"cPresetBackColor", kNone), c.back);
    EXPECT_EQ(element->GetAttributeColor(u"cPresetFrameColor", kNone), RColorRGBA(0, 0, 0, 254));
    EXPECT_EQ(element->GetAttributeColor(u"cPresetTextColor", kNone), c.text);
    picker->DeleteLater();
    DeleteQueuedControls();
  }
}

// ---------------------------------------------------------------------------
// The callers.

TEST_F(ColorPickerTest, TheRichTextEditorsTextColourButtonColoursTheSelection) {
  // Follows a colour through the editor: the button's command opens the popup, a preset is tapped,
  // the picker posts to the editor, and the editor colours the selected characters.
  TestControl root;
  root.SetSize(800, 600);
  auto* editor = new RGUIEditTextMultiline(1, 2, 3, 4, &app, true);
  editor->SetPosition(100, 200);
  editor->SetSize(400, 200);
  root.AddChild(editor);
  editor->SetText(u"colours");
  editor->Update();
  auto recent = Presets(2);
  editor->SetFormatButtonOptions(true, recent.get(), nullptr, nullptr, 1, 0.66f);
  editor->SetActivated(true, nullptr, true, false);
  // Four characters of the seven are selected. Character 1 lies inside the selection and 5 outside
  // it, and those two are compared at the end.
  editor->GetContent()->SelectRange(0, 4, editor->GetContent()->GetDefaultSelectionColor());
  // Sends the id of the text colour button directly, so the format bar does not have to be found
  // and tapped.
  editor->OnCommand(-312, nullptr, nullptr, nullptr);
  Step();
  // The type number 31 is checked together with the life of the control, which makes the
  // static_cast below valid.
  ASSERT_TRUE(IsControlAlive(editor->GetColorPicker(), 31));
  auto* picker = static_cast<RGUIColorPicker*>(editor->GetColorPicker());
  ASSERT_TRUE(picker->IsPresetMode());
  // The second recent colour: its text colour is (0, 15, 0).
  Tap(picker, picker->GetPresetPanel()->GetChild(1));
  Step();
  EXPECT_EQ(editor->GetTextColorAt(1), RColorRGBA(0, 15, 0, 255));
  EXPECT_NE(editor->GetTextColorAt(5), RColorRGBA(0, 15, 0, 255));
  // The colour went to the front of the editor's recent list.
  EXPECT_EQ(recent->GetChildAt(0)->GetAttributeColor(u"cPresetTextColor", kNone),
            RColorRGBA(0, 15, 0, 255));
  // The editor is deactivated while the recent list it was given still exists; that list is a
  // local and goes before the root does.
  editor->SetActivated(false, nullptr, true, true);
}

// The dialog opens the picker itself, with a sample text as the target in the field's present
// colour, and takes the chosen colour for both the field and the icon of its button.
TEST_F(ColorPickerTest, TheInputDialogsColourButtonPicksTheFieldsTextColour) {
  auto* dialog = new RGUIInputDialog(true);
  auto recent = Presets(1);
  // The list has to be in place before the button is pressed, since the popup's presets come from
  // it.
  dialog->pColorList = recent.get();
  dialog->SetupField(0, u"Name:", u"", u"", u"", true, {30, 30, 30, 255});
  dialog->Show(0, u"Title", 7, 8, &receiver, u"OK", u"Cancel");
  ProcessTopLayerQueue();
  dialog->Update();
  RGUIButton* button = dialog->GetColorButton(0);
  ASSERT_TRUE(button->bVisible);
  const RRectF r = button->GetScreenRect(true, false);
  const RPointF centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // Tap works on a picker, so the press and release are given to the dialog by hand.
  for (uint32_t m : {513u, 514u}) {
    const RInputEvent e = Pointer(m, centre);
    dialog->HandleInput(::GetScreenRect(), 1.0f, &e, false);
  }
  Step();
  RGUIColorPicker* picker = nullptr;
  // The picker is found in the top layer by its type number, as the test has no pointer to it.
  for (RGUIControl* c : GetTopLayerOrder()) {
    if (IsControlAlive(c, 31)) picker = static_cast<RGUIColorPicker*>(c);
  }
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(picker->IsOpen());
  auto* preview = dynamic_cast<RSpriteTextSingleline*>(picker->GetTargetSprite(0));
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetText(), u"Sample Text");
  EXPECT_EQ(picker->FindValue(0), RColorRGBA(30, 30, 30, 255));
  // With a single preset, child 0 has v = 5, and its text colour (0, 5, 0) is what the field must
  // take. Its back and frame colours have no target here.
  Tap(picker, picker->GetPresetPanel()->GetChild(0));
  Step();
  EXPECT_EQ(dialog->GetFieldTextColor(0), RColorRGBA(0, 5, 0, 255));
  EXPECT_EQ(button->GetIconColor(), RColorRGBA(0, 5, 0, 255));
  dialog->Reset();
  dialog->DeleteLater();
}

// ---------------------------------------------------------------------------
// The palette editor.

class PaletteEditorTest : public ColorPickerTest {
 protected:
  // Command 11 means the file was changed, by saving or deleting, and 12 means cancelled. An empty
  // name starts a new palette; otherwise the palette of that name is loaded from the file.
  RGUIColorPicker* Open(const std::u16string& name) {
    auto* picker = new RGUIColorPicker(true);
    picker->OpenPaletteEditor(11, 12, &receiver, name);
    Step();
    return picker;
  }
  // A count of 0 adds nothing, which the save cases use. Each tap goes through the real button, so
  // the limit and the messages take part.
  void Add(RGUIColorPicker* picker, int times = 1) {
    for (int i = 0; i < times; ++i) Tap(picker, picker->GetAddColorButton());
  }
  // Group g gets the value g + 1 in a different channel for each part: the first group has
  // background (1, 0, 0), frame (0, 1, 0), and title and text (0, 0, 1). A background's red
  // therefore tells where the group first stood. Names go into the XML without escaping, so they
  // must hold no markup characters.
  static void WritePalettes(const std::vector<std::pair<std::string, int>>& palettes) {
    std::string xml = "<Schema>";
    for (const auto& [name, groups] : palettes) {
      xml += "<Palette name=\"" + name + "\">";
      for (int g = 0; g < groups; ++g) {
        const std::string v = std::to_string(g + 1);
        xml += "<ColorGroup cColorBackground=\"" + v + ",0,0,254\" cColorFrame=\"0," + v +
               ",0,254\" cColorTitle=\"0,0," + v + ",254\" cColorText=\"0,0," + v + ",254\"/>";
      }
      xml += "</Palette>";
    }
    xml += "</Schema>";
    fs::create_directories(SchemaFolder());
    ASSERT_TRUE(TestEnv::WriteBytes(PaletteFile(), xml));
  }
  // The root belongs to the document passed in, so the caller keeps that document for as long as
  // it uses the tag. EXPECT is used because ASSERT cannot stand in a function that returns a
  // value.
  static RXMLTag* FileRoot(RXMLDocument& doc) {
    EXPECT_TRUE(doc.LoadFile(RStringUtils::ToUTF16(PaletteFile())));
    return &doc.GetRoot();
  }
  bool Told(const std::u16string& text) const {
    return std::find(gMessages.begin(), gMessages.end(), text) != gMessages.end();
  }
};

// The hint about moving comes with the second colour, since a single one has nowhere to go. 2 + 23
// = 25 is still accepted without a complaint; the next tap is refused and changes neither the
// items nor the palette element behind them.
TEST_F(PaletteEditorTest, TwentyFiveColoursAreTheLimit) {
  RGUIColorPicker* picker = Open(u"");
  Add(picker);
  EXPECT_FALSE(Told(u"Long-press an item to move it."));
  Add(picker);
  EXPECT_TRUE(Told(u"Long-press an item to move it."));
  Add(picker, 23);
  EXPECT_EQ(picker->GetPaletteItemCount(), 25);
  EXPECT_FALSE(Told(u"25 is the limit. Remove a color first."));
  Add(picker);
  EXPECT_TRUE(Told(u"25 is the limit. Remove a color first."));
  EXPECT_EQ(picker->GetPaletteItemCount(), 25);
  EXPECT_EQ(picker->GetEditedPalette()->GetChildCount(), 25u);
  // Each group holds the preview's colours; title and text are one colour.
  RXMLTag* group = picker->GetEditedPalette()->GetChildAt(0);
  EXPECT_EQ(group->GetAttributeColor(u"cColorBackground", kNone), picker->GetFillTargetColor());
  // The two reads use different fallbacks, so two missing attributes would not compare as equal.
  EXPECT_EQ(group->GetAttributeColor(u"cColorTitle", kNone),
            group->GetAttributeColor(u"cColorText", {1, 1, 1, 1}));
  EXPECT_EQ(group->GetAttributeColor(u"cColorTitle", kNone), RColorRGBA(0, 0, 0, 254));
  picker->DeleteLater();
}

// An item's index is carried by three commands: 3000 + i for the item, 5000 + i for its delete
// button and 7000 + i for its long press. If one of them were not moved down after a removal, a
// later tap would act on the wrong colour.
TEST_F(PaletteEditorTest, DeletingAColourRenumbersTheOnesAfterIt) {
  RGUIColorPicker* picker = Open(u"");
  // The delete button's centre sits on the item's top right corner. Shifting the press by (-6, 6)
  // brings it inside the item while staying on the button.
  Add(picker, 3);
  // The part of the delete button that lies on the colour.
  Tap(picker, picker->GetPaletteItem(0)->GetDeleteButton(), {-6, 6});
  ASSERT_EQ(picker->GetPaletteItemCount(), 2);
  EXPECT_EQ(picker->GetEditedPalette()->GetChildCount(), 2u);
  for (int i = 0; i < 2; ++i) {
    RGUIColorPreset* item = picker->GetPaletteItem(i);
    EXPECT_EQ(item->iCommandId, 3000 + i);
    EXPECT_EQ(item->GetDeleteButton()->iCommandId, 5000 + i);
    EXPECT_EQ(item->iLongPressCommandId, 7000 + i);
  }
  // Indices at or beyond the count do nothing.
  picker->OnCommand(5002, nullptr, nullptr, nullptr);
  // With two items left, index 2 is the first one out of range; it must neither delete nor start a
  // drag.
  picker->OnCommand(7002, nullptr, nullptr, nullptr);
  EXPECT_EQ(picker->GetPaletteItemCount(), 2);
  picker->DeleteLater();
}

// A drag has to keep three things in the same order: the items on screen, the command ids they
// carry, and the groups in the edited palette. The file follows when OK is pressed.
TEST_F(PaletteEditorTest, DraggingAColourOverItsNeighbourSwapsThemOnce) {
  WritePalettes({{"Mine", 3}});
  RGUIColorPicker* picker = Open(u"Mine");
  ASSERT_EQ(picker->GetPaletteItemCount(), 3);
  for (int i = 0; i < 30; ++i) Step();  // the items settle in place
  RGUIColorPreset* first = picker->GetPaletteItem(0);
  RGUIColorPreset* second = picker->GetPaletteItem(1);
  const RRectF a = first->GetScreenRect(true, false);
  const RRectF b = second->GetScreenRect(true, false);
  const float y = (a.top + a.bottom) / 2;
  // A move first gives the picker a pointer position on the first item, before the long press
  // picks that item up.
  RInputEvent e = Pointer(512, {(a.left + a.right) / 2, y});
  picker->HandleInput(::GetScreenRect(), 1.0f, &e, false);
  picker->OnCommand(7000, nullptr, nullptr, nullptr);  // the long press
  // These three positions lie inside the neighbour's old place. The first causes the swap; the
  // other two are over the place the dragged item now owns and must not swap it back.
  for (float x : {(b.left + b.right) / 2, (b.left + b.right) / 2 + 2, b.left + 3}) {
    e = Pointer(512, {x, y});
    picker->HandleInput(::GetScreenRect(), 1.0f, &e, false);
  }
  e = Pointer(514, {b.left + 3, y});
  picker->HandleInput(::GetScreenRect(), 1.0f, &e, false);
  EXPECT_EQ(picker->GetPaletteItem(1), first);
  EXPECT_EQ(picker->GetPaletteItem(0), second);
  // The ids belong to the position and not to the item, so the dragged one now answers to index 1.
  EXPECT_EQ(first->iCommandId, 3001);
  EXPECT_EQ(first->iLongPressCommandId, 7001);
  EXPECT_EQ(first->GetDeleteButton()->iCommandId, 5001);
  EXPECT_EQ(second->iCommandId, 3000);
  RXMLTag* palette = picker->GetEditedPalette();
  EXPECT_EQ(palette->GetChildAt(0)->GetAttributeColor(u"cColorBackground", kNone),
            RColorRGBA(2, 0, 0, 254));
  Tap(picker, picker->GetOkButton());
  EXPECT_EQ(receiver.commands, std::vector<int>{11});
  RXMLDocument doc;
  RXMLTag* saved = FileRoot(doc)->GetChildAt(0);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->GetChildAt(0)->GetAttributeColor(u"cColorBackground", kNone),
            RColorRGBA(2, 0, 0, 254));
  EXPECT_EQ(saved->GetChildAt(1)->GetAttributeColor(u"cColorBackground", kNone),
            RColorRGBA(1, 0, 0, 254));
}

// A refused save leaves the picker open, posts nothing and leaves the file with its one palette.
// Each row breaks a single condition, so the message shows which check refused.
TEST_F(PaletteEditorTest, SaveRefusesWhatCannotBeSavedAndAcceptsItsOwnName) {
  struct Case {
    const char* name;
    std::u16string edited;  // the palette opened ("" a new one)
    int add;
    std::u16string title;
    std::u16string refusal;  // empty: saved
  };
  const std::vector<Case> cases = {
      {"no colours", u"", 0, u"Fresh", u"You must add at least one color."},
      {"blank title", u"", 1, u"   ", u"Please enter a palette title."},
      {"another palette's name", u"", 1, u" Other ", u"Palette already exists, enter another name."},
      {"a new name", u"", 1, u"Fresh", u""},
      {"its own name", u"Other", 0, u"Other", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gMessages.clear();
    receiver.commands.clear();
    // The file is written again for every case, so a palette saved by one case cannot clash with
    // the next.
    WritePalettes({{"Other", 2}});
    RGUIColorPicker* picker = Open(c.edited);
    Add(picker, c.add);
    // Titles are trimmed before they are judged: three spaces count as blank, and " Other "
    // clashes with "Other". A palette opened under its own name does not clash with itself.
    picker->GetTitleField()->SetText(c.title.c_str());
    Tap(picker, picker->GetOkButton());
    RXMLDocument doc;
    RXMLTag* root = FileRoot(doc);
    if (c.refusal.empty()) {
      EXPECT_EQ(receiver.commands, std::vector<int>{11});
      EXPECT_FALSE(picker->IsOpen());
      EXPECT_NE(root->FindChildByAttribute(u"Palette", u"name",
                                           RStringUtils::Trimmed(c.title)),
                nullptr);
    } else {
      EXPECT_TRUE(Told(c.refusal));
      EXPECT_TRUE(receiver.commands.empty());
      EXPECT_TRUE(picker->IsOpen());
      EXPECT_EQ(root->GetChildCount(), 1u);
    }
    picker->DeleteLater();
    DeleteQueuedControls();
  }
}

// Nothing exists beforehand, so the save has to create the folder, the root element and the
// palette. The title is left alone, which makes it the default for the first new palette.
TEST_F(PaletteEditorTest, SaveMakesTheFolderAndTheFile) {
  ASSERT_FALSE(fs::exists(SchemaFolder()));
  RGUIColorPicker* picker = Open(u"");
  Add(picker, 2);
  Tap(picker, picker->GetOkButton());
  ASSERT_TRUE(fs::exists(PaletteFile()));
  RXMLDocument doc;
  RXMLTag* root = FileRoot(doc);
  EXPECT_EQ(root->GetName(), u"Schema");
  ASSERT_EQ(root->GetChildCount(), 1u);
  EXPECT_EQ(*root->GetChildAt(0)->GetAttribute(u"name"), u"My Palette");
  EXPECT_EQ(root->GetChildAt(0)->GetChildCount(), 2u);
  // The lists read the new file at once.
  std::vector<std::u16string> names;
  ASSERT_TRUE(ReadColorPaletteNames(names, true));
  EXPECT_EQ(names, std::vector<std::u16string>{u"My Palette"});
}

// The default title takes the first free number: with "My Palette" and "My Palette 2" in use it
// becomes "My Palette 3".
TEST_F(PaletteEditorTest, CancelLeavesTheFileByteForByte) {
  WritePalettes({{"My Palette", 1}, {"My Palette 2", 4}});
  const std::string before = TestEnv::ReadBytes(PaletteFile());
  RGUIColorPicker* picker = Open(u"");
  EXPECT_EQ(picker->GetTitleField()->GetText(), std::u16string(u"My Palette 3"));
  Add(picker, 2);
  Tap(picker, picker->GetCancelButton());
  EXPECT_EQ(receiver.commands, std::vector<int>{12});
  EXPECT_EQ(picker->GetPaletteDocument(), nullptr);
  // Comparing bytes also catches a file that was written again with the same content in another
  // layout.
  EXPECT_EQ(TestEnv::ReadBytes(PaletteFile()), before);
}

// The id sent is the one that follows the user's yes, so the question itself is not shown.
// Deletion reports through the confirming command, because the caller has to read its lists again
// just as after a save.
TEST_F(PaletteEditorTest, DeletingThePaletteRemovesItFromTheFile) {
  WritePalettes({{"Keep", 1}, {"Drop", 2}});
  RGUIColorPicker* picker = Open(u"Drop");
  ASSERT_TRUE(picker->GetDeletePaletteButton()->bVisible);
  picker->OnCommand(RGUIColorPicker::kDeleteConfirmedId, nullptr, nullptr, nullptr);
  Step();
  EXPECT_EQ(receiver.commands, std::vector<int>{11});
  RXMLDocument doc;
  RXMLTag* root = FileRoot(doc);
  ASSERT_EQ(root->GetChildCount(), 1u);
  EXPECT_EQ(*root->GetChildAt(0)->GetAttribute(u"name"), u"Keep");
}

TEST_F(PaletteEditorTest, ADamagedFileIsSetAsideNotWrittenOver) {
  fs::create_directories(SchemaFolder());
  // The text stops in the middle of a tag, so it cannot be parsed as a document.
  const std::string damaged = "<Schema><Palette name=\"Old\"><ColorGroup";
  ASSERT_TRUE(TestEnv::WriteBytes(PaletteFile(), damaged));
  RGUIColorPicker* picker = Open(u"");
  Add(picker);
  Tap(picker, picker->GetOkButton());
  EXPECT_EQ(receiver.commands, std::vector<int>{11});
  // The unreadable bytes are kept whole under a second name before the new file takes the old
  // place, so the user's palettes can still be recovered by hand.
  EXPECT_EQ(TestEnv::ReadBytes(PaletteFile() + ".bad"), damaged);
  RXMLDocument doc;
  RXMLTag* root = FileRoot(doc);
  ASSERT_EQ(root->GetChildCount(), 1u);
  EXPECT_EQ(*root->GetChildAt(0)->GetAttribute(u"name"), u"My Palette");
  int told = 0;
  // Adds one for each message that mentions the kept copy; the user must be told, and told once.
  for (const std::u16string& m : gMessages) told += m.find(u".bad") != std::u16string::npos;
  EXPECT_EQ(told, 1);
}

TEST_F(PaletteEditorTest, AFailedWriteSaysSoAndKeepsTheEdits) {
  // A file where the folder should be: nothing can be written below it,
  // whoever runs the test.
  fs::create_directories(fs::path(SchemaFolder()).parent_path());
  ASSERT_TRUE(TestEnv::WriteBytes(SchemaFolder(), "not a folder"));
  RGUIColorPicker* picker = Open(u"");
  Add(picker, 2);
  Tap(picker, picker->GetOkButton());
  EXPECT_TRUE(Told(u"Failed to save palette."));
  EXPECT_TRUE(receiver.commands.empty());
  EXPECT_TRUE(picker->IsOpen());
  // Both the items and the palette element survive the failure, so the user can press OK again
  // without redoing the work.
  EXPECT_EQ(picker->GetPaletteItemCount(), 2);
  ASSERT_NE(picker->GetEditedPalette(), nullptr);
  EXPECT_EQ(picker->GetEditedPalette()->GetChildCount(), 2u);
  std::error_code ignored;
  // The plain file has to go, or it would stand in the way of a later test that makes the folder.
  fs::remove(SchemaFolder(), ignored);
  picker->DeleteLater();
}

}  // namespace
