// Grid, scatter-plot and snapshot sprites: their CPU geometry, cell fading
// and copies (no context needed).
#include <gtest/gtest.h>

#include <memory>

#include "render/RSpriteGrid.h"
#include "render/RSpriteScatterPlot.h"
#include "render/RSpriteSnapShot.h"

namespace {

// A cell is 300 / 3 = 100 wide and 100 / 2 = 50 high. Cell (2, 1) is the last one, so counting by
// column (2 * 2 + 1) or by row (1 * 3 + 2) gives quad 5 either way, and this test does not pin the
// cell order.
TEST(RSpriteGridTest, GeometryOfThreeByTwo) {
  RSpriteGrid grid;
  grid.SetPosition(10, 20);
  grid.SetSize(300, 100);
  grid.SetGridSize(3, 2);
  const std::vector<float> cells = grid.ComputeCellPositions();
  ASSERT_EQ(cells.size(), 6u * 8u);
  // Cell (2, 1) is quad 5: vertices 20 to 23.
  const std::vector<float> quad(cells.begin() + 40, cells.begin() + 48);
  // Corners run top left, top right, bottom left, bottom right. Left is 10 + 2 * 100 = 210 and top
  // is 20 + 50 = 70.
  EXPECT_EQ(quad, (std::vector<float>{210, 70, 310, 70, 210, 120, 310, 120}));
  EXPECT_EQ(grid.ComputeVerticalLines().size(), 4u * 4u);
  EXPECT_EQ(grid.ComputeHorizontalLines().size(), 3u * 4u);
  EXPECT_EQ(grid.ComputeVerticalLines()[12], 310);

  // Hit tests relative to the grid's corner.
  EXPECT_FLOAT_EQ(grid.CellAt(150, 10).x, 0.5f);
  EXPECT_FLOAT_EQ(grid.CellAt(150, 10).y, 0.2f);
  EXPECT_FLOAT_EQ(grid.CellAt(250, 60).x, 1.5f);
  EXPECT_FLOAT_EQ(grid.CellAt(250, 60).y, 0.2f);
  const RRectF rect = grid.CellRect(2, 1);
  EXPECT_EQ(rect, (RRectF{70, 210, 120, 310}));
  EXPECT_EQ(grid.CellRect(3, 0), RRectF{});
  EXPECT_EQ(grid.CellRectOf(0, 2), RRectF{});

  RSpriteGrid empty;
  EXPECT_EQ(empty.CellAt(5, 5).x, 0);
  EXPECT_TRUE(empty.ComputeCellPositions().empty());
  empty.SetCellColor(0, 0, RColorRGBA(1, 2, 3, 4));  // before SetGridSize: ignored
  EXPECT_EQ(empty.GetCellColor(0, 0), RColorRGBA(0, 0, 0, 0));
}

// A cell has its set colour and a shown alpha that moves toward that colour's alpha by one step on
// each AdvanceCellFade. The step is held between 1 and 50, so a step of 0 cannot stall a fade.
TEST(RSpriteGridTest, CellsFadeByTheirStep) {
  RSpriteGrid grid;
  grid.SetGridSize(3, 2);
  grid.SetCellFadeStep(0);
  EXPECT_EQ(grid.uCellFadeStep, 1);
  grid.SetCellFadeStep(200);
  EXPECT_EQ(grid.uCellFadeStep, 50);
  grid.SetCellFadeStep(6);

  grid.SetCellColor(1, 1, RColorRGBA(10, 20, 30, 200));
  grid.SetCellColor(1, 2, RColorRGBA(1, 1, 1, 1));  // row == rows: ignored
  EXPECT_FALSE(grid.AdvanceCellFade(0, 0));         // transparent and not shown
  EXPECT_TRUE(grid.AdvanceCellFade(1, 1));
  EXPECT_EQ(grid.GetCellAlpha(1, 1), 6);
  // The shown alpha overwrites the alpha in the colour, so a cell that is to go on appearing needs
  // its colour set again before the next advance, as in the loop below.
  EXPECT_EQ(grid.GetCellColor(1, 1).a, 6);  // written back
  // Set again each frame: keeps fading; the last step lands exactly.
  for (int i = 0; i < 40; ++i) {
    grid.SetCellColor(1, 1, RColorRGBA(10, 20, 30, 200));
    grid.AdvanceCellFade(1, 1);
  }
  // From 6, 32 passes reach 198 and the 33rd stops at 200 instead of 204; the other seven hold it
  // there.
  EXPECT_EQ(grid.GetCellAlpha(1, 1), 200);
  grid.HideCell(1, 1);
  grid.AdvanceCellFade(1, 1);
  EXPECT_EQ(grid.GetCellAlpha(1, 1), 194);

  grid.SetCellColor(2, 0, RColorRGBA(5, 5, 5, 90));
  grid.HideAllCells();
  EXPECT_EQ(grid.GetCellColor(2, 0).a, 0);

  std::unique_ptr<RSprite> copy(grid.CreateCopy());
  ASSERT_TRUE(copy->IsGrid());
  EXPECT_EQ(copy->GetCellColor(2, 0), RColorRGBA(5, 5, 5, 0));
  // HideAllCells clears the alpha in the colours but not the shown alpha, so the copy still
  // carries 194.
  EXPECT_EQ(static_cast<RSpriteGrid*>(copy.get())->GetCellAlpha(1, 1), 194);
}

TEST(RSpriteScatterPlotTest, CellsAndCopies) {
  // The tables are indexed by column, then row. They are arrays on the stack, so neither the plot
  // nor its copy may free them.
  int16_t column0[2] = {1, 2};
  int16_t column1[2] = {2, 2};
  int16_t* values[2] = {column0, column1};
  RColorRGBA colours0[2] = {{1, 0, 0, 255}, {2, 0, 0, 255}};
  RColorRGBA colours1[2] = {{3, 0, 0, 255}, {4, 0, 0, 255}};
  RColorRGBA* colours[2] = {colours0, colours1};

  RSpriteScatterPlot plot;
  plot.iCellsAcross = 2;
  plot.iCellsDown = 2;
  plot.ppValues = values;
  plot.SetSize(50, 30);
  EXPECT_EQ(plot.fCellWidth, 25);
  EXPECT_EQ(plot.fCellHeight, 15);
  const std::vector<float> cells = plot.ComputeCellPositions();
  ASSERT_EQ(cells.size(), 32u);
  EXPECT_EQ(cells[3 * 8 + 0], 25);  // cell (1, 1)
  EXPECT_EQ(cells[3 * 8 + 1], 15);
  EXPECT_EQ(plot.CellColour(1, 0), plot.cDiffuse);
  plot.ppColors = colours;
  EXPECT_EQ(plot.CellColour(1, 0), RColorRGBA(3, 0, 0, 255));

  std::unique_ptr<RSprite> copy(plot.CreateCopy());
  ASSERT_TRUE(copy->IsScatterPlot());
  auto* shared = static_cast<RSpriteScatterPlot*>(copy.get());
  EXPECT_EQ(shared->ppValues, plot.ppValues);
  EXPECT_EQ(shared->ppColors, plot.ppColors);
  EXPECT_EQ(shared->fCellWidth, 25);

  // The cells divide the size in whole pixels; the sprite keeps its own.
  plot.SetSize(50.9f, 31.5f);
  EXPECT_EQ(plot.fRequestedWidth, 50);
  EXPECT_EQ(plot.fRequestedHeight, 31);
  // 31 / 2: the size is cut to whole pixels before the division, the resulting cell size is not.
  EXPECT_EQ(plot.fCellHeight, 15.5f);
  EXPECT_EQ(plot.GetWidth(), 50.9f);

  RSpriteScatterPlot none;
  none.SetSize(10, 10);  // no cells: nothing to divide
  EXPECT_EQ(none.fCellWidth, 0);
  EXPECT_TRUE(none.ComputeCellPositions().empty());
}

TEST(RSpriteSnapShotTest, RegistryAndCaptures) {
  // Compared with the count at the start, as snapshots living elsewhere would be counted too.
  const size_t before = RSpriteSnapShot::LiveCount();
  auto snapshot = std::make_unique<RSpriteSnapShot>();
  EXPECT_EQ(RSpriteSnapShot::LiveCount(), before + 1);
  EXPECT_FALSE(snapshot->HasTexture());
  // Fills in by hand what a real capture would leave, since there is no context to capture from.
  snapshot->bHasCapture = true;
  snapshot->pPixels.reset(new uint8_t[16]);
  snapshot->uPixelBytes = 16;
  snapshot->pAnimation = &snapshot->capture;
  EXPECT_TRUE(snapshot->HasTexture());

  std::unique_ptr<RSprite> copy(snapshot->CreateCopy());
  ASSERT_TRUE(copy->IsSnapShot());
  EXPECT_EQ(RSpriteSnapShot::LiveCount(), before + 2);
  auto* copied = static_cast<RSpriteSnapShot*>(copy.get());
  EXPECT_FALSE(copied->HasTexture());  // the picture is not copied
  // pAnimation points into the snapshot itself, so the copy must point at its own capture; the
  // source's address would dangle once the source is gone.
  EXPECT_EQ(copied->GetAnimation(), &copied->capture);

  RSpriteSnapShot::ReleaseAllCaptures();
  EXPECT_FALSE(snapshot->bHasCapture);
  EXPECT_EQ(snapshot->pPixels, nullptr);
  EXPECT_EQ(snapshot->uPixelBytes, 0u);
  snapshot.reset();
  copy.reset();
  EXPECT_EQ(RSpriteSnapShot::LiveCount(), before);
}

}  // namespace
