// The tree view without a map: the folder tree (expansion up to a folder,
// a missing root, items reused by path), the outline's colour rule, the
// row lookup, and the outline driven over a fake map (listing, one
// rebuild a frame, items only near the view on a large map, a drop on the
// item's own branch, a read-only outline).
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUITreeView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/content/RTreeViewMapSource.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "support/TestEnv.h"

namespace {

// A map of opaque node handles: the view never looks inside a node, so
// the handles point into the fake's own records.
class FakeMap : public RTreeViewMapSource {
 public:
  // A node starts expanded, white and black-framed, so a test only sets the fields it cares about,
  // and sets them before the view lists the map.
  struct Node {
    RGUIControl* parent = nullptr;
    std::vector<RGUIControl*> subs;
    bool expanded = true;
    RColorRGBA back{255, 255, 255, 255};
    RColorRGBA frame{0, 0, 0, 255};
  };
  explicit FakeMap(RGUIControl* editor) : editor(editor) {}

  // The one-byte allocation exists only to give each node a unique, non-null address. The
  // unique_ptr keeps that address fixed while the vector grows, and no code here dereferences the
  // handle. A null parent makes a root; any other parent should be a handle from an earlier Add,
  // since nodes[parent] would silently create a record for an unknown one.
  RGUIControl* Add(RGUIControl* parent) {
    records.push_back(std::make_unique<char>());
    auto* handle = reinterpret_cast<RGUIControl*>(records.back().get());
    nodes[handle].parent = parent;
    if (parent)
      nodes[parent].subs.push_back(handle);
    else
      tops.push_back(handle);
    return handle;
  }

  RGUIControl* GetEditor() const override { return editor; }
  bool IsEditMode() const override { return true; }
  // Walks the tree depth first with an explicit stack, parents before their sub-nodes. Siblings
  // are pushed in reverse so the first one is popped first: for a root with subs a0 and a1, a1
  // goes on before a0, so a0 and its whole branch are listed before a1. A collapsed node is still
  // listed itself; only its subs are skipped.
  void ListExpandedNodes(std::vector<RTreeViewListedNode>& out) override {
    out.clear();
    std::vector<RTreeViewListedNode> stack;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) stack.push_back({*it, 0});
    while (!stack.empty()) {
      // Taken as a copy because the pop and the later pushes would invalidate a reference into the
      // stack.
      const RTreeViewListedNode n = stack.back();
      stack.pop_back();
      out.push_back(n);
      const Node& record = nodes.at(n.node);
      if (!record.expanded) continue;
      for (auto it = record.subs.rbegin(); it != record.subs.rend(); ++it)
        stack.push_back({*it, n.depth + 1});
    }
  }
  // This, GetSubNodeCount and GetParentNode accept a handle the map doesn't know. The accessors
  // that use at() throw std::out_of_range for one instead, so a stale handle reaching them shows
  // up as a failing test.
  bool IsNodeAlive(const RGUIControl* node) const override { return nodes.count(node) > 0; }
  int GetSubNodeCount(const RGUIControl* node) const override {
    auto it = nodes.find(node);
    return it == nodes.end() ? 0 : static_cast<int>(it->second.subs.size());
  }
  RGUIControl* GetSubNode(const RGUIControl* node, int index) const override {
    return nodes.at(node).subs.at(index);
  }
  RGUIControl* GetParentNode(const RGUIControl* node) const override {
    auto it = nodes.find(node);
    return it == nodes.end() ? nullptr : it->second.parent;
  }
  bool IsExpanded(const RGUIControl* node) const override { return nodes.at(node).expanded; }
  RColorRGBA GetNodeBackgroundColor(const RGUIControl* node) const override {
    return nodes.at(node).back;
  }
  RColorRGBA GetNodeFrameColor(const RGUIControl* node) const override {
    return nodes.at(node).frame;
  }
  RGUIControl* GetTitleControl(const RGUIControl*) const override { return nullptr; }
  std::vector<RGUIControl*> GetContents(const RGUIControl*) const override { return {}; }
  RColorRGBA GetContentTextColor(const RGUIControl*) const override { return {}; }
  void* GetPresetList(int) const override { return nullptr; }
  RColorRGBA GetThemeColor(int index) const override {
    return index == 0 ? RColorRGBA(0, 0, 0, 0) : RColorRGBA(20, 20, 20, 254);
  }
  bool IsEditingScreenUp() const override { return false; }
  void CloseSidePanels() override {}
  void DeselectContent() override {}
  void SelectNode(RGUIControl* node) override { selected = node; }
  void ScrollToControl(RGUIControl*, float) override {}
  void DeleteSelectedNode(RGUIControl*) override {}
  // Takes whatever it is given, as a map that trusts its caller would.
  bool ReattachNode(RGUIControl* node, RGUIControl* parent) override {
    // Only the request is recorded; the parent and subs stay as they were. A test can therefore
    // try several drops in a row against the same tree.
    reattached.push_back({node, parent});
    return true;
  }
  // Expand and Collapse flip the flag and nothing more, so the rows change only when the view next
  // calls ListExpandedNodes.
  void Expand(RGUIControl* node) override { nodes.at(node).expanded = true; }
  void Collapse(RGUIControl* node) override { nodes.at(node).expanded = false; }
  void RelayoutAfterExpansion(RGUIControl*) override {}
  RGUIControl* CreateEmptyTitle(RGUIControl*) override { return nullptr; }
  void BeginTextChange(RGUIControl*) override {}
  void EndTextChange(RGUIControl*, RGUIControl*) override {}
  bool Undo() override { return false; }
  bool Redo() override { return false; }
  void SetToolBarLabelsVisible(bool) override {}

