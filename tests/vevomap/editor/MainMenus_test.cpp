// The editor's view-mode, main, help and settings menus, opened as a user
// opens them (the navigation bar's menu item, the main-menu button, the
// menus' own rows): every row's icon, label, command and enabled state in
// both skins, the settings menu's switches and radio buttons as the stored
// keys say, and each switch and radio button clicked through the input
// ring writing its key.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGUISwitch.h"
#include "gui/core/RGUISwitchWithText.h"
#include "render/RFontDownloadManager.h"
#include "support/TestEnv.h"
#include "vevomap/editor/RVevoMapMainMenus.h"
#include "MenuTestSupport.h"

namespace {

// Stands above the row tables on purpose: kMainRows is built from it at start-up, and globals of
// one source file are initialised in the order they are written.
const std::u16string kIcons = u"Icons/Simple/64x64/";

// A string cannot be built from a null pointer, so a label without text is compared as an empty
// one.
std::u16string LabelOf(const RGUISwitchWithText* labelled) {
  const char16_t* text = labelled->GetLabel()->GetText();
  return text ? text : u"";
}

std::u16string TextOf(const RGUICheckBox* box) {
  const char16_t* text = box->GetText();
  return text ? text : u"";
}

class MainMenusTest : public MenuCommandTest {
 protected:
  void SetUp() override {
    MenuCommandTest::SetUp();
    RGUIColorManager::GetInstance().SetSkin(u"Day");
    // The starting state of each test: logo on, toolbar text on, asking before saving, asking
    // where to add content. The click test depends on it, since a click turns a switch over rather
    // than setting it to a given value.
    Keys(true, true, false, false, false);
    // Marked as present, so that the settings menu has no Download Fonts row unless a test asks
    // for it.
    RFontDownloadManager::GetInstance().SetFontState(u"TestMissingFont", true);
  }
  void TearDown() override {
    RGUIColorManager::GetInstance().SetSkin(u"Day");
    MenuCommandTest::TearDown();
  }
  // Writes all five keys each time, so nothing of the case before is left over.
  static void Keys(bool watermark, bool labels, bool alwaysSave, bool inside, bool outside) {
    RSettings::SetBool(u"App", u"Export", u"bGenWaterMark", watermark);
    RSettings::SetBool(u"App", u"UI", u"bShowToolbarText", labels);
    RSettings::SetBool(u"App", u"UI", u"bAlwaysSaveOnBackButton", alwaysSave);
    RSettings::SetBool(u"App", u"UI", u"bAlwaysAddContentInsideNode", inside);
    RSettings::SetBool(u"App", u"UI", u"bAlwaysAddContentOutsideNode", outside);
  }
  // The document in a writable folder, or in one that cannot be written.
  void DocumentIn(bool writable) {
    // For the unwritable case two folder levels are named below the temporary one but not made, so
    // there is no folder for the file to be saved in. The menu's Save row is expected to be
    // disabled then.
    const std::string folder =
        writable ? TestEnv::MakeTempDir("menus") : TestEnv::MakeTempDir("menus") + "/gone/deeper";
    const std::string file = folder + "/Plan.nodl";
    if (writable) {
      ASSERT_TRUE(TestEnv::WriteBytes(file, "x"));
    }
    editor->SetDocumentPath(RStringUtils::ToUTF16(file));
  }
  // Gives null when the row holds another kind of control, so a row out of order shows up as a
  // failed null check and not as a bad cast.
  RGUISwitchWithText* SwitchAt(RGUIContextMenu* menu, int row) {
    return dynamic_cast<RGUISwitchWithText*>(menu->GetList()->GetItem(row));
  }
  RGUIRadioButton* RadioAt(RGUIContextMenu* menu, int row) {
    return dynamic_cast<RGUIRadioButton*>(menu->GetList()->GetItem(row));
  }
};

// The rows in their order from the top; the order counts, because the tests click rows by index
// (Help is row 11). Only Save names its enabled state, the others keep MenuRow's default.
std::vector<MenuRow> ViewModeRows(bool canSave) {
  return {{kIcons + u"Maximize", u"  View Mode", 2020},
          {kIcons + u"Search", u"  Find Text", 1009},
          {kIcons + u"PenColor", u"  Map Theme", 3038},
          {kIcons + u"MultiSelect", u"  Multi-Select Editing", 3053},
          {kIcons + u"Outline", u"  Outline", 2013},
          {kIcons + u"AddNode", u"  New Node", 2001},
          {kIcons + u"BG", u"  Background Color", 3001},
          {kIcons + u"Save", u"  Save", 2005, canSave},
          {kIcons + u"Save", u"  Save As", 2006},
          {kIcons + u"ArrowLeft?FlipH=true", u"  Export", 2057},
          {kIcons + u"Gear1", u"  Settings", 3008},
          {kIcons + u"Globe", u"  Help", 2023}};
}

// Find Text has command 1010 here and 1009 in the view-mode menu, while Outline and Help share
// their commands with it. Help is row 4.
const std::vector<MenuRow> kMainRows = {{kIcons + u"Menu", u"  Main Menu", 3060},
                                        {kIcons + u"Pencil2", u"  Edit Mode", 2021},
                                        {kIcons + u"Search", u"  Find Text", 1010},
                                        {kIcons + u"Outline", u"  Outline", 2013},
                                        {kIcons + u"Globe", u"  Help", 2023}};

const std::vector<MenuRow> kHelpRows = {
    {u"", u"Help Docs", 2024},        {u"", u"Hotkeys", 2027},
    {u"", u"Email Us", 2025},         {u"", u"About", 2028},
    {u"", u"Acknowledgements", 2029}, {u"", u"Terms & Conditions", 2030},
    {u"", u"Privacy Policy", 2031},   {u"", u"Version", 3052}};

TEST_F(MainMenusTest, TheViewModeMainAndHelpMenusPerSkin) {
  struct Case {
    const char16_t* skin;
    bool writable;
  };
  // Two cases go through both skins and both states of Save, without trying all four pairs.
  for (const Case& c : {Case{u"Day", true}, Case{u"Night", false}}) {
    SCOPED_TRACE(RStringUtils::ToUTF8(c.skin));
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(c.skin));
    DocumentIn(c.writable);
    editor->EnterEditMode();
    SettleBar();

    // Edit mode: the navigation bar's menu item opens the view-mode menu,
    // a list with text height 20 shown against that item.
    Click(NavigationMenuItem());
    RGUIContextMenu* menu = FrontMenu();
    ASSERT_NE(menu, nullptr);
    // Compares whole lists, so a row that is missing, added or moved fails as surely as a wrong
    // label.
    EXPECT_EQ(RowsOf(menu), ViewModeRows(c.writable));
    EXPECT_TRUE(menu->IsListMode());
    EXPECT_FLOAT_EQ(menu->GetTextHeight(), DpiScaleY(20));

    // Its "Help" row opens the help menu: no icons, no indent.
    Click(RowRect(menu, 11));
    // The click has put another menu in front, so the pointer is fetched again before its rows are
    // read.
    menu = FrontMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(RowsOf(menu), kHelpRows);
    CloseMenus();

    // View mode: the main-menu button opens the main menu.
    editor->EnterViewMode();
    SettleBar();
    ASSERT_TRUE(editor->pMainMenuButton->bVisible);
    // The command is sent to the editor directly, with the button as its sender, so the button's
    // visibility has to be checked separately on the line before.
    EXPECT_TRUE(editor->OnCommand(1013, editor->pMainMenuButton, nullptr, nullptr));
    menu = FrontMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(RowsOf(menu), kMainRows);
    Click(RowRect(menu, 4));
    menu = FrontMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(RowsOf(menu), kHelpRows);
    CloseMenus();
  }
}

