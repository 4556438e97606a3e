// A map opened at launch updates each node's title box once, where its
// node's content layout leaves it: the title's text is measured first, the
// node's content is laid out by that size, and then the box is updated in
// its place. Nodes of every shape inset, with titles of one line and of
// several, must end with each box where a content layout puts it, at the
// size its text gives, its text box filling it, its last update taken
// where it stands. The program is started for real with the map on its
// command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "LaunchedMap.h"
#include "app/RApp.h"
#include "bench/BenchMaps.h"
#include "foundation/RFramePhases.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIPanel.h"
#include "support/TestEnv.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"

namespace {

using launched_map::Moving;
using launched_map::Tick;

// The nodes' shapes and titles, taken in turn by the map's nodes: shapes of
// each inset (their content rectangle follows the node's size, which
// follows the title's), titles of one line and of several.
struct NodeCase {
  const char* name;
  int shape;
  const char16_t* title;
};
constexpr const char16_t* kLong =
    u"A title long enough to be broken over several lines of its box, so that the box "
    u"grows in height as well as in width when its text is laid out";
const NodeCase kNodeCases[] = {
    {"RectangleOneLine", 0, u"Short"},
    {"RectangleLines", 0, kLong},
    {"SquareInsetOneLine", 5, u"Square inset"},
    {"SquareInsetLines", 5, kLong},
    {"RoundedInset", 6, u"Rounded inset of one line"},
    {"DeepInset", 13, kLong},
    {"HalfInset", 15, u"Half inset"},
    {"HalfInsetLines", 15, kLong},
    {"WideInset", 22, u"Wide inset"},
    {"OtherInset", 33, kLong},
};
constexpr int kCaseCount = sizeof(kNodeCases) / sizeof(kNodeCases[0]);
constexpr int kNodes = 4 * kCaseCount;

// The built nodes given the cases' shapes and titles.
void ShapeNodes(BenchMaps::Map& map) {
  for (size_t i = 0; i < map.nodes.size(); ++i) {
    const NodeCase& c = kNodeCases[i % kCaseCount];
    map.nodes[i]->nsNodeShape = c.shape;
    map.nodes[i]->SetTitleText(c.title, nullptr);
  }
}

// Whether the map stands as it ends: nothing laid out, moved or zoomed.
bool Still(RGUIVevoMapEditor* editor) {
  if (editor->bRelayoutRequested || editor->bSettlingLoadedMap) return false;
  RGUIPanel* canvas = editor->GetCanvas();
  if (canvas->bZoomToFitRequest || canvas->IsZoomAnimating()) return false;
  bool still = true;
  launched_map::ForEachNode(editor, [&](RGUIVevoMapNode* node) {
    if (node->bNeedsLayout || node->bContentLayoutPending || Moving(node)) still = false;
    for (int i = 0; i < node->GetChildCount(); ++i) {
      RGUIControl* item = node->GetChild(i);
      if (item->bNeedsLayout || Moving(item)) still = false;
    }
  });
  return still;
}

std::vector<RGUIVevoMapNodeChild*> ItemsOf(RGUIVevoMapNode* node) {
  std::vector<RGUIVevoMapNodeChild*> items;
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIControl* child = node->GetChild(i);
    if (child->ctControlType == RGUIVevoMapNodeChild::kType)
      items.push_back(static_cast<RGUIVevoMapNodeChild*>(child));
  }
  return items;
}

std::string Describe(const RRectF& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

TEST(OpenMapTitles, EachTitleBoxIsUpdatedOnceWhereItsNodesContentLayoutLeavesIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
  const std::string map =
      launched_map::WriteMap("Titles", kNodes, launched_map::Placement::kLaidOut, &ShapeNodes);
  ASSERT_FALSE(map.empty());
  ASSERT_TRUE(launched_map::Launch(map));
  auto* app = static_cast<VevoMapApp*>(RApp::Get());

  RFramePhases::Enable(true);
  RFramePhases::Clear();
  int itemUpdates = 0;
  RGUIVevoMapEditor* editor = nullptr;
  bool still = false;
  const launched_map::TickBound bound(5000);
  for (int i = 0; bound.Holds(i) && !still; ++i) {
    Tick();
    itemUpdates += RFramePhases::Get(RFramePhases::kNodeItem).count;
    RFramePhases::Clear();
    if (!editor) {
      VevoMapView* view = app->IsLoadingAssets() ? nullptr : app->GetView();
      editor = view ? view->editor : nullptr;
    }
    if (!editor || editor->IsLoading() || editor->GetTopLevelNodesInOrder().empty()) continue;
    still = Still(editor);
  }
  RFramePhases::Enable(false);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(still) << "the map never stood still";

  int nodes = 0;
  int items = 0;
  launched_map::ForEachNode(editor, [&](RGUIVevoMapNode* node) {
    ++nodes;
    items += static_cast<int>(ItemsOf(node).size());
  });
  ASSERT_EQ(nodes, kNodes);
  EXPECT_EQ(items, kNodes) << "one title box a node";
  EXPECT_EQ(itemUpdates, items) << "title box updates while the map opened";

  // Each box as its node's content layout leaves it, with the case it
  // belongs to named (a node's case follows its place in the tree, so the
  // shapes are read back rather than matched by order).
  launched_map::ForEachNode(editor, [&](RGUIVevoMapNode* node) {
    for (RGUIVevoMapNodeChild* item : ItemsOf(node)) {
      RGUIControl* box = item->GetContent();
      ASSERT_NE(box, nullptr);
      const std::string where = "shape " + std::to_string(node->nsNodeShape) + ", item " +
                                Describe(item->GetRect());
      // Its last update was taken where it stands.
      EXPECT_EQ(Describe(item->rLastRect), Describe(item->GetRect())) << where;
      // Its text box fills it and has the size its text gives.
      EXPECT_EQ(box->iRelativeX, 0.0f) << where;
      EXPECT_EQ(box->iRelativeY, 0.0f) << where;
      EXPECT_EQ(box->iWidth, item->iWidth) << where;
      EXPECT_EQ(box->iHeight, item->iHeight) << where;
    }
    // A content layout now moves and sizes nothing.
    std::vector<std::string> before;
    for (RGUIVevoMapNodeChild* item : ItemsOf(node)) before.push_back(Describe(item->GetRect()));
    const std::string nodeBefore = Describe(node->GetRect());
    RVevoMapNodeGeometry::LayoutContent(node, false, false);
    std::vector<std::string> after;
    for (RGUIVevoMapNodeChild* item : ItemsOf(node)) after.push_back(Describe(item->GetRect()));
    EXPECT_EQ(after, before) << "shape " << node->nsNodeShape;
    EXPECT_EQ(Describe(node->GetRect()), nodeBefore) << "shape " << node->nsNodeShape;
  });
  // Every shape of the table is in the map.
  for (const NodeCase& c : kNodeCases) {
    bool found = false;
    launched_map::ForEachNode(editor, [&](RGUIVevoMapNode* node) {
      found = found || node->nsNodeShape == c.shape;
    });
    EXPECT_TRUE(found) << c.name;
  }
}

}  // namespace
