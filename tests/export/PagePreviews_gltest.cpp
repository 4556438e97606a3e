// The page preview (a sheet of pages laid out 3, 4 or 5 to a row, a busy
// bar) and the page grid preview (numbered page frames over the map's
// picture, in column or row order, their frames by the margins).
#include <gtest/gtest.h>

#include <string>

#include "export/RExportFormats.h"
#include "export/RGUIPageGridPreview.h"
#include "export/RGUIPagePreview.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/widgets/RGUIBusy.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"

namespace {

using F = RExportFormats;

class PagePreviewsTest : public SheetHarness {
 protected:
  void SetUp() override {
    SheetHarness::SetUp();
    // The stored export options are cleared before and after each test, since a value left by one,
    // such as the page order, would change the layout in the next.
    RSettings::RemoveGroup(F::kSection, F::kGroup);
    NewRoot();
  }
  void TearDown() override {
    RSettings::RemoveGroup(F::kSection, F::kGroup);
    SheetHarness::TearDown();
  }
  // Where a page is headed.
  static RPointF Target(RGUIControl* page) {
    // A control on the move shows only its current position in iRelativeX, so the target is used
    // where one is set. Each axis is decided on its own. This lets the tests check the final
    // layout without waiting for the movement.
    return {IsTargetSet(page->RawTargetX()) ? page->RawTargetX() : page->iRelativeX,
            IsTargetSet(page->RawTargetY()) ? page->RawTargetY() : page->iRelativeY};
  }
};

TEST_F(PagePreviewsTest, PagesAreLaidOutThreeFourOrFiveToARow) {
  auto* preview = new RGUIPagePreview(false);
  root->AddChild(preview);
  preview->SetSize(600, 600);
  // One step is 140 across and 180 down, a page and its gap.
  const float w = 100, h = 140, gap = 40;
  struct Case {
    int pages;
    int columns;
  };
  // The same preview grows from 9 to 10 to 20 pages. Each time the column count changes, so Update
  // has to move the pages already there as well as place the new ones.
  for (const Case& c : {Case{9, 3}, Case{10, 4}, Case{20, 5}}) {
    SCOPED_TRACE(c.pages);
    while (preview->GetPageCount() < c.pages) preview->AddPage(w, h, RRectF{10, 5, 10, 5});
    preview->Update();
    for (int i = 0; i < c.pages; ++i) {
      // The first row holds one page more than the others start with: a
      // row ends after page k - 1 (counting from 0), then every k.
      const RPointF at = Target(preview->GetPage(i));
      // The place of page i is found by stepping through the pages before it. With three columns,
      // j = 2 ends the first row, so page 3 is at 0, 180. Two more steps to the right put page 5
      // at 280, 180.
      int row = 0, column = 0;
      for (int j = 0; j < i; ++j) {
        if (j == 0 || (j + 1) % c.columns != 0) {
          ++column;
        } else {
          ++row;
          column = 0;
        }
      }
      // Positions are in the pages' own units, not fitted to the preview: five columns reach 4 *
      // 140 + 100 = 660, past its width of 600.
      EXPECT_FLOAT_EQ(at.x, column * (w + gap)) << i;
      EXPECT_FLOAT_EQ(at.y, row * (h + gap)) << i;
    }
  }
  RGUIPanel* content = preview->GetPageContent(0);
  ASSERT_NE(content, nullptr);
  // The margins 10, 5, 10, 5 begin at the top: the content starts 5 from the left and 10 down.
  // Taken off both sides, they leave 100 - 10 = 90 by 140 - 20 = 120.
  EXPECT_EQ(content->iRelativeX, 5);
  EXPECT_EQ(content->iRelativeY, 10);
  EXPECT_EQ(content->iWidth, 90);
  EXPECT_EQ(content->iHeight, 120);
  // Pages count from 0, so with 20 of them index 20 is the first one past the end.
  EXPECT_EQ(preview->GetPageContent(20), nullptr);
  EXPECT_EQ(preview->GetLastPageContent(), preview->GetPageContent(19));
  preview->ClearPages();
  // The cleared pages are deleted through the queue, so it is run before the count is checked. The
  // limit of eight passes keeps a queue that never empties from hanging the test.
  for (int i = 0; i < 8 && GetPendingDeletionCount() > 0; ++i) DeleteQueuedControls();
  EXPECT_EQ(preview->GetPageCount(), 0);
  EXPECT_EQ(preview->GetLastPageContent(), nullptr);
}

TEST_F(PagePreviewsTest, TheBusyBarShowsBetweenOneAndNinetyNine) {
  auto* preview = new RGUIPagePreview(false);
  root->AddChild(preview);
  preview->SetSize(300, 300);
  // Both sides of each limit are tried: 0 and 100 hide the bar, 1 and 99 show it.
  for (int progress : {0, 1, 50, 99, 100}) {
    preview->SetProgress(progress);
    preview->Update();
    EXPECT_EQ(preview->GetBusyBar()->bVisible, progress >= 1 && progress <= 99) << progress;
  }
}

class GridPreviewTest : public PagePreviewsTest {
 protected:
  // A map whose widened extent is columns x rows Letter pages.
  RGUIPanel* Map(float columns, float rows) {
    auto* map = new RGUIPanel(false);
    map->SetBackgroundColor(RColorRGBA{250, 250, 250, 255});
    auto* content = new RGUIView(false);
    // The content is made 200 smaller each way because the extent is widened before it is cut into
    // pages. For 1 x 2 pages it is 613.96 by 1906.72; at full page size it would spill onto
    // further pages.
    content->SetSize(columns * kPw - 200, rows * kPh - 200);
    map->AddChild(content);
    root->AddChild(map);
    return map;
  }
  RGUIPageGridPreview* Grid(float w, float h) {
    auto* grid = new RGUIPageGridPreview(false);
    root->AddChild(grid);
    grid->SetSize(w, h);
    return grid;
  }
  static RGUIButton* Page(RGUIPageGridPreview* grid, int n) {
    // Page buttons count from 1, like the numbers printed on them.
    return static_cast<RGUIButton*>(grid->GetPageButton(n));
  }
  // Letter is 612 x 792 points, which gives 813.96 x 1053.36 here.
  static constexpr float kPw = 612 * 1.33f;
  static constexpr float kPh = 792 * 1.33f;
};

TEST_F(GridPreviewTest, PagesAreNumberedInEitherOrder) {
  // No picture is ever written at this path, so these checks rest on the layout alone.
  const std::u16string image =
      RStringUtils::ToUTF16(TestEnv::MakeTempDir("grid") + "/missing.png");
  RGUIPageGridPreview* grid = Grid(200, 260);
  grid->BuildPageGrid(Map(1, 2), image, RPageSize::Letter(), 1, 0, F::kPdf, true);
  EXPECT_FLOAT_EQ(grid->GetPageWidth(), 813.96f);
  EXPECT_FLOAT_EQ(grid->GetPageHeight(), 1053.36f);
  // Buttons 1 and 2 are used below without a null check, so a wrong count has to stop the test
  // here.
  ASSERT_EQ(grid->GetPageCount(), 2);
  grid->Update();
  EXPECT_EQ(Page(grid, 1)->iRelativeY, 0);
  EXPECT_GT(Page(grid, 2)->iRelativeY, 0);
  EXPECT_EQ(Page(grid, 1)->iRelativeX, Page(grid, 2)->iRelativeX);
  EXPECT_EQ(std::u16string(Page(grid, 2)->GetText()), u"2");

  for (bool columnMajor : {true, false}) {
    SCOPED_TRACE(columnMajor);
    // BuildPageGrid is not told the order by an argument; it comes from the settings. The value
    // therefore has to be stored before the call, under the key of the same format that is passed
    // in.
    RSettings::SetBool(F::kSection, F::kGroup, F::Key(F::kPdf, F::kColumnMajorOption),
                       columnMajor);
    RGUIPageGridPreview* square = Grid(200, 260);
    square->BuildPageGrid(Map(2, 2), image, RPageSize::Letter(), 1, 0, F::kPdf, true);
    ASSERT_EQ(square->GetPageCount(), 4);
    square->Update();
    // Page 2 tells the orders apart: it stands below page 1 when columns are filled first, and to
    // its right when rows are.
    if (columnMajor) {
      EXPECT_EQ(Page(square, 1)->iRelativeX, Page(square, 2)->iRelativeX);
      EXPECT_LT(Page(square, 1)->iRelativeY, Page(square, 2)->iRelativeY);
    } else {
      EXPECT_EQ(Page(square, 1)->iRelativeY, Page(square, 2)->iRelativeY);
      EXPECT_LT(Page(square, 1)->iRelativeX, Page(square, 2)->iRelativeX);
    }
  }

  // Turned, Letter is 1053.36 wide.
  RGUIPageGridPreview* turned = Grid(200, 260);
  turned->BuildPageGrid(Map(1, 1), image, RPageSize::Letter(), 1, 0, F::kPdf, false);
  EXPECT_FLOAT_EQ(turned->GetPageWidth(), 1053.36f);

  // A map without content has no pages.
  RGUIPageGridPreview* empty = Grid(200, 260);
  auto* nothing = new RGUIPanel(false);
  root->AddChild(nothing);
  empty->BuildPageGrid(nothing, image, RPageSize::Letter(), 1, 0, F::kPdf, true);
  EXPECT_EQ(empty->GetPageCount(), 0);
  // With no pages even the first number gives null.
  EXPECT_EQ(empty->GetPageButton(1), nullptr);
}

TEST_F(GridPreviewTest, FramesFollowTheMargins) {
  const std::u16string image =
      RStringUtils::ToUTF16(TestEnv::MakeTempDir("grid") + "/missing.png");
  // Cells of about 100 x 130.
  struct Case {
    float margins;
    float thickness;
  };
  // In proportion to the last case, a margin of 0.031 would give a frame of about 2.2. It gets 3,
  // the same as no margin at all, so thin margins still leave a visible frame.
  for (const Case& c : {Case{0, 3}, Case{0.031f, 3}, Case{0.1f, 7.03f}}) {
    RGUIPageGridPreview* grid = Grid(200, 260);
    grid->BuildPageGrid(Map(2, 2), image, RPageSize::Letter(), 1, c.margins, F::kPdf, true);
    grid->Update();
    EXPECT_NEAR(grid->GetFrameThickness(), c.thickness, 0.05f) << c.margins;
    // Two columns share a width of 200 and two rows a height of 260. The tolerance of 1 leaves
    // room for the page's own shape: a width of 100 goes with a height of about 129.4.
    EXPECT_NEAR(Page(grid, 1)->iWidth, 100.5f, 1);
    EXPECT_NEAR(Page(grid, 1)->iHeight, 130, 1);
  }
}

}  // namespace
