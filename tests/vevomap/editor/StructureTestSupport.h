#pragma once
// Shared pieces of the structural edit and reattach tests: a command-test
// editor with its history on, small trees made by hand, the tree checker
// (every invariant of the node tree, the node count included), the action
// bars still open, and the undo-redo round trip compared on the map's XML.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIActionBar.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "CommandTestSupport.h"

// Every tree invariant of the editor's map; empty when all hold.
inline std::string CheckTree(RGUIVevoMapEditor* editor) {
  RGUIPanel* canvas = editor->GetCanvas();
  std::string faults;
  auto fault = [&](const std::string& text) { faults += text + "\n"; };
  std::set<const RGUIControl*> reached;
  std::vector<RGUIVevoMapNode*> stack(editor->GetTopLevelNodes().begin(),
                                      editor->GetTopLevelNodes().end());
  for (RGUIVevoMapNode* top : editor->GetTopLevelNodes()) {
    if (top->GetParentNode()) fault("a top-level node has a parent");
  }
  while (!stack.empty()) {
    RGUIVevoMapNode* node = stack.back();
    stack.pop_back();
    if (!reached.insert(node).second) fault("a node is reached twice");
    if (!canvas->HasChild(node)) fault("a node of the tree is off the canvas");
    int expected = 0;
    for (const auto& [index, sub] : node->subNodes) {
      if (index != expected++) fault("sub-node keys are not 0..n-1");
      if (!sub || node->subNodeIndexes.at(sub) != index) fault("sub-node maps differ");
      if (sub && sub->GetParentNode() != node) fault("a sub-node names another parent");
      const auto line = node->connections.find(index);
      if (line == node->connections.end() || !line->second) {
        fault("a sub-node has no line");
        continue;
      }
      if (line->second->origin != node || line->second->target != sub)
        fault("a line has the wrong ends");
      if (node->connectionIndexes.at(line->second) != index) fault("line maps differ");
      if (!canvas->HasChild(line->second)) fault("a line is off the canvas");
      reached.insert(line->second);
      stack.push_back(sub);
    }
    if (node->connections.size() != node->subNodes.size()) fault("lines and sub-nodes differ");
    int number = 0;
    for (const auto& [k, link] : node->crossLinks) {
      if (k != number++) fault("cross-link numbers are not 0..m-1");
      if (node->crossLinkIndexes.at(link) != k) fault("cross-link maps differ");
      if (!link->target || !link->target->incomingCrossLinks.count(link))
        fault("a cross-link is missing in its target's set");
      if (!canvas->HasChild(link)) fault("a cross-link is off the canvas");
      reached.insert(link);
    }
    for (RGUIVevoMapConnection* link : node->incomingCrossLinks) {
      if (!link->origin || !link->origin->crossLinkIndexes.count(link))
        fault("an incoming cross-link is missing at its origin");
    }
  }
  int nodesOnCanvas = 0;
  for (int i = 0; i < canvas->GetChildCount(); ++i) {
    const RGUIControl* child = canvas->GetChild(i);
    if (child->ctControlType == RGUIVevoMapNode::kType) ++nodesOnCanvas;
    const bool mapItem = child->ctControlType == RGUIVevoMapNode::kType ||
                         child->ctControlType == RGUIVevoMapConnection::kType;
    if (mapItem && !reached.count(child))
      fault("a canvas child of type " + std::to_string(child->ctControlType) +
            " is outside the tree");
  }
  if (nodesOnCanvas != static_cast<int>(editor->uNodeCount))
    fault("node count " + std::to_string(editor->uNodeCount) + " but " +
          std::to_string(nodesOnCanvas) + " nodes on the canvas");
  return faults;
}

