// The tool bar: item widths in a row (tall bars by content, others by the
// text), the empty item and the separator slot with its line, a column,
// centring, the icon tint that a Diffuse key keeps, insertion that shifts
// the records with the buttons (also from indices out of range), commands
// that reach each item's receiver through real clicks, radio selection,
// visibility with the first shown item, and the measured width.
#include <algorithm>
#include <memory>
#include <string>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "render/RFrameDamage.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteTextFormat.h"
#include "render/RTextLayoutMeasure.h"

namespace {

constexpr char16_t kIcon[] = u"Icons/Simple/64x64/Play";

// Records the commands with their sender.
class SenderRecorder : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl* sender, void*, void*) override {
    ids.push_back(id);
    senders.push_back(sender);
    return true;
  }
  std::vector<int> ids;
  std::vector<RGUIControl*> senders;
};

class ToolBarTest : public WidgetTest {
 protected:
  RGUIToolBar* AddBar(float w, float h, int orientation = 0) {
    auto* bar = new RGUIToolBar(orientation, true);
    bar->SetPosition(0, 0);
    bar->SetSize(w, h);
    root->AddChild(bar);
    return bar;
  }
  SenderRecorder* NewTarget() {
    auto* t = new SenderRecorder();
    root->AddChild(t);
    return t;
  }
  // A real click at the centre of the bar's button i (screen frame = the
  // bar's frame here), then the queued button command is delivered.
  void Click(RGUIToolBar* bar, int i) {
    bar->Update();
    RGUIControl* b = bar->GetChild(i);
    const float x = bar->iRelativeX + b->iRelativeX + b->iWidth / 2;
    const float y = bar->iRelativeY + b->iRelativeY + b->iHeight / 2;
    Press(x, y);
    Release(x, y);
    RInput::DeliverQueuedMessages();
  }
};

float TextDrivenWidth(RGUIButton* button, float t, float gap, float minimum) {
  RSpriteTextFormat format = button->GetTextFormat();
  format.SetTextHeightFrom(t, 0);
  return std::max(minimum, MeasureTextWidth(button->GetText(), format) + gap);
}

