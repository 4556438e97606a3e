// Previews that follow one another in the theme list: each starts from the
// state the list opened on, so two previews and a close without a choice
// leave the map's stored form as it was, and a theme accepted after another
// was tried gives the same map as the theme picked at once. The map has a
// title whose height the user chose, whose mark a forced theme clears and a
// restore gives back.
#include <gtest/gtest.h>

#include <string>

#include "ThemeTestSupport.h"
#include "gui/core/RTextChangeInfo.h"

namespace {

struct Pair {
  int first;
  int second;
};
// Palette and layout themes, dark and light, Simple Tree (no background of
// its own) and the theme the map has.
const Pair kPairs[] = {{2, 12}, {12, 21}, {21, 1}, {5, 24}, {24, 0}, {0, 13}, {13, 13}};
// Each is accepted, undone, picked at once and undone again.
const Pair kAccepted[] = {{2, 12}, {12, 21}, {24, 0}};

class ThemePreviews : public ThemeTest {
 public:
  void BuildMarkedMap() {
    BuildMap(40);
    RGUIControl* title = nodes[5]->GetNodeTitleControl();
    ASSERT_NE(title, nullptr);
    title->SetTextHeight(41.0f);
    title->OrUserChanges(kChangeTextHeight);
    nodes[5]->LayoutContent(false, false);
    Run(6);
  }
  void CloseWithoutChoice() {
    for (int i = 0; i < 3 && List(); ++i) {
      Escape();
      Run(3);
    }
    ASSERT_EQ(List(), nullptr);
  }
};

TEST_F(ThemePreviews, TwoPreviewsClosedWithoutAChoiceLeaveTheStart) {
  BuildMarkedMap();
  const std::string before = State();
  const int index = editor->GetCurrentIndex();
  for (const Pair& p : kPairs) {
    SCOPED_TRACE(std::to_string(p.first) + " then " + std::to_string(p.second));
    OpenList();
    Tap(p.first);
    Tap(p.second);
    EXPECT_EQ(editor->mapTheme, p.second);
    CloseWithoutChoice();
    Run(3);
    EXPECT_EQ(editor->mapTheme, 0);
    EXPECT_EQ(editor->GetCurrentIndex(), index);
    EXPECT_EQ(State(), before);
    EXPECT_NE(nodes[5]->GetNodeTitleControl()->GetUserChanges() & kChangeTextHeight, 0u);
  }
}

TEST_F(ThemePreviews, AThemeAcceptedAfterAnotherIsTheThemePickedAtOnce) {
  BuildMarkedMap();
  const std::string before = State();
  for (const Pair& p : kAccepted) {
    SCOPED_TRACE(std::to_string(p.first) + " then " + std::to_string(p.second));
    OpenList();
    Tap(p.first);
    Tap(p.second);
    TapOutside();
    Run(3);
    ASSERT_EQ(List(), nullptr);
    EXPECT_EQ(editor->mapTheme, p.second);
    const std::string afterTwo = State();
    ASSERT_TRUE(editor->Undo());
    Run(3);
    EXPECT_EQ(State(), before);

    OpenList();
    Tap(p.second);
    TapOutside();
    Run(3);
    EXPECT_EQ(State(), afterTwo);
    ASSERT_TRUE(editor->Undo());
    Run(3);
    EXPECT_EQ(State(), before);
  }
}

}  // namespace
