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
#include <unordered_set>
#include <vector>

#include "foundation/RScratchVector.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

namespace {

using Key = std::vector<int64_t>;

// Ranks of the top-level nodes: twice their canvas position, or for a
// top-level node that is off the canvas while its branch is re-placed, the
// odd value just below the place it had among the rest; all scaled, so
// that removed top-level nodes that share that place keep their own order
// (the scaled odd value plus their former position).
using TopRanks = std::map<const RGUIVevoMapNode*, int64_t>;

class KeyMaker {
 public:
  KeyMaker(RGUIControl* canvas, const std::set<RGUIVevoMapNode*>& tops, const TopRanks& removed,
           int64_t scale)
      : canvas(canvas), tops(tops), removed(removed), scale(scale) {}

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
    return 2 * scale * static_cast<int64_t>(canvas->GetChildIndex(top));
  }

  // False when the control has no place in the tree's order. The search
  // makes a key per probe: key and path keep their buffers between calls.
  bool Make(const RGUIControl* control, Key& key) const {
    key.clear();
    std::vector<int64_t>& path = *scratchPath;
    if (control->ctControlType == RGUIVevoMapNode::kType) {
      auto* node = static_cast<const RGUIVevoMapNode*>(control);
      const RGUIVevoMapNode* top = Path(node, path);
      if (!top) return false;
      // One request for the whole key, not one per doubling.
      key.reserve(2 * path.size() + 6);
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
    if (auto it = origin->crossLinkIndexes->find(self); it != origin->crossLinkIndexes->end()) {
      const RGUIVevoMapNode* top = Path(origin, path);
      if (!top) return false;
      key.reserve(path.size() + 6);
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
    key.reserve(2 * path.size() + 6);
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
  int64_t scale;
  mutable RScratchVector<int64_t, 10> scratchPath;
};

bool OnCanvas(RGUIControl* canvas, const RGUIControl* control) {
  return control && canvas->HasChild(control);
}

}  // namespace

void RGUIVevoMapEditor::RemoveCanvasItems(const std::vector<RGUIControl*>& items) {
  pCanvas->RemoveChildren(items);
}

void RGUIVevoMapEditor::InsertCanvasItems(int index, const std::vector<RGUIControl*>& items) {
  pCanvas->InsertChildren(index, items);
}

void RGUIVevoMapEditor::ApplyWholeCanvasOrder(const std::vector<RGUIControl*>& order) {
  // A map just read is mostly in order already: then nothing moves.
  if (static_cast<int>(order.size()) == pCanvas->GetChildCount()) {
    int i = 0;
    while (i < pCanvas->GetChildCount() && pCanvas->GetChild(i) == order[i]) ++i;
    if (i == pCanvas->GetChildCount()) return;
  }
  // The same children in a new order, each pass one block move.
  pCanvas->RemoveChildren(order);
  pCanvas->InsertChildren(0, order);
}

void RGUIVevoMapEditor::AppendTreeOrder(const std::vector<RGUIVevoMapNode*>& tops,
                                        std::vector<RGUIControl*>& order) {
  auto place = [&order](RGUIControl* control) {
    if (control) order.push_back(control);
  };
  std::vector<RGUIVevoMapNode*> stack;
  // Cross-links: depth first from each top-level node.
  for (RGUIVevoMapNode* top : tops) {
    stack.assign(1, top);
    while (!stack.empty()) {
      RGUIVevoMapNode* node = stack.back();
      stack.pop_back();
      for (const auto& [number, crossLink] : *node->crossLinks) place(crossLink);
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
    stack.assign(1, top);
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
}

std::vector<RGUIControl*> RGUIVevoMapEditor::ComputeCanvasOrder() {
  std::vector<RGUIControl*> order;
  if (!pCanvas) return order;
  IndexTopLevelNodes(false);
  std::vector<RGUIVevoMapNode*> tops;
  for (const auto& [position, node] : topLevelPositions) tops.push_back(node);
  // The canvas's children, each taken out as it is placed: one look-up per
  // control instead of a search of the canvas and an ordered set. A
  // control named twice or not on the canvas is placed where first met or
  // not at all.
  const int count = pCanvas->GetChildCount();
  std::vector<RGUIControl*> children;
  children.reserve(count);
  for (int i = 0; i < count; ++i) children.push_back(pCanvas->GetChild(i));
  std::unordered_set<const RGUIControl*> unplaced(children.begin(), children.end());
  std::vector<RGUIControl*> walked;
  walked.reserve(children.size());
  AppendTreeOrder(tops, walked);
  order.reserve(children.size());
  for (RGUIControl* control : walked) {
    if (unplaced.erase(control) > 0) order.push_back(control);
  }
  // Children outside the tree keep their order after it.
  for (RGUIControl* child : children) {
    if (child && unplaced.count(child)) order.push_back(child);
  }
  return order;
}

bool RGUIVevoMapEditor::IsWholeOrderingDue() const {
  // Many scattered changes (a map being built) cost less ordered whole.
  constexpr size_t kMostChanges = 32;
  return !bCanvasOrderKnown ||
         unorderedBranches.size() + unorderedCrossLinks.size() > kMostChanges;
}

int RGUIVevoMapEditor::NewLinePlace(const RGUIVevoMapNode* parent) const {
  if (IsWholeOrderingDue() || !parent) return -1;
  return pCanvas->GetChildIndex(parent);
}

void RGUIVevoMapEditor::OrderCanvasChildren() { OrderCanvas(false); }

void RGUIVevoMapEditor::OrderCanvas(bool branchGroupsOnly) {
  if (!pCanvas) return;
  const bool whole = !bCanvasOrderKnown || !OrderChangedBranches();
  if (whole) {
    ApplyWholeCanvasOrder(ComputeCanvasOrder());
    bCanvasOrderKnown = true;
  }
  const std::vector<RGUIVevoMapNode*> placed(unorderedBranches.begin(),
                                             unorderedBranches.end());
  unorderedBranches.clear();
  unorderedCrossLinks.clear();
  IndexTopLevelNodes(false);
  if (whole || !branchGroupsOnly)
    RebuildGroupedNodeIndex();
  else
    UpdateGroupedNodeIndex(placed);
}

bool RGUIVevoMapEditor::OrderChangedBranches() {
  if (unorderedBranches.empty() && unorderedCrossLinks.empty()) return true;
  if (IsWholeOrderingDue()) return false;
  // Every buffer here is lent, not made: this runs after every edit, and on
  // a large map's heap each new request can cost more than the work.
  // The outermost changed branches that are on the canvas and in the tree.
  RScratchVector<RGUIVevoMapNode*, 10> rootsBuffer;
  std::vector<RGUIVevoMapNode*>& roots = *rootsBuffer;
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

  // Everything of those branches, as groups that each lie together in the
  // drawing order (the branch's cross-links, the line to it, its own lines,
  // itself, the levels below it), each group already in its own order; and
  // the changed cross-links, one group each. The groups lie one after the
  // other in `taken`, each from its start; an empty group is left out.
  RScratchVector<RGUIControl*, 10> takenBuffer;
  RScratchVector<size_t, 10> startsBuffer;
  std::vector<RGUIControl*>& taken = *takenBuffer;
  std::vector<size_t>& starts = *startsBuffer;
  size_t groupStart = 0;
  auto take = [&](RGUIControl* control) {
    if (OnCanvas(pCanvas, control)) taken.push_back(control);
  };
  auto closeGroup = [&] {
    if (taken.size() > groupStart) starts.push_back(groupStart);
    groupStart = taken.size();
  };
  RScratchVector<RGUIVevoMapNode*, 11> stackBuffer;
  std::vector<RGUIVevoMapNode*>& stack = *stackBuffer;
  for (RGUIVevoMapNode* root : roots) {
    stack.assign(1, root);
    while (!stack.empty()) {
      RGUIVevoMapNode* node = stack.back();
      stack.pop_back();
      for (const auto& [number, crossLink] : *node->crossLinks) take(crossLink);
      for (auto it = node->subNodes.rbegin(); it != node->subNodes.rend(); ++it) {
        if (it->second) stack.push_back(it->second);
      }
    }
    closeGroup();
    if (RGUIVevoMapConnection* line = root->GetParentConnection()) take(line);
    closeGroup();
    for (const auto& [index, line] : root->connections) take(line);
    closeGroup();
    take(root);
    closeGroup();
    stack.assign(1, root);
    while (!stack.empty()) {
      RGUIVevoMapNode* node = stack.back();
      stack.pop_back();
      for (const auto& [index, sub] : node->subNodes) {
        if (!sub) continue;
        for (const auto& [subIndex, line] : sub->connections) take(line);
      }
      for (const auto& [index, sub] : node->subNodes) take(sub);
      for (auto it = node->subNodes.rbegin(); it != node->subNodes.rend(); ++it) {
        if (it->second) stack.push_back(it->second);
      }
    }
    closeGroup();
  }
  for (RGUIVevoMapConnection* crossLink : unorderedCrossLinks) {
    if (!IsControlAlive(crossLink, RGUIVevoMapConnection::kType)) continue;
    take(crossLink);
    closeGroup();
  }
  // A control met twice stays where it was met first; a group left empty
  // goes.
  {
    RScratchVector<std::pair<const RGUIControl*, size_t>, 10> orderBuffer;
    std::vector<std::pair<const RGUIControl*, size_t>>& order = *orderBuffer;
    for (size_t i = 0; i < taken.size(); ++i) order.emplace_back(taken[i], i);
    std::sort(order.begin(), order.end());
    RScratchVector<char, 10> dropBuffer;
    std::vector<char>& drop = *dropBuffer;
    bool any = false;
    for (size_t k = 1; k < order.size(); ++k) {
      if (order[k].first != order[k - 1].first) continue;
      if (!any) drop.assign(taken.size(), 0);
      any = true;
      drop[order[k].second] = 1;
    }
    if (any) {
      size_t out = 0;
      size_t kept = 0;
      for (size_t g = 0; g < starts.size(); ++g) {
        const size_t end = g + 1 < starts.size() ? starts[g + 1] : taken.size();
        const size_t begin = out;
        for (size_t i = starts[g]; i < end; ++i) {
          if (!drop[i]) taken[out++] = taken[i];
        }
        if (out > begin) starts[kept++] = begin;
      }
      taken.resize(out);
      starts.resize(kept);
    }
  }
  if (starts.empty()) return true;
  auto groupEnd = [&](size_t g) { return g + 1 < starts.size() ? starts[g + 1] : taken.size(); };

  // Top-level nodes among them keep the rank their present place gives.
  RScratchVector<int, 10> removedBuffer;
  std::vector<int>& removedPositions = *removedBuffer;
  for (RGUIControl* control : taken) removedPositions.push_back(pCanvas->GetChildIndex(control));
  std::sort(removedPositions.begin(), removedPositions.end());
  TopRanks removedTops;
  const int64_t scale = static_cast<int64_t>(pCanvas->GetChildCount()) + 1;
  for (RGUIVevoMapNode* root : roots) {
    if (root->pParentNode) continue;
    const int position = pCanvas->GetChildIndex(root);
    const int64_t before =
        std::lower_bound(removedPositions.begin(), removedPositions.end(), position) -
        removedPositions.begin();
    removedTops[root] = (2 * (position - before) - 1) * scale + position;
  }

  // Ranks of the rest are their places once the groups are out.
  RemoveCanvasItems(taken);
  const KeyMaker keys(pCanvas, topLevelNodes, removedTops, scale);
  std::vector<std::pair<Key, size_t>> firsts;
  firsts.reserve(starts.size());
  for (size_t g = 0; g < starts.size(); ++g) {
    Key key;
    if (!keys.Make(taken[starts[g]], key)) {
      InsertCanvasItems(pCanvas->GetChildCount(), taken);
      return false;
    }
    firsts.emplace_back(std::move(key), g);
  }
  std::sort(firsts.begin(), firsts.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  // Where each group goes among the rest: before the first child whose key
  // is greater. Children outside the tree stay after it.
  const int count = pCanvas->GetChildCount();
  RScratchVector<int64_t, 11> childKeyBuffer;
  Key& childKey = *childKeyBuffer;
  auto childKeyLess = [&](int position, const Key& key) {
    if (!keys.Make(pCanvas->GetChild(position), childKey)) return false;
    return childKey < key;
  };
  RScratchVector<int, 11> placesBuffer;
  std::vector<int>& places = *placesBuffer;
  places.resize(firsts.size());
  int low = 0;
  for (size_t i = 0; i < firsts.size(); ++i) {
    int lo = low, hi = count;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (childKeyLess(mid, firsts[i].first))
        lo = mid + 1;
      else
        hi = mid;
    }
    places[i] = lo;
    low = lo;
  }
  // Groups that share a place go in together, the last place first so that
  // the earlier places stay valid.
  RScratchVector<RGUIControl*, 11> runBuffer;
  std::vector<RGUIControl*>& run = *runBuffer;
  size_t end = firsts.size();
  while (end > 0) {
    size_t begin = end - 1;
    while (begin > 0 && places[begin - 1] == places[end - 1]) --begin;
    run.clear();
    for (size_t i = begin; i < end; ++i) {
      const size_t g = firsts[i].second;
      run.insert(run.end(), taken.begin() + static_cast<std::ptrdiff_t>(starts[g]),
                 taken.begin() + static_cast<std::ptrdiff_t>(groupEnd(g)));
    }
    InsertCanvasItems(places[end - 1], run);
    end = begin;
  }
  return true;
}