TEST_F(ToolBarTest, TallRowsUseContentWidthsLowerRowsTheTextDrivenOnes) {
  const struct {
    float height;
    bool byContent;
  } cases[] = {{130, true}, {120, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    RGUIToolBar* bar = AddBar(2000, c.height);
    RGUIButton* text = bar->InsertItem(u"", u"Settings", 1, nullptr, true, true, u"", u"", -1);
    RGUIButton* icon = bar->InsertItem(kIcon, u"Play", 2, nullptr, true, true, u"", u"", -1);
    // A tall bar measures each button with 20-unit margins as it stands
    // before the bar sizes it.
    float content[2] = {0, 0};
    if (c.byContent) {
      RGUIButton* buttons[2] = {text, icon};
      for (int i = 0; i < 2; ++i) {
        buttons[i]->iMargins = 20;
        buttons[i]->Update();
        content[i] = buttons[i]->GetContentWidth();
      }
    }
    bar->Update();
    if (c.byContent) {
      EXPECT_FLOAT_EQ(text->iMargins, 20);
      EXPECT_NEAR(text->iWidth, content[0], 0.01f);
      EXPECT_NEAR(icon->iWidth, content[1], 0.01f);
    } else {
      const float h = c.height;
      EXPECT_FLOAT_EQ(text->iMargins, -1);
      EXPECT_NEAR(text->iWidth, TextDrivenWidth(text, h / 2, 10, 20), 0.01f);
      // An icon above its caption leaves a third of the height for the text.
      EXPECT_NEAR(icon->iWidth, TextDrivenWidth(icon, h / 3, 10, 45), 0.01f);
      EXPECT_FLOAT_EQ(icon->GetTextHeight(), h / 3);
    }
    EXPECT_FLOAT_EQ(text->iHeight, c.height);
    EXPECT_FLOAT_EQ(icon->iRelativeX, text->iWidth);
    root->DeleteChild(bar);
    DeleteQueuedControls();
  }
}

TEST_F(ToolBarTest, EmptyItemsAndSeparatorSlotsInARow) {
  RGUIToolBar* bar = AddBar(1000, 60);
  bar->fMinItemWidth = 300;
  RGUIButton* empty = bar->InsertItem(u"", u"", 1, nullptr, true, true, u"", u"", -1);
  RGUIButton* separator = bar->InsertSeparator(-1);
  RGUIButton* after = bar->InsertItem(u"", u"A", 2, nullptr, true, true, u"", u"", -1);
  bar->Update();
  EXPECT_FLOAT_EQ(empty->iWidth, 0.66f * 60);  // whatever the minimum
  EXPECT_FLOAT_EQ(separator->iWidth, 1.33f * 60);
  EXPECT_FLOAT_EQ(separator->iRelativeX, 0.66f * 60);
  EXPECT_FALSE(separator->bEnabled);
  EXPECT_FLOAT_EQ(after->iRelativeX, 0.66f * 60 + 1.33f * 60);
  EXPECT_FLOAT_EQ(after->iWidth, 300);
  ASSERT_EQ(bar->GetSeparatorLines().size(), 1u);
  const auto& points = bar->GetSeparatorLines()[0]->GetPoints();
  ASSERT_GE(points.size(), 2u);
  const float mid = 0.66f * 60 + 1.33f * 60 / 2;
  const float inset = 10.0f / 3;
  EXPECT_NEAR(points.front().x, mid, 0.01f);
  EXPECT_NEAR(points.front().y, inset, 0.01f);
  EXPECT_NEAR(points.back().x, mid, 0.01f);
  EXPECT_NEAR(points.back().y, 60 - inset, 0.01f);
}

TEST_F(ToolBarTest, AColumnStacksSquareItemsAndThinSeparators) {
  RGUIToolBar* bar = AddBar(80, 600, 1);
  bar->contentAlignV = 0;
  RGUIButton* a = bar->InsertItem(kIcon, u"", 1, nullptr, true, true, u"", u"", -1);
  RGUIButton* sep = bar->InsertSeparator(-1);
  RGUIButton* b = bar->InsertItem(u"", u"", 2, nullptr, true, true, u"", u"", -1);
  bar->Update();
  EXPECT_FLOAT_EQ(a->iRelativeY, 0);
  EXPECT_FLOAT_EQ(a->iHeight, 80);  // at least as high as the bar is wide
  EXPECT_FLOAT_EQ(sep->iRelativeY, 80);
  EXPECT_FLOAT_EQ(sep->iHeight, 10);
  EXPECT_FLOAT_EQ(b->iRelativeY, 90);
  EXPECT_FLOAT_EQ(b->iHeight, 0.66f * 80);
  ASSERT_EQ(bar->GetSeparatorLines().size(), 1u);
  EXPECT_NEAR(bar->GetSeparatorLines()[0]->GetPoints().front().y, 85, 0.01f);
}

TEST_F(ToolBarTest, CentredItemsMoveRightAsAGroup) {
  for (int align : {0, 1, 2}) {
    RGUIToolBar* bar = AddBar(1000, 60);
    bar->contentAlignH = align;
    RGUIButton* a = bar->InsertItem(u"", u"", 1, nullptr, true, true, u"", u"", -1);
    RGUIButton* b = bar->InsertItem(u"", u"", 2, nullptr, true, true, u"", u"", -1);
    bar->Update();
    const float used = 2 * 0.66f * 60;
    const float shift = align == 0 ? 0 : align == 1 ? (1000 - used) / 2 : 1000 - used;
    EXPECT_NEAR(a->iRelativeX, shift, 0.01f) << align;
    EXPECT_NEAR(b->iRelativeX, shift + 0.66f * 60, 0.01f) << align;
    root->DeleteChild(bar);
    DeleteQueuedControls();
  }
}

TEST_F(ToolBarTest, ADiffuseKeyInAnyCaseKeepsItsTint) {
  RGUIToolBar* bar = AddBar(600, 60);
  const RColorRGBA barTint(10, 200, 30, 255);
  bar->SetIconColor(barTint);
  const struct {
    std::u16string path;
    bool keepsOwn;
  } cases[] = {{kIcon, false},
               {u"Icons/Simple/64x64/Play?Diffuse=0xFF0000", true},
               {u"Icons/Simple/64x64/Play?diffuse=0xff0000", true},
               {u"Icons/Simple/64x64/Play?DiFfUsE=0xff0000", true}};
  for (const auto& c : cases) {
    RGUIButton* b = bar->InsertItem(c.path, u"", 1, nullptr, true, true, u"", u"", -1);
    if (c.keepsOwn) {
      EXPECT_EQ(b->GetIconColor(), RColorRGBA(255, 0, 0, 254)) << std::string(c.path.begin(), c.path.end());
    } else {
      EXPECT_EQ(b->GetIconColor(), barTint);
    }
  }
}

TEST_F(ToolBarTest, InsertingAtTheFrontShiftsRecordsAndEveryButtonStillReachesItsTarget) {
  RGUIToolBar* bar = AddBar(1200, 60);
  SenderRecorder* t[4] = {NewTarget(), NewTarget(), NewTarget(), NewTarget()};
  bar->InsertItem(u"", u"A", 11, t[1], true, true, u"", u"", -1);
  bar->InsertItem(u"", u"B", 12, t[2], true, true, u"", u"", -1);
  bar->InsertItem(u"", u"C", 13, t[3], true, true, u"", u"", -1);
  bar->InsertItem(u"", u"Z", 10, t[0], true, true, u"", u"", 0);
  const char16_t* texts[] = {u"Z", u"A", u"B", u"C"};
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(bar->GetItemRecord(i), nullptr);
    EXPECT_EQ(bar->GetItemRecord(i)->iCommand, 10 + i);
    EXPECT_EQ(std::u16string(bar->GetChild(i)->GetText()), texts[i]);
  }
  for (int i = 0; i < 4; ++i) {
    Click(bar, i);
    ASSERT_EQ(t[i]->ids, std::vector<int>{10 + i}) << i;
    EXPECT_EQ(t[i]->senders[0], bar->GetChild(i));
  }
  // A command that is not the record's id, or from a stranger, is refused.
  EXPECT_FALSE(bar->OnCommand(99, bar->GetChild(0), nullptr, nullptr));
  EXPECT_FALSE(bar->OnCommand(10, t[0], nullptr, nullptr));
}

