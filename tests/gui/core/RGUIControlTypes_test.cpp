// The control type numbers: the element name of every number, which numbers
// the factory creates (and as what), replacement and removal of
// registrations, and what a number without a class gives.
#include "gui/core/RGUIControlTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "foundation/RXMLTag.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIScrollBar.h"

namespace {

// Every named number with its element name; all other numbers have none.
const std::map<int, std::u16string> kNames = {
    {-1, u"Custom"},
    {0, u"View"},
    {1, u"StaticText"},
    {2, u"DynamicText"},
    {3, u"Button"},
    {4, u"CheckBox"},
    {6, u"RadioButton"},
    {7, u"Panel"},
    {8, u"PullDown"},
    {9, u"ScrollBarH"},
    {10, u"ScrollBarV"},
    {11, u"SliderH"},
    {12, u"SliderV"},
    {13, u"EditText"},
    {14, u"EditTextSelector"},
    {15, u"ImageView"},
    {16, u"ListView"},
    {17, u"GridView"},
    {18, u"LogBox"},
    {19, u"FlowLayoutView"},
    {20, u"ContextMenu"},
    {21, u"ToolBar"},
    {22, u"TitleToolBar"},
    {23, u"NavigationToolBar"},
    {24, u"CornerToolBar"},
    {25, u"DetailList"},
    {26, u"DetailListItem"},
    {27, u"VevoMapEditor"},
    {28, u"VevoMapNode"},
    {29, u"VevoMapNodeChild"},
    {30, u"Resizer"},
    {31, u"ColorPicker"},
    {32, u"AudioPlayer"},
    {33, u"ActionBar"},
    {34, u"VolumeControl"},
    {35, u"ProcessDialog"},
    {36, u"TextWithIcon"},
    {37, u"FileBrowser"},
    {38, u"InputDialog"},
    {39, u"VevoMapConnection"},
    {40, u"HyperLink"},
    {41, u"ListEditor"},
    {42, u"EditTextMultiline"},
    {43, u"EditTextCursor"},
    {44, u"ItemSelectDialog"},
    {45, u"LoadingScreen"},
    {46, u"FontFormatting"},
    {51, u"PaletteButton"},
    {52, u"ContentButton"},
    {53, u"TreeView"},
    {54, u"InfoDisplay"},
    {55, u"ColorPresetButton"},
    {56, u"ButtonSliderCombo"},
    {57, u"ButtonToolBarCombo"},
    {58, u"FeedbackDlg"},
    {59, u"ProcessSlideIn"},
    {60, u"RichTextEditor"},
    {62, u"SearchBar"},
    {63, u"Alarm"},
    {64, u"CalendarEvent"},
    {65, u"WindowFrame"},
    {66, u"LanguageSelection"},
    {67, u"AudioRecorder"},
    {68, u"ImageViewer"},
    {69, u"ImageCropper"},
    {71, u"TextMultilineContent"},
    {72, u"TextMultilinePanel"},
    {73, u"Busy"},
    {74, u"AppBar"},
    {75, u"TabBar"},
    {76, u"DetailListWithBar"},
    {80, u"Switch"},
    {81, u"SwitchWithText"},
    {82, u"BusyScreen"},
    {83, u"CloudFileConflictDlg"},
    {84, u"Alert"},
    {85, u"LogBoxSlideIn"},
    {86, u"PaletteSelectionDialog"},
    {87, u"PeanutButton"},
    {88, u"LayoutDirectionDialog"},
    {89, u"PageFlipper"},
    {92, u"SpreadSheet"},
    {93, u"PageSelectDialog"},
    {94, u"PagePreview"},
    {95, u"PageGridPreview"},
    {96, u"TemplatePreview"},
    {97, u"TemplateManager"},
    {153, u"AppView"},
};

// The numbers registered so far; each class's own folder adds its own.
const std::set<int> kRegistered = {1, 3, 4, 6, 7, 9, 10, 36, 52, 53, 80, 81, 87};

// The number a created control carries: 53 makes a content button.
int CarriedType(int type) { return type == 53 ? 52 : type; }

// A control of a class of its own, for registrations of a spare number.
class Spare : public TestControl {
 public:
  // Number 5 has no row in kNames and is not in kRegistered, so a test can register and remove it
  // without disturbing a number that the other tests check.
  static constexpr int kType = 5;
  explicit Spare(bool useDpi, int mark) : TestControl(kType, useDpi), mark(mark) {}
  int mark;
};

// The two creators differ in the mark alone, 1 or 2, so a test can tell from a made control which
// registration was in force.
RGUIControl* CreateSpareA(bool useDpi) { return new Spare(useDpi, 1); }
RGUIControl* CreateSpareB(bool useDpi) { return new Spare(useDpi, 2); }

class ControlTypesTest : public GuiTest {
 protected:
  void TearDown() override {
    // A registration is not tied to the fixture object, so it has to be taken back here, also
    // after a failed ASSERT. Left in place, number 5 would create a control where the factory test
    // expects null.
    RegisterControlType(Spare::kType, nullptr);
    GuiTest::TearDown();
  }
};

TEST_F(ControlTypesTest, NamesAreExactlyTheTableRows) {
  ControlTypeNames::Fill();
  // The size of the expected table is checked as well, because a std::map drops a repeated key
  // from its initializer list without a word. A number typed twice would otherwise just leave one
  // row fewer.
  EXPECT_EQ(kNames.size(), 88u);
  EXPECT_EQ(ControlTypeNames::GetCount(), 88u);
  // The range starts one below the lowest row, -1, and ends beyond the highest, 153. It therefore
  // also visits the gaps, such as 5, 47 to 50 and 61, where the look-up has to give null.
  for (int type = -2; type <= 160; ++type) {
    const char16_t* name = ControlTypeNames::Find(type);
    const auto row = kNames.find(type);
    if (row == kNames.end()) {
      EXPECT_EQ(name, nullptr) << type;
    } else {
      // This must stop the test on null, since the next line builds a string from the pointer.
      ASSERT_NE(name, nullptr) << type;
      EXPECT_EQ(std::u16string(name), row->second) << type;
    }
  }
}

TEST_F(ControlTypesTest, FactoryCreatesTheRegisteredNumbersOnly) {
  for (bool useDpi : {false, true}) {
    for (int type = -2; type <= 160; ++type) {
      // The raw pointer from the factory belongs to the caller. Holding it here frees each control
      // before the next number is tried.
      std::unique_ptr<RGUIControl> control(CreateControlByType(type, useDpi));
      if (kRegistered.count(type) == 0) {
        EXPECT_EQ(control, nullptr) << type;
        continue;
      }
      ASSERT_NE(control, nullptr) << type;
      // For 53 the expected number is 52, for the other registered numbers it is the number asked
      // for.
      EXPECT_EQ(control->ctControlType, CarriedType(type)) << type;
      EXPECT_EQ(control->bUseDPI, useDpi) << type;
      EXPECT_EQ(control->GetParent(), nullptr) << type;
      EXPECT_FALSE(control->bActivated) << type;
    }
  }
}

TEST_F(ControlTypesTest, ASecondRegistrationReplacesTheFirstAndNullRemovesIt) {
  ASSERT_TRUE(RegisterControlType(Spare::kType, &CreateSpareA));
  ASSERT_TRUE(RegisterControlType(Spare::kType, &CreateSpareB));
  std::unique_ptr<RGUIControl> made(CreateControlByType(Spare::kType, true));
  ASSERT_NE(made, nullptr);
  // The cast is unchecked. It holds because both creators registered for this number return a
  // Spare. A mark of 2 shows that the second one ran.
  EXPECT_EQ(static_cast<Spare*>(made.get())->mark, 2);

  // Registered without a copy routine: the clone takes the common
  // properties.
  made->SetPosition(30, 40);
  made->SetHiddenInfo(u"kept");
  std::unique_ptr<RGUIControl> clone(RGUIControl::Clone(made.get()));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->iRelativeX, 30);
  EXPECT_EQ(clone->iRelativeY, 40);
  EXPECT_EQ(clone->GetHiddenInfo(), u"kept");

