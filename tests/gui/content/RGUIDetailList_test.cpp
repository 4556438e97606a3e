// The detail list without a display: row heights of the list layout, the
// block layout's grid (and its one column when narrow), the shared layout
// setting and the node's fixed block layout, sorting by info entries (also
// of a long sorted list on a small stack), what activating, checking and
// the item menus post, copies of whole lists, and the XML form with its
// older element name.
#include <gtest/gtest.h>
#include <pthread.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIListView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "platform/PlatformShell.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

// Drives detail lists through layout, sorting, taps, commands, copying and XML without drawing
// anything. The fixture's lists post to one Recorder, and links that would be opened go to a
// launcher stub, so a test reads back ids, senders and launched arguments. Layout runs in a
// control's tick and commands travel as queued messages, so most checks follow a call to Frame,
// which does both. The layout mode is a stored setting shared by the lists, which SetUp puts back
// to the row layout before each test.
std::string N(const std::u16string& s) { return RStringUtils::ToUTF8(s); }

// Keeps ids and senders in step: entry n of one belongs to entry n of the other, so tests clear
// both together. Returning true marks the command as handled.
class Recorder : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl* sender, void*, void*) override {
    ids.push_back(id);
    senders.push_back(sender);
    return true;
  }
  std::vector<int> ids;
  std::vector<RGUIControl*> senders;
};

class ContentHolder : public TestControl {
 public:
  // The 29 handed to the base is all that sets this holder apart from a plain TestControl; a list
  // placed in it keeps to the block layout.
  ContentHolder() : TestControl(29) {}
};

class DetailListTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallGuiContent();
    // The setting outlives a test that changes it, so each one starts from mode 0, the rows.
    RSettings::SetInt(u"App", u"UI", u"MainListLayoutMode", 0);
    rec = new Recorder();
    root->AddChild(rec);
    // The stub captures this fixture and reports success without starting a program. It has to be
    // taken out again before the fixture goes away.
    Platform::SetLauncher([this](const std::vector<std::string>& argv) {
      launched.push_back(argv);
      return true;
    });
  }
  void TearDown() override {
    // Removed first, so that nothing done during the base's teardown can reach the launcher's
    // captured fixture.
    Platform::SetLauncher(nullptr);
    WidgetTest::TearDown();
  }
  RGUIDetailList* NewList(float w, float h, RGUIControl* owner = nullptr) {
    // The six ids are what the list posts, in this order: item activated, item checked, item menu,
    // new button and the two spare commands. The Recorder gets all of them.
    auto* list = new RGUIDetailList(11, 12, 13, 14, 15, 16, rec, nullptr,
                                    u"Icons/Simple/64x64/ThinPlus",
                                    RGUIDetailList::kDefaultSubMenuIcon, false, true);
    list->SetSize(w, h);
    (owner != nullptr ? owner : root)->AddChild(list);
    return list;
  }
  // Each key serves as both the shown text and the sort key of its entry, and its position in the
  // vector is the entry number SortItems refers to. The info only points at the local vector, so
  // that pointer is good no longer than this call.
  static RGUIDetailListItem* Add(RGUIDetailList* list, const std::u16string& title,
                                 const std::vector<std::u16string>& keys = {},
                                 const std::u16string& link = u"") {
    std::vector<RDetailItem> infos;
    for (const std::u16string& k : keys) infos.emplace_back(k, k, RColorRGBA{0, 0, 0, 255});
    RDetailListItemInfo info;
    info.sTitle = title;
    info.pInfoTexts = &infos;
    info.sLink = link;
    return list->AddItem(info);
  }
  // One frame: the tick lays out what asks for it, then posts are
  // delivered and the deletion step runs.
  static void Frame(RGUIControl* control) {
    // The order matters: a message posted during the tick is delivered in the same frame, and a
    // control that a handler queues for deletion is gone by the frame's end.
    control->Tick();
    RInput::DeliverQueuedMessages();
    DeleteQueuedControls();
  }
  static std::vector<std::string> Titles(const RGUIDetailList* list) {
    std::vector<std::string> out;
    for (int n = 0; n < list->GetItemCount(); ++n) out.push_back(N(list->GetItem(n)->GetTitle()));
    return out;
  }
  Recorder* rec = nullptr;
  std::vector<std::vector<std::string>> launched;
};

