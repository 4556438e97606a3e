// The layout direction dialog and the sub-node spacing panel with the real
// editor: the theme list opens the dialog after a layout theme's preview,
// a direction tapped there reaches every top-level node; the schema menu's
// "Subnode Layout Spacing" opens the spacing panel, whose slider lays the
// map out again at every move and whose close the editor records as one
// undo step. Driven through the input ring: the top layer first, then the
// docked panels, then the screen, as the shell delivers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ThemeTestSupport.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/widgets/RGUISliderH.h"
#include "styles/RGUILayoutDirectionDlg.h"
#include "styles/RGUIVevoMapLayoutSchemaSpacingSlideIn.h"
#include "vevomap/editor/RVevoMapLayout.h"

namespace {

class DirectionSpacingTest : public ThemeTest {
 public:
  void SetUp() override {
    ThemeTest::SetUp();
    app.onEvent = [this](const RInputEvent& event) {
      std::vector<RGUIControl*> top = GetTopLayerOrder();
      for (auto it = top.rbegin(); it != top.rend(); ++it) {
        if (IsControlAlive(*it) && (*it)->bVisible &&
            (*it)->HandleInput(::GetScreenRect(), 1.0f, &event, true))
          return;
      }
      for (RGUIControl* docked : GetDockedSlideIns()) {
        if (IsControlAlive(docked) && docked->HandleInput(::GetScreenRect(), 1.0f, &event, false))
          return;
      }
      root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
  }

  // Frames as the shell runs them, the docked panels updated and ticked
  // too (they are not laid out by their parent).
  void Run(int n) {
    for (int i = 0; i < n; ++i) {
      ThemeTest::Run(1);
      for (RGUIControl* docked : GetDockedSlideIns()) {
        if (!IsControlAlive(docked)) continue;
        docked->Update();
        docked->Tick();
      }
    }
  }

  RGUILayoutDirectionDlg* Dialog() {
    RGUILayoutDirectionDlg* dialog = editor->pThemeDirectionPanel;
    return dialog && IsControlAlive(dialog) && dialog->IsOpen() ? dialog : nullptr;
  }
  RGUIVevoMapLayoutSchemaSpacingSlideIn* Spacing() {
    RGUIControl* panel = editor->pSpacingSlideIn;
    if (!panel || !IsControlAlive(panel, RGUIVevoMapLayoutSchemaSpacingSlideIn::kType))
      return nullptr;
    return dynamic_cast<RGUIVevoMapLayoutSchemaSpacingSlideIn*>(panel);
  }
  RPointF Centre(RGUIControl* control) {
    const RRectF r = control->GetScreenRect(true, false);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void TapAt(const RPointF& p) {
    Press(p.x, p.y);
    Run(2);
    Release(p.x, p.y);
    Run(3);
  }
  // A press on the slider's track at the fraction of its width, dragged a
  // little and released there.
  void Slide(float fraction) {
    RGUISliderH* slider = Spacing()->GetSlider();
    const RRectF r = slider->GetScreenRect(true, false);
    const float x = r.left + fraction * (r.right - r.left);
    const float y = (r.top + r.bottom) / 2;
    Press(x, y);
    Move(x + 1, y);
    Move(x, y);
    Release(x, y);
    Run(2);
  }
  // Opens the spacing panel for the node as the schema menu does.
  void OpenSpacing(RGUIVevoMapNode* node) {
    Select(node);
    ASSERT_TRUE(Send(6024));
    Run(20);
    ASSERT_NE(Spacing(), nullptr);
    ASSERT_TRUE(Spacing()->IsOpen());
  }
};

// ---------------------------------------------------------------------------
// Direction dialog.

TEST_F(DirectionSpacingTest, ALayoutThemesPreviewOpensTheDirectionDialogOthersDoNot) {
  BuildMap(20);
  struct Case {
    int theme;
    bool dialog;
    bool palette;
  };
  const Case cases[] = {{0, false, true}, {9, false, true}, {10, true, false}, {24, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme);
    OpenList();
    Tap(c.theme);
    EXPECT_EQ(Dialog() != nullptr, c.dialog);
    EXPECT_EQ(Panel() != nullptr, c.palette);
    if (c.dialog) {
      EXPECT_TRUE(IsInTopLayer(Dialog()));
      EXPECT_TRUE(Dialog()->GetApplyToSubtree());
      ASSERT_EQ(Dialog()->GetChildCount(), 7);
    }
    // Closing the list closes both panels.
    TapOutside();
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(Panel(), nullptr);
    ASSERT_TRUE(editor->Undo());
    Run(2);
  }
}

TEST_F(DirectionSpacingTest, LeftGoesToEveryTopLevelNodeKeepingForcedShapes) {
  BuildMap(20);
  RGUIVevoMapNode* second = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
  second->SetTitleText(u"Second", nullptr);
  second->SetPosition(300, 650);
  for (int i = 0; i < 3; ++i)
    editor->AddNode(second, new RGUIVevoMapNode(true), true, false, -1)->SetTitleText(u"Sub",
                                                                                       nullptr);
  editor->OrderCanvasChildren();
  Run(5);
  OpenList();
  Tap(10);
  ASSERT_NE(Dialog(), nullptr);
  Run(40);
  // A forced shape set after the preview: the direction keeps it.
  RGUIVevoMapNode* forced = nodes[2];
  forced->nsNodeShape = 7;
  forced->bForceShape = true;
  const int index = editor->GetCurrentIndex();

  auto* left = dynamic_cast<RGUIContentButton*>(Dialog()->GetChild(3));
  ASSERT_NE(left, nullptr);
  ASSERT_EQ(left->iCommandId, 7003);
  // The row is wider than the dialog: scrolled into view first.
  Dialog()->ScrollToControl(left, 0, 0, 0, 0, true, false, false, false, false, 1.0f, false,
                            false);
  Run(30);
  TapAt(Centre(left));
  ASSERT_NE(Dialog(), nullptr) << "a pick leaves closing to the receiver";
  for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder()) {
    EXPECT_EQ(top->eSubNodeLayoutDirection, 3);
    // The whole branch with it: the dialog was opened for sub-trees.
    for (int i = 0; i < top->GetSubNodeCount(); ++i) {
      if (top->GetSubNode(i)->GetSubNodeCount() > 0) {
        EXPECT_EQ(top->GetSubNode(i)->eSubNodeLayoutDirection, 3);
      }
    }
  }
  EXPECT_TRUE(forced->bForceShape);
  EXPECT_EQ(forced->nsNodeShape, 7);
  // No undo step of its own.
  EXPECT_EQ(editor->GetCurrentIndex(), index);

  // Its confirm applies the theme: one step, list and dialog closed.
  TapAt(Centre(Dialog()->GetConfirmButton()));
  Run(3);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(List(), nullptr);
  EXPECT_EQ(editor->mapTheme, 10);
  EXPECT_EQ(editor->GetCurrentIndex(), index + 1);
  EXPECT_FALSE(editor->pThemeDirectionPanel->bVisible);
}

TEST_F(DirectionSpacingTest, TheDialogsCloseButtonKeepsTheListEscapeClosesTheDialogAlone) {
  BuildMap(20);
  OpenList();
  Tap(12);
  ASSERT_NE(Dialog(), nullptr);
  Run(40);
  TapAt(Centre(Dialog()->GetCloseButton()));
  Run(2);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_NE(List(), nullptr);

  Tap(13);
  ASSERT_NE(Dialog(), nullptr);
  Escape();
  Run(2);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_FALSE(IsInTopLayer(editor->pThemeDirectionPanel));
  TapOutside();
}

// ---------------------------------------------------------------------------
// Spacing panel.

TEST_F(DirectionSpacingTest, TheSliderLaysTheMapOutAtEveryMoveTheBoxAtTheNextOne) {
  BuildMap(20);
  RGUIVevoMapNode* top = nodes[0];
  RGUIVevoMapNode* sub = nodes[1];
  ASSERT_GT(sub->GetSubNodeCount(), 0);
  // A tree growing right, whose places follow the spacing.
  RVevoMapLayout::SetSubNodeLayout(top, 1, 4, true, false);
  Run(5);
  const float subSpacing = sub->fSubNodeLayoutSpacing;
  OpenSpacing(top);
  auto* panel = Spacing();
  EXPECT_EQ(panel->GetSlider()->fVal, top->fSubNodeLayoutSpacing);
  EXPECT_EQ(panel->GetSlider()->fMin, 10);
  EXPECT_EQ(panel->GetSlider()->fMax, 200);
  EXPECT_EQ(panel->GetSlider()->fStep, 2);
  EXPECT_NEAR(panel->iHeight, DpiScaleY(20 + 1.7f * 45), 0.5f);
  EXPECT_FALSE(panel->GetSubtreeBox()->IsChecked());

  std::vector<RRectF> placesBefore;
  for (RGUIVevoMapNode* node : nodes) placesBefore.push_back(node->GetTargetRect());
  Slide(0.9f);
  const float wide = top->fSubNodeLayoutSpacing;
  EXPECT_EQ(wide, panel->GetSlider()->fVal);
  EXPECT_GT(wide, 150);
  EXPECT_EQ(std::fmod(wide, 2.0f), 0.0f);
  // Laid out at the move: sub-nodes stand elsewhere.
  int moved = 0;
  for (size_t i = 0; i < nodes.size(); ++i) moved += !(nodes[i]->GetTargetRect() == placesBefore[i]);
  EXPECT_GT(moved, 0);
  EXPECT_EQ(sub->fSubNodeLayoutSpacing, subSpacing);

  // Checking the box changes nothing yet; the next move takes the branch.
  TapAt(Centre(panel->GetSubtreeBox()));
  ASSERT_TRUE(panel->GetSubtreeBox()->IsChecked());
  EXPECT_EQ(sub->fSubNodeLayoutSpacing, subSpacing);
  Slide(0.2f);
  const float narrow = top->fSubNodeLayoutSpacing;
  EXPECT_LT(narrow, 60);
  for (RGUIVevoMapNode* node : nodes) EXPECT_EQ(node->fSubNodeLayoutSpacing, narrow);
}

// Each way of closing posts 6066 once; only Done marks the document
// modified; the editor records the change as one 7051 step that undo takes
// back. A close without a change records nothing.
TEST_F(DirectionSpacingTest, EveryCloseIsRecordedOnlyDoneMarksTheDocument) {
  BuildMap(20);
  RGUIVevoMapNode* top = nodes[0];
  const float original = top->fSubNodeLayoutSpacing;
  enum Way { kDone, kEscape, kClose203, kHidden };
  struct Case {
    const char* name;
    Way way;
    bool marks;
  };
  const Case cases[] = {{"Done", kDone, true},
                        {"Escape", kEscape, false},
                        {"203", kClose203, false},
                        {"hidden", kHidden, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenSpacing(top);
    Slide(0.8f);
    const float moved = top->fSubNodeLayoutSpacing;
    ASSERT_NE(moved, original);
    editor->SetModified(false);
    const int index = editor->GetCurrentIndex();
    auto* panel = Spacing();
    switch (c.way) {
      case kDone:
        TapAt(Centre(panel->GetDoneButton()));
        break;
      case kEscape:
        Escape();
        break;
      case kClose203:
        panel->OnCommand(203, nullptr, nullptr, nullptr);
        break;
      case kHidden:
        HideSlideIns(false, nullptr);
        break;
    }
    EXPECT_FALSE(panel->IsOpen());
    // Done marks the document before its post reaches the editor.
    if (c.marks) {
      EXPECT_TRUE(editor->IsModified());
    }
    // The panel alone marks nothing; Escape's dispatch delivers the post at
    // once, whose recorded step marks the document as every close's does.
    if (c.way == kClose203 || c.way == kHidden) {
      EXPECT_FALSE(editor->IsModified());
    }
    Run(3);
    ASSERT_EQ(editor->GetCurrentIndex(), index + 1);
    EXPECT_EQ(editor->LastChangeCode(), 7051);
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(top->fSubNodeLayoutSpacing, moved);
    ASSERT_TRUE(editor->Undo());
    Run(2);
    EXPECT_EQ(top->fSubNodeLayoutSpacing, original);
    ASSERT_TRUE(editor->Redo());
    Run(2);
    EXPECT_EQ(top->fSubNodeLayoutSpacing, moved);
    ASSERT_TRUE(editor->Undo());
    Run(2);
  }
  // Without a move: closed, posted, nothing recorded, nothing marked.
  OpenSpacing(top);
  editor->SetModified(false);
  const int index = editor->GetCurrentIndex();
  Escape();
  Run(3);
  EXPECT_EQ(editor->GetCurrentIndex(), index);
  EXPECT_FALSE(editor->IsModified());
}

}  // namespace
