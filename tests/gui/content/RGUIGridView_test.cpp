// The grid view driven through the input ring and frames of the injected
// clock: which scroll bars show for which columns (one column shows none),
// holding and dragging a column (a short hold moves nothing, a drag past a
// neighbour's middle takes its place, translucent while held), a release
// outside the grid ending the drag at the next frame, the header bar
// switched off, a bar shown only while scrolling hiding again, the width
// queries, and what the column owns.
#include <memory>
#include <string>
#include <vector>

#include "gui/content/RGUIGridColumn.h"
#include "gui/content/RGUIGridView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/widgets/WidgetTestSupport.h"

namespace {

constexpr float kGridX = 100;
constexpr float kGridY = 100;
constexpr float kGridW = 600;
constexpr float kGridH = 300;

class GridViewTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallGuiContent();
    grid = new RGUIGridView(false);
    grid->SetPosition(kGridX, kGridY);
    grid->SetSize(kGridW, kGridH);
    root->AddChild(grid);
  }

  // Columns "A", "B", ... of the widths, each with the rows and a header.
  void AddColumns(const std::vector<float>& widths, int rows) {
    for (size_t i = 0; i < widths.size(); ++i) {
      auto* column = new RGUIGridColumn(false);
      column->SetColumnWidth(widths[i]);
      for (int r = 0; r < rows; ++r) column->AddTextItem(u"Row " + std::u16string(1, u'a' + r % 26), 0);
      grid->AddChild(column);
      column->SetHeader(new TestControl(0, false));
      columns.push_back(column);
    }
  }

  // Frames as the frame tick runs them: the clock moves, then layout and
  // tick.
  void Frames(int count, int64_t ms = 16) {
    for (int i = 0; i < count; ++i) {
      AdvanceClock(ms);
      grid->Update();
      grid->Tick();
      RInput::DeliverQueuedMessages();
    }
  }
  void Settle() { Frames(90); }

  // The children's order by column name.
  std::string Order() const {
    std::string order;
    for (int i = 0; i < grid->GetChildCount(); ++i) {
      for (size_t c = 0; c < columns.size(); ++c) {
        if (grid->GetChild(i) == columns[c]) order += char('A' + c);
      }
    }
    return order;
  }

  RGUIGridView* grid = nullptr;
  std::vector<RGUIGridColumn*> columns;
};

