// The page-size dialog as a user meets it: opened over the screen with the
// stored name preselected, rows chosen, Done, Back and Escape, taps outside
// swallowed, its size on small screens; screenshots in Day and Night.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/RExportSetup.h"
#include "export/RGUIPageSelectDialog.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUISpreadSheet.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RInput.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/RUserMessages.h"
#include "support/SheetHarness.h"

namespace {

class Receiver : public RInput {
 public:
  // Notes each id in the order heard, so a test can compare the whole list and catch a missing,
  // repeated or extra command. With 997 the data points to the chosen size, which is copied, so it
  // can still be read after the dialog has closed. Any other id leaves the previous size standing.
  bool OnCommand(int id, RGUIControl*, void* data, void*) override {
    heard.push_back(id);
    if (id == 997 && data) size = *static_cast<const RPageSize*>(data);
    return true;
  }
  std::vector<int> heard;
  RPageSize size;
};

class PageSelectDialogTest : public SheetHarness {
 protected:
  // Set in the constructor because gtest runs that before SetUp, so the flag already holds when
  // the harness prepares itself.
  PageSelectDialogTest() { sheetHasTopLayer = true; }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallExport();
    NewRoot();
  }
  void TearDown() override {
    // NothingChosenKeepsTheDialogOpen ends with the alert still up; it is closed here, before the
    // harness goes down.
    CloseSharedAlert();
    SheetHarness::TearDown();
  }
  // Passes 997 as the id for a chosen size and 996 as the id for leaving without one. An unknown
  // or empty name opens the dialog with no size chosen. The dialog comes from new and the tests
  // never delete it themselves.
  RGUIPageSelectDialog* Open(const std::u16string& name) {
    auto* dialog = new RGUIPageSelectDialog(true);
    dialog->Show(997, 996, &receiver, name);
    Settle(30);
    return dialog;
  }
  // A press and release at a point of the screen, as the top layer's
  // dispatch hands it over, a second after the last input.
  void Tap(RGUIControl* dialog, float x, float y) {
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 1000);
    for (uint32_t message : {513u, 514u}) {
      SetLastPointerPosition(x, y);
      RInputEvent event;
      event.uMessage = message;
      event.fX = event.fRawX = x;
      event.fY = event.fRawY = y;
      event.bHasPosition = true;
      event.tTime = RAppClock::GetFrameTime();
      RRectF screen = ::GetScreenRect();
      // The result must be true for a point outside the dialog as well, which is how a swallowed
      // tap is checked. The frame after each message lets the press take effect before the release
      // arrives.
      EXPECT_TRUE(dialog->HandleInput(screen, 1.0f, &event, false));
      Frame();
    }
    for (int i = 0; i < 3; ++i) Frame();
  }
  // Runs one frame by hand, without drawing: pending input, the top layer's queue and queued
  // commands first, then the clock moves on 16 ms and the controls are updated. A control may be
  // gone after an Update, so it is asked for again before bVisible is read. Hidden controls are
  // updated but not ticked.
  void Frame() {
    RInput::DispatchPending(&app);
    ProcessTopLayerQueue();
    RInput::DeliverQueuedMessages();
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
    for (RGUIControl* top : GetTopLayerOrder()) {
      if (IsControlAlive(top)) top->Update();
      if (IsControlAlive(top) && top->bVisible) top->Tick();
    }
  }
  // Aims at the child's centre. Only the dialog's and the child's own offsets are added, so this
  // works for direct children of the dialog and would miss anything nested deeper.
  void TapControl(RGUIControl* dialog, RGUIControl* child) {
    Tap(dialog, dialog->iRelativeX + child->iRelativeX + child->iWidth / 2,
        dialog->iRelativeY + child->iRelativeY + child->iHeight / 2);
  }
  // The indices follow the order in which the dialog holds its children, Back first and Done
  // second. A child put in front of them would make these helpers tap the wrong control.
  static RGUIControl* DoneButton(RGUIPageSelectDialog* dialog) { return dialog->GetChild(1); }
  static RGUIControl* BackButton(RGUIPageSelectDialog* dialog) { return dialog->GetChild(0); }

  Receiver receiver;
};

