// The corner bar's items: each arm keeps the order its items were added in
// and every item reaches its receiver through a real click; opening starts
// both arms at nothing and the bar's own frames grow them to their items;
// clearing empties both arms, their buttons going at the deletion step;
// the horizontal arm's items are enabled and disabled one at a time.
#include <string>
#include <vector>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "render/RFrameDamage.h"

namespace {

class CornerToolBarTest : public WidgetTest {
 protected:
  RGUICornerToolBar* AddCorner(int corner) {
    auto* bar = new RGUICornerToolBar(false);
    bar->SetCorner(corner);
    bar->SetCornerSize(50);
    root->AddChild(bar);
    return bar;
  }
  // Frames as the frame tick runs them for the bar.
  void Frames(RGUICornerToolBar* bar, int n) {
    for (int i = 0; i < n; ++i) {
      AdvanceClock(16);
      bar->Update();
      bar->Tick();
    }
  }
  void Click(RGUICornerToolBar* bar, RGUIToolBar* arm, int i) {
    RGUIControl* b = arm->GetChild(i);
    const float x = bar->iRelativeX + arm->iRelativeX + b->iRelativeX + b->iWidth / 2;
    const float y = bar->iRelativeY + arm->iRelativeY + b->iRelativeY + b->iHeight / 2;
    Press(x, y);
    Release(x, y);
    RInput::DeliverQueuedMessages();
  }
  static std::vector<std::u16string> Labels(const RGUIToolBar* arm) {
    std::vector<std::u16string> labels;
    for (int i = 0; i < arm->GetItemCount(); ++i) labels.emplace_back(arm->GetChild(i)->GetText());
    return labels;
  }
};

TEST_F(CornerToolBarTest, ItemsJoinTheirArmInOrderAndOpeningGrowsTheArmsFromNothing) {
  RGUICornerToolBar* bar = AddCorner(1);
  RGUIToolBar* h = bar->GetHorizontalBar();
  RGUIToolBar* v = bar->GetVerticalBar();
  for (const auto& [label, id] : {std::pair{u"Text", 1}, {u"Image", 2}, {u"More", 3}}) {
    RGUIButton* added = bar->AddHorizontalItem(u"", label, id, receiver, true, true);
    EXPECT_EQ(added, h->GetLastChild());
  }
  for (const auto& [label, id] : {std::pair{u"Child", 11}, {u"Sibling", 12}}) {
    RGUIButton* added = bar->AddVerticalItem(u"", label, id, receiver, id != 12, true);
    EXPECT_EQ(added, v->GetLastChild());
  }
  EXPECT_EQ(Labels(h), (std::vector<std::u16string>{u"Text", u"Image", u"More"}));
  EXPECT_EQ(Labels(v), (std::vector<std::u16string>{u"Child", u"Sibling"}));
  EXPECT_FALSE(v->GetChild(1)->bEnabled);
  EXPECT_FALSE(bar->IsExpanded());

  bar->Open();
  EXPECT_TRUE(bar->IsExpanded());
  EXPECT_FLOAT_EQ(h->iWidth, 0);
  EXPECT_FLOAT_EQ(v->iHeight, 0);
  Frames(bar, 1);
  // The first frame lays the bar out; the arms are on their way.
  const float w = h->MeasureItemsWidth(h->iWidth, 50);
  const float ht = v->MeasureChildrenHeight(50, v->iHeight);
  EXPECT_LT(h->iWidth, w);
  Frames(bar, 120);
  EXPECT_FLOAT_EQ(h->iWidth, w);
  EXPECT_FLOAT_EQ(v->iHeight, ht);
  EXPECT_FLOAT_EQ(h->iHeight, 50);
  EXPECT_FLOAT_EQ(v->iWidth, 50);

  // Opened again after closing: the arms start over from nothing.
  bar->SetExpanded(false);
  Frames(bar, 120);
  bar->Open();
  EXPECT_FLOAT_EQ(h->iWidth, 0);
  EXPECT_FLOAT_EQ(v->iHeight, 0);
  Frames(bar, 120);
  EXPECT_FLOAT_EQ(h->iWidth, w);

  Click(bar, h, 2);
  Click(bar, v, 0);
  Click(bar, v, 1);
  EXPECT_EQ(receiver->received, (std::vector<RecordedCommand>{{3, 0}, {11, 0}}));
}

// Open and at rest, the bar ticked as the editor ticks it frame after
// frame asks for no frame, no layout and not the loop's fast pace; a new
// item is laid out and drawn again.
TEST_F(CornerToolBarTest, AnOpenBarAtRestAsksForNoFrameUntilAnItemChanges) {
  RGUICornerToolBar* bar = AddCorner(1);
  RGUIToolBar* h = bar->GetHorizontalBar();
  RGUIToolBar* v = bar->GetVerticalBar();
  for (const char16_t* label : {u"Text", u"Image", u"More"}) {
    bar->AddHorizontalItem(u"", label, 1, receiver, true, true);
    bar->AddVerticalItem(u"", label, 2, receiver, true, true);
  }
  bar->Open();
  auto ticks = [bar](int n) {
    for (int i = 0; i < n; ++i) {
      AdvanceClock(16);
      bar->Tick();
    }
  };
  ticks(120);
  ASSERT_FALSE(IsTargetSet(h->RawTargetWidth()));
  ASSERT_FALSE(IsTargetSet(v->RawTargetHeight()));
  ASSERT_GT(h->iWidth, 0);
  ASSERT_GT(v->iHeight, 0);
  const float width = h->iWidth;
  RFrameDamage::Reset();
  const int64_t activity = RInput::GetLastActivity();
  for (int i = 0; i < 300; ++i) {
    ticks(1);
    ASSERT_FALSE(RFrameDamage::IsMarked()) << "frame " << i;
  }
  EXPECT_EQ(RInput::GetLastActivity(), activity);
  EXPECT_FALSE(h->bNeedsLayout);
  EXPECT_FALSE(v->bNeedsLayout);
  // Measured by its owner, it stays as it is.
  bar->GetExtentWithCorner();
  bar->GetExtentWithoutCorner();
  EXPECT_FALSE(RFrameDamage::IsMarked());
  EXPECT_FALSE(v->bNeedsLayout);

  bar->AddHorizontalItem(u"", u"Notes", 1, receiver, true, true);
  ticks(1);
  EXPECT_TRUE(RFrameDamage::Take(RAppClock::GetFrameTime()));
  ticks(120);
  EXPECT_GT(h->iWidth, width);
  RFrameDamage::Reset();
}

TEST_F(CornerToolBarTest, ClearingEmptiesBothArmsAndTheButtonsGoAtTheDeletionStep) {
  RGUICornerToolBar* bar = AddCorner(2);
  std::vector<RGUIButton*> buttons;
  for (int i = 0; i < 3; ++i) {
    buttons.push_back(bar->AddHorizontalItem(u"", u"H", i, receiver, true, true));
    buttons.push_back(bar->AddVerticalItem(u"", u"V", 10 + i, receiver, true, true));
  }
  bar->GetHorizontalBar()->bNeedsLayout = false;
  bar->GetVerticalBar()->bNeedsLayout = false;
  bar->ClearItems();
  for (RGUIToolBar* arm : {bar->GetHorizontalBar(), bar->GetVerticalBar()}) {
    EXPECT_EQ(arm->GetItemCount(), 0);
    EXPECT_EQ(arm->GetItemRecord(0), nullptr);
    EXPECT_TRUE(arm->bNeedsLayout);
  }
  for (RGUIButton* b : buttons) EXPECT_TRUE(IsControlPendingDeletion(b));
  DeleteQueuedControls();
  for (RGUIButton* b : buttons) EXPECT_FALSE(IsControlAlive(b));

  // Filled again, the arms hold only the new items.
  bar->AddHorizontalItem(u"", u"New", 7, receiver, true, true);
  EXPECT_EQ(Labels(bar->GetHorizontalBar()), std::vector<std::u16string>{u"New"});
  EXPECT_EQ(bar->GetHorizontalBar()->GetItemRecord(0)->iCommand, 7);
  EXPECT_EQ(bar->GetVerticalBar()->GetItemCount(), 0);
}

TEST_F(CornerToolBarTest, HorizontalItemsAreEnabledOneAtATimeOnTheHorizontalArmOnly) {
  RGUICornerToolBar* bar = AddCorner(1);
  RGUIToolBar* h = bar->GetHorizontalBar();
  RGUIToolBar* v = bar->GetVerticalBar();
  for (int i = 0; i < 2; ++i) {
    bar->AddHorizontalItem(u"", u"H", i, receiver, true, true);
    bar->AddVerticalItem(u"", u"V", 10 + i, receiver, true, true);
  }
  struct Step {
    int index;
    bool enabled;
    bool relayout;
    bool h0, h1;
  };
  const Step steps[] = {{0, false, true, false, true},  {0, false, false, false, true},
                        {1, false, true, false, false}, {2, true, false, false, false},
                        {0, true, true, true, false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.index);
    h->bNeedsLayout = false;
    bar->SetHorizontalItemEnabled(step.index, step.enabled);
    EXPECT_EQ(h->bNeedsLayout, step.relayout);
    EXPECT_EQ(h->GetChild(0)->bEnabled, step.h0);
    EXPECT_EQ(h->GetChild(1)->bEnabled, step.h1);
    EXPECT_TRUE(v->GetChild(0)->bEnabled && v->GetChild(1)->bEnabled);
  }
}

}  // namespace