// Where two maps' XML differ: for each differing line (at most four), the
// element's first attributes and the attributes that differ; empty when
// they are equal (keeps the failures readable).
inline std::string FirstDifference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
      const size_t end = text.find('\n', start);
      out.push_back(text.substr(start, end == std::string::npos ? end : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return out;
  };
  auto words = [](const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < line.size()) {
      size_t end = line.find(' ', start);
      if (end == std::string::npos) end = line.size();
      out.push_back(line.substr(start, end - start));
      start = end + 1;
    }
    return out;
  };
  const std::vector<std::string> la = lines(a);
  const std::vector<std::string> lb = lines(b);
  std::string report;
  int shown = 0;
  for (size_t i = 0; i < std::min(la.size(), lb.size()) && shown < 12; ++i) {
    if (la[i] == lb[i]) continue;
    ++shown;
    const std::vector<std::string> wa = words(la[i]);
    const std::vector<std::string> wb = words(lb[i]);
    report += "line " + std::to_string(i) + " " + wa[0] + ":";
    for (size_t k = 0; k < std::max(wa.size(), wb.size()); ++k) {
      const std::string x = k < wa.size() ? wa[k] : "";
      const std::string y = k < wb.size() ? wb[k] : "";
      if (x != y) report += " " + x.substr(0, 60) + " / " + y.substr(0, 60) + ";";
    }
    report += "\n";
  }
  if (la.size() != lb.size())
    report += "line counts " + std::to_string(la.size()) + " and " + std::to_string(lb.size());
  return report;
}

// The map's XML without the lines' own rectangles: a line places itself
// from its two nodes whenever it is updated (by steps while it is drawn),
// so its rectangle is no state of the map.
inline std::string WithoutLineRects(const std::string& xml) {
  std::string out;
  size_t start = 0;
  while (start < xml.size()) {
    size_t end = xml.find('\n', start);
    if (end == std::string::npos) end = xml.size();
    std::string line = xml.substr(start, end - start);
    if (line.rfind("<VevoMapConnection ", 0) == 0) {
      for (const char* name : {" iHeight=\"", " iWidth=\"", " iRelativeX=\"", " iRelativeY=\""}) {
        const size_t at = line.find(name);
        if (at == std::string::npos) continue;
        const size_t close = line.find('"', at + std::string(name).size());
        line.erase(at, close + 1 - at);
      }
    }
    out += line + "\n";
    start = end + 1;
  }
  return out;
}

// The map as trees, without the writer's identities and canvas order: the
// undo of a deletion puts a branch back on the canvas where the ordering
// puts it, which renumbers the nodes the writer meets after it. Each tree
// is its nodes depth first in index order, each node's element with the
// element of the line from its parent and the number of its cross-links;
// the trees sorted.
inline std::string MapTrees(RGUIVevoMapEditor* editor) {
  auto text = [](RGUIControl* control) {
    std::unique_ptr<RXMLTag> tag(control->SaveXml());
    return tag ? RStringUtils::ToUTF8(tag->ToString(true, false)) : std::string();
  };
  std::vector<std::string> trees;
  for (RGUIVevoMapNode* top : editor->GetTopLevelNodes()) {
    std::string tree;
    std::vector<std::pair<RGUIVevoMapNode*, int>> stack{{top, 0}};
    while (!stack.empty()) {
      auto [node, depth] = stack.back();
      stack.pop_back();
      tree += "depth " + std::to_string(depth) + " cross-links " +
              std::to_string(node->crossLinks.size()) + "\n" + text(node) + "\n";
      if (RGUIVevoMapConnection* line = node->GetParentConnection()) tree += text(line) + "\n";
      for (auto it = node->subNodes.rbegin(); it != node->subNodes.rend(); ++it)
        stack.push_back({it->second, depth + 1});
    }
    trees.push_back(WithoutLineRects(tree));
  }
  std::sort(trees.begin(), trees.end());
  std::string all;
  for (const std::string& tree : trees) all += tree + "----\n";
  return all;
}