TEST_F(GridViewTest, ScrollBarsFollowTheColumnsAndOneColumnShowsNone) {
  struct Case {
    const char* name;
    std::vector<float> widths;
    int rows;
    bool vertical;
    bool horizontal;
  };
  const Case cases[] = {
      {"one wide long column", {2000}, 100, false, false},
      {"two long columns", {100, 100}, 100, true, false},
      {"three wide columns", {300, 300, 300}, 2, false, true},
      {"three wide long columns", {300, 300, 300}, 100, true, true},
      {"two short narrow columns", {100, 100}, 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (RGUIGridColumn* column : columns) grid->DeleteChild(column);
    DeleteQueuedControls();
    columns.clear();
    AddColumns(c.widths, c.rows);
    Settle();
    EXPECT_EQ(grid->GetVerticalScrollBar()->bVisible, c.vertical);
    EXPECT_EQ(grid->GetHorizontalScrollBar()->bVisible, c.horizontal);
    EXPECT_EQ(grid->IsScrollable(), c.vertical || c.horizontal);
  }
}

TEST_F(GridViewTest, AColumnHeldLongerThan149msIsDraggedAndTakesAPlaceItPasses) {
  // A [100, 300], B [300, 500], C [500, 700] on screen; B is pressed at 400.
  struct Case {
    const char* name;
    int64_t holdMs;
    float moveX;
    bool dragged;   // follows the pointer while held
    const char* order;
  };
  const Case cases[] = {
      {"released within 150 ms", 149, 150, false, "ABC"},
      {"over the near half of A", 150, 250, true, "ABC"},
      {"past the middle of A", 150, 150, true, "BAC"},
      {"over the near half of C", 400, 560, true, "ABC"},
      {"past the middle of C", 400, 650, true, "ACB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (RGUIGridColumn* column : columns) grid->DeleteChild(column);
    DeleteQueuedControls();
    columns.clear();
    AddColumns({200, 200, 200}, 3);
    Settle();
    RGUIGridColumn* b = columns[1];
    ASSERT_FLOAT_EQ(b->iRelativeX, 200);

    Press(400, 200);
    EXPECT_EQ(grid->GetDraggedColumn(), b);
    Frames(1, c.holdMs);
    Move(c.moveX, 210);
    EXPECT_FLOAT_EQ(b->iRelativeX, c.dragged ? 200 + c.moveX - 400 : 200);
    EXPECT_EQ(b->GetAlpha(), c.dragged ? 200 : 255);
    EXPECT_EQ(b->GetHeader()->iRelativeX, b->iRelativeX);
    EXPECT_EQ(Order(), c.order);

    Release(c.moveX, 210);
    EXPECT_EQ(grid->GetDraggedColumn(), nullptr);
    EXPECT_EQ(b->GetAlpha(), 255);
    Settle();
    // Back in line, at the place it took.
    const float expectedX = 200.0f * std::string(c.order).find('B');
    EXPECT_FLOAT_EQ(b->iRelativeX, expectedX);
    EXPECT_FLOAT_EQ(b->GetHeader()->iRelativeX, expectedX);
  }
}

TEST_F(GridViewTest, AReleaseOutsideTheGridEndsTheDragAtTheNextFrame) {
  AddColumns({200, 200, 200}, 3);
  Settle();
  RGUIGridColumn* b = columns[1];
  Press(400, 200);
  Frames(1, 200);
  Move(150, 200);
  ASSERT_EQ(Order(), "BAC");
  // Dragged out of the grid and let go there: the grid misses the release.
  Move(40, 40);
  Release(40, 40);
  EXPECT_EQ(grid->GetDraggedColumn(), b);
  Frames(1);
  EXPECT_EQ(grid->GetDraggedColumn(), nullptr);
  EXPECT_EQ(b->GetAlpha(), 255);
  EXPECT_EQ(Order(), "BAC");
  // Later moves drag nothing.
  Frames(1, 500);
  Move(600, 200);
  Settle();
  EXPECT_EQ(Order(), "BAC");
  EXPECT_FLOAT_EQ(b->iRelativeX, 0);
}

TEST_F(GridViewTest, WithoutHeadersColumnsStartAtTheTop) {
  struct Case {
    bool headers;
    float columnY;
    bool headerShown;
  };
  const Case cases[] = {{true, 30, true}, {false, 0, false}, {true, 30, true}};
  AddColumns({150, 150}, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    grid->SetShowHeaders(c.headers);
    Settle();
    for (size_t i = 0; i < columns.size(); ++i) {
      EXPECT_FLOAT_EQ(columns[i]->iRelativeY, c.columnY);
      EXPECT_FLOAT_EQ(columns[i]->iRelativeX, 150.0f * i);
      EXPECT_FLOAT_EQ(columns[i]->iHeight, kGridH - c.columnY);
      EXPECT_EQ(columns[i]->GetHeader()->bVisible, c.headerShown);
    }
  }
  // Pressed at the top edge: without headers that is column A.
  grid->SetShowHeaders(false);
  Settle();
  Press(kGridX + 10, kGridY + 5);
  EXPECT_EQ(grid->GetDraggedColumn(), columns[0]);
  Release(kGridX + 10, kGridY + 5);
}

TEST_F(GridViewTest, ABarShownOnlyWhileScrollingHides2000msAfterTheLastScroll) {
  // Two long columns leave room on the right where a drag scrolls.
  AddColumns({150, 150}, 100);
  grid->SetScrollBarsOnlyWhileScrolling(true, true);
  Settle();
  RGUIControl* bar = grid->GetVerticalScrollBar();
  ASSERT_FALSE(bar->bVisible);
  Press(kGridX + 500, kGridY + 250);
  for (int i = 1; i <= 5; ++i) {
    Frames(1);
    Move(kGridX + 500, kGridY + 250 - 20 * i);
  }
  Release(kGridX + 500, kGridY + 150);
  EXPECT_TRUE(bar->bVisible);
  struct Step {
    int64_t ms;
    bool visible;
  };
  const Step steps[] = {{1000, true}, {1000, true}, {16, false}};
  for (const Step& s : steps) {
    Frames(1, s.ms);
    EXPECT_EQ(bar->bVisible, s.visible) << s.ms;
  }
}

TEST_F(GridViewTest, WidthQueriesCountColumnZeroAndTheVisibleOthers) {
  AddColumns({120, 80, 300, 200}, 1);
  columns[2]->SetVisible(false);
  EXPECT_FLOAT_EQ(grid->GetTotalColumnWidth(), 700);
  EXPECT_FLOAT_EQ(grid->GetMinColumnWidth(), 80);
  EXPECT_FLOAT_EQ(grid->GetMaxColumnWidth(), 200);
  columns[0]->SetVisible(false);
  columns[0]->SetColumnWidth(500);
  EXPECT_FLOAT_EQ(grid->GetMaxColumnWidth(), 500);
  // Wider than the grid: the bar steps by the narrowest column.
  Settle();
  EXPECT_TRUE(grid->IsHorizontalScrollNeeded());
  EXPECT_FLOAT_EQ(static_cast<RGUIScrollBarV*>(grid->GetHorizontalScrollBar())->GetLineStep(), 80);
}

TEST_F(GridViewTest, AColumnOwnsItsHeaderAndExtraControl) {
  AddColumns({200}, 1);
  RGUIGridColumn* column = columns[0];
  RGUIControl* first = column->GetHeader();
  auto* second = new TestControl(0, false);
  column->SetHeader(second);
  EXPECT_TRUE(IsControlPendingDeletion(first));
  Settle();
  EXPECT_EQ(second->GetParent(), grid);
  EXPECT_EQ(grid->GetColumnHeader(column), second);
  auto* extra = new TestControl(0, false);
  column->SetExtraControl(extra);
  EXPECT_EQ(extra->GetParent(), column);
  EXPECT_EQ(column->GetItemCount(), 1);  // neither is a row
  grid->DeleteLater();
  for (int i = 0; i < 4; ++i) DeleteQueuedControls();
  EXPECT_FALSE(IsControlLive(second));
  EXPECT_FALSE(IsControlLive(extra));
}

}  // namespace