  RGUIControl* editor = nullptr;
  std::vector<std::unique_ptr<char>> records;
  std::map<const RGUIControl*, Node> nodes;
  std::vector<RGUIControl*> tops;
  RGUIControl* selected = nullptr;
  std::vector<std::pair<RGUIControl*, RGUIControl*>> reattached;
};

// Puts one view under the root control and gives it a FakeMap to show. Tests fill the map first,
// then call OpenMap; nodes added after that are announced with RequestRebuild and appear after the
// next Frame.
class TreeViewTest : public WidgetTest {
 protected:
  void SetUp() override {
    // Has to come first, because root and receiver, used below, belong to the base fixture.
    WidgetTest::SetUp();
    InstallGuiContent();
    view = new RGUITreeView(true);
    view->SetPosition(100, 50);
    view->SetSize(400, 500);
    root->AddChild(view);
    map = std::make_unique<FakeMap>(receiver);
  }
  void TearDown() override {
    // The view lets go of the map while it still exists: the unique_ptr is destroyed only with the
    // fixture, after TearDown. Some tests have already closed the view by now, so Close must bear
    // being called twice.
    view->Close();
    WidgetTest::TearDown();
  }
  // One frame: layout, the view's tick, the posted messages.
  void Frame() {
    view->Update();
    view->Tick();
    // Delivered last, so that messages queued by the layout or the tick are handled before Frame
    // returns.
    RInput::DeliverQueuedMessages();
  }
  // Runs two frames because messages are delivered at the end of a frame: whatever they change in
  // the first is laid out in the second, before a test reads positions.
  void OpenMap(bool readOnly = false) {
    view->ShowForMap(map.get(), readOnly, 0, receiver, false, false, true, false);
    Frame();
    Frame();
  }
  std::vector<RGUIControl*> ListedNodes() const {
    std::vector<RGUIControl*> listed;
    for (int r = 0; r < view->GetRowCount(); ++r) listed.push_back(view->GetRowNode(r));
    return listed;
  }
  // A point 5 units inside the right edge at mid height, well away from the icon column that
  // IconPoint hits on the left. The rectangle is read at the time of the call, so a point must be
  // taken again once rows have moved.
  RPointF TextPoint(RGUITextWithIcon* item) {
    const RRectF r = item->GetScreenRect(true, false);
    return {r.right - 5, (r.top + r.bottom) / 2};
  }
  RPointF IconPoint(RGUITextWithIcon* item) {
    const RRectF r = item->GetScreenRect(true, false);
    return {r.left + 4, (r.top + r.bottom) / 2};
  }
  // Holds the press for five steps of 200, 1000 clock units in all, with a frame after each so the
  // view can notice the time passing. The button stays down: the caller must Release.
  void LongPress(const RPointF& at) {
    Press(at.x, at.y);
    for (int i = 0; i < 5; ++i) {
      AdvanceClock(200);
      Frame();
    }
  }

  RGUITreeView* view = nullptr;
  std::unique_ptr<FakeMap> map;
};

