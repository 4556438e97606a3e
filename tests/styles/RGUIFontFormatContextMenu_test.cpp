// The font format context menu as the control factory makes it, shown as a
// list and driven through the input ring: its parts in order, each part's
// command with and without a target (a menu without one changes nothing
// and opens no font menu or colour picker), Done with and without a done
// command, the clone that keeps target, done command and receiver, and a
// font chosen while its faces load.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gui/content/RGUIListView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RFontPickerMenu.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "styles/RGUIColorPicker.h"
#include "styles/RGUIFontFormatContextMenu.h"
#include "styles/RStylesSetup.h"

namespace {

// What the font picker hook was asked for; it offers two families.
struct PickerCalls {
  int count = 0;
  RGUIControl* anchor = nullptr;
  int firstId = 0;
  RInput* receiver = nullptr;
  int cancelId = 0;
};
PickerCalls gPicker;

void RecordPicker(RGUIControl* anchor, std::map<int32_t, std::u16string>& items, int32_t first,
                  RInput* receiver, int32_t cancel, int32_t) {
  ++gPicker.count;
  gPicker.anchor = anchor;
  gPicker.firstId = first;
  gPicker.receiver = receiver;
  gPicker.cancelId = cancel;
  items.clear();
  items[first] = u"LiberationSans";
  items[first + 1] = u"LiberationSerif";
}

// A target's text format, compared as a whole.
struct Format {
  std::u16string font;
  float height = 0;
  RColorRGBA colour;
  int align = 0;
  int alignV = 0;
  bool bold = false, italic = false, underline = false, strike = false;
  bool operator==(const Format&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Format& f) {
  return out << std::string(f.font.begin(), f.font.end()) << " h" << f.height << " a" << f.align
             << "/" << f.alignV << " b" << f.bold << f.italic << f.underline << f.strike;
}
Format Read(RGUIControl* c) {
  const char16_t* font = c->GetFontName();
  return {font ? font : u"", c->GetTextHeight(), c->GetTextColor(), c->GetAlignment(),
          c->contentAlignV, c->GetBold(), c->GetItalic(), c->GetUnderline(),
          c->GetStrikeOut()};
}

class FontFormatMenuTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallGuiContent();
    RegisterGuiCoreControlTypes();
    InstallStyles();
    SetScreenRect({0, 0, 800, 1000});
    gPicker = {};
    SetFontPickerMenuHook(&RecordPicker);
    text = new RGUICheckBox(true);
    text->SetText(u"Sample");
    text->SetPosition(300, 100);
    text->SetSize(200, 40);
    root->AddChild(text);
    app.onEvent = [this](const RInputEvent& event) {
      std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        if (IsControlAlive(*it) && (*it)->HandleInput(::GetScreenRect(), 1.0f, &event, true))
          return;
      }
      root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
  }
  void TearDown() override {
    SetFontPickerMenuHook(nullptr);
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    WidgetTest::TearDown();
  }

