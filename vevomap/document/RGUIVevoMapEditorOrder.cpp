// The canvas order of a map: cross-links first, then for each top-level
// node (in canvas order) its own lines, the top-level nodes, then level by
// level below each top-level node the lines of a node's sub-nodes, the
// sub-nodes, and the same for each sub-node. So every line lies below the
// two nodes it joins.
//
// Ordering the whole canvas is linear; after an edit only the branches and
// cross-links placed since the last ordering move: they leave the canvas in
// one pass, and each goes back where a key (its path of indexes, shaped by
// the order above) sorts it among the rest, which is already in order.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

namespace {

using Key = std::vector<int64_t>;

// Ranks of the top-level nodes: twice their canvas position, or for a
// top-level node that is off the canvas while its branch is re-placed, the
// odd value just below the place it had among the rest.
using TopRanks = std::map<const RGUIVevoMapNode*, int64_t>;

class KeyMaker {
 public:
  KeyMaker(RGUIControl* canvas, const std::set<RGUIVevoMapNode*>& tops, const TopRanks& removed)
      : canvas(canvas), tops(tops), removed(removed) {}

  // Fills path with the indexes from the top-level node down to node and
  // returns the top-level node; null when node is not in the tree.
  const RGUIVevoMapNode* Path(const RGUIVevoMapNode* node, std::vector<int64_t>& path) const {
    path.clear();
    const RGUIVevoMapNode* n = node;
    while (n->pParentNode) {
      const int index = n->GetIndexInParent();
      if (index < 0) return nullptr;
      path.push_back(index);
      n = n->pParentNode;
      if (path.size() > (1u << 24)) return nullptr;
    }
    if (!tops.count(const_cast<RGUIVevoMapNode*>(n))) return nullptr;
    std::reverse(path.begin(), path.end());
    return n;
  }

  int64_t Rank(const RGUIVevoMapNode* top) const {
    if (auto it = removed.find(top); it != removed.end()) return it->second;
    return 2 * static_cast<int64_t>(canvas->GetChildIndex(top));
  }

  // False when the control has no place in the tree's order.
  bool Make(const RGUIControl* control, Key& key) const {
    key.clear();
    std::vector<int64_t> path;
    if (control->ctControlType == RGUIVevoMapNode::kType) {
      auto* node = static_cast<const RGUIVevoMapNode*>(control);
      const RGUIVevoMapNode* top = Path(node, path);
      if (!top) return false;
      if (path.empty()) {
        key = {2, Rank(top)};
        return true;
      }
      key = {3, Rank(top)};
      for (size_t i = 0; i + 1 < path.size(); ++i) {
        key.push_back(2);
        key.push_back(path[i]);
      }
      key.push_back(1);
      key.push_back(path.back());
      return true;
    }
    if (control->ctControlType != RGUIVevoMapConnection::kType) return false;
    auto* line = static_cast<const RGUIVevoMapConnection*>(control);
    RGUIVevoMapNode* origin = line->origin;
    if (!origin) return false;
    auto* self = const_cast<RGUIVevoMapConnection*>(line);
    if (auto it = origin->crossLinkIndexes.find(self); it != origin->crossLinkIndexes.end()) {
      const RGUIVevoMapNode* top = Path(origin, path);
      if (!top) return false;
      key = {0, Rank(top)};
      key.insert(key.end(), path.begin(), path.end());
      key.push_back(-1);
      key.push_back(it->second);
      return true;
    }
    const auto it = origin->connectionIndexes.find(self);
    if (it == origin->connectionIndexes.end()) return false;
    const RGUIVevoMapNode* top = Path(origin, path);
    if (!top) return false;
    if (path.empty()) {
      key = {1, Rank(top), it->second};
      return true;
    }
    key = {3, Rank(top)};
    for (size_t i = 0; i + 1 < path.size(); ++i) {
      key.push_back(2);
      key.push_back(path[i]);
    }
    key.push_back(0);
    key.push_back(path.back());
    key.push_back(it->second);
    return true;
  }

 private:
  RGUIControl* canvas;
  const std::set<RGUIVevoMapNode*>& tops;
  const TopRanks& removed;
};

bool OnCanvas(RGUIControl* canvas, const RGUIControl* control) {
  return control && canvas->HasChild(control);
}

}  // namespace