TEST_F(TreeViewTest, TheOutlineListsEachRootFollowedByItsExpandedBranch) {
  RGUIControl* a = map->Add(nullptr);
  RGUIControl* a0 = map->Add(a);
  RGUIControl* a00 = map->Add(a0);
  RGUIControl* a1 = map->Add(a);
  RGUIControl* a10 = map->Add(a1);
  RGUIControl* b = map->Add(nullptr);
  RGUIControl* b0 = map->Add(b);
  // Set before the map is opened, so the first listing already leaves out a10.
  map->nodes[a1].expanded = false;
  OpenMap();
  EXPECT_EQ(ListedNodes(), (std::vector<RGUIControl*>{a, a0, a00, a1, b, b0}));
  // a10 is named only to show what is hidden; the cast keeps the compiler from warning about an
  // unused variable.
  static_cast<void>(a10);
  // Deeper rows sit further right, each row 35 units below the last.
  RGUITextWithIcon* items[] = {view->GetItemOfNode(a), view->GetItemOfNode(a0),
                               view->GetItemOfNode(a00)};
  for (auto* item : items) ASSERT_NE(item, nullptr);
  EXPECT_LT(items[0]->iRelativeX, items[1]->iRelativeX);
  EXPECT_LT(items[1]->iRelativeX, items[2]->iRelativeX);
  // a and a0 are rows 0 and 1, so the difference between them is exactly one row height.
  EXPECT_FLOAT_EQ(items[1]->iRelativeY - items[0]->iRelativeY, DpiScaleY(35));
  // The collapsed node's arrow shape is shown selected, an expanded one's not.
  EXPECT_TRUE(view->GetItemOfNode(a1)->GetIconShape()->bSelected);
  EXPECT_FALSE(view->GetItemOfNode(a)->GetIconShape()->bSelected);
}

TEST_F(TreeViewTest, ManyChangesInOneFrameCostOneRebuild) {
  RGUIControl* a = map->Add(nullptr);
  map->Add(a);
  OpenMap();
  // Opening the map has already caused rebuilds, so the test compares against this count rather
  // than a fixed number.
  const int before = view->GetRebuildCount();
  for (int i = 0; i < 10; ++i) {
    map->Add(a);
    view->RequestRebuild();
  }
  Frame();
  EXPECT_EQ(view->GetRebuildCount(), before + 1);
  // The two nodes present at opening plus the ten added in the loop.
  EXPECT_EQ(view->GetRowCount(), 12);
  Frame();
  // A frame without a new request must not rebuild: the earlier request was used up.
  EXPECT_EQ(view->GetRebuildCount(), before + 1);
}

TEST_F(TreeViewTest, ALargeOutlineMakesItemsOnlyForTheRowsNearTheView) {
  // 50,000 nodes: 500 roots of 99 sub-nodes each, all expanded.
  for (int r = 0; r < 500; ++r) {
    RGUIControl* top = map->Add(nullptr);
    for (int s = 0; s < 99; ++s) map->Add(top);
  }
  OpenMap();
  ASSERT_EQ(view->GetRowCount(), 50000);
  // A view 500 high shows about 15 rows of 35 at a scale of 1. The limit is far above that, as the
  // count takes in every child of the view, yet far below one item per row.
  EXPECT_LT(view->GetChildCount(), 200);
  // A change and its rebuild keep it so, and reuse the items by node.
  RGUITextWithIcon* first = view->GetItemOfNode(map->tops[0]);
  ASSERT_NE(first, nullptr);
  map->Add(map->tops[0]);
  view->RequestRebuild();
  Frame();
  EXPECT_EQ(view->GetRowCount(), 50001);
  EXPECT_LT(view->GetChildCount(), 200);
  EXPECT_EQ(view->GetItemOfNode(map->tops[0]), first);
  // Scrolled to the end, the last rows get items; the content spans them all.
  view->SetScrollPositionImmediate(0, view->GetContentMax().y);
  Frame();
  // GetRowNode answers for a row whether or not it has an item, which is why the item itself is
  // checked separately.
  RGUIControl* last = view->GetRowNode(view->GetRowCount() - 1);
  ASSERT_NE(view->GetItemOfNode(last), nullptr);
  EXPECT_TRUE(view->GetItemOfNode(last)->bVisible);
  // Looser than the limit before the scroll, leaving room for items made at both ends.
  EXPECT_LT(view->GetChildCount(), 300);
  // At a scale of 1 this is 50001 * 35 = 1,750,035 units; the 1 taken off allows for float
  // rounding.
  EXPECT_GE(view->GetContentMax().y, 50001 * DpiScaleY(35) - 1);
}

