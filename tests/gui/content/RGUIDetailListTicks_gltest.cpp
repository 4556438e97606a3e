// Frame cost of a long detail list: once laid out, an idle list of many
// rows or tiles updates and ticks none of its items in later frames (the
// items' own counters, not time); an item that changes is the only one laid
// out again; a picture that arrives for an item in view is drawn with it.
// Both layouts, frames run as the program's loop runs them (ticks; a layout
// only where one was asked for).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "foundation/RBackgroundTask.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGuiContentSetup.h"
#include "support/TestEnv.h"
#include "tests/render/ImageFixtures.h"

#include "ContentSheetHarness.h"

namespace {

constexpr int kItems = 300;

struct Layout {
  const char* name;
  int type;
};
constexpr Layout kLayouts[] = {{"List", RGUIDetailList::kListLayout},
                               {"Block", RGUIDetailList::kBlockLayout}};

class DetailListTicksTest : public ContentSheetHarness {
 protected:
  DetailListTicksTest() : ContentSheetHarness(true) {}
  void TearDown() override {
    RunJobs();
    RGUIColorManager::GetInstance().SetSkin(u"Day");
    ContentSheetHarness::TearDown();
  }
  // One frame of the program's loop: jobs, messages, the clock, the ticks
  // of the root's children (a control lays itself out in its tick when it
  // asked to), then a draw.
  void LoopFrame() {
    RunJobs();
    RInput::DeliverQueuedMessages();
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
    for (int c = 0; c < root->GetChildCount(); ++c) root->GetChild(c)->Tick();
    last = DrawSheet();
  }
  // The first layout and the rows' slide into place, as other sheets do.
  void FirstFrames() {
    for (int i = 0; i < 2; ++i) {
      RunJobs();
      Settle(20);
      last = DrawSheet();
    }
    // Rows slide into place: frames until one lays out no item (bounded).
    for (int i = 0; i < 300; ++i) {
      const uint64_t before = RGUIDetailListItem::GetUpdateCount();
      LoopFrame();
      if (RGUIDetailListItem::GetUpdateCount() == before) break;
    }
  }

  // titleOf(i) names item i; "Map <i>" without one.
  RGUIDetailList* List(int layout, std::u16string (*titleOf)(int) = nullptr) {
    auto* list = new RGUIDetailList(1, 2, 3, 4, root, nullptr, u"Icons/Simple/64x64/ThinPlus",
                                    RGUIDetailList::kDefaultSubMenuIcon, false, true);
    root->AddChild(list);
    list->SetPosition(20, 20);
    list->SetSize(sheetWidth - 40.0f, sheetHeight - 40.0f);
    list->SetFixedLayoutType(layout);
    list->SetFade(false);
    const RColorRGBA ink = RGUIColorManager::GetInstance().GetTextColor();
    for (int i = 0; i < kItems; ++i) {
      const std::u16string n = RStringUtils::ToUTF16(std::to_string(i));
      std::vector<RDetailItem> infos = {RDetailItem(u"Row " + n, u"", ink)};
      RDetailListItemInfo info;
      info.sTitle = titleOf != nullptr ? titleOf(i) : u"Map " + n;
      info.pInfoTexts = &infos;
      list->AddItem(info)->SetFade(false);
    }
    return list;
  }

  ImageProbe::Picture last;
};

TEST_F(DetailListTicksTest, IdleItemsCostNothingAndAChangedOneIsLaidOutAlone) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    NewRoot();
    RGUIDetailList* list = List(layout.type);
    FirstFrames();
    ASSERT_EQ(list->GetItemCount(), kItems);
    ASSERT_EQ(list->GetCurrentLayout(), layout.type);

    const uint64_t updates = RGUIDetailListItem::GetUpdateCount();
    const uint64_t ticks = RGUIDetailListItem::GetTickCount();
    for (int i = 0; i < 10; ++i) LoopFrame();
    EXPECT_EQ(RGUIDetailListItem::GetUpdateCount() - updates, 0u);
    EXPECT_EQ(RGUIDetailListItem::GetTickCount() - ticks, 0u);

    // One item in view changes: it alone is laid out, and shows it.
    RGUIDetailListItem* item = list->GetItem(1);
    item->SetTitle(u"Renamed");
    const uint64_t before = RGUIDetailListItem::GetUpdateCount();
    LoopFrame();
    EXPECT_EQ(RGUIDetailListItem::GetUpdateCount() - before, 1u);
    EXPECT_EQ(item->GetShownTitle(), u"Renamed");
    const uint64_t after = RGUIDetailListItem::GetUpdateCount();
    const uint64_t ticksAfter = RGUIDetailListItem::GetTickCount();
    for (int i = 0; i < 5; ++i) LoopFrame();
    EXPECT_EQ(RGUIDetailListItem::GetUpdateCount() - after, 0u);
    EXPECT_EQ(RGUIDetailListItem::GetTickCount() - ticksAfter, 0u);
  }
}

