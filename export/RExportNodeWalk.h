#pragma once
// RExportNodeWalk: how the outline writers go through a map: a node, then
// its sub-nodes by index 0 to count - 1 (an index without a node is
// skipped), each before the next sibling; and a node's content controls in
// child order. A loop over a stack of its own, so that a chain of any depth
// costs heap, not call stack. Main thread (the map must not change during
// a walk). Header-only: the visitors are the writers' lambdas.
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