TEST_F(TreeViewTest, TheSearchedNodeFarDownIsSelectedAfterTheRebuild) {
  for (int r = 0; r < 2000; ++r) map->Add(nullptr);
  OpenMap();
  RGUIControl* wanted = map->tops[1500];
  // Row 1500 starts about 52,500 units down at a scale of 1, far outside the view, so it has no
  // item until it is revealed.
  EXPECT_EQ(view->GetItemOfNode(wanted), nullptr);
  // Set before the rebuild is requested, so that the same frame makes the item, selects it and
  // scrolls to it.
  view->SetNodeToReveal(wanted);
  view->RequestRebuild();
  Frame();
  RGUITextWithIcon* item = view->GetItemOfNode(wanted);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(view->GetSelectedItem(), item);
  EXPECT_TRUE(item->bHighlighted);
  EXPECT_TRUE(view->IsChildInView(item));
}

TEST_F(TreeViewTest, ItemColoursFollowTheBrightnessRule) {
  struct Case {
    const char* name;
    RColorRGBA node;
    RColorRGBA shown;
  };
  // The cases sit on both sides of each limit of the sum red + green + blue: 127 gives grey, 128
  // to 255 lightens by 0.5, 256 to 384 by 0.3, and from 385 the colour is kept. For instance {0,
  // 128, 128} sums to 256 and is lightened by 0.3, though no single channel is above 128.
  const Case cases[] = {
      {"black is grey", {0, 0, 0, 255}, {170, 170, 170, 255}},
      {"dark below 128 is grey", {127, 0, 0, 255}, {170, 170, 170, 255}},
      {"128 lightened by half", {128, 0, 0, 255}, RColorRGBA(128, 0, 0, 255).Lighten(0.5f)},
      {"255 lightened by half", {0, 0, 255, 255}, RColorRGBA(0, 0, 255, 255).Lighten(0.5f)},
      {"256 lightened by 0.3", {0, 128, 128, 255}, RColorRGBA(0, 128, 128, 255).Lighten(0.3f)},
      {"384 lightened by 0.3", {128, 128, 128, 255}, RColorRGBA(128, 128, 128, 255).Lighten(0.3f)},
      {"385 as it is", {129, 128, 128, 255}, {129, 128, 128, 255}},
      {"white as it is", {255, 255, 255, 255}, {255, 255, 255, 255}},
  };
  std::vector<RGUIControl*> nodes;
  for (const Case& c : cases) {
    RGUIControl* node = map->Add(nullptr);
    // Back and frame get the same colour, so one expected value serves for both checks.
    map->nodes[node].back = c.node;
    map->nodes[node].frame = c.node;
    nodes.push_back(node);
  }
  OpenMap();
  for (size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    RGUIShape* shape = view->GetItemOfNode(nodes[i])->GetIconShape();
    EXPECT_EQ(shape->cBackColor, cases[i].shown);
    EXPECT_EQ(shape->cFrameColor, cases[i].shown);
  }
  // A colour change reaches the item through UpdateItemColor alone.
  map->nodes[nodes[0]].back = {255, 255, 255, 255};
  // No rebuild is requested and no frame run before the check, so the call itself must read the
  // map's new colour.
  view->UpdateItemColor(nodes[0]);
  EXPECT_EQ(view->GetItemOfNode(nodes[0])->GetIconShape()->cBackColor,
            RColorRGBA(255, 255, 255, 255));
}