// A sort that moves every tile (the order reversed) or shifts them all by
// one place (the last one sorted first) lays none of them out again: each
// only takes its new place, where it is drawn.
TEST_F(DetailListTicksTest, ASortMovesTilesWithoutLayingThemOut) {
  struct Case {
    const char* name;
    std::u16string (*titleOf)(int);
    int sortKey;
  };
  // Titles descending: a sort by title reverses the list.
  const auto descending = [](int i) {
    return RStringUtils::ToUTF16("Map " + std::to_string(1000 + kItems - 1 - i));
  };
  // Titles ascending but the last, which sorts first.
  const auto lastFirst = [](int i) {
    return i == kItems - 1 ? std::u16string(u"Aaa")
                           : RStringUtils::ToUTF16("Map " + std::to_string(1000 + i));
  };
  const Case cases[] = {{"Reversed", descending, -1}, {"LastFirst", lastFirst, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewRoot();
    RGUIDetailList* list = List(RGUIDetailList::kBlockLayout, c.titleOf);
    FirstFrames();
    // The tile that sorts first shows red; the places of the first tiles.
    RGUIDetailListItem* mover = list->GetItem(kItems - 1);
    mover->SetBackgroundColor(RColorRGBA{230, 20, 20, 255});
    FirstFrames();
    // The grid as a later layout of the list finds it (the first one ran
    // before the scroll bar had its resting width).
    list->InvalidateAll(false);
    FirstFrames();
    std::vector<RPointF> places;
    for (int i = 0; i < kItems; ++i)
      places.push_back({list->GetItem(i)->iRelativeX, list->GetItem(i)->iRelativeY});
    const RRectF first = list->GetItem(0)->GetScreenRect(true, false);
    const RGUIDetailListItem* before = list->GetItem(0);

    const uint64_t updates = RGUIDetailListItem::GetUpdateCount();
    list->SortItems(c.sortKey);
    LoopFrame();
    EXPECT_EQ(RGUIDetailListItem::GetUpdateCount() - updates, 0u);
    ASSERT_EQ(list->GetItem(0), mover);
    int misplaced = 0;
    for (int i = 0; i < kItems; ++i) {
      const RGUIDetailListItem* item = list->GetItem(i);
      misplaced += item->iRelativeX != places[i].x || item->iRelativeY != places[i].y;
    }
    EXPECT_EQ(misplaced, 0);
    const RRectF moved = mover->GetScreenRect(true, false);
    EXPECT_EQ(moved.left, first.left);
    EXPECT_EQ(moved.top, first.top);
    // Drawn there: red in the first place's upper part (beside the title,
    // above the picture), the tile that was first drawn elsewhere.
    const int x = int(first.left + (first.right - first.left) * 0.85f);
    const int y = int(first.top + (first.bottom - first.top) * 0.5f);
    const auto isRed = [](const uint8_t* p) { return p[0] > p[1] + 60 && p[0] > p[2] + 60; };
    EXPECT_TRUE(isRed(last.At(x, y)))
        << int(last.At(x, y)[0]) << " " << int(last.At(x, y)[1]) << " " << int(last.At(x, y)[2]);
    Save(last, std::string("DetailListTicks_Sorted_") + c.name);
    EXPECT_NE(before, mover);
  }
}

// Rows arriving and getting their titles while the list shows, as a
// library's rows and then their details come in: the owner adds and
// renames rows and sorts after the frame's ticks, so the frame draws
// before the list lays the tiles out again, and the next frame's layout
// moves tiles where they were not drawn: a row named late jumps from below
// the view to its first place. Every tile inside the view is drawn in
// every frame, whatever moved it (one left out is a hole in the grid: the
// tile was looked for where it had been).
TEST_F(DetailListTicksTest, EveryTileInViewIsDrawnWhileRowsArriveAndSort) {
  constexpr int kRowsAtStart = 60;
  constexpr int kFrames = 24;
  constexpr int kBusyFrames = 20;
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    // Rows waiting for their details sort after every named one.
    RGUIDetailList* list = List(RGUIDetailList::kBlockLayout, [](int i) {
      return RStringUtils::ToUTF16("Waiting " + std::to_string(1000 + i));
    });
    while (list->GetItemCount() > kRowsAtStart) list->RemoveItem(list->GetItem(kRowsAtStart));
    FirstFrames();
    list->InvalidateAll(false);
    FirstFrames();
    const RRectF view = list->GetBlockContainer()->GetScreenRect(true, false);
    const RColorRGBA ink = RGUIColorManager::GetInstance().GetTextColor();
    int worst = 0;
    int worstFrame = -1;
    int named = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
      // The program's frame, with the owner's work after the ticks.
      RunJobs();
      RInput::DeliverQueuedMessages();
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      for (int i = 0; i < root->GetChildCount(); ++i) root->GetChild(i)->Tick();
      if (frame < kBusyFrames) {
        // The last waiting row gets its title (it sorts first), and a new
        // row arrives (it sorts last).
        list->GetItem(list->GetItemCount() - 1)
            ->SetTitle(RStringUtils::ToUTF16("Named " + std::to_string(9000 - named++)));
        std::vector<RDetailItem> infos = {RDetailItem(u"Row", u"", ink)};
        RDetailListItemInfo info;
        info.sTitle = RStringUtils::ToUTF16("Waiting " + std::to_string(5000 + frame));
        info.pInfoTexts = &infos;
        list->AddItem(info)->SetFade(false);
        list->SortItems(-1);
      }
      last = DrawSheet();
      const uint64_t pass = RGUIDetailListItem::GetDrawPass();
      // Tiles laid out wholly inside the view and not drawn.
      int missing = 0;
      for (int i = 0; i < list->GetItemCount(); ++i) {
        const RGUIDetailListItem* item = list->GetItem(i);
        const RRectF r = const_cast<RGUIDetailListItem*>(item)->GetScreenRect(true, false);
        const bool inView = r.right > r.left && r.left >= view.left && r.right <= view.right &&
                            r.top >= view.top && r.bottom <= view.bottom;
        missing += inView && item->GetLastDrawPass() != pass;
      }
      if (missing > worst) {
        worst = missing;
        worstFrame = frame;
        Save(last, "DetailListTicks_Arriving_" + name);
      }
    }
    EXPECT_EQ(worst, 0) << "tiles in view left undrawn, most in frame " << worstFrame;
    // Everything arrived, in order.
    ASSERT_EQ(list->GetItemCount(), kRowsAtStart + kBusyFrames);
    EXPECT_EQ(list->GetItem(0)->GetTitle(), u"Named " + RStringUtils::ToUTF16(std::to_string(
                                                             9000 - (kBusyFrames - 1))));
    for (int i = 1; i < list->GetItemCount(); ++i) {
      EXPECT_FALSE(RGUIDetailList::ComesBefore(*list->GetItem(i), *list->GetItem(i - 1), -1));
    }
    if (worst == 0) Save(last, "DetailListTicks_Arriving_" + name);
  }
  RGUIColorManager::GetInstance().SetSkin(u"Day");
}

