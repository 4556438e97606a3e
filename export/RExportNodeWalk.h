#pragma once
// RExportNodeWalk: how the outline writers go through a map: a node, then
// its sub-nodes by index 0 to count - 1 (an index without a node is
// skipped), each before the next sibling; and a node's content controls in
// child order. A loop over a stack of its own, so that a chain of any depth
// costs heap, not call stack. Main thread (the map must not change during
// a walk). The walk is a template here: the visitors are the writers'
// lambdas.
//
// A large map does not fit the caches, and what a writer reads of a node
// (its content items, its title's text) lies several pointers deep: each
// a wait when followed one node at a time. A writer that walks nodes of
// a known order (Gather) asks for a run of them ahead (Prefetch), level by
// level for the whole run, so that the waits of many nodes overlap.
#include <vector>

#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"

class RExportNodeWalk {
 public:
  RExportNodeWalk() = delete;

  // The multi-line edit text, and the significance that marks a title.
  static constexpr int kEditTextType = 42;
  static constexpr int kTitleSignificance = 1;

  // A body text: an edit text that is no title and holds text.
  static bool IsBodyText(const RGUIControl* content) {
    if (content->ctControlType != kEditTextType ||
        content->GetSignificance() == kTitleSignificance)
      return false;
    const char16_t* text = content->GetText();
    return text != nullptr && *text != 0;
  }

  // Nodes asked for by Prefetch at most at once.
  static constexpr size_t kPrefetchRun = 32;

  // The nodes of the branch in the walk's order.
  static void Gather(RGUIVevoMapNode* first, std::vector<RGUIVevoMapNode*>& order);
  // Asks the memory for nodes[from, to) (at most kPrefetchRun of them, cut
  // at the end): each node, its first content items and contents, and a
  // text content's layout and text. Changes nothing.
  static void Prefetch(const std::vector<RGUIVevoMapNode*>& nodes, size_t from, size_t to);

  // enter(node, depth) before the node's sub-nodes, leave(node, depth)
  // after them; `depth` counts from the first node's.
  template <typename Enter, typename Leave>
  static void Branch(RGUIVevoMapNode* first, int depth, Enter&& enter, Leave&& leave) {
    if (first == nullptr) return;
    struct Level {
      RGUIVevoMapNode* node;
      int next;
      int count;
      int depth;
    };
    std::vector<Level> stack;
    enter(first, depth);
    stack.push_back({first, 0, first->GetSubNodeCount(), depth});
    while (!stack.empty()) {
      Level& top = stack.back();
      if (top.next < top.count) {
        RGUIVevoMapNode* sub = RVevoMapNodeGeometry::SubNodeAt(top.node, top.next++);
        if (sub == nullptr) continue;
        const int subDepth = top.depth + 1;
        enter(sub, subDepth);
        stack.push_back({sub, 0, sub->GetSubNodeCount(), subDepth});
      } else {
        RGUIVevoMapNode* node = top.node;
        const int nodeDepth = top.depth;
        stack.pop_back();
        leave(node, nodeDepth);
      }
    }
  }

  // visit(content) for each content control of the node's content
  // wrappers, in child order.
  template <typename Visit>
  static void Contents(const RGUIVevoMapNode* node, Visit&& visit) {
    const int count = node->GetChildCount();
    for (int i = 0; i < count; ++i) {
      RGUIControl* child = node->GetChild(i);
      if (child == nullptr || child->ctControlType != RGUIVevoMapNodeChild::kType) continue;
      if (RGUIControl* content = static_cast<RGUIVevoMapNodeChild*>(child)->GetContent())
        visit(content);
    }
  }
};