TEST_F(MainMenusTest, APreviewEditorOpensNoMenu) {
  // The second constructor argument is false here. Each of the four menus must then refuse to
  // open, also when it is called directly and not through a button.
  auto* preview = new RGUIVevoMapEditor(nullptr, false, true);
  root->AddChild(preview);
  for (auto show : {&RVevoMapMainMenus::ShowViewModeMenu, &RVevoMapMainMenus::ShowMainMenu,
                    &RVevoMapMainMenus::ShowHelpMenu, &RVevoMapMainMenus::ShowSettingsMenu}) {
    show(preview, nullptr);
    EXPECT_TRUE(OpenMenus().empty());
  }
  // A dead anchor: the menu places itself.
  auto* gone = new RGUIButton(0, nullptr, nullptr, true);
  root->AddChild(gone);
  // DeleteLater only queues the control; DeleteQueuedControls then destroys it. The pointer passed
  // on is therefore stale, and the help menu must still open, once.
  gone->DeleteLater();
  DeleteQueuedControls();
  RVevoMapMainMenus::ShowHelpMenu(editor, gone);
  EXPECT_EQ(OpenMenus().size(), 1u);
}

TEST_F(MainMenusTest, TheSettingsMenuShowsTheSkinAndTheStoredKeys) {
  // Each case pairs the stored state with what the menu must show. In "outside" the toolbar text
  // is off and the outside key set, so the switches are on, on, off, on and the third radio button
  // is the selected one.
  struct Case {
    const char* name;
    const char16_t* skin;
    // The alwaysSave key is the reverse of its switch: true means that "Ask to save changes" shows
    // off.
    bool watermark, labels, alwaysSave, inside, outside, missingFont;
    std::u16string modeLabel;
    // Mode, Export Logo, toolbar text, ask to save.
    std::vector<bool> switches;
    // Ask, inside, outside.
    std::vector<bool> radios;
    // The Mode switch's colour when off, which differs between the skins; the colour when on is
    // the same accent in both.
    RColorRGBA off;
  };
  const RColorRGBA accent(60, 160, 235, 255);
  const Case cases[] = {
      {"defaults, Day", u"Day", true, true, false, false, false, false, u"Day Mode",
       {true, true, true, true}, {true, false, false}, RColorRGBA(250, 0, 0, 255)},
      {"Night, all turned", u"Night", false, false, true, true, false, true, u"Night Mode",
       {false, false, false, false}, {false, true, false}, RColorRGBA(180, 30, 30, 255)},
      {"outside", u"Day", true, false, false, false, true, false, u"Day Mode",
       {true, true, false, true}, {false, false, true}, RColorRGBA(250, 0, 0, 255)},
      // Only an edited file sets both: both show selected.
      {"both set", u"Night", true, true, true, true, true, false, u"Night Mode",
       {false, true, true, false}, {false, true, true}, RColorRGBA(180, 30, 30, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(c.skin));
    Keys(c.watermark, c.labels, c.alwaysSave, c.inside, c.outside);
    RFontDownloadManager::GetInstance().SetFontState(u"TestMissingFont", !c.missingFont);

    RGUIContextMenu* menu = OpenFromViewModeMenu(3008);
    ASSERT_NE(menu, nullptr);
    std::vector<MenuRow> expected = {{kIcons + u"Globe", u"  Language", 3009},
                                     {kIcons + u"9Square", u"  Screen DPI", 3010}};
    // Four switches and three radio buttons fill rows 2 to 8. RowsOf gives such rows no icon, no
    // text and command 0, so they are checked one by one further down.
    for (int i = 0; i < 7; ++i) expected.push_back({u"", u"", 0});
    expected.push_back({kIcons + u"Recover", u"Reset Defaults", 3004});
    if (c.missingFont) expected.push_back({kIcons + u"CloudDownload", u"  Download Fonts", 3029});
    EXPECT_EQ(RowsOf(menu), expected);

    const char16_t* switchLabels[] = {nullptr, u"Export Logo", u"Show toolbar text",
                                      u"Ask to save changes"};
    // For each switch the command sent when it is turned on, then the one for off. The first label
    // above is null because the Mode switch's label depends on the skin and comes from the case.
    const int switchCommands[][2] = {{2063, 2064}, {3013, 3014}, {3015, 3016}, {3017, 3018}};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      RGUISwitchWithText* labelled = SwitchAt(menu, 2 + i);
      ASSERT_NE(labelled, nullptr);
      EXPECT_EQ(LabelOf(labelled), switchLabels[i] ? switchLabels[i] : c.modeLabel);
      RGUISwitch* knob = labelled->GetSwitch();
      EXPECT_EQ(knob->IsOn(), c.switches[size_t(i)]);
      EXPECT_EQ(knob->iOnCommand, switchCommands[i][0]);
      EXPECT_EQ(knob->iOffCommand, switchCommands[i][1]);
      // The commands must go to the editor, which carries them out. The cast gives both sides of
      // the comparison the same pointer type.
      EXPECT_EQ(knob->pCommandReceiver, static_cast<RInput*>(editor));
    }
    // The Mode switch alone: Moon when on, Sun when off, the skin's accent
    // and seventh colours.
    RGUISwitch* mode = SwitchAt(menu, 2)->GetSwitch();
    EXPECT_EQ(mode->iconCheck.GetAnimationPath(), kIcons + u"Moon");
    EXPECT_EQ(mode->iconCross.GetAnimationPath(), kIcons + u"Sun");
    EXPECT_EQ(mode->cOnBackColor, accent);
    EXPECT_EQ(mode->cOffBackColor, c.off);

    const char16_t* radioLabels[] = {u"Always ask where to add content",
                                     u"Always add content inside node",
                                     u"Always add content outside node"};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      RGUIRadioButton* radio = RadioAt(menu, 6 + i);
      ASSERT_NE(radio, nullptr);
      EXPECT_EQ(TextOf(radio), radioLabels[i]);
      EXPECT_EQ(radio->IsChecked(), c.radios[size_t(i)]);
      // The commands follow the rows: 3019 asks, 3020 adds inside, 3021 adds outside.
      EXPECT_EQ(radio->iCommandId, 3019 + i);
      EXPECT_EQ(radio->commandReceiver, static_cast<RInput*>(editor));
    }
    // Closed before the next case changes skin and keys, so that the menu it opens is built from
    // the new values.
    CloseMenus();
  }
  // The font state is shared by the process and is put back for the tests that follow.
  RFontDownloadManager::GetInstance().SetFontState(u"TestMissingFont", true);
}