TEST_F(DetailListTest, AutomaticItemHeightIsASixthClampedAndRowsTakeFourFifths) {
  struct Case {
    float height;
    float perItem;
    float row;
  };
  // An item gets a sixth of the list's height, kept between 50 and 200, and a row is four fifths
  // of that. So 600 gives 100 and a row of 80; 120 gives 20, raised to 50, and a row of 40; 1800
  // gives 300, cut to 200, and a row of 160. A height set per item replaces the sixth: 70 gives
  // 56.
  const Case cases[] = {{600, 0, 80}, {120, 0, 40}, {1800, 0, 160}, {600, 70, 56}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " / " << c.perItem);
    RGUIDetailList* list = NewList(400, c.height);
    list->fHeightPerItem = c.perItem;
    Add(list, u"First");
    Frame(list);
    EXPECT_EQ(list->GetItemContainer(), list->GetListView());
    EXPECT_FLOAT_EQ(list->GetListView()->GetItemContentHeight(), c.row);
    EXPECT_FLOAT_EQ(list->GetItem(0)->iHeight, c.row);
    EXPECT_TRUE(list->GetItem(0)->bVisible);
  }
}

TEST_F(DetailListTest, TheBlockGridFitsColumnsBesideTheScrollBarAndKeepsOne) {
  struct Case {
    float width;
    float gap;
    float bar;
    float cell;
    int columns;
    float side;
  };
  // The side is what remains after the bar and a gap around each column, shared by the columns:
  // (500 - 10 - 3 * 15) / 2 = 222.5 and (1000 - 10 - 5 * 40) / 4 = 197.5. The second is below the
  // 200 asked for, so tiles may be a little smaller than the wanted size. At width 30 the gaps and
  // the bar leave less than nothing: one column stays and the side stops at 0.
  const Case cases[] = {
      {500, 15, 10, 200, 2, 222.5f},
      {1000, 40, 10, 200, 4, 197.5f},
      {30, 15, 10, -7.5f, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const RGUIDetailList::BlockGrid grid =
        RGUIDetailList::ComputeBlockGrid(c.width, c.gap, 200, c.bar, c.bar);
    ASSERT_TRUE(grid.valid);
    EXPECT_FLOAT_EQ(grid.cell, c.cell);
    EXPECT_EQ(grid.columns, c.columns);
    EXPECT_FLOAT_EQ(grid.side, c.side);
  }
}

TEST_F(DetailListTest, BlockLayoutPlacesTilesRowByRow) {
  // A small screen: the gap is 15.
  SetScreenRect({0, 0, 480, 640});
  // Written before the lists are made, so their first layout already uses the tiles.
  RSettings::SetInt(u"App", u"UI", u"MainListLayoutMode", 1);
  for (float width : {500.0f, 30.0f}) {
    SCOPED_TRACE(width);
    RGUIDetailList* list = NewList(width, 700);
    for (const char16_t* t : {u"a", u"b", u"c"}) Add(list, t);
    Frame(list);
    ASSERT_EQ(list->GetItemContainer(), list->GetBlockContainer());
    RGUIScrollBarV* bar = list->GetBlockContainer()->GetVBar();
    ASSERT_NE(bar, nullptr);
    // The expected grid is computed from the real bar's sizes, so this test doesn't depend on how
    // thick the bar is. It checks where tiles are put; the numbers of the grid itself are checked
    // in the test above.
    const RGUIDetailList::BlockGrid grid =
        RGUIDetailList::ComputeBlockGrid(width, 15, 200, bar->GetThickness(), bar->iWidth);
    const float d = grid.side;
    const RGUIDetailListItem* first = list->GetItem(0);
    const RGUIDetailListItem* third = list->GetItem(2);
    EXPECT_FLOAT_EQ(first->iRelativeX, 15);
    EXPECT_FLOAT_EQ(first->iRelativeY, 15);
    EXPECT_FLOAT_EQ(first->iWidth, d);
    // In the 30 wide list the side is 0; a negative width here would mean that the limit on the
    // side was lost.
    EXPECT_GE(first->iWidth, 0);
    if (width == 500) {
      EXPECT_EQ(grid.columns, 2);
      // The third tile starts the second row.
      EXPECT_FLOAT_EQ(third->iRelativeX, 15);
      // With two columns the third tile is the first of row two: the top gap, one tile, then
      // another gap.
      EXPECT_FLOAT_EQ(third->iRelativeY, 15 + d + 15);
    } else {
      EXPECT_EQ(grid.columns, 1);
    }
  }
}

TEST_F(DetailListTest, TheSettingMovesItemsInOrderAndANodeListStaysInBlocks) {
  RGUIDetailList* list = NewList(400, 500);
  for (const char16_t* t : {u"one", u"two", u"three"}) Add(list, t);
  Frame(list);
  ASSERT_EQ(list->GetItemContainer(), list->GetListView());
  RSettings::SetInt(u"App", u"UI", u"MainListLayoutMode", 1);
  // Asks for a new layout after the setting has changed; the move between the containers happens
  // in the tick that follows.
  list->InvalidateAll(false);
  Frame(list);
  EXPECT_EQ(list->GetItemContainer(), list->GetBlockContainer());
  // The items were moved and not copied: the row view is empty once the tiles have them.
  EXPECT_EQ(list->GetListView()->GetItemCount(), 0);
  EXPECT_EQ(Titles(list), (std::vector<std::string>{"one", "two", "three"}));
  RSettings::SetInt(u"App", u"UI", u"MainListLayoutMode", 0);
  list->InvalidateAll(false);
  Frame(list);
  EXPECT_EQ(list->GetItemContainer(), list->GetListView());
  EXPECT_EQ(Titles(list), (std::vector<std::string>{"one", "two", "three"}));

  auto* holder = new ContentHolder();
  root->AddChild(holder);
  // The setting is back at 0 here, so the block layout this list ends up in comes from its holder
  // and not from the setting.
  RGUIDetailList* inNode = NewList(400, 500, holder);
  Add(inNode, u"node item");
  Frame(inNode);
  EXPECT_EQ(inNode->GetItemContainer(), inNode->GetBlockContainer());
  EXPECT_TRUE(inNode->IsLayoutTypeFixed());
}

TEST_F(DetailListTest, SortingOrdersByTheChosenEntry) {
  struct Case {
    const char* name;
    int key;
    std::vector<std::pair<std::u16string, std::vector<std::u16string>>> items;
    std::vector<std::string> sorted;
  };
  // Entries 0 and 1 sort greatest first, 2 and 3 smallest first. An item without entry 0 goes to
  // the front, so "none" comes before the newest date. When no item has a key, or the number is
  // above 3, titles decide without regard to case: by plain character codes "Zed" would come
  // before "ant", but the expected order is the reverse.
  const Case cases[] = {
      {"no items", 0, {}, {}},
      {"one item", 0, {{u"x", {u"1"}}}, {"x"}},
      {"two items", 2, {{u"b", {u"", u"", u"2"}}, {u"a", {u"", u"", u"1"}}}, {"a", "b"}},
      {"entry 0 greatest first, missing first", 0,
       {{u"mid", {u"2026-05"}}, {u"none", {}}, {u"new", {u"2026-09"}}, {u"old", {u"2025-01"}}},
       {"none", "new", "mid", "old"}},
      {"entry 1 descends", 1,
       {{u"p", {u"", u"10"}}, {u"q", {u"", u"30"}}, {u"r", {u"", u"20"}}},
       {"q", "r", "p"}},
      {"entry 3 ascends", 3,
       {{u"p", {u"", u"", u"", u"b"}}, {u"q", {u"", u"", u"", u"c"}}, {u"r", {u"", u"", u"", u"a"}}},
       {"r", "p", "q"}},
      {"no keys: titles ignoring case", 2, {{u"beta", {}}, {u"Alpha", {}}, {u"gamma", {}}},
       {"Alpha", "beta", "gamma"}},
      {"entry above 3: titles", 5, {{u"Zed", {u"1"}}, {u"ant", {u"2"}}}, {"ant", "Zed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIDetailList* list = NewList(400, 500);
    for (const auto& [title, keys] : c.items) Add(list, title, keys);
    // The sort is done when the call returns, so the titles can be read without running a frame.
    list->SortItems(c.key);
    EXPECT_EQ(Titles(list), c.sorted);
  }
}

// Sorting a long list that is already in order must not recurse once per
// item: on a thread with a small stack it still finishes.
struct SortJob {
  RGUIDetailList* list;
};

// Has the signature pthread_create asks for; the job arrives as an untyped pointer, and there is
// no result to return.
void* SortOnSmallStack(void* argument) {
  static_cast<SortJob*>(argument)->list->SortItems(0);
  return nullptr;
}

TEST_F(DetailListTest, ALongSortedListSortsOnASmallStack) {
  RGUIDetailList* list = NewList(400, 500);
  const int count = 4000;
  // One vector is refilled for each item. The strictly falling keys checked at the end require
  // that each item kept its own entry from the time it was added.
  std::vector<RDetailItem> infos(1);
  RDetailListItemInfo info;
  info.pInfoTexts = &infos;
  for (int n = 0; n < count; ++n) {
    // Descending keys: the order entry 0 sorts into.
    const std::u16string key = RStringUtils::ToUTF16(std::to_string(100000 + count - n));
    infos[0] = RDetailItem(key, key, {0, 0, 0, 255});
    info.sTitle = key;
    list->AddItem(info);
  }
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // With 4000 items, recursion one level deep per item would have only about 65 bytes of stack for
  // each level, far too little for a call.
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  SortJob job{list};
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, &SortOnSmallStack, &job), 0);
  // The job lives on this function's stack and the list is used by both threads, so nothing may be
  // read before the worker has ended.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(list->GetItemCount(), count);
  for (int n = 1; n < count; ++n) {
    // The order must be strict: two equal neighbours would mean that an item was lost or doubled
    // while sorting.
    ASSERT_GT(list->GetItem(n - 1)->GetSortKey(0), list->GetItem(n)->GetSortKey(0)) << n;
  }
}

// A sort in the block layout moves the tiles it shifts without laying any
// of them out again; a tap finds each tile at its new place.
TEST_F(DetailListTest, SortedTilesOnlyMoveAndTapsFindThem) {
  struct Case {
    const char* name;
    std::vector<std::u16string> titles;
  };
  // Both lists sort to A through E. Reversing moves all tiles but the middle one; with the last
  // one first, all five change their place.
  const Case cases[] = {{"reversed", {u"E", u"D", u"C", u"B", u"A"}},
                        {"last first", {u"B", u"C", u"D", u"E", u"A"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec->ids.clear();
    rec->senders.clear();
    RGUIDetailList* list = NewList(780, 580);
    list->SetFixedLayoutType(RGUIDetailList::kBlockLayout);
    for (const std::u16string& title : c.titles) Add(list, title);
    // Several frames let the layout come to rest before the places are recorded, so that a late
    // first layout isn't counted as an effect of the sort.
    for (int i = 0; i < 3; ++i) Frame(list);
    std::vector<RRectF> places;
    // Places are kept by index, not by tile: after the sort, whichever tile has index n must be
    // found at places[n].
    for (int n = 0; n < list->GetItemCount(); ++n)
      places.push_back(list->GetItem(n)->GetScreenRect(true, false));
    // A grid of more than one row and column.
    ASSERT_NE(places.front().top, places.back().top);
    ASSERT_NE(places[0].left, places[1].left);

    // The counter is shared by all items, including those of earlier cases, so only the difference
    // from here on says anything.
    const uint64_t updates = RGUIDetailListItem::GetUpdateCount();
    // With -1 no info entry is chosen and the titles decide.
    list->SortItems(-1);
    Frame(list);
    EXPECT_EQ(RGUIDetailListItem::GetUpdateCount() - updates, 0u);
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    for (int n = 0; n < list->GetItemCount(); ++n) {
      const RRectF r = list->GetItem(n)->GetScreenRect(true, false);
      EXPECT_EQ(r.left, places[n].left) << n;
      EXPECT_EQ(r.top, places[n].top) << n;
    }
    // A tap in the middle of each place reaches the tile now there.
    for (int n = 0; n < list->GetItemCount(); ++n) {
      const float x = (places[n].left + places[n].right) / 2;
      const float y = (places[n].top + places[n].bottom) / 2;
      // Cleared before each tap, so the check below sees what this one tap posted and nothing
      // else.
      rec->ids.clear();
      rec->senders.clear();
      // Apart in time: no double tap.
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 1000);
      Press(x, y);
      Release(x, y);
      Frame(list);
      // Exactly one message with the id for an activated item; a second id would mean that the tap
      // was also taken for something else.
      ASSERT_EQ(rec->ids, (std::vector<int>{11})) << n;
      EXPECT_EQ(rec->senders[0], list->GetItem(n)) << n;
    }
    // The lists of all cases lie at the same place on the root. Hiding this one keeps it from
    // taking the taps meant for the next.
    list->SetVisible(false);
  }
}

// A sort that finds the order as it is (details arriving re-sort the list
// each time) leaves the layout standing: no pass over every tile follows.
// One that moves a tile asks for the layout.
TEST_F(DetailListTest, ASortThatMovesNothingAsksForNoLayout) {
  for (const int layout : {RGUIDetailList::kListLayout, RGUIDetailList::kBlockLayout}) {
    SCOPED_TRACE(layout);
    RGUIDetailList* list = NewList(780, 580);
    list->SetFixedLayoutType(layout);
    for (const char16_t* title : {u"A", u"B", u"C"}) Add(list, title);
    for (int i = 0; i < 3; ++i) Frame(list);
    // The layout has to be at rest first; otherwise a flag left from adding the items would hide
    // what the sort does.
    ASSERT_FALSE(list->bNeedsRebuild);
    list->SortItems(-1);
    EXPECT_FALSE(list->bNeedsRebuild);
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"A", "B", "C"}));
    // The first item is now "D" and belongs behind "B" and "C", so this sort has something to
    // move.
    list->GetItem(0)->SetTitle(u"D");
    list->SortItems(-1);
    EXPECT_TRUE(list->bNeedsRebuild);
    Frame(list);
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"B", "C", "D"}));
    list->SetVisible(false);
  }
}

