/*
 * Collects the nodes of a map into a flat list and warms the cache for a run of them. Prefetch
 * follows the pointers from node to item to content to text, one level per loop, so that the
 * memory requests of many nodes overlap.
 */
#include "export/RExportNodeWalk.h"

#include <algorithm>

#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"

namespace {

// Every cache line of the object.
template <typename T>
void AskFor(const T* object) {
  // Steps of 64 bytes from the object's start: 130 bytes give requests at 0, 64 and 128.
  const char* bytes = reinterpret_cast<const char*>(object);
  for (size_t at = 0; at < sizeof(T); at += 64) __builtin_prefetch(bytes + at);
}

}  // namespace

void RExportNodeWalk::Gather(RGUIVevoMapNode* first, std::vector<RGUIVevoMapNode*>& order) {
  Branch(
      first, 0, [&](RGUIVevoMapNode* node, int) { order.push_back(node); },
      [](RGUIVevoMapNode*, int) {});
}

void RExportNodeWalk::Prefetch(const std::vector<RGUIVevoMapNode*>& nodes, size_t from,
                               size_t to) {
  // Also keeps the stack arrays in bounds, which hold kItems entries per node of one run. With 20
  // nodes, from 25 and to 30, the end becomes 20 and nothing is done.
  to = std::min({to, nodes.size(), from + kPrefetchRun});
  if (from >= to) return;
  // The first items of a node: a title comes first or nearly.
  constexpr int kItems = 3;
  const RGUIControl* items[kPrefetchRun * kItems];
  const RGUIControl* contents[kPrefetchRun * kItems];
  size_t count = 0;
  // Each level asks for what the level before found, for every node at
  // once; the next level reads it.
  for (size_t i = from; i < to; ++i) AskFor(nodes[i]);
  for (size_t i = from; i < to; ++i) {
    const RGUIVevoMapNode* node = nodes[i];
    const int children = std::min(node->GetChildCount(), kItems);
    for (int c = 0; c < children; ++c) {
      if (const RGUIControl* item = node->GetChild(c)) {
        AskFor(item);
        items[count++] = item;
      }
    }
  }
  size_t found = 0;
  for (size_t i = 0; i < count; ++i) {
    // The type must be tested before the cast.
    if (items[i]->ctControlType != RGUIVevoMapNodeChild::kType) continue;
    if (const RGUIControl* content = static_cast<const RGUIVevoMapNodeChild*>(items[i])->GetContent()) {
      AskFor(content);
      contents[found++] = content;
    }
  }
  size_t texts = 0;
  for (size_t i = 0; i < found; ++i) {
    if (contents[i]->ctControlType != kEditTextType) continue;
    const auto* text = static_cast<const RGUIEditTextMultiline*>(contents[i]);
    AskFor(text);
    // Compacts in place: texts never passes i, so only entries already read are overwritten.
    contents[texts++] = text;
  }
  const RGUITextMultilineContent* made[kPrefetchRun * kItems];
  size_t madeCount = 0;
  for (size_t i = 0; i < texts; ++i) {
    if (const RGUITextMultilineContent* content =
            static_cast<const RGUIEditTextMultiline*>(contents[i])->MadeContent()) {
      __builtin_prefetch(&content->layout.sText);
      __builtin_prefetch(&content->layout);
      made[madeCount++] = content;
    }
  }
  // Reads the text pointers requested in the loop before and asks for the start of the characters.
  for (size_t i = 0; i < madeCount; ++i) __builtin_prefetch(made[i]->layout.sText.data());
}
