/*
 * Checks the type predicates of RGUIControl against one table that pairs each predicate with the
 * type numbers it must answer true for. The table is walked in two ways: one test collects the
 * names that answer true for a few chosen numbers, another compares each predicate with its row
 * over a whole span of numbers. A third test guards the table itself, because the other two see
 * only predicates that have a row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "GuiTestSupport.h"

namespace {

using Predicate = bool (RGUIControl::*)() const;

// One row of the table. The predicate is a pointer to a const member function, so a row can be
// applied to whichever control a test builds.
struct PredicateEntry {
  const char* name;
  Predicate predicate;
  // An empty list is a valid row: it means the predicate must answer false for each number tried,
  // as for IsDocumentEditor.
  std::vector<int> types;  // the type numbers it answers true for
};

// Name and member pointer come from the same token, so a failure message cannot name a different
// predicate from the one called. The braces matter: {9, 10} makes a list of two numbers, while
// parentheses would make nine copies of 10.
#define PREDICATE(name, ...) \
  PredicateEntry { #name, &RGUIControl::name, std::vector<int>{__VA_ARGS__} }

// Every predicate with the numbers of the control type table.
const std::vector<PredicateEntry>& AllPredicates() {
  // Built on the first call and kept until the process ends, so the returned reference and the
  // names in it stay valid across tests.
  static const std::vector<PredicateEntry> table = {
      PREDICATE(IsCustom, -1),
      PREDICATE(IsView, 0),
      PREDICATE(IsStaticText, 1),
      PREDICATE(IsDynamicText, 2),
      PREDICATE(IsAnyStaticText, 1, 2, 36),
      PREDICATE(IsTextWithIcon, 36),
      PREDICATE(IsButton, 3),
      PREDICATE(IsCheckBox, 4),
      PREDICATE(IsRadioButton, 6),
      PREDICATE(IsPanel, 7),
      PREDICATE(IsPanelOrToolBar, 7, 21, 22, 23, 24),
      PREDICATE(IsPullDown, 8),
      PREDICATE(IsScrollBarH, 9),
      PREDICATE(IsScrollBarV, 10),
      PREDICATE(IsScrollBar, 9, 10),
      PREDICATE(IsEditText, 13),
      PREDICATE(IsEditTextSelector, 14),
      PREDICATE(IsImageView, 15),
      PREDICATE(IsImageViewer, 68),
      PREDICATE(IsImageCropper, 69),
      PREDICATE(IsListView, 16),
      PREDICATE(IsGridView, 17),
      PREDICATE(IsLogBox, 18),
      PREDICATE(IsLogBoxSlideIn, 85),
      PREDICATE(IsContextMenu, 20),
      PREDICATE(IsToolBar, 21),
      PREDICATE(IsTitleToolBar, 22),
      PREDICATE(IsNavigationToolBar, 23),
      PREDICATE(IsCornerToolBar, 24),
      PREDICATE(IsDetailList, 25),
      PREDICATE(IsDetailListItem, 26),
      PREDICATE(IsDetailListWithBar, 76),
      PREDICATE(IsSlider, 11, 12),
      PREDICATE(IsSliderH, 11),
      PREDICATE(IsSliderV, 12),
      PREDICATE(IsDocumentEditor),
      PREDICATE(IsVevoMapEditor, 27),
      PREDICATE(IsVevoMapNode, 28),
      PREDICATE(IsVevoMapNodeChild, 29),
      PREDICATE(IsResizer, 30),
      PREDICATE(IsColorPicker, 31),
      PREDICATE(IsAudioPlayer, 32),
      PREDICATE(IsAudioRecorder, 67),
      PREDICATE(IsActionBar, 33),
      PREDICATE(IsVolumeControl, 34),
      PREDICATE(IsProcessDialog, 35),
      PREDICATE(IsProcessSlideIn, 59),
      PREDICATE(IsFileBrowser, 37),
      PREDICATE(IsSimpleFolderSelection, 61),
      PREDICATE(IsInputDialog, 38),
      PREDICATE(IsVevoMapConnection, 39),
      PREDICATE(IsHyperLink, 40),
      PREDICATE(IsListEditor, 41),
      PREDICATE(IsEditTextMultiline, 42),
      PREDICATE(IsEditTextCursor, 43),
      PREDICATE(IsItemSelectDialog, 44),
      PREDICATE(IsPageSelectDialog, 93),
      PREDICATE(IsPagePreview, 94),
      PREDICATE(IsPageGridPreview, 95),
      PREDICATE(IsLoadingScreen, 45),
      PREDICATE(IsFontFormatting, 46),
      PREDICATE(IsType48, 48),
      PREDICATE(IsType50, 50),
      PREDICATE(IsPaletteButton, 51),
      PREDICATE(IsPaletteSelectionDialog, 86),
      PREDICATE(IsLayoutDirectionDialog, 88),
      PREDICATE(IsContentButton, 52),
      PREDICATE(IsTreeView, 53),
      PREDICATE(IsInfoDisplay, 54),
      PREDICATE(IsColorPresetButton, 55),
      PREDICATE(IsButtonSliderCombo, 56),
      PREDICATE(IsButtonToolBarCombo, 57),
      PREDICATE(IsFeedbackDlg, 58),
      PREDICATE(IsRichTextEditor, 60),
      PREDICATE(IsSearchBar, 62),
      PREDICATE(IsAlarm, 63),
      PREDICATE(IsCalendarEvent, 64),
      PREDICATE(IsWindowFrame, 65),
      PREDICATE(IsLanguageSelection, 66),
      PREDICATE(IsAppView, 153),
      PREDICATE(IsType154, 154),
      PREDICATE(IsType155, 155),
      PREDICATE(IsTextMultilineContent, 71),
      PREDICATE(IsTextMultilinePanel, 72),
      PREDICATE(IsBusyIndicator, 73),
      PREDICATE(IsAppBar, 74),
      PREDICATE(IsTabBar, 75),
      PREDICATE(IsFileList, 77, 78),
      PREDICATE(IsLocalFileList, 77),
      PREDICATE(IsCloudFileList, 78),
      PREDICATE(IsSwitch, 80),
      PREDICATE(IsSwitchWithText, 81),
      PREDICATE(IsBusyScreen, 82),
      PREDICATE(IsCloudFileConflictDlg, 83),
      PREDICATE(IsAlert, 84),
      PREDICATE(IsVevoMapWizard, 70),
      PREDICATE(IsPageFlipper, 89),
      PREDICATE(IsExportItem, 90),
      PREDICATE(IsExportMenu, 91),
      PREDICATE(IsSpreadSheet, 92),
      PREDICATE(IsTemplatePreview, 96),
      PREDICATE(IsTemplateManager, 97),
  };
  return table;
}

#undef PREDICATE

// Gathers names in a set, so the order of the table rows has no influence on a comparison with an
// expected set.
std::set<std::string> TruePredicates(const RGUIControl& control) {
  std::set<std::string> out;
  for (const PredicateEntry& e : AllPredicates()) {
    if ((control.*e.predicate)()) out.insert(e.name);
  }
  return out;
}

using RGUIControlPredicatesTest = GuiTest;

// The two counts catch different slips. Replacing one row with a copy of another keeps the size at
// 102 but leaves 101 names. Adding a row means raising both numbers.
TEST_F(RGUIControlPredicatesTest, TheTableHoldsEveryPredicateOnce) {
  std::set<std::string> names;
  for (const PredicateEntry& e : AllPredicates()) names.insert(e.name);
  EXPECT_EQ(AllPredicates().size(), 102u);
  EXPECT_EQ(names.size(), 102u);
}

struct TypeCase {
  int type;
  std::set<std::string> expected;
};

// Compares whole sets, so a predicate that wrongly answers true fails as surely as one that is
// missing. Type 36 must give IsTextWithIcon and the wider IsAnyStaticText, but not IsStaticText,
// which lists only 1.
TEST_F(RGUIControlPredicatesTest, ATypeNumberAnswersExactlyItsPredicates) {
  const TypeCase cases[] = {
      {36, {"IsTextWithIcon", "IsAnyStaticText"}},
      {21, {"IsToolBar", "IsPanelOrToolBar"}},
      {77, {"IsLocalFileList", "IsFileList"}},
      {7, {"IsPanel", "IsPanelOrToolBar"}},
      {9, {"IsScrollBarH", "IsScrollBar"}},
      {-1, {"IsCustom"}},
      {153, {"IsAppView"}},
      // Numbers no predicate lists.
      {19, {}},
      {47, {}},
      {87, {}},
      {5, {}},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.type);
    TestControl control(c.type);
    EXPECT_EQ(TruePredicates(control), c.expected);
  }
}

TEST_F(RGUIControlPredicatesTest, EveryPredicateMatchesTheTypeTable) {
  // The span runs past both ends of the listed numbers, which go from -1 to 155, so a predicate
  // written as an open-ended range would show up.
  for (int type = -3; type <= 160; ++type) {
    TestControl control(type);
    for (const PredicateEntry& e : AllPredicates()) {
      // Both answers are checked: for type 10, IsScrollBar and IsScrollBarV must be true and
      // IsScrollBarH false.
      const bool listed = std::find(e.types.begin(), e.types.end(), type) != e.types.end();
      EXPECT_EQ((control.*e.predicate)(), listed) << e.name << " for type " << type;
    }
  }
}

}  // namespace