TEST_F(ToolBarTest, IndicesOutOfRangeAppendSoEveryRecordStaysWithItsButton) {
  RGUIToolBar* bar = AddBar(1200, 60);
  SenderRecorder* target = NewTarget();
  bar->InsertItem(u"", u"A", 1, target, true, true, u"", u"", -1);
  bar->InsertItem(u"", u"B", 2, target, true, true, u"", u"", 7);    // past the end
  bar->InsertItem(u"", u"C", 3, target, true, true, u"", u"", -5);   // below -1
  bar->InsertSeparator(42);
  bar->InsertMenuItem(RGUIMenuItem::ConstructFromSpec(u"", u"D", 4, target, true, true, u""), -3);
  ASSERT_EQ(bar->GetChildCount(), 5);
  const int commands[] = {1, 2, 3, 0, 4};
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(bar->GetItemRecord(i), nullptr) << i;
    EXPECT_EQ(bar->GetItemRecord(i)->iCommand, commands[i]) << i;
  }
  EXPECT_EQ(bar->GetItemRecord(3)->type, RGUIMenuItem::kSeparatorType);
  Click(bar, 4);
  EXPECT_EQ(target->ids, std::vector<int>{4});
}

TEST_F(ToolBarTest, SelectItemTurnsThePlainStyleIntoRadioAndInvalidatesOncePerIndex) {
  RGUIToolBar* bar = AddBar(600, 60);
  for (int i = 0; i < 3; ++i) bar->InsertItem(u"", u"X", i + 1, nullptr, true, true, u"", u"", -1);
  bar->Update();
  bar->bNeedsLayout = false;
  bar->SelectItem(1);
  EXPECT_EQ(bar->toggleStyle, 2);
  EXPECT_TRUE(bar->GetChild(1)->bToggled);
  EXPECT_TRUE(bar->bNeedsLayout);
  bar->bNeedsLayout = false;
  bar->SelectItem(1);
  EXPECT_FALSE(bar->bNeedsLayout);  // the same index again
  bar->SelectItem(2);
  EXPECT_TRUE(bar->GetChild(2)->bToggled);
  EXPECT_FALSE(bar->GetChild(1)->bToggled);
  EXPECT_EQ(bar->GetSelectedIndex(), 2);
  bar->SelectItem(3);  // past the end: ignored
  EXPECT_EQ(bar->GetSelectedIndex(), 2);
}

TEST_F(ToolBarTest, ARadioBarSelectsTheClickedItemBeforeItForwards) {
  RGUIToolBar* bar = AddBar(600, 60);
  SenderRecorder* target = NewTarget();
  bar->SetToggleStyle(2);
  for (int i = 0; i < 3; ++i) bar->InsertItem(u"", u"X", i + 1, target, true, true, u"", u"", -1);
  Click(bar, 2);
  EXPECT_EQ(bar->GetSelectedIndex(), 2);
  EXPECT_EQ(target->ids, std::vector<int>{3});
}