TEST_F(DetailListTest, ActivatingAnItemOpensItsLinkOrPostsTheId) {
  struct Case {
    const char* name;
    bool hyperLinks;
    std::u16string link;
    bool opens;
  };
  const Case cases[] = {
      {"link opens", true, u"https://example.org/a", true},
      {"links off", false, u"https://example.org/a", false},
      {"no link", true, u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    launched.clear();
    rec->ids.clear();
    rec->senders.clear();
    // The height decides where the tap must go: 480 / 6 = 80 per item, and four fifths of it is a
    // row of 64.
    RGUIDetailList* list = NewList(400, 480);
    list->bEnableHyperLinks = c.hyperLinks;
    Add(list, u"first");
    // Only the second item carries the link, so the tap also shows that the list picks the right
    // row.
    RGUIDetailListItem* second = Add(list, u"second", {}, c.link);
    Frame(list);
    Frame(list);
    // A tap in the middle of the second row (rows of 64 below the 2-unit
    // top margin).
    const float y = 2 + 64 + 32;
    Press(200, y);
    Release(200, y);
    Frame(list);
    if (c.opens) {
      ASSERT_EQ(launched.size(), 1u);
      // The address is the last argument handed to the launcher; the command before it may differ
      // between systems.
      EXPECT_EQ(launched[0].back(), "https://example.org/a");
      // A link that opens replaces the post: the receiver doesn't hear of the tap at all.
      EXPECT_TRUE(rec->ids.empty());
    } else {
      EXPECT_TRUE(launched.empty());
      ASSERT_EQ(rec->ids, (std::vector<int>{11}));
      EXPECT_EQ(rec->senders[0], second);
      // A tap that activates a row leaves no selection behind in the row view.
      EXPECT_EQ(list->GetListView()->GetSelectedIndex(), RGUIListView::kNone);
    }
    list->SetVisible(false);
  }
}

TEST_F(DetailListTest, ItemCommandsArePostedWithTheirSenders) {
  RGUIDetailList* list = NewList(400, 480);
  RGUIDetailListItem* item = Add(list, u"item");
  Frame(list);
  struct Case {
    int command;
    RGUIControl* sender;
    int posted;
    RGUIControl* postedSender;
  };
  // The sender that reaches the receiver isn't always the one that came in. A check passes its own
  // control on, the menu button is replaced by the item it belongs to, the new button by the list,
  // and the spare commands keep the item.
  const Case cases[] = {
      {RGUIDetailList::kItemCheckCommand, item->GetCheckControl(), 12, item->GetCheckControl()},
      {RGUIDetailList::kItemSubMenuCommand, item->GetSubMenuButton(), 13, item},
      {RGUIDetailList::kNewButtonCommand, list->GetNewButton(), 14, list},
      {RGUIDetailList::kSpare1Command, item, 15, item},
      {RGUIDetailList::kSpare2Command, item, 16, item},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    rec->ids.clear();
    rec->senders.clear();
    EXPECT_TRUE(list->OnCommand(c.command, c.sender, nullptr, nullptr));
    // OnCommand only queues the post; the Recorder has nothing until the queue is delivered.
    RInput::DeliverQueuedMessages();
    ASSERT_EQ(rec->ids, (std::vector<int>{c.posted}));
    EXPECT_EQ(rec->senders[0], c.postedSender);
  }
  // An id the list doesn't know is reported as not handled.
  EXPECT_FALSE(list->OnCommand(4242, nullptr, nullptr, nullptr));
  // Without a receiver nothing is posted.
  rec->ids.clear();
  list->SetReceiver(nullptr);
  // The command still counts as handled, though there is no one to post it to.
  EXPECT_TRUE(list->OnCommand(RGUIDetailList::kNewButtonCommand, nullptr, nullptr, nullptr));
  RInput::DeliverQueuedMessages();
  EXPECT_TRUE(rec->ids.empty());
}

TEST_F(DetailListTest, TheLayoutMenuWritesTheSetting) {
  RGUIDetailList* list = NewList(400, 480);
  // Block mode comes first because SetUp stored 0: writing 1 is a visible change, and the second
  // pass then has to bring 0 back.
  for (int mode : {1, 0}) {
    const int command = mode == 1 ? RGUIDetailList::kBlockLayoutCommand
                                  : RGUIDetailList::kListLayoutCommand;
    EXPECT_TRUE(list->OnCommand(command, nullptr, nullptr, nullptr));
    // The fallback of -5 is neither mode, so a setting that was never written can't pass for a
    // correct one.
    EXPECT_EQ(RSettings::GetInt(u"App", u"UI", u"MainListLayoutMode", -5), mode);
  }
}

TEST_F(DetailListTest, CopiesKeepPropertiesChecksAndColours) {
  RGUIDetailList* source = NewList(400, 480);
  source->bEnableHyperLinks = false;
  source->fHeightPerItem = 90;
  source->SetShowImages(false);
  RGUIDetailListItem* a = Add(source, u"a", {u"k1"});
  RGUIDetailListItem* b = Add(source, u"b", {u"k2"});
  b->SetChecked(true);
  a->SetTitleColor({200, 10, 10, 255});
  // Set after the item was added with a black entry. The colour is expected both as the item's
  // default and on the entry that already exists, and the copy must show both.
  b->SetInfoColor({10, 150, 10, 255});
  b->SetBackgroundColor({40, 40, 90, 255});

  RGUIDetailList* copy = NewList(200, 200);
  // Settings and items are copied by separate calls; a whole copy needs both.
  copy->CopyProperties(*source);
  copy->CopyItemsFrom(*source);
  EXPECT_FALSE(copy->bEnableHyperLinks);
  EXPECT_FLOAT_EQ(copy->fHeightPerItem, 90);
  EXPECT_FALSE(copy->bShowImages);
  ASSERT_EQ(copy->GetItemCount(), 2);
  const RGUIDetailListItem* ca = copy->GetItem(0);
  const RGUIDetailListItem* cb = copy->GetItem(1);
  EXPECT_FALSE(ca->IsChecked());
  EXPECT_TRUE(cb->IsChecked());
  EXPECT_EQ(ca->GetTitleColor(), (RColorRGBA{200, 10, 10, 255}));
  EXPECT_EQ(cb->GetDefaultInfoColor(), (RColorRGBA{10, 150, 10, 255}));
  EXPECT_EQ(cb->GetInfoTexts()[0].cColor, (RColorRGBA{10, 150, 10, 255}));
  EXPECT_EQ(cb->GetBackgroundColor(), (RColorRGBA{40, 40, 90, 255}));
  EXPECT_EQ(N(cb->GetSortKey(0)), "k2");
  EXPECT_EQ(copy->GetCheckedCount(), 1);
  // Copying again replaces, never appends.
  copy->CopyItemsFrom(*source);
  EXPECT_EQ(copy->GetItemCount(), 2);

  // A clone through the factory is a whole list.
  std::unique_ptr<RGUIControl> clone(RGUIControl::Clone(source));
  ASSERT_TRUE(clone);
  // The cast only gives access to the list's own methods; the clone is still owned by the unique
  // pointer.
  auto* cloned = static_cast<RGUIDetailList*>(clone.get());
  EXPECT_EQ(cloned->GetItemCount(), 2);
  EXPECT_EQ(cloned->GetCheckedCount(), 1);
}

TEST_F(DetailListTest, XmlRoundTripsAndReadsTheOlderMenuElement) {
  RGUIDetailList* list = NewList(400, 480);
  RGUIMenuItem open;
  open.sText = u"Open";
  open.iCommand = 5;
  const std::vector<RGUIMenuItem> defaults{open};
  list->SetDefaultSubMenuItems(&defaults);
  list->bRoundCorners = true;
  list->fHeightPerItem = 75;
  Add(list, u"first", {u"x"});
  Add(list, u"second", {u"y"})->SetChecked(true);
  // The saved tag belongs to the caller. It is used again below as the source for both element
  // names.
  std::unique_ptr<RXMLTag> tag(list->SaveXml());
  ASSERT_TRUE(tag);
  EXPECT_EQ(N(tag->GetName()), "DetailList");
  for (const char16_t* key :
       {u"bRoundCorners", u"bUseRadioButtons", u"bShowCheckBoxes", u"bShowCheckBoxesOnTop",
        u"bShowImages", u"bShowTitles", u"bShowInfo", u"bShowSubMenus", u"bShowNewButton",
        u"bEnableHyperLinks", u"sItemSubMenuIcon", u"cListBackColor", u"cItemBackgroundColor",
        u"fHeightPerItem", u"fToolBarTitleHeight", u"layoutType"}) {
    EXPECT_TRUE(tag->HasAttribute(key)) << N(key);
  }
  ASSERT_NE(tag->FindChild(u"vDefaultSubMenuItems", 1), nullptr);
  ASSERT_NE(tag->FindChild(u"ListItems", 1), nullptr);
  EXPECT_EQ(tag->FindChild(u"ListItems", 1)->GetChildCount(), 2u);

  for (const char16_t* menuName : {u"vDefaultSubMenuItems", u"lDefaultSubMenuItems"}) {
    SCOPED_TRACE(N(menuName));
    // Each pass renames the menu element in its own copy, so the saved tag stays as it was for the
    // next one. The first pass sets the name it already has and serves as the plain round trip.
    RXMLTag copyTag(*tag);
    copyTag.FindChild(u"vDefaultSubMenuItems", 1)->SetName(menuName);
    RGUIDetailList* loaded = NewList(400, 480);
    loaded->LoadXml(&copyTag);
    EXPECT_TRUE(loaded->bRoundCorners);
    EXPECT_FLOAT_EQ(loaded->fHeightPerItem, 75);
    EXPECT_EQ(loaded->GetLayoutType(), list->GetLayoutType());
    ASSERT_EQ(loaded->GetDefaultSubMenuItems().size(), 1u);
    EXPECT_EQ(N(loaded->GetDefaultSubMenuItems()[0].sText), "Open");
    EXPECT_EQ(Titles(loaded), (std::vector<std::string>{"first", "second"}));
    // Only "second" was checked before saving, and its check has to come through the XML.
    EXPECT_EQ(loaded->GetCheckedCount(), 1);
    // The loaded items report to the list like added ones.
    EXPECT_EQ(loaded->GetItem(0)->GetCheckControl()->commandReceiver, loaded);
    std::unique_ptr<RXMLTag> again(loaded->SaveXml());
    // Saving the loaded list again must still give two items; more would mean that loading had
    // added them twice.
    EXPECT_EQ(again->FindChild(u"ListItems", 1)->GetChildCount(), 2u);
  }
}

TEST_F(DetailListTest, AListReadWithoutALayoutTypeStillShowsItsItems) {
  RGUIDetailList* list = NewList(400, 480);
  Add(list, u"Groceries");
  std::unique_ptr<RXMLTag> tag(list->SaveXml());
  for (bool typed : {true, false}) {
    SCOPED_TRACE(typed);
    // The same element with or without its layout type.
    RXMLTag stripped(u"DetailList");
    // Builds the element anew from the saved attributes and leaves out just the layout type in the
    // second pass, so the two inputs differ in nothing else.
    for (const auto& entry : tag->GetAttributes()) {
      if (typed || entry.second.name != u"layoutType") {
        stripped.SetAttribute(entry.second.name, entry.second.value);
      }
    }
    // The items are copied for each pass, so the saved tag keeps its own for the next.
    stripped.AddChild(new RXMLTag(*tag->FindChild(u"ListItems", 1)));
    RGUIDetailList* loaded = NewList(400, 480);
    loaded->LoadXml(&stripped);
    // The saved list holds 0, the row layout; without the attribute the loaded list holds -1,
    // which names neither layout.
    EXPECT_EQ(loaded->GetLayoutType(), typed ? 0 : -1);
    // The tick has to place the items before the export, since their containers are filled by a
    // layout.
    Frame(loaded);
    RXMLTag svg(u"svg");
    RRectF rect{0, 0, 600, 800};
    loaded->ExportSvg(rect, 1.0f, &svg);
    // The title in the exported text shows that the item was really laid out in a container and
    // drawn, also when the type is -1.
    EXPECT_NE(svg.ToString(true, false).find(u"Groceries"), std::u16string::npos);
    loaded->SetVisible(false);
  }
}

}  // namespace