TEST_F(MainMenusTest, EachSwitchAndRadioButtonClickedWritesItsKey) {
  // Each check passes as fallback the opposite of the value it hopes for, so a key that was not
  // stored fails. For "Export Logo off" the fallback is true, and a missing key would read as
  // still on.
  const auto key = [](const char16_t* group, const char16_t* name, bool fallback) {
    return RSettings::GetBool(u"App", group, name, fallback);
  };
  struct Step {
    const char* name;
    int row;
    // After the click: the key's value read back by name.
    std::function<bool()> check;
  };
  const auto day = [] { return RGUIColorManager::GetInstance().GetCurrentSkin().name == u"Day"; };
  // The order matters. Each switch is clicked twice, off and later on again, from the state SetUp
  // left. "Ask where" is selected at the start, so it is clicked after the other two, when the
  // click has something to change.
  const Step clicks[] = {
      {"Mode off: Night", 2, [&] { return !day(); }},
      {"Export Logo off", 3, [&] { return !key(u"Export", u"bGenWaterMark", true); }},
      {"toolbar text off", 4, [&] { return !key(u"UI", u"bShowToolbarText", true); }},
      {"ask to save off", 5, [&] { return key(u"UI", u"bAlwaysSaveOnBackButton", false); }},
      {"inside", 7,
       [&] {
         return key(u"UI", u"bAlwaysAddContentInsideNode", false) &&
                !key(u"UI", u"bAlwaysAddContentOutsideNode", true);
       }},
      {"outside", 8,
       [&] {
         // The click on "inside" just before has set its key, so this step also shows that
         // choosing "outside" clears it.
         return !key(u"UI", u"bAlwaysAddContentInsideNode", true) &&
                key(u"UI", u"bAlwaysAddContentOutsideNode", false);
       }},
      {"ask where", 6,
       [&] {
         return !key(u"UI", u"bAlwaysAddContentInsideNode", true) &&
                !key(u"UI", u"bAlwaysAddContentOutsideNode", true);
       }},
      {"Mode on: Day", 2, [&] { return day(); }},
      {"Export Logo on", 3, [&] { return key(u"Export", u"bGenWaterMark", false); }},
      {"toolbar text on", 4, [&] { return key(u"UI", u"bShowToolbarText", false); }},
      {"ask to save on", 5, [&] { return !key(u"UI", u"bAlwaysSaveOnBackButton", true); }},
  };
  // One menu serves all the clicks, so each must leave it open and its rows where they were.
  RGUIContextMenu* menu = OpenFromViewModeMenu(3008);
  ASSERT_NE(menu, nullptr);
  for (const Step& c : clicks) {
    SCOPED_TRACE(c.name);
    RGUIControl* control = menu->GetList()->GetItem(c.row);
    if (auto* labelled = dynamic_cast<RGUISwitchWithText*>(control)) {
      // The knob glides to its end before the next click.
      RGUISwitch* knob = labelled->GetSwitch();
      Click(PartRect(knob));
      // The knob glides to its end before it takes the next click.
      for (int i = 0; i < 200 && knob->bMoving; ++i) {
        // The knob moves by the clock, which the test drives itself in steps of 16 ms. At most 200
        // steps, 3.2 seconds, are allowed, so a knob that does not come to rest fails the check
        // below instead of hanging the test.
        AdvanceClock(16);
        knob->Tick();
      }
      EXPECT_FALSE(knob->bMoving);
    } else {
      // A radio button's round box stands at its left end.
      const RRectF r = RowRect(menu, c.row);
      // Half the row's height in from the left is the middle of a box as wide as the row is high:
      // for a row from 100 to 130 starting at x = 20, the click lands at (35, 115).
      ClickAt(r.left + (r.bottom - r.top) / 2, (r.top + r.bottom) / 2);
    }
    // Read straight after the click, with the menu still open: a choice takes effect at once, not
    // when the menu closes.
    EXPECT_TRUE(c.check()) << c.row;
    // The menu stays open for the next choice.
    ASSERT_TRUE(IsControlAlive(menu) && menu->IsOpen());
  }
  // The Mode switch's label follows the skin.
  EXPECT_EQ(LabelOf(SwitchAt(menu, 2)), u"Day Mode");
}

TEST_F(MainMenusTest, TheSwitchedKeysAreStoredAtOnce) {
  // Stores SetUp's values first, with the logo on, so a false read back at the end can only come
  // from the click.
  RSettings::Save();
  RGUIContextMenu* menu = OpenFromViewModeMenu(3008);
  ASSERT_NE(menu, nullptr);
  Click(PartRect(SwitchAt(menu, 3)->GetSwitch()));
  // What a new process reads.
  RSettings::SetBool(u"App", u"Export", u"bGenWaterMark", true);
  // Memory was just set to true while the file should hold the click's false, so Load has to bring
  // the false back. Without that overwriting, the value still in memory would pass the test even
  // if nothing had been stored.
  RSettings::Load();
  EXPECT_FALSE(RSettings::GetBool(u"App", u"Export", u"bGenWaterMark", true));
}

}  // namespace
