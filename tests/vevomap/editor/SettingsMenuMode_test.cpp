// The settings menu's Mode switch against the skin the program starts
// with: the skin is stored ("Graphics" / "UI" / "Skin") before the colour
// manager reads it, the menu is opened as a user opens it, and the switch
// shows Day as on and Night as off with the skin's name in its label;
// flipping it stores the other skin, and the menu opened again agrees.
#include <gtest/gtest.h>

#include <string>

#include "foundation/RSettings.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGUISwitch.h"
#include "gui/core/RGUISwitchWithText.h"
#include "MenuTestSupport.h"

namespace {

class SettingsMenuModeTest : public MenuCommandTest {
 protected:
  void TearDown() override {
    RGUIColorManager::GetInstance().SetSkin(u"Day");
    MenuCommandTest::TearDown();
  }
  RGUISwitchWithText* ModeRow(RGUIContextMenu* menu) {
    return dynamic_cast<RGUISwitchWithText*>(menu->GetList()->GetItem(2));
  }
  static std::u16string Label(RGUISwitchWithText* row) {
    const char16_t* text = row->GetLabel()->GetText();
    return text ? text : u"";
  }
  static std::u16string StoredSkin() {
    return RSettings::GetString(u"Graphics", u"UI", u"Skin", u"");
  }
};

TEST_F(SettingsMenuModeTest, TheModeSwitchShowsTheSkinTheProgramStartedWith) {
  struct Case {
    const char* name;
    const char16_t* stored;
    bool on;
    std::u16string label;
    const char16_t* flipped;
    std::u16string flippedLabel;
  };
  const Case cases[] = {
      {"Day", u"Day", true, u"Day Mode", u"Night", u"Night Mode"},
      {"Night", u"Night", false, u"Night Mode", u"Day", u"Day Mode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // As at start: the stored choice is what the colour manager reads.
    RSettings::SetString(u"Graphics", u"UI", u"Skin", c.stored);
    RGUIColorManager::GetInstance().ResetForTests();
    ASSERT_EQ(RGUIColorManager::GetInstance().GetCurrentSkin().name, c.stored);
    editor->ApplySkin();
    Frames(2);

    RGUIContextMenu* menu = OpenFromViewModeMenu(3008);
    ASSERT_NE(menu, nullptr);
    RGUISwitchWithText* row = ModeRow(menu);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Label(row), c.label);
    RGUISwitch* knob = row->GetSwitch();
    EXPECT_EQ(knob->IsOn(), c.on);

    // Flipped by a click: the other skin, stored at once.
    Click(PartRect(knob));
    for (int i = 0; i < 200 && knob->bMoving; ++i) {
      AdvanceClock(16);
      knob->Tick();
    }
    EXPECT_EQ(knob->IsOn(), !c.on);
    EXPECT_EQ(RGUIColorManager::GetInstance().GetCurrentSkin().name, c.flipped);
    EXPECT_EQ(StoredSkin(), c.flipped);
    EXPECT_EQ(Label(row), c.flippedLabel);
    CloseMenus();
    Frames(2);

    menu = OpenFromViewModeMenu(3008);
    ASSERT_NE(menu, nullptr);
    row = ModeRow(menu);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Label(row), c.flippedLabel);
    EXPECT_EQ(row->GetSwitch()->IsOn(), !c.on);
    CloseMenus();
    Frames(2);
  }
}

}  // namespace