TEST_F(PageSelectDialogTest, TheStoredNameIsPreselectedAndDoneReturnsIt) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(RStringUtils::ToUTF8(skin));
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    // Both skins share one receiver; without this the second pass would compare {997, 997} with
    // {997}.
    receiver.heard.clear();
    RGUIPageSelectDialog* dialog = Open(u"A4");
    EXPECT_EQ(dialog->iWidth, 400);
    EXPECT_EQ(dialog->iHeight, 600);
    ASSERT_FALSE(dialog->GetTables().empty());
    RGUISpreadSheet* iso = dialog->GetTables()[0];
    // Rows count from zero, so A4 is the fifth row.
    EXPECT_EQ(iso->GetSelectedRow(), 4);
    EXPECT_EQ(dialog->GetChosen().name, u"A4");
    const ImageProbe::Picture shot = DrawSheet({}, 10);
    Save(shot, "PageSizeDialog" + RStringUtils::ToUTF8(skin));
    // A name cell reaches the millimetre column: no grid band between
    // them, the name cell's colour up to the column's edge.
    RGUIControl* name = iso->GetRowHeaderCell(0);
    RGUIControl* mm = iso->GetCell(0, 0);
    const RPointF nameAt = name->GetScreenPosition();
    const RPointF mmAt = mm->GetScreenPosition();
    // Half the row's height down, so that both probes stay away from the lines above and below the
    // row.
    const int y = int(nameAt.y + name->iHeight / 2);
    // Allows a gap of two grid lines and one unit for rounding: with a line width of 1, the name
    // cell may end at most 3 short of the column.
    EXPECT_GE(nameAt.x + name->iWidth, mmAt.x - 2 * iso->GetLineWidth() - 1);
    const uint8_t* inside = shot.At(int(nameAt.x + 8), y);
    const uint8_t* edge = shot.At(int(mmAt.x) - 4, y);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(edge[k], inside[k], 6) << "channel " << k;
    TapControl(dialog, DoneButton(dialog));
    ASSERT_EQ(receiver.heard, std::vector<int>{997});
    EXPECT_EQ(receiver.size.name, u"A4");
    EXPECT_FLOAT_EQ(receiver.size.widthMM, 210);
    EXPECT_FLOAT_EQ(receiver.size.heightPT, 842);
    EXPECT_FALSE(dialog->IsShowing());
    // Lets the closed dialog finish and empties the queue of deletions before the next skin opens
    // its own.
    Settle(60);
    DrawSheet({}, 20);
    DeleteQueuedControls();
  }
}

TEST_F(PageSelectDialogTest, TheTableReadsItsSizes) {
  RGUIPageSelectDialog* dialog = Open(u"Tabloid");
  size_t sizes = 0;
  for (RGUISpreadSheet* table : dialog->GetTables()) sizes += dialog->GetRecords(table)->size();
  // These totals cover the whole size list, so adding or removing a size or a table means changing
  // them.
  EXPECT_EQ(dialog->GetTables().size(), 9u);
  EXPECT_EQ(sizes, 65u);
  // The first "Tabloid" is the American one.
  EXPECT_FLOAT_EQ(dialog->GetChosen().widthMM, 431.8f);
  RGUISpreadSheet* iso = dialog->GetTables()[0];
  RGUISpreadSheet* american = dialog->GetTables()[5];
  EXPECT_EQ(RStringUtils::ToUTF16(RStringUtils::ToUTF8(iso->GetCell(8, 0)->GetText())),
            u"52 x 74");
  EXPECT_EQ(std::u16string(iso->GetCell(8, 1)->GetText()), u"2.05 x 2.91");
  // Letter is 215.9 x 279.4 mm; cells cut the fraction of such numbers, giving 215 x 279, while
  // the inches keep theirs.
  EXPECT_EQ(std::u16string(american->GetCell(0, 0)->GetText()), u"215 x 279");
  EXPECT_EQ(std::u16string(american->GetCell(0, 1)->GetText()), u"8.5 x 11");

  // A row in one table, then one in another: only the second stays.
  int row = 2;
  // Hands the dialog the row command directly, with the table as sender and a pointer to the row
  // number as data. The second command has to clear the first table's selection, after which that
  // table reports -1.
  dialog->OnCommand(RGUIPageSelectDialog::kRowChosenId, iso, &row, nullptr);
  iso->SelectRow(2);
  int other = 1;
  american->SelectRow(1);
  dialog->OnCommand(RGUIPageSelectDialog::kRowChosenId, american, &other, nullptr);
  EXPECT_EQ(iso->GetSelectedRow(), -1);
  EXPECT_EQ(dialog->GetChosen().name, u"Legal");
  TapControl(dialog, DoneButton(dialog));
  EXPECT_EQ(receiver.size.name, u"Legal");
}