TEST_F(ToolBarTest, HiddenItemsTakeNoRoomAndTheMeasuredWidthRestoresTheSize) {
  RGUIToolBar* bar = AddBar(50, 30);
  for (int i = 0; i < 3; ++i) bar->InsertItem(u"", u"", i + 1, nullptr, true, true, u"", u"", -1);
  bar->SetItemVisible(1, false);
  bar->SetItemVisible(9, false);  // ignored
  const float w = bar->MeasureItemsWidth(1000, 60);
  EXPECT_NEAR(w, 2 * 0.66f * 60, 0.01f);
  EXPECT_FLOAT_EQ(bar->iWidth, 50);
  EXPECT_FLOAT_EQ(bar->iHeight, 30);
  EXPECT_FALSE(bar->bNeedsLayout);
  bar->SetSize(1000, 60);
  bar->Update();
  EXPECT_FLOAT_EQ(bar->GetChild(1)->iWidth, 0);
  EXPECT_FALSE(bar->GetChild(1)->bVisible);
  EXPECT_NEAR(bar->GetChild(2)->iRelativeX, 0.66f * 60, 0.01f);
}

// Measured at its own size with no layout pending (its owners measure it
// at every frame), a row or a column is read as it lies: nothing is laid
// out, invalidated or marked for redrawing. A changed item is measured
// anew.
TEST_F(ToolBarTest, MeasuringAtItsOwnSizeWithNothingPendingChangesNothing) {
  for (int orientation : {0, 1}) {
    SCOPED_TRACE(orientation);
    RGUIToolBar* bar = orientation == 0 ? AddBar(1000, 60, 0) : AddBar(60, 1000, 1);
    for (int i = 0; i < 3; ++i) bar->InsertItem(u"", u"", i + 1, nullptr, true, true, u"", u"", -1);
    for (int i = 0; i < 2; ++i) {
      AdvanceClock(16);
      bar->Tick();
    }
    ASSERT_FALSE(bar->bNeedsLayout);
    const float w = bar->MeasureItemsWidth(bar->iWidth, bar->iHeight);
    const float h = bar->MeasureChildrenHeight(bar->iWidth, bar->iHeight);
    RFrameDamage::Reset();
    const int64_t activity = RInput::GetLastActivity();
    AdvanceClock(1000);
    EXPECT_FLOAT_EQ(bar->MeasureItemsWidth(bar->iWidth, bar->iHeight), w);
    EXPECT_FLOAT_EQ(bar->MeasureChildrenHeight(bar->iWidth, bar->iHeight), h);
    EXPECT_FALSE(bar->bNeedsLayout);
    EXPECT_FALSE(RFrameDamage::IsMarked());
    EXPECT_EQ(RInput::GetLastActivity(), activity);
    // A fourth item: measured with it, as a bar made with four.
    bar->InsertItem(u"", u"", 4, nullptr, true, true, u"", u"", -1);
    RGUIToolBar* four = orientation == 0 ? AddBar(1000, 60, 0) : AddBar(60, 1000, 1);
    for (int i = 0; i < 4; ++i) four->InsertItem(u"", u"", i + 1, nullptr, true, true, u"", u"", -1);
    EXPECT_FLOAT_EQ(bar->MeasureItemsWidth(bar->iWidth, bar->iHeight),
                    four->MeasureItemsWidth(four->iWidth, four->iHeight));
    EXPECT_FLOAT_EQ(bar->MeasureChildrenHeight(bar->iWidth, bar->iHeight),
                    four->MeasureChildrenHeight(four->iWidth, four->iHeight));
    EXPECT_NE(orientation == 0 ? w : h, orientation == 0 ? bar->MeasureItemsWidth(bar->iWidth, bar->iHeight)
                                                         : bar->MeasureChildrenHeight(bar->iWidth, bar->iHeight));
    RFrameDamage::Reset();
  }
}