void RGUIVevoMapEditor::RemoveCanvasItems(const std::vector<RGUIControl*>& items) {
  for (RGUIControl* item : items) {
    if (item && pCanvas->HasChild(item)) pCanvas->RemoveChild(item);
  }
}

void RGUIVevoMapEditor::InsertCanvasItems(int index, const std::vector<RGUIControl*>& items) {
  for (RGUIControl* item : items) pCanvas->AddChild(item, index++);
}

void RGUIVevoMapEditor::ApplyWholeCanvasOrder(const std::vector<RGUIControl*>& order) {
  // Only the order changes: the same children, renumbered.
  pCanvas->childrenByIndex.clear();
  pCanvas->indexOfChild.clear();
  for (size_t i = 0; i < order.size(); ++i) {
    pCanvas->childrenByIndex[static_cast<int>(i)] = order[i];
    pCanvas->indexOfChild[order[i]] = static_cast<int>(i);
  }
  pCanvas->Invalidate();
}

std::vector<RGUIControl*> RGUIVevoMapEditor::ComputeCanvasOrder() {
  std::vector<RGUIControl*> order;
  if (!pCanvas) return order;
  IndexTopLevelNodes(false);
  std::vector<RGUIVevoMapNode*> tops;
  for (const auto& [position, node] : topLevelPositions) tops.push_back(node);
  std::set<const RGUIControl*> placed;
  auto place = [&](RGUIControl* control) {
    if (OnCanvas(pCanvas, control) && placed.insert(control).second) order.push_back(control);
  };
  // Cross-links: depth first from each top-level node.
  for (RGUIVevoMapNode* top : tops) {
    std::vector<RGUIVevoMapNode*> stack{top};
    while (!stack.empty()) {
      RGUIVevoMapNode* node = stack.back();
      stack.pop_back();
      for (const auto& [number, crossLink] : node->crossLinks) place(crossLink);
      for (auto it = node->subNodes.rbegin(); it != node->subNodes.rend(); ++it) {
        if (it->second) stack.push_back(it->second);
      }
    }
  }
  for (RGUIVevoMapNode* top : tops) {
    for (const auto& [index, line] : top->connections) place(line);
  }
  for (RGUIVevoMapNode* top : tops) place(top);
  for (RGUIVevoMapNode* top : tops) {
    std::vector<RGUIVevoMapNode*> stack{top};
    while (!stack.empty()) {
      RGUIVevoMapNode* node = stack.back();
      stack.pop_back();
      for (const auto& [index, sub] : node->subNodes) {
        if (!sub) continue;
        for (const auto& [subIndex, line] : sub->connections) place(line);
      }
      for (const auto& [index, sub] : node->subNodes) place(sub);
      for (auto it = node->subNodes.rbegin(); it != node->subNodes.rend(); ++it) {
        if (it->second) stack.push_back(it->second);
      }
    }
  }
  // Children outside the tree keep their order after it.
  const int count = pCanvas->GetChildCount();
  for (int i = 0; i < count; ++i) {
    RGUIControl* child = pCanvas->GetChild(i);
    if (child && !placed.count(child)) order.push_back(child);
  }
  return order;
}

void RGUIVevoMapEditor::OrderCanvasChildren() {
  if (!pCanvas) return;
  if (!bCanvasOrderKnown || !OrderChangedBranches()) {
    ApplyWholeCanvasOrder(ComputeCanvasOrder());
    bCanvasOrderKnown = true;
  }
  unorderedBranches.clear();
  unorderedCrossLinks.clear();
  IndexTopLevelNodes(false);
  RebuildGroupedNodeIndex();
}