class StructureTest : public EditorCommandTest {
 public:
  // The map as the writer makes it, or as trees (see MapTrees).
  // Selection marks are left out: an undone step may select what it put
  // back.
  std::string Map() {
    std::string xml = byTrees ? MapTrees(editor) : WithoutLineRects(MapXml());
    for (const std::string mark : {" bNodeChildSelected=\"1\"", " bNodeSelected=\"1\""}) {
      for (size_t at = xml.find(mark); at != std::string::npos; at = xml.find(mark))
        xml.erase(at, mark.size());
    }
    return xml;
  }
  bool byTrees = false;
  void SetUp() override {
    EditorCommandTest::SetUp();
    editor->Enable();
  }
  void TearDown() override {
    CloseAllActionBars();
    editor->Clear();
    EditorCommandTest::TearDown();
  }
  // A root at (x, y) with its sub-nodes' count, of the layout type and
  // direction, laid out.
  RGUIVevoMapNode* Tree(float x, float y, int subNodes, int type, int direction) {
    RGUIVevoMapNode* root = Node(x, y, 120, 60);
    root->SetTitleText(u"Root " + std::u16string(1, char16_t(u'A' + trees++)), nullptr);
    root->eSubNodeLayout = type;
    root->eSubNodeLayoutDirection = direction;
    for (int i = 0; i < subNodes; ++i) {
      RGUIVevoMapNode* sub = Node(x + 200, y + 80 * i, 100, 50, root);
      sub->SetTitleText(u"Sub-node " + std::u16string(1, char16_t(u'1' + i)), nullptr);
      sub->eSubNodeLayout = type;
      sub->eSubNodeLayoutDirection = direction;
    }
    // As new nodes get it: the theme's frame by depth.
    RVevoMapNodeAppearance::ApplyThemeFrameThickness(root, 0);
    RelayoutFromTop(root);
    Settle();
    return root;
  }
  // A titled node (a title keeps its size from frame to frame).
  RGUIVevoMapNode* Titled(const std::u16string& title, RGUIVevoMapNode* parent) {
    RGUIVevoMapNode* node = Node(0, 0, 80, 40, parent);
    node->SetTitleText(title, nullptr);
    RVevoMapNodeAppearance::ApplyThemeFrameThickness(node, node->GetDepth());
    return node;
  }
  int trees = 0;
  // Frames until the animations ended.
  // Everything laid out as drawn frames leave it: every node's content,
  // every tree from its top, the animations run out, and every line
  // placed (lines take their places when they are updated).
  void Settle() {
    for (int i = 0; i < canvas->GetChildCount(); ++i) {
      RGUIControl* child = canvas->GetChild(i);
      if (child->ctControlType == RGUIVevoMapNode::kType)
        static_cast<RGUIVevoMapNode*>(child)->LayoutContent(true, false);
    }
    for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder()) RelayoutFromTop(top);
    Frames(90);
    for (int i = 0; i < canvas->GetChildCount(); ++i) {
      canvas->GetChild(i)->InvalidateAll(false);
      canvas->GetChild(i)->Update();
    }
  }
  // The bars not yet asked to hide, newest last.
  static std::vector<RGUIActionBar*> OpenBars() {
    std::vector<RGUIActionBar*> bars;
    ProcessTopLayerQueue();
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (!IsControlAlive(c, 33)) continue;
      auto* bar = static_cast<RGUIActionBar*>(c);
      if (bar->bShown && !bar->bHideRequested) bars.push_back(bar);
    }
    return bars;
  }
  static std::u16string BarText(const RGUIActionBar* bar) {
    return std::u16string(bar->pMessage->GetText());
  }
  // The map after the edit, after its undo (equal to before) and after the
  // redo (equal to the edit's).
  template <typename Edit>
  void ExpectUndoRedo(Edit edit) {
    Settle();
    const std::string before = Map();
    const int steps = editor->GetCurrentIndex();
    edit();
    Settle();
    const std::string after = Map();
    EXPECT_NE(after, before);
    EXPECT_EQ(CheckTree(editor), "");
    ASSERT_GT(editor->GetCurrentIndex(), steps);
    EXPECT_TRUE(editor->Undo());
    Settle();
    EXPECT_EQ(FirstDifference(Map(), before), "");
    EXPECT_EQ(CheckTree(editor), "");
    EXPECT_EQ(editor->GetCurrentIndex(), steps);
    EXPECT_TRUE(editor->Redo());
    Settle();
    EXPECT_EQ(FirstDifference(Map(), after), "");
    EXPECT_EQ(CheckTree(editor), "");
  }
};