TEST_F(DetailListTicksTest, APictureArrivingForAnIdleItemIsDrawn) {
  const std::string folder = TestEnv::MakeTempDir("ticks");
  constexpr int kW = 60;
  constexpr int kH = 60;
  std::vector<uint8_t> red(size_t(kW) * kH * 3);
  for (size_t i = 0; i < red.size(); i += 3) {
    red[i] = 230;
    red[i + 1] = 20;
    red[i + 2] = 20;
  }
  const std::u16string picture = RStringUtils::ToUTF16(
      ImageFixtures::WriteFile(folder, "red.png", ImageFixtures::Png(red, kW, kH, 3)));
  // The picture fades in over the item's back: red, if not yet full.
  auto isRed = [](const uint8_t* p) { return p[0] > p[1] + 60 && p[0] > p[2] + 60; };
  for (const Layout& layout : kLayouts) {
    for (const char16_t* skin : {u"Day", u"Night"}) {
      const std::string name = std::string(layout.name) + "_" + RStringUtils::ToUTF8(skin);
      SCOPED_TRACE(name);
      ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
      NewRoot();
      RGUIDetailList* list = List(layout.type);
      FirstFrames();
      RGUIDetailListItem* item = list->GetItem(2);
      ASSERT_NE(item, nullptr);
      ASSERT_NE(item->GetImageView(), nullptr);

      item->LoadImage(picture, false);
      // The load runs as a job; its result comes back as a message.
      for (int i = 0; i < 6; ++i) LoopFrame();
      ASSERT_TRUE(item->GetImageView()->IsImageReady());
      const RRectF r = item->GetImageView()->GetScreenRect(true, false);
      ASSERT_GT(r.right - r.left, 4.0f);
      ASSERT_GT(r.bottom - r.top, 4.0f);
      const int x = int((r.left + r.right) / 2);
      const int y = int((r.top + r.bottom) / 2);
      ASSERT_TRUE(x >= 0 && y >= 0 && x < last.width && y < last.height);
      // The picture fades in by the clock: frames until it shows (a bound
      // only a failure reaches).
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!isRed(last.At(x, y)) && std::chrono::steady_clock::now() < limit) LoopFrame();
      EXPECT_TRUE(isRed(last.At(x, y)));
      // Its neighbour, which got no picture, shows none.
      const RRectF n = list->GetItem(1)->GetImageView()->GetScreenRect(true, false);
      EXPECT_FALSE(isRed(last.At(int((n.left + n.right) / 2), int((n.top + n.bottom) / 2))));
      Save(last, "DetailListTicks_Picture_" + name);
    }
  }
}

}  // namespace