  ASSERT_TRUE(RegisterControlType(Spare::kType, nullptr));
  // With the registration gone, creation by number, loading from XML and cloning all give null.
  // The clone fails although its source is still alive, so cloning depends on the registration of
  // the source's number and not on the object at hand.
  EXPECT_EQ(CreateControlByType(Spare::kType, true), nullptr);
  RXMLTag tag(u"Control");
  tag.SetAttributeInt(u"ctControlType", Spare::kType);
  EXPECT_EQ(RGUIControl::CreateFromXml(&tag, nullptr, true), nullptr);
  EXPECT_EQ(RGUIControl::Clone(made.get()), nullptr);
}

TEST_F(ControlTypesTest, HorizontalScrollBarIsHundredWideAndAsHighAsItsSkin) {
  for (bool useDpi : {false, true}) {
    std::unique_ptr<RGUIControl> bar(CreateControlByType(9, useDpi));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsScrollBarH());
    EXPECT_EQ(bar->iWidth, 100);
    // The horizontal bar is read through the vertical bar's class. This unchecked cast relies on
    // the control made for 9 being an RGUIScrollBarV or derived from it.
    EXPECT_EQ(bar->iHeight, static_cast<RGUIScrollBarV&>(*bar).sprBackground.GetHeight());
  }
}

TEST_F(ControlTypesTest, ElementNameNeverDecidesTheClass) {
  struct Case {
    const char16_t* element;
    int type;
  };
  // Both element names belong to other registered numbers, Switch to 80 and Button to 3. A loader
  // that went by the name would therefore create a control here too, but of the wrong type, and
  // the checks below would see it.
  for (const Case& c : {Case{u"Switch", 1}, Case{u"Button", 7}}) {
    RXMLTag tag(c.element);
    tag.SetAttributeInt(u"ctControlType", c.type);
    // Declared before the loaded control, so it is destroyed after it and the parent link does not
    // outlive its target.
    TestControl parent;
    std::unique_ptr<RGUIControl> loaded(RGUIControl::CreateFromXml(&tag, &parent, true));
    ASSERT_NE(loaded, nullptr) << c.type;
    EXPECT_EQ(loaded->ctControlType, c.type);
    EXPECT_EQ(loaded->IsPanel(), c.type == 7);
    EXPECT_FALSE(loaded->IsButton());
    EXPECT_EQ(loaded->GetParent(), &parent);
    // Loading sets the parent link but does not enter the control in the parent's child list. That
    // step is left to the caller, and until then the unique_ptr is the owner.
    EXPECT_FALSE(parent.HasChild(loaded.get()));
  }
}

}  // namespace