TEST_F(PageSelectDialogTest, NothingChosenKeepsTheDialogOpen) {
  // The name matches no row, so Done has no size to send and must show the alert instead of
  // closing.
  RGUIPageSelectDialog* dialog = Open(u"No such size");
  TapControl(dialog, DoneButton(dialog));
  EXPECT_TRUE(receiver.heard.empty());
  EXPECT_TRUE(dialog->IsShowing());
  ASSERT_TRUE(IsAlertShown());
  EXPECT_EQ(GetSharedAlert()->shown.message, u"Please select a page size.");
}

TEST_F(PageSelectDialogTest, BackEscapeAndTapsOutside) {
  RGUIPageSelectDialog* dialog = Open(u"A4");
  // Outside the dialog: swallowed, nothing happens.
  Tap(dialog, 10, 10);
  EXPECT_TRUE(receiver.heard.empty());
  EXPECT_TRUE(dialog->IsShowing());
  RInputEvent escape;
  escape.uMessage = 9999;
  RRectF screen = ::GetScreenRect();
  EXPECT_TRUE(dialog->HandleInput(screen, 1.0f, &escape, false));
  // Escape goes in without Tap and its frames, so the queued command has to be delivered here
  // before the list is read.
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(receiver.heard, std::vector<int>{996});
  EXPECT_FALSE(dialog->IsShowing());

  receiver.heard.clear();
  RGUIPageSelectDialog* second = Open(u"A4");
  TapControl(second, BackButton(second));
  EXPECT_EQ(receiver.heard, std::vector<int>{996});
}

TEST_F(PageSelectDialogTest, SmallScreensShrinkTheDialog) {
  struct Case {
    float screenHeight;
    float height;
    float panel;
  };
  // At 700 the full 600 fits and is centred at (700 - 600) / 2 = 50. At 500 the dialog takes the
  // whole height and starts at 0. The panel is 110 lower than the dialog in both cases: 490 and
  // 390.
  for (const Case& c : {Case{700, 600, 490}, Case{500, 500, 390}}) {
    // The third value is the bottom edge and the fourth the right one, so the height comes before
    // the width.
    SetScreenRect({0, 0, c.screenHeight, 1000});
    RGUIPageSelectDialog* dialog = Open(u"");
    EXPECT_EQ(dialog->iHeight, c.height);
    EXPECT_EQ(dialog->GetPanel()->iHeight, c.panel);
    EXPECT_EQ(dialog->iRelativeY, (c.screenHeight - c.height) / 2);
  }
  SetScreenRect(Sheet());
}

TEST_F(PageSelectDialogTest, TheFactoryMakesIt) {
  RGUIControl* made = CreateControlByType(RGUIPageSelectDialog::kType, true);
  ASSERT_NE(made, nullptr);
  // The number is written out, so a changed kType is noticed here even though the factory would
  // still find the dialog.
  EXPECT_EQ(made->ctControlType, 93);
  // It was never shown, so the test still owns it.
  delete made;
}

}  // namespace
