// The whole program's control factory, after the start-up registrations of
// every folder: each number from -1 to 97 and 153, whether it creates a
// control (carrying which number, with which DPI flag) or nothing.
#include <gtest/gtest.h>

#include <map>

#include "app/RMain.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIControlTypes.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/WidgetTestSupport.h"

namespace {

enum class Made {
  kNothing,  // no class is ever created from the number
  kLater,    // the class is not in the program yet: nothing so far
  kControl,
};

// Every number of -1..97 and 153; the numbers outside have no class.
const std::map<int, Made> kRows = {
    {-1, Made::kNothing},  {0, Made::kControl},   {1, Made::kControl},   {2, Made::kNothing},
    {3, Made::kControl},   {4, Made::kControl},   {5, Made::kNothing},   {6, Made::kControl},
    {7, Made::kControl},   {8, Made::kControl},   {9, Made::kControl},   {10, Made::kControl},
    {11, Made::kControl},  {12, Made::kControl},  {13, Made::kControl},  {14, Made::kControl},
    {15, Made::kControl},  {16, Made::kControl},  {17, Made::kControl},  {18, Made::kControl},
    {19, Made::kNothing},  {20, Made::kControl},  {21, Made::kControl},  {22, Made::kControl},
    {23, Made::kControl},  {24, Made::kControl},  {25, Made::kControl},  {26, Made::kControl},
    {27, Made::kControl},    {28, Made::kControl},    {29, Made::kControl},    {30, Made::kControl},
    {31, Made::kControl},  {32, Made::kControl},  {33, Made::kControl},  {34, Made::kControl},
    {35, Made::kControl},  {36, Made::kControl},  {37, Made::kControl},  {38, Made::kControl},
    {39, Made::kControl},    {40, Made::kControl},  {41, Made::kControl},    {42, Made::kControl},
    {43, Made::kControl},  {44, Made::kControl},  {45, Made::kControl},  {46, Made::kControl},
    {47, Made::kNothing},  {48, Made::kNothing},  {49, Made::kNothing},  {50, Made::kNothing},
    {51, Made::kControl},    {52, Made::kControl},  {53, Made::kControl},  {54, Made::kControl},
    {55, Made::kControl},    {56, Made::kControl},  {57, Made::kControl},  {58, Made::kNothing},
    {59, Made::kControl},  {60, Made::kControl},  {61, Made::kControl},  {62, Made::kNothing},
    {63, Made::kControl},  {64, Made::kControl},  {65, Made::kNothing},  {66, Made::kNothing},
    {67, Made::kControl},    {68, Made::kControl},  {69, Made::kControl},    {70, Made::kNothing},
    {71, Made::kControl},  {72, Made::kNothing},  {73, Made::kControl},  {74, Made::kControl},
    {75, Made::kControl},  {76, Made::kControl},    {77, Made::kNothing},  {78, Made::kNothing},
    {79, Made::kNothing},  {80, Made::kControl},  {81, Made::kControl},  {82, Made::kControl},
    {83, Made::kNothing},  {84, Made::kControl},  {85, Made::kControl},  {86, Made::kControl},
    {87, Made::kControl},  {88, Made::kControl},    {89, Made::kControl},  {90, Made::kNothing},
    {91, Made::kNothing},  {92, Made::kControl},  {93, Made::kControl},  {94, Made::kControl},
    {95, Made::kControl},  {96, Made::kControl},  {97, Made::kControl},   {153, Made::kNothing},
};


// Built with DPI scaling whatever the factory is asked: the image cropper
// and the tab bar by the factory, the text selector handle, the caret, the
// notes editor and the page preview by their classes.
bool AlwaysScaled(int type) {
  return type == 69 || type == 75 || type == 14 || type == 43 || type == 60 || type == 94;
}

class ControlFactoryTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallAllHooks();
  }
};

TEST_F(ControlFactoryTest, EveryNumberCreatesWhatTheTableSays) {
  ASSERT_EQ(kRows.size(), 100u);
  for (const bool useDpi : {false, true}) {
    for (int type = -2; type <= 160; ++type) {
      SCOPED_TRACE(testing::Message() << "type " << type << " dpi " << useDpi);
      const auto row = kRows.find(type);
      RGUIControl* control = CreateControlByType(type, useDpi);
      if (row == kRows.end() || row->second != Made::kControl) {
        EXPECT_EQ(control, nullptr);
        if (control) control->DeleteLater();
        continue;
      }
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(control->ctControlType, type);
      EXPECT_EQ(control->bUseDPI, useDpi || AlwaysScaled(type));
      EXPECT_EQ(control->GetParent(), nullptr);
      control->DeleteLater();
      for (int step = 0; step < 8 && GetPendingDeletionCount() > 0; ++step) {
        DeleteQueuedControls();
      }
    }
  }
}

// A stored element or a clone of a number that names no class makes
// nothing, whatever the folders registered (a "SearchBar" element does not
// open a search bar).
TEST_F(ControlFactoryTest, NumbersWithoutAClassMakeNothingFromXmlOrByCloning) {
  for (const auto& [type, made] : kRows) {
    if (made != Made::kNothing) continue;
    SCOPED_TRACE(testing::Message() << "type " << type);
    RXMLTag tag(u"Button");
    tag.SetAttributeInt(u"ctControlType", type);
    TestControl parent;
    EXPECT_EQ(RGUIControl::CreateFromXml(&tag, &parent, true), nullptr);
    TestControl carrier(type);
    EXPECT_EQ(RGUIControl::Clone(&carrier), nullptr);
  }
}

}  // namespace