TEST_F(TreeViewTest, RowLookupMovesToTheNearestRowWithAnItem) {
  for (int r = 0; r < 5; ++r) map->Add(nullptr);
  OpenMap();
  struct Case {
    int row;
    bool upward;
    int index;
    int steps;
  };
  // With five rows, row 9 is clamped to 4 and row -2 to 0. Clamping doesn't count as steps, so
  // every case expects 0.
  const Case cases[] = {
      {0, true, 0, 0}, {3, true, 3, 0}, {4, false, 4, 0}, {9, false, 4, 0}, {-2, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // Starts at -1 so that a call which never writes the count can't pass for one that reports 0.
    int steps = -1;
    EXPECT_EQ(view->FindItemIndexByRow(c.row, c.upward, &steps), c.index);
    EXPECT_EQ(steps, c.steps);
  }
  // Rows far below the view have no item: the search steps up to the
  // last row that has one.
  for (int r = 0; r < 2000; ++r) map->Add(nullptr);
  view->RequestRebuild();
  Frame();
  int lastWithItem = view->GetRowCount() - 1;
  while (lastWithItem > 0 && !view->GetRowItem(lastWithItem)) --lastWithItem;
  // Makes sure row 1500 really lies beyond the rows with items, or the search below would have
  // nothing to step over.
  ASSERT_LT(lastWithItem, 1000);
  int steps = -1;
  EXPECT_EQ(view->FindItemIndexByRow(1500, true, &steps),
            view->GetChildIndex(view->GetRowItem(lastWithItem)));
  // One step for each row passed: if row 30 were the last with an item, the search would report
  // 1470.
  EXPECT_EQ(steps, 1500 - lastWithItem);
  view->Close();
  // A closed view has no rows, so there is nothing to clamp to and the lookup gives -1.
  EXPECT_EQ(view->FindItemIndexByRow(0, true, &steps), -1);
}

TEST_F(TreeViewTest, TheArrowCollapsesAndExpandsAndALeafIsSelected) {
  RGUIControl* a = map->Add(nullptr);
  RGUIControl* a0 = map->Add(a);
  OpenMap();
  RPointF arrow = IconPoint(view->GetItemOfNode(a));
  Press(arrow.x, arrow.y);
  Release(arrow.x, arrow.y);
  Frame();
  EXPECT_FALSE(map->nodes[a].expanded);
  EXPECT_EQ(ListedNodes(), (std::vector<RGUIControl*>{a}));
  // Taken again, as the collapse rebuilt the rows and the item may have moved.
  arrow = IconPoint(view->GetItemOfNode(a));
  Press(arrow.x, arrow.y);
  Release(arrow.x, arrow.y);
  Frame();
  EXPECT_TRUE(map->nodes[a].expanded);
  // An ASSERT, since the next lines dereference the item of a0, which exists only if its row is
  // back.
  ASSERT_EQ(ListedNodes(), (std::vector<RGUIControl*>{a, a0}));
  // The leaf's icon column selects it.
  const RPointF leaf = IconPoint(view->GetItemOfNode(a0));
  Press(leaf.x, leaf.y);
  Release(leaf.x, leaf.y);
  Frame();
  EXPECT_EQ(view->GetSelectedItem(), view->GetItemOfNode(a0));
  const RPointF text = TextPoint(view->GetItemOfNode(a0));
  Press(text.x, text.y);
  Release(text.x, text.y);
  Frame();
  EXPECT_EQ(map->selected, a0);
}

TEST_F(TreeViewTest, ADropOnTheItemsOwnBranchAsksTheMapForNothing) {
  RGUIControl* a = map->Add(nullptr);
  RGUIControl* a0 = map->Add(a);
  RGUIControl* a00 = map->Add(a0);
  RGUIControl* b = map->Add(nullptr);
  OpenMap();
  // Moving a0 under its own sub-node a00 would cut the branch off in a loop, and dropping it on
  // itself changes nothing. FakeMap accepts any request, so the refusal has to come from the view.
  struct Case {
    const char* name;
    RGUIControl* onto;
    bool asked;
  };
  const Case cases[] = {{"own sub-node", a00, false}, {"itself", a0, false}, {"another root", b, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    map->reattached.clear();
    const RPointF from = TextPoint(view->GetItemOfNode(a0));
    LongPress(from);
    ASSERT_TRUE(view->IsDragging());
    const RPointF to = TextPoint(view->GetItemOfNode(c.onto));
    // Goes halfway first, so the drag passes through a point between the two rows before it
    // reaches the target.
    Move(to.x, (from.y + to.y) / 2);
    Move(to.x, to.y);
    Release(to.x, to.y);
    Frame();
    EXPECT_FALSE(view->IsDragging());
    EXPECT_EQ(map->reattached.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(map->reattached[0], std::make_pair(a0, c.onto));
    }
  }
}

TEST_F(TreeViewTest, AReadOnlyOutlineSelectsWithoutButtonsOrDrags) {
  RGUIControl* a = map->Add(nullptr);
  map->Add(a);
  OpenMap(true);
  const RPointF text = TextPoint(view->GetItemOfNode(a));
  Press(text.x, text.y);
  Release(text.x, text.y);
  Frame();
  EXPECT_EQ(view->GetSelectedItem(), view->GetItemOfNode(a));
  EXPECT_EQ(map->selected, a);
  for (int id : {RGUITreeView::kAddButton, RGUITreeView::kEditButton,
                 RGUITreeView::kDeleteButton})
    EXPECT_FALSE(view->GetButton(id)->bVisible) << id;
  // The same gesture starts a drag in an editable outline, as the drop test asserts, so here only
  // the read-only flag can prevent it.
  LongPress(text);
  EXPECT_FALSE(view->IsDragging());
  // Ends the press that LongPress left down.
  Release(text.x, text.y);
}

// ---- Folder tree ----

class FolderTreeTest : public TreeViewTest {
 protected:
  // Builds a small folder tree on disk in a fresh temporary folder, on top of the view set up by
  // the base fixture.
  void SetUp() override {
    TreeViewTest::SetUp();
    base = TestEnv::MakeTempDir("tree");
    for (const char* f : {"A", "A/A1", "A/A1/A11", "A/A2", "B", "B/B1", "C"})
      std::filesystem::create_directories(base + "/" + f);
  }
  // An empty relative path gives the base itself without a trailing slash, so it is the same
  // string the tree was opened with and can be used to look up the root's item.
  std::u16string Path(const std::string& relative) const {
    return RStringUtils::ToUTF16(base + (relative.empty() ? "" : "/" + relative));
  }
  // Reads the text from the row's item, so every row must have one. That holds for the eight rows
  // at most here, but not for a tree much taller than the view.
  std::vector<std::u16string> ShownTexts() const {
    std::vector<std::u16string> texts;
    for (int r = 0; r < view->GetRowCount(); ++r) texts.push_back(view->GetRowItem(r)->GetText());
    return texts;
  }
  std::string base;
};

TEST_F(FolderTreeTest, FoldersOnTheWayToTheOpenUpToFolderStartExpanded) {
  view->ShowFolders(Path(""), u"Maps", Path("A/A1"), true, 0, receiver, false, true, false);
  Frame();
  // A1 itself is expanded too, since A11 shows. B is off the way to A1, so B1 stays hidden.
  EXPECT_EQ(ShownTexts(), (std::vector<std::u16string>{u"Maps", u"A", u"A1", u"A11", u"A2",
                                                        u"B", u"C"}));
  // B has a sub-folder but starts collapsed: its arrow expands it, reusing
  // every item that was there.
  std::map<std::u16string, RGUITextWithIcon*> before;
  for (const char* f : {"", "A", "A/A1", "B", "C"}) before[Path(f)] = view->GetItemOfPath(Path(f));
  const RPointF arrow = IconPoint(view->GetItemOfPath(Path("B")));
  Press(arrow.x, arrow.y);
  Release(arrow.x, arrow.y);
  Frame();
  EXPECT_EQ(ShownTexts(), (std::vector<std::u16string>{u"Maps", u"A", u"A1", u"A11", u"A2",
                                                        u"B", u"B1", u"C"}));
  // C moves from row 6 to row 7 when B1 appears, yet must keep its item: items are matched by
  // path, not by row.
  for (auto& [path, item] : before) EXPECT_EQ(view->GetItemOfPath(path), item);
  EXPECT_EQ(view->GetParentItem(view->GetItemOfPath(Path("B/B1"))),
            view->GetItemOfPath(Path("B")));
}

TEST_F(FolderTreeTest, AMissingRootGivesAnEmptyTree) {
  struct Case {
    const char* name;
    std::u16string rootPath;
  };
  const Case cases[] = {{"missing", Path("Nowhere")}, {"a file", Path("file.txt")}, {"empty", u""}};
  // Written before the loop runs, so the second case names a path that exists but isn't a folder.
  std::ofstream(base + "/file.txt") << "x";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->ShowFolders(c.rootPath, u"Maps", u"", true, 0, receiver, false, true, false);
    Frame();
    EXPECT_EQ(view->GetRowCount(), 0);
    EXPECT_EQ(view->GetFirstVisibleIndex(), -1);
    // Each case starts from a closed view, so an empty result can't be left over from the case
    // before.
    view->Close();
  }
}

}  // namespace