  // A menu made by number, as the factory makes it, shown as a list.
  RGUIFontFormatContextMenu* Open() {
    RGUIControl* made = CreateControlByType(46, true);
    EXPECT_NE(made, nullptr);
    auto* menu = dynamic_cast<RGUIFontFormatContextMenu*>(made);
    EXPECT_NE(menu, nullptr);
    // Against the sample, at least 280 wide, as an opener shows it.
    menu->ShowEx(text, true, 0, 0, nullptr, nullptr, DpiScaleX(280), true, SkinMenu(), false,
                 true, false, false, true, false);
    Frames(60);
    return menu;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      ProcessTopLayerQueue();
      RInput::DeliverQueuedMessages();
      AdvanceClock(16);
      for (RGUIControl* top : GetTopLayerOrder()) {
        if (!IsControlAlive(top)) continue;
        top->Update();
        top->Tick();
      }
    }
  }
  // The screen centre of a part shown in the menu's list; for a bar, of
  // one of its items.
  static RPointF Centre(RGUIFontFormatContextMenu* menu, RGUIControl* part, int item = -1) {
    RGUIListView* list = menu->GetList();
    float x = list->iRelativeX + part->iRelativeX;
    float y = list->iRelativeY + part->iRelativeY;
    if (item >= 0) {
      RGUIControl* button = static_cast<RGUIToolBar*>(part)->GetButton(item);
      return {x + button->iRelativeX + button->iWidth / 2,
              y + button->iRelativeY + button->iHeight / 2};
    }
    return {x + part->iWidth / 2, y + part->iHeight / 2};
  }
  void Tap(const RPointF& at) {
    AdvanceClock(500);
    Press(at.x, at.y);
    Frames(2);
    Release(at.x, at.y);
    Frames(4);
  }
  // A press on the size slider's track at its middle, dragged on to three
  // quarters.
  void DragSlider(RGUIFontFormatContextMenu* menu) {
    RGUISliderH* slider = menu->GetSizeSlider();
    const RPointF c = Centre(menu, slider);
    AdvanceClock(500);
    Press(c.x, c.y);
    for (int i = 1; i <= 6; ++i) {
      Move(c.x + slider->iWidth * 0.25f * i / 6, c.y);
      Frames(1);
    }
    Release(c.x + slider->iWidth * 0.25f, c.y);
    Frames(4);
  }

  RGUICheckBox* text = nullptr;
};