// An item inserted hidden and shown later (a bar that swaps two items)
// is measured and laid out like one inserted shown, and the reverse.
TEST_F(ToolBarTest, AnItemShownOrHiddenLaterIsMeasuredAsItStands) {
  struct Case {
    const char* name;
    bool inserted;
    bool later;
    int measuredItems;
  };
  const Case cases[] = {{"shown later", false, true, 3}, {"hidden later", true, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIToolBar* bar = AddBar(50, 30);
    for (int i = 0; i < 3; ++i)
      bar->InsertItem(u"", u"", i + 1, nullptr, true, i == 0 ? c.inserted : true, u"", u"", -1);
    bar->SetItemVisible(0, c.later);
    EXPECT_EQ(bar->GetItemRecord(0)->visible, c.later);
    EXPECT_NEAR(bar->MeasureItemsWidth(1000, 60), c.measuredItems * 0.66f * 60, 0.01f);
  }
}

// The colour picker selects the first shown target, or none.
TEST_F(ToolBarTest, FirstVisibleItemSkipsHiddenItems) {
  struct Case {
    const char* name;
    std::vector<bool> inserted;  // the visible flag given to InsertItem
    int hideLater;               // SetItemVisible(index, false); -1 none
    int first;
  };
  const Case cases[] = {
      {"no items", {}, -1, -1},
      {"all hidden", {false, false, false}, -1, -1},
      {"first shown", {true, false}, -1, 0},
      {"later shown", {false, false, true}, -1, 2},
      {"hidden after insertion", {true, true}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIToolBar* bar = AddBar(300, 40);
    for (size_t i = 0; i < c.inserted.size(); ++i)
      bar->InsertItem(u"", u"X", static_cast<int>(i) + 1, nullptr, true, c.inserted[i], u"", u"",
                      -1);
    if (c.hideLater >= 0) bar->SetItemVisible(c.hideLater, false);
    EXPECT_EQ(bar->FirstVisibleItem(), c.first);
  }
}

TEST_F(ToolBarTest, TheBackgroundCommandTakesAReleaseWithTheControlUnderIt) {
  RGUIToolBar* bar = AddBar(600, 60);
  SenderRecorder* target = NewTarget();
  RGUIButton* item = bar->InsertItem(u"", u"Home", 1, nullptr, true, true, u"", u"", -1);
  bar->iBackgroundClickCommand = 126;
  bar->pBackgroundClickTarget = target;
  bar->Update();
  // A release over the item goes to the target with the item as sender.
  Release(item->iWidth / 2, 30);
  ASSERT_EQ(target->ids, std::vector<int>{126});
  EXPECT_EQ(target->senders[0], item);
  // Where no control is under the point there is nothing to report.
  Release(500, 30);
  EXPECT_EQ(target->ids.size(), 1u);
  // Keys are never the bar's.
  RInputEvent key;
  key.uMessage = 256;
  RRectF screen = ::GetScreenRect();
  EXPECT_FALSE(bar->HandleInput(screen, 1.0f, &key, true));
}

TEST_F(ToolBarTest, TheFactoryMakesBarsAndTheirClonesKeepTheItems) {
  std::unique_ptr<RGUIControl> made(CreateControlByType(21, true));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ctControlType, 21);
  auto* bar = static_cast<RGUIToolBar*>(made.get());
  bar->InsertItem(u"", u"A", 5, nullptr, true, true, u"", u"", -1);
  bar->InsertSeparator(-1);
  std::unique_ptr<RGUIControl> clone(RGUIControl::Clone(bar));
  ASSERT_NE(clone, nullptr);
  auto* copy = static_cast<RGUIToolBar*>(clone.get());
  ASSERT_EQ(copy->GetChildCount(), 2);
  EXPECT_EQ(copy->GetItemRecord(0)->iCommand, 5);
  EXPECT_EQ(copy->GetItemRecord(1)->type, RGUIMenuItem::kSeparatorType);
}

}  // namespace

// The state goes to the item with everything in it; a disabled item takes
// no click, and asking again for the state it has, or past the items,
// leaves the bar without a relayout.
TEST_F(ToolBarTest, SetItemEnabledChangesAnExistingItemWithItsDescendantsOnce) {
  SenderRecorder* target = NewTarget();
  RGUIToolBar* bar = AddBar(300, 40);
  for (int i = 0; i < 3; ++i)
    bar->InsertItem(u"", u"Item", 10 + i, target, true, true, u"", u"", -1);
  auto* inner = new TestControl();
  bar->GetChild(1)->AddChild(inner);
  struct Step {
    int index;
    bool enabled;
    bool relayout;
  };
  const Step steps[] = {{1, false, true}, {1, false, false}, {3, false, false},
                        {-1, false, false}, {9, true, false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.index);
    bar->Update();
    bar->bNeedsLayout = false;
    bar->SetItemEnabled(step.index, step.enabled);
    EXPECT_EQ(bar->bNeedsLayout, step.relayout);
  }
  EXPECT_FALSE(bar->GetChild(1)->bEnabled);
  EXPECT_FALSE(inner->bEnabled);
  EXPECT_TRUE(bar->GetChild(0)->bEnabled);
  EXPECT_TRUE(bar->GetChild(2)->bEnabled);
  EXPECT_FALSE(bar->GetItemRecord(1)->bEnabled);

  for (int i = 0; i < 3; ++i) Click(bar, i);
  EXPECT_EQ(target->ids, (std::vector<int>{10, 12}));
  bar->SetItemEnabled(1, true);
  EXPECT_TRUE(inner->bEnabled);
  Click(bar, 1);
  EXPECT_EQ(target->ids, (std::vector<int>{10, 12, 11}));
}