bool RGUIVevoMapEditor::OrderChangedBranches() {
  if (unorderedBranches.empty() && unorderedCrossLinks.empty()) return true;
  // The outermost changed branches that are on the canvas and in the tree.
  std::vector<RGUIVevoMapNode*> roots;
  for (RGUIVevoMapNode* node : unorderedBranches) {
    if (!IsControlAlive(node, RGUIVevoMapNode::kType) || !pCanvas->HasChild(node)) continue;
    bool inner = false;
    int steps = 0;
    const RGUIVevoMapNode* up = node->pParentNode;
    for (; up; up = up->pParentNode) {
      if (unorderedBranches.count(const_cast<RGUIVevoMapNode*>(up))) inner = true;
      if (++steps > (1 << 24)) return false;
      if (!up->pParentNode && !topLevelNodes.count(const_cast<RGUIVevoMapNode*>(up)))
        return false;
    }
    if (!node->pParentNode && !topLevelNodes.count(node)) return false;
    if (!inner) roots.push_back(node);
  }

  // Everything of those branches, and the changed cross-links.
  std::vector<RGUIControl*> moving;
  std::set<const RGUIControl*> seen;
  auto take = [&](RGUIControl* control) {
    if (OnCanvas(pCanvas, control) && seen.insert(control).second) moving.push_back(control);
  };
  for (RGUIVevoMapNode* root : roots) {
    if (RGUIVevoMapConnection* line = root->GetParentConnection()) take(line);
    std::vector<RGUIVevoMapNode*> stack{root};
    while (!stack.empty()) {
      RGUIVevoMapNode* node = stack.back();
      stack.pop_back();
      take(node);
      for (const auto& [index, line] : node->connections) take(line);
      for (const auto& [number, crossLink] : node->crossLinks) take(crossLink);
      for (const auto& [index, sub] : node->subNodes) {
        if (sub) stack.push_back(sub);
      }
    }
  }
  for (RGUIVevoMapConnection* crossLink : unorderedCrossLinks) {
    if (IsControlAlive(crossLink, RGUIVevoMapConnection::kType)) take(crossLink);
  }
  if (moving.empty()) return true;

  // Top-level nodes among them keep the rank their present place gives.
  std::vector<int> removedPositions;
  removedPositions.reserve(moving.size());
  for (RGUIControl* control : moving) removedPositions.push_back(pCanvas->GetChildIndex(control));
  std::sort(removedPositions.begin(), removedPositions.end());
  TopRanks removedTops;
  for (RGUIVevoMapNode* root : roots) {
    if (root->pParentNode) continue;
    const int position = pCanvas->GetChildIndex(root);
    const int64_t before =
        std::lower_bound(removedPositions.begin(), removedPositions.end(), position) -
        removedPositions.begin();
    removedTops[root] = 2 * (position - before) - 1;
  }

  RemoveCanvasItems(moving);

  const KeyMaker keys(pCanvas, topLevelNodes, removedTops);
  std::vector<std::pair<Key, RGUIControl*>> sorted;
  sorted.reserve(moving.size());
  for (RGUIControl* control : moving) {
    Key key;
    if (!keys.Make(control, key)) {
      // Not in the tree after all: put it back and order everything.
      InsertCanvasItems(pCanvas->GetChildCount(), {control});
      for (auto& [k, c] : sorted) InsertCanvasItems(pCanvas->GetChildCount(), {c});
      return false;
    }
    sorted.emplace_back(std::move(key), control);
  }
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  // Where each goes among the rest: the first child whose key is greater.
  // Children outside the tree stay after it.
  const int count = pCanvas->GetChildCount();
  auto childKeyLess = [&](int position, const Key& key) {
    Key childKey;
    if (!keys.Make(pCanvas->GetChild(position), childKey)) return false;
    return childKey < key;
  };
  std::vector<int> places(sorted.size());
  int low = 0;
  for (size_t i = 0; i < sorted.size(); ++i) {
    int lo = low, hi = count;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (childKeyLess(mid, sorted[i].first))
        lo = mid + 1;
      else
        hi = mid;
    }
    places[i] = lo;
    low = lo;
  }
  // Runs that share a place go in together, the last place first so that
  // the earlier places stay valid.
  size_t end = sorted.size();
  while (end > 0) {
    size_t begin = end - 1;
    while (begin > 0 && places[begin - 1] == places[end - 1]) --begin;
    std::vector<RGUIControl*> run;
    run.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) run.push_back(sorted[i].second);
    InsertCanvasItems(places[end - 1], run);
    end = begin;
  }
  return true;
}