TEST_F(FontFormatMenuTest, TheFactoryMakesItByNumberAndNameWithItsPartsInOrder) {
  int32_t type = 0;
  ASSERT_TRUE(ControlTypeNames::FindType(u"FontFormatting", type));
  EXPECT_EQ(type, 46);
  RGUIFontFormatContextMenu* menu = Open();
  EXPECT_EQ(menu->ctControlType, 46);
  EXPECT_EQ(menu->GetTarget(), nullptr);
  EXPECT_EQ(menu->GetDoneCommand(), 0);
  EXPECT_EQ(menu->GetReceiver(), nullptr);
  EXPECT_TRUE(menu->GetFontMenuMap().empty());
  EXPECT_TRUE(menu->GetPendingFont().empty());
  EXPECT_FALSE(menu->IsEditing());

  const std::vector<RGUIControl*> parts = {
      menu->GetFontButton(), menu->GetColorButton(), menu->GetSizeSlider(), menu->GetAlignBar(),
      menu->GetAlignVBar(),  menu->GetStyleBar(),    menu->GetDoneButton()};
  RGUIListView* list = menu->GetList();
  ASSERT_EQ(list->GetItemCount(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(list->GetItem(i), parts[i]) << i;

  EXPECT_EQ(menu->GetColorButton()->GetIconName(), u"Icons/Simple/64x64/ColorPicker");
  EXPECT_EQ(menu->GetDoneButton()->GetIconName(), u"Icons/Simple/64x64/Check");
  RGUISliderH* slider = menu->GetSizeSlider();
  EXPECT_EQ(slider->fMin, 10);
  EXPECT_EQ(slider->fMax, 100);
  EXPECT_EQ(slider->fStep, 1);
  EXPECT_EQ(slider->fVal, 20);
  EXPECT_TRUE(slider->bShowValue);
  EXPECT_EQ(slider->iPressCommand, 0);
  EXPECT_EQ(slider->iReleaseCommand, 0);
  struct Bar {
    RGUIToolBar* bar;
    int first;
    int count;
    const char16_t* firstIcon;
  };
  for (const Bar& b : {Bar{menu->GetAlignBar(), 301, 3, u"Icons/Simple/64x64/AlignLeft"},
                       Bar{menu->GetAlignVBar(), 304, 3, u"Icons/Simple/64x64/AlignTop"},
                       Bar{menu->GetStyleBar(), 401, 4, u"Icons/Simple/64x64/Bold"}}) {
    ASSERT_EQ(b.bar->GetItemCount(), b.count);
    for (int i = 0; i < b.count; ++i) EXPECT_EQ(b.bar->GetItemRecord(i)->iCommand, b.first + i);
    EXPECT_EQ(b.bar->GetButton(0)->GetIconName(), b.firstIcon);
    EXPECT_EQ(b.bar->GetBackgroundColor(), RColorRGBA(255, 255, 255, 255));
  }
}

// Without a target every part is handled and nothing changes: no font
// menu, no colour picker, the sample control untouched.
TEST_F(FontFormatMenuTest, WithoutATargetItsCommandsChangeNothing) {
  RGUIFontFormatContextMenu* menu = Open();
  const Format before = Read(text);
  struct Case {
    const char* name;
    RGUIControl* part;
    int item;
  };
  const Case cases[] = {
      {"font", menu->GetFontButton(), -1},  {"colour", menu->GetColorButton(), -1},
      {"centre", menu->GetAlignBar(), 1},   {"right", menu->GetAlignBar(), 2},
      {"bottom", menu->GetAlignVBar(), 2},  {"bold", menu->GetStyleBar(), 0},
      {"strike", menu->GetStyleBar(), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tap(Centre(menu, c.part, c.item));
    EXPECT_TRUE(IsControlAlive(menu));
    EXPECT_TRUE(menu->IsShown());
  }
  DragSlider(menu);
  EXPECT_GT(menu->GetSizeSlider()->fVal, 20);
  // Chosen values reach the bars, never a text.
  EXPECT_EQ(menu->GetAlignBar()->GetSelectedIndex(), 2);
  EXPECT_TRUE(menu->GetStyleBar()->GetButton(0)->bToggled);
  // A colour result and a font id arriving anyway change nothing either.
  EXPECT_TRUE(menu->OnCommand(201, nullptr, nullptr, nullptr));
  EXPECT_TRUE(menu->OnCommand(1000, nullptr, nullptr, nullptr));
  EXPECT_EQ(gPicker.count, 0);
  EXPECT_EQ(menu->GetColorPicker(), nullptr);
  EXPECT_TRUE(menu->GetPendingFont().empty());
  EXPECT_EQ(Read(text), before);
}

// Each part formats a live target at once, and stops as soon as the
// target is gone.
TEST_F(FontFormatMenuTest, EachPartFormatsALiveTarget) {
  RGUIFontFormatContextMenu* menu = Open();
  menu->Attach(text, 0, receiver, nullptr);
  Frames(2);
  EXPECT_EQ(std::u16string(menu->GetDoneButton()->GetText()), u"Done");

  Tap(Centre(menu, menu->GetFontButton()));
  ASSERT_EQ(gPicker.count, 1);
  EXPECT_EQ(gPicker.anchor, text);
  EXPECT_EQ(gPicker.firstId, 1000);
  EXPECT_EQ(gPicker.receiver, menu);
  EXPECT_EQ(gPicker.cancelId, 101);
  // An id the map does not hold is ignored; a held one sets the family.
  EXPECT_TRUE(menu->OnCommand(1005, nullptr, nullptr, nullptr));
  EXPECT_TRUE(menu->GetPendingFont().empty());
  EXPECT_TRUE(menu->OnCommand(1001, nullptr, nullptr, nullptr));
  EXPECT_EQ(menu->GetFontButton()->GetIconName(), u"Fonts/FNT/Previews/LiberationSerif");
  EXPECT_EQ(std::u16string(text->GetFontName()).find(u"LiberationSerif") != std::u16string::npos,
            true);

  struct Case {
    const char* name;
    RGUIControl* part;
    int item;
    bool (*check)(RGUIControl*);
  };
  const Case cases[] = {
      {"centre", menu->GetAlignBar(), 1, [](RGUIControl* c) { return c->GetAlignment() == 1; }},
      {"right", menu->GetAlignBar(), 2, [](RGUIControl* c) { return c->GetAlignment() == 2; }},
      {"bottom", menu->GetAlignVBar(), 2, [](RGUIControl* c) { return c->contentAlignV == 2; }},
      {"bold", menu->GetStyleBar(), 0, [](RGUIControl* c) { return c->GetBold(); }},
      {"italic", menu->GetStyleBar(), 1, [](RGUIControl* c) { return c->GetItalic(); }},
      {"underline", menu->GetStyleBar(), 2, [](RGUIControl* c) { return c->GetUnderline(); }},
      {"strike", menu->GetStyleBar(), 3, [](RGUIControl* c) { return c->GetStrikeOut(); }},
      {"bold off", menu->GetStyleBar(), 0, [](RGUIControl* c) { return !c->GetBold(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tap(Centre(menu, c.part, c.item));
    EXPECT_TRUE(c.check(text));
  }
  DragSlider(menu);
  EXPECT_GT(menu->GetSizeSlider()->fVal, 20);
  EXPECT_EQ(text->GetTextHeight(), menu->GetSizeSlider()->fVal);

  // The colour button opens the picker at the button with the text's colour.
  Tap(Centre(menu, menu->GetColorButton()));
  RGUIColorPicker* picker = menu->GetColorPicker();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(IsControlAlive(picker, RGUIColorPicker::kType));
  EXPECT_EQ(picker->GetTargetCount(), 1);
  EXPECT_EQ(picker->FindValue(0), text->GetTextColor());

  // Gone: nothing reaches it any more.
  menu->Attach(nullptr, 0, receiver, nullptr);
  const Format before = Read(text);
  Tap(Centre(menu, menu->GetStyleBar(), 1));
  Tap(Centre(menu, menu->GetAlignBar(), 0));
  EXPECT_EQ(Read(text), before);
}

TEST_F(FontFormatMenuTest, DoneClosesAndPostsOnlyANonZeroDoneCommand) {
  struct Case {
    const char* name;
    int done;
    std::vector<RecordedCommand> posted;
  };
  const Case cases[] = {{"no done command", 0, {}}, {"done command 77", 77, {{77, 0}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    receiver->received.clear();
    RGUIFontFormatContextMenu* menu = Open();
    menu->Attach(text, c.done, receiver, nullptr);
    Tap(Centre(menu, menu->GetDoneButton()));
    Frames(4);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(menu->IsEditing());
    EXPECT_EQ(menu->GetMenuItemCount(), 0);
    EXPECT_EQ(receiver->received, c.posted);
    // Closed, it handles nothing.
    EXPECT_FALSE(menu->OnCommand(100, nullptr, nullptr, nullptr));
    menu->DeleteLater();
    Frames(2);
  }
}

TEST_F(FontFormatMenuTest, AFactoryCloneKeepsTargetDoneCommandAndReceiver) {
  RGUIFontFormatContextMenu* menu = Open();
  menu->Attach(text, 42, receiver, nullptr);
  RGUIControl* copy = CloneControl(menu, true);
  auto* clone = dynamic_cast<RGUIFontFormatContextMenu*>(copy);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetTarget(), text);
  EXPECT_EQ(clone->GetDoneCommand(), 42);
  EXPECT_EQ(clone->GetReceiver(), receiver);
  EXPECT_EQ(clone->GetMenuItemCount(), 7);
  clone->DeleteLater();
}

// A family whose faces are not all in yet stays pending; the tick that
// finds them loaded refits the target and forgets it.
TEST_F(FontFormatMenuTest, AFontStillLoadingRefitsTheTargetOnceLoaded) {
  RGUIFontFormatContextMenu* menu = Open();
  menu->Attach(text, 0, receiver, nullptr);
  Tap(Centre(menu, menu->GetFontButton()));
  ASSERT_TRUE(menu->OnCommand(1000, nullptr, nullptr, nullptr));
  EXPECT_EQ(menu->GetPendingFont(), u"LiberationSans");
  for (int i = 0; i < 600 && !menu->GetPendingFont().empty(); ++i) Frames(1);
  EXPECT_TRUE(RFont::AreAllFacesLoaded(u"LiberationSans"));
  EXPECT_TRUE(menu->GetPendingFont().empty());
}

}  // namespace
