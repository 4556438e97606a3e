#pragma once
// RVevoMapLoadedNodes: the nodes that one Content read has made and not yet
// handed to the canvas, each with the identity, parent identity and index
// its element gave it, in file order and by identity, and the lines those
// nodes brought, in file order. The reader fills it element by element;
// the editor's steps after the read attach, link and repair from it. A
// node enters once: identity 0 or an identity already taken is refused.
// One reading thread, inside the application lock.
#include <cstdint>
#include <unordered_map>
#include <vector>

class RGUIVevoMapConnection;
class RGUIVevoMapNode;

struct RVevoMapLoadedNodes {
  struct Entry {
    RGUIVevoMapNode* node = nullptr;
    uint64_t id = 0;
    uint64_t parentId = 0;
    // -1 when the element had none.
    int32_t index = -1;
  };

  std::vector<Entry> entries;
  std::unordered_map<uint64_t, RGUIVevoMapNode*> byId;
  std::vector<RGUIVevoMapConnection*> lines;

  // False, adding nothing, for identity 0 or a repeated identity.
  bool Add(RGUIVevoMapNode* node, uint64_t id, uint64_t parentId, int32_t index) {
    if (id == 0 || !byId.emplace(id, node).second) return false;
    entries.push_back({node, id, parentId, index});
    return true;
  }
  RGUIVevoMapNode* Find(uint64_t id) const {
    const auto found = byId.find(id);
    return found == byId.end() ? nullptr : found->second;
  }
};
